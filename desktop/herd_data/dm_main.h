// TdmMain: the desktop program's main data module. It owns the connection to
// the farm's Firebird database (dbSource, IB Objects style) with the shared
// transactions and queries every window borrows, a second connection to the
// same database (dbSource_UNI, UniDAC style) for the universal query layer
// and the synchronisation engine, and the two SQLite operation logs.
//
// The module's operations are grouped by theme; each theme has its own
// source file:
//   dm_main.cpp            connections, set-up, version check, HOME, clock
//   dm_main_operators.cpp  operators, roles, rights, workstation identity
//   dm_main_sync.cpp       synchronisation state and window messages
//   dm_main_lookups.cpp    lookups and duplicate checks
//   dm_main_delete.cpp     delete, soft delete, reactivation, breed/bull import
//   dm_main_texts.cpp      display texts and small herd helpers (free routines)
//   dm_main_reports.cpp    report helpers (free routines)
// Everything runs on the main thread unless said otherwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/database/db_declarations.h"
#include "core/text/types.h"
#include "desktop/herd_data/shell_services.h"
#include "desktop/herd_data/terminal_info.h"

namespace bovaris {

class TIB_Connection;
class TIB_Transaction;
class TIB_Query;
class TUniConnection;
class TUniTransaction;
class TNativeDataSet;
class TTextLines;
class TSyncronizeLogSQLITE;

// ============================================================================
// Records
// ============================================================================

// ---- Connections and HOME ----------------------------------------------------

struct THomeRecord {
  int ID = 0;
  int DBVERSION = 0;
  int PROGRAMVERSION = 0;
  std::string FIRMANAME, FIRMAPHONE, FIRMAADRESA, NRREG, CODFISCAL, LOCALITATEA, BANCA, CONT;
};

struct TUserData {
  int ID = 0;
  std::string UserName, UserPass, FirstName, LastName, Adress, Locality, Phone, MobilPhone;
  int Status = 0;
  std::string CNP, CI_SERIE, CI_NUMAR, Judetul, Sediu;
};

// ---- Operators ---------------------------------------------------------------

struct TOperatorAutorizatRecord {
  int ID = 0;
  std::string Nume, CodAutorizare, OtherInfo;
  TDateTime DataStergere = 0;
  bool IsDetaliiAnimale = false, IsCalduri = false, IsMonte = false, IsAvort = false, IsFatare = false,
       IsIntarcare = false, IsLactatie = false, IsCantarire = false;
};

// ---- Lookups -----------------------------------------------------------------

struct TAnimalRecord {
  int ID = 0;
  int IDProprietar = 0;
  std::string Proprietar, CodExploatatie;
  bool IsProprietarActiv = false;
  int IDRasa1 = 0;
  double PROCENT_RASA1 = 0;
  int IDRasa2 = 0;
  double PROCENT_RASA2 = 0;
  int IDRasa3 = 0;
  double PROCENT_RASA3 = 0;
  int IDRasa4 = 0;
  double PROCENT_RASA4 = 0;
  std::string Rasa;
  int TYPEOF = 0;  // 1 cow, 2 heifer in development, 3 pregnant heifer, 4 male
  std::string Nume, CodAnimal, Matricol, Numar, Lot;
  TDateTime DataNasterii = 0, DataStergere = 0;
  bool IsActiv = false;
  std::string CauzaStergere, CodAnimalMama, CodAnimalTata, NumeMama, NumeTata, PrefixPedigree, Tratamente,
      Observatii, OtherInfo, IDGLOBAL;
  int TYPEOFDETAILS_F = 0, HLINDEX = 0, HLLAPTE = 0;
  double HLPROTEINE = 0, HLPROTEINEPROCENT = 0, HLGRASIME = 0, HLGRASIMEPROCENT = 0;
  int NRLACTATII = 0, TOTALLAPTE = 0;
  double TOTALPROTEINE = 0, TOTALPROTEINEPROCENT = 0, TOTALGRASIME = 0, TOTALGRASIMEPROCENT = 0;
  TDateTime DATAACTUALIZARE_F = 0;
  double PROCENTFECUNDITATE = 0;
  int PRODUSIFEMELE = 0, PRODUSIMASCULI = 0;
  TDateTime DATAACTUALIZARE_M = 0;
};

struct TTaurRecord {
  int IDTaur = 0, IDAnimal = 0;
  std::string Nume, Matricol, CodAnimal;
  int IDRASA1 = 0;
  double PROCENT_RASA1 = 0;
  int IDRASA2 = 0;
  double PROCENT_RASA2 = 0;
  int IDRASA3 = 0;
  double PROCENT_RASA3 = 0;
  int IDRASA4 = 0;
  double PROCENT_RASA4 = 0;
  int OrderIndex = 0;
  std::string OtherInfo;
  TDateTime DataStergere = 0;
};

struct TProprietarRecord {
  int ID = 0, IDLocalitate = 0;
  std::string Denumire, CodExploatatie, Adresa, Telefon1, Telefon2, Telefon3, OtherInfo;
  TDateTime DataStergere = 0;
  int IDClasificare1 = 0;
  std::string Clasificare1;
  int IDClasificare2 = 0;
  std::string Clasificare2;
  int IDClasificare3 = 0;
  std::string Clasificare3;
};

struct TRasaRecord {
  int ID = 0;
  std::string Denumire, CodRasa, SimbolRasa;
  bool IsActiv = false;
};

// Raised by a duplicate check whose query failed, after the error has been
// shown: the check cannot tell whether the value exists, so the caller's save
// must not go on (nothing more needs to be shown).
class EDuplicateCheckError : public ENorvaError {
 public:
  using ENorvaError::ENorvaError;
};

// The prepared statements the lookups keep (dm_main_lookups.cpp).
struct TLookupStatements;

struct TExportLocatieRecord {
  int ID = 0;
  std::string CodProprietar;
  int TypeOfTrimitere = 0;
  std::string FTPServer;
  int FTPPort = 0, FTPSecurity = 0;
  std::string FTPUserName, FTPPassword, FTPLocatie, LANLocatie;
};

// ---- Import records (filled by the import wizards) ---------------------------

struct TInsertAnimalRecord {
  int IDAnimal = 0;
  std::string CodAnimal;
  int TypeOf = 0;
  std::string TypeOfString, Rasa;
  TDateTime DataNasterii = 0;
  std::string NumeAnimal, CodMama, CodTata, CodExploatatie, Proprietar, Adresa, Localitate, Judet, OtherInfo;
};

struct TInsertMontaRecord {
  int IDAnimal = 0;
  TDateTime dataEveniment = 0;
  int numarMonta = 0;
  int IDTaur = 0;
  std::string ConfirmareG;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

struct TInsertAvortRecord {
  int IDAnimal = 0;
  TDateTime dataEveniment = 0;
  std::string modAvort;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

struct TInsertCalduriRecord {
  int IDAnimal = 0;
  TDateTime dataEveniment = 0;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

struct TInsertIntarcareRecord {
  int IDAnimal = 0;
  TDateTime dataEveniment = 0;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

struct TInsertFatareRecord {
  int IDAnimal = 0;
  int IDRasa = 0;
  TDateTime dataEveniment = 0;
  std::string modFatare, codPR1, matricolPR1, sexPR1, codPR2, matricolPR2, sexPR2;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

struct TInsertLactatieDetailRecord {
  int IDAnimal = 0;
  int IDLactatie = 0;
  std::string NRCONTROL;
  TDateTime dataEveniment = 0;
  TDateTime timeEveniment = 0;
  double lapteDimineata = 0, lapteSeara = 0, procentProteine = 0, procentGrasime = 0, celuleSomatice = 0,
         germeni = 0, uree = 0, substantaUscata = 0;
  std::string codProba;
  bool isNewEvent = false;
  std::string strResult;
  bool needChange = false;
};

struct TInsertAfectiuneRecord {
  int ID = 0;
  std::string DENUMIRE, COD, SIMBOL;
  TDateTime DATASTERGERE = 0;
  std::string DESCRIERE;
  int RANK = 0;
  int IDCLASIFICARE = 0;
  std::string CLASIFICARE;
  int ISSTANDARD = 0;
};

struct TInsertTratamenteRecord {
  int ID = 0;
  std::string DENUMIRE, COD, SIMBOL;
  TDateTime DATASTERGERE = 0;
  double PRETVANZARE = 0;
  int ISSTANDARD = 0;
};

struct TInsertMedicamenteRecord {
  int ID = 0;
  std::string DENUMIRE, COD, SIMBOL;
  TDateTime DATASTERGERE = 0;
  int IDUM = 0;
  std::string UM, REACTII_ADVERSE;
  double PRETVANZARE = 0;
  int ISSOLUTIE = 0, ISSTANDARD = 0, IDCLASIFICARE = 0;
  std::string CLASIFICARE;
  int ISAFFECTING = 0, DAYS_AFFECTING = 0;
};

// One register exit, filled by the exit import.
struct TScoatereEvidentaRecord {
  int IDAnimal = 0;
  std::string CodAnimal;
  TDateTime DataIesire = 0;
  std::string TipIesire, DocumentIesire;
};

// ---- Report settings (filled by the report option dialogs) -------------------

struct TRaportBovarisRecord {
  int RaportIndex = 0;
  int TypeOfRaport = 0;
  int IDMaster = 0;
  std::string groupHeaderString;
  int IDCLASIFICARE = 0;
  std::string ClasificareString;
  std::string DetaliiRaportKeywords;
  bool isAllLot = false;
  std::string LOT;
  bool isExcludeReforma = false;
  bool IsShowInactive = false;
  int TypeOfAnimal = 0;
  TDateTime DataBegin = 0, DataEnd = 0;
  int isShowOnlyInterval = 0, isShowIntarcari_VG = 0;
  bool IsInsamantari = false, IsControlGestatie = false, IsIntroducereMaternitate = false,
       IsIntarcareVaca = false, IsFatari = false, IsIntarcareVitel = false, IsRapeluri = false;
  int ValueInteger1 = 0, ValueInteger2 = 0;
};

// ============================================================================
// TdmMain
// ============================================================================

// Colours of the data states of data-aware controls (0x00BBGGRR).
struct TDataStateColours {
  std::uint32_t editing = 0x0000FFFF;    // yellow
  std::uint32_t inserting = 0x0000FF00;  // lime
  std::uint32_t deleting = 0x000000FF;   // red
  std::uint32_t searching = 0x00FFFF00;  // aqua
  std::uint32_t readOnly = 0x00C0C0C0;   // silver
  std::uint32_t selected = 0x00FF0000;   // blue
  std::uint32_t preparedText = 0x00808080;
  std::uint32_t browsing = 0x00FFFFFF;  // window colour
};

// The version of the database structure the program works with.
inline constexpr int kRequiredDBVersion = 818;

class TdmMain {
 public:
  // Creates the components and runs DataModuleCreate (the logs are set up,
  // UniReadTransaction := trRead). Uses ShellServices() for the options.
  TdmMain();
  ~TdmMain();
  TdmMain(const TdmMain&) = delete;
  TdmMain& operator=(const TdmMain&) = delete;

