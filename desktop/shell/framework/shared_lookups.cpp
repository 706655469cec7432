/*
 * Turns codes into labels, icon indexes and animal types, mostly through switches and small tables
 * with a fallback for a code that is not listed. Movement labels go through the current options,
 * new file names are built from the clock under the writing folder, and changes are announced to
 * open windows through the window registry. The replaceable file opener is the one value here that
 * can change between calls.
 */
#include "desktop/shell/framework/shared_lookups.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QUrl>
#include <cmath>
#include <filesystem>
#include <map>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/main_window/text_logs.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

namespace {

// Once the first search has found a character the last one must too, so the length is at least 1:
// " F\r\n" gives start 1, end 1 and the text "F".
std::string Trimmed(const std::string& aText) {
  const auto b = aText.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return aText.substr(b, aText.find_last_not_of(" \t\r\n") - b + 1);
}

// Only a to z change, so the bytes of accented UTF-8 letters pass through untouched.
std::string UpperAscii(std::string aText) {
  for (char& c : aText)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return aText;
}

int IconOf(const TVariant& aValue, int aCurrentImage, const std::map<int, int>& aTable) {
  if (aValue.IsNull()) return -1;
  int value = 0;
  try {
    value = aValue.AsInteger();
  } catch (const std::exception&) {
    // A value that does not convert to an integer is treated like an unlisted code: the cell keeps
    // its picture.
    return aCurrentImage;
  }
  if (value == -1) return -1;
  const auto it = aTable.find(value);
  return it == aTable.end() ? aCurrentImage : it->second;
}

// The parts are not zero-padded and stop at the second: month 3, day 5, 9:07:02 ends in
// "_3_5_9_7_2". Names therefore do not sort by time.
std::string TimeStampFileName() {
  const TDateTimeParts p = DecodeDateTime(Now());
  return std::to_string(p.year) + "_" + std::to_string(p.month) + "_" + std::to_string(p.day) + "_" +
         std::to_string(p.hour) + "_" + std::to_string(p.minute) + "_" + std::to_string(p.second);
}

// The outcome is judged by is_directory and not by create_directories, which also returns false
// when the folder already exists. The error code keeps both calls from throwing, so a failure is
// reported by the message below.
void ForceFolder(const std::string& aFolder) {
  std::error_code ec;
  std::filesystem::create_directories(aFolder, ec);
  if (!std::filesystem::is_directory(aFolder, ec))
    throw ENorvaError("Folderul " + aFolder + " nu exista si nici nu a putut fi creat!");
}

struct TMovement {
  int code;
  int tag;
  const char* text;
};
// Codes below 10 are entries and codes above 10 are exits; FillTipIntrareIesireCombo splits the
// table on that, so a new row has to keep to it.
constexpr TMovement kMovements[] = {{1, 10230, "CI"},
                                    {2, 10231, "Cumparare"},
                                    {11, 10232, "Sacrificare"},
                                    {12, 10233, "Vanzare"},
                                    {13, 10234, "Deces"}};

}  // namespace

bool IsTipAnimalValid(const std::string& aCode) {
  const std::string code = UpperAscii(aCode);
  return code == "V" || code == "VD" || code == "VG" || code == "M";
}

// The match is exact: "vd" passes IsTipAnimalValid but gives -1 here, so callers convert to upper
// case first.
int GetTipAnimalByCod(const std::string& aCode) {
  if (aCode == "V") return 1;
  if (aCode == "VD") return 2;
  if (aCode == "VG") return 3;
  if (aCode == "M") return 4;
  return -1;
}

int GetTipAnimalBySexDataNasterii(const std::string& aSex, TDateTime aBirthDate, TDateTime aToday) {
  const std::string sex = Trimmed(aSex);
  if (sex == "M") return 4;
  if (sex != "F") return -1;
  const TDateTime today = aToday == 0 ? Now() : aToday;
  // Rounding down counts whole days only: born at 100.0, a day value of 464.9 gives 364 and type
  // 2, while 465.0 gives 365 and type 3. A birth date after today gives a negative count and so
  // type 2.
  const auto days = static_cast<long long>(std::floor(today - aBirthDate));
  if (days <= 364) return 2;
  if (days <= 547) return 3;
  return 1;
}

std::string GetEvenimentNameByType(int aType, const std::string& aText) {
  switch (aType) {
    case 11:
      return "Avort";
    case 12:
      return "Cantarire";
    case 13:
      return "Fatare";
    case 14:
      return "Intarcare";
    case 15:
      return "Monta";
    case 16:
      return "Control Gestatie";
    case 17:
      return "Introducere Mat.";
    case 26:
      return "Rapel";
    case 27:
      return "Intarcare Vitel";
    default:
      return aText;
  }
}

