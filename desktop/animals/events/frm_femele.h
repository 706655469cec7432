// TfrmFemele: the reproduction state of the current female inside the
// register (last major event, the events since it, the pregnancy line, the
// animal's texts) and the commands that add, change and delete her events.
#pragma once

#include <QWidget>
#include <string>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"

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

class TfrmFemele : public QWidget {
  Q_OBJECT
 public:
  TfrmFemele(TdmAnimale& aData, QWidget* aParent = nullptr);
  ~TfrmFemele() override;

  // Reloads everything for the current animal; aIDEvent is selected in the grid.
  void RefreshInfo(int aIDEvent);
  void HideNoRightPages();
  int GetIDEventSelected();
  int GetTypeOfEventSelected();
  // 0 none, 2 the last major event, 4 the events grid.
  int selectedTypeOfEvent = 0;

  void AdaugaClick(int aTypeOfEvent);
  void ModificaEvenimentClick();
  void StergeEvenimentClick();
  void ModificaMemoClick();
  // The open harem stay: add, change, delete.
  void AdaugaHaremClick();
  void ModificaHaremClick();
  void StergeHaremClick();
  int GetIDMiscareLotHarem();

  QLabel* lMajor = nullptr;
  QTableWidget* twMajor = nullptr;
  QTableWidget* twEvents = nullptr;
  QLabel* lNoEvent = nullptr;
  QLabel* lGestatie = nullptr;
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

 private:
  void SetControlsByTypeOf();
  void Select(int aArea);
  int OpenDialogFor(int aTypeOfEvent, int aState, int aID);
  void OpenRefreshMiscariHarem();
  void OpenHaremDialog(int aState, int aID);
  TdmAnimale& fData;
};

}  // namespace bovaris
