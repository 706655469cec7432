#include "db/fresh_farm_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/tests/fb_test_client.h"

namespace fs = std::filesystem;
using bovaris::testing::FbTestClient;
using bovaris::testing::FreshFarmDatabase;
using bovaris::testing::StarterDatabasePath;
using bovaris::testing::TempDir;

TEST(TempDir, CreatesAFolderAndRemovesItWithItsContent) {
  std::string path;
  {
    TempDir dir;
    path = dir.Path();
    ASSERT_TRUE(fs::is_directory(path));
    EXPECT_EQ(path.rfind("/tmp/bovaris_", 0), 0u);
    fs::create_directories(dir.File("a/b"));
    std::ofstream(dir.File("a/b/c.txt")) << "x";
    TempDir moved = std::move(dir);
    EXPECT_EQ(moved.Path(), path);
    EXPECT_TRUE(dir.Path().empty());
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(FreshFarmDatabase, CopiesTheStarterUnderANewNameEachTime) {
  ASSERT_TRUE(fs::is_regular_file(StarterDatabasePath())) << StarterDatabasePath();
  TempDir dir;
  const std::string first = FreshFarmDatabase(dir.Path());
  const std::string second = FreshFarmDatabase(dir.Path());
  EXPECT_EQ(first, dir.File("BovarisNE.FDB"));
  EXPECT_EQ(second, dir.File("BovarisNE_1.FDB"));
  EXPECT_EQ(fs::file_size(first), fs::file_size(StarterDatabasePath()));

  // The copies are independent of each other and of the starter.
  {
    FbTestClient a(first);
    a.Execute("UPDATE HOME SET DBVERSION = 817");
  }
  FbTestClient b(second);
  EXPECT_EQ(b.Scalar("SELECT DBVERSION FROM HOME"), "818");
  FbTestClient a(first);
  EXPECT_EQ(a.Scalar("SELECT DBVERSION FROM HOME"), "817");
}

TEST(FreshFarmDatabase, MissingFolderIsAnError) {
  EXPECT_THROW(FreshFarmDatabase("/tmp/bovaris_no_such_folder_for_tests/x"), std::runtime_error);
}

TEST(StarterDatabase, HomeRowCarriesStructureVersion818) {
  TempDir dir;
  FbTestClient db(FreshFarmDatabase(dir.Path()));
  auto rows = db.Rows("SELECT DBVERSION, UPDATEPROGRESS FROM HOME");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "818");
  EXPECT_EQ(rows[0][1], "0");
  EXPECT_EQ(db.Scalar("SELECT MON$SQL_DIALECT FROM MON$DATABASE"), "3");
  EXPECT_EQ(db.Scalar("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), "UTF8");
}
