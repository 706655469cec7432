/*
 * Collects field conditions and turns them into one parameterised SELECT that tells whether a
 * matching row exists. Callers add items first, then ask for the check, which builds the text and
 * parameters and hands them to a runner. The overload taking a transaction supplies a runner based
 * on a universal query. Items stay in the list after a check, so ClearListOnly must come before an
 * unrelated set of conditions.
 */
#include "core/database/validation.h"
#include "core/database/name_matching.h"

#include "core/database/universal_query.h"

#include <cstdio>

namespace bovaris {

// The getters and setters work on this item through captured pointers, so the property list must
// not be used after the item is destroyed.
void TValidationItem::DefineProperties(TPropertyList& list) {
  list.AddString("FIELD_NAME", &fFIELD_NAME);
  TPropertyInfo type;
  type.name = "FIELD_TYPE";
  type.kind = TPropKind::Integer;
  type.get = [this] { return TVariant(static_cast<int>(fFIELD_TYPE)); };
  type.set = [this](const TVariant& v) { fFIELD_TYPE = static_cast<TFieldType>(v.AsInteger()); };
  list.Add(std::move(type));
  TPropertyInfo value;
  value.name = "FIELD_VALUE";
  value.kind = TPropKind::Other;
  value.get = [this] { return fFIELD_VALUE; };
  value.set = [this](const TVariant& v) { fFIELD_VALUE = v; };
  list.Add(std::move(value));
  list.AddEnum("ITEM_TYPEOF", &fITEM_TYPEOF, {"vitNone", "vitValidation", "vitExclusion"});
  TNorvaBaseClass::DefineProperties(list);
}

// An item still at vitNone raises here, which stops BuildDuplicateQuery before it returns a query.
std::string TValidationItem::ITEM_SIGN() const {
  switch (fITEM_TYPEOF) {
    case vitValidation:
      return "=";
    case vitExclusion:
      return "<>";
    default:
      RaiseError("Invalid Sign");
  }
}

std::string TValidationItem::FIELD_AsDateStr() const {
  // The time of day is dropped first: 5 March 2024 14:30 becomes "2024-03-05".
  const TDateTimeParts p = DecodeDateTime(DateOf(fFIELD_VALUE.AsDateTime()));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
  return buf;
}

TValidationItem& TValidation::AppendItem(const std::string& aFIELD_NAME, TFieldType aFieldType,
                                         const TVariant& aValue) {
  auto item = std::make_unique<TValidationItem>();
  item->SetFIELD_NAME(aFIELD_NAME);
  item->SetFIELD_TYPE(aFieldType);
  item->SetFIELD_VALUE(aValue);
  fLISTA_ITEMS.push_back(std::move(item));
  TValidationItem& added = *fLISTA_ITEMS.back();
  // The item is already stored and its kind is set only after this method returns. After this
  // error it therefore stays at vitNone, and building a query raises "Invalid Sign" until the list
  // is cleared.
  if (aFieldType == ftDateTime) RaiseError("Invalid field type ftDateTime. Use ftDate instead.");
  return added;
}

void TValidation::AddValidationItem(const std::string& aFIELD_NAME, TFieldType aFieldType,
                                    const TVariant& aValue) {
  AppendItem(aFIELD_NAME, aFieldType, aValue).SetITEM_TYPEOF(vitValidation);
}

void TValidation::AddExclusionItem(const std::string& aFIELD_NAME, TFieldType aFieldType,
                                   const TVariant& aValue) {
  AppendItem(aFIELD_NAME, aFieldType, aValue).SetITEM_TYPEOF(vitExclusion);
}

void TValidation::ClearListOnly() { fLISTA_ITEMS.clear(); }

TValidationQuery TValidation::BuildDuplicateQuery(const std::string& aTABLE_NAME) const {
  TValidationQuery query;
  query.sql.push_back("SELECT * FROM " + aTABLE_NAME);
  // The constant condition lets every item line start with AND. With an empty list the query
  // selects the whole table, so any row counts as a match.
  query.sql.push_back("WHERE 1 = 1");
  for (std::size_t i = 0; i < fLISTA_ITEMS.size(); ++i) {
    const TValidationItem& item = *fLISTA_ITEMS[i];
    // The index keeps two conditions on the same field apart. A validation on string NAME followed
    // by an exclusion on integer ID gives parameters NAME0 and ID1, and the second line reads "AND
    // ID <> :ID1".
    const std::string param = item.FIELD_NAME() + std::to_string(i);
    // Text is folded on both the column and the parameter side, so both sides of the comparison
    // have the same form.
    if (item.FIELD_TYPE() == ftString)
      query.sql.push_back(FormatMsg(
          "AND %s %s %s", {SqlFoldedUpper(item.FIELD_NAME()), item.ITEM_SIGN(), SqlFoldedUpperParam(param)}));
    else
      query.sql.push_back(FormatMsg("AND %S %s :%S", {item.FIELD_NAME(), item.ITEM_SIGN(), param}));
  }
  // Parameter names are rebuilt from the same field name and index as above; the two loops must
  // change together or values will not find their placeholders.
  for (std::size_t i = 0; i < fLISTA_ITEMS.size(); ++i) {
    const TValidationItem& item = *fLISTA_ITEMS[i];
    TValidationParam p;
    p.name = item.FIELD_NAME() + std::to_string(i);
    switch (item.FIELD_TYPE()) {
      case ftString:
        p.kind = TValidationParam::Kind::String;
        p.value = item.FIELD_VALUE().AsString();
        break;
      case ftInteger:
        p.kind = TValidationParam::Kind::Integer;
        p.value = item.FIELD_VALUE().AsInteger();
        break;
      case ftBoolean:
        p.kind = TValidationParam::Kind::Boolean;
        p.value = item.FIELD_VALUE().AsBoolean();
        break;
      case ftFloat:
        p.kind = TValidationParam::Kind::Float;
        p.value = item.FIELD_VALUE().AsFloat();
        break;
      case ftDate:
        // A date travels as year-month-day text, so the runner binds it with the string setter.
        p.kind = TValidationParam::Kind::String;
        p.value = item.FIELD_AsDateStr();
        break;
      default:
        RaiseError(FormatMsg("TValidation.ExistDuplicateRecord: FIELD_TYPE nesuportat (%D) pentru campul ",
                             {std::to_string(static_cast<int>(item.FIELD_TYPE()))}) +
                   "\"" + item.FIELD_NAME() + "\" -- adauga un caz nou in acest case.");
    }
    query.params.push_back(std::move(p));
  }
  return query;
}

bool TValidation::ExistDuplicateRecord(const TValidationQueryRunner& aRunner, const std::string& aTABLE_NAME,
                                       int& retID) const {
  const TValidationQuery query = BuildDuplicateQuery(aTABLE_NAME);
  int firstID = 0;
  const bool found = aRunner(query, firstID);
  // retID keeps the caller's value when no row is found.
  if (found) retID = firstID;
  return found;
}

bool TValidation::ExistDuplicateRecord(TNorvaBaseClass* readTransaction, const std::string& aTABLE_NAME,
                                       int& retID) const {
  const TValidationQueryRunner runner = [readTransaction](const TValidationQuery& query, int& firstID) {
    TUniversalQuery q(readTransaction);
    q.Close();
    q.SQL().Clear();
    // The full text must be in place before the parameters are looked up, because ParamByName
    // finds them in the parsed SQL.
    for (const auto& line : query.sql) q.SQL().Add(line);
    for (const auto& p : query.params) {
      const auto& param = q.ParamByName(p.name);
      switch (p.kind) {
        case TValidationParam::Kind::String:
          param->SetAsString(p.value.AsString());
          break;
        case TValidationParam::Kind::Integer:
          param->SetAsInteger(p.value.AsInteger());
          break;
        case TValidationParam::Kind::Boolean:
          param->SetAsBoolean(p.value.AsBoolean());
          break;
        case TValidationParam::Kind::Float:
          param->SetAsFloat(p.value.AsFloat());
          break;
      }
    }
    q.Open();
    // Being at the end right after opening means that no row matched.
    if (q.Eof()) return false;
    // The table needs an integer column named ID; only the first row is read, and no ORDER BY
    // fixes which one that is.
    firstID = q.FieldByName("ID")->GetAsInteger();
    return true;
  };
  return ExistDuplicateRecord(runner, aTABLE_NAME, retID);
}

TValidationSingleton& TValidationSingleton::GetInstance() {
  // Created on the first call and kept until the program ends, so all callers share one item list.
  static TValidationSingleton instance;
  return instance;
}

}  // namespace bovaris
