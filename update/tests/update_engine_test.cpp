// The update engine against a local HTTPS download host: the version file,
// the decision of each target, the verified download, the installation by
// kind, the order of an update run and the machine-wide download lock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "core/database/database_connection.h"
#include "update/download.h"
#include "update/platform.h"
#include "update/service_control.h"
#include "update/tests/download_host.h"
#include "update/tests/update_test_support.h"
#include "update/update_helper.h"
#include "update/update_manager.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadFile;
using testing::TDownloadHost;
using testing::VersionedScript;
using TFault = TDownloadHost::TFault;

// Gives a test its own data, lock, Firebird and install folders under one temporary folder, plus a
// local download host. Tests put programs into the install folder, publish versions on the host
// and then run the manager's sequence: add targets, load the version file, check, download,
// update.
class UpdateEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("BOVARIS_DATA_ROOT", (dir / "data").c_str(), 1);
    ::setenv("BOVARIS_LOCK_DIR", (dir / "lock").c_str(), 1);
    ::setenv("FIREBIRD", (dir / "firebird").c_str(), 1);
    fs::create_directories(install);
    fs::create_directories(dir / "firebird/UDF");
    // The host settings are a process-wide object handed out by reference. The old values are kept
    // here and written back in TearDown.
    savedHost = UpdateHostSettings();
    // The host's certificate comes from the test authority, so that authority has to be configured
    // for the TLS connection to be accepted.
    UpdateHostSettings() = {host.Url(), testing::TestAuthority().ca()};
  }
  void TearDown() override {
    UpdateHostSettings() = savedHost;
    // Resets the name set by the service tests; otherwise a later test would still treat that unit
    // as its own.
    SetOwnServiceName("");
  }

  std::string Installed(const std::string& name) const { return install + name; }
  // Writes a script that reports the given version, which GetAppVersion reads back. A newly
  // created file has no execute permission, hence the chmod.
  void Install(const std::string& name, const std::string& version, const std::string& body = "exit 0\n") {
    std::ofstream(Installed(name), std::ios::binary) << VersionedScript(version, body);
    ::chmod(Installed(name).c_str(), 0755);
  }
  // Publishes a new version of a target and adds it to the version file.
  void Publish(std::uint8_t id, const std::string& name, const std::string& version, TFault fault = TFault::None,
               const std::string& body = "exit 0\n") {
    // Merges the entries of this target into those published before, then the whole version file
    // is written again. Calling Publish for several targets therefore leaves them all listed.
    versions.update(host.Publish(id, name, version, VersionedScript(version, body), dir.path, fault));
    host.PutVersionFile(versions);
  }
  std::string Archive(std::uint8_t id, const std::string& name, const std::string& version) {
    return "/download/bovaris/update8/" + GetUpdateTargetServerFolder(id) + "/" + version + "/" +
           fs::path(name).stem().string() + ".zip";
  }
  // Counts only GET requests for exactly this path, so a request with another method, such as one
  // asking for the size, is not taken for a download.
  int Gets(const std::string& path) {
    int n = 0;
    for (const auto& r : host.Requests()) n += r.method == "GET" && r.target == path;
    return n;
  }
  TObjectUpdateHelper& Add(TUpdateManager& m, std::uint8_t id) { return m.AddObject(GetUpdateTargetInfo(install, id)); }

  testing::TLogCapture log;
  testing::ScopedEnv env{"BOVARIS_DATA_ROOT", "BOVARIS_LOCK_DIR", "FIREBIRD"};
  testing::TempDir dir{"bovaris_update_engine_"};
  // Initialized from dir, so it must stay declared after it. The trailing slash is needed because
  // program names are appended directly.
  std::string install = dir / "install/";
  TDownloadHost host;
  TJSONValue versions = TJSONValue::object();
  TUpdateHostSettings savedHost;
};

