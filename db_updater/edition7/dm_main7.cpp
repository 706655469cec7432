/*
 * Runs the edition 7 upgrade on top of a TdmMain held as base, which supplies the connection, the
 * log, the step runner and the file moves. DoUpgradeUnderMaster7 tries the connection and hands
 * over to PerformSafeUpgrade, which shuts the database down, ports a file with an old engine
 * through backup and restore, then moves, copies and upgrades it. Two result codes exist side by
 * side: base.errorCode from the shared runner and this class's own errorCode, which is the one
 * reported to the window. SetConnection has to come first, because the services and file
 * operations read the values it stores.
 */
#include "db_updater/edition7/dm_main7.h"

#include <fcntl.h>
#include <stdio.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>

#include "core/database/firebird_services.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/text/core_functions.h"
#include "core/text/types.h"
#include "db_updater/edition7/engine_check.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSeparator = "***";

// -1 for a text that is not a whole number.
long long IntegerOrNone(const std::string& aText, bool& aOk) {
  const std::string text = Trim(aText);
  // At most 11 characters are taken, so stoll cannot overflow, and a minus counts only in front of
  // something. "-1" gives -1, while "-" and "1a" give 0 with aOk false, so callers must go by aOk.
  aOk = !text.empty() && text.size() < 12;
  for (std::size_t i = 0; aOk && i < text.size(); ++i)
    aOk = std::isdigit(static_cast<unsigned char>(text[i])) || (i == 0 && text[i] == '-' && text.size() > 1);
  return aOk ? std::stoll(text) : 0;
}

