/*
 * Gives bulk operations their common database steps and paired memo and log output. A caller takes
 * a query from the cache, binds its parameters and then opens or executes it; InsertWithNewId runs
 * that chain for one row, drawing the ID through the same cache. Queries are shared by statement
 * text, so a result must be read before the same text is requested again.
 */
#include "desktop/herd_data/events/many_animals_support.h"

#include <cctype>
#include <cmath>

#include "core/text/core_functions.h"
#include "core/text/universal_formats.h"
#include "core/logging/syncronize_log.h"

namespace bovaris {

void TOperationLines::Pair(const char* aPrefix, const std::string& aMemoText, const std::string& aLogText,
                           int aKind) {
  if (fMemo) fMemo->Add(aPrefix + aMemoText);
  if (fLog) fLog->WriteLog(aKind, aLogText);
}

TIB_Query& TStatementCache::Get(TIB_Transaction& aTransaction, const std::string& aSQL) {
  auto& slot = fQueries[aSQL];
  if (!slot) {
    slot = std::make_unique<TIB_Query>();
    slot->SQL().SetText(aSQL);
  }
  TIB_Query& q = *slot;
  // An open cursor is closed before the query can move to another transaction. A second Get with
  // the same text therefore ends the first caller's reading.
  if (q.Active()) q.Close();
  if (q.IB_Transaction() != &aTransaction) {
    q.SetIB_Connection(aTransaction.IB_Connection());
    q.SetIB_Transaction(&aTransaction);
  }
  return q;
}

TIB_Query& Bind(TIB_Query& aQuery, std::initializer_list<TBind> aParams) {
  for (const TBind& p : aParams) {
    TIB_Column& param = aQuery.ParamByName(p.name);
    switch (p.kind) {
      case TBind::kInteger:
        param.SetAsInteger(static_cast<int>(p.number));
        break;
      case TBind::kFloat:
        param.SetAsFloat(p.number);
        break;
      case TBind::kDateTime:
        param.SetAsDateTime(p.number);
        break;
      case TBind::kString:
        param.SetAsString(p.text);
        break;
      case TBind::kNull:
        param.Clear();
        break;
    }
  }
  return aQuery;
}

bool HasRow(TIB_Query& aQuery) {
  aQuery.Open();
  const bool found = !aQuery.Eof();
  aQuery.Close();
  return found;
}

std::optional<int> FirstId(TIB_Query& aQuery) {
  aQuery.Open();
  std::optional<int> id;
  if (!aQuery.Eof()) id = aQuery.FieldByName("ID").AsInteger();
  aQuery.Close();
  return id;
}

int InsertWithNewId(TStatementCache& aCache, TIB_Transaction& aTransaction, const std::string& aGenerator,
                    const std::string& aSQL, std::initializer_list<TBind> aParams) {
  const int id = NextGeneratorValue(aCache, aTransaction, aGenerator);
  TIB_Query& insert = Bind(aCache.Get(aTransaction, aSQL), aParams);
  // Set after the caller's parameters, so the drawn ID wins over one passed in aParams.
  insert.ParamByName("ID").SetAsInteger(id);
  insert.ParamByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
  insert.ExecSQL();
  return id;
}

int NextGeneratorValue(TStatementCache& aCache, TIB_Transaction& aTransaction,
                       const std::string& aGenerator) {
  // The name is joined into the SQL text, where no parameter can stand, so only letters, digits
  // and underscores pass.
  for (char c : aGenerator)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      RaiseError("NextGeneratorValue->Invalid generator name " + aGenerator);
  TIB_Query& q =
      aCache.Get(aTransaction, "SELECT GEN_ID(" + aGenerator + ", 1) AS GENVALUE FROM RDB$DATABASE");
  q.Open();
  const int value = q.Fields()[0].AsInteger();
  q.Close();
  return value;
}

std::string MessageDate(TDateTime aDate) { return FormatDate_DDMMYYYY(aDate); }

bool SameMoment(TDateTime a, TDateTime b) {
  // A TDateTime counts days, so the factor turns it into milliseconds; rounding absorbs
  // floating-point noise. For example, 0.5 becomes 43200000.
  return std::llround(a * 86400000.0) == std::llround(b * 86400000.0);
}

}  // namespace bovaris
