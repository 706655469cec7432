// Lookups and duplicate checks of the data module: records by key or code,
// "does this value exist", dependency counts, groupings.
#pragma once

#include <memory>
#include <string>

#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/herd_data/module/items_control.h"

namespace bovaris {

class TIB_Connection;
class TIB_Transaction;
class TdmComponents;

// The prepared statements the lookups keep (dm_lookups.cpp).
struct TLookupStatements;

// The breed a breed name of the national animal register stands for; 0 when
// the name is not one of them.
int RegisterBreedID(const std::string& aName);

class TdmLookups {
 public:
  explicit TdmLookups(TdmComponents& aComponents);
  ~TdmLookups();

  bool existAfectiune(const std::string& aValue, int& retID, bool& retIsStandard);
  bool existClasificareAfectiune(const std::string& aValue, int& retID);
  bool existClasificareMedicamente(const std::string& aValue, int& retID);
  bool existCodAnimal(const std::string& aCodAnimal, bool showOnlyActive, int& retID);
  bool existMatricol(const std::string& aMatricol, bool showOnlyActive, int& retID);
  bool existJudet(const std::string& aValue, int& retID);
  bool existLocalitate(const std::string& aValue, int& retID);
  bool existMedicament(const std::string& aValue, int& retID, bool& retIsStandard);
  bool existProprietarByCOD(const std::string& aCodExploatatie, int& retID);
  bool existProprietarByNAME(const std::string& aNAME, int& retID);
  bool existRasa(const std::string& aValue, int& retID);
  bool existRasaBySNIA(const std::string& aValue, int& retID);
  bool existTratament(const std::string& aValue, int& retID, bool& retIsStandard);
  bool existUM(const std::string& aValue, int& retID);
  // The generic owner (IDGLOBAL "PROPRIETAR_GENERIC_12345"); mID -1 when none.
  bool existProprietarGeneric(int& mID, TIB_Connection& workDatabase, TIB_Transaction& workTransaction);

  // Search kind 1 ID, 2 COD_ANIMAL, 3 MATRICOL, 4 IDGLOBAL.
  void GetAnimalByParam(TIB_Transaction& Tran, int aTypeOfParam, TAnimalRecord& aRecord,
                        const std::string& mValueSearch);
  void GetAnimalByCodAnimal(TIB_Transaction& Tran, const std::string& mCodAnimal, TAnimalRecord& aRecord);
  void GetAnimalByMatricol(TIB_Transaction& Tran, const std::string& mMatricol, TAnimalRecord& aRecord);
  void GetTaurByID(TIB_Transaction& Tran, int mID, TTaurRecord& aRecord);
  void GetTaurByCodTaur(TIB_Transaction& Tran, const std::string& mCodTaur, TTaurRecord& aRecord);
  void GetProprietarByID(TIB_Transaction& Tran, int mID, TProprietarRecord& aRecord);
  void GetProprietarByCodExploatatie(TIB_Transaction& Tran, const std::string& mCodExploatatie,
                                     TProprietarRecord& aRecord);
  void GetRasaByID(TIB_Transaction& Tran, int mID, TRasaRecord& aRecord);
  void GetRasaBySimbol(TIB_Transaction& Tran, const std::string& mSimbolRasa, TRasaRecord& aRecord);
  void GetMedicamentByID(TIB_Transaction& Tran, int mID, TInsertMedicamenteRecord& aRecord);

  // 0 when the animal does not exist.
  int GetAnimalTypeOf(TIB_Transaction& ibTran, int aIDAnimal);
  void GetAnimalTratamente(int aID, int aTypeOf, std::string& aText);
  // Dependency counts; -1 on any failure.
  int GetAnimalDependences(const std::string& aIDGLOBAL);
  int GetProprietarDependences(int aID);
  int GetLotHaremDependences(int aID);
  int GetMinIDClasificare(int mIDMaster);
  // Smallest county / locality ID; a "Necompletat" row is created when none.
  int GetMinIDJudet();
  int GetMinIDLocalitate();
  // -1 when unknown.
  int GetIDProprietarByIDFactura(int aIDFactura);
  bool IsDetaliiFacturaProprietarFilled(int aID);
  TExportLocatieRecord GetLocatieExport(int aID);
  // Names of the classification masters 1..3 into the session.
  void FillCategorie();
  // Radio group: "Proprietari" and the classification masters in use.
  void FillControlWithGrupari(IItemsControl& aRadioGroup);
  // Combo box: "Fara afisare", "Proprietari", ["Operatori"], the masters in use.
  void FillControlWithGrupari(IItemsControl& aComboBox, bool aShowOperators);
  int GetSumarRecorduri();

 private:
  TdmComponents& fC;
  // Prepared statements of the lookups, kept between calls.
  std::unique_ptr<TLookupStatements> fLookupStatements;
  TLookupStatements& LookupStatements() { return *fLookupStatements; }
};

// The running program's lookups (those of dmMain).
TdmLookups& DmLookups();

}  // namespace bovaris
