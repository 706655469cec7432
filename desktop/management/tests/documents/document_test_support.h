// Stock documents on the farm's test server for the document window tests:
// a supplier, two products and receipts or exits written straight into the
// farm's database, the document windows opened from the management menu.
#pragma once

#include <QTest>
#include <string>
#include <vector>

#include "core/text/core_functions.h"
#include "desktop/management/documents/consumption_windows.h"
#include "desktop/management/documents/entry_windows.h"
#include "desktop/management/tests/management_gui.h"

namespace bovaris::mgtest {

// Gives the document tests their starting data and their way into the windows. The fixture seeds
// one supplier and two products, Receipt and CloseInDatabase write documents by SQL without going
// through the windows, and Open triggers a menu action and hands back the window it created. Tests
// usually write a receipt first, then open the window and locate the document. The fixed ids are
// repeated as plain numbers in the SQL here and in the tests, so they must change together.
constexpr int kSupplier = 900;
constexpr int kFeed = 901;     // goods, Kg, 21 %
constexpr int kService = 902;  // a service, 21 %

class DocumentGui : public ManagementGui {
 protected:
  DocumentGui() {
    auto& w = World();
    // The database outlives a single test, so the seed rows are written only when missing. The
    // supplier stands for the products too: they are inserted in the same step and not checked
    // separately.
    if (w.Text("SELECT COUNT(*) FROM SUPPLIERS WHERE ID = 900") == "0") {
      w.Sql("INSERT INTO SUPPLIERS (ID, NAME, IDUSER_CREATED) VALUES (900, 'Agro Furaje', 1)");
      // Both products cost 2 without VAT and 2.42 with 21 %, the figures behind the sale values
      // expected in the tests. They differ in id, name and type, 1 for goods and 2 for the
      // service.
      for (const auto& [id, name, type] : std::vector<std::tuple<int, const char*, int>>{
               {kFeed, "Furaj", 1}, {kService, "Transport", 2}})
        w.Sql("INSERT INTO PRODUCTS (ID, NAME, PRODUCT_TYPEOF, IDUM, UNITATE_MASURA, IDVAT, VAT_PERCENT, VAT_LETTER,"
              " PRICE_TYPEOF, PRICE_WITH_VAT, PRICE_NO_VAT, DISCOUNT_TYPEOF, DISCOUNT_PERCENT, DISCOUNT_VALUE,"
              " PRICE_DISCOUNTED_WITH_VAT, PRICE_DISCOUNTED_NO_VAT, IDUSER_CREATED)"
              " VALUES (?, ?, ?, 6, 'Kg', 1, 21, 'A', 2, 2.42, 2, 0, 0, 0, 2.42, 2, 1)",
              {TVariant(id), TVariant(std::string(name)), TVariant(type)});
    }
  }

