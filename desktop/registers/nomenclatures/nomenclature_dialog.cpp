/*
 * Builds, fills, checks and saves an edit dialog from a TDialogDef, and registers such dialogs
 * with their openers. The constructor creates the bound controls without opening any data; Setup
 * then restarts the transaction, opens the lookup lists and puts the row of qLocal in edit or
 * insert state. Validate checks what the controls show, and Save moves it to the row, normalises
 * it, posts and commits. The lookup lists share the dialog's transaction and connection with each
 * other. An opener creates a new dialog on each call, sets it up, runs it and hands back the saved
 * ID.
 */
#include "desktop/registers/nomenclatures/nomenclature_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/quick_add.h"

namespace bovaris {

TfrmNomenclatureModify::TfrmNomenclatureModify(TDialogDef aDef, int aArgument, QWidget* aParent)
    : TfrmCustomModifyBovaris(aParent), fIDMaster(aArgument), fDef(std::move(aDef)) {
  setObjectName(QString::fromStdString(fDef.dialogClass));
  for (const TDialogFieldDef& f : fDef.fields) {
    QWidget* control = nullptr;
    // Stays null unless the control shares its line with a "+" button; the form then receives this
    // container instead of the control, and labels are looked up by it.
    QWidget* row = nullptr;
    switch (f.kind) {
      case TFieldKind::Edit: {
        auto* edit = new TDBEdit(pClient);
        edit->SetDataSource(dsLocal);
        edit->SetDataField(f.column);
        edit->setReadOnly(f.readOnly);
        control = edit;
        break;
      }
      case TFieldKind::Memo: {
        auto* memo = new TDBMemo(pClient);
        memo->SetDataSource(dsLocal);
        memo->SetDataField(f.column);
        memo->setMinimumHeight(70);
        control = memo;
        break;
      }
      case TFieldKind::Check: {
        auto* check = new TDBCheckBox(pClient);
        check->setText(QString::fromStdString(f.caption));
        check->SetDataSource(dsLocal);
        check->SetDataField(f.column);
        control = check;
        break;
      }
      case TFieldKind::Lookup: {
        TLookup lookup;
        lookup.query = std::make_unique<TIB_Query>();
        lookup.query->SetIB_Connection(qLocal.IB_Connection());
        // The list runs in the dialog's own transaction, so Setup must restart that transaction
        // before it opens the list.
        lookup.query->SetIB_Transaction(&ibtLocal);
        lookup.query->SQL().SetText(f.lookupSQL);
        lookup.source = new TDataSource(lookup.query.get(), this);
        auto* combo = new TIB_NorvaLookupCombo(pClient);
        combo->SetDataSource(lookup.source);
        combo->SetDisplayField(f.lookupDisplay);
        combo->KeyField = "ID";
        // The combo has two bindings: its choices come from the lookup's query, while the chosen
        // ID goes to the field's column in the edited row.
        combo->SetKeySource(dsLocal);
        combo->SetKeyDataField(f.column);
        combo->SearchStringField = f.lookupDisplay;
        combo->SearchLabel = lSearchStr;
        combo->setMinimumWidth(220);
        control = combo;
        if (f.quickAdd) {
          row = new QWidget(pClient);
          auto* h = new QHBoxLayout(row);
          h->setContentsMargins(0, 0, 0, 0);
          h->addWidget(combo, 1);
          lookup.add = new QToolButton(row);
          lookup.add->setText(QStringLiteral("+"));
          lookup.add->setObjectName(QString::fromStdString("bbtnAdd" + f.name));
          h->addWidget(lookup.add);
          // Name and function are copied into the click handler, which runs long after the loop
          // variable is gone.
          const std::string name = f.name;
          auto quickAdd = f.quickAdd;
          connect(lookup.add, &QToolButton::clicked, this, [this, name, quickAdd] {
            int id = -1;
            // A cancelled addition, or one that leaves the ID at -1, changes neither the list nor
            // the row.
            if (quickAdd(id) && id > 0) ReloadLookup(name, id);
          });
        }
        fLookups.emplace(f.name, std::move(lookup));
        break;
      }
    }
    control->setObjectName(QString::fromStdString(f.name));
    fControls[f.name] = control;
    // A check box carries its caption as its own text, so its row gets no separate label.
    if (f.kind == TFieldKind::Check)
      ClientForm()->addRow(row ? row : control);
    else
      ClientForm()->addRow(QString::fromStdString(f.caption), row ? row : control);
    // A hidden field keeps its control and binding, so Save still handles its column.
    if (f.hidden) {
      control->setVisible(false);
      if (QWidget* label = ClientForm()->labelForField(row ? row : control)) label->setVisible(false);
    }
  }
  // The height grows with the number of fields: 11 fields give 120 + 34 * 11 = 494. Hidden fields
  // are counted too.
  resize(fDef.width, 120 + 34 * static_cast<int>(fDef.fields.size()));
}

// Each data source points at a query owned by fLookups. As a child of the dialog it would be
// deleted only after the members, when its query is already gone, so it is deleted here first.
TfrmNomenclatureModify::~TfrmNomenclatureModify() {
  for (auto& [name, lookup] : fLookups) {
    delete lookup.source;
    lookup.source = nullptr;
    lookup.query->Close();
  }
}

QWidget* TfrmNomenclatureModify::Control(const std::string& aName) const {
  const auto it = fControls.find(aName);
  return it == fControls.end() ? nullptr : it->second;
}

TIB_Query* TfrmNomenclatureModify::LookupQuery(const std::string& aName) const {
  const auto it = fLookups.find(aName);
  return it == fLookups.end() ? nullptr : it->second.query.get();
}

// Null for an unknown name and also for a lookup without a quickAdd.
QToolButton* TfrmNomenclatureModify::AddButton(const std::string& aName) const {
  const auto it = fLookups.find(aName);
  return it == fLookups.end() ? nullptr : it->second.add;
}

// The open list does not hold the new row, so it is read again before the ID is chosen. The ID
// goes into the edited row, and the list is then moved to the matching entry. A name that is not a
// lookup does nothing.
void TfrmNomenclatureModify::ReloadLookup(const std::string& aName, int aID) {
  TIB_Query* query = LookupQuery(aName);
  if (!query) return;
  query->Close();
  query->Open();
  ShowLookupField(aName);
  for (const TDialogFieldDef& f : fDef.fields)
    if (f.name == aName && qLocal.Active()) {
      // Writing the column needs an editable state, so a row that is merely being browsed is put
      // in edit first.
      if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) qLocal.Edit();
      qLocal.FieldByName(f.column).SetAsInteger(aID);
    }
  query->Locate("ID", TVariant(aID), 0);
}

