// Stock documents of semen, medicines and feed: the open-document checks,
// close and reopen with their stock effects, deletes, document numbers, the
// semen inventory header, the feed product lookup and the batch recompute
// of the feed stock cards. Close and reopen run in the caller's transaction
// and never commit.
#pragma once

#include <string>

#include "core/text/types.h"
#include "desktop/herd_data/stocks/stock_cards.h"

namespace bovaris {

class TIB_Transaction;
class IMessageBoxes;
class IProgressWindow;

// Kinds returned by the open checks.
enum TStockDocumentKind : int {
  sdkIntrareMS = 1,
  sdkInventarMS = 2,
  sdkIntrareProdus = 11,
  sdkInventarProdus = 12,
  sdkIesireProdus = 13,
  sdkIntrareMedicament = 21,
  sdkInventarMedicament = 22,
  sdkIesireMedicament = 23,
};

struct TProdusRecord {
  int ID = 0;
  std::string Denumire, Cod, OtherInfo;
  int IDUm = 0;
  std::string Unitate;
  TDateTime DataStergere = 0;
};

// ---- Close and reopen (caller's transaction) ----------------------------------
// A receipt (or feed exit) with a line whose quantity is missing or negative
// is refused with eNorvaBusinessException and nothing is written.
// Semen and medicine documents: an id not above 0 does nothing.
void InchideIntrareMS(TIB_Transaction& aTransaction, int aID);
void InchideInventarMS(TIB_Transaction& aTransaction, int aID);
void ReopenIntrareMS(TIB_Transaction& aTransaction, int aID);
void ReopenInventarMS(TIB_Transaction& aTransaction, int aID);
void InchideIntrareMedicamente(TIB_Transaction& aTransaction, int aID);
void InchideInventarMedicamente(TIB_Transaction& aTransaction, int aID);
void ReopenIntrareMedicament(TIB_Transaction& aTransaction, int aID);
void ReopenInventarMedicament(TIB_Transaction& aTransaction, int aID);
// Feed: a missing header raises "Nu s-a putut localiza ... cu ID=%D".
void InchideIntrareProdus(TIB_Transaction& aTransaction, int aID);
void InchideInventarProdus(TIB_Transaction& aTransaction, int aID);
void InchideIesireProdus(TIB_Transaction& aTransaction, int aID);
void ReopenIntrareProdus(TIB_Transaction& aTransaction, int aID);
void ReopenInventarProdus(TIB_Transaction& aTransaction, int aID);
void ReopenIesireProdus(TIB_Transaction& aTransaction, int aID);

// ---- Operations on the module's transactions ----------------------------------
class TStockDocuments {
 public:
  // aRead: the read transaction; aUpdate: batch recomputes; aDelete: deletes
  // called without a transaction. aMessages / aProgress may be null.
  TStockDocuments(TIB_Transaction& aRead, TIB_Transaction& aUpdate, TIB_Transaction& aDelete,
                  IMessageBoxes* aMessages, IProgressWindow* aProgress);

  bool IsDocumentMSDeschis(std::string& aNumber, TDateTime& aDate, int& aKind);
  bool IsDocumentMedicamentDeschis(std::string& aNumber, TDateTime& aDate, int& aKind);
  bool IsDocumentProdusDeschis(std::string& aNumber, TDateTime& aDate, int& aKind);

  // A document with all its items. With a transaction: errors pass through.
  // With none (null): on the delete transaction, committed; an error is
  // rolled back, shown and false returned.
  bool DeleteIntrareMS(TIB_Transaction* aTransaction, int aID);
  bool DeleteInventarMS(TIB_Transaction* aTransaction, int aID);
  bool DeleteIntrareMedicament(TIB_Transaction* aTransaction, int aID);
  bool DeleteInventarMedicament(TIB_Transaction* aTransaction, int aID);
  bool DeleteIntrareProdus(TIB_Transaction* aTransaction, int aID);
  bool DeleteInventarProdus(TIB_Transaction* aTransaction, int aID);
  bool DeleteIesireProdus(TIB_Transaction* aTransaction, int aID);
  // Medicine exits are owned by their treatments: nothing is deleted.
  bool DeleteIesireMedicament(TIB_Transaction* aTransaction, int aID);

  // An open semen inventory; returns its ID.
  int CreateInventarMS(TIB_Transaction& aTransaction, int aIDOperator, const std::string& aIDGlobal,
                       const std::string& aOtherInfo, TDateTime aDataBegin, int aNrInventar);

  std::string GetNextNumarDocumentIesireMedicament() const { return {}; }
  std::string GetNextNumarDocumentIesireMS() const { return {}; }
  std::string GetNextNumarDocumentIesireProdus() const { return {}; }
  int GetNextNumarDocumentTransformareProdus();

  TProdusRecord GetProdusByID(TIB_Transaction& aTransaction, int aID);

  // Forced recompute of the feed cards that are dirty (all with aForceAll).
  TRecomputeBatchResult RecomputeStocProduse(bool aForceAll);

 private:
  bool DeleteDocument(TIB_Transaction* aTransaction, int aID, const char* aItems, const char* aItemKey,
                      const char* aHeader);
  bool FirstOpen(const char* aSQL, int aKind, std::string& aNumber, TDateTime& aDate, int& aOutKind);

  TIB_Transaction& fRead;
  TIB_Transaction& fUpdate;
  TIB_Transaction& fDelete;
  IMessageBoxes* fMessages;
  IProgressWindow* fProgress;
};

}  // namespace bovaris
