// Holds the single-instance lock of the instance named on the command line
// and reports on standard output what reaches it: "first", "already",
// "other-user", "failed", then "raised" per raise request; a close request
// prints "closing" and ends the process. "--send <instance> <message>" sends
// one message to a running instance instead. "--stall <instance>" listens on
// the instance's socket without ever taking a connection, its listen queue
// full, prints "full" and waits to be killed.
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
  if (std::string(argv[1]) == "--stall" && argc == 3) {
    const std::string path = bovaris::SingleInstanceSocketPath(argv[2]);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ::unlink(path.c_str());
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(server, 0) != 0)
      return 6;
    ::chmod(path.c_str(), 0777);
    // Connections nobody takes, until the queue refuses more.
    for (int i = 0; i < 64; ++i) {
      const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 && errno == EAGAIN) break;
    }
    std::puts("full");
    std::fflush(stdout);
    for (;;) ::pause();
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
