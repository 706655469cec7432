// Recording doubles of the progress box, the download window, the message
// boxes and the application control for the data-exchange tests.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/ftp/ftp_window.h"

namespace bovaris::testing {

// Each step is stored as "operation|message", so a test can compare a whole sequence as plain
// strings. Gauge values are dropped.
class TRecordingProgress : public IFtpMasterProgress {
 public:
  // Clears the flag of an earlier close, so closed reflects the latest show or close.
  void ShowProgress() override { closed = false; }
  void SetStep(const std::string& aOperation, const std::string& aMessage) override {
    steps.push_back(aOperation + "|" + aMessage);
  }
  void SetGauge(std::int64_t, std::int64_t) override {}
  void CloseProgress() override { closed = true; }
  std::vector<std::string> steps;
  bool closed = false;
};

class TRecordingDownloadView : public IDownloadView {
 public:
  void Show(const std::string& aOperation, const std::string&) override { shown.push_back(aOperation); }
  void SetProgress(std::int64_t aDone, std::int64_t) override { lastDone = aDone; }
  void Hide() override { ++hidden; }
  // Plays the user who aborts during a transfer: the flag is raised only after SetProgress has
  // reported more than 0, not before the first data. Show and Hide leave lastDone as it is.
  void ProcessMessages() override {
    if (abortTarget && lastDone > 0) *abortTarget = true;
  }
  std::vector<std::string> shown;
  int hidden = 0;
  std::int64_t lastDone = 0;
  // Not owned, so it must outlive its use here. Null means that no abort is simulated.
  std::atomic<bool>* abortTarget = nullptr;
};

class TRecordingMessages : public IMessageBoxes {
 public:
  // Answers yes without waiting, so code that asks for confirmation goes on.
  int ShowConfirmMessage(const std::string& t) override {
    boxes.push_back("confirm:" + t);
    return kMessageResultYes;
  }
  void ShowInfoMessage(const std::string& t) override { boxes.push_back("info:" + t); }
  void ShowWarningMessage(const std::string& t) override { boxes.push_back("warning:" + t); }
  void ShowErrorMessage(const std::string& t) override { boxes.push_back("error:" + t); }
  void ShowPlainMessage(const std::string& t) override { boxes.push_back("plain:" + t); }
  void WriteDebugLogFile(const std::string&) override {}
  void WriteErrorLogFile(const std::string&) override {}
  std::string Last() const { return boxes.empty() ? std::string() : boxes.back(); }
  // All kinds share one list, with the kind as prefix, so the order between different boxes can be
  // checked too.
  std::vector<std::string> boxes;
};

// Terminate only records the request, and the test process keeps running.
class TRecordingApplication : public IApplicationControl {
 public:
  void Terminate() override { terminated = true; }
  bool IsTerminateRequested() override { return terminated; }
  bool terminated = false;
};

}  // namespace bovaris::testing
