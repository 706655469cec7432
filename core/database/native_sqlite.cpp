#include "core/database/native_sqlite.h"

#include <sqlite3.h>

#include <cmath>

namespace bovaris {

namespace {

// With a connection, message and code are those of its latest call, so Fail must run before
// another call replaces them. Without one, the text is derived from rc.
[[noreturn]] void Fail(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw EDatabaseError(msg ? msg : "SQLite error", db ? sqlite3_extended_errcode(db) : rc);
}

void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    // SQLite allocates err, so it is copied and then released. It can be null, in which case the
    // generic text for rc is used.
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw EDatabaseError(msg, rc);
  }
}

// The first option with that name wins. One present with an empty value returns the empty text,
// not def.
std::string OptionValue(const TConnectParams& p, const char* name, const std::string& def = "") {
  for (const auto& [k, v] : p.options)
    if (SameText(k, name)) return v;
  return def;
}

bool Contains(const std::string& upper, const char* part) { return upper.find(part) != std::string::npos; }

// Returns the number at position which, counted from 0, or -1 when it is missing or not a number.
// For "NUMERIC(10,2)", 0 gives 10; for 1 the search moves behind the comma and gives 2.
int ParenNumber(const std::string& decl, int which) {
  const std::size_t open = decl.find('(');
  if (open == std::string::npos) return -1;
  std::size_t pos = open + 1;
  for (int k = 0; k < which; ++k) {
    pos = decl.find(',', pos);
    if (pos == std::string::npos) return -1;
    ++pos;
  }
  std::int64_t v;
  const std::size_t end = decl.find_first_of(",)", pos);
  return TryStrToInt64(Trim(decl.substr(pos, end - pos)), v) ? static_cast<int>(v) : -1;
}

void TypeFromDecl(const char* declared, TBackendColumn& c) {
  // SQLite keeps the declared type as free text, so parts of it are searched. The order matters:
  // BIGINT and SMALLINT must come before INT, which they contain, and DATETIME and TIMESTAMP
  // before DATE and TIME. An expression has no declaration, so it ends up as ftUnknown.
  const std::string d = UpperCase(declared ? declared : "");
  if (Contains(d, "BOOL")) c.type = ftBoolean;
  else if (Contains(d, "BIGINT") || Contains(d, "INT8") || Contains(d, "INT64")) c.type = ftLargeint;
  else if (Contains(d, "SMALLINT") || Contains(d, "INT2")) c.type = ftSmallint;
  else if (Contains(d, "INT")) c.type = ftInteger;
  else if (Contains(d, "DATETIME") || Contains(d, "TIMESTAMP")) c.type = ftDateTime;
  else if (Contains(d, "DATE")) c.type = ftDate;
  else if (Contains(d, "TIME")) c.type = ftTime;
  else if (Contains(d, "NUMERIC") || Contains(d, "DECIMAL")) {
    const int p = ParenNumber(d, 0), s = ParenNumber(d, 1);
    // Up to 18 digits fit a 64-bit scaled integer. Without a scale, ParenNumber returns -1 and the
    // column becomes floating point.
    if (s > 0 && p <= 18) {
      c.type = ftBCD;
      c.scale = s;
      c.precision = p;
    } else {
      c.type = ftFloat;
    }
  } else if (Contains(d, "REAL") || Contains(d, "FLOA") || Contains(d, "DOUB")) c.type = ftFloat;
  else if (Contains(d, "CHAR")) {
    c.type = ftWideString;
    // A missing length comes back as -1 and is stored as 0.
    c.size = std::max(ParenNumber(d, 0), 0);
  } else if (Contains(d, "TEXT") || Contains(d, "CLOB") || Contains(d, "MEMO")) c.type = ftWideMemo;
  else if (Contains(d, "BLOB")) c.type = ftBlob;
  else c.type = ftUnknown;  // decided by the first row
}

