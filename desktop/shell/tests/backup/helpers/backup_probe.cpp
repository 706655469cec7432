// Runs one backup of the farm database, for the tests that kill it midway:
//   backup_probe manual <database> <target .gbk>
//   backup_probe automatic <database> <backup folder> <seconds after 2025-03-07 09:00:00>
// The embedded engine as SYSDBA. Prints "done" when the run has finished
// (backed up, archived and recorded) and ends with 0; anything else ends with 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text/types.h"
#include "desktop/shell/backup/backup.h"

namespace {

class TSilentMemo : public bovaris::IBackupMemo {
 public:
  void Clear() override {}
  void AddLine(const std::string&) override {}
  void AppendToLastLine(const std::string&) override {}
  void ProcessMessages() override {}
};

class TSilentView : public bovaris::IAutomaticBackupView {
 public:
  void ShowProgress() override {}
  void SignalProgress() override {}
  void SignalZip() override {}
  void SignalInsertDatabase() override {}
  void CloseProgress() override {}
  void SignalFinish() override {}
};

}  // namespace

int main(int argc, char** argv) {
  using namespace bovaris;
  if (argc < 4) return 2;
  const std::string kind = argv[1];
  TDatabaseConnectionInfo connection;
  connection.mDatabasePath = argv[2];
  connection.mFirebirdUser = "SYSDBA";
  connection.mFirebirdPass = "masterkey";
  connection.mTypeOfDatabase = 2;
  bool done = false;
  if (kind == "manual") {
    TSilentMemo memo;
    const TManualBackupResult r = RunManualBackup(connection, argv[3], memo);
    done = r.ok;
    if (!done) std::fprintf(stderr, "%s\n", r.message.c_str());
  } else if (kind == "automatic" && argc == 5) {
    TSilentView view;
    TThreadAutomaticBackup run({connection, argv[3]}, view);
    const int seconds = std::atoi(argv[4]);
    run.ServerDate = [seconds] { return EncodeDateTime(2025, 3, 7, 9, seconds / 60, seconds % 60); };
    run.Execute();
    done = run.Outcome() == TAutomaticBackupOutcome::Done;
    if (!done) std::fprintf(stderr, "%s\n", run.LastError().c_str());
  } else {
    return 2;
  }
  if (done) std::puts("done");
  return done ? 0 : 1;
}
