/*
 * Runs the query layer's statements over libpq. ConnectPostgres opens the connection, whose
 * Prepare makes a named server-side statement and maps its column types. Execute then sends the
 * parameters and holds the complete result in client memory, from which Fetch decodes one row per
 * call into a TRowStore. Transactions are plain BEGIN, COMMIT and ROLLBACK commands on the same
 * PGconn, which connection, transactions and statements share as a raw pointer. The connection
 * object closes it, so statements must be destroyed first.
 */
#include "core/database/native_pg.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace bovaris {

namespace {

// Type OIDs as PQftype reports them. Prepare picks the field type by them; Decode needs them again
// where one field type covers several server types, as with timestamp and timestamptz.
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
                   kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTime = 1083,
                   kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

// Prefers the result's own message and falls back to the connection's, also when res is null.
// libpq ends its messages with a newline, which is cut off here.
std::string ErrorText(PGconn* conn, const PGresult* res) {
  std::string msg = res ? PQresultErrorMessage(res) : PQerrorMessage(conn);
  if (msg.empty()) msg = PQerrorMessage(conn);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  return msg;
}

// Owns one PGresult. PQclear accepts null, so an empty Result needs no special case.
struct Result {
  PGresult* r = nullptr;
  explicit Result(PGresult* res = nullptr) : r(res) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  // Swaps instead of freeing: the old result moves into the source object and is cleared when that
  // one goes out of scope.
  Result& operator=(Result&& o) noexcept {
    std::swap(r, o.r);
    return *this;
  }
};

// Passes a good result on to the caller, who must clear it. A failed or null one is cleared here
// and raised as EDatabaseError.
PGresult* Checked(PGconn* conn, PGresult* res) {
  const auto st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
  if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return res;
  // The text belongs to res, so it is copied before PQclear.
  const std::string msg = ErrorText(conn, res);
  PQclear(res);
  throw EDatabaseError(msg);
}

void Exec(PGconn* conn, const std::string& sql) { PQclear(Checked(conn, PQexec(conn, sql.c_str()))); }

// Keeps no state of its own beyond the parameters: whether a transaction runs is asked of the
// connection. Two objects on one connection therefore see the same transaction, and Start on the
// second raises.
class PgTransaction final : public IBackendTransaction {
 public:
  explicit PgTransaction(PGconn* conn) : fConn(conn) {}
  void Start(const TTransactionParams& p) override {
    if (Active()) throw EDatabaseError("A transaction is already active on this connection");
    fParams = p;
    Begin();
  }
  void Commit(bool retaining) override {
    if (!Active()) throw EDatabaseError("Transaction is not active");
    Exec(fConn, "COMMIT");
    if (retaining) Begin();
  }
  void Rollback(bool retaining) override {
    if (!Active()) throw EDatabaseError("Transaction is not active");
    Exec(fConn, "ROLLBACK");
    if (retaining) Begin();
  }
  // A transaction that failed on the server counts as active too, so that Rollback can still end
  // it.
  bool Active() const override { return PQtransactionStatus(fConn) != PQTRANS_IDLE; }

 private:
  // Also called by a retaining Commit or Rollback, which opens the next transaction with the
  // parameters kept from Start.
  void Begin() {
    std::string sql = "BEGIN ISOLATION LEVEL ";
    sql += fParams.isolation == TIsolation::ReadCommitted ? "READ COMMITTED"
           : fParams.isolation == TIsolation::Snapshot   ? "REPEATABLE READ"
                                                          : "SERIALIZABLE";
    sql += fParams.readOnly ? " READ ONLY" : " READ WRITE";
    Exec(fConn, sql);
    // Seconds become milliseconds: 5 gives 5000. PostgreSQL reads 0 as "wait forever", so a
    // timeout of 0 is sent as 1 ms, and a negative one leaves the server's setting alone. SET
    // LOCAL ends with the transaction, which is why this is repeated after each BEGIN.
    if (fParams.lockTimeout >= 0)
      Exec(fConn, "SET LOCAL lock_timeout = " + std::to_string(fParams.lockTimeout == 0 ? 1 : fParams.lockTimeout * 1000));
  }
  PGconn* fConn;
  TTransactionParams fParams;
};

class PgConnection;

class PgStatement final : public IBackendStatement {
 public:
  PgStatement(PGconn* conn, std::string name, std::vector<TBackendColumn> columns, std::vector<unsigned> oids,
              std::size_t params)
      : fConn(conn), fName(std::move(name)), fColumns(std::move(columns)), fOids(std::move(oids)), fParams(params) {}
  // Frees the server-side statement, which would otherwise stay until the session ends. It reads
  // fConn, so the PGconn must still exist here.
  ~PgStatement() override {
    if (PQstatus(fConn) == CONNECTION_OK) PQclear(PQexec(fConn, ("DEALLOCATE " + fName).c_str()));
  }

