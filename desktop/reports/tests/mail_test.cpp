// E-mail of a report against a local SMTP server: the message, STARTTLS with
// a verified certificate, the login only when asked, the kept settings.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <time.h>

#include "core/text/secret_store.h"
#include "desktop/reports/mail.h"
#include "desktop/reports/report_windows.h"
#include "desktop/reports/tests/reports_fixture.h"
#include "desktop/reports/tests/smtp_test_server.h"

namespace bovaris::testing {
namespace {

// Host and user name carry blanks around them and MailTo mixes a bare address with the "Name
// <address>" form, so the sends below also depend on trimming and parsing. Port, isAUTH and
// isTLS_SSL are left at the defaults of TMailData; a test that needs another value sets it on its
// own copy.
TMailData Data(const std::string& aAttach) {
  TMailData d;
  d.SMTPHost = " 127.0.0.1 ";
  d.From = "ferma@example.ro";
  d.UserName = " ion ";
  d.Password = "Secret123!";
  d.MailTo = "a@example.ro; Ion <b@example.ro>";
  d.MailCC = "c@example.ro";
  d.MailBCC = "ascuns@example.ro";
  d.Subject = "Raport - Reteta Furaj";
  d.Body = "Continut - Reteta Furaj";
  d.fAttach = aAttach;
  return d;
}

TEST(MailMessage, SubjectStampSignatureAndHeaders) {
  const TDateTime when = EncodeDateTime(2024, 3, 4, 9, 5, 7);
  EXPECT_EQ(MailSubjectStamp("Raport - X", when), "Raport - X, {04.03.2024, 09:05:07}");
  // The signature is joined with CRLF while the line break inside it stays as given. An empty
  // signature adds nothing, not even the CRLF.
  EXPECT_EQ(BodyWithSignature("Text", "Ion Pop\nFerma"), "Text\r\nIon Pop\nFerma");
  EXPECT_EQ(BodyWithSignature("Text", ""), "Text");
  // Both ";" and "," separate addresses, blanks are trimmed and a display name is dropped. The
  // blank piece after the last comma gives no entry, so four pieces make three addresses.
  EXPECT_EQ(ParseAddressList(" a@x.ro; Ion <b@y.ro>,c@z.ro ,"),
            (std::vector<std::string>{"a@x.ro", "b@y.ro", "c@z.ro"}));
  TMailData d = Data("");
  d.Body = "Linia 1\nLinia 2";
  const std::string m = BuildMailMessage(d, MailSubjectStamp(d.Subject, when), when);
  EXPECT_NE(m.find("Subject: Raport - Reteta Furaj, {04.03.2024, 09:05:07}\r\n"), std::string::npos) << m;
  EXPECT_NE(m.find("To: <a@example.ro>, <b@example.ro>\r\n"), std::string::npos);
  EXPECT_NE(m.find("Cc: <c@example.ro>\r\n"), std::string::npos);
  EXPECT_EQ(m.find("ascuns"), std::string::npos) << "BCC is never in the headers";
  // "base64" and two CRLF pairs are 6 + 4 = 10 characters, so b points at the first character of
  // the encoded body.
  const auto b = m.find("base64\r\n\r\n") + 10;
  // Only the first encoded line is decoded, which is enough here: the body is 7 + 2 + 7 = 16
  // bytes, or 24 characters in base64. The result shows that the lone line feed of the body became
  // CRLF before encoding.
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(m.substr(b, m.find("\r\n", b) - b))).toStdString(),
            "Linia 1\r\nLinia 2");
}

