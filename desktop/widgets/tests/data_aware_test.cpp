// Data-aware edits bound to a live query: typing, posting, cancelling,
// committing and rolling back retaining, and the lookup combo's type-ahead.
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <cmath>

#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"
#include "desktop/widgets/program_style.h"
#include "desktop/widgets/tests/widgets_test_support.h"

namespace bovaris {
namespace {

using testing::DialogRecorder;
using testing::FarmDatabaseTest;
using testing::SaveScreenshot;

// The one breed row that the first fixture edits. The tests count on it holding "Bruna" with
// ISACTIV 1 when they start, and TearDown writes those values back.
constexpr const char* kBreed =
    "SELECT ID, DENUMIRE, COD_RASA, ISACTIV, ORDERINDEX, GRUP_RASA, IDGLOBAL FROM RASE WHERE ID = 1009";

// Binds four controls to one row through a single TDataSource, so typing into one control changes
// the state, and with it the colours, of the others too. The tests type into the controls, drive
// the source with Post, Cancel, CommitRetaining or RollbackRetaining, and then compare the
// control, the query's field and the stored row.
class DataAwareEditTest : public FarmDatabaseTest {
 protected:
  void SetUp() override {
    FarmDatabaseTest::SetUp();
    query = Query(kBreed);
    // The query is opened inside this transaction, which then stays open for the test's posts,
    // commits and rollbacks.
    transaction->StartTransaction();
    query->Open();
    source = std::make_unique<TDataSource>(query.get());
    form = std::make_unique<QWidget>();
    auto* layout = new QFormLayout(form.get());
    name = new TDBEdit(form.get());
    order = new TDBEdit(form.get());
    active = new TDBCheckBox(form.get());
    group = new TDBMemo(form.get());
    layout->addRow("Denumire", name);
    layout->addRow("Ordine", order);
    layout->addRow("Activ", active);
    layout->addRow("Grup", group);
    // A control needs both a source and a field name. The four share the source but have a field
    // of their own, so Post and Cancel act on the row as a whole.
    name->SetDataSource(source.get());
    name->SetDataField("DENUMIRE");
    order->SetDataSource(source.get());
    order->SetDataField("ORDERINDEX");
    active->SetDataSource(source.get());
    active->SetDataField("ISACTIV");
    group->SetDataSource(source.get());
    group->SetDataField("GRUP_RASA");
    form->show();
  }
  void TearDown() override {
    // Users go before what they use: the form with its bound controls, then the source, then the
    // query the source was built on. Another order would leave a control or the source holding a
    // pointer to a destroyed object.
    form.reset();
    source.reset();
    query.reset();
    // Work still pending is dropped first. A rollback cannot undo what a test has already
    // committed, so the update below puts the row back to its starting values for the next test.
    if (transaction->InTransaction()) transaction->Rollback();
    Exec(
        "UPDATE RASE SET DENUMIRE = 'Bruna', ORDERINDEX = NULL, ISACTIV = 1, GRUP_RASA = NULL WHERE ID = "
        "1009");
    FarmDatabaseTest::TearDown();
  }

