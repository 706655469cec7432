// The safe upgrade of TdmMain: the production file is shut down and moved
// aside, a byte copy of it is kept, the moved file is upgraded, and the
// production name goes back to the upgraded file or to the copy.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include "core/database/firebird_services.h"
#include "core/database/uni_dac_components.h"
#include "core/logging/log.h"
#include "core/text/core_functions.h"
#include "core/text/types.h"
#include "db_updater/dm_main.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

std::string FolderOf(const std::string& aPath) {
  // A bare "farm.fdb" has no parent and gives "./", while "/data/farm.fdb" gives "/data/". The
  // closing slash lets callers append a folder name directly.
  const fs::path parent = fs::path(aPath).parent_path();
  return parent.empty() ? std::string("./") : parent.string() + "/";
}

// Moves a file; with aNoReplace an existing target is never replaced.
bool MoveFile(const std::string& aFrom, const std::string& aTo, bool aNoReplace) {
  // The kernel checks for the target and renames in one operation, so a file that appears in
  // between is not overwritten. A rename also fails across file systems, so both paths must lie on
  // the same one.
  if (aNoReplace) return ::renameat2(AT_FDCWD, aFrom.c_str(), AT_FDCWD, aTo.c_str(), RENAME_NOREPLACE) == 0;
  return ::rename(aFrom.c_str(), aTo.c_str()) == 0;
}

// A byte copy into a new file (an existing one is refused) with the source's
// permissions, and its owner when the program runs as root, so that the
// database server can open it. A failed copy leaves no file behind.
void CopyNewFile(const std::string& aFrom, const std::string& aTo) {
  const int in = ::open(aFrom.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw std::runtime_error(std::strerror(errno));
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    // errno is saved first because close may change it.
    const int e = errno;
    ::close(in);
    throw std::runtime_error(std::strerror(e));
  }
  // O_EXCL makes the open fail on an existing file. From here on the target is therefore one
  // created by this call, and the unlink after a failure cannot delete an older copy.
  const int out = ::open(aTo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    throw std::runtime_error(std::strerror(e));
  }
  int failure = 0;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before it delivered data, so it is tried again.
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    // write may take fewer bytes than asked. If 4096 of 1048576 are taken, done becomes 4096 and
    // the next round sends the rest; an interrupted write leaves done as it was.
    for (ssize_t done = 0; done < n && !failure;) {
      const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno != EINTR) failure = errno;
      if (w > 0) done += w;
    }
    if (failure) break;
  }
  if (!failure && ::geteuid() == 0 && ::fchown(out, st.st_uid, st.st_gid) != 0) failure = errno;
  // The data is forced to disk before the copy counts as made, since production is restored from
  // it when the steps fail.
  if (!failure && ::fsync(out) != 0) failure = errno;
  // close can still report a write error, which counts as a failed copy; an earlier failure keeps
  // its own code.
  if (::close(out) != 0 && !failure) failure = errno;
  ::close(in);
  if (failure) {
    ::unlink(aTo.c_str());
    throw std::runtime_error(std::strerror(failure));
  }
}

}  // namespace

std::string ElapsedText(std::chrono::steady_clock::duration aElapsed) {
  // 3725042 ms gives "01:02:05.042": 1 hour, 62 % 60 = 2 minutes, 3725 % 60 = 5 seconds and 42 ms.
  // The hours do not wrap at 24.
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(aElapsed).count();
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  return text;
}

// There are two kinds of failure. A refused shutdown is logged and returned as false, while an
// error in creating the service manager passes to the caller, and PerformSafeUpgrade gives them
// different result codes.
bool TdmMain::ShutDownDatabase(const std::string& aServer, const std::string& aPath) {
  TDatabaseConnectionInfo info;
  info.mServerName = aServer;
  info.mDatabasePath = aPath;
  info.mFirebirdUser = edDB_USER;
  info.mFirebirdPass = edDB_PASS;
  LogUpdateMessage("Shut Down Database. Va rugam asteptati...", false);
  bool done = true;
  try {
    TFirebirdServiceManager manager(info);
    try {
      manager.ShutdownDatabase(aPath);
    } catch (const std::exception& e) {
      // A database that is not shut down must not be moved: the failure is
      // told and ends the sequence.
      LogUpdateMessage(std::string("Error : ") + e.what(), false);
      done = false;
    }
    if (done)
      LogUpdateMessage(
          "Shut Down Database incheiat. Acces exclusiv este necesar pentru operatiile urmatoare.", false);
  } catch (...) {
    LogUpdateMessage("", true);
    throw;
  }
  LogUpdateMessage("", true);
  return done;
}