void TfrmNomenclatureModify::ShowLookupField(const std::string& aName) {
  auto* combo = ControlAs<TIB_NorvaLookupCombo>(aName);
  for (const TDialogFieldDef& f : fDef.fields)
    if (combo && f.name == aName) combo->SetDisplayField(f.lookupDisplay);
}

// The base class call comes first, as fInternalState is relied on below. Throws in edit state when
// the row no longer exists; RegisterDialog turns that into a message and a rejected dialog.
void TfrmNomenclatureModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  for (auto& [name, lookup] : fLookups) {
    lookup.query->Open();
    ShowLookupField(name);
  }
  // On insert the opener passes -1 as the ID, so the query is meant to open empty and only supply
  // the columns for the new row.
  qLocal.SQL().SetText("SELECT * FROM " + fDef.table + " WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(aID);
  // The generator's name must follow the table's: MEDICAMENTE takes its IDs from MEDICAMENTE_GEN.
  qLocal.GeneratorLinks().SetText("ID=" + fDef.table + "_GEN");
  qLocal.Open();
  if (fInternalState == dssEdit) {
    if (qLocal.IsEmpty()) throw std::runtime_error(kNuEsteSelectataValida);
    qLocal.Edit();
    const bool standard = fDef.hasIsStandard && qLocal.FieldByName("ISSTANDARD").AsInteger() == 1;
    for (const TDialogFieldDef& f : fDef.fields)
      if (f.lockedWhenStandard) Control(f.name)->setEnabled(!standard);
  } else {
    qLocal.Insert();
    // IDGLOBAL and ISDIRTY are looked for first, so a table without them can use this dialog too.
    // ISSTANDARD has no such test and depends on hasIsStandard being right.
    if (qLocal.FindField("IDGLOBAL")) qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    if (qLocal.FindField("ISDIRTY")) qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
    if (fDef.hasIsStandard) qLocal.FieldByName("ISSTANDARD").SetAsInteger(0);
    if (!fDef.masterColumn.empty()) qLocal.FieldByName(fDef.masterColumn).SetAsInteger(fIDMaster);
    // New rows start with 0 in their check box columns instead of null.
    for (const TDialogFieldDef& f : fDef.fields)
      if (f.kind == TFieldKind::Check) qLocal.FieldByName(f.column).SetAsInteger(0);
  }
}

// Gives the text the required check looks at. A combo with nothing selected counts as empty, and
// so does a check box, so requiredText on a check box would refuse every save.
QString TfrmNomenclatureModify::ControlText(const TDialogFieldDef& aField) const {
  QWidget* control = Control(aField.name);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) return memo->toPlainText();
  if (auto* combo = qobject_cast<QComboBox*>(control))
    return combo->currentIndex() < 0 ? QString() : combo->currentText();
  return {};
}

