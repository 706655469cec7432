// TfrmLOG_VIEWER_VCL: a panel that shows a program log: a choice of log,
// check boxes for the log kinds, a grid, a reload and a delete button.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "core/logging/log_viewer_helper.h"

class QAbstractTableModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace bovaris {

// Fills a combo box with the captions of the log components, each item
// carrying its code; the item of aSelected is chosen when aSelected > 0.
void FillLOG_COMPONENTCombo(QComboBox* aCombo, int aSelected);
// The code of the chosen item; 0 when nothing is chosen.
int GetSelectedLOG_COMPONENT(const QComboBox* aCombo);

class TfrmLOG_VIEWER_VCL : public QWidget {
 public:
  explicit TfrmLOG_VIEWER_VCL(QWidget* parent = nullptr);
  ~TfrmLOG_VIEWER_VCL() override;

  // Keeps the INI path, fills the log choice, sets up the helper for the
  // chosen log and loads the remembered choices. The grid stays empty.
  void Setup(int aLogComponent, const std::string& aFileSettings);

  void cbLOG_TYPEOFChange();
  void btnReloadClick();
  void btnDeleteLogClick();

  TLOG_VIEWER_HELPER& Helper() { return *fHelper; }
  // The kinds of the checked boxes, e.g. "1, 3".
  std::string CheckedKinds() const;

  QComboBox* cbLOG_TYPEOF = nullptr;
  QComboBox* cbOrder = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QPushButton* btnReload = nullptr;
  QPushButton* btnDeleteLog = nullptr;
  QCheckBox* ckIncludeError = nullptr;
  QCheckBox* ckIncludeInformation = nullptr;
  QCheckBox* ckIncludeWarning = nullptr;
  QCheckBox* ckIncludeSucces = nullptr;
  QCheckBox* ckIncludeDebugInfo = nullptr;
  QCheckBox* ckIncludeImportant = nullptr;
  QTableView* cxgLogging = nullptr;

 protected:
  // Message boxes; a test may replace them.
  virtual void ShowInformation(const QString& text);
  virtual void ShowError(const QString& text);

 private:
  void LoadChoices();
  void SaveChoices();
  void RefreshGrid();

  std::string fFILE_SETTINGS;
  std::unique_ptr<TLOG_VIEWER_HELPER> fHelper;
  QAbstractTableModel* dsGetLOG = nullptr;
};

// Creates the frame on a tab page (filling it, 1 pixel from the top) and sets it up.
TfrmLOG_VIEWER_VCL* CreateLOG_VIEWER_Frame(QWidget* aTabSheet, int aLogComponent,
                                           const std::string& aFileSettings);

}  // namespace bovaris
