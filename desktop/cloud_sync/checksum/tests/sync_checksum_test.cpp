// The checksum tree over small tables of real farm databases: sums, the
// fill with parents by global key, the comparison lines, the JSON form and
// the server's tree.
#include "desktop/cloud_sync/checksum/sync_checksum.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/database/database_connection.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_query.h"
#include "core/text/core_functions.h"
#include "desktop/cloud_sync/checksum/server_checksum.h"
#include "desktop/cloud_sync/client/remotedb_functions.h"
#include "desktop/cloud_sync/client/tests/cloud_fixture.h"

namespace bovaris {
namespace {

using cloudtest::MessageOf;
using cloudtest::World;

// The call runs during static initialisation, so the environment is registered before the tests
// start. Nothing reads the pointer, and GoogleTest owns the object, so it must not be deleted
// here.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new cloudtest::TCloudWorldEnvironment);

// Tables of these tests: counties, localities with their county as a parent,
// breeds keyed by ID and associated bulls keyed by their animal.
TChecksumTableDef TestTable(int aCode) {
  // Each initialiser follows the member order of TChecksumTableDef: code, table, row key, parent
  // table of the row key, columns. A column given by one string has an empty parentTable and is
  // summed by its own value.
  switch (aCode) {
    case 10:
      // Keyed by the local ID, which also goes into the sum, so equal trees need equal breed IDs
      // on both sides.
      return {10, "RASE", "ID", "", {{"DENUMIRE"}, {"COD_RASA"}, {"SIMBOL_RASA"}, {"ISACTIV"}, {"TULPINA"}}};
    case 13:
      return {13, "JUDETE", "IDGLOBAL", "", {{"NUME"}, {"COD"}}};
    case 14:
      // The second string makes IDJUDET a parent column: the county's IDGLOBAL is summed instead
      // of the local number.
      return {14, "LOCALITATI", "IDGLOBAL", "", {{"IDJUDET", "JUDETE"}, {"NUME"}}};
    case 47:
      return {47, "TAURI_ASOCIATI", "IDANIMAL", "ANIMALE", {{"IDTAUR_1", "TAURI"}}};
    default:
      // No return follows, so the function relies on RaiseError not coming back.
      RaiseError("no test table " + std::to_string(aCode));
  }
}
// The order fixes the positions in LISTA_TABLES that the tests index by: 0 is RASE, 1 is JUDETE, 2
// is LOCALITATI.
const std::vector<int> kCodes = {10, 13, 14};

// A farm database of its own with a connection and a read transaction.
class TFarm {
 public:
  explicit TFarm(const std::string& aFile) : fFile(aFile) {
    TDatabaseConnection c;
    c.SetDB_TYPEOF(TDB_TYPEOF::dbFIREBIRD);
    c.SetDB_DATABASE(aFile);
    c.SetDB_USER("SYSDBA");
    c.SetDB_PASS("masterkey");
    fConnection = CreateUniConnection();
    SetupUniDacConnection(fConnection.get(), c.JSON_INFO());
    fConnection->Connect();
    // Made once and reused: Exec and Tree each start and commit this same transaction, so neither
    // may be called while a test holds it open.
    fTransaction = CreateUniTransaction(fConnection.get());
  }
  ~TFarm() {
    // The transaction belongs to the connection, so it is released before the disconnect. Leaving
    // it to the member destructors would be too late, as they run after this body.
    fTransaction.reset();
    fConnection->Disconnect();
  }
  void Exec(const std::string& aSQL) {
    StartUniTransaction(fTransaction.get(), true);
    {
      // The inner block destroys the query before the commit, so no open statement is left on the
      // transaction. If ExecSQL raises, the commit is skipped.
      TUniversalQuery q(fTransaction.get());
      q.SQL().SetText(aSQL);
      q.ExecSQL();
    }
    CommitUniTransaction(fTransaction.get());
  }
  // Reads the database afresh on each call. The returned tree is a snapshot: a later Exec does not
  // alter it, which lets the tests compare the states before and after a change.
  std::unique_ptr<TBS_ChecksumDatabase> Tree(const std::vector<int>& aCodes = kCodes) {
    StartUniTransaction(fTransaction.get(), true);
    auto tree = std::make_unique<TBS_ChecksumDatabase>();
    tree->FillChecksum(fTransaction.get(), aCodes, TestTable);
    CommitUniTransaction(fTransaction.get());
    return tree;
  }
  TUniTransaction* Transaction() { return fTransaction.get(); }
  const std::string& File() const { return fFile; }

