/*
 * Turns plain text into a prefixed, encrypted stored form and back. The public functions pick a
 * key file and its prefix and pass both to ProtectWith or UnprotectWith, which fetch the key
 * through LoadKey, run the cipher and wipe their key buffer before reporting a result. Protecting
 * creates a missing key file, whereas unprotecting raises when it is missing. Keys are not cached,
 * so each encryption or decryption reads the key file again.
 */
#include "core/text/secret_store.h"

#include <fcntl.h>
#include <grp.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/text/core_functions.h"
#include "core/text/data_root.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

// Sizes in bytes; 32 is the 256-bit key of AES-256. All three fix how key files and stored values
// are laid out, so changing one makes existing ones unreadable.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

[[noreturn]] void RaiseKeyFileError(const std::string& file, const std::string& why) {
  RaiseError(FormatMsg("Invalid key file \"%s\": %s", {file, why}));
}

// Returns false just for a file that does not exist, the one case in which LoadKey may create a
// key. Any other trouble raises, so a damaged key is not mistaken for a missing one.
bool ReadKeyFile(const std::string& file, Key& key) {
  // O_NOFOLLOW makes the open fail when the file itself is a symbolic link, and O_CLOEXEC keeps
  // the descriptor out of programs started by exec.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    RaiseKeyFileError(file, std::strerror(errno));
  }
  struct stat st {};
  // Checked on the open descriptor rather than the path, so the file examined is the one that is
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kKeySize)) {
    ::close(fd);
    RaiseKeyFileError(file, "not a key of 32 bytes");
  }
  size_t done = 0;
  while (done < kKeySize) {
    const ssize_t n = ::read(fd, key.data() + done, kKeySize - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 is the end of the file before 32 bytes arrived, for instance when it was
    // shortened after the size check.
    if (n <= 0) {
      ::close(fd);
      RaiseKeyFileError(file, "cannot be read");
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return true;
}

// Creates the key file with fresh random bytes. Written to a temporary file
// first and linked into place, so that two processes starting at once end up
// with one key: the loser of the race reads the winner's file.
void CreateKeyFile(const std::string& file) {
  const fs::path folder = fs::path(file).parent_path();
  std::error_code ec;
  // A folder that already exists is not an error here.
  fs::create_directories(folder, ec);
  if (ec) RaiseKeyFileError(file, ec.message());

  Key key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) RaiseKeyFileError(file, "no random bytes");

  // Readable by the owner only, or by the group "bovaris" when the folder
  // belongs to it (programs of the installation running as other users).
  mode_t mode = 0600;
  struct stat dirStat {};
  if (::stat(folder.c_str(), &dirStat) == 0) {
    // Without a group of that name, or when the folder cannot be examined, the mode stays 0600.
    if (const group* g = ::getgrnam("bovaris"); g && g->gr_gid == dirStat.st_gid) mode = 0640;
  }

  // The temporary file sits in the target folder because a hard link cannot cross file systems.
  // mkstemp replaces the X characters in tmpl itself, so tmpl then holds the real name.
  std::string tmpl = (folder / ".secret.key.XXXXXX").string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) RaiseKeyFileError(file, std::strerror(errno));
  // From here on failures are collected in err instead of raised at once, so that the descriptor
  // is closed, the key wiped and the temporary file removed first.
  int err = 0;
  if (::fchmod(fd, mode) != 0) err = errno;
  size_t done = 0;
  while (err == 0 && done < key.size()) {
    const ssize_t n = ::write(fd, key.data() + done, key.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      err = errno;
    else
      done += static_cast<size_t>(n);
  }
  // Flushed before the link is made, so that the final name does not appear for contents not yet
  // written out.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  ::close(fd);
  OPENSSL_cleanse(key.data(), key.size());
  // link refuses to replace an existing file, where rename would overwrite it. EEXIST therefore
  // means another process has already put its key in place, and counts as success.
  if (err == 0 && ::link(tmpl.c_str(), file.c_str()) != 0 && errno != EEXIST) err = errno;
  ::unlink(tmpl.c_str());
  if (err != 0) RaiseKeyFileError(file, std::strerror(err));
}

Key LoadKey(const std::string& file, bool createWhenMissing) {
  Key key{};
  if (ReadKeyFile(file, key)) return key;
  if (!createWhenMissing) RaiseKeyFileError(file, "missing");
  CreateKeyFile(file);
  // The key is read back from the file rather than taken from CreateKeyFile, because the file may
  // hold the key of another process that was faster.
  if (!ReadKeyFile(file, key)) RaiseKeyFileError(file, "missing");
  return key;
}

// Lets unique_ptr free the context on every way out, including a raised error.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char* Aad(std::string_view aPrefix) {
  return reinterpret_cast<const unsigned char*>(aPrefix.data());
}
int AadSize(std::string_view aPrefix) { return static_cast<int>(aPrefix.size()); }

}  // namespace

std::string SecretKeyFileName() { return ResolveDataRootFolder() + "NorvaSoft/secret.key"; }
std::string InstallationKeyFileName() { return ResolveDataRootFolder() + "NorvaSoft/installation.key"; }

