// TfrmAfectiuniTratamente: the health record of the animal selected in the
// register, as a grid or a tree, embedded in the register's page
// "Afectiuni si Tratamente". Adds, changes and deletes afflictions, their
// dates, treatments and boosters through their dialogs, records a due
// booster as done and prints an affliction.
#pragma once

#include <QWidget>

#include "desktop/animals/events/afectiuni_tree.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace bovaris {

class TdmAnimale;
class TDBGrid;
class TDBMemo;

class TfrmAfectiuniTratamente : public QWidget {
  Q_OBJECT
 public:
  TfrmAfectiuniTratamente(TdmAnimale& aData, QWidget* aParent = nullptr);
  ~TfrmAfectiuniTratamente() override;

  void RefreshInfo();
  void OpenRefreshAfectiuni(int aLocateID, int aTypeOfEvent);
  // The selection changed: the buttons follow it and the role.
  void AfectiuniAfterScrollEvent();
  TRecordINFO GetInfoAA_AATM();
  int GetIDAA();
  void HideNoRightPages();
  void SetInterfaceByLanguage();
  // 1 shows the tree, anything else the grid.
  void SetVizualizareState(int Value);
  // The animal's rows as the tree shows them.
  std::vector<TAfectiuneTreeNode> ReadTree();

  void AdaugaAfectiuneClick();
  void AdaugaDataTratamentClick();
  void AdaugaTratamentClick();
  void AdaugaRapelClick();
  void ModificaAfectiuneClick();
  void ModificaTratamentClick();
  void StergeAfectiuneClick();
  void StergeTratamentClick();
  void RapelEfectuatClick();
  void PrinteazaAfectiuneClick();

  TDBGrid* ibgMain = nullptr;
  QTreeWidget* tvMain = nullptr;
  TDBMemo* mOtherInfo = nullptr;
  QPushButton* btnAdaugaAfectiune = nullptr;
  QPushButton* btnAdaugaDataTratament = nullptr;
  QPushButton* btnAdaugaTratament = nullptr;
  QPushButton* btnAdaugaRapel = nullptr;
  QPushButton* btnRapelEfectuat = nullptr;
  QPushButton* btnModificaAfectiune = nullptr;
  QPushButton* btnModificaTratament = nullptr;
  QPushButton* btnStergeAfectiune = nullptr;
  QPushButton* btnStergeTratament = nullptr;
  QCheckBox* ckArataLoturi = nullptr;
  QPushButton* btnPrinteazaAfectiune = nullptr;
  QPushButton* btnVizualizare = nullptr;

 private:
  bool HasAnimal();
  void BuildTree();
  // Runs a click's action; an error is shown.
  void Run(void (TfrmAfectiuniTratamente::*aAction)());
  void DeleteEntry(int aID, int aTypeOf);
  TdmAnimale& fData;
};

}  // namespace bovaris
