// The herd's terms saved in the options window reach the database procedures
// that read them by row ID, in the starter and in a database that lacked the
// rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/herd_data/module/herd_term_options.h"
#include "desktop/shell/options/options_store.h"
#include "desktop/shell/tests/options/options_test_support.h"

namespace bovaris::testing {
namespace {

class HerdTermsOptions : public OptionsFixture {
 protected:
  // Each term: its tag and the procedure column that shows it.
  struct TTerm {
    int tag;
    std::string column;
  };
  static std::vector<TTerm> Terms() {
    return {
        {10010, "SELECT TERMENCALDURI FROM GET_TERMEN"},
        {10011, "SELECT MAXINTERVAL - TERMENCALDURI FROM GET_TERMEN"},
        {10012, "SELECT EVENTFATARE FROM GET_NRDAYS_EVENTS"},
        {10013, "SELECT EVENTAVORT FROM GET_NRDAYS_EVENTS"},
        {10014, "SELECT EVENTCG FROM GET_NRDAYS_EVENTS"},
        {10015, "SELECT TERMEN_MATERNITATE FROM GET_TERMEN"},
        {10016, "SELECT TERMEN_NASTERE FROM GET_TERMEN"},
        {10017, "SELECT TERMEN_INTARCARE FROM GET_TERMEN"},
    };
  }

  // Changes every term through the store, one at a time, and reads it back
  // from the procedures; the other terms keep their values.
  void ChangeEachTermThroughTheStore(TOptionsStore& aStore) {
    int days = 3;
    for (const auto& term : Terms()) {
      const TOptionDef* def = FindOptionByTag(term.tag);
      ASSERT_NE(def, nullptr) << term.tag;
      const int before = Count(term.column);
      EXPECT_EQ(before, std::stoi(aStore.Value(term.tag))) << term.tag;
      aStore.SetValue(term.tag, std::to_string(days));
      ASSERT_TRUE(aStore.Save()) << aStore.LastError();
      EXPECT_EQ(Count(term.column), days) << term.tag;
      ++days;
    }
    // The heifers' age of the heat-detection list: a heifer of 100 days is
    // listed once that option says 90, whatever the days to presumed pregnancy.
    Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE) VALUES (701, 'Ferma')");
    Exec(
        "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, COD_ANIMAL, MATRICOL, DATANASTERII, ISREFORMA) "
        "VALUES (701, 701, 2, 'RO000000000701', '000701', CURRENT_DATE - 100, 0)");
    const std::string heifers =
        "SELECT COUNT(*) FROM RAP_DCSI(0, 701, '701', 0, CURRENT_DATE, CURRENT_DATE + 6)";
    EXPECT_EQ(Count(heifers), 0);
    aStore.SetValue(10033, "90");
    ASSERT_TRUE(aStore.Save()) << aStore.LastError();
    EXPECT_EQ(Count(heifers), 1);
  }
};

TEST_F(HerdTermsOptions, EachTermSavedInTheStoreReachesTheProcedures) {
  // The starter holds every term row with the option's default.
  for (const auto& term : Terms())
    EXPECT_EQ(Count(term.column), std::stoi(FindOptionByTag(term.tag)->defaultValue)) << term.tag;
  auto store = NewStore();
  store->Setup();
  ASSERT_TRUE(store->Save()) << store->LastError();
  ChangeEachTermThroughTheStore(*store);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OPTIONS WHERE ID BETWEEN -10 AND -3"), 8);
}

TEST_F(HerdTermsOptions, ADatabaseLackingTheRowsGetsThemAndFollowsTheStore) {
  Exec("DELETE FROM OPTIONS WHERE ID BETWEEN -10 AND -3");
  auto store = NewStore();
  store->Setup();
  store->SetValue(10010, "24");
  ASSERT_TRUE(store->Save()) << store->LastError();
  // Saved under the store's own IDs: the procedures still see the defaults.
  EXPECT_EQ(Count("SELECT TERMENCALDURI FROM GET_TERMEN"), 21);
  {
    TIB_Transaction tr(connection.get());
    tr.StartTransaction();
    EXPECT_EQ(EnsureHerdTermOptions(tr), 8);
    tr.Commit();
  }
  EXPECT_EQ(Count("SELECT TERMENCALDURI FROM GET_TERMEN"), 24);
  ChangeEachTermThroughTheStore(*store);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OPTIONS WHERE OPTIONTAG BETWEEN 10010 AND 10017"), 8);
}

}  // namespace
}  // namespace bovaris::testing
