// The event statistics: the counting rules, then the four lists on a small
// herd with two operators and events of an operator that does not exist.
#include <gtest/gtest.h>

#include "desktop/reports/statistics_reports.h"
#include "desktop/reports/tests/reports_fixture.h"

namespace bovaris::testing {
namespace {

// Each case feeds its numbers one by one into the list and then renders the text from that list.
// Position n - 1 holds the count of number n, and the list grows up to the highest number seen, so
// 1, 1, 3 gives 2, 0, 1 with a zero for the gap.
TEST(StatisticsCounting, MatingNumbersAndTheirTotalText) {
  struct Case {
    std::vector<int> numbers;
    std::vector<std::string> list;
    std::string text;
  } cases[] = {
      {{1, 1, 3}, {"2", "0", "1"}, "Total insamantari: 3\n    IA 1: 2\n    IA 2: 0\n    IA 3: 1"},
      // A number below 1 is counted in the total only.
      {{0, -2, 2}, {"0", "1"}, "Total insamantari: 3\n    IA 1: 0\n    IA 2: 1"},
      {{}, {}, "Total insamantari: 0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> list;
    for (int n : c.numbers) AddMontaToLista(list, n);
    EXPECT_EQ(list, c.list);
    // The total is passed in separately and does not come from summing the list: 0, -2, 2 prints a
    // total of 3 although the list adds up to 1.
    EXPECT_EQ(InsamantariTotalText(static_cast<int>(c.numbers.size()), list), c.text);
  }
}

TEST(StatisticsCounting, CalfTextsAndJournalDescriptions) {
  // Either argument is enough for a true result: a first value of 1, or a second text that is not
  // empty. Only the call with neither is expected to be false.
  EXPECT_TRUE(IsProdusViabil(1, ""));
  EXPECT_TRUE(IsProdusViabil(0, "F"));
  EXPECT_FALSE(IsProdusViabil(0, ""));
  // The dead flag takes precedence over the calf's data: the second call passes a sex and both
  // codes, yet only the dead text is printed, with the not-viable note added by the fourth
  // argument's flag.
  EXPECT_EQ(InfoProdusText(1, 1, 0, "", "", ""), "PR1: Fatat mort");
  EXPECT_EQ(InfoProdusText(2, 1, 1, "M", "RO1", "C1"), "PR2: Fatat mort (neviabil)");
  EXPECT_EQ(InfoProdusText(1, 0, 0, "F", "RO1", "C1"), "F, RO1, C1");
  // The index is the event type. 0 and 6 lie just outside the known range 1 to 5 and must give an
  // empty text.
  const char* kinds[] = {"", "Monta", "Avort", "Fatare", "Intarcare", "Caldura", ""};
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(TypeOfEventString(k), kinds[k]) << k;

  TJurnalEvent mating;
  mating.typeOfEvent = 1;
  mating.taur = "T900 (Bravo)";
  mating.numarMonta = 2;
  mating.confirmareGestatie = "G";
  mating.operatorNume = "Popescu";
  mating.operatorCod = "COD1";
  TJurnalEvent calving;
  calving.typeOfEvent = 3;
  calving.sex1 = "M";
  calving.matricol1 = "C1";
  calving.cod1 = "RO1";
  calving.sex2 = "F";
  calving.matricol2 = "C2";
  calving.cod2 = "RO2";
  // Both calves keep their data and only the first is flagged dead; the expected text is then the
  // dead text alone, without the second calf.
  TJurnalEvent dead = calving;
  dead.isMort1 = 1;
  // A sex of one blank counts as no first calf, so the text starts directly with Pr2.
  TJurnalEvent onlySecond = calving;
  onlySecond.sex1 = " ";
  TJurnalEvent abortion;
  abortion.typeOfEvent = 2;
  abortion.modAvort = "Traumatic";
  // The event type selects which fields are printed: modAvort is filled here, but for type 5 the
  // text must stay empty.
  TJurnalEvent heat;
  heat.typeOfEvent = 5;
  heat.modAvort = "x";
  // The multi flag adds the operator to the mating text; the abortion case sets it too and expects
  // no such addition.
  struct Case {
    const TJurnalEvent* event;
    bool multi;
    std::string text;
  } cases[] = {
      {&mating, false, "Taur:T900 (Bravo), Nr Monta: 2, Conf G: G"},
      {&mating, true, "Taur:T900 (Bravo), Nr Monta: 2, Conf G: G, Operator:Popescu(COD1)"},
      {&calving, false, "Pr1, S:M, M:C1, C:RO1, Pr2, S:F, M:C2, C:RO2"},
      {&dead, false, "Fatat mort"},
      {&onlySecond, false, "Pr2, S:F, M:C2, C:RO2"},
      {&abortion, true, "Traumatic"},
      {&heat, false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FullEventText(*c.event, c.multi), c.text);
}

// SetUp seeds one herd for all the tests below, and Settings gives the unfiltered March 2024
// request that each test narrows as needed. The expected rows and totals depend on this seed, so a
// new event in the period changes several tests at once.
class StatisticsReports : public ReportsFixture {
 protected:
  void SetUp() override {
    ReportsFixture::SetUp();
    Owner(501, "Ferma Deal", "RO501");
    Exec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, COD_AUTORIZARE, IDGLOBAL) VALUES "
         "(1, 'Popescu', 'Ana', 'a@b.ro', 'x', 'COD1', 'o1')");
    Exec("INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, COD_AUTORIZARE, IDGLOBAL) VALUES "
         "(2, 'Ionescu', 'Dan', 'c@d.ro', 'x', 'COD2', 'o2')");
    Animal(900, 501, 4);
    Exec("UPDATE ANIMALE SET NUME = 'Bravo', MATRICOL = 'T900', COD_ANIMAL = 'RO900' WHERE ID = 900");
    // Matings refer to the bull through this row: IDTAUR 1 leads to animal 900, which prints as
    // "T900 (Bravo)".
    Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (1, 900, 0, 't1')");
    // The last argument is the category that the TYPEOF filter compares: 21 and 22 are in category
    // 1, 23 in category 2.
    Animal(21, 501, 1);
    Animal(22, 501, 1);
    Animal(23, 501, 2);
    // Operator 99 does not exist: its events stay out of the three statistics.
    Mating(21, "2024-03-02", 1, 1, ", DOCUMENT_SERIE, DOCUMENT_NUMBER", ", 'AB', 12");
    Mating(22, "2024-03-05", 1, 2);
    Mating(23, "2024-03-31", 3, 1);
    // This mating is two days before the period begins, while the one above falls on its last day;
    // together they test both limits.
    Mating(21, "2024-02-28", 2, 1);
    Mating(22, "2024-03-10", 2, 99);
    Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, SEXPR1, COD_ANIMAL_PR1, MATRICOLPR1) VALUES "
         "(0, 21, 1, DATE '2024-03-03', 'm', 'RO100', 'C100')");
    // One calving with two products: a dead, not viable first calf without a sex, and a live
    // female second one. It adds two to the calf total.
    Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, ISMORT1, ISNEVIABIL1, SEXPR2, COD_ANIMAL_PR2, "
         "MATRICOLPR2) VALUES (0, 22, 2, DATE '2024-03-06', 1, 1, 'F', 'RO101', 'C101')");
    // The calving of operator 99 is missing from the calving list but must appear in the journal.
    Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, SEXPR1) VALUES "
         "(0, 23, 99, DATE '2024-03-07', 'F')");
    Exec("INSERT INTO AVORTURI (ID, IDANIMAL, IDOPERATOR, DATAAVORT, MODAVORT) VALUES "
         "(0, 23, 1, DATE '2024-03-08', 'Traumatic')");
    Exec("INSERT INTO AVORTURI (ID, IDANIMAL, IDOPERATOR, DATAAVORT, MODAVORT) VALUES "
         "(0, 21, 99, DATE '2024-03-09', 'Necunoscut')");
  }
  // The extra columns and values are appended as they are, so both texts must begin with a comma
  // and hold the same number of items. The bull is fixed to TAURI row 1.
  void Mating(int aAnimal, const std::string& aDay, int aNumar, int aOperator, const std::string& aCols = "",
              const std::string& aVals = "") {
    Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, NUMARMONTA, IDTAUR" + aCols + ") VALUES (0, " +
         N(aAnimal) + ", " + N(aOperator) + ", DATE '" + aDay + "', " + N(aNumar) + ", 1" + aVals + ")");
  }
  // -1 in the category or operator field means no filter on it.
  TRaportBovarisRecord Settings() {
    TRaportBovarisRecord r;
    r.TypeOfRaport = 0;
    r.IDMaster = 501;
    r.TypeOfAnimal = -1;
    r.IDOPERATORAUTORIZAT = -1;
    r.isAllLot = true;
    r.DataBegin = EncodeDate(2024, 3, 1);
    // The fraction is a part of the day: 0.99 is 23:45:36, which keeps the whole of 31 March
    // inside the period.
    r.DataEnd = EncodeDate(2024, 3, 31) + 0.99;
    return r;
  }
};

