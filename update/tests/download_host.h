// The maker's download host for the tests: an HTTPS server on 127.0.0.1
// with a certificate of a test authority made once per test program, serving
// the version file and the archives from memory. Archives can be published
// with a wrong digest, without their member, truncated or slow.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/test_support.h"
#include "core/text/core_functions.h"
#include "core/text/json_segments.h"
#include "update/services_tables.h"
#include "update/update_helper.h"

namespace bovaris::testing {

// ca.pem (the authority), host.pem and host.key (127.0.0.1, signed by it).
struct TTestAuthority {
  // Must end with "/", since the file names are appended to it directly.
  std::string folder;
  std::string ca() const { return folder + "ca.pem"; }
  std::string cert() const { return folder + "host.pem"; }
  std::string key() const { return folder + "host.key"; }
};

// Both statics are built on the first call, which C++ guards against concurrent callers, and later
// hosts reuse the same files. The folder is static as well because the authority holds just its
// path.
inline const TTestAuthority& TestAuthority() {
  static TempDir dir("bovaris_update_ca_");
  static const TTestAuthority authority = [] {
    const std::string d = dir.path;
    // The output of openssl is appended to a log in the folder, so that the exception can quote
    // the reason of a failure.
    const auto run = [&](const std::string& command) {
      if (std::system((command + " >>'" + d + "openssl.log' 2>&1").c_str()) != 0)
        throw std::runtime_error("openssl failed: " + ReadFile(d + "openssl.log"));
    };
    // -nodes leaves the key unencrypted, so openssl does not stop to ask for a passphrase.
    run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=BovarisUpdateTestCA -keyout '" + d +
        "ca.key' -out '" + d + "ca.pem'");
    run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout '" + d + "host.key' -out '" + d +
        "host.csr'");
    // A client that checks the host looks for an IP address in subjectAltName, so the CN of the
    // request is not enough. The temporary stream closes at the end of this statement, which puts
    // the text on disk before the next command reads it.
    std::ofstream(d + "host.ext") << "subjectAltName=IP:127.0.0.1\n";
    run("openssl x509 -req -in '" + d + "host.csr' -CA '" + d + "ca.pem' -CAkey '" + d +
        "ca.key' -CAcreateserial -days 2 -extfile '" + d + "host.ext' -out '" + d + "host.pem'");
    return TTestAuthority{d};
  }();
  return authority;
}

// A zip archive holding aFile's content under aMemberName.
inline std::string MakeArchive(const std::string& aWorkFolder, const std::string& aMemberName,
                               const std::string& aContent) {
  // The random part keeps several archives made in one work folder apart. The zip is built inside
  // the staging folder and read into memory before the folder is removed.
  const std::string staging = aWorkFolder + "staging_" + GetRandomName() + "/";
  std::filesystem::create_directories(staging);
  std::ofstream(staging + aMemberName, std::ios::binary) << aContent;
  const std::string zip = staging + "archive.zip";
  AddFileToZip(staging + aMemberName, zip);
  std::string bytes = ReadFile(zip);
  std::filesystem::remove_all(staging);
  return bytes;
}

// The content of a program that carries its file version (a shell script:
// the marker follows its last command).
inline std::string VersionedScript(const std::string& aVersion, const std::string& aBody = "exit 0\n") {
  // The added "exit 0" stops the shell before the marker even when aBody has no exit of its own.
  // The '\0' is appended as a char, since inside the literal it would end the text there.
  return std::string("#!/bin/sh\n") + aBody + "exit 0\n# BOVARIS-FILE-VERSION:" + aVersion + '\0' + "\n";
}

// An HTTPS server of its own (not the tests' plain local server, whose name
// another header of the update tests takes).
class TDownloadHost {
 public:
  enum class TFault { None, WrongHash, MissingMember, Truncated, Slow };
  struct TRequest {
    std::string method;
    std::string target;
  };

