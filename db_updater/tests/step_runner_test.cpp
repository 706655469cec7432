// The step runner: the DDL helpers' texts, the before-insert trigger they make,
// the step frame on the version-800 database (skipping, a failing step) and
// the scripts run line by line.
#include <gtest/gtest.h>

#include <memory>

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_functions.h"
#include "core/settings/core_info.h"
#include "db/fresh_farm_db.h"
#include "db_updater/ddl_helpers.h"
#include "db_updater/tests/updater_test_support.h"
#include "db_updater/upgrade_steps.h"

namespace bovaris::testing {
namespace {

// The text is produced by the helper while the list of cases is built, before any test body runs,
// so the test itself only compares two strings.
struct TextCase {
  const char* name;
  std::string text;
  std::string expected;
};

// GoogleTest finds this function through the argument's type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const TextCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class HelperTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(HelperTexts, AreTheStatementsTheStepsSend) { EXPECT_EQ(GetParam().text, GetParam().expected); }

// The comparison is exact, down to the double blanks around UNIQUE and INDEX. Most helpers turn
// names into upper case; the set-generator text keeps them as given. The last argument supplies
// the test names, which have to be unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelperTexts,
    ::testing::Values(
        TextCase{"generator", CreateGeneratorText("vat_rates_gen"), "CREATE GENERATOR VAT_RATES_GEN"},
        TextCase{"index", CreateIndexText("clients", "first_name", false, "clients_first_name"),
                 "CREATE  INDEX CLIENTS_FIRST_NAME ON CLIENTS (FIRST_NAME);"},
        TextCase{
            "unique_index",
            CreateIndexText("Stock_Products_Items", "TYPEOF_LINK, idlink, IDLINK_ITEM", true,
                            "STOCK_PRODUCTS_ITEMS_UNIQ"),
            "CREATE  UNIQUE  INDEX STOCK_PRODUCTS_ITEMS_UNIQ ON STOCK_PRODUCTS_ITEMS (TYPEOF_LINK, IDLINK, "
            "IDLINK_ITEM);"},
        TextCase{"primary_key", CreatePrimaryKeyText("user_options"),
                 "ALTER TABLE USER_OPTIONS ADD CONSTRAINT PK_USER_OPTIONS PRIMARY KEY (ID);"},
        TextCase{"position", ChangeColumnPositionText("management_iesiri", "id_document_source", 5),
                 "ALTER TABLE MANAGEMENT_IESIRI ALTER ID_DOCUMENT_SOURCE POSITION 5;"},
        TextCase{"set_generator_keeps_the_name", SetGeneratorText("Products_Gen", 1000),
                 "SET GENERATOR Products_Gen TO 1000"},
        TextCase{"drop_column", DropTableColumnText("operatori_autorizati", "typeof"),
                 "ALTER TABLE OPERATORI_AUTORIZATI DROP TYPEOF;"},
        TextCase{"default_index_name", DefaultIndexName("MANAGEMENT_IESIRI", "TYPEOF"),
                 "MANAGEMENT_IESIRI_TYPEOF"},
        TextCase{"default_index_name_country", IndexNameOrDefault("COUNTRY_CITIES", "COUNTRY_CODE", ""),
                 "COUNTRY_CITIES_COUNTRY_CODE"},
        TextCase{"given_index_name",
                 IndexNameOrDefault("CLIENTS", "BILLING_IDCOUNTRY_CITIES", "BICC_CLIENTS"), "BICC_CLIENTS"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelperTexts, TheBeforeInsertTriggerHasNineLinesDatedByTheCaller) {
  // The date is passed in, so the expected text stays the same on any day. From "user_options" the
  // helper derives the trigger USER_OPTIONS_BI and the generator USER_OPTIONS_GEN, and so a
  // generator of that name has to exist.
  const std::vector<std::string> expected = {"CREATE OR ALTER TRIGGER USER_OPTIONS_BI FOR USER_OPTIONS",
                                             "ACTIVE BEFORE INSERT POSITION 0",
                                             "AS",
                                             "BEGIN",
                                             "  -- VERSIUNE 1 @ 07.05.2026",
                                             "  IF ((NEW.ID IS NULL) OR (NEW.ID = 0)) THEN BEGIN",
                                             "    NEW.ID = GEN_ID(USER_OPTIONS_GEN, 1);",
                                             "  END",
                                             "END"};
  EXPECT_EQ(CreateBeforeInsertTriggerLines("user_options", "07.05.2026"), expected);
}

TEST(HelperTexts, BlankNamesAreRefusedWithTheirTexts) {
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  // The fourth case leaves all three names blank and expects the table's message, which fixes the
  // order of the checks: the table comes first. Blanks and a tab count as empty.
  const Case cases[] = {
      {[] { CreateIndexText(" ", "NAME", false, "X"); }, "Invalid TABLE!"},
      {[] { CreateIndexText("CLIENTS", "  ", false, "X"); }, "Invalid COLUMN!"},
      {[] { CreateIndexText("CLIENTS", "NAME", true, " "); }, "Invalid INDEX!"},
      {[] { CreateIndexText("", "", false, ""); }, "Invalid TABLE!"},
      {[] { CreatePrimaryKeyText(" "); }, "Invalid TABLE!"},
      {[] { CreateBeforeInsertTriggerLines("", "01.01.2026"); }, "Invalid TABLE!"},
      {[] { ChangeColumnPositionText("\t", "ID", 1); }, "Invalid TABLE!"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // This line is reached only when the call did not throw; without it a helper that accepts a
      // blank name would pass unnoticed.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(ScriptStepIndex, ReadsTheStepAndOrderFromTheComponentName) {
  struct Case {
    const char* name;
    int n, m;
  };
  // "step806_23" gives 806 and 23. Case and outer blanks do not matter, and a suffix that is not a
  // number gives order 0. Without an underscore, or with another prefix, both are 0; "step_5" has
  // no version but keeps its order 5.
  for (const Case& c :
       {Case{"step806_23", 806, 23}, Case{"STEP818_2", 818, 2}, Case{" Step803_domain1 ", 803, 0},
        Case{"step803_AddValoriImplicite", 803, 0}, Case{"step806", 0, 0}, Case{"pas806_1", 0, 0},
        Case{"step_5", 0, 5}, Case{"", 0, 0}}) {
    // Both start at -1, so an expected 0 has to be written by the function and cannot be a
    // leftover.
    int n = -1, m = -1;
    GetScriptStepIndex(c.name, n, m);
    EXPECT_EQ(n, c.n) << c.name;
    EXPECT_EQ(m, c.m) << c.name;
  }
}

// A data module connected to a fresh starter, with a transaction of its own.
class OnAStarter : public ::testing::Test {
 protected:
  // The declaration order of the members matters: the database is made in dir, and u is built on
  // the database. The transaction needs the open connection, so it is created last, in the body.
  OnAStarter() : dir("upd_step"), database(FreshFarmDatabase(dir.Path())), u(database) {
    u.dm.ConnectToDatabaseOriginal();
    transaction = CreateUniTransaction(&u.dm.dbSource());
    StartUniTransaction(transaction.get(), true);
  }
  // The order is rollback, release of the transaction, then disconnect, so the transaction does
  // not outlive the connection it belongs to. Work that a test left uncommitted, such as that of a
  // failing script, is dropped here.
  ~OnAStarter() override {
    RollbackObjectTransaction(transaction.get());
    transaction.reset();
    u.dm.dbSource().Disconnect();
  }

  TempDir dir;
  std::string database;
  TUpdaterUnderTest u;
  std::unique_ptr<TUniTransaction> transaction;
};

TEST_F(OnAStarter, TheHelperTriggerTakesTheKeyFromTheGeneratorWhenItIsNullOrZero) {
  // ID is declared NOT NULL because Firebird accepts a primary key only on such a column.
  ExecuteOnTransaction(transaction.get(), "CREATE TABLE UPD_PROBE (ID INTEGER NOT NULL, NAME VARCHAR(10))");
  // The generator's name has to be the table name with _GEN, since the trigger's text refers to it
  // that way; it is created before the trigger that uses it.
  u.dm.DoCreateGenerator(transaction.get(), "UPD_PROBE_GEN");
  u.dm.DoCreatePrimaryKey(transaction.get(), "UPD_PROBE");
  u.dm.DoCreateBeforeInsertTrigger(transaction.get(), "upd_probe");
  // The commit makes the table and its trigger visible to the separate client that inserts below.
  CommitUniTransaction(transaction.get());
  // The messages repeat the names as the caller wrote them, so the trigger's line has "upd_probe"
  // in lower case although the trigger itself is UPD_PROBE_BI.
  EXPECT_EQ(u.Messages(), (std::vector<std::string>{"S-a creat generatorul UPD_PROBE_GEN.",
                                                    "S-a creat cheia primara aferenta tabelei UPD_PROBE.",
                                                    "S-a creat triggerul BI aferent tabelei upd_probe."}));
  FbTestClient db(database);
  db.Execute("INSERT INTO UPD_PROBE (ID, NAME) VALUES (NULL, 'a')");
  db.Execute("INSERT INTO UPD_PROBE (ID, NAME) VALUES (0, 'b')");
  db.Execute("INSERT INTO UPD_PROBE (ID, NAME) VALUES (7, 'c')");
  db.Execute("INSERT INTO UPD_PROBE (NAME) VALUES ('d')");
  // NULL takes 1 and 0 takes 2 from the generator. The given 7 is kept and does not advance it, so
  // the insert without an ID gets 3.
  EXPECT_EQ(db.Rows("SELECT ID, NAME FROM UPD_PROBE ORDER BY NAME"),
            (std::vector<FbRow>{{"1", "a"}, {"2", "b"}, {"7", "c"}, {"3", "d"}}));
  // The version line carries the day it was made.
  const std::string source = *db.Scalar(
      "SELECT CAST(RDB$TRIGGER_SOURCE AS VARCHAR(500)) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
      "'UPD_PROBE_BI'");
  EXPECT_NE(source.find("-- VERSIUNE 1 @ " + FormatDateTime("dd.mm.yyyy", Now())), std::string::npos)
      << source;
}

TEST_F(OnAStarter, ScriptsByLineSkipBlankLinesAndReportTheirProgressEvery500Lines) {
  ExecuteOnTransaction(transaction.get(), "CREATE TABLE UPD_LINES (N INTEGER)");
  // Firebird lets a new table be used by data statements only after the commit that created it, so
  // the inserts need a second transaction.
  CommitUniTransaction(transaction.get());
  StartUniTransaction(transaction.get(), true);
  std::string lines;
  // 1201 lines are built, and the one at index 7 holds only blanks, which leaves 1200 inserts.
  for (int i = 0; i < 1201; ++i)
    lines += i == 7 ? "  \n" : "INSERT INTO UPD_LINES (N) VALUES (" + std::to_string(i) + ")\n";
  u.dm.ExecuteScriptByLine(transaction.get(), {"step899_Rows", lines});
  CommitUniTransaction(transaction.get());
  // The total of 1201 includes the blank line. Progress is reported before the lines with index 0,
  // 500 and 1000, and no report follows for the remaining 201 lines.
  EXPECT_EQ(u.Messages(), (std::vector<std::string>{"S-au procesat 0 din 1201", "S-au procesat 500 din 1201",
                                                    "S-au procesat 1000 din 1201",
                                                    "S-a executat scriptul din componenta step899_Rows."}));
  FbTestClient db(database);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM UPD_LINES"), "1200");
}

TEST_F(OnAStarter, AFailingLineNamesItsIndexAndComponent) {
  EXPECT_THROW(u.dm.ExecuteScriptByLine(
                   transaction.get(), {"step810_AddValoriImplicite",
                                       "SELECT 1 FROM RDB$DATABASE\n\nINSERT INTO NO_SUCH (A) VALUES (1)\n"}),
               std::exception);
  EXPECT_EQ(u.Messages(),
            (std::vector<std::string>{"S-au procesat 0 din 3",
                                      "Eroare la linia 2 din componenta step810_AddValoriImplicite"}));
}

TEST_F(OnAStarter, ScriptsLogTheirStepAndOrder) {
  u.dm.ExecuteScript(transaction.get(), {"step806_23", "SELECT 1 FROM RDB$DATABASE"});
  u.dm.ExecuteScript(transaction.get(), {"step803_domain1", "SELECT 1 FROM RDB$DATABASE"});
  // "step806_23" has a version and an order, and both are logged. The suffix "domain1" is not a
  // number, so its order is 0 and the short text is used.
  EXPECT_EQ(u.Messages(), (std::vector<std::string>{"S-a executat pasul 806 23", "S-a executat pasul."}));
}

// The steps up to aLast only.
std::vector<TUpgradeStep> StepsUpTo(int aLast) {
  // A copy of the list is shortened from its end, which relies on the steps being sorted by rising
  // version. With aLast = 805, the steps from 818 down to 806 are removed; a value below the first
  // version leaves an empty list.
  std::vector<TUpgradeStep> steps = UpgradeSteps();
  while (!steps.empty() && steps.back().version > aLast) steps.pop_back();
  return steps;
}

std::vector<std::string> StartedSteps(const TUpdaterUnderTest& aRun) {
  std::vector<std::string> started;
  for (const std::string& m : aRun.Messages())
    if (m.rfind("/* Start update versiune ", 0) == 0) started.push_back(m.substr(25, 3));
  return started;
}

TEST(StepFrame, ADatabaseAt805SkipsTheStepsItHasAndRunsTheRest) {
  TempDir dir("upd_step");
  const std::string db = Version800Database(dir.Path());
  {
    TUpdaterUnderTest first(db);
    // The shortened list makes the first run stop at 805, which gives a database that really has
    // the structure of that version and not just its number.
    first.dm.steps = StepsUpTo(805);
    first.dm.UpdateStructure();
    ASSERT_EQ(DBVersionOf(db), 805) << first.Joined();
  }
  // A new updater starts with the full list and an empty log, so the counts below belong to the
  // second run alone.
  TUpdaterUnderTest u(db);
  u.dm.UpdateStructure();
  EXPECT_EQ(u.dm.errorCode, kResultSuccess) << u.Joined();
  // Steps that the database already has are named in the log but not started, so they are missing
  // from StartedSteps.
  for (int v = 801; v <= 805; ++v)
    EXPECT_EQ(u.Count("/* versiune " + std::to_string(v) + " deja realizata ...*/"), 1) << v;
  EXPECT_EQ(StartedSteps(u), (std::vector<std::string>{"806", "807", "808", "809", "810", "811", "812", "813",
                                                       "814", "815", "816", "817", "818"}));
  // The closing line of step 815 ends in dots, while those of 816 and 818 do not. The texts are
  // compared whole, so the difference matters to anything that searches the log.
  EXPECT_EQ(u.Count("/* versiune 815 realizata ...*/"), 1);
  EXPECT_EQ(u.Count("/* versiune 816 realizata */"), 1);
  EXPECT_EQ(u.Count("/* versiune 818 realizata */"), 1);
  // The version is logged once and is the one found at the start of the run, not the one reached
  // at its end.
  EXPECT_EQ(u.Count("/* Home Version 805 ... */"), 1);
  FbTestClient check(db);
  EXPECT_EQ(check.Scalar("SELECT UPDATEPROGRESS FROM HOME"), "0");
}

TEST(StepFrame, AFailureAt810LeavesTheDatabaseAt809AndRunsNoLaterStep) {
  TempDir dir("upd_step");
  const std::string db = Version800Database(dir.Path());
  {
    TUpdaterUnderTest first(db);
    first.dm.steps = StepsUpTo(809);
    first.dm.UpdateStructure();
    ASSERT_EQ(DBVersionOf(db), 809) << first.Joined();
    FbTestClient fb(db);
    // Step 810 inserts the VAT rate 3 on its second line.
    fb.Execute(
        "INSERT INTO VAT_RATES (ID, VAT_PERCENT, VAT_LETTER, IS_DEFAULT, IDUSER_CREATED) VALUES (3, 5, 'C', "
        "0, 1)");
    // The mark is set to 0 so that the 1 checked at the end can come only from the second run.
    fb.Execute("UPDATE HOME SET UPDATEPROGRESS = 0");
  }
  TUpdaterUnderTest u(db);
  u.dm.UpdateStructure();
  EXPECT_EQ(u.dm.errorCode, kResultUpgradeFailed);
  EXPECT_EQ(DBVersionOf(db), 809);
  // Step 810 was the only one started: those up to 809 were already there, and the failure kept
  // 811 and later from running.
  EXPECT_EQ(StartedSteps(u), std::vector<std::string>{"810"}) << u.Joined();
  // The script's lines are counted from 0, so the second line is reported as 1.
  EXPECT_TRUE(u.Contains("Eroare la linia 1 din componenta step810_AddValoriImplicite")) << u.Joined();
  EXPECT_TRUE(u.Contains("Error : ")) << u.Joined();
  // The closing line is written for a failed step as well, so its presence in the log does not
  // prove success.
  EXPECT_EQ(u.Count("/* Sfarsit versiune 810 */"), 1);
  FbTestClient check(db);
  // The step's first line was rolled back with it; the upgrade mark stays.
  EXPECT_EQ(check.Scalar("SELECT COUNT(*) FROM VAT_RATES WHERE ID = 2"), "0");
  EXPECT_EQ(check.Scalar("SELECT UPDATEPROGRESS FROM HOME"), "1");
}

TEST(StepFrame, RaisesAVersion800DatabaseTo818AndClearsTheUpgradeMark) {
  TempDir dir("upd_step");
  const std::string db = Version800Database(dir.Path());
  TUpdaterUnderTest u(db);
  u.dm.UpdateStructure();
  EXPECT_EQ(u.dm.errorCode, kResultSuccess) << u.Joined();
  EXPECT_EQ(DBVersionOf(db), 818);
  // The versions 801 to 818 make 18 steps, and each has to be started on a database at 800.
  EXPECT_EQ(StartedSteps(u).size(), 18u);
  EXPECT_EQ(u.Messages().at(0), "/* UpdateStructure */");
  EXPECT_EQ(u.Count("/* Home Version 800 ... */"), 1);
  // New units of measure take ids after the e-invoice units.
  FbTestClient fb(db);
  // Neither insert gives an ID, so the database has to supply it: the first row gets 112 and the
  // second 113. A generator left too low would give ids that the upgrade has already used.
  fb.Execute("INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED) VALUES ('sac', 1)");
  fb.Execute("INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED) VALUES ('bax', 1)");
  EXPECT_EQ(fb.Rows("SELECT ID FROM UNITS_OF_MEASURE WHERE NAME IN ('sac', 'bax') ORDER BY ID"),
            (std::vector<FbRow>{{"112"}, {"113"}}));
  // A production-cost line may go without a product.
  EXPECT_EQ(fb.Scalar("SELECT RDB$NULL_FLAG FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                      "'PRODUCTION_COST_SUMMARY_ITEMS' AND RDB$FIELD_NAME = 'IDPRODUCT'"),
            std::nullopt);
}

}  // namespace
}  // namespace bovaris::testing
