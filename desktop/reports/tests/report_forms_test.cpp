// The report forms of this library on a fresh farm database, their pages
// read back from the PDF with pdftotext.
#include <gtest/gtest.h>

#include "core/database/name_matching.h"
#include "desktop/reports/report_forms.h"
#include "desktop/reports/tests/reports_fixture.h"

namespace bovaris::testing {
namespace {

class ReportForms : public ReportsFixture {
 protected:
  // The export is checked with EXPECT, so after a failure the helper goes on and tries to read the
  // file; the first failure reported is the one to look at.
  std::string Pdf(TfrmRaportBovarisMaster& aForm, const std::string& aName) {
    const std::string file = OutFile(aName + ".pdf");
    EXPECT_TRUE(aForm.ExportRaportToPDF(file));
    SavePdfFirstPage(file, aName);
    return PdfText(file);
  }
  // Builds recipe 7 for product 1 with two ingredients. Only Porumb gets a stock row, so Soia
  // covers an ingredient without stock. aPublished decides whether the title carries NEVALIDATA.
  void Recipe(int aPublished) {
    Exec("INSERT INTO PRODUSE (ID, DENUMIRE) VALUES (1, 'Furaj Vaci')");
    Exec("INSERT INTO PRODUSE (ID, DENUMIRE) VALUES (2, 'Porumb')");
    Exec("INSERT INTO PRODUSE (ID, DENUMIRE) VALUES (3, 'Soia')");
    Exec("INSERT INTO STOCURI_PRODUSE (ID, IDPRODUS, STOC) VALUES (1, 2, 5000.25)");
    Exec("INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, ISPUBLISHED, IDOPERATOR_INSERT, IDOPERATOR_UPDATE, IDGLOBAL) "
         "VALUES (7, 1, " + N(aPublished) + ", 1, 1, 'r7')");
    Exec("INSERT INTO RETETE_PRODUSE_ITEMS (ID, IDRETETA, IDPRODUS, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE, "
         "IDGLOBAL) VALUES (1, 7, 2, 1234.5678, 1, 1, 'i1')");
    Exec("INSERT INTO RETETE_PRODUSE_ITEMS (ID, IDRETETA, IDPRODUS, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE, "
         "IDGLOBAL) VALUES (2, 7, 3, 0.5, 1, 1, 'i2')");
  }
};

TEST_F(ReportForms, FeedRecipeMultipliesAndTotalsWithThousandsAndThreeDecimals) {
  Recipe(0);
  TfrmRaportRetetaFuraj form;
  TRaportBovarisRecord r;
  // ValueInteger1 selects the recipe and ValueInteger2 is the multiplier shown in the heading
  // "Cantitate (x3)".
  r.ValueInteger1 = 7;
  r.ValueInteger2 = 3;
  form.Setup(r);
  EXPECT_EQ(form.ReportTitle, "Reteta Furaj - Furaj Vaci - NEVALIDATA");
  // The expected figures show that the quantity has three decimals before it is multiplied:
  // 1234.5678 becomes 1234.568, and times 3 that is 3703.704, while the unrounded value would give
  // 3703.703. The totals add the 0.5 of Soia: 1235.068, and times 3, 3705.204.
  const std::string text = Pdf(form, "report_105_reteta");
  // The program's own number format: a blank between thousands, a point before the decimals.
  for (const char* s : {"Reteta Furaj - Furaj Vaci - NEVALIDATA", "Cantitate (x3)", "Porumb", "1 234.568",
                        "3 703.704", "5 000.25", "Total:", "1 235.068", "3 705.204", "Printat de : Ion Pop",
                        "Bovaris 8 - versiune program 8.0.0.1", "Data:", "04.03.2024"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  // A second preparation gives the same totals (they start again at 0).
  EXPECT_EQ(PagesText(form.Prepare()), PagesText(form.Prepare()));
}

TEST_F(ReportForms, FeedRecipePublishedAndMissing) {
  Recipe(1);
  TfrmRaportRetetaFuraj form;
  TRaportBovarisRecord r;
  r.ValueInteger1 = 7;
  // A multiplier of 0 is used as given and is not replaced by 1, so the heading reads "(x0)".
  r.ValueInteger2 = 0;
  form.Setup(r);
  EXPECT_EQ(form.ReportTitle, "Reteta Furaj - Furaj Vaci");
  const std::string text = PagesText(form.Prepare());
  EXPECT_NE(text.find("Cantitate (x0)"), std::string::npos);
  r.ValueInteger1 = 999;  // no such recipe: an empty list with totals 0
  form.Setup(r);
  // The product name is empty, which leaves two blanks between the dashes, and a recipe that is
  // not found is titled like an unpublished one. The same form is set up again here, so nothing of
  // the title of recipe 7 may remain.
  EXPECT_EQ(form.ReportTitle, "Reteta Furaj -  - NEVALIDATA");
  const std::string empty = PagesText(form.Prepare());
  EXPECT_EQ(empty.find("Porumb"), std::string::npos);
  // PagesText puts each text on its own line, so this checks that both totals come right after
  // their label and print as a plain 0, without decimals.
  EXPECT_NE(empty.find("Total:\n0\n0"), std::string::npos) << empty;
}

TEST_F(ReportForms, PedigreeWithUnknownFatherAndPrefix) {
  Owner(501, "Ferma Unu", "RO501");
  Animal(10, 501, 1);  // grandmother
  Animal(11, 501, 4);  // grandfather
  // The last two arguments are spliced into the INSERT as further columns and their values, which
  // is why both begin with a comma.
  Animal(12, 501, 1, ", IDGLOBAL_MAMA, IDGLOBAL_TATA", ", 'g10', 'g11'");  // mother
  Animal(13, 501, 2, ", IDGLOBAL_MAMA, IDGLOBAL_TATA", ", 'g12', 'g99'");  // father not in the herd
  TfrmRaportCertificatOrigineNew form;
  TRaportBovarisRecord r;
  r.ValueInteger1 = 13;
  r.prefixCertificat = "VITEA";
  form.Setup(r);
  // The father's id 'g99' matches no animal, so these captions hold the role word alone. The
  // mother's side is complete and must still print both of her parents.
  EXPECT_EQ(form.qrlPedigreeT, "TATA");
  EXPECT_EQ(form.qrlPedigreeTM, "MAMA");
  EXPECT_EQ(form.qrlPedigreeTT, "TATA");
  const std::string text = Pdf(form, "report_14_pedigree");
  for (const char* s : {"PEDIGREE", "VITEA", "RO13 / Nume13", "RO12 / Nume12", "RO10 / Nume10", "RO11 / Nume11"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  EXPECT_EQ(form.Prepare().Count(), 1);
  EXPECT_GT(form.Prepare().widthMM, form.Prepare().heightMM) << "landscape";
}

// Report 19 as the program starts it: every owner marked for the report, any
// number of them; long names and tags wrap inside their columns.
TEST_F(ReportForms, CurrentEventsOfEveryMarkedOwnerHoweverManyWithLongValuesInTheirColumns) {
  // 1,100 owners with seven-digit ids: their list is longer than the 8,191
  // characters a procedure takes in one text.
  Exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1100) DO BEGIN "
       "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, ISCHECKRAPORT) VALUES "
       "(1000000 + :I, 'Proprietar ' || LPAD(:I, 4, '0'), 'RO' || :I, 1); I = I + 1; END END");
  const std::string longName = "Asociatia Crescatorilor de Bovine din Valea Muresului";
  const std::string longTag = "RO123456789012345678";
  // Id 1001100 is the last owner made by the loop (1000000 + 1100). The new name keeps its
  // beginning, so the owner stays last when the list is sorted by name.
  Exec("UPDATE PROPRIETARI SET DENUMIRE = 'Proprietar 1100 " + longName + "' WHERE ID = 1001100");
  Animal(1, 1001100, 1);
  // The tag is 20 characters without a blank, so there is no natural place to wrap and the line
  // has to break inside the word.
  Exec("UPDATE ANIMALE SET MATRICOL = '" + longTag + "' WHERE ID = 1");
  // This animal belongs to the first owner and animal 1 to the last, so the two stand at opposite
  // ends of the owner list.
  Animal(2, 1000001, 1);
  Heat(1, 18);
  Heat(2, 18);
  TfrmRaportEvCurenteByProprietari form;
  TRaportBovarisRecord r;
  r.ValueInteger1 = 200;
  r.DataBegin = now - 1;
  r.DataEnd = now + 6;
  r.IsInsamantari = r.IsControlGestatie = r.IsIntroducereMaternitate = r.IsIntarcareVaca = r.IsFatari =
      r.IsIntarcareVitel = r.IsRapeluri = true;
  r.isAllLot = true;
  form.Setup(r);
  // 1,100 ids of seven digits are 7,700 characters, and 1,099 separators of two characters bring
  // the list to 9,898, past the limit of a single text.
  EXPECT_GT(form.workRaportSettings.ClasificareString.size(), 8191u);
  const TPageList pages = form.Prepare();
  const std::string text = PagesText(pages);
  // Both animals must have reached the work table. If the list were cut at the limit, the last
  // owner would be lost and only one row would be found.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE IDOPERATOR = 1 AND INTEGER2 IN (1, 2)"), 2) << text;
  EXPECT_EQ(ElementHolding(pages, "Proprietar 1100"), "Proprietar 1100 " + longName) << text;
  // Searches by the first eight characters only, because the wrapped tag has a break further on.
  // The loop below takes out the blanks that the wrapping put in before the whole tag is compared.
  const std::string tag = ElementHolding(pages, longTag.substr(0, 8));
  std::string joinedTag;
  for (char c : tag)
    if (c != ' ') joinedTag += c;
  EXPECT_EQ(joinedTag, longTag) << "the whole tag, over two lines";
  ExpectTextsFitTheirColumns(pages);
  const std::string file = OutFile("r19.pdf");
  ASSERT_TRUE(WriteReportPdf(pages, file, form.ReportTitle));
  SavePdfFirstPage(file, "report_19_long_values");
}

TEST_F(ReportForms, BaseCaptionsFollowTheSettings) {
  TfrmRaportRetetaFuraj form;
  // The order of the cases matters because they share one form. Type 0 leaves the caption alone,
  // so it has to follow -1; placed after 4 it would still read "Filtrare: MASCULI".
  struct Case {
    int typeOf;
    std::string caption;
  } cases[] = {{1, "Filtrare: VACI"}, {2, "Filtrare: VITELE DEZVOLTARE"}, {3, "Filtrare: VITELE GESTATIE"},
               {4, "Filtrare: MASCULI"}, {-1, "< Toate Animalele >"}, {0, "< Toate Animalele >"}};
  for (const Case& c : cases) {
    TRaportBovarisRecord r;
    r.TypeOfAnimal = c.typeOf;
    r.isAllLot = false;
    // The qualified name calls the base version directly and bypasses the override of the recipe
    // form, so the captions are tested without any recipe in the database.
    form.TfrmRaportBovarisMaster::Setup(r);
    EXPECT_EQ(form.qrlFiltrareTypeOfAnimal, c.caption) << c.typeOf;  // 0 leaves the caption as it was
    EXPECT_EQ(form.qrlFiltrareLOT, "LOT:");
  }
}

TEST_F(ReportForms, AfflictionTextsOfATreatment) {
  // The last day is the event date plus the number of days: 30 December plus 5 is 4 January,
  // across the end of the year.
  EXPECT_EQ(AfectareText("lapte", EncodeDate(2023, 12, 30), 5), "afectare lapte pana in 04.01.2024 (5 zile)");
  // The time of day does not move the result: 28 February 15:00 plus 2 days is 1 March, because
  // 2024 has a 29 February.
  EXPECT_EQ(AfectareText("carne", EncodeDateTime(2024, 2, 28, 15, 0, 0), 2), "afectare carne pana in 01.03.2024 (2 zile)");
  // A treatment text replaces the whole medicine description, even though medicine, quantity and
  // percentage are given too.
  EXPECT_EQ(AfectiuneTratamentText("Tratament liber", 2, "", "Penicilina", "IM", 10), "Tratament liber");
  // A solution percentage of 0 leaves out the "Solutie" part; the next case has 10 and prints it.
  EXPECT_EQ(AfectiuneTratamentText("", 1234.5, "ml", "Penicilina", "IM", 0), "1 234.5 x (ml) x Penicilina (IM)");
  EXPECT_EQ(AfectiuneTratamentText("", 2.5, "ml", "Penicilina", "IM", 10),
            "2.5 x (ml) x Penicilina (IM), Solutie 10 %");
}

}  // namespace
}  // namespace bovaris::testing

namespace bovaris::testing {
namespace {

class AfflictionReport : public ReportsFixture {
 protected:
  void Herd() {
    Owner(501, "Ferma Unu", "RO501");
    Animal(20, 501, 1);  // the mother, without a name
    Exec("UPDATE ANIMALE SET NUME = NULL WHERE ID = 20");
    Animal(1, 501, 1, ", IDGLOBAL_MAMA", ", 'g20'");
    Exec("INSERT INTO UNITATIMASURA (ID, UNITATE, IDGLOBAL) VALUES (50, 'ml', 'um50')");
    Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE, IDGLOBAL) VALUES (30, 'Mastita', 'af30')");
    Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE, IDGLOBAL) VALUES (31, 'Febra', 'af31')");
    Exec("INSERT INTO TRATAMENTE (ID, DENUMIRE, IDGLOBAL) VALUES (40, 'Masaj', 'tr40')");
    // Five days for milk and none for meat. For the affliction of 30 December this gives a milk
    // line up to 04.01.2024, and no meat line may appear.
    Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM, ISAFFECTING, DAYS_AFFECTING, DAYS_AFFECTING_MEAT, IDGLOBAL) "
         "VALUES (60, 'Penicilina', 50, 1, 5, 0, 'md60')");
    Node(1, "NULL", 30, 21, "2023-12-30");
    Node(2, "NULL", 31, 21, "2023-11-01");  // without treatments
    // Row 11 has a medicine and no treatment, and row 12 the reverse. Both hang on affliction 1
    // through IDAA, so one report covers both ways of describing a treatment.
    Exec("INSERT INTO ANIMALE_AFECTIUNI_TMED (ID, IDAA, IDANIMAL, IDTRATAMENT, IDMEDICAMENT, CANTITATE, "
         "MODADMINISTRARE, PROCENTSOLUTIE, IDGLOBAL) VALUES (11, 1, 1, NULL, 60, 2.5, 'IM', 10, 'tm11')");
    Exec("INSERT INTO ANIMALE_AFECTIUNI_TMED (ID, IDAA, IDANIMAL, IDTRATAMENT, IDMEDICAMENT, CANTITATE, "
         "MODADMINISTRARE, PROCENTSOLUTIE, IDGLOBAL) VALUES (12, 1, 1, 40, NULL, 1, NULL, NULL, 'tm12')");
  }
  // The parent comes as SQL text and not as a number, so that "NULL" can be written into the
  // statement unquoted. The animal is always number 1.
  void Node(int id, const char* parent, int affliction, int kind, const char* date) {
    Exec("INSERT INTO ANIMALE_AFECTIUNI (ID, IDPARENT, IDANIMAL, IDAFECTIUNE, TYPEOF, DATAEVENT, IDGLOBAL) VALUES (" +
         N(id) + ", " + parent + ", 1, " + N(affliction) + ", " + N(kind) + ", '" + date + "', 'aa" + N(id) + "')");
  }
};

