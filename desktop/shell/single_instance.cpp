/*
 * An exclusive flock on a per-instance lock file decides which process counts as the first, and a
 * local socket beside it lets later starts talk to that process. Acquire takes the lock and then
 * listens; a start that finds the lock held can use SendRaiseToRunning, which sends one text line
 * and waits for the answer. On the listening side OnNewConnection notes who the peer is, and
 * OnMessage cuts the bytes into lines, answers them and emits the signals. The lock must be held
 * before the socket path is cleared, since that path may belong to a live server.
 */
#include "desktop/shell/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/text/data_root.h"

namespace bovaris {

namespace {

namespace fs = std::filesystem;

}  // namespace

std::string SingleInstanceFolder() { return ResolveLockFolder(); }

// Bytes other than letters, digits, '_', '-' and '.' become '_', so the result stays a single file
// name: "farm 1/a" gives "Bovarisfarm_1_a". An empty instance gives plain "Bovaris".
std::string SingleInstanceName(const std::string& aInstance) {
  std::string name = "Bovaris";
  for (char c : aInstance) {
    const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    name += plain ? c : '_';
  }
  return name;
}

std::string SingleInstanceLockPath(const std::string& aInstance) {
  return (fs::path(SingleInstanceFolder()) / (SingleInstanceName(aInstance) + ".lock")).string();
}

std::string SingleInstanceSocketPath(const std::string& aInstance) {
  return (fs::path(SingleInstanceFolder()) / (SingleInstanceName(aInstance) + ".sock")).string();
}

std::string TSingleInstanceGuard::AlreadyRunningText() {
  return "Aplicatia Bovaris este deja lansata in sesiunea curenta si va fi activata instanta deja lansata!";
}

std::string TSingleInstanceGuard::OtherUserText() {
  return "Aplicatia Bovaris este lansata in alta sesiune a Windows-ului de catre alt utilizator!\r"
         "Pentru siguranta datelor aplicatia nu va fi lansata.";
}

TSingleInstanceGuard::TSingleInstanceGuard(const std::string& aInstance, QObject* aParent)
    : QObject(aParent),
      fInstance(aInstance),
      fLockPath(SingleInstanceLockPath(aInstance)),
      fSocketPath(SingleInstanceSocketPath(aInstance)) {}

TSingleInstanceGuard::~TSingleInstanceGuard() { Release(); }

TInstanceState TSingleInstanceGuard::Acquire() {
  // flock treats a second open of the same file as a rival even within one process, so a lock kept
  // from an earlier Acquire would make this call report AlreadyRunning.
  Release();
  fError.clear();
  // Readable by all, so another user's second start can see who holds it.
  const int fd = ::open(fLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    // errno is copied first because the stat below can overwrite it.
    const int err = errno;
    fError = std::strerror(err);
    struct stat st {};
    if ((err == EACCES || err == EPERM) && ::stat(fLockPath.c_str(), &st) == 0 && st.st_uid != ::getuid())
      return fState = TInstanceState::OtherUser;
    return fState = TInstanceState::Failed;
  }
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; the owner of the
  // file then tells OtherUser from AlreadyRunning.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    struct stat st {};
    const bool other = ::fstat(fd, &st) == 0 && st.st_uid != ::getuid();
    ::close(fd);
    if (err == EWOULDBLOCK)
      return fState = other ? TInstanceState::OtherUser : TInstanceState::AlreadyRunning;
    fError = std::strerror(err);
    return fState = TInstanceState::Failed;
  }
  // The descriptor stays open until Release, because closing it drops the lock. The kernel does
  // the same when the process dies.
  fLockFd = fd;
  // The lock is ours: a socket left by a crashed run can go.
  QLocalServer::removeServer(QString::fromStdString(fSocketPath));
  fServer = new QLocalServer(this);
  // The options must be set before listen to take effect on the socket.
  fServer->setSocketOptions(QLocalServer::UserAccessOption | QLocalServer::OtherAccessOption);
  // A failed listen only leaves its text in fError; the state is still First, because the lock
  // alone decides that.
  if (!fServer->listen(QString::fromStdString(fSocketPath))) fError = fServer->errorString().toStdString();
  connect(fServer, &QLocalServer::newConnection, this, &TSingleInstanceGuard::OnNewConnection);
  return fState = TInstanceState::First;
}

