// TfrmFemele: the reproduction state of the current female inside the
// register (last major event, the events since it, the pregnancy line, the
// animal's texts) and the commands that add, change and delete her events.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"

class QAction;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace bovaris {

class TdmAnimale;

// The kind name of a history event (1 "Monta" .. 5 "Caldura").
std::string EventKindName(int aTypeOfEvent);
// The pregnancy line of the newest heat or mating: empty for none or a heat;
// "Animal montat dar neconfirmat" for an unconfirmed mating; for a "G"
// mating the predicted calving date (mating + aTermen days) and the days
// from aToday to it.
std::string GestatieText(int aTypeOfEvent, const std::string& aConfirmare, TDateTime aDataMontei, int aTermen,
                         TDateTime aToday);
// The colour of an event kind (grid rows and legend).
QColor EventKindColor(int aTypeOfEvent);
// The picture of a calf by its sex ("F" female, "M" male; none otherwise).
QPixmap CalfPicture(const std::string& aSex);

class TfrmFemele : public QWidget {
  Q_OBJECT
 public:
  TfrmFemele(TdmAnimale& aData, QWidget* aParent = nullptr);
  ~TfrmFemele() override;

  // Reloads everything for the current animal; aIDEvent is selected in the grid.
  void RefreshInfo(int aIDEvent);
  // The same without reopening the base details (for a caller that reopens them next).
  void RefreshEvents(int aIDEvent);
  void HideNoRightPages();
  int GetIDEventSelected();
  int GetTypeOfEventSelected();
  // 0 none, 1 the newest-event panel, 2 the last major event, 4 the events grid.
  int selectedTypeOfEvent = 0;
  // false: only the newest event since the last major one; true: all of them in the grid.
  bool typeOfViewEvents = false;
  void SetTypeOfViewEvents(bool aAll);
  // A calf of the last calving (1 or 2): the register goes to its animal.
  void GoToProdus(int aProdus);

  void AdaugaClick(int aTypeOfEvent);
  void ModificaEvenimentClick();
  void StergeEvenimentClick();
  void ModificaMemoClick();
  // The open harem stay: add, change, delete.
  void AdaugaHaremClick();
  void ModificaHaremClick();
  void StergeHaremClick();
  int GetIDMiscareLotHarem();

  // The last major event: the text for none, the abortion and the calving panels.
  QFrame* pMajor = nullptr;
  QLabel* lMajor = nullptr;
  QFrame* pAvort = nullptr;
  QLabel* lDataAvort = nullptr;
  QLabel* lModAvort = nullptr;
  QFrame* pFatare = nullptr;
  QLabel* lDataFatare = nullptr;
  QLabel* lModFatare = nullptr;
  // Per calf: the dead-calf text, sex, registration number, code, picture.
  QLabel* lProdusMort[2] = {};
  QLabel* lProdusSex[2] = {};
  QLabel* lProdusMatricol[2] = {};
  QLabel* lProdusCod[2] = {};
  QLabel* imgProdus[2] = {};
  // The events since it: the newest-event panel or the grid, or the text for none.
  QFrame* pEvents = nullptr;
  QFrame* pUltimul = nullptr;
  QLabel* lDataEveniment = nullptr;
  QLabel* lTipEveniment = nullptr;
  QWidget* pMontaDetails = nullptr;
  QLabel* lNumarMonta = nullptr;
  QLabel* lTaur = nullptr;
  QLabel* lConfirmare = nullptr;
  QLabel* lObservatii = nullptr;
  QLabel* lPretAchizitieCaption = nullptr;
  QLabel* lPretAchizitie = nullptr;
  QTableWidget* twEvents = nullptr;
  QLabel* lNoEvent = nullptr;
  QLabel* lGestatie = nullptr;
  QAction* actArataCurent = nullptr;
  QAction* actArataToate = nullptr;
  QPlainTextEdit* mTratamente = nullptr;
  QPlainTextEdit* mObservatii = nullptr;
  QPlainTextEdit* mOtherInfo = nullptr;
  QPushButton* btnAdaugaCaldura = nullptr;
  QPushButton* btnAdaugaMonta = nullptr;
  QPushButton* btnAdaugaFatare = nullptr;
  QPushButton* btnAdaugaIntarcare = nullptr;
  QPushButton* btnAdaugaAvort = nullptr;
  QPushButton* btnModificaEveniment = nullptr;
  QPushButton* btnStergeEveniment = nullptr;
  QPushButton* btnModificaMemo = nullptr;
  QWidget* pHarem = nullptr;
  QLabel* lMiscareHarem = nullptr;
  QPushButton* btnAdaugaHarem = nullptr;
  QPushButton* btnModificaHarem = nullptr;
  QPushButton* btnStergeHarem = nullptr;

  TIB_Transaction trRead;
  TIB_Query qLastEventMajor, qEvents, qIsGestanta, qMiscariHarem;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void SetControlsByTypeOf();
  // Visibility changes are gathered and applied together (ApplyShown).
  void SetShown(QWidget* aWidget, bool aShown);
  void ApplyShown();
  void SetControlsEventMajor();
  void SetControlsEventOther();
  void ShowMemos();
  // The kind and date columns fitted to their texts (while the grid is shown).
  void FitEventColumns();
  void Select(int aArea);
  // The area a widget belongs to (0, 1 or 2), -1 for none.
  int AreaOf(QObject* aWidget) const;
  int OpenDialogFor(int aTypeOfEvent, int aState, int aID);
  void OpenRefreshMiscariHarem();
  void OpenHaremDialog(int aState, int aID);
  TdmAnimale& fData;
  // The last major event, read at the refresh.
  int fIDMajor = 0;
  int fTypeOfMajor = 0;
  std::vector<std::pair<QWidget*, bool>> fShown;
};

}  // namespace bovaris
