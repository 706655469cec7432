#include "desktop/widgets/app_exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QWidget>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/testing/qt_test_application.h"
#include "core/testing/test_support.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::MakeTempDir;
using testing::ReadFile;

struct TempDir {
  fs::path path;
  TempDir() : path(MakeTempDir("app_exec_")) {}
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string Script(const std::string& name, const std::string& body) const {
    const fs::path p = path / name;
    std::ofstream(p) << "#!/bin/sh\n" << body;
    ::chmod(p.c_str(), 0755);
    return p.string();
  }
};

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
  TempDir dir;
  Receiver window;
  TsfAppExec exec(&window);
  EXPECT_EQ(exec.ParentForm(), &window);
  EXPECT_TRUE(exec.Wait);
  EXPECT_EQ(exec.ShowType, TsfShowType::sstShowNormal);

  std::vector<std::string> calls;
  exec.BeforeExecute = [&](TsfAppExec&) { calls.push_back("before"); };
  exec.AfterExecute = [&](TsfAppExec& e) { calls.push_back("after " + std::to_string(e.ResultCode())); };
  exec.ApplicationName = dir.Script("tool", "pwd > result.txt\nprintf '%s|' \"$@\" >> result.txt\nexit 7\n");
  exec.Parameters = R"("Instalare 1" "0" "auto")";
  exec.StartDirectory = dir.path.string();
  exec.Execute();
  EXPECT_EQ(exec.ResultCode(), -1);
  EXPECT_EQ(exec.ExitCode(), 7u);
  EXPECT_EQ(ReadFile(dir.path / "result.txt"), dir.path.string() + "\nInstalare 1|0|auto|");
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
  EXPECT_EQ(window.codes, (std::vector<std::uint32_t>{7, 7}));

  // A program that cannot start: the system's error code, no message.
  exec.ApplicationName = (dir.path / "missing_program").string();
  exec.Execute();
  EXPECT_EQ(exec.ResultCode(), ENOENT);
  QCoreApplication::sendPostedEvents(&window);
  EXPECT_EQ(window.codes.size(), 2u);

  QObject plainOwner;
  TsfAppExec noForm(&plainOwner);
  EXPECT_EQ(noForm.ParentForm(), nullptr);
}

}  // namespace
}  // namespace bovaris
