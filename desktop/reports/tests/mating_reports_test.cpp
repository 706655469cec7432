// Anoestrus, fertile and repeated matings and the matings of one bull on a
// small herd, as of 04.03.2024.
#include <gtest/gtest.h>

#include "desktop/reports/mating_reports.h"
#include "desktop/reports/tests/reports_fixture.h"

namespace bovaris::testing {
namespace {

TEST(MatingFields, DetailsIndexAndRate) {
  EXPECT_EQ(DetaliiEventText(1, "Spontan", "Normala"), "[Av]: Spontan");
  EXPECT_EQ(DetaliiEventText(2, "Spontan", "Normala"), "[F]: Normala");
  // With a and b as the two numbers, the index is a / b and the rate is a / (a + b): 4 and 3 give
  // 1.33 and 4 / 7 = 57.14 %. Zeros give "0" and "0 %" instead of a division by zero.
  struct Case {
    int a, b;
    std::string index, rate;
  } cases[] = {
      {3, 1, "3", "75 %"},
      {4, 3, "1.33", "57.14 %"},
      {0, 0, "0", "0 %"},
      {0, 5, "0", "0 %"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IndiceFecunditateText(c.a, c.b), c.index) << c.a << "/" << c.b;
    EXPECT_EQ(ProcentajGestatieText(c.a, c.b), c.rate) << c.a << "/" << c.b;
  }
}

class MatingReports : public ReportsFixture {
 protected:
  // Each cow stands for one case: 31 has an unconfirmed mating, 32 and 36 are pregnant under
  // different owners, 33 has a heat after her mating, 34 calved, 35 aborted and 37 has a mating
  // without a result. Animal 900 is the bull behind TAURI row 1. Changing a date or number here
  // changes the expected lists and totals of several tests.
  void SetUp() override {
    ReportsFixture::SetUp();
    Owner(501, "Ferma Deal", "RO501");
    Owner(502, "Ferma Vale", "RO502");
    Animal(900, 501, 4);
    Exec("UPDATE ANIMALE SET NUME = 'Bravo', MATRICOL = 'T900', COD_ANIMAL = 'RO900' WHERE ID = 900");
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (1, 900, 0, 't1')");
    for (int a = 31; a <= 35; ++a) Animal(a, 501, 1);
    Animal(36, 502, 1);
    Animal(37, 501, 1);
    Mating(31, "2024-01-10", "N", 2);
    Mating(32, "2024-01-05", "G", 3);
    Mating(33, "2024-01-10", "N", 1);
    Exec("INSERT INTO CALDURI (ID, IDANIMAL, IDOPERATOR, DATACALDURII) VALUES (0, 33, 1, DATE '2024-01-20')");
    Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, MODFATARE) VALUES "
         "(0, 34, 1, DATE '2023-12-01', 'Normala')");
    Exec("INSERT INTO AVORTURI (ID, IDANIMAL, IDOPERATOR, DATAAVORT, MODAVORT) VALUES "
         "(0, 35, 1, DATE '2024-01-15', 'Spontan')");
    // The lower-case "g" has to count as pregnant just like "G"; the fertile list and the totals
    // of the bull's report rely on it.
    Mating(36, "2024-01-08", "g", 1);
    Mating(37, "2024-02-01", "", 1);
  }
  // An empty aResult is stored as NULL, meaning no result yet. aNumar goes into NUMARMONTA, the
  // number the reports show and add up, so one row can stand for several matings.
  void Mating(int aAnimal, const std::string& aDay, const std::string& aResult, int aNumar) {
    Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, NUMARMONTA, IDTAUR, CONFIRMARE_GESTATIE) "
         "VALUES (0, " + N(aAnimal) + ", 1, DATE '" + aDay + "', " + N(aNumar) + ", 1, " +
         (aResult.empty() ? std::string("NULL") : "'" + aResult + "'") + ")");
  }
  // Here -1 means no restriction, for the owner, the kind of animal and the bull alike. The record
  // is returned by value, so a test can change its copy without touching the others.
  TRaportBovarisRecord Settings() {
    TRaportBovarisRecord r;
    r.TypeOfRaport = 0;
    r.IDMaster = -1;
    r.TypeOfAnimal = -1;
    r.isAllLot = true;
    r.IDTAUR = -1;
    r.DataBegin = EncodeDate(2024, 3, 1);
    r.DataEnd = EncodeDate(2024, 3, 31);
    r.DetaliiRaportKeywords = "P_NUME";
    r.groupHeaderString = "Proprietar";
    return r;
  }
  // The blank or line feed after the number keeps a longer name with the same beginning from
  // matching. Names come back in the order of the animal numbers and once each, so this checks
  // which cows are listed, not how the report sorts them.
  std::vector<std::string> Listed(const std::string& aText) {
    std::vector<std::string> names;
    for (int a = 31; a <= 37; ++a)
      if (Has(aText, "Nume" + N(a) + " ") || Has(aText, "Nume" + N(a) + "\n")) names.push_back("Nume" + N(a));
    return names;
  }
};

