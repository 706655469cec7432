// ZIP archives (libzip).
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/text/core_functions.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

// Call this while the archive is still open: zip_strerror returns text owned by the archive, so it
// is copied into reason first. With a null archive or an empty text the message is what alone,
// without a dangling ": ".
[[noreturn]] void RaiseZipError(const std::string& what, zip_t* archive) {
  const std::string reason = archive ? zip_strerror(archive) : "";
  RaiseError(reason.empty() ? what : what + ": " + reason);
}

// A relative entry name without "." or ".." parts, so nothing lands outside the target.
bool IsSafeEntryName(const std::string& name) {
  // fs::path does not split on a backslash on this platform, so "a\..\b" would reach the loop
  // below as one harmless-looking part. Refusing the empty name also lets ExtractZipFile call
  // name.back().
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  // "docs/" passes, since its parts are "docs" and an empty last one; "docs/../x" fails on its
  // second part.
  for (const auto& part : fs::path(name))
    if (part == ".." || part == ".") return false;
  return true;
}

}  // namespace

// ZIP_TRUNCATE drops whatever an existing archive held, so the result has this one entry. On the
// failure paths the error text is copied before zip_discard, which frees the memory it lives in.
bool AddFileToZip(const std::string& aFileName, const std::string& aZipFileName) {
  std::error_code ec;
  if (!fs::is_regular_file(aFileName, ec)) RaiseError("Invalid filename!");
  int errorCode = 0;
  zip_t* archive = zip_open(aZipFileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, errorCode);
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    RaiseError("Cannot create archive " + aZipFileName + ": " + reason);
  }
  // Offset 0 with length -1 takes the whole file. libzip reads the data during zip_close, so
  // aFileName must stay readable until then.
  zip_source_t* source = zip_source_file(archive, aFileName.c_str(), 0, -1);
  if (!source) {
    const std::string reason = zip_strerror(archive);
    zip_discard(archive);
    RaiseError("Cannot read " + aFileName + ": " + reason);
  }
  const std::string entryName = fs::path(aFileName).filename().string();
  const zip_int64_t index =
      zip_file_add(archive, entryName.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    // zip_file_add takes over the source only on success; here it is still ours to free. On the
    // later failure paths zip_discard releases it.
    zip_source_free(source);
    const std::string reason = zip_strerror(archive);
    zip_discard(archive);
    RaiseError("Cannot add " + entryName + ": " + reason);
  }
  if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0) {
    const std::string reason = zip_strerror(archive);
    zip_discard(archive);
    RaiseError("Cannot compress " + entryName + ": " + reason);
  }
  // libzip writes a temporary file and renames it over the archive on close.
  if (zip_close(archive) != 0) {
    // A failed zip_close leaves the handle open, so it still has to be discarded.
    const std::string reason = zip_strerror(archive);
    zip_discard(archive);
    RaiseError("Cannot write archive " + aZipFileName + ": " + reason);
  }
  return true;
}

bool ExtractZipFile(const std::string& aZipFileName, const std::string& aPath) {
  std::error_code ec;
  if (!fs::is_regular_file(aZipFileName, ec)) RaiseError("Invalid filename!");
  int errorCode = 0;
  zip_t* archive = zip_open(aZipFileName.c_str(), ZIP_RDONLY, &errorCode);
  if (!archive) RaiseError("Cannot open archive " + aZipFileName);
  // Releases the archive on return and when an error unwinds the function; it was opened
  // read-only, so discarding loses no changes.
  struct Closer {
    zip_t* a;
    ~Closer() { zip_discard(a); }
  } closer{archive};

  const fs::path target = aPath.empty() ? fs::path(".") : fs::path(aPath);
  fs::create_directories(target, ec);
  if (ec) RaiseError("Cannot create folder " + target.string() + ": " + ec.message());

  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::vector<char> buffer(1 << 16);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* rawName = zip_get_name(archive, index, 0);
    if (!rawName) RaiseZipError("Cannot read archive " + aZipFileName, archive);
    const std::string name = rawName;
    if (!IsSafeEntryName(name)) RaiseError("Invalid entry name in archive: " + name);
    const fs::path out = target / name;
    if (name.back() == '/') {
      fs::create_directories(out, ec);
      if (ec) RaiseError("Cannot create folder " + out.string() + ": " + ec.message());
      continue;
    }
    // ec is not tested here: if the folder could not be made, opening the part file fails and ok
    // becomes false.
    fs::create_directories(out.parent_path(), ec);
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (!entry) RaiseZipError("Cannot read " + name, archive);
    // Each file appears whole or not at all.
    const fs::path part = out.string() + ".part";
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    bool ok = static_cast<bool>(file);
    zip_int64_t n = 0;
    while (ok && (n = zip_fread(entry, buffer.data(), buffer.size())) > 0)
      ok = static_cast<bool>(file.write(buffer.data(), n));
    zip_fclose(entry);
    // Closing flushes the last buffered bytes, and a failure there sets the stream's state, so the
    // test must follow it.
    file.close();
    if (!ok || n < 0 || !file) {
      fs::remove(part, ec);
      RaiseError("Cannot extract " + name + " to " + out.string());
    }
    fs::rename(part, out, ec);
    if (ec) {
      fs::remove(part, ec);
      RaiseError("Cannot extract " + name + " to " + out.string());
    }
  }
  return true;
}

}  // namespace bovaris
