// Procedures of the animal register: harem stays with their mating, the bulls
// associated with an animal, and its afflictions as a list and as a tree.
#include <gtest/gtest.h>

#include <string>

#include "db/tests/farm_db_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::Table;

namespace {

// Runs the register's stored procedures as table sources over a small herd with fixed IDs and
// compares the rows as text, with nullptr standing for SQL NULL. SetUp lays down operators,
// animals and bulls; each test then adds its own stays, matings or bull associations through the
// helpers or direct inserts before it queries.
class AnimalProcs : public FarmDbTest {
 protected:
  void SetUp() override {
    // The stays and matings below refer to operator 1, whom the tests expect as Pop Ion; the row
    // inserted next is operator 2, who ends stays.
    InsertOperator();
    db.Execute(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDGLOBAL) "
        "VALUES (2, 'Rus', 'Ana', 'ana@ferma.ro', 'x', 'op-2')");
    // The texts are built from the ID, so animal 10 becomes N10, RO10 and M10. A procedure that
    // joined the wrong animal would show it in the result.
    for (int id : {1, 2, 10, 20})
      db.Execute("INSERT INTO ANIMALE (ID, NUME, COD_ANIMAL, MATRICOL, RASA_DENUMIRE, IDGLOBAL) VALUES (" +
                 std::to_string(id) + ", 'N" + std::to_string(id) + "', 'RO" + std::to_string(id) + "', 'M" +
                 std::to_string(id) + "', 'Holstein', 'g" + std::to_string(id) + "')");
    // Bulls 100 (animal 10) and 200 (animal 20); bull 200 has 7 straws.
    db.Execute("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (100, 10, 1, 't100')");
    // Bull 200 alone gets a DATASTERGERE, so the association test can check that such a bull is
    // still returned, along with its date.
    db.Execute("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL, DATASTERGERE) "
               "VALUES (200, 20, 0, 't200', '2024-02-01')");
    // An UPDATE works only if a stock row for bull 200 already exists once the bull is inserted.
    // With no such row it would change nothing, and the 7 expected later would not appear.
    db.Execute("UPDATE STOCURI_TAUR SET STOC = 7 WHERE IDTAUR = 200");
  }

  void Mating(int id, int animal, int bull, const char* date, int number) {
    db.Execute("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, IDGLOBAL) VALUES (" +
               std::to_string(id) + ", " + std::to_string(animal) + ", 1, " + std::to_string(bull) + ", '" +
               date + "', " + std::to_string(number) + ", 'm" + std::to_string(id) + "')");
  }
  // Lot 5, bull 100 and starting operator 1 are fixed. A null `to` leaves the stay open by writing
  // NULL for both the end date and the end operator; otherwise operator 2 ends it. The null check
  // must come first, because a std::string cannot be built from a null pointer.
  void Stay(int id, int animal, const char* from, const char* to) {
    db.Execute(
        "INSERT INTO MISCARI_HAREM (ID, IDANIMAL, IDLOT_HAREM, DATA_INCEPUT, IDOPERATOR_INCEPUT, DATA_SFARSIT, "
        "IDOPERATOR_SFARSIT, NUME_LOT_HAREM, IDTAUR, IDGLOBAL) VALUES (" +
        std::to_string(id) + ", " + std::to_string(animal) + ", 5, '" + from + "', 1, " +
        (to ? "'" + std::string(to) + "', 2" : std::string("NULL, NULL")) + ", 'Lot A', 100, 'mh" +
        std::to_string(id) + "')");
  }
};

