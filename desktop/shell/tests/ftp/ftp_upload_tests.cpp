/*
 * Runs the worker that uploads backup archives and compares three traces of each run: the calls it
 * made to its view, the files in the server's folder, and ISSENT and DATASENT in BACKUPFILES. The
 * rows are input and result at once, since a row with ISSENT 0 is picked and the run decides
 * whether it changes. The fixture writes archives with their rows, fills the connection record and
 * runs one worker to its end. Local test servers cover plain FTP, a shortened file and the TLS
 * login; whole transfers over TLS go to vsftpd.
 */
#include "desktop/shell/ftp/ftp_upload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/testing/qt_test_application.h"
#include "desktop/shell/ftp/ftp_upload_window.h"
#include "desktop/shell/tests/backup_test_env.h"
#include "desktop/shell/tests/watchdog.h"
#include "desktop/shell/tests/ftp_upload_test_servers.h"
#include "desktop/shell/tests/ftp/vsftpd_test_server.h"

namespace bovaris::testing {
namespace {

namespace fs = std::filesystem;

// Turns the worker's calls into texts such as "msg:..." or "error:...", in the order they came.
// The worker adds while the test may read, so the list is guarded by fMutex. Progress is passed on
// but not listed, which keeps the exact lists compared below independent of how many progress
// reports a transfer makes.
class RecordingSenderView : public IFtpSenderView {
 public:
  void SignalStart() override { Add("start"); }
  void ShowProgress() override { Add("show"); }
  void SetMesajCaption(const std::string& t) override { Add("msg:" + t); }
  void SetProgresValues(std::int64_t, std::int64_t max, std::int64_t value) override {
    // Runs in the thread that reports the progress and without the lock, so onProgress must be set
    // before the worker starts.
    if (onProgress) onProgress(max, value);
  }
  void CloseProgress() override { Add("close"); }
  void SignalError(const std::string& t) override { Add("error:" + t); }
  void SignalFinish() override { Add("finish"); }
  std::vector<std::string> Calls() {
    std::lock_guard lock(fMutex);
    // Returns a copy, made while the lock is still held, so the caller can walk through it while
    // the worker goes on adding.
    return fCalls;
  }
  std::vector<std::string> Starting(const std::string& prefix) {
    std::vector<std::string> out;
    // Works on the copy from Calls and takes no lock itself; fMutex is not recursive, so locking
    // it here as well would block.
    for (const auto& c : Calls())
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  std::function<void(std::int64_t, std::int64_t)> onProgress;

 private:
  void Add(const std::string& c) {
    std::lock_guard lock(fMutex);
    fCalls.push_back(c);
  }
  std::mutex fMutex;
  std::vector<std::string> fCalls;
};

class FtpUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkerTestRoot();
    dir = std::make_unique<TempDir>("shell_ftp");
    connection = EmbeddedConnection(FreshFarmDatabase(dir->Path()));
    fs::create_directories(dir->File("BKP"));
  }

  // An archive of the given size on disk and its unsent row.
  std::string AddArchive(int aId, const std::string& aName, std::size_t aSize, bool aOnDisk = true) {
    // With aOnDisk false only the row is written, which gives the case of an archive that has gone
    // from the disk; aSize then has no effect.
    const std::string path = dir->File("BKP/" + aName);
    if (aOnDisk) {
      std::ofstream out(path, std::ios::binary);
      // The letters depend on position and id, so swapped or shifted contents show up. For id 1
      // the file begins with B, I, P: (0 * 7 + 1) % 26 = 1, then 8, then 15.
      for (std::size_t i = 0; i < aSize; ++i) out.put(static_cast<char>('A' + (i * 7 + aId) % 26));
    }
    ExecSql(connection, "INSERT INTO BACKUPFILES (ID, FILEPATH, ISSENT) VALUES (" + std::to_string(aId) +
                            ", '" + path + "', 0)");
    return path;
  }

  // Gives ISSENT and whether DATASENT is filled, as in "0|null" or "1|set". TRIM is needed because
  // the two literals differ in length and Firebird pads the shorter one with a blank.
  std::string RowState(int aId) {
    return QueryText(
        connection,
        "SELECT ISSENT || '|' || TRIM(IIF(DATASENT IS NULL, 'null', 'set')) FROM BACKUPFILES WHERE ID = " +
            std::to_string(aId));
  }

  // aSecurity is 0 for plain FTP, 1 for implicit and 2 for explicit TLS; the authority file is
  // named only for the last two.
  TFTPRecord Record(const TFtpTestServer& aServer, int aSecurity) {
    TFTPRecord r;
    r.FTPServer = "127.0.0.1";
    r.FTPPort = aServer.Port();
    r.FTPSecurity = aSecurity;
    r.FTPUserName = "bovaris";
    r.FTPPassword = "ftp-secret";
    r.FTPLocatie = "Copii/Zilnice";
    r.FTPCAFile = aSecurity ? aServer.CaFile() : "";
    return r;
  }

