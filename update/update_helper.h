// One update target: an installed file of the suite kept at the version the
// download host publishes. TObjectUpdateHelper checks it against the version
// file, downloads its archive (kept only when its SHA-256 equals the
// published one) and installs it by kind: a file replaced, a service
// replaced and restarted, the database updater replaced and run.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "update/services_tables.h"

namespace bovaris {

struct TAppClientInfoUpdate {
  std::string FULL_NAME;
  int UPGRADE_ORDER = 0;
  int DISPLAY_ORDER = 0;
  TApplicationTYPEOF APP_TYPEOF = TApplicationTYPEOF::appNone;
  std::uint8_t NORVA_APPLICATION = 0;
  std::string WRITING_PATH;     // the download folder, ending in "/"
  std::string ENCODED_DB_INFO;  // the database target's connection (Base64 JSON)
};

// The download folder: "<data root>NorvaSoft/Bovaris8/Update/".
std::string GetUpdateWritingPath();
// The description of one of the suite's targets (1, 2, 3, 4, 5, 50) for the
// programs installed in aInstallFolder; any other id raises
// "Invalid update target %d!".
TAppClientInfoUpdate GetUpdateTargetInfo(const std::string& aInstallFolder, std::uint8_t aAppId);
// The target's folder on the download host ("bovaris", "database_update", ...).
std::string GetUpdateTargetServerFolder(std::uint8_t aAppId);
// "<host>download/bovaris/update8/<folder>/<version>/<archive>".
std::string GetUpdateTargetDownloadUrl(std::uint8_t aAppId, const std::string& aVersion,
                                       const std::string& aArchiveName);

class TObjectUpdateHelper;

// What shows a target (the upgrader's frame). UpdateUI may be called from
// any thread; the view reads the target there and shows it later.
class IUpdateTargetView {
 public:
  virtual ~IUpdateTargetView() = default;
  virtual void UpdateUI() = 0;
};

using TBeforeUpdateEvent = std::function<bool(TObjectUpdateHelper&)>;

class TObjectUpdateHelper {
 public:
  TObjectUpdateHelper() = default;
  ~TObjectUpdateHelper();
  TObjectUpdateHelper(const TObjectUpdateHelper&) = delete;
  TObjectUpdateHelper& operator=(const TObjectUpdateHelper&) = delete;

  // The view refreshed after every step (none by default).
  void SetView(std::unique_ptr<IUpdateTargetView> aView);
  IUpdateTargetView* View() const { return fView.get(); }

  void Setup(const TAppClientInfoUpdate& aCLIENT_INFO);
  void CheckVersion(const std::string& aServerInfo);
  void DownloadUpdate();
  bool DoUpdate();
  int GetAndSetDB_VERSION();

