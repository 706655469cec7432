// Report procedures of the farm database: owner and animal selection, the
// last calving or abortion, the lists of events due and the owner's lots.
// Dates are fixed; the procedures never read the clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {
namespace {

using TRows = std::vector<std::vector<std::string>>;

// Runs the stored report procedures of the farm database against small hand-made herds and
// compares the returned rows as text. A test builds its herd through the insert helpers of the
// fixture, owners before their animals and animals before their events, then selects from a
// procedure through Rows or Column. The reports open with the same three selection arguments, a
// mode, a number and a list as text, and the first test pins down what these mean. Expected dates
// are fixed days plus the term in days that the procedure applies, so a changed term or option
// shows up as a shifted date.
std::string Q(const std::string& aText) { return "'" + aText + "'"; }
std::string D(const std::string& aDate) { return "DATE '" + aDate + "'"; }
std::string N(int aValue) { return std::to_string(aValue); }

// A fresh database for every test, with one operator for the events.
class ProcHerdReports : public HerdDataFixture {
 protected:
  void SetUp() override {
    // A fatal assertion inside SetUpModule returns from that function alone; the macro makes SetUp
    // return as well, so the insert below does not run against a module that failed to start.
    ASSERT_NO_FATAL_FAILURE(SetUpModule(NewDatabase()));
    // The event helpers below write IDOPERATOR 1, which is this row.
    Exec(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA) VALUES (1, 'Pop', 'Ion', "
        "'i@f.ro', 'x')");
  }

  // Every column of every row, as text (dates should be cast to text in the SELECT).
  TRows Rows(const std::string& aSQL) {
    // Each call builds its own query on the module and commits before returning, so no read
    // transaction of this helper stays open while a test inserts more rows between two selects.
    TModuleQuery m(*module, aSQL);
    TRows out;
    for (m.q.Open(); !m.q.Eof(); m.q.Next()) {
      std::vector<std::string> row;
      // A null column becomes the text NULL, which the expected rows rely on to tell a null from
      // an empty string.
      for (int i = 0; i < m.q.FieldCount(); ++i)
        row.push_back(m.q.Fields()[i].IsNull() ? "NULL" : m.q.Fields()[i].AsString());
      out.push_back(row);
    }
    m.q.Close();
    m.tr.Commit();
    return out;
  }
  std::vector<std::string> Column(const std::string& aSQL) {
    std::vector<std::string> out;
    // The at() call throws for a row without columns instead of reading past its end.
    for (const auto& r : Rows(aSQL)) out.push_back(r.at(0));
    return out;
  }

