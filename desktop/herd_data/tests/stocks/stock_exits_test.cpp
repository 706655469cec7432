/*
 * Checks the stock exits that arise from matings and administered medicines: the rows written, the
 * stock moved and the windows told about it. A test inserts its source row and calls the exit
 * routine on the same transaction, then reads the tables back through it. The fixture listens in
 * the window registry under two names, and the list of notified names shows who was told and,
 * after a refusal or an error, that nobody was.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/herd_data/stocks/stock_exits.h"
#include "desktop/herd_data/tests/events/many_animals_fixture.h"
#include "desktop/herd_data/module/window_registry.h"

namespace bovaris::testing {
namespace {

std::string N(int aValue) { return std::to_string(aValue); }

class StockExitsFixture : public ManyAnimalsFixture {
 protected:
  void SetUp() override {
    ManyAnimalsFixture::SetUp();
    // The loop variable is captured by value, so each callback records its own window name. The
    // returned ids are kept for unregistering.
    for (const char* window : {"TfrmTauri", "TfrmMedicamente"})
      registrations.push_back(
          WindowRegistry().Register(window, [this, window] { notified.push_back(window); }));
  }
  // The callbacks hold a pointer to this fixture while the registry is reached through a global
  // function, so they are removed before the object goes away.
  void TearDown() override {
    for (const int id : registrations) WindowRegistry().Unregister(id);
    ManyAnimalsFixture::TearDown();
  }

  // Runs on tr without committing, so the rows are visible to the code under test, which is handed
  // the same transaction.
  void ExecTr(const std::string& aSQL) {
    auto q = CreateQuery(*tr);
    q->SQL().SetText(aSQL);
    q->ExecSQL();
  }

  // A mating of the cow with the bull, its card marked clean.
  int Mating(int aID, int aIDTaur) {
    // The day is aID % 9 + 1, which stays between 1 and 9 and so fits behind the fixed 0: 901
    // gives 2024-04-02, the date its test passes to the exit.
    ExecTr("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, IDGLOBAL) VALUES (" + N(aID) +
           ", 101, 1, " + N(aIDTaur) + ", '2024-04-0" + N(aID % 9 + 1) + "', 'mo" + N(aID) + "')");
    // Starts the card clean, so that a mark of 1 later on comes from the exit.
    ExecTr("UPDATE OR INSERT INTO FD_MATERIALSEMINAL (IDTAUR, ISDIRTY) VALUES (" + N(aIDTaur) +
           ", 0) MATCHING (IDTAUR)");
    return aID;
  }

  // An administered medicine row on an affliction dated aData.
  int Administered(int aID, int aIDMedicament, double aCantitate, const std::string& aData) {
    ExecTr("INSERT INTO ANIMALE_AFECTIUNI (ID, IDANIMAL, IDAFECTIUNE, TYPEOF, DATAEVENT, IDGLOBAL) VALUES (" +
           N(aID) + ", 101, 1, 21, '" + aData + "', 'aa" + N(aID) + "')");
    // A medicine id of 0 is written as NULL, which makes a treatment row without a medicine. The
    // row shares its id with the affliction inserted above.
    ExecTr(
        "INSERT INTO ANIMALE_AFECTIUNI_TMED (ID, IDAA, IDANIMAL, IDMEDICAMENT, CANTITATE, IDGLOBAL) VALUES "
        "(" +
        N(aID) + ", " + N(aID) + ", 101, " + (aIDMedicament ? N(aIDMedicament) : "NULL") + ", " +
        std::to_string(aCantitate) + ", 'tm" + N(aID) + "')");
    return aID;
  }

  // Built on the same registry in which SetUp registers the listeners; with another one no
  // notification would arrive.
  TStockExits exits{WindowRegistry()};
  std::vector<int> registrations;
  std::vector<std::string> notified;
};

TEST_F(StockExitsFixture, MatingExitWritesOneLineAndMarksTheBullsCard) {
  const int monta = Mating(901, kBullOfMale);
  // Read before the exit and compared afterwards, so the check holds whether or not the card of
  // bull 8 was already marked.
  const int otherCard = Int("SELECT ISDIRTY FROM FD_MATERIALSEMINAL WHERE IDTAUR = 8");
  exits.InsertIesireItemMS(*tr, kBullOfMale, monta, EncodeDate(2024, 4, 2), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA = 901 AND IDTAUR = 7 AND "
                "CANTITATE = 1"),
            1);
  EXPECT_GT(Int("SELECT ID FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA = 901"), 0);
  EXPECT_EQ(Text("SELECT IDGLOBAL FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA = 901").empty(), false);
  EXPECT_EQ(Int("SELECT ISDIRTY FROM FD_MATERIALSEMINAL WHERE IDTAUR = 7"), 1);
  EXPECT_EQ(Int("SELECT ISDIRTY FROM FD_MATERIALSEMINAL WHERE IDTAUR = 8"), otherCard);
  // Comparing the whole list also proves that there was one notification only and that the
  // medicine window got none.
  EXPECT_EQ(notified, std::vector<std::string>{"TfrmTauri"});
}

TEST_F(StockExitsFixture, ExitErrorsCarryTheServersTextAndNotifyNobody) {
  try {
    exits.InsertIesireItemMS(*tr, 999, 12345, 0, 1);  // no such bull or mating
    FAIL() << "no error";
  } catch (const ENorvaError& e) {
    const std::string text = e.what();
    // The text must begin with the fixed prefix and, by the next check, be longer than it, so the
    // server's message has been appended.
    EXPECT_EQ(text.rfind(kOperatieImposibila, 0), 0u) << text;
    EXPECT_GT(text.size(), std::string(kOperatieImposibila).size());
  }
  EXPECT_TRUE(notified.empty());
}

TEST_F(StockExitsFixture, MedicineExitIsBornClosedAndFollowsAChangedQuantity) {
  const int row = Administered(911, kMed1, 3, "2024-05-06 10:30:00");
  exits.InsertUpdateIesireItemMedicamente(*tr, row);
  // The stock starts at 100, so an exit of 3 leaves 97.
  EXPECT_EQ(Stoc(kMed1), 97);
  const std::string header =
      " FROM IESIRI_MEDICAMENTE I JOIN IESIRIITEMS_MEDICAMENTE II ON II.IDIESIRE = I.ID WHERE II.IDAATM = "
      "911";
  EXPECT_EQ(Text("SELECT I.NRDOCUMENT" + header), "");
  EXPECT_EQ(Text("SELECT CAST(I.DATAIESIRE AS VARCHAR(10))" + header), "2024-05-06");
  // The closing moment is the day of the event with its time cut off: 10:30 becomes midnight.
  EXPECT_EQ(Text("SELECT CAST(I.DATAINCHIDERII AS VARCHAR(24))" + header), "2024-05-06 00:00:00.0000");
  // The exit lots: the receipt's batch covers the 3 units.
  EXPECT_EQ(
      Num("SELECT SUM(L.CANTITATE) FROM IESIRIITEMS_MEDICAMENTE_LOT L JOIN IESIRIITEMS_MEDICAMENTE II ON "
          "II.ID = L.IDIESIRE_ITEM WHERE II.IDAATM = 911"),
      3);
  EXPECT_EQ(notified, std::vector<std::string>{"TfrmMedicamente"});

  // 3 -> 5: the item follows, 3 come back and 5 leave.
  ExecTr("UPDATE ANIMALE_AFECTIUNI_TMED SET CANTITATE = 5 WHERE ID = 911");
  // Called again for the same row, it replaces the earlier exit instead of adding one: 97 + 3 - 5
  // = 95, still under a single header.
  exits.InsertUpdateIesireItemMedicamente(*tr, row);
  EXPECT_EQ(Num("SELECT CANTITATE FROM IESIRIITEMS_MEDICAMENTE WHERE IDAATM = 911"), 5);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM IESIRI_MEDICAMENTE"), 1);
  EXPECT_EQ(Stoc(kMed1), 95);
}

TEST_F(StockExitsFixture, NegativeOrMissingQuantitiesAreRefusedAndMoveNoStock) {
  // A medicine exit of -3 would raise the stock by 3.
  const int negative = Administered(931, kMed1, -3, "2024-05-06");
  try {
    exits.InsertUpdateIesireItemMedicamente(*tr, negative);
    FAIL() << "a negative quantity was taken";
  } catch (const eNorvaBusinessException& e) {
    EXPECT_STREQ(e.what(),
                 "Iesirea nu poate fi salvata: cantitatea de medicament este necompletata sau negativa.");
  }
  const int missing = Administered(932, kMed1, 1, "2024-05-07");
  // The helper can only write a number, so the quantity is emptied afterwards.
  ExecTr("UPDATE ANIMALE_AFECTIUNI_TMED SET CANTITATE = NULL WHERE ID = 932");
  EXPECT_THROW(exits.InsertUpdateIesireItemMedicamente(*tr, missing), eNorvaBusinessException);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE"), 0);
  EXPECT_EQ(Stoc(kMed1), 100);

  const int monta = Mating(933, kBullOfMale);
  // The same rule holds for straws: -4 is refused before a line is written, and no window is
  // notified.
  EXPECT_THROW(exits.InsertIesireItemMS(*tr, kBullOfMale, monta, 0, -4), eNorvaBusinessException);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA = 933"), 0);
  EXPECT_TRUE(notified.empty());
}

TEST_F(StockExitsFixture, RowsWithoutAMedicineMakeNoExit) {
  // Two ways to have no medicine: a row whose medicine is NULL, and an id with no row at all. Both
  // end quietly, without an exception.
  struct Case {
    const char* what;
    int idAATM;
  } cases[] = {{"a treatment row", Administered(921, 0, 1, "2024-05-06")}, {"a missing row", 99999}};
  for (const auto& c : cases) {
    exits.InsertUpdateIesireItemMedicamente(*tr, c.idAATM);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE"), 0) << c.what;
  }
  EXPECT_TRUE(notified.empty());
}

TEST_F(StockExitsFixture, DeletedRowsTakeTheirExitsAlong) {
  exits.InsertUpdateIesireItemMedicamente(*tr, Administered(931, kMed1, 2, "2024-05-06"));
  exits.InsertUpdateIesireItemMedicamente(*tr, Administered(932, kMed2, 4, "2024-05-07"));
  std::vector<int> medicamente;
  // The id 12345 has no exit and is passed over. The list receives the medicine whose exit was
  // removed, and not kMed2, whose row was not named.
  exits.DeleteIesiriByAATM(*tr, {931, 12345}, medicamente);
  EXPECT_EQ(medicamente, std::vector<int>{kMed1});
  EXPECT_EQ(Int("SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE WHERE IDAATM = 931"), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE WHERE IDAATM = 932"), 1);
  // The header went along with its only line, so the one left belongs to row 932.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM IESIRI_MEDICAMENTE"), 1);
}

}  // namespace
}  // namespace bovaris::testing