  std::unique_ptr<TIB_Query> query;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<QWidget> form;
  // The form owns these controls as their Qt parent. The pointers are for access only and dangle
  // once TearDown has reset the form.
  TDBEdit* name = nullptr;
  TDBEdit* order = nullptr;
  TDBCheckBox* active = nullptr;
  TDBMemo* group = nullptr;
};

TEST_F(DataAwareEditTest, ShowsTheRowAndFollowsTheStateWithColours) {
  EXPECT_EQ(name->text().toStdString(), "Bruna");
  EXPECT_TRUE(active->isChecked());
  EXPECT_EQ(source->IBState(), dssBrowse);
  std::vector<int> states;
  QObject::connect(source.get(), &TDataSource::stateChanged, [&](int s) { states.push_back(s); });
  // A single typed letter is enough to take the source from browse to edit; the test does not call
  // Edit() itself.
  QTest::keyClicks(name, "X");
  EXPECT_EQ(source->IBState(), dssEdit);
  // The number behind the constant is checked as well, so renumbering the enum fails here even if
  // the names still match.
  EXPECT_EQ(static_cast<int>(dssEdit), 4);
  EXPECT_EQ(name->palette().color(QPalette::Base), DataStateColors().edit);
  source->Cancel();
  EXPECT_EQ(source->IBState(), dssBrowse);
  // Typing one letter and cancelling gives exactly two notifications, edit and then browse. A
  // repeated signal for the same state would make this list longer and fail.
  EXPECT_EQ(states, (std::vector<int>{dsEdit, dsBrowse}));
  source->Insert();
  EXPECT_EQ(source->IBState(), dssInsert);
  EXPECT_EQ(static_cast<int>(dssInsert), 5);
  // The colour is read from a control that nobody typed into, which shows that the state reaches
  // the bound controls through the source and not through their own key events.
  EXPECT_EQ(order->palette().color(QPalette::Base), DataStateColors().insert);
  SaveScreenshot(form.get(), "data_aware_edits_insert");
  source->Cancel();
}

// Unchecked, checked, disabled and focused controls are told apart at a
// glance, also while their row is inserted (the options' state colours stay).
TEST_F(DataAwareEditTest, StatesOfTheControlsAreToldApart) {
  source->Insert();
  ASSERT_EQ(source->IBState(), dssInsert);
  QApplication::processEvents();
  // Asks the style where it draws the indicator, then reads the pixel in the middle of that
  // rectangle from a fresh picture of the control. The picture is taken anew on each call, so the
  // result follows the current check state.
  auto centreOfBox = [&] {
    QStyleOptionButton option;
    option.initFrom(active);
    const QRect box = active->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, active);
    return active->grab().toImage().pixelColor(box.center());
  };
  // The state is set outright instead of toggled, so the test does not depend on what the inserted
  // row put into the box.
  active->setChecked(false);
  const QColor unchecked = centreOfBox();
  // Lightness runs from 0 to 255, so a limit of 230 accepts a slightly tinted white but not a box
  // filled with a strong state colour.
  EXPECT_GT(unchecked.lightness(), 230) << "an empty box stays white: " << unchecked.name().toStdString();
  SaveScreenshot(active, "state_checkbox_unchecked");
  // Whole pictures are compared, not just the middle pixel, so a tick that happens to miss the
  // centre still counts as a difference. This one must be taken before the box is checked.
  const QImage uncheckedImage = active->grab().toImage();
  active->setChecked(true);
  EXPECT_NE(active->grab().toImage(), uncheckedImage) << "checked and unchecked differ";
  SaveScreenshot(active, "state_checkbox_checked");
  // The row's state colour shows around the box.
  EXPECT_EQ(active->palette().color(QPalette::Window), DataStateColors().insert);
  // An enabled edit in the insert colour, a disabled one grey.
  auto inside = [](QWidget* w) { return w->grab().toImage().pixelColor(w->width() - 6, w->height() / 2); };
  // The sample lies 6 pixels in from the right edge at half height, past the frame: for an edit
  // 200 wide and 24 high that is pixel (194, 12).
  const QColor enabled = inside(order);
  EXPECT_EQ(enabled, DataStateColors().insert);
  SaveScreenshot(order, "state_edit_enabled");
  order->setEnabled(false);
  const QColor disabled = inside(order);
  EXPECT_NE(disabled, enabled);
  // The expected grey comes from the style's standard palette, because the edit's own palette is
  // recoloured by the row's state.
  EXPECT_EQ(disabled, order->style()->standardPalette().color(QPalette::Disabled, QPalette::Base));
  SaveScreenshot(order, "state_edit_disabled");
  order->setEnabled(true);
  // The focused edit has a frame in a colour of its own.
  form->activateWindow();
  // A widget reports focus only while its window is active, so the window is activated first and
  // the events are processed before the check. Without them the assertion below could fail before
  // any colour was compared.
  name->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(name->hasFocus());
  // Column 1 at half height falls on the frame, not on the background inside it.
  const QColor frame = name->grab().toImage().pixelColor(1, name->height() / 2);
  EXPECT_EQ(frame, TProgramStyle::FocusColour()) << frame.name().toStdString();
  SaveScreenshot(name, "state_edit_focused");
  // Moving the focus away must take the frame colour with it; otherwise two edits could look
  // focused at once.
  order->setFocus();
  QApplication::processEvents();
  EXPECT_NE(name->grab().toImage().pixelColor(1, name->height() / 2), TProgramStyle::FocusColour());
  SaveScreenshot(form.get(), "state_controls_insert");
  source->Cancel();
}

TEST_F(DataAwareEditTest, TypedValuesArePostedAndCommittedToTheDatabase) {
  // With the old text selected, the first key replaces it. Without this the new name would be
  // mixed with "Bruna".
  name->selectAll();
  QTest::keyClicks(name, "Bruna Alpina");
  order->selectAll();
  QTest::keyClicks(order, "1x2");  // the letter is refused by the number edit
  // The row starts with ISACTIV 1, so one click unchecks the box and 0 is expected in the database
  // below.
  active->click();
  group->selectAll();
  QTest::keyClicks(group, "munte");
  EXPECT_EQ(order->text().toStdString(), "12");
  // nothing was left: the post writes what the edits hold
  source->Post();
  // Post writes the row within the open transaction and the retaining commit makes it permanent,
  // while the query stays usable for the form that is pictured at the end.
  source->CommitRetaining();
  EXPECT_EQ(Scalar("SELECT DENUMIRE FROM RASE WHERE ID = 1009"), "Bruna Alpina");
  EXPECT_EQ(Scalar("SELECT ORDERINDEX FROM RASE WHERE ID = 1009"), "12");
  EXPECT_EQ(Scalar("SELECT ISACTIV FROM RASE WHERE ID = 1009"), "0");
  EXPECT_EQ(Scalar("SELECT GRUP_RASA FROM RASE WHERE ID = 1009"), "munte");
  SaveScreenshot(form.get(), "data_aware_edits_posted");
}

TEST_F(DataAwareEditTest, CancelRestoresTheEditsAndLeavesTheDatabase) {
  // The name is read from the database before the edit, so the comparison at the end is with what
  // was really stored.
  const std::string before = Scalar("SELECT DENUMIRE FROM RASE WHERE ID = 1009");
  name->selectAll();
  QTest::keyClicks(name, "Altceva");
  active->click();
  EXPECT_FALSE(active->isChecked());
  // Cancel gives up the whole row: both the retyped name and the clicked box must return, although
  // they belong to different controls.
  source->Cancel();
  EXPECT_EQ(name->text().toStdString(), before);
  EXPECT_TRUE(active->isChecked());
  // A commit would carry along whatever the cancelled edit had left behind. Finding the old name
  // after it shows that nothing was pending.
  source->CommitRetaining();
  EXPECT_EQ(Scalar("SELECT DENUMIRE FROM RASE WHERE ID = 1009"), before);
}

TEST_F(DataAwareEditTest, EscapeGivesBackTheFieldsValue) {
  name->selectAll();
  QTest::keyClicks(name, "Gresit");
  // Escape puts the field's value back into this edit. Unlike the previous test, it does so
  // without a call to Cancel() on the source.
  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_EQ(name->text().toStdString(), "Bruna");
}

TEST_F(DataAwareEditTest, RollbackRetainingForgetsAPostedRow) {
  name->selectAll();
  QTest::keyClicks(name, "Temporar");
  // The posted name is in the transaction but not committed, so the query shows "Temporar" until
  // the rollback. After that both the query's field and the edit must be back at "Bruna", without
  // the query being reopened by the test.
  source->Post();
  EXPECT_EQ(query->FieldByName("DENUMIRE").AsString(), "Temporar");
  source->RollbackRetaining();
  EXPECT_EQ(query->FieldByName("DENUMIRE").AsString(), "Bruna");
  EXPECT_EQ(name->text().toStdString(), "Bruna");
  EXPECT_TRUE(transaction->InTransaction());  // the context is kept
}

TEST_F(DataAwareEditTest, InsertedRowIsFoundInTheDatabase) {
  // The condition is meant to match no row: the query supplies the columns for an insert and
  // nothing to edit.
  auto newRow = Query("SELECT ID, DENUMIRE, IDGLOBAL, ISACTIV FROM RASE WHERE ID = -1");
  // The test types no ID. The link draws it from the generator RASE_GEN, so the row can be posted
  // with just a name and an IDGLOBAL.
  newRow->GeneratorLinks().Add("ID=RASE_GEN");
  newRow->Open();
  // Locals are destroyed in reverse order, so the edits go first, then the source, then the query.
  // Declaring the source after the edits would break that.
  TDataSource src(newRow.get());
  TDBEdit edName, edGlobal;
  edName.SetDataSource(&src);
  edName.SetDataField("DENUMIRE");
  edGlobal.SetDataSource(&src);
  edGlobal.SetDataField("IDGLOBAL");
  src.Insert();
  QTest::keyClicks(&edName, "Rasa Noua");
  QTest::keyClicks(&edGlobal, "TEST_RASA_NOUA");
  src.Post();
  src.CommitRetaining();
  const std::string id = Scalar("SELECT ID FROM RASE WHERE IDGLOBAL = 'TEST_RASA_NOUA'");
  // An empty id would leave the last statement ending in "WHERE ID = ", so the test stops here
  // instead.
  ASSERT_FALSE(id.empty());
  // The generated key has to be known in the client's row too, not just in the table.
  EXPECT_EQ(std::to_string(newRow->FieldByName("ID").AsInteger()), id);
  EXPECT_EQ(Scalar("SELECT DENUMIRE FROM RASE WHERE ID = " + id), "Rasa Noua");
}

TEST_F(DataAwareEditTest, ReadOnlySourceRefusesTyping) {
  // The refusal comes from the source, not from the edit: the key neither starts an edit nor
  // changes the text.
  source->SetReadOnly(true);
  QTest::keyClicks(name, "Z");
  EXPECT_EQ(source->IBState(), dssBrowse);
  EXPECT_EQ(name->text().toStdString(), "Bruna");
}

TEST_F(DataAwareEditTest, ARefusedValueShowsTheErrorAndKeepsTheRowEditing) {
  // Records the dialogs so that the test can inspect them.
  DialogRecorder dialogs;
  auto q = Query("SELECT ID, DATANASTERII, IDGLOBAL FROM ANIMALE WHERE ID = -1");
  q->Open();
  TDataSource src(q.get());
  TDBEdit born;
  born.SetDataSource(&src);
  born.SetDataField("DATANASTERII");
  src.Insert();
  QTest::keyClicks(&born, "31.02.2024");
  // February has no 31st, so the typed text cannot become a field value. UpdateData() reports this
  // with false and exactly one warning.
  EXPECT_FALSE(born.DataLink().UpdateData());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, TDialogKind::Warning);
  // The second attempt needs no new Insert(): the row is still being inserted after the refusal,
  // so a valid date can simply be typed over the bad one. It is read day first, giving 1 March
  // 2024.
  born.clear();
  QTest::keyClicks(&born, "01.03.2024");
  EXPECT_TRUE(born.DataLink().UpdateData());
  EXPECT_EQ(q->FieldByName("DATANASTERII").AsDateTime(), EncodeDate(2024, 3, 1));
  src.Cancel();
}

