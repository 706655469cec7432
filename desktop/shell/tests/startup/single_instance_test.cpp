#include "desktop/shell/startup/single_instance.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <sys/stat.h>
#include <cstring>
#include <memory>

#include "core/testing/qt_test_application.h"

namespace bovaris {
namespace {

void App() { EnsureApplication(); }

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(fDir.isValid());
    qputenv("BOVARIS_LOCK_DIR", fDir.path().toUtf8());
  }
  void TearDown() override { qunsetenv("BOVARIS_LOCK_DIR"); }

  // A probe process holding the lock of the instance; waits for its first line.
  std::unique_ptr<QProcess> StartHolder(const QString& aInstance) {
    auto p = std::make_unique<QProcess>();
    p->start(BOVARIS_SINGLE_INSTANCE_PROBE, {aInstance});
    EXPECT_TRUE(p->waitForStarted(5000));
    EXPECT_TRUE(WaitLine(*p, "first"));
    return p;
  }

  static bool WaitLine(QProcess& aProcess, const QByteArray& aLine, int aTimeoutMs = 5000) {
    QByteArray seen;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < aTimeoutMs) {
      while (aProcess.canReadLine()) {
        seen = aProcess.readLine().trimmed();
        if (seen == aLine) return true;
      }
      aProcess.waitForReadyRead(100);
    }
    return false;
  }

  QTemporaryDir fDir;
};

TEST_F(SingleInstance, SecondStartOfTheSameInstanceRaisesTheFirst) {
  auto holder = StartHolder("Instalare1");
  TSingleInstanceGuard second("Instalare1");
  EXPECT_EQ(second.Acquire(), TInstanceState::AlreadyRunning);
  EXPECT_TRUE(second.SendRaiseToRunning());
  EXPECT_TRUE(WaitLine(*holder, "raised"));

  // A second process started the same way exits with its own code.
  QProcess again;
  again.start(BOVARIS_SINGLE_INSTANCE_PROBE, {"Instalare1"});
  ASSERT_TRUE(again.waitForFinished(5000));
  EXPECT_EQ(again.exitCode(), 3);
  EXPECT_EQ(again.readAllStandardOutput(), "already\nsent\n");
  EXPECT_TRUE(WaitLine(*holder, "raised"));

  holder->kill();
  holder->waitForFinished();
}

TEST_F(SingleInstance, DifferentInstancesRunSideBySideAndTheLockDiesWithItsProcess) {
  auto first = StartHolder("Instalare1");
  TSingleInstanceGuard other("Instalare2");
  EXPECT_EQ(other.Acquire(), TInstanceState::First);
  other.Release();

  first->kill();
  first->waitForFinished();
  // The lock file and socket are left behind; a new start takes them over.
  TSingleInstanceGuard next("Instalare1");
  EXPECT_EQ(next.Acquire(), TInstanceState::First);
}

TEST_F(SingleInstance, CloseRequestEndsTheRunningProgram) {
  auto holder = StartHolder("Instalare1");
  EXPECT_TRUE(SendInstanceMessage("Instalare1", kCloseBovarisMessage));
  EXPECT_TRUE(WaitLine(*holder, "closing"));
  EXPECT_TRUE(holder->waitForFinished(5000));
  EXPECT_EQ(holder->exitCode(), 0);
}

// What the services' update sends: the bytes "close", then the end of its writing.
std::string SendRawClose(const std::string& aInstance) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = SingleInstanceSocketPath(aInstance);
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    (void)!::write(fd, "close", 5);
    ::shutdown(fd, SHUT_WR);
    char buffer[64];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return answer;
}

TEST_F(SingleInstance, CloseWithoutLineBreakFromTheServicesIsTaken) {
  auto holder = StartHolder("Instalare1");
  const std::string answer = SendRawClose("Instalare1");
  EXPECT_TRUE(answer.empty() || answer == "OK\n") << answer;
  EXPECT_TRUE(WaitLine(*holder, "closing"));
  EXPECT_TRUE(holder->waitForFinished(5000));
}

