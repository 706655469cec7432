// The data module's area of the operations on many animals: the stock exits
// of events, the health record operations and the reproduction and register
// operations with their run, wired to the module's components, event hooks,
// animal changes and lookups.
#pragma once

#include <memory>

#include "desktop/herd_data/events/health_operations.h"
#include "desktop/herd_data/events/many_animals.h"
#include "desktop/herd_data/stocks/stock_exits.h"

namespace bovaris {

class TdmComponents;
class TdmEvents;
class TdmAnimalChanges;
class TdmLookups;

// The module's hooks as the operations on many animals use them.
class TdmManyAnimalsHooks : public IManyAnimalsHooks {
 public:
  TdmManyAnimalsHooks(TdmEvents& aEvents, TdmAnimalChanges& aAnimalChanges, TdmLookups& aLookups);
  void InsertAfterCalduri(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                          TInsertResultRecord& aResult) override;
  void InsertAfterIntarcare(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                            TInsertResultRecord& aResult) override;
  void InsertAfterMonta(TIB_Transaction& aTransaction, TNativeDataSet& aRow,
                        TInsertResultRecord& aResult) override;
  void InsertInfoLiber(TIB_Transaction& aTransaction, const TInfoLiberRecord& aRecord) override;
  void UpdateDataTrecere(TIB_Transaction& aTransaction, int aIDAnimal) override;
  void GetTaurByID(TIB_Transaction& aTransaction, int aIDTaur, TTaurRecord& aRecord) override;

 private:
  TdmEvents& fEvents;
  TdmAnimalChanges& fAnimalChanges;
  TdmLookups& fLookups;
};

class TdmManyAnimals {
 public:
  TdmManyAnimals(TdmComponents& aComponents, TdmEvents& aEvents, TdmAnimalChanges& aAnimalChanges,
                 TdmLookups& aLookups);

  TStockExits& StockExits() { return fStockExits; }
  THealthOperations& Health() { return fHealth; }
  TManyAnimalsOperations& Operations() { return fOperations; }
  // A run over the selection on the module's connection.
  TManyAnimalsRun Run() { return TManyAnimalsRun(fConnection, fOperations); }

 private:
  TIB_Connection& fConnection;
  TdmManyAnimalsHooks fHooks;
  TStockExits fStockExits;
  THealthOperations fHealth;
  TManyAnimalsOperations fOperations;
};

}  // namespace bovaris