// ---------------------------------------------------------------- lookup combo

class LookupComboTest : public FarmDatabaseTest {
 protected:
  // Sets up two queries with different roles. The breeds fill the list, while the animal's IDRASA
  // receives the key of the chosen breed.
  void SetUp() override {
    FarmDatabaseTest::SetUp();
    // The animal is written before the test's transaction starts, so the rollback in TearDown does
    // not remove it and it has to be deleted there.
    Exec(
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, IDRASA, IDGLOBAL) "
        "VALUES (500, 0, 1, 'RO100', 1009, 'LOOKUP_TEST_500')");
    transaction->StartTransaction();
    animal = Query("SELECT ID, COD_ANIMAL, IDRASA FROM ANIMALE WHERE ID = 500");
    // The order matters to the type-ahead: among several names that fit the typed letters, the
    // first in name order is taken.
    breeds = Query("SELECT ID, DENUMIRE FROM RASE ORDER BY DENUMIRE");
    animal->Open();
    breeds->Open();
    animalSource = std::make_unique<TDataSource>(animal.get());
    breedSource = std::make_unique<TDataSource>(breeds.get());
    form = std::make_unique<QWidget>();
    auto* layout = new QFormLayout(form.get());
    label = new QLabel(form.get());
    combo = new TIB_NorvaLookupCombo(form.get());
    layout->addRow("Rasa", combo);
    layout->addRow(label);
    // KeyField and the display field belong to the breed list; the key source and key field name
    // where the choice is written. With IDRASA 1009 the combo therefore shows "Bruna".
    combo->KeyField = "ID";
    combo->SetDataSource(breedSource.get());
    combo->SetDisplayField("DENUMIRE");
    combo->SetKeySource(animalSource.get());
    combo->SetKeyDataField("IDRASA");
    combo->SearchStringField = "DENUMIRE";
    combo->SearchIntegerField = "ID";
    combo->SearchLabel = label;
    // The combo's search depends on this dataset being edited. While it browses, typed keys are
    // ignored.
    combo->MasterDataset = animal.get();
    form->show();
  }
  void TearDown() override {
    // The form goes before the sources and the sources before their queries. The rollback then
    // ends any pending change to animal 500 before the delete.
    form.reset();
    animalSource.reset();
    breedSource.reset();
    animal.reset();
    breeds.reset();
    transaction->Rollback();
    Exec("DELETE FROM ANIMALE WHERE ID = 500");
    FarmDatabaseTest::TearDown();
  }
  // Reads the animal's field, not the combo, so a test sees whether the choice really reached the
  // row, even before a Post.
  int Key() { return animal->FieldByName("IDRASA").AsInteger(); }

  std::unique_ptr<TIB_Query> animal, breeds;
  std::unique_ptr<TDataSource> animalSource, breedSource;
  std::unique_ptr<QWidget> form;
  TIB_NorvaLookupCombo* combo = nullptr;
  QLabel* label = nullptr;
};