  const std::vector<TBackendColumn>& Columns() const override { return fColumns; }
  std::size_t ParamCount() const override { return fParams; }

  void Execute(IBackendTransaction*, const TVariant* const* params) override {
    CloseCursor();
    // Sized once and not grown later: values holds pointers into these strings, and they must stay
    // put until the call returns.
    std::vector<std::string> texts(fParams);
    std::vector<const char*> values(fParams);
    std::vector<int> lengths(fParams), formats(fParams);
    for (std::size_t i = 0; i < fParams; ++i) {
      const TVariant& v = *params[i];
      switch (v.Raw().index()) {
        // The continue matters: falling through to the common tail would send an empty string
        // instead of NULL.
        case 0: values[i] = nullptr; continue;
        case 1: texts[i].assign(1, v.AsBoolean() ? '1' : '0'); break;
        case 2: texts[i] = std::to_string(v.AsInt64()); break;
        case 3: {
          char buf[40];
          // 17 significant digits bring a double back unchanged; 0.1 goes out as
          // 0.10000000000000001.
          std::snprintf(buf, sizeof buf, "%.17g", v.AsFloat());
          texts[i] = buf;
          break;
        }
        case 4: texts[i] = std::get<std::string>(v.Raw()); break;
        case 5: texts[i] = FormatIsoDateTime(v.AsDateTime()); break;
        case 6: {
          const auto& b = std::get<TBytes>(v.Raw());
          // Bytes go in binary format straight from the variant's buffer, without a copy or
          // escaping. Binary format needs the length; text values end at their terminator.
          values[i] = reinterpret_cast<const char*>(b.data());
          lengths[i] = static_cast<int>(b.size());
          formats[i] = 1;
          continue;
        }
        default: throw EDatabaseError("Unsupported parameter value");
      }
      values[i] = texts[i].c_str();
      lengths[i] = static_cast<int>(texts[i].size());
    }
    // The final 0 asks for text results, which is the form Decode parses.
    Result res(Checked(fConn, PQexecPrepared(fConn, fName.c_str(), static_cast<int>(fParams), values.data(),
                                             lengths.data(), formats.data(), 0)));
    fResult = std::move(res);
    fRow = 0;
    // PQcmdTuples gives an empty string for commands without a row count, which becomes 0.
    const char* tuples = PQcmdTuples(fResult.r);
    fAffected = tuples && *tuples ? std::atoll(tuples) : 0;
    // A query without rows leaves the cursor closed from the start, so Fetch returns false at
    // once.
    fOpen = PQresultStatus(fResult.r) == PGRES_TUPLES_OK && PQntuples(fResult.r) > 0;
  }

  bool Fetch(TRowStore& rows) override {
    if (!fOpen) return false;
    // The call after the last row frees the result and ends the cursor. RowsAffected keeps its
    // value.
    if (fRow >= PQntuples(fResult.r)) {
      CloseCursor();
      return false;
    }
    Decode(rows, fRow++);
    return true;
  }

  bool CursorOpen() const override { return fOpen; }
  void CloseCursor() override {
    fOpen = false;
    // The swap hands the held result to the local, whose destructor clears it.
    Result none;
    fResult = std::move(none);
  }
  std::int64_t RowsAffected() override { return fAffected; }
  // The rows are already in client memory, so a commit or rollback doesn't disturb fetching.
  bool CursorBoundToTransaction() const override { return false; }

