/*
 * Exercises TFtpMaster alone and behind its window: FTP operations, HTTP downloads, names and
 * versions of nomenclature files, the XML export and the debug memo. Its folders, download host,
 * view and record source are set from outside before use. An FTP session then connects, changes
 * the folder, transfers and closes, and a failed operation closes it as well. The servers are
 * local, so the tests compare the files in the server's folder with the local ones, and the
 * recorded messages and progress steps with the expected texts.
 */
#include "desktop/shell/ftp/ftp_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QPlainTextEdit>

#include "core/testing/qt_test_application.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/exchange/xml_exports.h"
#include "desktop/shell/ftp/data_exchange.h"
#include "desktop/shell/main_window/main_actions.h"
#include "desktop/shell/main_window/text_logs.h"
#include "desktop/shell/tests/backup_test_env.h"
#include "desktop/shell/tests/ftp_upload_test_servers.h"
#include "desktop/shell/tests/ftp_window_test_doubles.h"
#include "desktop/shell/tests/ftp/vsftpd_test_server.h"

namespace bovaris::testing {
namespace {

namespace fs = std::filesystem;

// Gives the text of the exception, or "<no error>" when f returns normally, so a missing exception
// shows up as a wrong text and does not pass unseen.
std::string ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no error>";
}

class FtpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkerTestRoot();
    dir = std::make_unique<TempDir>("shell_ftpwin");
    server = std::make_unique<TFtpTestServer>(dir->Path(), TFtpTestMode::Plain);
    master = std::make_unique<TFtpMaster>(&progress, &messages);
    // The folders end in a slash because file names are appended to them directly.
    master->WritingPath = dir->File("scriere/");
    master->WritingPathImport = dir->File("import/");
    fs::create_directories(master->WritingPath);
  }
  TFTPRecord Record(const std::string& aPassword = "ftp-secret") {
    TFTPRecord r;
    r.FTPServer = "127.0.0.1";
    r.FTPPort = server->Port();
    r.FTPUserName = "bovaris";
    r.FTPPassword = aPassword;
    return r;
  }
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<TFtpTestServer> server;
  // Declared before master, which holds pointers to both recorders, so they are destroyed after
  // it.
  TRecordingProgress progress;
  TRecordingMessages messages;
  std::unique_ptr<TFtpMaster> master;
};

TEST_F(FtpWindowTest, FtpOperationsOnTheServer) {
  // Without a connection the call has to fail with a fixed text. It also records no progress: the
  // first step checked at the end is that of connecting.
  EXPECT_EQ(ErrorText([&] { master->ChangeDirectory("x"); }), "Conexiunea FTP inchisa!");
  EXPECT_EQ(ErrorText([&] {
              master->ConectareFTP(Record("wrong"));
            }).rfind("Eroare la conectare FTP!\rVerificati setarile server-ului si incercati din nou\r\n", 0),
            0u);
  EXPECT_FALSE(master->Connected());

  master->ConectareFTP("127.0.0.1", "bovaris", 0, server->Port(), "ftp-secret");
  ASSERT_TRUE(master->Connected());
  master->ChangeDirectory("Export/Nomenclatoare");  // created on the way
  EXPECT_TRUE(fs::is_directory(server->Root() + "/Export/Nomenclatoare"));
  const std::string local = dir->File("A_EXP_1.XML");
  std::ofstream(local) << "<NOMENCLATOR_AFECTIUNI/>";
  master->SendFileToFTP(local, true);
  EXPECT_EQ(messages.Last(), "info:Transfer finalizat cu succes.");
  // A folder whose name fits the pattern and a file whose name does not: the list must hold only
  // files that match.
  fs::create_directories(server->Root() + "/Export/Nomenclatoare/folder.xml");
  std::ofstream(server->Root() + "/Export/Nomenclatoare/other.txt") << "x";
  std::vector<std::string> list;
  master->ListaFTP(list, "*.xml");
  EXPECT_EQ(list, std::vector<std::string>{"A_EXP_1.XML"});

  master->GetFileFromFTP("A_EXP_1.XML");
  EXPECT_EQ(ReadWholeFile(dir->File("import/A_EXP_1.XML")), "<NOMENCLATOR_AFECTIUNI/>");
  master->StergereFTP("A_EXP_1.XML");
  EXPECT_FALSE(fs::exists(server->Root() + "/Export/Nomenclatoare/A_EXP_1.XML"));
  // The file was deleted just before, so the same call that worked above now has to fail.
  EXPECT_EQ(
      ErrorText([&] { master->GetFileFromFTP("A_EXP_1.XML"); }).rfind("Fisier inexistent pe server!\r\n", 0),
      0u);
  EXPECT_FALSE(master->Connected());  // an error closes the connection
  // Closing a connection that is already closed has to pass without an exception.
  master->CloseFTP();
  EXPECT_EQ(progress.steps.front(), "FTP|Conectare server...");
  EXPECT_TRUE(progress.closed);
}

