/*
 * Exercises TIniFile against real files in a throwaway folder. A test writes exact bytes to disk
 * or starts from a path with no file, drives the object, then checks the values it returns or the
 * state left on disk. Edits stay in the object until UpdateFile writes them, so the persistence
 * tests open a second TIniFile on the same path to prove that the data really reached the disk.
 * Section and key lookups ignore case, while the spelling already in the file is kept.
 */
#include "core/text/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/testing/test_support.h"
#include "core/text/types.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::MakeTempDir;

// GoogleTest builds a new fixture for each test, so every test gets its own folder and may reuse
// simple file names.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir("ini_test_");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // Binary mode keeps the byte-order mark and the mixed line ends exactly as given. The temporary
  // stream closes at the end of the statement, so the text is on disk before a TIniFile opens it.
  void WriteText(const std::string& file, const std::string& text) const {
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string ReadText(const std::string& file) const {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
};

// The input mixes CRLF and LF lines behind a UTF-8 byte-order mark, which must not hide the first
// section. Blanks around a key and its value are dropped, so " Instance = 7 " gives 7, but blanks
// inside double quotes survive and the quotes themselves go.
TEST_F(IniFileTest, ReadsSectionsAndKeysWithoutRegardToCase) {
  const std::string file = Path("a.ini");
  WriteText(file,
            "\xEF\xBB\xBF; comment\r\n[Options]\r\n Instance = 7 \r\nName=\"  padded  \"\r\n"
            "Flag=1\r\n[DATABASE]\nDB_SERVER=localhost\nEmpty=\n");
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "INSTANCE", 1), 7);
  EXPECT_EQ(ini.ReadString("options", "name", ""), "  padded  ");
  EXPECT_TRUE(ini.ReadBool("Options", "flag", false));
  EXPECT_EQ(ini.ReadString("database", "db_server", "x"), "localhost");
  // A key that is present but empty yields the empty text; the default is only for a missing key
  // or section.
  EXPECT_EQ(ini.ReadString("DATABASE", "Empty", "default"), "");
  EXPECT_EQ(ini.ReadString("DATABASE", "Missing", "default"), "default");
  EXPECT_EQ(ini.ReadString("NoSection", "DB_SERVER", "d"), "d");
  // Names are listed in file order with the file's own spelling, whatever case the caller used.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Options", "DATABASE"}));
  EXPECT_EQ(ini.ReadSection("options"), (std::vector<std::string>{"Instance", "Name", "Flag"}));
}

TEST_F(IniFileTest, MalformedIntegersGiveTheDefault) {
  const std::string file = Path("b.ini");
  WriteText(file,
            "[S]\nText=abc\nMixed=12ab\nHuge=99999999999\nNeg=-5\nHex=0x1F\nBlank=\nMin=-2147483648\n"
            "Bool=yes\n");
  TIniFile ini(file);
  // The default is 1, which differs from each value that should parse. "12ab" is rejected whole
  // rather than read as 12, 99999999999 exceeds the 32-bit range, and 0x1F is read as hexadecimal
  // 31.
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"Text", 1}, {"Mixed", 1}, {"Huge", 1},       {"Neg", -5},
               {"Hex", 31}, {"Blank", 1}, {"Min", INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger("S", c.key, 1), c.expected) << c.key;
  // "yes" is not understood as a boolean, so the answer follows the default both ways.
  EXPECT_TRUE(ini.ReadBool("S", "Bool", true));
  EXPECT_FALSE(ini.ReadBool("S", "Bool", false));
}

TEST_F(IniFileTest, MissingFileIsCreatedByUpdateFileInAMissingFolder) {
  const std::string file = Path("sub/dir/new.ini");
  TIniFile ini(file);
  EXPECT_FALSE(ini.SectionExists("OPTIONS"));
  ini.WriteInteger("OPTIONS", "INSTANCE", 1);
  ini.UpdateFile();
  EXPECT_EQ(ReadText(file), "[OPTIONS]\nINSTANCE=1\n");
  EXPECT_EQ(TIniFile(file).ReadInteger("OPTIONS", "INSTANCE", 0), 1);
}

