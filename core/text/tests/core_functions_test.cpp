/*
 * Checks the core text helpers: conversion of dates, numbers, versions and variants, random keys,
 * trace and console output, and file, Base64 and archive handling. Many tests run a table of
 * inputs through one function and compare exact texts, using ErrorOf where the wording of an error
 * matters. File tests work in a TempDir of their own. The data root variable and the trace sink
 * are process-wide, so the tests that set them also clear them. The archive tests are built only
 * when libzip is available.
 */
#include "core/text/core_functions.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#ifdef BOVARIS_HAVE_LIBZIP
#include <zip.h>
#endif

#include "core/testing/test_support.h"
#include "core/text/types.h"

// Read back from the running executable by the FileVersion test, so the two must change together.
BOVARIS_EMBED_FILE_VERSION("8.0.1.15");

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadFile;
using testing::TempDir;

// Replaces an existing file and writes the content byte for byte, NUL bytes included. The folder
// must exist already, and a failed write is not reported. The temporary stream closes the file at
// the end of the statement.
void WriteFile(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}

// A date-time is a double that counts days, with the time of day as its fraction.
TEST(CoreFunctionsDates, JSONDateForms) {
  EXPECT_EQ(DateToJSONStr(EncodeDateTime(2024, 3, 5, 14, 7, 9)), "2024.03.05");
  EXPECT_EQ(DateTimeToJSONStr(EncodeDateTime(2024, 3, 5, 14, 7, 9)), "2024.03.05 14:07:09");
  // Milliseconds are cut off, not rounded; rounding 23:59:59.999 would move it to the next day.
  EXPECT_EQ(DateTimeToJSONStr(EncodeDateTime(2024, 3, 5, 23, 59, 59, 999)), "2024.03.05 23:59:59");
  // For the JSON forms zero, negative values and NaN mean "no date" and give an empty text.
  EXPECT_EQ(DateToJSONStr(0), "");
  EXPECT_EQ(DateTimeToJSONStr(-1.5), "");
  EXPECT_EQ(DateTimeToJSONStr(std::nan("")), "");
  EXPECT_EQ(DateToStrISO(EncodeDate(2024, 3, 5)), "2024-03-05");
  EXPECT_EQ(DateTimeToDisplayStr(EncodeDateTime(2024, 3, 5, 4, 7, 9)), "05.03.2024 04:07:09");
  // Day 25569 is 1 January 1970. On the same count 9999-12-31 is day 2958465 and 0001-01-01 is day
  // -693593, so the loop below tries the first day beyond each end.
  EXPECT_EQ(GetUnixEpochDate(), 25569.0);
  // Values outside the years 1 to 9999 are refused, not printed as garbage.
  for (const double bad : {2958466.0, 1e300, HUGE_VAL, -693594.0})
    EXPECT_THROW(DateTimeToDisplayStr(bad), EConvertError) << bad;
  // Too large a value raises in the JSON form as well; it is not treated as "no date".
  EXPECT_THROW(DateTimeToJSONStr(1e300), EConvertError);
  // Noon on the last valid day is still inside the range.
  EXPECT_EQ(DateToJSONStr(2958465.5), "9999.12.31");
}

TEST(CoreFunctionsDates, JSONStrToDateTime) {
  EXPECT_EQ(JSONStrToDateTime("2024.03.05").AsDateTime(), EncodeDate(2024, 3, 5));
  EXPECT_TRUE(JSONStrToDateTime("2024.03.05").IsDateTime());
  EXPECT_EQ(JSONStrToDateTime("2024.03.05 14:07:09").AsDateTime(), EncodeDateTime(2024, 3, 5, 14, 7, 9));
  // Dashes and a "T" are accepted as separators, and missing seconds count as 0.
  EXPECT_EQ(JSONStrToDateTime("2024-03-05T14:07").AsDateTime(), EncodeDateTime(2024, 3, 5, 14, 7, 0));
  // A time part that is not a number counts as 0.
  EXPECT_EQ(JSONStrToDateTime("2024.03.05 14:x7:09").AsDateTime(), EncodeDateTime(2024, 3, 5, 14, 0, 9));
  EXPECT_TRUE(JSONStrToDateTime("  ").IsNull());
  EXPECT_TRUE(JSONStrToDateTime("").IsNull());
  // With true as second argument an empty text gives the date 0 instead of null.
  EXPECT_EQ(JSONStrToDateTime("", true).AsDateTime(), 0);
  EXPECT_FALSE(JSONStrToDateTime("", true).IsNull());

  struct Bad {
    const char* text;
    const char* reason;
  };
  // The reasons show that fields are cut at fixed columns: in "2024.3.5" the month field is "3.",
  // and in "24" it is empty.
  for (const auto& b : {Bad{"2024.3.5", "'3.' is not a valid integer value"},
                        Bad{"2024.13.05", "Invalid argument to date encode"},
                        Bad{"2024.02.30", "Invalid argument to date encode"},
                        Bad{"2024.03.05 25:00:00", "Invalid argument to time encode"},
                        Bad{"24", "'' is not a valid integer value"},
                        Bad{"abcd.03.05", "'abcd' is not a valid integer value"}}) {
    // The error quotes the whole input first and puts the underlying reason on a second line.
    EXPECT_EQ(ErrorOf([&] { JSONStrToDateTime(b.text); }),
              std::string("Exceptie la conversia datei ") + b.text + "\r\n" + b.reason);
  }
}

