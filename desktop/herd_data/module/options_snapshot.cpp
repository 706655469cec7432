/*
 * Holds the published options behind a mutex and converts stored option texts when they are asked
 * for. PublishOptions swaps a shared pointer that CurrentOptions copies, so a reader keeps its
 * snapshot unchanged through a later publish. The number getters return the caller's default for a
 * missing tag or a text that does not parse whole.
 */
#include "desktop/herd_data/module/options_snapshot.h"

#include <charconv>
#include <mutex>

namespace bovaris {

namespace {

std::mutex gMutex;
std::shared_ptr<const TOptionsSnapshot> gCurrent = std::make_shared<const TOptionsSnapshot>();

}  // namespace

std::string TOptionsSnapshot::Text(int aTag, const std::string& aDefault) const {
  const auto it = byTag.find(aTag);
  return it == byTag.end() ? aDefault : it->second;
}

int TOptionsSnapshot::Int(int aTag, int aDefault) const {
  const auto it = byTag.find(aTag);
  if (it == byTag.end()) return aDefault;
  int value = 0;
  const auto& s = it->second;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // "12" gives 12; "12x", " 12" and an empty text give the default.
  return ec == std::errc() && end == s.data() + s.size() ? value : aDefault;
}

double TOptionsSnapshot::Float(int aTag, double aDefault) const {
  const auto it = byTag.find(aTag);
  if (it == byTag.end()) return aDefault;
  std::string s = it->second;
  // "2,5" becomes "2.5" before parsing.
  for (char& c : s)
    if (c == ',') c = '.';
  try {
    size_t used = 0;
    const double value = std::stod(s, &used);
    return used == s.size() ? value : aDefault;
  } catch (...) {
    return aDefault;
  }
}

bool TOptionsSnapshot::Bool(int aTag, bool aDefault) const {
  const auto it = byTag.find(aTag);
  if (it == byTag.end()) return aDefault;
  const auto& s = it->second;
  if (s == "1" || s == "True" || s == "true") return true;
  // An empty stored text is false even when the default is true.
  if (s == "0" || s == "False" || s == "false" || s.empty()) return false;
  return aDefault;
}

std::uint32_t TOptionsSnapshot::StateColour(TStateShape aShape) const {
  const auto it = stateColours.find(aShape);
  return it == stateColours.end() ? 0xFFFFFFu : it->second;
}

std::shared_ptr<const TOptionsSnapshot> CurrentOptions() {
  std::lock_guard lock(gMutex);
  return gCurrent;
}

void PublishOptions(std::shared_ptr<const TOptionsSnapshot> aSnapshot) {
  // Null publishes plain defaults, which keeps CurrentOptions from returning null.
  if (!aSnapshot) aSnapshot = std::make_shared<const TOptionsSnapshot>();
  std::lock_guard lock(gMutex);
  gCurrent = std::move(aSnapshot);
}

}  // namespace bovaris
