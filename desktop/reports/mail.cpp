/*
 * Keeps the SMTP settings of each mail kind in an options table and sends a report's PDF as a MIME
 * message over SMTP. MailSettingsPlace picks the table and owner for reading and writing alike, so
 * both address a row the same way. A stored row passes through ReportMailData into a TMailData;
 * SendReportMail then checks the port, gathers the recipients, has BuildMailMessage compose the
 * whole message in memory and hands it to the net client. A bad port, an unreadable attachment and
 * a failed transfer all surface as ENorvaError.
 */
#include "desktop/reports/mail.h"

#include <QByteArray>
#include <QDateTime>
#include <QUuid>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "core/database/ib_obj_components.h"
#include "core/net/net_client.h"
#include "core/text/secret_store.h"
#include "desktop/reports/report_environment.h"

namespace bovaris {

TMailSettingsPlace MailSettingsPlace() {
  const TReportEnvironment& env = ReportEnvironment();
  if (env.isSyncronize()) return {true, env.idOperator()};
  return {false, env.idUser()};
}

namespace {
// Table and column names cannot be bound as SQL parameters, so they are concatenated into the
// statements. Both come from fixed literals here; the values themselves are bound.
std::string Table(const TMailSettingsPlace& p) { return p.operatorTable ? "OPERATORI_AUTORIZATI_OPTIONS" : "USERS_OPTIONS"; }
std::string OwnerColumn(const TMailSettingsPlace& p) { return p.operatorTable ? "IDOA" : "IDUSER"; }

// Prepares a query inside the caller's transaction without opening it. The query keeps a pointer
// to aTr, so the transaction has to outlive it.
std::unique_ptr<TIB_Query> Query(TIB_Transaction& aTr, const std::string& aSQL) {
  auto q = std::make_unique<TIB_Query>();
  q->SetIB_Connection(aTr.IB_Connection());
  q->SetIB_Transaction(&aTr);
  q->SQL().SetText(aSQL);
  return q;
}

std::string TwoDigits(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// MIME allows at most 76 characters in a base64 line. 100 bytes encode to 136 characters and give
// two lines, of 76 and 60; empty data gives no line.
std::string Base64Lines(const QByteArray& aData) {
  const QByteArray b64 = aData.toBase64();
  std::string out;
  for (int i = 0; i < b64.size(); i += 76) out += b64.mid(i, 76).toStdString() + "\r\n";
  return out;
}

// Printable ASCII passes unchanged; one other byte is enough to encode the whole text, so "ă"
// becomes "=?UTF-8?B?xIM=?=". Control characters count as not plain, which keeps a line break in a
// subject from starting a new header. The text has to be UTF-8 already, as the bytes are labelled
// but not converted.
std::string EncodedWord(const std::string& aText) {
  bool plain = true;
  for (unsigned char c : aText) plain = plain && c >= 32 && c < 127;
  if (plain) return aText;
  return "=?UTF-8?B?" + QByteArray::fromStdString(aText).toBase64().toStdString() + "?=";
}

// Brings mixed line ends to CRLF by dropping each CR and expanding each LF: "a\r\nb\n" becomes
// "a\r\nb\r\n", with no CR doubled. A CR without an LF disappears.
std::string Crlf(const std::string& aText) {
  std::string out;
  for (size_t i = 0; i < aText.size(); ++i) {
    if (aText[i] == '\r') continue;
    if (aText[i] == '\n') {
      out += "\r\n";
      continue;
    }
    out += aText[i];
  }
  return out;
}
}  // namespace

// Returns nullopt when the owner has no row for this kind, which callers can tell apart from a row
// with empty fields. If several rows match, the first one fetched is used.
std::optional<TMailSettings> ReadMailSettings(TIB_Transaction& aRead, int aKind) {
  const TMailSettingsPlace place = MailSettingsPlace();
  auto q = Query(aRead, "SELECT * FROM " + Table(place) + " WHERE " + OwnerColumn(place) +
                            " = :AOWNER AND TYPEOF = :ATYPEOF");
  q->ParamByName("AOWNER").SetAsInteger(place.owner);
  q->ParamByName("ATYPEOF").SetAsInteger(aKind);
  q->Open();
  if (q->Eof()) return std::nullopt;
  TMailSettings s;
  s.host = q->FieldByName("VALUE_STRING_1").AsString();
  s.port = q->FieldByName("VALUE_INTEGER_1").AsInteger();
  s.from = q->FieldByName("VALUE_STRING_2").AsString();
  s.userName = q->FieldByName("VALUE_STRING_3").AsString();
  const std::string stored = q->FieldByName("VALUE_STRING_4").AsString();
  // Mirrors the choice in WriteMailSettings: the operator table holds the password as entered, the
  // user table holds it protected. Both sides have to change together, or stored passwords stop
  // being readable.
  if (place.operatorTable) {
    s.password = stored;
  } else {
    // A value protected elsewhere cannot be read here: the field stays empty.
    try {
      s.password = UnprotectSecret(stored);
    } catch (const std::exception&) {
      s.password.clear();
    }
  }
  s.auth = q->FieldByName("VALUE_INTEGER_2").AsInteger() == 1;
  s.tls = q->FieldByName("VALUE_INTEGER_3").AsInteger() == 1;
  s.to = q->FieldByName("VALUE_STRING_5").AsString();
  s.cc = q->FieldByName("VALUE_STRING_6").AsString();
  s.bcc = q->FieldByName("VALUE_STRING_7").AsString();
  s.signature = q->FieldByName("VALUE_STRING_8").AsString();
  q->Close();
  return s;
}

void WriteMailSettings(TIB_Transaction& aWrite, int aKind, const TMailSettings& aSettings) {
  const TMailSettingsPlace place = MailSettingsPlace();
  // Joins a transaction already running, else starts one. Since nothing is committed here, the row
  // lasts only if the caller commits.
  if (!aWrite.Active()) aWrite.StartTransaction();
  auto find = Query(aWrite, "SELECT ID FROM " + Table(place) + " WHERE " + OwnerColumn(place) +
                                " = :AOWNER AND TYPEOF = :ATYPEOF");
  find->ParamByName("AOWNER").SetAsInteger(place.owner);
  find->ParamByName("ATYPEOF").SetAsInteger(aKind);
  find->Open();
  // The lookup decides between update and insert, and its ID then addresses exactly one row, even
  // if the owner and kind should match several.
  const bool exists = !find->Eof();
  const int id = exists ? find->FieldByName("ID").AsInteger() : 0;
  find->Close();
  // The UPDATE and the INSERT use the same parameter names, S1 to S8 and I1 to I3, so one block of
  // bindings below serves both. A new column needs its place in both statements and in
  // ReadMailSettings.
  const std::string sets =
      "VALUE_STRING_1 = :S1, VALUE_INTEGER_1 = :I1, VALUE_STRING_2 = :S2, VALUE_STRING_3 = :S3, "
      "VALUE_STRING_4 = :S4, VALUE_INTEGER_2 = :I2, VALUE_INTEGER_3 = :I3, VALUE_STRING_5 = :S5, "
      "VALUE_STRING_6 = :S6, VALUE_STRING_7 = :S7, VALUE_STRING_8 = :S8";
  std::unique_ptr<TIB_Query> q;
  if (exists) {
    q = Query(aWrite, "UPDATE " + Table(place) + " SET " + sets + " WHERE ID = :AID");
    q->ParamByName("AID").SetAsInteger(id);
  } else {
    // Each table has its own generator. GEN_ID works outside transaction control, so two
    // workstations inserting at once get different IDs, and a rollback leaves a gap.
    const std::string gen = place.operatorTable ? "OA_OPTIONS_GEN" : "USERS_OPTIONS_GEN";
    q = Query(aWrite, "INSERT INTO " + Table(place) + " (ID, " + OwnerColumn(place) +
                          ", TYPEOF, VALUE_STRING_1, VALUE_INTEGER_1, VALUE_STRING_2, VALUE_STRING_3, VALUE_STRING_4, "
                          "VALUE_INTEGER_2, VALUE_INTEGER_3, VALUE_STRING_5, VALUE_STRING_6, VALUE_STRING_7, "
                          "VALUE_STRING_8) VALUES (GEN_ID(" + gen + ", 1), :AOWNER, :ATYPEOF, :S1, :I1, :S2, :S3, "
                          ":S4, :I2, :I3, :S5, :S6, :S7, :S8)");
    q->ParamByName("AOWNER").SetAsInteger(place.owner);
    q->ParamByName("ATYPEOF").SetAsInteger(aKind);
  }
  q->ParamByName("S1").SetAsString(aSettings.host);
  q->ParamByName("I1").SetAsInteger(aSettings.port);
  q->ParamByName("S2").SetAsString(aSettings.from);
  q->ParamByName("S3").SetAsString(aSettings.userName);
  // Kept protected on this farm database; as entered in the synchronised table,
  // which the operator's other workstations read.
  q->ParamByName("S4").SetAsString(place.operatorTable ? aSettings.password : ProtectSecret(aSettings.password));
  q->ParamByName("I2").SetAsInteger(aSettings.auth ? 1 : 0);
  q->ParamByName("I3").SetAsInteger(aSettings.tls ? 1 : 0);
  q->ParamByName("S5").SetAsString(aSettings.to);
  q->ParamByName("S6").SetAsString(aSettings.cc);
  q->ParamByName("S7").SetAsString(aSettings.bcc);
  q->ParamByName("S8").SetAsString(aSettings.signature);
  q->ExecSQL();
}

// The order of the checks decides which message comes first when several fields are wrong. The
// password is not trimmed, since blanks may belong to it, and aField is left untouched when all
// checks pass.
std::string ValidateMailSettings(const TMailSettings& s, std::string* aField) {
  struct Check {
    bool bad;
    const char* field;
    const char* text;
  } checks[] = {
      {Trim(s.host).empty(), "edHost", "Introduceti Mail Host!"},
      {s.port <= 0, "edPort", "Introduceti Port!"},
      {Trim(s.from).empty(), "edFrom", "Introduceti Email Expeditor!"},
      {Trim(s.userName).empty(), "edUserName", "Introduceti Nume Utilizator!"},
      {s.password.empty(), "edPassword", "Introduceti Parola!"},
  };
  for (const Check& c : checks)
    if (c.bad) {
      if (aField) *aField = c.field;
      return c.text;
    }
  return "";
}

// Without a kept row the SMTP fields stay at their defaults, with an empty host and port 0. The
// signature stays in its own field: BuildMailMessage writes only Body, so it goes out only once
// BodyWithSignature has joined the two.
TMailData ReportMailData(const std::optional<TMailSettings>& aSettings, const std::string& aTitle,
                         const std::string& aPdf, bool aReportWindow) {
  TMailData d;
  d.fAttach = aPdf;
  d.Subject = (aReportWindow ? "Report - " : "Raport - ") + aTitle;
  d.Body = (aReportWindow ? "Body - " : "Continut - ") + aTitle;
  if (aSettings) {
    d.SMTPHost = aSettings->host;
    d.Port = aSettings->port;
    d.isAUTH = aSettings->auth;
    d.isTLS_SSL = aSettings->tls;
    d.From = aSettings->from;
    d.UserName = aSettings->userName;
    d.Password = aSettings->password;
    d.MailTo = aSettings->to;
    d.MailCC = aSettings->cc;
    d.MailBCC = aSettings->bcc;
    d.Signature = aSettings->signature;
  }
  return d;
}

std::string MailSubjectStamp(const std::string& aSubject, TDateTime aWhen) {
  const TDateTimeParts p = DecodeDateTime(aWhen);
  return aSubject + ", {" + TwoDigits(p.day) + "." + TwoDigits(p.month) + "." + std::to_string(p.year) + ", " +
         TwoDigits(p.hour) + ":" + TwoDigits(p.minute) + ":" + TwoDigits(p.second) + "}";
}

std::string BodyWithSignature(const std::string& aBody, const std::string& aSignature) {
  return aSignature.empty() ? aBody : aBody + "\r\n" + aSignature;
}

std::vector<std::string> ParseAddressList(const std::string& aText) {
  std::vector<std::string> out;
  std::string item;
  // Closes the current item: "Ion <a@x>" is cut down to "a@x", and blank items are dropped, so
  // "a@x;;b@y" gives two addresses. The gt > lt test keeps the substr length from going negative
  // on text such as ">a<".
  auto flush = [&] {
    std::string a = Trim(item);
    const auto lt = a.find('<'), gt = a.find('>');
    if (lt != std::string::npos && gt != std::string::npos && gt > lt) a = a.substr(lt + 1, gt - lt - 1);
    if (!a.empty()) out.push_back(a);
    item.clear();
  };
  for (char c : aText) {
    if (c == ',' || c == ';') flush();
    else item += c;
  }
  // The last address has no separator after it, so it is closed here.
  flush();
  return out;
}

std::string MailDateHeader(TDateTime aWhen) {
  const TDateTimeParts p = DecodeDateTime(aWhen);
  // The names are fixed in English because the mail date format requires it, whatever language the
  // workstation runs in.
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  const QDateTime local(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second), Qt::LocalTime);
  // Taken for this very moment, so summer time is included. Sign and magnitude are split because
  // division and remainder of a negative offset would each carry a minus: -210 minutes is written
  // as "-", "03", "30".
  const int offset = local.offsetFromUtc() / 60;  // minutes east of UTC
  const int magnitude = offset < 0 ? -offset : offset;
  // Qt counts Monday as 1, and (1 + 6) % 7 gives index 0; March is 3, and (3 + 11) % 12 gives
  // index 2.
  return std::string(days[(local.date().dayOfWeek() + 6) % 7]) + ", " + TwoDigits(p.day) + " " +
         months[(p.month + 11) % 12] + " " + std::to_string(p.year) + " " + TwoDigits(p.hour) + ":" +
         TwoDigits(p.minute) + ":" + TwoDigits(p.second) + " " + (offset < 0 ? "-" : "+") +
         TwoDigits(magnitude / 60) + TwoDigits(magnitude % 60);
}

// The domain is what follows the last '@'. A sender without one, or ending in it, gets the fixed
// fallback, so the ID never has an empty right side.
std::string NewMessageID(const std::string& aFrom) {
  const std::string from = Trim(aFrom);
  const auto at = from.rfind('@');
  std::string domain = at == std::string::npos ? std::string() : from.substr(at + 1);
  if (domain.empty()) domain = "bovaris.local";
  return "<" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "@" + domain + ">";
}

std::string BuildMailMessage(const TMailData& aData, const std::string& aSubject, TDateTime aWhen) {
  const TDateTimeParts p = DecodeDateTime(aWhen);
  // Both parts are base64, whose alphabet has neither '-' nor '_', so this line cannot occur
  // inside their content.
  const std::string boundary = "----=_BovarisReport_" + std::to_string(p.year) + TwoDigits(p.month) +
                               TwoDigits(p.day) + TwoDigits(p.hour) + TwoDigits(p.minute) + TwoDigits(p.second);
  std::string m;
  m += "Date: " + MailDateHeader(aWhen) + "\r\n";
  m += "Message-ID: " + NewMessageID(aData.From) + "\r\n";
  m += "From: <" + Trim(aData.From) + ">\r\n";
  auto joined = [](const std::vector<std::string>& a) {
    std::string s;
    for (const std::string& x : a) s += (s.empty() ? "<" : ", <") + x + ">";
    return s;
  };
  m += "To: " + joined(ParseAddressList(aData.MailTo)) + "\r\n";
  const auto cc = ParseAddressList(aData.MailCC);
  if (!cc.empty()) m += "Cc: " + joined(cc) + "\r\n";
  m += "Subject: " + EncodedWord(aSubject) + "\r\n";
  m += "X-Mailer: Bovaris\r\nMIME-Version: 1.0\r\n";
  m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  m += "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  m += Base64Lines(QByteArray::fromStdString(Crlf(aData.Body)));
  // A blank path means a mail without attachment. A path that cannot be opened throws, and as the
  // message is built before the connection, nothing has been sent by then.
  if (!Trim(aData.fAttach).empty()) {
    QFile file(QString::fromStdString(Trim(aData.fAttach)));
    if (!file.open(QIODevice::ReadOnly)) throw ENorvaError("Fisierul " + Trim(aData.fAttach) + " nu poate fi citit!");
    // Only the file name goes into the message, not the folder it lies in.
    const std::string name = QFileInfo(file).fileName().toStdString();
    m += "--" + boundary + "\r\nContent-Type: application/octet-stream; name=\"" + EncodedWord(name) +
         "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" +
         EncodedWord(name) + "\"\r\n\r\n";
    m += Base64Lines(file.readAll());
  }
  m += "--" + boundary + "--\r\n";
  return m;
}

net::TTransferOptions MailTransferOptions(const TMailData& aData, const std::string& aCAFile, long aStallSec) {
  net::TTransferOptions o;
  o.connectTimeoutSec = 30;
  // No limit on the whole send (a large PDF on a slow line takes its time);
  // a send during which nothing moves for aStallSec seconds fails.
  o.timeoutSec = 0;
  o.lowSpeedBytes = 1;
  o.lowSpeedSec = aStallSec;
  o.caFile = aCAFile;
  o.tls = aData.isTLS_SSL ? net::TFtpTls::Explicit : net::TFtpTls::None;
  // With isAUTH off the login stays unset even if a user name is filled in. The password is passed
  // exactly as entered.
  if (aData.isAUTH) {
    o.userName = Trim(aData.UserName);
    o.password = aData.Password;
  }
  return o;
}

void SendReportMail(const TMailData& aData, const std::string& aPortText, TDateTime aWhen,
                    const std::string& aCAFile, long aStallSec) {
  const std::string portText = Trim(aPortText);
  // At most five digits, so stoi can neither fail nor overflow: " 587 " passes after trimming,
  // while "-25", "2a" and an empty text are refused. This text sets the port; aData.Port is not
  // consulted.
  bool number = !portText.empty() && portText.size() < 6;
  for (char c : portText) number = number && c >= '0' && c <= '9';
  if (!number) throw ENorvaError("'" + aPortText + "' is not a valid integer value");
  const int port = std::stoi(portText);
  // Bcc addresses join the list given to the server but get no header in the message, so the other
  // recipients do not see them.
  std::vector<std::string> recipients = ParseAddressList(aData.MailTo);
  for (const std::string& a : ParseAddressList(aData.MailCC)) recipients.push_back(a);
  for (const std::string& a : ParseAddressList(aData.MailBCC)) recipients.push_back(a);
  const std::string message = BuildMailMessage(aData, MailSubjectStamp(aData.Subject, aWhen), aWhen);
  const net::TTransferOptions o = MailTransferOptions(aData, aCAFile, aStallSec);
  const net::TTransferResult r = net::TNetClient().SendMail(
      "smtp://" + Trim(aData.SMTPHost) + ":" + std::to_string(port), Trim(aData.From), recipients, message, o);
  if (!r.ok) throw ENorvaError(r.error);
}

}  // namespace bovaris
