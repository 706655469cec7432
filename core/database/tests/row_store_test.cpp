// The compact row store: rows filled by the decoder, texts of every size,
// rows inserted and erased, and stores made one after another on a thread
// (the later ones reuse what the earlier ones gave back).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/native_backend.h"

namespace bovaris {
namespace {

std::string TextOf(std::size_t row, std::size_t size) {
  std::string s = "r" + std::to_string(row) + ":";
  s.resize(size, static_cast<char>('a' + row % 26));
  return s;
}

// Fills `rows` rows of three cells (number, text, null) the way a decoder does.
void Fill(TRowStore& store, std::size_t rows, std::size_t textSize) {
  store.Reset(3);
  for (std::size_t r = 0; r < rows; ++r) {
    TCell* row = store.AppendRowToFill();
    row[0].i = static_cast<std::int64_t>(r) * 7;
    row[0].len = 0;
    row[0].null = false;
    row[1].i = 0;
    row[1].len = 0;
    store.PutText(row[1], TextOf(r, textSize));
    row[2].i = 0;
    row[2].len = 0;
    row[2].null = true;
  }
}

void ExpectRows(const TRowStore& store, std::size_t rows, std::size_t textSize) {
  ASSERT_EQ(store.RowCount(), rows);
  for (std::size_t r = 0; r < rows; ++r) {
    const TCell* row = store.Row(r);
    ASSERT_FALSE(row[0].null) << r;
    ASSERT_EQ(row[0].i, static_cast<std::int64_t>(r) * 7) << r;
    ASSERT_EQ(store.Text(row[1]), TextOf(r, textSize)) << r;
    ASSERT_TRUE(row[2].null) << r;
  }
}

TEST(RowStore, FilledRowsReadBackForEveryTextSize) {
  struct Case {
    std::size_t rows, textSize;
  };
  // short texts, texts that fill several heap blocks, texts above the
  // size that gets a block of its own, and enough rows for several cell blocks
  for (const Case c : {Case{10, 1}, Case{5000, 60}, Case{40, 70000}, Case{70000, 8}}) {
    TRowStore store;
    Fill(store, c.rows, c.textSize);
    ExpectRows(store, c.rows, c.textSize);
    // filled again after a reset: the kept blocks are written over
    Fill(store, c.rows / 2 + 1, c.textSize);
    ExpectRows(store, c.rows / 2 + 1, c.textSize);
  }
}

TEST(RowStore, StoresOneAfterAnotherKeepTheirRows) {
  {
    TRowStore first;
    Fill(first, 3000, 20);
    ExpectRows(first, 3000, 20);
  }                 // its row list is kept for the next large store
  TRowStore small;  // a small store leaves the kept list alone
  small.Reset(2);
  TCell* one = small.AppendRow();
  EXPECT_TRUE(one[0].null && one[1].null);
  small.PutText(one[1], "edit");
  TRowStore second;
  Fill(second, 9000, 12);
  ExpectRows(second, 9000, 12);
  TRowStore third;  // takes nothing (the list is in use) and still grows
  Fill(third, 2500, 5);
  ExpectRows(third, 2500, 5);
  EXPECT_EQ(small.Text(small.Row(0)[1]), "edit");
  ExpectRows(second, 9000, 12);
}

TEST(RowStore, InsertedAndErasedRowsKeepTheOrder) {
  TRowStore store;
  Fill(store, 2000, 10);
  store.InsertRow(0);
  EXPECT_TRUE(store.Row(0)[0].null);
  store.EraseRow(0);
  store.InsertRow(1000);
  store.PutText(store.Row(1000)[1], "inserted");
  EXPECT_EQ(store.Text(store.Row(1000)[1]), "inserted");
  store.EraseRow(1000);
  // appended after the changes, by either way of appending
  TCell* row = store.AppendRow();
  row[0].i = 2000 * 7;
  row[0].null = false;
  store.PutText(row[1], TextOf(2000, 10));
  ExpectRows(store, 2001, 10);
  store.DropLastRow();
  ExpectRows(store, 2000, 10);
}

}  // namespace
}  // namespace bovaris
