/*
 * Prints owners, weighing sheets, head counts, detailed animal lists and totals by age class. The
 * constructors lay out bands and attach callbacks that read the current row or the running sums
 * when a band is printed. The Setup methods, except that of the head counts, fill numbered lines
 * of the template qMainSQL, apply it to qMain and open it, so a line added to a design shifts the
 * numbers of those after it. In the weighing sheets and age classes the group header clears the
 * group sums, each detail row raises them and the footer shows them. Grand totals are cleared in
 * QuickRepBeforePrint, so a second printing starts from zero.
 */
#include "desktop/reports/herd_list_reports.h"

#include <cmath>

#include "core/text/types.h"
#include "desktop/herd_data/exchange/herd_reports.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/reports/report_environment.h"
#include "desktop/shell/exchange/utilities.h"

namespace bovaris {

// Gives the date followed by the whole days since then: a weighing at 45000.6 seen at 45010.2 ends
// in "(10)". A date of 0 or less means no weighing and leaves the cell empty.
std::string DataCantaririiText(TDateTime aDataEvent, TDateTime aNow) {
  if (aDataEvent <= 0) return "";
  return ReportDate(aDataEvent) + " (" +
         std::to_string(static_cast<int>(std::floor(aNow) - std::floor(aDataEvent))) + ")";
}

// The cast comes before the division; with whole numbers 1250 over 4 would lose its half and give
// 312 instead of 312.5. An empty group returns a fixed text and never divides by zero.
std::string GreutateMedieText(int aSum, int aCount) {
  if (aCount == 0) return "0.00";
  return FormatNumber(2, static_cast<double>(aSum) / aCount);
}

namespace {
// Same calculation as GreutateMedieText, but an empty group prints "0" without decimals. The age
// classes use it for both weight and days.
std::string Average(int aSum, int aCount) {
  return aCount == 0 ? std::string("0") : FormatNumber(2, static_cast<double>(aSum) / aCount);
}
}  // namespace

// ---- 51: owners ------------------------------------------------------------------

TfrmRaportProprietariNew::TfrmRaportProprietariNew() {
  showFilterCaptions = false;
  const double w = Width();
  // The headings are a child band of the title, so they belong to the title and not to a group
  // header as in the grouped lists.
  TReportBand* header = report.AddChild(qrbTitle, "qrcbHeader", 7);
  header->AddLabel("lNume", 0, 1.5, 50, 4, "Nume Proprietar", Small(true));
  header->AddLabel("lCod", 51, 1.5, 38, 4, "Cod exploatatie", Small(true));
  header->AddLabel("lLocalitate", 90, 1.5, 28, 4, "Localitate", Small(true));
  header->AddLabel("lAdresa", 119, 1.5, 44, 4, "Adresa", Small(true));
  header->AddRule(0, 6.5, w);
  qrbDetails->height = 5.5;
  qrbDetails->AddMemo("DENUMIRE", 0, 0.5, 50, 4, [this] { return Field("DENUMIRE"); }, Small());
  qrbDetails->AddMemo("CODEXPLOATATIE", 51, 0.5, 38, 4, [this] { return Field("CODEXPLOATATIE"); }, Small());
  qrbDetails->AddMemo("LOCALITATE", 90, 0.5, 28, 4, [this] { return Field("LOCALITATE"); }, Small());
  qrbDetails->AddMemo("ADRESA", 119, 0.5, 44, 4, [this] { return Field("ADRESA"); }, Small());
  qrbDetails->AddMemo("CLASIFICARE1", 164, 0.5, 26, 4, [this] { return Field("CLASIFICARE1"); }, Small());
}

void TfrmRaportProprietariNew::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  workRaportSettings = workSettings;
  ReportTitle = "Proprietari";
  // Owners without a locality are listed too (an outer join).
  qMainSQL.SetDesign({"SELECT P.ID, P.IDLOCALITATE, P.DENUMIRE, P.CODEXPLOATATIE, P.ADRESA, P.TELEFON_1, "
                      "P.TELEFON_2, P.TELEFON_3",
                      "  , P.OTHERINFO, P.DATASTERGERE, L.NUME AS LOCALITATE",
                      "  , C1.DENUMIRE AS CLASIFICARE1, C2.DENUMIRE AS CLASIFICARE2, C3.DENUMIRE AS CLASIFICARE3",
                      "",
                      "FROM PROPRIETARI P",
                      "LEFT JOIN LOCALITATI L ON L.ID = P.IDLOCALITATE",
                      "LEFT JOIN CLASIFICARE C1 ON C1.ID = P.IDCLASIFICARE1",
                      "LEFT JOIN CLASIFICARE C2 ON C2.ID = P.IDCLASIFICARE2",
                      "LEFT JOIN CLASIFICARE C3 ON C3.ID = P.IDCLASIFICARE3",
                      "",
                      "",
                      "",
                      "ORDER BY P.DENUMIRE"});
  switch (workSettings.customProprietari) {
    case 0: qMainSQL.SetLine(10, "WHERE P.ID IS NOT NULL"); break;
    case 1: qMainSQL.SetLine(10, "WHERE P.DATASTERGERE IS NULL"); break;
    case 2: qMainSQL.SetLine(10, "WHERE P.DATASTERGERE IS NOT NULL"); break;
    default: break;
  }
  // The finished text must reach the query before it is opened, so every SetLine call belongs
  // above this point.
  qMainSQL.ApplyTo(qMain);
  OpenMain();
}

