/*
 * Runs the PDF converter wrapper and the program launcher against small shell scripts in a
 * temporary folder, so no real converter is needed, and checks the command line splitter on plain
 * texts. The scripts write their arguments and folder to files, which the tests read back after
 * the run. The launcher also reports to a Qt window through events, so its test makes sure of the
 * application first and delivers posted events itself before it looks at the codes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/program_runners.h"
#include "core/tests/qt_test_application.h"
#include "core/tests/test_support.h"
#include "core/types.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::MakeTempDir;
using testing::ReadFile;

// Owns a fresh folder and removes it with its content; the error_code overload keeps a failed
// removal from throwing out of the destructor.
struct TempDir {
  fs::path path;
  TempDir() : path(MakeTempDir("runners_")) {}
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string Script(const std::string& name, const std::string& body) const {
    const fs::path p = path / name;
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before it can be run.
    std::ofstream(p) << "#!/bin/sh\n" << body;
    ::chmod(p.c_str(), 0755);
    return p.string();
  }
  std::string File(const std::string& name, const std::string& content = "%PDF-1.4\n") const {
    const fs::path p = path / name;
    std::ofstream(p) << content;
    return p.string();
  }
};

// Catches only EPdfToTextError, so a failure raised as another type fails the test instead of
// being compared.
std::string PdfError(const std::function<void()>& run) {
  try {
    run();
  } catch (const EPdfToTextError& e) {
    return e.what();
  }
  return "no error";
}

class PdfToTextTest : public ::testing::Test {
 protected:
  TempDir dir;
  // A stand-in converter: records its arguments, writes two lines to the last one.
  std::string Converter() {
    // The empty loop leaves `out` at the last argument, the output path. Its folder is noted so
    // that the test can check its removal later.
    return dir.Script("fake_pdftotext", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                            (dir.path / "args.txt").string() +
                                            "\"\n"
                                            "for out in \"$@\"; do :; done\n"
                                            "printf 'prima linie\\nşi a doua\\n' > \"$out\"\n"
                                            "dirname \"$out\" > \"" +
                                            (dir.path / "outdir.txt").string() + "\"\n");
  }
};

TEST_F(PdfToTextTest, ConvertsWithArgumentVectorAndCleansUp) {
  const std::string exe = Converter();
  // A shell would run the $(...) in this name and create HACKED; the quotes and blanks would also
  // split or change the argument.
  const std::string pdf = dir.File("factura $(touch HACKED) \"x\".pdf");
  // The converter ends both lines with "\n"; the result has CRLF between them and no break at the
  // end.
  EXPECT_EQ(ConvertPdfToText(pdf, exe, true), "prima linie\r\nşi a doua");

  std::vector<std::string> args;
  std::istringstream lines(ReadFile(dir.path / "args.txt"));
  for (std::string line; std::getline(lines, line);) args.push_back(line);
  // ASSERT, since the lines below index the vector.
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], "-layout");
  EXPECT_EQ(args[1], pdf);  // passed literally, nothing interpreted
  EXPECT_EQ(fs::path(args[2]).filename(), "factura $(touch HACKED) \"x\"_out.txt");
  EXPECT_FALSE(fs::exists(dir.path / "HACKED"));
  // A relative touch would land in the working directory of whichever process ran it, so both
  // places are checked.
  EXPECT_FALSE(fs::exists(fs::current_path() / "HACKED"));
  std::string outDir = ReadFile(dir.path / "outdir.txt");
  // Drops the newline that dirname prints; with it the path would never exist and the next check
  // would prove nothing.
  outDir.pop_back();
  EXPECT_FALSE(fs::exists(outDir));  // the private folder went with the output

  EXPECT_EQ(ConvertPdfToText(pdf, exe, false), "prima linie\r\nşi a doua");
  // rfind from position 0 looks only at the start of the text, which is the first argument.
  EXPECT_EQ(ReadFile(dir.path / "args.txt").rfind("-layout", 0), std::string::npos);
}

TEST_F(PdfToTextTest, Failures) {
  const std::string pdf = dir.File("a.pdf");
  const std::string missing = (dir.path / "none.pdf").string();
  EXPECT_EQ(PdfError([&] { ConvertPdfToText(missing, Converter(), false); }),
            "PDF-ul nu a fost gasit: " + missing);
  const std::string noExe = (dir.path / "no_converter").string();
  EXPECT_EQ(PdfError([&] { ConvertPdfToText(pdf, noExe, false); }), "Executabilul nu a fost gasit: " + noExe);
  EXPECT_EQ(PdfError([&] { ConvertPdfToText(pdf, dir.Script("fails", "exit 3\n"), false); }),
            "pdftotext a returnat codul de eroare: 3");
  // Exit code 0 is not enough: the output file must be there too.
  EXPECT_EQ(PdfError([&] { ConvertPdfToText(pdf, dir.Script("silent", "exit 0\n"), false); }),
            "Fisierul de output nu a fost creat.");
  // File sets no execute permission, so the start itself fails. Only the beginning of the message
  // is compared.
  const std::string notExecutable = dir.File("plain_file", "not a program");
  EXPECT_EQ(PdfError([&] {
              ConvertPdfToText(pdf, notExecutable, false);
            }).rfind("Nu s-a putut porni procesul. ", 0),
            0u);
  // The limit of 200 runs out long before the script's ten seconds of sleep.
  EXPECT_EQ(PdfError([&] { ConvertPdfToText(pdf, dir.Script("slow", "sleep 10\n"), false, 200); }),
            "pdftotext a depasit timpul limita (60s).");
}

TEST(SplitCommandLine, QuotesGroupBlanksSeparate) {
  EXPECT_EQ(SplitCommandLine(R"("Instalare 1" "0" "auto")"),
            (std::vector<std::string>{"Instalare 1", "0", "auto"}));
  // An empty quoted part stays an argument of its own; dropping it would shift the positions of
  // later ones.
  EXPECT_EQ(SplitCommandLine(R"("Instalare1" "0" "")"), (std::vector<std::string>{"Instalare1", "0", ""}));
  // Outside quotes, runs of blanks count as one separator and shell characters are ordinary text.
  EXPECT_EQ(SplitCommandLine("  a   $(b)  ;c "), (std::vector<std::string>{"a", "$(b)", ";c"}));
  EXPECT_TRUE(SplitCommandLine("").empty());
}

// Collects the exit codes of the done events in order of arrival. The type is checked before the
// cast, and other events go on to QWidget.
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
  // Writes the working directory, then each argument followed by "|", so the file shows both
  // StartDirectory and where one argument ends.
  exec.ApplicationName = dir.Script("tool", "pwd > result.txt\nprintf '%s|' \"$@\" >> result.txt\nexit 7\n");
  exec.Parameters = R"("Instalare 1" "0" "auto")";
  exec.StartDirectory = dir.path.string();
  exec.Execute();
  // -1 means the program was started; its own status, here 7, is in ExitCode.
  EXPECT_EQ(exec.ResultCode(), -1);
  EXPECT_EQ(exec.ExitCode(), 7u);
  EXPECT_EQ(ReadFile(dir.path / "result.txt"), dir.path.string() + "\nInstalare 1|0|auto|");
  // AfterExecute already sees the -1, so the result code must be set before the callback runs.
  EXPECT_EQ(calls, (std::vector<std::string>{"before", "after -1"}));
  // Delivers the window's queued events without running an event loop.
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
  // Still the two earlier codes: the failed start added none.
  EXPECT_EQ(window.codes.size(), 2u);

  // An owner that is not a widget is accepted, but gives no parent form.
  QObject plainOwner;
  TsfAppExec noForm(&plainOwner);
  EXPECT_EQ(noForm.ParentForm(), nullptr);
}

}  // namespace
}  // namespace bovaris
