// Small helpers of the core tests: temporary folders, environment variables
// put back after a test, file contents, raised errors and captured output.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/text/types.h"

namespace bovaris::testing {

// A new folder "<prefix>XXXXXX" in the system's temporary folder (no trailing "/").
inline std::string MakeTempDir(const char* prefix = "bovaris_query_") {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// A new temporary folder, removed with its content by the destructor.
struct TempDir {
  explicit TempDir(const char* prefix = "bovaris_test_") : path(MakeTempDir(prefix) + "/") {}
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // path + name.
  std::string operator/(const std::string& name) const { return path + name; }
  // The folder without the trailing "/".
  std::string Folder() const { return path.substr(0, path.size() - 1); }
  // Writes the file `name` in the folder; its path.
  std::string File(const std::string& name, const std::string& content) const {
    const std::string p = path + name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  // Writes the executable shell script `name` ("#!/bin/sh" then `body`); its path.
  std::string Script(const std::string& name, const std::string& body) const {
    const std::string p = File(name, "#!/bin/sh\n" + body);
    ::chmod(p.c_str(), 0755);
    return p;
  }

  const std::string path;  // ends with "/"
};

// Environment variables as they were at construction, put back (or removed
// again) by the destructor.
class ScopedEnv {
 public:
  explicit ScopedEnv(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const char* v = std::getenv(name);
      fSaved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : fSaved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of the E that f raises, or "<no error>"; other exceptions pass.
template <typename E = ENorvaError, typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "<no error>";
}

// The text of whatever std::exception f raises, or "(nothing raised)".
inline std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing raised)";
}

// What f writes to standard output; an exception stops the capture and passes.
inline std::string Capture(const std::function<void()>& f) {
  ::testing::internal::CaptureStdout();
  try {
    f();
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    throw;
  }
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace bovaris::testing
