/*
 * Replaces tokens in a text regardless of letter case and formats numbers for display.
 */
#include "desktop/herd_data/lookups/text_helpers.h"

#include "core/settings/core_info.h"
#include "core/text/types.h"

namespace bovaris {

std::string ReplaceTextCI(const std::string& aText, const std::string& aToken, const std::string& aValue) {
  // An empty token would match at every position without moving forward, so the loop would not
  // end.
  if (aToken.empty()) return aText;
  const std::string upperText = UpperCase(aText);
  const std::string upperToken = UpperCase(aToken);
  std::string out;
  std::size_t from = 0;
  // Positions found in the upper-case copy cut the original text, so UpperCase must keep the byte
  // length.
  for (std::size_t at = upperText.find(upperToken); at != std::string::npos;
       at = upperText.find(upperToken, from)) {
    out.append(aText, from, at - from);
    out += aValue;
    // The search goes on behind the token, so an inserted value that contains the token is not
    // replaced again.
    from = at + aToken.size();
  }
  out.append(aText, from, std::string::npos);
  return out;
}

std::string FormatNumber2(double aValue) { return FormatFloat("###,##0.##", aValue); }

}  // namespace bovaris
