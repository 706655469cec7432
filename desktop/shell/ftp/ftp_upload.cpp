/*
 * Sends the backup files listed in a database table to an FTP server from a worker thread.
 * TFtpConnection keeps a login record and a current folder, turns them into URLs and runs each
 * command as a separate client request, reporting failures as EFtpError; Open has to succeed
 * before its other commands. TThreadBackupFTP reads the unsent rows, then opens, uploads, checks
 * and closes for each file before marking its row. A failed file keeps its row unsent, so a later
 * run tries it again. The counts and errors are shared with other threads under fMutex.
 */
#include "desktop/shell/ftp/ftp_upload.h"

#include <fnmatch.h>

#include <filesystem>
#include <sstream>

#include "core/database/ib_obj_components.h"
#include "core/logging/log.h"
#include "core/settings/core_info.h"
#include "core/text/ini_file.h"
#include "desktop/herd_data/module/ib_routines.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

constexpr int kCurlRemoteAccessDenied = 9;  // CWD refused: no such folder
// RemoteSize takes this code as an answer, "no such file", and not as a failure.
constexpr int kCurlRemoteFileNotFound = 78;

void LogProgram(TLOG_TYPEOF aKind, const std::string& aText) {
  TLOG& log = TLOG::GetInstance();
  if (log.IsInitialized()) log.WriteLog(1, aKind, aText);
}

