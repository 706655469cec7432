// Start-up of the desktop program on the generated herd (5,000 animals, ten
// years of events) in the embedded default database:
//  - start-up to the login window: the program started as its own process,
//    until "Fereastra de autentificare afisata." is in its log database. The
//    log thread writes once a second, so each figure may hold up to a second
//    of that wait (the splash window's progress steps take half a second of
//    it by themselves);
//  - the same start-up without the process, Qt and log thread costs: in this
//    process, the program's pieces from the options store and the data
//    module to the login window shown and painted;
//  - login to the main window: measured in this process with the program's
//    own pieces (data module, options store, main window), from the login
//    check to the main window shown and painted.
// Prints "time desktop_startup_to_login_ms N", "time
// desktop_startup_to_login_inprocess_ms N" and "time desktop_login_to_main_ms N"
// (medians of the rounds after a warm-up; the first argument is the number
// of rounds).
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/herd_generator.h"
#include "core/database/firebird_db_conn.h"
#include "core/logging/log.h"
#include "core/settings/core_info.h"
#include "core/settings/md5.h"
#include "core/text/core_functions.h"
#include "db/fresh_farm_db.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/startup/login_logic.h"
#include "desktop/shell/startup/login_window.h"
#include "desktop/shell/main_window/main_window.h"
#include "desktop/shell/options/options_store.h"
#include "desktop/shell/startup/program.h"

extern char** environ;

namespace bovaris::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kLoginLine = "Fereastra de autentificare afisata.";
constexpr const char* kOperatorEmail = "ana@ferma.ro";
constexpr const char* kOperatorPassword = "a1";

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// How many times the program's log database holds the text.
int LogCount(const std::string& aDataRoot, const char* aText) {
  const std::string file = aDataRoot + "/NorvaSoft/Logging/DBLOG_BOVARIS_DESKTOP.s3db";
  if (!fs::exists(file)) return 0;
  sqlite3* db = nullptr;
  int count = 0;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 200);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM BOVARIS_DESKTOP WHERE INFO_MESSAGE = ?", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, aText, -1, SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) count = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
    }
  }
  sqlite3_close(db);
  return count;
}

// The farm database at the program's default place, with the generated herd
// and one operator to log in with.
void PrepareDatabase(const std::string& aDatabase) {
  const fs::path folder = fs::path(aDatabase).parent_path();
  fs::create_directories(folder);
  fs::rename(testing::FreshFarmDatabase(folder.string()), aDatabase);
  TDatabaseConnectionInfo info;
  info.mDatabasePath = aDatabase;
  info.mFirebirdUser = "SYSDBA";
  info.mFirebirdPass = GetDefaultDatabaseAdminPassword();
  auto db = CreateIBDatabase(info);
  db->Connect();
  const auto start = Clock::now();
  const THerdSummary herd = GenerateHerd(*db);
  std::printf("herd: %d animals, %lld events, generated in %.1f s\n", herd.animals,
              static_cast<long long>(herd.events),
              std::chrono::duration<double>(Clock::now() - start).count());
  auto tr = CreateTransaction(*db);
  auto q = CreateQuery(*tr);
  tr->StartTransaction();
  q->SQL().SetText(
      "INSERT INTO OPERATORI_AUTORIZATI (NUME, PRENUME, EMAIL, PAROLA, IDROLE) "
      "VALUES ('Pop', 'Ana', :EMAIL, :H, 1)");
  q->ParamByName("EMAIL").SetAsString(kOperatorEmail);
  q->ParamByName("H").SetAsString(GetPasswordHash(kOperatorPassword));
  q->ExecSQL();
  tr->Commit();
  db->Disconnect();
}

struct TRoot {
  std::string root, data, config;
  std::vector<std::string> Environment() const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      const std::string name = v.substr(0, v.find('='));
      if (name == "FIREBIRD" || name == "BOVARIS_DATA_ROOT" || name == "BOVARIS_CONFIG_DIR" ||
          name == "XDG_CONFIG_HOME" || name == "XDG_RUNTIME_DIR" || name == "BOVARIS_LOCK_DIR" ||
          name == "QT_QPA_PLATFORM")
        continue;
      env.push_back(v);
    }
    env.push_back("BOVARIS_DATA_ROOT=" + data);
    env.push_back("BOVARIS_CONFIG_DIR=" + config);
    env.push_back("XDG_CONFIG_HOME=" + root + "/xdg");
    env.push_back("XDG_RUNTIME_DIR=" + root);
    env.push_back("BOVARIS_LOCK_DIR=" + root);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
  }
};

