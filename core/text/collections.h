// TSimpleItem / TSimpleCollection: small lists of generic values (two texts,
// two integers, two dates, two floats per item) passed between routines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text/types.h"

namespace bovaris {

class TSimpleItem {
 public:
  std::string ValueString1;
  std::int32_t ValueInteger1 = 0;
  TDateTime ValueDate1 = 0;
  double ValueFloat1 = 0;
  std::string ValueString2;
  std::int32_t ValueInteger2 = 0;
  TDateTime ValueDate2 = 0;
  double ValueFloat2 = 0;

  void CopyFrom(const TSimpleItem& aSource);
};

class TSimpleCollection {
 public:
  TSimpleItem& Add();
  // "List index out of bounds (%d)" outside the collection.
  TSimpleItem& GetItem(int Index);
  const TSimpleItem& GetItem(int Index) const;
  int Count() const { return static_cast<int>(fItems.size()); }
  // Frees every item; the collection ends empty.
  void ClearLista();
  // Null for an empty collection or a value of -2 (a missing value);
  // otherwise ValueInteger1 of the item.
  TVariant GetVariantValueInteger1(int Index) const;
  // Sorts by ValueDate1 ascending; equal dates keep their order.
  void OrderByDate1();

 private:
  std::vector<std::unique_ptr<TSimpleItem>> fItems;
};

// The platform's list index error.
[[noreturn]] void RaiseListIndexError(int Index);

}  // namespace bovaris