  // The two classifications are spliced in unquoted, so callers pass a number as text or the word
  // NULL. The holding code is RO plus the ID, for example RO501, and a deleted owner differs from
  // an active one just by a filled DATASTERGERE.
  void Owner(int aID, const std::string& aName, const std::string& aClasif1 = "NULL",
             const std::string& aClasif2 = "NULL", bool aDeleted = false) {
    Exec(
        "INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDCLASIFICARE1, IDCLASIFICARE2, "
        "DATASTERGERE) VALUES (" +
        N(aID) + ", " + Q(aName) + ", " + Q("RO" + N(aID)) + ", " + aClasif1 + ", " + aClasif2 + ", " +
        (aDeleted ? "CURRENT_TIMESTAMP" : "NULL") + ")");
  }
  void Clasificare(int aID, int aMaster, const std::string& aName) {
    Exec("INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE) VALUES (" + N(aID) + ", " + N(aMaster) +
         ", " + Q(aName) + ")");
  }
  // The tests use aTypeOf 1 for a cow, 2 for a heifer, 3 for a pregnant heifer and 4 for a male.
  // Name, code and numbers are derived from aID, so the expected rows can be written down without
  // a lookup. An empty lot is stored as null.
  void Animal(int aID, int aOwner, int aTypeOf, const std::string& aBorn = "2020-01-01",
              const std::string& aLot = "", int aReforma = 0, bool aDeleted = false, int aIntarcat = 0) {
    // Pads the ID with zeros to six digits: 101 becomes 000101. The min() keeps the unsigned
    // subtraction from wrapping round when an ID has more than six digits; such an ID is left
    // unpadded.
    const std::string m = std::string(6 - std::min<std::size_t>(6, N(aID).size()), '0') + N(aID);
    Exec(
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, NUME, COD_ANIMAL, MATRICOL, NUMAR, LOT, "
        "DATANASTERII, "
        "ISREFORMA, IS_INTARCAT, DATASTERGERE) VALUES (" +
        N(aID) + ", " + N(aOwner) + ", " + N(aTypeOf) + ", " + Q("Nume" + N(aID)) + ", " + Q("RO000000" + m) +
        ", " + Q(m) + ", " + Q(N(aID)) + ", " + (aLot.empty() ? "NULL" : Q(aLot)) + ", " + D(aBorn) + ", " +
        N(aReforma) + ", " + N(aIntarcat) + ", " + (aDeleted ? "CURRENT_TIMESTAMP" : "NULL") + ")");
  }
  // The bull has a number of its own beside its animal's. Matings and bull associations refer to
  // aID, while the reports show the matricol of aAnimal.
  void Bull(int aID, int aAnimal) {
    Exec("INSERT INTO TAURI (ID, IDANIMAL) VALUES (" + N(aID) + ", " + N(aAnimal) + ")");
  }
  // aConf is the pregnancy result: G for pregnant, N for not pregnant, R for check again. The word
  // NULL is written unquoted and stores a mating without a result. aBull is a TAURI number, and 0
  // stores no bull.
  void Monta(int aAnimal, const std::string& aDate, const std::string& aConf, int aBull = 0, int aNr = 1) {
    Exec(
        "INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, CONFIRMARE_GESTATIE) "
        "VALUES "
        "(0, " +
        N(aAnimal) + ", 1, " + (aBull > 0 ? N(aBull) : "NULL") + ", " + D(aDate) + ", " + N(aNr) + ", " +
        (aConf == "NULL" ? aConf : Q(aConf)) + ")");
  }
  void Fatare(int aAnimal, const std::string& aDate) {
    Exec("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII) VALUES (0, " + N(aAnimal) + ", 1, " +
         D(aDate) + ")");
  }
  void Avort(int aAnimal, const std::string& aDate) {
    Exec("INSERT INTO AVORTURI (ID, IDANIMAL, IDOPERATOR, DATAAVORT) VALUES (0, " + N(aAnimal) + ", 1, " +
         D(aDate) + ")");
  }
  void Caldura(int aAnimal, const std::string& aDate) {
    Exec("INSERT INTO CALDURI (ID, IDANIMAL, IDOPERATOR, DATACALDURII) VALUES (0, " + N(aAnimal) + ", 1, " +
         D(aDate) + ")");
  }
  void Intarcare(int aAnimal, const std::string& aDate) {
    Exec("INSERT INTO INTARCARI (ID, IDANIMAL, IDOPERATOR, DATAINTARCARE) VALUES (0, " + N(aAnimal) +
         ", 1, " + D(aDate) + ")");
  }
  // Clears rows that match either the ID or the tag before inserting, so a value already present
  // under one of the two cannot remain beside the new one. This also lets a test set the same
  // option twice.
  void Option(int aID, int aTag, const std::string& aValue) {
    Exec("DELETE FROM OPTIONS WHERE ID = " + N(aID) + " OR OPTIONTAG = " + N(aTag));
    Exec("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) VALUES (" + N(aID) + ", " + N(aTag) + ", " +
         Q(aValue) + ")");
  }
};

// ---- Owner and animal selection ----------------------------------------------

TEST_F(ProcHerdReports, OwnerSelectionByOwnerAndByClassificationList) {
  Clasificare(112, 1, "Zona 112");
  Clasificare(12, 1, "Zona 12");
  Clasificare(21, 2, "Grup 21");
  Owner(501, "Activ 112", "112", "21");
  Owner(502, "Activ 12", "12");
  Owner(503, "Sters 112", "112", "NULL", true);
  // The arguments are the mode (0 by owner, 1 by classification), the owner or the grouping
  // number, the list as text, and a flag that lets deleted owners in when it is 1.
  const std::string base = "SELECT IDPROPRIETAR FROM GETIDPROPRIETARBYIMPUT(";
  struct Case {
    std::string args;
    std::vector<std::string> owners;
  };
  const Case cases[] = {
      {"0, 502, '502', 0", {"502"}},
      {"0, 503, '503', 0", {}},
      {"0, 503, '503', 1", {"503"}},
      {"1, 1, '112', 0", {"501"}},  // "12" is not found inside "112"
      {"1, 1, '12', 0", {"502"}},
      {"1, 1, '7,112', 0", {"501"}},
      {"1, 1, '112,7', 0", {"501"}},
      {"1, 1, ' 12 , 112 ', 0", {"501", "502"}},
      {"1, 1, '112', 1", {"501", "503"}},
      {"1, 2, '21', 0", {"501"}},  // grouping 2 reads IDCLASIFICARE2
      {"1, 2, '112', 0", {}},
      {"1, 1, '', 0", {}},  // an empty list selects nobody
      {"1, 4, '112', 0", {}},
  };
  // The filter keeps owners already present in a new database out of the comparison; the owners of
  // this test start at 501.
  for (const auto& c : cases)
    EXPECT_EQ(Column(base + c.args + ") WHERE IDPROPRIETAR > 500 ORDER BY 1"), c.owners) << c.args;
  // Every owner without a deletion date for -1, the seeded generic owner included.
  const auto all = Column(base + "0, -1, '', 0) ORDER BY 1");
  // Counts single IDs instead of comparing the whole list, because the seeded owners are in it
  // too. A count of 1 also rules out an owner returned twice.
  EXPECT_EQ(std::count(all.begin(), all.end(), "503"), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), "501"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "502"), 1);
}

