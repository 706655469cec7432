// Imports from the import records of the wizards: animals (with their owner,
// locality and county when missing), animals of the national register,
// matings, heats, abortions, weanings, calvings, milk controls and the
// nomenclatures of afflictions, medicines and treatments. Every import runs
// in the wizard's transaction and never commits; each one works under a
// savepoint, so an import that fails leaves nothing of itself behind.
#pragma once

#include <functional>
#include <string>

#include "core/text/types.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris {

class TIB_Transaction;
class TNativeDataSet;
class IMessageBoxes;

// The event hooks an event import runs on the event row it inserts (the
// data module's event hooks at integration).
class IImportEventHooks {
 public:
  virtual ~IImportEventHooks() = default;
  virtual void InsertAfterMonta(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                                TInsertResultRecord& aResult) = 0;
  virtual void InsertAfterCalduri(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                                  TInsertResultRecord& aResult) = 0;
  virtual void InsertAfterAvort(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                                TInsertResultRecord& aResult) = 0;
  virtual void InsertAfterIntarcare(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                                    TInsertResultRecord& aResult) = 0;
  // The detail rows of a new animal.
  virtual void InsertAnimalDetalii(TIB_Transaction& aTransaction, int aIDAnimal) = 0;
};

class TdmEvents;

// The data module's event hooks behind the import interface.
class TdmEventsImportHooks : public IImportEventHooks {
 public:
  explicit TdmEventsImportHooks(TdmEvents& aEvents) : fEvents(aEvents) {}
  void InsertAfterMonta(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                        TInsertResultRecord& aResult) override;
  void InsertAfterCalduri(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                          TInsertResultRecord& aResult) override;
  void InsertAfterAvort(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                        TInsertResultRecord& aResult) override;
  void InsertAfterIntarcare(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                            TInsertResultRecord& aResult) override;
  void InsertAnimalDetalii(TIB_Transaction& aTransaction, int aIDAnimal) override;

 private:
  TdmEvents& fEvents;
};

// "M" 4; "F" by whole days of age now: 2 up to 364, 3 up to 547, else 1; other -1.
int GetTipAnimalBySexDataNasterii(const std::string& aSex, TDateTime aDataNasterii);

class TImports {
 public:
  // aIDOperator: the operator written on event rows. aMessages may be null.
  TImports(IImportEventHooks& aHooks, IMessageBoxes* aMessages, int aIDOperator);

  // The breed of a register line (by name, then the register's own breed
  // names); by default the breed whose DENUMIRE matches.
  std::function<bool(TIB_Transaction&, const std::string&, int&)> FindRasaBySNIA;

  void InsertImportAnimal(TIB_Transaction& aTransaction, TInsertAnimalRecord& aRecord);
  void InsertImportAnimalBySNIA(TIB_Transaction& aTransaction, TInsertAnimalRecord& aRecord);
  void InsertImportMonta(TIB_Transaction& aTransaction, const TInsertMontaRecord& aRecord);
  void InsertImportCalduri(TIB_Transaction& aTransaction, const TInsertCalduriRecord& aRecord);
  void InsertImportAvort(TIB_Transaction& aTransaction, const TInsertAvortRecord& aRecord);
  void InsertImportIntarcare(TIB_Transaction& aTransaction, const TInsertIntarcareRecord& aRecord);
  void InsertImportFatare(TIB_Transaction& aTransaction, bool aNeedInsertProdus,
                          const TInsertFatareRecord& aRecord);
  void InsertImportLactatieDetail(TIB_Transaction& aTransaction, TInsertLactatieDetailRecord& aRecord);
  void InsertImportAfectiune(TIB_Transaction& aTransaction, const TInsertAfectiuneRecord& aRecord);
  void InsertImportMedicamente(TIB_Transaction& aTransaction, const TInsertMedicamenteRecord& aRecord);
  void InsertImportTratamente(TIB_Transaction& aTransaction, const TInsertTratamenteRecord& aRecord);

 private:
  // Runs aWork under a savepoint; on an error goes back to it and either
  // shows the error (aShow) or raises it again.
  void Guarded(TIB_Transaction& aTransaction, bool aShow, const std::function<void()>& aWork);
  // Unless the animal has that event on that date: writes the event row,
  // runs the hook on it, and writes the event into the female's current state.
  void ImportEvent(TIB_Transaction& aTransaction, int aIDAnimal, const std::string& aTable,
                   const std::string& aGenerator, const std::string& aDateColumn, TDateTime aDate,
                   const std::function<void(TNativeDataSet&)>& aEventColumns,
                   const std::function<void(TNativeDataSet&)>& aDetailColumns,
                   void (IImportEventHooks::*aHook)(TIB_Transaction&, TNativeDataSet&, TInsertResultRecord&));

  IImportEventHooks& fHooks;
  herdsql::TStatementCache fStatements;
  IMessageBoxes* fMessages;
  int fIDOperator;
};

}  // namespace bovaris
