/*
 * Links option values to dialog controls and fills the combo boxes of coded values. Loading walks
 * a widget tree and uses each control's tag as its option number, and saving writes one control
 * back under its tag or a given one. The combo functions share Fill, which stores the code as item
 * data, so captions can change without touching saved codes.
 */
#include "desktop/management/lists/option_controls.h"

#include <utility>
#include <vector>

#include "desktop/management/declarations/management_declarations.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

void LoadControlsFromOptions(TUniversalQuery& aOptions, QWidget* aStart) {
  if (!aStart) return;
  for (QObject* child : aStart->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // Children also include layouts and other objects that are not widgets.
    if (!w) continue;
    // A container is only descended into; its own tag is never looked at.
    if (IsContainerComponent(w)) {
      LoadControlsFromOptions(aOptions, w);
      continue;
    }
    const int tag = ControlTag(w);
    if (tag > 100) SetControlValue(w, GetOptionManagementValue(aOptions, tag));
  }
}

void SaveControlOptionManagement(TRemoteDBDatabase* aDatabase, QWidget* aControl) {
  const int tag = ControlTag(aControl);
  if (tag > 100) SaveOptionManagementOnDatabase(aDatabase, tag, GetControlValue(aControl));
}

// The tag comes from the caller here, not from the control. Without a parent form the value is
// saved under an empty window name.
void SaveUserOptionControl(TRemoteDBDatabase* aDatabase, int aTag, QWidget* aControl) {
  QWidget* form = FindParentForm(aControl);
  SaveUserOptionValue(aDatabase, aTag, form ? form->objectName().toStdString() : std::string(),
                      GetControlValue(aControl));
}

void SelectComboItemByID(QComboBox* aCombo, int aCode) {
  if (!aCombo || aCode < 0) return;
  // findData gives -1 for an unknown code, and index -1 clears the selection.
  aCombo->setCurrentIndex(aCombo->findData(aCode));
}

namespace {
void Fill(QWidget* aControl, const std::vector<std::pair<int, std::string>>& aItems, int aCode) {
  auto* combo = qobject_cast<QComboBox*>(aControl);
  if (!combo || combo->isEditable()) return;
  combo->clear();
  for (const auto& [code, caption] : aItems) combo->addItem(QString::fromStdString(caption), code);
  // With a negative code the first item stays selected, because Qt selects it when items enter an
  // empty list.
  SelectComboItemByID(combo, aCode);
}
}  // namespace

void FillComboPRODUCT_CATEGORY(QWidget* aCombo, int aCode) {
  Fill(aCombo,
       {{0, "fara categorie"},
        {1, GetPRODUCT_CATEGORYName(1)},
        {2, GetPRODUCT_CATEGORYName(2)},
        {3, GetPRODUCT_CATEGORYName(3)}},
       aCode);
}
// There is no item for 0 here, so passing 0 leaves the combo without a selection.
void FillComboPRODUCT_TYPEOF(QWidget* aCombo, int aCode) {
  Fill(aCombo, {{1, "Marfa"}, {2, "Servicii"}}, aCode);
}
void FillComboPRICE_TYPEOF(QWidget* aCombo, int aCode) {
  Fill(aCombo, {{1, GetPRICE_TYPEOFName(1)}, {2, GetPRICE_TYPEOFName(2)}}, aCode);
}
void FillComboDISCOUNT_TYPEOF(QWidget* aCombo, int aCode) {
  Fill(aCombo,
       {{0, GetDISCOUNT_TYPEOFName(0)}, {1, GetDISCOUNT_TYPEOFName(1)}, {2, GetDISCOUNT_TYPEOFName(2)}},
       aCode);
}
void FillComboDocumentType(QWidget* aCombo, int aCode) {
  std::vector<std::pair<int, std::string>> items;
  for (TDOCUMENT_TYPEOF c : DocumentTypeCodes()) items.emplace_back(c, GetDocumentTypeName(c));
  Fill(aCombo, items, aCode);
}
void FillComboEXT_DOC_TYPEOF(QWidget* aCombo, int aCode) {
  Fill(aCombo, {{1, GetEXT_DOC_TYPEOFName(1)}, {2, GetEXT_DOC_TYPEOFName(2)}}, aCode);
}

}  // namespace bovaris
