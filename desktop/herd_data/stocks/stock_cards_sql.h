// A small statement helper over a caller's IB Objects transaction, shared by
// the stock, recipe, feeding, import and lot-condition routines: parameters
// are always bound by name, never pasted into the text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"

namespace bovaris::herdsql {

class TStatement {
 public:
  TStatement(TIB_Transaction& aTransaction, const std::string& aSQL);
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  // Replaces the statement text (parameters are cleared).
  void SetSQL(const std::string& aSQL);

  TStatement& Int(std::string_view aName, int aValue);
  TStatement& Float(std::string_view aName, double aValue);
  TStatement& Str(std::string_view aName, const std::string& aValue);
  TStatement& DateTime(std::string_view aName, TDateTime aValue);
  // A date without its time part.
  TStatement& Date(std::string_view aName, TDateTime aValue);
  TStatement& Null(std::string_view aName);

  void Exec();
  // Opens a SELECT; true when it returned a row.
  bool Open();
  bool Eof();
  void Next();
  void Close();
  TIB_Column& Field(std::string_view aName);
  TField& Field(int aIndex);
  TIB_Query& Query() { return fQuery; }

 private:
  TIB_Query fQuery;
};

// Prepared statements kept for reuse by their text: a statement is handed
// out again (closed, its parameters to be set anew) while it still belongs to
// the transaction asked for; a transaction that was freed or another one gets
// a fresh statement.
class TStatementCache {
 public:
  TStatement& Get(TIB_Transaction& aTransaction, const std::string& aSQL);
  void Clear() { fItems.clear(); }

 private:
  std::unordered_map<std::string, std::unique_ptr<TStatement>> fItems;
};

// The next value of a generator, in the transaction.
int NextId(TIB_Transaction& aTransaction, const std::string& aGenerator);

// The first column of the first row as an integer; aDefault without a row or
// for null.
int SelectInt(TIB_Transaction& aTransaction, const std::string& aSQL, int aDefault = 0);

// The whole-day part of a date and time.
TDateTime DatePart(TDateTime aValue);

}  // namespace bovaris::herdsql

namespace bovaris::herdsql {

// Runs aWork in a transaction of its own on the connection of aTransaction:
// committed at the end, rolled back on any error, which is raised again.
template <typename F>
auto InOwnTransaction(TIB_Transaction& aTransaction, F&& aWork) {
  TIB_Transaction own(aTransaction.IB_Connection());
  own.StartTransaction();
  try {
    if constexpr (std::is_void_v<decltype(aWork(own))>) {
      aWork(own);
      own.Commit();
    } else {
      auto result = aWork(own);
      own.Commit();
      return result;
    }
  } catch (...) {
    try {
      own.Rollback();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace bovaris::herdsql
