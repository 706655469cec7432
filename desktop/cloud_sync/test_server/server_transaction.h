// One transaction of a farm test server on its own database, outside the
// remote database's statement checks: what the server's own services run
// (procedures included). Holds the database's lock while it lives.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/testing/remote_db_test_server.h"

namespace bovaris::testing {

// A value read back: null, or its wire text (numbers exact, dates "YYYY-MM-DD").
using TServerValue = std::optional<std::string>;
using TServerRow = std::vector<TServerValue>;

class TServerTransaction {
 public:
  explicit TServerTransaction(TRemoteDatabaseService& database);
  ~TServerTransaction();  // rolls back what was not committed
  TServerTransaction(const TServerTransaction&) = delete;
  TServerTransaction& operator=(const TServerTransaction&) = delete;

  // "?" placeholders take the values in order.
  void Exec(const std::string& sql, const std::vector<TVariant>& params = {});
  std::vector<TServerRow> Rows(const std::string& sql, const std::vector<TVariant>& params = {});
  // The first column of the first row; null when there is no row.
  TServerValue Scalar(const std::string& sql, const std::vector<TVariant>& params = {});
  int Integer(const std::string& sql, const std::vector<TVariant>& params = {});
  void Commit();

 private:
  std::unique_lock<std::mutex> fLock;
  IBackendConnection& fBackend;
  std::unique_ptr<IBackendTransaction> fTx;
  bool fDone = false;
};

// The error text a business rule of the server raises: an exception of the
// database (INVALID_SOURCE_ALLOCATION ...) without the engine's frame.
std::string BusinessTextOf(const std::string& engineMessage);

}  // namespace bovaris::testing
