// A small Firebird client for the database tests: attach to a file through the
// project's Firebird root (embedded engine, UTF8, SYSDBA), execute statements,
// read rows as text and the server's error texts.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bovaris::testing {

// The server's full error text (status vector formatted by the client library).
class FbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using FbValue = std::optional<std::string>;  // std::nullopt for SQL NULL
using FbRow = std::vector<FbValue>;

class FbTestClient {
 public:
  explicit FbTestClient(const std::string& database);
  ~FbTestClient();
  FbTestClient(const FbTestClient&) = delete;
  FbTestClient& operator=(const FbTestClient&) = delete;

  // Without Begin() every call runs in a transaction of its own, committed on
  // success and rolled back on error.
  void Begin();
  void Commit();
  void Rollback();

  void Execute(const std::string& sql);
  // Every column converted to text by the server (numbers with their scale,
  // timestamps as "YYYY-MM-DD hh:mm:ss.tttt").
  std::vector<FbRow> Rows(const std::string& sql);
  // First column of the first row; throws FbError when there is no row.
  FbValue Scalar(const std::string& sql);
  // The error text that executing sql raises, or "" when it succeeds.
  std::string ErrorOf(const std::string& sql);

 private:
  struct Impl;
  std::unique_ptr<Impl> f;
};

}  // namespace bovaris::testing