// Animal 2 is deleted, so the selection returns it when the last argument is 1 and leaves it out
// when it is 0. The expected row also shows that the classification arrives both as number and as
// name.
TEST_F(ProcHerdReports, AnimalSelectionCarriesOwnerAndClassificationColumns) {
  Clasificare(11, 1, "Zona 11");
  Owner(501, "Ferma Unu", "11");
  Animal(1, 501, 1, "2019-05-06", "L1");
  Animal(2, 501, 2, "2023-01-01", "", 0, true);
  const auto rows = Rows(
      "SELECT IDANIMAL, PROPRIETAR, CODEXPLOATATIE, IDCLASIFICARE1, CLASIFICARE1, NUME, COD_ANIMAL, "
      "MATRICOL, NUMAR, "
      "LOT, TYPEOF, CAST(DATANASTERII AS VARCHAR(10)) FROM GETANIMALEDETAILSBYIMPUT(0, 501, '501', 0)");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "Ferma Unu", "RO501", "11", "Zona 11", "Nume1",
                                               "RO000000000001", "000001", "1", "L1", "1", "2019-05-06"}));
  EXPECT_EQ(Column("SELECT IDANIMAL FROM GETANIMALEDETAILSBYIMPUT(0, 501, '501', 1) ORDER BY 1"),
            (std::vector<std::string>{"1", "2"}));
}

// ---- Last calving or abortion ---------------------------------------------------