TEST_F(AfflictionReport, TreatmentsAndWithdrawalOfTheChosenAffliction) {
  Herd();
  TfrmRaportAnimalAfectiuneNew form;
  TRaportBovarisRecord r;
  r.ValueInteger1 = 1;
  r.ValueInteger2 = 1;
  r.ValueBoolean1 = true;  // batches: none recorded, so no batch line
  form.Setup(r);
  const std::string file = OutFile("af.pdf");
  ASSERT_TRUE(form.ExportRaportToPDF(file));
  SavePdfFirstPage(file, "report_92_afectiune");
  const std::string text = PdfText(file);
  for (const char* s : {"Raport Afectiune", "Cod Animal:", "RO1", "Mama:", "RO20", "Ferma Unu", "RO501", "Mastita",
                        "30.12.2023", "2.5 x (ml) x Penicilina (IM), Solutie 10 %",
                        "afectare lapte pana in 04.01.2024 (5 zile)", "Masaj"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  EXPECT_EQ(text.find("RO20 ("), std::string::npos) << "a mother without a name: her code alone";
  // Febra belongs to the same animal but is another affliction record, so it must stay out until
  // all afflictions are asked for.
  EXPECT_EQ(text.find("Febra"), std::string::npos);
  EXPECT_EQ(text.find("afectare carne"), std::string::npos);
  EXPECT_EQ(text.find("Lot."), std::string::npos);
  // Setting up the same form again must drop the earlier selection. Febra has no treatments, so
  // its name and date have to print without any treatment line.
  r.isShowAllAfections = true;
  form.Setup(r);
  const std::string all = PagesText(form.Prepare());
  EXPECT_NE(all.find("Febra"), std::string::npos);
  EXPECT_NE(all.find("01.11.2023"), std::string::npos);
}

TEST_F(AfflictionReport, UnknownAnimalPrintsTitleAndEmptyHeader) {
  // Herd() is deliberately not called: Setup and Prepare have to cope with an animal that has no
  // record and still give one page.
  TfrmRaportAnimalAfectiuneNew form;
  TRaportBovarisRecord r;
  r.ValueInteger1 = 5;
  r.ValueInteger2 = 999;
  form.Setup(r);
  const TPageList pages = form.Prepare();
  EXPECT_EQ(pages.Count(), 1);
  EXPECT_NE(PagesText(pages).find("Raport Afectiune"), std::string::npos);
}

}  // namespace
}  // namespace bovaris::testing