void TSingleInstanceGuard::Release() {
  if (fServer) {
    fServer->close();
    delete fServer;
    fServer = nullptr;
  }
  if (fLockFd >= 0) {
    ::flock(fLockFd, LOCK_UN);
    ::close(fLockFd);
    fLockFd = -1;
  }
}

bool TSingleInstanceGuard::SendRaiseToRunning(int aTimeoutMs) {
  return SendInstanceMessage(fInstance, kBovarisMessage, aTimeoutMs);
}

void TSingleInstanceGuard::OnNewConnection() {
  while (QLocalSocket* socket = fServer->nextPendingConnection()) {
    // Who is on the other side, read while the connection is there.
    socket->setProperty("trusted", PeerIsSameUserOrRoot(static_cast<int>(socket->socketDescriptor())));
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      socket->setProperty("finished", true);
      OnMessage(socket);
      socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnMessage(socket); });
    connect(socket, &QLocalSocket::readChannelFinished, this, [this, socket] {
      socket->setProperty("finished", true);
      OnMessage(socket);
    });
    // Bytes that arrived before readyRead was connected may raise no further signal, so they are
    // read here.
    if (socket->bytesAvailable() > 0) OnMessage(socket);
  }
}

// Runs on new data, on end of input and on disconnect, so the unfinished tail is kept on the
// socket between calls. If "close\nab" arrives, "close" is handled now and "ab" waits for its line
// break or for the end of input.
void TSingleInstanceGuard::OnMessage(QLocalSocket* aSocket) {
  // A message ends with a line break, or with the end of what the peer sends.
  QByteArray pending = aSocket->property("pending").toByteArray();
  if (aSocket->isReadable()) pending += aSocket->readAll();
  std::vector<std::string> messages;
  qsizetype end;
  while ((end = pending.indexOf('\n')) >= 0) {
    messages.push_back(pending.left(end).trimmed().toStdString());
    pending.remove(0, end + 1);
  }
  const bool finished = aSocket->property("finished").toBool();
  if (!pending.trimmed().isEmpty() && finished) {
    messages.push_back(pending.trimmed().toStdString());
    pending.clear();
  }
  // Stored before the signals go out, so a nested call for this socket does not handle the same
  // lines again.
  aSocket->setProperty("pending", pending);
  // A peer that already ended its side gets no answer.
  auto reply = [aSocket](const char* aText) {
    if (aSocket->state() != QLocalSocket::ConnectedState) return;
    aSocket->write(aText);
    aSocket->flush();
  };
  for (const std::string& message : messages) {
    if (message == kBovarisMessage) {
      reply("OK\n");
      emit raiseRequested();
    } else if ((message == kCloseBovarisMessage || message == "close") &&
               aSocket->property("trusted").toBool()) {
      reply("OK\n");
      emit closeRequested();
    } else {
      reply("REFUSED\n");
    }
  }
}

// Each of the three waits gets the full timeout, so 500 ms can add up to about 1500 ms. False
// covers no listener, no answer in time and any answer other than "OK".
bool SendInstanceMessage(const std::string& aInstance, const std::string& aMessage, int aTimeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(SingleInstanceSocketPath(aInstance)));
  if (!socket.waitForConnected(aTimeoutMs)) return false;
  socket.write(QByteArray::fromStdString(aMessage + "\n"));
  if (!socket.waitForBytesWritten(aTimeoutMs)) return false;
  // The answer may already be buffered after the write wait; waiting for new data then would run
  // into the timeout.
  if (!socket.canReadLine() && !socket.waitForReadyRead(aTimeoutMs)) return false;
  return socket.readLine().trimmed() == "OK";
}

// The kernel supplies the peer's uid through SO_PEERCRED, so it does not depend on what the peer
// sends. A bad descriptor or a failed query counts as no.
bool PeerIsSameUserOrRoot(int aSocketDescriptor) {
  if (aSocketDescriptor < 0) return false;
  struct ucred cred {};
  socklen_t length = sizeof(cred);
  if (::getsockopt(aSocketDescriptor, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
  return cred.uid == 0 || cred.uid == ::getuid();
}

}  // namespace bovaris
