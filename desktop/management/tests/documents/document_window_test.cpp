// The stock document window through the receipts, production and
// consumption lists: status and commands, closing and reopening on the
// server, changes made elsewhere, sale values hidden by the option.
#include <gtest/gtest.h>

#include <QTest>

#include "desktop/management/lists/grid_columns.h"
#include "desktop/management/tests/documents/document_test_support.h"

namespace bovaris {
namespace {

using mgtest::kFeed;
using mgtest::OnModal;
using mgtest::SavePicture;
using mgtest::World;
using testing::TMessageKind;

// Follows stock documents through closing, reopening, deleting and their line commands, and checks
// that buttons, messages and database agree. A test usually writes a receipt, opens the list,
// locates the receipt and clicks. Changes made elsewhere are imitated by writing to the database
// behind the open window, and a failing server by a prepared reply. The recorded messages add up
// during a test, so they are cleared between steps that compare the complete list.
class DocumentWindow : public mgtest::DocumentGui {};

TEST_F(DocumentWindow, ClosedOrComputedElsewhereIsSaidAndNothingSent) {
  const int id = Receipt(5001, "2024-03-10", {{kFeed, 10, 2}});
  auto& w = Receipts();
  EXPECT_EQ(w.windowTitle(), "DOCUMENTE - INTRARE FURNIZOR");
  w.LocateDocument(id);
  EXPECT_EQ(w.RECORD_ID(), id);
  EXPECT_EQ(w.bbtnCloseDocument->text(), "Inchide Document");
  EXPECT_TRUE(w.bbtnDelete->isEnabled());
  EXPECT_TRUE(w.bbtnAddItem->isEnabled());
  // The one line of 10 units at 2 gives an acquisition value of 20.
  EXPECT_EQ(w.dbValoareAchizitie->text(), "20");
  SavePicture(w, "management_receipts_window");

  // Closed on another workstation: the warning, a refresh, no request.
  CloseInDatabase("MANAGEMENT_INTRARI", id);
  // From here on the list holds only what the click causes.
  World().farm->ClearRequests();
  w.bbtnCloseDocument->click();
  EXPECT_EQ(boxes.Of(TMessageKind::Warning),
            std::vector<std::string>{"Documentul a fost modificat intre timp si se afla in starea Inchis!"});
  // The state is read again before the question is put, so a stale window does not even ask for
  // confirmation.
  EXPECT_TRUE(boxes.Of(TMessageKind::Confirm).empty());
  // Only calls to the management service are ruled out. The refresh after the warning may send
  // requests of its own.
  for (const auto& r : World().farm->Requests()) EXPECT_EQ(r.target.find("NorvaManagement"), std::string::npos) << r.target;
  EXPECT_EQ(w.bbtnCloseDocument->text(), "Redeschide Document");
  // A closed document: no line command and no deletion.
  EXPECT_FALSE(w.bbtnDelete->isEnabled());
  EXPECT_FALSE(w.bbtnEdit->isEnabled());
  for (auto* b : {w.bbtnAddItem, w.bbtnEditItem, w.bbtnDeleteItem}) EXPECT_FALSE(b->isEnabled());

  // Computed meanwhile: never reopened from here.
  World().Sql("UPDATE MANAGEMENT_INTRARI SET EVENT_COMPUTED = CURRENT_TIMESTAMP WHERE ID = 5001");
  boxes.Clear();
  // The button now offers to reopen, but the row has been computed since it was last read. The
  // click must find that out and refuse, again without a question.
  w.bbtnCloseDocument->click();
  EXPECT_EQ(boxes.Of(TMessageKind::Warning),
            std::vector<std::string>{"Documentul a fost modificat intre timp si se afla in starea Calculat!"});
  EXPECT_TRUE(boxes.Of(TMessageKind::Confirm).empty());
  EXPECT_EQ(w.bbtnCloseDocument->text(), "Redeschide Document");
}

TEST_F(DocumentWindow, CloseAndReopenThroughTheServer) {
  const int id = Receipt(5002, "2024-03-11", {{kFeed, 4, 3}});
  auto& w = Receipts();
  // The filter is set before closing, so the closed receipt no longer matches it and stays in the
  // list only as the included row.
  w.frmFilterStatus->SetSTATUS(1);  // open documents only
  w.LocateDocument(id);
  w.bbtnCloseDocument->click();
  EXPECT_EQ(boxes.Of(TMessageKind::Confirm),
            std::vector<std::string>{"Sunteti sigur ca doriti sa inchideti acest document?"});
  EXPECT_EQ(boxes.Of(TMessageKind::Info), std::vector<std::string>{"Operatie realizata cu succes."});
  EXPECT_NE(World().Text("SELECT EVENT_CLOSED FROM MANAGEMENT_INTRARI WHERE ID = 5002"), "(null)");
  // Still listed though only open documents are asked for.
  EXPECT_EQ(w.RECORD_ID(), id);
  EXPECT_EQ(w.bbtnCloseDocument->text(), "Redeschide Document");

  boxes.Clear();
  w.bbtnCloseDocument->click();
  EXPECT_EQ(boxes.Of(TMessageKind::Confirm),
            std::vector<std::string>{"Sunteti sigur ca doriti sa redeschideti acest document si sa modificati stocul?"});
  EXPECT_EQ(boxes.Of(TMessageKind::Info), std::vector<std::string>{"Operatie realizata cu succes."});
  EXPECT_EQ(World().Text("SELECT EVENT_CLOSED FROM MANAGEMENT_INTRARI WHERE ID = 5002"), "(null)");

  // No on the confirmation sends nothing.
  boxes.Clear();
  // The earlier clicks were confirmed, so the answer has to be switched to No explicitly. The
  // receipt is open again at this point, and EVENT_CLOSED staying null shows that the refused
  // close changed nothing.
  boxes.confirmResult = kMessageResultNo;
  w.bbtnCloseDocument->click();
  EXPECT_EQ(World().Text("SELECT EVENT_CLOSED FROM MANAGEMENT_INTRARI WHERE ID = 5002"), "(null)");
  EXPECT_TRUE(boxes.Of(TMessageKind::Info).empty());
}

// The server answers false without an error: that is not a success.
TEST_F(DocumentWindow, AServerAnsweringFalseIsNotShownAsSuccess) {
  const int id = Receipt(5003, "2024-03-12", {{kFeed, 1, 1}});
  auto& w = Receipts();
  w.LocateDocument(id);
  // The reply replaces the real close, so the receipt stays open in the database and the button
  // must keep offering to close it.
  World().farm->SetReply("/xDATA/NorvaManagement/CloseDocumentMANAGEMENT_INTRARI_OnServer", 200, R"({"value":false})");
  w.bbtnCloseDocument->click();
  EXPECT_EQ(boxes.Of(TMessageKind::Warning), std::vector<std::string>{"Operatia nu a reusit!"});
  EXPECT_TRUE(boxes.Of(TMessageKind::Info).empty());
  EXPECT_EQ(w.bbtnCloseDocument->text(), "Inchide Document");
}

TEST_F(DocumentWindow, DeletedOnTheServerOnlyWhileOpen) {
  const int id = Receipt(5004, "2024-03-12", {{kFeed, 2, 5}});
  auto& w = Receipts();
  w.LocateDocument(id);
  // A click on a disabled button does nothing, so this is made sure of first. Otherwise the checks
  // below would fail for a misleading reason.
  ASSERT_TRUE(w.bbtnDelete->isEnabled());
  w.bbtnDelete->click();
  EXPECT_EQ(boxes.Of(TMessageKind::Confirm),
            std::vector<std::string>{"Sunteti sigur ca doriti sa stergeti acesta inregistrare?"});
  EXPECT_EQ(World().Text("SELECT COUNT(*) FROM MANAGEMENT_INTRARI WHERE ID = 5004"), "0");
  // The lines are counted separately because a deleted header says nothing about rows left behind
  // in the item table.
  EXPECT_EQ(World().Text("SELECT COUNT(*) FROM MANAGEMENT_INTRARI_ITEMS WHERE IDINTRARE = 5004"), "0");
}

TEST_F(DocumentWindow, IgnoringSalePricesHidesEverySaleValue) {
  // Set before the windows are opened, so that they are built with the sale values already hidden.
  SetOption(206, "1");
  const int id = Receipt(5005, "2024-03-12", {{kFeed, 2, 5}});
  auto& r = Receipts();
  r.LocateDocument(id);
  EXPECT_FALSE(r.labelValoareGestiune->isVisibleTo(&r));
  EXPECT_FALSE(r.dbValoareGestiune->isVisibleTo(&r));
  EXPECT_EQ(VisibleColumnCaptions(r.gtvItems),
            (std::vector<std::string>{"Produs", "UM", "Cantitate Doc", "Cantitate Fiz", "Pret Achizitie",
                                      "Valoare Achizitie", "TVA Ach"}));
  auto& e = Exits();
  EXPECT_EQ(VisibleColumnCaptions(e.gtvItems), (std::vector<std::string>{"Produs", "UM", "Cantitate"}));
  r.close();
  e.close();
  // Runs the pending deletions now, so that the closed windows are gone before Receipts opens one
  // again. Otherwise the next call could meet the old window, with its columns still hidden.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetOption(206, "0");
  auto& again = Receipts();
  EXPECT_TRUE(again.dbValoareGestiune->isVisibleTo(&again));
  // The seven columns listed above plus three more that return once the option is off.
  EXPECT_EQ(VisibleColumnCaptions(again.gtvItems).size(), 10u);
}

// A document window whose descendant gave no type code.
class TNoKindWindow : public TfrmHBDB_Document {
 protected:
  // Neither dialog is needed, since Setup is expected to fail before a command could ask for one.
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override { return nullptr; }
  std::unique_ptr<TfrmHBDB_CustomItemModify> CreateModifyItemForm() override { return nullptr; }
  // No document has the id -1, so the query opens with the table's columns but without rows.
  void SetSQLQuery() override {
    qMain().Close();
    qMain().SQL().Clear();
    qMain().SQL().Add("SELECT * FROM MANAGEMENT_INTRARI WHERE ID = -1");
    qMain().Open();
  }
  void SetSQLQueryItems() override {}
};

TEST_F(DocumentWindow, AWindowWithoutTypeIsRefused) {
  TNoKindWindow w;
  // The missing type has to be reported by Setup itself, before the window can list documents of
  // an unknown kind.
  EXPECT_EQ(mgtest::MessageOf([&] { w.Setup(); }), "Invalid DOCUMENT_TYPEOF!");
}

TEST_F(DocumentWindow, LinesOnlyOnOpenDocumentsAndEmptyLists) {
  auto& w = Production();
  EXPECT_EQ(w.windowTitle(), "DOCUMENTE - INTRARE PRODUCTIE");
  w.frmFilterText->SetFILTER_TEXT("nu exista");
  w.FilterClicked();
  // With no row to stand on, both ids are -1, the same value that marks a missing included row.
  EXPECT_EQ(w.RECORD_ID(), -1);
  EXPECT_EQ(w.ITEM_ID(), -1);
  for (auto* b : {w.bbtnAddItem, w.bbtnEditItem, w.bbtnDeleteItem, w.bbtnEdit, w.bbtnDelete, w.bbtnCloseDocument})
    EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(w.dbValoareAchizitie->text(), "");
  // Called directly because the disabled button would not pass a click on. The command has to
  // guard itself against a missing document.
  w.AddItemClicked();
  EXPECT_EQ(boxes.Of(TMessageKind::Info), std::vector<std::string>{"Nu este selectat nici un document!"});
}

}  // namespace
}  // namespace bovaris