// Matings 1 and 2 both qualify for stay 1, on its first and last day, so both bounds are inclusive
// and the later date wins. The others each break one condition: bull, period or animal.
TEST_F(AnimalProcs, StayMatingIsTheNewestWithItsBullInsideTheStay) {
  db.Execute("INSERT INTO LOTURI_HAREM (ID, NUME, IDTAUR, IDGLOBAL) VALUES (5, 'Lot A', 100, 'lh5')");
  Stay(1, 1, "2024-03-01", "2024-03-31");
  Stay(2, 1, "2024-05-01", nullptr);
  Mating(1, 1, 100, "2024-03-01", 1);   // first day: inside
  Mating(2, 1, 100, "2024-03-31", 2);   // last day: inside, newest
  Mating(3, 1, 200, "2024-03-20", 3);   // another bull
  Mating(4, 1, 100, "2024-04-01", 4);   // after the stay
  Mating(5, 2, 100, "2024-03-15", 1);   // another animal
  // Bull and date fit stay 2, so the NULL mating expected for it comes from the missing end date,
  // not from a lack of candidates.
  Mating(6, 1, 100, "2024-05-03", 5);   // inside the open stay
  EXPECT_EQ(db.Rows("SELECT IDMISCARE, IDANIMAL, NUME_LOT_HAREM, IDTAUR, IDMONTA FROM GETMONTABYMISCAREHAREM(1)"),
            Table({{"1", "1", "Lot A", "100", "2"}}));
  // An open stay has no mating; an unknown stay gives no row.
  EXPECT_EQ(db.Rows("SELECT IDMISCARE, IDMONTA FROM GETMONTABYMISCAREHAREM(2)"), Table({{"2", nullptr}}));
  EXPECT_TRUE(db.Rows("SELECT * FROM GETMONTABYMISCAREHAREM(99)").empty());

  // This procedure takes an animal ID, while the one above takes a stay ID; both happen to be 1
  // here. The open stay must keep its row although it has no end operator and no mating to join.
  EXPECT_EQ(db.Rows("SELECT ID, NUME_LOT_HAREM, DATA_INCEPUT, DATA_SFARSIT, TAUR_MATRICOL, TAUR_COD_ANIMAL, "
                    "TAUR_NUME, OPERATOR_INCEPUT_NUME, OPERATOR_INCEPUT_PRENUME, OPERATOR_SFARSIT_NUME, "
                    "OPERATOR_SFARSIT_PRENUME, IDMONTA, DATAMONTEI, NUMARMONTA FROM GETMISCARIHAREM(1)"),
            Table({{"1", "Lot A", "2024-03-01", "2024-03-31", "M10", "RO10", "N10", "Pop", "Ion", "Rus", "Ana",
                    "2", "2024-03-31", "2"},
                   {"2", "Lot A", "2024-05-01", nullptr, "M10", "RO10", "N10", "Pop", "Ion", nullptr, nullptr,
                    nullptr, nullptr, nullptr}}));
  // Animal 2 has a mating but no stay, and a mating alone gives no row.
  EXPECT_TRUE(db.Rows("SELECT * FROM GETMISCARIHAREM(2)").empty());
}

TEST_F(AnimalProcs, AssociatedBullsOnePerFilledPositionInOrder) {
  // The gap in the second position shows that RECORD_INDEX is the position, not a running count:
  // the rows are numbered 1 and 3. Bull 200 comes before bull 100, so sorting by bull ID would
  // fail.
  db.Execute("INSERT INTO TAURI_ASOCIATI (ID, IDANIMAL, IDTAUR_1, IDTAUR_2, IDTAUR_3, IDGLOBAL) "
             "VALUES (1, 1, 200, NULL, 100, 'ta1')");
  EXPECT_EQ(db.Rows("SELECT RECORD_INDEX, IDTAUR, IDANIMAL, NUME, COD_ANIMAL, MATRICOL, STOC, FULLRASA, "
                    "CAST(DATASTERGERE AS DATE) FROM GETTAURIASOCIATIBYANIMAL(1)"),
            Table({{"1", "200", "20", "N20", "RO20", "M20", "7", "Holstein", "2024-02-01"},
                   {"3", "100", "10", "N10", "RO10", "M10", "0", "Holstein", nullptr}}));
  EXPECT_TRUE(db.Rows("SELECT * FROM GETTAURIASOCIATIBYANIMAL(2)").empty());
  // A breed text of a crossbred bull as long as the column holds.
  const std::string longBreed = "Metis G1: 50% " + std::string(211, 'H');
  // The text is 14 + 211 = 225 characters, so a narrower result column in the procedure could not
  // return it whole. ID 20 is the animal behind bull 200, which sits in position 1.
  db.Execute("UPDATE ANIMALE SET RASA_DENUMIRE = '" + longBreed + "' WHERE ID = 20");
  EXPECT_EQ(db.Rows("SELECT FULLRASA FROM GETTAURIASOCIATIBYANIMAL(1) WHERE RECORD_INDEX = 1"),
            Table({{longBreed.c_str()}}));
}

