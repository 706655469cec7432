/*
 * Drives the login window, the first-operator dialog and the splash window through their fields
 * and keys, without a database. The login window gets its operators, message boxes and remembered
 * user name as callbacks, and these write into a local record the tests inspect. The
 * first-operator dialog checks its values first and only then calls the save function it was
 * given, whose returned text decides whether it closes. A successful login also fills the
 * process-wide session, so tests that read it reset it first.
 */
#include "desktop/shell/startup/login_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "core/settings/md5.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/tests/ftp_window_test_doubles.h"
#include "desktop/shell/tests/shell_window_test_support.h"

namespace bovaris {
namespace {

// Collects what the window reports and stands in for the remembered user name. The callbacks hold
// a reference to it, so it has to be declared before the window and outlive it.
struct Shown {
  std::vector<std::string> warnings, errors;
  std::string stored = "ion@ferma.ro";
};

// Two operators with different ids and roles, so the session shows which of them logged in. The
// default stored name is the second one, so selecting it cannot be confused with falling back to
// the first.
TLoginServices Services(Shown& s) {
  TLoginServices l;
  l.operators = {{1, "ana@ferma.ro", GetPasswordHash("a1"), 1, "Pop Ana"},
                 {2, "ion@ferma.ro", GetPasswordHash("i2"), 3, "Pop Ion"}};
  l.showWarning = [&s](const std::string& t) { s.warnings.push_back(t); };
  l.showError = [&s](const std::string& t) { s.errors.push_back(t); };
  l.readStoredUserName = [&s] { return s.stored; };
  l.storeUserName = [&s](const std::string& t) { s.stored = t; };
  return l;
}

TEST(LoginWindow, EnterLogsInWithTheStoredUserAndRemembersIt) {
  EnsureApplication();
  Session().Reset();
  Shown shown;
  TfrmLogin w(Services(shown));
  w.Setup();
  EXPECT_EQ(w.windowTitle(), "Autentificare Utilizator");
  EXPECT_EQ(w.cbUser()->currentText(), "ion@ferma.ro");
  EXPECT_EQ(w.cbUser()->count(), 2);
  EXPECT_TRUE(testing::SaveWindowPicture(w, "frmLogin"));

  QTest::keyClicks(w.edPassword(), "gresit");
  QTest::keyClick(w.edPassword(), Qt::Key_Return);
  EXPECT_EQ(shown.warnings, (std::vector<std::string>{"Parola Incorecta!"}));
  EXPECT_TRUE(w.isVisible());  // stays open for another try
  EXPECT_EQ(Session().IDOperatorAUTH(), 0);

  // Typed keys are added to the text already there, so the wrong password has to be cleared first.
  w.edPassword()->clear();
  w.cbUser()->setCurrentIndex(0);
  QTest::keyClicks(w.edPassword(), "a1");
  // Key_Enter is the key of the numeric keypad and Key_Return the main one. Both must log in.
  QTest::keyClick(w.edPassword(), Qt::Key_Enter);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(Session().IDOperatorAUTH(), 1);
  EXPECT_EQ(Session().IDRole(), 1);
  EXPECT_EQ(shown.stored, "ana@ferma.ro");
  Session().Reset();
}

TEST(LoginWindow, UnknownStoredUserSelectsNothingAndEscapeCancels) {
  EnsureApplication();
  Shown shown;
  shown.stored = "plecat@ferma.ro";
  TfrmLogin w(Services(shown));
  w.show();
  // A remembered user who is no longer listed leaves nothing selected, so Enter ends in the
  // operator-not-found error and not in the wrong-password warning.
  EXPECT_EQ(w.cbUser()->currentIndex(), -1);
  QTest::keyClick(w.edPassword(), Qt::Key_Return);
  EXPECT_EQ(shown.errors.size(), 1u);
  EXPECT_EQ(shown.errors[0], "Eroare Tehnica!\r\nNu s-a putut localiza operatorul in lista!");
  QTest::keyClick(w.edPassword(), Qt::Key_Escape);
  EXPECT_EQ(w.result(), QDialog::Rejected);
  EXPECT_FALSE(w.isVisible());
}

// The first login on a workstation: nothing stored yet, the first operator
// is offered, so the password and Enter log in.
TEST(LoginWindow, WithNothingStoredTheFirstOperatorIsSelected) {
  EnsureApplication();
  Session().Reset();
  Shown shown;
  shown.stored.clear();
  TfrmLogin w(Services(shown));
  w.show();
  EXPECT_EQ(w.cbUser()->currentText(), "ana@ferma.ro");
  QTest::keyClicks(w.edPassword(), "a1");
  QTest::keyClick(w.edPassword(), Qt::Key_Return);
  EXPECT_TRUE(shown.errors.empty());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(Session().IDOperatorAUTH(), 1);
  Session().Reset();
}

// Every refusal of the first-operator dialog is shown, and so is a failed save.
TEST(LoginWindow, FirstOperatorDialogShowsWhyItDoesNotClose) {
  EnsureApplication();
  testing::TRecordingMessages messages;
  const TShellServices saved = ShellServices();
  TShellServices services = saved;
  services.messages = &messages;
  SetShellServices(services);
  std::string saveError = "Conexiune pierduta";
  // The returned text is the reason a save failed, and an empty one means it was saved. The
  // variable is captured by reference, so clearing it later makes the same dialog succeed.
  TfrmFirstOperator d([&](const TFirstOperator&) { return saveError; });
  d.show();
  // The rows build on each other: each fills or corrects one field of the same dialog, and the
  // message names the next problem, so their order matters. The last row passes every check and
  // reaches the failing save.
  struct Case {
    const char* field;
    const char* value;
    std::string shown;
  } cases[] = {
      {"edNume", "Ionescu", "warning:Completati prenumele!"},
      {"edPrenume", "Maria", "warning:Completati adresa de e-mail!"},
      {"edEmail", "maria.ferma.ro", "warning:Adresa de e-mail nu este valida!"},
      {"edEmail", "maria@ferma.ro", "warning:Completati codul de autorizare!"},
      {"edCodAutorizare", "A1", "warning:Introduceti parola!"},
      {"edParola", "p1", "warning:Parola nu se potriveste!"},
      {"edParola2", "p1", "error:Operatorul nu a putut fi salvat!\r\nConexiune pierduta"},
  };
  for (const Case& c : cases) {
    d.Field(c.field)->setText(c.value);
    QTest::mouseClick(d.findChild<QPushButton*>("btnSave"), Qt::LeftButton);
    EXPECT_EQ(messages.Last(), c.shown) << c.field << " " << c.value;
    EXPECT_TRUE(d.isVisible());
  }
  saveError.clear();
  // A successful save closes the dialog without a message box, so the count of boxes must stay the
  // same.
  const size_t before = messages.boxes.size();
  QTest::mouseClick(d.findChild<QPushButton*>("btnSave"), Qt::LeftButton);
  EXPECT_EQ(messages.boxes.size(), before);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  SetShellServices(saved);
}

TEST(LoginWindow, FirstOperatorDialogSavesOnlyCompleteValues) {
  EnsureApplication();
  std::vector<TFirstOperator> saved;
  TfrmFirstOperator d([&](const TFirstOperator& o) {
    saved.push_back(o);
    return std::string();
  });
  d.show();
  d.Field("edNume")->setText("Ionescu");
  // Only the last name is filled, so the check stops at the first name, before the save function
  // is called.
  d.Save();
  EXPECT_EQ(d.LastMessage(), "Completati prenumele!");
  d.Field("edPrenume")->setText("Maria");
  d.Field("edEmail")->setText("maria@ferma.ro");
  d.Field("edCodAutorizare")->setText("A1");
  d.Field("edParola")->setText("p1");
  d.Field("edParola2")->setText("p2");
  d.Save();
  EXPECT_EQ(d.LastMessage(), "Parola nu se potriveste!");
  // Neither refused attempt reached the save function. After the confirmation is corrected to
  // "p1", it is called exactly once.
  EXPECT_TRUE(saved.empty());
  d.Field("edParola2")->setText("p1");
  EXPECT_TRUE(testing::SaveWindowPicture(d, "frmFirstOperator"));
  d.Save();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].email, "maria@ferma.ro");
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(SplashWindow, FourRunsFillTheBar) {
  EnsureApplication();
  TfrmSplash s;
  s.show();
  // Four steps of 25 add up to the 100 expected from the bar.
  for (int i = 0; i < 4; ++i) s.ProgressRun(25, 0);
  EXPECT_EQ(s.pbMain()->value(), 100);
  EXPECT_TRUE(testing::SaveWindowPicture(s, "frmSplash"));
}

}  // namespace
}  // namespace bovaris
