#include "core/logging/log_thread.h"

#include <chrono>
#include <iterator>

#include "core/logging/log_json.h"
#include "core/text/types.h"

namespace bovaris {

TTHREAD_LOGGING::TTHREAD_LOGGING() : fLOG_COMPONENT(std::make_unique<TLOG_COMPONENT>()) {
  fThread = std::thread([this] { Execute(); });
}

TTHREAD_LOGGING::~TTHREAD_LOGGING() {
  Terminate();
  WaitFor();
}

void TTHREAD_LOGGING::Terminate() {
  {
    std::lock_guard<std::mutex> lock(fSleepMutex);
    fTerminated = true;
  }
  fSleepWake.notify_all();
}

void TTHREAD_LOGGING::WaitFor() {
  if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id()) fThread.join();
}

void TTHREAD_LOGGING::Setup(const std::string& aINFO) {
  fLOG_COMPONENT->Setup(aINFO);
  {
    std::lock_guard<std::mutex> lock(fSleepMutex);
    fIsInitialized = true;
  }
  // A flush asked for before the setup can go ahead now.
  fSleepWake.notify_all();
}

void TTHREAD_LOGGING::Flush() {
  {
    std::lock_guard<std::mutex> lock(fSleepMutex);
    fFlushRequested = true;
  }
  fSleepWake.notify_all();
}

bool TTHREAD_LOGGING::FlushAndWait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock<std::mutex> lock(fSleepMutex);
  const auto done = [this] { return COUNT() == 0 || !fIsInitialized || fFinished; };
  while (!done()) {
    // Asked again each round: the thread ends a flush when it finds the queue
    // empty, and entries may have come in after that.
    fFlushRequested = true;
    fSleepWake.notify_all();
    if (fDrained.wait_until(lock, deadline) == std::cv_status::timeout) break;
  }
  return COUNT() == 0;
}

void TTHREAD_LOGGING::WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, int aIDGROUP,
                               const std::string& message) {
  std::string entry =
      logjson::BuildLogEntry(operationTYPEOF, static_cast<int>(infoTYPEOF), aIDGROUP, message);
  {
    std::lock_guard<std::mutex> lock(internalSection);
    workCollection.push_back(std::move(entry));
    fPending.fetch_add(1, std::memory_order_release);
  }
  if (fFlushRequested.load(std::memory_order_acquire)) {
    // Taking the thread's lock orders this entry before its next look at
    // the queue, so the wake-up cannot be missed.
    { std::lock_guard<std::mutex> lock(fSleepMutex); }
    fSleepWake.notify_all();
  }
}

void TTHREAD_LOGGING::WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF,
                               const std::string& message) {
  WriteLog(operationTYPEOF, infoTYPEOF, 0, message);
}

void TTHREAD_LOGGING::Execute() {
  while (!fTerminated) {
    if (fIsInitialized) {
      try {
        ProcessQueue();
      } catch (const std::exception& e) {
        try {
          ReportException(e.what());
        } catch (...) {
          // Not even the text file takes it; the entries were dropped all the same.
        }
      }
    }
    std::unique_lock<std::mutex> lock(fSleepMutex);
    if (fIsInitialized && COUNT() == 0) fFlushRequested = false;
    fDrained.notify_all();
    fSleepWake.wait_for(lock, kPollInterval, [this] {
      return fTerminated.load() || (fFlushRequested && fIsInitialized && COUNT() > 0);
    });
  }
  {
    std::lock_guard<std::mutex> lock(fSleepMutex);
    fFinished = true;
  }
  fDrained.notify_all();
}

void TTHREAD_LOGGING::ReportException(const std::string& message) {
  fLOG_COMPONENT->WriteTextError(FormatMsg("Exception on %S.Execute!", {kClassName}));
  fLOG_COMPONENT->WriteTextError(message);
}

void TTHREAD_LOGGING::ProcessQueue() {
  if (COUNT() == 0) return;
  std::vector<std::string> batch;
  {
    std::lock_guard<std::mutex> lock(internalSection);
    batch.swap(workCollection);
  }
  std::size_t next = 0;
  while (next < batch.size() && !fTerminated) {
    const std::string entry = std::move(batch[next]);
    ++next;
    bool failed = false;
    std::string error;
    try {
      const logjson::TLogEntry e = logjson::ParseLogEntry(entry);
      fLOG_COMPONENT->WriteLog(static_cast<TOPERATION_TYPEOF>(e.operationTYPEOF),
                               static_cast<TLOG_TYPEOF>(e.infoTYPEOF), static_cast<int>(e.idGroup),
                               e.message);
    } catch (const std::exception& ex) {
      failed = true;
      error = ex.what();
    } catch (...) {
      failed = true;
      error = "Unknown exception";
    }
    // The entry is consumed whatever happened: a bad entry costs itself only.
    fPending.fetch_sub(1, std::memory_order_release);
    if (failed) {
      try {
        ReportException(error);
      } catch (...) {
        // Not even the text file takes the report; go on with the next entry.
      }
    }
  }
  if (next < batch.size()) {
    // Told to stop midway: the rest goes back in front of the queue, in order.
    std::lock_guard<std::mutex> lock(internalSection);
    workCollection.insert(workCollection.begin(), std::make_move_iterator(batch.begin() + next),
                          std::make_move_iterator(batch.end()));
  }
}

}  // namespace bovaris
