// The program's application object. An exception thrown while an event is
// delivered (a click, a key, a timer, a queued call) ends in one handler and
// the program goes on; Qt itself would end the process.
#pragma once

#include <QApplication>
#include <functional>
#include <string>

namespace bovaris {

class TGuardedApplication : public QApplication {
 public:
  TGuardedApplication(int& argc, char** argv);
  bool notify(QObject* aReceiver, QEvent* aEvent) override;
};

// Gets the text of every exception an event handler let through; returns the
// handler it replaces. Without one the text goes to the standard error stream.
using TEventErrorHandler = std::function<void(const std::string&)>;
TEventErrorHandler SetEventErrorHandler(TEventErrorHandler aHandler);

}  // namespace bovaris