// ---- 10: weighing sheets ----------------------------------------------------------

TfrmRaportListaCantarNew::TfrmRaportListaCantarNew() : TfrmRaportGrupatMaster(true) {
  fTitle = "Liste Cantar";
  // Under every group caption.
  qrcbHeader->beforePrint = [] { return true; };
  AddNrCrt(0, 10);
  AddColumn({"Numele", "", 11, 30}, [this] { return Field("NUME"); });
  AddColumn({"Matricol", "", 42, 28}, [this] { return Field("MATRICOL"); });
  AddColumn({"Data Nasterii", "", 71, 22}, [this] { return ReportDate(FieldDate("DATANASTERII")); });
  qrcbHeader->AddLabel("lRasa", 94, 2.5, 45, 4, "Rasa", Small(true));
  qrbDetails->AddMemo("RASAFULL", 94, 0.5, 45, 4, [this] { return Field("RASAFULL"); }, Small());
  qrcbHeader->AddLabel("lUltima", 140, 0.5, 56, 4, "Ultima Cantaririre", Small(true), TTextAlign::Center);
  qrcbHeader->AddLabel("lDataCantaririi", 140, 4.3, 35, 4, "Data Cantaririi", Small(true));
  qrbDetails->AddField("DataEventStr", 140, 0.5, 35, 4, [this] {
    return DataCantaririiText(FieldDate("DATAEVENT"), ReportEnvironment().now());
  }, Small());
  qrcbHeader->AddLabel("lGreutate", 176, 4.3, 20, 4, "Greutate", Small(true), TTextAlign::Right);
  qrbDetails->AddField("GREUTATE", 176, 0.5, 20, 4, [this] { return Field("GREUTATE"); }, Small(), TTextAlign::Right);
  qrcbHeader->AddLabel("lEfective", 200, 0.5, 77, 4, "Cantaririre Efective", Small(true), TTextAlign::Center);
  qrcbHeader->AddLabel("lGreutateNoua", 200, 4.3, 25, 4, "Greutate", Small(true));
  qrcbHeader->AddLabel("lObservatii", 226, 4.3, 51, 4, "Observatii", Small(true));
  // Runs when a new group starts and clears the group sums alone; the sums ending in T carry on
  // through the whole report.
  qrgProprietar->beforePrint = [this] {
    sumAnimale = sumGreutate = 0;
    return true;
  };
  // Summing happens as each row is about to be printed, so the footer and summary are right only
  // because they come after their rows. The count rises for every row, with or without a weight,
  // and the average is therefore taken over all listed animals.
  qrbDetails->beforePrint = [this] {
    ++sumAnimale;
    ++sumAnimaleT;
    sumGreutate += FieldInt("GREUTATE");
    sumGreutateT += FieldInt("GREUTATE");
    return true;
  };
  // Builds the same line of totals for the group footer and the summary. The sums arrive as
  // pointers that the callbacks copy, so the values are read at printing time, after the rows were
  // added. They point into this object, which has to stay in place as long as the report is used.
  auto totals = [this](TReportBand* aBand, const std::string& aSuffix, int* aCount, int* aSum, bool aDetalii) {
    aBand->AddRule(0, 0.5, Width());
    aBand->AddLabel("lAnimale" + aSuffix, 11, 1.5, 20, 4, "Animale:", Small(true));
    aBand->AddField("qrlSumAnimale" + aSuffix, 31, 1.5, 15, 4, [aCount] { return std::to_string(*aCount); },
                    Small(true), TTextAlign::Right);
    aBand->AddLabel("lTotala" + aSuffix, 50, 1.5, 30, 4, "Greutate Totala:", Small(true));
    aBand->AddField("qrlSumGreutateTotala" + aSuffix, 80, 1.5, 20, 4, [aSum] { return std::to_string(*aSum); },
                    Small(true), TTextAlign::Right);
    aBand->AddLabel("lMedie" + aSuffix, 105, 1.5, 30, 4, "Greutate Medie:", Small(true));
    aBand->AddField("qrlSumGreutateMedie" + aSuffix, 135, 1.5, 20, 4,
                    [aCount, aSum] { return GreutateMedieText(*aSum, *aCount); }, Small(true), TTextAlign::Right);
    if (aDetalii) aBand->AddMemo("DetaliiRaport", 160, 1.5, 117, 4, [this] { return DetaliiRaport(); }, Small());
  };
  TReportBand* footer = report.AddBand(TBandKind::GroupFooter, "qrFooterProprietar", 7);
  // The empty suffix and the "T" below keep the field names of the two bands apart, for example
  // qrlSumAnimale and qrlSumAnimaleT.
  totals(footer, "", &sumAnimale, &sumGreutate, true);
  report.groups.front().footer = footer;
  TReportBand* summary = report.AddBand(TBandKind::Summary, "qrlSummary", 8);
  totals(summary, "T", &sumAnimaleT, &sumGreutateT, false);
}

