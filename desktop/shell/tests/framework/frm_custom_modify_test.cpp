// The edit-dialog protocol on a sample dialog over the counties table.
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris::testing {
namespace {

// A county dialog as the registers build theirs.
class TfrmSampleJudeteModify : public TfrmCustomModifyBovaris {
 public:
  TfrmSampleJudeteModify() {
    edNume = new TDBEdit(pClient);
    edNume->setObjectName(QStringLiteral("edNume"));
    // The edit is bound to the dialog's data source before the query is opened, and shows the row
    // once Setup has opened it.
    edNume->SetDataSource(dsLocal);
    edNume->SetDataField("NUME");
    edCod = new TDBEdit(pClient);
    edCod->setObjectName(QStringLiteral("edCod"));
    edCod->SetDataSource(dsLocal);
    edCod->SetDataField("COD");
    btnPick = new QPushButton(QStringLiteral("..."), pClient);
    btnPick->setObjectName(QStringLiteral("btnPick"));
    // Counting the clicks shows whether Enter reached the button or was taken by the dialog first.
    connect(btnPick, &QPushButton::clicked, this, [this] { ++pickClicks; });
    ClientForm()->addRow(QStringLiteral("Nume"), edNume);
    ClientForm()->addRow(QStringLiteral("Cod"), edCod);
    ClientForm()->addRow(QString(), btnPick);
    resize(360, 160);
  }

  void Setup(int aTypeOf, int aID) override {
    // Runs first because the lines below read fID and fInternalState, which it prepares.
    TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
    // Everything the dialog reads and writes goes through this one transaction, so a cancel or a
    // failed save can undo it as a whole.
    RestartTransaction(ibtLocal);
    qLocal.SQL().SetText("SELECT * FROM JUDETE WHERE ID = :ID");
    qLocal.ParamByName("ID").SetAsInteger(fID);
    // Ties the ID field to a generator, which is why the insert branch below sets no ID itself.
    qLocal.GeneratorLinks().SetText("ID=JUDETE_GEN");
    qLocal.Open();
    if (fInternalState == dssEdit) {
      qLocal.Edit();
    } else {
      qLocal.Insert();
      // A new row needs its global key and its dirty mark from the dialog, as no edit on the form
      // fills them.
      qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
      qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
    }
  }

  bool Validate() override {
    ++validateCalls;
    // The switch forces a refusal with a filled name; an empty name is refused in any case.
    if (refuse || qLocal.FieldByName("NUME").AsString().empty()) {
      ShowDialog(TDialogKind::Warning, QStringLiteral("Completati numele judetului!"), this);
      return false;
    }
    return true;
  }

  // Posts the row, then commits. An exception on the way leaves the commit undone and passes to
  // the dialog, which shows it and stays open. The two failure switches raise at different
  // moments: failInDatabase during the post, failAfterPost between the post and the commit.
  bool Save() override {
    ++saveCalls;
    // A row with the key of another is refused by the database.
    if (failInDatabase) {
      // The row's own ID is kept aside before the taken one replaces it, so that a later attempt
      // can put it back.
      ownID = qLocal.FieldByName("ID").AsInteger();
      qLocal.FieldByName("ID").SetAsInteger(kTakenID);
    } else if (ownID > 0) {
      // On the retry after a refused key the row gets its own ID again; without this it would
      // collide with 9100 once more.
      qLocal.FieldByName("ID").SetAsInteger(ownID);
    }
    qLocal.Post();
    // The row is already written in the transaction here but not committed, so the dialog has to
    // undo it.
    if (failAfterPost) throw std::runtime_error("Eroare dupa scriere");
    fResultID = qLocal.FieldByName("ID").AsInteger();
    // The retaining commit makes the row permanent and keeps the transaction's context, so the
    // query is not cut off from it.
    ibtLocal.CommitRetaining();
    return true;
  }

  TDBEdit* edNume = nullptr;
  TDBEdit* edCod = nullptr;
  QPushButton* btnPick = nullptr;  // takes Enter itself when it has the focus
  int pickClicks = 0;
  bool refuse = false;
  bool failAfterPost = false;
  bool failInDatabase = false;
  int ownID = 0;
  // A failing save borrows this ID, so the test that uses it must first see to it that such a row
  // exists.
  static constexpr int kTakenID = 9100;
  int validateCalls = 0;
  int saveCalls = 0;
};

class CustomModifyTest : public ShellDatabaseFixture {
 protected:
  // Setup opens the query before the window appears. Making the window active and letting events
  // run is needed for focus, and with it the typed keys, to work as they do for a user.
  std::unique_ptr<TfrmSampleJudeteModify> NewDialog(int aState, int aID) {
    auto dialog = std::make_unique<TfrmSampleJudeteModify>();
    dialog->Setup(aState, aID);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QCoreApplication::processEvents();
    return dialog;
  }
  // Types into an edit as a user does (the edit keeps the focus).
  static void Type(TDBEdit* aEdit, const QString& aText) {
    aEdit->setFocus();
    QTest::keyClicks(aEdit, aText);
  }
  int CountJudete(const std::string& aNume) {
    return QueryInt("SELECT COUNT(*) FROM JUDETE WHERE NUME = '" + aNume + "'");
  }
};

TEST_F(CustomModifyTest, TypedValuesAreSavedWithTheSaveButtonAndWithEnter) {
  ShownDialogs dialogs;
  struct Case {
    const char* nume;
    bool withEnter;
  };
  for (const Case c : {Case{"Bihor", false}, Case{"Cluj", true}}) {
    SCOPED_TRACE(c.nume);
    auto dialog = NewDialog(dssInsert, -1);
    EXPECT_EQ(dialog->windowTitle(), "Adaugare");
    // The code goes in first so that the focus ends in the name, the field whose pending text is
    // being tested.
    Type(dialog->edCod, "BH");
    // The name is typed and not left: the save writes it all the same.
    Type(dialog->edNume, QString::fromUtf8(c.nume));
    if (c.withEnter) {
      SaveScreenshot(dialog.get(), "frmCustomModify_insert");
      QTest::keyClick(dialog->edNume, Qt::Key_Return);
    } else {
      dialog->sbtnSave->click();
    }
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_GT(dialog->GetResultID(), 0);
    // Name and code are both in the condition, so a save that lost either one finds no such row.
    EXPECT_EQ(QueryInt("SELECT ID FROM JUDETE WHERE NUME = '" + std::string(c.nume) + "' AND COD = 'BH'"),
              dialog->GetResultID());
  }
}

TEST_F(CustomModifyTest, AShownDialogPutsTheCursorInItsFirstField) {
  auto dialog = NewDialog(dssInsert, -1);
  // A second round of events, as the first field may get the focus only after the window has been
  // shown.
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->focusWidget(), dialog->edNume);
  // Typing at once goes into the first field.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Alba"));
  EXPECT_EQ(dialog->edNume->text(), QStringLiteral("Alba"));
}

TEST_F(CustomModifyTest, EnterSavesFromEveryPlaceOfTheDialogWhileTheKeyIsOn) {
  ShownDialogs dialogs;
  struct Case {
    const char* nume;
    const char* focus;  // where Enter is pressed
    bool keyOn;
    bool saved;
  };
  // With the key on, Enter saves from the button and from the dialog itself. With it off, the same
  // key in the edit or on the dialog writes nothing and leaves the dialog open.
  const Case cases[] = {{"Gorj", "button", true, true},
                        {"Dolj", "dialog", true, true},
                        {"Olt", "edit", false, false},
                        {"Mures", "dialog", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nume);
    auto dialog = NewDialog(dssInsert, -1);
    dialog->fIsKeyDown = c.keyOn;
    Type(dialog->edNume, QString::fromUtf8(c.nume));
    QWidget* target = dialog.get();
    if (std::string(c.focus) == "button") target = dialog->btnPick;
    if (std::string(c.focus) == "edit") target = dialog->edNume;
    // For the button and dialog cases this takes the focus away from the edit that was just typed
    // in.
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    if (c.keyOn) {
      EXPECT_EQ(dialog->pickClicks, 0);  // the dialog sees the key first
    }
    EXPECT_EQ(dialog->result() == QDialog::Accepted, c.saved);
    EXPECT_EQ(CountJudete(c.nume), c.saved ? 1 : 0);
    if (!c.saved) {
      EXPECT_TRUE(dialog->isVisible());
    }
  }
}

TEST_F(CustomModifyTest, CancelUndoesWhatTheDialogWroteInItsTransaction) {
  ShownDialogs dialogs;
  // The starting row is set up outside the dialog, so the cancel has an older value to come back
  // to.
  Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9002, 'Sibiu', 'SB', 'J9002')");
  auto dialog = NewDialog(dssEdit, 9002);
  // Selecting the old text first makes the typing replace it; otherwise the new name would be
  // added to "Sibiu".
  dialog->edNume->selectAll();
  Type(dialog->edNume, "Sibiul Nou");
  // A dialog posts rows of its own as the user works (its details); they
  // stay in the dialog's transaction until a save commits them.
  dialog->dsLocal->UpdateRecord();
  dialog->qLocal.Post();
  ASSERT_EQ(dialog->qLocal.FieldByName("NUME").AsString(), "Sibiul Nou");
  // The posted change is still pending at this point; without an open transaction the cancel would
  // have nothing to undo.
  ASSERT_TRUE(dialog->ibtLocal.InTransaction());

  dialog->sbtnCancel->click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // The transaction keeps its context and no longer holds the change: a
  // later commit of it writes nothing.
  ASSERT_TRUE(dialog->ibtLocal.InTransaction());
  // Reads the row again from the database, so the check does not rest on the value still held in
  // the query's buffer.
  dialog->qLocal.Refresh();
  EXPECT_EQ(dialog->qLocal.FieldByName("NUME").AsString(), "Sibiu");
  // Committing on purpose proves the point: had the change survived the cancel, this would write
  // "Sibiul Nou".
  dialog->ibtLocal.Commit();
  EXPECT_EQ(CountJudete("Sibiul Nou"), 0);
  EXPECT_EQ(CountJudete("Sibiu"), 1);
}

