// TfrmAutentificareOperatorChangeMonta: picks the authorised operator a
// recorded mating is attributed to; the opener writes it
// (ChangeOperatorMonta).
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace bovaris {

class TIB_Transaction;

// The mating's IDOPERATOR, committed (retaining) in aTransaction; a failure
// rolls back and raises.
void ChangeOperatorMonta(TIB_Transaction& aTransaction, int aIDMonta, int aIDOperator);

class TfrmAutentificareOperatorChangeMonta : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAutentificareOperatorChangeMonta(QWidget* aParent = nullptr);
  // Fills the operators and chooses the logged-in one.
  void Setup();
  void ModificaClick();

  int resultID = 0;
  QLabel* lCaption = nullptr;
  QComboBox* cbOperator = nullptr;
  QPushButton* btnModifica = nullptr;
  QPushButton* btnRenunta = nullptr;
};

}  // namespace bovaris
