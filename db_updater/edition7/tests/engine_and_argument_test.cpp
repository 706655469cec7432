// The six-field argument and the rule that decides whether an engine is old
// enough to need porting.
#include <gtest/gtest.h>

#include "db_updater/edition7/dm_main7.h"
#include "db_updater/edition7/engine_check.h"

namespace bovaris::testing {
namespace {

TEST(EngineVersionRule, OnlyVersionsBelow21ArePorted) {
  struct Case {
    const char* text;
    bool below;
  };
  // A missing or unreadable part counts as 0: "2" and "2.x" both read as 2.0 and fall below 2.1,
  // while "3" reads as 3.0 and does not. The third part plays no role, so "2.0.7" is still below.
  for (const Case c : {Case{"", true}, Case{"  ", true}, Case{"1.5", true}, Case{"2.0", true},
                       Case{"2.0.7", true}, Case{"2", true}, Case{"x.1", true}, Case{"2.x", true},
                       Case{"2.1", false}, Case{"2.5", false}, Case{"2.5.9", false}, Case{"3.0.10", false},
                       Case{"3.0", false}, Case{"4.0", false}, Case{"5.0", false}, Case{"3", false}})
    EXPECT_EQ(IsEngineVersionBelow21(c.text), c.below) << '"' << c.text << '"';
}

TEST(EngineVersionRule, TheServerVersionIsReadFromTheServicesText) {
  struct Case {
    const char* text;
    const char* version;
  };
  for (const Case c : {Case{"LI-V3.0.10.33601 Firebird 3.0", "3.0.10.33601"},
                       Case{"WI-V2.5.9.27139 Firebird 2.5", "2.5.9.27139"}, Case{"WI-V1.5.6.5026", "1.5.6.5026"},
                       Case{"LI-T4.0.0.1 Firebird 4.0 Beta", "4.0.0.1"}, Case{"LI-V5.0", "5.0.0.0"},
                       Case{"", "0.0.0.0"}, Case{"Firebird", "0.0.0.0"}})
    EXPECT_EQ(ParseServerVersion(c.text).Text(), c.version) << c.text;
}

TEST(ConnectionArgument7, SixFieldsJoinedByThreeStars) {
  struct Case {
    const char* argument;
    int kind;
    bool flag;
    const char* server;
    const char* path;
    const char* user;
    const char* password;
  };
  // A field is taken once the separator after it is found, and the password is whatever follows
  // the fifth, further stars included: "pa***ss***" stays whole. In "7***3***a***b" the path b has
  // no separator behind it and stays empty, while 3 counts as a set flag. Text in a numeric field
  // gives 0 or false, and two adjacent separators give an empty server.
  const Case cases[] = {
      {"2***1***srv***/d/B.FDB***SYSDBA***secret", 2, true, "srv", "/d/B.FDB", "SYSDBA", "secret"},
      // four separators: the user is taken only with the fifth.
      {"2***1***srv***/d/B.FDB***SYSDBA", 2, true, "srv", "/d/B.FDB", "", ""},
      {"2***0***srv***/d/B.FDB***SYSDBA***pa***ss***", 2, false, "srv", "/d/B.FDB", "SYSDBA", "pa***ss***"},
      {"x***y******/d/B.FDB***U***", 0, false, "", "/d/B.FDB", "U", ""},
      {"7***3***a***b", 7, true, "a", "", "", ""},
      {"fara separator", 0, false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    // The trace names the argument, since the six checks below would otherwise not show which case
    // failed.
    SCOPED_TRACE(c.argument);
    const TConnectionInfo7 info = FillConnectionInfoFromArgument(c.argument);
    EXPECT_EQ(info.mTypeOfDatabase, c.kind);
    EXPECT_EQ(info.mNeedUpgrade, c.flag);
    EXPECT_EQ(info.mServerName, c.server);
    EXPECT_EQ(info.mDatabasePath, c.path);
    EXPECT_EQ(info.mFirebirdUser, c.user);
    EXPECT_EQ(info.mFirebirdPass, c.password);
  }
}

}  // namespace
}  // namespace bovaris::testing