TEST(CoreFunctionsDates, StrToDateTimeBySeparator) {
  EXPECT_EQ(StrToDateTimeBySeparator("2024-03-05", "-"), EncodeDate(2024, 3, 5));
  // Unlike the JSON parser, this one splits at the separator, so parts of one digit are fine.
  EXPECT_EQ(StrToDateTimeBySeparator("2024_3_5_14_7_9", "_"), EncodeDateTime(2024, 3, 5, 14, 7, 9));
  // Failure is reported as 0, not raised. The list covers too few parts, an empty last part, a day
  // that does not exist, a part that is no number, and a time without seconds.
  for (const char* bad : {"", "2024-03", "2024-03-05-", "2024-02-30", "x-1-1", "2024-03-05-1-2"})
    EXPECT_EQ(StrToDateTimeBySeparator(bad, "-"), 0) << bad;
  EXPECT_EQ(StrToDateTimeBySeparator("2024-03-05", ""), 0);
}

// The result depends on the clock, so only its shape is checked. The patterns refuse a leading
// zero in month and day, which are written unpadded.
TEST(CoreFunctionsDates, Stamps) {
  EXPECT_TRUE(
      std::regex_match(GetDateTimeStamp(), std::regex(R"(\d{4}_[1-9]\d?_[1-9]\d?_\d{1,2}_\d{1,2}_\d{1,2})")));
  EXPECT_TRUE(std::regex_match(GetDateStamp(), std::regex(R"(\d{4}_[1-9]\d?_[1-9]\d?)")));
}

TEST(CoreFunctionsNumbers, FloatToJSONStr) {
  struct Case {
    double value;
    const char* text;
  };
  // At most 8 decimals are kept, trailing zeros are dropped and no exponent is used. That hides
  // binary noise, as in 0.1 + 0.2, and a tiny negative value that rounds to zero loses its sign.
  for (const auto& c : {Case{1234567.5, "1234567.5"}, Case{0.1, "0.1"}, Case{0, "0"}, Case{-0.0, "0"},
                        Case{-2.5, "-2.5"}, Case{1.0 / 3, "0.33333333"}, Case{2.0 / 3, "0.66666667"},
                        Case{0.1 + 0.2, "0.3"}, Case{123456789012.0, "123456789012"},
                        Case{1e20, "100000000000000000000"}, Case{0.999999999, "1"}, Case{-0.000000004, "0"},
                        Case{0.000000005, "0.00000001"}, Case{99.999999995, "100"}, Case{1e-5, "0.00001"}}) {
    EXPECT_EQ(FloatToJSONStr(c.value), c.text) << c.value;
  }
  // The first argument is the largest number of decimals, not a fixed one: 2.5 with 2 stays "2.5".
  // With 0 it gives "3", so halves round away from zero, not to even.
  EXPECT_EQ(FormatFloatDecimals(2, 3.14159), "3.14");
  EXPECT_EQ(FormatFloatDecimals(2, 2.5), "2.5");
  EXPECT_EQ(FormatFloatDecimals(0, 2.5), "3");
  EXPECT_EQ(FormatFloatDecimals(3, 1234.0005), "1234.001");
}

