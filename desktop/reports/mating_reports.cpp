/*
 * Builds the printed mating lists: three anoestrus reports, fertile and repeated matings, and the
 * matings of one bull. Each constructor lays out columns whose lambdas read the current row later,
 * at print time; Setup then supplies the arguments or the statement, and a hook before printing
 * fills the title texts and resets the sums. All but the bull report build on
 * TfrmRaportGrupatMaster and name a stored procedure with its alias, while the bull report
 * composes its own SELECT and bands. The lambdas hold this, so a report object must stay in place
 * once constructed.
 */
#include "desktop/reports/mating_reports.h"

#include <cctype>
#include <cmath>

#include "core/text/types.h"
#include "desktop/herd_data/exchange/herd_reports.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/reports/report_environment.h"
#include "desktop/shell/exchange/utilities.h"

namespace bovaris {

// Only type 1 is an abortion; every other value, 0 included, is shown as a calving.
std::string DetaliiEventText(int aLastTypeEv, const std::string& aModAvort, const std::string& aModFatare) {
  return aLastTypeEv == 1 ? "[Av]: " + aModAvort : "[F]: " + aModFatare;
}

// The cast keeps the fraction, which integer division would lose: 7 matings for 3 pregnancies give
// 2.33, not 2. No pregnancy gives 0 instead of a division by zero.
std::string IndiceFecunditateText(int aMonte, int aGestatii) {
  if (aGestatii == 0) return FormatNumber(2, 0);
  return FormatNumber(2, static_cast<double>(aMonte) / aGestatii);
}

// The share is taken of both counts together: 3 pregnant and 5 not pregnant give 300.0 / 8, that
// is 37.5 percent. The 100.0 makes the division a floating-point one.
std::string ProcentajGestatieText(int aMonteG, int aMonteNeG) {
  const int total = aMonteG + aMonteNeG;
  if (total == 0) return "0 %";
  return FormatNumber(2, aMonteG * 100.0 / total) + " %";
}

namespace {
std::string Num(int aValue) { return std::to_string(aValue); }
// Each moment is floored before subtracting, so calendar days are counted, not spans of 24 hours:
// from 10.9 to 12.1 is 12 - 10 = 2 days, though only 1.2 days have passed. An aTo on an earlier
// day gives a negative number.
int WholeDays(TDateTime aFrom, TDateTime aTo) { return static_cast<int>(std::floor(aTo) - std::floor(aFrom)); }
}  // namespace

// ---- 7: anoestrus after a mating -------------------------------------------------

TfrmRaportAnoestrusMontaNew::TfrmRaportAnoestrusMontaNew() : TfrmRaportGrupatMaster(false) {
  fTitle = "Anoestrus Monta";
  fProcedure = "RAP_ANOESTRUS_MONTA";
  fAlias = "CG";
  // The two numbers of a column are its left edge and its width. Columns follow each other with a
  // gap of one and end at 190 (167 + 23), so widening one means moving those after it.
  AddNrCrt(0, 9);
  AddColumn({"Numele", "", 10, 25}, [this] { return Field("NUME"); });
  AddMatricolColumn(36, 24);
  AddColumn({"Data ultimei", "monte", 61, 18}, [this] { return ReportDate(FieldDate("DATAMONTEI")); });
  AddColumn({"Nr", "", 80, 6, TTextAlign::Right}, [this] { return Field("NUMARMONTA"); });
  AddColumn({"Taur", "", 87, 33},
            [this] { return GetFullCodTaur(qMain, "TAUR_MATRICOL", "TAUR_NUME", "TAUR_COD_ANIMAL"); });
  // These two are given a caption but no getter, so nothing from the row is printed under them.
  AddCaption({"Data Controlului", "", 121, 25});
  AddCaption({"Rezultatul", "Controlului", 147, 19});
  AddDetaliiColumn(167, 23);
}

std::string TfrmRaportAnoestrusMontaNew::GetOrdonareClause() { return OrdonareFixed(workRaportSettings, "CG"); }

void TfrmRaportAnoestrusMontaNew::QuickRepBeforePrint() {
  // The base hook runs first, so the text set here is the one that stays. The list shows the state
  // as of now, hence a single date in place of a period.
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  qrlPerioada = "In data de " + ReportDate(ReportEnvironment().now());
}

// ---- 8: anoestrus after a calving or an abortion ----------------------------------

TfrmRaportAnoestrusFatareNew::TfrmRaportAnoestrusFatareNew() : TfrmRaportGrupatMaster(false) {
  fTitle = "Anoestrus Fatare/Avort";
  fProcedure = "RAP_ANOESTRUS_FATARE";
  fAlias = "CG";
  // The getter reads the member at print time, since its text is composed only in
  // QuickRepBeforePrint, long after this constructor.
  qrbTitle->AddField("qrlInfoNumarZile", 0, 15, 130, 4, [this] { return qrlInfoNumarZile; }, Small());
  AddNrCrt(0, 9);
  AddColumn({"Numele", "", 10, 25}, [this] { return Field("NUME"); });
  AddMatricolColumn(36, 24);
  AddColumn({"Data ult.", "fatari sau av", 61, 20}, [this] { return ReportDate(FieldDate("LASTEVENIMENT")); });
  // AddCaption supplies the heading alone; the memo below fills the column and has to keep the
  // same left edge and width, 82 and 45.
  AddCaption({"Detalii Eveniment", "", 82, 45});
  qrbDetails->AddMemo("DetaliiEvent", 82, 0.5, 45, 4, [this] {
    return DetaliiEventText(FieldInt("LASTTYPEEV"), Field("MODAVORT"), Field("MODFATARE"));
  }, Small());
  AddCaption({"Data Control", "", 128, 18});
  AddCaption({"Rezultat", "", 147, 15});
  AddDetaliiColumn(163, 27);
}

void TfrmRaportAnoestrusFatareNew::Setup(const TRaportBovarisRecord& workSettings) {
  // The day limit is placed in fArgs ahead of the base Setup. ValueInteger2 is also the number
  // printed in qrlInfoNumarZile, so the title states the limit the procedure was given.
  fArgs.after = {{"ANRDAYS", workSettings.ValueInteger2}};
  TfrmRaportGrupatMaster::Setup(workSettings);
}

std::string TfrmRaportAnoestrusFatareNew::GetOrdonareClause() { return OrdonareFixed(workRaportSettings, "CG"); }

void TfrmRaportAnoestrusFatareNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  // Here the date comes from DataBegin of the settings, not from the clock as in the report after
  // a mating.
  qrlPerioada = "In data de " + ReportDate(workRaportSettings.DataBegin);
  qrlInfoNumarZile = FormatMsg("Afiseaza animalele cu peste %D zile de la data ultimei fatari",
                               {Num(workRaportSettings.ValueInteger2)});
  // Cleared after the base hook, so that any text it put there does not print.
  qrlFiltrareTypeOfAnimal.clear();
}

