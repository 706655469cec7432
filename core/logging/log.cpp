/*
 * Passes log calls from the whole program to one logging thread that the TLOG object owns. The
 * calls must come in order: SetupPROGRAM_INFO, then Setup, then the Write routines, which all end
 * in WriteLog and raise until Setup has succeeded. Destruction drains the queue before it stops
 * the thread.
 */
#include "core/logging/log.h"

#include "core/logging/log_secrets.h"
#include "core/text/command_line.h"
#include "core/text/types.h"

namespace bovaris {

TLOG::TLOG() : threadLOG(std::make_unique<TTHREAD_LOGGING>()) {}

TLOG::~TLOG() {
  if (!threadLOG) return;
  // The wait ends when everything queued is written, or when nothing can
  // write it any more (thread not set up or ended).
  try {
    while (!threadLOG->FlushAndWait(TTHREAD_LOGGING::kPollInterval) && threadLOG->IsInitialized() &&
           !threadLOG->IsFinished()) {
    }
  } catch (...) {
  }
  // Terminate comes only after the drain above, and WaitFor must return before the thread object
  // is freed, as the thread may still be using it.
  threadLOG->Terminate();
  threadLOG->WaitFor();
  threadLOG.reset();
}

TLOG& TLOG::GetInstance() {
  // A function-local static is built once even when several threads make the first call together.
  static TLOG instance;
  return instance;
}

void TLOG::SetupPROGRAM_INFO(const std::string& aPROGRAM_NAME, const std::string& aPROGRAM_VERSION,
                             int aPROGRAM_IDINSTANCE) {
  fPROGRAM_NAME = aPROGRAM_NAME;
  fPROGRAM_VERSION = aPROGRAM_VERSION;
  fPROGRAM_IDINSTANCE = aPROGRAM_IDINSTANCE;
}

void TLOG::Setup(std::uint8_t aLOG_COMPONENT) {
  if (fIsInitialized) RaiseError("Acest log a fost deja initializat!");
  // The program fields are read here, once, so a later SetupPROGRAM_INFO does not alter the
  // settings already handed over.
  threadLOG->Setup(GetLOG_SETUP_INFO(aLOG_COMPONENT, fPROGRAM_NAME, fPROGRAM_VERSION, fPROGRAM_IDINSTANCE));
  // Set last, so that if the thread's Setup throws, the log still counts as not initialized.
  fIsInitialized = true;
}

void TLOG::WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, const std::string& message) {
  if (!fIsInitialized) RaiseError("log neinitializat!");
  threadLOG->WriteLog(operationTYPEOF, infoTYPEOF, 0, message);
}

void TLOG::WriteErrorLog(TOPERATION_TYPEOF operationTYPEOF, const std::string& message) {
  WriteLog(operationTYPEOF, TLOG_TYPEOF::eError, message);
}

void TLOG::WriteInfoLog(TOPERATION_TYPEOF operationTYPEOF, const std::string& message) {
  WriteLog(operationTYPEOF, TLOG_TYPEOF::eInformation, message);
}

void TLOG::WriteWarningLog(TOPERATION_TYPEOF operationTYPEOF, const std::string& message) {
  WriteLog(operationTYPEOF, TLOG_TYPEOF::eWarning, message);
}

void TLOG::WriteSuccesLog(TOPERATION_TYPEOF operationTYPEOF, const std::string& message) {
  WriteLog(operationTYPEOF, TLOG_TYPEOF::eSucces, message);
}

void TLOG::WriteDebugInfoLog(TOPERATION_TYPEOF operationTYPEOF, const std::string& message) {
  WriteLog(operationTYPEOF, TLOG_TYPEOF::eDebugInformation, message);
}

void TLOG::WriteParamStrLog() { WriteParamStrLog(GetCommandLine()); }

// The masking needs the whole list, not just one argument, because a secret's name hides what
// follows it: for {"app", "db_pass", "x"} the last entry is "ParamStr(2)=***".
void TLOG::WriteParamStrLog(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i)
    WriteInfoLog(FormatMsg("ParamStr(%d)=%s", {std::to_string(i), MaskSecretArgument(args, i)}));
}

}  // namespace bovaris
