// The stock-document windows as a user meets them: opened from the main
// window's actions, documents and positions added through the dialogs,
// closed from the list, the inventory lists moved and saved, and what the
// dialogs refuse.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "db/fresh_farm_db.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/cloud_services.h"
#include "desktop/cloud_sync/test_server/cloud_test_server.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/sync/dm_sync.h"
#include "desktop/registers/stocks/feed_products.h"
#include "desktop/registers/stocks/semen_inventory_server.h"
#include "desktop/registers/stocks/stock_windows.h"
#include "desktop/registers/stocks/tests/stock_test_support.h"
#include "desktop/shell/main_window/main_window.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/tests/shell_window_test_support.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris::testing {
namespace {

// Drives the real windows and dialogs over the fixture's database. A modal dialog blocks the click
// that opens it, so a test first hands its steps to WhenModal and then clicks; other dialogs are
// built directly and need no such help. Results are checked both in the widgets and, through Num,
// in the tables.
class StockWindows : public StockFixture {
 protected:
  static void SetUpTestSuite() {
    StockFixture::SetUpTestSuite();
    RegisterStockWindows();
  }
  // Deletes windows a test left open, including after a failed ASSERT, before the base fixture is
  // torn down. Tests may therefore end without deleting their window.
  void TearDown() override {
    for (const auto* f : AllStockFamilies())
      if (auto* w = WindowFactories().Find(f->windowType)) delete w;
    StockFixture::TearDown();
  }

  // Runs aWork on the next modal dialog of type T once it shows (the caller
  // then starts what opens it); a dialog still open after aWork is cancelled.
  template <typename T>
  void WhenModal(std::function<void(T*)> aWork, bool* aSeen = nullptr) {
    // The counter and the function are shared pointers because they must outlive this call: the
    // polling goes on from the event loop after WhenModal has returned.
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
      // The cast gives null both when nothing is modal and when the modal dialog is of another
      // type; either way the polling goes on.
      auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
      if (!dialog) {
        // 400 tries at 5 ms give the dialog about two seconds. After that aSeen stays false, and
        // the caller's ASSERT_TRUE(seen) reports it.
        if (++*tries < 400) QTimer::singleShot(5, *poll);
        return;
      }
      if (aSeen) *aSeen = true;
      aWork(dialog);
      // A refused save leaves the dialog open, and the click that opened it would then never
      // return.
      if (dialog->isVisible()) dialog->sbtnCancelClick();
    };
    // The first try runs only once an event loop turns, normally the dialog's own, so WhenModal
    // has to be called before the click.
    QTimer::singleShot(0, *poll);
  }

  // ASSERT cannot be used in a function that returns a value, so the callers test for null
  // themselves.
  TfrmStockDocuments* OpenWindow(const TStockFamilyDescriptor& f) {
    auto* w = dynamic_cast<TfrmStockDocuments*>(WindowFactories().Open(f.windowType));
    EXPECT_NE(w, nullptr);
    return w;
  }
  // Sends key presses instead of setText, so the edit's input checks and typing handlers take
  // part. Selecting everything first makes the new text replace the old.
  static void Type(QLineEdit* aEdit, const QString& aText) {
    aEdit->setFocus();
    aEdit->selectAll();
    QTest::keyClicks(aEdit, aText);
  }
};

// Every window opens from its menu action, with the family's captions and
// the buttons of the role.
TEST_F(StockWindows, EachWindowOpensFromItsActionWithTheButtonsOfTheRole) {
  // The main window gets only what this test needs: list windows with a registered factory count
  // as built and open through it, while the backup and synchronisation services do nothing.
  TMainWindowServices s;
  s.isActionBuilt = [](const TActionDef& a) {
    return a.kind == TOpenerKind::ListWindow && WindowFactories().IsBuilt(a.windowType);
  };
  s.openAction = [](const TActionDef& a) { return WindowFactories().Open(a.windowType) != nullptr; };
  s.doInternalOperations = [] {};
  s.startAutoBackupIfDue = [] { return false; };
  s.validateFTPBackup = [] {};
  s.startSyncronizare = [] {};
  // The menu rights stay at role 1 with all three stock rights on, so every action is enabled in
  // both passes. The role that varies below is the session's, which the windows' buttons follow.
  s.rightsInput = [] {
    TActionRightsInput r;
    r.idRole = 1;
    r.isUseStocMaterialSeminal = true;
    r.isUseStocAfectiuniTratamente = true;
    r.isUseFuraje = true;
    return r;
  };
  s.isSyncronize = [] { return false; };
  s.instance = [] { return std::string("1"); };
  s.databasePath = [] { return std::string("farm.fdb"); };
  TfrmMain main(s);
  main.Setup("8.0.0.1", 818);
  struct Case {
    const char* action;
    const TStockFamilyDescriptor* f;
    const char* closeCaption;
  };
  // Each case builds two documents: one closed today with a single position and an open one of
  // 2020 with none. The open one also shows whether the window lists old documents.
  for (const Case& c :
       {Case{"actIntrariMaterialSeminal", &IntrariMaterialSeminalFamily(), "Inchide Factura"},
        Case{"actInventarMaterialSeminal", &InventarMaterialSeminalFamily(), "Inchide Inventar"},
        Case{"actIntrariMedicamente", &IntrariMedicamenteFamily(), "Inchide Factura"},
        Case{"actInventarMedicamente", &InventarMedicamenteFamily(), "Inchide Inventar"},
        Case{"actIntrariFuraje", &IntrariFurajeFamily(), "Inchide Factura"},
        Case{"actInventarFuraje", &InventarFurajeFamily(), "Inchide Inventar"},
        Case{"actIesiriFuraje", &IesiriFurajeFamily(), "Inchide Factura"}}) {
    SCOPED_TRACE(c.action);
    const int doc = Document(*c.f, "5", DateToStrISO(Today()), DateToStrISO(Today()) + " 10:00:00");
    // The serial keeps article names distinct across the cases, which share one database.
    Position(*c.f, doc, Article(*c.f, "W" + std::to_string(++sSerial)), "3");
    Document(*c.f, "6", "2020-01-01");
    // Role 3 may add but neither delete nor reopen; role 1 may do all three.
    for (const int role : {3, 1}) {
      SetRole(role);
      ASSERT_TRUE(main.Action(c.action)->isEnabled());
      main.Action(c.action)->trigger();
      // The service above reports only whether a window opened, so the window itself is looked up
      // by its type.
      auto* w = dynamic_cast<TfrmStockDocuments*>(WindowFactories().Find(c.f->windowType));
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->windowTitle().toStdString(), c.f->caption);
      EXPECT_EQ(w->btnClose->text().toStdString(), c.closeCaption);
      // The open one of 2020 too, but for feed.
      EXPECT_EQ(w->gridDocuments->rowCount(), c.f->family == TStockFamily::Feed ? 1 : 2);
      EXPECT_TRUE(w->btnAdd->isEnabled());
      EXPECT_EQ(w->btnDelete->isEnabled(), role < 3);
      EXPECT_FALSE(w->btnReport->isEnabled());
      // The closed document: reopen for roles below 3 only, no close.
      w->gridDocuments->setCurrentCell(w->Module().Rows()[0].IsOpen() ? 1 : 0, 1);
      // The row was picked by asking whether row 0 is open, so the closed document is found
      // whichever way the list is sorted, and also in the one-row feed list.
      EXPECT_FALSE(w->Module().IsOpen());
      EXPECT_FALSE(w->btnClose->isEnabled());
      EXPECT_EQ(w->btnReopen->isEnabled(), role < 3);
      // The position grid follows the chosen document: the closed one has the only position.
      EXPECT_EQ(w->gridItems->rowCount(), 1);
      // One picture per window is enough, taken in the pass with more buttons enabled.
      if (role == 1) {
        EXPECT_TRUE(SaveWindowPicture(*w, QString::fromStdString(c.f->windowType)));
      }
      // The next pass needs a new window, one opened under the next role.
      delete w;
    }
  }
}

