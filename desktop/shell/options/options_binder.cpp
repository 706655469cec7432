/*
 * Turns widget states into stored texts and back, and moves those texts through SQL. Loading walks
 * the tagged controls under a root, reads each one's row with one reused query and lets
 * PutControlValue set the widget. Saving walks the same controls, takes the text from
 * GetOptionControlValue and updates the row, inserting it when the update touched none. Both
 * directions choose the form by OptionControlClass, so a new kind of control needs its branch in
 * each of them. Apart from SaveOptionValue and its two wrappers, the writers leave commit and
 * rollback to the caller.
 */
#include "desktop/shell/options/options_binder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVariant>
#include <charconv>
#include <exception>

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "core/text/types.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {

// Fixed, so stored dates do not follow the machine's locale: 5 March 2024 is written and read as
// "05.03.2024".
constexpr const char* kDateFormat = "dd.MM.yyyy";

// Accepts the text only when from_chars uses it up: " +12 " gives 12, while "12x", "" and a number
// too large for int give false. aValue may already hold 12 after "12x", so callers must go by the
// result.
bool ParseInt(const std::string& aText, int& aValue) {
  const char* b = aText.data();
  const char* e = b + aText.size();
  while (b < e && *b == ' ') ++b;
  while (e > b && e[-1] == ' ') --e;
  if (b < e && *b == '+') ++b;
  const auto [end, ec] = std::from_chars(b, e, aValue);
  return b < e && ec == std::errc() && end == e;
}

void LogDebug(const std::string& aText) {
  if (IMessageBoxes* m = ShellServices().messages) m->WriteDebugLogFile(aText);
}