  // ---- Components ----------------------------------------------------------
  TIB_Connection& dbSource() { return *fdbSource; }
  TIB_Transaction& ibtrDelete() { return *fibtrDelete; }
  TIB_Transaction& ibtrRead() { return *fibtrRead; }
  TIB_Transaction& ibtrDateTime() { return *fibtrDateTime; }
  TIB_Transaction& ibtrUpdate() { return *fibtrUpdate; }
  TIB_Transaction& ibtrInsert() { return *fibtrInsert; }
  TIB_Transaction& ibtrInsertJudet() { return *fibtrInsertJudet; }
  TIB_Transaction& ibtrUpdateLactatii() { return *fibtrUpdateLactatii; }
  TIB_Transaction& ibtrInsertLotAnimal() { return *fibtrInsertLotAnimal; }
  TIB_Transaction& ibtrReadUserOptions() { return *fibtrReadUserOptions; }
  TIB_Transaction& ibtrUserOptions() { return *fibtrUserOptions; }

  TIB_Query& qWork() { return *fqWork; }
  TIB_Query& qGetProjectPageID() { return *fqGetProjectPageID; }
  TIB_Query& qGetDateTime() { return *fqGetDateTime; }
  TIB_Query& qCategorii() { return *fqCategorii; }
  TIB_Query& qGetUserRights() { return *fqGetUserRights; }
  TIB_Query& qGetGrupari() { return *fqGetGrupari; }
  TIB_Query& qGetSumarRecords() { return *fqGetSumarRecords; }
  TIB_Query& qGetOperatoriAutorizati() { return *fqGetOperatoriAutorizati; }
  TIB_Query& qFillOperatori() { return *fqFillOperatori; }
  TIB_Query& qOperatoriActivi() { return *fqOperatoriActivi; }
  TIB_Query& qFillCodReteaOptiuni() { return *fqFillCodReteaOptiuni; }
  TIB_Query& qInventarMS() { return *fqInventarMS; }
  TIB_Query& qOperatiiLotAnimale() { return *fqOperatiiLotAnimale; }
  TIB_Query& qDeleteOperatiiLot() { return *fqDeleteOperatiiLot; }
  TIB_Query& qReadUserOptions() { return *fqReadUserOptions; }
  TIB_Query& qUpdateUserOptions() { return *fqUpdateUserOptions; }
  TIB_Query& qGetCS_STATUS() { return *fqGetCS_STATUS; }

