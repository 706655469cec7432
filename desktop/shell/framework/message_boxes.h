// The desktop program's message boxes: confirmation, information, warning and
// error boxes (modal, on the main thread; a call from another thread waits
// for the main thread to show the box), a warning also written to
// "DebugLog.txt" and an error to "errorLog.txt".
#pragma once

#include <string>

#include "desktop/herd_data/module/shell_services.h"

class QWidget;

namespace bovaris {

enum class TMessageBoxKind { Confirm, ConfirmOrClose, Info, Warning, Error, Plain };

class TMessageBoxes : public IMessageBoxes {
 public:
  TMessageBoxes() = default;
  // Leaves the program's services and the text logs when installed.
  ~TMessageBoxes() override;
  TMessageBoxes(const TMessageBoxes&) = delete;
  TMessageBoxes& operator=(const TMessageBoxes&) = delete;

  int ShowConfirmMessage(const std::string& aText) override;
  int ShowConfirmOrCloseMessage(const std::string& aText) override;
  void ShowInfoMessage(const std::string& aText) override;
  void ShowWarningMessage(const std::string& aText) override;
  void ShowErrorMessage(const std::string& aText) override;
  void ShowPlainMessage(const std::string& aText) override;
  void WriteDebugLogFile(const std::string& aText) override;
  void WriteErrorLogFile(const std::string& aText) override;

  // Makes this object the program's message boxes and the text logs' failure
  // reporter (a failed log write is shown in a plain box).
  void Install();

 protected:
  // Shows one box (through the window layer's dialogs) and returns its result
  // (6 Yes, 7 No, 1 OK). On the main thread.
  virtual int ShowBox(TMessageBoxKind aKind, const std::string& aText);

 private:
  int ShowOnMainThread(TMessageBoxKind aKind, const std::string& aText);
  bool fInstalled = false;
};

// The program's message boxes (ShellServices().messages); without any the
// text goes to the standard error stream and a confirmation answers No.
int ShowConfirmMessage(const std::string& aText);
// Yes, No, or kMessageResultNone when the box is closed without an answer.
int ShowConfirmOrCloseMessage(const std::string& aText);
void ShowInfoMessage(const std::string& aText);
void ShowWarningMessage(const std::string& aText);
void ShowErrorMessage(const std::string& aText);
// The warning box only when aShow is set; the debug log always.
void LogWarningMessage(const std::string& aText, bool aShow);

}  // namespace bovaris
