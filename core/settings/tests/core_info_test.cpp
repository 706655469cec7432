/*
 * Checks number and date formatting, the process-wide formats and the program information object,
 * the last against INI files in a temporary folder. The mask and token tests pass their own
 * formats and so do not depend on the process state. The CoreInfoTest cases build a fresh object
 * each, feed it a command line with SetCommandLine and compare what Capture returns. The log
 * belongs to the whole process and accepts one setup, so the fixture tolerates its refusal and the
 * last test skips itself when the log is already running.
 */
#include "core/settings/core_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/text/core_functions.h"
#include "core/text/ini_file.h"
#include "core/logging/log.h"
#include "core/text/norva_tables.h"
#include "core/testing/test_support.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::Capture;
using testing::MakeTempDir;
using testing::MessageOf;
using testing::ScopedEnv;

// Turns a raised error into its text, so that one table row can expect either a result or an error
// message.
std::string ValueOrError(const std::function<std::string()>& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    return e.what();
  }
}

// ---- Display formats ----

TFormatSettings RomanianStyle() {
  TFormatSettings s;
  s.DateSeparator = '.';
  s.ShortDateFormat = "dd.MM.yyyy";
  s.LongDateFormat = "dd MMMM yyyy";
  s.DecimalSeparator = '.';
  s.ThousandSeparator = ' ';
  // Index 2 is March, counted from January as 0, and for the days Tuesday, counted from Sunday as
  // 0. Both fit the date used in the token test; the other names stay empty.
  s.LongMonthNames[2] = "martie";
  s.ShortMonthNames[2] = "mar.";
  s.LongDayNames[2] = "marti";
  s.ShortDayNames[2] = "Ma";
  return s;
}

// Covers optional and forced digits, grouping, quoted text and sections. With "0.0;(0.0);zero",
// -1.25 takes the second section, which shows no minus sign of its own, and the half rounds away
// from zero to "(1.3)".
TEST(FormatFloat, Masks) {
  const TFormatSettings s = RomanianStyle();
  // Rounding comes before the optional digits are dropped: 999.999 with two decimals becomes
  // 1000.00 and is written "1 000". Likewise -0.004 becomes zero and loses its sign.
  struct Case {
    const char* mask;
    double value;
    const char* expected;
  } cases[] = {
      {"#,##0.00", 1234.5, "1 234.50"},
      {"###,##0.#####", 1234567.125, "1 234 567.125"},
      {"###,##0.##", 999.999, "1 000"},
      {"##0.###", 2.5, "2.5"},
      {"##0.", 2.5, "3"},
      {"#0.##", 0.004, "0"},
      {"#0.##", -0.004, "0"},
      {"0.00", 1.005, "1.01"},  // decimal rounding, half away from zero
      {"0.00", -2.345, "-2.35"},
      {"#,##0.00", -1234567.891, "-1 234 567.89"},
      {"000", 7, "007"},
      {"#.##", 0.5, ".5"},
      {"#", 0, ""},
      {"\"RON \"#,##0.00", 12, "RON 12.00"},
      {"0.00 kg", 3, "3.00 kg"},
      {"0.0;(0.0);zero", -1.25, "(1.3)"},
      {"0.0;(0.0);zero", 0, "zero"},
      {"0.0;(0.0)", 2, "2.0"},
      {"#,##0", 1e15, "1 000 000 000 000 000"},
      {"", 1234.5, "1234.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(c.mask, c.value, s), c.expected) << c.mask << " " << c.value;
}

TEST(FormatDateTime, Tokens) {
  const TFormatSettings s = RomanianStyle();
  // One-digit day, month, minute and second show which tokens pad: "h:m" gives "14:7", "hh:nn"
  // gives "14:07", and 45 milliseconds become "045".
  const TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);  // a Tuesday
  // The same letters mean minutes after an hour and the month elsewhere: "HH:mm:ss" yields 07 from
  // the minutes, "dd.MM.yyyy" yields 03 from the month.
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"dd.MM.yyyy", "05.03.2024"},
      {"d/m/yy", "5.3.24"},
      {"dd MMMM yyyy", "05 martie 2024"},
      {"ddd, d mmm", "Ma, 5 mar."},
      {"dddd", "marti"},
      {"ddddd", "05.03.2024"},
      {"dddddd", "05 martie 2024"},
      {"HH:mm:ss", "14:07:09"},
      {"hh:nn:ss.zzz", "14:07:09.045"},
      {"h:m", "14:7"},
      {"yyyy-mm-dd \"la\" hh:nn", "2024-03-05 la 14:07"},
      {"c", "05.03.2024 14:07:09"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, dt, s), c.expected) << c.format;
  // At midnight "c" writes the date alone.
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5), s), "05.03.2024");
}

