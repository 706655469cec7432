/*
 * Turns the outcome of a transfer into the error text shown for it. XDataFailureText first asks
 * TransferFailed whether an answer arrived whole; if not, the code comes from the transfer,
 * otherwise from the JSON error body.
 */
#include "core/remote_db/remote_http.h"

#include <curl/curl.h>

#include "core/text/json_segments.h"

namespace bovaris {

int NoAnswerErrorCode(const net::TTransferResult& result) {
  switch (result.curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return 12007;
    case CURLE_OPERATION_TIMEDOUT:
      return 12002;
    default:
      return 12029;
  }
}

// On false, code and message keep what the caller put in them. A missing or non-string member
// gives "".
bool ReadErrorBody(const std::string& body, std::string& code, std::string& message) {
  TJSONValue j;
  if (!TryParseJSON(body, j) || !j.is_object() || !j.contains("error") || !j["error"].is_object()) return false;
  const TJSONValue& e = j["error"];
  code = e.contains("code") && e["code"].is_string() ? e["code"].get<std::string>() : "";
  message = e.contains("message") && e["message"].is_string() ? e["message"].get<std::string>() : "";
  return true;
}

bool TransferFailed(const net::TTransferResult& result) {
  // Both tests are needed: a connection lost during the body leaves, say, status 200 with a curl
  // error.
  return result.responseCode == 0 || result.curlCode != CURLE_OK;
}

std::string XDataFailureText(const std::string& url, const net::TTransferResult& result) {
  std::string text = "XData server request error.\r\nUri: " + url + "\r\n";
  if (result.responseCode != 0) text += "Status code: " + std::to_string(result.responseCode) + "\r\n";
  if (TransferFailed(result)) {
    text += "Error Code: " + std::to_string(NoAnswerErrorCode(result)) + "\r\n" + result.error;
    // Leaves before the body is read, since a broken transfer may have delivered half of it.
    return text;
  }
  std::string code, message;
  if (ReadErrorBody(result.body, code, message)) {
    if (!code.empty()) text += "Error Code: " + code + "\r\n";
    text += message;
  }
  return text;
}

}  // namespace bovaris
