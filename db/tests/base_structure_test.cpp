// The structure contract (db/tests/structure_contract.tsv): every table and column the
// program relies on exists in a fresh farm database with a compatible type. One test per
// table, so a missing table or column is named by the failing test and its message.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/fresh_farm_db.h"
#include "db/tests/fb_test_client.h"

using bovaris::testing::FbTestClient;
using bovaris::testing::FreshFarmDatabase;
using bovaris::testing::TempDir;

namespace {

struct ContractColumn {
  std::string column;
  std::string typeClass;
};

// table -> its contract columns, in file order.
using Contract = std::map<std::string, std::vector<ContractColumn>>;

const std::set<std::string> kTypeClasses = {"int", "numeric", "text", "date", "timestamp", "time", "blob"};

const Contract& LoadContract() {
  static const Contract contract = [] {
    Contract c;
    std::ifstream in(BOVARIS_SOURCE_DIR "/db/tests/structure_contract.tsv");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string table, column, typeClass;
      std::getline(fields, table, '\t');
      std::getline(fields, column, '\t');
      std::getline(fields, typeClass, '\t');
      c[table].push_back({column, typeClass});
    }
    return c;
  }();
  return contract;
}

std::vector<std::string> ContractTables() {
  std::vector<std::string> tables;
  for (const auto& [table, columns] : LoadContract()) tables.push_back(table);
  return tables;
}

struct ActualColumn {
  int fieldType = 0;
  int subType = 0;
  int scale = 0;
};

// The class a column's stored type belongs to (RDB$FIELDS.RDB$FIELD_TYPE codes).
std::string ClassOf(const ActualColumn& c) {
  switch (c.fieldType) {
    case 7:   // SMALLINT
    case 8:   // INTEGER
    case 16:  // BIGINT
      return (c.scale == 0 && c.subType == 0) ? "int" : "numeric";
    case 10:  // FLOAT
    case 27:  // DOUBLE PRECISION
      return "numeric";
    case 14:  // CHAR
    case 37:  // VARCHAR
      return "text";
    case 12:
      return "date";
    case 13:
      return "time";
    case 35:
      return "timestamp";
    case 261:
      return c.subType == 1 ? "text" : "blob";
    default:
      return "type " + std::to_string(c.fieldType);
  }
}

bool Compatible(const std::string& expected, const std::string& actual) {
  if (expected == actual) return true;
  // A date the program only compares as a day may be kept with its time of day.
  return expected == "date" && actual == "timestamp";
}

// Columns of every user table of one fresh starter copy, read once for the whole suite.
class BaseStructure : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir("base_structure");
    FbTestClient db(FreshFarmDatabase(dir->Path()));
    actual = new std::map<std::string, std::map<std::string, ActualColumn>>();
    for (const auto& row : db.Rows(
             "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
             "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$FIELD_SCALE, 0) "
             "FROM RDB$RELATION_FIELDS RF "
             "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
             "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
             "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0")) {
      (*actual)[*row[0]][*row[1]] = {std::stoi(*row[2]), std::stoi(*row[3]), std::stoi(*row[4])};
    }
  }
  static void TearDownTestSuite() {
    delete actual;
    actual = nullptr;
    delete dir;
    dir = nullptr;
  }

  static TempDir* dir;
  static std::map<std::string, std::map<std::string, ActualColumn>>* actual;
};

TempDir* BaseStructure::dir = nullptr;
std::map<std::string, std::map<std::string, ActualColumn>>* BaseStructure::actual = nullptr;

TEST_P(BaseStructure, TableHasTheContractColumns) {
  const std::string& table = GetParam();
  const auto& expected = LoadContract().at(table);
  auto found = actual->find(table);
  ASSERT_TRUE(found != actual->end()) << "missing table " << table << " (" << expected.size()
                                      << " contract columns)";
  std::vector<std::string> problems;
  for (const auto& col : expected) {
    auto c = found->second.find(col.column);
    if (c == found->second.end()) {
      problems.push_back("missing column " + table + "." + col.column);
    } else if (!Compatible(col.typeClass, ClassOf(c->second))) {
      problems.push_back("type of " + table + "." + col.column + ": contract " + col.typeClass +
                         ", database " + ClassOf(c->second));
    }
  }
  std::string text;
  for (const auto& p : problems) text += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):" << text;
}

INSTANTIATE_TEST_SUITE_P(Contract, BaseStructure, ::testing::ValuesIn(ContractTables()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The contract itself: readable, every line with a known type class, and the central tables
// present, so that an unreadable or truncated file cannot pass unnoticed.
TEST(StructureContract, FileIsWellFormed) {
  const Contract& contract = LoadContract();
  ASSERT_GT(contract.size(), 100u);
  size_t lines = 0;
  for (const auto& [table, columns] : contract) {
    std::set<std::string> seen;
    for (const auto& col : columns) {
      ++lines;
      EXPECT_EQ(kTypeClasses.count(col.typeClass), 1u) << table << "." << col.column << ": " << col.typeClass;
      EXPECT_TRUE(seen.insert(col.column).second) << "duplicate line " << table << "." << col.column;
    }
  }
  EXPECT_GT(lines, 1500u);
  for (const char* t : {"ANIMALE", "PROPRIETARI", "MONTE", "FATARI", "LACTATIEDETAILS", "DELETEDRECORDS",
                        "OPTIONS", "HOME", "MEDICAMENTE", "PRODUCTS"}) {
    EXPECT_EQ(contract.count(t), 1u) << t;
  }
}

}  // namespace
