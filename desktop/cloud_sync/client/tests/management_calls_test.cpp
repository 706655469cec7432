// The management calls against the local cloud: argument checks before any
// request, the parameter texts in their order and forms, the replies read
// back, server files saved in the temporary folder and the dispatchers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/text/core_functions.h"
#include "desktop/cloud_sync/client/management_calls.h"
#include "desktop/cloud_sync/client/tests/cloud_fixture.h"

namespace bovaris {
namespace {

using cloudtest::MessageOf;
using cloudtest::World;

TManagementServerCalls Calls() {
  auto& w = World();
  TManagementServerCalls c;
  c.Setup(w.Farm1XData(), w.cloud->IssueToken("RO1"));
  return c;
}

// The aJSON_PARAMS text of the farm's last request.
std::string LastParams() {
  const auto r = World().farm1->Requests();
  return r.empty() ? "" : TJSONValue::parse(r.back().body).value("aJSON_PARAMS", "");
}

TEST(ManagementCalls, ArgumentChecksRaiseTheirTextsWithoutARequest) {
  auto& w = World();
  TManagementServerCalls c = Calls();
  bool already = false;
  struct Case {
    std::function<void()> call;
    const char* text;
  };
  const std::vector<Case> cases = {
      {[&] { c.CloseDocumentMANAGEMENT_INTRARI_OnServer(5, 0); }, "Utilizatorul nu este valid!"},
      {[&] { c.DeleteDocumentMANAGEMENT_IESIRI_OnServer(0, 1); }, "Documentul nu este valid!"},
      {[&] { c.InsertProductAndProductSupplier_OnServer(0, 1, 1); }, "Documentul nu este valid!"},
      {[&] { c.AssociateProductWithProductSupplier_OnServer(3, 0, 1); }, "Produsul nu este valid!"},
      {[&] { c.AddDocumentProductieLapte_OnServer(45000, 0, 1, 1, 1); }, "Produsul nu este valid!"},
      {[&] { c.AddDocumentProductieLapte_OnServer(45000, 2, 0, 1, 1); },
       "Cantitatea trebuie sa fie mai mare decat zero!"},
      {[&] { c.AddDocumentProductieLapte_OnServer(45000, 2, 1, 0, 1); },
       "Pretul de achizitie trebuie sa fie mai mare decat zero!"},
      {[&] { c.AddDocumentConsumLapte_OnServer(0, 2, 1, 1, 45000); }, "Tipul de document nu este valid!"},
      {[&] { c.AddDocumentConsumLapte_OnServer(32, 2, 1, -1, 45000); },
       "Cantitatea trebuie sa fie mai mare decat zero!"},
      {[&] { c.AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(0, 45000, "", "", 1, "[]", 0, false); },
       "Tipul de document nu este valid!"},
      {[&] { c.AddScanCodeList_OnServer("  "); }, "Numele listei este obligatoriu!"},
      {[&] { c.DeleteScanCodeList_OnServer(0); }, "Lista selectata nu este valida!"},
      {[&] { c.AddScanCodeListItem_OnServer(0, "X", already); }, "Lista selectata nu este valida!"},
      {[&] { c.AddScanCodeListItem_OnServer(1, " ", already); }, "Codul scanat este obligatoriu!"},
      {[&] { c.DeleteScanCodeListItem_OnServer(0); }, "Elementul selectat nu este valid!"},
      {[&] { c.CloseDocumentOnServer(5, 1, 1); }, "Inchidere document neimplementata None"},
      {[&] { c.ReopenDocumentOnServer(50, 1, 1); }, "Redeschidere document neimplementata Inventar"},
      {[&] { c.DeleteDocumentOnServer(70, 1, 1); }, "Stergere document neimplementata Modificare pret"},
      {[&] {
         TManagementServerCalls none;
         none.CloseDocumentOnServer(1, 1, 1);
       },
       "Invalid URI"},
  };
  const std::size_t before = w.farm1->Requests().size();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(MessageOf(k.call), k.text);
  }
  EXPECT_EQ(w.farm1->Requests().size(), before);
  try {
    c.CloseDocumentMANAGEMENT_INTRARI_OnServer(5, 0);
  } catch (const eNorvaBusinessException&) {
  } catch (...) {
    ADD_FAILURE() << "the argument checks are business errors";
  }
}

TEST(ManagementCalls, DispatchersRouteByDocumentKind) {
  auto& w = World();
  TManagementServerCalls c = Calls();
  for (const char* m : {"Close", "Reopen", "Delete"})
    for (const char* t : {"INTRARI", "IESIRI", "GENERAL_COSTS"})
      w.farm1->SetReply(std::string("/xDATA/NorvaManagement/") + m + "DocumentMANAGEMENT_" + t + "_OnServer", 200,
                        R"({"value":true})");
  struct Case {
    TDOCUMENT_TYPEOF kind;
    const char* table;
  };
  for (const Case& k : {Case{1, "INTRARI"}, Case{4, "INTRARI"}, Case{30, "IESIRI"}, Case{34, "IESIRI"},
                        Case{80, "GENERAL_COSTS"}}) {
    SCOPED_TRACE(k.kind);
    w.farm1->ClearRequests();
    EXPECT_TRUE(c.CloseDocumentOnServer(k.kind, 12, 3));
    EXPECT_TRUE(c.ReopenDocumentOnServer(k.kind, 12, 3));
    EXPECT_TRUE(c.DeleteDocumentOnServer(k.kind, 12, 3));
    const auto r = w.farm1->Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].target, std::string("/xDATA/NorvaManagement/CloseDocumentMANAGEMENT_") + k.table + "_OnServer");
    EXPECT_EQ(r[2].target, std::string("/xDATA/NorvaManagement/DeleteDocumentMANAGEMENT_") + k.table + "_OnServer");
  }
  const std::string p = LastParams();
  EXPECT_EQ(GetSegmentInteger(p, "IDUSER", true), 3);
  EXPECT_EQ(GetSegmentInteger(p, "IDDOCUMENT", true), 12);
}

