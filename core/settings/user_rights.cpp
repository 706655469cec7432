/*
 * Keeps rights records in memory, finds them by linear search and writes them out as text. The
 * collection owns each record through a unique_ptr, so references and pointers from Add, GetItem
 * and the two Locate methods stay valid while it grows, and end with Clear or with the collection.
 */
#include "core/settings/user_rights.h"

#include <fstream>

#include "core/text/collections.h"
#include "core/text/types.h"

namespace bovaris {

bool TUserRightClass::CopyFrom(const TUserRightClass& Source) {
  ControlName = Source.ControlName;
  IDRole = Source.IDRole;
  TagControl = Source.TagControl;
  Right = Source.Right;
  return true;
}

std::string TUserRightClass::ToString() const {
  return "--------------------\r\nIDRole : " + std::to_string(IDRole) +
         "\r\nTagControl : " + std::to_string(TagControl) + "\r\nRight : " + std::to_string(Right);
}

TUserRightClass& TUserRightCollection::Add() {
  fItems.push_back(std::make_unique<TUserRightClass>());
  return *fItems.back();
}

TUserRightClass& TUserRightCollection::GetItem(int Index) {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
  return *fItems[static_cast<std::size_t>(Index)];
}

TUserRightClass* TUserRightCollection::LocateByName(const std::string& aName) {
  for (auto& item : fItems)
    if (item->ControlName == aName) return item.get();
  return nullptr;
}

// With several items of the same tag, the one added first is returned.
TUserRightClass* TUserRightCollection::LocateByTag(std::int32_t aTag) {
  for (auto& item : fItems)
    if (item->TagControl == aTag) return item.get();
  return nullptr;
}

void TUserRightCollection::SaveToFile(const std::string& aPath) const {
  std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
  if (!out) RaiseError("Cannot create file \"" + aPath + "\"");
  for (const auto& item : fItems) out << item->ToString() << "\r\n";
  // Flushing first makes an error in a buffered write show up in the stream state tested next.
  out.flush();
  if (!out) RaiseError("Cannot write file \"" + aPath + "\"");
}

}  // namespace bovaris
