// Lactation procedures of the farm database: the daily quantity of a milk
// control and the totals of a lactation by each method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/tests/farm_db_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::FbRow;
using bovaris::testing::Table;

namespace {

// Cow 1 with lactation 1 started on 1 March 2024.
class Lactation : public FarmDbTest {
 protected:
  Lactation() {
    InsertOperator();
    db.Execute("INSERT INTO ANIMALE (ID, COD_ANIMAL, IDGLOBAL) VALUES (1, 'RO-VACA', 'a-1')");
    db.Execute("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, ISDIRTY, IDGLOBAL) "
               "VALUES (1, 1, 1, '2024-03-01', 1, 'l-1')");
    db.Execute("DELETE FROM COEFICIENTI_CONTROL_LACTATIE");
    Method(nullptr);
  }

  // The lactation method option (OPTIONTAG 10072); nullptr removes it.
  void Method(const char* value) {
    db.Execute("DELETE FROM OPTIONS WHERE OPTIONTAG = 10072");
    if (value != nullptr)
      db.Execute("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL, IDGLOBAL) VALUES (10072, 10072, '" +
                 std::string(value) + "', 'o-10072')");
  }
  // A control with evening and morning milk (the daily quantity is their
  // sum under methods 0 and 1) and protein / fat percents 3 and 4.
  // The stored daily quantity and milking kind are set as given, whatever an
  // insert trigger derives; then ISDIRTY.
  void Control(int id, const std::string& date, const std::string& time, const std::string& evening,
               const std::string& morning, const std::string& daily, int dirty, const char* kind = "NULL") {
    const std::string s = std::to_string(id);
    db.Execute(
        "INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT, TIMEEVENIMENT, SEARA, DIMINEATA, "
        "CANTITATE, PROCENTPROTEINE, PROCENTGRASIME, ISDIRTY, IDGLOBAL) VALUES (" + s + ", 1, 1, '" + date + "', " +
        (time.empty() ? "NULL" : "'" + time + "'") + ", " + evening + ", " + morning + ", " + daily +
        ", 3, 4, 1, 'ld-" + s + "')");
    db.Execute("UPDATE LACTATIEDETAILS SET CANTITATE = " + daily + ", TYPEOFMULSOARE = " + kind +
               ", ISDIRTY = 1 WHERE ID = " + s);
    db.Execute("UPDATE LACTATIEDETAILS SET ISDIRTY = " + std::to_string(dirty) + " WHERE ID = " + s);
  }
  void Coefficient(int id, int milking, const char* interval, const char* value) {
    db.Execute("INSERT INTO COEFICIENTI_CONTROL_LACTATIE (ID, TYPEOF, VALUE_NUMERIC_1, VALUE_NUMERIC_2, "
               "VALUE_NUMERIC_3, VALUE_NUMERIC_4) VALUES (" + std::to_string(id) + ", 2, 1, " +
               std::to_string(milking) + ", " + interval + ", " + value + ")");
  }
  std::vector<FbRow> Totals() {
    return db.Rows(
        "SELECT DAYSLACTATIE, LAPTETOTAL, CANTITATEPROTEINE, CANTITATEGRASIME, PROCENTPROTEINE, PROCENTGRASIME, "
        "LAPTETOTAL35, CANTITATEPROTEINE35, CANTITATEGRASIME35, PROCENTPROTEINE35, PROCENTGRASIME35 "
        "FROM LACTATIE WHERE ID = 1");
  }
  std::vector<FbRow> Controls() {
    return db.Rows(
        "SELECT DAYSELAPSED, DAYSELAPSEDPARTIAL, CANTITATELAPTE, CANTITATELAPTEPARTIAL, CANTITATEPROTEINE, "
        "CANTITATEPROTEINEPARTIAL, PROCENTPROTEINEMEDIU, ISDIRTY FROM LACTATIEDETAILS WHERE IDLACTATIE = 1 "
        "ORDER BY DATAEVENIMENT");
  }
};

// Method 0: days x daily quantity. Counting starts 5 days after the start;
// the third control crosses day 305 and fixes the 305-day values.
TEST_F(Lactation, StrictMethodOnThreeControls) {
  Method("0");
  Control(1, "2024-03-11", "07:00", "10", "10", "20", 0);
  Control(2, "2024-04-10", "07:00", "15", "15", "30", 1);
  Control(3, "2025-01-10", "07:00", "5", "5", "10", 0);
  db.Execute("UPDATE LACTATIE SET ISDIRTY = 0 WHERE ID = 1");
  db.Execute("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(1)");

  EXPECT_EQ(Controls(), Table({{"5", "5", "100.00", "100.00", "3.00", "3.00", "3.00", "0"},
                               {"30", "35", "900.00", "1000.00", "27.00", "30.00", "3.00", "1"},
                               {"275", "310", "2750.00", "3750.00", "82.50", "112.50", "3.00", "0"}}));
  // 305 days: 1000 + 270 x 10.
  EXPECT_EQ(Totals(), Table({{"310", "3750.00", "112.50", "150.00", "3.00", "4.00", "3700.00", "111.00", "148.00",
                              "3.00", "4.00"}}));
  EXPECT_EQ(db.Scalar("SELECT ISDIRTY FROM LACTATIE WHERE ID = 1"), "0");
}

TEST_F(Lactation, MethodSelectsTheComputation) {
  Control(1, "2024-03-11", "07:00", "10", "10", "20", 1);
  Control(2, "2024-04-10", "07:00", "15", "15", "30", 1);
  struct Case {
    const char* method;
    const char* total;  // method 1 interpolates: 5 x 20 + 30 x (20 + 30) / 2
  };
  for (const Case& c : {Case{"0", "1000.00"}, Case{"1", "850.00"}, Case{"2", "1000.00"}, Case{nullptr, "850.00"},
                        Case{"x", "850.00"}}) {
    Method(c.method);
    db.Execute("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(1)");
    EXPECT_EQ(db.Scalar("SELECT LAPTETOTAL FROM LACTATIE WHERE ID = 1"), c.total)
        << (c.method ? c.method : "no option");
    EXPECT_EQ(db.Scalar("SELECT DAYSLACTATIE FROM LACTATIE WHERE ID = 1"), "35");
  }
}

// Method 1 interpolates between controls; the control that crosses day 305
// fixes the 305-day values with the interpolated milk of the 305-day part,
// later controls add to the totals only. Clean rows stay clean.
TEST_F(Lactation, InterpolatedMethodCrossesDay305Once) {
  Method("1");
  Control(1, "2024-03-11", "07:00", "10", "10", "20", 0);
  Control(2, "2024-04-10", "07:00", "15", "15", "30", 1);
  Control(3, "2025-01-10", "07:00", "5", "5", "10", 0);
  Control(4, "2025-02-09", "07:00", "5", "5", "10", 1);
  db.Execute("UPDATE LACTATIE SET ISDIRTY = 0 WHERE ID = 1");
  db.Execute("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(1)");

  // 5 x 20; 30 x (30 + 20) / 2; 275 x (10 + 30) / 2; 30 x (10 + 10) / 2.
  EXPECT_EQ(Controls(), Table({{"5", "5", "100.00", "100.00", "3.00", "3.00", "3.00", "0"},
                               {"30", "35", "750.00", "850.00", "22.50", "25.50", "3.00", "1"},
                               {"275", "310", "5500.00", "6350.00", "165.00", "190.50", "3.00", "0"},
                               {"30", "340", "300.00", "6650.00", "9.00", "199.50", "3.00", "1"}}));
  // 305 days: 850 + 270 x (10 + 30) / 2.
  EXPECT_EQ(Totals(), Table({{"340", "6650.00", "199.50", "266.00", "3.00", "4.00", "6250.00", "187.50", "250.00",
                              "3.00", "4.00"}}));
  EXPECT_EQ(db.Scalar("SELECT ISDIRTY FROM LACTATIE WHERE ID = 1"), "0");
}

TEST_F(Lactation, ControlWithinTheFirstFiveDaysClosesAnEmptyInterval) {
  Method("0");
  Control(1, "2024-03-03", "07:00", "10", "10", "20", 1);
  Control(2, "2024-03-16", "07:00", "10", "10", "20", 1);
  db.Execute("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(1)");
  EXPECT_EQ(db.Rows("SELECT DAYSELAPSED, CANTITATELAPTE FROM LACTATIEDETAILS ORDER BY ID"),
            Table({{"0", "0.00"}, {"10", "200.00"}}));
  EXPECT_EQ(db.Scalar("SELECT LAPTETOTAL FROM LACTATIE WHERE ID = 1"), "200.00");
}

TEST_F(Lactation, DailyQuantityOfTwoMilkings) {
  Method("1");
  EXPECT_EQ(db.Rows("SELECT OUTTYPEOFLACTATIE, OUTCANTITATE, OUTTYPEOFMULSOARE "
                    "FROM GETCANTITATELAPTE(12.5, 10.25, 1, '2024-03-11', '07:00')"),
            Table({{"1", "22.75000", nullptr}}));
  Method(nullptr);
  EXPECT_EQ(db.Scalar("SELECT OUTCANTITATE FROM GETCANTITATELAPTE(NULL, 10, 1, '2024-03-11', '07:00')"),
            "10.00000");
}

// Method 2: the milking of the control and the hours since the other milking,
// taken from the time of the previous control (its minutes borrowed correctly).
TEST_F(Lactation, SingleMilkingInterval) {
  Method("2");
  const char* halfHours[] = {"10", "10.5", "11", "11.5", "12", "12.5", "13", "13.5", "14"};
  int id = 1;
  for (const char* h : halfHours) {
    Coefficient(id++, 1, h, "2.00000");
    Coefficient(id++, 2, h, "1.50000");
  }
  struct Case {
    const char* previous;  // time of the previous control, "" for none
    const char* time;
    const char* interval;
    const char* minutes;
    const char* milking;
    const char* quantity;  // evening 10, morning 8
  };
  const Case cases[] = {
      {"18:30", "06:00", "11.0", "30", "2", "12.00000"},  // 11 h 30
      {"18:20", "06:00", "11.5", "40", "2", "12.00000"},  // 11 h 40
      {"06:20", "18:10", "11.5", "50", "1", "20.00000"},  // 11 h 50
      {"06:15", "18:30", "12.0", "15", "1", "20.00000"},  // 12 h 15
      {"06:40", "18:40", "12.0", "0", "1", "20.00000"},
      {"05:00", "22:00", "14.0", "0", "1", "20.00000"},   // 17 h, held at 14
      {"18:00", "05:00", "11.0", "0", "2", "12.00000"},
      {"", "11:59", "12.0", "0", "2", "12.00000"},        // no previous control
      {"", "12:00", "12.0", "0", "1", "20.00000"},
  };
  for (const Case& c : cases) {
    db.Execute("DELETE FROM LACTATIEDETAILS");
    if (*c.previous) Control(100, "2024-03-11", c.previous, "10", "0", "10", 1);
    const auto rows = db.Rows(std::string("SELECT OUTTYPEOFLACTATIE, OUTINTERVAL, OUTINTERVALMINUTE, "
                                          "OUTTYPEOFMULSOARE, OUTCANTITATE FROM GETCANTITATELAPTE(10, 8, 1, "
                                          "'2024-04-10', '") + c.time + "')");
    EXPECT_EQ(rows, Table({{"2", c.interval, c.minutes, c.milking, c.quantity}}))
        << "previous " << c.previous << ", now " << c.time;
  }
}

TEST_F(Lactation, SingleMilkingWithoutCoefficientFails) {
  Method("2");
  Coefficient(1, 2, "12", "1.5");
  std::string error;
  try {
    db.Rows("SELECT * FROM GETCANTITATELAPTE(0, 8, 1, '2024-04-10', '18:00')");
  } catch (const bovaris::testing::FbError& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("INVALID_LACTATIE_IMPUT"), std::string::npos) << error;
  EXPECT_EQ(db.Scalar("SELECT OUTCANTITATE FROM GETCANTITATELAPTE(0, 8, 1, '2024-04-10', '06:00')"), "12.00000");
}

// Both milkings given: their sum; one milking: through GETCANTITATELAPTE.
// A control whose quantity does not change stays clean.
TEST_F(Lactation, RecomputeOfEveryDailyQuantity) {
  Method("1");
  Control(1, "2024-03-11", "18:00", "10", "4", "0", 0);
  Control(2, "2024-04-10", "06:00", "0", "8", "0", 0);
  Control(3, "2024-05-10", "18:00", "8", "0", "16", 0, "1");
  Method("2");
  Coefficient(1, 2, "12", "1.5");
  Coefficient(2, 1, "12", "2");
  db.Execute("EXECUTE PROCEDURE RECOMPUTE_CANTITATE_LACTATIE");
  EXPECT_EQ(db.Rows("SELECT ID, CANTITATE, TYPEOFMULSOARE FROM LACTATIEDETAILS ORDER BY ID"),
            Table({{"1", "14.00000", "0"}, {"2", "12.00000", "2"}, {"3", "16.00000", "1"}}));
  EXPECT_EQ(db.Scalar("SELECT ISDIRTY FROM LACTATIEDETAILS WHERE ID = 3"), "0");
}

}  // namespace