TEST_F(FtpWindowTest, TestareFtpReportsTheSettings) {
  TFTPRecord good = Record();
  // The blanks around the name must be cut off: the folder expected on the server is "Copii".
  good.FTPLocatie = " Copii ";
  TFtpTestResult r = TestareFTP(*master, good);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.message, "FTP-ul pentru salvarea copiilor de siguranta este configurat corect.");
  EXPECT_TRUE(fs::is_directory(server->Root() + "/Copii"));
  // The check closes its own connection, after a success and after a failure alike.
  EXPECT_FALSE(master->Connected());
  r = TestareFTP(*master, Record("wrong"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(
      r.message.rfind("FTP-ul pentru salvarea copiilor de siguranta este configurat incorect!\r\n\r\nMesaj "
                      "original de eroare:\r\nEroare la conectare FTP!",
                      0),
      0u)
      << r.message;
  EXPECT_FALSE(master->Connected());
}

class HttpDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkerTestRoot();
    dir = std::make_unique<TempDir>("shell_http");
    host = dir->File("host");
    // The folders repeat the paths the core asks the host for, so the local HTTP server can answer
    // the same requests.
    fs::create_directories(host + "/download/bovaris/Nomenclatoare");
    std::ofstream(host + "/download/bovaris/version.txt") << "8.0.1.15\n";
    std::ofstream(host + "/download/bovaris/version_db.txt") << "818\n";
    std::ofstream(host + "/download/bovaris/Nomenclatoare/afectiuni.txt") << "7\n";
    server = std::make_unique<THttpTestServer>(dir->Path(), host);
    master.WritingPath = dir->File("scriere/");
    fs::create_directories(master.WritingPath);
    // Points the downloads at the local server; it must be set before the first download.
    master.DownloadHost = server->BaseUrl();
    master.DownloadView = &view;
  }
  std::unique_ptr<TempDir> dir;
  std::string host;
  std::unique_ptr<THttpTestServer> server;
  TRecordingDownloadView view;
  TFtpMaster master;
};

TEST_F(HttpDownloadTest, DownloadsFilesOfTheHost) {
  // One call fetches two files, the program's version and the database's version.
  EXPECT_TRUE(master.DownloadVersionFile());
  EXPECT_EQ(ReadWholeFile(master.WritingPath + "version.txt"), "8.0.1.15\n");
  EXPECT_EQ(ReadWholeFile(master.WritingPath + "version_db.txt"), "818\n");
  EXPECT_TRUE(master.DownloadVersionFileByTypeOf(21));
  EXPECT_EQ(ReadWholeFile(master.WritingPath + "afectiuni.txt"), "7\n");
  EXPECT_EQ(view.shown.front(), "Verificare versiune noua update...");
  // The view is hidden once for each file: two from the first call and one from the second.
  EXPECT_EQ(view.hidden, 3);
  // A file the host does not have: the error, and nothing left behind.
  EXPECT_NE(ErrorText([&] { master.DownloadNewVersionFile(); }).find("404"), std::string::npos);
  EXPECT_FALSE(fs::exists(master.WritingPath + "newversion.txt"));
  // Abandon seen only after a short transfer has ended: still abandoned, no file.
  std::ofstream(host + "/download/bovaris/setupUpdateBovarisKit.exe", std::ios::binary) << "small kit";
  // The view gets the address of the core's own flag, the one the Abandon button of the download
  // window sets.
  view.abortTarget = &master.isAbort;
  // Abandoning is told by the result false, not by an exception as with the 404 above.
  EXPECT_FALSE(master.DownloadUpdate());
  EXPECT_FALSE(fs::exists(master.WritingPath + "setupUpdateBovarisKit.exe"));
  // Abandon during a transfer.
  {
    std::ofstream big(host + "/download/bovaris/setupUpdateBovarisKit.exe", std::ios::binary);
    // A block of 1 << 20 = 1048576 bytes, written 200 times, gives about 210 million bytes, so the
    // transfer lasts long enough to be abandoned on the way. The enclosing braces close the file
    // before the host serves it.
    std::string block(1 << 20, 'k');
    for (int i = 0; i < 200; ++i) big << block;
  }
  view.abortTarget = &master.isAbort;
  EXPECT_FALSE(master.DownloadUpdate());
  EXPECT_FALSE(fs::exists(master.WritingPath + "setupUpdateBovarisKit.exe"));
}

