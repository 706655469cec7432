/*
 * Drives DownloadBazaReinitializare end to end against real databases, with local HTTP and FTP
 * servers in place of the remote hosts. The fixture publishes a zipped starter database and sets
 * up a separate working one; marker rows tell them apart afterwards, 500 for the starter, 600 for
 * the working file and 700 for an FTP backup. The tests then check the outcome, which marker sits
 * under which file name, and what the user was told. A fixed clock makes the name of the set-aside
 * file predictable.
 */
#include "desktop/shell/backup/reinit_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/text/core_functions.h"
#include "desktop/shell/backup/backup.h"
#include "desktop/shell/ftp/ftp_window.h"
#include "desktop/shell/tests/backup_test_env.h"
#include "desktop/shell/tests/ftp_upload_test_servers.h"
#include "desktop/shell/tests/ftp_window_test_doubles.h"

namespace bovaris::testing {
namespace {

namespace fs = std::filesystem;

class NullMemo : public IBackupMemo {
 public:
  void Clear() override {}
  void AddLine(const std::string& t) override { lines.push_back(t); }
  void AppendToLastLine(const std::string&) override {}
  void ProcessMessages() override {}
  std::vector<std::string> lines;
};

// A fresh database at aPath with one marker row.
void MakeDatabase(const std::string& aFolder, const std::string& aPath, int aMarker) {
  // The fresh file gets its name from the helper, so it is renamed before the marker goes in. That
  // frees the helper's name in aFolder for another call.
  const std::string fresh = FreshFarmDatabase(aFolder);
  fs::rename(fresh, aPath);
  ExecSql(EmbeddedConnection(aPath),
          "INSERT INTO INTERNAL_SEMAFOARE (ID, TYPEOF) VALUES (" + std::to_string(aMarker) + ", 1)");
}

// LIST joins the IDs with commas, so comparing with "500" also proves that no second marker row
// exists. An empty table gives "<null>", because LIST over no rows is null.
std::string Markers(const std::string& aPath) {
  return QueryText(EmbeddedConnection(aPath), "SELECT LIST(ID) FROM INTERNAL_SEMAFOARE");
}

class ReinitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sets the FIREBIRD root and the data folders in the environment, so it has to precede the
    // first database made below.
    WorkerTestRoot();
    dir = std::make_unique<TempDir>("shell_reinit");
    fs::create_directories(dir->File("host/download/bovaris/DataEmpty"));
    fs::create_directories(dir->File("work"));
    fs::create_directories(dir->File("farm"));
    fs::create_directories(dir->File("scriere"));
    MakeDatabase(dir->File("work"), dir->File("work/BovarisNE.FDB"), 500);
    ASSERT_TRUE(AddFileToZip(dir->File("work/BovarisNE.FDB"),
                             dir->File("host/download/bovaris/DataEmpty/BovarisNE.ZIP")));
    // The starter and the working file differ in name here, which keeps the name clash out of the
    // ordinary case.
    working = dir->File("farm/Ferma.FDB");
    MakeDatabase(dir->File("farm"), working, 600);
    http = std::make_unique<THttpTestServer>(dir->Path(), dir->File("host"));
    master.WritingPath = dir->File("scriere/");
    master.WritingPathImport = dir->File("import/");
    master.DownloadHost = http->BaseUrl();
    env.connection = EmbeddedConnection(working);
    env.messages = &messages;
    env.application = &application;
    env.releasePrimaryConnection = [this] { released = true; };
    // A fixed time, 2025-03-07 09:05:41. The expected name carries its parts without zero padding:
    // BovarisVeche_2025_3_7_9_5_41.FDB.
    env.serverDate = [] { return EncodeDateTime(2025, 3, 7, 9, 5, 41); };
  }

  std::vector<std::string> FarmFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(working).parent_path()))
      names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared first and therefore destroyed last, so the folder outlives the HTTP server that
  // serves from it. The same order keeps messages and application alive longer than env, which
  // points at them.
  std::unique_ptr<TempDir> dir;
  std::string working;
  std::unique_ptr<THttpTestServer> http;
  TFtpMaster master;
  TRecordingMessages messages;
  TRecordingApplication application;
  bool released = false;
  TReinitEnvironment env;
};

TEST_F(ReinitTest, ReplacesTheWorkingDatabaseAndKeepsTheOldOneAside) {
  EXPECT_EQ(DownloadBazaReinitializare(master, kBazaGoala, env), TReinitOutcome::Done) << messages.Last();
  EXPECT_EQ(Markers(working), "500");
  EXPECT_EQ(Markers(dir->File("farm/BovarisVeche_2025_3_7_9_5_41.FDB")), "600");
  // The exact list also proves that no archive or half-finished copy stays beside the working
  // database.
  EXPECT_EQ(FarmFiles(), (std::vector<std::string>{"BovarisVeche_2025_3_7_9_5_41.FDB", "Ferma.FDB"}));
  EXPECT_EQ(messages.Last(),
            "info:Reinitializare incheiata cu succes!\r\nBaza de date veche a fost redenumita in [" +
                dir->File("farm/BovarisVeche_2025_3_7_9_5_41.FDB") + "].");
  EXPECT_TRUE(released);
  EXPECT_TRUE(application.terminated);
}

