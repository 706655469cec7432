/*
 * Pins the exact output of the core helpers for dates, numbers, texts, versions, variants, keys,
 * tracing and console lines, mostly as literal pairs of input and result. The tests build their
 * own inputs and share only ErrorOf, so their order does not matter. Random results are checked by
 * shape and spread instead of by value. The trace sink outlives the call that sets it, so the
 * trace test has to remove it again before it ends.
 */
#include "core/core_functions.h"

#include <cmath>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "core/types.h"

namespace bovaris {
namespace {

// Turns a raise into text, so that one comparison checks both that f raises and what the message
// says; an exception that is not an E passes through and fails the test.
template <typename E = ENorvaError, typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "<no error>";
}

TEST(CoreFunctionsDates, JSONDateForms) {
  EXPECT_EQ(DateToJSONStr(EncodeDateTime(2024, 3, 5, 14, 7, 9)), "2024.03.05");
  EXPECT_EQ(DateTimeToJSONStr(EncodeDateTime(2024, 3, 5, 14, 7, 9)), "2024.03.05 14:07:09");
  // Milliseconds are dropped, not rounded: 23:59:59.999 must not become midnight of the next day.
  EXPECT_EQ(DateTimeToJSONStr(EncodeDateTime(2024, 3, 5, 23, 59, 59, 999)), "2024.03.05 23:59:59");
  // Zero, negative and NaN values give an empty text instead of an error.
  EXPECT_EQ(DateToJSONStr(0), "");
  EXPECT_EQ(DateTimeToJSONStr(-1.5), "");
  EXPECT_EQ(DateTimeToJSONStr(std::nan("")), "");
  EXPECT_EQ(DateToStrISO(EncodeDate(2024, 3, 5)), "2024-03-05");
  EXPECT_EQ(DateTimeToDisplayStr(EncodeDateTime(2024, 3, 5, 4, 7, 9)), "05.03.2024 04:07:09");
  // Dates count days, with day 0 at 1899-12-30, so 1970-01-01 is day 25569.
  EXPECT_EQ(GetUnixEpochDate(), 25569.0);
}

TEST(CoreFunctionsDates, JSONStrToDateTime) {
  EXPECT_EQ(JSONStrToDateTime("2024.03.05").AsDateTime(), EncodeDate(2024, 3, 5));
  EXPECT_TRUE(JSONStrToDateTime("2024.03.05").IsDateTime());
  EXPECT_EQ(JSONStrToDateTime("2024.03.05 14:07:09").AsDateTime(), EncodeDateTime(2024, 3, 5, 14, 7, 9));
  // Dashes and "T" are accepted as well, and missing seconds count as 0.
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
  // The fields have fixed widths: in "2024.3.5" the two characters read as the month are "3.",
  // which is why the dot shows up in the reason.
  for (const auto& b : {Bad{"2024.3.5", "'3.' is not a valid integer value"},
                        Bad{"2024.13.05", "Invalid argument to date encode"},
                        Bad{"2024.02.30", "Invalid argument to date encode"},
                        Bad{"2024.03.05 25:00:00", "Invalid argument to time encode"},
                        Bad{"24", "'' is not a valid integer value"},
                        Bad{"abcd.03.05", "'abcd' is not a valid integer value"}}) {
    // The message is a fixed prefix, the input as given, a CRLF and the inner reason, so a change
    // to any inner message breaks this check too.
    EXPECT_EQ(ErrorOf([&] { JSONStrToDateTime(b.text); }),
              std::string("Exceptie la conversia datei ") + b.text + "\r\n" + b.reason);
  }
}

TEST(CoreFunctionsDates, StrToDateTimeBySeparator) {
  EXPECT_EQ(StrToDateTimeBySeparator("2024-03-05", "-"), EncodeDate(2024, 3, 5));
  // The parts are split at the separator, so one-digit parts pass here, unlike in
  // JSONStrToDateTime; six parts carry a time.
  EXPECT_EQ(StrToDateTimeBySeparator("2024_3_5_14_7_9", "_"), EncodeDateTime(2024, 3, 5, 14, 7, 9));
  // Bad input gives 0 and raises nothing. Five parts are refused too: a time needs all three of
  // its parts.
  for (const char* bad : {"", "2024-03", "2024-03-05-", "2024-02-30", "x-1-1", "2024-03-05-1-2"})
    EXPECT_EQ(StrToDateTimeBySeparator(bad, "-"), 0) << bad;
  EXPECT_EQ(StrToDateTimeBySeparator("2024-03-05", ""), 0);
}

TEST(CoreFunctionsDates, Stamps) {
  // Month and day have no leading zero: [1-9]\d? refuses "03" but takes "3" and "12".
  EXPECT_TRUE(
      std::regex_match(GetDateTimeStamp(), std::regex(R"(\d{4}_[1-9]\d?_[1-9]\d?_\d{1,2}_\d{1,2}_\d{1,2})")));
  EXPECT_TRUE(std::regex_match(GetDateStamp(), std::regex(R"(\d{4}_[1-9]\d?_[1-9]\d?)")));
}

TEST(CoreFunctionsNumbers, FloatToJSONStr) {
  struct Case {
    double value;
    const char* text;
  };
  // At most eight decimals are kept, rounded, with trailing zeros cut: 2.0 / 3 ends in 7, and
  // 99.999999995 becomes "100". A value that rounds to zero loses its minus sign.
  for (const auto& c : {Case{1234567.5, "1234567.5"}, Case{0.1, "0.1"}, Case{0, "0"}, Case{-0.0, "0"},
                        Case{-2.5, "-2.5"}, Case{1.0 / 3, "0.33333333"}, Case{2.0 / 3, "0.66666667"},
                        Case{0.1 + 0.2, "0.3"}, Case{123456789012.0, "123456789012"},
                        Case{1e20, "100000000000000000000"}, Case{0.999999999, "1"}, Case{-0.000000004, "0"},
                        Case{0.000000005, "0.00000001"}, Case{99.999999995, "100"}, Case{1e-5, "0.00001"}}) {
    EXPECT_EQ(FloatToJSONStr(c.value), c.text) << c.value;
  }
  EXPECT_EQ(FormatFloatDecimals(2, 3.14159), "3.14");
  EXPECT_EQ(FormatFloatDecimals(2, 2.5), "2.5");
  // A half goes up to 3; rounding half to even would give 2.
  EXPECT_EQ(FormatFloatDecimals(0, 2.5), "3");
  EXPECT_EQ(FormatFloatDecimals(3, 1234.0005), "1234.001");
}

TEST(CoreFunctionsNumbers, JSONStrToFloat) {
  // Commas and inner blanks are taken out as digit grouping, so a comma is not a decimal mark.
  EXPECT_EQ(JSONStrToFloat("1,234.5").AsFloat(), 1234.5);
  EXPECT_EQ(JSONStrToFloat(" -2.25 ").AsFloat(), -2.25);
  EXPECT_EQ(JSONStrToFloat("1 000").AsFloat(), 1000);
  EXPECT_TRUE(JSONStrToFloat(" ").IsNull());
  // "inf" and "nan" are listed because strtod would accept them.
  for (const char* bad : {"abc", "1.2.3", "1;5", "inf", "nan"})
    EXPECT_THROW(JSONStrToFloat(bad), EConvertError) << bad;
  // The round trip is exact here because none of these values needs more than eight decimals.
  for (const double v : {0.1, 1234567.5, -3.125, 42.0})
    EXPECT_EQ(JSONStrToFloat(FloatToJSONStr(v)).AsFloat(), v);
}

TEST(CoreFunctionsNumbers, Rounding) {
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, 2.345), 2.35);
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, -2.345), -2.35);
  // The double nearest 1.005 lies slightly below it, so simply scaling by 100 and rounding would
  // give 1.00.
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, 1.005), 1.01);
  EXPECT_DOUBLE_EQ(RoundToDecimals(0, 2.4), 2);
  EXPECT_DOUBLE_EQ(RoundToDecimals(3, 7), 7);
  struct Case {
    double value;
    std::int64_t rounded;
  };
  // A value a hair below a half counts as the half: 1.4999999 gives 2 while 1.4999 gives 1, so a
  // plain std::llround would fail here.
  for (const auto& c :
       {Case{0.5, 1}, Case{-0.5, -1}, Case{1.49999999999, 2}, Case{1.4999, 1}, Case{1.4999999, 2},
        Case{2.4, 2}, Case{-2.6, -3}, Case{0, 0}, Case{123456789.5, 123456790}}) {
    EXPECT_EQ(RoundHalfAwayFromZero(c.value), c.rounded) << c.value;
  }
  // 1e19 is above the largest int64 (about 9.22e18) and NaN has no integer value; both must raise
  // before any cast.
  EXPECT_THROW(RoundHalfAwayFromZero(1e19), EConvertError);
  EXPECT_THROW(RoundHalfAwayFromZero(std::nan("")), EConvertError);
}