std::vector<std::string> SplitFolder(const std::string& aFolder) {
  std::vector<std::string> parts;
  std::string part;
  // The added "/" closes the last part. Both kinds of slash separate, and empty or "." parts
  // vanish: "\backup\./zi/" gives "backup" and "zi". A leading slash is lost, so folders are
  // relative to the login folder.
  for (char c : aFolder + "/") {
    if (c == '/' || c == '\\') {
      const std::string t = Trim(part);
      if (!t.empty() && t != ".") parts.push_back(t);
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;
}

std::string ErrorText(const net::TTransferResult& r) {
  // The client's own text comes first; without one, the reply code is shown, for example "FTP
  // 550".
  return r.error.empty() ? "FTP " + std::to_string(r.responseCode) : r.error;
}

}  // namespace

net::TFtpTls FtpTlsOfSecurity(int aSecurity) {
  switch (aSecurity) {
    case 1:
      return net::TFtpTls::Implicit;
    case 2:
      return net::TFtpTls::Explicit;
    default:
      return net::TFtpTls::None;
  }
}

TFTPRecord FTPRecordFromOptions(const TOptionsSnapshot& aOptions) {
  TFTPRecord r;
  r.FTPServer = Trim(aOptions.Text(kTagBackupFTPServer));
  r.FTPPort = aOptions.Int(kTagBackupFTPPort, 21);
  r.FTPSecurity = aOptions.Int(kTagBackupFTPSecurizare, 0);
  r.FTPUserName = aOptions.Text(kTagBackupFTPUser);
  r.FTPPassword = aOptions.Text(kTagBackupFTPPass);
  r.FTPLocatie = aOptions.Text(kTagBackupFTPLocatie);
  r.isUseFilter = aOptions.Bool(kTagUseFiltrareFTPBackup, true);
  // The CA file is optional: if the settings file cannot be found or read, the rest of the record
  // is still returned.
  try {
    const std::string ini = TNorvaCoreInfo::GetInstance().APPLICATION_INI();
    if (!ini.empty()) r.FTPCAFile = TIniFile(ini).ReadString("FTP", "CA_FILE", "");
  } catch (...) {
  }
  return r;
}

// ---- TFtpConnection ------------------------------------------------------------

net::TTransferOptions TFtpConnection::Options() const {
  net::TTransferOptions o;
  o.connectTimeoutSec = 10;
  // A transfer is given up when it stays below 1 byte per second for 60 seconds, so a slow upload
  // that still moves may go on.
  o.lowSpeedBytes = 1;
  o.lowSpeedSec = 60;
  o.userName = fRecord.FTPUserName.empty() ? std::string("anonymous") : fRecord.FTPUserName;
  o.password = fRecord.FTPPassword;
  o.tls = FtpTlsOfSecurity(fRecord.FTPSecurity);
  o.passive = true;
  o.caFile = fRecord.FTPCAFile;
  o.conversation = Conversation;
  return o;
}

std::string TFtpConnection::Url(const std::string& aName) const {
  std::string path;
  // Parts are escaped one by one so that the slashes between them stay separators. Folder
  // "backup/zi/" with name "a.zip" gives "backup/zi/a.zip"; an empty name leaves the trailing
  // slash and so addresses the folder itself.
  for (const auto& part : SplitFolder(fFolder)) path += net::TNetClient::EscapeSegment(part) + "/";
  path += net::TNetClient::EscapeSegment(aName);
  return net::TNetClient::FtpUrl(fRecord.FTPServer, fRecord.FTPPort, FtpTlsOfSecurity(fRecord.FTPSecurity),
                                 path);
}

// The client sends MKD and DELE from the login folder with the last segment
// of the URL, so the whole relative path travels as that one segment.
std::string TFtpConnection::RootRelativeUrl(const std::string& aPath) const {
  return net::TNetClient::FtpUrl(fRecord.FTPServer, fRecord.FTPPort, FtpTlsOfSecurity(fRecord.FTPSecurity),
                                 net::TNetClient::EscapeSegment(aPath));
}

void TFtpConnection::RequireConnected() const {
  if (!fConnected) throw EFtpError("Conexiunea FTP inchisa!");
}

void TFtpConnection::Open(const TFTPRecord& aRecord) {
  // Cleared before anything can throw, so a failed Open leaves the object closed and not tied to
  // an earlier server.
  fConnected = false;
  fRecord = aRecord;
  fFolder.clear();
  if (Trim(fRecord.FTPServer).empty()) throw EFtpError("Serverul FTP nu este completat.");
  // Log in and go to the folder, without a data connection.
  net::TTransferResult r = fClient.RemoteFileSize(Url(""), Options());
  // The same request is tried once more before giving up; an error shown to the user comes from
  // this second attempt.
  if (!r.ok) r = fClient.RemoteFileSize(Url(""), Options());
  if (!r.ok) throw EFtpError(ErrorText(r));
  // RequireConnected looks only at this flag. It records that the login worked once, not that a
  // connection is still alive.
  fConnected = true;
}

void TFtpConnection::ChangeDirectory(const std::string& aFolder, bool aCreateMissing) {
  RequireConnected();
  std::string folder;
  for (const auto& part : SplitFolder(aFolder)) folder += part + "/";
  const std::string previous = fFolder;
  // Set before the check because Url reads fFolder. The new folder replaces the current one, it is
  // not appended to it.
  fFolder = folder;
  net::TTransferResult r = fClient.RemoteFileSize(Url(""), Options());
  // Folders are created only when the server refused the folder itself; a network or login failure
  // goes straight to the error below.
  if (!r.ok && r.curlCode == kCurlRemoteAccessDenied && aCreateMissing) {
    std::string built;
    // Each level needs its own request: "backup/zi" asks for "backup", then for "backup/zi". The
    // results are ignored, since the repeated check afterwards decides.
    for (const auto& part : SplitFolder(aFolder)) {
      built += (built.empty() ? "" : "/") + part;
      fClient.MakeRemoteFolder(RootRelativeUrl(built), Options());  // an existing folder refuses: fine
    }
    fFolder = folder;
    r = fClient.RemoteFileSize(Url(""), Options());
  }
  if (!r.ok) {
    // Puts the last working folder back, so later commands do not run against a folder that was
    // refused.
    fFolder = previous;
    throw EFtpError(ErrorText(r));
  }
}

std::vector<std::string> TFtpConnection::ListFiles(const std::string& aMask) {
  RequireConnected();
  net::TTransferResult r = fClient.Get(Url(""), Options());
  if (!r.ok) throw EFtpError(ErrorText(r));
  std::vector<std::string> names;
  std::istringstream in(r.body);
  std::string line;
  while (std::getline(in, line)) {
    // FTP lines end in CR LF and getline removes only the LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] != '-') continue;  // plain files only
    std::istringstream fields(line);
    std::string skip;
    // Expects the Unix long listing, where eight fields (rights, links, owner, group, size and
    // three for the time) precede the name. The name is then read as the rest of the line, so "my
    // file.zip" keeps its inner space. A line with too few fields leaves no name and is skipped
    // below.
    for (int i = 0; i < 8 && fields >> skip; ++i) {
    }
    std::string name;
    std::getline(fields, name);
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    name = name.substr(first);
    if (Trim(name).empty()) continue;
    // Letter case is ignored, and an empty mask accepts every file.
    if (!aMask.empty() && ::fnmatch(aMask.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    names.push_back(name);
  }
  return names;
}

std::int64_t TFtpConnection::RemoteSize(const std::string& aName) {
  RequireConnected();
  const net::TTransferResult r = fClient.RemoteFileSize(Url(aName), Options());
  if (r.ok) return r.size;
  // A missing file is -1 and an empty one 0, so callers can test for existence with >= 0.
  if (r.curlCode == kCurlRemoteFileNotFound) return -1;
  throw EFtpError(ErrorText(r));
}

void TFtpConnection::Upload(const std::string& aLocalFile, const std::string& aRemoteName,
                            const TFtpProgress& aProgress) {
  RequireConnected();
  net::TTransferOptions o = Options();
  if (aProgress) o.progress = aProgress;
  const net::TTransferResult r = fClient.UploadFile(Url(aRemoteName), aLocalFile, o);
  if (!r.ok) throw EFtpError(ErrorText(r));
}

void TFtpConnection::Download(const std::string& aRemoteName, const std::string& aLocalFile,
                              const TFtpProgress& aProgress) {
  RequireConnected();
  net::TTransferOptions o = Options();
  if (aProgress) o.progress = aProgress;
  const net::TTransferResult r = fClient.DownloadToFile(Url(aRemoteName), aLocalFile, o);
  if (!r.ok) throw EFtpError(ErrorText(r));
}

void TFtpConnection::Delete(const std::string& aName) {
  RequireConnected();
  // fFolder is either empty or ends in "/", so joining gives the path from the login folder that
  // RootRelativeUrl expects.
  const net::TTransferResult r = fClient.DeleteRemoteFile(RootRelativeUrl(fFolder + aName), Options());
  if (!r.ok) throw EFtpError(ErrorText(r));
}

void TFtpConnection::DeleteSilent(const std::string& aName) {
  try {
    Delete(aName);
  } catch (...) {
  }
}

// ---- TThreadBackupFTP ------------------------------------------------------------

TThreadBackupFTP::~TThreadBackupFTP() { WaitFor(); }

void TThreadBackupFTP::Start() {
  // A finished thread stays joinable until WaitFor has joined it, so a second run needs WaitFor
  // first.
  if (fThread.joinable()) return;
  fThread = std::thread([this] { Execute(); });
}

void TThreadBackupFTP::WaitFor() {
  // A thread cannot join itself, so a call made from the worker returns at once. The destructor
  // comes through here too, so the worker does not outlive the object it uses.
  if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id()) fThread.join();
}

TFtpUploadCounts TThreadBackupFTP::Counts() const {
  std::lock_guard lock(fMutex);
  return fCounts;
}

std::vector<std::string> TThreadBackupFTP::Errors() const {
  std::lock_guard lock(fMutex);
  return fErrors;
}

void TThreadBackupFTP::Message(const std::string& aText) { fView.SetMesajCaption(aText); }

void TThreadBackupFTP::AddError(const std::string& aText) {
  {
    // The lock ends with this block, before the log and the view are called. A view that waits for
    // another thread reading Errors() or Counts() would otherwise deadlock.
    std::lock_guard lock(fMutex);
    fErrors.push_back(aText);
    ++fCounts.failed;
  }
  LogProgram(TLOG_TYPEOF::eError, aText);
  fView.SignalError(aText);
}

// Returns an empty string on success and the error text otherwise. The connection is opened for
// this one file and closed on both ways out.
std::string TThreadBackupFTP::SendFile(const std::string& aFile) {
  const std::string name = fs::path(aFile).filename().string();
  try {
    Message("Conectare server...");
    fFtp.Open(fLocalFTP);
    if (!Trim(fLocalFTP.FTPLocatie).empty()) {
      Message("Schimbare director...");
      fFtp.ChangeDirectory(fLocalFTP.FTPLocatie, true);
    }
    // An older or partial copy is removed first. A refused deletion is not an error here; the
    // upload and the size check decide.
    if (fFtp.RemoteSize(name) >= 0) fFtp.DeleteSilent(name);
    std::error_code ec;
    const auto size = static_cast<std::int64_t>(fs::file_size(aFile, ec));
    if (ec) throw EFtpError(ec.message());
    fView.SetProgresValues(0, size, 0);
    Message("Copiere fisier " + name + " pe server...");
    fFtp.Upload(aFile, name, [this, size](std::int64_t done, std::int64_t) {
      fView.SetProgresValues(0, size, done);
      // Turns false once a stop is requested, which lets the request reach the client in the
      // middle of a file.
      return !fTerminated.load();
    });
    const std::int64_t remote = fFtp.RemoteSize(name);
    // Success is judged by what the server reports. With 1000 bytes here and 640 there, or -1 for
    // no file, the row stays unsent and the next run replaces the remote copy.
    if (remote != size)
      throw EFtpError("Dimensiunea fisierului pe server (" + std::to_string(remote) +
                      ") difera de cea locala (" + std::to_string(size) + ").");
    if (fFtp.Connected()) Message("Inchidere conexiune...");
    fFtp.Close();
    return {};
  } catch (const std::exception& e) {
    fFtp.Close();
    return e.what();
  }
}

void TThreadBackupFTP::Execute() {
  fView.SignalStart();
  try {
    auto db = CreateIBDatabase(fDatabase);
    db->Connect();
    auto tr = CreateTransaction(*db);
    // All rows are read before the first upload, so no query result is open while files travel and
    // while the loop commits its marks.
    std::vector<Row> rows;
    {
      auto q = CreateQuery(*tr);
      // In SQL, NULL <> 1 is not true, so rows that were never marked need the separate IS NULL
      // test.
      q->SQL().SetText(
          "SELECT * FROM BACKUPFILES WHERE ((ISSENT <> 1) OR (ISSENT IS NULL)) ORDER BY FILEPATH");
      q->Open();
      for (; !q->Eof(); q->Next())
        rows.push_back({q->FieldByName("ID").AsInteger(), q->FieldByName("FILEPATH").AsString()});
      q->Close();
      CommitRetainingIfActive(*tr);
    }
    auto mark = CreateQuery(*tr);
    for (const Row& row : rows) {
      // Stops between files; rows not reached stay unsent for the next run.
      if (fTerminated) break;
      std::error_code ec;
      const bool exists = fs::is_regular_file(row.path, ec);
      bool sent = false;
      if (exists) {
        fView.ShowProgress();
        const std::string error = SendFile(row.path);
        fView.CloseProgress();
        if (!error.empty()) {
          AddError("Trimitere esuata pentru " + row.path + ": " + error);
          continue;  // stays unsent
        }
        sent = true;
      } else {
        // A vanished file cannot be sent later either, so its row is marked to keep it out of
        // further runs. DATASENT is left untouched, which tells it apart from a file really sent.
        LogProgram(TLOG_TYPEOF::eWarning,
                   "Fisierul " + row.path + " nu mai exista local; inregistrarea este marcata ca tratata.");
      }
      // Each row is committed on its own, so a later failure or stop does not undo the marks of
      // files already sent.
      try {
        RestartTransaction(*tr);
        if (sent) {
          mark->SQL().SetText("UPDATE BACKUPFILES SET ISSENT = 1, DATASENT = :ADATASENT WHERE ID = :AID");
          mark->ParamByName("ADATASENT").SetAsDateTime(ServerDate());
        } else {
          mark->SQL().SetText("UPDATE BACKUPFILES SET ISSENT = 1 WHERE ID = :AID");
        }
        mark->ParamByName("AID").SetAsInteger(row.id);
        mark->ExecSQL();
        tr->CommitRetaining();
        // Counted only after the commit, so the totals cover recorded rows.
        std::lock_guard lock(fMutex);
        if (sent)
          ++fCounts.sent;
        else
          ++fCounts.missing;
      } catch (const std::exception& e) {
        // The row remains unsent although its file may be on the server already; the next run then
        // uploads it again. The loop goes on with the other rows.
        RollbackRetainingIfActive(*tr);
        LogProgram(TLOG_TYPEOF::eError, "Marcare BACKUPFILES esuata: " + std::string(e.what()));
      }
    }
    // The query goes before its transaction and the transaction before the connection, as each
    // depends on the next.
    mark.reset();
    RollbackRetainingIfActive(*tr);
    tr.reset();
    db->Disconnect();
  } catch (const std::exception& e) {
    // Reached when the database cannot be opened or read. It counts as one failure, and the view
    // still gets its finish signal.
    AddError(e.what());
  }
  fView.SignalFinish();
  // Set last, so during SignalFinish the thread does not yet count as finished.
  fFinished = true;
}

}  // namespace bovaris
