// TfrmProprietariModify: adds or edits one owner: locality, name, holding
// code (unique among owners whatever the case), phones, address, other
// information, the report flag and the classifications of the levels in use.
#pragma once

#include <array>

#include "desktop/shell/framework/frm_custom_modify.h"

class QCheckBox;
class QFrame;
class QLabel;
class QToolButton;

namespace bovaris {

class TDataSource;
class TDBEdit;
class TDBMemo;
class TIB_NorvaLookupCombo;

class TfrmProprietariModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  explicit TfrmProprietariModify(QWidget* aParent = nullptr);
  ~TfrmProprietariModify() override;

  // 4 edit the owner aID, 5 insert (aID -1).
  void Setup(int aTypeOf, int aID) override;
  bool Save() override;
  bool Cancel() override;
  bool Validate() override;

  // "+" beside the locality and beside a classification level (1..3).
  void AddLocalitateClick();
  void AddClasificareClick(int aLevel);

  // Lookup combos over their lists, with the type-ahead search.
  TIB_NorvaLookupCombo* cbLocalitate = nullptr;
  QToolButton* sbAddLocalitate = nullptr;
  TDBEdit* edDenumire = nullptr;
  TDBEdit* edCodExploatatie = nullptr;
  TDBEdit* edTelefon1 = nullptr;
  TDBEdit* edTelefon2 = nullptr;
  TDBMemo* edAdresa = nullptr;
  TDBMemo* edOtherInfo = nullptr;
  QCheckBox* ckIsCheckRaport = nullptr;
  std::array<QFrame*, 3> pClasificare{};
  std::array<QLabel*, 3> lClasificare{};
  std::array<TIB_NorvaLookupCombo*, 3> cbClasificare{};
  std::array<QToolButton*, 3> sbAddClasificare{};

 private:
  void OpenLocalitati(int aLocateID);
  void OpenClasificare(int aLevel, int aLocateID);
  void ComboChanged();
  void WriteCombos();
  TIB_Query qLocalitati;
  std::array<TIB_Query, 3> qClasificare;
  TDataSource* dsLocalitati = nullptr;
  std::array<TDataSource*, 3> dsClasificare{};
  bool fFilling = false;
};

}  // namespace bovaris
