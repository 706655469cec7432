// Triggers of the stock tables: semen cards marked dirty by documents and
// matings, the semen inventories' own sync flags, the medicine stock row,
// the single default feed administration and the combined triggers of the
// recipe and feeding tables.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/tests/farm_db_fixture.h"
#include "db/tests/stock_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::InsertStockBaseRows;
using bovaris::testing::Table;

namespace {

// Holds what the tests here share. The base rows go in from the constructor, which runs before any
// SetUp, so the derived fixtures below can override SetUp without calling this class and still
// find the base rows in place.
class StockTriggers : public FarmDbTest {
 protected:
  StockTriggers() { InsertStockBaseRows(db); }

  // Bulls whose card is marked dirty (ISDIRTY 1), in ID order, as "901,902".
  std::string DirtyCards() {
    // The sorted, comma-joined form lets a test compare the whole set with one literal: both cards
    // dirty give "901,902", none gives an empty string. A card whose ISDIRTY is NULL is not
    // listed, because NULL = 1 is not true in SQL.
    std::string out;
    for (const auto& row : db.Rows("SELECT IDTAUR FROM FD_MATERIALSEMINAL WHERE ISDIRTY = 1 ORDER BY IDTAUR"))
      out += (out.empty() ? "" : ",") + *row[0];
    return out;
  }
};

// ---------------------------------------------------------------------------
// Semen cards: closing or reopening a receipt or an inventory marks the cards
// of its bulls, a mating marks its bull's card, other changes mark nothing.

struct CardCase {
  // Becomes the last part of the test's name, so it must be unique in kCardCases and hold only
  // letters, digits or underscores, as GoogleTest demands.
  const char* name;
  std::vector<const char*> before;  // run, then every card is made clean
  // The one statement under test, run when every card is clean.
  const char* action;
  const char* dirty;  // bulls whose card is dirty afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CardCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because StockTriggers already derives from the
// GoogleTest base class; TestWithParam would bring that base in a second time.
class StockSemenCards : public StockTriggers, public ::testing::WithParamInterface<CardCase> {
 protected:
  // The receipt holds bull 901 and the inventory bull 902, so the card that turns dirty tells
  // which document the trigger followed.
  void SetUp() override {
    // Receipt 901 for bull 901, inventory 901 for bull 902, both open; a
    // mating of the cow with bull 901.
    const char* statements[] = {
        "INSERT INTO INTRARI_MATERIALSEMINAL (ID, NRFACTURA, DATAFACTURA, IDFURNIZOR, IDGLOBAL)"
        " VALUES (901, 'F1', '2024-03-01', 901, 'T_IMS_901')",
        "INSERT INTO INTRARIITEMS_MATERIALSEMINAL (IDINTRARE, IDTAUR, CANTITATE, PRET_ACHIZITIE, IDGLOBAL)"
        " VALUES (901, 901, 10, 5, 'T_IIMS_1')",
        "INSERT INTO INVENTAR_MATERIALSEMINAL (ID, NRINVENTAR, DATABEGIN, IDOPERATOR, IDGLOBAL)"
        " VALUES (901, 1, '2024-03-05', 901, 'T_INVMS_901')",
        "INSERT INTO INVENTARITEMS_MATERIALSEMINAL (IDINVENTAR, IDTAUR, SCRIPTIC, FAPTIC, IDGLOBAL)"
        " VALUES (901, 902, 4, 6, 'T_INVIMS_1')",
        "INSERT INTO MONTE (ID, IDANIMAL, IDTAUR, DATAMONTEI, IDOPERATOR, IDGLOBAL)"
        " VALUES (901, 901, 901, '2024-03-10', 901, 'T_M_901')",
    };
    // The order matters: each document goes in before the item row that names it.
    for (const char* sql : statements) db.Execute(sql);
    // The case's own statements build on the rows above, for example closing receipt 901 so that
    // the action can reopen it.
    for (const char* sql : GetParam().before) db.Execute(sql);
    // Must come last. The mating inserted above already marks the card of bull 901, and closing a
    // document in the before list marks cards too; those marks would otherwise be taken for the
    // effect of the action.
    db.Execute("UPDATE FD_MATERIALSEMINAL SET ISDIRTY = 0");
  }
};

TEST_P(StockSemenCards, MarksTheCardsOfTheBullsConcerned) {
  const CardCase& c = GetParam();
  // Stops the test here if a card is still dirty, since the comparison below would then prove
  // nothing about the action.
  ASSERT_EQ(DirtyCards(), "");
  db.Execute(c.action);
  // Compares the full list, so a card marked without reason fails the test just as a missing one
  // does.
  EXPECT_EQ(DirtyCards(), c.dirty);
}

// Serves both as an action and as a before step, so the reopening and editing cases start from the
// very statement that ReceiptClosed checks.
const char* kCloseReceipt = "UPDATE INTRARI_MATERIALSEMINAL SET DATAINCHIDERII = CURRENT_TIMESTAMP WHERE ID = 901";
// The inventory's counterpart, shared by InventoryClosed and InventoryReopened in the same way.
const char* kCloseInventory =
    "UPDATE INVENTAR_MATERIALSEMINAL SET DATAINCHIDERII = CURRENT_TIMESTAMP WHERE ID = 901";

// What counts is DATAINCHIDERII changing between NULL and a value: editing NRFACTURA marks nothing
// whether the receipt is open or closed. Receipt 902 is inserted already closed but has no items,
// so there is no bull to mark. Moving mating 901 from bull 901 to bull 902 concerns both the old
// and the new bull, hence "901,902", while changing only its date concerns bull 901 alone.
const CardCase kCardCases[] = {
    {"ReceiptClosed", {}, kCloseReceipt, "901"},
    {"ReceiptReopened", {kCloseReceipt}, "UPDATE INTRARI_MATERIALSEMINAL SET DATAINCHIDERII = NULL WHERE ID = 901",
     "901"},
    {"OpenReceiptEdited", {}, "UPDATE INTRARI_MATERIALSEMINAL SET NRFACTURA = 'F1/A' WHERE ID = 901", ""},
    {"ClosedReceiptEdited", {kCloseReceipt}, "UPDATE INTRARI_MATERIALSEMINAL SET NRFACTURA = 'F1/A' WHERE ID = 901",
     ""},
    {"ClosedReceiptInserted", {},
     "INSERT INTO INTRARI_MATERIALSEMINAL (ID, NRFACTURA, DATAFACTURA, DATAINCHIDERII, IDGLOBAL)"
     " VALUES (902, 'F2', '2024-03-02', CURRENT_TIMESTAMP, 'T_IMS_902')",
     ""},
    {"InventoryClosed", {}, kCloseInventory, "902"},
    {"InventoryReopened", {kCloseInventory},
     "UPDATE INVENTAR_MATERIALSEMINAL SET DATAINCHIDERII = NULL WHERE ID = 901", "902"},
    {"OpenInventoryEdited", {}, "UPDATE INVENTAR_MATERIALSEMINAL SET OTHER_INFO = 'numarat' WHERE ID = 901", ""},
    {"MatingInserted", {},
     "INSERT INTO MONTE (ID, IDANIMAL, IDTAUR, DATAMONTEI, IDOPERATOR, IDGLOBAL)"
     " VALUES (902, 901, 902, '2024-04-10', 901, 'T_M_902')",
     "902"},
    {"MatingUpdated", {}, "UPDATE MONTE SET DATAMONTEI = '2024-03-11' WHERE ID = 901", "901"},
    {"MatingMovedToAnotherBull", {}, "UPDATE MONTE SET IDTAUR = 902 WHERE ID = 901", "901,902"},
    {"MatingDeleted", {}, "DELETE FROM MONTE WHERE ID = 901", "901"},
};

// Names each test after its case, as in
// Stock/StockSemenCards.MarksTheCardsOfTheBullsConcerned/ReceiptClosed; without the lambda the
// cases would only be numbered.
INSTANTIATE_TEST_SUITE_P(Stock, StockSemenCards, ::testing::ValuesIn(kCardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A card whose ISDIRTY is NULL counts as clean and is marked too.
TEST_F(StockTriggers, CardWithoutDirtyValueIsMarked) {
  // NULL is the value a condition such as ISDIRTY = 0 or ISDIRTY <> 1 would miss, because both are
  // unknown for NULL and the card would stay unmarked.
  db.Execute("UPDATE FD_MATERIALSEMINAL SET ISDIRTY = NULL");
  db.Execute("INSERT INTO MONTE (ID, IDANIMAL, IDTAUR, DATAMONTEI, IDOPERATOR, IDGLOBAL)"
             " VALUES (901, 901, 902, '2024-03-10', 901, 'T_M_901')");
  // Card 901 keeps its NULL, which shows that the mating touched the card of its own bull 902 and
  // no other.
  EXPECT_EQ(db.Rows("SELECT IDTAUR, ISDIRTY FROM FD_MATERIALSEMINAL ORDER BY IDTAUR"),
            Table({{"901", nullptr}, {"902", "1"}}));
}

// A new bull starts with a stock row of 0 and a recomputed, clean card.
TEST_F(StockTriggers, NewBullGetsStockRowAndCard) {
  // The animal has ID 904 and the bull row below ID 903. The two differ on purpose of the checks:
  // rows found under 903 are keyed by TAURI.ID and not by the animal.
  db.Execute("INSERT INTO ANIMALE (ID, TYPEOF, COD_ANIMAL, MATRICOL, NUME, DATANASTERII, IDGLOBAL)"
             " VALUES (904, 4, 'DE0000000904', '000904', 'Taur C', '2016-01-01', 'T_A_904')");
  db.Execute("INSERT INTO TAURI (ID, IDANIMAL, TYPEOF, IDGLOBAL) VALUES (903, 904, 0, 'T_T_903')");
  // The stock row exists although nothing but the bull was inserted, so it can only come from the
  // triggers.
  EXPECT_EQ(db.Rows("SELECT IDTAUR, STOC FROM STOCURI_TAUR WHERE IDTAUR = 903"), Table({{"903", "0"}}));
  EXPECT_EQ(db.Rows("SELECT IDTAUR, ISDIRTY FROM FD_MATERIALSEMINAL WHERE IDTAUR = 903"),
            Table({{"903", "0"}}));
  // The bull has no receipt, inventory or mating yet, so its card has no lines.
  EXPECT_EQ(Count("FD_MATERIALSEMINAL_ITEMS", "IDTAUR = 903"), "0");
}

// ---------------------------------------------------------------------------
// Semen inventories reach the synchronisation only once closed.

TEST_F(StockTriggers, SemenInventoryBecomesDirtyWhenClosed) {
  // The inventory and item 901 pass ISDIRTY 1 while item 902 leaves it out; the first check below
  // expects 0 for all three, so the value passed in does not count.
  db.Execute("INSERT INTO INVENTAR_MATERIALSEMINAL (ID, NRINVENTAR, DATABEGIN, IDOPERATOR, ISDIRTY)"
             " VALUES (901, 1, '2024-03-05', 901, 1)");
  db.Execute("INSERT INTO INVENTARITEMS_MATERIALSEMINAL (ID, IDINVENTAR, IDTAUR, SCRIPTIC, FAPTIC, ISDIRTY)"
             " VALUES (901, 901, 901, 4, 4, 1)");
  db.Execute("INSERT INTO INVENTARITEMS_MATERIALSEMINAL (ID, IDINVENTAR, IDTAUR, SCRIPTIC, FAPTIC)"
             " VALUES (902, 901, 902, 0, 0)");
  // Reads the inventory and its items as one table. The row tagged 'H' is the inventory and sorts
  // after the numeric IDs, so the expected rows are item 901, item 902, then the inventory. The
  // identity is reduced to 1 or 0 because its generated value cannot be known beforehand.
  const char* state =
      "SELECT 'H', ISDIRTY, REC_VERSION, IIF(IDGLOBAL > '', 1, 0) FROM INVENTAR_MATERIALSEMINAL"
      " UNION ALL SELECT ID, ISDIRTY, REC_VERSION, IIF(IDGLOBAL > '', 1, 0) FROM INVENTARITEMS_MATERIALSEMINAL"
      " ORDER BY 1";
  // Inserted clean, whatever the writer sent, with a global identity.
  EXPECT_EQ(db.Rows(state), Table({{"901", "0", "0", "1"}, {"902", "0", "0", "1"}, {"H", "0", "0", "1"}}));

  // Counting while open changes nothing to send.
  db.Execute("UPDATE INVENTARITEMS_MATERIALSEMINAL SET FAPTIC = 5 WHERE ID = 901");
  // The inventory's own row is edited as well, since it and its items each carry a flag that could
  // be set too early.
  db.Execute("UPDATE INVENTAR_MATERIALSEMINAL SET OTHER_INFO = 'numarat' WHERE ID = 901");
  EXPECT_EQ(db.Rows(state), Table({{"901", "0", "0", "1"}, {"902", "0", "0", "1"}, {"H", "0", "0", "1"}}));

  // Closing makes the inventory and every item dirty.
  db.Execute(
      "UPDATE INVENTAR_MATERIALSEMINAL SET DATAINCHIDERII = CURRENT_TIMESTAMP WHERE ID = 901");
  // Only ISDIRTY moves from 0 to 1. REC_VERSION stays 0, so closing marks the rows for sending
  // without counting as a sending.
  EXPECT_EQ(db.Rows(state), Table({{"901", "1", "0", "1"}, {"902", "1", "0", "1"}, {"H", "1", "0", "1"}}));

  // Once sent (clean again), reopening and counting again send nothing; a
  // change of a closed inventory's item does.
  db.Execute("UPDATE INVENTAR_MATERIALSEMINAL SET ISDIRTY = 0, REC_VERSION = 3");
  // Plays the part of a finished sending. The inventory is still closed here, so this also shows
  // that an update which itself writes ISDIRTY = 0 is not turned back to 1. Version 3 differs from
  // the initial 0, so the later checks can see that it is kept.
  db.Execute("UPDATE INVENTARITEMS_MATERIALSEMINAL SET ISDIRTY = 0, REC_VERSION = 3");
  // Reopening has to precede the next count: with the inventory still closed, the change of FAPTIC
  // would mark item 901 dirty.
  db.Execute("UPDATE INVENTAR_MATERIALSEMINAL SET DATAINCHIDERII = NULL WHERE ID = 901");
  db.Execute("UPDATE INVENTARITEMS_MATERIALSEMINAL SET FAPTIC = 6 WHERE ID = 901");
  EXPECT_EQ(db.Rows(state), Table({{"901", "0", "3", "1"}, {"902", "0", "3", "1"}, {"H", "0", "3", "1"}}));
  db.Execute(
      "UPDATE INVENTAR_MATERIALSEMINAL SET DATAINCHIDERII = CURRENT_TIMESTAMP WHERE ID = 901");
  // Closing again has just marked all three rows, so the flags are cleared by hand. Whatever is
  // dirty after the next update then comes from that update alone.
  db.Execute("UPDATE INVENTAR_MATERIALSEMINAL SET ISDIRTY = 0");
  db.Execute("UPDATE INVENTARITEMS_MATERIALSEMINAL SET ISDIRTY = 0");
  db.Execute("UPDATE INVENTARITEMS_MATERIALSEMINAL SET PRET_ACHIZITIE = 4.5 WHERE ID = 902");
  // Only the changed item 902 is dirty. Neither its inventory nor item 901 follows, so a late
  // correction sends a single row.
  EXPECT_EQ(db.Rows(state), Table({{"901", "0", "3", "1"}, {"902", "1", "3", "1"}, {"H", "0", "3", "1"}}));
}

// ---------------------------------------------------------------------------
// Synchronised stock rows: a deleted row that reached the cloud is recorded
// for the synchronisation by its global identity.

struct SyncDeleteCase {
  // Used both to build the UPDATE and DELETE and as the TABLENAME expected in DELETEDRECORDS, so
  // it must be spelled exactly as the trigger writes it.
  const char* table;
  const char* parent;  // nullptr or a parent row to insert first
  // The identity is fixed because the test finds the row by it; the ID is left to the table.
  const char* insert;  // one row with IDGLOBAL 'T_SYNC'
};

void PrintTo(const SyncDeleteCase& c, std::ostream* os) { *os << c.table; }

// Needs no SetUp: the test inserts the parent rows itself, then the one row of its case.
class StockSyncDelete : public StockTriggers, public ::testing::WithParamInterface<SyncDeleteCase> {};

TEST_P(StockSyncDelete, SentRowIsRecordedWhenDeleted) {
  const SyncDeleteCase& c = GetParam();
  // These seven rows are parents for all cases, whether a case needs them or not. Their identities
  // differ from 'T_SYNC', so the update and delete below leave them alone even when the case's
  // table is one of these, as with MEDICAMENTE.
  db.Execute("INSERT INTO INTRARI_MATERIALSEMINAL (ID, NRFACTURA, IDGLOBAL) VALUES (901, 'F1', 'T_IMS')");
  db.Execute("INSERT INTO INVENTAR_MATERIALSEMINAL (ID, NRINVENTAR, IDGLOBAL) VALUES (901, 1, 'T_INVMS')");
  db.Execute("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM, IDGLOBAL) VALUES (901, 'Amoxicilina', 901, 'T_MED')");
  db.Execute("INSERT INTO INVENTAR_MEDICAMENTE (ID, NRINVENTAR, IDGLOBAL) VALUES (901, 1, 'T_INVM')");
  db.Execute("INSERT INTO IESIRI_MEDICAMENTE (ID, NRDOCUMENT, IDGLOBAL) VALUES (901, '', 'T_IM')");
  db.Execute("INSERT INTO PRODUSE (ID, DENUMIRE, IDGLOBAL) VALUES (901, 'Porumb', 'T_P')");
  db.Execute("INSERT INTO INTRARI_PRODUSE (ID, NRFACTURA, IDGLOBAL) VALUES (901, 'F2', 'T_IP')");

  // Only two cases need a further parent: the mating for IESIRIITEMS_MATERIALSEMINAL and the
  // receipt for INTRARIITEMS_MEDICAMENTE.
  if (c.parent != nullptr) db.Execute(c.parent);
  db.Execute(c.insert);
  // A version above 0 is what makes the row count as sent. It must be set before the delete,
  // because a row never sent leaves no record, as the feeding tables' test shows.
  db.Execute(std::string("UPDATE ") + c.table + " SET REC_VERSION = 5 WHERE IDGLOBAL = 'T_SYNC'");
  db.Execute(std::string("DELETE FROM ") + c.table + " WHERE IDGLOBAL = 'T_SYNC'");
  // Expects exactly one row, so a second trigger recording the same deletion would fail the test
  // too.
  EXPECT_EQ(db.Rows("SELECT TABLENAME FROM DELETEDRECORDS WHERE IDGLOBAL = 'T_SYNC'"), Table({{c.table}}));
}

// The 901 keys in these inserts point at the parents inserted by the test or by the case itself.
// INVENTAR_MATERIALSEMINAL uses number 2 because the parent inventory already has number 1.
const SyncDeleteCase kSyncDeletes[] = {
    {"INTRARIITEMS_MATERIALSEMINAL", nullptr,
     "INSERT INTO INTRARIITEMS_MATERIALSEMINAL (IDINTRARE, IDTAUR, CANTITATE, IDGLOBAL) VALUES (901, 901, 5, 'T_SYNC')"},
    {"INVENTARITEMS_MATERIALSEMINAL", nullptr,
     "INSERT INTO INVENTARITEMS_MATERIALSEMINAL (IDINVENTAR, IDTAUR, SCRIPTIC, FAPTIC, IDGLOBAL)"
     " VALUES (901, 901, 1, 1, 'T_SYNC')"},
    {"IESIRIITEMS_MATERIALSEMINAL",
     "INSERT INTO MONTE (ID, IDANIMAL, IDTAUR, DATAMONTEI, IDOPERATOR, IDGLOBAL)"
     " VALUES (901, 901, 901, '2024-03-10', 901, 'T_M')",
     "INSERT INTO IESIRIITEMS_MATERIALSEMINAL (IDMONTA, IDTAUR, CANTITATE, IDGLOBAL) VALUES (901, 901, 1, 'T_SYNC')"},
    {"INVENTAR_MATERIALSEMINAL", nullptr,
     "INSERT INTO INVENTAR_MATERIALSEMINAL (NRINVENTAR, IDGLOBAL) VALUES (2, 'T_SYNC')"},
    {"MEDICAMENTE", nullptr, "INSERT INTO MEDICAMENTE (DENUMIRE, IDUM, IDGLOBAL) VALUES ('Oxitetraciclina', 901, 'T_SYNC')"},
    {"INTRARIITEMS_MEDICAMENTE", "INSERT INTO INTRARI_MEDICAMENTE (ID, NRFACTURA, IDGLOBAL) VALUES (901, 'F3', 'T_IMED')",
     "INSERT INTO INTRARIITEMS_MEDICAMENTE (IDINTRARE, IDMEDICAMENT, CANTITATE, LOT, IDGLOBAL)"
     " VALUES (901, 901, 2.5, 'L1', 'T_SYNC')"},
    {"IESIRIITEMS_MEDICAMENTE", nullptr,
     "INSERT INTO IESIRIITEMS_MEDICAMENTE (IDIESIRE, IDAATM, IDMEDICAMENT, CANTITATE, IDGLOBAL)"
     " VALUES (901, 1, 901, 1, 'T_SYNC')"},
    {"INVENTARITEMS_MEDICAMENTE", nullptr,
     "INSERT INTO INVENTARITEMS_MEDICAMENTE (IDINVENTAR, IDMEDICAMENT, SCRIPTIC, FAPTIC, IDGLOBAL)"
     " VALUES (901, 901, 1, 1, 'T_SYNC')"},
    {"INTRARIITEMS_PRODUSE", nullptr,
     "INSERT INTO INTRARIITEMS_PRODUSE (IDINTRARE, IDPRODUS, CANTITATE, IDGLOBAL) VALUES (901, 901, 2.5, 'T_SYNC')"},
    {"CATEGORII_FURAJARE", nullptr, "INSERT INTO CATEGORII_FURAJARE (NUME, TYPEOF, IDGLOBAL) VALUES ('Vaci', 1, 'T_SYNC')"},
    {"ADMINISTRARE_FURAJE", nullptr, "INSERT INTO ADMINISTRARE_FURAJE (IDRETETA, ISDEFAULT, IDGLOBAL) VALUES (1, 0, 'T_SYNC')"},
};

// There is no name generator here, so the tests are numbered from 0 and PrintTo supplies the table
// name in the output.
INSTANTIATE_TEST_SUITE_P(Stock, StockSyncDelete, ::testing::ValuesIn(kSyncDeletes));

// ---------------------------------------------------------------------------
// Medicines

TEST_F(StockTriggers, NewMedicineGetsItsStockRowWithZero) {
  // Both inserts pass ID 0, so each medicine gets its key from the table. The stock row must carry
  // that new key, not the 0 that was passed, or the join below would not find it.
  db.Execute("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM, IDGLOBAL) VALUES (0, 'Amoxicilina', 901, 'a')");
  db.Execute("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM, IDGLOBAL) VALUES (0, 'Oxitetraciclina', 901, 'b')");
  EXPECT_EQ(db.Rows("SELECT M.DENUMIRE, S.STOC FROM MEDICAMENTE M"
                    " JOIN STOCURI_MEDICAMENTE S ON S.IDMEDICAMENT = M.ID ORDER BY M.ID"),
            Table({{"Amoxicilina", "0.000"}, {"Oxitetraciclina", "0.000"}}));
  // The join hides a stock row that belongs to no medicine; the plain count would reveal it.
  EXPECT_EQ(Count("STOCURI_MEDICAMENTE"), "2");
}

// ---------------------------------------------------------------------------
// Feed administrations: one default recipe at a time among the rows not
// deleted; a refused insert leaves nothing.

TEST_F(StockTriggers, SecondActiveDefaultAdministrationIsRefused) {
  const char* insertDefault = "INSERT INTO ADMINISTRARE_FURAJE (IDRETETA, ISDEFAULT) VALUES (1, 1)";
  // A lot row has ISDEFAULT 0 and names its lot through IDLINK and TYPEOF_LINK.
  const char* insertLot = "INSERT INTO ADMINISTRARE_FURAJE (IDRETETA, ISDEFAULT, IDLINK, TYPEOF_LINK) VALUES (2, 0, 5, 2)";
  // ErrorOf gives an empty text when the statement succeeds. The rest of the test needs this first
  // default, hence ASSERT.
  ASSERT_EQ(db.ErrorOf(insertDefault), "");
  // The insert names only IDRETETA and ISDEFAULT, so the dirty mark, version 0, the identity and
  // the insert stamp are all filled in by the database.
  EXPECT_EQ(db.Rows("SELECT ISDEFAULT, ISDIRTY, REC_VERSION, IIF(IDGLOBAL > '', 1, 0),"
                    " IIF(INSERT_TIMESTAMP IS NULL, 0, 1) FROM ADMINISTRARE_FURAJE"),
            Table({{"1", "1", "0", "1", "1"}}));

  const std::string error = db.ErrorOf(insertDefault);
  // Searches for parts of the text, because the server's message may carry more around the
  // exception's name and its wording.
  EXPECT_NE(error.find("ADMINISTRARE_ALREADY_DEFAULT"), std::string::npos) << error;
  EXPECT_NE(error.find("Eroare Tehnica! Exista deja definita o reteta implicita."), std::string::npos) << error;
  // Still the first row alone: the refused insert was undone completely.
  EXPECT_EQ(Count("ADMINISTRARE_FURAJE"), "1");

  // Lot administrations are never refused.
  EXPECT_EQ(db.ErrorOf(insertLot), "");
  // The same lot statement runs twice, so even two rows with the same recipe and link are
  // accepted.
  EXPECT_EQ(db.ErrorOf(insertLot), "");

  // Once the default is deleted (by date), a new default is accepted.
  db.Execute("UPDATE ADMINISTRARE_FURAJE SET DATASTERGERE = CURRENT_TIMESTAMP WHERE ISDEFAULT = 1");
  // The old row still has ISDEFAULT = 1, so this passes only if the check also looks at
  // DATASTERGERE.
  EXPECT_EQ(db.ErrorOf(insertDefault), "");
  // Two rows now have ISDEFAULT 1, but just one of them has no deletion date.
  EXPECT_EQ(Count("ADMINISTRARE_FURAJE", "ISDEFAULT = 1 AND DATASTERGERE IS NULL"), "1");
}

// ---------------------------------------------------------------------------
// Recipe, transformation and feeding tables: combined insert trigger, late
// dirty trigger, update stamp and the deletion record.

struct FeedRowCase {
  const char* table;
  // The test writes ID, ISDIRTY and IDGLOBAL into the column list itself; repeating one here would
  // make the INSERT invalid.
  const char* columns;  // without ID, ISDIRTY, REC_VERSION, IDGLOBAL
  // Matches columns by position and is pasted into the SQL as it stands, so text and dates bring
  // their own quotes.
  const char* values;
  // Must not set ISDIRTY or REC_VERSION, since the test checks what the triggers do with them.
  const char* change;   // SET clause of an ordinary update
};

void PrintTo(const FeedRowCase& c, std::ostream* os) { *os << c.table; }

// Runs one scenario over nine tables; the fixture supplies every parent row that their inserts
// refer to.
class StockFeedRows : public StockTriggers, public ::testing::WithParamInterface<FeedRowCase> {
 protected:
  void SetUp() override {
    // Ordered so that each row follows those it names: products, recipe, recipe history,
    // transformation, administration, feeding and last the feeding item, which points at four of
    // the others.
    const char* statements[] = {
        "INSERT INTO PRODUSE (ID, DENUMIRE, IDUM, RATIE, IDGLOBAL) VALUES (901, 'Porumb', 901, 1, 'T_P_901')",
        "INSERT INTO PRODUSE (ID, DENUMIRE, IDUM, RATIE, IDGLOBAL) VALUES (902, 'Mix vaci', 901, 1, 'T_P_902')",
        "INSERT INTO PRODUSE (ID, DENUMIRE, IDUM, RATIE, IDGLOBAL) VALUES (903, 'Mix vitei', 901, 1, 'T_P_903')",
        "INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE)"
        " VALUES (901, 902, 'T_RP_901', 901, 901)",
        "INSERT INTO RETETE_PRODUSE_HISTORY (ID, IDRETETA, IDPRODUS, UNIT_WEIGHT, RETETA_VERSION, IDGLOBAL,"
        " IDOPERATOR_INSERT, IDOPERATOR_UPDATE) VALUES (901, 901, 902, 3, 1, 'T_RPH_901', 901, 901)",
        "INSERT INTO RETETE_TRANSFORMARI (ID, NAME, QTY_RATII, EVENT_DATE, IDGLOBAL, IDOPERATOR_INSERT,"
        " IDOPERATOR_UPDATE) VALUES (901, 'Mix vaci', 10, '2024-03-05', 'T_RT_901', 901, 901)",
        "INSERT INTO ADMINISTRARE_FURAJE (ID, IDRETETA, ISDEFAULT, IDGLOBAL) VALUES (901, 901, 1, 'T_AF_901')",
        "INSERT INTO FURAJARE_EFECTIVA (ID, EVENT_DATE, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE)"
        " VALUES (901, '2024-03-04', 'T_FE_901', 901, 901)",
        "INSERT INTO FURAJARE_EFECTIVA_ITEMS (ID, IDFURAJARE, IDADMINISTRARE, IDRETETA, IDRETETA_HISTORY,"
        " COUNT_ANIMALE, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE)"
        " VALUES (901, 901, 901, 901, 901, 1, 'T_FEI_901', 901, 901)",
    };
    for (const char* sql : statements) db.Execute(sql);
  }

  // Returns std::string and not const char*, so that the + chains in the test join text.
  std::string TableName() const { return GetParam().table; }
};

TEST_P(StockFeedRows, InsertUpdateAndDeleteFollowTheRowConvention) {
  const FeedRowCase& c = GetParam();
  // GEN_ID with a step of 0 reads the generator without advancing it, and RDB$DATABASE serves as a
  // table of one row.
  const std::string gen = "SELECT GEN_ID(" + TableName() + "_GEN, 0) FROM RDB$DATABASE";
  const long start = std::stol(*db.Scalar(gen));

  // The writer supplies IDGLOBAL; ID 0 becomes the next key; the row is dirty
  // and never sent whatever the writer passes, and stamped.
  db.Execute("INSERT INTO " + TableName() + " (ID, ISDIRTY, IDGLOBAL, " + c.columns +
             ") VALUES (0, 0, 'T_NEW', " + c.values + ")");
  // Nothing else draws from this generator between the reading and the insert: if it stood at 7,
  // the new row has ID 8.
  const std::string id = std::to_string(start + 1);
  // ISDIRTY is 1 although the insert passed 0. UPDATE_TIMESTAMP is still NULL, so the later check
  // of it proves that the update set it.
  EXPECT_EQ(db.Rows("SELECT ISDIRTY, REC_VERSION, IIF(INSERT_TIMESTAMP IS NULL, 0, 1),"
                    " IIF(UPDATE_TIMESTAMP IS NULL, 0, 1) FROM " +
                    TableName() + " WHERE ID = " + id),
            Table({{"1", "0", "1", "0"}}));
  // Unlike ADMINISTRARE_FURAJE, these tables do not make up an identity: leaving it out is an
  // error that names the column.
  const std::string refused =
      db.ErrorOf("INSERT INTO " + TableName() + " (" + c.columns + ") VALUES (" + c.values + ")");
  EXPECT_NE(refused.find("IDGLOBAL"), std::string::npos) << refused;

  // Sent: the version first, then the row marked clean (a dirty row keeps
  // what the update writes). An ordinary change makes it dirty again and
  // stamps it.
  db.Execute("UPDATE " + TableName() + " SET REC_VERSION = 4 WHERE ID = " + id);
  // Writing the version does not clean the row, which is why sending takes a second update.
  EXPECT_EQ(*db.Scalar("SELECT ISDIRTY FROM " + TableName() + " WHERE ID = " + id), "1");
  db.Execute("UPDATE " + TableName() + " SET ISDIRTY = 0 WHERE ID = " + id);
  EXPECT_EQ(db.Rows("SELECT ISDIRTY, REC_VERSION FROM " + TableName() + " WHERE ID = " + id),
            Table({{"0", "4"}}));
  db.Execute("UPDATE " + TableName() + " SET " + c.change + " WHERE ID = " + id);
  // The change sets ISDIRTY back to 1 but leaves version 4, so the row still counts as sent when
  // it is deleted below.
  EXPECT_EQ(db.Rows("SELECT ISDIRTY, REC_VERSION, IIF(UPDATE_TIMESTAMP IS NULL, 0, 1) FROM " + TableName() +
                    " WHERE ID = " + id),
            Table({{"1", "4", "1"}}));

  // Deleting a sent row records it for the synchronisation; a row never sent
  // leaves no record.
  db.Execute("DELETE FROM " + TableName() + " WHERE ID = " + id);
  // An ID other than 0 is kept, so the delete can name 5000 directly. The row is never given a
  // version and so stays at 0.
  db.Execute("INSERT INTO " + TableName() + " (ID, IDGLOBAL, " + std::string(c.columns) +
             ") VALUES (5000, 'T_LOCAL', " + c.values + ")");
  db.Execute("DELETE FROM " + TableName() + " WHERE ID = 5000");
  // STARTING WITH takes the underscore literally, where LIKE would treat it as a wildcard. The
  // filter covers both 'T_NEW' and 'T_LOCAL', so the single expected row also proves that the
  // unsent one left nothing.
  EXPECT_EQ(db.Rows("SELECT TABLENAME, IDGLOBAL FROM DELETEDRECORDS WHERE IDGLOBAL STARTING WITH 'T_'"),
            Table({{c.table, "T_NEW"}}));
}

// The keys 901 to 903 are the rows from SetUp. The history case uses RETETA_VERSION 2 because
// SetUp already stored version 1 of recipe 901. The last table's change rewrites the operator, as
// its other listed columns are all references.
const FeedRowCase kFeedRows[] = {
    {"RETETE_PRODUSE", "IDPRODUS, UNIT_WEIGHT, IDOPERATOR_INSERT, IDOPERATOR_UPDATE", "903, 0, 901, 901",
     "ISPUBLISHED = 1"},
    {"RETETE_PRODUSE_ITEMS", "IDRETETA, IDPRODUS, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
     "901, 901, 2, 901, 901", "QTY = 3"},
    {"RETETE_PRODUSE_HISTORY",
     "IDRETETA, IDPRODUS, UNIT_WEIGHT, RETETA_VERSION, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
     "901, 902, 3, 2, 901, 901", "UNIT_WEIGHT = 4"},
    {"RPI_HISTORY", "IDRETETA, IDPRODUS, IDRPH, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
     "901, 901, 901, 3, 901, 901", "QTY = 4"},
    {"RETETE_TRANSFORMARI", "NAME, QTY_RATII, EVENT_DATE, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
     "'Mix vaci', 5, '2024-03-06', 901, 901", "QTY_RATII = 6"},
    {"RETETE_TRANSFORMARI_ITEMS",
     "IDTRANSFORMARE, TYPEOF, IDPRODUS, QTY, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
     "901, 2, 901, 20, 901, 901", "QTY = 21"},
    {"FURAJARE_EFECTIVA", "EVENT_DATE, IDOPERATOR_INSERT, IDOPERATOR_UPDATE", "'2024-03-05', 901, 901",
     "EVENT_DATE = '2024-03-06'"},
    {"FURAJARE_EFECTIVA_ITEMS",
     "IDFURAJARE, IDADMINISTRARE, IDRETETA, IDRETETA_HISTORY, COUNT_ANIMALE, IDOPERATOR_INSERT, "
     "IDOPERATOR_UPDATE",
     "901, 901, 901, 901, 12, 901, 901", "COUNT_ANIMALE = 13"},
    {"FURAJARE_EFECTIVA_ANIMALE", "IDFEI, IDRETETA, IDANIMAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
     "901, 901, 901, 901, 901", "IDOPERATOR_UPDATE = 902"},
};

INSTANTIATE_TEST_SUITE_P(Stock, StockFeedRows, ::testing::ValuesIn(kFeedRows));

// The stock tables carry exactly the triggers their structure gives them:
// no generic sync trigger doubles the combined ones of the feeding tables.
TEST_F(StockTriggers, TablesWithTheirOwnTriggerSetHaveNoOther) {
  // Trigger names are listed in full because they cannot be derived from the table: the lot
  // table's three use shortened forms of its name.
  const std::vector<std::pair<std::string, std::set<std::string>>> expected = {
      {"RETETE_PRODUSE", {"RETETE_PRODUSE_BI", "RETETE_PRODUSE_BD", "RETETE_PRODUSE_DIRTY", "RETETE_PRODUSE_UT"}},
      {"FURAJARE_EFECTIVA_ANIMALE",
       {"FURAJARE_EFECTIVA_ANIMALE_BI", "FURAJARE_EFECTIVA_ANIMALE_BD", "FURAJARE_EFECTIVA_ANIMALE_DIRTY",
        "FURAJARE_EFECTIVA_ANIMALE_UT"}},
      {"FD_MATERIALSEMINAL", {"FD_MATERIALSEMINAL_BI"}},
      {"STACK_PRODUSE", {"STACK_PRODUSE_BI"}},
      {"INVENTARITEMS_MEDICAMENTE_LOT",
       {"INVITEMS_MEDICAMENTE_LOT_BI", "INVENTARITEMS_MEDICAMENTE_L_IT", "INVENTARITEMS_MEDICAMENTE_L_UT"}},
  };
  for (const auto& [table, triggers] : expected) {
    std::set<std::string> found;
    // TRIM is needed because system names may come back padded with blanks and would then match no
    // expected name. COALESCE counts a NULL system flag as a user trigger.
    for (const auto& row : db.Rows("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = '" +
                                   table + "' AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
      found.insert(*row[0]);
    // Comparing sets catches a missing trigger as well as an extra one, and EXPECT lets the
    // remaining tables be checked after a failure.
    EXPECT_EQ(found, triggers) << table;
  }
}

}  // namespace
