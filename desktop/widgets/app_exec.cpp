/*
 * Starts another program and reports the outcome. Execute spawns it, waits for its exit code or
 * leaves the reaping to a thread, and posts the code to the parent window if the start succeeded.
 */
#include "desktop/widgets/app_exec.h"

#include <QCoreApplication>
#include <thread>

#include "core/settings/program_runners.h"

namespace bovaris {

TsfAppExec::TsfAppExec(QObject* aOwner) : QObject(aOwner) {
  auto* widget = qobject_cast<QWidget*>(aOwner);
  if (widget && widget->isWindow()) FParentForm = widget;
}

void TsfAppExec::Execute() {
  // Called before the arguments are built, so the handler can still change the program, its
  // parameters or Wait.
  if (BeforeExecute) BeforeExecute(*this);
  std::vector<std::string> args = {ApplicationName};
  for (auto& a : SplitCommandLine(Parameters)) args.push_back(std::move(a));
  const SpawnResult started =
      ApplicationName.empty() ? SpawnResult{ENOENT, -1} : SpawnProgram(args, StartDirectory, false);
  if (started.error == 0) {
    FResultCode = -1;
    if (Wait) {
      int status = 0;
      FExitCode = WaitForProgram(started.pid, status) ? ProgramExitCode(status) : 0;
    } else {
      // Nobody waits: reap the process when it ends.
      const pid_t pid = started.pid;
      // The thread gets a copy of the pid and not this object, which may be gone by then.
      std::thread([pid] {
        int status = 0;
        WaitForProgram(pid, status);
      }).detach();
    }
    if (FParentForm) QCoreApplication::postEvent(FParentForm, new TAppExecDoneEvent(FExitCode));
  } else {
    FResultCode = started.error;
  }
  if (AfterExecute) AfterExecute(*this);
}

}  // namespace bovaris
