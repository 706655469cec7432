/*
 * Drives the customer account window and the password dialog as a user would, over a database
 * filled by each test. Switching a page of the account window loads its grid, and switching to the
 * inner viewer page writes the current row's document to a folder and shows it. The dialog's save
 * runs the validation, stores the hash on success and reports the outcome as a message. One dialog
 * test calls the save directly and reads the returned text, the other clicks the button and reads
 * the message box through a recording double put in the process-wide shell services.
 */
#include "desktop/shell/startup/customer_account_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <QLineEdit>
#include <QTabWidget>
#include <filesystem>

#include "core/settings/md5.h"
#include "desktop/shell/tests/startup/shell_db_fixture.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/tests/ftp_window_test_doubles.h"
#include "desktop/shell/tests/shell_window_test_support.h"
#include "desktop/widgets/dataset_model.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {
namespace {

class CustomerAccountWindow : public testing::ShellDbFixture {};

TEST_F(CustomerAccountWindow, PagesReopenTheirQueriesAndViewersShowOnlyTheCurrentDocument) {
  EnsureApplication();
  Exec(
      "INSERT INTO INFO_CLIENT (ID, NUME, CODCLIENT, EMAIL) VALUES (1, 'Ferma Pop', 'C-17', 'pop@ferma.ro')");
  // Kind 1 with 3 instalments is what the grid must later show as "Achizitie (3 transe)".
  Exec(
      "INSERT INTO CONTRACTE (ID, NUMAR, DATADOCUMENT, NUMAR_TRANSE, TYPEOF, SAVED_FILE) "
      "VALUES (1, 12, CURRENT_TIMESTAMP, 3, 1, :F)",
      [](TIB_Query& q) {
        const std::string pdf = "%PDF-1.4\n%%EOF\n";
        q.ParamByName("F").SetAsVariant(TVariant(TBytes(pdf.begin(), pdf.end())));
      });
  // Paid, not a receipt, and with no SAVED_FILE, so this one row serves the "Da" text, the icon
  // and the empty viewer.
  Exec(
      "INSERT INTO CONTRACTE_FACTURI (ID, IDCONTRACT, SERIE, NUMAR, DATAFACTURA, NUMAR_TRANSA, "
      "ISFACTURAFINALA, "
      "ISCHITANTA, ISACHITAT) VALUES (5, 1, 'BV', 7, CURRENT_TIMESTAMP, 1, 1, 0, 1)");

  // The trailing slash is needed, since the file name is appended directly, as in folder +
  // "contract_12.pdf".
  const std::string folder = fDir.Path() + "/docs/";
  TfrmCustomerAccount w(*fDb, folder);
  w.Setup();
  EXPECT_EQ(w.DetailEdit("NUME")->text(), "Ferma Pop");
  EXPECT_EQ(w.DetailEdit("CODCLIENT")->text(), "C-17");
  EXPECT_TRUE(w.DetailEdit("NUME")->isReadOnly());
  EXPECT_TRUE(testing::SaveWindowPicture(w, "frmCustomerAccount"));

  w.pcMain()->setCurrentIndex(1);
  TDataSetModel* contracts = w.ibgContracte()->Model();
  ASSERT_EQ(contracts->rowCount(), 1);
  // TYPEOF_CONTRACT is the readable text column, while TYPEOF holds the raw number and carries the
  // icon. The assertion stops the test before a missing column, -1, is used as an index.
  const int kind = contracts->ColumnOfField("TYPEOF_CONTRACT");
  ASSERT_GE(kind, 0);
  EXPECT_EQ(contracts->data(contracts->index(0, kind)).toString(), "Achizitie (3 transe)");
  EXPECT_EQ(contracts->Column(contracts->ColumnOfField("NUMAR")).caption, "Numar Contract");
  // Each row's icon leads the grid: a contract by its kind, an invoice by its payment.
  auto firstShown = [](TDBGrid* aGrid) {
    // Walks the columns in the order they are displayed, which can differ from the model's order,
    // and skips the hidden ones. It returns the logical index because that is what the model's
    // columns are numbered by, or -1 when every column is hidden.
    const QHeaderView* header = aGrid->View()->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
      if (!header->isSectionHidden(header->logicalIndex(visual))) return header->logicalIndex(visual);
    return -1;
  };
  const int contractIcon = firstShown(w.ibgContracte());
  EXPECT_EQ(contractIcon, contracts->ColumnOfField("TYPEOF"));
  const QIcon instalments = contracts->data(contracts->index(0, contractIcon), Qt::DecorationRole).value<QIcon>();
  EXPECT_FALSE(instalments.isNull());
  // QIcon has no equality operator, so the cache keys are compared. They match only for copies of
  // one icon, so ContractRowIcon has to hand out a shared icon for a kind and not build a new one
  // on each call.
  EXPECT_EQ(instalments.cacheKey(),
            ContractRowIcon(1).cacheKey());
  // The inner tab's second page is the viewer. Showing it saves the current contract's blob, so
  // the file exists only from here on.
  w.pcContracte()->setCurrentIndex(1);
  EXPECT_EQ(w.ShownContract(), folder + "contract_12.pdf");
  EXPECT_TRUE(std::filesystem::exists(w.ShownContract()));
  EXPECT_TRUE(testing::SaveWindowPicture(w, "frmCustomerAccount_contracte"));

  w.pcMain()->setCurrentIndex(2);
  TDataSetModel* invoices = w.ibgFacturi()->Model();
  ASSERT_EQ(invoices->rowCount(), 1);
  EXPECT_EQ(invoices->data(invoices->index(0, invoices->ColumnOfField("IS_ACHITAT"))).toString(), "Da");
  // The column is hidden in the view only: the model still has the field and can find it by name.
  EXPECT_TRUE(w.ibgFacturi()->ColumnHidden(invoices->ColumnOfField("ISCHITANTA")));
  const int invoiceIcon = firstShown(w.ibgFacturi());
  EXPECT_EQ(invoiceIcon, invoices->ColumnOfField("ISACHITAT"));
  EXPECT_EQ(invoices->data(invoices->index(0, invoiceIcon), Qt::DecorationRole).value<QIcon>().cacheKey(),
            InvoiceRowIcon(1).cacheKey());
  EXPECT_TRUE(testing::SaveWindowPicture(w, "frmCustomerAccount_facturi"));
  w.pcFacturi()->setCurrentIndex(1);
  EXPECT_EQ(w.ShownFactura(), "");  // an invoice without a document: the viewer stays empty
}

class PasswordDialog : public testing::ShellDbFixture {};

TEST_F(PasswordDialog, SaveChecksThenStoresTheHash) {
  EnsureApplication();
  Exec(
      "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDROLE) VALUES (1, 'A', 'B', "
      "'a@b', :H, 1)",
      [](TIB_Query& q) { q.ParamByName("H").SetAsString(GetPasswordHash("veche")); });
  TfrmModifyPasswordOperator d(*fDb, 1, "A B");
  d.show();
  d.edOldPass()->setText("veche");
  d.edField1()->setText("noua");
  d.edField2()->setText("alta");
  // The refusal leaves the dialog open with its fields untouched, which is why correcting the
  // confirmation alone is enough for the next save to succeed.
  EXPECT_EQ(d.sbSaveClick(), "Parola nu se potriveste!");
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(testing::SaveWindowPicture(d, "frmModifyPasswordOperator"));
  d.edField2()->setText("noua");
  EXPECT_EQ(d.sbSaveClick(), "Parola modificata cu succes!");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(Scalar("SELECT PAROLA FROM OPERATORI_AUTORIZATI WHERE ID = 1"), GetPasswordHash("noua"));
}

// What the dialog says, through its own button: each refusal, the missing
// operator row, and the success.
TEST_F(PasswordDialog, EveryOutcomeIsShown) {
  EnsureApplication();
  Exec(
      "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDROLE) VALUES (1, 'A', 'B', "
      "'a@b', :H, 1)",
      [](TIB_Query& q) { q.ParamByName("H").SetAsString(GetPasswordHash("veche")); });
  testing::TRecordingMessages messages;
  // The services are shared by the whole process and will point at a local object, so the old ones
  // are kept here and put back before that object goes away.
  const TShellServices saved = ShellServices();
  TShellServices services = saved;
  services.messages = &messages;
  SetShellServices(services);
  // The prefix tells the kind of box: a refused value is a warning, a missing operator row (id 7)
  // an error, a success an info. The success has to stay last, because it changes the stored
  // password and the other rows count on "veche" or on reaching their own refusal.
  struct Case {
    int id;
    const char *oldPass, *newPass, *confirm;
    std::string shown;
    bool accepted;
  } cases[] = {
      {1, "gresita", "noua", "noua", "warning:Parola veche nu este corecta!", false},
      {1, "veche", "", "", "warning:Introduceti noua parola!", false},
      {1, "veche", "noua", "alta", "warning:Parola nu se potriveste!", false},
      {7, "veche", "noua", "noua", "error:Nu sa putut localiza Operatorul in baza de date!", false},
      {1, "veche", "noua", "noua", "info:Parola modificata cu succes!", true},
  };
  for (const Case& c : cases) {
    // A new dialog for each case starts with the result Rejected, so an earlier outcome cannot
    // pass for this one.
    TfrmModifyPasswordOperator d(*fDb, c.id, "A B");
    d.show();
    d.edOldPass()->setText(c.oldPass);
    d.edField1()->setText(c.newPass);
    d.edField2()->setText(c.confirm);
    QTest::mouseClick(d.findChild<QPushButton*>("sbSave"), Qt::LeftButton);
    EXPECT_EQ(messages.Last(), c.shown) << c.oldPass << " " << c.newPass;
    EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.shown;
  }
  EXPECT_EQ(Scalar("SELECT PAROLA FROM OPERATORI_AUTORIZATI WHERE ID = 1"), GetPasswordHash("noua"));
  SetShellServices(saved);
}

}  // namespace
}  // namespace bovaris
