/*
 * Writes the rows of an open dataset to an .xlsx workbook through libxlsxwriter. A caller can
 * first build the column list from a grid's "NAME=value" lists, then pass it to the export, which
 * looks up the fields once and walks the records by number. Fields, labels and widths are parallel
 * lists sharing one column index, so a change to one must be made to the others. Each cell is
 * written by its field's type, and the same branch measures the text it will show for the optional
 * column fitting. The target file is replaced only at the end.
 */
#include "desktop/shell/exchange/excel_export.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/database/native_dataset.h"
#include "core/text/core_functions.h"

namespace bovaris {

namespace {

// Changes ASCII letters only; the bytes of accented UTF-8 letters pass through as they are, so
// names compared this way must agree in the case of such letters.
std::string Upper(std::string aText) {
  for (char& c : aText)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return aText;
}

// The value after "NAME=" in a list of such lines, or nullptr.
const std::string* ValueOf(const TTextLines* aLines, const std::string& aName, std::string& aValue) {
  // A null list counts as a list without the name, which lets callers leave either list out.
  if (!aLines) return nullptr;
  const std::string wanted = Upper(aName);
  for (const std::string& line : aLines->Lines()) {
    const auto eq = line.find('=');
    // The split is at the first '=', so "NAME=a=b" gives "a=b". Blanks around the name are not
    // trimmed, and the first matching line wins.
    if (eq != std::string::npos && Upper(line.substr(0, eq)) == wanted) {
      aValue = line.substr(eq + 1);
      return &aValue;
    }
  }
  return nullptr;
}

// Must contain every type that IsIntegerType accepts, because the export asks that question only
// after this one has said yes.
bool IsNumeric(TFieldType aType) {
  switch (aType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
    case ftLongWord:
    case ftExtended:
    case ftSingle:
      return true;
    default:
      return false;
  }
}

// Picks the integer format over the real one, both when a cell is written and when its width is
// measured.
bool IsIntegerType(TFieldType aType) {
  switch (aType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
    case ftLongWord:
      return true;
    default:
      return false;
  }
}

// A number format, or null for the general one.
lxw_format* NumberFormat(lxw_workbook* aWorkbook, const std::string& aFormat) {
  // The library takes a null format as its default cell look. A created format belongs to the
  // workbook and is freed with it, so it must not be used after the workbook is closed.
  if (aFormat.empty()) return nullptr;
  lxw_format* format = workbook_add_format(aWorkbook);
  format_set_num_format(format, aFormat.c_str());
  return format;
}

bool IsDateType(TFieldType aType) { return aType == ftDate || aType == ftDateTime || aType == ftTimeStamp; }

// Characters of a text (not its bytes).
std::size_t TextLength(const std::string& aText) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts
  // once.
  std::size_t n = 0;
  for (unsigned char c : aText)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Characters a number shows in a format such as "#,###,##0.00" (general: as written).
std::size_t NumberLength(double aValue, const std::string& aFormat) {
  // Adds up sign, whole digits, group separators, and the point with its decimals. For -1234567.5
  // in "#,###,##0.00" that is 1 + 7 + 2 + 3 = 13, the length of "-1,234,567.50".
  if (aFormat.empty()) return TextLength(FloatToStrDot(aValue));
  const auto point = aFormat.find('.');
  // Only '0' places after the point are counted; optional '#' places add nothing to the width.
  const std::size_t decimals =
      point == std::string::npos ? 0 : static_cast<std::size_t>(std::count(aFormat.begin() + point, aFormat.end(), '0'));
  const bool grouped = aFormat.find(',') != std::string::npos;
  double whole = std::floor(std::fabs(aValue));
  std::size_t digits = 1;
  while (whole >= 10) {
    whole /= 10;
    ++digits;
  }
  return (aValue < 0 ? 1 : 0) + digits + (grouped ? (digits - 1) / 3 : 0) + (decimals ? decimals + 1 : 0);
}

}  // namespace

std::vector<TExcelColumn> ExcelColumnsOf(TNativeDataSet& aDataSet, const TTextLines* aFieldsVisible,
                                         const TTextLines* aDisplayLabels) {
  std::vector<TExcelColumn> columns;
  for (int i = 0; i < aDataSet.FieldCount(); ++i) {
    const std::string& name = aDataSet.Fields()[i].FieldName();
    std::string value;
    // A field is hidden only by the value FALSE in either case; a field without an entry, or with
    // another value, stays.
    if (ValueOf(aFieldsVisible, name, value) && Upper(value) == "FALSE") continue;
    TExcelColumn column{name, name};
    // An entry with nothing after '=' makes the label empty, and the export then falls back to the
    // field name.
    if (ValueOf(aDisplayLabels, name, value)) column.label = value;
    columns.push_back(column);
  }
  return columns;
}

void ExportDataSetToExcel(TNativeDataSet& aDataSet, const std::vector<TExcelColumn>& aColumns,
                          const std::string& aFileName, const std::function<void(int, int)>& aOnRow) {
  ExportDataSetToExcel(aDataSet, aColumns, aFileName, TExcelExportFormats{}, aOnRow);
}

void ExportDataSetToExcel(TNativeDataSet& aDataSet, const std::vector<TExcelColumn>& aColumns,
                          const std::string& aFileName, const TExcelExportFormats& aFormats,
                          const std::function<void(int, int)>& aOnRow) {
  // Checked before the folder or the temporary file is touched.
  if (!aDataSet.Active()) throw ENorvaError("ExportDataSetToExcel->dataset is not open");
  std::vector<TField*> fields;
  for (const TExcelColumn& column : aColumns) fields.push_back(&aDataSet.FieldByName(column.fieldName));
  ForceFileFolder(aFileName);
  // Written to a file beside the target and moved over it when complete.
  const std::string temporary = aFileName + ".part.xlsx";
  lxw_workbook* workbook = workbook_new(temporary.c_str());
  if (!workbook) throw ENorvaError("Cannot create file " + aFileName);
  lxw_worksheet* sheet =
      workbook_add_worksheet(workbook, aFormats.sheetName.empty() ? nullptr : aFormats.sheetName.c_str());
  if (!aFormats.footer.empty()) worksheet_set_footer(sheet, aFormats.footer.c_str());
  lxw_format* header = workbook_add_format(workbook);
  format_set_bold(header);
  lxw_format* dateFormat = workbook_add_format(workbook);
  format_set_num_format(dateFormat, aFormats.dateFormat.c_str());
  lxw_format* dateTimeFormat = workbook_add_format(workbook);
  format_set_num_format(dateTimeFormat, aFormats.dateTimeFormat.c_str());
  lxw_format* integerFormat = NumberFormat(workbook, aFormats.integerFormat);
  lxw_format* realFormat = NumberFormat(workbook, aFormats.realFormat);
  // Without a currency format both names point to the same format object, which matches the
  // fallback used when the width is measured.
  lxw_format* currencyFormat =
      aFormats.currencyFormat.empty() ? realFormat : NumberFormat(workbook, aFormats.currencyFormat);
  // Characters of the longest text of each column (its label first).
  std::vector<std::size_t> widths;
  for (const TExcelColumn& column : aColumns)
    widths.push_back(TextLength(column.label.empty() ? column.fieldName : column.label) + 1);

  for (std::size_t c = 0; c < aColumns.size(); ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                           (aColumns[c].label.empty() ? aColumns[c].fieldName : aColumns[c].label).c_str(),
                           header);

  const int total = aDataSet.RecordCount();
  // The header takes sheet row 0, so the record number, counted from 1, is also the sheet row.
  for (int row = 1; row <= total; ++row) {
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const TVariant value = aDataSet.ValueAt(row, fields[c]->Index());
      // A null leaves the cell unwritten and does not widen the column.
      if (value.IsNull()) continue;
      const auto r = static_cast<lxw_row_t>(row);
      const auto col = static_cast<lxw_col_t>(c);
      const TFieldType type = fields[c]->DataType();
      // The width a column needs for what the cell shows.
      std::size_t shown = 0;
      if (IsNumeric(type)) {
        // This text is used for measuring and the format object below for writing; both choices
        // must follow the same order of cases, or the fitted width would belong to another format.
        const std::string& numberFormat = IsIntegerType(type)  ? aFormats.integerFormat
                                          : type == ftCurrency && !aFormats.currencyFormat.empty()
                                              ? aFormats.currencyFormat
                                              : aFormats.realFormat;
        lxw_format* format = IsIntegerType(type) ? integerFormat : type == ftCurrency ? currencyFormat : realFormat;
        worksheet_write_number(sheet, r, col, value.AsFloat(), format);
        shown = NumberLength(value.AsFloat(), numberFormat);
      } else if (IsDateType(type)) {
        const TDateTime when = value.AsDateTime();
        const TDateTimeParts p = DecodeDateTime(when);
        lxw_datetime dt{p.year, p.month, p.day, p.hour, p.minute, static_cast<double>(p.second)};
        // Decided for each value, not for the column: a moment exactly at midnight is shown as a
        // date alone, even in a date-time field.
        const bool day = when == DateOf(when);
        worksheet_write_datetime(sheet, r, col, &dt, day ? dateFormat : dateTimeFormat);
        // The pattern's own length stands for the shown text: "dd.mm.yyyy" has 10 characters, as
        // does the date it produces.
        shown = TextLength(day ? aFormats.dateFormat : aFormats.dateTimeFormat);
      } else if (type == ftBoolean) {
        worksheet_write_boolean(sheet, r, col, value.AsBoolean(), nullptr);
        // The length of "FALSE", the longer of the two words a boolean cell shows.
        shown = 5;
      } else if (!fields[c]->IsBlob() || type == ftMemo || type == ftWideMemo) {
        // Takes the remaining types, text memos included. Other blobs match no branch, so their
        // cells stay empty and count as width 0.
        const std::string text = value.AsString();
        worksheet_write_string(sheet, r, col, text.c_str(), nullptr);
        shown = TextLength(text);
      }
      widths[c] = std::max(widths[c], shown);
    }
    if (aOnRow) aOnRow(row, total);
  }
  // The cap of 80 applies before the margin of 2, so a text of 120 characters gives a width of 82.
  // A label of 5 characters over shorter values gives 5 + 1 + 2 = 8.
  if (aFormats.fitColumnWidths)
    for (std::size_t c = 0; c < widths.size(); ++c)
      worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                           static_cast<double>(std::min<std::size_t>(widths[c], 80) + 2), nullptr);
  // The library assembles and writes the file here, so a full disk or an unwritable folder shows
  // up as this result. The workbook is freed too, so no sheet or format may be used afterwards.
  const lxw_error error = workbook_close(workbook);
  std::error_code ec;
  if (error != LXW_NO_ERROR) {
    // The result of the removal is ignored, since the error worth reporting is the one from
    // closing.
    std::filesystem::remove(temporary, ec);
    throw ENorvaError("Cannot write file " + aFileName + ": " + lxw_strerror(error));
  }
  // Until this step a workbook already stored under the target name is left as it was.
  std::filesystem::rename(temporary, aFileName, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    throw ENorvaError("Cannot write file " + aFileName + ": " + ec.message());
  }
}

}  // namespace bovaris