// A refusal is logged and returned as false, and the callers go on without testing it. For the
// upgrade file, the connect that follows shows whether it can be opened.
bool TdmMain::BringOnlineDatabase(const std::string& aServer, const std::string& aPath) {
  TDatabaseConnectionInfo info;
  info.mServerName = aServer;
  info.mDatabasePath = aPath;
  info.mFirebirdUser = edDB_USER;
  info.mFirebirdPass = edDB_PASS;
  LogUpdateMessage("Aducere Database Online. Va rugam asteptati...", false);
  bool done = true;
  try {
    TFirebirdServiceManager manager(info);
    try {
      manager.BringDatabaseOnline(aPath);
      LogUpdateMessage("Baza de date este acum Online.", false);
    } catch (const std::exception& e) {
      LogUpdateMessage(std::string("Error : ") + e.what(), false);
      done = false;
    }
  } catch (...) {
    LogUpdateMessage("", true);
    throw;
  }
  LogUpdateMessage("", true);
  return done;
}

// Sets upgradeDatabaseName, which the copy, the upgrade connection and the final rename all read,
// so this has to run before them.
void TdmMain::RenameDatabase_UPGRADE() {
  CloseSource();
  const std::string folder = FolderOf(edDB_DATABASE) + "UPGRADE/";
  std::error_code ec;
  // The error code is not tested here; a folder that could not be made shows up as a failed move
  // below.
  fs::create_directories(folder, ec);
  upgradeDatabaseName = folder + "BOVARIS_UPGRADE_" + GetDateStamp() + ".FDB";
  // A leftover under the same stamped name would make the no-replace move fail, so it is removed
  // first.
  fs::remove(upgradeDatabaseName, ec);
  if (!MoveFile(edDB_DATABASE, upgradeDatabaseName, true))
    RaiseError(
        "Nu s-a putut redenumi fisierul de baza de date!\r\nVerificati si inchideti conexiunile la baza de "
        "date!");
}

// Copies the moved file, not the production name, which is vacant by now. A failed copy ends the
// sequence, but a failure to bring the finished copy online is just logged, because the bytes are
// already complete.
void TdmMain::CopyDatabase_UPGRADE() {
  const std::string folder = FolderOf(edDB_DATABASE) + "BKP/";
  std::error_code ec;
  fs::create_directories(folder, ec);
  CloseSource();
  savedDatabaseName = folder + FormatMsg("BOVARIS_COPY_%S.FDB", {GetDateTimeStamp()});
  try {
    CopyNewFile(upgradeDatabaseName, savedDatabaseName);
  } catch (const std::exception& e) {
    // The system's reason is logged here because the exception raised next carries a general text.
    LogUpdateMessage(std::string("Error : ") + e.what(), false);
    RaiseError("Nu s-a putut copia fisierul de baza de date upgrade (copia de siguranta)!");
  }
  try {
    BringOnlineDatabase(ServiceServer(), savedDatabaseName);
  } catch (const std::exception& e) {
    LogUpdateMessage(std::string("Error : ") + e.what(), false);
  }
}

// After a failed upgrade the copy itself is moved, so it leaves BKP and the half-upgraded file
// stays in UPGRADE. After a success the copy remains in BKP.
void TdmMain::RenameDatabase_PRODUCTIE(bool isFailUpgrade) {
  CloseSource();
  // This check gives a clear message; the no-replace move below still refuses a file that appears
  // after it.
  if (fs::exists(edDB_DATABASE))
    RaiseError(FormatMsg(
        "Exista deja o baza de date cu numele %S si de aceea nu se poate redenumi baza de date upgradata!",
        {edDB_DATABASE}));
  if (isFailUpgrade) {
    if (!MoveFile(savedDatabaseName, edDB_DATABASE, true))
      RaiseError("Nu s-a putut redenumi fisierul \"copie de siguranta\" a bazei de date!");
  } else if (!MoveFile(upgradeDatabaseName, edDB_DATABASE, true)) {
    RaiseError("Nu s-a putut redenumi fisierul upgradat de baza de date!");
  }
}

