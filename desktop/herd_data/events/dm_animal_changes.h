// Changes of an animal row outside the event hooks (parents, register exit,
// the date a heifer became a cow, dirty flags, copies and transfers) and the
// small questions about an animal's latest events.
#pragma once

#include <string>

#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_records.h"

namespace bovaris {

class TIB_Transaction;
class TNativeDataSet;
class TdmComponents;
class TdmLookups;

// Event kinds (TEVENT_DETALII_TYPEOF).
inline constexpr int kEvAvort = 11;
inline constexpr int kEvCantarire = 12;
inline constexpr int kEvFatare = 13;
inline constexpr int kEvIntarcare = 14;
inline constexpr int kEvMonta = 15;
inline constexpr int kEvLactatie = 18;
inline constexpr int kEvControlLactatie = 19;
inline constexpr int kEvCaldura = 20;

class TdmAnimalChanges {
 public:
  TdmAnimalChanges(TdmComponents& aComponents, TdmLookups& aLookups);

  // Mother and father (ids > 0) into the animal's parent columns, ISDIRTY = 1.
  void UpdateAnimalParents(TIB_Transaction& writeTransaction, int aIDANIMAL, int aIDMAMA, int aIDTATA);
  // A cow becomes the mother, a male the father; in ibtrUpdate, committed
  // here. Raises "Nu s-a putut localiza animalul parinte!" or "Nu s-a putut
  // localiza animalul pentru actualizare!" (nothing written).
  void UpdateAnimalParinte(int aIDANIMAL, int aIDPARINTE);
  // Takes an imported animal out of the register; false with errMessage on a failure.
  bool UpdateAnimalScoatereEvidenta(TIB_Transaction& writeTransaction,
                                    const TScoatereEvidentaRecord& workRecord, std::string& errMessage);
  // RECOMPUTE_DATA_TRECERE in the caller's transaction (errors reach it).
  void UpdateDataTrecere(TIB_Transaction& workTransaction, int aIDAnimal);
  // The same in ibtrUpdate, committed here; a failure raises
  // "Operatie de update data trecere la vaci imposibila!" with the server's message.
  void UpdateDataTrecere(int aIDAnimal);
  void SetAnimalDirty(TIB_Transaction& workTran, int aID);
  // Writes the breed text (RASA_DENUMIRE) of every animal that has a breed
  // but no text, with the options' breed formats; a row that was clean for
  // the synchronisation stays clean (the text is not sent). The rows filled.
  int FillMissingRasaDenumire(TIB_Transaction& aTransaction);
  // aID -1 marks every owner.
  void SetProprietarDirty(TIB_Transaction& workTran, int aID);
  // A copy of the animal under a new code, with its details rows; the new id.
  int CopyAnimal(TIB_Transaction& ibTran, int aIDOld, const std::string& mNewCodAnimal);
  // Moves the details columns of one animal to another.
  void CopyDetaliiAnimal(TIB_Transaction& ibTran, int aIDOld, int aIDNew);
  // Moves every event row of one animal to another.
  void TransferEvenimente(TIB_Transaction& ibTran, int aIDOld, int aIDNew);
  // Clears one event kind's columns in a details row held in edit (not posted).
  static void ResetEvenimentByType(TNativeDataSet& workQuery, int mTypeOfEvent);
  // Latest date (date part) of an event kind; 0 when none.
  TDateTime GetLastEveniment(TIB_Transaction& ibTran, int mIDAnimal, int mTypeOfEvent);
  TDateTime GetLastEveniment(TIB_Transaction& ibTran, int mIDAnimal, int mTypeOfEvent, TDateTime beforeDate);
  // The animal's latest mating; 0 when none.
  int GetLastIDMontaByIDAnimal(TIB_Transaction& Tran, int mID);
  int GetLastIDMontaByIDAnimal(TIB_Transaction& Tran, int mID, TDateTime& mDataMontei);
  // Dates kept in the female details row; 0 without a row.
  TDateTime GetDataMonteiCurente(TIB_Transaction& Tran, int mIDAnimal);
  TDateTime GetDataLastEv(TIB_Transaction& Tran, int mIDAnimal);
  TDateTime GetDataIntarcariiCurente(TIB_Transaction& Tran, int mIDAnimal);
  // The last invoice / receipt number in OPTIONS (10062 / 10064). A failure
  // raises "Operatie de Actualizare Numar Factura!" (Chitanta) with the server's message.
  void UpdateNumarFactura(TIB_Transaction& Tran, int aValue);
  void UpdateNumarChitanta(TIB_Transaction& Tran, int aValue);

 private:
  TdmComponents& fC;
  TdmLookups& fLookups;
};

// The running program's animal-changes area (that of dmMain).
TdmAnimalChanges& DmAnimalChanges();

}  // namespace bovaris
