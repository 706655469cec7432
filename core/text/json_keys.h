// Key ids of the members of the suite's JSON texts. The same id names the
// same member in every program and towards the cloud services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bovaris {

// The desktop program and the database updater use the desktop edition; the
// core manager, the guardian service and the program upgrader switch to the
// services' edition at start-up (ids 31/32 are named differently there and
// a few desktop-only ids are missing).
enum class TJSONKeyEdition { Desktop, Services };

void SetJSONKeyEdition(TJSONKeyEdition aEdition);  // process-wide, default Desktop
TJSONKeyEdition GetJSONKeyEdition();

// The member name of a key id in the process's edition; an id outside the
// table raises ENorvaError "Nu este completata functia json keyword pentru valoarea <id>!".
std::string GetJSONKeyName(std::uint16_t aKeyId);
std::string GetJSONKeyName(std::uint16_t aKeyId, TJSONKeyEdition aEdition);

// Every key id of an edition, ascending.
std::vector<std::uint16_t> GetJSONKeyIds(TJSONKeyEdition aEdition);

// Key ids the core library itself uses.
inline constexpr std::uint16_t JSON_KEY_AUTH_JWT_TOKEN = 12;

}  // namespace bovaris
