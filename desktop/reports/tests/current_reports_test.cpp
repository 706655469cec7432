// Current lactations of one owner, the semen stock at a date and the events
// due around today, on a small herd as of 04.03.2024.
#include <gtest/gtest.h>

#include "desktop/reports/current_reports.h"
#include "desktop/reports/tests/reports_fixture.h"

namespace bovaris::testing {
namespace {

// 11 and 13 are the codes stored in TYPEOFMASTEREVENT, as in the rows inserted below. Any such row
// with 13 should print "[F]"; 0 stands for a code without a text.
TEST(CurrentFields, LactationStart) {
  EXPECT_EQ(LactatieEventText(11), "[Av]");
  EXPECT_EQ(LactatieEventText(13), "[F]");
  EXPECT_EQ(LactatieEventText(0), "");
}

// Two owners exist in every test, so a list that ignored its owner setting would show rows of the
// wrong farm.
class CurrentReports : public ReportsFixture {
 protected:
  void SetUp() override {
    ReportsFixture::SetUp();
    Owner(501, "Ferma Deal", "RO501");
    Owner(502, "Ferma Vale", "RO502");
  }
  // The base settings are owner 501, no category filter (-1), all lots and March 2024. Tests take
  // a copy and change only what they are about.
  TRaportBovarisRecord Settings() {
    TRaportBovarisRecord r;
    r.TypeOfRaport = 0;
    r.IDMaster = 501;
    r.TypeOfAnimal = -1;
    r.isAllLot = true;
    r.DataBegin = EncodeDate(2024, 3, 1);
    r.DataEnd = EncodeDate(2024, 3, 31);
    return r;
  }
};

// Each cow differs from the expected one in a single respect: 71 qualifies, 72 has an ended
// lactation and 73 belongs to the other owner. A missing name therefore points at one condition.
TEST_F(CurrentReports, ActiveLactationsOfOneOwner) {
  Animal(71, 501, 1);
  Animal(72, 501, 1);
  Animal(73, 502, 1);
  // DATASFARSIT is left out and stays null, which is what makes this lactation active.
  Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, TYPEOFMASTEREVENT, IDGLOBAL) VALUES "
       "(1, 71, 2, DATE '2024-01-10', 13, 'l1')");
  Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, DATASFARSIT, TYPEOFMASTEREVENT, IDGLOBAL) "
       "VALUES (2, 72, 1, DATE '2023-01-10', DATE '2023-11-01', 13, 'l2')");
  Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, TYPEOFMASTEREVENT, IDGLOBAL) VALUES "
       "(3, 73, 1, DATE '2024-02-10', 11, 'l3')");
  TfrmRaportLactatiiCurenteNew form;
  form.Setup(Settings());
  EXPECT_EQ(form.qMainSQL.Text().find("501"), std::string::npos) << "the owner is a parameter";
  const std::string text = FormPdfText(form, OutFile("r15.pdf"), "report_15_lactatii_curente");
  EXPECT_TRUE(Has(text, "Lactatii Curente") && Has(text, "In data de 04.03.2024"));
  EXPECT_TRUE(Has(text, "Urmatorul control trebuie efectuat in data de")) << text;
  EXPECT_TRUE(Has(text, "Ferma Deal (RO501)")) << text;
  // rfind with position 0 is a starts-with test. It fixes row number, name, matricol, lactation 2,
  // the text for code 13 and the start date, and leaves the columns after them open.
  EXPECT_EQ(LineWords(text, "Nume71").rfind("1 Nume71 M71 2 [F] 10.01.2024 ", 0), 0u) << text;
  EXPECT_FALSE(Has(text, "Nume72")) << "her lactation ended";
  EXPECT_FALSE(Has(text, "Nume73")) << "another owner's cow";
  // An owner whose cows have no active lactation: the titles only.
  TRaportBovarisRecord r = Settings();
  r.IDMaster = 502;
  // Ends the only lactation of owner 502. The same form is then set up again, which also shows
  // that nothing of the first owner's list is carried over.
  Exec("UPDATE LACTATIE SET DATASFARSIT = DATE '2024-03-01' WHERE ID = 3");
  form.Setup(r);
  const std::string none = PagesText(form.Prepare());
  EXPECT_TRUE(Has(none, "Lactatii Curente"));
  EXPECT_FALSE(Has(none, "Nr Crt"));
}

