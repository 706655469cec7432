/*
 * Brings a workstation's local database and the farm server's database to a common version: it
 * receives first, then sends. Syncronize wraps the whole run with logging and clean-up, and
 * RunSteps decides from the two version numbers whether anything is imported or exported. While
 * receiving, each server row has its parents resolved into serverFK_Collection, is searched for
 * locally through syncroQueryRead, and is then written in a transaction of its own. That shared
 * query and the cached server fields carry state between the steps, so the steps cannot be
 * reordered freely. Setup must have run before Syncronize.
 */
#include "desktop/cloud_sync/sync/bovaris_syncronize.h"

#include <algorithm>

#include "core/database/native_sql.h"
#include "core/database/native_types.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_field_param.h"
#include "core/database/universal_query.h"
#include "core/logging/log_thread.h"
#include "core/remote_db/remote_db.h"
#include "core/text/core_functions.h"
#include "core/text/json_keys.h"
#include "core/text/json_segments.h"
#include "desktop/cloud_sync/client/remotedb_functions.h"
#include "desktop/cloud_sync/sync/sync_apply.h"
#include "desktop/cloud_sync/sync/sync_bookkeeping.h"
#include "desktop/cloud_sync/sync/sync_queries.h"
#include "desktop/cloud_sync/sync/sync_tables.h"
#include "desktop/herd_data/lookups/herd_domain.h"

