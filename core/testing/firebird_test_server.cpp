/*
 * Starts a private Firebird server process for a test and takes it down again. The constructor
 * builds the root folder, sets the administrator's password by running isql-fb on the copied
 * security database, then forks the server and polls its port until a connection succeeds. The
 * configuration files must be complete on disk before either program starts. A value of fPid above
 * zero means a child still to be killed and reaped; the constructor's error path and the
 * destructor both go by it.
 */
#include "core/testing/firebird_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace bovaris::testing {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
constexpr const char* kServerProgram = "/usr/sbin/firebird";
constexpr const char* kSecurityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";

// The zeroed address asks for port 0, so the kernel picks a free port and getsockname reads it
// back. The socket is closed again before the number is returned, because the server has to bind
// that port itself.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) throw std::runtime_error("socket() failed");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(s);
    throw std::runtime_error("no free port on 127.0.0.1");
  }
  ::close(s);
  return ntohs(a.sin_port);
}

// Connects and hangs up at once. True means that something listens on that loopback port, not that
// it has answered a request.
bool Accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// A file that cannot be opened gives an empty text, so the error messages built from it merely
// lack the log.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program with the given environment additions and stdin text; its
// output goes to `log`. Returns the exit status (-1 when it did not exit).
int RunWithInput(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& input, const std::string& log) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::dup2(pipefd[0], 0);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    if (FILE* out = std::fopen(log.c_str(), "w")) {
      ::dup2(fileno(out), 1);
      ::dup2(fileno(out), 2);
    }
    // putenv keeps the pointer instead of copying the text, so the strings in env have to live
    // until execvp replaces the process.
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> cargv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    ::execvp(cargv[0], cargv.data());
    ::_exit(127);
  }
  ::close(pipefd[0]);
  const ssize_t written = ::write(pipefd[1], input.data(), input.size());
  (void)written;
  ::close(pipefd[1]);
  // By now the parent has closed both ends of the pipe. The child therefore meets the end of its
  // input after the script and can finish; with the write end still open, both sides would wait
  // for each other.
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A status of 127 is also what the child gives when execvp could not start the program.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TFirebirdTestServer::TFirebirdTestServer() {
  if (!fs::exists(kServerProgram))
    throw std::runtime_error(std::string(kServerProgram) +
                             " not found: install the firebird3.0-server package");
  if (!fs::exists(kSecurityDatabase)) throw std::runtime_error(std::string(kSecurityDatabase) + " not found");
  std::string pattern = (fs::temp_directory_path() / "bovaris_fbserver_XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
  // pattern then holds the real folder name.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  fDir = pattern;
  // The destructor does not run for an object whose constructor throws, so from here on the
  // handler at the end has to stop the child and remove the folder.
  try {
    const fs::path root = fs::path(fDir) / "root";
    fs::create_directories(root);
    fs::create_directories(fs::path(fDir) / "lock");
    fs::create_directories(DataFolder());
    for (const char* item : {"plugins", "intl", "lib", "UDF", "firebird.msg", "plugins.conf"})
      if (fs::exists(fs::path(kSystemRoot) / item))
        fs::create_symlink(fs::path(kSystemRoot) / item, root / item);
    fs::copy_file(kSecurityDatabase, root / "security3.fdb");
    // Replaces the mode of the copied file with read and write for the owner alone; the password
    // step below has to write to it.
    fs::permissions(root / "security3.fdb", fs::perms::owner_read | fs::perms::owner_write);
    fPort = FreePort();
    {
      // The enclosing block closes the stream, so the file is complete before isql-fb and the
      // server read it.
      std::ofstream conf(root / "firebird.conf");
      conf << "ServerMode = Super\n"
           << "RemoteServicePort = " << fPort << "\n"
           << "RemoteBindAddress = 127.0.0.1\n"
           << "SecurityDatabase = " << (root / "security3.fdb").string() << "\n"
           << "UdfAccess = None\n"
           << "Providers = Remote, Engine12, Loopback\n"
           << "AuthServer = Srp\n"
           << "AuthClient = Srp, Legacy_Auth\n";
    }
    {
      std::ofstream(root / "databases.conf") << "security.db = " << (root / "security3.fdb").string() << "\n";
    }
    // FIREBIRD points both programs at the private root, so they read the configuration written
    // above instead of the system's.
    const std::vector<std::string> env = {"FIREBIRD=" + root.string(), "FIREBIRD_LOCK=" + fDir + "/lock",
                                          "ISC_USER=SYSDBA"};
    // SYSDBA's password, through the embedded engine on the copy.
    const std::string script =
        "create or alter user SYSDBA password '" + fPassword + "' using plugin Srp;\ncommit;\n";
    const int rc = RunWithInput({"isql-fb", "-q", "-user", "SYSDBA", (root / "security3.fdb").string()}, env,
                                script, fDir + "/isql.log");
    if (rc != 0) throw std::runtime_error("setting SYSDBA failed: " + ReadFile(fDir + "/isql.log"));
    const std::string log = fDir + "/server.log";
    fPid = ::fork();
    if (fPid < 0) throw std::runtime_error("fork failed");
    if (fPid == 0) {
      if (FILE* out = std::fopen(log.c_str(), "w")) {
        ::dup2(fileno(out), 1);
        ::dup2(fileno(out), 2);
      }
      ::setpgid(0, 0);
      for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
      ::execl(kServerProgram, kServerProgram, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The port is tried every 100 ms for about 20 seconds, which is some 200 attempts at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Accepts(fPort)) {
      int status = 0;
      // WNOHANG makes this a mere look at the child. A server that ended early is reported at once
      // with its log, without waiting for the deadline.
      if (::waitpid(fPid, &status, WNOHANG) == fPid) {
        // The child has been reaped here, so its number must not be signalled or waited for again
        // in the handler below.
        fPid = -1;
        throw std::runtime_error("the Firebird server ended at start: " + ReadFile(log));
      }
      if (std::chrono::steady_clock::now() > deadline)
        throw std::runtime_error("the Firebird server did not listen on port " + std::to_string(fPort));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  } catch (...) {
    if (fPid > 0) {
      ::kill(fPid, SIGKILL);
      ::waitpid(fPid, nullptr, 0);
      fPid = -1;
    }
    // With an error code remove_all reports a failure without throwing, so the exception rethrown
    // below stays the original one.
    std::error_code ec;
    fs::remove_all(fDir, ec);
    throw;
  }
}

TFirebirdTestServer::~TFirebirdTestServer() {
  if (fPid > 0) {
    ::kill(fPid, SIGTERM);
    int status = 0;
    // Gives the server 50 times 100 ms, about 5 seconds, to end after SIGTERM; SIGKILL follows if
    // fPid is still set after that.
    for (int i = 0; i < 50; ++i) {
      if (::waitpid(fPid, &status, WNOHANG) == fPid) {
        fPid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (fPid > 0) {
      ::kill(fPid, SIGKILL);
      ::waitpid(fPid, &status, 0);
    }
  }
  // The folder goes last, after the server has been reaped and no longer has files open in it.
  std::error_code ec;
  fs::remove_all(fDir, ec);
}

}  // namespace bovaris::testing
