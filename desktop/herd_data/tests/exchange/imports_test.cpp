// Imports on small sets of records, each with a bad record that must leave
// nothing behind.
#include <gtest/gtest.h>

#include "core/database/native_dataset.h"
#include "desktop/herd_data/exchange/imports.h"
#include "desktop/herd_data/tests/stock_cards_fixture.h"

namespace bovaris::testing {
namespace {

// Hooks that record the rows they were run on and accept (or refuse) them.
class THookDouble : public IImportEventHooks {
 public:
  // The event hooks all hand their table name and the row they were given to Seen, so one list
  // shows which hook ran, on which animal and in what order.
  void InsertAfterMonta(TIB_Transaction&, TNativeDataSet& r, TInsertResultRecord& res) override {
    Seen("MONTE", r, res);
  }
  void InsertAfterCalduri(TIB_Transaction&, TNativeDataSet& r, TInsertResultRecord& res) override {
    Seen("CALDURI", r, res);
  }
  void InsertAfterAvort(TIB_Transaction&, TNativeDataSet& r, TInsertResultRecord& res) override {
    Seen("AVORTURI", r, res);
  }
  void InsertAfterIntarcare(TIB_Transaction&, TNativeDataSet& r, TInsertResultRecord& res) override {
    Seen("INTARCARI", r, res);
  }
  // This hook really writes a row instead of only recording the call, because the event imports
  // keep the female's current state in DETALIIFEMELE and the tests read it there.
  void InsertAnimalDetalii(TIB_Transaction& t, int aIDAnimal) override {
    herdsql::TStatement(t, "INSERT INTO DETALIIFEMELE (ID, IDANIMAL, IDGLOBAL) VALUES (0, :A, :G)")
        .Int("A", aIDAnimal)
        .Str("G", GetNewIDGLOBAL())
        .Exec();
    ++details;
  }
  // Notes the call as "TABLE:animal id", for example "MONTE:12", and answers with the value chosen
  // by the test.
  void Seen(const std::string& aTable, TNativeDataSet& aRow, TInsertResultRecord& aResult) {
    seen.push_back(aTable + ":" + std::to_string(aRow.FieldByName("IDANIMAL").AsInteger()));
    aResult.needChange = accept;
  }
  // The answer the event hooks give through needChange; a test sets it to false to show that the
  // import does not depend on it.
  bool accept = true;
  int details = 0;
  std::vector<std::string> seen;
};

class Imports : public StockDbFixture {
 protected:
  // The farm code, owner, locality and county are all derived from the animal code, so two records
  // with different codes share none of them unless a test sets them alike. The breed has to exist
  // already; the other names are created by the import.
  TInsertAnimalRecord AnimalRecord(const std::string& aCod) {
    TInsertAnimalRecord r;
    r.CodAnimal = aCod;
    r.TypeOfString = "V";
    r.Rasa = "Bruna";
    r.DataNasterii = 43000;
    r.NumeAnimal = "Joiana";
    r.CodExploatatie = "RO" + aCod;
    r.Proprietar = "Ferma " + aCod;
    r.Localitate = "Loc " + aCod;
    r.Judet = "Jud" + aCod;
    return r;
  }
  THookDouble hooks;
  TMessageRecorder messages;
};

TEST_F(Imports, AnimalCreatesCountyLocalityOwnerAndDetails) {
  TImports imports(hooks, &messages, Operator());
  // The expected matricol is the last six characters of this code: 123456789012 gives 789012.
  TInsertAnimalRecord r = AnimalRecord("123456789012");
  InWork([&](TIB_Transaction& t) { imports.InsertImportAnimal(t, r); });
  ASSERT_GT(r.IDAnimal, 0) << (messages.errors.empty() ? "" : messages.errors[0]);
  const std::string id = std::to_string(r.IDAnimal);
  EXPECT_EQ(Text("SELECT MATRICOL FROM ANIMALE WHERE ID = " + id), "789012");
  EXPECT_EQ(Int("SELECT TYPEOF FROM ANIMALE WHERE ID = " + id), 1);
  // The joins prove the whole chain from animal to owner, locality and county, as a missing link
  // would return no row. The county's code is the first two letters of its name, "Jud..." giving
  // "Ju".
  EXPECT_EQ(
      Text("SELECT J.COD FROM ANIMALE A JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR JOIN LOCALITATI L ON "
           "L.ID = P.IDLOCALITATE JOIN JUDETE J ON J.ID = L.IDJUDET WHERE A.ID = " +
           id),
      "Ju");
  // The import asks for a details row once, for this female.
  EXPECT_EQ(hooks.details, 1);
  // The same farm code again: the owner is found, a 4-character code is its own number.
  TInsertAnimalRecord second = AnimalRecord("123456789012");
  // Only the animal's code changes; the farm code stays RO123456789012 from the first record, so
  // the existing owner has to be found again.
  second.CodAnimal = "A1B2";
  InWork([&](TIB_Transaction& t) { imports.InsertImportAnimal(t, second); });
  EXPECT_EQ(Text("SELECT MATRICOL FROM ANIMALE WHERE ID = " + std::to_string(second.IDAnimal)), "A1B2");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM PROPRIETARI WHERE CODEXPLOATATIE = 'RO123456789012'"), 1);
}

TEST_F(Imports, BadBreedLeavesNoOwnerWithoutItsAnimal) {
  TImports imports(hooks, &messages, Operator());
  TInsertAnimalRecord bad = AnimalRecord("BAD0001");
  bad.Rasa = "Necunoscuta";
  // Both import paths have to report the error in the same words and leave equally little behind.
  for (bool snia : {false, true}) {
    // Cleared on each pass so that the count of one below belongs to the path just run.
    messages.errors.clear();
    InWork([&](TIB_Transaction& t) {
      snia ? imports.InsertImportAnimalBySNIA(t, bad) : imports.InsertImportAnimal(t, bad);
    });
    // The failure arrives through the message recorder and not as an exception, which is why the
    // import can be called here without a try block.
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0],
              "Operatie imposibila!\r\nOriginal message from server :\r\n\r\nNu exista rasa Necunoscuta in "
              "nomeclator");
  }
  // The id stays 0 on failure, and callers can test it to see whether an animal was created.
  EXPECT_EQ(bad.IDAnimal, 0);
  // The record's owner and county were new, so finding either of them here would mean that a
  // failed line had left part of its work.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM PROPRIETARI WHERE CODEXPLOATATIE = 'ROBAD0001'"), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM JUDETE WHERE NUME = 'JudBAD0001'"), 0);
}

