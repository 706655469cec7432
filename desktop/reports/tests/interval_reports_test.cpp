// Calving interval, service period and age at the first mating with their
// group and overall averages, on a small herd.
#include <gtest/gtest.h>

#include "desktop/reports/interval_reports.h"
#include "desktop/reports/tests/reports_fixture.h"

namespace bovaris::testing {
namespace {

// Checks three kinds of interval report, first through the small functions that compute averages
// and ages, then through whole forms. The fixture enters calvings and matings whose distances in
// days are known, and each test sends a settings record through Setup and compares the printed
// rows, owner footers and summary. Averages are expected as total days over total animals, so a
// summary is not the mean of the owner averages. Cows that lack the events a report needs serve as
// the negative cases.
TEST(IntervalFields, AveragesAndAge) {
  EXPECT_EQ(MedieZileText(781, 2), "390.5");
  EXPECT_EQ(MedieZileText(1181, 3), "393.67");
  EXPECT_EQ(MedieZileText(800, 2), "400") << "a whole average without decimals";
  EXPECT_EQ(MedieZileText(0, 0), "0");
  EXPECT_EQ(VarstaPrimeiMonte(EncodeDate(2022, 1, 1), EncodeDate(2023, 3, 1)), 424);
  EXPECT_EQ(VarstaPrimeiMonte(EncodeDate(2023, 3, 1), EncodeDate(2022, 1, 1)), 424) << "absolute";
  EXPECT_EQ(VarstaPrimeiMonte(0, EncodeDate(2023, 3, 1)), 0) << "no birth date";
}

// Animals 41 to 44 serve the calving interval and 45 to 48 the service period. The latter have a
// single calving each, which keeps them out of the first report.
class IntervalReports : public ReportsFixture {
 protected:
  void SetUp() override {
    ReportsFixture::SetUp();
    Owner(501, "Ferma Deal", "RO501");
    Owner(502, "Ferma Vale", "RO502");
    Animal(900, 501, 4);
    // Matings point to this row as bull 1, so it is inserted before any of them.
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (1, 900, 0, 't1')");
    Animal(41, 502, 1);
    Calving(41, "2022-01-01");
    Calving(41, "2023-02-05");  // 400 days
    Animal(42, 501, 1);
    Calving(42, "2022-03-01");
    Calving(42, "2023-03-16");  // 380 days
    Animal(43, 501, 1);
    // Three calvings show that only the last two count: 10.01.2022 to 15.02.2023 is 401 days, and
    // the one from 2021 must not appear.
    Calving(43, "2021-05-05");
    Calving(43, "2022-01-10");
    Calving(43, "2023-02-15");  // 401 days from the one before
    Animal(44, 501, 1);
    Calving(44, "2023-01-01");  // one calving only
    Animal(45, 501, 1);
    Calving(45, "2023-10-01");
    Mating(45, "2023-12-20", "G");  // 80 days
    // The last two arguments add a column and its value to the insert; each begins with a comma
    // and they must match in number.
    Animal(46, 501, 1, ", ISREFORMA", ", 1");
    Calving(46, "2023-10-01");
    Mating(46, "2023-11-30", "G");  // 60 days, marked for culling
    Animal(47, 501, 1);
    Calving(47, "2023-10-01");
    Mating(47, "2023-11-15", "");  // not confirmed yet
    Animal(48, 502, 1);
    Calving(48, "2023-10-01");
    // The lower-case g must count as a confirmed pregnancy just like G, since these 40 days are
    // part of the expected totals.
    Mating(48, "2023-11-10", "g");  // 40 days
  }
  void Calving(int aAnimal, const std::string& aDay) {
    Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII) VALUES (0, " + N(aAnimal) + ", 1, DATE '" +
         aDay + "')");
  }
  // An empty aResult is stored as NULL, meaning the mating has no result yet; any other text is
  // quoted as given.
  void Mating(int aAnimal, const std::string& aDay, const std::string& aResult) {
    Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, NUMARMONTA, IDTAUR, CONFIRMARE_GESTATIE) "
         "VALUES (0, " + N(aAnimal) + ", 1, DATE '" + aDay + "', 1, 1, " +
         (aResult.empty() ? std::string("NULL") : "'" + aResult + "'") + ")");
  }
  TRaportBovarisRecord Settings() {
    TRaportBovarisRecord r;
    r.TypeOfRaport = 0;
    r.IDMaster = -1;
    r.TypeOfAnimal = -1;
    r.isAllLot = true;
    r.DataBegin = EncodeDate(2024, 3, 1);
    r.DataEnd = EncodeDate(2024, 3, 31);
    r.DetaliiRaportKeywords = "P_NUME";
    r.groupHeaderString = "Proprietar";
    return r;
  }
  // The three figures of the n-th footer or summary line starting with aCaption.
  static std::string Totals(const std::string& aText, const std::string& aCaption, int aNth) {
    size_t p = 0;
    // aNth counts from zero, and each further search starts one past the last hit. "Animale:" is
    // also found inside "Total Animale:", so after the owner footers the next hit would be the
    // summary.
    for (int i = 0; i <= aNth; ++i) {
      p = aText.find(aCaption, i == 0 ? 0 : p + 1);
      // Too few hits return an empty text, so the comparison fails with a readable message instead
      // of cutting at an invalid position.
      if (p == std::string::npos) return "";
    }
    return LineWords(aText.substr(p), aCaption);
  }
};

