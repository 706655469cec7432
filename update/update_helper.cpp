/*
 * Carries one program of the suite from version check to installed update. Setup derives the
 * paths, CheckVersion reads the server's JSON and ends in Decide, DownloadUpdate fetches the
 * archive, and DoUpdate unpacks and installs it; CheckSteps raises when the earlier steps were
 * skipped. The decision is kept in fNEED_UPDATE, fNEED_DOWNLOAD and fIS_FILE_DOWNLOADED, which the
 * later steps read. After a transfer or an installation CheckVersion runs again on the saved JSON,
 * so the flags follow what is then on disk. The database target goes further: when its program is
 * current, the version of the database itself decides.
 */
#include "update/update_helper.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "core/text/core_functions.h"
#include "core/text/json_segments.h"
#include "core/text/norva_tables.h"
#include "core/text/types.h"
#include "update/db_version.h"
#include "update/download.h"
#include "update/platform.h"
#include "update/update_log.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

// Must stay equal to the id of the UpdateBovarisDatabase row in kTargets, because IsDatabaseTarget
// compares ids and not kinds.
constexpr std::uint8_t kTargetDatabase = 4;

// The stem of fileName is also the key in the server's JSON and the name of the archive:
// "norvaSoftFirebird.so" is looked up as "norvaSoftFirebird" and fetched as
// "norvaSoftFirebird.zip". A lower upgradeOrder is installed earlier.
struct TTargetRow {
  std::uint8_t id;
  const char* fileName;
  TApplicationTYPEOF kind;
  int displayOrder;
  int upgradeOrder;
  const char* serverFolder;
};

// Linux names of the suite's programs; target 50 is the maker's UDF library
// in the Firebird root's "UDF" folder (where the UDF copier puts it).
constexpr TTargetRow kTargets[] = {
    {1, "Bovaris", TApplicationTYPEOF::appApplication, 1, 10, "bovaris"},
    {2, "BovarisCoreManagerService", TApplicationTYPEOF::appService, 2, 20, "bovaris_core_manager"},
    {3, "BovarisCoreManagerGuardianService", TApplicationTYPEOF::appService, 3, 21,
     "bovaris_core_manager_guardian"},
    {4, "UpdateBovarisDatabase", TApplicationTYPEOF::appUpdateDatabase, 4, 1, "database_update"},
    {5, "UpdateBovaris", TApplicationTYPEOF::appApplication, 5, 30, "updater"},
    {50, "norvaSoftFirebird.so", TApplicationTYPEOF::appUDF, 6, 5, "norvaSoft_udf"},
};

// Relies on RaiseError not returning, since an unknown id has no row to hand back.
const TTargetRow& TargetRow(std::uint8_t aAppId) {
  for (const auto& row : kTargets)
    if (row.id == aAppId) return row;
  RaiseError(FormatMsg("Invalid update target %d!", {std::to_string(aAppId)}));
}

// Empty text stays empty, so an empty folder gives a relative file name and not one in the root
// "/".
std::string WithSlash(std::string aText) {
  if (!aText.empty() && aText.back() != '/') aText += '/';
  return aText;
}

// Strips the characters anywhere in the text, not just at its end.
std::string RemoveLineBreaks(std::string aText) {
  std::erase(aText, '\r');
  std::erase(aText, '\n');
  return aText;
}

}  // namespace

// The closing "/" is needed: Setup appends "Install" to this path without adding a separator.
std::string GetUpdateWritingPath() { return GetDataRootFolder() + "NorvaSoft/Bovaris8/Update/"; }

// ENCODED_DB_INFO is not filled here. For target 4 the caller has to set it before Setup, which
// copies the whole structure; the database check and the database updater both read that copy.
TAppClientInfoUpdate GetUpdateTargetInfo(const std::string& aInstallFolder, std::uint8_t aAppId) {
  const TTargetRow& row = TargetRow(aAppId);
  TAppClientInfoUpdate info;
  // Target 50 ignores aInstallFolder, as it lives under the Firebird root.
  const std::string folder = aAppId == 50 ? GetFirebirdRootFolder() + "UDF/" : WithSlash(aInstallFolder);
  info.FULL_NAME = folder + row.fileName;
  info.UPGRADE_ORDER = row.upgradeOrder;
  info.DISPLAY_ORDER = row.displayOrder;
  info.APP_TYPEOF = row.kind;
  info.NORVA_APPLICATION = row.id;
  info.WRITING_PATH = GetUpdateWritingPath();
  return info;
}

