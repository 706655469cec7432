/*
 * Lays out and fills six printed work lists for herd reproduction. The constructors set a title, a
 * procedure name, a query alias and the columns, whose callbacks read the current row when a line
 * is printed. Where Setup is overridden, it puts extra procedure arguments into fArgs and then
 * hands over to the grouped master; GetOrdonareClause supplies the sort text. QuickRepBeforePrint
 * runs the master's version first and then fills the header texts, which the header callbacks read
 * later through this. The free functions at the top turn row values into cell texts and take the
 * current time as an argument, so their results depend on their arguments alone.
 */
#include "desktop/reports/followup_reports.h"

#include <algorithm>
#include <cmath>

#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/reports/report_environment.h"

namespace bovaris {

// There is no empty result here, unlike TipEvFatareAvortText: a row whose LASTTYPEEV is neither 1
// nor 2 still prints "[F]".
std::string TipEvenimentText(int aLastTypeEv) { return aLastTypeEv == 1 ? "[Av]" : "[F]"; }

// The codes are those of TYPEOFEVENT, a different set from LASTTYPEEV: 1 is a mating here but an
// abortion in the next function.
std::string TipEvMontaCaldText(int aTypeOfEvent) {
  if (aTypeOfEvent == 1) return "[M]";
  if (aTypeOfEvent == 5) return "[C]";
  return "";
}

std::string TipEvFatareAvortText(int aLastTypeEv) {
  if (aLastTypeEv == 1) return "[Av]";
  if (aLastTypeEv == 2) return "[F]";
  return "";
}

// With a period starting at 45000.6, a last event on 44985 and a minimum of 18 days, the
// candidates are 45000 and 45003, so watching starts on 45003. An event long past leaves the
// period's own first day.
TDateTime InceputUrmarire(TDateTime aDataBegin, TDateTime aLastEveniment, int aMinInterval) {
  return std::max(std::floor(aDataBegin), aLastEveniment + aMinInterval);
}

TDateTime SfarsitUrmarire(TDateTime aDataEnd, TDateTime aLastEveniment45) {
  return std::min(std::floor(aDataEnd), aLastEveniment45);
}

int DaysLactatie(TDateTime aNow, TDateTime aLastEveniment) {
  // A real date: later than day 10 of the date origin.
  if (aLastEveniment <= 10) return 0;
  // Both dates are cut to whole days before subtracting, so the hour plays no part: 45010.3 less
  // 45000.9 gives 10, where cutting the plain difference of 9.4 would give 9.
  return static_cast<int>(std::floor(aNow) - std::floor(aLastEveniment));
}

// Counts midnights passed, not full 24 hours: a mating at 45000.9 seen at 45001.3 already prints
// "(1)".
std::string DaysElapsedText(TDateTime aNow, TDateTime aDataMontei) {
  return "(" + std::to_string(static_cast<int>(std::floor(aNow) - std::floor(aDataMontei))) + ")";
}

// The 10 days are the same margin that the calving list prints around the expected date in its
// interval column, so the two numbers have to change together.
std::string RestantaText(TDateTime aNow, TDateTime aFatarePrevizibil) {
  return aNow > aFatarePrevizibil + 10 ? "[R]" : "";
}

namespace {
std::string Num(int aValue) { return std::to_string(aValue); }
}  // namespace

// ---- 1: heats without insemination ----------------------------------------------

TfrmRaportDCFINew::TfrmRaportDCFINew() : TfrmRaportGrupatMaster(true) {
  fTitle = "Depisteaza caldurile FARA sa insamantezi";
  fProcedure = "RAP_DCFI";
  fAlias = "DCFI";
  showFilterCaptions = true;
  AddNrCrt(0, 10);
  // The two numbers of a column are its left edge and its width, with one unit left free before
  // the next: this one covers 11 to 41 and the next starts at 42. Lists built with true fill the
  // page up to 277, those built with false up to 190, so a wider column means refitting its
  // neighbours.
  AddColumn({"Numele", "", 11, 30}, [this] { return Field("NUME"); });
  AddMatricolColumn(42, 28);
  AddCaption({"Data ult.", "fatari sau av", 71, 28});
  // Two detail fields share the caption above: the date takes 71 to 89 and the event mark 90 to
  // 99, which is where the caption's 28 units end.
  qrbDetails->AddField("LASTEVENIMENT", 71, 0.5, 18, 4, [this] { return ReportDate(FieldDate("LASTEVENIMENT")); },
                       Small());
  qrbDetails->AddField("TIPEVENIMENT", 90, 0.5, 9, 4, [this] { return TipEvenimentText(FieldInt("LASTTYPEEV")); },
                       Small());
  // The callback reads the member when the header is printed, not now, so the text that
  // QuickRepBeforePrint puts there later is the one shown.
  qrcbHeader->AddField("qrlLastEv_45", 101, 0.5, 32, 4, [this] { return qrlLastEv_45; }, Small(true));
  AddCaption({"", "la ultima Fatare (AV)", 101, 32});
  qrbDetails->AddField("LASTEVENIMENT_45", 101, 0.5, 32, 4,
                       [this] { return ReportDate(FieldDate("LASTEVENIMENT_45")); }, Small());
  AddCaption({"Interval de urmarit", "", 135, 40});
  // The range is worked out here for each row, from the period in the settings and the row's own
  // dates. In the list with insemination the procedure returns both ends ready made.
  qrbDetails->AddField("InceputUrmarire", 135, 0.5, 40, 4, [this] {
    const TDateTime last = FieldDate("LASTEVENIMENT");
    return ReportDate(InceputUrmarire(workRaportSettings.DataBegin, last, FieldInt("MININTERVAL"))) + " - " +
           ReportDate(SfarsitUrmarire(workRaportSettings.DataEnd, FieldDate("LASTEVENIMENT_45")));
  }, Small());
  AddDetaliiColumn(177, 60);
  // A caption with no detail field under it leaves an empty column on paper, to be filled in by
  // hand at the farm.
  AddCaption({"Completeaza Ferma", "", 239, 38});
}

// Uses the fixed order and passes no sort endings, so this list, unlike the others here, offers no
// alternatives of its own.
std::string TfrmRaportDCFINew::GetOrdonareClause() { return OrdonareFixed(workRaportSettings, "DCFI"); }

void TfrmRaportDCFINew::QuickRepBeforePrint() {
  // The master's version has to run before the texts are changed; a filter text cleared ahead of
  // it could be filled again.
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  qrlPerioada = PerioadaText();
  // The days come from fields of the query, so it must be open by now. With 60 in EVENTFATARE and
  // 45 in EVENTAVORT the header reads "60 [45] zile de", and the static caption below completes
  // the phrase.
  qrlLastEv_45 = FormatMsg("%D [%D] zile de", {Num(FieldInt("EVENTFATARE")), Num(FieldInt("EVENTAVORT"))});
  // This list prints the lot filter, not the animal category.
  qrlFiltrareTypeOfAnimal.clear();
}

// ---- 2: heats with insemination ---------------------------------------------------

TfrmRaportDCSINew::TfrmRaportDCSINew() : TfrmRaportGrupatMaster(true) {
  fTitle = "Depisteaza caldurile SI insamanteaza";
  fProcedure = "RAP_DCSI";
  fAlias = "DCSI";
  AddNrCrt(0, 9);
  AddColumn({"Numele", "", 10, 25}, [this] { return Field("NUME"); });
  AddMatricolColumn(36, 25);
  AddCaption({"Data ultimei", "monte(calduri)", 62, 27});
  qrbDetails->AddField("DATAEVENT", 62, 0.5, 18, 4, [this] { return ReportDate(FieldDate("DATAEVENT")); }, Small());
  qrbDetails->AddField("TipEvMontaCald", 81, 0.5, 8, 4,
                       [this] { return TipEvMontaCaldText(FieldInt("TYPEOFEVENT")); }, Small());
  AddCaption({"Data ult.", "fatari sau av", 90, 27});
  qrbDetails->AddField("LASTEVENIMENT", 90, 0.5, 18, 4, [this] { return ReportDate(FieldDate("LASTEVENIMENT")); },
                       Small());
  qrbDetails->AddField("TipEvFatareAvort", 109, 0.5, 8, 4,
                       [this] { return TipEvFatareAvortText(FieldInt("LASTTYPEEV")); }, Small());
  // The count is taken from the report environment's current time, not from the period in the
  // settings, so the same period printed a day later shows one day more.
  AddColumn({"Zile", "lact", 118, 10, TTextAlign::Right}, [this] {
    return Num(DaysLactatie(ReportEnvironment().now(), FieldDate("LASTEVENIMENT")));
  });
  qrcbHeader->AddField("qrlLastEv_45", 130, 0.5, 30, 4, [this] { return qrlLastEv_45; }, Small(true));
  AddCaption({"", "ultima Fatare sau av", 130, 30});
  qrbDetails->AddField("LASTEVENIMENT_45", 130, 0.5, 30, 4,
                       [this] { return ReportDate(FieldDate("LASTEVENIMENT_45")); }, Small());
  // Both ends come straight from the row; no limit to the chosen period is applied at this point.
  AddColumn({"Interval de urmarit", "", 161, 37}, [this] {
    return ReportDate(FieldDate("INTERVALBEGIN")) + " - " + ReportDate(FieldDate("INTERVALEND"));
  });
  qrbDetails->AddMemo("ANIMAL_TAURI_ASOCIATI", 199, 0.5, 27, 4, [this] { return Field("ANIMAL_TAURI_ASOCIATI"); },
                      Small());
  AddCaption({"Tauri Asociati", "", 199, 27});
  AddDetaliiColumn(227, 20);
  AddCaption({"Completeaza Ferma", "", 248, 29});
}

std::string TfrmRaportDCSINew::GetOrdonareClause() {
  // The endings go in pairs, ascending then descending, and are picked by position, so a new one
  // belongs at the end. Each names its columns through DCSI and has to follow fAlias if that
  // changes.
  static const std::vector<std::string> tails = {" DCSI.MATRICOL ASC",      " DCSI.MATRICOL DESC",
                                                 " DCSI.DATAEVENT ASC",     " DCSI.DATAEVENT DESC",
                                                 " DCSI.LASTEVENIMENT ASC", " DCSI.LASTEVENIMENT DESC"};
  return OrdonareWithSort(workRaportSettings, "DCSI", tails);
}

void TfrmRaportDCSINew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  qrlPerioada = PerioadaText();
  qrlLastEv_45 = FormatMsg("%D [%D] zile de la", {Num(FieldInt("EVENTFATARE")), Num(FieldInt("EVENTAVORT"))});
  qrlFiltrareTypeOfAnimal.clear();
}

