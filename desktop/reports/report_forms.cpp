/*
 * Builds four farm reports on the common form: current events by date, a feed recipe, a
 * three-generation pedigree and an animal's afflictions with their treatments. Each constructor
 * places bands whose callbacks read members and the current row of qMain; each Setup runs the base
 * Setup first, then fills those members and opens its own statement. What ValueInteger1 and
 * ValueInteger2 carry differs from report to report. State gathered while a report is laid out,
 * such as totals and the printed-once flag, is reset in beforePrepare, because Prepare() may run
 * again on the same rows.
 */
#include "desktop/reports/report_forms.h"

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/exchange/herd_reports.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/reports/report_environment.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/exchange/utilities.h"

namespace bovaris {

namespace {
// The owner procedures take a list of at most 8,191 characters: a longer
// list of ids is given in parts, each cut at a comma.
std::vector<std::string> IdListParts(const std::string& aIds) {
  constexpr size_t kMax = 8000;
  std::vector<std::string> parts;
  size_t start = 0;
  // The comma is sought backwards from 8,000 characters past start, so a part is at most 8,000
  // long and holds whole ids. A list of 10,000 characters whose last comma in reach is at 7,996
  // gives a part of 7,996, then one of 2,003 starting at 7,997.
  while (aIds.size() - start > kMax) {
    const size_t comma = aIds.rfind(',', start + kMax);
    // rfind can also find a comma before start, left over from the previous cut; the length would
    // then wrap below zero. With no usable comma the rest is kept whole.
    if (comma == std::string::npos || comma <= start) break;
    parts.push_back(aIds.substr(start, comma - start));
    start = comma + 1;
  }
  parts.push_back(aIds.substr(start));
  return parts;
}
}  // namespace

// ---- Current events by owner ---------------------------------------------------

TfrmRaportEvCurenteByProprietari::TfrmRaportEvCurenteByProprietari() {
  const double w = Width();
  qrbTitle->height = 26;
  qrbTitle->AddField("qrlPerioada", 0, 20, 100, 5, [this] { return qrlPerioada; }, TReportFont{"Tahoma", 10});
  qrbTitle->AddField(
      "qrlExcludeReforme", w - 90, 20, 90, 4,
      [this] { return qrlExcludeReformeEnabled ? std::string("Sunt excluse animalelele REFORMA (pt CG)") : ""; },
      Small(), TTextAlign::Right);
  TReportBand* group = report.AddBand(TBandKind::GroupHeader, "qrgProprietar", 7);
  group->AddLabel("qrlGrupLabel", 0, 1.5, 30, 5, "Data Eveniment", Small(true));
  group->AddField("qrdbGrupClasificare", 32, 1.5, 40, 5, [this] { return ReportDate(FieldDate("DATAEVENT")); },
                  Small(true));
  TReportBand* header = report.AddChild(group, "qrcbHeader", 6);
  struct Col {
    const char* caption;
    double left, width;
  };
  // The last column ends at 159 + 31 = 190 mm, the portrait width. The detail items below repeat
  // these positions, so a column has to be moved in both places.
  static const Col cols[] = {{"Nr Crt", 0, 10},          {"Tip Ev", 11, 25},     {"Matricol", 37, 28},
                             {"Proprietar", 66, 40},     {"Cod Exploatatie", 107, 25},
                             {"Cod Animal", 133, 25},    {"Detalii Extra", 159, 31}};
  for (const Col& c : cols) header->AddLabel(c.caption, c.left, 0.5, c.width, 5, c.caption, Small(true));
  header->AddRule(0, 5.5, w);
  // With isHeaderPrintOnlyOnce set, the first group prints the captions and sets isPrinted, and
  // later groups skip them. The answer changes state, so it must not be asked just to look.
  // beforePrepare clears the flag for the next preparation.
  header->beforePrint = [this] {
    if (!workRaportSettings.isHeaderPrintOnlyOnce) return true;
    if (isPrinted) return false;
    isPrinted = true;
    return true;
  };
  TReportBand* footer = report.AddBand(TBandKind::GroupFooter, "qrFooterProprietar", 2);
  // DATAEVENT is the TIMESTAMP1 that Setup sorts by first, so rows with equal values arrive
  // together and a group is not split.
  report.AddGroup(group, [this] { return Field("DATAEVENT"); }, footer);
  report.beforePrepare = [this] {
    isPrinted = false;
    qrlPerioada = "Perioada " + ReportDate(workRaportSettings.DataBegin) + " - " + ReportDate(workRaportSettings.DataEnd);
  };
  qrbDetails->AddField("nr", 0, 0.5, 10, 4, [this] { return std::to_string(report.DetailNumber()); }, Small());
  qrbDetails->AddField("TypeOfEvString", 11, 0.5, 25, 4,
                       [this] { return GetEvenimentNameByType(FieldInt("TYPEOFEVENT"), ""); }, Small());
  // Long owner names and codes wrap in their columns; the band grows.
  qrbDetails->AddMemo("MATRICOL", 37, 0.5, 28, 4, [this] { return Field("MATRICOL"); }, Small());
  qrbDetails->AddMemo("PROPRIETAR", 66, 0.5, 40, 4, [this] { return Field("PROPRIETAR"); }, Small());
  qrbDetails->AddMemo("CODEXPLOATATIE", 107, 0.5, 25, 4, [this] { return Field("CODEXPLOATATIE"); }, Small());
  qrbDetails->AddMemo("COD_ANIMAL", 133, 0.5, 25, 4, [this] { return Field("COD_ANIMAL"); }, Small());
  qrbDetails->AddMemo("EXTRA_DETAILS", 159, 0.5, 31, 4, [this] { return Field("EXTRA_DETAILS"); }, Small());
}

// Works in two stages: the events are gathered into TEMP_TABLE under the operator's id and
// tempKind, then qMain reads them back. The base Setup has ended trMain and OpenMain starts it
// after the fill is committed, so the report's transaction begins with the new rows in place.
void TfrmRaportEvCurenteByProprietari::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  ReportTitle = "Evenimente Curente";
  qrlExcludeReformeEnabled = workSettings.isExcludeReforma;
  TdmMain& data = ReportData();
  const int idOperator = ReportEnvironment().idOperator();
  bool anyOwner = true;
  if (workRaportSettings.ValueInteger1 == 200) {
    // Every owner marked for the report.
    TIB_Transaction read(&data.dbSource());
    TIB_Query qSelect;
    qSelect.SetIB_Connection(&data.dbSource());
    qSelect.SetIB_Transaction(&read);
    qSelect.SQL().SetText(
        "SELECT *\nFROM PROPRIETARI P\nWHERE P.DATASTERGERE IS NULL\nAND P.ISCHECKRAPORT = 1\nORDER BY P.DENUMIRE");
    std::string ids;
    for (qSelect.Open(); !qSelect.Eof(); qSelect.Next())
      ids = ConcatWithComma(ids, qSelect.FieldByName("ID").AsString());
    qSelect.Close();
    read.Commit();
    workRaportSettings.TypeOfRaport = 0;
    workRaportSettings.IsShowInactive = 0;
    workRaportSettings.IDMaster = -1;
    workRaportSettings.IDCLASIFICARE = 0;
    workRaportSettings.ClasificareString = ids;
    // With no owner marked the fill below is skipped, and since the earlier rows are deleted the
    // report comes out empty.
    anyOwner = !ids.empty();
  }
  {
    // The operator's earlier rows go and the new ones come in one transaction.
    TIB_Transaction ibTempTable(&data.dbSource());
    ibTempTable.StartTransaction();
    try {
      TIB_Query clear;
      clear.SetIB_Connection(&data.dbSource());
      clear.SetIB_Transaction(&ibTempTable);
      // Both conditions are needed: rows of other operators and of other kinds in the shared table
      // must stay.
      clear.SQL().SetText("DELETE FROM TEMP_TABLE WHERE IDOPERATOR = :AIDOPERATOR AND TYPEOF = :ATYPEOF");
      clear.ParamByName("AIDOPERATOR").SetAsInteger(idOperator);
      clear.ParamByName("ATYPEOF").SetAsInteger(tempKind);
      clear.ExecSQL();
      const std::vector<std::string> parts = workRaportSettings.ValueInteger1 == 200
                                                 ? IdListParts(workRaportSettings.ClasificareString)
                                                 : std::vector<std::string>{workRaportSettings.ClasificareString};
      // A copy takes the partial lists, so workRaportSettings keeps the full one.
      TRaportBovarisRecord part = workRaportSettings;
      // Seven kinds are gathered for each part, so two parts make 14 calls. The order of the calls
      // does not set the printed order; qMain's ORDER BY does.
      for (int kind : {15, 16, 17, 14, 13, 27, 26})
        for (const std::string& ids : parts)
          if (anyOwner) {
            part.ClasificareString = ids;
            FillTempTableEvenimenteCurente(data.ibtrRead(), part, ibTempTable, idOperator, kind, tempKind);
          }
      ibTempTable.Commit();
    } catch (...) {
      // Undoes the deletion too, so a failed run leaves the operator's earlier rows; the error
      // then goes to the caller before qMain is opened.
      ibTempTable.Rollback();
      throw;
    }
  }
  // The general-purpose columns get the names that the constructor's Field calls ask for. Field
  // gives an empty text for an unknown name, so a changed alias blanks its column without an
  // error.
  qMain.SQL().SetText(
      "SELECT ID, TIMESTAMP1 AS DATAEVENT, INTEGER1 AS TYPEOFEVENT, INTEGER2 AS IDANIMAL,\n"
      "  INTEGER3 AS IDPROPRIETAR, INTEGER4 AS TYPEOFANIMAL, STRINGSHORT1 AS COD_ANIMAL,\n"
      "  STRINGSHORT2 AS MATRICOL, STRINGSHORT3 AS NUMAR, STRINGSHORT4 AS PROPRIETAR,\n"
      "  STRINGSHORT5 AS CODEXPLOATATIE, STRINGLONG1 AS EXTRA_DETAILS\n"
      "FROM TEMP_TABLE\n"
      "WHERE TYPEOF = :ATYPEOF\n"
      "AND IDOPERATOR = :AIDOPERATOR\n"
      "ORDER BY TIMESTAMP1, INTEGER1, STRINGSHORT2");
  qMain.ParamByName("ATYPEOF").SetAsInteger(tempKind);
  qMain.ParamByName("AIDOPERATOR").SetAsInteger(idOperator);
  OpenMain();
}

