/*
 * Decides what the command line does to each registered settings object: print help, change one
 * setting, change several from JSON, or run a command. The manager offers the same line to the
 * objects in registration order, and each one answers through its virtual IsCommand and
 * IsPropertyCommand. A change goes through load, update and save in that order, so that it is made
 * on top of the stored values. A name missing from the command table arrives as an ENorvaError
 * recognised by its text and counts as "not a command"; other errors travel on to the caller.
 */
#include "core/settings/settings_singletons.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/logging/log_secrets.h"
#include "core/text/command_line.h"
#include "core/text/core_functions.h"
#include "core/text/json_segments.h"
#include "core/text/norva_tables.h"
#include "core/text/types.h"

namespace bovaris {

namespace {

// Must equal the id that the command table gives for set_setting; IsCommandLineExecuted compares
// the two.
constexpr std::uint8_t kCmdSetSetting = 1;
constexpr const char* kSuccessLine = "Operatie realizata cu succes.";
constexpr const char* kSetByJson = "set_by_json";
constexpr const char* kValueInWordsError =
    "Valoarea pentru %s trebuie data intr-un singur argument (intre ghilimele); nu s-a salvat nimic.";

// The text of the failed name lookup of the command-line table.
bool IsUnknownCommandError(const ENorvaError& e) {
  // Other errors share the exception type, so only the start of the message tells them apart. If
  // that wording changes in the lookup, unknown names will raise instead of being refused.
  return std::string_view(e.what()).starts_with("Nu este completata functia GetUserCommand pentru valoarea ");
}

std::string Param(const std::vector<std::string>& params, size_t index) {
  // A missing parameter reads as empty, so set_setting with a name and no value passes an empty
  // text to UpdatePropertyValue.
  return index < params.size() ? params[index] : std::string();
}

}  // namespace

std::optional<std::uint8_t> FindUserCommand(std::string_view aName) {
  try {
    return GetUserCommand(aName);
  } catch (const ENorvaError& e) {
    if (IsUnknownCommandError(e)) return std::nullopt;
    throw;
  }
}

// ---- TSingletonBase -------------------------------------------------------------

void TSingletonBase::LoadSettings() {
  // The flag is never cleared: a reload that fails later leaves the object initialised.
  if (InternalLoadSettings()) fInitialized = true;
}

void TSingletonBase::Validate() {
  if (!fInitialized) RaiseClassNotValidated(*this);
  InternalValidate();
}

// ---- TBaseWithCommands ----------------------------------------------------------

void TBaseWithCommands::DefineProperties(TPropertyList& list) {
  list.AddString("TITLE", &fTITLE);
  TSingletonBase::DefineProperties(list);
}

bool TBaseWithCommands::IsCommand(const std::string& /*aName*/) { return false; }

// A class whose commands are not all settings has to override this, or set_setting would accept
// the plain commands too.
bool TBaseWithCommands::IsPropertyCommand(const std::string& aName) { return IsCommand(aName); }

void TBaseWithCommands::UpdatePropertyValue(const std::string& /*aName*/, const std::string& /*aValue*/) {}

bool TBaseWithCommands::UpdatePropertyValue(const TSettingPairs& aPairs, std::string& aFailedName) {
  aFailedName.clear();
  // Pairs before the refused one stay applied. With A, an unknown B and C, A is updated,
  // aFailedName becomes B and C is not touched.
  for (const auto& [name, value] : aPairs) {
    if (!SafeIsCommand(name)) {
      aFailedName = name;
      return false;
    }
    UpdatePropertyValue(name, value);
  }
  return true;
}

void TBaseWithCommands::ExecuteCommand(const std::string& /*aName*/) {}

bool TBaseWithCommands::SafeIsCommand(const std::string& aName) {
  try {
    return IsCommand(aName);
  } catch (const ENorvaError& e) {
    if (IsUnknownCommandError(e)) return false;
    throw;
  }
}

bool TBaseWithCommands::SafeIsPropertyCommand(const std::string& aName) {
  try {
    return IsPropertyCommand(aName);
  } catch (const ENorvaError& e) {
    if (IsUnknownCommandError(e)) return false;
    throw;
  }
}

void TBaseWithCommands::OutputMultiSettingPlan() {
  ConsoleWriteLine("");
  ConsoleWriteLine("+----------------------- JSON Multi-setting Plan -----------------------+");
  ConsoleWriteLine("| " +
                   FormatMsg("1) Detect %s and normalize the payload via uFunctionsJSON.", {kSetByJson}));
  ConsoleWriteLine("| 2) Rely on IsPropertyCommand overrides to validate each JSON field before applying.");
  ConsoleWriteLine("| 3) Apply each valid pair through the UpdatePropertyValue array overload.");
  ConsoleWriteLine("| 4) Persist the settings, replay the plan, and show the success message.");
  ConsoleWriteLine("+------------------------- Modifications ---------------------------+");
  ConsoleWriteLine(
      "| - IsPropertyCommand overrides keep JSON fields tightly aligned with supported commands.");
  ConsoleWriteLine(
      "| - UpdatePropertyValue now accepts arrays so JSON payloads reuse the existing validation logic.");
  ConsoleWriteLine(
      "| - OutputUserHelper documents the JSON syntax and this summary visually explains the flow.");
  ConsoleWriteLine("+---------------------------------------------------------------------+");
}

void TBaseWithCommands::OutputUserHelper(bool aForceHeaders) {
  ConsoleWriteLine("");
  if (!aForceHeaders) return;
  ConsoleWriteLine("The following commands are implemented:");
  ConsoleWriteCommand("?", "afiseaza comenzile posibile");
  ConsoleWriteCommand("set_setting", "cuvant cheie care poate modifica o anumita setare interna");
  ConsoleWriteCommand("set_setting", "nume setare iar apoi valoarea");
  ConsoleWriteLine("");
  ConsoleWriteLine("JSON multi-setting command (aplica simultan setari dintr-un payload obiect):");
  ConsoleWriteLine(std::string("  ") + kSetByJson +
                   " {\"SettingName1\":\"Value1\",\"SettingName2\":\"Value2\"}");
  ConsoleWriteLine(
      "Property names are validated per usual commands and the payload is saved when all values succeed.");
}

bool TBaseWithCommands::ExecuteJsonSettings(const std::vector<std::string>& aParams) {
  // The program is entry 0, set_by_json entry 1 and the payload entry 2, hence at least three
  // entries.
  if (aParams.size() < 3 || Trim(aParams[2]).empty()) {
    ConsoleWriteError("JSON payload missing.");
    return false;
  }
  // Normalise the payload (parse and write back), then read it as an object.
  TJSONValue payload;
  std::string normalised;
  try {
    normalised = SuperObjectToString(StringToSuperObject(aParams[2]));
  } catch (const ENorvaError&) {
    ConsoleWriteError("Invalid JSON payload.");
    return false;
  }
  // Valid JSON that is not an object, such as [1], carries no setting names and is refused here.
  if (!TryParseJSON(normalised, payload) || !payload.is_object()) {
    ConsoleWriteError("Invalid JSON payload.");
    return false;
  }

  // Loaded before the first update; loading afterwards could overwrite the new values with the
  // stored ones.
  LoadSettings();
  // Checks and updates alternate, pair by pair. With {"A":"1","B":null}, A is already updated when
  // B is refused, but the return comes before SaveSettings.
  for (const auto& [rawName, value] : payload.items()) {
    const std::string name = Trim(rawName);
    if (name.empty()) {
      ConsoleWriteError("Invalid JSON payload.");
      return false;
    }
    // A setting's value is a text, a number or true/false; null, objects and
    // arrays carry none.
    std::string text;
    if (value.is_string()) {
      // Taken as the plain string, without the quotes of its JSON form.
      text = value.get<std::string>();
    } else if (value.is_number() || value.is_boolean()) {
      text = SuperObjectToString(value);
    } else {
      ConsoleWriteError(FormatMsg("Missing value for %s", {name}));
      return false;
    }
    if (!SafeIsPropertyCommand(name)) {
      ConsoleWriteError(FormatMsg("Command %s not implemented", {CommandEcho(name)}));
      return false;
    }
    UpdatePropertyValue(name, text);
  }
  if (SaveSettings()) {
    OutputMultiSettingPlan();
    ConsoleWriteLine(kSuccessLine);
  } else {
    ConsoleWriteError("SaveSettings fail.");
  }
  // The result says that the command line was handled, not that the save succeeded; a failed save
  // is visible only on the console.
  return true;
}

bool TBaseWithCommands::IsCommandLineExecuted(bool aForceHeaders, bool aShowError) {
  const std::vector<std::string> params = GetCommandLine();
  // Entry 0 is the program itself, so fewer than two entries means that no command was given.
  if (params.size() < 2) return false;
  const std::string p1 = params[1];

  if (SameText(p1, kSetByJson)) return ExecuteJsonSettings(params);
  // These two words are left to others: false is returned without an error text, even when
  // aShowError is set.
  if (SameText(p1, "/install") || SameText(p1, "/uninstall")) return false;
  if (p1 == "?" || SameText(p1, "--help") || SameText(p1, "-h")) {
    OutputUserHelper(aForceHeaders);
    return true;
  }
  // An empty optional never equals the id, so a word outside the table simply falls through to the
  // object's own commands.
  if (FindUserCommand(p1) == kCmdSetSetting) {
    const std::string p2 = Param(params, 2);
    if (!SafeIsPropertyCommand(p2)) {
      // "db_pass=...", "db_pass X" are no setting names, but may hold a password.
      ConsoleWriteError(FormatMsg("Command %s not implemented", {CommandEcho(p2)}));
      return false;
    }
    // A value the shell split into several words is refused whole rather
    // than stored in part.
    if (params.size() > 4) {
      ConsoleWriteError(FormatMsg(kValueInWordsError, {p2}));
      return false;
    }
    // Reached only after the name and the number of words were accepted, so refused input neither
    // loads nor saves anything.
    LoadSettings();
    UpdatePropertyValue(p2, Param(params, 3));
    if (SaveSettings())
      ConsoleWriteLine(kSuccessLine);
    else
      ConsoleWriteError("SaveSettings fail.");
    return true;
  }
  if (SafeIsCommand(p1)) {
    ExecuteCommand(p1);
    return true;
  }
  if (aShowError) ConsoleWriteError("comanda neimplementata!");
  return false;
}

// ---- TCommandsUtilityManager ----------------------------------------------------

TCommandsUtilityManager& TCommandsUtilityManager::GetInstance() {
  // Created on the first call; the language makes that first call thread-safe.
  static TCommandsUtilityManager instance;
  return instance;
}

void TCommandsUtilityManager::RegisterCommand(TBaseWithCommands* aCommand) {
  if (!aCommand) return;
  // An object listed twice would carry out the same command twice.
  for (auto* c : fCommands) {
    if (c == aCommand) return;
  }
  fCommands.push_back(aCommand);
}

bool TCommandsUtilityManager::IsCommandLineExecuted() {
  bool result = false;
  const bool single = fCommands.size() == 1;
  for (size_t i = 0; i < fCommands.size(); ++i) {
    // Only the first object prints the common help, so it appears once. With several objects none
    // reports an unknown command, because another of them may know it.
    if (fCommands[i]->IsCommandLineExecuted(i == 0, single)) result = true;
  }
  return result;
}

void TCommandsUtilityManager::OutputHelpers() {
  for (auto* c : fCommands) c->OutputUserHelper(false);
}

}  // namespace bovaris
