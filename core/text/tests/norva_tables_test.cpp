/*
 * Checks the lookup tables that turn numeric ids into service, program, INI file and command
 * names, and the errors raised for ids or names without an entry. Expected texts are written out
 * in full, so a change to a table entry or a message has to be made here too. Two cases change
 * process-wide state, the BOVARIS_CONFIG_DIR variable and the command edition in force. They leave
 * these unset and at Full, the values other cases rely on.
 */
#include "core/text/norva_tables.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "core/testing/test_support.h"
#include "core/text/types.h"

namespace bovaris {
namespace {

using testing::ErrorOf;

TEST(NorvaTables, ApplicationNamesByIdAndUnknownIds) {
  struct Row {
    std::uint8_t id;
    const char *service, *program, *ini;
  };
  const Row rows[] = {
      {1, "Bovaris8", "Bovaris 8", "Bovaris8.ini"},
      {2, "BovarisCoreManager", "Serviciu Bovaris Core Manager", "BovarisCoreManager.ini"},
      {3, "BovarisCoreManagerGuardian", "Serviciu Bovaris Core Manager Guardian",
       "BovarisCoreManagerGuardian.ini"},
      {4, "UpdateBovarisDatabase", "Update Bovaris Database", "UpdateBovarisDatabase.ini"},
      {5, "BovarisAutoUpgrade", "Bovaris Auto Upgrade", "BovarisAutoUpgrade.ini"},
  };
  for (const auto& r : rows) {
    // Names the failing row in the output. The cast matters because a std::uint8_t would be
    // printed as a character.
    SCOPED_TRACE(static_cast<int>(r.id));
    EXPECT_EQ(GetNORVA_SERVICE_BASE_NAME(r.id), r.service);
    EXPECT_EQ(GetNORVA_PROGRAM_NAME(r.id), r.program);
    EXPECT_EQ(GetNORVA_INI_FILE_NAME(r.id), r.ini);
  }
  // Ids of programs outside the system answer like any missing id.
  for (const int id : {0, 6, 10, 11, 20, 21, 30, 38, 61, 62, 255}) {
    SCOPED_TRACE(id);
    // The loop keeps int so that the trace and std::to_string show digits, and narrows only for
    // the lookup; 255 is the largest value that fits.
    const auto u = static_cast<std::uint8_t>(id);
    const std::string v = std::to_string(id);
    EXPECT_EQ(ErrorOf([&] { GetNORVA_SERVICE_BASE_NAME(u); }),
              "Nu este completata functia GetNORVA_SERVICE_BASE_NAME pentru valoarea " + v + "!");
    EXPECT_EQ(ErrorOf([&] { GetNORVA_PROGRAM_NAME(u); }),
              "Nu este completata functia GetNORVA_PROGRAM_NAME pentru valoarea " + v + "!");
    EXPECT_EQ(ErrorOf([&] { GetNORVA_INI_FILE_NAME(u); }),
              "Nu este completata functia GetNORVA_INI_FILE_NAME pentru valoarea " + v + "!");
  }
}

TEST(NorvaTables, IniFullFileNameUsesExecutableFolderOrConfigDir) {
  // A value inherited from the shell would redirect the lookups below, which expect the
  // executable's own folder.
  unsetenv("BOVARIS_CONFIG_DIR");
  EXPECT_EQ(GetNORVA_INI_FULL_FILE_NAME("/opt/bovaris/bin/BovarisCoreManager", 2),
            "/opt/bovaris/bin/BovarisCoreManager.ini");
  // Another program's INI in the same folder.
  EXPECT_EQ(GetNORVA_INI_FULL_FILE_NAME("/opt/bovaris/bin/BovarisAutoUpgrade", 1),
            "/opt/bovaris/bin/Bovaris8.ini");
  // Without a folder in the executable name the result is a bare file name, with no slash in
  // front.
  EXPECT_EQ(GetNORVA_INI_FULL_FILE_NAME("Bovaris8", 1), "Bovaris8.ini");
  // Id 9 has no INI name, so the call raises instead of returning a path that ends at the folder.
  EXPECT_THROW(GetNORVA_INI_FULL_FILE_NAME("/x/y", 9), ENorvaError);

  setenv("BOVARIS_CONFIG_DIR", "/etc/bovaris", 1);
  EXPECT_EQ(GetNORVA_INI_FULL_FILE_NAME("/opt/bovaris/bin/Bovaris8", 1), "/etc/bovaris/Bovaris8.ini");
  unsetenv("BOVARIS_CONFIG_DIR");
}

// The argument type picks the direction: text gives an id, std::uint8_t gives a name. Letter case
// in the text is ignored. "set_setting" is the uneven entry: the text gives 1, but id 2 also gives
// that text, so 2 cannot read back as itself.
TEST(NorvaTables, UserCommandsBothDirections) {
  EXPECT_EQ(GetUserCommand("SET_SETTING"), 1);
  EXPECT_EQ(GetUserCommand("db_Server"), 20);
  EXPECT_EQ(GetUserCommand("interval_check_upgrade_services"), 40);
  EXPECT_EQ(GetUserCommand("is_show_extended_message"), 88);
  EXPECT_EQ(GetUserCommand(std::uint8_t{2}), "set_setting");
  EXPECT_EQ(GetUserCommand(std::uint8_t{13}), "idinstance");
  EXPECT_EQ(GetUserCommand(std::uint8_t{76}), "api_pass_remote_server");

  // Every id except 2 reads back through its name.
  for (int id = 0; id < 256; ++id) {
    std::string name;
    try {
      name = GetUserCommand(static_cast<std::uint8_t>(id));
    } catch (const ENorvaError&) {
      // Gaps in the numbering are allowed, so an id that raises is skipped; the fixed checks above
      // prove that known entries exist.
      continue;
    }
    if (id != 2) {
      EXPECT_EQ(GetUserCommand(name), id) << name;
    }
  }

  EXPECT_EQ(ErrorOf([] { GetUserCommand(std::uint8_t{3}); }),
            "Nu este completata functia GetUserCommand pentru valoarea 3!");
  EXPECT_EQ(ErrorOf([] { GetUserCommand("set_by_json"); }),
            "Nu este completata functia GetUserCommand pentru valoarea \"set_by_json\"!");
  EXPECT_EQ(ErrorOf([] { GetUserCommand(""); }),
            "Nu este completata functia GetUserCommand pentru valoarea \"\"!");
}

// The edition is shared state, so results are collected first and compared after Full is back in
// force.
TEST(NorvaTables, TheServicesEditionLacksTheDesktopOnlyNames) {
  SetUserCommandEdition(TUserCommandEdition::Services);
  const std::string byName = ErrorOf([] { GetUserCommand("is_production"); });
  const std::string byId = ErrorOf([] { GetUserCommand(std::uint8_t{88}); });
  const std::uint8_t shared = GetUserCommand("API_PASS_REMOTE_SERVER");
  SetUserCommandEdition(TUserCommandEdition::Full);
  EXPECT_EQ(byName, "Nu este completata functia GetUserCommand pentru valoarea \"is_production\"!");
  EXPECT_EQ(byId, "Nu este completata functia GetUserCommand pentru valoarea 88!");
  EXPECT_EQ(shared, 76);
  // Asked for by edition, whatever is in force.
  EXPECT_EQ(GetUserCommand(std::uint8_t{80}, TUserCommandEdition::Full), "is_production");
  EXPECT_EQ(ErrorOf([] { GetUserCommand("na_password", TUserCommandEdition::Services); }),
            "Nu este completata functia GetUserCommand pentru valoarea \"na_password\"!");
  EXPECT_EQ(GetUserCommand("interval_check_upgrade_services", TUserCommandEdition::Services), 40);
}

TEST(NorvaTables, SmallNameTables) {
  const char* kinds[] = {"", "Aplicatie", "Serviciu", "Dll", "UDF", "Update Database", ""};
  // Ids 0 and 6, on either side of the named range, give an empty string rather than an error.
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(GetAppTypeOfName(static_cast<std::uint8_t>(i)), kinds[i]);
  EXPECT_EQ(GetPRODUCT_TYPEOFName(productTYPE_NONE), "None");
  EXPECT_EQ(GetPRODUCT_TYPEOFName(productMARFA), "Marfa");
  EXPECT_EQ(GetPRODUCT_TYPEOFName(productSERVICIU), "Servicii");
  EXPECT_EQ(GetPRODUCT_TYPEOFName(7), "None");
  EXPECT_EQ(GetUpgradeOldFileName("/opt/b/Bovaris8"), "/opt/b/Bovaris8.upgrade_old");
  // Pins the numeric values, so that reordering the enumerators or inserting one before these is
  // noticed.
  EXPECT_EQ(static_cast<int>(dIOS), 4);
  EXPECT_EQ(static_cast<int>(pcTAURI), 4);
  EXPECT_EQ(static_cast<int>(vitExclusion), 2);
}

}  // namespace
}  // namespace bovaris
