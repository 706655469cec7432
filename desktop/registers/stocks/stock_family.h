// One stock-document kind described for the shared document framework: its
// tables, generators, kind code, texts, list shape, the close / reopen /
// delete operations of the herd data core and who is told after a change.
#pragma once

#include <string>
#include <vector>

#include "core/text/types.h"
#include "desktop/herd_data/stocks/stock_documents.h"

namespace bovaris {

class TIB_Transaction;

enum class TStockFamily { Semen, Medicine, Feed };
enum class TStockDocumentShape { Receipt, Inventory, Exit };

struct TStockFamilyDescriptor {
  std::string windowType;    // list window class
  std::string headerDialog;  // header dialog class
  std::string itemDialog;    // position dialog class
  std::string caption;
  std::string placementSection;  // where the list window's placement is kept; empty: windowType
  TStockFamily family = TStockFamily::Semen;
  TStockDocumentShape shape = TStockDocumentShape::Receipt;
  int kindCode = 0;
  std::string headerTable, headerGenerator;
  std::string itemTable, itemGenerator;
  std::string parentKey;     // IDINTRARE / IDINVENTAR / IDIESIRE
  std::string articleKey;    // IDTAUR / IDMEDICAMENT / IDPRODUS
  std::string dateColumn;    // DATAFACTURA / DATABEGIN / DATAIESIRE
  std::string numberColumn;  // NRFACTURA / NRINVENTAR / NRDOCUMENT
  // Open documents listed whatever their date (semen, medicines).
  bool openAlwaysListed = true;
  // The end date moved to the last second of its day (inventories).
  bool endOfDay = false;
  // Totals shown with their decimals (feed) or as whole numbers.
  bool decimalTotals = false;
  // TEMP_TABLE purpose of the inventory selection (0: none).
  int tempPurpose = 0;
  // Positions of the document: ID, ARTICLEID, ARTICLE, UNIT, Q1, Q2, PRICE
  // for :IDPARENT (Q1: quantity or book quantity, Q2: counted quantity).
  std::string itemsSQL;
  // Inventory candidates: ID, ARTICLE, STOC, SCRIPTIC for :IDINVENTAR.
  std::string candidatesSQL;
  // Item "Adauga" answers a missing selection before a closed document.
  bool itemAddChecksSelectionFirst = false;
  // Item "Modifica" and "Sterge" refused on a closed document (exits move
  // no stock, so theirs stay open to change).
  bool itemChangeChecksClosed = true;
  // The inventory header keeps a remark (OTHER_INFO) and is marked dirty
  // when its selection is saved again.
  bool inventoryRemarks = true;
  void (*close)(TIB_Transaction&, int) = nullptr;
  void (*reopen)(TIB_Transaction&, int) = nullptr;
  bool (TStockDocuments::*remove)(TIB_Transaction*, int) = nullptr;
  bool (TStockDocuments::*openCheck)(std::string&, TDateTime&, int&) = nullptr;
  // Stock windows told that their rows changed after a close or reopen.
  std::vector<std::string> notify;
  // Semen cards recomputed after a close or reopen.
  bool recomputeSemen = false;
  // Feed: the products window and the control panel are marked dirty.
  bool feedDirty = false;

  bool IsInventory() const { return shape == TStockDocumentShape::Inventory; }
  std::string CloseCaption() const { return IsInventory() ? "Inchide Inventar" : "Inchide Factura"; }
};

const TStockFamilyDescriptor& IntrariMaterialSeminalFamily();
const TStockFamilyDescriptor& InventarMaterialSeminalFamily();
const TStockFamilyDescriptor& IntrariMedicamenteFamily();
const TStockFamilyDescriptor& InventarMedicamenteFamily();
const TStockFamilyDescriptor& IntrariFurajeFamily();
const TStockFamilyDescriptor& InventarFurajeFamily();
const TStockFamilyDescriptor& IesiriFurajeFamily();
// Every document kind built here.
std::vector<const TStockFamilyDescriptor*> AllStockFamilies();

}  // namespace bovaris