TEST_F(Imports, RegisterAnimalFindsOrCreatesOwnerByName) {
  TImports imports(hooks, &messages, Operator());
  TInsertAnimalRecord r = AnimalRecord("RO0000111222");
  // Without a farm code the owner can be found only by name.
  r.CodExploatatie.clear();
  r.TypeOfString = "M";
  InWork([&](TIB_Transaction& t) { imports.InsertImportAnimalBySNIA(t, r); });
  ASSERT_GT(r.IDAnimal, 0);
  // The type text "M" is stored as type 4, where "V" gives 1.
  EXPECT_EQ(Int("SELECT TYPEOF FROM ANIMALE WHERE ID = " + std::to_string(r.IDAnimal)), 4);
  // The record carries the name "Joiana", but this path leaves the animal's name NULL.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM ANIMALE WHERE NUME IS NULL AND ID = " + std::to_string(r.IDAnimal)), 1);
  TInsertAnimalRecord again = r;
  again.CodAnimal = "RO0000111223";
  InWork([&](TIB_Transaction& t) { imports.InsertImportAnimalBySNIA(t, again); });
  // The second animal has a new code but the same owner name, so the owner created for the first
  // one is used again.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM PROPRIETARI WHERE DENUMIRE = 'Ferma RO0000111222'"), 1);
  // Neither of these two "M" imports asks for a female's details row.
  EXPECT_EQ(hooks.details, 0);
}

