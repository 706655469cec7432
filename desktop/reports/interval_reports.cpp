/*
 * Builds the printed reports on reproduction intervals. The constructors lay out bands and columns
 * and name the stored procedure, Setup adds the arguments and the frame's hooks do the rest at
 * print time. In the counting reports the detail band asks the virtual RowDays for the row's days
 * and adds them to group and overall counters, which the group footer and the summary then read.
 * The centralizer works differently: its SQL already sums, so one row is one group, and its hidden
 * detail band only feeds the grand totals. Band and field callbacks read members when called, so
 * the constructors can register them before Setup has supplied any settings.
 */
#include "desktop/reports/interval_reports.h"

#include <cmath>
#include <cstdlib>

#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/reports/report_environment.h"
#include "desktop/shell/exchange/utilities.h"

namespace bovaris {

// The zero test prevents a division by zero for an empty report. The cast keeps the fraction: 250
// days over 3 animals gives 83.33, where integer division would give 83.
std::string MedieZileText(int aSum, int aCount) {
  if (aCount == 0) return "0";
  return FormatNumber(2, static_cast<double>(aSum) / aCount);
}

// Both dates lose their time of day before the subtraction, so the result counts calendar days:
// 10.9 to 12.1 gives 12 - 10 = 2, while truncating the difference of 1.2 would give 1. Dates in
// reverse order still give a positive number.
int VarstaPrimeiMonte(TDateTime aDataNasterii, TDateTime aDataTrecere) {
  if (aDataNasterii <= 0) return 0;
  return std::abs(static_cast<int>(std::floor(aDataTrecere) - std::floor(aDataNasterii)));
}

namespace {
const char* kExcludeReforme = "Sunt excluse animalelele REFORMA";
}  // namespace

// ---- The counting frame --------------------------------------------------------------

TfrmRaportIntervalMaster::TfrmRaportIntervalMaster(const std::string& aMeasure) : TfrmRaportGrupatMaster(false) {
  // These are defaults for the derived reports, whose constructors run later and may replace them,
  // as the service period list does with the type line and the calving list with the WHERE line.
  fTypeLine = false;
  fWhereLine = "WHERE IDANIMAL IS NOT NULL";
  qrbTitle->AddField("qrlExcludeReforme", Width() - 90, 20, 90, 4,
                     [this] { return qrlExcludeReformeEnabled ? std::string(kExcludeReforme) : ""; }, Small(),
                     TTextAlign::Right);
  // A new group clears only its own counters; the overall ones run on to the summary. Returning
  // true lets the band print.
  qrgProprietar->beforePrint = [this] {
    aNrAnimale = aZile = 0;
    return true;
  };
  // Rows are counted as their band is about to print. RowDays is virtual and is called from here,
  // not from the constructor, so the derived version is reached. A row with 0 days still counts as
  // an animal and lowers the average.
  qrbDetails->beforePrint = [this] {
    const int days = RowDays();
    ++aNrAnimale;
    ++aNrAnimaleT;
    aZile += days;
    aZileT += days;
    return true;
  };
  // Footer and summary share one layout, with the suffix keeping their item names apart. The
  // counters are passed as pointers because their values are needed when the band prints, not now.
  // Two animals with 380 and 400 days give a count of 2, an average of 390 and a sum of 780.
  auto totals = [this, aMeasure](TReportBand* aBand, const std::string& aPrefix, const std::string& aSuffix,
                                 int* aCount, int* aSum) {
    aBand->AddRule(0, 0.5, Width());
    aBand->AddLabel("lNrAnimale" + aSuffix, 10, 1.5, 30, 4, aPrefix + "Animale:", Small(true));
    aBand->AddField("qrlNrAnimale" + aSuffix, 40, 1.5, 15, 4, [aCount] { return std::to_string(*aCount); },
                    Small(true), TTextAlign::Right);
    aBand->AddLabel("lMediu" + aSuffix, 60, 1.5, 40, 4, aPrefix + aMeasure + " mediu:", Small(true));
    aBand->AddField("qrlMediu" + aSuffix, 100, 1.5, 20, 4, [aCount, aSum] { return MedieZileText(*aSum, *aCount); },
                    Small(true), TTextAlign::Right);
    aBand->AddLabel("lZile" + aSuffix, 125, 1.5, 40, 4, aPrefix + aMeasure + " zile:", Small(true));
    aBand->AddField("qrlZile" + aSuffix, 165, 1.5, 20, 4, [aSum] { return std::to_string(*aSum); }, Small(true),
                    TTextAlign::Right);
  };
  TReportBand* footer = report.AddBand(TBandKind::GroupFooter, "qrFooterProprietar", 7);
  totals(footer, "", "", &aNrAnimale, &aZile);
  // Attaches the footer to the first group, which must already exist when this constructor body
  // runs.
  report.groups.front().footer = footer;
  TReportBand* summary = report.AddBand(TBandKind::Summary, "qrlSummary", 8);
  totals(summary, "Total ", "T", &aNrAnimaleT, &aZileT);
}

// The overall counters are cleared nowhere else, so without this a second print of the same object
// would add to the first one's totals. Overrides must keep calling this method.
void TfrmRaportIntervalMaster::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  aNrAnimale = aNrAnimaleT = aZile = aZileT = 0;
}

