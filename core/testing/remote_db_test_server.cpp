/*
 * Answers database requests over HTTP for tests, on a loopback port. TLocalHttpServer runs an
 * httplib server in its own thread, records requests and can give canned or scripted answers;
 * fLogMutex guards the log and both answer maps. TRemoteDatabaseService turns JSON bodies into
 * statements on one backend: a statement is checked, its parameters are bound, and it is executed.
 * A query result that fills its page stays open as a cursor for later fetches, and fMutex lets one
 * operation run at a time. TRemoteDBTestServer joins the two behind a token.
 */
#include "core/testing/remote_db_test_server.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "core/database/firebird_db_conn.h"
#include "core/database/native_sql.h"
#include "core/remote_db/remote_wire.h"

namespace bovaris::testing {

namespace {

using remote_db::TStatementKind;

constexpr int kDefaultPageRows = 500;

}  // namespace

// ----------------------------------------------------------- TLocalHttpServer

TLocalHttpServer::TLocalHttpServer() : fServer(std::make_unique<httplib::Server>()) { Init(); }

TLocalHttpServer::TLocalHttpServer(std::unique_ptr<httplib::Server> server) : fServer(std::move(server)) { Init(); }

// Both constructors come through here, so the handlers are in place before Start can let a request
// in.
void TLocalHttpServer::Init() {
  // Runs before routing, so a script for a path takes precedence over any route or canned reply.
  // Unhandled passes the request on to the normal routes.
  fServer->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    TScriptedAnswer answer;
    {
      // The answer is copied and the lock released before anything is sent; otherwise a delayed
      // answer would hold up the log and all other requests.
      std::lock_guard lock(fLogMutex);
      auto it = fScripts.find(req.path);
      if (it == fScripts.end()) return httplib::Server::HandlerResponse::Unhandled;
      answer = it->second;
    }
    res.status = answer.status;
    // The request's body is not read here: nothing else may follow on this connection.
    res.set_header("Connection", "close");
    if (answer.kind == TScriptedAnswer::Whole) {
      res.set_content(answer.body, answer.contentType.c_str());
      return httplib::Server::HandlerResponse::Handled;
    }
    // A body of 11 bytes is split into 5 and 6. The full length is announced in either case.
    const std::size_t half = answer.body.size() / 2;
    res.set_content_provider(
        answer.body.size(), answer.contentType.c_str(),
        [answer, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          // httplib calls the provider again until the announced length is reached; offset is the
          // number of bytes already sent.
          if (offset < half) return sink.write(answer.body.data(), half);
          // Returning false breaks the transfer off, so the client gets 5 of the 11 announced
          // bytes.
          if (answer.kind == TScriptedAnswer::Truncated) return false;
          std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
          return sink.write(answer.body.data() + half, answer.body.size() - half);
        });
    return httplib::Server::HandlerResponse::Handled;
  });
  // After the handler: the body has been read by then.
  fServer->set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    TRecordedRequest r;
    r.method = req.method;
    r.target = req.target;
    r.authorization = req.get_header_value("Authorization");
    r.body = req.body;
    // The record is built before the lock is taken, which keeps the locked part down to the
    // append.
    std::lock_guard lock(fLogMutex);
    fRequests.push_back(std::move(r));
  });
}

TLocalHttpServer::~TLocalHttpServer() { Stop(); }

