// TfrmStergere: takes an active animal out of the register with the date,
// reason, exit type and document of its exit.
#pragma once

#include <QDialog>

#include "core/database/ib_obj_components.h"

class QComboBox;
class QPushButton;

namespace bovaris {

class TDataSource;
class TDBEdit;
class TDBMemo;
class TIB_norvaDateEdit;

class TfrmStergere : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmStergere(QWidget* aParent = nullptr);
  ~TfrmStergere() override;
  // Closed with OK: the open windows that show animals reload.
  void done(int aResult) override;

  void Setup(int aID);
  bool Save();
  bool Cancel();
  void SalvareClick();
  void AbandonClick();

  TIB_Transaction fTransaction;
  TIB_Query qMain;
  TDataSource* dsMain = nullptr;
  TIB_norvaDateEdit* deDataEfectiva = nullptr;
  TDBMemo* edMotiv = nullptr;
  QComboBox* cbTipIesire = nullptr;
  TDBEdit* edDocumentIesire = nullptr;
  QPushButton* btnSalvare = nullptr;
  QPushButton* btnAbandon = nullptr;
};

}  // namespace bovaris
