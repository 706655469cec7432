/*
 * Tests how a connection descriptor is written to JSON and Base64, read back, and filled from
 * other connection objects. Most tests start from Sample() or a fresh descriptor, run one
 * conversion and compare all six values through ExpectSame(). The failure cases also compare the
 * descriptor with its earlier state, so a refused input must leave it untouched. No database is
 * opened; the connection objects serve only as holders of property values.
 */
#include "core/database/database_connection.h"

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "core/text/core_functions.h"
#include "core/database/ib_obj_components.h"
#include "core/testing/test_support.h"
#include "core/text/types.h"
#include "core/database/uni_dac_components.h"

namespace bovaris {
namespace {

using ordered_json = nlohmann::ordered_json;
using testing::MessageOf;

// The path has letters outside ASCII, and the password has a quote, a backslash and a newline, so
// a missing escape shows up in any round trip built on this descriptor.
TDatabaseConnection Sample() {
  TDatabaseConnection c;
  c.SetDB_TYPEOF(TDB_TYPEOF::dbFIREBIRD);
  c.SetDB_SERVER("localhost");
  c.SetDB_DATABASE("/var/lib/bovaris/Ferma Ţăndărei.fdb");
  c.SetDB_USER("SYSDBA");
  c.SetDB_PASS("p\"w\\d\n");
  c.SetDB_PORT(0);
  return c;
}

// Uses EXPECT rather than ASSERT, so one run reports every member that differs.
void ExpectSame(const TDatabaseConnection& a, const TDatabaseConnection& b) {
  EXPECT_EQ(a.DB_TYPEOF(), b.DB_TYPEOF());
  EXPECT_EQ(a.DB_SERVER(), b.DB_SERVER());
  EXPECT_EQ(a.DB_DATABASE(), b.DB_DATABASE());
  EXPECT_EQ(a.DB_USER(), b.DB_USER());
  EXPECT_EQ(a.DB_PASS(), b.DB_PASS());
  EXPECT_EQ(a.DB_PORT(), b.DB_PORT());
}

TEST(DatabaseConnection, JsonFormHasExactlyTheSixMembersAndEscapesNonAscii) {
  const TDatabaseConnection c = Sample();
  const std::string text = c.JSON_INFO();
  // Checked on the raw text, because parsing would turn escapes back into the letters and hide
  // whether they had been escaped.
  for (unsigned char ch : text) EXPECT_TRUE(ch >= 32 && ch <= 127) << text;
  const ordered_json j = ordered_json::parse(text);
  ASSERT_TRUE(j.is_object());
  // Fixes the exact number, so an added member fails here even when the six below are right.
  EXPECT_EQ(j.size(), 6u);
  EXPECT_EQ(j["DB_TYPEOF"], 2);
  EXPECT_EQ(j["DB_SERVER"], "localhost");
  EXPECT_EQ(j["DB_DATABASE"], "/var/lib/bovaris/Ferma Ţăndărei.fdb");
  EXPECT_EQ(j["DB_USER"], "SYSDBA");
  EXPECT_EQ(j["DB_PASS"], "p\"w\\d\n");
  // The JSON library finds 0.0 equal to 0, so the integer type needs a check of its own.
  EXPECT_TRUE(j["DB_PORT"].is_number_integer());
  EXPECT_EQ(j["DB_PORT"], 0);
}

TEST(DatabaseConnection, EncodedFormIsOneWordAndReadsBack) {
  TDatabaseConnection c = Sample();
  // These 300 bytes alone take 400 Base64 characters, which also guarantees that the cut at 76
  // further down lies inside the text.
  c.SetDB_DATABASE(std::string(300, 'x'));  // long enough for a line-breaking encoder
  c.SetDB_PORT(3050);
  const std::string encoded = c.ENCODED_JSON_INFO();
  EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
  const TBytes decoded = Base64ToStream(encoded);
  EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.JSON_INFO());

