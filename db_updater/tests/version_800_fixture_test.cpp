// The differences file of the version-800 fixture against the structure
// scripts: every management object is absent at 800, every line names an
// object the scripts define, and a line the reader does not know is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "db/fresh_farm_db.h"
#include "db_updater/tests/fixture/version_800.h"

namespace bovaris::testing {
namespace {

// The file is read on the first call and shared by the tests. The path is joined from adjacent
// string literals, so BOVARIS_SOURCE_DIR must be defined as a quoted literal.
const TVersion800Differences& Differences() {
  static const TVersion800Differences d =
      ReadVersion800Differences(BOVARIS_SOURCE_DIR "/db/fixtures/version_800.txt");
  return d;
}

// The management schema's files: its domains and exceptions, and 50 to 69.
bool IsManagementFile(const std::string& aFile) {
  // A name starting with 50_ or 69_ passes by its two digits, one starting with 5_ does not. The
  // size is tested before the characters are read, and the cast is there because isdigit does not
  // accept negative values.
  return aFile.rfind("01_", 0) == 0 || (aFile.size() > 2 && (aFile[0] == '5' || aFile[0] == '6') &&
                                        std::isdigit(static_cast<unsigned char>(aFile[1])));
}

// Failures are gathered into one text, so a single run lists each object that still needs a line.
TEST(Version800Fixture, EveryObjectOfTheManagementSchemaIsAbsentAt800) {
  const TSqlScriptSet& farm = TSqlScriptSet::FarmDatabase();
  std::string missing;
  int seen = 0;
  for (const TSqlStatement& s : farm.Statements()) {
    if (!IsManagementFile(s.file) || s.kind == TSqlObjectKind::IsqlCommand) continue;
    ++seen;
    if (!IsLeftOutAt800(s, Differences()))
      missing += s.file + ": " + SqlObjectKindName(s.kind) + " " + s.name + "\n";
  }
  // If the script files were renamed and IsManagementFile matched nothing, the list of missing
  // objects would be empty as well; this count keeps the test from passing that way.
  EXPECT_GT(seen, 300);
  EXPECT_EQ(missing, "") << "add a line to db/fixtures/version_800.txt and to the step that creates it";
}

TEST(Version800Fixture, EveryLineNamesAnObjectOfTheScriptsOnce) {
  const TSqlScriptSet& farm = TSqlScriptSet::FarmDatabase();
  std::set<std::string> names;
  for (const auto& a : Differences().absent) {
    EXPECT_TRUE(farm.Has(a.kind, a.name)) << SqlObjectKindName(a.kind) << " " << a.name;
    // The kind is part of the key, so a table and a generator may share a name, while the same
    // object listed twice makes the insert fail.
    EXPECT_TRUE(names.insert(SqlObjectKindName(a.kind) + " " + a.name).second) << a.name << " twice";
  }
  for (const auto& o : Differences().older) EXPECT_TRUE(farm.Has(o.kind, o.name)) << o.name;
  for (const auto& c : Differences().columns)
    EXPECT_TRUE(farm.Has(TSqlObjectKind::Table, c.table)) << c.table;
  EXPECT_EQ(Differences().version, 800);
}

TEST(Version800Fixture, TheScriptsKeepTheBaseAndLeaveOutTheManagementSchema) {
  const auto files = Version800Scripts(TSqlScriptSet::FarmDatabase(), Differences());
  std::string all;
  for (const auto& f : files) all += f.text;
  EXPECT_NE(all.find("CREATE TABLE OPERATORI_AUTORIZATI"), std::string::npos);
  EXPECT_EQ(all.find("CREATE TABLE VAT_RATES"), std::string::npos);
  EXPECT_EQ(all.find("INSERT INTO VAT_RATES"), std::string::npos);
  EXPECT_EQ(all.find("CREATE GENERATOR PRODUCTS_GEN"), std::string::npos);
  EXPECT_EQ(all.find("FK_SCLI_ANIMALE"), std::string::npos);
  // The ^ ends the statement, so this also checks that nothing follows the type.
  EXPECT_NE(all.find("ALTER TABLE OPERATORI_AUTORIZATI ADD TYPEOF INTEGER^"), std::string::npos);
  EXPECT_NE(all.find("UPDATE HOME SET DBVERSION = 800^"), std::string::npos);
  // The older report procedure, once, not the one of db/sql.
  const std::size_t at = all.find("CREATE OR ALTER PROCEDURE RAP_ANIMALE_REFORMA");
  // The test has to stop here when nothing is found: at + 1 would wrap round to 0 and substr would
  // throw.
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(all.find("CREATE OR ALTER PROCEDURE RAP_ANIMALE_REFORMA", at + 1), std::string::npos);
  // The search is confined to the text from this procedure's header to the first END^ after it, so
  // the name may occur elsewhere in the scripts.
  const std::string older = all.substr(at, all.find("END^", at) - at);
  EXPECT_EQ(older.find("LASTEVENIMENT_45"), std::string::npos) << older;
}

TEST(Version800Fixture, ALineTheReaderDoesNotKnowIsRefused) {
  TempDir dir("upd_fix");
  // Each line has one thing wrong: a misspelt kind, a version below 800, a column without its
  // table, and an unknown first word. The version line before it is well formed, so the refusal is
  // due to the line under test.
  for (const char* line :
       {"absent TABEL X 803", "absent TABLE X 799", "column NODOT INTEGER 802", "gone TABLE X 803"}) {
    const std::string file = dir.File("d.txt");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read, and opening it again replaces the previous case.
    std::ofstream(file) << "version 800\n" << line << "\n";
    EXPECT_THROW(ReadVersion800Differences(file), std::runtime_error) << line;
  }
}

}  // namespace
}  // namespace bovaris::testing
