// The option binder: moves values between option controls and the rows of
// OPTIONS (program-wide, keyed by the control's tag) and USERS_OPTIONS (per
// operator). A control takes part when its "tag" property is above 100. The
// stored text of a control follows its class (see OptionControlClass).
#pragma once

#include <string>

class QWidget;

namespace bovaris {

class TIB_Connection;
class TIB_Transaction;

// ---- Single values ----------------------------------------------------------

// VALUE_CONTROL of the tag's row read on the transaction ("" without a row).
std::string ReadOptionValue(TIB_Transaction& aTransaction, int aTag);
// 0 when the text is not an integer.
int GetOptionValueAsInteger(TIB_Transaction& aTransaction, int aTag);
bool GetOptionValueAsBoolean(TIB_Transaction& aTransaction, int aTag);
// Writes the tag's row (inserted with a key from OPTIONS_GEN when missing) in
// a read-committed transaction of its own; commits, or rolls back and raises.
void SaveOptionValue(TIB_Connection& aConnection, int aTag, const std::string& aValue);
void SaveOptionValueAsInteger(TIB_Connection& aConnection, int aTag, int aValue);
void SaveOptionValueAsBoolean(TIB_Connection& aConnection, int aTag, bool aValue);

// Writes one option row in the caller's transaction (started when it is not
// active, never committed here): VALUE_CONTROL and, when the column exists,
// ISSYNC from the synchronised list. Errors pass to the caller.
void WriteOptionRow(TIB_Transaction& aTransaction, int aTag, const std::string& aValue, bool aWithIsSync,
                    const std::string& aSyncList);
// Inserts the option row only when no row of the tag exists (a row someone
// else wrote in the meantime is left as it is). Same transaction rules.
void InsertMissingOptionRow(TIB_Transaction& aTransaction, int aTag, const std::string& aValue,
                            bool aWithIsSync, const std::string& aSyncList);
// True when the table of the connection has the column.
bool OptionsColumnExists(TIB_Transaction& aTransaction, const std::string& aTable,
                         const std::string& aColumn);

// ---- Controls ---------------------------------------------------------------

// The tag of a control (its "tag" property), 0 when it has none.
int OptionTag(const QWidget* aControl);
void SetOptionTag(QWidget* aControl, int aTag);
// The class name that decides the stored form: the "optionClass" property
// when set, else the one of the Qt class ("TEdit" for a line edit, "TMemo",
// "TCheckBox", "TRadioButton", "TAdvSpinEdit", "TnorvaDateEdit",
// "TComboBox", "TRadioGroup" for a group box holding radio buttons,
// "TcxCurrencyEdit"); "" for other controls.
std::string OptionControlClass(const QWidget* aControl);
// The stored text of a control; "" for a control of another class.
std::string GetOptionControlValue(const QWidget* aControl);
// Applies a stored text to a control by its class; raises ENorvaError when the
// text does not fit (the control keeps its value). A combo box whose items
// do not hold the text selects its first item.
void PutControlValue(QWidget* aControl, const std::string& aText);

// Reads the row of every tagged control under aRoot from OPTIONS. A value
// that does not fit is written to the debug log ("error on
// TfrmOptions.PutValue - control name ...") and the control keeps its value.
void FillControlsFromOptions(QWidget* aRoot, TIB_Transaction& aTransaction);
// Writes every tagged control under aRoot in the caller's transaction (not
// committed here; errors pass to the caller, who rolls back).
void SaveControlsToOptions(QWidget* aRoot, TIB_Transaction& aTransaction, const std::string& aSyncList);

// The same for one operator's rows in USERS_OPTIONS (TYPEOF = the tag,
// VALUE_STRING_1 the value; a new row takes its key from OPTIONS_GEN).
void FillControlsFromUserOptions(QWidget* aRoot, TIB_Transaction& aTransaction, int aIDUser);
void SaveControlsToUserOptions(QWidget* aRoot, TIB_Transaction& aTransaction, int aIDUser);
std::string ReadUserOptionValue(TIB_Transaction& aTransaction, int aIDUser, int aTag);
void WriteUserOptionRow(TIB_Transaction& aTransaction, int aIDUser, int aTag, const std::string& aValue);

}  // namespace bovaris
