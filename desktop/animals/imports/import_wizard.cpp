/*
 * Reads a spreadsheet into a text grid, marks its lines and imports them one at a time. Load must
 * come first: it fills the grid, the marks, the reasons and the date map together, and Import then
 * works from them. Concrete wizards supply the columns, checks, verdict and line import, while
 * this code handles the layout, counters, log and transaction. Grid row 0 is the header, and file
 * column c sits in grid column c + 1.
 */
#include "desktop/animals/imports/import_wizard.h"

#include <xlsxwriter.h>

#include <algorithm>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"
#include "desktop/shell/exchange/utilities_excel.h"
#include "desktop/widgets/date_text.h"

namespace bovaris {

// Takes a column number from 1: 3 gives "A treia", while 14 is past the list and gives "14".
std::string OrdinalColumnWord(int aColumn) {
  static const char* const kWords[] = {"Prima",        "A doua",          "A treia",         "A patra",
                                       "A cincea",     "A sasea",         "A saptea",        "A opta",
                                       "A noua",       "A zecea",         "A unsprezecea",   "A doisprezecea",
                                       "A treisprezecea"};
  return aColumn >= 1 && aColumn <= 13 ? kWords[aColumn - 1] : std::to_string(aColumn);
}

double ImportNumber(const std::string& aText) {
  const std::string text = Trim(aText);
  // Blank text raises the conversion error instead of counting as 0.
  if (text.empty()) throw EConvertError("'' is not a valid floating point value");
  return StrToFloatDot(text);
}

// Positions outside the grid, and columns past the end of a row, read as empty text, so checks may
// ask for optional columns without testing the size first.
std::string TImportWizard::Cell(int aRow, int aCol) const {
  if (aRow < 0 || aRow >= RowCount() || aCol < 0) return {};
  const auto& row = fGrid[static_cast<std::size_t>(aRow)];
  return aCol < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(aCol)] : std::string();
}

TLineMark TImportWizard::Mark(int aRow) const {
  return aRow >= 0 && aRow < RowCount() ? fMarks[static_cast<std::size_t>(aRow)] : TLineMark::None;
}

std::string TImportWizard::Reason(int aRow) const {
  return aRow >= 0 && aRow < RowCount() ? fReasons[static_cast<std::size_t>(aRow)] : std::string();
}

// Unlike Cell, this does no range check, so the caller must know that the row and column exist.
std::string& TImportWizard::At(int aRow, int aCol) {
  return fGrid[static_cast<std::size_t>(aRow)][static_cast<std::size_t>(aCol)];
}

std::string TImportWizard::Trimmed(int aRow, int aCol) const { return Trim(Cell(aRow, aCol)); }

