// Small routines the desktop windows, the main data module and the worker
// threads share: text formats, backup file names, dates typed in a chosen
// pattern, check-list indexes, folder listings, type-ahead search, control
// colours and the readers of the service-login file. The transaction and
// query routines live in desktop/herd_data/module/ib_routines.h; the message boxes
// and text logs in message_boxes.h and text_logs.h.
#pragma once

#include <QColor>
#include <QStringList>
#include <string>
#include <string_view>

#include "core/text/types.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/main_window/text_logs.h"
#include "desktop/widgets/date_text.h"  // StrToDateByFormat

class QFont;
class QLabel;
class QListWidget;
class QWidget;

namespace bovaris {

class TNativeDataSet;
class TUniConnection;

// A connection to a local SQLite store (the control panel's operation log):
// WAL journal, normal locking and synchronisation, 30 s busy wait, work
// committed after each write.
void SetupSQLiteConnection(TUniConnection& aConnection, const std::string& aDatabaseFile);

// "[ %d / %d ]": the total raised to 0 when negative, the position limited to 0..total.
std::string FormatProgress(int aPosition, int aTotal);
// Kind 1 "###,##0.###", kind 2 "###,##0.##" with the program's separators; else "".
std::string FormatNumber(int aKind, double aValue);

// Four characters "0"/"1": bold, italic, underline, strike-out.
std::string FontStyleToString(const QFont& aFont);
// Sets those four styles of the font from such a text (blank: plain).
void StringToFontStyle(const std::string& aText, QFont& aFont);

// The server name, or "127.0.0.1" when blank.
std::string GetServerOrLocalhost(const std::string& aServer);

// "<prefix>_<year>_<MM>_<DD>_<hh>_<mm>_<ss>.gbk"; "backup" for a blank prefix;
// a moment of 0 means now.
std::string BuildBackupFileName(const std::string& aPrefix, TDateTime aMoment = 0);

// The item when the list is empty, else the list, ", " and the item.
std::string AppendWithComma(const std::string& aList, const std::string& aItem);

// Appends the indexes of the checked items ("0,2,5") to the text.
void GetCheckedIndexes(const QListWidget& aList, std::string& aText);
// Checks the item of every index of such a text (never unchecks); stops at the
// first entry that is not a valid index and after 3001 entries.
void SetCheckedIndexes(QListWidget& aList, const std::string& aText);

// The names (without folder) of the files of the folder matching the mask
// ("Bovaris*.gbk"), not descending; false when the folder cannot be listed.
bool GetFolderFileNames(const std::string& aFolder, QStringList& aList, const std::string& aMask);

// Outer height of the window minus its client height.
int GetWindowCaptionHeight(const QWidget& aForm);

// Colours the editing controls (line, text and spin edits, date edits, combo
// boxes) inside the container, or the one control.
void SetControlsColor(QWidget* aContainer, const QColor& aColor);
void SetControlColor(QWidget* aControl, const QColor& aColor);

// Type-ahead search: Enter does nothing, Escape only empties the text when
// allowed; Backspace removes the last character, any other key is appended.
// Returns whether the search text changed.
bool UpdateIncrementalSearchText(std::string& aSearchText, int aKey, const std::string& aKeyText,
                                 bool aClearOnEsc);
// Then locates the text (partial, case-insensitive) on the fields ("A;B") of
// the dataset, errors ignored, and shows "Search ...   <text>" in the label.
void IncrementalLocate(TNativeDataSet* aDataSet, int aKey, const std::string& aKeyText,
                       const std::string& aFieldNames, bool aClearOnEsc, QLabel* aStatus,
                       std::string& aSearchText);

// The two values of the service-login file: the password (digit form) and
// the expiry date (digit form; 0 when not a valid date).
std::string DecodeNumericText(const std::string& aCoded);
TDateTime DecodeNumericDate(const std::string& aCoded);

}  // namespace bovaris
