// TdmMain: the updater's data module. It owns the connection to the farm
// database, writes the update log, runs the numbered steps in their frame
// (dm_main_steps.cpp) and performs the safe upgrade around the database file
// (dm_main_safe_upgrade.cpp). Everything runs on the calling thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/database/database_connection.h"

namespace bovaris {

class TUniConnection;
class TUniTransaction;
class TUniQuery;
class TdmMain;

// Result codes of an upgrade; the process ends with the last one.
inline constexpr int kResultNone = 0;
inline constexpr int kResultSuccess = 1;
inline constexpr int kResultNoConnection = 9;
inline constexpr int kResultUpgradeFailed = 10;
inline constexpr int kResultUpgradeInProgress = 11;
inline constexpr int kResultVersionTooOld = 12;

inline constexpr int kMinimumDBVersion = 800;
inline constexpr int kTargetDBVersion = 818;

// A named script of a step ("step806_23", "step803_AddValoriImplicite").
struct TScriptComponent {
  std::string name;
  std::string sql;
};

// What one step may do, inside the step's own transaction.
class TStepContext {
 public:
  TStepContext(TdmMain& aMain, TUniTransaction* aTransaction, TUniQuery* aQuery)
      : fMain(aMain), fTransaction(aTransaction), fQuery(aQuery) {}

  void Generator(const std::string& aName);
  void PrimaryKey(const std::string& aTable);
  void BeforeInsertTrigger(const std::string& aTable);
  // An empty index name gives the default "<table>_<column>".
  void Index(const std::string& aTable, bool aUnique, const std::string& aIndexName,
             const std::string& aColumns);
  void ColumnPosition(const std::string& aTable, int aPosition, const std::string& aColumn);
  void Script(const TScriptComponent& aScript);
  void ScriptByLine(const TScriptComponent& aScript);
  void Sql(const std::string& aText);
  void SetGenerator(const std::string& aName, long long aValue);
  void DropColumn(const std::string& aTable, const std::string& aColumn);
  // Commits the work so far and starts the same transaction again.
  void CommitAndRestart();
  void LogServicesWithoutSource();

  TdmMain& Main() { return fMain; }
  TUniTransaction* Transaction() { return fTransaction; }

 private:
  TdmMain& fMain;
  TUniTransaction* fTransaction;
  TUniQuery* fQuery;
};

// One numbered step: the version it produces and its work.
struct TUpgradeStep {
  TUpgradeStep() = default;
  TUpgradeStep(int aVersion, std::function<void(TStepContext&)> aWork)
      : version(aVersion), work(std::move(aWork)) {}

  int version = 0;
  std::function<void(TStepContext&)> work;
  // The connection to the upgrade file is opened anew before the step.
  bool reconnectBefore = false;
  // Runs after the step's transaction has ended, when the step was not
  // skipped (whether it succeeded or not); its errors are ignored.
  std::function<void(TdmMain&)> afterRun;
};

// What the window offers the data module; each may be empty.
struct TUpdaterHooks {
  std::function<void(const std::string&)> appendLogLine;  // the log memo
  std::function<void()> clearLog;
  std::function<void()> processMessages;
  std::function<void(int)> sequenceEnded;  // with the result code
};

class TdmMain {
 public:
  TdmMain();
  ~TdmMain();
  TdmMain(const TdmMain&) = delete;
  TdmMain& operator=(const TdmMain&) = delete;

  // ---- Connection descriptors and the values the window holds ----
  TDatabaseConnection OriginalConnection;
  TDatabaseConnection UpgradeConnection;
  // The window's server, database, user and password: the services manager
  // and the file operations work with these.
  std::string edDB_SERVER, edDB_DATABASE, edDB_USER, edDB_PASS;
  bool unattended = false;
  int errorCode = kResultNone;
  std::string upgradeDatabaseName;
  std::string savedDatabaseName;
  TUpdaterHooks hooks;
  // The steps UpdateStructure runs (every step of the updater by default).
  std::vector<TUpgradeStep> steps;

  TUniConnection& dbSource() { return *fSource; }

  // ---- Update log ----
  // Plain lines as they are; others after the time "hh:nn:ss.zzz: ". The
  // text alone also goes to the log facade as information.
  void LogUpdateMessage(const std::string& aText, bool aPlain);
  void ProcessMessages();

  // ---- Connections and HOME ----
  void ConnectToDatabaseOriginal();
  void ConnectToDatabaseUpgrade();
  int GetDB_VERSION();
  bool IsUpdateInProgress();
  void SignalUpdate(int aValue);
  // The server of the services manager: the window's server with the
  // connection's port; empty for the embedded engine.
  std::string ServiceServer() const;
  // "server:path", or the path alone for the embedded engine.
  std::string GetFullDatabasePath() const;

  // ---- Steps (dm_main_steps.cpp) ----
  void UpdateStructure();
  bool RunStep(const TUpgradeStep& aStep);
  void ExecuteScript(TUniTransaction* aTransaction, const TScriptComponent& aScript);
  void ExecuteScriptByLine(TUniTransaction* aTransaction, const TScriptComponent& aScript);
  void ExecuteSQLText(TUniQuery* aQuery, const std::string& aText);
  void LogServicesWithoutSource(TUniQuery* aQuery);
  void DoCreateGenerator(TUniTransaction* aTransaction, const std::string& aName);
  void DoCreateIndex(TUniTransaction* aTransaction, const std::string& aTable, bool aUnique,
                     const std::string& aIndexName, const std::string& aColumn);
  void DoCreatePrimaryKey(TUniTransaction* aTransaction, const std::string& aTable);
  void DoCreateBeforeInsertTrigger(TUniTransaction* aTransaction, const std::string& aTable);
  void DoChangeColumnPosition(TUniTransaction* aTransaction, const std::string& aTable, int aPosition,
                              const std::string& aColumn);

  // ---- Safe upgrade (dm_main_safe_upgrade.cpp) ----
  void PerformSafeUpgrade();
  bool ShutDownDatabase(const std::string& aServer, const std::string& aPath);
  bool BringOnlineDatabase(const std::string& aServer, const std::string& aPath);
  void RenameDatabase_UPGRADE();
  void CopyDatabase_UPGRADE();
  void RenameDatabase_PRODUCTIE(bool isFailUpgrade);

 private:
  void ConnectFrom(const TDatabaseConnection& aConnection, const std::string& aFailure);
  void CloseSource();
  void FinishSequence(std::chrono::steady_clock::time_point aStart);
  // Errors are logged: the sequence ends the same way.
  void BringProductionOnline(const std::string& aServer);
  std::unique_ptr<TUniConnection> fSource;
};

// "hh:nn:ss.zzz" of a duration (the sequence's execution time).
std::string ElapsedText(std::chrono::steady_clock::duration aElapsed);

// GetScriptStepIndex: "step806_23" gives 806 and 23; any case; 0 for a part
// that is not a number, and 0 and 0 for a name without "step" or "_".
void GetScriptStepIndex(const std::string& aComponentName, int& N, int& M);

}  // namespace bovaris
