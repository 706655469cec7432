// MD5 digest of texts, as stored in the operators' password hashes.
#pragma once

#include <string>
#include <string_view>

#include "core/text/types.h"

namespace bovaris {

// The bytes a text contributes to its digest (kept as stored hashes need it):
// of its UTF-16LE form, from each full run of 64 code units the first 64
// bytes, then from the last run of r code units the first r bytes; n bytes in
// all for n code units. For a text under 64 units: the first n bytes.
TBytes MD5StringMessage(std::string_view aText);

// Standard MD5 of bytes, 32 upper-case hexadecimal digits.
std::string MD5Hex(const TBytes& aBytes);

// MD5Hex of MD5StringMessage of the text (UTF-8 in).
std::string MD5String(std::string_view aText);
// The stored form of an operator password.
std::string GetPasswordHash(std::string_view aPassword);

}  // namespace bovaris
