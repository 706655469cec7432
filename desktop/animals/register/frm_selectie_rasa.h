// TfrmSelectieRasa: the breed composition of one animal row: up to four
// breeds with their percentages (breed 1 required, breeds distinct,
// percentages not increasing, a sum of 100 compared in hundredths).
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "core/database/ib_obj_components.h"

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace bovaris {

class TNativeDataSet;

// The first rule the composition breaks ("" when it keeps them all).
std::string ValidateRaseComposition(const std::array<int, 4>& aIDs, const std::array<double, 4>& aProcente);

// The breed list: active breeds plus aID, ordered by the breed-order option.
void SetupRaseQuery(TIB_Query& aQuery, int aID, bool aByOption);

class TfrmSelectieRasa : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelectieRasa(QWidget* aParent = nullptr);
  ~TfrmSelectieRasa() override;

  // From the row's IDRASA1..4 / PROCENT_RASA1..4 (a PROCENT_RASA1 of 0 is 100).
  void Setup(TNativeDataSet& aQuery);
  void Setup(const std::array<int, 4>& aIDs, const std::array<double, 4>& aProcente);
  // Warning box with the first broken rule.
  bool Validate();
  // Writes the composition into the sender row (nothing to the database).
  void Save();
  void CurataClick();
  void SalvareClick();

  std::array<int, 4> IDs() const;
  std::array<double, 4> Procente() const;

  std::array<QComboBox*, 4> cbRasa{};
  std::array<QDoubleSpinBox*, 4> sePercent{};
  QPushButton* btnSalvare = nullptr;
  QPushButton* btnAbandon = nullptr;
  QPushButton* btnCurata = nullptr;

 private:
  void ShowRasa(int aIndex, int aID);
  TIB_Transaction fRead;
  TNativeDataSet* fSender = nullptr;
};

}  // namespace bovaris
