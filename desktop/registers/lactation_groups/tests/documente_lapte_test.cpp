// Milk documents: the register's period and kind filter, the dialog's checks
// (one document per kind and day when asked) and the commands with rights.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/text/universal_formats.h"
#include "desktop/registers/lactation_groups/documente_lapte.h"
#include "desktop/registers/lactation_groups/tests/groups_test_support.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris::testing {
namespace {

std::string N(int aValue) { return std::to_string(aValue); }

class DocumenteLapteTest : public GroupsFixture {
 protected:
  // The boxes of the window layer (a refused save) are answered, never shown.
  ShownDialogs boxes;
  void TearDown() override {
    // Removes the option tags these tests set, so a check switched on in one test cannot carry
    // over into the next.
    for (int tag : {10236, 10238, 10239}) shell->options.byTag.erase(tag);
    GroupsFixture::TearDown();
  }
  // A document aDaysAgo days before today (by the database's clock).
  void Document(int aID, int aTypeOf, const std::string& aDate, int aQty,
                const std::string& aPrice = "NULL") {
    // aDate and aPrice are pasted in as SQL text: the date is an expression the database works
    // out, and the default "NULL" gives a document without a price.
    Exec("INSERT INTO DOCUMENTE_LAPTE (ID, TYPEOF, EVENT_DATE, QTY, PRET_VANZARE, IDGLOBAL) VALUES (" +
         N(aID) + ", " + N(aTypeOf) + ", " + aDate + ", " + N(aQty) + ", " + aPrice + ", 'dl" + N(aID) +
         "')");
  }
  static std::vector<int> Ids(TfrmDocumenteLapte& aWindow) {
    std::vector<int> ids;
    TIB_Query& q = aWindow.Module().qMain;
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID").AsInteger());
    return ids;
  }
  // Fills the dialog's kind, quantity and price and saves.
  static TDialogScript Fill(const QString& aKind, const QString& aQty, const QString& aPrice = {}) {
    // The script runs after Fill has returned, so the texts are captured by copy. An empty kind or
    // price leaves the field as Setup made it; the quantity is skipped only when null.
    return [=](QDialog& aDialog) {
      auto& dialog = dynamic_cast<TfrmDocumenteLapteModify&>(aDialog);
      if (!aKind.isEmpty()) Pick(dialog.cbTypeOf, aKind);
      if (!aQty.isNull()) Type(dialog.edCantitate, aQty);
      if (!aPrice.isEmpty()) Type(dialog.edPret, aPrice);
      dialog.sbtnSave->click();
      // A refused save leaves the dialog open, so it is cancelled here to let the modal run end.
      if (dialog.result() != QDialog::Accepted) dialog.sbtnCancelClick();
      return dialog.result();
    };
  }
};

TEST_F(DocumenteLapteTest, ThePeriodIncludesBothEndsAndTheKindFilters) {
  Document(901, 1, "CURRENT_DATE", 100, "2");
  Document(902, 3, "CURRENT_DATE", 20);
  // On 15 May these two fall on 1 May and 30 April. Document 903 is thus on the first day of the
  // month and 904 one day before it, the only one outside the window's starting period.
  Document(903, 2, "DATEADD(1 - EXTRACT(DAY FROM CURRENT_DATE) DAY TO CURRENT_DATE)", 5);
  Document(904, 1, "DATEADD(-EXTRACT(DAY FROM CURRENT_DATE) DAY TO CURRENT_DATE)", 7);
  auto* window = OpenByAction<TfrmDocumenteLapte>("actDocumenteLapte");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Documente Lapte");
  EXPECT_EQ(window->edDataSfarsit->currentText().toStdString(), FormatDate_DDMMYYYY(Today()));
  window->cbFiltrare->setCurrentIndex(0);
  std::vector<int> ids = Ids(*window);
  // Sorted because this test is about which documents are listed, not in which order.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{901, 902, 903}));
  window->cbFiltrare->setCurrentIndex(window->cbFiltrare->findText("Pentru Vitei"));
  EXPECT_EQ(Ids(*window), std::vector<int>{902});
  window->Module().qMain.First();
  EXPECT_EQ(window->lTipDocument->text(), "Pentru Vitei");
  window->cbFiltrare->setCurrentIndex(window->cbFiltrare->findText("Vandut Procesator"));
  EXPECT_EQ(Ids(*window), std::vector<int>{901});
  // The value follows quantity and price without being written.
  EXPECT_EQ(window->Module().qMain.FieldByName("VALOARE").AsFloat(), 200);
  // Only the quantity is changed in the table; 50 at the price of 2 must show as 100 once the
  // window is refreshed.
  Exec("UPDATE DOCUMENTE_LAPTE SET QTY = 50 WHERE ID = 901");
  window->Refresh();
  EXPECT_EQ(window->Module().qMain.FieldByName("VALOARE").AsFloat(), 100);
  SaveScreenshot(window, "frmDocumenteLapte");
  window->cbFiltrare->setCurrentIndex(0);
}

TEST_F(DocumenteLapteTest, DialogChecks) {
  struct Case {
    const char* name;
    std::map<int, std::string> options;
    QString kind;
    QString qty;
    QString price;
    std::string warning;  // "" when saved
  };
  // This sale of today is what the "second sale" case collides with. It does not stop a document
  // of another kind on the same day.
  Document(901, 1, "CURRENT_DATE", 100);
  // The first two cases separate a missing quantity, which is refused, from a quantity of 0, which
  // is saved. Option 10236 makes the price required and 10239 allows one document per kind and
  // day; without them the same entries pass.
  const std::vector<Case> cases{
      {"no quantity", {}, {}, QString(), {}, kIntroduceCantitatea},
      {"quantity 0", {}, QStringLiteral("Pentru Angajati"), QStringLiteral("0"), {}, ""},
      {"price asked for",
       {{10236, "1"}},
       QStringLiteral("Altele"),
       QStringLiteral("5"),
       {},
       kIntroducePretul},
      {"price given",
       {{10236, "1"}},
       QStringLiteral("Altele"),
       QStringLiteral("5"),
       QStringLiteral("1.5"),
       ""},
      {"second sale today",
       {{10239, "1"}},
       QStringLiteral("Vandut Procesator"),
       QStringLiteral("3"),
       {},
       kDocumentExistent},
      {"another kind today", {{10239, "1"}}, QStringLiteral("Pentru Vitei"), QStringLiteral("3"), {}, ""},
      {"two sales allowed", {}, QStringLiteral("Vandut Procesator"), QStringLiteral("3"), {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int tag : {10236, 10239}) shell->options.byTag.erase(tag);
    for (const auto& [tag, value] : c.options) shell->options.byTag[tag] = value;
    shell->messages.Clear();
    // Counted anew in each round, because documents saved by earlier cases stay in the table.
    const int before = QueryInt("SELECT COUNT(*) FROM DOCUMENTE_LAPTE");
    TfrmDocumenteLapteModify dialog;
    dialog.Setup(dssInsert, -1);
    scripts.push_back(Fill(c.kind, c.qty, c.price));
    RunScript(dialog);
    EXPECT_EQ(LastWarning(), c.warning);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DOCUMENTE_LAPTE"), before + (c.warning.empty() ? 1 : 0));
  }
  // Editing a document without changing its kind or date is accepted.
  Exec("DELETE FROM DOCUMENTE_LAPTE WHERE ID <> 901 AND TYPEOF = 1");
  shell->options.byTag[10239] = "1";
  TfrmDocumenteLapteModify dialog;
  dialog.Setup(dssEdit, 901);
  scripts.push_back(Fill({}, QStringLiteral("120")));
  shell->messages.Clear();
  EXPECT_EQ(RunScript(dialog), QDialog::Accepted) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT QTY FROM DOCUMENTE_LAPTE WHERE ID = 901"), 120);
}

TEST_F(DocumenteLapteTest, NewDocumentStartsTodayAsASaleAtTheDefaultPrice) {
  shell->options.byTag[10238] = "2.5";
  TfrmDocumenteLapteModify dialog;
  dialog.Setup(dssInsert, -1);
  EXPECT_EQ(dialog.cbTypeOf->currentText(), "Vandut Procesator");
  EXPECT_EQ(dialog.qLocal.FieldByName("PRET_VANZARE").AsFloat(), 2.5);
  EXPECT_EQ(dialog.qLocal.FieldByName("EVENT_DATE").AsDateTime(), Today());
  dialog.show();
  SaveScreenshot(&dialog, "frmDocumenteLapteModify");
  // An emptied date is refused.
  dialog.edData->setFocus();
  dialog.edData->selectAll();
  QTest::keyClick(dialog.edData, Qt::Key_Backspace);
  // A quantity is typed so that the emptied date is the field left to complain about.
  Type(dialog.edCantitate, "10");
  shell->messages.Clear();
  dialog.sbtnSave->click();
  EXPECT_EQ(LastWarning(), kIntroduceData);
  dialog.Cancel();
}

TEST_F(DocumenteLapteTest, CommandsAndRights) {
  Document(901, 1, "CURRENT_DATE", 100);
  auto* window = OpenByAction<TfrmDocumenteLapte>("actDocumenteLapte");
  ASSERT_NE(window, nullptr);
  window->cbFiltrare->setCurrentIndex(0);
  // The script is queued before the click, since the dialog opens and runs inside it.
  scripts.push_back(Fill(QStringLiteral("Pentru Angajati"), QStringLiteral("8")));
  window->sbtnAdauga->click();
  const int added = QueryInt("SELECT ID FROM DOCUMENTE_LAPTE WHERE TYPEOF = 2");
  ASSERT_GT(added, 0) << MessagesText() << (boxes.shown.empty() ? "" : boxes.shown.back().text);
  // After an insert the list must stand on the new document, and the edit and delete that follow
  // rely on it: both act on the current row.
  EXPECT_EQ(window->Module().GetID(), added);
  scripts.push_back(Fill({}, QStringLiteral("9")));
  window->sbtnModifica->click();
  EXPECT_EQ(QueryInt("SELECT QTY FROM DOCUMENTE_LAPTE WHERE ID = " + N(added)), 9);
  window->sbtnSterge->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DOCUMENTE_LAPTE WHERE ID = " + N(added)), 0);
  EXPECT_FALSE(window->sbtnRaport->isEnabled());
  window->close();
  // No event loop runs between these steps, so pending deferred deletes are delivered by hand. A
  // closed window waiting for one is then gone before the next is opened.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  struct Case {
    int role;
    bool vendor;
    bool change;
    bool remove;
  };
  // Role 2 may add, change and delete, role 3 may not delete, and role 4 may do none of these.
  // Role 5 is tried with the vendor flag and gets everything.
  for (const Case& c : {Case{2, false, true, true}, Case{3, false, true, false}, Case{4, false, false, false},
                        Case{5, true, true, true}}) {
    SCOPED_TRACE(c.role);
    // The role is set before the window opens, so the buttons are read from a window opened under
    // that role.
    SetRole(c.role, c.vendor);
    auto* w = OpenByAction<TfrmDocumenteLapte>("actDocumenteLapte");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->sbtnAdauga->isEnabled(), c.change);
    EXPECT_EQ(w->sbtnModifica->isEnabled(), c.change);
    EXPECT_EQ(w->sbtnSterge->isEnabled(), c.remove);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace bovaris::testing
