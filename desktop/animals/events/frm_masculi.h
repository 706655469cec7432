// The male's windows inside the register: its texts (TfrmMasculi), its
// advanced details (TfrmMasculiAvansate) and their dialog.
#pragma once

#include <QWidget>

#include "desktop/animals/events/frm_master_event_modify.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace bovaris {

class TdmAnimale;
class TDBEdit;

class TfrmDetaliiMasculiAvansatModify : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmDetaliiMasculiAvansatModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  // The base class connects its clear button to this virtual method and its own version does
  // nothing, so whatever the button does in this dialog comes from this override.
  void ClearData() override;

  TDBEdit* edProcentFecunditate = nullptr;
  TDBEdit* edProdusiFemele = nullptr;
  TDBEdit* edProdusiMasculi = nullptr;
};

class TfrmMasculi : public QWidget {
  Q_OBJECT
 public:
  TfrmMasculi(TdmAnimale& aData, QWidget* aParent = nullptr);
  void RefreshInfo();
  void ModificaClick();
  QPlainTextEdit* mObservatii = nullptr;
  QPlainTextEdit* mOtherInfo = nullptr;
  QPushButton* btnModifica = nullptr;

 private:
  // Held by reference and not owned: the data module must outlive this widget, and the widget
  // cannot be pointed at another one later.
  TdmAnimale& fData;
};

class TfrmMasculiAvansate : public QWidget {
  Q_OBJECT
 public:
  // aData has no default, so the widget cannot be built without a data module, while the parent
  // may be left out.
  TfrmMasculiAvansate(TdmAnimale& aData, QWidget* aParent = nullptr);
  void RefreshInfo();
  void ModificaDetaliiClick();
  QLabel* lProcentFecunditate = nullptr;
  QLabel* lProdusiFemele = nullptr;
  QLabel* lProdusiMasculi = nullptr;
  QPushButton* btnModificaDetalii = nullptr;

 private:
  TdmAnimale& fData;
};

}  // namespace bovaris
