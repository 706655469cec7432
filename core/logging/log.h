// TLOG: the process-wide logging facade. A log call only queues a small JSON
// text; the logging thread writes it to the program's SQLite log.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/logging/log_thread.h"
#include "core/logging/log_types.h"
#include "core/logging/log_writer.h"

namespace bovaris {

class TLOG {
 public:
  // Creates and starts the logging thread.
  TLOG();
  // Waits until the queue is written (or the thread cannot write it any
  // more), then stops the thread.
  ~TLOG();
  TLOG(const TLOG&) = delete;
  TLOG& operator=(const TLOG&) = delete;

  // The process-wide instance, created on first use and freed at exit.
  static TLOG& GetInstance();

  void SetupPROGRAM_INFO(const std::string& aPROGRAM_NAME, const std::string& aPROGRAM_VERSION,
                         int aPROGRAM_IDINSTANCE);
  // "Acest log a fost deja initializat!" on a second call.
  void Setup(std::uint8_t aLOG_COMPONENT);
  bool IsInitialized() const { return fIsInitialized; }

  // "log neinitializat!" before Setup.
  void WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, const std::string& message);

  void WriteErrorLog(TOPERATION_TYPEOF operationTYPEOF, const std::string& message);
  void WriteErrorLog(const std::string& message) { WriteErrorLog(1, message); }
  void WriteInfoLog(TOPERATION_TYPEOF operationTYPEOF, const std::string& message);
  void WriteInfoLog(const std::string& message) { WriteInfoLog(1, message); }
  void WriteWarningLog(TOPERATION_TYPEOF operationTYPEOF, const std::string& message);
  void WriteWarningLog(const std::string& message) { WriteWarningLog(1, message); }
  void WriteSuccesLog(TOPERATION_TYPEOF operationTYPEOF, const std::string& message);
  void WriteSuccesLog(const std::string& message) { WriteSuccesLog(1, message); }
  void WriteDebugInfoLog(TOPERATION_TYPEOF operationTYPEOF, const std::string& message);
  void WriteDebugInfoLog(const std::string& message) { WriteDebugInfoLog(1, message); }

  // One information entry "ParamStr(%d)=%s" per command-line parameter, the
  // program path first; secret values are written as "***". The parameters
  // are those of GetCommandLine (settings_singletons.h), so they can be injected.
  void WriteParamStrLog();
  void WriteParamStrLog(const std::vector<std::string>& args);

  const std::string& PROGRAM_NAME() const { return fPROGRAM_NAME; }
  const std::string& PROGRAM_VERSION() const { return fPROGRAM_VERSION; }
  int PROGRAM_IDINSTANCE() const { return fPROGRAM_IDINSTANCE; }
  std::size_t COUNT() const { return threadLOG ? threadLOG->COUNT() : 0; }
  TLOG_COMPONENT* LOG_COMPONENT() { return threadLOG ? &threadLOG->LOG_COMPONENT() : nullptr; }
  TTHREAD_LOGGING* ThreadLOG() { return threadLOG.get(); }

 private:
  std::unique_ptr<TTHREAD_LOGGING> threadLOG;
  std::atomic<bool> fIsInitialized{false};
  std::string fPROGRAM_NAME;
  std::string fPROGRAM_VERSION;
  int fPROGRAM_IDINSTANCE = 1;
};

}  // namespace bovaris
