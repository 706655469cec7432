// The document commands over every family: the one-open rule, the list's
// date range, close and reopen with the stock before and after, the checks
// of positions, rights by role and the inventory selection.
#include <gtest/gtest.h>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/registers/stocks/stock_document_module.h"
#include "desktop/registers/stocks/tests/stock_test_support.h"

namespace bovaris::testing {
namespace {

constexpr const char* kClosed = "Acest document este inchis!";
constexpr const char* kNoSelection = "Nu este selectata nici o inregistrare!";

class StockCommands : public StockFixture {
 protected:
  struct Window {
    explicit Window(const TStockFamilyDescriptor& f)
        : module(f, dmMain->dbSource()), commands(module, dialogs) {}
    TdmStockDocuments module;
    TFakeStockDialogs dialogs;
    TStockDocumentCommands commands;
  };
  // A window of the family on a range that holds aSelect, with it selected.
  std::unique_ptr<Window> Open(const TStockFamilyDescriptor& f, int aSelect = -1) {
    auto w = std::make_unique<Window>(f);
    w->module.OpenRefresh(aSelect, EncodeDate(2020, 1, 1), EncodeDate(2030, 12, 31));
    return w;
  }
  static const TStockFamilyDescriptor& Sibling(const TStockFamilyDescriptor& f) {
    if (&f == &IntrariMaterialSeminalFamily()) return InventarMaterialSeminalFamily();
    if (&f == &InventarMaterialSeminalFamily()) return IntrariMaterialSeminalFamily();
    if (&f == &IntrariMedicamenteFamily()) return InventarMedicamenteFamily();
    if (&f == &InventarMedicamenteFamily()) return IntrariMedicamenteFamily();
    if (&f == &IntrariFurajeFamily()) return InventarFurajeFamily();
    if (&f == &InventarFurajeFamily()) return IesiriFurajeFamily();
    return IntrariFurajeFamily();
  }
};

// New and reopen are refused while any document of the family is open,
// naming it by kind, number and date; the other family is not concerned.
TEST_F(StockCommands, OneOpenDocumentPerFamily) {
  for (const TStockFamilyDescriptor* f : AllStockFamilies()) {
    SCOPED_TRACE(f->windowType);
    SetUp();
    const TStockFamilyDescriptor& other = Sibling(*f);
    const int open = Document(other, other.IsInventory() ? "4" : "F-77", "2024-12-30");
    const int closed = Document(*f, f->IsInventory() ? "2" : "F-1", "2025-02-01", "2025-02-02 10:00:00");
    const std::string kind = other.IsInventory()                        ? "Inventar"
                             : other.shape == TStockDocumentShape::Exit ? "Iesire"
                                                                        : "Intrare Receptie";
    const std::string number = other.IsInventory() ? "4" : "F-77";
    const std::string head = "In momentul de fata exista documentul de tip " + kind + " cu numarul " +
                             number + " din data 30.12.2024 in lucru!\r\n\r\n";
    auto w = Open(*f, closed);
    EXPECT_FALSE(w->commands.New());
    EXPECT_EQ(LastWarning(),
              head + (f->IsInventory() ? "Pentru a putea deschide un nou inventar este nevoie ori sa "
                                         "il inchideti, ori sa il stergeti."
                                       : "Pentru a putea deschide o noua intrare este nevoie ori sa "
                                         "il inchideti, ori sa il stergeti."));
    EXPECT_FALSE(w->commands.Reopen());
    EXPECT_EQ(LastWarning(),
              head + (f->IsInventory() ? "Pentru a putea redeschide acest inventar este nevoie ori "
                                         "sa il inchideti, ori sa il stergeti."
                                       : "Pentru a putea redeschide aceasta intrare este nevoie ori "
                                         "sa il inchideti, ori sa il stergeti."));
    EXPECT_EQ(w->dialogs.headerCalls, 0);
    // Once the open one is deleted, both go ahead.
    Exec("DELETE FROM " + other.headerTable + " WHERE ID = " + std::to_string(open));
    w->dialogs.header = [&](bool, int) { return Document(*f, f->IsInventory() ? "3" : "F-2", "2025-03-01"); };
    EXPECT_TRUE(w->commands.New());
    EXPECT_EQ(w->dialogs.headerCalls, 1);
    EXPECT_TRUE(w->module.IsOpen());
  }
}

// Open semen and medicine documents are listed whatever the date range,
// feed documents and closed ones only inside it (inventories up to the last
// second of the end day).
TEST_F(StockCommands, OpenDocumentOutsideTheRangeIsListed) {
  for (const TStockFamilyDescriptor* f : AllStockFamilies()) {
    SCOPED_TRACE(f->windowType);
    SetUp();
    const int old = Document(*f, "1", "2023-06-01");
    Document(*f, "2", "2023-07-01", "2023-07-02 09:00:00");
    // An inventory opened in the afternoon of the last day is inside the range.
    const int lastDay =
        Document(*f, "3", f->IsInventory() ? "2025-03-31 16:30:00" : "2025-03-31", "2025-04-01 09:00:00");
    TdmStockDocuments m(*f, dmMain->dbSource());
    m.OpenRefresh(old, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31));
    std::vector<int> ids;
    for (const auto& r : m.Rows()) ids.push_back(r.id);
    if (f->family == TStockFamily::Feed) {
      EXPECT_EQ(ids, (std::vector<int>{lastDay}));
      EXPECT_EQ(m.GetID(), -1);
    } else {
      EXPECT_EQ(ids, (std::vector<int>{lastDay, old}));
      EXPECT_EQ(m.GetID(), old);
    }
  }
}

TEST_F(StockCommands, SemenReceiptClosedRaisesTheBullAfterTheRecompute) {
  const auto& f = IntrariMaterialSeminalFamily();
  const int bull = Bull("RO100", "Zeus");
  const int doc = Document(f, "S-1", "2025-03-01");
  Position(f, doc, bull, "10");
  auto w = Open(f, doc);
  auto stock = [&] { return Num("SELECT STOC FROM STOCURI_TAUR WHERE IDTAUR = " + std::to_string(bull), 0); };
  EXPECT_EQ(stock(), 0);
  ASSERT_TRUE(w->commands.Close());
  EXPECT_EQ(stock(), 10);
  EXPECT_FALSE(w->module.IsOpen());
  ASSERT_TRUE(w->commands.Reopen());
  EXPECT_EQ(stock(), 0);
  EXPECT_TRUE(w->module.IsOpen());
}

TEST_F(StockCommands, MedicineCloseAndReopenMoveTheStockWithDecimals) {
  struct Case {
    const TStockFamilyDescriptor* f;
    std::string qty, counted;
    double before, closed;
  };
  for (const Case& c : {Case{&IntrariMedicamenteFamily(), "2.5", "", 1.25, 3.75},
                        Case{&InventarMedicamenteFamily(), "3.6", "4.2", 3.6, 4.2},
                        Case{&InventarMedicamenteFamily(), "5", "5", 5, 5}}) {
    SCOPED_TRACE(c.f->windowType + " " + c.qty);
    SetUp();
    const int med = Medicine("Pen" + std::to_string(++sSerial), c.before);
    const int doc = Document(*c.f, "9", "2025-03-01");
    Position(*c.f, doc, med, c.qty, c.counted);
    auto w = Open(*c.f, doc);
    auto stock = [&] {
      return Num("SELECT STOC FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(med), 0);
    };
    ASSERT_TRUE(w->commands.Close());
    EXPECT_NEAR(stock(), c.closed, 1e-9);
    ASSERT_TRUE(w->commands.Reopen());
    EXPECT_NEAR(stock(), c.before, 1e-9);
  }
}

// Feed: a receipt enters the stock through the product's card; an exit
// closes without moving it.
TEST_F(StockCommands, FeedReceiptThroughTheCardAndExitWithoutMovement) {
  const int product = Product("Porumb");
  auto stock = [&] {
    return Num("SELECT STOC FROM STOCURI_PRODUSE WHERE IDPRODUS = " + std::to_string(product), 0);
  };
  const auto& receipts = IntrariFurajeFamily();
  const int receipt = Document(receipts, "FF-1", "2025-03-01");
  Position(receipts, receipt, product, "120.5");
  auto w = Open(receipts, receipt);
  ASSERT_TRUE(w->commands.Close()) << LastWarning();
  EXPECT_NEAR(stock(), 120.5, 1e-9);
  const auto& exits = IesiriFurajeFamily();
  const int exit = Document(exits, "E-1", "2025-03-05");
  Position(exits, exit, product, "20");
  auto e = Open(exits, exit);
  ASSERT_TRUE(e->commands.Close()) << LastWarning();
  EXPECT_NEAR(stock(), 120.5, 1e-9);
  EXPECT_FALSE(e->module.IsOpen());
  ASSERT_TRUE(e->commands.Reopen());
  ASSERT_TRUE(e->commands.Delete());
  w->module.Refresh(receipt);
  ASSERT_TRUE(w->commands.Reopen());
  EXPECT_NEAR(stock(), 0, 1e-9);
}

// A close that the core refuses shows its text, rolls back and leaves the
// document open; an empty document is refused before anything is asked.
TEST_F(StockCommands, FailingOrEmptyCloseLeavesTheDocumentOpen) {
  const auto& f = IntrariMedicamenteFamily();
  const int med = Medicine("Neg");
  const int doc = Document(f, "N-1", "2025-03-01");
  auto w = Open(f, doc);
  EXPECT_FALSE(w->commands.Close());
  EXPECT_EQ(LastWarning(), "Nu exista nici o inregistrare pe acest document!");
  Position(f, doc, med, "-3");
  w->module.Refresh(doc);
  EXPECT_FALSE(w->commands.Close());
  EXPECT_NE(LastWarning().find("negativa"), std::string::npos) << LastWarning();
  EXPECT_TRUE(w->module.IsOpen());
  EXPECT_EQ(Num("SELECT COUNT(*) FROM INTRARI_MEDICAMENTE WHERE DATAINCHIDERII IS NULL AND ID = " +
                std::to_string(doc)),
            1);
  EXPECT_EQ(Num("SELECT STOC FROM STOCURI_MEDICAMENTE WHERE IDMEDICAMENT = " + std::to_string(med), 0), 0);
}

// Positions of a closed document are refused, each command with its own
// order of checks; nothing is opened or deleted.
TEST_F(StockCommands, PositionCommandsOfAClosedDocument) {
  for (const TStockFamilyDescriptor* f : AllStockFamilies()) {
    SCOPED_TRACE(f->windowType);
    SetUp();
    const int doc = Document(*f, "1", "2025-03-01", "2025-03-02 08:00:00");
    const int article = Article(*f, "A" + std::to_string(++sSerial));
    const int item = Position(*f, doc, article, "4");
    auto w = Open(*f, doc);
    EXPECT_FALSE(w->commands.EditHeader());
    EXPECT_EQ(LastWarning(), kClosed);
    EXPECT_FALSE(w->commands.Delete());
    EXPECT_EQ(LastWarning(), kClosed);
    if (!f->IsInventory()) {
      EXPECT_FALSE(w->commands.ItemAdd());
      EXPECT_EQ(LastWarning(), kClosed);
    }
    if (f->shape != TStockDocumentShape::Exit) {
      EXPECT_FALSE(w->commands.ItemEdit());
      EXPECT_EQ(LastWarning(), kClosed);
      if (!f->IsInventory()) {
        EXPECT_FALSE(w->commands.ItemDelete());
        EXPECT_EQ(LastWarning(), kClosed);
      }
      EXPECT_EQ(w->dialogs.itemCalls + w->dialogs.headerCalls, 0);
      EXPECT_EQ(Num("SELECT COUNT(*) FROM " + f->itemTable + " WHERE ID = " + std::to_string(item)), 1);
    } else {
      // Exits move no stock: their positions stay open to change.
      EXPECT_FALSE(w->commands.ItemEdit());
      EXPECT_EQ(w->dialogs.itemCalls, 1);
      EXPECT_TRUE(w->commands.ItemDelete());
      EXPECT_EQ(Num("SELECT COUNT(*) FROM " + f->itemTable + " WHERE ID = " + std::to_string(item)), 0);
    }
    // With an empty list: receipts of semen answer "closed" first, those of
    // medicines and feed "no selection".
    auto empty = std::make_unique<Window>(*f);
    empty->module.OpenRefresh(-1, EncodeDate(2000, 1, 1), EncodeDate(2000, 1, 2));
    if (!f->IsInventory()) {
      EXPECT_FALSE(empty->commands.ItemAdd());
      EXPECT_EQ(LastWarning(), f->itemAddChecksSelectionFirst ? kNoSelection : kClosed);
    }
    EXPECT_FALSE(empty->commands.EditHeader());
    EXPECT_EQ(LastWarning(), kNoSelection);
  }
}

// Role below 4 adds, changes, closes and edits positions; below 3 deletes and
// reopens; the service login all. A refused command opens nothing and
// changes nothing.
TEST_F(StockCommands, RightsByRole) {
  struct Case {
    int role;
    bool vendor;
    bool add, remove, reopen, close;
  };
  const auto& f = IntrariMedicamenteFamily();
  for (const Case& c : {Case{1, false, true, true, true, true}, Case{2, false, true, true, true, true},
                        Case{3, false, true, false, false, true}, Case{4, false, false, false, false, false},
                        Case{4, true, true, true, true, true}}) {
    SCOPED_TRACE("role " + std::to_string(c.role) + (c.vendor ? " vendor" : ""));
    SetUp();
    SetRole(c.role, c.vendor);
    const TStockRights r = StockRightsForSession();
    EXPECT_EQ(r.add, c.add);
    EXPECT_EQ(r.edit, c.add);
    EXPECT_EQ(r.items, c.add);
    EXPECT_EQ(r.remove, c.remove);
    EXPECT_EQ(r.reopen, c.reopen);
    EXPECT_EQ(r.close, c.close);
    const int med = Medicine("R" + std::to_string(++sSerial));
    const int closed = Document(f, "C", "2025-03-01", "2025-03-02 08:00:00");
    Position(f, closed, med, "1");
    auto w = Open(f, closed);
    EXPECT_EQ(w->commands.Reopen(), c.reopen);
    const int open = w->module.GetID();
    // Reopened (or not): delete follows the delete right.
    if (c.reopen) {
      EXPECT_EQ(w->commands.Close(), c.close);
      Exec("UPDATE INTRARI_MEDICAMENTE SET DATAINCHIDERII = NULL WHERE ID = " + std::to_string(open));
      w->module.Refresh(open);
    } else {
      EXPECT_FALSE(w->commands.Close());  // closed document or no right
      Exec("UPDATE INTRARI_MEDICAMENTE SET DATAINCHIDERII = NULL WHERE ID = " + std::to_string(open));
      w->module.Refresh(open);
      EXPECT_EQ(w->commands.Close(), c.close);
      Exec("UPDATE INTRARI_MEDICAMENTE SET DATAINCHIDERII = NULL WHERE ID = " + std::to_string(open));
      w->module.Refresh(open);
    }
    w->dialogs.item = [](bool, int, int) { return -1; };
    w->commands.ItemAdd();
    EXPECT_EQ(w->dialogs.itemCalls, c.add ? 1 : 0);
    EXPECT_EQ(w->commands.Delete(), c.remove);
    EXPECT_EQ(Num("SELECT COUNT(*) FROM INTRARI_MEDICAMENTE WHERE ID = " + std::to_string(open)),
              c.remove ? 0 : 1);
  }
}

// Semen inventories under cloud synchronisation wait for the server side:
// without it "Adauga" and deletes are refused with the reason.
TEST_F(StockCommands, SemenInventoryWithSynchronisationNeedsTheServer) {
  const auto& f = InventarMaterialSeminalFamily();
  const int doc = Document(f, "1", "2025-03-01");
  auto w = Open(f, doc);
  EXPECT_EQ(w->commands.NewBlockedReason(), "");
  shell->options.byTag[10200] = "1";
  EXPECT_EQ(w->commands.NewBlockedReason(), kSemenInventoryNeedsServer);
  // Never synchronised: its server copy cannot be deleted, so nothing is.
  EXPECT_FALSE(w->commands.Delete());
  EXPECT_EQ(LastWarning(), kSemenInventoryNeedsServer);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM INVENTAR_MATERIALSEMINAL WHERE ID = " + std::to_string(doc)), 1);
  // Synchronised once: the synchronisation carries the delete.
  Exec("UPDATE INVENTAR_MATERIALSEMINAL SET REC_VERSION = 3 WHERE ID = " + std::to_string(doc));
  EXPECT_TRUE(w->commands.Delete());
  EXPECT_EQ(Num("SELECT COUNT(*) FROM INVENTAR_MATERIALSEMINAL WHERE ID = " + std::to_string(doc)), 0);
  // Medicine inventories are not concerned.
  auto med = Open(InventarMedicamenteFamily());
  EXPECT_EQ(med->commands.NewBlockedReason(), "");
}

// With the server side set: "Adauga" names the server's opener, a new
// inventory takes the server's number, date and IDGLOBAL, a refusal writes
// nothing, and deleting a never-synchronised inventory deletes its server copy.
TEST_F(StockCommands, SemenInventoryThroughTheServer) {
  struct TFakeServer : ISemenInventoryServer {
    std::string nume, prenume;
    bool open = false;
    bool refuse = false;
    std::vector<std::string> deleted;
    bool FindOpenInventory(std::string& aNume, std::string& aPrenume) override {
      aNume = nume;
      aPrenume = prenume;
      return open;
    }
    bool CreateInventory(int, int& aNr, TDateTime& aDate, std::string& aIDGlobal) override {
      if (refuse) return false;
      aNr = 41;
      aDate = EncodeDate(2025, 6, 2);
      aIDGlobal = "SRV-41";
      return true;
    }
    void DeleteInventory(const std::string& aIDGlobal) override { deleted.push_back(aIDGlobal); }
  } server;
  SetSemenInventoryServer(&server);
  shell->options.byTag[10200] = "1";
  const auto& f = InventarMaterialSeminalFamily();
  auto w = Open(f);
  EXPECT_EQ(w->commands.NewBlockedReason(), "");
  server.open = true;
  server.nume = "Popescu";
  server.prenume = "Ion";
  EXPECT_FALSE(w->commands.New());
  EXPECT_EQ(
      LastWarning(),
      "In momentul de fata exista un inventar pe server deschis de utilizatorul Popescu Ion!\r\n\r\nPentru a "
      "putea deschide un nou inventar este nevoie sa se finalizeze (sau sterge) inventarul de pe server!");
  EXPECT_EQ(w->dialogs.headerCalls, 0);
  const int bull = Bull("RO555", "Sever", 7);
  ASSERT_TRUE(UsesSemenInventoryServer(f));
  server.refuse = true;
  {
    TIB_Transaction t(&module->dbSource());
    t.StartTransaction();
    try {
      CreateInventoryThroughServer(t, f, server, 1, "", {bull});
      ADD_FAILURE();
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Operatia nu a reusit!");
    }
    t.Rollback();
  }
  EXPECT_EQ(Num("SELECT COUNT(*) FROM INVENTAR_MATERIALSEMINAL"), 0);
  server.refuse = false;
  int id = 0;
  {
    TIB_Transaction t(&module->dbSource());
    t.StartTransaction();
    id = CreateInventoryThroughServer(t, f, server, 1, "nota", {bull});
    t.Commit();
  }
  EXPECT_EQ(Num("SELECT NRINVENTAR FROM INVENTAR_MATERIALSEMINAL WHERE IDGLOBAL = 'SRV-41' AND ID = " +
                std::to_string(id)),
            41);
  EXPECT_EQ(
      Num("SELECT SCRIPTIC FROM INVENTARITEMS_MATERIALSEMINAL WHERE IDINVENTAR = " + std::to_string(id)), 7);
  // Never synchronised (REC_VERSION 0): the server copy goes too.
  Exec("UPDATE INVENTAR_MATERIALSEMINAL SET REC_VERSION = 0 WHERE ID = " + std::to_string(id));
  w->module.Refresh(id);
  ASSERT_TRUE(w->commands.Delete());
  EXPECT_EQ(server.deleted, (std::vector<std::string>{"SRV-41"}));
  SetSemenInventoryServer(nullptr);
}

// ---- Inventory selection ---------------------------------------------------------

class InventorySelection : public StockFixture {
 protected:
  std::vector<std::pair<double, double>> Positions(const TStockFamilyDescriptor& f, int aInventory) {
    std::vector<std::pair<double, double>> out;
    TIB_Transaction t(&module->dbSource());
    t.StartTransaction();
    herdsql::TStatement q(
        t, "SELECT SCRIPTIC, FAPTIC FROM " + f.itemTable + " WHERE IDINVENTAR = :ID ORDER BY SCRIPTIC");
    q.Int("ID", aInventory);
    for (bool more = q.Open(); more && !q.Eof(); q.Next())
      out.emplace_back(q.Field("SCRIPTIC").AsFloat(), q.Field("FAPTIC").AsFloat());
    q.Close();
    t.Commit();
    return out;
  }
  template <typename F>
  auto InTransaction(F&& aWork) {
    TIB_Transaction t(&module->dbSource());
    t.StartTransaction();
    auto result = aWork(t);
    t.Commit();
    return result;
  }
};

TEST_F(InventorySelection, NewInventoryTakesTheCurrentStockAndTheNextNumber) {
  const auto& semen = InventarMaterialSeminalFamily();
  const std::vector<int> bulls{Bull("RO1", "Ares", 0), Bull("RO2", "Bora", 5), Bull("RO3", "Cid", 12)};
  const int first = InTransaction([&](TIB_Transaction& t) {
    return CreateInventory(t, semen, 1, EncodeDate(2025, 4, 2), "note", bulls);
  });
  EXPECT_EQ(Num("SELECT NRINVENTAR FROM INVENTAR_MATERIALSEMINAL WHERE ID = " + std::to_string(first)), 1);
  EXPECT_EQ(Positions(semen, first), (std::vector<std::pair<double, double>>{{0, 0}, {5, 5}, {12, 12}}));
  Exec("UPDATE INVENTAR_MATERIALSEMINAL SET NRINVENTAR = 7, DATAINCHIDERII = CURRENT_TIMESTAMP");
  const int second = InTransaction([&](TIB_Transaction& t) {
    return CreateInventory(t, semen, 1, EncodeDate(2025, 4, 3), "", {bulls[0]});
  });
  EXPECT_EQ(Num("SELECT NRINVENTAR FROM INVENTAR_MATERIALSEMINAL WHERE ID = " + std::to_string(second)), 8);
  // A medicine's book quantity keeps its decimals.
  const auto& meds = InventarMedicamenteFamily();
  const int med = Medicine("Oxi", 3.6);
  const int inv = InTransaction(
      [&](TIB_Transaction& t) { return CreateInventory(t, meds, 1, EncodeDate(2025, 4, 2), "", {med}); });
  EXPECT_EQ(Positions(meds, inv), (std::vector<std::pair<double, double>>{{3.6, 3.6}}));
}

// Saving the selection again keeps the counted quantities of the articles
// that stay, removes those moved left, adds new ones at current stock, and
// touches no other operator's work rows.
TEST_F(InventorySelection, EditSaveGoesThroughTheOperatorsWorkRows) {
  const auto& f = InventarMedicamenteFamily();
  const int a = Medicine("Alfa", 2), b = Medicine("Beta", 4), c = Medicine("Gama", 6.5);
  const int inv = InTransaction([&](TIB_Transaction& t) {
    return CreateInventory(t, f, 1, EncodeDate(2025, 4, 2), "", {a, b});
  });
  Exec("UPDATE INVENTARITEMS_MEDICAMENTE SET FAPTIC = 9 WHERE IDMEDICAMENT = " + std::to_string(b));
  const int foreign =
      Insert("TEMP_TABLE", "IDOPERATOR, TYPEOF, INTEGER1", "2, 5, " + std::to_string(a), "", false);
  const int otherPurpose = Insert("TEMP_TABLE", "IDOPERATOR, TYPEOF, INTEGER1", "1, 1, 77", "", false);
  InTransaction([&](TIB_Transaction& t) {
    SaveInventorySelection(t, f, 1, inv, "recount", {b, c});
    return 0;
  });
  EXPECT_EQ(Positions(f, inv), (std::vector<std::pair<double, double>>{{4, 9}, {6.5, 6.5}}));
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TEMP_TABLE WHERE ID IN (" + std::to_string(foreign) + ", " +
                std::to_string(otherPurpose) + ")"),
            2);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TEMP_TABLE WHERE IDOPERATOR = 1 AND TYPEOF = 5"), 2);
  // An emptied right side deletes every position.
  InTransaction([&](TIB_Transaction& t) {
    SaveInventorySelection(t, f, 1, inv, "", {});
    return 0;
  });
  EXPECT_TRUE(Positions(f, inv).empty());
  // Each save marks the header for the synchronisation.
  EXPECT_EQ(Num("SELECT ISDIRTY FROM INVENTAR_MEDICAMENTE WHERE ID = " + std::to_string(inv)), 1);
}

}  // namespace
}  // namespace bovaris::testing