std::string GetUpdateTargetServerFolder(std::uint8_t aAppId) { return TargetRow(aAppId).serverFolder; }

std::string GetUpdateTargetDownloadUrl(std::uint8_t aAppId, const std::string& aVersion,
                                       const std::string& aArchiveName) {
  return GetDownloadHostUrl("download/bovaris/update8/" + IncludeTrailingSlash(GetUpdateTargetServerFolder(aAppId)) +
                            IncludeTrailingSlash(aVersion) + aArchiveName);
}

// ---- TObjectUpdateHelper --------------------------------------------------------

TObjectUpdateHelper::~TObjectUpdateHelper() = default;

// Refreshes at once, and TUpdateManager::AddObject sets the view before Setup, so a view must cope
// with a target whose names are still empty.
void TObjectUpdateHelper::SetView(std::unique_ptr<IUpdateTargetView> aView) {
  fView = std::move(aView);
  RefreshView();
}

std::string TObjectUpdateHelper::APP_NAME_AND_TYPEOF() const {
  return FormatMsg("%s (%s)", {fSHORT_NAME_NO_EXE, APP_TYPEOF_STRING()});
}

void TObjectUpdateHelper::Info(const std::string& aLine) const {
  updatelog::Info(APP_NAME_AND_TYPEOF() + " " + aLine);
}
void TObjectUpdateHelper::Debug(const std::string& aLine) const {
  updatelog::Debug(APP_NAME_AND_TYPEOF() + " " + aLine);
}
void TObjectUpdateHelper::Error(const std::string& aLine) const {
  updatelog::Error(APP_NAME_AND_TYPEOF() + " " + aLine);
}

// A view that fails with a standard exception is logged and otherwise ignored, so a display
// problem does not interrupt a check or an installation.
void TObjectUpdateHelper::RefreshView() {
  if (!fView) return;
  try {
    fView->UpdateUI();
  } catch (const std::exception& e) {
    updatelog::Debug(e.what());
  }
}

bool TObjectUpdateHelper::IsDatabaseTarget() const { return fCLIENT_INFO.NORVA_APPLICATION == kTargetDatabase; }

// A missing file is noted in fLAST_ERROR and does not raise, because a target may not be installed
// yet. The fTEMP_ paths are not derived again here; Setup does that after this call.
void TObjectUpdateHelper::SetFULL_NAME(const std::string& aValue) {
  fFULL_NAME = aValue;
  const fs::path path(aValue);
  fSHORT_NAME_WITH_EXE = path.filename().string();
  fSHORT_NAME_NO_EXE = path.stem().string();
  fSHORT_NAME_WITH_ZIP = fSHORT_NAME_NO_EXE + ".zip";
  std::error_code ec;
  if (!fs::exists(path, ec)) fLAST_ERROR = FormatMsg("Fisierul %s nu exista pe disk!", {aValue});
}

// Reads the disk anew, so a recheck sees a file replaced since the last one. The version is taken
// from the unpacked program, the hash from the archive.
void TObjectUpdateHelper::RefreshLocalInfo() {
  fLOCAL_VERSION = GetAppVersion(fFULL_NAME);
  fTEMP_VERSION = GetAppVersion(fTEMP_FULL_NAME);
  fTEMP_HASH = GetFileSHA256(fTEMP_FULL_ZIP_NAME);
}

// The step flags are cleared first and fIS_SETUP_COMPLETED is set again near the end, so an
// exception on the way leaves a helper that CheckVersion refuses. SetFULL_NAME has to come before
// the temporary paths, which are built from the short names it derives.
void TObjectUpdateHelper::Setup(const TAppClientInfoUpdate& aCLIENT_INFO) {
  fIS_SETUP_COMPLETED = false;
  fIS_SERVER_JSON_RECEIVED = false;
  fIS_VERSION_CHECKED = false;
  fIS_FILE_DOWNLOADED = false;
  fCLIENT_INFO = aCLIENT_INFO;
  fUPGRADE_ORDER = aCLIENT_INFO.UPGRADE_ORDER;
  fDISPLAY_ORDER = aCLIENT_INFO.DISPLAY_ORDER;
  SetFULL_NAME(aCLIENT_INFO.FULL_NAME);
  fTEMP_ROOT_FOLDER = aCLIENT_INFO.WRITING_PATH + "Install";
  fTEMP_FULL_NAME = fTEMP_ROOT_FOLDER + "/" + fSHORT_NAME_WITH_EXE;
  fTEMP_FULL_ZIP_NAME = fTEMP_ROOT_FOLDER + "/" + fSHORT_NAME_WITH_ZIP;
  RefreshLocalInfo();
  fIS_SETUP_COMPLETED = true;
  fINFO_STATUS = "verificare necesara";
  Info(FormatMsg("fisier de verificat %s", {fFULL_NAME}));
  RefreshView();
}