// ---- 9: anoestrus after a heat ----------------------------------------------------

TfrmRaportAnoestrusCalduriNew::TfrmRaportAnoestrusCalduriNew() : TfrmRaportGrupatMaster(false) {
  fTitle = "Anoestrus Calduri";
  fProcedure = "RAP_ANOESTRUS_CALDURI";
  fAlias = "CG";
  AddNrCrt(0, 9);
  AddColumn({"Numele", "", 10, 28}, [this] { return Field("NUME"); });
  AddMatricolColumn(39, 26);
  AddColumn({"Data Caldurii", "", 66, 22}, [this] { return ReportDate(FieldDate("DATACALDURII")); });
  // Counted up to the moment of printing, by calendar day: a heat on 4 March at 22:00 printed on 6
  // March at 06:00 shows 2. The same list printed a day later shows one more.
  AddColumn({"Zile trecute", "", 89, 18, TTextAlign::Right}, [this] {
    return Num(WholeDays(FieldDate("DATACALDURII"), ReportEnvironment().now()));
  });
  AddCaption({"Data Control", "", 110, 22});
  AddCaption({"Rezultat", "", 133, 20});
  AddDetaliiColumn(154, 36);
}

std::string TfrmRaportAnoestrusCalduriNew::GetOrdonareClause() { return OrdonareFixed(workRaportSettings, "CG"); }

void TfrmRaportAnoestrusCalduriNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  // Neither a period nor an animal type is shown on this list; both are emptied after the base
  // hook has run.
  qrlPerioada.clear();
  qrlFiltrareTypeOfAnimal.clear();
}

// ---- 11: fertile matings ----------------------------------------------------------

