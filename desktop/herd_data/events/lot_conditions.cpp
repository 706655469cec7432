/*
 * Stores the limits that define a condition-based animal lot and turns a lot into the text of a
 * SELECT over ANIMALE. The Set and Get functions work on one value row per condition and kind,
 * while the Extract functions take such values out of a packed string for display. For SQL,
 * GetSQLAnimaleActive gives a base that ends inside its WHERE clause, GetSQLAnimaleByLot appends
 * AND lines to it, and the ordering comes last. The builders read the lot tables through the
 * caller's transaction but do not run the SELECT they return.
 */
#include "desktop/herd_data/events/lot_conditions.h"

#include <charconv>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris {

using herdsql::TStatement;

namespace {

const char* const kCRLF = "\r\n";

// The whole text as a decimal integer (surrounding blanks allowed).
bool ParseInt(const std::string& aText, int& aValue) {
  std::size_t b = aText.find_first_not_of(" \t");
  std::size_t e = aText.find_last_not_of(" \t");
  // Text that is empty or blank holds no number and is refused before the offsets are used.
  if (b == std::string::npos) return false;
  const char* first = aText.data() + b;
  const char* last = aText.data() + e + 1;
  auto [ptr, ec] = std::from_chars(first, last, aValue);
  // Both tests are needed: "12a" parses as 12 but stops before the end, and a number too large for
  // int sets ec. " 12 " passes because the blanks were cut off above.
  return ec == std::errc() && ptr == last;
}

int RequireInt(const std::string& aText) {
  int v = 0;
  if (!ParseInt(aText, v)) throw ENorvaError("'" + aText + "' is not a valid integer value");
  return v;
}

// Cuts the text at the marker of the kind, then takes the first value after it. From
// "TYPEOF=1;CONDITION_VALUE=4~TYPEOF=2;CONDITION_VALUE=365" kind 2 gives 365. An empty or
// non-numeric value raises through RequireInt.
int ValueOfKind(const std::string& aValues, int aKind) {
  return RequireInt(ExtractConditionValue(ExtractConditionByTypeOf(aValues, aKind)));
}

}  // namespace

// Updates the row of this condition and kind if there is one, else inserts it with a new ID and
// IDGLOBAL. No commit is issued here.
void SetConditionValue(TIB_Transaction& aTransaction, int aIDCondition, int aKind,
                       const std::string& aValue) {
  TStatement q(
      aTransaction,
      "SELECT * FROM LA_CONDITIONS_VALUES\r\nWHERE IDCONDITION = :IDCONDITION\r\nAND TYPEOF = :TYPEOF");
  q.Int("IDCONDITION", aIDCondition).Int("TYPEOF", aKind);
  if (q.Open()) {
    // The ID is read while the cursor is still open, because the update below addresses the row by
    // it.
    const int id = q.Field("ID").AsInteger();
    q.Close();
    TStatement(
        aTransaction,
        "UPDATE LA_CONDITIONS_VALUES SET CONDITION_VALUE = :CONDITION_VALUE, ITEM_OPERATOR = :ITEM_OPERATOR "
        "WHERE ID = :ID")
        .Str("CONDITION_VALUE", aValue)
        .Int("ITEM_OPERATOR", aIDCondition)
        .Int("ID", id)
        .Exec();
    return;
  }
  TStatement(
      aTransaction,
      "INSERT INTO LA_CONDITIONS_VALUES (ID, IDCONDITION, TYPEOF, ITEM_OPERATOR, CONDITION_VALUE, IDGLOBAL) "
      "VALUES (:ID, :IDCONDITION, :TYPEOF, :ITEM_OPERATOR, :CONDITION_VALUE, :IDGLOBAL)")
      .Int("ID", herdsql::NextId(aTransaction, "LA_CONDITIONS_VALUES_GEN"))
      .Int("IDCONDITION", aIDCondition)
      .Int("TYPEOF", aKind)
      .Int("ITEM_OPERATOR", aIDCondition)
      .Str("CONDITION_VALUE", aValue)
      .Str("IDGLOBAL", GetNewIDGLOBAL())
      .Exec();
}

void SetConditionValueInteger(TIB_Transaction& aTransaction, int aIDCondition, int aKind, int aValue) {
  SetConditionValue(aTransaction, aIDCondition, aKind, std::to_string(aValue));
}