bool MoveNoReplace(const std::string& aFrom, const std::string& aTo) {
  // Fails when the target exists, so the callers clear the name first or accept the refusal.
  return ::renameat2(AT_FDCWD, aFrom.c_str(), AT_FDCWD, aTo.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

TConnectionInfo7 FillConnectionInfoFromArgument(const std::string& aArgument) {
  TConnectionInfo7 info;
  std::string rest = aArgument;
  std::string fields[5];
  int taken = 0;
  for (; taken < 5; ++taken) {
    const std::size_t at = rest.find(kSeparator);
    if (at == std::string::npos) break;
    fields[taken] = rest.substr(0, at);
    // The 3 is the length of kSeparator, so the two have to change together.
    rest = rest.substr(at + 3);
  }
  bool ok = false;
  if (taken >= 1) {
    const long long kind = IntegerOrNone(fields[0], ok);
    // A text that is not a whole number leaves the default in place.
    if (ok) info.mTypeOfDatabase = static_cast<int>(kind);
  }
  if (taken >= 2) {
    const long long flag = IntegerOrNone(fields[1], ok);
    if (ok) info.mNeedUpgrade = flag != 0;
  }
  if (taken >= 3) info.mServerName = fields[2];
  if (taken >= 4) info.mDatabasePath = fields[3];
  if (taken >= 5) {
    info.mFirebirdUser = fields[4];
    // What follows the fifth separator is taken whole, so a password may itself contain "***".
    // User and password are set together or not at all.
    info.mFirebirdPass = rest;
  }
  return info;
}

// The constructor of base has already loaded the list from UpgradeSteps; it is replaced so that
// the shared runner goes through the steps of this edition.
TdmMain7::TdmMain7() { base.steps = Steps(); }

// The same values are kept twice: the descriptors serve the SQL connection, the edDB_ fields the
// services and file operations. Both sets must name the same database, or one file would be
// checked and another moved.
void TdmMain7::SetConnection(const std::string& aServer, const std::string& aPath, const std::string& aUser,
                             const std::string& aPassword) {
  base.OriginalConnection.SetDB_TYPEOF(dbFIREBIRD);
  base.OriginalConnection.SetDB_SERVER(aServer);
  base.OriginalConnection.SetDB_DATABASE(aPath);
  base.OriginalConnection.SetDB_USER(aUser);
  base.OriginalConnection.SetDB_PASS(aPassword);
  base.UpgradeConnection.CopyInfo(base.OriginalConnection);
  base.edDB_SERVER = aServer;
  base.edDB_DATABASE = aPath;
  base.edDB_USER = aUser;
  base.edDB_PASS = aPassword;
}

void TdmMain7::SetupTerminalLog(const std::string& aProgramVersion) {
  logTerminal.SetLogTableName("LOG_TERMINAL");
  logTerminal.LogDatabaseName = "syncroLOGGING.DB";
  logTerminal.LogFolder = "NorvaSoft";
  logTerminal.ShutDownInterval = 60;
  logTerminal.SetLogTypeOf(logGeneral);
  logTerminal.IsLogDebug = false;
  logTerminal.IDINSTANCE = 1;
  logTerminal.ProgramName = "Update Bovaris Database";
  logTerminal.ProgramVersion = aProgramVersion;
  logTerminal.LogKeepDays = 45;
  // Called after the settings above have been filled in.
  logTerminal.Setup();
}

void TdmMain7::WriteTerminalLog(int aTypeOf, const std::string& aFirst, const std::string& aSecond) {
  logTerminal.WriteLog(aTypeOf, aFirst, aSecond);
}

std::string TdmMain7::EngineVersion() {
  // A probe, when set, replaces the query altogether and no connection is opened.
  if (engineVersionProbe) return engineVersionProbe();
  try {
    base.ConnectToDatabaseOriginal();
  } catch (...) {
    // Unreadable: counts as below 2.1.
    return "";
  }
  std::unique_ptr<TUniTransaction> transaction = CreateUniTransaction(&base.dbSource());
  std::unique_ptr<TUniQuery> query = CreateUniQuery(transaction.get());
  // RDB$DATABASE holds exactly one row, which makes it a handy source for selecting a single
  // value.
  query->SQL().SetText(
      "SELECT RDB$GET_CONTEXT(:PARAM1, :PARAM2) AS STRVERSION FROM RDB$DATABASE");
  query->ParamByName("PARAM1").SetAsString("SYSTEM");
  query->ParamByName("PARAM2").SetAsString("ENGINE_VERSION");
  query->Open();
  const std::string text = query->FieldByName("STRVERSION").AsString();
  query->Close();
  transaction.reset();
  // The database is left without a connection of the updater, as the backup and the renames that
  // may follow expect.
  base.dbSource().Disconnect();
  return text;
}

std::string TdmMain7::ServerVersion() {
  if (serverVersionProbe) return serverVersionProbe();
  // The question goes to the service manager and concerns the server, so no database path is
  // filled in.
  TDatabaseConnectionInfo info;
  info.mServerName = base.ServiceServer();
  info.mFirebirdUser = base.edDB_USER;
  info.mFirebirdPass = base.edDB_PASS;
  return FirebirdServerVersion(info);
}

// Two versions are looked at: that of the server program, which decides whether to go on at all,
// and that of the engine seen through the database, which decides whether the file must be ported.
// Major version 0 and version 1.5 raise an error, and any other 1.x returns false before the file
// is touched.
bool TdmMain7::ValidateAndPortareFirebird_v21() {
  base.LogUpdateMessage("before - GetFirebirdInstalledVersion", false);
  const std::string text = ServerVersion();
  const TFirebirdVersion version = ParseServerVersion(text);
  base.LogUpdateMessage("path Firebird Server: " + text, true);
  base.LogUpdateMessage("after - GetFirebirdInstalledVersion, result = " + version.Text(), false);
  if (version.major == 0) RaiseError("Acest program nu poate functiona cu versiune Firebird necunoscuta!");
  if (version.major == 1 && version.minor == 5) RaiseError("Acest program nu poate functiona cu versiune Firebird 1.5!");
  if (version.major == 1) return false;
  const std::string engine = EngineVersion();
  if (IsEngineVersionBelow21(engine)) {
    const std::string production = base.edDB_DATABASE;
    const std::string backup = PortingBackupFileName(production);
    const std::string setAside = PortingSetAsideFileName(production);
    // The backup is made while the production file is still in place, so a failure here leaves
    // that file where it was.
    BackUpDbSpecialName(backup);
    // Set-aside.
    if (base.dbSource().Connected()) base.dbSource().Disconnect();
    std::error_code ec;
    // A set-aside file from an earlier run would make the no-replace move below fail.
    fs::remove(setAside, ec);
    if (!MoveNoReplace(production, setAside)) RaiseError("Nu s-a putut redenumi fisierul de baza de date original!");
    try {
      // The restore writes to the production name, which the move above has just freed.
      RestoreDbSpecialName(backup);
    } catch (const std::exception& e) {
      // The restore left no usable database: the original file goes back.
      fs::remove(production, ec);
      // The partly restored file was removed just before, because the move refuses an occupied
      // name.
      if (MoveNoReplace(setAside, production))
        base.LogUpdateMessage("Baza de date originala a fost pusa inapoi: " + production, false);
      else
        base.LogUpdateMessage("Error : fisierul " + setAside + " nu a putut fi pus inapoi in " + production, false);
      // The handler in PerformSafeUpgrade keeps this code, since with nothing moved it replaces
      // just the success and ported codes.
      errorCode = kResult7Failed;
      RaiseError(std::string("Restore-ul bazei de date a esuat: ") + e.what());
    }
    // This value is provisional: in a PerformSafeUpgrade run, the steps or the error handling put
    // their own code in its place.
    errorCode = kResult7Ported;
  } else {
    errorCode = kResult7Success;
  }
  return true;
}

void TdmMain7::BackUpDbSpecialName(const std::string& aBackup) {
  base.LogUpdateMessage("", false);
  base.LogUpdateMessage("", false);
  base.LogUpdateMessage("Back-Up Special in progres ...", false);
  TDatabaseConnectionInfo info;
  info.mServerName = base.ServiceServer();
  info.mDatabasePath = base.edDB_DATABASE;
  info.mFirebirdUser = base.edDB_USER;
  info.mFirebirdPass = base.edDB_PASS;
  std::error_code ec;
  // An older backup under the same name is dropped first; a missing file is no error.
  fs::remove(aBackup, ec);
  TServiceProgressCounter progress;
  FirebirdBackup(info, aBackup, [&](const std::string&) {
    // The counter decides which progress lines let the window handle its messages, so not each of
    // them has to.
    if (progress.Next()) base.ProcessMessages();
  });
  base.LogUpdateMessage("", false);
  base.LogUpdateMessage("", false);
  base.LogUpdateMessage("Back-Up Special Incheiat ...", false);
}

void TdmMain7::RestoreDbSpecialName(const std::string& aBackup) {
  base.LogUpdateMessage("", false);
  base.LogUpdateMessage("", false);
  base.LogUpdateMessage("Restore Special in progres ...", false);
  const std::string target = base.edDB_DATABASE;
  // A file still under the target name is moved aside with a date-time suffix and not deleted.
  // During porting the name has normally been freed already.
  if (fs::exists(target)) MoveNoReplace(target, target + "_" + GetDateTimeStamp());
  // A function set here takes the place of the service call and receives the backup and target
  // paths.
  if (portingRestore) {
    portingRestore(aBackup, target);
  } else {
    TDatabaseConnectionInfo info;
    info.mServerName = base.ServiceServer();
    info.mFirebirdUser = base.edDB_USER;
    info.mFirebirdPass = base.edDB_PASS;
    TServiceProgressCounter progress;
    FirebirdRestore(
      info, aBackup, target, false,
      [&](const std::string&) {
        if (progress.Next()) base.ProcessMessages();
        },
        8192);
  }
  base.LogUpdateMessage("", false);
  base.LogUpdateMessage("", false);
  base.LogUpdateMessage("Restore Special Incheiat ...", false);
}

// Turns exceptions into log lines, so the caller learns the outcome from errorCode. Failure is
// assumed until the last line.
void TdmMain7::UpdateStructure() {
  errorCode = kResult7Failed;
  try {
    base.UpdateStructure();
  } catch (const std::exception& e) {
    base.LogUpdateMessage(std::string("Error : ") + e.what(), false);
  }
  if (base.errorCode != kResultSuccess) return;
  // A chain that ends below its target has steps this program lacks.
  try {
    // The shared runner closes its connection when it ends, so the file is opened again to read
    // the version it reached.
    base.ConnectToDatabaseUpgrade();
    const int version = base.GetDB_VERSION();
    base.dbSource().Disconnect();
    // The shared runner reports success once its list is finished, even if the list stops short.
    // If the target were 5 above the last step, this test would turn that success into a failure
    // and the caller would restore the copy.
    if (version < kTargetDBVersion7) {
      base.LogUpdateMessage(
          FormatMsg("Error : structura a ajuns doar la versiunea %D; pasii urmatori lipsesc din acest program.",
                    {std::to_string(version)}),
          false);
      return;
    }
  } catch (const std::exception& e) {
    base.LogUpdateMessage(std::string("Error : ") + e.what(), false);
    return;
  }
  errorCode = kResult7Success;
}

// Unlike the method of the same name in base, this one does not pass standard exceptions on: they
// are logged, a file is put back, and the result goes out through errorCode and the hook.
void TdmMain7::PerformSafeUpgrade() {
  const auto start = std::chrono::steady_clock::now();
  if (base.hooks.clearLog) base.hooks.clearLog();
  base.LogUpdateMessage("Database: [" + base.GetFullDatabasePath() + "]", true);
  const std::string server = base.ServiceServer();
  const std::string production = base.edDB_DATABASE;
  // Becomes true after this run's own shutdown has succeeded, so a database it could not shut down
  // is not brought online at the end.
  bool shutDown = false;
  enum class Stage { Untouched, Moved, Upgrading } stage = Stage::Untouched;
  auto closeSource = [&] {
    try {
      if (base.dbSource().Connected()) base.dbSource().Disconnect();
    } catch (...) {
    }
  };
  try {
    base.ConnectToDatabaseOriginal();
    base.LogUpdateMessage(FormatMsg("DB Version = %D.", {std::to_string(base.GetDB_VERSION())}), true);
    closeSource();
    base.LogUpdateMessage("", true);
    base.LogUpdateMessage("before - ShutDownDatabase", false);
    if (!base.ShutDownDatabase(server, production)) {
      errorCode = kResult7NoConnection;
      RaiseError("Baza de date nu a putut fi oprita pentru upgrade; fisierul nu a fost atins.");
    }
    shutDown = true;
    base.LogUpdateMessage("before - ValidateAndPortareFirebird_v21", false);
    ValidateAndPortareFirebird_v21();
    base.ConnectToDatabaseOriginal();
    // Asked after the engine check, so the mark is read from the file that will be upgraded, which
    // may be a newly restored one.
    const bool inProgress = base.IsUpdateInProgress();
    closeSource();
    if (inProgress) {
      errorCode = kResult7InProgress;
      base.LogUpdateMessage(
          "ATENTIE! Baza de date este semnata pentru upgrade de catre un proces anterior! cu acesta baza de date NU "
          "SE POATE LUCRA.\r\nVa rugam sa va informati mai in detaliu asupra acestei situatii de la personalul "
          "autorizat in domeniu.",
          true);
    } else {
      // Porting may have put a new file under the production name since the first shutdown, so
      // exclusive access is requested again before the rename.
      if (!base.ShutDownDatabase(server, production))
        RaiseError("Baza de date nu a putut fi oprita pentru upgrade; fisierul nu a fost atins.");
      WriteTerminalLog(2, "-- inainte de rename --");
      base.RenameDatabase_UPGRADE();
      // From here until the steps start, an error puts the moved original back, since nothing has
      // changed its structure.
      stage = Stage::Moved;
      WriteTerminalLog(2, "-- dupa rename --");
      WriteTerminalLog(2, "-- inainte de copy --");
      base.CopyDatabase_UPGRADE();
      WriteTerminalLog(2, "-- dupa copy --");
      WriteTerminalLog(2, "-- inainte de DoDbBringOnline --");
      base.BringOnlineDatabase(server, base.upgradeDatabaseName);
      WriteTerminalLog(2, "-- dupa DoDbBringOnline --");
      // Tests that the moved file opens under its new name while the original can still be
      // returned unchanged.
      base.ConnectToDatabaseUpgrade();
      closeSource();
      base.ShutDownDatabase(server, base.upgradeDatabaseName);
      // Set before the steps, which alter the file; from here an error is answered with the safety
      // copy.
      stage = Stage::Upgrading;
      UpdateStructure();
      if (errorCode == kResult7Success) {
        base.ShutDownDatabase(server, base.upgradeDatabaseName);
        base.RenameDatabase_PRODUCTIE(false);
      } else {
        // If this rename throws, the handler below tries the copy once more, provided the
        // production name is still free.
        base.RenameDatabase_PRODUCTIE(true);
        base.LogUpdateMessage(
            "Upgrade-ul bazei de date a esuat!\r\nBaza de date a fost \"restaurata\" in forma originala.", true);
      }
    }
  } catch (const std::exception& e) {
    base.LogUpdateMessage(std::string("Error : ") + e.what(), false);
    closeSource();
    // The production name gets its file back: the moved original before the
    // chain, the safety copy once the chain has touched the moved file.
    try {
      // The test for an existing file leaves alone a production name that is already taken, for
      // example when the final rename has been done.
      if (stage == Stage::Moved && !fs::exists(production)) {
        if (!MoveNoReplace(base.upgradeDatabaseName, production))
          base.LogUpdateMessage("Error : fisierul " + base.upgradeDatabaseName + " nu a putut fi pus inapoi", false);
      } else if (stage == Stage::Upgrading && !fs::exists(production)) {
        base.RenameDatabase_PRODUCTIE(true);
      }
    } catch (const std::exception& back) {
      base.LogUpdateMessage(std::string("Error : ") + back.what(), false);
    }
    // Once a file was moved, an error counts as a failed upgrade even if the steps had already set
    // success.
    if (stage != Stage::Untouched) {
      errorCode = kResult7Failed;
    } else if (errorCode == kResult7Success || errorCode == kResult7Ported) {
      // Past the engine check with nothing moved.
      errorCode = kResult7NoConnection;
    }
  }
  closeSource();
  // Runs after success, refusal and error alike, on whichever file holds the production name by
  // then: the upgraded one, the copy or the original.
  if (shutDown) {
    try {
      base.BringOnlineDatabase(server, production);
    } catch (const std::exception& e) {
      base.LogUpdateMessage(std::string("Error : ") + e.what(), false);
    }
  }
  base.LogUpdateMessage("Timp de executie: " + ElapsedText(std::chrono::steady_clock::now() - start), true);
  // Sends this class's code; base.errorCode can differ, for example when the steps ended below the
  // target version.
  if (base.hooks.sequenceEnded) base.hooks.sequenceEnded(errorCode);
}

void DoUpgradeUnderMaster7(TdmMain7& aMain) {
  aMain.base.LogUpdateMessage("Enter - DoUpgradeUnderMaster...", false);
  // The destructor writes the closing log line on exceptions too.
  struct Exit {
    TdmMain7& m;
    ~Exit() { m.base.LogUpdateMessage("Exit - DoUpgradeUnderMaster...", false); }
  } exitLine{aMain};
  try {
    // A trial connection before anything is shut down or moved. Its failure is thrown to the
    // caller, whereas errors inside PerformSafeUpgrade end as a result code.
    aMain.base.ConnectToDatabaseOriginal();
  } catch (...) {
    aMain.errorCode = kResult7NoConnection;
    throw;
  }
  // Covers a connect call that returns without an exception but leaves no open connection.
  if (!aMain.base.dbSource().Connected()) {
    aMain.errorCode = kResult7NoConnection;
    RaiseError(
        "Nu sa putut face conexiunea cu baza de date!\rTrebuie sa selectati o baza de date corecta pentru o "
        "conexiune reusita!");
  }
  // The trial connection is given up before the sequence, which needs exclusive access and opens
  // its own.
  aMain.base.dbSource().Disconnect();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  aMain.PerformSafeUpgrade();
}

}  // namespace bovaris
