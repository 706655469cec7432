// The farm server's routines and helpers against the local cloud: the
// operator token, the port, the addresses, reads by global key, writes,
// remote SQL, the upload and the synchronisation-contract routines.
#include <gtest/gtest.h>

#include <fstream>

#include "core/text/core_functions.h"
#include "desktop/cloud_sync/client/remotedb_functions.h"
#include "desktop/cloud_sync/client/tests/cloud_fixture.h"

namespace bovaris {
namespace {

using cloudtest::MessageOf;
using cloudtest::World;

// Builds the login data that a helper's Setup takes. Only the client code and the two credentials
// are set, so the other fields of TTerminalInfo keep their defaults.
TTerminalInfo Terminal(const std::string& code, const std::string& user, const std::string& password) {
  TTerminalInfo t;
  t.COD_CLIENT = code;
  t.OA_USERNAME = user;
  t.OA_PASSWORD = password;
  return t;
}

// Logs operator1 of client RO1 in and returns the token as plain text. It makes one real request
// to the infrastructure server, so a test that counts requests has to clear or sample the log
// after calling it.
std::string Token1() {
  TNorvaAdminJWT token;
  GetNorvaAdminTokenByOperatorAutorizat("RO1", "operator1", "parola-1", token);
  return token;
}

TEST(RemoteHelpers, TheOperatorTokenComesFromTheAuthorizationServiceWithoutBearer) {
  auto& w = World();
  // Cleared first because the test expects exactly one logged request and then looks at index 0.
  w.cloud->Infrastructure().ClearRequests();
  const std::string token = Token1();
  EXPECT_EQ(w.cloud->ClientOfToken(token), "RO1");
  const auto r = w.cloud->Infrastructure().Requests();
  ASSERT_EQ(r.size(), 1u);
  // The authorization methods are listed with GET in the contract table, but WireVerb sends them
  // as POST, which puts user name and password in the body.
  EXPECT_EQ(r[0].method, "POST");
  EXPECT_EQ(r[0].authorization, "");
  // The search is for "parola", the beginning of the password "parola-1", so even a partly escaped
  // copy of it in the address would be found.
  EXPECT_EQ(r[0].target.find("parola"), std::string::npos);
  // A refused login arrives with the service's text.
  TNorvaAdminJWT none;
  // The text must equal the service's own message, without status or address lines, which shows
  // that the client passes a refusal on as it was worded.
  EXPECT_EQ(MessageOf([&] { GetNorvaAdminTokenByOperatorAutorizat("RO1", "operator1", "gresit", none); }),
            "Utilizator sau parola incorecta!");
  // Empty credentials still ask.
  const std::size_t before = w.cloud->Infrastructure().Requests().size();
  EXPECT_EQ(MessageOf([&] { GetNorvaAdminTokenByOperatorAutorizat("", "", "", none); }),
            "Utilizator sau parola incorecta!");
  // Exactly one more request proves that empty credentials are sent and refused by the service,
  // not stopped by the client.
  EXPECT_EQ(w.cloud->Infrastructure().Requests().size(), before + 1);
}

TEST(RemoteHelpers, PortAndAddressesOfAFarm) {
  auto& w = World();
  const std::string token = Token1();
  // Token1 has just logged its own request. Without clearing, the port query would not be the only
  // entry.
  w.cloud->Infrastructure().ClearRequests();
  EXPECT_EQ(GetClientPortFromServer("RO1", token), w.farm1->Port());
  const auto r = w.cloud->Infrastructure().Requests();
  ASSERT_EQ(r.size(), 1u);
  // A call with only simple parameters stays a GET, so the client code appears in the query string
  // under its contract name.
  EXPECT_EQ(r[0].target, "/NorvaInfrastructura/GetBovarisRemoteInfo?aCOD_CLIENT=RO1");
  EXPECT_EQ(r[0].authorization, "Bearer " + token);
  // A reference into the singleton's live setting. Assigning to it in the loop changes the
  // template that both address functions read on their next call.
  auto& tmpl = TBovaris_RemoteDB_ApiDataInfo::GetInstance().fAPI_SYNC_REMOTE_DB;
  struct Case {
    const char* tmpl;
    const char* address;
  };
  for (const Case& c : {Case{"https://c<CLIENT_PORT>.ro", "https://c4711.ro"},
                        Case{"https://c<client_port>.ro:<Client_Port>", "https://c4711.ro:4711"},
                        Case{"https://one.ro", "https://one.ro"}}) {
    tmpl = c.tmpl;
    EXPECT_EQ(GetRemoteDBUrlByClientPort(4711), c.address);
    EXPECT_EQ(HostBovarisSyncronizeRemoteDB_xDATA(4711), std::string(c.address) + "/xDATA");
  }
  World();  // the template back
}

TEST(RemoteHelpers, SyncRoutinesRefusePortZeroWithoutARequest) {
  auto& w = World();
  // AllRequests covers the whole cloud, so the comparison at the end would notice a request to
  // either farm or to the infrastructure server.
  const std::size_t before = w.cloud->AllRequests().size();
  int first = 0;
  std::string reply;
  // Every routine gets port 0 except one that gets -1, which shows that negative ports are refused
  // like zero. The lambdas that capture by reference need the two locals for their output
  // arguments.
  const std::vector<std::function<void()>> calls = {
      [] { SyncGetMinimumVersionAllowed(0, "t"); },
      [] { SyncIsSomethingDirtyOnServer(0, "t"); },
      [&] { SyncCreateNewPagedVersionOnServer(0, "t", first); },
      [] { SyncCreateOnlyNewIndexOnServer(0, "t", 3); },
      [] { SyncGetCurrentVersionFromServer(-1, "t"); },
      [&] { SyncInsertUpdateData(0, "t", "{}", reply); },
      [] { SyncAddSynchronizeSignal(0, "t", "{}", 1); },
      [] { MarkRecordDirtyOnServer(0, "t", "{}"); },
      [&] { CreateInventarMaterialSeminalOnServer(0, "t", "{}", reply); },
  };
  // The token "t" is not a valid one, so the port check has to come before anything that would use
  // it.
  for (const auto& c : calls) EXPECT_EQ(MessageOf(c), "Invalid Port");
  EXPECT_EQ(w.cloud->AllRequests().size(), before);
}

TEST(RemoteHelpers, SyncRoutinesSendTheFarmAddressTheirMemberAndTheToken) {
  auto& w = World();
  const std::string token = Token1();
  const int port = w.farm1->Port();
  auto& f = *w.farm1;
  // The value is a JSON text inside a JSON string. The routine has to parse twice: the reply
  // first, then the text, from which it takes both version numbers.
  f.SetReply("/xDATA/BovarisSyncronize/CreateNewPagedVersionOnServer", 200,
             R"({"value":"{\"FIRST_VERSION\":11,\"LAST_VERSION\":19}"})");
  f.SetReply("/xDATA/BovarisSyncronize/GetCurrentVersionFromServer", 200, R"({"value":19})");
  f.SetReply("/xDATA/BovarisSyncronize/AddSynchronizeSignal", 200, R"({"value":"ignored"})");
  // The method has no result, yet its reply must still hold a "value" member. Null satisfies that,
  // while a body without the member would raise "Invalid JSON".
  f.SetReply("/xDATA/BovarisSyncronize/CreateOnlyNewIndexOnServer", 200, R"({"value":null})");
  f.ClearRequests();
  int first = 0;
  // The last version is the return value and the first version comes back through the reference
  // argument.
  EXPECT_EQ(SyncCreateNewPagedVersionOnServer(port, token, first), 19);
  EXPECT_EQ(first, 11);
  EXPECT_EQ(SyncGetCurrentVersionFromServer(port, token), 19);
  SyncCreateOnlyNewIndexOnServer(port, token, 20);
  // A starting text with its own "URI" goes to the farm's address.
  SyncAddSynchronizeSignal(port, token, R"({"URI":"https://elsewhere","CLIENT_ID":"RO1","TERMINALID":"T1"})", 2);
  const auto r = f.Requests();
  // Four calls, four entries in call order, which is why index 2 below is the index creation and
  // index 3 the signal.
  ASSERT_EQ(r.size(), 4u);
  for (const auto& q : r) EXPECT_EQ(q.authorization, "Bearer " + token);
  EXPECT_EQ(r[2].target, "/xDATA/BovarisSyncronize/CreateOnlyNewIndexOnServer?aNewVersion=20");
  // The signal travels as POST with one body member, aJSON_PARAMS, whose value is the complete
  // parameter text. The segments are therefore read from that inner text.
  const std::string sent = TJSONValue::parse(r[3].body).value("aJSON_PARAMS", "");
  EXPECT_EQ(GetSegmentString(sent, "URI", true), w.Farm1XData());
  // The 2 was given as the last argument and not in the starting text, so the routine must have
  // added it as SIGNAL_TYPEOF.
  EXPECT_EQ(GetSegmentInteger(sent, "SIGNAL_TYPEOF", true), 2);
  EXPECT_EQ(GetSegmentString(sent, "CLIENT_ID", true), "RO1");
  EXPECT_EQ(GetSegmentString(sent, "AUTH_JWT_TOKEN", true), token);
  // A paged-version reply without LAST_VERSION.
  f.SetReply("/xDATA/BovarisSyncronize/CreateNewPagedVersionOnServer", 200, R"({"value":"{\"FIRST_VERSION\":11}"})");
  // The reply is valid JSON and only the inner text lacks a segment, so the message names the
  // segment and not the reply.
  EXPECT_EQ(MessageOf([&] { SyncCreateNewPagedVersionOnServer(port, token, first); }), "Invalid Segment LAST_VERSION!");
}

TEST(RemoteHelpers, AHelperLearnsItsPortReadsByGlobalKeyAndWrites) {
  auto& w = World();
  const std::string token = Token1();
  TBovarisRemoteDB_Helper helper;
  helper.Setup(Terminal("RO1", "operator1", "parola-1"), token);
  // The terminal data holds no port. Setup has to ask the infrastructure server for it with the
  // token, and the address below follows from that answer.
  EXPECT_EQ(helper.ClientPort(), w.farm1->Port());
  EXPECT_EQ(helper.SERVER_URI(), w.farm1->Address());
  helper.ConnectToRemoteDatabase();
  // A county and a locality of it, sent as synchronised records.
  const std::string county =
      R"({"REC_VERSION":3,"TABLE_NAME":"JUDETE","IDGLOBAL":"J-ă1","NUME":"Argeș","COD":"AG"})";
  // The county goes first because the locality refers to it by JUDET_IDGLOBAL, which the server
  // has to resolve to a row that exists.
  EXPECT_TRUE(helper.InsertUpdateData(county));
  const std::string place =
      R"({"REC_VERSION":3,"TABLE_NAME":"LOCALITATI","IDGLOBAL":"L-1","NUME":"Pitești","JUDET_IDGLOBAL":"J-ă1"})";
  EXPECT_TRUE(helper.InsertUpdateData(place));
  ASSERT_TRUE(helper.GetRecordFromServerByTABLE_IDGLOBAL("JUDETE", "J-ă1"));
  EXPECT_EQ(helper.Dataset().FieldByName("NUME").AsString(), "Argeș");
  // The numeric ID is given by the server and was not in the sent record. It is kept to check the
  // locality's link below.
  const int countyId = helper.Dataset().FieldByName("ID").AsInteger();
  // The key is bound to the parameter :AIDGLOBAL. The join brings the county's global key back, so
  // both forms of the link can be compared.
  ASSERT_TRUE(helper.GetRecordFromServerBySQL_IDGLOBAL(
      "SELECT L.*, J.IDGLOBAL AS JUDET_IDGLOBAL FROM LOCALITATI L JOIN JUDETE J ON J.ID = L.IDJUDET "
      "WHERE L.IDGLOBAL = :AIDGLOBAL",
      "L-1"));
  // The record named the county only by global key. An equal IDJUDET shows that the server
  // translated it to the local ID.
  EXPECT_EQ(helper.Dataset().FieldByName("IDJUDET").AsInteger(), countyId);
  EXPECT_EQ(helper.Dataset().FieldByName("JUDET_IDGLOBAL").AsString(), "J-ă1");
  // Sent again: the same row, changed.
  EXPECT_TRUE(helper.InsertUpdateData(
      R"({"REC_VERSION":4,"TABLE_NAME":"JUDETE","IDGLOBAL":"J-ă1","NUME":"Argeș 2","COD":"AG"})"));
  ASSERT_TRUE(helper.GetRecordFromServerBySQL("SELECT COUNT(*) AS N, MAX(NUME) AS NUME FROM JUDETE WHERE IDGLOBAL = 'J-ă1'"));
  // A count of 1 with the new name shows that the global key decides between insert and update.
  EXPECT_EQ(helper.Dataset().FieldByName("N").AsInteger(), 1);
  EXPECT_EQ(helper.Dataset().FieldByName("NUME").AsString(), "Argeș 2");
  // A key the table does not hold: false and an empty open dataset.
  EXPECT_FALSE(helper.GetRecordFromServerByTABLE_IDGLOBAL("JUDETE", "' OR 1=1 --"));
  EXPECT_TRUE(helper.Dataset().Active());
  EXPECT_TRUE(helper.Dataset().IsEmpty());
  // A table name that is no plain name is refused before any request.
  const std::size_t before = w.farm1->Requests().size();
  EXPECT_THROW(helper.GetRecordFromServerByTABLE_IDGLOBAL("JUDETE WHERE 1=1 --", "x"), ENorvaError);
  // The unchanged count shows that the refusal happens in the client. The table name becomes part
  // of the SQL text and cannot be bound like a key.
  EXPECT_EQ(w.farm1->Requests().size(), before);
  // Remote SQL.
  helper.ExecSQL("UPDATE JUDETE SET COD = 'AR' WHERE IDGLOBAL = 'J-ă1'");
  // The statement travels alone, as aSQL, with the bearer.
  const auto sent = w.farm1->Requests().back();
  EXPECT_EQ(sent.target, "/xDATA/RemoteDBCore/ExecSQL");
  // Comparing whole objects also rules out extra members: neither the address nor the token is
  // sent along in the body.
  EXPECT_EQ(TJSONValue::parse(sent.body), (TJSONValue{{"aSQL", "UPDATE JUDETE SET COD = 'AR' WHERE IDGLOBAL = 'J-ă1'"}}));
  EXPECT_EQ(sent.authorization, "Bearer " + token);
  // Read again because ExecSQL brings no rows back. Only a fresh read shows that the update took
  // effect.
  ASSERT_TRUE(helper.GetRecordFromServerByTABLE_IDGLOBAL("JUDETE", "J-ă1"));
  EXPECT_EQ(helper.Dataset().FieldByName("COD").AsString(), "AR");
  // The server refuses records of unknown tables or members.
  EXPECT_NE(MessageOf([&] { helper.InsertUpdateData(R"({"TABLE_NAME":"RDB$RELATIONS","IDGLOBAL":"x"})"); })
                .find("Unknown table"),
            std::string::npos);
  // ID belongs to the server's own numbering, so a record that brings its own ID is refused,
  // although the table has that column.
  EXPECT_NE(MessageOf([&] { helper.InsertUpdateData(R"({"TABLE_NAME":"JUDETE","IDGLOBAL":"x","ID":5})"); })
                .find("Unknown member ID"),
            std::string::npos);
  helper.DisconnectFromRemoteDatabase();
}

TEST(RemoteHelpers, ExecSQLNeedsAnAddressAndAStatement) {
  auto& w = World();
  const std::size_t before = w.cloud->AllRequests().size();
  TRemoteDB_Helper helper;
  // A helper without Setup has no address, and this is checked before the statement is looked at.
  EXPECT_EQ(MessageOf([&] { helper.ExecSQL("DELETE FROM JUDETE"); }), "Invalid URI");
  helper.Setup(w.farm1->Address(), "t");
  // The address is valid now, so the empty statement alone causes the refusal.
  EXPECT_EQ(MessageOf([&] { helper.ExecSQL(""); }), "Empty SQL");
  EXPECT_EQ(w.cloud->AllRequests().size(), before);
}

TEST(RemoteHelpers, InsertUpdateDataJudgesTheReply) {
  auto& w = World();
  const std::string token = Token1();
  // The farm's own InsertUpdateData answers RESULT 1; these replies come from
  // a route of the infrastructure server standing in for another farm.
  auto& infra = w.cloud->Infrastructure();
  TBovarisRemoteDB_Helper helper;
  // This Setup takes an address instead of terminal data, so the calls go to the infrastructure
  // server's routes prepared below.
  helper.Setup(w.cloud->Address(), token);
  infra.SetReply("/xDATA/BovarisSyncronize/InsertUpdateData", 200, R"({"value":"{\"RESULT\":0}"})");
  // RESULT 0 is a valid answer meaning that the record was not stored, so it comes back as false
  // and not as an exception.
  EXPECT_FALSE(helper.InsertUpdateData(R"({"TABLE_NAME":"JUDETE"})"));
  infra.SetReply("/xDATA/BovarisSyncronize/InsertUpdateData", 200, R"({"value":"{}"})");
  // A reply without RESULT says nothing about the outcome and therefore raises instead of counting
  // as false.
  EXPECT_EQ(MessageOf([&] { helper.InsertUpdateData("{}"); }), "Invalid Segment RESULT!");
}

TEST(RemoteHelpers, TheSemenInventoryIsCreatedOnTheFarmServer) {
  auto& w = World();
  const std::string token = Token1();
  std::string reply;
  CreateInventarMaterialSeminalOnServer(w.farm1->Port(), token, R"({"OPERATOR_IDGLOBAL":4})", reply);
  EXPECT_EQ(GetSegmentInteger(reply, "RESULT", true), 1);
  // Only a lower bound is checked, since the number depends on what the farm's database already
  // holds.
  EXPECT_GE(GetSegmentInteger(reply, "NRINVENTAR", true), 1);
  EXPECT_EQ(GetSegmentString(reply, "DATABEGIN", true), "2024.03.01 00:00:00");
  // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
  // rest of the key is left open.
  EXPECT_EQ(GetSegmentString(reply, "RESULT_IDGLOBAL", true).rfind("INV-RO1-", 0), 0u);
}

TEST(RemoteHelpers, UploadsArriveByteForByte) {
  auto& w = World();
  const std::string token = Token1();
  // The sizes cover an empty file, a single byte, a short file and one of a million bytes.
  for (std::size_t size : {0u, 1u, 57u, 1000000u}) {
    SCOPED_TRACE(size);
    TBytes bytes(size);
    // The bytes run 7, 138, 13 and so on. As 131 is odd, any 256 bytes in a row hold every value
    // once, including zero and line ends, which a text-mode step would damage.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + 7) % 256);
    const std::string file = w.dir.File("upload.fdb");
    {
      // The inner block closes the stream, and so flushes it, before the upload opens the same
      // file. Truncating removes what the previous size left behind.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_TRUE(UploadDatabaseBovarisToServer("T-9", token, file));
    EXPECT_EQ(w.cloud->LastUpload(), bytes);
    EXPECT_EQ(w.cloud->LastUploadTerminal(), "T-9");
  }
  // A file that cannot be read raises an error and is not sent as an empty upload.
  EXPECT_THROW(UploadDatabaseBovarisToServer("T-9", token, w.dir.File("missing.fdb")), ENorvaError);
}

}  // namespace
}  // namespace bovaris
