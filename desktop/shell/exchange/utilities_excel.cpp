/*
 * Loads a whole workbook into memory as one table of cell texts per sheet, and answers lookups
 * from that copy alone. Open tries the file as a binary workbook through FreeXL, then as a zip of
 * XML parts through libzip and pugixml. Both readers fill the same sheet records through PutCell
 * and note the day of date cells in a map beside the texts. The accessors check their indexes and
 * need no open file. OpenExcelFile wraps Open and turns its failure into exceptions.
 */
#include "desktop/shell/exchange/utilities_excel.h"

#include <freexl.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <pugixml.hpp>

#include "core/text/core_functions.h"
#include "core/text/types.h"

namespace bovaris {

namespace {

// Grows the table only as far as the cell needs, so rows can differ in length while aCols holds
// the widest. An empty text returns before any growth, which keeps blank trailing cells out of the
// sheet's size. A text for row 2, column 1 of an empty table leaves three rows, the third with two
// cells, and aCols at 2.
void PutCell(std::vector<std::vector<std::string>>& aRows, int& aCols, int aRow, int aCol,
             std::string aText) {
  if (aText.empty() || aRow < 0 || aCol < 0) return;
  if (static_cast<int>(aRows.size()) <= aRow) aRows.resize(static_cast<std::size_t>(aRow) + 1);
  auto& row = aRows[static_cast<std::size_t>(aRow)];
  if (static_cast<int>(row.size()) <= aCol) row.resize(static_cast<std::size_t>(aCol) + 1);
  row[static_cast<std::size_t>(aCol)] = std::move(aText);
  aCols = std::max(aCols, aCol + 1);
}

std::string NumberText(double aValue) {
  // A whole number prints without a decimal part, so 12.0 gives "12". The finite test and the 1e15
  // limit keep the cast inside the range of long long; everything else goes to FloatToJSONStr.
  if (std::isfinite(aValue) && aValue == std::floor(aValue) && std::fabs(aValue) < 1e15)
    return std::to_string(static_cast<long long>(aValue));
  return FloatToJSONStr(aValue);
}

// One entry of an open archive, or "" when it is missing.
std::string ReadEntry(zip_t* aZip, const char* aName, bool& aFound) {
  aFound = false;
  zip_stat_t st;
  if (zip_stat(aZip, aName, 0, &st) != 0) return {};
  zip_file_t* file = zip_fopen(aZip, aName, 0);
  if (!file) return {};
  std::string data(static_cast<std::size_t>(st.size), '\0');
  const zip_int64_t read = zip_fread(file, data.data(), st.size);
  zip_fclose(file);
  // A short read counts as a missing entry. Callers must test aFound and not the text, because an
  // entry of size 0 is found and still gives "".
  if (read != static_cast<zip_int64_t>(st.size)) return {};
  aFound = true;
  return data;
}

// "B3" -> row 2, column 1.
bool CellReference(const char* aRef, int& aRow, int& aCol) {
  aRow = aCol = 0;
  const char* p = aRef;
  int col = 0;
  // The letters form a base-26 number in which A is 1, not 0: "AB" gives 1 * 26 + 2 = 28, which
  // becomes column 27 below.
  for (; *p >= 'A' && *p <= 'Z'; ++p) col = col * 26 + (*p - 'A' + 1);
  int row = 0;
  for (; *p >= '0' && *p <= '9'; ++p) row = row * 10 + (*p - '0');
  // Both parts are required and nothing may follow them, so "B", "3" and "b3" are refused with
  // both outputs left at 0. A cell without a reference arrives as "" and is refused here too.
  if (*p || col == 0 || row == 0) return false;
  aRow = row - 1;
  aCol = col - 1;
  return true;
}

// The text of a shared string or inline string item (plain or rich runs).
std::string ItemText(const pugi::xml_node& aItem) {
  // A direct t child wins; otherwise the texts of the r runs are joined in document order,
  // dropping their formatting.
  if (pugi::xml_node t = aItem.child("t")) return t.text().get();
  std::string text;
  for (pugi::xml_node run : aItem.children("r")) text += run.child("t").text().get();
  return text;
}

// "YYYY-MM-DD" (and any time after it) as a day.
bool IsoDay(const std::string& aText, TDateTime& aDate) {
  int y = 0, m = 0, d = 0;
  // The size test demands the full ten characters, and aDate stays untouched when the text is
  // refused.
  if (aText.size() < 10 || std::sscanf(aText.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || !IsValidDate(y, m, d))
    return false;
  aDate = EncodeDate(y, m, d);
  return true;
}

// Whether a number format shows a date: the built-in date formats, or a
// format code with a day, month or year part outside quotes and brackets.
bool IsDateFormat(int aId, const std::string& aCode) {
  if ((aId >= 14 && aId <= 22) || (aId >= 45 && aId <= 47)) return true;
  if (aCode.empty()) return false;
  bool quoted = false, bracket = false;
  // Quoted and bracketed parts are skipped so that their letters do not count: the d in
  // "[Red]0.00" does not make a date format. A time format such as "h:mm" does pass because of its
  // m; OpenXlsx then leaves out serials below 1.
  for (char ch : aCode) {
    if (ch == '"') quoted = !quoted;
    else if (!quoted && ch == '[') bracket = true;
    else if (!quoted && ch == ']') bracket = false;
    else if (!quoted && !bracket && (ch == 'd' || ch == 'D' || ch == 'y' || ch == 'Y' || ch == 'm' || ch == 'M'))
      return true;
  }
  return false;
}

}  // namespace

bool TXLSFile::CellDate(int aSheet, int aRow, int aCol, TDateTime& aDate) const {
  if (aSheet < 0 || aSheet >= SheetCount()) return false;
  const auto& dates = fSheets[static_cast<std::size_t>(aSheet)].dates;
  // The answer comes from the map filled while reading, not from the cell's text, and aDate is
  // unchanged when there is no entry.
  const auto it = dates.find({aRow, aCol});
  if (it == dates.end()) return false;
  aDate = it->second;
  return true;
}

std::string TXLSFile::SheetName(int aSheet) const {
  return aSheet >= 0 && aSheet < SheetCount() ? fSheets[static_cast<std::size_t>(aSheet)].name
                                              : std::string();
}

int TXLSFile::RowCount(int aSheet) const {
  return aSheet >= 0 && aSheet < SheetCount()
             ? static_cast<int>(fSheets[static_cast<std::size_t>(aSheet)].rows.size())
             : 0;
}

int TXLSFile::ColCount(int aSheet) const {
  return aSheet >= 0 && aSheet < SheetCount() ? fSheets[static_cast<std::size_t>(aSheet)].cols : 0;
}

std::string TXLSFile::Cell(int aSheet, int aRow, int aCol) const {
  if (aSheet < 0 || aSheet >= SheetCount() || aRow < 0 || aCol < 0) return {};
  const auto& rows = fSheets[static_cast<std::size_t>(aSheet)].rows;
  if (aRow >= static_cast<int>(rows.size())) return {};
  const auto& row = rows[static_cast<std::size_t>(aRow)];
  // A row ends at its own last filled cell, so a column below ColCount can still lie past the end
  // of this row and reads as empty.
  return aCol < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(aCol)] : std::string();
}

bool TXLSFile::Open(const std::string& aFileName) {
  Clear();
  if (OpenXls(aFileName)) return true;
  // OpenXls may have stored some sheets before failing on a later one; they must go before the
  // second reader appends its own.
  Clear();
  if (OpenXlsx(aFileName)) return true;
  Clear();
  return false;
}

bool TXLSFile::OpenXls(const std::string& aFileName) {
  const void* handle = nullptr;
  if (freexl_open(aFileName.c_str(), &handle) != FREEXL_OK) {
    // A failed open can still have set the handle, which then has to be released.
    if (handle) freexl_close(handle);
    return false;
  }
  bool ok = true;
  unsigned int sheets = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) ok = false;
  for (unsigned short s = 0; ok && s < sheets; ++s) {
    TSheet sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, s, &name) == FREEXL_OK && name) sheet.name = name;
    unsigned int rows = 0;
    unsigned short cols = 0;
    // FreeXL reports dimensions and cells of the active worksheet, so each sheet must be selected
    // before it is read. A failure here rejects the whole workbook, while a single unreadable cell
    // below is only skipped.
    if (freexl_select_active_worksheet(handle, s) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
      ok = false;
      break;
    }
    for (unsigned int r = 0; r < rows; ++r)
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue value;
        if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) continue;
        std::string text;
        switch (value.type) {
          case FREEXL_CELL_INT:
            text = std::to_string(value.value.int_value);
            break;
          case FREEXL_CELL_DOUBLE:
            text = NumberText(value.value.double_value);
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          // These types arrive as text and share one path: "2024-03-05 10:30:00" keeps its full
          // text and records only the day. A plain text cell that starts with a valid date in this
          // form is recorded as a date as well.
          case FREEXL_CELL_DATETIME: {
            text = value.value.text_value ? value.value.text_value : "";
            TDateTime day = 0;
            if (IsoDay(text, day)) sheet.dates[{static_cast<int>(r), c}] = day;
            break;
          }
          case FREEXL_CELL_TIME:
            text = value.value.text_value ? value.value.text_value : "";
            break;
          // Other cell types leave the text empty, and PutCell then ignores the cell.
          default:
            break;
        }
        PutCell(sheet.rows, sheet.cols, static_cast<int>(r), c, std::move(text));
      }
    fSheets.push_back(std::move(sheet));
  }
  freexl_close(handle);
  return ok;
}

