/*
 * Pins the rules of the basic types: date serials count days from 1899-12-30 with the time as a
 * fraction, placeholders are filled from left to right, and variants convert between text, numbers
 * and dates or raise EConvertError.
 */
#include <gtest/gtest.h>

#include "core/text/types.h"

using namespace bovaris;

TEST(DateTime, EncodeDecodeRoundTrip) {
  struct Case { int y, m, d, h, n, s; double serial; };
  const Case cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},
      {1900, 1, 1, 0, 0, 0, 2.0},
      {2024, 3, 5, 0, 0, 0, 45356.0},
      {2024, 2, 29, 12, 0, 0, 45351.5},
      {1970, 1, 1, 6, 0, 0, 25569.25},
  };
  for (const auto& c : cases) {
    const TDateTime v = EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s);
    EXPECT_DOUBLE_EQ(v, c.serial) << c.y << "-" << c.m << "-" << c.d;
    const auto p = DecodeDateTime(v);
    EXPECT_EQ(p.year, c.y);
    EXPECT_EQ(p.month, c.m);
    EXPECT_EQ(p.day, c.d);
    EXPECT_EQ(p.hour, c.h);
  }
}

TEST(DateTime, InvalidPartsAreRefused) {
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0), EConvertError);
  // A recognisable start value shows that a refused date leaves the output untouched.
  TDateTime r = 7;
  EXPECT_FALSE(TryEncodeDateTime({2024, 13, 1}, r));
  EXPECT_EQ(r, 7);
  EXPECT_EQ(DayOfWeekMonday1(EncodeDate(2026, 12, 17)), 4);  // a Thursday
}

TEST(FormatMsg, FillsPlaceholdersInOrder) {
  EXPECT_EQ(FormatMsg("Invalid %S value on class %s on method %S!", {"A", "B", "C"}),
            "Invalid A value on class B on method C!");
  // One argument for two placeholders: the first takes it, and the second stays in the text as
  // written.
  EXPECT_EQ(FormatMsg("%D%% done %d", {"50"}), "50% done %d");
}

TEST(Variant, Conversions) {
  EXPECT_TRUE(TVariant().IsNull());
  EXPECT_EQ(TVariant().AsInteger(), 0);
  EXPECT_EQ(TVariant("12").AsInteger(), 12);
  EXPECT_DOUBLE_EQ(TVariant("2.5").AsFloat(), 2.5);
  EXPECT_EQ(TVariant(2.5).AsString(), "2.5");
  EXPECT_THROW(TVariant("abc").AsInteger(), EConvertError);
  EXPECT_DOUBLE_EQ(TVariant("2024-05-17").AsDateTime(), EncodeDate(2024, 5, 17));
  // Null converts to 0 but does not compare equal to it.
  EXPECT_NE(TVariant(0), TVariant());
}
