/*
 * Wraps libcurl's easy interface so that HTTP, FTP and SMTP operations share one setup and one way
 * of reporting results. A public operation builds a local Transfer from the URL and options, adds
 * its own libcurl settings and data callbacks through Handle(), then calls Perform() and fills in
 * the parts of the result that only it knows. Buffers, files and string lists handed to libcurl
 * are passed by pointer, so they stay in the calling function until Perform() has returned.
 * Failures come back in TTransferResult, including a handle that could not be created, which is
 * why settings are guarded by a test of Handle() while Perform() is called regardless.
 */
#include "core/net/net_client.h"

#include <curl/curl.h>
#include <cstring>
#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

namespace bovaris::net {

namespace {

namespace fs = std::filesystem;

// Declared long because curl_easy_setopt is variadic and reads numeric options as long; an int
// could be misread on some platforms.
constexpr long kReceiveBufferSize = 512 * 1024;
constexpr size_t kFileBufferSize = 1024 * 1024;

// call_once makes threads that arrive together wait for a single curl_global_init, so later calls
// cost almost nothing and may be repeated freely.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;
using File = std::unique_ptr<std::FILE, FileCloser>;

// Write callback: libcurl may deliver a response in many pieces, so each one is appended.
// Returning anything other than the number of bytes offered makes libcurl fail the transfer.
size_t AppendToString(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// fwrite returns whole items, so the product is the bytes accepted. On a full disk it falls short
// of size * count, and libcurl stops with a write error.
size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(target)) * size;
}

// Read callback: libcurl passes a size of 1, so the item count from fread is also the byte count.
// Returning 0 tells libcurl that the data has ended.
size_t ReadFromFile(char* data, size_t size, size_t count, void* source) {
  return std::fread(data, size, count, static_cast<std::FILE*>(source));
}

// Claims every byte as handled so the transfer goes on. Without a write callback libcurl would
// print received data to standard output.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// Links the C progress callback to the caller's function and remembers that the caller, not the
// network, ended the transfer.
struct ProgressState {
  const TTransferOptions* options = nullptr;
  bool aborted = false;
};

// Reports one direction only, and upload wins once it has a total or any bytes. A download with
// 250 of 1000 bytes received arrives as (1000, 250, 0, 0) and calls progress(250, 1000). A nonzero
// return makes libcurl abort, and the flag lets Perform() tell this from other errors.
int OnProgress(void* state, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  auto* s = static_cast<ProgressState*>(state);
  const bool upload = ulTotal > 0 || ulNow > 0;
  const std::int64_t done = upload ? ulNow : dlNow;
  const std::int64_t total = upload ? ulTotal : dlTotal;
  if (!s->options->progress(done, total)) {
    s->aborted = true;
    return 1;
  }
  return 0;
}

// One transfer: the handle, its error buffer, headers and progress.
using TConversation = std::function<void(bool, const std::string&)>;

// Passes on only the header kinds, which for FTP are commands and replies; payload and libcurl's
// own notes are dropped. One call may hold several lines, so the block is cut at line feeds and
// each line is delivered without its CR or LF. The block has no terminating zero, hence the copy
// made with an explicit size.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* target) {
  if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN) return 0;
  const auto& conversation = *static_cast<const TConversation*>(target);
  const bool sent = type == CURLINFO_HEADER_OUT;
  std::string text(data, size);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Never the password, whatever the letter case of the command.
    if (sent && line.size() >= 4 && (line[0] | 0x20) == 'p' && (line[1] | 0x20) == 'a' &&
        (line[2] | 0x20) == 's' && (line[3] | 0x20) == 's' && (line.size() == 4 || line[4] == ' '))
      line = "PASS ***";
    // Masking has to come before this call, since the callback receives the line exactly as it
    // stands here.
    if (!line.empty()) conversation(sent, line);
    // Steps over the line feed. For a last piece without one, end is the text size, so start
    // passes it and the loop ends.
    start = end + 1;
  }
  return 0;
}