// The Date header in the workstation's local time with its offset from UTC,
// winter and summer, and a Message-ID of its own for every message.
TEST(MailMessage, DateInLocalTimeWithItsOffsetAndAMessageID) {
  // The text is copied into keep because a later setenv may invalidate the pointer from getenv.
  // Afterwards the pointer serves only to tell whether TZ was set at all.
  const char* saved = std::getenv("TZ");
  const std::string keep = saved ? saved : "";
  ::setenv("TZ", "Europe/Bucharest", 1);
  ::tzset();
  // The zone is process-wide state, and tzset makes the C library take up the new TZ before the
  // header is built. Bucharest is two hours ahead of UTC in March before the change to summer
  // time, and three in July.
  EXPECT_EQ(MailDateHeader(EncodeDateTime(2024, 3, 4, 9, 5, 7)), "Mon, 04 Mar 2024 09:05:07 +0200");
  EXPECT_EQ(MailDateHeader(EncodeDateTime(2024, 7, 14, 18, 30, 0)), "Sun, 14 Jul 2024 18:30:00 +0300");
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  EXPECT_EQ(MailDateHeader(EncodeDateTime(2024, 1, 2, 8, 0, 0)), "Tue, 02 Jan 2024 08:00:00 -0500");
  ::setenv("TZ", "Europe/Bucharest", 1);
  ::tzset();
  TMailData d = Data("");
  const TDateTime when = EncodeDateTime(2024, 3, 4, 9, 5, 7);
  // Both messages are built from the same data, subject and time, so the Message-ID has to differ
  // through something other than these inputs.
  const std::string first = BuildMailMessage(d, "S", when), second = BuildMailMessage(d, "S", when);
  EXPECT_NE(first.find("Date: Mon, 04 Mar 2024 09:05:07 +0200\r\n"), std::string::npos) << first;
  // "Message-ID: <" has 13 characters, so p + 12 lies on the "<" and the returned text keeps both
  // angle brackets. A message without the header gives an empty string.
  auto id = [](const std::string& m) {
    const auto p = m.find("Message-ID: <");
    return p == std::string::npos ? std::string() : m.substr(p + 12, m.find("\r\n", p) - p - 12);
  };
  EXPECT_EQ(id(first).back(), '>');
  EXPECT_NE(id(first).find("@example.ro>"), std::string::npos) << id(first);
  EXPECT_NE(id(first), id(second));
  // An unset TZ is removed again rather than set to an empty text, since the two can mean
  // different zones. The tests that run later in this process then see the zone they started with.
  if (saved)
    ::setenv("TZ", keep.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

// A stall ends the send, not a long transfer: no limit on the whole send.
TEST(MailMessage, OnlyAStallLimitsTheSend) {
  // A timeout of 0 sets no limit on the total time. The two low-speed values together end a
  // transfer that moves less than 1 byte per second for 30 seconds.
  const net::TTransferOptions o = MailTransferOptions(Data(""), "", kMailStallSeconds);
  EXPECT_EQ(o.timeoutSec, 0);
  EXPECT_EQ(o.lowSpeedSec, 30);
  EXPECT_EQ(o.lowSpeedBytes, 1);
}

TEST(MailMessage, ValidationOrder) {
  TMailSettings s;
  // The steps share one TMailSettings and each fill adds a single value to those before it, so the
  // expected message names the first value still missing. Reordering the steps would change what
  // every later step sees.
  struct Step {
    std::function<void()> fill;
    std::string message, field;
  } steps[] = {
      {[&] {}, "Introduceti Mail Host!", "edHost"},
      {[&] { s.host = "smtp.x"; }, "Introduceti Port!", "edPort"},
      {[&] { s.port = 587; }, "Introduceti Email Expeditor!", "edFrom"},
      {[&] { s.from = "a@x"; }, "Introduceti Nume Utilizator!", "edUserName"},
      {[&] { s.userName = "ion"; }, "Introduceti Parola!", "edPassword"},
      {[&] { s.password = "p"; }, "", ""},
  };
  for (Step& step : steps) {
    step.fill();
    std::string field;
    EXPECT_EQ(ValidateMailSettings(s, &field), step.message);
    // The last step has complete settings and expects an empty message, so there is no control
    // name to compare.
    if (!step.field.empty()) {
      EXPECT_EQ(field, step.field);
    }
  }
}

class Mail : public ReportsFixture {
 protected:
  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before its path is returned. Its 14 bytes are the "JVBERi0xLjQgcHJvYmE=" looked for in the
  // received message.
  std::string Attachment() {
    const std::string file = OutFile("Raport.PDF");
    std::ofstream(file) << "%PDF-1.4 proba";
    return file;
  }
};

TEST_F(Mail, PlainServerWithoutLoginGetsEveryRecipientAndTheAttachment) {
  TSmtpTestServer server(false);
  TMailData d = Data(Attachment());
  // The port is passed as text, here with blanks around it, and must still be read as a number.
  SendReportMail(d, " " + std::to_string(server.Port()) + " ", now);
  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::string& m = messages[0];
  // The server's record holds the envelope as well as the message. The BCC address must therefore
  // turn up here as a recipient, although no Bcc header may be present. The login is null even
  // though the data has a user name and password.
  for (const char* s : {"\"from\": \"ferma@example.ro\"", "a@example.ro", "b@example.ro", "c@example.ro",
                        "ascuns@example.ro", "\"auth\": null", "Raport.PDF", "{04.03.2024, 10:00:00}",
                        "JVBERi0xLjQgcHJvYmE="})
    EXPECT_NE(m.find(s), std::string::npos) << s << "\n" << m;
  EXPECT_EQ(m.find("Bcc"), std::string::npos);
  // The login only when authentication is checked.
  d.isAUTH = true;
  SendReportMail(d, std::to_string(server.Port()), now);
  ASSERT_EQ(server.Messages().size(), 2u);
  EXPECT_NE(server.Messages()[1].find("\"auth\": \"ion\""), std::string::npos) << server.Messages()[1];
}

TEST_F(Mail, StartTlsWithAVerifiedCertificateAndLogin) {
  TSmtpTestServer server(true);
  TMailData d = Data("");
  d.isTLS_SSL = true;
  d.isAUTH = true;
  // The server's own certificate file is passed as the authority to check against, which lets the
  // self-signed certificate pass verification.
  SendReportMail(d, std::to_string(server.Port()), now, server.CertFile());
  ASSERT_EQ(server.Messages().size(), 1u);
  EXPECT_NE(server.Messages()[0].find("\"auth\": \"ion\""), std::string::npos);
  EXPECT_NE(server.Messages()[0].find("\"tls\": true"), std::string::npos);
  // The self-signed certificate is not trusted by the system's authorities.
  try {
    SendReportMail(d, std::to_string(server.Port()), now);
    FAIL() << "sent to an untrusted server";
  } catch (const ENorvaError& e) {
    // The error text may reach the user, so it must not carry the password of the failed login.
    EXPECT_EQ(std::string(e.what()).find("Secret123!"), std::string::npos);
  }
  // Without TLS the server refuses the mail (STARTTLS required).
  d.isTLS_SSL = false;
  d.isAUTH = false;
  EXPECT_THROW(SendReportMail(d, std::to_string(server.Port()), now, server.CertFile()), ENorvaError);
  // The count is still 1, so neither of the two failed attempts delivered a message.
  EXPECT_EQ(server.Messages().size(), 1u);
}

// A peer that stops taking the message ends the send after the stall limit
// (2 seconds here), however large the attachment.
TEST_F(Mail, APeerThatStallsEndsTheSendAfterTheStallLimit) {
  TStallingSmtpServer server;
  // More than the sockets' buffers hold: the transfer stops in the middle.
  const std::string big = OutFile("Mare.PDF");
  {
    // The inner block closes the stream and so flushes all 16 MiB to disk before the send opens
    // the file.
    std::ofstream f(big, std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 16; ++i) f << block;
  }
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(SendReportMail(Data(big), std::to_string(server.Port()), now, "", 2), ENorvaError);
  // The cast cuts off fractions, so 1.9 seconds count as 1. The lower bound of 1 leaves room for
  // that and still rules out a send that fails at once, such as on a refused connection.
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(seconds, 1);
  EXPECT_LE(seconds, 20) << "not the 30 seconds of a limit on the whole send";
}

TEST_F(Mail, PortThatIsNotANumberFailsBeforeConnecting) {
  try {
    // No server runs in this test. Getting the conversion error instead of a connection error
    // shows that the port is parsed first.
    SendReportMail(Data(""), "abc", now);
    FAIL();
  } catch (const ENorvaError& e) {
    EXPECT_EQ(std::string(e.what()), "'abc' is not a valid integer value");
  }
}

TEST_F(Mail, SettingsKeptWhereTheDialogWritesThemPasswordProtectedLocally) {
  TMailSettings s;
  s.host = "smtp.example.ro";
  s.port = 587;
  s.from = "ferma@example.ro";
  s.userName = "ion";
  s.password = "Secret123!";
  s.auth = s.tls = true;
  s.to = "a@example.ro";
  s.bcc = "ascuns@example.ro";
  s.signature = "Ion Pop";
  {
    // The settings are committed in a transaction of their own, so the reads below find them in
    // the database.
    TIB_Transaction w(&module->dbSource());
    WriteMailSettings(w, 1, s);
    w.Commit();
  }
  // Without synchronisation the settings written for operator 1 lie in a row with IDUSER = -1, and
  // VALUE_STRING_4 holds the password in its protected form.
  auto stored = Open("SELECT VALUE_STRING_4 FROM USERS_OPTIONS WHERE IDUSER = -1 AND TYPEOF = 1");
  ASSERT_FALSE(stored->q.Eof());
  EXPECT_TRUE(IsProtectedSecret(stored->q.FieldByName("VALUE_STRING_4").AsString()));
  stored.reset();
  TIB_Transaction r(&module->dbSource());
  auto back = ReadMailSettings(r, 1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->password, "Secret123!");
  EXPECT_EQ(back->bcc, "ascuns@example.ro");
  const TMailData d = ReportMailData(back, "Reteta", "/x.PDF", false);
  EXPECT_EQ(d.Subject, "Raport - Reteta");
  EXPECT_EQ(d.Body, "Continut - Reteta");
  EXPECT_EQ(ReportMailData(back, "Reteta", "/x.PDF", true).Subject, "Report - Reteta");
  // A value protected with another key reads as an empty password.
  Exec("UPDATE USERS_OPTIONS SET VALUE_STRING_4 = 'enc:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' WHERE TYPEOF = 1");
  // The transaction r was started before the update, so this read relies on r seeing changes made
  // after its start. The row itself is still found; only its password comes back empty.
  back = ReadMailSettings(r, 1);
  EXPECT_EQ(back->password, "");
  // With synchronisation on, the operator's synchronised row, as entered.
  syncronize = true;
  // Synchronisation switches to another table that has no row yet, so nothing is returned and the
  // local row is not used in its place.
  EXPECT_FALSE(ReadMailSettings(r, 1));
  r.Commit();
  {
    TIB_Transaction w(&module->dbSource());
    WriteMailSettings(w, 1, s);
    w.Commit();
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM OPERATORI_AUTORIZATI_OPTIONS WHERE IDOA = 1 AND TYPEOF = 1 AND "
                     "VALUE_STRING_4 = 'Secret123!'"),
            1);
}

TEST_F(Mail, SendDialogShowsTheDataAndKeepsOpenOnError) {
  TfrmSendMail dialog;
  TMailData d = Data(Attachment());
  // Port 0 stands for "not set": the dialog shows 587 for it.
  d.Port = 0;
  d.Signature = "Ion Pop";
  dialog.SetMailData(d);
  EXPECT_EQ(dialog.edPort->text(), "587");
  EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
  // toPlainText separates lines with a single line feed, so the signature follows after "\n" and
  // not after CRLF.
  EXPECT_EQ(dialog.mBody->toPlainText().toStdString(), "Continut - Reteta Furaj\nIon Pop");
  EXPECT_FALSE(dialog.ckAuth->isChecked());
  // An unreadable port makes the send fail without any server, which is enough to reach the error
  // path of the dialog.
  dialog.edPort->setText("abc");
  dialog.show();
  EXPECT_FALSE(dialog.Send());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(MessagesText(), "'abc' is not a valid integer value\n");
  EXPECT_TRUE(dialog.btnSend->isEnabled());
  dialog.grab().save(QString::fromStdString(ScreenshotFolder() + "/TfrmSendMail.png"));
  // Nothing the program wrote holds the password.
  const std::string hits = RunOutput("grep -rl 'Secret123!' '" + HerdTestRoot() + "' 2>/dev/null");
  EXPECT_EQ(hits, "");
}

}  // namespace
}  // namespace bovaris::testing
