/*
 * Tests TNorvaBaseClass, which saves and loads objects through a property list that each class
 * supplies in DefineProperties. Two JSON forms are built from that list: the suite form, which
 * carries a CLASS member and stores floats and dates as text, and the Neon form, which uses real
 * numbers, ISO 8601 dates and nested objects. The sample classes cover property kinds,
 * inheritance, read-only entries and ownership. A recurring rule is that an update is applied
 * whole or not at all, so tests compare the object again after each failure.
 */
#include "core/text/norva_base.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/text/core_functions.h"
#include "core/testing/test_support.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadFile;
using testing::TempDir;

// The values run from 0 without gaps, matching the order of the names passed to AddEnum; a new
// value needs its name at the same place there.
enum TKind { kNone, kFirst, kSecond };

class TSampleBase : public TNorvaBaseClass {
 public:
  std::string ClassName() const override { return "TSampleBase"; }
  void DefineProperties(TPropertyList& list) override {
    list.AddString("TITLE", &fTitle);
    TNorvaBaseClass::DefineProperties(list);
  }
  std::string fTitle;
};

class TSample : public TSampleBase {
 public:
  std::string ClassName() const override { return "TSample"; }
  // Fields are passed by address, so a list built by one object describes that object alone. The
  // order of the calls is the order of the members in the JSON.
  void DefineProperties(TPropertyList& list) override {
    list.AddInteger("IDINSTANCE", &fId);
    list.AddString("NAME", &fName);
    list.AddInt64("BIG", &fBig);
    list.AddBoolean("ACTIVE", &fActive);
    list.AddEnum("KIND", &fKind, {"kNone", "kFirst", "kSecond"});
    list.AddFloat("RATE", &fRate);
    list.AddDateTime("WHEN", &fWhen);
    list.AddChar("CODE", &fCode);
    list.AddInteger("COUNT", &fCount, /*writable=*/false);
    list.AddVariant("VALUE", &fValue);
    // Added by hand to reach a kind that has no helper. It has a getter but no setter, and the
    // suite form writes the fixed text "Unknown" for it without using the empty value.
    TPropertyInfo unknown;
    unknown.name = "ODD";
    unknown.kind = TPropKind::Other;
    unknown.get = [] { return TVariant(); };
    list.Add(unknown);
    TPropertyInfo set;
    set.name = "FLAGS";
    set.kind = TPropKind::Set;
    set.get = [] { return TVariant(); };
    list.Add(set);
    // The ancestor is called last so that TITLE follows the class's own members; calling it first
    // would change the expected text.
    TSampleBase::DefineProperties(list);
  }
  int fId = 0;
  std::string fName;
  std::int64_t fBig = 0;
  bool fActive = false;
  TKind fKind = kNone;
  double fRate = 0;
  TDateTime fWhen = 0;
  char fCode = ' ';
  int fCount = 0;
  TVariant fValue;
};

// No value equals its field's default, so a property that fails to load is noticed. The name has a
// non-ASCII letter, and 9007199254740993 does not fit a double exactly.
TSample Filled() {
  TSample s;
  s.fId = 3;
  s.fName = "Ferm\xC4\x83";
  s.fBig = 9007199254740993LL;
  s.fActive = true;
  s.fKind = kSecond;
  s.fRate = 1234567.5;
  s.fWhen = EncodeDateTime(2024, 3, 5, 14, 7, 9);
  s.fCode = 'X';
  s.fCount = 7;
  s.fValue = TVariant(5);
  s.fTitle = "Titlu";
  return s;
}

// WHEN is a day count with eight decimals: 5 March 2024 is day 45356, and 14:07:09 is 50829 of
// 86400 seconds, or 0.58829861.
TEST(NorvaBase, SuiteJSONForm) {
  // CLASS first, own properties, then the ancestor's; floats as text; the
  // unknown kind as "Unknown"; sets and variants left out.
  EXPECT_EQ(
      Filled().GetObjectAsJSON(),
      R"({"CLASS":"TSample","IDINSTANCE":3,"NAME":"Ferm\u0103","BIG":9007199254740993,"ACTIVE":true,)"
      R"("KIND":"kSecond","RATE":"1234567.5","WHEN":"45356.58829861","CODE":"X","COUNT":7,"ODD":"Unknown",)"
      R"("TITLE":"Titlu"})");
}