// Setup acts on the whole process and is not undone here, so tests that run later in the same
// process see these formats as well.
TEST(GlobalSettings, SetupFixesTheProcessFormatsOnce) {
  TGlobalSettings& g = TGlobalSettings::GetInstance();
  g.Setup();
  EXPECT_TRUE(g.IsApplied());
  const TFormatSettings& s = FormatSettings();
  EXPECT_EQ(s.DateSeparator, '.');
  EXPECT_EQ(s.TimeSeparator, ':');
  EXPECT_EQ(s.ShortDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(s.LongDateFormat, "dd MMMM yyyy");
  EXPECT_EQ(s.ShortTimeFormat, "HH:mm");
  EXPECT_EQ(s.LongTimeFormat, "HH:mm:ss");
  EXPECT_EQ(s.DecimalSeparator, '.');
  EXPECT_EQ(s.ThousandSeparator, ' ');
  EXPECT_EQ(s.ListSeparator, ';');
  // The text depends on the locale of the machine, so the test only asks that a name is there.
  EXPECT_FALSE(s.LongMonthNames[2].empty());  // the system locale's names

  // The overloads without a settings argument must pick up the formats applied above.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1 234.50");
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5)), "05.03.2024");
  EXPECT_EQ(TimeToStr(EncodeTime(8, 5, 3)), "08:05:03");
  EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 3, 5, 8, 5, 3)), "05.03.2024 08:05:03");

  g.Setup();  // later calls change nothing
  EXPECT_EQ(FormatSettings().ShortDateFormat, "dd.MM.yyyy");
}

// ---- TNorvaCoreInfo ----

