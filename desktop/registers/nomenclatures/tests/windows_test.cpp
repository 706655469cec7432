// Every list window of the nomenclatures opens from its menu action (the
// two empty analysis windows too) and its picture is kept.
#include <QApplication>
#include <QRadioButton>
#include <QSplitter>

#include "desktop/registers/nomenclatures/analiza_rapoarte.h"
#include "desktop/registers/nomenclatures/tests/registers_test_support.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/shell/framework/window_placement.h"

namespace bovaris::testing {
namespace {

// Drives the register windows through their menu actions and checks what survives closing and
// reopening. The fixture adds nothing to RegistersFixture, so its tests share only the support
// helpers, the window factories and the stored settings. The reopening tests follow one order:
// change something, close, run the deferred deletion, open again and compare. Other tests cover
// the interface language and the windows that open without data.
class RegisterWindows : public RegistersFixture {};

// Opening goes through OpenByAction, then the factory is asked for the same window type again and
// must give back the same pointer, not a second window.
TEST_F(RegisterWindows, EachActionOpensItsWindowOnce) {
  for (const char* action :
       {"actMedicamente", "actAfectiuni", "actTratamente", "actJudete", "actLocalitati", "actClasificare",
        "actClasificareAfectiuni", "actClasificareMedicamente", "actRase", "actUnitatiMasura"}) {
    SCOPED_TRACE(action);
    TfrmMaster* window = OpenByAction(action);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowFactories().Open(window->WindowType()), window) << "one instance";
    EXPECT_FALSE(window->windowTitle().isEmpty());
    SaveScreenshot(window, std::string("open_") + action);
  }
  // This action is modal, and a modal window would hold the test in its own event loop. So only
  // its definition and the presence of a built opener are checked.
  const TActionDef* grupari = FindMainAction("actClasificareMaster");
  ASSERT_NE(grupari, nullptr);
  EXPECT_EQ(grupari->kind, TOpenerKind::Modal);
  EXPECT_TRUE(ModalOpeners().IsBuilt(grupari->windowType));
}

// The "Selectie" chosen is the one the window opens with next time.
TEST_F(RegisterWindows, TheSelectionIsKeptForTheNextOpening) {
  for (const char* action : {"actMedicamente", "actAfectiuni", "actJudete"}) {
    SCOPED_TRACE(action);
    auto* window = OpenByAction<TfrmNomenclature>(action);
    ASSERT_NE(window, nullptr);
    // Some windows have no selection group. They are skipped, since the item pointers below belong
    // to that group.
    if (!window->rgActive) continue;  // a window without the selection
    EXPECT_TRUE(window->rgActiveItems[1]->isChecked());  // "Active" the first time
    // Item 2 must reach the module's filter at once as isActiv = 2. The same two values are
    // checked again on the reopened window.
    window->rgActiveItems[2]->click();
    EXPECT_EQ(window->Module().Filter().isActiv, 2);
    window->close();
    // Closing only posts the deletion. Running it here makes the next OpenByAction build a new
    // window, so the checks below read the stored choice and not the old widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = OpenByAction<TfrmNomenclature>(action);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->rgActiveItems[2]->isChecked());
    EXPECT_EQ(window->Module().Filter().isActiv, 2);
    // The choice outlives the window, so "Active" is put back for whatever opens this window next.
    window->rgActiveItems[1]->click();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(RegisterWindows, AnalysisWindowsOpenEmpty) {
  SetRole(4, true);
  auto* analiza = OpenByAction<TfrmAnalizaEconomica>("actAnalizaEconomica");
  ASSERT_NE(analiza, nullptr);
  EXPECT_EQ(analiza->windowTitle(), "Analiza Economica");
  SaveScreenshot(analiza, "TfrmAnalizaEconomica");
  TfrmMaster* rapoarte = ShowRapoarteAvansate();
  ASSERT_NE(rapoarte, nullptr);
  EXPECT_EQ(rapoarte->windowTitle(), "Rapoarte Avansate");
  // A second call must return the window already open.
  EXPECT_EQ(ShowRapoarteAvansate(), rapoarte);
  SaveScreenshot(rapoarte, "TfrmRapoarteAvansate");
}

}  // namespace
}  // namespace bovaris::testing

namespace bovaris::testing {
namespace {

TEST_F(RegisterWindows, AfflictionsSpeakEnglishAndTreatmentsStayRomanian) {
  // The language is shared by the whole process, so it is kept here and set back in the last step.
  const std::string language = CurrentLanguage();
  // Set before the window is opened, so that its captions are made in English.
  SetCurrentLanguage("EN");
  Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE, COD, IDGLOBAL) VALUES (9561, 'Mamita', 'M1', 'A9561')");
  auto* afectiuni = OpenByAction<TfrmNomenclature>("actAfectiuni");
  ASSERT_NE(afectiuni, nullptr);
  afectiuni->tcMain->setCurrentIndex(afectiuni->tcMain->count() - 1);
  ASSERT_EQ(Row(*afectiuni, 9561), 9561);
  EXPECT_EQ(afectiuni->bbtnInsert->text(), "Insert");
  EXPECT_EQ(afectiuni->bbtnEdit->text(), "Edit");
  EXPECT_EQ(afectiuni->bbtnDelete->text(), "Inactivation");
  EXPECT_EQ(afectiuni->rgActiveItems[0]->text(), "All");
  SaveScreenshot(afectiuni, "TfrmAfectiuni_EN");
  auto* tratamente = OpenByAction<TfrmNomenclature>("actTratamente");
  ASSERT_NE(tratamente, nullptr);
  // Still Romanian although the current language is "EN": this window does not follow the language
  // as the afflictions window does.
  EXPECT_EQ(tratamente->bbtnInsert->text(), "Adauga");
  SetCurrentLanguage(language);
}

}  // namespace
}  // namespace bovaris::testing

