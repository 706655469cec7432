/*
 * Fetches sizes, files and texts for the update engine through TNetClient, with the host and CA
 * file taken from one process-wide settings object. LoadUpdateHostSettings fills that object and
 * has to run before the transfers that depend on it. GetRemoteFileSize turns failures into false,
 * while DownloadFile and GetUrlAsString raise an error that names the URL and wraps the reason.
 */
#include "update/download.h"

#include <filesystem>

#include "core/net/net_client.h"
#include "core/text/ini_file.h"
#include "core/text/types.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

net::TTransferOptions TransportOptions() {
  net::TTransferOptions options;
  options.caFile = UpdateHostSettings().CA_FILE;
  return options;
}

bool IsSuccessStatus(long status) { return status >= 200 && status <= 299; }

// The reason of a failed transfer: the status text when the server answered
// outside 2xx, else the client's error.
std::string StatusOrError(const net::TTransferResult& r, const std::string& statusText) {
  // The status text applies only when the transfer itself worked: a 404 with curlCode 0 gives the
  // status text, a refused connection gives the client's own error.
  if (r.curlCode == 0 && r.responseCode != 0 && !IsSuccessStatus(r.responseCode)) return statusText;
  return r.error;
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Code points from 0x80 to 0xFF need two bytes: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80
      // | 0x29).
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string DecodeBody(const std::string& body, const std::string& contentType) {
  const std::string type = LowerAscii(contentType);
  const auto pos = type.find("charset=");
  if (pos == std::string::npos) return body;
  std::string charset = type.substr(pos + 8);
  charset = charset.substr(0, charset.find_first_of("; "));
  // A quoted name loses its quotes: in "latin1" with quotes the closing one is at index 7, so 6
  // characters are taken from index 1.
  if (!charset.empty() && charset.front() == '"') charset = charset.substr(1, charset.find('"', 1) - 1);
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "windows-1252" || charset == "cp1252")
    return Latin1ToUtf8(body);
  return body;
}

}  // namespace

TUpdateHostSettings& UpdateHostSettings() {
  static TUpdateHostSettings settings;
  return settings;
}

void LoadUpdateHostSettings(const std::string& aIniFile) {
  const TIniFile ini(aIniFile);
  TUpdateHostSettings& s = UpdateHostSettings();
  const std::string host = Trim(ini.ReadString("UPDATE", "DOWNLOAD_HOST", ""));
  // A blank entry brings back the built-in address, even when an earlier load had set another one.
  s.DOWNLOAD_HOST = host.empty() ? TUpdateHostSettings{}.DOWNLOAD_HOST : host;
  s.CA_FILE = Trim(ini.ReadString("UPDATE", "CA_FILE", ""));
  if (s.CA_FILE.empty()) s.CA_FILE = Trim(ini.ReadString("API_DATA", "CA_FILE", ""));
}

// Strips the slashes on both sides of the joint first, so a host ending in "//" and a path
// starting with "/" still meet with a single one.
std::string GetDownloadHostUrl(const std::string& aPath) {
  std::string host = UpdateHostSettings().DOWNLOAD_HOST;
  while (!host.empty() && host.back() == '/') host.pop_back();
  std::string path = aPath;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return host + "/" + path;
}

std::string GetVersionFileUrl() { return GetDownloadHostUrl("download/bovaris/update8/newVersion.txt"); }

bool GetRemoteFileSize(const std::string& aURL, std::int64_t& aSize) {
  try {
    const net::TTransferResult r = net::TNetClient().Head(aURL, TransportOptions());
    // aSize is written only on success and keeps the caller's value otherwise.
    if (!r.ok || !IsSuccessStatus(r.responseCode)) return false;
    aSize = r.size;
    return true;
  } catch (...) {
    return false;
  }
}

bool DownloadFile(const std::string& aURL, const std::string& aFileName, const TDownloadProgress& aProgress) {
  std::error_code ec;
  try {
    const fs::path folder = fs::path(aFileName).parent_path();
    if (!folder.empty() && !fs::exists(folder, ec)) {
      fs::create_directories(folder, ec);
      if (ec) RaiseError("Cannot create the folder " + folder.string() + ": " + ec.message());
    }
    net::TTransferOptions options = TransportOptions();
    options.progress = aProgress;
    // A download that stalls for two minutes fails instead of holding the lock.
    options.lowSpeedBytes = 1;
    options.lowSpeedSec = 120;
    const net::TTransferResult r = net::TNetClient().DownloadToFile(aURL, aFileName, options);
    const std::string statusText =
        FormatMsg("Download failed. URL: %s StatusCode: %d", {aURL, std::to_string(r.responseCode)});
    if (!r.ok) RaiseError(StatusOrError(r, statusText));
    // A response code of 0 passes when the client reports success, whereas GetRemoteFileSize
    // refuses it.
    if (r.responseCode != 0 && !IsSuccessStatus(r.responseCode)) RaiseError(statusText);
    return true;
  } catch (const std::exception& e) {
    // Removes whatever the failed transfer left, so that a partial file cannot be taken for a
    // finished download. This covers any failure in the block, so a file that had this name before
    // the call goes too.
    fs::remove(aFileName, ec);
    RaiseError(FormatMsg("DownloadFile error (%s -> %s): %s", {aURL, aFileName, e.what()}));
  }
}

std::string GetUrlAsString(const std::string& aURL) {
  try {
    const net::TTransferResult r = net::TNetClient().Get(aURL, TransportOptions());
    const std::string statusText =
        FormatMsg("Failed to GET %s (Status %d)", {aURL, std::to_string(r.responseCode)});
    if (!r.ok) RaiseError(StatusOrError(r, statusText));
    if (!IsSuccessStatus(r.responseCode) && r.responseCode != 0) RaiseError(statusText);
    return DecodeBody(r.body, r.contentType);
  } catch (const std::exception& e) {
    RaiseError(FormatMsg("GetUrlAsString error (%s): %s", {aURL, e.what()}));
  }
}

}  // namespace bovaris
