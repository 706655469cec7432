/*
 * Supplies the argument list in force: a stored replacement when one has been set, otherwise the
 * list read afresh from /proc on each request. One mutex guards the replacement, and callers get
 * copies.
 */
#include "core/text/command_line.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace bovaris {

namespace {

std::mutex gCommandLineMutex;
// An empty optional means no replacement; a stored empty list still counts as one.
std::optional<std::vector<std::string>> gCommandLine;

}  // namespace

std::vector<std::string> GetProcessArguments() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  // Arguments are NUL-terminated, so an empty one between two NULs is kept as an empty string.
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  // The program path in full, as the first parameter.
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !args.empty()) args[0] = exe.string();
  return args;
}

void SetCommandLine(std::vector<std::string> aArguments) {
  std::lock_guard lock(gCommandLineMutex);
  gCommandLine = std::move(aArguments);
}

void SetCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  SetCommandLine(std::move(args));
}

void ResetCommandLine() {
  std::lock_guard lock(gCommandLineMutex);
  gCommandLine.reset();
}

std::vector<std::string> GetCommandLine() {
  {
    // The lock ends with this block, so /proc is read without it.
    std::lock_guard lock(gCommandLineMutex);
    if (gCommandLine) return *gCommandLine;
  }
  return GetProcessArguments();
}

}  // namespace bovaris