TEST_F(UpdateEngineTest, OnlyTheNewerDesktopProgramIsDownloadedAndInstalled) {
  Install("Bovaris", "8.0.1.15", "echo old\n");
  Install("UpdateBovaris", "8.0.1.3");
  Install("BovarisCoreManagerGuardianService", "8.0.1.0");
  Publish(1, "Bovaris", "8.0.1.16", TFault::None, "echo new\n");
  Publish(5, "UpdateBovaris", "8.0.1.3");
  Publish(3, "BovarisCoreManagerGuardianService", "8.0.1.0");

  TUpdateManager m;
  // The items keep the order in which they are added: index 0 is target 1, index 1 is target 3 and
  // index 2 is target 5.
  for (std::uint8_t id : {1, 3, 5}) Add(m, id);
  m.LoadInfoDataFromServer(GetVersionFileUrl());
  m.CheckAll();
  ASSERT_TRUE(m.IS_ALL_VERSIONS_CHECKED());
  EXPECT_TRUE(m.IS_ONE_FILE_NEED_UPDATE());
  EXPECT_FALSE(m.IS_ALL_FILES_DOWNLOADED());
  const auto& items = m.Items();
  EXPECT_EQ(items[0]->INFO_STATUS(), "necesar download");
  EXPECT_TRUE(items[0]->NEED_UPDATE());
  for (int i : {1, 2}) {
    EXPECT_EQ(items[i]->INFO_STATUS(), "nu necesita update") << items[i]->SHORT_NAME_NO_EXE();
    EXPECT_FALSE(items[i]->NEED_UPDATE());
  }

  m.DownloadAll();
  EXPECT_EQ(items[0]->INFO_STATUS(), "fisier descarcat");
  // Targets that need no download do not hold this back: two of the three were never fetched, yet
  // the answer is true.
  EXPECT_TRUE(m.IS_ALL_FILES_DOWNLOADED());
  EXPECT_EQ(Gets(Archive(1, "Bovaris", "8.0.1.16")), 1);
  EXPECT_EQ(Gets(Archive(5, "UpdateBovaris", "8.0.1.3")), 0);

  ASSERT_TRUE(m.UpdateAll());
  EXPECT_EQ(GetAppVersion(Installed("Bovaris")), "8.0.1.16");
  EXPECT_NE(ReadFile(Installed("Bovaris")).find("echo new"), std::string::npos);
  // The replaced program is kept beside the new one under the suffix .upgrade_old.
  EXPECT_NE(ReadFile(Installed("Bovaris.upgrade_old")).find("echo old"), std::string::npos);
  EXPECT_NE(fs::status(Installed("Bovaris")).permissions() & fs::perms::owner_exec, fs::perms::none);
  // Checked again after the installation.
  EXPECT_EQ(items[0]->INFO_STATUS(), "nu necesita update");
  EXPECT_FALSE(m.IS_ONE_FILE_NEED_UPDATE());

  // A later run finds the archive by its digest and downloads nothing.
  Install("Bovaris", "8.0.1.15");
  TUpdateManager again;
  Add(again, 1);
  again.LoadInfoDataFromServer(GetVersionFileUrl());
  again.CheckAll();
  EXPECT_EQ(again.Items()[0]->INFO_STATUS(), "fisier descarcat");
  again.DownloadAll();
  // Still 1, the download of the first run: the second manager reached the downloaded status in
  // CheckAll already.
  EXPECT_EQ(Gets(Archive(1, "Bovaris", "8.0.1.16")), 1);
}

