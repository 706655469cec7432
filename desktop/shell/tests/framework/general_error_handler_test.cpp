// The program's general error handler: an exception of a click, a timer or a
// queued call is shown in the error box and logged, and the program goes on.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

#include "desktop/herd_data/tests/shell_doubles.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/widgets/guarded_application.h"

namespace bovaris::testing {
namespace {

TEST(GeneralErrorHandler, AClickThatRaisesShowsTheErrorAndTheProgramGoesOn) {
  ShellTestRoot();
  ASSERT_NE(dynamic_cast<TGuardedApplication*>(qApp), nullptr);
  TShellDoubles shell;
  QPushButton button(QStringLiteral("Salvare"));
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] {
    ++clicks;
    throw std::runtime_error("violation of FOREIGN KEY constraint \"FK_ANIMALE\"");
  });
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(shell.messages.Of(TMessageKind::Error),
            (std::vector<std::string>{"violation of FOREIGN KEY constraint \"FK_ANIMALE\"",
                                      "violation of FOREIGN KEY constraint \"FK_ANIMALE\""}));
  EXPECT_EQ(shell.messages.Of(TMessageKind::ErrorLog).size(), 2u);
  // The button still works as before.
  EXPECT_FALSE(button.isDown());
  SaveScreenshot(&button, "general_error_handler_button");
}

TEST(GeneralErrorHandler, TimersAndQueuedCallsThatRaiseAreShownToo) {
  ShellTestRoot();
  TShellDoubles shell;
  QObject owner;
  QTimer::singleShot(0, &owner, [] { throw std::runtime_error("Filtrare esuata"); });
  QMetaObject::invokeMethod(&owner, [] { throw 42; }, Qt::QueuedConnection);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  auto shown = shell.messages.Of(TMessageKind::Error);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"Eroare necunoscuta!", "Filtrare esuata"}));
}

}  // namespace
}  // namespace bovaris::testing
