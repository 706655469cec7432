// TfrmAnimale: the animal register of the current owner: the list filtered
// by category and state, the pages of the selected animal and the right
// panel with its history, pedigree and harem stays. Adds, edits,
// inactivates, reactivates and deletes animals; goes to parents and fills
// missing ancestors from the pedigree.
#pragma once

#include <QColor>
#include <QFont>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "desktop/animals/register/dm_animale.h"
#include "desktop/shell/framework/frm_master.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace bovaris {

class TDataSource;
class TfrmAfectiuniTratamente;
class TfrmFemele;
class TfrmMasculi;
class TfrmMasculiAvansate;
class TfrmFemeleAvansate;
class TDBGrid;
struct TAnimalRecord;

class TfrmAnimale : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  explicit TfrmAnimale(QWidget* aParent = nullptr);
  ~TfrmAnimale() override;

  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;
  void SetRezolutie() override;
  void SetInterfaceByLanguage() override;

  void SetTypeOfAnimal(int Value);
  void SetActivAnimal(int Value);
  TAnimaleFilter GetFilter() const;
  int GetInfoLiberOrdonare() const;
  bool IsShowEvents() const;
  int GetAnimalTypeOf();
  void SetRecCount();
  void SetInterface();
  // The owner label follows the session's current owner.
  void ShowProprietar();
  bool LocateAnimal(int aID);

  // Commands.
  void AdaugaClick();
  void ModificaClick();
  void StergeClick();
  void ReactivareClick();
  void CautareClick();
  void ModificaDetaliiRegistruClick();
  void MarcheazaClick();
  void AdaugaLaListaClick();
  void FisaAnimalClick();
  void BuletinMontaClick();
  void PedigreeClick();
  void ToggleRightPanel();
  // Navigation: the mother (1) or father (4) text; a pedigree label.
  void GoToParinte(int aTypeOf);
  void GoToPedigree(const std::string& aLabel);
  // The pedigree popup on a label: false when it does not appear.
  bool PreparePedigreePopup(const std::string& aLabel);
  void AdaugaAnimalGenericClick();
  void CupleazaAnimalExistentClick();
  // History, weighings and notes.
  void ModificaDetaliuClick();
  void StergeDetaliuClick();
  void ModificaMiscareHaremClick();
  void StergeMiscareHaremClick();
  void ModificaOperatorClick();
  void AsociereTauriClick();
  void AdaugaGreutateClick();
  void ModificaGreutateClick();
  void StergereGreutateClick();
  void AdaugaInfoLiberClick();
  void ModificaInfoLiberClick();
  void StergeInfoLiberClick();

  TdmAnimale& Data() { return *fData; }
  // Whether the list shows an animal; otherwise the "not selected" warning.
  bool CurrentAnimalSelected();
  // The female window (or the male ones) on "Detalii Baza" and "Detalii
  // Avansate", shown and refreshed for the animal's category.
  void ShowFemale();
  TfrmFemele* frmFemele = nullptr;
  TfrmMasculi* frmMasculi = nullptr;
  TfrmMasculiAvansate* frmMasculiAvansate = nullptr;
  TfrmFemeleAvansate* frmFemeleAvansate = nullptr;
  QLabel* PedigreeWidget(const std::string& aName) const;
  QString DetailText(const std::string& aField) const;
  QFont DetailFont(const std::string& aField) const;
  // The legend colour of a history row's event kind (invalid when none).
  QColor EventColour(int aRow) const;

  int fLastActivePage = 0;
  bool needRefresh = false;
  int fID_SENDER = 0;
  int fTYPEOF = 0;

  QComboBox* cbSelectieCategorie = nullptr;
  QComboBox* cbSelectieStare = nullptr;
  QLabel* lProprietarFilter = nullptr;
  QPushButton* btnFisaAnimal = nullptr;
  QPushButton* btnBuletinMonta = nullptr;
  QLabel* lRecCount = nullptr;
  QPushButton* btnAdauga = nullptr;
  QPushButton* btnModifica = nullptr;
  QPushButton* btnSterge = nullptr;
  QPushButton* btnReactivare = nullptr;
  QCheckBox* ckShowOptionsRaport = nullptr;
  QLineEdit* edSearchMatricol = nullptr;
  QPushButton* btnCautare = nullptr;
  TDBGrid* ibgMain = nullptr;
  QMenu* pmMain = nullptr;
  QAction* actMarcheaza = nullptr;
  QAction* actAdaugaLista = nullptr;
  QTabWidget* pcAnimaleDetails = nullptr;
  QLabel* lInactiv = nullptr;
  QLabel* lReforma = nullptr;
  QLabel* lIntarcat = nullptr;
  QLabel* lCategoria = nullptr;
  QLabel* lMama = nullptr;
  QLabel* lTata = nullptr;
  QFrame* pInactivare = nullptr;
  TfrmAfectiuniTratamente* frmAfectiuniTratamente = nullptr;
  TDBGrid* ibgAfectiuni = nullptr;  // its grid
  TDBGrid* ibgTauriAsociati = nullptr;
  QPushButton* btnAsociereTauri = nullptr;
  TDBGrid* ibgGreutati = nullptr;
  std::array<QPushButton*, 3> btnGreutate{};
  QComboBox* cbOrdonareInfo = nullptr;
  TDBGrid* ibgInfoLibere = nullptr;
  std::array<QPushButton*, 3> btnInfoLibere{};
  QPushButton* btnModificaDetaliiRegistru = nullptr;
  QFrame* pRight = nullptr;
  QPushButton* btnRightHandle = nullptr;
  QTabWidget* pcDetaliiAvansate = nullptr;
  TDBGrid* ibgEvents = nullptr;
  std::array<QPushButton*, 3> btnEvents{};  // "Modifica Detaliu", "Sterge Detaliu", "Modifica Operator"
  QPushButton* btnPedigree = nullptr;
  QCheckBox* ckShowOptionsCertificat = nullptr;
  TDBGrid* ibgMiscariHarem = nullptr;
  std::array<QPushButton*, 2> btnHarem{};
  std::array<QColor, 5> fLegend;
  std::array<QLabel*, 5> shLegend{};  // "Monta", "Avort", "Fatare", "Intarcare", "Caldura"
  // The colour dialog of the legend shapes: the chosen colour, invalid when
  // cancelled (tests answer it).
  std::function<QColor(const QColor& aInitial)> ChooseColour;
  void SetLegendColour(std::size_t aIndex, const QColor& aColour);
  QPushButton* btnInactivareHandle = nullptr;
  QWidget* pInactivareContent = nullptr;
  void ToggleInactivarePanel();
  QWidget* pPedigreeArea = nullptr;  // the ancestor tree, laid out on resize
  void LayoutPedigree();

 protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  QWidget* BuildBaseDetails();
  QWidget* BuildRegistru();
  QWidget* BuildRightPanel();
  void ShowBaseDetails();
  void ShowPedigree();
  void FilterChanged();
  void ReopenList(int aLocateID);
  void SaveSettings();
  void RestoreSettings();
  std::unique_ptr<TdmAnimale> fData;
  std::map<std::string, QLabel*> fDetails;
  std::map<std::string, QLabel*> fPedigreeLabels;
  std::vector<TDataSource*> fSources;
  int fOwnerRegistration = 0;
  bool fFilling = false;
};

}  // namespace bovaris
