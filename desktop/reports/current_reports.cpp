/*
 * Builds three herd reports: the current lactations of one owner, the semen stock on a given date,
 * and events in a window around the present. The constructors only lay out bands and register
 * callbacks; Setup then fills in the titles, and the first two reports also compose their own SQL,
 * bind its parameters and open the main query. Values are read through callbacks that capture the
 * form, so a report has to be constructed, then set up, then prepared, and the form must outlive
 * the printing. The events report inherits its query and bands, and changes just column positions
 * and the date range.
 */
#include "desktop/reports/current_reports.h"

#include <cmath>

#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/reports/report_environment.h"
#include "desktop/shell/exchange/utilities.h"

namespace bovaris {

// Turns the event code of a lactation into a short suffix for the lactation number. Codes other
// than 11 and 13 give an empty string, so a lactation 3 prints as "3 [Av]" for code 11 and as "3"
// plus a trailing space for an unlisted code.
std::string LactatieEventText(int aTypeOfMasterEvent) {
  if (aTypeOfMasterEvent == 11) return "[Av]";
  if (aTypeOfMasterEvent == 13) return "[F]";
  return "";
}

// ---- 15: current lactations --------------------------------------------------------

TfrmRaportLactatiiCurenteNew::TfrmRaportLactatiiCurenteNew() {
  SetLandscape();
  const double w = Width();
  qrbTitle->height = 27;
  // The text is still empty here; the callback defers reading it until beforePrepare has filled it
  // in.
  qrbTitle->AddField("qrlPerioada", 0, 15, 100, 5, [this] { return qrlPerioada; }, TReportFont{"Tahoma", 10});
  qrbTitle->AddField("qrlNextControl", 0, 21, 150, 5, [this] { return qrlNextControl; }, Small(true));
  // One owner: the group caption is that owner.
  TReportBand* group = report.AddBand(TBandKind::GroupHeader, "qrgProprietar", 7);
  group->AddLabel("qrlGrupLabel", 0, 1.5, 25, 5, "Proprietar", Small(true));
  group->AddField("qrdbGrupClasificare", 25, 1.5, 150, 5, [this] { return qrlProprietar; }, Small(true));
  // The group key is a constant, so it never changes between rows and all of them fall into a
  // single group.
  report.AddGroup(group, [] { return std::string("1"); });
  TReportBand* header = report.AddChild(group, "qrcbHeader", 9);
  struct Col {
    const char* top;
    const char* bottom;
    double left, width;
  };
  // Positions and widths here must be kept in step with the detail fields below, which repeat the
  // same numbers by hand.
  static const Col cols[] = {{"Nr Crt", "", 0, 10},           {"Numele", "", 11, 30},
                             {"Matricol", "", 42, 28},        {"Nr Lactatie", "", 71, 20},
                             {"Data incep.", "lactatie", 92, 20}, {"Zile lactatie", "Controlata", 113, 22},
                             {"Lapte Total", "", 145, 25},    {"Procent", "Grasime", 171, 22},
                             {"Grasime", "", 194, 20},        {"Procent", "Proteine", 215, 22},
                             {"Proteine", "", 238, 20}};
  for (const Col& c : cols) {
    // A caption with a second line is split at heights 0.5 and 4.3, while a single one is centred
    // at 2.5. Item names join both parts because "Procent" occurs twice: the results are
    // h_ProcentGrasime and h_ProcentProteine.
    const bool two = c.bottom[0] != 0;
    header->AddLabel(std::string("h_") + c.top + c.bottom, c.left, two ? 0.5 : 2.5, c.width, 4, c.top, Small(true));
    if (two) header->AddLabel(std::string("h2_") + c.top + c.bottom, c.left, 4.3, c.width, 4, c.bottom, Small(true));
  }
  header->AddRule(0, 8.5, w);
  qrbDetails->height = 5.5;
  // Gives the detail items a common top, height and font, so that a column is described by name,
  // position, value and alignment alone.
  auto field = [this](const std::string& aName, double aLeft, double aWidth, std::function<std::string()> aValue,
                      TTextAlign aAlign = TTextAlign::Left) {
    qrbDetails->AddField(aName, aLeft, 0.5, aWidth, 4, std::move(aValue), Small(), aAlign);
  };
  field("nr", 0, 10, [this] { return std::to_string(report.DetailNumber()); });
  field("NUME", 11, 30, [this] { return Field("NUME"); });
  field("MATRICOL", 42, 28, [this] { return Field("MATRICOL"); });
  field("NRLACTATIE", 71, 20, [this] {
    return Field("NRLACTATIE") + " " + LactatieEventText(FieldInt("TYPEOFMASTEREVENT"));
  });
  field("DATALACTATIE", 92, 20, [this] { return ReportDate(FieldDate("DATALACTATIE")); });
  field("DAYSLACTATIE", 113, 22, [this] { return Field("DAYSLACTATIE"); }, TTextAlign::Right);
  // This field has no caption of its own. It sits in the gap between the lactation days, which end
  // at 135, and the milk total, which starts at 145.
  field("CONFIRMARE_GESTATIE", 137, 7, [this] { return Field("CONFIRMARE_GESTATIE"); });
  field("LAPTETOTAL", 145, 25, [this] { return FormatNumber(2, FieldFloat("LAPTETOTAL")); }, TTextAlign::Right);
  field("PROCENTGRASIME", 171, 22, [this] { return FormatNumber(2, FieldFloat("PROCENTGRASIME")); },
        TTextAlign::Right);
  field("CANTITATEGRASIME", 194, 20, [this] { return FormatNumber(2, FieldFloat("CANTITATEGRASIME")); },
        TTextAlign::Right);
  field("PROCENTPROTEINE", 215, 22, [this] { return FormatNumber(2, FieldFloat("PROCENTPROTEINE")); },
        TTextAlign::Right);
  field("CANTITATEPROTEINE", 238, 20, [this] { return FormatNumber(2, FieldFloat("CANTITATEPROTEINE")); },
        TTextAlign::Right);
  // Both lines are composed at preparation time, so the printed date is the day the report is
  // prepared, while nextDateControl must already have been set by Setup.
  report.beforePrepare = [this] {
    qrlPerioada = "In data de " + ReportDate(ReportEnvironment().now());
    qrlNextControl = "Urmatorul control trebuie efectuat in data de " + ReportDate(nextDateControl);
  };
}

void TfrmRaportLactatiiCurenteNew::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  workRaportSettings = workSettings;
  ReportTitle = "Lactatii Curente";
  TdmMain& data = ReportData();
  nextDateControl = data.GetNextDataControlByProprietar(workSettings.IDMaster);
  {
    // The owner is read through a separate short-lived query on the connection and transaction of
    // the main one, which leaves qMain free for the report rows. The transaction is started only
    // if none is active, and it is not ended here.
    TIB_Query owner;
    owner.SetIB_Connection(qMain.IB_Connection());
    owner.SetIB_Transaction(&trMain);
    if (!trMain.Active()) trMain.StartTransaction();
    owner.SQL().SetText("SELECT DENUMIRE, CODEXPLOATATIE FROM PROPRIETARI WHERE ID = :AID");
    owner.ParamByName("AID").SetAsInteger(workSettings.IDMaster);
    owner.Open();
    // An unknown owner id yields an empty caption; otherwise the name is followed by the holding
    // code in brackets.
    qrlProprietar = owner.Eof() ? std::string()
                                : owner.FieldByName("DENUMIRE").AsString() + " (" +
                                      owner.FieldByName("CODEXPLOATATIE").AsString() + ")";
    owner.Close();
  }
  // The inner join drops animals whose active lactation has no row in LACTATIE. Yields,
  // percentages and the event code come from L, while the animal's identity, lactation number and
  // start date come from GA.
  qMainSQL.SetDesign({"SELECT GA.IDANIMAL", "  , GA.TYPEOF, GA.NUME, GA.COD_ANIMAL, GA.MATRICOL, GA.NUMAR",
                      "  , GA.DATANASTERII, GA.CONFIRMARE_GESTATIE, GA.DATASTERGERE, GA.IDLACTATIEACTIVA",
                      "  , L.TYPEOFMASTEREVENT, GA.NRLACTATIE, GA.DATALACTATIE, L.DAYSLACTATIE",
                      "  , L.LAPTETOTAL, L.PROCENTPROTEINE, L.PROCENTGRASIME, L.CANTITATEPROTEINE, L.CANTITATEGRASIME",
                      "  , GA.ORDERFIELD, GA.LASTIDLACTATIE, GA.LASTNRLACTATIE, GA.LASTORDERFIELD", "", "", "", "",
                      "", "", "", "", "FROM GETANIMALELACTATIEBYPROPRIETAR(", ":AIDPROPRIETAR", ") GA",
                      "JOIN LACTATIE L ON L.ID = GA.IDLACTATIEACTIVA", "WHERE GA.IDANIMAL IS NOT NULL",
                      "AND GA.IDLACTATIEACTIVA > 0", "", "", GetStringOrderClause()});
  qMainSQL.BindInteger("AIDPROPRIETAR", workSettings.IDMaster);
  // The text and parameters are collected in qMainSQL first and handed to qMain here, so later
  // changes to qMainSQL would not be part of this step; opening comes last.
  qMainSQL.ApplyTo(qMain);
  OpenMain();
}