TEST_F(CurrentReports, SemenStockOfEveryBullAtADate) {
  Animal(900, 501, 4);
  Exec("UPDATE ANIMALE SET NUME = 'Bravo', MATRICOL = 'T900', COD_ANIMAL = 'RO900' WHERE ID = 900");
  // A bull takes two rows. The receipt items refer to TAURI.ID, here 1, and not to the animal's id
  // 900.
  Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (1, 900, 0, 't1')");
  Animal(901, 501, 4);
  Exec("UPDATE ANIMALE SET NUME = 'Cezar', MATRICOL = 'T901', COD_ANIMAL = 'RO901' WHERE ID = 901");
  Exec("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (2, 901, 0, 't2')");
  Exec("INSERT INTO FURNIZORI (ID, DENUMIRE, IDGLOBAL) VALUES (1, 'Genetica SA', 'f1')");
  Exec("INSERT INTO INTRARI_MATERIALSEMINAL (ID, IDFURNIZOR, NRFACTURA, DATAFACTURA, DATAINCHIDERII, IDGLOBAL) "
       "VALUES (1, 1, 'F1', DATE '2024-01-05', DATE '2024-01-05', 'i1')");
  Exec("INSERT INTO INTRARIITEMS_MATERIALSEMINAL (ID, IDINTRARE, IDTAUR, CANTITATE, IDGLOBAL) VALUES "
       "(1, 1, 1, 20, 'ii1')");
  // This receipt of 5 is dated 10.03.2024, after the stock date 01.03.2024, so the stock must stay
  // at 20 and not become 25.
  Exec("INSERT INTO INTRARI_MATERIALSEMINAL (ID, IDFURNIZOR, NRFACTURA, DATAFACTURA, DATAINCHIDERII, IDGLOBAL) "
       "VALUES (2, 1, 'F2', DATE '2024-03-10', DATE '2024-03-10', 'i2')");
  Exec("INSERT INTO INTRARIITEMS_MATERIALSEMINAL (ID, IDINTRARE, IDTAUR, CANTITATE, IDGLOBAL) VALUES "
       "(2, 2, 1, 5, 'ii2')");
  TfrmRaportStocMaterialSeminalNew form;
  TRaportBovarisRecord r = Settings();
  r.ValueInteger1 = 1;
  form.Setup(r);
  const std::string text = FormPdfText(form, OutFile("r54.pdf"), "report_54_stoc_material_seminal");
  // The stock date is the start of the period in Settings, not the current day 04.03.2024.
  EXPECT_TRUE(Has(text, "Stoc Material Seminal") && Has(text, "In data de 01.03.2024"));
  EXPECT_TRUE(Has(LineWords(text, "T900 (Bravo)"), "20")) << "only the receipt before the date\n" << text;
  EXPECT_TRUE(Has(text, "T901 (Cezar)")) << "a bull without movements";
  // The whole line is compared, so this also proves that the bull without receipts adds nothing to
  // the total.
  EXPECT_EQ(LineWords(text, "Total:"), "Total: 20") << text;
}

TEST_F(CurrentReports, EventsDueAroundTodayOnceForEachRun) {
  Animal(1, 501, 1);
  Heat(1, 18);  // the insemination falls due in the next days
  TfrmRaportEvCurenteNew form;
  TRaportBovarisRecord r = Settings();
  r.IDMaster = -1;
  // All seven kinds of event are switched on, yet only the insemination is due for this herd.
  r.IsInsamantari = r.IsControlGestatie = r.IsIntroducereMaternitate = r.IsIntarcareVaca = r.IsFatari =
      r.IsIntarcareVitel = r.IsRapeluri = true;
  // Setup fills TEMP_TABLE, so running it twice must replace the operator's rows. The count below
  // would be 2 if the second run only added to the first.
  form.Setup(r);
  form.Setup(r);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE IDOPERATOR = 1 AND TYPEOF = 3"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE TYPEOF = 6"), 0);
  const std::string text = FormPdfText(form, OutFile("r13.pdf"), "report_13_evenimente_curente");
  // The printed period runs from one day before 04.03.2024 to six days after it; the March dates
  // in Settings play no part.
  EXPECT_TRUE(Has(text, "Evenimente Curente") && Has(text, "Perioada 03.03.2024 - 10.03.2024")) << text;
  EXPECT_EQ(LineWords(text, "M1 "), "1 Monta M1 RO1 RO501 Ferma Deal") << text;
}

}  // namespace
}  // namespace bovaris::testing