TEST(ManagementCalls, NumbersAndDatesTravelInTheirTextForms) {
  auto& w = World();
  TManagementServerCalls c = Calls();
  w.farm1->SetReply("/xDATA/NorvaManagement/AddDocumentProductieLapte_OnServer", 200, R"({"value":77})");
  const TDateTime day = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
  for (double qty : {0.1 + 0.2, 1e-9, 123456789.123456789}) {
    SCOPED_TRACE(qty);
    EXPECT_EQ(c.AddDocumentProductieLapte_OnServer(day, 4, qty, 2.5, 9), 77);
    const std::string p = LastParams();
    const TJSONValue j = TJSONValue::parse(p);
    std::vector<std::string> order;
    for (const auto& [k, v] : j.items()) order.push_back(k);
    EXPECT_EQ(order, (std::vector<std::string>{"URI", "IDUSER", "IDPRODUCT", "INT_DOC_DATE", "QTY", "ACQ_PRICE",
                                               "AUTH_JWT_TOKEN"}));
    EXPECT_EQ(j["QTY"], FloatToJSONStr(qty));
    EXPECT_EQ(j["ACQ_PRICE"], "2.5");
    EXPECT_EQ(j["INT_DOC_DATE"], "2024.02.29 13:05:09");
  }
}

TEST(ManagementCalls, ExitDocumentsWithItemsAndScanCodes) {
  auto& w = World();
  TManagementServerCalls c = Calls();
  auto& f = *w.farm1;
  f.SetReply("/xDATA/NorvaManagement/AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer", 200, R"({"value":501})");
  EXPECT_EQ(c.AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(31, 45000, "F-1", "ș", 2, R"([{"IDPRODUCT":1}])", 0, true),
            501);
  TJSONValue p = TJSONValue::parse(LastParams());
  EXPECT_FALSE(p.contains("ID_DOCUMENT_SOURCE"));
  EXPECT_EQ(p["ITEMS"], TJSONValue::parse(R"([{"IDPRODUCT":1}])"));
  EXPECT_EQ(p["IS_CLOSE_DOCUMENT"], true);
  c.AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(31, 45000, "F-1", "", 2, "[]", 8, false);
  EXPECT_EQ(TJSONValue::parse(LastParams())["ID_DOCUMENT_SOURCE"], 8);
  EXPECT_EQ(MessageOf([&] { c.AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(31, 45000, "", "", 2, "[x", 0, false); }),
            "Invalid JSON format: [x");

  f.SetReply("/xDATA/NorvaManagement/AddScanCodeListItem_OnServer", 200,
             R"({"value":"{\"ID\":44,\"ALREADY_EXIST\":true}"})");
  bool already = false;
  EXPECT_EQ(c.AddScanCodeListItem_OnServer(3, "594000", already), 44);
  EXPECT_TRUE(already);
  f.SetReply("/xDATA/NorvaManagement/AddScanCodeList_OnServer", 200, R"({"value":"{\"NAME\":\"x\"}"})");
  EXPECT_EQ(MessageOf([&] { c.AddScanCodeList_OnServer("Lista"); }), "Invalid Segment ID!");
}

TEST(ManagementCalls, ServerFilesLandInTheTemporaryFolderUnderTheirLastName) {
  auto& w = World();
  TManagementServerCalls c = Calls();
  const TBytes content = {'%', 'P', 'D', 'F', 0, 13, 10, 255};
  // Base64 with its line breaks, as the server may send it.
  std::string b64 = StreamToBase64(content);
  b64.insert(4, "\r\n");
  w.farm1->SetReply("/xDATA/NorvaManagement/GetFileFromDisk", 200, TJSONValue{{"value", b64}}.dump());
  const std::string tmp = std::filesystem::temp_directory_path().string();
  struct Case {
    const char* serverName;
    const char* localName;  // "" when nothing is saved
  };
  for (const Case& k : {Case{"C:\\Docs\\factura 1.pdf", "factura 1.pdf"}, Case{"/srv/x/../raport.pdf", "raport.pdf"},
                        Case{"simplu.pdf", "simplu.pdf"}, Case{"../..", ""}, Case{"C:\\docs\\", ""},
                        Case{"a/.", ""}, Case{"", ""}}) {
    SCOPED_TRACE(k.serverName);
    const std::size_t before = w.farm1->Requests().size();
    const std::string local = c.GetFileFromDiskFromServer(k.serverName, true);
    if (*k.localName == 0) {
      EXPECT_EQ(local, "");
      EXPECT_EQ(w.farm1->Requests().size(), before);
      continue;
    }
    EXPECT_EQ(local, (std::filesystem::path(tmp) / k.localName).string());
    std::ifstream in(local, std::ios::binary);
    const TBytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, content);
    EXPECT_EQ(GetSegmentString(LastParams(), "FILE_NAME", true), k.serverName);
  }
}

TEST(ManagementCalls, DocumentTypeNames) {
  EXPECT_EQ(GetDocumentTypeName(1), "Intrare furnizor");
  EXPECT_EQ(GetDocumentTypeName(33), "Transfer gestiune");
  EXPECT_EQ(GetDocumentTypeName(80), "Cost General");
  EXPECT_EQ(GetDocumentTypeName(5), "None");
}

}  // namespace
}  // namespace bovaris
