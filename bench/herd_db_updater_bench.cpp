// The database updater on the generated herd: the whole safe upgrade of a
// version-800 farm database to 818 against a bare gbak backup and restore of
// the same file, and step 818 on a database at 817 that holds a month of
// management documents against the same bare round trip. Interleaved rounds
// (bare, ours, ...) after a warm-up; prints the seconds of the longest step
// and "ratio db_updater_800_818 X.XX", "ratio db_updater_818_month X.XX".
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "bench/herd_generator.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "db/fresh_farm_db.h"
#include "db_updater/dm_main.h"
#include "db_updater/upgrade_steps.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace bovaris;

// Sorts its own copy and needs at least one value; the three rounds below give the one at index 1.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Seconds(Clock::time_point aStart) {
  return std::chrono::duration<double>(Clock::now() - aStart).count();
}

// Runs gbak with the given arguments and waits for it to end. The pointers must stay valid during
// the call only, since the child process has its own copy of the memory.
void Gbak(std::initializer_list<const char*> aArgs) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (FILE* out = std::fopen("/dev/null", "w")) {
      ::dup2(fileno(out), 1);
      ::dup2(fileno(out), 2);
    }
    // execvp expects the program's name first and a null pointer last. It takes pointers to
    // non-const characters, hence the casts.
    std::vector<char*> argv{const_cast<char*>("gbak")};
    for (const char* a : aArgs) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    ::execvp("gbak", argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal, a nonzero exit code or the 127 of a failed exec all end here, so the time of a
  // failed run is never used.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("gbak failed");
}

// A bare backup and restore of the file.
double BareRoundTrip(const std::string& aDatabase, const std::string& aFolder) {
  const std::string backup = aFolder + "/bare.fbk", restored = aFolder + "/bare.fdb";
  const auto start = Clock::now();
  // The -g switch turns off garbage collection during the backup.
  Gbak({"-b", "-g", "-user", "SYSDBA", aDatabase.c_str(), backup.c_str()});
  // With -rep, a restored file left over from an earlier call is replaced instead of stopping the
  // restore.
  Gbak({"-c", "-rep", "-user", "SYSDBA", backup.c_str(), restored.c_str()});
  // Taken before the two files are deleted, so only gbak's work counts.
  const double seconds = Seconds(start);
  fs::remove(backup);
  fs::remove(restored);
  return seconds;
}

// A longestStep of 0 means that no finished step was seen in the log.
struct TRun {
  double seconds = 0;
  int longestStep = 0;
  double longestSeconds = 0;
};

// The safe upgrade of a fresh copy of the template in a folder of its own.
TRun SafeUpgrade(const std::string& aTemplate, const std::string& aFolder) {
  fs::remove_all(aFolder);
  fs::create_directories(aFolder);
  const std::string production = aFolder + "/BOVARIS.FDB";
  // The upgrade changes only this copy, so each round starts from the same template. The copying
  // is done before the clock starts.
  fs::copy_file(aTemplate, production);
  TdmMain dm;
  dm.OriginalConnection.SetDB_TYPEOF(dbFIREBIRD);
  dm.OriginalConnection.SetDB_DATABASE(production);
  dm.OriginalConnection.SetDB_USER("SYSDBA");
  dm.edDB_DATABASE = production;
  dm.edDB_USER = "SYSDBA";
  TRun run;
  std::map<int, Clock::time_point> started;
  dm.hooks.appendLogLine = [&](const std::string& aLine) {
    const auto at = aLine.find("/* Start update versiune ");
    if (at != std::string::npos) started[std::stoi(aLine.substr(at + 25, 3))] = Clock::now();
    const auto end = aLine.find("/* Sfarsit versiune ");
    if (end == std::string::npos) return;
    const int step = std::stoi(aLine.substr(end + 20, 3));
    // Relies on the step's start line having come before its end line.
    const double seconds = Seconds(started[step]);
    if (seconds > run.longestSeconds) {
      run.longestSeconds = seconds;
      run.longestStep = step;
    }
  };
  const auto start = Clock::now();
  dm.PerformSafeUpgrade();
  run.seconds = Seconds(start);
  // The updater leaves its result in errorCode. Throwing here keeps the time of a failed upgrade
  // out of the medians.
  if (dm.errorCode != kResultSuccess) throw std::runtime_error("the upgrade failed");
  return run;
}

