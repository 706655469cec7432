/*
 * Tests the herd operations that act on one animal at a time, the selection that lists animals for
 * them, and the run that applies a callback to that selection. The first fixture builds the
 * operations on the module's transactions and log but gives them recording hooks, so a test can
 * compare rows, memo lines and hook calls; a derived fixture goes through the module's own hooks
 * instead. Single operations write through the fixture's transaction tr and are checked inside it.
 * The run tests fill the selection first, let the run commit or roll back, and then check what the
 * database kept.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/events/many_animals.h"
#include "desktop/herd_data/events/many_animals_area.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/stocks/stock_exits.h"
#include "core/logging/syncronize_log.h"
#include "desktop/herd_data/tests/events/many_animals_fixture.h"
#include "desktop/herd_data/module/window_registry.h"

namespace bovaris::testing {
namespace {

std::string N(int aValue) { return std::to_string(aValue); }

// Records what the operations ask of the hooks; bulls are read for real.
class TRecordingHooks : public IManyAnimalsHooks {
 public:
  explicit TRecordingHooks(TdmMain& aModule) : fModule(aModule) {}
  void InsertAfterCalduri(TIB_Transaction&, TNativeDataSet& aRow, TInsertResultRecord& aResult) override {
    Record("InsertAfterCalduri", aRow, "DATACALDURII", aResult);
  }
  void InsertAfterIntarcare(TIB_Transaction&, TNativeDataSet& aRow, TInsertResultRecord& aResult) override {
    Record("InsertAfterIntarcare", aRow, "DATAINTARCARE", aResult);
  }
  void InsertAfterMonta(TIB_Transaction&, TNativeDataSet& aRow, TInsertResultRecord& aResult) override {
    Record("InsertAfterMonta", aRow, "DATAMONTEI", aResult);
  }
  void InsertInfoLiber(TIB_Transaction&, const TInfoLiberRecord& aRecord) override {
    calls.push_back("InsertInfoLiber " + N(aRecord.IDAnimal) + " " + aRecord.Info);
    // The time is kept apart from the recorded text because it is the moment of the call, which a
    // test can only compare with a tolerance.
    noteTime = aRecord.DataEveniment;
  }
  void UpdateDataTrecere(TIB_Transaction&, int aIDAnimal) override {
    calls.push_back("UpdateDataTrecere " + N(aIDAnimal));
  }
  // The association tests expect lines that carry the bull's number and name, such as 104(Zeus),
  // so an empty record from here would make them fail.
  void GetTaurByID(TIB_Transaction& aTransaction, int aIDTaur, TTaurRecord& aRecord) override {
    fModule.GetTaurByID(aTransaction, aIDTaur, aRecord);
  }

  // One list serves all the recording hooks, so it also shows the order between different hooks.
  // It grows until a test clears it.
  std::vector<std::string> calls;
  TDateTime noteTime = 0;

 private:
  // The date is read from the row the operation hands over, using the column of that event's
  // table, so an entry like "InsertAfterCalduri 101 " plus the date proves that animal and date
  // were already set when the hook ran. The hook's name also goes into aResult, which shows
  // whether the hook's text reaches the caller.
  void Record(const char* aHook, TNativeDataSet& aRow, const char* aDateField, TInsertResultRecord& aResult) {
    calls.push_back(std::string(aHook) + " " + aRow.FieldByName("IDANIMAL").AsString() + " " +
                    MessageDate(aRow.FieldByName(aDateField).AsDateTime()));
    AddInsertResultText(aResult, aHook);
  }
  TdmMain& fModule;
};

class ManyAnimalsOpsFixture : public ManyAnimalsFixture {
 protected:
  void SetUp() override {
    ManyAnimalsFixture::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this check the lines
    // below would go on to use a module that may not have been set up.
    if (HasFatalFailure()) return;
    // The operator id must be in the session before any event is written; the row checks expect
    // IDOPERATOR to be 1.
    Session().Update([](TSessionValues& v) { v.idOperatorAuth = 1; });
    hooks = std::make_unique<TRecordingHooks>(*module);
    ops = std::make_unique<TManyAnimalsOperations>(module->ibtrInsertLotAnimal(), module->ibtrRead(),
                                                   &module->logInternalOperations(), exits, *hooks);
  }
  void TearDown() override {
    // The operations were built on the module's transactions and log, so they are released before
    // the base fixture takes its own parts down.
    ops.reset();
    ManyAnimalsFixture::TearDown();
  }

  // Runs in the same transaction as the operations under test, so rows prepared here are visible
  // to them without a commit.
  void ExecTr(const std::string& aSQL) {
    auto q = CreateQuery(*tr);
    q->SQL().SetText(aSQL);
    q->ExecSQL();
  }
  // An empty memo gives an empty string, so a missing line shows up as a failed comparison instead
  // of an invalid access.
  std::string LastLine() const { return memo.Lines().empty() ? "" : memo.Lines().back(); }
  static TDateTime DaysAgo(int aDays) { return Today() - aDays; }
  // Gives the date as a SQL literal needs it, with month and day padded: the first of March 2024
  // becomes 2024-03-01. That is ten characters and the terminator, well inside the buffer.
  static std::string Iso(TDateTime aDate) {
    const auto p = DecodeDateTime(aDate);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
  }

  // The internal-operations log's rows after the first aSkip: kind and text.
  std::vector<std::pair<int, std::string>> LogRows(size_t aSkip = 0) {
    std::vector<std::pair<int, std::string>> rows;
    auto& log = module->logInternalOperations();
    sqlite3* db = nullptr;
    // The log is a SQLite file, so it is read over a separate read-only connection and not through
    // the herd database. If it can't be opened or the query can't be prepared, the result is empty
    // and the comparison in the test fails.
    if (sqlite3_open_v2(log.GetSQLITE_DatabaseFullPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
      // SQLite usually hands out a handle even when opening fails, and that handle has to be
      // closed as well.
      sqlite3_close(db);
      return rows;
    }
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT TYPEOF, FIRST_MESSAGE FROM " + log.LogTableName() + " ORDER BY ID";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        rows.emplace_back(sqlite3_column_int(st, 0),
                          reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    // Finalizing a null statement does nothing, so this also covers a failed prepare. It must come
    // before the close, which refuses while a statement is still open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    // The skip is capped at the number of rows to keep the erase in range: of 5 rows a skip of 2
    // leaves the last 3, and a skip of 9 leaves none.
    rows.erase(rows.begin(), rows.begin() + static_cast<long>(std::min(aSkip, rows.size())));
    return rows;
  }

  // Members are destroyed in reverse order, so exits and hooks outlive ops even when TearDown has
  // not reset it.
  TStockExits exits{WindowRegistry()};
  std::unique_ptr<TRecordingHooks> hooks;
  std::unique_ptr<TManyAnimalsOperations> ops;
  TMemoLines memo;
};

// The module offers the operations on many animals, the health operations
// and the two event exits under their own names.
TEST_F(ManyAnimalsOpsFixture, TheModuleOffersEachOperationUnderItsName) {
  TdmMain& m = *module;
  const TDateTime d = DaysAgo(4);
  m.DeleteAllOperatieLot();
  m.AdaugaAnimalToOperatieLot(kCow);
  m.AdaugaAnimalToOperatieLot(kHeifer);
  m.DeleteOperatieLot(kHeifer);
  // LIST joins the ids with commas, so it equals the cow's id only when hers is the one row left;
  // with the heifer still listed it would be a list of two.
  EXPECT_EQ(QueryInt("SELECT LIST(IDANIMAL) FROM LOT_OPERATIONS_ANIMALE"), kCow);
  m.DeleteAllOperatieLot();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOT_OPERATIONS_ANIMALE"), 0);

  EXPECT_TRUE(m.IsAnimalTipFemela(*tr, kCow, "RO101", &memo));
  EXPECT_FALSE(m.IsAnimalTipFemela(*tr, kMale, "RO102", &memo));
  // The answer is true while the date is still free, despite the name. It has to be asked before
  // the heat is added on the same date in the next call.
  EXPECT_TRUE(m.IsAnotherEventOnDate(*tr, kCow, d, "RO101", &memo));
  m.AddCalduraByAnimal(*tr, kCow, d, "RO101", &memo);
  m.AddIntarcareByAnimal(*tr, kCow, DaysAgo(2), "RO101", &memo);
  m.AddMontaByAnimal(*tr, kHeifer, d, 0, "RO103", &memo);
  // The mating was entered with bull id 0. Its generated id is read back because the semen exit is
  // written further down by a call of its own, which links kBull2 to this mating.
  const int idMonta = Int("SELECT ID FROM MONTE WHERE IDANIMAL = 103");
  m.ConfirmaMonta(*tr, kHeifer, "g", 0, "RO103", &memo);
  m.MutaAnimal(*tr, kCow, "Lot B", "RO101", &memo);
  m.AsociereTaurAnimal(*tr, kCow, kBull2, 1, "RO101", &memo);
  m.InactivareAnimal(*tr, kDaughter, d, 12, "AV 1", "Vanduta", "RO105", &memo);
  m.InsertIesireItemMS(*tr, kBull2, idMonta, d, 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM CALDURI WHERE IDANIMAL = 101"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM INTARCARI WHERE IDANIMAL = 101"), 1);
  EXPECT_EQ(Text("SELECT CONFIRMARE_GESTATIE FROM MONTE WHERE IDANIMAL = 103"), "G");
  EXPECT_EQ(Text("SELECT LOT FROM ANIMALE WHERE ID = 101"), "Lot B");
  EXPECT_EQ(Int("SELECT IDTAUR_1 FROM TAURI_ASOCIATI WHERE IDANIMAL = 101"), kBull2);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM ANIMALE WHERE DATASTERGERE IS NOT NULL AND ID = 105"), 1);
  EXPECT_EQ(
      Int("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA = " + std::to_string(idMonta)), 1);

  // The health entries use the same date as the heat above, so they do not fall under the rule
  // that allows one reproduction event per date.
  const TInsertResultRecord node = m.AddAfectiuneByAnimal(*tr, kCow, d, kMastita, "RO101", &memo);
  const TInsertResultRecord given =
      m.AddMedicamentByAnimal(*tr, kCow, d, kMastita, 1, kMed1, "IM", 0, 2, "RO101", &memo);
  m.InsertUpdateIesireItemMedicamente(*tr, given.IDEveniment);
  m.AddRapelByAnimal(*tr, kCow, DaysAgo(1), kMastita, 1, kMed1, "IM", 0, 1, "RO101", &memo);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO WHERE IDANIMAL = 101"), 1);
  m.AddRapelEfectuatByAnimal(*tr, kCow, DaysAgo(1), "RO101", &memo);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TODO WHERE IDANIMAL = 101"), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI_TMED WHERE IDANIMAL = 101"), 2);
  // Any exception satisfies this check. The deletions that follow use the same transaction, so the
  // failed call must leave it usable.
  EXPECT_ANY_THROW(m.GetNrTratamenteByAfectiune(*tr, given.IDEveniment));
  m.DeleteAfectiuneTratamentByType(*tr, node.IDEveniment, kNodeAfectiune);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI WHERE ID = " + std::to_string(node.IDEveniment)), 0);
  // The call before removed the affliction dated d by its id; this one removes what the
  // carried-out treatment left on the later date. Only after both is the cow without afflictions.
  m.DeleteAfectiuniByAnimal(*tr, kCow, DaysAgo(1), "RO101", memo);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM ANIMALE_AFECTIUNI WHERE IDANIMAL = 101"), 0);
}

// Each operation has to check the sex before it does anything else. The memo is cleared for each
// case and compared as a whole, so a second line after the refusal would fail too.
TEST_F(ManyAnimalsOpsFixture, AMaleGetsTheFemaleLineAndNothingElse) {
  const std::string line = "Eroare! Animalul RO102 nu este de tip \"femela\"!";
  const TDateTime d = DaysAgo(3);
  struct Case {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"caldura", [&] { ops->AddCalduraByAnimal(*tr, kMale, d, "RO102", &memo); }},
      {"intarcare", [&] { ops->AddIntarcareByAnimal(*tr, kMale, d, "RO102", &memo); }},
      {"monta", [&] { ops->AddMontaByAnimal(*tr, kMale, d, kBull2, "RO102", &memo); }},
      {"confirmare", [&] { ops->ConfirmaMonta(*tr, kMale, "G", 0, "RO102", &memo); }},
      {"asociere", [&] { ops->AsociereTaurAnimal(*tr, kMale, kBull2, 1, "RO102", &memo); }},
  };
  for (const auto& c : cases) {
    memo.Clear();
    c.run();
    EXPECT_EQ(memo.Lines(), std::vector<std::string>{line}) << c.name;
  }
  EXPECT_TRUE(hooks->calls.empty());
  // Counts can't be negative, so a sum of zero means that each of the four tables is empty.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM CALDURI") + Int("SELECT COUNT(*) FROM INTARCARI") +
                Int("SELECT COUNT(*) FROM MONTE") + Int("SELECT COUNT(*) FROM TAURI_ASOCIATI"),
            0);
}

TEST_F(ManyAnimalsOpsFixture, HeatAndWeaningWriteTheirRowAndCallTheirHook) {
  struct Case {
    bool caldura;
    const char *table, *dateColumn, *success, *hook;
  } cases[] = {
      {true, "CALDURI", "DATACALDURII", "Succes! Pentru animalul RO101 s-a adaugat o caldura in data ",
       "InsertAfterCalduri 101 "},
      {false, "INTARCARI", "DATAINTARCARE", "Succes! Pentru animalul RO101 s-a adaugat o intarcare in data ",
       "InsertAfterIntarcare 101 "},
  };
  int offset = 10;
  for (const auto& c : cases) {
    // The date moves on with each case, 10 days ago for the heat and 11 for the weaning. With a
    // shared date the weaning would be refused, because the cow would already have an event on it.
    const TDateTime d = DaysAgo(offset++);
    hooks->calls.clear();
    const auto r = c.caldura ? ops->AddCalduraByAnimal(*tr, kCow, d, "RO101", &memo)
                             : ops->AddIntarcareByAnimal(*tr, kCow, d, "RO101", &memo);
    EXPECT_EQ(LastLine(), c.success + MessageDate(d) + "!");
    EXPECT_EQ(hooks->calls, std::vector<std::string>{c.hook + MessageDate(d)});
    // The expected text is the hook entry up to its first space, for example "InsertAfterCalduri".
    // The operation therefore adds nothing of its own to the result text.
    EXPECT_EQ(r.strResult, std::string(c.hook).substr(0, std::string(c.hook).find(' ')));
    const std::string row =
        std::string(" FROM ") + c.table + " WHERE IDANIMAL = 101 AND " + c.dateColumn + " = '" + Iso(d) + "'";
    // A new row carries the session's operator, is marked dirty, starts at version 0 and has a
    // global id. Text returns "<null>" for a null column, which is why the last check compares
    // with that word.
    EXPECT_EQ(Int("SELECT IDOPERATOR" + row), 1);
    EXPECT_EQ(Int("SELECT ISDIRTY" + row), 1);
    EXPECT_EQ(Int("SELECT REC_VERSION" + row), 0);
    EXPECT_NE(Text("SELECT IDGLOBAL" + row), "<null>");

    // The same date again: the first event is visible in the transaction.
    c.caldura ? ops->AddCalduraByAnimal(*tr, kCow, d, "RO101", &memo)
              : ops->AddIntarcareByAnimal(*tr, kCow, d, "RO101", &memo);
    EXPECT_EQ(LastLine(), "Eroare! Animalul RO101 are deja un eveniment in data " + MessageDate(d) + "!");
  }
}

TEST_F(ManyAnimalsOpsFixture, AHeatOnACalvingDateIsRefusedByTheOneEventPerDateRule) {
  const TDateTime d = DaysAgo(20);
  // The calving is inserted directly, so it is the only event on that date. It sits in another
  // table than the heat, which shows that the date check looks across the kinds of event.
  ExecTr("INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDGLOBAL) VALUES (501, 101, 1, '" +
         Iso(d) + "', 'fa501')");
  ops->AddCalduraByAnimal(*tr, kCow, d, "RO101", &memo);
  EXPECT_EQ(LastLine(), "Eroare! Animalul RO101 are deja un eveniment in data " + MessageDate(d) + "!");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM CALDURI"), 0);
}

// Matings before the latest calving or abortion do not count: the next one
// is number 1 again.
TEST_F(ManyAnimalsOpsFixture, MatingNumberStartsAgainAfterACalvingOrAnAbortion) {
  const struct {
    int animal;
    const char* code;
    std::string event;
  } cases[] = {
      {kCow, "RO101",
       "INSERT INTO FATARI (ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDGLOBAL) VALUES (611, 101, 1, '" +
           Iso(DaysAgo(20)) + "', 'fa611')"},
      {kHeifer, "RO103",
       "INSERT INTO AVORTURI (ID, IDANIMAL, IDOPERATOR, DATAAVORT, IDGLOBAL) VALUES (612, 103, 1, '" +
           Iso(DaysAgo(20)) + "', 'av612')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The matings 60 and 40 days ago get numbers 1 and 2. The calving or abortion 20 days ago then
    // closes that count, so the mating 5 days ago gets 1 and not 3.
    ops->AddMontaByAnimal(*tr, c.animal, DaysAgo(60), kBull2, c.code, &memo);
    ops->AddMontaByAnimal(*tr, c.animal, DaysAgo(40), kBull2, c.code, &memo);
    ExecTr(c.event);
    ops->AddMontaByAnimal(*tr, c.animal, DaysAgo(5), kBull2, c.code, &memo);
    // The inner query sorts by mating date, so the list shows the numbers in time order whatever
    // order the rows are stored in.
    EXPECT_EQ(Text("SELECT LIST(NUMARMONTA, ',') FROM (SELECT NUMARMONTA FROM MONTE WHERE IDANIMAL = " +
                   std::to_string(c.animal) + " ORDER BY DATAMONTEI)"),
              "1,2,1");
  }
}

TEST_F(ManyAnimalsOpsFixture, MatingNumbersWriteTheSemenExitAndRecomputeTheTransition) {
  const TDateTime first = DaysAgo(30), second = DaysAgo(9);
  ops->AddMontaByAnimal(*tr, kCow, first, kBullOfMale, "RO101", &memo);
  ops->AddMontaByAnimal(*tr, kCow, second, kBullOfMale, "RO101", &memo);
  EXPECT_EQ(LastLine(),
            "Succes! Pentru animalul RO101 s-a adaugat o monta in data " + MessageDate(second) + "!");
  EXPECT_EQ(Int("SELECT NUMARMONTA FROM MONTE WHERE DATAMONTEI = '" + Iso(first) + "'"), 1);
  EXPECT_EQ(Int("SELECT NUMARMONTA FROM MONTE WHERE DATAMONTEI = '" + Iso(second) + "'"), 2);
  // Each mating takes exactly one unit of the bull's semen, linked through IDMONTA, so two matings
  // by bull 7 must give two exits.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL I JOIN MONTE M ON M.ID = I.IDMONTA WHERE "
                "M.IDANIMAL = 101 AND I.CANTITATE = 1 AND I.IDTAUR = 7"),
            2);
  // For each mating the insert hook comes first and the transition date is recomputed after it.
  // Comparing the whole list also fixes that the first mating is finished before the second
  // begins.
  const std::vector<std::string> expected = {
      "InsertAfterMonta 101 " + MessageDate(first), "UpdateDataTrecere 101",
      "InsertAfterMonta 101 " + MessageDate(second), "UpdateDataTrecere 101"};
  EXPECT_EQ(hooks->calls, expected);

  // Without the semen stock option no exit is written; the count restarts
  // after more days than the option allows since the latest mating.
  TScopedOptions options({{kOptionUseStocMaterialSeminal, "0"}, {kOptionNrZileResetMonta, "5"}});
  // The latest mating was 9 days ago and this one is 1 day ago. The gap of 8 days exceeds the 5
  // the option allows, so the number is 1 where it would otherwise continue with 3.
  ops->AddMontaByAnimal(*tr, kCow, DaysAgo(1), kBull2, "RO101", &memo);
  EXPECT_EQ(Int("SELECT NUMARMONTA FROM MONTE WHERE DATAMONTEI = '" + Iso(DaysAgo(1)) + "'"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDTAUR = 8"), 0);

  // The date of the second mating is already taken, so the attempt is refused although the bull is
  // a different one.
  ops->AddMontaByAnimal(*tr, kCow, second, kBull2, "RO101", &memo);
  EXPECT_EQ(LastLine(), "Eroare! Animalul RO101 are deja un eveniment in data " + MessageDate(second) + "!");
}

TEST_F(ManyAnimalsOpsFixture, ConfirmationOfTheLatestMating) {
  // With no mating at all there is nothing to confirm, and the operation answers with an error
  // line instead of an exception.
  ops->ConfirmaMonta(*tr, kCow, "G", 0, "RO101", &memo);
  EXPECT_EQ(LastLine(), "Eroare! Animalul RO101 nu are monta de la ultima fatare/avort!");

  const TDateTime d = DaysAgo(61);
  ExecTr(
      "INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, IDGLOBAL, CONFIRMARE_GESTATIE) "
      "VALUES "
      "(601, 101, 1, 7, '" +
      Iso(d) + "', 'mo601', 'N')");
  // The flag is cleared by hand so that the 1 found at the end of the test can only come from the
  // confirmations.
  ExecTr("UPDATE MONTE SET ISDIRTY = 0 WHERE ID = 601");
  struct Case {
    std::string letter;
    int maxDays;
    std::string stored, line;
  } cases[] = {
      {"G", 60, "N",
       "Eroare! Animalul RO101 are ultima monta in data " + MessageDate(d) +
           " si este mai veche de 60 zile (61 zile)!"},
      {"G", 0, "G",
       "Succes! Pentru animalul RO101 s-a confirmat cu G monta din data " + MessageDate(d) + "!"},
      {"R", 61, "R",
       "Succes! Pentru animalul RO101 s-a confirmat cu R monta din data " + MessageDate(d) + "!"},
      {"g", 0, "G",
       "Succes! Pentru animalul RO101 s-a confirmat cu G monta din data " + MessageDate(d) + "!"},
      {"n", 0, "N",
       "Succes! Pentru animalul RO101 s-a confirmat cu N monta din data " + MessageDate(d) + "!"},
      {"<NULL>", 0, "<null>",
       "Succes! Pentru animalul RO101 s-a confirmat cu <NULL> monta din data " + MessageDate(d) + "!"},
  };
  // The cases build on each other's stored letter, so their order matters. With a mating 61 days
  // old, a limit of 60 refuses and leaves N in place, a limit of 61 still accepts, and 0 means no
  // limit. Lower case is stored as upper case, and "<NULL>" empties the column.
  for (const auto& c : cases) {
    ops->ConfirmaMonta(*tr, kCow, c.letter, c.maxDays, "RO101", &memo);
    EXPECT_EQ(LastLine(), c.line);
    EXPECT_EQ(Text("SELECT CONFIRMARE_GESTATIE FROM MONTE WHERE ID = 601"), c.stored) << c.letter;
  }
  EXPECT_EQ(Int("SELECT ISDIRTY FROM MONTE WHERE ID = 601"), 1);
}

TEST_F(ManyAnimalsOpsFixture, RegisterExitAndLotMove) {
  const TDateTime d = DaysAgo(2);
  ops->InactivareAnimal(*tr, kHeifer, d, 12, "AV 17", "Vanduta", "RO103", &memo);
  EXPECT_EQ(LastLine(), "Succes! Animalul RO103 a fost inactivat in data " + MessageDate(d) + "!");
  const std::string row = " FROM ANIMALE WHERE ID = 103";
  // Two dates are kept: DATASTERGERE is the day the exit was entered, taken as today, and
  // DATASTERGERE_EFECTIVA is the date passed in, here two days ago.
  EXPECT_EQ(Text("SELECT CAST(DATASTERGERE AS DATE)" + row), Text("SELECT CURRENT_DATE FROM RDB$DATABASE"));
  EXPECT_EQ(Text("SELECT CAST(DATASTERGERE_EFECTIVA AS VARCHAR(10))" + row), Iso(d));
  EXPECT_EQ(Text("SELECT CAUZA_STERGERE" + row), "Vanduta");
  EXPECT_EQ(Int("SELECT TYPEOF_IESIRE" + row), 12);
  EXPECT_EQ(Text("SELECT DOCUMENT_IESIRE" + row), "AV 17");
  // A second exit must not overwrite the first, so the exit type stays 12 although 13 is passed.
  ops->InactivareAnimal(*tr, kHeifer, DaysAgo(1), 13, "X", "Y", "RO103", &memo);
  EXPECT_EQ(LastLine(), "Eroare! Animalul RO103 este deja inactiv!");
  EXPECT_EQ(Int("SELECT TYPEOF_IESIRE" + row), 12);

  ops->MutaAnimal(*tr, kCow, "Lot C", "RO101", &memo);
  // Moving an animal to the lot it is already in is not skipped: it succeeds again and leaves a
  // second note, from [Lot C] to [Lot C].
  ops->MutaAnimal(*tr, kCow, "Lot C", "RO101", &memo);
  EXPECT_EQ(LastLine(), "Succes! Animalul RO101 a fost trecut la lotul Lot C!");
  EXPECT_EQ(Text("SELECT LOT FROM ANIMALE WHERE ID = 101"), "Lot C");
  const std::vector<std::string> notes = {"InsertInfoLiber 101 Modificat Lot din [Lot A] in [Lot C]",
                                          "InsertInfoLiber 101 Modificat Lot din [Lot C] in [Lot C]"};
  EXPECT_EQ(hooks->calls, notes);
  // A TDateTime counts in days, so 1.0 / 24 allows an hour between the note and this check.
  EXPECT_NEAR(hooks->noteTime, Now(), 1.0 / 24);

  ops->MutaAnimal(*tr, 99999, "Lot C", "RO99999", &memo);
  EXPECT_EQ(LastLine(), "Eroare! Animalul RO99999 nu a fost localizat pentru modificare!");
}

TEST_F(ManyAnimalsOpsFixture, AssociatedBullsByPosition) {
  auto associate = [&](int aAnimal, int aTaur, int aPozitie) {
    return ops->AsociereTaurAnimal(*tr, aAnimal, aTaur, aPozitie, "RO" + N(aAnimal), &memo);
  };
  EXPECT_TRUE(associate(kCow, kBull2, 1).isNewEvent);
  EXPECT_EQ(LastLine(), "Succes! Pentru animalul RO101 a fost asociat taurul 104(Zeus) la pozitia 1!");
  // The second bull goes into the row that already holds the first, so the count stays 1, yet the
  // call still reports a new event.
  EXPECT_TRUE(associate(kCow, kBullOfMale, 2).isNewEvent);
  const std::string row = " FROM TAURI_ASOCIATI WHERE IDANIMAL = 101";
  EXPECT_EQ(Int("SELECT COUNT(*)" + row), 1);
  EXPECT_EQ(Int("SELECT IDTAUR_1" + row), kBull2);
  EXPECT_EQ(Int("SELECT IDTAUR_2" + row), kBullOfMale);

  // Positions run from 1 to 3, so 0 and 4 are refused. Position 3 with bull 77 gets past that
  // check and fails on the unknown bull. The last case is refused for kinship: bull 7 is animal
  // 102, a first-rank relative of the daughter.
  struct Case {
    int animal, taur, pozitie;
    std::string line;
  } refused[] = {
      {kCow, kBull2, 4, "Eroare! Pozitia 4 nu este valida pentru asocierea unui taur la animalul RO101!"},
      {kCow, kBull2, 0, "Eroare! Pozitia 0 nu este valida pentru asocierea unui taur la animalul RO101!"},
      {kCow, 77, 3, "Eroare! Taurul cu ID=77 nu a putut fi localizat pentru asociere!"},
      {kDaughter, kBullOfMale, 1,
       "Eroare! Animalul RO105 se afla in consangvinizare rang 1 cu taurul 102(Bruno) si nu a fost facuta "
       "nici o "
       "asociere!"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(associate(c.animal, c.taur, c.pozitie).isNewEvent);
    EXPECT_EQ(LastLine(), c.line);
  }
  EXPECT_EQ(Text("SELECT IDTAUR_3" + row), "<null>");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM TAURI_ASOCIATI WHERE IDANIMAL = 105"), 0);
}

TEST_F(ManyAnimalsOpsFixture, TheSelectionListsAnAnimalOnce) {
  ops->DeleteAllOperatieLot();
  ops->AdaugaAnimalToOperatieLot(kCow);
  ops->AdaugaAnimalToOperatieLot(kHeifer);
  // Adding the cow a second time is accepted quietly and leaves two rows. Removing an id that
  // isn't listed, as further down, is just as harmless.
  ops->AdaugaAnimalToOperatieLot(kCow);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOT_OPERATIONS_ANIMALE"), 2);
  ops->DeleteOperatieLot(kCow);
  ops->DeleteOperatieLot(12345);
  EXPECT_EQ(QueryInt("SELECT IDANIMAL FROM LOT_OPERATIONS_ANIMALE"), kHeifer);
  EXPECT_THROW(ops->AdaugaAnimalToOperatieLot(99999), std::exception);  // no such animal
  ops->DeleteAllOperatieLot();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOT_OPERATIONS_ANIMALE"), 0);
}

// The operations wired to the module's own hooks.
class ManyAnimalsAreaFixture : public ManyAnimalsOpsFixture {
 protected:
  void SetUp() override {
    ManyAnimalsOpsFixture::SetUp();
    if (HasFatalFailure()) return;
    area = std::make_unique<TdmManyAnimals>(module->Components(), module->Events(), module->AnimalChanges(),
                                            module->Lookups());
  }
  void TearDown() override {
    // The area was built from the module's components, so it has to go before the base TearDown,
    // as ops does there.
    area.reset();
    ManyAnimalsOpsFixture::TearDown();
  }
  std::unique_ptr<TdmManyAnimals> area;
};

TEST_F(ManyAnimalsAreaFixture, MatingAndHeatReachTheEventHooks) {
  auto& o = area->Operations();
  const TDateTime mating = DaysAgo(40), heat = DaysAgo(19);
  // Here the hook really changes the animal: the first mating turns the heifer's TYPEOF into 3,
  // and the hook's sentence comes back in strResult.
  const auto r = o.AddMontaByAnimal(*tr, kHeifer, mating, kBullOfMale, "RO103", &memo);
  EXPECT_EQ(r.strResult, "Acest animal a fost trecut la tipul Vitea Gestatie.");
  EXPECT_EQ(Int("SELECT TYPEOF FROM ANIMALE WHERE ID = 103"), 3);

  // The heat comes 21 days after the mating, which tells the hook that the mating did not take, so
  // it sets the confirmation to N.
  o.AddCalduraByAnimal(*tr, kHeifer, heat, "RO103", &memo);
  EXPECT_EQ(LastLine(),
            "Succes! Pentru animalul RO103 s-a adaugat o caldura in data " + MessageDate(heat) + "!");
  EXPECT_EQ(Text("SELECT CONFIRMARE_GESTATIE FROM MONTE WHERE IDANIMAL = 103"), "N");

  o.MutaAnimal(*tr, kHeifer, "Lot D", "RO103", &memo);
  EXPECT_EQ(Text("SELECT INFO FROM INFOLIBERE WHERE IDANIMAL = 103"), "Modificat Lot din [Lot A] in [Lot D]");
}

// Runs commit: they get a database of their own.
class ManyAnimalsRunFixture : public ManyAnimalsOpsFixture {};

TEST_F(ManyAnimalsRunFixture, AMatingRunOverACowAMaleAndAHeiferCommitsWithItsLinesAndLog) {
  ops->DeleteAllOperatieLot();
  for (const int id : {kCow, kMale, kHeifer}) ops->AdaugaAnimalToOperatieLot(id);
  // The log may already hold rows from earlier work, so its length is noted and only the rows
  // added by the run are compared.
  const size_t logBefore = LogRows().size();
  const TDateTime d = DaysAgo(4);

  TManyAnimalsRun run(module->dbSource(), *ops);
  const auto result = run.Run(
      [&](TIB_Transaction& aTr, const TOperatieLotAnimal& aAnimal, IMemoLines* aMemo) {
        // The callback has to work in the transaction the run hands it. Writes through the
        // fixture's tr would not be covered by the run's commit or rollback.
        ops->AddMontaByAnimal(aTr, aAnimal.IDAnimal, d, kBull2, aAnimal.strAnimal, aMemo);
      },
      &memo);
  EXPECT_TRUE(result.committed);
  // The refused male counts as processed: a refusal is only a memo line and does not stop the run
  // or its commit.
  EXPECT_EQ(result.animals, 3);
  EXPECT_EQ(result.message, "Operatie incheiata cu succes!");
  const std::string date = MessageDate(d);
  const std::vector<std::string> lines = {
      "Succes! Pentru animalul 101 / N101 s-a adaugat o monta in data " + date + "!",
      "Eroare! Animalul 102 / N102 nu este de tip \"femela\"!",
      "Succes! Pentru animalul 103 / N103 s-a adaugat o monta in data " + date + "!"};
  EXPECT_EQ(memo.Lines(), lines);
  // Both "Succes! " and "Eroare! " are 8 characters long, so substr(8) leaves the text the log
  // stores. The prefix survives as the row's kind, 4 for success and 1 for an error.
  const std::vector<std::pair<int, std::string>> log = {
      {4, lines[0].substr(8)}, {1, lines[1].substr(8)}, {4, lines[2].substr(8)}};
  EXPECT_EQ(LogRows(logBefore), log);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE WHERE IDTAUR = 8"), 2);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDTAUR = 8"), 2);
}

TEST_F(ManyAnimalsRunFixture, ADatabaseErrorRollsTheWholeRunBack) {
  ops->DeleteAllOperatieLot();
  for (const int id : {kHeifer, kCow}) ops->AdaugaAnimalToOperatieLot(id);
  // The counts are taken before the run, so the comparison after the rollback holds whatever rows
  // are already committed.
  const int monteBefore = QueryInt("SELECT COUNT(*) FROM MONTE");
  const int exitsBefore = QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL");
  const TDateTime d = DaysAgo(6);
  TManyAnimalsRun run(module->dbSource(), *ops);
  // The lot name is longer than the column: the second animal fails in the database.
  int calls = 0;
  const auto result = run.Run(
      [&](TIB_Transaction& aTr, const TOperatieLotAnimal& aAnimal, IMemoLines* aMemo) {
        ops->AddMontaByAnimal(aTr, aAnimal.IDAnimal, d, kBull2, aAnimal.strAnimal, aMemo);
        // The second animal's mating succeeds first and only then the lot change fails, so the
        // rollback has to undo work of both animals.
        if (++calls == 2)
          ops->MutaAnimal(aTr, aAnimal.IDAnimal, "Un lot cu nume mult prea lung", aAnimal.strAnimal, aMemo);
      },
      &memo);
  EXPECT_FALSE(result.committed);
  // Only the animal completed before the error is counted.
  EXPECT_EQ(result.animals, 1);
  EXPECT_FALSE(result.message.empty());
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MONTE"), monteBefore);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MATERIALSEMINAL"), exitsBefore);
  // The memo is not rolled back: it keeps the success lines of both matings, followed by the line
  // that cancels them.
  ASSERT_EQ(memo.Lines().size(), 3u);
  EXPECT_EQ(memo.Lines()[2], "Eroare! Operatia a fost anulata pentru toate animalele: " + result.message);
}

TEST_F(ManyAnimalsRunFixture, AHealthRunGivesAMedicineToEveryFemaleAndTakesItFromTheStock) {
  TdmManyAnimals area(module->Components(), module->Events(), module->AnimalChanges(), module->Lookups());
  area.Operations().DeleteAllOperatieLot();
  for (const int id : {kCow, kDaughter}) area.Operations().AdaugaAnimalToOperatieLot(id);
  const double stocBefore =
      QueryInt("SELECT CAST(STOC AS INTEGER) FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = 2");
  const TDateTime d = DaysAgo(8);
  auto result = area.Run().Run(
      [&](TIB_Transaction& aTr, const TOperatieLotAnimal& aAnimal, IMemoLines* aMemo) {
        area.Health().AddAfectiuneByAnimal(aTr, aAnimal.IDAnimal, d, kSchiopatura, aAnimal.strAnimal, aMemo);
        // The last number is the quantity: 4 for each of the two animals, hence the drop of 8 in
        // the stock. The affliction is entered first, for the same date and illness as the
        // medicine.
        area.Health().AddMedicamentByAnimal(aTr, aAnimal.IDAnimal, d, kSchiopatura, 1, kMed2, "IM", 0, 4,
                                            aAnimal.strAnimal, aMemo);
      },
      &memo);
  ASSERT_TRUE(result.committed) << result.message;
  // Each animal yields two lines, one for the affliction and one for the medicine.
  EXPECT_EQ(memo.Lines().size(), 4u);
  EXPECT_EQ(QueryInt("SELECT CAST(STOC AS INTEGER) FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = 2"),
            stocBefore - 8);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRI_MEDICAMENTE WHERE DATAINCHIDERII IS NOT NULL"), 2);

  // Deleting the cow's afflictions of that date gives her medicine back.
  memo.Clear();
  result = area.Run().Run(
      [&](TIB_Transaction& aTr, const TOperatieLotAnimal& aAnimal, IMemoLines* aMemo) {
        // The callback does nothing for the daughter, so her treatment keeps its 4 units and its
        // exit, and the stock ends 4 below the start.
        if (aAnimal.IDAnimal == kCow)
          area.Health().DeleteAfectiuniByAnimal(aTr, aAnimal.IDAnimal, d, aAnimal.strAnimal, *aMemo);
      },
      &memo);
  ASSERT_TRUE(result.committed) << result.message;
  EXPECT_EQ(QueryInt("SELECT CAST(STOC AS INTEGER) FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = 2"),
            stocBefore - 4);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRI_MEDICAMENTE"), 1);

  // Deleting the daughter takes her treatment's exit with her and gives its stock back.
  EXPECT_TRUE(module->DeleteAnimal(nullptr, kDaughter)) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT CAST(STOC AS INTEGER) FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = 2"),
            stocBefore);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRIITEMS_MEDICAMENTE"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM IESIRI_MEDICAMENTE"), 0);
}

}  // namespace
}  // namespace bovaris::testing
