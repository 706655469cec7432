/*
 * Checks the operations that change an animal's row, its details row and its events, and the
 * queries that find its latest event dates, against a real database. A test builds its rows with
 * the fixture's helpers under ids of its own, runs the operation, mostly inside InTransaction, and
 * then reads the stored columns back with SQL. Several results are joined into one text, with a
 * dash standing for null, so a single comparison covers a whole row. The dirty flag recurs in
 * these tests: it has to be cleared first, or a later check for 1 would prove nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/herd_data/events/dm_animal_changes.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/events/many_animals_support.h"
#include "desktop/herd_data/tests/events/herd_events_fixture.h"

namespace bovaris::testing {
namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

class DmAnimalChanges : public HerdEventsFixture {
 protected:
  TdmAnimalChanges& C() { return module->AnimalChanges(); }
  // Runs the work in a transaction of its own and commits.
  template <typename Work>
  void InTransaction(Work&& aWork) {
    // The commit is reached only when the work returns normally; the checks that follow the call
    // then read committed rows.
    TIB_Transaction tr(&module->dbSource());
    tr.StartTransaction();
    aWork(tr);
    tr.Commit();
  }
  int Dirty(int aID) { return QueryInt("SELECT ISDIRTY FROM ANIMALE WHERE ID = " + N(aID)); }
};

// A synchronised animal (ISDIRTY 0) is marked changed by each change of its
// row: the category change, and the register exit and lot move of the
// operations on many animals.
TEST_F(DmAnimalChanges, ChangesOfAnAnimalMarkItForSynchronisation) {
  // Shared by the rounds of the loop, so its lines add up; the count after the loop relies on
  // that.
  TMemoLines memo;
  const struct {
    const char* name;
    std::function<void(TIB_Transaction&, int)> change;
  } cases[] = {
      {"ChangeTypeOfAnimal",
       [&](TIB_Transaction& t, int id) { module->Events().ChangeTypeOfAnimal(t, id, 1); }},
      {"InactivareAnimal",
       [&](TIB_Transaction& t, int id) {
         module->InactivareAnimal(t, id, Today(), 12, "AV 3", "Vanzare", "RO" + N(id), &memo);
       }},
      {"MutaAnimal",
       [&](TIB_Transaction& t, int id) { module->MutaAnimal(t, id, "L9", "RO" + N(id), &memo); }},
  };
  // Incremented before use, so the rounds work on 3001 (category), 3002 (exit) and 3003 (lot); the
  // checks after the loop name the last two directly.
  int id = 3000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AddAnimal(++id, 2);
    Exec("UPDATE ANIMALE SET ISDIRTY = 0 WHERE ID = " + N(id));
    // An assertion that stops the test, because an animal still dirty here would let the check
    // after the change pass without the change having done anything.
    ASSERT_EQ(Dirty(id), 0);
    InTransaction([&](TIB_Transaction& t) { c.change(t, id); });
    EXPECT_EQ(Dirty(id), 1);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
    // line starts with "Succes!".
    for (const std::string& line : memo.Lines()) EXPECT_EQ(line.rfind("Succes!", 0), 0u) << line;
  }
  // Two lines from three rounds: the exit and the lot move are given the memo, the category change
  // is not.
  EXPECT_EQ(memo.Lines().size(), 2u);
  EXPECT_EQ(QueryText("SELECT CAUZA_STERGERE FROM ANIMALE WHERE ID = 3002"), "Vanzare");
  EXPECT_EQ(QueryText("SELECT LOT FROM ANIMALE WHERE ID = 3003"), "L9");
}

// UpdateAnimalParents is told which animal is the mother and which the father. UpdateAnimalParinte
// gets one parent and decides by its category: category 1 fills the mother's columns, category 3
// fills neither side. An unknown parent and an unknown animal raise different messages.
TEST_F(DmAnimalChanges, ParentsByIdAndByCategory) {
  AddAnimal(3101, 2);
  AddAnimal(3102, 1);  // cow
  AddAnimal(3103, 4);  // male
  AddAnimal(3104, 3);  // pregnant heifer
  InTransaction([&](TIB_Transaction& t) { C().UpdateAnimalParents(t, 3101, 3102, 3103); });
  // The four columns are joined without separators: mother G3102 and RO3102, then father G3103 and
  // RO3103. A swapped pair would show at once.
  EXPECT_EQ(
      QueryText(
          "SELECT IDGLOBAL_MAMA || COD_ANIMAL_MAMA || IDGLOBAL_TATA || COD_ANIMAL_TATA FROM ANIMALE WHERE "
          "ID = 3101"),
      "G3102RO3102G3103RO3103");

  AddAnimal(3105, 2);
  Exec("UPDATE ANIMALE SET ISDIRTY = 0 WHERE ID = 3105");
  C().UpdateAnimalParinte(3105, 3104);  // category 3: nothing set
  EXPECT_EQ(
      QueryText("SELECT COALESCE(IDGLOBAL_MAMA, '-') || COALESCE(IDGLOBAL_TATA, '-') FROM ANIMALE WHERE ID = "
                "3105"),
      "--");
  C().UpdateAnimalParinte(3105, 3102);
  EXPECT_EQ(QueryText("SELECT IDGLOBAL_MAMA FROM ANIMALE WHERE ID = 3105"), "G3102");
  EXPECT_EQ(ErrorText([&] { C().UpdateAnimalParinte(3105, 99999); }),
            "Nu s-a putut localiza animalul parinte!");
  EXPECT_EQ(ErrorText([&] { C().UpdateAnimalParinte(99999, 3102); }),
            "Nu s-a putut localiza animalul pentru actualizare!");
  // The two calls above failed; neither may leave the module's shared update transaction open for
  // whoever uses it next.
  EXPECT_FALSE(module->ibtrUpdate().InTransaction());
}

// The exit fields are optional. Empty texts and a date of 0 are stored as null, while the kind
// "Vanzare" is also stored as its number, 12. Unlike most operations here, a database error is not
// raised: it comes back as false with the text in err.
TEST_F(DmAnimalChanges, RegisterExitOfAnImportedAnimal) {
  const struct {
    const char* name;
    TDateTime date;
    const char* kind;
    const char* document;
    const char* expected;
  } cases[] = {
      {"everything", D(2024, 3, 3), "Vanzare", "DOC1", "2024-03-03|Vanzare|12|DOC1"},
      {"only the date", D(2024, 3, 4), "", "", "2024-03-04|-|-|-"},
      {"nothing", 0, "", "", "-|-|-|-"},
  };
  int id = 3200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AddAnimal(++id, 1);
    // Handed over without being started, and the test does not commit it either.
    TIB_Transaction tr(&module->dbSource());
    TScoatereEvidentaRecord r;
    r.IDAnimal = id;
    r.DataIesire = c.date;
    r.TipIesire = c.kind;
    r.DocumentIesire = c.document;
    std::string err;
    EXPECT_TRUE(C().UpdateAnimalScoatereEvidenta(tr, r, err)) << err;
    EXPECT_EQ(
        QueryText(
            "SELECT COALESCE('' || DATASTERGERE_EFECTIVA, '-') || '|' || COALESCE(CAUZA_STERGERE, '-') || "
            "'|' || COALESCE(TYPEOF_IESIRE, '-') || '|' || COALESCE(DOCUMENT_IESIRE, '-') FROM ANIMALE "
            "WHERE ID = " +
            N(id)),
        c.expected);
    // DATASTERGERE is filled even in the round without an exit date, where DATASTERGERE_EFECTIVA
    // stays null.
    EXPECT_EQ(QueryInt("SELECT IIF(DATASTERGERE IS NULL, 0, 1) FROM ANIMALE WHERE ID = " + N(id)), 1);
  }
  Exec("CREATE EXCEPTION E_EXIT_TEST 'exit refused'");
  // Refuses any update of ANIMALE, so the call below must fail although animal 3201, from the
  // first round of the loop, exists.
  Exec("CREATE TRIGGER ANIMALE_EXIT_TEST FOR ANIMALE BEFORE UPDATE AS BEGIN EXCEPTION E_EXIT_TEST; END");
  TIB_Transaction tr(&module->dbSource());
  TScoatereEvidentaRecord r;
  r.IDAnimal = 3201;
  std::string err;
  EXPECT_FALSE(C().UpdateAnimalScoatereEvidenta(tr, r, err));
  EXPECT_NE(err.find("exit refused"), std::string::npos) << err;
  // After the failure the transaction must not stay active, since the caller learns of the error
  // only through the result and could leave it open.
  EXPECT_FALSE(tr.InTransaction());
  // The trigger goes before the exception it uses, because the database refuses to drop an
  // exception that something still depends on.
  Exec("DROP TRIGGER ANIMALE_EXIT_TEST");
  Exec("DROP EXCEPTION E_EXIT_TEST");
}

TEST_F(DmAnimalChanges, DirtyFlagsOfAnimalsAndOwners) {
  AddAnimal(3301, 1);
  Exec("UPDATE ANIMALE SET ISDIRTY = 0 WHERE ID = 3301");
  InTransaction([&](TIB_Transaction& t) { C().SetAnimalDirty(t, 3301); });
  EXPECT_EQ(Dirty(3301), 1);
  for (int id : {3301, 3302})
    Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, IDGLOBAL) VALUES (" + N(id) + ", 'P" + N(id) + "', 'p" +
         N(id) + "')");
  const struct {
    int argument;
    // How many of the two owners end up dirty: an unknown id marks none, 3301 marks itself, and -1
    // marks both.
    int dirty;
  } cases[] = {{99999, 0}, {3301, 1}, {-1, 2}};
  for (const auto& c : cases) {
    // From a dirty row the flag written is kept (the synchronisation's way of clearing it).
    Exec("UPDATE PROPRIETARI SET ISDIRTY = 0 WHERE ID IN (3301, 3302) AND ISDIRTY = 1");
    InTransaction([&](TIB_Transaction& t) { C().SetProprietarDirty(t, c.argument); });
    // Limited to this test's owners, so that other owners reached by -1 cannot change the numbers.
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI WHERE ID IN (3301, 3302) AND ISDIRTY = 1"), c.dirty)
        << c.argument;
  }
}

// Three steps in one transaction: the animal is copied under a new code, then its details and its
// events go over to the copy. CopyAnimal has to run first because the other two need the id it
// returns. Details and events are moved, not duplicated: the old details row remains but its
// values are emptied, and the old animal has no matings left.
TEST_F(DmAnimalChanges, CopyAnAnimalWithItsDetailsAndMoveItsEvents) {
  AddAnimal(3401, 1);
  Exec("UPDATE ANIMALE SET NUME = 'Joiana', LOT = 'L1' WHERE ID = 3401");
  Exec(
      "INSERT INTO DETALIIFEMELE (ID, IDANIMAL, DATAMONTEI, NUMARMONTA, OBSERVATII, IDGLOBAL) VALUES (3401, "
      "3401, "
      "'2024-01-01', 2, 'obs', 'df3401')");
  AddMonta(3401, 3401, D(2024, 1, 1));
  AddEvent("CALDURI", "DATACALDURII", 3401, 3401, D(2024, 2, 1));
  int idNew = 0;
  InTransaction([&](TIB_Transaction& t) {
    idNew = C().CopyAnimal(t, 3401, "RO-NOU");
    C().CopyDetaliiAnimal(t, 3401, idNew);
    C().TransferEvenimente(t, 3401, idNew);
  });
  // Stops the test here, since the queries below would be meaningless without a new id.
  ASSERT_GT(idNew, 0);
  EXPECT_EQ(
      QueryText(
          "SELECT NUME || '|' || LOT || '|' || TYPEOF || '|' || COD_ANIMAL || '|' || ISDIRTY FROM ANIMALE "
          "WHERE ID = " +
          N(idNew)),
      "Joiana|L1|1|RO-NOU|1");
  EXPECT_EQ(
      QueryText("SELECT '' || DATAMONTEI || '|' || NUMARMONTA || '|' || OBSERVATII FROM DETALIIFEMELE WHERE "
                "IDANIMAL = " +
                N(idNew)),
      "2024-01-01|2|obs");
  EXPECT_EQ(
      QueryText("SELECT COALESCE(OBSERVATII, '-') || COALESCE(NUMARMONTA, '-') FROM DETALIIFEMELE WHERE "
                "IDANIMAL = 3401"),
      "--");
  // The copy also gets its row in the advanced details table.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIFEMELEAVANSATE WHERE IDANIMAL = " + N(idNew)), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE IDANIMAL = " + N(idNew)), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CALDURI WHERE IDANIMAL = " + N(idNew)), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE IDANIMAL = 3401"), 0);
}

// One event of several kinds is stored on different days, so a kind that read the wrong table
// would mostly return a visibly wrong date. The calving and the lactation share 2024-05-05, which
// is why kinds 13 and 18 expect the same day. A result of 0 means that no event was found.
TEST_F(DmAnimalChanges, LatestDatesOfEachEventKind) {
  AddAnimal(3501, 1);
  AddMonta(3501, 3501, D(2024, 1, 5));
  AddMonta(3502, 3501, D(2024, 2, 5));
  AddEvent("CALDURI", "DATACALDURII", 3501, 3501, D(2024, 3, 5));
  AddEvent("AVORTURI", "DATAAVORT", 3501, 3501, D(2024, 4, 5));
  AddEvent("FATARI", "DATAFATARII", 3501, 3501, D(2024, 5, 5));
  AddEvent("INTARCARI", "DATAINTARCARE", 3501, 3501, D(2024, 6, 5));
  Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE) VALUES (3501, 3501, 1, '2024-05-05')");
  Exec(
      "INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT) VALUES (3501, 3501, 1, "
      "'2024-07-05')");
  const struct {
    int kind;
    TDateTime last;
    TDateTime before;  // latest before 2024-02-01
  } cases[] = {{11, D(2024, 4, 5), 0},
               {12, 0, 0},
               {13, D(2024, 5, 5), 0},
               {14, D(2024, 6, 5), 0},
               {15, D(2024, 2, 5), D(2024, 1, 5)},
               {18, D(2024, 5, 5), 0},
               {19, D(2024, 7, 5), 0}};
  TIB_Transaction& read = module->ibtrRead();
  for (const auto& c : cases) {
    EXPECT_EQ(C().GetLastEveniment(read, 3501, c.kind), c.last) << c.kind;
    // With the limit of 1 February only the mating of 5 January qualifies, so kind 15 gives that
    // day and the other kinds in the table give 0.
    EXPECT_EQ(C().GetLastEveniment(read, 3501, c.kind, D(2024, 2, 1)), c.before) << c.kind;
  }
  // Kind 20, the heat, is kept out of the table because it works only without a date limit; with
  // one it raises, as checked below.
  EXPECT_EQ(C().GetLastEveniment(read, 3501, 20), D(2024, 3, 5));
  for (int kind : {16, 17, 21})
    EXPECT_EQ(ErrorText([&] { C().GetLastEveniment(read, 3501, kind); })
                  .rfind("Eroare interna a functiei "
                         "GetLastEveniment!\r\n",
                         0),
              0u)
        << kind;
  EXPECT_EQ(ErrorText([&] {
              C().GetLastEveniment(read, 3501, 20, D(2024, 2, 1));
            }).rfind("Eroare interna a functiei GetLastEveniment!\r\n", 0),
            0u);
  TDateTime dataMontei = 0;
  // The function returns the id and hands the date back through its argument: mating 3502 of 5
  // February wins over 3501 of 5 January. An animal without matings gives 0.
  EXPECT_EQ(C().GetLastIDMontaByIDAnimal(read, 3501, dataMontei), 3502);
  EXPECT_EQ(dataMontei, D(2024, 2, 5));
  EXPECT_EQ(C().GetLastIDMontaByIDAnimal(read, 3599), 0);
}

TEST_F(DmAnimalChanges, DetailsDatesResetAndCounters) {
  AddAnimal(3601, 1);
  Exec(
      "INSERT INTO DETALIIFEMELE (ID, IDANIMAL, DATAMONTEI, DATAINTARCARE, LASTEVENIMENT, IDTAUR, "
      "NUMARMONTA, "
      "ISMORT1, MATRICOLPR1, DATAFATARII, IDGLOBAL) VALUES (3601, 3601, '2024-01-01', '2024-02-02', "
      "'2024-03-03', "
      "NULL, 3, 1, 'X', '2024-03-03', 'df3601')");
  TIB_Transaction& read = module->ibtrRead();
  EXPECT_EQ(C().GetDataMonteiCurente(read, 3601), D(2024, 1, 1));
  EXPECT_EQ(C().GetDataIntarcariiCurente(read, 3601), D(2024, 2, 2));
  EXPECT_EQ(C().GetDataLastEv(read, 3601), D(2024, 3, 3));
  // No details row for this animal: the answer is 0, not an error.
  EXPECT_EQ(C().GetDataMonteiCurente(read, 3699), 0);

  InTransaction([&](TIB_Transaction& t) {
    TIB_Query q;
    q.SetIB_Connection(&module->dbSource());
    q.SetIB_Transaction(&t);
    q.SQL().SetText("SELECT * FROM DETALIIFEMELE WHERE IDANIMAL = 3601");
    q.Open();
    q.Edit();
    // The reset changes fields of a row that the caller has already put in edit mode, and Post
    // writes them. Kind 15 clears the mating fields, kind 13 the calving fields, and the unknown
    // kind 99 changes nothing.
    TdmAnimalChanges::ResetEvenimentByType(q, 15);
    TdmAnimalChanges::ResetEvenimentByType(q, 13);
    TdmAnimalChanges::ResetEvenimentByType(q, 99);
    q.Post();
  });
  // Read in order: no mating date, no mating number, ISMORT1 back to 0 instead of null, no calf
  // number, no calving date, and the weaning date untouched.
  EXPECT_EQ(QueryText("SELECT COALESCE('' || DATAMONTEI, '-') || COALESCE(NUMARMONTA, '-') || ISMORT1 || "
                      "COALESCE(MATRICOLPR1, '-') || COALESCE('' || DATAFATARII, '-') || DATAINTARCARE FROM "
                      "DETALIIFEMELE WHERE IDANIMAL = 3601"),
            "--0--2024-02-02");

  // Existing rows of both tags go first, so that the queries at the end find just the rows
  // inserted here. Different numbers, 120 and 45, would reveal counters written to each other's
  // tag.
  Exec("DELETE FROM OPTIONS WHERE OPTIONTAG IN (10062, 10064)");
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL, IDGLOBAL) VALUES (-62, 10062, '1', 'o62')");
  Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL, IDGLOBAL) VALUES (-64, 10064, '1', 'o64')");
  InTransaction([&](TIB_Transaction& t) {
    C().UpdateNumarFactura(t, 120);
    C().UpdateNumarChitanta(t, 45);
  });
  EXPECT_EQ(QueryText("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10062"), "120");
  EXPECT_EQ(QueryText("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10064"), "45");
}

TEST_F(DmAnimalChanges, DataTrecereIsTheFirstMating) {
  AddAnimal(3701, 2);
  // The date is written to the details row as well as to the animal, so that row must exist; the
  // join below would otherwise return nothing.
  module->Events().InsertAnimalDetalii(nullptr, 3701);
  // The later mating is inserted first, so taking the first inserted row would give 2024-04-01
  // instead of the expected 2024-03-01.
  AddMonta(3702, 3701, D(2024, 4, 1));
  AddMonta(3701, 3701, D(2024, 3, 1));
  module->AnimalChanges().UpdateDataTrecere(3701);
  EXPECT_EQ(
      QueryText("SELECT '' || A.DATA_TRECERE || '|' || D.DATA_TRECERE FROM ANIMALE A JOIN DETALIIFEMELE D ON "
                "D.IDANIMAL = A.ID WHERE A.ID = 3701"),
      "2024-03-01|2024-03-01");
  // Without matings the date must be cleared, not left at its old value. This time the overload
  // that joins a caller's transaction is used.
  Exec("DELETE FROM MONTE WHERE IDANIMAL = 3701");
  InTransaction([&](TIB_Transaction& t) { C().UpdateDataTrecere(t, 3701); });
  EXPECT_EQ(QueryText("SELECT COALESCE('' || DATA_TRECERE, '-') FROM ANIMALE WHERE ID = 3701"), "-");
}

}  // namespace
}  // namespace bovaris::testing