// ---- Feed recipe ---------------------------------------------------------------

TfrmRaportRetetaFuraj::TfrmRaportRetetaFuraj() {
  const double w = Width();
  showFilterCaptions = false;
  TReportBand* header = report.AddChild(qrbTitle, "qrcbHeader", 7);
  header->AddLabel("Crt", 0, 1, 10, 5, "Crt", Small(true));
  header->AddLabel("Produs", 11, 1, 80, 5, "Produs", Small(true));
  header->AddLabel("Cantitate", 92, 1, 30, 5, "Cantitate", Small(true), TTextAlign::Right);
  header->AddField("qrlQTY_MULTIPLY", 123, 1, 35, 5, [this] { return qrlQTY_MULTIPLY; }, Small(true),
                   TTextAlign::Right);
  header->AddLabel("Stoc", 159, 1, 31, 5, "Stoc", Small(true), TTextAlign::Right);
  header->AddRule(0, 6.5, w);
  qrbDetails->height = 6;
  qrbDetails->AddField("nr", 0, 0.5, 10, 4, [this] { return std::to_string(report.DetailNumber()); }, Small());
  qrbDetails->AddField("DENUMIRE", 11, 0.5, 80, 4, [this] { return Field("DENUMIRE"); }, Small());
  qrbDetails->AddField("QTY", 92, 0.5, 30, 4, [this] { return FormatNumber(1, FieldFloat("QTY")); }, Small(),
                       TTextAlign::Right);
  qrbDetails->AddField(
      "QTY_MULTIPLY", 123, 0.5, 35, 4,
      [this] { return FormatNumber(1, FieldFloat("QTY") * workRaportSettings.ValueInteger2); }, Small(),
      TTextAlign::Right);
  qrbDetails->AddField("STOC", 159, 0.5, 31, 4, [this] { return FormatNumber(1, FieldFloat("STOC")); }, Small(),
                       TTextAlign::Right);
  qrbDetails->AddRule(0, 5.5, w);
  // The totals are gathered as the band is asked whether to print, so it must be asked once per
  // row; a second ask would count the row twice. The raw values are added, not the formatted
  // texts.
  qrbDetails->beforePrint = [this] {
    fTOTAL_QTY += FieldFloat("QTY");
    fTOTAL_QTY_MULTIPLY += FieldFloat("QTY") * workRaportSettings.ValueInteger2;
    return true;
  };
  TReportBand* summary = report.AddBand(TBandKind::Summary, "qrlSummary", 8);
  summary->AddLabel("Total", 11, 2, 30, 5, "Total:", Small(true));
  summary->AddField("qrlTOTAL_QTY", 92, 2, 30, 5, [this] { return FormatNumber(1, fTOTAL_QTY); }, Small(true),
                    TTextAlign::Right);
  summary->AddField("qrlTOTAL_QTY_MULTIPLY", 123, 2, 35, 5, [this] { return FormatNumber(1, fTOTAL_QTY_MULTIPLY); },
                    Small(true), TTextAlign::Right);
  // Without this a second Prepare(), such as the one inside ExportRaportToPDF, would add to the
  // old totals and turn 50 into 100.
  report.beforePrepare = [this] { fTOTAL_QTY = fTOTAL_QTY_MULTIPLY = 0; };
}

