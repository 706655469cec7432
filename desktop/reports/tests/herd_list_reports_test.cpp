// Owners, weighing sheets, head counts and age classes on a small herd, as
// of 04.03.2024.
#include <gtest/gtest.h>

#include "desktop/reports/herd_list_reports.h"
#include "desktop/reports/tests/reports_fixture.h"

namespace bovaris::testing {
namespace {

// Runs the herd list forms against a small test database and compares the text they print. The
// fixture fills the tables, then each test adjusts a settings record, passes it to Setup, checks
// single lines of the built SQL, and renders the pages through Prepare or a PDF. Setup comes
// before each rendering because the filters, order and grouping are taken from the record. Day
// counts in the weighing sheets run up to 04.03.2024, while the age classes are taken at
// DataBegin, 01.03.2024.
TEST(HerdListFields, WeighingTexts) {
  // The 0.4 is a time of day that must not affect the count: 03.02 to 04.03.2024 is 26 + 4 = 30
  // days, not 30.4.
  const TDateTime now = EncodeDate(2024, 3, 4) + 0.4;
  EXPECT_EQ(DataCantaririiText(EncodeDate(2024, 2, 3), now), "03.02.2024 (30)");
  EXPECT_EQ(DataCantaririiText(0, now), "") << "never weighed";
  EXPECT_EQ(GreutateMedieText(550, 3), "183.33");
  // No animals gives 0.00 instead of a division by zero.
  EXPECT_EQ(GreutateMedieText(0, 0), "0.00");
}

// Ferma Deal has three animals, Agro Sud one, and the deleted Ferma Vale none. The expected totals
// below are worked out from these rows, so a change here shifts figures in several tests.
class HerdListReports : public ReportsFixture {
 protected:
  void SetUp() override {
    ReportsFixture::SetUp();
    Exec("INSERT INTO LOCALITATI (ID, NUME, IDGLOBAL) VALUES (5, 'Sibiu', 'l5')");
    Owner(501, "Ferma Deal", "RO501");
    Owner(502, "Ferma Vale", "RO502");
    // A filled DATASTERGERE marks the owner as deleted while the row stays, so the report can
    // still list it on request.
    Exec("UPDATE PROPRIETARI SET DATASTERGERE = TIMESTAMP '2024-01-02 00:00:00' WHERE ID = 502");
    Owner(503, "Agro Sud", "RO503");
    Exec("UPDATE PROPRIETARI SET IDLOCALITATE = 5, ADRESA = 'Str. Mare 1' WHERE ID = 503");
    // The third argument is the animal type: the head counts expect 1 as cow, 2 as developing
    // heifer and 4 as male.
    Animal(61, 501, 2);
    Animal(62, 501, 2);
    Animal(63, 503, 4);
    Animal(64, 501, 1);
    // On 01.03.2024 these birth dates give 121, 152, 91 and 731 days, for animals 61 to 64 in
    // turn.
    Exec("UPDATE ANIMALE SET DATANASTERII = DATE '2023-11-01' WHERE ID = 61");
    Exec("UPDATE ANIMALE SET DATANASTERII = DATE '2023-10-01' WHERE ID = 62");
    Exec("UPDATE ANIMALE SET DATANASTERII = DATE '2023-12-01' WHERE ID = 63");
    Exec("UPDATE ANIMALE SET DATANASTERII = DATE '2022-03-01' WHERE ID = 64");
    // Animal 61 is weighed twice so that a report using the older 200 kg fails; 62 and 64 stay
    // unweighed to show what a missing weight does.
    Weighing(61, "2024-01-01", 200);
    Weighing(61, "2024-02-03", 250);
    Weighing(63, "2024-03-01", 300);
  }
  // aDay goes straight into a DATE literal, so it has to be written year-month-day.
  void Weighing(int aAnimal, const std::string& aDay, int aKg) {
    Exec("INSERT INTO CANTARIRI (ID, IDANIMAL, IDOPERATOR, DATA_CANTARIRII, GREUTATE) VALUES (0, " + N(aAnimal) +
         ", 1, DATE '" + aDay + "', " + N(aKg) + ")");
  }
  // Returns a fresh record on each call, so a test can change single fields without affecting
  // another form's settings.
  TRaportBovarisRecord Settings() {
    TRaportBovarisRecord r;
    r.TypeOfRaport = 0;
    r.IDMaster = -1;
    // With -1 no animal type is filtered out; a real type such as 4 adds a condition to the query.
    r.TypeOfAnimal = -1;
    r.isAllLot = true;
    r.DataBegin = EncodeDate(2024, 3, 1);
    r.DataEnd = EncodeDate(2024, 3, 31);
    r.DetaliiRaportKeywords = "P_NUME";
    r.groupHeaderString = "Proprietar";
    return r;
  }
};

TEST_F(HerdListReports, OwnersInUseDeletedOrAllByName) {
  TfrmRaportProprietariNew form;
  TRaportBovarisRecord r = Settings();
  struct Case {
    int choice;
    std::vector<std::string> owners;
  } cases[] = {
      {0, {"Agro Sud", "Ferma Deal", "Ferma Vale"}},
      {1, {"Agro Sud", "Ferma Deal"}},
      {2, {"Ferma Vale"}},
  };
  // One form serves all three choices, so each Setup must replace the owner filter left by the
  // previous one.
  for (const Case& c : cases) {
    r.customProprietari = c.choice;
    form.Setup(r);
    const std::string text = PagesText(form.Prepare());
    std::vector<std::string> listed;
    size_t from = 0;
    for (;;) {
      // Each pass takes the name that appears earliest after the last hit, which yields the owners
      // in printed order and would also reveal one listed twice.
      size_t best = std::string::npos;
      std::string name;
      for (const char* n : {"Agro Sud", "Ferma Deal", "Ferma Vale"}) {
        const size_t p = text.find(std::string(n) + "\n", from);
        // npos is the largest size_t, so a name that isn't found can never be smaller than best.
        if (p < best) best = p, name = n;
      }
      if (best == std::string::npos) break;
      listed.push_back(name);
      from = best + 1;
    }
    EXPECT_EQ(listed, c.owners) << c.choice << "\n" << text;
  }
  r.customProprietari = 1;
  form.Setup(r);
  const std::string text = FormPdfText(form, OutFile("r51.pdf"), "report_51_proprietari");
  // Only this owner has a locality and address; for Ferma Deal both fields are blank and add no
  // words to the line.
  EXPECT_EQ(LineWords(text, "Agro Sud"), "Agro Sud RO503 Sibiu Str. Mare 1 Necompletat") << text;
  // An owner without a locality is listed too.
  EXPECT_EQ(LineWords(text, "Ferma Deal"), "Ferma Deal RO501 Necompletat") << text;
  EXPECT_TRUE(Has(text, "Nume Proprietar") && Has(text, "Cod exploatatie"));
}

TEST_F(HerdListReports, WeighingSheetsWithTheLastWeighingAndTheAverages) {
  TfrmRaportListaCantarNew form;
  TRaportBovarisRecord r = Settings();
  r.TypeOfAnimal = -1;
  r.ordonareRaportIndex = 5;  // weight, heaviest first
  form.Setup(r);
  // Line checks depend on the position in the query text, so adding or removing a line above
  // shifts the index. The birth date decides between animals with equal or missing weight.
  EXPECT_EQ(form.qMainSQL.Line(15), "ORDER BY GAD.PROPRIETAR ASC, GEC.GREUTATE DESC, GAD.DATANASTERII ASC");
  const std::string text = FormPdfText(form, OutFile("r10.pdf"), "report_10_liste_cantar");
  EXPECT_TRUE(Has(text, "Liste Cantar") && Has(text, "Ultima Cantaririre") && Has(text, "Cantaririre Efective"));
  EXPECT_EQ(LineWords(text, "Nume61"), "2 Nume61 M61 01.11.2023 03.02.2024 (30) 250") << text;
  // Row numbers run on across owners: 63 is 1, 61 is 2, then the unweighed 64 and 62 follow by
  // birth date, which makes this one 4.
  EXPECT_EQ(LineWords(text, "Nume62"), "4 Nume62 M62 01.10.2023") << "never weighed\n" << text;
  EXPECT_EQ(LineWords(text, "Nume63"), "1 Nume63 M63 01.12.2023 01.03.2024 (3) 300") << text;
  // Agro Sud: one animal of 300 kg; Ferma Deal: three animals, 250 kg in all.
  const auto first = text.find("Animale:");
  EXPECT_EQ(LineWords(text.substr(first), "Animale:"),
            "Animale: 1 Greutate Totala: 300 Greutate Medie: 300 Agro Sud") << text;
  const auto second = text.find("Animale:", first + 1);
  // Unweighed animals count in the divisor: 250 / 3 = 83.33, not 250 / 1.
  EXPECT_EQ(LineWords(text.substr(second), "Animale:"),
            "Animale: 3 Greutate Totala: 250 Greutate Medie: 83.33 Ferma Deal") << text;
  // The grand total has the same caption as the owner footers, so it is recognised only as the
  // third hit: 550 / 4 = 137.5.
  const auto third = text.find("Animale:", second + 1);
  EXPECT_EQ(LineWords(text.substr(third), "Animale:"), "Animale: 4 Greutate Totala: 550 Greutate Medie: 137.5")
      << text;
  r.TypeOfAnimal = 4;
  form.Setup(r);
  EXPECT_EQ(form.qMainSQL.Line(12), "AND GAD.TYPEOF = 4");
  const std::string males = PagesText(form.Prepare());
  EXPECT_TRUE(Has(males, "Nume63") && !Has(males, "Nume61"));
}

TEST_F(HerdListReports, HeadCountsPerOwnerAndInAll) {
  TfrmRaportStatisticsEfectiveAnimaleNew form;
  form.Setup(Settings());
  EXPECT_EQ(form.qMainSQL.Line(5), ") RSEA");
  EXPECT_EQ(form.qMainSQL.Line(7), "ORDER BY RSEA.PROPRIETAR, RSEA.CLASIFICARE");
  const std::string text = FormPdfText(form, OutFile("r40.pdf"), "report_40_efective");
  // The heading shows the current day of the test, not DataBegin, which is 01.03.2024.
  EXPECT_TRUE(Has(text, "Efectiv Animale") && Has(text, "In data de 04.03.2024"));
  const auto deal = text.find("Ferma Deal");
  ASSERT_NE(deal, std::string::npos) << text;
  // Cutting the text at the owner's name makes the next totals line that owner's own.
  EXPECT_EQ(LineWords(text.substr(deal), "Total Animale Active:"),
            "Total Animale Active: 3 Vaci: 1 Vitele Dezvoltare: 2 Vitele Gestatie: 0 Masculi: 0") << text;
  const auto sud = text.find("Agro Sud");
  EXPECT_EQ(LineWords(text.substr(sud), "Total Animale Active:"),
            "Total Animale Active: 1 Vaci: 0 Vitele Dezvoltare: 0 Vitele Gestatie: 0 Masculi: 1") << text;
  // The summary is printed last, so searching from the end skips the owner footers.
  const auto summary = text.rfind("Total Animale Active:");
  EXPECT_EQ(LineWords(text.substr(summary), "Total Animale Active:"),
            "Total Animale Active: 4 Vaci: 1 Vitele Dezvoltare: 2 Vitele Gestatie: 0 Masculi: 1") << text;
  // A chosen lot selects the rows of that lot.
  Exec("UPDATE ANIMALE SET LOT = 'L1' WHERE ID IN (61, 64)");
  TRaportBovarisRecord r = Settings();
  r.isAllLot = false;
  // The lot is stored as L1 and asked for as l1, so the match must ignore case. It leaves one
  // heifer, 61, and one cow, 64.
  r.LOT = "l1";
  form.Setup(r);
  const std::string lot = PagesText(form.Prepare());
  EXPECT_TRUE(Has(lot, "Total Animale Active: 2\nVaci: 1\nVitele Dezvoltare: 1")) << lot;
}

TEST_F(HerdListReports, AgeClassesAtTheDateWithWeightsAndDays) {
  TfrmRaportStructuraCategoriiVarstaNew form;
  form.Setup(Settings());
  EXPECT_EQ(form.qMainSQL.Line(8), ", :ADATABEGIN");
  EXPECT_EQ(form.qMainSQL.Line(17), "ORDER BY SCV.PROPRIETAR, SCV.CATEGORIEVARSTA");
  const std::string text = FormPdfText(form, OutFile("r36.pdf"), "report_36_categorii_varsta");
  EXPECT_TRUE(Has(text, "Structura pe Categorii de Varsta") && Has(text, "In data de 01.03.2024"));
  // After the class come the head count, total and average weight, then total and average age in
  // days. With one animal, each total equals its average.
  EXPECT_EQ(LineWords(text, "Masculi 0 - 3 luni"), "Masculi 0 - 3 luni (1-122 zile) 1 300 300 91 91") << text;
  EXPECT_EQ(LineWords(text, "Femele 0 - 3 luni"), "Femele 0 - 3 luni (1-122 zile) 1 250 250 121 121") << text;
  EXPECT_EQ(LineWords(text, "Femele 3 - 6 luni"), "Femele 3 - 6 luni (123-213 zile) 1 0 0 152 152") << text;
  EXPECT_EQ(LineWords(text, "Vaci "), "Vaci 1 0 0 731 731") << text;
  // Ferma Deal's footer, then the summary.
  const auto vaci = text.find("Vaci ");
  // Starts after the cow row, the last class row of Ferma Deal, so the figures searched for next
  // come from the footers.
  const std::string after = text.substr(text.find('\n', vaci) + 1);
  // Ages 121 + 152 + 731 = 1004, and 1004 / 3 = 334.67. Adding the 91 days of animal 63 gives the
  // summary's 1095, and 1095 / 4 = 273.75.
  EXPECT_EQ(LineWords(after, "1004"), "3 250 83.33 1004 334.67") << after;
  EXPECT_EQ(LineWords(after, "1095"), "4 550 137.5 1095 273.75") << after;
}

TEST_F(HerdListReports, DetailedHerdListWithMatingsOrWeighingsAndMilkControls) {
  // The bull is deleted, so he must be absent from the list and yet still be named on the row of
  // the cow he mated.
  Animal(900, 501, 4);
  Exec("UPDATE ANIMALE SET NUME = 'Bravo', MATRICOL = 'T900', COD_ANIMAL = 'RO900', DATASTERGERE = "
       "TIMESTAMP '2024-01-01 00:00:00' WHERE ID = 900");
  // The mating refers to this TAURI row by its ID 1, not to animal 900 directly.
  Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (1, 900, 0, 't1')");
  Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII) VALUES (0, 64, 1, DATE '2023-12-01')");
  Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, NUMARMONTA, IDTAUR, CONFIRMARE_GESTATIE) VALUES "
       "(0, 64, 1, DATE '2024-02-01', 1, 1, 'G')");
  TfrmRaportStatisticsEfectiveAnimaleDetailsNew form;
  TRaportBovarisRecord r = Settings();
  r.ordonareRaportIndex = 0;
  form.Setup(r);
  // The line stays in the query as an empty one when no age is set, so the ORDER BY keeps its
  // index.
  EXPECT_EQ(form.qMainSQL.Line(8), "") << "no age condition";
  EXPECT_EQ(form.qMainSQL.Line(10), "ORDER BY RSEAD.PROPRIETAR ASC, RSEAD.MATRICOL ASC");
  std::string text = FormPdfText(form, OutFile("r41.pdf"), "report_41_efective_detaliat");
  EXPECT_TRUE(Has(text, "Efectiv Animale Detaliat") && Has(text, "Matricol Crescator"));
  // A cow shows her calving and mating, a male his weighing in the same places.
  EXPECT_TRUE(Has(LineWords(text, "Nume64"), "Vaca 01.12.2023 [F] 01.02.2024 1 G T900 (Bravo) Ferma Deal")) << text;
  EXPECT_TRUE(Has(LineWords(text, "Nume63"), "M 01.03.2024 300 Agro Sud")) << text;
  EXPECT_TRUE(Has(LineWords(text, "Nume61"), "Nume61 M61 01.11.2023 (")) << text;
  EXPECT_FALSE(Has(text, "Nume900")) << "a deleted animal";
  // Older than 365 days on 01.03.2024: born before 02.03.2023.
  r.indexAgeSign = 1;
  r.daysAge = 365;
  r.isShowLotOverName = r.isShowCodFermaOverName = true;
  form.Setup(r);
  EXPECT_EQ(form.qMainSQL.Line(8), "AND RSEAD.DATANASTERII < :ADATAVARSTA");
  text = PagesText(form.Prepare());
  EXPECT_TRUE(Has(text, "Cod Ferma\n")) << text;
  // Only 64, born in 2022, is old enough; 61 is 121 days old and drops out.
  EXPECT_TRUE(Has(text, "F64\n") && !Has(text, "M61"));

  // With the cows' latest milk control.
  Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, IDGLOBAL) VALUES "
       "(10, 64, 1, DATE '2023-12-01', 'l10')");
  // The control hangs on lactation 10, which in turn belongs to cow 64, so the lactation has to
  // exist first.
  Exec("INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, NRCONTROL, DATAEVENIMENT, CANTITATE, IDGLOBAL) "
       "VALUES (0, 10, 1, 'C3', DATE '2024-02-20', 25.5, 'd1')");
  TfrmRaportStatisticsVaciLactatieDetails milk;
  milk.Setup(Settings());
  text = FormPdfText(milk, OutFile("r206.pdf"), "report_206_efective_lactatie");
  EXPECT_TRUE(Has(text, "Efectiv Animale Detaliat + Lactatie"));
  EXPECT_TRUE(Has(text, "Nr + Data control L: C3 20.02.2024")) << text;
  size_t controls = 0;
  // Counts every occurrence by searching on from one past the last hit; four animals are listed,
  // but only 64 has a control.
  for (size_t p = text.find("control L:"); p != std::string::npos; p = text.find("control L:", p + 1)) ++controls;
  EXPECT_EQ(controls, 1u) << "no control line for an animal without milk controls";
}

}  // namespace
}  // namespace bovaris::testing
