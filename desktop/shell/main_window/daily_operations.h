// The daily internal operations: once per calendar day (across runs and
// workstations, by the marker rows of INTERNAL_SEMAFOARE) matings old enough
// and still without a pregnancy check are presumed pregnant ("G"), and
// planned boosters more than 30 days past are deleted. Runs on its own
// thread and its own connection; every step goes to the internal-operations log.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "core/database/db_declarations.h"
#include "core/text/types.h"
#include "desktop/herd_data/module/options_snapshot.h"

namespace bovaris {

inline constexpr int kTagDaysNastere = 10016;
inline constexpr int kTagPrezumareGestatie = 10029;
inline constexpr int kTagDaysPrezumareGestatie = 10032;

// What the thread takes from the options and the session, copied on the
// main thread before it starts.
struct TInternalOperationsSettings {
  TDatabaseConnectionInfo connection;
  bool usePrezumareGestatie = false;  // IsUsePrezumareGestatie
  int termenNastere = 284;            // GetTermenNastere
  int nrDaysPrezumareGestatie = 75;   // GetNrDaysPrezumareGestatie
  int idOperator = 0;                 // the logged-in operator
};

TInternalOperationsSettings InternalOperationsSettingsFrom(const TOptionsSnapshot& aOptions, int aIDOperator);

// One line of the internal-operations log (kind 1 error, 2 information, 4 success).
using TInternalOperationsLog =
    std::function<void(int aTypeOf, const std::string& aFirst, const std::string& aSecond)>;
// The main window's corner notification (image, title, seconds, text).
using TInternalOperationsAlert =
    std::function<void(int aTypeOf, const std::string& aTitle, int aSeconds, const std::string& aMessage)>;

class TSyncronizeLogSQLITE;
// Writes into an internal-operations log component (each line is one SQLite
// transaction of the component, so the thread may write directly).
TInternalOperationsLog InternalOperationsLogOf(TSyncronizeLogSQLITE& aLog);

class TThreadInternalOperations {
 public:
  TThreadInternalOperations() = default;
  ~TThreadInternalOperations();
  TThreadInternalOperations(const TThreadInternalOperations&) = delete;
  TThreadInternalOperations& operator=(const TThreadInternalOperations&) = delete;

  void Setup(const TInternalOperationsSettings& aSettings) { fSettings = aSettings; }
  void SetLog(TInternalOperationsLog aLog) { fLog = std::move(aLog); }
  void SetAlert(TInternalOperationsAlert aAlert) { fAlert = std::move(aAlert); }
  // The local clock (tests set another day).
  std::function<TDateTime()> Clock = [] { return Now(); };

  void Start();
  void WaitFor();
  bool Finished() const { return fFinished; }
  void Execute();

  // Matings presumed / boosters deleted by the last run of each operation.
  int Prezumate() const { return fPrezumate; }
  int RapeluriSterse() const { return fRapeluriSterse; }

 private:
  void Log(int aTypeOf, const std::string& aFirst, const std::string& aSecond = {});
  void DoPrezumare(class TIB_Connection& aDb);
  void DoStergereRapeluri(class TIB_Connection& aDb);
  bool AlreadyDoneToday(class TIB_Connection& aDb, int aTypeOf);
  void WriteMarker(class TIB_Connection& aDb, int aTypeOf, const std::string& aOk, const std::string& aError);

  TInternalOperationsSettings fSettings;
  TInternalOperationsLog fLog;
  TInternalOperationsAlert fAlert;
  std::thread fThread;
  std::atomic<bool> fFinished{false};
  std::atomic<int> fPrezumate{0};
  std::atomic<int> fRapeluriSterse{0};
};

}  // namespace bovaris
