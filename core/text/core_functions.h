// Free routines shared by every program: record keys, folders, versions,
// text and number formatting, dates and numbers in the suite's JSON form,
// Base64 and ZIP, console output of command-line runs and trace lines.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/text/types.h"

namespace bovaris {

// ---- Record keys and random names ------------------------------------------

// "YYYY.MM.DD HH:MM:SS.<r1>_<r2>" of the local time and two independent random
// numbers 0..99998 from the system's entropy source; at most 31 characters.
std::string GetNewIDGLOBAL();
// aCount characters drawn uniformly from A-Z, a-z, 0-9.
std::string GetRandomAlphaNumeric(int aCount);
std::string GetRandomName();                          // 20 random letters and digits
std::string GetUniqueName(std::string_view aPrefix);  // "<prefix>_<GetRandomName>"

// ---- Folders and files -----------------------------------------------------

// The data root with a trailing "/": $BOVARIS_DATA_ROOT when set, else
// /var/lib/bovaris when writable, else $XDG_DATA_HOME (or ~/.local/share).
// Created when missing.
std::string GetDataRootFolder();
// Creates the folder part of a file path when it does not exist.
void ForceFileFolder(std::string_view aFileName);

// Stores the file under its bare name, deflate-compressed, in a new (or
// replaced) archive. A missing file raises "Invalid filename!".
bool AddFileToZip(const std::string& aFileName, const std::string& aZipFileName);
// Extracts every entry into aPath (created when missing). A missing archive
// raises "Invalid filename!"; an entry that would land outside aPath is refused.
bool ExtractZipFile(const std::string& aZipFileName, const std::string& aPath);

// Writes the bytes to a new file beside aFileName and renames it over the
// target, so readers see the old or the new content whole; a replaced file
// keeps its permissions. Raises ENorvaError "Cannot create file ..." /
// "Cannot write file ..." with the system's reason.
void WriteFileAtomically(const std::string& aFileName, std::string_view aBytes);

// Base64 with the standard alphabet and padding, CR LF after every 76 characters.
std::string StreamToBase64(const TBytes& aStream);
// Line breaks are ignored; a text that is not Base64 raises ENorvaError.
TBytes Base64ToStream(std::string_view aText);
// Decodes, creates the folder and replaces the file; any failure is raised
// again as ENorvaError with the same message. A text that does not decode
// leaves an existing file untouched.
bool SaveBase64ToFile(std::string_view aText, const std::string& aFileName);

// ---- Versions --------------------------------------------------------------

// A program embeds its file version with BOVARIS_EMBED_FILE_VERSION("8.0.1.15")
// in one of its own source files; GetFileVersionParts reads it back from the file.
#define BOVARIS_EMBED_FILE_VERSION(text) \
  extern "C" __attribute__((used)) const char bovaris_embedded_file_version[] = "BOVARIS-FILE-VERSION:" text

struct TFileVersionParts {
  int major = 0, minor = 0, release = 0, build = 0;
  bool operator==(const TFileVersionParts&) const = default;
};
// All 0 when the file is missing or holds no version.
TFileVersionParts GetFileVersionParts(const std::string& aFileName);
std::string GetFileVersionString(const std::string& aFileName);  // "%d.%d.%d.%d"
std::string GetAppVersion(const std::string& aFileName);         // "0.0.0.0" when none

// a.b.c.d as the integer a followed by b, c and d each padded to four digits
// (8.0.1.15 -> 8000000010015). A version that is not four numbers joined by
// points, or with a part of more than four digits, raises EConvertError.
std::int64_t VersionToInt64(std::string_view aVersion);
bool IsVersionGreater(std::string_view aVersionA, std::string_view aVersionB);
// Exactly four parts split at points, else "Invalid version. (<text>)";
// a part that is not a number reads 0.
std::array<int, 4> SplitVersionText(std::string_view aVersion);

// ---- Text and numbers ------------------------------------------------------

// aFirst + separator + aSecond when aFirst is not blank and aSecond is not
// blank (or aForce); aFirst alone when aSecond is blank; aSecond when aFirst is blank.
std::string ConcatWithSpace(std::string_view aFirst, std::string_view aSecond, bool aForce = false);
std::string ConcatWithComma(std::string_view aFirst, std::string_view aSecond, bool aForce = false);
std::string ConcatWithNewLine(std::string_view aFirst, std::string_view aSecond, bool aForce = false);

// Decimal text of aValue with zeros in front up to aWidth characters (after the sign).
std::string PadWithZeros(int aWidth, std::int64_t aValue);

// At most aDecimals decimals (rounded half away from zero), trailing zeros
// dropped, "." as separator, no grouping.
std::string FormatFloatDecimals(int aDecimals, double aValue);

// Rounds to 5 decimals first (halves up for non-negative values, to even for
// negative ones), then away from zero when the fraction is >= 0.49999999999.
// A value outside the 64-bit range raises EConvertError.
std::int64_t RoundHalfAwayFromZero(double aValue);
double RoundToDecimals(int aDecimals, double aValue);

// Sum of the UTF-16 code units of the text.
std::int64_t GetTextCharSum(std::string_view aText);
std::int64_t GetIntegerCharSum(std::int64_t aValue);

// ---- Dates -----------------------------------------------------------------

TDateTime GetUnixEpochDate();
std::string GetDateTimeStamp();                         // "Y_M_D_h_m_s" of now, no leading zeros
std::string GetDateStamp();                             // "Y_M_D" of today
std::string DateToStrISO(TDateTime aDate);              // "yyyy-mm-dd"
std::string DateTimeToDisplayStr(TDateTime aDateTime);  // "DD.MM.YYYY HH:MM:SS"
// Year, month, day [, hour, minute, second] separated by aSeparator; 0 on any failure.
TDateTime StrToDateTimeBySeparator(std::string_view aText, std::string_view aSeparator);

// JSON forms: "yyyy.mm.dd" and "yyyy.mm.dd hh:nn:ss"; "" for values <= 0.
// These and the two forms above raise EConvertError for a value outside the
// years 1 to 9999.
std::string DateToJSONStr(TDateTime aDate);
std::string DateTimeToJSONStr(TDateTime aDateTime);
// Blank text: Null (0 when aZeroWhenEmpty). Otherwise year from characters
// 1-4, month 6-7, day 9-10, hour 12-13, minute 15-16, second 18-19 (a missing
// or non-numeric time part reads 0). A failure raises ENorvaError
// "Exceptie la conversia datei <text>\r\n<reason>".
TVariant JSONStrToDateTime(std::string_view aText, bool aZeroWhenEmpty = false);

// At most eight decimals, "." as separator, no grouping.
std::string FloatToJSONStr(double aValue);
// Blank text: Null. Otherwise "," and blanks are removed and the rest read
// with "." as separator; an invalid text raises EConvertError.
TVariant JSONStrToFloat(std::string_view aText);

// ---- Variants --------------------------------------------------------------

TVariant VarNullIfZero(const TVariant& aValue);
TVariant IntToVarNullIfNotPositive(std::int64_t aValue);

// ---- Console (command-line runs) -------------------------------------------

// Standard output is the caller's terminal already; kept for the callers.
void AttachOrAllocConsole();
void ConsoleWriteLine(std::string_view aText);
void ConsoleWriteCommand(std::string_view aName, std::string_view aDescription);  // "command %s = %s"
void ConsoleWriteError(std::string_view aText);                                   // "ERROR:%s"

// ---- Trace lines -----------------------------------------------------------

// The trace sink discards lines unless a sink is set.
using TTraceSink = std::function<void(const std::string&)>;
void SetTraceSink(TTraceSink aSink);
void WriteTraceLine(const std::string& aLine);

template <typename T>
void TraceEnter(const T& aObject, std::string_view aMethodName) {
  WriteTraceLine(FormatMsg("Enter on %S.%S", {aObject.ClassName(), std::string(aMethodName)}));
}
template <typename T>
void TraceExit(const T& aObject, std::string_view aMethodName) {
  WriteTraceLine(FormatMsg("Exit on %S.%S", {aObject.ClassName(), std::string(aMethodName)}));
}

}  // namespace bovaris
