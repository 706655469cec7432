/*
 * Runs real programs through TsfAppExec and checks the result code, the exit code, the callbacks
 * and the message that reaches the parent window. Receiver collects the exit codes carried by
 * those messages, and the test delivers the window's posted events before it looks at them. The
 * three runs share one TsfAppExec and one window, so the list of codes and the last exit code
 * carry over from run to run.
 */
#include "desktop/widgets/app_exec.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cerrno>
#include <string>
#include <vector>

#include "core/testing/qt_test_application.h"
#include "core/testing/test_support.h"

namespace bovaris {
namespace {

using testing::ReadFile;
using testing::TempDir;

class Receiver : public QWidget {
 public:
  std::vector<std::uint32_t> codes;
  bool event(QEvent* e) override {
    if (e->type() == TAppExecDoneEvent::kType) {
      codes.push_back(static_cast<TAppExecDoneEvent*>(e)->lParam());
      return true;
    }
    return QWidget::event(e);
  }
};

TEST(TsfAppExec, RunsWaitsAndTellsTheWindow) {
  EnsureApplication();
  TempDir dir{"app_exec_"};
  Receiver window;
  TsfAppExec exec(&window);
  EXPECT_EQ(exec.ParentForm(), &window);
  EXPECT_TRUE(exec.Wait);
  EXPECT_EQ(exec.ShowType, TsfShowType::sstShowNormal);

  std::vector<std::string> calls;
  exec.BeforeExecute = [&](TsfAppExec&) { calls.push_back("before"); };
  exec.AfterExecute = [&](TsfAppExec& e) { calls.push_back("after " + std::to_string(e.ResultCode())); };
  // The script writes its working directory and then each argument followed by a bar, so
  // result.txt shows both that StartDirectory was used and that the quoted "Instalare 1" stayed
  // one argument despite its blank.
  exec.ApplicationName = dir.Script("tool", "pwd > result.txt\nprintf '%s|' \"$@\" >> result.txt\nexit 7\n");
  exec.Parameters = R"("Instalare 1" "0" "auto")";
  exec.StartDirectory = dir.Folder();
  exec.Execute();
  // A start that succeeds gives -1 here; the program's own code, 7, is in ExitCode.
  EXPECT_EQ(exec.ResultCode(), -1);
  EXPECT_EQ(exec.ExitCode(), 7u);
  EXPECT_EQ(ReadFile(dir / "result.txt"), dir.Folder() + "\nInstalare 1|0|auto|");
  EXPECT_EQ(calls, (std::vector<std::string>{"before", "after -1"}));
  QCoreApplication::sendPostedEvents(&window);
  EXPECT_EQ(window.codes, (std::vector<std::uint32_t>{7}));

  // Not waiting: the message follows the start at once, with the previous exit code.
  exec.Wait = false;
  exec.ApplicationName = "/bin/true";  // nothing of the test folder is read after the start
  exec.Parameters.clear();
  exec.Execute();
  EXPECT_EQ(exec.ResultCode(), -1);
  QCoreApplication::sendPostedEvents(&window);
  // /bin/true itself ends with 0, so the second 7 can only be left from the first run.
  EXPECT_EQ(window.codes, (std::vector<std::uint32_t>{7, 7}));

  // A program that cannot start: the system's error code, no message.
  exec.ApplicationName = dir / "missing_program";
  exec.Execute();
  EXPECT_EQ(exec.ResultCode(), ENOENT);
  QCoreApplication::sendPostedEvents(&window);
  EXPECT_EQ(window.codes.size(), 2u);

  // An owner that is not a widget gives no parent form.
  QObject plainOwner;
  TsfAppExec noForm(&plainOwner);
  EXPECT_EQ(noForm.ParentForm(), nullptr);
}

}  // namespace
}  // namespace bovaris
