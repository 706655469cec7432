// The services' reading of the guardian parameter of a cloud request text.
// The cloud contracts and the endpoint settings are the cloud client's
// (desktop/cloud_sync/client).
#pragma once

#include <string>

namespace bovaris {

// The parameter member (key 31, "GUARDIAN_PROJECT" in the services' edition)
// that the guardian calls pass as aPROJECT_EXE; "" when missing. A text that
// is not a JSON object raises "Invalid JSON".
std::string GetGuardianProjectParam(const std::string& aJSON_PARAMS);

}  // namespace bovaris