void TfrmRaportListaCantarNew::Setup(const TRaportBovarisRecord& workSettings) {
  // Calls the base master directly and skips the Setup of the grouped one, because the query is
  // put together here by hand from two procedures.
  TfrmRaportBovarisMaster::Setup(workSettings);
  // The settings must be stored first: the argument, filter and ordering helpers below all read
  // workRaportSettings.
  workRaportSettings = workSettings;
  ReportTitle = fTitle;
  qMain.Close();
  qMainSQL.SetDesign({"SELECT GAD.IDANIMAL, GAD.TYPEOF, GAD.NUME, GAD.COD_ANIMAL, GAD.MATRICOL, GAD.NUMAR, GAD.LOT",
                      "  , GAD.IDPROPRIETAR, GAD.PROPRIETAR, GAD.CODEXPLOATATIE, GAD.DATANASTERII",
                      "  , GAD.IDCLASIFICARE1, GAD.IDCLASIFICARE2, GAD.IDCLASIFICARE3, GAD.CLASIFICARE1, "
                      "GAD.CLASIFICARE2, GAD.CLASIFICARE3",
                      "  , GAD.RASAFULL, GEC.DATAEVENT, GEC.GREUTATE, GEC.DAYSELAPSEDT",
                      "FROM GETANIMALEDETAILSBYIMPUT("});
  TStandardArgs args;
  args.period = false;
  WriteStandardArguments(qMainSQL, 5, workRaportSettings, args);
  qMainSQL.SetLine(9, ") GAD");
  // The outer join keeps animals that have no weighing: they appear on the sheet with an empty
  // last weighing, ready for a first one.
  qMainSQL.SetLine(10, "LEFT JOIN GETEVENTCANTARIREBYANIMAL(GAD.IDANIMAL) GEC ON GEC.IDANIMAL = GAD.IDANIMAL");
  // This condition is unconditional, which lets the type filter below start with AND whatever the
  // settings are.
  qMainSQL.SetLine(11, "WHERE DATASTERGERE IS NULL");
  qMainSQL.SetLine(12, TypeFilterLine(workRaportSettings, "GAD", "AND"));
  qMainSQL.SetLine(13, "");
  qMainSQL.SetLine(14, LotFilterLine(qMainSQL, workRaportSettings, "GAD"));
  qMainSQL.SetLine(15, GetOrdonareClause());
  SetupGroup();
  qMainSQL.ApplyTo(qMain);
  OpenMain();
}

std::string TfrmRaportListaCantarNew::GetOrdonareClause() {
  // Chosen by position. Birth date descending means youngest first, so the third entry sorts by
  // rising age. The last two sort by weight and settle equal weights by birth date: the lightest
  // first with the younger ahead, or the heaviest first with the older ahead.
  static const std::vector<std::string> tails = {
      " GAD.MATRICOL ASC",     " GAD.MATRICOL DESC", " GAD.DATANASTERII DESC", " GAD.DATANASTERII ASC",
      " GEC.GREUTATE ASC, GAD.DATANASTERII DESC", " GEC.GREUTATE DESC, GAD.DATANASTERII ASC"};
  return OrdonareWithSort(workRaportSettings, "GAD", tails);
}

void TfrmRaportListaCantarNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  // Clears the grand totals along with the group sums, since no band does it for them; without
  // this a preview followed by a print would show doubled figures.
  sumAnimale = sumGreutate = sumAnimaleT = sumGreutateT = 0;
  qrlPerioada = PerioadaText();
}

