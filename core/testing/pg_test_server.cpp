/*
 * Creates and runs a private PostgreSQL server for a test, using the installed initdb and pg_ctl.
 * The constructor finds the programs, prepares a temporary folder, initialises the data folder and
 * then starts the server on a free port. Run carries out each of these commands and turns a failed
 * one into an exception that contains its output. fAsPostgresUser has to be settled before the
 * first Run, since it decides under which user the commands work. fStarted tells the destructor
 * whether there is a server to stop.
 */
#include "core/testing/pg_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bovaris::testing {

namespace fs = std::filesystem;

namespace {

// Looks for a folder holding both initdb and pg_ctl, first under the versioned install folders and
// then along PATH.
std::string FindBinDir() {
  std::vector<fs::path> candidates;
  // With an error code a missing folder gives an empty iteration instead of an exception, and the
  // search goes on with PATH.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(e.path() / "bin" / "initdb") && fs::exists(e.path() / "bin" / "pg_ctl"))
      candidates.push_back(e.path() / "bin");
  // The last path in sorted order wins: with 14/bin and 16/bin present, 16/bin is used.
  std::sort(candidates.begin(), candidates.end());
  if (!candidates.empty()) return candidates.back().string();
  if (const char* path = std::getenv("PATH")) {
    std::stringstream s(path);
    std::string dir;
    while (std::getline(s, dir, ':'))
      if (fs::exists(fs::path(dir) / "initdb") && fs::exists(fs::path(dir) / "pg_ctl")) return dir;
  }
  throw std::runtime_error(
      "PostgreSQL server programs (initdb, pg_ctl) not found: install the postgresql package");
}

// Port 0 lets the kernel choose a free port, which getsockname then reads back. Nothing reserves
// it after the close, which is why the caller tries more than once.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) throw std::runtime_error("socket() failed");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(s);
    throw std::runtime_error("no free port on 127.0.0.1");
  }
  ::close(s);
  return ntohs(a.sin_port);
}

// Gives an empty text for a file that cannot be opened, such as server.log when initdb fails
// before any server has run.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TPgTestServer::TPgTestServer() {
  fBinDir = FindBinDir();
  std::string pattern = (fs::temp_directory_path() / "bovaris_pg_XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  fDir = pattern;
  fData = fDir + "/data";
  try {
    if (::geteuid() == 0) {
      // the server refuses to run as root
      const passwd* pw = ::getpwnam("postgres");
      if (!pw) throw std::runtime_error("running as root, but there is no \"postgres\" user to run the server");
      // mkdtemp makes the folder accessible to its owner only, so the "postgres" user must own it
      // to create the data folder inside.
      if (::chown(fDir.c_str(), pw->pw_uid, pw->pw_gid) != 0) throw std::runtime_error("chown of the test folder failed");
      fAsPostgresUser = true;
    }
    const std::string pwfile = fDir + "/pw";
    {
      // The temporary stream is closed at the end of this statement, so the password is on disk
      // before initdb reads it.
      std::ofstream(pwfile) << Password() << "\n";
    }
    if (fAsPostgresUser) {
      const passwd* pw = ::getpwnam("postgres");
      if (::chown(pwfile.c_str(), pw->pw_uid, pw->pw_gid) != 0) throw std::runtime_error("chown failed");
    }
    // Connections over TCP need the password, while those through the local socket are let in
    // without one. Skipping the sync is acceptable because the data never has to survive a crash.
    Run("initdb", {"-D", fData, "-U", User(), "--pwfile=" + pwfile, "--auth-host=scram-sha-256",
                   "--auth-local=trust", "-E", "UTF8", "--no-locale", "--no-sync"});
    std::string lastError;
    // Another process may take the port between FreePort and the server's own bind. Each of the up
    // to five attempts therefore asks for a new port, and the error of the last one is kept for
    // the message.
    for (int attempt = 0; attempt < 5 && !fStarted; ++attempt) {
      fPort = FreePort();
      try {
        // With -w pg_ctl returns only when the server is ready or 60 seconds have passed. The -k
        // option puts the socket file into the test folder, so no write access to the system's
        // socket folder is needed.
        Run("pg_ctl", {"-D", fData, "-l", fDir + "/server.log", "-w", "-t", "60", "-o",
                       "-p " + std::to_string(fPort) + " -k " + fDir +
                           " -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off",
                       "start"});
        fStarted = true;
      } catch (const std::exception& e) {
        lastError = e.what();
      }
    }
    if (!fStarted) throw std::runtime_error("PostgreSQL test server did not start: " + lastError);
  } catch (...) {
    std::error_code ec;
    fs::remove_all(fDir, ec);
    throw;
  }
}

TPgTestServer::~TPgTestServer() {
  if (fStarted) {
    // An exception must not leave a destructor, so a failed stop is ignored and the folder is
    // still removed.
    try {
      Run("pg_ctl", {"-D", fData, "-m", "immediate", "-w", "stop"});
    } catch (...) {
    }
  }
  std::error_code ec;
  fs::remove_all(fDir, ec);
}

// The texts are inserted without escaping, which works because the fixed values hold no quotes or
// backslashes. The port is written as a number, not as a string.
std::string TPgTestServer::ConnectionJSON() const {
  return R"({"DB_TYPEOF":4,"DB_SERVER":")" + Host() + R"(","DB_DATABASE":")" + Database() + R"(","DB_USER":")" +
         User() + R"(","DB_PASS":")" + Password() + R"(","DB_PORT":)" + std::to_string(fPort) + "}";
}

void TPgTestServer::Run(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  // As root the command becomes, for example, "runuser -u postgres -- <bin>/initdb -D ...", so the
  // program itself runs without root rights.
  if (fAsPostgresUser) argv = {"runuser", "-u", "postgres", "--"};
  argv.push_back(fBinDir + "/" + program);
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string log = fDir + "/" + program + ".out";
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    // Mode "w" empties the file, so after a repeated pg_ctl the log holds the last attempt only.
    FILE* out = std::fopen(log.c_str(), "w");
    if (out) {
      ::dup2(fileno(out), 1);
      ::dup2(fileno(out), 2);
    }
    ::chdir(fDir.c_str());
    ::execvp(cargv[0], cargv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(program + " failed: " + ReadFile(log) + ReadFile(fDir + "/server.log"));
}

}  // namespace bovaris::testing