 private:
  void Decode(TRowStore& rows, int r) {
    TCell* row = rows.AppendRow();
    for (std::size_t i = 0; i < fColumns.size(); ++i) {
      const int col = static_cast<int>(i);
      // A NULL leaves the cell as AppendRow made it.
      if (PQgetisnull(fResult.r, r, col)) continue;
      TCell& cell = row[i];
      cell.null = false;
      const char* s = PQgetvalue(fResult.r, r, col);
      const int len = PQgetlength(fResult.r, r, col);
      const TBackendColumn& c = fColumns[i];
      switch (StorageOf(c.type)) {
        case TStorageKind::Int: cell.i = std::strtoll(s, nullptr, 10); break;
        case TStorageKind::Bool: cell.i = (s[0] == 't' || s[0] == '1') ? 1 : 0; break;
        case TStorageKind::Float: cell.d = std::strtod(s, nullptr); break;
        case TStorageKind::Scaled: {
          std::int64_t v = 0;
          // Text that doesn't parse as a scaled number makes the cell null instead of raising.
          if (!TryParseScaled(s, c.scale, v)) cell.null = true;
          cell.i = v;
          break;
        }
        case TStorageKind::DateTime: {
          std::string text(s, static_cast<std::size_t>(len));
          // A bare time such as 10:20:30 gets TDateTime's zero day in front, so it parses as a
          // fraction of a day.
          if (c.type == ftTime) text = "1899-12-30 " + text;
          // a time-zone suffix ("+02", "-05:30") is dropped
          if (fOids[i] == kTimestampTz) {
            // The hyphens of the date sit at positions 4 and 7, so a sign past 10 belongs to the
            // zone: in "2024-05-01 10:20:30+02" it is found at 19.
            const std::size_t z = text.find_last_of("+-");
            if (z != std::string::npos && z > 10) text.erase(z);
          }
          TDateTime v = 0;
          if (!TryParseIsoDateTime(text, v)) cell.null = true;
          cell.d = v;
          break;
        }
        case TStorageKind::Bytes: {
          std::size_t n = 0;
          // Turns the server's text form of bytea back into raw bytes. libpq allocates the buffer,
          // hence PQfreemem.
          unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
          rows.PutText(cell, reinterpret_cast<const char*>(raw), n);
          PQfreemem(raw);
          break;
        }
        case TStorageKind::Text: {
          std::size_t n = static_cast<std::size_t>(len);
          // char(n) arrives padded with blanks: 'ab' in a char(5) column has length 5 and is
          // stored with length 2.
          if (fOids[i] == kBpchar)
            while (n && s[n - 1] == ' ') --n;
          rows.PutText(cell, s, n);
          break;
        }
      }
    }
  }

  PGconn* fConn;
  std::string fName;
  std::vector<TBackendColumn> fColumns;
  std::vector<unsigned> fOids;
  std::size_t fParams;
  Result fResult;
  int fRow = 0;
  bool fOpen = false;
  std::int64_t fAffected = 0;
};

class PgConnection final : public IBackendConnection {
 public:
  explicit PgConnection(PGconn* conn) : fConn(conn) {}
  ~PgConnection() override { PQfinish(fConn); }

  TDB_TYPEOF Kind() const override { return dbPOSTGRES; }
  bool SingleTransaction() const override { return true; }
  bool AutoCommitsOutsideTransactions() const override { return true; }
  std::unique_ptr<IBackendTransaction> NewTransaction() override { return std::make_unique<PgTransaction>(fConn); }
  // n counts from zero while PostgreSQL counts from one: 0 gives "$1".
  std::string PlaceHolder(std::size_t n) const override {
    std::string s(1, '$');
    s += std::to_string(n + 1);
    return s;
  }

  std::unique_ptr<IBackendStatement> Prepare(IBackendTransaction*, const std::string& sql) override {
    // The counter keeps statement names distinct within the connection, so several can be prepared
    // side by side.
    const std::string name = "bovaris_" + std::to_string(++fCounter);
    // No parameter types are given; the server infers them from the statement.
    PQclear(Checked(fConn, PQprepare(fConn, name.c_str(), sql.c_str(), 0, nullptr)));
    Result d(PQdescribePrepared(fConn, name.c_str()));
    if (!d.r || PQresultStatus(d.r) != PGRES_COMMAND_OK) {
      // The message is read before DEALLOCATE, which would replace the connection's error text.
      const std::string msg = ErrorText(fConn, d.r);
      PQclear(PQexec(fConn, ("DEALLOCATE " + name).c_str()));
      throw EDatabaseError(msg);
    }
    std::vector<TBackendColumn> cols;
    std::vector<unsigned> oids;
    for (int i = 0; i < PQnfields(d.r); ++i) {
      TBackendColumn c;
      c.name = PQfname(d.r, i);
      const unsigned oid = PQftype(d.r, i);
      const int mod = PQfmod(d.r, i);
      switch (oid) {
        case kBool: c.type = ftBoolean; break;
        case kBytea: c.type = ftBlob; break;
        case kInt8: c.type = ftLargeint; break;
        case kInt2: c.type = ftSmallint; break;
        case kInt4: case kOid: c.type = ftInteger; break;
        case kFloat4: case kFloat8: c.type = ftFloat; break;
        case kNumeric: {
          // The modifier is ((precision << 16) | scale) + 4. numeric(10,2) has 655366: minus 4,
          // the high half is 10 and the low half 2. Without a declared precision it is -1, giving
          // 0 and 0.
          const int p = mod >= 4 ? ((mod - 4) >> 16) & 0xffff : 0, s = mod >= 4 ? (mod - 4) & 0xffff : 0;
          // Up to 18 digits fit a 64-bit scaled integer. Larger, unscaled or unconstrained
          // numerics become floating point.
          if (s > 0 && p <= 18) {
            c.type = ftBCD;
            c.scale = s;
            c.precision = p;
          } else {
            c.type = ftFloat;
          }
          break;
        }
        case kDate: c.type = ftDate; break;
        case kTime: c.type = ftTime; break;
        case kTimestamp: case kTimestampTz: c.type = ftDateTime; break;
        case kText: c.type = ftWideMemo; break;
        case kVarchar: case kBpchar:
          c.type = ftWideString;
          // The length is stored plus 4: varchar(20) has 24. Without a length the size is 0.
          c.size = mod >= 4 ? mod - 4 : 0;
          break;
        default: c.type = ftWideString; break;
      }
      const unsigned table = PQftable(d.r, i);
      const int attnum = PQftablecol(d.r, i);
      // Expressions have no table, and system columns have negative numbers; neither gets an
      // origin.
      if (table != 0 && attnum > 0) ColumnOrigin(table, attnum, c);
      cols.push_back(std::move(c));
      oids.push_back(oid);
    }
    return std::make_unique<PgStatement>(fConn, name, std::move(cols), std::move(oids),
                                         static_cast<std::size_t>(PQnparams(d.r)));
  }