// ---- 33: calving interval ---------------------------------------------------------------

TfrmRaportCalvingIntervalNew::TfrmRaportCalvingIntervalNew() : TfrmRaportIntervalMaster("CI") {
  fTitle = "Calving Interval";
  fProcedure = "RAP_CALVING_INTERVAL";
  fAlias = "CI";
  fArgs.period = false;
  fWhereLine = "WHERE CI.IDANIMAL IS NOT NULL";
  AddNrCrt(0, 10);
  AddColumn({"Numele", "", 11, 30}, [this] { return Field("NUME"); });
  AddColumn({"Matricol", "", 42, 28}, [this] { return Field("MATRICOL"); });
  AddColumn({"Data Penultimei Fatarii", "", 71, 38},
            [this] { return ReportDate(FieldDate("BEFORELASTDATAFATARII")); });
  AddColumn({"Data Ultimei Fatari", "", 110, 32}, [this] { return ReportDate(FieldDate("LASTDATAFATARII")); });
  // The column shows the field as text, while RowDays reads the same field as a number for the
  // totals.
  AddColumn({"Calving Interval", "", 143, 30}, [this] { return Field("CALVINGINTERVAL") + " zile"; });
}

std::string TfrmRaportCalvingIntervalNew::GetOrdonareClause() { return OrdonareFixed(workRaportSettings, "CI"); }

void TfrmRaportCalvingIntervalNew::QuickRepBeforePrint() {
  TfrmRaportIntervalMaster::QuickRepBeforePrint();
  // Set after the inherited call so that these values stand: one date in place of a period, and no
  // animal type caption.
  qrlPerioada = "In data de " + ReportDate(workRaportSettings.DataBegin);
  qrlFiltrareTypeOfAnimal.clear();
}

// ---- 31: service period per cow ------------------------------------------------------------

TfrmRaportServicePeriodDetailsNew::TfrmRaportServicePeriodDetailsNew() : TfrmRaportIntervalMaster("SP") {
  fTitle = "Service Period";
  fProcedure = "RAP_SP_DETALIAT";
  fAlias = "SPD";
  fArgs.period = false;
  // Turns the type line back on, which the counting frame had switched off.
  fTypeLine = true;
  fTypeFilter = false;
  AddNrCrt(0, 10);
  AddColumn({"Numele", "", 11, 28}, [this] { return Field("NUME"); });
  AddColumn({"Matricol", "", 40, 26}, [this] { return Field("MATRICOL"); });
  AddColumn({"Data Fatarii", "", 67, 20}, [this] { return ReportDate(FieldDate("DATAFATARII")); });
  AddColumn({"Data Montei", "", 88, 20}, [this] { return ReportDate(FieldDate("DATAMONTEI")); });
  AddColumn({"Service Period", "", 109, 25, TTextAlign::Right}, [this] { return Field("SPDAYS"); });
  AddDetaliiColumn(136, 54);
}

void TfrmRaportServicePeriodDetailsNew::Setup(const TRaportBovarisRecord& workSettings) {
  // The argument and the flag are in place before the inherited Setup runs. Assigning the list,
  // not appending to it, keeps a repeated Setup from passing the argument twice.
  fArgs.extra = {{"AISEXCLUDE_REFORMA", workSettings.isExcludeReforma ? 1 : 0}};
  qrlExcludeReformeEnabled = workSettings.isExcludeReforma;
  TfrmRaportIntervalMaster::Setup(workSettings);
}

std::string TfrmRaportServicePeriodDetailsNew::GetOrdonareClause() { return OrdonareFixed(workRaportSettings, "SPD"); }

void TfrmRaportServicePeriodDetailsNew::QuickRepBeforePrint() {
  TfrmRaportIntervalMaster::QuickRepBeforePrint();
  qrlPerioada = "In data de " + ReportDate(workRaportSettings.DataBegin);
  qrlFiltrareTypeOfAnimal.clear();
}

// ---- 32: service period per group -------------------------------------------------------------