 private:
  std::string fFile;
  std::unique_ptr<TUniConnection> fConnection;
  std::unique_ptr<TUniTransaction> fTransaction;
};

// The same small content in every database of a test.
void Seed(TFarm& f) {
  // Children go before parents, because LOCALITATI refers to JUDETE through a foreign key. The
  // inserts below run the other way round for the same reason.
  f.Exec("DELETE FROM LOCALITATI");
  f.Exec("DELETE FROM JUDETE");
  f.Exec("DELETE FROM RASE");
  f.Exec("INSERT INTO RASE (ID, DENUMIRE, COD_RASA, SIMBOL_RASA, ISACTIV, TULPINA, IDGLOBAL) VALUES "
         "(1, 'Bălțată românească', 'BR', 'BR', 1, 'B', 'R-1')");
  // The second breed carries a 0 and a NULL, so the fill meets both cases in ordinary data.
  f.Exec("INSERT INTO RASE (ID, DENUMIRE, COD_RASA, SIMBOL_RASA, ISACTIV, TULPINA, IDGLOBAL) VALUES "
         "(2, 'Holstein', 'HF', 'HF', 0, NULL, 'R-2')");
  f.Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (10, 'Bistrița-Năsăud', 'BN', 'J-BN')");
  f.Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (11, 'Timiș', 'TM', 'J-TM')");
  // IDJUDET 10 is the local ID of J-BN, so this row's parent text is "J-BN"; the next row's 11
  // leads to "J-TM".
  f.Exec("INSERT INTO LOCALITATI (ID, NUME, IDJUDET, IDGLOBAL) VALUES (20, 'Năsăud', 10, 'L-1')");
  f.Exec("INSERT INTO LOCALITATI (ID, NUME, IDJUDET, IDGLOBAL) VALUES (21, 'Lugoj', 11, 'L-2')");
}

class ChecksumTree : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the variable is in place before a farm connects.
  // The last argument replaces a value already set in the environment.
  static void SetUpTestSuite() { ::setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1); }
  std::unique_ptr<TFarm> NewFarm() {
    // The counter gives each farm its own folder, f1, f2 and so on, so two farms in one test are
    // separate databases. GoogleTest builds a new fixture per test, so the count restarts at 0.
    const std::string folder = dir.File("f" + std::to_string(++fCount));
    std::filesystem::create_directories(folder);
    auto farm = std::make_unique<TFarm>(testing::FreshFarmDatabase(folder));
    Seed(*farm);
    return farm;
  }
  // Compares a, labelled "local", with b, labelled "server", and returns the lines. b may be null,
  // which stands for a missing tree; result, when given, receives whether the totals were equal.
  static std::vector<std::string> Compare(const TBS_ChecksumDatabase& a, const TBS_ChecksumDatabase* b,
                                          TChecksumOutput k, bool* result = nullptr) {
    std::vector<std::string> lines;
    const bool r = a.CompareChecksum(b, k, &lines, "local", "server");
    if (result) *result = r;
    return lines;
  }

  // Farms are locals of a test body, so their connections are closed before this member is
  // destroyed.
  testing::TempDir dir{"bovaris_checksum"};
  int fCount = 0;
};

// Addition ignores order, so "abc" and "cba" both give 97 + 98 + 99 = 294. A character outside the
// basic plane counts as its two surrogates: the cow is 55357 + 56324 = 111681.
TEST(ChecksumSums, TextSumsAreOrderFreeSumsOfUtf16Units) {
  struct Case {
    std::string text;
    std::int64_t sum;
  } cases[] = {
      {"", 0},
      {"abc", 294},
      {"cba", 294},
      {"ăâîșț", 259 + 226 + 238 + 537 + 539},
      {"ĂÂÎȘȚ", 258 + 194 + 206 + 536 + 538},
      {"şţ", 351 + 355},  // cedilla forms are other letters
      {"🐄", 0xD83D + 0xDC04},
  };
  for (const auto& c : cases) EXPECT_EQ(GetTextCharSum(c.text), c.sum) << c.text;
  // An integer is summed over its decimal text, sign included: "-12" is 45 + 49 + 50 = 144. The
  // next value does not fit in 32 bits, so a narrowing on the way would change its digits.
  EXPECT_EQ(GetIntegerCharSum(-12), GetTextCharSum("-12"));
  EXPECT_EQ(GetIntegerCharSum(5000000000LL), GetTextCharSum("5000000000"));
}