// Adds afflictions in two levels: nodes linked by IDPARENT, and given treatments or medicines
// attached to a node by IDAA. A planned administration sits in its own table. The ID ranges differ
// per table, so a key taken from the wrong one stands out in the expected rows.
class AnimalHealthProcs : public AnimalProcs {
 protected:
  // The override replaces the base SetUp, so it has to call it first; the rows below refer to
  // animals 1 and 2.
  void SetUp() override {
    AnimalProcs::SetUp();
    db.Execute("INSERT INTO UNITATIMASURA (ID, UNITATE, IDGLOBAL) VALUES (50, 'ml', 'um50')");
    db.Execute("INSERT INTO AFECTIUNI (ID, DENUMIRE, IDGLOBAL) VALUES (30, 'Mastita', 'af30')");
    db.Execute("INSERT INTO AFECTIUNI (ID, DENUMIRE, IDGLOBAL) VALUES (31, 'Febra', 'af31')");
    db.Execute("INSERT INTO TRATAMENTE (ID, DENUMIRE, PRETVANZARE, IDGLOBAL) VALUES (40, 'Masaj', 5, 'tr40')");
    db.Execute(
        "INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM, ISAFFECTING, DAYS_AFFECTING, DAYS_AFFECTING_MEAT, "
        "PRETVANZARE, IDGLOBAL) VALUES (60, 'Penicilina', 50, 1, 4, 10, 3, 'md60')");
    // Affliction 1 (Mastita, 10 May) with a treatment date 3 (12 May) and a
    // control 4 (20 May); affliction 2 (Febra, 1 May) without treatments.
    Node(1, "NULL", 30, 21, "2024-05-10");
    // Inserted after node 1 but dated earlier, so ordering by ID instead of date would put the
    // afflictions the wrong way round.
    Node(2, "NULL", 31, 21, "2024-05-01");
    Node(3, "1", 30, 22, "2024-05-12");
    // Nothing is given at this node, so the tree list has to produce a row for it without an item.
    Node(4, "1", 30, 25, "2024-05-20");
    Given(11, 1, "NULL", "60", "2.5", "3", "'im'", "10");
    // Second item on node 1, this time a treatment instead of a medicine, so the node fills two
    // rows of the tree list.
    Given(12, 1, "40", "NULL", "1", "5", "NULL", "NULL");
    Given(13, 3, "NULL", "60", "2", "3", "'iv'", "NULL");
    // No price is stored here, yet the tree list expects 3.00, which is the price of medicine 60.
    db.Execute(
        "INSERT INTO ANIMALE_AFECTIUNI_TODO (ID, IDANIMAL, IDAFECTIUNE, IDMEDICAMENT, DATAEVENT, CANTITATE, "
        "MODADMINISTRARE, IDGLOBAL) VALUES (70, 1, 31, 60, '2024-06-01', 4, 'sc', 'todo70')");
    // Another animal's rows stay out.
    Node(5, "NULL", 30, 21, "2024-05-02", 2);
  }
  // `parent` goes into the SQL as it stands, so pass "NULL" for a top-level affliction or the
  // parent's ID as text. The date is quoted here and must come without quotes.
  void Node(int id, const char* parent, int affliction, int kind, const char* date, int animal = 1) {
    db.Execute("INSERT INTO ANIMALE_AFECTIUNI (ID, IDPARENT, IDANIMAL, IDAFECTIUNE, TYPEOF, DATAEVENT, IDGLOBAL) "
               "VALUES (" +
               std::to_string(id) + ", " + parent + ", " + std::to_string(animal) + ", " +
               std::to_string(affliction) + ", " + std::to_string(kind) + ", '" + date + "', 'aa" +
               std::to_string(id) + "')");
  }
  // The text arguments are spliced in unquoted: pass "NULL" for an absent value and include the
  // SQL quotes in a mode, as in "'im'". The animal is always 1, so the node should belong to
  // animal 1.
  void Given(int id, int node, const char* treatment, const char* medicine, const char* quantity,
             const char* price, const char* mode, const char* percent) {
    db.Execute(
        std::string("INSERT INTO ANIMALE_AFECTIUNI_TMED (ID, IDAA, IDANIMAL, IDTRATAMENT, IDMEDICAMENT, "
                    "CANTITATE, PRETVANZARE, MODADMINISTRARE, PROCENTSOLUTIE, IDGLOBAL) VALUES (") +
        std::to_string(id) + ", " + std::to_string(node) + ", 1, " + treatment + ", " + medicine + ", " + quantity +
        ", " + price + ", " + mode + ", " + percent + ", 'tm" + std::to_string(id) + "')");
  }
};

