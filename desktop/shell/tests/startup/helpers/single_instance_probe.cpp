// Holds the single-instance lock of the instance named on the command line
// and reports on standard output what reaches it: "first", "already",
// "other-user", "failed", then "raised" per raise request; a close request
// prints "closing" and ends the process. "--send <instance> <message>" sends
// one message to a running instance instead.
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "desktop/shell/startup/single_instance.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  if (std::string(argv[1]) == "--send" && argc == 4) {
    // Sends one message to a running instance: "accepted" or "refused".
    std::puts(bovaris::SendInstanceMessage(argv[2], argv[3]) ? "accepted" : "refused");
    return 0;
  }
  bovaris::TSingleInstanceGuard guard(argv[1]);
  switch (guard.Acquire()) {
    case bovaris::TInstanceState::First:
      std::puts("first");
      break;
    case bovaris::TInstanceState::AlreadyRunning:
      std::puts("already");
      std::puts(guard.SendRaiseToRunning() ? "sent" : "not-sent");
      return 3;
    case bovaris::TInstanceState::OtherUser:
      std::puts("other-user");
      return 4;
    case bovaris::TInstanceState::Failed:
      std::puts("failed");
      return 5;
  }
  std::fflush(stdout);
  QObject::connect(&guard, &bovaris::TSingleInstanceGuard::raiseRequested, [] {
    std::puts("raised");
    std::fflush(stdout);
  });
  QObject::connect(&guard, &bovaris::TSingleInstanceGuard::closeRequested, [&] {
    std::puts("closing");
    std::fflush(stdout);
    app.quit();
  });
  return app.exec();
}
