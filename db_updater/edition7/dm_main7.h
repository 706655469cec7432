// The updater of the older farm databases (product generation 7): raises a
// database of any version through the steps 307 to 800 under the same safe
// file sequence as the current updater, whose data module (connection, log,
// step runner, file operations) it drives. Result codes: 1 success, 2 the
// upgrade failed and the original file was put back, 3 the database is
// marked as being upgraded, 9 the database could not be reached and nothing
// was touched, 0 a run ended by an error before a code was set.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/logging/syncronize_log.h"
#include "db_updater/dm_main.h"

namespace bovaris {

inline constexpr int kResult7None = 0;
inline constexpr int kResult7Success = 1;
inline constexpr int kResult7Failed = 2;
inline constexpr int kResult7InProgress = 3;
inline constexpr int kResult7Ported = 4;
inline constexpr int kResult7NoConnection = 9;

inline constexpr int kTargetDBVersion7 = 800;

// The connection of the six-field argument.
struct TConnectionInfo7 {
  int mTypeOfDatabase = 0;
  bool mNeedUpgrade = false;
  std::string mServerName, mDatabasePath, mFirebirdUser, mFirebirdPass;
};

// "kind***flag***server***path***user***password": each of the first five
// fields is taken only when a separator follows it, the password (which may
// hold "***") only after the fifth separator; a kind or flag that is not a
// number is ignored.
TConnectionInfo7 FillConnectionInfoFromArgument(const std::string& aArgument);

class TdmMain7 {
 public:
  TdmMain7();

  // The current updater's module: connection, log, runner, files.
  TdmMain base;
  TSyncronizeLogSQLITE logTerminal;
  int errorCode = kResult7None;
  // The default password given to operators that have none (a required
  // setting: step 322 refuses to run without it when operators need it).
  std::string defaultOperatorPassword;

  // The engine's version text and the server's version text; the services
  // manager and the database by default (tests put their own).
  std::function<std::string()> engineVersionProbe;
  std::function<std::string()> serverVersionProbe;
  // The restore of the porting (backup file, target); the services manager's
  // restore with page size 8192 by default.
  std::function<void(const std::string&, const std::string&)> portingRestore;

  // Server, path, user and password of the run (server blank: embedded).
  void SetConnection(const std::string& aServer, const std::string& aPath, const std::string& aUser,
                     const std::string& aPassword);

  void SetupTerminalLog(const std::string& aProgramVersion);
  void WriteTerminalLog(int aTypeOf, const std::string& aFirst, const std::string& aSecond = "");

  void PerformSafeUpgrade();
  // The chain on the upgrade file: 2 at its start, 1 at its successful end.
  void UpdateStructure();
  // The check of the server and the engine, porting an engine below 2.1.
  // Returns true for a server of major version 2 or above.
  bool ValidateAndPortareFirebird_v21();
  // The steps 307 .. 800.
  std::vector<TUpgradeStep> Steps();

 private:
  std::string EngineVersion();
  std::string ServerVersion();
  void BackUpDbSpecialName(const std::string& aBackup);
  void RestoreDbSpecialName(const std::string& aBackup);
};

// The unattended run: connection check, then the safe sequence.
void DoUpgradeUnderMaster7(TdmMain7& aMain);

}  // namespace bovaris
