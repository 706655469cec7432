// Herd procedures of the farm database: option readers, interval check,
// calving counts, pedigree, weighings, lot condition texts, short matricols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/tests/farm_db_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::FbRow;
using bovaris::testing::Table;

namespace {

// Runs the herd procedures on small sets of rows and compares what they return, with cells as text
// and nullptr for SQL NULL. Each test builds its data with the Herd helpers or plain SQL; Text
// supplies the literals, turning a null pointer into the bare word NULL so that one statement
// serves known and unknown values. Procedures that rewrite rows are also checked by reading the
// table afterwards, ISDIRTY included, so the helpers leave that mark at a known value first.
std::string Text(const char* v) { return v == nullptr ? "NULL" : "'" + std::string(v) + "'"; }

class Herd : public FarmDbTest {
 protected:
  // Runs after the base fixture's constructor, so db must be usable by then.
  Herd() { InsertOperator(); }
  // Parents are given as global ids, not numeric ones: animal 4 is "g4". The link is by text, so a
  // parent may be inserted later or not at all.
  void Animal(int id, const char* matricol, const char* mother = nullptr, const char* father = nullptr,
              const char* born = nullptr) {
    const std::string s = std::to_string(id);
    db.Execute(
        "INSERT INTO ANIMALE (ID, NUME, COD_ANIMAL, MATRICOL, IDGLOBAL, IDGLOBAL_MAMA, IDGLOBAL_TATA, DATANASTERII, "
        "ISDIRTY) VALUES (" + s + ", 'N" + s + "', 'RO" + s + "', " + Text(matricol) + ", 'g" + s + "', " +
        Text(mother) + ", " + Text(father) + ", " + Text(born) + ", 1)");
    // Every animal starts with ISDIRTY 0; a 1 seen later comes from something that ran after this
    // helper.
    db.Execute("UPDATE ANIMALE SET ISDIRTY = 0 WHERE ID = " + s);
  }
  void Option(int id, int tag, const char* value) {
    // Clears by id and by tag, because an existing row could hold either one. A null value stops
    // here and leaves the option absent, which is how the tests reach the defaults.
    db.Execute("DELETE FROM OPTIONS WHERE ID = " + std::to_string(id) + " OR OPTIONTAG = " + std::to_string(tag));
    if (value != nullptr)
      db.Execute("INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL, IDGLOBAL) VALUES (" + std::to_string(id) + ", " +
                 std::to_string(tag) + ", " + Text(value) + ", 'o" + std::to_string(id) + "')");
  }
};

TEST_F(Herd, TermsFromOptionsOrTheirDefaults) {
  // For these options the tag is the id without its sign, -5 having tag 5. All are removed first
  // so that stored values can't hide the defaults.
  for (int id : {-5, -6, -8, -9, -10}) Option(id, -id, nullptr);
  Option(30, 10030, nullptr);
  // The second and third values are the first minus and plus a margin: 21 with the default margin
  // 2 gives 19 and 23.
  EXPECT_EQ(db.Rows("SELECT * FROM GET_TERMEN"), Table({{"21", "19", "23", "270", "284", "224", "80"}}));

  // Term 18 and margin 3 give the interval 15 to 21. Option -8 stays absent, and the blanks around
  // 90 don't prevent it from being read as a number.
  Option(-5, 5, "18");
  Option(-6, 6, "3");
  Option(-9, 9, "");      // no number: default
  Option(-10, 10, "abc");  // no number: default
  Option(30, 10030, " 90 ");
  EXPECT_EQ(db.Rows("SELECT TERMENCALDURI, MININTERVAL, MAXINTERVAL, TERMEN_MATERNITATE, TERMEN_NASTERE, "
                    "TERMEN_INTARCARE, TERMEN_INTARCARE_VITEL FROM GET_TERMEN"),
            Table({{"18", "15", "21", "270", "284", "224", "90"}}));
}

TEST_F(Herd, EventDayCounts) {
  for (int id : {-3, -4, -7}) Option(id, -id, nullptr);
  Option(27, 10027, nullptr);
  EXPECT_EQ(db.Rows("SELECT EVENTFATARE, EVENTAVORT, EVENTCG, EVENTRCG FROM GET_NRDAYS_EVENTS"),
            Table({{"45", "35", "60", "60"}}));
  Option(-4, 4, "40");
  EXPECT_EQ(db.Rows("SELECT * FROM GET_NRDAYS_EVENTS"), Table({{"45", "40", "60", "60"}}));
  // Both are set before one query, with different values, so a mix-up of the last two columns
  // would show: tag 7 feeds EVENTCG, tag 10027 EVENTRCG.
  Option(27, 10027, "75");
  Option(-7, 7, "50");
  EXPECT_EQ(db.Rows("SELECT * FROM GET_NRDAYS_EVENTS"), Table({{"45", "40", "50", "75"}}));
}

TEST_F(Herd, IntervalOverlap) {
  struct Case {
    const char *intervalStart, *intervalEnd, *start, *end;
    std::vector<FbRow> expected;
  };
  // The result is the common part: the later start and the earlier end. In the first case 03-10
  // beats 03-01 and 03-21 beats 03-31. Both ends are inclusive, so intervals sharing just 03-10
  // overlap for one day, while one ending on 03-09 misses. Without overlap there is no row at all,
  // rather than a row with ISOK 0.
  const Case cases[] = {
      {"2024-03-01", "2024-03-21", "2024-03-10", "2024-03-31", Table({{"1", "2024-03-10", "2024-03-21"}})},
      {"2024-03-10", "2024-03-12", "2024-03-01", "2024-03-31", Table({{"1", "2024-03-10", "2024-03-12"}})},
      {"2024-03-01", "2024-03-09", "2024-03-10", "2024-03-31", Table({})},
      {"2024-04-01", "2024-04-09", "2024-03-10", "2024-03-31", Table({})},
      {"2024-03-01", "2024-03-10", "2024-03-10", "2024-03-10", Table({{"1", "2024-03-10", "2024-03-10"}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(db.Rows(std::string("SELECT ISOK, CAST(DATAINCEPUT_INTERVAL AS VARCHAR(10)), "
                                  "CAST(DATASFIRSIT_INTERVAL AS VARCHAR(10)) FROM ISINTERVAL_OK('") +
                      c.intervalStart + "', '" + c.intervalEnd + "', '" + c.start + "', '" + c.end + "')"),
              c.expected)
        << c.intervalStart << ".." << c.intervalEnd << " vs " << c.start << ".." << c.end;
  }
}

TEST_F(Herd, CalvingCounts) {
  Animal(1, "0001");
  Animal(2, "0002");
  struct Case {
    const char *calf1, *calf2, *mort1, *neviabil1, *mort2, *neviabil2;
    std::vector<FbRow> expected;  // ID, COUNT_ALIVE, COUNT_NEVIABILI, COUNT_MORT
  };
  // Each filled calf column adds one to COUNT_ALIVE, even when both name animal 2. A calf marked
  // dead goes to exactly one of the other counts: COUNT_NEVIABILI if it is also marked non-viable,
  // otherwise COUNT_MORT. In the fourth case the first calf is therefore non-viable and the second
  // dead, giving 0, 1, 1.
  const Case cases[] = {
      {"2", nullptr, "0", "0", "0", "0", Table({{"1", "1", "0", "0"}})},
      {"2", "2", "0", "0", "0", "0", Table({{"1", "2", "0", "0"}})},
      {nullptr, nullptr, "1", "0", "0", "0", Table({{"1", "0", "0", "1"}})},
      {nullptr, nullptr, "1", "1", "1", "0", Table({{"1", "0", "1", "1"}})},
      {"2", nullptr, "0", "1", "1", "1", Table({{"1", "1", "1", "0"}})},  // non-viable counts only when dead
  };
  for (const Case& c : cases) {
    // Each case reuses calving id 1, so the previous row has to go first.
    db.Execute("DELETE FROM FATARI");
    db.Execute(std::string("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDANIMAL1, IDANIMAL2, ISMORT1, "
                           "ISNEVIABIL1, ISMORT2, ISNEVIABIL2, IDGLOBAL) VALUES (1, 1, 1, '2024-03-01', ") +
               Text(c.calf1) + ", " + Text(c.calf2) + ", " + c.mort1 + ", " + c.neviabil1 + ", " + c.mort2 +
               ", " + c.neviabil2 + ", 'f1')");
    EXPECT_EQ(db.Rows("SELECT ID, COUNT_ALIVE, COUNT_NEVIABILI, COUNT_MORT FROM GETFATAREINFO(1)"), c.expected);
  }
  EXPECT_TRUE(db.Rows("SELECT * FROM GETFATAREINFO(99)").empty());
}

// Calf 1, parents 2 (dam) and 3 (sire), grandparents 4, 5 (dam's side) and
// 7 (sire's sire); the sire's dam is unknown.
TEST_F(Herd, AncestorsOfAThreeGenerationPedigree) {
  Animal(4, "0004");
  Animal(5, "0005");
  Animal(7, "0007");
  Animal(2, "0002", "g4", "g5");
  // "g99" matches no animal: the missing dam gives no row, yet the sire's own sire is still found.
  Animal(3, "0003", "g99", "g7");
  Animal(1, "0001", "g2", "g3");
  // The walk goes depth first, finishing the dam's side before the sire's. The line spells the
  // path from the calf, so FM is the dam's sire, and its last letter agrees with the sex. The calf
  // itself isn't returned.
  EXPECT_EQ(db.Rows("SELECT IDANIMAL, NUME, COD_ANIMAL, MATRICOL, ANCESTOR_RANK, ANCESTOR_SEX, ANCESTOR_LINE, "
                    "ANCESTOR_PERCENT FROM GETALLANCESTORS(1, 0, '')"),
            Table({{"2", "N2", "RO2", "0002", "1", "F", "F", "25.000"},
                   {"4", "N4", "RO4", "0004", "2", "F", "FF", "12.500"},
                   {"5", "N5", "RO5", "0005", "2", "M", "FM", "12.500"},
                   {"3", "N3", "RO3", "0003", "1", "M", "M", "25.000"},
                   {"7", "N7", "RO7", "0007", "2", "M", "MM", "12.500"}}));
  // The five known ancestors give 25 + 25 + 3 x 12.5 = 87.5; the unknown granddam accounts for the
  // other 12.5. A NULL starting line works like an empty one here.
  EXPECT_EQ(db.Scalar("SELECT SUM(ANCESTOR_PERCENT) FROM GETALLANCESTORS(1, 0, NULL)"), "87.500");
  EXPECT_TRUE(db.Rows("SELECT * FROM GETALLANCESTORS(4, 0, '')").empty());
}

// Each animal is the dam of the previous one: 14 generations above animal 1.
TEST_F(Herd, AncestorsStopAtRankEleven) {
  // Animal 15 is the top of the chain and gets no dam; each lower id names the next higher one.
  for (int id = 15; id >= 1; --id) {
    const std::string mother = "g" + std::to_string(id + 1);
    Animal(id, nullptr, id < 15 ? mother.c_str() : nullptr);
  }
  // Of the 14 ancestors, 2 to 12 are returned. Shares halve from 25 and reach 3.125 at rank 4; the
  // minimum shows that no smaller share appears in the higher ranks.
  EXPECT_EQ(db.Rows("SELECT COUNT(*), MAX(ANCESTOR_RANK), MIN(ANCESTOR_PERCENT), MAX(CHAR_LENGTH(ANCESTOR_LINE)) "
                    "FROM GETALLANCESTORS(1, 0, '')"),
            Table({{"11", "11", "3.125", "11"}}));
  // Rank and line arguments continue a walk already under way: from 3 and 'MF' the first dam gets
  // rank 4 and 'MFF'. The limit applies to the total rank, so eight ancestors remain, and starting
  // at 11 leaves none.
  EXPECT_EQ(db.Rows("SELECT IDANIMAL, ANCESTOR_RANK, ANCESTOR_LINE FROM GETALLANCESTORS(1, 3, 'MF')"),
            Table({{"2", "4", "MFF"}, {"3", "5", "MFFF"}, {"4", "6", "MFFFF"}, {"5", "7", "MFFFFF"},
                   {"6", "8", "MFFFFFF"}, {"7", "9", "MFFFFFFF"}, {"8", "10", "MFFFFFFFF"},
                   {"9", "11", "MFFFFFFFFF"}}));
  EXPECT_TRUE(db.Rows("SELECT * FROM GETALLANCESTORS(1, 11, '')").empty());
}

TEST_F(Herd, WeighingsRecomputedInDateOrderKeepTheirDirtyMark) {
  Animal(1, "0001", nullptr, nullptr, "2024-01-01");
  Animal(2, "0002");  // birth date unknown
  const auto weighing = [&](int id, int animal, const char* date, int kg, int dirty) {
    const std::string s = std::to_string(id);
    db.Execute("INSERT INTO CANTARIRI (ID, IDANIMAL, IDOPERATOR, DATA_CANTARIRII, GREUTATE, ISDIRTY, IDGLOBAL) "
               "VALUES (" + s + ", " + std::to_string(animal) + ", 1, '" + date + "', " + std::to_string(kg) +
               ", 1, 'c" + s + "')");
    // Sets the mark in a separate step after the insert, so each weighing enters the recomputation
    // with the value the test chose.
    db.Execute("UPDATE CANTARIRI SET ISDIRTY = " + std::to_string(dirty) + " WHERE ID = " + s);
  };
  // Ids and dates disagree on purpose: weighing 3 falls between 1 and 2, so working in id order
  // would compare the wrong pairs.
  weighing(1, 1, "2024-01-11", 50, 0);
  weighing(2, 1, "2024-01-31", 70, 1);
  weighing(3, 1, "2024-01-21", 57, 0);
  weighing(4, 2, "2024-02-01", 100, 0);
  weighing(5, 2, "2024-02-04", 101, 0);
  db.Execute("EXECUTE PROCEDURE RECOMPUTECANTARIRI(1)");
  db.Execute("EXECUTE PROCEDURE RECOMPUTECANTARIRI(2)");
  // Gain per day is the difference from the previous weighing over the days between: (57 - 50) /
  // 10 = 0.7, then (70 - 57) / 10 = 1.3. DAYSELAPSEDT counts from birth, or from the first
  // weighing when the birth date is unknown, hence 0 and 3 for animal 2. Row 3 gets new values and
  // still keeps mark 0, as row 2 keeps its 1.
  EXPECT_EQ(db.Rows("SELECT ID, GREUTATE_OLD, DAYSELAPSED, SPOR, DAYSELAPSEDT, ISDIRTY FROM CANTARIRI "
                    "ORDER BY IDANIMAL, DATA_CANTARIRII"),
            Table({{"1", "0", "0", "0.00000", "10", "0"},
                   {"3", "50", "10", "0.70000", "20", "0"},
                   {"2", "57", "10", "1.30000", "30", "1"},
                   {"4", "0", "0", "0.00000", "0", "0"},
                   {"5", "100", "3", "0.33333", "3", "0"}}));
}

TEST_F(Herd, LotConditionValuesAsOneText) {
  db.Execute("INSERT INTO LOTURI_ANIMALE (ID, NUME, TYPEOF, IDGLOBAL) VALUES (1, 'Lot 1', 3, 'la1')");
  db.Execute("INSERT INTO LA_CONDITIONS (ID, IDLOT, TYPEOF, IDGLOBAL) VALUES (7, 1, 1, 'lac7')");
  db.Execute("INSERT INTO LA_CONDITIONS (ID, IDLOT, TYPEOF, IDGLOBAL) VALUES (8, 1, 2, 'lac8')");
  // Value 21 goes in before 20, so the expected text shows ordering by id rather than by
  // insertion.
  db.Execute("INSERT INTO LA_CONDITIONS_VALUES (ID, IDCONDITION, TYPEOF, ITEM_OPERATOR, CONDITION_VALUE, IDGLOBAL) "
             "VALUES (21, 7, 2, 7, '120', 'v21')");
  db.Execute("INSERT INTO LA_CONDITIONS_VALUES (ID, IDCONDITION, TYPEOF, ITEM_OPERATOR, CONDITION_VALUE, IDGLOBAL) "
             "VALUES (20, 7, 1, 7, '3', 'v20')");
  // Semicolons part the fields of a value and a tilde parts the values. Condition 8 has none, yet
  // the procedure returns a row with its id and an empty text, so the join finds a match instead
  // of giving NULLs.
  EXPECT_EQ(db.Rows("SELECT C.ID, GLACV.IDCONDITION, GLACV.CONDITIONS_VALUES FROM LA_CONDITIONS C "
                    "LEFT JOIN GET_LACV_BY_IDCONDITION(C.ID) GLACV ON GLACV.IDCONDITION = C.ID "
                    "WHERE C.IDLOT = 1 ORDER BY C.ID"),
            Table({{"7", "7", "ID=20;TYPEOF=1;CONDITION_VALUE=3~ID=21;TYPEOF=2;CONDITION_VALUE=120"},
                   {"8", "8", ""}}));

  struct Case {
    const char *base, *value, *separator, *result;
  };
  // The separator is added whenever the base has text, even if the value is NULL, which gives
  // "x~". A null or empty base drops it, and NULL inputs count as empty, so the result is never
  // NULL in these cases.
  for (const Case& c : {Case{nullptr, "a", "~", "a"}, Case{"", "a", "~", "a"}, Case{"x", "a", "~", "x~a"},
                        Case{"x", nullptr, "~", "x~"}, Case{"x", "a", nullptr, "xa"}, Case{nullptr, nullptr, "~", ""}}) {
    EXPECT_EQ(db.Scalar("SELECT OUT_RESULT FROM ADDCHARTOSTRING(" + Text(c.base) + ", " + Text(c.value) + ", " +
                        Text(c.separator) + ")"),
              c.result);
  }
}

TEST_F(Herd, SixCharacterMatricolsShortenedWhenUnique) {
  Animal(1, "RO1234");
  Animal(2, "RO5678");
  Animal(3, "XY5678");  // same last four as 2: neither changes
  Animal(4, "RO9999");
  Animal(5, "9999");    // already carries 4's short form
  Animal(6, "12345");
  // This SELECT also changes ANIMALE while it returns its rows. MATRICOL_CURRENT is filled just
  // for animals that were shortened; 12345 stays because it has five characters, not six.
  EXPECT_EQ(db.Rows("SELECT IDANIMAL, MATRICOL_ORIGINAL, MATRICOL_CURRENT FROM UPDATE_MATRICOL_ON_4_CHARS"),
            Table({{"1", "RO1234", "1234"},
                   {"2", "RO5678", nullptr},
                   {"3", "XY5678", nullptr},
                   {"4", "RO9999", nullptr},
                   {"5", "9999", nullptr},
                   {"6", "12345", nullptr}}));
  // Reads the table itself to confirm the report: the shortened animal is now marked dirty, the
  // untouched one keeps 0.
  EXPECT_EQ(db.Rows("SELECT ID, MATRICOL, ISDIRTY FROM ANIMALE WHERE ID IN (1, 2) ORDER BY ID"),
            Table({{"1", "1234", "1"}, {"2", "RO5678", "0"}}));
}

TEST_F(Herd, BreedUsesCountEachBreedColumn) {
  db.Execute("INSERT INTO RASE (ID, DENUMIRE, COD_RASA, SIMBOL_RASA, TULPINA, ISACTIV, IDGLOBAL) "
             "VALUES (9001, 'Baltata', 'BR', 'BR', '01', 1, 'r9001')");
  db.Execute("INSERT INTO RASE (ID, DENUMIRE, COD_RASA, SIMBOL_RASA, TULPINA, ISACTIV, IDGLOBAL) "
             "VALUES (9002, 'Sura', 'SR', 'SR', NULL, 0, 'r9002')");
  Animal(1, "0001");
  Animal(2, "0002");
  Animal(3, "0003");
  db.Execute("UPDATE ANIMALE SET IDRASA1 = 9001, IDRASA2 = 9001 WHERE ID = 1");  // twice: counts twice
  db.Execute("UPDATE ANIMALE SET IDRASA1 = 9002, IDRASA4 = 9001 WHERE ID = 2");
  // Breed 9001 is used twice by animal 1 and once by animal 2, so 3; 9002 once, and it is listed
  // although inactive. The filter keeps other breeds in the table out of the comparison.
  EXPECT_EQ(db.Rows("SELECT IDRASA, DENUMIRE, COD_RASA, SIMBOL_RASA, TULPINA, ISACTIV, NRUSED FROM GET_RASE_USED "
                    "WHERE IDRASA IN (9001, 9002) ORDER BY NRUSED DESC"),
            Table({{"9001", "Baltata", "BR", "BR", "01", "1", "3"}, {"9002", "Sura", "SR", "SR", nullptr, "0", "1"}}));
}

TEST_F(Herd, DistinctLotsOfAnOwner) {
  db.Execute("INSERT INTO PROPRIETARI (ID, DENUMIRE, IDGLOBAL) VALUES (5, 'Ferma 5', 'p5')");
  db.Execute("INSERT INTO PROPRIETARI (ID, DENUMIRE, IDGLOBAL) VALUES (6, 'Ferma 6', 'p6')");
  for (int i = 1; i <= 6; ++i) Animal(i, nullptr);
  db.Execute("UPDATE ANIMALE SET IDPROPRIETAR = 5, LOT = 'vaci' WHERE ID = 1");
  db.Execute("UPDATE ANIMALE SET IDPROPRIETAR = 5, LOT = 'VACI' WHERE ID = 2");
  db.Execute("UPDATE ANIMALE SET IDPROPRIETAR = 5, LOT = 'Junici' WHERE ID = 3");
  db.Execute("UPDATE ANIMALE SET IDPROPRIETAR = 5, LOT = '' WHERE ID = 4");
  db.Execute("UPDATE ANIMALE SET IDPROPRIETAR = 5, LOT = NULL WHERE ID = 5");
  db.Execute("UPDATE ANIMALE SET IDPROPRIETAR = 6, LOT = 'ALTUL' WHERE ID = 6");
  // Names are compared in upper case, so 'vaci' and 'VACI' become one row, and the empty and NULL
  // lots add no more than one blank. Owner 6's lot stays out.
  EXPECT_EQ(db.Rows("SELECT LOT FROM GETDISTINCT_LOTBYIDPROPRIETAR(5)"), Table({{""}, {"JUNICI"}, {"VACI"}}));
  // An owner without animals still gets the blank row, so callers can't take a row as proof of a
  // lot; owner 0 gets nothing.
  EXPECT_EQ(db.Rows("SELECT LOT FROM GETDISTINCT_LOTBYIDPROPRIETAR(7)"), Table({{""}}));
  EXPECT_TRUE(db.Rows("SELECT LOT FROM GETDISTINCT_LOTBYIDPROPRIETAR(0)").empty());
}

}  // namespace