TEST(ChecksumSums, NodeSumsWrapAt64BitsAndPrintSigned) {
  // AddChecksum adds as unsigned and casts back, because signed overflow is undefined in C++. Both
  // ends must wrap alike or equal data would give unequal sums.
  EXPECT_EQ(AddChecksum(INT64_MAX, 1), INT64_MIN);
  EXPECT_EQ(AddChecksum(INT64_MIN, -1), INT64_MAX);
  // A record whose columns add past the top wraps; the lines print the signed value.
  TBS_ChecksumDatabase a, b;
  // INT64_MAX + 2 wraps to INT64_MIN + 1, which is the -9223372036854775807 expected in the line
  // below.
  a.TOTAL_CHECKSUM = AddChecksum(INT64_MAX, 2);
  b.TOTAL_CHECKSUM = INT64_MAX;
  std::vector<std::string> lines;
  // Neither tree has tables; the totals alone decide the result, and the comparison does not
  // recompute them from the nodes.
  EXPECT_FALSE(a.CompareChecksum(&b, ck_First, &lines, "local", "server"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Checksum Not Ok -> local TOTAL_CHECKSUM=-9223372036854775807 <> server "
                      "TOTAL_CHECKSUM=9223372036854775807");
  // The extremes survive the JSON form.
  TBS_ChecksumDatabase loaded;
  // A number of this size would lose digits if it passed through a double, which is exact for
  // integers only up to 2^53.
  loaded.UpdateObjectFromNeonJSON(a.GetObjectAsNeonJSON());
  EXPECT_EQ(loaded.TOTAL_CHECKSUM, INT64_MIN + 1);
}

TEST_F(ChecksumTree, TheFillSumsRowsColumnsAndParentsByGlobalKey) {
  auto farm = NewFarm();
  auto tree = farm->Tree();
  ASSERT_EQ(tree->LISTA_TABLES.size(), 3u);
  const TBS_ChecksumTable& rase = *tree->LISTA_TABLES[0];
  EXPECT_EQ(rase.TABLE_NAME, "RASE");
  ASSERT_EQ(rase.LISTA_RECORDS.size(), 2u);
  const TBS_ChecksumRecord& first = *rase.LISTA_RECORDS[0];
  EXPECT_EQ(first.RECORD_PK_VALUE, "1");
  // The row key first, then the listed columns.
  std::vector<std::string> names;
  for (const auto& c : first.LISTA_COLUMNS) names.push_back(c->COLUMN_NAME);
  EXPECT_EQ(names, (std::vector<std::string>{"ID", "DENUMIRE", "COD_RASA", "SIMBOL_RASA", "ISACTIV", "TULPINA"}));
  // The row key is part of the record's sum, hence the leading "1" for ID; the later "1" is
  // ISACTIV. Apart from the name, the texts add 49 + 148 + 148 + 49 + 66 = 460.
  const std::int64_t expected = GetTextCharSum("1") + GetTextCharSum("Bălțată românească") + GetTextCharSum("BR") +
                                GetTextCharSum("BR") + GetTextCharSum("1") + GetTextCharSum("B");
  EXPECT_EQ(first.RECORD_CHECKSUM, expected);
  // A NULL text sums as the empty text.
  const TBS_ChecksumRecord& second = *rase.LISTA_RECORDS[1];
  EXPECT_EQ(second.FindColumn("TULPINA")->COLUMN_AsString(), "");
  EXPECT_EQ(second.FindColumn("ISACTIV")->COLUMN_AsString(), "0");
  EXPECT_EQ(rase.TABLE_CHECKSUM, first.RECORD_CHECKSUM + second.RECORD_CHECKSUM);

  // The locality's county is summed by the county's IDGLOBAL.
  const TBS_ChecksumTable& loc = *tree->LISTA_TABLES[2];
  // L-1 holds IDJUDET 10 locally, and county 10 has the global key J-BN.
  const TBS_ChecksumColumn* county = loc.FindRecord("L-1")->FindColumn("IDJUDET");
  ASSERT_NE(county, nullptr);
  EXPECT_EQ(county->COLUMN_AsString(), "J-BN");
  // The type is that of the parent's text, not of the local key column. The sum below is 74 + 45 +
  // 66 + 78 = 263.
  EXPECT_EQ(county->COLUMN_TYPE, ftString);
  EXPECT_EQ(county->COLUMN_CHECKSUM, GetTextCharSum("J-BN"));
  std::int64_t total = 0;
  for (const auto& t : tree->LISTA_TABLES) total += t->TABLE_CHECKSUM;
  EXPECT_EQ(tree->TOTAL_CHECKSUM, total);

  // A parent that no longer exists (or none) sums the empty text.
  farm->Exec("ALTER TABLE LOCALITATI DROP CONSTRAINT FK_LOCALITATI_JUDETE");
  farm->Exec("UPDATE LOCALITATI SET IDJUDET = 999 WHERE IDGLOBAL = 'L-1'");
  farm->Exec("UPDATE LOCALITATI SET IDJUDET = NULL WHERE IDGLOBAL = 'L-2'");
  auto after = farm->Tree();
  for (const char* key : {"L-1", "L-2"}) {
    // The record is dereferenced unchecked, so a row without a parent must still be in the tree. A
    // fill that dropped such rows, as an inner join would, breaks here.
    const TBS_ChecksumColumn* c = after->LISTA_TABLES[2]->FindRecord(key)->FindColumn("IDJUDET");
    EXPECT_EQ(c->COLUMN_AsString(), "") << key;
    EXPECT_EQ(c->COLUMN_CHECKSUM, 0) << key;
  }
}

TEST_F(ChecksumTree, EqualTreesGiveOneLineInEveryMode) {
  auto a = NewFarm(), b = NewFarm();
  // Other local IDs of the same rows change nothing.
  b->Exec("UPDATE LOCALITATI SET ID = ID + 100");
  auto ta = a->Tree(), tb = b->Tree();
  for (TChecksumOutput k : {ck_None, ck_Full, ck_First, ck_OnlyWrong}) {
    bool same = false;
    const auto lines = Compare(*ta, tb.get(), k, &same);
    EXPECT_TRUE(same);
    // Equal totals end the comparison at the database line, so even ck_Full lists no tables here.
    ASSERT_EQ(lines.size(), 1u) << k;
    EXPECT_EQ(lines[0], "Checksum Ok -> local TOTAL_CHECKSUM=" + std::to_string(ta->TOTAL_CHECKSUM) +
                            " = server TOTAL_CHECKSUM=" + std::to_string(tb->TOTAL_CHECKSUM));
  }
  // Order-free: two rows that swap the letters of a text sum alike.
  a->Exec("UPDATE JUDETE SET COD = 'NB' WHERE IDGLOBAL = 'J-BN'");
  EXPECT_EQ(a->Tree()->TOTAL_CHECKSUM, ta->TOTAL_CHECKSUM);
}

TEST_F(ChecksumTree, OneDifferingColumnIsNamedInFiveLines) {
  auto a = NewFarm(), b = NewFarm();
  // The comma letter is unit 537 and the cedilla one 351, so this change lowers the server's sum
  // by 186. The next adds a space and a "2", 32 + 50 = 82. The net -104 keeps the totals apart;
  // changes that cancelled out would leave a single "Ok" line.
  b->Exec("UPDATE JUDETE SET NUME = 'Timiş' WHERE IDGLOBAL = 'J-TM'");  // cedilla on the server
  b->Exec("UPDATE LOCALITATI SET NUME = 'Lugoj 2' WHERE IDGLOBAL = 'L-2'");
  auto ta = a->Tree(), tb = b->Tree();
  const auto t = [](const TBS_ChecksumDatabase& d, int i) { return std::to_string(d.LISTA_TABLES[i]->TABLE_CHECKSUM); };
  // Looks only in table 1, so the key must be a county's; another key gives a null record.
  const auto r = [](const TBS_ChecksumDatabase& d, const char* key) {
    return std::to_string(d.LISTA_TABLES[1]->FindRecord(key)->RECORD_CHECKSUM);
  };
  bool same = true;
  // JUDETE comes before LOCALITATI in the filling order, so ck_First goes down into the counties
  // and leaves the differing locality out.
  const auto lines = Compare(*ta, tb.get(), ck_First, &same);
  EXPECT_FALSE(same);
  const std::vector<std::string> expected = {
      "Checksum Not Ok -> local TOTAL_CHECKSUM=" + std::to_string(ta->TOTAL_CHECKSUM) +
          " <> server TOTAL_CHECKSUM=" + std::to_string(tb->TOTAL_CHECKSUM),
      "Table JUDETE Checksum Not Ok -> local TOTAL_CHECKSUM=" + t(*ta, 1) + " <> server TOTAL_CHECKSUM=" + t(*tb, 1),
      "Record J-TM Checksum Not Ok -> local TOTAL_CHECKSUM=" + r(*ta, "J-TM") +
          " <> server TOTAL_CHECKSUM=" + r(*tb, "J-TM"),
      "Column NUME Checksum Not Ok -> local TOTAL_CHECKSUM=" + std::to_string(GetTextCharSum("Timiș")) +
          " <> server TOTAL_CHECKSUM=" + std::to_string(GetTextCharSum("Timiş")),
      "Value Timiș <> Timiş"};
  EXPECT_EQ(lines, expected);

  // Without stopping at the first difference, the second table is reported too.
  const auto all = Compare(*ta, tb.get(), ck_OnlyWrong);
  // One database line, then table, record, column and value for each of the two differing tables:
  // 1 + 4 + 4 = 9.
  EXPECT_EQ(all.size(), 9u);
  EXPECT_EQ(all.back(), "Value Lugoj <> Lugoj 2");
  // ck_Full also names what is equal below the database.
  const auto full = Compare(*ta, tb.get(), ck_Full);
  EXPECT_NE(std::find(full.begin(), full.end(),
                      "Table RASE Checksum Ok -> local TOTAL_CHECKSUM=" + t(*ta, 0) + " = server TOTAL_CHECKSUM=" + t(*tb, 0)),
            full.end());
  // COD is equal inside the differing record J-TM: "TM" sums to 84 + 77 = 161 on both sides.
  EXPECT_NE(std::find(full.begin(), full.end(),
                      "Column COD Checksum Ok -> local TOTAL_CHECKSUM=" + std::to_string(GetTextCharSum("TM")) +
                          " = server TOTAL_CHECKSUM=" + std::to_string(GetTextCharSum("TM"))),
            full.end());
}

TEST_F(ChecksumTree, ARecordOnOneSideOnly) {
  auto a = NewFarm(), b = NewFarm();
  a->Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (12, 'Vâlcea', 'VL', 'J-VL')");
  auto ta = a->Tree(), tb = b->Tree();
  const auto lines = Compare(*ta, tb.get(), ck_First);
  // Database, table, then the missing record. There is nothing to compare below it, so no column
  // or value lines follow.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Record J-VL Checksum Not Available for server");
  // The comparison is one-sided: from the other side nothing names the row.
  const auto back = Compare(*tb, ta.get(), ck_OnlyWrong);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].rfind("Table JUDETE Checksum Not Ok", 0), 0u);
  // No other tree at all; a table the other tree lacks.
  EXPECT_EQ(Compare(*ta, nullptr, ck_First), (std::vector<std::string>{"Database Checksum Not Available for server"}));
  // Filled with two codes only. LOCALITATI is last in the full tree, so its missing partner gives
  // the last line.
  auto onlyTwo = b->Tree({10, 13});
  const auto missing = Compare(*ta, onlyTwo.get(), ck_OnlyWrong);
  EXPECT_EQ(missing.back(), "Table LOCALITATI Checksum Not Available for server");
}