TEST(CoreFunctionsNumbers, JSONStrToFloat) {
  // A comma groups thousands and is skipped, as are spaces around and inside the number.
  EXPECT_EQ(JSONStrToFloat("1,234.5").AsFloat(), 1234.5);
  EXPECT_EQ(JSONStrToFloat(" -2.25 ").AsFloat(), -2.25);
  EXPECT_EQ(JSONStrToFloat("1 000").AsFloat(), 1000);
  EXPECT_TRUE(JSONStrToFloat(" ").IsNull());
  EXPECT_EQ(ErrorOf<EConvertError>([] { JSONStrToFloat("1 x"); }),
            "'1 x' is not a valid floating point value");
  // "inf" and "nan" are refused, although the C library's own parser accepts them.
  for (const char* bad : {"abc", "1.2.3", "1;5", "inf", "nan"})
    EXPECT_THROW(JSONStrToFloat(bad), EConvertError) << bad;
  // The values survive the round trip exactly because they have no more than 8 decimals.
  for (const double v : {0.1, 1234567.5, -3.125, 42.0})
    EXPECT_EQ(JSONStrToFloat(FloatToJSONStr(v)).AsFloat(), v);
}

TEST(CoreFunctionsNumbers, Rounding) {
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, 2.345), 2.35);
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, -2.345), -2.35);
  // The double nearest to 1.005 lies slightly below it, so rounding the raw binary value would
  // give 1.00.
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, 1.005), 1.01);
  EXPECT_DOUBLE_EQ(RoundToDecimals(0, 2.4), 2);
  EXPECT_DOUBLE_EQ(RoundToDecimals(3, 7), 7);
  struct Case {
    double value;
    std::int64_t rounded;
  };
  // Values a hair below a half count as a half: 1.4999999 gives 2, but 1.4999 gives 1.
  for (const auto& c :
       {Case{0.5, 1}, Case{-0.5, -1}, Case{1.49999999999, 2}, Case{1.4999, 1}, Case{1.4999999, 2},
        Case{2.4, 2}, Case{-2.6, -3}, Case{0, 0}, Case{123456789.5, 123456790}}) {
    EXPECT_EQ(RoundHalfAwayFromZero(c.value), c.rounded) << c.value;
  }
  // 1e19 is beyond the largest 64-bit signed integer, about 9.22e18.
  EXPECT_THROW(RoundHalfAwayFromZero(1e19), EConvertError);
  EXPECT_THROW(RoundHalfAwayFromZero(std::nan("")), EConvertError);
}

TEST(CoreFunctionsText, ConcatAndPad) {
  // A part made of blanks counts as empty, and no separator is written for it.
  EXPECT_EQ(ConcatWithComma("  ", "b"), "b");
  EXPECT_EQ(ConcatWithComma("a", ""), "a");
  // The third argument asks for the separator even when the second part is empty. With both parts
  // empty, as in the ConcatWithSpace case below, nothing is written.
  EXPECT_EQ(ConcatWithComma("a", "", true), "a, ");
  EXPECT_EQ(ConcatWithComma("a ", " b"), "a ,  b");  // the parts are used untrimmed
  EXPECT_EQ(ConcatWithSpace("a", "b"), "a b");
  EXPECT_EQ(ConcatWithSpace("", "", true), "");
  EXPECT_EQ(ConcatWithNewLine("a", "b"), "a\r\nb");
  EXPECT_EQ(PadWithZeros(4, 7), "0007");
  // The width is a minimum, so longer numbers are not cut. In the next case the minus sign takes
  // up one of the 4 places.
  EXPECT_EQ(PadWithZeros(2, 12345), "12345");
  EXPECT_EQ(PadWithZeros(4, -7), "-007");
}

TEST(CoreFunctionsText, CharSums) {
  // 97 + 98 + 99 = 294. The cases below show that the sum runs over UTF-16 units, not over the
  // UTF-8 bytes passed in.
  EXPECT_EQ(GetTextCharSum("abc"), 294);
  EXPECT_EQ(GetTextCharSum(""), 0);
  EXPECT_EQ(GetTextCharSum("\xC8\x99"), 0x219);                    // one UTF-16 unit
  EXPECT_EQ(GetTextCharSum("\xF0\x9F\x90\x84"), 0xD83D + 0xDC04);  // surrogate pair
  // Sums the characters of the decimal text, minus sign included: 45 + 49 + 50 = 144.
  EXPECT_EQ(GetIntegerCharSum(-12), '-' + '1' + '2');
}