// Romanian names are compared as the database upper-cases them: a breed
// written in lower case is found, and two lines naming one county, locality,
// owner, classification or unit create it once.
TEST_F(Imports, RomanianNamesMatchAsTheDatabaseComparesThem) {
  // The breed gets an id of its own so that IDRASA1 can show that this very row was matched, and
  // not just any breed.
  Exec("INSERT INTO RASE (ID, DENUMIRE, ISACTIV, IDGLOBAL) VALUES (9038, 'Bălțată Românească', 1, 'r9038')");
  TImports imports(hooks, &messages, Operator());
  TInsertAnimalRecord first = AnimalRecord("RO4401");
  TInsertAnimalRecord second = AnimalRecord("RO4402");
  for (auto* r : {&first, &second}) {
    r->Rasa = "bălțată românească";
    r->Judet = "Iași";
    r->Localitate = "Iași";
  }
  // The second line differs from the first in case, and its locality also has blanks around it, so
  // the names have to be trimmed as well as upper-cased before they are compared.
  second.Judet = "IAȘI";
  second.Localitate = " iași ";
  // Both lines run in one unit of work, so the second has to find rows the first has just written
  // and not yet committed.
  InWork([&](TIB_Transaction& t) {
    imports.InsertImportAnimal(t, first);
    imports.InsertImportAnimal(t, second);
  });
  // The streamed text is evaluated only when the assertion fails, and then the list is known to
  // hold an entry; the same form is used further down.
  ASSERT_TRUE(messages.errors.empty()) << messages.errors[0];
  EXPECT_EQ(Int("SELECT IDRASA1 FROM ANIMALE WHERE ID = " + std::to_string(second.IDAnimal)), 9038);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM JUDETE WHERE UPPER(NUME) = UPPER('Iași')"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM LOCALITATI WHERE UPPER(TRIM(NUME)) = UPPER('Iași')"), 1);

  // Owners by farm code and by name (register lines).
  TInsertAnimalRecord byCode = AnimalRecord("RO4403");
  byCode.Rasa = "BRUNA";
  byCode.CodExploatatie = "RO-ȘTEFĂNEȘTI";
  TInsertAnimalRecord byCodeAgain = byCode;
  // Copied from the first record, so only the animal's code and the case of the farm code differ.
  // A second owner could then come only from comparing the farm codes wrongly.
  byCodeAgain.CodAnimal = "RO4404";
  byCodeAgain.CodExploatatie = "ro-ștefănești";
  TInsertAnimalRecord byName = AnimalRecord("RO4405");
  byName.CodExploatatie.clear();
  byName.Proprietar = "Ferma Țânțăreni";
  TInsertAnimalRecord byNameAgain = byName;
  byNameAgain.CodAnimal = "RO4406";
  byNameAgain.Proprietar = "FERMA ȚÂNȚĂRENI";
  // The first pair goes through the animal import and is matched by farm code; the second pair
  // goes through the register import with an empty farm code and is matched by name.
  InWork([&](TIB_Transaction& t) {
    imports.InsertImportAnimal(t, byCode);
    imports.InsertImportAnimal(t, byCodeAgain);
    imports.InsertImportAnimalBySNIA(t, byName);
    imports.InsertImportAnimalBySNIA(t, byNameAgain);
  });
  ASSERT_TRUE(messages.errors.empty()) << messages.errors[0];
  EXPECT_EQ(Int("SELECT COUNT(*) FROM PROPRIETARI WHERE UPPER(CODEXPLOATATIE) = UPPER('ro-ștefănești')"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM PROPRIETARI WHERE UPPER(DENUMIRE) = UPPER('Ferma Țânțăreni')"), 1);

  // Classifications and units of the nomenclature imports.
  TInsertMedicamenteRecord med;
  med.COD = "MDRO1";
  med.CLASIFICARE = "Clasă nouă";
  med.UM = "bucăți";
  TInsertMedicamenteRecord medAgain = med;
  medAgain.COD = "MDRO2";
  medAgain.CLASIFICARE = "CLASĂ NOUĂ";
  medAgain.UM = "BUCĂȚI";
  TInsertAfectiuneRecord af;
  af.COD = "AFRO1";
  af.CLASIFICARE = "Afecțiuni";
  TInsertAfectiuneRecord afAgain = af;
  afAgain.COD = "AFRO2";
  afAgain.CLASIFICARE = "AFECȚIUNI";
  InWork([&](TIB_Transaction& t) {
    imports.InsertImportMedicamente(t, med);
    imports.InsertImportMedicamente(t, medAgain);
    imports.InsertImportAfectiune(t, af);
    imports.InsertImportAfectiune(t, afAgain);
  });
  ASSERT_TRUE(messages.errors.empty()) << messages.errors[0];
  EXPECT_EQ(Int("SELECT COUNT(*) FROM CLASIFICAREMEDICAMENTE WHERE UPPER(DENUMIRE) = UPPER('Clasă nouă')"),
            1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM UNITATIMASURA WHERE UPPER(UNITATE) = UPPER('bucăți')"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM CLASIFICAREAFECTIUNI WHERE UPPER(DENUMIRE) = UPPER('Afecțiuni')"), 1);
}

