// Single steps on a copy of the version-800 database put back into the state
// the step expects: the data they migrate and what they log.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/settings/md5.h"

#include "db/fresh_farm_db.h"
#include "db_updater/edition7/step7.h"
#include "db_updater/edition7/tests/updater7_test_support.h"

namespace bovaris::testing {
namespace {

// Every database here starts with the full version-800 structure. A test therefore first removes
// what its step creates, or restores what the step removes, and then lets RunSteps lower the
// version and run just the chosen steps.
class Steps7 : public ::testing::Test {
 protected:
  Steps7() : dir("upd7_steps"), db(Version800Database(dir.Path())) {}

  void Exec(const std::string& aSql) {
    FbTestClient fb(db);
    fb.Execute(aSql);
  }
  std::vector<FbRow> Rows(const std::string& aSql) {
    FbTestClient fb(db);
    return fb.Rows(aSql);
  }
  // Returns the first value as text, with "<null>" for NULL, so that a NULL cannot be mistaken for
  // an empty string.
  std::string Value(const std::string& aSql) {
    FbTestClient fb(db);
    const FbValue v = fb.Scalar(aSql);
    return v ? *v : "<null>";
  }
  // Runs the steps from aFirst to aLast on the file at version aFirst - 1.
  std::unique_ptr<TUpdater7UnderTest> RunSteps(int aFirst, int aLast) {
    // The chain runs only steps above the stored version: RunSteps(312, 312) stores 311. Only the
    // number goes back, not the structure. The mark is cleared so that an earlier run cannot block
    // this one.
    Exec("UPDATE HOME SET DBVERSION = " + std::to_string(aFirst - 1) + ", UPDATEPROGRESS = 0");
    // Returned by pointer so that the test can still read the log and the error code after the
    // run.
    auto u = std::make_unique<TUpdater7UnderTest>(db);
    u->dm.defaultOperatorPassword = defaultPassword;
    std::vector<TUpgradeStep> steps;
    // Copies the wanted steps in their existing order. For 326 to 327 both stay and every later
    // step is left out, so the version ends at the last step chosen.
    for (const TUpgradeStep& step : u->dm.base.steps)
      if (step.version >= aFirst && step.version <= aLast) steps.push_back(step);
    u->dm.base.steps = steps;
    // Runs the chain directly on the file, without the moves and copies of the full upgrade
    // sequence.
    u->dm.base.UpdateStructure();
    return u;
  }
  // An animal with a bull and an operator for the events.
  void Herd() {
    // The fixed numbers are used by the event tests: operator 501, female 601, male 602 and bull
    // 701. A mating refers to the bull by 701, its row in TAURI, not by the animal's 602.
    Exec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDGLOBAL) "
         "VALUES (501, 'Ion', 'Pop', 'ion@ferma.ro', 'X', 'OA501')");
    Exec("INSERT INTO ANIMALE (ID, MATRICOL, COD_ANIMAL, TYPEOF, IDGLOBAL) VALUES (601, 'RO601', 'C601', 1, 'A601')");
    Exec("INSERT INTO ANIMALE (ID, MATRICOL, COD_ANIMAL, TYPEOF, IDGLOBAL) VALUES (602, 'RO602', 'T602', 4, 'A602')");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (701, 602, 0, 'T701')");
  }

  TempDir dir;
  std::string db;
  // Read when RunSteps is called, so a test that wants another password sets it before that call.
  std::string defaultPassword = "parola-implicita";
};

