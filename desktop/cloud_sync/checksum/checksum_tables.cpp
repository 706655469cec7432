// The checksum descriptions of the synchronised tables.
#include "desktop/cloud_sync/checksum/sync_checksum.h"

#include "core/text/core_functions.h"

namespace bovaris {

TChecksumTableSource DefaultChecksumTableSource() {
  return [](int aCode) -> TChecksumTableDef {
    RaiseError(FormatMsg("The synchronised table %D has no checksum description", {std::to_string(aCode)}));
  };
}

}  // namespace bovaris
