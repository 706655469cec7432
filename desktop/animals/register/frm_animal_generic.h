// TfrmAnimalGeneric: adds, in one step, a cow or bull kept outside the farm
// (under the generic owner) with its codes, name, birth date and breeds.
#pragma once

#include <array>
#include <string>

#include "desktop/shell/framework/frm_custom_modify.h"

class QComboBox;
class QDoubleSpinBox;

namespace bovaris {

class TDBEdit;
class TIB_norvaDateEdit;

class TfrmAnimalGeneric : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmAnimalGeneric(QWidget* aParent = nullptr);
  ~TfrmAnimalGeneric() override;
  // Closed with OK: the open windows that show animals reload.
  void done(int aResult) override;

  void Setup(int aTypeOf, int aID) override;
  bool Save() override;
  bool Cancel() override;
  bool Validate() override;
  void SetInterfaceByLanguage() override;

  int fTypeOf = 1;  // 1 cow, 4 male
  std::string ResultIDGLOBAL;
  std::string ResultCODANIMAL;

  TDBEdit* edCodAnimal = nullptr;
  TDBEdit* edMatricol = nullptr;
  TDBEdit* edNume = nullptr;
  TIB_norvaDateEdit* deDataNasterii = nullptr;
  std::array<QComboBox*, 4> cbRasa{};
  std::array<QDoubleSpinBox*, 4> sePercent{};

 private:
  TIB_Query qDuplicate;
};

}  // namespace bovaris
