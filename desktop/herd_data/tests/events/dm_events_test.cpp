/*
 * Checks what the animal event hooks do beside storing the event itself: confirming or refuting
 * matings, changing the animal's category, creating calves and weighings, and opening or closing
 * lactations. A hook gets the caller's transaction and the caller's event row, which is filled but
 * not yet posted; it may write back into that row and reports through a TInsertResultRecord. The
 * test then ends the work through the caller object: Save posts and commits, Undo rolls back, and
 * Keep serves where the row is not to be posted. Stored rows are compared after that. Failures are
 * provoked with temporary triggers that raise a database exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/tests/events/herd_events_fixture.h"

namespace bovaris::testing {
namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

class DmEvents : public HerdEventsFixture {
 protected:
  TdmEvents& Events() { return module->Events(); }
  // A null confirmation and an empty one both read as an empty text, so the tests need not tell
  // them apart.
  std::string CG(int aIDMonta) {
    return QueryText("SELECT COALESCE(CONFIRMARE_GESTATIE, '') FROM MONTE WHERE ID = " + N(aIDMonta));
  }
  int TypeOf(int aID) { return QueryInt("SELECT TYPEOF FROM ANIMALE WHERE ID = " + N(aID)); }

  // A calving of the dam with the record the dialog fills; the caller's row
  // is posted and committed after the hook.
  TFatareRecord Fatare(TDateTime aDate, int aDam, int aSire) {
    TFatareRecord r;
    r.DataFatarii = aDate;
    r.IDProprietar = 1;
    r.IDGlobalMama = "G" + N(aDam);
    // Without a sire the father's global id stays empty instead of becoming "G0".
    r.IDGlobalTata = aSire > 0 ? "G" + N(aSire) : "";
    return r;
  }
};

// ---- matings and heats ---------------------------------------------------------

TEST_F(DmEvents, AMatingRefutesTheEarlierOneAndMakesAHeiferInDevelopmentPregnant) {
  // Only category 2 changes, to 3, and only then is there a text; categories 1 and 3 stay as they
  // are. The earlier mating is refuted in all three rounds.
  const struct {
    int typeOf;
    int expectedType;
    const char* text;
  } cases[] = {{2, 3, "Acest animal a fost trecut la tipul Vitea Gestatie."}, {1, 1, ""}, {3, 3, ""}};
  int id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typeOf);
    ++id;
    AddAnimal(id, c.typeOf);
    AddMonta(id * 10, id, D(2024, 3, 1));
    auto caller = Caller("MONTE");
    caller->Set("IDANIMAL", id).Set("DATAMONTEI", D(2024, 3, 22));
    TInsertResultRecord r;
    // A leftover text, to show that the hook replaces the result: the last two rounds expect it to
    // be empty.
    r.strResult = "old";
    Events().InsertAfterMonta(caller->tr, caller->q, r);
    // Posted after the hook, so the earlier mating is the one stored in MONTE while the hook runs,
    // and it is the one that gets "N".
    caller->Save();
    EXPECT_EQ(r.strResult, c.text);
    EXPECT_TRUE(r.needChange);
    EXPECT_EQ(CG(id * 10), "N");
    EXPECT_EQ(TypeOf(id), c.expectedType);
  }
}

// The heat is on 20 May in each round. A mating on 1 May is refuted with "N"; one on the same day
// is left alone, because the comparison is strict. needChange is true even when no mating was
// touched.
TEST_F(DmEvents, AHeatConfirmsOnlyAMatingStrictlyBeforeIt) {
  const struct {
    const char* name;
    bool withMating;
    TDateTime mating;
    const char* text;
    const char* cg;
  } cases[] = {
      {"mating before", true, D(2024, 5, 1), "Confirmat monta anterioara ca N.", "N"},
      {"mating the same day", true, D(2024, 5, 20), "", ""},
      {"no mating", false, 0, "", ""},
      // A mating before the last calving is not of this cycle.
      {"mating before the calving", true, D(2024, 4, 1), "", ""},
  };
  int id = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    AddAnimal(id, 1);
    if (c.withMating) AddMonta(id * 10, id, c.mating);
    // Puts a calving on 20 April, between the mating of 1 April and the heat of 20 May.
    if (std::string(c.name) == "mating before the calving")
      AddEvent("FATARI", "DATAFATARII", id * 10, id, D(2024, 4, 20));
    auto caller = Caller("CALDURI");
    caller->Set("IDANIMAL", id).Set("DATACALDURII", D(2024, 5, 20));
    TInsertResultRecord r;
    Events().InsertAfterCalduri(caller->tr, caller->q, r);
    caller->Save();
    EXPECT_EQ(r.strResult, c.text);
    EXPECT_TRUE(r.needChange);
    // Without a mating there is no MONTE row whose confirmation could be read.
    if (c.withMating) {
      EXPECT_EQ(CG(id * 10), c.cg);
    }
  }
}

TEST_F(DmEvents, ConfirmationLettersAreStoredWhateverTheirCase) {
  const struct {
    const char* letter;
    // G, N and R are stored in upper case; an unknown letter or an empty one clears the
    // confirmation.
    const char* stored;
  } cases[] = {{"G", "G"}, {"g", "G"}, {"n", "N"}, {"R", "R"}, {"x", ""}, {"", ""}};
  int id = 300;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    ++id;
    AddAnimal(id, 1);
    // The mating starts as "N", so the rounds expecting an empty value show that the old letter is
    // really overwritten.
    AddMonta(id * 10, id, D(2024, 1, 10), "'N'");
    TIB_Transaction tr(&module->dbSource());
    tr.StartTransaction();
    // The result is the number of whole days since the mating: 10 January to 9 February is 21 + 9
    // = 30, and the 0.75 of a day is dropped.
    EXPECT_EQ(Events().UpdateLastEventMontaAs(tr, id, D(2024, 2, 9) + 0.75, c.letter), 30);
    tr.Commit();
    EXPECT_EQ(CG(id * 10), c.stored);
  }
  // Surrounding spaces are removed as well as the case being raised.
  EXPECT_EQ(NormalizeConfirmareGestatie(" g "), "G");
  EXPECT_TRUE(IsSexMascul("m"));
  EXPECT_FALSE(IsSexMascul("F"));
}

// ---- abortions -----------------------------------------------------------------

TEST_F(DmEvents, ALateAbortionMakesACowAndOpensALactationOnTheAbortionRow) {
  // With the limit set to 100 days, an abortion on day 100 leaves the pregnant heifer in category
  // 3 and one on day 101 makes her a cow, category 1. The comparison is therefore strictly
  // greater. A lactation is opened and the mating confirmed as "G" in both rounds.
  const struct {
    int days;
    int expectedType;
    const char* text;
  } cases[] = {{100, 3, "O noua lactatie a fost adaugata pentru acest animal!"},
               {101, 1,
                "Acest animal a fost trecut la tipul Vaca.\r\nO noua lactatie a fost adaugata pentru acest "
                "animal!"}};
  shell->options.byTag[10006] = "100";
  int id = 400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    ++id;
    AddAnimal(id, 3);
    AddMonta(id * 10, id, D(2024, 1, 1));
    auto caller = Caller("AVORTURI");
    caller->Set("IDANIMAL", id).Set("DATAAVORT", D(2024, 1, 1) + c.days).Set("MODAVORT", "spontan");
    // The key is known before the row is posted, which lets the hook link the lactation to an
    // abortion that is not stored yet.
    const int idAvort = caller->ID();
    TInsertResultRecord r;
    Events().InsertAfterAvort(caller->tr, caller->q, r);
    caller->Save();
    EXPECT_EQ(r.strResult, c.text);
    EXPECT_TRUE(r.needChange);
    EXPECT_EQ(CG(id * 10), "G");
    EXPECT_EQ(TypeOf(id), c.expectedType);
    // The lactation's master is the abortion row the dialog was inserting.
    EXPECT_EQ(QueryInt("SELECT IDMASTEREVENT FROM LACTATIE WHERE IDANIMAL = " + N(id)), idAvort);
    // 11 marks an abortion as the event that opened the lactation; the calving test below expects
    // 13 in the same column.
    EXPECT_EQ(QueryInt("SELECT TYPEOFMASTEREVENT FROM LACTATIE WHERE IDANIMAL = " + N(id)), 11);
  }
  shell->options.byTag.erase(10006);
}

// ---- calvings ------------------------------------------------------------------

TEST_F(DmEvents, ACalvingOfAHeiferCreatesTheLiveCalfItsWeightAndALactation) {
  Exec("INSERT INTO RASE (ID, DENUMIRE, IDGLOBAL) VALUES (901, 'HO', 'r901')");
  Exec("INSERT INTO RASE (ID, DENUMIRE, IDGLOBAL) VALUES (902, 'BA', 'r902')");
  // The last argument gives breed and percentage in pairs. The calf takes half of each parent's
  // share: (100 + 50) / 2 = 75 for breed 901 and (0 + 50) / 2 = 25 for breed 902.
  AddAnimal(501, 3, 1, "901, 100, NULL, 0");  // dam
  AddAnimal(502, 4, 1, "902, 50, 901, 50");   // sire
  AddMonta(5010, 501, D(2023, 6, 1));
  const TDateTime date = D(2024, 3, 10);
  auto caller = Caller("FATARI");
  caller->Set("IDANIMAL", 501).Set("DATAFATARII", date).Set("IDANIMAL2", 0);
  TFatareRecord f = Fatare(date, 501, 502);
  f.SexPR1 = "F";
  f.MatricolPR1 = "M-C1";
  f.Cod_AnimalPR1 = "RO-C1";
  f.GreutatePR1 = 38;
  f.SexPR2 = "M";
  // The second calf is born dead. Although it has a sex and a code, it must not become an animal,
  // and IDANIMAL2 must stay 0.
  f.IsMort2 = 1;
  f.Cod_AnimalPR2 = "RO-C2";
  TInsertResultRecord r;
  Events().InsertAfterFatare(caller->tr, caller->q, f, r);
  // The hook writes the new calf's id into the caller's still unposted row, so the posted calving
  // already points to its calf.
  const int idCalf = caller->q.FieldByName("IDANIMAL1").AsInteger();
  const int idFatare = caller->ID();
  EXPECT_EQ(caller->q.FieldByName("IDANIMAL2").AsInteger(), 0);
  caller->Save();

  // The order of the lines follows the effects: category of the dam, calf, weight, lactation. The
  // dead calf adds no line.
  EXPECT_EQ(r.strResult,
            "Acest animal a fost trecut la tipul Vaca.\r\n"
            "Adaugat in nomenclator vitea dezvoltare cu Cod Animal:RO-C1, Matricol:M-C1\r\n"
            "Adaugat greutate la animal de 38 Kg.\r\n"
            "O noua lactatie a fost adaugata pentru acest animal!");
  // Unlike a mating, heat or abortion, a calving reports false here.
  EXPECT_FALSE(r.needChange);
  EXPECT_EQ(TypeOf(501), 1);
  EXPECT_EQ(CG(5010), "G");
  ASSERT_GT(idCalf, 0);
  EXPECT_EQ(
      QueryText(
          "SELECT TYPEOF || '|' || IDPROPRIETAR || '|' || IDGLOBAL_MAMA || '|' || IDGLOBAL_TATA || '|' || "
          "COD_ANIMAL || '|' || MATRICOL || '|' || DATANASTERII || '|' || DATA_INTRARE || '|' || "
          "TYPEOF_INTRARE || '|' || ISDIRTY FROM ANIMALE WHERE ID = " +
          N(idCalf)),
      "2|1|G501|G502|RO-C1|M-C1|2024-03-10|2024-03-10|1|1");
  // Sire 50 HO + 50 BA and dam 100 HO: 75 HO, 25 BA.
  EXPECT_EQ(
      QueryText("SELECT IDRASA1 || ':' || PROCENT_RASA1 || ' ' || IDRASA2 || ':' || PROCENT_RASA2 || ' ' || "
                "COALESCE(IDRASA3, 0) FROM ANIMALE WHERE ID = " +
                N(idCalf)),
      "901:75.00 902:25.00 0");
  EXPECT_EQ(QueryInt("SELECT GREUTATE FROM CANTARIRI WHERE IDANIMAL = " + N(idCalf) +
                     " AND DATA_CANTARIRII = '2024-03-10'"),
            38);
  // Searched by the code the dead calf was given, because it has no id to look for.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE COD_ANIMAL = 'RO-C2'"), 0);
  // The lactation's master is the calving row the dialog was inserting.
  EXPECT_EQ(
      QueryText("SELECT NRLACTATIE || '|' || IDMASTEREVENT || '|' || TYPEOFMASTEREVENT FROM LACTATIE WHERE "
                "IDANIMAL = 501"),
      "1|" + N(idFatare) + "|13");
}

// "M" and "m" give category 4, "F" and "f" category 2, and the word in the text follows the
// category. The dam is already a cow, so the text has no line about her changing category.
TEST_F(DmEvents, TheCalfSexDecidesTheCategoryWhateverItsCase) {
  const struct {
    const char* sex;
    int typeOf;
    const char* word;
  } cases[] = {
      {"M", 4, "mascul"}, {"m", 4, "mascul"}, {"F", 2, "vitea dezvoltare"}, {"f", 2, "vitea dezvoltare"}};
  shell->options.byTag[10105] = "0";  // no automatic weight
  int id = 600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sex);
    ++id;
    AddAnimal(id, 1);
    auto caller = Caller("FATARI");
    caller->Set("IDANIMAL", id).Set("DATAFATARII", D(2024, 4, 1));
    TFatareRecord f = Fatare(D(2024, 4, 1), id, 0);
    f.SexPR1 = c.sex;
    f.Cod_AnimalPR1 = "S" + N(id);
    // A weight is given on purpose: the missing weighing checked below then comes from the option,
    // not from a missing value.
    f.GreutatePR1 = 40;
    TInsertResultRecord r;
    Events().InsertAfterFatare(caller->tr, caller->q, f, r);
    const int idCalf = caller->q.FieldByName("IDANIMAL1").AsInteger();
    caller->Save();
    EXPECT_EQ(TypeOf(idCalf), c.typeOf);
    // The calf has no matricol, so the line ends right after "Matricol:" and the lactation line
    // follows.
    EXPECT_EQ(r.strResult, std::string("Adaugat in nomenclator ") + c.word + " cu Cod Animal:S" + N(id) +
                               ", Matricol:\r\nO noua lactatie a fost adaugata pentru acest animal!");
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CANTARIRI WHERE IDANIMAL = " + N(idCalf)), 0);
  }
  shell->options.byTag.erase(10105);
}

// The same calving is entered twice. The first entry creates both calves and the lactation; the
// second has to return the ids of the existing calves, add no animal and leave a single lactation.
TEST_F(DmEvents, TwinsAreTwoAnimalsAndASecondEntryOfTheCalvingFindsThem) {
  AddAnimal(701, 1);
  AddAnimal(702, 4);
  // The second entry is not posted (the calving table holds one calving a day).
  auto calve = [&](int& aCalf1, int& aCalf2, std::string& aText, bool aPost) {
    auto caller = Caller("FATARI");
    caller->Set("IDANIMAL", 701).Set("DATAFATARII", D(2024, 5, 5));
    TFatareRecord f = Fatare(D(2024, 5, 5), 701, 702);
    f.SexPR1 = "F";
    f.Cod_AnimalPR1 = "T1";
    f.SexPR2 = "M";
    f.Cod_AnimalPR2 = "T2";
    TInsertResultRecord r;
    Events().InsertAfterFatare(caller->tr, caller->q, f, r);
    // Both ids are read before the caller ends the work, while the row that the hook filled is
    // still open.
    aCalf1 = caller->q.FieldByName("IDANIMAL1").AsInteger();
    aCalf2 = caller->q.FieldByName("IDANIMAL2").AsInteger();
    aText = r.strResult;
    if (aPost)
      caller->Save();
    else
      caller->Keep();
  };
  int a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  std::string first, second;
  calve(a1, a2, first, true);
  EXPECT_GT(a1, 0);
  EXPECT_GT(a2, 0);
  EXPECT_NE(a1, a2);
  EXPECT_EQ(TypeOf(a2), 4);
  calve(b1, b2, second, false);
  // Equal ids show that the second entry found the calves; the count below shows that no further
  // one was inserted beside them.
  EXPECT_EQ(b1, a1);
  EXPECT_EQ(b2, a2);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE IDGLOBAL_MAMA = 'G701'"), 2);
  // The same start date: the lactation is updated, with no text.
  EXPECT_EQ(second, "");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIE WHERE IDANIMAL = 701"), 1);
}

// The trigger refuses only the code "FAIL", so the first calf "OK1" is acceptable in itself.
// Whatever the hook wrote before the error, in calves, category, confirmation or lactation, must
// be gone after the caller's rollback.
TEST_F(DmEvents, AFailingCalvingLeavesNothing) {
  AddAnimal(801, 3);
  AddMonta(8010, 801, D(2023, 7, 1));
  Exec("CREATE EXCEPTION E_CALF_TEST 'calf refused'");
  Exec(
      "CREATE TRIGGER ANIMALE_CALF_TEST FOR ANIMALE BEFORE INSERT AS BEGIN IF (NEW.COD_ANIMAL = 'FAIL') THEN "
      "EXCEPTION E_CALF_TEST; END");
  auto caller = Caller("FATARI");
  caller->Set("IDANIMAL", 801).Set("DATAFATARII", D(2024, 4, 9));
  TFatareRecord f = Fatare(D(2024, 4, 9), 801, 0);
  f.SexPR1 = "F";
  f.Cod_AnimalPR1 = "OK1";
  f.SexPR2 = "F";
  f.Cod_AnimalPR2 = "FAIL";
  TInsertResultRecord r;
  const std::string message = ErrorText([&] { Events().InsertAfterFatare(caller->tr, caller->q, f, r); });
  EXPECT_NE(message.find("calf refused"), std::string::npos) << message;
  // Rolled back before the trigger is dropped, because the database can refuse to change a table
  // that an open transaction is still using.
  caller->Undo();
  Exec("DROP TRIGGER ANIMALE_CALF_TEST");
  Exec("DROP EXCEPTION E_CALF_TEST");
  EXPECT_EQ(TypeOf(801), 3);
  EXPECT_EQ(CG(8010), "");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE IDGLOBAL_MAMA = 'G801'"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FATARI WHERE IDANIMAL = 801"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LACTATIE WHERE IDANIMAL = 801"), 0);
}

// A database error inside any hook reaches the caller, and the caller's
// rollback leaves the mating, the category and the lactations as they were.
TEST_F(DmEvents, AFailingHookLeavesNothingAfterTheCallersRollback) {
  Exec("CREATE EXCEPTION E_HOOK_TEST 'hook refused'");
  const struct {
    const char* name;
    const char* table;
    const char* dateColumn;
    // Table name, then the moment of firing; the loop splits the text at the first space. "ANIMALE
    // BEFORE UPDATE" becomes "FOR ANIMALE BEFORE UPDATE". Each trigger sits on a write that the
    // hook is expected to make, so the starting category matters: the mating round needs category
    // 2, whose change to 3 updates ANIMALE.
    const char* trigger;  // what fails
    int typeOf;
  } cases[] = {
      {"mating", "MONTE", "DATAMONTEI", "ANIMALE BEFORE UPDATE", 2},
      {"heat", "CALDURI", "DATACALDURII", "MONTE BEFORE UPDATE", 1},
      {"abortion", "AVORTURI", "DATAAVORT", "LACTATIE BEFORE INSERT", 3},
      {"weaning", "INTARCARI", "DATAINTARCARE", "LACTATIE BEFORE UPDATE", 1},
  };
  int id = 850;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    AddAnimal(id, c.typeOf);
    AddMonta(id * 10, id, D(2024, 1, 1));
    Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE) VALUES (" + N(id) + ", " + N(id) +
         ", 1, '2023-01-01')");
    // The abortion round starts with a closed lactation, so its final check expects that end date
    // where the other rounds expect none.
    if (std::string(c.name) == "abortion")
      Exec("UPDATE LACTATIE SET DATASFARSIT = '2023-10-01' WHERE ID = " + N(id));
    const std::string on = c.trigger;
    // Created after the round's own rows: the trigger on inserts into LACTATIE would otherwise
    // refuse the lactation set up above.
    Exec("CREATE TRIGGER HOOK_TEST FOR " + on.substr(0, on.find(' ')) + " " + on.substr(on.find(' ') + 1) +
         " AS BEGIN EXCEPTION E_HOOK_TEST; END");
    auto caller = Caller(c.table);
    caller->Set("IDANIMAL", id).Set(c.dateColumn, D(2024, 5, 1) + 200);
    TInsertResultRecord r;
    const std::string error = ErrorText([&] {
      if (std::string(c.name) == "mating") Events().InsertAfterMonta(caller->tr, caller->q, r);
      if (std::string(c.name) == "heat") Events().InsertAfterCalduri(caller->tr, caller->q, r);
      if (std::string(c.name) == "abortion") Events().InsertAfterAvort(caller->tr, caller->q, r);
      if (std::string(c.name) == "weaning") Events().InsertAfterIntarcare(caller->tr, caller->q, r);
    });
    caller->Undo();
    // The name HOOK_TEST is used again in the next round, so the trigger must be gone before that,
    // and before the exception is dropped at the end.
    Exec("DROP TRIGGER HOOK_TEST");
    EXPECT_NE(error.find("hook refused"), std::string::npos) << error;
    EXPECT_EQ(CG(id * 10), "");
    EXPECT_EQ(TypeOf(id), c.typeOf);
    // The count of 1 rules out an added lactation, and the end date rules out one that was closed
    // or altered.
    EXPECT_EQ(QueryText("SELECT COUNT(*) || '|' || COALESCE(MAX('' || DATASFARSIT), '-') FROM LACTATIE WHERE "
                        "IDANIMAL = " +
                        N(id)),
              std::string("1|") + (std::string(c.name) == "abortion" ? "2023-10-01" : "-"));
  }
  Exec("DROP EXCEPTION E_HOOK_TEST");
}

TEST_F(DmEvents, EditingACalvingUpdatesOnlyCalvesThatChanged) {
  AddAnimal(901, 1);
  // Birth date, matricol and code of 901 now equal what the record below says, so there is nothing
  // to update. The cleared flag makes an unneeded write visible.
  Exec("UPDATE ANIMALE SET DATANASTERII = '2024-06-01', ISDIRTY = 0 WHERE ID = 901");
  AddAnimal(902, 2);
  Exec("UPDATE ANIMALE SET DATANASTERII = '2024-06-01', ISDIRTY = 0 WHERE ID = 902");
  TFatareRecord f;
  f.DataFatarii = D(2024, 6, 1);
  f.MatricolPR1 = "M901";
  f.Cod_AnimalPR1 = "RO901";
  // The one real difference: 902 still has its old matricol, so it alone is updated, marked dirty
  // and named in the text.
  f.MatricolPR2 = "NEW2";
  f.Cod_AnimalPR2 = "RO902";
  auto caller = Caller("FATARI");
  caller->Set("IDANIMAL1", 901).Set("IDANIMAL2", 902);
  TInsertResultRecord r;
  Events().UpdateAfterFatare(caller->tr, caller->q, f, r);
  caller->Keep();
  EXPECT_EQ(r.strResult, "Actualizat date la produsul 2!");
  EXPECT_EQ(QueryText("SELECT MATRICOL || '|' || ISDIRTY FROM ANIMALE WHERE ID = 902"), "NEW2|1");
  EXPECT_EQ(QueryInt("SELECT ISDIRTY FROM ANIMALE WHERE ID = 901"), 0);
}

// Covers both directions. UpdateIDAnimalByFatare copies the numbers and codes of a calving to its
// calves; UpdateFatare writes one calf's values back into the calving row that refers to it.
TEST_F(DmEvents, CalfCodesGoBackToTheCalvingAndCalvesKeepTheirOwnBreed) {
  Exec("INSERT INTO RASE (ID, DENUMIRE, IDGLOBAL) VALUES (911, 'AA', 'r911')");
  Exec("INSERT INTO RASE (ID, DENUMIRE, IDGLOBAL) VALUES (912, 'BB', 'r912')");
  AddAnimal(1001, 2);
  AddAnimal(1002, 4);
  // The calving below names breed 911 for the first calf and none for the second, so 1001 receives
  // 911 while 1002 must keep 912.
  Exec("UPDATE ANIMALE SET IDRASA = 912 WHERE ID = 1002");
  Exec(
      "INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDANIMAL1, IDANIMAL2, IDRASA1, "
      "MATRICOLPR1, "
      "COD_ANIMAL_PR1, MATRICOLPR2, COD_ANIMAL_PR2) VALUES (1000, 999, 1, '2024-01-01', 1001, 1002, 911, "
      "'X1', 'C1', "
      "'X2', 'C2')");
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  TInsertResultRecord r;
  // The order matters for the expected values: calf 1002 gets X2 and C2 from the calving before
  // the next call replaces them there with Y2 and D2.
  Events().UpdateIDAnimalByFatare(tr, 1000, r);
  Events().UpdateFatare(tr, 1002, "Y2", "D2", "m");
  tr.Commit();
  EXPECT_EQ(r.strResult,
            "Actualizat date la produsul 1 in nomenclator!\r\nActualizat date la produsul 2 in nomenclator!");
  EXPECT_EQ(QueryText("SELECT MATRICOL || COD_ANIMAL || IDRASA FROM ANIMALE WHERE ID = 1001"), "X1C1911");
  EXPECT_EQ(QueryText("SELECT MATRICOL || COD_ANIMAL || IDRASA FROM ANIMALE WHERE ID = 1002"), "X2C2912");
  // Animal 1002 is the second calf, so only the columns of the second change: X1 stays, and the
  // sex is stored as given, in lower case.
  EXPECT_EQ(
      QueryText("SELECT MATRICOLPR2 || COD_ANIMAL_PR2 || SEXPR2 || MATRICOLPR1 FROM FATARI WHERE ID = 1000"),
      "Y2D2mX1");
}

// ---- weaning, weighing ---------------------------------------------------------

TEST_F(DmEvents, AWeaningClosesTheOpenLactation) {
  AddAnimal(1101, 1);
  Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE) VALUES (1101, 1101, 1, '2024-01-10')");
  auto caller = Caller("INTARCARI");
  caller->Set("IDANIMAL", 1101).Set("DATAINTARCARE", D(2024, 9, 1));
  TInsertResultRecord r;
  Events().InsertAfterIntarcare(caller->tr, caller->q, r);
  caller->Save();
  EXPECT_EQ(r.strResult, "Lactatia curenta a fost inchisa!");
  EXPECT_FALSE(r.needChange);
  // The lactation ends on the day of the weaning itself.
  EXPECT_EQ(QueryText("SELECT '' || DATASFARSIT FROM LACTATIE WHERE ID = 1101"), "2024-09-01");
}

// needChange tells whether the weighing is the latest one. Against a stored weighing of 1 March, 1
// February gives false, while the same day, a later day and a missing date give true.
TEST_F(DmEvents, AWeighingCountsWhenItIsTheLatest) {
  AddAnimal(1201, 2);
  const struct {
    TDateTime date;
    bool needChange;
  } before[] = {{0, true}, {D(2024, 1, 1), true}};
  const struct {
    TDateTime date;
    bool needChange;
  } after[] = {{0, true}, {D(2024, 2, 1), false}, {D(2024, 3, 1), true}, {D(2024, 3, 2), true}};
  auto check = [&](TDateTime aDate, bool aExpected) {
    TIB_Transaction tr(&module->dbSource());
    tr.StartTransaction();
    TIB_Query q;
    q.SetIB_Connection(&module->dbSource());
    q.SetIB_Transaction(&tr);
    // No row has this id; the query only supplies the fields for a new row, which is filled, shown
    // to the hook and then cancelled without being stored.
    q.SQL().SetText("SELECT IDANIMAL, DATACINTARIRII FROM DETALIIFEMELE WHERE ID = -1");
    q.Open();
    q.Insert();
    q.FieldByName("IDANIMAL").SetAsInteger(1201);
    // A date of 0 leaves the field null, which is how a missing date reaches the hook.
    if (aDate != 0) q.FieldByName("DATACINTARIRII").SetAsDateTime(aDate);
    TInsertResultRecord r;
    Events().InsertAfterCantarire(tr, q, r);
    q.Cancel();
    // Rolled back so that one check cannot influence the next.
    tr.Rollback();
    EXPECT_EQ(r.needChange, aExpected) << aDate;
  };
  // Without weighings every date counts.
  for (const auto& c : before) check(c.date, c.needChange);
  Exec(
      "INSERT INTO CANTARIRI (ID, IDANIMAL, IDOPERATOR, DATA_CANTARIRII, GREUTATE) VALUES (1201, 1201, 1, "
      "'2024-03-01', 200)");
  for (const auto& c : after) check(c.date, c.needChange);
}

TEST_F(DmEvents, AWeighingIsAddedOnceADay) {
  AddAnimal(1301, 2);
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  std::string info;
  // The time of day is ignored: noon on 2 February and midnight of the same date count as one day,
  // so the second weight of 130 is not added, the first one of 120 stays, and the info text is
  // emptied.
  Events().InsertGreutate(tr, 1301, D(2024, 2, 2) + 0.5, 120, info);
  EXPECT_EQ(info, "Adaugat greutate la animal de 120 Kg.");
  Events().InsertGreutate(tr, 1301, D(2024, 2, 2), 130, info);
  EXPECT_EQ(info, "");
  tr.Commit();
  EXPECT_EQ(
      QueryText("SELECT COUNT(*) || '|' || MAX(GREUTATE) || '|' || MAX(IDOPERATOR) FROM CANTARIRI WHERE "
                "IDANIMAL = 1301"),
      "1|120|1");
}

// ---- free notes, details rows, abortion rows -------------------------------------

TEST_F(DmEvents, AFreeNoteFindsItsAnimalByIdCodeOrMatricol) {
  AddAnimal(1401, 1);
  // The note must carry the operator of the session; 5 is expected in IDOPERATOR below.
  Session().Update([](TSessionValues& v) { v.idOperatorAuth = 5; });
  const struct {
    const char* name;
    int id;
    const char* cod;
    const char* matricol;
    // The id is used when given, otherwise the code or the matricol finds the animal. A note whose
    // animal cannot be found is still stored, with animal 0.
    int expected;
  } cases[] = {{"id", 1401, "", "", 1401},
               {"code", 0, "RO1401", "", 1401},
               {"matricol", 0, "", "M1401", 1401},
               {"unknown", 0, "NU", "NU", 0}};
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  for (const auto& c : cases) {
    TInfoLiberRecord note;
    note.IDAnimal = c.id;
    note.CodAnimal = c.cod;
    note.Matricol = c.matricol;
    note.DataEveniment = D(2024, 1, 2);
    // The text is unique to the round and serves as the search key when the notes are read back.
    note.Info = std::string("nota ") + c.name;
    Events().InsertInfoLiber(tr, note);
  }
  tr.Commit();
  for (const auto& c : cases)
    EXPECT_EQ(QueryText(std::string("SELECT IDANIMAL || '|' || IDOPERATOR || '|' || ISDIRTY || '|' || "
                                    "IIF(IDGLOBAL IS NULL, 'nu', 'da') FROM INFOLIBERE WHERE INFO = 'nota ") +
                        c.name + "'"),
              N(c.expected) + "|5|1|da")
        << c.name;
}

// InsertInfoLiber works in the caller's transaction, so the test rolls back itself.
// InsertAnimalDetalii is given none and must clean up alone. Both have to raise the error without
// showing a message box.
TEST_F(DmEvents, DatabaseErrorsOfNotesAndDetailsReachTheCaller) {
  AddAnimal(1501, 1);
  Exec("CREATE EXCEPTION E_NOTE_TEST 'note refused'");
  Exec(
      "CREATE TRIGGER INFOLIBERE_NOTE_TEST FOR INFOLIBERE BEFORE INSERT AS BEGIN EXCEPTION E_NOTE_TEST; END");
  // The trigger sits on the advanced details table, so a row already written to DETALIIFEMELE
  // would be left behind if the two inserts were not undone together.
  Exec(
      "CREATE TRIGGER DETALII_NOTE_TEST FOR DETALIIFEMELEAVANSATE BEFORE INSERT AS BEGIN EXCEPTION "
      "E_NOTE_TEST; END");
  {
    TIB_Transaction tr(&module->dbSource());
    tr.StartTransaction();
    TInfoLiberRecord note;
    note.IDAnimal = 1501;
    note.Info = "x";
    EXPECT_NE(ErrorText([&] { Events().InsertInfoLiber(tr, note); }).find("note refused"), std::string::npos);
    tr.Rollback();
  }
  // Its own transaction: rolled back, the error reaches the caller, no half row.
  EXPECT_NE(ErrorText([&] { Events().InsertAnimalDetalii(nullptr, 1501); }).find("note refused"),
            std::string::npos);
  Exec("DROP TRIGGER INFOLIBERE_NOTE_TEST");
  Exec("DROP TRIGGER DETALII_NOTE_TEST");
  Exec("DROP EXCEPTION E_NOTE_TEST");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIFEMELE WHERE IDANIMAL = 1501"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INFOLIBERE WHERE IDANIMAL = 1501"), 0);
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

// Category 1 gets its rows in the female tables and category 4 in the male ones. The second call
// must find the rows and add nothing.
TEST_F(DmEvents, DetailsRowsFollowTheCategoryAndAreMadeOnce) {
  const struct {
    int id, typeOf;
    const char* table;
    const char* advanced;
  } cases[] = {{1601, 1, "DETALIIFEMELE", "DETALIIFEMELEAVANSATE"},
               {1602, 4, "DETALIIMASCULI", "DETALIIMASCULIAVANSATE"}};
  for (const auto& c : cases) {
    AddAnimal(c.id, c.typeOf);
    Events().InsertAnimalDetalii(nullptr, c.id);
    Events().InsertAnimalDetalii(nullptr, c.id);
    EXPECT_EQ(QueryInt(std::string("SELECT COUNT(*) FROM ") + c.table + " WHERE IDANIMAL = " + N(c.id)), 1);
    EXPECT_EQ(QueryInt(std::string("SELECT COUNT(*) FROM ") + c.advanced + " WHERE IDANIMAL = " + N(c.id)),
              1);
  }
  EXPECT_EQ(QueryInt("SELECT TYPEOFDETAILS FROM DETALIIFEMELEAVANSATE WHERE IDANIMAL = 1601"), 0);
  Events().InsertAnimalDetalii(nullptr, 1699);  // no such animal: nothing
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM DETALIIFEMELE WHERE IDANIMAL = 1699"), 0);
}

// An animal has one abortion row per day here: the first run inserts it, and the second, with the
// same animal and date, updates it and returns the same id with isNewEvent false.
TEST_F(DmEvents, TheAbortionRowOfADetailsRowIsWrittenOrUpdated) {
  AddAnimal(1701, 1);
  auto run = [&](const char* aMod) {
    TIB_Transaction tr(&module->dbSource());
    tr.StartTransaction();
    TIB_Query q;
    q.SetIB_Connection(&module->dbSource());
    q.SetIB_Transaction(&tr);
    q.SQL().SetText("SELECT IDANIMAL, DATAAVORT, MODAVORT FROM DETALIIFEMELE WHERE ID = -1");
    q.Open();
    q.Insert();
    q.FieldByName("IDANIMAL").SetAsInteger(1701);
    q.FieldByName("DATAAVORT").SetAsDateTime(D(2024, 2, 3));
    q.FieldByName("MODAVORT").SetAsString(aMod);
    TInsertResultRecord r;
    Events().InsertUpdateEventLactatieDetail(tr, q, r);
    // The details row served only as input and is dropped; the commit keeps what the hook wrote to
    // AVORTURI.
    q.Cancel();
    tr.Commit();
    return r;
  };
  const TInsertResultRecord first = run("a");
  EXPECT_TRUE(first.isNewEvent);
  const TInsertResultRecord second = run("b");
  EXPECT_FALSE(second.isNewEvent);
  EXPECT_EQ(second.IDEveniment, first.IDEveniment);
  // "1b" is a count of 1 followed by the mode of the second run, so the row was changed and not
  // doubled.
  EXPECT_EQ(QueryText("SELECT COUNT(*) || MAX(MODAVORT) FROM AVORTURI WHERE IDANIMAL = 1701"), "1b");
}

}  // namespace
}  // namespace bovaris::testing