int TLocalHttpServer::Start() {
  // The port is bound before the thread starts, so its number is known here and a failure can be
  // thrown to the caller.
  fPort = fServer->bind_to_any_port("127.0.0.1");
  if (fPort <= 0) throw std::runtime_error("The test server cannot bind a port");
  fThread = std::thread([this] { fServer->listen_after_bind(); });
  // Waits up to 500 times 2 ms, about a second, for the listening loop to run, so that a Stop soon
  // afterwards finds a running server.
  for (int i = 0; i < 500 && !fServer->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return fPort;
}

void TLocalHttpServer::Stop() {
  // After the join the thread is no longer joinable, so a second call, such as the destructor's
  // after an explicit Stop, does nothing.
  if (fThread.joinable()) {
    fServer->stop();
    fThread.join();
  }
}

std::vector<TRecordedRequest> TLocalHttpServer::Requests() const {
  std::lock_guard lock(fLogMutex);
  // Returns a copy made under the lock; requests arriving later do not change what the test is
  // looking at.
  return fRequests;
}

void TLocalHttpServer::ClearRequests() {
  std::lock_guard lock(fLogMutex);
  fRequests.clear();
}

void TLocalHttpServer::SetReply(const std::string& path, int status, const std::string& body) {
  std::lock_guard lock(fLogMutex);
  fReplies[path] = {status, body};
}

// Returns false and leaves the response untouched when the path has no canned reply, so the caller
// can answer in another way.
bool TLocalHttpServer::AnswerCanned(const std::string& path, httplib::Response& res) const {
  std::pair<int, std::string> reply;
  {
    std::lock_guard lock(fLogMutex);
    auto it = fReplies.find(path);
    if (it == fReplies.end()) return false;
    reply = it->second;
  }
  res.status = reply.first;
  res.set_content(reply.second, "application/json");
  return true;
}

void TLocalHttpServer::Script(const std::string& path, const TScriptedAnswer& answer) {
  std::lock_guard lock(fLogMutex);
  fScripts[path] = answer;
}

void TLocalHttpServer::ClearScripts() {
  std::lock_guard lock(fLogMutex);
  fScripts.clear();
}

void TLocalHttpServer::ServeCanned() {
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    if (!AnswerCanned(req.path, res)) SendWireError(res, 404, "NotFound", "No route " + req.path);
  };
  // The pattern matches every path. httplib tries handlers in the order they were added, so
  // specific routes must be registered before this call.
  fServer->Get(".*", handler);
  fServer->Post(".*", handler);
}

// Gives a body such as {"error":{"code":"NotFound","message":"No route /x"}}.
void SendWireError(httplib::Response& res, int status, const std::string& code, const std::string& message) {
  res.status = status;
  TJSONValue e = {{"error", {{"code", code}, {"message", message}}}};
  res.set_content(e.dump(), "application/json");
}

void SendWireJSON(httplib::Response& res, const TJSONValue& value, int status) {
  res.status = status;
  res.set_content(value.dump(), "application/json");
}

// "Bearer abc" gives "abc": the prefix is 7 characters long and must stand at the very start, in
// this letter case. A missing header or another scheme gives an empty text.
std::string BearerOf(const httplib::Request& req) {
  const std::string h = req.get_header_value("Authorization");
  return h.rfind("Bearer ", 0) == 0 ? h.substr(7) : "";
}

// ----------------------------------------------------- TRemoteDatabaseService

struct TRemoteDatabaseService::Cursor {
  // Members are destroyed in reverse order, so the statement goes before the transaction it was
  // prepared in. Keep tx declared first.
  std::unique_ptr<IBackendTransaction> tx;
  std::unique_ptr<IBackendStatement> stmt;
};

TRemoteDatabaseService::TRemoteDatabaseService(const std::string& databaseFile) {
  TConnectParams p;
  p.kind = dbFIREBIRD;
  p.database = databaseFile;
  p.user = "SYSDBA";
  p.password = GetDefaultDatabaseAdminPassword();
  fBackend = ConnectBackend(p);
}

TRemoteDatabaseService::~TRemoteDatabaseService() {
  // Open cursors hold statements and transactions of the backend, so they are dropped here, before
  // the members themselves are destroyed.
  std::lock_guard lock(fMutex);
  fCursors.clear();
}

