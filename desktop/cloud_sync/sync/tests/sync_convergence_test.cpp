// Two workstations of one farm and its server end with the same rows after
// random changes on both sides and deletions on the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "bench/herd_generator.h"
#include "core/database/ib_obj_components.h"
#include "desktop/cloud_sync/sync/sync_tables.h"
#include "desktop/cloud_sync/sync/tests/sync_compare.h"

namespace bovaris::synctest {
namespace {

// Drives two workstations and one server through three rounds of seeded random edits, then
// compares snapshots of all three databases. RandomChanges writes SQL for one workstation, with
// side and round in every new key so that the two sides never insert the same IDGLOBAL, while the
// test body deletes rows on the server. A synchronises before B in each round, so A lacks what B
// has just sent; the closing loop therefore repeats both runs until the server version stands
// still, and the snapshots are taken after it.
const char* const kNames[] = {"Bistri\xC8\x9B" "a", "\xC8\x98" "tefan", "Mure\xC8\x99", "Vr\xC3\xA2nceanu",
                              "Ialomi\xC8\x9B" "a", "\xC3\x8El\xC4\x83u", "Gala\xC8\x9Bi", "Bra\xC8\x99ov"};

// Random inserts and edits on one workstation: counties and localities
// (parent and child), owners, heats and weighings of animals, animal and
// milk-control edits. Dates are the workstation's own (no natural-key meeting).
void RandomChanges(TWorkstation& aWs, std::mt19937& aRandom, int aSide, int aRound) {
  // The index is a modulo of the size, so the vector must not be empty: the controls are checked
  // before use, the animals are expected from the generated herd.
  auto pick = [&](const std::vector<std::string>& v) { return v[aRandom() % v.size()]; };
  const std::string tag = std::to_string(aSide) + "-" + std::to_string(aRound);
  const std::vector<std::string> animals = aWs.Column("SELECT IDGLOBAL FROM ANIMALE ORDER BY ID");
  const std::vector<std::string> controls = aWs.Column("SELECT IDGLOBAL FROM LACTATIEDETAILS ORDER BY ID");
  std::vector<std::string> s;
  for (int i = 0; i < 3; ++i) {
    const std::string id = tag + "-" + std::to_string(i);
    const std::string name = std::string(kNames[aRandom() % 8]) + " " + id;
    // Side 2 in round 3 inserts J-2-3-0 to J-2-3-2; the counts at the end of the test search by
    // the side part of this key.
    s.push_back("INSERT INTO JUDETE (ID, IDGLOBAL, NUME, COD) VALUES (GEN_ID(JUDETE_GEN, 1), 'J-" + id + "', '" +
                name + "', 'K" + std::to_string(i) + "')");
    // Finds the county's local ID by its key, so it has to run after the insert pushed just before
    // it.
    s.push_back("INSERT INTO LOCALITATI (ID, IDGLOBAL, IDJUDET, NUME) VALUES (GEN_ID(LOCALITATI_GEN, 1), 'L-" + id +
                "', (SELECT ID FROM JUDETE WHERE IDGLOBAL = 'J-" + id + "'), '" + name + "')");
  }
  s.push_back("INSERT INTO PROPRIETARI (ID, IDGLOBAL, IDLOCALITATE, DENUMIRE, CODEXPLOATATIE) VALUES "
              "(GEN_ID(PROPRIETARI_GEN, 1), 'P-" + tag + "', (SELECT ID FROM LOCALITATI WHERE IDGLOBAL = 'L-" + tag +
              "-0'), 'Ferma " + std::string(kNames[aRandom() % 8]) + "', 'RO" + tag + "')");
  for (int i = 0; i < 4; ++i) {
    const std::string animal = pick(animals);
    // Each side its own days: side 1 even, side 2 odd.
    const int day = 2 * (static_cast<int>(aRandom() % 300) + aRound * 300) + aSide;
    // Side 1 gets odd offsets and side 2 even ones: a draw of 7 in round 1 gives 2 * (7 + 300) + 1
    // = 615 for side 1 and 616 for side 2. Each round covers its own 600 days, so rounds do not
    // overlap either.
    const std::string date = "DATEADD(" + std::to_string(day) + " DAY TO DATE '2026-01-01')";
    s.push_back("INSERT INTO CALDURI (ID, IDGLOBAL, IDANIMAL, IDOPERATOR, DATACALDURII) VALUES (GEN_ID(CALDURI_GEN, "
                "1), 'C-" + tag + "-" + std::to_string(i) + "', (SELECT ID FROM ANIMALE WHERE IDGLOBAL = '" + animal +
                "'), (SELECT MIN(ID) FROM OPERATORI_AUTORIZATI), " + date + ")");
    s.push_back("INSERT INTO CANTARIRI (ID, IDGLOBAL, IDANIMAL, IDOPERATOR, DATA_CANTARIRII, GREUTATE) VALUES "
                "(GEN_ID(CANTARIRI_GEN, 1), 'W-" + tag + "-" + std::to_string(i) +
                "', (SELECT ID FROM ANIMALE WHERE IDGLOBAL = '" + animal +
                "'), (SELECT MIN(ID) FROM OPERATORI_AUTORIZATI), " + date + ", " + std::to_string(200 + aRandom() % 400) +
                ")");
  }
  // The picks are not split by side, so both workstations may edit the same animal in one round
  // and the runs have to settle it.
  for (int i = 0; i < 3; ++i)
    s.push_back("UPDATE ANIMALE SET OBSERVATII = '" + std::string(kNames[aRandom() % 8]) + " " + tag +
                "' WHERE IDGLOBAL = '" + pick(animals) + "'");
  if (!controls.empty())
    for (int i = 0; i < 3; ++i)
      s.push_back("UPDATE LACTATIEDETAILS SET CANTITATE = " + std::to_string(aRandom() % 4000) + ".25, CODPROBA = '" +
                  tag + "' WHERE IDGLOBAL = '" + pick(controls) + "'");
  aWs.Exec(s);
}

class SyncConvergence : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(SyncConvergence, WorkstationsAndServerEndWithTheSameRows) {
  const std::uint32_t seed = GetParam();
  SCOPED_TRACE("seed " + std::to_string(seed));
  TSyncWorld w([](const std::string& aTemplate) {
    TIB_Connection db;
    db.Path = aTemplate;
    db.Username = "SYSDBA";
    db.Password = "masterkey";
    db.Connect();
    bench::THerdGeneratorOptions options;
    options.animals = 40;
    options.bulls = 4;
    options.owners = 2;
    options.years = 2;
    bench::GenerateHerd(db, options);
    db.Disconnect();
  });
  auto a = w.Workstation("A");
  auto b = w.Workstation("B");
  std::mt19937 random(seed);
  for (int round = 1; round <= 3; ++round) {
    RandomChanges(*a, random, 1, round);
    RandomChanges(*b, random, 2, round);
    // Deletions on the server: a heat and a weighing of the farm.
    const auto heats = w.ServerColumn("SELECT IDGLOBAL FROM CALDURI ORDER BY ID");
    // An empty list would make the index a modulo by zero.
    if (!heats.empty())
      w.ServerExec({"DELETE FROM CALDURI WHERE IDGLOBAL = '" + heats[random() % heats.size()] + "'"});
    const auto weighings = w.ServerColumn("SELECT IDGLOBAL FROM CANTARIRI ORDER BY ID");
    if (!weighings.empty())
      w.ServerExec({"DELETE FROM CANTARIRI WHERE IDGLOBAL = '" + weighings[random() % weighings.size()] + "'"});
    for (auto* ws : {a.get(), b.get()}) {
      // A run can fail with an empty error and only a logged "Eroare" line, so both are checked.
      TRunResult r = ws->Run(w.info);
      ASSERT_TRUE(r.error.empty() && !r.HasPart("Eroare")) << "seed " << seed << "\n" << r.Dump();
    }
  }
  // Runs until a round changes nothing.
  int rounds = 0, version = -1;
  // Starting from -1 forces a first pass. If the version is 30 before a pass and 32 after it,
  // another pass follows; if that one leaves 32, the loop ends with rounds at 2.
  while (version != w.Server().CurrentVersion() && rounds < 8) {
    version = w.Server().CurrentVersion();
    for (auto* ws : {a.get(), b.get()}) {
      TRunResult r = ws->Run(w.info);
      ASSERT_TRUE(r.error.empty() && !r.HasPart("Eroare")) << "seed " << seed << "\n" << r.Dump();
    }
    ++rounds;
  }
  // Settling exactly on the eighth pass also fails here, because rounds is then 8.
  ASSERT_LT(rounds, 8) << "seed " << seed << ": the runs never settle";
  // Wrapping the server's database as a workstation lets Snapshot read it the same way as A and B.
  TWorkstation server(w.ServerDatabase(), "S");
  const auto onServer = Snapshot(server);
  const auto onA = Snapshot(*a);
  const auto onB = Snapshot(*b);
  EXPECT_EQ(Diff(onServer, onA), "") << "seed " << seed << " (server < , A >)";
  EXPECT_EQ(Diff(onServer, onB), "") << "seed " << seed << " (server < , B >)";
  // The changes of both sides are there.
  EXPECT_GT(onServer.at("CALDURI").size(), 10u);
  // Three rounds of three counties make 9, counted on the side that did not insert them.
  EXPECT_EQ(a->Value("SELECT COUNT(*) FROM JUDETE WHERE IDGLOBAL STARTING WITH 'J-2-'"), "9");
  EXPECT_EQ(b->Value("SELECT COUNT(*) FROM JUDETE WHERE IDGLOBAL STARTING WITH 'J-1-'"), "9");
}

INSTANTIATE_TEST_SUITE_P(Seeds, SyncConvergence, ::testing::Values(11u, 2026u, 777u));

}  // namespace
}  // namespace bovaris::synctest
