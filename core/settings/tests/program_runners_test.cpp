/*
 * Runs ConvertPdfToText against small shell scripts that play the converter, and checks how
 * SplitCommandLine cuts a line into arguments. The scripts live in a temporary folder and leave
 * notes there about how they were called, which the tests read back after the conversion. The
 * failure cases pin the exact message for each way a run can go wrong.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings/program_runners.h"
#include "core/testing/test_support.h"
#include "core/text/types.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

constexpr const char* kPdf = "%PDF-1.4\n";

// Turns the outcome into text so that failures can be compared in one expression. Exceptions of
// other types pass through and fail the test.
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
  TempDir dir{"runners_"};
  // A stand-in converter: records its arguments, writes two lines to the last one.
  std::string Converter() {
    // The second loop has an empty body: it runs only to leave the last argument, the output path,
    // in "out". The output's folder is noted in outdir.txt because it is expected to be gone once
    // the conversion returns.
    return dir.Script("fake_pdftotext", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                            (dir / "args.txt") +
                                            "\"\n"
                                            "for out in \"$@\"; do :; done\n"
                                            "printf 'prima linie\\nşi a doua\\n' > \"$out\"\n"
                                            "dirname \"$out\" > \"" +
                                            (dir / "outdir.txt") + "\"\n");
  }
};

TEST_F(PdfToTextTest, ConvertsWithArgumentVectorAndCleansUp) {
  const std::string exe = Converter();
  // The name holds a command substitution, blanks and quotes. If a shell were to interpret it, a
  // file called HACKED would appear or the argument would be split.
  const std::string pdf = dir.File("factura $(touch HACKED) \"x\".pdf", kPdf);
  // The script writes LF line ends and a final line break; the result has CRLF between the lines
  // and nothing after the last one.
  EXPECT_EQ(ConvertPdfToText(pdf, exe, true), "prima linie\r\nşi a doua");

  std::vector<std::string> args;
  std::istringstream lines(ReadFile(dir / "args.txt"));
  for (std::string line; std::getline(lines, line);) args.push_back(line);
  // The checks below index three entries: the option, the PDF path and the output path.
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], "-layout");
  EXPECT_EQ(args[1], pdf);  // passed literally, nothing interpreted
  EXPECT_EQ(fs::path(args[2]).filename(), "factura $(touch HACKED) \"x\"_out.txt");
  EXPECT_FALSE(fs::exists(dir / "HACKED"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "HACKED"));
  std::string outDir = ReadFile(dir / "outdir.txt");
  // Drops the newline that dirname prints. With it left on, the path would name a folder that
  // never existed and the next check would pass whatever happened.
  outDir.pop_back();
  EXPECT_FALSE(fs::exists(outDir));  // the private folder went with the output

  EXPECT_EQ(ConvertPdfToText(pdf, exe, false), "prima linie\r\nşi a doua");
  // The second run overwrote args.txt, so this sees its arguments alone. The option would have
  // been the first line, hence the search at position 0.
  EXPECT_EQ(ReadFile(dir / "args.txt").rfind("-layout", 0), std::string::npos);
}

TEST_F(PdfToTextTest, Failures) {
  const std::string pdf = dir.File("a.pdf", kPdf);
  const std::string missing = dir / "none.pdf";
  EXPECT_EQ(PdfError([&] { ConvertPdfToText(missing, Converter(), false); }),
            "PDF-ul nu a fost gasit: " + missing);
  const std::string noExe = dir / "no_converter";
  EXPECT_EQ(PdfError([&] { ConvertPdfToText(pdf, noExe, false); }), "Executabilul nu a fost gasit: " + noExe);
  EXPECT_EQ(PdfError([&] { ConvertPdfToText(pdf, dir.Script("fails", "exit 3\n"), false); }),
            "pdftotext a returnat codul de eroare: 3");
  EXPECT_EQ(PdfError([&] { ConvertPdfToText(pdf, dir.Script("silent", "exit 0\n"), false); }),
            "Fisierul de output nu a fost creat.");
  const std::string notExecutable = dir.File("plain_file", "not a program");
  // Only the start of the message is compared; the text after it is left open.
  EXPECT_EQ(PdfError([&] {
              ConvertPdfToText(pdf, notExecutable, false);
            }).rfind("Nu s-a putut porni procesul. ", 0),
            0u);
  // The script sleeps far longer than the limit passed as the last argument, so the call must give
  // up before it ends.
  EXPECT_EQ(PdfError([&] { ConvertPdfToText(pdf, dir.Script("slow", "sleep 10\n"), false, 200); }),
            "pdftotext a depasit timpul limita (60s).");
}

TEST(SplitCommandLine, QuotesGroupBlanksSeparate) {
  EXPECT_EQ(SplitCommandLine(R"("Instalare 1" "0" "auto")"),
            (std::vector<std::string>{"Instalare 1", "0", "auto"}));
  // An empty pair of quotes still yields an argument, so the positions of the others do not shift.
  EXPECT_EQ(SplitCommandLine(R"("Instalare1" "0" "")"), (std::vector<std::string>{"Instalare1", "0", ""}));
  // Runs of blanks count as one separator, and shell characters stay ordinary text.
  EXPECT_EQ(SplitCommandLine("  a   $(b)  ;c "), (std::vector<std::string>{"a", "$(b)", ";c"}));
  EXPECT_TRUE(SplitCommandLine("").empty());
}

}  // namespace
}  // namespace bovaris