// ValueInteger1 is the recipe's id and ValueInteger2 the multiplier.
void TfrmRaportRetetaFuraj::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  TIB_Query qReteta;
  qReteta.SetIB_Connection(qMain.IB_Connection());
  qReteta.SetIB_Transaction(&trMain);
  qReteta.SQL().SetText(
      "SELECT RP.ID, RP.ISPUBLISHED, P.DENUMIRE\nFROM RETETE_PRODUSE RP\n"
      "LEFT JOIN PRODUSE P ON P.ID = RP.IDPRODUS\nWHERE RP.ID = :AIDRETETA");
  qReteta.ParamByName("AIDRETETA").SetAsInteger(workSettings.ValueInteger1);
  qReteta.Open();
  const bool found = !qReteta.Eof();
  ReportTitle = FormatMsg("Reteta Furaj - %S", {found ? qReteta.FieldByName("DENUMIRE").AsString() : ""});
  // A recipe that is not found gets the same mark as an unpublished one. found is tested first,
  // since without it there is no row to read.
  if (!found || qReteta.FieldByName("ISPUBLISHED").AsInteger() != 1) ReportTitle += " - NEVALIDATA";
  qReteta.Close();
  qrlQTY_MULTIPLY = FormatMsg("Cantitate (x%D)", {std::to_string(workSettings.ValueInteger2)});
  qMain.SQL().SetText(
      "SELECT RPI.ID, RPI.IDPRODUS, RPI.QTY\n, P.DENUMIRE, P.STOC_WARNING, P.STOC_OPTIM\n, SP.STOC\n\n"
      "FROM RETETE_PRODUSE_ITEMS RPI \nLEFT JOIN PRODUSE P ON P.ID = RPI.IDPRODUS\n"
      "LEFT JOIN STOCURI_PRODUSE SP ON SP.IDPRODUS = RPI.IDPRODUS\n\nWHERE RPI.IDRETETA = :AIDRETETA\n\n"
      "ORDER BY RPI.ID");
  qMain.ParamByName("AIDRETETA").SetAsInteger(workSettings.ValueInteger1);
  OpenMain();
}

