// Harem groups: a named group led by one bull, with the stays of the animals
// moved into it and the mating each closed stay produced.
#pragma once

#include <memory>
#include <string>

#include "core/database/ib_obj_components.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/frm_master.h"
#include "desktop/registers/lactation_groups/loturi_animale.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace bovaris {

class TDBGrid;
class TDataSource;
class TDBEdit;
class TIB_NorvaLookupCombo;

inline constexpr const char* kLotHaremInvalid = "Nu este selectata o inregistrare valida!";
inline constexpr const char* kIntrebareInactivare = "Sunteti sigur ca doriti sa inactivati acest record?";
inline constexpr const char* kIntrebareReactivare = "Sunteti sigur ca doriti sa Reactivati acest record?";
inline constexpr const char* kSelectatiTaurul = "Selectati Taurul!";
inline constexpr const char* kLotHaremNumeExistent =
    "Salvare Imposibila!\r\nAcesta denumire exista deja la un alt lot!";
inline constexpr const char* kLotHaremTaurExistent = "Salvare Imposibila!\r\nAcest Taur exista deja la un alt lot!";

// "Acest lot contine N miscari de animale in lucru!..." for a delete.
std::string LotHaremInLucruMessage(int aCount);
// The same for a change of bull.
std::string LotHaremTaurInLucruMessage(int aCount);
// Whole days of a stay: to its end, or to aToday while it is open (aEnd null).
int DaysInterval(TDateTime aBegin, bool aEndNull, TDateTime aEnd, TDateTime aToday);
// The list's filter line: 0 all, 1 active, 2 inactive.
std::string LoturiHaremFilterLine(int aFilterActiv);

class TdmLoturiHarem {
 public:
  TdmLoturiHarem();
  ~TdmLoturiHarem();
  void OpenRefresh(int aFilterActiv, int aLocateID);
  void OpenRefreshMiscari();
  int GetID();
  bool IsActiv();
  std::string GetStergereCaption();

  TIB_Transaction trRead;
  TIB_Query qMain;
  TIB_Query qGetMiscariHarem;

 private:
  TDateTime fToday = 0;
};

class TfrmLoturiHaremModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmLoturiHaremModify(QWidget* aParent = nullptr);
  ~TfrmLoturiHaremModify() override;
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  bool Cancel() override;

  TIB_Query qTaur;
  TDataSource* dsTaur = nullptr;
  TIB_NorvaLookupCombo* cbTaur = nullptr;
  TDBEdit* edNume = nullptr;
  int oldIDTAUR = -1;
};

class TfrmLoturiHarem : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  TfrmLoturiHarem();
  ~TfrmLoturiHarem() override;
  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;
  int FilterActiv() const;
  // Reloads with the filter, on aLocateID (the current group when -1).
  void Reload(int aLocateID = -1);
  void ShowCurrent();
  TdmLoturiHarem& Module() { return *dm; }

  void sbtnAdaugaClick();
  void sbtnModificaClick();
  void sbtnStergeClick();
  void sbtnReactivareClick();

  std::unique_ptr<TdmLoturiHarem> dm;
  TDataSource* dsMain = nullptr;
  TDataSource* dsMiscari = nullptr;
  TDBGrid* ibgMain = nullptr;
  TDBGrid* ibgMiscari = nullptr;
  QRadioButton* rbToate = nullptr;
  QRadioButton* rbActive = nullptr;
  QRadioButton* rbInactive = nullptr;
  QLabel* lNumeTaur = nullptr;
  QLabel* lCodAnimal = nullptr;
  QLabel* lMatricol = nullptr;
  QLabel* lNumeLot = nullptr;
  QLabel* lDataStergerii = nullptr;
  QLabel* lRecCount = nullptr;
  QPushButton* sbtnAdauga = nullptr;
  QPushButton* sbtnModifica = nullptr;
  QPushButton* sbtnSterge = nullptr;
  QPushButton* sbtnReactivare = nullptr;
};

}  // namespace bovaris