TEST_F(IntervalReports, CalvingIntervalPerOwnerAndInAll) {
  // With the program's number settings: thousands grouped by a blank.
  EXPECT_EQ(MedieZileText(3000, 1), "3 000");
  TfrmRaportCalvingIntervalNew form;
  form.Setup(Settings());
  EXPECT_EQ(form.qMainSQL.Line(5), ") CI");
  EXPECT_EQ(form.qMainSQL.Line(6), "WHERE CI.IDANIMAL IS NOT NULL");
  EXPECT_EQ(form.qMainSQL.Line(8), "ORDER BY CI.PROPRIETAR, CI.MATRICOL");
  const std::string text = FormPdfText(form, OutFile("r33.pdf"), "report_33_calving_interval");
  EXPECT_TRUE(Has(text, "Calving Interval") && Has(text, "In data de 01.03.2024"));
  EXPECT_EQ(LineWords(text, "Nume42"), "1 Nume42 M42 01.03.2022 16.03.2023 380 zile") << text;
  EXPECT_EQ(LineWords(text, "Nume43"), "2 Nume43 M43 10.01.2022 15.02.2023 401 zile") << text;
  // The row number continues from the previous owner instead of restarting at 1.
  EXPECT_EQ(LineWords(text, "Nume41"), "3 Nume41 M41 01.01.2022 05.02.2023 400 zile") << text;
  EXPECT_FALSE(Has(text, "Nume44")) << "one calving only";
  // Cows 42 and 43 give 380 + 401 = 781 days, and 781 / 2 = 390.5.
  EXPECT_EQ(Totals(text, "Animale:", 0), "Animale: 2 CI mediu: 390.5 CI zile: 781") << text;
  EXPECT_EQ(Totals(text, "Animale:", 1), "Animale: 1 CI mediu: 400 CI zile: 400") << text;
  // The summary divides 1181 by 3 cows; the mean of the two owner averages would be 395.25. The
  // day total is printed without the blank that a grouped average gets.
  EXPECT_EQ(Totals(text, "Total Animale:", 0), "Total Animale: 3 Total CI mediu: 393.67 Total CI zile: 1181") << text;
}

