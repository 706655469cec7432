// One client for HTTP(S) and FTP(S) on libcurl, shared by the desktop program
// and the services. Each call is one blocking transfer on its own handle, so a
// client may be used from any thread (one call at a time per client).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bovaris::net {

enum class TFtpTls {
  None,      // plain FTP
  Explicit,  // AUTH TLS on the control port, data protected
  Implicit,  // ftps://, TLS from the first byte
};

struct TTransferOptions {
  long connectTimeoutSec = 30;
  long timeoutSec = 0;  // 0: no limit on the whole transfer
  // Abort when fewer than lowSpeedBytes per second flow for lowSpeedSec seconds (0: off).
  long lowSpeedBytes = 0;
  long lowSpeedSec = 0;
  // TLS: the server's certificate is verified against the system's authorities,
  // or against caFile when set. verifyPeer = false only where a setting asks for it.
  std::string caFile;
  bool verifyPeer = true;
  // FTP
  std::string userName;
  std::string password;
  TFtpTls tls = TFtpTls::None;
  bool passive = true;
  // HTTP
  std::map<std::string, std::string> headers;
  // Called during the transfer with bytes done and total (0 when unknown);
  // returning false aborts the transfer.
  std::function<bool(std::int64_t done, std::int64_t total)> progress;
  // The FTP conversation, one line at a time: the commands sent (aSent true)
  // and the server's replies. The password of a login shows as "PASS ***".
  std::function<void(bool aSent, const std::string& aLine)> conversation;
};

struct TTransferResult {
  bool ok = false;
  long responseCode = 0;  // HTTP status or last FTP reply code
  int curlCode = 0;
  bool aborted = false;     // the progress callback asked to stop
  std::string error;        // readable reason when !ok
  std::string body;         // response text (GET/POST) or listing
  std::int64_t size = -1;   // HEAD/SIZE result, bytes transferred for up/downloads
  std::string contentType;  // HTTP Content-Type of the answer ("" when none)
};

class TNetClient {
 public:
  TNetClient();

  // HTTP. A status of 400 or more counts as a failure (ok = false, body kept).
  TTransferResult Get(const std::string& url, const TTransferOptions& options = {}) const;
  TTransferResult Post(const std::string& url, const std::string& body, const std::string& contentType,
                       const TTransferOptions& options = {}) const;
  // Size from Content-Length (size -1 when the server gives none).
  TTransferResult Head(const std::string& url, const TTransferOptions& options = {}) const;

  // HTTP or FTP download into a file. The data goes to "<file>.part" first and
  // replaces the file only when complete; on failure nothing is left behind.
  TTransferResult DownloadToFile(const std::string& url, const std::string& file,
                                 const TTransferOptions& options = {}) const;

  // FTP. url is "ftp://host[:port]/path" (the scheme is set from options.tls).
  TTransferResult UploadFile(const std::string& url, const std::string& file,
                             const TTransferOptions& options = {}) const;
  // Size of a remote file (SIZE), -1 when the server does not know it.
  TTransferResult RemoteFileSize(const std::string& url, const TTransferOptions& options = {}) const;
  // Names in a remote folder (url ends with "/"), one per entry, in the server's order.
  TTransferResult ListNames(const std::string& url, std::vector<std::string>& names,
                            const TTransferOptions& options = {}) const;
  TTransferResult DeleteRemoteFile(const std::string& url, const TTransferOptions& options = {}) const;
  TTransferResult MakeRemoteFolder(const std::string& url, const TTransferOptions& options = {}) const;

  // SMTP: sends a complete message (headers and body, CRLF lines) from aFrom
  // to every recipient, on "smtp://host:port". options.tls Explicit requires
  // STARTTLS (the server's certificate verified); userName and password, when
  // set, are used to log in.
  TTransferResult SendMail(const std::string& url, const std::string& aFrom,
                           const std::vector<std::string>& aRecipients, const std::string& aMessage,
                           const TTransferOptions& options = {}) const;
  // "ftp://host:port/" or "ftps://..." from a host, port and the TLS mode.
  static std::string FtpUrl(const std::string& host, int port, TFtpTls tls, const std::string& path);
  // Percent-encodes one path segment (a file name with blanks, say).
  static std::string EscapeSegment(const std::string& segment);
};

}  // namespace bovaris::net
