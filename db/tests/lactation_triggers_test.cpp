// Triggers of the milk controls: the database derives the daily quantity and
// the milking kind of a control on insert and again when its milk, date or
// time changes; a local change marks the row dirty, the synchronisation's
// own writes to a dirty row keep the flag they set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/tests/farm_db_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::FbRow;
using bovaris::testing::Row;

namespace {

// Cow 1 with lactation 1; no coefficients and no lactation method option
// unless a test sets them.
class LactationTriggers : public FarmDbTest {
 protected:
  LactationTriggers() {
    InsertOperator();
    db.Execute("INSERT INTO ANIMALE (ID, COD_ANIMAL, IDGLOBAL) VALUES (1, 'RO-VACA', 'a-1')");
    db.Execute(
        "INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, IDGLOBAL) "
        "VALUES (1, 1, 1, '2024-03-01', 'l-1')");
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

  // Single-milking coefficients for every half hour from 10 to 14, each one
  // telling its interval: morning = interval / 10, evening = interval / 5.
  void AllCoefficients() {
    int id = 1;
    for (int halfHours = 20; halfHours <= 28; ++halfHours) {
      const double hours = halfHours / 2.0;
      for (int milking : {1, 2}) {
        const double coefficient = milking == 2 ? hours / 10 : hours / 5;
        db.Execute(
            "INSERT INTO COEFICIENTI_CONTROL_LACTATIE (ID, TYPEOF, VALUE_NUMERIC_1, VALUE_NUMERIC_2, "
            "VALUE_NUMERIC_3, VALUE_NUMERIC_4) VALUES (" +
            std::to_string(id++) + ", 2, 1, " + std::to_string(milking) + ", " + std::to_string(hours) +
            ", " + std::to_string(coefficient) + ")");
      }
    }
  }

  // Inserts a control the way the desktop does (no CANTITATE), or with the
  // given stored quantity and kind to show that the insert derives them anyway.
  void Insert(int id, const std::string& date, const std::string& time, const std::string& evening,
              const std::string& morning, const std::string& written = "NULL, NULL") {
    const std::string s = std::to_string(id);
    db.Execute(
        "INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT, TIMEEVENIMENT, SEARA, "
        "DIMINEATA, "
        "CANTITATE, TYPEOFMULSOARE, IDGLOBAL) VALUES (" +
        s + ", 1, 1, '" + date + "', " + (time == "NULL" ? time : "'" + time + "'") + ", " + evening + ", " +
        morning + ", " + written + ", 'ld-" + s + "')");
  }

  FbRow Derived(int id) {
    return db.Rows("SELECT CANTITATE, TYPEOFMULSOARE FROM LACTATIEDETAILS WHERE ID = " + std::to_string(id))
        .at(0);
  }
};

TEST_F(LactationTriggers, InsertDerivesTheDailyQuantityOfTwoMilkings) {
  struct Case {
    const char* method;  // nullptr: option missing (method 1)
    const char* evening;
    const char* morning;
    const char* quantity;
  };
  const Case cases[] = {
      {nullptr, "12.5", "10.25", "22.75000"}, {"0", "12.5", "10.25", "22.75000"},
      {"1", "12.5", "10.25", "22.75000"},     {"1", "NULL", "10.25", "10.25000"},
      {"1", "NULL", "NULL", "0.00000"},
  };
  int id = 1;
  for (const Case& c : cases) {
    Method(c.method);
    Insert(id, "2024-04-10", "07:00", c.evening, c.morning, "999, 7");
    EXPECT_EQ(Derived(id), Row({c.quantity, nullptr}))
        << (c.method ? c.method : "no option") << ": " << c.evening << " + " << c.morning;
    ++id;
  }
}

// Each of milk, date and time re-derives, a change from or to NULL included.
// The stored quantity is first made stale by a direct write, which does not
// re-derive by itself.
TEST_F(LactationTriggers, UpdateOfMilkDateOrTimeDerivesAgain) {
  Method("1");
  struct Case {
    const char* evening;  // at insert; morning 8
    const char* change;
    const char* quantity;
  };
  const Case cases[] = {
      {"10", "SEARA = 12", "20.00000"},
      {"10", "DIMINEATA = 9", "19.00000"},
      {"10", "DATAEVENIMENT = '2024-04-11'", "18.00000"},
      {"10", "TIMEEVENIMENT = '07:30'", "18.00000"},
      {"10", "TIMEEVENIMENT = NULL", "18.00000"},
      {"10", "SEARA = NULL", "8.00000"},
      {"NULL", "SEARA = 10", "18.00000"},
  };
  for (const Case& c : cases) {
    db.Execute("DELETE FROM LACTATIEDETAILS");
    Insert(1, "2024-04-10", "07:00", c.evening, "8");
    db.Execute("UPDATE LACTATIEDETAILS SET CANTITATE = 1, TYPEOFMULSOARE = 7 WHERE ID = 1");
    ASSERT_EQ(Derived(1), Row({"1.00000", "7"}));
    db.Execute(std::string("UPDATE LACTATIEDETAILS SET ") + c.change + " WHERE ID = 1");
    EXPECT_EQ(Derived(1), Row({c.quantity, nullptr})) << c.change;
  }
}

TEST_F(LactationTriggers, UpdateLeavingMilkDateAndTimeAloneKeepsTheQuantity) {
  Method("1");
  Insert(1, "2024-04-10", "07:00", "10", "8");
  db.Execute("UPDATE LACTATIEDETAILS SET CANTITATE = 1, TYPEOFMULSOARE = 7 WHERE ID = 1");
  for (const char* change :
       {"PROCENTPROTEINE = 3.5, PROCENTGRASIME = 4.1", "NRCONTROL = '7'", "ISDIRTY = 0, REC_VERSION = 3",
        "SEARA = 10, DIMINEATA = 8, DATAEVENIMENT = '2024-04-10', TIMEEVENIMENT = '07:00'"}) {
    db.Execute(std::string("UPDATE LACTATIEDETAILS SET ") + change + " WHERE ID = 1");
    EXPECT_EQ(Derived(1), Row({"1.00000", "7"})) << change;
  }
}

// Method 2: the milking is the morning one before 12:00, else the evening one;
// its coefficient is looked up for the time since the previous control of the
// lactation, minutes counted exactly (above 30 add half an hour).
TEST_F(LactationTriggers, SingleMilkingUsesTheIntervalSinceThePreviousControl) {
  Method("2");
  AllCoefficients();
  struct Case {
    const char* previous;  // time of the control on 9 April
    const char* time;      // time of the control on 10 April (evening 10, morning 8)
    const char* quantity;
    const char* milking;
  };
  const Case cases[] = {
      {"18:30", "06:15", "9.20000", "2"},   // 11 h 45 -> 11.5
      {"18:30", "06:00", "8.80000", "2"},   // 11 h 30 -> 11
      {"18:30", "07:10", "10.00000", "2"},  // 12 h 40 -> 12.5
      {"06:20", "18:10", "23.00000", "1"},  // 11 h 50 -> 11.5
      {"06:40", "18:55", "24.00000", "1"},  // 12 h 15 -> 12
  };
  for (const Case& c : cases) {
    db.Execute("DELETE FROM LACTATIEDETAILS");
    Insert(1, "2024-04-09", c.previous, "10", "8");
    Insert(2, "2024-04-10", c.time, "10", "8");
    EXPECT_EQ(Derived(2), Row({c.quantity, c.milking})) << c.previous << " -> " << c.time;
  }

  // The first control has no earlier one: 12 hours, morning 8 x 1.2.
  EXPECT_EQ(Derived(1), Row({"9.60000", "2"}));
  // Moving the second control to 19:20 makes the interval 12 h 40.
  db.Execute("UPDATE LACTATIEDETAILS SET TIMEEVENIMENT = '19:20' WHERE ID = 2");
  EXPECT_EQ(Derived(2), Row({"25.00000", "1"}));
}

// A single milking whose interval has no coefficient is refused with the
// database exception and changes nothing.
TEST_F(LactationTriggers, SingleMilkingWithoutCoefficientIsRefused) {
  Method("2");
  db.Execute(
      "INSERT INTO COEFICIENTI_CONTROL_LACTATIE (ID, TYPEOF, VALUE_NUMERIC_1, VALUE_NUMERIC_2, "
      "VALUE_NUMERIC_3, VALUE_NUMERIC_4) VALUES (1, 2, 1, 2, 12, 1.5)");
  db.Execute(
      "INSERT INTO COEFICIENTI_CONTROL_LACTATIE (ID, TYPEOF, VALUE_NUMERIC_1, VALUE_NUMERIC_2, "
      "VALUE_NUMERIC_3, VALUE_NUMERIC_4) VALUES (2, 2, 1, 1, 12, 2)");
  Insert(1, "2024-04-09", "06:00", "0", "8");
  Insert(2, "2024-04-10", "18:00", "10", "0");
  ASSERT_EQ(Derived(2), Row({"20.00000", "1"}));

  // 06:00 the next morning: 24 hours, held at 14, no coefficient.
  EXPECT_NE(
      db.ErrorOf("INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT, TIMEEVENIMENT, "
                 "DIMINEATA, IDGLOBAL) VALUES (3, 1, 1, '2024-04-10', '06:00', 8, 'ld-3')")
          .find("INVALID_LACTATIE_IMPUT"),
      std::string::npos);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM LACTATIEDETAILS"), "2");

  EXPECT_NE(db.ErrorOf("UPDATE LACTATIEDETAILS SET TIMEEVENIMENT = '20:00' WHERE ID = 2")
                .find("INVALID_LACTATIE_IMPUT"),
            std::string::npos);
  EXPECT_EQ(db.Rows("SELECT TIMEEVENIMENT, CANTITATE FROM LACTATIEDETAILS WHERE ID = 2").at(0),
            Row({"18:00:00.0000", "20.00000"}));
}

// A new row and a local change of a clean row are to be sent; an update of a
// dirty row keeps the ISDIRTY it writes (the synchronisation's clearing write,
// and its writing of a received row, are not local changes).
TEST_F(LactationTriggers, DirtyFlag) {
  Method("1");
  struct Case {
    const char* before;  // ISDIRTY of the row before the update
    const char* change;
    const char* after;
  };
  const Case cases[] = {
      {"0", "PROCENTGRASIME = 4", "1"},
      {"NULL", "PROCENTGRASIME = 4", "1"},
      {"0", "SEARA = 12, ISDIRTY = 0", "1"},
      {"1", "PROCENTGRASIME = 4", "1"},
      {"1", "ISDIRTY = 0", "0"},
      {"1", "SEARA = 12, REC_VERSION = 5, ISDIRTY = 0", "0"},
  };
  for (const Case& c : cases) {
    db.Execute("DELETE FROM LACTATIEDETAILS");
    Insert(1, "2024-04-10", "07:00", "10", "8");
    ASSERT_EQ(db.Scalar("SELECT ISDIRTY FROM LACTATIEDETAILS WHERE ID = 1"), "1");
    db.Execute(std::string("UPDATE LACTATIEDETAILS SET ISDIRTY = ") + c.before + " WHERE ID = 1");
    db.Execute(std::string("UPDATE LACTATIEDETAILS SET ") + c.change + " WHERE ID = 1");
    EXPECT_EQ(db.Scalar("SELECT ISDIRTY FROM LACTATIEDETAILS WHERE ID = 1"), c.after)
        << "ISDIRTY " << c.before << ", " << c.change;
  }
  // The received milk is still derived.
  EXPECT_EQ(Derived(1), Row({"20.00000", nullptr}));
}

TEST_F(LactationTriggers, TableCarriesExactlyTheControlTriggers) {
  const auto rows = db.Rows(
      "SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE FROM RDB$TRIGGERS "
      "WHERE RDB$RELATION_NAME = 'LACTATIEDETAILS' AND RDB$TRIGGER_INACTIVE = 0 ORDER BY 1");
  const std::vector<FbRow> expected = {
      Row({"LACTATIEDETAILS_1", "1", "0"}),
      Row({"LACTATIEDETAILS_2", "3", "0"}),
      Row({"LACTATIEDETAILS_3", "5", "0"}),
      Row({"LACTATIEDETAILS_BI", "1", "0"}),
      Row({"LACTATIEDETAILS_BI_CANTITATE", "1", "1"}),
      Row({"LACTATIEDETAILS_IT", "1", "5"}),
      Row({"LACTATIEDETAILS_UT", "3", "5"}),
  };
  EXPECT_EQ(rows, expected);
}

}  // namespace
