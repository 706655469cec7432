// The options window over the store: saving every page, the failing save,
// "Abandon", the instance and database path changes, the dependent enabling
// and the commands; a PNG of every page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "core/text/secret_store.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/shell/options/options_binder.h"
#include "desktop/shell/options/options_window.h"
#include "desktop/shell/tests/options/options_test_support.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_grid.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris::testing {
namespace {

// Stands in for the FTP client. Each call becomes one line of text, in order, so a test compares
// the whole conversation with a single vector.
struct TFakeFtp : IOptionsFtpTester {
  void ConnectFTP(const std::string& aServer, const std::string& aUser, int aSecurity, int aPort,
                  const std::string& aPassword) override {
    calls.push_back("connect " + aServer + " " + aUser + " " + std::to_string(aSecurity) + " " +
                    std::to_string(aPort) + " " + aPassword);
    // The call is recorded before the throw, so a failed connection still leaves its "connect"
    // line and a test can see what the window calls after the error.
    if (!connectError.empty()) throw std::runtime_error(connectError);
  }
  void ChangeDirFTP(const std::string& aFolder) override { calls.push_back("cd " + aFolder); }
  void CloseFTP() override { calls.push_back("close"); }
  std::vector<std::string> calls;
  std::string connectError;
};

struct TFakeRecalculator : ILactationRecalculator {
  void RecalculeazaToateLactatiile() override { ++runs; }
  int runs = 0;
};

// Keeps one ordered log for the window's calls to its host, so the order of steps can be checked
// as well as their presence. The FTP tester and the recalculator keep their own records. The
// connection is borrowed from the fixture and set in SetUp.
struct TFakeHost : IOptionsWindowHost {
  TIB_Connection* PrimaryConnection() override { return connection; }
  void CloseAllPages() override { calls.push_back("CloseAllPages"); }
  void ApplyStateColours() override { calls.push_back("ApplyStateColours"); }
  void ResetSyncronizareTimer(int aIntervalMs, bool aEnabled) override {
    // The interval is in milliseconds: 11 minutes switched on are logged as "Timer 660000 on".
    calls.push_back("Timer " + std::to_string(aIntervalMs) + (aEnabled ? " on" : " off"));
  }
  void SetupDataModule() override { calls.push_back("SetupDataModule"); }
  void ReloadAnimalCategories() override { calls.push_back("ReloadAnimalCategories"); }
  IOptionsFtpTester* FtpTester() override { return &ftp; }
  ILactationRecalculator* LactationRecalculator() override { return &recalculator; }
  TIB_Connection* connection = nullptr;
  std::vector<std::string> calls;
  TFakeFtp ftp;
  TFakeRecalculator recalculator;
};

// Joins a store on the test database, the fake host and the window under test. The window gets the
// store by reference and the host by pointer, so it is built last and released first.
class Window : public OptionsFixture {
 protected:
  void SetUp() override {
    OptionsFixture::SetUp();
    store = NewStore();
    // The store is set up before the window is built on it. Messages are cleared at the end of
    // SetUp, so a test counts only those it causes itself.
    store->Setup();
    host.connection = connection.get();
    window = std::make_unique<TfrmOptions>(*store, &host);
    shell->messages.Clear();
  }
  void TearDown() override {
    // The window goes before the store it refers to, and both go before the base fixture is taken
    // down.
    window.reset();
    store.reset();
    OptionsFixture::TearDown();
  }

  template <typename T>
  T* Get(const std::string& aName) {
    // The cast gives null for a control of another type, so the expectation catches a wrong type
    // too and names the control.
    auto* w = qobject_cast<T*>(window->Control(aName));
    EXPECT_NE(w, nullptr) << aName;
    return w;
  }
  // click() does nothing on a disabled button, as for a user. The reinitialisation test relies on
  // this.
  void Click(const std::string& aName) { Get<QPushButton>(aName)->click(); }
  std::vector<std::string> Texts(TMessageKind aKind) { return shell->messages.Of(aKind); }

