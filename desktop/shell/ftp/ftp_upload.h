// FTP upload of the backup archives: the FTP settings record, one FTP
// "connection" over the shared network client (each command is a transfer
// of its own; the connection keeps the settings and the current folder), and
// the upload thread that sends the unsent BACKUPFILES rows.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/database/db_declarations.h"
#include "core/net/net_client.h"
#include "core/text/types.h"
#include "desktop/herd_data/module/options_snapshot.h"

namespace bovaris {

// Option tags of the FTP settings.
inline constexpr int kTagUseBackupFTP = 10077;
inline constexpr int kTagBackupFTPServer = 10078;
inline constexpr int kTagBackupFTPPort = 10079;
inline constexpr int kTagBackupFTPSecurizare = 10080;
inline constexpr int kTagBackupFTPUser = 10081;
inline constexpr int kTagBackupFTPPass = 10082;
inline constexpr int kTagBackupFTPLocatie = 10083;
inline constexpr int kTagUseFiltrareFTPBackup = 10074;

struct TFTPRecord {
  std::string FTPServer;
  int FTPPort = 21;
  int FTPSecurity = 0;  // 0 "Standard", 1 "TLS Implicit", 2 "TLS Explicit"
  std::string FTPUserName;
  std::string FTPPassword;
  std::string FTPLocatie;  // folder to change into; empty = the login folder
  bool isUseFilter = false;
  // Authority file the server's certificate is checked against; empty = the
  // system's authorities. From the application INI, section "FTP", key "CA_FILE".
  std::string FTPCAFile;
};

// The TLS mode of a security code; any other code is plain FTP.
net::TFtpTls FtpTlsOfSecurity(int aSecurity);
// The record of the options' FTP settings (and the INI's authority file).
TFTPRecord FTPRecordFromOptions(const TOptionsSnapshot& aOptions);

class EFtpError : public ENorvaError {
 public:
  using ENorvaError::ENorvaError;
};

// Progress of a transfer (bytes done, total); false asks to abandon it.
using TFtpProgress = std::function<bool(std::int64_t aDone, std::int64_t aTotal)>;

// An FTP connection: Open checks the login (one retry), ChangeDirectory checks
// the folder (creating it on request), and every operation works in the
// current folder. Errors raise EFtpError with the client's text.
class TFtpConnection {
 public:
  void Open(const TFTPRecord& aRecord);
  bool Connected() const { return fConnected; }
  void Close() { fConnected = false; }
  const TFTPRecord& Record() const { return fRecord; }
  const std::string& Folder() const { return fFolder; }

  // Changes into the folder (relative to the login folder, "/" separated).
  // A folder that does not exist is created when aCreateMissing is set.
  void ChangeDirectory(const std::string& aFolder, bool aCreateMissing);
  // Names of the plain files of the current folder that match the mask
  // (empty mask: all), in the server's order.
  std::vector<std::string> ListFiles(const std::string& aMask);
  // Size of a remote file; -1 when the server has no such file.
  std::int64_t RemoteSize(const std::string& aName);
  void Upload(const std::string& aLocalFile, const std::string& aRemoteName,
              const TFtpProgress& aProgress = {});
  void Download(const std::string& aRemoteName, const std::string& aLocalFile,
                const TFtpProgress& aProgress = {});
  void Delete(const std::string& aName);
  // Deletes, ignoring every error.
  void DeleteSilent(const std::string& aName);

  // The URL of a name in the current folder ("" = the folder itself).
  std::string Url(const std::string& aName) const;
  net::TTransferOptions Options() const;

  // Gets each line of the FTP conversation (commands sent, replies), never the password.
  std::function<void(bool aSent, const std::string& aLine)> Conversation;

 private:
  void RequireConnected() const;
  std::string RootRelativeUrl(const std::string& aPath) const;
  net::TNetClient fClient;
  TFTPRecord fRecord;
  std::string fFolder;  // "a/b/" or ""
  bool fConnected = false;
};

// ---- Upload thread -------------------------------------------------------------

// What the upload shows; the window's calls reach the main thread.
class IFtpSenderView {
 public:
  virtual ~IFtpSenderView() = default;
  virtual void SignalStart() = 0;  // "Send FTP" in the status bar
  virtual void ShowProgress() = 0;
  virtual void SetMesajCaption(const std::string& aText) = 0;
  virtual void SetProgresValues(std::int64_t aMin, std::int64_t aMax, std::int64_t aValue) = 0;
  virtual void CloseProgress() = 0;
  // A file could not be sent (the text says which and why).
  virtual void SignalError(const std::string& aText) = 0;
  virtual void SignalFinish() = 0;
};

struct TFtpUploadCounts {
  int sent = 0;     // uploaded, verified and marked
  int failed = 0;   // left unsent
  int missing = 0;  // file gone: marked handled without DATASENT
};

// Sends every BACKUPFILES row not yet marked sent, in the order of FILEPATH.
// A row is marked sent only after the server reports the file with the local
// size. The owner keeps the object until the thread has ended.
class TThreadBackupFTP {
 public:
  explicit TThreadBackupFTP(IFtpSenderView& aView) : fView(aView) {}
  ~TThreadBackupFTP();
  TThreadBackupFTP(const TThreadBackupFTP&) = delete;
  TThreadBackupFTP& operator=(const TThreadBackupFTP&) = delete;

  void SetupFTPConnection(const TFTPRecord& aRecord) { fLocalFTP = aRecord; }
  void SetupDatabase(const TDatabaseConnectionInfo& aConnection) { fDatabase = aConnection; }
  // The server's clock for DATASENT (the local clock by default).
  std::function<TDateTime()> ServerDate = [] { return Now(); };

  void Start();
  void WaitFor();
  bool Finished() const { return fFinished; }
  // The window's "Abandon": stops the transfer in progress and the run.
  void Terminate() { fTerminated = true; }
  bool Terminated() const { return fTerminated; }
  void Execute();

  TFtpUploadCounts Counts() const;
  std::vector<std::string> Errors() const;

 private:
  struct Row {
    int id = 0;
    std::string path;
  };
  // Sends one file; the error text, or "" when the upload is verified.
  std::string SendFile(const std::string& aFile);
  void Message(const std::string& aText);
  void AddError(const std::string& aText);

  IFtpSenderView& fView;
  TFTPRecord fLocalFTP;
  TDatabaseConnectionInfo fDatabase;
  TFtpConnection fFtp;
  std::thread fThread;
  std::atomic<bool> fTerminated{false};
  std::atomic<bool> fFinished{false};
  mutable std::mutex fMutex;
  TFtpUploadCounts fCounts;
  std::vector<std::string> fErrors;
};

}  // namespace bovaris
