/*
 * Reads and writes the controls of input forms as text, enables, colours and checks them, and
 * edits single lines of a query's SQL as filters. Controls are told apart by cast or by exact
 * class name. A negative Tag property takes a control out of enabling, showing and colouring.
 * GetControlValue and SetControlValue treat combos with item IDs themselves and pass most other
 * controls to the functions that go by class. A filter is one numbered SQL line rewritten in
 * place, so callers must keep the line numbers stable.
 */
#include "desktop/widgets/core_ui_functions.h"
#include "core/database/name_matching.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/database/native_sql.h"
#include "core/database/universal_functions.h"
#include "core/database/universal_query.h"
#include "core/text/core_functions.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"
#include "desktop/widgets/ui_dialogs.h"

namespace bovaris {

namespace {

std::string ClassOf(const QObject* o) {
  std::string name = o->metaObject()->className();
  // The prefix "bovaris::" has nine characters, so bovaris::TRadioGroup becomes TRadioGroup, while
  // Qt's own names stay whole.
  if (name.rfind("bovaris::", 0) == 0) name = name.substr(9);
  return name;
}

// Compares the object's own class name and not its ancestors, unlike qobject_cast. The
// static_casts after such a test rely on the listed names really being of the type they cast to.
bool ClassIs(const QObject* o, std::initializer_list<const char*> names) {
  const std::string c = ClassOf(o);
  for (const char* n : names)
    if (SameText(c, n)) return true;
  return false;
}

// Null counts as left alone too, which spares the callers a check of their own. A control without
// a tag reads as 0 and is handled normally.
bool LeftAlone(const QObject* control) { return !control || ControlTag(control) < 0; }

[[noreturn]] void ListIndexError(int index) {
  throw ENorvaError(FormatMsg("List index out of bounds (%d)", {std::to_string(index)}));
}

}  // namespace

// ---------------------------------------------------------------- radio group

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) { new QVBoxLayout(this); }

// The IDs belong to the items by position. The list may be shorter, since ItemID gives 0 for a
// missing entry. Deleting a button also takes it out of the layout, and no new button is checked,
// so ItemIndex is -1 afterwards.
void TRadioGroup::SetItems(const QStringList& items, const std::vector<int>& ids) {
  for (auto* b : fButtons) delete b;
  fButtons.clear();
  fIDs = ids;
  for (const QString& item : items) {
    auto* b = new QRadioButton(item, this);
    layout()->addWidget(b);
    fButtons.push_back(b);
  }
}

