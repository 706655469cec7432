// What the farm list reports share: the statement kept as numbered lines
// (the values bound as parameters), the standard procedure arguments, the
// category, operator and lot lines, the ORDER BY forms, and two form frames:
// the grouped work list (group band by owner or classification, column
// header printed under each group or once, period line, Matricol or Cod
// Animal column) and the statistics list (no grouping, column header at the
// top of the first page and of every later page).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/reports/report_form.h"

namespace bovaris {

// A statement of numbered lines (the first is line 0). Setup writes given
// lines; every settings value a line names is a bound parameter.
class TReportTemplate {
 public:
  TReportTemplate() = default;
  explicit TReportTemplate(std::vector<std::string> aDesign) : fLines(std::move(aDesign)) {}
  void SetDesign(std::vector<std::string> aDesign);
  // Writes line aLine, adding empty lines up to it when needed.
  void SetLine(int aLine, const std::string& aText);
  std::string Line(int aLine) const;
  int Count() const { return static_cast<int>(fLines.size()); }
  // The lines joined by line breaks.
  std::string Text() const;
  void BindInteger(const std::string& aName, int aValue);
  void BindText(const std::string& aName, const std::string& aValue);
  void BindDate(const std::string& aName, TDateTime aValue);
  const std::vector<TReportParam>& Params() const { return fParams; }
  const TReportParam* Param(const std::string& aName) const;
  void ClearParams() { fParams.clear(); }
  // Sets the query's statement and binds the parameters.
  void ApplyTo(TIB_Query& aQuery) const;

 private:
  std::vector<std::string> fLines;
  std::vector<TReportParam> fParams;
};

// An integer argument a procedure takes between the standard ones and the
// period ("AISEXCLUDE_REFORMA" and its value).
struct TReportArg {
  std::string name;
  int value = 0;
};

// Writes ATYPEOF, AIDMASTER, ASTRIMPUT and AISSHOWINACTIVE from aFirstLine,
// one line each (", " before all but the first), then the extra integers,
// the two dates cut to the day when there is a period, and the integers after
// it. Returns the next free line.
struct TStandardArgs {
  bool period = true;
  std::vector<TReportArg> extra;
  std::string beginName = "DATABEGIN";
  std::string endName = "DATAEND";
  // Some procedures take their extra integers in place of AISSHOWINACTIVE.
  bool showInactive = true;
  // Integers after the period.
  std::vector<TReportArg> after;
};
int WriteStandardArguments(TReportTemplate& aTemplate, int aFirstLine, const TRaportBovarisRecord& aRecord,
                           const TStandardArgs& aArgs = {});

// "WHERE A.TYPEOF = n" (aKeyword "WHERE" or "AND"), empty for -1.
std::string TypeFilterLine(const TRaportBovarisRecord& aRecord, const std::string& aAlias,
                           const std::string& aKeyword);
// "AND A.IDOPERATOR = n", empty for -1.
std::string OperatorFilterLine(const TRaportBovarisRecord& aRecord, const std::string& aAlias);
// The lot condition for the statement as it stands (WHERE when it has none
// yet, else AND), its lot bound; empty when every lot is chosen.
std::string LotFilterLine(TReportTemplate& aTemplate, const TRaportBovarisRecord& aRecord,
                          const std::string& aAlias);

// ORDER BY lines. The fixed form: the owner or the classification level,
// then MATRICOL; empty for a classification level outside 1 to 3.
std::string OrdonareFixed(const TRaportBovarisRecord& aRecord, const std::string& aAlias);
// The grouping key ascending, then the tail that ordonareRaportIndex picks
// from aTails (" A.MATRICOL ASC", ...). Grouping by a level outside 1 to 3
// sorts by the tail alone; an index outside the list adds no tail.
std::string OrdonareWithSort(const TRaportBovarisRecord& aRecord, const std::string& aAlias,
                             const std::vector<std::string>& aTails);
// "ORDER BY A.PROPRIETAR" or "ORDER BY A.CLASIFICAREn ASC", then ", " and the
// tail ("A.MATRICOL ASC", ...).
std::string OrdonareGroupThenSort(const TRaportBovarisRecord& aRecord, const std::string& aAlias,
                                  const std::vector<std::string>& aTails);
// The four usual tails: matricol up and down, then aDateColumn up and down.
std::vector<std::string> SortTails(const std::string& aAlias, const std::string& aDateColumn, bool aLeadingBlank);

// A column header caption of one or two lines over a detail value.
struct TReportColumn {
  std::string top, bottom;
  double left = 0, width = 0;
  TTextAlign align = TTextAlign::Left;
};

// Base of the grouped work lists. The statement is
//   0  SELECT * FROM <procedure>(
//   1..  the standard arguments (and the extra integers)
//   n  ) <alias>
//   n+1 category line, n+2 lot line, n+3 order line
// (with a condition line after ") <alias>" every later line one down).
class TfrmRaportGrupatMaster : public TfrmRaportBovarisMaster {
 public:
  explicit TfrmRaportGrupatMaster(bool aLandscape);
  // Base Setup, title, statement lines, grouping; opens qMain.
  void Setup(const TRaportBovarisRecord& workSettings) override;
  virtual std::string GetOrdonareClause() = 0;

