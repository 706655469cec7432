/*
 * Shows messages as dialogs on the main thread, whichever thread asks, and logs warnings and
 * errors. The free functions forward to the object that Install put in ShellServices; without one,
 * the text goes to std::cerr, or to the debug log for LogWarningMessage. Inside TMessageBoxes the
 * Show methods pass through ShowOnMainThread to ShowBox.
 */
#include "desktop/shell/framework/message_boxes.h"

#include <QApplication>
#include <QThread>
#include <iostream>

#include "desktop/shell/main_window/text_logs.h"
#include "desktop/widgets/ui_dialogs.h"

namespace bovaris {

namespace {

QString Q(const std::string& aText) { return QString::fromStdString(aText); }

// Null when no window of the program is active; the box then has no parent.
QWidget* BoxParent() { return QApplication::activeWindow(); }

}  // namespace

int TMessageBoxes::ShowBox(TMessageBoxKind aKind, const std::string& aText) {
  TDialogKind kind = TDialogKind::Information;
  switch (aKind) {
    case TMessageBoxKind::ConfirmOrClose:
      // This kind has three outcomes, so it returns directly instead of sharing the yes or no of
      // ShowDialog below.
      switch (ShowQuestionOrClose(Q(aText), BoxParent())) {
        case TQuestionAnswer::Yes:
          return kMessageResultYes;
        case TQuestionAnswer::No:
          return kMessageResultNo;
        case TQuestionAnswer::Closed:
          return kMessageResultNone;
      }
      return kMessageResultNone;
    case TMessageBoxKind::Confirm:
      kind = TDialogKind::Confirmation;
      break;
    case TMessageBoxKind::Warning:
      kind = TDialogKind::Warning;
      break;
    case TMessageBoxKind::Error:
      kind = TDialogKind::Error;
      break;
    case TMessageBoxKind::Info:
    case TMessageBoxKind::Plain:
      kind = TDialogKind::Information;
      break;
  }
  const bool yes = ShowDialog(kind, Q(aText), BoxParent());
  // Only Confirm reports the answer; the remaining kinds return 1 however the box was closed.
  if (aKind == TMessageBoxKind::Confirm) return yes ? kMessageResultYes : kMessageResultNo;
  return 1;
}

int TMessageBoxes::ShowOnMainThread(TMessageBoxKind aKind, const std::string& aText) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    std::cerr << aText << std::endl;
    // With nobody to ask, a question counts as No or as closed, never as agreement.
    if (aKind == TMessageBoxKind::Confirm) return kMessageResultNo;
    return aKind == TMessageBoxKind::ConfirmOrClose ? kMessageResultNone : 1;
  }
  // Called directly here, because a blocking queued call to the thread's own event loop would
  // deadlock.
  if (QThread::currentThread() == app->thread()) return ShowBox(aKind, aText);
  int result = 0;
  // The caller waits until the box is closed, which keeps the captured references valid and the
  // result filled in. The main thread must therefore be processing events and not be waiting for
  // this caller.
  QMetaObject::invokeMethod(
      app, [&] { result = ShowBox(aKind, aText); }, Qt::BlockingQueuedConnection);
  return result;
}

int TMessageBoxes::ShowConfirmMessage(const std::string& aText) {
  return ShowOnMainThread(TMessageBoxKind::Confirm, aText);
}

int TMessageBoxes::ShowConfirmOrCloseMessage(const std::string& aText) {
  return ShowOnMainThread(TMessageBoxKind::ConfirmOrClose, aText);
}

void TMessageBoxes::ShowInfoMessage(const std::string& aText) {
  ShowOnMainThread(TMessageBoxKind::Info, aText);
}

void TMessageBoxes::ShowWarningMessage(const std::string& aText) {
  ShowOnMainThread(TMessageBoxKind::Warning, aText);
  // Written after the box returns, so the log line appears once the user has closed it.
  WriteDebugLogFile(aText);
}

void TMessageBoxes::ShowErrorMessage(const std::string& aText) {
  ShowOnMainThread(TMessageBoxKind::Error, aText);
  WriteErrorLogFile(aText);
}

void TMessageBoxes::ShowPlainMessage(const std::string& aText) {
  ShowOnMainThread(TMessageBoxKind::Plain, aText);
}

void TMessageBoxes::WriteDebugLogFile(const std::string& aText) { bovaris::WriteDebugLogFile(aText); }

void TMessageBoxes::WriteErrorLogFile(const std::string& aText) { bovaris::WriteErrorLogFile(aText); }

TMessageBoxes::~TMessageBoxes() {
  if (!fInstalled) return;
  SetTextLogFailureHandler(nullptr);
  // Another object may have been installed since, and its registration must stay.
  if (ShellServices().messages == this) {
    // Works on a copy of the whole set, so the other services are kept when it is stored back.
    TShellServices services = ShellServices();
    services.messages = nullptr;
    SetShellServices(services);
  }
}

void TMessageBoxes::Install() {
  fInstalled = true;
  TShellServices services = ShellServices();
  services.messages = this;
  SetShellServices(services);
  // Uses the plain box because it writes no log; a warning or error box would write to the log
  // again after the log had just failed.
  SetTextLogFailureHandler([this](const std::string& aText) { ShowPlainMessage(aText); });
}

int ShowConfirmMessage(const std::string& aText) {
  if (IMessageBoxes* boxes = ShellServices().messages) return boxes->ShowConfirmMessage(aText);
  std::cerr << aText << std::endl;
  // Without message boxes the question counts as refused.
  return kMessageResultNo;
}

int ShowConfirmOrCloseMessage(const std::string& aText) {
  if (IMessageBoxes* boxes = ShellServices().messages) return boxes->ShowConfirmOrCloseMessage(aText);
  std::cerr << aText << std::endl;
  return kMessageResultNone;
}

void ShowInfoMessage(const std::string& aText) {
  if (IMessageBoxes* boxes = ShellServices().messages)
    boxes->ShowInfoMessage(aText);
  else
    std::cerr << aText << std::endl;
}

void ShowWarningMessage(const std::string& aText) {
  if (IMessageBoxes* boxes = ShellServices().messages)
    boxes->ShowWarningMessage(aText);
  else
    std::cerr << aText << std::endl;
}

void ShowErrorMessage(const std::string& aText) {
  if (IMessageBoxes* boxes = ShellServices().messages)
    boxes->ShowErrorMessage(aText);
  else
    std::cerr << aText << std::endl;
}

void LogWarningMessage(const std::string& aText, bool aShow) {
  IMessageBoxes* boxes = ShellServices().messages;
  // A request to show without installed boxes falls through to the debug log below.
  if (aShow && boxes) {
    boxes->ShowWarningMessage(aText);  // the box and the debug log
    return;
  }
  if (boxes)
    boxes->WriteDebugLogFile(aText);
  else
    WriteDebugLogFile(aText);
}

}  // namespace bovaris
