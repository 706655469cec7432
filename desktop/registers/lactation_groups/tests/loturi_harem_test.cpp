// Harem groups: the list with its filter, the stays with their mating and
// days, the dialog's checks in order, two-step deleting with open stays
// refused, reactivating and the rights by role.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "desktop/registers/lactation_groups/loturi_harem.h"
#include "desktop/registers/lactation_groups/tests/groups_test_support.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris::testing {
namespace {

std::string N(int aValue) { return std::to_string(aValue); }

class LoturiHaremTest : public GroupsFixture {
 protected:
  ShownDialogs boxes;
  void SetUp() override {
    GroupsFixture::SetUp();
    // Operator 7 is the one that Stay and Mating write into their rows, so it is inserted before
    // any test adds those.
    Exec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDGLOBAL) "
         "VALUES (7, 'Pop', 'Ion', 'pop@ferma.ro', 'x', 'op-7')");
    // Animals 10, 20 and 30 are the ones the bulls below point to, while 1 and 2 are the ones the
    // tests put in the group. Names follow the ID: animal 10 is 'N10', which is what the window
    // later shows for bull 100.
    for (int id : {10, 20, 30, 1, 2})
      Exec("INSERT INTO ANIMALE (ID, NUME, COD_ANIMAL, MATRICOL, IDGLOBAL) VALUES (" + N(id) + ", 'N" + N(id) +
           "', 'RO" + N(id) + "', 'M" + N(id) + "', 'ga" + N(id) + "')");
    // Bulls 100, 200 for natural service; 300 is not one.
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (100, 10, 1, 't100')");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (200, 20, 1, 't200')");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (300, 30, 0, 't300')");
    // Each test starts from this one active group, 5, with bull 100; bull 200 stays free until a
    // test uses it.
    Exec("INSERT INTO LOTURI_HAREM (ID, NUME, IDTAUR, IDGLOBAL) VALUES (5, 'Lot A', 100, 'lh5')");
  }
  // aFrom and aTo go into the statement as SQL expressions, so "CURRENT_DATE - 30" is worked out
  // by the database. An empty aTo writes NULL for both the end date and the end operator, which
  // makes the stay open; otherwise both are filled.
  void Stay(int aID, int aAnimal, const std::string& aFrom, const std::string& aTo) {
    Exec("INSERT INTO MISCARI_HAREM (ID, IDANIMAL, IDLOT_HAREM, DATA_INCEPUT, IDOPERATOR_INCEPUT, DATA_SFARSIT, "
         "IDOPERATOR_SFARSIT, NUME_LOT_HAREM, IDTAUR, IDGLOBAL) VALUES (" +
         N(aID) + ", " + N(aAnimal) + ", 5, " + aFrom + ", 7, " + (aTo.empty() ? "NULL, NULL" : aTo + ", 7") +
         ", 'Lot A', 100, 'mh" + N(aID) + "')");
  }
  // aDate is an SQL expression here too. The bull is fixed at 100, the same one that Stay writes,
  // so matings and stays agree on it.
  void Mating(int aID, int aAnimal, const std::string& aDate, int aNumber) {
    Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES (" + N(aID) +
         ", " + N(aAnimal) + ", 7, 100, " + aDate + ", " + N(aNumber) + ", 'm" + N(aID) + "')");
  }
  // Chooses the bull and the name in the dialog and saves.
  static TDialogScript Fill(int aTaur, const QString& aNume) {
    // The script runs later, while the dialog is up, so it captures by value: the arguments of
    // Fill are gone by then.
    return [=](QDialog& aDialog) {
      auto& dialog = dynamic_cast<TfrmLoturiHaremModify&>(aDialog);
      if (aTaur > 0) {
        TIB_Query& q = dialog.qTaur;
        bool found = false;
        // The loop stops on the wanted bull and leaves the query there, so the FULLCOD read below
        // belongs to that row and can be picked in the combo.
        for (q.First(); !q.Eof(); q.Next())
          if (q.FieldByName("ID").AsInteger() == aTaur) {
            found = true;
            break;
          }
        EXPECT_TRUE(found) << aTaur;
        Pick(dialog.cbTaur, QString::fromStdString(q.FieldByName("FULLCOD").AsString()));
      }
      // A null QString means "leave the name as it is", while a blank one such as "  " is still
      // typed. Testing isEmpty instead would make an empty name impossible to enter.
      if (!aNume.isNull()) Type(dialog.edNume, aNume);
      dialog.sbtnSave->click();
      // A refused save leaves the result other than Accepted, so the script cancels the dialog
      // itself; the caller then sees the refusal as the result.
      if (dialog.result() != QDialog::Accepted) dialog.sbtnCancelClick();
      return dialog.result();
    };
  }
  // The IDs come in the query's own order, so a comparison also checks the sorting. The query is
  // left at its end, and callers go back with First before reading fields.
  static std::vector<int> Ids(TIB_Query& aQuery) {
    std::vector<int> ids;
    for (aQuery.First(); !aQuery.Eof(); aQuery.Next()) ids.push_back(aQuery.FieldByName("ID").AsInteger());
    return ids;
  }
};

