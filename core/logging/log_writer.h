// TLOG_COMPONENT: writes log entries as rows of one table in a local SQLite
// file, with a daily text file as fallback, and passes every entry to listeners.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/logging/log_types.h"

namespace bovaris {

namespace logdb {
class Connection;
class Statement;
}  // namespace logdb

using TOnLogMessage =
    std::function<void(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF,
                       const std::string& infoMessage, const std::string& aPROGRAM_NAME,
                       const std::string& aPROGRAM_VERSION, int aPROGRAM_IDINSTANCE, int aIDGROUP)>;

class TLOG_COMPONENT {
 public:
  TLOG_COMPONENT();
  ~TLOG_COMPONENT();
  TLOG_COMPONENT(const TLOG_COMPONENT&) = delete;
  TLOG_COMPONENT& operator=(const TLOG_COMPONENT&) = delete;

  std::string ROOT_FOLDER() const;
  void SetROOT_FOLDER(const std::string& value);  // "Invalid value ROOT_FOLDER!" when empty
  std::string LOG_FOLDER() const;
  void SetLOG_FOLDER(const std::string& value);
  std::string TABLE_NAME() const;
  void SetTABLE_NAME(const std::string& value);  // stored upper-cased
  std::string DB_DATABASE() const;
  void SetDB_DATABASE(const std::string& value);  // ".DB" appended without extension
  // ROOT_FOLDER, or ROOT_FOLDER + LOG_FOLDER + "/"; created when missing.
  std::string FULL_FOLDER();
  // The day's text error file: FULL_FOLDER + "error_log_<y>_<m>_<d>.txt".
  std::string ErrorFileName();

  int KeepDays() const { return fKeepDays; }
  void SetKeepDays(int value) { fKeepDays = value; }
  int ShutDownInterval() const { return fShutDownInterval; }
  void SetShutDownInterval(int seconds) { fShutDownInterval = seconds; }
  bool IsInitialized() const { return fIsInitialized; }

  std::string PROGRAM_NAME() const;
  void SetPROGRAM_NAME(const std::string& value);
  std::string PROGRAM_VERSION() const;
  void SetPROGRAM_VERSION(const std::string& value);
  int PROGRAM_IDINSTANCE() const { return fPROGRAM_IDINSTANCE; }
  void SetPROGRAM_IDINSTANCE(int value) { fPROGRAM_IDINSTANCE = value; }

  void SetOnLogMessage(TOnLogMessage handler);

  // Reads the settings text (ROOT_FOLDER, LOG_FOLDER, DB_DATABASE, TABLE_NAME,
  // PROGRAM_NAME, PROGRAM_VERSION, PROGRAM_IDINSTANCE; all required), then Setup().
  void Setup(const std::string& aINFO);
  // Creates the components, opens the file, creates the table and deletes old rows.
  void Setup();

  void WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, int aIDGROUP,
                const std::string& message);
  void WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, const std::string& message);
  void WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, int aIDGROUP,
                const std::string& message, int aPROGRAM_IDINSTANCE, const std::string& aPROGRAM_VERSION,
                const std::string& aPROGRAM_NAME);

  // Appends the message and CR LF to the day's text error file. Throws when
  // the file cannot be written.
  void WriteTextError(const std::string& message);

  // The next group number: highest IDGROUP + 1 (1 for an empty table); 0 on failure.
  int GetNextIDGROUP();

  // Listeners besides OnLogMessage; the result identifies the listener for removal.
  int AddOnLogMessageSubscriber(TOnLogMessage handler);
  void RemoveOnLogMessageSubscriber(int subscriberId);

  bool IsConnectionOpen() const;
  // The idle check the timer runs every 5 s: closes a connection quiet for
  // ShutDownInterval seconds; never while a write holds the connection.
  void CheckIdle();

 private:
  void CheckSettings();
  void CreateComponents();
  void SetConectionActive();
  void CheckAndCreateTable();
  void DeleteObsoleteRecords();
  bool TableFits();
  void HandleWriteError(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, const std::string& message,
                        const std::string& exceptionText);
  void NotifyListeners(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, const std::string& message,
                       const std::string& aPROGRAM_NAME, const std::string& aPROGRAM_VERSION,
                       int aPROGRAM_IDINSTANCE, int aIDGROUP);
  void CloseConnection();
  void TimerLoop();

  // Guards the settings and every use of the connection.
  mutable std::recursive_mutex fMutex;
  std::unique_ptr<logdb::Connection> internalConnection;
  std::unique_ptr<logdb::Statement> internalInsert;

  std::string fROOT_FOLDER;
  std::string fLOG_FOLDER;
  std::string fTABLE_NAME;
  std::string fDB_DATABASE;
  int fKeepDays = 10;
  int fShutDownInterval = 30;
  std::atomic<bool> fIsInitialized{false};
  std::string fPROGRAM_NAME;
  std::string fPROGRAM_VERSION;
  int fPROGRAM_IDINSTANCE = 0;
  std::string fLastOpenError;

  TOnLogMessage fOnLogMessage;
  std::vector<std::pair<int, TOnLogMessage>> fOnLogMessageSubscribers;
  int fNextSubscriberId = 1;
  std::mutex fSubscribersSection;

  std::mutex fErrorFileSection;

  std::chrono::steady_clock::time_point nextShutDown{};
  bool fIsDirty = true;

  // Idle timer.
  std::thread internalTimer;
  std::mutex fTimerMutex;
  std::condition_variable fTimerWake;
  bool fTimerStop = false;
};

}  // namespace bovaris
