// FTP (plain, explicit and implicit TLS, python3-pyftpdlib) and HTTP
// (python3 http.server) servers on 127.0.0.1 for the tests, each started in
// its own process on a free port and stopped by the destructor.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bovaris::testing {

// The Debian interpreter, which has python3-pyftpdlib and python3-openssl.
inline constexpr const char* kSystemPython = "/usr/bin/python3";

// A child process, ended by the destructor.
class TChildProcess {
 public:
  // The constructor returns as soon as the fork succeeds, not when the program is ready. A failed
  // exec shows only later, as a child that exits with 127 and a Running() that answers false.
  TChildProcess(const std::vector<std::string>& aArgv, const std::string& aLog) {
    fPid = ::fork();
    if (fPid < 0) throw std::runtime_error("fork failed");
    if (fPid == 0) {
      // Both output streams go to the log so that a failed start can be explained from it. If the
      // log cannot be opened, the child goes on with the streams it inherited.
      if (FILE* out = std::fopen(aLog.c_str(), "w")) {
        ::dup2(fileno(out), 1);
        ::dup2(fileno(out), 2);
      }
      // exec needs an array of mutable pointers closed by a null. The pointers refer to the
      // strings in aArgv, which stay valid in the child until exec replaces its memory.
      std::vector<char*> argv;
      for (const auto& a : aArgv) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
  }
  // Asks with SIGTERM first and polls 50 times, 50 ms apart, so a child gets about 2.5 seconds to
  // end by itself. After that SIGKILL and a blocking wait make sure that no process or zombie is
  // left when the object is gone.
  ~TChildProcess() {
    if (fPid <= 0) return;
    ::kill(fPid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (::waitpid(fPid, nullptr, WNOHANG) == fPid) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(fPid, SIGKILL);
    ::waitpid(fPid, nullptr, 0);
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  // With WNOHANG, waitpid gives 0 while the child lives. Once it has ended, the call gives its pid
  // and later calls give -1, so both count as not running.
  bool Running() const { return fPid > 0 && ::waitpid(fPid, nullptr, WNOHANG) == 0; }

 private:
  pid_t fPid = -1;
};

// A missing or unreadable file gives an empty string, not an exception. WaitForPortFile depends on
// this while the server has not yet created its port file.
inline std::string ReadWholeFile(const std::string& aName) {
  std::ifstream in(aName, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits for the port the server writes into aPortFile.
inline int WaitForPortFile(const std::string& aPortFile, const TChildProcess& aChild,
                           const std::string& aLog) {
  // The steady clock keeps the limit of 15 seconds right even if the system time is changed during
  // the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = ReadWholeFile(aPortFile);
    // The closing newline marks a complete number. A text "45" without it may be the start of a
    // longer port and is read again 50 ms later, while "45123\n" is accepted and gives 45123.
    if (!text.empty() && text.back() == '\n') return std::atoi(text.c_str());
    // Checked after the file, so a port that was already written is still returned. A server that
    // died ends the wait at once, and the exception then quotes its log.
    if (!aChild.Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("test server did not start: " + ReadWholeFile(aLog));
}

// A self-signed certificate for 127.0.0.1 (cert.pem, key.pem in aFolder).
inline void MakeSelfSignedCertificate(const std::string& aFolder) {
  // The paths are in single quotes because the command passes through the shell and a folder may
  // contain spaces. With -nodes the key has no passphrase, so a server can load it unattended. The
  // address is also given as subjectAltName, where TLS clients look for it when they check the
  // host. Being self-signed, cert.pem serves as the client's CA file too.
  const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + aFolder +
                          "/key.pem' -out '" + aFolder +
                          "/cert.pem' -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 " +
                          ">'" + aFolder + "/openssl.log' 2>&1";
  if (std::system(cmd.c_str()) != 0)
    throw std::runtime_error("openssl failed: " + ReadWholeFile(aFolder + "/openssl.log"));
}

// Shortening: plain FTP whose server keeps every stored file one byte short.
enum class TFtpTestMode { Plain, ExplicitTls, ImplicitTls, Shortening };

// Users: "bovaris" / "ftp-secret" (full rights in the root), "readonly" /
// "ro-secret" (may list and read, not write).
class TFtpTestServer {
 public:
  // Prepares everything the script reads, starts it, and blocks until its port is known. A
  // constructed object therefore has a usable Port(), and any failure on the way is an exception.
  TFtpTestServer(const std::string& aWorkFolder, TFtpTestMode aMode) : fRoot(aWorkFolder + "/ftproot") {
    namespace fs = std::filesystem;
    fs::create_directories(fRoot);
    const std::string script = aWorkFolder + "/ftpserver.py";
    // The stream is a temporary that closes at the end of this statement, so the whole script is
    // on disk before Python is started.
    std::ofstream(script) << R"PY(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, mode, folder, portfile = sys.argv[1:5]
auth = DummyAuthorizer()
auth.add_user('bovaris', 'ftp-secret', root, perm='elradfmwMT')
auth.add_user('readonly', 'ro-secret', root, perm='elr')
if mode == 'plain':
    handler = FTPHandler
elif mode == 'shortening':
    import os
    class Shortening(FTPHandler):
        def on_file_received(self, file):
            with open(file, 'r+b') as f:
                f.truncate(max(0, os.path.getsize(file) - 1))
    handler = Shortening
else:
    from pyftpdlib.handlers import TLS_FTPHandler
    handler = TLS_FTPHandler
    handler.certfile = folder + '/cert.pem'
    handler.keyfile = folder + '/key.pem'
    handler.tls_control_required = True
    handler.tls_data_required = True
    # pyftpdlib resets TLS 1.3 data connections that resume the session.
    from OpenSSL import SSL
    handler.ssl_options = SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3 | SSL.OP_NO_COMPRESSION | SSL.OP_NO_TLSv1_3
    if mode == 'implicit':
        class Implicit(TLS_FTPHandler):
            def handle(self):
                self.secure_connection(self.ssl_context)
            def handle_ssl_established(self):
                TLS_FTPHandler.handle(self)
            def ftp_AUTH(self, line):
                self.respond('503 Already using TLS.')
        handler = Implicit
handler.authorizer = auth
handler.passive_ports = None
server = FTPServer(('127.0.0.1', 0), handler)
with open(portfile, 'w') as f:
    f.write(str(server.address[1]) + '\n')
server.serve_forever()
)PY";
    const bool tls = aMode == TFtpTestMode::ExplicitTls || aMode == TFtpTestMode::ImplicitTls;
    // Must come before the child starts, because the TLS handler is given these two files by path.
    if (tls) MakeSelfSignedCertificate(aWorkFolder);
    // The path is set in every mode, but the constructor creates the file only in the two TLS
    // modes.
    fCaFile = aWorkFolder + "/cert.pem";
    const std::string portFile = aWorkFolder + "/ftp.port";
    const std::string log = aWorkFolder + "/ftp.log";
    const char* mode = aMode == TFtpTestMode::Plain         ? "plain"
                       : aMode == TFtpTestMode::Shortening  ? "shortening"
                       : aMode == TFtpTestMode::ExplicitTls ? "explicit"
                                                            : "implicit";
    // The arguments after the script must keep the order in which it unpacks sys.argv[1:5]: root,
    // mode, folder, port file.
    fChild = std::make_unique<TChildProcess>(
        std::vector<std::string>{kSystemPython, script, fRoot, mode, aWorkFolder, portFile}, log);
    // If this throws, fChild is already a complete member, so its destructor still ends the server
    // process.
    fPort = WaitForPortFile(portFile, *fChild, log);
  }
  int Port() const { return fPort; }
  const std::string& Root() const { return fRoot; }
  const std::string& CaFile() const { return fCaFile; }

 private:
  std::string fRoot;
  std::string fCaFile;
  std::unique_ptr<TChildProcess> fChild;
  int fPort = 0;
};

// Serves aRoot over HTTP.
class THttpTestServer {
 public:
  // Works like TFtpTestServer, with only the root and the port file as script arguments. The
  // Python server binds and listens in its constructor, before the script writes the port, so a
  // client can connect as soon as this constructor returns.
  THttpTestServer(const std::string& aWorkFolder, const std::string& aRoot) {
    const std::string script = aWorkFolder + "/httpserver.py";
    std::ofstream(script) << R"PY(
import sys, functools, http.server
root, portfile = sys.argv[1:3]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=root)
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
with open(portfile, 'w') as f:
    f.write(str(server.server_address[1]) + '\n')
server.serve_forever()
)PY";
    const std::string portFile = aWorkFolder + "/http.port";
    const std::string log = aWorkFolder + "/http.log";
    fChild = std::make_unique<TChildProcess>(std::vector<std::string>{kSystemPython, script, aRoot, portFile},
                                             log);
    fPort = WaitForPortFile(portFile, *fChild, log);
  }
  // There is no slash at the end, so a path appended to it has to begin with one.
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(fPort); }

 private:
  std::unique_ptr<TChildProcess> fChild;
  int fPort = 0;
};

}  // namespace bovaris::testing