TEST_F(LoturiHaremTest, StaysShowTheirMatingAndDays) {
  Stay(11, 1, "CURRENT_DATE - 30", "CURRENT_DATE - 20");
  Mating(51, 1, "CURRENT_DATE - 28", 1);
  Mating(52, 1, "CURRENT_DATE - 22", 2);
  Mating(53, 1, "CURRENT_DATE - 10", 3);  // after the stay
  Stay(12, 2, "CURRENT_DATE - 4", "");
  Mating(54, 2, "CURRENT_DATE - 2", 1);  // the stay is open: no mating yet
  auto* window = OpenByAction<TfrmLoturiHarem>("actLoturiHarem");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Loturi Harem");
  EXPECT_TRUE(window->rbActive->isChecked());
  EXPECT_EQ(window->lNumeLot->text(), "Lot A");
  EXPECT_EQ(window->lNumeTaur->text(), "N10");
  EXPECT_EQ(window->lRecCount->text(), "[ 1 / 1 ]");
  TIB_Query& stays = window->Module().qGetMiscariHarem;
  // The open stay, which also began later, comes before the closed one.
  ASSERT_EQ(Ids(stays), (std::vector<int>{12, 11}));
  stays.First();
  // An open stay is counted up to today: begun 4 days ago, it shows 4.
  EXPECT_EQ(stays.FieldByName("DAYSINTERVAL").AsInteger(), 4);
  EXPECT_TRUE(stays.FieldByName("NUMARMONTA").IsNull());
  stays.Next();
  // The closed stay ran from day -30 to day -20, so 10 days. Matings 1 (day -28) and 2 (day -22)
  // fall inside it and 3 (day -10) does not; the later of the two inside is shown.
  EXPECT_EQ(stays.FieldByName("DAYSINTERVAL").AsInteger(), 10);
  EXPECT_EQ(stays.FieldByName("NUMARMONTA").AsInteger(), 2);
  EXPECT_EQ(window->ibgMiscari->Model()->headerData(10, Qt::Horizontal).toString(), "Zile Interval");
  SaveScreenshot(window, "frmLoturiHarem");
}

