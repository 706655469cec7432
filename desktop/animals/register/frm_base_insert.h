// TfrmBaseInsert: adds an animal or edits its primary data (codes, name,
// category, birth date, owner, groups, parents, breeds, marks and register
// entry). Each change of an edited animal is written as a free note; calving
// rows naming the animal as a calf follow its codes. In bull mode the
// animal's TAURI row is created or reactivated, and a new bull on an
// existing code reuses that animal. The save runs under a savepoint: a
// failure undoes all of it and keeps the row pending.
#pragma once

#include <QDialog>
#include <string>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace bovaris {

class TDataSource;
class TDBEdit;
class TIB_norvaDateEdit;

class TfrmBaseInsert : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmBaseInsert(QWidget* aParent = nullptr);
  ~TfrmBaseInsert() override;
  // Closed with OK: the open windows that show animals reload.
  void done(int aResult) override;

  // aID >= 1 edits that animal, -1 adds one; aTypeOf >= 1 fixes a new animal's category.
  void Setup(int aID, int aTypeOf);
  void SetIDProprietar(int aID);
  bool Validate();
  bool Save();
  bool Cancel();
  // "Salvare": Validate, Save, commit, close with OK; "Abandon": Cancel, rollback, close.
  void SalvareClick();
  void AbandonClick();

  // Field handling.
  void CodAnimalExit();
  void ProprietarChosen();
  void TypeOfChanged();
  void ChangeTypeClick();
  void PickParinteClick(int aTypeOf);  // 1 mother, 4 father
  void PickRasaClick();
  void AddLotFurajareClick();

  int fID = -1;
  int fResultID = -1;
  bool isTaur = false;
  bool isTaurIA = false;
  int mIDANIMAL_TAUR = 0;

  TIB_Transaction ibtrMain;
  TIB_Transaction ibtrRead;
  TIB_Query qMain, qProprietar, qParinte, qDuplicate, qTaur, qGetLoturiAnimaleFurajare;
  TDataSource* dsMain = nullptr;

  QComboBox* cbProprietar = nullptr;
  TDBEdit* edCodAnimal = nullptr;
  TDBEdit* edMatricol = nullptr;
  TDBEdit* edNumar = nullptr;
  TDBEdit* edNume = nullptr;
  TDBEdit* edLot = nullptr;
  QComboBox* cbDistinctLot = nullptr;
  TIB_norvaDateEdit* deDataNasterii = nullptr;
  QComboBox* cbTypeOf = nullptr;
  QToolButton* sbChangeType = nullptr;
  QComboBox* cbLotFurajare = nullptr;
  QToolButton* sbAddLotFurajare = nullptr;
  QLabel* lMama = nullptr;
  QLabel* lTata = nullptr;
  QLabel* lRasa = nullptr;
  QToolButton* sbMama = nullptr;
  QToolButton* sbTata = nullptr;
  QToolButton* sbRasa = nullptr;
  QCheckBox* ckIntarcat = nullptr;
  QCheckBox* ckReforma = nullptr;
  QLabel* lAtentieLength = nullptr;
  QFrame* pRegistru = nullptr;
  TIB_norvaDateEdit* deDataIntrare = nullptr;
  QComboBox* cbTipIntrare = nullptr;
  TDBEdit* edDocumentIntrare = nullptr;
  TDBEdit* edExploatatieProvenienta = nullptr;
  TDBEdit* edObservatiiRegistru = nullptr;
  QPushButton* btnSalvare = nullptr;
  QPushButton* btnAbandon = nullptr;

 private:
  void OpenProprietari(const std::string& aExtraLine);
  void ShowParinti();
  void ShowRasa();
  void OpenLoturiFurajare(int aLocateID);
  void FillDistinctLot();
  void BeforePost();
  void AddNote(const std::string& aText);
  std::string CodByIDGlobal(const std::string& aIDGlobal);
  std::string mCodAnimal, mMatricol, mNumarRU, mLot, mNume, mIDGlobalMama, mIDGlobalTata;
  int mTypeOf = 0, mIDProprietar = 0, mIsIntarcat = 0, mIsReforma = 0;
  TDateTime mDataNasterii = 0;
  bool fFilling = false;
};

}  // namespace bovaris