TEST_F(SingleInstance, UnknownMessagesAreRefusedAndNamesAreSafe) {
  auto holder = StartHolder("../x y");
  EXPECT_FALSE(SendInstanceMessage("../x y", "SOMETHING_ELSE"));
  EXPECT_EQ(SingleInstanceName("../x y"), "Bovaris.._x_y");
  EXPECT_EQ(QString::fromStdString(SingleInstanceLockPath("../x y")),
            fDir.path() + QString("/Bovaris-%1/Bovaris.._x_y.lock").arg(::getuid()));
  EXPECT_FALSE(SendInstanceMessage("nobody-runs-this", kBovarisMessage, 200));
  holder->kill();
  holder->waitForFinished();
}

TEST_F(SingleInstance, LockOfAnotherUserRefusesAndOnlyRootOrTheOwnerMayClose) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  QFile::setPermissions(fDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                         QFileDevice::WriteOther | QFileDevice::ExeOther);
  // The probe runs as "nobody" and holds the lock.
  QProcess other;
  other.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                          BOVARIS_SINGLE_INSTANCE_PROBE, "Instalare1"});
  ASSERT_TRUE(other.waitForStarted(5000));
  ASSERT_TRUE(WaitLine(other, "first")) << other.readAllStandardError().toStdString();

  TSingleInstanceGuard mine("Instalare1");
  EXPECT_EQ(mine.Acquire(), TInstanceState::OtherUser);

  // Root's close request is taken.
  EXPECT_TRUE(SendInstanceMessage("Instalare1", kCloseBovarisMessage));
  EXPECT_TRUE(WaitLine(other, "closing"));
  EXPECT_TRUE(other.waitForFinished(5000));

  // Another user's close request to root's program is refused.
  TSingleInstanceGuard root("Instalare9");
  ASSERT_EQ(root.Acquire(), TInstanceState::First);
  bool closed = false;
  QObject::connect(&root, &TSingleInstanceGuard::closeRequested, [&] { closed = true; });
  QProcess sender;
  sender.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                           BOVARIS_SINGLE_INSTANCE_PROBE, "--send", "Instalare9", kCloseBovarisMessage});
  ASSERT_TRUE(sender.waitForStarted(5000));
  QElapsedTimer t;
  t.start();
  while (sender.state() != QProcess::NotRunning && t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    sender.waitForFinished(20);
  }
  EXPECT_EQ(sender.readAllStandardOutput(), "refused\n");
  EXPECT_FALSE(closed);
}