TEST_F(LookupComboTest, ShowsTheBoundKeysRow) { EXPECT_EQ(combo->currentText().toStdString(), "Bruna"); }

TEST_F(LookupComboTest, TypeAheadFindsTextAndDigitsAndWritesTheKey) {
  // Without this the animal would be browsing and the typed letters would have no effect.
  animalSource->Edit();
  QTest::keyClicks(combo, "ho");
  EXPECT_EQ(combo->LastSearchField(), "DENUMIRE");
  EXPECT_EQ(combo->currentText().toStdString(), "Holstein");
  EXPECT_EQ(Key(), 1015);
  EXPECT_EQ(label->text().toStdString(), "Search ...   ho");
  // Escape clears, Backspace on an empty text keeps it empty
  QTest::keyClick(combo, Qt::Key_Escape);
  // The text has to be empty before the digits follow. Otherwise they would be added to "ho", and
  // "ho1033" is no breed ID.
  EXPECT_TRUE(combo->SearchText().isEmpty());
  QTest::keyClick(combo, Qt::Key_Backspace);
  EXPECT_TRUE(combo->SearchText().isEmpty());
  // digits search the integer field for the whole text typed
  QTest::keyClicks(combo, "1033");
  EXPECT_EQ(combo->LastSearchField(), "ID");
  EXPECT_EQ(combo->currentText().toStdString(), "Montbelliarde");
  EXPECT_EQ(Key(), 1033);
  SaveScreenshot(form.get(), "lookup_combo_type_ahead");
  animalSource->Post();
  animalSource->CommitRetaining();
  EXPECT_EQ(Scalar("SELECT IDRASA FROM ANIMALE WHERE ID = 500"), "1033");
}