// ---- 40: head counts -----------------------------------------------------------------

TfrmRaportStatisticsEfectiveAnimaleNew::TfrmRaportStatisticsEfectiveAnimaleNew() : TfrmRaportGrupatMaster(false) {
  fTitle = "Efectiv Animale";
  fProcedure = "RAP_STATISTICAL_EFECTIVEANIMALE";
  fAlias = "RSEA";
  fArgs.period = false;
  fTypeLine = false;
  // The column header is suppressed because each value carries its own caption inside the detail
  // line.
  qrcbHeader->beforePrint = [] { return false; };
  // Ties one count to its caption, its query field, its place on the line and the member holding
  // its grand total. A member pointer, not an address, lets one shared table serve every instance
  // of the report.
  struct Count {
    const char* caption;
    const char* field;
    double left, width;
    int TfrmRaportStatisticsEfectiveAnimaleNew::*total;
  };
  // The table must be static: the detail callback below loops over it long after the constructor
  // has returned. A further count needs an entry here, a member for its total and a reset in
  // QuickRepBeforePrint.
  static const Count counts[] = {
      {"Total Animale Active:", "SUM_ANIMALE", 5, 45, &TfrmRaportStatisticsEfectiveAnimaleNew::totalAnimale},
      {"Vaci:", "SUM_VACI", 52, 25, &TfrmRaportStatisticsEfectiveAnimaleNew::totalVaci},
      {"Vitele Dezvoltare:", "SUM_VITELE_DEZ", 79, 40, &TfrmRaportStatisticsEfectiveAnimaleNew::totalViteleDez},
      {"Vitele Gestatie:", "SUM_VITELE_GEST", 121, 37, &TfrmRaportStatisticsEfectiveAnimaleNew::totalViteleGest},
      {"Masculi:", "SUM_MASCULI", 160, 30, &TfrmRaportStatisticsEfectiveAnimaleNew::totalMasculi},
  };
  TReportBand* summary = report.AddBand(TBandKind::Summary, "qrlSummary", 8);
  summary->AddRule(0, 0.5, Width());
  for (const Count& c : counts) {
    const std::string field = c.field;
    // The callbacks take copies of the entry and the field name, because the loop variables are
    // gone by the time a row is printed.
    qrbDetails->AddField(field, c.left, 0.5, c.width, 4,
                         [this, c, field] { return std::string(c.caption) + " " + Field(field); }, Small());
    // The total sits at the same left edge as its detail field, so the sums line up under the
    // rows. The prefix T separates the names, as in SUM_VACI and TSUM_VACI.
    summary->AddField("T" + field, c.left, 1.5, c.width, 4, [this, c] {
      return FormatMsg(std::string(c.caption) + " %D", {std::to_string(this->*(c.total))});
    }, Small(true));
  }
  // Adds the row to all the totals in one pass; only the summary shows them, as this report has no
  // group footer.
  qrbDetails->beforePrint = [this] {
    for (const Count& c : counts) this->*(c.total) += FieldInt(c.field);
    return true;
  };
}

void TfrmRaportStatisticsEfectiveAnimaleNew::Setup(const TRaportBovarisRecord& workSettings) {
  // The master's Setup builds and runs this query from the procedure name and alias given in the
  // constructor. The group names are assigned after it so that they replace whatever it chose.
  TfrmRaportGrupatMaster::Setup(workSettings);
  // The procedure's own group columns.
  const bool byOwner = workRaportSettings.TypeOfRaport == 0;
  // The classification columns carry no level number here, unlike IDCLASIFICARE1 to IDCLASIFICARE3
  // in the other lists; type 0 groups by owner and any other type by classification.
  groupExpressionField = byOwner ? "IDPROPRIETAR" : "IDCLASIFICARE";
  groupDataField = byOwner ? "PROPRIETAR" : "CLASIFICARE";
}

void TfrmRaportStatisticsEfectiveAnimaleNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  totalAnimale = totalVaci = totalViteleDez = totalViteleGest = totalMasculi = 0;
  // The heading carries the current day and not the period's start, since the counts are requested
  // without a period.
  qrlPerioada = "In data de " + ReportDate(ReportEnvironment().now());
}

// ---- 41 and 206: detailed herd lists ------------------------------------------------

std::string VarstaConditionLine(int aIndexAgeSign) {
  // Compares birth dates, not ages, so the signs work the other way round: 1 gives "<", born
  // before the reference date and therefore older. 2 gives the younger animals and 3 those born on
  // that very day.
  static const char* const signs[] = {"<", ">", "="};
  // Any other index returns an empty line, which switches the age condition off.
  if (aIndexAgeSign < 1 || aIndexAgeSign > 3) return "";
  return std::string("AND RSEAD.DATANASTERII ") + signs[aIndexAgeSign - 1] + " :ADATAVARSTA";
}