TfrmRaportServicePeriodCentralizatorNew::TfrmRaportServicePeriodCentralizatorNew() : TfrmRaportGrupatMaster(false) {
  fTitle = "Centralizator Service Period";
  qrbTitle->AddField("qrlExcludeReforme", Width() - 90, 20, 90, 4,
                     [this] { return qrlExcludeReformeEnabled ? std::string(kExcludeReforme) : ""; }, Small(),
                     TTextAlign::Right);
  // The group band carries the figures; no column header, no detail line.
  qrcbHeader->beforePrint = [] { return false; };
  // The group band can read the sums straight from the current row, because the query returns one
  // row per group.
  qrgProprietar->AddLabel("lAnimale", 110, 1.5, 20, 5, "Animale:", Small(true));
  qrgProprietar->AddField("SUM_ANIMALE", 130, 1.5, 15, 5, [this] { return Field("SUM_ANIMALE"); }, Small(true),
                          TTextAlign::Right);
  qrgProprietar->AddLabel("lSPZile", 150, 1.5, 20, 5, "SP zile:", Small(true));
  qrgProprietar->AddField("SUM_DAYS", 170, 1.5, 20, 5, [this] { return Field("SUM_DAYS"); }, Small(true),
                          TTextAlign::Right);
  // Narrows the group text to make room for the figures that start at 110.
  if (TBandItem* text = qrgProprietar->Find("qrdbGrupClasificare")) text->width = 80;
  qrbDetails->height = 0;
  // Returning false keeps the row off the page, but the callback still has to run for it: this is
  // the only place where the grand totals grow.
  qrbDetails->beforePrint = [this] {
    aNrAnimaleT += FieldInt("SUM_ANIMALE");
    aServisT += FieldInt("SUM_DAYS");
    return false;
  };
  TReportBand* summary = report.AddBand(TBandKind::Summary, "qrlSummary", 8);
  summary->AddRule(0, 0.5, Width());
  summary->AddLabel("lNrAnimaleT", 10, 1.5, 30, 4, "Total Animale:", Small(true));
  summary->AddField("qrlNrAnimaleT", 40, 1.5, 15, 4, [this] { return std::to_string(aNrAnimaleT); }, Small(true),
                    TTextAlign::Right);
  summary->AddLabel("lSPMediuT", 60, 1.5, 40, 4, "Total SP mediu:", Small(true));
  // Total days over total animals, so large groups weigh more: 2 animals with 200 days and 1 with
  // 40 give 240 / 3 = 80, not the 70 that averaging 100 and 40 would give.
  summary->AddField("qrlSPMediuT", 100, 1.5, 20, 4, [this] { return MedieZileText(aServisT, aNrAnimaleT); },
                    Small(true), TTextAlign::Right);
  summary->AddLabel("lSPZileT", 125, 1.5, 40, 4, "Total SP zile:", Small(true));
  summary->AddField("qrlSPZileT", 165, 1.5, 20, 4, [this] { return std::to_string(aServisT); }, Small(true),
                    TTextAlign::Right);
}

// Calls TfrmRaportBovarisMaster directly, past the grouped frame, because this report writes its
// own summing query. Settings, title and closing the query are therefore handled here.
void TfrmRaportServicePeriodCentralizatorNew::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  workRaportSettings = workSettings;
  ReportTitle = fTitle;
  qrlExcludeReformeEnabled = workSettings.isExcludeReforma;
  qMain.Close();
  // Each group is one row: the owner's, or the classification's with the
  // owner columns empty (the animals of all its owners summed together).
  std::string select, groupBy, orderBy;
  const int level = workSettings.IDCLASIFICARE;
  // A level outside 1 to 3 falls back to grouping by owner, so the number built into the column
  // names below can only be 1, 2 or 3.
  if (workSettings.TypeOfRaport == 0 || level < 1 || level > 3) {
    // Both branches return the same column names. The casts give the empty columns a type, which a
    // bare NULL lacks.
    select =
        "SELECT IDPROPRIETAR, PROPRIETAR, CODEXPLOATATIE, CAST(NULL AS VARCHAR(50)) AS CLASIFICARE1, "
        "CAST(NULL AS VARCHAR(50)) AS CLASIFICARE2, CAST(NULL AS VARCHAR(50)) AS CLASIFICARE3";
    groupBy = "GROUP BY IDPROPRIETAR, PROPRIETAR, CODEXPLOATATIE";
    orderBy = "ORDER BY PROPRIETAR, IDPROPRIETAR";
    // The group break must follow the GROUP BY column; otherwise a printed group would no longer
    // match one row.
    groupExpressionField = "IDPROPRIETAR";
    groupDataField = "PROPRIETARFULL";
  } else {
    const std::string n = std::to_string(level);
    select = "SELECT CAST(NULL AS INTEGER) AS IDPROPRIETAR, CAST(NULL AS VARCHAR(100)) AS PROPRIETAR, "
             "CAST(NULL AS VARCHAR(30)) AS CODEXPLOATATIE";
    // For level 2 this yields CLASIFICARE1 as NULL, the real CLASIFICARE2 and CLASIFICARE3 as
    // NULL.
    for (int i = 1; i <= 3; ++i)
      select += i == level ? ", CLASIFICARE" + std::to_string(i)
                           : ", CAST(NULL AS VARCHAR(50)) AS CLASIFICARE" + std::to_string(i);
    // Animals without a classification form one group, since GROUP BY puts NULLs together.
    groupBy = "GROUP BY CLASIFICARE" + n;
    orderBy = "ORDER BY CLASIFICARE" + n;
    groupExpressionField = "CLASIFICARE" + n;
    groupDataField = "CLASIFICARE" + n;
  }
  qrlGrupLabel = "Proprietar";
  // Three design lines take positions 0 to 2, so the procedure arguments start at 3 and the
  // returned position is the first one after them.
  qMainSQL.SetDesign({select, ", COUNT(SPD.IDANIMAL) AS SUM_ANIMALE, SUM(SPD.SPDAYS) AS SUM_DAYS",
                      "FROM RAP_SP_DETALIAT("});
  TStandardArgs args;
  args.period = false;
  args.extra = {{"AISEXCLUDE_REFORMA", workSettings.isExcludeReforma ? 1 : 0}};
  const int next = WriteStandardArguments(qMainSQL, 3, workRaportSettings, args);
  qMainSQL.SetLine(next, ") SPD");
  qMainSQL.SetLine(next + 1, "WHERE IDANIMAL IS NOT NULL");
  // The lot filter extends the WHERE condition, so it has to stay between that line and the GROUP
  // BY.
  qMainSQL.SetLine(next + 2, LotFilterLine(qMainSQL, workRaportSettings, "SPD"));
  qMainSQL.SetLine(next + 3, groupBy);
  qMainSQL.SetLine(next + 4, orderBy);
  qMainSQL.ApplyTo(qMain);
  OpenMain();
}

