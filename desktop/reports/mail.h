// E-mail of a report: the message data, the operator's kept SMTP settings
// (where the mail options dialog writes them) and the sending over SMTP.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/net/net_client.h"
#include "core/text/types.h"

namespace bovaris {

class TIB_Transaction;

struct TMailData {
  std::string SMTPHost;
  int Port = 0;
  bool isAUTH = false;
  bool isTLS_SSL = false;
  std::string From, UserName, Password, MailTo, MailCC, MailBCC, Subject, fAttach, Body, Signature;
};

// One kept settings row of a mail kind.
struct TMailSettings {
  std::string host;
  int port = 0;
  std::string from, userName, password;
  bool auth = false, tls = false;
  std::string to, cc, bcc, signature;
};

// The table the session's settings live in: the authorised operator's
// synchronised options when synchronisation is on, else the user's options.
struct TMailSettingsPlace {
  bool operatorTable = false;
  int owner = 0;
};
TMailSettingsPlace MailSettingsPlace();

std::optional<TMailSettings> ReadMailSettings(TIB_Transaction& aRead, int aKind);
// Inserts or updates the row (not committed here).
void WriteMailSettings(TIB_Transaction& aWrite, int aKind, const TMailSettings& aSettings);
// The first failing check's message ("" when all pass) and the field it names.
std::string ValidateMailSettings(const TMailSettings& aSettings, std::string* aField = nullptr);

// The mail data of a report: the PDF attached, subject and body from the
// title, the SMTP settings, sender, recipients and signature from the kept row.
TMailData ReportMailData(const std::optional<TMailSettings>& aSettings, const std::string& aTitle,
                         const std::string& aPdf, bool aReportWindow);

// "<subject>, {dd.mm.yyyy, hh:mm:ss}".
std::string MailSubjectStamp(const std::string& aSubject, TDateTime aWhen);
// The body with the signature after a line break.
std::string BodyWithSignature(const std::string& aBody, const std::string& aSignature);
// The addresses of a list ("a@x; b@y, c@z").
std::vector<std::string> ParseAddressList(const std::string& aText);
// "Mon, 04 Mar 2024 09:05:07 +0200": the local moment with its offset from UTC.
std::string MailDateHeader(TDateTime aWhen);
// A new "<unique@sender's domain>".
std::string NewMessageID(const std::string& aFrom);
// The MIME message: headers (Date, Message-ID, To, Cc; never Bcc), the text, the attachment.
std::string BuildMailMessage(const TMailData& aData, const std::string& aSubject, TDateTime aWhen);

// How long a send may stall (nothing sent or received) before it fails.
constexpr long kMailStallSeconds = 30;
// The transfer options of a send: the login, TLS, and a stall limit instead of
// a limit on the whole transfer.
net::TTransferOptions MailTransferOptions(const TMailData& aData, const std::string& aCAFile, long aStallSec);

// Sends the message; raises ENorvaError with the text to show. The port text
// must be a number (checked before any connection).
void SendReportMail(const TMailData& aData, const std::string& aPortText, TDateTime aWhen,
                    const std::string& aCAFile = {}, long aStallSec = kMailStallSeconds);

}  // namespace bovaris