TEST(FtpWindowNames, HostPathsAndLocalNomenclatureVersions) {
  WorkerTestRoot();
  TempDir dir("shell_names");
  TFtpMaster m;
  m.WritingPath = dir.Path() + "/";
  EXPECT_EQ(m.GetArhivaBazaDateServer(0), "/download/bovaris/DataEmpty/BovarisNE.ZIP");
  EXPECT_EQ(m.GetArhivaBazaDateServer(1), "/download/bovaris/DataFull/BovarisNF.ZIP");
  // A kind without an archive gives an empty path, not an error.
  EXPECT_EQ(m.GetArhivaBazaDateServer(2), "");
  EXPECT_EQ(m.GetNumeBazaDateLocal(1), m.WritingPath + "BovarisNF.FDB");
  // The host's names are in lower case (rase.XML), while the local copy of the same kind is
  // Rase.XML, as in the cases below.
  EXPECT_EQ(m.GetNomenclatorServerURL(51, "XML"), "/download/bovaris/Nomenclatoare/rase.XML");
  // For an unknown kind just the folder is left, without a name or an ending; the local name
  // behaves the same way.
  EXPECT_EQ(m.GetNomenclatorServerURL(99, "XML"), "/download/bovaris/Nomenclatoare/");
  EXPECT_EQ(m.GetNomenclatorLocalFileName(99, "XML"), m.WritingPath);
  struct Case {
    int kind;
    const char* file;
    const char* text;
    int version;
  };
  // Only a file with the root element of its own kind and a VERSIUNE gives its number. The others
  // fall back to 0: the root of another nomenclature, no VERSIUNE, text that is not XML, and no
  // file at all.
  const Case cases[] = {
      {21, "Afectiuni.XML", "<NOMENCLATOR_AFECTIUNI><VERSIUNE>12</VERSIUNE></NOMENCLATOR_AFECTIUNI>", 12},
      {22, "Tratamente.XML", "<NOMENCLATOR_AFECTIUNI><VERSIUNE>12</VERSIUNE></NOMENCLATOR_AFECTIUNI>", 0},
      {24, "Medicamente.XML", "<NOMENCLATOR_MEDICAMENTE><ITEM/></NOMENCLATOR_MEDICAMENTE>", 0},
      {50, "Tauri.XML", "not xml", 0},
      {51, "Rase.XML", nullptr, 0},
  };
  for (const Case& c : cases) {
    // A null text writes no file, which is the case of a nomenclature never downloaded.
    if (c.text) std::ofstream(m.WritingPath + c.file) << c.text;
    EXPECT_EQ(m.GetNomenclatorLocalVersion(c.kind), c.version) << c.file;
  }
}

