// The lactation data module: selection and order of the cow list, display
// fields, order numbers (all or nothing), search, control deletion with the
// recompute, and the chart values.
#include "desktop/registers/lactation_groups/dm_lactatie.h"
#include "desktop/registers/lactation_groups/tests/groups_test_support.h"

namespace bovaris::testing {
namespace {

std::string N(int aValue) { return std::to_string(aValue); }

// Seeds owner 101 and operator 1, the ids the helper rows refer to, and makes that owner the
// session's current one. The helpers write rows directly by SQL; a test then opens a TdmLactatie
// on them, so the rows must be in place before the module is opened.
class LactatieModuleTest : public GroupsFixture {
 protected:
  void SetUp() override {
    GroupsFixture::SetUp();
    Exec(
        "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) VALUES (101, 'Ferma', 'RO1', "
        "'p101')");
    Exec(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES (1, 'Ion', 'i@x', "
        "'x', "
        "'o1')");
    Session().Update([](TSessionValues& v) { v.idProprietar = 101; });
  }
  void TearDown() override {
    // The module is destroyed here because the fixture's own destructor would release it only
    // after the base TearDown.
    dm.reset();
    GroupsFixture::TearDown();
  }
  void Cow(int aID, const std::string& aMatricol, bool aDeleted = false) {
    Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, IDGLOBAL) VALUES (" + N(aID) +
         ", 101, 1, 'RO" + N(aID) + "', '" + aMatricol + "', 'a" + N(aID) + "')");
    if (aDeleted) Exec("UPDATE ANIMALE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ID = " + N(aID));
  }
  // A lactation started aDaysAgo days ago, open unless aClosed.
  void Lactatie(int aID, int aAnimal, int aDaysAgo, const std::string& aOrder, bool aClosed = false) {
    // aOrder is pasted in as SQL text, so "NULL" gives a lactation without an order number. A
    // closed lactation ends today.
    Exec(
        "INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, DATASFARSIT, ORDERFIELD, IDGLOBAL) "
        "VALUES (" +
        N(aID) + ", " + N(aAnimal) + ", 1, DATEADD(-" + N(aDaysAgo) + " DAY TO CURRENT_DATE), " +
        (aClosed ? "CURRENT_DATE" : "NULL") + ", " + aOrder + ", 'l" + N(aID) + "')");
  }
  // All the milk goes into SEARA and DIMINEATA stays 0, so a day's milk equals aMilk. The fat is a
  // fixed 4.
  void Control(int aID, int aLactatie, const std::string& aDate, const std::string& aMilk) {
    Exec(
        "INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT, TIMEEVENIMENT, SEARA, "
        "DIMINEATA, "
        "PROCENTGRASIME, IDGLOBAL) VALUES (" +
        N(aID) + ", " + N(aLactatie) + ", 1, '" + aDate + "', '07:00', " + aMilk + ", 0, 4, 'd" + N(aID) +
        "')");
  }
  std::unique_ptr<TdmLactatie> Module(int aSelection, int aOrder) {
    auto module = std::make_unique<TdmLactatie>();
    module->OpenRefresh(aSelection, aOrder, -1);
    return module;
  }
  static std::vector<std::string> Column(TIB_Query& aQuery, const char* aField) {
    std::vector<std::string> out;
    for (aQuery.First(); !aQuery.Eof(); aQuery.Next()) out.push_back(aQuery.FieldByName(aField).AsString());
    return out;
  }
  // Gives the stored numbers in id order, such as "1=7 2=5 3=- ", with "-" for null. It reads the
  // table and not the module's list, so it shows what was really written. The blank after each
  // entry also follows the last one, and expected texts must carry it.
  std::string Orders() {
    std::string out;
    auto q = Open("SELECT ID, ORDERFIELD FROM LACTATIE ORDER BY ID");
    for (; !q->q.Eof(); q->q.Next())
      out += q->q.Fields()[0].AsString() + "=" +
             (q->q.Fields()[1].IsNull() ? std::string("-") : q->q.Fields()[1].AsString()) + " ";
    return out;
  }

