// Selection frames of the management dialogs: a lookup list bound to an id
// field of the dialog's row (TfrmBovarisSelectMaster), the unit of measure,
// the VAT rate, and lists filtered by typed text one second after the last
// key (TfrmBovarisSelectByFilter), such as the supplier.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "core/remote_db/remote_db.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {

class TfrmBovarisSelectMaster : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmBovarisSelectMaster(QWidget* aParent = nullptr);
  ~TfrmBovarisSelectMaster() override;

  // Binds the list to the field of the dialog's data source and reads it.
  void Setup(TDataSource* aDataSource, const std::string& aDataField);
  // Closes and opens the list again.
  void InternalRefresh();
  // The bound id above 0, else "Selectati %s!" and the focus on the list.
  bool Validate();

  std::string SELECTED_OBJECT;
  TDataSource* DATA_SOURCE() const { return fDataSource; }
  const std::string& DATA_FIELD() const { return fDataField; }
  int ID_SELECTED() const;
  // A field of the list's current row.
  TField* ListField(const std::string& aName) const;

  QLabel* labelSELECT;
  TIB_NorvaLookupCombo* dblcLocal;
  TXDataset& qLocal() { return *fqLocal; }
  TDataSource* dsLocal;

 protected:
  virtual void SetupSelection() {}
  QLayout* FrameLayout() const { return layout(); }

 private:
  std::unique_ptr<TXDataset> fqLocal;
  TDataSource* fDataSource = nullptr;
  std::string fDataField;
};

class TfrmBovarisSelectUM : public TfrmBovarisSelectMaster {
  Q_OBJECT
 public:
  explicit TfrmBovarisSelectUM(QWidget* aParent = nullptr);
  std::string UM_SELECTED() const;

 protected:
  void SetupSelection() override { SELECTED_OBJECT = "unitatea de masura"; }
};

class TfrmBovarisSelectVAT : public TfrmBovarisSelectMaster {
  Q_OBJECT
 public:
  explicit TfrmBovarisSelectVAT(QWidget* aParent = nullptr);
  double VAT_PERCENT() const;
  std::string VAT_LETTER() const;

 protected:
  void SetupSelection() override { SELECTED_OBJECT = "cota de TVA"; }
};

class TfrmBovarisSelectByFilter : public TfrmBovarisSelectMaster {
  Q_OBJECT
 public:
  explicit TfrmBovarisSelectByFilter(QWidget* aParent = nullptr);
  QLineEdit* edFilter;
  QTimer* tFilter;
  virtual void ApplyFilter() {}

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
};

class TfrmBovarisSelectFurnizor : public TfrmBovarisSelectByFilter {
  Q_OBJECT
 public:
  explicit TfrmBovarisSelectFurnizor(QWidget* aParent = nullptr);
  std::string FURNIZOR_SELECTED() const;
  void ApplyFilter() override;

 protected:
  void SetupSelection() override { SELECTED_OBJECT = "furnizorul"; }
};

}  // namespace bovaris