TEST_F(ProcHerdReports, LastEventIsTheLatestCalvingOrAbortionWithItsRest) {
  // Animal 1 has no events, 2 and 3 have a calving and an abortion in opposite order, and 4 has
  // both on one day.
  Owner(501, "F");
  for (int id : {1, 2, 3, 4}) Animal(id, 501, 1);
  Fatare(2, "2024-01-10");
  Avort(2, "2023-06-01");
  Fatare(3, "2023-01-10");
  Avort(3, "2024-02-01");
  Fatare(4, "2024-02-01");
  Avort(4, "2024-02-01");
  // The event's ID is reduced to present or missing, since the helpers insert 0 and a test cannot
  // know which number a row ends up with.
  const std::string sql =
      "SELECT CAST(LASTEVENIMENT AS VARCHAR(10)), CAST(LASTEVENIMENT_45 AS VARCHAR(10)), LASTTYPEEV, "
      "IIF(LASTIDEVENT IS NULL, 'NULL', 'ID') FROM GETLASTEVENTBYANIMAL(";
  EXPECT_EQ(Rows(sql + "1)"), (TRows{{"NULL", "NULL", "NULL", "NULL"}}));
  // The rest after a calving is 45 days, 2024-01-10 to 2024-02-24, and the event type is 2. The
  // older abortion of 2023 has no influence.
  EXPECT_EQ(Rows(sql + "2)"), (TRows{{"2024-01-10", "2024-02-24", "2", "ID"}}));
  // After an abortion, type 1, the rest is 35 days: 2024-02-01 gives 2024-03-07. The column keeps
  // its name LASTEVENIMENT_45 all the same.
  EXPECT_EQ(Rows(sql + "3)"), (TRows{{"2024-02-01", "2024-03-07", "1", "ID"}}));
  EXPECT_EQ(Rows(sql + "4)"), (TRows{{"2024-02-01", "2024-03-17", "2", "ID"}}));  // a calving wins the day
  // This option replaces the 45 days after a calving: with 30, the rest from 2024-01-10 ends on
  // 2024-02-09.
  Option(-3, 0, "30");
  EXPECT_EQ(Rows(sql + "2)"), (TRows{{"2024-01-10", "2024-02-09", "2", "ID"}}));
}

// ---- RAP_DCSI --------------------------------------------------------------------

TEST_F(ProcHerdReports, DcsiFollowsHeatsOpenMatingsRestAndUnbredHeifers) {
  // The next heat is expected 19 to 23 days after the last event, and the result is cut to the
  // period asked for. Animal 1: 2024-02-10 gives 02-29 to 03-04, cut to begin on 03-01. Animal 4:
  // 2024-02-09 gives 02-28 to 03-03, cut the same way.
  Owner(501, "F");
  Animal(1, 501, 1);  // heat inside the next window
  Caldura(1, "2024-02-10");
  Animal(2, 501, 1);  // old heat: window moved on by whole cycles
  // The first window is 01-20 to 01-24. Two cycles of 21 days move it to 03-02 to 03-06, the first
  // position that reaches the period.
  Caldura(2, "2024-01-01");
  Animal(3, 501, 1);  // pregnant
  Caldura(3, "2023-12-01");
  Monta(3, "2023-12-02", "G");
  Animal(4, 501, 2);  // mating found not pregnant
  Monta(4, "2024-02-09", "N");
  Animal(5, 501, 1);  // cow after calving
  // The 45 days of rest end on 2024-02-15, before the period. With no heat or mating to count
  // from, the whole period is reported, with event type 0 and no date.
  Fatare(5, "2024-01-01");
  // About 790 days old at the start of the period, against the 488 days reported in DAYS_VDEZ;
  // animal 7 has 91.
  Animal(6, 501, 2, "2022-01-01");         // heifer without events, old enough
  Animal(7, 501, 2, "2023-12-01");         // heifer without events, too young
  Animal(8, 501, 1, "2020-01-01", "", 1);  // culled
  Caldura(8, "2024-02-10");
  Animal(9, 501, 4);   // male
  Animal(10, 501, 3);  // pregnant heifer whose latest event is an abortion: not a cow
  Avort(10, "2024-01-01");
  const auto rows = Rows(
      "SELECT IDANIMAL, CAST(INTERVALBEGIN AS VARCHAR(10)), CAST(INTERVALEND AS VARCHAR(10)), "
      "COALESCE(TYPEOFEVENT, 0), COALESCE(CAST(DATAEVENT AS VARCHAR(10)), '-'), TERMEN, MININTERVAL, "
      "MAXINTERVAL, "
      "DAYS_VDEZ FROM RAP_DCSI(0, 501, '501', 0, DATE '2024-03-01', DATE '2024-03-07') ORDER BY IDANIMAL");
  EXPECT_EQ(rows, (TRows{{"1", "2024-03-01", "2024-03-04", "5", "2024-02-10", "21", "19", "23", "488"},
                         {"2", "2024-03-02", "2024-03-06", "5", "2024-01-01", "21", "19", "23", "488"},
                         {"4", "2024-03-01", "2024-03-03", "1", "2024-02-09", "21", "19", "23", "488"},
                         {"5", "2024-03-01", "2024-03-07", "0", "-", "21", "19", "23", "488"},
                         {"6", "2024-03-01", "2024-03-07", "0", "-", "21", "19", "23", "488"}}));
}

