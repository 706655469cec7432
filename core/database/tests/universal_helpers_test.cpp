// Connection set-up from the JSON form, the database-kind tests, the IB
// Objects visible-fields list and the display formats.
#include <gtest/gtest.h>

#include "core/database/ib_obj_functions.h"
#include "core/testing/test_support.h"
#include "core/database/uni_dac_functions.h"
#include "core/text/universal_formats.h"
#include "core/database/universal_functions.h"

namespace bovaris {
namespace {

using testing::MessageOf;

// The tests here need no database server: connections are described but not opened, and the
// helpers are checked by their results and their exact error texts. This one fills a connection
// from each JSON form and compares every property, so a new option or default has to be added to
// the table below.
TEST(SetupUniDacConnection, EachKindGetsItsProviderAndOptions) {
  struct Case {
    const char* json;
    const char* provider;
    const char* server;
    const char* user;
    int port;
    std::vector<std::string> options;
  };
  // SQLite ignores server and user, since only the file matters. SQL Server without DB_AUTH gets
  // WindowsLogin=True, while DB_AUTH 1 leaves that option out; a missing APP_NAME still writes an
  // empty ApplicationName entry.
  const Case cases[] = {
      {R"({"DB_TYPEOF":2,"DB_SERVER":"srv","DB_DATABASE":"/data/b.fdb","DB_USER":"SYSDBA","DB_PASS":"p","DB_PORT":0})",
       "InterBase", "srv", "SYSDBA", 0, {"Charset=UTF8", "SQLDialect=3", "Protocol=TCP"}},
      {R"({"DB_TYPEOF":3,"DB_SERVER":"ignored","DB_DATABASE":"/tmp/x.db","DB_USER":"u","DB_PASS":"p"})", "Sqlite", "",
       "", 0,
       {"ForceCreateDatabase=True", "LockingMode=lmNormal", "Synchronous=smNormal", "JournalMode=jmWAL",
        "EnableSharedCache=False", "BusyTimeout=30000", "Direct=True"}},
      {R"({"DB_TYPEOF":4,"DB_SERVER":"pg","DB_DATABASE":"farm","DB_USER":"u","DB_PASS":"p","DB_PORT":5433})",
       "PostgreSQL", "pg", "u", 5433, {}},
      {R"({"DB_TYPEOF":1,"DB_SERVER":"sql","DB_DATABASE":"farm","DB_USER":"u","DB_PASS":"p","APP_NAME":"Bovaris"})",
       "MSSQL", "sql", "u", 0, {"WindowsLogin=True", "ApplicationName=Bovaris"}},
      {R"({"DB_TYPEOF":1,"DB_AUTH":1,"DB_DATABASE":"farm"})", "MSSQL", "", "", 0, {"ApplicationName="}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TUniConnection conn;
    // A leftover option shows that set-up replaces the list and does not add to it.
    conn.SpecificOptions.Add("Old=1");
    SetupUniDacConnection(&conn, c.json);
    EXPECT_EQ(conn.ProviderName, c.provider);
    EXPECT_EQ(conn.Server, c.server);
    EXPECT_EQ(conn.Username, c.user);
    EXPECT_EQ(conn.Port, c.port);
    EXPECT_EQ(conn.SpecificOptions.Lines(), c.options);
    EXPECT_FALSE(conn.LoginPrompt);
    EXPECT_FALSE(conn.AutoCommit);
    EXPECT_FALSE(conn.Connected());
  }
}

TEST(SetupUniDacConnection, BadKindsAndTextsRaiseAndLeaveItClosed) {
  // Kinds run from 1 to 4, so these are one below, one above and one absent; all three give the
  // same message.
  for (const char* json : {R"({"DB_TYPEOF":0})", R"({"DB_TYPEOF":5})", R"({"DB_SERVER":"x"})"}) {
    SCOPED_TRACE(json);
    TUniConnection conn;
    conn.SpecificOptions.Add("Old=1");
    EXPECT_EQ(MessageOf([&] { SetupUniDacConnection(&conn, json); }),
              "Invalid DB_TYPEOF in functia SetupUniDacConnection!");
    // The options are cleared before the kind is checked, so a refused call still loses the old
    // ones.
    EXPECT_TRUE(conn.SpecificOptions.IsEmpty());
    EXPECT_FALSE(conn.Connected());
  }
  TUniConnection conn;
  // Broken JSON and valid JSON that is not an object are both refused.
  EXPECT_THROW(SetupUniDacConnection(&conn, "not json"), ENorvaError);
  EXPECT_THROW(SetupUniDacConnection(&conn, "[1,2]"), ENorvaError);
}

TEST(SetupUniDacConnection, SqlServerIsRefusedOnThisPlatform) {
  TUniConnection conn;
  // Set-up accepts the SQL Server kind; the refusal comes only when the connection is opened.
  SetupUniDacConnection(&conn, R"({"DB_TYPEOF":1,"DB_SERVER":"s","DB_DATABASE":"d"})");
  EXPECT_EQ(MessageOf([&] { conn.Connect(); }), "SQL Server connections are not supported on this platform");
  conn.ProviderName = "";
  EXPECT_EQ(MessageOf([&] { conn.Connect(); }), "Provider is not defined");
}

TEST(UniDacFunctions, DatabaseKindOfATransaction) {
  EXPECT_EQ(MessageOf([] { GetDB_TYPEOF(nullptr); }), "GetDB_TYPEOF->readTransaction is nil!");
  // A transaction built on its own has no connection to take a provider from.
  TUniTransaction loose;
  EXPECT_EQ(MessageOf([&] { GetDB_TYPEOF(&loose); }), "GetDB_TYPEOF->Invalid DefaultConnection on TUniTransaction!");
  TUniConnection conn;
  auto t = CreateUniTransaction(&conn);
  // Provider names match in any case here, unlike the isDriver tests of TUniversalQuery, where
  // "SQLite" is not recognised.
  for (auto [provider, kind] : {std::pair{"interbase", dbFIREBIRD}, std::pair{"mssql", dbMSSQL},
                                std::pair{"SQLITE", dbSQLITE}, std::pair{"postgresql", dbPOSTGRES}}) {
    // The same transaction is asked again after each change, so the kind has to be read from the
    // connection on every call.
    conn.ProviderName = provider;
    EXPECT_EQ(GetDB_TYPEOF(t.get()), kind) << provider;
  }
  conn.ProviderName = "Oracle";
  EXPECT_EQ(MessageOf([&] { GetDB_TYPEOF(t.get()); }), "GetDB_TYPEOF->Invalid readObject TUniTransaction");
  conn.ProviderName = "SQLite";
  EXPECT_TRUE(IsConnectionSQLite(t.get()));
  EXPECT_FALSE(IsConnectionFirebird(t.get()));
  EXPECT_EQ(MessageOf([] { IsConnectionFirebird(nullptr); }), "Invalid readTransaction in IsConnectionFirebird!");
  EXPECT_THROW(IsConnectionSQLite(nullptr), ENorvaError);
  EXPECT_EQ(t->DefaultCloseAction(), taRollback);
  EXPECT_EQ(t->IsolationLevel(), ilReadCommitted);
  // This form sets the same transaction for reading and for updates.
  auto q = CreateUniQueryWithUpdate(t.get());
  EXPECT_EQ(q->Transaction(), t.get());
  EXPECT_EQ(q->UpdateTransaction(), t.get());
  EXPECT_EQ(q->Connection(), &conn);
}

TEST(IBObjFunctions, VisibleFieldsEntries) {
  TIB_Query q;
  q.FieldsVisible().SetText("NAME2=TRUE\nID=FALSE");
  // "NAME2=TRUE" begins with "NAME", so the whole entry is replaced by "NAME=FALSE".
  SetIB_QueryFieldVisible(&q, "NAME", false);  // rewrites NAME2 too: only the start is compared
  EXPECT_EQ(q.FieldsVisible().Lines(), (std::vector<std::string>{"NAME=FALSE", "ID=FALSE"}));
  // The search uses the name as given, but the entry is written in upper case. "id" therefore
  // never finds its own "ID=TRUE", and two calls add two lines: 2 + 2 = 4.
  SetIB_QueryFieldVisible(&q, "id", true);  // lower case never matches: appended
  SetIB_QueryFieldVisible(&q, "id", true);
  EXPECT_EQ(q.FieldsVisible().Count(), 4);
  EXPECT_EQ(q.FieldsVisible()[3], "ID=TRUE");
  // Upper case does match, so the old "ID=FALSE" at index 1 is rewritten in place.
  SetIB_QueryFieldVisible(&q, "ID", true);
  EXPECT_EQ(q.FieldsVisible()[1], "ID=TRUE");
}

TEST(UniversalFunctions, IBObjectsTranslations) {
  EXPECT_EQ(MapIBObjDatasetState(dssBrowse), dsBrowse);
  EXPECT_EQ(MapIBObjDatasetState(dssEdit), dsEdit);
  EXPECT_EQ(MapIBObjDatasetState(dssInsert), dsInsert);
  // Every state other than browse, edit and insert counts as inactive.
  for (TIB_DatasetState s : {dssInactive, dssPrepared, dssSearch, dssDelete}) EXPECT_EQ(MapIBObjDatasetState(s), dsInactive);
  EXPECT_EQ(MapIBObjLocateOptions(0), 0u);
  // Each flag is translated separately, so a combination gives the combination of the other set's
  // flags.
  EXPECT_EQ(MapIBObjLocateOptions(loCaseInsensitive | loPartialKey), lopCaseInsensitive | lopPartialKey);
  EXPECT_EQ(MapIBObjLocateOptions(loPartialKey), lopPartialKey);
}

TEST(UniversalFormats, MasksAndTexts) {
  EXPECT_EQ(FormatFloatByDecimals(2, 1234.5), "1 234.50");
  // The comma in a mask stands for grouping, but the output groups with a space. The half rounds
  // up to 1 234 568.
  EXPECT_EQ(FormatFloatByDecimals(0, 1234567.5), "1 234 568");
  // A value that rounds to zero loses its minus sign.
  EXPECT_EQ(FormatFloatByDecimals(1, -0.04), "0.0");
  // 0.125 is exact in binary, so this is a true half, and it rounds away from zero.
  EXPECT_EQ(FormatFloatByDecimals(2, 0.125), "0.13");
  // Rounding carries through all the digits and brings in a new group: -9999.996 becomes -10
  // 000.00.
  EXPECT_EQ(FormatFloatByDecimals(2, -9999.996), "-10 000.00");
  // There is no mask for three decimals, so the number is written plainly, without grouping or
  // padding.
  EXPECT_EQ(FormatFloatByDecimals(3, 1234.5), "1234.5");
  EXPECT_EQ(GetMaskByDecimals(3), "");
  EXPECT_EQ(GetMaskByDecimals(1), "###,##0.0");
  EXPECT_EQ(FormatFloatMask(GetFloatFormat5(), 2.5), "2.5");
  EXPECT_EQ(FormatFloatMask(GetPercentFormat(), 0.333), "0.33");
  EXPECT_EQ(GetFloatFormat2(), "###,##0.##");
  EXPECT_EQ(GetFloatFormat3(), "###,##0.###");
  EXPECT_EQ(GetPriceFormat5(), "###,##0.#####");
  EXPECT_EQ(FormatDate_DDMMYYYY(EncodeDate(2024, 3, 5)), "05.03.2024");
  // A lone carriage return is removed as well as the usual pairs.
  EXPECT_EQ(RemoveLineBreaks("a\r\nb\nc\r"), "abc");
  EXPECT_EQ(RemoveSpecialChars("a.b!x#y(z)k+m=n"), "abxyzkmn");
  // Spaces and hyphens stay, while line breaks and other signs go.
  EXPECT_EQ(RemoveSpecialChars("a - b\r\n@$%^&*"), "a - b");
}

}  // namespace
}  // namespace bovaris