  void Run(const TFTPRecord& aRecord, RecordingSenderView& aView, bool aTerminateFirst = false) {
    TThreadBackupFTP thread(aView);
    thread.SetupFTPConnection(aRecord);
    thread.SetupDatabase(connection);
    // Terminate comes before Start here, as when the user abandons the sending before it has
    // begun.
    if (aTerminateFirst) thread.Terminate();
    if (aView.onProgress) {
      // The hook is copied because the next statement replaces it; calling it through aView would
      // make the wrapper call itself. The wrapper refers to this run's thread, so a view with a
      // hook serves one run only.
      auto inner = aView.onProgress;
      aView.onProgress = [&thread, inner](std::int64_t max, std::int64_t value) {
        inner(max, value);
        // Stops the worker once a large transfer has moved its first bytes. The 30 MB archive
        // (31457280 bytes) is above the limit, the archives of a few thousand bytes are not.
        if (value > 0 && max > 1000000) thread.Terminate();
      };
    }
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
  }

  std::unique_ptr<TempDir> dir;
  TDatabaseConnectionInfo connection;
};

TEST_F(FtpUploadTest, SendsUnsentArchivesInPathOrderAndMarksOnlyVerifiedOnes) {
  TFtpTestServer server(dir->Path(), TFtpTestMode::Plain);
  // The ids run against the dates: id 1 has the later name. The expected order, 03_01 before
  // 03_02, can therefore come only from the path.
  const std::string b = AddArchive(1, "BOVARIS_2025_03_02.ZIP", 3000);
  const std::string a = AddArchive(2, "BOVARIS_2025_03_01.ZIP", 5000);
  AddArchive(3, "BOVARIS_2025_01_01.ZIP", 10, false);  // gone from the disk
  AddArchive(4, "BOVARIS_2024_01_01.ZIP", 10);
  // The file is on the disk but its row says sent, so its absence on the server shows that ISSENT
  // decides.
  ExecSql(connection, "UPDATE BACKUPFILES SET ISSENT = 1 WHERE ID = 4");
  // An older copy of one archive is already on the server: it is replaced.
  fs::create_directories(server.Root() + "/Copii/Zilnice");
  std::ofstream(server.Root() + "/Copii/Zilnice/BOVARIS_2025_03_01.ZIP") << "old";

  RecordingSenderView view;
  Run(Record(server, 0), view);
  EXPECT_EQ(view.Calls().front(), "start");
  EXPECT_EQ(view.Calls().back(), "finish");
  EXPECT_EQ(view.Starting("msg:Copiere"),
            (std::vector<std::string>{"msg:Copiere fisier BOVARIS_2025_03_01.ZIP pe server...",
                                      "msg:Copiere fisier BOVARIS_2025_03_02.ZIP pe server..."}));
  EXPECT_TRUE(view.Starting("error:").empty());
  EXPECT_EQ(ReadWholeFile(server.Root() + "/Copii/Zilnice/BOVARIS_2025_03_01.ZIP"), ReadWholeFile(a));
  EXPECT_EQ(ReadWholeFile(server.Root() + "/Copii/Zilnice/BOVARIS_2025_03_02.ZIP"), ReadWholeFile(b));
  EXPECT_EQ(RowState(1), "1|set");
  EXPECT_EQ(RowState(2), "1|set");
  // The missing archive is marked as sent so that it is not tried again, but without a date, since
  // nothing was transferred. It also gets no copy message, though its path sorts first.
  EXPECT_EQ(RowState(3), "1|null");
  EXPECT_FALSE(fs::exists(server.Root() + "/Copii/Zilnice/BOVARIS_2024_01_01.ZIP"));

  // Nothing left to send: no connection, only the start and the end.
  RecordingSenderView idle;
  Run(Record(server, 0), idle);
  EXPECT_EQ(idle.Calls(), (std::vector<std::string>{"start", "finish"}));
}

TEST_F(FtpUploadTest, FailedOrAbandonedTransfersLeaveTheRowUnsent) {
  TFtpTestServer server(dir->Path(), TFtpTestMode::Plain);
  AddArchive(1, "BOVARIS_A.ZIP", 2000);
  struct Case {
    const char* what;
    std::string user, password;
    int port;
  };
  const Case cases[] = {
      {"no write right", "readonly", "ro-secret", server.Port()},
      {"wrong password", "bovaris", "wrong", server.Port()},
      {"no server", "bovaris", "ftp-secret", 1},
  };
  // One row serves the three cases in turn, so each failure must leave it unsent for the next case
  // to have something to send.
  for (const Case& c : cases) {
    TFTPRecord r = Record(server, 0);
    r.FTPUserName = c.user;
    r.FTPPassword = c.password;
    r.FTPPort = c.port;
    RecordingSenderView view;
    Run(r, view);
    EXPECT_EQ(RowState(1), "0|null") << c.what;
    // ASSERT ends the test here if there is no error, before the element [0] is read.
    ASSERT_EQ(view.Starting("error:").size(), 1u) << c.what;
    EXPECT_NE(view.Starting("error:")[0].find("BOVARIS_A.ZIP"), std::string::npos) << c.what;
    EXPECT_EQ(view.Calls().back(), "finish") << c.what;
  }

  // "Abandon" before the run sends nothing; during a transfer it stops it.
  RecordingSenderView before;
  Run(Record(server, 0), before, true);
  EXPECT_EQ(before.Calls(), (std::vector<std::string>{"start", "finish"}));
  AddArchive(2, "BOVARIS_B.ZIP", 30 * 1024 * 1024);
  RecordingSenderView during;
  // Does nothing itself, but it must be set: Run adds its stop during the transfer only to a view
  // that has a hook.
  during.onProgress = [](std::int64_t, std::int64_t) {};
  // Takes the first archive out of the run, so the single error counted below belongs to the large
  // one.
  ExecSql(connection, "UPDATE BACKUPFILES SET ISSENT = 1 WHERE ID = 1");
  Run(Record(server, 0), during);
  EXPECT_EQ(RowState(2), "0|null");
  EXPECT_EQ(during.Starting("error:").size(), 1u);
}

// Quitting during an upload: the main thread waits for the worker without
// serving events; the worker stops the transfer and ends.
TEST_F(FtpUploadTest, QuitDuringAnUploadEndsTheWorker) {
  EnsureApplication();
  TFtpTestServer server(dir->Path(), TFtpTestMode::Plain);
  AddArchive(1, "BOVARIS_MARE.ZIP", 40 * 1024 * 1024);
  TfrmThreadFTPSender window;
  window.Setup();
  TThreadBackupFTP thread(window);
  window.SetMainThread(&thread);
  thread.SetupFTPConnection(Record(server, 0));
  thread.SetupDatabase(connection);
  // If the worker needed the main thread to serve an event, WaitFor would never return. The 30
  // seconds lie above the 10 that the test itself allows.
  TWatchdog watchdog("the FTP upload after quitting", std::chrono::seconds(30));
  const auto start = std::chrono::steady_clock::now();
  thread.Start();
  // Gives the upload time to begin. How far it gets depends on the machine, which is why two end
  // states are accepted below.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  window.btnAbandonClick();
  thread.WaitFor();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // Stopped in time it stays unsent; a transfer that was already over counts.
  const std::string state = RowState(1);
  EXPECT_TRUE(state == "0|null" || state == "1|set") << state;
}

// The server keeps a shortened file: the sizes differ, so the row stays unsent.
TEST_F(FtpUploadTest, AShortenedFileOnTheServerIsNotASend) {
  TFtpTestServer server(dir->Path(), TFtpTestMode::Shortening);
  AddArchive(1, "BOVARIS_SCURT.ZIP", 4000);
  RecordingSenderView view;
  Run(Record(server, 0), view);
  // One byte is missing, 3999 of 4000, so even the smallest difference has to count as a failure.
  EXPECT_EQ(fs::file_size(server.Root() + "/Copii/Zilnice/BOVARIS_SCURT.ZIP"), 3999u);
  EXPECT_EQ(RowState(1), "0|null");
  ASSERT_EQ(view.Starting("error:").size(), 1u);
  EXPECT_NE(view.Starting("error:")[0].find("BOVARIS_SCURT.ZIP"), std::string::npos);
}

// Over TLS the control connection is checked: login and folders. (This test
// server resets TLS data connections opened the way libcurl opens them; the
// transfers over TLS are tested against vsftpd below.)
TEST_F(FtpUploadTest, TlsVerifiesTheServerAgainstTheNamedAuthority) {
  for (TFtpTestMode mode : {TFtpTestMode::ExplicitTls, TFtpTestMode::ImplicitTls}) {
    TempDir work("shell_ftps");
    std::unique_ptr<TFtpTestServer> server;
    try {
      server = std::make_unique<TFtpTestServer>(work.Path(), mode);
    } catch (const std::exception& e) {
      // A server that cannot start fails the test, but the loop goes on so the other mode is still
      // tried.
      ADD_FAILURE() << e.what();
      continue;
    }
    const int security = mode == TFtpTestMode::ExplicitTls ? 2 : 1;
    // The same object is opened again after each refusal, so a failed Open must leave it ready for
    // the next one.
    TFtpConnection ftp;
    // Without the authority file the self-signed certificate is refused.
    TFTPRecord untrusted = Record(*server, security);
    untrusted.FTPCAFile.clear();
    EXPECT_THROW(ftp.Open(untrusted), EFtpError) << security;
    EXPECT_FALSE(ftp.Connected());
    // Plain FTP against a server that requires explicit TLS is refused as well.
    if (security == 2) {
      EXPECT_THROW(ftp.Open(Record(*server, 0)), EFtpError);
    }
    ftp.Open(Record(*server, security));
    ASSERT_TRUE(ftp.Connected()) << security;
    ftp.ChangeDirectory("Copii/Zilnice", true);
    EXPECT_TRUE(fs::is_directory(server->Root() + "/Copii/Zilnice")) << security;
    // -1 stands for a file that is not there and so differs from the 0 of an empty file.
    EXPECT_EQ(ftp.RemoteSize("absent.zip"), -1) << security;
  }
}

// Whole transfers over TLS, against vsftpd (it accepts the TLS data
// connections libcurl opens): the archives reach the server only when its
// certificate is checked against the authority file.
TEST_F(FtpUploadTest, SendsArchivesOverTlsOnlyToAVerifiedServer) {
  const std::string unavailable = TVsftpdTestServer::Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  struct Case {
    const char* what;
    TVsftpdTls tls;
    int security;
  };
  const Case cases[] = {{"explicit TLS", TVsftpdTls::Explicit, 2}, {"implicit TLS", TVsftpdTls::Implicit, 1}};
  // Counts on over both cases because they share one database: ids 1 to 3 belong to explicit TLS,
  // 4 to 6 to implicit TLS. The first three are marked sent by then, so the second case sends only
  // its own.
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir work("shell_vsftpd");
    TVsftpdTestServer server(work.Path(), c.tls);
    // Megabytes (many TLS records on the data connection) down to one record.
    std::vector<std::pair<int, std::string>> archives;
    // A TLS record carries at most 16384 bytes: 3 * 1024 * 1024 + 17 bytes need at least 193
    // records, 400 * 1024 need 25, and 1000 bytes fit into one.
    for (std::size_t size : {std::size_t{3 * 1024 * 1024 + 17}, std::size_t{400 * 1024}, std::size_t{1000}}) {
      ++id;
      archives.emplace_back(id, AddArchive(id, "BOVARIS_" + std::to_string(id) + ".ZIP", size));
    }
    TFTPRecord r;
    r.FTPServer = "127.0.0.1";
    r.FTPPort = server.Port();
    r.FTPSecurity = c.security;
    r.FTPUserName = TVsftpdTestServer::kUser;
    r.FTPPassword = TVsftpdTestServer::kPassword;
    r.FTPLocatie = std::string(TVsftpdTestServer::kWritable) + "/Copii/Zilnice";
    const std::string remote = server.WritableRoot() + "/Copii/Zilnice/";

    // The system's authorities do not know the self-signed certificate.
    TFTPRecord untrusted = r;
    untrusted.FTPCAFile.clear();
    RecordingSenderView refused;
    Run(untrusted, refused);
    for (const auto& [row, file] : archives) EXPECT_EQ(RowState(row), "0|null") << file;
    const auto errors = refused.Starting("error:");
    // One error for each of the three archives: a refused archive does not end the run for those
    // after it.
    ASSERT_EQ(errors.size(), archives.size());
    for (const auto& e : errors) EXPECT_NE(e.find("certificate"), std::string::npos) << e;
    // The refusal comes before the folders are made, so nothing may appear on the server.
    EXPECT_FALSE(fs::exists(server.WritableRoot() + "/Copii"));

    r.FTPCAFile = server.CaFile();
    RecordingSenderView view;
    // Sends the same rows as the refused run, which works only because that run left them unsent.
    Run(r, view);
    EXPECT_TRUE(view.Starting("error:").empty()) << ::testing::PrintToString(view.Calls()) << server.Log();
    for (const auto& [row, file] : archives) {
      // Marked sent: the server holds the whole archive.
      EXPECT_EQ(RowState(row), "1|set") << file;
      const std::string copy = remote + fs::path(file).filename().string();
      // Checked with ASSERT first, since file_size throws for a missing file.
      ASSERT_TRUE(fs::exists(copy)) << file;
      EXPECT_EQ(fs::file_size(copy), fs::file_size(file));
      // Compared inside EXPECT_TRUE so that a difference does not print megabytes of contents.
      EXPECT_TRUE(ReadWholeFile(copy) == ReadWholeFile(file)) << file;
    }
  }
}

}  // namespace
}  // namespace bovaris::testing
