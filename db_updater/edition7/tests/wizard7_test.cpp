// The wizard of the older generation's updater as a user meets it: the
// database named, its version against 800, the upgrade's log and the
// result; a picture of each page.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "db/fresh_farm_db.h"
#include "db_updater/edition7/tests/updater7_test_support.h"
#include "db_updater/form_main.h"
#include "desktop/shell/tests/shell_window_test_support.h"

namespace bovaris::testing {
namespace {

// The fixture drives the real TfrmMain against a temporary database file, with the edition 7 codes
// and callbacks in place of the window's defaults. Members are built in declaration order and
// destroyed in reverse, so the window goes before the data module it refers to, and the directory
// goes last.
class Wizard7 : public ::testing::Test {
 protected:
  Wizard7() : dir("upd7_wiz"), production(Version800Database(dir.Path())) {
    EnsureApplication();
    u = std::make_unique<TUpdater7UnderTest>(production);
    TWizardEdition edition{kTargetDBVersion7, [this] { u->dm.PerformSafeUpgrade(); },
                           [this]() -> int& { return u->dm.errorCode; }, kResult7Success,
                           {kResult7Failed, kResult7InProgress}};
    // The window's constructor puts its own function into hooks.appendLogLine, replacing the one
    // set by TUpdater7UnderTest. From here on log lines are found in mDebug, not in u->log.
    window = std::make_unique<TfrmMain>(u->dm.base, std::move(edition));
    // Errors are collected instead of shown, because the default QMessageBox is modal and would
    // hold the test until someone closed it.
    window->showError = [this](const std::string& aMessage) { errors.push_back(aMessage); };
    window->show();
    window->edDB_DATABASE->setText(QString::fromStdString(production));
  }
  void Forward() { window->btnFwd->click(); }

  TempDir dir;
  std::string production;
  std::unique_ptr<TUpdater7UnderTest> u;
  std::unique_ptr<TfrmMain> window;
  std::vector<std::string> errors;
};

TEST_F(Wizard7, ADatabaseAt800NeedsNoChangeAndEndsDone) {
  SaveWindowPicture(*window, "db_updater7_wizard_step1");
  Forward();
  ASSERT_EQ(window->CurrentPage(), TfrmMain::pStep2) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(window->lCurentVersion->text(), "800");
  EXPECT_EQ(window->lUpgradeVersion->text(), "800");
  EXPECT_TRUE(window->lUpdateNeed->isVisibleTo(window.get()));
  SaveWindowPicture(*window, "db_updater7_wizard_step2");
  // With 800 on both sides this click passes through step 3 straight to step 4; PerformSafeUpgrade
  // isn't called, and the wizard itself stores the success code checked below.
  Forward();
  EXPECT_EQ(window->CurrentPage(), TfrmMain::pStep4);
  EXPECT_EQ(window->lStatusUpdate->text(), "Update REALIZAT!");
  EXPECT_EQ(u->dm.errorCode, kResult7Success);
  SaveWindowPicture(*window, "db_updater7_wizard_step4");
}

TEST_F(Wizard7, AnUpgradeRunsOnTheLogPageAndAMarkedDatabaseStaysThereInRed) {
  {
    FbTestClient fb(production);
    fb.Execute("UPDATE HOME SET DBVERSION = 734");
  }
  Forward();
  EXPECT_EQ(window->lCurentVersion->text(), "734");
  Forward();
  // Step 800 only: the chain ends at 800.
  ASSERT_EQ(window->CurrentPage(), TfrmMain::pStep4) << window->mDebug->toPlainText().toStdString();
  EXPECT_EQ(DBVersionOf(production), 800);
  EXPECT_NE(window->mDebug->toPlainText().indexOf("/* versiune 800 realizata ...*/"), -1);

  {
    FbTestClient fb(production);
    fb.Execute("UPDATE HOME SET DBVERSION = 734, UPDATEPROGRESS = 1");
  }
  // Two clicks lead from step 4 over step 3 to step 2, where the version is read again from the
  // file, now 734, so the next Forward runs the upgrade.
  window->btnBack->click();
  window->btnBack->click();
  ASSERT_EQ(window->CurrentPage(), TfrmMain::pStep2);
  Forward();
  EXPECT_EQ(window->CurrentPage(), TfrmMain::pStep3);
  EXPECT_EQ(u->dm.errorCode, kResult7InProgress);
  EXPECT_EQ(window->lStatus->text(), "procesul de Update a ESUAT");
  EXPECT_NE(window->mDebug->toPlainText().indexOf("ATENTIE! Baza de date este semnata pentru upgrade"), -1);
  SaveWindowPicture(*window, "db_updater7_wizard_step3_failed");
}

}  // namespace
}  // namespace bovaris::testing