TEST(CoreFunctionsVersions, CompareAndSplit) {
  // The last three parts take four digits each: 8, 0000, 0001, 0015. This is why 12345 is refused
  // as a part below.
  EXPECT_EQ(VersionToInt64("8.0.1.15"), 8000000010015LL);
  // Parts compare as numbers; as text "9" would come after "15".
  EXPECT_FALSE(IsVersionGreater("8.0.1.9", "8.0.1.15"));
  EXPECT_TRUE(IsVersionGreater("8.0.1.15", "8.0.1.9"));
  EXPECT_TRUE(IsVersionGreater("8.0.2.0", "8.0.1.15"));
  EXPECT_FALSE(IsVersionGreater("8.0.1.15", "8.0.1.15"));
  for (const char* bad : {"8.0.1", "8.0.1.12345", "8.0.x.1", "", "8..1.1", "8.0.1.1.1", "8.0.-1.1"})
    EXPECT_THROW(VersionToInt64(bad), EConvertError) << bad;
  // Splitting is more lenient than VersionToInt64: a part that is no number becomes 0, but there
  // must still be four parts.
  EXPECT_EQ(SplitVersionText("8.1.x.22"), (std::array<int, 4>{8, 1, 0, 22}));
  EXPECT_EQ(ErrorOf([] { SplitVersionText("8.1"); }), "Invalid version. (8.1)");
}

TEST(CoreFunctionsVariants, NullConversions) {
  EXPECT_TRUE(VarNullIfZero(TVariant()).IsNull());
  EXPECT_TRUE(VarNullIfZero(TVariant(0)).IsNull());
  EXPECT_TRUE(VarNullIfZero(TVariant(0.0)).IsNull());
  EXPECT_TRUE(VarNullIfZero(TVariant("0")).IsNull());
  EXPECT_EQ(VarNullIfZero(TVariant(5)), TVariant(5));
  EXPECT_EQ(VarNullIfZero(TVariant("abc")), TVariant("abc"));
  // Only an exact zero becomes null; a fraction such as -0.5 must not be truncated to 0 first.
  EXPECT_EQ(VarNullIfZero(TVariant(-0.5)), TVariant(-0.5));
  EXPECT_EQ(IntToVarNullIfNotPositive(3), TVariant(3));
  EXPECT_TRUE(IntToVarNullIfNotPositive(0).IsNull());
  EXPECT_TRUE(IntToVarNullIfNotPositive(-1).IsNull());
}

TEST(CoreFunctionsKeys, GetNewIDGLOBAL) {
  const std::regex form(R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2}\.(\d{1,5})_(\d{1,5}))");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = GetNewIDGLOBAL();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(id, m, form)) << id;
    // The longest form is 19 characters of date and time, a dot, 5 digits, an underscore and 5
    // digits, 31 in all.
    EXPECT_LE(id.size(), 31u);
    EXPECT_LE(std::stoi(m[1]), 99998);
    EXPECT_LE(std::stoi(m[2]), 99998);
    // Skips the 19 characters of date and time and the dot, leaving the random part.
    seen.insert(id.substr(20));
  }
  // A few chance repeats among the 200 are tolerated, so the test does not fail at random.
  EXPECT_GT(seen.size(), 195u);  // random parts differ within one second
}

TEST(CoreFunctionsKeys, RandomNames) {
  EXPECT_EQ(GetRandomAlphaNumeric(0), "");
  const std::string r = GetRandomAlphaNumeric(5000);
  ASSERT_EQ(r.size(), 5000u);
  std::set<char> used(r.begin(), r.end());
  // With 5000 draws from 62 characters, the chance that one is left out is negligible.
  EXPECT_EQ(used.size(), 62u);  // every character of the alphabet shows up
  for (const char c : r) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
  EXPECT_TRUE(std::regex_match(GetUniqueName("btn"), std::regex("btn_[A-Za-z0-9]{20}")));
  EXPECT_NE(GetRandomName(), GetRandomName());
}

