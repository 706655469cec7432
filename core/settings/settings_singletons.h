// Settings singletons and the command line:
// - TSingletonBase: load / save / log / validate protocol of a settings object;
// - TBaseWithCommands: command-line commands and settings changed from the
//   command line (one at a time, or several from a JSON object), with help;
// - TCommandsUtilityManager: offers the command line to every registered object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/command_line.h"
#include "core/text/norva_base.h"

namespace bovaris {

// The id of a command-line setting or command name (any letter case), or
// nothing when the name is not in the command-line table.
std::optional<std::uint8_t> FindUserCommand(std::string_view aName);

// ---- TSingletonBase -------------------------------------------------------------

class TSingletonBase : public TNorvaBaseClass {
 public:
  std::string ClassName() const override { return "TSingletonBase"; }

  // InternalLoadSettings; marks the object initialised when it returns true.
  void LoadSettings();
  bool SaveSettings() { return InternalSaveSettings(); }
  void SaveSettingsToLog() { InternalSaveSettingsToLog(); }
  // "Class %S is not Validated!" before a successful load; then InternalValidate.
  void Validate();
  bool Initialized() const { return fInitialized; }

 protected:
  virtual bool InternalLoadSettings() = 0;
  virtual bool InternalSaveSettings() = 0;
  virtual void InternalSaveSettingsToLog() = 0;
  virtual void InternalValidate() {}

 private:
  bool fInitialized = false;
};

// ---- TBaseWithCommands ----------------------------------------------------------

using TSettingPairs = std::vector<std::pair<std::string, std::string>>;

class TBaseWithCommands : public TSingletonBase {
 public:
  std::string ClassName() const override { return "TBaseWithCommands"; }
  void DefineProperties(TPropertyList& list) override;

  const std::string& TITLE() const { return fTITLE; }
  void SetTITLE(std::string aValue) { fTITLE = std::move(aValue); }

  // True when the object carries out this command (false in the base).
  virtual bool IsCommand(const std::string& aName);
  // True when the name is a setting accepted from the command line (the base
  // asks IsCommand).
  virtual bool IsPropertyCommand(const std::string& aName);
  // Applies one setting given as text (nothing in the base).
  virtual void UpdatePropertyValue(const std::string& aName, const std::string& aValue);
  // Applies the pairs in order, asking IsCommand for each name first; at the
  // first name refused stops, returns false and names it in aFailedName.
  virtual bool UpdatePropertyValue(const TSettingPairs& aPairs, std::string& aFailedName);
  // Carries out a command (nothing in the base).
  virtual void ExecuteCommand(const std::string& aName);
  // The summary box shown after a successful multi-setting run.
  virtual void OutputMultiSettingPlan();
  // The help text; derived classes print the base's first, then their own.
  virtual void OutputUserHelper(bool aForceHeaders);

  // Reads P1..P3 of the command line and acts on them; true when a command
  // line was carried out. Wrong input is reported on the console, not raised;
  // errors of the object's own load, save or command reach the caller. A
  // set_setting value given as several words is refused (nothing stored).
  bool IsCommandLineExecuted(bool aForceHeaders, bool aShowError);

 protected:
  // IsCommand / IsPropertyCommand that treat a name outside the command-line
  // table as "no command" instead of raising.
  bool SafeIsCommand(const std::string& aName);
  bool SafeIsPropertyCommand(const std::string& aName);

 private:
  bool ExecuteJsonSettings(const std::vector<std::string>& aParams);

  std::string fTITLE;
};

// ---- TCommandsUtilityManager ----------------------------------------------------

class TCommandsUtilityManager {
 public:
  static TCommandsUtilityManager& GetInstance();

  // Appends the object unless it is null or already registered (not owned).
  void RegisterCommand(TBaseWithCommands* aCommand);
  // Offers the command line to every object in registration order (also after
  // one returned true): the first gets aForceHeaders, and aShowError is set
  // only when exactly one object is registered. True when any returned true.
  bool IsCommandLineExecuted();
  // OutputUserHelper(false) of every object in order.
  void OutputHelpers();
  void ClearCommands() { fCommands.clear(); }
  const std::vector<TBaseWithCommands*>& Commands() const { return fCommands; }

 private:
  std::vector<TBaseWithCommands*> fCommands;
};

}  // namespace bovaris
