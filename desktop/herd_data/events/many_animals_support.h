// What the operations on many animals share: the lines they write for the
// user (the operations window's memo) and into the internal-operations log,
// and the statements they keep prepared on the run's transaction.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"

namespace bovaris {

class TSyncronizeLogSQLITE;

// The lines of the operations window's information memo.
class IMemoLines {
 public:
  virtual ~IMemoLines() = default;
  virtual void Add(const std::string& aLine) = 0;
};

// A memo without a window: the lines in order.
class TMemoLines : public IMemoLines {
 public:
  void Add(const std::string& aLine) override { fLines.push_back(aLine); }
  const std::vector<std::string>& Lines() const { return fLines; }
  void Clear() { fLines.clear(); }

 private:
  std::vector<std::string> fLines;
};

inline constexpr int kLogSucces = 4;
inline constexpr int kLogError = 1;

// Writes the pairs of an operation: the memo line ("Succes! " or "Eroare! "
// and the text) when there is a memo, and the text alone into the log
// (kind 4 or 1) when there is a log.
class TOperationLines {
 public:
  TOperationLines(TSyncronizeLogSQLITE* aLog, IMemoLines* aMemo) : fLog(aLog), fMemo(aMemo) {}
  void Succes(const std::string& aText) { Pair("Succes! ", aText, aText, kLogSucces); }
  void Eroare(const std::string& aText) { Pair("Eroare! ", aText, aText, kLogError); }
  // An error whose log text differs from the memo text.
  void Eroare(const std::string& aMemoText, const std::string& aLogText) {
    Pair("Eroare! ", aMemoText, aLogText, kLogError);
  }
  // A line without prefix, the same in the memo and the log (kind 1).
  void Plain(const std::string& aText) { Pair("", aText, aText, kLogError); }

 private:
  void Pair(const char* aPrefix, const std::string& aMemoText, const std::string& aLogText, int aKind);
  TSyncronizeLogSQLITE* fLog;
  IMemoLines* fMemo;
};

// Statements kept prepared between calls, one query per statement text, each
// bound to the transaction of the call that uses it.
class TStatementCache {
 public:
  // The query of the statement on the transaction, closed, parameters kept
  // as the last call set them.
  TIB_Query& Get(TIB_Transaction& aTransaction, const std::string& aSQL);

 private:
  std::map<std::string, std::unique_ptr<TIB_Query>> fQueries;
};

// One named parameter of a statement with its value.
struct TBind {
  enum TKind { kInteger, kFloat, kDateTime, kString, kNull };
  const char* name;
  TKind kind;
  double number = 0;
  std::string text;
};
inline TBind BindInt(const char* aName, int aValue) { return {aName, TBind::kInteger, double(aValue), {}}; }
inline TBind BindFloat(const char* aName, double aValue) { return {aName, TBind::kFloat, aValue, {}}; }
inline TBind BindDate(const char* aName, TDateTime aValue) { return {aName, TBind::kDateTime, aValue, {}}; }
inline TBind BindText(const char* aName, std::string aValue) {
  return {aName, TBind::kString, 0, std::move(aValue)};
}
inline TBind BindNull(const char* aName) { return {aName, TBind::kNull, 0, {}}; }

// Sets the parameters of the query; returns the query.
TIB_Query& Bind(TIB_Query& aQuery, std::initializer_list<TBind> aParams);
// Opens the query and tells whether it has a row; the query is closed again.
bool HasRow(TIB_Query& aQuery);
// Opens the query: the ID column of its first row, none without a row; the
// query is closed again.
std::optional<int> FirstId(TIB_Query& aQuery);

// The next value of a generator (a plain identifier), drawn through a
// statement kept in the cache.
int NextGeneratorValue(TStatementCache& aCache, TIB_Transaction& aTransaction, const std::string& aGenerator);

// Inserts one row through aSQL: :ID the next value of aGenerator, :IDGLOBAL
// a new global id, the other parameters as given. Returns the new ID.
int InsertWithNewId(TStatementCache& aCache, TIB_Transaction& aTransaction, const std::string& aGenerator,
                    const std::string& aSQL, std::initializer_list<TBind> aParams);

// The date as the messages show it ("dd.MM.yyyy").
std::string MessageDate(TDateTime aDate);
// Date-times compared to the millisecond.
bool SameMoment(TDateTime a, TDateTime b);

}  // namespace bovaris
