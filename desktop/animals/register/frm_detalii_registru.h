// TfrmDetaliiRegistruExploatatie: edits how, when and with which document an
// animal entered the holding and how it left it.
#pragma once

#include "desktop/shell/framework/frm_custom_modify.h"

class QComboBox;

namespace bovaris {

class TDBEdit;
class TIB_norvaDateEdit;

class TfrmDetaliiRegistruExploatatie : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmDetaliiRegistruExploatatie(QWidget* aParent = nullptr);
  ~TfrmDetaliiRegistruExploatatie() override;

  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  bool Cancel() override;

  TIB_norvaDateEdit* deDataIntrare = nullptr;
  TDBEdit* edDocumentIntrare = nullptr;
  QComboBox* cbTipIntrare = nullptr;
  TDBEdit* edExploatatieProvenienta = nullptr;
  TDBEdit* edObservatii = nullptr;
  TIB_norvaDateEdit* deDataIesire = nullptr;
  TDBEdit* edDocumentIesire = nullptr;
  QComboBox* cbTipIesire = nullptr;
};

}  // namespace bovaris
