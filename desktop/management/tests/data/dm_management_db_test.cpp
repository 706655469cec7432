// The management data module against the local cloud: set-up once per run,
// connecting, the contract's wrappers with their checks and members, and a
// token the server no longer accepts renewed once.
#include <gtest/gtest.h>

#include "desktop/management/data/dm_management_db.h"
#include "desktop/management/tests/management_world.h"

namespace bovaris {
namespace {

using mgtest::MessageOf;
using mgtest::World;

// Exercises the management data module against a local cloud and farm server, judging it by the
// requests they received as well as by its results. The tests share one World() with its request
// logs, so they clear the farm's log first or compare token counts with a figure taken beforehand.
// TokenRequests adds one for each logged cloud request whose target contains the token method's
// name; the total is cumulative, so only differences between two calls mean anything.
int TokenRequests() {
  int n = 0;
  for (const auto& r : World().cloud->Infrastructure().Requests())
    n += r.target.find("GetAuthNorvaAdminTokenByOperatorAutorizatUserName") != std::string::npos;
  return n;
}

TEST(ManagementDataModule, SetupOnceUnlessForcedAndConnect) {
  auto& w = World();
  TdmManagementDB dm;
  EXPECT_EQ(MessageOf([&] { dm.ConnectBovarisRemoteDB(false); }),
            "Eroare Tehnica!\r\nConexiunea nu a fost initializata corect.");
  const int before = TokenRequests();
  dm.Setup(w.terminal, false);
  dm.Setup(w.terminal, false);
  // The second unforced Setup must ask for nothing: two calls, one request. The forced one further
  // down brings the difference to two and must also yield another token.
  EXPECT_EQ(TokenRequests(), before + 1);
  EXPECT_EQ(dm.SERVER_URI(), w.farm->Address());
  EXPECT_EQ(dm.SERVER_URI_xDATA(), w.farm->Address() + "/xDATA");
  EXPECT_EQ(dm.ClientPORT(), w.farm->Port());
  const std::string first = dm.GetAdminToken();
  dm.Setup(w.terminal, true);
  EXPECT_EQ(TokenRequests(), before + 2);
  EXPECT_NE(dm.GetAdminToken(), first);

  dm.ConnectBovarisRemoteDB(false);
  EXPECT_TRUE(dm.rDB_Main.Connected());
  // The first connection has left its request in the log; without clearing it, neither the empty
  // check nor the count of one below would hold.
  w.farm->ClearRequests();
  dm.ConnectBovarisRemoteDB(false);  // connected: nothing asked
  EXPECT_TRUE(w.farm->Requests().empty());
  dm.ConnectBovarisRemoteDB(true);  // forced: connects again
  // ASSERT stops the test here on a wrong count, because the next line indexes the first element.
  ASSERT_EQ(w.farm->Requests().size(), 1u);
  EXPECT_EQ(w.farm->Requests()[0].target, "/RemoteDB/connect");

  // A wrong operator: the module stays not set up.
  TdmManagementDB other;
  // A copy is altered, so the shared terminal keeps its good password for the other tests.
  TTerminalInfo t = w.terminal;
  t.OA_PASSWORD = "gresita";
  // MessageOf gives this text when the call completes, so the check demands an error without
  // fixing its wording.
  EXPECT_NE(MessageOf([&] { other.Setup(t, false); }), "(nothing raised)");
  EXPECT_FALSE(other.IsSetupInit());
}

TEST(ManagementDataModule, ChecksComeBeforeAnyRequest) {
  auto& w = World();
  TdmManagementDB& dm = *w.dm;
  bool already = false;
  // The lambdas only store the calls; they run in the loop further down, after the log has been
  // cleared. Names and codes made only of blanks count as missing.
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { dm.CloseDocumentMANAGEMENT_INTRARI_OnServer(5, 0); }, "Utilizatorul nu este valid!"},
      {[&] { dm.DeleteDocumentMANAGEMENT_IESIRI_OnServer(0, 1); }, "Documentul nu este valid!"},
      {[&] { dm.AssociateProductWithProductSupplier_OnServer(0, 4, 1); }, "Documentul nu este valid!"},
      {[&] { dm.AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(0, 45000, "", "", 1, "[]", 0, false); },
       "Tipul de document nu este valid!"},
      {[&] { dm.AddDocumentConsumLapte_OnServer(16, 2, 1, 0, 45000); },
       "Cantitatea trebuie sa fie mai mare decat zero!"},
      {[&] { dm.AddDocumentProductieLapte_OnServer(45000, 2, 5, 0, 1); },
       "Pretul de achizitie trebuie sa fie mai mare decat zero!"},
      {[&] { dm.AddScanCodeList_OnServer("   "); }, "Numele listei este obligatoriu!"},
      {[&] { dm.AddScanCodeListItem_OnServer(3, " ", already); }, "Codul scanat este obligatoriu!"},
      {[&] { dm.DeleteScanCodeListItem_OnServer(0); }, "Elementul selectat nu este valid!"},
      {[&] { dm.CloseDocumentOnServer(50, 1, 1); }, "Inchidere document neimplementata Inventar"},
      {[&] { dm.DeleteDocumentOnServer(70, 1, 1); }, "Stergere document neimplementata Modificare pret"},
  };
  w.farm->ClearRequests();
  for (const auto& [call, text] : cases) EXPECT_EQ(MessageOf(call), text);
  EXPECT_TRUE(w.farm->Requests().empty());
}

