// TdmMain: the desktop program's main data module. It owns the components
// (dm_components.h: the connections, named transactions, shared queries and
// logs) and one object per operation area, each in its own header:
//   dm_lookups.h         lookups and duplicate checks
//   dm_deletes.h         deletes, soft deletes, breed and bull imports
//   dm_operators.h       operators, roles, rights, workstation identity
//   dm_events.h          event hooks, free notes, details rows
//   dm_lactations.h      lactations
//   dm_animal_changes.h  animal changes and last-event queries
// Records are in herd_records.h, display texts in herd_texts.h, report
// helpers in herd_reports.h, synchronisation support in dm_sync.h. A window
// includes only the area it uses (and reaches it through DmLookups(), ...);
// this header is for the start-up code and for code that needs the whole
// module. Every operation of an area is also callable on TdmMain under its
// own name. Everything runs on the main thread unless said otherwise.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/database/db_declarations.h"
#include "core/text/types.h"
#include "desktop/herd_data/events/dm_animal_changes.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/events/many_animals_area.h"
#include "desktop/herd_data/events/dm_lactations.h"
#include "desktop/herd_data/lookups/dm_lookups.h"
#include "desktop/herd_data/lookups/dm_operators.h"
#include "desktop/herd_data/sync/dm_sync.h"
#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/herd_data/exchange/herd_reports.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/module/terminal_info.h"

// An operation of an area, callable on TdmMain under the same name (all overloads).
#define BOVARIS_DM_FORWARD(area, name)               \
  template <typename... Args>                        \
  decltype(auto) name(Args&&... args) {              \
    return area().name(std::forward<Args>(args)...); \
  }

namespace bovaris {

class TdmMain {
 public:
  // Creates the components and the areas, sets up the logs and publishes
  // trRead as UniReadTransaction. Reads the instance from CurrentOptions().
  TdmMain();
  ~TdmMain();
  TdmMain(const TdmMain&) = delete;
  TdmMain& operator=(const TdmMain&) = delete;

  // ---- Components and areas ------------------------------------------------
  TdmComponents& Components() { return *fComponents; }
  TdmLookups& Lookups() { return *fLookups; }
  TdmDeletes& Deletes() { return *fDeletes; }
  TdmOperators& Operators() { return *fOperators; }
  TdmLactations& Lactations() { return *fLactations; }
  TdmAnimalChanges& AnimalChanges() { return *fAnimalChanges; }
  TdmEvents& Events() { return *fEvents; }
  TdmManyAnimals& ManyAnimals() { return *fManyAnimals; }
  TManyAnimalsOperations& ManyAnimalsOperations() { return fManyAnimals->Operations(); }
  THealthOperations& Health() { return fManyAnimals->Health(); }
  TStockExits& StockExits() { return fManyAnimals->StockExits(); }

  BOVARIS_DM_FORWARD(Components, dbSource)
  BOVARIS_DM_FORWARD(Components, ibtrDelete)
  BOVARIS_DM_FORWARD(Components, ibtrRead)
  BOVARIS_DM_FORWARD(Components, ibtrDateTime)
  BOVARIS_DM_FORWARD(Components, ibtrUpdate)
  BOVARIS_DM_FORWARD(Components, ibtrInsert)
  BOVARIS_DM_FORWARD(Components, ibtrInsertJudet)
  BOVARIS_DM_FORWARD(Components, ibtrUpdateLactatii)
  BOVARIS_DM_FORWARD(Components, ibtrInsertLotAnimal)
  BOVARIS_DM_FORWARD(Components, ibtrReadUserOptions)
  BOVARIS_DM_FORWARD(Components, ibtrUserOptions)
  BOVARIS_DM_FORWARD(Components, qWork)
  BOVARIS_DM_FORWARD(Components, qGetProjectPageID)
  BOVARIS_DM_FORWARD(Components, qGetDateTime)
  BOVARIS_DM_FORWARD(Components, qCategorii)
  BOVARIS_DM_FORWARD(Components, qGetUserRights)
  BOVARIS_DM_FORWARD(Components, qGetGrupari)
  BOVARIS_DM_FORWARD(Components, qGetSumarRecords)
  BOVARIS_DM_FORWARD(Components, qGetOperatoriAutorizati)
  BOVARIS_DM_FORWARD(Components, qFillOperatori)
  BOVARIS_DM_FORWARD(Components, qOperatoriActivi)
  BOVARIS_DM_FORWARD(Components, qFillCodReteaOptiuni)
  BOVARIS_DM_FORWARD(Components, qInventarMS)
  BOVARIS_DM_FORWARD(Components, qOperatiiLotAnimale)
  BOVARIS_DM_FORWARD(Components, qDeleteOperatiiLot)
  BOVARIS_DM_FORWARD(Components, qReadUserOptions)
  BOVARIS_DM_FORWARD(Components, qUpdateUserOptions)
  BOVARIS_DM_FORWARD(Components, qGetCS_STATUS)
  BOVARIS_DM_FORWARD(Components, dbSource_UNI)
  BOVARIS_DM_FORWARD(Components, trRead)
  BOVARIS_DM_FORWARD(Components, trWrite)
  BOVARIS_DM_FORWARD(Components, logTerminalID)
  BOVARIS_DM_FORWARD(Components, logInternalOperations)
  const TDataStateColours& ibspMain() const { return fComponents->ibspMain; }