  // The handlers are registered and the port is bound before the thread starts, so Port and Url
  // are valid as soon as the constructor returns.
  TDownloadHost() : fServer(TestAuthority().cert().c_str(), TestAuthority().key().c_str()) {
    // Runs before the route is chosen, so requests that end in 404 are recorded too. Unhandled
    // lets the normal routing go on.
    fServer.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(fMutex);
      fRequests.push_back({req.method, req.path});
      return httplib::Server::HandlerResponse::Unhandled;
    });
    fServer.Get(R"(/download/bovaris/update8/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      int slowMs = 0;
      {
        // httplib calls the handlers on its worker threads. The body and the delay are copied out
        // under the lock, so a slow transfer does not block Put or Requests.
        std::lock_guard lock(fMutex);
        const auto it = fFiles.find(req.path);
        if (it == fFiles.end()) {
          res.status = 404;
          res.set_content("not found", "text/plain");
          return;
        }
        body = it->second;
        slowMs = fSlowMs.count(req.path) ? fSlowMs[req.path] : 0;
      }
      // httplib sends HEAD requests through Get handlers as well; they skip the delay and get the
      // size at once.
      if (slowMs > 0 && req.method == "GET") {
        // The body in ten parts, slowMs in all.
        auto shared = std::make_shared<std::string>(std::move(body));
        const size_t size = shared->size();
        res.set_content_provider(size, "application/octet-stream",
                                 [shared, slowMs](size_t offset, size_t length, httplib::DataSink& sink) {
                                   std::this_thread::sleep_for(std::chrono::milliseconds(slowMs / 10));
                                   // httplib calls again with a higher offset until the whole size
                                   // is sent. With 1500 ms each call waits 150 ms. The minimum of
                                   // 1 keeps bodies under ten bytes moving, where size / 10 is 0.
                                   const size_t part = std::min(length, std::max<size_t>(shared->size() / 10, 1));
                                   sink.write(shared->data() + offset, part);
                                   return true;
                                 });
        return;
      }
      res.set_content(body, "application/octet-stream");
    });
    fPort = fServer.bind_to_any_port("127.0.0.1");
    if (fPort <= 0) throw std::runtime_error("the download host cannot listen");
    fThread = std::thread([this] { fServer.listen_after_bind(); });
  }
  ~TDownloadHost() {
    // stop makes listen_after_bind return, so that join can finish; destroying a thread that is
    // still joinable would end the program.
    fServer.stop();
    if (fThread.joinable()) fThread.join();
  }
  // The thread and the handlers hold this object's address, so it must not be copied.
  TDownloadHost(const TDownloadHost&) = delete;
  TDownloadHost& operator=(const TDownloadHost&) = delete;

  int Port() const { return fPort; }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(fPort) + "/"; }
  // The requests answered so far.
  std::vector<TRequest> Requests() {
    std::lock_guard lock(fMutex);
    return fRequests;
  }

  // aPath is the full path of the URL from its leading "/", because the handler looks up req.path
  // as it is.
  void Put(const std::string& aPath, std::string aBody) {
    std::lock_guard lock(fMutex);
    fFiles[aPath] = std::move(aBody);
  }
  void SetSlow(const std::string& aPath, int aMs) {
    std::lock_guard lock(fMutex);
    fSlowMs[aPath] = aMs;
  }
  // The delay of SetSlow is kept, so a body put at the same path later is slow again.
  void Remove(const std::string& aPath) {
    std::lock_guard lock(fMutex);
    fFiles.erase(aPath);
  }

  // Publishes the target's archive holding aContent at aVersion and returns
  // the version-file members ("<name>": version, "<name>_HASH": digest).
  TJSONValue Publish(std::uint8_t aAppId, const std::string& aInstalledName, const std::string& aVersion,
                     const std::string& aContent, const std::string& aWorkFolder, TFault aFault = TFault::None) {
    // Only the last extension goes: "Bovaris.exe" and "Bovaris" both give "Bovaris", which names
    // the zip and the version-file members. The caller collects the returned members and passes
    // them to PutVersionFile, as nothing is announced here.
    const std::string stem = std::filesystem::path(aInstalledName).stem().string();
    std::string archive =
        MakeArchive(aWorkFolder, aFault == TFault::MissingMember ? "other_file" : aInstalledName, aContent);
    // Taken before the truncation, so a truncated archive does not match its announced digest.
    // With MissingMember the digest is right and just the content is wrong; with WrongHash the
    // archive is intact and the announced digest is 64 zeros.
    const std::string digest = Sha256Of(aWorkFolder, archive);
    const std::string path = "/download/bovaris/update8/" + GetUpdateTargetServerFolder(aAppId) + "/" + aVersion +
                             "/" + stem + ".zip";
    if (aFault == TFault::Truncated) archive.resize(archive.size() / 2);
    Put(path, archive);
    if (aFault == TFault::Slow) SetSlow(path, 1500);
    TJSONValue members;
    members[stem] = aVersion;
    members[stem + "_HASH"] = aFault == TFault::WrongHash ? std::string(64, '0') : digest;
    return members;
  }

  void PutVersionFile(const TJSONValue& aMembers) { Put("/download/bovaris/update8/newVersion.txt", aMembers.dump()); }

  // Written to a file first because GetFileSHA256, which does the hashing, takes a file name.
  static std::string Sha256Of(const std::string& aWorkFolder, const std::string& aBytes) {
    const std::string file = aWorkFolder + "digest_" + GetRandomName();
    std::ofstream(file, std::ios::binary) << aBytes;
    const std::string digest = GetFileSHA256(file);
    std::filesystem::remove(file);
    return digest;
  }

 private:
  httplib::SSLServer fServer;
  int fPort = 0;
  std::thread fThread;
  // Guards fRequests, fFiles and fSlowMs, which the test's thread and the server's threads share.
  std::mutex fMutex;
  std::vector<TRequest> fRequests;
  std::map<std::string, std::string> fFiles;
  std::map<std::string, int> fSlowMs;
};

}  // namespace bovaris::testing