// ---- 54: semen stock ---------------------------------------------------------------

TfrmRaportStocMaterialSeminalNew::TfrmRaportStocMaterialSeminalNew() {
  const double w = Width();
  showFilterCaptions = false;
  qrbTitle->AddField("qrlPerioada", 0, 15, 100, 5, [this] { return qrlPerioada; }, TReportFont{"Tahoma", 10});
  TReportBand* header = report.AddChild(qrbTitle, "qrcbHeader", 7);
  header->AddLabel("lCrt", 0, 1.5, 10, 4, "Crt", Small(true));
  header->AddLabel("lTaur", 11, 1.5, 70, 4, "Taur", Small(true));
  header->AddLabel("lImportanta", 82, 1.5, 20, 4, "Importanta", Small(true));
  header->AddLabel("lRasa", 103, 1.5, 60, 4, "Rasa", Small(true));
  header->AddLabel("lStoc", 164, 1.5, 26, 4, "STOC", Small(true), TTextAlign::Right);
  header->AddRule(0, 6.5, w);
  qrbDetails->height = 5.5;
  qrbDetails->AddField("nr", 0, 0.5, 10, 4, [this] { return std::to_string(report.DetailNumber()); }, Small());
  qrbDetails->AddField("TaurFull", 11, 0.5, 70, 4,
                       [this] { return GetFullCodTaur(qMain, "MATRICOL", "NUME", "COD_ANIMAL"); }, Small());
  qrbDetails->AddField("ORDERINDEX", 82, 0.5, 20, 4, [this] { return Field("ORDERINDEX"); }, Small());
  qrbDetails->AddField("FULLRASA", 103, 0.5, 60, 4, [this] { return Field("FULLRASA"); }, Small());
  qrbDetails->AddField("STOCATDATE", 164, 0.5, 26, 4, [this] { return Field("STOCATDATE"); }, Small(),
                       TTextAlign::Right);
  // Adds up the stock as the detail rows are processed, so the summary band can print the total
  // after them without a second query.
  qrbDetails->beforePrint = [this] {
    StocTotal += FieldInt("STOCATDATE");
    return true;
  };
  TReportBand* summary = report.AddBand(TBandKind::Summary, "qrbSummary", 8);
  summary->AddRule(0, 0.5, w);
  summary->AddLabel("lTotal", 103, 2, 60, 4, "Total:", Small(true));
  summary->AddField("qrlTotal", 164, 2, 26, 4, [this] { return std::to_string(StocTotal); }, Small(true),
                    TTextAlign::Right);
  report.beforePrepare = [this] {
    // The total lives in the form and outlasts one run. Without this reset, preparing a report
    // with a stock of 12 a second time would print 24.
    StocTotal = 0;
    qrlPerioada = "In data de " + ReportDate(workRaportSettings.DataBegin);
  };
}