// ---- 3: pregnancy checks ----------------------------------------------------------

TfrmRaportControlGestatieNew::TfrmRaportControlGestatieNew() : TfrmRaportGrupatMaster(true) {
  fTitle = "Control Gestatie";
  fProcedure = "RAP_CONTROLGESTATIE";
  fAlias = "CG";
  // The field is placed back from the right edge by its own width of 90. It stays in the layout in
  // both cases and gives an empty text when the exclusion is off.
  qrbTitle->AddField("qrlExcludeReforme", Width() - 90, 20, 90, 4,
                     [this] { return qrlExcludeReformeEnabled ? std::string("Sunt excluse animalelele REFORMA") : ""; },
                     Small(), TTextAlign::Right);
  AddNrCrt(0, 10);
  qrcbHeader->AddField("qrlNumele", 11, 2.5, 30, 4, [this] { return qrlNumele; }, Small(true));
  // Heading and cell depend on the same setting: Setup chooses the words "Lot" or "Numele", and
  // this callback chooses the matching column. Changing one alone would put lots under a name
  // heading or the reverse.
  qrbDetails->AddField("NUME", 11, 0.5, 30, 4,
                       [this] { return Field(workRaportSettings.isShowLotOverName ? "LOT" : "NUME"); }, Small());
  AddMatricolColumn(42, 28);
  AddColumn({"Data ultimei", "monte", 71, 20}, [this] { return ReportDate(FieldDate("DATAMONTEI")); });
  AddColumn({"Zile", "", 92, 12}, [this] {
    return DaysElapsedText(ReportEnvironment().now(), FieldDate("DATAMONTEI"));
  });
  AddColumn({"Taur", "", 105, 45}, [this] { return GetFullCodTaur(qMain, "TAUR_MATRICOL", "TAUR_NUME", "TAUR_COD_ANIMAL"); });
  AddColumn({"Nr Monta", "", 151, 14, TTextAlign::Right}, [this] { return Field("NUMARMONTA"); });
  AddColumn({"Categoria", "", 167, 16}, [this] { return GetTypeOfAnimalShortString(FieldInt("TYPEOF")); });
  AddCaption({"Data Controlului", "", 184, 25});
  AddCaption({"Rezultat: N, R, G", "", 210, 25});
  AddDetaliiColumn(236, 41);
}