void TfrmRaportServicePeriodCentralizatorNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  aNrAnimaleT = aServisT = 0;
  qrlPerioada = "In data de " + ReportDate(workRaportSettings.DataBegin);
  qrlFiltrareTypeOfAnimal.clear();
}

// ---- 35: age at the first mating ---------------------------------------------------------------

TfrmRaportVarstaPrimeiMonteNew::TfrmRaportVarstaPrimeiMonteNew() : TfrmRaportIntervalMaster("Interval") {
  fTitle = "Varsta primei monte";
  fProcedure = "RAP_VARSTAPRIMEIMONTE";
  fAlias = "RVPM";
  fArgs.period = false;
  AddNrCrt(0, 10);
  AddColumn({"Numele", "", 11, 25}, [this] { return Field("NUME"); });
  AddColumn({"Matricol", "", 37, 24}, [this] { return Field("MATRICOL"); });
  AddColumn({"Categoria", "", 62, 16}, [this] { return GetTypeOfAnimalShortString(FieldInt("TYPEOF")); });
  AddColumn({"Data Nasterii", "", 79, 20}, [this] { return ReportDate(FieldDate("DATANASTERII")); });
  AddColumn({"Prima Monta", "", 100, 20}, [this] { return ReportDate(FieldDate("DATA_TRECERE")); });
  // Printed through RowDays, so the column and the totals cannot differ.
  AddColumn({"Interval in zile", "", 121, 24, TTextAlign::Right}, [this] { return std::to_string(RowDays()); });
  AddDetaliiColumn(147, 43);
}

void TfrmRaportVarstaPrimeiMonteNew::Setup(const TRaportBovarisRecord& workSettings) {
  fArgs.extra = {{"ATYPEOFANIMAL", workSettings.TypeOfAnimal}};
  TfrmRaportIntervalMaster::Setup(workSettings);
  // Reads the stored settings and replaces the title, so it has to follow the inherited Setup.
  SetRaportTitleBySelection();
}

void TfrmRaportVarstaPrimeiMonteNew::SetRaportTitleBySelection() {
  // Types other than 1 and 3 keep the general title.
  if (workRaportSettings.TypeOfAnimal == 1) ReportTitle = "Varsta primei monte (la vaci)";
  else if (workRaportSettings.TypeOfAnimal == 3) ReportTitle = "Varsta primei monte la vitele";
}

std::string TfrmRaportVarstaPrimeiMonteNew::GetOrdonareClause() { return OrdonareFixed(workRaportSettings, "RVPM"); }

void TfrmRaportVarstaPrimeiMonteNew::QuickRepBeforePrint() {
  TfrmRaportIntervalMaster::QuickRepBeforePrint();
  // Shows the current date from the report environment, not DataBegin as the other interval
  // reports do.
  qrlPerioada = "In data de " + ReportDate(ReportEnvironment().now());
}

}  // namespace bovaris