  const TAppClientInfoUpdate& CLIENT_INFO() const { return fCLIENT_INFO; }
  const std::string& FULL_NAME() const { return fFULL_NAME; }
  void SetFULL_NAME(const std::string& aValue);
  const std::string& SHORT_NAME_WITH_EXE() const { return fSHORT_NAME_WITH_EXE; }
  const std::string& SHORT_NAME_NO_EXE() const { return fSHORT_NAME_NO_EXE; }
  const std::string& SHORT_NAME_WITH_ZIP() const { return fSHORT_NAME_WITH_ZIP; }
  const std::string& LOCAL_VERSION() const { return fLOCAL_VERSION; }
  const std::string& LOCAL_DB_VERSION() const { return fLOCAL_DB_VERSION; }
  const std::string& TEMP_ROOT_FOLDER() const { return fTEMP_ROOT_FOLDER; }
  const std::string& TEMP_FULL_NAME() const { return fTEMP_FULL_NAME; }
  const std::string& TEMP_FULL_ZIP_NAME() const { return fTEMP_FULL_ZIP_NAME; }
  const std::string& TEMP_VERSION() const { return fTEMP_VERSION; }
  const std::string& TEMP_HASH() const { return fTEMP_HASH; }
  const std::string& SERVER_VERSION() const { return fSERVER_VERSION; }
  const std::string& SERVER_HASH() const { return fSERVER_HASH; }
  const std::string& FTP_SERVER_FULL_NAME() const { return fFTP_SERVER_FULL_NAME; }
  const std::string& HTTP_SERVER_FULL_NAME() const { return fHTTP_SERVER_FULL_NAME; }
  bool NEED_DOWNLOAD() const { return fNEED_DOWNLOAD; }
  bool IN_DOWNLOAD() const { return fIN_DOWNLOAD; }
  bool NEED_UPDATE() const { return fNEED_UPDATE; }
  bool IS_SETUP_COMPLETED() const { return fIS_SETUP_COMPLETED; }
  bool IS_SERVER_JSON_RECEIVED() const { return fIS_SERVER_JSON_RECEIVED; }
  bool IS_VERSION_CHECKED() const { return fIS_VERSION_CHECKED; }
  bool IS_FILE_DOWNLOADED() const { return fIS_FILE_DOWNLOADED; }
  int UPGRADE_ORDER() const { return fUPGRADE_ORDER; }
  void SetUPGRADE_ORDER(int aValue) { fUPGRADE_ORDER = aValue; }
  int DISPLAY_ORDER() const { return fDISPLAY_ORDER; }
  void SetDISPLAY_ORDER(int aValue) { fDISPLAY_ORDER = aValue; }
  const std::string& LAST_ERROR() const { return fLAST_ERROR; }
  void SetLAST_ERROR(const std::string& aValue) { fLAST_ERROR = aValue; }
  const std::string& INFO_STATUS() const { return fINFO_STATUS; }
  const TBeforeUpdateEvent& OnBeforeUpdate() const { return fOnBeforeUpdate; }
  void SetOnBeforeUpdate(TBeforeUpdateEvent aEvent) { fOnBeforeUpdate = std::move(aEvent); }
  TApplicationTYPEOF APP_TYPEOF() const { return fCLIENT_INFO.APP_TYPEOF; }
  std::string APP_TYPEOF_STRING() const { return GetAppTypeOfName(fCLIENT_INFO.APP_TYPEOF); }
  // "<file name without extension> (<kind text>)".
  std::string APP_NAME_AND_TYPEOF() const;
  // The bytes of the archive received so far and its size (0 when unknown);
  // read by a view from any thread.
  std::int64_t DOWNLOADED_BYTES() const { return fDownloadedBytes; }
  std::int64_t DOWNLOAD_TOTAL() const { return fDownloadTotal; }
  // The last GetAndSetDB_VERSION could not read the database (the error is LAST_ERROR).
  bool DB_VERSION_UNREADABLE() const { return fDB_VERSION_UNREADABLE; }

 private:
  bool IsDatabaseTarget() const;
  void RefreshLocalInfo();
  void RefreshView();
  void Decide();
  void DecideDatabase();
  void DecideNoServerVersion();
  void DecideUpdateNeeded(const char* aDownloadedLine, const char* aDownloadLine);
  void CheckSteps() const;
  void InstallService();
  void RunDatabaseUpdater();
  void Info(const std::string& aLine) const;
  void Debug(const std::string& aLine) const;
  void Error(const std::string& aLine) const;

  std::unique_ptr<IUpdateTargetView> fView;
  TAppClientInfoUpdate fCLIENT_INFO;
  std::string fVERSION_JSON_PARAMS;
  std::string fFULL_NAME, fSHORT_NAME_WITH_EXE, fSHORT_NAME_NO_EXE, fSHORT_NAME_WITH_ZIP;
  std::string fLOCAL_VERSION = "0.0.0.0", fLOCAL_DB_VERSION;
  std::string fTEMP_ROOT_FOLDER, fTEMP_FULL_NAME, fTEMP_FULL_ZIP_NAME, fTEMP_VERSION, fTEMP_HASH;
  std::string fSERVER_VERSION, fSERVER_HASH, fFTP_SERVER_FULL_NAME, fHTTP_SERVER_FULL_NAME;
  bool fNEED_DOWNLOAD = false, fIN_DOWNLOAD = false, fNEED_UPDATE = false;
  bool fIS_SETUP_COMPLETED = false, fIS_SERVER_JSON_RECEIVED = false, fIS_VERSION_CHECKED = false,
       fIS_FILE_DOWNLOADED = false;
  int fUPGRADE_ORDER = 0, fDISPLAY_ORDER = 0;
  std::string fLAST_ERROR, fINFO_STATUS;
  TBeforeUpdateEvent fOnBeforeUpdate;
  std::atomic<std::int64_t> fDownloadedBytes{0}, fDownloadTotal{0};
  // The database version could not be read: the target is not updated.
  bool fDB_VERSION_UNREADABLE = false;
};

}  // namespace bovaris