// libcurl keeps raw pointers to fError, fProgress and fOptions.conversation, so an object must
// stay where it was built: don't move it or put it in a container that relocates its elements. It
// is meant for one Perform(), as the aborted flag is never reset.
class Transfer {
 public:
  Transfer(const std::string& url, const TTransferOptions& options) : fOptions(options) {
    GlobalInit();
    fHandle.reset(curl_easy_init());
    // An empty text here lets Perform() see whether libcurl wrote a detailed message.
    fError[0] = 0;
    if (!fHandle) return;
    CURL* h = fHandle.get();
    // libcurl copies string options such as this one, so temporaries may be passed. Callback data,
    // lists and the error buffer are not copied.
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, fError);
    // Keeps libcurl from using signals for timeouts, which would be unsuitable in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSec);
    if (options.timeoutSec > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT, options.timeoutSec);
    if (options.lowSpeedSec > 0) {
      curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytes);
      curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSec);
    }
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, options.verifyPeer ? 1L : 0L);
    // 2 requires the certificate to match the host name, in addition to the check of its chain by
    // VERIFYPEER.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, options.verifyPeer ? 2L : 0L);
    if (!options.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.caFile.c_str());
    if (!options.userName.empty()) curl_easy_setopt(h, CURLOPT_USERNAME, options.userName.c_str());
    if (!options.password.empty()) curl_easy_setopt(h, CURLOPT_PASSWORD, options.password.c_str());
    // CURLUSESSL_ALL fails the transfer if the server refuses TLS, rather than going on in plain
    // text. Implicit needs no setting here because the ftps scheme already selects it.
    if (options.tls == TFtpTls::Explicit)
      curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // "-" selects active mode, where the server connects back to this machine, and lets libcurl
    // choose the local address.
    if (!options.passive) curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp,ftps");
    curl_slist* list = nullptr;
    for (const auto& [name, value] : options.headers)
      list = curl_slist_append(list, (name + ": " + value).c_str());
    // The list is borrowed by libcurl, so the member owns it until the transfer is over.
    fHeaders.reset(list);
    if (list) curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    if (options.progress) {
      // Points at the member copy, not at the constructor's argument, which may be gone by the
      // time Perform() runs.
      fProgress.options = &fOptions;
      curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
      curl_easy_setopt(h, CURLOPT_XFERINFODATA, &fProgress);
      // libcurl calls the progress function only when NOPROGRESS is 0; the default is 1.
      curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    if (options.conversation) {
      curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnDebug);
      curl_easy_setopt(h, CURLOPT_DEBUGDATA, &fOptions.conversation);
      // The debug callback is called only in verbose mode.
      curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    }
  }

  CURL* Handle() const { return fHandle.get(); }

  // Runs the transfer; an HTTP status of 400 or more is a failure.
  TTransferResult Perform() {
    TTransferResult r;
    if (!fHandle) {
      r.error = "curl_easy_init failed";
      return r;
    }
    const CURLcode code = curl_easy_perform(fHandle.get());
    r.curlCode = code;
    // Read before the error check, so a failed transfer still carries the server's last code if
    // there was one.
    curl_easy_getinfo(fHandle.get(), CURLINFO_RESPONSE_CODE, &r.responseCode);
    r.aborted = fProgress.aborted;
    // The string belongs to the handle, so it is copied into the result.
    char* contentType = nullptr;
    if (curl_easy_getinfo(fHandle.get(), CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
      r.contentType = contentType;
    if (code != CURLE_OK) {
      r.error = fError[0] ? std::string(fError) : std::string(curl_easy_strerror(code));
      // Replaces libcurl's general text for a callback abort.
      if (r.aborted) r.error = "Transfer abandonat.";
      return r;
    }
    char* scheme = nullptr;
    curl_easy_getinfo(fHandle.get(), CURLINFO_SCHEME, &scheme);
    // libcurl versions differ in the letter case of the scheme, so both spellings are accepted.
    // The test for 400 applies to HTTP alone because libcurl by default treats such an answer as a
    // completed transfer.
    const bool http = scheme && (std::string(scheme) == "HTTP" || std::string(scheme) == "HTTPS" ||
                                 std::string(scheme) == "http" || std::string(scheme) == "https");
    if (http && r.responseCode >= 400) {
      r.error = "HTTP " + std::to_string(r.responseCode);
      return r;
    }
    r.ok = true;
    return r;
  }

 private:
  // Declared before fHandle and so destroyed after it: cleaning up an FTP handle can still
  // exchange commands and call the conversation callback.
  TTransferOptions fOptions;
  CurlHandle fHandle;
  Slist fHeaders;
  ProgressState fProgress;
  char fError[CURL_ERROR_SIZE];
};

// libcurl before 8.9.0 may close the TLS 1.3 data connection of an FTP upload
// before the server has read all of it (the server answers 426 and keeps a
// truncated file); such uploads stay on TLS 1.2.
bool FtpUploadNeedsTls12() {
  const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
  // version_num holds one byte each for major, minor and patch: 8.8.0 is 0x080800 and is below the
  // limit, 8.9.0 is 0x080900 and is not. The version is that of the library loaded at run time.
  return v && v->version_num < 0x080900;
}

std::string WithScheme(const std::string& url, TFtpTls tls) {
  const auto pos = url.find("://");
  if (pos == std::string::npos) return url;
  const std::string scheme = url.substr(0, pos);
  if (scheme != "ftp" && scheme != "ftps") return url;
  return std::string(tls == TFtpTls::Implicit ? "ftps" : "ftp") + url.substr(pos);
}

}  // namespace

