// The group and condition dialogs on their own: checks, the database's
// refusal of a duplicate name, the quick-add opener of the lookups.
#include <QComboBox>
#include <QToolButton>

#include "desktop/registers/lactation_groups/loturi_animale.h"
#include "desktop/registers/lactation_groups/tests/groups_test_support.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

// Runs the group and condition dialogs without a parent window and checks both the dialog's
// outcome and the rows left in the tables. Where a test creates a dialog itself, it fills the
// fields, clicks save and reads result(). Where the quick-add function creates it, a callback
// queued in scripts beforehand plays the user while the dialog is open. Refusals come from three
// places: the dialog's own checks, the database, and an exception thrown during setup.
class GroupDialogsTest : public GroupsFixture {};

TEST_F(GroupDialogsTest, GroupChecksRefuseAnEmptyNameAndAMissingKind) {
  struct Case {
    const char* name;
    QString nume;
    QString kind;
    std::string warning;
  };
  for (const Case& c :
       {Case{"no name", QString(), QStringLiteral("Localizare"), kIntroduceDenumirea},
        Case{"blank name", QStringLiteral("   "), QStringLiteral("Localizare"), kIntroduceDenumirea},
        Case{"no kind", QStringLiteral("Grajd"), QString(), kSelectatiTipulDeLot}}) {
    SCOPED_TRACE(c.name);
    shell->messages.Clear();
    TfrmLoturiAnimaleModify dialog;
    dialog.Setup(dssInsert, -1);
    dialog.show();
    // An empty value means the field is left untouched, as a user would leave it, while the three
    // blanks are really typed and must count as no name.
    if (!c.nume.isEmpty()) Type(dialog.edNume, c.nume);
    if (!c.kind.isEmpty()) Pick(dialog.cbTypeOf, c.kind);
    dialog.sbtnSave->click();
    EXPECT_EQ(Texts(TMessageKind::Warning), std::vector<std::string>{c.warning});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.Cancel();
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_ANIMALE"), 0);
  }
}

TEST_F(GroupDialogsTest, ADuplicateNameIsRefusedByTheDatabaseAndTheDialogStaysOpen) {
  Exec("INSERT INTO LOTURI_ANIMALE (ID, NUME, TYPEOF, IDGLOBAL) VALUES (0, 'Grajd', 1, 'g1')");
  // Has to exist before the save, since it collects the message shown when the database refuses
  // the row.
  ShownDialogs shown;
  TfrmLoturiAnimaleModify dialog;
  dialog.Setup(dssInsert, -1);
  dialog.show();
  Type(dialog.edNume, "Grajd");
  // The kind differs from that of the existing group, so the refusal rests on the name alone.
  Pick(dialog.cbTypeOf, "Furajare(manuala)");
  dialog.sbtnSave->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(shown.shown.size(), 1u);
  // Checks the beginning of the text only; what follows the fixed sentence is left open.
  EXPECT_EQ(shown.shown[0].text.rfind(kDateleNuAuFostSalvate, 0), 0u) << shown.shown[0].text;
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_ANIMALE"), 1);
  dialog.Cancel();
}

TEST_F(GroupDialogsTest, EditingKeepsTheKindFixed) {
  Exec("INSERT INTO LOTURI_ANIMALE (ID, NUME, TYPEOF, IDGLOBAL) VALUES (0, 'Grajd', 1, 'g1')");
  // Reads the id back instead of assuming the 0 given in the insert, so the test holds whatever id
  // the row has.
  const int id = QueryInt("SELECT ID FROM LOTURI_ANIMALE");
  TfrmLoturiAnimaleModify dialog;
  dialog.Setup(dssEdit, id);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Modificare");
  EXPECT_FALSE(dialog.cbTypeOf->isEnabled());
  EXPECT_EQ(dialog.cbTypeOf->currentText(), "Localizare");
  Type(dialog.edNume, "Grajd nou");
  dialog.sbtnSave->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetResultID(), id);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_ANIMALE WHERE NUME = 'Grajd nou' AND TYPEOF = 1"), 1);
}

TEST_F(GroupDialogsTest, QuickAddOpensTheGroupDialogWithTheLookupsKind) {
  ASSERT_TRUE(IsQuickAddBuilt(kLoturiAnimaleModify));
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    bool kindLocked = true;
    QString shownKind;
    // The name carries the kind, because a second group with the same name would be refused.
    const QString nume = QStringLiteral("Lot rapid %1").arg(kind);
    // Queued before AddLotAnimale, which does not return until the dialog is closed. The locals
    // captured by reference are therefore still alive when it runs.
    scripts.push_back([&](QDialog& aDialog) {
      // The cast to a reference throws if some other dialog was opened.
      auto& dialog = dynamic_cast<TfrmLoturiAnimaleModify&>(aDialog);
      kindLocked = !dialog.cbTypeOf->isEnabled();
      shownKind = dialog.cbTypeOf->currentText();
      Type(dialog.edNume, nume);
      SaveScreenshot(&aDialog, "frmLoturiAnimaleModify_quick_add");
      dialog.sbtnSave->click();
      return dialog.result();
    });
    int id = -1;
    EXPECT_TRUE(AddLotAnimale(id, kind));
    EXPECT_TRUE(kindLocked);
    EXPECT_EQ(shownKind.toStdString(), kind == 1 ? "Localizare" : "Furajare(manuala)");
    EXPECT_GT(id, 0);
    EXPECT_EQ(QueryInt("SELECT TYPEOF FROM LOTURI_ANIMALE WHERE ID = " + std::to_string(id)), kind);
  }
  // Cancelled: shown, no new id.
  scripts.push_back([](QDialog& aDialog) {
    dynamic_cast<TfrmLoturiAnimaleModify&>(aDialog).sbtnCancelClick();
    return int(QDialog::Rejected);
  });
  int id = -1;
  // True here does not mean that a group was added: a cancelled dialog returns it as well, so a
  // caller has to look at the id.
  EXPECT_TRUE(AddLotAnimale(id, 1));
  EXPECT_EQ(id, -1);
}

TEST_F(GroupDialogsTest, AConditionNeedsAGroup) {
  for (int lot : {0, -1}) {
    TfrmLA_ConditionModify dialog;
    try {
      dialog.SetupInsert(lot);
      // Reached when SetupInsert accepts the group, which would otherwise let the test pass
      // without any exception.
      ADD_FAILURE() << "no error for group " << lot;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), kInvalidLot);
    }
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LA_CONDITIONS"), 0);
}

}  // namespace
}  // namespace bovaris::testing
