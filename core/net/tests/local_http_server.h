// A small HTTP/1.1 server for tests on 127.0.0.1 and a free port: fixed
// answers by path (status, body, content type, with or without a length),
// files served from disk, one connection at a time, closed after each answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bovaris::testing {

// The constructor opens the listening socket and starts one thread that polls, accepts and
// answers, while the test's own thread sets routes and reads the request log. fMutex guards what
// both threads share, the routes and the log; fStop is the signal that ends the thread. A client
// that is slow to send or read holds up the next one.
class TLocalHttpServer {
 public:
  struct TRoute {
    int status = 200;
    std::string body;
    // When empty, the answer has no Content-Type header.
    std::string contentType = "text/plain";
    bool sendLength = true;  // false: no Content-Length, the end of the body is the closed connection
    std::string file;        // when set, the body is this file's content
  };

  static TRoute Text(int status, std::string body, std::string contentType = "text/plain") {
    TRoute r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
  }
  // Only the path is kept: Handle opens the file at each request, so a changed file shows in the
  // next answer.
  static TRoute File(std::string file) {
    TRoute r;
    r.file = std::move(file);
    r.contentType = "application/octet-stream";
    return r;
  }

  TLocalHttpServer() {
    fListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fListen < 0) throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(fListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers can run side by side; getsockname below
    // reads back which one it was.
    address.sin_port = 0;
    if (::bind(fListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fListen, 16) != 0)
      throw std::runtime_error("bind/listen");
    socklen_t length = sizeof address;
    ::getsockname(fListen, reinterpret_cast<sockaddr*>(&address), &length);
    fPort = ntohs(address.sin_port);
    // Started last, because Serve needs the listening socket. Clients may connect before the
    // thread first polls: the kernel queues them from listen on.
    fThread = std::thread([this] { Serve(); });
  }
  // The order matters: the flag ends the loop in Serve, join waits for an answer in progress or
  // the rest of a 100 ms poll, and only then is the socket closed, so the thread does not poll a
  // closed descriptor.
  ~TLocalHttpServer() {
    fStop = true;
    fThread.join();
    ::close(fListen);
  }
  // The running thread has captured this, and the destructor closes fListen, so the object must
  // stay where it was built.
  TLocalHttpServer(const TLocalHttpServer&) = delete;
  TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

  int Port() const { return fPort; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(fPort) + path;
  }
  // Replaces an earlier route of the same path, also while the server runs.
  void SetRoute(const std::string& path, TRoute route) {
    std::lock_guard lock(fMutex);
    fRoutes[path] = std::move(route);
  }
  // The request lines ("GET /x") received so far.
  std::vector<std::string> Requests() {
    std::lock_guard lock(fMutex);
    return fRequests;
  }

 private:
  void Serve() {
    while (!fStop) {
      // The 100 ms limit is there for fStop, since a plain accept would block until a client came.
      // A timeout (0) and an error (-1) both lead back to the check of the flag.
      pollfd p{fListen, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int client = ::accept4(fListen, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      Handle(client);
      ::close(client);
    }
  }

  // send may take only part of the bytes: if 6000 of 10000 go out, the loop goes on with 4000 from
  // data + 6000. MSG_NOSIGNAL makes a connection closed by the client an error here instead of a
  // SIGPIPE that would end the test program.
  static bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  void Handle(int client) {
    std::string request;
    char buffer[4096];
    // The blank line may be split over two reads, so the whole text is searched each time. A
    // client that leaves before it gets no answer and is not logged.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
    }
    // For "GET /a.txt HTTP/1.1" the first space is at 3, pathStart is 4 and the next space is at
    // 10, which gives the 6 characters "/a.txt". A query string stays part of the path and of the
    // route's key.
    const std::string line = request.substr(0, request.find("\r\n"));
    const std::string method = line.substr(0, line.find(' '));
    const auto pathStart = line.find(' ') + 1;
    const std::string path = line.substr(pathStart, line.find(' ', pathStart) - pathStart);
    TRoute route;
    bool found = false;
    {
      // The route is copied so that the sending below runs without the lock. The request is logged
      // before the answer goes out, so a client that has its answer finds it in Requests().
      std::lock_guard lock(fMutex);
      fRequests.push_back(method + " " + path);
      const auto it = fRoutes.find(path);
      if (it != fRoutes.end()) {
        route = it->second;
        found = true;
      }
    }
    if (!found) {
      route.status = 404;
      route.body = "not found";
    }
    std::ifstream file;
    size_t size = route.body.size();
    if (!route.file.empty()) {
      // Opened at its end, the file gives its size by tellg; seekg then goes back to the start for
      // reading.
      file.open(route.file, std::ios::binary | std::ios::ate);
      size = static_cast<size_t>(file.tellg());
      file.seekg(0);
    }
    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " X\r\nConnection: close\r\n";
    if (!route.contentType.empty()) head += "Content-Type: " + route.contentType + "\r\n";
    if (route.sendLength) head += "Content-Length: " + std::to_string(size) + "\r\n";
    head += "\r\n";
    // HEAD gets the same headers as GET, with the length of the body that is left out.
    if (!SendAll(client, head.data(), head.size()) || method == "HEAD") return;
    if (route.file.empty()) {
      SendAll(client, route.body.data(), route.body.size());
      return;
    }
    // Blocks of 1 MiB keep a big file out of memory. The last, short read ends the loop but its
    // bytes are still sent: 2.5 MiB go out as 1, 1 and 0.5.
    std::vector<char> block(1 << 20);
    while (file) {
      file.read(block.data(), static_cast<std::streamsize>(block.size()));
      if (file.gcount() <= 0 || !SendAll(client, block.data(), static_cast<size_t>(file.gcount()))) break;
    }
  }

  int fListen = -1;
  int fPort = 0;
  std::atomic<bool> fStop{false};
  std::thread fThread;
  std::mutex fMutex;
  std::map<std::string, TRoute> fRoutes;
  std::vector<std::string> fRequests;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed).
inline int UnusedLocalPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address asks for port 0, so the system picks a free one, which getsockname reads
  // back before the socket is closed.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace bovaris::testing
