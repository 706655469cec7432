/*
 * Prepares a private Firebird root folder and points the FIREBIRD variable of this process at it.
 * EnsureFirebirdEnvironment is the entry: it resolves the data root, has the folder filled with
 * links and a configuration file, and sets the variable last. It must run before the Firebird
 * client library is first used, as the library takes its root from that variable.
 */
#include "core/database/firebird_env.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/text/data_root.h"
#include "core/text/types.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
constexpr const char* kConfText =
    "ServerMode = SuperClassic\n"
    "UdfAccess = Restrict UDF\n"
    "Providers = Remote, Engine12, Loopback\n";

// A missing or unreadable file gives an empty string, which differs from kConfText and so leads
// PrepareFirebirdRoot to write the file.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

void PrepareFirebirdRoot(const std::string& folder) {
  const fs::path dir(folder);
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The error code of the creation is ignored on purpose of this test: what counts is that the
  // folder exists now, whoever created it.
  if (!fs::is_directory(dir)) RaiseError("Firebird root: cannot create folder " + folder);
  for (const char* item : {"plugins", "intl", "lib", "UDF", "firebird.msg", "plugins.conf"}) {
    const fs::path target = fs::path(kSystemRoot) / item;
    const fs::path link = dir / item;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and is left alone. Items the system does not have are skipped.
    if (!fs::exists(target, ec) || fs::symlink_status(link, ec).type() != fs::file_type::not_found) continue;
    fs::create_symlink(target, link, ec);  // another process may have made it meanwhile
  }
  const fs::path conf = dir / "firebird.conf";
  if (ReadAll(conf) == kConfText) return;
  // Write beside and rename, so a concurrent reader never sees half a file.
  const fs::path tmp = dir / ("firebird.conf." + std::to_string(::getpid()));
  {
    // The inner block closes the stream, and so flushes it, before the rename. The process id in
    // the name keeps two processes from writing the same temporary file.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << kConfText;
    if (!out) RaiseError("Firebird root: cannot write " + conf.string());
  }
  fs::rename(tmp, conf, ec);
  if (ec) RaiseError("Firebird root: cannot write " + conf.string() + ": " + ec.message());
}

std::string DefaultFirebirdRoot() {
  const std::string root = DataRootCandidate();
  if (root.empty()) RaiseError("Firebird root: cannot determine the data root folder");
  // The parts are joined without a separator, so the data root has to end in a slash.
  return root + "NorvaSoft/Firebird";
}

std::string EnsureFirebirdEnvironment() {
  static std::once_flag once;
  static std::string error;
  // The exception is caught inside the lambda, because one leaving call_once would make the next
  // call try again. The text is kept instead, and later calls raise the same error.
  std::call_once(once, [] {
    // A FIREBIRD value that is set but empty counts as not set.
    if (const char* v = std::getenv("FIREBIRD"); v && *v) return;
    try {
      ResolveDataRootFolder();
      const std::string root = DefaultFirebirdRoot();
      PrepareFirebirdRoot(root);
      ::setenv("FIREBIRD", root.c_str(), 1);
    } catch (const std::exception& e) {
      error = e.what();
    }
  });
  if (!error.empty()) RaiseError(error);
  const char* v = std::getenv("FIREBIRD");
  return v ? v : "";
}

}  // namespace bovaris
