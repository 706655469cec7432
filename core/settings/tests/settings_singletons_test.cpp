/*
 * Exercises how settings objects load, save, validate and react to the command line. TTestSettings
 * records in memory what its base class asks of it, and its flags make loading or saving fail. The
 * command line tests inject words with SetCommandLine, call IsCommandLineExecuted on an object or
 * on the manager, then compare the captured console text, the result and the effects on the
 * object. The command line and the manager are shared by the whole process, so CommandLineTest
 * resets both after each of its tests.
 */
#include "core/settings/settings_singletons.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "core/text/core_functions.h"
#include "core/testing/test_support.h"
#include "core/text/types.h"

namespace bovaris {
namespace {

using testing::Capture;

// A settings object that accepts "app_port" (30) and "api_admin_user" (32)
// as settings and "app_url_keywords" (31) as a command.
class TTestSettings : public TBaseWithCommands {
 public:
  using TBaseWithCommands::UpdatePropertyValue;

  explicit TTestSettings(std::string title = "TEST") : fTitle(std::move(title)) {}
  std::string ClassName() const override { return "TTestSettings"; }

  // Works on the id from FindUserCommand, so an unknown word gives no id and is refused. Id 31 is
  // accepted here but not by IsPropertyCommand, which lets the tests tell a runnable command from
  // a setting.
  bool IsCommand(const std::string& aName) override {
    const auto id = FindUserCommand(aName);
    return id && (*id == 30 || *id == 31 || *id == 32);
  }
  bool IsPropertyCommand(const std::string& aName) override {
    const auto id = FindUserCommand(aName);
    return id && (*id == 30 || *id == 32);
  }
  // Keys are stored in lower case, so a name typed as "App_Port" is found under "app_port".
  void UpdatePropertyValue(const std::string& aName, const std::string& aValue) override {
    values[LowerCase(aName)] = aValue;
  }
  void ExecuteCommand(const std::string& aName) override { executed.push_back(aName); }
  // The base class writes first: the full headers when forced, otherwise just an empty line. The
  // title then shows which object answered.
  void OutputUserHelper(bool aForceHeaders) override {
    TBaseWithCommands::OutputUserHelper(aForceHeaders);
    ConsoleWriteLine(fTitle);
  }

  // Holds the values applied so far, whether or not they were saved.
  std::map<std::string, std::string> values;
  // Copy of values taken at the last successful save. Comparing the two shows what was applied but
  // not persisted.
  std::map<std::string, std::string> saved;
  std::vector<std::string> executed;
  int loads = 0;
  int saves = 0;
  bool loadResult = true;
  bool saveResult = true;
  bool failLoad = false;
  int validations = 0;

 protected:
  bool InternalLoadSettings() override {
    // Counted before the throw, so a failed attempt is included.
    ++loads;
    if (failLoad) throw ENorvaError("load failed");
    return loadResult;
  }
  bool InternalSaveSettings() override {
    ++saves;
    if (saveResult) saved = values;
    return saveResult;
  }
  void InternalSaveSettingsToLog() override {}
  void InternalValidate() override { ++validations; }