namespace bovaris {

namespace {

// Operation code passed with each line written to either log.
constexpr TOPERATION_TYPEOF kOperation = 1;
constexpr std::uint16_t kKeyClientId = 40;
constexpr std::uint16_t kKeyTerminalId = 21;
const char* const kCRLF = "\r\n";
// Firebird's foreign key violation.
constexpr int kFirebirdForeignKey = 335544466;

std::string D(int aValue) { return std::to_string(aValue); }

// The deletion is blocked by a row that refers to the record.
bool IsForeignKeyError(const std::exception& e) {
  // The error code is tried first, and the message text decides for errors without that code.
  // Upper-casing lets SQLite's mixed-case message match too.
  if (const auto* db = dynamic_cast<const EDatabaseError*>(&e); db && db->ErrorCode() == kFirebirdForeignKey)
    return true;
  return UpperCase(e.what()).find("FOREIGN KEY CONSTRAINT FAILED") != std::string::npos;
}

// Natural keys tried when the row key finds no local row: the query and its
// parameters (a server column, or the local ID of a parent when the name is
// a parent number).
struct TNaturalKey {
  // Table code, the same number that GetTableNameByIndex and SyncTableOrder work with.
  int code;
  const char* sql;
  std::vector<std::pair<const char*, const char*>> serverParams;  // parameter, server column (date-times)
  // The number is a position in serverFK_Collection, which follows the order of the table's
  // Parents; table 50 uses item 0 for IDANIMAL and item 1 for IDAFECTIUNE.
  std::vector<std::pair<const char*, int>> parentParams;          // parameter, parent item (from 0)
  // Holds the server column's name; the parameter is the same name with an A in front, so
  // COD_ANIMAL is bound to :ACOD_ANIMAL. Null when the table has no such part in its key.
  const char* textParam = nullptr;                                 // parameter read as text
  const char* intParam = nullptr;                                  // parameter read as integer
};

const std::vector<TNaturalKey>& NaturalKeys() {
  // Built on the first call and kept until the program ends, so the pointers NaturalKeyOf gives
  // out stay valid.
  static const std::vector<TNaturalKey> keys = {
      {31, "SELECT * FROM ANIMALE WHERE COD_ANIMAL = :ACOD_ANIMAL AND DATANASTERII = :ADATANASTERII",
       {{"ADATANASTERII", "DATANASTERII"}}, {}, "COD_ANIMAL"},
      {33, "SELECT * FROM CALDURI WHERE DATACALDURII = :ADATACALDURII AND IDANIMAL = :AIDANIMAL",
       {{"ADATACALDURII", "DATACALDURII"}}, {{"AIDANIMAL", 0}}},
      {34, "SELECT * FROM AVORTURI WHERE DATAAVORT = :ADATAAVORT AND IDANIMAL = :AIDANIMAL",
       {{"ADATAAVORT", "DATAAVORT"}}, {{"AIDANIMAL", 0}}},
      {35, "SELECT * FROM CANTARIRI WHERE DATA_CANTARIRII = :ADATA_CANTARIRII AND IDANIMAL = :AIDANIMAL",
       {{"ADATA_CANTARIRII", "DATA_CANTARIRII"}}, {{"AIDANIMAL", 0}}},
      {36, "SELECT * FROM MONTE WHERE DATAMONTEI = :ADATAMONTEI AND IDANIMAL = :AIDANIMAL",
       {{"ADATAMONTEI", "DATAMONTEI"}}, {{"AIDANIMAL", 0}}},
      {37, "SELECT * FROM FATARI WHERE DATAFATARII = :ADATAFATARII AND IDANIMAL = :AIDANIMAL",
       {{"ADATAFATARII", "DATAFATARII"}}, {{"AIDANIMAL", 0}}},
      {38, "SELECT * FROM INTARCARI WHERE DATAINTARCARE = :ADATAINTARCARE AND IDANIMAL = :AIDANIMAL",
       {{"ADATAINTARCARE", "DATAINTARCARE"}}, {{"AIDANIMAL", 0}}},
      {39,
       "SELECT * FROM INFOLIBERE WHERE DATAEVENIMENT = :ADATAEVENIMENT AND TYPEOF = :ATYPEOF AND IDANIMAL = "
       ":AIDANIMAL",
       {{"ADATAEVENIMENT", "DATAEVENIMENT"}}, {{"AIDANIMAL", 0}}, nullptr, "TYPEOF"},
      {40, "SELECT * FROM LACTATIE WHERE DATALACTATIE = :ADATALACTATIE AND IDANIMAL = :AIDANIMAL",
       {{"ADATALACTATIE", "DATALACTATIE"}}, {{"AIDANIMAL", 0}}},
      {41, "SELECT * FROM LACTATIEDETAILS WHERE DATAEVENIMENT = :ADATAEVENIMENT AND IDLACTATIE = :AIDLACTATIE",
       {{"ADATAEVENIMENT", "DATAEVENIMENT"}}, {{"AIDLACTATIE", 0}}},
      {50,
       "SELECT * FROM ANIMALE_AFECTIUNI WHERE IDANIMAL = :AIDANIMAL AND IDAFECTIUNE = :AIDAFECTIUNE AND TYPEOF = "
       ":ATYPEOF AND DATAEVENT = :ADATAEVENT",
       {{"ADATAEVENT", "DATAEVENT"}}, {{"AIDANIMAL", 0}, {"AIDAFECTIUNE", 1}}, nullptr, "TYPEOF"},
      {60,
       "SELECT * FROM INTRARI_MEDICAMENTE WHERE DATAFACTURA = :ADATAFACTURA AND NRFACTURA = :ANRFACTURA AND "
       "IDFURNIZOR = :AIDFURNIZOR",
       {{"ADATAFACTURA", "DATAFACTURA"}}, {{"AIDFURNIZOR", 0}}, "NRFACTURA"},
      {70,
       "SELECT * FROM INTRARI_MATERIALSEMINAL WHERE DATAFACTURA = :ADATAFACTURA AND NRFACTURA = :ANRFACTURA AND "
       "IDFURNIZOR = :AIDFURNIZOR",
       {{"ADATAFACTURA", "DATAFACTURA"}}, {{"AIDFURNIZOR", 0}}, "NRFACTURA"},
  };
  return keys;
}

// Null means that the table has no natural key, and a row not found by its row key then counts as
// new.
const TNaturalKey* NaturalKeyOf(int aCode) {
  for (const auto& k : NaturalKeys())
    if (k.code == aCode) return &k;
  return nullptr;
}

// A transaction of its own on the read transaction's connection.
struct TOwnTransaction {
  std::unique_ptr<TUniTransaction> tr;
  explicit TOwnTransaction(TUniTransaction* aLike) : tr(CreateUniTransactionLike(aLike)) {}
  void Start() {
    // A transaction still open from the previous round is rolled back first, so one object can be
    // started again for each record, as ImportDeletedRecords does.
    if (IsUniTransactionActive(tr.get())) RollbackUniTransaction(tr.get());
    StartUniTransaction(tr.get(), true);
  }
  void Commit() { CommitUniTransaction(tr.get()); }
  void Rollback() {
    // Called mostly from catch blocks: an error raised here would replace the one being reported,
    // so it is swallowed.
    try {
      if (IsUniTransactionActive(tr.get())) RollbackUniTransaction(tr.get());
    } catch (...) {
    }
  }
};

}  // namespace

// ------------------------------------------------------------------ set-up

TBovarisSyncronize::TBovarisSyncronize() {
  // The object cannot work without a read transaction, so the constructor without arguments
  // refuses.
  throw ENorvaError("Invalid constructor - use Create(aReadTransaction: TUniTransaction)");
}

// The transaction is borrowed, not owned: syncroQueryRead and the later helper transactions are
// built on it, so it must outlive this object.
TBovarisSyncronize::TBovarisSyncronize(TUniTransaction* aReadTransaction)
    : readTransaction(aReadTransaction),
      userLOG(std::make_unique<TTHREAD_LOGGING>()),
      debugLOG(std::make_unique<TTHREAD_LOGGING>()),
      remoteDATABASE(std::make_unique<TRemoteDBDatabase>()),
      remoteDATASET(std::make_unique<TXDataset>()),
      syncroQueryRead(std::make_unique<TUniversalQuery>(aReadTransaction)) {}

TBovarisSyncronize::~TBovarisSyncronize() {
  // Order matters here. The cached wrappers point at fields of remoteDATASET and go before it, and
  // the dataset goes before the database it is attached to. Both log threads are told to end and
  // waited for before their objects are freed.
  fServerFields.clear();
  for (auto* log : {userLOG.get(), debugLOG.get()}) {
    log->Terminate();
    log->WaitFor();
  }
  userLOG.reset();
  debugLOG.reset();
  syncroQueryRead.reset();
  remoteDATASET.reset();
  remoteDATABASE.reset();
}

// Must be called before Setup, which passes these three values to both logs.
void TBovarisSyncronize::SetupPROGRAM_INFO(const std::string& aPROGRAM_NAME, const std::string& aPROGRAM_VERSION,
                                           int aPROGRAM_IDINSTANCE) {
  fPROGRAM_NAME = aPROGRAM_NAME;
  fPROGRAM_VERSION = aPROGRAM_VERSION;
  fPROGRAM_IDINSTANCE = aPROGRAM_IDINSTANCE;
}

void TBovarisSyncronize::Setup(const TTerminalInfo& aTerminalInfo, const std::string& aTERMINALID,
                               bool aShowInterface) {
  fTerminalInfo = aTerminalInfo;
  fTERMINALID = aTERMINALID;
  fShowInterface = aShowInterface;
  // Forgetting the token makes GetNorvaToken log in again with the new terminal's operator instead
  // of using the previous one's token.
  fNORVA_TOKEN.clear();
  userLOG->Setup(GetLOG_SETUP_INFO(kLOG_COMPONENT_SYNCRO_USER_INFO, fPROGRAM_NAME, fPROGRAM_VERSION,
                                   fPROGRAM_IDINSTANCE));
  debugLOG->Setup(
      GetLOG_SETUP_INFO(kLOG_COMPONENT_SYNCRO_DEBUG, fPROGRAM_NAME, fPROGRAM_VERSION, fPROGRAM_IDINSTANCE));
  // Every line written until the next Setup carries these group numbers, one per log, which keeps
  // its lines together.
  fUSER_IDGROUP = userLOG->GetNextIDGROUP();
  fDEBUG_IDGROUP = debugLOG->GetNextIDGROUP();
  remoteDATASET->SetDatabase(remoteDATABASE.get());
  fIsDriverFirebird = syncroQueryRead->isDriverFirebird();
}

void TBovarisSyncronize::SetupCallback(TFeedbackJSON_Callback aExternalProgress) {
  externalProgress = std::move(aExternalProgress);
}

// ------------------------------------------------------------------ logs

void TBovarisSyncronize::Write(bool aUser, bool aDebug, TLOG_TYPEOF aKind, const std::string& a,
                               const std::string& b) {
  // The first text is written even when empty, the second only when it has content. Each becomes a
  // log line of its own and is also handed to the observer, if one is set, with the log it went
  // to.
  for (const std::string* text : {&a, &b}) {
    if (text == &b && b.empty()) break;
    if (aUser) {
      userLOG->WriteLog(kOperation, aKind, fUSER_IDGROUP, *text);
      if (fLogObserver) fLogObserver(kLOG_COMPONENT_SYNCRO_USER_INFO, aKind, *text);
    }
    if (aDebug) {
      debugLOG->WriteLog(kOperation, aKind, fDEBUG_IDGROUP, *text);
      if (fLogObserver) fLogObserver(kLOG_COMPONENT_SYNCRO_DEBUG, aKind, *text);
    }
  }
}

void TBovarisSyncronize::WriteDebugError(const std::string& a, const std::string& b) {
  Write(false, true, TLOG_TYPEOF::eError, a, b);
}
void TBovarisSyncronize::WriteDebugInfo(const std::string& a, const std::string& b) {
  Write(false, true, TLOG_TYPEOF::eInformation, a, b);
}
void TBovarisSyncronize::WriteDebugWarning(const std::string& a, const std::string& b) {
  Write(false, true, TLOG_TYPEOF::eWarning, a, b);
}
void TBovarisSyncronize::WriteUserError(const std::string& a, const std::string& b) {
  Write(true, false, TLOG_TYPEOF::eError, a, b);
}
void TBovarisSyncronize::WriteUserInfo(const std::string& a, const std::string& b) {
  Write(true, false, TLOG_TYPEOF::eInformation, a, b);
}
void TBovarisSyncronize::WriteUserWarning(const std::string& a, const std::string& b) {
  Write(true, false, TLOG_TYPEOF::eWarning, a, b);
}
void TBovarisSyncronize::WriteBothError(const std::string& a, const std::string& b) {
  Write(true, true, TLOG_TYPEOF::eError, a, b);
}
void TBovarisSyncronize::WriteBothInfo(const std::string& a, const std::string& b) {
  Write(true, true, TLOG_TYPEOF::eInformation, a, b);
}
void TBovarisSyncronize::WriteBothWarning(const std::string& a, const std::string& b) {
  Write(true, true, TLOG_TYPEOF::eWarning, a, b);
}

void TBovarisSyncronize::Progress(int aTypeOf, const std::string& aValue) {
  // Without a callback progress is dropped silently. Type 1 carries the phase and type 2 the
  // detail, such as a table and its row number; an empty VALUE is sent for both when a run ends.
  if (!externalProgress) return;
  std::string json = SetSegmentInteger("", "TYPEOF", aTypeOf);
  json = SetSegmentString(json, "VALUE", aValue);
  externalProgress(json);
}

// ------------------------------------------------------------------ the run

TNorvaAdminJWT TBovarisSyncronize::GetNorvaToken() {
  // The token is fetched on first use and then reused. As long as it is empty, each call asks for
  // it again.
  if (fNORVA_TOKEN.empty())
    GetNorvaAdminTokenByOperatorAutorizat(fTerminalInfo.COD_CLIENT, fTerminalInfo.OA_USERNAME,
                                          fTerminalInfo.OA_PASSWORD, fNORVA_TOKEN);
  return fNORVA_TOKEN;
}

// The same body serves both signals of a run: 1 before the connection is made and 2 after the send
// phase.
std::string TBovarisSyncronize::GetSignalJSON() const {
  std::string json = SetSegmentStringByKey("", kKeyClientId, fTerminalInfo.COD_CLIENT);
  return SetSegmentStringByKey(json, kKeyTerminalId, fTERMINALID);
}

// With fShowInterface set, errors are logged and reach the caller. Without it they are only logged
// and the method returns normally, so a background caller has to look at the logs to learn of a
// failure.
void TBovarisSyncronize::Syncronize() {
  // A guard object rather than code at the end, because the run can leave by return or by
  // exception at many points and the connection must be closed in each case.
  struct TCleanUp {
    TBovarisSyncronize& self;
    ~TCleanUp() {
      // Two separate try blocks: a failing disconnect must not keep the progress texts from being
      // cleared, and no exception may leave a destructor, since that would end the program.
      try {
        self.fServerFields.clear();
        self.remoteDATASET->Close();
        self.remoteDATABASE->Disconnect();
      } catch (...) {
      }
      try {
        self.Progress(1, "");
        self.Progress(2, "");
      } catch (...) {
      }
    }
  } cleanUp{*this};

  // Reset for each run, because RunSteps only ever sets it to true.
  fIsServerNewVersion = false;
  WriteBothInfo("Pregatire pentru sincronizare...");
  Progress(1, "Pregatire pentru sincronizare...");
  try {
    const int localVersion = GetLocalSyncVersion(readTransaction);
    WriteBothInfo(FormatMsg("Versiune locala: %D.", {D(localVersion)}));
    try {
      RunSteps(localVersion);
    } catch (const std::exception& e) {
      const std::string message = e.what();
      // A busy server is an ordinary situation: it is recognised by its text and logged as a
      // warning. With the interface shown it is raised again as a short message, which the outer
      // catch logs and passes on; otherwise the run just ends.
      if (message.find(kServerBusyText) != std::string::npos) {
        WriteBothWarning("Serverul este ocupat in acest moment cu un alt utilizator!");
        if (fShowInterface) throw ENorvaError("Serverul este ocupat in acest moment cu un alt utilizator!");
        return;
      }
      WriteBothError(message);
      throw;
    }
  } catch (const std::exception& e) {
    WriteBothError("Eroare la sincronizare...", e.what());
    if (fShowInterface) throw;
  }
}

// L is the local version read before the run and does not change. V starts as the server's version
// and later becomes the highest version used for sending. The steps are port, minimum version,
// signal, connection, receive, second look at the server, send and closing signal.
void TBovarisSyncronize::RunSteps(int L) {
  // The port identifies the farm's server in nearly all later calls, so it comes first, and a
  // value below 1 stops the run.
  fClientPORT = GetClientPortFromServer(fTerminalInfo.COD_CLIENT, GetNorvaToken());
  WriteDebugInfo(FormatMsg("Conectare la portul %D", {D(fClientPORT)}));
  if (fClientPORT < 1) RaiseError(FormatMsg("Portul de conectare [%D] este invalid!", {D(fClientPORT)}));

  bovarisServerMinimalVersion = SyncGetMinimumVersionAllowed(fClientPORT, GetNorvaToken());
  WriteDebugInfo(FormatMsg("bovarisServerMinimalVersion este %S", {bovarisServerMinimalVersion}));
  // An application below the server's minimum leaves here, before the start signal and before any
  // data is exchanged. This is a normal return, not an error.
  if (IsVersionGreater(bovarisServerMinimalVersion, kSyncronizeLevel)) {
    WriteBothInfo("Este necesara actualizarea aplicatiei...",
                  FormatMsg("Aplicatia are versiunea %S.", {kSyncronizeLevel}));
    return;
  }

  SyncAddSynchronizeSignal(fClientPORT, GetNorvaToken(), GetSignalJSON(), 1);

  // Closes a connection left from an earlier run before the address, token and page size are
  // replaced.
  remoteDATABASE->Disconnect();
  remoteDATABASE->SetServerAddress(GetRemoteDBUrlByClientPort(fClientPORT));
  remoteDATABASE->SetToken(GetNorvaToken());
  remoteDATABASE->SetPageRows(fRemotePageRows);
  try {
    remoteDATABASE->Connect();
  } catch (const std::exception& e) {
    TNorva_xDATA_Functions::RaiseServerException(
        TCloudClientRef{TCloudClientRef::RemoteDB, remoteDATABASE->ServerAddress()}, e);
  }

  WriteBothInfo("Inceput primire info de pe server...");
  int V = 0;
  // Changes waiting on the server are first given version numbers there, so that the receive step
  // can select them by REC_VERSION.
  if (SyncIsSomethingDirtyOnServer(fClientPORT, GetNorvaToken())) {
    fIsServerNewVersion = true;
    int first = 0;
    const int last = SyncCreateNewPagedVersionOnServer(fClientPORT, GetNorvaToken(), first);
    V = first;
    WriteUserInfo(FormatMsg("Pe server s-au generat versiuni noi intre numerele %D si %D.", {D(first), D(last)}));
    WriteDebugInfo(FormatMsg("CreateNewPagedVersionOnServer a generat versiuni noi intre numerele %D si %D.",
                             {D(first), D(last)}));
  } else {
    WriteDebugInfo("IsSomethingDirtyOnServer = False");
    V = SyncGetCurrentVersionFromServer(fClientPORT, GetNorvaToken());
    WriteDebugInfo(FormatMsg("GetCurrentVersionFromServer = %D", {D(V)}));
  }

  // Data is fetched only when the local version is behind: with L = 11 and V = 12 the tables are
  // read, with both at 12 nothing is.
  if (L < V) {
    fIsServerNewVersion = true;
    WriteBothInfo(FormatMsg("Pe server exista o versiune cu numarul %D.", {D(V)}));
    WriteBothInfo(FormatMsg("Versiunea locala are numarul %D.", {D(L)}));
    WriteBothInfo("Inceput aducere date de pe server.", FormatMsg("Versiunea serverului este %D.", {D(V)}));
    // A row that cannot be applied raises an exception, so the log entry for version V below is
    // reached only after a complete import.
    ImportDataFromServer();
    AddSynchronizeLog(readTransaction, V, 1);
    WriteUserInfo(FormatMsg("Datele locale au fost actualizate la versiunea %D.", {D(V)}));
  } else {
    WriteBothInfo("Nu exista nimic de primit de la server.");
  }

  WriteBothInfo("Finalizare primire info de la server...");
  WriteBothInfo("Inceput trimitere info catre server...");

  const char* const postponed =
      "Trimiterea de date catre server s-a amanat deoarece intre timp s-a generat o noua versiune pe server...";
  // The import may have taken a while, and others can change the server meanwhile. Local rows are
  // sent only on top of the state just received; otherwise the new changes get their version and
  // sending waits for the next run.
  if (SyncIsSomethingDirtyOnServer(fClientPORT, GetNorvaToken())) {
    int first = 0;
    SyncCreateNewPagedVersionOnServer(fClientPORT, GetNorvaToken(), first);
    WriteBothWarning(postponed);
    return;
  }
  // Catches the other case: nothing is waiting on the server, but its version has moved on since
  // it was read above.
  if (SyncGetCurrentVersionFromServer(fClientPORT, GetNorvaToken()) != V) {
    WriteBothWarning(postponed);
    return;
  }

  // Stays true when there is nothing to send, so such a run is reported as complete.
  bool sent = true;
  if (IsSomethingDirty(readTransaction)) {
    WriteDebugInfo("local IsSomethingDirty = True");
    // The first version for the local rows must lie above the server's and not below the local
    // one. With L = 12 and V = 12 it is 13; with L = 20 and V = 12 it is 20.
    const int N = L >= V + 1 ? L : V + 1;
    // V is passed by reference to ExportDataToServer, which raises it when the rows need more than
    // one version, so the final message shows the last number used.
    V = N;
    // The server is told of the new version before any row carrying it is sent.
    SyncCreateOnlyNewIndexOnServer(fClientPORT, GetNorvaToken(), N);
    WriteBothInfo("Inceput trimitere date locale catre server.");
    sent = ExportDataToServer(N, V);
    if (sent)
      WriteBothInfo("Sfarsit trimitere date locale catre server.");
    else
      WriteBothWarning("Trimiterea de date locale catre server a intampinat o problema.");
  } else {
    WriteBothInfo("Nu exista informatii de trimis catre server...");
  }

  // A run whose send phase failed is not reported complete.
  if (sent)
    WriteBothInfo(FormatMsg("Syncronizare Completa la versiunea %D.", {D(V)}));
  else
    WriteBothWarning(FormatMsg("Syncronizare incompleta la versiunea %D: o parte din datele locale nu a fost "
                               "trimisa si se va trimite la urmatoarea sincronizare.",
                               {D(V)}));
  // Sent after an incomplete send phase too.
  SyncAddSynchronizeSignal(fClientPORT, GetNorvaToken(), GetSignalJSON(), 2);

  // Needed only when the server had something new in this run. The false limits the work to bulls
  // whose stock row is marked dirty.
  if (fIsServerNewVersion) RecomputeStocMaterialSeminal(false);
}

// ------------------------------------------------------------------ the server's rows

void TBovarisSyncronize::OpenRemote(const std::string& aSQL) {
  // The cached wrappers belong to the previous result's fields, so they are dropped before the
  // dataset is closed and given another query.
  fServerFields.clear();
  remoteDATASET->Close();
  remoteDATASET->SQL().SetText(aSQL);
  remoteDATASET->Open();
}

// Wraps a field on first use and keeps the wrapper by name. It refers to the field and not to a
// value, so the same wrapper serves row after row. The reference is valid only until the next
// OpenRemote.
IQueryFieldParam& TBovarisSyncronize::ServerField(std::string_view aName) {
  const std::string key(aName);
  auto it = fServerFields.find(key);
  if (it == fServerFields.end())
    it = fServerFields.emplace(key, std::make_unique<TUniversalField>(&remoteDATASET->FieldByName(aName))).first;
  return *it->second;
}

TSyncFieldSource TBovarisSyncronize::ServerRow() {
  // The returned function captures this object and reads whatever row the remote dataset stands on
  // when it is called, so it must not be kept beyond the current row.
  return [this](std::string_view aName) -> IQueryFieldParam& { return ServerField(aName); };
}

// ------------------------------------------------------------------ receive

bool TBovarisSyncronize::ImportDataFromServer() {
  Progress(1, "Se importa date de pe server...");
  for (int code : SyncTableOrder()) {
    // Code 80 is DELETEDRECORDS. It has its own import, run after all the other tables, so
    // deletions meet rows that are already up to date.
    if (code == 80) continue;
    if (!ProcessServerDataByTYPEOF(code)) return false;
  }
  return ImportDeletedRecords();
}

void TBovarisSyncronize::OpenServerDataByTYPEOF(int aCode, int aStartVersion) {
  OpenRemote(SyncReceiveSQL(aCode, aStartVersion));
}

// Receives one table: each server row gets its parents resolved, is looked for locally, and is
// written only if its version is higher than the local one.
bool TBovarisSyncronize::ProcessServerDataByTYPEOF(int aCode) {
  workingTableNAME = GetTableNameByIndex(aCode);
  recordsProcessed = recordsINSERTED = recordsUPDATED = 0;
  WriteDebugInfo(FormatMsg("Inceput prelucrare tabela %S.", {workingTableNAME}));
  Progress(2, workingTableNAME);

  // The stored index is the last version fully received: with 41 stored, rows from version 42 on
  // are requested.
  const int start = GetTableLastIndex(readTransaction, aCode) + 1;
  WriteDebugInfo(FormatMsg("Inceput prelucrare versiune %D (tabela %S).", {D(start), workingTableNAME}));
  OpenServerDataByTYPEOF(aCode, start);
  if (remoteDATASET->IsEmpty()) {
    WriteBothInfo(FormatMsg("Tabela %S nu are inregistrari de primit.", {workingTableNAME}));
  } else {
    // Rows come by ID, not by version: the watermark is stored only when
    // every row of the table has been applied, so a run that fails in the
    // middle reads the table again from where the last complete one ended.
    int highest = start - 1;
    int row = 0;
    for (; !remoteDATASET->Eof(); remoteDATASET->Next()) {
      ++row;
      Progress(2, FormatMsg("%S (%D)", {workingTableNAME, D(row)}));
      IQueryFieldParam& versionField = ServerField("REC_VERSION");
      // A null version counts as 0. A row not found locally also counts as 0, so a server row
      // without a version is not inserted.
      const int serverVersion = versionField.GetIsNull() ? 0 : versionField.GetAsInteger();
      highest = std::max(highest, serverVersion);
      ++recordsProcessed;
      // Must come before the look-up, because some tables are searched for by their parents' local
      // IDs.
      FillServerFKByTYPEOF(aCode);
      // Besides the answer, this leaves its SQL and parameters in syncroQueryRead, and
      // ImportDataByTYPEOF runs them again. Nothing may change that query in between.
      const bool found = LocateLocalRecordByTYPEOF(aCode);
      const int localVersion = found ? syncroQueryRead->FieldByName("REC_VERSION")->GetAsInteger() : 0;
      if (localVersion < serverVersion) {
        // A row changed here since it was last synchronised loses that change.
        if (found && localVersion > 0 && syncroQueryRead->FieldByName("ISDIRTY")->GetAsInteger() == 1) {
          // Only names the row in the warning: table 9 is identified by OPTIONTAG, table 10 by ID,
          // the others by IDGLOBAL.
          const std::string key = aCode == 9    ? ServerField("OPTIONTAG").GetAsString()
                                  : aCode == 10 ? ServerField("ID").GetAsString()
                                                : ServerField("IDGLOBAL").GetAsString();
          WriteUserWarning(FormatMsg(
              "Tabela %S: inregistrarea %S a fost modificata si pe server; modificarea locala a fost inlocuita "
              "cu cea de pe server.",
              {workingTableNAME, key}));
        }
        ImportDataByTYPEOF(aCode);
      }
    }
    SetTableLastIndex(readTransaction, aCode, highest);
    WriteDebugInfo(FormatMsg("Sfarsit prelucrare versiune %D (tabela %S).", {D(highest), workingTableNAME}));
    WriteBothInfo(FormatMsg("Tabela %S a procesat %D inregistrari. (Adaugate %D, Actualizate %D)",
                            {workingTableNAME, D(recordsProcessed), D(recordsINSERTED), D(recordsUPDATED)}));
  }
  WriteDebugInfo(FormatMsg("Sfarsit prelucrare tabela %S.", {workingTableNAME}));
  return true;
}

void TBovarisSyncronize::FillServerFKByTYPEOF(int aCode) {
  // One item is added per parent, in the order of Parents, even when the parent is empty. Leaving
  // one out would shift the positions that the look-ups read by number.
  serverFK_Collection.ClearLista();
  for (const TSyncParent& parent : SyncTableByCode(aCode).Parents) {
    IQueryFieldParam& field = ServerField(parent.Alias);
    AddServerFKByIDGLOBAL(parent.Code, field.GetIsNull() ? std::string() : field.GetAsString());
  }
}

// Adds one parent as a local ID. The item holds -2 when the server row names no parent, 0 when it
// names one that does not exist here, and otherwise the local ID.
void TBovarisSyncronize::AddServerFKByIDGLOBAL(int aParentCode, const std::string& aIDGLOBAL) {
  TSimpleItem& item = serverFK_Collection.Add();
  const std::string key = Trim(aIDGLOBAL);
  if (key.empty()) {
    item.ValueInteger1 = -2;
    return;
  }
  const std::string table = GetTableNameByIndex(aParentCode);
  // The cache is kept per table. ImportDataByTYPEOF adds the rows it writes and
  // ImportDeletedRecords removes the deleted ones, which spares a query for a parent shared by
  // many rows.
  auto& known = fLocalIDs[table];
  if (auto it = known.find(aIDGLOBAL); it != known.end()) {
    item.ValueInteger1 = it->second;
    return;
  }
  const int id = GetLocalIDByIDGLOBAL(readTransaction, table, aIDGLOBAL);
  if (id >= 0) {
    known[aIDGLOBAL] = id;
    item.ValueInteger1 = id;
    return;
  }
  // The row is still imported, with its parent unresolved, and the server is asked to mark that
  // parent dirty. The miss is not cached, so a parent that arrives later is found.
  item.ValueInteger1 = 0;
  std::string json = SetSegmentString("", GetJSONKeyName(10), table);
  json = SetSegmentString(json, "IDGLOBAL", aIDGLOBAL);
  MarkRecordDirtyOnServer(fClientPORT, GetNorvaToken(), json);
}

// Tries the row key first and then, for tables that have one, the natural key. On true,
// syncroQueryRead is open on the matching row.
bool TBovarisSyncronize::LocateLocalRecordByTYPEOF(int aCode) {
  TUniversalQuery& q = *syncroQueryRead;
  const std::string table = GetTableNameByIndex(aCode);
  const std::string column = GetTableSyncColumnByIndex(aCode);
  q.Close();
  // Tables 23 and 47 are found through their parents' local IDs, taken from serverFK_Collection by
  // position, not through a key column of their own.
  if (aCode == 23) {
    q.SQL().SetText("SELECT * FROM OA_PROPRIETARI WHERE IDOA = :AIDOA AND IDPROPRIETAR = :AIDPROPRIETAR");
    q.ParamByName("AIDOA")->SetAsVariant(serverFK_Collection.GetVariantValueInteger1(0));
    q.ParamByName("AIDPROPRIETAR")->SetAsVariant(serverFK_Collection.GetVariantValueInteger1(1));
  } else if (aCode == 47) {
    q.SQL().SetText("SELECT * FROM TAURI_ASOCIATI WHERE IDANIMAL = :AIDANIMAL");
    q.ParamByName("AIDANIMAL")->SetAsVariant(serverFK_Collection.GetVariantValueInteger1(0));
  } else {
    // The parameter is the column name with an A in front, so column OPTIONTAG gives WHERE
    // OPTIONTAG = :AOPTIONTAG. Only IDGLOBAL is bound as text, other columns as integers.
    q.SQL().SetText("SELECT * FROM " + table + " WHERE " + column + " = :A" + column);
    if (column == "IDGLOBAL")
      q.ParamByName("AIDGLOBAL")->SetAsString(ServerField("IDGLOBAL").GetAsString());
    else
      q.ParamByName("A" + column)->SetAsInteger(ServerField(column).GetAsInteger());
  }
  q.Open();
  if (!q.IsEmpty()) return true;

  // Covers a record entered here separately, under another row key. Matching it by its content,
  // for example the same animal and the same weighing date, updates the existing row instead of
  // adding a second one.
  const TNaturalKey* natural = NaturalKeyOf(aCode);
  if (natural == nullptr) return false;
  if (aCode == 31) {
    // Without a code and a real birth date the pair does not identify an animal, and unrelated
    // animals could be taken for one another. Such a row counts as new.
    IQueryFieldParam& born = ServerField("DATANASTERII");
    if (Trim(ServerField("COD_ANIMAL").GetAsString()).empty() || born.GetIsNull() || born.GetAsDateTime() <= 0)
      return false;
  }
  q.Close();
  q.SQL().SetText(natural->sql);
  for (const auto& [param, column] : natural->serverParams) {
    IQueryFieldParam& value = ServerField(column);
    // For table 50 a missing event date stops the import with an error, while the other tables go
    // on and search with date 0.
    if (aCode == 50 && (value.GetIsNull() || value.GetAsDateTime() == 0))
      RaiseError("Could not convert variant of type (Null) into type (Date)");
    q.ParamByName(param)->SetAsDateTime(value.GetIsNull() ? 0.0 : value.GetAsDateTime());
  }
  for (const auto& [param, item] : natural->parentParams)
    q.ParamByName(param)->SetAsVariant(serverFK_Collection.GetVariantValueInteger1(item));
  if (natural->textParam)
    q.ParamByName(std::string("A") + natural->textParam)->SetAsString(ServerField(natural->textParam).GetAsString());
  if (natural->intParam)
    q.ParamByName(std::string("A") + natural->intParam)->SetAsInteger(ServerField(natural->intParam).GetAsInteger());
  q.Open();
  // When this finds nothing, the natural-key query stays in place; ImportDataByTYPEOF repeats it,
  // gets no row either and inserts.
  return !q.IsEmpty();
}

bool TBovarisSyncronize::ImportDataByTYPEOF(int aCode) {
  const std::string column = GetTableSyncColumnByIndex(aCode);
  // One transaction per row: a failure undoes only the current row, and the rows committed before
  // it remain. As the table's index has not been stored yet, the next run reads them again and
  // skips those whose version is already here.
  TOwnTransaction own(readTransaction);
  try {
    own.Start();
    TUniversalQuery q(own.tr.get());
    // Repeats the last look-up with the same SQL and parameters inside this transaction, so that
    // the row being edited belongs to the transaction that commits it.
    q.SQL().SetText(syncroQueryRead->SQL().Text());
    TParams* from = syncroQueryRead->Params();
    for (int i = 0; i < from->Count(); ++i) {
      const TParam& p = (*from)[i];
      q.ParamByName(p.Name())->SetAsVariant(p.AsVariant());
    }
    q.Open();
    if (q.IsEmpty()) {
      q.Insert();
      ++recordsINSERTED;
      // On Firebird the new row's ID is set here, before the other fields are filled.
      if (fIsDriverFirebird) SetNewIDByTableIndex(q, aCode);
    } else {
      q.Edit();
      ++recordsUPDATED;
    }
    UpdateLocalRecordByTYPEOF(q, aCode, ServerRow(), serverFK_Collection);
    q.Post();
    // The flag is cleared in an update of its own (the update trigger marks
    // a clean row dirty).
    if (column == "IDGLOBAL" || column == "IDOA_P") {
      // The row may have been found by its natural key, so from here on it is addressed by the
      // server's IDGLOBAL.
      q.Close();
      q.SQL().SetText("SELECT * FROM " + GetTableNameByIndex(aCode) + " WHERE IDGLOBAL = :AIDGLOBAL");
      MarkRecordClean(q, ServerRow(), "IDGLOBAL");
    } else if (column == "IDANIMAL") {
      // The SQL and its parameter stay as they are; opening the query again also finds a row that
      // was only just inserted.
      q.Close();
      q.Open();
      MarkRecordClean(q, ServerRow(), column);
    } else {
      q.Close();
      q.SQL().SetText("SELECT * FROM " + GetTableNameByIndex(aCode) + " WHERE " + column + " = :A" + column);
      MarkRecordClean(q, ServerRow(), column);
    }
    // Remembers the local ID so that children received later in the run find this parent without a
    // query. Tables kept by OPTIONTAG or ID are left out.
    if (column != "OPTIONTAG" && column != "ID") {
      IQueryFieldParam& key = ServerField("IDGLOBAL");
      fLocalIDs[GetTableNameByIndex(aCode)][key.GetAsString()] = q.FieldByName("ID")->GetAsInteger();
    }
    own.Commit();
    return true;
  } catch (const std::exception& e) {
    std::string keyValue;
    // Reading the key may fail as well, for instance when the connection is gone. The original
    // error must still be logged and raised, with an empty key if need be.
    try {
      keyValue = column == "IDOA_P" || column == "IDANIMAL" ? ServerField("IDGLOBAL").GetAsString()
                                                            : ServerField(column).GetAsString();
    } catch (...) {
    }
    WriteBothError(FormatMsg("TABLENAME=%S", {workingTableNAME}), FormatMsg("%S=%S", {column, keyValue}));
    own.Rollback();
    // Raised again with the table's name in front of the original text. This ends the whole
    // import, before the table's index is stored.
    RaiseError(FormatMsg("Eroare in functia ImportDataByTYPEOF(%S)", {workingTableNAME}) + kCRLF + e.what());
  }
}

// Applies the server's deletions one by one, each in its own transaction: the deletion is recorded
// in the local DELETEDRECORDS and the row itself is removed.
bool TBovarisSyncronize::ImportDeletedRecords() {
  recordsProcessed = recordsINSERTED = recordsUPDATED = 0;
  WriteDebugInfo("Inceput prelucrare tabela DELETEDRECORDS.");
  const int start = GetTableLastIndex(readTransaction, 80) + 1;
  OpenRemote(std::string("SELECT * FROM DELETEDRECORDS") + kCRLF + "WHERE REC_VERSION >= " + D(start) + kCRLF +
             "ORDER BY ID");
  if (!remoteDATASET->IsEmpty()) {
    int highest = start - 1;
    // One object serves all the records; it is started anew for each, and every path through the
    // loop ends in a commit or a rollback.
    TOwnTransaction own(readTransaction);
    const bool firebird = IsConnectionFirebird(readTransaction);
    for (; !remoteDATASET->Eof(); remoteDATASET->Next()) {
      IQueryFieldParam& versionField = ServerField("REC_VERSION");
      const int serverVersion = versionField.GetIsNull() ? 0 : versionField.GetAsInteger();
      highest = std::max(highest, serverVersion);
      ++recordsProcessed;
      const std::string tableName = ServerField("TABLENAME").GetAsString();
      const std::string idGlobal = ServerField("IDGLOBAL").GetAsString();
      own.Start();
      // Deletions in these two tables are only counted; nothing is changed locally for them.
      if (tableName == "ANIMALE_AFECTIUNI_TRAT" || tableName == "IESIRI_MATERIALSEMINAL") {
        ++recordsUPDATED;
        own.Rollback();
        continue;
      }
      // The name reaches SQL as a table name: only the synchronised tables' names pass.
      if (SyncTableByName(tableName) == nullptr || tableName == "DELETEDRECORDS") {
        // An unknown name costs only this one record: it is logged and the loop goes on.
        WriteBothWarning(FormatMsg("Stergerea primita pentru tabela necunoscuta %S (IDGLOBAL=%S) a fost ignorata.",
                                   {tableName, idGlobal}));
        own.Rollback();
        continue;
      }
      try {
        TUniversalQuery q(own.tr.get());
        // Fetches the newest local entry for the same record; the two texts differ only in how
        // Firebird and the other driver limit a result to one row.
        q.SQL().SetText(firebird ? "SELECT FIRST 1 * FROM DELETEDRECORDS WHERE IDGLOBAL = :AIDGLOBAL AND TABLENAME = "
                                   ":ATABLENAME ORDER BY ID DESC"
                                 : "SELECT * FROM DELETEDRECORDS WHERE IDGLOBAL = :AIDGLOBAL AND TABLENAME = "
                                   ":ATABLENAME ORDER BY ID DESC LIMIT 1");
        q.ParamByName("AIDGLOBAL")->SetAsString(idGlobal);
        q.ParamByName("ATABLENAME")->SetAsString(tableName);
        q.Open();
        const int localVersion = q.IsEmpty() ? 0 : q.FieldByName("REC_VERSION")->GetAsInteger();
        // A deletion already recorded here with the same or a higher version is not applied again:
        // local 5 and server 7 is applied, local 7 and server 7 is not.
        if (localVersion < serverVersion) {
          if (q.IsEmpty()) {
            q.Insert();
            ++recordsINSERTED;
            if (firebird) SetNewIDByTableIndex(q, 80);
          } else {
            q.Edit();
            ++recordsUPDATED;
          }
          q.FieldByName("IDGLOBAL")->SetAsString(idGlobal);
          q.FieldByName("TABLENAME")->SetAsString(tableName);
          q.FieldByName("REC_VERSION")->SetAsInteger(serverVersion);
          q.Post();
          // The ID is read before the query is closed, because the entry is opened again by it to
          // clear ISDIRTY in a second update, as is done for ordinary rows. An entry left dirty
          // would count as a local deletion still to be sent.
          const int rowId = q.FieldByName("ID")->GetAsInteger();
          q.Close();
          q.SQL().SetText("SELECT * FROM DELETEDRECORDS WHERE ID = :AID");
          q.ParamByName("AID")->SetAsInteger(rowId);
          q.Open();
          q.Edit();
          q.FieldByName("ISDIRTY")->SetAsInteger(0);
          q.Post();
          // Uses the same transaction as the entry above, so the record of the deletion and the
          // deletion itself are kept or undone together.
          TUniversalQuery target(own.tr.get());
          target.SQL().SetText("SELECT * FROM " + tableName + " WHERE IDGLOBAL = :AIDGLOBAL");
          target.ParamByName("AIDGLOBAL")->SetAsString(idGlobal);
          target.Open();
          // A row that is already gone, or never existed here, is no error.
          if (!target.IsEmpty()) target.Delete();
          // Otherwise a later row naming this parent would be given the ID of a deleted record.
          fLocalIDs[tableName].erase(idGlobal);
          own.Commit();
        } else {
          own.Rollback();
        }
      } catch (const std::exception& e) {
        WriteDebugError("TABLENAME=DELETEDRECORDS", FormatMsg("TABLENAME=%S, IDGLOBAL=%S", {tableName, idGlobal}));
        own.Rollback();
        // A row still used by others stays, and the rollback also removes its new DELETEDRECORDS
        // entry. Only this kind of error lets the loop go on; any other ends the import.
        if (!IsForeignKeyError(e))
          RaiseError(std::string("Eroare in functia ImportDeletedRecords") + kCRLF + e.what());
        WriteBothWarning(FormatMsg("Inregistrarea %S din tabela %S nu a fost stearsa: este folosita de alte "
                                   "inregistrari.",
                                   {idGlobal, tableName}));
      }
    }
    SetTableLastIndex(readTransaction, 80, highest);
    WriteBothInfo(FormatMsg("Sfarsit prelucrare versiune %D (tabela %S).", {D(highest), "DELETEDRECORDS"}));
  }
  WriteDebugInfo("Sfarsit prelucrare tabela DELETEDRECORDS.",
                 FormatMsg("Inregistrari procesate %D. (Adaugate %D, Actualizate %D)",
                           {D(recordsProcessed), D(recordsINSERTED), D(recordsUPDATED)}));
  return true;
}

// Recomputes the semen stock bull by bull; aAll takes every bull, otherwise only those whose
// FD_MATERIALSEMINAL row is dirty.
void TBovarisSyncronize::RecomputeStocMaterialSeminal(bool aAll) {
  WriteBothInfo("Recalculare stoc Material Seminal...");
  TUniversalQuery bulls(readTransaction);
  bulls.SQL().SetText(std::string("SELECT T.ID, A.MATRICOL, A.NUME, A.COD_ANIMAL, FDMS.ISDIRTY") + kCRLF +
                      "FROM TAURI T" + kCRLF + "LEFT JOIN ANIMALE A ON A.ID = T.IDANIMAL" + kCRLF +
                      "LEFT JOIN FD_MATERIALSEMINAL FDMS ON FDMS.IDTAUR = T.ID" + kCRLF + "ORDER BY T.ID");
  bulls.Open();
  for (; !bulls.Eof(); bulls.Next()) {
    WriteBothInfo(FormatMsg("taur %S (%S)", {bulls.FieldByName("COD_ANIMAL")->GetAsString(),
                                             bulls.FieldByName("NUME")->GetAsString()}));
    if (!aAll && bulls.FieldByName("ISDIRTY")->GetAsInteger() != 1) continue;
    // A transaction per bull: if the procedure fails for one, its work is undone without a message
    // and the next bull is still handled.
    TOwnTransaction own(readTransaction);
    try {
      own.Start();
      TUniversalQuery recompute(own.tr.get());
      recompute.SQL().SetText("EXECUTE PROCEDURE RECOMPUTE_FD_MS(:AIDTAUR, :AFORCE)");
      recompute.ParamByName("AIDTAUR")->SetAsInteger(bulls.FieldByName("ID")->GetAsInteger());
      recompute.ParamByName("AFORCE")->SetAsInteger(1);
      recompute.ExecSQL();
      own.Commit();
    } catch (const std::exception&) {
      own.Rollback();
    }
  }
}

// ------------------------------------------------------------------ send

bool TBovarisSyncronize::ExportDataToServer(int aN, int& aV) {
  WriteBothInfo("Inceput trimitere info catre server...");
  Progress(1, "Se exporta date catre server...");
  bool ok = true;
  // The first table that fails ends the sending; tables after it are not tried in this run.
  for (int code : SyncTableOrder())
    if (!ExportDataByTYPEOF(code, aN, aV)) {
      ok = false;
      break;
    }
  // Reached after a failure as well, so the local log holds the highest version number that was
  // used.
  AddSynchronizeLog(readTransaction, aV, 1);
  WriteBothInfo("Finalizare trimitere info catre server...");
  return ok;
}

// Sends one table's waiting rows, at most 100 per version, starting at aN. aV is the highest
// version opened so far by any table, and is raised here when this table needs more.
bool TBovarisSyncronize::ExportDataByTYPEOF(int aCode, int aN, int& aV) {
  workingTableNAME = GetTableNameByIndex(aCode);
  WriteDebugInfo(FormatMsg("Inceput trimitere tabela %S catre server...", {workingTableNAME}));
  // Must run before the rows are opened, because it uses syncroQueryRead itself.
  cleanLocalDataByTYPEOF(aCode);
  TUniversalQuery& q = *syncroQueryRead;
  q.Close();
  q.SQL().SetText(SyncSendSQL(aCode));
  q.Open();
  bool ok = true;
  if (q.IsEmpty()) {
    WriteDebugInfo(FormatMsg("Tabela %S nu are inregistrari de trimis...", {workingTableNAME}));
  } else {
    int v = aN, c = 0, row = 0;
    for (; !q.Eof(); q.Next()) {
      // Tested before a row is sent, so a new version begins only if there is a 101st row. With aN
      // = 13 and 250 rows, rows 1 to 100 go out as 13, 101 to 200 as 14 and the last 50 as 15.
      if (c == 100) {
        ++v;
        c = 0;
        // Each table starts again at aN, so a version may already have been opened by an earlier
        // one. If aV is 15, a table reaching 14 just uses it, and only 16 would be logged and
        // announced to the server.
        if (v > aV) {
          AddSynchronizeLog(readTransaction, v, 1);
          aV = v;
          SyncCreateOnlyNewIndexOnServer(fClientPORT, GetNorvaToken(), aV);
        }
      }
      ++row;
      Progress(2, FormatMsg("%S (%D)", {workingTableNAME, D(row)}));
      if (!SendRecordByTYPEOF(aCode, v)) {
        ok = false;
        break;
      }
      ++c;
    }
  }
  // Done after a broken-off send too, and with a query of its own.
  LogKeptOutRows(aCode);
  WriteDebugInfo(FormatMsg("Sfarsit trimitere tabela %S catre server", {workingTableNAME}));
  return ok;
}

void TBovarisSyncronize::LogKeptOutRows(int aCode) {
  const std::string sql = SyncKeptOutSQL(aCode);
  // An empty text means that the table has no check of this kind.
  if (sql.empty()) return;
  TUniversalQuery q(readTransaction);
  q.SQL().SetText(sql);
  q.Open();
  for (; !q.Eof(); q.Next())
    WriteUserWarning(FormatMsg("Inregistrarea din tabela %S cu ID=%D nu poate fi trimisa: inregistrarea de care "
                               "depinde nu mai exista.",
                               {workingTableNAME, q.FieldByName("ID")->GetAsString()}));
}

bool TBovarisSyncronize::SendRecordByTYPEOF(int aCode, int aVersion) {
  const std::string tableName = GetTableNameByIndex(aCode);
  try {
    // Built from the row syncroQueryRead stands on, so that query must not be moved or reopened
    // before the row is marked as sent.
    const std::string record = BuildSyncRecord(aCode, aVersion, *syncroQueryRead);
    std::string reply;
    SyncInsertUpdateData(fClientPORT, GetNorvaToken(), record, reply);
    // Only a reply that reports success marks the row as sent. Any other reply leaves it unmarked
    // and the loop continues; false is returned only for an exception.
    if (TNorva_xDATA_Functions::IsJSONResultOk(reply))
      MarkRecordSent(readTransaction, aCode, syncroQueryRead->FieldByName("ID")->GetAsInteger(), aVersion);
    return true;
  } catch (const std::exception& e) {
    WriteBothError(FormatMsg("Eroare generala la transmitere inregistrari din tabela %S!", {workingTableNAME}),
                   e.what());
    return false;
  }
}

bool TBovarisSyncronize::cleanLocalDataByTYPEOF(int aCode) {
  if (aCode != 80) return true;
  TUniversalQuery& q = *syncroQueryRead;
  q.Close();
  // The table names are collected first and the query closed, since the statement built below
  // needs one condition for each table.
  q.SQL().SetText("SELECT DISTINCT TABLENAME AS TABLENAME FROM DELETEDRECORDS WHERE ISDIRTY = 1");
  q.Open();
  std::vector<std::string> tables;
  for (; !q.Eof(); q.Next()) {
    const std::string name = q.FieldByName("TABLENAME")->GetAsString();
    // The name becomes part of the statement: plain names only.
    if (IsSqlIdentifier(name)) tables.push_back(name);
  }
  q.Close();
  // Without a name the brackets in the statement would stay empty, which is not valid SQL.
  if (tables.empty()) return true;
  std::string sql = std::string("DELETE FROM DELETEDRECORDS") + kCRLF + "WHERE ISDIRTY = 1" + kCRLF + "AND (";
  // The conditions are joined by OR: the first gets blanks in its place, each later one the word
  // itself.
  for (std::size_t i = 0; i < tables.size(); ++i)
    sql += kCRLF + FormatMsg("%S (TABLENAME = '%S' AND NOT EXISTS (SELECT 1 FROM %S T WHERE T.IDGLOBAL = "
                             "DELETEDRECORDS.IDGLOBAL))",
                             {i == 0 ? "    " : "OR ", tables[i], tables[i]});
  sql += kCRLF + std::string(")");
  TOwnTransaction own(readTransaction);
  try {
    own.Start();
    TUniversalQuery del(own.tr.get());
    del.SQL().SetText(sql);
    del.ExecSQL();
    own.Commit();
  } catch (const std::exception& e) {
    WriteDebugError("Eroare in functia cleanLocalDataByTYPEOF", e.what());
    own.Rollback();
    // Passed on after the rollback, unlike errors in SendRecordByTYPEOF, so it ends the export
    // instead of returning false.
    throw;
  }
  return true;
}

}  // namespace bovaris
