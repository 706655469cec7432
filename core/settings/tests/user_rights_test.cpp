/*
 * Tests two in-memory lists: TSimpleCollection, with its null handling, index errors and ordering
 * by date, and TUserRightCollection, with its lookups and its text file output. Both are filled
 * through Add, which returns a reference to the new item for the caller to fill in. The file test
 * works in a temporary folder that it removes itself.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/text/collections.h"
#include "core/settings/user_rights.h"

namespace bovaris {
namespace {

TEST(TSimpleCollection, IntegerVariantAndIndexErrors) {
  TSimpleCollection list;
  // Index 0 of an empty list gives null instead of an error, unlike the index -1 tried further
  // down.
  EXPECT_TRUE(list.GetVariantValueInteger1(0).IsNull());  // no item
  // A stored -2 reads back as null, while 0 is an ordinary value.
  list.Add().ValueInteger1 = -2;
  list.Add().ValueInteger1 = 0;
  list.Add().ValueInteger1 = 17;
  EXPECT_TRUE(list.GetVariantValueInteger1(0).IsNull());
  EXPECT_EQ(list.GetVariantValueInteger1(1), TVariant(0));
  EXPECT_EQ(list.GetVariantValueInteger1(2), TVariant(17));
  try {
    list.GetItem(3);
    // Reached only if GetItem did not throw.
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
  EXPECT_THROW(list.GetVariantValueInteger1(-1), ENorvaError);
  list.ClearLista();
  EXPECT_EQ(list.Count(), 0);
}

TEST(TSimpleCollection, OrderByDate1MovesWholeItemsStably) {
  TSimpleCollection list;
  // Two items share day 2; b1 must stay ahead of b2, which an unstable sort would not guarantee.
  const std::pair<int, const char*> items[] = {{3, "c"}, {1, "a"}, {2, "b1"}, {2, "b2"}};
  for (const auto& [day, text] : items) {
    TSimpleItem& it = list.Add();
    it.ValueDate1 = EncodeDate(2024, 1, day);
    it.ValueString1 = text;
    // Derived from the day, so a sort that moved dates without the other fields would be caught:
    // day 3 must still carry 30 and 1.5.
    it.ValueInteger2 = day * 10;
    it.ValueFloat2 = day / 2.0;
  }
  list.OrderByDate1();
  const char* expected[] = {"a", "b1", "b2", "c"};
  for (int i = 0; i < 4; ++i) {
    const TSimpleItem& it = list.GetItem(i);
    EXPECT_EQ(it.ValueString1, expected[i]);
    const int day = DecodeDateTime(it.ValueDate1).day;
    EXPECT_EQ(it.ValueInteger2, day * 10);
    EXPECT_DOUBLE_EQ(it.ValueFloat2, day / 2.0);
  }
  TSimpleItem copy;
  copy.CopyFrom(list.GetItem(3));
  EXPECT_EQ(copy.ValueString1, "c");
  EXPECT_EQ(copy.ValueDate1, EncodeDate(2024, 1, 3));
}

TEST(TUserRightCollection, LocateAndSave) {
  TUserRightCollection rights;
  // This reference is compared by address after the second Add, so adding an item must not move
  // earlier ones.
  TUserRightClass& a = rights.Add();
  a.ControlName = "btnAnimale";
  a.IDRole = 2;
  a.TagControl = 101;
  a.Right = 3;
  TUserRightClass& b = rights.Add();
  b.ControlName = "btnRapoarte";
  b.IDRole = 2;
  b.TagControl = 102;
  b.Right = 1;

  EXPECT_EQ(rights.LocateByName("btnRapoarte"), &b);
  // Lookup by name is case-sensitive, and a miss gives a null pointer.
  EXPECT_EQ(rights.LocateByName("BTNRAPOARTE"), nullptr);
  EXPECT_EQ(rights.LocateByTag(101), &a);
  EXPECT_EQ(rights.LocateByTag(999), nullptr);
  EXPECT_THROW(rights.GetItem(2), ENorvaError);

  TUserRightClass c;
  EXPECT_TRUE(c.CopyFrom(b));
  EXPECT_EQ(c.ControlName, "btnRapoarte");
  // The text leaves out ControlName and has no line break at its end; SaveToFile adds one after
  // each item.
  EXPECT_EQ(c.ToString(), "--------------------\r\nIDRole : 2\r\nTagControl : 102\r\nRight : 1");

  std::string tmpl = (std::filesystem::temp_directory_path() / "rights_XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer.
  const std::string dir = ::mkdtemp(tmpl.data());
  const std::string file = dir + "/rights.txt";
  std::ofstream(file) << "old content that must go away entirely\n";
  rights.SaveToFile(file);
  // Binary mode keeps the CR LF pairs as they are for the comparison.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "--------------------\r\nIDRole : 2\r\nTagControl : 101\r\nRight : 3\r\n"
            "--------------------\r\nIDRole : 2\r\nTagControl : 102\r\nRight : 1\r\n");
  std::filesystem::remove_all(dir);
  // The folder is gone, so the file cannot be created and the failure must surface as an
  // exception.
  EXPECT_THROW(rights.SaveToFile(dir + "/missing/rights.txt"), ENorvaError);
}

}  // namespace
}  // namespace bovaris
