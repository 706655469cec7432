// The desktop program started as its own process on a fresh data root.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/database/ib_obj_components.h"
#include "core/settings/md5.h"
#include "db/fresh_farm_db.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "core/testing/qt_test_application.h"
#include "desktop/shell/options/options_store.h"
#include "desktop/shell/startup/program.h"
#include "desktop/shell/startup/single_instance.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;

// Every message of the program's log database, in order.
std::vector<std::string> LogMessages(const std::string& aDataRoot) {
  std::vector<std::string> messages;
  const std::string file = aDataRoot + "/NorvaSoft/Logging/DBLOG_BOVARIS_DESKTOP.s3db";
  // The program makes its log some time after it starts, so a missing file means no messages yet,
  // not an error.
  if (!fs::exists(file)) return messages;
  sqlite3* db = nullptr;
  // Read-only, so that looking does not create or change the file the running program writes.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // Rows come in the order of their first column, and each value that is not NULL becomes an
    // entry of its own, so the callers need not know which column holds the text. If the statement
    // cannot be prepared, the list stays empty and a waiting caller tries again.
    if (sqlite3_prepare_v2(db, "SELECT * FROM BOVARIS_DESKTOP ORDER BY 1", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          const auto* text = sqlite3_column_text(st, c);
          if (text) messages.emplace_back(reinterpret_cast<const char*>(text));
        }
      sqlite3_finalize(st);
    }
  }
  // SQLite hands out a handle even when opening fails, so the close stands outside the success
  // branch; closing null does nothing.
  sqlite3_close(db);
  return messages;
}

// Compares whole entries: a part of a message does not match.
bool LogHas(const std::string& aDataRoot, const std::string& aText) {
  for (const auto& m : LogMessages(aDataRoot))
    if (m == aText) return true;
  return false;
}