// Transactions are SQL commands on the shared handle. Start uses none of its parameters, and a
// retaining end opens the next transaction with a second BEGIN.
class SqliteTransaction final : public IBackendTransaction {
 public:
  explicit SqliteTransaction(sqlite3* db) : fDb(db) {}
  void Start(const TTransactionParams&) override { Exec(fDb, "BEGIN"); }
  void Commit(bool retaining) override {
    Exec(fDb, "COMMIT");
    if (retaining) Exec(fDb, "BEGIN");
  }
  void Rollback(bool retaining) override {
    Exec(fDb, "ROLLBACK");
    if (retaining) Exec(fDb, "BEGIN");
  }
  // SQLite leaves autocommit mode between BEGIN and the end of the transaction. Asking it also
  // covers the errors after which SQLite rolls back by itself.
  bool Active() const override { return sqlite3_get_autocommit(fDb) == 0; }

 private:
  sqlite3* fDb;
};

// Owns the compiled statement. While fPending is set, it stands on a row that has been stepped to
// but not yet decoded.
class SqliteStatement final : public IBackendStatement {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : fDb(db), fStmt(stmt) {
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
      TBackendColumn c;
      c.name = sqlite3_column_name(stmt, i);
      const char* origin = sqlite3_column_origin_name(stmt, i);
      const char* table = sqlite3_column_table_name(stmt, i);
      // Expressions have no origin column or table; SQLite returns null for them.
      c.fieldName = origin ? origin : "";
      c.relation = table ? table : "";
      TypeFromDecl(sqlite3_column_decltype(stmt, i), c);
      fColumns.push_back(std::move(c));
    }
  }
  ~SqliteStatement() override { sqlite3_finalize(fStmt); }

  const std::vector<TBackendColumn>& Columns() const override { return fColumns; }
  std::size_t ParamCount() const override { return static_cast<std::size_t>(sqlite3_bind_parameter_count(fStmt)); }

  void Execute(IBackendTransaction*, const TVariant* const* params) override {
    // SQLite refuses to bind to a statement that is still running, so an unfinished cursor is
    // reset first.
    CloseCursor();
    const int n = sqlite3_bind_parameter_count(fStmt);
    // SQLite numbers parameters from 1, the params array from 0.
    for (int i = 0; i < n; ++i) Bind(i + 1, *params[i]);
    const int rc = sqlite3_step(fStmt);
    if (rc == SQLITE_ROW) {
      fPending = true;
      // Settles the columns without a declared type by the first row's value. The type then stays
      // for later rows and executions; a NULL in that row gives ftWideString.
      for (std::size_t i = 0; i < fColumns.size(); ++i)
        if (fColumns[i].type == ftUnknown) {
          switch (sqlite3_column_type(fStmt, static_cast<int>(i))) {
            case SQLITE_INTEGER: fColumns[i].type = ftLargeint; break;
            case SQLITE_FLOAT: fColumns[i].type = ftFloat; break;
            case SQLITE_BLOB: fColumns[i].type = ftBlob; break;
            default: fColumns[i].type = ftWideString; break;
          }
        }
      return;
    }
    // Without a row there is no value to judge by, so undeclared columns become text.
    for (auto& c : fColumns)
      if (c.type == ftUnknown) c.type = ftWideString;
    if (rc != SQLITE_DONE) {
      // The reset reports the failed step's error again, so Fail still finds the right message.
      sqlite3_reset(fStmt);
      Fail(fDb, rc);
    }
    fAffected = sqlite3_changes64(fDb);
    sqlite3_reset(fStmt);
  }

  bool Fetch(TRowStore& rows) override {
    if (!fPending) return false;
    // Decoding comes first because the next step invalidates the current row's values.
    Decode(rows);
    const int rc = sqlite3_step(fStmt);
    if (rc == SQLITE_ROW) return true;
    // The last row still returns true; the following call finds fPending cleared and returns
    // false.
    fPending = false;
    if (rc != SQLITE_DONE) {
      sqlite3_reset(fStmt);
      Fail(fDb, rc);
    }
    fAffected = sqlite3_changes64(fDb);
    sqlite3_reset(fStmt);
    return true;
  }

  bool CursorOpen() const override { return fPending; }
  void CloseCursor() override {
    if (fPending) sqlite3_reset(fStmt);
    fPending = false;
  }
  std::int64_t RowsAffected() override { return fAffected; }
  // Rows are read from the running statement, not from a finished copy.
  bool CursorBoundToTransaction() const override { return true; }

 private:
  // The cases are the alternatives of the variant's raw value, so their order must match it. An
  // alternative without a case here raises.
  void Bind(int index, const TVariant& v) {
    int rc;
    switch (v.Raw().index()) {
      case 0: rc = sqlite3_bind_null(fStmt, index); break;
      case 1: rc = sqlite3_bind_int(fStmt, index, v.AsBoolean() ? 1 : 0); break;
      case 2: rc = sqlite3_bind_int64(fStmt, index, v.AsInt64()); break;
      case 3: rc = sqlite3_bind_double(fStmt, index, v.AsFloat()); break;
      case 4: {
        const auto& s = std::get<std::string>(v.Raw());
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the buffer need not last until the
        // step. The date text below depends on it, being a local string.
        rc = sqlite3_bind_text64(fStmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
      case 5: {
        const std::string s = FormatIsoDateTime(v.AsDateTime());
        rc = sqlite3_bind_text64(fStmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
      case 6: {
        const auto& b = std::get<TBytes>(v.Raw());
        rc = sqlite3_bind_blob64(fStmt, index, b.data(), b.size(), SQLITE_TRANSIENT);
        break;
      }
      default:
        throw EDatabaseError("Unsupported parameter value");
    }
    if (rc != SQLITE_OK) Fail(fDb, rc);
  }

  void Decode(TRowStore& rows) {
    TCell* row = rows.AppendRow();
    for (std::size_t i = 0; i < fColumns.size(); ++i) {
      const int col = static_cast<int>(i);
      TCell& cell = row[i];
      // Read before the value itself, since the column_text call may convert the value and leave
      // its type undefined.
      const int t = sqlite3_column_type(fStmt, col);
      if (t == SQLITE_NULL) continue;
      cell.null = false;
      const TBackendColumn& c = fColumns[i];
      switch (StorageOf(c.type)) {
        case TStorageKind::Int:
        case TStorageKind::Bool:
          // A fraction in an integer column is rounded, halves away from zero: 2.5 becomes 3. Text
          // is parsed as an integer; failing that, "true" gives 1 and other text 0.
          if (t == SQLITE_FLOAT) cell.i = std::llround(sqlite3_column_double(fStmt, col));
          else if (t == SQLITE_INTEGER) cell.i = sqlite3_column_int64(fStmt, col);
          else {
            const char* s = reinterpret_cast<const char*>(sqlite3_column_text(fStmt, col));
            std::int64_t v = 0;
            if (!TryStrToInt64(Trim(s ? s : ""), v)) v = SameText(s ? s : "", "true") ? 1 : 0;
            cell.i = v;
          }
          // Booleans are stored as 0 or 1, so 5 becomes 1.
          if (c.type == ftBoolean) cell.i = cell.i != 0;
          break;
        case TStorageKind::Scaled:
          if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
            // 12.34 with scale 2 is stored as 1234, and an integer 5 as 500. Rounding removes the
            // binary error of the product.
            cell.i = std::llround(sqlite3_column_double(fStmt, col) * std::pow(10.0, c.scale));
          } else {
            const char* s = reinterpret_cast<const char*>(sqlite3_column_text(fStmt, col));
            std::int64_t v = 0;
            // Text that doesn't parse makes the cell null instead of raising; dates below do the
            // same.
            if (!TryParseScaled(s ? s : "", c.scale, v)) cell.null = true;
            cell.i = v;
          }
          break;
        case TStorageKind::Float:
          cell.d = sqlite3_column_double(fStmt, col);
          break;
        case TStorageKind::DateTime:
          if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
            // A numeric value is taken as a TDateTime as it stands, without conversion.
            cell.d = sqlite3_column_double(fStmt, col);
          } else {
            const char* s = reinterpret_cast<const char*>(sqlite3_column_text(fStmt, col));
            TDateTime v = 0;
            if (!TryParseIsoDateTime(s ? s : "", v)) cell.null = true;
            // A time column keeps just the fraction of the day: 1.25 becomes 0.25.
            cell.d = c.type == ftTime ? v - std::trunc(v) : v;
          }
          break;
        case TStorageKind::Bytes: {
          const void* p = sqlite3_column_blob(fStmt, col);
          // The length is asked for after the pointer, because fetching the value may convert it
          // and change its size. The text case follows the same order.
          const int n = sqlite3_column_bytes(fStmt, col);
          rows.PutText(cell, static_cast<const char*>(p), static_cast<std::size_t>(n));
          break;
        }
        case TStorageKind::Text: {
          const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(fStmt, col));
          const int n = sqlite3_column_bytes(fStmt, col);
          rows.PutText(cell, p, static_cast<std::size_t>(n));
          break;
        }
      }
    }
  }

  sqlite3* fDb;
  sqlite3_stmt* fStmt;
  std::vector<TBackendColumn> fColumns;
  bool fPending = false;
  std::int64_t fAffected = 0;
};

