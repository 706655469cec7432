// The desktop utilities: formats, backup names, dates typed in a pattern,
// check lists, folder listings, type-ahead text and the control colours.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>
#include <fstream>

#include "core/database/uni_dac_components.h"
#include "desktop/shell/startup/scrambler.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/exchange/utilities.h"

namespace bovaris::testing {
namespace {

// Calls the desktop helpers directly and compares their results with exact texts, dates, lists or
// colours. The fixture runs ShellTestRoot before each test, and the objects a helper works on are
// built inside the test itself. Several helpers change what they are given, such as a font, a list
// widget or a growing text, so in those tests the order of the calls matters and later
// expectations build on earlier ones.
class UtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override { ShellTestRoot(); }
};

TEST_F(UtilitiesTest, FormatProgressAndNumbers) {
  struct Case {
    int position, total;
    const char* expected;
  };
  // A negative total counts as 0 and the position is held between 0 and the total: 7 of 5 shows 5
  // / 5, and 2 of -4 shows 0 / 0.
  for (const Case c :
       {Case{7, 5, "[ 5 / 5 ]"}, Case{-1, 3, "[ 0 / 3 ]"}, Case{2, -4, "[ 0 / 0 ]"}, Case{2, 9, "[ 2 / 9 ]"}})
    EXPECT_EQ(FormatProgress(c.position, c.total), c.expected);
  // The first argument selects the format: 1 rounds to three decimals, 2 to two. Thousands are
  // parted by a space.
  EXPECT_EQ(FormatNumber(1, 1234.5678), "1 234.568");
  EXPECT_EQ(FormatNumber(2, 1234.5678), "1 234.57");
  // Trailing zeros are dropped, so this is not 0.50.
  EXPECT_EQ(FormatNumber(2, 0.5), "0.5");
  // A selector without a format gives empty text, not the plain number.
  EXPECT_EQ(FormatNumber(3, 12), "");
}

TEST_F(UtilitiesTest, FontStyles) {
  QFont font;
  font.setBold(true);
  font.setUnderline(true);
  // Positions 0 and 2 of the text belong to bold and underline, positions 1 and 3 to italic and
  // strike-out.
  EXPECT_EQ(FontStyleToString(font), "1010");
  EXPECT_EQ(FontStyleToString(QFont()), "0000");
  QFont read;
  StringToFontStyle("0101", read);
  EXPECT_TRUE(read.italic());
  EXPECT_TRUE(read.strikeOut());
  EXPECT_FALSE(read.bold());
  // Blank text means no style at all: it clears the italic and strike-out set by the previous
  // call.
  StringToFontStyle("   ", read);
  EXPECT_EQ(FontStyleToString(read), "0000");
}

TEST_F(UtilitiesTest, BackupNamesAndSmallTexts) {
  const TDateTime moment = EncodeDateTime(2024, 3, 2, 9, 5, 7);
  // Date and time parts are padded with zeros to a fixed width, so names with the same prefix sort
  // by time. A blank prefix becomes "backup".
  EXPECT_EQ(BuildBackupFileName("", moment), "backup_2024_03_02_09_05_07.gbk");
  EXPECT_EQ(BuildBackupFileName("  ", moment), "backup_2024_03_02_09_05_07.gbk");
  EXPECT_EQ(BuildBackupFileName("Bovaris", moment), "Bovaris_2024_03_02_09_05_07.gbk");
  // Without a moment the rest of the name cannot be predicted, so the prefix alone is compared.
  EXPECT_EQ(BuildBackupFileName("Bovaris").rfind("Bovaris_", 0), 0u);
  EXPECT_EQ(GetServerOrLocalhost("   "), "127.0.0.1");
  EXPECT_EQ(GetServerOrLocalhost("srv/3050"), "srv/3050");
  EXPECT_EQ(AppendWithComma("", "a"), "a");
  EXPECT_EQ(AppendWithComma("a", "b"), "a, b");
}

TEST_F(UtilitiesTest, SQLiteStoreConnection) {
  TempDir dir("shell_sqlite");
  TUniConnection connection;
  SetupSQLiteConnection(connection, dir.File("INTERNAL_OPERATIONS.s3db"));
  connection.Connect();
  TUniQuery q;
  q.SetConnection(&connection);
  q.SQL().SetText("PRAGMA journal_mode");
  q.Open();
  EXPECT_EQ(q.Fields()[0].AsString(), "wal");
  q.Close();
  q.SQL().SetText("CREATE TABLE T (ID INTEGER)");
  q.ExecSQL();
  EXPECT_TRUE(std::filesystem::exists(dir.File("INTERNAL_OPERATIONS.s3db")));
}

TEST_F(UtilitiesTest, CheckedIndexes) {
  QListWidget list;
  for (int i = 0; i < 6; ++i) {
    auto* item = new QListWidgetItem(QString::number(i), &list);
    // An item gets a check box once a state is set, so the starting state is given explicitly.
    item->setCheckState(Qt::Unchecked);
  }
  list.item(4)->setCheckState(Qt::Checked);
  // 0 and 2 are ticked, x ends the reading and 5 is never reached, while 4 keeps the tick it had.
  SetCheckedIndexes(list, "0,2,x,5");
  std::string text;
  GetCheckedIndexes(list, text);
  EXPECT_EQ(text, "0,2,4");  // never unchecks, stops at the first bad entry
  // The indexes are added behind whatever the text already holds, so a caller wanting a clean list
  // must pass an empty one.
  std::string appended = "9";
  GetCheckedIndexes(list, appended);
  EXPECT_EQ(appended, "9,0,2,4");
  // 17 lies outside the six items and stops the reading just as x did, so 3 stays unticked.
  SetCheckedIndexes(list, "5,17,3");
  EXPECT_EQ(list.item(5)->checkState(), Qt::Checked);
  EXPECT_EQ(list.item(3)->checkState(), Qt::Unchecked);
}

TEST_F(UtilitiesTest, FolderFileNames) {
  TempDir dir("shell_files");
  for (const char* name : {"Bovaris_1.gbk", "Bovaris_2.gbk", "other.gbk", "Bovaris_3.zip"})
    std::ofstream(dir.File(name)) << "x";
  // A folder whose name fits the pattern must not be listed as a file.
  std::filesystem::create_directories(dir.File("Bovaris_sub.gbk"));
  // The old entry shows that the list is replaced, not extended.
  QStringList names{QStringLiteral("stale")};
  ASSERT_TRUE(GetFolderFileNames(dir.Path(), names, "Bovaris*.gbk"));
  EXPECT_EQ(names, (QStringList{QStringLiteral("Bovaris_1.gbk"), QStringLiteral("Bovaris_2.gbk")}));
  // A missing folder gives false and also empties the list, so names from the call before cannot
  // be taken for its content.
  EXPECT_FALSE(GetFolderFileNames(dir.File("missing"), names, "*"));
  EXPECT_TRUE(names.isEmpty());
}

TEST_F(UtilitiesTest, TypeAheadText) {
  struct Step {
    int key;
    const char* text;
    bool clearOnEsc;
    const char* expected;
  };
  // The typed text is carried from step to step. Return adds nothing although it brings a "\r",
  // Escape clears when its flag is set, and Backspace on empty text does nothing. The letter in
  // the B step takes two bytes in UTF-8, so one Backspace must remove both.
  const Step steps[] = {
      {Qt::Key_A, "a", true, "a"},        {Qt::Key_1, "1", true, "a1"},
      {Qt::Key_Return, "\r", true, "a1"}, {Qt::Key_Escape, "", false, "a1"},
      {Qt::Key_Backspace, "", true, "a"}, {Qt::Key_Backspace, "", true, ""},
      {Qt::Key_Backspace, "", true, ""},  {Qt::Key_B, "\xC8\x99", true, "\xC8\x99"},
      {Qt::Key_Backspace, "", true, ""},  {Qt::Key_C, "c", true, "c"},
      {Qt::Key_Escape, "", true, ""},
  };
  std::string text;
  QLabel status;
  for (const Step& s : steps) {
    // With no dataset to search, the text and the label are still kept up to date.
    IncrementalLocate(nullptr, s.key, s.text, "NUME", s.clearOnEsc, &status, text);
    EXPECT_EQ(text, s.expected);
  }
  EXPECT_EQ(status.text(), "Search ...   ");
}

TEST_F(UtilitiesTest, ControlColoursAndServiceLoginValues) {
  QFrame panel;
  auto* edit = new QLineEdit(&panel);
  auto* combo = new QComboBox(&panel);
  auto* label = new QLabel(&panel);
  // Taken before the call, since the label is expected to keep its colour while the edit and the
  // combo box change.
  const QColor before = label->palette().color(QPalette::Base);
  SetControlsColor(&panel, QColor(Qt::yellow));
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
  EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(Qt::yellow));
  EXPECT_EQ(label->palette().color(QPalette::Base), before);

  EXPECT_EQ(DecodeNumericText(CripteazaString("Service!")), "Service!");
  // Blanks around the coded date are ignored when it is read back.
  EXPECT_EQ(DecodeNumericDate(" " + CripteazaDate(EncodeDate(2026, 12, 31)) + " "), EncodeDate(2026, 12, 31));
  // Month 13 and day 99 make no date, and the answer is 0 instead of an exception.
  EXPECT_EQ(DecodeNumericDate(CripteazaString("20261399")), 0);
}

}  // namespace
}  // namespace bovaris::testing