TEST_F(ChecksumTree, TheJSONFormRoundTripsTheWholeTree) {
  auto farm = NewFarm();
  // The quotes and the line feed need escaping in JSON, so the round trip below tests that too.
  farm->Exec("UPDATE RASE SET DENUMIRE = 'Rasă \"nouă\"' || ASCII_CHAR(10) || 'rând' WHERE ID = 2");
  auto tree = farm->Tree();
  const std::string json = tree->GetObjectAsNeonJSON();
  const TJSONValue parsed = TJSONValue::parse(json);
  // The members of each level, the table code left out.
  EXPECT_EQ(parsed["LISTA_TABLES"][0]["TABLE_NAME"], "RASE");
  // Position 4 is ISACTIV because the row key takes position 0 ahead of the listed columns.
  const TJSONValue& column = parsed["LISTA_TABLES"][0]["LISTA_RECORDS"][0]["LISTA_COLUMNS"][4];
  EXPECT_EQ(column["COLUMN_NAME"], "ISACTIV");
  EXPECT_EQ(column["COLUMN_VALUE"], 1);
  EXPECT_EQ(column["COLUMN_TYPE"], "ftInteger");
  EXPECT_EQ(column["COLUMN_AsString"], "1");
  std::vector<std::string> members;
  // The order is checked as well as the names. It is not alphabetical, so the parsed value has to
  // keep the members in the order they were written.
  for (const auto& [k, v] : parsed["LISTA_TABLES"][0].items()) members.push_back(k);
  EXPECT_EQ(members, (std::vector<std::string>{"TABLE_NAME", "TABLE_CHECKSUM", "LISTA_RECORDS"}));

  TBS_ChecksumDatabase loaded;
  loaded.UpdateObjectFromNeonJSON(json);
  // Equal as text, not just in content: loading and writing again must reproduce order, types and
  // number formats.
  EXPECT_EQ(loaded.GetObjectAsNeonJSON(), json);
  ASSERT_EQ(loaded.LISTA_TABLES.size(), 3u);
  EXPECT_EQ(loaded.LISTA_TABLES[0]->FindRecord("2")->FindColumn("DENUMIRE")->COLUMN_AsString(),
            "Rasă \"nouă\"\nrând");
  // Compared both ways with a loaded tree, nothing differs.
  for (TChecksumOutput k : {ck_Full, ck_OnlyWrong}) {
    for (const auto& line : Compare(*tree, &loaded, k)) EXPECT_EQ(line.find("Not"), std::string::npos) << line;
    std::vector<std::string> back;
    EXPECT_TRUE(loaded.CompareChecksum(tree.get(), k, &back, "server", "local"));
  }
  // A differing loaded value is named with its text.
  loaded.LISTA_TABLES[1]->LISTA_RECORDS[0]->LISTA_COLUMNS[1]->COLUMN_CHECKSUM += 1;
  loaded.LISTA_TABLES[1]->LISTA_RECORDS[0]->RECORD_CHECKSUM += 1;
  loaded.LISTA_TABLES[1]->TABLE_CHECKSUM += 1;
  loaded.TOTAL_CHECKSUM += 1;
  const auto lines = Compare(*tree, &loaded, ck_First);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], "Value Bistrița-Năsăud <> Bistrița-Năsăud");
}

