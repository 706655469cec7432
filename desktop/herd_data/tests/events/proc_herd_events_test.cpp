/*
 * Checks the stored procedure GETEVENTSBYANIMAL, which merges an animal's matings, abortions,
 * calvings, weanings and heats into one list ordered by date. Each test inserts events for animals
 * of its own id range and compares the procedure's rows, joined into one text, with the expected
 * text. The first flag asks for the whole history instead of the current cycle; the other five
 * switch on heats, matings, abortions, calvings and weanings, in that order.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/herd_data/tests/events/herd_events_fixture.h"

namespace bovaris::testing {
namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

class ProcHerdEvents : public HerdEventsFixture {
 protected:
  // "kind@date+days" of each row, in the procedure's order.
  std::string Events(int aIDAnimal, const std::string& aFlags) {
    // A row such as 5@1/20+19 is a heat on 20 January, 19 days after the row before it. The year
    // is left out, so the expected texts rely on row order where events span two years.
    return QueryText(
        "SELECT LIST(R, ' ') FROM (SELECT TYPEOFEVENT || '@' || EXTRACT(MONTH FROM DATAEVENT) || '/' || "
        "EXTRACT(DAY FROM DATAEVENT) || '+' || NRDAYSLASTEVENT AS R FROM GETEVENTSBYANIMAL(" +
        N(aIDAnimal) + ", " + aFlags + "))");
  }
};

TEST_F(ProcHerdEvents, EventsInDateOrderFromTheLastCalvingOrAbortion) {
  AddAnimal(4001, 1);
  AddMonta(4001, 4001, D(2024, 1, 1));
  AddEvent("CALDURI", "DATACALDURII", 4001, 4001, D(2024, 1, 20));
  AddEvent("FATARI", "DATAFATARII", 4001, 4001, D(2024, 3, 1));
  AddMonta(4002, 4001, D(2024, 3, 1));
  AddEvent("CALDURI", "DATACALDURII", 4002, 4001, D(2024, 4, 1));
  AddEvent("INTARCARI", "DATAINTARCARE", 4001, 4001, D(2024, 5, 1));
  const struct {
    const char* flags;
    const char* rows;
  } cases[] = {
      // On one date the kinds come in descending order (calving before mating).
      {"1, 1, 1, 1, 1, 1", "1@1/1+0 5@1/20+19 3@3/1+41 1@3/1+0 5@4/1+31 4@5/1+30"},
      {"0, 1, 1, 1, 1, 1", "3@3/1+0 1@3/1+0 5@4/1+31 4@5/1+30"},
      {"0, 0, 1, 0, 0, 0", "1@3/1+0"},
      {"1, 0, 1, 0, 0, 0", "1@1/1+0 1@3/1+60"},
      {"1, 1, 0, 0, 0, 0", "5@1/20+0 5@4/1+72"},
      {"0, 0, 0, 1, 1, 0", "3@3/1+0"},
      {"1, 0, 0, 0, 0, 0", ""},
  };
  // The day count runs from the previous row returned, not from the previous event stored: with
  // heats alone, 1 April is 72 days after 20 January. The first row has 0. The cycle still starts
  // at the calving when calvings are switched off, and a mating on that very date belongs to it.
  for (const auto& c : cases) EXPECT_EQ(Events(4001, c.flags), c.rows) << c.flags;
  // LASTEVENIMENT is the date the current cycle starts from, here the calving.
  EXPECT_EQ(
      QueryText(
          "SELECT FIRST 1 '' || LASTEVENIMENT || '|' || TYPESTRING FROM GETEVENTSBYANIMAL(4001, 0, 1, 1, "
          "1, 1, 1)"),
      "2024-03-01|Fatare");
}

TEST_F(ProcHerdEvents, WithoutACalvingEveryEventIsOfTheCycleAndMatingsNameTheirBull) {
  AddAnimal(4101, 2);
  AddAnimal(4102, 4);
  Exec("UPDATE ANIMALE SET NUME = 'Bravo' WHERE ID = 4102");
  Exec("INSERT INTO TAURI (ID, IDANIMAL, IDGLOBAL) VALUES (4102, 4102, 't4102')");
  Exec(
      "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, COD_AUTORIZARE, IDGLOBAL) VALUES "
      "(4101, "
      "'Ion', 'I', 'e', 'p', 'OA7', 'oa4101')");
  Exec(
      "INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, NUMARMONTA, CONFIRMARE_GESTATIE) "
      "VALUES "
      "(4101, 4101, 4101, 4102, '2024-02-02', 2, 'G')");
  AddEvent("CALDURI", "DATACALDURII", 4101, 4101, D(2024, 1, 1));
  // With no calving or abortion to start from, the limited list reaches back to the first event.
  EXPECT_EQ(Events(4101, "0, 1, 1, 1, 1, 1"), "5@1/1+0 1@2/2+32");
  // Joining a null makes the whole text null, so LASTEVENIMENT, which is null here, needs the
  // COALESCE. The bull's name is found through TAURI and its animal.
  EXPECT_EQ(
      QueryText(
          "SELECT COALESCE('' || LASTEVENIMENT, '-') || '|' || NUMARMONTA || CONFIRMARE_GESTATIE || '|' || "
          "TAUR_NUME || '|' || TAUR_MATRICOL || '|' || O_NUME || '|' || O_COD FROM "
          "GETEVENTSBYANIMAL(4101, 0, 0, 1, 0, 0, 0)"),
      "-|2G|Bravo|M4102|Ion|OA7");
  EXPECT_EQ(Events(4199, "1, 1, 1, 1, 1, 1"), "");
}

// An abortion is a row of its own kind with its manner; a calving carries
// each calf's columns in its own place.
TEST_F(ProcHerdEvents, AbortionRowsAndBothCalvesColumns) {
  AddAnimal(4201, 1);
  AddMonta(4201, 4201, D(2024, 1, 1));
  Exec(
      "INSERT INTO AVORTURI (ID, IDANIMAL, IDOPERATOR, DATAAVORT, MODAVORT) VALUES (4201, 4201, 1, "
      "'2024-03-01', 'Spontan')");
  AddMonta(4202, 4201, D(2024, 4, 1));
  Exec(
      "INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, MODFATARE, SEXPR1, MATRICOLPR1, "
      "COD_ANIMAL_PR1, ISMORT1, ISNEVIABIL1, SEXPR2, MATRICOLPR2, COD_ANIMAL_PR2, ISMORT2, ISNEVIABIL2) "
      "VALUES (4201, 4201, 1, '2025-01-10', 'Usoara', 'M', '111111', 'RO111111', 0, 1, 'F', '222222', "
      "'RO222222', 1, 0)");
  // The abortion does not end the full list; it is simply a row between the two matings, 60 days
  // after the first and 31 before the second.
  EXPECT_EQ(Events(4201, "1, 0, 1, 1, 0, 0"), "1@1/1+0 2@3/1+60 1@4/1+31");
  EXPECT_EQ(Events(4201, "1, 0, 0, 1, 0, 0"), "2@3/1+0");
  EXPECT_EQ(QueryText("SELECT TYPESTRING || '|' || MODAVORT || '|' || COALESCE(MODFATARE, '-') FROM "
                      "GETEVENTSBYANIMAL(4201, 1, 0, 0, 1, 0, 0)"),
            "Avort|Spontan|-");
  // The two calves get different sexes, numbers and opposite flags, 0 and 1 against 1 and 0, so a
  // column taken from the wrong calf would change the text.
  EXPECT_EQ(
      QueryText(
          "SELECT TYPESTRING || '|' || MODFATARE || '|' || PRODUS1_SEX || PRODUS1_MATRICOL || "
          "PRODUS1_COD_ANIMAL || ISMORT1 || ISNEVIABIL1 || '|' || PRODUS2_SEX || PRODUS2_MATRICOL || "
          "PRODUS2_COD_ANIMAL || ISMORT2 || ISNEVIABIL2 FROM GETEVENTSBYANIMAL(4201, 1, 0, 0, 0, 1, 0)"),
      "Fatare|Usoara|M111111RO11111101|F222222RO22222210");
  // After the calving only its own row is of the current cycle.
  EXPECT_EQ(Events(4201, "0, 1, 1, 1, 1, 1"), "3@1/10+0");
}

}  // namespace
}  // namespace bovaris::testing
