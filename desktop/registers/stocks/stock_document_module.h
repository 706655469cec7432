// The headless side of a stock-document list window: the document list and
// the positions of the current document (TdmStockDocuments), the command
// rules of the list window with rights by role (TStockDocumentCommands), and
// the inventory selection save through TEMP_TABLE.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"
#include "desktop/registers/stocks/stock_family.h"

namespace bovaris {

class IMessageBoxes;

struct TStockDocumentRow {
  int id = 0;
  TDateTime date = 0;
  std::string number;
  TDateTime closedAt = 0;  // 0 while open
  std::string supplier;    // receipts
  std::string otherInfo;   // inventories
  bool IsOpen() const { return closedAt == 0; }
};

struct TStockItemRow {
  int id = 0;
  int articleId = 0;
  std::string article;
  std::string unit;
  double quantity = 0;  // receipts: CANTITATE; inventories: SCRIPTIC
  double counted = 0;   // inventories: FAPTIC
  double price = 0;
};

// The data module of one list window, on its own read transaction of the
// main data module's connection.
class TdmStockDocuments {
 public:
  TdmStockDocuments(const TStockFamilyDescriptor& aFamily, TIB_Connection& aConnection);
  ~TdmStockDocuments();

  const TStockFamilyDescriptor& Family() const { return fFamily; }

  // Reloads the list for the range and selects aID (none when not listed).
  void OpenRefresh(int aID, TDateTime aBegin, TDateTime aEnd);
  // Reloads the list with the last range.
  void Refresh(int aID) { OpenRefresh(aID, fBegin, fEnd); }
  // Reloads the positions of the current document and selects aItemID.
  void OpenRefreshItems(int aItemID);

  const std::vector<TStockDocumentRow>& Rows() const { return fRows; }
  const std::vector<TStockItemRow>& Items() const { return fItems; }
  int CurrentIndex() const { return fCurrent; }
  int CurrentItemIndex() const { return fCurrentItem; }
  // Moves to a document (reloads its positions) / a position.
  void SetCurrent(int aIndex);
  void SetCurrentItem(int aIndex);
  const TStockDocumentRow* Current() const;

  int GetID() const;
  int GetIDItem() const;
  bool IsOpen() const;
  // Sums over the positions.
  double GetCantitateItems() const;
  double GetCantitateScripticaItems() const { return GetCantitateItems(); }
  double GetCantitateFapticaItems() const;

  TDateTime Begin() const { return fBegin; }
  TDateTime End() const { return fEnd; }

 private:
  const TStockFamilyDescriptor& fFamily;
  TIB_Transaction fRead;
  std::vector<TStockDocumentRow> fRows;
  std::vector<TStockItemRow> fItems;
  int fCurrent = -1;
  int fCurrentItem = -1;
  TDateTime fBegin = 0, fEnd = 0;
};

// What the session allows on the list window's commands.
struct TStockRights {
  bool add = false, edit = false, remove = false, reopen = false, close = false, items = false;
};
// Role below 4 adds, changes, closes and edits positions; below 3 deletes
// and reopens; the service login may do everything.
TStockRights StockRightsForSession();

// The dialogs the commands open; the window implements them with its
// dialogs, tests with doubles. Each answers the saved row's ID, or -1.
class IStockDocumentDialogs {
 public:
  virtual ~IStockDocumentDialogs() = default;
  virtual int EditHeader(bool aInsert, int aID) = 0;
  virtual int EditItem(bool aInsert, int aID, int aParentID) = 0;
};

// The server steps of semen inventories under cloud synchronisation (the
// open inventory on the server, its creation there, the deletion of a
// never-synchronised copy). The cloud library sets it; without it those
// commands are unavailable while synchronisation is on.
class ISemenInventoryServer {
 public:
  virtual ~ISemenInventoryServer() = default;
  // Whether an inventory is open there; its opener's NUME and PRENUME
  // (empty when the server knows no such operator).
  virtual bool FindOpenInventory(std::string& aNume, std::string& aPrenume) = 0;
  // Creates the inventory on the server; false when refused.
  virtual bool CreateInventory(int aIDOperator, int& aNrInventar, TDateTime& aDataBegin,
                               std::string& aIDGlobal) = 0;
  // Deletes the server's copy, when it has one.
  virtual void DeleteInventory(const std::string& aIDGlobal) = 0;
  // Each raises the server's error when the server cannot be reached.
};
ISemenInventoryServer* SemenInventoryServer();
void SetSemenInventoryServer(ISemenInventoryServer* aServer);

// The reason shown while synchronisation is on and no server side is set.
inline constexpr const char* kSemenInventoryNeedsServer =
    "Cu sincronizarea activa, inventarul de material seminal se deschide si se sterge doar impreuna cu "
    "serverul, iar legatura cu serverul nu este disponibila.";

// The commands of a list window over its data module.
class TStockDocumentCommands {
 public:
  TStockDocumentCommands(TdmStockDocuments& aModule, IStockDocumentDialogs& aDialogs);

