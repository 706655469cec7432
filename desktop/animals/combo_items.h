// A combo box seen as the item list that the data code fills and reads.
#pragma once

#include <QComboBox>

#include "desktop/herd_data/module/items_control.h"

namespace bovaris {

class TComboItems : public IItemsControl {
 public:
  explicit TComboItems(QComboBox* aCombo) : fCombo(aCombo) {}
  void ClearItems() override { fCombo->clear(); }
  void AddItem(const std::string& aText) override { fCombo->addItem(QString::fromStdString(aText)); }
  int ItemCount() const override { return fCombo->count(); }
  std::string Item(int aIndex) const override { return fCombo->itemText(aIndex).toStdString(); }
  int ItemIndex() const override { return fCombo->currentIndex(); }
  void SetItemIndex(int aIndex) override { fCombo->setCurrentIndex(aIndex); }

 private:
  QComboBox* fCombo;
};

}  // namespace bovaris