namespace bovaris::testing {
namespace {

TEST_F(RegisterWindows, AfflictionsKeepTheirRightPanelWidths) {
  auto* afectiuni = OpenByAction<TfrmNomenclature>("actAfectiuni");
  ASSERT_NE(afectiuni, nullptr);
  afectiuni->resize(900, 500);
  afectiuni->show();
  // The splitter has its real size only after the show and layout events have run. setSizes before
  // that would be measured against another width.
  QApplication::processEvents();
  auto* panels = afectiuni->findChild<QSplitter*>();
  ASSERT_NE(panels, nullptr);
  panels->setSizes({450, 400});
  // The splitter fits the requested 450 and 400 to the space it has, so the sizes it really took
  // are read back and compared later.
  const QList<int> chosen = panels->sizes();
  // Guards the test itself. With a right panel of a quarter, the right is a third of the left and
  // fails this check; 400 against 450 / 2 = 225 passes. So the final comparison cannot succeed
  // just because the default came back.
  ASSERT_GT(chosen[1], chosen[0] / 2) << "wider than the design's quarter";
  afectiuni->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The old window must be gone, or the reopening would return it with its sizes untouched and
  // prove nothing.
  ASSERT_EQ(WindowFactories().Find("TfrmAfectiuni"), nullptr);
  afectiuni = OpenByAction<TfrmNomenclature>("actAfectiuni");
  ASSERT_NE(afectiuni, nullptr);
  afectiuni->show();
  QApplication::processEvents();
  EXPECT_EQ(afectiuni->findChild<QSplitter*>()->sizes(), chosen);
  // The treatments window does not keep them.
  auto* tratamente = OpenByAction<TfrmNomenclature>("actTratamente");
  ASSERT_NE(tratamente, nullptr);
  EXPECT_FALSE(ReadWindowValue(tratamente->WindowType(), "PanelWidths").isValid());
}

}  // namespace
}  // namespace bovaris::testing