class SqliteConnection final : public IBackendConnection {
 public:
  explicit SqliteConnection(sqlite3* db) : fDb(db) {}
  // The v2 form puts off the actual close until remaining statements are finalized, so a statement
  // may outlive the connection object.
  ~SqliteConnection() override { sqlite3_close_v2(fDb); }

  TDB_TYPEOF Kind() const override { return dbSQLITE; }
  bool SingleTransaction() const override { return true; }
  bool AutoCommitsOutsideTransactions() const override { return true; }
  std::unique_ptr<IBackendTransaction> NewTransaction() override { return std::make_unique<SqliteTransaction>(fDb); }

  std::unique_ptr<IBackendStatement> Prepare(IBackendTransaction*, const std::string& sql) override {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(fDb, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) Fail(fDb, rc);
    // Blank or comment-only text compiles without an error but yields no statement.
    if (!stmt) throw EDatabaseError("Empty SQL statement");
    return std::make_unique<SqliteStatement>(fDb, stmt);
  }

  std::string PlaceHolder(std::size_t) const override { return "?"; }

  std::vector<std::string> PrimaryKey(IBackendTransaction*, const std::string& table) override {
    auto stmt = Prepare(nullptr, "SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk");
    const TVariant name(table);
    const TVariant* args[] = {&name};
    stmt->Execute(nullptr, args);
    TRowStore rows;
    // Two cells per row, matching the two selected columns.
    rows.Reset(2);
    // Fetch appends, so the newest row is the last one; its first cell is the column name.
    std::vector<std::string> keys;
    while (stmt->Fetch(rows)) keys.emplace_back(rows.Text(rows.Row(rows.RowCount() - 1)[0]));
    return keys;
  }