TEST_F(Steps7, Step312SetsTheDeletionGeneratorAfterTheHighestDeletionRow) {
  struct Case {
    const char* rows;  // ids of DELETEDRECORDS
    const char* generator;
  };
  // With 57 as the highest ID the generator ends at 58; with no rows it ends at 1.
  for (const Case c : {Case{"57", "58"}, Case{"", "1"}}) {
    SCOPED_TRACE(c.generator);
    // The step creates this table and its generator, so both must be gone. On the second pass this
    // removes what the first one created.
    Exec("DROP TABLE SYNCHRONIZE_LOGGING");
    Exec("DROP GENERATOR SYNCHRONIZE_LOGGING_GEN");
    Exec("DELETE FROM DELETEDRECORDS");
    if (*c.rows) Exec(std::string("INSERT INTO DELETEDRECORDS (ID, TABLENAME, IDGLOBAL) VALUES (") + c.rows + ", 'X', 'G')");
    auto u = RunSteps(312, 312);
    ASSERT_EQ(u->dm.base.errorCode, kResultSuccess) << u->log.Joined();
    // GEN_ID with an increment of 0 reads the generator without moving it.
    EXPECT_EQ(Value("SELECT GEN_ID(DELETEDRECORDS_GEN, 0) FROM RDB$DATABASE"), c.generator);
    EXPECT_EQ(u->log.Count("pas 3 ok ..."), 2) << u->log.Joined();
    EXPECT_EQ(Value("SELECT GEN_ID(SYNCHRONIZE_LOGGING_GEN, 0) FROM RDB$DATABASE"), "0");
    Exec("INSERT INTO SYNCHRONIZE_LOGGING (REC_VERSION, TABLENAME, EVENTDATETIME, IDGLOBAL) "
         "VALUES (1, 'T', CURRENT_TIMESTAMP, 'G')");
    // The insert gives no ID, yet the row gets 1: the first value of the new generator is filled
    // in by the database.
    EXPECT_EQ(Value("SELECT ID FROM SYNCHRONIZE_LOGGING"), "1");
  }
}

TEST_F(Steps7, Step320GivesDeletionTriggersToSynchronisedTablesOnly) {
  // Has neither IDGLOBAL nor REC_VERSION, which the delete trigger reads, so no trigger can be
  // built on it. The step must still succeed.
  Exec("CREATE TABLE FARA_IDENTITATE (ID INTEGER NOT NULL)");
  auto u = RunSteps(320, 320);
  ASSERT_EQ(u->dm.base.errorCode, kResultSuccess) << u->log.Joined();
  EXPECT_EQ(DBVersionOf(db), 320);
  // Excluded, or dropped again by the step.
  for (const char* table : {"HOME", "DELETEDRECORDS", "SYNCHRONIZE_LOG", "OPTIONS", "TEMP_TABLE", "USERS_OPTIONS",
                            "SYNCHRONIZE_LOGGING", "RASE", "COEFICIENTI_CONTROL_LACTATIE"})
    EXPECT_EQ(Value(std::string("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '") + table + "_3'"), "0")
        << table;
  EXPECT_EQ(u->log.Count("CREATE TRIGGER BD INTO TABLE ANIMALE OK..."), 1);
  EXPECT_EQ(u->log.Count("CREATE TRIGGER BD INTO TABLE HOME OK..."), 0);
  // A table without the bookkeeping columns is logged and passed over.
  EXPECT_TRUE(u->log.Contains("Table:FARA_IDENTITATE\r\n")) << u->log.Joined();
  // The deletion of a row never sent leaves nothing; of a sent one, its identity.
  Exec("DELETE FROM DELETEDRECORDS");
  // Version 3 stands for a row that was sent, so deleting it must record its identity.
  Exec("INSERT INTO ANIMALE (ID, MATRICOL, TYPEOF, IDGLOBAL, REC_VERSION) VALUES (901, 'RO901', 1, 'A901', 3)");
  Exec("DELETE FROM ANIMALE WHERE ID = 901");
  EXPECT_EQ(Rows("SELECT TABLENAME, IDGLOBAL FROM DELETEDRECORDS"), (std::vector<FbRow>{{"ANIMALE", "A901"}}));
}

TEST_F(Steps7, Step324MakesTheGenericOwnerOfTheMalesOwnerAndProtectsIt) {
  // These triggers protect the generic owner, so the DELETE below would be refused while they
  // exist. They are also what the step creates.
  Exec("DROP TRIGGER PROPRIETARI_BU");
  Exec("DROP TRIGGER PROPRIETARI_BD");
  Exec("DELETE FROM PROPRIETARI WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'");
  // The old males' owner. The step is expected to turn this row into the generic one and keep ID
  // 77, so that references to it stay valid.
  Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) "
       "VALUES (77, 'Masculi', 'PROPRIETAR MASCULI', 'P77')");
  auto u = RunSteps(324, 324);
  ASSERT_EQ(u->dm.base.errorCode, kResultSuccess) << u->log.Joined();
  EXPECT_EQ(Rows("SELECT ID, DENUMIRE, CODEXPLOATATIE FROM PROPRIETARI WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'"),
            (std::vector<FbRow>{{"77", "PROPRIETAR GENERIC", "PROPRIETAR GENERIC"}}));
  FbTestClient fb(db);
  // One attempt for each protected column and one for deletion. Each must fail separately, or a
  // gap in one check would stay hidden behind another.
  for (const char* change : {"UPDATE PROPRIETARI SET DENUMIRE = 'Alt nume' WHERE ID = 77",
                             "UPDATE PROPRIETARI SET CODEXPLOATATIE = 'RO1' WHERE ID = 77",
                             "UPDATE PROPRIETARI SET IDGLOBAL = 'ALTUL' WHERE ID = 77", "DELETE FROM PROPRIETARI WHERE ID = 77"})
    EXPECT_NE(fb.ErrorOf(change), "") << change;
  // The protection covers only the three identifying columns; the address of the same row may
  // still change.
  EXPECT_EQ(fb.ErrorOf("UPDATE PROPRIETARI SET ADRESA = 'Strada 1' WHERE ID = 77"), "");
}