// A medicine receipt from the empty window to the stock: header, a position
// of 2.5 and the close.
TEST_F(StockWindows, MedicineReceiptThroughItsDialogsRaisesTheStock) {
  ShownDialogs shown;
  const int supplier = Supplier("Agrovet");
  const int med = Medicine("Amoxicilina");
  auto* w = OpenWindow(IntrariMedicamenteFamily());
  ASSERT_NE(w, nullptr);
  bool seen = false;
  WhenModal<TfrmStockReceiptModify>(
      [&](TfrmStockReceiptModify* d) {
        EXPECT_EQ(d->windowTitle(), "Adaugare");
        // Refusals in the order of the checks.
        d->sbtnSave->click();
        // Supplier and number are both missing at this point; the supplier is asked for first.
        EXPECT_EQ(LastWarning(), "Selectati Furnizorul!");
        // The entries carry the record ID as item data, so the choice does not depend on the order
        // of the list.
        d->cbFurnizor->setCurrentIndex(d->cbFurnizor->findData(supplier));
        d->sbtnSave->click();
        EXPECT_EQ(LastWarning(), "Introduceti Numarul!");
        Type(d->edNumar, "FV-12");
        EXPECT_TRUE(SaveWindowPicture(*d, "TfrmIntrariMedicamenteModify"));
        d->sbtnSave->click();
      },
      &seen);
  w->btnAdd->click();
  // Without this a dialog that never came would show up only as a puzzling row count below.
  ASSERT_TRUE(seen);
  // The saved document is listed at once and is the current one: the position added next goes to
  // it without any selection.
  ASSERT_EQ(w->gridDocuments->rowCount(), 1);
  EXPECT_EQ(w->gridDocuments->item(0, 2)->text(), "FV-12");
  EXPECT_EQ(w->gridDocuments->item(0, 3)->text(), "Agrovet");
  // WhenModal only ever sets the flag to true, so it has to be reset before the second dialog.
  seen = false;
  WhenModal<TfrmStockReceiptItemModify>(
      [&](TfrmStockReceiptItemModify* d) {
        d->sbtnSave->click();
        EXPECT_EQ(LastWarning(), "Selectati Medicamentul!");
        d->cbArticle->setCurrentIndex(d->cbArticle->findData(med));
        d->sbtnSave->click();
        // The medicine is now chosen, so the next missing value is named.
        EXPECT_EQ(LastWarning(), "Introduceti Cantitatea!");
        Type(d->edCantitate, "2.5");
        Type(d->edLot, "L-7");
        EXPECT_TRUE(SaveWindowPicture(*d, "TfrmIntrariMedicamenteItemModify"));
        d->sbtnSave->click();
      },
      &seen);
  w->btnItemAdd->click();
  ASSERT_TRUE(seen);
  ASSERT_EQ(w->gridItems->rowCount(), 1);
  // Quantities are shown with three decimals, so 2.5 reads 2.500.
  EXPECT_EQ(w->gridItems->item(0, 1)->text(), "2.500");
  EXPECT_TRUE(w->btnClose->isEnabled());
  // Closing is what books the receipt: until here the position exists but the stock has not been
  // raised.
  w->btnClose->click();
  // The medicine was built without a stock, so the default of 0 stands for a missing row and the
  // whole 2.5 must come from the close.
  EXPECT_NEAR(Num("SELECT STOC FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(med), 0), 2.5,
              1e-9);
  EXPECT_FALSE(w->btnClose->isEnabled());
  EXPECT_TRUE(w->btnReopen->isEnabled());
  bool informed = false;
  // All boxes are searched, since the message need not be the last one recorded.
  for (const auto& m : shell->messages.Boxes()) informed |= m.text == "Stoc actualizat cu succes.";
  EXPECT_TRUE(informed);
  // Article and lot must be on the same row, which proves the typed lot was saved with the
  // position.
  EXPECT_EQ(Num("SELECT COUNT(*) FROM INTRARIITEMS_MEDICAMENTE WHERE LOT = 'L-7' AND IDMEDICAMENT = " +
                std::to_string(med)),
            1);
}

// A filter longer than a bull's name, from the button and from the timer
// after typing: no error, no bull; the full name still finds its bull. The
// order chosen is kept for the next position once a position is saved.
TEST_F(StockWindows, SemenPositionLongFilterAndRememberedOrder) {
  // Bulls outlive their test in the suite's database. With DATASTERGERE set they drop out of the
  // list, so the exact ID lists below hold.
  Exec("UPDATE TAURI SET DATASTERGERE = CURRENT_TIMESTAMP");  // those of earlier tests
  // The name has 20 characters; the long filter below is the same text twice, 40 characters.
  const int longName = Bull("RO21", "Abcdefghijklmnopqrst");
  const int other = Bull("RO22", "Zaraza");
  const int doc = Document(IntrariMaterialSeminalFamily(), "S-10", "2025-03-02");
  shell->options.byTag[10020] = "1";
  // With this option at 0 the position is saved below without a price; SemenPositionFilterAndPrice
  // sets it to 1 and is refused without one.
  shell->options.byTag[10034] = "0";
  // The chosen order is kept in the settings, so a choice left by an earlier run would spoil the
  // check for index 0.
  QSettings().remove(QStringLiteral("IntrariMaterialSeminalItem"));
  // Gives the IDs in list order, so the same helper checks both the filter and the sorting.
  auto listed = [](TfrmStockReceiptItemModify& d) {
    std::vector<int> ids;
    for (int i = 0; i < d.cbArticle->count(); ++i) ids.push_back(d.cbArticle->itemData(i).toInt());
    return ids;
  };
  {
    TfrmStockReceiptItemModify d(IntrariMaterialSeminalFamily(), doc);
    d.Setup(dssInsert, -1);
    d.show();
    EXPECT_EQ(d.cbOrdonare->currentIndex(), 0);
    const QString forty = QStringLiteral("abcdefghijklmnopqrstabcdefghijklmnopqrst");
    d.edFiltru->setText(forty);
    ClickThroughEventLoop(d.btnFiltrare);
    // The filter must be contained in the name. That the name is contained in the filter, as here,
    // is no match.
    EXPECT_TRUE(listed(d).empty());
    d.edFiltru->setText(QStringLiteral("abcdefghijklmnopqrst"));
    d.btnFiltrare->click();
    // The full name in lower case finds the bull, so 20 characters still fit and case does not
    // matter.
    EXPECT_EQ(listed(d), std::vector<int>{longName});
    d.edFiltru->clear();
    // Typed and not followed by a click, so this time the timer alone must apply the filter; the
    // wait below gives it time to run.
    QTest::keyClicks(d.edFiltru, forty);
    QTest::qWait(1800);
    EXPECT_TRUE(listed(d).empty());
    // The box takes texts as long as the statement binds.
    EXPECT_EQ(d.edFiltru->maxLength(), 8191);
    // The letter takes two bytes in UTF-8, so 8191 characters make 16382 bytes: the limit must
    // hold for characters outside ASCII too.
    d.edFiltru->setText(QString(8191, QChar(u'ă')));
    d.btnFiltrare->click();
    EXPECT_TRUE(listed(d).empty());
    EXPECT_TRUE(shell->messages.Of(TMessageKind::Error).empty()) << MessagesText();
    // "Nume Descrescator", then a saved position.
    d.edFiltru->clear();
    d.cbOrdonare->setCurrentIndex(3);
    // Descending by name puts Zaraza before Abcdefghijklmnopqrst, and clearing the filter brought
    // both back.
    EXPECT_EQ(listed(d), (std::vector<int>{other, longName}));
    // No bull is picked by hand; the save takes the entry that is current in the list.
    Type(d.edCantitate, "4");
    d.sbtnSave->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  // A second dialog on the same document must read the order back from where the save stored it.
  TfrmStockReceiptItemModify next(IntrariMaterialSeminalFamily(), doc);
  next.Setup(dssInsert, -1);
  EXPECT_EQ(next.cbOrdonare->currentIndex(), 3);
  EXPECT_EQ(listed(next), (std::vector<int>{other, longName}));
  // Closed without saving: the choice is not stored.
  next.cbOrdonare->setCurrentIndex(1);
  next.sbtnCancel->click();
  TfrmStockReceiptItemModify third(IntrariMaterialSeminalFamily(), doc);
  third.Setup(dssInsert, -1);
  // Still 3, not the 1 chosen in the cancelled dialog.
  EXPECT_EQ(third.cbOrdonare->currentIndex(), 3);
}

// The bull list of a semen position: filtered by a bound text without
// regard to case, a quote matched as plain text; the price wanted when
// purchase prices are kept.
TEST_F(StockWindows, SemenPositionFilterAndPrice) {
  Exec("UPDATE TAURI SET DATASTERGERE = CURRENT_TIMESTAMP");  // those of earlier tests
  const int zeus = Bull("RO11", "Zeus");
  Bull("RO12", "Ozana");
  const int quote = Bull("RO13", "D'Artagnan");
  const int doc = Document(IntrariMaterialSeminalFamily(), "S-9", "2025-03-01");
  shell->options.byTag[10020] = "1";
  // Turns the purchase price on: the save below is refused without it, and the list window shows
  // its column.
  shell->options.byTag[10034] = "1";
  TfrmStockReceiptItemModify d(IntrariMaterialSeminalFamily(), doc);
  d.Setup(dssInsert, -1);
  d.show();
  // Exactly the three bulls of this test, before any filter.
  EXPECT_EQ(d.cbArticle->count(), 3);
  struct Case {
    const char* filter;
    std::vector<int> ids;
  };
  // Matching works anywhere in the name and ignores case: "ZE" finds Zeus, and "d'a" finds
  // D'Artagnan with its quote taken literally. "xyz" must empty the list and not leave the former
  // entries.
  for (const Case& c :
       {Case{"ZE", {zeus}}, Case{"z", {zeus, zeus + 0}}, Case{"d'a", {quote}}, Case{"xyz", {}}}) {
    SCOPED_TRACE(c.filter);
    // The button applies the text at once, so the loop need not wait for the typing timer.
    d.edFiltru->setText(QString::fromUtf8(c.filter));
    d.btnFiltrare->click();
    std::vector<int> ids;
    for (int i = 0; i < d.cbArticle->count(); ++i) ids.push_back(d.cbArticle->itemData(i).toInt());
    // "z" starts Zeus and stands inside Ozana. Only the number of hits is checked, not their
    // order.
    if (std::string(c.filter) == "z") {
      EXPECT_EQ(ids.size(), 2u);  // Zeus and Ozana
    } else {
      EXPECT_EQ(ids, c.ids);
    }
  }
  d.edFiltru->setText("zeus");
  d.btnFiltrare->click();
  // With one hit left the list makes it current, so the position needs no further choice.
  EXPECT_EQ(d.cbArticle->currentData().toInt(), zeus);
  Type(d.edCantitate, "10");
  d.sbtnSave->click();
  // Bull and quantity are present, so the price is the only thing left to refuse.
  EXPECT_EQ(LastWarning(), "Introduceti Pretul de Achizitie!");
  EXPECT_TRUE(SaveWindowPicture(d, "TfrmIntrariMaterialSeminalItemModify"));
  Type(d.edPret, "12.5");
  d.sbtnSave->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // Num answers -1 if the position was not written, so this also proves that the second save
  // reached the table.
  EXPECT_EQ(Num("SELECT CANTITATE FROM INTRARIITEMS_MATERIALSEMINAL WHERE IDTAUR = " + std::to_string(zeus)),
            10);
  EXPECT_EQ(
      Num("SELECT PRET_ACHIZITIE FROM INTRARIITEMS_MATERIALSEMINAL WHERE IDTAUR = " + std::to_string(zeus)),
      12.5);
  // The list window shows the price column while prices are kept.
  auto* w = OpenWindow(IntrariMaterialSeminalFamily());
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->gridItems->rowCount(), 1);
  EXPECT_EQ(w->gridItems->horizontalHeaderItem(2)->text(), "Pret Achizitie");
  EXPECT_FALSE(w->gridItems->isColumnHidden(2));
  // Prices are shown with two decimals, unlike the three of a quantity.
  EXPECT_EQ(w->gridItems->item(0, 2)->text(), "12.50");
  delete w;
  // The option is changed between two windows, and the second is a new one, so it is the opening
  // that must take it into account.
  shell->options.byTag[10034] = "0";
  w = OpenWindow(IntrariMaterialSeminalFamily());
  // The column is hidden, not removed, so the numbers of the other columns stay the same with and
  // without prices.
  EXPECT_TRUE(w->gridItems->isColumnHidden(2));
}

// The inventory header's two lists and its save, then a counted quantity
// typed in the position dialog.
TEST_F(StockWindows, InventoryListsSaveAndCountedQuantity) {
  const auto& f = InventarMedicamenteFamily();
  Exec("UPDATE MEDICAMENTE SET DATASTERGERE = CURRENT_TIMESTAMP");  // those of earlier tests
  // Stocks of 1.5, 2 and none. Gama, without stock, must still be offered in the left list.
  const int a = Medicine("Alfa", 1.5), b = Medicine("Beta", 2), c = Medicine("Gama", 0);
  auto* w = OpenWindow(f);
  ASSERT_NE(w, nullptr);
  bool seen = false;
  WhenModal<TfrmStockInventoryModify>(
      [&](TfrmStockInventoryModify* d) {
        // SetUp removed all inventories, so numbering starts at 1.
        EXPECT_EQ(d->lNumar->text(), "1");
        EXPECT_EQ(d->lbLeft->count(), 3);
        d->btnAllRight->click();
        EXPECT_EQ(d->lbRight->count(), 3);
        // "<" moves the selected entry back; the selection stays in place.
        d->lbRight->setCurrentRow(2);  // Gama
        // Gama was the last of rows 0 to 2. Once it is gone row 2 no longer exists, and the
        // selection falls to row 1, the new last entry.
        d->btnLeft->click();
        EXPECT_EQ(d->lbLeft->count(), 1);
        EXPECT_EQ(d->lbRight->currentRow(), 1);
        EXPECT_TRUE(SaveWindowPicture(*d, "TfrmInventarMedicamenteModify"));
        d->sbtnSave->click();
      },
      &seen);
  w->btnAdd->click();
  ASSERT_TRUE(seen);
  // Only the entries of the right list become positions: Alfa and Beta.
  ASSERT_EQ(w->gridItems->rowCount(), 2);
  // The sum is 1.5 + 2 = 3.5 and the line shows it as 4, so these totals are whole numbers. Both
  // agree because a new position starts with its counted quantity equal to the book quantity.
  EXPECT_EQ(w->lTotals->text(), "Cantitate Scriptica: 4   Cantitate Fizica: 4");
  EXPECT_EQ(Num("SELECT COUNT(*) FROM INVENTARITEMS_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(c)),
            0);
  // The book quantity is taken from the stock when the inventory is saved.
  EXPECT_EQ(Num("SELECT SCRIPTIC FROM INVENTARITEMS_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(a)),
            1.5);
  seen = false;
  w->gridItems->setCurrentCell(1, 0);  // Beta
  WhenModal<TfrmStockInventoryItemModify>(
      [&](TfrmStockInventoryItemModify* d) {
        // The book quantity is only shown here; the counted one is the value to enter.
        EXPECT_FALSE(d->edScriptic->isEnabled());
        EXPECT_EQ(d->lArticle->text(), "Beta (CBeta), (S)");
        d->edFaptic->setFocus();
        d->edFaptic->selectAll();
        // Empties the field, which must be refused as missing and not be saved as a count of 0.
        QTest::keyClick(d->edFaptic, Qt::Key_Delete);
        d->sbtnSave->click();
        EXPECT_EQ(LastWarning(), "Introduceti Cantitatea!");
        Type(d->edFaptic, "1.25");
        EXPECT_TRUE(SaveWindowPicture(*d, "TfrmInventarMedicamenteItemModify"));
        d->sbtnSave->click();
      },
      &seen);
  w->btnItemEdit->click();
  ASSERT_TRUE(seen);
  EXPECT_EQ(Num("SELECT FAPTIC FROM INVENTARITEMS_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(b)),
            1.25);
  w->btnClose->click();
  // Closing puts the counted quantity in place of the stock: Beta goes from 2 to 1.25.
  EXPECT_NEAR(Num("SELECT STOC FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(b)), 1.25,
              1e-9);
  // Alfa was not recounted, so its counted quantity still equals the book quantity and the stock
  // stays at 1.5.
  EXPECT_NEAR(Num("SELECT STOC FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(a)), 1.5,
              1e-9);
}

// The feed receipts keep their window under "Intrari Produse"; the feed
// inventories and the transformations under "Inventar Produse".
TEST_F(StockWindows, FeedWindowsKeepTheirPlacementInTheirSections) {
  struct Case {
    const char* windowType;
    const char* section;
  };
  for (const Case& c : {Case{"TfrmIntrariFuraje", "Intrari Produse"}, Case{"TfrmInventarFuraje", "Inventar Produse"},
                        Case{"TfrmTransformariFuraje", "Inventar Produse"}}) {
    SCOPED_TRACE(c.windowType);
    // Clears the section first, so any key found afterwards was written by this window.
    ProgramSettings()->remove(SettingsGroupOf(SetFormStorageInstanceSection("", c.section)));
    TfrmMaster* w = WindowFactories().Open(c.windowType);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PlacementSection(), c.section);
    // Saves at once, so the settings can be read while the window still exists.
    w->SavePlacement();
    auto settings = ProgramSettings();
    settings->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", c.section)));
    EXPECT_FALSE(settings->childKeys().isEmpty());
    // Groups nest, so the first one must be left before the next is entered by its full name.
    settings->endGroup();
    // Nothing may be stored under the window's own type name, which differs from the section in
    // all three cases.
    settings->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", c.windowType)));
    EXPECT_TRUE(settings->childKeys().isEmpty());
    delete w;
  }
}

// A double click on the panel of "Inchide Inventar" deletes the open semen
// inventory as "Sterge" does (after its question); with the delete right only.
TEST_F(StockWindows, SemenInventoryDeletedByADoubleClickOnTheClosePanel) {
  const auto& f = InventarMaterialSeminalFamily();
  Exec("DELETE FROM " + f.itemTable);
  Exec("DELETE FROM " + f.headerTable);
  const int doc = Document(f, "1", "2025-03-02");
  auto* w = OpenWindow(f);
  ASSERT_NE(w, nullptr);
  // The panel gets its laid-out size only when shown, and the click position below is computed
  // from that size.
  w->show();
  ASSERT_TRUE(w->btnDelete->isEnabled());
  // A point 5 pixels from the right edge at half height, meant to miss the buttons.
  const QPoint empty(w->pButtons->width() - 5, w->pButtons->height() / 2);
  // If a button lay under the point, it would get the double click instead of the panel, and the
  // test would prove nothing.
  ASSERT_EQ(w->pButtons->childAt(empty), nullptr);
  // First the answer No: the question must come exactly once and the inventory must stay.
  shell->messages.confirmResult = kMessageResultNo;
  QTest::mouseDClick(w->pButtons, Qt::LeftButton, Qt::NoModifier, empty);
  EXPECT_EQ(shell->messages.Of(TMessageKind::Confirm).size(), 1u);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM " + f.headerTable + " WHERE ID = " + std::to_string(doc)), 1);
  shell->messages.confirmResult = kMessageResultYes;
  // The same double click with Yes now removes it, so the answer alone decides.
  QTest::mouseDClick(w->pButtons, Qt::LeftButton, Qt::NoModifier, empty);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM " + f.headerTable + " WHERE ID = " + std::to_string(doc)), 0);
  delete w;
}

// Feed dialogs: an exit proposes today and wants a number; a receipt's
// product list can leave out the recipes, and the choice is kept.
TEST_F(StockWindows, FeedExitHeaderAndReceiptProductList) {
  {
    TfrmStockExitModify d(IesiriFurajeFamily());
    d.Setup(dssInsert, -1);
    d.show();
    EXPECT_EQ(d.deData->Date(), DateOf(Now()));
    EXPECT_TRUE(d.edNumar->text().isEmpty());
    // The remark is typed before the refused save and checked in the table afterwards, so a
    // refusal must not lose what was entered.
    d.memoObservatii->setFocus();
    QTest::keyClicks(d.memoObservatii, "Pentru vaci");
    d.sbtnSave->click();
    EXPECT_EQ(LastWarning(), "Introduceti Numarul!");
    Type(d.edNumar, "E-5");
    EXPECT_TRUE(SaveWindowPicture(d, "TfrmIesiriFurajeModify"));
    d.sbtnSave->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(
        Num("SELECT COUNT(*) FROM IESIRI_PRODUSE WHERE NRDOCUMENT = 'E-5' AND OBSERVATII = 'Pentru vaci' AND "
            "DATAIESIRE = CURRENT_DATE"),
        1);
  }
  // A product counts as a recipe when RETETE_PRODUSE names it, so rows of earlier tests are
  // removed and only the one inserted below counts.
  Exec("DELETE FROM RETETE_PRODUSE");
  const int plain = Product("Orz");
  const int recipe = Product("Amestec vaci");
  Insert("RETETE_PRODUSE", "IDPRODUS, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
         std::to_string(recipe) + ", 1, 1");
  // Dated today because the feed window opened at the end does not list old documents, as the
  // first test shows with one of 2020.
  const int doc = Document(IntrariFurajeFamily(), "F-3", DateToStrISO(Today()));
  auto listed = [](TfrmStockReceiptItemModify& d, int aID) { return d.cbArticle->findData(aID) >= 0; };
  {
    TfrmStockReceiptItemModify d(IntrariFurajeFamily(), doc);
    d.Setup(dssInsert, -1);
    d.show();
    // The lines below use the pointer, so the test has to stop here if the check box is missing.
    ASSERT_NE(d.cbFaraRetete, nullptr);
    EXPECT_TRUE(listed(d, plain));
    EXPECT_TRUE(listed(d, recipe));
    // The list is rebuilt by the click itself; no filter button is needed.
    d.cbFaraRetete->click();
    EXPECT_TRUE(listed(d, plain));
    EXPECT_FALSE(listed(d, recipe));
    d.sbtnSave->click();
    // After the rebuild no product is chosen, so the save asks for one before it looks at the
    // quantity.
    EXPECT_EQ(LastWarning(), "Selectati Produsul!");
    d.cbArticle->setCurrentIndex(d.cbArticle->findData(plain));
    Type(d.edCantitate, "250.75");
    EXPECT_TRUE(SaveWindowPicture(d, "TfrmIntrariFurajeItemModify"));
    d.sbtnSave->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  {
    TfrmStockReceiptItemModify again(IntrariFurajeFamily(), doc);
    again.Setup(dssInsert, -1);
    // A new dialog starts with the box ticked and the list already reduced, so the stored choice
    // is applied during Setup.
    EXPECT_TRUE(again.cbFaraRetete->isChecked());
    EXPECT_FALSE(listed(again, recipe));
    again.cbFaraRetete->click();
  }
  auto* w = OpenWindow(IntrariFurajeFamily());
  ASSERT_NE(w, nullptr);
  // The total of a feed receipt keeps three decimals, so 250.75 is shown as 250.750.
  EXPECT_EQ(w->lTotals->text(), "Cantitate Totala: 250.750");
}

// "+" beside the product adds a feed product through its dialog and the
// new product is chosen; "+" beside a bull waits for the bull dialog.
TEST_F(StockWindows, QuickAddOfAFeedProductIsChosen) {
  const int doc = Document(IntrariFurajeFamily(), "F-9", DateToStrISO(Today()));
  // The runner takes the place of the modal run: it gets the dialog, fills it in and returns its
  // result, so no polling is needed. The cast is to a reference and throws if another kind of
  // dialog is opened.
  SetQuickAddModalRunner([](TfrmCustomModify& aDialog) {
    auto& d = dynamic_cast<TfrmProduseFurajeModify&>(aDialog);
    d.show();
    d.edNume->setFocus();
    QTest::keyClicks(d.edNume, "Lucerna");
    d.sbtnSave->click();
    return d.result();
  });
  TfrmStockReceiptItemModify d(IntrariFurajeFamily(), doc);
  d.Setup(dssInsert, -1);
  ASSERT_TRUE(d.btnAddArticle->isEnabled());
  d.btnAddArticle->click();
  // Taken out before the next ASSERT, which could leave the test early and pass the runner on to
  // later tests.
  SetQuickAddModalRunner({});
  // MAX gives NULL when no such product exists. Num turns that into -1, and the check for a
  // positive ID fails.
  const int created = static_cast<int>(Num("SELECT MAX(ID) FROM PRODUSE WHERE DENUMIRE = 'Lucerna'"));
  ASSERT_GT(created, 0);
  EXPECT_EQ(d.cbArticle->currentData().toInt(), created);
  TfrmStockReceiptItemModify semen(IntrariMaterialSeminalFamily(), doc);
  // Compared with what the program reports as built, so the check holds whether or not the bull
  // dialog is registered. Only the button is read, so the dialog needs no Setup.
  EXPECT_EQ(semen.btnAddArticle->isEnabled(), IsQuickAddBuilt(kTauriModify));
}

// The feed inventory dialog has no remark and lists active products only;
// saving its selection again leaves the header as it was.
TEST_F(StockWindows, FeedInventoryDialogAndItsEditSave) {
  ShownDialogs shown;
  const auto& f = InventarFurajeFamily();
  // The inventory names its operator.
  const int op = Insert("OPERATORI_AUTORIZATI", "NUME, PRENUME, EMAIL, PAROLA",
                        "'Pop', 'Ana', 'ana" + std::to_string(++sSerial) + "@ferma', 'x'");
  Session().Update([op](TSessionValues& v) { v.idOperatorAuth = op; });
  // Takes the products of earlier tests out of the list, so that exactly one entry can be expected
  // below.
  Exec("UPDATE PRODUSE SET DATASTERGERE = CURRENT_TIMESTAMP");  // those of earlier tests
  const int active = Product("Ovaz"), inactive = Product("Secara");
  // Secara is set inactive after the general update, which ran before these two products existed.
  Exec("UPDATE PRODUSE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID = " + std::to_string(inactive));
  SetStock("STOCURI_PRODUSE", "IDPRODUS", active, "12.75");
  TfrmStockInventoryModify d(f);
  d.Setup(dssInsert, -1);
  d.show();
  EXPECT_TRUE(d.memoInfo->isHidden());
  ASSERT_EQ(d.lbLeft->count(), 1);
  // The list entries carry the product's ID under Qt::UserRole.
  EXPECT_EQ(d.lbLeft->item(0)->data(Qt::UserRole).toInt(), active);
  d.btnAllRight->click();
  EXPECT_TRUE(SaveWindowPicture(d, "TfrmInventarFurajeModify"));
  d.sbtnSave->click();
  // Turns every message shown into a failure with its text, so a refused save explains itself
  // before the ASSERT below stops the test.
  for (const auto& m : shown.shown) ADD_FAILURE() << m.text;
  ASSERT_EQ(d.result(), QDialog::Accepted);
  const std::string id = std::to_string(d.GetResultID());
  // The book quantity of the only position is the stock set above, 12.75.
  EXPECT_EQ(Num("SELECT SCRIPTIC FROM INVENTARITEMS_PRODUSE WHERE IDINVENTAR = " + id), 12.75);
  // Sets the mark back to 0, so that a write to the header by the next save could show as a
  // changed value.
  Exec("UPDATE INVENTAR_PRODUSE SET ISDIRTY = 0 WHERE ID = " + id);
  TfrmStockInventoryModify again(f);
  again.Setup(dssEdit, d.GetResultID());
  again.show();
  ASSERT_EQ(again.lbRight->count(), 1);
  // Moving every entry back and saving removes the positions, although the inventory itself stays.
  again.btnAllLeft->click();
  again.sbtnSave->click();
  EXPECT_EQ(Num("SELECT COUNT(*) FROM INVENTARITEMS_PRODUSE WHERE IDINVENTAR = " + id), 0);
  // Still 0: the save changed the positions but did not mark the header as changed.
  EXPECT_EQ(Num("SELECT ISDIRTY FROM INVENTAR_PRODUSE WHERE ID = " + id), 0);
}

// With synchronisation on and no server side, the semen inventory window
// disables "Adauga" and says why.
TEST_F(StockWindows, SemenInventoryUnderSynchronisationShowsWhyAddIsOff) {
  shell->options.byTag[10200] = "1";
  auto* w = OpenWindow(InventarMaterialSeminalFamily());
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->btnAdd->isEnabled());
  EXPECT_TRUE(w->btnDelete->isEnabled());  // refused only for a never-synchronised inventory
  EXPECT_FALSE(w->lBlocked->isHidden());
  EXPECT_EQ(w->lBlocked->text().toStdString(), kSemenInventoryNeedsServer);
  EXPECT_TRUE(SaveWindowPicture(*w, "TfrmInventarMaterialSeminal_sync"));
  delete w;
  // The block concerns the inventory only; semen receipts can still be added under
  // synchronisation.
  auto* receipts = OpenWindow(IntrariMaterialSeminalFamily());
  EXPECT_TRUE(receipts->btnAdd->isEnabled());
}

// With synchronisation on and the farm's server installed as the program
// does, "Adauga" is available: it names the server's opener while an
// inventory is open there, else the new inventory takes the server's number,
// date and IDGLOBAL; deleting it before any synchronisation removes the
// server's copy; an unreachable server stops "Adauga" with its error.
TEST_F(StockWindows, SemenInventoryThroughTheFarmServer) {
  ShownDialogs shown;
  // Declared before the server, so it is destroyed after it: the directory with the server's
  // database must outlast the server that uses it.
  TempDir dir("bovaris_semen_window_");
  TCloudTestServer cloud;
  // The farm's server has a database of its own, apart from the one the windows work on, so the
  // two sides can be checked separately.
  TFarmTestServer& farm = cloud.AddFarm("RO7", "op", "pw", FreshFarmDatabase(dir.Path()));
  auto& api = TNorva_xData_ApiDataInfo::GetInstance();
  api.fAPI_AUTH_NORVA_SOFT = cloud.Address();
  api.fAPI_INFRASTRUCTURA_NORVA_SOFT = cloud.Address();
  TBovaris_RemoteDB_ApiDataInfo::GetInstance().fAPI_SYNC_REMOTE_DB = TCloudTestServer::RemoteTemplate();
  // Registered below by its address, so it must live until that registration is undone.
  TRemoteRecordAccessFactory factory;
  // Undoes the process-wide settings in its destructor, so an ASSERT that leaves the test early
  // cannot pass them on. It is declared after the server and the factory and so runs before they
  // are destroyed, and it copies the terminal data before the test changes them.
  struct TProgramCloud {
    TTerminalInfo saved = ProcessTerminalInfo();
    ~TProgramCloud() {
      ProcessTerminalInfo() = saved;
      TerminalAdminToken.clear();
      SetSemenInventoryServer(nullptr);
      SetRemoteRecordAccessFactory(nullptr);
    }
  } restore;
  SetRemoteRecordAccessFactory(&factory);
  ProcessTerminalInfo().COD_CLIENT = "RO7";
  TerminalAdminToken = cloud.IssueToken("RO7");
  InstallSemenInventoryServer();
  shell->options.byTag[10200] = "1";
  // Runs one statement directly on the server's database, past the desktop. The answer has one
  // entry per statement, hence the [0] below. An UPDATE that sets a column to itself serves as a
  // row count through rowsAffected.
  const auto serverExec = [&](const std::string& aSQL) {
    return farm.Database().ExecuteBatch(TJSONValue::array({TJSONValue{{"sql", aSQL}}}));
  };
  // The fixed ID 601 lets the inventory inserted next name this operator.
  serverExec(
      "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA) "
      "VALUES (601, 'Ionescu', 'Maria', 'maria@ferma', 'x')");
  // Without DATAINCHIDERII this inventory is open, which must stop a new one.
  serverExec(
      "INSERT INTO INVENTAR_MATERIALSEMINAL (ID, IDGLOBAL, NRINVENTAR, DATABEGIN, IDOPERATOR) "
      "VALUES (GEN_ID(INVENTAR_MATERIALSEMINAL_GEN, 1), 'OTHER', 40, TIMESTAMP '2024-02-01 00:00:00', 601)");
  const auto& f = InventarMaterialSeminalFamily();
  // Here the next number would be 8 and the date today.
  Document(f, "7", "2024-01-05", "2024-01-06 10:00:00");
  const int a = Bull("RO8801", "Alfa", 5), b = Bull("RO8802", "Beta", 12);
  const int op = Insert("OPERATORI_AUTORIZATI", "NUME, PRENUME, EMAIL, PAROLA",
                        "'Pop', 'Ana', 'ana" + std::to_string(++sSerial) + "@ferma', 'x'");
  // The new inventory must carry this operator, both here and on the server.
  Session().Update([op](TSessionValues& v) { v.idOperatorAuth = op; });

  auto* w = OpenWindow(f);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->btnAdd->isEnabled());
  EXPECT_TRUE(w->lBlocked->isHidden());
  // Open on the server: its opener is named and no dialog opens.
  bool opened = false;
  // Closes any dialog that opens against expectation; otherwise the click below would block the
  // test. It writes to locals by reference, so it has to fire before they go out of scope.
  QTimer::singleShot(50, [&] {
    if (auto* d = QApplication::activeModalWidget()) {
      opened = true;
      d->close();
    }
  });
  w->btnAdd->click();
  // At 100 ms the wait outlasts the 50 ms timer, so a result of false means that the timer looked
  // and found nothing.
  QTest::qWait(100);
  EXPECT_FALSE(opened);
  EXPECT_EQ(
      LastWarning(),
      "In momentul de fata exista un inventar pe server deschis de utilizatorul Ionescu Maria!\r\n\r\n"
      "Pentru a putea deschide un nou inventar este nevoie sa se finalizeze (sau sterge) inventarul de pe "
      "server!");
  // Closes the inventory on the server only, which is enough to let the next click through.
  serverExec("UPDATE INVENTAR_MATERIALSEMINAL SET DATAINCHIDERII = CURRENT_TIMESTAMP");
  bool seen = false;
  WhenModal<TfrmStockInventoryModify>(
      [&](TfrmStockInventoryModify* d) {
        d->btnAllRight->click();
        d->sbtnSave->click();
      },
      &seen);
  w->btnAdd->click();
  ASSERT_TRUE(seen);
  for (const auto& m : shown.shown) ADD_FAILURE() << m.text;
  // The local number 7 is closed, so the new inventory is the only open one. If none was made, Num
  // gives -1 and the next line stops the test.
  const int id =
      static_cast<int>(Num("SELECT ID FROM INVENTAR_MATERIALSEMINAL WHERE DATAINCHIDERII IS NULL"));
  ASSERT_GT(id, 0);
  // Begins with FROM, so that each check can put its own select list in front and add conditions
  // behind.
  const std::string where = " FROM INVENTAR_MATERIALSEMINAL WHERE ID = " + std::to_string(id);
  // The server's number 1, where counting from the local number 7 would have given 8.
  EXPECT_EQ(Num("SELECT NRINVENTAR" + where), 1);
  EXPECT_EQ(Num("SELECT COUNT(*)" + where + " AND IDGLOBAL = 'INV-RO7-1'"), 1);
  // The server's date, not today's.
  EXPECT_EQ(Num("SELECT COUNT(*)" + where + " AND DATABEGIN = '2024-03-01 00:00:00'"), 1);
  EXPECT_EQ(Num("SELECT COUNT(*)" + where + " AND IDOPERATOR = " + std::to_string(op)), 1);
  // The book quantities come from the local stock, 5 and 12. The query also asks for FAPTIC =
  // SCRIPTIC, so a differing count would give no row and answer -1.
  for (const auto& [bull, stock] : {std::pair{a, 5}, std::pair{b, 12}})
    EXPECT_EQ(Num("SELECT SCRIPTIC FROM INVENTARITEMS_MATERIALSEMINAL WHERE IDINVENTAR = " +
                  std::to_string(id) + " AND FAPTIC = SCRIPTIC AND IDTAUR = " + std::to_string(bull)),
              stock);
  // The server keeps its copy, opened by this operator.
  EXPECT_EQ(serverExec("UPDATE INVENTAR_MATERIALSEMINAL SET NRINVENTAR = NRINVENTAR WHERE IDGLOBAL = "
                       "'INV-RO7-1' AND DATAINCHIDERII IS NULL AND IDOPERATOR = " +
                       std::to_string(op))[0]
                .value("rowsAffected", 0),
            1);
  // The list shows it, selected.
  EXPECT_EQ(w->Module().GetID(), id);
  const int row = w->gridDocuments->currentRow();
  // With no current row item() would return null, and the next lines would dereference it.
  ASSERT_GE(row, 0);
  EXPECT_EQ(w->gridDocuments->item(row, 2)->text(), "1");
  EXPECT_EQ(w->gridDocuments->item(row, 1)->text().toStdString(), DisplayDateText(EncodeDate(2024, 3, 1)));
  EXPECT_TRUE(SaveWindowPicture(*w, "TfrmInventarMaterialSeminal_server"));

  // Never synchronised: deleting it here deletes the server's copy.
  w->btnDelete->click();
  EXPECT_EQ(Num("SELECT COUNT(*)" + where), 0);
  // Deleting the copy again must find nothing. The default of -1 keeps an answer without the count
  // from passing as 0.
  EXPECT_EQ(serverExec("DELETE FROM INVENTAR_MATERIALSEMINAL WHERE IDGLOBAL = 'INV-RO7-1'")[0].value(
                "rowsAffected", -1),
            0);
  // Exactly one row is left, the inventory inserted at the start, so only the matching copy was
  // deleted.
  EXPECT_EQ(
      serverExec("UPDATE INVENTAR_MATERIALSEMINAL SET NRINVENTAR = NRINVENTAR")[0].value("rowsAffected", 0),
      1);

  // The server out of reach: its error is shown and nothing opens.
  farm.Stop();
  // The error counts below start from zero.
  shell->messages.Clear();
  opened = false;
  QTimer::singleShot(50, [&] {
    if (auto* d = QApplication::activeModalWidget()) {
      opened = true;
      d->close();
    }
  });
  w->btnAdd->click();
  QTest::qWait(100);
  EXPECT_FALSE(opened);
  EXPECT_EQ(shell->messages.Of(TMessageKind::Error).size(), 1u);
  // An unreachable server must not lead to an inventory numbered locally instead.
  EXPECT_EQ(Num("SELECT COUNT(*) FROM INVENTAR_MATERIALSEMINAL WHERE DATAINCHIDERII IS NULL"), 0);
  // Nor is a never-synchronised inventory deleted here.
  const int local = Document(f, "9", "2024-04-01");
  // Reloads the list on the row just inserted, so that the delete button acts on it.
  w->Module().Refresh(local);
  w->btnDelete->click();
  // One error from the add and one from this delete, counted since the boxes were cleared.
  EXPECT_EQ(shell->messages.Of(TMessageKind::Error).size(), 2u);
  // The local row stays when the server cannot be asked to delete its copy, so the two sides
  // cannot drift apart.
  EXPECT_EQ(Num("SELECT COUNT(*) FROM INVENTAR_MATERIALSEMINAL WHERE ID = " + std::to_string(local)), 1);
  delete w;
}

}  // namespace
}  // namespace bovaris::testing
