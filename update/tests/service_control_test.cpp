/*
 * Exercises the service control functions against an in-memory service manager, and the parsers of
 * systemctl output against plain text. The fixture places the memory manager in a process-wide
 * slot, the free functions reach it there, and the tests read states and request counters back
 * from the same object. The systemd tests stand outside the fixture: one passes text straight to
 * the parsers, the other clears the slot itself before asking about a unit.
 */
#include "update/service_control.h"

#include <gtest/gtest.h>

#include "core/testing/test_support.h"

namespace bovaris {
namespace {

using testing::ErrorOf;

class ServiceControlTest : public ::testing::Test {
 protected:
  void SetUp() override { SetServiceManager(manager); }
  // The slot outlives the test, so it has to be cleared or the next test would still talk to this
  // manager.
  void TearDown() override { SetServiceManager(nullptr); }
  std::shared_ptr<TMemoryServiceManager> manager = std::make_shared<TMemoryServiceManager>();
};

TEST_F(ServiceControlTest, ServiceFileNameDropsQuotesAndArguments) {
  struct Case {
    const char* command;
    const char* file;
  };
  for (const Case& c :
       {Case{"\"/opt/bovaris/BovarisCoreManagerService\" --x 1", "/opt/bovaris/BovarisCoreManagerService"},
        Case{"\"/opt/my dir/prog\"", "/opt/my dir/prog"}, Case{"/opt/plain", "/opt/plain"}}) {
    // Adding "S" again replaces its command, so each pass sees its own case. Quotes bound the
    // path: "/opt/my dir/prog" keeps its space, while the text after a closing quote is dropped.
    manager->Add("S", c.command);
    EXPECT_EQ(ServiceFileName("S"), c.file);
  }
  EXPECT_EQ(ErrorOf([] { ServiceFileName("Unknown"); }),
            "ServiceFileName failed: QueryServiceConfig failed: 1060");
}

TEST_F(ServiceControlTest, StatesOfInstalledAndUnknownServices) {
  manager->Add("Run", "/x", SERVICE_RUNNING);
  manager->Add("Stop", "/x", SERVICE_STOPPED);
  EXPECT_TRUE(IsServiceRunning("Run"));
  EXPECT_FALSE(IsServiceStopped("Run"));
  EXPECT_TRUE(IsServiceStopped("Stop"));
  EXPECT_FALSE(IsServiceInstalled("None"));
  EXPECT_FALSE(IsServiceRunning("None"));
  // For an unknown name the yes/no questions answer false, but the state query raises, as it has
  // no state to return.
  EXPECT_EQ(ErrorOf([] { QueryServiceState("None"); }), "QueryServiceStatus failed: 1060");
}

TEST_F(ServiceControlTest, StartAndStopWaitForTheState) {
  manager->Add("S", "/x", SERVICE_STOPPED);
  EXPECT_TRUE(StartServiceAndWait("S", 5000));
  EXPECT_EQ(manager->Get("S").state, SERVICE_RUNNING);
  // Already running: no second request.
  EXPECT_TRUE(StartServiceAndWait("S", 5000));
  EXPECT_EQ(manager->Get("S").startRequests, 1);
  EXPECT_TRUE(StopServiceAndWait("S", 5000));
  EXPECT_TRUE(StopServiceAndWait("S", 5000));
  EXPECT_EQ(manager->Get("S").stopRequests, 1);
  EXPECT_EQ(manager->Get("S").state, SERVICE_STOPPED);
}

TEST_F(ServiceControlTest, AServiceThatDoesNotReachTheStateTimesOut) {
  manager->Add("S", "/x", SERVICE_STOPPED);
  // A stuck service accepts the request but does not reach the wanted state, which drives the
  // waits into their timeouts.
  manager->SetStuck("S", true);
  EXPECT_EQ(ErrorOf([] { StartServiceAndWait("S", 500); }),
            "StartService timeout waiting for SERVICE_RUNNING");
  EXPECT_FALSE(WaitForServiceState("S", SERVICE_RUNNING, 300));
  manager->SetStuck("S", false);
  // No second start is sent here: the request made before the timeout is still in effect and
  // completes once the service is no longer stuck. A plain wait reports a timeout as false,
  // whereas the start and stop functions raise.
  EXPECT_TRUE(WaitForServiceState("S", SERVICE_RUNNING, 1000));
  manager->SetStuck("S", true);
  EXPECT_EQ(ErrorOf([] { StopServiceAndWait("S", 300); }), "StopService timeout waiting for SERVICE_STOPPED");
}

TEST_F(ServiceControlTest, SafeVariantsReportInsteadOfRaising) {
  std::string message;
  EXPECT_FALSE(SafeServiceStart("None", message));
  EXPECT_EQ(message, "SafeServiceStart failed: service not installed");
  // Cleared so that the text checked next can only come from the stop call.
  message.clear();
  EXPECT_FALSE(SafeServiceStop("None", message));
  EXPECT_EQ(message, "QueryServiceStatus failed: 1060");
  manager->Add("S", "/x", SERVICE_RUNNING);
  EXPECT_TRUE(SafeServiceStart("S", message));
  // A service that is already running counts as started, without a request.
  EXPECT_EQ(manager->Get("S").startRequests, 0);
  EXPECT_TRUE(SafeServiceStop("S", message));
  EXPECT_TRUE(SafeServiceStop("S", message));
  EXPECT_EQ(manager->Get("S").stopRequests, 1);
}

TEST(SystemdServiceManagerTest, ReadsStateAndExecutableFromSystemctlShow) {
  struct Case {
    const char* output;
    int state;
  };
  // The order of the keys does not matter, and a failed unit counts as stopped. The last case
  // shows that LoadState outranks ActiveState: inactive alone would mean stopped, but with
  // not-found the result is -1.
  for (const Case& c : {Case{"LoadState=loaded\nActiveState=active\n", SERVICE_RUNNING},
                        Case{"ActiveState=activating\nLoadState=loaded\n", SERVICE_START_PENDING},
                        Case{"LoadState=loaded\nActiveState=deactivating\n", SERVICE_STOP_PENDING},
                        Case{"LoadState=loaded\nActiveState=failed\n", SERVICE_STOPPED},
                        Case{"LoadState=loaded\nActiveState=inactive\n", SERVICE_STOPPED},
                        Case{"LoadState=not-found\nActiveState=inactive\n", -1}}) {
    EXPECT_EQ(SystemdStateFromShow(c.output), c.state) << c.output;
  }
  EXPECT_EQ(
      SystemdExecPathFromShow("LoadState=loaded\nExecStart={ path=/opt/bovaris/BovarisCoreManagerService ; "
                              "argv[]=/opt/bovaris/BovarisCoreManagerService ; ignore_errors=no ; "
                              "start_time=[n/a] ; stop_time=[n/a] ; pid=0 ; code=(null) ; status=0/0 }\n"),
      "/opt/bovaris/BovarisCoreManagerService");
  // A unit without a start command gives an empty path instead of an error.
  EXPECT_EQ(SystemdExecPathFromShow("LoadState=loaded\nExecStart=\n"), "");
}

TEST(SystemdServiceManagerTest, AnUnknownUnitIsNotInstalled) {
  SetServiceManager(nullptr);
  EXPECT_FALSE(IsServiceInstalled("BovarisNoSuchService_97"));
  EXPECT_TRUE(ErrorOf([] {
                QueryServiceState("BovarisNoSuchService_97");
              }).starts_with("QueryServiceStatus failed: "));
}

}  // namespace
}  // namespace bovaris