TEST_F(Steps7, Step324InsertsTheGenericOwnerWhenThereIsNoMalesOwner) {
  Exec("DROP TRIGGER PROPRIETARI_BU");
  Exec("DROP TRIGGER PROPRIETARI_BD");
  // This time no owner takes its place, so the step must insert a row instead of converting one.
  Exec("DELETE FROM PROPRIETARI WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'");
  auto u = RunSteps(324, 324);
  ASSERT_EQ(u->dm.base.errorCode, kResultSuccess) << u->log.Joined();
  EXPECT_EQ(Rows("SELECT DENUMIRE, CODEXPLOATATIE FROM PROPRIETARI WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'"),
            (std::vector<FbRow>{{"PROPRIETAR GENERIC", "PROPRIETAR GENERIC"}}));
}

TEST_F(Steps7, Step348KeepsOfEachMatingsDuplicateExitsTheLowestRecVersion) {
  Herd();
  Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, IDGLOBAL) "
       "VALUES (801, 601, 501, 701, '2024-03-10', 'M801')");
  Exec("DELETE FROM IESIRIITEMS_MATERIALSEMINAL");
  // The third character of each text makes the identity: "901, 5" gives E1 and "903, 1" gives E3.
  // Versions fall while IDs rise, so keeping the lowest ID by mistake would leave 901 instead of
  // 903.
  for (const char* row : {"901, 5", "902, 3", "903, 1"})
    Exec(std::string("INSERT INTO IESIRIITEMS_MATERIALSEMINAL (ID, REC_VERSION, IDMONTA, IDTAUR, CANTITATE, IDGLOBAL) "
                     "VALUES (") + row + ", 801, 701, 1, 'E" + row[2] + "')");
  auto u = RunSteps(348, 348);
  ASSERT_EQ(u->dm.base.errorCode, kResultSuccess) << u->log.Joined();
  EXPECT_EQ(Rows("SELECT ID, REC_VERSION FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA = 801"),
            (std::vector<FbRow>{{"903", "1"}}));
  // Run again: no group is left.
  auto again = RunSteps(348, 348);
  ASSERT_EQ(again->dm.base.errorCode, kResultSuccess) << again->log.Joined();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA = 801"), "1");
}

