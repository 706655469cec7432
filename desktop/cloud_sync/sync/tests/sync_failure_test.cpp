// A run that stops in the middle of a table loses nothing: the next run
// applies what the stopped one did not.
#include <gtest/gtest.h>

#include "desktop/cloud_sync/sync/sync_bookkeeping.h"
#include "desktop/cloud_sync/sync/tests/sync_world.h"

namespace bovaris::synctest {
namespace {

TEST(SyncFailure, AServerFailureInTheMiddleOfATableIsMadeGoodByTheNextRun) {
  for (int k : {3, 8, 17}) {
    SCOPED_TRACE("failing after row " + std::to_string(k - 1));
    TSyncWorld w;
    auto a = w.Workstation("A");
    ASSERT_TRUE(a->Run(w.info).error.empty());
    // 24 counties on the server whose versions do not follow their IDs.
    std::vector<std::string> s;
    for (int i = 0; i < 24; ++i)
      s.push_back("INSERT INTO JUDETE (ID, IDGLOBAL, NUME, COD) VALUES (GEN_ID(JUDETE_GEN, 1), 'K-" +
                  std::to_string(i) + "', 'Judet " + std::to_string(i) + "', 'K')");
    w.ServerExec(s);
    const int base = w.Server().CurrentVersion();
    s.clear();
    for (int i = 0; i < 24; ++i) {
      const int v = base + 1 + (i % 2 == 0 ? i : 24 - i);
      const std::string where = "IDGLOBAL = 'K-" + std::to_string(i) + "'";
      s.push_back("UPDATE JUDETE SET REC_VERSION = " + std::to_string(v) + ", ISDIRTY = 1 WHERE " + where);
      s.push_back("UPDATE JUDETE SET ISDIRTY = 0 WHERE " + where);
    }
    s.push_back("INSERT INTO SYNCHRONIZE_LOG (ID, EVENTDATE, TYPEOF, REC_VERSION, ISREINITIALIZARE) VALUES "
                "(GEN_ID(SYNCHRONIZE_LOG_GEN, 1), CURRENT_TIMESTAMP, 1, " + std::to_string(base + 25) + ", 0)");
    w.ServerExec(s);

    // The server answers 500 when the rows after the first k - 1 are fetched.
    w.farm->Script("/RemoteDB/fetch", {testing::TScriptedAnswer::Whole, 500, R"({"error":{"code":"E","message":"x"}})"});
    TRunResult failed = a->Run(w.info, false, k - 1);
    w.farm->ClearScripts();
    EXPECT_TRUE(failed.Has("Eroare la sincronizare...")) << failed.Dump();
    EXPECT_EQ(a->Value("SELECT COUNT(*) FROM JUDETE WHERE IDGLOBAL STARTING WITH 'K-'"), std::to_string(k - 1));

    TRunResult next = a->Run(w.info, false, k - 1);
    EXPECT_TRUE(next.HasPart("Syncronizare Completa")) << next.Dump();
    EXPECT_EQ(a->Column("SELECT IDGLOBAL || ':' || REC_VERSION FROM JUDETE WHERE IDGLOBAL STARTING WITH 'K-' ORDER BY "
                        "IDGLOBAL"),
              w.ServerColumn("SELECT IDGLOBAL || ':' || REC_VERSION FROM JUDETE WHERE IDGLOBAL STARTING WITH 'K-' "
                             "ORDER BY IDGLOBAL"));
    EXPECT_EQ(GetTableLastIndex(a->Read(), 13), base + 24);
  }
}

}  // namespace
}  // namespace bovaris::synctest
