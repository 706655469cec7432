// Message boxes and the two text logs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/main_window/text_logs.h"

namespace bovaris::testing {
namespace {

// Checks the message boxes together with the debug and error logs behind them, by reading the
// written files back line by line. Boxes are caught by ShownDialogs, which records each one and
// gives a preset answer, so no test waits for a user. Every test starts without a log folder,
// which lets it count lines exactly. The cases go from the format of a line, through many threads
// writing at once and the choice of box and log by kind, to a log that cannot be written.
std::vector<std::string> LinesOf(const std::string& aFile) {
  std::vector<std::string> lines;
  std::ifstream in(aFile);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class MessageBoxesTest : public ::testing::Test {
 protected:
  // The error code overload keeps a folder that does not exist yet from raising. Without the
  // removal, lines of earlier tests would upset the exact counts.
  void SetUp() override {
    ShellTestRoot();
    std::error_code ec;
    std::filesystem::remove_all(GetTextLogFolder(), ec);
  }
  // The folder name already ends in a slash, so the file name is simply appended.
  std::string DebugLog() const { return GetTextLogFolder() + kDebugLogFileName; }
  std::string ErrorLog() const { return GetTextLogFolder() + kErrorLogFileName; }
};

TEST_F(MessageBoxesTest, LogsLieInTheDataRootWithADatedLine) {
  EXPECT_EQ(GetTextLogFolder(), ShellTestRoot() + "/data/NorvaSoft/Bovaris/");
  WriteDebugLogFile("prima");
  WriteDebugLogFile("a doua");
  WriteErrorLogFile("eroare");
  const auto debug = LinesOf(DebugLog());
  ASSERT_EQ(debug.size(), 2u);
  // The time, and the seconds within it, are optional: "18.12.2026  -  prima" matches as well as
  // "18.12.2026 09:30:15  -  prima".
  const std::regex dated(R"(\d\d\.\d\d\.\d{4}( \d\d:\d\d(:\d\d)?)?  -  prima)");
  EXPECT_TRUE(std::regex_match(debug[0], dated)) << debug[0];
  // The last 11 characters are the separator of 5 and the text of 6.
  EXPECT_EQ(debug[1].substr(debug[1].size() - 11), "  -  a doua");
  ASSERT_EQ(LinesOf(ErrorLog()).size(), 1u);
}

TEST_F(MessageBoxesTest, LinesFromManyThreadsStayWhole) {
  // Lines longer than a file buffer go out in more than one write: only the
  // shared lock keeps another thread's line from landing in between.
  constexpr int kThreads = 8;
  constexpr int kLines = 40;
  constexpr std::size_t kWidth = 40000;
  // The text depends only on thread and line number, so the check can build it again. Each thread
  // fills its line with its own letter, thread 3 with "d", and a foreign piece shows at once.
  auto body = [](int aThread, int aLine) {
    return "thread " + std::to_string(aThread) + " line " + std::to_string(aLine) + " " +
           std::string(kWidth, static_cast<char>('a' + aThread));
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &body] {
      // Odd threads write to the error log and even ones to the debug log, so both files are under
      // load from four threads at the same time.
      for (int i = 0; i < kLines; ++i) (t % 2 ? WriteErrorLogFile : WriteDebugLogFile)(body(t, i));
    });
  for (auto& thread : threads) thread.join();
  for (const std::string& file : {DebugLog(), ErrorLog()}) {
    const auto lines = LinesOf(file);
    // Four threads of 40 lines each make 160 lines in each file; a lost or split line changes the
    // count.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads / 2 * kLines)) << file;
    for (const auto& line : lines) {
      const auto dash = line.find("  -  ");
      ASSERT_NE(dash, std::string::npos) << line.substr(0, 80);
      // The numbers are read from the line itself, since threads may finish in any order. The
      // expected text is then rebuilt from them and compared in full, after skipping the 5
      // characters of the separator.
      int t = -1, i = -1;
      ASSERT_EQ(std::sscanf(line.c_str() + dash + 5, "thread %d line %d", &t, &i), 2) << line.substr(0, 80);
      ASSERT_EQ(line.substr(dash + 5), body(t, i)) << line.substr(0, 80);
    }
  }
}

TEST_F(MessageBoxesTest, BoxesShowAndLogByKind) {
  TMessageBoxes boxes;
  boxes.Install();
  EXPECT_EQ(ShellServices().messages, &boxes);
  {
    ShownDialogs yes(true);
    EXPECT_EQ(ShowConfirmMessage("Continuati?"), kMessageResultYes);
    ShowInfoMessage("Info");
    ShowWarningMessage("Atentie");
    ShowErrorMessage("Eroare grava");
    LogWarningMessage("numai in jurnal", false);
    LogWarningMessage("si pe ecran", true);
    // Five boxes from six calls: the warning logged with false goes to the log alone.
    ASSERT_EQ(yes.shown.size(), 5u);
    EXPECT_EQ(yes.shown[0].kind, TDialogKind::Confirmation);
    EXPECT_EQ(yes.shown[1].kind, TDialogKind::Information);
    EXPECT_EQ(yes.shown[2].kind, TDialogKind::Warning);
    EXPECT_EQ(yes.shown[3].kind, TDialogKind::Error);
    EXPECT_EQ(yes.shown[4].text, "si pe ecran");
  }
  {
    ShownDialogs no(false);
    EXPECT_EQ(ShowConfirmMessage("Stergeti?"), kMessageResultNo);
  }
  // A box asked for from another thread is shown by the main thread.
  {
    ShownDialogs yes(true);
    // Written by the worker and read after join, so it needs no lock.
    int result = 0;
    std::thread worker([&] { result = boxes.ShowConfirmMessage("Din fir"); });
    while (yes.shown.empty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Reached only once the box was recorded. A join before the event loop above would block the
    // thread that has to show the box.
    worker.join();
    EXPECT_EQ(result, kMessageResultYes);
  }
  const auto debug = LinesOf(DebugLog());
  // Three lines, all warnings. Neither the questions nor the information box left one, and the
  // error went to the other log only.
  ASSERT_EQ(debug.size(), 3u);
  EXPECT_NE(debug[0].find("Atentie"), std::string::npos);
  EXPECT_NE(debug[1].find("numai in jurnal"), std::string::npos);
  EXPECT_NE(debug[2].find("si pe ecran"), std::string::npos);
  const auto errors = LinesOf(ErrorLog());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Eroare grava"), std::string::npos);
}

TEST_F(MessageBoxesTest, AFailedLogWriteIsShownInAPlainBox) {
  TMessageBoxes boxes;
  boxes.Install();
  ShownDialogs dialogs;
  // The log folder is taken by a file: the line cannot be written.
  std::filesystem::create_directories(ShellTestRoot() + "/data/NorvaSoft");
  // The last character, the slash, is cut so that the name can be a file. The unnamed stream
  // closes at the end of the statement, before the log is tried.
  std::ofstream(GetTextLogFolder().substr(0, GetTextLogFolder().size() - 1)) << "not a folder";
  WriteDebugLogFile("pierdut");
  std::filesystem::remove(GetTextLogFolder().substr(0, GetTextLogFolder().size() - 1));
  // Exactly one box: the failure is reported once and does not set off another report.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, TDialogKind::Information);
  EXPECT_NE(dialogs.shown[0].text.find(kDebugLogFileName), std::string::npos) << dialogs.shown[0].text;
}

}  // namespace
}  // namespace bovaris::testing
