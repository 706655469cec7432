// A local SMTP server for the mail tests: aiosmtpd started on 127.0.0.1,
// optionally with STARTTLS required (a self-signed certificate made here) and
// a login; each message it takes is written as JSON into a folder.
#pragma once

#include <QProcess>
#include <QStringList>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/fresh_farm_db.h"

namespace bovaris::testing {

// Port 0, left by the zeroed address, makes the kernel pick an unused port on binding, and
// getsockname reads that number back. The socket is closed before the return so that the server
// process can bind the same port.
inline int FreeTcpPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // On entry n must hold the size of the buffer; getsockname overwrites it with the length it
  // used.
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  const int port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

class TSmtpTestServer {
 public:
  // The initialisers run in the order the members are declared, so the folder exists and the port
  // is chosen before the body writes the script and starts it.
  explicit TSmtpTestServer(bool aTls) : fDir("smtp_server"), fPort(FreeTcpPort()) {
    // The script lists this folder to number a message and opens its file there, so it has to
    // exist before the first delivery.
    std::filesystem::create_directories(fDir.File("mail"));
    // The temporary stream closes at the end of the statement, so the whole script is on disk
    // before Python starts. The handler names each file after the number of entries already there:
    // msg0.json, then msg1.json. A login is optional: a message sent without one is still stored,
    // with a null 'auth'.
    std::ofstream(fDir.File("server.py")) << R"PY(
import json, os, ssl, sys, time
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
out, port, tls, cert, key = sys.argv[1], int(sys.argv[2]), sys.argv[3] == 'tls', sys.argv[4], sys.argv[5]
class Handler:
    async def handle_DATA(self, server, session, envelope):
        n = len(os.listdir(out))
        with open(os.path.join(out, 'msg%d.json' % n), 'w') as f:
            json.dump({'from': envelope.mail_from, 'rcpt': envelope.rcpt_tos,
                       'data': envelope.content.decode('utf8', 'replace'),
                       'auth': session.auth_data.decode() if isinstance(session.auth_data, bytes) else None,
                       'tls': bool(getattr(session, 'ssl', None))}, f)
        return '250 OK'
def check(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login == b'ion' and auth_data.password == b'Secret123!':
        return AuthResult(success=True, auth_data=auth_data.login)
    return AuthResult(success=False, handled=False)
context = None
if tls:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
c = Controller(Handler(), hostname='127.0.0.1', port=port, tls_context=context, require_starttls=tls,
               authenticator=check, auth_require_tls=tls, auth_required=False)
c.start()
print('ready', flush=True)
while True:
    time.sleep(1)
)PY";
    // The script loads the certificate and key while starting, so both must be made before the
    // process is launched. In plain mode it receives the two paths but does not open them.
    if (aTls) {
      // The key has no passphrase, so the server can load it unattended. The subjectAltName
      // carries the IP address because clients that verify the host match an address against that
      // entry.
      const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                              "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                              fDir.File("key.pem") + "' -out '" + fDir.File("cert.pem") + "' >/dev/null 2>&1";
      (void)std::system(cmd.c_str());
    }
    // The order of the arguments must match sys.argv[1] to [5] in the script: mail folder, port,
    // mode, certificate, key.
    fProcess.start("/usr/bin/python3",
                   {QString::fromStdString(fDir.File("server.py")), QString::fromStdString(fDir.File("mail")),
                    QString::number(fPort), aTls ? "tls" : "plain", QString::fromStdString(fDir.File("cert.pem")),
                    QString::fromStdString(fDir.File("key.pem"))});
    fProcess.waitForStarted(10000);
    // Waits at most about ten seconds, 100 rounds of 100 ms. The script prints the word after its
    // controller has started, so from then on a client can connect.
    for (int i = 0; i < 100 && !fProcess.readAllStandardOutput().contains("ready"); ++i) fProcess.waitForReadyRead(100);
  }
  // The script loops forever and has to be killed; waiting for its exit comes before the members
  // are destroyed.
  ~TSmtpTestServer() {
    fProcess.kill();
    fProcess.waitForFinished(5000);
  }
  int Port() const { return fPort; }
  // The path is returned in both modes, but the file is made only when aTls is true.
  std::string CertFile() const { return fDir.File("cert.pem"); }
  // The JSON texts of the messages taken so far.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    // The files are numbered from 0 without gaps, so the first one that does not open ends the
    // list. After two deliveries msg0 and msg1 are read and msg2 stops the loop, which keeps the
    // order of arrival.
    for (int i = 0;; ++i) {
      std::ifstream in(fDir.File("mail/msg" + std::to_string(i) + ".json"));
      if (!in) break;
      out.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return out;
  }

 private:
  TempDir fDir;
  int fPort;
  QProcess fProcess;
};

// An SMTP peer that takes the envelope, answers DATA and then stops reading:
// the message stalls in the middle of its transfer.
class TStallingSmtpServer {
 public:
  // The script serves a single connection. Its small receive buffer is set before listen so that
  // the accepted socket inherits it; after the 354 reply nothing is read, and the client's writes
  // block once the buffers are full. The long sleep keeps the connection open, since a closed one
  // would give the client an error instead of a stall.
  TStallingSmtpServer() : fDir("smtp_stall"), fPort(FreeTcpPort()) {
    std::ofstream(fDir.File("stall.py")) << R"PY(
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
s.bind(('127.0.0.1', int(sys.argv[1])))
s.listen(1)
print('ready', flush=True)
c, _ = s.accept()
f = c.makefile('rb')
c.sendall(b'220 stall ESMTP\r\n')
while True:
    line = f.readline().upper()
    if line.startswith(b'EHLO') or line.startswith(b'HELO'):
        c.sendall(b'250 stall\r\n')
    elif line.startswith(b'DATA'):
        c.sendall(b'354 go on\r\n')
        break
    else:
        c.sendall(b'250 OK\r\n')
time.sleep(3600)
)PY";
    fProcess.start("/usr/bin/python3", {QString::fromStdString(fDir.File("stall.py")), QString::number(fPort)});
    fProcess.waitForStarted(10000);
    // The word is printed after listen, so a client may connect even before the script reaches
    // accept.
    for (int i = 0; i < 100 && !fProcess.readAllStandardOutput().contains("ready"); ++i) fProcess.waitForReadyRead(100);
  }
  // Killing the script ends its hour-long sleep, so a test does not have to wait for it.
  ~TStallingSmtpServer() {
    fProcess.kill();
    fProcess.waitForFinished(5000);
  }
  int Port() const { return fPort; }

 private:
  TempDir fDir;
  int fPort;
  QProcess fProcess;
};

}  // namespace bovaris::testing