int TRadioGroup::ItemIndex() const {
  for (std::size_t i = 0; i < fButtons.size(); ++i)
    if (fButtons[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

void TRadioGroup::SetItemIndex(int index) {
  // -1 is a valid index and means that nothing is selected; other values outside the list raise an
  // error.
  if (index < -1 || index >= Count()) ListIndexError(index);
  if (index == -1) {
    // Qt does not let the checked button of an exclusive group be unchecked, so the exclusivity is
    // lifted for the change and then restored.
    for (auto* b : fButtons) {
      b->setAutoExclusive(false);
      b->setChecked(false);
      b->setAutoExclusive(true);
    }
    return;
  }
  fButtons[static_cast<std::size_t>(index)]->setChecked(true);
}

int TRadioGroup::ItemID(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= fIDs.size()) return 0;
  return fIDs[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------- controls

int ControlTag(const QObject* control) {
  // A property that was never set comes back invalid and reads as tag 0, the same as a null
  // control.
  const QVariant v = control ? control->property("Tag") : QVariant();
  return v.isValid() ? v.toInt() : 0;
}

void SetControlTag(QObject* control, int tag) {
  if (control) control->setProperty("Tag", tag);
}

QWidget* FindParentForm(QWidget* control) {
  // The search starts with the control itself, so a window is its own parent form.
  for (QWidget* w = control; w; w = w->parentWidget())
    if (w->isWindow()) return w;
  return nullptr;
}

bool IsContainerComponent(const QObject* component) {
  // The type test must come first, because the cast below is static and unchecked.
  if (!component || !component->isWidgetType()) return false;
  const auto* w = static_cast<const QWidget*>(component);
  if (w->isWindow()) return true;
  if (qobject_cast<const QTabWidget*>(w) || qobject_cast<const QGroupBox*>(w) ||
      qobject_cast<const QStackedWidget*>(w))
    return true;
  // a page of a tab widget
  if (w->parentWidget() && qobject_cast<const QStackedWidget*>(w->parentWidget())) return true;
  // panels and frames, not the controls that happen to derive from QFrame
  const std::string c = ClassOf(w);
  return c == "QFrame" || c == "QWidget";
}

// One item with data is enough. GetControlValue and SetControlValue use this to decide whether the
// combo's value is an ID or its text.
bool ComboHasItemObjects(const QComboBox* combo) {
  if (!combo) return false;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemData(i).isValid()) return true;
  return false;
}

int GetSelectedItemID(const QWidget* control) {
  if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
    if (combo->currentIndex() < 0) return 0;
    // An item without data gives 0, as does an empty selection, so a real ID of 0 cannot be told
    // from either.
    return combo->itemData(combo->currentIndex()).toInt();
  }
  if (const auto* group = qobject_cast<const TRadioGroup*>(control)) {
    const int i = group->ItemIndex();
    return i < 0 ? 0 : group->ItemID(i);
  }
  return 0;
}

void EnableInputControl(QWidget* control, bool enabled) {
  if (LeftAlone(control)) return;
  // A spin box stays enabled and only becomes read-only, which is why UpdateInputControlColor
  // looks at both states.
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
    spin->setReadOnly(!enabled);
  } else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
             qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control)) {
    control->setEnabled(enabled);
  } else {
    // Labels, buttons and other controls that take no input are left as they are, colour and focus
    // policy included.
    return;
  }
  UpdateInputControlColor(control);
}

void SetInputControlVisible(QWidget* control, bool visible) {
  if (LeftAlone(control)) return;
  control->setVisible(visible);
}

void TrySetFocus(QWidget* control) {
  // A control locked by EnableInputControl has had its focus policy set to NoFocus, so it is
  // passed over here.
  if (control && control->isEnabled() && control->focusPolicy() != Qt::NoFocus) control->setFocus();
}