TfrmRaportMonteSerieMaster::TfrmRaportMonteSerieMaster(const std::string& aTitle, const std::string& aProcedure)
    : TfrmRaportGrupatMaster(false) {
  fTitle = aTitle;
  fProcedure = aProcedure;
  fAlias = "RMR";
  fArgs.period = false;
  fWhereLine = "WHERE IDANIMAL IS NOT NULL";
  AddNrCrt(0, 9);
  AddColumn({"Numele", "", 10, 28}, [this] { return Field("NUME"); });
  AddMatricolColumn(39, 26);
  AddColumn({"Data ultimei", "monte", 66, 20}, [this] { return ReportDate(FieldDate("DATAMONTEI")); });
  AddColumn({"Nr", "", 87, 6, TTextAlign::Right}, [this] { return Field("NUMARMONTA"); });
  AddColumn({"Taur", "", 95, 45},
            [this] { return GetFullCodTaur(qMain, "TAUR_MATRICOL", "TAUR_NUME", "TAUR_COD_ANIMAL"); });
  AddDetaliiColumn(141, 49);
}

std::string TfrmRaportMonteSerieMaster::GetOrdonareClause() { return OrdonareFixed(workRaportSettings, "RMR"); }

TfrmRaportMonteFecundeNew::TfrmRaportMonteFecundeNew() : TfrmRaportMonteSerieMaster("Monte Fecunde", "RAP_MONTE_FECUNDE") {
  // Runs when a group begins, so each group's footer shows its own matings only; the report totals
  // are left running.
  qrgProprietar->beforePrint = [this] {
    subTotalMonte = subTotalGestatii = 0;
    return true;
  };
  // Each row stands for one pregnancy, and NUMARMONTA is the number of matings it took. Rows with
  // 1, 3 and 2 add up to 6 matings for 3 pregnancies, an index of 2. Group and report sums are
  // raised together, so the summary equals the sum of the footers.
  qrbDetails->beforePrint = [this] {
    ++subTotalGestatii;
    ++TotalGestatii;
    subTotalMonte += FieldInt("NUMARMONTA");
    TotalMonte += FieldInt("NUMARMONTA");
    return true;
  };
  // Builds the same line of totals for the footer and the summary. It takes pointers to the
  // counters because the values are still 0 now and must be read when the band prints; the suffix
  // keeps the field names of the two bands apart.
  auto totals = [this](TReportBand* aBand, const std::string& aSuffix, int* aMonte, int* aGestatii) {
    aBand->AddRule(0, 0.5, Width());
    aBand->AddLabel("lMonteEfectuate" + aSuffix, 10, 1.5, 30, 4, "Monte Efectuate:", Small(true));
    aBand->AddField("qrlMonteEfectuate" + aSuffix, 40, 1.5, 15, 4, [aMonte] { return std::to_string(*aMonte); },
                    Small(true), TTextAlign::Right);
    aBand->AddLabel("lMonteFecunde" + aSuffix, 60, 1.5, 28, 4, "Monte Fecunde:", Small(true));
    aBand->AddField("qrlMonteFecunde" + aSuffix, 88, 1.5, 15, 4, [aGestatii] { return std::to_string(*aGestatii); },
                    Small(true), TTextAlign::Right);
    aBand->AddLabel("lIndice" + aSuffix, 108, 1.5, 35, 4, "Monte per Gestatie:", Small(true));
    aBand->AddField("qrlIndiceFecunditate" + aSuffix, 143, 1.5, 20, 4,
                    [aMonte, aGestatii] { return IndiceFecunditateText(*aMonte, *aGestatii); }, Small(true),
                    TTextAlign::Right);
  };
  TReportBand* footer = report.AddBand(TBandKind::GroupFooter, "qrFooterProprietar", 7);
  totals(footer, "", &subTotalMonte, &subTotalGestatii);
  // Ties the footer to the first group. That group has to exist by now, as front() on an empty
  // container is undefined.
  report.groups.front().footer = footer;
  TReportBand* summary = report.AddBand(TBandKind::Summary, "qrlSummary", 8);
  totals(summary, "T", &TotalMonte, &TotalGestatii);
}