// A version below 800 or a file already marked in progress is refused with a result code and no
// exception, before the shutdown. Later errors first put a file back under the production name and
// are then thrown on. Both ways pass through FinishSequence, so the window receives the code.
void TdmMain::PerformSafeUpgrade() {
  const auto start = std::chrono::steady_clock::now();
  if (hooks.clearLog) hooks.clearLog();
  LogUpdateMessage("Database: [" + GetFullDatabasePath() + "]", true);
  const std::string server = ServiceServer();
  // How far the files went, for the way back after an error.
  enum class Stage { Untouched, Moved, Copied, Upgrading, Upgraded } stage = Stage::Untouched;
  // Puts the untouched moved file back under the production name.
  auto moveBack = [&] {
    if (!MoveFile(upgradeDatabaseName, edDB_DATABASE, true))
      LogUpdateMessage(
          "Error : fisierul " + upgradeDatabaseName + " nu a putut fi pus inapoi in " + edDB_DATABASE, false);
  };
  // The safety copy takes the production name.
  auto restoreCopy = [&] {
    RenameDatabase_PRODUCTIE(true);
    LogUpdateMessage(
        "Upgrade-ul bazei de date a esuat!\r\nBaza de date a fost \"restaurata\" in forma originala.", true);
  };
  try {
    ConnectToDatabaseOriginal();
    const int version = GetDB_VERSION();
    LogUpdateMessage(FormatMsg("DB Version = %D.", {std::to_string(version)}), true);
    if (version < kMinimumDBVersion) {
      errorCode = kResultVersionTooOld;
      LogUpdateMessage(
          "ATENTIE! Baza de date nu are versiunea minima pentru a putea fi actualizata\r\nVa rugam sa va "
          "informati mai "
          "in detaliu asupra acestei situatii de la personalul autorizat in domeniu.",
          true);
    } else if (IsUpdateInProgress()) {
      errorCode = kResultUpgradeInProgress;
      LogUpdateMessage(
          "ATENTIE! Baza de date este semnata pentru upgrade de catre un proces anterior! cu acesta baza de "
          "date NU SE "
          "POATE LUCRA.\r\nVa rugam sa va informati mai in detaliu asupra acestei situatii de la personalul "
          "autorizat "
          "in domeniu.",
          true);
    } else {
      LogUpdateMessage("", true);
      LogUpdateMessage("before - ShutDownDatabase", false);
      // The updater's own connection is closed so that it does not stand in the way of exclusive
      // access.
      CloseSource();
      try {
        if (!ShutDownDatabase(server, edDB_DATABASE)) {
          // Set before raising, so the handler below keeps it; an exception from the service
          // manager finds kResultNone and becomes kResultNoConnection.
          errorCode = kResultUpgradeFailed;
          RaiseError("Baza de date nu a putut fi oprita pentru upgrade; fisierul nu a fost atins.");
        }
      } catch (...) {
        // The services manager could not be reached: nothing was touched.
        if (errorCode == kResultNone) errorCode = kResultNoConnection;
        throw;
      }
      try {
        RenameDatabase_UPGRADE();
        // The stage moves on after the call has returned. A failed rename therefore leaves
        // Untouched with nothing to put back, and a failed copy leaves Moved, which returns the
        // original file.
        stage = Stage::Moved;
        CopyDatabase_UPGRADE();
        stage = Stage::Copied;
        BringOnlineDatabase(server, upgradeDatabaseName);
        // A trial connection: if the moved file cannot be opened at its new path, the original can
        // still go back unchanged.
        ConnectToDatabaseUpgrade();
        CloseSource();
        ShutDownDatabase(server, upgradeDatabaseName);
        // Set before the steps run, because UpdateStructure soon commits the progress mark. From
        // here the moved file counts as altered and the copy stands for the original.
        stage = Stage::Upgrading;
        UpdateStructure();
        // A failed step is reported through errorCode and not by an exception, so both outcomes
        // need handling here.
        if (errorCode == kResultSuccess) {
          ShutDownDatabase(server, upgradeDatabaseName);
          stage = Stage::Upgraded;
          RenameDatabase_PRODUCTIE(false);
        } else {
          restoreCopy();
        }
      } catch (...) {
        try {
          switch (stage) {
            case Stage::Moved:
            case Stage::Copied:
              moveBack();
              break;
            case Stage::Upgrading:
            case Stage::Upgraded:
              restoreCopy();
              break;
            case Stage::Untouched:
              break;
          }
        } catch (const std::exception& e) {
          LogUpdateMessage(std::string("Error : ") + e.what(), false);
        }
        // A file was moved or copied: the upgrade failed and no production
        // name is left to an upgraded file.
        if (errorCode != kResultNoConnection) errorCode = kResultUpgradeFailed;
        // Comes after the way back, so it acts on the file that now holds the production name. It
        // is needed even when nothing was moved, because the database was shut down earlier.
        BringProductionOnline(server);
        throw;
      }
      BringProductionOnline(server);
    }
  } catch (...) {
    FinishSequence(start);
    throw;
  }
  FinishSequence(start);
}

void TdmMain::BringProductionOnline(const std::string& aServer) {
  // Errors stay here so that they cannot replace the exception that may be on its way to the
  // caller.
  try {
    BringOnlineDatabase(aServer, edDB_DATABASE);
  } catch (const std::exception& e) {
    LogUpdateMessage(std::string("Error : ") + e.what(), false);
  }
}

void TdmMain::FinishSequence(std::chrono::steady_clock::time_point aStart) {
  // A failed disconnect must not keep the window from getting its result code.
  try {
    CloseSource();
  } catch (...) {
  }
  LogUpdateMessage("Timp de executie: " + ElapsedText(std::chrono::steady_clock::now() - aStart), true);
  TLOG& log = TLOG::GetInstance();
  if (log.IsInitialized()) log.WriteInfoLog(1, FormatMsg("ExitCode=%D", {std::to_string(errorCode)}));
  if (hooks.sequenceEnded) hooks.sequenceEnded(errorCode);
}

}  // namespace bovaris