// The kind of the last key selects the field, a letter the name and a digit the ID, but the text
// typed so far is kept. So "b" followed by "1" looks for "b1" among the IDs, not for 1.
TEST_F(LookupComboTest, TheSearchedFieldFollowsTheLastKey) {
  animalSource->Edit();
  QTest::keyClicks(combo, "b");
  EXPECT_EQ(combo->LastSearchField(), "DENUMIRE");
  EXPECT_EQ(Key(), 1014);  // "Baltata neagra", the first in name order
  QTest::keyClicks(combo, "1");
  EXPECT_EQ(combo->LastSearchField(), "ID");
  EXPECT_EQ(combo->SearchText().toStdString(), "b1");
  EXPECT_EQ(Key(), 1014);  // "b1" is no breed id: nothing moves
  animalSource->Cancel();
}

TEST_F(LookupComboTest, NoSearchWhileTheMasterBrowses) {
  // The same keys find Holstein when the animal is being edited. Here they are not even collected,
  // and the key stays 1009.
  QTest::keyClicks(combo, "ho");
  EXPECT_TRUE(combo->SearchText().isEmpty());
  EXPECT_EQ(Key(), 1009);
}

TEST_F(LookupComboTest, EnteringTheComboClearsTheSearch) {
  animalSource->Edit();
  QTest::keyClicks(combo, "ab");
  // The handler is called directly, so the test does not depend on real focus changes. It must
  // empty both the search text and the label that shows it.
  combo->DoSearchEnter();
  EXPECT_TRUE(combo->SearchText().isEmpty());
  EXPECT_TRUE(label->text().isEmpty());
  animalSource->Cancel();
}

