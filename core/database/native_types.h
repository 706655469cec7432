// Vocabulary of the query layer's native data access: field types, dataset
// states, locate options, the list of SQL text lines and the database error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/types.h"

namespace bovaris {

// Field and parameter types, named and ordered as the platform's.
enum TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
  ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
  ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT,
  ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid,
  ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord,
  ftShortint, ftByte, ftExtended, ftConnection, ftParams, ftStream, ftTimeStampOffset, ftObject,
  ftSingle
};

std::string FieldTypeName(TFieldType t);

enum TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue,
  dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

// Locate options as a set of flags: {} , loCaseInsensitive | loPartialKey.
enum TLocateOption : unsigned { loCaseInsensitive = 1u, loPartialKey = 2u };
using TLocateOptions = unsigned;

// Error of the data-access layer (the engine's own text, its codes kept).
class EDatabaseError : public ENorvaError {
 public:
  explicit EDatabaseError(const std::string& message, int errorCode = 0, int sqlCode = 0)
      : ENorvaError(message), fErrorCode(errorCode), fSQLCode(sqlCode) {}
  // Engine error number: Firebird GDS code, SQLite result code, 0 otherwise.
  int ErrorCode() const { return fErrorCode; }
  // Firebird SQLCODE (0 for other engines).
  int SQLCode() const { return fSQLCode; }

 private:
  int fErrorCode;
  int fSQLCode;
};

// A list of text lines (the SQL of a dataset and its write-back statements).
// Every change bumps Version(), so a dataset notices edits of its live list.
class TTextLines {
 public:
  TTextLines() = default;
  TTextLines(std::initializer_list<std::string> lines) : fLines(lines) {}

  int Count() const { return static_cast<int>(fLines.size()); }
  bool IsEmpty() const { return fLines.empty(); }
  const std::string& operator[](int index) const;
  const std::string& Strings(int index) const { return (*this)[index]; }
  void Set(int index, std::string text);
  void Add(std::string line);
  void Insert(int index, std::string line);
  void Delete(int index);
  void Clear();
  // Lines joined by "\n"; setting splits at CR LF, LF or CR.
  std::string Text() const;
  void SetText(std::string_view text);
  void Assign(const TTextLines& other);
  // Index of the first line equal (case-insensitive) to text, -1 when none.
  int IndexOf(std::string_view text) const;
  const std::vector<std::string>& Lines() const { return fLines; }
  std::uint64_t Version() const { return fVersion; }

 private:
  void Touch();
  std::vector<std::string> fLines;
  std::uint64_t fVersion = 0;
};

// Upper-case of ASCII and of the Latin letters U+00C0..U+017F (UTF-8), so
// that case-insensitive searches also match Romanian and Hungarian letters.
std::string FoldCaseUtf8(std::string_view s);

}  // namespace bovaris