void TfrmRaportStocMaterialSeminalNew::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  // Stored because beforePrepare later takes the title date from it, the same DataBegin that
  // limits the stock query.
  workRaportSettings = workSettings;
  ReportTitle = "Stoc Material Seminal";
  // The left join keeps bulls that have no stock movements; their SUM is then NULL in SQL. A
  // column added to the select list without an aggregate must also be added to GROUP BY.
  qMainSQL.SetDesign({"SELECT GT.ID, GT.TYPEOF, GT.NUME, GT.COD_ANIMAL, GT.MATRICOL, GT.ORDERINDEX, GT.OTHER_INFO, "
                      "GT.DATASTERGERE, GT.STOC, GT.FULLRASA",
                      ", SUM(GS.CANTITATESIGN) AS STOCATDATE", "FROM GETTAURI(", ":ASTATUS", ") GT",
                      "LEFT JOIN GETSTOC_MS_BYIDTAURBYDATE(GT.ID,", ":ADATA", ") GS ON GT.ID = GS.OUTIDTAUR",
                      "WHERE GT.ID > 0",
                      "GROUP BY GT.ID, GT.TYPEOF, GT.NUME, GT.COD_ANIMAL, GT.MATRICOL, GT.ORDERINDEX, GT.OTHER_INFO, "
                      "GT.DATASTERGERE, GT.STOC, GT.FULLRASA",
                      GetOrderByTauri("GT", true)});
  qMainSQL.BindInteger("ASTATUS", workSettings.IsShowAnimaleInactive);
  // Dates count days, with the time as the fraction, so floor strips the time: 45000.75 becomes
  // 45000.
  qMainSQL.BindDate("ADATA", std::floor(workSettings.DataBegin));
  qMainSQL.ApplyTo(qMain);
  OpenMain();
}