// ---- Pedigree certificate ------------------------------------------------------

TfrmRaportCertificatOrigineNew::TfrmRaportCertificatOrigineNew() {
  // Set before Width() is read, so w is 297 - 20 = 277. The base constructor has already placed
  // its items for 190 mm, and the lines below move them.
  report.orientation = TOrientation::Landscape;
  showFilterCaptions = false;
  const double w = Width();  // 277 mm
  // Relies on the title text being the first item the base adds to this band.
  qrbTitle->items.front().width = w;
  for (TBandItem& i : qrbPageHeader->items)
    if (i.name != "qrlProgram") i.left += w - 190;
  for (TBandItem& i : qrbReportFooter->items) {
    if (i.kind == TItemKind::HLine) i.width = w;
    if (i.name == "qrlPage") i.left = w - 40;
  }
  // Three columns and two gaps of 10 fill the width: (277 - 20) / 3 is about 85.7 mm.
  const double col = (w - 20) / 3, h = 140;
  TReportBand* d = qrbDetails;
  d->height = h + 2;
  const TReportFont f{"Tahoma", 9};
  // The callback keeps a pointer to the member, so the text Setup writes later is the one printed;
  // this holds because the form cannot be copied.
  auto block = [&](const char* aName, double aLeft, double aTop, double aHeight, std::string* aText) {
    d->AddMemo(aName, aLeft + 2, aTop + 2, col - 4, aHeight - 4, [aText] { return *aText; }, f);
  };
  // The animal's box is centred on its column, from 52.5 to 87.5 mm. Parents take halves of 70 mm
  // and grandparents quarters of 35.
  block("qrlPedigreeAnimal", 0, h / 2 - h / 8, h / 4, &qrlPedigreeAnimal);
  block("qrlPedigreeT", col + 10, 0, h / 2, &qrlPedigreeT);
  block("qrlPedigreeM", col + 10, h / 2, h / 2, &qrlPedigreeM);
  block("qrlPedigreeTT", 2 * col + 20, 0, h / 4, &qrlPedigreeTT);
  block("qrlPedigreeTM", 2 * col + 20, h / 4, h / 4, &qrlPedigreeTM);
  block("qrlPedigreeMT", 2 * col + 20, h / 2, h / 4, &qrlPedigreeMT);
  block("qrlPedigreeMM", 2 * col + 20, 3 * h / 4, h / 4, &qrlPedigreeMM);
  d->AddVRule(col + 5, 0, h);
  d->AddVRule(2 * col + 15, 0, h);
  d->AddRule(col + 10, h / 2, col);
  d->AddRule(2 * col + 20, h / 4, col);
  d->AddRule(2 * col + 20, h / 2, col);
  d->AddRule(2 * col + 20, 3 * h / 4, col);
}

