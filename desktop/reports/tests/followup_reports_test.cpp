// The grouped work lists: their statement lines, orders and calculated
// fields, then each list on a small herd read back from its PDF.
#include <gtest/gtest.h>

#include "core/database/name_matching.h"
#include "desktop/reports/followup_reports.h"
#include "desktop/reports/tests/reports_fixture.h"

namespace bovaris::testing {
namespace {

TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }

// Neutral settings: every owner (-1), every category (-1), every lot, and March 2024. Each test
// copies them and changes only the values it is about, so a field added here reaches every list
// below.
TRaportBovarisRecord Settings() {
  TRaportBovarisRecord r;
  r.TypeOfRaport = 0;
  r.IDMaster = -1;
  r.ClasificareString = "";
  r.TypeOfAnimal = -1;
  r.isAllLot = true;
  // Dates are day counts with the time as a fraction, so 0.75 is 18:00 and the 0.5 below is noon.
  // A report that kept the time would bind a value different from Day(2024, 3, 1).
  r.DataBegin = Day(2024, 3, 1) + 0.75;  // a time of day is cut off
  r.DataEnd = Day(2024, 3, 31) + 0.5;
  r.groupHeaderString = "Proprietar";
  r.DetaliiRaportKeywords = "P_NUME";
  return r;
}

// Runs WriteStandardArguments over several argument sets and checks the lines it writes, the line
// number it returns and the values it binds.
TEST(ReportFrames, StandardArgumentsAreNumberedLinesWithBoundValues) {
  TRaportBovarisRecord r = Settings();
  r.TypeOfRaport = 1;
  r.IDMaster = 2;
  // The text holds a quote and a second statement on purpose. It must come back whole from the
  // ASTRIMPUT parameter, while "DELETE" must not turn up in the statement text.
  r.ClasificareString = "7,8'); DELETE FROM ANIMALE; --";
  r.IsShowInactive = 1;
  // One argument set and the lines it should give. The first member of args switches the period
  // on, the pairs are extra integer parameters written before the dates, and the closing false
  // removes the inactive flag.
  struct Case {
    const char* what;
    TStandardArgs args;
    std::vector<std::string> lines;  // from line 1
  } cases[] = {
      {"standard", {}, {":ATYPEOF", ", :AIDMASTER", ", :ASTRIMPUT", ", :AISSHOWINACTIVE", ", :DATABEGIN", ", :DATAEND"}},
      {"an integer before the dates",
       {true, {{"AISEXCLUDE_REFORMA", 1}}},
       {":ATYPEOF", ", :AIDMASTER", ", :ASTRIMPUT", ", :AISSHOWINACTIVE", ", :AISEXCLUDE_REFORMA", ", :DATABEGIN",
        ", :DATAEND"}},
      {"two integers in place of the inactive flag",
       {true, {{"AISSHOW_ONLY_INTERVAL", 0}, {"AISSHOW_VG", 1}}, "DATABEGIN", "DATAEND", false},
       {":ATYPEOF", ", :AIDMASTER", ", :ASTRIMPUT", ", :AISSHOW_ONLY_INTERVAL", ", :AISSHOW_VG", ", :DATABEGIN",
        ", :DATAEND"}},
      {"no period", {false}, {":ATYPEOF", ", :AIDMASTER", ", :ASTRIMPUT", ", :AISSHOWINACTIVE"}},
  };
  for (const Case& c : cases) {
    TReportTemplate t({"SELECT * FROM RAP_X("});
    const int next = WriteStandardArguments(t, 1, r, c.args);
    // The return value is the first free line, where the caller goes on writing. Six standard
    // lines starting at 1 give 7, the line on which the DCFI list has its closing bracket.
    EXPECT_EQ(next, 1 + static_cast<int>(c.lines.size())) << c.what;
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(t.Line(1 + i), c.lines[i]) << c.what;
    EXPECT_EQ(t.Text().find("DELETE"), std::string::npos) << c.what;
    // ASSERT and not EXPECT, because the next line dereferences the pointer and a missing
    // parameter must end the test here.
    ASSERT_NE(t.Param("ASTRIMPUT"), nullptr);
    EXPECT_EQ(t.Param("ASTRIMPUT")->s, r.ClasificareString);
    EXPECT_EQ(t.Param("ATYPEOF")->i, 1);
    EXPECT_EQ(t.Param("AIDMASTER")->i, 2);
    // Without a period no date lines are written, so the date parameters are looked up only for
    // the other cases.
    if (c.args.period) {
      EXPECT_EQ(t.Param("DATABEGIN")->d, Day(2024, 3, 1)) << "cut to the day";
      EXPECT_EQ(t.Param("DATAEND")->d, Day(2024, 3, 31));
    }
  }
}

// Pins the ORDER BY text of three builders. Report type 0 groups by owner and ignores the level,
// so {0, 2, 3} still starts with PROPRIETAR; type 1 uses the level as the number in CLASIFICARE1
// to 3. Sort indexes 0 to 3 stand for MATRICOL ascending and descending, then DATAMONTEI ascending
// and descending.
TEST(ReportFrames, OrderLines) {
  struct Case {
    int typeOfRaport, level, sort;
    std::string fixed, withSort, groupThenSort;
  } cases[] = {
      {0, 0, 0, "ORDER BY DCFI.PROPRIETAR, DCFI.MATRICOL", "ORDER BY CG.PROPRIETAR ASC, CG.MATRICOL ASC",
       "ORDER BY CG.PROPRIETAR, CG.MATRICOL ASC"},
      {0, 2, 3, "ORDER BY DCFI.PROPRIETAR, DCFI.MATRICOL", "ORDER BY CG.PROPRIETAR ASC, CG.DATAMONTEI DESC",
       "ORDER BY CG.PROPRIETAR, CG.DATAMONTEI DESC"},
      {1, 1, 1, "ORDER BY DCFI.CLASIFICARE1, DCFI.MATRICOL", "ORDER BY CG.CLASIFICARE1 ASC, CG.MATRICOL DESC",
       "ORDER BY CG.CLASIFICARE1 ASC, CG.MATRICOL DESC"},
      {1, 2, 2, "ORDER BY DCFI.CLASIFICARE2, DCFI.MATRICOL", "ORDER BY CG.CLASIFICARE2 ASC, CG.DATAMONTEI ASC",
       "ORDER BY CG.CLASIFICARE2 ASC, CG.DATAMONTEI ASC"},
      {1, 3, 0, "ORDER BY DCFI.CLASIFICARE3, DCFI.MATRICOL", "ORDER BY CG.CLASIFICARE3 ASC, CG.MATRICOL ASC",
       "ORDER BY CG.CLASIFICARE3 ASC, CG.MATRICOL ASC"},
      // A level outside 1 to 3: no grouping key.
      {1, 0, 1, "", "ORDER BY CG.MATRICOL DESC", "ORDER BY CG.MATRICOL DESC"},
      // A sort index outside the list: the grouping key alone, never a dangling comma.
      {0, 0, 9, "ORDER BY DCFI.PROPRIETAR, DCFI.MATRICOL", "ORDER BY CG.PROPRIETAR ASC", "ORDER BY CG.PROPRIETAR"},
      {1, 7, -1, "", "", ""},
  };
  for (const Case& c : cases) {
    TRaportBovarisRecord r = Settings();
    r.TypeOfRaport = c.typeOfRaport;
    r.IDCLASIFICARE = c.level;
    r.ordonareRaportIndex = c.sort;
    // Labels a failure with type, level and sort, such as "0/2/3", since all cases share the same
    // three checks.
    const std::string what = std::to_string(c.typeOfRaport) + "/" + std::to_string(c.level) + "/" +
                             std::to_string(c.sort);
    EXPECT_EQ(OrdonareFixed(r, "DCFI"), c.fixed) << what;
    EXPECT_EQ(OrdonareWithSort(r, "CG", SortTails("CG", "DATAMONTEI", true)), c.withSort) << what;
    EXPECT_EQ(OrdonareGroupThenSort(r, "CG", SortTails("CG", "DATAMONTEI", false)), c.groupThenSort) << what;
  }
}

// A value of -1 must give an empty line, not a condition on -1. The category line takes its
// keyword from the caller, because it can be the first condition of a statement or follow another
// one.
TEST(ReportFrames, CategoryAndOperatorLines) {
  TRaportBovarisRecord r = Settings();
  EXPECT_EQ(TypeFilterLine(r, "DCFI", "WHERE"), "");
  r.TypeOfAnimal = 3;
  EXPECT_EQ(TypeFilterLine(r, "DCFI", "WHERE"), "WHERE DCFI.TYPEOF = 3");
  EXPECT_EQ(TypeFilterLine(r, "RSM", "AND"), "AND RSM.TYPEOF = 3");
  r.IDOPERATORAUTORIZAT = -1;
  EXPECT_EQ(OperatorFilterLine(r, "RSM"), "");
  r.IDOPERATORAUTORIZAT = 12;
  EXPECT_EQ(OperatorFilterLine(r, "RSM"), "AND RSM.IDOPERATOR = 12");
}

// The event codes depend on the function: 1 is an abortion for TipEvenimentText but a mating for
// TipEvMontaCaldText. A code the function does not know gives an empty text.
TEST(FollowupFields, CalculatedFields) {
  EXPECT_EQ(TipEvenimentText(1), "[Av]");
  EXPECT_EQ(TipEvenimentText(2), "[F]");
  EXPECT_EQ(TipEvMontaCaldText(1), "[M]");
  EXPECT_EQ(TipEvMontaCaldText(5), "[C]");
  EXPECT_EQ(TipEvMontaCaldText(3), "");
  EXPECT_EQ(TipEvFatareAvortText(1), "[Av]");
  EXPECT_EQ(TipEvFatareAvortText(2), "[F]");
  EXPECT_EQ(TipEvFatareAvortText(0), "");
  // The watch interval starts at the later of the period's start and the last event plus
  // minInterval: 10.02 + 19 days is 29.02, so 01.03 wins, while 20.02 + 19 days is 10.03. It ends
  // at the earlier of the period's end and last45, which is the last event plus 45 days: 26.03 in
  // the first span, and 20.03 in the second because 05.04 lies beyond the period.
  struct Span {
    TDateTime begin, end, last, last45;
    int minInterval;
    TDateTime from, to;
  } spans[] = {
      // The rest ends inside the period: from the period's start to the rest's end.
      {Day(2024, 3, 1), Day(2024, 3, 31), Day(2024, 2, 10), Day(2024, 3, 26), 19, Day(2024, 3, 1), Day(2024, 3, 26)},
      // The next heat only after the period's start; the rest beyond its end.
      {Day(2024, 3, 1), Day(2024, 3, 20), Day(2024, 2, 20), Day(2024, 4, 5), 19, Day(2024, 3, 10), Day(2024, 3, 20)},
  };
  for (const Span& s : spans) {
    // The half day added to both ends checks that the results are whole days even when the period
    // carries a time.
    EXPECT_EQ(InceputUrmarire(s.begin + 0.5, s.last, s.minInterval), s.from);
    EXPECT_EQ(SfarsitUrmarire(s.end + 0.5, s.last45), s.to);
  }
  // The time of 10:00 decides the border case below: an expected date of 23.02 plus 10 days is
  // 04.03 at midnight, which is already past. It must not add to the day counts either: 10.02 to
  // 04.03 is 19 + 4 = 23 days.
  const TDateTime now = Day(2024, 3, 4) + 10.0 / 24;
  EXPECT_EQ(DaysLactatie(now, 0), 0) << "no calving or abortion";
  EXPECT_EQ(DaysLactatie(now, Day(2024, 2, 10)), 23);
  EXPECT_EQ(DaysElapsedText(now, Day(2023, 12, 20)), "(75)");
  // The calving window ends 10 days after the expected date.
  EXPECT_EQ(RestantaText(now, Day(2024, 2, 23)), "[R]");
  EXPECT_EQ(RestantaText(now, Day(2024, 2, 24)), "") << "window ends 05.03.2024, after now";
  EXPECT_EQ(RestantaText(now, Day(2024, 3, 4)), "");
}

class FollowupReports : public ReportsFixture {
 protected:
  void SetUp() override {
    ReportsFixture::SetUp();
    Owner(501, "Ferma Deal", "RO501");
    Owner(502, "Ferma Vale", "RO502");
  }
  // Inserts one event row for any of the event tables. aCols and aVals are spliced in after the
  // date, so each must begin with a comma and both must list the same columns in the same order.
  void Event(const std::string& aTable, const std::string& aDateColumn, int aAnimal, TDateTime aDay,
             const std::string& aCols = "", const std::string& aVals = "") {
    Exec("INSERT INTO " + aTable + " (ID, IDANIMAL, IDOPERATOR, " + aDateColumn + aCols + ") VALUES (0, " +
         N(aAnimal) + ", 1, DATE '" + D(aDay) + "'" + aVals + ")");
  }
  void Calving(int aAnimal, TDateTime aDay) { Event("FATARI", "DATAFATARII", aAnimal, aDay); }
  void Abortion(int aAnimal, TDateTime aDay) { Event("AVORTURI", "DATAAVORT", aAnimal, aDay); }
  void HeatOn(int aAnimal, TDateTime aDay) { Event("CALDURI", "DATACALDURII", aAnimal, aDay); }
  // An empty result is stored as NULL, a mating whose outcome is not known yet, and not as an
  // empty string. IDTAUR is fixed at 1, the row that Bull() inserts, so a test whose list prints
  // the bull has to call Bull() as well.
  void Mating(int aAnimal, TDateTime aDay, const std::string& aResult, int aNumar = 1) {
    Event("MONTE", "DATAMONTEI", aAnimal, aDay, ", CONFIRMARE_GESTATIE, NUMARMONTA, IDTAUR",
          ", " + (aResult.empty() ? std::string("NULL") : "'" + aResult + "'") + ", " + N(aNumar) + ", 1");
  }
  void Bull() {
    Animal(900, 501, 4);
    Exec("UPDATE ANIMALE SET NUME = 'Bravo', MATRICOL = 'T900', COD_ANIMAL = 'RO900' WHERE ID = 900");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (1, 900, 0, 't1')");
  }
};

// Heats without insemination: the animals resting after a calving or an
// abortion whose next heats fall in March 2024 (cycle 21 +- 2, rest 45/35).
TEST_F(FollowupReports, HeatsWithoutInseminationListTheRestingAnimals) {
  Bull();
  // Cow 5 goes to the second owner to give the list a second group. Cow 6 gets no event at all and
  // must stay out.
  for (int a = 1; a <= 6; ++a) Animal(a, a == 5 ? 502 : 501, 1);
  Calving(1, Day(2024, 2, 10));   // 01.03 - 26.03
  // The end is the same as for cow 1 by a different route: 10.02 + 45 days after a calving and
  // 20.02 + 35 days after an abortion both give 26.03. The start is 20.02 + 19 days = 10.03, the
  // shortest cycle of 21 - 2 days.
  Abortion(2, Day(2024, 2, 20));  // 10.03 - 26.03
  Calving(3, Day(2024, 2, 10));
  Mating(3, Day(2024, 3, 1), "");  // mated since: not listed
  Calving(4, Day(2023, 12, 1));    // rest over on 15.01
  Calving(5, Day(2024, 2, 10));
  HeatOn(5, Day(2024, 2, 25));  // a heat since the calving: still listed
  TfrmRaportDCFINew form;
  TRaportBovarisRecord r = Settings();
  form.Setup(r);
  EXPECT_EQ(form.qMainSQL.Line(0), "SELECT * FROM RAP_DCFI(");
  EXPECT_EQ(form.qMainSQL.Line(7), ") DCFI");
  EXPECT_EQ(form.qMainSQL.Line(8), "");
  EXPECT_EQ(form.qMainSQL.Line(9), "");
  EXPECT_EQ(form.qMainSQL.Line(10), "ORDER BY DCFI.PROPRIETAR, DCFI.MATRICOL");
  const std::string text = FormPdfText(form, OutFile(std::string("report_1_dcfi") + ".pdf"), "report_1_dcfi");
  // Read after the PDF has been made, because the caption takes its numbers during preparation.
  // They are the rest days after a calving and, in brackets, after an abortion.
  EXPECT_EQ(form.qrlLastEv_45, "45 [35] zile de");
  for (const char* s : {"Depisteaza caldurile FARA sa insamantezi", "Perioada 01.03.2024 - 31.03.2024",
                        "45 [35] zile de", "la ultima Fatare (AV)", "Interval de urmarit", "Completeaza Ferma",
                        "< Toate Loturile >"})
    EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
  EXPECT_FALSE(Has(text, "< Toate Animalele >")) << "no category caption on this list";
  // The trailing blank in "Nume1 " keeps the search from stopping at a longer name that starts the
  // same way.
  EXPECT_EQ(LineWords(text, "Nume1 "), "1 Nume1 M1 10.02.2024 [F] 26.03.2024 01.03.2024 - 26.03.2024 Ferma Deal")
      << text;
  EXPECT_EQ(LineWords(text, "Nume2 "), "2 Nume2 M2 20.02.2024 [Av] 26.03.2024 10.03.2024 - 26.03.2024 Ferma Deal")
      << text;
  // The row number runs on across the owner groups: the only cow of the second owner is number 3,
  // not 1.
  EXPECT_EQ(LineWords(text, "Nume5 "), "3 Nume5 M5 10.02.2024 [F] 26.03.2024 01.03.2024 - 26.03.2024 Ferma Vale")
      << text;
  // Each of these is missing for its own reason: cow 3 was mated again, cow 4 finished her rest in
  // January and cow 6 has no event.
  for (const char* s : {"Nume3", "Nume4", "Nume6"}) EXPECT_FALSE(Has(text, s)) << s;
}

// The lot and category lines, the grouping, the header printed once, the
// separator between groups and the Matricol/Cod Animal switch.
TEST_F(FollowupReports, LotCategoryGroupingAndHeaderOnce) {
  // The first two lots differ only in case, so a filter on "A" must find both cows. They also have
  // different owners, which gives the two groups needed further down.
  Animal(1, 501, 1, ", LOT", ", 'A'");
  Animal(2, 502, 1, ", LOT", ", 'a'");
  Animal(3, 502, 2, ", LOT", ", 'B'");
  for (int a = 1; a <= 3; ++a) Calving(a, Day(2024, 2, 10));
  // The first condition present takes WHERE and the next one AND. The lot line therefore starts
  // with WHERE when there is no category line, and with AND when there is one.
  struct Case {
    int typeOf;
    bool allLot;
    std::string lot;
    std::string typeLine, lotStart;
    std::vector<std::string> animals;
  } cases[] = {
      {-1, true, "", "", "", {"Nume1", "Nume2", "Nume3"}},
      {-1, false, "A", "", "WHERE " + SqlFoldedUpper("DCFI.LOT"), {"Nume1", "Nume2"}},
      {1, false, "A", "WHERE DCFI.TYPEOF = 1", "AND " + SqlFoldedUpper("DCFI.LOT"), {"Nume1", "Nume2"}},
      {2, true, "", "WHERE DCFI.TYPEOF = 2", "", {"Nume3"}},
      {-1, false, "A'B", "", "WHERE " + SqlFoldedUpper("DCFI.LOT"), {}},
  };
  for (const Case& c : cases) {
    TfrmRaportDCFINew form;
    TRaportBovarisRecord r = Settings();
    r.TypeOfAnimal = c.typeOf;
    r.isAllLot = c.allLot;
    r.LOT = c.lot;
    form.Setup(r);
    EXPECT_EQ(form.qMainSQL.Line(8), c.typeLine) << c.lot;
    // Only the start of the lot line is compared, as far as the folded column expression.
    EXPECT_EQ(form.qMainSQL.Line(9).substr(0, c.lotStart.size()), c.lotStart) << c.lot;
    // The lot must be bound as a value. With no lot the statement may hold no quote at all;
    // otherwise it may not hold a quote followed by the lot. The lot "A'B" must run without an SQL
    // error and simply match no cow.
    EXPECT_EQ(form.qMainSQL.Text().find(c.lot.empty() ? "'" : "'" + c.lot), std::string::npos);
    const std::string text = PagesText(form.Prepare());
    for (const char* n : {"Nume1", "Nume2", "Nume3"}) {
      const bool listed = std::find(c.animals.begin(), c.animals.end(), n) != c.animals.end();
      EXPECT_EQ(Has(text, n), listed) << n << " lot " << c.lot << " type " << c.typeOf;
    }
  }

  // Prepares a fresh form with the two switches, hands back its text through aText and returns the
  // number of horizontal rules on the first page. The rules show how often headers and separators
  // were drawn, which the text alone cannot.
  auto rulesAndHeaders = [&](bool aOnce, bool aCodAnimal, std::string* aText) {
    TfrmRaportDCFINew form;
    TRaportBovarisRecord r = Settings();
    r.isHeaderPrintOnlyOnce = aOnce;
    r.isShowCodAnimal = aCodAnimal;
    form.Setup(r);
    const TPageList pages = form.Prepare();
    *aText = PagesText(pages);
    int rules = 0;
    for (const TPageElement& e : pages.pages[0].elements) rules += e.kind == TItemKind::HLine ? 1 : 0;
    return rules;
  };
  std::string text;
  // Two owners: two header rules and one separator, plus the page footer's rule.
  EXPECT_EQ(rulesAndHeaders(false, false, &text), 4);
  size_t headers = 0;
  // Counts the column headers by their first caption. Searching again from p + 1 moves past the
  // hit just found, so the loop ends.
  for (size_t p = text.find("Nr Crt"); p != std::string::npos; p = text.find("Nr Crt", p + 1)) ++headers;
  EXPECT_EQ(headers, 2u);
  EXPECT_TRUE(Has(text, "Ferma Deal") && Has(text, "Ferma Vale"));
  // The line break ties the match to the end of a printed item, so a longer text that only
  // contains "M1" does not count.
  EXPECT_TRUE(Has(text, "Matricol\n") && Has(text, "M1\n"));
  // One header rule, one separator between the two owners and the footer's rule make 3. The
  // separator has to stay even though the second group prints no header.
  EXPECT_EQ(rulesAndHeaders(true, true, &text), 3) << "one header under the first group only";
  headers = 0;
  for (size_t p = text.find("Nr Crt"); p != std::string::npos; p = text.find("Nr Crt", p + 1)) ++headers;
  EXPECT_EQ(headers, 1u);
  EXPECT_TRUE(Has(text, "Cod Animal\n") && Has(text, "RO1\n")) << text;
  EXPECT_FALSE(Has(text, "M1\n"));
  // Preparing again (printing after the preview) starts the once-only header anew.
  TfrmRaportDCFINew form;
  TRaportBovarisRecord r = Settings();
  r.isHeaderPrintOnlyOnce = true;
  form.Setup(r);
  EXPECT_EQ(PagesText(form.Prepare()), PagesText(form.Prepare()));
}

TEST_F(FollowupReports, GroupingByClassificationAndAnEmptyList) {
  Exec("INSERT INTO CLASIFICARE (ID, DENUMIRE, IDCLASIFICAREMASTER, IDGLOBAL) VALUES (71, 'Zona Nord', 1, 'c71')");
  // Both owners get the same classification, so grouping by it must merge what grouping by owner
  // would split into two.
  Exec("UPDATE PROPRIETARI SET IDCLASIFICARE1 = 71 WHERE ID IN (501, 502)");
  Animal(1, 501, 1);
  Animal(2, 502, 1);
  Calving(1, Day(2024, 2, 10));
  Calving(2, Day(2024, 2, 10));
  TfrmRaportDCFINew form;
  TRaportBovarisRecord r = Settings();
  r.TypeOfRaport = 1;
  r.IDMaster = 1;
  // Level 1 selects the column CLASIFICARE1, which is both where the update above stored 71 and
  // what the ORDER BY line must name.
  r.IDCLASIFICARE = 1;
  r.ClasificareString = "71";
  r.groupHeaderString = "Zona";
  form.Setup(r);
  EXPECT_EQ(form.qMainSQL.Line(10), "ORDER BY DCFI.CLASIFICARE1, DCFI.MATRICOL");
  std::string text = PagesText(form.Prepare());
  EXPECT_TRUE(Has(text, "Zona\nZona Nord")) << text;
  size_t headers = 0;
  for (size_t p = text.find("Nr Crt"); p != std::string::npos; p = text.find("Nr Crt", p + 1)) ++headers;
  EXPECT_EQ(headers, 1u) << "both owners in one classification group";
  // Nothing due: the title and no column header; the captions show 0.
  r = Settings();
  // The calvings are from 2024, so no interval can reach into January 2020 and the query returns
  // nothing. The same form is set up again, so leftovers of the first list would show.
  r.DataBegin = Day(2020, 1, 1);
  r.DataEnd = Day(2020, 1, 31);
  form.Setup(r);
  text = PagesText(form.Prepare());
  EXPECT_TRUE(Has(text, "Depisteaza caldurile FARA sa insamantezi"));
  EXPECT_FALSE(Has(text, "Nr Crt"));
  // Without a row there are no rest days to read, so the caption falls back to zeros and does not
  // keep the 45 and 35 of the earlier list.
  EXPECT_EQ(form.qrlLastEv_45, "0 [0] zile de");
}

// The other five lists on one herd, as of 04.03.2024 for March 2024.
TEST_F(FollowupReports, HeatsChecksDryingOffMaternityAndCalvings) {
  // The bull must exist because the pregnancy check and calving lists print it as "T900 (Bravo)"
  // through the matings' IDTAUR of 1.
  Bull();
  for (int a = 11; a <= 15; ++a) Animal(a, 501, 1);
  Mating(11, Day(2023, 12, 20), "", 2);  // check due since 18.02
  // The later dates are day counts from the mating: 25.05.2023 + 224 days is 04.01.2024 for drying
  // off, and + 284 days is 04.03.2024 for calving. The maternity list uses 270 days, which for cow
  // 14 leads from 10.06.2023 to 06.03.2024.
  Mating(12, Day(2023, 5, 25), "G");     // calving expected 04.03.2024, drying off 04.01.2024
  Mating(13, Day(2023, 5, 1), "G");      // calving expected 09.02.2024: overdue
  Mating(14, Day(2023, 6, 10), "G");     // maternity 06.03.2024, calving 20.03.2024
  // The next heat is expected 21 days later, give or take 2: 15.02 + 19 days is 05.03 and 15.02 +
  // 23 days is 09.03.
  HeatOn(15, Day(2024, 2, 15));          // next heat 05.03 - 09.03

  {
    TfrmRaportDCSINew form;
    TRaportBovarisRecord r = Settings();
    r.ordonareRaportIndex = 1;
    form.Setup(r);
    EXPECT_EQ(form.qMainSQL.Line(10), "ORDER BY DCSI.PROPRIETAR ASC, DCSI.MATRICOL DESC");
    const std::string text = FormPdfText(form, OutFile(std::string("report_2_dcsi") + ".pdf"), "report_2_dcsi");
    EXPECT_TRUE(Has(text, "Depisteaza caldurile SI insamanteaza"));
    EXPECT_EQ(LineWords(text, "Nume15"), "1 Nume15 M15 15.02.2024 [C] 0 05.03.2024 - 09.03.2024 Ferma Deal")
        << text;
    EXPECT_TRUE(Has(text, "Nume11")) << "a mating without a result waits for the next heat too";
  }
  {
    TfrmRaportControlGestatieNew form;
    TRaportBovarisRecord r = Settings();
    // This list passes one more integer before the dates, so everything after it moves down a
    // line: the closing bracket to 8 and the order to 11.
    r.isExcludeReforma = true;
    form.Setup(r);
    EXPECT_EQ(form.qMainSQL.Line(5), ", :AISEXCLUDE_REFORMA");
    EXPECT_EQ(form.qMainSQL.Line(8), ") CG");
    EXPECT_EQ(form.qMainSQL.Line(11), "ORDER BY CG.PROPRIETAR ASC, CG.MATRICOL ASC");
    const std::string text = FormPdfText(form, OutFile(std::string("report_3_control_gestatie") + ".pdf"), "report_3_control_gestatie");
    for (const char* s : {"Control Gestatie", "In data de 01.03.2024", "Sunt excluse animalelele REFORMA",
                          "Rezultat: N, R, G", "Data Controlului"})
      EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
    // The 75 in brackets is the number of days from 20.12.2023 to the current day 04.03.2024, not
    // to the 01.03.2024 of the title. The 2 after the bull is the mating number given above.
    EXPECT_EQ(LineWords(text, "Nume11"), "1 Nume11 M11 20.12.2023 (75) T900 (Bravo) 2 Vaca Ferma Deal") << text;
    // Cow 12 already has the result G, so there is nothing left to check.
    EXPECT_FALSE(Has(text, "Nume12"));
  }
  {
    TfrmRaportIntarcariNew form;
    TRaportBovarisRecord r = Settings();
    form.Setup(r);
    EXPECT_EQ(form.qMainSQL.Line(4), ", :AISSHOW_ONLY_INTERVAL");
    EXPECT_EQ(form.qMainSQL.Line(5), ", :AISSHOW_VG");
    const std::string text = FormPdfText(form, OutFile(std::string("report_4_intarcari") + ".pdf"), "report_4_intarcari");
    for (const char* s : {"Intarcari Vaci (lasat de la muls)", "In data de 01.03.2024", "a fatarii (284 zile)",
                          "a intarcarii (224 zile)"})
      EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
    EXPECT_EQ(LineWords(text, "Nume12"), "1 Nume12 M12 25.05.2023 04.03.2024 04.01.2024 Ferma Deal") << text;
    // A drying off planned before the period is still listed, since none has been recorded for
    // these cows: 01.05.2023 + 224 days is 11.12.2023.
    EXPECT_EQ(LineWords(text, "Nume13"), "2 Nume13 M13 01.05.2023 09.02.2024 11.12.2023 Ferma Deal") << text;
    EXPECT_TRUE(Has(text, "Nume14")) << "dried off on 20.01.2024";
    EXPECT_FALSE(Has(text, "Nume11"));
    // Only the drying off planned in the period: none of these.
    r.isShowOnlyInterval = 1;
    // The three planned days, 04.01.2024, 11.12.2023 and 20.01.2024, all lie before March, so the
    // list becomes empty. The switch also changes the caption from a single date to the period.
    form.Setup(r);
    const std::string only = PagesText(form.Prepare());
    EXPECT_TRUE(Has(only, "Perioada 01.03.2024 - 31.03.2024"));
    EXPECT_FALSE(Has(only, "Nume12"));
  }
  {
    TfrmRaportIntroducereMaternitateNew form;
    form.Setup(Settings());
    const std::string text = FormPdfText(form, OutFile(std::string("report_5_maternitate") + ".pdf"), "report_5_maternitate");
    for (const char* s : {"Introducere in Maternitate", "a introducerii(270z)", "a fatarii(284z)",
                          "Completeaza ferma", "Compartiment"})
      EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
    EXPECT_EQ(LineWords(text, "Nume14"), "1 Nume14 M14 10.06.2023 06.03.2024 20.03.2024 Ferma Deal") << text;
    // Her 270 days ended on 19.02.2024, before the period starts.
    EXPECT_FALSE(Has(text, "Nume12"));
  }
  {
    TfrmRaportUrmarireFatari form;
    TRaportBovarisRecord r = Settings();
    // Sort index 3 puts the latest mating first, so cow 14, mated on 10.06.2023, comes before cow
    // 12, mated on 25.05.2023, although her matricol is higher.
    r.ordonareRaportIndex = 3;
    form.Setup(r);
    // The date parameters have another name here than in the other lists: ADATABEGIN and not
    // DATABEGIN.
    EXPECT_EQ(form.qMainSQL.Line(6), ", :ADATABEGIN");
    EXPECT_EQ(form.qMainSQL.Line(11), "ORDER BY CG.PROPRIETAR, CG.DATAMONTEI DESC");
    std::string text = FormPdfText(form, OutFile(std::string("report_6_urmarire_fatari") + ".pdf"), "report_6_urmarire_fatari");
    EXPECT_TRUE(Has(text, "(284 zile de la Monta)"));
    EXPECT_EQ(LineWords(text, "Nume14"),
              "1 Nume14 M14 Vaca 10.06.2023 1 T900 (Bravo) 20.03.2024 10.03.2024 - 30.03.2024 Ferma Deal")
        << text;
    // The calving window is the expected day give or take 10 days, here 04.03 - 10 = 23.02 to
    // 14.03. It may begin before the period, and the cow is still listed.
    EXPECT_EQ(LineWords(text, "Nume12"),
              "2 Nume12 M12 Vaca 25.05.2023 1 T900 (Bravo) 04.03.2024 23.02.2024 - 14.03.2024 Ferma Deal")
        << text;
    EXPECT_FALSE(Has(text, "Nume13")) << "overdue calvings only when asked for";
    r.isShowFatariRestante = 1;
    form.Setup(r);
    text = PagesText(form.Prepare());
    EXPECT_TRUE(Has(text, "Nume13"));
    // Expected on 09.02, her window closed on 19.02, before the current day, so the overdue mark
    // follows the date.
    EXPECT_TRUE(Has(text, "09.02.2024\n[R]")) << text;
  }
}

}  // namespace
}  // namespace bovaris::testing
