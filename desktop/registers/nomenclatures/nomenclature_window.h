// The list window of a nomenclature: a thin view over TdmNomenclature. The
// grid, the selection ("Toate", "Active", "Inactive") and the tabs of the
// soft pattern, the buttons enabled by the session's rights, the detail
// panel and the counter that follows the current row.
#pragma once

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "desktop/registers/nomenclatures/nomenclature_list.h"
#include "desktop/shell/framework/frm_master.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

class TfrmNomenclature : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  explicit TfrmNomenclature(std::unique_ptr<TdmNomenclature> aModule, QWidget* aParent = nullptr);
  ~TfrmNomenclature() override;

  TdmNomenclature& Module() { return *fModule; }

  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;

  // Rebuilds the tabs (the list is not reloaded).
  void FillHeader();
  // Shows the module's tabs, selecting the filter's.
  void FillHeaderTabsOnly();
  // Counter, delete caption, "Reactivare" and the detail panel.
  void SetRecCount();
  // Reloads with the controls' filter, positioned on the current row.
  void ReloadFromControls();
  // "Import/Export": the chooser; its export sends the whole table as XML
  // through the program's FTP window.
  void ImportExportXML();

  TDBGrid* ibgMain = nullptr;
  QTabBar* tcMain = nullptr;
  QWidget* rgActive = nullptr;
  std::vector<QRadioButton*> rgActiveItems;
  QPushButton* bbtnInsert = nullptr;
  QPushButton* bbtnEdit = nullptr;
  QPushButton* bbtnDelete = nullptr;
  QPushButton* bbtnReActivare = nullptr;
  QPushButton* bbtnImportExport = nullptr;
  QLabel* lRecCount = nullptr;
  QLabel* lDataStergere = nullptr;
  QLabel* lDataStergereValue = nullptr;
  QHBoxLayout* fButtons = nullptr;  // the bottom buttons (descendants add theirs)
  QVBoxLayout* fTopArea = nullptr;  // above the grid (descendants add filters)
  QFormLayout* fDetails = nullptr;  // the detail panel
  std::vector<std::pair<std::string, QLabel*>> fDetailValues;

 protected:
  // A caption in the window's language (Romanian in the base).
  virtual std::string CaptionText(const std::string& aRomanian) const { return aRomanian; }
  void showEvent(QShowEvent* aEvent) override;
  // The selection radio's index.
  int SelectionIndex() const;

  std::unique_ptr<TdmNomenclature> fModule;
  TDataSource* fSource = nullptr;
  bool fInWork = false;
};

}  // namespace bovaris
