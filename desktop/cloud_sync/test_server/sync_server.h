// The farm server's side of the synchronisation contract over the farm's
// database copy, as docs/cloud-wire.md ("Synchronisation on the server")
// describes it: versions, the dirty rule, stored rows, marked rows, the busy
// lease and the minimum versions.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/testing/remote_db_test_server.h"

namespace bovaris::testing {

class TSyncTestSide {
 public:
  explicit TSyncTestSide(TRemoteDatabaseService& database) : fDatabase(database) {}

  // Mounts "/xDATA/BovarisSyncronize/..." (a reply set with SetReply for a
  // path is answered instead).
  void Mount(TLocalHttpServer& server, std::function<bool(const std::string&)> acceptToken);

  // The contract's operations (also for tests that drive the server directly).
  bool IsSomethingDirty();
  int CurrentVersion();
  // {"FIRST_VERSION", "LAST_VERSION"}.
  std::pair<int, int> CreateNewPagedVersion();
  void CreateOnlyNewIndex(int aVersion);
  // The reply text; ERemoteRefused for an unknown table or member.
  std::string InsertUpdateData(const std::string& aRecord);
  void MarkRecordDirty(const std::string& aTable, const std::string& aIDGLOBAL);
  // Raises eNorvaBusinessException with the busy text when another terminal
  // holds an unexpired lease.
  void Signal(const std::string& aTerminal, int aSignalTypeOf);
  std::string LeaseHolder();

  // Settings of the tests.
  void SetVersionPageRows(int aRows) { fPageRows = aRows; }
  void SetLeaseTime(std::chrono::milliseconds aTime) { fLeaseTime = aTime; }
  void SetMinimumVersions(const std::string& aMobile, const std::string& aDesktop);
  // The n-th InsertUpdateData from now (1 = the next) answers 500; 0 none.
  void FailInsertAt(int aNth) { fFailInsertAt = aNth; }
  int InsertCalls() const { return fInsertCalls; }
  // InsertUpdateData answers this reply text and stores nothing; "" stores again.
  void ReplyToInserts(const std::string& aReply) { fInsertReply = aReply; }

  // Rows of a SELECT on the copy (each row an array of JSON values).
  TJSONValue Select(const std::string& aSQL, const TJSONValue& aParams = TJSONValue::object());
  // Statements in one transaction of the copy; their results.
  TJSONValue Execute(const TJSONValue& aStatements);

 private:
  TRemoteDatabaseService& fDatabase;
  std::recursive_mutex fMutex;
  int fPageRows = 0;
  std::chrono::milliseconds fLeaseTime{10 * 60 * 1000};
  std::string fMobileMinimum = "7.0.1.14";
  std::string fDesktopMinimum = "7.0.1.14";
  std::string fLeaseTerminal;
  std::chrono::steady_clock::time_point fLeaseUntil{};
  int fFailInsertAt = 0;
  int fInsertCalls = 0;
  std::string fInsertReply;
};

}  // namespace bovaris::testing