TEST(ManagementDataModule, MembersInTheirOrder) {
  auto& w = World();
  w.farm->ClearRequests();
  const int list = w.dm->AddScanCodeList_OnServer(" Lista A ");
  EXPECT_GT(list, 0);
  // The parameters travel as JSON text inside the JSON body, hence one parse for the body and
  // another for the member.
  const std::string p = TJSONValue::parse(w.farm->Requests().back().body).value("aJSON_PARAMS", "");
  const TJSONValue j = TJSONValue::parse(p);
  std::vector<std::string> order;
  for (const auto& [k, v] : j.items()) order.push_back(k);
  // This relies on TJSONValue keeping members in the order they were written; a type that sorts
  // its keys would put AUTH_JWT_TOKEN first.
  EXPECT_EQ(order, (std::vector<std::string>{"URI", "LISTA_NAME", "AUTH_JWT_TOKEN"}));
  EXPECT_EQ(j["LISTA_NAME"], " Lista A ");  // sent as given
  EXPECT_EQ(j["URI"], w.dm->SERVER_URI_xDATA());
  EXPECT_TRUE(w.dm->DeleteScanCodeList_OnServer(list));
}

// Every token expires: a contract call and a remote-database query each
// take a new token once and succeed; the next calls use it.
TEST(ManagementDataModule, AnExpiredTokenIsRenewedOnce) {
  auto& w = World();
  const int before = TokenRequests();
  w.cloud->ExpireTokens();
  const int list = w.dm->AddScanCodeList_OnServer("Lista reinnoita");
  EXPECT_GT(list, 0);
  EXPECT_EQ(TokenRequests(), before + 1);

  // The token renewed above is expired too, so the query has to fetch its own and the count
  // reaches before + 2.
  w.cloud->ExpireTokens();
  auto q = CreateXDataset(ManagementRemoteDB);
  q->SQL().Add("SELECT NAME FROM SCAN_CODE_LISTS WHERE ID = :ID");
  q->ParamByName("ID").SetAsInteger(list);
  q->Open();
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "Lista reinnoita");
  EXPECT_EQ(TokenRequests(), before + 2);
  // The contract uses the token the query renewed.
  EXPECT_TRUE(w.dm->DeleteScanCodeList_OnServer(list));
  EXPECT_EQ(TokenRequests(), before + 2);
}

}  // namespace
}  // namespace bovaris