void TfrmRaportControlGestatieNew::Setup(const TRaportBovarisRecord& workSettings) {
  // The extra argument must be in fArgs before the master's Setup is called, because that call is
  // handed workSettings and nothing else. Assigning the whole list, rather than adding to it,
  // keeps a repeated Setup from piling up arguments.
  fArgs.extra = {{"AISEXCLUDE_REFORMA", workSettings.isExcludeReforma ? 1 : 0}};
  qrlExcludeReformeEnabled = workSettings.isExcludeReforma;
  qrlNumele = workSettings.isShowLotOverName ? "Lot" : "Numele";
  TfrmRaportGrupatMaster::Setup(workSettings);
}

std::string TfrmRaportControlGestatieNew::GetOrdonareClause() {
  return OrdonareWithSort(workRaportSettings, "CG", SortTails("CG", "DATAMONTEI", true));
}

void TfrmRaportControlGestatieNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  // The checks are listed for one day, so the start of the period is printed and its end is not.
  qrlPerioada = "In data de " + ReportDate(workRaportSettings.DataBegin);
}

// ---- 4: drying off -------------------------------------------------------------------

TfrmRaportIntarcariNew::TfrmRaportIntarcariNew() : TfrmRaportGrupatMaster(false) {
  fTitle = "Intarcari Vaci (lasat de la muls)";
  fProcedure = "RAP_INTARCARI";
  // Four lists use the alias CG. Each has its own query, so the names do not meet, but the sort
  // endings built with "CG" must match it.
  fAlias = "CG";
  AddNrCrt(0, 9);
  AddColumn({"Numele", "", 10, 24}, [this] { return Field("NUME"); });
  AddMatricolColumn(35, 24);
  AddColumn({"Data ultimei", "monte", 60, 19}, [this] { return ReportDate(FieldDate("DATAMONTEI")); });
  AddCaption({"Data previzibila", "", 80, 27});
  // The lower half of the caption is a field because it holds a number of days known only from the
  // query; it sits at 4.3, beneath the fixed upper half.
  qrcbHeader->AddField("qrlDataPrevizibila", 80, 4.3, 27, 4, [this] { return qrlDataPrevizibila; }, Small(true));
  qrbDetails->AddField("FATARE_PREVIZIBIL", 80, 0.5, 27, 4,
                       [this] { return ReportDate(FieldDate("FATARE_PREVIZIBIL")); }, Small());
  AddCaption({"Data planificata", "", 108, 29});
  qrcbHeader->AddField("qrlDataPlanificata", 108, 4.3, 29, 4, [this] { return qrlDataPlanificata; }, Small(true));
  qrbDetails->AddField("INTARCARE_PLANIFICAT", 108, 0.5, 29, 4,
                       [this] { return ReportDate(FieldDate("INTARCARE_PLANIFICAT")); }, Small());
  AddCaption({"Data intarcarii", "efective", 138, 20});
  AddDetaliiColumn(159, 31);
}