TEST(NorvaBase, RoundTripThroughFileRestoresWritableProperties) {
  TempDir dir;
  const std::string file = dir / "sample.json";
  const TSample saved = Filled();
  saved.SaveToJSON(file);
  const std::string text = ReadFile(file);
  EXPECT_EQ(text, saved.GetObjectAsJSON());  // no byte-order mark
  // Only the saved file may be in the folder, so no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(file).parent_path()), fs::directory_iterator()), 1);

  TSample loaded;
  loaded.LoadFromJSON(file);
  EXPECT_EQ(loaded.fId, 3);
  EXPECT_EQ(loaded.fName, saved.fName);
  EXPECT_EQ(loaded.fBig, saved.fBig);
  EXPECT_TRUE(loaded.fActive);
  EXPECT_EQ(loaded.fKind, kSecond);
  EXPECT_EQ(loaded.fRate, 1234567.5);
  // Eight decimals of a day are kept in the text, so the time returns to within about a
  // millisecond, not bit for bit.
  EXPECT_NEAR(loaded.fWhen, saved.fWhen, 1e-8);
  EXPECT_EQ(loaded.fCode, 'X');
  EXPECT_EQ(loaded.fTitle, "Titlu");
  EXPECT_EQ(loaded.fCount, 0);  // read-only: written, not loaded

  // A byte-order mark (UTF-8 or UTF-16) is honoured.
  std::ofstream(dir / "bom.json", std::ios::binary) << "\xEF\xBB\xBF" << text;
  TSample bom;
  bom.LoadFromJSON(dir / "bom.json");
  EXPECT_EQ(bom.fName, saved.fName);
  // FF FE marks little-endian UTF-16, so the low byte of each unit goes first: ă, U+0103, becomes
  // 03 01.
  std::string utf16 = "\xFF\xFE";
  for (const char16_t u : Utf8ToUtf16(R"({"CLASS":"TSample","NAME":"ă"})")) {
    utf16 += static_cast<char>(u & 0xFF);
    utf16 += static_cast<char>(u >> 8);
  }
  std::ofstream(dir / "utf16.json", std::ios::binary) << utf16;
  TSample wide;
  wide.LoadFromJSON(dir / "utf16.json");
  EXPECT_EQ(wide.fName, "ă");

  EXPECT_EQ(ErrorOf([&] { loaded.LoadFromJSON(dir / "missing.json"); }),
            "Cannot open file \"" + dir / "missing.json" + "\". No such file or directory");
  // Saving does not create missing folders, unlike TIniFile::UpdateFile.
  EXPECT_THROW(saved.SaveToJSON(dir / "no/such/folder/x.json"), ENorvaError);
}

TEST(NorvaBase, UpdateRefusesOtherClassesAndBadValuesWhole) {
  TSample s = Filled();
  // Run after the failures to show that the object still holds the values from Filled.
  const auto unchanged = [&] {
    EXPECT_EQ(s.fId, 3);
    EXPECT_EQ(s.fName, "Ferm\xC4\x83");
    EXPECT_EQ(s.fRate, 1234567.5);
  };
  EXPECT_EQ(ErrorOf([&] { s.UpdateObjectFromJSON(R"({"CLASS":"TOther","IDINSTANCE":9})"); }),
            "Invalid JSON ClassName (json=TOther, expecting TSample)!");
  EXPECT_EQ(ErrorOf([&] { s.UpdateObjectFromJSON(R"({"IDINSTANCE":9})"); }),
            "Invalid JSON ClassName (json=, expecting TSample)!");
  EXPECT_EQ(ErrorOf([&] { s.UpdateObjectFromJSON(R"({"CLASS":"tsample"})"); }),
            "Invalid JSON ClassName (json=tsample, expecting TSample)!");
  // An array parses but has no CLASS member, so it fails the class check with an empty name; only
  // text that does not parse gives "Invalid JSON".
  EXPECT_EQ(ErrorOf([&] { s.UpdateObjectFromJSON("[1]"); }),
            "Invalid JSON ClassName (json=, expecting TSample)!");
  EXPECT_EQ(ErrorOf([&] { s.UpdateObjectFromJSON("{bad"); }), "Invalid JSON");
  unchanged();

  // A value that does not fit: conversion error, nothing changed.
  for (const char* bad : {R"({"CLASS":"TSample","NAME":"new","IDINSTANCE":"abc"})",
                          R"({"CLASS":"TSample","NAME":"new","RATE":""})",
                          R"({"CLASS":"TSample","NAME":"new","KIND":"kThird"})",
                          R"({"CLASS":"TSample","NAME":"new","ACTIVE":"maybe"})",
                          R"({"CLASS":"TSample","NAME":"new","IDINSTANCE":4294967296})"}) {
    // Each text has a valid NAME ahead of the bad value, so assigning members one at a time would
    // leave "new" behind. 4294967296 is 2^32, which would become 0 if it were cut to 32 bits.
    SCOPED_TRACE(bad);
    EXPECT_THROW(s.UpdateObjectFromJSON(bad), EConvertError);
    unchanged();
  }

  // Members that are missing keep their values; lenient forms are read.
  s.UpdateObjectFromJSON(
      R"({"CLASS":"TSample","IDINSTANCE":"12","RATE":"1,000.25","KIND":"KFIRST","WHEN":45356})");
  // Lenient reading accepts a number given as text, a comma between thousands, enumeration names
  // in another case and a date given as a plain day number.
  EXPECT_EQ(s.fId, 12);
  EXPECT_EQ(s.fRate, 1000.25);
  EXPECT_EQ(s.fKind, kFirst);
  EXPECT_EQ(s.fWhen, 45356);
  EXPECT_EQ(s.fName, "Ferm\xC4\x83");
}

