/*
 * Runs the lookup methods of TdmMain against a real Firebird database: a test commits its rows by
 * SQL, calls a lookup and compares the returned ID, record or text and the messages that reached
 * the shell doubles. One fixture class serves four suites through aliases. A suite shares one
 * database while the module and the doubles are rebuilt for each test, so rows stay behind and
 * tests of one suite must use different IDs and not count on tables that another one fills. Much
 * of the checking concerns failure, because the lookups differ there: some raise, some answer a
 * fixed value, some write to the error log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {
namespace {

// Fixed head of the text shown when a duplicate check fails; the server's own message follows it.
// Tests compare this head, CR LF pairs included, and then only require that something comes after
// it, since the server's wording may vary.
const std::string kOperatieImposibila = "Operatie imposibila!\r\nOriginal message from server :\r\n\r\n";
// Longer than any text parameter can be: the query cannot run.
const std::string kTooLong(40000, 'x');

// The compare is limited to the length of the prefix. A text shorter than the prefix gives a plain
// false and no exception, because the position 0 is valid even for an empty string.
bool StartsWith(const std::string& aText, const std::string& aPrefix) {
  return aText.compare(0, aPrefix.size(), aPrefix) == 0;
}

// Helpers shared by the suites below. TEST_F takes the suite name from the alias it is given, so
// each alias of this class counts as a suite of its own and SetUpTestSuite gives it a new
// database.
class LookupsFixture : public HerdDataFixture {
 protected:
  // A transaction of the caller, as the windows pass one.
  std::unique_ptr<TIB_Transaction> Tran() {
    // Bound to the module's connection but not started here; the tests pass it straight to the
    // lookups. The caller owns it, so it must be gone before the module that holds the connection.
    auto t = std::make_unique<TIB_Transaction>(&module->dbSource());
    return t;
  }

  // Adds an owner with fixed address, telephone and classification values, which the owner lookup
  // test compares literally. An inactive owner is one with a deletion date. Without aIDGlobal the
  // identity becomes "P" plus the ID, so Owner(37, ...) stores P37. The values are pasted into the
  // SQL text, so a name with an apostrophe would end the literal early.
  void Owner(int aID, const std::string& aName, const std::string& aCod, bool aActive = true,
             const std::string& aIDGlobal = "") {
    Exec(
        "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, ADRESA, TELEFON_1, TELEFON_2, TELEFON_3, "
        "OTHERINFO, "
        "IDLOCALITATE, IDCLASIFICARE1, IDCLASIFICARE2, IDCLASIFICARE3, DATASTERGERE, IDGLOBAL) VALUES (" +
        std::to_string(aID) + ", '" + aName + "', '" + aCod +
        "', 'Str. Mare 1', '0711', '0722', '0733', 'note', 7, " + "11, 12, 13, " +
        (aActive ? "NULL" : "'2024-05-06 07:08:09'") + ", '" +
        (aIDGlobal.empty() ? "P" + std::to_string(aID) : aIDGlobal) + "')");
  }

  // An animal with its global identity "G<id>".
  void Animal(int aID, int aOwner, int aTypeOf, const std::string& aCod, const std::string& aMatricol,
              const std::string& aExtraColumns = "", const std::string& aExtraValues = "") {
    // The extra columns and values are appended as they are, so both must begin with a comma and
    // agree in number and order: ", DATASTERGERE" goes with ", '2023-01-01 00:00:00'". The name is
    // derived from the ID, so animal 12 is called Nume12, which the tests rely on when they look
    // for parents.
    Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, NUME, COD_ANIMAL, MATRICOL, IDGLOBAL" +
         aExtraColumns + ") VALUES (" + std::to_string(aID) + ", " + std::to_string(aOwner) + ", " +
         std::to_string(aTypeOf) + ", 'Nume" + std::to_string(aID) + "', '" + aCod + "', '" + aMatricol +
         "', 'G" + std::to_string(aID) + "'" + aExtraValues + ")");
  }

  // Texts of the error boxes alone; warnings and error log entries are separate kinds and are
  // asked for by their own TMessageKind.
  std::vector<std::string> Errors() const { return shell->messages.Of(TMessageKind::Error); }

  // The module's database is gone: every later query fails to connect.
  void LoseDatabase() {
    // The open connection is closed first, as a live one would go on working whatever its path
    // says. Both name fields then point to a file that does not exist in the suite's folder. The
    // suite's database itself is untouched, and the next test gets a module connected to it again.
    TIB_Connection& db = module->dbSource();
    db.Disconnect();
    db.DatabaseName = db.Path = sDir->Path() + "/missing.fdb";
  }
};

// ---- duplicate checks ------------------------------------------------------------

using LookupsDuplicateChecks = LookupsFixture;

// Each table gets one row with an ID of its own, 31 to 40, so a check that looked in the wrong
// table would answer a different number or find nothing.
TEST_F(LookupsDuplicateChecks, EveryCheckIgnoresLetterCaseAndAnswersTheRowID) {
  // The stored code contains ă and is later typed with Ă, so folding ASCII letters alone would not
  // find it.
  Exec(
      "INSERT INTO AFECTIUNI (ID, COD, DENUMIRE, ISSTANDARD, IDGLOBAL) VALUES (31, 'MAST-ă', 'Mastita', 1, "
      "'a31')");
  Exec("INSERT INTO CLASIFICAREAFECTIUNI (ID, DENUMIRE, IDGLOBAL) VALUES (32, 'Infectioase', 'ca32')");
  Exec("INSERT INTO CLASIFICAREMEDICAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (33, 'Antibiotice', 'cm33')");
  Exec("INSERT INTO JUDETE (ID, NUME, IDGLOBAL) VALUES (34, 'Bistrița', 'j34')");
  Exec("INSERT INTO LOCALITATI (ID, NUME, IDJUDET, IDGLOBAL) VALUES (35, 'Năsăud', 34, 'l35')");
  Exec(
      "INSERT INTO MEDICAMENTE (ID, COD, DENUMIRE, ISSTANDARD, IDGLOBAL) VALUES (36, 'PEN', 'Penicilina', 0, "
      "'m36')");
  // This one owner serves two checks: by code as "ro123" and by name as "FERMA verde", both
  // answering 37.
  Owner(37, "Ferma Verde", "RO123");
  Exec(
      "INSERT INTO RASE (ID, DENUMIRE, SIMBOL_RASA, IDGLOBAL) VALUES (38, 'Bălțată românească', 'BR', "
      "'r38')");
  Exec(
      "INSERT INTO TRATAMENTE (ID, COD, DENUMIRE, ISSTANDARD, IDGLOBAL) VALUES (39, 'TR1', 'Pansament', 1, "
      "'t39')");
  Exec("INSERT INTO UNITATIMASURA (ID, UNITATE, IDGLOBAL) VALUES (40, 'Flacon', 'u40')");

  // Gives the checks one common shape. Those without a standard flag ignore the third argument, so
  // their expected value is simply the false that the loop puts in beforehand.
  struct Case {
    const char* name;
    std::function<bool(const std::string&, int&, bool&)> check;
    std::string typed;  // differs in letter case from the stored value
    int id;
    bool standard;
  };
  TdmMain& m = *module;
  // The lambdas hold m by reference and are used within this test only, while the module is alive.
  const std::vector<Case> cases = {
      {"existAfectiune", [&](auto& v, int& id, bool& s) { return m.existAfectiune(v, id, s); }, "mast-Ă", 31,
       true},
      {"existClasificareAfectiune",
       [&](auto& v, int& id, bool&) { return m.existClasificareAfectiune(v, id); }, "INFECTIOASE", 32, false},
      {"existClasificareMedicamente",
       [&](auto& v, int& id, bool&) { return m.existClasificareMedicamente(v, id); }, "antibiotice", 33,
       false},
      {"existJudet", [&](auto& v, int& id, bool&) { return m.existJudet(v, id); }, "BISTRIȚA", 34, false},
      {"existLocalitate", [&](auto& v, int& id, bool&) { return m.existLocalitate(v, id); }, "năSĂud", 35,
       false},
      {"existMedicament", [&](auto& v, int& id, bool& s) { return m.existMedicament(v, id, s); }, "pen", 36,
       false},
      {"existProprietarByCOD", [&](auto& v, int& id, bool&) { return m.existProprietarByCOD(v, id); },
       "ro123", 37, false},
      {"existProprietarByNAME", [&](auto& v, int& id, bool&) { return m.existProprietarByNAME(v, id); },
       "FERMA verde", 37, false},
      {"existRasa", [&](auto& v, int& id, bool&) { return m.existRasa(v, id); }, "BĂLȚATĂ ROMÂNEASCĂ", 38,
       false},
      {"existTratament", [&](auto& v, int& id, bool& s) { return m.existTratament(v, id, s); }, "tr1", 39,
       true},
      {"existUM", [&](auto& v, int& id, bool&) { return m.existUM(v, id); }, "FLACON", 40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // -5 is no row's ID and also differs from 0, so a check that forgot to write the ID, or that
    // reset it, shows up.
    int id = -5;
    bool standard = false;
    EXPECT_TRUE(c.check(c.typed, id, standard));
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(standard, c.standard);
    // An unknown value answers false and leaves the out-arguments alone.
    id = -5;
    // Set to true before the failing call, so that a check which cleared the flag on a miss would
    // be noticed.
    standard = true;
    EXPECT_FALSE(c.check(c.typed + "x", id, standard));
    EXPECT_EQ(id, -5);
    EXPECT_TRUE(standard);
  }
  // Neither a hit nor a miss is reported to the user by the checks themselves; a box here would
  // mean that a query failed.
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

// Names with ș and ț match in both spellings, comma below and cedilla,
// whichever was stored.
TEST_F(LookupsDuplicateChecks, NamesMatchWithEitherSpellingOfSAndT) {
  // The stored rows mix both spellings on purpose: Argeș has the comma, Ştefăneşti the cedilla.
  // Folding just the typed text or just the column would therefore miss some of them.
  Exec("INSERT INTO JUDETE (ID, NUME, IDGLOBAL) VALUES (41, 'Argeș', 'j41')");
  Exec("INSERT INTO LOCALITATI (ID, NUME, IDJUDET, IDGLOBAL) VALUES (42, 'Ştefăneşti', 41, 'l42')");
  Owner(43, "Ferma Țânțăreni", "RO43");
  Exec("INSERT INTO RASE (ID, DENUMIRE, SIMBOL_RASA, IDGLOBAL) VALUES (44, 'Bălţată', 'BT', 'r44')");
  Exec("INSERT INTO CLASIFICAREAFECTIUNI (ID, DENUMIRE, IDGLOBAL) VALUES (45, 'Afecțiuni', 'ca45')");
  Exec("INSERT INTO UNITATIMASURA (ID, UNITATE, IDGLOBAL) VALUES (46, 'bucăți', 'u46')");
  TdmMain& m = *module;
  struct Case {
    const char* name;
    std::function<bool(const std::string&, int&)> check;
    std::vector<std::string> typed;
    int id;
  };
  // Some typed values mix the two letters within one word, such as "FERMA ŢÂNȚĂRENI", so replacing
  // the first occurrence would not be enough. Letter case varies at the same time, which means
  // both foldings have to work together.
  const std::vector<Case> cases = {
      {"existJudet", [&](auto& v, int& id) { return m.existJudet(v, id); }, {"Argeş", "ARGEŞ", "argeș"}, 41},
      {"existLocalitate",
       [&](auto& v, int& id) { return m.existLocalitate(v, id); },
       {"Ștefănești", "ŞTEFĂNEŞTI", "ștefăneşti"},
       42},
      {"existProprietarByNAME",
       [&](auto& v, int& id) { return m.existProprietarByNAME(v, id); },
       {"Ferma Ţânţăreni", "FERMA ŢÂNȚĂRENI"},
       43},
      {"existRasa", [&](auto& v, int& id) { return m.existRasa(v, id); }, {"Bălțată", "BĂLȚATĂ"}, 44},
      {"existClasificareAfectiune",
       [&](auto& v, int& id) { return m.existClasificareAfectiune(v, id); },
       {"Afecţiuni", "AFECŢIUNI"},
       45},
      {"existUM", [&](auto& v, int& id) { return m.existUM(v, id); }, {"bucăţi", "BUCĂŢI"}, 46},
  };
  for (const auto& c : cases)
    for (const auto& typed : c.typed) {
      // The typed text is part of the trace because one check runs with several spellings and its
      // name alone would not tell which one failed.
      SCOPED_TRACE(std::string(c.name) + " " + typed);
      int id = 0;
      EXPECT_TRUE(c.check(typed, id));
      EXPECT_EQ(id, c.id);
    }
  // The letters without their mark stay other letters.
  int id = 0;
  // Guards against folding too much: if ș were reduced to s, "Arges" would match the stored county
  // 41 and be reported as a duplicate.
  EXPECT_FALSE(m.existJudet("Arges", id));
  EXPECT_FALSE(m.existLocalitate("Stefanesti", id));
}

// Animal 51 is active and animal 52 carries a deletion date. With onlyActive the deleted one is
// not found, so its code counts as free; without it the answer is 52.
TEST_F(LookupsDuplicateChecks, AnimalCodeAndMatricolByActivity) {
  Owner(50, "Ferma Cod", "RO50");
  Animal(51, 50, 1, "RO0011223344", "223344");
  Animal(52, 50, 1, "RO0099887766", "887766", ", DATASTERGERE", ", '2023-01-01 00:00:00'");
  struct Case {
    bool matricol;
    std::string value;
    bool onlyActive;
    bool found;
    int id;
  };
  const std::vector<Case> cases = {
      {false, "ro0011223344", true, true, 51},  {false, "ro0099887766", true, false, 0},
      {false, "ro0099887766", false, true, 52}, {false, "RO0000000000", false, false, 0},
      {true, "223344", true, true, 51},         {true, "887766", true, false, 0},
      {true, "887766", false, true, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value + (c.onlyActive ? " active" : " all"));
    // 99 makes the reset visible: unlike the other checks, these two write 0 to the ID when
    // nothing matches, so a caller cannot keep an earlier value in that variable.
    int id = 99;
    const bool found = c.matricol ? module->existMatricol(c.value, c.onlyActive, id)
                                  : module->existCodAnimal(c.value, c.onlyActive, id);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(id, c.id);  // 0 also when nothing matches
  }
}

// existRasaBySNIA answers from RASE when a breed has the given name and otherwise from a fixed
// list of register names, each tied to a breed ID.
TEST_F(LookupsDuplicateChecks, RegisterBreedNamesMapToFixedBreeds) {
  // A breed named like a register name wins over the register table.
  Exec("INSERT INTO RASE (ID, DENUMIRE, IDGLOBAL) VALUES (61, 'Hollstein', 'r61')");
  struct Case {
    std::string value;
    bool found;
    int id;
  };
  // Surrounding blanks and letter case do not count: "  friza " becomes a match for Friza and
  // gives 1015. "hollstein" gives 61, the row inserted above. "Holstein-Friza" is not a register
  // name, so the answer is false and the ID keeps its -7, as it does for an empty text.
  const std::vector<Case> cases = {
      {"  friza ", true, 1015},
      {"FRIZA", true, 1015},
      {"baltata cu negru rom.", true, 1014},
      {"Bruna de Maramures", true, 1009},
      {"  baltata bruna", true, 1009},
      {"MONTBELLIARDE ", true, 1033},
      {" aberdeen-angus", true, 1028},
      {"hollstein", true, 61},
      {"Holstein-Friza", false, -7},
      {"", false, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    int id = -7;
    EXPECT_EQ(module->existRasaBySNIA(c.value, id), c.found);
    EXPECT_EQ(id, c.id);
  }
  // Every register name maps, whatever its letter case, when RASE has no row of that name.
  Exec("DELETE FROM RASE WHERE ID <> 61");
  // RASE now holds row 61 alone, so the other IDs can come only from the fixed list, and they are
  // answered although no such breed row exists. Several names share a breed: Bruna, Baltata bruna
  // and Bruna de Maramures all give 1009. The deletion lasts for the rest of the suite.
  const std::vector<std::pair<std::string, int>> table = {{"Hollstein", 61},  // RASE row
                                                          {"Friza", 1015},
                                                          {"Metis", 1044},
                                                          {"Baltata neagra", 1014},
                                                          {"Baltata cu Negru Rom.", 1014},
                                                          {"Bruna", 1009},
                                                          {"Baltata bruna", 1009},
                                                          {"Bruna de Maramures", 1009},
                                                          {"Braunvieh", 1011},
                                                          {"Siementhal", 1003},
                                                          {"Montbelliarde", 1033},
                                                          {"Aberdeen-Angus", 1028}};
  for (const auto& [name, expected] : table) {
    SCOPED_TRACE(name);
    int id = 0;
    // The names are passed in lower case, so an entry of the list that were compared exactly would
    // fail here.
    EXPECT_TRUE(module->existRasaBySNIA(LowerCase(name), id));
    EXPECT_EQ(id, expected);
  }
}

// The generic owner is recognised by its global identity and not by its name or ID, which is why a
// replacement row with ID 70 is accepted at the end.
TEST_F(LookupsDuplicateChecks, GenericOwner) {
  auto tr = Tran();
  int id = 0;
  EXPECT_TRUE(module->existProprietarGeneric(id, module->dbSource(), *tr));
  EXPECT_EQ(id, QueryInt("SELECT ID FROM PROPRIETARI WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'"));
  // QueryInt answers -1 when there is no row, so the comparison above would also hold if both
  // sides had found nothing; this line rules that out.
  EXPECT_GE(id, 0);
  // Ends the caller's transaction before the trigger and the row are changed, so that the next
  // lookup does not go on in one that began earlier.
  tr->Commit();
  // Without it (the database refuses to delete it, so its guard is set aside here).
  Exec("ALTER TRIGGER PROPRIETARI_BD INACTIVE");
  Exec("DELETE FROM PROPRIETARI WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'");
  // The trigger is switched on again at once, because its state is stored in the database that the
  // other tests of the suite use too.
  Exec("ALTER TRIGGER PROPRIETARI_BD ACTIVE");
  id = 0;
  EXPECT_FALSE(module->existProprietarGeneric(id, module->dbSource(), *tr));
  // A missing generic owner gives -1, so the 0 set before the call is overwritten. The checks for
  // typed values leave the ID alone or write 0 in that case.
  EXPECT_EQ(id, -1);
  // Owner commits in a transaction of its own; the lookup below must see the new row through the
  // same tr that has just reported it missing.
  Owner(70, "Proprietar generic", "GEN", true, "PROPRIETAR_GENERIC_12345");
  EXPECT_TRUE(module->existProprietarGeneric(id, module->dbSource(), *tr));
  EXPECT_EQ(id, 70);
}

// A check that cannot run must not look like "no duplicate", or the caller would go on and save.
// It therefore shows the error once and raises EDuplicateCheckError with the same text.
TEST_F(LookupsDuplicateChecks, AFailedCheckIsShownAndStopsTheSave) {
  TdmMain& m = *module;
  // Two ways to make a query fail: a value too long for its parameter, and for the generic owner,
  // which takes no text, a transaction without a connection.
  const std::vector<std::pair<const char*, std::function<void()>>> checks = {
      {"existCodAnimal",
       [&] {
         int id = 0;
         m.existCodAnimal(kTooLong, true, id);
       }},
      {"existAfectiune",
       [&] {
         int id = 0;
         bool s = false;
         m.existAfectiune(kTooLong, id, s);
       }},
      {"existRasaBySNIA",
       [&] {
         int id = 0;
         m.existRasaBySNIA(kTooLong, id);
       }},
      {"existUM",
       [&] {
         int id = 0;
         m.existUM(kTooLong, id);
       }},
      {"existProprietarGeneric",
       [&] {
         TIB_Transaction orphan;  // no connection: the query cannot run
         int id = 0;
         m.existProprietarGeneric(id, m.dbSource(), orphan);
       }},
  };
  for (const auto& [name, check] : checks) {
    SCOPED_TRACE(name);
    // The doubles collect messages over the whole test, so the list is emptied for each check;
    // otherwise the count of exactly one error would hold for the first one only.
    shell->messages.Clear();
    try {
      check();
      ADD_FAILURE() << "no error raised";
    } catch (const EDuplicateCheckError& e) {
      // An ASSERT and not an EXPECT, because the lines below read element 0 of the list, which
      // must exist.
      ASSERT_EQ(Errors().size(), 1u);
      EXPECT_TRUE(StartsWith(Errors()[0], kOperatieImposibila)) << Errors()[0];
      EXPECT_GT(Errors()[0].size(), kOperatieImposibila.size());
      // The exception carries the text already shown, so a caller that catches it can stop without
      // showing it a second time.
      EXPECT_EQ(Errors()[0], e.what());
    }
  }
  // The read transaction still works after its rollback.
  Owner(80, "Dupa eroare", "RO80");
  int id = 0;
  EXPECT_TRUE(module->existProprietarByCOD("ro80", id));
  EXPECT_EQ(id, 80);
}

// ---- record lookups ---------------------------------------------------------------

using LookupsRecords = LookupsFixture;

// The same animal is fetched by ID (1), code (2), matricol (3) and global identity (4), and each
// way has to fill the whole record alike.
TEST_F(LookupsRecords, AnimalByEachSearchKind) {
  // The owner is inactive while the animal is not, so the two activity flags of the record must
  // differ and a mix-up between them would show.
  Owner(100, "Ferma Deal", "RO100", false);
  Exec("INSERT INTO RASE (ID, DENUMIRE, IDGLOBAL) VALUES (101, 'Holstein', 'r101')");
  Exec("INSERT INTO RASE (ID, DENUMIRE, IDGLOBAL) VALUES (102, 'Jersey', 'r102')");
  // These two are the parents. The animal below refers to them by the identities G110 and G111,
  // and the lookup turns these into the code and name of each.
  Animal(110, 100, 1, "ROMAMA", "000110");
  Animal(111, 100, 4, "ROTATA", "000111");
  Animal(
      12, 100, 1, "RO000012", "000012",
      ", NUMAR, LOT, DATANASTERII, IDRASA1, PROCENT_RASA1, IDRASA2, PROCENT_RASA2, RASA_DENUMIRE, "
      "IDGLOBAL_MAMA, IDGLOBAL_TATA, TRATAMENTE, OBSERVATII, OTHER_INFO, CAUZA_STERGERE",
      ", '12', 'L1', '2020-03-04', 101, 75, 102, 25, 'HO 75% JE 25%', 'G110', 'G111', 'trat', 'obs', 'alte', "
      "'vanduta'");
  // The plain and the COP columns hold different numbers, for example HLINDEX 105 against
  // COPHLINDEX 99, so the result tells which set was read.
  Exec(
      "INSERT INTO DETALIIFEMELEAVANSATE (ID, IDANIMAL, TYPEOFDETAILS, DATAACTUALIZARE, NRLACTATII, HLINDEX, "
      "HLLAPTE, HLPROTEINE, TOTALLAPTE, COPNRLACTATII, COPHLINDEX, COPHLLAPTE, COPHLPROTEINE, COPTOTALLAPTE, "
      "IDGLOBAL) "
      "VALUES (1, 12, 0, '2024-02-03 10:00:00', 3, 105, 9000, 3.25, 27000, 1, 99, 1, 1, 1, 'dfa1')");

  TAnimalRecord r;
  auto tr = Tran();
  struct Case {
    int kind;
    std::string value;
  };
  for (const Case& c : std::vector<Case>{{1, "12"}, {2, "ro000012"}, {3, "000012"}, {4, "G12"}}) {
    SCOPED_TRACE(c.kind);
    // A new record for each kind; otherwise values left by the previous search would hide a field
    // that this one does not fill.
    r = TAnimalRecord();
    module->GetAnimalByParam(*tr, c.kind, r, c.value);
    EXPECT_EQ(r.ID, 12);
    EXPECT_EQ(r.IDProprietar, 100);
    EXPECT_EQ(r.Proprietar, "Ferma Deal");
    EXPECT_EQ(r.CodExploatatie, "RO100");
    EXPECT_FALSE(r.IsProprietarActiv);
    EXPECT_EQ(r.IDRasa1, 101);
    EXPECT_DOUBLE_EQ(r.PROCENT_RASA1, 75);
    EXPECT_EQ(r.IDRasa2, 102);
    EXPECT_DOUBLE_EQ(r.PROCENT_RASA2, 25);
    EXPECT_EQ(r.IDRasa3, 0);
    // The breed text is the one stored with the animal in RASA_DENUMIRE; it is not built from the
    // names Holstein and Jersey in RASE.
    EXPECT_EQ(r.Rasa, "HO 75% JE 25%");
    EXPECT_EQ(r.TYPEOF, 1);
    EXPECT_EQ(r.Nume, "Nume12");
    EXPECT_EQ(r.CodAnimal, "RO000012");
    EXPECT_EQ(r.Matricol, "000012");
    EXPECT_EQ(r.Numar, "12");
    EXPECT_EQ(r.Lot, "L1");
    EXPECT_DOUBLE_EQ(r.DataNasterii, EncodeDate(2020, 3, 4));
    EXPECT_TRUE(r.IsActiv);
    // The cause of deletion is returned as stored even though the animal is active; activity
    // depends on the deletion date and not on this text.
    EXPECT_EQ(r.CauzaStergere, "vanduta");
    EXPECT_EQ(r.CodAnimalMama, "ROMAMA");
    EXPECT_EQ(r.NumeMama, "Nume110");
    EXPECT_EQ(r.CodAnimalTata, "ROTATA");
    EXPECT_EQ(r.NumeTata, "Nume111");
    EXPECT_EQ(r.IDGLOBAL, "G12");
    EXPECT_EQ(r.Tratamente, "trat");
    EXPECT_EQ(r.Observatii, "obs");
    EXPECT_EQ(r.OtherInfo, "alte");
    // Own production values (TYPEOFDETAILS 0).
    EXPECT_EQ(r.TYPEOFDETAILS_F, 0);
    EXPECT_EQ(r.NRLACTATII, 3);
    EXPECT_EQ(r.HLINDEX, 105);
    EXPECT_EQ(r.HLLAPTE, 9000);
    EXPECT_DOUBLE_EQ(r.HLPROTEINE, 3.25);
    EXPECT_EQ(r.TOTALLAPTE, 27000);
    EXPECT_DOUBLE_EQ(r.DATAACTUALIZARE_F, EncodeDateTime(2024, 2, 3, 10, 0, 0));
  }

  // TYPEOFDETAILS 1 takes the COP* values.
  Exec("UPDATE DETALIIFEMELEAVANSATE SET TYPEOFDETAILS = 1 WHERE IDANIMAL = 12");
  // The record is reused here on purpose: it still holds the values of the earlier search, so
  // HLINDEX must really change from 105 to 99.
  module->GetAnimalByParam(*tr, 1, r, "12");
  EXPECT_EQ(r.TYPEOFDETAILS_F, 1);
  EXPECT_EQ(r.HLINDEX, 99);
  EXPECT_EQ(r.NRLACTATII, 1);
  EXPECT_DOUBLE_EQ(r.HLPROTEINE, 1);

  // A male: fertility details.
  Exec(
      "INSERT INTO DETALIIMASCULIAVANSATE (ID, IDANIMAL, PROCENTFECUNDITATE, PRODUSIFEMELE, PRODUSIMASCULI, "
      "DATAACTUALIZARE, IDGLOBAL) VALUES (1, 111, 62.5, 7, 5, '2024-01-02 00:00:00', 'dma1')");
  // Animal 111 is the father from above, now read for itself. Its details come from
  // DETALIIMASCULIAVANSATE, and the date belongs to the field ending in _M where the female's had
  // _F.
  module->GetAnimalByParam(*tr, 3, r, "000111");
  EXPECT_EQ(r.ID, 111);
  EXPECT_DOUBLE_EQ(r.PROCENTFECUNDITATE, 62.5);
  EXPECT_EQ(r.PRODUSIFEMELE, 7);
  EXPECT_EQ(r.PRODUSIMASCULI, 5);
  EXPECT_DOUBLE_EQ(r.DATAACTUALIZARE_M, EncodeDate(2024, 1, 2));
}

TEST_F(LookupsRecords, AnimalByCodeOrMatricolKeepsTheFieldsItDoesNotRead) {
  Owner(200, "Ferma Vale", "RO200");
  Animal(201, 200, 2, "ROVALE201", "VALE01", ", OTHER_INFO", ", 'din baza'");
  auto tr = Tran();
  TAnimalRecord r;
  // The row has the identity G201 and the text "din baza", so the marker "before" can survive only
  // if the lookup leaves these two fields out. Callers that need them have to use
  // GetAnimalByParam.
  r.IDGLOBAL = "before";
  r.OtherInfo = "before";
  module->GetAnimalByCodAnimal(*tr, "rovale201", r);
  EXPECT_EQ(r.ID, 201);
  EXPECT_EQ(r.Proprietar, "Ferma Vale");
  EXPECT_TRUE(r.IsProprietarActiv);
  EXPECT_EQ(r.IDGLOBAL, "before");
  EXPECT_EQ(r.OtherInfo, "before");

  TAnimalRecord m;
  module->GetAnimalByMatricol(*tr, "vale01", m);
  EXPECT_EQ(m.ID, 201);
  EXPECT_EQ(m.TYPEOF, 2);

  // Unknown: ID 0, the rest as it was.
  r.Nume = "kept";
  // A miss resets the ID and nothing else, so the record may still describe the previous animal.
  // Callers must test the ID before they use any other field.
  module->GetAnimalByCodAnimal(*tr, "NOSUCHCODE", r);
  EXPECT_EQ(r.ID, 0);
  EXPECT_EQ(r.Nume, "kept");
  module->GetAnimalByParam(*tr, 1, r, "999999");
  EXPECT_EQ(r.ID, 0);
}

// Bull, owner, breed and medicine lookups in one go. They fill a record passed by the caller and
// signal a miss by ID 0, but differ in how they compare text and which fields they read.
TEST_F(LookupsRecords, BullOwnerBreedAndMedicine) {
  Owner(300, "Ferma Taur", "RO300");
  Animal(301, 300, 4, "ROTAUR301", "TAUR01", ", IDRASA1, PROCENT_RASA1, IDRASA2, PROCENT_RASA2",
         ", 1015, 50, 1009, 50");
  Exec(
      "INSERT INTO TAURI (ID, IDANIMAL, ORDERINDEX, OTHER_INFO, DATASTERGERE, IDGLOBAL) "
      "VALUES (77, 301, 3, 'taur info', '2024-06-01 00:00:00', 't77')");
  auto tr = Tran();
  // Pass 0 searches by the bull's own ID, pass 1 by the code of its animal, and both must give the
  // same record. Bull 77 and animal 301 have different numbers so that the two IDs cannot be
  // confused.
  for (int pass = 0; pass < 2; ++pass) {
    TTaurRecord t;
    if (pass == 0)
      module->GetTaurByID(*tr, 77, t);
    else
      module->GetTaurByCodTaur(*tr, "ROTAUR301", t);
    SCOPED_TRACE(pass);
    EXPECT_EQ(t.IDTaur, 77);  // the bull's ID, not the animal's
    EXPECT_EQ(t.IDAnimal, 301);
    EXPECT_EQ(t.Nume, "Nume301");
    EXPECT_EQ(t.Matricol, "TAUR01");
    EXPECT_EQ(t.CodAnimal, "ROTAUR301");
    EXPECT_EQ(t.IDRASA1, 1015);
    EXPECT_EQ(t.IDRASA2, 1009);
    EXPECT_DOUBLE_EQ(t.PROCENT_RASA2, 50);
    EXPECT_EQ(t.OrderIndex, 3);
    EXPECT_EQ(t.OtherInfo, "taur info");
    // The bull has a deletion date and is found all the same: these lookups do not filter on it
    // but hand the date to the caller.
    EXPECT_DOUBLE_EQ(t.DataStergere, EncodeDate(2024, 6, 1));
  }
  TTaurRecord none;
  // Starts at 5 so that the 0 below is seen to be written by the lookup and is not just the
  // initial value.
  none.IDTaur = 5;
  module->GetTaurByCodTaur(*tr, "rotaur301", none);  // exact match only
  EXPECT_EQ(none.IDTaur, 0);

  TProprietarRecord p;
  module->GetProprietarByID(*tr, 300, p);
  EXPECT_EQ(p.ID, 300);
  EXPECT_EQ(p.Denumire, "Ferma Taur");
  EXPECT_EQ(p.CodExploatatie, "RO300");
  EXPECT_EQ(p.Adresa, "Str. Mare 1");
  EXPECT_EQ(p.Telefon1, "0711");
  EXPECT_EQ(p.Telefon3, "0733");
  EXPECT_EQ(p.OtherInfo, "note");
  EXPECT_EQ(p.IDLocalitate, 7);
  EXPECT_EQ(p.IDClasificare2, 12);
  EXPECT_EQ(p.Clasificare2, "");
  TProprietarRecord byCod;
  module->GetProprietarByCodExploatatie(*tr, "RO300", byCod);
  EXPECT_EQ(byCod.ID, 300);
  // The record still holds ID 300 from the search before, so the 0 proves that a miss clears it.
  // Unlike the duplicate checks, letter case counts here.
  module->GetProprietarByCodExploatatie(*tr, "ro300", byCod);  // exact match only
  EXPECT_EQ(byCod.ID, 0);

  Exec(
      "INSERT INTO RASE (ID, DENUMIRE, COD_RASA, SIMBOL_RASA, ISACTIV, IDGLOBAL) "
      "VALUES (310, 'Simmental', 'SI', 'SIM', 0, 'r310')");
  TRasaRecord b;
  // Set to true beforehand so that the false expected below must come from the stored ISACTIV 0.
  b.IsActiv = true;
  module->GetRasaByID(*tr, 310, b);
  EXPECT_EQ(b.ID, 310);
  EXPECT_EQ(b.Denumire, "Simmental");
  EXPECT_EQ(b.CodRasa, "SI");
  EXPECT_EQ(b.SimbolRasa, "SIM");
  EXPECT_FALSE(b.IsActiv);
  TRasaRecord s;
  s.IsActiv = true;
  module->GetRasaBySimbol(*tr, "SIM", s);
  EXPECT_EQ(s.ID, 310);
  EXPECT_TRUE(s.IsActiv);  // only the lookup by ID reads the flag

  // The medicine refers to its unit and its classification by the IDs 320 and 321; the lookup
  // returns their texts, "ml" and "Vaccinuri", which the medicine's row does not contain.
  Exec("INSERT INTO UNITATIMASURA (ID, UNITATE, IDGLOBAL) VALUES (320, 'ml', 'u320')");
  Exec("INSERT INTO CLASIFICAREMEDICAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (321, 'Vaccinuri', 'c321')");
  Exec(
      "INSERT INTO MEDICAMENTE (ID, DENUMIRE, COD, SIMBOL, IDUM, IDCLASIFICARE, REACTII_ADVERSE, "
      "PRETVANZARE, "
      "ISSOLUTIE, ISAFFECTING, DAYS_AFFECTING, ISSTANDARD, IDGLOBAL) "
      "VALUES (322, 'Vaccin X', 'VX', 'V', 320, 321, 'febra', 12.5, 1, 1, 14, 0, 'm322')");
  TInsertMedicamenteRecord med;
  module->GetMedicamentByID(*tr, 322, med);
  EXPECT_EQ(med.ID, 322);
  EXPECT_EQ(med.DENUMIRE, "Vaccin X");
  EXPECT_EQ(med.COD, "VX");
  EXPECT_EQ(med.UM, "ml");
  EXPECT_EQ(med.CLASIFICARE, "Vaccinuri");
  EXPECT_EQ(med.REACTII_ADVERSE, "febra");
  EXPECT_DOUBLE_EQ(med.PRETVANZARE, 12.5);
  EXPECT_EQ(med.ISSOLUTIE, 1);
  EXPECT_EQ(med.DAYS_AFFECTING, 14);
}

// Record lookups do not show a failure themselves. They raise ENorvaError with the name of the
// method in the text and leave it to the caller to report it.
TEST_F(LookupsRecords, FailuresRaiseTheInternalErrorOfTheirOwnName) {
  TIB_Transaction orphan;  // no connection: every query fails
  TdmMain& m = *module;
  TAnimalRecord a;
  TTaurRecord t;
  TProprietarRecord p;
  TRasaRecord r;
  TInsertMedicamenteRecord med;
  // Besides the missing connection, GetAnimalByParam is given an ID that is not a number and a
  // search kind, 5, outside 1 to 4; both end in the same kind of error. The transaction from
  // Tran() is a temporary that lives until the call it is passed to has ended.
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"GetAnimalByParam", [&] { m.GetAnimalByParam(orphan, 1, a, "1"); }},
      {"GetAnimalByParam", [&] { m.GetAnimalByParam(*Tran(), 1, a, "douasprezece"); }},
      {"GetAnimalByParam", [&] { m.GetAnimalByParam(*Tran(), 5, a, "1"); }},
      {"GetAnimalByCodAnimal", [&] { m.GetAnimalByCodAnimal(orphan, "X", a); }},
      {"GetAnimalByMatricol", [&] { m.GetAnimalByMatricol(orphan, "X", a); }},
      {"GetTaurByID", [&] { m.GetTaurByID(orphan, 1, t); }},
      {"GetTaurByCodTaur", [&] { m.GetTaurByCodTaur(orphan, "X", t); }},
      {"GetProprietarByID", [&] { m.GetProprietarByID(orphan, 1, p); }},
      {"GetProprietarByCodExploatatie", [&] { m.GetProprietarByCodExploatatie(orphan, "X", p); }},
      {"GetRasaByID", [&] { m.GetRasaByID(orphan, 1, r); }},
      {"GetRasaBySimbol", [&] { m.GetRasaBySimbol(orphan, "X", r); }},
      {"GetMedicamentByID", [&] { m.GetMedicamentByID(orphan, 1, med); }},
      {"GetAnimalTypeOf", [&] { m.GetAnimalTypeOf(orphan, 1); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    try {
      call();
      ADD_FAILURE() << "no error raised";
    } catch (const ENorvaError& e) {
      // For GetTaurByID the text begins with "Eroare interna a functiei GetTaurByID!" and a line
      // break. The size check below makes sure that the actual cause follows.
      const std::string prefix = "Eroare interna a functiei " + name + "!\r\n";
      EXPECT_TRUE(StartsWith(e.what(), prefix)) << e.what();
      EXPECT_GT(std::string(e.what()).size(), prefix.size());
    }
  }
  // Confirms the difference from the duplicate checks: none of these failures opened a box.
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

// ---- other lookups ----------------------------------------------------------------

using LookupsOther = LookupsFixture;

// Animal 401 is the mother of 402 and 403, and all three belong to owner 400. From this follow the
// counts 2 for the identity G401 and 3 for the owner.
TEST_F(LookupsOther, TypeTreatmentsAndDependencyCounts) {
  Owner(400, "Ferma Numar", "RO400");
  Animal(401, 400, 3, "RO401", "401");
  Animal(402, 400, 2, "RO402", "402", ", IDGLOBAL_MAMA", ", 'G401'");
  Animal(403, 400, 4, "RO403", "403", ", IDGLOBAL_MAMA", ", 'G401'");
  Exec("INSERT INTO DETALIIFEMELE (ID, IDANIMAL, TRATAMENTE, IDGLOBAL) VALUES (1, 401, 'vitamine', 'df1')");
  Exec("INSERT INTO TAURI (ID, IDANIMAL, IDGLOBAL) VALUES (1, 403, 't1')");
  Exec(
      "INSERT INTO OPERATORI_AUTORIZATI (ID, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES (1, 'Ion', 'i@x', 'p', "
      "'o1')");
  Exec("INSERT INTO LOTURI_HAREM (ID, NUME, IDTAUR, IDGLOBAL) VALUES (1, 'H1', 1, 'lh1')");
  Exec("INSERT INTO LOTURI_HAREM (ID, NUME, IDTAUR, IDGLOBAL) VALUES (2, 'H2', 1, 'lh2')");
  // Template for a stay in a harem lot; %s takes the complete value list, so its values must
  // follow the column order given here.
  const char* stay =
      "INSERT INTO MISCARI_HAREM (ID, IDANIMAL, IDLOT_HAREM, DATA_INCEPUT, IDOPERATOR_INCEPUT, DATA_SFARSIT, "
      "NUME_LOT_HAREM, IDTAUR, IDGLOBAL) VALUES (%s)";
  auto addStay = [&](const std::string& v) { Exec(FormatMsg(stay, {v})); };
  // Lot 1 has three stays, of which the second has ended, so two animals are still in it. Animal
  // 402 appears in both an ended and an open stay and is counted for the open one. The single stay
  // of lot 2 has ended, which leaves 0.
  addStay("1, 401, 1, '2024-01-01', 1, NULL, 'H1', 1, 'mh1'");
  addStay("2, 402, 1, '2024-01-01', 1, '2024-02-01', 'H1', 1, 'mh2'");
  addStay("3, 402, 1, '2024-03-01', 1, NULL, 'H1', 1, 'mh3'");
  addStay("4, 401, 2, '2023-01-01', 1, '2023-06-01', 'H2', 1, 'mh4'");

  auto tr = Tran();
  EXPECT_EQ(module->GetAnimalTypeOf(*tr, 401), 3);
  // No animal has the ID 499; the type is then 0, without an error.
  EXPECT_EQ(module->GetAnimalTypeOf(*tr, 499), 0);

  std::string text = "unchanged";
  module->GetAnimalTratamente(401, 3, text);
  EXPECT_EQ(text, "vitamine");
  // Animal 402 has no details row, so the text is emptied. The value left from the call before
  // must not be taken for this animal's treatments.
  module->GetAnimalTratamente(402, 2, text);
  EXPECT_EQ(text, "");
  text = "unchanged";
  // 7 is not a type the method accepts: the text stays as it was and one entry goes to the error
  // log. This differs from an animal without details, where the text is cleared.
  module->GetAnimalTratamente(401, 7, text);
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(shell->messages.Of(TMessageKind::ErrorLog).size(), 1u);

  EXPECT_EQ(module->GetAnimalDependences("G401"), 2);
  EXPECT_EQ(module->GetAnimalDependences("G402"), 0);
  // The failed query answers -1, which must not be read as "no dependences"; a caller that deletes
  // on 0 has to tell the two apart.
  EXPECT_EQ(module->GetAnimalDependences(kTooLong), -1);
  EXPECT_EQ(module->GetProprietarDependences(400), 3);
  EXPECT_EQ(module->GetProprietarDependences(401), 0);
  EXPECT_EQ(module->GetLotHaremDependences(1), 2);  // still in the lot
  EXPECT_EQ(module->GetLotHaremDependences(2), 0);
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

TEST_F(LookupsOther, InvoiceOwnerAndBillingDetails) {
  Owner(500, "Ferma Factura", "RO500");
  Animal(501, 500, 1, "RO501", "501");
  Exec("INSERT INTO ANIMALE_AFECTIUNI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (510, 501, 21, 'aa510')");
  Exec("INSERT INTO FACTURI_LINK (ID, IDFACTURA, TYPEOF, IDLINK) VALUES (1, 90, 1, 510)");
  Exec("INSERT INTO FACTURI_LINK (ID, IDFACTURA, TYPEOF, IDLINK) VALUES (2, 91, 2, 510)");
  Exec("INSERT INTO FACTURI_LINK (ID, IDFACTURA, TYPEOF, IDLINK) VALUES (3, 92, 1, 999)");
  // The path is invoice 90, link of type 1 to treatment 510, animal 501, owner 500. A break at any
  // step of it gives -1, as the next three calls show.
  EXPECT_EQ(module->GetIDProprietarByIDFactura(90), 500);
  EXPECT_EQ(module->GetIDProprietarByIDFactura(91), -1);  // not a treatment
  EXPECT_EQ(module->GetIDProprietarByIDFactura(92), -1);  // the treatment is gone
  EXPECT_EQ(module->GetIDProprietarByIDFactura(93), -1);  // no invoice link

  struct Case {
    int owner;
    const char* values;  // ISPF, CNP, SERIECI, NUMARCI, REGCOM, CUI (nullptr: no row)
    bool filled;
  };
  // Which fields are needed depends on ISPF. With 1 they are CNP, SERIECI and NUMARCI: 521 fails
  // on its empty series although REGCOM and CUI are given. With 0 they are REGCOM and CUI: 523
  // fails on the missing CUI although the other three are there. An empty text counts like NULL,
  // and an owner without a row is not filled.
  const std::vector<Case> cases = {
      {520, "1, '1800101', 'AB', '123456', NULL, NULL", true},
      {521, "1, '1800101', '', '123456', 'J1', 'RO1'", false},
      {522, "0, NULL, NULL, NULL, 'J12/1/2000', 'RO1234'", true},
      {523, "0, '1800101', 'AB', '1', 'J12/1/2000', NULL", false},
      {524, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner);
    // Owner 524 gets no row at all. For the others the row's own ID equals the owner's, which
    // keeps the IDs and identities distinct.
    if (c.values)
      Exec(
          "INSERT INTO PROPRIETARI_DETAILS (ID, IDPROPRIETAR, ISPF, CNP, SERIECI, NUMARCI, REGCOM, CUI, "
          "IDGLOBAL) "
          "VALUES (" +
          std::to_string(c.owner) + ", " + std::to_string(c.owner) + ", " + c.values + ", 'pd" +
          std::to_string(c.owner) + "')");
    EXPECT_EQ(module->IsDetaliiFacturaProprietarFilled(c.owner), c.filled);
  }
}

// Needs JUDETE and LOCALITATI to be empty at the start, so no other test of this suite may add
// counties or localities.
TEST_F(LookupsOther, PlaceholderCountyAndLocality) {
  // A placeholder that cannot be written: the value found (none) comes back
  // without a message and nothing is left behind.
  for (TIB_Transaction* t : {&module->ibtrInsertJudet(), &module->ibtrInsert()}) t->SetReadOnly(true);
  // Both insert transactions are read-only now, so the placeholder rows cannot be stored and 0 is
  // the answer.
  EXPECT_EQ(module->GetMinIDLocalitate(), 0);
  EXPECT_EQ(module->GetMinIDJudet(), 0);
  EXPECT_TRUE(shell->messages.Boxes().empty()) << MessagesText();
  for (TIB_Transaction* t : {&module->ibtrInsertJudet(), &module->ibtrInsert()}) {
    // Whether a transaction may write is fixed when it starts, so one that is still open is ended
    // before the mode is changed back for the inserts below.
    if (t->InTransaction()) t->Rollback();
    t->SetReadOnly(false);
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOCALITATI"), 0);

  // This single call creates both placeholders: a locality needs a county, so the county is added
  // along with it.
  const int locality = module->GetMinIDLocalitate();
  EXPECT_GE(locality, 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE NUME = 'Necompletat'"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOCALITATI WHERE NUME = 'Necompletat'"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE"), 1);
  EXPECT_EQ(QueryInt("SELECT ID FROM LOCALITATI"), locality);
  // With one row in each table the join gives exactly one row, and a difference of 0 means the
  // locality points to the new county. Had either table been empty, QueryInt would answer -1.
  EXPECT_EQ(QueryInt("SELECT L.IDJUDET - J.ID FROM LOCALITATI L, JUDETE J"), 0);
  // Once there, the smallest rows are answered and nothing more is added.
  Exec("INSERT INTO JUDETE (ID, NUME, IDGLOBAL) VALUES (9000, 'Cluj', 'j9000')");
  EXPECT_EQ(module->GetMinIDLocalitate(), locality);
  // Compared with the table and not with a fixed number, since the placeholder's ID is assigned
  // during the insert.
  EXPECT_EQ(module->GetMinIDJudet(), QueryInt("SELECT MIN(ID) FROM JUDETE"));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOCALITATI"), 1);
  // The placeholder and Cluj; a second placeholder would make it 3.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE"), 2);
}

TEST_F(LookupsOther, MinClassificationAndExportLocation) {
  // The larger ID is inserted first, so answering the first row stored would give 607 where 605 or
  // a smaller one is due.
  Exec("INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (607, 2, 'B', 'c607')");
  Exec("INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (605, 2, 'A', 'c605')");
  EXPECT_EQ(module->GetMinIDClasificare(2),
            QueryInt("SELECT MIN(ID) FROM CLASIFICARE WHERE IDCLASIFICAREMASTER = 2"));
  // A master without classifications gives 0 and, unlike the county and locality lookups, adds no
  // placeholder.
  EXPECT_EQ(module->GetMinIDClasificare(77), 0);

  // The export destinations table is not part of the structure: the failure
  // goes to the error log and the record stays empty.
  const TExportLocatieRecord r = module->GetLocatieExport(1);
  EXPECT_EQ(r.ID, 0);
  EXPECT_EQ(r.FTPServer, "");
  EXPECT_EQ(shell->messages.Of(TMessageKind::ErrorLog).size(), 1u);
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

TEST_F(LookupsOther, ClassificationMastersIntoTheMainWindowAndTheControls) {
  // UPDATE OR INSERT works whether or not the starter database already has these master rows, and
  // fixes their names either way.
  Exec("UPDATE OR INSERT INTO CLASIFICAREMASTER (ID, DENUMIRE) VALUES (1, 'Zona') MATCHING (ID)");
  Exec("UPDATE OR INSERT INTO CLASIFICAREMASTER (ID, DENUMIRE) VALUES (2, 'Ferma') MATCHING (ID)");
  Exec("UPDATE OR INSERT INTO CLASIFICAREMASTER (ID, DENUMIRE) VALUES (3, 'Grup') MATCHING (ID)");
  module->FillCategorie();
  // The array counts from 0 and the masters from 1: the name of master 1 is at index 0.
  EXPECT_EQ(Session().Values().categorie[0], "Zona");
  EXPECT_EQ(Session().Values().categorie[1], "Ferma");
  EXPECT_EQ(Session().Values().categorie[2], "Grup");
  // Applied options are read again.
  Exec("UPDATE CLASIFICAREMASTER SET DENUMIRE = 'Regiune' WHERE ID = 1");
  module->FillCategorie();
  EXPECT_EQ(Session().Values().categorie[0], "Regiune");

  // Two of the three masters are to be offered, so "Grup" must be missing from the lists below.
  shell->options.nrClasificari = 2;
  TItemsList combo;
  // An entry from before, to show that filling replaces the content of the list and does not
  // append to it.
  combo.AddItem("old");
  module->FillControlWithGrupari(combo, false);
  EXPECT_EQ(combo.Items(), (std::vector<std::string>{"Fara afisare", "Proprietari", "Regiune", "Ferma"}));
  module->FillControlWithGrupari(combo, true);
  EXPECT_EQ(combo.Items(),
            (std::vector<std::string>{"Fara afisare", "Proprietari", "Operatori", "Regiune", "Ferma"}));
  // Once open the list is not read again, whatever the options say now.
  shell->options.nrClasificari = 0;
  TItemsList radio;
  // The form without the flag leaves out "Fara afisare" as well as "Operatori" and starts with the
  // owners. Two classifications still appear although the option is now 0.
  module->FillControlWithGrupari(radio);
  EXPECT_EQ(radio.Items(), (std::vector<std::string>{"Proprietari", "Regiune", "Ferma"}));
}

// Pins down how each lookup behaves when the connection is lost, as callers depend on it: five
// raise, three answer -1 and two write to the error log and leave their result empty or unchanged.
TEST_F(LookupsOther, WithoutTheDatabaseEachFailsItsOwnWay) {
  LoseDatabase();
  TdmMain& m = *module;
  const std::vector<std::pair<std::string, std::function<void()>>> raising = {
      {"GetMinIDClasificare", [&] { m.GetMinIDClasificare(1); }},
      {"GetMinIDJudet", [&] { m.GetMinIDJudet(); }},
      {"GetMinIDLocalitate", [&] { m.GetMinIDLocalitate(); }},
      {"GetIDProprietarByIDFactura", [&] { m.GetIDProprietarByIDFactura(1); }},
      {"IsDetaliiFacturaProprietarFilled", [&] { m.IsDetaliiFacturaProprietarFilled(1); }},
  };
  for (const auto& [name, call] : raising) {
    SCOPED_TRACE(name);
    try {
      call();
      ADD_FAILURE() << "no error raised";
    } catch (const ENorvaError& e) {
      // The name in the text must be that of the method called, even where one lookup uses
      // another, so that a report points to the right place.
      const std::string prefix = "Eroare interna a functiei " + name + "!\r\n";
      EXPECT_TRUE(StartsWith(e.what(), prefix)) << e.what();
      EXPECT_GT(std::string(e.what()).size(), prefix.size());
    }
  }
  // The dependency counts answer -1.
  EXPECT_EQ(m.GetAnimalDependences("G1"), -1);
  EXPECT_EQ(m.GetProprietarDependences(1), -1);
  EXPECT_EQ(m.GetLotHaremDependences(1), -1);
  // The treatments text and the export destination go to the error log.
  std::string text = "unchanged";
  m.GetAnimalTratamente(1, 1, text);
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(m.GetLocatieExport(1).ID, 0);
  // One entry from the treatments and one from the export destination; the failed counts above add
  // none.
  EXPECT_EQ(shell->messages.Of(TMessageKind::ErrorLog).size(), 2u);
  EXPECT_TRUE(shell->messages.Boxes().empty()) << MessagesText();
}

using LookupsSummary = LookupsFixture;

// A suite of its own, because the result depends on the row counts of whole tables and rows left
// by other tests would change it.
TEST_F(LookupsSummary, SumOfDistinctCounts) {
  // 3 owners (the generic one of a new database among them), 3 animals, no
  // events: the counts 3, 3, 0, 0, 0 merge to 3 and 0.
  const int owners = QueryInt("SELECT COUNT(*) FROM PROPRIETARI");
  // Rows are only added below, never removed, so the starter database must not already have more
  // than three owners.
  ASSERT_LE(owners, 3);
  // Tops the owners up to exactly three: with one present, IDs 702 and 703 are added.
  for (int i = owners + 1; i <= 3; ++i) Owner(700 + i, "P" + std::to_string(i), "C" + std::to_string(i));
  const int owner = QueryInt("SELECT MIN(ID) FROM PROPRIETARI");
  for (int i = 1; i <= 3; ++i) Animal(710 + i, owner, 1, "A" + std::to_string(i), "M" + std::to_string(i));
  // Equal counts are added once: 3 owners and 3 animals give 3 and not 6. The sum is therefore no
  // total of the records.
  EXPECT_EQ(module->GetSumarRecorduri(), 3);
  Animal(720, owner, 1, "A20", "M20");
  // With a fourth animal the counts 3 and 4 differ and both enter the sum, so one new row raises
  // the result from 3 to 7.
  EXPECT_EQ(module->GetSumarRecorduri(), 7);  // read again: 3 + 4

  // The database is gone: the error as a warning and the fixed answer 220.
  LoseDatabase();
  EXPECT_EQ(module->GetSumarRecorduri(), 220);
  const std::vector<std::string> warnings = shell->messages.Of(TMessageKind::Warning);
  // Stops the test if there is no warning, since the next line reads the first one.
  ASSERT_EQ(warnings.size(), 1u) << MessagesText();
  EXPECT_FALSE(warnings[0].empty());
}

}  // namespace
}  // namespace bovaris::testing
