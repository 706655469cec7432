// A throw-away Firebird server for tests: a private Firebird root (links to the
// system's plugins and messages, its own firebird.conf with a free
// RemoteServicePort and a copy of the system's security database), SYSDBA's
// password set through the embedded engine on that copy, then
// /usr/sbin/firebird started on 127.0.0.1 and stopped (and removed) when the
// object goes. Nothing outside the temporary folder is touched.
#pragma once

#include <sys/types.h>

#include <string>

namespace bovaris::testing {

class TFirebirdTestServer {
 public:
  // Throws std::runtime_error with the reason when the server cannot start
  // (for example when the firebird3.0-server package is not installed).
  TFirebirdTestServer();
  ~TFirebirdTestServer();
  TFirebirdTestServer(const TFirebirdTestServer&) = delete;
  TFirebirdTestServer& operator=(const TFirebirdTestServer&) = delete;

  int Port() const { return fPort; }
  // "localhost/<port>": the server part of a connection.
  std::string Server() const { return "localhost/" + std::to_string(fPort); }
  std::string User() const { return "SYSDBA"; }
  std::string Password() const { return fPassword; }
  // A folder the server may write into (databases, backups).
  std::string DataFolder() const { return fDir + "/data"; }

 private:
  std::string fDir;
  std::string fPassword = "fbtest-4711";
  int fPort = 0;
  pid_t fPid = -1;
};

}  // namespace bovaris::testing