TEST_F(IntervalReports, ServicePeriodPerCowAndPerGroup) {
  TfrmRaportServicePeriodDetailsNew form;
  TRaportBovarisRecord r = Settings();
  form.Setup(r);
  EXPECT_EQ(form.qMainSQL.Line(5), ", :AISEXCLUDE_REFORMA");
  EXPECT_EQ(form.qMainSQL.Line(6), ") SPD");
  EXPECT_EQ(form.qMainSQL.Line(10), "ORDER BY SPD.PROPRIETAR, SPD.MATRICOL");
  std::string text = FormPdfText(form, OutFile("r31.pdf"), "report_31_service_period");
  EXPECT_EQ(LineWords(text, "Nume45"), "1 Nume45 M45 01.10.2023 20.12.2023 80 Ferma Deal") << text;
  // The cow marked for culling is included until isExcludeReforma is set further down.
  EXPECT_EQ(LineWords(text, "Nume46"), "2 Nume46 M46 01.10.2023 30.11.2023 60 Ferma Deal") << text;
  EXPECT_FALSE(Has(text, "Nume47")) << "a mating still to be confirmed";
  EXPECT_EQ(Totals(text, "Animale:", 0), "Animale: 2 SP mediu: 70 SP zile: 140") << text;
  // 80 + 60 + 40 = 180 days over 3 cows, where the 40 belong to Ferma Vale.
  EXPECT_EQ(Totals(text, "Total Animale:", 0), "Total Animale: 3 Total SP mediu: 60 Total SP zile: 180") << text;
  r.isExcludeReforma = true;
  form.Setup(r);
  text = PagesText(form.Prepare());
  EXPECT_TRUE(Has(text, "Sunt excluse animalelele REFORMA"));
  // The same form is set up again, so the new flag has to take effect on a form that has already
  // printed.
  EXPECT_FALSE(Has(text, "Nume46"));

  // The same service periods summed per owner, then per classification.
  TfrmRaportServicePeriodCentralizatorNew sum;
  sum.Setup(Settings());
  text = FormPdfText(sum, OutFile("r32.pdf"), "report_32_service_period_centralizator");
  EXPECT_TRUE(Has(text, "Centralizator Service Period"));
  EXPECT_EQ(LineWords(text, "Ferma Deal"), "Proprietar Ferma Deal Animale: 2 SP zile: 140") << text;
  EXPECT_EQ(LineWords(text, "Ferma Vale"), "Proprietar Ferma Vale Animale: 1 SP zile: 40") << text;
  EXPECT_EQ(LineWords(text, "Total Animale:"), "Total Animale: 3 Total SP mediu: 60 Total SP zile: 180") << text;
  Exec("INSERT INTO CLASIFICARE (ID, DENUMIRE, IDCLASIFICAREMASTER, IDGLOBAL) VALUES (71, 'Zona Nord', 2, 'c71')");
  // Both owners get the same classification, so grouping by it must merge what were two groups
  // before.
  Exec("UPDATE PROPRIETARI SET IDCLASIFICARE2 = 71 WHERE ID IN (501, 502)");
  r = Settings();
  // Type 1 groups by classification instead of owner. The 2 matches both the master of row 71 and
  // the IDCLASIFICARE2 column set above, and the chosen classification is passed as text.
  r.TypeOfRaport = 1;
  r.IDMaster = 2;
  r.IDCLASIFICARE = 2;
  r.ClasificareString = "71";
  sum.Setup(r);
  text = PagesText(sum.Prepare());
  // One group holding both owners' cows.
  EXPECT_TRUE(Has(text, "Zona Nord\nAnimale:\n3\nSP zile:\n180")) << text;
  EXPECT_TRUE(Has(text, "Total SP mediu:\n60")) << text;
}

TEST_F(IntervalReports, AgeAtTheFirstMatingOfPregnantHeifers) {
  // DATA_TRECERE and the mating carry the same day, so the expected age is the same whichever of
  // them is read.
  Animal(49, 501, 3, ", DATA_TRECERE", ", DATE '2023-03-01'");
  Exec("UPDATE ANIMALE SET DATANASTERII = DATE '2022-01-01' WHERE ID = 49");
  Mating(49, "2023-03-01", "G");
  Animal(50, 501, 3, ", DATA_TRECERE", ", DATE '2023-05-01'");
  // Without a birth date the age is 0 and the date column stays blank, but the heifer is still
  // listed.
  Exec("UPDATE ANIMALE SET DATANASTERII = NULL WHERE ID = 50");
  // An unconfirmed mating counts here, unlike in the service period report.
  Mating(50, "2023-05-01", "");
  // A cow with an earlier mating, to be left out for type 3 and shown for type 1.
  Animal(51, 501, 1, ", DATA_TRECERE", ", DATE '2021-05-01'");
  Mating(51, "2021-05-01", "G");
  TfrmRaportVarstaPrimeiMonteNew form;
  TRaportBovarisRecord r = Settings();
  r.TypeOfAnimal = 3;
  form.Setup(r);
  EXPECT_EQ(form.ReportTitle, "Varsta primei monte la vitele");
  EXPECT_EQ(form.qMainSQL.Line(5), ", :ATYPEOFANIMAL");
  const std::string text = FormPdfText(form, OutFile("r35.pdf"), "report_35_varsta_primei_monte");
  // 01.01.2022 to 01.03.2023 is 365 + 59 = 424 days.
  EXPECT_EQ(LineWords(text, "Nume49"), "1 Nume49 M49 VGest 01.01.2022 01.03.2023 424 Ferma Deal") << text;
  EXPECT_EQ(LineWords(text, "Nume50"), "2 Nume50 M50 VGest 01.05.2023 0 Ferma Deal") << text;
  EXPECT_FALSE(Has(text, "Nume51"));
  // The heifer with age 0 is part of the divisor: 424 / 2 = 212.
  EXPECT_EQ(Totals(text, "Total Animale:", 0),
            "Total Animale: 2 Total Interval mediu: 212 Total Interval zile: 424") << text;
  r.TypeOfAnimal = 1;
  form.Setup(r);
  // The title follows the chosen animal type, so Setup has to renew it each time the form is
  // reused.
  EXPECT_EQ(form.ReportTitle, "Varsta primei monte (la vaci)");
  EXPECT_TRUE(Has(PagesText(form.Prepare()), "Nume51"));
}

}  // namespace
}  // namespace bovaris::testing
