/*
 * Keeps one database connection and builds on it the shared services of the updater: logging,
 * connecting to the original or the upgrade file, and reading and marking the HOME table. Both
 * connect methods go through ConnectFrom, which drops the current connection first, so fSource
 * points at one file at a time. The upgrade connection is derived from the original one plus
 * upgradeDatabaseName, so both must be filled in beforehand. A step's work reaches the database
 * through TStepContext, which hands its transaction or query to the logging wrappers of TdmMain or
 * straight to the DDL helpers.
 */
#include "db_updater/dm_main.h"

#include <iostream>

#include "core/database/home_version.h"
#include "core/database/native_fb.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_functions.h"
#include "core/logging/log.h"
#include "core/settings/core_info.h"
#include "core/text/types.h"
#include "db_updater/ddl_helpers.h"
#include "db_updater/upgrade_steps.h"

namespace bovaris {

TdmMain::TdmMain() : steps(UpgradeSteps()), fSource(CreateUniConnection()) {
  fSource->AutoCommit = false;
  fSource->LoginPrompt = false;
}

// An exception leaving a destructor would end the program, so a failed disconnect is swallowed.
TdmMain::~TdmMain() {
  try {
    CloseSource();
  } catch (...) {
  }
}

void TdmMain::ProcessMessages() {
  if (hooks.processMessages) hooks.processMessages();
}

// The message hook runs after each line, because the work occupies the calling thread and the
// window gets no other turn during it.
void TdmMain::LogUpdateMessage(const std::string& aText, bool aPlain) {
  if (hooks.appendLogLine)
    hooks.appendLogLine(aPlain ? aText : FormatDateTime("hh:nn:ss.zzz", Now()) + ": " + aText);
  TLOG& log = TLOG::GetInstance();
  if (log.IsInitialized()) log.WriteInfoLog(1, aText);
  ProcessMessages();
}

void TdmMain::CloseSource() {
  if (fSource->Connected()) fSource->Disconnect();
}

void TdmMain::ConnectFrom(const TDatabaseConnection& aConnection, const std::string& aFailure) {
  CloseSource();
  SetupUniDacConnection(fSource.get(), aConnection.JSON_INFO());
  try {
    fSource->Connect();
  } catch (const std::exception& e) {
    // The code is set before the rethrow, so PerformSafeUpgrade can tell a lost connection from a
    // failed upgrade and leaves this value in place.
    errorCode = kResultNoConnection;
    std::cout << aFailure << "\n" << e.what() << std::endl;
    throw;
  }
}

void TdmMain::ConnectToDatabaseOriginal() {
  if (OriginalConnection.DB_DATABASE().empty()) RaiseError("Database name (original) is empty!");
  ConnectFrom(OriginalConnection, "Error on connect to original database.");
}

void TdmMain::ConnectToDatabaseUpgrade() {
  // The descriptor is copied afresh on each call, so a changed server or user in
  // OriginalConnection is followed and edits made to UpgradeConnection are overwritten.
  UpgradeConnection.CopyInfo(OriginalConnection);
  UpgradeConnection.SetDB_DATABASE(upgradeDatabaseName);
  if (upgradeDatabaseName.empty()) RaiseError("Database name (update) is empty!");
  ConnectFrom(UpgradeConnection, "Error on connect to update database.");
}

int TdmMain::GetDB_VERSION() {
  std::unique_ptr<TUniTransaction> transaction = CreateUniTransaction(fSource.get());
  return GetHomeDBVersion(transaction.get());
}

bool TdmMain::IsUpdateInProgress() {
  std::unique_ptr<TUniTransaction> transaction = CreateUniTransaction(fSource.get());
  std::unique_ptr<TUniQuery> query = CreateUniQuery(transaction.get());
  query->SQL().SetText("SELECT * FROM HOME");
  query->Open();
  if (query->IsEmpty()) RaiseError("Tabela HOME este goala!");
  // Just the value 1 counts as a running upgrade.
  return query->FieldByName("UPDATEPROGRESS").AsInteger() == 1;
}

// The mark is committed in a transaction of its own, so the rollback of a step does not undo it.
void TdmMain::SignalUpdate(int aValue) {
  std::unique_ptr<TUniTransaction> transaction = CreateUniTransaction(fSource.get());
  std::unique_ptr<TUniQuery> query = CreateUniQueryWithUpdate(transaction.get());
  try {
    StartUniTransaction(transaction.get(), true);
    query->SQL().SetText("SELECT * FROM HOME");
    query->Open();
    if (query->IsEmpty()) RaiseError("Tabela HOME este goala!");
    query->Edit();
    query->FieldByName("UPDATEPROGRESS").SetAsInteger(aValue);
    query->Post();
    CommitUniTransaction(transaction.get());
  } catch (...) {
    RollbackObjectTransaction(transaction.get());
    throw;
  }
}

std::string TdmMain::ServiceServer() const {
  const std::string server = Trim(edDB_SERVER);
  // With port 3050, "farm" becomes "farm/3050". A server that already contains a slash, or a port
  // of 0 or less, leaves the text as entered.
  if (server.empty() || OriginalConnection.DB_PORT() <= 0 || server.find('/') != std::string::npos)
    return server;
  return server + "/" + std::to_string(OriginalConnection.DB_PORT());
}

std::string TdmMain::GetFullDatabasePath() const {
  return FirebirdConnectString(ServiceServer(), edDB_DATABASE);
}

void GetScriptStepIndex(const std::string& aComponentName, int& N, int& M) {
  N = 0;
  M = 0;
  const std::string name = LowerCase(Trim(aComponentName));
  if (name.rfind("step", 0) != 0) return;
  // For "step806_23" the rest is "806_23" with the separator at 3, giving 806 and 23.
  // "step803_AddValoriImplicite" gives 803 and 0.
  const std::string rest = name.substr(4);
  const std::size_t sep = rest.find('_');
  if (sep == std::string::npos) return;
  auto number = [](const std::string& aText) {
    // Nine digits reach at most 999999999, which fits an int, so stoi cannot overflow; ten digits
    // give 0.
    if (aText.empty() || aText.size() > 9) return 0;
    for (char c : aText)
      if (c < '0' || c > '9') return 0;
    return std::stoi(aText);
  };
  N = number(rest.substr(0, sep));
  M = number(rest.substr(sep + 1));
}

// ---- TStepContext ----

void TStepContext::Generator(const std::string& aName) { fMain.DoCreateGenerator(fTransaction, aName); }

void TStepContext::PrimaryKey(const std::string& aTable) { fMain.DoCreatePrimaryKey(fTransaction, aTable); }

void TStepContext::BeforeInsertTrigger(const std::string& aTable) {
  fMain.DoCreateBeforeInsertTrigger(fTransaction, aTable);
}

void TStepContext::Index(const std::string& aTable, bool aUnique, const std::string& aIndexName,
                         const std::string& aColumns) {
  fMain.DoCreateIndex(fTransaction, aTable, aUnique, aIndexName, aColumns);
}

void TStepContext::ColumnPosition(const std::string& aTable, int aPosition, const std::string& aColumn) {
  fMain.DoChangeColumnPosition(fTransaction, aTable, aPosition, aColumn);
}

void TStepContext::Script(const TScriptComponent& aScript) { fMain.ExecuteScript(fTransaction, aScript); }

void TStepContext::ScriptByLine(const TScriptComponent& aScript) {
  fMain.ExecuteScriptByLine(fTransaction, aScript);
}

void TStepContext::Sql(const std::string& aText) { fMain.ExecuteSQLText(fQuery, aText); }

void TStepContext::SetGenerator(const std::string& aName, long long aValue) {
  // The namespace is spelled out because the member of the same name hides the free function here.
  bovaris::SetGenerator(fTransaction, aName, aValue);
}

void TStepContext::DropColumn(const std::string& aTable, const std::string& aColumn) {
  DropTableColumn(fTransaction, aTable, aColumn);
}

// Work committed here survives a later failure of the step, while the HOME version is not yet
// raised. A rerun therefore starts the step from its beginning on a file that already holds this
// part.
void TStepContext::CommitAndRestart() {
  fQuery->Close();
  CommitUniTransaction(fTransaction);
  StartUniTransaction(fTransaction, true);
}

void TStepContext::LogServicesWithoutSource() { fMain.LogServicesWithoutSource(fQuery); }

}  // namespace bovaris