TEST_F(ChecksumTree, KindsOfColumnsAndTheirTexts) {
  auto farm = NewFarm();
  farm->Exec("CREATE TABLE CK_KINDS (ID INTEGER, IDGLOBAL VARCHAR(20), BIG BIGINT, SMALL SMALLINT, "
             "F DOUBLE PRECISION, N NUMERIC(15,2), D DATE, TS TIMESTAMP, M BLOB SUB_TYPE TEXT, B BOOLEAN, "
             "BIN BLOB SUB_TYPE BINARY)");
  farm->Exec("INSERT INTO CK_KINDS (ID, IDGLOBAL, BIG, SMALL, F, N, D, TS, M, B) VALUES (1, 'K-1', 5000000000, -7, "
             "2.5, 12.25, DATE '2024-03-05', TIMESTAMP '2024-03-05 13:07:09', 'notă', TRUE)");
  farm->Exec("INSERT INTO CK_KINDS (ID, IDGLOBAL) VALUES (2, 'K-2')");
  const auto source = [](std::vector<TChecksumColumnDef> cols) {
    // Captures the columns by value, since the returned function outlives the parameter. The code
    // is ignored: whatever is asked for, CK_KINDS is described.
    return [cols](int) { return TChecksumTableDef{99, "CK_KINDS", "IDGLOBAL", "", cols}; };
  };
  // Stays open until the end of the test, because the refused fills below read on it too. The Exec
  // calls had to come first, as Exec starts and commits this same transaction.
  StartUniTransaction(farm->Transaction(), true);
  TBS_ChecksumDatabase tree;
  tree.FillChecksum(farm->Transaction(), {99},
                    source({{"BIG"}, {"SMALL"}, {"F"}, {"N"}, {"D"}, {"TS"}, {"M"}}));
  const TBS_ChecksumRecord& full = *tree.LISTA_TABLES[0]->FindRecord("K-1");
  const TBS_ChecksumRecord& empty = *tree.LISTA_TABLES[0]->FindRecord("K-2");
  struct Case {
    const char* column;
    std::string text, nullText;
  } cases[] = {
      {"BIG", "5000000000", "0"},  // all 64 bits
      {"SMALL", "-7", "0"},
      {"F", "2.5", "0"},
      {"N", "12.25", "0"},
      {"D", "2024.03.05 00:00:00", ""},
      {"TS", "2024.03.05 13:07:09", ""},
      {"M", "notă", ""},
  };
  for (const auto& c : cases) {
    const TBS_ChecksumColumn* col = full.FindColumn(c.column);
    ASSERT_NE(col, nullptr) << c.column;
    EXPECT_EQ(col->COLUMN_AsString(), c.text) << c.column;
    EXPECT_EQ(col->COLUMN_CHECKSUM, GetTextCharSum(c.text)) << c.column;
    EXPECT_EQ(empty.FindColumn(c.column)->COLUMN_AsString(), c.nullText) << c.column;
    EXPECT_EQ(empty.FindColumn(c.column)->COLUMN_CHECKSUM, GetTextCharSum(c.nullText)) << c.column;
  }
  // Dates and 64-bit values keep their texts through the JSON form.
  TBS_ChecksumDatabase loaded;
  // Dates and 64-bit numbers are where a JSON form could lose a type or digits, so the texts are
  // checked again on the loaded tree.
  loaded.UpdateObjectFromNeonJSON(tree.GetObjectAsNeonJSON());
  for (const auto& c : cases)
    EXPECT_EQ(loaded.LISTA_TABLES[0]->FindRecord("K-1")->FindColumn(c.column)->COLUMN_AsString(), c.text) << c.column;

  // Columns of other kinds are refused by name.
  for (const char* name : {"B", "BIN"}) {
    TBS_ChecksumDatabase refused;
    const std::string message =
        MessageOf([&] { refused.FillChecksum(farm->Transaction(), {99}, source({{name}})); });
    EXPECT_EQ(message.rfind("Unsupported field type ", 0), 0u) << message;
    EXPECT_NE(message.find(std::string(" for field ") + name), std::string::npos) << message;
  }
  CommitUniTransaction(farm->Transaction());
}

