// List windows: registration, reload on change notices from any thread, the
// window factories and the multiple-document host, stored placement per
// instance, the data-module bases and the progress window.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QVBoxLayout>
#include <thread>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/framework/dm_master.h"
#include "desktop/shell/framework/frm_master.h"
#include "desktop/shell/framework/frm_progress.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris::testing {
namespace {

// A list of counties as the registers build theirs.
class TfrmSampleJudete : public TfrmMasterBovaris {
 public:
  explicit TfrmSampleJudete(TIB_Connection* aConnection, const std::string& aType = "TfrmSampleJudete")
      : TfrmMasterBovaris(aType), tr(aConnection) {
    // The query runs in the window's own transaction, so Refresh can end that transaction without
    // touching work done in another window.
    q.SetIB_Connection(aConnection);
    q.SetIB_Transaction(&tr);
    q.SQL().SetText("SELECT ID, NUME, COD FROM JUDETE ORDER BY ID");
    // Source and grid are children of the window, yet the destructor deletes them itself because
    // they depend on the query member.
    source = new TDataSource(&q, this);
    grid = new TDBGrid(source, this);
    SetupReadOnlyGridView(grid);
    caption = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(grid);
    setWindowTitle(QStringLiteral("Judete"));
    resize(480, 300);
  }
  // Members are destroyed before the QWidget base deletes its children, so leaving grid and source
  // to Qt would let them outlive q. They go in reverse order of building: the grid first, then the
  // source it reads, and last the query is closed.
  ~TfrmSampleJudete() override {
    delete grid;
    delete source;
    q.Close();
  }
  // Each of the three overridden steps adds one letter, so the string in order shows both which
  // steps ran and in what sequence.
  void HideNoRightPages() override { order += "H"; }
  void SetRezolutie() override { order += "R"; }
  void SetInterfaceByLanguage() override { order += "L"; }
  // Committing first ends the transaction of the previous read, so the reopened query starts in a
  // new one and can see rows committed meanwhile. The count in refreshCount tells the tests how
  // many reloads took place.
  void Refresh() override {
    ++refreshCount;
    if (tr.InTransaction()) tr.Commit();
    q.Close();
    q.Open();
    rows = q.RecordCount();
    caption->setText(QStringLiteral("Judete: %1").arg(rows));
  }

