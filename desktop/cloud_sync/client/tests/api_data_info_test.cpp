// The endpoint settings: defaults fill blank values and are written back;
// values with blanks around them stay as read; a complete section is not
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/text/ini_file.h"
#include "db/fresh_farm_db.h"
#include "desktop/cloud_sync/client/api_data_info.h"

namespace bovaris {
namespace {

// Binary mode makes the later comparison byte for byte. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SettingsCase {
  const char* name;
  const char* ini;  // the file before Setup (nullptr: no file)
  // The three addresses expected in memory after both Setup calls.
  std::string auth, infra, remote;
  // True when at least one default had to be filled in, so the file must have been written.
  bool written;
};

TEST(ApiDataInfo, SetupFillsBlankAddressesAndWritesOnlyThen) {
  testing::TempDir dir("bovaris_api_");
  const std::string file = dir.File("Bovaris8.ini");
  // A value of only spaces and tabs counts as blank and is replaced. In "blanks around" the
  // address ends in a control character; it is not blank as a whole, so it is kept with that
  // character and the file stays untouched.
  const std::vector<SettingsCase> cases = {
      {"no file", nullptr, kDefaultApiAuthNorvaSoft, kDefaultApiInfrastructuraNorvaSoft, kDefaultApiSyncRemoteDb, true},
      {"blank auth", "[API_DATA]\nAPI_AUTH_NORVA_SOFT=  \t\nAPI_INFRASTRUCTURA_NORVA_SOFT=https://i.ro/\nAPI_SYNC_REMOTE_DB=http://h:<CLIENT_PORT>\n",
       kDefaultApiAuthNorvaSoft, "https://i.ro/", "http://h:<CLIENT_PORT>", true},
      {"blank remote", "[API_DATA]\nAPI_AUTH_NORVA_SOFT=https://a.ro/\nAPI_INFRASTRUCTURA_NORVA_SOFT=https://i.ro/\nAPI_SYNC_REMOTE_DB= \n",
       "https://a.ro/", "https://i.ro/", kDefaultApiSyncRemoteDb, true},
      {"blanks around", "[API_DATA]\nAPI_AUTH_NORVA_SOFT=https://a.ro/\x01\nAPI_INFRASTRUCTURA_NORVA_SOFT=https://i.ro/\nAPI_SYNC_REMOTE_DB=http://h:<CLIENT_PORT>\n",
       "https://a.ro/\x01", "https://i.ro/", "http://h:<CLIENT_PORT>", false},
      {"complete", "[API_DATA]\nAPI_AUTH_NORVA_SOFT=https://a.ro/\nAPI_INFRASTRUCTURA_NORVA_SOFT=https://i.ro/\nAPI_SYNC_REMOTE_DB=http://h:<CLIENT_PORT>\n",
       "https://a.ro/", "https://i.ro/", "http://h:<CLIENT_PORT>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's file, which the "no file" case depends on.
    std::filesystem::remove(file);
    if (c.ini) {
      // The temporary stream closes at the end of the statement, so the text is on disk before
      // Setup reads it.
      std::ofstream(file, std::ios::binary) << c.ini;
    }
    const std::string before = c.ini ? ReadAll(file) : "";
    // Both objects are shared by the whole process, so each Setup must overwrite what the case
    // before left.
    auto& x = TNorva_xData_ApiDataInfo::GetInstance();
    auto& r = TBovaris_RemoteDB_ApiDataInfo::GetInstance();
    // Both read the same file, and the second must keep what the first wrote: with no file, all
    // three addresses have to be there at the end.
    x.Setup(file);
    r.Setup(file);
    EXPECT_TRUE(x.Initialized());
    EXPECT_EQ(x.fAPI_AUTH_NORVA_SOFT, c.auth);
    EXPECT_EQ(x.fAPI_INFRASTRUCTURA_NORVA_SOFT, c.infra);
    EXPECT_EQ(r.fAPI_SYNC_REMOTE_DB, c.remote);
    if (c.written) {
      // Read back through a new object, so the values come from the disk and not from memory.
      const TIniFile ini(file);
      EXPECT_EQ(ini.ReadString("API_DATA", "API_AUTH_NORVA_SOFT", ""), c.auth);
      EXPECT_EQ(ini.ReadString("API_DATA", "API_INFRASTRUCTURA_NORVA_SOFT", ""), c.infra);
      EXPECT_EQ(ini.ReadString("API_DATA", "API_SYNC_REMOTE_DB", ""), c.remote);
    } else {
      EXPECT_EQ(ReadAll(file), before);
    }
  }
}

TEST(ApiDataInfo, ValidateNamesTheMissingValue) {
  auto& x = TNorva_xData_ApiDataInfo::GetInstance();
  testing::TempDir dir("bovaris_api_");
  // The file does not exist, so Setup fills in defaults and the value blanked below is the only
  // missing one.
  x.Setup(dir.File("a.ini"));
  const std::string saved = x.fAPI_INFRASTRUCTURA_NORVA_SOFT;
  // A single space must count as missing.
  x.fAPI_INFRASTRUCTURA_NORVA_SOFT = " ";
  try {
    x.Validate();
    ADD_FAILURE() << "nothing raised";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("API_INFRASTRUCTURA_NORVA_SOFT"), std::string::npos) << e.what();
  }
  // Put back because later tests use the same object.
  x.fAPI_INFRASTRUCTURA_NORVA_SOFT = saved;
}

TEST(ApiDataInfo, RemoteTemplateIsACommandLineSetting) {
  auto& r = TBovaris_RemoteDB_ApiDataInfo::GetInstance();
  // The name is accepted in capitals by one check and in small letters by the other.
  EXPECT_TRUE(r.IsCommand("API_SYNC_REMOTE_DB"));
  EXPECT_TRUE(r.IsPropertyCommand("api_sync_remote_db"));
  EXPECT_FALSE(r.IsPropertyCommand("db_server"));
  const std::string saved = r.fAPI_SYNC_REMOTE_DB;
  // Changes the value in memory, which is why the old one is saved above and restored below.
  r.UpdatePropertyValue("api_sync_remote_db", "http://x:<CLIENT_PORT>");
  EXPECT_EQ(r.fAPI_SYNC_REMOTE_DB, "http://x:<CLIENT_PORT>");
  r.fAPI_SYNC_REMOTE_DB = saved;
  // The setting belongs to the remote template's object alone; the other one must not claim it.
  EXPECT_FALSE(TNorva_xData_ApiDataInfo::GetInstance().IsPropertyCommand("api_sync_remote_db"));
}

}  // namespace
}  // namespace bovaris
