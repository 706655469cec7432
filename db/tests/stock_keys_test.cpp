// Keys of the stock tables: foreign keys refuse orphans and deletes by their
// names, cascades, checks and unique indexes refuse without writing anything,
// key triggers draw from the right (sometimes shared) generators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/tests/farm_db_fixture.h"
#include "db/tests/stock_fixture.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::InsertStockBaseRows;
using bovaris::testing::Table;

namespace {

class StockKeys : public FarmDbTest {
 protected:
  // The base class is constructed first, so db can already be used here. GoogleTest builds a new
  // fixture object for each test, so the base rows are inserted again for each one.
  StockKeys() { InsertStockBaseRows(db); }

  // Documents the orphan cases hang on: an open receipt, inventory and
  // mating for the bulls, a medicine with its documents, a product with a
  // recipe, one published version and a feeding day with one line.
  void InsertDocuments() {
    // The order matters because later rows refer to earlier ones: the recipe needs both products,
    // the version needs the recipe, and the feeding line needs the day, the administration, the
    // recipe and the version. The mating uses bull 902 on purpose, which leaves bull 901 free of
    // documents for the bull delete tests. Ids are written out so that the cases below can name
    // 901 directly.
    const char* statements[] = {
        "INSERT INTO INTRARI_MATERIALSEMINAL (ID, NRFACTURA, DATAFACTURA, IDFURNIZOR, IDGLOBAL)"
        " VALUES (901, 'F1', '2024-03-01', 901, 'T_IMS_901')",
        "INSERT INTO INVENTAR_MATERIALSEMINAL (ID, NRINVENTAR, DATABEGIN, IDOPERATOR, IDGLOBAL)"
        " VALUES (901, 1, '2024-03-05', 901, 'T_INVMS_901')",
        "INSERT INTO MONTE (ID, IDANIMAL, IDTAUR, DATAMONTEI, IDOPERATOR, IDGLOBAL)"
        " VALUES (901, 901, 902, '2024-03-10', 901, 'T_M_901')",
        "INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM, IDCLASIFICARE, IDGLOBAL)"
        " VALUES (901, 'Amoxicilina', 901, 901, 'T_MED_901')",
        "INSERT INTO IESIRI_MEDICAMENTE (ID, DATAIESIRE, NRDOCUMENT, DATAINCHIDERII, IDGLOBAL)"
        " VALUES (901, '2024-03-02', '', '2024-03-02', 'T_IM_901')",
        "INSERT INTO IESIRIITEMS_MEDICAMENTE (ID, IDIESIRE, IDAATM, IDMEDICAMENT, CANTITATE, IDGLOBAL)"
        " VALUES (901, 901, 77, 901, 2.5, 'T_IIM_901')",
        "INSERT INTO INVENTAR_MEDICAMENTE (ID, NRINVENTAR, DATABEGIN, IDOPERATOR, IDGLOBAL)"
        " VALUES (901, 1, '2024-03-03', 901, 'T_INVM_901')",
        "INSERT INTO INVENTARITEMS_MEDICAMENTE (ID, IDINVENTAR, IDMEDICAMENT, SCRIPTIC, FAPTIC, IDGLOBAL)"
        " VALUES (901, 901, 901, 5, 3, 'T_INVIM_901')",
        "INSERT INTO PRODUSE (ID, DENUMIRE, IDUM, RATIE, IDGLOBAL) VALUES (901, 'Porumb', 901, 1, 'T_P_901')",
        "INSERT INTO PRODUSE (ID, DENUMIRE, IDUM, RATIE, IDGLOBAL) VALUES (902, 'Mix vaci', 901, 1, 'T_P_902')",
        "INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, UNIT_WEIGHT, ISPUBLISHED, IDGLOBAL, IDOPERATOR_INSERT,"
        " IDOPERATOR_UPDATE) VALUES (901, 902, 3, 1, 'T_RP_901', 901, 901)",
        "INSERT INTO RETETE_PRODUSE_ITEMS (ID, IDRETETA, IDPRODUS, QTY, IDGLOBAL, IDOPERATOR_INSERT,"
        " IDOPERATOR_UPDATE) VALUES (901, 901, 901, 3, 'T_RPI_901', 901, 901)",
        "INSERT INTO ADMINISTRARE_FURAJE (ID, IDRETETA, ISDEFAULT, IDGLOBAL) VALUES (901, 901, 1, 'T_AF_901')",
        "INSERT INTO FURAJARE_EFECTIVA (ID, EVENT_DATE, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE)"
        " VALUES (901, '2024-03-04', 'T_FE_901', 901, 901)",
        "INSERT INTO RETETE_PRODUSE_HISTORY (ID, IDRETETA, IDPRODUS, UNIT_WEIGHT, RETETA_VERSION, IDGLOBAL,"
        " IDOPERATOR_INSERT, IDOPERATOR_UPDATE) VALUES (901, 901, 902, 3, 1, 'T_RPH_901', 901, 901)",
        "INSERT INTO FURAJARE_EFECTIVA_ITEMS (ID, IDFURAJARE, IDADMINISTRARE, IDRETETA, IDRETETA_HISTORY,"
        " COUNT_ANIMALE, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE)"
        " VALUES (901, 901, 901, 901, 901, 1, 'T_FEI_901', 901, 901)",
    };
    for (const char* sql : statements) db.Execute(sql);
  }
};

// ---------------------------------------------------------------------------
// Orphans are refused by the named foreign key, and nothing is written.

struct OrphanCase {
  // The key that must refuse the insert, written without quotes; the test adds them before
  // searching the error text.
  const char* constraint;
  // The table the insert aims at, counted before and after the attempt.
  const char* table;
  const char* insert;
};

// GoogleTest finds this overload through the argument's type and uses it to show a failing case by
// its key name instead of as raw bytes.
void PrintTo(const OrphanCase& c, std::ostream* os) { *os << c.constraint; }

// StockKeys already brings in the GoogleTest base class, so only the parameter interface is added.
// TestWithParam would bring in a second copy of that base.
class StockOrphans : public StockKeys, public ::testing::WithParamInterface<OrphanCase> {};

TEST_P(StockOrphans, RefusedByNamedForeignKey) {
  const OrphanCase& c = GetParam();
  InsertDocuments();
  // The count is taken after InsertDocuments because that call already fills some of these tables,
  // such as MEDICAMENTE. The test therefore compares with this number and not with zero.
  const std::string before = Count(c.table);
  const std::string error = db.ErrorOf(c.insert);
  EXPECT_NE(error.find("FOREIGN KEY"), std::string::npos) << error;
  // The quotes are part of the search, so a key whose name merely begins with the expected one
  // does not match: "FK_II_MEDICAMENTE_LOT_1" is not found inside a longer name such as
  // "FK_II_MEDICAMENTE_LOT_10".
  EXPECT_NE(error.find(std::string("\"") + c.constraint + "\""), std::string::npos) << error;
  EXPECT_EQ(Count(c.table), before);
}

// Each case puts 999 in a single column, an id that neither the base rows nor InsertDocuments
// create, while the other links to test documents use 901. Keep it to one bad link per case: with
// two, either key could be the one reported. The first two cases show the pattern, with receipt
// 901 and bull 999, then receipt 999 and bull 901.
const OrphanCase kOrphans[] = {
    {"FK_INTRARIITEMS_MATERIAL_TAUR", "INTRARIITEMS_MATERIALSEMINAL",
     "INSERT INTO INTRARIITEMS_MATERIALSEMINAL (IDINTRARE, IDTAUR, CANTITATE, IDGLOBAL) VALUES (901, 999, 5, 'x')"},
    {"FK_INTRARIITEMS_MATERIAL_IMS", "INTRARIITEMS_MATERIALSEMINAL",
     "INSERT INTO INTRARIITEMS_MATERIALSEMINAL (IDINTRARE, IDTAUR, CANTITATE, IDGLOBAL) VALUES (999, 901, 5, 'x')"},
    {"FK_INVENTARITEMS_MS_TAURI", "INVENTARITEMS_MATERIALSEMINAL",
     "INSERT INTO INVENTARITEMS_MATERIALSEMINAL (IDINVENTAR, IDTAUR, SCRIPTIC, FAPTIC, IDGLOBAL)"
     " VALUES (901, 999, 1, 1, 'x')"},
    {"FK_IESIRIITEMS_MS_TAURI", "IESIRIITEMS_MATERIALSEMINAL",
     "INSERT INTO IESIRIITEMS_MATERIALSEMINAL (ID, IDMONTA, IDTAUR, CANTITATE, IDGLOBAL) VALUES (0, 901, 999, 1, 'x')"},
    {"FK_IESIRIITEMS_MS_MONTE", "IESIRIITEMS_MATERIALSEMINAL",
     "INSERT INTO IESIRIITEMS_MATERIALSEMINAL (ID, IDMONTA, IDTAUR, CANTITATE, IDGLOBAL) VALUES (0, 999, 901, 1, 'x')"},
    {"FK_SMS_TAURI", "STACK_MATERIAL_SEMINAL",
     "INSERT INTO STACK_MATERIAL_SEMINAL (IDTAUR, EVENT_DATE, TYPEOF, IDLINK, QTY, REMAIN)"
     " VALUES (999, '2024-03-01', 1, 901, 10, 10)"},
    {"FK_FDMSI_FDMS", "FD_MATERIALSEMINAL_ITEMS",
     "INSERT INTO FD_MATERIALSEMINAL_ITEMS (IDFISA, IDTAUR, EVENT_DATE, TYPEOF, IDLINK, QTY, STOCK)"
     " VALUES (999, 901, '2024-03-01', 1, 901, 10, 10)"},
    {"FK_MEDICAMENTE_UM", "MEDICAMENTE",
     "INSERT INTO MEDICAMENTE (DENUMIRE, IDUM, IDGLOBAL) VALUES ('Fara unitate', 999, 'x')"},
    {"FK_II_MEDICAMENTE_LOT_2", "IESIRIITEMS_MEDICAMENTE_LOT",
     "INSERT INTO IESIRIITEMS_MEDICAMENTE_LOT (IDMEDICAMENT, IDIESIRE_ITEM, CANTITATE) VALUES (901, 999, 1)"},
    {"FK_INVI_MEDICAMENTE_LOT_1", "INVENTARITEMS_MEDICAMENTE_LOT",
     "INSERT INTO INVENTARITEMS_MEDICAMENTE_LOT (IDMEDICAMENT, IDINV_ITEM, CANTITATE) VALUES (999, 901, 1)"},
    {"FK_INVENTAR_PRODUSE_O", "INVENTAR_PRODUSE",
     "INSERT INTO INVENTAR_PRODUSE (NRINVENTAR, DATABEGIN, IDOPERATOR, IDGLOBAL) VALUES (1, '2024-03-01', 999, 'x')"},
    {"FK_RP_PRODUSE", "RETETE_PRODUSE",
     "INSERT INTO RETETE_PRODUSE (IDPRODUS, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE) VALUES (999, 'x', 1, 1)"},
    {"FK_FEI_RPH", "FURAJARE_EFECTIVA_ITEMS",
     "INSERT INTO FURAJARE_EFECTIVA_ITEMS (IDFURAJARE, IDADMINISTRARE, IDRETETA, IDRETETA_HISTORY, COUNT_ANIMALE,"
     " IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE) VALUES (901, 901, 901, 999, 3, 'x', 1, 1)"},
    {"FK_FEA_ANIMALE", "FURAJARE_EFECTIVA_ANIMALE",
     "INSERT INTO FURAJARE_EFECTIVA_ANIMALE (IDFEI, IDRETETA, IDANIMAL, IDGLOBAL, IDOPERATOR_INSERT,"
     " IDOPERATOR_UPDATE) VALUES (901, 901, 999, 'x', 1, 1)"},
};

INSTANTIATE_TEST_SUITE_P(Stock, StockOrphans, ::testing::ValuesIn(kOrphans));

// ---------------------------------------------------------------------------
// Deleting a bull the way the bulls window does (its stack, card and stock
// rows first) succeeds for a bull without documents and is refused, naming
// the key, for a bull that a receipt, an inventory or a semen exit uses.

struct BullDocumentCase {
  // The key expected in the error when DeleteBull runs into the document.
  const char* constraint;
  const char* document;  // puts bull 901 on a document
};

void PrintTo(const BullDocumentCase& c, std::ostream* os) { *os << c.constraint; }

// This fixture serves a plain TEST_F as well as a TEST_P. GetParam has a value only in the TEST_P,
// so the shared helpers here must not call it.
class StockBullDelete : public StockKeys, public ::testing::WithParamInterface<BullDocumentCase> {
 protected:
  // The statements of the bull delete, in one transaction; the error of the
  // first failing one, "" when all ran (then committed).
  std::string DeleteBull(int id) {
    // The four stock tables are filtered by IDTAUR, while the bull itself is found by its own ID
    // in the last statement. Card lines are deleted before the card because FK_FDMSI_FDMS ties
    // them to it, and the bull goes last, once its stock rows no longer point at it.
    const std::string where = " WHERE IDTAUR = " + std::to_string(id);
    const std::vector<std::string> statements = {
        "DELETE FROM STACK_MATERIAL_SEMINAL" + where, "DELETE FROM FD_MATERIALSEMINAL_ITEMS" + where,
        "DELETE FROM FD_MATERIALSEMINAL" + where,     "DELETE FROM STOCURI_TAUR" + where,
        "DELETE FROM TAURI WHERE ID = " + std::to_string(id)};
    // With a transaction around all five statements, a refusal at the last one can still undo the
    // four before it. If each statement committed separately, a refused bull would remain without
    // its stock rows.
    db.Begin();
    for (const auto& sql : statements) {
      const std::string error = db.ErrorOf(sql);
      if (!error.empty()) {
        // Rolling back before returning restores the rows already deleted and closes the
        // transaction, so the caller's counts see the state from before the attempt.
        db.Rollback();
        return error;
      }
    }
    db.Commit();
    return "";
  }