namespace bovaris::testing {
namespace {

// Needs no fixture, since only the statement text and its parameters are examined and nothing is
// run against a database.
TEST(ReportStatementBuilder, GoldenStatementsWithEveryValueBound) {
  TRaportBovarisRecord r;
  r.TypeOfRaport = 0;
  r.IDMaster = 501;
  r.ClasificareString = "501";
  r.TypeOfAnimal = -1;
  r.isAllLot = true;
  // The index counts from 0, so 1 picks "MATRICOL DESC". Type -1 together with all lots adds no
  // condition, hence no WHERE in the expected text.
  r.ordonareRaportIndex = 1;
  TReportQueryPlan plan;
  plan.procedure = "RAP_CONTROLGESTATIE";
  plan.sorts = {"MATRICOL ASC", "MATRICOL DESC"};
  TReportStatement st = BuildReportStatement(r, plan);
  EXPECT_EQ(st.sql,
            "SELECT *\nFROM RAP_CONTROLGESTATIE(:ATYPEOF, :AIDMASTER, :ASTRIMPUT, :AISSHOWINACTIVE, :ADATABEGIN, "
            ":ADATAEND) R\nORDER BY R.PROPRIETAR ASC, R.MATRICOL DESC");
  // One parameter for each placeholder in the procedure call, the two dates included.
  EXPECT_EQ(st.params.size(), 6u);
  // Grouping by the third level, a category, a lot with a quote, a sort index out of the list.
  r.TypeOfRaport = 1;
  r.IDCLASIFICARE = 3;
  r.ClasificareString = "5,9";
  r.TypeOfAnimal = 2;
  r.isAllLot = false;
  // Text with a quote and a semicolon must travel as a parameter value. The statement may hold
  // only the placeholder, which is why the word DROP is looked for below.
  r.LOT = "o'lot'); DROP TABLE ANIMALE; --";
  // The list has two sorts, so index 7 selects none and only the grouping column is left in ORDER
  // BY.
  r.ordonareRaportIndex = 7;
  // Drops both date arguments from the call. Four remain, and the category and lot filters bring
  // the count back to six.
  plan.withPeriod = false;
  st = BuildReportStatement(r, plan);
  EXPECT_EQ(st.sql,
            "SELECT *\nFROM RAP_CONTROLGESTATIE(:ATYPEOF, :AIDMASTER, :ASTRIMPUT, :AISSHOWINACTIVE) R\n"
            "WHERE R.TYPEOF = :ATYPEOFANIMAL\nAND " +
                SqlFoldedUpper("R.LOT") + " = " + SqlFoldedUpperParam("ALOTFILTER", 100) +
                "\nORDER BY R.CLASIFICARE3 ASC");
  ASSERT_EQ(st.params.size(), 6u);
  EXPECT_EQ(st.params.back().s, r.LOT);
  EXPECT_EQ(st.sql.find("DROP"), std::string::npos);
  // An unknown level groups by the first.
  r.IDCLASIFICARE = 9;
  EXPECT_NE(BuildReportStatement(r, plan).sql.find("ORDER BY R.CLASIFICARE1 ASC"), std::string::npos);
}

}  // namespace
}  // namespace bovaris::testing