bool TImportWizard::TryDate(int aRow, int aCol) const {
  try {
    ReadDate(aRow, aCol);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TDateTime TImportWizard::ReadDate(int aRow, int aCol) const {
  // A cell stored as a date in the spreadsheet keeps its value here and ignores dateOrder. Only
  // typed text is parsed by that order, and text that is no date throws.
  const auto it = fDates.find({aRow, aCol});
  if (it != fDates.end()) return it->second;
  return StrToDateByFormat(Trimmed(aRow, aCol), dateOrder);
}

// Returns an empty string on success and otherwise the message to show. All state from an earlier
// file is dropped first, so a refused file leaves an empty grid.
std::string TImportWizard::Load(const TXLSFile& aFile) {
  fGrid.clear();
  fMarks.clear();
  fReasons.clear();
  fDates.clear();
  fLines = fRefused = 0;
  const int rows = aFile.RowCount(0);
  const int cols = aFile.ColCount(0);
  if (rows == 0 || cols == 0) return "Fisierul nu contine informatii valide!";
  const std::vector<TColumn> columns = Columns();
  if (ChecksHeader())
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (UpperCase(aFile.Cell(0, 0, static_cast<int>(c))) != UpperCase(columns[c].header))
        return OrdinalColumnWord(static_cast<int>(c) + 1) + " Coloana trebuie sa contina campul " +
               columns[c].header + "!";
  // The first used row is the header (the national register's title row).
  int first = 0;
  auto rowEmpty = [&](int r) {
    for (int c = 0; c < cols; ++c)
      if (!aFile.Cell(0, r, c).empty()) return false;
    return true;
  };
  while (first < rows && rowEmpty(first)) ++first;
  // Leaves room for the leading extra column and for the wizard's own ones: 5 file columns with
  // GridColumns of 8 give 8, while 9 file columns give 10.
  const int width = std::max(GridColumns(), cols + 1);
  for (int r = first; r < rows; ++r) {
    // The first blank row after the header ends the data, and anything below it is not read.
    if (rowEmpty(r)) break;
    const int g = r - first;
    fGrid.emplace_back(static_cast<std::size_t>(width));
    fMarks.push_back(TLineMark::None);
    fReasons.emplace_back();
    for (int c = 0; c < cols; ++c) {
      std::string text = aFile.Cell(0, r, c);
      TDateTime day = 0;
      if (aFile.CellDate(0, r, c, day)) {
        // The date is kept under its grid position, because the displayed text might be read
        // differently under another dateOrder.
        fDates[{g, c + 1}] = day;
        text = DisplayDateText(day);
      }
      At(g, c + 1) = text;
    }
    if (g == 0) continue;
    // All filled cells are checked before Verdict judges the line as a whole. Verdict returning
    // true counts the line as refused.
    for (int c = 0; c < cols; ++c)
      if (!Cell(g, c + 1).empty()) CheckCell(g, c + 1, Cell(g, c + 1));
    ++fLines;
    if (Verdict(g)) ++fRefused;
  }
  std::vector<std::string> headings = ShortHeadings();
  for (std::size_t c = 0; c < headings.size() && !fGrid.empty(); ++c) At(0, static_cast<int>(c) + 1) = headings[c];
  if (!fGrid.empty() && !StatusHeading().empty()) At(0, StatusColumn()) = StatusHeading();
  return {};
}

// With 3 data columns in a grid of 6 this gives 12, 125, 90, 90, 65, 65. Hidden columns are then
// cut to 1.
std::vector<int> TImportWizard::ColumnWidths() const {
  std::vector<int> widths(static_cast<std::size_t>(GridColumns()), 65);
  widths[0] = 12;
  const int data = static_cast<int>(Columns().size());
  for (int c = 1; c <= data && c < GridColumns(); ++c) widths[static_cast<std::size_t>(c)] = c == 1 ? 125 : 90;
  for (int c : HiddenColumns())
    if (c >= 0 && c < GridColumns()) widths[static_cast<std::size_t>(c)] = 1;
  return widths;
}

std::string TImportWizard::TotalsText() const {
  return "Total linii:" + std::to_string(fLines) + ", linii cu errori:" + std::to_string(fRefused);
}

void TImportWizard::LineError(int aRow, const std::string& aText) {
  fLog.push_back("Eroare la linia " + std::to_string(aRow) + ".\r\n" + aText);
}

// Gives each line its own commit or rollback, so one failing line is logged and the rest go on.
// The retaining calls keep the transaction open for the next line.
void TImportWizard::Protected(TIB_Transaction& aTransaction, int aRow, const std::function<void()>& aWork,
                              bool aCount) {
  try {
    if (!aTransaction.InTransaction()) aTransaction.StartTransaction();
    aWork();
    aTransaction.CommitRetaining();
    // Counted after the commit, so a line whose commit fails is not reported as imported.
    if (aCount) ++fCount;
  } catch (const std::exception& e) {
    // A failing rollback is ignored so that the first error still reaches the log.
    try {
      if (aTransaction.InTransaction()) aTransaction.RollbackRetaining();
    } catch (...) {
    }
    LineError(aRow, e.what());
  }
}

std::string TImportWizard::Import(TIB_Transaction& aTransaction, const std::function<void(int, int)>& aProgress,
                                  const std::function<bool()>& aStop) {
  fCount = 0;
  fLog.clear();
  const int last = RowCount() - 1;
  for (int r = 1; r <= last; ++r) {
    if (aStop && aStop()) {
      fLog.push_back("Import oprit la inchiderea programului: liniile " + std::to_string(r) + " - " +
                     std::to_string(last) + " nu au fost procesate.");
      break;
    }
    if (SkipsRefused() && Mark(r) == TLineMark::Red)
      RefusedLine(r);
    else
      ImportLine(aTransaction, r);
    // Refused lines also advance the progress, so the bar can reach its end.
    if (aProgress) aProgress(r, last);
  }
  if (aTransaction.InTransaction()) aTransaction.Commit();
  return "Operatie incheiata.\r\nS-au efectuat " + std::to_string(fCount) +
         (CountsUpdates() ? " actualizari in baza de date." : " adaugari in baza de date.");
}

// Writes only the header row, from the same Columns that Load compares against, so a filled-in
// template matches the header check.
void TImportWizard::WriteTemplate(const std::string& aFile) const {
  lxw_workbook* workbook = workbook_new(aFile.c_str());
  if (!workbook) throw ENorvaError("Fisierul " + aFile + " nu poate fi scris!");
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Import");
  const std::vector<TColumn> columns = Columns();
  for (std::size_t c = 0; c < columns.size(); ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), columns[c].header.c_str(), nullptr);
  // libxlsxwriter creates the file on closing, so a path that cannot be written fails here. The
  // call also frees the workbook.
  if (workbook_close(workbook) != LXW_NO_ERROR) throw ENorvaError("Fisierul " + aFile + " nu poate fi scris!");
}

// Returns the message for the first missing value, or an empty string. A time of 0 counts as
// missing, so 00:00 is refused.
std::string ValidateControlLactatie(const TControlLactatie& aControl) {
  if (Trim(aControl.numar).empty()) return "Introduceti Numarul Controlului!";
  if (aControl.data <= 0) return "Introduceti Data Controlului!";
  if (aControl.ora <= 0) return "Introduceti Ora Controlului!";
  return {};
}

}  // namespace bovaris