TEST_F(CustomModifyTest, EditingChangesTheRowAndNothingChangedClosesWithoutSaving) {
  ShownDialogs dialogs;
  Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9001, 'Alba', 'AB', 'J9001')");
  {
    auto dialog = NewDialog(dssEdit, 9001);
    EXPECT_EQ(dialog->windowTitle(), "Modificare");
    // Nothing was typed, so Save closes the dialog as accepted without calling Validate or Save.
    dialog->sbtnSave->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->validateCalls, 0);
    EXPECT_EQ(dialog->saveCalls, 0);
  }
  {
    // A new dialog on the same row, this time with a change, so the full path through Validate and
    // Save is taken.
    auto dialog = NewDialog(dssEdit, 9001);
    dialog->edNume->selectAll();
    Type(dialog->edNume, "Alba Iulia");
    SaveScreenshot(dialog.get(), "frmCustomModify_edit");
    dialog->sbtnSave->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->GetResultID(), 9001);
  }
  EXPECT_EQ(CountJudete("Alba Iulia"), 1);
  // The old name is gone, which shows that the row was changed and not copied.
  EXPECT_EQ(CountJudete("Alba"), 0);
}

TEST_F(CustomModifyTest, ValidateRefusingKeepsTheDialogAndTheValues) {
  ShownDialogs dialogs;
  auto dialog = NewDialog(dssInsert, -1);
  // The name below is filled in, so this switch is the sole reason for the refusal.
  dialog->refuse = true;
  Type(dialog->edNume, "Vaslui");
  dialog->sbtnSave->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->saveCalls, 0);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Completati numele judetului!");
  EXPECT_EQ(dialog->edNume->text(), "Vaslui");
  // The new row is still being edited, so the user can correct it without typing the values again.
  EXPECT_EQ(dialog->qLocal.State(), dssInsert);
  // Corrected, the same dialog saves.
  dialog->refuse = false;
  dialog->sbtnSave->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(CountJudete("Vaslui"), 1);
}

