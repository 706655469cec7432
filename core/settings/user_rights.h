// An operator's rights on the program's controls (control name or tag, role, level).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bovaris {

class TUserRightClass {
 public:
  std::string ControlName;
  std::int32_t IDRole = 0;
  std::int32_t TagControl = 0;
  std::int32_t Right = 0;

  bool CopyFrom(const TUserRightClass& Source);
  // "--------------------", "IDRole : n", "TagControl : n", "Right : n" joined by CR LF.
  std::string ToString() const;
};

class TUserRightCollection {
 public:
  TUserRightClass& Add();
  // "List index out of bounds (%d)" outside the collection.
  TUserRightClass& GetItem(int Index);
  int Count() const { return static_cast<int>(fItems.size()); }
  void Clear() { fItems.clear(); }
  // The first item with exactly that name (letter case counts), or nullptr.
  TUserRightClass* LocateByName(const std::string& aName);
  TUserRightClass* LocateByTag(std::int32_t aTag);
  // Writes every item's lines, replacing the file. Throws ENorvaError on failure.
  void SaveToFile(const std::string& aPath) const;

 private:
  std::vector<std::unique_ptr<TUserRightClass>> fItems;
};

}  // namespace bovaris