  // True once the Firebird connection of Setup has opened.
  bool IsConnectedOk = false;

  // ---- Connections, set-up, version check, HOME, clock (dm_main.cpp) -------

  // Opens both connections from the published options' connection values.
  void Setup();
  // Gives a database that lacks them the OPTIONS rows of the herd's terms
  // (done by Setup; a failure is only logged).
  void EnsureTermOptions();
  // Checks the HOME row: empty, upgrade in progress, structure version.
  void VerifyDBVersion();
  // The breed text of the animals stored without it, with the options' breed
  // formats (run once the options are read); a failure is logged.
  void EnsureRasaDenumire();
  // DBVERSION of HOME; 0 when the read fails.
  int GetDbVersion();
  // The local computer's clock.
  TDateTime GetServerDate();
  // The database server's clock; the local clock when the read fails.
  TDateTime GetForceServerDate();
  THomeRecord GetHomeRecord();
  TUserData GetUserData(int aID);
  // HOME.NEEDREINITIALIZARE = 1.
  bool IsNeedReinitializare();
  // NEEDREINITIALIZARE := 0 in the caller's transaction (no commit).
  void ResetNeedReinitializare(TIB_Transaction& ibTran);
  // Deletes the logged-in operator's TEMP_TABLE rows of one kind.
  void EmptyTempTable(int aTypeOf);
  // Closes dbSource when connected.
  void CloseDatabaseBovaris();
  // The connection for worker threads, from the published options.
  TDatabaseConnectionInfo GetDatabaseConnection();
  // Events of dbSource.
  void dbSourceBeforeConnect(TIB_Connection& aConnection);
  void dbSourceAfterConnect(TIB_Connection& aConnection);

  // ---- Operators, roles, rights, workstation (dm_operators.h) -------------
  BOVARIS_DM_FORWARD(Operators, DeleteUser)
  BOVARIS_DM_FORWARD(Operators, InactiveUser)
  BOVARIS_DM_FORWARD(Operators, ActivareUser)
  BOVARIS_DM_FORWARD(Operators, SetOperatorRole)
  BOVARIS_DM_FORWARD(Operators, GetIDRole)
  BOVARIS_DM_FORWARD(Operators, OpenRefreshUserRights)
  BOVARIS_DM_FORWARD(Operators, GetProjectPageIDByName)
  BOVARIS_DM_FORWARD(Operators, FillUserCombo)
  BOVARIS_DM_FORWARD(Operators, GetOperatorAutorizat)
  BOVARIS_DM_FORWARD(Operators, GetOperatoriActiviCount)
  BOVARIS_DM_FORWARD(Operators, GetMaxRaportare)
  BOVARIS_DM_FORWARD(Operators, GetMaxRaportareByOperator)
  BOVARIS_DM_FORWARD(Operators, LoadTerminalInfo)

