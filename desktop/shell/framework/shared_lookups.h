// Small routines many windows share: animal type codes, event, stock document
// and register movement texts, grid-cell icons, file names for new pictures
// and spreadsheets, the dirty marks that make open windows reload, and the
// caption-panel style. None of them keeps state. (The grid styles are in
// desktop/widgets/db_grid.h.)
#pragma once

#include <functional>
#include <string>

#include "core/text/types.h"

class QComboBox;
class QFrame;
class QLabel;

namespace bovaris {

struct TTranslatedText;

// ---- Animal types: 1 "V", 2 "VD", 3 "VG", 4 "M" ------------------------------

// True for "V", "VD", "VG" and "M" in any letter case.
bool IsTipAnimalValid(const std::string& aCode);
// The code of an upper-case type, else -1.
int GetTipAnimalByCod(const std::string& aCode);
// "M" gives 4; "F" gives by whole days from birth to aToday (now when 0): 2 up
// to 364, 3 from 365 to 547, 1 from 548; any other sex -1.
int GetTipAnimalBySexDataNasterii(const std::string& aSex, TDateTime aBirthDate, TDateTime aToday = 0);

// ---- Texts ----------------------------------------------------------------------

// Event names by code; another code gives aText back.
std::string GetEvenimentNameByType(int aType, const std::string& aText = {});
// Stock document kinds by code; another code gives aText back.
std::string GetTipDocumentStocText(int aType, const std::string& aText = {});
// Register movement texts from the options (tags 10230..10234): entries 1 and
// 2, exits 11, 12 and 13; another code gives "".
std::string GetTipIntrareIesireText(int aCode);
// Kind 1 lists the entries (values "1", "2"), kind 2 the exits ("11", "12",
// "13"), as item texts with the value as item data; the item whose text is the
// current code's text is selected.
void FillTipIntrareIesireCombo(QComboBox& aCombo, int aKind, int aCurrentCode);
// A warning box with the text in the program language.
void ShowTranslatedWarning(const TTranslatedText& aEntry);

// ---- Grid-cell icons ------------------------------------------------------------

// The image index for a value: Null or -1 give -1 (no image); a value not
// listed gives aCurrentImage back (the cell keeps its picture).
int GetTypeOfIcon(const TVariant& aValue, int aCurrentImage);
int GetIsPublishedIcon(const TVariant& aValue, int aCurrentImage);
int GetDocumentLapteIcon(const TVariant& aValue, int aCurrentImage);

// ---- File names -----------------------------------------------------------------

// The main window's writing folder: "<data root>NorvaSoft/Bovaris/".
std::string GetWritingPath();
// "<writing folder>Images/<Y_M_D_h_m_s>.PNG" and "<writing folder><Y_M_D_h_m_s>.XLSX" (the export writes
// .xlsx); the folder is created when missing, else "Folderul <folder> nu exista si nici nu a putut fi creat!"
// is raised.
std::string GetNewImageFileName();
std::string GetNewExcelFileName();
// Opens a file with the desktop's program for its kind (an exported sheet, a
// template written); the tests replace the opener.
using TFileOpener = std::function<void(const std::string&)>;
TFileOpener& FileOpener();
void OpenWithAssociatedProgram(const std::string& aFile);
// Leaves the logo as it is.
inline void SetupReportLogo(void* /*aLogo*/) {}

// ---- Dirty marks ----------------------------------------------------------------

// Registry types that the marks notify.
inline constexpr const char* kProduseFurajeWindowType = "TfrmProduseFuraje";
inline constexpr const char* kControlPanelFurajareType = "TfrmControlPanel.Furajare";
// The control panel's view of the operations list (notified when an animal is added to it).
inline constexpr const char* kControlPanelListaAnimaleType = "TfrmControlPanel.ListaAnimale";
// Tells the feed products window, when open, to reload.
void SetProduseFurajeDirty();
// Tells the control panel, when open, that feeding data changed (it registers
// kControlPanelFurajareType for its feeding page).
void SetControlPanelFurajareDirty();
// The control panel's owner cards (their counts of animals and events).
inline constexpr const char* kControlPanelProprietariType = "TfrmControlPanel.Proprietari";
// Animals or their events were added, changed or removed: the open animal
// register, owners window, lactation window and the control panel's owner
// cards reload.
void NotifyAnimalsChanged();

// ---- Caption panel style ----------------------------------------------------------

// A panel with a caption bar: navy bar, bold white caption, button-face body.
void SetupAdvPanelStyle(QFrame* aPanel, QLabel* aCaption);

}  // namespace bovaris
