// Feed transformations (productions of rations of a validated recipe) and
// the actual feeding days: headless lists and commands, the list windows
// TfrmTransformariFuraje and TfrmFurajareAnimale and the input window
// TfrmInsertTransformare.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"
#include "desktop/shell/framework/frm_master.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace bovaris {

class TnorvaDateEdit;

// One row of a simple list: its ID, date and up to three texts.
struct TFeedListRow {
  int id = 0;
  TDateTime date = 0;
  std::string text1, text2, text3;
  double qty = 0;
};

// Transformations between two dates (the end to the last second of its day)
// with the produced product (kind 1) and the consumed ingredients (kind 2).
class TdmTransformariFuraje {
 public:
  explicit TdmTransformariFuraje(TIB_Connection& aConnection);
  ~TdmTransformariFuraje();
  void OpenRefresh(int aLocateID, TDateTime aBegin, TDateTime aEnd);
  void Refresh(int aLocateID) { OpenRefresh(aLocateID, fBegin, fEnd); }
  void SetCurrent(int aIndex);
  const std::vector<TFeedListRow>& Rows() const { return fRows; }
  // Items: text1 product, text2 code, text3 unit, qty.
  const std::vector<TFeedListRow>& Produced() const { return fProduced; }
  const std::vector<TFeedListRow>& Consumed() const { return fConsumed; }
  int CurrentIndex() const { return fCurrent; }
  int GetID() const { return fCurrent >= 0 ? fRows[static_cast<std::size_t>(fCurrent)].id : -1; }

  // "Adauga" is role below 4, "Sterge" role below 3 (service login all).
  // Deletes the current transformation after the confirmation; true when deleted.
  bool Delete();

 private:
  std::vector<TFeedListRow> Items(int aKind);
  TIB_Transaction fRead;
  std::vector<TFeedListRow> fRows, fProduced, fConsumed;
  int fCurrent = -1;
  TDateTime fBegin = 0, fEnd = 0;
};

// Feeding days between two dates (oldest first), the recipes fed on the
// current day and the animals of the current recipe.
class TdmFurajareAnimale {
 public:
  explicit TdmFurajareAnimale(TIB_Connection& aConnection);
  ~TdmFurajareAnimale();
  void OpenRefresh(int aLocateID, TDateTime aBegin, TDateTime aEnd);
  void Refresh(int aLocateID) { OpenRefresh(aLocateID, fBegin, fEnd); }
  void SetCurrent(int aIndex);
  void SetCurrentItem(int aIndex);
  const std::vector<TFeedListRow>& Days() const { return fDays; }
  // text1: the recipe's product.
  const std::vector<TFeedListRow>& Items() const { return fItems; }
  // text1 COD_ANIMAL, text2 MATRICOL, text3 NUMAR.
  const std::vector<TFeedListRow>& Animals() const { return fAnimals; }
  int CurrentIndex() const { return fCurrent; }
  int CurrentItemIndex() const { return fCurrentItem; }
  int GetID() const { return fCurrent >= 0 ? fDays[static_cast<std::size_t>(fCurrent)].id : -1; }
  int GetIDITEM() const { return fCurrentItem >= 0 ? fItems[static_cast<std::size_t>(fCurrentItem)].id : -1; }

  // "Sterge" (role below 3, service login all): the day with its items and
  // animals after the confirmation; its consumption returns to the stock.
  bool Delete();

 private:
  void LoadItems();
  void LoadAnimals();
  TIB_Transaction fRead;
  std::vector<TFeedListRow> fDays, fItems, fAnimals;
  int fCurrent = -1, fCurrentItem = -1;
  TDateTime fBegin = 0, fEnd = 0;
};

class TfrmInsertTransformare : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmInsertTransformare(QWidget* aParent = nullptr);
  void Setup();
  int GetResultID() const { return fResultID; }
  // The "Salvare" button: checks, records, closes with OK.
  void Salvare();

  QComboBox* cbReteta = nullptr;
  QSpinBox* seRatii = nullptr;
  QPushButton* btnSalvare = nullptr;
  QPushButton* btnAbandon = nullptr;

 private:
  int fResultID = -1;
};

class TfrmTransformariFuraje : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  TfrmTransformariFuraje();
  ~TfrmTransformariFuraje() override;
  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;
  TdmTransformariFuraje& Module() { return *fModule; }

  TnorvaDateEdit *deBegin = nullptr, *deEnd = nullptr;
  QTableWidget *gridTransformari = nullptr, *gridProdus = nullptr, *gridMateriiPrime = nullptr;
  QLabel *lDataTransformare = nullptr, *lPosition = nullptr;
  QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnReport = nullptr;

 private:
  void Show();
  std::unique_ptr<TdmTransformariFuraje> fModule;
  bool fFilling = false;
};

class TfrmFurajareAnimale : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  TfrmFurajareAnimale();
  ~TfrmFurajareAnimale() override;
  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;
  TdmFurajareAnimale& Module() { return *fModule; }

  TnorvaDateEdit *deBegin = nullptr, *deEnd = nullptr;
  QTableWidget *gridZile = nullptr, *gridRetete = nullptr, *gridAnimale = nullptr;
  QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr;

 private:
  void Show();
  void ShowAnimals();
  std::unique_ptr<TdmFurajareAnimale> fModule;
  bool fFilling = false;
};

void RegisterFeedDailyWindows();

}  // namespace bovaris