TEST_F(Steps7, Step356MovesDuplicateEventsADayBackPassByPassAndLogsEachMove) {
  Herd();
  // The unique indexes would refuse the duplicate dates inserted below, and the step creates them
  // itself.
  for (const char* index :
       {"MONTE_EVENT_UNIQ", "FATARI_EVENT_UNIQ", "AVORTURI_EVENT_UNIQ", "INTARCARI_EVENT_UNIQ", "CALDURI_EVENT_UNIQ"})
    Exec(std::string("DROP INDEX ") + index);
  int id = 800;
  // Only the 12th is doubled, but each move lands on a taken day: 12 to 11, then 11 to 10, then 10
  // to 9. The four events end on the 9th, 10th, 11th and 12th.
  for (const char* date : {"2024-03-10", "2024-03-11", "2024-03-12", "2024-03-12"}) {
    const std::string n = std::to_string(++id);
    Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, IDGLOBAL) VALUES (" + n + ", 601, 501, '" + date +
         "', 'M" + n + "')");
  }
  auto u = RunSteps(356, 356);
  ASSERT_EQ(u->dm.base.errorCode, kResultSuccess) << u->log.Joined();
  EXPECT_EQ(Rows("SELECT DATAMONTEI FROM MONTE WHERE IDANIMAL = 601 ORDER BY DATAMONTEI"),
            (std::vector<FbRow>{{"2024-03-09"}, {"2024-03-10"}, {"2024-03-11"}, {"2024-03-12"}}));
  // Three passes, one move each.
  EXPECT_EQ(u->log.Count("Eveniment mutat: animal 601, monta, din 2024-03-12 in 2024-03-11"), 1) << u->log.Joined();
  EXPECT_EQ(u->log.Count("Eveniment mutat: animal 601, monta, din 2024-03-11 in 2024-03-10"), 1);
  EXPECT_EQ(u->log.Count("Eveniment mutat: animal 601, monta, din 2024-03-10 in 2024-03-09"), 1);
  EXPECT_EQ(u->log.Count("pas refacere 355 ok ..."), 1);
  // The unique index can exist only if no duplicate is left, so it confirms the result
  // independently of the dates.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'MONTE_EVENT_UNIQ' AND RDB$UNIQUE_FLAG = 1"),
            "1");
  EXPECT_EQ(DBVersionOf(db), 356);
}

TEST_F(Steps7, Step356FailsAtTheIndexWhenTenPassesLeaveDuplicatesAndKeepsTheMovedDates) {
  Herd();
  // Without this the second heat on the same day could not be inserted.
  Exec("DROP INDEX CALDURI_EVENT_UNIQ");
  // Twelve heats on one day: ten passes move ten of them.
  for (int i = 0; i < 12; ++i)
    Exec("INSERT INTO CALDURI (ID, IDANIMAL, IDOPERATOR, DATACALDURII, IDGLOBAL) VALUES (" + std::to_string(850 + i) +
         ", 601, 501, '2024-05-20', 'C" + std::to_string(i) + "')");
  auto u = RunSteps(356, 356);
  // After ten passes two heats still share 20 May, so a unique index cannot be built on them.
  EXPECT_EQ(u->dm.base.errorCode, kResultUpgradeFailed) << u->log.Joined();
  EXPECT_EQ(DBVersionOf(db), 355);
  // The version stays at 355, but the ten moved rows are kept: the moves were committed before the
  // index failed and are not undone with it.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM CALDURI WHERE IDANIMAL = 601 AND DATACALDURII < '2024-05-20'"), "10");
}

TEST_F(Steps7, Step330RefusesATreeThatIsAlreadyThere) {
  // The tables of the rights tree as step 326 makes them.
  auto u = RunSteps(326, 327);
  ASSERT_EQ(u->dm.base.errorCode, kResultSuccess) << u->log.Joined();
  auto tree = RunSteps(330, 330);
  ASSERT_EQ(tree->dm.base.errorCode, kResultSuccess) << tree->log.Joined();
  // The first run fills the tree with 15 functions for application 1. The repeat must find them
  // and fail rather than add them twice.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM APPLICATIONS_FUNCTIONS WHERE IDAPLICATIE = 1"), "15");
  auto again = RunSteps(330, 330);
  EXPECT_EQ(again->dm.base.errorCode, kResultUpgradeFailed);
  // RunSteps had set 329 before the repeat, and a failed step does not raise it.
  EXPECT_EQ(DBVersionOf(db), 329);
}