void TfrmRaportIntarcariNew::Setup(const TRaportBovarisRecord& workSettings) {
  fArgs.showInactive = false;
  // Both values are passed on as they stand in the settings, while the pregnancy checks turn a
  // flag into 1 or 0 first.
  fArgs.extra = {{"AISSHOW_ONLY_INTERVAL", workSettings.isShowOnlyInterval},
                 {"AISSHOW_VG", workSettings.isShowIntarcari_VG}};
  TfrmRaportGrupatMaster::Setup(workSettings);
}

std::string TfrmRaportIntarcariNew::GetOrdonareClause() {
  return OrdonareWithSort(workRaportSettings, "CG", SortTails("CG", "DATAMONTEI", true));
}

void TfrmRaportIntarcariNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  qrlDataPrevizibila = FormatMsg("a fatarii (%D zile)", {Num(FieldInt("TERMEN_NASTERE"))});
  qrlDataPlanificata = FormatMsg("a intarcarii (%D zile)", {Num(FieldInt("TERMEN_INTARCARE"))});
  // Just the value 1 shows the whole period; any other value presents the list as the state on the
  // first day, in line with the AISSHOW_ONLY_INTERVAL argument passed in Setup.
  qrlPerioada = workRaportSettings.isShowOnlyInterval == 1 ? PerioadaText()
                                                           : "In data de " + ReportDate(workRaportSettings.DataBegin);
}

