// The wizard as a user meets it: the database named on the first page, its
// version on the second, the upgrade's log on the third, the result on the
// fourth; a picture of each page.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <filesystem>

#include "db/fresh_farm_db.h"
#include "db_updater/form_main.h"
#include "db_updater/tests/updater_test_support.h"
#include "desktop/shell/tests/shell_window_test_support.h"

namespace bovaris::testing {
namespace {

namespace fs = std::filesystem;

// Drives a real TfrmMain over a real TdmMain on a database file in a temporary folder. Errors land
// in a list, since the standard error box would wait for a user and hang the test.
class Wizard : public ::testing::Test {
 protected:
  Wizard() : dir("upd_wiz"), production(Version800Database(dir.Path())) {
    // Qt needs its application object before a widget is built, which is why the window is a
    // pointer filled in here and not a plain member.
    EnsureApplication();
    window = std::make_unique<TfrmMain>(dm);
    window->showError = [this](const std::string& aMessage) { errors.push_back(aMessage); };
    window->show();
  }

  // setText emits textChanged just as typing does, but not textEdited.
  void Name(const std::string& aDatabase) {
    window->edDB_DATABASE->setText(QString::fromStdString(aDatabase));
  }
  // A click on a disabled button does nothing, so a page that refuses to go on shows up as a wrong
  // page number in the test. The tests read results straight after, so the upgrade must be
  // finished when click returns.
  void Forward() { window->btnFwd->click(); }

  // The order of the members matters: production is made from dir, and window keeps a reference to
  // dm, so it has to be destroyed before it.
  TempDir dir;
  std::string production;
  TdmMain dm;
  std::unique_ptr<TfrmMain> window;
  std::vector<std::string> errors;
};

TEST_F(Wizard, NamesTheDatabaseShowsItsVersionUpgradesItAndSavesTheLog) {
  // No password is offered: the user types it.
  EXPECT_EQ(window->edDB_USER->text(), "SYSDBA");
  EXPECT_EQ(window->edDB_PASS->text(), "");
  EXPECT_EQ(window->edDB_PASS->echoMode(), QLineEdit::Password);
  // A path pasted between quotes is taken without them.
  Name("\"" + production + "\"");
  EXPECT_EQ(window->edDB_DATABASE->text().toStdString(), production);
  EXPECT_FALSE(window->btnBack->isEnabled());
  SaveWindowPicture(*window, "db_updater_wizard_step1");

  Forward();
  ASSERT_EQ(window->CurrentPage(), TfrmMain::pStep2) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(window->lDatabaseSelected->text().toStdString(), production);
  EXPECT_EQ(window->lCurentVersion->text(), "800");
  EXPECT_EQ(window->lUpgradeVersion->text(), "818");
  // isVisibleTo asks whether the label itself is hidden within the window, whatever the window's
  // own state on screen.
  EXPECT_FALSE(window->lUpdateNeed->isVisibleTo(window.get()));
  SaveWindowPicture(*window, "db_updater_wizard_step2");

  Forward();
  EXPECT_EQ(dm.errorCode, kResultSuccess) << window->mDebug->toPlainText().toStdString();
  ASSERT_EQ(window->CurrentPage(), TfrmMain::pStep4);
  EXPECT_EQ(window->lStatusUpdate->text(), "Update REALIZAT!");
  EXPECT_EQ(DBVersionOf(production), 818);
  EXPECT_TRUE(window->btnExit->isVisible());
  SaveWindowPicture(*window, "db_updater_wizard_step4");

  // Back to the log and save it.
  window->btnBack->click();
  ASSERT_EQ(window->CurrentPage(), TfrmMain::pStep3);
  SaveWindowPicture(*window, "db_updater_wizard_step3");
  const std::string logFile = dir.Path() + "/UpdateLog.txt";
  // Replaces the file dialog, which would block the test.
  window->chooseLogFile = [&] { return logFile; };
  window->btnSaveLog->click();
  const std::string saved = FileText(logFile);
  // rfind with position 0 can match at the very start alone, so this checks that the log begins
  // with the database line.
  EXPECT_EQ(saved.rfind("Database: [" + production + "]", 0), 0u) << saved;
  EXPECT_NE(saved.find("/* versiune 818 realizata */"), std::string::npos);
}

TEST_F(Wizard, ADatabaseAlreadyAt818NeedsNoChangeAndIsNotTouched) {
  {
    // A separate updater brings the file to 818 first; the braces end its life before the wizard
    // opens the same database.
    TUpdaterUnderTest u(production);
    u.dm.UpdateStructure();
    ASSERT_EQ(u.dm.errorCode, kResultSuccess);
  }
  Name(production);
  Forward();
  ASSERT_EQ(window->CurrentPage(), TfrmMain::pStep2);
  EXPECT_TRUE(window->lUpdateNeed->isVisibleTo(window.get()));
  EXPECT_EQ(window->lUpdateNeed->text(), "NU este necesara nici o modificare de structura...");
  SaveWindowPicture(*window, "db_updater_wizard_step2_current");
  Forward();
  EXPECT_EQ(window->CurrentPage(), TfrmMain::pStep4);
  EXPECT_EQ(window->lStatusUpdate->text(), "Update REALIZAT!");
  EXPECT_EQ(dm.errorCode, kResultSuccess);
  EXPECT_FALSE(fs::exists(dir.Path() + "/BKP"));
  EXPECT_FALSE(fs::exists(dir.Path() + "/UPGRADE"));
}

TEST_F(Wizard, AFailedUpgradeStaysOnTheLogPageInRed) {
  {
    FbTestClient db(production);
    // The table planted here makes the upgrade fail. The last check wants the version still at
    // 800, so a failed run must not leave a raised version behind.
    db.Execute("CREATE TABLE VAT_RATES (ID INTEGER)");
  }
  Name(production);
  Forward();
  Forward();
  EXPECT_EQ(dm.errorCode, kResultUpgradeFailed);
  EXPECT_EQ(window->CurrentPage(), TfrmMain::pStep3);
  EXPECT_EQ(window->lStatus->text(), "procesul de Update a ESUAT");
  EXPECT_NE(window->mDebug->toPlainText().indexOf("Upgrade-ul bazei de date a esuat!"), -1);
  EXPECT_TRUE(window->btnFwd->isEnabled());
  SaveWindowPicture(*window, "db_updater_wizard_step3_failed");
  EXPECT_EQ(DBVersionOf(production), 800);
}

TEST_F(Wizard, ADatabaseThatCannotBeReachedKeepsTheFirstPage) {
  Name(dir.Path() + "/NO_SUCH.FDB");
  Forward();
  EXPECT_EQ(window->CurrentPage(), TfrmMain::pStep1);
  // An ASSERT, because reading errors[0] from an empty list would be undefined.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(errors[0].empty());
}

}  // namespace
}  // namespace bovaris::testing