  TReportTemplate qMainSQL;
  bool isPrinted = false;
  std::string qrlPerioada;
  std::string qrlGrupLabel = "Proprietar";
  std::string qrlMatricol = "Matricol";
  TReportBand* qrgProprietar = nullptr;
  TReportBand* qrcbHeader = nullptr;
  // The field the group text shows and the one the group breaks on.
  std::string groupDataField = "PROPRIETARFULL";
  std::string groupExpressionField = "IDPROPRIETAR";
  // Line numbers of the last Setup.
  int lineType = -1, lineLot = -1, lineOrder = -1;

  // The group text of the current row.
  std::string GroupText();
  std::string DetaliiRaport();
  // MATRICOL, or COD_ANIMAL when isShowCodAnimal is set.
  std::string MatricolValue();

 protected:
  // What the derived form gives Setup.
  std::string fTitle;
  std::string fProcedure;
  std::string fAlias;
  TStandardArgs fArgs;
  // A condition line written after ") <alias>" (the later lines move one
  // down and the category line begins with AND).
  std::string fWhereLine;
  // The category line's keyword and whether it is written at all.
  std::string fTypeKeyword = "WHERE";
  bool fTypeFilter = true;
  // False: the statement has no category line (the lot line follows).
  bool fTypeLine = true;
  // Once per preparation, on the first row (no row: empty fields): the
  // captions built from the data.
  virtual void QuickRepBeforePrint();
  // A header caption and the detail value under it.
  void AddColumn(const TReportColumn& aColumn, std::function<std::string()> aValue);
  void AddCaption(const TReportColumn& aColumn);
  // "Nr Crt": the running row number.
  void AddNrCrt(double aLeft, double aWidth);
  // The Matricol/Cod Animal column.
  void AddMatricolColumn(double aLeft, double aWidth);
  // The detail line's keywords text without caption.
  void AddDetaliiColumn(double aLeft, double aWidth);
  // "Perioada DD.MM.YYYY - DD.MM.YYYY".
  std::string PerioadaText() const;
  // The grouping of the settings (SetupRaportGroup): by owner unless a
  // classification level 1 to 3 is chosen.
  void SetupGroup();
  double headerHeight = 9;
};

// Base of the statistics lists: the same statement lines without grouping,
// a category line, an operator line, a lot line and a fixed order.
//   0  SELECT * FROM <procedure>(
//   1..6 the standard arguments with the period
//   7  ) <alias>
//   8  WHERE <alias>.IDANIMAL IS NOT NULL
//   9  category, 10 operator, 11 lot, 12 order.
class TfrmRaportStatisticMaster : public TfrmRaportBovarisMaster {
 public:
  explicit TfrmRaportStatisticMaster(bool aLandscape);
  void Setup(const TRaportBovarisRecord& workSettings) override;

  TReportTemplate qMainSQL;
  bool isPrinted = false;
  std::string qrlPerioada;
  bool qrlPerioadaEnabled = true;
  // The column captions: under the title on page 1, at the top of the later
  // pages (only on page 1 when isHeaderPrintOnlyOnce is set).
  TReportBand* qrcbHeader = nullptr;
  TReportBand* qrcbHeaderNextPages = nullptr;
  std::string DetaliiRaport();

 protected:
  std::string fTitle;
  std::string fProcedure;
  std::string fAlias;
  TStandardArgs fArgs;
  bool fTypeFilter = true;
  bool fOperatorFilter = true;
  std::string fOrder;
  virtual void QuickRepBeforePrint();
  void AddColumn(const TReportColumn& aColumn, std::function<std::string()> aValue);
  void AddCaption(const TReportColumn& aColumn);
  void AddNrCrt(double aLeft, double aWidth);
  void AddDetaliiColumn(double aLeft, double aWidth);
  std::string PerioadaText() const;
  double headerHeight = 9;
};

}  // namespace bovaris
