// The record that carries one changed local row to the server: a compact
// ASCII JSON object with REC_VERSION (the version the row is sent under),
// TABLE_NAME and the table's sent members in their listed order.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace bovaris {

class IQueryFieldParam;
class TUniversalQuery;

// The field of the current row by name; an unknown name raises.
using TSyncFieldSource = std::function<IQueryFieldParam&(std::string_view aName)>;

// Text NULL -> "", integer NULL -> 0, float NULL -> "0", date-time NULL or not
// above day 0 -> "", parent key NULL -> "". A code without a table raises the
// name table's error.
std::string BuildSyncRecord(int aCode, int aVersion, const TSyncFieldSource& aField);
std::string BuildSyncRecord(int aCode, int aVersion, TUniversalQuery& aRow);

}  // namespace bovaris
