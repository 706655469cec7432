// One statement on a transaction, with its values as bound parameters: the
// building block of the event, lactation and animal-change operations.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"

namespace bovaris {

// Statements kept prepared between uses, by their text, for one connection
// (a statement costs more to prepare than to run). An entry in use is never
// handed out twice.
class TDmStatementCache {
 public:
  struct Entry {
    TIB_Query query;
    bool inUse = false;
  };
  // A free entry of that text on the connection; null when the cache serves
  // another connection.
  Entry* Borrow(TIB_Connection* aConnection, const std::string& aSQL) {
    if (!fConnection) fConnection = aConnection;
    if (aConnection != fConnection) return nullptr;
    auto& entries = fBySQL[aSQL];
    for (auto& e : entries)
      if (!e->inUse) {
        e->inUse = true;
        return e.get();
      }
    entries.push_back(std::make_unique<Entry>());
    Entry* e = entries.back().get();
    e->query.SetIB_Connection(aConnection);
    e->query.SQL().SetText(aSQL);
    e->inUse = true;
    return e;
  }

 private:
  TIB_Connection* fConnection = nullptr;
  std::unordered_map<std::string, std::vector<std::unique_ptr<Entry>>> fBySQL;
};

class TDmStatement {
 public:
  TDmStatement(TIB_Transaction& aTransaction, std::string_view aSQL)
      : TDmStatement(nullptr, aTransaction, aSQL) {}
  // Through the cache when one is given.
  TDmStatement(TDmStatementCache* aCache, TIB_Transaction& aTransaction, std::string_view aSQL) {
    if (aCache) fEntry = aCache->Borrow(aTransaction.IB_Connection(), std::string(aSQL));
    if (fEntry) {
      fQuery = &fEntry->query;
      fQuery->Close();
      if (fQuery->IB_Transaction() != &aTransaction) fQuery->SetIB_Transaction(&aTransaction);
      return;
    }
    fOwn = std::make_unique<TIB_Query>();
    fQuery = fOwn.get();
    fQuery->SetIB_Connection(aTransaction.IB_Connection());
    fQuery->SetIB_Transaction(&aTransaction);
    fQuery->SQL().SetText(std::string(aSQL));
  }
  ~TDmStatement() {
    if (!fEntry) return;
    try {
      fQuery->Close();
    } catch (...) {
    }
    fEntry->inUse = false;
  }
  TDmStatement(const TDmStatement&) = delete;
  TDmStatement& operator=(const TDmStatement&) = delete;

  TDmStatement& Int(std::string_view aName, int aValue) {
    fQuery->ParamByName(aName).SetAsInteger(aValue);
    return *this;
  }
  // A value below 1 binds NULL (an optional key).
  TDmStatement& Key(std::string_view aName, int aValue) {
    if (aValue < 1)
      fQuery->ParamByName(aName).Clear();
    else
      fQuery->ParamByName(aName).SetAsInteger(aValue);
    return *this;
  }
  TDmStatement& Text(std::string_view aName, const std::string& aValue) {
    fQuery->ParamByName(aName).SetAsString(aValue);
    return *this;
  }
  TDmStatement& Float(std::string_view aName, double aValue) {
    fQuery->ParamByName(aName).SetAsFloat(aValue);
    return *this;
  }
  TDmStatement& Date(std::string_view aName, TDateTime aValue) {
    fQuery->ParamByName(aName).SetAsDateTime(aValue);
    return *this;
  }
  TDmStatement& Null(std::string_view aName) {
    fQuery->ParamByName(aName).Clear();
    return *this;
  }

  void Exec() { fQuery->ExecSQL(); }
  // Opens the statement; true when it has a row.
  bool Open() {
    fQuery->Open();
    return !fQuery->Eof();
  }
  bool Eof() { return fQuery->Eof(); }
  void Next() { fQuery->Next(); }
  void Close() { fQuery->Close(); }

  TIB_Column& F(std::string_view aName) { return fQuery->FieldByName(aName); }
  int I(std::string_view aName) { return fQuery->FieldByName(aName).AsInteger(); }
  std::string S(std::string_view aName) { return fQuery->FieldByName(aName).AsString(); }
  TDateTime D(std::string_view aName) {
    TIB_Column& c = fQuery->FieldByName(aName);
    return c.IsNull() ? 0 : c.AsDateTime();
  }
  bool IsNull(std::string_view aName) { return fQuery->FieldByName(aName).IsNull(); }
  TIB_Query& Query() { return *fQuery; }

 private:
  TDmStatementCache::Entry* fEntry = nullptr;
  std::unique_ptr<TIB_Query> fOwn;
  TIB_Query* fQuery = nullptr;
};

// The next value of a generator (a plain identifier of the program's own).
inline int NextGeneratorValue(TDmStatementCache* aCache, TIB_Transaction& aTransaction,
                              const std::string& aGenerator) {
  TDmStatement q(aCache, aTransaction, "SELECT GEN_ID(" + aGenerator + ", 1) AS GENVALUE FROM RDB$DATABASE");
  q.Open();
  return q.I("GENVALUE");
}

}  // namespace bovaris
