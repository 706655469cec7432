// The report option dialogs: thin windows over the option models.
#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "desktop/reports/option_models.h"
#include "desktop/reports/report_starter.h"
#include "desktop/reports/top_lactations.h"

// Forward declarations are enough because this header holds only pointers to these widgets; code
// that uses their members must include the Qt headers itself.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace bovaris {

// TfrmSelectieOptiuniRaport, and with another kind the multi-event and
// notification-document dialogs.
class TfrmSelectieOptiuniRaport : public QDialog, public IReportOptionDialog {
  Q_OBJECT
 public:
  explicit TfrmSelectieOptiuniRaport(TOptionsDialogKind aKind = TOptionsDialogKind::Options,
                                     QWidget* aParent = nullptr);
  // Must be called before Setup: the model reads mID there to pick a bull, and a later change
  // selects nothing.
  void SetID(int aID) override { model.mID = aID; }
  void Setup(int aRaportIndex) override;
  // Blocks until the dialog closes. Rejecting it, as Esc does, gives false.
  bool ShowModal() override { return exec() == QDialog::Accepted; }
  void FillRaportSettings(TRaportBovarisRecord& aRecord) override;
  // "Vizualizeaza Raport".
  void ViewRaport();
  TReportOptionsModel model;
  // The name is one of the panel names that TReportOptionsModel::PanelsFor returns.
  QWidget* Panel(const std::string& aName) const;
  template <typename T>
  T* Control(const std::string& aName) const {
    // Searches the whole child tree by objectName and gives null when the name is unknown or the
    // widget is of another type, so T must match the real widget.
    return findChild<T*>(QString::fromStdString(aName));
  }
  QPushButton* imgbtnViewRaport = nullptr;

 private:
  void Build();
  void ToModel();
  void FillClassifications();
  QWidget* NewPanel(const std::string& aName);
  QCheckBox* Check(QWidget* aPanel, const std::string& aName, const std::string& aCaption);
  QVBoxLayout* fLayout = nullptr;
  // Plain pointers: the map does not delete the panels when it goes.
  std::map<std::string, QWidget*> fPanels;
  std::string fSection;
};

class TfrmSelectieAditionalOptions : public QDialog, public IReportOptionDialog {
  Q_OBJECT
 public:
  explicit TfrmSelectieAditionalOptions(QWidget* aParent = nullptr);
  // The ID is dropped, so nothing can be preselected through it in this dialog.
  void SetID(int) override {}
  void Setup(int aRaportIndex) override;
  bool ShowModal() override { return exec() == QDialog::Accepted; }
  void FillRaportSettings(TRaportBovarisRecord& aRecord) override;
  void ViewRaport();
  TAditionalOptionsModel model;
  QWidget* Panel(const std::string& aName) const;

 private:
  void ToModel();
  std::map<std::string, QWidget*> fPanels;
  QVBoxLayout* fLayout = nullptr;
};

// The dialog of a dispatch kind (for the report starter).
std::unique_ptr<IReportOptionDialog> NewReportOptionDialog(TOptionDialogKind aKind);

// TfrmSelectieRaportTopLactatii.
class TfrmSelectieRaportTopLactatii : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelectieRaportTopLactatii(QWidget* aParent = nullptr);
  void Setup();
  // "Calculeaza si Afiseaza Raportul": computes and starts report 97.
  void Calculeaza();
  TTopLactatiiModel model;
  QComboBox *rgLactatieNumber, *iblcProprietari, *iblcCategorie, *rgFilterResult, *cbOrderBy;
  QSpinBox *edNrLactatie, *edZiuaLactatiei, *edTopLines;
  QCheckBox* ckExcludeInactive;
  QRadioButton *rbProprietari, *rbCategorii;
  QListWidget* rxClasificare;
  QProgressBar* gpMain;
  QPushButton *btnAbandon, *btnCalculeaza;
  QToolButton* imgRefresh;

 protected:
  // Qt sends closeEvent when the window itself is closed, while accept() and reject() end in
  // done(), so a step needed at every ending has to take account of both paths.
  void closeEvent(QCloseEvent* aEvent) override;
  void done(int aResult) override;

 private:
  void ToModel();
  void SavePlacement();
};

}  // namespace bovaris
