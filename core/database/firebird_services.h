// Backup, restore, shutdown and bring-online of a Firebird database through
// the engine's services interface (IService of the client library). The services manager is the
// embedded engine's for a connection without a server, else the server's
// ("host[/port]:service_mgr"). User and password travel in the attach
// parameters only, never on a command line.
#pragma once

#include <functional>
#include <string>

#include "core/database/db_declarations.h"
#include "core/text/types.h"

namespace bovaris {

class EFirebirdServiceError : public ENorvaError {
 public:
  using ENorvaError::ENorvaError;
};

// Called with every line of the service's verbose output, in order.
using TServiceLineHandler = std::function<void(const std::string& aLine)>;

// The services manager name of a connection: "service_mgr" for the embedded
// engine, "<server>:service_mgr" for a server.
std::string ServiceManagerName(const TDatabaseConnectionInfo& aConnection);

// Backs the connection's database up into aBackupFile (ignore limbo
// transactions, verbose). Raises EFirebirdServiceError with the engine's text.
void FirebirdBackup(const TDatabaseConnectionInfo& aConnection, const std::string& aBackupFile,
                    const TServiceLineHandler& aOnLine = {});

// Restores aBackupFile into aDatabaseFile (created; an existing file is
// replaced only with aReplace), with the page size of the backup when
// aPageSize is 0. Raises EFirebirdServiceError.
void FirebirdRestore(const TDatabaseConnectionInfo& aConnection, const std::string& aBackupFile,
                     const std::string& aDatabaseFile, bool aReplace,
                     const TServiceLineHandler& aOnLine = {}, int aPageSize = 0);

// The version text the services manager reports for its engine ("LI-V3.0.10.33601
// Firebird 3.0"). Raises EFirebirdServiceError.
std::string FirebirdServerVersion(const TDatabaseConnectionInfo& aConnection);

// An attached services manager for the database-state requests; detached by
// the destructor. Attaching raises EFirebirdServiceError.
class TFirebirdServiceManager {
 public:
  explicit TFirebirdServiceManager(const TDatabaseConnectionInfo& aConnection);
  ~TFirebirdServiceManager();
  TFirebirdServiceManager(const TFirebirdServiceManager&) = delete;
  TFirebirdServiceManager& operator=(const TFirebirdServiceManager&) = delete;

  // Forced shutdown without waiting: other attachments end at once and the
  // database stays open to SYSDBA and its owner only ("multi" state); one
  // in that state already is left so. Returns when the service has
  // finished. Raises EFirebirdServiceError.
  void ShutdownDatabase(const std::string& aDatabaseFile);
  // Back to normal operation (nothing to do for one that is online).
  // Raises EFirebirdServiceError.
  void BringDatabaseOnline(const std::string& aDatabaseFile);

 private:
  struct Impl;
  Impl* f;
};

// Counts service output lines and tells when a progress step is due: at the
// first line and at every 500th after it.
class TServiceProgressCounter {
 public:
  explicit TServiceProgressCounter(int aEvery = 500) : fEvery(aEvery) {}
  // True when the line just counted is a progress step.
  bool Next() { return fCount++ % fEvery == 0; }
  int Count() const { return fCount; }

 private:
  int fEvery;
  int fCount = 0;
};

}  // namespace bovaris