// The heifers' age comes from the heat-detection option, not from the days
// to presumed pregnancy saved beside it.
TEST_F(ProcHerdReports, DcsiTakesTheHeifersAgeFromItsOwnOption) {
  Owner(501, "F");
  Animal(1, 501, 2, "2023-11-22");  // 100 days old on 2024-03-01
  // Set to 75 as a decoy: a procedure reading this option would list the 100-day-old heifer in the
  // first select already.
  Option(932, 10032, "75");
  Option(933, 10033, "488");
  const std::string sql =
      "SELECT IDANIMAL, DAYS_VDEZ FROM RAP_DCSI(0, 501, '501', 0, DATE '2024-03-01', DATE '2024-03-07')";
  // With the age at 488 days the heifer is too young; lowering option 933 to 90 brings her in, and
  // DAYS_VDEZ shows the value used.
  EXPECT_EQ(Rows(sql), TRows{});
  Option(933, 10033, "90");
  EXPECT_EQ(Rows(sql), (TRows{{"1", "90"}}));
  Exec("DELETE FROM OPTIONS WHERE ID IN (932, 933)");
}

TEST_F(ProcHerdReports, DcsiListsTheAssociatedBullsInTheirOrder) {
  Owner(501, "F");
  Animal(101, 501, 4);
  Animal(102, 501, 4);
  Bull(1, 101);
  Bull(2, 102);
  Animal(1, 501, 1);
  Caldura(1, "2024-02-10");
  // IDTAUR_1 holds bull 2 and IDTAUR_2 bull 1, against the order of their numbers. The text must
  // therefore start with animal 102, which shows that the column position decides.
  Exec("INSERT INTO TAURI_ASOCIATI (ID, IDANIMAL, IDTAUR_1, IDTAUR_2) VALUES (0, 1, 2, 1)");
  EXPECT_EQ(Column("SELECT ANIMAL_TAURI_ASOCIATI FROM RAP_DCSI(0, 501, '501', 0, DATE '2024-03-01', DATE "
                   "'2024-03-07')"),
            (std::vector<std::string>{"000102 (Nume102), 000101 (Nume101)"}));
}

// ---- RAP_CONTROLGESTATIE ---------------------------------------------------------

TEST_F(ProcHerdReports, PregnancyCheckDueAfterAnUnconfirmedMating) {
  // A check falls due 60 days after the mating. Animal 1: 2024-01-01 gives 03-01, the first day of
  // the period. Animal 2: 2024-01-15 gives 03-15, after its end. Animal 3: 2023-12-01 gives
  // 2024-01-30, which is past but still listed, with the whole period as its interval.
  Owner(501, "F");
  Animal(101, 501, 4);
  Bull(1, 101);
  Animal(1, 501, 1);
  Monta(1, "2024-01-01", "NULL", 1, 2);  // due on the day
  Animal(2, 501, 1);
  Monta(2, "2024-01-15", "NULL");  // not yet due
  Animal(3, 501, 1);
  Monta(3, "2023-12-01", "R");  // to check again, overdue
  Animal(4, 501, 1);
  Monta(4, "2023-12-01", "G");
  Animal(5, 501, 1, "2020-01-01", "", 1);  // culled
  Monta(5, "2023-12-01", "NULL");
  Animal(6, 501, 1);  // heat after the mating
  Monta(6, "2023-12-01", "NULL");
  Caldura(6, "2023-12-22");
  const std::string cols =
      "SELECT IDANIMAL, CAST(DATAVERIFICARE AS VARCHAR(10)), CAST(INTERVALBEGIN AS VARCHAR(10)), "
      "CAST(INTERVALEND AS VARCHAR(10)), NUMARMONTA, COALESCE(TAUR_MATRICOL, '-'), EVENTCG, ISREFORMA FROM "
      "RAP_CONTROLGESTATIE(0, 501, '501', 0, ";
  EXPECT_EQ(Rows(cols + "1, DATE '2024-03-01', DATE '2024-03-07') ORDER BY IDANIMAL"),
            (TRows{{"1", "2024-03-01", "2024-03-01", "2024-03-07", "2", "000101", "60", "0"},
                   {"3", "2024-01-30", "2024-03-01", "2024-03-07", "1", "-", "60", "0"}}));
  // The argument before the dates is now 0 instead of 1, and the culled animal 5 joins the list.
  // Animal 6 stays out in both cases, because a heat after the mating makes the check pointless.
  EXPECT_EQ(Column("SELECT IDANIMAL FROM RAP_CONTROLGESTATIE(0, 501, '501', 0, 0, DATE '2024-03-01', DATE "
                   "'2024-03-07') ORDER BY IDANIMAL"),
            (std::vector<std::string>{"1", "3", "5"}));
}