TEST_F(CustomModifyTest, FailingSaveShowsTheMessageKeepsTheValuesAndWritesNothing) {
  struct Case {
    const char* what;
    const char* nume;
    const char* cod;
    bool failInDatabase;
    bool failAfterPost;
  };
  // The first case fails before a row is written, the second after it. Both must look the same to
  // the user: message shown, values kept, dialog open.
  for (const Case c : {Case{"refused by the database", "Prahova", "PH", true, false},
                       Case{"failing after the row was written", "Arges", "AG", false, true}}) {
    SCOPED_TRACE(c.what);
    // This statement updates the row when ID 9100 already exists, so the second pass of the loop
    // does not fail on a duplicate key.
    Exec(
        "UPDATE OR INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9100, 'Ocupat', 'OC', 'J9100') "
        "MATCHING (ID)");
    ShownDialogs dialogs;
    auto dialog = NewDialog(dssInsert, -1);
    dialog->failAfterPost = c.failAfterPost;
    dialog->failInDatabase = c.failInDatabase;
    Type(dialog->edNume, c.nume);
    Type(dialog->edCod, c.cod);
    dialog->sbtnSave->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, TDialogKind::Warning);
    // The start of the text is compared, because what follows it is the error's own wording.
    EXPECT_EQ(dialogs.shown[0].text.rfind(std::string(kDateleNuAuFostSalvate) + "\n", 0), 0u)
        << dialogs.shown[0].text;
    EXPECT_EQ(dialog->edNume->text(), c.nume);
    EXPECT_EQ(dialog->edCod->text(), c.cod);
    // In the second case the post had already ended the insert, so the dialog must bring the query
    // back to it along with the typed values.
    EXPECT_EQ(dialog->qLocal.State(), dssInsert);
    EXPECT_EQ(dialog->qLocal.FieldByName("NUME").AsString(), c.nume);
    if (c.failAfterPost) SaveScreenshot(dialog.get(), "frmCustomModify_failed_save");
    // Corrected and saved again: one row, nothing of the failed attempt.
    dialog->failAfterPost = false;
    dialog->failInDatabase = false;
    // The code is changed as well, so the retry saves a correction and not just the old values.
    dialog->edCod->selectAll();
    Type(dialog->edCod, "OK");
    dialog->sbtnSave->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // A row left over from the failed attempt would either make this 2 or stop the second post
    // with its key.
    EXPECT_EQ(CountJudete(c.nume), 1);
  }
}

