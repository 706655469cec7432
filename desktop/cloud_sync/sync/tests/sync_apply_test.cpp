// A received row written into the local row being inserted, by kind.
#include <gtest/gtest.h>

#include "core/text/collections.h"
#include "desktop/cloud_sync/sync/sync_apply.h"
#include "desktop/cloud_sync/sync/tests/fake_row.h"
#include "desktop/cloud_sync/sync/tests/sync_world.h"

namespace bovaris::synctest {
namespace {

// The tests share one Firebird database made for the suite. Each row is left in insert state,
// inspected and dropped by closing the query without a post, so no test relies on rows of another.
class ApplyRow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sDir = std::make_unique<testing::TempDir>("bovaris_apply_");
    setenv("FIREBIRD", BOVARIS_TEST_FIREBIRD_ROOT, 1);
    sDb = std::make_unique<TWorkstation>(testing::FreshFarmDatabase(sDir->Path()), "-");
  }
  static void TearDownTestSuite() {
    // The workstation goes before the directory that holds its database file.
    sDb.reset();
    sDir.reset();
  }
  // The row of aTable in insert state after the server row is applied; the
  // query is returned for reading (the caller cancels).
  std::unique_ptr<TUniversalQuery> Apply(int aCode, const char* aTable, TRow& aServer, std::vector<int> aParents) {
    auto q = std::make_unique<TUniversalQuery>(sDb->Read());
    // The query is opened for its columns, not its data: ID = -1 is there to match no row, and
    // Insert then starts an empty one.
    q->SQL().SetText(std::string("SELECT * FROM ") + aTable + " WHERE ID = -1");
    q->Open();
    q->Insert();
    TSimpleCollection parents;
    // The list position is the parent number: the first ID added is parent 1, the second parent 2.
    for (int p : aParents) parents.Add().ValueInteger1 = p;
    // Columns a test leaves out now read as NULL instead of raising, so a test sets just what it
    // checks. The flag stays on in the caller's row.
    aServer.lenient = true;
    UpdateLocalRecordByTYPEOF(*q, aCode, aServer.Source(), parents);
    return q;
  }
  // Keeps a NULL apart from an empty text, which several checks below depend on.
  static std::string Text(TUniversalQuery& q, const char* aColumn) {
    auto f = q.FieldByName(aColumn);
    return f->GetIsNull() ? "<null>" : f->GetAsString();
  }
  static std::unique_ptr<testing::TempDir> sDir;
  static std::unique_ptr<TWorkstation> sDb;
};
std::unique_ptr<testing::TempDir> ApplyRow::sDir;
std::unique_ptr<TWorkstation> ApplyRow::sDb;

TEST_F(ApplyRow, DatesBecomeNullAtDayZeroButTheOptionsTimestampsKeepIt) {
  // The date gives the whole days and the time the fraction of a day, so the comparison further
  // down also shows that the time of day survives.
  const double day = EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9);
  TRow treatment;
  treatment.Set("IDGLOBAL", "T-1").Set("REC_VERSION", 12).Set("DENUMIRE", "Vaccin").Set("DATASTERGERE", 0.0);
  auto q = Apply(21, "TRATAMENTE", treatment, {});
  EXPECT_EQ(Text(*q, "DATASTERGERE"), "<null>");
  EXPECT_EQ(Text(*q, "IDGLOBAL"), "T-1");
  EXPECT_EQ(Text(*q, "REC_VERSION"), "12");
  EXPECT_EQ(Text(*q, "COD"), "");  // a NULL text arrives empty
  q->Close();
  // Set replaces this one value and keeps the rest of the row, so the date is the only difference
  // from the first pass.
  treatment.Set("DATASTERGERE", day);
  q = Apply(21, "TRATAMENTE", treatment, {});
  EXPECT_DOUBLE_EQ(q->FieldByName("DATASTERGERE")->GetAsDateTime(), day);
  q->Close();

  TRow option;
  // The three timestamps are left unset and reach the apply step as NULL; they must be stored as
  // 0.0, not as NULL.
  option.Set("IDGLOBAL", "O-1").Set("REC_VERSION", 3).Set("TYPEOF", 2);
  q = Apply(12, "OPERATORI_AUTORIZATI_OPTIONS", option, {7});
  EXPECT_EQ(Text(*q, "IDOA"), "7");
  for (const char* c : {"VALUE_TIMESTAMP_1", "VALUE_TIMESTAMP_2", "VALUE_TIMESTAMP_3"}) {
    ASSERT_FALSE(q->FieldByName(c)->GetIsNull()) << c;
    EXPECT_DOUBLE_EQ(q->FieldByName(c)->GetAsDateTime(), 0.0) << c;
  }
  q->Close();
}

