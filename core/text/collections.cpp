/*
 * Keeps a list of separately allocated items, with checked access and a sort by date. A reference
 * from Add or GetItem survives later additions, until ClearLista destroys the items. After a sort
 * it may show other values, since contents move between items.
 */
#include "core/text/collections.h"

#include <algorithm>

namespace bovaris {

// OrderByDate1 writes the sorted contents back through this, so a value field left out here would
// stay behind at its old place.
void TSimpleItem::CopyFrom(const TSimpleItem& aSource) {
  ValueString1 = aSource.ValueString1;
  ValueInteger1 = aSource.ValueInteger1;
  ValueDate1 = aSource.ValueDate1;
  ValueFloat1 = aSource.ValueFloat1;
  ValueString2 = aSource.ValueString2;
  ValueInteger2 = aSource.ValueInteger2;
  ValueDate2 = aSource.ValueDate2;
  ValueFloat2 = aSource.ValueFloat2;
}

void RaiseListIndexError(int Index) {
  RaiseError(FormatMsg("List index out of bounds (%d)", {std::to_string(Index)}));
}

TSimpleItem& TSimpleCollection::Add() {
  fItems.push_back(std::make_unique<TSimpleItem>());
  return *fItems.back();
}

TSimpleItem& TSimpleCollection::GetItem(int Index) {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
  return *fItems[static_cast<std::size_t>(Index)];
}

const TSimpleItem& TSimpleCollection::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
  return *fItems[static_cast<std::size_t>(Index)];
}

void TSimpleCollection::ClearLista() { fItems.clear(); }

TVariant TSimpleCollection::GetVariantValueInteger1(int Index) const {
  // An empty list gives null for any index; otherwise a bad index raises in GetItem. A stored -2
  // also reads as null.
  if (fItems.empty()) return TVariant();
  const std::int32_t value = GetItem(Index).ValueInteger1;
  if (value == -2) return TVariant();
  return TVariant(value);
}

void TSimpleCollection::OrderByDate1() {
  // The items keep their places; their contents move (as the neighbour swaps did).
  std::vector<TSimpleItem> contents;
  contents.reserve(fItems.size());
  for (const auto& item : fItems) contents.push_back(*item);
  // Stable, so items with equal dates keep their order.
  std::stable_sort(contents.begin(), contents.end(),
                   [](const TSimpleItem& a, const TSimpleItem& b) { return a.ValueDate1 < b.ValueDate1; });
  for (std::size_t i = 0; i < fItems.size(); ++i) fItems[i]->CopyFrom(contents[i]);
}

}  // namespace bovaris