TEST_F(StatisticsReports, MatingsCountedByTheirNumber) {
  TfrmRaportStatisticsInsamantariNew form;
  TRaportBovarisRecord r = Settings();
  form.Setup(r);
  EXPECT_EQ(form.qMainSQL.Line(7), ") RSM");
  EXPECT_EQ(form.qMainSQL.Line(8), "WHERE RSM.IDANIMAL IS NOT NULL");
  EXPECT_EQ(form.qMainSQL.Line(12), "ORDER BY RSM.DATAMONTEI, RSM.PROPRIETAR, RSM.MATRICOL");
  const std::string text = FormPdfText(form, OutFile(std::string("report_37_insamantari") + ".pdf"), "report_37_insamantari");
  for (const char* s : {"Insamantari", "Perioada 01.03.2024 - 31.03.2024", "Total insamantari: 3", "IA 1: 2",
                        "IA 2: 0", "IA 3: 1"})
    EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
  // Row numbers follow the mating date. Only the first mating was seeded with a document series
  // and number, so the other two rows end at the bull.
  EXPECT_EQ(LineWords(text, "Nume21"), "1 Nume21 RO21 F21 02.03.2024 1 T900 (Bravo) AB 12") << text;
  EXPECT_EQ(LineWords(text, "Nume22"), "2 Nume22 RO22 F22 05.03.2024 1 T900 (Bravo)") << text;
  EXPECT_EQ(LineWords(text, "Nume23"), "3 Nume23 RO23 F23 31.03.2024 3 T900 (Bravo)") << text;
  EXPECT_FALSE(Has(text, "10.03.2024")) << "the mating of an operator that does not exist";
  EXPECT_FALSE(Has(text, "28.02.2024"));

  // Each case leaves exactly one of the three matings: by operator alone, by category alone, then
  // by both.
  struct Case {
    int typeOf, op;
    std::string line9, line10;
    std::vector<std::string> animals;
  } cases[] = {
      {-1, 2, "", "AND RSM.IDOPERATOR = 2", {"Nume22"}},
      {2, -1, "AND RSM.TYPEOF = 2", "", {"Nume23"}},
      {1, 1, "AND RSM.TYPEOF = 1", "AND RSM.IDOPERATOR = 1", {"Nume21"}},
  };
  for (const Case& c : cases) {
    r = Settings();
    r.TypeOfAnimal = c.typeOf;
    r.IDOPERATORAUTORIZAT = c.op;
    form.Setup(r);
    EXPECT_EQ(form.qMainSQL.Line(9), c.line9);
    EXPECT_EQ(form.qMainSQL.Line(10), c.line10);
    // The same form is prepared again for every case, so a total of 1 also shows that counts from
    // an earlier run are not carried over.
    const std::string t = PagesText(form.Prepare());
    for (const char* n : {"Nume21", "Nume22", "Nume23"})
      EXPECT_EQ(Has(t, n), std::find(c.animals.begin(), c.animals.end(), n) != c.animals.end()) << n;
    EXPECT_TRUE(Has(t, "Total insamantari: 1"));
  }
  // A one-day period lists that day's matings.
  r = Settings();
  // Both limits are noon of the same day, while the mating is stored with a date only; the time
  // part of the limits must not shut it out.
  r.DataBegin = r.DataEnd = EncodeDate(2024, 3, 31) + 0.5;
  form.Setup(r);
  const std::string day = PagesText(form.Prepare());
  EXPECT_TRUE(Has(day, "Nume23") && !Has(day, "Nume21"));
}

