/*
 * Checks the helpers the update services share: version splitting, file digests, address and kind
 * names, the command table and the services edition of the JSON keys. Most of them are plain
 * functions called with fixed inputs. The edition is the exception, since it is process-wide state
 * that the last test switches and must put back for the tests that run after it.
 */
#include "update/services_tables.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/testing/test_support.h"
#include "core/text/json_keys.h"
#include "core/text/norva_tables.h"
#include "update/cloud_contracts.h"

namespace bovaris {
namespace {

using testing::ErrorOf;

TEST(ServicesTablesTest, ParseVersionParts) {
  struct Case {
    const char* text;
    std::array<int, 4> parts;
  };
  // Four parts are required, but a part that is not a number becomes 0: "8.x.1." splits into 8, x,
  // 1 and an empty part, giving 8, 0, 1, 0.
  for (const Case& c :
       {Case{"1.0.818.4", {1, 0, 818, 4}}, Case{"8.0.1.15", {8, 0, 1, 15}}, Case{"8.x.1.", {8, 0, 1, 0}}}) {
    // Starting at -1 exposes an output that was not written, because a parsed 0 would look the
    // same as an untouched 0.
    int a = -1, b = -1, r = -1, d = -1;
    ParseVersionParts(c.text, a, b, r, d);
    EXPECT_EQ((std::array<int, 4>{a, b, r, d}), c.parts) << c.text;
  }
  for (const char* bad : {"1.0.818", "1.0.818.4.5", ""}) {
    int a = 7, b = 7, r = 7, d = 7;
    EXPECT_EQ(ErrorOf([&] { ParseVersionParts(bad, a, b, r, d); }),
              std::string("Invalid version. (") + bad + ")");
    // The outputs went in as 7, so leaving them untouched would give a sum of 28. A caller that
    // catches the error finds zeros, not old values.
    EXPECT_EQ(a + b + r + d, 0) << "outputs are 0 before the split";
  }
}

TEST(ServicesTablesTest, FileSha256) {
  testing::TempDir dir;
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  };
  std::string big;
  // 200000 bytes are three blocks of 65536 and a rest of 3392, so the short last read is covered
  // too. The pattern repeats every 251 bytes, which does not divide the block size, so the blocks
  // differ and a skipped or repeated one changes the digest.
  for (int i = 0; i < 200000; ++i) big += static_cast<char>(i % 251);
  EXPECT_EQ(GetFileSHA256(write("abc", "abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(GetFileSHA256(write("empty", "")),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // More than three blocks of 64 KiB.
  EXPECT_EQ(GetFileSHA256(write("big", big)),
            "e24bc62381f1224fbbb74688663f8f9743b9680b193edd666835e97b06e730eb");
  // A missing file gives an empty text without raising, which keeps it apart from an empty file,
  // whose digest is a full 64 characters.
  EXPECT_EQ(GetFileSHA256(dir / "missing"), "");
}

TEST(ServicesTablesTest, TrailingSlashAndKindNames) {
  EXPECT_EQ(IncludeTrailingSlash("http://h/update8"), "http://h/update8/");
  EXPECT_EQ(IncludeTrailingSlash("http://h/"), "http://h/");
  // An empty address stays empty; a lone slash would turn it into a path.
  EXPECT_EQ(IncludeTrailingSlash(""), "");
  EXPECT_EQ(GetAppTypeOfName(TApplicationTYPEOF::appService), "Serviciu");
  EXPECT_EQ(GetAppTypeOfName(TApplicationTYPEOF::appUpdateDatabase), "Update Database");
  // The second argument is returned for a kind that has no name of its own.
  EXPECT_EQ(GetAppTypeOfName(TApplicationTYPEOF::appNone, "keep"), "keep");
}

TEST(ServicesTablesTest, CommandTableOfTheServices) {
  EXPECT_EQ(GetServicesUserCommand("PRINT_SERVICE_NAME"), 12);
  EXPECT_EQ(GetServicesUserCommand("set_setting"), 1);
  EXPECT_EQ(GetServicesUserCommand("interval_check_upgrade_services"), 40);
  EXPECT_EQ(GetServicesUserCommand(76), "api_pass_remote_server");
  for (int id : {61, 70, 71, 80}) {
    EXPECT_EQ(ErrorOf([&] { GetServicesUserCommand(static_cast<std::uint8_t>(id)); }),
              "Nu este completata functia GetUserCommand pentru valoarea " + std::to_string(id) + "!");
  }
  // A desktop-only name is not a command of the services.
  EXPECT_EQ(ErrorOf([] { GetServicesUserCommand("is_production"); }),
            "Nu este completata functia GetUserCommand pentru valoarea \"is_production\"!");
}

TEST(ServicesTablesTest, ServicesEditionOfTheJsonKeys) {
  // Read before the switch, as the previous edition cannot be recovered afterwards.
  const TJSONKeyEdition before = GetJSONKeyEdition();
  UseServicesEdition();
  EXPECT_EQ(GetJSONKeyName(31), "GUARDIAN_PROJECT");
  EXPECT_EQ(GetJSONKeyName(32), "PROJECT_VERSION");
  EXPECT_EQ(GetJSONKeyName(33), "IS_NEED_UPDATE");
  EXPECT_EQ(ErrorOf([] { GetJSONKeyName(34); }),
            "Nu este completata functia json keyword pentru valoarea 34!");
  EXPECT_EQ(GetGuardianProjectParam(R"({"GUARDIAN_PROJECT":"BovarisCoreManagerGuardianService.exe"})"),
            "BovarisCoreManagerGuardianService.exe");
  EXPECT_EQ(GetGuardianProjectParam("{}"), "");
  // The command table follows.
  EXPECT_EQ(GetUserCommandEdition(), TUserCommandEdition::Services);
  // UseServicesEdition changed both editions, so both are set back. The checks above use EXPECT,
  // which does not leave the test on a failure, so these lines are still reached.
  SetUserCommandEdition(TUserCommandEdition::Full);
  SetJSONKeyEdition(before);
}

}  // namespace
}  // namespace bovaris
