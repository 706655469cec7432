// One running desktop program per instance id. A lock file held with flock
// stands for the named mutex. It lies in a folder of the user's own under the
// lock folder ("Bovaris-<uid>", which no other user can write), so no other
// user can hold or leave a file that blocks a start; a run of another user is
// seen by its live socket in that user's folder. The socket carries the two
// messages between instances: "BovarisMessage" (bring the running program
// to the front) and "WM_CLOSE_BOVARIS" or "close" (end it), each ended by a
// line break or by the end of what the peer sends. The close request is
// accepted only from the same user or from root.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace bovaris {

inline constexpr const char* kBovarisMessage = "BovarisMessage";
inline constexpr const char* kCloseBovarisMessage = "WM_CLOSE_BOVARIS";

enum class TInstanceState {
  First,           // this process holds the lock
  AlreadyRunning,  // the same user runs this instance: raise it and exit
  OtherUser,       // another user holds it: refuse to start
  Failed,          // the lock could not be made
};

// The folder of the lock files (ResolveLockFolder of the data root).
std::string SingleInstanceFolder();
// This user's own folder in it, made when missing ("" when none can be had).
std::string SingleInstanceUserFolder();
// Whether a program of another user listens for this instance.
bool AnotherUserRunsInstance(const std::string& aInstance);
// "Bovaris" followed by the instance identifier, made safe as a file name.
std::string SingleInstanceName(const std::string& aInstance);
std::string SingleInstanceLockPath(const std::string& aInstance);
std::string SingleInstanceSocketPath(const std::string& aInstance);

class TSingleInstanceGuard : public QObject {
  Q_OBJECT
 public:
  explicit TSingleInstanceGuard(const std::string& aInstance, QObject* aParent = nullptr);
  ~TSingleInstanceGuard() override;

  // Takes the lock. First: the socket listens from here on.
  TInstanceState Acquire();
  TInstanceState State() const { return fState; }
  // Tells the running instance to come to the front; false when it could not be reached.
  bool SendRaiseToRunning(int aTimeoutMs = 2000);
  // Releases the lock and closes the socket.
  void Release();

  // Why the last Acquire failed (system error text).
  const std::string& ErrorText() const { return fError; }

  // The text a second start shows, and the one for a lock of another user.
  static std::string AlreadyRunningText();
  static std::string OtherUserText();

 signals:
  void raiseRequested();
  void closeRequested();

 private:
  void OnNewConnection();
  void OnMessage(QLocalSocket* aSocket);

  std::string fInstance;
  std::string fLockPath;
  std::string fSocketPath;
  int fLockFd = -1;
  TInstanceState fState = TInstanceState::Failed;
  std::string fError;
  QLocalServer* fServer = nullptr;
};

// Sends one message to the instance's socket; false when nobody listens or
// the message was not taken.
bool SendInstanceMessage(const std::string& aInstance, const std::string& aMessage, int aTimeoutMs = 2000);

// Whether the peer of a connected local socket runs as this user or as root.
bool PeerIsSameUserOrRoot(int aSocketDescriptor);

}  // namespace bovaris
