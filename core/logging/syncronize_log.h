// TSyncronizeLogSQLITE: an operation log kept in a table of a local SQLite
// database ("<data root>/<LogFolder>/LogDatabase/<LogDatabaseName>"). An
// entry that cannot be written into the table goes to a dated text file in
// the same folder. The connection opens on demand and is closed after
// ShutDownInterval seconds without use; connecting, writing and closing are
// serialised, so the main thread, worker threads and the idle close may use
// one instance at once.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "core/logging/log_sqlite.h"
#include "core/text/types.h"

namespace bovaris {

enum TLogTypeOf { logClientInfo = 0, logGeneral = 1 };

class TSyncronizeLogSQLITE {
 public:
  TSyncronizeLogSQLITE();
  ~TSyncronizeLogSQLITE();
  TSyncronizeLogSQLITE(const TSyncronizeLogSQLITE&) = delete;
  TSyncronizeLogSQLITE& operator=(const TSyncronizeLogSQLITE&) = delete;

  // Settings (set before Setup).
  std::string LogFolder = "NorvaSoft";
  std::string LogDatabaseName = "syncronizeLOGGING.DB";
  TLogTypeOf LogTypeOf = logClientInfo;
  int LogKeepDays = 30;
  bool IsLogDebug = false;
  int ShutDownInterval = 60;
  int IDINSTANCE = 0;
  std::string ProgramName;
  std::string ProgramVersion;

  // Stored in upper case. With logClientInfo the table is "CLIENT_<IDCLIENT>".
  std::string LogTableName() const;
  void SetLogTableName(const std::string& aName);
  int IDCLIENT() const { return fIDCLIENT; }
  void SetIDCLIENT(int aValue);
  void SetLogTypeOf(TLogTypeOf aValue);

  // Creates the table when missing and deletes the entries written at or
  // before midnight LogKeepDays days ago. Errors are swallowed.
  void Setup();

  // Appends one entry (kind 1 error, 2 information, 3 warning, 4 success;
  // 5 debug, written only with IsLogDebug and then stored as 2). Never raises;
  // when the database cannot be opened nothing is written.
  void WriteLog(int aTypeOf, const std::string& aFirstMessage);
  void WriteLog(int aTypeOf, const std::string& aFirstMessage, const std::string& aSecondMessage);

  // {"ITEMS": [...]} of the entries with DATA_EVENT between the two moments
  // and ID at least aFirstID; aLastID gets the ID of the last one (unchanged
  // when there is none). Errors raise "S-au produs erori in preluarea
  // log-ului din baza de date SQLITE!" and the cause on the next line.
  std::string GetSQLITE_LOG_BYINTERVAL(TDateTime aBegin, TDateTime aEnd, int aFirstID, int& aLastID);

  // Full path of the SQLite file; its folder is created when missing.
  // Errors give an empty result.
  std::string GetSQLITE_DatabaseFullPath() const;
  // The fallback text file of today: "<table>_<YYYYMMDD>.txt" beside the database.
  std::string FallbackFileName() const;

  // Connects when not connected and moves the idle close ShutDownInterval
  // seconds ahead; a failure leaves the connection closed.
  void SetConectionActive();
  void CloseConection();
  bool IsConnected() const;
  // The idle check (every 10 s by the component's own timer): closes the
  // connection once ShutDownInterval seconds passed without use.
  void InternalTimerConnection();
  // The idle check's period; tests shorten it.
  void SetTimerInterval(int aMilliseconds);

 private:
  void SetConectionActiveLocked();
  void SetupLocked();
  void WriteFallback(const std::string& aFirstMessage, const std::string& aSecondMessage,
                     const std::string& aError) const;
  void TimerLoop();

  mutable std::recursive_mutex fLock;
  logdb::Connection fConnection;
  TDateTime fNextShutDown = 0;
  std::string fLogTableName = "OPERATIONS_LOG";
  int fIDCLIENT = 0;

  std::mutex fTimerLock;
  std::condition_variable fTimerWake;
  int fTimerIntervalMs = 10000;
  bool fStopping = false;
  std::thread fTimer;
};

}  // namespace bovaris