// One start of the program: milliseconds until the login line is logged, or
// a negative value when it did not come within a minute.
double StartToLogin(const TRoot& aRoot) {
  const int before = LogCount(aRoot.data, kLoginLine);
  std::vector<std::string> env = aRoot.Environment();
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = BOVARIS_PROGRAM;
  char* argv[] = {program.data(), nullptr};

  const auto start = Clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  double ms = -1;
  while (Clock::now() - start < std::chrono::minutes(1)) {
    if (LogCount(aRoot.data, kLoginLine) > before) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return ms;
}

// The main window's services as the program gives them, without the actions
// (none is opened here).
TMainWindowServices MainServices(TOptionsStore& aStore, TdmMain& aData) {
  TMainWindowServices s;
  s.language = "RO";
  s.isActionBuilt = [](const TActionDef&) { return true; };
  s.openAction = [](const TActionDef&) { return false; };
  s.rightsInput = [&aStore, &aData] { return MainRightsInput(aStore, aData); };
  s.isSyncronize = [&aStore] { return aStore.IsSyncronize(); };
  s.instance = [&aStore] { return aStore.InstanceText(); };
  s.databasePath = [&aStore] { return aStore.GetDatabasePath(); };
  s.openLogFolder = [] {};
  return s;
}

int Run(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  testing::TempDir dir("desktop_startup");
  TRoot root{dir.Path(), dir.Path() + "/data", dir.Path() + "/config"};
  fs::create_directories(root.config);
  // This process's own engine and settings live under the same root.
  ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
  ::setenv("BOVARIS_DATA_ROOT", root.data.c_str(), 1);
  ::setenv("BOVARIS_CONFIG_DIR", root.config.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root.root + "/xdg").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", root.root.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string database = DefaultDatabasePath();
  PrepareDatabase(database);

  // Start-up to the login window: one warm-up start, then the rounds.
  std::vector<double> toLogin;
  for (int i = 0; i <= rounds; ++i) {
    const double ms = StartToLogin(root);
    if (ms < 0) {
      std::fprintf(stderr, "the program did not reach the login window\n");
      return 1;
    }
    if (i > 0) toLogin.push_back(ms);
  }

  // Login to the main window, in this process.
  TGlobalSettings::GetInstance().Setup();
  TNorvaCoreInfo& core = TNorvaCoreInfo::GetInstance();
  core.Setup(BOVARIS_PROGRAM, false, 1, root.config + "/Bovaris8.ini");
  TFIREBIRD_DB_CONN::GetInstance().Setup(core.APPLICATION_INI());
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);

  // The program's steps from the options store to the login window shown.
  std::vector<double> toLoginInProcess;
  for (int i = 0; i <= rounds; ++i) {
    const auto start = Clock::now();
    TOptionsStore store;
    store.SetConfigFolder(root.config);
    store.Setup();
    store.Local().databasePath = database;
    store.Publish();
    TdmMain data;
    dmMain = &data;
    data.Setup();
    if (!data.IsConnectedOk) {
      std::fprintf(stderr, "the data module did not connect\n");
      return 1;
    }
    store.SetConnection(&data.dbSource());
    store.FillOptions();
    data.FillCategorie();
    if (NeedsFirstOperator(data.dbSource())) {
      std::fprintf(stderr, "the database has no operator\n");
      return 1;
    }
    TLoginServices login;
    login.operators = LoadLoginOperators(data.dbSource());
    login.now = [] { return Now(); };
    login.readStoredUserName = [] { return std::string(); };
    login.storeUserName = [](const std::string&) {};
    auto window = std::make_unique<TfrmLogin>(std::move(login));
    window->Setup();
    window->show();
    window->repaint();
    QApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    window.reset();
    QApplication::processEvents();
    dmMain = nullptr;
    if (i > 0) toLoginInProcess.push_back(ms);
  }

  TOptionsStore store;
  store.SetConfigFolder(root.config);
  store.Setup();
  store.Local().databasePath = database;
  store.Publish();
  TdmMain data;
  dmMain = &data;
  data.Setup();
  if (!data.IsConnectedOk) {
    std::fprintf(stderr, "the data module did not connect\n");
    return 1;
  }
  store.SetConnection(&data.dbSource());
  store.FillOptions();
  data.FillCategorie();
  const std::vector<TLoginOperator> operators = LoadLoginOperators(data.dbSource());
  const std::string version = GetAppVersion(BOVARIS_PROGRAM);

  std::vector<double> toMain;
  for (int i = 0; i <= rounds; ++i) {
    Session().Reset();
    const auto start = Clock::now();
    const TLoginResult login = LoginOperator(operators, kOperatorEmail, kOperatorPassword, "RO");
    if (login.outcome != TLoginOutcome::Ok) {
      std::fprintf(stderr, "login failed: %s\n", login.message.c_str());
      return 1;
    }
    data.VerifyDBVersion();
    auto main = std::make_unique<TfrmMain>(MainServices(store, data));
    main->Setup(version, data.GetDbVersion());
    main->showMaximized();
    main->repaint();
    QApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    main.reset();
    QApplication::processEvents();
    if (i > 0) toMain.push_back(ms);
  }
  dmMain = nullptr;

  std::printf("time desktop_startup_to_login_ms %.0f\n", Median(toLogin));
  std::printf("time desktop_startup_to_login_inprocess_ms %.1f\n", Median(toLoginInProcess));
  std::printf("time desktop_login_to_main_ms %.1f\n", Median(toMain));
  return 0;
}

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  try {
    return bovaris::bench::Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "desktop_startup_bench: %s\n", e.what());
    return 1;
  }
}
