// The management side of a farm test server: the methods of the management
// contract ("/xDATA/NorvaManagement/<method>") over the farm database by the
// management procedures, as docs/cloud-wire.md ("Management on the server")
// writes them down, and the worker that drains the recomputation queues.
#pragma once

#include <functional>
#include <string>

#include "core/testing/remote_db_test_server.h"
#include "desktop/cloud_sync/test_server/management_worker.h"

namespace bovaris::testing {

class TManagementTestSide {
 public:
  explicit TManagementTestSide(TRemoteDatabaseService& database) : fDatabase(database), fWorker(database) {}

  // Mounts the contract's routes on the server; a request passes when
  // acceptToken(bearer). A reply the test set with SetReply wins.
  void Mount(TLocalHttpServer& server, std::function<bool(const std::string&)> acceptToken);
  // The folder whose files GetFileFromDisk serves (none by default).
  void SetFilesFolder(const std::string& folder) { fFilesFolder = folder; }
  TManagementWorker& Worker() { return fWorker; }

 private:
  TRemoteDatabaseService& fDatabase;
  TManagementWorker fWorker;
  std::string fFilesFolder;
};

}  // namespace bovaris::testing