std::string Upper(std::string s) {
  // toupper is undefined for negative values other than EOF, so bytes above 127 pass through
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Direct children only, so the buttons of a nested group do not count. The position in this list
// is the stored value of a radio group, so inserting or reordering buttons changes what saved rows
// select.
QList<QRadioButton*> RadioItems(const QWidget* aGroup) {
  return aGroup->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

// Tagged controls under aRoot (aRoot included), in creation order.
QList<QWidget*> TaggedControls(QWidget* aRoot, int aMinimumTag) {
  QList<QWidget*> out;
  if (OptionTag(aRoot) >= aMinimumTag) out.push_back(aRoot);
  for (QWidget* w : aRoot->findChildren<QWidget*>())
    if (OptionTag(w) >= aMinimumTag) out.push_back(w);
  return out;
}

// Binds the query and sets its text but runs nothing; the caller fills the parameters and then
// calls Open or ExecSQL.
void ExecWith(TIB_Query& aQuery, TIB_Transaction& aTransaction, const std::string& aSQL) {
  aQuery.SetIB_Connection(aTransaction.IB_Connection());
  aQuery.SetIB_Transaction(&aTransaction);
  aQuery.SQL().SetText(aSQL);
}

// aSync is used only with aWithIsSync. Otherwise the column is left out of the statement, because
// a table without ISSYNC would make the whole insert fail.
void InsertOptionRow(TIB_Transaction& aTransaction, int aTag, const std::string& aValue, bool aWithIsSync,
                     int aSync) {
  TIB_Query ins;
  ExecWith(ins, aTransaction,
           aWithIsSync ? "INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL, ISSYNC) "
                         "VALUES (GEN_ID(OPTIONS_GEN, 1), :OPTIONTAG, :VALUE_CONTROL, :ISSYNC)"
                       : "INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) "
                         "VALUES (GEN_ID(OPTIONS_GEN, 1), :OPTIONTAG, :VALUE_CONTROL)");
  ins.ParamByName("OPTIONTAG").SetAsInteger(aTag);
  ins.ParamByName("VALUE_CONTROL").SetAsString(aValue);
  if (aWithIsSync) ins.ParamByName("ISSYNC").SetAsInteger(aSync);
  ins.ExecSQL();
}

}  // namespace

// ---- Single values ----------------------------------------------------------

std::string ReadOptionValue(TIB_Transaction& aTransaction, int aTag) {
  TIB_Query q;
  ExecWith(q, aTransaction, "SELECT VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = :TAG ORDER BY ID");
  q.ParamByName("TAG").SetAsInteger(aTag);
  q.Open();
  // With several rows for one tag, the lowest ID wins.
  std::string value = q.Eof() ? std::string() : q.FieldByName("VALUE_CONTROL").AsString();
  q.Close();
  return value;
}

int GetOptionValueAsInteger(TIB_Transaction& aTransaction, int aTag) {
  int value = 0;
  // "12x" yields 0 here, not the 12 that ParseInt may have left in value.
  return ParseInt(ReadOptionValue(aTransaction, aTag), value) ? value : 0;
}

bool GetOptionValueAsBoolean(TIB_Transaction& aTransaction, int aTag) {
  // Only 1 is true: a stored "2" or "-1" reads as false here, although PutControlValue would tick
  // a check box for it.
  return GetOptionValueAsInteger(aTransaction, aTag) == 1;
}

void SaveOptionValue(TIB_Connection& aConnection, int aTag, const std::string& aValue) {
  TIB_Transaction tr(&aConnection);
  tr.SetIsolation(tiCommitted);
  tr.StartTransaction();
  try {
    TIB_Query upd;
    ExecWith(upd, tr, "UPDATE OPTIONS SET VALUE_CONTROL = :VALUE_CONTROL WHERE OPTIONTAG = :OPTIONTAG");
    upd.ParamByName("VALUE_CONTROL").SetAsString(aValue);
    upd.ParamByName("OPTIONTAG").SetAsInteger(aTag);
    upd.ExecSQL();
    // Inserting only when the update hit nothing keeps repeated saves from adding a second row. If
    // several rows carry the tag, the update changes them all.
    if (upd.RowsAffected() == 0) {
      TIB_Query ins;
      ExecWith(ins, tr,
               "INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL) "
               "VALUES (GEN_ID(OPTIONS_GEN, 1), :OPTIONTAG, :VALUE_CONTROL)");
      ins.ParamByName("OPTIONTAG").SetAsInteger(aTag);
      ins.ParamByName("VALUE_CONTROL").SetAsString(aValue);
      ins.ExecSQL();
    }
    tr.Commit();
  } catch (...) {
    // Only a transaction that is still active is rolled back; the original exception then goes on
    // to the caller.
    if (tr.Active()) tr.Rollback();
    throw;
  }
}

void SaveOptionValueAsInteger(TIB_Connection& aConnection, int aTag, int aValue) {
  SaveOptionValue(aConnection, aTag, std::to_string(aValue));
}

void SaveOptionValueAsBoolean(TIB_Connection& aConnection, int aTag, bool aValue) {
  SaveOptionValue(aConnection, aTag, aValue ? "1" : "0");
}

bool OptionsColumnExists(TIB_Transaction& aTransaction, const std::string& aTable,
                         const std::string& aColumn) {
  TIB_Query q;
  ExecWith(q, aTransaction,
           "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T AND RDB$FIELD_NAME = :C");
  // Firebird keeps unquoted identifiers in upper case in its system tables, so "options" would
  // find nothing without Upper.
  q.ParamByName("T").SetAsString(Upper(aTable));
  q.ParamByName("C").SetAsString(Upper(aColumn));
  q.Open();
  const bool found = !q.Eof();
  q.Close();
  return found;
}

void WriteOptionRow(TIB_Transaction& aTransaction, int aTag, const std::string& aValue, bool aWithIsSync,
                    const std::string& aSyncList) {
  // Starting on demand lets the first write of a batch open the transaction and the later ones
  // join it.
  if (!aTransaction.Active()) aTransaction.StartTransaction();
  const int sync = aSyncList.find(std::to_string(aTag)) != std::string::npos ? 1 : 0;
  TIB_Query upd;
  ExecWith(upd, aTransaction,
           aWithIsSync ? "UPDATE OPTIONS SET VALUE_CONTROL = :VALUE_CONTROL, ISSYNC = :ISSYNC "
                         "WHERE OPTIONTAG = :OPTIONTAG"
                       : "UPDATE OPTIONS SET VALUE_CONTROL = :VALUE_CONTROL WHERE OPTIONTAG = :OPTIONTAG");
  upd.ParamByName("VALUE_CONTROL").SetAsString(aValue);
  upd.ParamByName("OPTIONTAG").SetAsInteger(aTag);
  if (aWithIsSync) upd.ParamByName("ISSYNC").SetAsInteger(sync);
  upd.ExecSQL();
  if (upd.RowsAffected() > 0) return;
  InsertOptionRow(aTransaction, aTag, aValue, aWithIsSync, sync);
}

void InsertMissingOptionRow(TIB_Transaction& aTransaction, int aTag, const std::string& aValue,
                            bool aWithIsSync, const std::string& aSyncList) {
  if (!aTransaction.Active()) aTransaction.StartTransaction();
  TIB_Query q;
  ExecWith(q, aTransaction, "SELECT COUNT(*) FROM OPTIONS WHERE OPTIONTAG = :OPTIONTAG");
  q.ParamByName("OPTIONTAG").SetAsInteger(aTag);
  q.Open();
  const bool exists = q.Fields()[0].AsInteger() > 0;
  q.Close();
  if (exists) return;
  InsertOptionRow(aTransaction, aTag, aValue, aWithIsSync,
                  aSyncList.find(std::to_string(aTag)) != std::string::npos ? 1 : 0);
}

// ---- Controls ---------------------------------------------------------------

int OptionTag(const QWidget* aControl) {
  // A null control, a missing property and a property that is no number all give 0, which keeps
  // the control below the limit of 101 used by the fill and save functions.
  const QVariant v = aControl ? aControl->property("tag") : QVariant();
  return v.isValid() ? v.toInt() : 0;
}

void SetOptionTag(QWidget* aControl, int aTag) { aControl->setProperty("tag", aTag); }

std::string OptionControlClass(const QWidget* aControl) {
  if (!aControl) return {};
  // The property wins over the widget type, so a QLineEdit can be marked as "TAdvFileNameEdit".
  // The readers compare in upper case, so the case of its spelling does not matter.
  const QVariant own = aControl->property("optionClass");
  if (own.isValid()) return own.toString().toStdString();
  if (qobject_cast<const QLineEdit*>(aControl)) return "TEdit";
  if (qobject_cast<const QPlainTextEdit*>(aControl)) return "TMemo";
  if (qobject_cast<const QCheckBox*>(aControl)) return "TCheckBox";
  if (qobject_cast<const QRadioButton*>(aControl)) return "TRadioButton";
  if (qobject_cast<const QSpinBox*>(aControl)) return "TAdvSpinEdit";
  if (qobject_cast<const TnorvaDateEdit*>(aControl) || qobject_cast<const QDateEdit*>(aControl))
    return "TnorvaDateEdit";
  if (qobject_cast<const QComboBox*>(aControl)) return "TComboBox";
  if (qobject_cast<const QDoubleSpinBox*>(aControl)) return "TcxCurrencyEdit";
  // A group box without direct radio buttons gets no class: it reads as empty text, and
  // PutControlValue leaves it alone.
  if (qobject_cast<const QGroupBox*>(aControl) && !RadioItems(aControl).isEmpty()) return "TRadioGroup";
  return {};
}

// The class picks the branch and the cast then checks the real widget, so an optionClass that does
// not match the widget gives empty text rather than a bad cast.
std::string GetOptionControlValue(const QWidget* aControl) {
  const std::string cls = Upper(OptionControlClass(aControl));
  if (cls == "TEDIT" || cls == "TADVFILENAMEEDIT") {
    if (auto* e = qobject_cast<const QLineEdit*>(aControl)) return e->text().toStdString();
  } else if (cls == "TMEMO") {
    if (auto* m = qobject_cast<const QPlainTextEdit*>(aControl)) return m->toPlainText().toStdString();
  } else if (cls == "TCHECKBOX" || cls == "TRADIOBUTTON") {
    if (auto* b = qobject_cast<const QAbstractButton*>(aControl)) return b->isChecked() ? "1" : "0";
  } else if (cls == "TSPINEDIT" || cls == "TADVSPINEDIT") {
    if (auto* s = qobject_cast<const QSpinBox*>(aControl)) return std::to_string(s->value());
  } else if (cls == "TNORVADATEEDIT") {
    if (auto* n = qobject_cast<const TnorvaDateEdit*>(aControl)) {
      auto* edit = const_cast<TnorvaDateEdit*>(n);  // reading validates the text
      if (edit->DataNull()) return {};
      const TDateTimeParts p = DecodeDateTime(edit->Date());
      return QDate(p.year, p.month, p.day).toString(kDateFormat).toStdString();
    }
    if (auto* d = qobject_cast<const QDateEdit*>(aControl)) {
      // With a special value text set, Qt shows that text at the minimum date, so this date stands
      // for empty. Without one, the minimum date is stored like any other.
      const bool empty = !d->specialValueText().isEmpty() && d->date() == d->minimumDate();
      return empty ? std::string() : d->date().toString(kDateFormat).toStdString();
    }
  } else if (cls == "TCOMBOBOX") {
    if (auto* c = qobject_cast<const QComboBox*>(aControl)) return c->currentText().toStdString();
  } else if (cls == "TRADIOGROUP") {
    const auto items = RadioItems(aControl);
    for (int i = 0; i < items.size(); ++i)
      if (items[i]->isChecked()) return std::to_string(i);
    return "-1";
  } else if (cls == "TCXCURRENCYEDIT") {
    if (auto* s = qobject_cast<const QDoubleSpinBox*>(aControl)) return FloatToJSONStr(s->value());
  }
  return {};
}

// The branches that raise check the text before they touch the widget, so an error leaves the old
// state. Empty text raises for check boxes and spin boxes, since it is no integer.
void PutControlValue(QWidget* aControl, const std::string& aText) {
  const std::string cls = Upper(OptionControlClass(aControl));
  const QString text = QString::fromStdString(aText);
  int number = 0;
  if (cls == "TEDIT" || cls == "TADVFILENAMEEDIT" || cls == "TPBNUMEDIT") {
    if (auto* e = qobject_cast<QLineEdit*>(aControl)) e->setText(text);
  } else if (cls == "TMEMO") {
    if (auto* m = qobject_cast<QPlainTextEdit*>(aControl)) m->setPlainText(text);
  } else if (cls == "TCHECKBOX" || cls == "TRADIOBUTTON") {
    if (!ParseInt(aText, number)) throw ENorvaError("'" + aText + "' is not a valid integer value");
    if (auto* b = qobject_cast<QAbstractButton*>(aControl)) b->setChecked(number != 0);
  } else if (cls == "TSPINEDIT" || cls == "TADVSPINEDIT") {
    if (!ParseInt(aText, number)) throw ENorvaError("'" + aText + "' is not a valid integer value");
    // QSpinBox clamps to its own range: "250" in a box limited to 100 shows 100, and the next save
    // stores "100".
    if (auto* s = qobject_cast<QSpinBox*>(aControl)) s->setValue(number);
  } else if (cls == "TNORVADATEEDIT") {
    if (auto* n = qobject_cast<TnorvaDateEdit*>(aControl)) {
      if (aText.empty()) {
        n->SetDataNull(true);
      } else {
        const QDate date = QDate::fromString(text, kDateFormat);
        if (!date.isValid()) throw ENorvaError("'" + aText + "' is not a valid date");
        n->SetDate(EncodeDate(date.year(), date.month(), date.day()));
      }
    } else if (auto* d = qobject_cast<QDateEdit*>(aControl)) {
      // Empty text needs a special value text to be shown; without one it goes to the date parser
      // and raises.
      if (aText.empty() && !d->specialValueText().isEmpty()) {
        d->setDate(d->minimumDate());
      } else {
        const QDate date = QDate::fromString(text, kDateFormat);
        if (!date.isValid()) throw ENorvaError("'" + aText + "' is not a valid date");
        d->setDate(date);
      }
    }
  } else if (cls == "TCOMBOBOX") {
    if (auto* c = qobject_cast<QComboBox*>(aControl)) {
      const int index = c->findText(text, Qt::MatchExactly);
      // After the fallback, a save stores the first item's text in place of the unmatched one. An
      // empty list gets -1, which means no selection.
      c->setCurrentIndex(index >= 0 ? index : (c->count() > 0 ? 0 : -1));
    }
  } else if (cls == "TRADIOGROUP") {
    const auto items = RadioItems(aControl);
    // With three buttons, "2" selects the last one, while "3", "-1" and "abc" all become 0. Unlike
    // the other integer branches, this one does not raise.
    if (!ParseInt(aText, number) || number < 0 || number >= items.size()) number = 0;
    if (!items.isEmpty()) items[number]->setChecked(true);
  } else if (cls == "TCXCURRENCYEDIT") {
    const TVariant value = JSONStrToFloat(aText);  // raises on a text that is not a number
    // The box rounds to its own number of decimals: 1.239 becomes 1.24 with two.
    if (auto* s = qobject_cast<QDoubleSpinBox*>(aControl)) s->setValue(value.IsNull() ? 0 : value.AsFloat());
  }
}

void FillControlsFromOptions(QWidget* aRoot, TIB_Transaction& aTransaction) {
  TIB_Query q;
  ExecWith(q, aTransaction, "SELECT * FROM OPTIONS WHERE OPTIONTAG = :TAG ORDER BY ID");
  for (QWidget* control : TaggedControls(aRoot, 101)) {
    // One query serves all controls. Closing it here, before the next tag is set, also covers the
    // passes that left through continue with the query open.
    q.Close();
    q.ParamByName("TAG").SetAsInteger(OptionTag(control));
    q.Open();
    // A missing row or a NULL leaves the control as it was, so defaults have to be in place before
    // this call.
    if (q.Eof() || q.FieldByName("VALUE_CONTROL").IsNull()) continue;
    // Caught per control, so one bad value does not stop the rest. Errors from opening the query
    // lie outside the try and reach the caller.
    try {
      PutControlValue(control, q.FieldByName("VALUE_CONTROL").AsString());
    } catch (const std::exception& e) {
      LogDebug("error on TfrmOptions.PutValue - control name " + control->objectName().toStdString() +
               "; class name " + OptionControlClass(control) + "\r\n" + e.what());
    }
  }
  q.Close();
}

void SaveControlsToOptions(QWidget* aRoot, TIB_Transaction& aTransaction, const std::string& aSyncList) {
  // Started before the column check, which reads through it. That check runs once, and its result
  // serves all controls.
  if (!aTransaction.Active()) aTransaction.StartTransaction();
  const bool withIsSync = OptionsColumnExists(aTransaction, "OPTIONS", "ISSYNC");
  for (QWidget* control : TaggedControls(aRoot, 101))
    WriteOptionRow(aTransaction, OptionTag(control), GetOptionControlValue(control), withIsSync, aSyncList);
}

std::string ReadUserOptionValue(TIB_Transaction& aTransaction, int aIDUser, int aTag) {
  TIB_Query q;
  ExecWith(q, aTransaction,
           "SELECT * FROM USERS_OPTIONS WHERE TYPEOF = :ATYPEOF AND IDUSER = :AIDUSER ORDER BY ID");
  q.ParamByName("ATYPEOF").SetAsInteger(aTag);
  q.ParamByName("AIDUSER").SetAsInteger(aIDUser);
  q.Open();
  std::string value = q.Eof() ? std::string() : q.FieldByName("VALUE_STRING_1").AsString();
  q.Close();
  return value;
}

void WriteUserOptionRow(TIB_Transaction& aTransaction, int aIDUser, int aTag, const std::string& aValue) {
  // Tags up to 100 are ignored without an error; WriteOptionRow has no such limit.
  if (aTag <= 100) return;
  if (!aTransaction.Active()) aTransaction.StartTransaction();
  TIB_Query upd;
  ExecWith(upd, aTransaction,
           "UPDATE USERS_OPTIONS SET VALUE_STRING_1 = :V WHERE TYPEOF = :ATYPEOF AND IDUSER = :AIDUSER");
  upd.ParamByName("V").SetAsString(aValue);
  upd.ParamByName("ATYPEOF").SetAsInteger(aTag);
  upd.ParamByName("AIDUSER").SetAsInteger(aIDUser);
  upd.ExecSQL();
  if (upd.RowsAffected() > 0) return;
  TIB_Query ins;
  ExecWith(ins, aTransaction,
           "INSERT INTO USERS_OPTIONS (ID, IDUSER, TYPEOF, VALUE_STRING_1) "
           "VALUES (GEN_ID(OPTIONS_GEN, 1), :AIDUSER, :ATYPEOF, :V)");
  // Both option tables draw their keys from one generator, so gaps in the IDs of either are
  // normal.
  ins.ParamByName("AIDUSER").SetAsInteger(aIDUser);
  ins.ParamByName("ATYPEOF").SetAsInteger(aTag);
  ins.ParamByName("V").SetAsString(aValue);
  ins.ExecSQL();
}

// Works like FillControlsFromOptions, but a row is found by tag and operator together, so for an
// operator without rows the controls stay as they were.
void FillControlsFromUserOptions(QWidget* aRoot, TIB_Transaction& aTransaction, int aIDUser) {
  TIB_Query q;
  ExecWith(q, aTransaction,
           "SELECT * FROM USERS_OPTIONS WHERE TYPEOF = :ATYPEOF AND IDUSER = :AIDUSER ORDER BY ID");
  for (QWidget* control : TaggedControls(aRoot, 101)) {
    q.Close();
    q.ParamByName("ATYPEOF").SetAsInteger(OptionTag(control));
    q.ParamByName("AIDUSER").SetAsInteger(aIDUser);
    q.Open();
    if (q.Eof() || q.FieldByName("VALUE_STRING_1").IsNull()) continue;
    try {
      PutControlValue(control, q.FieldByName("VALUE_STRING_1").AsString());
    } catch (const std::exception& e) {
      LogDebug("error on TfrmOptions.PutValue - control name " + control->objectName().toStdString() +
               "; class name " + OptionControlClass(control) + "\r\n" + e.what());
    }
  }
  q.Close();
}

// Starts no transaction itself: the first WriteUserOptionRow does so when needed, and without
// tagged controls none is started.
void SaveControlsToUserOptions(QWidget* aRoot, TIB_Transaction& aTransaction, int aIDUser) {
  for (QWidget* control : TaggedControls(aRoot, 101))
    WriteUserOptionRow(aTransaction, aIDUser, OptionTag(control), GetOptionControlValue(control));
}

}  // namespace bovaris