// ---- 13: current events -------------------------------------------------------------

TfrmRaportEvCurenteNew::TfrmRaportEvCurenteNew() {
  tempKind = 3;
  // The animal code, then the holding code, then the owner.
  TReportBand* header = report.groups.front().header->children.front();
  // Caption items are named by their text and detail items by their database field, so each test
  // accepts both names and moves the two together. An item renamed in the base class would
  // silently keep its old place. The columns run 66 to 91, 92 to 117 and 118 to 158, one unit
  // apart.
  for (TReportBand* band : {header, qrbDetails})
    for (TBandItem& i : band->items) {
      if (i.name == "Cod Animal" || i.name == "COD_ANIMAL") i.left = 66, i.width = 25;
      if (i.name == "Cod Exploatatie" || i.name == "CODEXPLOATATIE") i.left = 92, i.width = 25;
      if (i.name == "Proprietar" || i.name == "PROPRIETAR") i.left = 118, i.width = 40;
    }
}

void TfrmRaportEvCurenteNew::Setup(const TRaportBovarisRecord& workSettings) {
  // Works on a copy because the caller's settings are const; the dates and ValueInteger1 passed in
  // are replaced and have no effect on this report.
  TRaportBovarisRecord record = workSettings;
  // The clock is read once, so both limits refer to the same instant and the window is exactly
  // seven days long. With now at 45000.5 it runs from 44999.5 to 45006.5, time of day included.
  const TDateTime now = ReportEnvironment().now();
  record.DataBegin = now - 1.0;
  record.DataEnd = now + 6.0;
  record.ValueInteger1 = 0;
  // Has to come after the overrides, because the inherited Setup receives the record as it stands
  // at this point.
  TfrmRaportEvCurenteByProprietari::Setup(record);
}

}  // namespace bovaris
