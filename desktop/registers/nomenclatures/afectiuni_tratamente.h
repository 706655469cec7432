// Afflictions (classification tabs, captions in three languages) and
// treatments, on the medicines' soft-delete pattern.
#pragma once

#include "desktop/registers/nomenclatures/nomenclature_dialog.h"
#include "desktop/registers/nomenclatures/nomenclature_window.h"

namespace bovaris {

TNomenclatureDef AfectiuniDef();
TNomenclatureDef TratamenteDef();
TDialogDef AfectiuniModifyDef();
TDialogDef TratamenteModifyDef();

class TfrmAfectiuni : public TfrmNomenclature {
  Q_OBJECT
 public:
  TfrmAfectiuni();
  // The base's, then the right-hand panels' stored widths.
  void Setup() override;
  void SetInterfaceByLanguage() override;

 protected:
  std::string CaptionText(const std::string& aRomanian) const override;
  // Keeps the right-hand panels' widths with the placement.
  void closeEvent(QCloseEvent* aEvent) override;
};

class TfrmAfectiuniModify : public TfrmNomenclatureModify {
  Q_OBJECT
 public:
  explicit TfrmAfectiuniModify(QWidget* aParent = nullptr);
  void SetInterfaceByLanguage() override;
};

}  // namespace bovaris
