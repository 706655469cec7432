// Operations on many animals: the working selection (LOT_OPERATIONS_ANIMALE)
// and the per-animal reproduction and register operations the operations
// window applies to every animal of it (heat, weaning, mating, gestation
// confirmation, register exit, lot move, associated bull), plus the headless
// run that applies one of them to the whole selection in one transaction.
//
// Every per-animal operation works in the run's transaction (never commits
// or rolls back), writes its outcome as a memo line beginning "Succes! " or
// "Eroare! " and the same text without the prefix into the internal-
// operations log (kind 4 or 1). A refused animal is no error: the run goes
// on. A database error reaches the run, which rolls everything back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/events/many_animals_support.h"

namespace bovaris {

class TSyncronizeLogSQLITE;
class TStockExits;
struct TTaurRecord;

// What the operations use of the event hooks, the animal changes and the
// lookups of the data module.
class IManyAnimalsHooks {
 public:
  virtual ~IManyAnimalsHooks() = default;
  // aRow is the event row just written, read back in the transaction.
  virtual void InsertAfterCalduri(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                                  TInsertResultRecord& aResult) = 0;
  virtual void InsertAfterIntarcare(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                                    TInsertResultRecord& aResult) = 0;
  virtual void InsertAfterMonta(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                                TInsertResultRecord& aResult) = 0;
  virtual void InsertInfoLiber(TIB_Transaction& aTransaction, const TInfoLiberRecord& aRecord) = 0;
  // The date the animal became a cow, recomputed in the transaction.
  virtual void UpdateDataTrecere(TIB_Transaction& aTransaction, int aIDAnimal) = 0;
  // IDTaur 0 when the bull does not exist.
  virtual void GetTaurByID(TIB_Transaction& aTransaction, int aIDTaur, TTaurRecord& aRecord) = 0;
};

// One animal of the selection with the text that names it in the messages.
struct TOperatieLotAnimal {
  int IDAnimal = 0;
  std::string strAnimal;
};

// The options the operations read (tags of the options store).
inline constexpr int kOptionUseStocMaterialSeminal = 10020;
inline constexpr int kOptionNrZileResetMonta = 10031;

class TManyAnimalsOperations {
 public:
  // aSelectionTransaction: the selection's own transaction (ibtrInsertLotAnimal),
  // committed by every selection call; aReadTransaction: the module's read
  // transaction, for the consanguinity check; aLog may be null.
  TManyAnimalsOperations(TIB_Transaction& aSelectionTransaction, TIB_Transaction& aReadTransaction,
                         TSyncronizeLogSQLITE* aLog, TStockExits& aExits, IManyAnimalsHooks& aHooks);

  // ---- The selection -------------------------------------------------------
  // Adds the animal unless listed; errors propagate (after a rollback).
  void AdaugaAnimalToOperatieLot(int aID);
  // Remove one animal / every animal; errors are rolled back and swallowed.
  void DeleteOperatieLot(int aID);
  void DeleteAllOperatieLot();
  // The selection in the order it was made, each animal with its display text.
  std::vector<TOperatieLotAnimal> GetOperatieLot(TIB_Transaction& aTransaction);

  // ---- Checks --------------------------------------------------------------
  // True for a cow, a heifer in development or a pregnant heifer.
  bool IsAnimalTipFemela(TIB_Transaction& workTransaction, int aID, const std::string& strAnimal,
                         IMemoLines* memoInfo);
  // True when no mating, abortion, calving, weaning or heat of the animal
  // falls on the date (despite its name).
  bool IsAnotherEventOnDate(TIB_Transaction& workTransaction, int aID, TDateTime aDataEvent,
                            const std::string& strAnimal, IMemoLines* memoInfo);

  // ---- Per-animal operations -----------------------------------------------
  TInsertResultRecord AddCalduraByAnimal(TIB_Transaction& workTransaction, int aID, TDateTime aDataEvent,
                                         const std::string& strAnimal, IMemoLines* memoInfo);
  TInsertResultRecord AddIntarcareByAnimal(TIB_Transaction& workTransaction, int aID, TDateTime aDataEvent,
                                           const std::string& strAnimal, IMemoLines* memoInfo);
  // A bull below 1 records a mating without a bull (and no semen exit).
  TInsertResultRecord AddMontaByAnimal(TIB_Transaction& workTransaction, int aID, TDateTime aDataEvent,
                                       int aIDTAUR, const std::string& strAnimal, IMemoLines* memoInfo);
  // newCG "G", "N" or "R" is stored, anything else clears the confirmation;
  // maxDays >= 1 refuses a latest mating older than that many days.
  void ConfirmaMonta(TIB_Transaction& workTransaction, int aID, const std::string& newCG, int maxDays,
                     const std::string& strAnimal, IMemoLines* memoInfo);
  void InactivareAnimal(TIB_Transaction& workTransaction, int aID, TDateTime aDataEvent, int typeOfIesire,
                        const std::string& documentIesire, const std::string& motivInactivare,
                        const std::string& strAnimal, IMemoLines* memoInfo);
  void MutaAnimal(TIB_Transaction& workTransaction, int aID, const std::string& newLot,
                  const std::string& strAnimal, IMemoLines* memoInfo);
  // Positions 1 to 3; any other position is refused for the animal.
  TInsertResultRecord AsociereTaurAnimal(TIB_Transaction& workTransaction, int aID, int aIDTAUR, int aPozitie,
                                         const std::string& strAnimal, IMemoLines* memoInfo);

  TSyncronizeLogSQLITE* Log() const { return fLog; }

 private:
  // The heat or weaning: the two checks, the duplicate search, the row and its hook.
  TInsertResultRecord AddSimpleEvent(TIB_Transaction& workTransaction, int aID, TDateTime aDataEvent,
                                     const std::string& strAnimal, IMemoLines* memoInfo, bool aCaldura);
  int NumarMonta(TIB_Transaction& workTransaction, int aID);

  TIB_Transaction& fSelectionTransaction;
  TIB_Transaction& fReadTransaction;
  TSyncronizeLogSQLITE* fLog;
  TStockExits& fExits;
  IManyAnimalsHooks& fHooks;
  TStatementCache fStatements;
};

// The outcome of one run over the selection.
struct TManyAnimalsRunResult {
  bool committed = false;
  int animals = 0;
  // "Operatie incheiata cu succes!" after a commit; the error text after a rollback.
  std::string message;
};

// Applies one operation to every animal of the selection inside one
// transaction of its own on the connection: committed when every animal was
// handled, rolled back whole on the first error. The operations window only
// chooses the operation and shows the memo and the result.
class TManyAnimalsRun {
 public:
  using TOperation = std::function<void(TIB_Transaction&, const TOperatieLotAnimal&, IMemoLines*)>;

  TManyAnimalsRun(TIB_Connection& aConnection, TManyAnimalsOperations& aOperations);
  TManyAnimalsRunResult Run(const TOperation& aOperation, IMemoLines* memoInfo);

 private:
  TIB_Connection& fConnection;
  TManyAnimalsOperations& fOperations;
};

}  // namespace bovaris