  // An open receipt with its lines (product, quantity, price); its id.
  int Receipt(int aID, const std::string& aDate, const std::vector<std::tuple<int, double, double>>& aLines) {
    // EVENT_CLOSED is not written, which is what makes the receipt open. The supplier's document
    // number is F followed by the id, for example F5105.
    World().Sql(
        "INSERT INTO MANAGEMENT_INTRARI (ID, TYPEOF, IDDOCUMENT_TYPEOF, IDSUPPLIER, EXT_DOC_TYPEOF, EXT_DOC_DATE,"
        " EXT_DOC_NUMBER, INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED)"
        " VALUES (?, 1, 1, 900, 1, CAST(? AS DATE), ?, CAST(? AS DATE), 'in lucru', 1)",
        {TVariant(aID), TVariant(aDate), TVariant("F" + std::to_string(aID)), TVariant(aDate)});
    // Line ids are derived from the receipt's: 5202 gives 52020, 52021 and so on. An eleventh line
    // would get 52030, the first line id of receipt 5203, so a receipt may have ten lines at most
    // when ids are consecutive.
    int line = aID * 10;
    for (const auto& [product, qty, price] : aLines) {
      const bool service = product == kService;
      World().Sql(
          "INSERT INTO MANAGEMENT_INTRARI_ITEMS (ID, IDINTRARE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, UNITATE_MASURA,"
          " SALE_IDVAT, SALE_VAT_PERCENT, SALE_VAT_LETTER, ACQ_IDVAT, ACQ_VAT_PERCENT, ACQ_VAT_LETTER, QTY_SCRIPTIC,"
          " QTY_FAPTIC, SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT, SALE_PRICE_NO_VAT, ACQ_PRICE_NO_VAT,"
          " ACQ_TOTAL_VALUE_NO_VAT, IDUSER_CREATED)"
          " VALUES (?, ?, ?, ?, ?, 6, 'Kg', 1, 21, 'A', 1, 21, 'A', CAST(? AS NUMERIC(15,3)),"
          " CAST(? AS NUMERIC(15,3)), 2, 2.42, 2, CAST(? AS NUMERIC(15,5)), CAST(? AS NUMERIC(15,5)), 1)",
          {TVariant(line++), TVariant(aID), TVariant(product), TVariant(std::string(service ? "Transport" : "Furaj")),
           TVariant(service ? 2 : 1), TVariant(qty), TVariant(qty), TVariant(price), TVariant(qty * price)});
    }
    return aID;
  }
  void CloseInDatabase(const char* aTable, int aID) {
    // Sets the columns directly, with no request to the management service, so a window already
    // open goes on showing the old state until it reads the row again. The table name is joined
    // into the SQL and must be a constant.
    World().Sql(std::string("UPDATE ") + aTable +
                " SET EVENT_CLOSED = CURRENT_TIMESTAMP, IDUSER_CLOSED = 1 WHERE ID = " + std::to_string(aID));
  }

  // The member pointer says which window variable the action fills. The cast to T gives null both
  // when no window was opened and when it is of another type.
  template <class T>
  T& Open(const char* aAction, QPointer<TfrmHBDB_Master> TManagementWindows::*aVariable) {
    Trigger(aAction);
    auto* w = dynamic_cast<T*>((MainManagementWindows().*aVariable).data());
    EXPECT_NE(w, nullptr);
    return *w;
  }
  TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI& Receipts() {
    return Open<TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI>("actManagementIntrariReceptiiFurnizori",
                                                     &TManagementWindows::frmHBDB_INTRARI_RECEPTIE_FURNIZORI);
  }
  TfrmHBDB_INTRARI_PRODUCTIE& Production() {
    return Open<TfrmHBDB_INTRARI_PRODUCTIE>("actManagementIntrariProductie",
                                            &TManagementWindows::frmHBDB_INTRARI_PRODUCTIE);
  }
  TfrmHBDB_IESIRI_CONSUMURI& Exits() {
    return Open<TfrmHBDB_IESIRI_CONSUMURI>("actManagementIesiriConsum", &TManagementWindows::frmHBDB_IESIRI_CONSUMURI);
  }
  TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED& NotConsumed() {
    return Open<TfrmHBDB_INTRARI_SERVICES_NOT_CONSUMED>("actManagementIntrariServicesNotConsumed",
                                                        &TManagementWindows::frmHBDB_INTRARI_SERVICES_NOT_CONSUMED);
  }
  // Runs a command that should open no modal dialog: one that opens is
  // closed and reported.
  template <class F>
  void WithoutDialog(F&& aCommand) {
    // The zero timer fires inside the event loop of a dialog, if the command opens one, and
    // rejects it so that the test does not hang.
    QTimer::singleShot(0, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "unexpected dialog " << d->windowTitle().toStdString();
        d->reject();
      }
    });
    aCommand();
    // When no dialog came, the timer is still pending. It is run out here so that it cannot close
    // a dialog that a later step opens on purpose.
    QApplication::processEvents();
  }
};

}  // namespace bovaris::mgtest
