/*
 * Runs the lactation module against a test database: opening, updating and closing a lactation,
 * finding the one a control belongs to, forecasting the next control date, deleting and
 * recomputing. The fixture writes its starting rows with plain SQL, the module call then works in
 * a transaction the test owns, and the result is read back with QueryInt or QueryText. Those reads
 * run outside the test's transaction, so the commit has to come before the checks on stored rows.
 * The text and flags for the user come back in a TInsertResultRecord.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/herd_data/events/dm_lactations.h"
#include "desktop/herd_data/tests/events/herd_events_fixture.h"

namespace bovaris::testing {
namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

class DmLactations : public HerdEventsFixture {
 protected:
  TdmLactations& L() { return module->Lactations(); }
  // An end date of 0 means the lactation is still open and is written as NULL. The order field
  // defaults to 0, so a test that cares about ordering has to pass its own value.
  void AddLactatie(int aID, int aIDAnimal, int aNr, TDateTime aStart, TDateTime aEnd = 0, int aOrder = 0) {
    Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, DATASFARSIT, ORDERFIELD) VALUES (" +
         N(aID) + ", " + N(aIDAnimal) + ", " + N(aNr) + ", " + SqlDate(aStart) + ", " +
         (aEnd ? SqlDate(aEnd) : "NULL") + ", " + N(aOrder) + ")");
  }
  // The operator is text because it is pasted into the statement as it stands. The readings are
  // fixed: the closing-control test expects 12.5, 10.25 and 3.4 back as 12.50, 10.25 and 3.40, so
  // changing them here breaks that test.
  void AddControl(int aID, int aIDLactatie, TDateTime aDate, const std::string& aOperator = "3") {
    Exec(
        "INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT, NRCONTROL, DIMINEATA, "
        "SEARA, "
        "PROCENTPROTEINE, CODPROBA, REZERVAT4, TYPEOFMULSOARE) VALUES (" +
        N(aID) + ", " + N(aIDLactatie) + ", " + aOperator + ", " + SqlDate(aDate) +
        ", 'C7', 12.5, 10.25, 3.4, 'P1', 'r4', 2)");
  }
};

// Order numbers run per owner and lactation numbers per cow. Cow 2002 already holds order 4 for
// owner 7, so the two lactations of cow 2001 get 5 and 6 and the next is 7, while their own
// numbers are 1 and 2 and the next is 3.
TEST_F(DmLactations, NumbersAndOrderSeeTheCallersUncommittedRows) {
  // Owner 7: another cow holds order 4.
  AddAnimal(2001, 1, 7);
  AddAnimal(2002, 1, 7);
  AddLactatie(2001, 2002, 1, D(2023, 1, 1), D(2023, 9, 1), 4);
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  TInsertResultRecord first, second;
  L().InsertUpdateEventLactatie(tr, 2001, D(2024, 1, 10), 0, first);
  // The first lactation has to be closed here, since an open one would refuse the later start in
  // 2025.
  L().CloseLactatieCurenta(tr, 2001, D(2024, 8, 1), second);
  TInsertResultRecord third;
  L().InsertUpdateEventLactatie(tr, 2001, D(2025, 1, 10), 0, third);
  // Read in the caller's transaction: both new rows count; ibtrRead sees none.
  EXPECT_EQ(L().GetNextNrLactatie(tr, 2001), 3);
  // The module's read transaction does not see the uncommitted rows, so for it the cow has no
  // lactation yet and the next number is 1. After the commit the same call gives 3.
  EXPECT_EQ(L().GetNextNrLactatie(2001), 1);
  EXPECT_EQ(L().GetNextOrderField(tr, 2001), 7);
  tr.Commit();
  EXPECT_EQ(first.strResult, "O noua lactatie a fost adaugata pentru acest animal!");
  EXPECT_TRUE(first.isNewEvent);
  EXPECT_EQ(second.strResult, "Lactatia curenta a fost inchisa!");
  EXPECT_EQ(
      QueryText("SELECT LIST(NRLACTATIE || ':' || ORDERFIELD || ':' || COALESCE(IDMASTEREVENT, 0), ' ') FROM "
                "(SELECT * FROM LACTATIE WHERE IDANIMAL = 2001 ORDER BY DATALACTATIE)"),
      "1:5:0 2:6:0");
  EXPECT_EQ(L().GetNextNrLactatie(2001), 3);
}

// The open lactation starts on 2024-01-10. A start on 2024-05-01 falls after it and is refused
// with a warning, while 2024-01-09 falls before it and is inserted as an earlier lactation.
TEST_F(DmLactations, AnOpenLactationRefusesALaterStart) {
  AddAnimal(2101, 1);
  AddLactatie(2101, 2101, 1, D(2024, 1, 10));
  const struct {
    TDateTime start;
    bool inserted;
  } cases[] = {{D(2024, 5, 1), false}, {D(2024, 1, 9), true}};
  for (const auto& c : cases) {
    TIB_Transaction tr(&module->dbSource());
    tr.StartTransaction();
    TInsertResultRecord r;
    // Filled beforehand so that a call leaving the text untouched would fail the comparison in
    // either case.
    r.strResult = "inainte";
    L().InsertUpdateEventLactatie(tr, 2101, c.start, 0, r);
    tr.Commit();
    EXPECT_EQ(r.isNewEvent, c.inserted);
    if (c.inserted) {
      EXPECT_EQ(r.strResult, "O noua lactatie a fost adaugata pentru acest animal!");
    } else {
      EXPECT_EQ(
          r.strResult,
          "ATENTIE!\r\nNu s-a putut introduce o noua lactatie deoarece exista una activa!\r\nVa rugam sa "
          "corectati situatia manual dupa realitatea din ferma.");
    }
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIE WHERE IDANIMAL = 2101 AND DATALACTATIE = " +
                       SqlDate(c.start)),
              c.inserted ? 1 : 0);
  }
}

TEST_F(DmLactations, AStoredStartIsUpdatedWithItsMasterFoundAmongStoredEvents) {
  AddAnimal(2201, 1);
  AddLactatie(2201, 2201, 3, D(2024, 2, 2));
  // The flag is cleared so that the 1 expected at the end can only come from the update under
  // test.
  Exec("UPDATE LACTATIE SET ISDIRTY = 0 WHERE ID = 2201");
  // A calving and an abortion on that date: the calving is the master.
  AddEvent("FATARI", "DATAFATARII", 2201, 2201, D(2024, 2, 2));
  AddEvent("AVORTURI", "DATAAVORT", 2201, 2201, D(2024, 2, 2));
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  TInsertResultRecord r;
  L().InsertUpdateEventLactatie(tr, 2201, D(2024, 2, 2), 0, r);
  tr.Commit();
  EXPECT_FALSE(r.isNewEvent);
  EXPECT_EQ(r.IDEveniment, 2201);
  EXPECT_EQ(r.strResult, "");
  // The calving and the abortion both have ID 2201, so the type column alone tells which of them
  // became the master. The lactation number stays 3 because the row is updated, not numbered
  // again.
  EXPECT_EQ(
      QueryText(
          "SELECT NRLACTATIE || '|' || IDMASTEREVENT || '|' || TYPEOFMASTEREVENT || '|' || ISDIRTY FROM "
          "LACTATIE WHERE ID = 2201"),
      "3|2201|13|1");
}

TEST_F(DmLactations, TheClosingControlCopiesTheLatestControl) {
  AddAnimal(2301, 1);
  AddLactatie(2301, 2301, 1, D(2024, 1, 1));
  AddControl(2301, 2301, D(2024, 3, 1));
  AddControl(2302, 2301, D(2024, 4, 1), "0");
  // The two controls carry operators 3 and 0. The 9 expected on the closing control therefore
  // comes from the session and not from the copied row.
  Session().Update([](TSessionValues& v) { v.idOperatorAuth = 9; });
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  TInsertResultRecord r;
  L().CloseLactatieCurenta(tr, 2301, D(2024, 6, 1), r);
  tr.Commit();
  EXPECT_EQ(r.strResult, "Lactatia curenta a fost inchisa!");
  EXPECT_EQ(
      QueryText("SELECT NRCONTROL || '|' || DIMINEATA || '|' || SEARA || '|' || PROCENTPROTEINE || '|' || "
                "CODPROBA || '|' || REZERVAT4 || '|' || IDOPERATOR || '|' || ISDIRTY "
                "FROM LACTATIEDETAILS WHERE IDLACTATIE = 2301 AND DATAEVENIMENT = '2024-06-01'"),
      "C7|12.50|10.25|3.40|P1|r4|9|1");

  // Weaning on the start date closes nothing; a lactation without controls gets none.
  AddAnimal(2302, 1);
  AddLactatie(2303, 2302, 1, D(2024, 1, 1));
  // The cases run in this order on one lactation: the first must leave it open, or the second
  // would have nothing to close.
  const struct {
    TDateTime date;
    const char* text;
    const char* end;
  } cases[] = {{D(2024, 1, 1), "", "<open>"},
               {D(2024, 7, 1), "Lactatia curenta a fost inchisa!", "2024-07-01"}};
  for (const auto& c : cases) {
    TIB_Transaction t2(&module->dbSource());
    t2.StartTransaction();
    TInsertResultRecord w;
    L().CloseLactatieCurenta(t2, 2302, c.date, w);
    t2.Commit();
    EXPECT_EQ(w.strResult, c.text);
    EXPECT_EQ(QueryText("SELECT COALESCE('' || DATASFARSIT, '<open>') FROM LACTATIE WHERE ID = 2303"), c.end);
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS WHERE IDLACTATIE = 2303"), 0);
}

// A weaning dated before (or on) the open lactation's start belongs to an
// earlier lactation: the open one, with its controls, stays as it is.
TEST_F(DmLactations, AWeaningBeforeTheOpenLactationsStartLeavesItAndItsControls) {
  AddAnimal(2351, 1);
  AddLactatie(2351, 2351, 2, D(2024, 3, 1));
  AddControl(2351, 2351, D(2024, 4, 1));
  AddControl(2352, 2351, D(2024, 5, 1));
  // One date lies before the start and one on it. The count staying at 2 shows that no closing
  // control was added either.
  for (const TDateTime weaning : {D(2024, 2, 1), D(2024, 3, 1)}) {
    TIB_Transaction tr(&module->dbSource());
    tr.StartTransaction();
    TInsertResultRecord r;
    L().CloseLactatieCurenta(tr, 2351, weaning, r);
    tr.Commit();
    EXPECT_EQ(r.strResult, "") << weaning;
    EXPECT_EQ(QueryText("SELECT COALESCE('' || DATASFARSIT, '<open>') FROM LACTATIE WHERE ID = 2351"),
              "<open>");
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS WHERE IDLACTATIE = 2351"), 2) << weaning;
  }
}

TEST_F(DmLactations, TheLactationOfAControlStartsStrictlyBeforeIt) {
  AddAnimal(2401, 1);
  AddLactatie(2401, 2401, 1, D(2024, 1, 1), D(2024, 6, 30));
  // The start is exclusive and the end inclusive: 1 January gives no lactation, 2 January and 30
  // June give 2401, and 1 July is past the end. No match is reported as ID 0.
  const struct {
    TDateTime date;
    int id;
  } cases[] = {{D(2024, 1, 1), 0}, {D(2024, 1, 2), 2401}, {D(2024, 6, 30), 2401}, {D(2024, 7, 1), 0}};
  for (const auto& c : cases) {
    const TLactatieRecord r = L().GetLactatieByDataControl(module->ibtrRead(), 2401, c.date);
    EXPECT_EQ(r.ID, c.id) << c.date;
    if (c.id) {
      EXPECT_EQ(r.NRLACTATIE, 1);
    }
  }
}

TEST_F(DmLactations, TheNextControlDateStepsByTheInterval) {
  AddAnimal(2501, 1, 25);
  AddLactatie(2501, 2501, 1, DateOf(Now()) - 200);
  const TDateTime past = DateOf(Now()) - 30;
  AddControl(2501, 2501, past);
  // The last control was 30 days ago, so the result is 18 days from today.
  EXPECT_EQ(L().GetNextDataControlByProprietar(25), past + 48);
  shell->options.byTag[10049] = "42 zile";
  EXPECT_EQ(L().GetNextDataControlByProprietar(25), past + 48);
  shell->options.byTag[10049] = "28 zile";
  const TDateTime future = DateOf(Now()) + 5;
  AddControl(2502, 2501, future);
  // A control already dated ahead is returned as it is, with no interval added. Owner 26 has no
  // controls and gets 0.
  EXPECT_EQ(L().GetNextDataControlByProprietar(25), future);
  EXPECT_EQ(L().GetNextDataControlByProprietar(26), 0);
  shell->options.byTag.erase(10049);
}

TEST_F(DmLactations, DeleteAndRecompute) {
  AddAnimal(2601, 1);
  AddLactatie(2601, 2601, 1, D(2024, 1, 1));
  AddControl(2601, 2601, D(2024, 2, 1));
  // With no transaction passed, the delete commits by itself, which is why the counts below see it
  // at once.
  EXPECT_TRUE(L().DeleteLactatie(nullptr, 2601));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS WHERE IDLACTATIE = 2601"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIE WHERE ID = 2601"), 0);

  AddLactatie(2602, 2601, 2, D(2024, 3, 1));
  // Counted over the whole table, because the recompute steps its progress once per stored
  // lactation and not just for this animal.
  const int count = QueryInt("SELECT COUNT(*) FROM LACTATIE");
  L().Recalcularelactatii();
  EXPECT_EQ(shell->progress.operation, "Recalculare Lactatii...");
  EXPECT_EQ(shell->progress.maximum, count);
  EXPECT_EQ(shell->progress.position, count);
  EXPECT_FALSE(shell->progress.shown);
}

}  // namespace
}  // namespace bovaris::testing