TEST_F(MatingReports, AnoestrusAfterAMatingACalvingOrAHeat) {
  {
    TfrmRaportAnoestrusMontaNew form;
    form.Setup(Settings());
    EXPECT_EQ(form.qMainSQL.Line(7), ") CG");
    EXPECT_EQ(form.qMainSQL.Line(10), "ORDER BY CG.PROPRIETAR, CG.MATRICOL");
    const std::string text = FormPdfText(form, OutFile(std::string("report_7_anoestrus_monta") + ".pdf"), "report_7_anoestrus_monta");
    EXPECT_TRUE(Has(text, "Anoestrus Monta") && Has(text, "In data de 04.03.2024"));
    // Cows 32 and 36 are confirmed pregnant, 33 came into heat after her mating, and 34 and 35
    // have no mating in this herd.
    EXPECT_EQ(Listed(text), std::vector<std::string>{"Nume31"}) << text;
    // The columns are the row number, name, matricol, mating date, mating number, bull and owner.
    EXPECT_EQ(LineWords(text, "Nume31 "), "1 Nume31 M31 10.01.2024 2 T900 (Bravo) Ferma Deal") << text;
  }
  {
    TfrmRaportAnoestrusFatareNew form;
    TRaportBovarisRecord r = Settings();
    // Counted to the start date of 01.03.2024, cow 34 calved 91 days ago and cow 35 aborted 46
    // days ago, so a limit of 60 keeps only the first.
    r.ValueInteger2 = 60;
    form.Setup(r);
    EXPECT_EQ(form.qMainSQL.Line(7), ", :ANRDAYS");
    EXPECT_EQ(form.qMainSQL.Line(8), ") CG");
    EXPECT_EQ(form.qMainSQL.Line(11), "ORDER BY CG.PROPRIETAR, CG.MATRICOL");
    const std::string text = FormPdfText(form, OutFile(std::string("report_8_anoestrus_fatare") + ".pdf"), "report_8_anoestrus_fatare");
    EXPECT_TRUE(Has(text, "Afiseaza animalele cu peste 60 zile de la data ultimei fatari")) << text;
    // This heading shows the start date of the settings, while the mating report above shows the
    // current date.
    EXPECT_TRUE(Has(text, "In data de 01.03.2024"));
    EXPECT_EQ(Listed(text), std::vector<std::string>{"Nume34"}) << text;
    EXPECT_EQ(LineWords(text, "Nume34 "), "1 Nume34 M34 01.12.2023 [F]: Normala Ferma Deal") << text;
    // A limit of 0 lets cow 35 in as well, so an abortion counts like a calving. The same form is
    // set up again, so nothing of the first limit may remain.
    r.ValueInteger2 = 0;
    form.Setup(r);
    const std::string all = PagesText(form.Prepare());
    EXPECT_EQ(Listed(all), (std::vector<std::string>{"Nume34", "Nume35"}));
    EXPECT_TRUE(Has(all, "[Av]: Spontan"));
  }
  {
    TfrmRaportAnoestrusCalduriNew form;
    form.Setup(Settings());
    const std::string text = FormPdfText(form, OutFile(std::string("report_9_anoestrus_calduri") + ".pdf"), "report_9_anoestrus_calduri");
    EXPECT_EQ(Listed(text), std::vector<std::string>{"Nume33"}) << text;
    // The 44 days run from the heat on 20.01.2024 to the current date, 04.03.2024. Up to the start
    // date it would be only 41.
    EXPECT_EQ(LineWords(text, "Nume33 "), "1 Nume33 M33 20.01.2024 44 Ferma Deal") << text;
    EXPECT_FALSE(Has(text, "In data de")) << "no period line";
    // The heat must lie at least 30 days before the start.
    TRaportBovarisRecord r = Settings();
    // From 20.01.2024 to 18.02.2024 there are 29 days, one short of the 30, so the list becomes
    // empty.
    r.DataBegin = EncodeDate(2024, 2, 18);
    form.Setup(r);
    EXPECT_TRUE(Listed(PagesText(form.Prepare())).empty());
  }
}

