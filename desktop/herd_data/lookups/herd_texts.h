// Display texts and small herd helpers shared by the data module and the
// windows (free routines, dm_main_texts.cpp).
#pragma once

#include <functional>
#include <string>

#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/herd_data/module/items_control.h"

namespace bovaris {

// The header passes these types only by reference, so forward declarations are enough and its
// users need not pull in the database headers. A source file that calls their members includes the
// full header itself.
class TNativeDataSet;
class TIB_Transaction;
class TdmLookups;

std::string GetFullCodAnimal(TNativeDataSet& aRow);
// The caller names the three columns, so the routine can serve queries that select them under
// different names.
std::string GetFullCodTaur(TNativeDataSet& aRow, const std::string& aMatricolField,
                           const std::string& aNumeField, const std::string& aCodAnimalField);
std::string GetFullCodTaur(const TTaurRecord& aTaur);
std::string GetDenumireCodString(TNativeDataSet& aRow);
std::string GetRasaFullString(TNativeDataSet& aRow);
// The breeds read through the program's read transaction, or the one given.
std::string GetRasaAnimalString(TNativeDataSet& aRow);
// Passing the transaction decides which state of the database the breed names are read from.
std::string GetRasaAnimalString(TNativeDataSet& aRow, TIB_Transaction& aRead);
// The same text of a composition of up to four breeds (ID 0: none); aBreed
// gives the names of one breed (all empty when it is missing).
struct TRasaNames {
  // The strings start empty, so a default-constructed TRasaNames already is the answer for a
  // missing breed.
  std::string denumire, cod, simbol, tulpina;
};
// Both parameters are references to arrays of exactly four, so a shorter or longer array does not
// compile. A composition with fewer breeds fills the spare places with ID 0.
std::string GetRasaCompositionString(const int (&aIDs)[4], const double (&aShares)[4],
                                     const std::function<TRasaNames(int)>& aBreed);
// The texts come in the order name, symbol, code, strain, while TRasaNames holds code before
// symbol. They are all plain strings, and the two leading flags are both bool, so swapped
// arguments still compile.
std::string FormatRasaString(bool aSingle, bool aFirst, const std::string& aDenumire,
                             const std::string& aSimbol, const std::string& aCod, const std::string& aTulpina,
                             double aPercent);

// This routine and the code-to-text ones below take a plain int, so the compiler does not notice a
// lot code passed where an animal code belongs.
std::string GetSexByTypeOf(int aTypeOf);
std::string GetTypeOfAnimalShortString(int aTypeOf);
int GetTypeOfAnimalByString(const std::string& aText);
std::string GetCategorieVarstaString(int aCategorie);
std::string GetRoleString(int aRole, const std::string& aText);
std::string GetTypeOfLotString(int aTypeOf);
std::string GetTypeOfConditionString(int aTypeOf);
std::string GetTypeOfIesireLapteString(int aTypeOf);
std::string GetSelectedRadioText(const IItemsControl& aRadioGroup);
std::string GetLotExpiraString(const std::string& aLot, TDateTime aDataExpirare);
std::string GetProvenientaStocString(TNativeDataSet& aDataSet);
std::string GetPretAchizitieString(TNativeDataSet& aQuery);
std::string GetPretAchizitieMontaString(TIB_Transaction& aTransaction, int aIDMonta);
TDateTime GetDataUltimEveniment(TIB_Transaction& aTransaction, int aIDAnimal);
std::string TrimSeparators(const std::string& aText);

// The parents through the program's lookups, or the lookups and transaction given.
void GetParintiAnimal(const TAnimalRecord& aAnimal, TAnimalRecord& aMama, TAnimalRecord& aTata);
// The parents come back through the last two references; the caller owns both records.
void GetParintiAnimal(TdmLookups& aLookups, TIB_Transaction& aRead, const TAnimalRecord& aAnimal,
                      TAnimalRecord& aMama, TAnimalRecord& aTata);
std::string GetPedigreeAnimalString(bool useLabelWhenUnknown, const TAnimalRecord& aAnimal, bool showMatricol,
                                    bool addMatricolLine);
std::string GetPerformanteAnimalString(const TAnimalRecord& aAnimal);

// The Clear routines work in place on the caller's record and return nothing.
void ClearAnimalRecord(TAnimalRecord& aRecord);
void ClearInsertAnimalRecord(TInsertAnimalRecord& aRecord);
void ClearInsertLactatieDetailRecord(TInsertLactatieDetailRecord& aRecord);
void ClearInsertCalduriRecord(TInsertCalduriRecord& aRecord);
void ClearInsertAvortRecord(TInsertAvortRecord& aRecord);
void ClearInsertIntarcareRecord(TInsertIntarcareRecord& aRecord);
void ClearInsertMontaRecord(TInsertMontaRecord& aRecord);
void ClearScoatereEvidentaRecord(TScoatereEvidentaRecord& aRecord);
void NormalizeTypeOfAnimalImport(TInsertAnimalRecord& aRecord);
// The list is filled through IItemsControl, so the routine is not tied to one kind of window
// control.
void FillComboTypeOfAnimal(IItemsControl& aCombo);
void FillComboLoturiByProprietar(TIB_Transaction& aTransaction, int aIDProprietar, IItemsControl& aCombo,
                                 bool aWithAll);
std::string GetOrderByTauri(const std::string& aAlias, bool aWithKeyword);
// The three recompute routines take the caller's transaction, so they can work in the same
// transaction as the change that made the recompute necessary.
bool RecomputeStocMedicament(TIB_Transaction& aTransaction, int aID);
void RecomputeLactatieDetails(TIB_Transaction& aTransaction, int aIDLactatie);
bool RecomputeCantariri(TIB_Transaction& aTransaction, int aIDAnimal);
}  // namespace bovaris