  TUniConnection& dbSource_UNI() { return *fdbSource_UNI; }
  TUniTransaction& trRead() { return *ftrRead; }
  TUniTransaction& trWrite() { return *ftrWrite; }

  TSyncronizeLogSQLITE& logTerminalID() { return *flogTerminalID; }
  TSyncronizeLogSQLITE& logInternalOperations() { return *flogInternalOperations; }

  // Data-state colours (the IB Objects session properties ibspMain).
  const TDataStateColours& ibspMain() const { return fibspMain; }

  // True once the Firebird connection of Setup has opened.
  bool IsConnectedOk = false;

  // ---- Connections, set-up, version check, HOME, clock (dm_main.cpp) -------

  // Opens both connections from the options store's connection controls.
  void Setup();
  // Checks the HOME row: empty, upgrade in progress, structure version.
  void VerifyDBVersion();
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
  // The connection for worker threads, from the options store.
  TDatabaseConnectionInfo GetDatabaseConnection();
  // Events of dbSource.
  void dbSourceBeforeConnect(TIB_Connection& aConnection);
  void dbSourceAfterConnect(TIB_Connection& aConnection);

  // ---- Operators, roles, rights, workstation (dm_main_operators.cpp) -------

  void DeleteUser(int ID);
  bool InactiveUser(int aID);
  bool ActivareUser(int aID);
  // Role < 1 removes the user's role row; otherwise creates or updates it.
  bool SetOperatorRole(TIB_Connection& Database, TIB_Transaction& Tran, int aIDRole, int aIDUser,
                       bool NeedCommit);
  // -1 when the user has no role.
  int GetIDRole(int aIDUser);
  void OpenRefreshUserRights(int aIDRole, const std::string& ItemName);
  // -1 when the name is empty or unknown.
  int GetProjectPageIDByName(const std::string& ItemName);
  // The EMAIL of every active operator that has an IDGLOBAL.
  void FillUserCombo(IItemsControl& aControl);
  // By authorisation code, case-insensitive; ID 0 when unknown.
  TOperatorAutorizatRecord GetOperatorAutorizat(const std::string& aCod);
  int GetOperatoriActiviCount();
  int GetMaxRaportare();
  int GetMaxRaportareByOperator(const std::string& aCod);
  // The workstation identity from the application INI (section "INSTANCES").
  TTerminalInfo LoadTerminalInfo();