TEST_F(Steps7, Step400TellsTheAnimalsKindAtEachEventAndKeepsTheChangeFlags) {
  Herd();
  // Dams born 1000 and 999 days before their calvings; a mating on the day
  // the heifer became one, and one on another day.
  Exec("UPDATE ANIMALE SET DATANASTERII = DATE '2024-01-01' - 1000, DATA_TRECERE = DATE '2023-06-01' WHERE ID = 601");
  Exec("INSERT INTO ANIMALE (ID, MATRICOL, TYPEOF, IDGLOBAL, DATANASTERII) "
       "VALUES (603, 'RO603', 3, 'A603', DATE '2024-01-01' - 999)");
  Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDGLOBAL) VALUES (811, 601, 501, '2024-01-01', 'F1')");
  Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDGLOBAL) VALUES (812, 603, 501, '2024-01-01', 'F2')");
  Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, IDGLOBAL) VALUES (821, 601, 501, '2023-06-01', 'M1')");
  Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, IDGLOBAL) VALUES (822, 601, 501, '2023-07-01', 'M2')");
  // Inserted events start dirty. One calving and one mating are set clean, so that a fill which
  // marked each row it wrote would be noticed.
  Exec("UPDATE FATARI SET ISDIRTY = 0 WHERE ID = 811");
  Exec("UPDATE MONTE SET ISDIRTY = 0 WHERE ID = 822");
  // The fill is called here without the rest of step 400, so the helper column it needs is added
  // by hand.
  for (const char* t : {"CALDURI", "AVORTURI", "INTARCARI", "MONTE", "FATARI"})
    Exec(std::string("ALTER TABLE ") + t + " ADD ISDIRTY_NEW INTEGER");
  Exec("UPDATE HOME SET DBVERSION = 399");
  TUpdater7UnderTest u(db);
  // The step holds a reference to u while being stored inside u, so it cannot outlive the object
  // it uses. It needs u.dm as well as the step context to build a TStep7.
  u.dm.base.steps = {{400, [&u](TStepContext& c) {
                        TStep7 step(c, u.dm);
                        FillEventAnimalKinds(step);
                      }}};
  u.dm.base.UpdateStructure();
  ASSERT_EQ(u.dm.base.errorCode, kResultSuccess) << u.log.Joined();
  // Calving 811 keeps its 0 and 812 its 1, so the new columns were written without touching the
  // change flags.
  EXPECT_EQ(Rows("SELECT ID, TYPEOF_ANIMAL, ISNEVIABIL1, ISDIRTY FROM FATARI WHERE ID IN (811, 812) ORDER BY ID"),
            (std::vector<FbRow>{{"811", "1", "0", "0"}, {"812", "3", "0", "1"}}));
  // The mating on the day of DATA_TRECERE gives kind 2, the one a month later kind 1. Its flag is
  // still 0.
  EXPECT_EQ(Rows("SELECT ID, TYPEOF_ANIMAL, ISDIRTY FROM MONTE WHERE ID IN (821, 822) ORDER BY ID"),
            (std::vector<FbRow>{{"821", "2", "1"}, {"822", "1", "0"}}));
}

TEST_F(Steps7, Step703SeedsTheLastIndexesEvenWhenItFails) {
  Exec("DELETE FROM TABLES_INDEXES");
  Exec("DELETE FROM SYNCHRONIZE_LOG");
  Exec("INSERT INTO SYNCHRONIZE_LOG (ID, REC_VERSION) VALUES (1, 42)");
  // The generator exists already: the step fails.
  auto u = RunSteps(703, 703);
  EXPECT_EQ(u->dm.base.errorCode, kResultUpgradeFailed) << u->log.Joined();
  EXPECT_EQ(DBVersionOf(db), 702);
  // All 43 types start from 42, the version in the synchronisation log. The rows are there
  // although the step failed, so the seeding is not part of what is rolled back.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM TABLES_INDEXES WHERE LAST_INDEX = 42"), "43");
  // A sample of the type numbers, since the count alone would not show which ones were written.
  EXPECT_EQ(Rows("SELECT TYPEOF FROM TABLES_INDEXES WHERE TYPEOF IN (9, 23, 52, 80) ORDER BY TYPEOF"),
            (std::vector<FbRow>{{"9"}, {"23"}, {"52"}, {"80"}}));
  // A skipped step seeds nothing.
  Exec("DELETE FROM TABLES_INDEXES");
  // At 703 the step counts as done and is passed over, so its seeding must not run either.
  // RunSteps is not used because it would lower the version to 702.
  Exec("UPDATE HOME SET DBVERSION = 703");
  TUpdater7UnderTest skipped(db);
  std::vector<TUpgradeStep> only;
  for (const TUpgradeStep& step : skipped.dm.base.steps)
    if (step.version == 703) only.push_back(step);
  skipped.dm.base.steps = only;
  skipped.dm.base.UpdateStructure();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM TABLES_INDEXES"), "0");
}

TEST_F(Steps7, Step717AddsItsBreedOnceAndSucceedsAgain) {
  Exec("DELETE FROM RASE WHERE ID = 1049");
  // The first pass inserts the breed and the second finds it there. Both must succeed with the
  // same single row, and RunSteps returns the version to 716 each time.
  for (int run = 0; run < 2; ++run) {
    auto u = RunSteps(717, 717);
    ASSERT_EQ(u->dm.base.errorCode, kResultSuccess) << u->log.Joined();
    EXPECT_EQ(Rows("SELECT DENUMIRE, COD_RASA, IDGLOBAL FROM RASE WHERE ID = 1049"),
              (std::vector<FbRow>{{"Bivol Romanesc", "Bivol_R", "2022_Bivol_Romanesc"}}));
  }
}