TEST(CoreFunctionsText, ConcatAndPad) {
  EXPECT_EQ(ConcatWithComma("  ", "b"), "b");
  EXPECT_EQ(ConcatWithComma("a", ""), "a");
  // The third argument keeps the separator after a filled first part even when the second is
  // empty.
  EXPECT_EQ(ConcatWithComma("a", "", true), "a, ");
  EXPECT_EQ(ConcatWithComma("a ", " b"), "a ,  b");  // the parts are used untrimmed
  EXPECT_EQ(ConcatWithSpace("a", "b"), "a b");
  EXPECT_EQ(ConcatWithSpace("", "", true), "");
  EXPECT_EQ(ConcatWithNewLine("a", "b"), "a\r\nb");
  EXPECT_EQ(PadWithZeros(4, 7), "0007");
  EXPECT_EQ(PadWithZeros(2, 12345), "12345");
  // The width counts the sign, so only two zeros are added.
  EXPECT_EQ(PadWithZeros(4, -7), "-007");
}

TEST(CoreFunctionsText, CharSums) {
  // 97 + 98 + 99 = 294.
  EXPECT_EQ(GetTextCharSum("abc"), 294);
  EXPECT_EQ(GetTextCharSum(""), 0);
  // The bytes C8 99 decode to U+0219; adding the bytes themselves would give 0x161.
  EXPECT_EQ(GetTextCharSum("\xC8\x99"), 0x219);                    // one UTF-16 unit
  EXPECT_EQ(GetTextCharSum("\xF0\x9F\x90\x84"), 0xD83D + 0xDC04);  // surrogate pair
  EXPECT_EQ(GetIntegerCharSum(-12), '-' + '1' + '2');
}