// A missing row and a stored empty value both come back as an empty string.
std::string GetConditionValueString(TIB_Transaction& aTransaction, int aIDCondition, int aKind) {
  TStatement q(
      aTransaction,
      "SELECT * FROM LA_CONDITIONS_VALUES\r\nWHERE IDCONDITION = :IDCONDITION\r\nAND TYPEOF = :TYPEOF");
  q.Int("IDCONDITION", aIDCondition).Int("TYPEOF", aKind);
  return q.Open() ? q.Field("CONDITION_VALUE").AsString() : std::string();
}

int GetConditionValueInteger(TIB_Transaction& aTransaction, int aIDCondition, int aKind) {
  int v = 0;
  return ParseInt(GetConditionValueString(aTransaction, aIDCondition, aKind), v) ? v : 0;
}

std::string GetItemOperatorString(int aCode) {
  switch (aCode) {
    case 1:
      return "mai mare";
    case 2:
      return "mai mic";
    case 3:
      return "egal";
    case 4:
      return "mai mare sau egal";
    case 5:
      return "mai mic sau egal";
    default:
      return {};
  }
}

std::string GetItemOperatorSign(int aCode) {
  switch (aCode) {
    case 1:
      return ">";
    case 2:
      return "<";
    case 3:
      return "=";
    case 4:
      return ">=";
    case 5:
      return "<=";
    default:
      return {};
  }
}

// Returns the text from the marker onwards, later kinds included, so the wanted value is the first
// one in the result.
std::string ExtractConditionByTypeOf(const std::string& aValues, int aKind) {
  const std::size_t pos = aValues.find("TYPEOF=" + std::to_string(aKind));
  return pos == std::string::npos ? aValues : aValues.substr(pos);
}

