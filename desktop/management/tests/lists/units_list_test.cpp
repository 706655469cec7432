// The management list and edit frameworks through a units-of-measure list and
// dialog on the farm's test server, as a user meets them: buttons, filters,
// inactivation, the dialog's save, the small windows; a picture of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "core/testing/qt_test_application.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/tests/shell_doubles.h"
#include "desktop/management/edit/hbdb_modify.h"
#include "desktop/management/lists/hbdb_info.h"
#include "desktop/management/lists/hbdb_lists.h"
#include "desktop/management/lists/option_controls.h"
#include "desktop/management/lists/selection_frames.h"
#include "desktop/management/options/management_options.h"
#include "desktop/management/tests/management_world.h"
#include "desktop/widgets/core_ui_functions.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {
namespace {

using mgtest::World;
using testing::TMessageKind;
using testing::TRecordingMessageBoxes;

// Exercises the management lists and edit dialogs through a small units-of-measure pair, then the
// filters, selection frames, document checks and option controls by themselves. The two unit
// classes supply only the table, the fields and the SQL, while their base classes do the locating,
// saving, inactivating and remembering of filters. The fixture replaces the message boxes with a
// recorder, so messages are compared as text and do not stop the test. Since the tests share one
// database, several of them first delete the rows or options they depend on.
bool SavePicture(QWidget& w, const QString& name) {
  const QString folder = QStringLiteral(BOVARIS_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  w.resize(900, 520);
  w.show();
  QApplication::processEvents();
  return w.grab().save(folder + "/" + name + ".png");
}

// The unit's dialog: name and other information.
class TUnitModify : public TfrmHBDB_CustomModify {
 public:
  TUnitModify() {
    SetTABLE_NAME("UNITS_OF_MEASURE");
    // The edits get the client panel as their Qt parent, which deletes them with the dialog. The
    // raw pointers are kept only for access and must not be deleted.
    edNAME = new TDBEdit(pClient);
    edNAME->setObjectName(QStringLiteral("edNAME"));
    // The data source and field name tie the edit to the row being edited, so text typed in it is
    // what the save writes.
    edNAME->SetDataSource(dsLocal);
    edNAME->SetDataField("NAME");
    edOTHER = new TDBEdit(pClient);
    edOTHER->SetDataSource(dsLocal);
    edOTHER->SetDataField("OTHER_INFO");
    clientLayout->addWidget(edNAME);
    clientLayout->addWidget(edOTHER);
  }
  TDBEdit* edNAME;
  TDBEdit* edOTHER;
};

// The units list: name and other information searched, status filter.
class TUnitsList : public TfrmHBDB_MasterData {
 public:
  TUnitsList() {
    // The object name is also the key under which the window's filters are stored, in capitals, as
    // FRMHBDB_UM_TEST. Renaming the window loses the remembered filters.
    setObjectName(QStringLiteral("frmHBDB_UM_TEST"));
    MASTER_NAME = "Unitati de masura";
    TABLE_NAME = "UNITS_OF_MEASURE";
    for (const char* l :
         {"SELECT UM.ID, UM.NAME, UM.OTHER_INFO, UM.EVENT_DELETED, UM.IDUSER_DELETED",
          "FROM UNITS_OF_MEASURE UM", "WHERE ((1 = 1)", "", "", "", "", "", ")", "", "ORDER BY UM.NAME"})
      qMain().SQL().Add(l);
  }
  std::unique_ptr<TfrmHBDB_CustomModify> CreateModifyForm() override {
    return std::make_unique<TUnitModify>();
  }
  void SetSQLQuery() override {
    // Closed first, because the SQL is about to change and the new text takes effect only when the
    // query is opened again.
    qMain().Close();
    const std::string text = frmFilterText->FILTER_TEXT();
    // The opening bracket here and the closing one below depend on the same condition. If only one
    // of them were written, the brackets would not balance and the query would fail.
    SetFilterOpenBracket(&qMain(), !Trim(text).empty(), 3);
    SetFilterLikeAnd(&qMain(), "UM.NAME", text, 4);
    SetFilterLikeOr(&qMain(), "UM.OTHER_INFO", text, 5);
    SetFilterCloseBracket(&qMain(), !Trim(text).empty(), 6);
    qMain().SQL().Set(7, frmFilterStatus->GetSQL_FILTER_MDATA("UM"));
    // The line comes after the bracket that holds the filters, so an included row passes whatever
    // they say. An id of 500 gives OR (UM.ID = 500), and -1 leaves the line blank.
    qMain().SQL().Set(9, INCLUDED_ID > 0 ? FormatMsg("OR (UM.ID = %d)", {std::to_string(INCLUDED_ID)}) : "");
    qMain().Open();
  }
};

class ManagementWindows : public ::testing::Test {
 protected:
  ManagementWindows() {
    // Qt needs the application object before the first widget is created, and the tests create
    // widgets straight away.
    EnsureApplication();
    World();
    TShellServices s = ShellServices();
    // Saved before the recorder is put in. The destructor restores it, otherwise the global
    // services would keep a pointer to the boxes member after the fixture is gone.
    fOld = s;
    s.messages = &boxes;
    SetShellServices(s);
    // Loads the options afresh, because an earlier test may have changed the table and reloaded
    // them with its own values.
    GetManagementOptions().Setup(ManagementRemoteDB, true);
  }
  ~ManagementWindows() override { SetShellServices(fOld); }
  TRecordingMessageBoxes boxes;

 private:
  TShellServices fOld;
};

TEST_F(ManagementWindows, ButtonsFollowTheRowAndInactivationKeepsItInView) {
  // A window restores its remembered filters on set-up. A text left by an earlier run could hide
  // the unit that this test looks for.
  World().Sql("DELETE FROM USER_OPTIONS");
  World().Sql("INSERT INTO UNITS_OF_MEASURE (ID, NAME, IDUSER_CREATED) VALUES (500, 'Tona', 1)");
  TUnitsList w;
  w.Setup();
  w.LocateDocument(500);
  EXPECT_EQ(w.windowTitle(), "MASTER DATA - UNITATI DE MASURA");
  EXPECT_EQ(w.labelINFO_MASTER_DATA->text(), "MASTER DATA - UNITATI DE MASURA");
  // An active row: add, edit, inactivate; no delete.
  EXPECT_TRUE(w.bbtnAdd->isEnabled());
  EXPECT_TRUE(w.bbtnEdit->isEnabled());
  EXPECT_TRUE(w.bbtnInactivare->isEnabled());
  // Deletion takes two steps: a row has to be inactivated first, and only then does the button
  // become available.
  EXPECT_FALSE(w.bbtnDelete->isEnabled());
  EXPECT_EQ(w.bbtnInactivare->text(), "Inactivare");
  SavePicture(w, "management_units_list");

  // Inactivated: the status filter shows active rows, yet this one stays in view.
  w.bbtnInactivare->click();
  EXPECT_EQ(boxes.Of(TMessageKind::Confirm),
            std::vector<std::string>{"Sunteti sigur ca doriti sa inactivati acesta inregistrare?"});
  // The refresh after inactivation keeps the row as the included one, so the window still stands
  // on it although the status filter now excludes it.
  EXPECT_EQ(w.RECORD_ID(), 500);
  EXPECT_EQ(World().Text("SELECT IDUSER_DELETED FROM UNITS_OF_MEASURE WHERE ID = 500"), "1");
  EXPECT_FALSE(w.bbtnEdit->isEnabled());
  EXPECT_TRUE(w.bbtnDelete->isEnabled());
  EXPECT_EQ(w.bbtnInactivare->text(), "Activare");
  // Another row, then back: the inactive row is listed only as the included one.
  w.INCLUDED_ID = -1;
  w.FilterClicked();
  // Without the included row the same filter no longer finds the unit, which shows that only the
  // inclusion had kept it in view.
  EXPECT_FALSE(w.qMain().Locate("ID", TVariant(500), 0));
  w.LocateDocument(500);
  EXPECT_EQ(w.RECORD_ID(), 500);

  // Deleted after confirmation.
  boxes.Clear();
  w.bbtnDelete->click();
  EXPECT_EQ(boxes.Of(TMessageKind::Confirm),
            std::vector<std::string>{"Sunteti sigur ca doriti sa stergeti acesta inregistrare?"});
  EXPECT_EQ(World().Text("SELECT COUNT(*) FROM UNITS_OF_MEASURE WHERE ID = 500"), "0");

  // The filters are remembered for the window when it closes.
  w.frmFilterText->SetFILTER_TEXT("kg");
  w.frmFilterStatus->SetSTATUS(2);
  w.close();
  // Tag 200 holds the text and tag 201 the status, one row each for this window.
  EXPECT_EQ(
      World().Rows("SELECT SENDER, OPTION_TAG, VALUE_CONTROL FROM USER_OPTIONS ORDER BY OPTION_TAG"),
      (std::vector<testing::TServerRow>{{"FRMHBDB_UM_TEST", "200", "kg"}, {"FRMHBDB_UM_TEST", "201", "2"}}));
  // A second window with the same object name has to start with the stored filters, which proves
  // that they are read back as well as written.
  TUnitsList again;
  again.Setup();
  EXPECT_EQ(again.frmFilterText->FILTER_TEXT(), "kg");
  EXPECT_EQ(again.frmFilterStatus->STATUS(), 2);
}

TEST_F(ManagementWindows, AnEmptyListAnswersNoRowSelected) {
  World().Sql("DELETE FROM USER_OPTIONS");
  TUnitsList w;
  w.Setup();
  w.frmFilterText->SetFILTER_TEXT("nu exista asa ceva");
  // The text is set from code, so the key press is what applies it.
  QTest::keyClick(w.frmFilterText->edFilter, Qt::Key_Return);
  EXPECT_EQ(w.RECORD_ID(), -1);
  EXPECT_FALSE(w.IS_RECORD_VALID());
  // Both commands are called directly, past their buttons, and each has to notice the missing row.
  // That is why the same message is expected twice.
  w.EditClicked();
  w.DeleteClicked();
  EXPECT_EQ(boxes.Of(TMessageKind::Info),
            (std::vector<std::string>{"Nu este selectata nici o inregistrare!",
                                      "Nu este selectata nici o inregistrare!"}));
  // Escape empties the filter and lists again.
  QTest::keyClick(w.frmFilterText->edFilter, Qt::Key_Escape);
  EXPECT_GT(w.RECORD_ID(), 0);
}

TEST_F(ManagementWindows, ANewRowTakesItsKeyFromTheGenerator) {
  TUnitsList w;
  w.Setup();
  // GEN_ID with a step of 0 reads the generator without advancing it, so the next key is its value
  // plus 1. This holds as long as nothing else takes a key before the save.
  const int next = std::stoi(World().Text("SELECT GEN_ID(UNITS_OF_MEASURE_GEN, 0) + 1 FROM RDB$DATABASE"));
  // AddClicked does not return while the dialog is open. The timer is set beforehand and fires
  // inside the dialog's own event loop, where it can type and save.
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<TUnitModify*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    SavePicture(*d, "management_unit_dialog");
    d->edNAME->setFocus();
    QTest::keyClicks(d->edNAME, "Sac");
    d->buttons.btnSave->click();
  });
  w.AddClicked();
  EXPECT_EQ(w.INCLUDED_ID, next);
  EXPECT_EQ(w.RECORD_ID(), next);
  EXPECT_EQ(World().Text("SELECT NAME || ' ' || IDUSER_CREATED FROM UNITS_OF_MEASURE WHERE ID = " +
                         std::to_string(next)),
            "Sac 1");
  // An id without a row opens a new row too; a duplicate name is refused and the dialog stays open.
  TUnitModify d;
  d.Setup(987654);
  // The same name was saved a few lines above, so the save is bound to be refused as a duplicate.
  d.edNAME->setText("Sac");
  d.SaveClicked();
  EXPECT_NE(d.result(), QDialog::Accepted);
  ASSERT_FALSE(boxes.Of(TMessageKind::Warning).empty());
  // rfind with position 0 tests for a prefix. The rest of the message is left out of the
  // comparison.
  EXPECT_EQ(boxes.Of(TMessageKind::Warning).back().rfind("Datele NU au fost salvate!!!\r\n", 0), 0u);
}