  // ---- Lookups and duplicate checks (dm_lookups.h) -------------------------
  BOVARIS_DM_FORWARD(Lookups, existAfectiune)
  BOVARIS_DM_FORWARD(Lookups, existClasificareAfectiune)
  BOVARIS_DM_FORWARD(Lookups, existClasificareMedicamente)
  BOVARIS_DM_FORWARD(Lookups, existCodAnimal)
  BOVARIS_DM_FORWARD(Lookups, existMatricol)
  BOVARIS_DM_FORWARD(Lookups, existJudet)
  BOVARIS_DM_FORWARD(Lookups, existLocalitate)
  BOVARIS_DM_FORWARD(Lookups, existMedicament)
  BOVARIS_DM_FORWARD(Lookups, existProprietarByCOD)
  BOVARIS_DM_FORWARD(Lookups, existProprietarByNAME)
  BOVARIS_DM_FORWARD(Lookups, existRasa)
  BOVARIS_DM_FORWARD(Lookups, existRasaBySNIA)
  BOVARIS_DM_FORWARD(Lookups, existTratament)
  BOVARIS_DM_FORWARD(Lookups, existUM)
  BOVARIS_DM_FORWARD(Lookups, existProprietarGeneric)
  BOVARIS_DM_FORWARD(Lookups, GetAnimalByParam)
  BOVARIS_DM_FORWARD(Lookups, GetAnimalByCodAnimal)
  BOVARIS_DM_FORWARD(Lookups, GetAnimalByMatricol)
  BOVARIS_DM_FORWARD(Lookups, GetTaurByID)
  BOVARIS_DM_FORWARD(Lookups, GetTaurByCodTaur)
  BOVARIS_DM_FORWARD(Lookups, GetProprietarByID)
  BOVARIS_DM_FORWARD(Lookups, GetProprietarByCodExploatatie)
  BOVARIS_DM_FORWARD(Lookups, GetRasaByID)
  BOVARIS_DM_FORWARD(Lookups, GetRasaBySimbol)
  BOVARIS_DM_FORWARD(Lookups, GetMedicamentByID)
  BOVARIS_DM_FORWARD(Lookups, GetAnimalTypeOf)
  BOVARIS_DM_FORWARD(Lookups, GetAnimalTratamente)
  BOVARIS_DM_FORWARD(Lookups, GetAnimalDependences)
  BOVARIS_DM_FORWARD(Lookups, GetProprietarDependences)
  BOVARIS_DM_FORWARD(Lookups, GetLotHaremDependences)
  BOVARIS_DM_FORWARD(Lookups, GetMinIDClasificare)
  BOVARIS_DM_FORWARD(Lookups, GetMinIDJudet)
  BOVARIS_DM_FORWARD(Lookups, GetMinIDLocalitate)
  BOVARIS_DM_FORWARD(Lookups, GetIDProprietarByIDFactura)
  BOVARIS_DM_FORWARD(Lookups, IsDetaliiFacturaProprietarFilled)
  BOVARIS_DM_FORWARD(Lookups, GetLocatieExport)
  BOVARIS_DM_FORWARD(Lookups, FillCategorie)
  BOVARIS_DM_FORWARD(Lookups, FillControlWithGrupari)
  BOVARIS_DM_FORWARD(Lookups, GetSumarRecorduri)

  // ---- Deletes, soft deletes, imports (dm_deletes.h) -----------------------
  BOVARIS_DM_FORWARD(Deletes, DeleteRecord)
  BOVARIS_DM_FORWARD(Deletes, DeleteTaur)
  BOVARIS_DM_FORWARD(Deletes, DeleteAnimal)
  BOVARIS_DM_FORWARD(Deletes, DeleteProprietar)
  BOVARIS_DM_FORWARD(Deletes, InactiveRecordByDate)
  BOVARIS_DM_FORWARD(Deletes, InactiveRecordByInteger)
  BOVARIS_DM_FORWARD(Deletes, ActivareRecordByDate)
  BOVARIS_DM_FORWARD(Deletes, ActivareRecordByInteger)
  BOVARIS_DM_FORWARD(Deletes, ActivareAnimal)
  BOVARIS_DM_FORWARD(Deletes, ImportRasa)
  BOVARIS_DM_FORWARD(Deletes, ImportUpdateTaur)

  // ---- Event hooks (dm_events.h) -------------------------------------------
  BOVARIS_DM_FORWARD(Events, InsertAfterMonta)
  BOVARIS_DM_FORWARD(Events, InsertAfterCalduri)
  BOVARIS_DM_FORWARD(Events, InsertAfterAvort)
  BOVARIS_DM_FORWARD(Events, InsertAfterFatare)
  BOVARIS_DM_FORWARD(Events, UpdateAfterFatare)
  BOVARIS_DM_FORWARD(Events, InsertAfterIntarcare)
  BOVARIS_DM_FORWARD(Events, InsertAfterCantarire)
  BOVARIS_DM_FORWARD(Events, UpdateLastEventMontaAs)
  BOVARIS_DM_FORWARD(Events, ChangeTypeOfAnimal)
  BOVARIS_DM_FORWARD(Events, InsertProdusByFatare)
  BOVARIS_DM_FORWARD(Events, InsertGreutate)
  BOVARIS_DM_FORWARD(Events, InsertInfoLiber)
  BOVARIS_DM_FORWARD(Events, InsertAnimalDetalii)
  BOVARIS_DM_FORWARD(Events, UpdateFatare)
  BOVARIS_DM_FORWARD(Events, UpdateIDAnimalByFatare)
  BOVARIS_DM_FORWARD(Events, InsertUpdateEventLactatieDetail)

