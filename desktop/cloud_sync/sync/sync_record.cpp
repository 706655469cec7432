/*
 * Turns one row into its JSON record by walking the table's Sent list and formatting each field by
 * its kind. The main overload works on a field-lookup function and so needs no query; the second
 * one wraps a query's FieldByName for it. NULL is tested before a value is read and becomes an
 * empty or zero value.
 */
#include "desktop/cloud_sync/sync/sync_record.h"

#include "core/database/universal_query.h"
#include "core/text/core_functions.h"
#include "core/text/json_keys.h"
#include "core/text/json_segments.h"
#include "desktop/cloud_sync/sync/sync_tables.h"
#include "desktop/herd_data/lookups/herd_domain.h"

namespace bovaris {

namespace {
constexpr std::uint16_t kKeyTableName = 10;
constexpr std::uint16_t kKeyDeletedRecords = 44;
}  // namespace

std::string BuildSyncRecord(int aCode, int aVersion, const TSyncFieldSource& aField) {
  TJSONValue record = TJSONValue::object();
  record["REC_VERSION"] = aVersion;
  record[GetJSONKeyName(kKeyTableName)] = GetTableNameByIndex(aCode);
  const TSyncTable& table = SyncTableByCode(aCode);
  for (const TSyncMember& member : table.Sent) {
    std::string name = member.Name;
    if (aCode == 80 && name == "BS_DELETED_RECORDS") name = GetJSONKeyName(kKeyDeletedRecords);
    // Column is set when the database column differs from the JSON name: table 80 reads TABLENAME
    // for its renamed member.
    IQueryFieldParam& field = aField(member.Column != nullptr ? member.Column : member.Name);
    const bool isNull = field.GetIsNull();
    switch (member.Kind) {
      case TSyncKind::Text:
      case TSyncKind::Parent:
        record[name] = isNull ? std::string() : field.GetAsString();
        break;
      case TSyncKind::Integer:
        record[name] = isNull ? 0 : field.GetAsInteger();
        break;
      case TSyncKind::Float:
        record[name] = FloatToJSONStr(isNull ? 0.0 : field.GetAsFloat());
        break;
      case TSyncKind::DateTime:
        record[name] = isNull ? std::string() : DateTimeToJSONStr(field.GetAsDateTime());
        break;
    }
  }
  return SuperObjectToString(record);
}

std::string BuildSyncRecord(int aCode, int aVersion, TUniversalQuery& aRow) {
  // Capturing aRow by reference is enough because the lambda is used only during this call.
  return BuildSyncRecord(aCode, aVersion,
                         [&aRow](std::string_view aName) -> IQueryFieldParam& { return *aRow.FieldByName(aName); });
}

}  // namespace bovaris