// One class serves both detailed lists. The flag decides the title, the procedure in Setup and the
// additional milk line under each animal.
TfrmRaportStatisticsEfectiveAnimaleDetailsNew::TfrmRaportStatisticsEfectiveAnimaleDetailsNew(bool aLactatie)
    : TfrmRaportGrupatMaster(true), fLactatie(aLactatie) {
  fTitle = aLactatie ? "Efectiv Animale Detaliat + Lactatie" : "Efectiv Animale Detaliat";
  qrbTitle->AddField("qrlFiltrareRaport", Width() - 80, 19, 80, 4, [this] { return qrlFiltrareRaport; }, Small(true),
                     TTextAlign::Right);
  AddNrCrt(0, 9);
  qrcbHeader->AddField("qrlNumele", 10, 2.5, 22, 4, [this] { return qrlNumele; }, Small(true));
  // The farm code wins over the lot, and the lot over the name. QuickRepBeforePrint picks the
  // heading in the same order, so the two must be changed together.
  qrbDetails->AddField("NUME", 10, 0.5, 22, 4, [this] {
    if (workRaportSettings.isShowCodFermaOverName) return Field("NUMAR");
    return Field(workRaportSettings.isShowLotOverName ? "LOT" : "NUME");
  }, Small());
  AddMatricolColumn(33, 22);
  AddColumn({"Data Nasterii (Varsta)", "", 56, 42}, [this] { return GetDataNasteriiVarstaString(FieldDate("DATANASTERII")); });
  AddColumn({"Cat", "", 99, 10}, [this] { return GetTypeOfAnimalShortString(FieldInt("TYPEOF")); });
  AddCaption({"Rasa", "", 110, 35});
  qrbDetails->AddMemo("RASAFULL", 110, 0.5, 35, 4, [this] { return Field("RASAFULL"); }, Small());
  // True for types 1 and 3. Copies of this test decide, row by row, which of two fields placed on
  // the same spot is visible.
  auto female = [this] { const int t = FieldInt("TYPEOF"); return t == 1 || t == 3; };
  AddCaption({"Data ult.", "fatari sau av", 146, 26});
  // The mark is added with a space only when there is one, so codes other than 1 and 2 leave the
  // date alone with nothing trailing.
  qrbDetails->AddField("LASTEVENIMENT", 146, 0.5, 26, 4, [this] {
    const std::string t = FieldInt("LASTTYPEEV") == 1 ? "[Av]" : FieldInt("LASTTYPEEV") == 2 ? "[F]" : "";
    return ReportDate(FieldDate("LASTEVENIMENT")) + (t.empty() ? "" : " " + t);
  }, Small()).visible = female;
  AddCaption({"Data Montei", "Data Cantarire", 173, 22});
  // Shares its place with the weighing date below: types 1 and 3 show the mating, the rest the
  // weighing. The two visibility tests must stay exact opposites, or the texts would print over
  // each other or both vanish. The mating number and the weight at 196 work the same way.
  qrbDetails->AddField("DATAMONTEI", 173, 0.5, 22, 4, [this] { return ReportDate(FieldDate("DATAMONTEI")); },
                       Small()).visible = female;
  qrbDetails->AddField("DATACANTARIRII", 173, 0.5, 22, 4, [this] { return ReportDate(FieldDate("DATACANTARIRII")); },
                       Small()).visible = [female] { return !female(); };
  AddCaption({"Nr", "Greutate", 196, 14});
  qrbDetails->AddField("NUMARMONTA", 196, 0.5, 14, 4, [this] { return Field("NUMARMONTA"); }, Small()).visible =
      female;
  qrbDetails->AddField("GREUTATE", 196, 0.5, 14, 4, [this] { return Field("GREUTATE"); }, Small()).visible =
      [female] { return !female(); };
  AddCaption({"CG", "", 211, 6});
  qrbDetails->AddField("CONFIRMARE_GESTATIE", 211, 0.5, 6, 4, [this] { return Field("CONFIRMARE_GESTATIE"); },
                       Small()).visible = female;
  AddCaption({"Taur", "", 218, 32});
  // The cell stays empty only if both number and name are missing; a bull known by one of them is
  // still formatted.
  qrbDetails->AddField("TaurFull", 218, 0.5, 32, 4, [this] {
    return FieldIsNull("TAUR_MATRICOL") && FieldIsNull("TAUR_NUME")
               ? std::string()
               : GetFullCodTaur(qMain, "TAUR_MATRICOL", "TAUR_NUME", "TAUR_COD_ANIMAL");
  }, Small()).visible = female;
  AddDetaliiColumn(251, Width() - 251);
  if (aLactatie) {
    // The child band follows its animal's detail line and exists only in the lactation variant.
    cbLactatieDetails = report.AddChild(qrbDetails, "cbLactatieDetails", 5);
    // Rows without a milk control, where IDCONTROL is not above 0, take up no second line.
    cbLactatieDetails->beforePrint = [this] { return FieldInt("IDCONTROL") > 0; };
    cbLactatieDetails->AddField("NRCONTROL", 56, 0, 100, 4, [this] {
      return "Nr + Data control L: " + Field("NRCONTROL") + " " + ReportDate(FieldDate("DATAEVENIMENT_CONTROL")) +
             "   zile: " + Field("DAYSELAPSEDPARTIAL") + "   Total (D+S): " + FormatNumber(2, FieldFloat("CANTITATE")) +
             "   Total Lactatie: " + FormatNumber(2, FieldFloat("CANTITATELAPTEPARTIAL"));
    }, Small());
  }
}