TEST_F(ManagementWindows, EnterSavesOnlyWithTheOption) {
  // Deleting and inserting leaves exactly one row for this tag whatever was there before. The 0
  // has to be written out, since without a row the option takes its default, which is on.
  World().Sql("DELETE FROM OPTIONS_MANAGEMENT WHERE OPTION_TAG = 101");
  World().Sql(
      "INSERT INTO OPTIONS_MANAGEMENT (OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED) VALUES (101, '0', 1)");
  // The options are kept in memory, so a change in the table has no effect until they are loaded
  // again. The same is done after the update below.
  GetManagementOptions().Setup(ManagementRemoteDB, true);
  {
    TUnitModify d;
    d.Setup(-1);
    d.show();
    d.edNAME->setFocus();
    QTest::keyClicks(d.edNAME, "Bax");
    QTest::keyClick(d.edNAME, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(World().Text("SELECT COUNT(*) FROM UNITS_OF_MEASURE WHERE NAME = 'Bax'"), "0");
  }
  World().Sql("UPDATE OPTIONS_MANAGEMENT SET VALUE_CONTROL = '1' WHERE OPTION_TAG = 101");
  GetManagementOptions().Setup(ManagementRemoteDB, true);
  TUnitModify d;
  d.Setup(-1);
  d.show();
  d.edNAME->setFocus();
  QTest::keyClicks(d.edNAME, "Bax");
  QTest::keyClick(d.edNAME, Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // Exactly one row shows that Enter saved this time and that the first dialog had stored nothing.
  EXPECT_EQ(World().Text("SELECT COUNT(*) FROM UNITS_OF_MEASURE WHERE NAME = 'Bax'"), "1");
}

TEST_F(ManagementWindows, DateFilterOfTheLastSevenDays) {
  TfrmBovarisFilterRecordsByDate f;
  int changes = 0;
  // The date of today is passed in, so the expected range does not depend on the day of the run.
  f.Setup(
      dselLAST_7, [&] { ++changes; }, EncodeDate(2024, 3, 15));
  EXPECT_EQ(changes, 0);  // set-up fires nothing
  // 15 March less 7 days is 8 March. Both ends belong to the range, as the SQL below shows with
  // its two inclusive comparisons, so it covers eight dates.
  EXPECT_EQ(f.EVENT_BEGIN(), EncodeDate(2024, 3, 8));
  EXPECT_EQ(f.EVENT_END(), EncodeDate(2024, 3, 15));
  EXPECT_EQ(f.GetSQL_FILTER("MI", "INT_DOC_DATE"),
            "AND ((MI.INT_DOC_DATE >= '2024-03-08') AND (MI.INT_DOC_DATE <= '2024-03-15'))");
  // The user types another end and leaves the edit.
  f.edEVENT_END->lineEdit()->setText("20.03.2024");
  // Setting the text from code does not move the focus, so the check made on leaving the edit is
  // called explicitly. It takes over the new date and reports a single change.
  f.edEVENT_END->Valid();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(f.EVENT_END(), EncodeDate(2024, 3, 20));

  TfrmBovarisFilterRecordsByStatus s;
  // Set up for documents, the filter starts at status 1, which lists the open ones.
  s.SetupAsDOCUMENT([] {});
  EXPECT_EQ(s.cbStatus->itemText(1), "Deschise");
  EXPECT_EQ(s.GetSQL_FILTER_DOCUMENT("MI"), "AND MI.EVENT_CLOSED IS NULL");
  s.SetSTATUS(2);
  EXPECT_EQ(s.GetSQL_FILTER_DOCUMENT("MI"), "AND MI.EVENT_CLOSED IS NOT NULL");
  s.SetSTATUS(0);
  EXPECT_EQ(s.GetSQL_FILTER_DOCUMENT("MI"), "");
  // A value outside the list falls back to 1 and is not kept, so a bad stored option cannot leave
  // the filter without a valid choice.
  s.SetSTATUS(9);
  EXPECT_EQ(s.STATUS(), 1);
}

// A quote typed in the supplier filter reaches the query only as a bound value.
TEST_F(ManagementWindows, SupplierFilterWithAQuote) {
  auto& w = World();
  // Also removes the suppliers 800 to 919 of an earlier run, whose ids the block below inserts
  // again.
  w.Sql("DELETE FROM SUPPLIERS WHERE ID >= 700");
  w.Sql("INSERT INTO SUPPLIERS (ID, NAME, IDUSER_CREATED) VALUES (701, 'Ferma O''Brien', 1)");
  w.Sql("INSERT INTO SUPPLIERS (ID, NAME, IDUSER_CREATED) VALUES (702, 'Agro Brien', 1)");
  // The names run from Furnizor 1000 to Furnizor 1119. With four digits each, their order as text
  // is also their numeric order, so the first by name is known to be 1000.
  w.Sql(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 120) DO BEGIN"
      " INSERT INTO SUPPLIERS (ID, NAME, IDUSER_CREATED) VALUES (800 + :I, 'Furnizor ' || (1000 + :I), 1);"
      " I = I + 1; END END");
  auto row = CreateXDataset(ManagementRemoteDB);
  // The query returns no row and serves only to give the columns. The frame needs a row in edit to
  // write the chosen supplier to, which the Insert provides.
  row->SQL().Add("SELECT * FROM MANAGEMENT_INTRARI WHERE ID = -1");
  row->Open();
  row->Insert();
  TDataSource source(row.get());
  TfrmBovarisSelectFurnizor f;
  f.Setup(&source, "IDSUPPLIER");
  f.edFilter->setText("O'Brien");
  QTest::keyClick(f.edFilter, Qt::Key_Return);
  EXPECT_EQ(f.qLocal().SQL().Strings(6).find("Brien"), std::string::npos) << f.qLocal().SQL().Strings(6);
  ASSERT_FALSE(f.qLocal().IsEmpty());
  // Agro Brien lacks the quote, so finding just the one supplier shows that the quote was searched
  // for as typed.
  EXPECT_EQ(f.FURNIZOR_SELECTED(), "Ferma O'Brien");
  EXPECT_EQ(f.qLocal().RecordCount(), 1);
  // At most the first 100 of the 120 by name.
  f.edFilter->setText("Furnizor");
  QTest::keyClick(f.edFilter, Qt::Key_Return);
  EXPECT_EQ(f.qLocal().RecordCount(), 100);
  EXPECT_EQ(f.FURNIZOR_SELECTED(), "Furnizor 1000");
  // Nothing chosen: the warning.
  EXPECT_FALSE(f.Validate());
  EXPECT_EQ(boxes.Of(TMessageKind::Warning).back(), "Selectati furnizorul!");
  // The inserted receipt was only a holder for the field and is dropped without reaching the
  // table.
  row->Cancel();
}

TEST_F(ManagementWindows, DocumentOperationChecks) {
  const struct {
    int kind, operation;
    bool query;
  } cases[] = {{1, docopCLOSE, false},  {1, docopREOPEN, true},   {4, docopDELETE, true},
               {32, docopCLOSE, true},  {32, docopDELETE, false}, {34, docopREOPEN, false},
               {80, docopCLOSE, false}, {50, docopDELETE, false}};
  // The query flag says whether a check exists for that kind and operation. Kind 1, for example,
  // has one for reopening but none for closing, while kind 32 has one for closing and none for
  // deleting.
  for (const auto& c : cases)
    EXPECT_EQ(GetDocumentValidationSQL(c.kind, c.operation, 7).empty(), !c.query)
        << c.kind << " " << c.operation;
  EXPECT_EQ(GetDocumentValidationSQL(2, docopREOPEN, 7), "SELECT * FROM GET_M_INTRARE_ALLOCATIONS(7)");
  EXPECT_EQ(GetDocumentValidationSQL(31, docopCLOSE, 9), "SELECT * FROM GET_WRONG_LINES_M_IESIRE_SOURCE(9)");

  // An exit whose source receipt is open: the rows are shown and the close refused.
  auto& w = World();
  // EVENT_CLOSED is not given, so this receipt is open. The exit 7201 below names it as its
  // source, which is what must block the closing of the exit.
  w.Sql(
      "INSERT INTO MANAGEMENT_INTRARI (ID, TYPEOF, IDDOCUMENT_TYPEOF, EXT_DOC_TYPEOF, EXT_DOC_DATE, "
      "EXT_DOC_NUMBER,"
      " INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED) VALUES (7101, 1, 1, 1, '2024-03-01', 'F', "
      "'2024-03-01', 'R', 1)");
  w.Sql(
      "INSERT INTO MANAGEMENT_IESIRI (ID, TYPEOF, IDDOCUMENT_TYPEOF, ID_DOCUMENT_SOURCE, INT_DOC_DATE,"
      " INT_DOC_NUMBER, IDUSER_CREATED) VALUES (7201, 32, 8, 7101, '2024-03-02', 'C', 1)");
  std::string shown;
  TfrmHBDB_DATASET_VIEW::OnShowModal = [&](TfrmHBDB_DATASET_VIEW& v) {
    shown = v.windowTitle().toStdString() + " | " + v.labelMESSAGE->text().toStdString();
    SavePicture(v, "management_dataset_view");
  };
  EXPECT_FALSE(ValidateDocumentOperation(32, docopCLOSE, 7201));
  EXPECT_EQ(shown, "Validare document | Documentul nu poate fi inchis. Corectati liniile de mai jos.");
  // Emptied so that the next check can tell a view that was not shown from the one shown before.
  shown.clear();
  EXPECT_TRUE(ValidateDocumentOperation(1, docopREOPEN, 7101));  // no closed consumption from it
  EXPECT_EQ(shown, "");
  // The hook refers to the local text, so it has to be cleared before this test ends.
  TfrmHBDB_DATASET_VIEW::OnShowModal = nullptr;
}

// One row: caption, message, an empty line, the names and the row; UTF-8 with BOM, tabs.
TEST_F(ManagementWindows, DatasetViewSavesATextFile) {
  const std::string file = World().dir.File("verificare.txt");
  // Stands in for the file dialog, which would otherwise wait for a user. The path lies in the
  // test world's own folder.
  TfrmHBDB_DATASET_VIEW::ChooseFileName = [&](QWidget*) { return file; };
  TfrmHBDB_DATASET_VIEW::OnShowModal = [](TfrmHBDB_DATASET_VIEW& v) { v.btnSaveTXT->click(); };
  EXPECT_TRUE(TfrmHBDB_DATASET_VIEW::ShowIfNotEmpty("Verificare unitati", "Unitatea Țarc",
                                                    "SELECT ID, NAME FROM UNITS_OF_MEASURE WHERE ID = 1"));
  // A query without rows shows no view and answers false. The save hook is still set, so a view
  // appearing here would overwrite the file read below.
  EXPECT_FALSE(
      TfrmHBDB_DATASET_VIEW::ShowIfNotEmpty("x", "y", "SELECT ID FROM UNITS_OF_MEASURE WHERE ID = -5"));
  TfrmHBDB_DATASET_VIEW::OnShowModal = nullptr;
  // Opened as binary so that the line ends are compared as the written CR and LF, without
  // translation by the platform.
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "\xEF\xBB\xBFVerificare unitati\r\nUnitatea Țarc\r\n\r\nID\tNAME\r\n1\tBuc\r\n");
}

