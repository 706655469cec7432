/*
 * Tests the main module's deletes, soft deletes, reactivations and breed and bull imports against
 * a real database, together with the lists that decide which names and references those deletes
 * accept. The fixture builds rows with SQL, a test calls the module, and row counts taken outside
 * the caller's transaction show what was really committed. Calls that own their transaction return
 * false on failure and put a message in the shell's recorder. Calls handed a transaction raise
 * instead, show nothing and leave the commit to the caller. The closing tests compare the
 * reference lists with the database's own catalogue, so a schema change can fail them without any
 * change in the module.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/lookups/sql_names.h"
#include "desktop/herd_data/tests/herd_fixture.h"

namespace bovaris::testing {
namespace {

// Three different openings, by operation and cause. This one starts failures of bull, animal and
// owner deletes and of soft deletes. The next is for a DeleteRecord refused because of linked
// rows, and the last for its other failures. The server's own text follows, so tests compare them
// as prefixes.
const std::string kOperatieImposibila = "Operatie imposibila!\r\nOriginal message from server :\r\n\r\n";
const std::string kLegaturi =
    "Operatie imposibila!\r\nInregistrarea are legaturi cu alte inregistrari si nu poate fi stersa!\r\n\r\n"
    "Mesaj original returnat de server:\r\n\r\n";
const std::string kMesajOriginal = "Operatie imposibila!\r\nMesaj original returnat de server:\r\n\r\n";

// A text shorter than the prefix gives false without an error, since compare cuts the length to
// what is there.
bool StartsWith(const std::string& aText, const std::string& aPrefix) {
  return aText.compare(0, aPrefix.size(), aPrefix) == 0;
}

std::string N(int aValue) { return std::to_string(aValue); }

// The aliases further down give this one class several suite names, so the tests are grouped by
// subject while sharing the helpers. A helper changed here affects the tests of bulls, animals,
// soft deletes and imports alike.
class DeleteFixture : public HerdDataFixture {
 protected:
  // Returns only boxes of the error kind. Tests that expect silence look at Boxes() instead, which
  // would also show other kinds.
  std::vector<std::string> Errors() const { return shell->messages.Of(TMessageKind::Error); }

  // An update left open in a transaction of its own; the caller ends it.
  std::unique_ptr<TModuleQuery> Hold(const std::string& aUpdate) {
    // The uncommitted update keeps the row locked for as long as this transaction is open. A
    // delete or update of the same row from the module then fails on the lock, which gives a
    // failure that has nothing to do with references.
    auto hold = std::make_unique<TModuleQuery>(*module, aUpdate);
    hold->tr.StartTransaction();
    hold->q.ExecSQL();
    return hold;
  }

  // One operator, the lines of feeding and a harem lot, once per database.
  void Basics() {
    // Operator 1 stands for the whole set: if it exists, nothing below is inserted. A row added to
    // this method therefore belongs after this check, and no test should create operator 1 by
    // other means.
    if (QueryInt("SELECT COUNT(*) FROM OPERATORI_AUTORIZATI WHERE ID = 1") == 1) return;
    Exec(
        "INSERT INTO OPERATORI_AUTORIZATI (ID, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES (1, 'Ion', 'i@x', "
        "'p', 'o1')");
    Exec("INSERT INTO AFECTIUNI (ID, COD, DENUMIRE, IDGLOBAL) VALUES (1, 'MAST', 'Mastita', 'af1')");
    Exec("INSERT INTO PRODUSE (ID, DENUMIRE, IDGLOBAL) VALUES (1, 'Furaj', 'pr1')");
    Exec(
        "INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE) "
        "VALUES (1, 1, 'rp1', 1, 1)");
    Exec(
        "INSERT INTO RETETE_PRODUSE_HISTORY (ID, IDRETETA, IDPRODUS, RETETA_VERSION, IDGLOBAL, "
        "IDOPERATOR_INSERT, "
        "IDOPERATOR_UPDATE) VALUES (1, 1, 1, 1, 'rph1', 1, 1)");
    Exec("INSERT INTO ADMINISTRARE_FURAJE (ID, IDRETETA, ISDEFAULT, IDGLOBAL) VALUES (1, 1, 1, 'adm1')");
    Exec(
        "INSERT INTO FURAJARE_EFECTIVA (ID, EVENT_DATE, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE) "
        "VALUES (1, '2024-01-01', 'fe1', 1, 1)");
    Exec(
        "INSERT INTO FURAJARE_EFECTIVA_ITEMS (ID, IDFURAJARE, IDADMINISTRARE, IDRETETA, IDRETETA_HISTORY, "
        "COUNT_ANIMALE, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE) VALUES (1, 1, 1, 1, 1, 5, 'fei1', 1, "
        "1)");
  }

  // Does nothing when the owner exists, so several tests can ask for owner 1 in the same database.
  void Owner(int aID) {
    if (QueryInt("SELECT COUNT(*) FROM PROPRIETARI WHERE ID = " + N(aID)) == 1) return;
    Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) VALUES (" + N(aID) + ", 'Ferma " +
         N(aID) + "', 'RO" + N(aID) + "', 'P" + N(aID) + "')");
  }

  // Inserts without looking first, so a test has to choose an ID that no other test uses. The
  // tests pass type 1 for cows and 4 for males, and the ID also becomes the code, the tag and the
  // global ID.
  void Animal(int aID, int aOwner, int aTypeOf) {
    Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, IDGLOBAL) VALUES (" + N(aID) +
         ", " + N(aOwner) + ", " + N(aTypeOf) + ", 'RO" + N(aID) + "', '" + N(aID) + "', 'G" + N(aID) + "')");
  }

  // A bull entry for a male animal, with its stock rows and a card line.
  void Bull(int aIDTaur, int aIDAnimal) {
    const std::string t = N(aIDTaur);
    Exec("INSERT INTO TAURI (ID, IDANIMAL, IDGLOBAL) VALUES (" + t + ", " + N(aIDAnimal) + ", 'T" + t + "')");
    // The stock row and the card may come with the bull already.
    Exec("UPDATE OR INSERT INTO STOCURI_TAUR (IDTAUR, STOC) VALUES (" + t + ", 4) MATCHING (IDTAUR)");
    Exec("UPDATE OR INSERT INTO FD_MATERIALSEMINAL (IDTAUR, ISDIRTY) VALUES (" + t +
         ", 0) MATCHING (IDTAUR)");
    // The card's ID is not chosen here, so the line takes it from the card row through the bull's
    // ID. The card must exist before this runs, or the SELECT would find nothing and no line would
    // be added.
    Exec(
        "INSERT INTO FD_MATERIALSEMINAL_ITEMS (IDFISA, IDTAUR, EVENT_DATE, TYPEOF, IDLINK, QTY, STOCK) "
        "SELECT ID, IDTAUR, '2024-01-01', 1, 1, 4, 4 FROM FD_MATERIALSEMINAL WHERE IDTAUR = " +
        t);
    Exec("INSERT INTO STACK_MATERIAL_SEMINAL (IDTAUR, EVENT_DATE, TYPEOF, IDLINK, QTY, REMAIN) VALUES (" + t +
         ", '2024-01-01', 1, 1, 4, 4)");
  }

  // A cow with a record of every kind, its mating with the bull aIDTaur
  // (which uses the bull's semen), a harem stay in the bull's lot and a place
  // in a feeding line. Row IDs are derived from the animal's ID.
  void CowWithEverything(int aID, int aOwner, int aIDTaur) {
    Basics();
    Animal(aID, aOwner, 1);
    const std::string a = N(aID), t = N(aIDTaur);
    // Columns and values go into the statement unchanged, so text values must bring their own
    // quotes and the two lists must match in order and number.
    auto row = [&](const std::string& aTable, const std::string& aColumns, const std::string& aValues) {
      Exec("INSERT INTO " + aTable + " (" + aColumns + ") VALUES (" + aValues + ")");
    };
    // The mating goes in first because the semen exit and the calving both name it. For the same
    // reason the lactation comes before its control, and the health record before its treatment.
    row("MONTE", "ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, IDGLOBAL",
        a + ", " + a + ", 1, " + t + ", '2023-03-01', 'mo" + a + "'");
    row("IESIRIITEMS_MATERIALSEMINAL", "ID, IDMONTA, IDTAUR, CANTITATE, IDGLOBAL",
        a + ", " + a + ", " + t + ", 1, 'ie" + a + "'");
    row("FATARI", "ID, IDANIMAL, IDOPERATOR, DATAFATARII, IDMONTA, IDGLOBAL",
        a + ", " + a + ", 1, '2023-12-05', " + a + ", 'fa" + a + "'");
    row("AVORTURI", "ID, IDANIMAL, IDOPERATOR, DATAAVORT, IDGLOBAL",
        a + ", " + a + ", 1, '2022-05-01', 'av" + a + "'");
    row("CANTARIRI", "ID, IDANIMAL, IDOPERATOR, DATA_CANTARIRII, GREUTATE, IDGLOBAL",
        a + ", " + a + ", 1, '2024-01-10', 550, 'ca" + a + "'");
    row("LACTATIE", "ID, IDANIMAL, NRLACTATIE, DATALACTATIE, IDGLOBAL",
        a + ", " + a + ", 1, '2023-12-05', 'la" + a + "'");
    row("LACTATIEDETAILS", "ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT, DIMINEATA, IDGLOBAL",
        a + ", " + a + ", 1, '2024-01-05', 12, 'ld" + a + "'");
    row("INTARCARI", "ID, IDANIMAL, IDOPERATOR, DATAINTARCARE, IDGLOBAL",
        a + ", " + a + ", 1, '2024-02-01', 'in" + a + "'");
    row("CALDURI", "ID, IDANIMAL, IDOPERATOR, DATACALDURII, IDGLOBAL",
        a + ", " + a + ", 1, '2023-02-10', 'cd" + a + "'");
    row("DETALIIFEMELEAVANSATE", "ID, IDANIMAL, IDGLOBAL", a + ", " + a + ", 'dfa" + a + "'");
    row("DETALIIMASCULIAVANSATE", "ID, IDANIMAL, IDGLOBAL", a + ", " + a + ", 'dma" + a + "'");
    row("DETALIIFEMELE", "ID, IDANIMAL, IDGLOBAL", a + ", " + a + ", 'df" + a + "'");
    row("DETALIIMASCULI", "ID, IDANIMAL, IDGLOBAL", a + ", " + a + ", 'dm" + a + "'");
    row("INFOLIBERE", "ID, IDANIMAL, IDOPERATOR, INFO, IDGLOBAL",
        a + ", " + a + ", 1, 'nota', 'il" + a + "'");
    row("ANIMALE_AFECTIUNI", "ID, IDANIMAL, IDAFECTIUNE, TYPEOF, DATAEVENT, IDGLOBAL",
        a + ", " + a + ", 1, 21, '2024-01-03 00:00:00', 'aa" + a + "'");
    row("ANIMALE_AFECTIUNI_TMED", "ID, IDAA, IDANIMAL, CANTITATE, IDGLOBAL",
        a + ", " + a + ", " + a + ", 2, 'tm" + a + "'");
    row("ANIMALE_AFECTIUNI_TODO", "ID, IDANIMAL, IDAFECTIUNE, DATAEVENT, CANTITATE, IDGLOBAL",
        a + ", " + a + ", 1, '2024-03-03 00:00:00', 1, 'td" + a + "'");
    row("TAURI_ASOCIATI", "ID, IDANIMAL, IDTAUR_1, IDGLOBAL", a + ", " + a + ", " + t + ", 'ta" + a + "'");
    // The lot takes the bull's ID and is shared by the cows mated with that bull. When cows 3020
    // and 3021 are both built for bull 3011, the first call creates lot 3011 and the second only
    // adds a stay to it.
    if (QueryInt("SELECT COUNT(*) FROM LOTURI_HAREM WHERE ID = " + t) == 0)
      row("LOTURI_HAREM", "ID, NUME, IDTAUR, IDGLOBAL", t + ", 'Lot " + t + "', " + t + ", 'lh" + t + "'");
    row("MISCARI_HAREM",
        "ID, IDANIMAL, IDLOT_HAREM, DATA_INCEPUT, IDOPERATOR_INCEPUT, NUME_LOT_HAREM, IDTAUR, IDGLOBAL",
        a + ", " + a + ", " + t + ", '2024-01-01', 1, 'Lot', " + t + ", 'mh" + a + "'");
    row("LOT_OPERATIONS_ANIMALE", "ID, IDANIMAL", a + ", " + a);
    row("FURAJARE_EFECTIVA_ANIMALE",
        "ID, IDFEI, IDRETETA, IDANIMAL, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
        a + ", 1, 1, " + a + ", 'fa" + a + "', 1, 1");
  }

  // Rows of every table that name the animal in a column IDANIMAL, plus its
  // milk controls; the table names that hold any.
  std::map<std::string, int> RowsOfAnimal(int aID) {
    // The tables are read from the database's catalogue instead of a fixed list. A new table with
    // an IDANIMAL column is then counted without a change here, and a delete that forgets a filled
    // one shows up as a leftover entry.
    std::vector<std::string> tables;
    {
      // Names in the catalogue are padded with blanks, hence the TRIM. System tables and views are
      // left out, since a view would count rows of its base tables a second time.
      TModuleQuery m(*module,
                     "SELECT TRIM(RF.RDB$RELATION_NAME) FROM RDB$RELATION_FIELDS RF "
                     "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                     "WHERE RF.RDB$FIELD_NAME = 'IDANIMAL' AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND "
                     "R.RDB$VIEW_BLR IS NULL");
      for (m.q.Open(); !m.q.Eof(); m.q.Next()) tables.push_back(m.q.Fields()[0].AsString());
    }
    // Guards the helper itself: if the catalogue query found next to nothing, the map would be
    // empty and the tests that expect an empty map after a delete would pass without proving
    // anything.
    EXPECT_GE(tables.size(), 20u);
    // Tables with a count of zero get no entry, so an animal that is completely gone compares
    // equal to an empty map.
    std::map<std::string, int> rows;
    for (const auto& t : tables)
      if (int n = QueryInt("SELECT COUNT(*) FROM " + t + " WHERE IDANIMAL = " + N(aID))) rows[t] = n;
    if (int n = QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = " + N(aID))) rows["ANIMALE"] = n;
    // Milk controls have no animal column and are reached through the cow's lactations.
    if (int n = QueryInt("SELECT COUNT(*) FROM LACTATIEDETAILS WHERE IDLACTATIE IN "
                         "(SELECT ID FROM LACTATIE WHERE IDANIMAL = " +
                         N(aID) + ")"))
      rows["LACTATIEDETAILS"] = n;
    return rows;
  }

  // A bull made by Bull() gives 5: its own entry, the stock row, the card, one card line and one
  // stack row. That is the 5 the tests expect after a refused delete, and 0 means that stock and
  // bull went together.
  int RowsOfBull(int aIDTaur) {
    int n = QueryInt("SELECT COUNT(*) FROM TAURI WHERE ID = " + N(aIDTaur));
    for (const char* t :
         {"STOCURI_TAUR", "FD_MATERIALSEMINAL", "FD_MATERIALSEMINAL_ITEMS", "STACK_MATERIAL_SEMINAL"})
      n += QueryInt(std::string("SELECT COUNT(*) FROM ") + t + " WHERE IDTAUR = " + N(aIDTaur));
    return n;
  }
};

// ---- the allow-list --------------------------------------------------------------

TEST(SqlNames, OnlyListedNamesReachSQL) {
  // Case does not matter on input, but the answer is the spelling from the list. SQL is thus built
  // from the listed name and not from the text the caller passed.
  EXPECT_EQ(AllowedDeleteTable("judete"), "JUDETE");
  EXPECT_EQ(AllowedDeleteTable("MISCARI_HAREM"), "MISCARI_HAREM");
  // A listed name with anything added fails too, be it a trailing blank, quotes or a condition.
  // ANIMALE is a real table but is refused here, because animals are deleted through DeleteAnimal,
  // which also removes their records.
  for (const char* bad : {"", "JUDETE ", "JUDETE; DROP TABLE ANIMALE", "ANIMALE", "RDB$RELATIONS",
                          "\"JUDETE\"", "JUDETE WHERE 1=1 OR ID", "HOME"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(AllowedDeleteTable(bad), ESqlNameNotAllowed);
  }
  // For soft deletes the table, the column and the kind must match together. A flag column cannot
  // be reached through the date form or the other way round.
  const TSqlTableColumn c = AllowedSoftDeleteColumn("tauri", "datastergere", TSoftDeleteKind::Date);
  EXPECT_EQ(c.table, "TAURI");
  EXPECT_EQ(c.column, "DATASTERGERE");
  EXPECT_EQ(AllowedSoftDeleteColumn("RASE", "ISACTIV", TSoftDeleteKind::Integer).table, "RASE");
  struct Bad {
    const char* table;
    const char* column;
    TSoftDeleteKind kind;
  };
  // The first two pairs are listed but asked for with the wrong kind. The third names a column
  // that soft deletes do not use, the fourth carries extra SQL after a good name, and the last
  // pairs a good column with a table that is not listed for it.
  for (const Bad& b : std::vector<Bad>{{"RASE", "ISACTIV", TSoftDeleteKind::Date},
                                       {"TAURI", "DATASTERGERE", TSoftDeleteKind::Integer},
                                       {"TAURI", "IDANIMAL", TSoftDeleteKind::Date},
                                       {"TAURI", "DATASTERGERE = NULL, IDANIMAL", TSoftDeleteKind::Date},
                                       {"JUDETE", "DATASTERGERE", TSoftDeleteKind::Date}}) {
    SCOPED_TRACE(std::string(b.table) + "." + b.column);
    EXPECT_THROW(AllowedSoftDeleteColumn(b.table, b.column, b.kind), ESqlNameNotAllowed);
  }
  // Aliases go through a list of their own, again without regard to case. A short, well-formed
  // name such as X is still refused when it is not on it.
  EXPECT_EQ(AllowedTableAlias("gt"), "GT");
  EXPECT_THROW(AllowedTableAlias("GT.ID; --"), ESqlNameNotAllowed);
  EXPECT_THROW(AllowedTableAlias("X"), ESqlNameNotAllowed);
}

using DeleteRecords = DeleteFixture;

// The exact exception type matters: a database error would mean that the name had already reached
// a statement. The surviving county and the absence of boxes show that the refusal goes straight
// to the caller, even from the forms that otherwise report failures in a message.
TEST_F(DeleteRecords, NamesOffTheListRaiseBeforeAnythingRuns) {
  Exec("INSERT INTO JUDETE (ID, NUME, IDGLOBAL) VALUES (5, 'Alba', 'j5')");
  TdmMain& m = *module;
  // Never started, so the DeleteRecord call that receives it has to reject the table name before
  // it needs a running transaction.
  TIB_Transaction tr(&m.dbSource());
  // Each entry breaks one rule: a condition glued to the table, a table outside the list, a column
  // not meant for soft deletes, SQL after a column name, and a date column asked for through the
  // integer form.
  const std::vector<std::function<void()>> calls = {
      [&] { m.DeleteRecord("JUDETE WHERE 1 = 1 OR ID", 5); },
      [&] { m.DeleteRecord(tr, "ANIMALE", 5); },
      [&] { m.InactiveRecordByDate(5, "JUDETE", "NUME"); },
      [&] { m.InactiveRecordByInteger(5, "RASE", "ISACTIV = 0 --"); },
      [&] { m.ActivareRecordByDate(5, "TAURI", "IDANIMAL"); },
      [&] { m.ActivareRecordByInteger(5, "TAURI", "DATASTERGERE"); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_THROW(calls[i](), ESqlNameNotAllowed);
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE ID = 5"), 1);
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

// Goes through both causes of failure in the module's own delete transaction and then deletes the
// same rows successfully. This shows that a failed delete leaves that transaction fit for the next
// one.
TEST_F(DeleteRecords, OwnTransactionMessagesByCause) {
  module->ibtrDelete().Params().lockTimeout = 0;  // a held row fails at once
  Exec("INSERT INTO JUDETE (ID, NUME, IDGLOBAL) VALUES (10, 'Cluj', 'j10')");
  Exec("INSERT INTO JUDETE (ID, NUME, IDGLOBAL) VALUES (11, 'Arad', 'j11')");
  Exec("INSERT INTO LOCALITATI (ID, NUME, IDJUDET, IDGLOBAL) VALUES (12, 'Dej', 10, 'l12')");

  // A county that localities use stays, with the message about linked records.
  EXPECT_FALSE(module->DeleteRecord("JUDETE", 10));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(StartsWith(Errors()[0], kLegaturi)) << Errors()[0];
  // The constraint's name comes from the server, which proves that the original error is appended
  // to the message.
  EXPECT_NE(Errors()[0].find("FK_LOCALITATI_JUDETE"), std::string::npos);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE ID = 10"), 1);

  // Any other failure: the plain message. A row another transaction holds.
  shell->messages.Clear();
  // Nothing refers to county 11, so the lock is the only thing in the way and the message must not
  // speak of linked records.
  auto hold = Hold("UPDATE JUDETE SET NUME = 'Arad2' WHERE ID = 11");
  EXPECT_FALSE(module->DeleteRecord("JUDETE", 11));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(StartsWith(Errors()[0], kMesajOriginal)) << Errors()[0];
  EXPECT_GT(Errors()[0].size(), kMesajOriginal.size());
  // Ends the lock. Without this the delete of county 11 further down would fail again.
  hold->tr.Rollback();

  // Then both deletes go through, one after the other in the same transaction.
  shell->messages.Clear();
  // The locality has to go before county 10, which it names. The lower-case table name checks in
  // passing that DeleteRecord accepts either case.
  EXPECT_TRUE(module->DeleteRecord("localitati", 12));
  EXPECT_TRUE(module->DeleteRecord("JUDETE", 10));
  EXPECT_TRUE(module->DeleteRecord("JUDETE", 11));
  EXPECT_TRUE(shell->messages.Boxes().empty());
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE ID IN (10, 11)"), 0);
}

// The caller deletes one county, fails on a second and still commits. The first delete must
// survive that commit and the second county must stay, so a failure may neither end the caller's
// transaction nor undo its earlier work.
TEST_F(DeleteRecords, CallersTransactionIsNotCommittedAndFailuresReachTheCaller) {
  Exec("INSERT INTO JUDETE (ID, NUME, IDGLOBAL) VALUES (20, 'Iasi', 'j20')");
  Exec("INSERT INTO JUDETE (ID, NUME, IDGLOBAL) VALUES (21, 'Vaslui', 'j21')");
  Exec("INSERT INTO LOCALITATI (ID, NUME, IDJUDET, IDGLOBAL) VALUES (22, 'Husi', 21, 'l22')");
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  EXPECT_TRUE(module->DeleteRecord(tr, "JUDETE", 20));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE ID = 20"), 1);  // not committed
  // Locality 22 names county 21. The same refusal that shows a box in the form without a
  // transaction arrives here as an exception.
  EXPECT_THROW(module->DeleteRecord(tr, "JUDETE", 21), std::exception);
  EXPECT_TRUE(shell->messages.Boxes().empty());
  tr.Commit();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE ID = 20"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM JUDETE WHERE ID = 21"), 1);
}

// ---- bulls -------------------------------------------------------------------------

using DeleteBulls = DeleteFixture;

TEST_F(DeleteBulls, RefusalNamesTheDocumentsThatHoldTheBull) {
  Basics();
  Owner(1);
  // Describes one reason to refuse a bull. The function receives the bull's ID and a first free ID
  // for the rows it adds, and the message is the full text expected. An empty message means the
  // server's own error is expected instead.
  struct Case {
    const char* name;
    std::function<void(int taur, int base)> hold;  // adds what keeps the bull
    std::string message;
  };
  const std::vector<Case> cases = {
      {"semen entries",
       [&](int t, int b) {
         Exec("INSERT INTO INTRARI_MATERIALSEMINAL (ID, NRFACTURA, IDGLOBAL) VALUES (" + N(b) +
              ", 'F1', 'im" + N(b) + "')");
         Exec(
             "INSERT INTO INTRARIITEMS_MATERIALSEMINAL (ID, IDINTRARE, IDTAUR, CANTITATE, IDGLOBAL) VALUES "
             "(" +
             N(b) + ", " + N(b) + ", " + N(t) + ", 10, 'ii" + N(b) + "')");
       },
       "Operatie imposibila!\r\nAcest taur are intrari de material seminal!\r\nVerificati Fisa de depozit!"},
      {"inventories",
       [&](int t, int b) {
         Exec("INSERT INTO INVENTAR_MATERIALSEMINAL (ID, NRINVENTAR, IDGLOBAL) VALUES (" + N(b) + ", 1, 'iv" +
              N(b) + "')");
         Exec("INSERT INTO INVENTARITEMS_MATERIALSEMINAL (ID, IDINVENTAR, IDTAUR, IDGLOBAL) VALUES (" + N(b) +
              ", " + N(b) + ", " + N(t) + ", 'vi" + N(b) + "')");
       },
       "Operatie imposibila!\r\nAcest taur are inventare de material seminal!\r\nVerificati Fisa de "
       "depozit!"},
      {"semen exits",
       [&](int t, int b) {
         // The exit names this bull; its mating another one.
         Animal(b, 1, 1);
         Animal(b + 1, 1, 4);
         Exec("INSERT INTO TAURI (ID, IDANIMAL, IDGLOBAL) VALUES (" + N(b + 1) + ", " + N(b + 1) + ", 't" +
              N(b + 1) + "')");
         Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, IDGLOBAL) VALUES (" + N(b) +
              ", " + N(b) + ", 1, " + N(b + 1) + ", '2024-01-01', 'mo" + N(b) + "')");
         Exec("INSERT INTO IESIRIITEMS_MATERIALSEMINAL (ID, IDMONTA, IDTAUR, CANTITATE, IDGLOBAL) VALUES (" +
              N(b) + ", " + N(b) + ", " + N(t) + ", 1, 'ie" + N(b) + "')");
       },
       "Operatie imposibila!\r\nAcest taur are iesiri de material seminal(monte)!\r\nVerificati Fisa de "
       "depozit!"},
      {"matings",
       [&](int t, int b) {
         Animal(b, 1, 1);
         Exec("INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, IDGLOBAL) VALUES (" + N(b) +
              ", " + N(b) + ", 1, " + N(t) + ", '2024-01-01', 'mo" + N(b) + "')");
       },
       "Operatie imposibila!\r\nAcest taur are monte INREGISTRATE!"},
      {"harem lot",
       [&](int t, int b) {
         Exec("INSERT INTO LOTURI_HAREM (ID, NUME, IDTAUR, IDGLOBAL) VALUES (" + N(b) + ", 'L" + N(b) +
              "', " + N(t) + ", 'lh" + N(b) + "')");
       },
       ""},  // another reference: the server's own text
  };
  // Each case works in its own hundred. The first uses bull 100, animal 150 and rows from 110; the
  // third uses bull 300, animal 350 and rows 310 and 311. A case that needs more than 40 extra IDs
  // would run into the animal's.
  int base = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shell->messages.Clear();
    const int taur = base;
    Animal(base + 50, 1, 4);
    Bull(taur, base + 50);
    c.hold(taur, base + 10);
    // A null transaction makes the module use its own, so the refusal arrives as false plus one
    // message.
    EXPECT_FALSE(module->DeleteTaur(nullptr, taur));
    ASSERT_EQ(Errors().size(), 1u);
    // For the harem lot there is no wording of its own. The general opening and the constraint's
    // name in the server's text are checked instead of the whole message, which is the server's to
    // word.
    if (c.message.empty())
      EXPECT_TRUE(StartsWith(Errors()[0], kOperatieImposibila) &&
                  Errors()[0].find("FK_LOTURI_HAREM_TAURI") != std::string::npos)
          << Errors()[0];
    else
      EXPECT_EQ(Errors()[0], c.message);
    // Rolled back: the stock rows are there again.
    EXPECT_EQ(RowsOfBull(taur), 5);
    base += 100;
  }
}

// Stock, card, card line and stack row do not count as use of the bull, so they do not block the
// delete. Compare the refusals above, which come from documents, matings and lots.
TEST_F(DeleteBulls, StockRowsGoWithTheBull) {
  Owner(1);
  Animal(900, 1, 4);
  Bull(901, 900);
  EXPECT_TRUE(module->DeleteTaur(nullptr, 901));
  EXPECT_EQ(RowsOfBull(901), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 900"), 1);  // the animal stays
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

// The mating makes the delete fail. By the time the exception reaches the caller, any stock rows
// already removed must be back in the same transaction, because the commit that follows would
// otherwise make their loss permanent.
TEST_F(DeleteBulls, InTheCallersTransactionAFailureLeavesNothingHalfDone) {
  Basics();
  Owner(2);
  Animal(950, 2, 4);
  Bull(951, 950);
  Animal(952, 2, 1);
  Exec(
      "INSERT INTO MONTE (ID, IDANIMAL, IDOPERATOR, IDTAUR, DATAMONTEI, IDGLOBAL) VALUES (952, 952, 1, 951, "
      "'2024-01-01', 'mo952')");
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  EXPECT_THROW(module->DeleteTaur(&tr, 951), std::exception);
  EXPECT_TRUE(shell->messages.Boxes().empty());
  tr.Commit();  // even a caller that commits keeps the bull whole
  EXPECT_EQ(RowsOfBull(951), 5);
}

// ---- animals and owners ------------------------------------------------------------

using DeleteAnimals = DeleteFixture;

// Builds a cow with a row in every table the helper knows and expects none of them to remain. When
// a new kind of record is tied to animals, add it to CowWithEverything as well, or this test will
// not notice that the delete misses it.
TEST_F(DeleteAnimals, EverythingRecordedOnTheAnimalGoesInOneTransaction) {
  Owner(1);
  Animal(2000, 1, 4);
  Bull(2001, 2000);
  CowWithEverything(2100, 1, 2001);
  const std::map<std::string, int> before = RowsOfAnimal(2100);
  // The cow fills 19 tables that have an IDANIMAL column, and with ANIMALE and the milk controls
  // that makes 21 entries. The check fails if the set-up loses more than one of them, so the empty
  // map below keeps its meaning.
  EXPECT_GE(before.size(), 20u);

  EXPECT_TRUE(module->DeleteAnimal(nullptr, 2100));
  EXPECT_TRUE(shell->messages.Boxes().empty()) << MessagesText();
  EXPECT_EQ(RowsOfAnimal(2100), (std::map<std::string, int>{}));
  // The bull and its lot are not the cow's.
  EXPECT_EQ(RowsOfBull(2001), 5);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOTURI_HAREM WHERE ID = 2001"), 1);
}

// Deleting a male includes its bull entry, so the rules for bulls decide whether the animal can go
// at all. Bull 2201 has only stock rows and disappears with its animal, while bull 2301 has a
// mating with cow 2400 and keeps the animal.
TEST_F(DeleteAnimals, AMaleTakesItsBullEntryOrIsRefusedWhole) {
  Owner(1);
  // A male whose bull entry has only stock rows: all of it goes.
  Animal(2200, 1, 4);
  Bull(2201, 2200);
  EXPECT_TRUE(module->DeleteAnimal(nullptr, 2200));
  EXPECT_EQ(RowsOfBull(2201), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 2200"), 0);

  // A male whose bull served a cow: refused, and nothing of it is lost.
  Animal(2300, 1, 4);
  Bull(2301, 2300);
  CowWithEverything(2400, 1, 2301);
  // Gives the male a detail row that the delete would normally remove. Comparing the full map
  // afterwards shows whether it was lost on the way to the refusal.
  Exec("INSERT INTO DETALIIMASCULI (ID, IDANIMAL, IDGLOBAL) VALUES (2300, 2300, 'dm2300')");
  const std::map<std::string, int> before = RowsOfAnimal(2300);
  EXPECT_FALSE(module->DeleteAnimal(nullptr, 2300));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(StartsWith(Errors()[0], kOperatieImposibila)) << Errors()[0];
  EXPECT_EQ(RowsOfAnimal(2300), before);
  EXPECT_EQ(RowsOfBull(2301), 5);
}

// The first half commits after a failed delete and expects the male, its records and its stock
// untouched. The second half deletes the cow that blocked it, to show that success is also left
// for the caller to commit.
TEST_F(DeleteAnimals, InTheCallersTransactionAFailureLeavesNothingHalfDone) {
  Owner(1);
  Animal(2500, 1, 4);
  Bull(2501, 2500);
  CowWithEverything(2600, 1, 2501);
  const std::map<std::string, int> before = RowsOfAnimal(2500);
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  EXPECT_THROW(module->DeleteAnimal(&tr, 2500), std::exception);
  EXPECT_TRUE(shell->messages.Boxes().empty());
  tr.Commit();
  EXPECT_EQ(RowsOfAnimal(2500), before);
  EXPECT_EQ(RowsOfBull(2501), 5);

  // The transaction form does not commit by itself.
  TIB_Transaction tr2(&module->dbSource());
  tr2.StartTransaction();
  EXPECT_TRUE(module->DeleteAnimal(&tr2, 2600));
  // Read outside tr2, so the cow still counts as present until the commit below.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 2600"), 1);
  tr2.Commit();
  EXPECT_EQ(RowsOfAnimal(2600), (std::map<std::string, int>{}));
}

TEST_F(DeleteAnimals, OwnerWithItsAnimalsInOneTransaction) {
  Owner(3000);
  Owner(3001);
  // The bull belongs to the other owner on purpose. The matings of the two cows then do not stand
  // in the way of deleting owner 3000, and owner 3001 must come through unharmed.
  Animal(3010, 3001, 4);
  Bull(3011, 3010);
  CowWithEverything(3020, 3000, 3011);
  CowWithEverything(3021, 3000, 3011);
  // These two rows hang on the owner and not on an animal, so removing the animals does not cover
  // them.
  Exec("INSERT INTO PROPRIETARI_DETAILS (ID, IDPROPRIETAR, IDGLOBAL) VALUES (3000, 3000, 'pd3000')");
  Exec("INSERT INTO OA_PROPRIETARI (ID, IDOA, IDPROPRIETAR, IDGLOBAL) VALUES (3000, 1, 3000, 'oa3000')");

  EXPECT_TRUE(module->DeleteProprietar(3000));
  EXPECT_TRUE(shell->messages.Boxes().empty()) << MessagesText();
  EXPECT_EQ(RowsOfAnimal(3020), (std::map<std::string, int>{}));
  EXPECT_EQ(RowsOfAnimal(3021), (std::map<std::string, int>{}));
  for (const char* sql : {"SELECT COUNT(*) FROM PROPRIETARI WHERE ID = 3000",
                          "SELECT COUNT(*) FROM PROPRIETARI_DETAILS WHERE IDPROPRIETAR = 3000",
                          "SELECT COUNT(*) FROM OA_PROPRIETARI WHERE IDPROPRIETAR = 3000"})
    EXPECT_EQ(QueryInt(sql), 0) << sql;
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI WHERE ID = 3001"), 1);
}

// An owner delete is all or nothing. Cow 4010 could be deleted alone, but male 4020 cannot because
// its bull 4021 was mated with cow 4030 of owner 4001, so the cow has to be kept too.
TEST_F(DeleteAnimals, AnOwnerDeleteThatFailsOnOneAnimalKeepsEverything) {
  // The owner's cow could go; its bull served another owner's cow.
  Owner(4000);
  Owner(4001);
  Animal(4020, 4000, 4);
  Bull(4021, 4020);
  CowWithEverything(4010, 4000, 4021);
  CowWithEverything(4030, 4001, 4021);
  // Taken before the attempt so that the comparison covers each table's count and not merely the
  // presence of the animals.
  const std::map<std::string, int> cow = RowsOfAnimal(4010);
  const std::map<std::string, int> bull = RowsOfAnimal(4020);

  EXPECT_FALSE(module->DeleteProprietar(4000));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(StartsWith(Errors()[0], kOperatieImposibila)) << Errors()[0];
  EXPECT_EQ(RowsOfAnimal(4010), cow);
  EXPECT_EQ(RowsOfAnimal(4020), bull);
  EXPECT_EQ(RowsOfBull(4021), 5);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM PROPRIETARI WHERE ID = 4000"), 1);

  // The delete transaction is usable again.
  shell->messages.Clear();
  // Clears the way step by step. Cow 4030 takes her mating with her; the lot still names the bull,
  // and the stay of cow 4010 still names the lot, so stay, lot and owner go in that order. The
  // cow's own mating with bull 4021 is left for the owner delete to deal with.
  EXPECT_TRUE(module->DeleteAnimal(nullptr, 4030));
  Exec("DELETE FROM MISCARI_HAREM WHERE IDLOT_HAREM = 4021");
  EXPECT_TRUE(module->DeleteRecord("LOTURI_HAREM", 4021));
  EXPECT_TRUE(module->DeleteProprietar(4000));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE IDPROPRIETAR = 4000"), 0);
  EXPECT_EQ(RowsOfBull(4021), 0);
}

// ---- soft delete and reactivation ---------------------------------------------------

using DeleteSoft = DeleteFixture;

// Covers both ways of hiding a row, a date that is set and cleared and a flag that goes to 0 and
// back to 1, and the reactivation of an animal, which clears more than one column.
TEST_F(DeleteSoft, DateAndFlagColumns) {
  Owner(1);
  Animal(5000, 1, 1);
  Exec("INSERT INTO TAURI (ID, IDANIMAL, IDGLOBAL) VALUES (5001, 5000, 't5001')");
  Exec("INSERT INTO RASE (ID, DENUMIRE, ISACTIV, IDGLOBAL) VALUES (5002, 'Angus', 1, 'r5002')");

  // The stored date must lie between two readings of the clock, since its exact value cannot be
  // known in advance.
  const TDateTime before = Now();
  EXPECT_TRUE(module->InactiveRecordByDate(5001, "TAURI", "DATASTERGERE"));
  const TDateTime after = Now();
  auto q = Open("SELECT DATASTERGERE FROM TAURI WHERE ID = 5001");
  const TDateTime stored = q->q.Fields()[0].AsDateTime();
  q->q.Close();
  q->tr.Commit();
  // One millisecond as a fraction of a day, the unit of TDateTime. A day has 86,400,000 of them.
  // The margin absorbs the rounding between the floating-point clock value and the stored
  // timestamp.
  const double ms = 1.0 / 86400000.0;
  EXPECT_GE(stored, before - ms);
  EXPECT_LE(stored, after + ms);
  EXPECT_TRUE(module->ActivareRecordByDate(5001, "TAURI", "DATASTERGERE"));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI WHERE ID = 5001 AND DATASTERGERE IS NULL"), 1);

  EXPECT_TRUE(module->InactiveRecordByInteger(5002, "RASE", "ISACTIV"));
  EXPECT_EQ(QueryInt("SELECT ISACTIV FROM RASE WHERE ID = 5002"), 0);
  EXPECT_TRUE(module->ActivareRecordByInteger(5002, "rase", "isactiv"));
  EXPECT_EQ(QueryInt("SELECT ISACTIV FROM RASE WHERE ID = 5002"), 1);

  // Sets the three columns that ActivareAnimal must change: the date and the cause are to become
  // null, and the dirty flag is to go from 0 to 1. Starting the flag at 0 makes that last change
  // visible.
  Exec(
      "UPDATE ANIMALE SET DATASTERGERE = '2024-01-01 00:00:00', CAUZA_STERGERE = 'vanduta', ISDIRTY = 0 "
      "WHERE ID = 5000");
  EXPECT_TRUE(module->ActivareAnimal(5000));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 5000 AND DATASTERGERE IS NULL AND "
                     "CAUZA_STERGERE IS NULL AND ISDIRTY = 1"),
            1);
  EXPECT_TRUE(shell->messages.Boxes().empty());
}

// Soft deletes run in the module's update transaction, so the lock timeout is set on that one and
// not on the delete transaction. The same call is repeated once the lock is gone, which shows that
// the failed attempt was rolled back and the transaction can be used again.
TEST_F(DeleteSoft, AFailureIsShownAndRolledBack) {
  module->ibtrUpdate().Params().lockTimeout = 0;  // a held row fails at once
  Exec("INSERT INTO RASE (ID, DENUMIRE, ISACTIV, IDGLOBAL) VALUES (5100, 'Jersey', 1, 'r5100')");
  auto hold = Hold("UPDATE RASE SET DENUMIRE = 'Jersey 2' WHERE ID = 5100");
  EXPECT_FALSE(module->InactiveRecordByInteger(5100, "RASE", "ISACTIV"));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(StartsWith(Errors()[0], kOperatieImposibila)) << Errors()[0];
  hold->tr.Rollback();
  EXPECT_TRUE(module->InactiveRecordByInteger(5100, "RASE", "ISACTIV"));
  EXPECT_EQ(QueryInt("SELECT ISACTIV FROM RASE WHERE ID = 5100"), 0);
}

// ---- breed and bull imports ------------------------------------------------------------

using DeleteImports = DeleteFixture;

// The symbol decides whether a breed exists. The first record has another name but the known
// symbol HO, so the stored ID 6000 comes back; the second has the unknown symbol JE and gets a new
// row.
TEST_F(DeleteImports, BreedBySymbol) {
  Exec("INSERT INTO RASE (ID, DENUMIRE, SIMBOL_RASA, IDGLOBAL) VALUES (6000, 'Holstein', 'HO', 'r6000')");
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  TRasaRecord r;
  r.Denumire = "Alt nume";
  r.SimbolRasa = "HO";
  EXPECT_EQ(module->ImportRasa(tr, r), 6000);
  r.Denumire = "Jersey";
  r.CodRasa = "JE1";
  r.SimbolRasa = "JE";
  const int id = module->ImportRasa(tr, r);
  EXPECT_GE(id, 1);
  EXPECT_NE(id, 6000);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM RASE WHERE SIMBOL_RASA = 'JE'"), 0);  // not committed
  tr.Commit();
  // Two rows for the two symbols: the import of HO did not add a second one.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM RASE WHERE SIMBOL_RASA IN ('HO', 'JE')"), 2);
  EXPECT_EQ(
      QueryInt("SELECT ID FROM RASE WHERE SIMBOL_RASA = 'JE' AND DENUMIRE = 'Jersey' AND COD_RASA = 'JE1' "
               "AND IDGLOBAL > ''"),
      id);
}

// Takes one bull through three imports: creation with given IDs, an update of the same rows, and
// creation with IDs left at 0. Each runs in the test's transaction, which is committed before the
// rows are checked.
TEST_F(DeleteImports, BullAndItsAnimalCreatedThenUpdated) {
  // The owner of imported bulls is recognised by its global ID, not by a fixed row ID, so the test
  // looks it up the same way and uses the result in the check below.
  const int generic = QueryInt("SELECT ID FROM PROPRIETARI WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'");
  ASSERT_GE(generic, 0);
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  TTaurRecord t;
  t.IDTaur = 6101;
  t.IDAnimal = 6100;
  t.Nume = "Goliat";
  t.Matricol = "GOL1";
  t.CodAnimal = "DE123";
  t.IDRASA1 = 1015;
  t.PROCENT_RASA1 = 50;
  t.IDRASA2 = 1009;
  t.PROCENT_RASA2 = 50;
  // A breed ID of 0 means an empty slot and has to be stored as null, not as a reference to breed
  // 0.
  t.IDRASA3 = 0;
  EXPECT_EQ(module->ImportUpdateTaur(tr, t), 6101);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI WHERE ID = 6101"), 0);  // not committed
  tr.Commit();
  // A missing animal: a male under the generic owner; slot 3 at 0 is null.
  EXPECT_EQ(
      QueryInt(
          "SELECT COUNT(*) FROM ANIMALE WHERE ID = 6100 AND TYPEOF = 4 AND IDPROPRIETAR = " + N(generic) +
          " AND NUME = 'Goliat' AND MATRICOL = 'GOL1' AND COD_ANIMAL = 'DE123' AND IDRASA1 = 1015 AND "
          "PROCENT_RASA1 = 50 AND IDRASA2 = 1009 AND PROCENT_RASA2 = 50 AND IDRASA3 IS NULL AND "
          "IDRASA4 IS NULL AND IDGLOBAL > ''"),
      1);
  // Its breed text, as the register shows it.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 6100 AND RASA_DENUMIRE STARTING WITH 'Metis G1: 50%'"),
            1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI WHERE ID = 6101 AND IDANIMAL = 6100 AND RANK = 0 AND "
                     "OTHER_INFO = '' AND IDGLOBAL > ''"),
            1);

  // Existing rows are updated in place; the owner stays.
  Exec("UPDATE ANIMALE SET IDPROPRIETAR = NULL WHERE ID = 6100");
  // Values an import does not carry. The check after the second import expects 0 and an empty text
  // again, so an update resets both columns and does not keep what was there.
  Exec("UPDATE TAURI SET RANK = 7, OTHER_INFO = 'x' WHERE ID = 6101");
  t.Nume = "Goliat II";
  // Moves the second half from slot 2 to slot 3. Slot 2 held breed 1009 after the first import, so
  // this checks that an update clears a slot as well as filling one.
  t.IDRASA2 = 0;
  t.IDRASA3 = 1003;
  t.PROCENT_RASA3 = 50;
  tr.StartTransaction();
  EXPECT_EQ(module->ImportUpdateTaur(tr, t), 6101);
  tr.Commit();
  EXPECT_EQ(
      QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 6100 AND NUME = 'Goliat II' AND IDPROPRIETAR IS NULL "
               "AND IDRASA2 IS NULL AND IDRASA3 = 1003"),
      1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI WHERE ID = 6101 AND RANK = 0 AND OTHER_INFO = ''"), 1);

  // Without IDs of its own the rows keep the generators' and stay linked.
  TTaurRecord n = t;
  // With both IDs at 0 the module has to take new ones. The code is changed too, so that the join
  // below finds this animal and not the one imported before.
  n.IDTaur = 0;
  n.IDAnimal = 0;
  n.CodAnimal = "DE124";
  tr.StartTransaction();
  const int idTaur = module->ImportUpdateTaur(tr, n);
  tr.Commit();
  EXPECT_GE(idTaur, 1);
  // The join finds a row only if the bull entry points at the animal created with it. A wrong or
  // missing link would give 0 even if both rows exist.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI T JOIN ANIMALE A ON A.ID = T.IDANIMAL WHERE T.ID = " +
                     N(idTaur) + " AND A.COD_ANIMAL = 'DE124' AND A.ID >= 1"),
            1);
}

// Both imports fail on a name that does not fit its column. The caller must get the error as an
// exception, see no message box and still have its transaction open to end as it chooses.
TEST_F(DeleteImports, AFailureReachesTheCallerUnshown) {
  const std::string tooLong(300, 'x');  // longer than any of the names' columns
  TRasaRecord breed;
  breed.Denumire = tooLong;
  breed.SimbolRasa = "NOU";
  TTaurRecord bull;
  bull.IDTaur = 6201;
  bull.IDAnimal = 6200;
  bull.Nume = tooLong;
  bull.CodAnimal = "DE6200";
  TdmMain& m = *module;
  // The name serves as the trace in the output, and the function lets one loop check both imports
  // under the same conditions.
  const std::vector<std::pair<const char*, std::function<void(TIB_Transaction&)>>> imports = {
      {"ImportRasa", [&](TIB_Transaction& tr) { m.ImportRasa(tr, breed); }},
      {"ImportUpdateTaur", [&](TIB_Transaction& tr) { m.ImportUpdateTaur(tr, bull); }},
  };
  for (const auto& [name, import] : imports) {
    SCOPED_TRACE(name);
    TIB_Transaction tr(&m.dbSource());
    tr.StartTransaction();
    // Only ENorvaError is caught. An error of another type would leave the test as an uncaught
    // exception and fail it, so the kind of error is part of what is checked.
    try {
      import(tr);
      ADD_FAILURE() << "no error raised";
    } catch (const ENorvaError& e) {
      EXPECT_STRNE(e.what(), "");
    }
    EXPECT_TRUE(shell->messages.Boxes().empty()) << MessagesText();
    // An import that rolled back by itself would take away the caller's choice, and with it
    // whatever else the caller had done in the same transaction.
    EXPECT_TRUE(tr.InTransaction());  // the caller's to end
    tr.Rollback();
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM RASE WHERE SIMBOL_RASA = 'NOU'"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 6200"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TAURI WHERE ID = 6201"), 0);
}

}  // namespace
}  // namespace bovaris::testing

namespace bovaris::testing {
namespace {

// ---- references without a foreign key ------------------------------------------------

// The references the delete checks itself are exactly those the database does
// not refuse by itself: each names an existing table and column with no
// foreign key, and its table is one the windows delete by ID.
TEST_F(DeleteRecords, ReferenceListMatchesTheStarterDatabase) {
  // Walks each deletable table and the references listed for it. The first check fails on a
  // misspelt or dropped column, and the second on a column that has since gained a foreign key, in
  // which case the entry can leave the list.
  for (const std::string& table : DeleteTableNames())
    for (const TSqlTableColumn& r : DeleteReferences(table)) {
      SCOPED_TRACE(table + " <- " + r.table + "." + r.column);
      EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" + r.table +
                         "' AND RDB$FIELD_NAME = '" + r.column + "'"),
                1);
      // The column is found through the index that backs the constraint, because the constraint
      // itself does not name its columns. Zero means the database would let the delete pass and
      // leave the reference hanging, so the module has to look.
      EXPECT_EQ(
          QueryInt("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS RC JOIN RDB$INDEX_SEGMENTS S ON "
                   "S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME WHERE RC.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND "
                   "RC.RDB$RELATION_NAME = '" +
                   r.table + "' AND S.RDB$FIELD_NAME = '" + r.column + "'"),
          0);
    }
  // Animals are not deleted by this route, so there is nothing to list for them.
  EXPECT_TRUE(DeleteReferences("ANIMALE").empty());
  // Rows that are deleted along with the main one need only exist as columns. Whether a foreign
  // key covers them does not matter here.
  for (const std::string& table : DeleteTableNames())
    for (const TSqlTableColumn& r : DeleteOwnedRows(table))
      EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" + r.table +
                         "' AND RDB$FIELD_NAME = '" + r.column + "'"),
                1)
          << table + " -> " + r.table + "." + r.column;
}

// Every integer ID column of the starter's tables is classified: a foreign
// key names its table itself; every other column is named below with the
// table its value names. A column that names a row of a table the windows
// delete by ID is covered by the delete's own reference check or as a row
// that goes with the deleted one. A new column that is not classified fails.
TEST_F(DeleteRecords, EveryIntegerIDColumnIsClassifiedAndEveryReferenceCovered) {
  // Links whose table depends on a kind column beside them; not checked.
  const std::string kByKind = "*";
  // Column name (or TABLE.COLUMN) -> the table its value names.
  const std::map<std::string, std::string> names = {
      // register and nomenclatures
      {"IDPROPRIETAR", "PROPRIETARI"},
      {"IDRASA", "RASE"},
      {"IDRASA1", "RASE"},
      {"IDRASA2", "RASE"},
      {"IDRASA3", "RASE"},
      {"IDRASA4", "RASE"},
      {"IDLOCALITATE", "LOCALITATI"},
      {"IDJUDET", "JUDETE"},
      {"IDCLASIFICARE1", "CLASIFICARE"},
      {"IDCLASIFICARE2", "CLASIFICARE"},
      {"IDCLASIFICARE3", "CLASIFICARE"},
      {"IDCLASIFICAREMASTER", "CLASIFICARE"},
      {"AFECTIUNI.IDCLASIFICARE", "CLASIFICAREAFECTIUNI"},
      {"MEDICAMENTE.IDCLASIFICARE", "CLASIFICAREMEDICAMENTE"},
      {"IDAFECTIUNE", "AFECTIUNI"},
      {"IDTRATAMENT", "TRATAMENTE"},
      {"IDMEDICAMENT", "MEDICAMENTE"},
      {"IDTAUR", "TAURI"},
      {"IDTAUR_1", "TAURI"},
      {"IDTAUR_2", "TAURI"},
      {"IDTAUR_3", "TAURI"},
      {"IDOPERATOR", "OPERATORI_AUTORIZATI"},
      {"IDOPERATOR_INSERT", "OPERATORI_AUTORIZATI"},
      {"IDOPERATOR_UPDATE", "OPERATORI_AUTORIZATI"},
      {"IDOPERATOR_INCEPUT", "OPERATORI_AUTORIZATI"},
      {"IDOPERATOR_SFARSIT", "OPERATORI_AUTORIZATI"},
      {"IDOA", "OPERATORI_AUTORIZATI"},
      {"IDPRODUS", "PRODUSE"},
      {"MEDICAMENTE.IDUM", "UNITATIMASURA"},
      {"PRODUSE.IDUM", "UNITATIMASURA"},
      {"IDFURNIZOR", "FURNIZORI"},
      {"IDRETETA", "RETETE_PRODUSE"},
      {"IDADMINISTRARE", "ADMINISTRARE_FURAJE"},
      {"IDLOT_LOCATIE", "LOTURI_ANIMALE"},
      {"IDLOT_FURAJARE", "LOTURI_ANIMALE"},
      {"LA_CONDITIONS.IDLOT", "LOTURI_ANIMALE"},
      {"ADMINISTRARE_FURAJE.IDLINK", "LOTURI_ANIMALE"},  // the plan's feeding group
      {"IDLOT_HAREM", "LOTURI_HAREM"},
      // medicine batches handed to exits and inventory shortfalls
      {"IESIRIITEMS_MEDICAMENTE_LOT.IDINTRARE_ITEM", "INTRARIITEMS_MEDICAMENTE"},
      {"INVENTARITEMS_MEDICAMENTE_LOT.IDINTRARE_ITEM", "INTRARIITEMS_MEDICAMENTE"},
      {"IESIRIITEMS_MEDICAMENTE_LOT.IDINVENTAR_ITEM", "INVENTARITEMS_MEDICAMENTE"},
      {"INVENTARITEMS_MEDICAMENTE_LOT.IDINVENTAR_ITEM", "INVENTARITEMS_MEDICAMENTE"},
      {"INVENTARITEMS_MEDICAMENTE_LOT.IDINV_ITEM", "INVENTARITEMS_MEDICAMENTE"},
      // rows of tables the windows never delete by ID
      {"IDANIMAL", "ANIMALE"},
      {"IDANIMAL1", "ANIMALE"},
      {"IDANIMAL2", "ANIMALE"},
      {"IDTATA", "ANIMALE"},
      {"IDPARENT", "ANIMALE_AFECTIUNI"},
      {"IDAATM", "ANIMALE_AFECTIUNI_TMED"},
      {"IDMONTA", "MONTE"},
      {"IDLACTATIE", "LACTATIE"},
      {"IDROLE", "(the operator's role number)"},
      {"IDUSER", "(the management user)"},
      {"IDUSER_CREATED", "(the management user)"},
      {"IDUSER_UPDATED", "(the management user)"},
      {"IDUSER_DELETED", "(the management user)"},
      {"IDUSER_CLOSED", "(the management user)"},
      {"IDSUPPLIER", "SUPPLIERS"},
      {"IDPRODUCT", "PRODUCTS"},
      {"IDFACTURA", "MANAGEMENT_IESIRI"},
      {"STACK_PRODUCTS.IDINTRARE", "MANAGEMENT_INTRARI"},
      {"STACK_PRODUCTS.IDINTRARE_ITEM", "MANAGEMENT_INTRARI_ITEMS"},
      {"MANAGEMENT_INTRARI_ITEMS.ID_DOCUMENT_SOURCE", "MANAGEMENT_IESIRI"},
      {"MANAGEMENT_INTRARI_ITEMS.ID_ITEM_SOURCE", "MANAGEMENT_IESIRI_ITEMS"},
      {"SIRUTA_ID", "(the official code of a place)"},
      {"SIRUTA_IDPARENT", "(the official code of a place)"},
      // by a kind column: the lactation's opening event (calving or
      // abortion), stock cards and stacks rebuilt from the documents, the
      // management documents of costs and stock queues
      {"LACTATIE.IDMASTEREVENT", kByKind},
      {"PRODUCTION_COST_SUMMARY_DOCS.IDDOCUMENT", kByKind},
      {"FACTURI_LINK.IDLINK", kByKind},
      {"FD_MATERIALSEMINAL_ITEMS.IDLINK", kByKind},
      {"FD_PRODUSE_ITEMS.IDLINK", kByKind},
      {"FISA_DEPOZIT_ITEMS.IDLINK", kByKind},
      {"FISA_DEPOZIT_ITEMS.IDLINK_ITEM", kByKind},
      {"MANAGEMENT_RGI.IDLINK", kByKind},
      {"MGC_ITEMS.IDLINK", kByKind},
      {"STACK_MATERIAL_SEMINAL.IDLINK", kByKind},
      {"STACK_PRODUSE.IDLINK", kByKind},
      {"STOCK_DIRTY_DOCUMENTS.IDLINK", kByKind},
      {"STOCK_PRODUCTS_ITEMS.IDLINK", kByKind},
      {"STOCK_PRODUCTS_ITEMS.IDLINK_ITEM", kByKind},
  };
  // Compares table and column together, since a column name such as IDTAUR occurs in several
  // tables and may be covered in one and not in another.
  auto listed = [](const std::vector<TSqlTableColumn>& aList, const std::string& aTable,
                   const std::string& aColumn) {
    for (const auto& r : aList)
      if (r.table == aTable && r.column == aColumn) return true;
    return false;
  };
  // Lists the integer columns of real tables whose name begins with ID or contains _ID, apart from
  // ID itself, each with the number of foreign keys on it. A reference column named differently is
  // not seen by this test, so new ones should keep to the pattern.
  auto columns = Open(
      "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME),\n"
      "  (SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS RC JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = "
      "RC.RDB$INDEX_NAME\n"
      "   WHERE RC.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND RC.RDB$RELATION_NAME = RF.RDB$RELATION_NAME\n"
      "     AND S.RDB$FIELD_NAME = RF.RDB$FIELD_NAME)\n"
      "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME\n"
      "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
      "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL AND F.RDB$FIELD_TYPE IN (7, 8, "
      "16)\n"
      "  AND RF.RDB$FIELD_NAME <> 'ID' AND (RF.RDB$FIELD_NAME STARTING WITH 'ID' OR RF.RDB$FIELD_NAME "
      "CONTAINING '_ID')");
  // Counts the columns that really reach the coverage check, so that the test cannot pass by
  // skipping them all.
  int checked = 0;
  std::set<std::string> uncovered, unclassified;
  for (auto& q = columns->q; !q.Eof(); q.Next()) {
    const std::string table = q.Fields()[0].AsString();
    const std::string column = q.Fields()[1].AsString();
    // Such a column needs no entry in the map above, even when its name would be found there.
    if (q.Fields()[2].AsInteger() > 0) continue;  // the database refuses by itself
    // The entry for one table comes first and the general one second. PRODUSE.IDUM is found at
    // once, while IDRASA3 in ANIMALE has no entry of its own and falls back to IDRASA3, which
    // names RASE.
    auto it = names.find(table + "." + column);
    if (it == names.end()) it = names.find(column);
    if (it == names.end()) {
      // Collected instead of failing on the spot, so that one run reports the complete list of
      // columns to classify.
      unclassified.insert(table + "." + column);
      continue;
    }
    const std::string& named = it->second;
    // Drops the links that depend on a kind column, the entries in brackets and the tables not
    // deleted by ID, since none of these is a deletable table. DeleteTableNames() must keep
    // returning the same list by reference, because begin and end come from separate calls.
    if (std::find(DeleteTableNames().begin(), DeleteTableNames().end(), named) == DeleteTableNames().end())
      continue;
    ++checked;
    // Either answer will do: the delete refuses because of the column, or it removes the rows that
    // hold it. Being in neither list means a delete could leave a dangling ID behind.
    if (!listed(DeleteReferences(named), table, column) && !listed(DeleteOwnedRows(named), table, column))
      uncovered.insert(named + " <- " + table + "." + column);
  }
  columns->q.Close();
  columns->tr.Commit();
  // If the catalogue query or the map lost most of its content, both sets would be empty and the
  // checks below would pass. This lower bound catches that.
  EXPECT_GT(checked, 40);
  const auto lines = [](const std::set<std::string>& aSet) {
    std::string out;
    for (const auto& u : aSet) out += u + "\n";
    return out;
  };
  EXPECT_TRUE(unclassified.empty()) << "not classified:\n" << lines(unclassified);
  EXPECT_TRUE(uncovered.empty()) << "not covered:\n" << lines(uncovered);
}

// The rows that only serve the deleted one go with it: a medicine's stock
// card, an operator's working rows.
TEST_F(DeleteRecords, RowsServingTheDeletedRowGoWithIt) {
  Exec("INSERT INTO MEDICAMENTE (ID, COD, DENUMIRE, IDGLOBAL) VALUES (7101, 'M7101', 'Med', 'm7101')");
  // The test does not insert this stock row; it appears with the medicine. The delete therefore
  // has to cope with it even for a medicine that was never used.
  ASSERT_EQ(QueryInt("SELECT COUNT(*) FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = 7101"), 1);
  Exec(
      "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES (7102, 'O', 'P', "
      "'o7102@f.ro', 'x', 'o7102')");
  Exec("INSERT INTO TEMP_TABLE (ID, IDOPERATOR) VALUES (7102, 7102)");
  EXPECT_TRUE(module->DeleteRecord("MEDICAMENTE", 7101)) << MessagesText();
  EXPECT_TRUE(module->DeleteRecord("OPERATORI_AUTORIZATI", 7102)) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = 7101"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TEMP_TABLE WHERE IDOPERATOR = 7102"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM MEDICAMENTE WHERE ID = 7101"), 0);

  // An inventory surplus handed to another inventory's shortfall: the batch
  // row naming it goes with it (the stock recompute writes them anew).
  Exec("INSERT INTO MEDICAMENTE (ID, COD, DENUMIRE, IDGLOBAL) VALUES (7103, 'M7103', 'Med', 'm7103')");
  Exec(
      "INSERT INTO INVENTAR_MEDICAMENTE (ID, IDOPERATOR, DATABEGIN, IDGLOBAL) VALUES (7103, 1, CURRENT_DATE, "
      "'im7103')");
  Exec(
      "INSERT INTO INVENTARITEMS_MEDICAMENTE (ID, IDINVENTAR, IDMEDICAMENT, SCRIPTIC, FAPTIC, IDGLOBAL) "
      "VALUES "
      "(7103, 7103, 7103, 1, 5, 'iim7103')");
  Exec(
      "INSERT INTO INVENTARITEMS_MEDICAMENTE (ID, IDINVENTAR, IDMEDICAMENT, SCRIPTIC, FAPTIC, IDGLOBAL) "
      "VALUES "
      "(7104, 7103, 7103, 5, 2, 'iim7104')");
  Exec(
      "INSERT INTO INVENTARITEMS_MEDICAMENTE_LOT (ID, IDMEDICAMENT, IDINV_ITEM, CANTITATE, IDINVENTAR_ITEM) "
      "VALUES (7103, 7103, 7104, 3, 7103)");
  EXPECT_TRUE(module->DeleteRecord("INVENTARITEMS_MEDICAMENTE", 7103)) << MessagesText();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INVENTARITEMS_MEDICAMENTE_LOT WHERE IDINVENTAR_ITEM = 7103"), 0);
  // Only the link goes. The line that received the units is a record of its own and stays.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INVENTARITEMS_MEDICAMENTE WHERE ID = 7104"), 1);
}

// Each case makes a row, adds one that names it, and expects a refusal in both forms of
// DeleteRecord. Once the use is removed the delete must pass, which proves that this reference
// alone was the obstacle. The message is the same whether the refusal comes from the database or
// from the module's own check.
TEST_F(DeleteRecords, ARowStillNamedElsewhereIsRefusedWithTheLinkedRecordsMessage) {
  const struct {
    const char* table;
    int id;
    const char* row;    // the row to delete
    const char* user;   // a row that names it
    const char* unuse;  // removes that use
  } cases[] = {
      {"PROPRIETARI", 7001, "INSERT INTO PROPRIETARI (ID, DENUMIRE, IDGLOBAL) VALUES (7001, 'F', 'p7001')",
       "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, IDGLOBAL) VALUES (7001, 7001, 1, 'a7001')",
       "DELETE FROM ANIMALE WHERE ID = 7001"},
      {"RASE", 7002, "INSERT INTO RASE (ID, DENUMIRE, IDGLOBAL) VALUES (7002, 'R', 'r7002')",
       "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, IDRASA3, IDGLOBAL) VALUES (7002, 1, 1, 7002, 'a7002')",
       "DELETE FROM ANIMALE WHERE ID = 7002"},
      {"AFECTIUNI", 7003,
       "INSERT INTO AFECTIUNI (ID, COD, DENUMIRE, IDGLOBAL) VALUES (7003, 'X', 'A', 'f7003')",
       "INSERT INTO ANIMALE_AFECTIUNI (ID, IDANIMAL, IDAFECTIUNE, TYPEOF, IDGLOBAL) VALUES (7003, 1, 7003, "
       "21, "
       "'aa7003')",
       "DELETE FROM ANIMALE_AFECTIUNI WHERE ID = 7003"},
      {"LOCALITATI", 7004, "INSERT INTO LOCALITATI (ID, NUME, IDGLOBAL) VALUES (7004, 'L', 'l7004')",
       "INSERT INTO PROPRIETARI (ID, DENUMIRE, IDLOCALITATE, IDGLOBAL) VALUES (7004, 'F', 7004, 'p7004')",
       "UPDATE PROPRIETARI SET IDLOCALITATE = NULL WHERE ID = 7004"},
      {"CLASIFICARE", 7005,
       "INSERT INTO CLASIFICARE (ID, DENUMIRE, IDGLOBAL) VALUES (7005, 'Master', 'c7005')",
       "INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (7006, 7005, 'Copil', "
       "'c7006')",
       "DELETE FROM CLASIFICARE WHERE ID = 7006"},
      {"OPERATORI_AUTORIZATI", 7007,
       "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDGLOBAL) VALUES (7007, 'O', "
       "'P', "
       "'o7007@f.ro', 'x', 'o7007')",
       "INSERT INTO INVENTAR_MEDICAMENTE (ID, IDOPERATOR, DATABEGIN, IDGLOBAL) VALUES (7007, 7007, "
       "CURRENT_DATE, 'im7007')",
       "DELETE FROM INVENTAR_MEDICAMENTE WHERE ID = 7007"},
      {"LOTURI_ANIMALE", 7008,
       "INSERT INTO LOTURI_ANIMALE (ID, NUME, TYPEOF, IDGLOBAL) VALUES (7008, 'Furajare', 2, 'la7008')",
       "INSERT INTO ADMINISTRARE_FURAJE (ID, IDRETETA, ISDEFAULT, IDLINK, TYPEOF_LINK, IDGLOBAL) VALUES "
       "(7008, 1, 0, "
       "7008, 2, 'af7008')",
       "DELETE FROM ADMINISTRARE_FURAJE WHERE ID = 7008"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    Exec(c.row);
    Exec(c.user);
    // The previous case leaves its refusal in the recorder, and the count of exactly one error
    // below would be wrong without this.
    shell->messages.Clear();
    EXPECT_FALSE(module->DeleteRecord(c.table, c.id));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(Errors()[0], kLegaturi)) << Errors()[0];
    EXPECT_EQ(QueryInt(std::string("SELECT COUNT(*) FROM ") + c.table + " WHERE ID = " + N(c.id)), 1);
    {
      TIB_Transaction tr(&module->dbSource());
      tr.StartTransaction();
      // The same refusal as an exception. The transaction is then rolled back, so it holds nothing
      // that could block the successful delete below, which runs in another one.
      EXPECT_THROW(module->DeleteRecord(tr, c.table, c.id), std::exception);
      tr.Rollback();
    }
    // Some uses are removed by deleting the row, but the locality's is removed by setting the
    // column to null. Owner 7004 thus stays in the database after its case.
    Exec(c.unuse);
    EXPECT_TRUE(module->DeleteRecord(c.table, c.id));
    EXPECT_EQ(QueryInt(std::string("SELECT COUNT(*) FROM ") + c.table + " WHERE ID = " + N(c.id)), 0);
  }
}

// An import that finds no generic owner must stop with an error that names the missing record,
// instead of storing a bull's animal with no owner.
TEST_F(DeleteImports, ABullIsNotImportedUnderAMissingGenericOwner) {
  // Works on a fresh database because the generic owner is about to be removed, and the other bull
  // import test depends on it. A failed set-up ends the test here, before the statements below
  // could touch the wrong database.
  ASSERT_NO_FATAL_FAILURE(SetUpModule(NewDatabase()));
  // Switched off first so that the trigger has no part in the delete on the next line.
  Exec("ALTER TRIGGER PROPRIETARI_BD INACTIVE");
  Exec("DELETE FROM PROPRIETARI WHERE IDGLOBAL = 'PROPRIETAR_GENERIC_12345'");
  TIB_Transaction tr(&module->dbSource());
  tr.StartTransaction();
  TTaurRecord t;
  t.IDTaur = 6201;
  t.IDAnimal = 6200;
  t.CodAnimal = "DE200";
  // Stays in place if the import raises nothing. The search below then fails and prints this text,
  // which tells a missing error apart from a wrongly worded one.
  std::string error = "(nothing raised)";
  try {
    module->ImportUpdateTaur(tr, t);
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("PROPRIETAR_GENERIC_12345"), std::string::npos) << error;
  tr.Rollback();
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ANIMALE WHERE ID = 6200"), 0);
}

}  // namespace
}  // namespace bovaris::testing
