// Platform operations of the update engine: running a program with its
// output captured, ending the processes of an executable, the Firebird root,
// and replacing an installed file (or a service's executable) by a newer one.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "update/services_tables.h"

namespace bovaris {

// Runs aExecutable with aParameters (split at blanks, double quotes group;
// no shell) in aWorkingFolder (the executable's folder when empty), standard
// output and error captured together. False when it cannot be started; then
// aExitCode and aOutput are not set. The exit code of a program ended by a
// signal is 128 + the signal.
// With aStandardInput the program reads that text on its standard input
// (else /dev/null): a way to hand it a secret that no command line shows.
bool RunProgramAndCaptureOutput(const std::string& aExecutable, const std::string& aParameters,
                                const std::string& aWorkingFolder, int& aExitCode, std::string& aOutput,
                                const std::string* aStandardInput = nullptr);

// The processes of this user (all of them for root) whose executable's file
// name equals aFileName, letter case ignored, or, when aFileName is a path,
// whose executable is that file; the calling process excluded.
std::vector<pid_t> FindProcessesByFileName(const std::string& aFileName);
// True when the process no longer runs (gone or a zombie).
bool IsProcessEnded(pid_t aPid);
// The paths of the local (AF_UNIX) sockets the process listens on.
std::vector<std::string> ListeningLocalSockets(pid_t aPid);

struct TProcessEndTimeouts {
  int closeWaitMs = 5000;  // after the close request
  int termWaitMs = 5000;   // after SIGTERM
  int killWaitMs = 2000;   // after SIGKILL
};

// Ends one process: the request "close" on each local socket it listens on
// (the desktop program's single-instance server), then SIGTERM, then
// SIGKILL, each followed by a wait. True when the process ended.
bool TerminateAndConfirm(pid_t aPid, const TProcessEndTimeouts& aTimeouts = {});
// "Invalid filename in KillProcessByFileName!" for an empty name. Ends the
// first process of that executable, or all of them one after the other,
// looking them up again each time; false at the first that survives.
bool KillProcessByFileName(const std::string& aFileName, bool aKillAll,
                           const TProcessEndTimeouts& aTimeouts = {});
// Every running desktop program ("Bovaris"); with a folder, those started
// from that installation's folder only.
bool KillBovarisProcesses(const std::string& aInstallFolder = {});
inline constexpr const char* kDesktopExecutableName = "Bovaris";

// The Firebird root the suite's programs use ($FIREBIRD, else the
// project's default root), with a trailing "/"; an empty one raises
// "Calea serverului Firebird nu a putut fi extrasa din registri!".
std::string GetFirebirdRootFolder();

// The installed file: the target itself, or for a service the executable of
// its configuration.
std::string ResolveTargetPath(const std::string& aTarget, TApplicationTYPEOF aKind);
std::string GetTargetDisplayName(const std::string& aTarget, TApplicationTYPEOF aKind);

// Replaces the installed file when aSource is newer (file versions; equal or
// older: logged, nothing replaced). Errors are logged ("Error in
// UpgradeApplication") and raised again.
void UpgradeApplication(const std::string& aTarget, const std::string& aSource, TApplicationTYPEOF aKind);
// The service this process runs as ("" when it is none). Its own unit is
// not stopped and started around the replacement of its executable (the
// stop would end the run that replaced it): the restart is kept and sent by
// IssuePendingOwnServiceRestart as one job that outlives this process's run.
void SetOwnServiceName(const std::string& aServiceName);
const std::string& OwnServiceName();
bool IsOwnServiceRestartPending();
// Sends the kept restart (once); true when one was sent.
bool IssuePendingOwnServiceRestart();

// Renames the installed file to "<path>.upgrade_old" (a previous old file is
// deleted first), copies aSource into place and, for a service, restarts it.
// When the copy fails the old file is put back under the installed name and
// "Copy failed for ..." is raised.
void ReplaceTargetFile(const std::string& aTarget, const std::string& aSource, TApplicationTYPEOF aKind);

}  // namespace bovaris