TNetClient::TNetClient() { GlobalInit(); }

TTransferResult TNetClient::Get(const std::string& url, const TTransferOptions& options) const {
  Transfer t(url, options);
  std::string body;
  if (t.Handle()) {
    curl_easy_setopt(t.Handle(), CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(t.Handle(), CURLOPT_WRITEDATA, &body);
  }
  TTransferResult r = t.Perform();
  r.body = std::move(body);
  // Counts the bytes actually received, also when the transfer failed part way.
  r.size = static_cast<std::int64_t>(r.body.size());
  return r;
}

TTransferResult TNetClient::Post(const std::string& url, const std::string& body,
                                 const std::string& contentType, const TTransferOptions& options) const {
  // A copy, because the given content type must replace any entry of that name in the caller's
  // headers. With neither, libcurl sends its default form type.
  TTransferOptions o = options;
  if (!contentType.empty()) o.headers["Content-Type"] = contentType;
  Transfer t(url, o);
  std::string answer;
  if (t.Handle()) {
    curl_easy_setopt(t.Handle(), CURLOPT_POSTFIELDS, body.data());
    // The explicit size lets the body contain zero bytes. POSTFIELDS does not copy, so body must
    // stay unchanged until Perform() returns.
    curl_easy_setopt(t.Handle(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(t.Handle(), CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(t.Handle(), CURLOPT_WRITEDATA, &answer);
  }
  TTransferResult r = t.Perform();
  r.body = std::move(answer);
  return r;
}

TTransferResult TNetClient::Head(const std::string& url, const TTransferOptions& options) const {
  Transfer t(url, options);
  if (t.Handle()) {
    curl_easy_setopt(t.Handle(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(t.Handle(), CURLOPT_WRITEFUNCTION, Discard);
  }
  TTransferResult r = t.Perform();
  if (r.ok) {
    // libcurl also reports -1 when the length is unknown, so the result keeps one meaning.
    curl_off_t length = -1;
    curl_easy_getinfo(t.Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    r.size = length;
  }
  return r;
}

TTransferResult TNetClient::DownloadToFile(const std::string& url, const std::string& file,
                                           const TTransferOptions& options) const {
  const std::string part = file + ".part";
  TTransferResult r;
  {
    File out(std::fopen(part.c_str(), "wb"));
    if (!out) {
      r.error = "Nu se poate crea fisierul " + part;
      return r;
    }
    // Large blocks: a download is limited by copying, not by the network.
    std::setvbuf(out.get(), nullptr, _IOFBF, kFileBufferSize);
    // Created after the file, so the handle is destroyed before the file it writes to is closed.
    // Both are gone at the end of this block, before the rename, which Windows would refuse on an
    // open file.
    Transfer t(WithScheme(url, options.tls), options);
    if (t.Handle()) {
      curl_easy_setopt(t.Handle(), CURLOPT_BUFFERSIZE, kReceiveBufferSize);
      curl_easy_setopt(t.Handle(), CURLOPT_WRITEFUNCTION, WriteToFile);
      curl_easy_setopt(t.Handle(), CURLOPT_WRITEDATA, out.get());
    }
    r = t.Perform();
    // Data may still sit in the large buffer, so a full disk can show up only here. An earlier
    // transfer error keeps its own message.
    if (std::fflush(out.get()) != 0 && r.ok) {
      r.ok = false;
      r.error = "Eroare la scrierea fisierului " + part;
    }
  }
  std::error_code ec;
  // An HTTP error page is also written to the part file, so an answer of 404 ends here and the
  // existing file stays untouched.
  if (!r.ok) {
    fs::remove(part, ec);
    return r;
  }
  r.size = static_cast<std::int64_t>(fs::file_size(part, ec));
  fs::rename(part, file, ec);
  if (ec) {
    fs::remove(part, ec);
    r.ok = false;
    r.error = "Nu se poate inlocui fisierul " + file;
  }
  return r;
}

TTransferResult TNetClient::UploadFile(const std::string& url, const std::string& file,
                                       const TTransferOptions& options) const {
  TTransferResult r;
  // Opened before any connection is made, so a file that cannot be read costs no network traffic.
  File in(std::fopen(file.c_str(), "rb"));
  if (!in) {
    r.error = "Fisierul " + file + " nu exista.";
    return r;
  }
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  Transfer t(WithScheme(url, options.tls), options);
  if (t.Handle()) {
    curl_easy_setopt(t.Handle(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(t.Handle(), CURLOPT_READFUNCTION, ReadFromFile);
    curl_easy_setopt(t.Handle(), CURLOPT_READDATA, in.get());
    // With an unknown size libcurl reads until the callback returns 0.
    if (!ec) curl_easy_setopt(t.Handle(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    const bool ftp = url.rfind("ftp://", 0) == 0 || url.rfind("ftps://", 0) == 0;
    // The minimum and maximum are both set to 1.2, so TLS 1.3 cannot be negotiated.
    if (ftp && options.tls != TFtpTls::None && FtpUploadNeedsTls12())
      curl_easy_setopt(
          t.Handle(), CURLOPT_SSLVERSION,
          static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
  }
  r = t.Perform();
  if (r.ok) r.size = ec ? -1 : static_cast<std::int64_t>(size);
  return r;
}

namespace {
// Read position in a message owned by the caller; text must stay valid for the whole transfer.
struct MessageSource {
  const std::string* text;
  size_t offset = 0;
};
size_t ReadFromMessage(char* data, size_t size, size_t count, void* source) {
  auto* m = static_cast<MessageSource*>(source);
  // Gives out at most what is left. A message of 100000 bytes read into a 65536-byte buffer goes
  // out as 65536, then 34464, then 0, which ends it.
  const size_t n = std::min(size * count, m->text->size() - m->offset);
  std::memcpy(data, m->text->data() + m->offset, n);
  m->offset += n;
  return n;
}
}  // namespace

TTransferResult TNetClient::SendMail(const std::string& url, const std::string& aFrom,
                                     const std::vector<std::string>& aRecipients, const std::string& aMessage,
                                     const TTransferOptions& options) const {
  TTransferResult r;
  if (aRecipients.empty()) {
    r.error = "Nu exista destinatari.";
    return r;
  }
  Transfer t(url, options);
  MessageSource source{&aMessage};
  Slist recipients;
  if (t.Handle()) {
    CURL* h = t.Handle();
    // Replaces the protocol list set by Transfer, which does not include smtp.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
    // Any mode other than None, Implicit included, demands TLS and fails without it.
    curl_easy_setopt(h, CURLOPT_USE_SSL,
                     static_cast<long>(options.tls == TFtpTls::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, ("<" + aFrom + ">").c_str());
    curl_slist* list = nullptr;
    for (const std::string& to : aRecipients) list = curl_slist_append(list, ("<" + to + ">").c_str());
    // libcurl does not copy the recipient list, so this owner must live until Perform() has
    // returned.
    recipients.reset(list);
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, list);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadFromMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &source);
  }
  return t.Perform();
}

TTransferResult TNetClient::RemoteFileSize(const std::string& url, const TTransferOptions& options) const {
  Transfer t(WithScheme(url, options.tls), options);
  if (t.Handle()) {
    curl_easy_setopt(t.Handle(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(t.Handle(), CURLOPT_FILETIME, 1L);
    curl_easy_setopt(t.Handle(), CURLOPT_WRITEFUNCTION, Discard);
  }
  TTransferResult r = t.Perform();
  if (r.ok) {
    curl_off_t length = -1;
    curl_easy_getinfo(t.Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    r.size = length;
  }
  return r;
}

TTransferResult TNetClient::ListNames(const std::string& url, std::vector<std::string>& names,
                                      const TTransferOptions& options) const {
  Transfer t(WithScheme(url, options.tls), options);
  std::string listing;
  if (t.Handle()) {
    // Asks for bare names instead of the server's long listing format.
    curl_easy_setopt(t.Handle(), CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(t.Handle(), CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(t.Handle(), CURLOPT_WRITEDATA, &listing);
  }
  TTransferResult r = t.Perform();
  // Emptied on failure too, so the caller never sees names from an earlier call.
  names.clear();
  if (r.ok) {
    std::string line;
    for (char c : listing) {
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    // Keeps a last name that has no line feed: "a.txt\r\nb.txt" gives both names.
    if (!line.empty()) names.push_back(line);
  }
  r.body = std::move(listing);
  return r;
}

namespace {

// Runs one FTP command on the folder of url after logging in.
TTransferResult FtpCommand(const std::string& url, const std::string& command,
                           const TTransferOptions& options) {
  Transfer t(WithScheme(url, options.tls), options);
  // The list copies the command text but is itself only lent to libcurl, so it is held here until
  // Perform() returns.
  Slist commands(curl_slist_append(nullptr, command.c_str()));
  if (t.Handle()) {
    curl_easy_setopt(t.Handle(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(t.Handle(), CURLOPT_QUOTE, commands.get());
    curl_easy_setopt(t.Handle(), CURLOPT_WRITEFUNCTION, Discard);
  }
  return t.Perform();
}

// Splits "ftp://host/a/b.txt" into "ftp://host/a/" and "b.txt" (unescaped as given).
std::pair<std::string, std::string> SplitFolder(const std::string& url) {
  const auto slash = url.find_last_of('/');
  // Without a slash the whole text counts as the folder and the name is empty.
  if (slash == std::string::npos) return {url, ""};
  return {url.substr(0, slash + 1), url.substr(slash + 1)};
}

std::string Unescape(const std::string& text) {
  int length = 0;
  // Turns "%20" back into a blank. The length is returned separately because decoded text may
  // contain zero bytes.
  char* raw = curl_easy_unescape(nullptr, text.c_str(), static_cast<int>(text.size()), &length);
  if (!raw) return text;
  std::string out(raw, static_cast<size_t>(length));
  curl_free(raw);
  return out;
}

}  // namespace

TTransferResult TNetClient::DeleteRemoteFile(const std::string& url, const TTransferOptions& options) const {
  const auto [folder, name] = SplitFolder(url);
  // The name is decoded because a raw FTP command is sent as it stands, while libcurl decodes the
  // path of a URL itself.
  return FtpCommand(folder, "DELE " + Unescape(name), options);
}

TTransferResult TNetClient::MakeRemoteFolder(const std::string& url, const TTransferOptions& options) const {
  std::string trimmed = url;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  const auto [folder, name] = SplitFolder(trimmed);
  return FtpCommand(folder, "MKD " + Unescape(name), options);
}

std::string TNetClient::FtpUrl(const std::string& host, int port, TFtpTls tls, const std::string& path) {
  std::string url = tls == TFtpTls::Implicit ? "ftps://" : "ftp://";
  url += host;
  if (port > 0) url += ":" + std::to_string(port);
  if (path.empty() || path.front() != '/') url += "/";
  url += path;
  return url;
}

std::string TNetClient::EscapeSegment(const std::string& segment) {
  // Needed here because a static method can run before any client exists.
  GlobalInit();
  // Slashes are encoded too, as %2F, so a whole path must be escaped segment by segment. "my
  // file.txt" becomes "my%20file.txt".
  char* raw = curl_easy_escape(nullptr, segment.c_str(), static_cast<int>(segment.size()));
  if (!raw) return segment;
  std::string out(raw);
  curl_free(raw);
  return out;
}

}  // namespace bovaris::net
