// TfrmProprietari: the owners window and farm selector. Letter tabs over the
// owners' list (by activity and a contained text), the current owner's
// details and billing details, and the commands to add, edit, inactivate,
// reactivate and delete owners.
#pragma once

#include <QTimer>
#include <array>
#include <map>
#include <memory>
#include <string>

#include "desktop/animals/owners/dm_proprietari.h"
#include "desktop/shell/framework/frm_master.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTabWidget;

namespace bovaris {

class TDataSource;
class TDBGrid;

inline constexpr const char* kProprietariDetailsModify = "TfrmProprietariDetailsModify";

class TfrmProprietari : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  explicit TfrmProprietari(QWidget* aParent = nullptr);
  ~TfrmProprietari() override;

  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;
  void SetRezolutie() override;

  void FillHeader();
  void SelectProprietarActiv();
  void SelectProprietarInActiv();
  void SelectLetter(const std::string& Value);
  void ClearFilter();
  void SetRecCount();
  void SetInterface();
  std::string GetFilterString() const;
  std::string GetFullFilterString() const;
  // 0 "Toti", 1 "Activi", 2 "Inactivi".
  int RadioIndex() const;
  void SetRadioIndex(int aIndex);
  // Positions the list on the owner (no move when it is not listed).
  bool LocateProprietar(int aID);
  // The tab texts, in order.
  std::vector<std::string> TabTexts() const;

  // Commands.
  void AdaugaClick();
  void ModificaClick();
  void ModificaDetaliiClick();
  void StergeClick();
  void ReactivareClick();
  void StergereTotalaClick();
  void RaportClick();
  void FiltrareClick();

  TdmProprietari& Data() { return *fData; }
  // The value shown for a detail ("DENUMIRE", "LOCALITATE", ...).
  QString DetailText(const std::string& aField) const;

  QTabBar* tcMain = nullptr;
  TDBGrid* ibgMain = nullptr;
  QPushButton* btnAdauga = nullptr;
  QPushButton* btnModifica = nullptr;
  QPushButton* btnSterge = nullptr;
  std::array<QRadioButton*, 3> rgSelectie{};
  QLineEdit* edFilter = nullptr;
  QPushButton* btnFiltrare = nullptr;
  QTimer tFilter;
  QTabWidget* pcDetails = nullptr;
  QLabel* lRecCount = nullptr;
  QPushButton* btnReactivare = nullptr;
  QPushButton* btnRaport = nullptr;
  QPushButton* btnStergereTotala = nullptr;
  QWidget* tsDetaliiFacturare = nullptr;
  QCheckBox* ckPersoanaFizica = nullptr;
  QFrame* pPersoanaFizica = nullptr;
  QFrame* pPersoanaJuridica = nullptr;
  QPushButton* btnModificaDetalii = nullptr;
  std::array<QLabel*, 3> lClasificare{};

 protected:
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  void RefreshAll(int aLocateID);
  void ShowDetails();
  void SaveSettings();
  void RestoreSettings();
  std::unique_ptr<TdmProprietari> fData;
  TDataSource* fSource = nullptr;
  std::map<std::string, QLabel*> fDetails;
  std::map<std::string, QLabel*> fBilling;
  bool fInWork = false;
};

}  // namespace bovaris
