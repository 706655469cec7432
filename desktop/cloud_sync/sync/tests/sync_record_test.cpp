// The synchronised tables' lists and the record text built from a row.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <variant>

#include "core/database/universal_interfaces.h"
#include "core/text/types.h"
#include "desktop/cloud_sync/sync/sync_record.h"
#include "desktop/cloud_sync/sync/sync_tables.h"
#include "desktop/cloud_sync/sync/tests/fake_row.h"
#include "desktop/herd_data/lookups/herd_domain.h"

namespace bovaris {
namespace {

using synctest::TRow;
using synctest::TValue;

// Checks the table lists for agreement with the name table and with each other, then the exact
// JSON that BuildSyncRecord makes from a row. The list tests walk SyncTableOrder and resolve each
// code through SyncTableByCode. The record tests fill a TRow with column values, pass its Source
// to the builder and compare the text, so member order and formatting count as much as the values.
// A row marked lenient accepts columns that were not set, while an empty strict row must make the
// builder throw.
TEST(SyncTables, EveryTableMatchesTheNameTableAndItsOwnParents) {
  std::set<int> seen;
  for (int code : SyncTableOrder()) {
    SCOPED_TRACE(code);
    // Fails when a code stands twice in the order, which would synchronise its table twice.
    EXPECT_TRUE(seen.insert(code).second);
    const TSyncTable& t = SyncTableByCode(code);
    EXPECT_EQ(t.Code, code);
    EXPECT_EQ(t.Name, GetTableNameByIndex(code));
    EXPECT_EQ(t.RowKey, GetTableSyncColumnByIndex(code));
    // Compares addresses: both lookups must lead to the same entry, not to equal copies.
    EXPECT_EQ(SyncTableByName(t.Name), &t);
    // A table has an alias exactly when it has parents.
    EXPECT_EQ(t.Parents.empty(), std::string(t.Alias).empty());
    // Each parent's alias is sent exactly once as a parent member, and no
    // other parent member is sent.
    std::multiset<std::string> sentParents;
    // A multiset keeps repeats, so a parent sent twice differs from the parent list, where a set
    // would hide it.
    for (const auto& m : t.Sent)
      if (m.Kind == TSyncKind::Parent) sentParents.insert(m.Name);
    std::multiset<std::string> aliases;
    for (const auto& p : t.Parents) {
      aliases.insert(p.Alias);
      EXPECT_NO_THROW(GetTableNameByIndex(p.Code));
    }
    EXPECT_EQ(sentParents, aliases);
    for (const auto& r : t.Received)
      if (r.Kind == TSyncReceiveKind::Parent) {
        // Arg counts parents from 1, so Arg 1 means Parents[0]. The two asserts stop the test
        // before an index outside the list is used.
        ASSERT_GE(r.Arg, 1);
        ASSERT_LE(r.Arg, static_cast<int>(t.Parents.size()));
        EXPECT_STREQ(r.Column, t.Parents[r.Arg - 1].Column);
      }
    // Parent counts from 1 here too; an entry at 0 or below refers to no parent and is passed
    // over.
    for (const auto& c : t.Checksum)
      if (c.Parent > 0) {
        ASSERT_LE(c.Parent, static_cast<int>(t.Parents.size()));
        EXPECT_STREQ(c.Column, t.Parents[c.Parent - 1].Column);
      }
  }
  // Every code of the name table is synchronised, and nothing else.
  for (int code = 0; code < 100; ++code) {
    // A code without a name is recognised by the exception, so each code from 0 to 99 must either
    // have a name and be in the order, or have neither.
    bool named = true;
    try {
      GetTableNameByIndex(code);
    } catch (const std::exception&) {
      named = false;
    }
    EXPECT_EQ(named, seen.count(code) == 1) << code;
  }
  // An unknown code throws, while an unknown name gives a null pointer that callers have to test.
  // The name lookup is also case-sensitive.
  EXPECT_THROW(SyncTableByCode(99), std::exception);
  EXPECT_EQ(SyncTableByName("ANIMALE_AFECTIUNI_TRAT"), nullptr);
  EXPECT_EQ(SyncTableByName("animale"), nullptr);
}

TEST(SyncTables, OneWayColumnsAreListedAsTheyTravel) {
  auto sends = [](int code, const char* name) {
    for (const auto& m : SyncTableByCode(code).Sent)
      if (std::string(m.Name) == name) return true;
    return false;
  };
  // An empty optional means that the column is not received at all, which no kind could express.
  auto receives = [](int code, const char* name) -> std::optional<TSyncReceiveKind> {
    for (const auto& r : SyncTableByCode(code).Received)
      if (std::string(r.Column) == name) return r.Kind;
    return std::nullopt;
  };
  struct Case {
    int code;
    const char* column;
    bool sent;
    std::optional<TSyncReceiveKind> received;
  };
  // The cases mix the directions: DENUMIRE of table 10 is only received, LOT of table 63 is only
  // sent, NRCONTROL of table 41 goes both ways and IDGLOBAL of table 9 goes neither way.
  const Case cases[] = {
      {10, "DENUMIRE", false, TSyncReceiveKind::Text},
      {10, "ID", true, TSyncReceiveKind::Integer},
      {22, "DAYS_AFFECTING_MEAT", true, std::nullopt},
      {33, "TYPEOF_ANIMAL", true, std::nullopt},
      {34, "TYPEOF_ANIMAL", true, std::nullopt},
      {38, "TYPEOF_ANIMAL", true, std::nullopt},
      {63, "LOT", true, std::nullopt},
      {63, "DATAEXPIRARE", true, std::nullopt},
      {31, "RASA_DENUMIRE", false, TSyncReceiveKind::Text},
      {41, "NRCONTROL", true, TSyncReceiveKind::Text},
      {12, "VALUE_TIMESTAMP_2", true, TSyncReceiveKind::DateTimeZeroKept},
      {11, "DATASTERGERE", true, TSyncReceiveKind::DateTime},
      {31, "IDRASA1", true, TSyncReceiveKind::Integer},
      {31, "IDRASA3", true, TSyncReceiveKind::IntegerPositiveOrNull},
      {9, "ISSYNC", false, TSyncReceiveKind::Constant},
      {9, "IDGLOBAL", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.column);
    EXPECT_EQ(sends(c.code, c.column), c.sent);
    EXPECT_EQ(receives(c.code, c.column), c.received);
  }
  // Code 80, the deletions table, has no received columns in its list.
  EXPECT_TRUE(SyncTableByCode(80).Received.empty());
}

TEST(SyncRecord, CountyUnderItsVersion) {
  TRow row;
  row.Set("IDGLOBAL", "J-1").Set("NUME", "Cluj").Set("COD", "CJ");
  EXPECT_EQ(BuildSyncRecord(13, 57, row.Source()),
            R"({"REC_VERSION":57,"TABLE_NAME":"JUDETE","IDGLOBAL":"J-1","NUME":"Cluj","COD":"CJ"})");
  // The row notes each column it is asked for, so this proves that nothing beyond the three sent
  // columns is read, and in which order.
  EXPECT_EQ(row.read, (std::vector<std::string>{"IDGLOBAL", "NUME", "COD"}));
}

TEST(SyncRecord, TextsAreEscapedToPureAscii) {
  struct Case {
    std::string text;
    std::string json;
  };
  // The last case is U+1F404: less 0x10000 it leaves 0xF404, whose upper ten bits give D83D and
  // lower ten bits DC04. The byte 0x7F is ASCII and not below 0x20, so it stays as it is.
  const Case cases[] = {
      {"Bistri\xC8\x9B" "a", "Bistri\\u021Ba"},                      // t with comma below
      {"\xC4\x82\xC3\x8E\xC3\xA2", "\\u0102\\u00CE\\u00E2"},        // upper-case hex digits
      {"a\"b\\c/d", "a\\\"b\\\\c/d"},
      {"1\b2\t3\n4\f5\r6", "1\\b2\\t3\\n4\\f5\\r6"},
      {std::string("x\x01y\x1Fz", 5), "x\\u0001y\\u001Fz"},
      {"~\x7F", "~\x7F"},
      {"\xF0\x9F\x90\x84", "\\uD83D\\uDC04"},  // outside the basic plane: two units
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    TRow row;
    row.Set("IDGLOBAL", "G").Set("NUME", c.text).Set("COD", "");
    const std::string record = BuildSyncRecord(13, 1, row.Source());
    EXPECT_EQ(record, R"({"REC_VERSION":1,"TABLE_NAME":"JUDETE","IDGLOBAL":"G","NUME":")" + c.json + R"(","COD":""})");
    // Read as unsigned, because with a signed char a byte above 127 would be negative and pass the
    // comparison.
    for (unsigned char ch : record) EXPECT_LT(ch, 128);
  }
}

TEST(SyncRecord, NullsAndEdgeValuesByKind) {
  // TRATAMENTE: texts, a float, an integer and a date.
  struct Case {
    const char* what;
    TValue text, price, standard, date;
    const char* expected;
  };
  // Dates are day numbers with the time as a fraction, so a time of day is added to the date.
  const double day = EncodeDate(2024, 3, 5);
  // NULL becomes an empty text, "0" for the float and a bare 0 for the integer. A date that is
  // NULL, zero or negative is sent as an empty text, while a whole day keeps its 00:00:00.
  const Case cases[] = {
      {"all NULL", {}, {}, {}, {},
       R"("DENUMIRE":"","COD":"C","SIMBOL":"S","PRETVANZARE":"0","ISSTANDARD":0,"DATASTERGERE":"")"},
      {"values", std::string("Vaccin"), 12.5, 1, day + EncodeTime(14, 7, 9),
       R"("DENUMIRE":"Vaccin","COD":"C","SIMBOL":"S","PRETVANZARE":"12.5","ISSTANDARD":1,"DATASTERGERE":"2024.03.05 14:07:09")"},
      {"a date without time", std::string(""), 0.0, 0, day,
       R"("DENUMIRE":"","COD":"C","SIMBOL":"S","PRETVANZARE":"0","ISSTANDARD":0,"DATASTERGERE":"2024.03.05 00:00:00")"},
      {"day 0", std::string("x"), -3.0, -7, 0.0,
       R"("DENUMIRE":"x","COD":"C","SIMBOL":"S","PRETVANZARE":"-3","ISSTANDARD":-7,"DATASTERGERE":"")"},
      {"before day 0", std::string("x"), 1.0, 2, -400.5,
       R"("DENUMIRE":"x","COD":"C","SIMBOL":"S","PRETVANZARE":"1","ISSTANDARD":2,"DATASTERGERE":"")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRow row;
    row.Set("IDGLOBAL", {}).Set("DENUMIRE", c.text).Set("COD", "C").Set("SIMBOL", "S");
    row.Set("PRETVANZARE", c.price).Set("ISSTANDARD", c.standard).Set("DATASTERGERE", c.date);
    EXPECT_EQ(BuildSyncRecord(21, 3, row.Source()),
              std::string(R"({"REC_VERSION":3,"TABLE_NAME":"TRATAMENTE","IDGLOBAL":"",)") + c.expected + "}");
  }
}

TEST(SyncRecord, FloatsAsText) {
  // Values are rounded to eight decimals and lose trailing zeros: 0.123456789 gives 0.12345679 and
  // 99.999999999 gives 100. A tiny negative becomes "0" without a sign, and 1e12 is written
  // without an exponent.
  const std::pair<double, const char*> cases[] = {
      {2.5, "2.5"},           {3, "3"},
      {0, "0"},               {-0.25, "-0.25"},
      {1500.125, "1500.125"}, {1234567.5, "1234567.5"},
      {0.123456789, "0.12345679"}, {-1e-9, "0"},
      {99.999999999, "100"},  {1e12, "1000000000000"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    TRow row;
    // Only FAPTIC is set; the other columns of the table would otherwise stop the build.
    row.lenient = true;
    row.Set("FAPTIC", value);
    const std::string record = BuildSyncRecord(65, 2, row.Source());
    // The closing quote and brace are part of the search, so 2.5 cannot match 2.51 and FAPTIC must
    // be the last member.
    EXPECT_NE(record.find(std::string(R"("FAPTIC":")") + text + "\"}"), std::string::npos) << record;
  }
}

TEST(SyncRecord, TablesOfTheirOwnShape) {
  // Options are identified by OPTIONTAG and carry no IDGLOBAL.
  TRow options;
  options.Set("OPTIONTAG", 1204).Set("VALUE_CONTROL", "1");
  EXPECT_EQ(BuildSyncRecord(9, 4, options.Source()),
            R"({"REC_VERSION":4,"TABLE_NAME":"OPTIONS","OPTIONTAG":1204,"VALUE_CONTROL":"1"})");

  // Breeds travel with their ID, and DENUMIRE stays out of the record although the row has it.
  TRow breed;
  breed.Set("ID", 7).Set("ORDERINDEX", 2).Set("DENUMIRE", "Baltata");
  EXPECT_EQ(BuildSyncRecord(10, 4, breed.Source()),
            R"({"REC_VERSION":4,"TABLE_NAME":"RASE","ID":7,"ORDERINDEX":2})");

  // The TABLENAME column is sent as BS_DELETED_RECORDS, since TABLE_NAME already names the
  // deletions table itself.
  TRow deleted;
  deleted.Set("TABLENAME", "CALDURI").Set("IDGLOBAL", "C-9");
  EXPECT_EQ(BuildSyncRecord(80, 11, deleted.Source()),
            R"({"REC_VERSION":11,"TABLE_NAME":"DELETEDRECORDS","BS_DELETED_RECORDS":"CALDURI","IDGLOBAL":"C-9"})");

  // A lactation after a calving: the abortion key is empty.
  TRow lactation;
  lactation.Set("ANIMAL_IDGLOBAL", "A-1").Set("FATARE_IDGLOBAL", "F-2").Set("AVORT_IDGLOBAL", {});
  lactation.Set("IDGLOBAL", "L-3").Set("NRLACTATIE", 2).Set("DATALACTATIE", EncodeDate(2023, 12, 31));
  lactation.Set("DATASFARSIT", {});
  EXPECT_EQ(BuildSyncRecord(40, 8, lactation.Source()),
            R"({"REC_VERSION":8,"TABLE_NAME":"LACTATIE","ANIMAL_IDGLOBAL":"A-1","FATARE_IDGLOBAL":"F-2",)"
            R"("AVORT_IDGLOBAL":"","IDGLOBAL":"L-3","NRLACTATIE":2,"DATALACTATIE":"2023.12.31 00:00:00",)"
            R"("DATASFARSIT":""})");
}

TEST(SyncRecord, EveryTableSendsItsListInOrder) {
  for (int code : SyncTableOrder()) {
    SCOPED_TRACE(code);
    TRow row;
    row.lenient = true;
    const std::string record = BuildSyncRecord(code, 5, row.Source());
    std::string expectedHead = R"({"REC_VERSION":5,"TABLE_NAME":")" + GetTableNameByIndex(code) + "\"";
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(record.rfind(expectedHead, 0), 0U) << record;
    std::size_t at = expectedHead.size();
    // Each search begins where the last match ended, so a member that is present but out of order
    // is not found.
    for (const auto& m : SyncTableByCode(code).Sent) {
      const std::string name = std::string(",\"") + m.Name + "\":";
      const std::size_t found = record.find(name, at);
      ASSERT_NE(found, std::string::npos) << m.Name << " in " << record;
      at = found + name.size();
    }
    // Never the local ID (but for breeds), ISDIRTY or the row's REC_VERSION.
    EXPECT_EQ(record.find("\"ISDIRTY\""), std::string::npos);
    // Starting at 2 skips the leading REC_VERSION, whose opening quote is at position 1, and finds
    // only a second one.
    EXPECT_EQ(record.find("\"REC_VERSION\"", 2), std::string::npos);
    // The quotes around ID keep IDGLOBAL from matching.
    if (code != 10) EXPECT_EQ(record.find("\"ID\""), std::string::npos);
  }
  TRow strict;
  EXPECT_THROW(BuildSyncRecord(13, 1, strict.Source()), std::runtime_error);
}

}  // namespace
}  // namespace bovaris
