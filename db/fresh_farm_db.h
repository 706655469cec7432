// Fresh farm databases for tests: copies of the starter database that the build
// makes from the structure scripts, in temporary folders removed at the end.
#pragma once

#include <string>

namespace bovaris::testing {

// A new folder under /tmp (mkdtemp), removed with its content by the destructor.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "bovaris");
  ~TempDir();
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return fPath; }
  // Path() + "/" + name.
  std::string File(const std::string& name) const;

 private:
  void Remove() noexcept;
  std::string fPath;
};

// The starter database made by the build (BovarisNE.FDB in the build tree).
std::string StarterDatabasePath();

// Copies the starter into tempDir and returns the copy's path: "BovarisNE.FDB",
// or "BovarisNE_<n>.FDB" when that name is taken. Throws std::runtime_error
// when the starter is missing or the copy fails.
std::string FreshFarmDatabase(const std::string& tempDir);

}  // namespace bovaris::testing
