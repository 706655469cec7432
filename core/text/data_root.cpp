/*
 * Picks the folders for the suite's data and lock files from environment variables, fixed system
 * paths and the user's home, taking the first candidate that qualifies. DataRootCandidate makes
 * the choice and reports failure as an empty string; ResolveDataRootFolder turns that into an
 * error and creates the folder. ResolveLockFolder has its own candidates and falls back to the
 * data root. The environment is read again on each call, so a changed variable can change the
 * answer.
 */
#include "core/text/data_root.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/text/types.h"

namespace bovaris {

namespace {

constexpr const char* kSystemDataRoot = "/var/lib/bovaris";

std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// An empty path would become "/", so callers test for empty first.
std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The folder is writable, or does not exist yet and can be made in its parent.
bool IsWritableFolder(const std::string& path) {
  std::error_code ec;
  // Adding files to a folder needs both write and search permission. A non-folder of that name
  // fails the next test, before the parent is considered.
  if (std::filesystem::is_directory(path, ec)) return ::access(path.c_str(), W_OK | X_OK) == 0;
  if (std::filesystem::exists(path, ec)) return false;
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return std::filesystem::is_directory(parent, ec) && ::access(parent.c_str(), W_OK | X_OK) == 0;
}

std::string HomeFolder() {
  std::string home = EnvValue("HOME");
  if (!home.empty()) return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* result = nullptr;
  // The call can return 0 with a null result when the user has no entry. pw_dir points into buf,
  // so it is copied into the returned string.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
    return result->pw_dir;
  return {};
}

}  // namespace

std::string DataRootCandidate() {
  std::string root = EnvValue("BOVARIS_DATA_ROOT");
  if (!root.empty()) return WithTrailingSlash(root);
  if (IsWritableFolder(kSystemDataRoot)) return WithTrailingSlash(kSystemDataRoot);
  std::string xdg = EnvValue("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is skipped and the home folder is used instead.
  if (!xdg.empty() && xdg.front() == '/') return WithTrailingSlash(xdg);
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return WithTrailingSlash(WithTrailingSlash(home) + ".local/share");
}

std::string ResolveDataRootFolder() {
  const std::string root = DataRootCandidate();
  if (root.empty()) RaiseError("Cannot determine the data root folder.");
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec || !std::filesystem::is_directory(root))
    RaiseError("Cannot create the data root folder " + root + ": " + ec.message());
  return root;
}

std::string ResolveLockFolder() {
  std::string folder;
  const std::string lockDir = EnvValue("BOVARIS_LOCK_DIR");
  const std::string runtime = EnvValue("XDG_RUNTIME_DIR");
  if (!lockDir.empty()) {
    folder = WithTrailingSlash(lockDir);
  } else if (::access("/run/lock", W_OK | X_OK) == 0) {
    folder = "/run/lock/";
  } else if (!runtime.empty() && ::access(runtime.c_str(), W_OK | X_OK) == 0) {
    folder = WithTrailingSlash(runtime);
  } else {
    folder = ResolveDataRootFolder();
  }
  std::error_code ec;
  // Matters for BOVARIS_LOCK_DIR; the other branches yield a folder already found or created.
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace bovaris