// Raises for the first missing step. CheckVersion sets the last two flags together, once the JSON
// has been parsed.
void TObjectUpdateHelper::CheckSteps() const {
  if (!fIS_SETUP_COMPLETED) RaiseError("Setup must be executed before using the update helper");
  if (!fIS_SERVER_JSON_RECEIVED) RaiseError("Server JSON must be passed before proceeding");
  if (!fIS_VERSION_CHECKED) RaiseError("Version must be checked before downloading the update");
}

void TObjectUpdateHelper::CheckVersion(const std::string& aServerInfo) {
  if (!fIS_SETUP_COMPLETED) RaiseError("Setup must be executed before using the update helper");
  // DownloadUpdate and DoUpdate pass fVERSION_JSON_PARAMS itself as aServerInfo; the
  // self-assignment leaves a std::string unchanged.
  fVERSION_JSON_PARAMS = aServerInfo;
  RefreshLocalInfo();
  Debug("S-a intrat in functia CheckVersion");

  const TJSONValue info = StringToSuperObject(aServerInfo);
  if (!info.is_object()) RaiseError("Invalid JSON");
  // A missing member reads as empty text, which the decision treats as "not published" and not as
  // an error.
  const auto member = [&](const std::string& aName) -> std::string {
    const auto it = info.find(aName);
    return it == info.end() ? std::string() : JSONValueText(*it);
  };
  // With the short name "UpdateBovaris" the version comes from the member "UpdateBovaris" and the
  // digest from "UpdateBovaris_HASH".
  fSERVER_VERSION = member(fSHORT_NAME_NO_EXE);
  fSERVER_HASH = member(fSHORT_NAME_NO_EXE + "_HASH");
  // Without a version the addresses keep their former values. They are not used then, because
  // Decide clears fNEED_DOWNLOAD and DownloadUpdate returns before reading them.
  if (!fSERVER_VERSION.empty()) {
    fHTTP_SERVER_FULL_NAME =
        GetUpdateTargetDownloadUrl(fCLIENT_INFO.NORVA_APPLICATION, fSERVER_VERSION, fSHORT_NAME_WITH_ZIP);
    fFTP_SERVER_FULL_NAME = "public_html/download/bovaris/update8/" +
                            IncludeTrailingSlash(GetUpdateTargetServerFolder(fCLIENT_INFO.NORVA_APPLICATION)) +
                            IncludeTrailingSlash(fSERVER_VERSION) + fSHORT_NAME_WITH_ZIP;
  }
  fIS_SERVER_JSON_RECEIVED = true;
  fIS_VERSION_CHECKED = true;
  Decide();
  RefreshView();
}

// Also reached when a version is published without its digest, so this status does not prove that
// the version is missing.
void TObjectUpdateHelper::DecideNoServerVersion() {
  fNEED_UPDATE = false;
  fNEED_DOWNLOAD = false;
  fINFO_STATUS = "lipsa server";
  Info("Pe server nu exista o versiune pentru acest program!");
}

// An archive left by an earlier run is reused when its digest matches; a partial or older one
// differs and is fetched again. The two log lines come from the caller because the database target
// words them differently.
void TObjectUpdateHelper::DecideUpdateNeeded(const char* aDownloadedLine, const char* aDownloadLine) {
  // Without a published digest nothing downloaded could be verified.
  if (fSERVER_HASH.empty()) {
    DecideNoServerVersion();
    return;
  }
  fNEED_UPDATE = true;
  // The texts are compared exactly, so the published digest must be written the way GetFileSHA256
  // writes it, letter case included.
  if (fTEMP_HASH == fSERVER_HASH) {
    fNEED_DOWNLOAD = false;
    fIS_FILE_DOWNLOADED = true;
    fINFO_STATUS = "fisier descarcat";
    Info(aDownloadedLine);
  } else {
    fNEED_DOWNLOAD = true;
    fIS_FILE_DOWNLOADED = false;
    fINFO_STATUS = "necesar download";
    Info(aDownloadLine);
  }
}

