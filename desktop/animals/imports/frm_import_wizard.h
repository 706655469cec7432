// The window of every spreadsheet import wizard: file page, (milk controls:
// general data page), preview page and import page over a TImportWizard.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "desktop/animals/imports/import_wizard.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QTimeEdit;
class QVBoxLayout;

namespace bovaris {

class TIB_Transaction;

class TfrmImportWizard : public QDialog {
  Q_OBJECT
 public:
  TfrmImportWizard(std::unique_ptr<TImportWizard> aWizard, QWidget* aParent = nullptr);
  ~TfrmImportWizard() override;

  // The file chosen for a template; tests answer without a dialog.
  static std::function<std::string(QWidget*)>& AskTemplateFile();

  TImportWizard& Wizard() { return *fWizard; }
  void btnBackClick();
  void btnFwdClick();
  void btnSaveMatritaClick();
  void edFilePathChange();
  void LoadDataFromFile();
  void ImportaFisier();
  bool ValidateStep1();

  QStackedWidget* pages = nullptr;
  QLineEdit* edFilePath = nullptr;
  QComboBox* cbFormatDate = nullptr;
  QLabel* lFormatData = nullptr;
  QLabel* lProgres = nullptr;
  QLabel* lErrorMessage = nullptr;
  QLabel* lLegend = nullptr;
  QTableWidget* advgMain = nullptr;
  QProgressBar* gpMain = nullptr;
  QPlainTextEdit* mDebugOperatii = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnFwd = nullptr;
  QPushButton* btnSaveMatrita = nullptr;
  std::vector<QRadioButton*> rgTypeOfEvent;
  std::vector<QCheckBox*> options;
  // Milk controls' general data.
  QLineEdit* edNumarControl = nullptr;
  QDateEdit* edDataControl = nullptr;
  QTimeEdit* edOraControl = nullptr;

 signals:
  void kindChanged(int aKind);

 private:
  void UpdateButtons();
  void RestoreSettings();
  void SaveSettings();
  void ShowLegend();
  void ShowGrid();
  int PageIndex(const char* aName) const;

  std::unique_ptr<TImportWizard> fWizard;
  std::unique_ptr<TIB_Transaction> ibtrInsert;
};

// Registers the seven wizards' openers under their class names.
void RegisterImportWizards();

}  // namespace bovaris