std::string TfrmRaportStatisticsEfectiveAnimaleDetailsNew::GetOrdonareClause() {
  // The order has to match the labels in QuickRepBeforePrint: the third entry, birth date
  // descending, puts the youngest first and is labelled as rising age.
  static const std::vector<std::string> tails = {" RSEAD.MATRICOL ASC", " RSEAD.MATRICOL DESC",
                                                 " RSEAD.DATANASTERII DESC", " RSEAD.DATANASTERII ASC"};
  return OrdonareWithSort(workRaportSettings, "RSEAD", tails);
}

void TfrmRaportStatisticsEfectiveAnimaleDetailsNew::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  workRaportSettings = workSettings;
  ReportTitle = fTitle;
  qMain.Close();
  // Both procedures are read under the alias RSEAD, so the arguments, filters and sort endings are
  // the same for either variant.
  qMainSQL.SetDesign({std::string("SELECT RSEAD.* FROM ") + (fLactatie ? "RAP_STATISTICAL_EAD_L(" : "RAP_STATISTICAL_EAD(")});
  TStandardArgs args;
  args.period = false;
  WriteStandardArguments(qMainSQL, 1, workRaportSettings, args);
  qMainSQL.SetLine(5, ") RSEAD");
  // A condition that is always in the text, so that the type and age lines can each begin with AND
  // and either may be empty.
  qMainSQL.SetLine(6, "WHERE RSEAD.IDANIMAL IS NOT NULL");
  qMainSQL.SetLine(7, TypeFilterLine(workRaportSettings, "RSEAD", "AND"));
  qMainSQL.SetLine(8, VarstaConditionLine(workSettings.indexAgeSign));
  // The reference date: the period's start less the chosen days, cut to the day.
  qMainSQL.BindDate("ADATAVARSTA", std::floor(workSettings.DataBegin - workSettings.daysAge));
  qMainSQL.SetLine(9, LotFilterLine(qMainSQL, workRaportSettings, "RSEAD"));
  qMainSQL.SetLine(10, GetOrdonareClause());
  SetupGroup();
  qMainSQL.ApplyTo(qMain);
  OpenMain();
}

void TfrmRaportStatisticsEfectiveAnimaleDetailsNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  qrlPerioada = "In data de " + ReportDate(ReportEnvironment().now());
  static const char* const sorts[] = {"Matricol Crescator", "Matricol Descrescator", "Varsta Crescator",
                                      "Varsta Descrescator"};
  const int i = workRaportSettings.ordonareRaportIndex;
  // The bounds check keeps an unknown sort index from reading past the four labels.
  if (i >= 0 && i < 4) qrlFiltrareRaport = sorts[i];
  qrlNumele = workRaportSettings.isShowCodFermaOverName ? "Cod Ferma"
              : workRaportSettings.isShowLotOverName   ? "Lot"
                                                        : "Numele";
}

// ---- 36: age classes ---------------------------------------------------------------

