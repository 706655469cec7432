// The download helpers of the update engine: the size of a remote file, a
// file saved to disk and a text, over HTTP(S) with the network client.
#pragma once

#include <cstdint>
#include <string>

namespace bovaris {

// HEAD request: true with the Content-Length (-1 when the server gives
// none); any error or a status of 400 or more gives false.
bool GetRemoteFileSize(const std::string& aURL, std::int64_t& aSize);

// Creates the file's folder, then GETs the URL into the file. A status
// outside 200..299 is "Download failed. URL: %s StatusCode: %d"; any failure
// leaves no file of that name and raises
// "DownloadFile error (<url> -> <file>): <reason>". True otherwise.
bool DownloadFile(const std::string& aURL, const std::string& aFileName);

// GET as text, converted to UTF-8 from the charset the answer declares
// (ISO-8859-1 / windows-1252 are converted, anything else is taken as
// UTF-8). A status outside 200..299 is "Failed to GET %s (Status %d)"; any
// failure raises "GetUrlAsString error (<url>): <reason>".
std::string GetUrlAsString(const std::string& aURL);

}  // namespace bovaris