// Takes one target through check, download and installation for each kind of published state, and
// compares the status after every step with the version left on disk.
TEST_F(UpdateEngineTest, WhatATargetDecidesAndWhatItsInstallationDoes) {
  struct Case {
    const char* name;
    const char* installed;
    const char* published;  // "" : not in the version file
    TFault fault;
    bool noHash;
    const char* statusAfterCheck;
    const char* statusAfterDownload;
    const char* installError;  // "" : DoUpdate answers true
    const char* versionAfter;
  };
  // The path contains the temporary folder, so this message is built at run time and replaces the
  // table's error text for the MissingMember case.
  const std::string missing = "Source file " + dir.path + "data/NorvaSoft/Bovaris8/Update/Install/Bovaris does not exist on disk!";
  // A wrong or truncated archive does not make DownloadAll raise; the status stays at "necesar
  // download" and the installation then refuses. An archive without its program passes the digest
  // check and fails only during installation. In the first three cases UpdateAll answers true and
  // leaves the installed program alone.
  const Case cases[] = {
      {"not published", "8.0.1.15", "", TFault::None, false, "lipsa server", "lipsa server", "", "8.0.1.15"},
      {"published without a digest", "8.0.1.15", "8.0.1.16", TFault::None, true, "lipsa server", "lipsa server", "",
       "8.0.1.15"},
      {"installed is newer", "8.0.1.17", "8.0.1.16", TFault::None, false, "verificare necesara",
       "verificare necesara", "", "8.0.1.17"},
      {"wrong digest", "8.0.1.15", "8.0.1.16", TFault::WrongHash, false, "necesar download", "necesar download",
       "File must be downloaded before applying the update", "8.0.1.15"},
      {"truncated archive", "8.0.1.15", "8.0.1.16", TFault::Truncated, false, "necesar download",
       "necesar download", "File must be downloaded before applying the update", "8.0.1.15"},
      {"archive without its program", "8.0.1.15", "8.0.1.16", TFault::MissingMember, false, "necesar download",
       "fisier descarcat", "", "8.0.1.15"},
      {"verified", "8.0.1.15", "8.0.1.16", TFault::None, false, "necesar download", "fisier descarcat", "",
       "8.0.1.16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases publish the same version, and an archive left by an earlier case could be
    // found by its digest and skip the download under test.
    fs::remove_all(dir / "data");
    versions = TJSONValue::object();
    host.PutVersionFile(versions);
    Install("Bovaris", c.installed);
    if (*c.published) {
      Publish(1, "Bovaris", c.published, c.fault);
      if (c.noHash) {
        // Leaves the version entry in place without its digest. Publish has already written the
        // complete file, so it must be put on the host again after the removal.
        versions.erase("Bovaris_HASH");
        host.PutVersionFile(versions);
      }
    }
    TUpdateManager m;
    TObjectUpdateHelper& t = Add(m, 1);
    m.LoadInfoDataFromServer(GetVersionFileUrl());
    m.CheckAll();
    EXPECT_EQ(t.INFO_STATUS(), c.statusAfterCheck);
    m.DownloadAll();
    EXPECT_EQ(t.INFO_STATUS(), c.statusAfterDownload);
    // The MissingMember row has an empty error text in the table, which would otherwise mean
    // success, so the case is recognized by its fault.
    const std::string expected = c.fault == TFault::MissingMember ? missing : c.installError;
    if (expected.empty())
      EXPECT_TRUE(m.UpdateAll());
    else
      EXPECT_EQ(ErrorOf([&] { m.UpdateAll(); }), expected);
    EXPECT_EQ(GetAppVersion(Installed("Bovaris")), c.versionAfter);
    // Whatever the outcome, no partial download may be left beside the archive.
    EXPECT_FALSE(fs::exists(t.TEMP_FULL_ZIP_NAME() + ".part"));
  }
}

// Walks through the preconditions in their order: a helper needs Setup, then the server
// information, then a finished download, and each missing step has its own message. It also covers
// duplicate and unknown targets and unusable version files.
TEST_F(UpdateEngineTest, StepsOutOfOrderAndTheTargetList) {
  Install("Bovaris", "8.0.1.15");
  TObjectUpdateHelper lone;
  EXPECT_EQ(ErrorOf([&] { lone.CheckVersion("{}"); }), "Setup must be executed before using the update helper");
  EXPECT_EQ(ErrorOf([&] { lone.DownloadUpdate(); }), "Setup must be executed before using the update helper");
  lone.Setup(GetUpdateTargetInfo(install, 1));
  EXPECT_EQ(lone.INFO_STATUS(), "verificare necesara");
  EXPECT_EQ(ErrorOf([&] { lone.DownloadUpdate(); }), "Server JSON must be passed before proceeding");
  EXPECT_EQ(ErrorOf([&] { lone.DoUpdate(); }), "Server JSON must be passed before proceeding");

  TUpdateManager m;
  Add(m, 1);
  EXPECT_EQ(ErrorOf([&] { Add(m, 1); }), "Update object already exists for " + Installed("Bovaris"));
  TAppClientInfoUpdate other = GetUpdateTargetInfo(dir / "elsewhere/", 1);
  // Another folder and another letter case do not make a different target, so this is refused as a
  // duplicate of the one added above.
  other.FULL_NAME = dir / "elsewhere/BOVARIS";
  EXPECT_EQ(ErrorOf([&] { m.AddObject(other); }), "Update object already exists for " + other.FULL_NAME);
  EXPECT_EQ(ErrorOf([&] { m.RemoveObject("UpdateBovaris"); }), "Update object does not exist for UpdateBovaris");
  // The name is matched without regard to case: "bovaris" removes Bovaris.
  m.RemoveObject("bovaris");
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(ErrorOf([&] { GetUpdateTargetInfo(install, 6); }), "Invalid update target 6!");

  // The version file: none, empty, not JSON, not an object, unreachable.
  Add(m, 1);
  EXPECT_EQ(ErrorOf([&] { m.CheckAll(); }), "Invalid Server Info!");
  m.SetInfoServer("not json");
  EXPECT_EQ(ErrorOf([&] { m.CheckAll(); }), "Invalid JSON");
  // Well-formed JSON, but an array holds no named entries, so it is refused with the same message
  // as text that does not parse.
  m.SetInfoServer("[1,2]");
  EXPECT_EQ(ErrorOf([&] { m.CheckAll(); }), "Invalid JSON");
  host.Remove("/download/bovaris/update8/newVersion.txt");
  EXPECT_EQ(ErrorOf([&] { m.LoadInfoDataFromServer(GetVersionFileUrl()); }),
            "GetUrlAsString error (" + GetVersionFileUrl() + "): Failed to GET " + GetVersionFileUrl() +
                " (Status 404)");
  // An empty version file loads without an error and is rejected only by CheckAll, whereas the
  // missing file above already fails while loading.
  host.Put("/download/bovaris/update8/newVersion.txt", "");
  m.LoadInfoDataFromServer(GetVersionFileUrl());
  EXPECT_EQ(ErrorOf([&] { m.CheckAll(); }), "Invalid Server Info!");

  // Checked, a download needed but not done.
  Publish(1, "Bovaris", "8.0.1.16");
  m.LoadInfoDataFromServer(GetVersionFileUrl());
  m.CheckAll();
  EXPECT_EQ(ErrorOf([&] { m.Items()[0]->DoUpdate(); }), "File must be downloaded before applying the update");
}

TEST_F(UpdateEngineTest, AnArchiveReplacedAfterItsCheckIsNotInstalled) {
  Install("Bovaris", "8.0.1.15");
  Publish(1, "Bovaris", "8.0.1.16");
  TUpdateManager m;
  TObjectUpdateHelper& t = Add(m, 1);
  m.LoadInfoDataFromServer(GetVersionFileUrl());
  m.CheckAll();
  m.DownloadAll();
  ASSERT_EQ(t.INFO_STATUS(), "fisier descarcat");
  // The replacement is a well-formed archive with a higher version, so only its digest gives it
  // away. UpdateAll has to compare the digest again and cannot rely on the status set by
  // DownloadAll.
  std::ofstream(t.TEMP_FULL_ZIP_NAME(), std::ios::binary)
      << testing::MakeArchive(dir.path, "Bovaris", VersionedScript("8.0.1.99", "echo other\n"));
  EXPECT_EQ(ErrorOf([&] { m.UpdateAll(); }), "File must be downloaded before applying the update");
  EXPECT_EQ(GetAppVersion(Installed("Bovaris")), "8.0.1.15");
}

TEST_F(UpdateEngineTest, AnArchiveMissingOnTheHostIsNamed) {
  Install("Bovaris", "8.0.1.15");
  Publish(1, "Bovaris", "8.0.1.16");
  host.Remove(Archive(1, "Bovaris", "8.0.1.16"));
  TUpdateManager m;
  TObjectUpdateHelper& t = Add(m, 1);
  m.LoadInfoDataFromServer(GetVersionFileUrl());
  m.CheckAll();
  // A missing archive makes DownloadAll raise and name the address, unlike a damaged one, which
  // only leaves the status unchanged.
  EXPECT_EQ(ErrorOf([&] { m.DownloadAll(); }), "Fisierul " + t.HTTP_SERVER_FULL_NAME() + " nu exista pe server!");
  EXPECT_EQ(t.HTTP_SERVER_FULL_NAME(), host.Url() + "download/bovaris/update8/bovaris/8.0.1.16/Bovaris.zip");
  EXPECT_EQ(t.FTP_SERVER_FULL_NAME(), "public_html/download/bovaris/update8/bovaris/8.0.1.16/Bovaris.zip");
}

TEST_F(UpdateEngineTest, AServerWithoutTheConfiguredAuthorityIsRefused) {
  Install("Bovaris", "8.0.1.15");
  Publish(1, "Bovaris", "8.0.1.16");
  // Takes away the authority that signed the host's certificate, so the client cannot verify the
  // server.
  UpdateHostSettings().CA_FILE = "";
  TUpdateManager m;
  Add(m, 1);
  EXPECT_TRUE(ErrorOf([&] { m.LoadInfoDataFromServer(GetVersionFileUrl()); })
                  .starts_with("GetUrlAsString error (" + GetVersionFileUrl() + "): "));
  std::int64_t size = 0;
  // Url() ends in a slash and the archive path begins with one, so the first character is cut off.
  // The size query reports the refusal as false instead of raising.
  EXPECT_FALSE(GetRemoteFileSize(host.Url() + Archive(1, "Bovaris", "8.0.1.16").substr(1), size));
  // The connection fails during the TLS handshake, before any HTTP request is sent, so the host
  // has recorded nothing.
  EXPECT_TRUE(host.Requests().empty());
}

TEST_F(UpdateEngineTest, UpdateAllGoesInInstallationOrderAndStopsAtAFailure) {
  // Every target newer on the host; the services are not installed yet, so
  // they are only copied into place.
  const std::pair<std::uint8_t, const char*> targets[] = {
      {1, "Bovaris"},      {2, "BovarisCoreManagerService"}, {3, "BovarisCoreManagerGuardianService"},
      {4, "UpdateBovarisDatabase"}, {5, "UpdateBovaris"}, {50, "norvaSoftFirebird.so"}};
  for (const auto& [id, name] : targets)
    Publish(id, name, id == 4 ? "1.0.818.2" : "8.0.1.16", TFault::None, id == 4 ? "exit 1\n" : "exit 0\n");
  // Runs a complete update and returns the names in the order their hooks were called. The hook of
  // the target named by failing answers false, which ends the run; an empty name lets it go
  // through to the end.
  const auto run = [&](const std::string& failing) {
    std::vector<std::string> order;
    TUpdateManager m;
    for (const auto& [id, name] : targets) {
      TObjectUpdateHelper& t = Add(m, id);
      t.SetOnBeforeUpdate([&order, failing](TObjectUpdateHelper& h) {
        // Recorded before the answer is given, so the refusing target is the last name in the
        // list.
        order.push_back(h.SHORT_NAME_NO_EXE());
        return h.SHORT_NAME_NO_EXE() != failing;
      });
    }
    m.LoadInfoDataFromServer(GetVersionFileUrl());
    m.CheckAll();
    m.DownloadAll();
    EXPECT_TRUE(m.IS_ALL_FILES_DOWNLOADED());
    const bool ok = m.UpdateAll();
    EXPECT_EQ(ok, failing.empty());
    return order;
  };
  // The targets were added as 1, 2, 3, 4, 5, 50 but are installed as 4, 50, 1, 2, 3, 5, so the
  // order does not follow the list. The refusal at Bovaris stops the run before the services.
  EXPECT_EQ(run("Bovaris"), (std::vector<std::string>{"UpdateBovarisDatabase", "norvaSoftFirebird", "Bovaris"}));
  EXPECT_FALSE(fs::exists(Installed("BovarisCoreManagerService")));
  EXPECT_EQ(GetAppVersion(dir / "firebird/UDF/norvaSoftFirebird.so"), "8.0.1.16");
  // The first run installed these two at the published version. Removing them makes all six
  // targets due again, which the complete order below depends on.
  fs::remove(Installed("UpdateBovarisDatabase"));
  fs::remove(dir / "firebird/UDF/norvaSoftFirebird.so");
  EXPECT_EQ(run(""), (std::vector<std::string>{"UpdateBovarisDatabase", "norvaSoftFirebird", "Bovaris",
                                               "BovarisCoreManagerService", "BovarisCoreManagerGuardianService",
                                               "UpdateBovaris"}));
  for (const auto& [id, name] : targets) {
    // Target 50 is installed into Firebird's UDF folder, not into the install folder.
    const std::string file = id == 50 ? dir / "firebird/UDF/norvaSoftFirebird.so" : Installed(name);
    EXPECT_EQ(GetAppVersion(file), id == 4 ? "1.0.818.2" : "8.0.1.16") << name;
  }
}

// ---- The database target --------------------------------------------------------

class DatabaseTargetTest : public UpdateEngineTest {
 protected:
  // A SQLite farm database whose HOME row holds the version.
  std::string Database(int version) {
    // The version is part of the file name, so databases of different versions do not share a
    // file: 817 gives farm_817.db.
    const std::string file = dir / ("farm_" + std::to_string(version) + ".db");
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // The DELETE keeps the table at exactly one row when the same version is prepared twice.
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS HOME (DBVERSION INTEGER); DELETE FROM HOME;", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db, ("INSERT INTO HOME VALUES (" + std::to_string(version) + ")").c_str(), nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    return file;
  }
  std::string Encoded(const std::string& file) {
    TDatabaseConnection c;
    c.SetDB_TYPEOF(TDB_TYPEOF::dbSQLITE);
    c.SetDB_DATABASE(file);
    c.SetDB_USER("SYSDBA");
    c.SetDB_PASS("parola-secreta-db");
    return c.ENCODED_JSON_INFO();
  }
  // The updater records its arguments and its standard input, prints a line
  // and ends with the code.
  std::string Updater(int code) {
    // Both files go beside the data folder, not into it, so clearing that folder between cases
    // does not remove them. cat reads standard input to its end, so the complete input is
    // captured.
    return "echo \"$@\" > '" + dir.path + "updater_args'\ncat > '" + dir.path +
           "updater_input'\necho updater output\nexit " + std::to_string(code) + "\n";
  }
  TObjectUpdateHelper& AddDatabase(TUpdateManager& m, const std::string& encoded) {
    TAppClientInfoUpdate info = GetUpdateTargetInfo(install, 4);
    // Set before AddObject, since the target takes its database connection from this information.
    info.ENCODED_DB_INFO = encoded;
    return m.AddObject(info);
  }
};

TEST_F(DatabaseTargetTest, TheDatabaseVersionDecidesAtTheSameUpdaterVersion) {
  struct Case {
    int dbVersion;
    const char* status;
    bool needUpdate;
  };
  for (const Case& c : {Case{818, "nu necesita update", false}, Case{817, "necesar download", true},
                        Case{820, "versiune superioara", false}}) {
    SCOPED_TRACE(c.dbVersion);
    fs::remove_all(dir / "data");
    Install("UpdateBovarisDatabase", "1.0.818.4", Updater(1));
    Publish(4, "UpdateBovarisDatabase", "1.0.818.4", TFault::None, Updater(1));
    TUpdateManager m;
    TObjectUpdateHelper& t = AddDatabase(m, Encoded(Database(c.dbVersion)));
    m.LoadInfoDataFromServer(GetVersionFileUrl());
    m.CheckAll();
    EXPECT_EQ(t.INFO_STATUS(), c.status);
    EXPECT_EQ(t.NEED_UPDATE(), c.needUpdate);
    EXPECT_EQ(t.LOCAL_DB_VERSION(), std::to_string(c.dbVersion));
    m.DownloadAll();
    EXPECT_TRUE(m.UpdateAll());
    // The script writes this file when it runs, so its existence tells whether the updater was
    // started.
    EXPECT_EQ(fs::exists(dir / "updater_args"), c.needUpdate);
    // Removed so that the next case does not see the trace of this one; nothing happens if the
    // file is not there.
    fs::remove(dir / "updater_args");
  }
}

TEST_F(DatabaseTargetTest, TheUpdaterGetsTheConnectionOnItsInputAndItsExitCodeIsRead) {
  const std::string encoded = Encoded(Database(817));
  struct Case {
    int code;
    std::string error;
  };
  // Exit code 1 is the success of the updater. 10 and 11 have messages of their own, and another
  // code such as 12 is reported with its number and the printed output.
  const Case cases[] = {
      {1, ""},
      {10, "Procesul de upgrade al bazei de date este incomplet!"},
      {11, "Baza de date se afla deja in starea de upgrade!"},
      {12, "Programul de upgrade a returnat un cod de eroare necunoscut (12). Output:\r\nupdater output\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fs::remove_all(dir / "data");
    // Puts the older updater back for each case, so the program itself is due for replacement and
    // not just the database.
    Install("UpdateBovarisDatabase", "1.0.818.1", Updater(c.code));
    Publish(4, "UpdateBovarisDatabase", "1.0.818.4", TFault::None, Updater(c.code));
    TUpdateManager m;
    AddDatabase(m, encoded);
    m.LoadInfoDataFromServer(GetVersionFileUrl());
    m.CheckAll();
    m.DownloadAll();
    if (c.error.empty())
      EXPECT_TRUE(m.UpdateAll());
    else
      EXPECT_EQ(ErrorOf([&] { m.UpdateAll(); }), c.error);
    // The new updater is in place even when its run reports an error, so it is installed before it
    // is started.
    EXPECT_EQ(GetAppVersion(Installed("UpdateBovarisDatabase")), "1.0.818.4");
    // The single argument is a dash; the connection information goes through standard input and so
    // does not appear on the command line, where other processes could read it.
    EXPECT_EQ(ReadFile(dir / "updater_args"), "-\n");
    EXPECT_EQ(ReadFile(dir / "updater_input"), encoded);
  }
}

TEST_F(DatabaseTargetTest, AnUnreadableDatabaseIsReportedAndNotUpdated) {
  Install("UpdateBovarisDatabase", "1.0.818.4", Updater(1));
  Publish(4, "UpdateBovarisDatabase", "1.0.818.4", TFault::None, Updater(1));
  TUpdateManager m;
  // The folder does not exist, so the database cannot be opened. The updater versions are equal,
  // which leaves the decision to the database version that cannot be read.
  TObjectUpdateHelper& t = AddDatabase(m, Encoded(dir / "no/such/folder/farm.db"));
  m.LoadInfoDataFromServer(GetVersionFileUrl());
  m.CheckAll();
  EXPECT_FALSE(t.NEED_UPDATE());
  EXPECT_FALSE(t.NEED_DOWNLOAD());
  // CheckAll does not raise for this target. The failure is kept in its status and last error, and
  // the later steps pass over it, which is why UpdateAll still answers true.
  EXPECT_EQ(t.INFO_STATUS(), "eroare baza de date");
  EXPECT_FALSE(t.LAST_ERROR().empty());
  m.DownloadAll();
  EXPECT_TRUE(m.UpdateAll());
  EXPECT_FALSE(fs::exists(dir / "updater_args"));
}

// ---- Services -------------------------------------------------------------------

class ServiceTargetTest : public UpdateEngineTest {
 protected:
  void SetUp() override {
    // The base goes first because it creates the install folder and configures the host that the
    // lines below use.
    UpdateEngineTest::SetUp();
    services = std::make_shared<TMemoryServiceManager>();
    SetServiceManager(services);
    for (const char* name : {"BovarisCoreManagerService", "BovarisCoreManagerGuardianService"}) {
      const std::string unit = std::string(name) == "BovarisCoreManagerService" ? "BovarisCoreManager_1"
                                                                                 : "BovarisCoreManagerGuardian_1";
      // The registered command has a quoted path and an argument, so the program file has to be
      // extracted from it. The unit starts out running, which makes a stop and a start necessary
      // for its replacement.
      services->Add(unit, "\"" + Installed(name) + "\" --foreground", SERVICE_RUNNING);
      // The program itself tells which unit it belongs to: called with print_service_name it
      // prints the unit name. The line ends in CR LF, which must be trimmed before the name is
      // used.
      const std::string body = "[ \"$1\" = print_service_name ] && printf '" + unit + "\\r\\n' && exit 0\n";
      Install(name, "8.0.1.0", body);
      Publish(name == std::string("BovarisCoreManagerService") ? 2 : 3, name, "8.0.1.1", TFault::None, body);
    }
  }
  void TearDown() override {
    SetServiceManager(std::make_shared<TSystemdServiceManager>());
    UpdateEngineTest::TearDown();
  }
  std::shared_ptr<TMemoryServiceManager> services;
};

TEST_F(ServiceTargetTest, AServiceIsReplacedAndRestartedAndTheOwnUnitLast) {
  // Makes the test process count as running inside this unit. Stopping it in the middle of an
  // update would end the updater as well.
  SetOwnServiceName("BovarisCoreManager_1");
  TUpdateManager m;
  Add(m, 2);
  TObjectUpdateHelper& guardian = Add(m, 3);
  // -1 cannot be a real count, so the later comparison with 0 also proves that the hook was
  // called.
  int restartsSeenByGuardian = -1;
  guardian.SetOnBeforeUpdate([&](TObjectUpdateHelper&) {
    // The guardian is installed after the service, so a count of 0 at this point shows that the
    // restart was put off and not done together with the replacement of the file.
    restartsSeenByGuardian = services->Get("BovarisCoreManager_1").restartRequests;
    return true;
  });
  m.LoadInfoDataFromServer(GetVersionFileUrl());
  m.CheckAll();
  m.DownloadAll();
  ASSERT_TRUE(m.UpdateAll());

  const auto g = services->Get("BovarisCoreManagerGuardian_1");
  EXPECT_EQ(g.stopRequests, 1);
  EXPECT_EQ(g.startRequests, 1);
  EXPECT_EQ(g.state, SERVICE_RUNNING);
  EXPECT_EQ(GetAppVersion(Installed("BovarisCoreManagerGuardianService")), "8.0.1.1");
  EXPECT_EQ(GetAppVersion(Installed("BovarisCoreManagerGuardianService.upgrade_old")), "8.0.1.0");

  // Its own unit: replaced, never stopped, restarted once after every target.
  const auto own = services->Get("BovarisCoreManager_1");
  EXPECT_EQ(GetAppVersion(Installed("BovarisCoreManagerService")), "8.0.1.1");
  EXPECT_EQ(own.stopRequests, 0);
  EXPECT_EQ(own.startRequests, 0);
  EXPECT_EQ(own.restartRequests, 1);
  EXPECT_EQ(restartsSeenByGuardian, 0);
  // The pending mark is cleared once the restart has been requested, so a later run does not
  // repeat it.
  EXPECT_FALSE(IsOwnServiceRestartPending());
}

TEST_F(ServiceTargetTest, AServiceWithoutANameIsNotTouched) {
  // This script ignores print_service_name and prints no unit name. The update is refused before
  // the unit is stopped and before the file is replaced, so the running service is left as it was.
  Install("BovarisCoreManagerGuardianService", "8.0.1.0", "exit 0\n");
  TUpdateManager m;
  Add(m, 3);
  m.LoadInfoDataFromServer(GetVersionFileUrl());
  m.CheckAll();
  m.DownloadAll();
  EXPECT_EQ(ErrorOf([&] { m.UpdateAll(); }),
            "Serviciul corespunzator programului BovarisCoreManagerGuardianService nu poate fi actualizat deoarece "
            "nu are un nume valid!");
  EXPECT_EQ(services->Get("BovarisCoreManagerGuardian_1").stopRequests, 0);
  EXPECT_EQ(GetAppVersion(Installed("BovarisCoreManagerGuardianService")), "8.0.1.0");
}

// ---- The download lock and the progress ----------------------------------------

TEST_F(UpdateEngineTest, ASecondProcessWaitsForTheDownloadLock) {
  Install("Bovaris", "8.0.1.15");
  Publish(1, "Bovaris", "8.0.1.16");
  fs::create_directories(dir / "lock");
  const std::string lockFile = DownloadLockFileName();
  // The first taker makes the lock file, open to every user.
  TUpdateManager().DownloadAll();
  // Two pipes keep the processes in step: the child writes to ready once it holds the lock, and
  // waits on release before it ends, which frees the lock.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  // A separate process is needed to act as the second instance. The child leaves through _exit, so
  // TearDown and the fixture's destructors do not run a second time in it.
  const pid_t child = ::fork();
  if (child == 0) {
    // Holds the lock until the test lets it go.
    const int fd = ::open(lockFile.c_str(), O_RDONLY);
    ::flock(fd, LOCK_EX);
    (void)::write(ready[1], "x", 1);
    char go;
    (void)::read(release[0], &go, 1);
    ::_exit(0);
  }
  char c;
  // Blocks until the child has the lock; without this the manager could take it first and find
  // nothing to wait for.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  TUpdateManager m;
  TObjectUpdateHelper& t = Add(m, 1);
  m.LoadInfoDataFromServer(GetVersionFileUrl());
  m.CheckAll();
  // Held the whole time of a short wait.
  m.LockTimeoutMs = 200;
  EXPECT_EQ(ErrorOf([&] { m.DownloadAll(); }),
            "Timeout: o alta instanta Bovaris nu a eliberat mutex-ul de download in 10 minute!");
  // A timeout leaves the target as it was, so the same manager can try again below.
  EXPECT_EQ(t.INFO_STATUS(), "necesar download");

  // 600000 ms are the ten minutes named in the timeout message, far longer than the half second
  // the lock is still held.
  m.LockTimeoutMs = 600000;
  log.Drain();
  // The attempt that timed out may have logged this line too, so the count is taken as a base and
  // only the difference is checked.
  const int before = log.Count("Asteptare acces exclusiv pentru download...");
  // Written by the releasing thread and read here only after join, so the two accesses cannot
  // overlap.
  std::chrono::steady_clock::time_point releasedAt;
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Taken before the byte is sent, so the lock cannot have been freed earlier than this time.
    // Taken afterwards, the comparison with the end of the download could fail by chance.
    releasedAt = std::chrono::steady_clock::now();
    (void)::write(release[1], "x", 1);
  });
  m.DownloadAll();
  const auto downloadedAt = std::chrono::steady_clock::now();
  releaser.join();
  EXPECT_GT(downloadedAt, releasedAt);
  EXPECT_EQ(t.INFO_STATUS(), "fisier descarcat");
  int status = 0;
  ::waitpid(child, &status, 0);
  log.Drain();
  // One message for the whole wait, however often the lock is tried in that time.
  EXPECT_EQ(log.Count("Asteptare acces exclusiv pentru download...") - before, 1);
  struct stat st {};
  ASSERT_EQ(::stat(DownloadLockFileName().c_str(), &st), 0);
  // Read and write for everybody, so instances of other users can open the same file. A usual
  // umask of 022 would reduce 0666 to 0644, so the mode must not be left to it.
  EXPECT_EQ(st.st_mode & 0777, 0666u);
}