TEST_F(LoturiHaremTest, DialogChecksInOrder) {
  // Group 6 supplies a second name and a second bull, so that both kinds of clash can be provoked.
  Exec("INSERT INTO LOTURI_HAREM (ID, NUME, IDTAUR, IDGLOBAL) VALUES (6, 'Lot B', 200, 'lh6')");
  struct Case {
    const char* name;
    int id;  // -1 adds
    int taur;
    QString nume;
    std::string warning;  // "" when saved
  };
  // Some cases break two rules at once to pin the order. "Lot B" with bull 100 clashes on the name
  // with group 6 and on the bull with group 5, and the name warning must win; a blank name
  // likewise wins over the taken bull.
  const std::vector<Case> cases{
      {"no bull", -1, 0, QStringLiteral("Lot C"), kSelectatiTaurul},
      {"no name", -1, 100, QStringLiteral("  "), kIntroduceDenumirea},
      {"name of another group", -1, 100, QStringLiteral("Lot B"), kLotHaremNumeExistent},
      {"bull of another group", -1, 200, QStringLiteral("Lot C"), kLotHaremTaurExistent},
      {"own name and bull kept", 6, 0, QStringLiteral("Lot B"), ""},
      {"bull taken by the other group", 6, 100, QString(), kLotHaremTaurExistent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell->messages.Clear();
    // No case may change the number of groups: the refused ones write nothing, and the one that is
    // saved edits group 6 in place.
    const int before = QueryInt("SELECT COUNT(*) FROM LOTURI_HAREM");
    TfrmLoturiHaremModify dialog;
    dialog.Setup(c.id > 0 ? dssEdit : dssInsert, c.id);
    scripts.push_back(Fill(c.taur, c.nume));
    const int result = RunScript(dialog);
    EXPECT_EQ(LastWarning(), c.warning);
    // The dialog must be accepted exactly when no warning is expected.
    EXPECT_EQ(result == QDialog::Accepted, c.warning.empty());
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_HAREM"), before);
  }
  // The bull list holds only bulls for natural service.
  TfrmLoturiHaremModify dialog;
  dialog.Setup(dssInsert, -1);
  std::vector<int> bulls = Ids(dialog.qTaur);
  // Sorting removes the list's own order from the check; only its content matters here. Bull 300
  // has TYPEOF 0 and must be missing.
  std::sort(bulls.begin(), bulls.end());
  EXPECT_EQ(bulls, (std::vector<int>{100, 200}));
  dialog.show();
  SaveScreenshot(&dialog, "frmLoturiHaremModify");
  dialog.Cancel();
}

TEST_F(LoturiHaremTest, ChangingTheBullWaitsForOpenStays) {
  Stay(11, 1, "CURRENT_DATE - 30", "CURRENT_DATE - 20");
  TfrmLoturiHaremModify closed;
  closed.Setup(dssEdit, 5);
  scripts.push_back(Fill(200, QString()));
  EXPECT_EQ(RunScript(closed), QDialog::Accepted) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT IDTAUR FROM LOTURI_HAREM WHERE ID = 5"), 200);
  Stay(12, 2, "CURRENT_DATE - 4", "");
  shell->messages.Clear();
  TfrmLoturiHaremModify open;
  open.Setup(dssEdit, 5);
  // Group 5 now has bull 200, so 100 is free again and the refusal can only come from the open
  // stay.
  scripts.push_back(Fill(100, QString()));
  EXPECT_EQ(RunScript(open), QDialog::Rejected);
  // Stay 11 is closed and does not count, which leaves 1.
  EXPECT_EQ(LastWarning(), LotHaremTaurInLucruMessage(1));
  EXPECT_NE(LastWarning().find("contine 1 miscari"), std::string::npos);
  EXPECT_EQ(QueryInt("SELECT IDTAUR FROM LOTURI_HAREM WHERE ID = 5"), 200);
}

TEST_F(LoturiHaremTest, DeleteInactivatesThenDeletesAndWaitsForOpenStays) {
  Stay(12, 2, "CURRENT_DATE - 4", "");
  auto* window = OpenByAction<TfrmLoturiHarem>("actLoturiHarem");
  ASSERT_NE(window, nullptr);
  window->sbtnSterge->click();
  EXPECT_EQ(LastWarning(), LotHaremInLucruMessage(1));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_HAREM WHERE ID = 5 AND DATASTERGERE IS NULL"), 1);
  // The stay is closed behind the window's back and the window is not refreshed, so the next click
  // must count the open stays anew.
  Exec("UPDATE MISCARI_HAREM SET DATA_SFARSIT = CURRENT_DATE, IDOPERATOR_SFARSIT = 7 WHERE ID = 12");
  // Inactivating under "Active" takes the group off the list.
  window->sbtnSterge->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_HAREM WHERE ID = 5 AND DATASTERGERE IS NOT NULL"), 1);
  EXPECT_EQ(window->Module().GetID(), -1);
  // The inactive group is found again under this filter, where the same button now deletes for
  // good, as its caption says.
  window->rbInactive->setChecked(true);
  ASSERT_EQ(window->Module().GetID(), 5);
  EXPECT_FALSE(window->lDataStergerii->text().isEmpty());
  EXPECT_EQ(window->Module().GetStergereCaption(), "Stergere");
  window->sbtnReactivare->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_HAREM WHERE ID = 5 AND DATASTERGERE IS NULL"), 1);
  // Under "Toate" the group stays listed whatever its state, so the two clicks below act on the
  // same row: the first inactivates, the second tries to delete.
  window->rbToate->setChecked(true);
  EXPECT_EQ(window->Module().GetStergereCaption(), "Inactivare");
  window->sbtnSterge->click();  // inactivates
  // The stay still refers to the group: the database refuses the delete.
  window->sbtnSterge->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_HAREM WHERE ID = 5"), 1);
  // With the stay gone nothing refers to the group any more, and the delete goes through.
  Exec("DELETE FROM MISCARI_HAREM");
  window->Refresh();
  window->sbtnSterge->click();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_HAREM WHERE ID = 5"), 0);
  EXPECT_EQ(window->Module().GetID(), -1);
  shell->messages.Clear();
  window->sbtnModifica->click();
  EXPECT_EQ(LastWarning(), kLotHaremInvalid);
}

TEST_F(LoturiHaremTest, AddFromTheWindowAndRightsByRole) {
  auto* window = OpenByAction<TfrmLoturiHarem>("actLoturiHarem");
  ASSERT_NE(window, nullptr);
  // The script has to be queued before the click, because the click opens the dialog.
  scripts.push_back(Fill(200, QStringLiteral("Lot Nou")));
  window->sbtnAdauga->click();
  const int added = QueryInt("SELECT ID FROM LOTURI_HAREM WHERE NUME = 'Lot Nou'");
  ASSERT_GT(added, 0) << MessagesText();
  // After adding, the window stands on the new group; bull 200 is animal 20, hence "N20" below.
  EXPECT_EQ(window->Module().GetID(), added);
  EXPECT_EQ(window->lNumeTaur->text(), "N20");
  window->close();
  // A deferred deletion waits for the event loop, so it is sent by hand to have the closed window
  // gone before the next one opens.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  struct Case {
    int role;
    bool vendor;
    bool change;
    bool remove;
  };
  // Roles 2 and 5 may do everything, 3 may add and edit but not delete, and 4 may only look.
  // Reactivating follows the right to delete, not the right to edit.
  for (const Case& c : {Case{2, false, true, true}, Case{3, false, true, false}, Case{4, false, false, false},
                        Case{5, true, true, true}}) {
    SCOPED_TRACE(c.role);
    // The role is set before the window opens, and a new window is opened for each case.
    SetRole(c.role, c.vendor);
    auto* w = OpenByAction<TfrmLoturiHarem>("actLoturiHarem");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->sbtnAdauga->isEnabled(), c.change);
    EXPECT_EQ(w->sbtnModifica->isEnabled(), c.change);
    EXPECT_EQ(w->sbtnSterge->isEnabled(), c.remove);
    EXPECT_EQ(w->sbtnReactivare->isEnabled(), c.remove);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace bovaris::testing