// Runs one statement in a transaction of its own. The commit is reached only if the statement did
// not throw.
void Execute(TUniConnection& aConnection, const std::string& aSql) {
  std::unique_ptr<TUniTransaction> t = CreateUniTransaction(&aConnection);
  std::unique_ptr<TUniQuery> q = CreateUniQueryWithUpdate(t.get());
  StartUniTransaction(t.get(), true);
  // Must come before the text is set: the colons in an EXECUTE BLOCK mark its own variables and
  // must not be taken for query parameters.
  q->SetParamCheck(false);
  q->SQL().SetText(aSql);
  q->ExecSQL();
  CommitUniTransaction(t.get());
}

// A month of management documents: 20 goods and 3 services, 60 closed
// receipts of 4 lines, 300 closed consumptions of 3 lines (every tenth with a
// service bought on a receipt).
void AddAMonthOfDocuments(TUniConnection& aConnection) {
  Execute(aConnection, R"(EXECUTE BLOCK AS
  DECLARE I INTEGER = 0;
  DECLARE L INTEGER;
  DECLARE P INTEGER;
  DECLARE D DATE;
BEGIN
  WHILE (I < 23) DO BEGIN
    INSERT INTO PRODUCTS (ID, NAME, PRODUCT_TYPEOF, IDUM, IDVAT, VAT_PERCENT, VAT_LETTER, PRICE_TYPEOF, PRICE_WITH_VAT,
      PRICE_NO_VAT, DISCOUNT_TYPEOF, PRICE_DISCOUNTED_WITH_VAT, PRICE_DISCOUNTED_NO_VAT, IDUSER_CREATED)
    VALUES (2000 + :I, 'Produs ' || :I, IIF(:I < 20, 1, 2), 6, 1, 21, 'A', 1, 10, 8.26446, 0, 10, 8.26446, 1);
    I = I + 1;
  END
  I = 0;
  WHILE (I < 60) DO BEGIN
    D = DATE '2024-11-01' + MOD(:I, 30);
    INSERT INTO MANAGEMENT_INTRARI (ID, TYPEOF, IDDOCUMENT_TYPEOF, EXT_DOC_TYPEOF, EXT_DOC_DATE, EXT_DOC_NUMBER,
      INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED, EVENT_CLOSED)
    VALUES (:I + 1, 1, 1, 1, :D, 'F' || :I, :D, 'R' || :I, 1, CURRENT_TIMESTAMP);
    L = 0;
    WHILE (L < 4) DO BEGIN
      P = 2000 + IIF(:L = 3 AND MOD(:I, 10) = 0, 20 + MOD(:I, 3), MOD(:I * 4 + :L, 20));
      INSERT INTO MANAGEMENT_INTRARI_ITEMS (IDINTRARE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, SALE_IDVAT,
        SALE_VAT_PERCENT, SALE_VAT_LETTER, ACQ_IDVAT, ACQ_VAT_PERCENT, ACQ_VAT_LETTER, QTY_SCRIPTIC, QTY_FAPTIC,
        SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT, SALE_PRICE_NO_VAT, ACQ_PRICE_NO_VAT, IDUSER_CREATED)
      SELECT :I + 1, ID, NAME, PRODUCT_TYPEOF, 6, 1, 21, 'A', 1, 21, 'A', 100, 100, 1, 10, 8.26446, 7.5, 1
        FROM PRODUCTS WHERE ID = :P;
      L = L + 1;
    END
    I = I + 1;
  END
  I = 0;
  WHILE (I < 300) DO BEGIN
    D = DATE '2024-11-01' + MOD(:I, 30);
    INSERT INTO MANAGEMENT_IESIRI (ID, TYPEOF, IDDOCUMENT_TYPEOF, INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED,
      EVENT_CLOSED) VALUES (:I + 1, 32, 8, :D, 'C' || :I, 1, CURRENT_TIMESTAMP);
    L = 0;
    WHILE (L < 3) DO BEGIN
      P = 2000 + IIF(:L = 2 AND MOD(:I, 10) = 0, 20 + MOD(:I, 3), MOD(:I * 3 + :L, 20));
      INSERT INTO MANAGEMENT_IESIRI_ITEMS (IDIESIRE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, SALE_IDVAT,
        SALE_VAT_PERCENT, SALE_VAT_LETTER, QTY, SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT, SALE_PRICE_NO_VAT,
        IDUSER_CREATED)
      SELECT :I + 1, ID, NAME, PRODUCT_TYPEOF, 6, 1, 21, 'A', IIF(PRODUCT_TYPEOF = 2, 1, 5), 1, 10, 8.26446, 1
        FROM PRODUCTS WHERE ID = :P;
      L = L + 1;
    END
    I = I + 1;
  END
END)");
}

}  // namespace

