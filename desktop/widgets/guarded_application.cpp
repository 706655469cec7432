/*
 * Stops exceptions thrown while an event is delivered from unwinding into Qt's event loop, and
 * passes their text to one process-wide handler, or to the error stream when none is set or the
 * handler itself throws.
 */
#include "desktop/widgets/guarded_application.h"

#include <exception>
#include <iostream>

namespace bovaris {

namespace {

TEventErrorHandler& Handler() {
  static TEventErrorHandler handler;
  return handler;
}

void Report(const std::string& aText) {
  // A copy: the handler may replace itself while it shows the text.
  const TEventErrorHandler handler = Handler();
  if (!handler) {
    std::cerr << aText << std::endl;
    return;
  }
  try {
    handler(aText);
  } catch (const std::exception& e) {
    std::cerr << aText << "\n" << e.what() << std::endl;
  } catch (...) {
    std::cerr << aText << std::endl;
  }
}

}  // namespace

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* aReceiver, QEvent* aEvent) {
  try {
    return QApplication::notify(aReceiver, aEvent);
  } catch (const std::exception& e) {
    Report(e.what());
  } catch (...) {
    Report("Eroare necunoscuta!");
  }
  // False tells Qt the event was not handled; the loop then goes on.
  return false;
}

// The previous handler is returned so the caller can put it back later.
TEventErrorHandler SetEventErrorHandler(TEventErrorHandler aHandler) {
  TEventErrorHandler old = std::move(Handler());
  Handler() = std::move(aHandler);
  return old;
}

}  // namespace bovaris
