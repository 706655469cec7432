// Herd domain functions shared by the data module, the event dialogs, the
// register windows and the synchronisation engine: the codes of the
// synchronised tables, the breed composition of a newborn calf, the texts of
// animal categories, ages and register entry/exit kinds, the event result
// record and the herd domain's settings object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text/norva_base.h"
#include "core/text/types.h"

namespace bovaris {

class TUniversalQuery;
class IItemsControl;

// ---- Synchronised table codes --------------------------------------------------

// The table a code names. An unknown code raises
// "Eroare Tehnica in functia GetTableNameByIndex.\r\nNu s-a putut identifica
// tipul intern al tabelei cu indexul <code>!".
std::string GetTableNameByIndex(int aIndex);
// The column that identifies a row across databases; "IDGLOBAL" for every
// code that has no other one, including codes that name no table.
std::string GetTableSyncColumnByIndex(int aIndex);
// The generator new keys of the code's table are drawn from; an unknown code
// fails as GetTableNameByIndex.
std::string GetTableGeneratorByIndex(int aIndex);
// In insert state: the next value of the code's key generator (drawn through
// the query's own transaction) into the field "ID". Any other state: nothing.
void SetNewIDByTableIndex(TUniversalQuery& aQuery, int aIndex);

// ---- Breed composition ---------------------------------------------------------

class TRasaItem {
 public:
  std::int32_t IDRASA = 0;
  double ProcentRasa = 0;
  bool CopyFrom(const TRasaItem& aSource);
};

// The breed composition of a calf: both parents' shares are added, then
// ComputeRasa turns the sums into the calf's shares.
class TComputeRasaCollection {
 public:
  TRasaItem& Add();
  // "List index out of bounds (%d)" outside the collection.
  TRasaItem& GetItem(int Index);
  int Count() const { return static_cast<int>(fItems.size()); }
  // The first item of that breed, or null.
  TRasaItem* LocateItemByIDRasa(std::int32_t aIDRasa);
  // A breed key below 1 is ignored; a breed already listed gets the share added.
  void AddRasaValues(std::int32_t aIDRasa, double aProcentRasa);
  // Sorts by share (largest first, equal shares keep their order), halves
  // every share and, when the first reaches 93.75, keeps only the first.
  void ComputeRasa();

  // Breed key and share of the items at positions 0..3; 0 beyond the last.
  std::int32_t IDRASA1() const { return IdAt(0); }
  std::int32_t IDRASA2() const { return IdAt(1); }
  std::int32_t IDRASA3() const { return IdAt(2); }
  std::int32_t IDRASA4() const { return IdAt(3); }
  double PROCENT_RASA1() const { return ShareAt(0); }
  double PROCENT_RASA2() const { return ShareAt(1); }
  double PROCENT_RASA3() const { return ShareAt(2); }
  double PROCENT_RASA4() const { return ShareAt(3); }

 private:
  std::int32_t IdAt(int aIndex) const;
  double ShareAt(int aIndex) const;
  std::vector<std::unique_ptr<TRasaItem>> fItems;
};

// ---- Display texts -------------------------------------------------------------

// 1 "Vaca", 2 "Vitea Dezvoltare", 3 "Vitea Gestatie", 4 "Mascul"; else "".
std::string GetTypeOfAnimalString(int aTypeOf);
// "DD.MM.YYYY (N ani M luni)" of the birth date and the age now; "" for 0.
std::string GetDataNasteriiVarstaString(TDateTime aDataNasterii);
// 1 "Nastere", 2 "Cumparare", 11 "Sacrificare", 12 "Vanzare", 13 "Deces"; else "".
std::string GetTypeOfIntrareIesireString(int aTypeOf);
// The kind of an entry/exit name (exact comparison); 0 when none matches.
int GetTypeOfIntrareIesireByString(const std::string& aText);
// Mode 1: the entry kinds, mode 2: the exit kinds, other modes nothing; then
// the item named after aTypeOf is selected (none when it is not listed).
void FillComboTypeOfIntrareIesire(IItemsControl& aCombo, int aMode, int aTypeOf);

// ---- Event result record -------------------------------------------------------

struct TInsertResultRecord {
  std::int32_t IDEveniment = 0;
  std::int32_t IDAnimal = 0;
  TDateTime dataEveniment = 0;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

void ClearInsertResultRecord(TInsertResultRecord& aRecord);
// Appends a line to strResult (CR LF between lines).
void AddInsertResultText(TInsertResultRecord& aRecord, const std::string& aLine);

// One free note on an animal.
struct TInfoLiberRecord {
  std::int32_t ID = 0;
  std::int32_t IDAnimal = 0;
  std::string Matricol;
  std::string CodAnimal;
  TDateTime DataEveniment = 0;
  std::string Info;
};

void ClearInfoLiberRecord(TInfoLiberRecord& aRecord);

// ---- Settings object -----------------------------------------------------------

class TBovarisGlobal : public TNorvaBaseClass {
 public:
  // The single instance, created on first use.
  static TBovarisGlobal& GetInstance();
  // Frees the instance (the program's end); the next GetInstance makes a new one.
  static void FreeInstance();

  std::string ClassName() const override { return "TBovarisGlobal"; }
  void DefineProperties(TPropertyList& list) override;
  // Every readable and writable property back to 0 or false.
  void Setup();

  int IDOPERATOR = 0;
  int DCSI_DAYS_AVORT = 0;
  int DCSI_DAYS_FATARE = 0;
  int DAYS_AVORT_GESTATIE_TARDIVA = 0;
  int TermenNastere = 0;
  int TermenMaternitate = 0;
  int TermenIntarcare = 0;
  int GreutateFatare = 0;
  int DAYS_CONTROL_GESTATIE = 0;
  int INDEX_ORDER_TAURI = 0;
  int DaysResetMonta = 0;
  int INDEX_AFISARE_TATA = 0;
  bool IsUseStocMaterialSeminal = false;
  bool IsInsertGreutateFatare = false;
  bool IsUseStocAfectiuniTratamente = false;
  bool IsUseRecontrolGestatie = false;
  bool IsShowOperatorOnViews = false;
  bool IsUsePretAchizitieOnMS = false;
};

}  // namespace bovaris