void TfrmRaportMonteFecundeNew::Setup(const TRaportBovarisRecord& workSettings) {
  // Passes the chosen bull to the procedure, placed in fArgs ahead of the base Setup.
  fArgs.extra = {{"AIDTAUR", workSettings.IDTAUR}};
  TfrmRaportGrupatMaster::Setup(workSettings);
}

void TfrmRaportMonteFecundeNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  qrlPerioada = "In data de " + ReportDate(ReportEnvironment().now());
  // All four sums restart with each run of this hook; otherwise a print after a preview would add
  // to the previewed numbers.
  subTotalMonte = subTotalGestatii = TotalMonte = TotalGestatii = 0;
}

// ---- 12: repeated matings ---------------------------------------------------------

TfrmRaportMonteRepetateNew::TfrmRaportMonteRepetateNew()
    : TfrmRaportMonteSerieMaster("Monte Repetate", "RAP_MONTE_REPETATE") {
  qrbTitle->AddField("qrlInfo", 0, 15, 100, 4, [this] { return qrlInfo; }, Small(true));
}

void TfrmRaportMonteRepetateNew::Setup(const TRaportBovarisRecord& workSettings) {
  // The same numarMonte goes to the procedure and into qrlInfo, so a minimum of 3 prints as "Numar
  // Monta >= 3" above the rows selected with it.
  fArgs.extra = {{"AMIN_NRMONTA", workSettings.numarMonte}};
  TfrmRaportGrupatMaster::Setup(workSettings);
}

void TfrmRaportMonteRepetateNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  qrlPerioada = "In data de " + ReportDate(ReportEnvironment().now());
  qrlInfo = FormatMsg("Numar Monta >= %D", {Num(workRaportSettings.numarMonte)});
}

// ---- 52: matings of one bull --------------------------------------------------------

TfrmRaportTaurMonteNew::TfrmRaportTaurMonteNew() {
  const double w = Width();
  // Leaves room for the two lines below, the lower of which ends at 21 + 5 = 26.
  qrbTitle->height = 27;
  qrbTitle->AddField("qrlPerioada", 0, 15, 100, 5, [this] { return qrlPerioada; }, TReportFont{"Tahoma", 10});
  qrbTitle->AddField("qrlTaur", 0, 21, 150, 5, [this] { return qrlTaur; }, Small(true));
  // The column header under the title prints once.
  TReportBand* header = report.AddChild(qrbTitle, "ChildBand1", 7);
  struct Col {
    const char* caption;
    double left, width;
  };
  // Left edges and widths repeat those of the detail fields below; a column moved here has to be
  // moved there too.
  static const Col cols[] = {{"Nr Crt", 0, 10},    {"Cod Animal", 11, 28}, {"Numar RU", 40, 22},
                             {"Data monta", 63, 20}, {"Nr Monta", 84, 14},  {"Conf G", 99, 12},
                             {"Document", 112, 25}};
  for (const Col& c : cols) header->AddLabel(c.caption, c.left, 1.5, c.width, 4, c.caption, Small(true));
  header->AddRule(0, 6.5, w);
  qrbDetails->height = 5.5;
  qrbDetails->AddField("nr", 0, 0.5, 10, 4, [this] { return std::to_string(report.DetailNumber()); }, Small());
  qrbDetails->AddField("COD_ANIMAL", 11, 0.5, 28, 4, [this] { return Field("COD_ANIMAL"); }, Small());
  qrbDetails->AddField("NUMAR", 40, 0.5, 22, 4, [this] { return Field("NUMAR"); }, Small());
  qrbDetails->AddField("DATAMONTEI", 63, 0.5, 20, 4, [this] { return ReportDate(FieldDate("DATAMONTEI")); }, Small());
  qrbDetails->AddField("NUMARMONTA", 84, 0.5, 14, 4, [this] { return Field("NUMARMONTA"); }, Small());
  qrbDetails->AddField("CONFIRMARE_GESTATIE", 99, 0.5, 12, 4, [this] { return Field("CONFIRMARE_GESTATIE"); },
                       Small());
  qrbDetails->AddField("DOCUMENT", 112, 0.5, 25, 4, [this] {
    // A number of 0 or less means no document, and the cell stays empty instead of showing a
    // series alone.
    const int number = FieldInt("DOCUMENT_NUMBER");
    return number > 0 ? Field("DOCUMENT_SERIE") + " " + std::to_string(number) : std::string();
  }, Small());
  qrbDetails->AddMemo("DetaliiRaport", 138, 0.5, w - 138, 4,
                      [this] { return GetDetaliiRaportString(qMain, workRaportSettings); }, Small());
  // Decides whether a row prints and counts it in the same step. A row with an ID below 1 is
  // neither printed nor counted. "g" and "G" are pregnant; any other confirmation, an empty one
  // included, counts as not pregnant. Two G among five rows end as 2 and 3, shown as 40 percent.
  qrbDetails->beforePrint = [this] {
    if (FieldInt("ID") < 1) return false;
    std::string g = Field("CONFIRMARE_GESTATIE");
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : g) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (g == "G") ++monteG;
    else ++monteNeG;
    return true;
  };
  TReportBand* summary = report.AddBand(TBandKind::Summary, "qrlSummary", 18);
  summary->AddRule(0, 0.5, w);
  summary->AddLabel("lTotalMonte", 0, 2, 40, 4, "Total monte:", Small(true));
  summary->AddField("qrlTotalMonte", 40, 2, 20, 4, [this] { return std::to_string(monteG + monteNeG); }, Small(true),
                    TTextAlign::Right);
  summary->AddLabel("lTotalMonteG", 0, 7, 40, 4, "Total monte G:", Small(true));
  summary->AddField("qrlTotalMonteG", 40, 7, 20, 4, [this] { return std::to_string(monteG); }, Small(true),
                    TTextAlign::Right);
  summary->AddLabel("lProcentaj", 0, 12, 40, 4, "Procentaj gestatie:", Small(true));
  summary->AddField("qrlTotalMonteneG", 40, 12, 20, 4, [this] { return ProcentajGestatieText(monteG, monteNeG); },
                    Small(true), TTextAlign::Right);
  // Each preparation (the preview, then the print) counts from 0.
  report.beforePrepare = [this] {
    monteG = monteNeG = 0;
    qrlPerioada = "Perioada " + ReportDate(workRaportSettings.DataBegin) + " - " + ReportDate(workRaportSettings.DataEnd);
    qrlTaur = FormatMsg("Taur: %S, Matricol: %S, Cod: %S",
                        {workRaportSettings.TAUR_NUME, workRaportSettings.TAUR_MATRICOL,
                         workRaportSettings.TAUR_COD_ANIMAL});
  };
}