TEST_F(ManagementWindows, SmallWindowsAndTheScanListChooser) {
  TfrmRemoteStatus status;
  status.Setup();
  EXPECT_EQ(status.windowTitle(), "Stare conexiune la distanta");
  EXPECT_TRUE(status.btnRetry->isHidden());
  SavePicture(status, "management_remote_status");

  // The first chooser needs an empty table, so that saving has no row to take.
  World().Sql("DELETE FROM SCAN_CODE_LISTS");
  TfrmHBDB_SelectionScanListe empty;
  empty.Setup();
  empty.SaveClicked();
  EXPECT_NE(empty.result(), QDialog::Accepted);
  EXPECT_EQ(boxes.Of(TMessageKind::Warning).back(), "Nu este selectata nici o inregistrare!");
  // The refusal is expected twice, as a warning to the user and as an entry in the debug log.
  EXPECT_EQ(boxes.Of(TMessageKind::DebugLog).back(), "Nu este selectata nici o inregistrare!");

  World().Sql("INSERT INTO SCAN_CODE_LISTS (ID, NAME) VALUES (31, 'Lot A')");
  World().Sql("INSERT INTO SCAN_CODE_LIST_ITEMS (IDLISTA, SCAN_CODE) VALUES (31, 'RO1')");
  TfrmHBDB_SelectionScanListe chooser;
  chooser.Setup();
  SavePicture(chooser, "management_scan_lists");
  // No row was picked by hand. The chooser stands on the only list, 31, and takes that one.
  chooser.SaveClicked();
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
  EXPECT_EQ(chooser.ID(), 31);
  EXPECT_EQ(chooser.qMain().FieldByName("TOTAL_SCANAT").AsInteger(), 1);
  EXPECT_EQ(chooser.qMain().FieldByName("TOTAL_ANIMALE").AsInteger(), 0);

  // The input base never closes with OK by itself.
  TfrmHBDB_InputData input;
  input.Setup();
  input.SaveClicked();
  EXPECT_NE(input.result(), QDialog::Accepted);
  SavePicture(input, "management_input_data");
}