TEST_F(ChecksumTree, RefusesWithoutTransactionOrOutput) {
  TBS_ChecksumDatabase tree;
  // No FillChecksum has run on this tree, so there is no transaction for the single-table call to
  // use.
  EXPECT_EQ(MessageOf([&] { tree.AddChecksumByTable(13); }),
            "Invalid InternalTransaction value on class TBS_ChecksumDatabase on method AddChecksumByTable!");
  // The output list is required in ck_None as well, since that mode also writes the database line.
  EXPECT_EQ(MessageOf([&] { tree.CompareChecksum(&tree, ck_None, nullptr, "local", "server"); }),
            "Invalid workOutput value on class TBS_ChecksumDatabase on method CompareChecksum!");
  // An empty tree sums to 0.
  std::vector<std::string> lines;
  EXPECT_TRUE(tree.CompareChecksum(&tree, ck_First, &lines, "local", "server"));
  EXPECT_EQ(lines, (std::vector<std::string>{"Checksum Ok -> local TOTAL_CHECKSUM=0 = server TOTAL_CHECKSUM=0"}));
}

TEST_F(ChecksumTree, AssociatedBullsAreKeyedByTheirAnimalsGlobalKey) {
  auto a = NewFarm(), b = NewFarm();
  for (TFarm* f : {a.get(), b.get()}) {
    const int base = f == a.get() ? 100 : 500;  // other local IDs on each side
    // Local IDs are 101 to 103 on one side and 501 to 503 on the other, while the global keys are
    // the same. Any local number that got into a sum would make the trees differ.
    const auto id = [base](int n) { return std::to_string(base + n); };
    f->Exec("INSERT INTO ANIMALE (ID, IDGLOBAL, COD_ANIMAL, TYPEOF) VALUES (" + id(1) + ", 'A-1', 'RO1', 1)");
    f->Exec("INSERT INTO ANIMALE (ID, IDGLOBAL, COD_ANIMAL, TYPEOF) VALUES (" + id(2) + ", 'A-2', 'RO2', 1)");
    f->Exec("INSERT INTO ANIMALE (ID, IDGLOBAL, COD_ANIMAL, TYPEOF) VALUES (" + id(3) + ", 'A-3', 'RO3', 4)");
    // The bull T-1 is the TAURI row of animal A-3. IDTAUR_1 refers to the TAURI row, not to the
    // animal, so its parent text is "T-1".
    f->Exec("INSERT INTO TAURI (ID, IDANIMAL, IDGLOBAL) VALUES (" + id(1) + ", " + id(3) + ", 'T-1')");
    f->Exec("INSERT INTO TAURI_ASOCIATI (ID, IDANIMAL, IDTAUR_1, IDGLOBAL) VALUES (" + id(1) + ", " + id(1) + ", " +
            id(1) + ", 'TA-1')");
    // A-2 gets no bull, so its IDTAUR_1 adds 0.
    f->Exec("INSERT INTO TAURI_ASOCIATI (ID, IDANIMAL, IDGLOBAL) VALUES (" + id(2) + ", " + id(2) + ", 'TA-2')");
  }
  auto ta = a->Tree({47}), tb = b->Tree({47});
  ASSERT_EQ(ta->LISTA_TABLES[0]->LISTA_RECORDS.size(), 2u);
  ASSERT_NE(ta->LISTA_TABLES[0]->FindRecord("A-1"), nullptr);
  // The key column holds the animal's global key, although the database stores 101 there.
  EXPECT_EQ(ta->LISTA_TABLES[0]->FindRecord("A-1")->FindColumn("IDANIMAL")->COLUMN_AsString(), "A-1");
  EXPECT_EQ(ta->LISTA_TABLES[0]->FindRecord("A-1")->FindColumn("IDTAUR_1")->COLUMN_AsString(), "T-1");
  EXPECT_EQ(Compare(*ta, tb.get(), ck_First).size(), 1u);
  // The bull taken off one cow on one side: that cow's row is named.
  b->Exec("UPDATE TAURI_ASOCIATI SET IDTAUR_1 = NULL WHERE IDGLOBAL = 'TA-1'");
  // The temporary tree lives until the end of the full statement, so the pointer is valid
  // throughout Compare; the returned lines are copies of their own.
  const auto lines = Compare(*ta, b->Tree({47}).get(), ck_OnlyWrong);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2].rfind("Record A-1 Checksum Not Ok", 0), 0u);
  EXPECT_EQ(lines[3].rfind("Column IDTAUR_1 Checksum Not Ok", 0), 0u);
  EXPECT_EQ(lines[4], "Value T-1 <> ");
  // The same bull moved to the other cow leaves every sum above the records
  // unchanged: the order-free sum sees no difference there.
  b->Exec("UPDATE TAURI_ASOCIATI SET IDTAUR_1 = 501 WHERE IDGLOBAL = 'TA-2'");
  EXPECT_EQ(Compare(*ta, b->Tree({47}).get(), ck_OnlyWrong).size(), 1u);
}