void TfrmRaportCertificatOrigineNew::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  ReportTitle = "PEDIGREE";
  for (TAnimalRecord* r : {&workRecordM, &workRecordT, &workRecordMM, &workRecordMT, &workRecordTM, &workRecordTT})
    ClearAnimalRecord(*r);
  ClearAnimalRecord(workRec);
  // The detail band prints once per row of HOME and takes none of its fields. Opening it first
  // also starts trMain for the lookups below.
  qMain.SQL().SetText("SELECT * FROM HOME");
  OpenMain();
  TdmMain& data = ReportData();
  data.GetAnimalByParam(trMain, 1, workRec, std::to_string(workSettings.ValueInteger1));
  workRec.PrefixPedigree = workSettings.prefixCertificat;
  // Order matters: the parents must be filled before their own parents are looked up from them.
  // workRecordMT, for example, comes from workRecordM and gets the prefix TATA.
  GetParintiAnimal(data.Lookups(), trMain, workRec, workRecordM, workRecordT);
  GetParintiAnimal(data.Lookups(), trMain, workRecordM, workRecordMM, workRecordMT);
  GetParintiAnimal(data.Lookups(), trMain, workRecordT, workRecordTM, workRecordTT);
  for (TAnimalRecord* r : {&workRecordM, &workRecordMM, &workRecordTM}) r->PrefixPedigree = "MAMA";
  for (TAnimalRecord* r : {&workRecordT, &workRecordMT, &workRecordTT}) r->PrefixPedigree = "TATA";
  // These two settings reach only the records marked TATA; the others are given false for both.
  const bool cod = workSettings.isShowCodTaurOfCodAnimal, both = workSettings.isShowCodTaurAndCodAnimal;
  qrlPedigreeAnimal = GetPedigreeAnimalString(true, workRec, false, false);
  qrlPedigreeM = GetPedigreeAnimalString(true, workRecordM, false, false);
  qrlPedigreeMM = GetPedigreeAnimalString(true, workRecordMM, false, false);
  qrlPedigreeTM = GetPedigreeAnimalString(true, workRecordTM, false, false);
  qrlPedigreeT = GetPedigreeAnimalString(true, workRecordT, cod, both);
  qrlPedigreeMT = GetPedigreeAnimalString(true, workRecordMT, cod, both);
  qrlPedigreeTT = GetPedigreeAnimalString(true, workRecordTT, cod, both);
}

