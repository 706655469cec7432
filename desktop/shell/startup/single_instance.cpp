#include "desktop/shell/startup/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/text/data_root.h"

namespace bovaris {

namespace {

namespace fs = std::filesystem;

std::string UserFolderPrefix(uid_t aUid) { return "Bovaris-" + std::to_string(aUid); }

// A folder of this user only: a directory (no link) it owns, that nobody else
// may write. Others may pass through it to reach a socket, not list it.
bool IsOwnPrivateFolder(const std::string& aPath) {
  struct stat st {};
  if (::lstat(aPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 07777) != 0711 && ::chmod(aPath.c_str(), 0711) != 0) return false;
  return true;
}

}  // namespace

std::string SingleInstanceUserFolder() {
  const std::string root = SingleInstanceFolder();
  const std::string prefix = UserFolderPrefix(::getuid());
  const std::string plain = (fs::path(root) / prefix).string();
  ::mkdir(plain.c_str(), 0711);
  if (IsOwnPrivateFolder(plain)) return plain;
  // The plain name was taken by someone else: this user's folder is the
  // first "<prefix>-*" folder it owns, made when there is none.
  std::vector<std::string> own;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix + "-", 0) == 0 && IsOwnPrivateFolder(entry.path().string()))
      own.push_back(entry.path().string());
  }
  if (!own.empty()) return *std::min_element(own.begin(), own.end());
  std::string pattern = (fs::path(root) / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) && IsOwnPrivateFolder(pattern)) return pattern;
  return {};
}

std::string SingleInstanceFolder() { return ResolveLockFolder(); }

std::string SingleInstanceName(const std::string& aInstance) {
  std::string name = "Bovaris";
  for (char c : aInstance) {
    const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    name += plain ? c : '_';
  }
  return name;
}

std::string SingleInstanceLockPath(const std::string& aInstance) {
  return (fs::path(SingleInstanceUserFolder()) / (SingleInstanceName(aInstance) + ".lock")).string();
}

std::string SingleInstanceSocketPath(const std::string& aInstance) {
  return (fs::path(SingleInstanceUserFolder()) / (SingleInstanceName(aInstance) + ".sock")).string();
}

namespace {

// How long a start waits for another user's socket to take its connection.
constexpr int kListenerTimeoutMs = 300;

// The user id of a live program listening on the socket, or -1. The connection
// is made without blocking: a socket that does not take it within the time-out
// (a full listen queue) counts as no live run.
long ListenerUid(const std::string& aSocketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (aSocketPath.size() >= sizeof(address.sun_path)) return -1;
  std::memcpy(address.sun_path, aSocketPath.c_str(), aSocketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kListenerTimeoutMs);
  bool connected = false;
  for (;;) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
      connected = true;
      break;
    }
    const int err = errno;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    if (err == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int soError = 0;
      socklen_t length = sizeof(soError);
      connected = ::poll(&p, 1, static_cast<int>(left)) == 1 &&
                  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0;
      break;
    }
    // A full listen queue answers EAGAIN at once: try again until the time-out.
    if (err != EAGAIN && err != EINTR) break;
    ::usleep(static_cast<useconds_t>(std::min<long long>(left, 20) * 1000));
  }
  long uid = -1;
  if (connected) {
    struct ucred cred {};
    socklen_t length = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0) uid = static_cast<long>(cred.uid);
  }
  ::close(fd);
  return uid;
}

// The sockets of this instance in the folders of the other users.
std::vector<std::pair<std::string, uid_t>> OtherUsersSockets(const std::string& aInstance) {
  std::vector<std::pair<std::string, uid_t>> sockets;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(SingleInstanceFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Bovaris-", 0) != 0) continue;
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid == ::getuid()) continue;
    sockets.emplace_back((entry.path() / (SingleInstanceName(aInstance) + ".sock")).string(), st.st_uid);
  }
  return sockets;
}

}  // namespace

bool AnotherUserRunsInstance(const std::string& aInstance) {
  // Only a program that listens counts: a file left or held proves nothing.
  for (const auto& [socket, owner] : OtherUsersSockets(aInstance))
    if (ListenerUid(socket) == static_cast<long>(owner) && owner != ::getuid()) return true;
  return false;
}

std::string TSingleInstanceGuard::AlreadyRunningText() {
  return "Aplicatia Bovaris este deja lansata in sesiunea curenta si va fi activata instanta deja lansata!";
}

std::string TSingleInstanceGuard::OtherUserText() {
  return "Aplicatia Bovaris este lansata in alta sesiune a Windows-ului de catre alt utilizator!\r"
         "Pentru siguranta datelor aplicatia nu va fi lansata.";
}

TSingleInstanceGuard::TSingleInstanceGuard(const std::string& aInstance, QObject* aParent)
    : QObject(aParent), fInstance(aInstance) {}

TSingleInstanceGuard::~TSingleInstanceGuard() { Release(); }

TInstanceState TSingleInstanceGuard::Acquire() {
  Release();
  fError.clear();
  if (SingleInstanceUserFolder().empty()) {
    fError = "no private lock folder in " + SingleInstanceFolder();
    return fState = TInstanceState::Failed;
  }
  fLockPath = SingleInstanceLockPath(fInstance);
  fSocketPath = SingleInstanceSocketPath(fInstance);
  // In this user's own folder: no other user can open, hold or replace it.
  const int fd = ::open(fLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    fError = std::strerror(errno);
    return fState = TInstanceState::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return fState = TInstanceState::AlreadyRunning;
    fError = std::strerror(err);
    return fState = TInstanceState::Failed;
  }
  if (AnotherUserRunsInstance(fInstance)) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return fState = TInstanceState::OtherUser;
  }
  fLockFd = fd;
  // The lock is ours: a socket left by a crashed run can go.
  QLocalServer::removeServer(QString::fromStdString(fSocketPath));
  fServer = new QLocalServer(this);
  // Every user may connect, whatever groups he shares with this one: his
  // start must see this run. Only the same user or root may close it.
  fServer->setSocketOptions(QLocalServer::WorldAccessOption);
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
    if (socket->bytesAvailable() > 0) OnMessage(socket);
  }
}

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

bool SendInstanceMessage(const std::string& aInstance, const std::string& aMessage, int aTimeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(SingleInstanceSocketPath(aInstance)));
  if (!socket.waitForConnected(aTimeoutMs) && ::getuid() == 0) {
    // Root reaches the run of whichever user has it.
    for (const auto& [path, owner] : OtherUsersSockets(aInstance)) {
      if (ListenerUid(path) != static_cast<long>(owner)) continue;
      socket.connectToServer(QString::fromStdString(path));
      if (socket.waitForConnected(aTimeoutMs)) break;
    }
  }
  if (socket.state() != QLocalSocket::ConnectedState) return false;
  socket.write(QByteArray::fromStdString(aMessage + "\n"));
  if (!socket.waitForBytesWritten(aTimeoutMs)) return false;
  if (!socket.canReadLine() && !socket.waitForReadyRead(aTimeoutMs)) return false;
  return socket.readLine().trimmed() == "OK";
}

bool PeerIsSameUserOrRoot(int aSocketDescriptor) {
  if (aSocketDescriptor < 0) return false;
  struct ucred cred {};
  socklen_t length = sizeof(cred);
  if (::getsockopt(aSocketDescriptor, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
  return cred.uid == 0 || cred.uid == ::getuid();
}

}  // namespace bovaris