TEST_F(Steps7, Step728MakesTheKilogramAndLitreRowsGenericWhateverTheirCase) {
  // The triggers guard the generic units and would stand in the way of the deletions that follow.
  Exec("DROP TRIGGER UM_BU_VALIDATE");
  Exec("DROP TRIGGER UM_BD_VALIDATE");
  Exec("DELETE FROM UNITATIMASURA WHERE IDGLOBAL IN ('UM_KG_GENERIC_12345', 'UM_LITRU_GENERIC_12345')");
  // Removes every spelling of both units, so the table has one kilogram row, added next in
  // capitals, and no litre row. This gives one case of conversion and one of insertion.
  Exec("DELETE FROM UNITATIMASURA WHERE UPPER(UNITATE) IN ('KG', 'L')");
  Exec("INSERT INTO UNITATIMASURA (ID, UNITATE, IDGLOBAL, ISDIRTY) VALUES (91, 'KG', 'UM-VECHI', 0)");
  Exec("UPDATE HOME SET DBVERSION = 727");
  TUpdater7UnderTest u(db);
  // Calls the helper alone, since the rest of step 728 has nothing to do with this check.
  u.dm.base.steps = {{728, [&u](TStepContext& c) {
                        TStep7 step(c, u.dm);
                        GenericUnit(step, "Kg", "UM_KG_GENERIC_12345");
                        GenericUnit(step, "L", "UM_LITRU_GENERIC_12345");
                      }}};
  u.dm.base.UpdateStructure();
  ASSERT_EQ(u.dm.base.errorCode, kResultSuccess) << u.log.Joined();
  // Row 91 is reused: it takes the spelling "Kg" and the generic identity and turns from clean to
  // dirty, so the change will be synchronised.
  EXPECT_EQ(Rows("SELECT ID, UNITATE, ISDIRTY FROM UNITATIMASURA WHERE IDGLOBAL = 'UM_KG_GENERIC_12345'"),
            (std::vector<FbRow>{{"91", "Kg", "1"}}));
  // No litre row existed, so one is inserted, with version 0.
  EXPECT_EQ(Rows("SELECT UNITATE, REC_VERSION FROM UNITATIMASURA WHERE IDGLOBAL = 'UM_LITRU_GENERIC_12345'"),
            (std::vector<FbRow>{{"L", "0"}}));
}

TEST_F(Steps7, ASecondDefaultRecipeIsRefusedWhileTheFirstIsNotDeleted) {
  FbTestClient fb(db);
  fb.Execute("INSERT INTO PRODUSE (ID, DENUMIRE, IDGLOBAL) VALUES (951, 'Furaj', 'P951')");
  fb.Execute("INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE) "
             "VALUES (961, 951, 'R961', 1, 1)");
  fb.Execute("INSERT INTO ADMINISTRARE_FURAJE (ID, IDRETETA, ISDEFAULT, IDGLOBAL) VALUES (971, 961, 1, 'AF1')");
  // A different IDLINK does not make the second default acceptable; the recipe is the same, and
  // that is enough for a refusal.
  const std::string second = "INSERT INTO ADMINISTRARE_FURAJE (ID, IDRETETA, ISDEFAULT, IDLINK, IDGLOBAL) "
                             "VALUES (972, 961, 1, 5, 'AF2')";
  EXPECT_NE(fb.ErrorOf(second).find("Eroare Tehnica! Exista deja definita o reteta implicita."), std::string::npos);
  fb.Execute("UPDATE ADMINISTRARE_FURAJE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID = 971");
  // The identical statement now succeeds. Setting DATASTERGERE on the first one is enough, its row
  // need not be removed.
  EXPECT_EQ(fb.ErrorOf(second), "");
}