  // ---- Lookups and duplicate checks (dm_main_lookups.cpp) ------------------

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
  // Names of the classification masters 1..3 into the main window.
  void FillCategorie();
  // Radio group: "Proprietari" and the classification masters in use.
  void FillControlWithGrupari(IItemsControl& aRadioGroup);
  // Combo box: "Fara afisare", "Proprietari", ["Operatori"], the masters in use.
  void FillControlWithGrupari(IItemsControl& aComboBox, bool aShowOperators);
  int GetSumarRecorduri();

 private:
  // Prepared statements of the lookups, kept between calls.
  std::shared_ptr<TLookupStatements> fLookupStatements;
  TLookupStatements& LookupStatements();

 public:
  // ---- Delete, soft delete, reactivation, imports (dm_main_delete.cpp) -----

  // In ibtrDelete, committed here.
  bool DeleteRecord(const std::string& aTableName, int aID);
  // In the caller's transaction; a failure reaches the caller.
  bool DeleteRecord(TIB_Transaction& workTran, const std::string& aTableName, int aID);
  // workTran null: in ibtrDelete, started and committed here.
  bool DeleteTaur(TIB_Transaction* workTran, int aID);
  bool DeleteAnimal(TIB_Transaction* workTran, int aID);
  bool DeleteProprietar(int aID);
  bool InactiveRecordByDate(int aID, const std::string& aTableName, const std::string& aFieldName);
  bool InactiveRecordByInteger(int aID, const std::string& aTableName, const std::string& aFieldName);
  bool ActivareRecordByDate(int aID, const std::string& aTableName, const std::string& aFieldName);
  bool ActivareRecordByInteger(int aID, const std::string& aTableName, const std::string& aFieldName);
  bool ActivareAnimal(int aID);
  // Breed by symbol, created when missing; its ID.
  int ImportRasa(TIB_Transaction& ibTran, const TRasaRecord& aRasa);
  // Bull and its animal row, created or updated; the bull's ID.
  int ImportUpdateTaur(TIB_Transaction& ibTran, const TTaurRecord& aTaur);