TEST_F(StatisticsReports, CalvingsWithTheirCalvesAndTotals) {
  TfrmRaportStatisticsFatariNew form;
  TRaportBovarisRecord r = Settings();
  // The category is set on purpose to show that this list ignores it: no filter line in the SQL
  // and no filter caption on the page.
  r.TypeOfAnimal = 1;
  form.Setup(r);
  EXPECT_EQ(form.qMainSQL.Line(9), "") << "no category line on this list";
  const std::string text = FormPdfText(form, OutFile(std::string("report_38_fatari") + ".pdf"), "report_38_fatari");
  EXPECT_FALSE(Has(text, "Filtrare: VACI"));
  EXPECT_EQ(LineWords(text, "RO21"), "1 RO21 F21 03.03.2024 m, RO100, C100") << text;
  EXPECT_EQ(LineWords(text, "RO22"), "2 RO22 F22 06.03.2024 PR1: Fatat mort (neviabil)") << text;
  // The second calf prints on a line of its own, without a row number or the mother's data.
  EXPECT_EQ(LineWords(text, "RO101"), "F, RO101, C101") << text;
  EXPECT_FALSE(Has(text, "07.03.2024")) << "the calving of an operator that does not exist";
  // The lower-case "m" counts as a male; the dead calf as a product, dead and not viable.
  for (const char* s : {"Total: 3", "Masculi: 1", "Femele: 1", "Morti: 1 (din care 1 neviabili)"})
    EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
  // The first calving prints no second-calf line.
  EXPECT_EQ(text.find(", ,"), std::string::npos) << text;
}

