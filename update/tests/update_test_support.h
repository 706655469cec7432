// Helpers of the update tests: the log of the core manager on a temporary
// data root, files that carry a file version, and a captured log.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "services/shell/tests/log_capture.h"

namespace bovaris::testing {

// A file whose content carries the embedded version marker.
inline void WriteVersionedFile(const std::string& file, const std::string& version,
                               const std::string& payload = "program") {
  std::ofstream out(file, std::ios::binary);
  out << payload << '\0' << "BOVARIS-FILE-VERSION:" << version << '\0' << "end";
}

}  // namespace bovaris::testing
