// Counties, localities, owner classifications (under their groupings, with
// the groupings editor), affliction and medicine classifications: the hard
// delete pattern. With synchronisation on, a new county or locality is
// created on the server first through the remote dialogs registered under
// kDSJudeteModify / kDSLocalitatiModify; without them "Adauga" of the two
// windows is disabled and the warning label says why.
#pragma once

#include <QComboBox>
#include <QDialog>

#include "desktop/registers/nomenclatures/nomenclature_dialog.h"
#include "desktop/registers/nomenclatures/nomenclature_window.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

inline constexpr const char* kDSJudeteModify = "TfrmDSJudeteModify";
inline constexpr const char* kDSLocalitatiModify = "TfrmDSLocalitatiModify";
inline constexpr const char* kAdaugareDoarConectat =
    "Atentie! Adaugarea de inregistrari se poate face numai conectat la internet";

// The record of a new county or locality sent to the server by the remote
// dialogs, members in order: "TABLE_NAME", "IDGLOBAL", ("JUDET_IDGLOBAL"),
// "NUME" (its first 20 characters), ("COD", its first 2 characters, as
// typed), "ISDIRTY" 1, "REC_VERSION" 0.
std::string JudetServerRecord(const std::string& aIDGlobal, const std::string& aNume,
                              const std::string& aCod);
std::string LocalitateServerRecord(const std::string& aIDGlobal, const std::string& aJudetIDGlobal,
                                   const std::string& aNume);

TNomenclatureDef JudeteDef();
TNomenclatureDef LocalitatiDef();
TNomenclatureDef ClasificareDef();
TNomenclatureDef ClasificareAfectiuniDef();
TNomenclatureDef ClasificareMedicamenteDef();
TDialogDef JudeteModifyDef();
TDialogDef LocalitatiModifyDef();
TDialogDef ClasificareModifyDef();
TDialogDef ClasificareAfectiuniModifyDef();
TDialogDef ClasificareMedicamenteModifyDef();

// Counties and localities: "Adauga" goes to the remote dialog while
// synchronisation is on.
class TdmJudeteLocalitati : public TdmNomenclature {
 public:
  TdmJudeteLocalitati(TNomenclatureDef aDef, std::string aRemoteDialog);
  const std::string& RemoteDialog() const { return fRemoteDialog; }

 protected:
  bool OpenDialog(bool aEdit, int& aID) override;

 private:
  std::string fRemoteDialog;
};

class TfrmJudeteLocalitati : public TfrmNomenclature {
  Q_OBJECT
 public:
  TfrmJudeteLocalitati(TNomenclatureDef aDef, std::string aRemoteDialog);
  void HideNoRightPages() override;
  QLabel* lAtentie = nullptr;
};

// Owner classifications of the grouping chosen above the grid.
class TfrmClasificare : public TfrmNomenclature {
  Q_OBJECT
 public:
  TfrmClasificare();
  ~TfrmClasificare() override;
  void Setup() override;
  QComboBox* iblcGrupare = nullptr;
};

// "Definire Grupari": the groupings' names edited in place.
class TfrmClasificareMasterModify : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmClasificareMasterModify(QWidget* aParent = nullptr);
  ~TfrmClasificareMasterModify() override;
  void sbtnSaveClick();
  void sbtnCancelClick();

  TIB_Transaction ibtLocal;
  TIB_Query qLocal;
  TDataSource* dsLocal = nullptr;
  TDBGrid* ibgMain = nullptr;
};

}  // namespace bovaris