// ---- Affliction report -----------------------------------------------------------

std::string AfectiuneTratamentText(const std::string& aTratament, double aCantitate, const std::string& aUnitate,
                                   const std::string& aMedicament, const std::string& aModAdministrare,
                                   double aProcentSolutie) {
  const std::string q = FormatNumber(2, aCantitate);
  // Without a unit there is no dose to spell out, so the free text stands alone. With one, the
  // free text is left out.
  if (aUnitate.empty()) return aTratament;
  if (aProcentSolutie > 0)
    return q + " x (" + aUnitate + ") x " + aMedicament + " (" + aModAdministrare + "), Solutie " +
           FormatNumber(2, aProcentSolutie) + " %";
  return q + " x (" + aUnitate + ") x " + aMedicament + " (" + aModAdministrare + ")";
}

// From 28.02.2023 with 3 days, "lapte" gives "afectare lapte pana in 03.03.2023 (3 zile)".
std::string AfectareText(const std::string& aWhat, TDateTime aDataEvent, int aDays) {
  return "afectare " + aWhat + " pana in " + ReportDate(aDataEvent + aDays) + " (" + std::to_string(aDays) +
         " zile)";
}

TfrmRaportAnimalAfectiuneNew::TfrmRaportAnimalAfectiuneNew() {
  showFilterCaptions = false;
  const double w = Width();
  qrbTitle->height = 12;
  TReportBand* c1 = report.AddChild(qrbTitle, "ChildBand1", 40);
  c1->frame = true;
  // The order is that of fHeader[0] to fHeader[6], filled in Setup; 7 and 8 are the owner's name
  // and code. The last row ends at 2 + 6 * 5 + 4 = 36 mm, inside the band's 40.
  static const char* const captions[] = {"Cod Animal:", "Matricol:", "Rasa:", "Nume:", "Data Nasterii:", "Mama:",
                                         "Tata:"};
  for (int i = 0; i < 7; ++i) {
    c1->AddLabel(captions[i], 2, 2 + i * 5, 25, 4, captions[i], Small(true));
    // i is captured by value, because the callback runs long after the loop.
    c1->AddField("v", 28, 2 + i * 5, 80, 4, [this, i] { return fHeader[i]; }, Small());
  }
  c1->AddLabel("Proprietar", 112, 2, 30, 4, "Proprietar", Small(true));
  c1->AddField("qrlProprietar", 143, 2, w - 145, 4, [this] { return fHeader[7]; }, Small());
  c1->AddLabel("Cod Exploatatie", 112, 7, 30, 4, "Cod Exploatatie", Small(true));
  c1->AddField("qrlCodExploatatie", 143, 7, w - 145, 4, [this] { return fHeader[8]; }, Small());
  report.AddChild(c1, "ChildBand2", 4);
  TReportBand* g = report.AddBand(TBandKind::GroupHeader, "qrgAfectiune", 14);
  g->frame = true;
  g->AddLabel("Data Afectiunii", 2, 1, 30, 4, "Data Afectiunii", Small(true));
  g->AddField("DATAEVENT_STR", 2, 6, 30, 4, [this] { return RowTexts().DATAEVENT_STR; }, Small());
  g->AddLabel("Afectiune", 35, 1, 60, 4, "Afectiune", Small(true));
  g->AddMemo("AFECTIUNE_STR", 35, 6, 60, 4, [this] { return RowTexts().AFECTIUNE_STR; }, Small());
  g->AddLabel("Alte Informatii", 98, 1, w - 100, 4, "Alte Informatii", Small(true));
  g->AddMemo("OTHER_INFO", 98, 6, w - 100, 4, [this] { return Field("OTHER_INFO"); }, Small());
  report.AddGroup(g, [this] { return Field("IDAA"); });
  qrbDetails->AddField("TRATAMENT_STR", 5, 0.5, w - 5, 4, [this] { return RowTexts().TRATAMENT_STR; }, Small());
  TReportBand* cbLoturi = report.AddChild(qrbDetails, "cbLoturi", 5);
  cbLoturi->AddMemo("qrlLoturi", 10, 0.5, w - 10, 4, [this] { return qrlLoturi; }, Small());
  // Runs a query on trMain for the current row and leaves its text in qrlLoturi, which the memo
  // reads afterwards. A false answer does not hold back the child band cb, which decides for
  // itself.
  cbLoturi->beforePrint = [this] {
    if (!workRaportSettings.ValueBoolean1) return false;
    TIB_Query qGetLoturi;
    qGetLoturi.SetIB_Connection(qMain.IB_Connection());
    qGetLoturi.SetIB_Transaction(&trMain);
    qGetLoturi.SQL().SetText(
        "SELECT IIML.*, UM.UNITATE\nFROM IESIRIITEMS_MEDICAMENTE IIM\n"
        "JOIN IESIRIITEMS_MEDICAMENTE_LOT IIML ON IIML.IDIESIRE_ITEM = IIM.ID\n"
        "JOIN MEDICAMENTE M ON M.ID = IIM.IDMEDICAMENT\nJOIN UNITATIMASURA UM ON UM.ID = M.IDUM\n\n"
        "WHERE IIM.IDAATM = :AID");
    qGetLoturi.ParamByName("AID").SetAsInteger(FieldInt("IDAATM"));
    qGetLoturi.Open();
    qrlLoturi = GetProvenientaStocString(qGetLoturi);
    qGetLoturi.Close();
    return !qrlLoturi.empty();
  };
  TReportBand* cb = report.AddChild(cbLoturi, "cb", 5);
  cb->AddField("AFFECTING_MILK_STR", 10, 0.5, 85, 4, [this] { return RowTexts().AFFECTING_MILK_STR; }, Small());
  cb->AddField("AFFECTING_MEAT_STR", 98, 0.5, 85, 4, [this] { return RowTexts().AFFECTING_MEAT_STR; }, Small());
  cb->beforePrint = [this] { return FieldInt("ISAFFECTING") == 1; };
}

