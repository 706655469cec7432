// Medicines with their stock: the list (soft delete, classification tabs,
// stock under the stocks option), the recomputation of every listed
// medicine's stock and the edit dialog.
#pragma once

#include <string>
#include <vector>

#include "desktop/registers/nomenclatures/nomenclature_dialog.h"
#include "desktop/registers/nomenclatures/nomenclature_window.h"

namespace bovaris {

TNomenclatureDef MedicamenteDef();
TDialogDef MedicamenteModifyDef();

class TdmMedicamente : public TdmNomenclature {
 public:
  TdmMedicamente();
  // Recomputes the stock of every listed medicine, each in its own
  // committed transaction; a medicine that fails is rolled back, logged and
  // skipped, and the failures are named in one message at the end. Answers
  // the names of the medicines that failed.
  std::vector<std::string> RecomputeStoc();
};

class TfrmMedicamente : public TfrmNomenclature {
  Q_OBJECT
 public:
  TfrmMedicamente();
  void HideNoRightPages() override;
  TdmMedicamente& Medicamente() { return static_cast<TdmMedicamente&>(Module()); }

  QPushButton* bbtnFisaDepozit = nullptr;
  QPushButton* bbtnRaportStoc = nullptr;
  QPushButton* bbtnRecomputeStoc = nullptr;
};

// The medicine dialog: "Afecteaza Lactatia" enables the two day counts and,
// when cleared, sets both to 0.
class TfrmMedicamenteModify : public TfrmNomenclatureModify {
  Q_OBJECT
 public:
  explicit TfrmMedicamenteModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  void ckIsAffectLactatieClick();
};

}  // namespace bovaris
