/*
 * Wraps a query component so that stock code can bind parameters by name in a chain and then run
 * or read the statement. A statement is tied to one transaction and its connection when built. The
 * usual order is to bind, then call Exec, or Open followed by reading fields and Next until Eof.
 * Small helpers for IDs, single integers and whole days build on it.
 */
#include "desktop/herd_data/stocks/stock_cards_sql.h"

#include <cmath>

namespace bovaris::herdsql {

TStatement::TStatement(TIB_Transaction& aTransaction, const std::string& aSQL) {
  fQuery.SetIB_Connection(aTransaction.IB_Connection());
  fQuery.SetIB_Transaction(&aTransaction);
  fQuery.SQL().SetText(aSQL);
}

void TStatement::SetSQL(const std::string& aSQL) {
  fQuery.Close();
  fQuery.SQL().SetText(aSQL);
}

TStatement& TStatement::Int(std::string_view aName, int aValue) {
  fQuery.ParamByName(aName).SetAsInteger(aValue);
  return *this;
}

TStatement& TStatement::Float(std::string_view aName, double aValue) {
  fQuery.ParamByName(aName).SetAsFloat(aValue);
  return *this;
}

TStatement& TStatement::Str(std::string_view aName, const std::string& aValue) {
  fQuery.ParamByName(aName).SetAsString(aValue);
  return *this;
}

TStatement& TStatement::DateTime(std::string_view aName, TDateTime aValue) {
  fQuery.ParamByName(aName).SetAsDateTime(aValue);
  return *this;
}

// Drops the time of day before binding, so a DATE comparison or column gets a whole day.
TStatement& TStatement::Date(std::string_view aName, TDateTime aValue) {
  fQuery.ParamByName(aName).SetAsDateTime(DatePart(aValue));
  return *this;
}

TStatement& TStatement::Null(std::string_view aName) {
  fQuery.ParamByName(aName).Clear();
  return *this;
}

void TStatement::Exec() { fQuery.ExecSQL(); }

// True means a first row is ready to be read, so callers can test for existence and fetch in one
// step.
bool TStatement::Open() {
  fQuery.Open();
  return !fQuery.Eof();
}

bool TStatement::Eof() { return fQuery.Eof(); }
void TStatement::Next() { fQuery.Next(); }
void TStatement::Close() { fQuery.Close(); }
TIB_Column& TStatement::Field(std::string_view aName) { return fQuery.FieldByName(aName); }
TField& TStatement::Field(int aIndex) { return fQuery.Fields()[aIndex]; }

// Entries are keyed by SQL text but reused only for the same transaction and connection. Otherwise
// a new statement replaces the old one, which destroys it, so a reference obtained earlier for
// that text must no longer be used.
TStatement& TStatementCache::Get(TIB_Transaction& aTransaction, const std::string& aSQL) {
  auto it = fItems.find(aSQL);
  if (it != fItems.end() && it->second->Query().IB_Transaction() == &aTransaction &&
      it->second->Query().IB_Connection() == aTransaction.IB_Connection()) {
    // Closes a cursor left open by the previous use before the statement is handed out again.
    it->second->Close();
    return *it->second;
  }
  auto statement = std::make_unique<TStatement>(aTransaction, aSQL);
  TStatement& result = *statement;
  fItems[aSQL] = std::move(statement);
  return result;
}

// Generators work outside transaction control, so an ID drawn before a rollback is not given back
// and leaves a gap.
int NextId(TIB_Transaction& aTransaction, const std::string& aGenerator) {
  TStatement q(aTransaction, "SELECT GEN_ID(" + aGenerator + ", 1) FROM RDB$DATABASE");
  q.Open();
  return q.Field(0).AsInteger();
}

int SelectInt(TIB_Transaction& aTransaction, const std::string& aSQL, int aDefault) {
  TStatement q(aTransaction, aSQL);
  if (!q.Open() || q.Field(0).IsNull()) return aDefault;
  return q.Field(0).AsInteger();
}

// The whole part of a TDateTime counts days and the fraction is the time, so 45000.75 becomes
// 45000.
TDateTime DatePart(TDateTime aValue) { return std::floor(aValue); }

}  // namespace bovaris::herdsql