 private:
  std::string fTitle;
};

// The leading line break belongs to the expected text; the title of the object follows directly
// after this block.
const std::string kHeaders =
    "\nThe following commands are implemented:\n"
    "command ? = afiseaza comenzile posibile\n"
    "command set_setting = cuvant cheie care poate modifica o anumita setare interna\n"
    "command set_setting = nume setare iar apoi valoarea\n"
    "\n"
    "JSON multi-setting command (aplica simultan setari dintr-un payload obiect):\n"
    "  set_by_json {\"SettingName1\":\"Value1\",\"SettingName2\":\"Value2\"}\n"
    "Property names are validated per usual commands and the payload is saved when all values succeed.\n";

// Expected on the console after a successful set_by_json run, ahead of the success message. A
// failed save must not print it.
const std::string kPlan =
    "\n"
    "+----------------------- JSON Multi-setting Plan -----------------------+\n"
    "| 1) Detect set_by_json and normalize the payload via uFunctionsJSON.\n"
    "| 2) Rely on IsPropertyCommand overrides to validate each JSON field before applying.\n"
    "| 3) Apply each valid pair through the UpdatePropertyValue array overload.\n"
    "| 4) Persist the settings, replay the plan, and show the success message.\n"
    "+------------------------- Modifications ---------------------------+\n"
    "| - IsPropertyCommand overrides keep JSON fields tightly aligned with supported commands.\n"
    "| - UpdatePropertyValue now accepts arrays so JSON payloads reuse the existing validation logic.\n"
    "| - OutputUserHelper documents the JSON syntax and this summary visually explains the flow.\n"
    "+---------------------------------------------------------------------+\n";

class CommandLineTest : public ::testing::Test {
 protected:
  // The manager is handed addresses of objects local to a test body, which are gone by now, so the
  // list must be emptied before another test uses it.
  void TearDown() override {
    ResetCommandLine();
    TCommandsUtilityManager::GetInstance().ClearCommands();
  }
  void Args(std::vector<std::string> params) {
    // Position 0 of a command line is the program path, so the words under test start at position
    // 1.
    params.insert(params.begin(), "/opt/bovaris/BovarisCoreManager");
    SetCommandLine(std::move(params));
  }
};

TEST(SingletonBase, ValidateOnlyAfterASuccessfulLoad) {
  TTestSettings s;
  // Returns the error text or a marker for success, so each stage of the test is a single
  // comparison.
  auto message = [&] {
    try {
      s.Validate();
    } catch (const ENorvaError& e) {
      return std::string(e.what());
    }
    return std::string("(validated)");
  };
  EXPECT_EQ(message(), "Class TTestSettings is not Validated!");
  s.loadResult = false;
  s.LoadSettings();
  EXPECT_FALSE(s.Initialized());
  EXPECT_EQ(message(), "Class TTestSettings is not Validated!");
  s.loadResult = true;
  s.LoadSettings();
  EXPECT_TRUE(s.Initialized());
  EXPECT_EQ(message(), "(validated)");
  // The two refused calls did not reach InternalValidate; only the third one counts.
  EXPECT_EQ(s.validations, 1);
  // A later failed load does not take the flag back.
  s.loadResult = false;
  s.LoadSettings();
  EXPECT_TRUE(s.Initialized());
}

TEST_F(CommandLineTest, SingleSettingsAndCommands) {
  // A setting name with extra text after a blank, "=" or ":" is reported as the bare name and "
  // ...", so "db_pass=Yq8" appears as "db_pass ..." and the value typed with it is not echoed. A
  // name without a value is accepted and saved, while two values are refused because a value must
  // be one argument.
  struct Case {
    std::vector<std::string> params;
    // Passed on as the second argument. It decides whether an unknown first word is reported; the
    // set_setting rows expect their errors although it is false there.
    bool showError;
    bool result;
    std::string output;
    int saves;
  } cases[] = {
      {{}, true, false, "", 0},
      {{"/install"}, true, false, "", 0},
      {{"/UNINSTALL", "x"}, true, false, "", 0},
      {{"set_setting", "app_port", "8080"}, false, true, "Operatie realizata cu succes.\n", 1},
      {{"SET_SETTING", "API_ADMIN_USER"}, false, true, "Operatie realizata cu succes.\n", 1},
      {{"set_setting", "app_port", "80", "81"},
       false,
       false,
       "ERROR:Valoarea pentru app_port trebuie data intr-un singur argument (intre ghilimele); nu s-a "
       "salvat nimic.\n",
       0},
      {{"set_setting", "db_server", "x"}, false, false, "ERROR:Command db_server not implemented\n", 0},
      {{"set_setting", "no_such_word", "x"}, false, false, "ERROR:Command no_such_word not implemented\n", 0},
      {{"set_setting", "db_pass=Yq8", "x"}, false, false, "ERROR:Command db_pass ... not implemented\n", 0},
      {{"set_setting", "db_pass:Yq8"}, false, false, "ERROR:Command db_pass ... not implemented\n", 0},
      {{"set_setting", "app_port 8080"}, false, false, "ERROR:Command app_port ... not implemented\n", 0},
      {{"set_setting", " no_such_word  Yq8 "},
       false,
       false,
       "ERROR:Command no_such_word ... not implemented\n",
       0},
      {{"set_setting"}, false, false, "ERROR:Command  not implemented\n", 0},
      {{"set_setting", "app_url_keywords", "x"},
       false,
       false,
       "ERROR:Command app_url_keywords not implemented\n",
       0},
      {{"app_url_keywords"}, true, true, "", 0},
      {{"no_such_word"}, true, false, "ERROR:comanda neimplementata!\n", 0},
      {{"no_such_word"}, false, false, "", 0},
      {{"create_ini"}, true, false, "ERROR:comanda neimplementata!\n", 0},
  };
  for (const auto& c : cases) {
    TTestSettings s;
    Args(c.params);
    bool result = false;
    const std::string out = Capture([&] { result = s.IsCommandLineExecuted(true, c.showError); });
    // Names the row in a failure message by its first two words; the empty row needs its own label
    // because it has no first word.
    const std::string label =
        c.params.empty() ? "(none)" : c.params[0] + " " + (c.params.size() > 1 ? c.params[1] : "");
    EXPECT_EQ(result, c.result) << label;
    EXPECT_EQ(out, c.output) << label;
    EXPECT_EQ(s.saves, c.saves) << label;
  }
}

TEST_F(CommandLineTest, SetSettingLoadsAppliesAndSaves) {
  TTestSettings s;
  Args({"set_setting", "App_Port", "8080"});
  EXPECT_TRUE(s.IsCommandLineExecuted(true, true));
  EXPECT_EQ(s.loads, 1);
  EXPECT_EQ(s.saved.at("app_port"), "8080");

  TTestSettings failing;
  // A failed save changes the message but not the result: the command was recognised, so the call
  // still returns true.
  failing.saveResult = false;
  std::string out = Capture([&] { EXPECT_TRUE(failing.IsCommandLineExecuted(true, true)); });
  EXPECT_EQ(out, "ERROR:SaveSettings fail.\n");

  TTestSettings s2;
  Args({"app_url_keywords"});
  EXPECT_TRUE(s2.IsCommandLineExecuted(true, true));
  // A plain command arrives in ExecuteCommand exactly once, with the word as typed here.
  EXPECT_EQ(s2.executed, std::vector<std::string>{"app_url_keywords"});
}

TEST_F(CommandLineTest, HelpPrintsHeadersOnlyWhenForced) {
  // The spellings cover a symbol, a long option and an upper-case short option.
  for (const char* word : {"?", "--help", "-H"}) {
    TTestSettings s;
    Args({word});
    bool result = false;
    EXPECT_EQ(Capture([&] { result = s.IsCommandLineExecuted(true, true); }), kHeaders + "TEST\n") << word;
    EXPECT_TRUE(result);
    // The first argument is now false, so the same object leaves out the headers and prints an
    // empty line and its title.
    EXPECT_EQ(Capture([&] { result = s.IsCommandLineExecuted(false, true); }), "\nTEST\n") << word;
  }
}

TEST_F(CommandLineTest, SetByJsonAppliesAllMembersThenSaves) {
  TTestSettings s;
  // Blanks around a member name are trimmed, and the bare number 8080 is applied as the text
  // "8080".
  Args({"set_by_json", R"({ "app_port" : 8080, " api_admin_user ":"Ădmin"})"});
  bool result = false;
  const std::string out = Capture([&] { result = s.IsCommandLineExecuted(true, true); });
  EXPECT_TRUE(result);
  EXPECT_EQ(out, kPlan + "Operatie realizata cu succes.\n");
  EXPECT_EQ(s.saved.at("app_port"), "8080");
  EXPECT_EQ(s.saved.at("api_admin_user"), "Ădmin");

  // An object without members is valid: nothing is applied, yet the settings are still saved once.
  TTestSettings empty;
  Args({"set_by_json", "{}"});
  EXPECT_TRUE(empty.IsCommandLineExecuted(true, true));
  EXPECT_EQ(empty.saves, 1);

  TTestSettings failing;
  failing.saveResult = false;
  Args({"set_by_json", R"({"app_port":true})"});
  // The error stands alone, without the plan, and the result is still true as for set_setting.
  EXPECT_EQ(Capture([&] { result = failing.IsCommandLineExecuted(true, true); }),
            "ERROR:SaveSettings fail.\n");
  EXPECT_TRUE(result);
  // The JSON value true became the text "true" and stays applied although the save failed.
  EXPECT_EQ(failing.values.at("app_port"), "true");
}

TEST_F(CommandLineTest, SetByJsonBadPayloadsSaveNothing) {
  struct Case {
    std::vector<std::string> params;
    // Three kinds of refusal are kept apart: no payload or a blank one, a payload that is not a
    // usable object (a blank member name counts here), and a member with a bad value or name. Null
    // and nested objects count as missing values.
    std::string output;
  } cases[] = {
      {{"set_by_json"}, "ERROR:JSON payload missing.\n"},
      {{"set_by_json", "   "}, "ERROR:JSON payload missing.\n"},
      {{"set_by_json", "[1,2]"}, "ERROR:Invalid JSON payload.\n"},
      {{"set_by_json", "{\"app_port\":"}, "ERROR:Invalid JSON payload.\n"},
      {{"set_by_json", "42"}, "ERROR:Invalid JSON payload.\n"},
      {{"set_by_json", R"({"  ":"x"})"}, "ERROR:Invalid JSON payload.\n"},
      {{"set_by_json", R"({"app_port":null})"}, "ERROR:Missing value for app_port\n"},
      {{"set_by_json", R"({"app_port":{"a":1}})"}, "ERROR:Missing value for app_port\n"},
      {{"set_by_json", R"({"db_server":"x"})"}, "ERROR:Command db_server not implemented\n"},
      {{"set_by_json", R"({"no_such_word":"x"})"}, "ERROR:Command no_such_word not implemented\n"},
      {{"set_by_json", R"({"db_pass Yq8":"x"})"}, "ERROR:Command db_pass ... not implemented\n"},
      {{"set_by_json", R"({"app_port":"1","app_url_keywords":"k"})"},
       "ERROR:Command app_url_keywords not implemented\n"},
  };
  for (const auto& c : cases) {
    TTestSettings s;
    Args(c.params);
    // Starts as true so that the false expected below must come from the call.
    bool result = true;
    // Errors of the multi-setting run are printed whatever aShowError says.
    EXPECT_EQ(Capture([&] { result = s.IsCommandLineExecuted(false, false); }), c.output) << c.params.back();
    EXPECT_FALSE(result) << c.params.back();
    EXPECT_EQ(s.saves, 0) << c.params.back();
  }
  // A member that stops the run leaves earlier values applied but unsaved.
  TTestSettings s;
  // Members are taken in order: app_port is applied, then app_url_keywords is refused because it
  // is a command and not a setting.
  Args({"set_by_json", R"({"app_port":"1","app_url_keywords":"k"})"});
  Capture([&] { s.IsCommandLineExecuted(false, false); });
  EXPECT_EQ(s.values.at("app_port"), "1");
  EXPECT_TRUE(s.saved.empty());
}

TEST_F(CommandLineTest, ErrorsOfTheObjectsOwnLoadReachTheCaller) {
  TTestSettings s;
  s.failLoad = true;
  Args({"set_setting", "app_port", "1"});
  // The exception from InternalLoadSettings is neither swallowed nor turned into console text, so
  // callers have to handle it.
  EXPECT_THROW(Capture([&] { s.IsCommandLineExecuted(true, true); }), ENorvaError);
}

TEST(BaseWithCommands, PairsAreAppliedUntilTheFirstRefusedName) {
  TTestSettings s;
  // Starts non-empty to show that a successful call clears it.
  std::string failed = "x";
  EXPECT_TRUE(s.UpdatePropertyValue(TSettingPairs{{"app_port", "1"}, {"api_admin_user", "u"}}, failed));
  EXPECT_EQ(failed, "");
  // The second name is refused, so the first pair has already changed app_port to "2" while the
  // third is not tried and api_admin_user keeps "u" from the call above.
  EXPECT_FALSE(s.UpdatePropertyValue(
      TSettingPairs{{"app_port", "2"}, {"no_such_word", "v"}, {"api_admin_user", "w"}}, failed));
  EXPECT_EQ(failed, "no_such_word");
  EXPECT_EQ(s.values.at("app_port"), "2");
  EXPECT_EQ(s.values.at("api_admin_user"), "u");
}

TEST(BaseWithCommands, TitleIsAPublishedProperty) {
  TTestSettings s;
  // The value set here must turn up in the object's JSON under the name TITLE.
  s.SetTITLE("Setari");
  EXPECT_NE(s.GetObjectAsJSON().find("\"TITLE\":\"Setari\""), std::string::npos);
}

TEST_F(CommandLineTest, ManagerOffersTheCommandLineToEveryObject) {
  auto& manager = TCommandsUtilityManager::GetInstance();
  TTestSettings first("FIRST"), second("SECOND");
  // Four registrations leave two entries: the null pointer and the repeated object are ignored.
  manager.RegisterCommand(&first);
  manager.RegisterCommand(nullptr);
  manager.RegisterCommand(&first);
  manager.RegisterCommand(&second);
  ASSERT_EQ(manager.Commands().size(), 2u);

  Args({"?"});
  bool result = false;
  // The headers appear once, before the first object; the second adds just its empty line and
  // title. Both objects are asked even though the first has already answered.
  EXPECT_EQ(Capture([&] { result = manager.IsCommandLineExecuted(); }), kHeaders + "FIRST\n\nSECOND\n");
  EXPECT_TRUE(result);

  // Several objects: an unknown word is reported by nobody.
  Args({"no_such_word"});
  EXPECT_EQ(Capture([&] { result = manager.IsCommandLineExecuted(); }), "");
  EXPECT_FALSE(result);

  EXPECT_EQ(Capture([&] { manager.OutputHelpers(); }), "\nFIRST\n\nSECOND\n");

  // Clearing the list does not touch the command line, so "no_such_word" is still in place. With a
  // single object registered, the unknown word is reported.
  manager.ClearCommands();
  manager.RegisterCommand(&second);
  EXPECT_EQ(Capture([&] { result = manager.IsCommandLineExecuted(); }), "ERROR:comanda neimplementata!\n");
  EXPECT_FALSE(result);

  // "/install" is left to the service framework.
  Args({"/install"});
  EXPECT_EQ(Capture([&] { result = manager.IsCommandLineExecuted(); }), "");
  EXPECT_FALSE(result);
}

TEST(CommandLine, DefaultsToTheProcessArgumentsAndCanBeInjected) {
  ResetCommandLine();
  // Kept so that the end of the test can prove the reset brings back the original arguments and
  // not the injected ones.
  const auto own = GetCommandLine();
  ASSERT_FALSE(own.empty());
  const char* argv[] = {"/usr/bin/prog", "set_setting", "db_pass"};
  SetCommandLine(3, argv);
  EXPECT_EQ(GetCommandLine(), (std::vector<std::string>{"/usr/bin/prog", "set_setting", "db_pass"}));
  ResetCommandLine();
  EXPECT_EQ(GetCommandLine(), own);
}

TEST(CommandLine, FindUserCommandDoesNotRaiseForUnknownWords) {
  // Lookup ignores case. The word set_by_json has no id, so code that relies on FindUserCommand
  // alone does not recognise it.
  EXPECT_EQ(FindUserCommand("SET_SETTING"), std::optional<std::uint8_t>(1));
  EXPECT_EQ(FindUserCommand("db_Server"), std::optional<std::uint8_t>(20));
  EXPECT_EQ(FindUserCommand("set_by_json"), std::nullopt);
  EXPECT_EQ(FindUserCommand(""), std::nullopt);
}

}  // namespace
}  // namespace bovaris