  // Each checks the selection and state, asks, acts and reports through the
  // program's message boxes; answers whether data changed.
  bool New();
  bool EditHeader();
  bool Delete();
  bool Close();
  bool Reopen();
  bool ItemAdd();
  bool ItemEdit();
  bool ItemDelete();

  // Why "Adauga" is unavailable at the moment ("" when it can run); the
  // window disables it and shows the reason.
  std::string NewBlockedReason() const;

 private:
  bool OpenDocumentRefusal(const std::string& aTail);
  void AfterStockChange();
  TdmStockDocuments& fModule;
  IStockDocumentDialogs& fDialogs;
};

// ---- The inventory selection --------------------------------------------------
struct TInventoryCandidate {
  int id = 0;
  std::string text;
  double stock = 0;
  bool onInventory = false;
};

// Every article not soft-deleted, with its stock and whether it is on the
// inventory aInventoryID (none when below 1); sorted by text.
std::vector<TInventoryCandidate> LoadInventoryCandidates(TIB_Transaction& aTransaction,
                                                         const TStockFamilyDescriptor& aFamily,
                                                         int aInventoryID);
// The number a new inventory of the kind gets (highest + 1; 1 for the first).
int NextInventoryNumber(TIB_Transaction& aTransaction, const TStockFamilyDescriptor& aFamily);
// A new open inventory dated aDate with one position per article of
// aSelected at its current stock (book and counted equal). No commit.
int CreateInventory(TIB_Transaction& aTransaction, const TStockFamilyDescriptor& aFamily, int aIDOperator,
                    TDateTime aDate, const std::string& aOtherInfo, const std::vector<int>& aSelected,
                    const std::function<void()>& aStep = {});
// A new semen inventory opened on the server first: the server gives its
// number, date and IDGLOBAL, then it is created here with its positions.
// A refusal raises "Operatia nu a reusit!" and nothing is written. No commit.
int CreateInventoryThroughServer(TIB_Transaction& aTransaction, const TStockFamilyDescriptor& aFamily,
                                 ISemenInventoryServer& aServer, int aIDOperator,
                                 const std::string& aOtherInfo, const std::vector<int>& aSelected,
                                 const std::function<void()>& aStep = {});
// Whether a new semen inventory must be opened through the server (cloud
// synchronisation on and the server side set).
bool UsesSemenInventoryServer(const TStockFamilyDescriptor& aFamily);
// Saves the selection of an existing inventory through TEMP_TABLE (this
// operator's rows of the kind's purpose): positions of articles no longer
// selected go, new ones come at current stock, others keep their
// quantities. No commit.
void SaveInventorySelection(TIB_Transaction& aTransaction, const TStockFamilyDescriptor& aFamily,
                            int aIDOperator, int aInventoryID, const std::string& aOtherInfo,
                            const std::vector<int>& aSelected, const std::function<void()>& aStep = {});

}  // namespace bovaris