TEST_F(IniFileTest, WritesKeepOtherLinesAndKeySpelling) {
  const std::string file = Path("c.ini");
  WriteText(file, "; top\n[Options]\nInstance=2\n; keep me\n\n[Other]\nA=1\n");
  TIniFile ini(file);
  ini.WriteInteger("OPTIONS", "INSTANCE", 3);  // existing key, other case
  ini.WriteString("options", "New", "v");      // new key in an existing section
  ini.WriteString("Third", "K", " x ");        // new section, value with edge blanks
  ini.UpdateFile();
  // The new key goes after the last non-blank line of its section, so the blank line before
  // [Other] still separates the two. A new section is appended behind a blank line, and " x " is
  // quoted because its edge blanks would otherwise be trimmed on reading.
  EXPECT_EQ(ReadText(file),
            "; top\n[Options]\nInstance=3\n; keep me\nNew=v\n\n[Other]\nA=1\n\n[Third]\nK=\" x \"\n");
  TIniFile back(file);
  EXPECT_EQ(back.ReadString("third", "k", ""), " x ");
  EXPECT_EQ(back.ReadInteger("Options", "Instance", 0), 3);
}

TEST_F(IniFileTest, ValuesRoundTrip) {
  const std::string file = Path("d.ini");
  const std::string values[] = {"", "plain", "\"quoted\"", "'q'", "a=b;c#d", "ăîşţâ ÁŐ", "  lead", "trail\t"};
  {
    TIniFile ini(file);
    int i = 0;
    for (const auto& v : values) ini.WriteString("S", "K" + std::to_string(i++), v);
    ini.WriteBool("S", "B", true);
    ini.UpdateFile();
  }
  TIniFile ini(file);
  int i = 0;
  // The default "?" equals none of the values, so a lost empty value would show up. Text that
  // already has quotes must come back with them.
  for (const auto& v : values) EXPECT_EQ(ini.ReadString("S", "K" + std::to_string(i++), "?"), v);
  EXPECT_TRUE(ini.ReadBool("S", "B", false));
}

TEST_F(IniFileTest, BadNamesAndValuesAreRefusedAndChangeNothing) {
  const std::string file = Path("e.ini");
  WriteText(file, "[S]\nK=old\n");
  TIniFile ini(file);
  EXPECT_THROW(ini.WriteString("S", "K", "line1\nline2"), ENorvaError);
  EXPECT_THROW(ini.WriteString("S", "", "v"), ENorvaError);
  EXPECT_THROW(ini.WriteString("S", "a=b", "v"), ENorvaError);
  EXPECT_THROW(ini.WriteString("S", "[x", "v"), ENorvaError);
  EXPECT_THROW(ini.WriteString("Se]ct", "K", "v"), ENorvaError);
  EXPECT_THROW(ini.WriteString(" ", "K", "v"), ENorvaError);
  EXPECT_EQ(ini.ReadString("S", "K", ""), "old");
  // The text held in memory is compared as well, since a refused write must not leave a half-added
  // key or section behind.
  EXPECT_EQ(ini.ToText(), "[S]\nK=old\n");
}

TEST_F(IniFileTest, FailedUpdateRaisesAndLeavesNoTemporaryFile) {
  const std::string folder = Path("w");
  fs::create_directory(folder);
  const std::string file = folder + "/f.ini";
  // The object is built while the path is still free; the folder that blocks the write is created
  // at that path only afterwards.
  TIniFile ini(file);
  ini.WriteString("S", "K", "new");
  // The final rename cannot replace a folder that is not empty.
  fs::create_directories(file + "/inside");
  EXPECT_THROW(ini.UpdateFile(), ENorvaError);
  EXPECT_TRUE(fs::is_directory(file + "/inside"));
  // The one entry left is the blocking folder f.ini itself; a leftover temporary file would make
  // it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, UpdateKeepsFileModeAndWritesThroughASymlink) {
  const std::string real = Path("real.ini");
  const std::string link = Path("link.ini");
  WriteText(real, "[S]\nK=1\n");
  ::chmod(real.c_str(), 0640);
  fs::create_symlink(real, link);
  TIniFile ini(link);
  ini.WriteInteger("S", "K", 2);
  ini.UpdateFile();
  // Replacing the link's own path would turn it into a regular file and leave the target with the
  // old value.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(TIniFile(real).ReadInteger("S", "K", 0), 2);
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The mask strips the file type bits from st_mode, leaving the permissions to compare.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection) {
  // No file exists here and UpdateFile is not called, so deletions are checked purely in memory.
  TIniFile ini(Path("f.ini"));
  ini.WriteString("A", "x", "1");
  ini.WriteString("A", "y", "2");
  ini.WriteString("B", "z", "3");
  ini.DeleteKey("a", "X");
  ini.EraseSection("b");
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  EXPECT_TRUE(ini.ValueExists("A", "y"));
  EXPECT_FALSE(ini.SectionExists("B"));
}

}  // namespace
}  // namespace bovaris