  std::unique_ptr<TOptionsStore> store;
  TFakeHost host;
  std::unique_ptr<TfrmOptions> window;
};

TEST_F(Window, SaveWritesEveryTagAndAFreshWindowReadsItBack) {
  // Every option gets a value through its own control, so a control that is not tied to its tag
  // shows up in the row checks or in the reread below.
  for (const auto& def : OptionDefinitions()) PutControlValue(window->ControlOfTag(def.tag), OtherValue(def));
  Click("sbtnSave");
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_TRUE(Texts(TMessageKind::Error).empty());

  // The tags whose row must carry 1 as its second value after the save; every other row must carry
  // 0.
  const std::set<int> synchronised{10006, 10008, 10012, 10013, 10014, 10016, 10020, 10026,
                                   10028, 10031, 10034, 10052, 10072, 10105, 10106};
  const auto rows = OptionRows();
  // Equal sizes together with the lookup of each tag below prove one row for each definition and
  // no stray rows.
  ASSERT_EQ(rows.size(), OptionDefinitions().size());
  int checked = 0;
  for (const auto& def : OptionDefinitions()) {
    ASSERT_TRUE(rows.count(def.tag)) << def.control;
    EXPECT_EQ(rows.at(def.tag).second, synchronised.count(def.tag) ? 1 : 0) << def.tag;
    // The message fonts are rewritten from their labels before saving.
    if (def.tag >= 10110 && def.tag <= 10122 && def.kind == TOptionKind::Edit && def.hidden) continue;
    // Tag 10082 is the FTP password, stored in protected form, so its row need not equal the text
    // typed. The reread window below compares it through its control.
    EXPECT_EQ(rows.at(def.tag).first == OtherValue(def) || def.tag == 10082, true)
        << def.control << " = " << rows.at(def.tag).first;
    ++checked;
  }
  // Exactly six hidden font options may be skipped above. Without this count a wider skip
  // condition would quietly check less.
  EXPECT_EQ(checked, static_cast<int>(OptionDefinitions().size()) - 6);

  // A new store and a new window take the values from what was saved, not from the memory of the
  // window that saved them.
  auto reread = NewStore();
  reread->Setup();
  TfrmOptions again(*reread);
  for (const auto& def : OptionDefinitions()) {
    if (def.hidden && def.tag >= 10110 && def.tag <= 10122) continue;
    EXPECT_EQ(GetOptionControlValue(again.ControlOfTag(def.tag)), OtherValue(def)) << def.control;
  }
  // This is the whole log: with no state colour picked, the save neither closes the pages nor
  // applies colours, it only resets the timer. 660000 ms are 11 minutes, and option 10204 holds
  // 11.
  EXPECT_EQ(host.calls, std::vector<std::string>{"Timer 660000 on"});
  EXPECT_EQ(CurrentOptions()->Int(10204), 11);
}

TEST_F(Window, MessageFontsAreKeptInTheirHiddenOptions) {
  QFont chosen("Sans", 15);
  chosen.setItalic(true);
  chosen.setBold(false);
  chosen.setUnderline(true);
  // Replaces the font dialog. An empty optional stands for a cancelled dialog, as in the second
  // choice below.
  window->chooseFont = [&](const QFont&) -> std::optional<QFont> { return chosen; };
  Click("sbModifyEventMajor");
  window->chooseFont = [](const QFont&) -> std::optional<QFont> { return std::nullopt; };
  Click("sbModifyEventFromMajor");  // cancelled: unchanged
  Click("sbtnSave");
  // Column joins the rows with "|". Tag 10110 holds the style digits, where the two 1s match
  // italic and underline, the styles switched on above; tag 10112 holds the size, 15.
  EXPECT_EQ(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG IN (10110, 10112) ORDER BY OPTIONTAG"),
            "0110|15");
  // The font left as it was keeps its stored (empty, read as bold) style.
  EXPECT_EQ(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10122"), "");
  EXPECT_EQ(store->GetFontNoEventMajor().size, 15);
}

TEST_F(Window, MessageColoursAreChosenWithTheirFonts) {
  // Colours are numbers in the order 0x00BBGGRR, so 0x000000FF is red and appears as "#ff0000".
  // The lambda answers only when it is given 0, which also checks that the window passes the
  // font's present colour.
  window->chooseColour = [](std::uint32_t aCurrent) -> std::optional<std::uint32_t> {
    return aCurrent == 0 ? std::optional<std::uint32_t>(0x000000FFu) : std::nullopt;
  };
  Click("sbModifyEventFromMajorColour");
  EXPECT_EQ(qobject_cast<QLabel*>(window->findChild<QLabel*>("lInfoNoEventFromMajor"))->styleSheet(),
            "color: #ff0000");
  Click("sbtnSave");
  // The colour is stored as a decimal number: 0xFF becomes "255". The colour of the other font,
  // tag 10111, was not touched, stays empty and reads as 0.
  EXPECT_EQ(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10120"), "255");
  EXPECT_EQ(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10111"), "");
  EXPECT_EQ(store->GetFontNoEventFromMajor().colour, 0x000000FFu);
  EXPECT_EQ(store->GetFontNoEventMajor().colour, 0u);
  TfrmOptions again(*store);
  EXPECT_EQ(again.findChild<QLabel*>("lInfoNoEventFromMajor")->styleSheet(), "color: #ff0000");
}

TEST_F(Window, OpeningReadsTheOptionsAgainAndSaveWritesOnlyWhatWasChanged) {
  // This first save creates the rows, so the direct UPDATE below has one to change.
  Click("sbtnSave");
  // The data module moved the invoice counter after start-up.
  SaveOptionValue(*connection, 10062, "57");
  // The window was built in SetUp, before 57 was written, so showing it has to read the options
  // again.
  window->show();
  EXPECT_EQ(Get<QSpinBox>("edNumarFactura")->value(), 57);
  // While the window is open: the counter again, and a synchronised value.
  SaveOptionValue(*connection, 10062, "58");
  // From here the database holds newer values than the open form for tags 10006 and 10062. Only
  // edDaysNastere, tag 10016, is edited by the user.
  Exec("UPDATE OPTIONS SET VALUE_CONTROL = '250' WHERE OPTIONTAG = 10006");
  Get<QSpinBox>("edDaysNastere")->setValue(290);
  Click("sbtnSave");
  EXPECT_EQ(window->result(), QDialog::Accepted);
  // Only 290 comes from the form. Writing every control back would put the older form values over
  // 250 and 58.
  EXPECT_EQ(
      Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG IN (10006, 10016, 10062) ORDER BY OPTIONTAG"),
      "250|290|58");
  // The save also brings the outside changes into the store and the published options, so both
  // agree with the rows.
  EXPECT_EQ(store->GetNumarFactura(), 58);
  EXPECT_EQ(CurrentOptions()->Int(10006), 250);
}

TEST_F(Window, SaveOnAWorkstationThatCannotReadTheFtpPasswordKeepsIt) {
  // The password as another installation key protected it.
  std::string foreign;
  {
    // Copied into a string at once, because the pointer from getenv may no longer be valid after
    // setenv changes the variable.
    const std::string root = std::getenv("BOVARIS_DATA_ROOT");
    TempDir other("other_ws");
    ::setenv("BOVARIS_DATA_ROOT", other.Path().c_str(), 1);
    foreign = ProtectInstallationSecret("parola FTP");
    ::setenv("BOVARIS_DATA_ROOT", root.c_str(), 1);
  }
  Click("sbtnSave");
  // Puts the foreign text straight into the row, past the store, which would protect a password
  // with this installation's key.
  Exec("UPDATE OPTIONS SET VALUE_CONTROL = '" + foreign + "' WHERE OPTIONTAG = 10082");
  window->show();
  // A password that cannot be read is shown as empty. The save below must not take this empty
  // field for a change, or the stored password would be lost.
  EXPECT_EQ(Get<QLineEdit>("edBackupFTPPass")->text(), "");
  // An ordinary change, so the save has something to write while the password row stays as it was.
  Get<QSpinBox>("edNrZileAvort")->setValue(200);
  Click("sbtnSave");
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_EQ(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10082"), foreign);
  EXPECT_EQ(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10006"), "200");
}

TEST_F(Window, ChosenStateColoursColourTheGridsAfterSavingAndAtTheNextStart) {
  Click("sbtnSave");
  // The grid works on a query and transaction of its own, opened after the first save so that
  // there is a row to show.
  TIB_Transaction tr(connection.get());
  TIB_Query q;
  q.SetIB_Connection(connection.get());
  q.SetIB_Transaction(&tr);
  q.SQL().SetText("SELECT ID, OPTIONTAG, VALUE_CONTROL FROM OPTIONS ORDER BY ID");
  q.Open();
  TDataSource source(&q);
  TDBGrid grid(&source);
  // The cell takes its background from the state of the source, so the source has to be in edit
  // state for the edit colour to show.
  source.Edit();
  ASSERT_EQ(source.State(), dsEdit);
  const QModelIndex cell = grid.Model()->index(0, grid.ColumnByFieldName("VALUE_CONTROL"));
  // Asks the model again at each call, so the same cell can be compared before and after the save.
  auto shown = [&] { return grid.Model()->data(cell, Qt::BackgroundRole).value<QColor>(); };
  EXPECT_EQ(shown(), QColor(0xC0, 0xDC, 0xC0));

  window->show();
  // 0x00102030 is blue 0x10, green 0x20, red 0x30, hence QColor(0x30, 0x20, 0x10) once it is
  // saved.
  window->chooseColour = [](std::uint32_t) -> std::optional<std::uint32_t> { return 0x00102030u; };
  window->ShapeMouseDown(TStateShape::shEdit);
  EXPECT_EQ(shown(), QColor(0xC0, 0xDC, 0xC0));  // not before saving
  Click("sbtnSave");
  EXPECT_EQ(shown(), QColor(0x30, 0x20, 0x10));
  // The program's host draws the windows still open again.
  struct TPaints : QObject {
    int count = 0;
    // Returning false lets the event go on to the viewport, so counting does not disturb the
    // painting.
    bool eventFilter(QObject*, QEvent* aEvent) override {
      if (aEvent->type() == QEvent::Paint) ++count;
      return false;
    }
  } paints;
  // The grid is shown and its first paints are processed before the filter goes in, so they are
  // not counted and a later paint comes from the colour call.
  grid.show();
  QApplication::processEvents();
  grid.View()->viewport()->installEventFilter(&paints);
  // The program's own host is used here, because the fake one only logs the call.
  TDataModuleOptionsHost().ApplyStateColours();
  QApplication::processEvents();
  EXPECT_GT(paints.count, 0);
  grid.View()->viewport()->removeEventFilter(&paints);
  // The edit is given up and the query closed before the transaction they run in is rolled back.
  source.Cancel();
  q.Close();
  tr.Rollback();

  // The next start puts the stored colours in place.
  SetDataStateColors(TDataStateColors{});
  // The colours were just set back to their defaults, so the chosen edit colour can only come from
  // the new store's Setup. The insert colour was never changed and keeps its default.
  auto next = NewStore();
  next->Setup();
  EXPECT_EQ(DataStateColors().edit, QColor(0x30, 0x20, 0x10));
  EXPECT_EQ(DataStateColors().insert, QColor(0x40, 0x80, 0x80));
  // The state colours are shared by the whole process, so they are put back for the tests that
  // follow.
  SetDataStateColors(TDataStateColors{});
}

TEST_F(Window, UnitsStandAfterTheirValuesAndTheDateFitsItsEdit) {
  window->show();
  struct Case {
    const char* control;
    const char* before;  // a text or check box left of the control ("" none)
    const char* after;
  };
  const Case cases[] = {
      {"edCodAnimalLength", "Atentionare lungime Cod Animal", "caractere"},
      {"edGreutateProdusFatare", "La fatare introdu automat o greutate a produsului de ", "Kg"},
      {"edDataControlLactatieDecrementDay", "La adaugarea unui nou control propune data controlului cu ",
       "zile in urma."},
      {"edIntervalSincronizare", "Interval sincronizare", "minute"},
  };
  // Finds the tab page that holds a control, or -1. The page has to be the current one before
  // measuring, because widgets on the other pages are not visible and would be skipped.
  auto page = [this](QWidget* aControl) {
    for (int i = 0; i < window->Pages()->count(); ++i)
      if (window->Pages()->widget(i)->isAncestorOf(aControl)) return i;
    return -1;
  };
  auto textOf = [](QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* c = qobject_cast<QCheckBox*>(w)) return c->text();
    return QString();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    QWidget* control = window->Control(c.control);
    ASSERT_NE(control, nullptr);
    window->Pages()->setCurrentIndex(page(control));
    QApplication::processEvents();
    // Both rectangles are mapped to the window, so widgets with different parents can be compared.
    const QRect box(control->mapTo(window.get(), QPoint(0, 0)), control->size());
    QWidget *before = nullptr, *after = nullptr;
    for (QWidget* w : control->parentWidget()->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      const QRect r(w->mapTo(window.get(), QPoint(0, 0)), w->size());
      // A text is on the control's line when its vertical centre lies within the control's height,
      // which allows for labels lower than the edit.
      const bool sameLine = r.center().y() >= box.top() && r.center().y() <= box.bottom();
      // The text must end before the control begins, or begin after it ends; an overlap does not
      // count as found.
      if (sameLine && textOf(w) == c.before && r.right() < box.left()) before = w;
      if (sameLine && textOf(w) == c.after && r.left() > box.right()) after = w;
    }
    EXPECT_NE(before, nullptr) << c.before;
    EXPECT_NE(after, nullptr) << c.after;
  }
  // No label of its own before the numbers that only have a unit.
  for (const char* unit : {"caractere", "Kg"}) {
    int labels = 0;
    for (QLabel* l : window->findChildren<QLabel*>())
      if (l->text() == unit) ++labels;
    EXPECT_EQ(labels, 1) << unit;
  }

  auto* date = qobject_cast<TnorvaDateEdit*>(window->Control("edDataNastereImplicita"));
  window->Pages()->setCurrentIndex(page(date));
  QApplication::processEvents();
  const QFontMetrics fm = date->lineEdit()->fontMetrics();
  EXPECT_EQ(date->currentText(), "01.01.2000");
  // The edit's inner width must take a full date, measured with zeros for its digits, plus 4
  // pixels; otherwise the date would be cut off.
  EXPECT_GE(date->lineEdit()->contentsRect().width(), fm.horizontalAdvance("00.00.0000") + 4);
}

TEST_F(Window, FailingSaveKeepsTheWindowOpenAndTheDatabaseAndGettersAsBefore) {
  Click("sbtnSave");
  const auto before = OptionRows();
  // Loads the controls from the store again, as opening the window does. Messages and host calls
  // are then cleared, so the checks below see only the failing save.
  window->FormShow();
  shell->messages.Clear();
  host.calls.clear();
  const auto published = CurrentOptions();

  Get<QSpinBox>("edNrZileAvort")->setValue(123);
  Get<QLineEdit>("edtServer")->setText("10.1.1.1");
  // The text of 4500 characters makes the save fail. The two edits before it are ordinary, so a
  // partly kept save would show in the rows or in the getters.
  PutControlValue(window->Control("mTextLiberDocumentNotificareFooter"), std::string(4500, 'y'));
  // The first save left Accepted as the result. QDialog uses 0 and 1 for its outcomes, so -1
  // survives only if the window was neither accepted nor rejected.
  window->setResult(-1);
  Click("sbtnSave");
  EXPECT_EQ(window->result(), -1);  // still open
  ASSERT_EQ(Texts(TMessageKind::Error).size(), 1u);
  EXPECT_EQ(OptionRows(), before);
  EXPECT_EQ(store->GetNrZileAvort(), 210);
  EXPECT_EQ(store->ServerText(), "");
  EXPECT_EQ(CurrentOptions()->Int(10006), 210);
  // The published options must equal those taken before the attempt, tag by tag, not only for the
  // edited one.
  EXPECT_EQ(CurrentOptions()->byTag, published->byTag);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(Get<QSpinBox>("edNrZileAvort")->value(), 123);  // the edit stays for the user
}

TEST_F(Window, AbandonLeavesEveryGetterAtItsStoredValue) {
  // One option of each kind is edited, a number, a switch and a text, so the getters for all three
  // are seen to keep their stored values.
  const auto before = OptionRows();
  Get<QSpinBox>("edDaysNastere")->setValue(290);
  Get<QCheckBox>("ckUseFuraje")->setChecked(true);
  Get<QLineEdit>("UserName")->setText("ALTCINEVA");
  Click("sbtnCancel");
  EXPECT_EQ(window->result(), QDialog::Rejected);
  EXPECT_EQ(store->GetTermenNastere(), 284);
  EXPECT_FALSE(store->IsUseFuraje());
  EXPECT_EQ(store->UserNameText(), "SYSDBA");
  // The control goes back as well, so the given up 290 is not still in the form.
  EXPECT_EQ(Get<QSpinBox>("edDaysNastere")->value(), 284);
  EXPECT_EQ(OptionRows(), before);
}

TEST_F(Window, ChangedInstanceSavesOnlyTheInstanceFileWarnsAndEndsTheProgram) {
  const auto before = OptionRows();
  Get<QLineEdit>("edIdentificatorUnicInstanta")->setText("Ferma2");
  // An ordinary option is changed along with the instance, to show that it is not written into the
  // old instance's database.
  Get<QSpinBox>("edNrZileAvort")->setValue(150);
  Click("sbtnSave");
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_EQ(
      Texts(TMessageKind::Warning),
      std::vector<std::string>{"Setarile catre baza de date au fost modificate datorita schimbarii instantei "
                               "de lucru.\r\nVa rugam sa reporniti aplicatia!"});
  EXPECT_EQ(shell->application.terminateCount, 1);
  // The new instance name goes only into the preconfiguration file; the user settings checked
  // below must not contain it.
  EXPECT_NE(SlurpFile(PreconfigFile()).find("edIdentificatorUnicInstanta_Text=Ferma2"), std::string::npos);
  // The old instance's database and settings are left alone.
  EXPECT_EQ(OptionRows(), before);
  EXPECT_EQ(SlurpFile(UserSettingsFile()).find("Ferma2"), std::string::npos);
}

TEST_F(Window, ChangedDatabasePathWarnsAndEndsTheProgramAfterSaving) {
  Get<QLineEdit>("DatabasePath")->setText("/srv/alta/BOVARIS.FDB");
  Click("sbtnSave");
  EXPECT_EQ(
      Texts(TMessageKind::Warning),
      std::vector<std::string>{"Calea catre baza de date sa modificat.\r\nVa rugam sa reporniti aplicatia!"});
  EXPECT_EQ(shell->application.terminateCount, 1);
  // Unlike a change of instance, a new database path still saves all options to the present
  // database before the program ends.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OPTIONS"), static_cast<int>(OptionDefinitions().size()));
  EXPECT_EQ(store->DatabasePathText(), "/srv/alta/BOVARIS.FDB");
  EXPECT_NE(SlurpFile(MachineSettingsFile()).find("DatabasePath_Text=/srv/alta/BOVARIS.FDB"),
            std::string::npos);
}

TEST_F(Window, StateColoursRestoredOrChosenReconnectAfterSaving) {
  window->chooseColour = [](std::uint32_t) -> std::optional<std::uint32_t> { return 0x00102030u; };
  // Picking a colour only marks the window as changed; the host is not called until the save.
  window->ShapeMouseDown(TStateShape::shBrowse);
  EXPECT_TRUE(window->IsDirtyColor());
  EXPECT_EQ(window->ShapeColour(TStateShape::shBrowse), 0x00102030u);
  Click("btnRestoreDefaults");
  // Restoring covers all four states, also the one just picked. 0x00808040 is red 0x40, green
  // 0x80, blue 0x80.
  EXPECT_EQ(window->ShapeColour(TStateShape::shInsert), 0x00808040u);
  EXPECT_EQ(window->ShapeColour(TStateShape::shEdit), 0x00C0DCC0u);
  EXPECT_EQ(window->ShapeColour(TStateShape::shDelete), 0x000000FFu);
  EXPECT_EQ(window->ShapeColour(TStateShape::shBrowse), 0x00FFFFFFu);
  // Picks a colour again after the restore, so the save has one value that differs from the
  // defaults.
  window->ShapeMouseDown(TStateShape::shEdit);
  Click("sbtnSave");
  // The order matters here: the pages are closed before the new colours are applied, and the timer
  // is reset last. 600000 ms are 10 minutes, and the timer stays off with the synchronisation.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"CloseAllPages", "ApplyStateColours", "Timer 600000 off"}));
  EXPECT_EQ(store->StateColour(TStateShape::shEdit), 0x00102030u);
  EXPECT_EQ(CurrentOptions()->StateColour(TStateShape::shEdit), 0x00102030u);
}

TEST_F(Window, DependentControlsFollowTheirSwitches) {
  struct Case {
    const char* check;
    std::vector<const char*> followers;
  };
  const Case cases[] = {{"ckIsSincronizare", {"edIntervalSincronizare", "btnReinitializare"}},
                        {"ckIsRecontrolGestatie", {"edDaysRecontrolGestatie"}},
                        {"ckIsPrezumareGestatie", {"edDaysPrezumareGestatie"}},
                        {"ckUseBackupFTP", {"edBackupFTPServer", "btnTestareFTP"}},
                        {"ckIsUseDocumenteLapte", {"ckIsSingleDocumentDL", "edPRET_VANZARE_DEFAULT"}},
                        {"ckCodAnimalLength", {"edCodAnimalLength"}},
                        {"ckIsBoliTratamenteDetaliat", {"ckUseStocuriAfectiuniTratamente"}}};
  for (const auto& c : cases) {
    auto* check = Get<QCheckBox>(c.check);
    // A check box signals only a real change. On, off and on again shows both changes whatever the
    // starting state.
    for (bool on : {true, false, true}) {
      check->setChecked(on);
      for (const char* f : c.followers) EXPECT_EQ(window->Control(f)->isEnabled(), on) << c.check << " " << f;
    }
  }
  auto* stocuri = Get<QCheckBox>("ckUseStocuriAfectiuniTratamente");
  stocuri->setChecked(true);
  // Switching off the detailed treatments must also untick the dependent box, not just disable it,
  // or a hidden "on" would be saved.
  Get<QCheckBox>("ckIsBoliTratamenteDetaliat")->setChecked(false);
  EXPECT_FALSE(stocuri->isChecked());

  Get<QSpinBox>("edDaysPlusMinus")->setValue(4);
  // The total counts the days on both sides and the day itself: 4 + 1 + 4 = 9.
  EXPECT_EQ(window->TotalZileLabel()->text(), "(total zile de urmarit: 9 )");
  auto* method = Get<QComboBox>("cbMetodaCalculLactatie");
  method->setCurrentIndex(2);
  // The edit mirrors the index of the chosen method as text.
  EXPECT_EQ(Get<QLineEdit>("edFakeMetoda")->text(), "2");
  EXPECT_TRUE(window->InfoMetodaLactatie()->text().startsWith(
      "Acesta metoda calculeaza cantitatea de lapte totala pe baza estimarii dupa o singura mulsoare "
      "alternativa"));
  method->setCurrentIndex(1);
  EXPECT_TRUE(window->InfoMetodaLactatie()->text().endsWith(
      "PL = I(0)*L(1)+I(1)*[L(1)+L(2)]/2+I(2)*[L(2)+L(3)]/2+ ... +I(n-1)*[L(n-1)+L(n)]/2+I(n)*L(n)"));
}

TEST_F(Window, ReinitialisationMarksTheWholeDatabaseInOneTransaction) {
  Exec(
      "INSERT INTO SYNCHRONIZE_LOG (ID, EVENTDATE, TYPEOF, REC_VERSION) VALUES (1, CURRENT_TIMESTAMP, 1, "
      "40)");
  Exec("INSERT INTO TABLES_INDEXES (ID, TYPEOF, LAST_INDEX) VALUES (1001, 9001, 40)");
  Exec(
      "INSERT INTO SYNCHRONIZE_LOGGING (ID, REC_VERSION, TABLENAME, EVENTDATETIME, IDGLOBAL) "
      "VALUES (1, 40, 'ANIMALE', CURRENT_TIMESTAMP, 'G1')");
  Click("sbtnSave");  // OPTIONS rows to mark
  // Puts every row into the opposite state, so the marks checked below can only come from the
  // command.
  Exec("UPDATE OPTIONS SET ISDIRTY = 0, REC_VERSION = 17");
  shell->messages.Clear();

  Click("btnReinitializare");  // disabled while the synchronisation is off
  EXPECT_TRUE(Texts(TMessageKind::Confirm).empty());
  Get<QCheckBox>("ckIsSincronizare")->setChecked(true);
  Click("btnReinitializare");
  EXPECT_EQ(Texts(TMessageKind::Confirm), std::vector<std::string>{kMsgReinitializareConfirm});
  EXPECT_EQ(Texts(TMessageKind::Info), std::vector<std::string>{kMsgReinitializareOk});
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SYNCHRONIZE_LOG"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TABLES_INDEXES"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SYNCHRONIZE_LOGGING"), 0);
  // Counts the rows that break the rule, so 0 means that every row is marked. The next check makes
  // sure the table is not simply empty.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OPTIONS WHERE REC_VERSION <> 0 OR ISDIRTY <> 1"), 0);
  EXPECT_GT(Count("SELECT COUNT(*) FROM OPTIONS"), 100);

  // "No" changes nothing.
  Exec("INSERT INTO TABLES_INDEXES (ID, TYPEOF, LAST_INDEX) VALUES (1002, 9002, 1)");
  // One row was added just before, so a command that ran in spite of "No" would bring the count
  // below from 1 to 0.
  shell->messages.confirmResult = kMessageResultNo;
  Click("btnReinitializare");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TABLES_INDEXES"), 1);
}

TEST_F(Window, FailedReinitialisationRollsEverythingBack) {
  Exec(
      "INSERT INTO SYNCHRONIZE_LOG (ID, EVENTDATE, TYPEOF, REC_VERSION) VALUES (1, CURRENT_TIMESTAMP, 1, "
      "40)");
  Click("sbtnSave");
  Exec("UPDATE OPTIONS SET ISDIRTY = 0, REC_VERSION = 17");
  // A table whose rows refuse ISDIRTY = 1: the last step fails.
  Exec("CREATE TABLE ZZ_REFUSES_DIRTY (ID INTEGER, ISDIRTY INTEGER CHECK (ISDIRTY <> 1))");
  // A CHECK is tested only for rows that are written, so the table needs a row for the update to
  // fail.
  Exec("INSERT INTO ZZ_REFUSES_DIRTY (ID, ISDIRTY) VALUES (1, 0)");
  shell->messages.Clear();
  Get<QCheckBox>("ckIsSincronizare")->setChecked(true);

  Click("btnReinitializare");
  const auto warnings = Texts(TMessageKind::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  // rfind with position 0 tests that the message begins with the fixed text; the next line demands
  // more after it, the reason of the failure.
  EXPECT_EQ(warnings[0].rfind(kMsgReinitializareFailed, 0), 0u);
  EXPECT_GT(warnings[0].size(), std::string(kMsgReinitializareFailed).size());
  // The log row and the options' old marks are back, so the steps done before the failure were
  // undone with it.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SYNCHRONIZE_LOG"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OPTIONS WHERE REC_VERSION <> 17 OR ISDIRTY <> 0"), 0);
  EXPECT_TRUE(Texts(TMessageKind::Info).empty());
}

TEST_F(Window, TestareFtpConnectsWithTheFormValuesAndReportsTheOutcome) {
  Get<QCheckBox>("ckUseBackupFTP")->setChecked(true);
  Get<QLineEdit>("edBackupFTPServer")->setText("ftp.ferma.ro");
  Get<QLineEdit>("edBackupFTPUser")->setText("ion");
  Get<QLineEdit>("edBackupFTPPass")->setText("p4r0la");
  Get<QSpinBox>("edBackupFTPPort")->setValue(2121);
  Get<QComboBox>("cbBackupFTPSecurizare")->setCurrentIndex(2);
  // The spaces around the folder are trimmed before the change of directory: " /copii " gives "cd
  // /copii".
  Get<QLineEdit>("edBackupFTPLocatie")->setText(" /copii ");
  Click("btnTestareFTP");
  EXPECT_EQ(host.ftp.calls,
            (std::vector<std::string>{"connect ftp.ferma.ro ion 2 2121 p4r0la", "cd /copii", "close"}));
  EXPECT_EQ(Texts(TMessageKind::Info), std::vector<std::string>{kMsgFtpOk});

  host.ftp.calls.clear();
  shell->messages.Clear();
  host.ftp.connectError = "530 Login incorrect.";
  Get<QLineEdit>("edBackupFTPLocatie")->setText("  ");
  Click("btnTestareFTP");
  // "close" follows although the connection threw, so the client is closed on the failing path
  // too.
  EXPECT_EQ(host.ftp.calls, (std::vector<std::string>{"connect ftp.ferma.ro ion 2 2121 p4r0la", "close"}));
  EXPECT_EQ(Texts(TMessageKind::Warning),
            std::vector<std::string>{std::string(kMsgFtpFailed) + "530 Login incorrect."});

  shell->messages.Clear();
  Click("btnRetransmiteFTP");
  EXPECT_EQ(Texts(TMessageKind::Info), std::vector<std::string>{"Functie neimplementata inca!"});
}

// Confirmation answers taken in order (Yes once they run out).
struct TScriptedBoxes : TRecordingMessageBoxes {
  // Taken from the front, one for each question; a script shorter than the questions goes on with
  // Yes.
  std::vector<int> answers;
  int ShowConfirmMessage(const std::string& aText) override {
    // The base class records the text, so the questions can be counted afterwards; its own answer
    // is dropped in favour of the script.
    TRecordingMessageBoxes::ShowConfirmMessage(aText);
    if (answers.empty()) return kMessageResultYes;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

TEST_F(Window, RecalculateLactationsAsksAgainWhenTheMethodChanged) {
  const int Yes = kMessageResultYes, No = kMessageResultNo;
  struct Case {
    int method;  // the stored method is 1
    std::vector<int> answers;
    int confirms;
    int runs;
  };
  // Method 1 is the stored one and is asked about once. Methods 0 and 2 bring a second question,
  // but only after a Yes to the first: {0, {Yes, No}} asks twice and runs nothing, {0, {No}} asks
  // once.
  const Case cases[] = {
      {1, {Yes}, 1, 1}, {1, {No}, 1, 0}, {2, {Yes, Yes}, 2, 1}, {0, {Yes, No}, 2, 0}, {0, {No}, 1, 0}};
  for (const auto& c : cases) {
    // Brings the stored method back to 1, because a case that ran has saved its own. FormShow then
    // loads the controls from the store.
    store->SetValue(10071, "Metoda ICAR A4/2 (2 mulsori)");
    ASSERT_TRUE(store->Save());
    store->FillOptions();
    window->FormShow();
    host.recalculator.runs = 0;
    TScriptedBoxes boxes;
    boxes.answers = c.answers;
    ShellServices().messages = &boxes;
    Get<QComboBox>("cbMetodaCalculLactatie")->setCurrentIndex(c.method);
    Click("bbtnRecalculeazaToateLactatiile");
    // The message service is put back before the assertions, because a failing ASSERT leaves the
    // test at once and would keep a pointer to the local boxes.
    ShellServices().messages = &shell->messages;
    const auto confirms = boxes.Of(TMessageKind::Confirm);
    // Has to stop the test on a mismatch, since the entries are read by index next.
    ASSERT_EQ(static_cast<int>(confirms.size()), c.confirms) << c.method;
    EXPECT_EQ(confirms[0], kMsgLactatiiConfirm);
    if (c.confirms == 2) {
      EXPECT_EQ(confirms[1], kMsgLactatiiMethodChanged);
    }
    EXPECT_EQ(host.recalculator.runs, c.runs) << c.method;
    const std::string stored = Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10072");
    if (c.runs) {
      EXPECT_EQ(boxes.Of(TMessageKind::Info), std::vector<std::string>{"Operatie incheiata cu succes!"});
      EXPECT_EQ(stored, std::to_string(c.method));  // saved before recalculating
    } else {
      // A refusal at either question must leave the stored method alone, even though another one
      // is chosen in the form.
      EXPECT_EQ(stored, "1");
    }
  }
}

TEST_F(Window, RecomputeBreedsAndApplySelectionAndConnectionTest) {
  Click("bbtnRecomputeRase");
  EXPECT_EQ(Texts(TMessageKind::Info), std::vector<std::string>{"Actualizare Rasa la Animale incheiata..."});
  // The button is usable again once the run is over.
  EXPECT_TRUE(window->Control("bbtnRecomputeRase")->isEnabled());

  // "Aplica Selectie" with the empty kind keeps the typed path.
  Get<QLineEdit>("DatabasePath")->setText("/srv/tastat/BOVARIS.FDB");
  Get<QComboBox>("cbTypeOfDatabase")->setCurrentIndex(0);
  Click("btnApply");
  EXPECT_EQ(store->DatabasePathText(), "/srv/tastat/BOVARIS.FDB");
  // The pages are closed before the data module is set up on the new path, and the categories are
  // reloaded only after that.
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"CloseAllPages", "SetupDataModule", "ReloadAnimalCategories"}));
  Get<QComboBox>("cbTypeOfDatabase")->setCurrentIndex(1);
  Click("btnApply");
  // A kind other than the empty one replaces the typed path with its own under the program's
  // folder, and the edit shows the new path too.
  EXPECT_EQ(store->DatabasePathText(), store->Local().appPath + "Data Demo/BOVARIS.FDB");
  EXPECT_EQ(Get<QLineEdit>("DatabasePath")->text().toStdString(), store->DatabasePathText());

  // "Test" on the test's database, then on a missing one.
  shell->messages.Clear();
  Get<QLineEdit>("edtServer")->setText("");
  Get<QLineEdit>("DatabasePath")->setText(QString::fromStdString(database));
  Click("sbTestConnection");
  EXPECT_EQ(Texts(TMessageKind::Info), std::vector<std::string>{"Conexiune reusita!"})
      << Texts(TMessageKind::Error).size();
  // A successful test leaves the connection open; the failing one below leaves it closed.
  EXPECT_TRUE(connection->Connected());
  Get<QLineEdit>("DatabasePath")->setText(QString::fromStdString(dir->Path() + "/lipsa.fdb"));
  Click("sbTestConnection");
  EXPECT_EQ(Texts(TMessageKind::Error).size(), 1u);
  EXPECT_FALSE(connection->Connected());
}

TEST_F(Window, FolderChoicesEndWithASlash) {
  window->chooseFolder = [](const std::string&) { return std::string("/home/ferma/copii"); };
  Click("btnSelectBackUpPath");
  EXPECT_EQ(Get<QLineEdit>("edBackUpPath")->text(), "/home/ferma/copii/");
  Click("lbbtnSelectPDFFolder");
  EXPECT_EQ(Get<QLineEdit>("edPDFWritingPath")->text(), "/home/ferma/copii/");
  // An empty folder means the choice was cancelled. The edit must keep "x" and not gain a slash.
  window->chooseFolder = [](const std::string&) { return std::string(); };
  Get<QLineEdit>("edBackUpPath")->setText("x");
  Click("btnSelectBackUpPath");
  EXPECT_EQ(Get<QLineEdit>("edBackUpPath")->text(), "x");
}

TEST_F(Window, DefaultBirthDateMayBeLeftEmpty) {
  auto* date = qobject_cast<TnorvaDateEdit*>(window->Control("edDataNastereImplicita"));
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(GetOptionControlValue(date), "01.01.2000");
  // An empty date is a state of its own in the edit, different from the default 01.01.2000 that it
  // starts with.
  date->SetDataNull(true);
  Click("sbtnSave");
  // COALESCE tells NULL from an empty text: the row must hold an empty text, while NULL would come
  // back as 'null'.
  EXPECT_EQ(Column("SELECT COALESCE(VALUE_CONTROL, 'null') FROM OPTIONS WHERE OPTIONTAG = 10107"), "");
  EXPECT_EQ(store->GetDataNasterImplicita(), 0);
  auto reread = NewStore();
  reread->Setup();
  TfrmOptions again(*reread);
  // The stored empty text must be read as "no date" and not replaced by the default again.
  EXPECT_TRUE(qobject_cast<TnorvaDateEdit*>(again.Control("edDataNastereImplicita"))->DataNull());
}

TEST_F(Window, ScreenshotOfEveryPage) {
  const std::string folder = std::string(BOVARIS_BINARY_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  window->show();
  QTabWidget* pages = window->Pages();
  // One tab for each caption; a page added on one side only stops the test here.
  ASSERT_EQ(pages->count(), static_cast<int>(OptionPageCaptions().size()));
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    // The page is laid out and painted by the pending events, so these run before it is grabbed.
    QApplication::processEvents();
    // The leading zero keeps the files in page order when they are sorted by name.
    const std::string file = folder + "/options_page_" + (i < 10 ? "0" : "") + std::to_string(i) + ".png";
    ASSERT_TRUE(window->grab().save(QString::fromStdString(file))) << file;
    // A lower limit on the size catches a picture that was saved with next to nothing in it.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
  }
  window->hide();
}

}  // namespace
}  // namespace bovaris::testing

namespace bovaris::testing {
namespace {

using DataModule = OptionsFixture;

// Without a host of its own the window works on the main data module.
TEST_F(DataModule, RecalculationRunsTheDataModuleWithTheSavedMethod) {
  // The totals 999 and 77 match no milk records, so a recalculation that really runs must replace
  // them.
  Exec(
      "INSERT INTO LACTATIE (ID, DATALACTATIE, LAPTETOTAL, DAYSLACTATIE) VALUES (GEN_ID(LACTATIE_GEN, 1), "
      "'2024-01-10', 999, 77)");
  shell->options.databasePath = database;
  TdmMain module;
  // A window built without a host finds the data module through this global, so it is set before
  // the window exists and cleared before the module goes out of scope.
  dmMain = &module;
  module.Setup();
  ASSERT_TRUE(module.IsConnectedOk);

  TOptionsStore store;
  store.SetConnection(&module.dbSource());
  store.Setup();
  {
    // The inner block ends the window while the data module is still in place.
    TfrmOptions window(store);
    qobject_cast<QComboBox*>(window.Control("cbMetodaCalculLactatie"))->setCurrentIndex(0);
    shell->messages.Clear();
    qobject_cast<QPushButton*>(window.Control("bbtnRecalculeazaToateLactatiile"))->click();
    EXPECT_EQ(shell->messages.Of(TMessageKind::Confirm).size(), 2u);  // the method changed
    EXPECT_EQ(shell->messages.Of(TMessageKind::Info),
              std::vector<std::string>{"Operatie incheiata cu succes!"});
  }
  dmMain = nullptr;
  EXPECT_EQ(shell->progress.operation, "Recalculare Lactatii...");
  EXPECT_EQ(Column("SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = 10072"), "0");
  // With no milk controls entered the total becomes 0, which shows that the 999 was recalculated.
  EXPECT_EQ(Column("SELECT CAST(LAPTETOTAL AS INTEGER) FROM LACTATIE"), "0");
}

}  // namespace
}  // namespace bovaris::testing