// Stops at the first empty required field, warns and puts the focus there. The text is trimmed, so
// spaces alone count as empty. The definition's own check runs only once all of these have passed,
// and its absence counts as a pass.
bool TfrmNomenclatureModify::Validate() {
  // When checkOrder is given it must name each required field, because one left out of it is not
  // checked.
  std::vector<std::string> order = fDef.checkOrder;
  if (order.empty())
    for (const TDialogFieldDef& f : fDef.fields) order.push_back(f.name);
  for (const std::string& name : order)
    for (const TDialogFieldDef& f : fDef.fields) {
      if (f.name != name || f.requiredText.empty()) continue;
      if (ControlText(f).trimmed().isEmpty()) {
        ShowWarningMessage(f.requiredText);
        if (QWidget* control = Control(f.name)) control->setFocus();
        return false;
      }
    }
  return !fDef.validate || fDef.validate(*this);
}

bool TfrmNomenclatureModify::Save() {
  if (fInternalState != dssEdit && fInternalState != dssInsert) return false;
  try {
    // Brings what is still only in the controls into the row; the loop below and beforePost read
    // the columns, not the controls.
    dsLocal->UpdateRecord();
    for (const TDialogFieldDef& f : fDef.fields) {
      TIB_Column& field = qLocal.FieldByName(f.column);
      if (f.kind == TFieldKind::Check && field.IsNull()) field.SetAsInteger(0);
      // An ID below 1 means no choice. It becomes null, so that 0 or -1 is not stored as a
      // reference to another table.
      if (f.kind == TFieldKind::Lookup && !field.IsNull() && field.AsInteger() < 1) field.Clear();
      // Goes through QString so that letters outside ASCII, such as those with diacritics, are
      // raised as well.
      if (f.upperCase && !field.IsNull())
        field.SetAsString(QString::fromStdString(field.AsString()).toUpper().toStdString());
    }
    // Comes after the loop, so the hook sees the normalised values; what it writes itself is
    // posted as it stands.
    if (fDef.beforePost) fDef.beforePost(*this);
    // An inserted row already got its ISDIRTY in Setup; here an edited one is marked as changed.
    if (fInternalState == dssEdit && qLocal.FindField("ISDIRTY"))
      qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
    qLocal.Post();
    fResultID = qLocal.FieldByName("ID").AsInteger();
    // Retaining keeps the transaction's context, so the queries opened in it are not closed by the
    // commit.
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    if (IMessageBoxes* messages = ShellServices().messages) messages->WriteErrorLogFile(e.what());
    // Passed on after logging, so the caller learns that nothing was committed; false is returned
    // only for a wrong state.
    throw;
  }
}

bool TfrmNomenclatureModify::Cancel() { return TfrmCustomModifyBovaris::Cancel(); }

std::unique_ptr<TfrmCustomModify> CreateNomenclatureDialog(const TDialogDef& aDef, int aArgument,
                                                           QWidget* aParent) {
  return std::make_unique<TfrmNomenclatureModify>(aDef, aArgument, aParent);
}

// The ID is written back only when the dialog was accepted; otherwise the opener's value stays as
// it was.
int OpenCustomModify(TfrmCustomModify& aDialog, TModalOpenArgs& aArgs) {
  const int result = RunRegisterDialog(aDialog);
  if (result == QDialog::Accepted) aArgs.id = aDialog.GetResultID();
  return result;
}

void RegisterDialog(const std::string& aDialogClass, TDialogFactory aFactory, bool aQuickAdd) {
  // The factory is captured by value because the registry calls it after this function has
  // returned.
  ModalOpeners().Register(aDialogClass, [aFactory](TModalOpenArgs& aArgs) {
    auto dialog = aFactory(aArgs.argument, aArgs.parent);
    try {
      // On insert any ID given by the opener is ignored and -1 is used. If Setup throws, the
      // dialog is never run and the opener gets Rejected.
      dialog->Setup(aArgs.edit ? dssEdit : dssInsert, aArgs.edit ? aArgs.id : -1);
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
      return static_cast<int>(QDialog::Rejected);
    }
    return OpenCustomModify(*dialog, aArgs);
  });
  if (aQuickAdd) {
    TQuickAddDialog quick;
    quick.create = [aFactory](int aArgument) { return aFactory(aArgument, nullptr); };
    RegisterQuickAddDialog(aDialogClass, quick);
  }
}

void RegisterNomenclatureDialog(const TDialogDef& aDef, bool aQuickAdd) {
  // The definition is copied into the factory, so the caller's object need not outlive the
  // registration. An editOnly dialog is kept out of quick-add, whose purpose is to create rows.
  RegisterDialog(
      aDef.dialogClass,
      [aDef](int aArgument, QWidget* aParent) { return CreateNomenclatureDialog(aDef, aArgument, aParent); },
      aQuickAdd && !aDef.editOnly);
}

}  // namespace bovaris