int main() {
  try {
    ::setenv("FIREBIRD", BOVARIS_BENCH_FIREBIRD_ROOT, 1);
    testing::TempDir root("db_updater_bench");
    const std::string at800 = root.File("herd_800.fdb");
    // The herd is generated into a copy, so the version-800 database itself stays as it was.
    fs::copy_file(BOVARIS_VERSION_800_DB, at800);
    {
      TIB_Connection db;
      db.Path = at800;
      db.Username = "SYSDBA";
      db.Connect();
      const bench::THerdSummary herd = bench::GenerateHerd(db);
      std::printf("herd: %d animals, %lld events\n", herd.animals, static_cast<long long>(herd.events));
      // The file is copied next, so the connection is closed first to have all of its pages on
      // disk.
      db.Disconnect();
    }

    // The same herd at 817 with a month of management documents.
    const std::string at817 = root.File("herd_817.fdb");
    // Copied after the herd is in place, so both cases hold the same animals and events.
    fs::copy_file(at800, at817);
    {
      TdmMain dm;
      dm.OriginalConnection.SetDB_TYPEOF(dbFIREBIRD);
      dm.OriginalConnection.SetDB_DATABASE(at817);
      dm.OriginalConnection.SetDB_USER("SYSDBA");
      dm.upgradeDatabaseName = at817;
      // Dropping the last step before the update leaves the file at 817, with step 818 still to be
      // done by the timed upgrade.
      dm.steps.pop_back();
      dm.UpdateStructure();
      dm.ConnectToDatabaseOriginal();
      Execute(dm.dbSource(), "UPDATE HOME SET UPDATEPROGRESS = 0");
      AddAMonthOfDocuments(dm.dbSource());
      // From here on the file is copied and backed up as a whole, so no connection may still be
      // writing to it.
      dm.dbSource().Disconnect();
    }

    // Both sides start from the same database file: gbak only reads it, and the upgrade works on a
    // copy.
    struct TCase {
      const char* name;
      std::string database;
      std::vector<double> bare, ours;
      TRun longest;
    };
    std::vector<TCase> cases = {{"db_updater_800_818", at800, {}, {}, {}},
                                {"db_updater_818_month", at817, {}, {}, {}}};
    for (TCase& c : cases) {
      // One untimed pass of each side warms the caches; both results are dropped.
      BareRoundTrip(c.database, root.Path());
      SafeUpgrade(c.database, root.File("run"));
      for (int i = 0; i < 3; ++i) {
        c.bare.push_back(BareRoundTrip(c.database, root.Path()));
        // Every run reuses the folder "run", which SafeUpgrade empties first, so at most one
        // upgraded copy is on disk at a time.
        const TRun run = SafeUpgrade(c.database, root.File("run"));
        c.ours.push_back(run.seconds);
        // Keeps the slowest single step of the three runs, not a median: steps of 4.1, 4.5 and 4.2
        // s leave the 4.5 s one.
        if (run.longestSeconds > c.longest.longestSeconds) c.longest = run;
      }
      // The size printed is that of the database before the upgrade, since the upgrade never
      // touches this file.
      std::printf(
          "%s: %lld bytes, gbak backup and restore median %.3f s, safe upgrade median %.3f s, longest step "
          "%d "
          "%.3f s\n",
          c.name, static_cast<long long>(fs::file_size(c.database)), Median(c.bare), Median(c.ours),
          c.longest.longestStep, c.longest.longestSeconds);
    }
    // Printed only once both cases have finished, so a failure in the second leaves no ratio line
    // for the first either.
    for (const TCase& c : cases) std::printf("ratio %s %.2f\n", c.name, Median(c.ours) / Median(c.bare));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
