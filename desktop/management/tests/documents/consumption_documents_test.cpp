// Consumption exits: milk consumption commands, the quantity dialog, lines
// typed by hand, consumptions generated from receipts (all, or what
// remained) and the receipts whose services are not consumed.
#include <gtest/gtest.h>

#include <QTest>

#include "desktop/management/tests/documents/document_test_support.h"

namespace bovaris {
namespace {

using mgtest::Choose;
using mgtest::kFeed;
using mgtest::kService;
using mgtest::OnModal;
using mgtest::SavePicture;
using mgtest::TypeInto;
using mgtest::World;
using testing::TMessageKind;

// Checks that consumption exits are built correctly from the milk command, from lines typed by
// hand and from closed receipts. Each test sets up its documents with the DocumentGui helpers,
// registers the answer to a modal dialog, runs the command that opens it, then reads the exit
// tables and the recorded message boxes. The answer has to be registered first because the command
// does not return until its dialog is closed. Receipts are consumed through TMG_Helper or the menu
// actions, whose true or false argument picks what remained or the whole receipt.
class ConsumptionDocuments : public mgtest::DocumentGui {
 protected:
  // The hook is static and a test stores in it a lambda that refers to its own locals. Clearing it
  // here, where it also happens after a failed ASSERT, keeps a later test from calling into
  // variables that are gone.
  ~ConsumptionDocuments() override { TfrmHBDB_DATASET_VIEW::OnShowModal = nullptr; }
  // Counts the whole table, not the exits of one receipt, so the expected 0 and 1 hold only while
  // no other exit is present.
  int ExitCount() { return std::stoi(World().Text("SELECT COUNT(*) FROM MANAGEMENT_IESIRI")); }
  // The kind and date dialog answered with OK as it opens.
  void AcceptReceiptConsumption(int* aKindSeen = nullptr) {
    // The pointer is captured by value because the lambda runs after this method has returned. The
    // integer it points to must still exist when the dialog opens.
    OnModal<TfrmHBDB_IesireConsumReceptieModify>([aKindSeen](TfrmHBDB_IesireConsumReceptieModify& d) {
      if (aKindSeen) *aKindSeen = d.GetIDDOCUMENT_TYPEOF();
      EXPECT_EQ(d.windowTitle(), "Consum la Receptie");
      // A date of its own, 20 March, shows later that the exit takes its date from the dialog and
      // not from the receipt of 5 March.
      d.edINT_DOC_DATE->SetDate(EncodeDate(2024, 3, 20));
      SavePicture(d, "management_receipt_consumption_dialog", {380, 200});
      d.buttons.btnSave->click();
    });
  }
};

TEST_F(ConsumptionDocuments, MilkForCalvesTheDayBeforeYesterday) {
  auto& w = Exits();
  EXPECT_EQ(w.windowTitle(), "DOCUMENTE - IESIRE CONSUM");
  // A quantity of 0 is refused by the dialog; then 40 liters.
  OnModal<TfrmHBDB_InputLapte_QTY>([this](TfrmHBDB_InputLapte_QTY& d) {
    // The refused save leaves the dialog open, so the same lambda can go on and enter 40 in it.
    d.edQTY_FAPTIC->setValue(0);
    d.buttons.btnSave->click();
    EXPECT_EQ(boxes.Of(TMessageKind::Warning), std::vector<std::string>{"cantitatea trebuie sa fie o valoare pozitiva!"});
    EXPECT_TRUE(d.isVisible());
    d.edQTY_FAPTIC->setValue(40);
    d.buttons.btnSave->click();
  });
  QAction* a = w.MainMenuAction("Consum Lapte Vitei Alaltaieri");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(w.MainMenuAction("Consum Lapte Angajati Ieri"), nullptr);
  // Today is passed in, which keeps the test independent of the clock. Two days before 2 March
  // 2024 is 29 February, since 2024 is a leap year.
  w.AddConsumLapte(17, -2, EncodeDate(2024, 3, 2));
  const int id = w.RECORD_ID();
  ASSERT_GT(id, 0);
  // The first 13 characters are the date, a space and the kind, so the closing state that follows
  // in the query is not compared.
  EXPECT_EQ(World().Text("SELECT INT_DOC_DATE || ' ' || IDDOCUMENT_TYPEOF || ' ' || COALESCE(EVENT_CLOSED, 'open')"
                         " FROM MANAGEMENT_IESIRI WHERE ID = " + std::to_string(id)).substr(0, 13),
            "2024-02-29 17");
  EXPECT_EQ(World().Text("SELECT IDPRODUCT || ' ' || QTY FROM MANAGEMENT_IESIRI_ITEMS WHERE IDIESIRE = " +
                         std::to_string(id)),
            "2 40.000");
  EXPECT_EQ(boxes.Of(TMessageKind::Info), std::vector<std::string>{"Operatie realizata cu succes."});
  SavePicture(w, "management_exits_window");
}

TEST_F(ConsumptionDocuments, ALineTypedByHand) {
  auto& w = Exits();
  OnModal<TfrmHBDB_IESIRI_CONSUMURI_Modify>([](TfrmHBDB_IESIRI_CONSUMURI_Modify& d) {
    EXPECT_EQ(d.windowTitle(), "Document Iesire Consum");
    Choose(d.frmBovarisSelectDOCUMENT_TYPEOF, "Consum Intern");
    d.buttons.btnSave->click();
  });
  w.AddClicked();
  const int id = w.RECORD_ID();
  ASSERT_GT(id, 0) << ::testing::PrintToString(boxes.Of(TMessageKind::Warning))
                   << ::testing::PrintToString(boxes.Of(TMessageKind::Error));
  EXPECT_EQ(World().Text("SELECT INT_DOC_NUMBER FROM MANAGEMENT_IESIRI WHERE ID = " + std::to_string(id)), "in lucru");
  // Two passes through the line dialog: 0 is refused, and 0,5 with a decimal comma is accepted as
  // half a unit.
  for (const char* qty : {"0", "0,5"}) {
    OnModal<TfrmHBDB_IESIRI_CONSUMURI_ITEM_Modify>([this, qty](TfrmHBDB_IESIRI_CONSUMURI_ITEM_Modify& d) {
      Choose(d.frmBovarisSelectPRODUCT, "Furaj");
      TypeInto(d.edQTY, qty);
      d.buttons.btnSave->click();
      // After a refused save the dialog is still up and has to be cancelled, or AddItemClicked
      // would not return. After the accepted one it is already closed and this branch is skipped.
      if (d.isVisible()) {
        EXPECT_EQ(boxes.Of(TMessageKind::Warning), std::vector<std::string>{"cantitatea trebuie sa fie o valoare pozitiva!"});
        d.buttons.btnCancel->click();
      }
    });
    w.AddItemClicked();
  }
  // Sale values of 0.5 kg at 2 without VAT, 2.42 with.
  EXPECT_EQ(World().Text("SELECT QTY || ' ' || SALE_TOTAL_VALUE_NO_VAT || ' ' || SALE_TOTAL_VALUE_WITH_VAT ||"
                         " ' ' || COALESCE(ID_ITEM_SOURCE, 0) FROM MANAGEMENT_IESIRI_ITEMS WHERE IDIESIRE = " +
                         std::to_string(id)),
            "0.500 1.00000 1.21 0");
}

TEST_F(ConsumptionDocuments, OnlyFromAClosedReceipt) {
  const int id = Receipt(5201, "2024-03-05", {{kFeed, 10, 2}});
  // Receipt leaves the document open, so the command must refuse before it asks for a kind and
  // date. A dialog opening here would be reported as a failure.
  WithoutDialog([&] { EXPECT_EQ(TMG_Helper::AddIesireConsumFromIntrare(id, false), 0); });
  EXPECT_EQ(boxes.Of(TMessageKind::Warning),
            std::vector<std::string>{
                "Documentul nu este inchis! Consumul se poate genera doar dintr-o receptie inchisa."});
  EXPECT_EQ(ExitCount(), 0);
}

// One receipt goes through three states, each resting on the one before: closed in its window,
// consumed in full, then asked for again in both modes.
TEST_F(ConsumptionDocuments, AllOfAReceiptThenWhatRemained) {
  const int id = Receipt(5202, "2024-03-05", {{kFeed, 10, 2}, {kService, 5, 4}});
  auto& r = Receipts();
  r.LocateDocument(id);
  r.bbtnCloseDocument->click();
  ASSERT_NE(World().Text("SELECT EVENT_CLOSED FROM MANAGEMENT_INTRARI WHERE ID = 5202"), "(null)");
  // Closing the receipt recorded messages of its own. They are dropped because the checks below
  // compare the complete list of a kind.
  boxes.Clear();

  // Everything the receipt brought in, closed at once.
  int kind = 0;
  AcceptReceiptConsumption(&kind);
  World().farm->ClearRequests();
  r.MainMenuAction("Adauga documentul ca Iesire Consum")->trigger();
  EXPECT_EQ(kind, 18);
  EXPECT_EQ(boxes.Of(TMessageKind::Info), std::vector<std::string>{"Operatie realizata cu succes."});
  std::string body;
  // Keeps the body of the last request to this service. The list was cleared just before the
  // command, so an earlier request cannot be taken for it.
  for (const auto& q : World().farm->Requests())
    if (q.target.find("AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS") != std::string::npos) body = q.body;
  // The document travels as JSON inside a JSON string, so its quotes arrive escaped and the raw
  // literal looks for the backslashes too.
  EXPECT_NE(body.find(R"(\"IS_CLOSE_DOCUMENT\":true)"), std::string::npos) << body;
  for (const char* item : {"IDPRODUCT", "901", "QTY", "ID_ITEM_SOURCE", "52020", "52021"})
    EXPECT_NE(body.find(item), std::string::npos) << item << " in " << body;
  // The quantity is read here as a field and gives 10, while one joined to text in SQL keeps its
  // three decimals, as in 40.000. The sources 52020 and 52021 are the receipt id times ten,
  // counted up by line.
  EXPECT_EQ(World().Rows("SELECT E.IDDOCUMENT_TYPEOF, E.ID_DOCUMENT_SOURCE, I.IDPRODUCT, I.QTY, I.ID_ITEM_SOURCE,"
                         " E.INT_DOC_DATE, TRIM(IIF(E.EVENT_CLOSED IS NULL, 'open', 'closed'))"
                         " FROM MANAGEMENT_IESIRI E JOIN MANAGEMENT_IESIRI_ITEMS I ON I.IDIESIRE = E.ID ORDER BY I.ID"),
            (std::vector<testing::TServerRow>{
                {"18", "5202", "901", "10", "52020", "2024-03-20", "closed"},
                {"18", "5202", "902", "5", "52021", "2024-03-20", "closed"}}));

  // Again: something was consumed already; the rows are listed, nothing made.
  std::string caption, message;
  int rows = 0;
  // The values are copied out while the view exists, since it is gone when the command returns.
  TfrmHBDB_DATASET_VIEW::OnShowModal = [&](TfrmHBDB_DATASET_VIEW& v) {
    caption = v.windowTitle().toStdString();
    message = v.labelMESSAGE->text().toStdString();
    rows = v.qLocal().RecordCount();
    v.qLocal().First();
    EXPECT_GT(v.qLocal().FieldByName("QTY_USED").AsFloat(), 0);
  };
  // The list of consumed rows reaches the hook, while WithoutDialog makes sure that the kind and
  // date dialog does not come up as well.
  WithoutDialog([&] { EXPECT_EQ(TMG_Helper::AddIesireConsumFromIntrare(id, false), 0); });
  EXPECT_EQ(caption, "Ce a ramas de consumat");
  EXPECT_EQ(message,
            "Din acest document s-a consumat deja. Folositi optiunea \"Adauga Iesire Consum din ce a ramas\".");
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(ExitCount(), 1);

  // What remained: nothing.
  boxes.Clear();
  AcceptReceiptConsumption();
  // Both lines were taken whole, 10 of 10 and 5 of 5, so nothing is left and no second exit may
  // appear.
  EXPECT_EQ(TMG_Helper::AddIesireConsumFromIntrare(id, true), 0);
  EXPECT_EQ(boxes.Of(TMessageKind::Warning),
            std::vector<std::string>{"Nu a ramas nicio cantitate de consumat din acest document!"});
  EXPECT_EQ(ExitCount(), 1);
}

TEST_F(ConsumptionDocuments, WhatRemainedOfAServiceOpensTheExitsOnIt) {
  const int id = Receipt(5203, "2024-03-06", {{kService, 10, 3}});
  CloseInDatabase("MANAGEMENT_INTRARI", id);
  // 4 of the 10 already taken by a closed consumption.
  World().Sql("INSERT INTO MANAGEMENT_IESIRI (ID, TYPEOF, IDDOCUMENT_TYPEOF, INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED)"
              " VALUES (6001, 32, 18, '2024-03-07', 'C1', 1)");
  World().Sql("INSERT INTO MANAGEMENT_IESIRI_ITEMS (ID, IDIESIRE, IDPRODUCT, ID_ITEM_SOURCE, NAME, PRODUCT_TYPEOF, IDUM,"
              " SALE_IDVAT, SALE_VAT_PERCENT, SALE_VAT_LETTER, QTY, SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT,"
              " SALE_PRICE_NO_VAT, IDUSER_CREATED) VALUES (60010, 6001, 902, 52030, 'Transport', 2, 6, 1, 21, 'A', 4,"
              " 2, 2.42, 2, 1)");
  CloseInDatabase("MANAGEMENT_IESIRI", 6001);

  auto& n = NotConsumed();
  EXPECT_EQ(n.windowTitle(), "Intrari cu servicii neconsumate");
  EXPECT_FALSE(n.pOperatii->isVisibleTo(&n));
  EXPECT_FALSE(n.frmFilterStatus->isVisibleTo(&n));
  // Moves the start of the period back so that the receipt of March 2024 falls in it whatever
  // range the window opened with.
  n.frmFilterDate->SetEVENT_BEGIN(EncodeDate(2024, 1, 1));
  n.FilterClicked();
  // Looked up before LocateDocument, which can bring a row into the list by itself. Found here,
  // the row was listed by the filter.
  ASSERT_TRUE(n.qMain().Locate("ID", TVariant(id), 0));
  n.LocateDocument(id);
  EXPECT_EQ(n.qItems().FieldByName("QTY_REMAINING").AsFloat(), 6);
  SavePicture(n, "management_services_not_consumed_window");

  AcceptReceiptConsumption();
  n.MainMenuAction("Adauga Iesire Consum din ce a ramas (document deschis)")->trigger();
  // An open exit of the 6 that remained, shown in the consumption exits.
  auto* exits = static_cast<TfrmHBDB_IESIRI_CONSUMURI*>(MainManagementWindows().frmHBDB_IESIRI_CONSUMURI.data());
  ASSERT_NE(exits, nullptr);
  const int made = exits->RECORD_ID();
  EXPECT_GT(made, 0);
  EXPECT_NE(made, 6001);
  EXPECT_EQ(exits->INCLUDED_ID, made);
  EXPECT_EQ(World().Text("SELECT TRIM(IIF(E.EVENT_CLOSED IS NULL, 'open', 'closed')) || ' ' || I.QTY || ' ' || I.ID_ITEM_SOURCE"
                         " FROM MANAGEMENT_IESIRI E JOIN MANAGEMENT_IESIRI_ITEMS I ON I.IDIESIRE = E.ID WHERE E.ID = " +
                         std::to_string(made)),
            "open 6.000 52030");
  EXPECT_TRUE(exits->bbtnAddItem->isEnabled());
}

TEST_F(ConsumptionDocuments, AServerMakingNothingIsSaid) {
  const int id = Receipt(5204, "2024-03-06", {{kFeed, 3, 1}});
  CloseInDatabase("MANAGEMENT_INTRARI", id);
  // The reply has status 200 and an id of 0, so the failure can be seen only in the value and not
  // in the HTTP status.
  World().farm->SetReply("/xDATA/NorvaManagement/AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer", 200,
                         R"({"value":0})");
  AcceptReceiptConsumption();
  EXPECT_EQ(TMG_Helper::AddIesireConsumFromIntrare(id, false), 0);
  EXPECT_EQ(boxes.Of(TMessageKind::Warning), std::vector<std::string>{"Operatia nu a reusit!"});
  EXPECT_TRUE(boxes.Of(TMessageKind::Info).empty());
}

}  // namespace
}  // namespace bovaris