// Clear reaches the ancestor's fields as well, since fTitle comes from TSampleBase, and skips
// anything registered as read-only.
TEST(NorvaBase, ClearResetsNumbersAndTextsOnly) {
  TSample s = Filled();
  s.Clear();
  EXPECT_EQ(s.fId, 0);
  EXPECT_EQ(s.fBig, 0);
  EXPECT_EQ(s.fRate, 0);
  EXPECT_EQ(s.fWhen, 0);
  EXPECT_EQ(s.fName, "");
  EXPECT_EQ(s.fTitle, "");
  EXPECT_TRUE(s.fActive);       // booleans keep their values
  EXPECT_EQ(s.fKind, kSecond);  // enumerations too
  EXPECT_EQ(s.fCode, 'X');      // and characters
  EXPECT_EQ(s.fCount, 7);       // read-only
  EXPECT_EQ(s.fValue, TVariant(5));
}

TEST(NorvaBase, ErrorRaisers) {
  const TSample s;
  EXPECT_EQ(ErrorOf([&] { s.raiseInvalidProperty("InternalValidate", "DB_SERVER"); }),
            "Invalid DB_SERVER value on class TSample on method InternalValidate!");
  EXPECT_EQ(ErrorOf([&] { RaiseClassNotValidated(s); }), "Class TSample is not Validated!");
  EXPECT_THROW(RaiseBusinessError("x"), eNorvaBusinessException);
}

// ---- The object mapper's form ----------------------------------------------------

class TNode : public TNorvaBaseClass {
 public:
  std::string ClassName() const override { return "TNode"; }
  void DefineProperties(TPropertyList& list) override {
    list.AddString("COLUMN_NAME", &fName);
    list.AddInt64("COLUMN_CHECKSUM", &fSum);
    // The suite form leaves variants out, but the Neon form writes them, with null for an empty
    // one.
    list.AddVariant("COLUMN_VALUE", &fValue);
  }
  std::string fName;
  std::int64_t fSum = 0;
  TVariant fValue;
};

// Covers both kinds of nesting: HEAD is an object held by value, while the lists own their nodes
// through unique_ptr, so loading has to create the nodes.
class TTree : public TNorvaBaseClass {
 public:
  std::string ClassName() const override { return "TTree"; }
  void DefineProperties(TPropertyList& list) override {
    list.AddInt64("TOTAL_CHECKSUM", &fTotal);
    list.AddDateTime("STAMP", &fStamp);
    list.AddFloat("RATE", &fRate);
    list.AddObject("HEAD", &fHead);
    list.AddObjectList("ITEMS", &fItems);
    list.AddObjectList("FIXED", &fFixed, /*writable=*/false);
  }
  std::int64_t fTotal = 0;
  TDateTime fStamp = 0;
  double fRate = 0;
  TNode fHead;
  std::vector<std::unique_ptr<TNode>> fItems;
  std::vector<std::unique_ptr<TNode>> fFixed;
};

