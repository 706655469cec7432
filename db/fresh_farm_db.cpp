/*
 * Gives tests a temporary folder that deletes itself and a private copy of the starter database
 * inside a given folder. One TempDir owns a folder at a time, and an empty fPath means it owns
 * none.
 */
#include "db/fresh_farm_db.h"

#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace bovaris::testing {

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "_XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "TempDir->mkdtemp " + pattern);
  fPath = buf.data();
}

TempDir::~TempDir() { Remove(); }

// A moved-from string need not be empty; without the clear, both objects could remove the same
// folder.
TempDir::TempDir(TempDir&& other) noexcept : fPath(std::move(other.fPath)) { other.fPath.clear(); }

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    Remove();
    fPath = std::move(other.fPath);
    other.fPath.clear();
  }
  return *this;
}

std::string TempDir::File(const std::string& name) const { return fPath + "/" + name; }

void TempDir::Remove() noexcept {
  if (fPath.empty()) return;
  std::error_code ec;
  // The error code form keeps a failed removal from throwing, which would end the program in this
  // noexcept method.
  fs::remove_all(fPath, ec);
  fPath.clear();
}

std::string StarterDatabasePath() { return BOVARIS_STARTER_DB; }

std::string FreshFarmDatabase(const std::string& tempDir) {
  const fs::path starter = StarterDatabasePath();
  std::error_code ec;
  if (!fs::is_regular_file(starter, ec))
    throw std::runtime_error("FreshFarmDatabase->starter database missing: " + starter.string());

  fs::path target = fs::path(tempDir) / "BovarisNE.FDB";
  for (int n = 1; fs::exists(target, ec); ++n)
    target = fs::path(tempDir) / ("BovarisNE_" + std::to_string(n) + ".FDB");

  if (!fs::copy_file(starter, target, fs::copy_options::none, ec))
    throw std::runtime_error("FreshFarmDatabase->cannot copy the starter to " + target.string() + ": " +
                             ec.message());
  // copy_file carries over the starter's permissions, so a read-only starter would otherwise give
  // a read-only copy.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  return target.string();
}

}  // namespace bovaris::testing