TEST(CoreFunctionsVersions, CompareAndSplit) {
  // Each part after the first takes four decimal digits: 8|0000|0001|0015. A five-digit part would
  // spill into its neighbour, hence the refusal of "8.0.1.12345" below.
  EXPECT_EQ(VersionToInt64("8.0.1.15"), 8000000010015LL);
  // Compared as numbers; as text "9" would sort after "15".
  EXPECT_FALSE(IsVersionGreater("8.0.1.9", "8.0.1.15"));
  EXPECT_TRUE(IsVersionGreater("8.0.1.15", "8.0.1.9"));
  EXPECT_TRUE(IsVersionGreater("8.0.2.0", "8.0.1.15"));
  EXPECT_FALSE(IsVersionGreater("8.0.1.15", "8.0.1.15"));
  for (const char* bad : {"8.0.1", "8.0.1.12345", "8.0.x.1", "", "8..1.1", "8.0.1.1.1", "8.0.-1.1"})
    EXPECT_THROW(VersionToInt64(bad), EConvertError) << bad;
  // Unlike VersionToInt64, a part that is not a number becomes 0 here, but four parts are still
  // required.
  EXPECT_EQ(SplitVersionText("8.1.x.22"), (std::array<int, 4>{8, 1, 0, 22}));
  EXPECT_EQ(ErrorOf([] { SplitVersionText("8.1"); }), "Invalid version. (8.1)");
}

TEST(CoreFunctionsVariants, NullConversions) {
  EXPECT_TRUE(VarNullIfZero(TVariant()).IsNull());
  EXPECT_TRUE(VarNullIfZero(TVariant(0)).IsNull());
  EXPECT_TRUE(VarNullIfZero(TVariant(0.0)).IsNull());
  // The text "0" counts as zero, while other text passes through unchanged.
  EXPECT_TRUE(VarNullIfZero(TVariant("0")).IsNull());
  EXPECT_EQ(VarNullIfZero(TVariant(5)), TVariant(5));
  EXPECT_EQ(VarNullIfZero(TVariant("abc")), TVariant("abc"));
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
    // 20 characters of date, time and dots, then at most 5 + 1 + 5 for the two numbers and the
    // underscore.
    EXPECT_LE(id.size(), 31u);
    EXPECT_LE(std::stoi(m[1]), 99998);
    EXPECT_LE(std::stoi(m[2]), 99998);
    // Cuts off the date and time, so that a change of second cannot hide repeated random parts.
    seen.insert(id.substr(20));
  }
  // Up to four repeats in 200 are tolerated, as random draws may collide.
  EXPECT_GT(seen.size(), 195u);  // random parts differ within one second
}

TEST(CoreFunctionsKeys, RandomNames) {
  EXPECT_EQ(GetRandomAlphaNumeric(0), "");
  // At 5000 draws each of the 62 characters is expected about 80 times, so a missing one points to
  // the alphabet and not to chance.
  const std::string r = GetRandomAlphaNumeric(5000);
  ASSERT_EQ(r.size(), 5000u);
  std::set<char> used(r.begin(), r.end());
  EXPECT_EQ(used.size(), 62u);  // every character of the alphabet shows up
  for (const char c : r) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
  EXPECT_TRUE(std::regex_match(GetUniqueName("btn"), std::regex("btn_[A-Za-z0-9]{20}")));
  EXPECT_NE(GetRandomName(), GetRandomName());
}

TEST(CoreFunctionsTrace, LinesReachTheSink) {
  struct TSample {
    std::string ClassName() const { return "TSample"; }
  } sample;
  std::vector<std::string> lines;
  TraceEnter(sample, "Run");  // no sink: discarded
  SetTraceSink([&](const std::string& line) { lines.push_back(line); });
  TraceEnter(sample, "Run");
  TraceExit(sample, "Run");
  // The sink holds `lines` by reference and must go before the vector does; the exit traced next
  // must leave no line.
  SetTraceSink(nullptr);
  TraceExit(sample, "Run");
  EXPECT_EQ(lines, (std::vector<std::string>{"Enter on TSample.Run", "Exit on TSample.Run"}));
}

TEST(CoreFunctionsConsole, Lines) {
  testing::internal::CaptureStdout();
  ConsoleWriteLine("Bovaris8_1");
  ConsoleWriteCommand("db_server", "server name");
  ConsoleWriteError("bad");
  // The error line is expected here as well, so it has to go to standard output and not to
  // standard error.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Bovaris8_1\ncommand db_server = server name\nERROR:bad\n");
}

}  // namespace
}  // namespace bovaris