TEST_F(CustomModifyTest, CancelRollsBackAndTranslatesByLanguage) {
  ShownDialogs dialogs;
  {
    // First way out: the cancel button, with the typed name still in the edit.
    auto dialog = NewDialog(dssInsert, -1);
    Type(dialog->edNume, "Tulcea");
    dialog->sbtnCancel->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
  }
  {
    auto dialog = NewDialog(dssInsert, -1);
    Type(dialog->edNume, "Tulcea");
    QTest::keyClick(dialog->edNume, Qt::Key_Escape);  // the edit gives its value back
    // The first Escape was used up by the edit, so the dialog needs one of its own.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);    // the dialog cancels
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Either a finished transaction or a query that has left the insert is enough; both together
    // would mean that the new row is still pending.
    EXPECT_FALSE(dialog->ibtLocal.InTransaction() && dialog->qLocal.State() == dssInsert);
  }
  EXPECT_EQ(CountJudete("Tulcea"), 0);

  struct Case {
    const char* language;
    const char* insertCaption;
    const char* save;
    const char* cancel;
  };
  for (const Case c : {Case{"RO", "Adaugare", "Salvare", "Abandon"}, Case{"EN", "Insert", "Save", "Cancel"},
                       Case{"HU", "Beszúrás", "Megment", "Megszünteti"}}) {
    // The language is chosen before the dialog exists, because its caption and button texts are
    // read right after it is set up.
    SetCurrentLanguage(c.language);
    auto dialog = NewDialog(dssInsert, -1);
    EXPECT_EQ(dialog->windowTitle().toStdString(), c.insertCaption);
    EXPECT_EQ(dialog->sbtnSave->text().toStdString(), c.save);
    EXPECT_EQ(dialog->sbtnCancel->text().toStdString(), c.cancel);
  }
  // Puts the language back to its unset value, which the captions expected in the other tests rely
  // on.
  SetCurrentLanguage("");
}

}  // namespace
}  // namespace bovaris::testing