TEST(CoreFunctionsTrace, LinesReachTheSink) {
  // A local type is enough here: its ClassName supplies the first half of the traced name.
  struct TSample {
    std::string ClassName() const { return "TSample"; }
  } sample;
  std::vector<std::string> lines;
  TraceEnter(sample, "Run");  // no sink: discarded
  SetTraceSink([&](const std::string& line) { lines.push_back(line); });
  TraceEnter(sample, "Run");
  TraceExit(sample, "Run");
  // The sink captures the local vector by reference, so it must be removed before the test ends.
  // The call after it shows that tracing is silent again.
  SetTraceSink(nullptr);
  TraceExit(sample, "Run");
  EXPECT_EQ(lines, (std::vector<std::string>{"Enter on TSample.Run", "Exit on TSample.Run"}));
}

TEST(CoreFunctionsConsole, Lines) {
  ::testing::internal::CaptureStdout();
  ConsoleWriteLine("Bovaris8_1");
  ConsoleWriteCommand("db_server", "server name");
  ConsoleWriteError("bad");
  // Error lines go to standard output like the others, not to standard error.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Bovaris8_1\ncommand db_server = server name\nERROR:bad\n");
}

TEST(CoreFunctionsFiles, DataRootFolder) {
  TempDir dir;
  const std::string root = dir / "root/sub";
  setenv("BOVARIS_DATA_ROOT", root.c_str(), 1);
  // The folder is created on demand, and the returned path ends in a slash that the variable did
  // not have.
  EXPECT_EQ(GetDataRootFolder(), root + "/");
  EXPECT_TRUE(fs::is_directory(root));
  // Cleared so that later tests in this process do not see the temporary folder.
  unsetenv("BOVARIS_DATA_ROOT");
}

TEST(CoreFunctionsFiles, ForceFileFolder) {
  TempDir dir;
  ForceFileFolder(dir / "a/b/c/file.txt");
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  ForceFileFolder("bare-name.txt");  // no folder part: nothing to do
  // A regular file in the middle of the path makes it impossible to create the folders.
  WriteFile(dir / "plain", "x");
  EXPECT_THROW(ForceFileFolder(dir / "plain/x/file.txt"), ENorvaError);
}

TEST(CoreFunctionsFiles, Base64) {
  struct Case {
    std::string bytes, text;
  };
  // The sizes from 0 to 3 bytes cover each padding case. The last string gets an explicit length,
  // since it would otherwise end at its leading NUL.
  for (const auto& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                        Case{std::string("\0\xFF\x10", 3), "AP8Q"}}) {
    EXPECT_EQ(StreamToBase64(TBytes(c.bytes.begin(), c.bytes.end())), c.text);
    const TBytes back = Base64ToStream(c.text);
    EXPECT_EQ(std::string(back.begin(), back.end()), c.bytes);
  }
  // 76 characters per line, CR LF between lines; line breaks are ignored when decoding.
  TBytes data(200);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  const std::string text = StreamToBase64(data);
  // 200 bytes encode to 268 characters, so there are several lines. The second starts at 78, after
  // CR LF, and ends at 78 + 76 = 154.
  EXPECT_EQ(text.find("\r\n"), 76u);
  EXPECT_EQ(text.find("\r\n", 78), 154u);
  EXPECT_EQ(Base64ToStream(text), data);
  // Covers incomplete groups, data after the padding, a foreign character, surplus padding and
  // padding alone.
  for (const char* bad : {"Zg=", "Z", "Zg==Zg==", "Z!==", "Zm9v=", "===="})
    EXPECT_EQ(ErrorOf([&] { Base64ToStream(bad); }), "Invalid Base64 text") << bad;
}

TEST(CoreFunctionsFiles, SaveBase64ToFile) {
  TempDir dir;
  const std::string file = dir / "new/folder/data.bin";
  // Missing folders are created on the way.
  EXPECT_TRUE(SaveBase64ToFile("Zm9v", file));
  EXPECT_EQ(ReadFile(file), "foo");
  EXPECT_TRUE(SaveBase64ToFile("YmFy", file));  // replaces
  EXPECT_EQ(ReadFile(file), "bar");
  // A text that does not decode leaves the existing file as it was.
  EXPECT_EQ(ErrorOf([&] { SaveBase64ToFile("@@", file); }), "Invalid Base64 text");
  EXPECT_EQ(ReadFile(file), "bar");
  // No temporary file is left behind; a replaced file keeps its permissions.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "new/folder"), fs::directory_iterator()), 1);
  // Narrowed to the owner, so that a replacement made with the usual default permissions would
  // show up as a difference.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(SaveBase64ToFile("Zm9v", file));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // WriteFileAtomically does not create missing folders, in contrast to SaveBase64ToFile.
  EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(dir / "no/folder/x", "x"); }),
            "Cannot create file \"" + dir / "no/folder/x" + "\". No such file or directory");
}

