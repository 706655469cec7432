#include "core/database/name_matching.h"

namespace bovaris {

std::string SqlFoldedUpper(std::string_view aExpression) {
  // After UPPER only the capitals are left to fold.
  return "REPLACE(REPLACE(UPPER(" + std::string(aExpression) + "), '\u015E', '\u0218'), '\u0162', '\u021A')";
}

std::string SqlFoldedUpperParam(std::string_view aParamName, int aLength) {
  return SqlFoldedUpper("CAST(:" + std::string(aParamName) + " AS VARCHAR(" + std::to_string(aLength) + "))");
}

}  // namespace bovaris