// Upload, listing, download and delete over explicit TLS, against vsftpd (it
// accepts the TLS data connections libcurl opens).
TEST(FtpWindowTls, TransfersOverExplicitTls) {
  const std::string unavailable = TVsftpdTestServer::Unavailable();
  // Without a usable vsftpd the test is skipped with the reason and does not fail.
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  WorkerTestRoot();
  TempDir dir("shell_ftpwin_tls");
  TVsftpdTestServer server(dir.Path(), TVsftpdTls::Explicit);
  TRecordingProgress progress;
  TRecordingMessages messages;
  TFtpMaster master(&progress, &messages);
  master.WritingPathImport = dir.File("import/");
  TFTPRecord r;
  r.FTPServer = "127.0.0.1";
  r.FTPPort = server.Port();
  r.FTPSecurity = 2;
  r.FTPUserName = TVsftpdTestServer::kUser;
  r.FTPPassword = TVsftpdTestServer::kPassword;

  // Refused while the certificate cannot be checked.
  EXPECT_NE(ErrorText([&] { master.ConectareFTP(r); }).find("certificate"), std::string::npos);
  EXPECT_FALSE(master.Connected());

  // The same record and the same core are used again, so the refused attempt must not stand in the
  // way of a later one.
  r.FTPCAFile = server.CaFile();
  master.ConectareFTP(r);
  ASSERT_TRUE(master.Connected());
  // The path begins with the folder in which this account may write; the two folders below it are
  // made on the way.
  master.ChangeDirectory(std::string(TVsftpdTestServer::kWritable) + "/Export/Nomenclatoare");
  const std::string folder = server.WritableRoot() + "/Export/Nomenclatoare/";
  EXPECT_TRUE(fs::is_directory(folder));
  const std::string local = dir.File("A_EXP_1.XML");
  {
    std::ofstream out(local, std::ios::binary);
    out << "<NOMENCLATOR_AFECTIUNI>";
    // Gives 388937 bytes with the root tags, enough for many TLS records. The CR LF line ends
    // would reveal a transfer that translates them.
    for (int i = 0; i < 20000; ++i) out << "<ITEM ID=\"" << i << "\"/>\r\n";
    out << "</NOMENCLATOR_AFECTIUNI>";
  }
  master.SendFileToFTP(local, true);
  EXPECT_EQ(messages.Last(), "info:Transfer finalizat cu succes.") << server.Log();
  EXPECT_TRUE(ReadWholeFile(folder + "A_EXP_1.XML") == ReadWholeFile(local));
  // Sent again: the copy on the server is replaced.
  std::ofstream(local, std::ios::app) << "\n";
  master.SendFileToFTP(local, false);
  EXPECT_TRUE(ReadWholeFile(folder + "A_EXP_1.XML") == ReadWholeFile(local));
  std::ofstream(dir.File("scriere.txt")) << "x";
  master.SendFileToFTP(dir.File("scriere.txt"), false);
  std::vector<std::string> list;
  master.ListaFTP(list, "*.xml");
  EXPECT_EQ(list, std::vector<std::string>{"A_EXP_1.XML"});
  master.GetFileFromFTP("A_EXP_1.XML");
  EXPECT_TRUE(ReadWholeFile(dir.File("import/A_EXP_1.XML")) == ReadWholeFile(local));
  master.StergereFTP("A_EXP_1.XML");
  EXPECT_FALSE(fs::exists(folder + "A_EXP_1.XML"));
  // An empty pattern lists every file. The list still holds the XML name from before, so the call
  // must replace the contents and not append to them.
  master.ListaFTP(list, "");
  EXPECT_EQ(list, std::vector<std::string>{"scriere.txt"});
  master.CloseFTP();
  EXPECT_FALSE(master.Connected());
}

}  // namespace
}  // namespace bovaris::testing

namespace bovaris::testing {
namespace {

// The affliction export from a farm database to the FTP server of the
// options, through the FTP window's sender.
class XmlExportOverFtp : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    WorkerTestRoot();
    dir = std::make_unique<TempDir>("shell_xml_ftp");
    connection = EmbeddedConnection(FreshFarmDatabase(dir->Path()));
    // Clears what the fresh database brings along, so the export holds just the row inserted next.
    ExecSql(connection, "DELETE FROM AFECTIUNI");
    ExecSql(connection,
            "INSERT INTO AFECTIUNI (COD, DENUMIRE, SIMBOL, DESCRIERE, ISSTANDARD) VALUES ('A1', 'Mastita', "
            "'MS', 'Inflamatie', 1)");
    master.WritingPathExport = dir->File("Export/");
    fs::create_directories(master.WritingPathExport);
  }
  bool Export(TFtpTestServer& aServer) {
    // The core asks this function for the connection settings when an export is to be sent. It
    // refers to aServer, so it is set anew for each export and is valid only while that server
    // lives.
    master.XmlFtpRecord = [&aServer] {
      TFTPRecord r;
      r.FTPServer = "127.0.0.1";
      r.FTPPort = aServer.Port();
      r.FTPUserName = "bovaris";
      r.FTPPassword = "ftp-secret";
      r.FTPLocatie = "Nomenclatoare";
      return r;
    };
    auto db = CreateIBDatabase(connection);
    db->Connect();
    auto read = CreateTransaction(*db);
    // "T7" becomes the last part of the file name, giving A_EXP_T7.XML.
    TXmlExports exports(*read, master, &messages, nullptr, master.WritingPathExport, "T7");
    const bool sent = exports.DoExportAfectiuni();
    // The export only reads the database, so the transaction is rolled back; it has to end before
    // the disconnect.
    read->Rollback();
    db->Disconnect();
    return sent;
  }
  std::unique_ptr<TempDir> dir;
  TDatabaseConnectionInfo connection;
  TRecordingMessages messages;
  TFtpMaster master;
};