// Reads the parts in the order they depend on each other: workbook and relationships, then shared
// strings and styles, then the sheets. The first two must be present; strings and styles may be
// absent. Failures are carried in ok instead of returning early, so that control still reaches
// zip_close.
bool TXLSFile::OpenXlsx(const std::string& aFileName) {
  int error = 0;
  zip_t* zip = zip_open(aFileName.c_str(), ZIP_RDONLY, &error);
  if (!zip) return false;
  bool found = false;
  pugi::xml_document workbook, rels, strings;
  const std::string workbookXml = ReadEntry(zip, "xl/workbook.xml", found);
  bool ok = found && workbook.load_string(workbookXml.c_str());
  const std::string relsXml = ReadEntry(zip, "xl/_rels/workbook.xml.rels", found);
  ok = ok && found && rels.load_string(relsXml.c_str());
  std::vector<std::string> shared;
  const std::string stringsXml = ReadEntry(zip, "xl/sharedStrings.xml", found);
  // Cells refer to these texts by position, so an empty item must be stored too or the later
  // indexes would shift.
  if (ok && found && strings.load_string(stringsXml.c_str()))
    for (pugi::xml_node si : strings.child("sst").children("si")) shared.push_back(ItemText(si));
  // The styles whose number format is a date.
  std::vector<bool> dateStyles;
  {
    pugi::xml_document styles;
    const std::string stylesXml = ReadEntry(zip, "xl/styles.xml", found);
    if (ok && found && styles.load_string(stylesXml.c_str())) {
      const pugi::xml_node sheet = styles.child("styleSheet");
      std::map<int, std::string> codes;
      for (pugi::xml_node f : sheet.child("numFmts").children("numFmt"))
        codes[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
      // One flag is pushed for each xf in file order, because a cell's s attribute is an index
      // into this list.
      for (pugi::xml_node xf : sheet.child("cellXfs").children("xf")) {
        const int id = xf.attribute("numFmtId").as_int();
        const auto code = codes.find(id);
        dateStyles.push_back(IsDateFormat(id, code == codes.end() ? std::string() : code->second));
      }
    }
  }
  std::map<std::string, std::string> targets;
  if (ok)
    for (pugi::xml_node rel : rels.child("Relationships").children("Relationship"))
      targets[rel.attribute("Id").value()] = rel.attribute("Target").value();
  if (ok)
    for (pugi::xml_node node : workbook.child("workbook").child("sheets").children("sheet")) {
      TSheet sheet;
      sheet.name = node.attribute("name").value();
      std::string target = targets[node.attribute("r:id").value()];
      // A target may be written from the package root or relative to the xl folder:
      // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both become
      // "xl/worksheets/sheet1.xml", the form of the zip entry names.
      if (target.rfind("/xl/", 0) == 0)
        target = target.substr(1);
      else
        target = "xl/" + target;
      pugi::xml_document doc;
      const std::string sheetXml = ReadEntry(zip, target.c_str(), found);
      if (!found || !doc.load_string(sheetXml.c_str())) {
        ok = false;
        break;
      }
      for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c")) {
          int r = 0, col = 0;
          if (!CellReference(c.attribute("r").value(), r, col)) continue;
          const std::string type = c.attribute("t").value();
          std::string text;
          if (type == "s") {
            // A cell without a value gets the default ~0u, an index beyond the list, so its text
            // stays empty instead of taking the first shared string.
            const auto index = static_cast<std::size_t>(c.child("v").text().as_uint(~0u));
            if (index < shared.size()) text = shared[index];
          } else if (type == "inlineStr") {
            text = ItemText(c.child("is"));
          } else if (type == "b") {
            text = c.child("v").text().as_int() ? "1" : "0";
          } else {
            text = c.child("v").text().get();
            // A cell without an s attribute uses style 0.
            const auto style = static_cast<std::size_t>(c.attribute("s").as_uint(0));
            // A date's serial counts days from 30 Dec 1899, as a TDateTime does.
            if (!text.empty() && style < dateStyles.size() && dateStyles[style]) {
              const double serial = c.child("v").text().as_double();
              // Only the day is kept: 45000.75 is recorded as 45000, while the cell's text stays
              // the number as written. Serials outside the limits keep their text but get no date.
              if (serial >= 1 && serial < 2958466) sheet.dates[{r, col}] = std::floor(serial);
            }
          }
          PutCell(sheet.rows, sheet.cols, r, col, std::move(text));
        }
      fSheets.push_back(std::move(sheet));
    }
  zip_close(zip);
  // A workbook that lists no sheets counts as a failure.
  return ok && !fSheets.empty();
}

void OpenExcelFile(TXLSFile& aReader, const std::string& aFileName) {
  // With an error code the check does not throw by itself, so a path that cannot be examined is
  // reported as a missing file.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(aFileName, ec))
    throw ENorvaError("File " + aFileName + " not exist!");
  if (!aReader.Open(aFileName))
    throw ENorvaError("Fisierul " + aFileName + " nu este un registru Excel citibil!");
}

}  // namespace bovaris