// Lays out a fresh data root with a new farm database in the place the program looks by default,
// and an environment that keeps a child process inside it.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test process itself opens the database, to build it and to add an operator, and needs
    // the Firebird root for that.
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    fData = fRoot.Path() + "/data";
    const fs::path folder = fs::path(fData) / "NorvaSoft" / "Bovaris8" / "Data Productie";
    fs::create_directories(folder);
    fs::create_directories(fRoot.Path() + "/config");
    // The new database gets the default file name; rename replaces a file of that name, so SetUp
    // can run again in one test.
    fs::rename(testing::FreshFarmDatabase(folder.string()), folder / "BOVARIS.FDB");
    fDatabase = (folder / "BOVARIS.FDB").string();
  }

  void AddOperator() {
    TDatabaseConnectionInfo info;
    info.mDatabasePath = fDatabase;
    info.mFirebirdUser = "SYSDBA";
    info.mFirebirdPass = "masterkey";
    auto db = CreateIBDatabase(info);
    db->Connect();
    auto tr = CreateTransaction(*db);
    auto q = CreateQuery(*tr);
    tr->StartTransaction();
    q->SQL().SetText(
        "INSERT INTO OPERATORI_AUTORIZATI (NUME, PRENUME, EMAIL, PAROLA, IDROLE) VALUES ('Pop', 'Ana', "
        "'ana@ferma.ro', :H, 1)");
    q->ParamByName("H").SetAsString(GetPasswordHash("a1"));
    q->ExecSQL();
    // Until the commit, the program's own connection would not see the row.
    tr->Commit();
    db->Disconnect();
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BOVARIS_DATA_ROOT", QString::fromStdString(fData));
    env.insert("BOVARIS_CONFIG_DIR", QString::fromStdString(fRoot.Path() + "/config"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(fRoot.Path() + "/xdg"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(fRoot.Path()));
    // The test sends its close request through this same folder, so the two must agree.
    env.insert("BOVARIS_LOCK_DIR", QString::fromStdString(fRoot.Path()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("FIREBIRD");  // the program prepares its own root under the data root
    return env;
  }

  // Polls the log every 100 ms until the exact entry appears or aMs runs out; the log is read
  // afresh each time. The default allows one minute.
  bool WaitForLog(const std::string& aText, int aMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < aMs) {
      if (LogHas(fData, aText)) return true;
      QThread::msleep(100);
    }
    return false;
  }

  testing::TempDir fRoot{"program"};
  std::string fData;
  std::string fDatabase;
};

TEST_F(Program, ReachesTheLoginOnTheDefaultDatabaseAndEndsOnACloseRequest) {
  AddOperator();
  QProcess program;
  program.setProcessEnvironment(Environment());
  program.start(BOVARIS_PROGRAM, {});
  ASSERT_TRUE(program.waitForStarted(10000));
  EXPECT_TRUE(WaitForLog("Fereastra de autentificare afisata."))
      << program.readAllStandardError().toStdString();
  EXPECT_TRUE(LogHas(fData, "Pornire program: fereastra de incarcare afisata."));
  // The writing folders are made under the data root.
  for (const char* folder : {"Import", "Export", "Log"})
    EXPECT_TRUE(fs::is_directory(fs::path(fData) / "NorvaSoft" / "Bovaris" / folder)) << folder;

  // The close request of the update ends it.
  qputenv("BOVARIS_LOCK_DIR", QByteArray::fromStdString(fRoot.Path()));
  // The message is sent from the test process, which needs the same BOVARIS_LOCK_DIR as the
  // program; the variable is set for this call and removed after it so later tests do not inherit
  // it.
  EXPECT_TRUE(SendInstanceMessage("Instalare1", kCloseBovarisMessage));
  qunsetenv("BOVARIS_LOCK_DIR");
  EXPECT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(Program, AnEmptyDatabaseAsksForTheFirstOperator) {
  QProcess program;
  program.setProcessEnvironment(Environment());
  program.start(BOVARIS_PROGRAM, {});
  ASSERT_TRUE(program.waitForStarted(10000));
  EXPECT_TRUE(WaitForLog("Baza de date nu are operatori: se cere primul operator."));
  // SIGTERM ends it as a cancelled dialog would.
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(20000));
  // A process killed by the signal would count as CrashExit, so a normal exit with code 0 shows
  // that the program handled SIGTERM and left by itself.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(LogHas(fData, "Semnal de oprire primit; programul se inchide."));
}

TEST(ProgramWindows, CaptionsAndStatusBarShowOnlyWhatIsTheirs) {
  EnsureApplication();
  // No display name: Qt would append it to every caption.
  SetProgramIdentity();
  // With no display name set, Qt returns the application name here.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
  // The embedded database shows as its path, a server's as "server:path".
  TOptionsStore store;
  store.Local().server.clear();
  store.Local().databasePath = "/var/lib/bovaris/BOVARIS.FDB";
  EXPECT_EQ(MainStatusDatabaseText(store), "/var/lib/bovaris/BOVARIS.FDB");
  store.Local().server = "ferma-srv";
  EXPECT_EQ(MainStatusDatabaseText(store), "ferma-srv:/var/lib/bovaris/BOVARIS.FDB");
}

// SIGTERM ends the program at each step of the start-up where a window waits
// for the user: the box of a second start, the box and options window of a
// missing database, the first operator, the login.
TEST_F(Program, SigtermEndsEveryStartUpStep) {
  struct Stage {
    const char* what;
    std::string logLine;
    std::function<void()> prepare;
  };
  std::unique_ptr<QProcess> holder;
  const Stage stages[] = {
      {"second start", "Bovaris este deja lansat pentru aceasta instanta.",
       [&] {
         // Another run of this instance holds its lock.
         holder = std::make_unique<QProcess>();
         holder->setProcessEnvironment(Environment());
         holder->start(BOVARIS_SINGLE_INSTANCE_PROBE, {"Instalare1"});
         ASSERT_TRUE(holder->waitForStarted(5000));
         // The probe's first output is awaited so that the lock is held before the program is
         // started.
         ASSERT_TRUE(holder->waitForReadyRead(5000));
       }},
      {"no database", "Calea catre baza de date lipseste: se cere in optiuni.",
       [&] { fs::remove(fDatabase); }},
      {"first operator", "Baza de date nu are operatori: se cere primul operator.", [] {}},
      {"login", "Fereastra de autentificare afisata.", [&] { AddOperator(); }},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.what);
    // Each round needs a fresh data root, because the round before removed its own.
    SetUp();
    stage.prepare();
    QProcess program;
    program.setProcessEnvironment(Environment());
    program.start(BOVARIS_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(WaitForLog(stage.logLine)) << program.readAllStandardError().toStdString();
    QThread::msleep(500);  // the window is up by now
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // A program that did not end is killed, so it cannot disturb the next round.
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
    // The lock holder goes too, or the following rounds would stop at the second-start box.
    if (holder) {
      holder->kill();
      holder->waitForFinished();
      holder.reset();
    }
    // The log goes with the data root, so a round cannot match a line of an earlier one.
    fs::remove_all(fData);
  }
}

}  // namespace
}  // namespace bovaris