void TObjectUpdateHelper::Decide() {
  Info(FormatMsg("SERVER_VERSION=%s, LOCAL_VERSION=%s", {fSERVER_VERSION, fLOCAL_VERSION}));
  if (fSERVER_VERSION.empty()) {
    DecideNoServerVersion();
    return;
  }
  // For the database target equal versions mean just that the updater program is current; whether
  // the database was upgraded is a separate question, answered by DecideDatabase.
  if (fSERVER_VERSION == fLOCAL_VERSION) {
    Info("Versiunea locala este identica cu cea de pe server!");
    if (IsDatabaseTarget()) {
      DecideDatabase();
      return;
    }
    fNEED_UPDATE = false;
    fNEED_DOWNLOAD = false;
    fINFO_STATUS = "nu necesita update";
    Info(FormatMsg("%s nu necesita update.", {APP_TYPEOF_STRING()}));
    return;
  }
  if (!IsVersionGreater(fSERVER_VERSION, fLOCAL_VERSION)) return;  // the installed one is newer
  DecideUpdateNeeded("fisier deja descarcat.", "este necesara descarcarea fisierului.");
}

void TObjectUpdateHelper::DecideDatabase() {
  Info("programul este de tip actualizare baza de date si sunt necesare verificari suplimentare");
  // Must run before the log lines and tests below, since it also sets fLOCAL_DB_VERSION and
  // fDB_VERSION_UNREADABLE.
  const int local = GetAndSetDB_VERSION();
  const int server = ParseVersionParts(fSERVER_VERSION)[2];
  Info(FormatMsg("versiunea bazei de date locale este %s", {fLOCAL_DB_VERSION}));
  Info(FormatMsg("versiunea bazei de date pe server este %d", {std::to_string(server)}));
  // Tested before the comparison because a failed read returns 0, which would pass for a database
  // older than any positive server version.
  if (fDB_VERSION_UNREADABLE) {
    // An unknown version is not a reason to run the updater.
    fNEED_UPDATE = false;
    fNEED_DOWNLOAD = false;
    fINFO_STATUS = "eroare baza de date";
    Error("versiunea bazei de date nu a putut fi citita: " + fLAST_ERROR);
    return;
  }
  if (local == server) {
    fNEED_UPDATE = false;
    fNEED_DOWNLOAD = false;
    fINFO_STATUS = "nu necesita update";
    Info("baza de date nu necesita update.");
  } else if (local < server) {
    Info(FormatMsg("versiunea bazei de date locala este mai mica decat cea de pe server. (%d < %d)",
                   {std::to_string(local), std::to_string(server)}));
    // The installed updater already has the server's version here, yet its archive is still
    // required: DoUpdate runs the updater as part of installing it.
    DecideUpdateNeeded("programul de update este deja descarcat.",
                       "este necesara descarcarea programului de update.");
  } else {
    Info(FormatMsg("versiunea bazei de date locala este mai mare decat cea de pe server. (%d > %d)",
                   {std::to_string(local), std::to_string(server)}));
    fNEED_UPDATE = false;
    fNEED_DOWNLOAD = false;
    fIS_FILE_DOWNLOADED = true;
    fINFO_STATUS = "versiune superioara";
  }
}

// A read error is turned into a flag plus version 0, so callers must look at DB_VERSION_UNREADABLE
// before using the number. The flag is reset at each call, and a later successful read clears it.
int TObjectUpdateHelper::GetAndSetDB_VERSION() {
  int version = 0;
  fDB_VERSION_UNREADABLE = false;
  try {
    const TBytes bytes = Base64ToStream(fCLIENT_INFO.ENCODED_DB_INFO);
    version = GetLocalDBVersion(std::string(bytes.begin(), bytes.end()));
  } catch (const std::exception& e) {
    fLAST_ERROR = e.what();
    fDB_VERSION_UNREADABLE = true;
    version = 0;
  }
  fLOCAL_DB_VERSION = std::to_string(version);
  return version;
}

