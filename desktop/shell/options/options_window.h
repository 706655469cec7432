// The options window "Optiuni Program": a view over the options store with
// one page per group of options, and its commands. The controls are loaded
// from the store when the window is shown and written back by "Salvare".
#pragma once

#include <QDialog>
#include <QFont>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "desktop/shell/options/options_commands.h"
#include "desktop/shell/options/options_store.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QGroupBox;
class QVBoxLayout;
class QShowEvent;

namespace bovaris {

class TfrmOptions : public QDialog, public IOptionsWindow {
 public:
  // aHost may be null: then the main data module (when it exists) serves.
  TfrmOptions(TOptionsStore& aStore, IOptionsWindowHost* aHost = nullptr, QWidget* aParent = nullptr);
  ~TfrmOptions() override;

  TOptionsStore& Store() { return fStore; }
  // The rest of the program, once it exists (null: the data module alone).
  void SetHost(IOptionsWindowHost* aHost) { fHost = aHost ? aHost : &fDataModuleHost; }
  // Shows the window modally (the data module asks for it).
  void ShowModal() override { exec(); }
  QTabWidget* Pages() const { return fPages; }
  // The control of a tagged option or of a named control ("edtServer", ...).
  QWidget* ControlOfTag(int aTag) const;
  QWidget* Control(const std::string& aName) const;

  // Controls from the store; remembers the database path and clears the
  // colour flag (what showing the window does).
  void FormShow();
  // Controls into the store (no saving).
  void ControlsToStore();
  // Dependent enabling of the controls.
  void UpdateDependents();

  // ---- Commands ------------------------------------------------------------
  void sbtnSaveClick();
  void sbtnCancelClick();
  void btnApplyClick();
  void sbTestConnectionClick();
  void btnTestareFTPClick();
  void btnRetransmiteFTPClick();
  void btnReinitializareClick();
  void bbtnRecalculeazaToateLactatiileClick();
  void bbtnRecomputeRaseClick();
  void btnRestoreDefaultsClick();
  void ShapeMouseDown(TStateShape aShape);
  void sbModifyEventMajorClick();
  void sbModifyEventFromMajorClick();
  // The colour of the two messages (the font dialog has no colour here).
  void sbModifyEventMajorColourClick();
  void sbModifyEventFromMajorColourClick();
  void btnSelectBackUpPathClick();
  void lbbtnSelectPDFFolderClick();
  void cbMetodaCalculLactatieChange();

  bool IsDirtyColor() const { return fIsDirtyColor; }
  const std::string& OriginalDBPath() const { return fOriginalDBPath; }
  std::uint32_t ShapeColour(TStateShape aShape) const { return fColours.at(aShape); }
  QLabel* InfoMetodaLactatie() const { return fInfoMetoda; }
  QLabel* TotalZileLabel() const { return fTotalZile; }

  // Dialog hooks (tests replace them): a colour, a font, a folder; nullopt or
  // "" when the user cancels.
  std::function<std::optional<std::uint32_t>(std::uint32_t)> chooseColour;
  std::function<std::optional<QFont>(const QFont&)> chooseFont;
  std::function<std::string(const std::string&)> chooseFolder;

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  void BuildPages();
  QWidget* MakeOptionControl(const TOptionDef& aDef);
  void AddRow(QVBoxLayout* aLayout, const std::string& aCaption, QWidget* aControl,
              QWidget* aTrailer = nullptr);
  QPushButton* MakeButton(const char* aName, const char* aCaption, void (TfrmOptions::*aHandler)());
  void ShowShapeColours();
  QWidget* FontButtons(QPushButton* aFont, QPushButton* aColour);
  void ChooseLabelColour(QLabel* aLabel);
  void ApplyFontToLabel(QLabel* aLabel, const TOptionFont& aFont);
  TOptionFont FontOfLabel(const QLabel* aLabel) const;
  bool SaveStore();
  IMessageBoxes* Messages() const;
  std::string Text(const char* aName) const;
  void SetText(const char* aName, const std::string& aText);

  TOptionsStore& fStore;
  IOptionsWindowHost* fHost;
  TDataModuleOptionsHost fDataModuleHost;
  QTabWidget* fPages = nullptr;
  std::map<int, QWidget*> fByTag;
  std::map<std::string, QWidget*> fByName;
  std::map<TStateShape, QPushButton*> fShapes;
  std::map<TStateShape, std::uint32_t> fColours;
  QGroupBox* fFtpPanel = nullptr;
  QLabel* fNoEventMajor = nullptr;
  QLabel* fNoEventFromMajor = nullptr;
  QLabel* fInfoMetoda = nullptr;
  QLabel* fTotalZile = nullptr;
  QLabel* fCodAnimalLengthLabel = nullptr;
  std::string fOriginalDBPath;
  bool fIsDirtyColor = false;
};

}  // namespace bovaris
