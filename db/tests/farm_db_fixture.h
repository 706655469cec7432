// The common ground of the database tests: a fixture on a fresh copy of the
// farm database and rows written as texts.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "db/fresh_farm_db.h"
#include "db/tests/fb_test_client.h"

namespace bovaris::testing {

// A row given as texts, nullptr for NULL.
FbRow Row(std::initializer_list<const char*> values);
// Rows given as texts, nullptr for NULL.
std::vector<FbRow> Table(std::initializer_list<std::initializer_list<const char*>> rows);

// A test on its own fresh farm database in its own temp folder.
class FarmDbTest : public ::testing::Test {
 protected:
  FarmDbTest();

  // "SELECT COUNT(*) FROM table [WHERE where]".
  std::string Count(const std::string& table, const std::string& where = "");
  // Operator 1, Pop Ion (IDGLOBAL 'op-1'), whom documents and events name.
  void InsertOperator();

  TempDir dir;
  FbTestClient db;
};

}  // namespace bovaris::testing