// A file missing on the server raises, while a transfer that fails with a standard exception is
// logged and kept in fLAST_ERROR. In that case the method returns normally and the flags tell
// whether the archive is usable.
void TObjectUpdateHelper::DownloadUpdate() {
  CheckSteps();
  Debug("s-a intrat in functia DownloadUpdate...");
  if (!fNEED_DOWNLOAD) {
    Info("nu necesita download.");
    return;
  }
  std::int64_t size = 0;
  if (!GetRemoteFileSize(fHTTP_SERVER_FULL_NAME, size))
    RaiseError(FormatMsg("Fisierul %S nu exista pe server!", {fHTTP_SERVER_FULL_NAME}));
  fDownloadedBytes = 0;
  // Zero stands for an unknown size; the callback fills in the total if the transfer reports one.
  fDownloadTotal = size > 0 ? size : 0;
  fIN_DOWNLOAD = true;
  RefreshView();
  Info("se deschide conexiunea de download cu serverul " + fHTTP_SERVER_FULL_NAME);
  try {
    auto lastShown = std::chrono::steady_clock::now();
    DownloadFile(fHTTP_SERVER_FULL_NAME, fTEMP_FULL_ZIP_NAME, [&](std::int64_t aDone, std::int64_t aTotal) {
      fDownloadedBytes = aDone;
      if (aTotal > 0) fDownloadTotal = aTotal;
      const auto now = std::chrono::steady_clock::now();
      // Limits the refreshes to one per 100 ms: with blocks arriving every 10 ms, about one in ten
      // reaches the view. The byte counters are still updated for each block.
      if (now - lastShown >= std::chrono::milliseconds(100)) {
        lastShown = now;
        RefreshView();
      }
      return true;
    });
    Info("s-a inchis conexiunea de download cu serverul.");
    std::error_code ec;
    const auto size = fs::file_size(fTEMP_FULL_ZIP_NAME, ec);
    // Sets both counters to the size on disk, so the progress ends complete even when the total
    // was unknown or the last blocks came too soon for a refresh.
    if (!ec) fDownloadedBytes = fDownloadTotal = static_cast<std::int64_t>(size);
    // Provisional: the CheckVersion below sets it again from the digest.
    fIS_FILE_DOWNLOADED = true;
  } catch (const std::exception& e) {
    fLAST_ERROR = e.what();
    Error(std::string("Mesaj 1 Eroare in functia DownloadFile:") + e.what());
  }
  // Cleared after success and failure alike, and before CheckVersion, whose refresh would
  // otherwise still show a running download.
  fIN_DOWNLOAD = false;
  // The digest of what arrived decides whether the download counts.
  CheckVersion(fVERSION_JSON_PARAMS);
}