class CoreInfoTest : public ::testing::Test {
 protected:
  // Gives the test its own folder and points the data root into it. Only the bin folder is
  // created; exe is a path at which no program file is written.
  void SetUp() override {
    dir = MakeTempDir("coreinfo_test_");
    ::setenv("BOVARIS_DATA_ROOT", (dir / "data").c_str(), 1);
    ::unsetenv("BOVARIS_CONFIG_DIR");
    exe = (dir / "bin" / "Bovaris8").string();
    fs::create_directories(dir / "bin");
  }
  // Waits at most 40 times 100 ms, four seconds, for the log queue to empty, and then goes on in
  // any case.
  void TearDown() override {
    // Let the log write what it has before its folder goes away.
    for (int i = 0; i < 40 && TLOG::GetInstance().COUNT() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The command line is shared by the process, so it is put back before the next test.
    ResetCommandLine();
    fs::remove_all(dir);
  }

  // Setup; the log may be set up once per process, so when an earlier test
  // of this process did it, its refusal (the last step but one) is expected.
  void SetupInfo(TNorvaCoreInfo& info, const std::string& aExe, bool aService, std::uint8_t aApp,
                 const std::string& aIni) {
    // Read before Setup, because Setup itself starts the log. The refusal is accepted only if the
    // log was running beforehand; on a first setup the same message is a real failure and is
    // thrown on.
    const bool logReady = TLOG::GetInstance().IsInitialized();
    try {
      info.Setup(aExe, aService, aApp, aIni);
    } catch (const ENorvaError& e) {
      if (!logReady || std::string(e.what()) != "Acest log a fost deja initializat!") throw;
    }
  }

  ScopedEnv env{"BOVARIS_DATA_ROOT", "BOVARIS_CONFIG_DIR"};
  fs::path dir;
  std::string exe;
};

// With an empty INI argument the path is derived from the executable's folder and the application
// id. The file has no OPTIONS section, so the instance falls back to 1.
TEST_F(CoreInfoTest, DesktopWithoutOptionsSectionThenCreateIni) {
  const std::string ini = (dir / "bin" / "Bovaris8.ini").string();
  std::ofstream(ini) << "[DATABASE]\nDB_SERVER=localhost\n";
  TNorvaCoreInfo info;
  SetupInfo(info, exe, false, NORVA_APP_DESKTOP, "");
  EXPECT_EQ(info.APPLICATION_INI(), ini);
  EXPECT_EQ(info.IDINSTANCE(), 1);
  EXPECT_EQ(info.PROGRAM_NAME(), "Bovaris 8");
  EXPECT_EQ(info.PROGRAM_VERSION(), "0.0.0.0");  // a file without a version
  EXPECT_EQ(info.FULL_PROGRAM_NAME(), "Bovaris 8 - 0.0.0.0");
  EXPECT_EQ(info.APPLICATION_FOLDER(), (dir / "bin").string());
  EXPECT_EQ(info.INI_FOLDER(), (dir / "bin").string());
  EXPECT_EQ(info.SERVICE_UNIQUE_NAME(), "Bovaris8_1");
  EXPECT_NO_THROW(info.Validate());

  // create_ini must add the instance to the existing file and keep the DATABASE entry that was
  // there before.
  SetCommandLine({exe, "create_ini"});
  EXPECT_EQ(Capture([&] { EXPECT_TRUE(info.IsCommandLineExecuted(true, true)); }),
            "Operatie realizata cu succes.\n");
  const TIniFile file(ini);
  EXPECT_EQ(file.ReadString("OPTIONS", "INSTANCE", ""), "1");
  EXPECT_EQ(file.ReadString("DATABASE", "DB_SERVER", ""), "localhost");
}

// The identity comes from the service's own executable and id, while the instance comes from the
// desktop program's INI. Section and key are written in another letter case to show that they are
// still found.
TEST_F(CoreInfoTest, ServiceWithTheDesktopIniAndItsInstance) {
  const std::string desktopIni = GetNORVA_INI_FULL_FILE_NAME(exe, NORVA_APP_DESKTOP);
  std::ofstream(desktopIni) << "[Options]\ninstance=3\n";
  TNorvaCoreInfo info;
  SetupInfo(info, (dir / "bin" / "BovarisCoreManager").string(), true, NORVA_APP_CORE_MANAGER, desktopIni);
  EXPECT_EQ(info.APPLICATION_INI(), desktopIni);
  EXPECT_EQ(info.IDINSTANCE(), 3);
  EXPECT_EQ(info.PROGRAM_NAME(), "Serviciu Bovaris Core Manager (service)");
  EXPECT_EQ(info.FULL_PROGRAM_NAME(), "Serviciu Bovaris Core Manager (service) - 0.0.0.0");
  EXPECT_EQ(info.SERVICE_BASE_NAME(), "BovarisCoreManager");
  EXPECT_EQ(info.SERVICE_UNIQUE_NAME(), "BovarisCoreManager_3");

  // The command line names the desktop executable, yet the output must be the service name: it
  // follows from what Setup received, not from entry 0.
  SetCommandLine({exe, "print_service_name"});
  EXPECT_EQ(Capture([&] { info.IsCommandLineExecuted(true, true); }), "BovarisCoreManager_3\n");
  SetCommandLine({exe, "PRINT_INI"});
  EXPECT_EQ(Capture([&] { info.IsCommandLineExecuted(true, true); }), desktopIni + "\n");

  // Zero is the first invalid instance and -1 lies beyond it; 1 is the lowest number that gives a
  // service name.
  for (int bad : {0, -1}) {
    info.SetIDINSTANCE(bad);
    EXPECT_EQ(MessageOf([&] { info.SERVICE_UNIQUE_NAME(); }), "Invalid IDINSTANCE!");
  }
}

TEST_F(CoreInfoTest, InstanceFromTheIniFile) {
  const std::string ini = (dir / "own.ini").string();
  // A value that is no number gives the default 1, but 0 is a number and is kept as read. It is
  // refused only when SERVICE_UNIQUE_NAME needs it.
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"", 1},
               {"[OPTIONS]\nINSTANCE=abc\n", 1},
               {"[OPTIONS]\nINSTANCE=0\n", 0},
               {"[OPTIONS]\nINSTANCE=12\n", 12}};
  TNorvaCoreInfo info;
  // Setup runs once, before the INI file exists; each row then rewrites the file and loads again,
  // so every load has to replace the previous instance.
  SetupInfo(info, exe, false, NORVA_APP_DESKTOP, ini);
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // LoadSettings reads it.
    std::ofstream(ini, std::ios::trunc) << c.text;
    info.LoadSettings();
    EXPECT_EQ(info.IDINSTANCE(), c.expected) << c.text;
    EXPECT_EQ(ValueOrError([&] { return info.SERVICE_UNIQUE_NAME(); }),
              c.expected < 1 ? "Invalid IDINSTANCE!" : "Bovaris8_" + std::to_string(c.expected))
        << c.text;
  }
}

