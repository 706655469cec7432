// The download helpers of the update engine: the size of a remote file, a
// file saved to disk and a text, over HTTP(S) with the network client.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace bovaris {

// Where the update engine finds the maker's download host, and how its
// certificate is verified (the system's authorities, or CA_FILE when set).
// Process-wide; set at start-up.
struct TUpdateHostSettings {
  std::string DOWNLOAD_HOST = "https://download.norvasoft.ro/";
  std::string CA_FILE;
};
TUpdateHostSettings& UpdateHostSettings();
// Section "UPDATE" of the application INI: "DOWNLOAD_HOST" (the default
// above when empty) and "CA_FILE" (else the "CA_FILE" of "API_DATA").
void LoadUpdateHostSettings(const std::string& aIniFile);
// The download host's address followed by aPath, with one "/" between them.
std::string GetDownloadHostUrl(const std::string& aPath);
// The version file: "download/bovaris/update8/newVersion.txt" of the host.
std::string GetVersionFileUrl();

// Called with the bytes received and the total (0 when unknown); false stops
// the transfer.
using TDownloadProgress = std::function<bool(std::int64_t aDone, std::int64_t aTotal)>;

// Every helper verifies an https:// server's certificate as the settings say;
// plain http:// is used only where an address says so.

// HEAD request: true with the Content-Length (-1 when the server gives
// none); any error or a status of 400 or more gives false.
bool GetRemoteFileSize(const std::string& aURL, std::int64_t& aSize);

// Creates the file's folder, then GETs the URL into the file. A status
// outside 200..299 is "Download failed. URL: %s StatusCode: %d"; any failure
// leaves no file of that name and raises
// "DownloadFile error (<url> -> <file>): <reason>". True otherwise.
bool DownloadFile(const std::string& aURL, const std::string& aFileName,
                  const TDownloadProgress& aProgress = {});

// GET as text, converted to UTF-8 from the charset the answer declares
// (ISO-8859-1 / windows-1252 are converted, anything else is taken as
// UTF-8). A status outside 200..299 is "Failed to GET %s (Status %d)"; any
// failure raises "GetUrlAsString error (<url>): <reason>".
std::string GetUrlAsString(const std::string& aURL);

}  // namespace bovaris