// What another local user can leave or hold in the shared lock folder: the
// names of the lock, the socket and this user's own folder, and a lock held
// on every file that user can open. None of it blocks a start, and the
// second start still reaches the running program.
TEST_F(SingleInstance, FilesOfAnotherUserNeitherBlockNorHideAStart) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  ::chmod(fDir.path().toUtf8().constData(), 01777);  // like /run/lock
  const std::string root = fDir.path().toStdString();
  const std::string uid = std::to_string(::getuid());
  const std::string plant = "cd '" + root + "' && touch BovarisInstalare1.lock BovarisInstalare1.sock && "
                            "chmod 666 BovarisInstalare1.lock && mkdir -m 777 Bovaris-" + uid +
                            " && touch Bovaris-" + uid + "/BovarisInstalare1.lock Bovaris-" + uid +
                            "/BovarisInstalare1.sock && chmod 666 Bovaris-" + uid + "/*";
  QProcess planter;
  planter.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "sh", "-c",
                            QString::fromStdString(plant)});
  ASSERT_TRUE(planter.waitForFinished(5000));
  ASSERT_EQ(planter.exitCode(), 0) << planter.readAllStandardError().toStdString();
  // The other user holds a lock on each of those files.
  std::vector<std::unique_ptr<QProcess>> holders;
  for (const std::string& file : {root + "/BovarisInstalare1.lock", root + "/Bovaris-" + uid + "/BovarisInstalare1.lock"}) {
    auto h = std::make_unique<QProcess>();
    h->start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "flock", "-n",
                         QString::fromStdString(file), "sleep", "30"});
    ASSERT_TRUE(h->waitForStarted(5000));
    holders.push_back(std::move(h));
  }
  QThread::msleep(300);

  TSingleInstanceGuard mine("Instalare1");
  ASSERT_EQ(mine.Acquire(), TInstanceState::First) << mine.ErrorText();
  EXPECT_TRUE(mine.ErrorText().empty()) << mine.ErrorText();
  // The private folder is this user's, not the one the other user made.
  struct stat st {};
  ASSERT_EQ(::lstat(SingleInstanceUserFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_EQ(st.st_mode & 07777, 0711u);
  // A second start of this user is told, and its raise request arrives.
  bool raised = false;
  QObject::connect(&mine, &TSingleInstanceGuard::raiseRequested, [&] { raised = true; });
  QProcess second;
  second.start(BOVARIS_SINGLE_INSTANCE_PROBE, {"Instalare1"});
  ASSERT_TRUE(second.waitForStarted(5000));
  QElapsedTimer t;
  t.start();
  while (second.state() != QProcess::NotRunning && t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    second.waitForFinished(20);
  }
  EXPECT_EQ(second.exitCode(), 3);
  EXPECT_EQ(second.readAllStandardOutput(), "already\nsent\n");
  QCoreApplication::processEvents();
  EXPECT_TRUE(raised);
  for (auto& h : holders) {
    h->kill();
    h->waitForFinished();
  }
}

// A program run as another user, for the tests that need two users.
std::unique_ptr<QProcess> StartAs(const QStringList& aUser, const QStringList& aArguments) {
  auto p = std::make_unique<QProcess>();
  p->start("setpriv", aUser + QStringList{BOVARIS_SINGLE_INSTANCE_PROBE} + aArguments);
  EXPECT_TRUE(p->waitForStarted(5000));
  return p;
}

const QStringList kNobody{"--reuid=nobody", "--regid=nogroup", "--clear-groups"};

// Another user's socket that listens and never takes a connection (its
// queue full) holds no start on its splash: the start goes on as the first.
TEST_F(SingleInstance, AStalledSocketOfAnotherUserDoesNotHoldAStart) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  ::chmod(fDir.path().toUtf8().constData(), 01777);
  auto staller = StartAs(kNobody, {"--stall", "Instalare1"});
  ASSERT_TRUE(WaitLine(*staller, "full")) << staller->readAllStandardError().toStdString();

  QProcess start;
  start.start(BOVARIS_SINGLE_INSTANCE_PROBE, {"Instalare1"});
  ASSERT_TRUE(start.waitForStarted(5000));
  EXPECT_TRUE(WaitLine(start, "first", 5000));
  start.kill();
  start.waitForFinished();
  staller->kill();
  staller->waitForFinished();
}

// A user who shares the running user's primary group, as his own primary
// group or as a supplementary one, sees that run and is refused.
TEST_F(SingleInstance, ARunIsSeenByAMemberOfTheOwnersGroup) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  ::chmod(fDir.path().toUtf8().constData(), 01777);
  auto owner = StartAs(kNobody, {"Instalare1"});
  ASSERT_TRUE(WaitLine(*owner, "first")) << owner->readAllStandardError().toStdString();

  for (const QStringList& member : {QStringList{"--reuid=daemon", "--regid=nogroup", "--clear-groups"},
                                    QStringList{"--reuid=daemon", "--regid=daemon", "--groups=nogroup"}}) {
    auto second = StartAs(member, {"Instalare1"});
    ASSERT_TRUE(second->waitForFinished(5000)) << member.join(' ').toStdString();
    EXPECT_EQ(second->readAllStandardOutput(), "other-user\n") << member.join(' ').toStdString();
    EXPECT_EQ(second->exitCode(), 4);
  }
  owner->kill();
  owner->waitForFinished();
}

TEST(SingleInstanceTexts, AreThePrograms) {
  EXPECT_EQ(
      TSingleInstanceGuard::AlreadyRunningText(),
      "Aplicatia Bovaris este deja lansata in sesiunea curenta si va fi activata instanta deja lansata!");
  EXPECT_EQ(TSingleInstanceGuard::OtherUserText(),
            "Aplicatia Bovaris este lansata in alta sesiune a Windows-ului de catre alt utilizator!\r"
            "Pentru siguranta datelor aplicatia nu va fi lansata.");
}

}  // namespace
}  // namespace bovaris