TEST_F(ChecksumTree, TheServersTreeEqualsTheLocalTreeOverTheSameFile) {
  auto& w = World();
  // A second connection to the file the server works on, so what is committed here is what the
  // server reads.
  TFarm farm(w.farm1->DatabaseFile());
  Seed(farm);
  // The server must use the same codes and descriptions as the local fill, otherwise the two trees
  // would cover different columns.
  w.farm1->SetChecksumTables(kCodes, TestTable);
  TNorvaAdminJWT token;
  GetNorvaAdminTokenByOperatorAutorizat("RO1", "operator1", "parola-1", token);
  auto server = GetChecksumDatabaseFromServer(w.farm1->Port(), token);
  auto local = farm.Tree();
  EXPECT_EQ(server->GetObjectAsNeonJSON(), local->GetObjectAsNeonJSON());
  std::vector<std::string> lines;
  EXPECT_TRUE(local->CompareChecksum(server.get(), ck_Full, &lines, "local", "server"));
  ASSERT_EQ(lines.size(), 1u);
  // A change on the server is named down to its column.
  farm.Exec("UPDATE LOCALITATI SET IDJUDET = 11 WHERE IDGLOBAL = 'L-1'");
  auto changed = GetChecksumDatabaseFromServer(w.farm1->Port(), token);
  lines.clear();
  EXPECT_FALSE(local->CompareChecksum(changed.get(), ck_First, &lines, "local", "server"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3].rfind("Column IDJUDET Checksum Not Ok", 0), 0u);
  EXPECT_EQ(lines[4], "Value J-BN <> J-TM");
  EXPECT_EQ(MessageOf([&] { GetChecksumDatabaseFromServer(0, token); }), "Invalid Port");
}

