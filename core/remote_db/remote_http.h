// Requests of the cloud client over TNetClient and the failure texts they
// leave (docs/cloud-wire.md), read by the call frame's translator.
#pragma once

#include <string>

#include "core/net/net_client.h"
#include "core/text/types.h"

namespace bovaris {

// A contract call that failed (the XData client's request error).
class EXDataRequestError : public ENorvaError {
 public:
  using ENorvaError::ENorvaError;
};

// A request of the remote database that failed.
class ERemoteDBRequestError : public ENorvaError {
 public:
  using ENorvaError::ENorvaError;
};

// 12007 (unknown host), 12002 (time-out) or 12029 (no connection, or the
// connection lost) of a transfer that did not complete.
int NoAnswerErrorCode(const net::TTransferResult& result);

// The transfer did not complete: no answer, or an answer cut short after its
// status line (a truncated body, the call's time-out during the body).
bool TransferFailed(const net::TTransferResult& result);

// "XData server request error." with "Uri:", "Status code:" and, where the
// answer's body held them, "Error Code:" and the message. A transfer that
// did not complete gives "Error Code:" with NoAnswerErrorCode and the
// transfer's reason (after the status line when one arrived).
std::string XDataFailureText(const std::string& url, const net::TTransferResult& result);

// The code and message of an error answer ({"error":{"code","message"}}),
// false when the body holds none.
bool ReadErrorBody(const std::string& body, std::string& code, std::string& message);

}  // namespace bovaris