TfrmRaportStructuraCategoriiVarstaNew::TfrmRaportStructuraCategoriiVarstaNew() : TfrmRaportGrupatMaster(false) {
  fTitle = "Structura pe Categorii de Varsta";
  AddColumn({"Categoria", "", 0, 70}, [this] { return GetCategorieVarstaString(FieldInt("CATEGORIEVARSTA")); });
  AddColumn({"Nr Animale", "", 71, 20, TTextAlign::Right}, [this] { return Field("NRANIMALE"); });
  AddColumn({"Greutate", "", 92, 22, TTextAlign::Right}, [this] { return Field("GREUTATECURENTA"); });
  // Divides the sums the query returns for the class, so the result is the mean weight per animal
  // in that age class.
  AddColumn({"Medie", "", 115, 20, TTextAlign::Right},
            [this] { return Average(FieldInt("GREUTATECURENTA"), FieldInt("NRANIMALE")); });
  AddColumn({"Nr total zile", "", 136, 25, TTextAlign::Right}, [this] { return Field("AGE_IN_DAYS"); });
  AddColumn({"Medie zile", "", 162, 25, TTextAlign::Right},
            [this] { return Average(FieldInt("AGE_IN_DAYS"), FieldInt("NRANIMALE")); });
  // Clears the group sums, leaving the T sums to run on to the summary.
  qrgProprietar->beforePrint = [this] {
    aNrAnimale = aGreutate = aAge_In_Days = 0;
    return true;
  };
  // Each row is already a whole age class, so the head count grows by NRANIMALE and not by one.
  qrbDetails->beforePrint = [this] {
    aNrAnimale += FieldInt("NRANIMALE");
    aNrAnimaleT += FieldInt("NRANIMALE");
    aGreutate += FieldInt("GREUTATECURENTA");
    aGreutateT += FieldInt("GREUTATECURENTA");
    aAge_In_Days += FieldInt("AGE_IN_DAYS");
    aAge_In_DaysT += FieldInt("AGE_IN_DAYS");
    return true;
  };
  // The averages in footer and summary are worked out again from the sums and are not means of the
  // row averages. Classes of 1 animal at 100 and 3 at 300 give 1000 over 4, or 250, not 200.
  auto totals = [this](TReportBand* aBand, const std::string& aSuffix, int* aCount, int* aWeight, int* aDays) {
    aBand->AddRule(0, 0.5, Width());
    // This helper refers to the local variables of the call around it and is used only inside that
    // call. The value callbacks it passes on hold their own copies of the pointers, because they
    // run much later.
    auto add = [&](const std::string& aName, double aLeft, double aWidth, std::function<std::string()> aValue) {
      aBand->AddField(aName + aSuffix, aLeft, 1.5, aWidth, 4, std::move(aValue), Small(true), TTextAlign::Right);
    };
    add("qrlNrAnimale", 71, 20, [aCount] { return std::to_string(*aCount); });
    add("qrlGreutate", 92, 22, [aWeight] { return std::to_string(*aWeight); });
    add("qrlGreutateMedie", 115, 20, [aCount, aWeight] { return Average(*aWeight, *aCount); });
    add("qrlAge_In_Days", 136, 25, [aDays] { return std::to_string(*aDays); });
    add("qrlMedieZile", 162, 25, [aCount, aDays] { return Average(*aDays, *aCount); });
  };
  TReportBand* footer = report.AddBand(TBandKind::GroupFooter, "qrFooterProprietar", 7);
  totals(footer, "", &aNrAnimale, &aGreutate, &aAge_In_Days);
  report.groups.front().footer = footer;
  TReportBand* summary = report.AddBand(TBandKind::Summary, "qrlSummary", 8);
  totals(summary, "T", &aNrAnimaleT, &aGreutateT, &aAge_In_DaysT);
}