  void InsertStockRowsOfBull901() {
    db.Execute("INSERT INTO STACK_MATERIAL_SEMINAL (IDTAUR, EVENT_DATE, TYPEOF, IDLINK, QTY, REMAIN)"
               " VALUES (901, '2024-03-01', 1, 901, 10, 10)");
    // The base rows do not set the card's ID, so the line looks it up through the bull. Without a
    // card for bull 901 the SELECT would yield nothing and no line would be inserted, with no
    // error raised.
    db.Execute("INSERT INTO FD_MATERIALSEMINAL_ITEMS (IDFISA, IDTAUR, EVENT_DATE, TYPEOF, IDLINK, QTY, STOCK)"
               " SELECT ID, 901, '2024-03-01', 1, 901, 10, 10 FROM FD_MATERIALSEMINAL WHERE IDTAUR = 901");
    // MATCHING (IDTAUR) sets the stock to 10 whether or not the bull already has a stock row, so
    // the bull ends up with a single row in either case.
    db.Execute("UPDATE OR INSERT INTO STOCURI_TAUR (IDTAUR, STOC) VALUES (901, 10) MATCHING (IDTAUR)");
  }
};

// Bull 901 can go because the only mating inserted belongs to bull 902. The card counted here
// comes from the base rows, the other stock rows from InsertStockRowsOfBull901.
TEST_F(StockBullDelete, BullWithoutDocumentsGoesWithItsStockRows) {
  InsertDocuments();
  InsertStockRowsOfBull901();
  EXPECT_EQ(DeleteBull(901), "");
  for (const char* table : {"STACK_MATERIAL_SEMINAL", "FD_MATERIALSEMINAL_ITEMS", "FD_MATERIALSEMINAL",
                            "STOCURI_TAUR"})
    EXPECT_EQ(Count(table, "IDTAUR = 901"), "0") << table;
  EXPECT_EQ(Count("TAURI", "ID = 901"), "0");
}

// The document is added last, on top of the same rows that the previous test deletes successfully,
// so it is the one difference that can cause the refusal. The counts of 1 afterwards depend on the
// rollback in DeleteBull.
TEST_P(StockBullDelete, BullOnADocumentIsKeptWithItsStockRows) {
  const BullDocumentCase& c = GetParam();
  InsertDocuments();
  InsertStockRowsOfBull901();
  db.Execute(c.document);
  const std::string error = DeleteBull(901);
  EXPECT_NE(error.find(std::string("\"") + c.constraint + "\""), std::string::npos) << error;
  EXPECT_EQ(Count("TAURI", "ID = 901"), "1");
  EXPECT_EQ(Count("STACK_MATERIAL_SEMINAL", "IDTAUR = 901"), "1");
  EXPECT_EQ(Count("FD_MATERIALSEMINAL_ITEMS", "IDTAUR = 901"), "1");
  EXPECT_EQ(Count("STOCURI_TAUR", "IDTAUR = 901"), "1");
}

// Each document line hangs on a parent from InsertDocuments: receipt 901, inventory 901 or mating
// 901. The bull is the only thing that ties it to the delete.
const BullDocumentCase kBullDocuments[] = {
    {"FK_INTRARIITEMS_MATERIAL_TAUR",
     "INSERT INTO INTRARIITEMS_MATERIALSEMINAL (IDINTRARE, IDTAUR, CANTITATE, IDGLOBAL) VALUES (901, 901, 5, 'x')"},
    {"FK_INVENTARITEMS_MS_TAURI",
     "INSERT INTO INVENTARITEMS_MATERIALSEMINAL (IDINVENTAR, IDTAUR, SCRIPTIC, FAPTIC, IDGLOBAL)"
     " VALUES (901, 901, 0, 2, 'x')"},
    // The mating itself belongs to bull 902; only its exit names bull 901.
    {"FK_IESIRIITEMS_MS_TAURI",
     "INSERT INTO IESIRIITEMS_MATERIALSEMINAL (ID, IDMONTA, IDTAUR, CANTITATE, IDGLOBAL) VALUES (0, 901, 901, 1, 'x')"},
};

INSTANTIATE_TEST_SUITE_P(Stock, StockBullDelete, ::testing::ValuesIn(kBullDocuments));

// ---------------------------------------------------------------------------
// Cascades

TEST_F(StockKeys, MedicineLotRowsGoWithTheirExitOrInventoryLine) {
  InsertDocuments();
  db.Execute("INSERT INTO IESIRIITEMS_MEDICAMENTE_LOT (IDMEDICAMENT, IDIESIRE_ITEM, CANTITATE, LOT)"
             " VALUES (901, 901, 1.5, 'L1')");
  db.Execute("INSERT INTO IESIRIITEMS_MEDICAMENTE_LOT (IDMEDICAMENT, IDIESIRE_ITEM, CANTITATE, LOT)"
             " VALUES (901, 901, 1, 'L2')");
  db.Execute("INSERT INTO INVENTARITEMS_MEDICAMENTE_LOT (IDMEDICAMENT, IDINV_ITEM, CANTITATE, LOT)"
             " VALUES (901, 901, 2, 'L1')");

  db.Execute("DELETE FROM IESIRIITEMS_MEDICAMENTE WHERE ID = 901");
  // The counts have no condition, so 0 means both exit lots are gone. The inventory lot must
  // survive this step, which shows that the cascade follows the exit line and not the medicine or
  // the lot name L1, which both sides share.
  EXPECT_EQ(Count("IESIRIITEMS_MEDICAMENTE_LOT"), "0");
  EXPECT_EQ(Count("INVENTARITEMS_MEDICAMENTE_LOT"), "1");

  db.Execute("DELETE FROM INVENTARITEMS_MEDICAMENTE WHERE ID = 901");
  EXPECT_EQ(Count("INVENTARITEMS_MEDICAMENTE_LOT"), "0");
}

// A medicine that a lot row still names cannot be deleted (the lot row names
// medicine 902 while its exit line names 901, so only the lot's key applies).
TEST_F(StockKeys, MedicineOfALotRowIsKept) {
  InsertDocuments();
  db.Execute("INSERT INTO MEDICAMENTE (ID, DENUMIRE, IDUM, IDGLOBAL) VALUES (902, 'Oxitetraciclina', 901, 'x')");
  db.Execute("INSERT INTO IESIRIITEMS_MEDICAMENTE_LOT (IDMEDICAMENT, IDIESIRE_ITEM, CANTITATE) VALUES (902, 901, 1)");
  // Inserting a medicine also creates its stock row. It is removed first so that the lot row is
  // what stands in the way of the delete.
  db.Execute("DELETE FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = 902");
  const std::string error = db.ErrorOf("DELETE FROM MEDICAMENTE WHERE ID = 902");
  EXPECT_NE(error.find("\"FK_II_MEDICAMENTE_LOT_1\""), std::string::npos) << error;
  EXPECT_EQ(Count("MEDICAMENTE", "ID = 902"), "1");

  // Once the lot row is gone the same delete must succeed, which proves that this row alone was
  // holding the medicine.
  db.Execute("DELETE FROM IESIRIITEMS_MEDICAMENTE_LOT");
  EXPECT_EQ(db.ErrorOf("DELETE FROM MEDICAMENTE WHERE ID = 902"), "");
}

// Deleting a recipe takes its ingredients along (each recorded for the
// synchronisation once it was sent), unless a published version refers to it.
TEST_F(StockKeys, RecipeDeleteCascadesToIngredientsUnlessPublished) {
  InsertDocuments();
  db.Execute("INSERT INTO PRODUSE (ID, DENUMIRE, IDGLOBAL) VALUES (903, 'Orz', 'T_P_903')");
  db.Execute("INSERT INTO PRODUSE (ID, DENUMIRE, IDGLOBAL) VALUES (904, 'Mix vitei', 'T_P_904')");
  db.Execute("INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE)"
             " VALUES (902, 904, 'T_RP_902', 901, 901)");
  // REC_VERSION 7 marks this ingredient as already sent. The next one leaves the column out and so
  // counts as known only locally.
  db.Execute("INSERT INTO RETETE_PRODUSE_ITEMS (IDRETETA, IDPRODUS, QTY, IDGLOBAL, REC_VERSION,"
             " IDOPERATOR_INSERT, IDOPERATOR_UPDATE) VALUES (902, 901, 2, 'T_RPI_SENT', 7, 901, 901)");
  db.Execute("INSERT INTO RETETE_PRODUSE_ITEMS (IDRETETA, IDPRODUS, QTY, IDGLOBAL,"
             " IDOPERATOR_INSERT, IDOPERATOR_UPDATE) VALUES (902, 903, 1, 'T_RPI_LOCAL', 901, 901)");

  db.Execute("DELETE FROM RETETE_PRODUSE WHERE ID = 902");
  EXPECT_EQ(Count("RETETE_PRODUSE_ITEMS", "IDRETETA = 902"), "0");
  // The prefix T_RP covers the recipe T_RP_902 and both ingredients, so a single expected row also
  // proves that the recipe and T_RPI_LOCAL, neither given a REC_VERSION, left no record.
  EXPECT_EQ(db.Rows("SELECT TABLENAME, IDGLOBAL FROM DELETEDRECORDS WHERE IDGLOBAL STARTING WITH 'T_RP' ORDER BY 2"),
            Table({{"RETETE_PRODUSE_ITEMS", "T_RPI_SENT"}}));

  // Recipe 901 has a published version: nothing of it is deleted.
  const std::string error = db.ErrorOf("DELETE FROM RETETE_PRODUSE WHERE ID = 901");
  // No particular key is expected here, because the administration, the version and the feeding
  // line from InsertDocuments all name recipe 901.
  EXPECT_NE(error.find("FOREIGN KEY"), std::string::npos) << error;
  EXPECT_EQ(Count("RETETE_PRODUSE", "ID = 901"), "1");
  // The ingredient must still be there too: a refused delete is undone as a whole, including
  // anything its cascade had already removed.
  EXPECT_EQ(Count("RETETE_PRODUSE_ITEMS", "IDRETETA = 901"), "1");
}

// ---------------------------------------------------------------------------
// Checks and unique indexes refuse the whole statement.

struct RefusalCase {
  const char* name;        // text the error names
  const char* statement;   // refused
  const char* state;       // query whose result must not change
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class StockRefusals : public StockKeys, public ::testing::WithParamInterface<RefusalCase> {};

// The error is searched for the bare name, without quotes, because the last case names a column
// and not a constraint. The state is compared as whole rows, since a partly applied UPDATE would
// change values but leave the row count as it was.
TEST_P(StockRefusals, NothingWritten) {
  const RefusalCase& c = GetParam();
  InsertDocuments();
  db.Execute("INSERT INTO STACK_MATERIAL_SEMINAL (ID, IDTAUR, EVENT_DATE, TYPEOF, IDLINK, QTY, REMAIN)"
             " VALUES (901, 901, '2024-03-01', 1, 901, 10, 10)");
  // This layer has only 3 left of 10, while the first still has all 10. That difference lets one
  // UPDATE succeed on one row and fail on the other.
  db.Execute("INSERT INTO STACK_MATERIAL_SEMINAL (ID, IDTAUR, EVENT_DATE, TYPEOF, IDLINK, QTY, REMAIN)"
             " VALUES (902, 901, '2024-03-02', 1, 902, 10, 3)");
  db.Execute("INSERT INTO STACK_PRODUSE (ID, IDPRODUS, EVENT_DATE, TYPEOF, IDLINK, QTY, REMAIN)"
             " VALUES (901, 901, '2024-03-01', 1, 901, 2.5, 2.5)");
  const auto before = db.Rows(c.state);
  const std::string error = db.ErrorOf(c.statement);
  EXPECT_NE(error.find(c.name), std::string::npos) << error;
  EXPECT_EQ(db.Rows(c.state), before);
}

// In the first case the layers would go from 10 to 5, which is allowed, and from 3 to -2, which is
// not; both must still read 10 and 3 afterwards. In the second, 2.5 - 2.6 gives -0.1. The unique
// cases repeat something already present: the medicine's stock row, the card of bull 901, the
// recipe of product 902 and ingredient 901 of recipe 901. The last leaves out IDOPERATOR_INSERT.
const RefusalCase kRefusals[] = {
    // Taking 5 straws from both layers: the second would go below 0.
    {"CHK_SMS_REMAIN", "UPDATE STACK_MATERIAL_SEMINAL SET REMAIN = REMAIN - 5 WHERE IDTAUR = 901",
     "SELECT ID, REMAIN FROM STACK_MATERIAL_SEMINAL ORDER BY ID"},
    {"CHK_SP_REMAIN", "UPDATE STACK_PRODUSE SET REMAIN = REMAIN - 2.6",
     "SELECT ID, QTY, REMAIN FROM STACK_PRODUSE ORDER BY ID"},
    // The medicine got its stock row when it was inserted.
    {"STOCURI_MEDICAMENTE_IDMED_UNQ", "INSERT INTO STOCURI_MEDICAMENTE (IDMEDICAMENT, STOC) VALUES (901, 3)",
     "SELECT IDMEDICAMENT, STOC FROM STOCURI_MEDICAMENTE ORDER BY ID"},
    {"FD_MATERIALSEMINAL_IDTAUR_UNQ", "INSERT INTO FD_MATERIALSEMINAL (IDTAUR) VALUES (901)",
     "SELECT IDTAUR, ISDIRTY FROM FD_MATERIALSEMINAL ORDER BY ID"},
    {"RETETE_PRODUSE_UNIQ",
     "INSERT INTO RETETE_PRODUSE (IDPRODUS, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE) VALUES (902, 'y', 1, 1)",
     "SELECT ID, IDPRODUS FROM RETETE_PRODUSE ORDER BY ID"},
    // The same ingredient twice in one recipe.
    {"RPI_UNIQ",
     "INSERT INTO RETETE_PRODUSE_ITEMS (IDRETETA, IDPRODUS, QTY, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE)"
     " VALUES (901, 901, 1, 'y', 1, 1)",
     "SELECT ID, IDPRODUS, QTY FROM RETETE_PRODUSE_ITEMS ORDER BY ID"},
    {"IDOPERATOR_INSERT",
     "INSERT INTO RETETE_TRANSFORMARI (NAME, QTY_RATII, EVENT_DATE, IDGLOBAL, IDOPERATOR_UPDATE)"
     " VALUES ('Mix vaci', 10, '2024-03-05', 'y', 1)",
     "SELECT COUNT(*) FROM RETETE_TRANSFORMARI"},
};

INSTANTIATE_TEST_SUITE_P(Stock, StockRefusals, ::testing::ValuesIn(kRefusals));

// Feed layers keep the decimals of the quantities they come from.
TEST_F(StockKeys, FeedLayersKeepDecimals) {
  InsertDocuments();
  db.Execute("INSERT INTO STACK_PRODUSE (IDPRODUS, EVENT_DATE, TYPEOF, IDLINK, QTY, REMAIN)"
             " VALUES (901, '2024-03-01', 1, 901, 2.5, 2.5)");
  db.Execute("UPDATE STACK_PRODUSE SET REMAIN = REMAIN - 1.75");
  // 2.5 - 1.75 leaves 0.75. Values are compared as text, so the three decimals of the columns are
  // part of the expectation; a column that rounded to whole numbers would fail here.
  EXPECT_EQ(db.Rows("SELECT QTY, REMAIN FROM STACK_PRODUSE"), Table({{"2.500", "0.750"}}));
}

// ---------------------------------------------------------------------------
// Key triggers: ID from the table's generator when NULL or 0, an explicit ID
// kept.

struct KeyCase {
  const char* table;
  const char* generator;
  const char* columns;  // without ID
  // SQL text in the same order as columns. It is pasted in as it stands, so an entry may also be a
  // subquery.
  const char* values;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.table; }

class StockKeyTriggers : public StockKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(StockKeyTriggers, IdFromGeneratorOrKept) {
  const KeyCase& c = GetParam();
  InsertDocuments();
  // GEN_ID with a step of 0 reads the generator without advancing it, and RDB$DATABASE holds a
  // single row, so the query returns one value.
  const std::string genValue = "SELECT GEN_ID(" + std::string(c.generator) + ", 0) FROM RDB$DATABASE";
  const long start = std::stol(*db.Scalar(genValue));
  // The order fixes the expected ids. If the generator stands at 10, NULL takes 11, 0 takes 12,
  // and 5000 is stored unchanged without drawing a number.
  for (const char* id : {"NULL", "0", "5000"}) {
    const std::string sql =
        std::string("INSERT INTO ") + c.table + " (ID, " + c.columns + ") VALUES (" + id + ", " + c.values + ")";
    // ASSERT stops at the first refused insert, since the generator and id checks below make sense
    // only when all three rows were written.
    ASSERT_EQ(db.ErrorOf(sql), "") << sql;
  }
  // Exactly two draws are expected: a third would mean the trigger also fired for the explicit id,
  // and fewer would point to a different generator.
  EXPECT_EQ(db.Scalar(genValue), std::to_string(start + 2));
  // The two drawn ids must not be in use already. A generator about to reach 901 would collide
  // with rows that InsertDocuments adds to some of these tables.
  EXPECT_EQ(Count(c.table, "ID IN (" + std::to_string(start + 1) + ", " + std::to_string(start + 2) +
                                        ", 5000)"),
            "3");
}

// The same values are inserted three times per case, so they must not repeat anything a unique
// index covers. INVENTARITEMS_MS_GEN is listed for two tables because semen and medicine inventory
// lines both draw from it. The card line finds its card with a subquery, as the base rows do not
// fix the card's ID.
const KeyCase kKeyCases[] = {
    {"INTRARIITEMS_MATERIALSEMINAL", "INTRARIITEMS_MATERIAL_GEN", "IDINTRARE, IDTAUR, CANTITATE, IDGLOBAL",
     "901, 901, 5, 'k'"},
    {"IESIRIITEMS_MATERIALSEMINAL", "IESIRIITEMS_MATERIAL_GEN", "IDMONTA, IDTAUR, CANTITATE, IDGLOBAL",
     "901, 902, 1, 'k'"},
    {"INVENTARITEMS_MATERIALSEMINAL", "INVENTARITEMS_MS_GEN", "IDINVENTAR, IDTAUR, SCRIPTIC, FAPTIC, IDGLOBAL",
     "901, 902, 1, 1, 'k'"},
    {"INVENTARITEMS_MEDICAMENTE", "INVENTARITEMS_MS_GEN", "IDINVENTAR, IDMEDICAMENT, SCRIPTIC, FAPTIC, IDGLOBAL",
     "901, 901, 1, 1, 'k'"},
    {"IESIRIITEMS_MEDICAMENTE", "IESIRIITEMS_MEDICAMENTE_GEN", "IDIESIRE, IDAATM, IDMEDICAMENT, CANTITATE, IDGLOBAL",
     "901, 78, 901, 1, 'k'"},
    {"IESIRIITEMS_MEDICAMENTE_LOT", "IESIRIITEMS_MEDICAMENTE_LOT_GEN", "IDMEDICAMENT, IDIESIRE_ITEM, CANTITATE",
     "901, 901, 0.5"},
    {"INVENTARITEMS_MEDICAMENTE_LOT", "INVITEMS_MEDICAMENTE_LOT_GEN", "IDMEDICAMENT, IDINV_ITEM, CANTITATE",
     "901, 901, 0.5"},
    {"STACK_MATERIAL_SEMINAL", "STACK_MATERIAL_SEMINAL_GEN", "IDTAUR, EVENT_DATE, TYPEOF, IDLINK, QTY, REMAIN",
     "901, '2024-03-01', 1, 901, 1, 1"},
    {"FD_MATERIALSEMINAL_ITEMS", "FD_MATERIALSEMINAL_ITEMS_GEN",
     "IDFISA, IDTAUR, EVENT_DATE, TYPEOF, IDLINK, QTY, STOCK",
     "(SELECT ID FROM FD_MATERIALSEMINAL WHERE IDTAUR = 901), 901, '2024-03-01', 1, 901, 1, 1"},
    {"RPI_HISTORY", "RPI_HISTORY_GEN", "IDRETETA, IDPRODUS, IDRPH, QTY, IDGLOBAL, IDOPERATOR_INSERT, IDOPERATOR_UPDATE",
     "901, 901, 901, 3, 'k', 901, 901"},
};

INSTANTIATE_TEST_SUITE_P(Stock, StockKeyTriggers, ::testing::ValuesIn(kKeyCases));

// Semen and medicine inventory lines share one sequence of ids.
TEST_F(StockKeys, InventoryLinesOfSemenAndMedicinesShareTheirGenerator) {
  InsertDocuments();
  // An ID of 0 makes the trigger draw a number, as NULL would. The semen line must come first,
  // because the check below expects the medicine line to hold the later number.
  db.Execute("INSERT INTO INVENTARITEMS_MATERIALSEMINAL (ID, IDINVENTAR, IDTAUR, SCRIPTIC, FAPTIC, IDGLOBAL)"
             " VALUES (0, 901, 901, 1, 1, 'a')");
  db.Execute("INSERT INTO INVENTARITEMS_MEDICAMENTE (ID, IDINVENTAR, IDMEDICAMENT, SCRIPTIC, FAPTIC, IDGLOBAL)"
             " VALUES (0, 901, 901, 1, 1, 'b')");
  const auto semen = std::stol(*db.Scalar("SELECT ID FROM INVENTARITEMS_MATERIALSEMINAL WHERE IDGLOBAL = 'a'"));
  const auto medicine = std::stol(*db.Scalar("SELECT ID FROM INVENTARITEMS_MEDICAMENTE WHERE IDGLOBAL = 'b'"));
  // Consecutive numbers, such as 1 and 2, show one shared sequence. This holds only while nothing
  // else draws from the generator between the two inserts.
  EXPECT_EQ(medicine, semen + 1);
}

}  // namespace