void TfrmRaportTaurMonteNew::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  // The title texts, the memo and the lot filter read this copy, so it has to be set before the
  // filter line is composed and the report prepared.
  workRaportSettings = workSettings;
  ReportTitle = "Monte per Taur";
  qMainSQL.SetDesign({"SELECT M.ID, M.DATAMONTEI, M.NUMARMONTA, M.CONFIRMARE_GESTATIE, A.NUME, A.COD_ANIMAL, "
                      "A.MATRICOL, A.NUMAR, M.DOCUMENT_SERIE, M.DOCUMENT_NUMBER",
                      "  , P.DENUMIRE AS PROPRIETAR, P.CODEXPLOATATIE",
                      "",
                      "FROM MONTE M",
                      "LEFT JOIN ANIMALE A ON A.ID = M.IDANIMAL",
                      "LEFT JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR",
                      "",
                      "",
                      "",
                      "",
                      "",
                      "ORDER BY M.DATAMONTEI"});
  qMainSQL.SetLine(6, FormatMsg("WHERE M.IDTAUR = %D", {std::to_string(workSettings.IDTAUR)}));
  qMainSQL.SetLine(7, "AND M.DATAMONTEI >= :ADATABEGIN");
  // Both bounds are inclusive and cut to whole days, so a DataBegin of 15:30 still takes in a
  // mating stored at midnight of that day.
  qMainSQL.BindDate("ADATABEGIN", std::floor(workSettings.DataBegin));
  qMainSQL.SetLine(8, "AND M.DATAMONTEI <= :ADATAEND");
  qMainSQL.BindDate("ADATAEND", std::floor(workSettings.DataEnd));
  qMainSQL.SetLine(9, LotFilterLine(qMainSQL, workRaportSettings, "A"));
  qMainSQL.SetLine(11, "ORDER BY M.DATAMONTEI");
  // The statement is handed to qMain only after all lines and dates are set, and before OpenMain
  // runs it.
  qMainSQL.ApplyTo(qMain);
  OpenMain();
}

}  // namespace bovaris
