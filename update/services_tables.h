// The services' edition of the core tables: the JSON key edition switch, the
// command-line names the services know, and the helpers of the update engine
// (kinds of targets, old-file name, version split, archive digest, URL slash).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bovaris {

// Kind of an update target.
enum class TApplicationTYPEOF : std::uint8_t {
  appNone = 0,
  appApplication = 1,
  appService = 2,
  appDLL = 3,
  appUDF = 4,
  appUpdateDatabase = 5,
};

// Switches the process to the services' editions of the JSON keys (ids 31/32
// named "GUARDIAN_PROJECT" / "PROJECT_VERSION", the desktop-only ids absent)
// and of the command table.
void UseServicesEdition();

// The services' command table: the core table without the desktop's ids
// above 76. Unknown ids and names raise the core table's errors.
std::string GetServicesUserCommand(std::uint8_t aId);
std::uint8_t GetServicesUserCommand(std::string_view aName);

// "Aplicatie", "Serviciu", "Dll", "UDF", "Update Database"; aCurrent for any
// other kind (the target text is left as it was).
std::string GetAppTypeOfName(TApplicationTYPEOF aTypeOf, const std::string& aCurrent = {});

// Exactly four parts split at ".", else "Invalid version. (<text>)"; a part
// that is not a number gives 0.
void ParseVersionParts(std::string_view aVersion, int& aMajor, int& aMinor, int& aRelease, int& aBuild);
std::array<int, 4> ParseVersionParts(std::string_view aVersion);

// Lower-case hexadecimal SHA-256 of the file, read in blocks of 64 KiB;
// "" when the file does not exist. A file that exists but cannot be read
// raises ENorvaError.
std::string GetFileSHA256(const std::string& aFileName);

// Appends "/" to a non-empty text that does not end with it.
std::string IncludeTrailingSlash(std::string_view aText);

}  // namespace bovaris
