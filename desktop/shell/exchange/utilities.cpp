/*
 * Stateless helpers for the shell: connection settings, text forms of numbers, fonts and check
 * marks, file names, widget colours and search while typing. Nothing is kept between calls; search
 * text, lists and widgets belong to the caller and are changed in place. Two pairs of functions
 * must stay in step, as one writes the text that the other reads: the font style flags and the
 * checked indexes. A key press in an incremental search first edits the search text, and only an
 * accepted key leads to a locate and a new status text.
 */
#include "desktop/shell/exchange/utilities.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <charconv>
#include <vector>

#include "core/database/native_dataset.h"
#include "core/database/uni_dac_components.h"
#include "core/settings/core_info.h"
#include "core/text/core_functions.h"
#include "desktop/shell/startup/scrambler.h"

namespace bovaris {

namespace {

std::string TrimBlanks(std::string_view aText) {
  const auto b = aText.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = aText.find_last_not_of(" \t\r\n");
  return std::string(aText.substr(b, e - b + 1));
}

// Accepts only a text that is a number from start to end: "12x", " 12" and a value too large for
// int all fail. The output may already be changed on failure, as with "12x", so the result must be
// tested first.
bool ReadInt(std::string_view aText, int& aValue) {
  if (aText.empty()) return false;
  const auto [end, ec] = std::from_chars(aText.data(), aText.data() + aText.size(), aValue);
  return ec == std::errc() && end == aText.data() + aText.size();
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part, so
// callers have to deal with blanks themselves.
std::vector<std::string> Split(const std::string& aText, char aSeparator) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : aText) {
    if (c == aSeparator) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

}  // namespace

void SetupSQLiteConnection(TUniConnection& aConnection, const std::string& aDatabaseFile) {
  aConnection.ProviderName = "Sqlite";
  aConnection.Database = aDatabaseFile;
  aConnection.LoginPrompt = false;
  aConnection.AutoCommit = true;
  // Normal locking releases the file between transactions, so other connections can use it, and
  // WAL lets readers go on while one connection writes.
  aConnection.SetSpecificOption("LockingMode", "Normal");
  aConnection.SetSpecificOption("Synchronous", "Normal");
  aConnection.SetSpecificOption("JournalMode", "WAL");
  // In milliseconds: a statement that meets a lock waits up to 30 seconds before it fails.
  aConnection.SetSpecificOption("BusyTimeout", "30000");
}

std::string FormatProgress(int aPosition, int aTotal) {
  // The total is raised to 0 first because std::clamp needs its lower bound not above the upper
  // one. Position 7 of 5 shows "[ 5 / 5 ]", and 3 of -1 shows "[ 0 / 0 ]".
  const int total = std::max(aTotal, 0);
  const int position = std::clamp(aPosition, 0, total);
  return "[ " + std::to_string(position) + " / " + std::to_string(total) + " ]";
}

// The kinds differ in the optional decimals, three for 1 and two for 2; another kind gives an
// empty text rather than a plain number.
std::string FormatNumber(int aKind, double aValue) {
  if (aKind == 1) return FormatFloat("###,##0.###", aValue);
  if (aKind == 2) return FormatFloat("###,##0.##", aValue);
  return {};
}

// The order is bold, italic, underline, strikeout, so bold with underline gives "1010".
// StringToFontStyle reads by the same positions.
std::string FontStyleToString(const QFont& aFont) {
  std::string out;
  out += aFont.bold() ? '1' : '0';
  out += aFont.italic() ? '1' : '0';
  out += aFont.underline() ? '1' : '0';
  out += aFont.strikeOut() ? '1' : '0';
  return out;
}

void StringToFontStyle(const std::string& aText, QFont& aFont) {
  const std::string text = TrimBlanks(aText);
  // A missing position counts as off, so a short text is accepted: "1" sets bold and clears the
  // other three, and an empty text clears all four.
  auto at = [&](std::size_t i) { return i < text.size() && text[i] == '1'; };
  aFont.setBold(at(0));
  aFont.setItalic(at(1));
  aFont.setUnderline(at(2));
  aFont.setStrikeOut(at(3));
}

std::string GetServerOrLocalhost(const std::string& aServer) {
  // Blanks are trimmed only for the test; a given server name is returned unchanged.
  return TrimBlanks(aServer).empty() ? std::string("127.0.0.1") : aServer;
}

std::string BuildBackupFileName(const std::string& aPrefix, TDateTime aMoment) {
  // A zero moment means the current time, so zero cannot be passed as a real date.
  const TDateTimeParts p = DecodeDateTime(aMoment == 0 ? Now() : aMoment);
  const std::string prefix = TrimBlanks(aPrefix).empty() ? std::string("backup") : aPrefix;
  // The parts run from year to second, so names with the same prefix sort by time.
  return prefix + "_" + std::to_string(p.year) + "_" + PadWithZeros(2, p.month) + "_" +
         PadWithZeros(2, p.day) + "_" + PadWithZeros(2, p.hour) + "_" + PadWithZeros(2, p.minute) + "_" +
         PadWithZeros(2, p.second) + ".gbk";
}

std::string AppendWithComma(const std::string& aList, const std::string& aItem) {
  return aList.empty() ? aItem : aList + ", " + aItem;
}

// Appends to the caller's text without clearing it; with an empty text and the first and third
// items checked the result is "0,2".
void GetCheckedIndexes(const QListWidget& aList, std::string& aText) {
  for (int i = 0; i < aList.count(); ++i) {
    if (aList.item(i)->checkState() != Qt::Checked) continue;
    if (!aText.empty()) aText += ',';
    aText += std::to_string(i);
  }
}

// Only sets check marks and clears none, so a caller restoring a saved state must start from an
// unchecked list.
void SetCheckedIndexes(QListWidget& aList, const std::string& aText) {
  int entries = 0;
  for (const std::string& part : Split(aText, ',')) {
    if (++entries > 3001) return;
    int index = -1;
    // The first entry that is not a valid index ends the work, while earlier marks stay: "0,x,2"
    // checks item 0 only. An empty text stops here at once.
    if (!ReadInt(TrimBlanks(part), index) || index < 0 || index >= aList.count()) return;
    aList.item(index)->setCheckState(Qt::Checked);
  }
}

bool GetFolderFileNames(const std::string& aFolder, QStringList& aList, const std::string& aMask) {
  aList.clear();
  QDir dir(QString::fromStdString(aFolder));
  // False means the folder is missing or unreadable; a folder without matching files gives true
  // and an empty list.
  if (!dir.exists() || !dir.isReadable()) return false;
  aList = dir.entryList(QStringList{QString::fromStdString(aMask)}, QDir::Files | QDir::Hidden, QDir::Name);
  return true;
}

// The difference also includes the bottom border of the frame, and is 0 for a widget without a
// window frame.
int GetWindowCaptionHeight(const QWidget& aForm) { return aForm.frameGeometry().height() - aForm.height(); }

void SetControlColor(QWidget* aControl, const QColor& aColor) {
  if (!aControl) return;
  const bool editing = qobject_cast<QLineEdit*>(aControl) || qobject_cast<QTextEdit*>(aControl) ||
                       qobject_cast<QPlainTextEdit*>(aControl) || qobject_cast<QAbstractSpinBox*>(aControl) ||
                       qobject_cast<QComboBox*>(aControl);
  // Base is the background role of entry fields, so labels, buttons and containers are left alone.
  if (!editing) return;
  QPalette palette = aControl->palette();
  palette.setColor(QPalette::Base, aColor);
  aControl->setPalette(palette);
}

void SetControlsColor(QWidget* aContainer, const QColor& aColor) {
  if (!aContainer) return;
  SetControlColor(aContainer, aColor);
  for (QWidget* child : aContainer->findChildren<QWidget*>()) {
    // A combo box's own line edit follows the combo box.
    if (qobject_cast<QComboBox*>(child->parentWidget()) ||
        qobject_cast<QAbstractSpinBox*>(child->parentWidget()))
      continue;
    SetControlColor(child, aColor);
  }
}

// Returns true when the key was taken as search input, which tells the caller to search again;
// backspace counts even when the text is already empty.
bool UpdateIncrementalSearchText(std::string& aSearchText, int aKey, const std::string& aKeyText,
                                 bool aClearOnEsc) {
  if (aKey == Qt::Key_Return || aKey == Qt::Key_Enter) return false;
  if (aKey == Qt::Key_Escape) {
    if (!aClearOnEsc) return false;
    aSearchText.clear();
    return true;
  }
  if (aKey == Qt::Key_Backspace) {
    // Whole UTF-8 characters.
    while (!aSearchText.empty()) {
      // Continuation bytes are dropped until the byte that starts the character has gone too, so a
      // two-byte letter takes two passes and no broken UTF-8 remains.
      const auto c = static_cast<unsigned char>(aSearchText.back());
      aSearchText.pop_back();
      if ((c & 0xC0) != 0x80) break;
    }
    return true;
  }
  // Keys that bring no text, such as the arrows, leave the search as it is.
  if (aKeyText.empty()) return false;
  aSearchText += aKeyText;
  return true;
}

void IncrementalLocate(TNativeDataSet* aDataSet, int aKey, const std::string& aKeyText,
                       const std::string& aFieldNames, bool aClearOnEsc, QLabel* aStatus,
                       std::string& aSearchText) {
  if (!UpdateIncrementalSearchText(aSearchText, aKey, aKeyText, aClearOnEsc)) return;
  // Once the search text is empty no locate is made, so the dataset stays on its current record,
  // but the status is still updated.
  if (aDataSet && aDataSet->Active() && !aSearchText.empty()) {
    // Fields are tried in the order given, and the first one with a match ends the search.
    for (const std::string& field : Split(aFieldNames, ';')) {
      if (TrimBlanks(field).empty()) continue;
      // The try is inside the loop so that a field whose locate raises an error does not keep the
      // next ones from being tried.
      try {
        if (aDataSet->Locate(TrimBlanks(field), TVariant(aSearchText), loCaseInsensitive | loPartialKey))
          break;
      } catch (const std::exception&) {
        // a failing locate is silent
      }
    }
  }
  if (aStatus) aStatus->setText(QString::fromStdString("Search ...   " + aSearchText));
}

std::string DecodeNumericText(const std::string& aCoded) { return DecripteazaString(TrimBlanks(aCoded)); }

TDateTime DecodeNumericDate(const std::string& aCoded) { return DecripteazaDate(TrimBlanks(aCoded)); }

}  // namespace bovaris