// Codes with the same last digit share a text, except that 13 is "Iesire" while 3 and 23 are
// "Iesire Monta".
std::string GetTipDocumentStocText(int aType, const std::string& aText) {
  switch (aType) {
    case 1:
    case 11:
    case 21:
      return "Intrare Receptie";
    case 2:
    case 12:
    case 22:
      return "Inventar";
    case 3:
    case 23:
      return "Iesire Monta";
    case 13:
      return "Iesire";
    default:
      return aText;
  }
}

std::string GetTipIntrareIesireText(int aCode) {
  const auto options = CurrentOptions();
  for (const TMovement& m : kMovements)
    if (m.code == aCode) return options->Text(m.tag, m.text);
  return {};
}

void FillTipIntrareIesireCombo(QComboBox& aCombo, int aKind, int aCurrentCode) {
  aCombo.clear();
  for (const TMovement& m : kMovements) {
    // A kind other than 1 or 2 matches no row and leaves the combo empty.
    if ((aKind == 1 && m.code < 10) || (aKind == 2 && m.code > 10))
      aCombo.addItem(QString::fromStdString(GetTipIntrareIesireText(m.code)), QString::number(m.code));
  }
  // The selection goes by text, not by item data. With kind 1 and code 12 the exit's text is
  // normally not among the items, so findText gives -1 and nothing is selected.
  aCombo.setCurrentIndex(aCombo.findText(QString::fromStdString(GetTipIntrareIesireText(aCurrentCode))));
}

void ShowTranslatedWarning(const TTranslatedText& aEntry) {
  ShowWarningDlg(QString::fromStdString(GetTranslatedText(aEntry)));
}

int GetTypeOfIcon(const TVariant& aValue, int aCurrentImage) {
  static const std::map<int, int> table = {{1, 2},  {2, 3},  {3, 4},  {4, 5},   {21, 0},  {22, 1},  {23, 1},
                                           {30, 0}, {31, 1}, {32, 3}, {101, 1}, {102, 0}, {201, 6}, {202, 7}};
  return IconOf(aValue, aCurrentImage, table);
}

int GetIsPublishedIcon(const TVariant& aValue, int aCurrentImage) {
  static const std::map<int, int> table = {{0, 0}, {1, 1}};
  return IconOf(aValue, aCurrentImage, table);
}

int GetDocumentLapteIcon(const TVariant& aValue, int aCurrentImage) {
  static const std::map<int, int> table = {{1, 0}, {2, 1}, {3, 2}, {4, 3}};
  return IconOf(aValue, aCurrentImage, table);
}

// The parts are joined without adding a separator, so the local data folder has to end in one.
std::string GetWritingPath() { return GetLocalDataFolder() + "NorvaSoft/Bovaris/"; }

std::string GetNewImageFileName() {
  const std::string folder = GetWritingPath() + "Images/";
  ForceFolder(folder);
  return folder + TimeStampFileName() + ".PNG";
}

std::string GetNewExcelFileName() {
  const std::string folder = GetWritingPath();
  ForceFolder(folder);
  return folder + TimeStampFileName() + ".XLSX";
}

// Returned by reference so that assigning to it replaces the opener for the whole program. An
// empty function is allowed; OpenWithAssociatedProgram then does nothing.
TFileOpener& FileOpener() {
  static TFileOpener opener = [](const std::string& aFile) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(aFile)));
  };
  return opener;
}

void OpenWithAssociatedProgram(const std::string& aFile) {
  if (FileOpener()) FileOpener()(aFile);
}

void SetProduseFurajeDirty() { WindowRegistry().NotifyChanged(kProduseFurajeWindowType); }

void SetControlPanelFurajareDirty() { WindowRegistry().NotifyChanged(kControlPanelFurajareType); }

void NotifyAnimalsChanged() {
  for (const char* type : {"TfrmAnimale", "TfrmProprietari", "TfrmLactatie", kControlPanelProprietariType})
    WindowRegistry().NotifyChanged(type);
}

void SetupAdvPanelStyle(QFrame* aPanel, QLabel* aCaption) {
  // Either pointer may be null, and the other part is still styled. The panel needs auto-fill
  // because a child widget does not otherwise paint its Window colour, which is set here from the
  // button colour.
  if (aPanel) {
    aPanel->setAutoFillBackground(true);
    QPalette palette = aPanel->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    aPanel->setPalette(palette);
  }
  if (aCaption) {
    aCaption->setStyleSheet(
        QStringLiteral("background-color: navy; color: white; font-weight: bold; padding-top: 2px;"));
    aCaption->setVisible(true);
  }
}

}  // namespace bovaris