TEST_F(ChecksumTree, TheWholeFarmDatabaseFillsFromTheSynchronisedTables) {
  const std::vector<int>& codes = ChecksumTableCodes();
  std::vector<int> expected;
  for (int c = 10; c <= 22; ++c) expected.push_back(c);
  for (int c = 30; c <= 41; ++c) expected.push_back(c);
  for (int c : {45, 46, 47, 50, 52, 53}) expected.push_back(c);
  for (int c = 60; c <= 65; ++c) expected.push_back(c);
  for (int c = 70; c <= 74; ++c) expected.push_back(c);
  expected.push_back(80);
  // Compares order as well as content. The list has 43 codes, and a table added to the checksum or
  // moved in it has to be changed here too.
  EXPECT_EQ(codes, expected);
  // The associated bulls keyed by their animal, the locality's county not summed.
  const TChecksumTableDef bulls = ChecksumTableOf(47);
  EXPECT_EQ(bulls.rowKey, "IDANIMAL");
  EXPECT_EQ(bulls.rowKeyParentTable, "ANIMALE");
  ASSERT_EQ(bulls.columns.size(), 3u);
  EXPECT_EQ(bulls.columns[0].parentTable, "TAURI");
  EXPECT_TRUE(ChecksumTableOf(13).rowKeyParentTable.empty());

  auto farm = NewFarm();
  StartUniTransaction(farm->Transaction(), true);
  TBS_ChecksumDatabase tree;
  // Called without codes or source, so it uses ChecksumTableCodes() and the default descriptions.
  tree.FillChecksum(farm->Transaction());
  CommitUniTransaction(farm->Transaction());
  // A table without rows still gets its node, so the count matches the codes whatever the farm
  // contains.
  ASSERT_EQ(tree.LISTA_TABLES.size(), expected.size());
  EXPECT_EQ(tree.LISTA_TABLES.front()->TABLE_NAME, "RASE");
  EXPECT_EQ(tree.LISTA_TABLES.back()->TABLE_NAME, "DELETEDRECORDS");
  std::int64_t total = 0;
  // Added with the wrapping sum, as a plain + on signed values would be undefined if the total
  // passed the top.
  for (const auto& t : tree.LISTA_TABLES) total = AddChecksum(total, t->TABLE_CHECKSUM);
  EXPECT_EQ(tree.TOTAL_CHECKSUM, total);
  EXPECT_NE(tree.FindTable("JUDETE")->FindRecord("J-BN"), nullptr);
}

}  // namespace
}  // namespace bovaris