TEST_F(XmlExportOverFtp, TheExportReachesTheServerWhole) {
  TFtpTestServer server(dir->Path(), TFtpTestMode::Plain);
  ASSERT_TRUE(Export(server));
  const std::string local = master.WritingPathExport + "A_EXP_T7.XML";
  ASSERT_TRUE(fs::exists(local));
  EXPECT_EQ(ReadWholeFile(server.Root() + "/Nomenclatoare/A_EXP_T7.XML"), ReadWholeFile(local));
  EXPECT_NE(ReadWholeFile(local).find("<DENUMIRE>Mastita</DENUMIRE>"), std::string::npos);
  EXPECT_FALSE(master.Connected());
}

TEST_F(XmlExportOverFtp, AShortenedFileOnTheServerIsAFailure) {
  TFtpTestServer server(dir->Path(), TFtpTestMode::Shortening);
  std::string error;
  try {
    // The result is ignored because an exception is expected. Without one, error stays empty and
    // the first check below fails.
    Export(server);
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_EQ(error.rfind("Eroare interna a functiei DoExportAfectiuni!\r\n", 0), 0u) << error;
  // The sender's own message has to survive inside the text of the export function, so the user
  // sees the cause.
  EXPECT_NE(error.find("Trimitere esuata!"), std::string::npos) << error;
  EXPECT_FALSE(master.Connected());
}

// "Arata informatii debug": the commands and the replies, never the password.
TEST(FtpWindowDebug, TheConversationWithoutThePassword) {
  EnsureApplication();
  WorkerTestRoot();
  TempDir dir("shell_ftp_debug");
  TFtpTestServer server(dir.Path(), TFtpTestMode::Plain);
  // The window has to work without a progress display and without messages, since both are given
  // as null.
  TfrmFTPMaster window(nullptr, nullptr);
  TFTPRecord r;
  r.FTPServer = "127.0.0.1";
  r.FTPPort = server.Port();
  r.FTPUserName = "bovaris";
  r.FTPPassword = "ftp-secret";
  window.Core().TestFtp(r);
  EXPECT_TRUE(window.mDebug()->toPlainText().isEmpty());  // only while asked for
  window.ckShowDebug()->setChecked(true);
  // The same test is run again with the box ticked, so a difference in the memo comes from the box
  // alone.
  window.Core().TestFtp(r);
  const std::string memo = window.mDebug()->toPlainText().toStdString();
  EXPECT_NE(memo.find("Send USER bovaris"), std::string::npos) << memo;
  EXPECT_NE(memo.find("Send PASS ***"), std::string::npos) << memo;
  // 230 is the FTP reply to a successful login, so the memo shows the replies as well as the
  // commands.
  EXPECT_NE(memo.find("Response\n230"), std::string::npos) << memo;
  // The whole memo is searched, not only the PASS line, so the password may not appear in a reply
  // either.
  EXPECT_EQ(memo.find("ftp-secret"), std::string::npos) << memo;
}

}  // namespace
}  // namespace bovaris::testing

namespace bovaris::testing {
namespace {

// The program's FTP window is made once, with the main window's writing
// folders, and is the sender of the XML exports.
TEST(ProgramFtpWindow, OneWindowWithTheWritingFolders) {
  // Comes before FTPMaster, whose first call builds a widget and so needs the application.
  EnsureApplication();
  WorkerTestRoot();
  TfrmFTPMaster& window = FTPMaster();
  // Comparing addresses shows that the second call gives back the same window and does not build
  // another.
  EXPECT_EQ(&window, &FTPMaster());
  const TWritingPaths paths = MainWritingPaths(GetLocalDataFolder(), "");
  EXPECT_EQ(window.Core().WritingPath, paths.main);
  EXPECT_EQ(window.Core().WritingPathImport, paths.import);
  EXPECT_EQ(window.Core().WritingPathExport, paths.exportPath);
  EXPECT_TRUE(static_cast<bool>(window.Core().XmlFtpRecord));
  // The cast compares both as the same base type, because the IXmlFileSender part of the core may
  // lie at another address than the core itself.
  EXPECT_EQ(&ProgramXmlSender(), static_cast<IXmlFileSender*>(&window.Core()));
}

}  // namespace
}  // namespace bovaris::testing
