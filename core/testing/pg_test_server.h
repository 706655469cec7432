// A throw-away PostgreSQL server for tests: initdb into a temporary folder,
// a free port on 127.0.0.1, started with pg_ctl and stopped (and removed)
// when the object goes. Run as root, the server runs as the "postgres" user.
#pragma once

#include <string>
#include <vector>

namespace bovaris::testing {

class TPgTestServer {
 public:
  // Throws std::runtime_error with the reason when the server cannot start
  // (for example when the PostgreSQL server programs are not installed).
  TPgTestServer();
  ~TPgTestServer();
  TPgTestServer(const TPgTestServer&) = delete;
  TPgTestServer& operator=(const TPgTestServer&) = delete;

  std::string Host() const { return "127.0.0.1"; }
  int Port() const { return fPort; }
  std::string User() const { return "bovaris"; }
  std::string Password() const { return "bovaris-test"; }
  std::string Database() const { return "postgres"; }
  // The JSON form of a connection to the server's database.
  std::string ConnectionJSON() const;

 private:
  void Run(const std::string& program, const std::vector<std::string>& args);
  std::string fBinDir;
  std::string fDir;
  std::string fData;
  bool fAsPostgresUser = false;
  bool fStarted = false;
  int fPort = 0;
};

}  // namespace bovaris::testing