// Controls bound to options by their Tag, the combo fillers and a window's value.
TEST_F(ManagementWindows, ControlsShowAndSaveTheirOptions) {
  auto& w = World();
  // Both tables are emptied so that each tag below either has the row inserted here or none at
  // all, and the comparison of USER_OPTIONS can expect a single row.
  w.Sql("DELETE FROM OPTIONS_MANAGEMENT");
  w.Sql("DELETE FROM USER_OPTIONS");
  w.Sql(
      "INSERT INTO OPTIONS_MANAGEMENT (OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED) VALUES (110, 'Ferma', 1)");
  w.Sql("INSERT INTO OPTIONS_MANAGEMENT (OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED) VALUES (202, '1', 1)");
  QWidget form;
  form.setObjectName(QStringLiteral("frmOptiuni"));
  // The three controls sit inside a group box and not directly on the form, so loading has to go
  // down through nested containers to reach them.
  auto* box = new QGroupBox(&form);
  auto* enter = new QCheckBox(box);
  SetControlTag(enter, 101);
  auto* name = new QLineEdit(box);
  SetControlTag(name, 110);
  auto* price = new QComboBox(box);
  // The combo is filled and set to 2 first, so the stored value 1 has an item to select and
  // visibly replaces the starting choice.
  FillComboPRICE_TYPEOF(price, 2);
  SetControlTag(price, 202);
  auto* day = new QLineEdit(QStringLiteral("initial"), &form);
  SetControlTag(day, 402);  // neither a row nor a default
  TUniversalQuery q(ManagementRemoteDB);
  q.SQL().Add("SELECT * FROM OPTIONS_MANAGEMENT WHERE OPTION_TAG > 100");
  q.Open();
  LoadControlsFromOptions(q, &form);
  EXPECT_TRUE(enter->isChecked());  // the default "1"
  EXPECT_EQ(name->text(), "Ferma");
  EXPECT_EQ(price->currentText(), "pret cu TVA");
  // With neither a stored value nor a default, the control keeps the text it was created with.
  EXPECT_EQ(day->text(), "initial");

  name->setText("Ferma Noua");
  // The option is found by the control's Tag, 110, while the user option below takes its tag from
  // the argument and its sender from the name of the form.
  SaveControlOptionManagement(ManagementRemoteDB, name);
  SaveUserOptionControl(ManagementRemoteDB, 200, name);
  EXPECT_EQ(w.Text("SELECT VALUE_CONTROL FROM OPTIONS_MANAGEMENT WHERE OPTION_TAG = 110"), "Ferma Noua");
  EXPECT_EQ(w.Rows("SELECT SENDER, OPTION_TAG, VALUE_CONTROL FROM USER_OPTIONS"),
            (std::vector<testing::TServerRow>{{"FRMOPTIUNI", "200", "Ferma Noua"}}));

  // An id of -1 selects the first item, but an id that is not in the list, such as 9, leaves
  // nothing selected.
  SelectComboItemByID(price, -1);
  EXPECT_EQ(price->currentIndex(), 0);
  SelectComboItemByID(price, 9);
  EXPECT_EQ(price->currentIndex(), -1);
  QComboBox docs;
  FillComboDocumentType(&docs, 32);
  EXPECT_EQ(docs.count(), 14);
  EXPECT_EQ(docs.currentText(), "Iesire consum");
  // An editable combo may hold text typed by the user, so the filler must not replace its items.
  // The one item added here has to remain the only one.
  QComboBox editable;
  editable.setEditable(true);
  editable.addItem(QStringLiteral("x"));
  FillComboPRODUCT_TYPEOF(&editable, 1);
  EXPECT_EQ(editable.count(), 1);  // left alone
}

}  // namespace
}  // namespace bovaris