// When the working file is itself called BovarisNE.FDB, the starter's name is already taken in the
// target folder. The run must still end with the starter under that name and the old data under
// the dated one.
TEST_F(ReinitTest, AWorkingDatabaseNamedLikeTheStarterGoesThroughATimeStampedCopy) {
  const std::string same = dir->File("farm/BovarisNE.FDB");
  fs::rename(working, same);
  env.connection = EmbeddedConnection(same);
  working = same;
  EXPECT_EQ(DownloadBazaReinitializare(master, kBazaGoala, env), TReinitOutcome::Done) << messages.Last();
  EXPECT_EQ(Markers(same), "500");
  EXPECT_EQ(FarmFiles(), (std::vector<std::string>{"BovarisNE.FDB", "BovarisVeche_2025_3_7_9_5_41.FDB"}));
}

// Walks through three failures in the order a run meets them less one swap: no file on the host,
// an archive whose content is no database, and a file that is no archive. The state checks stand
// at the end, so they cover all three attempts together.
TEST_F(ReinitTest, FailuresBeforeTheReleaseLeaveTheWorkingDatabaseInPlace) {
  // A starter the host does not have.
  EXPECT_EQ(DownloadBazaReinitializare(master, kBazaPlina, env), TReinitOutcome::DownloadFailed);
  EXPECT_NE(messages.Last().find("404"), std::string::npos) << messages.Last();
  // An archive that is not a database.
  std::ofstream(dir->File("work/BovarisNE.FDB"), std::ios::trunc) << "not a database";
  // The temporary stream above closes at the end of its statement, so the text is on disk before
  // it is zipped.
  ASSERT_TRUE(AddFileToZip(dir->File("work/BovarisNE.FDB"),
                           dir->File("host/download/bovaris/DataEmpty/BovarisNE.ZIP")));
  EXPECT_EQ(DownloadBazaReinitializare(master, kBazaGoala, env), TReinitOutcome::StarterInvalid);
  // An archive that is not a ZIP.
  std::ofstream(dir->File("host/download/bovaris/DataEmpty/BovarisNE.ZIP"), std::ios::trunc) << "garbage";
  EXPECT_EQ(DownloadBazaReinitializare(master, kBazaGoala, env), TReinitOutcome::ExtractFailed);
  EXPECT_EQ(messages.Last(), "error:Fisierul descarcat de pe server nu a putut fi dezarhivat!");
  EXPECT_EQ(Markers(working), "600");
  EXPECT_EQ(FarmFiles(), std::vector<std::string>{"Ferma.FDB"});
  EXPECT_FALSE(released);
  EXPECT_FALSE(application.terminated);
}

TEST_F(ReinitTest, RestoresABackupArchiveFromTheFtpServer) {
  TFtpTestServer ftp(dir->Path(), TFtpTestMode::Plain);
  NullMemo memo;
  const std::string source = dir->File("work/Sursa.FDB");
  MakeDatabase(dir->File("work"), source, 700);
  const TManualBackupResult backup =
      RunManualBackup(EmbeddedConnection(source), dir->File("work/backup_x.gbk"), memo);
  ASSERT_TRUE(backup.ok) << backup.message;
  // The backup is published under the name that the restore asks for below.
  fs::copy_file(backup.archive, ftp.Root() + "/BACKUP_X.ZIP");
  TFTPRecord r;
  r.FTPServer = "127.0.0.1";
  r.FTPPort = ftp.Port();
  r.FTPUserName = "bovaris";
  r.FTPPassword = "ftp-secret";
  master.ConectareFTP(r);
  // RunManualBackup was given the same memo, so it is emptied to make the last line below come
  // from the restore.
  memo.lines.clear();
  EXPECT_EQ(DownloadBazaReinitializare(master, "BACKUP_X.ZIP", memo, env), TReinitOutcome::Done)
      << messages.Last();
  EXPECT_EQ(Markers(working), "700");
  EXPECT_EQ(Markers(dir->File("farm/BovarisVeche_2025_3_7_9_5_41.FDB")), "600");
  // rfind with position 0 matches at the start alone, making this a prefix test; the rest of the
  // message is left open.
  EXPECT_EQ(messages.Last().rfind("info:Restaurare incheiata cu succes!", 0), 0u) << messages.Last();
  EXPECT_EQ(memo.lines.back(), "Restaurare Incheiata.");

  // A file the FTP server does not have changes nothing.
  TReinitEnvironment again = env;
  // A separate recorder, since a successful run sets terminated on the application it is given and
  // would hide whether the failed one did too.
  TRecordingApplication app2;
  again.application = &app2;
  master.ConectareFTP(r);
  EXPECT_EQ(DownloadBazaReinitializare(master, "NONE.ZIP", memo, again), TReinitOutcome::DownloadFailed);
  EXPECT_FALSE(app2.terminated);
  EXPECT_EQ(Markers(working), "700");
}

}  // namespace
}  // namespace bovaris::testing