// ---- Matings confirmed pregnant ----------------------------------------------------

TEST_F(ProcHerdReports, MaternityEntryOfPregnanciesSinceTheLastCalving) {
  // The planned entry is 270 days after the mating and the predicted calving 284 days, 2024-03-11
  // for animal 1. The first period ends exactly on the planned day, so its last day counts. The
  // second starts one day later and returns nothing, so a missed entry is not carried forward.
  Owner(501, "F");
  Animal(1, 501, 1);
  Monta(1, "2023-06-01", "G");  // +270 = 2024-02-26
  Animal(2, 501, 1);
  Monta(2, "2023-06-01", "G");
  Fatare(2, "2023-06-10");  // the mating is before the last calving
  Animal(3, 501, 1);
  Monta(3, "2023-06-01", "N");
  EXPECT_EQ(Rows("SELECT IDANIMAL, CAST(MATERNITATE_PLANIFICAT AS VARCHAR(10)), CAST(FATARE_PREVIZIBIL AS "
                 "VARCHAR(10)), TERMEN_MATERNITATE, TERMEN_NASTERE FROM RAP_INTRODUCERE_MATERNITATE(0, 501, "
                 "'501', 0, "
                 "DATE '2024-02-20', DATE '2024-02-26')"),
            (TRows{{"1", "2024-02-26", "2024-03-11", "270", "284"}}));
  EXPECT_TRUE(
      Rows("SELECT IDANIMAL FROM RAP_INTRODUCERE_MATERNITATE(0, 501, '501', 0, DATE '2024-02-27', DATE "
           "'2024-03-10')")
          .empty());
}

