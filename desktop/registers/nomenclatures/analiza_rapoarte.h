// The economic analysis and advanced reports windows: framework windows
// with no content yet.
#pragma once

#include "desktop/shell/framework/frm_master.h"

namespace bovaris {

class TfrmAnalizaEconomica : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  TfrmAnalizaEconomica();
};

class TfrmRapoarteAvansate : public TfrmMasterBovaris {
  Q_OBJECT
 public:
  TfrmRapoarteAvansate();
};

// Opens the advanced reports window (no menu entry reaches it).
TfrmMaster* ShowRapoarteAvansate();

}  // namespace bovaris