  std::unique_ptr<TdmLactatie> dm;
};

TEST_F(LactatieModuleTest, OrderAndSelectionLines) {
  // Each pair of indexes shares a leading column, the even one ascending and the odd one
  // descending: 2 and 3 both lead with ORDERFIELD. Anything outside 0 to 5 gives an empty clause.
  const std::vector<std::string> orders{
      "ORDER BY GA.MATRICOL ASC, GA.ORDERFIELD ASC", "ORDER BY GA.MATRICOL DESC, GA.ORDERFIELD DESC",
      "ORDER BY GA.ORDERFIELD ASC, GA.MATRICOL ASC", "ORDER BY GA.ORDERFIELD DESC, GA.MATRICOL DESC",
      "ORDER BY GA.DATAMONTEI ASC, GA.MATRICOL ASC", "ORDER BY GA.DATAMONTEI DESC, GA.MATRICOL DESC"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GetOrderByClause("GA", i), orders[i]);
  EXPECT_EQ(GetOrderByClause("GA", 6), "");
  EXPECT_EQ(GetOrderByClause("GA", -1), "");
  // An empty alias gives bare column names, and an alias that already ends in a dot does not get a
  // second one.
  EXPECT_EQ(GetOrderByClause("", 0), "ORDER BY MATRICOL ASC, ORDERFIELD ASC");
  EXPECT_EQ(GetOrderByClause("X.", 2), "ORDER BY X.ORDERFIELD ASC, X.MATRICOL ASC");

  using Lines = std::pair<std::string, std::string>;
  EXPECT_EQ(GetSelectionLines(0), Lines("", ""));
  EXPECT_EQ(GetSelectionLines(1), Lines("AND GA.IDLACTATIEACTIVA > 0", ""));
  EXPECT_EQ(GetSelectionLines(2), Lines("AND GA.IDLACTATIEACTIVA IS NULL", "AND GA.DATASTERGERE IS NULL"));
  EXPECT_EQ(GetSelectionLines(3), Lines("", "AND GA.DATASTERGERE IS NOT NULL"));
  // An unknown selection has no value at all, which differs from selection 0, whose two lines are
  // present but empty.
  EXPECT_FALSE(GetSelectionLines(4).has_value());
}

TEST_F(LactatieModuleTest, SelectionIconsAndTheLactationShown) {
  // M1 has an open lactation, M2 none and M3 only a closed one; M4 and M5 are deleted, M4 with its
  // lactation still open. Selection 1 asks only for an active lactation and so still lists M4,
  // while selection 2 also asks for a cow that is not deleted and so leaves out M5.
  Cow(201, "M1");
  Cow(202, "M2");
  Cow(203, "M3");
  Cow(204, "M4", true);
  Cow(205, "M5", true);
  Lactatie(1, 201, 50, "1");
  Lactatie(2, 203, 400, "2", true);
  Lactatie(3, 204, 30, "3");
  Control(10, 2, "2020-01-01", "12");
  struct Case {
    int selection;
    std::vector<std::string> matricole;
  };
  for (const Case& c : {Case{0, {"M1", "M2", "M3", "M4", "M5"}}, Case{1, {"M1", "M4"}}, Case{2, {"M2", "M3"}},
                        Case{3, {"M4", "M5"}}}) {
    SCOPED_TRACE(c.selection);
    dm = Module(c.selection, 0);
    EXPECT_EQ(Column(dm->qMain, "MATRICOL"), c.matricole);
  }
  // An unknown selection keeps the last one.
  dm->OpenRefresh(9, 0, -1);
  EXPECT_EQ(Column(dm->qMain, "MATRICOL"), (std::vector<std::string>{"M4", "M5"}));

  dm = Module(0, 0);
  // Deletion decides before the lactation does: M4 gets 30 like M5 although its lactation is open.
  // Among the others 31 marks an active lactation and 32 the lack of one.
  EXPECT_EQ(Column(dm->qMain, "TYPEOFNEW"), (std::vector<std::string>{"31", "32", "32", "30", "30"}));
  // A cow whose lactation is closed shows its last one with its controls.
  dm->OpenRefresh(0, 0, 203);
  EXPECT_EQ(dm->GetIDAnimal(), 203);
  // GetIDLactatie falls back to closed lactation 2, but the active id and the start date do not:
  // they answer -1 and 0.
  EXPECT_EQ(dm->GetIDLactatieActiva(), -1);
  EXPECT_EQ(dm->GetIDLactatie(), 2);
  EXPECT_EQ(dm->GetDataLactatie(), 0);
  EXPECT_EQ(dm->qLactatieDetails.RecordCount(), 1);
  // A cow without any lactation shows empty panels.
  dm->OpenRefresh(0, 0, 202);
  EXPECT_EQ(dm->GetIDLactatie(), -1);
  EXPECT_TRUE(dm->qLactatie.Eof());
  EXPECT_TRUE(dm->qLactatieDetails.Eof());
  dm->OpenRefresh(0, 0, 201);
  EXPECT_EQ(dm->GetIDLactatie(), 1);
  EXPECT_EQ(dm->GetDataLactatie(), Today() - 50);
}

TEST_F(LactatieModuleTest, InfoShowsTheDaysOfAConfirmedPregnancy) {
  struct Case {
    const char* confirmare;
    std::string info;
  };
  int id = 300;
  for (const Case& c : {Case{"'G'", "G (12)"}, Case{"'N'", ""}, Case{"NULL", ""}}) {
    // One id serves as cow, lactation and mating, and runs from 301 to 303, so the list ordered by
    // MATRICOL comes back in the order of the cases. The open lactation is needed because the
    // module is opened with selection 1.
    ++id;
    Cow(id, "M" + N(id));
    Lactatie(id, id, 60, "1");
    Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, DATAMONTEI, CONFIRMARE_GESTATIE) VALUES (" + N(id) +
         ", " + N(id) + ", 1, DATEADD(-12 DAY TO CURRENT_DATE), " + c.confirmare + ")");
  }
  dm = Module(1, 0);
  EXPECT_EQ(Column(dm->qMain, "INFO"), (std::vector<std::string>{"G (12)", "", ""}));
  // A zero first argument gives no text, even with a confirmed "G".
  EXPECT_EQ(GetLactatieInfo(0, "G", Now()), "");
}

TEST_F(LactatieModuleTest, RenumberingSkipsCowsWithoutAnActiveLactationAndIsAllOrNothing) {
  Cow(201, "M1");
  Cow(202, "M2");
  Cow(203, "M3");
  Lactatie(1, 201, 50, "7");
  Lactatie(2, 202, 400, "5", true);
  Lactatie(3, 203, 30, "9");
  dm = Module(0, 0);
  // The list is put on its last cow first, so the numbers 1 and 2 below prove that the run starts
  // from the top row and not from the current one. Lactation 2 is closed: it keeps its 5 and uses
  // up no number.
  dm->OpenRefresh(0, 0, 203);
  dm->Renumeroteaza();
  EXPECT_EQ(Orders(), "1=1 2=5 3=2 ");
  // The first row is current again.
  EXPECT_EQ(dm->GetIDAnimal(), 201);

  // A refused write rolls back every number of the run.
  Exec("UPDATE LACTATIE SET ORDERFIELD = CASE ID WHEN 1 THEN 7 WHEN 3 THEN 9 ELSE ORDERFIELD END");
  Exec("CREATE EXCEPTION E_TEST_ORDER 'ordine refuzata'");
  Exec(
      "CREATE TRIGGER T_TEST_ORDER FOR LACTATIE BEFORE UPDATE AS BEGIN IF (NEW.ORDERFIELD = 2) THEN "
      "EXCEPTION E_TEST_ORDER; END");
  dm->OpenRefresh(0, 0, -1);
  EXPECT_THROW(dm->Renumeroteaza(), std::exception);
  EXPECT_EQ(Orders(), "1=7 2=5 3=9 ");
  // The list is checked as well as the table, since it must not keep numbers that were rolled
  // back. M2 is empty because its only lactation is closed.
  EXPECT_EQ(Column(dm->qMain, "ORDERFIELD"), (std::vector<std::string>{"7", "", "9"}));
}

TEST_F(LactatieModuleTest, RenumberingByDateFollowsTheLactationStart) {
  Cow(201, "M1");
  Cow(202, "M2");
  Cow(203, "M3", true);
  Lactatie(1, 201, 10, "1");
  Lactatie(2, 202, 90, "2");
  Lactatie(3, 203, 200, "3");
  // Selection 1 does list the deleted cow, and her lactation is the oldest at 200 days. She still
  // takes no number: the one started 90 days ago gets 1 and the one started 10 days ago gets 2.
  dm = Module(1, 0);
  dm->RenumeroteazaDupaData();
  // The deleted cow is not walked.
  EXPECT_EQ(Orders(), "1=2 2=1 3=3 ");
}

TEST_F(LactatieModuleTest, MovesSwapOnlyTwoOrderNumbers) {
  Cow(201, "M1");
  Cow(202, "M2");
  Cow(203, "M3");
  Cow(204, "M4");
  Lactatie(1, 201, 50, "1");
  Lactatie(2, 202, 50, "2");
  Lactatie(3, 203, 50, "0");
  Lactatie(4, 204, 50, "NULL");
  dm = Module(0, 0);
  struct Case {
    const char* name;
    int animal;
    bool up;
    std::string orders;
  };
  // The cases run in sequence on the same rows, so each expected text builds on the case before.
  // The first move swaps 1 and 2, the next five must change nothing, and the last swaps them back.
  // A move needs a neighbour in its direction and a number other than 0 or null on both rows.
  for (const Case& c : {Case{"first row down", 201, false, "1=2 2=1 3=0 4=- "},
                        Case{"first row up: nothing above", 201, true, "1=2 2=1 3=0 4=- "},
                        Case{"neighbour numbered 0", 202, false, "1=2 2=1 3=0 4=- "},
                        Case{"row numbered 0", 203, true, "1=2 2=1 3=0 4=- "},
                        Case{"row without a number", 204, true, "1=2 2=1 3=0 4=- "},
                        Case{"last row down: nothing below", 204, false, "1=2 2=1 3=0 4=- "},
                        Case{"second row up", 202, true, "1=1 2=2 3=0 4=- "}}) {
    SCOPED_TRACE(c.name);
    dm->OpenRefresh(0, 0, c.animal);
    c.up ? dm->MutaInSus() : dm->MutaInJos();
    EXPECT_EQ(Orders(), c.orders);
    // The list is ordered by MATRICOL, so a swap of numbers moves no row, and the cow that was
    // moved stays current.
    EXPECT_EQ(dm->GetIDAnimal(), c.animal);
  }
}

TEST_F(LactatieModuleTest, SearchIsExact) {
  Cow(201, "AB1");
  Cow(202, "AB2");
  dm = Module(0, 0);
  EXPECT_TRUE(dm->SearchByField("AB2"));
  EXPECT_EQ(dm->GetIDAnimal(), 202);
  shell->messages.Clear();
  // Another letter case, a mere prefix and an empty text all miss. Each miss leaves the cow found
  // before as the current one and adds one warning, hence three.
  for (const char* text : {"ab1", "AB", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(dm->SearchByField(text));
    EXPECT_EQ(dm->GetIDAnimal(), 202);
  }
  EXPECT_EQ(Texts(TMessageKind::Warning), std::vector<std::string>(3, kCautareFaraSucces));
}

TEST_F(LactatieModuleTest, DeletingAControlRecomputesItsLactationOrShowsWhyNot) {
  Cow(201, "M1");
  Exec(
      "INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, IDGLOBAL) VALUES (1, 201, 1, "
      "'2024-03-01', "
      "'l1')");
  // The first control is 10 days after the start and the second 30 days after the first, which
  // gives the 5 and the 30 in the sum below.
  Control(10, 1, "2024-03-11", "20");
  Control(11, 1, "2024-04-10", "30");
  Exec("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(1)");
  // 5 x 20 + 30 x (20 + 30) / 2.
  ASSERT_EQ(QueryInt("SELECT LAPTETOTAL FROM LACTATIE WHERE ID = 1"), 850);
  dm = Module(0, 0);
  EXPECT_EQ(dm->GetChartValues(0), (std::vector<double>{20, 30}));
  EXPECT_EQ(dm->GetChartValues(2), (std::vector<double>{4, 4}));
  // An index without a series gives an empty list and no error.
  EXPECT_TRUE(dm->GetChartValues(8).empty());

  Exec("CREATE EXCEPTION E_TEST_DELETE 'stergere refuzata'");
  // Only control 10 is refused, so the same module can show a failed delete and then a successful
  // one on control 11.
  Exec(
      "CREATE TRIGGER T_TEST_DELETE FOR LACTATIEDETAILS BEFORE DELETE AS BEGIN IF (OLD.ID = 10) THEN "
      "EXCEPTION E_TEST_DELETE; END");
  shell->messages.Clear();
  EXPECT_FALSE(dm->DeleteLactatieDetails(10));
  const auto errors = Texts(TMessageKind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("stergere refuzata"), std::string::npos) << errors[0];
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS"), 2);

  EXPECT_TRUE(dm->DeleteLactatieDetails(11));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS"), 1);
  // With control 11 gone only the first part of the sum is left: 5 x 20 = 100.
  EXPECT_EQ(QueryInt("SELECT LAPTETOTAL FROM LACTATIE WHERE ID = 1"), 100);
}

// The delete and the recompute are one: a recompute the database refuses
// leaves the control where it was.
TEST_F(LactatieModuleTest, AControlWhoseRecomputeFailsIsNotDeleted) {
  Cow(201, "M1");
  Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, IDGLOBAL) VALUES (1, 201, 1, '2024-03-01', 'l1')");
  Control(10, 1, "2024-03-11", "20");
  Control(11, 1, "2024-04-10", "30");
  Exec("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(1)");
  Exec("CREATE EXCEPTION E_TEST_RECALCUL 'recalcul refuzat'");
  // This trigger must come after the recompute above, which has to write the 850 into LACTATIE.
  // From here on the delete itself is allowed and only the recompute's update fails, so control 11
  // can survive only if both share one rollback.
  Exec("CREATE TRIGGER T_TEST_RECALCUL FOR LACTATIE BEFORE UPDATE AS BEGIN EXCEPTION E_TEST_RECALCUL; END");
  dm = Module(0, 0);
  shell->messages.Clear();
  EXPECT_FALSE(dm->DeleteLactatieDetails(11));
  const auto errors = Texts(TMessageKind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("recalcul refuzat"), std::string::npos) << errors[0];
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS WHERE ID = 11"), 1);
  EXPECT_EQ(QueryInt("SELECT LAPTETOTAL FROM LACTATIE WHERE ID = 1"), 850);
}

TEST_F(LactatieModuleTest, ChartSeries) {
  // The small chart uses the position in the list as x, so uneven gaps between controls do not
  // show in it.
  EXPECT_EQ(BuildMiniChartSeries({20, 30, 25}), (std::vector<TChartPoint>{{0, 20}, {1, 30}, {2, 25}}));
  EXPECT_TRUE(BuildMiniChartSeries({}).empty());
  const TDateTime start = EncodeDate(2024, 3, 1);
  // The curve starts at the lactation's start with the first control's milk, 20, repeated there.
  // Without controls there is nothing to repeat, so no start point is added.
  EXPECT_EQ(BuildEvolutieSeries(start, {{start + 10, 20}, {start + 40, 30}}),
            (std::vector<TChartPoint>{{start, 20}, {start + 10, 20}, {start + 40, 30}}));
  EXPECT_TRUE(BuildEvolutieSeries(start, {}).empty());
}

}  // namespace
}  // namespace bovaris::testing
