// The health record of animals as the operations on many animals and the
// affliction register change it: afflictions (node kind 21), treatment dates
// under them (22), the medicines or treatments given on a node (23, rows of
// ANIMALE_AFECTIUNI_TMED) and boosters planned for a date (26, rows of
// ANIMALE_AFECTIUNI_TODO). Every operation runs in the caller's transaction,
// never commits, writes its outcome as a memo line ("Succes! ..." or
// "Eroare! ...", only when a memo is given) and the same text into the
// internal-operations log; database errors reach the caller.
#pragma once

#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/events/many_animals_support.h"

namespace bovaris {

class TSyncronizeLogSQLITE;
class TStockExits;

// Node kinds of the health tree.
inline constexpr int kNodeAfectiune = 21;
inline constexpr int kNodeDataTratament = 22;
inline constexpr int kNodeTratament = 23;
inline constexpr int kNodeRapel = 26;

class THealthOperations {
 public:
  // aLog: the internal-operations log (may be null); aExits: the medicine
  // exits of administered medicines.
  THealthOperations(TSyncronizeLogSQLITE* aLog, TStockExits& aExits);

  // The affliction of that animal, date and nomenclature id, created when
  // missing; IDEveniment is its row either way.
  TInsertResultRecord AddAfectiuneByAnimal(TIB_Transaction& workTransaction, int aIDANIMAL,
                                           TDateTime aDataEvent, int aIDAFECTIUNE,
                                           const std::string& strAnimal, IMemoLines* memoInfo);
  // A medicine (aTYPEOF non-zero) or treatment (0) given on the animal's
  // affliction: the one of that id and date, or without an id (below 1) the
  // latest; on another day than the affliction's it goes under that day's
  // treatment-date node (created once). A medicine leaves the stock when the
  // options keep medicine stocks for afflictions.
  TInsertResultRecord AddMedicamentByAnimal(TIB_Transaction& workTransaction, int aIDANIMAL,
                                            TDateTime aDataEvent, int aIDAFECTIUNE, int aTYPEOF, int aIDLINK,
                                            const std::string& modAdministrare, double procentSolutie,
                                            double aCantitate, const std::string& strAnimal,
                                            IMemoLines* memoInfo);
  // A booster planned for the date; the affliction need not exist yet.
  TInsertResultRecord AddRapelByAnimal(TIB_Transaction& workTransaction, int aIDANIMAL, TDateTime aDataEvent,
                                       int aIDAFECTIUNE, int aTYPEOF, int aIDLINK,
                                       const std::string& modAdministrare, double procentSolutie,
                                       double aCantitate, const std::string& strAnimal, IMemoLines* memoInfo);
  // The animal's boosters due on the date become administered medicines or
  // treatments of that day's affliction, and are removed.
  void AddRapelEfectuatByAnimal(TIB_Transaction& workTransaction, int aIDANIMAL, TDateTime aDataEvent,
                                const std::string& strAnimal, IMemoLines* memoInfo);
  // The animal's afflictions and treatment dates of that date, with what
  // hangs under them (treatment dates of other days under a deleted
  // affliction included), their medicine exits removed and the stock of
  // the medicines concerned recomputed.
  void DeleteAfectiuniByAnimal(TIB_Transaction& workTransaction, int aID, TDateTime aDataEvent,
                               const std::string& strAnimal, IMemoLines& memoInfo);
  // One node of the tree with what hangs under it; the medicine exits of the
  // deleted rows are removed and the stock of every medicine concerned is
  // recomputed once. Other kinds delete nothing. No message.
  void DeleteAfectiuneTratamentByType(TIB_Transaction& workTransaction, int aID, int aTypeOf);
  // The rows of ANIMALE_AFECTIUNI_TMED that share the given row's IDAAT.
  // Errors raise "Eroare interna a functiei GetNrTratamenteByAfectiune!\r\n" + text.
  int GetNrTratamenteByAfectiune(TIB_Transaction& readTransaction, int aID);

 private:
  // Deletes the administered rows and the nodes, then the exits and stocks.
  void DeleteRows(TIB_Transaction& aTransaction, const std::vector<int>& aNodes,
                  const std::vector<int>& aTmed, const std::vector<int>& aTodo,
                  std::vector<int> aMedicamente);
  std::vector<int> Ids(TIB_Transaction& aTransaction, const std::string& aSQL, int aID);

  TSyncronizeLogSQLITE* fLog;
  TStockExits& fExits;
  TStatementCache fStatements;
};

}  // namespace bovaris