TEST_F(LookupComboTest, EscapeKeepsTheTextWithoutClearOnEsc) {
  combo->ClearOnEsc = false;
  animalSource->Edit();
  QTest::keyClicks(combo, "br");
  QTest::keyClick(combo, Qt::Key_Escape);
  EXPECT_EQ(combo->SearchText().toStdString(), "br");
  // Return does not end the search either: the text survives both keys when ClearOnEsc is off.
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(combo->SearchText().toStdString(), "br");
  animalSource->Cancel();
}

TEST_F(LookupComboTest, ChoosingARowWritesItsKey) {
  animalSource->Edit();
  // The position depends on the sorted list, so it is looked up by name. findText() gives -1 for a
  // missing name, which the assertion catches.
  const int row = combo->findText("Wagyu");
  ASSERT_GE(row, 0);
  combo->setCurrentIndex(row);
  // Qt sends activated() for a choice made by the user, not for setCurrentIndex(), so the signal
  // is sent by hand to stand for the click.
  emit combo->activated(row);
  EXPECT_EQ(Key(), 1048);
  animalSource->Cancel();
  // Cancelling puts the old key back into the row, and the combo has to follow it to the breed of
  // key 1009.
  EXPECT_EQ(combo->currentText().toStdString(), "Bruna");
}

}  // namespace
}  // namespace bovaris

// ---------------------------------------------------------------- data-aware date edit