 private:
  sqlite3* fDb;
};

}  // namespace

std::unique_ptr<IBackendConnection> ConnectSqlite(const TConnectParams& p) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
  // A missing file is created unless the option says otherwise.
  if (SameText(OptionValue(p, "ForceCreateDatabase", "True"), "True")) flags |= SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(p.database.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still returns a handle. It holds the message, so that is copied before
    // the handle is closed.
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw EDatabaseError(msg + ": " + p.database, rc);
  }
  auto conn = std::make_unique<SqliteConnection>(db);
  std::int64_t timeout = 30000;
  TryStrToInt64(OptionValue(p, "BusyTimeout", "30000"), timeout);
  // Milliseconds to wait for a lock held by another connection before giving up with a busy error.
  sqlite3_busy_timeout(db, static_cast<int>(timeout));
  sqlite3_extended_result_codes(db, 1);
  const auto pragma = [&](const char* option, const char* prefix, const char* pragmaName) {
    std::string v = OptionValue(p, option);
    if (v.empty()) return;
    // Accepts the value with or without its two-letter prefix: "jmWAL" and "WAL" both set WAL.
    if (v.size() > 2 && SameText(v.substr(0, 2), prefix)) v = v.substr(2);
    for (char c : v)
      if (!std::isalnum(static_cast<unsigned char>(c))) throw EDatabaseError("Invalid SQLite option " + v);
    Exec(db, std::string("PRAGMA ") + pragmaName + " = " + v);
  };
  pragma("JournalMode", "jm", "journal_mode");
  pragma("Synchronous", "sm", "synchronous");
  pragma("LockingMode", "lm", "locking_mode");
  // SQLite keeps this setting per connection, so it has to be switched on after every open.
  Exec(db, "PRAGMA foreign_keys = ON");
  return conn;
}

}  // namespace bovaris
