// The message boxes the window layer shows (information, warning, plain
// error, yes/no question), through one replaceable handler so that tests
// and unattended runs answer them without a window.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace bovaris {

enum class TDialogKind { Information, Warning, Error, Confirmation };

// Returns true for Yes (questions) or OK.
using TDialogHandler = std::function<bool(TDialogKind, const QString&)>;

// Installs a handler (an empty one restores the message boxes); returns the
// previous one.
TDialogHandler SetDialogHandler(TDialogHandler handler);
bool ShowDialog(TDialogKind kind, const QString& text, QWidget* parent = nullptr);

// A yes/no question that may also be closed without an answer (Escape or the
// title bar); a handler answers it as a confirmation.
enum class TQuestionAnswer { Yes, No, Closed };
TQuestionAnswer ShowQuestionOrClose(const QString& text, QWidget* parent = nullptr);

}  // namespace bovaris
