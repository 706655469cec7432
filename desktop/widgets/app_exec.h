// A general program runner that tells its window the exit code.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

namespace bovaris {

enum class TsfShowType {
  sstHide,
  sstMinimize,
  sstRestore,
  sstShow,
  sstShowMaximized,
  sstShowMinimized,
  sstShowMinNoActive,
  sstShowNA,
  sstShowNoActivate,
  sstShowNormal,
};

// Posted to the parent window when a run started: lParam is the exit code.
class TAppExecDoneEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(32239);
  explicit TAppExecDoneEvent(std::uint32_t exitCode) : QEvent(kType), fExitCode(exitCode) {}
  int wParam() const { return 0; }
  std::uint32_t lParam() const { return fExitCode; }

 private:
  std::uint32_t fExitCode;
};

class TsfAppExec : public QObject {
 public:
  using TNotifyEvent = std::function<void(TsfAppExec& aSender)>;

  // The owner is the parent window when it is a top-level widget.
  explicit TsfAppExec(QObject* aOwner = nullptr);
  ~TsfAppExec() override = default;

  // Starts ApplicationName with the arguments of Parameters in StartDirectory.
  // Success: ResultCode -1, ExitCode read when Wait. Failure to start:
  // ResultCode = the system error code. Never throws for a failed start.
  void Execute();

  std::string ApplicationName;
  std::string Parameters;
  TsfShowType ShowType = TsfShowType::sstShowNormal;  // a spawned program has no window state here
  bool Wait = true;
  std::string StartDirectory;
  TNotifyEvent BeforeExecute;
  TNotifyEvent AfterExecute;

  int ResultCode() const { return FResultCode; }
  std::uint32_t ExitCode() const { return FExitCode; }
  QWidget* ParentForm() const { return FParentForm; }

 private:
  QPointer<QWidget> FParentForm;
  int FResultCode = 0;
  std::uint32_t FExitCode = 0;
};

}  // namespace bovaris