TEST(NorvaBase, NeonFormRoundTripWithNestedObjects) {
  // Neon dates are written in UTC, so the result depends on the local zone. Bucharest is two hours
  // ahead in March, which turns 14:07:09 into 12:07:09Z. tzset makes the C library pick up the new
  // variable.
  setenv("TZ", "Europe/Bucharest", 1);
  tzset();
  TTree t;
  t.fTotal = -5;
  t.fStamp = EncodeDateTime(2024, 3, 5, 14, 7, 9, 250);
  t.fRate = 0.5;
  t.fHead.fName = "H";
  for (int i = 0; i < 2; ++i) {
    auto n = std::make_unique<TNode>();
    n->fName = "C" + std::to_string(i);
    n->fSum = i;
    n->fValue = i == 0 ? TVariant("t") : TVariant();
    t.fItems.push_back(std::move(n));
  }
  // The read-only list gets one node so that it appears in the text; without it, finding the list
  // empty after loading would prove nothing.
  t.fFixed.push_back(std::make_unique<TNode>());
  const std::string text = t.GetObjectAsNeonJSON();
  EXPECT_EQ(text, R"({"TOTAL_CHECKSUM":-5,"STAMP":"2024-03-05T12:07:09.250Z","RATE":0.5,)"
                  R"("HEAD":{"COLUMN_NAME":"H","COLUMN_CHECKSUM":0,"COLUMN_VALUE":null},)"
                  R"("ITEMS":[{"COLUMN_NAME":"C0","COLUMN_CHECKSUM":0,"COLUMN_VALUE":"t"},)"
                  R"({"COLUMN_NAME":"C1","COLUMN_CHECKSUM":1,"COLUMN_VALUE":null}],)"
                  R"("FIXED":[{"COLUMN_NAME":"","COLUMN_CHECKSUM":0,"COLUMN_VALUE":null}]})");

  TTree back;
  back.UpdateObjectFromNeonJSON(text);
  EXPECT_EQ(back.fTotal, -5);
  EXPECT_NEAR(back.fStamp, t.fStamp, 1e-9);
  EXPECT_EQ(back.fRate, 0.5);
  EXPECT_EQ(back.fHead.fName, "H");
  // ASSERT stops the test here, because the next lines index into the list.
  ASSERT_EQ(back.fItems.size(), 2u);
  EXPECT_EQ(back.fItems[1]->fName, "C1");
  EXPECT_EQ(back.fItems[0]->fValue, TVariant("t"));
  EXPECT_TRUE(back.fFixed.empty());  // read-only list: skipped

  // A bad nested value changes nothing.
  EXPECT_THROW(back.UpdateObjectFromNeonJSON(R"({"TOTAL_CHECKSUM":1,"ITEMS":[{"COLUMN_CHECKSUM":"x"}]})"),
               EConvertError);
  EXPECT_EQ(back.fTotal, -5);
  EXPECT_EQ(back.fItems.size(), 2u);
  // With no class name to check, the Neon form reports text of the wrong shape as a conversion
  // error.
  EXPECT_THROW(back.UpdateObjectFromNeonJSON("[]"), EConvertError);

  TempDir dir;
  t.SaveToNeonJSON(dir / "tree.json");
  TTree fromFile;
  fromFile.LoadFromNeonJSON(dir / "tree.json");
  EXPECT_EQ(fromFile.fItems.size(), 2u);
  // The environment belongs to the whole process, so the zone is removed again for the tests that
  // follow.
  unsetenv("TZ");
  tzset();
}

TEST(NorvaBase, ISO8601) {
  // With UTC as the local zone the expected values need no shift, and only an explicit offset in
  // the text moves the time.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(DateTimeToISO8601(EncodeDateTime(2024, 3, 5, 14, 7, 9, 5)), "2024-03-05T14:07:09.005Z");
  EXPECT_EQ(ISO8601ToDateTime("2024-03-05T14:07:09.005Z"), EncodeDateTime(2024, 3, 5, 14, 7, 9, 5));
  // The offset is subtracted: 16:07:09 at +02:00 is 14:07:09 in UTC.
  EXPECT_EQ(ISO8601ToDateTime("2024-03-05T16:07:09+02:00"), EncodeDateTime(2024, 3, 5, 14, 7, 9));
  EXPECT_EQ(ISO8601ToDateTime("2024-03-05"), EncodeDate(2024, 3, 5));
  // A blank may replace the T, and seconds and zone may be left out.
  EXPECT_EQ(ISO8601ToDateTime("2024-03-05 10:00"), EncodeDateTime(2024, 3, 5, 10, 0, 0));
  // Rejected here are unpadded fields, a T with no time after it, a day the month does not have
  // and an unknown zone letter.
  for (const char* bad : {"", "2024-3-5", "2024-03-05T", "2024-02-30", "2024-03-05T10:00:00X", "abc"})
    EXPECT_THROW(ISO8601ToDateTime(bad), EConvertError) << bad;
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace bovaris
