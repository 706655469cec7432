// Top lactations: the values at a day of lactation, the work rows and the report.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "desktop/reports/top_lactations.h"
#include "desktop/reports/report_windows.h"
#include "desktop/reports/tests/reports_fixture.h"

namespace bovaris::testing {
namespace {

// Both averages are fixed at 3.1 and 4.1, away from the percentages the tests pass in, so a result
// shows whether an average was carried over or worked out anew. Protein comes before fat in both
// the quantities and the percentages.
TLactationControl Control(int aDay, double aCumMilk, double aCumProt, double aCumFat, double aDaily,
                          double aProtPct, double aFatPct) {
  TLactationControl c;
  c.daysElapsedPartial = aDay;
  c.milkPartial = aCumMilk;
  c.proteinPartial = aCumProt;
  c.fatPartial = aCumFat;
  c.proteinPercentAverage = 3.1;
  c.fatPercentAverage = 4.1;
  c.dailyMilk = aDaily;
  c.proteinPercent = aProtPct;
  c.fatPercent = aFatPct;
  return c;
}

TEST(TopLactationsAtDay, InterpolationCases) {
  const auto c90 = Control(90, 2700, 90, 110, 30, 3.0, 4.0);
  const auto c110 = Control(110, 3300, 100, 130, 25, 3.2, 4.4);
  // Day 100 between controls on days 90 and 110: ten days of the later control's milk.
  auto v = LactationAtDay(100, c90, c110);
  // The daily 25 of day 110 is used, not the 30 of day 90. That gives milk 2950, protein 90 + 8 =
  // 98 and fat 110 + 11 = 121, and the percentages follow from these new totals: about 3.32 and
  // 4.10, not the stored averages.
  ASSERT_TRUE(v);
  EXPECT_DOUBLE_EQ(v->milk, 2700 + 10 * 25);
  EXPECT_DOUBLE_EQ(v->protein, 90 + 3.2 * 10 * 25 / 100);
  EXPECT_DOUBLE_EQ(v->fat, 110 + 4.4 * 10 * 25 / 100);
  EXPECT_DOUBLE_EQ(v->proteinPercent, v->protein * 100 / v->milk);
  EXPECT_DOUBLE_EQ(v->fatPercent, v->fat * 100 / v->milk);
  // A control exactly on the day: its values and average percentages unchanged.
  v = LactationAtDay(90, c90, c110);
  ASSERT_TRUE(v);
  // The later control is passed as well but has no effect, because the day needs no added milk.
  EXPECT_DOUBLE_EQ(v->milk, 2700);
  EXPECT_DOUBLE_EQ(v->proteinPercent, 3.1);
  EXPECT_DOUBLE_EQ(v->fatPercent, 4.1);
  // The last control on day 95 and none later: day 95's quantities, nothing added.
  const auto c95 = Control(95, 2850, 95, 114, 30, 3.0, 4.0);
  v = LactationAtDay(100, c95, std::nullopt);
  ASSERT_TRUE(v);
  // 95 + 10 reaches past 100, so the lactation takes part. Only the quantities stay as they were:
  // the percentages are still divided out again, here 95 x 100 / 2850.
  EXPECT_DOUBLE_EQ(v->milk, 2850);
  EXPECT_DOUBLE_EQ(v->fat, 114);
  // The last control on day 89 (89 + 10 below 100) or none before: left out.
  EXPECT_FALSE(LactationAtDay(100, Control(89, 1, 1, 1, 1, 1, 1), std::nullopt));
  // 90 + 10 equals 100, the last gap still accepted when no later control exists.
  EXPECT_TRUE(LactationAtDay(100, Control(90, 1, 1, 1, 1, 1, 1), std::nullopt));
  // A later control alone gives no cumulative quantity to start from.
  EXPECT_FALSE(LactationAtDay(100, std::nullopt, c110));
}

TEST(TopLactationsReport, OrderClausesAndTexts) {
  // Even positions sort descending and odd ones ascending. The column number is not the position:
  // 4 is the fat percentage in NUMERIC5, 9 the protein percentage in NUMERIC4. Positions outside
  // 0..9 give empty text, not an error.
  EXPECT_EQ(TRaportTopLactatii::OrderClause(0), "ORDER BY T.NUMERIC1 DESC");
  EXPECT_EQ(TRaportTopLactatii::OrderClause(4), "ORDER BY T.NUMERIC5 DESC");
  EXPECT_EQ(TRaportTopLactatii::OrderClause(9), "ORDER BY T.NUMERIC4 ASC");
  EXPECT_EQ(TRaportTopLactatii::OrderText(4), "Procent Grasime (descrescator)");
  EXPECT_EQ(TRaportTopLactatii::OrderClause(10), "");
  EXPECT_EQ(TRaportTopLactatii::OrderText(-1), "");
}

// Builds lactations whose values at day 100 can be worked out by hand. Quantities are derived from
// the milk and one fat percentage, so interpolating never changes that percentage.
class TopLactations : public ReportsFixture {
 protected:
  // A lactation with controls (day, cumulative milk, fat %) of an animal.
  void Lactation(int aId, int aAnimal, int aNr, int aTypeOfMaster,
                 std::initializer_list<std::tuple<int, double, double>> aControls) {
    Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, TYPEOFMASTEREVENT, IDGLOBAL) VALUES (" +
         N(aId) + ", " + N(aAnimal) + ", " + N(aNr) + ", DATE '2023-09-01', " + N(aTypeOfMaster) + ", 'l" + N(aId) + "')");
    int n = 0;
    for (const auto& [day, milk, fat] : aControls) {
      // Control IDs are the lactation ID times 100 plus a running number: lactation 11 gets 1101
      // and 1102. They stay unique while a lactation has fewer than 100 controls.
      const std::string id = N(aId * 100 + ++n);
      Exec("INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT, IDGLOBAL) VALUES (" + id + ", " +
           N(aId) + ", 1, DATE '2023-12-01', 'ld" + id + "')");
      // Day 90 with 2700 of milk at 4 % stores 108 of fat and 81 of protein. The control's own
      // milk is 20 throughout, which is the rate added per day when this control is the later one.
      Exec("UPDATE LACTATIEDETAILS SET DAYSELAPSEDPARTIAL = " + N(day) + ", CANTITATELAPTEPARTIAL = " +
           std::to_string(milk) + ", CANTITATEGRASIMEPARTIAL = " + std::to_string(milk * fat / 100) +
           ", CANTITATEPROTEINEPARTIAL = " + std::to_string(milk * 0.03) + ", PROCENTGRASIMEMEDIU = " +
           std::to_string(fat) + ", PROCENTPROTEINEMEDIU = 3, CANTITATE = 20, PROCENTGRASIME = " +
           std::to_string(fat) + ", PROCENTPROTEINE = 3 WHERE ID = " + id);
    }
  }
  // At day 100 owner 501 is left with lactation 11 (2900 at 4 %) and lactation 12 (3500 at 5 %).
  // Lactation 13 is selected but yields no values, since 80 + 10 is below 100. Master events 11
  // and 13 print as [Av] and [F].
  void Herd() {
    Owner(501, "Ferma Unu", "RO501");
    Owner(502, "Ferma Doi", "RO502");
    Animal(1, 501, 1);
    Animal(2, 501, 1);
    Animal(3, 501, 1);
    Animal(4, 502, 1);
    Lactation(11, 1, 1, 13, {{90, 2700, 4.0}, {110, 3100, 4.0}});  // 2700 + 10 x 20
    Lactation(12, 2, 2, 11, {{100, 3500, 5.0}});                    // on the day
    Lactation(13, 3, 1, 13, {{80, 1000, 3.0}});                     // ended too early
    Lactation(14, 4, 1, 13, {{100, 9000, 3.0}});                    // other owner
  }
};

TEST_F(TopLactations, ComputeWritesOneRowPerLactationOfTheChosenOwner) {
  Herd();
  TTopLactatiiModel model;
  model.Setup(&module->ibtrRead());
  model.lists.SetGrupare(false);
  // ownerIndex is a position in the list, not an ID, so the owner has to be looked up first.
  for (size_t o = 0; o < model.lists.owners.size(); ++o)
    if (model.lists.owners[o].id == 501) model.lists.ownerIndex = static_cast<int>(o);
  model.cbOrderBy = 4;
  int steps = 0;
  const TRaportCustomData d = model.Compute([&](int, int) { ++steps; });
  // Lactation 13 counts as a step although it writes no row: progress follows the selected
  // lactations, while the row count below is 2.
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(d.ValueInteger1, 100);
  // Zero stands for no limit here and for any lactation number in ValueInteger4, whatever
  // edTopLines and edNrLactatie hold.
  EXPECT_EQ(d.ValueInteger2, 0);
  EXPECT_EQ(d.ValueInteger3, 4);
  EXPECT_EQ(d.ValueInteger4, 0);
  EXPECT_TRUE(d.ValueBoolean1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE TYPEOF = 20 AND IDOPERATOR = 1"), 2);
  // INTEGER2 holds the lactation ID. The cast turns the stored number into the whole number that
  // QueryInt reads.
  EXPECT_EQ(QueryInt("SELECT CAST(NUMERIC1 AS INTEGER) FROM TEMP_TABLE WHERE TYPEOF = 20 AND INTEGER2 = 11"), 2900);

  TRaportTopLactatii report;
  // The data must be in place before Setup, which builds the title and the query from it.
  report.internalCustomData = d;
  report.Setup();
  EXPECT_EQ(report.ReportTitle, "Top Lactatii la 100 zile");
  const std::string file = OutFile("top.pdf");
  ASSERT_TRUE(WriteReportPdf(report.Prepare(), file, report.ReportTitle));
  SavePdfFirstPage(file, "report_97_top_lactatii");
  const std::string text = PdfText(file);
  for (const char* s : {"Top Lactatii la 100 zile", "Criterii de selectie aplicate:", "Oricare lactatie.",
                        "Doar animalele active la data raportului.", "Toate rezultatele.",
                        "Procent Grasime (descrescator)", "Nume2", "[Av]", "[F]", "2 900.00 Kg", "3 500.00 Kg"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  // Text positions stand for the printed order: the lactation with 5 % has to come before the one
  // with 4 %.
  EXPECT_LT(text.find("Nume2"), text.find("Nume1")) << "highest fat percentage first";
  EXPECT_EQ(text.find("Nume4"), std::string::npos);

  // The second lactation only, the first line only.
  model.rgLactatieNumber = 1;
  // The number counts only together with rgLactatieNumber = 1, and edTopLines only with
  // rgFilterResult = 1. Lactation 12 is the sole one numbered 2, so Nume1 must vanish.
  model.edNrLactatie = 2;
  model.rgFilterResult = 1;
  model.edTopLines = 1;
  // A second run needs no clean-up, as Compute deletes the operator's earlier rows first. The same
  // report object then takes the new data through another Setup.
  report.internalCustomData = model.Compute();
  report.Setup();
  const std::string second = PagesText(report.Prepare());
  EXPECT_NE(second.find("Doar lactatiile cu numarul 2."), std::string::npos);
  EXPECT_NE(second.find("Doar primele 1 rezultate."), std::string::npos);
  EXPECT_EQ(second.find("Nume1"), std::string::npos);
}

// "Exclude Animalele Inactive" leaves out a deleted animal's lactation; a
// 14-character tag fits its column and a long name wraps in its own.
TEST_F(TopLactations, InactiveAnimalsOnlyWhenAskedAndLongValuesInTheirColumns) {
  Herd();
  Animal(5, 501, 1);
  // The animal belongs to the chosen owner and its lactation has a control on day 100, so the
  // deletion date alone can keep it out.
  Exec("UPDATE ANIMALE SET DATASTERGERE = DATE '2024-01-10' WHERE ID = 5");
  Lactation(15, 5, 1, 13, {{100, 4000, 4.0}});
  Exec("UPDATE ANIMALE SET MATRICOL = 'RO123456789012', NUME = 'Bruna Mare Maramures' WHERE ID = 2");
  TTopLactatiiModel model;
  model.Setup(&module->ibtrRead());
  model.lists.SetGrupare(false);
  for (size_t o = 0; o < model.lists.owners.size(); ++o)
    if (model.lists.owners[o].id == 501) model.lists.ownerIndex = static_cast<int>(o);
  TRaportTopLactatii report;
  report.internalCustomData = model.Compute();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE TYPEOF = 20 AND IDOPERATOR = 1"), 2);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE TYPEOF = 20 AND INTEGER1 = 5"), 0);
  report.Setup();
  const TPageList pages = report.Prepare();
  EXPECT_EQ(ElementHolding(pages, "RO1234"), "RO123456789012") << "the tag on one line";
  EXPECT_EQ(ElementHolding(pages, "Bruna"), "Bruna Mare Maramures");
  ExpectTextsFitTheirColumns(pages);
  const std::string file = OutFile("top_long.pdf");
  ASSERT_TRUE(WriteReportPdf(pages, file, report.ReportTitle));
  SavePdfFirstPage(file, "report_97_long_values");
  // The switch acts while the work rows are selected, not in the report's query, so a new Compute
  // is needed before animal 5 can appear.
  model.ckExcludeInactive = false;
  report.internalCustomData = model.Compute();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE TYPEOF = 20 AND INTEGER1 = 5"), 1);
  report.Setup();
  EXPECT_NE(PagesText(report.Prepare()).find("Toate animalele."), std::string::npos);
}

// The report window, unlike the preview of the report forms, prints nothing for an empty result.
TEST_F(TopLactations, AnEmptyResultHasNoPage) {
  TTopLactatiiModel model;
  model.Setup(&module->ibtrRead());
  // No animal was added, so Compute returns its data without having written a row.
  TfrmRaportTopLactatii w(model.Compute());
  // The window lives on the stack; deleting itself on close would destroy it twice.
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.Setup();
  w.Preview();
  EXPECT_EQ(w.QRPreviewMain->PageCount(), 0);
  EXPECT_EQ(w.pLabel->text(), " Pagina 0 din 0");
  EXPECT_TRUE(w.bCancel->isEnabled()) << "an empty result enables the close buttons at once";
}

TEST_F(TopLactations, NoteAndPrintedByOnTheLastPageFromTheFirstPreparation) {
  Owner(501, "Ferma Unu", "RO501");
  // Seventy lactations are enough to fill more than one page, which the check on the page count
  // confirms before the pages are compared.
  for (int a = 1; a <= 70; ++a) {
    Animal(a, 501, 1);
    Lactation(100 + a, a, 1, 13, {{100, 1000.0 + a, 4.0}});
  }
  TTopLactatiiModel model;
  model.Setup(&module->ibtrRead());
  for (size_t o = 0; o < model.lists.owners.size(); ++o)
    if (model.lists.owners[o].id == 501) model.lists.ownerIndex = static_cast<int>(o);
  TRaportTopLactatii report;
  report.internalCustomData = model.Compute();
  report.Setup();
  // The note is set after Setup and before the only Prepare, so it must show without a second
  // preparation.
  report.cbOperatorNote = true;
  report.mOperatorNote = "De verificat lotul doi";
  const TPageList pages = report.Prepare();
  ASSERT_GE(pages.Count(), 2);
  for (int p = 0; p < pages.Count(); ++p) {
    std::string t;
    for (const std::string& s : pages.Texts(p)) t += s + "\n";
    const bool last = p == pages.Count() - 1;
    // Comparing the search result with last checks both sides at once: the text is on the last
    // page and on no earlier one.
    EXPECT_EQ(t.find("De verificat lotul doi") != std::string::npos, last) << p;
    EXPECT_EQ(t.find(" Printat de : Ion Pop") != std::string::npos, last) << p;
    EXPECT_NE(t.find("Pagina:"), std::string::npos) << p;
  }
}

}  // namespace
}  // namespace bovaris::testing