TEST_F(AnimalHealthProcs, AfflictionsByDateEachFollowedByItsChildrenThenBoosters) {
  // In the last row IDAA holds 70, the ID of the planned row and not of an affliction node. Its
  // TYPEOF of 26 tells the two apart.
  EXPECT_EQ(db.Rows("SELECT IDAA, IDPARENT, TYPEOF, AFECTIUNE, CAST(DATAEVENT AS DATE), IDAFECTIUNE "
                    "FROM GETAFECTIUNIBYIDANIMAL(1)"),
            Table({{"2", nullptr, "21", "Febra", "2024-05-01", "31"},
                   {"1", nullptr, "21", "Mastita", "2024-05-10", "30"},
                   {"3", "1", "22", "Mastita", "2024-05-12", "30"},
                   {"4", "1", "25", "Mastita", "2024-05-20", "30"},
                   {"70", nullptr, "26", "Febra", "2024-06-01", "31"}}));
}

// ISFIRSTRECORD is 1 on a node's first row and 2 on the next: items 11 and 12 of node 1 give 1 and
// 2, then node 3 starts again at 1. Nodes 2 and 4 have no items but keep one row, with IDAATM 0
// and NULL item columns. The planned row carries its ID in IDAATD instead.
TEST_F(AnimalHealthProcs, TreeListHasOneRowPerGivenItemAndMarksEachNodesFirstRow) {
  // The casts to text pin the scale as well as the value: a quantity given as 2.5 is expected as
  // 2.500, and a percentage of 10 as 10.00.
  EXPECT_EQ(
      db.Rows("SELECT ISFIRSTRECORD, IDAA, IDPARENT, TYPEOF, AFECTIUNE, IDAATM, IDAATD, IDTRATAMENT, "
              "IDMEDICAMENT, TRATAMENT, MEDICAMENT, MODADMINISTRARE, CAST(PROCENTSOLUTIE AS VARCHAR(10)), "
              "CAST(CANTITATE AS VARCHAR(10)), UNITATE, ISAFFECTING, DAYS_AFFECTING, DAYS_AFFECTING_MEAT, "
              "CAST(PRETVANZARE AS VARCHAR(10)) FROM GETEVENTSAFECTIUNITRATAMENTE(1)"),
      Table({{"1", "2", nullptr, "21", "Febra", "0", "0", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
             {"1", "1", nullptr, "21", "Mastita", "11", "0", nullptr, "60", nullptr, "Penicilina", "im", "10.00",
              "2.500", "ml", "1", "4", "10", "3.00"},
             {"2", "1", nullptr, "21", "Mastita", "12", "0", "40", nullptr, "Masaj", nullptr, nullptr, nullptr,
              "1.000", nullptr, nullptr, nullptr, nullptr, "5.00"},
             {"1", "3", "1", "22", "Mastita", "13", "0", nullptr, "60", nullptr, "Penicilina", "iv", nullptr,
              "2.000", "ml", "1", "4", "10", "3.00"},
             {"1", "4", "1", "25", "Mastita", "0", "0", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
             {"1", "70", nullptr, "26", "Febra", "0", "70", nullptr, "60", nullptr, "Penicilina", "sc", nullptr,
              "4.000", "ml", "1", "4", "10", "3.00"}}));
  // The affliction report's selection: one affliction with its treatment dates.
  EXPECT_EQ(db.Rows("SELECT IDAA, IDAATM FROM GETEVENTSAFECTIUNITRATAMENTE(1) GE "
                    "WHERE GE.TYPEOF IN (21, 22) AND ((IDAA = 1) OR (IDPARENT = 1))"),
            Table({{"1", "11"}, {"1", "12"}, {"3", "13"}}));
  // Animal 10 exists, as the animal of bull 100, but has no afflictions.
  EXPECT_TRUE(db.Rows("SELECT * FROM GETEVENTSAFECTIUNITRATAMENTE(10)").empty());
}

}  // namespace