TEST(CoreFunctionsVersions, FileVersion) {
  // This test program embeds 8.0.1.15 above.
  EXPECT_EQ(GetFileVersionParts("/proc/self/exe"), (TFileVersionParts{8, 0, 1, 15}));
  EXPECT_EQ(GetAppVersion("/proc/self/exe"), "8.0.1.15");
  TempDir dir;
  // A file that cannot be found gives the zero version instead of an error.
  EXPECT_EQ(GetAppVersion(dir / "missing"), "0.0.0.0");
  // Built at run time so that this program holds no second marker.
  const std::string marker = std::string("BOVARIS-FILE") + "-VERSION:";
  // Two markers without a usable version: the first is followed by nothing, the second by two
  // parts instead of four.
  WriteFile(dir / "none", marker + std::string(1, '\0') + marker + "1.2");
  EXPECT_EQ(GetFileVersionString(dir / "none"), "0.0.0.0");
  // A marker that falls across the reads of a large file is found.
  std::string big((1 << 20) - 5, 'x');
  // The filler ends 5 bytes short of 1 MiB, so the marker straddles that boundary. The NUL ends
  // the version text, which keeps "tail" out of it.
  big += marker + "1.2.3.4" + std::string(1, '\0') + "tail";
  WriteFile(dir / "big", big);
  EXPECT_EQ(GetAppVersion(dir / "big"), "1.2.3.4");
}

#ifdef BOVARIS_HAVE_LIBZIP
TEST(CoreFunctionsFiles, ZipRoundTrip) {
  TempDir dir;
  const std::string source = dir / "src/BOVARIS_2025_03_07.gbk";
  ForceFileFolder(source);
  std::string content;
  // Seven letters repeated 100000 characters long compress very well, so the size check below
  // shows that the entry was really compressed, not just stored.
  for (int i = 0; i < 100000; ++i) content += static_cast<char>('a' + i % 7);
  WriteFile(source, content);
  const std::string archive = dir / "BOVARIS_2025_03_07.ZIP";
  WriteFile(archive, "old archive");  // replaced
  EXPECT_TRUE(AddFileToZip(source, archive));
  EXPECT_LT(fs::file_size(archive), content.size() / 10);  // deflated
  EXPECT_TRUE(ExtractZipFile(archive, dir / "out/deeper"));
  // The entry carries the bare file name; the source folder "src" does not reappear under the
  // target.
  EXPECT_EQ(ReadFile(dir / "out/deeper/BOVARIS_2025_03_07.gbk"), content);

  EXPECT_EQ(ErrorOf([&] { AddFileToZip(dir / "missing", archive); }), "Invalid filename!");
  EXPECT_EQ(ErrorOf([&] { ExtractZipFile(dir / "missing.zip", dir / "x"); }), "Invalid filename!");
  WriteFile(dir / "junk.zip", "not a zip");
  EXPECT_THROW(ExtractZipFile(dir / "junk.zip", dir / "y"), ENorvaError);
}

TEST(CoreFunctionsFiles, ZipEntriesOutsideTheTargetAreRefused) {
  TempDir dir;
  // One name climbs out directly, one is absolute, and one first enters a folder and then climbs
  // past it, which a check of the leading characters alone would miss.
  for (const char* name : {"../evil.txt", "/abs.txt", "a/../../evil.txt"}) {
    SCOPED_TRACE(name);
    const std::string archive = dir / "evil.zip";
    // The archive is built with libzip directly, to give the entries names of the test's choosing.
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    ASSERT_NE(z, nullptr);
    // Static because libzip reads the buffer as late as zip_close; the final 0 in the call below
    // tells it not to free the memory.
    static const char kData[] = "x";
    zip_file_add(z, name, zip_source_buffer(z, kData, 1, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
    EXPECT_EQ(ErrorOf([&] { ExtractZipFile(archive, dir / "target"); }),
              std::string("Invalid entry name in archive: ") + name);
  }
  EXPECT_FALSE(fs::exists(dir / "evil.txt"));
  EXPECT_FALSE(fs::exists("/abs.txt"));
}
#endif

}  // namespace
}  // namespace bovaris
