/*
 * Implements the connection, transaction and query classes on top of the native data-access layer.
 * A connection owns one transaction and also points to a default one, which is the owned one until
 * another is assigned; its start, commit and rollback calls go to that default, as do queries
 * without a transaction of their own. Provider names and option lines are turned into native
 * connect parameters when those are requested.
 */
#include "core/database/uni_dac_components.h"

namespace bovaris {

// The default pointer is read from the owned transaction, so fOwnTransaction must stay declared
// before fDefaultTransaction in the class.
TUniConnection::TUniConnection()
    : fOwnTransaction(std::make_unique<TUniTransaction>(this)), fDefaultTransaction(fOwnTransaction.get()) {}

TUniConnection::~TUniConnection() {
  // An exception leaving a destructor would end the program, so a failed disconnect is dropped
  // here.
  try {
    Disconnect();
  } catch (...) {
  }
}

// The name is compared trimmed and without regard to case, the first matching line wins, and the
// value is everything after the first equals sign, spaces included. A missing option and an empty
// value both give an empty string.
std::string TUniConnection::SpecificOption(const std::string& name) const {
  for (const auto& line : SpecificOptions.Lines()) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(Trim(line.substr(0, eq)), name)) return line.substr(eq + 1);
  }
  return "";
}

void TUniConnection::SetSpecificOption(const std::string& name, const std::string& value) {
  for (int i = 0; i < SpecificOptions.Count(); ++i) {
    const std::string& line = SpecificOptions[i];
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(Trim(line.substr(0, eq)), name)) {
      SpecificOptions.Set(i, name + "=" + value);
      return;
    }
  }
  SpecificOptions.Add(name + "=" + value);
}

void TUniConnection::SetDefaultTransaction(TUniTransaction* transaction) {
  // Null means going back to the connection's own transaction, so the default is not left empty.
  fDefaultTransaction = transaction ? transaction : fOwnTransaction.get();
}

void TUniConnection::StartTransaction() { fDefaultTransaction->StartTransaction(); }
void TUniConnection::Commit() { fDefaultTransaction->Commit(); }
void TUniConnection::Rollback() { fDefaultTransaction->Rollback(); }
bool TUniConnection::InTransaction() const { return fDefaultTransaction->Active(); }

TDB_TYPEOF TUniConnection::DatabaseKind() const {
  if (SameText(ProviderName, "InterBase")) return dbFIREBIRD;
  if (SameText(ProviderName, "Sqlite")) return dbSQLITE;
  if (SameText(ProviderName, "PostgreSQL")) return dbPOSTGRES;
  if (SameText(ProviderName, "MSSQL") || SameText(ProviderName, "SQL Server")) return dbMSSQL;
  return dbNone;
}

TConnectParams TUniConnection::MakeConnectParams() const {
  TConnectParams p;
  p.kind = DatabaseKind();
  // An empty provider name and an unknown one both give dbNone; they are told apart only for the
  // message.
  if (p.kind == dbNone) {
    if (Trim(ProviderName).empty()) throw EDatabaseError("Provider is not defined");
    throw EDatabaseError(FormatMsg("Provider %S is not supported", {ProviderName}));
  }
  p.server = Server;
  p.database = Database;
  p.user = Username;
  p.password = Password;
  p.port = Port;
  p.charset = "UTF8";
  for (const auto& line : SpecificOptions.Lines()) {
    const std::size_t eq = line.find('=');
    // Lines without an equals sign are left out of the parameters.
    if (eq != std::string::npos) p.options.emplace_back(Trim(line.substr(0, eq)), line.substr(eq + 1));
  }
  return p;
}

TUniTransaction::TUniTransaction(TUniConnection* connection) : TNativeTransaction(connection) {}

TUniTransaction::~TUniTransaction() {
  // The connection must not keep a pointer to a destroyed default transaction, so it returns to
  // its own one, or to null if that is the one going away.
  if (TUniConnection* c = DefaultConnection(); c && c->fDefaultTransaction == this)
    c->fDefaultTransaction = c->fOwnTransaction.get() == this ? nullptr : c->fOwnTransaction.get();
}

TCRTransactionAction TUniTransaction::DefaultCloseAction() const {
  return CloseAction() == TCloseAction::Commit ? taCommit : taRollback;
}

void TUniTransaction::SetDefaultCloseAction(TCRTransactionAction action) {
  SetCloseAction(action == taCommit ? TCloseAction::Commit : TCloseAction::Rollback);
}

void TUniTransaction::SetIsolationLevel(TUniIsolationLevel level) {
  // Six levels map onto three native ones, so the requested level is kept for IsolationLevel to
  // return. For example, ilRepeatableRead runs as Snapshot but still reads back as
  // ilRepeatableRead.
  fIsolation = level;
  switch (level) {
    case ilReadCommitted: case ilReadUnCommitted: case ilCustom:
      Params().isolation = TIsolation::ReadCommitted;
      break;
    case ilRepeatableRead: case ilSnapshot:
      Params().isolation = TIsolation::Snapshot;
      break;
    case ilIsolated:
      Params().isolation = TIsolation::Serializable;
      break;
  }
}

bool TUniTransaction::AutoCommitsImplicitWork() const {
  const TUniConnection* c = DefaultConnection();
  return c && c->AutoCommit;
}

TNativeTransaction* TUniQuery::DefaultTransaction() const {
  const TUniConnection* c = Connection();
  return c ? c->DefaultTransaction() : nullptr;
}

}  // namespace bovaris
