// The local cloud for the tests: authorization and infrastructure on one
// server, and one server per farm (client code) with its own copy of the
// farm database, its remote database and its contracts under "/xDATA".
// Every server listens on 127.0.0.1 on a port of its own and records the
// requests it receives; methods it does not serve itself answer what the
// test sets with SetReply.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/testing/remote_db_test_server.h"
#include "desktop/cloud_sync/checksum/sync_checksum.h"
#include "desktop/cloud_sync/test_server/management_server.h"
#include "desktop/cloud_sync/test_server/sync_server.h"

namespace bovaris::testing {

class TCloudTestServer;

class TFarmTestServer : public TLocalHttpServer {
 public:
  TFarmTestServer(TCloudTestServer& cloud, std::string clientCode, const std::string& databaseFile);
  const std::string& ClientCode() const { return fClientCode; }
  TRemoteDatabaseService& Database() { return fDatabase; }
  const std::string& DatabaseFile() const { return fDatabaseFile; }
  // The management contract's side and its queue worker.
  TManagementTestSide& Management() { return fManagement; }
  // The synchronisation contract's side.
  TSyncTestSide& Sync() { return fSync; }
  // The tables of the checksum tree the server answers with (by default the
  // whole-database checksum of the synchronised tables).
  void SetChecksumTables(std::vector<int> aCodes, TChecksumTableSource aSource);
  // The server's checksum tree in its JSON form, computed over its database file.
  std::string ChecksumTreeJSON();

 private:
  bool Accepts(const std::string& token) const;
  TCloudTestServer& fCloud;
  std::string fClientCode;
  TRemoteDatabaseService fDatabase;
  TManagementTestSide fManagement{fDatabase};
  TSyncTestSide fSync{fDatabase};
  int fNextInventory = 1;
  std::string fDatabaseFile;
  std::mutex fChecksumMutex;
  std::vector<int> fChecksumCodes = ChecksumTableCodes();
  TChecksumTableSource fChecksumSource = DefaultChecksumTableSource();
};

class TCloudTestServer {
 public:
  // Starts the authorization and infrastructure server.
  TCloudTestServer();
  ~TCloudTestServer();

  // A farm with its operator's credentials and a database file (a copy of
  // the farm database); its server is started.
  TFarmTestServer& AddFarm(const std::string& clientCode, const std::string& userName, const std::string& password,
                           const std::string& databaseFile);
  TLocalHttpServer& Infrastructure() { return fInfra; }
  // "http://127.0.0.1:<port>" of the authorization and infrastructure server.
  std::string Address() const { return fInfra.Address(); }
  // The remote-database template of the farms ("http://127.0.0.1:<CLIENT_PORT>").
  static std::string RemoteTemplate() { return "http://127.0.0.1:<CLIENT_PORT>"; }

  // The client code a token was issued for ("" when none).
  std::string ClientOfToken(const std::string& token) const;
  // A token issued without a login (for tests of the farm servers).
  std::string IssueToken(const std::string& clientCode);
  // Every token issued so far expires: the servers answer 401 to it.
  void ExpireTokens();
  // The bytes of the last database upload, and the terminal it named.
  std::vector<std::uint8_t> LastUpload() const;
  std::string LastUploadTerminal() const;

  // The maker's administrator account (admin tokens open every farm's
  // infrastructure calls).
  void SetAdminAccount(const std::string& userName, const std::string& password);
  // The farm's IS_NEED_UPDATE in its remote information (absent while unset).
  void SetNeedUpdate(const std::string& clientCode, int value);
  // A version report of this application id answers with an error.
  void FailVersionReportFor(int applicationId);
  struct TVersionReport {
    std::string terminalId;
    int application = 0;
    std::string version;
  };
  std::vector<TVersionReport> VersionReports() const;

  // Every server's requests, infrastructure first.
  std::vector<TRecordedRequest> AllRequests() const;

 private:
  struct Farm {
    std::string userName;
    std::string password;
    std::unique_ptr<TFarmTestServer> server;
  };
  void MountInfrastructure();
  TLocalHttpServer fInfra;
  mutable std::mutex fMutex;
  std::map<std::string, Farm> fFarms;
  std::map<std::string, std::string> fTokens;  // token -> client code
  int fNextToken = 1;
  std::string fAdminUser, fAdminPassword;
  std::map<std::string, int> fNeedUpdate;
  std::vector<int> fFailingReports;
  std::vector<TVersionReport> fVersionReports;
  std::vector<std::uint8_t> fLastUpload;
  std::string fLastUploadTerminal;
};

}  // namespace bovaris::testing