TEST_F(ProcHerdReports, DryingOffOfPregnantCowsByPlannedDate) {
  // Drying off is planned 224 days after the mating and calving predicted after 284, so 2023-07-01
  // gives 2024-02-10 and 2024-04-10.
  Owner(501, "F");
  Animal(1, 501, 1);
  Monta(1, "2023-07-01", "G");  // +224 = 2024-02-10
  Animal(2, 501, 1);
  Monta(2, "2023-07-01", "G");
  Intarcare(2, "2024-02-05");  // already dried off
  Animal(3, 501, 3);
  Monta(3, "2023-07-01", "G");  // pregnant heifer
  // Two flags follow the list. With the first at 0 the report lists cows whose planned day has
  // passed before the period; with 1 it lists those whose planned day lies inside it. The second
  // flag at 1 adds pregnant heifers.
  const std::string sql =
      "SELECT IDANIMAL, CAST(INTARCARE_PLANIFICAT AS VARCHAR(10)), CAST(FATARE_PREVIZIBIL AS "
      "VARCHAR(10)) FROM RAP_INTARCARI(0, 501, '501', ";
  EXPECT_EQ(Rows(sql + "0, 0, DATE '2024-03-01', DATE '2024-03-07') ORDER BY 1"),
            (TRows{{"1", "2024-02-10", "2024-04-10"}}));
  EXPECT_EQ(Column(sql + "0, 1, DATE '2024-03-01', DATE '2024-03-07') ORDER BY 1"),
            (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(Column(sql + "1, 0, DATE '2024-02-01', DATE '2024-02-10') ORDER BY 1"),
            (std::vector<std::string>{"1"}));
  // The same planned day, 2024-02-10, tested against the other meaning of the first flag: it is
  // not inside the March period, and it has not passed when a period starts on 02-09. Both selects
  // must be empty.
  EXPECT_TRUE(Column(sql + "1, 0, DATE '2024-03-01', DATE '2024-03-07')").empty());
  EXPECT_TRUE(Column(sql + "0, 0, DATE '2024-02-09', DATE '2024-02-20')").empty());
}

TEST_F(ProcHerdReports, CalvingsToFollowAroundThePredictedDate) {
  Owner(501, "F");
  Animal(1, 501, 1);
  Monta(1, "2023-05-20", "G");  // +284 = 2024-02-28, window 02-18 .. 03-09
  // Counting from this later mating would move the prediction to 2024-03-30 and the window to
  // 03-20 at the earliest, so animal 1 would drop out of the report.
  Monta(1, "2023-06-20", "G");  // the first confirmed mating counts
  Animal(2, 501, 1);
  Monta(2, "2023-04-01", "G");  // 2024-01-10: overdue
  // The window is 10 days either side of the predicted day. The flag before the dates adds overdue
  // animals when it is 1. Their window is returned uncut, 2023-12-31 to 2024-01-20, while that of
  // animal 1 is cut to the period.
  const std::string sql =
      "SELECT IDANIMAL, CAST(DATAMONTEI AS VARCHAR(10)), CAST(FATARE_PREVIZIBIL AS VARCHAR(10)), "
      "CAST(DATAINCEPUT_INTERVAL AS VARCHAR(10)), CAST(DATASFIRSIT_INTERVAL AS VARCHAR(10)) FROM "
      "RAP_FATARI(0, 501, "
      "'501', 0, ";
  EXPECT_EQ(Rows(sql + "0, DATE '2024-03-01', DATE '2024-03-07') ORDER BY 1"),
            (TRows{{"1", "2023-05-20", "2024-02-28", "2024-03-01", "2024-03-07"}}));
  EXPECT_EQ(Rows(sql + "1, DATE '2024-03-01', DATE '2024-03-07') ORDER BY 1"),
            (TRows{{"1", "2023-05-20", "2024-02-28", "2024-03-01", "2024-03-07"},
                   {"2", "2023-04-01", "2024-01-10", "2023-12-31", "2024-01-20"}}));
}

// ---- RAP_INTARCARI_VITEL ------------------------------------------------------------

TEST_F(ProcHerdReports, CalfWeaningFromTheWeaningAgeUpTo120Days) {
  // Both limits count: the calves of exactly 80 and exactly 120 days are listed, those of 79 and
  // 121 are not. The planned day is birth plus 80, so 2023-11-02 gives 2024-01-21.
  Owner(501, "F");
  Animal(1, 501, 2, "2023-12-12");                   // 80 days on 2024-03-01
  Animal(2, 501, 4, "2023-12-13");                   // 79 days
  Animal(3, 501, 2, "2023-11-02");                   // 120 days
  Animal(4, 501, 2, "2023-11-01");                   // 121 days
  Animal(5, 501, 2, "2023-12-01", "", 0, false, 1);  // weaned
  Animal(6, 501, 1, "2023-12-01");                   // not a calf category
  const std::string sql =
      "SELECT IDANIMAL, CAST(INTARCARE_PLANIFICAT AS VARCHAR(10)), TERMEN_INTARCARE_VITEL FROM "
      "RAP_INTARCARI_VITEL(0, 501, '501', 0, DATE '2024-03-01', DATE '2024-03-01') ORDER BY 1";
  EXPECT_EQ(Rows(sql), (TRows{{"1", "2024-03-01", "80"}, {"3", "2024-01-21", "80"}}));
  // Lowers the weaning age by one day, which lets in animal 2 at 79 days and leaves the upper
  // limit alone.
  Option(30, 10030, "79");
  EXPECT_EQ(Column(sql), (std::vector<std::string>{"1", "2", "3"}));
}

// ---- GETEVENTS_RAPEL -----------------------------------------------------------------

TEST_F(ProcHerdReports, BoostersDueInThePeriodWithTheirTreatment) {
  Owner(501, "F");
  Animal(1, 501, 1);
  Animal(2, 501, 2);
  Animal(3, 501, 1, "2020-01-01", "", 0, true);  // deleted
  Exec("INSERT INTO UNITATIMASURA (ID, UNITATE) VALUES (50, 'ml')");
  Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE, COD) VALUES (60, 'Mamita', 'M1')");
  Exec("INSERT INTO TRATAMENTE (ID, DENUMIRE, COD) VALUES (70, 'Spalare', 'S1')");
  Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM, DAYS_AFFECTING) VALUES (80, 'Penicilina', 50, 4)");
  // aTrat and aMed are spliced in unquoted, as a number or the word NULL, so one helper writes
  // both a treatment and a medicine entry.
  auto todo = [&](int aAnimal, const std::string& aWhen, const std::string& aTrat, const std::string& aMed) {
    Exec(
        "INSERT INTO ANIMALE_AFECTIUNI_TODO (ID, IDANIMAL, IDAFECTIUNE, IDTRATAMENT, IDMEDICAMENT, "
        "DATAEVENT, "
        "CANTITATE, MODADMINISTRARE, PROCENTSOLUTIE) VALUES (0, " +
        N(aAnimal) + ", 60, " + aTrat + ", " + aMed + ", TIMESTAMP '" + aWhen + "', 2.5, 'IM', 10)");
  };
  todo(1, "2024-03-05 10:00:00", "NULL", "80");
  todo(2, "2024-03-02 08:00:00", "70", "NULL");
  // Midnight of 03-08 is the first moment outside a period whose last day is 03-07.
  todo(1, "2024-03-08 00:00:00", "NULL", "80");  // after the period
  todo(3, "2024-03-03 00:00:00", "NULL", "80");
  // The select has no ORDER BY, so the order comes from the procedure: the entry of 03-02 precedes
  // that of 03-05 although it was inserted later. For the treatment without a medicine, UNITATE is
  // an empty text and IDAATM 0, not null, while DAYS_AFFECTING is null and shown as -1.
  const auto rows = Rows(
      "SELECT IDANIMAL, TYPEOF, AFECTIUNE, COALESCE(TRATAMENT, '-'), COALESCE(MEDICAMENT, '-'), UNITATE, "
      "CANTITATE, PROCENTSOLUTIE, MODADMINISTRARE, IIF(IDAATD > 0, 'D', '-'), IDAATM, "
      "COALESCE(DAYS_AFFECTING, -1) FROM GETEVENTS_RAPEL(0, 501, '501', DATE '2024-03-01', DATE "
      "'2024-03-07')");
  EXPECT_EQ(rows, (TRows{{"2", "2", "Mamita", "Spalare", "-", "", "2.5", "10", "IM", "D", "0", "-1"},
                         {"1", "1", "Mamita", "-", "Penicilina", "ml", "2.5", "10", "IM", "D", "0", "4"}}));
}

// ---- GETDISTINCT_LOTBYIDPROPRIETAR -------------------------------------------------

TEST_F(ProcHerdReports, OwnerLotsUpperCasedAfterAnEmptyOne) {
  // Lots A and a fold into one entry, and lot Z of the other owner must not appear. The order
  // again comes from the procedure.
  Owner(501, "F");
  Owner(502, "G");
  Animal(1, 501, 1, "2020-01-01", "b");
  Animal(2, 501, 1, "2020-01-01", "A");
  Animal(3, 501, 1, "2020-01-01", "a");
  Animal(4, 501, 1);
  Animal(5, 502, 1, "2020-01-01", "Z");
  EXPECT_EQ(Column("SELECT LOT FROM GETDISTINCT_LOTBYIDPROPRIETAR(501)"),
            (std::vector<std::string>{"", "A", "B"}));
  // Owner 0 gives no rows at all, not even the empty lot that heads the list of a real owner.
  EXPECT_TRUE(Column("SELECT LOT FROM GETDISTINCT_LOTBYIDPROPRIETAR(0)").empty());
}

}  // namespace
}  // namespace bovaris::testing
