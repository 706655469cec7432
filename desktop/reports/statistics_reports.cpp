/*
 * Builds four printed lists, for matings, calvings, abortions and an event journal, by configuring
 * a shared base form. Each constructor sets the title, the procedure, its alias and the ORDER BY
 * text, then registers columns whose callbacks read the current row. The mating and calving totals
 * and the journal's row number are not queried: band callbacks add them up row by row, and the
 * summary bands read the totals at the end. That state must be reset in QuickRepBeforePrint before
 * every preparation. The free functions at the top turn plain values into cell texts and keep no
 * state.
 */
#include "desktop/reports/statistics_reports.h"

#include <algorithm>
#include <cctype>

#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/reports/report_environment.h"

namespace bovaris {

namespace {
// Strips spaces and tabs only. Text made of blanks alone must return early, because substr throws
// when its start is npos. For "  F\t" the first and last kept positions are both 2, so the length
// is 2 - 2 + 1 = 1 and the result "F".
std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}
std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper has undefined behaviour for a negative
  // char, which a byte above 127 is wherever char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// Counts are held as decimal text, so InsamantariTotalText can hand them straight to FormatMsg.
// From an empty list, number 3 gives {"0", "0", "1"}, and number 1 after that gives {"1", "0",
// "1"}.
void AddMontaToLista(std::vector<std::string>& aLista, int aNumarMonta) {
  if (aNumarMonta < 1) return;
  while (static_cast<int>(aLista.size()) < aNumarMonta) aLista.push_back("0");
  // Taken only after the list has grown, since push_back can move the entries and leave an earlier
  // reference dangling.
  std::string& entry = aLista[aNumarMonta - 1];
  entry = std::to_string(std::stoi(entry) + 1);
}

// The total is passed in rather than summed from the list, and the two can differ: a mating
// numbered below 1 is in the total only.
std::string InsamantariTotalText(int aTotal, const std::vector<std::string>& aLista) {
  std::string text = FormatMsg("Total insamantari: %D", {std::to_string(aTotal)});
  for (size_t i = 0; i < aLista.size(); ++i)
    text += "\n" + FormatMsg("    IA %D: %S", {std::to_string(i + 1), aLista[i]});
  return text;
}

// True means that the position holds a calf, not that the calf lived: (1, "") is true and (0, "")
// is false.
bool IsProdusViabil(int aIsMort, const std::string& aSex) { return aIsMort == 1 || !aSex.empty(); }

// Death is tested first, so a dead calf's text carries its position and no identity, while a
// living calf's text carries the identity and no position. aIsNeviabil is read for a dead calf
// only.
std::string InfoProdusText(int aPozitie, int aIsMort, int aIsNeviabil, const std::string& aSex,
                           const std::string& aCodAnimal, const std::string& aMatricol) {
  const std::string pr = aPozitie == 1 ? "PR1" : "PR2";
  if (aIsMort == 1) return pr + (aIsNeviabil == 1 ? ": Fatat mort (neviabil)" : ": Fatat mort");
  return FormatMsg("%S, %S, %S", {aSex, aCodAnimal, aMatricol});
}

std::string TypeOfEventString(int aTypeOfEvent) {
  switch (aTypeOfEvent) {
    case 1: return "Monta";
    case 2: return "Avort";
    case 3: return "Fatare";
    case 4: return "Intarcare";
    case 5: return "Caldura";
    default: return "";
  }
}

// Reads just the fields that belong to the event's kind, using the same numbers as
// TypeOfEventString. Kinds 4 and 5 have a name there but no details here, so they end in the empty
// default.
std::string FullEventText(const TJurnalEvent& e, bool aIsMultiOperator) {
  switch (e.typeOfEvent) {
    case 1:
      if (aIsMultiOperator)
        return FormatMsg("Taur:%S, Nr Monta: %D, Conf G: %S, Operator:%S(%S)",
                         {e.taur, std::to_string(e.numarMonta), e.confirmareGestatie, e.operatorNume, e.operatorCod});
      return FormatMsg("Taur:%S, Nr Monta: %D, Conf G: %S",
                       {e.taur, std::to_string(e.numarMonta), e.confirmareGestatie});
    case 2: return e.modAvort;
    case 3: {
      if (e.isMort1 == 1) return "Fatat mort";
      std::string text;
      if (!Trimmed(e.sex1).empty()) text = FormatMsg("Pr1, S:%S, M:%S, C:%S", {e.sex1, e.matricol1, e.cod1});
      // The comma depends on what has been written so far: with sex1 blank the text starts at
      // "Pr2" and has no leading comma.
      if (!Trimmed(e.sex2).empty())
        text += (text.empty() ? "" : ", ") + FormatMsg("Pr2, S:%S, M:%S, C:%S", {e.sex2, e.matricol2, e.cod2});
      return text;
    }
    default: return "";
  }
}

// ---- 37: matings ------------------------------------------------------------------

TfrmRaportStatisticsInsamantariNew::TfrmRaportStatisticsInsamantariNew() : TfrmRaportStatisticMaster(false) {
  fTitle = "Insamantari";
  fProcedure = "RAP_STATISTICAL_MONTE";
  fAlias = "RSM";
  fOrder = "ORDER BY RSM.DATAMONTEI, RSM.PROPRIETAR, RSM.MATRICOL";
  // The two numbers are a column's left edge and width. Every column starts at least one unit
  // after the one before it ends (11 + 25 = 36, then 37), so widening one means moving those that
  // follow.
  AddNrCrt(0, 10);
  AddColumn({"Numele", "", 11, 25}, [this] { return Field("NUME"); });
  AddColumn({"Cod Animal", "", 37, 25}, [this] { return Field("COD_ANIMAL"); });
  AddColumn({"Cod Ferma", "", 63, 20}, [this] { return Field("NUMAR"); });
  AddColumn({"Data Montei", "", 84, 18}, [this] { return ReportDate(FieldDate("DATAMONTEI")); });
  AddColumn({"Nr", "", 103, 6, TTextAlign::Right}, [this] { return Field("NUMARMONTA"); });
  AddColumn({"Taur", "", 111, 35},
            [this] { return GetFullCodTaur(qMain, "TAUR_MATRICOL", "TAUR_NUME", "TAUR_COD_ANIMAL"); });
  AddColumn({"Document", "", 147, 20}, [this] {
    // A number of zero or less is treated as no document, and the series is dropped with it.
    // Series "AB" and number 12 print as "AB 12".
    const int number = FieldInt("DOCUMENT_NUMBER");
    return number > 0 ? Field("DOCUMENT_SERIE") + " " + std::to_string(number) : std::string();
  });
  AddDetaliiColumn(168, 22);
  // Counting hangs on the detail band, so the totals are complete only once the last row has been
  // through it. The total goes up even when AddMontaToLista ignores the number.
  qrbDetails->beforePrint = [this] {
    AddMontaToLista(listaInsamantari, FieldInt("NUMARMONTA"));
    ++totalInsamantari;
    return true;
  };
  TReportBand* summary = report.AddBand(TBandKind::Summary, "qrbSummary", 8);
  summary->AddRule(0, 0.5, Width());
  // Evaluated when the summary prints, after the rows are counted. The assignment inside also
  // keeps the text in the public qrmTotal.
  summary->AddMemo("qrmTotal", 0, 2, 100, 5, [this] { return qrmTotal = InsamantariTotalText(totalInsamantari, listaInsamantari); },
                   Small(true));
}

void TfrmRaportStatisticsInsamantariNew::QuickRepBeforePrint() {
  TfrmRaportStatisticMaster::QuickRepBeforePrint();
  // Without these resets, a second preparation of the same form would add its matings to those of
  // the first.
  listaInsamantari.clear();
  totalInsamantari = 0;
  qrmTotal.clear();
}

// ---- 38: calvings -----------------------------------------------------------------

TfrmRaportStatisticsFatariNew::TfrmRaportStatisticsFatariNew() : TfrmRaportStatisticMaster(false) {
  fTitle = "Fatari";
  fProcedure = "RAP_STATISTICAL_FATARI";
  fAlias = "RSF";
  fTypeFilter = false;
  fOrder = "ORDER BY RSF.DATAFATARII, RSF.PROPRIETAR, RSF.MATRICOL";
  AddNrCrt(0, 10);
  AddColumn({"Cod Mama", "", 11, 28}, [this] { return Field("COD_ANIMAL"); });
  AddColumn({"Cod Ferma", "", 40, 22}, [this] { return Field("NUMAR"); });
  AddColumn({"Data Fatarii", "", 63, 20}, [this] { return ReportDate(FieldDate("DATAFATARII")); });
  AddColumn({"Produs: Sex, Cod, Matricol", "", 84, 65}, [this] {
    return InfoProdusText(1, FieldInt("ISMORT1"), FieldInt("ISNEVIABIL1"), Field("SEXPR1"), Field("COD_ANIMAL_PR1"),
                          Field("MATRICOLPR1"));
  });
  AddDetaliiColumn(150, 40);
  // The second calf gets a band of its own under the mother's row, with the same left edge 84 and
  // width 65 as the first calf's column, so the two texts line up.
  qrcbDetails = report.AddChild(qrbDetails, "qrcbDetails", 5);
  qrcbDetails->AddField("InfoPr2", 84, 0, 65, 4, [this] {
    return InfoProdusText(2, FieldInt("ISMORT2"), FieldInt("ISNEVIABIL2"), Field("SEXPR2"), Field("COD_ANIMAL_PR2"),
                          Field("MATRICOLPR2"));
  }, Small());
  qrbDetails->beforePrint = [this] {
    Count(FieldInt("ISMORT1"), FieldInt("ISNEVIABIL1"), Field("SEXPR1"));
    return true;
  };
  qrcbDetails->beforePrint = [this] {
    // Returning false leaves the band out, so a single birth takes no blank line.
    if (!IsProdusViabil(FieldInt("ISMORT2"), Field("SEXPR2"))) return false;
    Count(FieldInt("ISMORT2"), FieldInt("ISNEVIABIL2"), Field("SEXPR2"));
    return true;
  };
  TReportBand* summary = report.AddBand(TBandKind::Summary, "qrbSummary", 12);
  summary->AddRule(0, 0.5, Width());
  summary->AddField("qrlTotalT", 0, 2, 40, 4.5, [this] { return FormatMsg("Total: %D", {std::to_string(totalProdusiT)}); },
                    Small(true));
  summary->AddField("qrlMasculiT", 42, 2, 40, 4.5,
                    [this] { return FormatMsg("Masculi: %D", {std::to_string(totalMasculiT)}); }, Small(true));
  summary->AddField("qrlFemeleT", 84, 2, 40, 4.5,
                    [this] { return FormatMsg("Femele: %D", {std::to_string(totalFemeleT)}); }, Small(true));
  summary->AddField("qrlMortiT", 0, 7, 100, 4.5, [this] {
    return FormatMsg("Morti: %D (din care %D neviabili)",
                     {std::to_string(totalMortiT), std::to_string(totalNeviabilT)});
  }, Small(true));
}

// Puts a calf into at most one of the groups dead, male and female. (1, 1, "M") raises the total,
// the dead and the non-viable, but not the males. A living calf with any other sex text raises the
// total alone, so the three groups can add up to less than the total.
void TfrmRaportStatisticsFatariNew::Count(int aIsMort, int aIsNeviabil, const std::string& aSex) {
  if (!IsProdusViabil(aIsMort, aSex)) return;
  ++totalProdusiT;
  if (aIsMort == 1) {
    ++totalMortiT;
    if (aIsNeviabil == 1) ++totalNeviabilT;
  } else if (Upper(aSex) == "M") {
    ++totalMasculiT;
  } else if (Upper(aSex) == "F") {
    ++totalFemeleT;
  }
}

void TfrmRaportStatisticsFatariNew::QuickRepBeforePrint() {
  TfrmRaportStatisticMaster::QuickRepBeforePrint();
  totalProdusiT = totalMasculiT = totalFemeleT = totalMortiT = totalNeviabilT = 0;
  // Cleared after the base step, so nothing that step may have written into the caption is
  // printed.
  qrlFiltrareTypeOfAnimal.clear();
}

// ---- 39: abortions ----------------------------------------------------------------

TfrmRaportStatisticsAvorturiNew::TfrmRaportStatisticsAvorturiNew() : TfrmRaportStatisticMaster(false) {
  fTitle = "Avorturi";
  fProcedure = "RAP_STATISTICAL_AVORTURI";
  fAlias = "RSA";
  fTypeFilter = false;
  fOrder = "ORDER BY RSA.DATAAVORT";
  qrlPerioadaEnabled = false;
  AddNrCrt(0, 10);
  AddColumn({"Cod Animal", "", 11, 28}, [this] { return Field("COD_ANIMAL"); });
  AddColumn({"Cod Ferma", "", 40, 22}, [this] { return Field("NUMAR"); });
  AddColumn({"Data Avort", "", 63, 20}, [this] { return ReportDate(FieldDate("DATAAVORT")); });
  // Caption and memo are added separately here instead of through AddColumn, so both must keep the
  // left edge 84 and the width 60.
  AddCaption({"Mod Avort", "", 84, 60});
  qrbDetails->AddMemo("MODAVORT", 84, 0.5, 60, 4, [this] { return Field("MODAVORT"); }, Small());
  AddDetaliiColumn(145, 45);
  qrbDetails->beforePrint = [this] { return FieldInt("IDANIMAL") > 0; };
  // Row 0 is selected only if there is one. The caption must be cleared after QuickRepBeforePrint,
  // and it is done here because this class has no override of that method.
  report.beforePrepare = [this] {
    if (report.rowCount() > 0) report.setRow(0);
    QuickRepBeforePrint();
    qrlFiltrareTypeOfAnimal.clear();
  };
}

// ---- 43: event journal -------------------------------------------------------------

TfrmRaportJurnalEvenimenteNew::TfrmRaportJurnalEvenimenteNew() : TfrmRaportStatisticMaster(true) {
  fTitle = "Jurnal Evenimente";
  fProcedure = "RAP_STATISTICAL_EVENIMENTE";
  fAlias = "RSE";
  fOrder = "ORDER BY RSE.DATAEVENT";
  AddCaption({"Nr Crt", "", 0, 10});
  // Shows mIndex, which the band's beforePrint raises first, so numbering starts at 1 although the
  // reset value is 0.
  qrbDetails->AddField("qrlNrCrt", 0, 0.5, 10, 4, [this] { return std::to_string(mIndex); }, Small());
  AddColumn({"Cod Animal", "", 11, 28}, [this] { return Field("COD_ANIMAL"); });
  AddColumn({"Cod Ferma", "", 40, 22}, [this] { return Field("NUMAR"); });
  AddColumn({"Data Ev", "", 63, 20}, [this] { return ReportDate(FieldDate("DATAEVENT")); });
  AddColumn({"Tip Ev", "", 84, 20}, [this] { return TypeOfEventString(FieldInt("TYPEOFEVENT")); });
  AddCaption({"Descriere", "", 105, 120});
  qrbDetails->AddMemo("FULLEVENT", 105, 0.5, 120, 4, [this] {
    TJurnalEvent e;
    e.typeOfEvent = FieldInt("TYPEOFEVENT");
    e.taur = GetFullCodTaur(qMain, "TAUR_MATRICOL", "TAUR_NUME", "TAUR_COD_ANIMAL");
    e.numarMonta = FieldInt("NUMARMONTA");
    e.confirmareGestatie = Field("CONFIRMARE_GESTATIE");
    e.operatorNume = Field("O_NUME");
    e.operatorCod = Field("O_COD");
    e.modAvort = Field("MODAVORT");
    e.isMort1 = FieldInt("ISMORT1");
    e.sex1 = Field("PRODUS1_SEX");
    e.matricol1 = Field("PRODUS1_MATRICOL");
    e.cod1 = Field("PRODUS1_COD_ANIMAL");
    e.sex2 = Field("PRODUS2_SEX");
    e.matricol2 = Field("PRODUS2_MATRICOL");
    e.cod2 = Field("PRODUS2_COD_ANIMAL");
    // An unset callback counts as a single operator, and the && keeps it from being called.
    const auto multi = ReportEnvironment().isMultiOperator;
    return FullEventText(e, multi && multi());
  }, Small());
  AddDetaliiColumn(226, Width() - 226);
  qrbDetails->beforePrint = [this] {
    ++mIndex;
    return true;
  };
}

void TfrmRaportJurnalEvenimenteNew::QuickRepBeforePrint() {
  TfrmRaportStatisticMaster::QuickRepBeforePrint();
  mIndex = 0;
  // Set after the base step so that the current date, and not a period, stays in this caption.
  qrlPerioada = "In data de " + ReportDate(ReportEnvironment().now());
}

}  // namespace bovaris
