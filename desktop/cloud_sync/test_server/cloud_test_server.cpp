/*
 * Plays the cloud over HTTP for tests: one infrastructure server for logins, farm ports, version
 * reports and uploads, and one server per farm working on that farm's database file. A client logs
 * in, receives a token, asks for the port of its farm and then calls the farm server with the same
 * token. The farm server checks it by asking the cloud object back through Accepts and
 * ClientOfToken. Handlers and test code share the cloud's maps under fMutex, and handlers let go
 * of it before calling IssueToken or ClientOfToken, which lock it themselves.
 */
#include "desktop/cloud_sync/test_server/cloud_test_server.h"

#include <httplib.h>

#include <algorithm>

#include "core/database/native_sql.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/lookups/herd_domain.h"

namespace bovaris::testing {

namespace {

// {"value": v}
void SendValue(httplib::Response& res, const TJSONValue& v) { SendWireJSON(res, TJSONValue{{"value", v}}); }

// On false the 400 reply has already been sent, so the caller just returns. Valid JSON that is not
// an object, such as [1], is refused too.
bool ParseBody(const httplib::Request& req, httplib::Response& res, TJSONValue& body) {
  if (TryParseJSON(req.body, body) && body.is_object()) return true;
  SendWireError(res, 400, "Exception", "Invalid JSON");
  return false;
}

}  // namespace

// ------------------------------------------------------------ TFarmTestServer

TFarmTestServer::TFarmTestServer(TCloudTestServer& cloud, std::string clientCode, const std::string& databaseFile)
    : fCloud(cloud), fClientCode(std::move(clientCode)), fDatabase(databaseFile), fDatabaseFile(databaseFile) {
  fDatabase.Mount(Http(), [this](const std::string& t) { return Accepts(t); });
  // Wraps a handler with the common checks: token first (401), then the JSON body (400), then the
  // handler itself. Refusals and business errors become 400 with their text, other exceptions 500.
  // The returned lambda holds a copy of the handler, because guarded is gone once the constructor
  // ends while the routes live on.
  const auto guarded = [this](auto body) {
    return [this, body](const httplib::Request& req, httplib::Response& res) {
      if (!Accepts(BearerOf(req))) return SendWireError(res, 401, "Unauthorized", "Invalid token");
      TJSONValue json;
      if (!ParseBody(req, res, json)) return;
      try {
        body(json, res);
      } catch (const ERemoteRefused& e) {
        SendWireError(res, 400, "Exception", e.what());
      } catch (const eNorvaBusinessException& e) {
        SendWireError(res, 400, "Exception", e.what());
      } catch (const std::exception& e) {
        SendWireError(res, 500, "ServerError", e.what());
      }
    };
  };
  Http().Post("/xDATA/RemoteDBCore/ExecSQL", guarded([this](const TJSONValue& body, httplib::Response& res) {
    const std::string sql = body.value("aSQL", "");
    fDatabase.ExecuteBatch(TJSONValue::array({TJSONValue{{"sql", sql}}}));
    // The result is JSON text inside a string, so the client has to parse the value a second time.
    SendValue(res, "{\"RESULT\":1}");
  }));
  Http().Post("/xDATA/BovarisSyncronize/CreateInventarMaterialSeminal",
              guarded([this](const TJSONValue& body, httplib::Response& res) {
                // The parameters arrive as JSON text within the JSON body. Without
                // OPERATOR_IDGLOBAL the throw below is turned into a 400 by guarded.
                const TJSONValue p = StringToSuperObject(body.value("aJSON_PARAMS", ""));
                if (!p.contains("OPERATOR_IDGLOBAL")) throw ERemoteRefused("Invalid Segment OPERATOR_IDGLOBAL!");
                // One open inventory per farm: a second one is refused.
                bool open = false;
                {
                  // This block ends the read transaction and frees the database mutex before
                  // ExecuteBatch runs further down.
                  std::lock_guard lock(fDatabase.Mutex());
                  auto tx = fDatabase.Backend().NewTransaction();
                  TTransactionParams tp;
                  tp.readOnly = true;
                  tx->Start(tp);
                  auto stmt = fDatabase.Backend().Prepare(
                      tx.get(),
                      "SELECT FIRST 1 ID FROM INVENTAR_MATERIALSEMINAL WHERE DATAINCHIDERII IS NULL");
                  stmt->Execute(tx.get(), nullptr);
                  TRowStore rows;
                  rows.Reset(stmt->Columns().size());
                  // A fetched row means some inventory has no closing date yet.
                  open = stmt->Fetch(rows);
                  tx->Commit(false);
                }
                // The refusal is an ordinary reply with RESULT 0, not an HTTP error.
                if (open) return SendValue(res, TJSONValue{{"RESULT", 0}}.dump());
                // For client RO1 and number 5 this gives INV-RO1-5.
                const std::string idGlobal = "INV-" + fClientCode + "-" + std::to_string(fNextInventory);
                // The start date is fixed, and the reply below repeats the same moment in its own
                // format, so the two must be changed together.
                const TJSONValue insert = {
                    {"sql",
                     "INSERT INTO INVENTAR_MATERIALSEMINAL (ID, IDGLOBAL, NRINVENTAR, DATABEGIN, IDOPERATOR) "
                     "VALUES (GEN_ID(INVENTAR_MATERIALSEMINAL_GEN, 1), :G, :NR, TIMESTAMP '2024-03-01 "
                     "00:00:00', "
                     ":OP)"},
                    {"params",
                     {{"G", {{"type", "string"}, {"value", idGlobal}}},
                      {"NR", {{"type", "integer"}, {"value", fNextInventory}}},
                      {"OP", {{"type", "string"}, {"value", JSONValueText(p["OPERATOR_IDGLOBAL"])}}}}}};
                fDatabase.ExecuteBatch(TJSONValue::array({insert}));
                TJSONValue reply = {{"RESULT", 1},
                                    {"NRINVENTAR", fNextInventory},
                                    {"DATABEGIN", "2024.03.01 00:00:00"},
                                    {"RESULT_IDGLOBAL", idGlobal}};
                // Reached only when the insert went through; after an exception the same number is
                // used for the next attempt.
                ++fNextInventory;
                SendValue(res, reply.dump());
              }));
  Http().Get("/xDATA/BovarisSyncronize/GetCheckSumFromServer",
             [this](const httplib::Request& req, httplib::Response& res) {
               // A canned reply comes before the token check, so a test can set the answer
               // whatever token is sent. The route is a GET without a JSON body and therefore
               // can't use guarded.
               if (AnswerCanned(req.path, res)) return;
               if (!Accepts(BearerOf(req))) return SendWireError(res, 401, "Unauthorized", "Invalid token");
               try {
                 SendValue(res, ChecksumTreeJSON());
               } catch (const std::exception& e) {
                 SendWireError(res, 500, "ServerError", e.what());
               }
             });
  fManagement.Mount(*this, [this](const std::string& t) { return Accepts(t); });
  fSync.Mount(*this, [this](const std::string& t) { return Accepts(t); });
  ServeCanned();
  // Starting comes last, so that the routes are in place before the first request arrives.
  Start();
}

bool TFarmTestServer::Accepts(const std::string& token) const {
  // A token issued for another farm, or for the admin, maps to a different code and is refused
  // here.
  return !token.empty() && fCloud.ClientOfToken(token) == fClientCode;
}

// ----------------------------------------------------------- TCloudTestServer

TCloudTestServer::TCloudTestServer() {
  MountInfrastructure();
  fInfra.ServeCanned();
  fInfra.Start();
}

TCloudTestServer::~TCloudTestServer() {
  // The servers are stopped while the maps and the mutex still exist, because their handlers use
  // them; farm handlers also call back into this object.
  for (auto& [code, farm] : fFarms) farm.server->Stop();
  fInfra.Stop();
}

TFarmTestServer& TCloudTestServer::AddFarm(const std::string& clientCode, const std::string& userName,
                                           const std::string& password, const std::string& databaseFile) {
  // Built before the lock is taken, since the new server starts listening in its constructor and
  // its token checks need fMutex. Adding the same client code again replaces the server, so a
  // reference returned earlier no longer leads to the current one.
  auto server = std::make_unique<TFarmTestServer>(*this, clientCode, databaseFile);
  std::lock_guard lock(fMutex);
  Farm& f = fFarms[clientCode];
  f.userName = userName;
  f.password = password;
  f.server = std::move(server);
  return *f.server;
}

std::string TCloudTestServer::ClientOfToken(const std::string& token) const {
  std::lock_guard lock(fMutex);
  auto it = fTokens.find(token);
  // An empty result means an unknown token; callers must treat it as not logged in.
  return it == fTokens.end() ? "" : it->second;
}

std::string TCloudTestServer::IssueToken(const std::string& clientCode) {
  std::lock_guard lock(fMutex);
  // The counter makes the token unique; the last part depends only on the length of the code. With
  // the counter at 5, RO1 gets jwt.5.23757 (3 * 7919).
  const std::string token = "jwt." + std::to_string(fNextToken++) + "." + std::to_string(clientCode.size() * 7919);
  fTokens[token] = clientCode;
  return token;
}

void TCloudTestServer::ExpireTokens() {
  std::lock_guard lock(fMutex);
  // Clients get 401 until they log in again. The counter is not reset, so an expired token is not
  // handed out a second time.
  fTokens.clear();
}

std::vector<std::uint8_t> TCloudTestServer::LastUpload() const {
  std::lock_guard lock(fMutex);
  return fLastUpload;
}

std::string TCloudTestServer::LastUploadTerminal() const {
  std::lock_guard lock(fMutex);
  return fLastUploadTerminal;
}

std::vector<TRecordedRequest> TCloudTestServer::AllRequests() const {
  // The result is grouped by server, infrastructure first, and so is not in order of time across
  // servers.
  std::vector<TRecordedRequest> all = fInfra.Requests();
  std::lock_guard lock(fMutex);
  for (const auto& [code, farm] : fFarms) {
    auto r = farm.server->Requests();
    all.insert(all.end(), r.begin(), r.end());
  }
  return all;
}

void TCloudTestServer::SetAdminAccount(const std::string& userName, const std::string& password) {
  std::lock_guard lock(fMutex);
  // An empty user name turns the admin login off, because the login route refuses it.
  fAdminUser = userName;
  fAdminPassword = password;
}

void TCloudTestServer::SetNeedUpdate(const std::string& clientCode, int value) {
  std::lock_guard lock(fMutex);
  // Kept apart from the farms, so it may be set before AddFarm. A code without an entry gets no
  // IS_NEED_UPDATE in its remote info.
  fNeedUpdate[clientCode] = value;
}

void TCloudTestServer::FailVersionReportFor(int applicationId) {
  std::lock_guard lock(fMutex);
  fFailingReports.push_back(applicationId);
}

std::vector<TCloudTestServer::TVersionReport> TCloudTestServer::VersionReports() const {
  std::lock_guard lock(fMutex);
  return fVersionReports;
}

namespace {
// Stored in the token map in place of a client code, so admin tokens go through the same lookup as
// farm tokens.
constexpr const char* kAdminClient = "*admin*";
}  // namespace

void TCloudTestServer::MountInfrastructure() {
  fInfra.Http().Post("/NorvaAuthorization/GetAuthNorvaAdminTokenByNorvaAdminUserName",
                     [this](const httplib::Request& req, httplib::Response& res) {
                       // A reply a test set for the route wins.
                       if (fInfra.AnswerCanned(req.path, res)) return;
                       TJSONValue body;
                       if (!ParseBody(req, res, body)) return;
                       bool ok = false;
                       {
                         // The lock covers only the comparison, as IssueToken below takes fMutex
                         // itself.
                         std::lock_guard lock(fMutex);
                         ok = !fAdminUser.empty() && fAdminUser == body.value("aUserName", "") &&
                              fAdminPassword == body.value("aPassword", "");
                       }
                       if (!ok) return SendWireError(res, 400, "Exception", "Utilizator sau parola incorecta!");
                       SendValue(res, IssueToken(kAdminClient));
                     });
  fInfra.Http().Post("/NorvaInfrastructura/UpdateProgramVersion", [this](const httplib::Request& req,
                                                                          httplib::Response& res) {
    if (fInfra.AnswerCanned(req.path, res)) return;
    if (ClientOfToken(BearerOf(req)) != kAdminClient) return SendWireError(res, 401, "Unauthorized", "Invalid token");
    TJSONValue body;
    if (!ParseBody(req, res, body)) return;
    try {
      const std::string p = body.value("aJSON_PARAMS", "");
      TVersionReport r;
      r.terminalId = GetSegmentString(p, "TERMINALID", true);
      r.application = static_cast<int>(GetSegmentInteger(p, "NORVA_APPLICATION", true));
      r.version = GetSegmentString(p, "APP_VERSION", true);
      std::lock_guard lock(fMutex);
      // A report for an application set to fail gets a 500 and is not recorded, so VersionReports
      // holds only the accepted ones.
      if (std::find(fFailingReports.begin(), fFailingReports.end(), r.application) != fFailingReports.end())
        return SendWireError(res, 500, "Exception", "Versiunea nu a putut fi salvata");
      fVersionReports.push_back(r);
    } catch (const std::exception& e) {
      return SendWireError(res, 400, "Exception", e.what());
    }
    SendValue(res, true);
  });
  fInfra.Http().Post("/NorvaAuthorization/GetAuthNorvaAdminTokenByOperatorAutorizatUserName",
                     [this](const httplib::Request& req, httplib::Response& res) {
                       TJSONValue body;
                       if (!ParseBody(req, res, body)) return;
                       const std::string code = body.value("aCOD_CLIENT", "");
                       bool ok = false;
                       {
                         std::lock_guard lock(fMutex);
                         auto it = fFarms.find(code);
                         // An unknown client code and a wrong password end in the same reply.
                         ok = it != fFarms.end() && it->second.userName == body.value("aUserName", "") &&
                              it->second.password == body.value("aPassword", "");
                       }
                       if (!ok) return SendWireError(res, 400, "Exception", "Utilizator sau parola incorecta!");
                       SendValue(res, IssueToken(code));
                     });
  fInfra.Http().Get("/NorvaInfrastructura/GetBovarisRemoteInfo", [this](const httplib::Request& req,
                                                                        httplib::Response& res) {
    const std::string code = req.get_param_value("aCOD_CLIENT");
    const std::string client = ClientOfToken(BearerOf(req));
    // A farm may ask only about itself, the admin about any code. The test for an empty code is
    // needed because an unknown token also yields an empty client, and the two would match.
    if ((client != code && client != kAdminClient) || code.empty())
      return SendWireError(res, 401, "Unauthorized", "Invalid token");
    // Port 0 stays when no farm has the code, which an admin token can ask about.
    TJSONValue info{{"CLIENT_PORT", 0}};
    {
      std::lock_guard lock(fMutex);
      auto it = fFarms.find(code);
      if (it != fFarms.end()) info["CLIENT_PORT"] = it->second.server->Port();
      auto need = fNeedUpdate.find(code);
      if (need != fNeedUpdate.end()) info["IS_NEED_UPDATE"] = need->second;
    }
    SendValue(res, info.dump());
  });
  fInfra.Http().Post("/NorvaInfrastructura/UploadDatabaseBovaris", [this](const httplib::Request& req,
                                                                           httplib::Response& res) {
    // Any known token will do here, whether a farm's or the admin's.
    if (ClientOfToken(BearerOf(req)).empty()) return SendWireError(res, 401, "Unauthorized", "Invalid token");
    TJSONValue body;
    if (!ParseBody(req, res, body)) return;
    try {
      const std::string p = body.value("aJSON_PARAMS", "");
      // FILE_NAME carries the file's content in Base64, not a name. It is decoded before the lock
      // and before anything is stored, so a failure here leaves the previous upload in place.
      const TBytes bytes = Base64ToStream(GetSegmentString(p, "FILE_NAME", true));
      std::lock_guard lock(fMutex);
      fLastUpload = bytes;
      fLastUploadTerminal = GetSegmentString(p, "TERMINALID", false);
    } catch (const std::exception& e) {
      return SendWireError(res, 400, "Exception", e.what());
    }
    SendValue(res, true);
  });
}

}  // namespace bovaris::testing
