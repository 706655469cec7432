/*
 * Exercises the recording, carrying out and deletion of afflictions, medicines, treatments and
 * boosters for one seeded cow, on a real database. After a call the tests compare the returned
 * record, the rows and stock it left, and the message line written to the memo. The operations and
 * the checking queries share the work transaction of the base fixture, so uncommitted writes are
 * visible to the checks and vanish with the rollback after the test. Order matters inside a test:
 * a medicine needs an affliction to attach to, and boosters have to be recorded before they can be
 * carried out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/herd_data/events/health_operations.h"
#include "desktop/herd_data/stocks/stock_exits.h"
#include "desktop/herd_data/tests/events/many_animals_fixture.h"
#include "desktop/herd_data/module/window_registry.h"

namespace bovaris::testing {
namespace {

// Dates are made on use: the date routines are not ready during static initialisation.
TDateTime D1() { return EncodeDate(2024, 3, 1); }
TDateTime D3() { return EncodeDate(2024, 3, 3); }
TDateTime D5() { return EncodeDate(2024, 3, 5); }
// Same text as the seeded COD_ANIMAL of cow 101. The tests pass it in themselves, and the expected
// messages repeat it.
const std::string kStr = "RO101";

std::string N(int aValue) { return std::to_string(aValue); }

class HealthFixture : public ManyAnimalsFixture {
 protected:
  // Has to stay above health: members are initialised in declaration order, and health receives
  // exits in its constructor.
  TStockExits exits{WindowRegistry()};
  THealthOperations health{nullptr, exits};
  // Collects lines across calls, so a test that compares the whole list clears it first.
  TMemoLines memo;

  TInsertResultRecord Afectiune(TDateTime aData, int aIDAfectiune = kMastita) {
    return health.AddAfectiuneByAnimal(*tr, kCow, aData, aIDAfectiune, kStr, &memo);
  }
  // The fixed 1 after the affliction id selects a medicine; 0 there would mean a treatment. An
  // aIDAfectiune of 0 leaves the choice of the affliction to the operation.
  TInsertResultRecord Medicament(TDateTime aData, int aIDAfectiune, int aIDMed, double aCantitate = 3) {
    return health.AddMedicamentByAnimal(*tr, kCow, aData, aIDAfectiune, 1, aIDMed, "IM", 10, aCantitate, kStr,
                                        &memo);
  }
  // A condition passed in replaces the default instead of adding to it, so callers repeat IDANIMAL
  // = 101 where they still want the cow's rows.
  int Count(const std::string& aTable, const std::string& aWhere = "IDANIMAL = 101") {
    return Int("SELECT COUNT(*) FROM " + aTable + " WHERE " + aWhere);
  }
  // An empty memo gives an empty string, so a missing message shows up as a failed comparison;
  // back() on an empty list would be undefined.
  std::string LastLine() const { return memo.Lines().empty() ? "" : memo.Lines().back(); }
};

TEST_F(HealthFixture, AfectiuneIsAddedOnceAndTheRepeatPointsAtIt) {
  const auto first = Afectiune(D1());
  EXPECT_TRUE(first.isNewEvent);
  EXPECT_EQ(LastLine(), "Succes! Pentru animalul RO101 s-a adaugat o afectiune in data 01.03.2024!");
  // In ANIMALE_AFECTIUNI, 21 marks the affliction itself and 22 a treatment date below it.
  EXPECT_EQ(Int("SELECT TYPEOF FROM ANIMALE_AFECTIUNI WHERE ID = " + N(first.IDEveniment)), 21);
  EXPECT_EQ(Int("SELECT ISDIRTY FROM ANIMALE_AFECTIUNI WHERE ID = " + N(first.IDEveniment)), 1);

  const auto again = Afectiune(D1());
  EXPECT_FALSE(again.isNewEvent);
  // A refused repeat still hands back the ID of the existing row, so the caller can go on working
  // with it.
  EXPECT_EQ(again.IDEveniment, first.IDEveniment);
  EXPECT_EQ(LastLine(), "Eroare! Animalul RO101 are deja aceasta afectiune in data 01.03.2024!");
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI"), 1);
}

TEST_F(HealthFixture, MedicineAttachesToTheAfflictionOrToOneTreatmentDateOfItsDay) {
  const int af = Afectiune(D1()).IDEveniment;
  const auto sameDay = Medicament(D1(), kMastita, kMed1);
  // Given on the day of the affliction, the medicine hangs directly on the affliction row, with no
  // treatment date between them.
  EXPECT_EQ(Int("SELECT IDAA FROM ANIMALE_AFECTIUNI_TMED WHERE ID = " + N(sameDay.IDEveniment)), af);
  EXPECT_EQ(LastLine(), "Succes! Pentru animalul RO101 s-a adaugat un medicament in data 01.03.2024!");

  // Without an affliction id the latest affliction is taken, whatever its date.
  const auto later = Medicament(D3(), 0, kMed1);
  // The second medicine of 03.03 has to reuse the node that the first one created; the count of
  // one row of type 22 below confirms it.
  const auto laterSecond = Medicament(D3(), 0, kMed2);
  const int node = Int("SELECT IDAA FROM ANIMALE_AFECTIUNI_TMED WHERE ID = " + N(later.IDEveniment));
  EXPECT_NE(node, af);
  EXPECT_EQ(Int("SELECT IDAA FROM ANIMALE_AFECTIUNI_TMED WHERE ID = " + N(laterSecond.IDEveniment)), node);
  EXPECT_EQ(Int("SELECT TYPEOF FROM ANIMALE_AFECTIUNI WHERE ID = " + N(node)), 22);
  // IDPARENT ties the treatment date to its affliction, giving the chain affliction, treatment
  // date, medicine.
  EXPECT_EQ(Int("SELECT IDPARENT FROM ANIMALE_AFECTIUNI WHERE ID = " + N(node)), af);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI", "IDANIMAL = 101 AND TYPEOF = 22"), 1);

  // The same medicine on the same node is refused and points at the row.
  memo.Clear();
  const auto twice = Medicament(D3(), 0, kMed1);
  EXPECT_FALSE(twice.isNewEvent);
  EXPECT_EQ(twice.IDEveniment, later.IDEveniment);
  EXPECT_EQ(LastLine(), "Eroare! Animalul RO101 are deja acest medicament in data 03.03.2024!");
  // Three rows: kMed1 on 01.03, then kMed1 and kMed2 on 03.03. The same medicine is accepted on
  // another node, and the refused repeat adds nothing.
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TMED"), 3);
}

TEST_F(HealthFixture, MedicineWithoutAMatchingAfflictionIsRefused) {
  // The two cases differ in both inputs: without an affliction id the message says that none
  // exists, with one it says that none matches. typeOf also picks the last word, "medicament" for
  // 1 and "tratament" for 0.
  struct Case {
    int idAfectiune, typeOf;
    std::string line;
  } cases[] = {
      {0, 1, "Eroare! Animalul RO101 nu are o afectiune la care sa fie atasat acest medicament!"},
      {kMastita, 0,
       "Eroare! Animalul RO101 nu are o afectiune identica cu cea selectata la care sa fie atasat acest "
       "tratament!"},
  };
  for (const auto& c : cases) {
    const auto r =
        health.AddMedicamentByAnimal(*tr, kCow, D1(), c.idAfectiune, c.typeOf, 1, "", 0, 1, kStr, &memo);
    // An ID of 0 tells the caller that there is no row to point at, unlike the refusal of a
    // duplicate.
    EXPECT_EQ(r.IDEveniment, 0);
    EXPECT_EQ(LastLine(), c.line);
  }
  // An affliction of another date does not match an affliction id with a date.
  Afectiune(D1());
  // With an explicit affliction id the date has to match too: the affliction is of 01.03 and the
  // medicine of 03.03. An id of 0 would have attached it.
  health.AddMedicamentByAnimal(*tr, kCow, D3(), kMastita, 1, kMed1, "", 0, 1, kStr, &memo);
  EXPECT_EQ(LastLine(),
            "Eroare! Animalul RO101 nu are o afectiune identica cu cea selectata la care sa fie atasat acest "
            "medicament!");
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TMED"), 0);
  // A refusal must not touch the stock either, so the seeded 100 units remain.
  EXPECT_EQ(Stoc(kMed1), 100);
}

TEST_F(HealthFixture, MedicineLeavesTheStockOnlyWhenTheOptionKeepsIt) {
  Afectiune(D1());
  const auto given = Medicament(D1(), kMastita, kMed1, 3);
  EXPECT_EQ(Stoc(kMed1), 97);
  // IDAATM links a stock exit item to the medicine row it was written for.
  const std::string item = "IDAATM = " + N(given.IDEveniment);
  EXPECT_EQ(Num("SELECT CANTITATE FROM IESIRIITEMS_MEDICAMENTE WHERE " + item), 3);
  // The exit is closed on the date of the medicine. Both sides are rendered by the same database
  // and cut to ten characters, so the check does not depend on how timestamps are turned into
  // text.
  EXPECT_EQ(Text("SELECT I.DATAINCHIDERII FROM IESIRI_MEDICAMENTE I JOIN IESIRIITEMS_MEDICAMENTE II ON "
                 "II.IDIESIRE = I.ID WHERE II." +
                 item)
                .substr(0, 10),
            Text("SELECT CAST('2024-03-01 00:00:00' AS TIMESTAMP) FROM RDB$DATABASE").substr(0, 10));

  // Lasts until the end of the test body, when the destructor publishes the saved options again.
  // With the value "0" the medicine is still recorded, but no exit is written and the stock stays
  // at 100.
  TScopedOptions off({{10052, "0"}});
  const auto noStock = Medicament(D1(), kMastita, kMed2, 4);
  EXPECT_TRUE(noStock.isNewEvent);
  EXPECT_EQ(Stoc(kMed2), 100);
  EXPECT_EQ(Count("IESIRIITEMS_MEDICAMENTE", "IDAATM = " + N(noStock.IDEveniment)), 0);
}

TEST_F(HealthFixture, TreatmentStoresQuantityOneAndNoStockExit) {
  Afectiune(D1());
  // The 0 after the affliction id asks for a treatment. The quantity 7 is stored as 1, and "IM"
  // and 12.5 are dropped, which the NULL columns below show.
  const auto r =
      health.AddMedicamentByAnimal(*tr, kCow, D1(), kMastita, 0, kTratament1, "IM", 12.5, 7, kStr, &memo);
  const std::string row = " FROM ANIMALE_AFECTIUNI_TMED WHERE ID = " + N(r.IDEveniment);
  EXPECT_EQ(Num("SELECT CANTITATE" + row), 1);
  EXPECT_EQ(Text("SELECT MODADMINISTRARE" + row), "<null>");
  EXPECT_EQ(Text("SELECT PROCENTSOLUTIE" + row), "<null>");
  EXPECT_EQ(Int("SELECT IDTRATAMENT" + row), kTratament1);
  EXPECT_EQ(Count("IESIRIITEMS_MEDICAMENTE", "IDAATM = " + N(r.IDEveniment)), 0);
  EXPECT_EQ(LastLine(), "Succes! Pentru animalul RO101 s-a adaugat un tratament in data 01.03.2024!");
}

TEST_F(HealthFixture, BoostersDueBecomeTreatmentsOfOneAfflictionAndAreRemoved) {
  health.AddRapelByAnimal(*tr, kCow, D5(), kMastita, 1, kMed1, "IM", 5, 2, kStr, &memo);
  // A treatment booster follows the same quantity rule: 9 goes in, 1 is stored.
  health.AddRapelByAnimal(*tr, kCow, D5(), kMastita, 0, kTratament1, "", 0, 9, kStr, &memo);
  EXPECT_EQ(LastLine(), "Succes! Pentru animalul RO101 s-a adaugat un rapel tratament in data 05.03.2024!");
  const auto repeat = health.AddRapelByAnimal(*tr, kCow, D5(), kMastita, 1, kMed1, "IM", 5, 2, kStr, &memo);
  EXPECT_FALSE(repeat.isNewEvent);
  EXPECT_EQ(LastLine(), "Eroare! Animalul RO101 are deja acest rapel medicament in data 05.03.2024!");
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TODO"), 2);
  EXPECT_EQ(Num("SELECT CANTITATE FROM ANIMALE_AFECTIUNI_TODO WHERE IDTRATAMENT = 1"), 1);

  memo.Clear();
  // Turns the boosters due on the date into given treatments and removes them. No affliction
  // exists yet, so the first booster creates it and the second one reuses it.
  health.AddRapelEfectuatByAnimal(*tr, kCow, D5(), kStr, &memo);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TODO"), 0);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI", "IDANIMAL = 101 AND TYPEOF = 21"), 1);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TMED"), 2);
  // 100 - 2 = 98: the medicine booster takes its quantity from the stock, the treatment booster
  // takes nothing.
  EXPECT_EQ(Stoc(kMed1), 98);
  // The third line is an expected refusal: the second booster tries to add the affliction again,
  // gets the existing one back and attaches its treatment there. The order of the lines is checked
  // as well.
  const std::vector<std::string> expected = {
      "Succes! Pentru animalul RO101 s-a adaugat o afectiune in data 05.03.2024!",
      "Succes! Pentru animalul RO101 s-a adaugat un medicament in data 05.03.2024!",
      "Eroare! Animalul RO101 are deja aceasta afectiune in data 05.03.2024!",
      "Succes! Pentru animalul RO101 s-a adaugat un tratament in data 05.03.2024!"};
  EXPECT_EQ(memo.Lines(), expected);

  memo.Clear();
  // The first run consumed the boosters, so a second run gives nothing twice and reports that none
  // are defined.
  health.AddRapelEfectuatByAnimal(*tr, kCow, D5(), kStr, &memo);
  EXPECT_EQ(LastLine(), "Eroare! Animalul RO101 nu are definite rapeluri in data 05.03.2024!");
}

// One medicine due twice on one date, for two afflictions: both are given,
// each under its own affliction, and both leave the stock.
TEST_F(HealthFixture, AMedicineDueTwiceOnOneDateIsGivenTwice) {
  health.AddRapelByAnimal(*tr, kCow, D5(), kMastita, 1, kMed1, "IM", 5, 2, kStr, &memo);
  health.AddRapelByAnimal(*tr, kCow, D5(), kSchiopatura, 1, kMed1, "IM", 5, 3, kStr, &memo);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TODO"), 2);
  memo.Clear();
  health.AddRapelEfectuatByAnimal(*tr, kCow, D5(), kStr, &memo);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TODO"), 0);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI", "IDANIMAL = 101 AND TYPEOF = 21"), 2);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TMED", "IDANIMAL = 101 AND IDMEDICAMENT = 1"), 2);
  // Two distinct parents for two rows: neither medicine was put under the other's affliction.
  EXPECT_EQ(Int("SELECT COUNT(DISTINCT IDAA) FROM ANIMALE_AFECTIUNI_TMED WHERE IDANIMAL = 101"), 2);
  // 100 - 2 - 3 = 95, so both quantities were taken, not one of them twice.
  EXPECT_EQ(Stoc(kMed1), 95);
}

TEST_F(HealthFixture, DeletingAnAfflictionRemovesItsTreeExitsAndGivesTheStockBack) {
  const int af = Afectiune(D1()).IDEveniment;
  Medicament(D1(), kMastita, kMed1, 3);
  Medicament(D3(), 0, kMed1, 2);
  Medicament(D3(), 0, kMed2, 5);
  // The setup took 3 + 2 = 5 units of kMed1 and 5 of kMed2. ASSERT stops here otherwise, since a
  // stock that never moved would pass the checks for 100 below.
  ASSERT_EQ(Stoc(kMed1), 95);
  ASSERT_EQ(Stoc(kMed2), 95);

  health.DeleteAfectiuneTratamentByType(*tr, af, kNodeAfectiune);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI"), 0);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TMED"), 0);
  // The condition 1 = 1 counts the whole table: neither items nor their exit headers may be left
  // over.
  EXPECT_EQ(Count("IESIRIITEMS_MEDICAMENTE", "1 = 1"), 0);
  EXPECT_EQ(Count("IESIRI_MEDICAMENTE", "1 = 1"), 0);
  EXPECT_EQ(Stoc(kMed1), 100);
  EXPECT_EQ(Stoc(kMed2), 100);
}

TEST_F(HealthFixture, DeleteByKindTouchesOnlyItsNode) {
  Afectiune(D1());
  const int t1 = Medicament(D1(), kMastita, kMed1, 3).IDEveniment;
  const int t2 = Medicament(D1(), kMastita, kMed2, 4).IDEveniment;
  const int rapel =
      health.AddRapelByAnimal(*tr, kCow, D5(), kMastita, 1, kMed1, "", 0, 1, kStr, &memo).IDEveniment;

  health.DeleteAfectiuneTratamentByType(*tr, t1, 99);                    // unknown kind: nothing
  health.DeleteAfectiuneTratamentByType(*tr, rapel + 1000, kNodeRapel);  // no booster of that id: nothing
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TMED"), 2);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TODO"), 1);

  health.DeleteAfectiuneTratamentByType(*tr, t1, kNodeTratament);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TMED", "ID = " + N(t1)), 0);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TMED", "ID = " + N(t2)), 1);
  // The 3 units of t1 come back, while the 4 units of t2 stay taken, though both hang on the same
  // affliction.
  EXPECT_EQ(Stoc(kMed1), 100);
  EXPECT_EQ(Stoc(kMed2), 96);

  health.DeleteAfectiuneTratamentByType(*tr, rapel, kNodeRapel);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TODO"), 0);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI"), 1);
}

TEST_F(HealthFixture, DeleteByDateTakesTheTreatmentDatesOfOtherDaysAlong) {
  Afectiune(D1());
  // Being the latest affliction, this one receives the medicine given below with an affliction id
  // of 0.
  Afectiune(D3(), kSchiopatura);
  Medicament(D3(), kSchiopatura, kMed2, 4);  // on the affliction of 03.03
  Medicament(D5(), 0, kMed1, 3);             // on a treatment date 05.03 under it
  ASSERT_EQ(Count("ANIMALE_AFECTIUNI", "IDANIMAL = 101 AND TYPEOF = 22"), 1);
  ASSERT_EQ(Stoc(kMed1), 97);
  ASSERT_EQ(Stoc(kMed2), 96);

  TMemoLines deleted;
  health.DeleteAfectiuniByAnimal(*tr, kCow, D3(), kStr, deleted);
  ASSERT_EQ(deleted.Lines().size(), 1u);
  // The message counts afflictions: the treatment date of 05.03 goes along but is not included in
  // the 1.
  EXPECT_EQ(deleted.Lines()[0], "Succes! Pentru animalul RO101 s-au sters 1 afectiuni in data 03.03.2024!");
  // The affliction of 03.03, its treatment date of 05.03 and what was given
  // on both are gone; the affliction of 01.03 stays.
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI"), 1);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI", "IDANIMAL = 101 AND IDAFECTIUNE = 1"), 1);
  EXPECT_EQ(Count("ANIMALE_AFECTIUNI_TMED"), 0);
  EXPECT_EQ(Count("IESIRIITEMS_MEDICAMENTE", "1 = 1"), 0);
  EXPECT_EQ(Stoc(kMed1), 100);
  EXPECT_EQ(Stoc(kMed2), 100);

  deleted.Clear();
  // Nothing left to delete is reported as a success with a count of 0, not as an error.
  health.DeleteAfectiuniByAnimal(*tr, kCow, D3(), kStr, deleted);
  EXPECT_EQ(deleted.Lines().at(0),
            "Succes! Pentru animalul RO101 s-au sters 0 afectiuni in data 03.03.2024!");
}

TEST_F(HealthFixture, TreatmentCountRaisesItsOwnTextWhenTheStatementFails) {
  // The rows carry no IDAAT at this structure version.
  try {
    health.GetNrTratamenteByAfectiune(*tr, 1);
    FAIL() << "no error";
  } catch (const ENorvaError& e) {
    // rfind from position 0 can match only at the start, so this is a prefix test. The text after
    // the line break is left open and printed if the check fails.
    EXPECT_EQ(std::string(e.what()).rfind("Eroare interna a functiei GetNrTratamenteByAfectiune!\r\n", 0), 0u)
        << e.what();
  }
}

}  // namespace
}  // namespace bovaris::testing
