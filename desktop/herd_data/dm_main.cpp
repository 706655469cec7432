// TdmMain: components, connections, set-up, version check, HOME and clock.
#include "desktop/herd_data/dm_main.h"

#include "core/database/uni_dac_functions.h"

#include <filesystem>

#include "core/text/core_functions.h"
#include "core/database/database_connection.h"
#include "core/database/firebird_db_conn.h"
#include "core/database/ib_obj_components.h"
#include "core/logging/log.h"
#include "core/database/uni_dac_components.h"
#include "desktop/herd_data/ib_routines.h"
#include "desktop/herd_data/syncronize_log.h"

namespace bovaris {

// Holds the program's database access: an IB connection with its transactions and ready-made
// queries, and a UniDAC connection to the same database with a read and a write transaction.
// Construction only builds these objects and sets up two logs; Setup then takes the location and
// credentials from the options store and connects, IB first and UniDAC from the resulting
// descriptor. The HOME queries need that connection. Shell services are looked up at call time and
// may be absent. The constructor publishes its read transaction in UniReadTransaction, and the
// destructor withdraws it.
TdmMain* dmMain = nullptr;
TUniTransaction* UniReadTransaction = nullptr;

namespace {

const char* const kProgramName = "Bovaris 8";

// On Linux /proc/self/exe links to the running program's file. The error_code overload keeps a
// failed read from throwing, and the caller then gets an empty path.
std::string RunningExecutable() {
  std::error_code ec;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

void LogInfo(const std::string& aText) {
  TLOG& log = TLOG::GetInstance();
  if (log.IsInitialized()) log.WriteInfoLog(aText);
}

// May be null, so the three helpers below check it and silently drop the text when no message
// service is registered.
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
  if (IOptionsStore* o = ShellServices().options) o->ShowModal();
}

void TerminateApplication() {
  if (IApplicationControl* a = ShellServices().application) a->Terminate();
}

// Unlike the message helpers, this raises when the service is absent, because Setup and
// GetDatabaseConnection cannot go on without the options.
IOptionsStore& Options() {
  IOptionsStore* o = ShellServices().options;
  if (!o) RaiseError("TdmMain->the options store is not available");
  return *o;
}

// Each string becomes one line of the SQL. A null aTransaction means that no transaction is
// assigned here, and an empty list gives a query whose SQL is filled in later.
std::unique_ptr<TIB_Query> MakeQuery(TIB_Connection& aConnection, TIB_Transaction* aTransaction,
                                     std::initializer_list<std::string> aLines) {
  auto q = std::make_unique<TIB_Query>();
  q->SetIB_Connection(&aConnection);
  if (aTransaction) q->SetIB_Transaction(aTransaction);
  for (const auto& line : aLines) q->SQL().Add(line);
  return q;
}

// The calculated fields of the operator queries: each handler computes
// only its own field.
void CalcFullName(TNativeDataSet& aDataSet) {
  // FindField returns null when the data set lacks the calculated field, and the handler then does
  // nothing. FieldByName expects the source columns to exist, so a query using this handler must
  // select both NUME and PRENUME.
  if (TField* f = aDataSet.FindField("FULLNAME"))
    f->SetAsString(aDataSet.FieldByName("NUME").AsString() + " " +
                   aDataSet.FieldByName("PRENUME").AsString());
}

// Joins the name and the authorisation code for display: NUME "Pop" with COD_AUTORIZARE "123"
// gives "Pop (123)".
void CalcFullOperator(TNativeDataSet& aDataSet) {
  if (TField* f = aDataSet.FindField("FULLOPERATOR"))
    f->SetAsString(aDataSet.FieldByName("NUME").AsString() + " (" +
                   aDataSet.FieldByName("COD_AUTORIZARE").AsString() + ")");
}

}  // namespace

// ---------------------------------------------------------------- creation

TdmMain::TdmMain() {
  // The components must exist first, because DataModuleCreate configures the two logs and
  // publishes ftrRead.
  CreateComponents();
  DataModuleCreate();
}

TdmMain::~TdmMain() {
  // The globals are cleared only if they still refer to this object, so destroying one instance
  // does not detach another that has taken its place.
  if (UniReadTransaction == ftrRead.get()) UniReadTransaction = nullptr;
  if (dmMain == this) dmMain = nullptr;
  // An exception must not leave a destructor, so each disconnect has its own try block. A failure
  // on the UniDAC side also does not keep the IB connection from being closed.
  try {
    fdbSource_UNI->Disconnect();
  } catch (...) {
  }
  try {
    fdbSource->Disconnect();
  } catch (...) {
  }
}

void TdmMain::CreateComponents() {
  fdbSource = std::make_unique<TIB_Connection>();
  fdbSource->SQLDialect = 3;
  fdbSource->CharSet = "UTF8";
  fdbSource->OnBeforeConnect = [this](TIB_Connection& c) { dbSourceBeforeConnect(c); };
  fdbSource->OnAfterConnect = [this](TIB_Connection& c) { dbSourceAfterConnect(c); };

  // Every transaction from this helper is bound to fdbSource and reads committed data, so
  // fdbSource has to be created before the first call.
  auto transaction = [this] {
    auto tr = std::make_unique<TIB_Transaction>(fdbSource.get());
    tr->SetIsolation(tiCommitted);
    return tr;
  };
  fibtrDelete = transaction();
  fibtrRead = transaction();
  fibtrDateTime = transaction();
  fibtrUpdate = transaction();
  fibtrInsert = transaction();
  fibtrInsertJudet = transaction();
  fibtrUpdateLactatii = transaction();
  fibtrInsertLotAnimal = transaction();
  fibtrReadUserOptions = transaction();
  fibtrUserOptions = transaction();

  TIB_Connection& db = *fdbSource;
  fqWork = MakeQuery(db, nullptr, {});
  fqGetProjectPageID = MakeQuery(db, nullptr, {});
  fqGetDateTime = MakeQuery(
      db, fibtrDateTime.get(),
      {"SELECT ID, CURRENT_DATE AS CDATE, CURRENT_TIME AS CTIME, CURRENT_TIMESTAMP AS CNOW", "FROM HOME"});
  fqCategorii = MakeQuery(db, nullptr, {"SELECT *", "FROM CLASIFICAREMASTER"});
  fqGetUserRights = MakeQuery(db, nullptr, {"SELECT * FROM GETPROJECTPAGESRIGHT(:aIDROLE, :ITEMNAME)"});
  fqGetGrupari =
      MakeQuery(db, nullptr, {"SELECT C.ID, C.DENUMIRE", "FROM CLASIFICAREMASTER C", "ORDER BY C.ID"});
  fqGetSumarRecords =
      MakeQuery(db, nullptr,
                {"SELECT COUNT(P.ID) AS RECCOUNT", "FROM PROPRIETARI P", "UNION",
                 "SELECT COUNT(A.ID) AS RECCOUNT", "FROM ANIMALE A", "UNION",
                 "SELECT COUNT(F.ID) AS RECCOUNT", "FROM FATARI F", "UNION", "SELECT COUNT(M.ID) AS RECCOUNT",
                 "FROM MONTE M", "UNION", "SELECT COUNT(AV.ID) AS RECCOUNT", "FROM AVORTURI AV"});
  fqGetOperatoriAutorizati = MakeQuery(db, nullptr,
                                       {"SELECT ID, NUME, COD_AUTORIZARE ", "FROM OPERATORI_AUTORIZATI",
                                        "WHERE DATASTERGERE IS NULL", "ORDER BY NUME"});
  fqGetOperatoriAutorizati->AddCalculatedField("FULLOPERATOR", ftString, 125);
  fqGetOperatoriAutorizati->OnCalcFields = CalcFullOperator;
  // Hides the three selected columns, which leaves the calculated FULLOPERATOR as the one to
  // display.
  for (const char* hidden : {"ID=FALSE", "NUME=FALSE", "COD_AUTORIZARE=FALSE"})
    fqGetOperatoriAutorizati->FieldsVisible().Add(hidden);
  fqFillOperatori = MakeQuery(db, nullptr,
                              {"SELECT * FROM OPERATORI_AUTORIZATI", "WHERE DATASTERGERE IS NULL",
                               "AND IDGLOBAL IS NOT NULL", "ORDER BY NUME, PRENUME"});
  fqFillOperatori->AddCalculatedField("FULLNAME", ftString, 200);
  fqFillOperatori->OnCalcFields = CalcFullName;
  fqOperatoriActivi =
      MakeQuery(db, nullptr,
                {"SELECT COUNT(ID) AS RECCOUNT", "FROM OPERATORI_AUTORIZATI ", "WHERE DATASTERGERE IS NULL"});
  fqFillCodReteaOptiuni =
      MakeQuery(db, nullptr, {"SELECT * FROM OPERATORI_AUTORIZATI", "WHERE UPPER(EMAIL) = UPPER(:AEMAIL)"});
  fqFillCodReteaOptiuni->AddCalculatedField("FULLNAME", ftString, 200);
  fqFillCodReteaOptiuni->OnCalcFields = CalcFullName;
  fqInventarMS = MakeQuery(db, fibtrUpdate.get(), {"SELECT * FROM INVENTAR_MATERIALSEMINAL WHERE ID = :AID"});
  // Ties ID to a generator, so that a new row takes its key from the database sequence.
  fqInventarMS->GeneratorLinks().Add("ID=INVENTAR_MATERIALSEMINAL_GEN");
  fqOperatiiLotAnimale = MakeQuery(db, fibtrInsertLotAnimal.get(),
                                   {"SELECT * FROM LOT_OPERATIONS_ANIMALE", "WHERE IDANIMAL = :AIDANIMAL"});
  fqOperatiiLotAnimale->GeneratorLinks().Add("ID=LOT_OPERATIONS_ANIMALE_GEN");
  // Shares fibtrInsertLotAnimal with fqOperatiiLotAnimale, so deleting the old rows and inserting
  // new ones can be committed or rolled back as one unit.
  fqDeleteOperatiiLot = MakeQuery(db, fibtrInsertLotAnimal.get(), {"DELETE FROM LOT_OPERATIONS_ANIMALE"});
  fqReadUserOptions =
      MakeQuery(db, fibtrReadUserOptions.get(),
                {"SELECT * FROM USERS_OPTIONS", "WHERE TYPEOF = :ATYPEOF", "AND IDUSER = :AIDUSER"});
  fqReadUserOptions->GeneratorLinks().Add("ID=OPTIONS_GEN");
  // Same SQL as fqReadUserOptions but on another transaction, so saving options can be committed
  // without ending the one used for reading.
  fqUpdateUserOptions =
      MakeQuery(db, fibtrUserOptions.get(),
                {"SELECT * FROM USERS_OPTIONS", "WHERE TYPEOF = :ATYPEOF", "AND IDUSER = :AIDUSER"});
  fqUpdateUserOptions->GeneratorLinks().Add("ID=OPTIONS_GEN");
  fqGetCS_STATUS = MakeQuery(db, fibtrRead.get(),
                             {"SELECT * FROM GET_CONSANGVINIZARE_STATUS(:AIDANIMAL, :AIDANIMAL_TAUR)"});

  fdbSource_UNI = std::make_unique<TUniConnection>();
  fdbSource_UNI->LoginPrompt = false;
  ftrRead = std::make_unique<TUniTransaction>(fdbSource_UNI.get());
  ftrWrite = std::make_unique<TUniTransaction>(fdbSource_UNI.get());
  // Queries on this connection that name no transaction use ftrRead; writing has to ask for
  // ftrWrite explicitly.
  fdbSource_UNI->SetDefaultTransaction(ftrRead.get());

  // Both logs share one database file and differ by table name. The 30 days set here are
  // provisional, since DataModuleCreate raises the value to 150 before it calls Setup.
  auto log = [](const char* aTable) {
    auto l = std::make_unique<TSyncronizeLogSQLITE>();
    l->LogFolder = "NorvaSoft";
    l->LogDatabaseName = "syncroLOGGING.DB";
    l->SetLogTypeOf(logGeneral);
    l->SetLogTableName(aTable);
    l->IsLogDebug = false;
    l->ShutDownInterval = 60;
    l->LogKeepDays = 30;
    return l;
  };
  flogTerminalID = log("LOG_TERMINAL");
  flogInternalOperations = log("INTERNAL_OPERATIONS");
}

void TdmMain::DataModuleCreate() {
  IsConnectedOk = false;
  // Without an options store the instance number falls back to 1, so the module can be constructed
  // before the shell has registered its services.
  const int idInstance = ShellServices().options ? ShellServices().options->GetIDINSTANCE() : 1;
  const std::string version = GetAppVersion(RunningExecutable());
  for (TSyncronizeLogSQLITE* l : {flogTerminalID.get(), flogInternalOperations.get()}) {
    l->IDINSTANCE = idInstance;
    l->ProgramName = kProgramName;
    l->ProgramVersion = version;
    l->LogKeepDays = 150;
    // Comes last in the loop, so the log is set up with its instance, program name, version and
    // retention already in place.
    l->Setup();
  }
  UniReadTransaction = ftrRead.get();
}

// ------------------------------------------------------------- connections

void TdmMain::dbSourceBeforeConnect(TIB_Connection& aConnection) {
  aConnection.Username = "SYSDBA";
  aConnection.Password = GetDefaultDatabaseAdminPassword();
}

void TdmMain::dbSourceAfterConnect(TIB_Connection&) {
  // The state colours are read again after each connect, so a changed option takes effect at the
  // next connection. Without an options store the current colours stay.
  IOptionsStore* o = ShellServices().options;
  if (!o) return;
  fibspMain.inserting = o->StateColour(TStateShape::shInsert);
  fibspMain.editing = o->StateColour(TStateShape::shEdit);
  fibspMain.browsing = o->StateColour(TStateShape::shBrowse);
  fibspMain.deleting = o->StateColour(TStateShape::shDelete);
}

void TdmMain::Setup() {
  IOptionsStore& options = Options();
  const std::string server = FirebirdServerOfText(options.ServerText());
  const std::string path = options.DatabasePathText();
  const std::string user = options.UserNameText();
  const std::string password = options.ServerPassText();

  if (Trim(path).empty()) {
    ShowError(
        "Calea catre baza de date este necompletata!\r\nVa rugam sa completati calea si sa verificati "
        "conexiunea.");
    ShowOptionsModal();
    TerminateApplication();
  }

  try {
    // Path, server and protocol describe a new connection, so an open one is closed before they
    // are changed.
    fdbSource->Disconnect();
    fdbSource->DatabaseName.clear();
    fdbSource->Path = path;
    // An empty server name selects the local protocol, and a non-empty one selects TCP/IP to that
    // host. The server is cleared in the local case so that a name from an earlier Setup does not
    // linger.
    if (server.empty()) {
      fdbSource->Protocol = cpLocal;
      fdbSource->Server.clear();
    } else {
      fdbSource->Protocol = cpTCP_IP;
      fdbSource->Server = server;
    }
    fdbSource->Username = user;
    fdbSource->Password = password;
    // Raising here keeps Connect from being tried without a path; the outer handler then shows the
    // message and opens the options.
    if (Trim(path).empty()) RaiseError("Calea catre baza de date este necompletata!");
    fdbSource->Connect();
    // Reflects the IB connection alone: it is set before the UniDAC connection is tried and stays
    // true if that one fails.
    IsConnectedOk = true;

    TFIREBIRD_DB_CONN& settings = TFIREBIRD_DB_CONN::GetInstance();
    TDatabaseConnection& descriptor = settings.DB_CONNECTION();
    descriptor.CopyInfo(*fdbSource);
    // The settings are saved only when the descriptor's database differs from the configured path,
    // so an ordinary start with an unchanged path does not rewrite them.
    if (descriptor.DB_DATABASE() != path) {
      descriptor.SetDB_DATABASE(path);
      if (settings.SaveSettings()) LogInfo("Salvare setari DB_FIREBIRD cu succes");
    }

    TUniConnection& uni = *fdbSource_UNI;
    uni.Disconnect();
    // Built from the descriptor, so this must follow CopyInfo and the path correction above;
    // otherwise the two connections could point to different databases.
    SetupUniDacConnection(&uni, descriptor.JSON_INFO());
    // A failure here has its own message and does not reach the outer handler, so the IB
    // connection stays open and the options dialog is not shown.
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

void TdmMain::CloseDatabaseBovaris() {
  // Closes the IB connection only; the UniDAC connection is not touched here.
  if (fdbSource->Connected()) fdbSource->Close();
}

TDatabaseConnectionInfo TdmMain::GetDatabaseConnection() {
  // The values come from the options as they stand now, not from the open connection, so they can
  // differ from it if the options were edited after Setup.
  IOptionsStore& options = Options();
  TDatabaseConnectionInfo info;
  info.mServerName = FirebirdServerOfText(options.ServerText());
  info.mDatabasePath = options.DatabasePathText();
  info.mFirebirdUser = options.UserNameText();
  info.mFirebirdPass = options.ServerPassText();
  info.mTypeOfDatabase = dbFIREBIRD;
  return info;
}

// ------------------------------------------------------------------- HOME

void TdmMain::VerifyDBVersion() {
  auto q = CreateQuery(*fibtrRead);
  q->SQL().SetText("SELECT * FROM HOME");
  q->Open();
  // With no HOME row there is no version to compare, so the method warns and returns without
  // passing a version to the main window.
  if (q->Eof()) {
    q->Close();
    ShowWarning("Tabela Home este goala!\r\nVa rugam contactati personalul autorizat.");
    return;
  }
  // Both values are copied into locals because the query is closed before they are used.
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
  // A mismatch in either direction, older or newer, produces a warning but does not end the
  // program. The version found is still passed to the main window.
  if (version != kRequiredDBVersion) {
    ShowWarning("Versiunea bazei de date NU este corecta!\r\nVersiune DB = " + std::to_string(version) +
                "\r\n" + "Programul necesita versiunea = " + std::to_string(kRequiredDBVersion) + "\r\n" +
                "\r\n" + "Va rugam contactati personalul autorizat.");
  }
  if (IMainWindow* w = MainWindowOrNull()) w->SetDBVersion(version);
}

int TdmMain::GetDbVersion() {
  try {
    auto q = CreateQuery(*fibtrRead);
    q->SQL().SetText("SELECT * FROM HOME");
    q->Open();
    // Zero stands both for an empty HOME table and, through the handler below, for a failed query,
    // so callers cannot tell the two apart.
    const int version = q->Eof() ? 0 : q->FieldByName("DBVERSION").AsInteger();
    q->Close();
    return version;
  } catch (const std::exception&) {
    return 0;
  }
}

TDateTime TdmMain::GetServerDate() { return Now(); }

TDateTime TdmMain::GetForceServerDate() {
  try {
    // The query stays open between calls, so a later call must refresh it to get a new
    // CURRENT_TIMESTAMP instead of the row already fetched.
    TIB_Query& q = *fqGetDateTime;
    if (q.Active())
      q.Refresh();
    else
      q.Open();
    if (q.Eof()) RaiseError("HOME nu are nici o inregistrare");
    return q.FieldByName("CNOW").AsDateTime();
  } catch (const std::exception& e) {
    // Any failure, including an empty HOME, is written to the debug log and the local clock is
    // returned, so callers get a time but no sign of where it came from.
    DebugLog(std::string("eroare la functia GetForceServerDate\r\n") + e.what());
    return Now();
  }
}

THomeRecord TdmMain::GetHomeRecord() { return THomeRecord{}; }

TUserData TdmMain::GetUserData(int) { return TUserData{}; }

bool TdmMain::IsNeedReinitializare() {
  try {
    auto q = CreateQuery(*fibtrRead);
    q->SQL().Add("SELECT *");
    q->SQL().Add("FROM HOME");
    q->Open();
    const bool result = !q->Eof() && q->FieldByName("NEEDREINITIALIZARE").AsInteger() == 1;
    q->Close();
    return result;
  } catch (const std::exception& e) {
    // The error is passed on with more context instead of answering false, so a failed read is not
    // mistaken for "no reinitialisation needed". An empty HOME does answer false.
    RaiseError(std::string("Eroare interna a functiei IsNeedReinitializare!\r\n") + e.what());
  }
}

void TdmMain::ResetNeedReinitializare(TIB_Transaction& ibTran) {
  // Runs in the caller's transaction and does not commit, so the flag is reset together with the
  // caller's other work or not at all.
  auto q = CreateQuery(ibTran);
  q->SQL().SetText("UPDATE HOME SET NEEDREINITIALIZARE = 0");
  q->ExecSQL();
}

void TdmMain::EmptyTempTable(int aTypeOf) {
  // Uses a transaction of its own, so clearing the temporary rows neither commits nor rolls back
  // work in the module's shared transactions.
  auto tr = CreateTransaction(*fdbSource);
  try {
    IMainWindow* w = MainWindowOrNull();
    // Raised inside the try block, so a missing main window ends up in the debug log like any
    // other failure and does not reach the caller.
    if (!w) RaiseError("the main window does not exist");
    auto q = CreateQuery(*tr);
    q->SQL().Add("DELETE FROM TEMP_TABLE");
    q->SQL().Add("WHERE IDOPERATOR = :IDOPERATOR");
    q->SQL().Add("AND TYPEOF = :TYPEOF");
    // The delete is limited to the logged-in operator and one TYPEOF, so other operators'
    // temporary rows stay.
    q->ParamByName("IDOPERATOR").SetAsInteger(w->IDOperatorAUTH());
    q->ParamByName("TYPEOF").SetAsInteger(aTypeOf);
    tr->StartTransaction();
    q->ExecSQL();
    tr->CommitRetaining();
  } catch (const std::exception& e) {
    // The rollback may itself fail, for example on a lost connection. Swallowing that keeps the
    // original error as the one that gets logged.
    try {
      RollbackRetainingIfActive(*tr);
    } catch (...) {
    }
    DebugLog(std::string("EmptyTempTable\r\n") + e.what());
  }
}

}  // namespace bovaris