// Called afresh by each field that needs it and keeps nothing between calls. The name and date are
// given on a row flagged ISFIRSTRECORD; a row without a treatment (IDAATM below 1) leaves the
// treatment, milk and meat texts empty.
TfrmRaportAnimalAfectiuneNew::TRowTexts TfrmRaportAnimalAfectiuneNew::RowTexts() {
  TRowTexts t;
  if (FieldInt("ISFIRSTRECORD") == 1) {
    t.AFECTIUNE_STR = Field("AFECTIUNE");
    t.DATAEVENT_STR = ReportDate(FieldDate("DATAEVENT"));
  }
  if (FieldInt("IDAATM") < 1) return t;
  if (FieldInt("ISAFFECTING") == 1) {
    if (FieldInt("DAYS_AFFECTING") > 0)
      t.AFFECTING_MILK_STR = AfectareText("lapte", FieldDate("DATAEVENT"), FieldInt("DAYS_AFFECTING"));
    if (FieldInt("DAYS_AFFECTING_MEAT") > 0)
      t.AFFECTING_MEAT_STR = AfectareText("carne", FieldDate("DATAEVENT"), FieldInt("DAYS_AFFECTING_MEAT"));
  }
  t.TRATAMENT_STR = AfectiuneTratamentText(Field("TRATAMENT"), FieldFloat("CANTITATE"), Field("UNITATE"),
                                           Field("MEDICAMENT"), Field("MODADMINISTRARE"),
                                           FieldFloat("PROCENTSOLUTIE"));
  return t;
}

