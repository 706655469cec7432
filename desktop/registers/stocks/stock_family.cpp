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

TStockFamilyDescriptor SemenBase() {
  TStockFamilyDescriptor d;
  d.family = TStockFamily::Semen;
  d.articleKey = "IDTAUR";
  d.openCheck = &TStockDocuments::IsDocumentMSDeschis;
  d.notify = {"TfrmTauri"};
  d.recomputeSemen = true;
  return d;
}

TStockFamilyDescriptor MedicineBase() {
  TStockFamilyDescriptor d;
  d.family = TStockFamily::Medicine;
  d.articleKey = "IDMEDICAMENT";
  d.openCheck = &TStockDocuments::IsDocumentMedicamentDeschis;
  d.notify = {"TfrmMedicamente"};
  return d;
}

void AsReceipt(TStockFamilyDescriptor& d) {
  d.shape = TStockDocumentShape::Receipt;
  d.parentKey = "IDINTRARE";
  d.dateColumn = "DATAFACTURA";
  d.numberColumn = "NRFACTURA";
}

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
    f.itemsSQL = std::string("SELECT II.ID, II.IDTAUR AS ARTICLEID, ") + kBullText +
                 " AS ARTICLE, '' AS UNIT, II.CANTITATE AS Q1, 0 AS Q2, II.PRET_ACHIZITIE AS PRICE "
                 "FROM INTRARIITEMS_MATERIALSEMINAL II LEFT JOIN TAURI T ON T.ID = II.IDTAUR "
                 "LEFT JOIN ANIMALE A ON A.ID = T.IDANIMAL WHERE II.IDINTRARE = :IDPARENT ORDER BY II.ID";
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
    f.tempPurpose = 1;
    f.itemsSQL = std::string("SELECT II.ID, II.IDTAUR AS ARTICLEID, ") + kBullText +
                 " AS ARTICLE, '' AS UNIT, II.SCRIPTIC AS Q1, II.FAPTIC AS Q2, II.PRET_ACHIZITIE AS PRICE "
                 "FROM INVENTARITEMS_MATERIALSEMINAL II LEFT JOIN TAURI T ON T.ID = II.IDTAUR "
                 "LEFT JOIN ANIMALE A ON A.ID = T.IDANIMAL WHERE II.IDINVENTAR = :IDPARENT "
                 "ORDER BY A.COD_ANIMAL, II.ID";
    f.candidatesSQL = std::string("SELECT T.ID, ") + kBullText +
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
    f.itemAddChecksSelectionFirst = true;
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

std::vector<const TStockFamilyDescriptor*> AllStockFamilies() {
  return {&IntrariMaterialSeminalFamily(), &InventarMaterialSeminalFamily(), &IntrariMedicamenteFamily(),
          &InventarMedicamenteFamily()};
}

}  // namespace bovaris
