/*
 * Helpers that create and bind transactions and queries, control transactions in a uniform way
 * across databases, and configure a connection from JSON text. New transactions read committed
 * data and roll back on close. Start, commit, rollback and the active check first ask GetDB_TYPEOF
 * for the provider: SQLite work goes through the connection's default transaction, other databases
 * use the transaction passed in. A connection has to be assigned and its provider name set before
 * these calls, or they raise an error.
 */
#include "core/database/uni_dac_functions.h"

#include <nlohmann/json.hpp>

#include "core/database/native_sql.h"

namespace bovaris {

std::unique_ptr<TUniConnection> CreateUniConnection() { return std::make_unique<TUniConnection>(); }

std::unique_ptr<TUniTransaction> CreateUniTransaction(TUniConnection* connection) {
  auto t = std::make_unique<TUniTransaction>(connection);
  SetUniTransactionDefaults(t.get());
  return t;
}

// Only the connection is taken over. Isolation level and close action get the standard defaults,
// even if the source transaction was set differently.
std::unique_ptr<TUniTransaction> CreateUniTransactionLike(TUniTransaction* transaction) {
  if (!transaction) RaiseError("CreateUniTransactionLike->transaction is nil!");
  return CreateUniTransaction(transaction->DefaultConnection());
}

std::unique_ptr<TUniQuery> CreateUniQuery(TUniTransaction* transaction) {
  auto q = std::make_unique<TUniQuery>();
  BindUniQuery(q.get(), transaction);
  return q;
}

std::unique_ptr<TUniQuery> CreateUniQueryWithUpdate(TUniTransaction* transaction) {
  auto q = std::make_unique<TUniQuery>();
  BindUniQueryWithUpdate(q.get(), transaction);
  return q;
}

void SetUniTransactionDefaults(TUniTransaction* transaction) {
  // Work not explicitly committed is thrown away when the transaction closes.
  transaction->SetDefaultCloseAction(taRollback);
  transaction->SetIsolationLevel(ilReadCommitted);
}

void BindUniQuery(TUniQuery* query, TUniTransaction* transaction) {
  // The query is closed before its connection changes, so no open result stays tied to the old
  // one. A null transaction detaches the query from both.
  query->Close();
  query->SetConnection(transaction ? transaction->DefaultConnection() : nullptr);
  query->SetTransaction(transaction);
}

void BindUniQueryWithUpdate(TUniQuery* query, TUniTransaction* transaction) {
  BindUniQuery(query, transaction);
  // Reads and writes then share one transaction, so they are committed or rolled back together.
  query->SetUpdateTransaction(transaction);
}

TDB_TYPEOF GetDB_TYPEOF(const TUniTransaction* transaction) {
  if (!transaction) RaiseError("GetDB_TYPEOF->readTransaction is nil!");
  const TUniConnection* c = transaction->DefaultConnection();
  if (!c) RaiseError("GetDB_TYPEOF->Invalid DefaultConnection on TUniTransaction!");
  if (SameText(c->ProviderName, "InterBase")) return dbFIREBIRD;
  if (SameText(c->ProviderName, "MSSQL")) return dbMSSQL;
  if (SameText(c->ProviderName, "Sqlite")) return dbSQLITE;
  if (SameText(c->ProviderName, "PostgreSQL")) return dbPOSTGRES;
  RaiseError(FormatMsg("GetDB_TYPEOF->Invalid readObject %S", {transaction->ClassName()}));
}

// With isRollback, work still pending in an active transaction is discarded before the new start.
// The flag plays no part on SQLite, where the start goes directly to the connection.
void StartUniTransaction(TUniTransaction* transaction, bool isRollback) {
  if (GetDB_TYPEOF(transaction) == dbSQLITE) {
    transaction->DefaultConnection()->StartTransaction();
    return;
  }
  if (isRollback && transaction->Active()) transaction->Rollback();
  transaction->StartTransaction();
}

void CommitUniTransaction(TUniTransaction* transaction) {
  if (GetDB_TYPEOF(transaction) == dbSQLITE) {
    TUniConnection* c = transaction->DefaultConnection();
    // Committing with nothing active does nothing, so callers need not check first; rollback below
    // behaves the same way.
    if (c->InTransaction()) c->Commit();
    return;
  }
  if (transaction->Active()) transaction->Commit();
}

void RollbackUniTransaction(TUniTransaction* transaction) {
  if (GetDB_TYPEOF(transaction) == dbSQLITE) {
    TUniConnection* c = transaction->DefaultConnection();
    if (c->InTransaction()) c->Rollback();
    return;
  }
  if (transaction->Active()) transaction->Rollback();
}

bool IsUniTransactionActive(TUniTransaction* transaction) {
  if (GetDB_TYPEOF(transaction) == dbSQLITE) return transaction->DefaultConnection()->InTransaction();
  return transaction->Active();
}

// Advances the generator by aIncValue and returns the new value: at 10 with a step of 1 it gives
// 11, and a step of 0 reads it unchanged. Firebird does not undo generator steps on rollback, so
// gaps in the numbers are normal.
int GetUniGeneratorValue(TUniTransaction* transaction, const std::string& aGenName, int aIncValue) {
  if (GetDB_TYPEOF(transaction) != dbFIREBIRD) RaiseError("GetUniGeneratorValue->generators need a Firebird database");
  // An identifier cannot be passed as a query parameter, so the name goes into the SQL text and
  // must be checked first.
  if (!IsSqlIdentifier(aGenName)) RaiseError(FormatMsg("Invalid generator name %S", {aGenName}));
  auto q = CreateUniQuery(transaction);
  // RDB$DATABASE has exactly one row, so the generator advances once per call.
  q->SQL().Add(FormatMsg("SELECT GEN_ID(%S, %D) AS GENVALUE FROM RDB$DATABASE", {aGenName, std::to_string(aIncValue)}));
  q->Open();
  return q->FieldByName("GENVALUE").AsInteger();
}

// A transaction without a connection gives false here, whereas GetDB_TYPEOF raises an error for
// it.
bool IsConnectionFirebird(const TUniTransaction* transaction) {
  if (!transaction) RaiseError("Invalid readTransaction in IsConnectionFirebird!");
  const TUniConnection* c = transaction->DefaultConnection();
  return c && SameText(c->ProviderName, "InterBase");
}

bool IsConnectionSQLite(const TUniTransaction* transaction) {
  if (!transaction) RaiseError("Invalid readTransaction in IsConnectionSQLite!");
  const TUniConnection* c = transaction->DefaultConnection();
  return c && SameText(c->ProviderName, "Sqlite");
}

namespace {

// A missing or null member gives an empty string. Other values that are not strings are returned
// as JSON text, so the number 5 becomes "5".
std::string JsonText(const nlohmann::ordered_json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// A number in quotes counts as no number and gives 0. Fractions are cut, so 3.9 gives 3.
int JsonInt(const nlohmann::ordered_json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_number()) return 0;
  const double v = it->get<double>();
  // Converting a double outside the int range is undefined in C++, so such values become 0
  // instead.
  return v >= -2147483648.0 && v <= 2147483647.0 ? static_cast<int>(v) : 0;
}

}  // namespace

// Disconnects first, then rewrites the settings; opening the connection is left to the caller. If
// the text is refused, the connection stays disconnected with its options cleared, while provider,
// server, database and login keep their former values.
void SetupUniDacConnection(TUniConnection* connection, const std::string& jsonConnection) {
  if (!connection) RaiseError("SetupUniDacConnection->connection is nil!");
  connection->Disconnect();
  // The last argument turns off parse exceptions; bad text yields a discarded value, tested below.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(jsonConnection, nullptr, false);
  connection->LoginPrompt = false;
  connection->AutoCommit = false;
  connection->SpecificOptions.Clear();
  if (j.is_discarded() || !j.is_object())
    RaiseError("SetupUniDacConnection->the connection text is not a JSON object");
  const int kind = JsonInt(j, "DB_TYPEOF");
  // A missing or non-numeric DB_TYPEOF was read as 0 and is refused here.
  if (kind < 1 || kind > 4) RaiseError("Invalid DB_TYPEOF in functia SetupUniDacConnection!");
  // Clearing these keeps values of an earlier setup from surviving, for instance a server and
  // login when the connection is switched to SQLite.
  connection->Server.clear();
  connection->Database = JsonText(j, "DB_DATABASE");
  connection->Username.clear();
  connection->Password.clear();
  connection->Port = 0;
  if (kind != dbSQLITE) {
    connection->Server = JsonText(j, "DB_SERVER");
    connection->Username = JsonText(j, "DB_USER");
    connection->Password = JsonText(j, "DB_PASS");
  }
  switch (kind) {
    case dbMSSQL:
      connection->ProviderName = "MSSQL";
      // A missing DB_AUTH also reads as 0 and so selects the Windows login.
      if (JsonInt(j, "DB_AUTH") == 0) connection->SetSpecificOption("WindowsLogin", "True");
      connection->SetSpecificOption("ApplicationName", JsonText(j, "APP_NAME"));
      break;
    case dbFIREBIRD:
      connection->ProviderName = "InterBase";
      // UTF8 keeps Romanian and Hungarian letters (the connection is UTF8 always)
      connection->SetSpecificOption("Charset", "UTF8");
      connection->SetSpecificOption("SQLDialect", "3");
      connection->SetSpecificOption("Protocol", "TCP");
      break;
    case dbSQLITE:
      connection->ProviderName = "Sqlite";
      connection->SetSpecificOption("ForceCreateDatabase", "True");
      connection->SetSpecificOption("LockingMode", "lmNormal");
      connection->SetSpecificOption("Synchronous", "smNormal");
      connection->SetSpecificOption("JournalMode", "jmWAL");
      connection->SetSpecificOption("EnableSharedCache", "False");
      connection->SetSpecificOption("BusyTimeout", "30000");
      connection->SetSpecificOption("Direct", "True");
      break;
    case dbPOSTGRES:
      connection->ProviderName = "PostgreSQL";
      // The other providers keep port 0; a DB_PORT given for them is not read.
      connection->Port = JsonInt(j, "DB_PORT");
      break;
  }
}

}  // namespace bovaris
