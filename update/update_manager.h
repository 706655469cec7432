// TUpdateManager: the targets of one update run and their steps in bulk:
// the version file read from the download host, every target checked, the
// needed archives downloaded under a machine-wide lock, and the updates
// applied in installation order, stopping at the first failure.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "update/update_helper.h"

namespace bovaris {

// The machine-wide lock of the download phase: flock on
// "<lock folder>NorvaSoft_BovarisUpdate_Download.lock", a file every user
// may open (created with mode 0666).
std::string DownloadLockFileName();

class TUpdateManager {
 public:
  // Makes the view of a new target (the upgrader's frame); none without a window.
  using TViewFactory = std::function<std::unique_ptr<IUpdateTargetView>(TObjectUpdateHelper&)>;

  explicit TUpdateManager(TViewFactory aViewFactory = {});
  ~TUpdateManager();
  TUpdateManager(const TUpdateManager&) = delete;
  TUpdateManager& operator=(const TUpdateManager&) = delete;

  // "Update object already exists for <FULL_NAME>" when a target of that
  // file name (letter case ignored) is there.
  TObjectUpdateHelper& AddObject(const TAppClientInfoUpdate& aCLIENT_INFO);
  // "Update object does not exist for <name>".
  void RemoveObject(const std::string& aShortFileName);
  void LoadInfoDataFromServer(const std::string& aURL);
  void SetInfoServer(const std::string& aText) { fInfoServer = aText; }
  const std::string& InfoServer() const { return fInfoServer; }
  // "Invalid Server Info!" while no version file was read.
  void CheckAll();
  // Under the download lock (waits at most LockTimeoutMs).
  void DownloadAll();
  // In UPGRADE_ORDER; false at the first target that reports failure. A
  // restart of this process's own service is sent at the end.
  bool UpdateAll();

  bool IS_ONE_FILE_NEED_UPDATE() const;
  bool IS_ALL_VERSIONS_CHECKED() const;
  bool IS_ALL_FILES_DOWNLOADED() const;

  const std::vector<std::unique_ptr<TObjectUpdateHelper>>& Items() const { return fInternalList; }
  int Count() const { return static_cast<int>(fInternalList.size()); }

  // 600000 ms by default.
  int LockTimeoutMs = 600000;

 private:
  TViewFactory fViewFactory;
  std::vector<std::unique_ptr<TObjectUpdateHelper>> fInternalList;
  std::string fInfoServer;
};

}  // namespace bovaris
