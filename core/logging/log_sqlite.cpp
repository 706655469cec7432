/*
 * Wraps an SQLite connection and its prepared statements so that handles are released on scope
 * exit and failed calls become SqliteError. A Statement is prepared on an open Connection, bound,
 * stepped until Step returns false, and may then be Reset and bound again. It keeps a plain
 * pointer to its Connection for error reports, so the Connection object must outlive it.
 */
#include "core/logging/log_sqlite.h"

#include <sqlite3.h>

#include <vector>

namespace bovaris::logdb {

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
std::string QuoteIdentifier(std::string_view name) {
  std::string result = "\"";
  for (char c : name) {
    if (c == '"') result += '"';
    result += c;
  }
  result += '"';
  return result;
}

Connection::~Connection() { Close(); }

void Connection::Open(const std::string& path) {
  // Reopening is allowed: the previous handle is released first.
  Close();
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message and code must be
    // taken from it before it is closed, and closing a null handle does nothing.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    sqlite3_close_v2(db);
    throw SqliteError(message + " (" + path + ")", code);
  }
  fDb = db;
  fPath = path;
  sqlite3_extended_result_codes(fDb, 1);
  sqlite3_busy_timeout(fDb, 30000);
  try {
    // The write-ahead journal lets readers proceed while the logging thread writes;
    // NORMAL synchronisation is durable in that mode against a crash of the program.
    Execute("PRAGMA journal_mode=WAL");
    Execute("PRAGMA synchronous=NORMAL");
  } catch (...) {
    // fDb is already set at this point, so it is closed here to keep IsOpen from reporting a
    // half-configured connection.
    Close();
    throw;
  }
}

void Connection::Close() {
  if (fDb) {
    // The v2 close tolerates statements that are still alive: SQLite frees the connection when the
    // last of them is finalized.
    sqlite3_close_v2(fDb);
    fDb = nullptr;
  }
}

// The message is that of the latest call on the handle, so raise before making another SQLite call
// on it.
void Connection::Raise(int code) const {
  if (!fDb) throw SqliteError("Connection is closed", SQLITE_MISUSE);
  throw SqliteError(sqlite3_errmsg(fDb), code);
}

void Connection::Execute(const std::string& sql) {
  if (!fDb) Raise(SQLITE_MISUSE);
  char* err = nullptr;
  const int rc = sqlite3_exec(fDb, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    // The text is copied because err belongs to SQLite and has to be released with sqlite3_free.
    std::string message = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw SqliteError(message, sqlite3_extended_errcode(fDb));
  }
}

// SQLite switches autocommit off at BEGIN and back on when the transaction ends.
bool Connection::InTransaction() const { return fDb && sqlite3_get_autocommit(fDb) == 0; }

