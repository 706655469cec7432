// The control panel ("Panou de Control"): owner cards with the events due,
// feed administration cards, the working list of animals for operations on
// groups of animals, the internal operations log and the log viewer.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/shell/framework/frm_master.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;

namespace bovaris {

class TDBGrid;
class TDataSource;
class TdmControlPanel;
class TFurajPanel;
class TnorvaDateEdit;
class TProprietarPanel;
class TfrmLOG_VIEWER_VCL;

// The scan lists gathered on the farm's server by the management module: the
// chooser (the chosen list's ID, nothing when cancelled) and each item's
// animal (nothing for an item without one).
class IScanCodeLists {
 public:
  virtual ~IScanCodeLists() = default;
  virtual std::optional<int> ChooseScanList(QWidget* aParent) = 0;
  virtual std::vector<std::optional<int>> GetScanCodeListItems(int aIDList) = 0;
};
// Null until the management module provides them; the panel's command is
// disabled then.
IScanCodeLists* ScanCodeLists();
void SetScanCodeLists(IScanCodeLists* aLists);

class TfrmControlPanel : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  explicit TfrmControlPanel(QWidget* aParent = nullptr);
  ~TfrmControlPanel() override;

  void Setup() override;
  void Refresh() override;

  TdmControlPanel& Data() { return *fData; }

  // Page 0.
  void FillOptions();
  void SaveOptions();
  void tPanelsInfoTimer();
  // Page 1.
  // Animals or events changed: the owner cards count again.
  void RecountProprietari();
  void SetFurajareDirty();
  // On activation: the feed cards are refreshed once feed data changed.
  void FormActivate();
  void OpenRefreshPanelsFurajeInfo();
  // Page 2.
  void btnImportExcellClick();
  void bbtnSaveMatritaClick();
  void btnSearchAndAddClick();
  void bbtnDeleteAnimalListaClick();
  void bbtnEmptyListaClick();
  void bbtnCreateOperatieClick();
  void bbtnAddBySelectionClick();
  void bbtnImportScanCodeListClick();
  // Page 3.
  void btnRefreshLOGClick();
  void btnMarkDeleteClick();
  void SetupGridColumns();

  std::vector<TProprietarPanel*> ProprietarPanels() const { return fProprietari; }
  std::vector<TFurajPanel*> FurajPanels() const { return fFuraje; }

  // File choices and the opening of a written file; tests replace them.
  static std::function<std::string(QWidget*)>& AskListFile();
  static std::function<std::string(QWidget*)>& AskTemplateFile();
  static std::function<void(const std::string&)>& OpenWithShell();

  QTabWidget* pcMain;
  QWidget *tsGeneralInfo, *tsFurajare, *tsMultipleOperations, *tsInternalOperations, *tsLOG_VIEWER;
  // Page 0.
  QCheckBox *ckIsInsamantari, *ckIsControlGestatie, *ckIsIntroducereMaternitate, *ckIsIntarcare,
      *ckIsShowOnlyInterval, *ckIsFatari, *ckIsIntarcareVitel, *ckIsRapel, *ckIsExcludeReforma,
      *ckIsShowIntarcari_VG;
  QSpinBox *edDaysBefore, *edDaysAhead;
  QPushButton* btnActualizare;
  QScrollArea* scrollProprietari;
  QTimer tPanelsInfo;
  // Page 1.
  QLabel* pInvalidConfiguration;
  QScrollArea* scrollFurajare;
  // Page 2.
  QPushButton *bbtnRefreshLista, *bbtnEmptyLista, *bbtnDeleteAnimalLista, *bbtnCreateOperatie,
      *bbtnAddBySelection, *bbtnSaveMatrita, *btnImportExcell, *bbtnImportScanCodeList, *btnSearchAndAdd;
  QLineEdit* edMatricol;
  QLabel* lInfoOperation;
  QTimer tShowInfo;
  TDBGrid* gridOperatii;
  // Page 3.
  TnorvaDateEdit *deDataBegin, *deDataEnd;
  QPushButton *btnRefreshLOG, *btnMarkDelete;
  QCheckBox *ckShowDELETED, *ckShowProgramName, *ckShowProgramVersion;
  TDBGrid* gridInternalOperations;
  // Page 4.
  TfrmLOG_VIEWER_VCL* frameLOG_VIEWER = nullptr;

  bool fIsDirtyFurajare = false;
  bool fISVALIDATED_FURAJARE = false;

 protected:
  void closeEvent(QCloseEvent* aEvent) override;
  bool event(QEvent* aEvent) override;

 private:
  void CreatePanelProprietar(int aIDProprietar, int aIndex);
  void CreatePanelFurajare(int aIDAdministrare, int aIndex);
  void pcMainChange(int aIndex);
  void ShowInfo(const QString& aText, bool aError);
  void ListColumns();
  void panelProprietarDoubleClick(TProprietarPanel* aPanel);
  void panelProprietarRaportClick(TProprietarPanel* aPanel);
  void panelFurajProductieClick(TFurajPanel* aPanel);
  void panelFurajAdministrareClick(TFurajPanel* aPanel);
  void panelFurajRaportProductieClick(TFurajPanel* aPanel);
  void SaveSettings();

  std::unique_ptr<TdmControlPanel> fData;
  TDataSource* dsListaAnimale = nullptr;
  TDataSource* dsInfoGeneral = nullptr;
  std::vector<TProprietarPanel*> fProprietari;
  std::vector<TFurajPanel*> fFuraje;
  std::vector<int> fRegistrations;
  std::shared_ptr<struct TControlPanelToken> fToken;
  bool fOptionsSaved = false;
};

// Registers the panel with the window factories under "TfrmControlPanel".
void RegisterControlPanelWindow();

}  // namespace bovaris