TEST_F(MatingReports, FertileMatingsWithTheirIndexPerOwnerAndInAll) {
  TfrmRaportMonteFecundeNew form;
  form.Setup(Settings());
  EXPECT_EQ(form.qMainSQL.Line(5), ", :AIDTAUR");
  EXPECT_EQ(form.qMainSQL.Line(6), ") RMR");
  EXPECT_EQ(form.qMainSQL.Line(7), "WHERE IDANIMAL IS NOT NULL");
  EXPECT_EQ(form.qMainSQL.Line(10), "ORDER BY RMR.PROPRIETAR, RMR.MATRICOL");
  const std::string text = FormPdfText(form, OutFile(std::string("report_11_monte_fecunde") + ".pdf"), "report_11_monte_fecunde");
  EXPECT_EQ(Listed(text), (std::vector<std::string>{"Nume32", "Nume36"})) << text;
  // Owner 501: one pregnancy after 3 matings; 502: one after 1; in all 4 and 2.
  EXPECT_EQ(LineWords(text, "Monte Efectuate:"), "Monte Efectuate: 3 Monte Fecunde: 1 Monte per Gestatie: 3") << text;
  // LineWords is meant to read one particular totals line, so the text is cut at the second and
  // then the third "Monte Efectuate:" to reach the other owner and the grand total.
  const auto second = text.find("Monte Efectuate:", text.find("Monte Efectuate:") + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(LineWords(text.substr(second), "Monte Efectuate:"), "Monte Efectuate: 1 Monte Fecunde: 1 Monte per Gestatie: 1");
  const auto third = text.find("Monte Efectuate:", second + 1);
  ASSERT_NE(third, std::string::npos);
  // The matings are the sum of the mating numbers, 3 + 1 = 4, not the count of the two rows.
  // Divided by 2 pregnancies they give the index 2.
  EXPECT_EQ(LineWords(text.substr(third), "Monte Efectuate:"), "Monte Efectuate: 4 Monte Fecunde: 2 Monte per Gestatie: 2");
  // Another bull: no row, totals 0 and the index 0.
  TRaportBovarisRecord r = Settings();
  // No bull with ID 77 is entered, so the report has no rows, yet its totals must still print and
  // the index must survive zero pregnancies.
  r.IDTAUR = 77;
  form.Setup(r);
  const std::string none = PagesText(form.Prepare());
  EXPECT_TRUE(Listed(none).empty());
  EXPECT_TRUE(Has(none, "Monte Efectuate:\n0\nMonte Fecunde:\n0\nMonte per Gestatie:\n0")) << none;
}

TEST_F(MatingReports, RepeatedMatingsFromTheChosenNumber) {
  TfrmRaportMonteRepetateNew form;
  TRaportBovarisRecord r = Settings();
  // The limit is inclusive: cow 31 with mating number 2 is listed. Cow 32 has number 3 but is left
  // out because she is pregnant.
  r.numarMonte = 2;
  form.Setup(r);
  EXPECT_EQ(form.qMainSQL.Line(5), ", :AMIN_NRMONTA");
  const std::string text = FormPdfText(form, OutFile(std::string("report_12_monte_repetate") + ".pdf"), "report_12_monte_repetate");
  EXPECT_TRUE(Has(text, "Numar Monta >= 2"));
  EXPECT_EQ(Listed(text), std::vector<std::string>{"Nume31"}) << text;
  // Lowering the limit to 1 adds cows 33 and 37. Cow 36 also has number 1 but stays out with her
  // "g".
  r.numarMonte = 1;
  form.Setup(r);
  // Every mating of the current series not confirmed pregnant.
  EXPECT_EQ(Listed(PagesText(form.Prepare())), (std::vector<std::string>{"Nume31", "Nume33", "Nume37"}));
}

TEST_F(MatingReports, MatingsOfOneBullCountTheSameAtEveryPreparation) {
  TfrmRaportTaurMonteNew form;
  TRaportBovarisRecord r = Settings();
  r.IDTAUR = 1;
  // The heading takes the bull's name, matricol and code from the settings, so they are filled in
  // here along with his ID.
  r.TAUR_NUME = "Bravo";
  r.TAUR_MATRICOL = "T900";
  r.TAUR_COD_ANIMAL = "RO900";
  // The matings lie between 05.01.2024 and 01.02.2024, so the period has to start in January to
  // take in all five.
  r.DataBegin = EncodeDate(2024, 1, 1);
  form.Setup(r);
  // The bull's ID is written into the query text itself, unlike the dates, which are bound.
  EXPECT_EQ(form.qMainSQL.Line(6), "WHERE M.IDTAUR = 1");
  EXPECT_EQ(form.qMainSQL.Text().find("01.01.2024"), std::string::npos) << "the dates are parameters";
  const std::string text = FormPdfText(form, OutFile(std::string("report_52_taur_monte") + ".pdf"), "report_52_taur_monte");
  EXPECT_TRUE(Has(text, "Taur: Bravo, Matricol: T900, Cod: RO900"));
  EXPECT_TRUE(Has(text, "Perioada 01.01.2024 - 31.03.2024"));
  EXPECT_EQ(LineWords(text, "RO32"), "1 RO32 F32 05.01.2024 3 G Ferma Deal") << text;
  // Five matings, two pregnant ("G" and "g"): after the PDF was prepared
  // twice the totals are still those of one preparation.
  EXPECT_EQ(LineWords(text, "Total monte:"), "Total monte: 5") << text;
  EXPECT_EQ(LineWords(text, "Total monte G:"), "Total monte G: 2");
  // Two pregnant matings out of five make 40 %. Totals added up over both preparations would show
  // 10 and 4 above, while this rate would still read 40 %, so the rate alone could not reveal it.
  EXPECT_EQ(LineWords(text, "Procentaj gestatie:"), "Procentaj gestatie: 40 %");
  r.DataBegin = EncodeDate(2020, 1, 1);
  r.DataEnd = EncodeDate(2020, 1, 31);
  form.Setup(r);
  // A period without matings still prints the column headings and the totals, with the rate at 0 %
  // instead of a division by zero.
  const std::string none = PagesText(form.Prepare());
  EXPECT_TRUE(Has(none, "Nr Crt"));
  EXPECT_TRUE(Has(none, "Total monte:\n0\nTotal monte G:\n0\nProcentaj gestatie:\n0 %")) << none;
}

}  // namespace
}  // namespace bovaris::testing
