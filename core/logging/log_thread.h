// TTHREAD_LOGGING: the worker that drains a queue of JSON log entries into
// its writer once a second, or at once while a flush is asked for. Producers
// only append to the queue.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/logging/log_types.h"
#include "core/logging/log_writer.h"

namespace bovaris {

class TTHREAD_LOGGING {
 public:
  // Starts the thread at once; idle until Setup.
  TTHREAD_LOGGING();
  // Stops the thread (terminate and wait), then frees the queue and the writer.
  ~TTHREAD_LOGGING();
  TTHREAD_LOGGING(const TTHREAD_LOGGING&) = delete;
  TTHREAD_LOGGING& operator=(const TTHREAD_LOGGING&) = delete;

  // Sets up the writer with the settings text, then starts draining.
  void Setup(const std::string& aINFO);

  void WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, int aIDGROUP,
                const std::string& message);
  void WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, const std::string& message);

  int GetNextIDGROUP() { return fLOG_COMPONENT->GetNextIDGROUP(); }

  // Entries queued and not yet written (those of a drain in progress included).
  std::size_t COUNT() const { return fPending.load(std::memory_order_acquire); }
  TLOG_COMPONENT& LOG_COMPONENT() { return *fLOG_COMPONENT; }
  bool IsInitialized() const { return fIsInitialized.load(); }
  // The thread's loop has ended.
  bool IsFinished() const { return fFinished.load(); }

  // Wakes the thread and keeps it draining without its pause until the queue
  // is empty (entries queued meanwhile included); then it waits as before.
  void Flush();
  // Asks for a flush and waits until the queue is empty, the thread cannot
  // write it (not set up, or ended) or the time is up. True when empty.
  bool FlushAndWait(std::chrono::milliseconds limit);

  void Terminate();
  void WaitFor();

  static constexpr std::chrono::milliseconds kPollInterval{1000};

  static constexpr const char* kClassName = "TTHREAD_LOGGING";

 protected:
  void Execute();
  // Writes the waiting entries in queue order; producers are not held while
  // the writer works.
  void ProcessQueue();

 private:
  void ReportException(const std::string& message);

  std::unique_ptr<TLOG_COMPONENT> fLOG_COMPONENT;
  std::vector<std::string> workCollection;
  std::mutex internalSection;
  std::atomic<std::size_t> fPending{0};
  std::atomic<bool> fIsInitialized{false};
  std::atomic<bool> fTerminated{false};
  std::atomic<bool> fFinished{false};
  // Guarded by fSleepMutex: the thread's pause and the flush hand-shake.
  std::mutex fSleepMutex;
  std::condition_variable fSleepWake;
  std::condition_variable fDrained;
  std::atomic<bool> fFlushRequested{false};
  std::thread fThread;
};

}  // namespace bovaris