// ---- 5: maternity pen ------------------------------------------------------------------

TfrmRaportIntroducereMaternitateNew::TfrmRaportIntroducereMaternitateNew() : TfrmRaportGrupatMaster(false) {
  fTitle = "Introducere in Maternitate";
  fProcedure = "RAP_INTRODUCERE_MATERNITATE";
  fAlias = "CG";
  AddNrCrt(0, 9);
  AddColumn({"Numele", "", 10, 18}, [this] { return Field("NUME"); });
  AddMatricolColumn(29, 20);
  AddColumn({"Data ultimei", "monte", 50, 17}, [this] { return ReportDate(FieldDate("DATAMONTEI")); });
  AddCaption({"Data planificata", "", 68, 30});
  qrcbHeader->AddField("qrlDataPlanificata", 68, 4.3, 30, 4, [this] { return qrlDataPlanificata; }, Small(true));
  qrbDetails->AddField("MATERNITATE_PLANIFICAT", 68, 0.5, 30, 4,
                       [this] { return ReportDate(FieldDate("MATERNITATE_PLANIFICAT")); }, Small());
  AddCaption({"Data previzibila", "", 99, 24});
  qrcbHeader->AddField("qrlDataPrevizibila", 99, 4.3, 24, 4, [this] { return qrlDataPrevizibila; }, Small(true));
  qrbDetails->AddField("FATARE_PREVIZIBIL", 99, 0.5, 24, 4,
                       [this] { return ReportDate(FieldDate("FATARE_PREVIZIBIL")); }, Small());
  // One centred caption stands over two empty columns, the date of entry and the compartment,
  // whose own captions use the lower line.
  AddCaption({"Completeaza ferma", "", 124, 44, TTextAlign::Center});
  AddCaption({"", "Data introducerii", 124, 24});
  AddCaption({"", "Compartiment", 149, 21});
  AddDetaliiColumn(171, 19);
}

std::string TfrmRaportIntroducereMaternitateNew::GetOrdonareClause() {
  return OrdonareWithSort(workRaportSettings, "CG", SortTails("CG", "DATAMONTEI", true));
}