  TDatabaseConnection back;
  back.FillFromENCODED_JSON(encoded);
  ExpectSame(back, c);
  // A reader accepts the encoder's line-broken form as well.
  TDatabaseConnection broken;
  broken.FillFromENCODED_JSON(encoded.substr(0, 76) + "\r\n" + encoded.substr(76));
  ExpectSame(broken, c);
}

TEST(DatabaseConnection, FillFromJsonMissingMembersAndBadInput) {
  // Leaves out DB_PORT, the one member that may be missing; the cases below show that a missing
  // DB_PASS or DB_TYPEOF is refused.
  const std::string full =
      R"({"DB_TYPEOF":4,"DB_SERVER":"db.example","DB_DATABASE":"farm","DB_USER":"u","DB_PASS":"p"})";
  TDatabaseConnection c;
  c.FillFromJSON(full);
  EXPECT_EQ(c.DB_TYPEOF(), TDB_TYPEOF::dbPOSTGRES);
  EXPECT_EQ(c.DB_PORT(), 0);  // missing port
  EXPECT_EQ(c.DB_SERVER(), "db.example");

  // All refusals below run on this same descriptor, so its values must survive each of them in
  // turn.
  const TDatabaseConnection before = c;
  // The complete cases carry values unlike those in the snapshot, such as "s" against
  // "db.example", so members stored before the check failed would be noticed. The last port,
  // 99999999999, is valid JSON but exceeds a 32-bit integer, whose maximum is 2147483647.
  struct Case {
    std::string json, error;
  } cases[] = {
      {R"({"DB_TYPEOF":2,"DB_SERVER":"s","DB_DATABASE":"d","DB_USER":"u","DB_PORT":1})",
       "Invalid Segment DB_PASS!"},
      {R"({"DB_SERVER":"s","DB_DATABASE":"d","DB_USER":"u","DB_PASS":"p"})", "Invalid Segment DB_TYPEOF!"},
      {"not json", "Invalid JSON"},
      {"", "Invalid JSON"},
      {R"({"DB_TYPEOF":2,)", "Invalid JSON"},
      {R"({"DB_TYPEOF":9,"DB_SERVER":"s","DB_DATABASE":"d","DB_USER":"u","DB_PASS":"p"})",
       "Invalid DB_TYPEOF value on class TDatabaseConnection on method FillFromJSON!"},
      {R"({"DB_TYPEOF":2,"DB_SERVER":"s","DB_DATABASE":"d","DB_USER":"u","DB_PASS":"p","DB_PORT":99999999999})",
       "Invalid DB_PORT value on class TDatabaseConnection on method FillFromJSON!"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(MessageOf([&] { c.FillFromJSON(k.json); }), k.error) << k.json;
    ExpectSame(c, before);  // nothing half-written
  }
  // A text where the kind's number belongs must throw, but the wording of the message is left
  // open.
  EXPECT_THROW(
      c.FillFromJSON(R"({"DB_TYPEOF":"two","DB_SERVER":"s","DB_DATABASE":"d","DB_USER":"u","DB_PASS":"p"})"),
      std::exception);
  ExpectSame(c, before);
  // Wraps bad content in valid Base64, so each of the three inputs fails one stage later: at the
  // decoding, at the JSON parsing, and at the demand for an object, which "[1,2]" is not.
  auto encode = [](const std::string& text) { return StreamToBase64(TBytes(text.begin(), text.end())); };
  EXPECT_EQ(MessageOf([&] { c.FillFromENCODED_JSON("!!not base64!!"); }), "Invalid Base64 text");
  EXPECT_EQ(MessageOf([&] { c.FillFromENCODED_JSON(encode("not json")); }), "Invalid JSON");
  EXPECT_EQ(MessageOf([&] { c.FillFromENCODED_JSON(encode("[1,2]")); }), "Invalid class typecast");
  ExpectSame(c, before);
}

TEST(DatabaseConnection, TextMembersTakeNumbersAsTheirDigits) {
  TDatabaseConnection c;
  // Covers the non-text values: null reads as an empty text or port 0, 12 as "12" and true as
  // "true".
  c.FillFromJSON(
      R"({"DB_TYPEOF":2,"DB_SERVER":null,"DB_DATABASE":12,"DB_USER":true,"DB_PASS":"","DB_PORT":null})");
  EXPECT_EQ(c.DB_SERVER(), "");
  EXPECT_EQ(c.DB_DATABASE(), "12");
  EXPECT_EQ(c.DB_USER(), "true");
  EXPECT_EQ(c.DB_PORT(), 0);
}

TEST(DatabaseConnection, CopyInfoFromAnotherDescriptor) {
  const TDatabaseConnection source = Sample();
  TDatabaseConnection copy;
  copy.CopyInfo(source);
  ExpectSame(copy, source);
  // Copying onto itself must not lose the values.
  copy.CopyInfo(copy);
  ExpectSame(copy, source);
}

TEST(DatabaseConnection, CopyInfoFromAUniDacConnectionOrTransaction) {
  // The names vary in letter case, and "InterBase" must map to the Firebird kind. For the last one
  // the expected dbNone is simply what a new descriptor starts with.
  struct Case {
    std::string provider;
    TDB_TYPEOF expected;
  } cases[] = {{"mssql", TDB_TYPEOF::dbMSSQL},
               {"InterBase", TDB_TYPEOF::dbFIREBIRD},
               {"SQLITE", TDB_TYPEOF::dbSQLITE},
               {"PostgreSQL", TDB_TYPEOF::dbNone}};  // no kind of its own: the old one stays
  for (const auto& k : cases) {
    TUniConnection uni;
    uni.ProviderName = k.provider;
    uni.Server = "srv";
    uni.Database = "/data/farm.fdb";
    uni.Username = "OPERATOR";
    uni.Password = "secret";
    uni.Port = 3050;
    TUniTransaction transaction(&uni);
    // Both senders pass as base class pointers, so CopyInfo has to find the real class at run
    // time. The transaction must lead to the same values through the connection it was built with.
    for (const TNorvaBaseClass* sender :
         {static_cast<const TNorvaBaseClass*>(&uni), static_cast<const TNorvaBaseClass*>(&transaction)}) {
      TDatabaseConnection d;
      // Differs from the sender's 3050, so a copied port would be seen.
      d.SetDB_PORT(1433);
      d.CopyInfo(*sender);
      EXPECT_EQ(d.DB_TYPEOF(), k.expected) << k.provider << " " << sender->ClassName();
      EXPECT_EQ(d.DB_PORT(), 1433);  // UniDAC senders copy no port
      EXPECT_EQ(d.DB_SERVER(), "srv");
      EXPECT_EQ(d.DB_DATABASE(), "/data/farm.fdb");
      EXPECT_EQ(d.DB_USER(), "OPERATOR");
      EXPECT_EQ(d.DB_PASS(), "secret");
    }
  }
  TUniTransaction orphan;
  TDatabaseConnection d;
  // A transaction without a connection has nothing to copy from and must throw.
  EXPECT_THROW(d.CopyInfo(orphan), ENorvaError);
}

TEST(DatabaseConnection, CopyInfoFromAnIBObjectsDatabaseKeepsKindAndPort) {
  TIB_Database ib;
  ib.Protocol = cpTCP_IP;
  ib.Server = "db.farm";
  ib.Path = "/data/farm.fdb";
  ib.Username = "SYSDBA";
  ib.Password = "pw";
  TDatabaseConnection d;
  d.SetDB_TYPEOF(TDB_TYPEOF::dbFIREBIRD);
  // An arbitrary value other than the default 0, so that resetting the port would fail the test as
  // surely as overwriting it.
  d.SetDB_PORT(7);
  d.CopyInfo(ib);
  EXPECT_EQ(d.DB_TYPEOF(), TDB_TYPEOF::dbFIREBIRD);
  EXPECT_EQ(d.DB_PORT(), 7);
  EXPECT_EQ(d.DB_SERVER(), "db.farm");
  // The database name comes from the whole connect string, not from Path alone; the next check
  // makes sure the path is part of it.
  EXPECT_EQ(d.DB_DATABASE(), ib.ConnectString());
  EXPECT_NE(d.DB_DATABASE().find("/data/farm.fdb"), std::string::npos);
  EXPECT_EQ(d.DB_USER(), "SYSDBA");
  EXPECT_EQ(d.DB_PASS(), "pw");
}

TEST(DatabaseConnection, CopyInfoRefusesOtherClasses) {
  TNorvaBaseClass other;
  TDatabaseConnection d = Sample();
  // The message ends with the sender's own class name, and the filled descriptor must come through
  // the refusal unchanged.
  EXPECT_EQ(MessageOf([&] { d.CopyInfo(other); }),
            "TDatabaseConnection.CopyInfo->Invalid Sender class type TNorvaBaseClass");
  ExpectSame(d, Sample());
}

TEST(DatabaseConnection, SuiteJsonFormListsTheSixProperties) {
  const std::string text = Sample().GetObjectAsJSON();
  const ordered_json j = ordered_json::parse(text);
  EXPECT_EQ(j["CLASS"], "TDatabaseConnection");
  // This form writes the kind by its name, where JSON_INFO() writes the number 2, and adds a CLASS
  // entry.
  EXPECT_EQ(j["DB_TYPEOF"], "dbFIREBIRD");
  EXPECT_EQ(j["DB_SERVER"], "localhost");
  TDatabaseConnection back;
  back.UpdateObjectFromJSON(text);
  ExpectSame(back, Sample());
}

}  // namespace
}  // namespace bovaris