// ș and ț come with a comma below or, from old files and keyboards, with a
// cedilla: both spellings name one county, locality, owner, breed and unit,
// and the first spelling imported is the one stored.
TEST_F(Imports, BothSpellingsOfSAndTNameOneRow) {
  // Stored with the comma-below letters, while the first two lines below spell the breed with
  // cedillas, so a match needs both forms treated as one.
  Exec("INSERT INTO RASE (ID, DENUMIRE, ISACTIV, IDGLOBAL) VALUES (9039, 'Bălțată cu negru', 1, 'r9039')");
  TImports imports(hooks, &messages, Operator());
  struct Line {
    const char* code;
    const char* place;  // county and locality
    const char* owner;
    const char* breed;
  };
  // The first line sets the spelling that is to be kept for places and owners. The second repeats
  // them with cedillas, and the third also in capitals.
  const Line lines[] = {
      {"RO4501", "Iași", "Ferma Țânțăreni", "Bălţată cu negru"},
      {"RO4502", "Iaşi", "Ferma Ţânţăreni", "bălţată cu negru"},
      {"RO4503", "IAŞI", "FERMA ŢÂNŢĂRENI", "BĂLȚATĂ CU NEGRU"},
  };
  // Animal lines name the county, the locality and the breed; register
  // lines name the owner.
  std::vector<TInsertAnimalRecord> records, registerLines;
  int n = 0;
  for (const Line& l : lines) {
    TInsertAnimalRecord r = AnimalRecord(l.code);
    r.Judet = l.place;
    r.Localitate = l.place;
    r.Rasa = l.breed;
    records.push_back(r);
    // The counter makes the register codes differ from the animal codes and from each other:
    // RO4501R1, RO4502R2 and RO4503R3. Each line is therefore a new animal, and only the owner is
    // shared.
    TInsertAnimalRecord byName = AnimalRecord(std::string(l.code) + "R" + std::to_string(++n));
    byName.CodExploatatie.clear();
    byName.Proprietar = l.owner;
    registerLines.push_back(byName);
  }
  InWork([&](TIB_Transaction& t) {
    for (auto& r : records) imports.InsertImportAnimal(t, r);
    for (auto& r : registerLines) imports.InsertImportAnimalBySNIA(t, r);
  });
  ASSERT_TRUE(messages.errors.empty()) << messages.errors[0];
  // The spellings are listed literally, without UPPER, so a duplicate is counted whichever of the
  // three forms it was stored in.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM JUDETE WHERE NUME IN ('Iași', 'Iaşi', 'IAŞI')"), 1);
  // Together with the count above, this shows that the one row has the first line's spelling and
  // was not overwritten by the later ones.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM JUDETE WHERE NUME = 'Iași'"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM LOCALITATI WHERE TRIM(NUME) IN ('Iași', 'Iaşi', 'IAŞI')"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM PROPRIETARI WHERE DENUMIRE IN ('Ferma Țânțăreni', 'Ferma Ţânţăreni', "
                "'FERMA ŢÂNŢĂRENI')"),
            1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM PROPRIETARI WHERE DENUMIRE = 'Ferma Țânțăreni'"), 1);
  // All three animals must exist and point to the stored breed; a count of breeds alone would not
  // show that the spellings were matched.
  for (const auto& r : records) {
    ASSERT_GT(r.IDAnimal, 0) << r.CodAnimal;
    EXPECT_EQ(Int("SELECT IDRASA1 FROM ANIMALE WHERE ID = " + std::to_string(r.IDAnimal)), 9039)
        << r.CodAnimal;
  }

  TInsertMedicamenteRecord med;
  med.COD = "MDRO3";
  med.CLASIFICARE = "Soluții";
  med.UM = "bucăți";
  TInsertMedicamenteRecord medAgain = med;
  // Here the two spellings meet in the nomenclature import: comma-below first, then cedilla, with
  // the classification also in capitals.
  medAgain.COD = "MDRO4";
  medAgain.CLASIFICARE = "SOLUŢII";
  medAgain.UM = "bucăţi";
  InWork([&](TIB_Transaction& t) {
    imports.InsertImportMedicamente(t, med);
    imports.InsertImportMedicamente(t, medAgain);
  });
  ASSERT_TRUE(messages.errors.empty()) << messages.errors[0];
  EXPECT_EQ(Int("SELECT COUNT(*) FROM CLASIFICAREMEDICAMENTE WHERE DENUMIRE IN ('Soluții', 'SOLUŢII')"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM UNITATIMASURA WHERE UNITATE IN ('bucăți', 'bucăţi')"), 1);
}

// A register line names its breed in the register's own words.
TEST_F(Imports, RegisterBreedNamesByDefault) {
  TImports imports(hooks, &messages, Operator());
  TInsertAnimalRecord r = AnimalRecord("RO0000333444");
  // The blanks and the lower case are deliberate: the name still has to lead to breed 1015.
  r.Rasa = " friza ";
  InWork([&](TIB_Transaction& t) { imports.InsertImportAnimalBySNIA(t, r); });
  ASSERT_GT(r.IDAnimal, 0) << (messages.errors.empty() ? "" : messages.errors[0]);
  EXPECT_EQ(Int("SELECT IDRASA1 FROM ANIMALE WHERE ID = " + std::to_string(r.IDAnimal)), 1015);
}

TEST_F(Imports, EventsWriteTheEventRowAndRunTheHookOnIt) {
  TImports imports(hooks, &messages, Operator());
  TInsertAnimalRecord cow = AnimalRecord("EVCOW1");
  // The cow is imported first because each event record needs her id, and an event without one is
  // ignored.
  InWork([&](TIB_Transaction& t) { imports.InsertImportAnimal(t, cow); });
  ASSERT_GT(cow.IDAnimal, 0);
  const std::string id = std::to_string(cow.IDAnimal);
  TInsertMontaRecord m;
  m.IDAnimal = cow.IDAnimal;
  // Dates are day numbers counted from 1899-12-30, so 45800 is 2025-05-23. The heat at 45790 comes
  // before the mating, although it is imported after it.
  m.dataEveniment = 45800;
  m.numarMonta = 2;
  m.ConfirmareG = "G";
  TInsertCalduriRecord c;
  c.IDAnimal = cow.IDAnimal;
  c.dataEveniment = 45790;
  TInsertAvortRecord a;
  a.IDAnimal = cow.IDAnimal;
  a.dataEveniment = 45850;
  a.modAvort = "spontan";
  TInsertIntarcareRecord w;
  w.IDAnimal = cow.IDAnimal;
  w.dataEveniment = 45900;
  InWork([&](TIB_Transaction& t) {
    imports.InsertImportMonta(t, m);
    imports.InsertImportCalduri(t, c);
    imports.InsertImportAvort(t, a);
    imports.InsertImportIntarcare(t, w);
  });
  // The hooks run once per event, in the order of the import calls and not in the order of the
  // event dates.
  EXPECT_EQ(hooks.seen,
            (std::vector<std::string>{"MONTE:" + id, "CALDURI:" + id, "AVORTURI:" + id, "INTARCARI:" + id}));
  const std::vector<std::pair<std::string, int>> rows{
      {"MONTE", 1}, {"CALDURI", 1}, {"AVORTURI", 1}, {"INTARCARI", 1}};
  for (const auto& [table, count] : rows)
    EXPECT_EQ(Int("SELECT COUNT(*) FROM " + table + " WHERE IDANIMAL = " + id), count) << table;
  EXPECT_EQ(Text("SELECT CONFIRMARE_GESTATIE FROM MONTE WHERE IDANIMAL = " + id), "G");
  // Both dates must be in the same details row: each event updates its own columns and keeps what
  // earlier events wrote.
  EXPECT_EQ(
      Int("SELECT COUNT(*) FROM DETALIIFEMELE WHERE DATAINTARCARE IS NOT NULL AND DATAMONTEI IS NOT NULL AND "
          "IDANIMAL = " +
          id),
      1);
  // The same line again: nothing new, no hook.
  InWork([&](TIB_Transaction& t) { imports.InsertImportCalduri(t, c); });
  EXPECT_EQ(Int("SELECT COUNT(*) FROM CALDURI WHERE IDANIMAL = " + id), 1);
  // A repeated line stops before the hook, so the list still has its four entries.
  EXPECT_EQ(hooks.seen.size(), 4u);
  // A weaning hook asks for no change: the event and the female's state are
  // written all the same. An animal id of 0: nothing.
  hooks.accept = false;
  TInsertCalduriRecord older;
  older.IDAnimal = cow.IDAnimal;
  // Ten weeks or more before the first heat, so it counts as a different event and not as a
  // repeat.
  older.dataEveniment = 45700;
  InWork([&](TIB_Transaction& t) {
    imports.InsertImportCalduri(t, older);
    imports.InsertImportCalduri(t, TInsertCalduriRecord{});
  });
  EXPECT_EQ(Int("SELECT COUNT(*) FROM CALDURI WHERE IDANIMAL = " + id), 2);
  // Only the older heat added an entry; the record with animal id 0 did not reach the hook.
  EXPECT_EQ(hooks.seen.size(), 5u);
  TInsertIntarcareRecord later;
  later.IDAnimal = cow.IDAnimal;
  later.dataEveniment = 45950;
  InWork([&](TIB_Transaction& t) { imports.InsertImportIntarcare(t, later); });
  // The day number is turned into a date by adding it to 1899-12-30, so 45950 is 2025-10-20. The
  // later date replaces the earlier one although the hook answered false.
  EXPECT_EQ(
      Int("SELECT COUNT(*) FROM DETALIIFEMELE WHERE DATAINTARCARE = DATEADD(45950 DAY TO DATE '1899-12-30') "
          "AND IDANIMAL = " +
          id),
      1);
  // The female's state follows the line imported last, not the latest date: 45700 has replaced
  // 45790.
  EXPECT_EQ(
      Int("SELECT COUNT(*) FROM DETALIIFEMELE WHERE DATACALDURII = DATEADD(45700 DAY TO DATE '1899-12-30') "
          "AND IDANIMAL = " +
          id),
      1);
}

// A calving line writes the female's current state; a line failing half-way
// (a code too long for its column) leaves the row as it was.
TEST_F(Imports, Calving) {
  TImports imports(hooks, &messages, Operator());
  TInsertAnimalRecord cow = AnimalRecord("CALV01");
  InWork([&](TIB_Transaction& t) { imports.InsertImportAnimal(t, cow); });
  const std::string id = std::to_string(cow.IDAnimal);
  TInsertFatareRecord f;
  f.IDAnimal = cow.IDAnimal;
  f.dataEveniment = 45800;
  f.modFatare = "N";
  // The first calf has a sex but no code, the second has both. That difference is what sets
  // ISMORT1 to 1 and ISMORT2 to 0 below.
  f.sexPR1 = "F";
  f.codPR2 = "RO99";
  f.sexPR2 = "M";
  InWork([&](TIB_Transaction& t) { imports.InsertImportFatare(t, false, f); });
  EXPECT_EQ(Int("SELECT ISMORT1 FROM DETALIIFEMELE WHERE IDANIMAL = " + id), 1);
  EXPECT_EQ(Int("SELECT ISMORT2 FROM DETALIIFEMELE WHERE IDANIMAL = " + id), 0);
  EXPECT_EQ(Text("SELECT COD_ANIMAL_PR2 FROM DETALIIFEMELE WHERE IDANIMAL = " + id), "RO99");
  // Sixty characters do not fit the calf's code column, so the write fails in the database.
  f.codPR2 = std::string(60, 'X');
  tr->StartTransaction();
  EXPECT_ANY_THROW(imports.InsertImportFatare(*tr, false, f));
  // Committed on purpose after the exception. A rollback here would hide any half-written change,
  // so the old code read below proves that the import itself left the row as it was.
  tr->Commit();
  EXPECT_EQ(Text("SELECT COD_ANIMAL_PR2 FROM DETALIIFEMELE WHERE IDANIMAL = " + id), "RO99");
}

TEST_F(Imports, MilkControls) {
  TImports imports(hooks, &messages, Operator());
  TInsertAnimalRecord cow = AnimalRecord("MILK01");
  InWork([&](TIB_Transaction& t) { imports.InsertImportAnimal(t, cow); });
  // The lactation is inserted directly, because a milk control only attaches to one that already
  // exists.
  Insert("LACTATIE", "IDANIMAL, NRLACTATIE, DATALACTATIE",
         std::to_string(cow.IDAnimal) + ", 1, '2025-01-01'");
  TInsertLactatieDetailRecord r;
  r.IDAnimal = cow.IDAnimal;
  r.dataEveniment = 45700;  // 2025-02-12
  // The time decides the column: 7.5 / 24 is half past seven and counts as morning, while 0.5
  // further down is noon and counts as evening.
  r.timeEveniment = 45700 + 7.5 / 24;
  r.lapteDimineata = 12.5;
  InWork([&](TIB_Transaction& t) { imports.InsertImportLactatieDetail(t, r); });
  EXPECT_TRUE(r.isNewEvent);
  // Built after the first import because that call fills in the lactation's id.
  const std::string q = "FROM LACTATIEDETAILS WHERE IDLACTATIE = " + std::to_string(r.IDLactatie);
  EXPECT_DOUBLE_EQ(Num("SELECT DIMINEATA " + q), 12.5);
  r.timeEveniment = 45700 + 0.5;
  // The quantity still travels in the morning field although it ends up in SEARA, as the control's
  // time selects the column.
  r.lapteDimineata = 11;
  InWork([&](TIB_Transaction& t) { imports.InsertImportLactatieDetail(t, r); });
  // A second control on the same day updates the existing row, so the flag goes back to false and
  // the row count stays at 1.
  EXPECT_FALSE(r.isNewEvent);
  EXPECT_EQ(Int("SELECT COUNT(*) " + q), 1);
  EXPECT_DOUBLE_EQ(Num("SELECT SEARA " + q), 11);
  // The evening line rewrites both quantities, so the morning's 12.5 becomes 0.
  EXPECT_DOUBLE_EQ(Num("SELECT DIMINEATA " + q), 0);
  // A control on a lactation's start day belongs to no lactation.
  r.dataEveniment = 45658;  // 2025-01-01
  r.timeEveniment = 45658 + 0.3;
  tr->StartTransaction();
  // Caught by hand because the message is checked as well as the type. ADD_FAILURE is reached only
  // if the call did not throw.
  try {
    imports.InsertImportLactatieDetail(*tr, r);
    ADD_FAILURE();
  } catch (const eNorvaBusinessException& e) {
    EXPECT_EQ(std::string(e.what()), "Nu exista lactatie la data controlului(01.01.2025)!");
  }
  tr->Rollback();
  // Day 45000 is 2023-03-15, well before the cow's only lactation, and gives the same error with
  // its own date.
  r.dataEveniment = 45000;
  tr->StartTransaction();
  try {
    imports.InsertImportLactatieDetail(*tr, r);
    ADD_FAILURE();
  } catch (const eNorvaBusinessException& e) {
    EXPECT_EQ(std::string(e.what()), "Nu exista lactatie la data controlului(15.03.2023)!");
  }
  tr->Rollback();
}

TEST_F(Imports, Nomenclatures) {
  TImports imports(hooks, &messages, Operator());
  TInsertAfectiuneRecord af;
  af.COD = "AF1";
  af.DENUMIRE = "Mastita";
  af.CLASIFICARE = "Clasa noua";
  TInsertMedicamenteRecord med;
  med.COD = "MD1";
  med.DENUMIRE = "Antibiotic";
  // The unit is longer than what gets stored: it is cut to its first 20 characters, "Unitate
  // foarte lunga", and the medicine is still imported.
  med.UM = "Unitate foarte lunga de masura";
  TInsertTratamenteRecord trat;
  trat.COD = "TR1";
  trat.DENUMIRE = "Tratament";
  InWork([&](TIB_Transaction& t) {
    imports.InsertImportAfectiune(t, af);
    // The same code with a new name has to update the ailment, not add a second one.
    af.DENUMIRE = "Mastita acuta";
    imports.InsertImportAfectiune(t, af);
    imports.InsertImportMedicamente(t, med);
    imports.InsertImportTratamente(t, trat);
    imports.InsertImportTratamente(t, TInsertTratamenteRecord{});  // no code: nothing
  });
  EXPECT_TRUE(messages.errors.empty()) << (messages.errors.empty() ? "" : messages.errors[0]);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM AFECTIUNI WHERE COD = 'AF1'"), 1);
  EXPECT_EQ(Text("SELECT DENUMIRE FROM AFECTIUNI WHERE COD = 'AF1'"), "Mastita acuta");
  // The classification is created by the first import and is still linked after the second.
  EXPECT_EQ(Text("SELECT C.DENUMIRE FROM AFECTIUNI A JOIN CLASIFICAREAFECTIUNI C ON C.ID = A.IDCLASIFICARE "
                 "WHERE A.COD = 'AF1'"),
            "Clasa noua");
  EXPECT_EQ(
      Text("SELECT U.UNITATE FROM MEDICAMENTE M JOIN UNITATIMASURA U ON U.ID = M.IDUM WHERE M.COD = 'MD1'"),
      "Unitate foarte lunga");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM TRATAMENTE WHERE COD = 'TR1'"), 1);
}

}  // namespace
}  // namespace bovaris::testing
