// TdmProprietari: the owners' list with its activity, letter and text
// filters, the initial letters of the listed names and the billing details
// of the current owner. Scrolling the list makes its owner the session's
// current owner (the farm selector).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/shell/framework/dm_master.h"

namespace bovaris {

inline constexpr const char* kProprietarGenericIDGLOBAL = "PROPRIETAR_GENERIC_12345";

class TdmProprietari : public TdmMasterBovaris {
  Q_OBJECT
 public:
  explicit TdmProprietari(QObject* aParent = nullptr);
  ~TdmProprietari() override;

  void Setup(QWidget* aSender) override;

  // aActive 0 all, 1 active, 2 inactive; filterString: the tab's letter
  // ("Toti" for no letter condition); fullFilterString: contained in the name
  // as typed (no condition when blank). Positions on LocateID when listed.
  void OpenRefreshProprietari(int aActive, const std::string& filterString, const std::string& fullFilterString,
                              int LocateID);
  // The initial letters (upper-cased by the database) of the names that the
  // activity and text filters keep, in order.
  std::vector<std::string> OpenRefreshHeader(int aActive, const std::string& aFilterText);
  // The billing details of the current owner, when the extended details are in use.
  void OpenRefreshDetails();

  int GetIDProprietar();
  bool IsActiv();
  bool IsGeneric();
  std::string GetStergereCaption();

  // Called after every scroll of the list, before the session is updated.
  std::function<void()> OnAfterScroll;

  TIB_Query qProprietari;
  TIB_Query qGetHeader;
  TIB_Query qProprietariDetails;

 private:
  void AfterScroll();
  int fListener = 0;
  bool fInScroll = false;
};

}  // namespace bovaris