TEST_F(ApplyRow, ParentsBreedsAndMasterEvents) {
  // A required parent NULL fails the row; an optional one is NULL; 0 stays 0.
  TRow locality;
  locality.Set("IDGLOBAL", "L-1").Set("REC_VERSION", 1).Set("NUME", "Ia\xC8\x99i");
  // -2 is a parent ID that is written as NULL. IDJUDET is required, so the row fails, while the
  // optional IDCLASIFICARE below accepts it.
  EXPECT_THROW(Apply(14, "LOCALITATI", locality, {-2}), std::exception);
  auto q = Apply(14, "LOCALITATI", locality, {0});
  EXPECT_EQ(Text(*q, "IDJUDET"), "0");
  q->Close();
  TRow affliction;
  affliction.Set("IDGLOBAL", "A-1").Set("REC_VERSION", 1);
  q = Apply(20, "AFECTIUNI", affliction, {-2});
  EXPECT_EQ(Text(*q, "IDCLASIFICARE"), "<null>");
  q->Close();

  TRow animal;
  // The same 0 is kept in IDRASA1 but becomes NULL in IDRASA2; of the other two, -1 becomes NULL
  // and 1015 is kept.
  animal.Set("IDGLOBAL", "AN-1").Set("REC_VERSION", 4).Set("IDRASA1", 0).Set("IDRASA2", 0).Set("IDRASA3", -1);
  animal.Set("IDRASA4", 1015).Set("RASA_DENUMIRE", "Holstein");
  q = Apply(31, "ANIMALE", animal, {3});
  EXPECT_EQ(Text(*q, "IDRASA1"), "0");
  EXPECT_EQ(Text(*q, "IDRASA2"), "<null>");
  EXPECT_EQ(Text(*q, "IDRASA3"), "<null>");
  EXPECT_EQ(Text(*q, "IDRASA4"), "1015");
  EXPECT_EQ(Text(*q, "RASA_DENUMIRE"), "Holstein");
  q->Close();

  struct Case {
    std::vector<int> parents;
    const char* event;
    const char* kind;
  };
  // Parent 1 is 3 throughout; the second and third numbers compete for the event. With {3, 8, 9}
  // the pair 8 and 13 is written first and then replaced by 9 and 11, so the third parent wins
  // when both are present.
  const Case cases[] = {{{3, 8, 9}, "9", "11"}, {{3, 8, -2}, "8", "13"}, {{3, -2, 9}, "9", "11"},
                        {{3, -2, -2}, "<null>", "<null>"}};
  for (const auto& c : cases) {
    TRow lactation;
    lactation.Set("IDGLOBAL", "LA-1").Set("REC_VERSION", 2).Set("NRLACTATIE", 1);
    q = Apply(40, "LACTATIE", lactation, c.parents);
    EXPECT_EQ(Text(*q, "IDMASTEREVENT"), c.event);
    EXPECT_EQ(Text(*q, "TYPEOFMASTEREVENT"), c.kind);
    q->Close();
  }
  EXPECT_THROW(Apply(40, "LACTATIE", animal, {3}), std::exception);  // a parent missing from the list
}

TEST_F(ApplyRow, AnOptionRowKeepsItsOwnGlobalKey) {
  TRow option;
  // ISSYNC is not among the server's values, so the 1 expected below has another source. IDGLOBAL
  // is sent on purpose, to show that it is not copied.
  option.Set("OPTIONTAG", 10012).Set("VALUE_CONTROL", "50").Set("REC_VERSION", 6).Set("IDGLOBAL", "SERVER-KEY");
  auto q = Apply(9, "OPTIONS", option, {});
  EXPECT_EQ(Text(*q, "ISSYNC"), "1");
  EXPECT_EQ(Text(*q, "VALUE_CONTROL"), "50");
  EXPECT_EQ(Text(*q, "REC_VERSION"), "6");
  EXPECT_NE(Text(*q, "IDGLOBAL"), "SERVER-KEY");
  q->Close();
}

}  // namespace
}  // namespace bovaris::synctest
