// The farm server's checksum tree, fetched through the synchronisation contract.
#pragma once

#include <memory>

#include "desktop/cloud_sync/checksum/sync_checksum.h"
#include "desktop/cloud_sync/client/xdata_functions.h"

namespace bovaris {

// A port below 1 raises "Invalid Port" before any request. The whole tree is
// loaded (tables, records and columns), not only its total.
std::unique_ptr<TBS_ChecksumDatabase> GetChecksumDatabaseFromServer(int aClientPort,
                                                                    const TNorvaAdminJWT& aNORVA_TOKEN);

}  // namespace bovaris