// Returns true when there is nothing to update as well as after an installation, and false when
// the before-update event refuses. The other failures raise.
bool TObjectUpdateHelper::DoUpdate() {
  CheckSteps();
  if (fNEED_UPDATE && !fIS_FILE_DOWNLOADED) RaiseError("File must be downloaded before applying the update");
  Debug("s-a intrat in functia DoUpdate...");
  if (!fNEED_UPDATE) {
    Info("nu necesita actualizare.");
    return true;
  }
  Debug("necesita update...");
  if (fOnBeforeUpdate) {
    Debug("are asociat un event before update.");
    if (!fOnBeforeUpdate(*this)) {
      Error("eventul de before update nu s-a incheiat cu succes prin urmare actualizarea nu poate continua!");
      return false;
    }
    Debug("eventul de before update s-a incheiat cu succes si se continua cu actualizarea...");
  }
  std::error_code ec;
  // Removes a program unpacked by an earlier run, so that it is not taken for the content of this
  // archive.
  if (fs::exists(fTEMP_FULL_NAME, ec)) {
    fs::remove(fTEMP_FULL_NAME, ec);
    Debug(FormatMsg("s-a sters fisierul %s", {fTEMP_FULL_NAME}));
  }
  {
    // The archive is hashed and extracted through one open file, so what is
    // installed is what was verified even if the name is replaced meanwhile.
    const int fd = ::open(fTEMP_FULL_ZIP_NAME.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseError("Invalid filename!");
    // On Linux this path leads to the file behind the descriptor, whatever its name now points to.
    // Each opening starts at the beginning, so hashing does not disturb the extraction, but fd has
    // to stay open until both are done.
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    try {
      // Hashed again because the archive may have changed since the check that set
      // fIS_FILE_DOWNLOADED.
      if (GetFileSHA256(opened) != fSERVER_HASH) RaiseError("File must be downloaded before applying the update");
      ExtractZipFile(opened, fTEMP_ROOT_FOLDER);
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
  }
  // Gives programs mode 0755 so they can be started whatever mode the extraction left; libraries
  // are loaded, not started, and keep theirs.
  if (fs::exists(fTEMP_FULL_NAME, ec) && APP_TYPEOF() != TApplicationTYPEOF::appUDF &&
      APP_TYPEOF() != TApplicationTYPEOF::appDLL)
    fs::permissions(fTEMP_FULL_NAME, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec, ec);
  switch (APP_TYPEOF()) {
    case TApplicationTYPEOF::appService:
      InstallService();
      break;
    case TApplicationTYPEOF::appUpdateDatabase:
      RunDatabaseUpdater();
      break;
    default:
      UpgradeApplication(fFULL_NAME, fTEMP_FULL_NAME, APP_TYPEOF());
      break;
  }
  // Reads the installed version back, so after a successful replacement fNEED_UPDATE drops and a
  // repeated call finds nothing to do.
  CheckVersion(fVERSION_JSON_PARAMS);
  return true;
}

void TObjectUpdateHelper::InstallService() {
  Debug("actualizam un serviciu...");
  std::error_code ec;
  if (!fs::exists(fFULL_NAME, ec)) {
    // Not installed yet: the program is put in place, no service is touched.
    fs::copy_file(fTEMP_FULL_NAME, fFULL_NAME, fs::copy_options::overwrite_existing, ec);
    if (ec) RaiseError(FormatMsg("Copy failed for %s: %s", {fSHORT_NAME_WITH_EXE, ec.message()}));
    return;
  }
  Debug(FormatMsg("S-a gasit fisierul %s", {fFULL_NAME}));
  int exitCode = 0;
  std::string output;
  // The installed program is asked, not the new one: its answer names the service that is to be
  // replaced.
  if (!RunProgramAndCaptureOutput(fFULL_NAME, "print_service_name", fs::path(fFULL_NAME).parent_path().string(),
                                  exitCode, output))
    RaiseError("Numele serviciului nu a putut fi preluat!");
  Debug(FormatMsg("raw service name = %s", {output}));
  // A printed "name\r\n" becomes "name"; the line break would otherwise become part of the service
  // name.
  const std::string name = RemoveLineBreaks(output);
  Info("Numele serviciului a fost preluat cu succes!");
  Debug(FormatMsg("cleaned service name = %s", {name}));
  if (name.empty())
    RaiseError(FormatMsg("Serviciul corespunzator programului %s nu poate fi actualizat deoarece nu are un nume valid!",
                         {fSHORT_NAME_NO_EXE}));
  // For a service the first argument is the service name, where the other kinds pass the path of
  // the installed file.
  UpgradeApplication(name, fTEMP_FULL_NAME, TApplicationTYPEOF::appService);
}

// The new updater is put in place first and then run from its installed path, so the upgrade is
// done by the version just downloaded.
void TObjectUpdateHelper::RunDatabaseUpdater() {
  UpgradeApplication(fFULL_NAME, fTEMP_FULL_NAME, TApplicationTYPEOF::appUpdateDatabase);
  int exitCode = 0;
  std::string output;
  // The connection (with its password) travels on standard input, never on
  // the command line.
  if (!RunProgramAndCaptureOutput(fFULL_NAME, "-", fs::path(fFULL_NAME).parent_path().string(), exitCode, output,
                                  &fCLIENT_INFO.ENCODED_DB_INFO))
    RaiseError("Programul pentru actualizarea bazei de date este corupt sau inexistent si nu a putut fi rulat!");
  // Success is exit code 1. The usual 0 falls into the default branch and raises like any unknown
  // code.
  switch (exitCode) {
    case 1:
      return;
    case 10:
      RaiseError("Procesul de upgrade al bazei de date este incomplet!");
    case 11:
      RaiseError("Baza de date se afla deja in starea de upgrade!");
    default:
      RaiseError(FormatMsg("Programul de upgrade a returnat un cod de eroare necunoscut (%d). Output:\r\n%s",
                           {std::to_string(exitCode), output}));
  }
}

}  // namespace bovaris
