// Milk documents: outgoing milk by destination, listed by period and kind,
// edited in a dialog, printed through the milk-documents report.
#pragma once

#include <memory>

#include "core/database/ib_obj_components.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/frm_master.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace bovaris {

class TDBEdit;
class TDBGrid;
class TDataSource;
class TIB_norvaDateEdit;
class TnorvaDateEdit;

inline constexpr int kRaportDocumenteLapte = 104;
inline constexpr const char* kIntroduceData = "Introduceti Data!";
inline constexpr const char* kIntroduceCantitatea = "Introduceti Cantitatea!";
inline constexpr const char* kIntroducePretul = "Introduceti Pretul de Vanzare!";
inline constexpr const char* kDocumentExistent =
    "Mai exista deja un document de acest tip pentru data selectata!";

// The filter combo's position 1 to 4 is the kind; any other, all kinds (-1).
int GetTypeOfByFilterPosition(int aPosition);

class TdmDocumenteLapte {
 public:
  TdmDocumenteLapte();
  ~TdmDocumenteLapte();
  // Reopens the period's documents of the kind (-1 all) and locates aLocateID.
  void OpenRefresh(TDateTime aBegin, TDateTime aEnd, int aTypeOf, int aLocateID);
  int GetID();

  TIB_Transaction trRead;
  TIB_Query qMain;
};

class TfrmDocumenteLapteModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmDocumenteLapteModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  bool Cancel() override;

  QComboBox* cbTypeOf = nullptr;
  TIB_norvaDateEdit* edData = nullptr;
  TDBEdit* edSerie = nullptr;
  TDBEdit* edNumar = nullptr;
  TDBEdit* edCantitate = nullptr;
  TDBEdit* edPret = nullptr;
  TDBEdit* edObservatii = nullptr;
};

class TfrmDocumenteLapte : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  TfrmDocumenteLapte();
  ~TfrmDocumenteLapte() override;
  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;
  void SetRecCount();
  int GetTYPEOF() const;
  // Reloads with the period and kind, on aLocateID (the current row when -1).
  void Reload(int aLocateID = -1);
  TdmDocumenteLapte& Module() { return *dm; }

  void sbtnAdaugaClick();
  void sbtnModificaClick();
  void sbtnStergeClick();
  void sbtnRaportClick();

  std::unique_ptr<TdmDocumenteLapte> dm;
  TDataSource* dsMain = nullptr;
  TDBGrid* ibgMain = nullptr;
  QComboBox* cbFiltrare = nullptr;
  TnorvaDateEdit* edDataInceput = nullptr;
  TnorvaDateEdit* edDataSfarsit = nullptr;
  QLabel* lObservatii = nullptr;
  QLabel* lTipDocument = nullptr;
  QLabel* lRecCount = nullptr;
  QPushButton* sbtnAdauga = nullptr;
  QPushButton* sbtnModifica = nullptr;
  QPushButton* sbtnSterge = nullptr;
  QPushButton* sbtnRaport = nullptr;
};

}  // namespace bovaris
