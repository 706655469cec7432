/*
 * Pins down the table that maps numeric ids to JSON member names, in its Desktop and Services
 * editions. GetJSONKeyName takes the edition as an argument or falls back on a process-wide
 * setting, which SetJSONKeyEdition changes and the ByKey segment routines also follow. Ids and
 * names are not one to one: several ids may share a name, and some ids have no name and raise.
 * Stored JSON depends on these names, so a changed entry would stop older texts from being read by
 * id.
 */
#include "core/text/json_keys.h"

#include <gtest/gtest.h>

#include "core/text/json_segments.h"
#include "core/text/types.h"

namespace bovaris {
namespace {

// The edition is shared by the whole process, so it is put back to Desktop after each test, even
// when an assertion fails midway. Otherwise a later test could look up names in the wrong edition.
class JSONKeys : public ::testing::Test {
 protected:
  void TearDown() override { SetJSONKeyEdition(TJSONKeyEdition::Desktop); }
};

TEST_F(JSONKeys, DesktopEditionHas308IdsWithSharedNames) {
  const auto ids = GetJSONKeyIds(TJSONKeyEdition::Desktop);
  // There are 308 ids between 1 and 540, so the numbering has gaps and an id cannot serve as an
  // index into the list.
  ASSERT_EQ(ids.size(), 308u);
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids.back(), 540);
  for (const int id : {211, 220, 223, 229, 257}) EXPECT_EQ(GetJSONKeyName(id), "DENUMIRE") << id;
  for (const int id : {227, 266, 538, 540}) EXPECT_EQ(GetJSONKeyName(id), "IDCLASIFICARE") << id;
  EXPECT_EQ(GetJSONKeyName(7), "IDGLOBAL");
  EXPECT_EQ(GetJSONKeyName(397), "IDGLOBAL");
  EXPECT_EQ(GetJSONKeyName(10), "TABLE_NAME");
  EXPECT_EQ(GetJSONKeyName(56), "TABLE_NAME");
  // A sample across the ranges.
  const std::pair<int, const char*> samples[] = {{1, "URI"},
                                                 {12, "AUTH_JWT_TOKEN"},
                                                 {13, "WEB_BOVARIS_OBJECT"},
                                                 {23, "INSTANCE_NUMBER"},
                                                 {31, "NORVA_TARGET_NAME"},
                                                 {32, "NORVA_VERSION"},
                                                 {45, "SIGNAL_TYPEOF"},
                                                 {50, "LOG_OPERATION_TYPEOF"},
                                                 {52, "LOG_INFO_MESSAGE"},
                                                 {55, "LOG_FOLDER"},
                                                 {60, "DB_TYPEOF"},
                                                 {64, "DB_PASS"},
                                                 {74, "SYNC_VERSION"},
                                                 {85, "PIPE_ERROR"},
                                                 {116, "RECOVERY_CODE"},
                                                 {136, "OPERATOR_LAST_UPDATE"},
                                                 {154, "CUSTOMER_TYPEOF_CLIENT"},
                                                 {249, "COUNTY"},
                                                 {299, "RASA_ITEMS"},
                                                 {375, "INTERVAL_DAYS"},
                                                 {409, "WEB_REPORT_GROUP_BY_OWNER"},
                                                 {527, "LAST_UPDATE"},
                                                 {539, "CLASIFICARE_DENUMIRE"}};
  for (const auto& [id, name] : samples)
    EXPECT_EQ(GetJSONKeyName(static_cast<std::uint16_t>(id)), name) << id;
}

TEST_F(JSONKeys, UnknownIdsRaise) {
  for (const int id : {0, 14, 39, 288, 541, 65535}) {
    try {
      GetJSONKeyName(static_cast<std::uint16_t>(id));
      // Reached only if the lookup returned instead of throwing. It records the failure with the
      // id and lets the loop go on to the remaining ids.
      ADD_FAILURE() << id;
    } catch (const ENorvaError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Nu este completata functia json keyword pentru valoarea " + std::to_string(id) + "!");
    }
  }
}

TEST_F(JSONKeys, ServicesEdition) {
  const auto ids = GetJSONKeyIds(TJSONKeyEdition::Services);
  EXPECT_EQ(ids.size(), 278u);
  EXPECT_EQ(GetJSONKeyName(31, TJSONKeyEdition::Services), "GUARDIAN_PROJECT");
  EXPECT_EQ(GetJSONKeyName(32, TJSONKeyEdition::Services), "PROJECT_VERSION");
  // These ids raise in the Services edition although some are valid in Desktop: 409 is
  // WEB_REPORT_GROUP_BY_OWNER there and 540 is IDCLASIFICARE.
  for (const int id : {34, 35, 38, 107, 108, 109, 209, 218, 219, 400, 409, 528, 535, 540})
    EXPECT_THROW(GetJSONKeyName(static_cast<std::uint16_t>(id), TJSONKeyEdition::Services), ENorvaError)
        << id;
  EXPECT_EQ(GetJSONKeyName(52, TJSONKeyEdition::Services), "LOG_INFO_MESSAGE");

  // The process-wide switch drives the one-argument form and the key-id segment routines.
  SetJSONKeyEdition(TJSONKeyEdition::Services);
  EXPECT_EQ(GetJSONKeyName(31), "GUARDIAN_PROJECT");
  // An empty text starts a new object, and id 32 becomes PROJECT_VERSION here instead of the
  // Desktop name NORVA_VERSION.
  EXPECT_EQ(SetSegmentStringByKey("", 32, "8.0.1.1"), R"({"PROJECT_VERSION":"8.0.1.1"})");
  SetJSONKeyEdition(TJSONKeyEdition::Desktop);
  EXPECT_EQ(GetJSONKeyName(31), "NORVA_TARGET_NAME");
}

TEST_F(JSONKeys, MemberWrittenByIdReadsBackByName) {
  const std::string entry = SetSegmentStringByKey("{}", 52, "mesaj");
  EXPECT_EQ(GetSegmentString(entry, "LOG_INFO_MESSAGE", true), "mesaj");
  // Two ids with one name address the same member.
  const std::string j = SetSegmentIntegerByKey(SetSegmentIntegerByKey("", 7, 1), 397, 2);
  // Ids 7 and 397 both mean IDGLOBAL, so the inner call gives {"IDGLOBAL":1} and the outer one
  // replaces that value rather than adding a second member.
  EXPECT_EQ(j, R"({"IDGLOBAL":2})");
}

}  // namespace
}  // namespace bovaris