void TfrmRaportIntroducereMaternitateNew::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  // The calving and pen terms are read as two separate fields, so each header shows the days that
  // belong to the dates beneath it.
  qrlDataPrevizibila = FormatMsg("a fatarii(%Dz)", {Num(FieldInt("TERMEN_NASTERE"))});
  qrlDataPlanificata = FormatMsg("a introducerii(%Dz)", {Num(FieldInt("TERMEN_MATERNITATE"))});
  qrlPerioada = PerioadaText();
}

// ---- 6: calvings to follow --------------------------------------------------------------

TfrmRaportUrmarireFatari::TfrmRaportUrmarireFatari() : TfrmRaportGrupatMaster(true) {
  fTitle = "Urmarire Fatari";
  fProcedure = "RAP_FATARI";
  fAlias = "CG";
  // The period is passed to this procedure under these two parameter names, so they have to be set
  // before Setup builds the query.
  fArgs.beginName = "ADATABEGIN";
  fArgs.endName = "ADATAEND";
  AddNrCrt(0, 9);
  AddColumn({"Numele", "", 10, 25}, [this] { return Field("NUME"); });
  AddMatricolColumn(36, 25);
  AddColumn({"Categoria", "", 62, 14}, [this] { return GetTypeOfAnimalShortString(FieldInt("TYPEOF")); });
  AddColumn({"Data montei", "fecunde", 77, 19}, [this] { return ReportDate(FieldDate("DATAMONTEI")); });
  AddColumn({"Nr", "", 97, 6, TTextAlign::Right}, [this] { return Field("NUMARMONTA"); });
  AddColumn({"Taur", "", 104, 40}, [this] { return GetFullCodTaur(qMain, "TAUR_MATRICOL", "TAUR_NUME", "TAUR_COD_ANIMAL"); });
  AddCaption({"Data fatare previzibil", "", 145, 32});
  qrcbHeader->AddField("qrlFatarePrevizibil", 145, 4.3, 32, 4, [this] { return qrlFatarePrevizibil; }, Small(true));
  qrbDetails->AddField("FATARE_PREVIZIBIL", 145, 0.5, 18, 4,
                       [this] { return ReportDate(FieldDate("FATARE_PREVIZIBIL")); }, Small());
  // The overdue mark has its own field next to the date, inside the 32 units of the shared
  // caption: the date ends at 163 and the mark runs from 164 to 174.
  qrbDetails->AddField("Restanta", 164, 0.5, 10, 4, [this] {
    return RestantaText(ReportEnvironment().now(), FieldDate("FATARE_PREVIZIBIL"));
  }, Small(true));
  // Shows ten days on either side of the expected date: 45000 prints the range from 44990 to
  // 45010.
  AddColumn({"Interval fatare previzibil", "", 178, 38}, [this] {
    const TDateTime fp = FieldDate("FATARE_PREVIZIBIL");
    return ReportDate(fp - 10) + " - " + ReportDate(fp + 10);
  });
  AddCaption({"Fatare", "", 217, 15});
  AddCaption({"Observatii", "", 233, 20});
  AddDetaliiColumn(254, 23);
}

void TfrmRaportUrmarireFatari::Setup(const TRaportBovarisRecord& workSettings) {
  fArgs.extra = {{"AISSHOW_RESTANTE", workSettings.isShowFatariRestante}};
  TfrmRaportGrupatMaster::Setup(workSettings);
}

std::string TfrmRaportUrmarireFatari::GetOrdonareClause() {
  // Calls a different ordering helper from the other lists, one that takes the group first and the
  // chosen sort after it.
  return OrdonareGroupThenSort(workRaportSettings, "CG", SortTails("CG", "DATAMONTEI", false));
}

void TfrmRaportUrmarireFatari::QuickRepBeforePrint() {
  TfrmRaportGrupatMaster::QuickRepBeforePrint();
  qrlPerioada = PerioadaText();
  qrlFatarePrevizibil = FormatMsg("(%D zile de la Monta)", {Num(FieldInt("TERMEN_NASTERE"))});
}

}  // namespace bovaris