void TfrmRaportStructuraCategoriiVarstaNew::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  workRaportSettings = workSettings;
  ReportTitle = fTitle;
  qMain.Close();
  // Level 0 means grouping by owner; 1 to 3 name the classification to group by. A classification
  // number outside that range also falls back to the owner.
  const int level = workSettings.TypeOfRaport == 0 ? 0 : workSettings.IDCLASIFICARE;
  std::string line0, line1, groupBy0, groupBy1, orderBy;
  if (level < 1 || level > 3) {
    line0 = "SELECT SCV.CATEGORIEVARSTA, IDPROPRIETAR, PROPRIETAR, CODEXPLOATATIE";
    line1 = "       , IDCLASIFICARE1, IDCLASIFICARE2, IDCLASIFICARE3, CLASIFICARE1, CLASIFICARE2, CLASIFICARE3";
    groupBy0 = "GROUP BY SCV.CATEGORIEVARSTA, SCV.IDPROPRIETAR, SCV.PROPRIETAR, SCV.CODEXPLOATATIE";
    groupBy1 = "       , SCV.IDCLASIFICARE1, SCV.IDCLASIFICARE2, SCV.IDCLASIFICARE3, SCV.CLASIFICARE1, "
               "SCV.CLASIFICARE2, SCV.CLASIFICARE3";
    orderBy = "ORDER BY SCV.PROPRIETAR, SCV.CATEGORIEVARSTA";
    groupExpressionField = "IDPROPRIETAR";
    groupDataField = "PROPRIETARFULL";
  } else {
    const std::string n = std::to_string(level);
    // Grouping by classification merges the animals of several owners, so no single owner can be
    // shown. Typed NULLs stand in for those columns and keep the result's columns the same in both
    // branches.
    line0 = "SELECT SCV.CATEGORIEVARSTA, CAST(NULL AS INTEGER) AS IDPROPRIETAR, CAST(NULL AS VARCHAR(100)) AS "
            "PROPRIETAR, CAST(NULL AS VARCHAR(30)) AS CODEXPLOATATIE";
    line1 = "       ";
    // Only the chosen level is selected as a real column, since SQL accepts plain columns beside
    // sums only when they are grouped. With level 2 this gives NULL as IDCLASIFICARE1, then
    // IDCLASIFICARE2, then NULL as IDCLASIFICARE3; the next loop does the same for the names.
    for (int i = 1; i <= 3; ++i) {
      const std::string k = std::to_string(i);
      line1 += ", " + (i == level ? "IDCLASIFICARE" + k : "CAST(NULL AS INTEGER) AS IDCLASIFICARE" + k);
    }
    for (int i = 1; i <= 3; ++i) {
      const std::string k = std::to_string(i);
      line1 += ", " + (i == level ? "CLASIFICARE" + k : "CAST(NULL AS VARCHAR(50)) AS CLASIFICARE" + k);
    }
    groupBy0 = "GROUP BY SCV.CATEGORIEVARSTA";
    groupBy1 = "       , SCV.IDCLASIFICARE" + n + ", SCV.CLASIFICARE" + n;
    // The group's name comes before the age class, so the rows of a group stand together and its
    // footer prints once, after its last class.
    orderBy = "ORDER BY SCV.CLASIFICARE" + n + ", SCV.CATEGORIEVARSTA";
    groupExpressionField = "IDCLASIFICARE" + n;
    groupDataField = "CLASIFICARE" + n;
  }
  qMainSQL.SetDesign({line0, line1,
                      ", COUNT(SCV.IDANIMAL) AS NRANIMALE, SUM(SCV.AGE_IN_DAYS) AS AGE_IN_DAYS, "
                      "SUM(SCV.GREUTATECURENTA) AS GREUTATECURENTA",
                      "FROM RAP_STRUCTURA_CATEGORIIVARSTA("});
  TStandardArgs args;
  args.period = false;
  WriteStandardArguments(qMainSQL, 4, workRaportSettings, args);
  // This procedure takes one date besides the standard arguments, which are written without a
  // period. The leading comma joins it to them, so it must stay the last argument before the
  // bracket. The date is cut to the day, and ages are then counted from its midnight.
  qMainSQL.SetLine(8, ", :ADATABEGIN");
  qMainSQL.BindDate("ADATABEGIN", std::floor(workSettings.DataBegin));
  qMainSQL.SetLine(9, ") SCV");
  qMainSQL.SetLine(10, "WHERE SCV.IDANIMAL IS NOT NULL");
  qMainSQL.SetLine(11, TypeFilterLine(workRaportSettings, "SCV", "AND"));
  qMainSQL.SetLine(12, "");
  qMainSQL.SetLine(13, LotFilterLine(qMainSQL, workRaportSettings, "SCV"));
  // The grouping lines follow all the conditions, as SQL requires, and list the same columns that
  // the two SELECT lines leave as real ones.
  qMainSQL.SetLine(14, groupBy0);
  qMainSQL.SetLine(15, groupBy1);
  qMainSQL.SetLine(16, "");
  qMainSQL.SetLine(17, orderBy);
  // Sets the group label directly instead of calling SetupGroup, as the two group fields were
  // already chosen together with the SQL above.
  qrlGrupLabel = workSettings.groupHeaderString;
  qMainSQL.ApplyTo(qMain);
  OpenMain();
}

void TfrmRaportStructuraCategoriiVarstaNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  // Clears the group and grand sums before the first row, so printing the report again does not
  // add to earlier figures.
  aNrAnimale = aGreutate = aAge_In_Days = aNrAnimaleT = aGreutateT = aAge_In_DaysT = 0;
  // Prints the same date that is bound as ADATABEGIN, the day to which the ages refer, and not the
  // day of printing.
  qrlPerioada = "In data de " + ReportDate(workRaportSettings.DataBegin);
}

}  // namespace bovaris
