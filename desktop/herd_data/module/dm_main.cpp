// TdmMain: components, connections, set-up, version check, HOME and clock.
#include "desktop/herd_data/module/dm_main.h"

#include "core/database/uni_dac_functions.h"

#include <filesystem>

#include "core/database/database_connection.h"
#include "core/database/firebird_db_conn.h"
#include "core/database/ib_obj_components.h"
#include "core/database/uni_dac_components.h"
#include "core/logging/log.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/events/dm_animal_changes.h"
#include "desktop/herd_data/module/herd_term_options.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "core/logging/syncronize_log.h"

namespace bovaris {

// The TdmMain constructor does not set this pointer, so whoever creates the module has to; the
// destructor clears it.
TdmMain* dmMain = nullptr;
// Points to a transaction owned by TdmComponents. DataModuleCreate sets it and the destructor
// clears it, so it must not be deleted through this pointer.
TUniTransaction* UniReadTransaction = nullptr;

namespace {

const char* const kProgramName = "Bovaris 8";

std::string RunningExecutable() {
  // With an error_code the call reports failure instead of throwing, and the path is then an empty
  // string.
  std::error_code ec;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

void LogInfo(const std::string& aText) {
  TLOG& log = TLOG::GetInstance();
  // Messages written before the log is initialised are dropped.
  if (log.IsInitialized()) log.WriteInfoLog(aText);
}

// Can be null when the shell has set no message service. The helpers below test for that, so the
// module also works without windows.
IMessageBoxes* Messages() { return ShellServices().messages; }

void ShowError(const std::string& aText) {
  if (IMessageBoxes* m = Messages()) m->ShowErrorMessage(aText);
}

void ShowWarning(const std::string& aText) {
  if (IMessageBoxes* m = Messages()) m->ShowWarningMessage(aText);
}

void DebugLog(const std::string& aText) {
  if (IMessageBoxes* m = Messages()) m->WriteDebugLogFile(aText);
}

void ShowOptionsModal() {
  if (IOptionsWindow* o = ShellServices().options) o->ShowModal();
}

void TerminateApplication() {
  if (IApplicationControl* a = ShellServices().application) a->Terminate();
}

}  // namespace

// ---------------------------------------------------------------- creation

TdmMain::TdmMain()
    : fComponents(std::make_unique<TdmComponents>()),
      fLookups(std::make_unique<TdmLookups>(*fComponents)),
      fDeletes(std::make_unique<TdmDeletes>(*fComponents, *fLookups)),
      fOperators(std::make_unique<TdmOperators>(*fComponents)),
      fLactations(std::make_unique<TdmLactations>(*fComponents)),
      fAnimalChanges(std::make_unique<TdmAnimalChanges>(*fComponents, *fLookups)),
      fEvents(std::make_unique<TdmEvents>(*fComponents, *fLookups, *fLactations, *fAnimalChanges)),
      fManyAnimals(std::make_unique<TdmManyAnimals>(*fComponents, *fEvents, *fAnimalChanges, *fLookups)) {
  // Both handlers are set before anything can connect. They capture this, which is valid for as
  // long as the module owns the connection.
  dbSource().OnBeforeConnect = [this](TIB_Connection& c) { dbSourceBeforeConnect(c); };
  dbSource().OnAfterConnect = [this](TIB_Connection& c) { dbSourceAfterConnect(c); };
  DataModuleCreate();
}

// The global pointers are cleared first, so other code does not reach a module that is being taken
// down. Each is compared before clearing, so a pointer that already belongs to another module is
// kept.
TdmMain::~TdmMain() {
  if (UniReadTransaction == &trRead()) UniReadTransaction = nullptr;
  if (dmMain == this) dmMain = nullptr;
  // An exception leaving a destructor would end the program. The separate try blocks also make
  // sure that a failure on one connection does not keep the other from being closed.
  try {
    dbSource_UNI().Disconnect();
  } catch (...) {
  }
  try {
    dbSource().Disconnect();
  } catch (...) {
  }
}

// Reads the current options, so these must be available before a TdmMain is made. It needs no
// database connection.
void TdmMain::DataModuleCreate() {
  IsConnectedOk = false;
  const int idInstance = CurrentOptions()->idInstance;
  const std::string version = GetAppVersion(RunningExecutable());
  for (TSyncronizeLogSQLITE* l : {&logTerminalID(), &logInternalOperations()}) {
    l->IDINSTANCE = idInstance;
    l->ProgramName = kProgramName;
    l->ProgramVersion = version;
    l->LogKeepDays = 150;
    // Setup comes last because the instance, program name, version and number of days have to be
    // in place when the log starts.
    l->Setup();
  }
  UniReadTransaction = &trRead();
}

// ------------------------------------------------------------- connections

void TdmMain::dbSourceBeforeConnect(TIB_Connection& aConnection) {
  aConnection.Username = "SYSDBA";
  aConnection.Password = GetDefaultDatabaseAdminPassword();
}

void TdmMain::dbSourceAfterConnect(TIB_Connection&) {
  // The four colours come from one snapshot of the options. They are read again at each connect,
  // so changed colours take effect after reconnecting.
  const auto o = CurrentOptions();
  TDataStateColours& colours = fComponents->ibspMain;
  colours.inserting = o->StateColour(TStateShape::shInsert);
  colours.editing = o->StateColour(TStateShape::shEdit);
  colours.browsing = o->StateColour(TStateShape::shBrowse);
  colours.deleting = o->StateColour(TStateShape::shDelete);
}

// Connects dbSource from the current options, completes the term options, then passes the
// connection data on to the UniDAC connection. The options are copied at the start, so changes
// made in the options window opened from here do not affect this run. A failure on dbSource shows
// the error and opens that window.
void TdmMain::Setup() {
  const auto options = CurrentOptions();
  const std::string server = FirebirdServerOfText(options->server);
  const std::string path = options->databasePath;
  const std::string user = options->userName;
  const std::string password = options->serverPass;

  if (Trim(path).empty()) {
    ShowError(
        "Calea catre baza de date este necompletata!\r\nVa rugam sa completati calea si sa verificati "
        "conexiunea.");
    ShowOptionsModal();
    TerminateApplication();
  }

  try {
    // Disconnecting first lets Setup be called again on an open connection, before path, protocol
    // and server change.
    dbSource().Disconnect();
    dbSource().DatabaseName.clear();
    dbSource().Path = path;
    // An empty server name means a local connection through the path alone; any other name is
    // reached over TCP/IP.
    if (server.empty()) {
      dbSource().Protocol = cpLocal;
      dbSource().Server.clear();
    } else {
      dbSource().Protocol = cpTCP_IP;
      dbSource().Server = server;
    }
    dbSource().Username = user;
    dbSource().Password = password;
    // The application can still be running after TerminateApplication, which does nothing without
    // an application service. This stops an empty path before Connect.
    if (Trim(path).empty()) RaiseError("Calea catre baza de date este necompletata!");
    dbSource().Connect();
    // Set as soon as dbSource is connected, so a later UniDAC failure does not change it.
    IsConnectedOk = true;
    EnsureTermOptions();

    TFIREBIRD_DB_CONN& settings = TFIREBIRD_DB_CONN::GetInstance();
    TDatabaseConnection& descriptor = settings.DB_CONNECTION();
    descriptor.CopyInfo(dbSource());
    // The settings are saved only if the stored path differs from the one in the options, so an
    // ordinary start does not rewrite them.
    if (descriptor.DB_DATABASE() != path) {
      descriptor.SetDB_DATABASE(path);
      if (settings.SaveSettings()) LogInfo("Salvare setari DB_FIREBIRD cu succes");
    }

    TUniConnection& uni = dbSource_UNI();
    uni.Disconnect();
    SetupUniDacConnection(&uni, descriptor.JSON_INFO());
    // This failure has its own handler: the user gets a message, but the options window stays
    // closed because dbSource is already connected.
    try {
      uni.Connect();
    } catch (const std::exception& e) {
      ShowPlainMessage(std::string("Conexiune imposibila la baza de date!\r\n") + e.what());
    }
  } catch (const std::exception& e) {
    ShowError(e.what());
    ShowOptionsModal();
  }
}

// Works in a local transaction, so its commit or rollback leaves the shared transactions alone. A
// failure goes to the debug log and Setup carries on.
void TdmMain::EnsureTermOptions() {
  TIB_Transaction t(&dbSource());
  try {
    t.StartTransaction();
    const int changed = EnsureHerdTermOptions(t);
    t.Commit();
    if (changed > 0) LogInfo("Optiunile termenelor au fost completate: " + std::to_string(changed));
  } catch (const std::exception& e) {
    // The error may come from StartTransaction itself, when there is nothing to roll back.
    if (t.InTransaction()) t.Rollback();
    DebugLog(std::string("EnsureTermOptions: ") + e.what());
  }
}

// Needs a connected dbSource and is not part of Setup. It follows the pattern of
// EnsureTermOptions: a local transaction, a log line if rows were filled, and a debug entry
// instead of an exception on failure.
void TdmMain::EnsureRasaDenumire() {
  TIB_Transaction t(&dbSource());
  try {
    t.StartTransaction();
    const int filled = AnimalChanges().FillMissingRasaDenumire(t);
    t.Commit();
    if (filled > 0) LogInfo("Rasa animalelor completata: " + std::to_string(filled));
  } catch (const std::exception& e) {
    if (t.InTransaction()) t.Rollback();
    DebugLog(std::string("EnsureRasaDenumire: ") + e.what());
  }
}

// Closes dbSource only; the UniDAC connection stays as it is.
void TdmMain::CloseDatabaseBovaris() {
  if (dbSource().Connected()) dbSource().Close();
}

// Describes the connection from the options, not from the open dbSource, so it also works before
// connecting and can differ from the live connection after the options change.
TDatabaseConnectionInfo TdmMain::GetDatabaseConnection() {
  const auto options = CurrentOptions();
  TDatabaseConnectionInfo info;
  info.mServerName = FirebirdServerOfText(options->server);
  info.mDatabasePath = options->databasePath;
  info.mFirebirdUser = options->userName;
  info.mFirebirdPass = options->serverPass;
  info.mTypeOfDatabase = dbFIREBIRD;
  return info;
}

// ------------------------------------------------------------------- HOME

void TdmMain::VerifyDBVersion() {
  auto q = CreateQuery(ibtrRead());
  q->SQL().SetText("SELECT * FROM HOME");
  q->Open();
  // Without a HOME row the session keeps the dbVersion it had.
  if (q->Eof()) {
    q->Close();
    ShowWarning("Tabela Home este goala!\r\nVa rugam contactati personalul autorizat.");
    return;
  }
  // Both values are copied before Close, because the fields belong to the open row.
  const int version = q->FieldByName("DBVERSION").AsInteger();
  const int updateProgress = q->FieldByName("UPDATEPROGRESS").AsInteger();
  q->Close();

  if (updateProgress == 1) {
    ShowWarning(
        "In acest moment exista un update al bazei de date in progress!\r\n"
        "Nici un utilizator nu se poate conecta la baza de date!\r\n"
        "Va rugam sa asteptati si intrebati un administrator cand s-a terminat update-ul si incercati din "
        "nou...");
    TerminateApplication();
  }
  // A different version only brings a warning; the program goes on, and the version found is still
  // stored in the session below.
  if (version != kRequiredDBVersion) {
    ShowWarning("Versiunea bazei de date NU este corecta!\r\nVersiune DB = " + std::to_string(version) +
                "\r\n" + "Programul necesita versiunea = " + std::to_string(kRequiredDBVersion) + "\r\n" +
                "\r\n" + "Va rugam contactati personalul autorizat.");
  }
  Session().Update([version](TSessionValues& v) { v.dbVersion = version; });
}

// Returns 0 both for an empty HOME and for a failed read, without telling the user, so 0 means
// that the version is unknown.
int TdmMain::GetDbVersion() {
  try {
    auto q = CreateQuery(ibtrRead());
    q->SQL().SetText("SELECT * FROM HOME");
    q->Open();
    const int version = q->Eof() ? 0 : q->FieldByName("DBVERSION").AsInteger();
    q->Close();
    return version;
  } catch (const std::exception&) {
    return 0;
  }
}

// This is the clock of the local computer and needs no connection; GetForceServerDate asks the
// database.
TDateTime TdmMain::GetServerDate() { return Now(); }

TDateTime TdmMain::GetForceServerDate() {
  try {
    TIB_Query& q = qGetDateTime();
    // The query stays open between calls, so it has to be refreshed; otherwise a later call would
    // get the time of the first one.
    if (q.Active())
      q.Refresh();
    else
      q.Open();
    // This error is caught just below, so an empty HOME ends in a debug entry and the local time.
    if (q.Eof()) RaiseError("HOME nu are nici o inregistrare");
    return q.FieldByName("CNOW").AsDateTime();
  } catch (const std::exception& e) {
    DebugLog(std::string("eroare la functia GetForceServerDate\r\n") + e.what());
    return Now();
  }
}

THomeRecord TdmMain::GetHomeRecord() { return THomeRecord{}; }

TUserData TdmMain::GetUserData(int) { return TUserData{}; }

// An empty HOME counts as no. A failed read raises an error instead of returning false, so the
// caller cannot mistake it for a no.
bool TdmMain::IsNeedReinitializare() {
  try {
    auto q = CreateQuery(ibtrRead());
    q->SQL().Add("SELECT *");
    q->SQL().Add("FROM HOME");
    q->Open();
    const bool result = !q->Eof() && q->FieldByName("NEEDREINITIALIZARE").AsInteger() == 1;
    q->Close();
    return result;
  } catch (const std::exception& e) {
    RaiseError(std::string("Eroare interna a functiei IsNeedReinitializare!\r\n") + e.what());
  }
}

// Runs in the caller's transaction and does not commit, so the flag is cleared for good only when
// the caller commits.
void TdmMain::ResetNeedReinitializare(TIB_Transaction& ibTran) {
  auto q = CreateQuery(ibTran);
  q->SQL().SetText("UPDATE HOME SET NEEDREINITIALIZARE = 0");
  q->ExecSQL();
}

void TdmMain::EmptyTempTable(int aTypeOf) {
  auto tr = CreateTransaction(dbSource());
  try {
    const int idOperator = Session().IDOperatorAUTH();
    // An ID below 1 means that nobody is logged in. The error goes to the handler below, so the
    // caller sees no exception and no rows are deleted.
    if (idOperator < 1) RaiseError("no operator is logged in");
    auto q = CreateQuery(*tr);
    q->SQL().Add("DELETE FROM TEMP_TABLE");
    q->SQL().Add("WHERE IDOPERATOR = :IDOPERATOR");
    q->SQL().Add("AND TYPEOF = :TYPEOF");
    q->ParamByName("IDOPERATOR").SetAsInteger(idOperator);
    q->ParamByName("TYPEOF").SetAsInteger(aTypeOf);
    tr->StartTransaction();
    q->ExecSQL();
    tr->CommitRetaining();
  } catch (const std::exception& e) {
    // The rollback has its own try block, so if it fails too, the first error still reaches the
    // debug log.
    try {
      RollbackRetainingIfActive(*tr);
    } catch (...) {
    }
    DebugLog(std::string("EmptyTempTable\r\n") + e.what());
  }
}

}  // namespace bovaris

namespace bovaris {

// These shortcuts use dmMain without a null check, so they may be called only while the module
// exists and dmMain is set.
TdmLookups& DmLookups() { return dmMain->Lookups(); }
TdmDeletes& DmDeletes() { return dmMain->Deletes(); }
TdmOperators& DmOperators() { return dmMain->Operators(); }
TdmLactations& DmLactations() { return dmMain->Lactations(); }
TdmAnimalChanges& DmAnimalChanges() { return dmMain->AnimalChanges(); }
TdmEvents& DmEvents() { return dmMain->Events(); }

}  // namespace bovaris