void UpdateInputControlColor(QWidget* control) {
  if (LeftAlone(control)) return;
  bool editable = control->isEnabled();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) editable = editable && !spin->isReadOnly();
  QPalette pal = control->palette();
  // The colours come from the style's standard palette and not from the control's current one, so
  // after locking and unlocking the normal colour returns.
  const QPalette standard = control->style()->standardPalette();
  pal.setColor(QPalette::Base, editable ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
  control->setPalette(pal);
  // The policy is overwritten on each call: the Tab key and the mouse skip a locked control, and
  // an editable one gets StrongFocus whatever it had before.
  control->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

void UpdateInputColors(QWidget* container) {
  if (!container) return;
  for (QObject* child : container->children()) {
    if (!child->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(child);
    // Containers are entered recursively. For a tab widget the way leads through its inner
    // QStackedWidget to the pages, so pages not currently shown are coloured too. A child dialog
    // is a window and therefore counts as a container as well.
    if (IsContainerComponent(w))
      UpdateInputColors(w);
    else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
             qobject_cast<QTextEdit*>(w))
      UpdateInputControlColor(w);
  }
}

void UpdateFormInputColors(QWidget* form) { UpdateInputColors(form); }

double GetControlFloatValue(QWidget* control) {
  if (auto* money = qobject_cast<QDoubleSpinBox*>(control)) return money->value();
  if (auto* edit = qobject_cast<TDBEdit*>(control)) {
    // The number comes from the bound field and not from the text shown. A missing field or a null
    // value gives 0.
    const TField* f = edit->DataLink().Field();
    return f && !f->IsNull() ? f->AsFloat() : 0;
  }
  return 0;
}

namespace {
// The number of a control for the checks: a plain edit's text, else the
// control's float value.
double CheckedValue(QWidget* control) {
  if (auto* e = qobject_cast<TNorvaCustomEdit*>(control)) {
    try {
      // A comma is accepted as the decimal sign, so "12,5" is read as 12.5. Text that is no number
      // counts as 0, which CheckInputNotNegative accepts and CheckInputPositive refuses.
      return StrToFloatDot(Trim(e->text().replace(',', '.').toStdString()));
    } catch (const std::exception&) {
      return 0;
    }
  }
  return GetControlFloatValue(control);
}

// The result is false in every case, so a check can return it directly. The focus moves to the
// control only after the warning has been shown.
bool Refuse(QWidget* control, const char* pattern, const QString& caption) {
  ShowWarningDlg(QString::fromStdString(FormatMsg(pattern, {caption.toStdString()})));
  TrySetFocus(control);
  return false;
}
}  // namespace

bool CheckInputNotEmpty(QWidget* control, const QString& caption) {
  // Only a TNorvaCustomEdit can count as empty; other controls pass. The text is not trimmed, so
  // blanks pass here and are then read as 0 by the number checks.
  auto* e = qobject_cast<TNorvaCustomEdit*>(control);
  if (e && e->text().isEmpty()) return Refuse(control, "Introduceti %s!", caption);
  return true;
}

bool CheckInputNotNegative(QWidget* control, const QString& caption) {
  // An empty control has already had its warning by now, so returning at once avoids a second one
  // about the number.
  if (!CheckInputNotEmpty(control, caption)) return false;
  if (CheckedValue(control) < 0)
    return Refuse(control, "%s trebuie sa fie o valoare pozitiva (sau zero)!", caption);
  return true;
}

bool CheckInputPositive(QWidget* control, const QString& caption) {
  if (!CheckInputNotEmpty(control, caption)) return false;
  if (CheckedValue(control) <= 0) return Refuse(control, "%s trebuie sa fie o valoare pozitiva!", caption);
  return true;
}

bool AskConfirmation(const QString& text) { return ShowDialog(TDialogKind::Confirmation, text); }
void ShowInformationDlg(const QString& text) { ShowDialog(TDialogKind::Information, text); }
void ShowWarningDlg(const QString& text) { ShowDialog(TDialogKind::Warning, text); }

// ---------------------------------------------------------------- values by class

std::string GetControlValueByClass(QWidget* control) {
  // Null and classes not named below give an empty text. SetControlValueByClass reads the same
  // formats back.
  if (!control) return {};
  if (ClassIs(control, {"QLineEdit", "TNorvaCustomEdit"}))
    return static_cast<QLineEdit*>(control)->text().toStdString();
  if (ClassIs(control, {"QPlainTextEdit"}))
    return static_cast<QPlainTextEdit*>(control)->toPlainText().toStdString();
  if (ClassIs(control, {"QTextEdit"})) return static_cast<QTextEdit*>(control)->toPlainText().toStdString();
  if (ClassIs(control, {"QCheckBox", "QRadioButton"}))
    return static_cast<QAbstractButton*>(control)->isChecked() ? "1" : "0";
  if (ClassIs(control, {"QComboBox"})) {
    auto* c = static_cast<QComboBox*>(control);
    // Without a selection the index is -1 and this raises an error, whereas GetControlValue
    // returns "0" for a combo with IDs.
    if (c->currentIndex() < 0) ListIndexError(c->currentIndex());
    return c->itemText(c->currentIndex()).toStdString();
  }
  if (ClassIs(control, {"QSpinBox"})) return std::to_string(static_cast<QSpinBox*>(control)->value());
  if (ClassIs(control, {"TnorvaDateEdit"})) {
    auto* d = static_cast<TnorvaDateEdit*>(control);
    // A null date becomes an empty text, which SetControlValueByClass later ignores.
    return d->DataNull() ? std::string() : DateToJSONStr(d->Date());
  }
  if (ClassIs(control, {"QDateEdit"})) {
    const QDate d = static_cast<QDateEdit*>(control)->date();
    return d.isValid() ? DateToJSONStr(EncodeDate(d.year(), d.month(), d.day())) : std::string();
  }
  if (ClassIs(control, {"QDoubleSpinBox"}))
    return FloatToJSONStr(static_cast<QDoubleSpinBox*>(control)->value());
  // The value is the position of the item and not its ID. With nothing selected it is "-1", which
  // clears the selection when written back.
  if (ClassIs(control, {"TRadioGroup"}))
    return std::to_string(static_cast<TRadioGroup*>(control)->ItemIndex());
  return {};
}

void SetControlValueByClass(QWidget* control, const std::string& value) {
  // An empty value changes nothing, so this function cannot be used to clear a control.
  if (!control || value.empty()) return;
  const QString q = QString::fromStdString(value);
  if (ClassIs(control, {"QLineEdit", "TNorvaCustomEdit"})) {
    static_cast<QLineEdit*>(control)->setText(q);
  } else if (ClassIs(control, {"QPlainTextEdit"})) {
    static_cast<QPlainTextEdit*>(control)->setPlainText(q);
  } else if (ClassIs(control, {"QTextEdit"})) {
    static_cast<QTextEdit*>(control)->setPlainText(q);
  } else if (ClassIs(control, {"QCheckBox", "QRadioButton"})) {
    static_cast<QAbstractButton*>(control)->setChecked(StrToInt64(Trim(value)) != 0);
  } else if (ClassIs(control, {"QComboBox"})) {
    auto* c = static_cast<QComboBox*>(control);
    // The whole text has to match. An unknown text selects the first item, and an empty list stays
    // as it is.
    const int i = c->findText(q, Qt::MatchExactly);
    if (i >= 0)
      c->setCurrentIndex(i);
    else if (c->count() > 0)
      c->setCurrentIndex(0);
  } else if (ClassIs(control, {"QSpinBox"})) {
    static_cast<QSpinBox*>(control)->setValue(static_cast<int>(StrToInt64(Trim(value))));
  } else if (ClassIs(control, {"TnorvaDateEdit"})) {
    // A text that gives no date comes back null, and the control then keeps its present date.
    const TVariant v = JSONStrToDateTime(value);
    if (!v.IsNull()) static_cast<TnorvaDateEdit*>(control)->SetDate(v.AsDateTime());
  } else if (ClassIs(control, {"QDateEdit"})) {
    const TVariant v = JSONStrToDateTime(value);
    if (!v.IsNull()) {
      // Only year, month and day are taken over; a time in the value is dropped.
      const TDateTimeParts p = DecodeDateTime(v.AsDateTime());
      static_cast<QDateEdit*>(control)->setDate(QDate(p.year, p.month, p.day));
    }
  } else if (ClassIs(control, {"QDoubleSpinBox"})) {
    const TVariant v = JSONStrToFloat(value);
    if (!v.IsNull()) static_cast<QDoubleSpinBox*>(control)->setValue(v.AsFloat());
  } else if (ClassIs(control, {"TRadioGroup"})) {
    try {
      static_cast<TRadioGroup*>(control)->SetItemIndex(static_cast<int>(StrToInt64(Trim(value))));
    } catch (const std::exception&) {
      // an index that cannot be set is ignored
    }
  }
}

std::string GetControlValue(QWidget* control) {
  // The ID of the chosen item is returned as text, so item 2 with ID 57 gives "57", and no
  // selection gives "0".
  if (auto* c = qobject_cast<QComboBox*>(control); c && c->count() > 0 && ComboHasItemObjects(c))
    return std::to_string(GetSelectedItemID(c));
  if (auto* lookup = qobject_cast<TIB_NorvaLookupCombo*>(control)) {
    const TField* f = lookup->DataLink().Field();
    // The field's value is taken here, not the text the combo shows. Without a field or with a
    // null one the general way below is used.
    if (f && !f->IsNull()) return f->AsString();
  }
  return GetControlValueByClass(control);
}

void SetControlValue(QWidget* control, const std::string& value) {
  if (value.empty()) return;
  if (auto* c = qobject_cast<QComboBox*>(control); c && ComboHasItemObjects(c)) {
    std::int64_t id = 0;
    if (!TryStrToInt64(Trim(value), id)) return;
    // An unknown ID makes findData return -1, which clears the selection. Combos without IDs fall
    // back to their first item instead.
    c->setCurrentIndex(c->findData(static_cast<int>(id)));
    return;
  }
  SetControlValueByClass(control, value);
}

void LookupFieldText(TUniversalQuery& query, int key, const std::string& keyFields, std::string& result,
                     const std::string& fieldName) {
  // When no row matches, result keeps what the caller put there, so it can hold a default text.
  if (query.Locate(keyFields, TVariant(key), loCaseInsensitive))
    result = query.FieldByName(fieldName)->GetAsString();
}

// ---------------------------------------------------------------- filter lines

namespace {

// Null means that the class keeps its lines elsewhere, and LineOf and WriteLine then go through
// GetSQL_Line and SetSQL_Line.
TTextLines* SqlOf(TNorvaBaseClass* dataset) {
  if (auto* ds = dynamic_cast<TNativeDataSet*>(dataset)) return &ds->SQL();
  if (auto* q = dynamic_cast<TUniversalQuery*>(dataset)) return &q->SQL();
  return nullptr;
}

std::string LineOf(TNorvaBaseClass* dataset, int line) {
  if (TTextLines* sql = SqlOf(dataset)) return (*sql)[line];
  return GetSQL_Line(dataset, line);
}

void WriteLine(TNorvaBaseClass* dataset, int line, const std::string& text) {
  if (TTextLines* sql = SqlOf(dataset)) {
    sql->Set(line, text);
    return;
  }
  SetSQL_Line(dataset, line, text);
}

// Only these two classes can take a parameter value. There is no general way as in WriteLine, so
// another class raises an error.
void BindText(TNorvaBaseClass* dataset, const std::string& name, const std::string& value) {
  if (auto* ds = dynamic_cast<TNativeDataSet*>(dataset)) {
    ds->ParamByName(name).SetAsString(value);
    return;
  }
  if (auto* q = dynamic_cast<TUniversalQuery*>(dataset)) {
    q->ParamByName(name)->SetAsString(value);
    return;
  }
  RaiseError(FormatMsg("SetFilterLike->Invalid dataset class type %S", {ClassNameOf(dataset)}));
}

constexpr int kFilterTextLength = 1024;

bool OpensGroup(const std::string& lineText) {
  const std::string t = Trim(lineText);
  // Only the last character after trimming counts: "AND (" opens a group, "AND (A.ID = 7)" does
  // not.
  return !t.empty() && t.back() == '(';
}

void SetFilterLike(TNorvaBaseClass* dataset, const char* connective, const char* blanks,
                   const std::string& field, const std::string& value, int line) {
  // Without a value the line is emptied and not removed, so the lines after it keep their numbers.
  // Its parameter leaves the SQL with it.
  if (Trim(value).empty()) {
    WriteLine(dataset, line, "");
    return;
  }
  // the connective is left out right after a line that opens a group
  // ("AND ("); a condition line has brackets of its own and keeps it
  const bool afterBracket = line > 0 && OpensGroup(LineOf(dataset, line - 1));
  const std::string param = FilterParamName(line);
  // the parameter as a long text: the typed value may be longer than the column
  WriteLine(dataset, line,
            FormatMsg("%s (%s LIKE %s)", {afterBracket ? blanks : connective, SqlFoldedUpper(field),
                                          SqlFoldedUpperParam(param, kFilterTextLength)}));
  // Bound only after the line is written, because the parameter exists only once the SQL names it.
  // The value "ion" is bound as "%ion%" and so matches anywhere in the field.
  BindText(dataset, param, "%" + value + "%");
}

}  // namespace

std::string FilterParamName(int line) { return "FILTER_LINE_" + std::to_string(line); }

void SetFilterOpenBracket(TNorvaBaseClass* dataset, bool on, int line) {
  WriteLine(dataset, line, on ? "AND (" : "");
}

void SetFilterCloseBracket(TNorvaBaseClass* dataset, bool on, int line) {
  WriteLine(dataset, line, on ? ")" : "");
}

// True for a bracket anywhere in the line, so a finished condition counts too, unlike in
// OpensGroup.
bool LineHasOpenBracket(const std::string& lineText) { return lineText.find('(') != std::string::npos; }

void SetFilterLikeAnd(TNorvaBaseClass* dataset, const std::string& field, const std::string& value,
                      int line) {
  // The blanks are as wide as the connective they replace, so the condition starts in the same
  // column either way.
  SetFilterLike(dataset, "AND", "   ", field, value, line);
}

void SetFilterLikeOr(TNorvaBaseClass* dataset, const std::string& field, const std::string& value, int line) {
  SetFilterLike(dataset, "OR", "  ", field, value, line);
}

void SetFilterOrFieldEquals(TNorvaBaseClass* dataset, const std::string& alias, const std::string& field,
                            int line, int value) {
  // Names cannot be bound as parameters and go into the SQL text itself, so both must be plain
  // identifiers. The value is an int and is written directly: alias A, field ID and value 7 give
  // "OR (A.ID = 7)".
  if (!IsSqlIdentifier(alias) || !IsSqlIdentifier(field))
    RaiseError(FormatMsg("SetFilterOrFieldEquals->Invalid name %S.%S", {alias, field}));
  WriteLine(dataset, line, FormatMsg("OR (%s.%s = %d)", {alias, field, std::to_string(value)}));
}

void SetFilterOrID(TNorvaBaseClass* dataset, const std::string& alias, int value, int line) {
  SetFilterOrFieldEquals(dataset, alias, "ID", line, value);
}

// ---------------------------------------------------------------- work-query fields

TWorkField AddFieldToWorkQuery(TNativeDataSet* dataset, const std::string& datasetName, int fieldType,
                               TFieldKind kind, int precision, int size, const std::string& name) {
  if (!dataset || Trim(datasetName).empty()) RaiseError("Invalid workQuery.Name");
  // Fields have to be added before the query is opened, since an active one is refused.
  if (dataset->Active()) RaiseError("I cannot add the field on an active Query!");
  TWorkField f;
  // Size is kept only for strings and precision only for floats. For the other types the arguments
  // are ignored and the defaults of TWorkField stay.
  switch (fieldType) {
    case ftString:
      f.size = size;
      break;
    case ftInteger:
    case ftBoolean:
    case ftDateTime:
    case ftLargeint:
      break;
    case ftFloat:
      f.precision = precision;
      break;
    default:
      RaiseError(FormatMsg("Unsupported field type: %d", {std::to_string(fieldType)}));
  }
  // Unsupported numbers were refused by the switch above, so the cast gets only known types.
  f.dataType = static_cast<TFieldType>(fieldType);
  f.kind = kind;
  f.fieldName = name;
  f.displayLabel = name;
  // The dataset's name in front keeps equal field names of two queries apart: "q" and "Total" give
  // "q_Total".
  f.componentName = datasetName + "_" + name;
  // A data field is only described in the result, as its values come from the query's own columns.
  // The other kinds have no column and must be registered with the dataset.
  if (kind != fkData) dataset->AddCalculatedField(name, f.dataType, f.size);
  return f;
}

TWorkField AddIntegerField(TNativeDataSet* dataset, const std::string& datasetName, TFieldKind kind,
                           const std::string& name) {
  return AddFieldToWorkQuery(dataset, datasetName, ftInteger, kind, 0, 0, name);
}

TWorkField AddStringField(TNativeDataSet* dataset, const std::string& datasetName, TFieldKind kind,
                          const std::string& name, int size) {
  return AddFieldToWorkQuery(dataset, datasetName, ftString, kind, 0, size, name);
}

}  // namespace bovaris