// Throws ERemoteRefused unless the text is exactly one statement of the permitted kind. A query
// may name RDB$DATABASE and no other system table; a changing statement may name none at all.
void TRemoteDatabaseService::CheckStatement(const std::string& sql, bool select) {
  const remote_db::TStatementInfo info = remote_db::AnalyseStatement(sql);
  if (info.statements != 1) throw ERemoteRefused("Only one statement may be sent at a time");
  if (select) {
    if (info.kind != TStatementKind::Select) throw ERemoteRefused("Only a SELECT may be queried");
    for (const auto& n : info.systemNames)
      if (n != "RDB$DATABASE") throw ERemoteRefused("The engine's own tables cannot be read: " + n);
    return;
  }
  if (info.kind != TStatementKind::Insert && info.kind != TStatementKind::Update &&
      info.kind != TStatementKind::Delete)
    throw ERemoteRefused("Only INSERT, UPDATE and DELETE may be executed");
  if (!info.systemNames.empty())
    throw ERemoteRefused("The engine's own tables cannot be changed: " + info.systemNames.front());
}

namespace {

// The statement with positional placeholders and its values, from ":NAME"
// parameters and the request's "params".
struct TBound {
  std::string sql;
  std::vector<TVariant> values;
  // Points into values, so values must not grow once these are set and the struct has to live
  // until Execute has returned.
  std::vector<const TVariant*> pointers;
};

TBound Bind(const std::string& sql, const TJSONValue& params) {
  TBound b;
  TParsedSQL parsed = ParseSQLParams(sql, TPlaceholderStyle::Question, true);
  b.sql = std::move(parsed.sql);
  // Values follow the order of the placeholders, one for each entry of bindNames. An absent name
  // is refused, not bound as null.
  for (const auto& name : parsed.bindNames) {
    if (!params.is_object() || !params.contains(name))
      throw ERemoteRefused("Parameter '" + name + "' has no value");
    b.values.push_back(remote_db::ParamToVariant(params[name]));
  }
  // Done in a second loop because push_back may move the elements of values and leave earlier
  // pointers dangling.
  for (const auto& v : b.values) b.pointers.push_back(&v);
  return b;
}

TJSONValue ColumnsJSON(const std::vector<TBackendColumn>& cols) {
  TJSONValue out = TJSONValue::array();
  for (const auto& c : cols) out.push_back(remote_db::ColumnToJSON(c));
  return out;
}

TJSONValue RowsJSON(const TRowStore& rows, const std::vector<TBackendColumn>& cols) {
  TJSONValue out = TJSONValue::array();
  for (std::size_t r = 0; r < rows.RowCount(); ++r) {
    TJSONValue row = TJSONValue::array();
    const TCell* cells = rows.Row(r);
    for (std::size_t c = 0; c < cols.size(); ++c) row.push_back(remote_db::CellToJSON(rows, cells[c], cols[c]));
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

// Appends one page of rows and the "cursor" member to out, and returns whether the cursor stays
// open. With 1200 rows and pages of 500 the calls give 500, 500 and 200 rows, the last with a null
// cursor. With exactly 500 rows the first page still names a cursor, since the end is noticed only
// by a fetch that finds nothing; the next page is then empty and closes it.
bool TRemoteDatabaseService::Page(Cursor& c, int maxRows, const std::string& id, std::string& out) {
  const auto& cols = c.stmt->Columns();
  TRowStore rows;
  rows.Reset(cols.size());
  bool more = true;
  while (static_cast<int>(rows.RowCount()) < maxRows)
    if (!c.stmt->Fetch(rows)) {
      more = false;
      break;
    }
  out += "\"rows\":[";
  for (std::size_t r = 0; r < rows.RowCount(); ++r) {
    // Both the rows and the cells put the comma before every element but the first, so an empty
    // result gives a valid "[]".
    out += r ? ",[" : "[";
    const TCell* cells = rows.Row(r);
    for (std::size_t k = 0; k < cols.size(); ++k) {
      if (k) out += ',';
      remote_db::AppendCellJSON(out, rows, cells[k], cols[k]);
    }
    out += ']';
  }
  out += "],\"cursor\":";
  if (more) {
    remote_db::AppendJSONString(out, id);
  } else {
    out += "null";
    // The result is exhausted, so the statement is closed before its read transaction is
    // committed. The caller then lets go of the cursor object.
    c.stmt->CloseCursor();
    c.tx->Commit(false);
  }
  return more;
}

std::string TRemoteDatabaseService::Query(const TJSONValue& body) {
  std::lock_guard lock(fMutex);
  const std::string sql = body.value("sql", "");
  CheckStatement(sql, true);
  TBound b = Bind(sql, body.contains("params") ? body["params"] : TJSONValue::object());
  auto c = std::make_unique<Cursor>();
  c->tx = fBackend->NewTransaction();
  TTransactionParams tp;
  // The transaction belongs to this cursor alone and lasts until its final page, so later fetches
  // read on in the same transaction.
  tp.readOnly = true;
  c->tx->Start(tp);
  c->stmt = fBackend->Prepare(c->tx.get(), b.sql);
  c->stmt->Execute(c->tx.get(), b.pointers.data());
  // A number is used up even when the result fits on the first page, so an id is not given out
  // twice by the same service.
  const std::string id = std::to_string(fNextCursor++);
  // The columns come before the rows.
  std::string out = "{\"columns\":" + ColumnsJSON(c->stmt->Columns()).dump() + ",";
  // Only an unfinished result goes into the map. Otherwise c is destroyed on return, and an
  // exception in Page leaves no entry behind.
  if (Page(*c, body.value("maxRows", kDefaultPageRows), id, out)) fCursors[id] = std::move(c);
  out += '}';
  return out;
}

std::string TRemoteDatabaseService::Fetch(const TJSONValue& body) {
  std::lock_guard lock(fMutex);
  const std::string id = body.value("cursor", "");
  auto it = fCursors.find(id);
  if (it == fCursors.end()) throw ERemoteRefused("Unknown cursor " + id);
  std::string out = "{";
  // Page has finished the statement and transaction when it returns false, so the entry can go; a
  // later fetch with this id is refused as unknown.
  if (!Page(*it->second, body.value("maxRows", kDefaultPageRows), id, out)) fCursors.erase(it);
  out += '}';
  return out;
}

std::string TRemoteDatabaseService::Close(const TJSONValue& body) {
  std::lock_guard lock(fMutex);
  // Erasing an unknown id does nothing, so closing a cursor that has already ended gets the same
  // answer.
  fCursors.erase(body.value("cursor", ""));
  return R"({"value":null})";
}

std::size_t TRemoteDatabaseService::OpenCursors() {
  std::lock_guard lock(fMutex);
  return fCursors.size();
}

TJSONValue TRemoteDatabaseService::ExecuteBatch(const TJSONValue& statements) {
  std::lock_guard lock(fMutex);
  if (!statements.is_array() || statements.empty()) throw ERemoteRefused("No statement to execute");
  // The whole batch is checked before a transaction starts, so one forbidden statement means that
  // none is executed.
  for (const auto& s : statements) CheckStatement(s.is_object() ? s.value("sql", "") : "", false);
  auto tx = fBackend->NewTransaction();
  tx->Start(TTransactionParams{});
  TJSONValue results = TJSONValue::array();
  try {
    for (const auto& s : statements) {
      // A missing parameter is noticed only here, after earlier statements may have run; the
      // exception then leads to the rollback below.
      TBound b = Bind(s.value("sql", ""), s.contains("params") ? s["params"] : TJSONValue::object());
      auto stmt = fBackend->Prepare(tx.get(), b.sql);
      stmt->Execute(tx.get(), b.pointers.data());
      TJSONValue r = {{"rowsAffected", stmt->RowsAffected()}};
      const auto& cols = stmt->Columns();
      r["columns"] = ColumnsJSON(cols);
      TRowStore rows;
      rows.Reset(cols.size());
      // Statements that return columns have their rows collected for the answer; without columns
      // there is nothing to fetch and "rows" is an empty array.
      if (!cols.empty())
        while (stmt->Fetch(rows)) {
        }
      r["rows"] = RowsJSON(rows, cols);
      results.push_back(std::move(r));
    }
    tx->Commit(false);
  } catch (...) {
    // A failing rollback is swallowed, so the caller gets the error that stopped the batch and not
    // the one that followed it.
    try {
      tx->Rollback(false);
    } catch (...) {
    }
    throw;
  }
  return results;
}

// Takes no lock itself, because ExecuteBatch does. A body without "statements" passes a null
// value, which is refused there.
std::string TRemoteDatabaseService::Exec(const TJSONValue& body) {
  return TJSONValue{{"results", ExecuteBatch(body.contains("statements") ? body["statements"] : TJSONValue())}}.dump();
}

std::string TRemoteDatabaseService::Keys(const TJSONValue& body) {
  std::lock_guard lock(fMutex);
  const std::string table = body.value("table", "");
  // The name must be a plain identifier and, by the next check, not one of the engine's own.
  if (!IsSqlIdentifier(table)) throw ERemoteRefused("Invalid table name");
  if (!remote_db::AnalyseStatement(table).systemNames.empty()) throw ERemoteRefused("Invalid table name");
  auto tx = fBackend->NewTransaction();
  TTransactionParams tp;
  tp.readOnly = true;
  tx->Start(tp);
  const auto keys = fBackend->PrimaryKey(tx.get(), table);
  tx->Commit(false);
  TJSONValue out = TJSONValue::array();
  for (const auto& k : keys) out.push_back(k);
  return TJSONValue{{"keys", out}}.dump();
}

void TRemoteDatabaseService::Mount(httplib::Server& server, std::function<bool(const std::string&)> acceptToken) {
  // Wraps a member function in a handler with the shared steps: token, JSON object, call, error
  // answer. The handlers keep this, so the service has to exist as long as they can be called.
  const auto route = [this, acceptToken](std::string (TRemoteDatabaseService::*op)(const TJSONValue&)) {
    return [this, acceptToken, op](const httplib::Request& req, httplib::Response& res) {
      // The token is checked before the body is parsed, so a request without a valid one gets 401
      // even if its JSON is broken.
      if (!acceptToken(BearerOf(req))) return SendWireError(res, 401, "Unauthorized", "Invalid token");
      TJSONValue body;
      if (!TryParseJSON(req.body, body) || !body.is_object())
        return SendWireError(res, 400, "Exception", "Invalid JSON");
      try {
        // Refusals by this service become status 400, while any other exception, such as an error
        // from the database, becomes 500.
        res.set_content((this->*op)(body), "application/json");
      } catch (const ERemoteRefused& e) {
        SendWireError(res, 400, "Exception", e.what());
      } catch (const std::exception& e) {
        SendWireError(res, 500, "DatabaseError", e.what());
      }
    };
  };
  // Checks the token only and ignores the body; the backend connection was already made in the
  // service's constructor.
  server.Post("/RemoteDB/connect", [acceptToken](const httplib::Request& req, httplib::Response& res) {
    if (!acceptToken(BearerOf(req))) return SendWireError(res, 401, "Unauthorized", "Invalid token");
    SendWireJSON(res, TJSONValue{{"value", true}});
  });
  server.Post("/RemoteDB/query", route(&TRemoteDatabaseService::Query));
  server.Post("/RemoteDB/fetch", route(&TRemoteDatabaseService::Fetch));
  server.Post("/RemoteDB/close", route(&TRemoteDatabaseService::Close));
  server.Post("/RemoteDB/exec", route(&TRemoteDatabaseService::Exec));
  server.Post("/RemoteDB/keys", route(&TRemoteDatabaseService::Keys));
}

// -------------------------------------------------------- TRemoteDBTestServer

TRemoteDBTestServer::TRemoteDBTestServer(const std::string& databaseFile, std::string token)
    : fService(databaseFile), fToken(std::move(token)) {
  // BearerOf gives an empty text when there is no token, so without the first test an empty fToken
  // would let such requests in. As it is, an empty fToken accepts nobody.
  fService.Mount(Http(), [this](const std::string& t) { return !fToken.empty() && t == fToken; });
}

}  // namespace bovaris::testing