// Records the byte count and the total at each refresh during a download. It keeps a reference to
// its target and so must not outlive it.
class RecordingView : public IUpdateTargetView {
 public:
  explicit RecordingView(TObjectUpdateHelper& t) : fTarget(t) {}
  void UpdateUI() override {
    if (fTarget.IN_DOWNLOAD()) seen.emplace_back(fTarget.DOWNLOADED_BYTES(), fTarget.DOWNLOAD_TOTAL());
    ++refreshes;
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;
  int refreshes = 0;

 private:
  TObjectUpdateHelper& fTarget;
};

TEST_F(UpdateEngineTest, AViewFollowsTheDownloadedBytes) {
  Install("Bovaris", "8.0.1.15");
  Publish(1, "Bovaris", "8.0.1.16", TFault::Slow, "echo " + std::string(200000, 'x') + "\n");
  RecordingView* view = nullptr;
  // The manager calls this function to create the view of a target and takes over its ownership.
  // The plain pointer kept for the checks is valid only as long as the manager holds the view.
  TUpdateManager m([&](TObjectUpdateHelper& t) {
    auto v = std::make_unique<RecordingView>(t);
    view = v.get();
    return v;
  });
  Add(m, 1);
  m.LoadInfoDataFromServer(GetVersionFileUrl());
  m.CheckAll();
  m.DownloadAll();
  ASSERT_NE(view, nullptr);
  // Stops the test here if there are too few records, because back() below must not be called on
  // an empty list.
  ASSERT_GE(view->seen.size(), 3u);
  const std::int64_t total = view->seen.back().second;
  EXPECT_GT(total, 0);
  bool partial = false;
  for (std::size_t i = 1; i < view->seen.size(); ++i) {
    EXPECT_GE(view->seen[i].first, view->seen[i - 1].first);
    // Looks for a value strictly between 0 and the total. Refreshing only at the start and at the
    // end would give just those two values and fail the check.
    partial = partial || (view->seen[i].first > 0 && view->seen[i].first < total);
  }
  EXPECT_TRUE(partial);
  EXPECT_EQ(m.Items()[0]->INFO_STATUS(), "fisier descarcat");
}

}  // namespace
}  // namespace bovaris
