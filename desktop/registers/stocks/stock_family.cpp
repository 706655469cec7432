/*
 * Fills one descriptor for each kind of stock document, so that one set of windows and commands
 * can serve semen, medicines and feed without knowing their tables. A descriptor is put together
 * in layers: a family base sets the article key and the open-document check, the shape fields give
 * the parent key and the date and number columns, and the accessor adds tables, generators, texts,
 * queries and operations. The layers run in that order because later lines read fields set
 * earlier. Each accessor builds its descriptor on the first call and then returns the same object,
 * so references and pointers to it stay good.
 */
#include "desktop/registers/stocks/stock_family.h"

namespace bovaris {
namespace {

// A bull's text: its international code, with its name in brackets when it has one.
constexpr const char* kBullText =
    "COALESCE(A.COD_ANIMAL, '') || CASE WHEN COALESCE(A.NUME, '') = '' THEN '' "
    "ELSE ' (' || A.NUME || ')' END";
// A medicine's text: name (code), (symbol).
constexpr const char* kMedicineText =
    "COALESCE(M.DENUMIRE, '') || ' (' || COALESCE(M.COD, '') || '), (' || COALESCE(M.SIMBOL, '') || ')'";

// A feed product's text: name (code), or the name alone without a code.
constexpr const char* kProductText =
    "COALESCE(P.DENUMIRE, '') || CASE WHEN TRIM(COALESCE(P.COD, '')) = '' THEN '' ELSE ' (' || P.COD || ')' "
    "END";

// Starting point of the three feed kinds. It turns off openAlwaysListed, which is true by default,
// so open feed documents are not listed outside the date range as those of the other two families
// are.
TStockFamilyDescriptor FeedBase() {
  TStockFamilyDescriptor d;
  d.family = TStockFamily::Feed;
  d.articleKey = "IDPRODUS";
  d.openCheck = &TStockDocuments::IsDocumentProdusDeschis;
  d.feedDirty = true;
  d.openAlwaysListed = false;
  d.itemAddChecksSelectionFirst = true;
  return d;
}

// Positions query for the feed kinds. Receipts and exits have one quantity, so Q2 is a constant 0,
// while an inventory gives book and counted quantities; both forms return the same seven columns,
// so readers need no case of their own. With aParent IDIESIRE the filter reads WHERE II.IDIESIRE =
// :IDPARENT. Table and parent key are pasted into the text, since identifiers cannot be bound as
// parameters.
std::string FeedItems(const std::string& aTable, const std::string& aParent, bool aInventory) {
  return std::string("SELECT II.ID, II.IDPRODUS AS ARTICLEID, ") + kProductText +
         " AS ARTICLE, UM.UNITATE AS UNIT, " +
         (aInventory ? "II.SCRIPTIC AS Q1, II.FAPTIC AS Q2, " : "II.CANTITATE AS Q1, 0 AS Q2, ") +
         "0 AS PRICE FROM " + aTable + " II LEFT JOIN PRODUSE P ON P.ID = II.IDPRODUS " +
         "LEFT JOIN UNITATIMASURA UM ON UM.ID = P.IDUM WHERE II." + aParent + " = :IDPARENT ORDER BY " +
         (aInventory ? "P.DENUMIRE, II.ID" : "II.ID");
}

// Starting point of the two semen kinds, and the one base that asks for the semen cards to be
// recomputed after a close or reopen.
TStockFamilyDescriptor SemenBase() {
  TStockFamilyDescriptor d;
  d.family = TStockFamily::Semen;
  d.articleKey = "IDTAUR";
  d.openCheck = &TStockDocuments::IsDocumentMSDeschis;
  d.notify = {"TfrmTauri"};
  d.recomputeSemen = true;
  return d;
}

// Starting point of the two medicine kinds. The order of the checks on adding a position is left
// at its default here, because the receipts set it themselves.
TStockFamilyDescriptor MedicineBase() {
  TStockFamilyDescriptor d;
  d.family = TStockFamily::Medicine;
  d.articleKey = "IDMEDICAMENT";
  d.openCheck = &TStockDocuments::IsDocumentMedicamentDeschis;
  d.notify = {"TfrmMedicamente"};
  return d;
}

// Sets the fields shared by receipts of all three families. The receipt header dialog names
// DATAFACTURA and NRFACTURA literally, so a change of column here has to be made there too.
void AsReceipt(TStockFamilyDescriptor& d) {
  d.shape = TStockDocumentShape::Receipt;
  d.parentKey = "IDINTRARE";
  d.dateColumn = "DATAFACTURA";
  d.numberColumn = "NRFACTURA";
}

// Sets the fields shared by the three inventories. With endOfDay an inventory begun at 14:00 on
// the end date still falls inside the range, which would otherwise stop at midnight, the start of
// that day.
void AsInventory(TStockFamilyDescriptor& d) {
  d.shape = TStockDocumentShape::Inventory;
  d.parentKey = "IDINVENTAR";
  d.dateColumn = "DATABEGIN";
  d.numberColumn = "NRINVENTAR";
  d.endOfDay = true;
}

}  // namespace

const TStockFamilyDescriptor& IntrariMaterialSeminalFamily() {
  static const TStockFamilyDescriptor d = [] {
    TStockFamilyDescriptor f = SemenBase();
    AsReceipt(f);
    f.windowType = "TfrmIntrariMaterialSeminal";
    f.headerDialog = "TfrmIntrariMaterialSeminalModify";
    f.itemDialog = "TfrmIntrariMaterialSeminalItemModify";
    f.caption = "Intrari Material Seminal";
    f.kindCode = sdkIntrareMS;
    f.headerTable = "INTRARI_MATERIALSEMINAL";
    f.headerGenerator = "INTRARI_MATERIALSEMINAL_GEN";
    f.itemTable = "INTRARIITEMS_MATERIALSEMINAL";
    f.itemGenerator = "INTRARIITEMS_MATERIAL_GEN";
    // kBullText reads code and name through the alias A, so the query must join ANIMALE under that
    // alias, by way of TAURI. The left joins keep a position whose bull or animal row is missing;
    // its text is then empty. UNIT is a constant empty text because the price takes its place in
    // the grid.
    f.itemsSQL = std::string("SELECT II.ID, II.IDTAUR AS ARTICLEID, ") + kBullText +
                 " AS ARTICLE, '' AS UNIT, II.CANTITATE AS Q1, 0 AS Q2, II.PRET_ACHIZITIE AS PRICE "
                 "FROM INTRARIITEMS_MATERIALSEMINAL II LEFT JOIN TAURI T ON T.ID = II.IDTAUR "
                 "LEFT JOIN ANIMALE A ON A.ID = T.IDANIMAL WHERE II.IDINTRARE = :IDPARENT ORDER BY II.ID";
    // The operations default to null in the descriptor, so each kind has to set all three of them.
    f.close = InchideIntrareMS;
    f.reopen = ReopenIntrareMS;
    f.remove = &TStockDocuments::DeleteIntrareMS;
    return f;
  }();
  return d;
}

const TStockFamilyDescriptor& InventarMaterialSeminalFamily() {
  static const TStockFamilyDescriptor d = [] {
    TStockFamilyDescriptor f = SemenBase();
    AsInventory(f);
    f.windowType = "TfrmInventarMaterialSeminal";
    f.headerDialog = "TfrmInventarMaterialSeminalModify";
    f.itemDialog = "TfrmInventarMaterialSeminalItemModify";
    f.caption = "Inventar Material Seminal";
    f.kindCode = sdkInventarMS;
    f.headerTable = "INVENTAR_MATERIALSEMINAL";
    f.headerGenerator = "INVENTAR_MATERIALSEMINAL_GEN";
    f.itemTable = "INVENTARITEMS_MATERIALSEMINAL";
    f.itemGenerator = "INVENTARITEMS_MS_GEN";
    // Each inventory kind has its own purpose number, 1 here, 2 for feed and 5 for medicines,
    // which keeps their selections apart in TEMP_TABLE.
    f.tempPurpose = 1;
    // Sorted by animal code, where the receipt keeps the order of entry by ID. The text "WHERE
    // II." has to occur in the query, because the inventory position dialog searches for it to add
    // its own condition.
    f.itemsSQL = std::string("SELECT II.ID, II.IDTAUR AS ARTICLEID, ") + kBullText +
                 " AS ARTICLE, '' AS UNIT, II.SCRIPTIC AS Q1, II.FAPTIC AS Q2, II.PRET_ACHIZITIE AS PRICE "
                 "FROM INVENTARITEMS_MATERIALSEMINAL II LEFT JOIN TAURI T ON T.ID = II.IDTAUR "
                 "LEFT JOIN ANIMALE A ON A.ID = T.IDANIMAL WHERE II.IDINVENTAR = :IDPARENT "
                 "ORDER BY A.COD_ANIMAL, II.ID";
    // The inventory is matched in the join and not in WHERE, which would drop the bulls that are
    // not on it. With bulls 3, 4 and 5 and an inventory holding 3 and 5, three rows come back and
    // SCRIPTIC is null for 4. Bulls with DATASTERGERE filled are left out, and a bull without a
    // stock row counts as 0.
    f.candidatesSQL =
        std::string("SELECT T.ID, ") + kBullText +
        " AS ARTICLE, COALESCE(ST.STOC, 0) AS STOC, IIMS.SCRIPTIC FROM TAURI T "
        "LEFT JOIN ANIMALE A ON A.ID = T.IDANIMAL LEFT JOIN STOCURI_TAUR ST ON ST.IDTAUR = T.ID "
        "LEFT JOIN INVENTARITEMS_MATERIALSEMINAL IIMS ON IIMS.IDTAUR = T.ID AND "
        "IIMS.IDINVENTAR = :IDINVENTAR WHERE T.DATASTERGERE IS NULL";
    f.close = InchideInventarMS;
    f.reopen = ReopenInventarMS;
    f.remove = &TStockDocuments::DeleteInventarMS;
    return f;
  }();
  return d;
}

const TStockFamilyDescriptor& IntrariMedicamenteFamily() {
  static const TStockFamilyDescriptor d = [] {
    TStockFamilyDescriptor f = MedicineBase();
    AsReceipt(f);
    f.windowType = "TfrmIntrariMedicamente";
    f.headerDialog = "TfrmIntrariMedicamenteModify";
    f.itemDialog = "TfrmIntrariMedicamenteItemModify";
    f.caption = "Intrari Medicamente";
    f.kindCode = sdkIntrareMedicament;
    f.headerTable = "INTRARI_MEDICAMENTE";
    f.headerGenerator = "INTRARI_MEDICAMENTE_GEN";
    f.itemTable = "INTRARIITEMS_MEDICAMENTE";
    f.itemGenerator = "INTRARIITEMS_MEDICAMENTE_GEN";
    // Set here because MedicineBase leaves it off; the medicine inventory keeps the default.
    f.itemAddChecksSelectionFirst = true;
    // The unit is read through the medicine, not from the position, so a change of the medicine's
    // unit shows on its old positions too. PRICE is a constant 0 that keeps the column set the
    // same for all families.
    f.itemsSQL = std::string("SELECT II.ID, II.IDMEDICAMENT AS ARTICLEID, ") + kMedicineText +
                 " AS ARTICLE, UM.UNITATE AS UNIT, II.CANTITATE AS Q1, 0 AS Q2, 0 AS PRICE "
                 "FROM INTRARIITEMS_MEDICAMENTE II LEFT JOIN MEDICAMENTE M ON M.ID = II.IDMEDICAMENT "
                 "LEFT JOIN UNITATIMASURA UM ON UM.ID = M.IDUM WHERE II.IDINTRARE = :IDPARENT ORDER BY II.ID";
    f.close = InchideIntrareMedicamente;
    f.reopen = ReopenIntrareMedicament;
    f.remove = &TStockDocuments::DeleteIntrareMedicament;
    return f;
  }();
  return d;
}

const TStockFamilyDescriptor& InventarMedicamenteFamily() {
  static const TStockFamilyDescriptor d = [] {
    TStockFamilyDescriptor f = MedicineBase();
    AsInventory(f);
    f.windowType = "TfrmInventarMedicamente";
    f.headerDialog = "TfrmInventarMedicamenteModify";
    f.itemDialog = "TfrmInventarMedicamenteItemModify";
    f.caption = "Inventar Medicamente";
    f.kindCode = sdkInventarMedicament;
    f.headerTable = "INVENTAR_MEDICAMENTE";
    f.headerGenerator = "INVENTAR_MEDICAMENTE_GEN";
    f.itemTable = "INVENTARITEMS_MEDICAMENTE";
    f.itemGenerator = "INVENTARITEMS_MS_GEN";
    f.tempPurpose = 5;
    f.itemsSQL = std::string("SELECT II.ID, II.IDMEDICAMENT AS ARTICLEID, ") + kMedicineText +
                 " AS ARTICLE, UM.UNITATE AS UNIT, II.SCRIPTIC AS Q1, II.FAPTIC AS Q2, 0 AS PRICE "
                 "FROM INVENTARITEMS_MEDICAMENTE II LEFT JOIN MEDICAMENTE M ON M.ID = II.IDMEDICAMENT "
                 "LEFT JOIN UNITATIMASURA UM ON UM.ID = M.IDUM WHERE II.IDINVENTAR = :IDPARENT "
                 "ORDER BY M.DENUMIRE, II.ID";
    // Works as the semen candidates do: the inventory condition sits in the join, so medicines not
    // yet on the inventory still appear, with a null SCRIPTIC.
    f.candidatesSQL = std::string("SELECT M.ID, ") + kMedicineText +
                      " AS ARTICLE, COALESCE(ST.STOC, 0) AS STOC, IIMS.SCRIPTIC FROM MEDICAMENTE M "
                      "LEFT JOIN STOCURI_MEDICAMENTE ST ON ST.IDMEDICAMENT = M.ID "
                      "LEFT JOIN INVENTARITEMS_MEDICAMENTE IIMS ON IIMS.IDMEDICAMENT = M.ID AND "
                      "IIMS.IDINVENTAR = :IDINVENTAR WHERE M.DATASTERGERE IS NULL";
    f.close = InchideInventarMedicamente;
    f.reopen = ReopenInventarMedicament;
    f.remove = &TStockDocuments::DeleteInventarMedicament;
    return f;
  }();
  return d;
}

const TStockFamilyDescriptor& IntrariFurajeFamily() {
  static const TStockFamilyDescriptor d = [] {
    TStockFamilyDescriptor f = FeedBase();
    AsReceipt(f);
    f.windowType = "TfrmIntrariFuraje";
    f.headerDialog = "TfrmIntrariFurajeModify";
    f.itemDialog = "TfrmIntrariFurajeItemModify";
    f.caption = "Intrari Furaje";
    // Placement is kept under this name instead of the window class, so renaming it would lose the
    // position users have stored.
    f.placementSection = "Intrari Produse";
    f.kindCode = sdkIntrareProdus;
    f.headerTable = "INTRARI_PRODUSE";
    f.headerGenerator = "INTRARI_PRODUSE_GEN";
    f.itemTable = "INTRARIITEMS_PRODUSE";
    f.itemGenerator = "INTRARIITEMS_PRODUSE_GEN";
    f.decimalTotals = true;
    // Has to follow AsReceipt and the line that sets itemTable, since both values are read here;
    // earlier they would be empty and the query would name no table.
    f.itemsSQL = FeedItems(f.itemTable, f.parentKey, false);
    f.close = InchideIntrareProdus;
    f.reopen = ReopenIntrareProdus;
    f.remove = &TStockDocuments::DeleteIntrareProdus;
    return f;
  }();
  return d;
}

const TStockFamilyDescriptor& InventarFurajeFamily() {
  static const TStockFamilyDescriptor d = [] {
    TStockFamilyDescriptor f = FeedBase();
    AsInventory(f);
    f.windowType = "TfrmInventarFuraje";
    f.headerDialog = "TfrmInventarFurajeModify";
    f.itemDialog = "TfrmInventarFurajeItemModify";
    f.caption = "Inventar Furaje";
    f.placementSection = "Inventar Produse";
    f.kindCode = sdkInventarProdus;
    f.headerTable = "INVENTAR_PRODUSE";
    f.headerGenerator = "INVENTAR_PRODUSE_GEN";
    f.itemTable = "INVENTARITEMS_PRODUSE";
    f.itemGenerator = "INVENTARITEMS_PRODUSE_GEN";
    f.tempPurpose = 2;
    // Hides the remark box in the inventory header dialog and leaves the remark out of the details
    // line.
    f.inventoryRemarks = false;
    f.itemsSQL = FeedItems(f.itemTable, f.parentKey, true);
    f.candidatesSQL =
        std::string("SELECT P.ID, ") + kProductText +
        " AS ARTICLE, COALESCE(ST.STOC, 0) AS STOC, IIP.SCRIPTIC FROM PRODUSE P "
        "LEFT JOIN STOCURI_PRODUSE ST ON ST.IDPRODUS = P.ID "
        "LEFT JOIN INVENTARITEMS_PRODUSE IIP ON IIP.IDPRODUS = P.ID AND IIP.IDINVENTAR = :IDINVENTAR "
        "WHERE P.DATASTERGERE IS NULL";
    f.close = InchideInventarProdus;
    f.reopen = ReopenInventarProdus;
    f.remove = &TStockDocuments::DeleteInventarProdus;
    return f;
  }();
  return d;
}

const TStockFamilyDescriptor& IesiriFurajeFamily() {
  static const TStockFamilyDescriptor d = [] {
    TStockFamilyDescriptor f = FeedBase();
    // The shape fields are set in place, without a helper, because this is the one kind with the
    // Exit shape.
    f.shape = TStockDocumentShape::Exit;
    f.parentKey = "IDIESIRE";
    f.dateColumn = "DATAIESIRE";
    f.numberColumn = "NRDOCUMENT";
    f.windowType = "TfrmIesiriFuraje";
    f.headerDialog = "TfrmIesiriFurajeModify";
    f.itemDialog = "TfrmIesiriFurajeItemModify";
    f.caption = "Iesiri Furaje";
    f.kindCode = sdkIesireProdus;
    f.headerTable = "IESIRI_PRODUSE";
    f.headerGenerator = "IESIRI_PRODUSE_GEN";
    f.itemTable = "IESIRIITEMS_PRODUSE";
    f.itemGenerator = "IESIRIITEMS_PRODUSE_GEN";
    f.decimalTotals = true;
    // Lets positions of a closed exit be changed or deleted, where the other kinds keep the
    // default refusal.
    f.itemChangeChecksClosed = false;
    f.itemsSQL = FeedItems(f.itemTable, f.parentKey, false);
    f.close = InchideIesireProdus;
    f.reopen = ReopenIesireProdus;
    f.remove = &TStockDocuments::DeleteIesireProdus;
    return f;
  }();
  return d;
}

// RegisterStockWindows walks this list, so a new kind gets its windows and dialogs by being added
// here. The pointers lead to function-local statics and must not be deleted.
std::vector<const TStockFamilyDescriptor*> AllStockFamilies() {
  return {&IntrariMaterialSeminalFamily(),
          &InventarMaterialSeminalFamily(),
          &IntrariMedicamenteFamily(),
          &InventarMedicamenteFamily(),
          &IntrariFurajeFamily(),
          &InventarFurajeFamily(),
          &IesiriFurajeFamily()};
}

}  // namespace bovaris
