// Reinitialisation of the working database from a starter database
// downloaded from the download host, or from a backup archive on the user's
// FTP server. The working file is renamed aside (never deleted) only once the
// new file is complete and opens; if the new file does not open in its place,
// the old one is put back. Once the primary connection has been released,
// every outcome ends the program.
#pragma once

#include <functional>
#include <string>

#include "core/database/db_declarations.h"
#include "core/text/types.h"

namespace bovaris {

class IMessageBoxes;
class IApplicationControl;
class IBackupMemo;
class TFtpMaster;

struct TReinitEnvironment {
  // The working database's connection (its path is the file replaced).
  TDatabaseConnectionInfo connection;
  // Releases the main data module's primary connection.
  std::function<void()> releasePrimaryConnection;
  IMessageBoxes* messages = nullptr;
  IApplicationControl* application = nullptr;
  std::function<TDateTime()> serverDate = [] { return Now(); };
};

enum class TReinitOutcome {
  Abandoned,        // the download was abandoned
  DownloadFailed,   // nothing changed
  ExtractFailed,    // nothing changed
  RestoreFailed,    // nothing changed
  CopyFailed,       // nothing changed
  StarterInvalid,   // the new file does not open: nothing changed
  RenameOldFailed,  // the program ends; the working file stays
  RenameNewFailed,  // the old file was put back; the program ends
  Done,             // the program ends on the new database
};

// Steps from the starter file on: the target beside the working database,
// the open check, the release, the renames.
TReinitOutcome ReplaceWorkingDatabase(const TReinitEnvironment& aEnv, const std::string& aStarterFile,
                                      bool aFromBackup);

// From the download host: kind 0 empty, 1 full starter database.
TReinitOutcome DownloadBazaReinitializare(TFtpMaster& aFtp, int aKind, const TReinitEnvironment& aEnv);
// From an archive on the FTP server (already connected): download into the
// import folder, extract, restore the ".GBK" into a ".FDB", then replace.
TReinitOutcome DownloadBazaReinitializare(TFtpMaster& aFtp, const std::string& aFileName, IBackupMemo& aMemo,
                                          const TReinitEnvironment& aEnv);

// "<prefix>_<Y>_<M>_<D>_<h>_<m>_<s>.FDB" as the reinitialisation names it (no padding).
std::string ReinitFileName(const std::string& aPrefix, TDateTime aMoment);

}  // namespace bovaris
