// Routines the windows share for their input controls: enabling and
// colouring, focus, the selected item's ID, numeric values, input checks,
// message boxes, a control's value as text by its class, the numbered SQL
// filter lines of list windows and the fields added to work queries.
//
// Item IDs: combo boxes carry each record's integer ID as the item's data
// (Qt::UserRole); TRadioGroup keeps one per item. A control whose "Tag"
// property is negative is left alone by the enable, visibility and colour
// routines.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "core/database/native_dataset.h"
#include "core/text/norva_base.h"

namespace bovaris {

class TUniversalQuery;

// The edit the input checks apply to.
class TNorvaCustomEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
};

// A group of radio buttons, one per item, with an item index.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit TRadioGroup(QWidget* parent = nullptr);
  void SetItems(const QStringList& items, const std::vector<int>& ids = {});
  int Count() const { return static_cast<int>(fButtons.size()); }
  // -1 when none is chosen. Setting an index out of range raises
  // "List index out of bounds (%d)".
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The ID of an item (0 when it has none).
  int ItemID(int index) const;
  bool HasItemIDs() const { return !fIDs.empty(); }

 private:
  std::vector<QRadioButton*> fButtons;
  std::vector<int> fIDs;
};

// The control's "Tag" property (0 when unset).
int ControlTag(const QObject* control);
void SetControlTag(QObject* control, int tag);

QWidget* FindParentForm(QWidget* control);
// A panel (frame), tab widget or page, group box, window or plain container.
bool IsContainerComponent(const QObject* component);
bool ComboHasItemObjects(const QComboBox* combo);
// The selected item's ID of a combo box or radio group; 0 otherwise.
int GetSelectedItemID(const QWidget* control);
// Edits and combo boxes are enabled or disabled; spin, date and currency
// editors made read-only or editable; then recoloured.
void EnableInputControl(QWidget* control, bool enabled);
void SetInputControlVisible(QWidget* control, bool visible);
void TrySetFocus(QWidget* control);
// Editable: the window colour and a tab stop; disabled or read-only: the
// button-face colour and skipped by Tab.
void UpdateInputControlColor(QWidget* control);
void UpdateInputColors(QWidget* container);
void UpdateFormInputColors(QWidget* form);
// A currency (double spin) editor's value, or the float of a data-aware
// edit's field; 0 otherwise.
double GetControlFloatValue(QWidget* control);
// "Introduceti %s!" for an empty TNorvaCustomEdit (focused; false).
bool CheckInputNotEmpty(QWidget* control, const QString& caption);
// "%s trebuie sa fie o valoare pozitiva (sau zero)!" for a value below 0.
bool CheckInputNotNegative(QWidget* control, const QString& caption);
// "%s trebuie sa fie o valoare pozitiva!" for a value of 0 or below.
bool CheckInputPositive(QWidget* control, const QString& caption);

bool AskConfirmation(const QString& text);
void ShowInformationDlg(const QString& text);
void ShowWarningDlg(const QString& text);

// A control's value as text by its exact class: line edits and memos their
// text; check boxes and radio buttons "1"/"0"; combo boxes the selected
// item's text; spin boxes the integer; date edits "yyyy.mm.dd"; currency
// edits the plain decimal form; radio groups the item index. Writing an
// empty text changes nothing.
std::string GetControlValueByClass(QWidget* control);
void SetControlValueByClass(QWidget* control, const std::string& value);
// As above, but combo boxes of IDs give and take the selected item's ID.
std::string GetControlValue(QWidget* control);
void SetControlValue(QWidget* control, const std::string& value);
// Locates the row whose key fields hold the key (case-insensitive) and puts
// the named field's text into result; result is unchanged when none.
void LookupFieldText(TUniversalQuery& query, int key, const std::string& keyFields, std::string& result,
                     const std::string& fieldName);

// ---- SQL filter lines --------------------------------------------------------
// Each writes one numbered line of the dataset's SQL (a native dataset, a
// universal query or a remote dataset); a blank line when the condition is
// not used. Text typed by the user is never written into the SQL: a LIKE
// line holds the parameter ":FILTER_LINE_<line>", bound to "%" + value + "%".

void SetFilterOpenBracket(TNorvaBaseClass* dataset, bool on, int line);
void SetFilterCloseBracket(TNorvaBaseClass* dataset, bool on, int line);
bool LineHasOpenBracket(const std::string& lineText);
// "AND (UPPER(field) LIKE UPPER(CAST(:FILTER_LINE_n AS VARCHAR(1024))))";
// three blanks instead of "AND" right after a line that opens a group (ends
// with "("); an empty trimmed value gives a blank line.
void SetFilterLikeAnd(TNorvaBaseClass* dataset, const std::string& field, const std::string& value, int line);
// The same with "OR" (two blanks after a "(").
void SetFilterLikeOr(TNorvaBaseClass* dataset, const std::string& field, const std::string& value, int line);
// "OR (alias.field = value)"; alias and field must be SQL names.
void SetFilterOrFieldEquals(TNorvaBaseClass* dataset, const std::string& alias, const std::string& field,
                            int line, int value);
void SetFilterOrID(TNorvaBaseClass* dataset, const std::string& alias, int value, int line);
// The parameter name of a LIKE line.
std::string FilterParamName(int line);

// ---- work-query fields --------------------------------------------------------

// Field kinds as the platform numbers them.
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

struct TWorkField {
  std::string componentName;  // "<dataset name>_<field name>"
  std::string fieldName;
  std::string displayLabel;
  TFieldType dataType = ftUnknown;
  TFieldKind kind = fkData;
  int size = 0;
  int precision = 0;
  bool visible = true;
};

// Adds a field to a closed dataset: string (1, with the size), integer (3),
// Boolean (5), float (6, with the precision), date-time (11) and large
// integer (25). A calculated kind becomes a calculated field of the dataset;
// a data field is the SELECT's own column. Raises "Invalid workQuery.Name",
// "I cannot add the field on an active Query!" or "Unsupported field type: %d".
TWorkField AddFieldToWorkQuery(TNativeDataSet* dataset, const std::string& datasetName, int fieldType,
                               TFieldKind kind, int precision, int size, const std::string& name);
TWorkField AddIntegerField(TNativeDataSet* dataset, const std::string& datasetName, TFieldKind kind,
                           const std::string& name);
TWorkField AddStringField(TNativeDataSet* dataset, const std::string& datasetName, TFieldKind kind,
                          const std::string& name, int size);

}  // namespace bovaris