// The operators' table before step 322, with two operators of that time.
void OperatorsBefore322(const std::string& aDatabase, const std::function<void(const std::string&)>& aExec) {
  // The procedures that read the new columns go first, each after those calling it.
  FbTestClient fb(aDatabase);
  // Calls itself for each procedure that depends on this one, so callers go before what they call;
  // Firebird refuses to drop a procedure still in use. Dependent type 5 means a stored procedure.
  // A procedure that calls itself is listed as its own dependent and is skipped, otherwise the
  // recursion would not end.
  std::function<void(const std::string&)> drop = [&](const std::string& aProcedure) {
    for (const FbRow& caller : fb.Rows("SELECT DISTINCT TRIM(RDB$DEPENDENT_NAME) FROM RDB$DEPENDENCIES "
                                       "WHERE RDB$DEPENDENT_TYPE = 5 AND RDB$DEPENDED_ON_NAME = '" + aProcedure + "'"))
      if (*caller[0] != aProcedure) drop(*caller[0]);
    // ErrorOf is used so that a failed drop does not throw: a procedure reached through two
    // callers may already be gone.
    fb.ErrorOf("DROP PROCEDURE " + aProcedure);
  };
  for (const FbRow& name : fb.Rows(
           "SELECT DISTINCT TRIM(RDB$DEPENDENT_NAME) FROM RDB$DEPENDENCIES WHERE RDB$DEPENDENT_TYPE = 5 AND "
           "RDB$DEPENDED_ON_NAME = 'OPERATORI_AUTORIZATI' AND RDB$FIELD_NAME IN ('PRENUME', 'TELEFON', 'ADRESA', "
           "'EMAIL', 'PAROLA')"))
    drop(*name[0]);
  // The columns step 322 adds. Dropping them works only now that the procedures reading them are
  // gone.
  for (const char* column : {"PRENUME", "TELEFON", "ADRESA", "EMAIL", "PAROLA"})
    aExec(std::string("ALTER TABLE OPERATORI_AUTORIZATI DROP ") + column);
  // From here on the old columns and the foreign key return, so that the step finds what it is
  // going to remove.
  aExec("ALTER TABLE OPERATORI_AUTORIZATI ADD ISMONTA INTEGER");
  aExec("ALTER TABLE FACTURI ADD IDOPERATOR INTEGER");
  aExec("ALTER TABLE ANIMALE_AFECTIUNI_TMED ADD IDAAT INTEGER");
  aExec("ALTER TABLE TEMP_TABLE ADD CONSTRAINT FK_TEMP_TABLE_1 FOREIGN KEY (IDOPERATOR) "
        "REFERENCES OPERATORI_AUTORIZATI (ID)");
  aExec("DELETE FROM OPERATORI_AUTORIZATI");
  aExec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, IDGLOBAL) VALUES (7, 'Ana', 'O7')");
  aExec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, IDGLOBAL) VALUES (8, 'Dan', 'O8')");
}

TEST_F(Steps7, Step322GivesExistingOperatorsTheirNameAsEmailAndTheConfiguredPassword) {
  OperatorsBefore322(db, [this](const std::string& aSql) { Exec(aSql); });
  auto u = RunSteps(322, 322);
  ASSERT_EQ(u->dm.base.errorCode, kResultSuccess) << u->log.Joined();
  // The password is stored as its MD5 digest and not as plain text, so the expected value is
  // computed from the configured one.
  const std::string digest = MD5String("parola-implicita");
  EXPECT_EQ(Rows("SELECT ID, PRENUME, EMAIL, PAROLA FROM OPERATORI_AUTORIZATI ORDER BY ID"),
            (std::vector<FbRow>{{"7", "", "Ana", digest}, {"8", "", "Dan", digest}}));
  // The log tells which operator got the default password without showing the password.
  EXPECT_EQ(u->log.Count("Operatorul 7 (Ana) a primit parola implicita."), 1) << u->log.Joined();
  // The operator's rights left the operator row; the new columns follow the name.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'OPERATORI_AUTORIZATI' "
                  "AND RDB$FIELD_NAME = 'ISMONTA'"),
            "0");
  // Positions count from 0, so 2 is the third column, directly after ID and NUME.
  EXPECT_EQ(Value("SELECT RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                  "'OPERATORI_AUTORIZATI' AND RDB$FIELD_NAME = 'PRENUME'"),
            "2");
  EXPECT_EQ(Value("SELECT COALESCE(RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                  "'OPERATORI_AUTORIZATI' AND RDB$FIELD_NAME = 'PAROLA'"),
            "1");
}

TEST_F(Steps7, Step322WithoutTheDefaultPasswordChangesNothing) {
  OperatorsBefore322(db, [this](const std::string& aSql) { Exec(aSql); });
  // Must come before RunSteps, which copies the password into the updater.
  defaultPassword = "";
  auto u = RunSteps(322, 322);
  EXPECT_EQ(u->dm.base.errorCode, kResultUpgradeFailed);
  EXPECT_TRUE(u->log.Contains("Parola implicita a operatorilor nu este configurata")) << u->log.Joined();
  EXPECT_EQ(DBVersionOf(db), 321);
  // The missing column shows that the refusal left the table as it was, not merely that the
  // version stayed at 321.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'OPERATORI_AUTORIZATI' "
                  "AND RDB$FIELD_NAME = 'PAROLA'"),
            "0");
}