 private:
  void DataModuleCreate();
  void CreateComponents();

  std::unique_ptr<TIB_Connection> fdbSource;
  std::unique_ptr<TIB_Transaction> fibtrDelete, fibtrRead, fibtrDateTime, fibtrUpdate, fibtrInsert,
      fibtrInsertJudet, fibtrUpdateLactatii, fibtrInsertLotAnimal, fibtrReadUserOptions, fibtrUserOptions;
  std::unique_ptr<TIB_Query> fqWork, fqGetProjectPageID, fqGetDateTime, fqCategorii, fqGetUserRights,
      fqGetGrupari, fqGetSumarRecords, fqGetOperatoriAutorizati, fqFillOperatori, fqOperatoriActivi,
      fqFillCodReteaOptiuni, fqInventarMS, fqOperatiiLotAnimale, fqDeleteOperatiiLot, fqReadUserOptions,
      fqUpdateUserOptions, fqGetCS_STATUS;
  std::unique_ptr<TUniConnection> fdbSource_UNI;
  std::unique_ptr<TUniTransaction> ftrRead, ftrWrite;
  std::unique_ptr<TSyncronizeLogSQLITE> flogTerminalID, flogInternalOperations;
  TDataStateColours fibspMain;
};

// The program's data module (set by the start-up sequence; tests set their own).
extern TdmMain* dmMain;
// The data module's UniDAC read transaction (trRead), for the universal query
// layer, the synchronisation engine and the management windows.
extern TUniTransaction* UniReadTransaction;

// ============================================================================
// Synchronisation support (dm_main_sync.cpp)
// ============================================================================

// A synchronisation thread as the start routine sets it up. The thread frees
// itself when it ends and calls SyncronizareProcessEnded as its last step.
class ISyncronizeThread {
 public:
  virtual ~ISyncronizeThread() = default;
  virtual void SetupProgress(TFeedbackJSON_Callback aCallback) = 0;
  virtual void Setup(TUniTransaction* aReadTransaction, const TTerminalInfo& aTerminalInfo,
                     bool aShowInterface) = 0;
  virtual void Start() = 0;
};

class ISyncronizeThreadFactory {
 public:
  virtual ~ISyncronizeThreadFactory() = default;
  // A new suspended thread (normal priority, freed when it ends).
  virtual ISyncronizeThread* CreateSyncronizeThread() = 0;
};

// The factory of the running program (the shell's synchronisation thread).
void SetSyncronizeThreadFactory(ISyncronizeThreadFactory* aFactory);
ISyncronizeThreadFactory* GetSyncronizeThreadFactory();

// The workstation's cloud administrator token; empty until first obtained.
extern std::string TerminalAdminToken;
// When the next automatic synchronisation is due.
extern TDateTime NextSyncronizareTime;
// True from the start of a synchronisation thread until it ends.
extern std::atomic<bool> IsSyncronizareInProgress;
// The thread most recently started (only a handle for setting it up).
extern ISyncronizeThread* ThreadSyncronize;

// The synchronisation thread's last step: clears IsSyncronizareInProgress.
void SyncronizareProcessEnded();

void ShowPlainMessage(const std::string& aText);
void ShowNotificationMessage(const std::string& aText);
// Queued to the main thread (run at once when called on it); each does
// nothing when its window no longer exists when it runs.
void WriteSincronizareLocalMessage(const std::string& aText);
void ClearSincronizareLog();
void SendNotificationError(const std::string& aText);
void SignalReloadSyncronizeUSER_LOG(int aIDGROUP);
void SignalFinish();
// Runs nothing; the thread calls it synchronously so that what it queued before
// has been handled.
void SignalSyncronizeDone();
std::string GetTerminalAdminToken();
void SetNextSyncronizare(bool aNow);
void StartSyncronizareProcess(bool aShowInterface);

// ============================================================================
// Display texts and small herd helpers (dm_main_texts.cpp)
// ============================================================================
// ClearInfoLiberRecord is declared with TInfoLiberRecord in herd_domain.h.

std::string GetFullCodAnimal(TNativeDataSet& aRow);
std::string GetFullCodTaur(TNativeDataSet& aRow, const std::string& aMatricolField,
                           const std::string& aNumeField, const std::string& aCodAnimalField);
std::string GetFullCodTaur(const TTaurRecord& aTaur);
std::string GetDenumireCodString(TNativeDataSet& aRow);
std::string GetRasaFullString(TNativeDataSet& aRow);
std::string GetRasaAnimalString(TNativeDataSet& aRow);
std::string FormatRasaString(bool aSingle, bool aFirst, const std::string& aDenumire,
                             const std::string& aSimbol, const std::string& aCod, const std::string& aTulpina,
                             double aPercent);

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

void GetParintiAnimal(const TAnimalRecord& aAnimal, TAnimalRecord& aMama, TAnimalRecord& aTata);
std::string GetPedigreeAnimalString(bool useLabelWhenUnknown, const TAnimalRecord& aAnimal, bool showMatricol,
                                    bool addMatricolLine);
std::string GetPerformanteAnimalString(const TAnimalRecord& aAnimal);

void ClearAnimalRecord(TAnimalRecord& aRecord);
void ClearInsertAnimalRecord(TInsertAnimalRecord& aRecord);
void ClearInsertLactatieDetailRecord(TInsertLactatieDetailRecord& aRecord);
void ClearInsertCalduriRecord(TInsertCalduriRecord& aRecord);
void ClearInsertAvortRecord(TInsertAvortRecord& aRecord);
void ClearInsertIntarcareRecord(TInsertIntarcareRecord& aRecord);
void ClearInsertMontaRecord(TInsertMontaRecord& aRecord);
void ClearScoatereEvidentaRecord(TScoatereEvidentaRecord& aRecord);
void NormalizeTypeOfAnimalImport(TInsertAnimalRecord& aRecord);
void FillComboTypeOfAnimal(IItemsControl& aCombo);
void FillComboLoturiByProprietar(TIB_Transaction& aTransaction, int aIDProprietar, IItemsControl& aCombo,
                                 bool aWithAll);
std::string GetOrderByTauri(const std::string& aAlias, bool aWithKeyword);
bool RecomputeStocMedicament(TIB_Transaction& aTransaction, int aID);
void RecomputeLactatieDetails(TIB_Transaction& aTransaction, int aIDLactatie);
bool RecomputeCantariri(TIB_Transaction& aTransaction, int aIDAnimal);

// ============================================================================
// Report helpers (dm_main_reports.cpp)
// ============================================================================

// What the grouping of a report sets on its report controls.
class IReportGroupBand {
 public:
  virtual ~IReportGroupBand() = default;
  virtual void SetExpression(const std::string& aExpression) = 0;
};
class IReportDataText {
 public:
  virtual ~IReportDataText() = default;
  virtual void SetDataField(const std::string& aFieldName) = 0;
  virtual void SetLeft(int aLeft) = 0;
};
class IReportLabel {
 public:
  virtual ~IReportLabel() = default;
  virtual void SetCaption(const std::string& aCaption) = 0;
  virtual int Left() const = 0;
  virtual int Width() const = 0;
};

void ReplaceFieldInText(std::string& aText, TNativeDataSet& aDataSet, const std::string& aFieldName,
                        const std::string& aKeyword);
std::string GetDetaliiRaportString(TNativeDataSet& aDataSet, const TRaportBovarisRecord& aRecord);
std::string GetProprietarFullString(TNativeDataSet& aDataSet, const TRaportBovarisRecord& aRecord);
void SetRaportCalculatedFields(const TRaportBovarisRecord& aRecord, TNativeDataSet& aDataSet);
void SetupRaportGroup(const TRaportBovarisRecord& aRecord, IReportGroupBand& aGroupBand,
                      IReportDataText& aDataText, IReportLabel& aLabel);
// The lot condition to append to the statement; its parameter is bound by
// the caller (kLotFilterParam) to aRecord.LOT.
std::string AddLotFilterSQL(const TRaportBovarisRecord& aRecord, const TTextLines& aStatement,
                            const std::string& aAlias);
inline constexpr const char* kLotFilterParam = "ALOTFILTER";
// Rows added to TEMP_TABLE; nothing is committed.
int FillTempTableEvenimenteCurente(TIB_Transaction& aReadTransaction, const TRaportBovarisRecord& aRecord,
                                   TIB_Transaction& aWriteTransaction, int aIDOperator, int aKind,
                                   int aReportKind);

}  // namespace bovaris