// Two abortions fall in the period; the one with the reason "Necunoscut" belongs to operator 99
// and must drop out.
TEST_F(StatisticsReports, AbortionsOfExistingOperators) {
  TfrmRaportStatisticsAvorturiNew form;
  form.Setup(Settings());
  EXPECT_EQ(form.qMainSQL.Line(12), "ORDER BY RSA.DATAAVORT");
  const std::string text = FormPdfText(form, OutFile(std::string("report_39_avorturi") + ".pdf"), "report_39_avorturi");
  EXPECT_EQ(LineWords(text, "RO23"), "1 RO23 F23 08.03.2024 Traumatic") << text;
  EXPECT_FALSE(Has(text, "Necunoscut"));
  EXPECT_FALSE(Has(text, "Perioada")) << "the period line does not print";
}

// Matings, calvings and abortions are merged by date and numbered in one run: four, three and two
// of them in March make nine rows. Events of operator 99 are included here, unlike in the three
// statistics.
TEST_F(StatisticsReports, JournalOfEveryEventWithItsOwnRowNumbers) {
  bool multi = false;
  // The flag is captured by reference, so changing multi later takes effect at the next Prepare
  // without another Setup.
  ReportEnvironment().isMultiOperator = [&] { return multi; };
  TfrmRaportJurnalEvenimenteNew form;
  form.Setup(Settings());
  std::string text = FormPdfText(form, OutFile(std::string("report_43_jurnal") + ".pdf"), "report_43_jurnal");
  EXPECT_TRUE(Has(text, "Jurnal Evenimente"));
  EXPECT_TRUE(Has(text, "In data de 04.03.2024"));
  const char* rows[] = {
      "1 RO21 F21 02.03.2024 Monta Taur:T900 (Bravo), Nr Monta: 1, Conf G:",
      "2 RO21 F21 03.03.2024 Fatare Pr1, S:m, M:C100, C:RO100",
      "3 RO22 F22 05.03.2024 Monta Taur:T900 (Bravo), Nr Monta: 1, Conf G:",
      "4 RO22 F22 06.03.2024 Fatare Fatat mort",
      "5 RO23 F23 07.03.2024 Fatare Pr1, S:F, M:, C:",
      "6 RO23 F23 08.03.2024 Avort Traumatic",
      "7 RO21 F21 09.03.2024 Avort Necunoscut",
      "8 RO22 F22 10.03.2024 Monta Taur:T900 (Bravo), Nr Monta: 2, Conf G:",
      "9 RO23 F23 31.03.2024 Monta Taur:T900 (Bravo), Nr Monta: 3, Conf G:",
  };
  for (const char* row : rows) {
    // Cuts the date out of the expected row: from the first "2024" six characters back over
    // "dd.mm.", then ten characters, as in "02.03.2024". No two rows share a date, so it
    // identifies the printed line.
    const std::string date = std::string(row).substr(std::string(row).find("2024") - 6, 10);
    EXPECT_EQ(LineWords(text, date), row) << text;
  }
  EXPECT_FALSE(Has(text, "28.02.2024"));
  multi = true;
  text = PagesText(form.Prepare());
  // The pregnancy confirmation is empty in the seed, which leaves the blank before the comma.
  EXPECT_TRUE(Has(text, "Taur:T900 (Bravo), Nr Monta: 1, Conf G: , Operator:Popescu(COD1)")) << text;
  // The row is kept for operator 99, with empty name and code between the fixed punctuation.
  EXPECT_TRUE(Has(text, "Nr Monta: 2, Conf G: , Operator:()")) << "an operator that does not exist";
}

}  // namespace
}  // namespace bovaris::testing