TEST_F(CoreInfoTest, IdInstanceFromTheCommandLine) {
  const std::string ini = (dir / "own.ini").string();
  std::ofstream(ini) << "[OPTIONS]\nINSTANCE=4\n";
  TNorvaCoreInfo info;
  SetupInfo(info, exe, false, NORVA_APP_DESKTOP, ini);

  // The text cannot be converted, so the instance stays at the loaded 4. The save still takes
  // place, which is why success is reported and 4 is found in the file.
  SetCommandLine({exe, "set_setting", "idinstance", "not a number"});
  EXPECT_EQ(Capture([&] { EXPECT_TRUE(info.IsCommandLineExecuted(true, true)); }),
            "Operatie realizata cu succes.\n");
  EXPECT_EQ(info.IDINSTANCE(), 4);
  EXPECT_EQ(TIniFile(ini).ReadInteger("OPTIONS", "INSTANCE", 0), 4);

  SetCommandLine({exe, "set_setting", "IDINSTANCE", "7"});
  Capture([&] { info.IsCommandLineExecuted(true, true); });
  // Read through a new TIniFile, so the check sees what was written to disk and not the object's
  // memory.
  EXPECT_EQ(TIniFile(ini).ReadInteger("OPTIONS", "INSTANCE", 0), 7);

  // "idinstance" alone is a command of this object that does nothing.
  SetCommandLine({exe, "idinstance"});
  EXPECT_EQ(Capture([&] { EXPECT_TRUE(info.IsCommandLineExecuted(true, true)); }), "");

  // Only idinstance is a setting; the other three are commands.
  EXPECT_TRUE(info.IsPropertyCommand("idinstance"));
  for (const char* name : {"create_ini", "print_ini", "print_service_name"}) {
    EXPECT_TRUE(info.IsCommand(name));
    EXPECT_FALSE(info.IsPropertyCommand(name));
  }
  // Called directly, without the wrapper that catches unknown names, so the answer has to be a
  // plain false and not an error.
  EXPECT_FALSE(info.IsCommand("db_server"));
  // print_ini is a command but not a setting, so set_setting refuses it and returns false before
  // anything is loaded or saved.
  SetCommandLine({exe, "set_setting", "print_ini", "x"});
  EXPECT_EQ(Capture([&] { EXPECT_FALSE(info.IsCommandLineExecuted(true, true)); }),
            "ERROR:Command print_ini not implemented\n");
}

TEST_F(CoreInfoTest, HelpAndJsonForm) {
  const std::string ini = (dir / "own.ini").string();
  TNorvaCoreInfo info;
  SetupInfo(info, exe, false, NORVA_APP_DESKTOP, ini);
  // Without headers the base class prints just the blank line that opens the expected text; the
  // rest comes from this class.
  EXPECT_EQ(Capture([&] { info.OutputUserHelper(false); }),
            "\nCORE_INFO\n"
            "command create_ini = forteaza salvarea ini-ului pe disc\n"
            "command print_ini = intoarce calea unde este salvat fisierul ini\n"
            "command print_service_name = intoarce numele serviciului bazat pe idinstance\n"
            "command idinstance = modifica ID-ul instantei\n");

  info.SetTITLE("Core");
  // ordered_json keeps the members in the order written; the default json type would sort them and
  // hide a wrong order.
  const auto j = nlohmann::ordered_json::parse(info.GetObjectAsJSON());
  std::vector<std::string> names;
  for (const auto& [k, v] : j.items()) names.push_back(k);
  // The object's own properties come before the inherited TITLE, which shows that DefineProperties
  // adds its own list first and calls the base afterwards.
  EXPECT_EQ(names, (std::vector<std::string>{"CLASS", "IDINSTANCE", "PROGRAM_NAME", "PROGRAM_VERSION",
                                             "APPLICATION_EXENAME", "APPLICATION_FOLDER", "APPLICATION_INI",
                                             "INI_FOLDER", "SERVICE_BASE_NAME", "SERVICE_UNIQUE_NAME",
                                             "FULL_PROGRAM_NAME", "TITLE"}));
  EXPECT_EQ(j["CLASS"], "TNorvaCoreInfo");
  // The instance must be written as a JSON number, not as quoted text.
  EXPECT_TRUE(j["IDINSTANCE"].is_number_integer());
  EXPECT_EQ(j["SERVICE_UNIQUE_NAME"], "Bovaris8_1");
}

