/*
 * Checks the logging code from its name tables, JSON texts and secret masking up to the background
 * writer and the TLOG facade. The writer tests run on the LogThreadTest fixture, which puts the
 * data root in a temporary folder: a test queues entries, lets the queue empty by waiting,
 * flushing or destroying the logger, and then reads the rows back through a connection of its own.
 * Time limits in several tests show that callers, flushes and shutdown do not sit out the writer's
 * pause.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/logging/log.h"
#include "core/logging/log_json.h"
#include "core/logging/log_secrets.h"
#include "core/logging/log_sqlite.h"
#include "core/logging/log_text.h"
#include "core/settings/settings_singletons.h"
#include "core/testing/test_support.h"
#include "core/text/data_root.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using namespace std::chrono_literals;

// Points the data root at a temporary folder for the test's lifetime.
struct ScopedDataRoot {
  TempDir dir;
  ScopedEnv env{"BOVARIS_DATA_ROOT"};
  // Runs after env is constructed with the variable's name. On destruction env goes first and dir
  // last, the reverse of their declaration.
  ScopedDataRoot() { ::setenv("BOVARIS_DATA_ROOT", dir.path.c_str(), 1); }
  std::string Db(const std::string& table) const {
    // dir.path already ends in a slash; table GENERAL gives NorvaSoft/Logging/DBLOG_GENERAL.s3db
    // under it.
    return dir.path + "NorvaSoft/Logging/DBLOG_" + table + ".s3db";
  }
};

// Reads through a separate connection, so it sees committed rows only. Ordering by ID gives the
// order in which the rows were inserted, which the order tests rely on.
std::vector<std::string> Messages(const std::string& db, const std::string& table) {
  logdb::Connection c;
  c.Open(db);
  logdb::Statement st(c, "SELECT INFO_MESSAGE FROM " + table + " ORDER BY ID");
  std::vector<std::string> out;
  while (st.Step()) out.push_back(st.ColumnText(0));
  return out;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last look after the limit, so a condition met during the final sleep still counts and a
  // limit of 0 checks once.
  return condition();
}

TEST(LogTypes, TablesAndTexts) {
  // 7 lies past the last named kind and must give an empty text. The spelling "Succes" is part of
  // the expected text.
  const std::pair<int, const char*> kinds[] = {{0, "None"},      {1, "Error"},  {2, "Information"},
                                               {3, "Warning"},   {4, "Succes"}, {5, "Debug Info"},
                                               {6, "Important"}, {7, ""}};
  for (const auto& [value, text] : kinds) EXPECT_EQ(GetLOG_TYPEOFName(value), text) << value;

  // Codes 0, 1 and 99 share the GENERAL table, and 99 shows the fallback for a code with no
  // caption.
  struct Component {
    std::uint8_t code;
    const char* table;
    const char* caption;
  } components[] = {{0, "GENERAL", "None"},
                    {1, "GENERAL", "Testing"},
                    {10, "BOVARIS_UPDATE", "Bovaris Update"},
                    {12, "SYNCRO_USER_INFO_LOG", "Bovaris Syncronizare UserInfo"},
                    {13, "SYNCRO_DEBUG_LOG", "Bovaris Syncronizare DebugInfo"},
                    {20, "BOVARIS_DESKTOP", "Bovaris Desktop"},
                    {25, "CORE_MANAGER", "Core Manager"},
                    {33, "NORVA_GUARDIAN", "Norva Guardian"},
                    {99, "GENERAL", ""}};
  for (const auto& c : components) {
    EXPECT_EQ(GetLOG_TABLE_NAME(c.code), c.table);
    EXPECT_EQ(GetLOG_COMPONENTCaption(c.code), c.caption);
  }
  // Applications 4 and 6 give component 0 and so log into GENERAL; FacadeSetupAndWriteRules builds
  // on the value for 4.
  const std::pair<int, int> byApp[] = {{1, 20}, {2, 25}, {3, 33}, {4, 0}, {5, 10}, {6, 0}};
  for (const auto& [app, code] : byApp) EXPECT_EQ(GetLOG_COMPONENTByApplication(app), code) << app;
  EXPECT_EQ(GetLOG_DB_FILE_NAME(20), "DBLOG_BOVARIS_DESKTOP.s3db");
}

TEST(LogTypes, SetupInfoMembersInOrder) {
  ScopedDataRoot root;
  EXPECT_EQ(
      GetLOG_SETUP_INFO(20, "Bovaris 8", "8.0.1.2", 4),
      "{\"ROOT_FOLDER\":\"" + root.dir.path +
          "\",\"LOG_FOLDER\":\"NorvaSoft/Logging\",\"DB_DATABASE\":\"DBLOG_BOVARIS_DESKTOP.s3db\","
          "\"TABLE_NAME\":\"BOVARIS_DESKTOP\",\"PROGRAM_NAME\":\"Bovaris 8\",\"PROGRAM_VERSION\":\"8.0.1.2\","
          "\"PROGRAM_IDINSTANCE\":4}");
  EXPECT_EQ(GetLOG_VIEWER_INFO(13),
            "{\"ROOT_FOLDER\":\"" + root.dir.path +
                "\",\"LOG_FOLDER\":\"NorvaSoft/Logging\",\"DB_DATABASE\":"
                "\"DBLOG_SYNCRO_DEBUG_LOG.s3db\",\"TABLE_NAME\":\"SYNCRO_DEBUG_LOG\"}");
}

TEST(LogTypes, QueueEntryIsEscapedJson) {
  const std::string entry = logjson::BuildLogEntry(1, 2, 0, "a\nţ\"");
  EXPECT_EQ(entry,
            "{\"LOG_OPERATION_TYPEOF\":1,\"LOG_INFO_TYPEOF\":2,\"LOG_IDGROUP\":0,"
            "\"LOG_INFO_MESSAGE\":\"a\\n\\u0163\\\"\"}");
  EXPECT_EQ(logjson::ParseLogEntry(entry).message, "a\nţ\"");
  try {
    logjson::ParseLogEntry("{\"LOG_OPERATION_TYPEOF\":1,\"LOG_INFO_TYPEOF\":2,\"LOG_IDGROUP\":0}");
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "Invalid Segment LOG_INFO_MESSAGE!");
  }
  // Bytes that are not UTF-8 never make a log call fail.
  EXPECT_NO_THROW(logjson::BuildLogEntry(1, 2, 0, std::string("bad \xC3\x28 byte")));
}

TEST(DataRoot, ChoiceOfFolder) {
  TempDir dir;
  ScopedEnv env{"BOVARIS_DATA_ROOT", "XDG_DATA_HOME"};

  ::setenv("BOVARIS_DATA_ROOT", (dir.path + "root").c_str(), 1);
  EXPECT_EQ(ResolveDataRootFolder(), dir.path + "root/");
  EXPECT_TRUE(fs::is_directory(dir.path + "root"));

  ::unsetenv("BOVARIS_DATA_ROOT");
  ::setenv("XDG_DATA_HOME", (dir.path + "xdg").c_str(), 1);
  // Which branch applies depends on the machine and the user running the test, so the expected
  // folder is worked out here: an existing /var/lib/bovaris must be writable itself, otherwise
  // /var/lib must be, so that the folder could be created.
  const bool systemWritable = fs::is_directory("/var/lib/bovaris") ? ::access("/var/lib/bovaris", W_OK) == 0
                                                                   : ::access("/var/lib", W_OK) == 0;
  if (systemWritable)
    EXPECT_EQ(DataRootCandidate(), "/var/lib/bovaris/");
  else
    EXPECT_EQ(DataRootCandidate(), dir.path + "xdg/");
}

TEST(LogSecrets, PasswordValuesAreMasked) {
  struct Case {
    std::vector<std::string> args;  // after the program path
    std::vector<std::string> logged;
  };
  // Each case pairs the arguments with their loggable form. A name is matched in either letter
  // case, with its value after a space, "=" or ":" or in the next argument; after a match, later
  // arguments are masked too. JSON keeps its other members, but a JSON text split over two
  // arguments cannot be parsed piecewise, so both pieces become "***". A name without a value
  // stays as it is.
  const Case cases[] = {
      {{"set_setting", "db_pass", "s3cret"}, {"set_setting", "db_pass", "***"}},
      // A value given as several words: every word after the name.
      {{"set_setting", "DB_PASS", "Wv3first", "Wv3second"}, {"set_setting", "DB_PASS", "***", "***"}},
      {{"set_setting", "db_pass=", "Yq8Eq"}, {"set_setting", "db_pass=***", "***"}},
      {{"set_setting", "api_admin_pass=top", "secret"}, {"set_setting", "api_admin_pass=***", "***"}},
      {{"--na_password=x1"}, {"--na_password=***"}},
      {{"set_by_json", R"({"db_server":"host","api_pass_remote_server":"p2","nested":{"NA_PASSWORD":"p3"}})",
        "tail"},
       {"set_by_json",
        R"({"db_server":"host","api_pass_remote_server":"***","nested":{"NA_PASSWORD":"***"}})", "***"}},
      {{"set_by_json", R"({"db_pass":)", R"("w1 w2"})"}, {"set_by_json", "***", "***"}},
      // The name and its value in one argument, or the whole command in one.
      {{"set_setting", "db_pass Xq7Space"}, {"set_setting", "db_pass ***"}},
      {{"set_setting", "db_pass:Xq7Colon", "more"}, {"set_setting", "db_pass:***", "***"}},
      {{"set_setting db_pass Xq7Whole"}, {"set_setting db_pass ***"}},
      {{"set_setting  DB_PASS=Xq7 tail"}, {"set_setting  DB_PASS=***"}},
      {{"set_setting \tdb_pass"}, {"set_setting \tdb_pass"}},
      // Nothing secret: logged as given.
      {{"set_setting", "db_user", "sysdba"}, {"set_setting", "db_user", "sysdba"}},
      {{"set_setting db_user sysdba"}, {"set_setting db_user sysdba"}},
      {{"set_by_json", R"({"db_server":"host"})"}, {"set_by_json", R"({"db_server":"host"})"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"/opt/bovaris/coremanager"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> logged;
    // The whole list is passed because a value, such as the word after db_pass, is recognised by
    // an earlier argument.
    for (std::size_t i = 1; i < args.size(); ++i) logged.push_back(MaskSecretArgument(args, i));
    EXPECT_EQ(logged, c.logged) << c.args.front() << " " << c.args.back();
    EXPECT_EQ(MaskSecretArgument(args, 0), args[0]);
  }
}

class LogThreadTest : public ::testing::Test {
 protected:
  // Built before the test body and destroyed after it, so a logger local to the test is gone
  // before the folder's owner.
  ScopedDataRoot root;
  // Component code 1 logs into GENERAL, the table whose file Db() names; the two have to change
  // together.
  std::string Info() { return GetLOG_SETUP_INFO(1, "Tests", "1.0", 1); }
  std::string Db() { return root.Db("GENERAL"); }
};

TEST_F(LogThreadTest, EntriesQueuedBeforeSetupWaitAndKeepOrder) {
  TTHREAD_LOGGING thread;
  thread.WriteLog(1, TLOG_TYPEOF::eInformation, "one");
  thread.WriteLog(1, TLOG_TYPEOF::eWarning, 2, "two");
  thread.WriteLog(1, TLOG_TYPEOF::eError, "three\r\nŞir");
  // Gives the writer thread time to drain the queue, should it do so before the setup.
  std::this_thread::sleep_for(1100ms);
  EXPECT_EQ(thread.COUNT(), 3u);  // not set up: nothing is drained
  thread.Setup(Info());
  ASSERT_TRUE(WaitUntil([&] { return thread.COUNT() == 0; }));
  EXPECT_EQ(Messages(Db(), "GENERAL"), (std::vector<std::string>{"one", "two", "three\r\nŞir"}));
}

TEST_F(LogThreadTest, ProducersDoNotWaitForTheWriter) {
  TTHREAD_LOGGING thread;
  thread.Setup(Info());
  std::mutex m;
  std::condition_variable cv;
  bool inListener = false, release = false;
  thread.LOG_COMPONENT().AddOnLogMessageSubscriber([&](TOPERATION_TYPEOF, TLOG_TYPEOF,
                                                       const std::string& message, const std::string&,
                                                       const std::string&, int, int) {
    // Only "slow" is held; later messages pass through, so the queue can empty after the release.
    if (message != "slow") return;
    std::unique_lock<std::mutex> lock(m);
    inListener = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  thread.WriteLog(1, TLOG_TYPEOF::eInformation, "slow");
  {
    // The measurement starts only once the writer is known to be held in the listener; otherwise a
    // quick write would prove nothing.
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return inListener; }));
  }
  // The drain is inside the writer now; a producer must still get through at once.
  const auto start = std::chrono::steady_clock::now();
  thread.WriteLog(1, TLOG_TYPEOF::eInformation, "meanwhile");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
  EXPECT_EQ(thread.COUNT(), 2u);  // the entry being written still counts
  {
    // Set under m, so the change cannot fall between the listener's test of the predicate and its
    // sleep and be missed.
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(WaitUntil([&] { return thread.COUNT() == 0; }));
  EXPECT_EQ(Messages(Db(), "GENERAL"), (std::vector<std::string>{"slow", "meanwhile"}));
}

TEST_F(LogThreadTest, FailingEntryCostsOnlyItself) {
  TTHREAD_LOGGING thread;
  thread.Setup(Info());
  thread.LOG_COMPONENT().AddOnLogMessageSubscriber([](TOPERATION_TYPEOF, TLOG_TYPEOF,
                                                      const std::string& message, const std::string&,
                                                      const std::string&, int, int) {
    if (message == "bad") throw ENorvaError("listener failed");
  });
  thread.WriteLog(1, TLOG_TYPEOF::eInformation, "bad");
  thread.WriteLog(1, TLOG_TYPEOF::eInformation, "good");
  ASSERT_TRUE(WaitUntil([&] { return thread.COUNT() == 0; }));
  // Both rows are expected: a throwing listener costs neither its own entry's row nor the next
  // entry.
  EXPECT_EQ(Messages(Db(), "GENERAL"), (std::vector<std::string>{"bad", "good"}));
  std::ifstream in(thread.LOG_COMPONENT().ErrorFileName(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The exact text shows that one failure was reported and that each line ends in CR LF.
  EXPECT_EQ(text.str(), "Exception on TTHREAD_LOGGING.Execute!\r\nlistener failed\r\n");
}

TEST_F(LogThreadTest, FacadeSetupAndWriteRules) {
  TLOG log;
  EXPECT_EQ(log.PROGRAM_IDINSTANCE(), 1);
  try {
    // The facade refuses an entry before Setup, unlike TTHREAD_LOGGING, which queues it.
    log.WriteInfoLog("too early");
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "log neinitializat!");
  }
  log.SetupPROGRAM_INFO("Bovaris 8", "8.0.0.5", 2);
  // Application 4 has component 0, hence the GENERAL table that Db() opens.
  log.Setup(GetLOG_COMPONENTByApplication(4));
  try {
    log.Setup(20);
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "Acest log a fost deja initializat!");
  }
  // Calls without a number are stored with operation type 1; the others carry their own, 11 and 3.
  log.WriteErrorLog("e");
  log.WriteInfoLog(11, "i");
  log.WriteWarningLog("w");
  log.WriteSuccesLog("s");
  log.WriteDebugInfoLog("d");
  log.WriteLog(3, TLOG_TYPEOF::eImportant, "imp");
  ASSERT_TRUE(WaitUntil([&] { return log.COUNT() == 0; }));

  logdb::Connection c;
  c.Open(Db());  // the database updater's id logs into GENERAL
  logdb::Statement st(c,
                      "SELECT OPERATION_TYPEOF, INFO_TYPEOF, INFO_MESSAGE, PROGRAM_NAME, PROGRAM_VERSION,"
                      " PROGRAM_IDINSTANCE FROM GENERAL ORDER BY ID");
  std::vector<std::string> rows;
  while (st.Step())
    rows.push_back(st.ColumnText(0) + "/" + st.ColumnText(1) + "/" + st.ColumnText(2) + "/" +
                   st.ColumnText(3) + "/" + st.ColumnText(4) + "/" + st.ColumnText(5));
  EXPECT_EQ(rows, (std::vector<std::string>{"1/1/e/Bovaris 8/8.0.0.5/2", "11/2/i/Bovaris 8/8.0.0.5/2",
                                            "1/3/w/Bovaris 8/8.0.0.5/2", "1/4/s/Bovaris 8/8.0.0.5/2",
                                            "1/5/d/Bovaris 8/8.0.0.5/2", "3/6/imp/Bovaris 8/8.0.0.5/2"}));
}

TEST_F(LogThreadTest, DestructionWritesWhatIsQueued) {
  std::chrono::steady_clock::duration took{};
  {
    std::optional<TLOG> log(std::in_place);
    log->Setup(1);
    for (int i = 0; i < 50; ++i) log->WriteInfoLog("entry " + std::to_string(i));
    const auto start = std::chrono::steady_clock::now();
    // Many of the 50 entries may still be queued here; the destructor has to write them, in order,
    // before it returns.
    log.reset();
    took = std::chrono::steady_clock::now() - start;
  }
  EXPECT_LT(took, 2500ms);
  const auto messages = Messages(Db(), "GENERAL");
  ASSERT_EQ(messages.size(), 50u);
  EXPECT_EQ(messages.front(), "entry 0");
  EXPECT_EQ(messages.back(), "entry 49");
}

TEST_F(LogThreadTest, DestructionDoesNotHangWithoutSetup) {
  const auto start = std::chrono::steady_clock::now();
  {
    TLOG log;
    // Goes to the thread directly, since the facade would throw before Setup. The entry can never
    // be written, so a destructor waiting for an empty queue would hang.
    log.ThreadLOG()->WriteLog(1, TLOG_TYPEOF::eInformation, "never written");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
}

TEST_F(LogThreadTest, ShutdownWithAPendingEntryDoesNotWaitForThePause) {
  std::chrono::steady_clock::duration took{};
  {
    std::optional<TLOG> log(std::in_place);
    log->Setup(1);
    log->WriteInfoLog("first");
    // Once the first entry is written the thread sits in its pause.
    ASSERT_TRUE(WaitUntil([&] { return log->COUNT() == 0; }));
    // Arrives during the pause; a destructor that did not wake the thread would take up to one
    // pause to finish.
    log->WriteInfoLog("pending");
    const auto start = std::chrono::steady_clock::now();
    log.reset();
    took = std::chrono::steady_clock::now() - start;
  }
  // Well under one pause, with room for a loaded machine.
  EXPECT_LT(took, TTHREAD_LOGGING::kPollInterval * 3 / 4);
  EXPECT_EQ(Messages(Db(), "GENERAL"), (std::vector<std::string>{"first", "pending"}));
}

TEST_F(LogThreadTest, FlushWritesEveryProducersEntriesInTheirOrder) {
  TTHREAD_LOGGING thread;
  thread.Setup(Info());
  thread.WriteLog(1, TLOG_TYPEOF::eInformation, "start");
  ASSERT_TRUE(WaitUntil([&] { return thread.COUNT() == 0; }));
  // Producers keep writing while the flush runs; the flush takes what comes
  // in meanwhile too and ends when the queue is empty.
  constexpr int kProducers = 3, kEach = 200;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&thread, p] {
      // Messages read "producer:number", such as "2:17", so the check below can tell whose entry
      // it is and where it belongs.
      for (int i = 0; i < kEach; ++i)
        thread.WriteLog(1, TLOG_TYPEOF::eInformation, std::to_string(p) + ":" + std::to_string(i));
    });
  const auto start = std::chrono::steady_clock::now();
  for (auto& t : producers) t.join();
  EXPECT_TRUE(thread.FlushAndWait(5s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, TTHREAD_LOGGING::kPollInterval * 3 / 4);
  EXPECT_EQ(thread.COUNT(), 0u);

  const auto messages = Messages(Db(), "GENERAL");
  ASSERT_EQ(messages.size(), 1u + kProducers * kEach);
  std::vector<int> next(kProducers, 0);
  for (std::size_t k = 1; k < messages.size(); ++k) {
    const auto colon = messages[k].find(':');
    ASSERT_NE(colon, std::string::npos);
    const int p = std::stoi(messages[k].substr(0, colon));
    // Producers may interleave freely, but each one's numbers must rise by one from 0: "1:0",
    // "0:0", "1:1" passes, while "1:1" before "1:0" fails.
    EXPECT_EQ(std::stoi(messages[k].substr(colon + 1)), next[p]++) << messages[k];
  }
  // A flush with nothing queued, or before the setup, returns at once.
  EXPECT_TRUE(thread.FlushAndWait(5s));
  TTHREAD_LOGGING idle;
  idle.WriteLog(1, TLOG_TYPEOF::eInformation, "waits for the setup");
  // Without a setup the entry cannot be written, so the flush reports false.
  EXPECT_FALSE(idle.FlushAndWait(5s));
}

TEST_F(LogThreadTest, ParamStrLogWritesTheCommandLineInForceMasked) {
  // Two arguments: three entries, the program path first.
  SetCommandLine({"/usr/bin/prog", "idinstance", "3"});
  {
    TLOG log;
    log.Setup(1);
    log.WriteParamStrLog();
    // Replaced while the logger lives, so the second call must read the command line anew.
    SetCommandLine({"/usr/bin/prog", "set_setting", "db_pass", "hunter2"});
    log.WriteParamStrLog();
  }
  // The scope above has ended, so the logger's destructor has written the queue. The injected
  // command line is removed before the process's own is compared.
  ResetCommandLine();
  // Three entries plus four; the last value is masked because it follows db_pass.
  EXPECT_EQ(Messages(Db(), "GENERAL"),
            (std::vector<std::string>{"ParamStr(0)=/usr/bin/prog", "ParamStr(1)=idinstance", "ParamStr(2)=3",
                                      "ParamStr(0)=/usr/bin/prog", "ParamStr(1)=set_setting",
                                      "ParamStr(2)=db_pass", "ParamStr(3)=***"}));
  // Without an injected command line, the process's own.
  const auto args = GetCommandLine();
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args, GetProcessArguments());
  EXPECT_TRUE(fs::path(args[0]).is_absolute());
}

}  // namespace
}  // namespace bovaris
