// TdmAnimale: the queries of the animal register: the current owner's
// animals with the category and state filters, the selected animal's base
// details, history, health record, weighings, notes, harem stays,
// associated bulls and its four-generation pedigree, with their display
// columns.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/database/ib_obj_components.h"
#include "desktop/shell/framework/dm_master.h"

namespace bovaris {

struct TAnimaleFilter {
  int IsActiv = 0;       // 0 all, 1 active, 2 inactive; other values keep the condition
  int TypeOfAnimal = 0;  // 0 all, 1..5 the category; other values keep the condition
};

// One ancestor box of the pedigree page.
struct TPedigreeLabel {
  std::string name;  // "lPedigreeM", "lPedigreeTT", ...
  std::string caption;
  int tag = 0;  // the ancestor's ID, 0 when missing
};

class TdmAnimale : public TdmMasterBovaris {
  Q_OBJECT
 public:
  explicit TdmAnimale(QObject* aParent = nullptr);
  ~TdmAnimale() override;

  void OpenRefresh(TAnimaleFilter workFilter, bool ForceOpen, int LocateID);
  void CloseFilter();
  // Moves to the first animal whose MATRICOL is aValue; false (with the
  // information box) when none.
  bool SearchByField(const std::string& aValue);
  void OpenRefreshDetaliiBaza();
  void OpenRefreshEvents();
  void OpenRefreshAfectiuni(int aLocateID, int aTypeOfEvent);
  void OpenRefreshFacturaByLink(int aIDAAT, int& aIDFactura);
  void OpenRefreshGreutati(int aID);
  // 0 date descending, 1 ascending, 2 and 3 descending; others keep the order.
  void OpenRefreshInfoLibere(int aTypeOfOrdonare, int aLocateID);
  void OpenRefreshMiscariHarem();
  void OpenRefreshTauriAsociati();
  void OpenRefreshPedigreeDetails();
  // 0 history, 1 pedigree, 2 harem stays.
  void SetupDetaliiAvansate(int mTypeOfDetalii);
  void SetAfectiuneFieldsVisible();

  int GetID();
  int GetTypeOf();
  std::string GetCOD_ANIMAL();
  bool IsActiv();
  bool IsReforma();
  std::string GetStergereCaption();
  int GetIDEvent();
  int GetEventTypeOf();
  int GetIDGreutate();
  int GetIDInfoLiber();
  int GetIDMiscareLotHarem();
  int GetIDAA();
  int GetIDAATD();
  int GetIDAATM();
  int GetISFIRSTRECORD();

  const std::array<TPedigreeLabel, 14>& Pedigree() const { return fPedigree; }
  const TPedigreeLabel* PedigreeLabel(const std::string& aName) const;

  // The window's hooks: after a scroll of the list (SetRecCount and
  // SetInterface), whether its right panel is open and which page it shows.
  std::function<void()> OnAfterScroll;
  std::function<bool()> IsShowEvents;
  std::function<int()> ActiveDetaliiAvansate;
  std::function<void()> OnAfectiuniScroll;
  // Called with the pedigree after it is filled.
  std::function<void()> OnPedigree;

  TIB_Transaction ibtrDeleteLocal;
  TIB_Transaction ibtrUpdateOperatorMonta;
  TIB_Query qMain, qDetaliiBaza, qGetInfoLibere, qEventsAfectiuniTratamente, qEventsAfectiuni, qEventsTratamente,
      qFacturaTratament, qChangeOperatorMonta, qGreutati, qEvents, qMiscariHarem, qEventRapel, qGetTauriAsociati;

 private:
  void ReopenFor(TIB_Query& aQuery, const std::string& aParam, int aValue);
  void MainAfterScroll();
  std::array<TPedigreeLabel, 14> fPedigree;
  bool fIsMultiOperator = false;
  int fMainListener = 0, fAfectiuniListener = 0;
};

}  // namespace bovaris
