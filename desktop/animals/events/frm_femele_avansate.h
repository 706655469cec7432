// The female's advanced details inside the register (TfrmFemeleAvansate):
// her best lactation and lifetime totals, typed by hand or taken from the
// local COP records, and the dialog that edits them.
#pragma once

#include <QWidget>
#include <array>

#include "core/database/ib_obj_components.h"
#include "desktop/animals/events/frm_master_event_modify.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace bovaris {

class TdmAnimale;
class TDBCheckBox;
class TDBEdit;

// The twelve values, in display order: best lactation, then totals.
inline constexpr std::array<const char*, 12> kDetaliiFemeleColumns = {
    "HLINDEX",    "HLLAPTE",      "HLGRASIME",           "HLGRASIMEPROCENT", "HLPROTEINE",
    "HLPROTEINEPROCENT", "NRLACTATII", "TOTALLAPTE", "TOTALGRASIME", "TOTALGRASIMEPROCENT",
    "TOTALPROTEINE", "TOTALPROTEINEPROCENT"};

class TfrmDetaliiFemeleAvansatModify : public TfrmMasterEventModify {
  Q_OBJECT
 public:
  explicit TfrmDetaliiFemeleAvansatModify(QWidget* aParent = nullptr);
  void Setup(int aTypeOf, int aID) override;
  bool Save() override;
  void ClearData() override;

  TDBCheckBox* cbCOP = nullptr;
  std::array<TDBEdit*, 12> edValues{};

 private:
  // The values are typed only while the COP box is clear.
  void ApplyCOP();
};

class TfrmFemeleAvansate : public QWidget {
  Q_OBJECT
 public:
  TfrmFemeleAvansate(TdmAnimale& aData, QWidget* aParent = nullptr);
  ~TfrmFemeleAvansate() override;
  void RefreshInfo();
  void ModificaDetaliiClick();

  std::array<QLabel*, 12> lValues{};
  QCheckBox* cbCOP = nullptr;
  QPushButton* btnModificaDetalii = nullptr;

  // Read committed and read-only, kept open: each reopen sees the latest commits.
  TIB_Transaction trRead;
  TIB_Query qDetalii;

 private:
  TdmAnimale& fData;
};

}  // namespace bovaris