TEST_F(Steps7, Step362AddsTheLotKeysWithCascadeEvenWhenOneWasMissing) {
  // One of the two keys is removed beforehand, so the step's own attempt to drop it fails. That
  // failure is only logged, and the step must still add both keys.
  Exec("ALTER TABLE IESIRIITEMS_MEDICAMENTE_LOT DROP CONSTRAINT FK_II_MEDICAMENTE_LOT_2");
  auto u = RunSteps(362, 362);
  ASSERT_EQ(u->dm.base.errorCode, kResultSuccess) << u->log.Joined();
  EXPECT_EQ(u->log.Count("Nu s-a putut sterge FK FK_II_MEDICAMENTE_LOT_2 din tabela IESIRIITEMS_MEDICAMENTE_LOT."), 1)
      << u->log.Joined();
  EXPECT_EQ(u->log.Count("Stergere FK FK_INVI_MEDICAMENTE_LOT_2 din table INVENTARITEMS_MEDICAMENTE_LOT OK..."), 1);
  // The delete rule is kept in RDB$REF_CONSTRAINTS, hence the join. CASCADE on both shows that the
  // key which existed before was really replaced.
  EXPECT_EQ(Rows("SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(R.RDB$DELETE_RULE) FROM RDB$RELATION_CONSTRAINTS C "
                 "INNER JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                 "WHERE C.RDB$CONSTRAINT_NAME IN ('FK_II_MEDICAMENTE_LOT_2', 'FK_INVI_MEDICAMENTE_LOT_2') "
                 "ORDER BY 1"),
            (std::vector<FbRow>{{"FK_II_MEDICAMENTE_LOT_2", "CASCADE"}, {"FK_INVI_MEDICAMENTE_LOT_2", "CASCADE"}}));
}

TEST_F(Steps7, EventsDatedUpTo1950AreRefusedOnInsertAndUpdate) {
  // The date check the event triggers carry from step 370 on.
  Herd();
  FbTestClient fb(db);
  struct Case {
    const char* table;
    const char* insert;
    const char* column;
  };
  for (const Case c :
       {Case{"MONTE", "INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, IDGLOBAL) VALUES (%d, 601, 501, '%s', 'E%d')",
             "DATAMONTEI"},
        Case{"CALDURI",
             "INSERT INTO CALDURI (ID, IDANIMAL, IDOPERATOR, DATACALDURII, IDGLOBAL) VALUES (%d, 601, 501, '%s', 'E%d')",
             "DATACALDURII"}}) {
    SCOPED_TRACE(c.table);
    char sql[300];
    // The insert text is itself the format and takes a number, a date and a number again. A new
    // case must keep these three placeholders in this order.
    std::snprintf(sql, sizeof sql, c.insert, 991, "1950-01-01", 991);
    EXPECT_NE(fb.ErrorOf(sql).find("Data introdusa este invalida! (mai mica de anul 1950)."), std::string::npos);
    // The limit includes the first day: 1950-01-01 is refused and 1950-01-02 is the earliest date
    // accepted, although the message speaks of the year.
    std::snprintf(sql, sizeof sql, c.insert, 992, "1950-01-02", 992);
    ASSERT_EQ(fb.ErrorOf(sql), "");
    // Tries to move the accepted row 992 below the limit, which shows that the check also runs on
    // updates.
    EXPECT_NE(fb.ErrorOf(std::string("UPDATE ") + c.table + " SET " + c.column + " = '1949-12-31' WHERE ID = 992")
                  .find("Data introdusa este invalida!"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace bovaris::testing
