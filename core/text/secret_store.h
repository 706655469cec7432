// Protection of passwords kept in settings files: AES-256-GCM with a machine
// key held in a key file in the data root, so that every program of the
// installation on this machine (services included) can read the values back.
//
// Values kept in the farm database that every workstation of that database
// reads (the FTP backup password, CryptString) are protected under the
// installation key instead: a second key file in the data root,
// "NorvaSoft/installation.key", which is the same file on every workstation of
// the database (made by the first one, copied to the others when they are
// installed) and is never stored in the database. Its stored form is
// "enc:i1:" + the same Base64 layout.
//
// Stored form: "enc:v1:" + Base64(nonce (12 bytes) | ciphertext | tag (16 bytes)).
// A value without that prefix is a plain value written before protection
// existed: it is used unchanged and written protected at the next save.
#pragma once

#include <string>
#include <string_view>

#include "core/text/types.h"

namespace bovaris {

inline constexpr std::string_view kProtectedSecretPrefix = "enc:v1:";
inline constexpr std::string_view kInstallationSecretPrefix = "enc:i1:";

// True when the stored text carries the protected form's prefix.
bool IsProtectedSecret(std::string_view aStored);

// The protected form of a plain text; an empty text stays empty. The key file
// is created on first use.
std::string ProtectSecret(std::string_view aPlain);

// The plain text of a stored value: a protected value is decrypted, any other
// text is returned unchanged. A protected value that does not decrypt with
// this machine's key (another key, damaged text) raises ENorvaError.
std::string UnprotectSecret(std::string_view aStored);

// Full path of the key file: "<data root>NorvaSoft/secret.key".
std::string SecretKeyFileName();

// ---- Installation key ---------------------------------------------------------

// True when the stored text is in the installation key's form.
bool IsInstallationSecret(std::string_view aStored);
// The installation key's form of a text; an empty text stays empty. The key
// file is created on first use.
std::string ProtectInstallationSecret(std::string_view aPlain);
// The plain text of a stored value: the installation key's form with that
// key, the machine form with this machine's key (values written before the
// installation key existed), any other text unchanged. A protected value that
// does not decrypt raises ENorvaError.
std::string UnprotectInstallationSecret(std::string_view aStored);
// Full path of the installation key file: "<data root>NorvaSoft/installation.key".
std::string InstallationKeyFileName();

}  // namespace bovaris