  // Declared before q, so it is built earlier and destroyed later than the query that points to
  // it.
  TIB_Transaction tr;
  TIB_Query q;
  TDataSource* source = nullptr;
  TDBGrid* grid = nullptr;
  QLabel* caption = nullptr;
  std::string order;
  int refreshCount = 0;
  int rows = 0;
};

// Adds a bounded wait to the database fixture, because change notices, deferred deletion and
// layout all take effect only when events run.
class MasterWindowTest : public ShellDatabaseFixture {
 protected:
  // Runs queued events until the condition holds (at most two seconds).
  template <typename F>
  static bool WaitFor(F aCondition) {
    QElapsedTimer timer;
    timer.start();
    while (!aCondition() && timer.elapsed() < 2000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is asked once more after the loop, so one that came true in the very last
    // round still counts, and a timeout returns false instead of hanging.
    return aCondition();
  }
};

// Follows a notice from a worker thread to the reload in the main thread, then checks translated
// column titles and a notice left over from a destroyed window.
TEST_F(MasterWindowTest, SetupOrderAndRefreshOnChangeNoticesFromAnotherThread) {
  auto window = std::make_unique<TfrmSampleJudete>(&module->dbSource());
  window->Setup();
  // Setup runs the three steps as rights, resolution, language; "HRL" fails if one is missing,
  // doubled or moved.
  EXPECT_EQ(window->order, "HRL");
  EXPECT_TRUE(WindowRegistry().IsOpen("TfrmSampleJudete"));
  window->Refresh();
  // The later check is relative to this count, so it does not depend on how many counties the test
  // database already holds.
  const int before = window->rows;
  window->show();

  Exec("INSERT INTO JUDETE (ID, NUME, COD, IDGLOBAL) VALUES (9201, 'Satu Mare', 'SM', 'J9201')");
  // Written by the worker and read only after join, which is what makes the plain bool sound here.
  bool notified = false;
  std::thread worker([&] { notified = WindowRegistry().NotifyChanged("TfrmSampleJudete"); });
  worker.join();
  EXPECT_TRUE(notified);
  // The notice reaches the window on the main thread only.
  EXPECT_EQ(window->refreshCount, 1);
  // The first refresh was the direct call above; the second can come only from the queued notice,
  // once events run.
  ASSERT_TRUE(WaitFor([&] { return window->refreshCount == 2; }));
  EXPECT_TRUE(window->fIsDirty);
  EXPECT_EQ(window->rows, before + 1);
  // Column titles follow the program language.
  SetCurrentLanguage("EN");
  TranslateFieldDisplayLabel(*window->grid->Model(), "NUME", txtDenumire);
  // The query has no such column; the call must leave the grid as it was.
  TranslateFieldDisplayLabel(*window->grid->Model(), "MISSING", txtCod);
  // The language is cleared before the title is read, so "Name" below shows that the text was
  // stored in the model by the translation call and is not looked up again on display.
  SetCurrentLanguage("");
  const int nume = window->grid->Model()->ColumnOfField("NUME");
  EXPECT_EQ(window->grid->Model()->headerData(nume, Qt::Horizontal).toString(), "Name");
  SaveScreenshot(window.get(), "frmMaster_list");

  // A closed window is gone from the registry; a notice queued just before
  // it went does nothing.
  WindowRegistry().NotifyChanged("TfrmSampleJudete");
  // Destroyed while the notice is still queued. The processEvents at the end would deliver it, and
  // must not reach the dead window.
  window.reset();
  EXPECT_FALSE(WindowRegistry().IsOpen("TfrmSampleJudete"));
  EXPECT_FALSE(WindowRegistry().NotifyChanged("TfrmSampleJudete"));
  QCoreApplication::processEvents();
}

// Covers the life of a hosted window: an unknown type is refused, a second open returns the same
// window, and after a close a new one is built and placed inside the area.
TEST_F(MasterWindowTest, FactoriesOpenOneWindowPerTypeInTheHostAndReportUnbuiltTypes) {
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.resize(900, 600);
  main.show();
  TMdiWindowHost host(area);
  // The host is set as a plain pointer to a local object, so each test that sets it must set it
  // back to null before returning.
  SetWindowHost(&host);
  TWindowFactories factories;
  int created = 0;
  TIB_Connection* connection = &module->dbSource();
  // The factory hands over a raw pointer, and the created counter shows whether Open really built
  // a window or found an open one.
  factories.Register("TfrmSampleJudete", [&]() -> TfrmMaster* {
    ++created;
    auto* w = new TfrmSampleJudete(connection);
    w->Refresh();
    return w;
  });

  std::string error;
  // No factory is registered under this name: the result is null and the reason is put in error.
  EXPECT_EQ(factories.Open("TfrmTauri", &error), nullptr);
  EXPECT_EQ(error, WindowNotBuiltText("TfrmTauri"));
  EXPECT_FALSE(factories.IsBuilt("TfrmTauri"));
  EXPECT_TRUE(factories.IsBuilt("TfrmSampleJudete"));

  TfrmMaster* first = factories.Open("TfrmSampleJudete");
  ASSERT_NE(first, nullptr);
  // The open window is returned again instead of a second one, so created stays at 1 and the area
  // holds one subwindow.
  EXPECT_EQ(factories.Open("TfrmSampleJudete"), first);
  EXPECT_EQ(created, 1);
  ASSERT_EQ(area->subWindowList().size(), 1);
  EXPECT_EQ(area->subWindowList()[0]->widget(), first);
  QCoreApplication::processEvents();
  SaveScreenshot(&main, "frmMaster_in_host");

  // Closed, it deletes itself; the next open creates a fresh one.
  area->subWindowList()[0]->close();
  // The window need not be gone when close() returns, so the test runs events until Find no longer
  // knows it.
  ASSERT_TRUE(WaitFor([&] { return factories.Find("TfrmSampleJudete") == nullptr; }));
  // A place kept from a larger main window is moved back into the area.
  QWidget placed;
  // With the main window at 900 by 600, a left edge at 1500 and a top at 900 lie wholly outside.
  // The size of 320 by 210 does fit, so only the position has to change.
  placed.setGeometry(1500, 900, 320, 210);
  SaveWindowPlacement(placed, "TfrmSampleJudete");
  EXPECT_NE(factories.Open("TfrmSampleJudete"), nullptr);
  EXPECT_EQ(created, 2);
  ASSERT_EQ(area->subWindowList().size(), 1);
  const QRect kept = area->subWindowList()[0]->geometry();
  EXPECT_EQ(kept.size(), QSize(320, 210));
  // contains() asks for the whole rectangle, so a window partly cut off by an edge of the area
  // fails as well.
  EXPECT_TRUE(area->viewport()->rect().contains(kept)) << kept.x() << "," << kept.y();
  area->closeAllSubWindows();
  QCoreApplication::processEvents();
  // Clears the pointer before host and area go out of scope.
  SetWindowHost(nullptr);
}

// A text set after the window opened (a date shown for the current row)
// makes the window grow to show it whole instead of cutting it.
TEST_F(MasterWindowTest, AWindowGrowsForATextSetAfterItOpened) {
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.resize(1200, 700);
  main.show();
  TMdiWindowHost host(area);
  SetWindowHost(&host);
  TWindowFactories factories;
  TIB_Connection* connection = &module->dbSource();
  // Filled in by the factory when Open runs; until then it is null.
  QLabel* label = nullptr;
  factories.Register("TfrmSampleJudete", [&]() -> TfrmMaster* {
    auto* w = new TfrmSampleJudete(connection);
    label = new QLabel(w);
    w->layout()->addWidget(label);
    // Deliberately too narrow for the long text set later, so the label can show it whole only if
    // the window grows.
    w->resize(200, 150);
    return w;
  });
  ASSERT_NE(factories.Open("TfrmSampleJudete"), nullptr);
  QCoreApplication::processEvents();
  label->setText("Data Transformare: 18.12.2026 si inca un text lung pentru proba");
  // Compares the label's width with the width its font needs for the text. It waits because the
  // new layout is worked out through events, not inside setText.
  EXPECT_TRUE(WaitFor([&] { return label->width() >= label->fontMetrics().horizontalAdvance(label->text()); }))
      << label->width() << " for " << label->fontMetrics().horizontalAdvance(label->text());
  SaveScreenshot(&main, "frmMaster_grows_for_text");
  area->closeAllSubWindows();
  QCoreApplication::processEvents();
  SetWindowHost(nullptr);
}

TEST_F(MasterWindowTest, WindowsOpenedBeforeTheMainWindowShowsStayInSight) {
  // At start-up the owners window and the control panel open before the main window shows;
  // the area places them only then, and a wide one must not start left of the area.
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.resize(900, 600);
  TMdiWindowHost host(area);
  SetWindowHost(&host);
  TWindowFactories factories;
  TIB_Connection* connection = &module->dbSource();
  // One factory body serves both names. The pointer in type is captured by value and points to a
  // string literal, so it stays valid after the loop has ended.
  for (const char* type : {"TfrmSampleJudete", "TfrmSampleLarge"})
    factories.Register(type, [connection, type]() -> TfrmMaster* {
      auto* w = new TfrmSampleJudete(connection);
      // At 1150 this window is wider than the 900 of the main window, so centring it would give a
      // negative left edge.
      if (std::string(type) == "TfrmSampleLarge") w->resize(1150, 500);
      return w;
    });
  ASSERT_NE(factories.Open("TfrmSampleJudete"), nullptr);
  ASSERT_NE(factories.Open("TfrmSampleLarge"), nullptr);
  // Shown only after both windows are open, which is the order under test.
  main.show();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(area->subWindowList().size(), 2);
  // Only the top left corner is checked; the wide window may still run past the right edge.
  for (QMdiSubWindow* sub : area->subWindowList())
    EXPECT_TRUE(sub->x() >= 0 && sub->y() >= 0) << sub->x() << "," << sub->y();
  SaveScreenshot(&main, "frmMaster_opened_before_show");
  area->closeAllSubWindows();
  QCoreApplication::processEvents();
  SetWindowHost(nullptr);
}

// Placement is stored under the current instance name, so the same window type has a separate
// place for each instance.
TEST_F(MasterWindowTest, PlacementIsKeptPerInstance) {
  // A given second name replaces the first; only when it is empty is the first one used, as the
  // next check shows.
  EXPECT_EQ(SetFormStorageInstanceSection("Old", "TfrmX"), "Instalare1\\TfrmX");
  EXPECT_EQ(SetFormStorageInstanceSection("Old", ""), "Instalare1\\Old");

  QWidget window;
  window.setGeometry(40, 50, 320, 210);
  SaveWindowPlacement(window, "TfrmPlaced");
  const auto saved = CurrentOptions();
  // A copy is changed and published, so the snapshot held in saved stays as it was and can be put
  // back.
  auto other = std::make_shared<TOptionsSnapshot>(*saved);
  other->instance = "Instalare2";
  PublishOptions(other);
  EXPECT_EQ(SetFormStorageInstanceSection("", "TfrmX"), "Instalare2\\TfrmX");
  QWidget elsewhere;
  // Nothing was stored under the second instance, so the place saved under the first must not be
  // found.
  EXPECT_FALSE(RestoreWindowPlacement(elsewhere, "TfrmPlaced"));
  // With the first instance back, the geometry saved before the switch is found again.
  PublishOptions(saved);
  QWidget again;
  ASSERT_TRUE(RestoreWindowPlacement(again, "TfrmPlaced"));
  EXPECT_EQ(again.geometry(), QRect(40, 50, 320, 210));
  // Stored in the INI of the settings folder.
  auto settings = ProgramSettings();
  EXPECT_EQ(settings->format(), QSettings::IniFormat);
  // rfind with position 0 returns 0 only if the path starts with this text, which keeps the
  // settings file inside the test folder.
  EXPECT_EQ(settings->fileName().toStdString().rfind(ShellTestRoot() + "/settings/NorvaSoft/Bovaris.ini", 0),
            0u)
      << settings->fileName().toStdString();
  EXPECT_TRUE(settings->contains(QStringLiteral("Instalare1/TfrmPlaced/Geometry")));
}

// Setup is not called here, yet the notice finds the window: construction alone registers it.
TEST_F(MasterWindowTest, WorkerThreadsReachListWindowsThroughTheMainThread) {
  TQtMainThread mainThread;
  EXPECT_TRUE(mainThread.IsMainThread());
  auto window = std::make_unique<TfrmSampleJudete>(&module->dbSource());
  // Ends at 11 only if the synchronized call ran first on the main thread (1) and the queued one
  // afterwards (+10). A call run on the worker would give 2 and then 12.
  int ranOn = 0;
  std::thread worker([&] {
    EXPECT_FALSE(mainThread.IsMainThread());
    EXPECT_TRUE(WindowRegistry().NotifyChanged("TfrmSampleJudete"));
    mainThread.Synchronize([&] { ranOn = mainThread.IsMainThread() ? 1 : 2; });
    mainThread.Queue([&] { ranOn += 10; });
  });
  while (ranOn == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Joined only after the loop above has run events. Joining first would stop the main thread that
  // the worker's synchronized call needs.
  worker.join();
  // No direct Refresh was made, so the single reload comes from the worker's notice.
  ASSERT_TRUE(WaitFor([&] { return window->refreshCount == 1 && ranOn == 11; }));
  EXPECT_TRUE(window->fIsDirty);
}

// Adds nothing; it exists to be a query whose exact class is not TIB_Query.
class TDerivedQuery : public TIB_Query {};

TEST(DataModuleTest, TimestampColumnsHiddenInExactQueriesOnlyAndOnce) {
  ShellTestRoot();
  TIB_Query a, b;
  TDerivedQuery derived;
  // An entry set beforehand, in lower case. It must be recognised whatever its case and keep its
  // value.
  b.FieldsVisible().Add("update_timestamp=TRUE");
  TdmMasterBovaris module;
  module.AddComponent(&a);
  module.AddComponent(&b);
  module.AddComponent(&derived);
  QWidget owner;
  module.Setup(&owner);
  // The second Setup must add nothing: the lists below hold one entry for each timestamp column.
  module.Setup(&owner);
  EXPECT_EQ(module.fSender, &owner);
  EXPECT_EQ(a.FieldsVisible().Lines(),
            (std::vector<std::string>{"INSERT_TIMESTAMP=FALSE", "UPDATE_TIMESTAMP=FALSE"}));
  // The existing line stays first and unchanged, and only the column that was missing is appended.
  EXPECT_EQ(b.FieldsVisible().Lines(),
            (std::vector<std::string>{"update_timestamp=TRUE", "INSERT_TIMESTAMP=FALSE"}));
  EXPECT_TRUE(derived.FieldsVisible().IsEmpty());
}

TEST(ProgressWindowTest, OneWindowSteppedAndClosed) {
  ShellTestRoot();
  TProgressWindow progress;
  progress.ShowProgress();
  TfrmProgress* window = frmProgress();
  ASSERT_NE(window, nullptr);
  // Shown again while open, the same window is kept, so the pointer taken above stays valid.
  progress.ShowProgress();
  EXPECT_EQ(frmProgress(), window);
  EXPECT_EQ(window->windowTitle(), "Operatie in desfasurare...");
  EXPECT_EQ(window->lMesaj->text(), "Operatia dureaza timp...");
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  progress.SetOperation("Recalculare stocuri");
  // With a range of 0 to 4, the two steps that follow bring the bar to 2.
  progress.SetGauge(0, 4);
  progress.StepIt();
  progress.StepIt();
  EXPECT_EQ(window->gMain->value(), 2);
  EXPECT_EQ(window->lOperatie->text(), "Recalculare stocuri");
  SaveScreenshot(window, "frmProgress");
  progress.CloseProgress();
  EXPECT_EQ(frmProgress(), nullptr);
  progress.StepIt();  // nothing to step: no error
}

}  // namespace
}  // namespace bovaris::testing