void TfrmRaportAnimalAfectiuneNew::Setup(const TRaportBovarisRecord& workSettings) {
  // The base set-up runs for the connection; the filter captions are not shown.
  TfrmRaportBovarisMaster::Setup(workSettings);
  ReportTitle = "Raport Afectiune";
  TdmMain& data = ReportData();
  // The animal is read before OpenMain, so the transaction is started here; OpenMain then keeps
  // it.
  if (!trMain.Active()) trMain.StartTransaction();
  ClearAnimalRecord(workAnimal);
  workProprietar = TProprietarRecord{};
  data.GetAnimalByParam(trMain, 1, workAnimal, std::to_string(workSettings.ValueInteger2));
  if (workAnimal.ID > 0) data.GetProprietarByID(trMain, workAnimal.IDProprietar, workProprietar);
  auto parent = [](const std::string& aCod, const std::string& aNume) {
    return Trim(aNume).empty() ? aCod : aCod + " (" + aNume + ")";
  };
  fHeader[0] = workAnimal.CodAnimal;
  fHeader[1] = workAnimal.Matricol;
  fHeader[2] = workAnimal.Rasa;
  fHeader[3] = workAnimal.Nume;
  // With no animal found, the age and the parents stay blank instead of being worked out from an
  // empty record.
  fHeader[4] = workAnimal.ID > 0 ? GetDataNasteriiVarstaString(workAnimal.DataNasterii) : "";
  fHeader[5] = workAnimal.ID > 0 ? parent(workAnimal.CodAnimalMama, workAnimal.NumeMama) : "";
  fHeader[6] = workAnimal.ID > 0 ? parent(workAnimal.CodAnimalTata, workAnimal.NumeTata) : "";
  fHeader[7] = workProprietar.Denumire;
  fHeader[8] = workProprietar.CodExploatatie;
  // Unless everything is shown, the rows are those of the chosen affliction and those naming it as
  // parent. The condition and AIDAA come and go together, since the parameter exists just in that
  // text.
  qMain.SQL().SetText(std::string("SELECT *\nFROM GETEVENTSAFECTIUNITRATAMENTE(:AIDANIMAL) GE\n") +
                      "WHERE GE.TYPEOF IN (21, 22)\n\n" +
                      (workSettings.isShowAllAfections ? "" : "AND ((GE.IDAA = :AIDAA) OR (GE.IDPARENT = :AIDAA))") +
                      "\n/**/");
  qMain.ParamByName("AIDANIMAL").SetAsInteger(workSettings.ValueInteger2);
  if (!workSettings.isShowAllAfections) qMain.ParamByName("AIDAA").SetAsInteger(workSettings.ValueInteger1);
  OpenMain();
}

}  // namespace bovaris