// Without Setup there are two different failures: Validate first stops at the missing load, and
// after a load it gets as far as InternalValidate, which misses the INI path.
TEST_F(CoreInfoTest, BeforeSetup) {
  TNorvaCoreInfo info;
  EXPECT_EQ(MessageOf([&] { info.Validate(); }), "Class TNorvaCoreInfo is not Validated!");
  EXPECT_EQ(MessageOf([&] { info.APPLICATION_FOLDER(); }), "File name is empty");
  EXPECT_EQ(MessageOf([&] { info.INI_FOLDER(); }), "File name is empty");
  info.LoadSettings();  // no INI path yet: the default instance
  EXPECT_EQ(info.IDINSTANCE(), 1);
  EXPECT_EQ(MessageOf([&] { info.Validate(); }),
            "Invalid APPLICATION_INI value on class TNorvaCoreInfo on method InternalValidate!");
}

// Id 0 is not in the application table. The lookup has to fail before any field is stored, so the
// executable name stays empty and the object is not initialised.
TEST_F(CoreInfoTest, UnknownApplicationIdChangesNothing) {
  TNorvaCoreInfo info;
  // Finding the text at position 0 is a prefix test; the rest of the message is left open.
  EXPECT_EQ(MessageOf([&] { info.Setup(exe, false, 0, ""); }).rfind("Nu este completata functia", 0), 0u);
  EXPECT_EQ(info.APPLICATION_EXENAME(), "");
  EXPECT_FALSE(info.Initialized());
}

// Does its work only in a process whose log is not yet set up, for example when it is run alone.
// After the earlier tests of this fixture it is skipped.
TEST_F(CoreInfoTest, SetupStartsTheLogOnceAndWritesTheSettings) {
  TLOG& log = TLOG::GetInstance();
  if (log.IsInitialized()) GTEST_SKIP() << "the log of this process was set up by an earlier test";
  std::mutex m;
  std::vector<std::string> messages;
  // Subscribed before Setup so that the first messages are not missed. The function refers to m
  // and messages by reference, so it must be removed while both still exist.
  const int id = log.LOG_COMPONENT()->AddOnLogMessageSubscriber(
      [&](TOPERATION_TYPEOF op, TLOG_TYPEOF kind, const std::string& msg, const std::string&,
          const std::string&, int, int) {
        if (op == 11 && kind == TLOG_TYPEOF::eDebugInformation) {
          // The log may deliver from another thread, so both sides lock before they touch the
          // list.
          std::lock_guard lock(m);
          messages.push_back(msg);
        }
      });
  TNorvaCoreInfo info;
  info.Setup(exe, false, NORVA_APP_DESKTOP, "");
  EXPECT_TRUE(log.IsInitialized());
  EXPECT_EQ(log.PROGRAM_NAME(), "Bovaris 8");
  EXPECT_EQ(log.PROGRAM_VERSION(), "0.0.0.0");
  // The second Setup must reach the log and be refused there, since only one setup per process is
  // allowed.
  EXPECT_EQ(MessageOf([&] { info.Setup(exe, false, NORVA_APP_DESKTOP, ""); }),
            "Acest log a fost deja initializat!");

  // Polls up to 50 times 100 ms, five seconds, for the six expected messages. The inner block
  // releases the lock before the sleep, otherwise the subscriber could not add anything meanwhile.
  for (int i = 0; i < 50; ++i) {
    {
      std::lock_guard lock(m);
      if (messages.size() >= 6) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Done before the ASSERT below, which leaves the function at once when it fails and would
  // otherwise skip the removal.
  log.LOG_COMPONENT()->RemoveOnLogMessageSubscriber(id);
  std::lock_guard lock(m);
  ASSERT_GE(messages.size(), 6u);
  // Compares the first six only, because other debug messages may follow; their order must be the
  // opening line, the four settings and the closing line.
  EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 6),
            (std::vector<std::string>{"Enter InternalSaveSettingsToLog...", "IDINSTANCE=1",
                                      "PROGRAM_NAME=Bovaris 8", "PROGRAM_VERSION=0.0.0.0",
                                      "APPLICATION_EXENAME=" + exe, "Exit InternalSaveSettingsToLog..."}));
}

}  // namespace
}  // namespace bovaris