namespace bovaris {
namespace {

// Binds a date edit and a plain edit to one animal born on 17 May 2020. That date is the starting
// point for the texts, the calendar month and the values expected after a cancel.
class DataAwareDateEditTest : public FarmDatabaseTest {
 protected:
  void SetUp() override {
    FarmDatabaseTest::SetUp();
    // Written before the transaction starts, so TearDown deletes the row itself after rolling
    // back.
    Exec(
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, DATANASTERII, IDGLOBAL) "
        "VALUES (600, 0, 1, 'RO600', '2020-05-17', 'DATE_TEST_600')");
    transaction->StartTransaction();
    animal = Query("SELECT ID, COD_ANIMAL, DATANASTERII FROM ANIMALE WHERE ID = 600");
    animal->Open();
    source = std::make_unique<TDataSource>(animal.get());
    form = std::make_unique<QWidget>();
    auto* layout = new QFormLayout(form.get());
    born = new TIB_norvaDateEdit(form.get());
    other = new TDBEdit(form.get());
    layout->addRow("Data nasterii", born);
    layout->addRow("Cod", other);
    born->SetDataSource(source.get());
    born->SetDataField("DATANASTERII");
    other->SetDataSource(source.get());
    other->SetDataField("COD_ANIMAL");
    form->show();
    // Focus is given to widgets of the active window, and the first test sets the focus before it
    // types.
    QApplication::setActiveWindow(form.get());
  }
  void TearDown() override {
    // The edits are released before their source and the source before its query, since each
    // refers to the next.
    form.reset();
    source.reset();
    animal.reset();
    if (transaction->InTransaction()) transaction->Rollback();
    Exec("DELETE FROM ANIMALE WHERE ID = 600");
    FarmDatabaseTest::TearDown();
  }
  std::unique_ptr<TIB_Query> animal;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<QWidget> form;
  TIB_norvaDateEdit* born = nullptr;
  TDBEdit* other = nullptr;
};

TEST_F(DataAwareDateEditTest, ShowsTypesAndPostsTheDate) {
  EXPECT_EQ(born->text().toStdString(), "17.05.2020");
  int changes = 0;
  QObject::connect(born, &TIB_norvaDateEdit::OnChange, [&] { ++changes; });
  born->setFocus();
  born->selectAll();
  // Both "/" and "." pass as separators. Dropping "a", "-" and "x" leaves "1/03.2021", and the
  // source is already in edit although this text is not yet reported as a change.
  QTest::keyClicks(born, "1a/0-3.2021x");  // letters and "-" are refused
  EXPECT_EQ(born->text().toStdString(), "1/03.2021");
  EXPECT_EQ(source->IBState(), dssEdit);
  EXPECT_EQ(changes, 0);  // nine characters: not complete yet
  born->clear();
  QTest::keyClicks(born, "01.03.2021");
  EXPECT_GE(changes, 1);  // ten characters that read as a date
  EXPECT_FALSE(born->IsNullDate());
  EXPECT_EQ(born->Date(), EncodeDate(2021, 3, 1));
  SaveScreenshot(form.get(), "db_date_edit");
  source->Post();
  source->CommitRetaining();
  // Extracting the parts avoids any dependence on how the database formats a date. Numbers come
  // without leading zeros, hence "2021-3" and not "2021-03".
  EXPECT_EQ(Scalar("SELECT EXTRACT(YEAR FROM DATANASTERII) || '-' || EXTRACT(MONTH FROM DATANASTERII) FROM "
                   "ANIMALE WHERE ID = 600"),
            "2021-3");
}

TEST_F(DataAwareDateEditTest, ValidationOnLeavingUsesTheRange) {
  DialogRecorder dialogs;
  born->DateMin = EncodeDate(2020, 1, 1);
  born->DateMax = EncodeDate(2020, 12, 31);
  struct Case {
    const char* text;
    bool valid;
  } const cases[] = {
      {"15.06.2020", true},  {"01.01.2021", false}, {"31.12.2019", false},
      {"31.02.2020", false}, {" . / ", true},  // nothing but separators: empty
  };
  // ValidateEdit() checks the text only while the row is being edited. Left in browse, the refused
  // cases below would pass as valid.
  source->Edit();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Emptied for each case, so the count is of this text's dialogs alone. The two range cases lie
    // just one day outside: 01.01.2021 after the maximum and 31.12.2019 before the minimum.
    dialogs.shown.clear();
    born->setText(c.text);
    EXPECT_EQ(born->ValidateEdit(), c.valid);
    EXPECT_EQ(dialogs.shown.size(), c.valid ? 0u : 1u);
    if (!c.valid) {
      EXPECT_EQ(dialogs.shown[0].text, "Date or Time invalid. Please check imput!");
    }
  }
  source->Cancel();
  born->setText("99.99.9999");
  EXPECT_TRUE(born->ValidateEdit());  // not editing: nothing to check
}

