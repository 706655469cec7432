// vsftpd on 127.0.0.1 for the tests of transfers over TLS (explicit AUTH TLS
// or implicit), from a configuration, a self-signed certificate and a root of
// its own in the work folder. Logins are anonymous; the anonymous root itself
// is read-only (vsftpd refuses a writable one), its folder "incoming" is
// writable. The server and its sessions end with the object.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "desktop/shell/tests/ftp_upload_test_servers.h"

namespace bovaris::testing {

inline constexpr const char* kVsftpdProgram = "/usr/sbin/vsftpd";
// The account the anonymous sessions run as (made by the vsftpd package).
inline constexpr const char* kVsftpdAnonAccount = "ftp";

enum class TVsftpdTls { Explicit, Implicit };

class TVsftpdTestServer {
 public:
  static constexpr const char* kUser = "anonymous";
  static constexpr const char* kPassword = "bovaris@localhost";
  // The writable folder, relative to the login folder.
  static constexpr const char* kWritable = "incoming";

  // Why the server cannot run here ("" when it can).
  static std::string Unavailable() {
    if (::access(kVsftpdProgram, X_OK) != 0)
      return std::string(kVsftpdProgram) + " is not installed (package vsftpd, scripts/setup.sh)";
    if (::geteuid() != 0) return "vsftpd changes into its anonymous root with chroot, which needs root";
    if (!::getpwnam(kVsftpdAnonAccount))
      return std::string("the account \"") + kVsftpdAnonAccount + "\" of the vsftpd package is missing";
    return "";
  }

  TVsftpdTestServer(const std::string& aWorkFolder, TVsftpdTls aTls) : fFolder(aWorkFolder + "/vsftpd") {
    namespace fs = std::filesystem;
    const std::string why = Unavailable();
    if (!why.empty()) throw std::runtime_error(why);
    fs::create_directories(fFolder + "/root/" + kWritable);
    fs::create_directories(fFolder + "/empty");
    const passwd* account = ::getpwnam(kVsftpdAnonAccount);
    if (::chown((fFolder + "/root/" + kWritable).c_str(), account->pw_uid, account->pw_gid) != 0)
      throw std::runtime_error("chown of the writable folder failed");
    ::chmod((fFolder + "/root").c_str(), 0755);
    ::chmod((fFolder + "/empty").c_str(), 0755);
    MakeSelfSignedCertificate(fFolder);
    // A port found free may be taken before the server binds it: try again.
    for (int attempt = 0; attempt < 5 && fPid <= 0; ++attempt) {
      fPort = FreePort();
      WriteConfig(aTls);
      Launch();
      if (!WaitUntilListening()) Stop();
    }
    if (fPid <= 0)
      throw std::runtime_error("vsftpd did not start: " + ReadWholeFile(fFolder + "/vsftpd.out") +
                               ReadWholeFile(fFolder + "/vsftpd.log"));
  }
  ~TVsftpdTestServer() { Stop(); }
  TVsftpdTestServer(const TVsftpdTestServer&) = delete;
  TVsftpdTestServer& operator=(const TVsftpdTestServer&) = delete;

  int Port() const { return fPort; }
  // The local folder behind kWritable.
  std::string WritableRoot() const { return fFolder + "/root/" + kWritable; }
  std::string CaFile() const { return fFolder + "/cert.pem"; }
  // The server's log of commands and answers (for failure messages).
  std::string Log() const { return ReadWholeFile(fFolder + "/vsftpd.log"); }

 private:
  static int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) throw std::runtime_error("socket failed");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
      port = ntohs(a.sin_port);
    ::close(s);
    if (port == 0) throw std::runtime_error("no free port");
    return port;
  }

  void WriteConfig(TVsftpdTls aTls) {
    std::ofstream c(fFolder + "/vsftpd.conf", std::ios::trunc);
    c << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << fPort
      << "\nbackground=NO\n"
         "local_enable=NO\nanonymous_enable=YES\nftp_username="
      << kVsftpdAnonAccount << "\nanon_root=" << fFolder
      << "/root\n"
         "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
         "anon_other_write_enable=YES\nanon_world_readable_only=NO\nanon_umask=022\n"
         // Passive data ports chosen by the system among the free ones.
         "pasv_enable=YES\npasv_min_port=0\npasv_max_port=0\n"
         "secure_chroot_dir="
      << fFolder
      << "/empty\n"
         "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
         // libcurl opens each data connection with a TLS session of its own.
         "require_ssl_reuse=NO\n"
         "rsa_cert_file="
      << fFolder << "/cert.pem\nrsa_private_key_file=" << fFolder << "/key.pem\n"
      << "implicit_ssl=" << (aTls == TVsftpdTls::Implicit ? "YES" : "NO") << "\n"
      << "xferlog_enable=YES\nxferlog_std_format=NO\nlog_ftp_protocol=YES\nvsftpd_log_file=" << fFolder
      << "/vsftpd.log\n"
         "seccomp_sandbox=NO\n";
  }

  void Launch() {
    const std::string config = fFolder + "/vsftpd.conf";
    const std::string out = fFolder + "/vsftpd.out";
    fPid = ::fork();
    if (fPid < 0) throw std::runtime_error("fork failed");
    if (fPid == 0) {
      ::setpgid(0, 0);  // the server and its sessions: one group to end
      if (FILE* f = std::fopen(out.c_str(), "w")) {
        ::dup2(fileno(f), 1);
        ::dup2(fileno(f), 2);
      }
      ::execl(kVsftpdProgram, kVsftpdProgram, config.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(fPid, fPid);
  }

  // Reaps the server when it has ended.
  bool Running() {
    if (fPid <= 0) return false;
    if (::waitpid(fPid, nullptr, WNOHANG) != fPid) return true;
    fPid = -1;
    return false;
  }

  bool WaitUntilListening() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!Running()) return false;
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(fPort));
      const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(s);
      if (up) {
        // Another program may hold the port: the server must still be there.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return Running();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void Stop() {
    if (fPid <= 0) return;
    ::kill(-fPid, SIGTERM);
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
      ended = ::waitpid(fPid, nullptr, WNOHANG) == fPid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(-fPid, SIGKILL);  // sessions still in the group
    if (!ended) ::waitpid(fPid, nullptr, 0);
    fPid = -1;
  }

  std::string fFolder;
  int fPort = 0;
  pid_t fPid = -1;
};

}  // namespace bovaris::testing
