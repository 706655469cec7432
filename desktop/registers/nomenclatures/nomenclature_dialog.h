// The edit dialog of a nomenclature row, written once: the fields of a
// TDialogDef bound to the row of qLocal (edits, memos, check boxes and
// lookup combos with their "+"), the required-field checks in order, the
// insert defaults (ID from the table's generator, a new IDGLOBAL, ISDIRTY,
// ISSTANDARD 0, the grouping given by the opener) and the save: post,
// result ID, commit retaining; a failure is logged and passed on.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {

class TfrmNomenclatureModify;

enum class TFieldKind { Edit, Memo, Check, Lookup };

struct TDialogFieldDef {
  TDialogFieldDef(std::string aName, std::string aCaption, std::string aColumn,
                  TFieldKind aKind = TFieldKind::Edit)
      : name(std::move(aName)), caption(std::move(aCaption)), column(std::move(aColumn)), kind(aKind) {}
  std::string name;     // control name ("ibedDenumire")
  std::string caption;  // label
  std::string column;   // bound column of the row
  TFieldKind kind = TFieldKind::Edit;
  std::string requiredText;         // warning when the trimmed text is empty
  bool lockedWhenStandard = false;  // disabled when ISSTANDARD = 1
  bool hidden = false;
  bool upperCase = false;  // written in upper case before the post
  bool readOnly = false;
  // Lookup: the list (ID first) in the dialog's transaction, its shown field,
  // and the "+" opener (true with the new row's id).
  std::string lookupSQL;
  std::string lookupDisplay;
  std::function<bool(int&)> quickAdd;
};

struct TDialogDef {
  std::string dialogClass;
  std::string table;
  std::vector<TDialogFieldDef> fields;
  // The checks by control name, in order; empty: the fields' order.
  std::vector<std::string> checkOrder;
  // Insert state: the column given the opener's argument (the grouping).
  std::string masterColumn;
  bool hasIsStandard = false;
  bool editOnly = false;
  // A further check after the required fields.
  std::function<bool(TfrmNomenclatureModify&)> validate;
  // Just before the post.
  std::function<void(TfrmNomenclatureModify&)> beforePost;
  int width = 460;
};

class TfrmNomenclatureModify : public TfrmCustomModifyBovaris {
  Q_OBJECT
 public:
  TfrmNomenclatureModify(TDialogDef aDef, int aArgument, QWidget* aParent = nullptr);
  ~TfrmNomenclatureModify() override;

  void Setup(int aTypeOf, int aID) override;
  bool Validate() override;
  bool Save() override;
  bool Cancel() override;

  const TDialogDef& Def() const { return fDef; }
  // The control of a field by its name, or null.
  QWidget* Control(const std::string& aName) const;
  template <class T>
  T* ControlAs(const std::string& aName) const {
    return qobject_cast<T*>(Control(aName));
  }
  // The list query behind a lookup.
  TIB_Query* LookupQuery(const std::string& aName) const;
  // Reopens a lookup's list and chooses aID in it (the "+" after OK).
  void ReloadLookup(const std::string& aName, int aID);
  QToolButton* AddButton(const std::string& aName) const;
  // The opener's argument (the grouping of a new owner classification).
  int fIDMaster = 0;

 private:
  struct TLookup {
    std::unique_ptr<TIB_Query> query;
    TDataSource* source = nullptr;
    QToolButton* add = nullptr;
  };
  QString ControlText(const TDialogFieldDef& aField) const;
  // The lookup shows its display field (its column is found once the list is open).
  void ShowLookupField(const std::string& aName);
  TDialogDef fDef;
  std::map<std::string, QWidget*> fControls;
  std::map<std::string, TLookup> fLookups;
};

// The opener of a dialog of the definition for the modal-opener registry
// and the quick-add registry.
std::unique_ptr<TfrmCustomModify> CreateNomenclatureDialog(const TDialogDef& aDef, int aArgument,
                                                           QWidget* aParent = nullptr);
// Creates a register dialog for the opener's argument.
using TDialogFactory = std::function<std::unique_ptr<TfrmCustomModify>(int aArgument, QWidget* aParent)>;
// Registers the dialog in ModalOpeners() (aArgs.edit chooses the state; the
// saved id goes back in aArgs.id) and, when asked, as a quick-add dialog.
void RegisterDialog(const std::string& aDialogClass, TDialogFactory aFactory, bool aQuickAdd);
void RegisterNomenclatureDialog(const TDialogDef& aDef, bool aQuickAdd);
// A dialog of the registry, created and set up, run by RunRegisterDialog.
int OpenCustomModify(TfrmCustomModify& aDialog, TModalOpenArgs& aArgs);

}  // namespace bovaris
