/*
 * Leads a list of update helpers through check, download and installation. AddObject fills the
 * list, LoadInfoDataFromServer stores the version JSON in fInfoServer, and CheckAll hands that
 * text to each helper, which DownloadAll and UpdateAll require. Downloads run under a file lock
 * shared between processes; installation follows UPGRADE_ORDER and stops at the first helper that
 * refuses.
 */
#include "update/update_manager.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/text/data_root.h"
#include "core/text/types.h"
#include "update/download.h"
#include "update/platform.h"
#include "update/update_log.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

std::string FileNameOf(const std::string& aPath) { return fs::path(aPath).filename().string(); }

// Opens the lock file for reading (flock needs no more), creating it for
// every user when missing. An existing file is opened without O_CREAT, which
// a sticky shared folder refuses for another user's file.
int OpenLockFile(const std::string& aFile) {
  int fd = ::open(aFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  // With O_EXCL just one process creates the file and sets its mode. Another that loses the race
  // gets EEXIST and opens the winner's file below.
  fd = ::open(aFile.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::fchmod(fd, 0666);  // whatever the umask
    return fd;
  }
  if (errno == EEXIST) return ::open(aFile.c_str(), O_RDONLY | O_CLOEXEC);
  return -1;
}

// Holds the lock for its lifetime.
class TDownloadLock {
 public:
  // Tries the lock every 100 ms until the deadline, and at least once even with a timeout of 0. A
  // constructor that raises gets no destructor call, so each failing branch closes fFd itself. The
  // kernel drops the lock when its holder ends, so a crash leaves none behind.
  explicit TDownloadLock(int aTimeoutMs) {
    fFd = OpenLockFile(DownloadLockFileName());
    if (fFd < 0) RaiseError("Nu s-a putut crea mutex-ul de sincronizare download!");
    updatelog::Info("Asteptare acces exclusiv pentru download...");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aTimeoutMs);
    for (;;) {
      if (::flock(fFd, LOCK_EX | LOCK_NB) == 0) return;
      const int error = errno;
      if (error != EWOULDBLOCK && error != EINTR) {
        ::close(fFd);
        RaiseError("Eroare la WaitForSingleObject in DownloadAll. GetLastError=" + std::to_string(error));
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        ::close(fFd);
        RaiseError("Timeout: o alta instanta Bovaris nu a eliberat mutex-ul de download in 10 minute!");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~TDownloadLock() {
    ::flock(fFd, LOCK_UN);
    ::close(fFd);
  }
  TDownloadLock(const TDownloadLock&) = delete;
  TDownloadLock& operator=(const TDownloadLock&) = delete;

 private:
  int fFd = -1;
};

}  // namespace

std::string DownloadLockFileName() { return ResolveLockFolder() + "NorvaSoft_BovarisUpdate_Download.lock"; }

TUpdateManager::TUpdateManager(TViewFactory aViewFactory) : fViewFactory(std::move(aViewFactory)) {}

TUpdateManager::~TUpdateManager() = default;

// Duplicates are judged by file name alone, so the same name in another folder is refused too. The
// list owns pointers, so the returned reference survives growth and sorting, until RemoveObject. A
// Setup that raises adds nothing.
TObjectUpdateHelper& TUpdateManager::AddObject(const TAppClientInfoUpdate& aCLIENT_INFO) {
  const std::string name = FileNameOf(aCLIENT_INFO.FULL_NAME);
  for (const auto& item : fInternalList)
    if (SameText(item->SHORT_NAME_WITH_EXE(), name))
      RaiseError("Update object already exists for " + aCLIENT_INFO.FULL_NAME);
  auto helper = std::make_unique<TObjectUpdateHelper>();
  if (fViewFactory) helper->SetView(fViewFactory(*helper));
  helper->Setup(aCLIENT_INFO);
  fInternalList.push_back(std::move(helper));
  return *fInternalList.back();
}

void TUpdateManager::RemoveObject(const std::string& aShortFileName) {
  const auto it = std::find_if(fInternalList.begin(), fInternalList.end(), [&](const auto& item) {
    return SameText(item->SHORT_NAME_WITH_EXE(), aShortFileName);
  });
  if (it == fInternalList.end()) RaiseError("Update object does not exist for " + aShortFileName);
  fInternalList.erase(it);
}

void TUpdateManager::LoadInfoDataFromServer(const std::string& aURL) { fInfoServer = GetUrlAsString(aURL); }

void TUpdateManager::CheckAll() {
  if (fInfoServer.empty()) RaiseError("Invalid Server Info!");
  for (const auto& item : fInternalList) item->CheckVersion(fInfoServer);
}

void TUpdateManager::DownloadAll() {
  // Held for the whole loop, including the digest check after each transfer.
  const TDownloadLock lock(LockTimeoutMs);
  for (const auto& item : fInternalList) item->DownloadUpdate();
}

bool TUpdateManager::UpdateAll() {
  // With the suite's targets this gives database 1, UDF library 5, main program 10, services 20
  // and 21, updater 30. Equal orders keep their present sequence.
  std::stable_sort(fInternalList.begin(), fInternalList.end(),
                   [](const auto& a, const auto& b) { return a->UPGRADE_ORDER() < b->UPGRADE_ORDER(); });
  // The destructor also runs on the early return and on an exception, so a pending restart is
  // issued on each way out, after the loop has ended.
  struct TRestartLast {
    ~TRestartLast() { IssuePendingOwnServiceRestart(); }
  } restartLast;
  for (const auto& item : fInternalList)
    if (!item->DoUpdate()) return false;
  return true;
}

bool TUpdateManager::IS_ONE_FILE_NEED_UPDATE() const {
  return std::any_of(fInternalList.begin(), fInternalList.end(), [](const auto& i) { return i->NEED_UPDATE(); });
}

// True for an empty list, as is IS_ALL_FILES_DOWNLOADED.
bool TUpdateManager::IS_ALL_VERSIONS_CHECKED() const {
  return std::all_of(fInternalList.begin(), fInternalList.end(),
                     [](const auto& i) { return i->IS_VERSION_CHECKED(); });
}

// A checked helper that needs no update counts as downloaded.
bool TUpdateManager::IS_ALL_FILES_DOWNLOADED() const {
  return std::all_of(fInternalList.begin(), fInternalList.end(), [](const auto& i) {
    return i->IS_VERSION_CHECKED() && (i->IS_FILE_DOWNLOADED() || !i->NEED_UPDATE());
  });
}

}  // namespace bovaris
