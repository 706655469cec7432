/*
 * Turns the farm server's checksum reply into a tree: the JSON text is fetched first, then mapped
 * into a new tree that the caller owns.
 */
#include "desktop/cloud_sync/checksum/server_checksum.h"

#include "desktop/cloud_sync/client/remotedb_functions.h"

namespace bovaris {

std::unique_ptr<TBS_ChecksumDatabase> GetChecksumDatabaseFromServer(int aClientPort,
                                                                    const TNorvaAdminJWT& aNORVA_TOKEN) {
  const std::string reply = SyncGetCheckSumFromServer(aClientPort, aNORVA_TOKEN);
  auto tree = std::make_unique<TBS_ChecksumDatabase>();
  tree->UpdateObjectFromNeonJSON(reply);
  return tree;
}

}  // namespace bovaris