std::string ExtractConditionValue(const std::string& aText) {
  static const std::string kKey = "CONDITION_VALUE=";
  const std::size_t pos = aText.find(kKey);
  if (pos == std::string::npos) return {};
  const std::size_t start = pos + kKey.size();
  // A value ends at ";" or "~"; the last one may simply run to the end of the text.
  const std::size_t end = aText.find_first_of(";~", start);
  return aText.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int GetConditionOperator(const std::string& v) { return ValueOfKind(v, kValueOperator); }
int GetConditionDays(const std::string& v) { return ValueOfKind(v, kValueZile); }
int GetConditionTypeOfAnimal(const std::string& v) { return ValueOfKind(v, kValueTipAnimal); }

std::string GetLotConditionString(int aConditionKind, const std::string& aValues) {
  if (aValues.empty()) return {};
  if (aConditionKind == kConditionVarsta)
    return "varsta in zile " + GetItemOperatorString(GetConditionOperator(aValues)) + " decat " +
           std::to_string(GetConditionDays(aValues));
  if (aConditionKind == kConditionTipAnimal)
    return "animale de tipul " + GetTypeOfAnimalString(GetConditionTypeOfAnimal(aValues));
  return {};
}

std::string GetLotConditionSQL(TIB_Transaction& aTransaction, int aIDCondition, int aConditionKind) {
  if (aConditionKind == kConditionVarsta) {
    // Operator 4 with 365 days gives "AND F_AGEINDAYS(DATANASTERII, CURRENT_DATE) >= 365". An
    // unreadable operator is read as 0, which has no sign.
    const std::string sign =
        GetItemOperatorSign(GetConditionValueInteger(aTransaction, aIDCondition, kValueOperator));
    // A condition without a valid operator selects no animal rather than
    // producing a statement that does not run.
    if (sign.empty()) return "AND A.ID IS NULL";
    return "AND F_AGEINDAYS(DATANASTERII, CURRENT_DATE) " + sign + " " +
           std::to_string(GetConditionValueInteger(aTransaction, aIDCondition, kValueZile));
  }
  if (aConditionKind == kConditionTipAnimal)
    return "AND A.TYPEOF = " +
           std::to_string(GetConditionValueInteger(aTransaction, aIDCondition, kValueTipAnimal));
  return {};
}

// The text stops inside the WHERE clause so that callers can append "AND ..." lines. The left join
// keeps animals without an owner, whose P.DATASTERGERE is null.
std::string GetSQLAnimaleActive(bool aOnlyID) {
  std::string sql = "SELECT A.ID";
  if (!aOnlyID)
    sql +=
        std::string(kCRLF) + ", A.TYPEOF, A.NUME, A.COD_ANIMAL, A.MATRICOL, A.NUMAR, A.DATANASTERII, A.LOT";
  sql += std::string(kCRLF) + "FROM ANIMALE A" + kCRLF + "LEFT JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR" +
         kCRLF + "WHERE A.DATASTERGERE IS NULL" + kCRLF + "AND P.DATASTERGERE IS NULL";
  return sql;
}

std::string AddOrderByCodAnimal(const std::string& aSQL) {
  return aSQL + kCRLF + kCRLF + "ORDER BY A.COD_ANIMAL";
}

std::string GetSQLAnimaleByLot(TIB_Transaction& aTransaction, int aIDLot, bool aOnlyID, bool aWithOrder) {
  std::string sql = GetSQLAnimaleActive(aOnlyID);
  // Stays 0 when the lot row does not exist, so an unknown lot selects no animals.
  int typeOf = 0;
  {
    TStatement q(aTransaction, "SELECT * FROM LOTURI_ANIMALE\r\nWHERE ID = :ID");
    q.Int("ID", aIDLot);
    if (q.Open()) typeOf = q.Field("TYPEOF").AsInteger();
  }
  switch (typeOf) {
    case 0:
      sql += std::string(kCRLF) + "AND A.ID IS NULL";
      break;
    case 1:
      sql += std::string(kCRLF) + "AND A.IDLOT_LOCATIE = " + std::to_string(aIDLot);
      break;
    case 2:
      sql += std::string(kCRLF) + "AND A.IDLOT_FURAJARE = " + std::to_string(aIDLot);
      break;
    case 3: {
      // The conditions are collected first, so their cursor is finished before GetLotConditionSQL
      // opens queries for the values.
      std::vector<std::pair<int, int>> conditions;
      {
        TStatement q(aTransaction, "SELECT * FROM LA_CONDITIONS\r\nWHERE IDLOT = :IDLOT\r\nORDER BY ID");
        q.Int("IDLOT", aIDLot);
        for (q.Open(); !q.Eof(); q.Next())
          conditions.emplace_back(q.Field("ID").AsInteger(), q.Field("TYPEOF").AsInteger());
      }
      for (const auto& [id, kind] : conditions) {
        const std::string line = GetLotConditionSQL(aTransaction, id, kind);
        // The lines add up with AND, so an animal must meet them together. Condition kinds that
        // give no text put no limit on the lot.
        if (!line.empty()) sql += kCRLF + line;
      }
      break;
    }
    default:
      break;
  }
  // Without the order the text can stand as a branch of a UNION inside NOT IN.
  return aWithOrder ? AddOrderByCodAnimal(sql) : sql;
}

std::string GetSQLAnimaleFaraAdministrare(TIB_Transaction& aTransaction) {
  std::string sql = GetSQLAnimaleActive(false);
  std::vector<int> lots;
  {
    TStatement q(aTransaction,
                 "SELECT * FROM ADMINISTRARE_FURAJE\r\nWHERE DATASTERGERE IS NULL\r\nAND ISDEFAULT = 0");
    for (q.Open(); !q.Eof(); q.Next())
      lots.push_back(q.Field("IDLINK").IsNull() ? 0 : q.Field("IDLINK").AsInteger());
  }
  // With no lots the clause is left out, since an empty NOT IN () is not valid SQL.
  if (!lots.empty()) {
    sql += std::string(kCRLF) + "AND A.ID NOT IN (";
    for (std::size_t i = 0; i < lots.size(); ++i) {
      if (i > 0) sql += std::string(kCRLF) + "UNION";
      // The ID-only form is required here because NOT IN compares a single column. Lots 5 and 8
      // give two such SELECTs joined by UNION.
      sql += kCRLF + GetSQLAnimaleByLot(aTransaction, lots[i], true, false);
    }
    sql += std::string(kCRLF) + ")";
  }
  return AddOrderByCodAnimal(sql);
}

}  // namespace bovaris