void Connection::RollbackQuietly() noexcept {
  // Some errors make SQLite roll back by itself, so the state is checked first; the result of
  // ROLLBACK is ignored.
  if (InTransaction()) sqlite3_exec(fDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::vector<std::string> Connection::TableColumns(const std::string& table) {
  std::vector<std::string> columns;
  Statement st(*this, "PRAGMA table_info(" + QuoteIdentifier(table) + ")");
  const int nameColumn = st.ColumnIndex("name");
  while (st.Step()) columns.push_back(st.ColumnText(nameColumn));
  return columns;
}

Statement::Statement(Connection& connection, const std::string& sql) : fConnection(&connection) {
  if (!connection.IsOpen()) connection.Raise(SQLITE_MISUSE);
  // Only the first statement in the text is compiled; the null last argument discards the position
  // of the rest.
  const int rc =
      sqlite3_prepare_v2(connection.Handle(), sql.c_str(), static_cast<int>(sql.size()), &fStmt, nullptr);
  if (rc != SQLITE_OK) {
    fStmt = nullptr;
    // The destructor does not run when a constructor throws, but a failed prepare leaves no
    // statement to finalize.
    connection.Raise(sqlite3_extended_errcode(connection.Handle()));
  }
}

Statement::~Statement() { Finalize(); }

Statement::Statement(Statement&& other) noexcept : fConnection(other.fConnection), fStmt(other.fStmt) {
  // The source gives up the handle, so it is finalized only once.
  other.fStmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    Finalize();
    fConnection = other.fConnection;
    fStmt = other.fStmt;
    other.fStmt = nullptr;
  }
  return *this;
}

void Statement::Finalize() noexcept {
  if (fStmt) {
    sqlite3_finalize(fStmt);
    fStmt = nullptr;
  }
}

namespace {
void Check(Connection* c, int rc) {
  if (rc != SQLITE_OK) c->Raise(rc);
}
}  // namespace

void Statement::BindNull(int index) { Check(fConnection, sqlite3_bind_null(fStmt, index)); }
void Statement::BindInt64(int index, std::int64_t value) {
  Check(fConnection, sqlite3_bind_int64(fStmt, index, value));
}
void Statement::BindDouble(int index, double value) {
  Check(fConnection, sqlite3_bind_double(fStmt, index, value));
}
void Statement::BindText(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call. The
  // length is passed, so no terminating zero is needed.
  Check(fConnection,
        sqlite3_bind_text64(fStmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

// SQLite has no boolean type, so true and false are stored as 1 and 0. Whatever is not null,
// boolean or numeric is bound as text.
void Statement::BindVariant(int index, const TVariant& value) {
  if (value.IsNull())
    BindNull(index);
  else if (value.IsBool())
    BindInt64(index, value.AsBoolean() ? 1 : 0);
  else if (value.IsInteger())
    BindInt64(index, value.AsInt64());
  else if (value.IsFloat())
    BindDouble(index, value.AsFloat());
  else
    BindText(index, value.AsString());
}

int Statement::ParameterIndex(const std::string& name) const {
  // The name includes its prefix, as in ":TERM0". SQLite counts parameters from 1, which leaves 0
  // to mean not found.
  const int index = sqlite3_bind_parameter_index(fStmt, name.c_str());
  if (index == 0) throw SqliteError("Parameter " + name + " not found", SQLITE_RANGE);
  return index;
}

bool Statement::Step() {
  const int rc = sqlite3_step(fStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Raise never returns, so no value is needed after it.
  fConnection->Raise(sqlite3_extended_errcode(fConnection->Handle()));
}

void Statement::Reset() noexcept {
  if (fStmt) {
    sqlite3_reset(fStmt);
    // sqlite3_reset keeps the bound values; clearing them makes parameters that are not bound
    // again NULL rather than left over from the last run.
    sqlite3_clear_bindings(fStmt);
  }
}

int Statement::ColumnCount() const { return sqlite3_column_count(fStmt); }
std::string Statement::ColumnName(int index) const {
  const char* n = sqlite3_column_name(fStmt, index);
  return n ? n : "";
}
bool Statement::ColumnIsNull(int index) const { return sqlite3_column_type(fStmt, index) == SQLITE_NULL; }
std::int64_t Statement::ColumnInt64(int index) const { return sqlite3_column_int64(fStmt, index); }
// NULL gives an empty text too; ColumnIsNull tells the two apart. The text is fetched before its
// byte count because fetching may convert the value, and using the count preserves embedded zero
// bytes.
std::string Statement::ColumnText(int index) const {
  const unsigned char* t = sqlite3_column_text(fStmt, index);
  if (!t) return {};
  return std::string(reinterpret_cast<const char*>(t),
                     static_cast<std::size_t>(sqlite3_column_bytes(fStmt, index)));
}

TVariant Statement::ColumnValue(int index) const {
  // The type is that of the value in the current row, not the declared column type, so it can
  // differ between rows.
  switch (sqlite3_column_type(fStmt, index)) {
    case SQLITE_NULL:
      return TVariant();
    case SQLITE_INTEGER:
      return TVariant(static_cast<long long>(sqlite3_column_int64(fStmt, index)));
    case SQLITE_FLOAT:
      return TVariant(sqlite3_column_double(fStmt, index));
    default:
      return TVariant(ColumnText(index));
  }
}

// Positions count from 0, and the first of several equal names wins.
int Statement::ColumnIndex(std::string_view name) const {
  const int count = ColumnCount();
  for (int i = 0; i < count; ++i)
    if (SameText(ColumnName(i), name)) return i;
  return -1;
}

}  // namespace bovaris::logdb
