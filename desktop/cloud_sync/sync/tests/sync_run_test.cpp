// Runs of the engine between workstations and the farm's server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/text/json_segments.h"
#include "desktop/cloud_sync/sync/sync_bookkeeping.h"
#include "desktop/cloud_sync/sync/tests/sync_world.h"

namespace bovaris::synctest {
namespace {

// Plays synchronisation runs between workstation databases and one farm server, and checks the log
// lines as well as the rows left behind. A test builds a TSyncWorld, changes rows by SQL or
// scripts the server's answers, then runs a workstation, which receives before it sends. Rows
// carry REC_VERSION and ISDIRTY, SYNCHRONIZE_LOG holds the version of a database, and
// TABLES_INDEXES holds a watermark per table for receiving. AtVersion, LogVersion and County write
// SQL that puts these into a chosen state without a run.
const std::string kComplete = "Syncronizare Completa la versiunea ";

// A server row stored clean at a version (the version first: the update
// trigger keeps a dirty row's own ISDIRTY).
std::vector<std::string> AtVersion(const std::string& aTable, const std::string& aWhere, int aVersion) {
  // Only the second statement leaves the row clean, so both must run, in this order. For J-W6 and
  // version 6 the row ends with REC_VERSION 6 and ISDIRTY 0.
  return {"UPDATE " + aTable + " SET REC_VERSION = " + std::to_string(aVersion) + ", ISDIRTY = 1 WHERE " + aWhere,
          "UPDATE " + aTable + " SET ISDIRTY = 0 WHERE " + aWhere};
}

// Raises the version of whichever database executes it, server or workstation, by adding a log
// row; no data row is touched.
std::string LogVersion(int aVersion) {
  return "INSERT INTO SYNCHRONIZE_LOG (ID, EVENTDATE, TYPEOF, REC_VERSION, ISREINITIALIZARE) VALUES "
         "(GEN_ID(SYNCHRONIZE_LOG_GEN, 1), CURRENT_TIMESTAMP, 1, " +
         std::to_string(aVersion) + ", 0)";
}

// Sets neither REC_VERSION nor ISDIRTY; the tests count on the new row being dirty and therefore
// sent by the next run.
std::string County(const std::string& aIDGLOBAL, const std::string& aName) {
  return "INSERT INTO JUDETE (ID, IDGLOBAL, NUME, COD) VALUES (GEN_ID(JUDETE_GEN, 1), '" + aIDGLOBAL + "', '" +
         aName + "', 'C')";
}

// Counts over all requests recorded so far, so callers take a count before a run and compare the
// difference. The body is JSON inside a JSON string, which is why the search text has a backslash
// before the quote. Kind 1 marks the start of a run and kind 2 its end.
int Signals(TSyncWorld& w, const std::string& aKind) {
  int n = 0;
  for (const auto& r : w.farm->Requests())
    if (r.target.find("AddSynchronizeSignal") != std::string::npos &&
        r.body.find("SIGNAL_TYPEOF\\\":" + aKind) != std::string::npos)
      ++n;
  return n;
}

// A workstation that has made its first run: local and server versions equal, nothing dirty.
std::unique_ptr<TWorkstation> Synchronised(TSyncWorld& w, const std::string& aTerminal) {
  auto ws = w.Workstation(aTerminal);
  TRunResult r = ws->Run(w.info);
  // EXPECT is used because ASSERT needs a function that returns void; after a failure the
  // workstation is still returned.
  EXPECT_TRUE(r.error.empty()) << r.Dump();
  EXPECT_TRUE(r.HasPart(kComplete)) << r.Dump();
  return ws;
}

TEST(SyncRun, TwoWorkstationsExchangeTheirRows) {
  TSyncWorld w;
  auto a = Synchronised(w, "A");
  auto b = w.Workstation("B");
  EXPECT_EQ(a->Value("SELECT COUNT(*) FROM JUDETE WHERE ISDIRTY = 1"), "0");

  a->Exec({County("J-A1", "Bistri\xC8\x9B" "a-N\xC4\x83s\xC4\x83ud")});
  TRunResult second = a->Run(w.info);
  ASSERT_TRUE(second.error.empty()) << second.Dump();
  EXPECT_EQ(w.ServerValue("SELECT NUME FROM JUDETE WHERE IDGLOBAL = 'J-A1'"), "Bistri\xC8\x9B" "a-N\xC4\x83s\xC4\x83ud");
  EXPECT_EQ(w.ServerValue("SELECT ISDIRTY FROM JUDETE WHERE IDGLOBAL = 'J-A1'"), "0");
  // The version that A stored for the row after sending it; the server, and later B, must hold the
  // same one.
  const std::string sentVersion = a->Value("SELECT REC_VERSION FROM JUDETE WHERE IDGLOBAL = 'J-A1'");
  EXPECT_EQ(w.ServerValue("SELECT REC_VERSION FROM JUDETE WHERE IDGLOBAL = 'J-A1'"), sentVersion);

  TRunResult onB = b->Run(w.info);
  ASSERT_TRUE(onB.error.empty()) << onB.Dump();
  EXPECT_EQ(b->Value("SELECT NUME FROM JUDETE WHERE IDGLOBAL = 'J-A1'"), "Bistri\xC8\x9B" "a-N\xC4\x83s\xC4\x83ud");
  // The row arrives clean under the sender's version, so B has no reason to send it back.
  EXPECT_EQ(b->Value("SELECT ISDIRTY || '/' || REC_VERSION FROM JUDETE WHERE IDGLOBAL = 'J-A1'"),
            "0/" + sentVersion);

  // Nothing to do: both texts, the version, and both signals.
  const int starts = Signals(w, "1"), ends = Signals(w, "2");
  TRunResult again = a->Run(w.info);
  EXPECT_TRUE(again.Has("Nu exista nimic de primit de la server.")) << again.Dump();
  EXPECT_TRUE(again.Has("Nu exista informatii de trimis catre server...")) << again.Dump();
  // A run that moves nothing keeps the version: it is still the one under which the county was
  // sent.
  EXPECT_TRUE(again.Has(kComplete + sentVersion + ".")) << again.Dump();
  EXPECT_EQ(Signals(w, "1"), starts + 1);
  EXPECT_EQ(Signals(w, "2"), ends + 1);
  // The progress ends with an empty title and an empty line.
  ASSERT_GE(again.progress.size(), 2u);
  EXPECT_EQ(again.progress[again.progress.size() - 2], R"({"TYPEOF":1,"VALUE":""})");
  EXPECT_EQ(again.progress.back(), R"({"TYPEOF":2,"VALUE":""})");
  EXPECT_EQ(again.progress.front(), R"({"TYPEOF":1,"VALUE":"Pregatire pentru sincronizare..."})");
}

TEST(SyncRun, ServerMinimumVersionAboveTheProgramsLevelStopsAfterTheHandshake) {
  TSyncWorld w;
  auto a = w.Workstation("A");
  // This county stays dirty through the refused runs and shows whether a run got as far as
  // sending.
  a->Exec({County("J-M", "Mures")});
  struct Case {
    const char* minimum;
    bool runs;
  };
  for (const Case c : {Case{"7.0.1.15", false}, Case{"7.0.2.0", false}, Case{"7.0.1.14", true},
                       Case{"7.0.0.99", true}}) {
    SCOPED_TRACE(c.minimum);
    w.Server().SetMinimumVersions(c.minimum, "1.0.0.0");
    const int starts = Signals(w, "1");
    TRunResult r = a->Run(w.info);
    EXPECT_TRUE(r.error.empty()) << r.Dump();
    EXPECT_EQ(r.Has("Este necesara actualizarea aplicatiei..."), !c.runs) << r.Dump();
    EXPECT_EQ(r.Has("Aplicatia are versiunea 7.0.1.14."), !c.runs);
    // A refused run sends no start signal, so it never takes the server's lease.
    EXPECT_EQ(Signals(w, "1"), starts + (c.runs ? 1 : 0));
    EXPECT_EQ(w.ServerValue("SELECT COUNT(*) FROM JUDETE WHERE IDGLOBAL = 'J-M'"), c.runs ? "1" : "0");
  }
}

TEST(SyncRun, AnInvalidPortFailsTheRunWhichRaisesOnlyWithAnInterface) {
  TSyncWorld w;
  auto a = w.Workstation("A");
  // The value is itself JSON text, hence the inner escaped quotes; the port in it is 0. The same
  // answer serves both runs below.
  w.cloud->Infrastructure().Script("/NorvaInfrastructura/GetBovarisRemoteInfo",
                                   {testing::TScriptedAnswer::Whole, 200, R"({"value":"{\"CLIENT_PORT\":0}"})"});
  // Without an interface the failure is only logged, and the caller sees an empty error.
  TRunResult quiet = a->Run(w.info, false);
  EXPECT_TRUE(quiet.error.empty()) << quiet.Dump();
  EXPECT_TRUE(quiet.Has("Eroare la sincronizare...")) << quiet.Dump();
  EXPECT_TRUE(quiet.Has("Portul de conectare [0] este invalid!")) << quiet.Dump();
  EXPECT_TRUE(quiet.Has("Eroare la sincronizare...", kLOG_COMPONENT_SYNCRO_DEBUG));
  EXPECT_EQ(quiet.progress.back(), R"({"TYPEOF":2,"VALUE":""})");

  // With an interface the same failure is raised as well, with the text that the quiet run only
  // logged.
  TRunResult shown = a->Run(w.info, true);
  EXPECT_EQ(shown.error, "Portul de conectare [0] este invalid!");
  w.cloud->Infrastructure().ClearScripts();
}

TEST(SyncRun, ABusyServerIsALeaseThatExpires) {
  TSyncWorld w;
  auto a = w.Workstation("A");
  // Both refused runs have to reach the server within these 1500 ms, or the lease would have run
  // out and they would succeed.
  w.Server().SetLeaseTime(std::chrono::milliseconds(1500));
  // A start signal from another terminal takes the lease.
  w.Server().Signal("OTHER", 1);
  TRunResult quiet = a->Run(w.info, false);
  EXPECT_TRUE(quiet.error.empty());
  EXPECT_TRUE(quiet.Has("Serverul este ocupat in acest moment cu un alt utilizator!")) << quiet.Dump();
  EXPECT_FALSE(quiet.HasPart(kComplete));
  TRunResult shown = a->Run(w.info, true);
  EXPECT_EQ(shown.error, "Serverul este ocupat in acest moment cu un alt utilizator!");
  // The busy text is logged by the inner handler and again by the outer one.
  EXPECT_TRUE(shown.Has("Eroare la sincronizare...")) << shown.Dump();

  // Sleeps 100 ms longer than the lease time, so the other terminal's lease lapses without an end
  // signal.
  std::this_thread::sleep_for(std::chrono::milliseconds(1600));
  TRunResult later = a->Run(w.info, true);
  EXPECT_TRUE(later.error.empty()) << later.Dump();
  EXPECT_TRUE(later.HasPart(kComplete)) << later.Dump();
  // The end signal gave the lease back.
  EXPECT_EQ(w.Server().LeaseHolder(), "");
}

TEST(SyncRun, ServerChangedDuringTheReceivePhasePostponesTheSend) {
  TSyncWorld w;
  auto a = Synchronised(w, "A");
  a->Exec({County("J-LOCAL", "Local")});
  // Gives A something to receive, so that the run enters the phase in which the callback writes.
  w.ServerExec({County("J-SRV", "Server")});
  const int ends = Signals(w, "2");
  // Lets the callback write only once, however many import messages arrive.
  bool written = false;
  TRunResult r;
  {
    // A write on the server while the workstation receives.
    TBovarisSyncronize engine(a->Read());
    // Collects the lines in the same result type that Run returns, so Has and Dump work on them.
    engine.SetLogObserver([&](std::uint8_t c, TLOG_TYPEOF k, const std::string& t) { r.lines.push_back({c, k, t}); });
    engine.Setup(w.info, "A", false);
    // The callback is called from within the run, so the insert falls after the version was read
    // and before the send.
    engine.SetupCallback([&](const std::string& json) {
      if (!written && json.find("Se importa date") != std::string::npos) {
        written = true;
        w.ServerExec({County("J-SRV2", "Server 2")});
      }
    });
    engine.Syncronize();
  }
  EXPECT_TRUE(written);
  EXPECT_TRUE(r.Has("Trimiterea de date catre server s-a amanat deoarece intre timp s-a generat o noua versiune pe "
                    "server..."))
      << r.Dump();
  EXPECT_EQ(a->Value("SELECT COUNT(*) FROM JUDETE WHERE IDGLOBAL = 'J-SRV'"), "1");
  // What was received stays applied, and the local county is not lost: it waits, still dirty, for
  // the next run.
  EXPECT_EQ(w.ServerValue("SELECT COUNT(*) FROM JUDETE WHERE IDGLOBAL = 'J-LOCAL'"), "0");
  // A postponed run gives no end signal, so A keeps the lease.
  EXPECT_EQ(Signals(w, "2"), ends);
  EXPECT_EQ(w.Server().LeaseHolder(), "A");  // until it expires or A's next run ends
  // The lease belongs to A itself and does not block it, so no waiting is needed here.
  TRunResult next = a->Run(w.info);
  EXPECT_TRUE(next.HasPart(kComplete)) << next.Dump();
  EXPECT_EQ(w.ServerValue("SELECT COUNT(*) FROM JUDETE WHERE IDGLOBAL = 'J-LOCAL'"), "1");
  EXPECT_EQ(a->Value("SELECT COUNT(*) FROM JUDETE WHERE IDGLOBAL = 'J-SRV2'"), "1");
}

TEST(SyncRun, ALocalVersionAboveTheServersIsTheSendVersion) {
  TSyncWorld w;
  auto a = Synchronised(w, "A");
  const int server = w.Server().CurrentVersion();
  // Puts the workstation ten versions ahead. With the server at 5, the county is sent under 15,
  // not 6.
  a->Exec({LogVersion(server + 10), County("J-L", "Local")});
  TRunResult r = a->Run(w.info);
  ASSERT_TRUE(r.HasPart(kComplete)) << r.Dump();
  const std::string n = std::to_string(server + 10);
  EXPECT_EQ(w.ServerValue("SELECT REC_VERSION FROM JUDETE WHERE IDGLOBAL = 'J-L'"), n);
  // The server takes over the higher version, so both sides stand level again after the run.
  EXPECT_EQ(std::to_string(w.Server().CurrentVersion()), n);
  EXPECT_TRUE(r.Has(kComplete + n + ".")) << r.Dump();
}

// Versions per 100 rows of a table; the next table starts again at N.
TEST(SyncRun, RowsAreSentAHundredPerVersion) {
  TSyncWorld w;
  auto a = Synchronised(w, "A");
  const int server = w.Server().CurrentVersion();
  // Guarantees that the row logged next really raises the server's version to 39.
  ASSERT_LT(server, 39);
  w.ServerExec({LogVersion(39)});
  // Both sides stand at 39, so the first version of the send is 40.
  a->Exec({LogVersion(39)});
  std::vector<std::string> rows;
  // Counties 1 to 100 go under 40, 101 to 200 under 41 and the last 50 under 42.
  for (int i = 1; i <= 250; ++i) rows.push_back(County("J-" + std::to_string(i), "Judet " + std::to_string(i)));
  for (int i = 1; i <= 150; ++i)
    rows.push_back("INSERT INTO UNITATIMASURA (ID, IDGLOBAL, UNITATE) VALUES (GEN_ID(UNITATIMASURA_GEN, 1), 'U-" +
                   std::to_string(i) + "', 'u" + std::to_string(i) + "')");
  a->Exec(rows);
  TRunResult r = a->Run(w.info);
  ASSERT_TRUE(r.HasPart(kComplete)) << r.Dump();
  // J-GEN shares the prefix but is not one of the 250 rows, so it is left out of the counts.
  EXPECT_EQ(w.ServerColumn("SELECT REC_VERSION || ':' || COUNT(*) FROM JUDETE WHERE IDGLOBAL STARTING WITH 'J-' "
                           "AND IDGLOBAL <> 'J-GEN' GROUP BY REC_VERSION ORDER BY REC_VERSION"),
            (std::vector<std::string>{"40:100", "41:100", "42:50"}));
  // The units begin again at 40 although the counties ended at 42: 100 rows under 40 and 50 under
  // 41.
  EXPECT_EQ(w.ServerColumn("SELECT REC_VERSION || ':' || COUNT(*) FROM UNITATIMASURA WHERE IDGLOBAL STARTING WITH "
                           "'U-' GROUP BY REC_VERSION ORDER BY REC_VERSION"),
            (std::vector<std::string>{"40:100", "41:50"}));
  // 40 opened before the phase, 41 and 42 by the counties, nothing by the units.
  EXPECT_EQ(w.ServerColumn("SELECT REC_VERSION FROM SYNCHRONIZE_LOG WHERE REC_VERSION >= 40 ORDER BY REC_VERSION"),
            (std::vector<std::string>{"40", "41", "42"}));
  // Listed in order of insertion with repeats kept: A logs no row for 40 and two for 42.
  EXPECT_EQ(a->Column("SELECT REC_VERSION FROM SYNCHRONIZE_LOG WHERE REC_VERSION >= 40 ORDER BY ID"),
            (std::vector<std::string>{"41", "42", "42"}));
  EXPECT_TRUE(r.Has(kComplete + "42.")) << r.Dump();
}

TEST(SyncRun, RepliesWithoutSuccessLeaveRowsDirty) {
  TSyncWorld w;
  auto a = Synchronised(w, "A");
  a->Exec({County("J-R1", "Unu"), County("J-R2", "Doi")});

  // A well-formed refusal concerns one row only: it stays dirty, the next row is still tried and
  // the run counts as complete.
  w.Server().ReplyToInserts(R"({"RESULT":0})");
  const int before = w.Server().InsertCalls();
  TRunResult refused = a->Run(w.info);
  EXPECT_TRUE(refused.HasPart(kComplete)) << refused.Dump();
  EXPECT_EQ(w.Server().InsertCalls(), before + 2);  // the second row is still sent
  EXPECT_EQ(a->Value("SELECT COUNT(*) FROM JUDETE WHERE ISDIRTY = 1"), "2");

  // A reply without RESULT cannot be read, which is an error of the send and not a refusal, so the
  // run reports itself incomplete.
  w.Server().ReplyToInserts("{}");
  TRunResult broken = a->Run(w.info);
  EXPECT_TRUE(broken.Has("Eroare generala la transmitere inregistrari din tabela JUDETE!")) << broken.Dump();
  EXPECT_TRUE(broken.Has("Invalid Segment RESULT!")) << broken.Dump();
  EXPECT_TRUE(broken.Has("Trimiterea de date locale catre server a intampinat o problema.")) << broken.Dump();
  // A failed send is not reported as a complete run.
  EXPECT_FALSE(broken.HasPart(kComplete)) << broken.Dump();
  EXPECT_TRUE(broken.HasPart("Syncronizare incompleta la versiunea")) << broken.Dump();
  EXPECT_EQ(a->Value("SELECT COUNT(*) FROM JUDETE WHERE ISDIRTY = 1"), "2");

  w.Server().ReplyToInserts("");
  // No new edits are made: both rows were left dirty by the two earlier runs, and that alone gets
  // them sent again.
  TRunResult fine = a->Run(w.info);
  EXPECT_TRUE(fine.HasPart(kComplete)) << fine.Dump();
  EXPECT_EQ(a->Value("SELECT COUNT(*) FROM JUDETE WHERE ISDIRTY = 1"), "0");
  EXPECT_EQ(w.ServerValue("SELECT COUNT(*) FROM JUDETE WHERE IDGLOBAL IN ('J-R1', 'J-R2')"), "2");
}

// Rows of one table come by ID with versions 6, 9, 7: all are applied and
// the watermark ends at 9. With 6, 9, 10, 7 where the 7 fails, the
// watermark is not moved past the failed row: the next run applies it.
TEST(SyncRun, TheWatermarkNeverSkipsARowThatWasNotApplied) {
  TSyncWorld w;
  auto a = Synchronised(w, "A");
  // The insert order fixes the IDs, so by ID the versions will run 6, 9, 7 and not upwards.
  w.ServerExec({County("J-W6", "Sase"), County("J-W9", "Noua"), County("J-W7", "Sapte")});
  std::vector<std::string> s;
  for (auto [key, v] : std::vector<std::pair<const char*, int>>{{"J-W6", 6}, {"J-W9", 9}, {"J-W7", 7}})
    for (auto& q : AtVersion("JUDETE", std::string("IDGLOBAL = '") + key + "'", v)) s.push_back(q);
  s.push_back(LogVersion(9));
  w.ServerExec(s);
  // Takes A back to version 5 with a watermark of 5 for counties only. The other tables stand at
  // 9, the server's version, so they bring nothing.
  a->Exec({"DELETE FROM SYNCHRONIZE_LOG", LogVersion(5), "UPDATE TABLES_INDEXES SET LAST_INDEX = 5 WHERE TYPEOF = 13",
           "UPDATE TABLES_INDEXES SET LAST_INDEX = 9 WHERE TYPEOF <> 13"});
  TRunResult r = a->Run(w.info);
  ASSERT_TRUE(r.HasPart(kComplete)) << r.Dump();
  EXPECT_EQ(a->Column("SELECT IDGLOBAL || ':' || REC_VERSION FROM JUDETE WHERE IDGLOBAL STARTING WITH 'J-W' ORDER "
                      "BY ID"),
            (std::vector<std::string>{"J-W6:6", "J-W9:9", "J-W7:7"}));
  // The watermark is the highest version applied, not the 7 of the last row.
  EXPECT_EQ(GetTableLastIndex(a->Read(), 13), 9);

  // Localities by ID: versions 6, 9, 10, 7; the 7 has a county without a global key on the server.
  auto b = w.Workstation("B");
  b->Run(w.info);
  w.ServerExec({County("J-NOKEY", "Fara cheie")});
  std::vector<std::string> l;
  for (auto [key, county] : std::vector<std::pair<const char*, const char*>>{
           {"L-6", "J-W6"}, {"L-9", "J-W6"}, {"L-10", "J-W6"}, {"L-7", "J-NOKEY"}})
    l.push_back(std::string("INSERT INTO LOCALITATI (ID, IDGLOBAL, IDJUDET, NUME) VALUES (GEN_ID(LOCALITATI_GEN, 1), '") +
                key + "', (SELECT ID FROM JUDETE WHERE IDGLOBAL = '" + county + "'), '" + key + "')");
  w.ServerExec(l);
  // The gap of 10 keeps the chosen versions clear of any the server already uses; the localities
  // get base + 6, 9, 10 and 7.
  const int base = w.Server().CurrentVersion() + 10;
  std::vector<std::string> v;
  for (auto [key, add] : std::vector<std::pair<const char*, int>>{{"L-6", 6}, {"L-9", 9}, {"L-10", 10}, {"L-7", 7}})
    for (auto& q : AtVersion("LOCALITATI", std::string("IDGLOBAL = '") + key + "'", base + add)) v.push_back(q);
  for (auto& q : AtVersion("JUDETE", "IDGLOBAL = 'J-NOKEY'", base + 1)) v.push_back(q);
  // The key is blanked only now because the statements before it still find the county by J-NOKEY.
  v.push_back("UPDATE JUDETE SET IDGLOBAL = '' WHERE IDGLOBAL = 'J-NOKEY'");
  v.push_back("UPDATE JUDETE SET ISDIRTY = 0 WHERE IDGLOBAL = ''");
  v.push_back(LogVersion(base + 10));
  w.ServerExec(v);
  // At base + 5 all four localities are still ahead of the watermark.
  b->Exec({"UPDATE TABLES_INDEXES SET LAST_INDEX = " + std::to_string(base + 5) + " WHERE TYPEOF = 14"});
  TRunResult failed = b->Run(w.info);
  EXPECT_TRUE(failed.Has("Eroare la sincronizare...")) << failed.Dump();
  EXPECT_TRUE(failed.Has("TABLENAME=LOCALITATI")) << failed.Dump();
  // Rows applied before the failing one are kept.
  EXPECT_EQ(b->Column("SELECT IDGLOBAL FROM LOCALITATI WHERE IDGLOBAL STARTING WITH 'L-' AND IDGLOBAL <> 'L-GEN' "
                      "ORDER BY ID"),
            (std::vector<std::string>{"L-6", "L-9", "L-10"}));
  // Although base + 10 was applied, the watermark stays put. Had it moved there, L-7 at base + 7
  // would lie below it and never be fetched.
  EXPECT_EQ(GetTableLastIndex(b->Read(), 14), base + 5);

  // With its key back, the county can be named as the parent of L-7.
  w.ServerExec({"UPDATE JUDETE SET IDGLOBAL = 'J-NOKEY' WHERE IDGLOBAL = ''"});
  TRunResult after = b->Run(w.info);
  EXPECT_TRUE(after.HasPart(kComplete)) << after.Dump();
  EXPECT_EQ(b->Value("SELECT REC_VERSION FROM LOCALITATI WHERE IDGLOBAL = 'L-7'"), std::to_string(base + 7));
  EXPECT_GE(GetTableLastIndex(b->Read(), 14), base + 10);
}

TEST(SyncRun, AFailedRemoteReadAppliesNothingAndTheNextRunCompletes) {
  TSyncWorld w;
  auto a = w.Workstation("A");
  w.ServerExec({County("J-X", "X")});
  w.farm->Script("/RemoteDB/query", {testing::TScriptedAnswer::Whole, 500, R"({"error":{"code":"E","message":"disk"}})"});
  TRunResult failed = a->Run(w.info);
  // The script has to go before the second run, which needs real answers.
  w.farm->ClearScripts();
  EXPECT_TRUE(failed.Has("Eroare la sincronizare...")) << failed.Dump();
  // No version and no watermark was stored, so the next run starts again from the beginning.
  EXPECT_EQ(a->Value("SELECT COUNT(*) FROM SYNCHRONIZE_LOG"), "0");
  EXPECT_EQ(a->Value("SELECT MAX(LAST_INDEX) FROM TABLES_INDEXES"), "0");
  TRunResult next = a->Run(w.info);
  EXPECT_TRUE(next.HasPart(kComplete)) << next.Dump();
  EXPECT_EQ(a->Value("SELECT COUNT(*) FROM JUDETE WHERE IDGLOBAL = 'J-X'"), "1");
}

TEST(SyncRun, ChangesMeetingOnARowAreSettledByVersion) {
  TSyncWorld w;
  auto a = Synchronised(w, "A");
  auto b = Synchronised(w, "B");
  a->Exec({County("J-C", "Original")});
  // After these two runs both sides hold the county clean under the same version, the common start
  // for the conflict.
  a->Run(w.info);
  b->Run(w.info);
  // B changes the county; A changes it too and sends first: B's change is
  // replaced, and its user log says so.
  b->Exec({"UPDATE JUDETE SET NUME = 'Din B' WHERE IDGLOBAL = 'J-C'"});
  a->Exec({"UPDATE JUDETE SET NUME = 'Din A' WHERE IDGLOBAL = 'J-C'"});
  a->Run(w.info);
  // B's row is dirty but older than the server's, since A's send gave it a higher version, so the
  // server's row wins.
  TRunResult onB = b->Run(w.info);
  EXPECT_EQ(b->Value("SELECT NUME FROM JUDETE WHERE IDGLOBAL = 'J-C'"), "Din A");
  EXPECT_TRUE(onB.Has("Tabela JUDETE: inregistrarea J-C a fost modificata si pe server; modificarea locala a fost "
                      "inlocuita cu cea de pe server."))
      << onB.Dump();

  // A dirty row whose version equals the server's keeps its change and sends it.
  b->Exec({"UPDATE JUDETE SET NUME = 'Tot din B' WHERE IDGLOBAL = 'J-C'"});
  // An unrelated new row gives B something to receive, so the receive phase runs while its own
  // county is dirty.
  w.ServerExec({County("J-OTHER", "Alt judet")});
  TRunResult kept = b->Run(w.info);
  EXPECT_TRUE(kept.HasPart(kComplete)) << kept.Dump();
  // Nobody else changed the county, so its version on B equals the server's and the local edit
  // goes through.
  EXPECT_EQ(w.ServerValue("SELECT NUME FROM JUDETE WHERE IDGLOBAL = 'J-C'"), "Tot din B");
  EXPECT_EQ(b->Value("SELECT COUNT(*) FROM JUDETE WHERE IDGLOBAL = 'J-OTHER'"), "1");
}

TEST(SyncRun, AParentUnknownLocallyIsAskedForAgain) {
  TSyncWorld w;
  auto a = Synchronised(w, "A");
  w.ServerExec({"INSERT INTO CLASIFICAREAFECTIUNI (ID, IDGLOBAL, DENUMIRE) VALUES (GEN_ID(CLASIFICAREAFECTIUNI_GEN, "
                "1), 'CA-1', 'Clasa')",
                "INSERT INTO AFECTIUNI (ID, IDGLOBAL, DENUMIRE, IDCLASIFICARE) VALUES (GEN_ID(AFECTIUNI_GEN, 1), "
                "'AF-1', 'Mastita', (SELECT ID FROM CLASIFICAREAFECTIUNI WHERE IDGLOBAL = 'CA-1'))",
                "INSERT INTO AFECTIUNI (ID, IDGLOBAL, DENUMIRE) VALUES (GEN_ID(AFECTIUNI_GEN, 1), 'AF-2', 'Fara')"});
  // The version that the server's new rows will get. If it stands at 5, this is 6: with a
  // watermark of 6 the class at 6 is taken as already received and skipped.
  const int next = w.Server().CurrentVersion() + 1;
  // The class is not received (its watermark is ahead of it).
  a->Exec({"UPDATE TABLES_INDEXES SET LAST_INDEX = " + std::to_string(next) + " WHERE TYPEOF = 18"});
  TRunResult r = a->Run(w.info);
  // Asking for the parent made the server dirty: the send waits for the next run.
  EXPECT_TRUE(r.HasPart("s-a amanat")) << r.Dump();
  // A parent named by the server but missing here is stored as 0, while AF-2, which has no class
  // at all, keeps NULL. The two states must stay distinct.
  EXPECT_EQ(a->Value("SELECT IDCLASIFICARE FROM AFECTIUNI WHERE IDGLOBAL = 'AF-1'"), "0");
  EXPECT_EQ(a->Value("SELECT IDCLASIFICARE FROM AFECTIUNI WHERE IDGLOBAL = 'AF-2'"), "<null>");
  // Being asked for again moves the class one version up, in the example from 6 to 7, which puts
  // it ahead of the watermark.
  EXPECT_EQ(w.ServerValue("SELECT REC_VERSION FROM CLASIFICAREAFECTIUNI WHERE IDGLOBAL = 'CA-1'"),
            std::to_string(next + 1));
  // The next run brings the class again under that new version.
  a->Run(w.info);
  EXPECT_EQ(a->Value("SELECT COUNT(*) FROM CLASIFICAREAFECTIUNI WHERE IDGLOBAL = 'CA-1'"), "1");
}

}  // namespace
}  // namespace bovaris::synctest