TEST_F(DataAwareDateEditTest, CalendarChoiceAndNowThroughTheEllipsis) {
  born->EllipsisClick();
  ASSERT_TRUE(born->Calendar()->isVisible());
  // The calendar opens on the month of the field's date, not on the current month.
  EXPECT_EQ(born->Calendar()->ShownYear(), 2020);
  EXPECT_EQ(born->Calendar()->ShownMonth(), 5);
  SaveScreenshot(born->Calendar(), "db_date_edit_calendar");
  // May 2020 starts on a Friday: the 20th is on button 4 + 19
  born->Calendar()->ChooseButton(4 + 19);
  // Choosing a day starts the edit by itself and writes straight into the field; the test has not
  // called Edit().
  EXPECT_EQ(source->IBState(), dssEdit);
  EXPECT_EQ(animal->FieldByName("DATANASTERII").AsDateTime(), EncodeDate(2020, 5, 20));
  EXPECT_EQ(born->text().toStdString(), "20.05.2020");
  born->EllipsisClick();
  born->Calendar()->ChooseNull();
  EXPECT_TRUE(animal->FieldByName("DATANASTERII").IsNull());
  EXPECT_TRUE(born->IsNullDate());
  // with the calendar open, the button writes now into the field
  born->EllipsisClick();
  // The same button does two things: the click before this one opened the calendar, and this one,
  // finding it open, takes the current time and closes it.
  born->EllipsisClick();
  EXPECT_FALSE(born->Calendar()->isVisible());
  // The whole part of a TDateTime counts days and the fraction is the time of day. Rounding both
  // down compares the day, since the clock has moved on between the two readings.
  EXPECT_EQ(std::floor(animal->FieldByName("DATANASTERII").AsDateTime()), std::floor(Now()));
  // None of the three choices was posted, so one cancel goes back past them to the stored date.
  source->Cancel();
  EXPECT_EQ(born->text().toStdString(), "17.05.2020");
  // a read-only edit opens nothing
  born->setReadOnly(true);
  born->EllipsisClick();
  EXPECT_FALSE(born->Calendar()->isVisible());
}

TEST_F(DataAwareDateEditTest, OldDatesOfBoundEditsAreConfirmed) {
  source->Edit();
  // The last day before 1970, set through the field and not typed, so the check has to look at the
  // value the bound edit holds.
  animal->FieldByName("DATANASTERII").SetAsDateTime(EncodeDate(1969, 12, 31));
  // This recorder answers the question with no, which makes the check return false.
  DialogRecorder no(false);
  EXPECT_FALSE(ConfirmOldDateEdits(form.get()));
  ASSERT_EQ(no.shown.size(), 1u);
  EXPECT_EQ(no.shown[0].kind, TDialogKind::Confirmation);
  source->Cancel();
  // The earlier question is forgotten first, so an empty list proves that the restored date of
  // 2020 raises none.
  no.shown.clear();
  EXPECT_TRUE(ConfirmOldDateEdits(form.get()));
  EXPECT_TRUE(no.shown.empty());
}

}  // namespace
}  // namespace bovaris
