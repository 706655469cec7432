// Bulls and their semen stock: the headless list module and commands
// (TdmTauri, TBullCommands), the list window TfrmTauri and the dialog of a
// bull's own data TfrmTauriModify. The bull's animal is edited by the
// primary animal data dialog, opened by class name through ModalOpeners().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/frm_master.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace bovaris {

class TDBEdit;

struct TBullRow {
  int id = 0, idAnimal = 0, typeOf = 0, orderIndex = 0;
  std::string matricol, codAnimal, nume, otherInfo, rasa;
  bool active = true;
  bool hasStock = false;  // a STOCURI_TAUR row exists
  int stoc = 0;
};

struct TMatingRow {
  int id = 0;
  std::string fullCod, dataMontei, fullProprietar;
  int numarMonta = 0;
};

class TdmTauri {
 public:
  explicit TdmTauri(TIB_Connection& aConnection);
  ~TdmTauri();

  // aActive: 0 all, 1 active, 2 inactive; aOrder 0-7; selects the bull of
  // the animal aIDAnimal.
  void OpenRefresh(int aActive, int aOrder, int aIDAnimal);
  void Refresh() { OpenRefresh(fActive, fOrder, GetIDAnimal()); }
  void RefreshSelecting(int aIDAnimal) { OpenRefresh(fActive, fOrder, aIDAnimal); }
  static std::string GetOrderByClause(int aOrder);
  void OpenRefreshMonte();
  void SetCurrent(int aIndex);
  // Selects the bull by TAURI.ID.
  void Locate(int aID);

  const std::vector<TBullRow>& Rows() const { return fRows; }
  const std::vector<TMatingRow>& Monte() const { return fMonte; }
  int CurrentIndex() const { return fCurrent; }
  const TBullRow* Current() const {
    return fCurrent >= 0 ? &fRows[static_cast<std::size_t>(fCurrent)] : nullptr;
  }
  bool IsOpen() const { return fOpen; }

  int GetID() const { return Current() ? Current()->id : -1; }
  int GetIDAnimal() const { return Current() ? Current()->idAnimal : -1; }
  bool IsActiv() const { return Current() && Current()->active; }
  int GetStoc() const { return Current() ? Current()->stoc : 0; }
  std::string GetStergereCaption() const;

  // Swap the importance with the neighbour in the display order; nothing at
  // the first (up) or last (down) row.
  void MoveRecordUp() { Swap(-1); }
  void MoveRecordDown() { Swap(1); }
  // Every bull's importance becomes its stock, in one transaction.
  void RenumeroteazaDupaStoc();

 private:
  void Swap(int aDirection);
  TIB_Transaction fRead;
  TIB_Transaction tbReordonare;
  std::vector<TBullRow> fRows;
  std::vector<TMatingRow> fMonte;
  int fCurrent = -1, fActive = 1, fOrder = 0;
  bool fOpen = false;
};

class IBullDialogs {
 public:
  virtual ~IBullDialogs() = default;
  // The primary animal data dialog in bull mode: answers the animal's ID, or -1.
  virtual int EditAnimal(bool aInsert, int aIDAnimal) = 0;
  // The bull's own data: answers the TAURI.ID saved, or -1.
  virtual int EditTaur(int aID) = 0;
};

// Rights: role below 4 adds and changes (moves, renumbering and the stock
// recompute included), below 3 inactivates, reactivates and deletes; the
// service login all. Each answers whether data changed.
class TBullCommands {
 public:
  TBullCommands(TdmTauri& aModule, IBullDialogs& aDialogs);
  bool Add();
  bool Edit();
  bool ModificaInformatii();
  bool Inactivare();
  bool Reactivare();
  bool MutaSus();
  bool MutaJos();
  bool Reordonare();
  bool RecalculareStoc();

 private:
  bool Order(void (TdmTauri::*aChange)());
  TdmTauri& fModule;
  IBullDialogs& fDialogs;
};

class TfrmTauri : public TfrmMasterBovaris, public IBullDialogs {
  Q_OBJECT
 public:
  TfrmTauri();
  ~TfrmTauri() override;
  void Setup() override;
  void HideNoRightPages() override;
  void Refresh() override;
  int EditAnimal(bool aInsert, int aIDAnimal) override;
  int EditTaur(int aID) override;

  TdmTauri& Module() { return *fModule; }
  TBullCommands& Commands() { return *fCommands; }

  QTableWidget* gridTauri = nullptr;
  QTableWidget* gridMonte = nullptr;
  QLabel *lPosition = nullptr, *lMonte = nullptr, *lStocCaption = nullptr, *lStoc = nullptr;
  QRadioButton *rbToti = nullptr, *rbActivi = nullptr, *rbInactivi = nullptr;
  QComboBox* cbOrdonare = nullptr;
  QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnInformatii = nullptr, *btnInactivare = nullptr,
              *btnReactivare = nullptr, *btnSus = nullptr, *btnJos = nullptr, *btnReordonare = nullptr,
              *btnRecalculare = nullptr;
  QPushButton *btnRaportMonte = nullptr, *btnFisaDepozit = nullptr, *btnRaportStoc = nullptr,
              *btnFisaAchizitie = nullptr;

 private:
  int Selection() const;
  void Run(bool (TBullCommands::*aCommand)());
  void ShowBulls();
  void SetInterface();
  std::unique_ptr<TdmTauri> fModule;
  std::unique_ptr<TBullCommands> fCommands;
  bool fFilling = false;
};

class TfrmTauriModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmTauriModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Validate() override { return true; }
  bool Save() override;
  bool Cancel() override;
  bool NeedToSave() override;

  TDBEdit *edAlteInformatii = nullptr, *edImportanta = nullptr;
  QRadioButton *rbInsamantare = nullptr, *rbMonta = nullptr;

 private:
  void ApplyControls();
};

// Registers the bulls window, the bull dialog and the bulls' quick-add
// opener (a new bull through the primary animal data dialog, answering its
// TAURI.ID).
void RegisterBullWindows();

}  // namespace bovaris