  // ---- Lactations (dm_lactations.h) ----------------------------------------
  BOVARIS_DM_FORWARD(Lactations, InsertUpdateEventLactatie)
  BOVARIS_DM_FORWARD(Lactations, CloseLactatieCurenta)
  BOVARIS_DM_FORWARD(Lactations, DeleteLactatie)
  BOVARIS_DM_FORWARD(Lactations, GetNextNrLactatie)
  BOVARIS_DM_FORWARD(Lactations, GetNextOrderField)
  BOVARIS_DM_FORWARD(Lactations, GetLactatieByDataControl)
  BOVARIS_DM_FORWARD(Lactations, GetNextDataControlByProprietar)
  BOVARIS_DM_FORWARD(Lactations, Recalcularelactatii)

  // ---- Animal changes and last-event queries (dm_animal_changes.h) ---------
  BOVARIS_DM_FORWARD(AnimalChanges, UpdateAnimalParents)
  BOVARIS_DM_FORWARD(AnimalChanges, UpdateAnimalParinte)
  BOVARIS_DM_FORWARD(AnimalChanges, UpdateAnimalScoatereEvidenta)
  BOVARIS_DM_FORWARD(AnimalChanges, UpdateDataTrecere)
  BOVARIS_DM_FORWARD(AnimalChanges, SetAnimalDirty)
  BOVARIS_DM_FORWARD(AnimalChanges, SetProprietarDirty)
  BOVARIS_DM_FORWARD(AnimalChanges, CopyAnimal)
  BOVARIS_DM_FORWARD(AnimalChanges, CopyDetaliiAnimal)
  BOVARIS_DM_FORWARD(AnimalChanges, TransferEvenimente)
  BOVARIS_DM_FORWARD(AnimalChanges, ResetEvenimentByType)
  BOVARIS_DM_FORWARD(AnimalChanges, GetLastEveniment)
  BOVARIS_DM_FORWARD(AnimalChanges, GetLastIDMontaByIDAnimal)
  BOVARIS_DM_FORWARD(AnimalChanges, GetDataMonteiCurente)
  BOVARIS_DM_FORWARD(AnimalChanges, GetDataLastEv)
  BOVARIS_DM_FORWARD(AnimalChanges, GetDataIntarcariiCurente)
  BOVARIS_DM_FORWARD(AnimalChanges, UpdateNumarFactura)
  BOVARIS_DM_FORWARD(AnimalChanges, UpdateNumarChitanta)

  // ---- Operations on many animals, health, stock exits (many_animals_area.h) -
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, AdaugaAnimalToOperatieLot)
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, DeleteOperatieLot)
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, DeleteAllOperatieLot)
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, IsAnimalTipFemela)
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, IsAnotherEventOnDate)
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, AddCalduraByAnimal)
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, AddIntarcareByAnimal)
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, AddMontaByAnimal)
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, ConfirmaMonta)
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, InactivareAnimal)
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, MutaAnimal)
  BOVARIS_DM_FORWARD(ManyAnimalsOperations, AsociereTaurAnimal)
  BOVARIS_DM_FORWARD(Health, AddAfectiuneByAnimal)
  BOVARIS_DM_FORWARD(Health, AddMedicamentByAnimal)
  BOVARIS_DM_FORWARD(Health, AddRapelByAnimal)
  BOVARIS_DM_FORWARD(Health, AddRapelEfectuatByAnimal)
  BOVARIS_DM_FORWARD(Health, DeleteAfectiuniByAnimal)
  BOVARIS_DM_FORWARD(Health, DeleteAfectiuneTratamentByType)
  BOVARIS_DM_FORWARD(Health, GetNrTratamenteByAfectiune)
  BOVARIS_DM_FORWARD(StockExits, InsertIesireItemMS)
  BOVARIS_DM_FORWARD(StockExits, InsertUpdateIesireItemMedicamente)

 private:
  void DataModuleCreate();

  std::unique_ptr<TdmComponents> fComponents;
  std::unique_ptr<TdmLookups> fLookups;
  std::unique_ptr<TdmDeletes> fDeletes;
  std::unique_ptr<TdmOperators> fOperators;
  std::unique_ptr<TdmLactations> fLactations;
  std::unique_ptr<TdmAnimalChanges> fAnimalChanges;
  std::unique_ptr<TdmEvents> fEvents;
  std::unique_ptr<TdmManyAnimals> fManyAnimals;
};

// The program's data module (set by the start-up sequence; tests set their own).
extern TdmMain* dmMain;

}  // namespace bovaris

#undef BOVARIS_DM_FORWARD
