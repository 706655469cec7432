// The entry sequence of the service programs, run in this process.
#include <gtest/gtest.h>

#include <optional>

#include "core/settings/settings_singletons.h"
#include "core/text/command_line.h"
#include "core/text/norva_tables.h"
#include "services/shell/service_program.h"
#include "services/shell/tests/service_test_support.h"

namespace bovaris {
namespace {

using namespace testing;

TEST(ServiceProgramTest, CommandsAreLookedUpInTheServicesTable) {
  TServiceTestEnv env;
  std::optional<std::uint8_t> desktopOnly, servicesOnly;
  TServiceProgram program;
  program.applicationId = NORVA_APP_GUARDIAN;
  // What the service's own settings objects see when they are offered the command line.
  program.registerCommands = [&] {
    desktopOnly = FindUserCommand("is_production");
    servicesOnly = FindUserCommand("interval_check_upgrade_services");
  };
  const std::string exe = env.Path("BovarisProbeService");
  std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>("print_ini")};
  EXPECT_EQ(RunServiceProgram(static_cast<int>(argv.size()), argv.data(), program), 0);
  ResetCommandLine();
  const TUserCommandEdition edition = GetUserCommandEdition();
  SetUserCommandEdition(TUserCommandEdition::Full);

  EXPECT_EQ(edition, TUserCommandEdition::Services);
  EXPECT_FALSE(desktopOnly.has_value()) << static_cast<int>(*desktopOnly);
  EXPECT_EQ(servicesOnly, std::optional<std::uint8_t>(40));
}

}  // namespace
}  // namespace bovaris
