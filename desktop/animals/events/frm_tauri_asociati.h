// TfrmTauriAsociatiModify: the up to three bulls chosen in advance for a
// female's matings, with the inbreeding line of each choice.
#pragma once

#include <array>

#include "desktop/animals/events/frm_master_event_modify.h"

class QComboBox;
class QLabel;

namespace bovaris {

class TfrmTauriAsociatiModify : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmTauriAsociatiModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  void ClearData() override;

  // Chooses the bull (TAURI.ID, -1 none) at position 0..2.
  bool SelectTaur(int aPosition, int aIDTaur);
  int SelectedTaurID(int aPosition) const;

  std::array<QComboBox*, 3> cbTaur{};
  std::array<QLabel*, 3> lInfoTaur{};

 private:
  void UpdateInfo(int aPosition);
};

}  // namespace bovaris
