// "Cautare Generala": the global animal search window over TdmGlobalSearch.
#pragma once

#include <memory>

#include "desktop/animals/bulk/dm_global_search.h"
#include "desktop/shell/framework/frm_master.h"

// Declares the window that gathers search criteria from its widgets, has its own data module run
// them and shows the rows in a grid with a position counter. The public members give callers the
// module, the criteria and the controls.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bovaris {

class TDataSource;
class TDBGrid;

class TfrmGlobalSearch : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  explicit TfrmGlobalSearch(QWidget* aParent = nullptr);
  ~TfrmGlobalSearch() override;

  TdmGlobalSearch& Data() { return *fData; }
  TGlobalSearchCriteria Criteria() const;
  void bbtnSearchClick();
  void SetRecCount();
  // The folder of the exports; the main window's by default.
  static std::string& ExportFolder();

  // The controls belong to the window through Qt's parent chain; these pointers do not own them.
  QCheckBox *ckMatricol = nullptr, *ckCodAnimal = nullptr, *ckNumarRU = nullptr, *ckNume = nullptr,
            *ckCategorie = nullptr, *ckStare = nullptr;
  QLineEdit *edMatricol = nullptr, *edCodAnimal = nullptr, *edNumarRU = nullptr, *edNume = nullptr;
  QComboBox *cbSelectieCategorie = nullptr, *cbSelectieStare = nullptr;
  QLabel* lRecCount = nullptr;
  QPushButton *bbtnSearch = nullptr, *bbtnGoToAnimal = nullptr, *bbtnExport = nullptr, *bbtnAddToGroup = nullptr,
              *bbtnAddAllToGroup = nullptr;
  TDBGrid* ibgMain = nullptr;

 private:
  void ShowColumns();
  void SaveBoxes();
  // Destroyed before the window's child objects, which is why the destructor detaches fSource
  // first.
  std::unique_ptr<TdmGlobalSearch> fData;
  TDataSource* fSource = nullptr;
};

}  // namespace bovaris
