// Common ground of the updater's tests: copies of the version-800 database,
// a data module aimed at a file, its log lines, and the steps stopped at a
// version.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fstream>
#include <iterator>

#include "core/database/database_connection.h"
#include "db/tests/fb_test_client.h"
#include "db_updater/dm_main.h"

namespace bovaris::testing {

// A copy of the version-800 database in aFolder, named aName.
inline std::string Version800Database(const std::string& aFolder, const std::string& aName = "BOVARIS.FDB") {
  const std::string target = aFolder + "/" + aName;
  std::filesystem::copy_file(BOVARIS_VERSION_800_DB, target);
  std::filesystem::permissions(target,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  return target;
}

// Log lines collected from the data module's log hook.
struct TLoggedLines {
  std::vector<std::string> lines;

  // The lines logged so far with their time stamps removed.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      // "hh:nn:ss.zzz: "
      const bool stamped =
          line.size() >= 14 && line[2] == ':' && line[5] == ':' && line[8] == '.' && line[12] == ':';
      out.push_back(stamped ? line.substr(14) : line);
    }
    return out;
  }
  int Count(const std::string& aMessage) const {
    int n = 0;
    for (const std::string& m : Messages()) n += m == aMessage;
    return n;
  }
  bool Contains(const std::string& aPart) const {
    for (const std::string& m : Messages())
      if (m.find(aPart) != std::string::npos) return true;
    return false;
  }
  std::string Joined() const {
    std::string all;
    for (const std::string& m : Messages()) all += m + "\n";
    return all;
  }
};

// The data module on a file of the embedded engine (or of aServer), with
// its log lines collected.
class TUpdaterUnderTest : public TLoggedLines {
 public:
  explicit TUpdaterUnderTest(const std::string& aDatabase, const std::string& aServer = "",
                             const std::string& aUser = "SYSDBA", const std::string& aPassword = "") {
    dm.OriginalConnection.SetDB_TYPEOF(dbFIREBIRD);
    dm.OriginalConnection.SetDB_SERVER(aServer);
    dm.OriginalConnection.SetDB_DATABASE(aDatabase);
    dm.OriginalConnection.SetDB_USER(aUser);
    dm.OriginalConnection.SetDB_PASS(aPassword);
    dm.edDB_SERVER = aServer;
    dm.edDB_DATABASE = aDatabase;
    dm.edDB_USER = aUser;
    dm.edDB_PASS = aPassword;
    dm.upgradeDatabaseName = aDatabase;
    dm.hooks.appendLogLine = [this](const std::string& aLine) { lines.push_back(aLine); };
  }

  TdmMain dm;
};

// The names of a folder's entries, sorted (none when it does not exist).
inline std::vector<std::string> FilesIn(const std::string& aFolder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(aFolder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// MON$SHUTDOWN_MODE of the database ("0" online).
inline std::string ShutdownModeOf(const std::string& aDatabase) {
  FbTestClient db(aDatabase);
  return *db.Scalar("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE");
}

inline std::string FileText(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline int DBVersionOf(const std::string& aDatabase) {
  FbTestClient db(aDatabase);
  return std::stoi(*db.Scalar("SELECT DBVERSION FROM HOME"));
}

}  // namespace bovaris::testing
