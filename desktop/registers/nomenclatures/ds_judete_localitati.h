// A new county or locality while synchronisation is on: written on the farm's
// main server first, then copied into the local database. Insert only;
// editing and deleting stay local.
#pragma once

#include <QLineEdit>
#include <memory>
#include <string>

#include "desktop/shell/framework/frm_custom_datasnap_modify.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {

inline constexpr const char* kJudetExistaPeServer =
    "Salvare Imposibila!\r\nAcesta denumire de judet exista deja pe server!\r\nEfectuati o sincronizare "
    "pentru a "
    "prelua acest judet.";
inline constexpr const char* kLocalitateExistaPeServer =
    "Salvare Imposibila!\r\nAcesta denumire de localitate exista deja pe server!\r\nEfectuati o sincronizare "
    "pentru "
    "a prelua acesta localitate.";

class TfrmDSJudeteModify : public TfrmCustomDataSnapModify {
  Q_OBJECT
 public:
  explicit TfrmDSJudeteModify(QWidget* aParent = nullptr,
                              std::unique_ptr<IRemoteRecordAccess> aRemote = nullptr);
  bool Validate() override;
  bool Save() override;
  bool CopyRecord() override;

  QLineEdit* edName = nullptr;
  QLineEdit* edCod = nullptr;
};

class TfrmDSLocalitatiModify : public TfrmCustomDataSnapModify {
  Q_OBJECT
 public:
  explicit TfrmDSLocalitatiModify(QWidget* aParent = nullptr,
                                  std::unique_ptr<IRemoteRecordAccess> aRemote = nullptr);
  ~TfrmDSLocalitatiModify() override;
  bool Validate() override;
  bool Save() override;
  bool CopyRecord() override;
  // The IDGLOBAL of the county chosen in the lookup.
  std::string GetJudetCodGlobal();

  TIB_Query qJudete;
  TDataSource* dsJudete = nullptr;
  TIB_NorvaLookupCombo* iblcJudet = nullptr;
  QLineEdit* edNume = nullptr;
};

// Registers both dialogs' openers (insert state; the new local ID goes back
// to the opener).
void RegisterDSJudeteLocalitati();

}  // namespace bovaris