  std::vector<std::string> PrimaryKey(IBackendTransaction*, const std::string& table) override {
    // Quoting keeps the name's case through the regclass cast. An unknown table makes the cast
    // fail and raises; a table without a primary key gives an empty list.
    const std::string quoted = QuoteIdentifier(table);
    const char* values[] = {quoted.c_str()};
    Result r(Checked(fConn, PQexecParams(fConn,
                                         "SELECT a.attname FROM pg_index i JOIN pg_attribute a "
                                         "ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
                                         "WHERE i.indrelid = $1::regclass AND i.indisprimary "
                                         "ORDER BY array_position(i.indkey, a.attnum)",
                                         1, nullptr, values, nullptr, nullptr, 0)));
    std::vector<std::string> keys;
    for (int i = 0; i < PQntuples(r.r); ++i) keys.emplace_back(PQgetvalue(r.r, i, 0));
    return keys;
  }

 private:
  void ColumnOrigin(unsigned table, int attnum, TBackendColumn& c) {
    // Each table column is looked up in the catalog once per connection; later statements take it
    // from fOrigins. A lookup that finds no row is remembered as an empty origin.
    const auto key = std::make_pair(table, attnum);
    auto it = fOrigins.find(key);
    if (it == fOrigins.end()) {
      const std::string t = std::to_string(table), a = std::to_string(attnum);
      const char* values[] = {t.c_str(), a.c_str()};
      Result r(Checked(fConn, PQexecParams(fConn,
                                           "SELECT c.relname, a.attname, a.attnotnull FROM pg_class c JOIN pg_attribute a "
                                           "ON a.attrelid = c.oid WHERE c.oid = $1::oid AND a.attnum = $2::int",
                                           2, nullptr, values, nullptr, nullptr, 0)));
      Origin origin;
      if (PQntuples(r.r) == 1)
        origin = {PQgetvalue(r.r, 0, 0), PQgetvalue(r.r, 0, 1), PQgetvalue(r.r, 0, 2)[0] == 't'};
      it = fOrigins.emplace(key, origin).first;
    }
    c.relation = it->second.table;
    c.fieldName = it->second.column;
    c.required = it->second.notNull;
  }

  PGconn* fConn;
  unsigned long fCounter = 0;
  struct Origin {
    std::string table, column;
    bool notNull = false;
  };
  std::map<std::pair<unsigned, int>, Origin> fOrigins;
};

}  // namespace

std::unique_ptr<IBackendConnection> ConnectPostgres(const TConnectParams& p) {
  const std::string port = p.port > 0 ? std::to_string(p.port) : "";
  std::vector<const char*> keys, values;
  // Stores v.c_str() without copying, so the argument must outlive the connect call. That is why
  // port, encoding and options are named locals. Empty values are left out and libpq's defaults
  // apply.
  const auto add = [&](const char* k, const std::string& v) {
    if (v.empty()) return;
    keys.push_back(k);
    values.push_back(v.c_str());
  };
  const std::string encoding = p.charset.empty() ? "UTF8" : p.charset;
  // Fixes the date output to the ISO form that Decode parses, whatever the server's default is.
  const std::string options = "-c DateStyle=ISO,YMD";
  add("host", p.server);
  add("port", port);
  add("dbname", p.database);
  add("user", p.user);
  add("password", p.password);
  add("client_encoding", encoding);
  add("options", options);
  // libpq finds the end of the list by the null keyword.
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // The last 0 keeps dbname literal; it isn't expanded as a connection string.
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    // A failed connect still returns a PGconn to be finished, and the message must be copied first
    // since it lives there.
    std::string msg = conn ? PQerrorMessage(conn) : "out of memory";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    PQfinish(conn);
    throw EDatabaseError(msg);
  }
  return std::make_unique<PgConnection>(conn);
}

}  // namespace bovaris
