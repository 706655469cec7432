// "Selectati optiunile...": adds to the operations list, or removes from it,
// every active animal of an owner, group, category and age class.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace bovaris {

// The filter of the selection.
struct TSelectieAnimale {
  int idProprietar = -1;  // -1 every owner
  int lotItem = 0;        // 0 "<Toate>"
  std::string lot;        // the chosen group's text (an empty text: animals without a group)
  int typeOf = -1;        // -1 every category
  int categorieVarsta = 0;  // item of the age-class combo
};
// The age classes of the combo's items 1..11 (item 0 adds no condition).
const std::vector<int>& CategoriiVarsta();
// The statement's lines for the filter; the group text, when it is one, goes as the bound :ALOT.
std::vector<std::string> SelectieAnimaleLines(const TSelectieAnimale& aFilter);

class TfrmSelectieAnimaleOperationsLot : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelectieAnimaleOperationsLot(QWidget* aParent = nullptr);
  ~TfrmSelectieAnimaleOperationsLot() override;

  void Setup();
  void OpenRefreshAnimale();
  void FillLoturi();
  void sbtnSaveClick();
  TSelectieAnimale Filter() const;

  QComboBox *iblcProprietari = nullptr, *cbDistinctLot = nullptr, *cbTypeOfAnimal = nullptr,
            *cbCategorieVarsta = nullptr, *cbTypeOfAction = nullptr;
  QLabel* lInfoAnimaleFiltrate = nullptr;
  QPushButton *sbtnSave = nullptr, *sbtnCancel = nullptr;
  TIB_Transaction ibtrRead;
  TIB_Query qGetAnimale;
};

}  // namespace bovaris
