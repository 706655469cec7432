// The item list of a combo box or radio group as data code fills and reads
// it, and a plain list for code without a window.
#pragma once

#include <string>
#include <vector>

namespace bovaris {

// The item list of a combo box or radio group, as the module fills and reads it.
class IItemsControl {
 public:
  virtual ~IItemsControl() = default;
  virtual void ClearItems() = 0;
  virtual void AddItem(const std::string& aText) = 0;
  virtual int ItemCount() const = 0;
  virtual std::string Item(int aIndex) const = 0;
  // -1 when nothing is selected.
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int aIndex) = 0;
};

// A plain item list (for code without a window, and for tests).
class TItemsList : public IItemsControl {
 public:
  void ClearItems() override {
    fItems.clear();
    fItemIndex = -1;
  }
  void AddItem(const std::string& aText) override { fItems.push_back(aText); }
  int ItemCount() const override { return static_cast<int>(fItems.size()); }
  std::string Item(int aIndex) const override {
    return aIndex >= 0 && aIndex < ItemCount() ? fItems[static_cast<size_t>(aIndex)] : std::string();
  }
  int ItemIndex() const override { return fItemIndex; }
  void SetItemIndex(int aIndex) override { fItemIndex = aIndex >= 0 && aIndex < ItemCount() ? aIndex : -1; }
  const std::vector<std::string>& Items() const { return fItems; }

 private:
  std::vector<std::string> fItems;
  int fItemIndex = -1;
};

}  // namespace bovaris
