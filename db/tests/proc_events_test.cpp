// Procedures read by the event dialogs: the bulls offered for a mating and
// the treatments or medicines offered for a treatment.
#include <gtest/gtest.h>

#include <string>

#include "db/tests/farm_db_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::Table;

namespace {

// Checks which choices two procedures offer, in which order, and what happens to rows with a
// deletion date. SetUp builds a stock of animals and bulls shared by the tests; the bull test adds
// the associations of one female, and the treatment test adds its own unit, treatments and
// medicines. The queries have no ORDER BY, so the expected tables also fix the order in which the
// procedures return their rows.
class EventProcs : public FarmDbTest {
 protected:
  void SetUp() override {
    InsertOperator();
    // Animals 1 and 2 are the ones asked about, the rest belong to bulls. Texts follow the id, so
    // N40, M40 and RO40 in a result point to animal 40, hence bull 400.
    for (int id : {1, 2, 10, 20, 30, 40})
      db.Execute("INSERT INTO ANIMALE (ID, NUME, COD_ANIMAL, MATRICOL, IDGLOBAL) VALUES (" + std::to_string(id) +
                 ", 'N" + std::to_string(id) + "', 'RO" + std::to_string(id) + "', 'M" + std::to_string(id) +
                 "', 'g" + std::to_string(id) + "')");
    // Bulls 100..400 on animals 10..40; 300 is deleted; 200 has 7 straws.
    Bull(100, 10, "NULL");
    Bull(200, 20, "NULL");
    Bull(300, 30, "'2024-02-01'");
    Bull(400, 40, "NULL");
    // An UPDATE, not an INSERT: the 7 expected later shows that inserting the bull already leaves
    // it a stock row.
    db.Execute("UPDATE STOCURI_TAUR SET STOC = 7 WHERE IDTAUR = 200");
  }
  // The deletion date is pasted in as SQL, so the caller passes NULL or a date with its own
  // quotes.
  void Bull(int id, int animal, const char* deleted) {
    db.Execute("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL, DATASTERGERE) VALUES (" + std::to_string(id) +
               ", " + std::to_string(animal) + ", 0, 't" + std::to_string(id) + "', " + deleted + ")");
  }
};

TEST_F(EventProcs, BullsForAMatingNoneFirstThenAssociatedThenTheOthers) {
  // Female 1 has 400 then 200 associated (position 2 empty).
  db.Execute("INSERT INTO TAURI_ASOCIATI (ID, IDANIMAL, IDTAUR_1, IDTAUR_2, IDTAUR_3, IDGLOBAL) "
             "VALUES (1, 1, 400, NULL, 200, 'ta1')");
  // TYPEOF marks the group: 0 for no bull, 1 for associated, 2 for the others. 400 precedes 200
  // because position decides, not id, and the empty position adds no row.
  EXPECT_EQ(db.Rows("SELECT ID, TYPEOF, IDANIMAL_TAUR, NUME, MATRICOL, COD_ANIMAL, STOC FROM GETTAURI_BYANIMAL(1, 0)"),
            Table({{"-1", "0", nullptr, "<NESELECTAT>", nullptr, nullptr, nullptr},
                   {"400", "1", "40", "N40", "M40", "RO40", "0"},
                   {"200", "1", "20", "N20", "M20", "RO20", "7"},
                   {"100", "2", "10", "N10", "M10", "RO10", "0"}}));
  // Without associations every active bull is "other"; a deleted bull only when asked for.
  EXPECT_EQ(db.Rows("SELECT ID, TYPEOF FROM GETTAURI_BYANIMAL(2, NULL)"),
            Table({{"-1", "0"}, {"100", "2"}, {"200", "2"}, {"400", "2"}}));
  // The second argument names the deleted bull to include; the outer WHERE leaves just its row to
  // compare.
  EXPECT_EQ(db.Rows("SELECT ID, TYPEOF, CAST(DATASTERGERE AS DATE) FROM GETTAURI_BYANIMAL(2, 300) WHERE ID = 300"),
            Table({{"300", "2", "2024-02-01"}}));
}

TEST_F(EventProcs, TreatmentsOrMedicinesWithoutTheDeletedOnes) {
  db.Execute("INSERT INTO UNITATIMASURA (ID, UNITATE, IDGLOBAL) VALUES (50, 'ml', 'um50')");
  db.Execute("INSERT INTO TRATAMENTE (ID, COD, DENUMIRE, SIMBOL, PRETVANZARE, IDGLOBAL) "
             "VALUES (40, 'T1', 'Masaj', 'MS', 5, 'tr40')");
  db.Execute("INSERT INTO TRATAMENTE (ID, DENUMIRE, IDGLOBAL, DATASTERGERE) VALUES (41, 'Vechi', 'tr41', '2024-01-01')");
  db.Execute("INSERT INTO MEDICAMENTE (ID, DENUMIRE, COD, SIMBOL, IDUM, REACTII_ADVERSE, PRETVANZARE, ISSOLUTIE, "
             "IDGLOBAL) VALUES (60, 'Penicilina', 'P1', 'PEN', 50, 'greata', 3, 1, 'md60')");
  db.Execute("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDGLOBAL, DATASTERGERE) VALUES (61, 'Retras', 'md61', "
             "'2024-01-01')");
  // The second argument picks the source: 0 reads treatments, 1 medicines. A treatment comes back
  // with no unit and ISSOLUTIE 0, so both share one set of columns.
  EXPECT_EQ(db.Rows("SELECT ID, DENUMIRE, COD, SIMBOL, UNITATE, PRETVANZARE, ISSOLUTIE "
                    "FROM GETTRATAMENTEBYAFECTIUNE(NULL, 0)"),
            Table({{"40", "Masaj", "T1", "MS", nullptr, "5.00", "0"}}));
  EXPECT_EQ(db.Rows("SELECT ID, DENUMIRE, COD, SIMBOL, UNITATE, CAST(REACTII_ADVERSE AS VARCHAR(20)), PRETVANZARE, "
                    "ISSOLUTIE FROM GETTRATAMENTEBYAFECTIUNE(NULL, 1)"),
            Table({{"60", "Penicilina", "P1", "PEN", "ml", "greata", "3.00", "1"}}));
}

}  // namespace