bool IsProtectedSecret(std::string_view aStored) { return aStored.starts_with(kProtectedSecretPrefix); }
bool IsInstallationSecret(std::string_view aStored) { return aStored.starts_with(kInstallationSecretPrefix); }

namespace {

// The stored form of aPlain under the key of aKeyFile, behind aPrefix (which
// is also the authenticated data, so a value cannot move between forms).
std::string ProtectWith(std::string_view aPlain, const std::string& aKeyFile, std::string_view aPrefix) {
  // Returns before LoadKey, so protecting an empty text does not create a key file.
  if (aPlain.empty()) return std::string();
  Key key = LoadKey(aKeyFile, true);
  // One buffer holds nonce, ciphertext and tag in that order. A text of 3 bytes takes 12 + 3 + 16
  // = 31 bytes, which is 44 Base64 characters, or 51 with the prefix.
  TBytes blob(kNonceSize + aPlain.size() + kTagSize);
  unsigned char* nonce = blob.data();
  unsigned char* cipher = nonce + kNonceSize;
  unsigned char* tag = cipher + aPlain.size();
  // GCM must not see the same nonce twice under one key, so each call draws a new one. Protecting
  // the same text twice thus gives different stored values.
  bool ok = RAND_bytes(nonce, kNonceSize) == 1;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The order matters: the cipher is chosen first, then the nonce length, then key and nonce. The
  // update without an output buffer feeds the prefix in as authenticated data, and the tag can be
  // fetched only after the final step. The first failure skips the rest.
  ok = ok && ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
       EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
       EVP_EncryptUpdate(ctx.get(), nullptr, &len, Aad(aPrefix), AadSize(aPrefix)) == 1 &&
       EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const unsigned char*>(aPlain.data()),
                         static_cast<int>(aPlain.size())) == 1 &&
       EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) RaiseError("The value cannot be protected (encryption failed)!");
  std::string encoded = StreamToBase64(blob);
  // StreamToBase64 breaks its text into lines; the stored value has to stay on one.
  std::erase_if(encoded, [](char c) { return c == '\r' || c == '\n'; });
  return std::string(aPrefix) + encoded;
}

// The caller must have checked that aStored starts with aPrefix, since that many characters are
// cut off unseen.
std::string UnprotectWith(std::string_view aStored, const std::string& aKeyFile, std::string_view aPrefix,
                          const char* aWrongKeyMessage) {
  TBytes blob;
  try {
    blob = Base64ToStream(aStored.substr(aPrefix.size()));
  } catch (const ENorvaError&) {
    // Text that does not decode is treated as empty, so it ends in the same "damaged" error as
    // text that is too short.
    blob.clear();
  }
  // At least 28 bytes are needed, which also keeps the subtraction below from wrapping around.
  // Exactly 28 would be an empty ciphertext.
  if (blob.size() < kNonceSize + kTagSize) RaiseError("The protected value is damaged and cannot be read!");
  const auto* data = reinterpret_cast<const unsigned char*>(blob.data());
  const size_t cipherSize = blob.size() - kNonceSize - kTagSize;
  const unsigned char* nonce = data;
  const unsigned char* cipher = data + kNonceSize;
  std::array<unsigned char, kTagSize> tag{};
  std::memcpy(tag.data(), cipher + cipherSize, kTagSize);

  // A newly made key could not decrypt an existing value, so a missing file is an error here.
  Key key = LoadKey(aKeyFile, false);
  std::string plain(cipherSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0, total = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, Aad(aPrefix), AadSize(aPrefix)) == 1 &&
            EVP_DecryptUpdate(ctx.get(), out, &len, cipher, static_cast<int>(cipherSize)) == 1;
  total = len;
  // The expected tag must be set before the final step, which is where it is compared. Until that
  // succeeds the contents of plain are unverified.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
       EVP_DecryptFinal_ex(ctx.get(), out + total, &len) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) {
    // The bytes decrypted so far failed verification or are incomplete, so they are wiped and not
    // returned.
    OPENSSL_cleanse(plain.data(), plain.size());
    RaiseError(aWrongKeyMessage);
  }
  return plain;
}

}  // namespace

std::string ProtectSecret(std::string_view aPlain) {
  return ProtectWith(aPlain, SecretKeyFileName(), kProtectedSecretPrefix);
}

std::string UnprotectSecret(std::string_view aStored) {
  // An "enc:i1:" value lacks this prefix too and comes back still encrypted. Where both forms may
  // occur, call UnprotectInstallationSecret.
  if (!IsProtectedSecret(aStored)) return std::string(aStored);
  return UnprotectWith(aStored, SecretKeyFileName(), kProtectedSecretPrefix,
                       "The protected value cannot be read with this machine's key!");
}

std::string ProtectInstallationSecret(std::string_view aPlain) {
  return ProtectWith(aPlain, InstallationKeyFileName(), kInstallationSecretPrefix);
}

std::string UnprotectInstallationSecret(std::string_view aStored) {
  if (IsProtectedSecret(aStored)) return UnprotectSecret(aStored);
  if (!IsInstallationSecret(aStored)) return std::string(aStored);
  return UnprotectWith(aStored, InstallationKeyFileName(), kInstallationSecretPrefix,
                       "The protected value cannot be read with this installation's key!");
}

}  // namespace bovaris
