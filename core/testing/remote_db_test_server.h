// The remote-database half of the local cloud test server: an HTTP server on
// 127.0.0.1 (a free port) that serves a farm database at "/RemoteDB" as
// docs/cloud-wire.md says, over the embedded engine, and records every
// request it receives.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/database/native_backend.h"
#include "core/text/json_segments.h"

namespace httplib {
class Server;
class Request;
class Response;
}  // namespace httplib

namespace bovaris::testing {

struct TRecordedRequest {
  std::string method;         // "GET", "POST"
  std::string target;         // path and query string as received
  std::string authorization;  // the Authorization header ("" when none)
  std::string body;
};

// An answer a test scripts for a path, to see how the client takes a server
// that misbehaves: sent whole, cut off halfway through its body (the
// connection closed), or stopping halfway for delayMs before the rest.
struct TScriptedAnswer {
  enum Kind { Whole, Truncated, Slow } kind = Whole;
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  int delayMs = 0;
};

// An HTTP server on 127.0.0.1 and a port the system picks, in a thread of
// its own; requests are recorded before they are served.
class TLocalHttpServer {
 public:
  TLocalHttpServer();
  virtual ~TLocalHttpServer();
  httplib::Server& Http() { return *fServer; }
  // Binds and starts serving; the port.
  int Start();
  void Stop();
  int Port() const { return fPort; }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(fPort); }
  std::vector<TRecordedRequest> Requests() const;
  void ClearRequests();
  // The answer a path gets from ServeCanned (status and body as sent).
  void SetReply(const std::string& path, int status, const std::string& body);
  // Registers, after every other route, the answers set by SetReply; any
  // other path gets 404 with the wire's error object.
  void ServeCanned();
  // Answers with the reply set for the path, when there is one (for routes
  // that a test may override with SetReply).
  bool AnswerCanned(const std::string& path, httplib::Response& res) const;
  // The path is answered as scripted before any route sees it, until
  // ClearScripts; the connection is closed after each such answer.
  void Script(const std::string& path, const TScriptedAnswer& answer);
  void ClearScripts();

 protected:
  explicit TLocalHttpServer(std::unique_ptr<httplib::Server> server);

 private:
  void Init();
  std::unique_ptr<httplib::Server> fServer;
  std::thread fThread;
  int fPort = 0;
  mutable std::mutex fLogMutex;
  std::vector<TRecordedRequest> fRequests;
  std::map<std::string, std::pair<int, std::string>> fReplies;
  std::map<std::string, TScriptedAnswer> fScripts;
};

// An error answer of the wire: status and {"error":{"code","message"}}.
void SendWireError(httplib::Response& res, int status, const std::string& code, const std::string& message);
void SendWireJSON(httplib::Response& res, const TJSONValue& value, int status = 200);
// The bearer token of a request ("" when none).
std::string BearerOf(const httplib::Request& req);

// A refused request of the remote database (status 400).
class ERemoteRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A farm database served to remote clients: statement checks, cursors and
// batches in one transaction. Thread-safe (one request at a time).
class TRemoteDatabaseService {
 public:
  // Opens the database file on the embedded engine.
  explicit TRemoteDatabaseService(const std::string& databaseFile);
  ~TRemoteDatabaseService();

  // Mounts "/RemoteDB/..." on the server; a request passes when
  // acceptToken(bearer) is true, else it gets 401.
  void Mount(httplib::Server& server, std::function<bool(const std::string&)> acceptToken);

  // The wire operations (the body and the answer's text of
  // docs/cloud-wire.md). ERemoteRefused for a statement that is not
  // allowed, EDatabaseError from the engine.
  std::string Query(const TJSONValue& body);
  std::string Fetch(const TJSONValue& body);
  std::string Close(const TJSONValue& body);
  std::string Exec(const TJSONValue& body);
  std::string Keys(const TJSONValue& body);

  // Runs statements (each {"sql","params"}) in one transaction; the results.
  TJSONValue ExecuteBatch(const TJSONValue& statements);
  // Refuses what the wire does not allow: more than one statement, another
  // kind than `allowed`, a name of the engine's own tables.
  static void CheckStatement(const std::string& sql, bool select);

  std::mutex& Mutex() { return fMutex; }
  IBackendConnection& Backend() { return *fBackend; }
  // Rows a cursor still holds (for the tests).
  std::size_t OpenCursors();

 private:
  struct Cursor;
  // Appends the next rows as "rows" and "cursor" members; false when the
  // cursor is done.
  bool Page(Cursor& c, int maxRows, const std::string& id, std::string& out);
  std::mutex fMutex;
  std::unique_ptr<IBackendConnection> fBackend;
  std::map<std::string, std::unique_ptr<Cursor>> fCursors;
  int fNextCursor = 1;
};

// A farm's remote-database server alone (the client contracts' server in
// desktop/cloud_sync/test_server adds the rest on the same kind of server).
class TRemoteDBTestServer : public TLocalHttpServer {
 public:
  TRemoteDBTestServer(const std::string& databaseFile, std::string token);
  TRemoteDatabaseService& Database() { return fService; }

 private:
  TRemoteDatabaseService fService;
  std::string fToken;
};

}  // namespace bovaris::testing
