// Restoring a Firebird backup (.gbk) into a database file through the
// Firebird services API, on the embedded engine or on the server that the
// connection names. The backup is restored into a new file beside the target
// first; the target is replaced only when that restore succeeded, so a failed
// restore leaves an existing database as it was.
#pragma once

#include <functional>
#include <string>

#include "core/database/db_declarations.h"

class QPlainTextEdit;

namespace bovaris {

// Where the restore reports its progress (the window's log memo).
class IRestoreLog {
 public:
  virtual ~IRestoreLog() = default;
  virtual void AddLine(const std::string& aText) = 0;
  // Appends to the last line (the progress dots).
  virtual void AppendToLastLine(const std::string& aText) = 0;
  // Lets the window process pending events.
  virtual void ProcessMessages() {}
};

// A memo of a window as the restore log.
class TMemoRestoreLog : public IRestoreLog {
 public:
  explicit TMemoRestoreLog(QPlainTextEdit* aMemo) : fMemo(aMemo) {}
  void AddLine(const std::string& aText) override;
  void AppendToLastLine(const std::string& aText) override;
  void ProcessMessages() override;

 private:
  QPlainTextEdit* fMemo;
};

// Restores aBackupFile into aDatabaseFile (when empty: the backup's name with
// the extension ".FDB", written back to aDatabaseFile) with the connection's
// server (empty: the embedded engine), user and password. Adds "Restaurare in
// progres ...", a dot for the first and every 500th line of the service's
// output, and "Restaurare Incheiata." to the log (may be null). An error is
// shown in a plain message box and gives false; nothing is raised.
bool RestoreDatabase(const std::string& aBackupFile, std::string& aDatabaseFile, IRestoreLog* aLog,
                     const TDatabaseConnectionInfo& aConnection);

// The service-manager name of a server text: "service_mgr" for the embedded
// engine, "host[/port]:service_mgr" for a server.
std::string ServiceManagerName(const std::string& aServer);

}  // namespace bovaris
