// The spreadsheet import wizards without their window: the column layout of
// each kind, the header check, the preview grid with its verdicts, and the
// import of the lines, one short transaction per line, with its log.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/text/types.h"

namespace bovaris {

class TXLSFile;
class TIB_Transaction;

enum class TLineMark { None, Red, Yellow };

// "Prima", "A doua", ... for columns 1 to 13.
std::string OrdinalColumnWord(int aColumn);
// A decimal with "." as separator; anything else (an empty cell, "3,5") raises.
double ImportNumber(const std::string& aText);

class TImportWizard {
 public:
  struct TColumn {
    std::string header;  // the template's, and the header check's, name
    std::string legend;
  };
  // A check box of the wizard, on the file page or on the preview page.
  struct TOptionBox {
    std::string caption;
    bool onFilePage = true;
    bool* value = nullptr;
    int onlyKind = -1;  // shown for that kind only
    std::string name;   // its key in the remembered settings
    std::string note;   // a warning shown under the box
  };
  // What the wizard's window remembers between openings, and where.
  struct TStorage {
    std::string section;
    bool underInstance = true;
    bool dateItem = false, dateText = false, kind = false, path = false, boxes = false;
  };
  virtual TStorage Storage() const { return {"Import Animale", true}; }

  virtual ~TImportWizard() = default;

  virtual std::string ClassName() const = 0;
  virtual std::string Caption() const = 0;
  virtual std::vector<TColumn> Columns() const = 0;
  // Patterns of StrToDateByFormat; empty when the lines hold no dates.
  virtual std::vector<std::string> DateOrders() const { return {}; }
  virtual bool DateOrderOnFilePage() const { return false; }
  // The header row's texts after loading; empty keeps the sheet's.
  virtual std::vector<std::string> ShortHeadings() const { return {}; }
  virtual std::vector<TOptionBox> Options() { return {}; }
  // The kinds of one run (the event wizard); the chosen one in fKind.
  virtual std::vector<std::string> Kinds() const { return {}; }
  // The milk-control wizard asks the control's general data between the file and the preview.
  virtual bool HasGeneralDataPage() const { return false; }
  virtual std::string ImportLogLine() const { return ""; }

  std::string dateOrder;  // the order chosen (loading and import read it when they run)
  int kind = 0;

  // Reads the first sheet into the preview grid; "" when it loaded, else the
  // warning to show (the grid stays empty).
  std::string Load(const TXLSFile& aFile);
  // "Total linii:%D, linii cu errori:%D".
  std::string TotalsText() const;
  int Lines() const { return fLines; }
  int Refused() const { return fRefused; }

  // Imports the grid's lines, one transaction per line, and answers the
  // closing text. A value that cannot be converted raises: the run stops
  // there, the lines before it stay written. aStop is asked between lines:
  // when it answers true (the program is ending) the run stops there too.
  std::string Import(TIB_Transaction& aTransaction, const std::function<void(int, int)>& aProgress = {},
                     const std::function<bool()>& aStop = {});
  const std::vector<std::string>& Log() const { return fLog; }
  int Count() const { return fCount; }

  // A new .xlsx workbook with one sheet "Import" whose first row holds the headers.
  void WriteTemplate(const std::string& aFile) const;

  // The preview grid: row 0 the header row, row N sheet row N (after a title
  // row in the national-register wizard); column 0 the marker column.
  int RowCount() const { return static_cast<int>(fGrid.size()); }
  int ColCount() const { return GridColumns(); }
  std::string Cell(int aRow, int aCol) const;
  TLineMark Mark(int aRow) const;
  // The reason shown for a line ("Eroare: %S"), "" when none.
  std::string Reason(int aRow) const;
  // Columns the window keeps hidden (flags, reasons).
  virtual std::vector<int> HiddenColumns() const = 0;
  // The preview grid's widths by grid column: the narrow marker, the data
  // columns (the first one wider), the verdicts; 1 for a hidden column.
  virtual std::vector<int> ColumnWidths() const;
  int VerdictColumn() const { return StatusColumn(); }

 protected:
  // The grid column of the verdict and the number of grid columns.
  virtual int StatusColumn() const = 0;
  virtual int GridColumns() const = 0;
  virtual bool ChecksHeader() const { return true; }
  virtual std::string StatusHeading() const { return ""; }
  // Whether lines painted red are passed over at import.
  virtual bool SkipsRefused() const { return true; }
  virtual bool CountsUpdates() const { return false; }
  // Runs on each non-empty cell of a data line (grid column).
  virtual void CheckCell(int aRow, int aCol, const std::string& aText) = 0;
  // Writes the line's verdict, mark and reason; true when the line counts as refused.
  virtual bool Verdict(int aRow) = 0;
  virtual void ImportLine(TIB_Transaction& aTransaction, int aRow) = 0;
  // A refused line passed over by the import.
  virtual void RefusedLine(int /*aRow*/) {}

  std::string& At(int aRow, int aCol);
  std::string Trimmed(int aRow, int aCol) const;
  void SetMark(int aRow, TLineMark aMark) { fMarks[static_cast<std::size_t>(aRow)] = aMark; }
  void SetReason(int aRow, std::string aText) { fReasons[static_cast<std::size_t>(aRow)] = std::move(aText); }
  // Whether the cell reads as a date with the chosen order (a date cell always does).
  bool TryDate(int aRow, int aCol) const;
  // The cell's date (a date cell's own, else the trimmed text read with the
  // chosen order); raises the date error.
  TDateTime ReadDate(int aRow, int aCol) const;
  // One line's write: start, the work, commit, count; an error rolls back and
  // writes "Eroare la linia N." and the error's text into the log.
  void Protected(TIB_Transaction& aTransaction, int aRow, const std::function<void()>& aWork, bool aCount = true);
  // The same for a write that manages its own transaction.
  void AddLog(const std::string& aLine) { fLog.push_back(aLine); }
  void LineError(int aRow, const std::string& aText);
  void CountLine() { ++fCount; }

 private:
  std::vector<std::vector<std::string>> fGrid;
  std::vector<TLineMark> fMarks;
  std::vector<std::string> fReasons;
  std::map<std::pair<int, int>, TDateTime> fDates;  // date cells by grid row and column
  int fLines = 0, fRefused = 0, fCount = 0;
  std::vector<std::string> fLog;
};

// The wizard of a main-window action by its class name; null for another name.
std::unique_ptr<TImportWizard> CreateImportWizard(const std::string& aClassName);
// The seven wizards' class names.
const std::vector<std::string>& ImportWizardClasses();

// The control's general data of the milk-control wizard.
struct TControlLactatie {
  std::string numar;
  TDateTime data = 0;
  TDateTime ora = 0;  // time of day
};
// Checks of the general data, in order; "" when they pass.
std::string ValidateControlLactatie(const TControlLactatie& aControl);
void SetControlLactatie(TImportWizard& aWizard, const TControlLactatie& aControl);

}  // namespace bovaris
