// Small RAII wrapper over sqlite3 for the log databases (writer and viewer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bovaris::logdb {

// A failed SQLite call: the message of sqlite3_errmsg and the extended code.
class SqliteError : public ENorvaError {
 public:
  SqliteError(const std::string& message, int code) : ENorvaError(message), fCode(code) {}
  int Code() const { return fCode; }

 private:
  int fCode;
};

// "name" as an SQL identifier between double quotes.
std::string QuoteIdentifier(std::string_view name);

class Statement;

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens (creating when missing) the file with the log settings: write-ahead
  // journal, busy time-out 30000 ms. Throws SqliteError; closed on failure.
  void Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fDb != nullptr; }
  const std::string& Path() const { return fPath; }

  void Execute(const std::string& sql);
  void Begin() { Execute("BEGIN"); }
  void Commit() { Execute("COMMIT"); }
  // Rolls back when a transaction is active; never throws.
  void RollbackQuietly() noexcept;
  bool InTransaction() const;

  // Names of the table's columns, in order; empty when the table is missing.
  std::vector<std::string> TableColumns(const std::string& table);

  sqlite3* Handle() const { return fDb; }
  [[noreturn]] void Raise(int code) const;

 private:
  sqlite3* fDb = nullptr;
  std::string fPath;
};

class Statement {
 public:
  Statement() = default;
  Statement(Connection& connection, const std::string& sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool IsPrepared() const { return fStmt != nullptr; }
  // Binding by 1-based index or by name (":TERM0").
  void BindNull(int index);
  void BindInt64(int index, std::int64_t value);
  void BindDouble(int index, double value);
  void BindText(int index, std::string_view value);
  void BindVariant(int index, const TVariant& value);
  int ParameterIndex(const std::string& name) const;

  // Steps once; true when a row is available, false when done. Throws SqliteError.
  bool Step();
  void Reset() noexcept;
  void Finalize() noexcept;

  int ColumnCount() const;
  std::string ColumnName(int index) const;
  bool ColumnIsNull(int index) const;
  std::int64_t ColumnInt64(int index) const;
  std::string ColumnText(int index) const;
  TVariant ColumnValue(int index) const;
  int ColumnIndex(std::string_view name) const;  // -1 when missing (case-insensitive)

 private:
  Connection* fConnection = nullptr;
  sqlite3_stmt* fStmt = nullptr;
};

}  // namespace bovaris::logdb
