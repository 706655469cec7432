// Management options and the windows' remembered filters, loaded from the
// farm's server.
#include <gtest/gtest.h>

#include "core/text/secret_store.h"
#include "desktop/management/options/management_options.h"
#include "desktop/management/tests/management_world.h"

namespace bovaris {
namespace {

using mgtest::World;

// Loads option rows and per-window remembered values from the farm's database and compares what
// the typed getters return. The tests share one database for the whole program, and their writes
// are committed, so each clears its table before writing rows. Option adds a row without removing
// an earlier one for the same tag. Building the world is also what sets ManagementRemoteDB, so
// World() has to run before that pointer is passed to Setup.
void Option(int tag, const std::string& value) {
  World().Sql("INSERT INTO OPTIONS_MANAGEMENT (OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED) VALUES (?, ?, 1)",
              {tag, value});
}

TEST(ManagementOptions, AnEmptyTableLoadsTheDefaults) {
  World().Sql("DELETE FROM OPTIONS_MANAGEMENT");
  TManagementOptions o;
  o.Setup(ManagementRemoteDB, false);
  EXPECT_TRUE(o.ENTER_SAVE());
  EXPECT_EQ(o.PRODUCT_TYPEOF(), productMARFA);
  EXPECT_EQ(o.PRICE_TYPEOF(), priceTYPE_NO_VAT);
  EXPECT_EQ(o.DISCOUNT_TYPEOF(), discountTYPE_NONE);
  EXPECT_EQ(o.IDVAT_DEFAULT(), 1);
  EXPECT_EQ(o.IDUM_DEFAULT(), 1);
  EXPECT_TRUE(o.IGNORE_SALE_PRICE());
  EXPECT_EQ(o.ID_LAPTE_DEFAULT(), 2);
  EXPECT_DOUBLE_EQ(o.PRICE_LAPTE_DEFAULT(), 1.0);
  EXPECT_EQ(o.SUPPLIER_NAME(), "");
  EXPECT_EQ(o.SUPPLIER_IDCOUNTRY_CITIES(), 0);
  EXPECT_FALSE(o.MG_IS_PRODUCTION_COST());
  EXPECT_EQ(o.MG_COST_DOCUMENT_DATE(), 0);
  EXPECT_EQ(o.MG_COST_DAY(), 0);
  EXPECT_FALSE(o.ANAF_IS_USE());
  EXPECT_EQ(o.ANAF_SECRET_KEY(), "");
  EXPECT_EQ(o.ANAF_NEXT_EVENT_REFRESH(), 0);
  EXPECT_FALSE(o.MG_CLOSE_ANAF_DOCUMENT());
}

TEST(ManagementOptions, RowsHooksAndProtectedSecrets) {
  World().Sql("DELETE FROM OPTIONS_MANAGEMENT");
  // With no row for this tag ENTER_SAVE is true, so the false expected below shows that the row
  // was read and not skipped.
  Option(101, "yes");  // not a whole number: False
  Option(110, "Ferma Șoimul");
  Option(202, "1");
  Option(301, "1.85");
  Option(401, "2024.03.01");
  Option(1002, ProtectInstallationSecret("cheie-secreta"));
  Option(1006, "token-vechi-in-clar");  // an older database kept it in the clear
  Option(1007, ProtectInstallationSecret("reimprospatare"));
  TManagementOptions o;
  int before = 0, after = 0;
  o.BEFORE_INIT = [&] { ++before; };
  o.AFTER_INIT = [&] { ++after; };
  o.Setup(ManagementRemoteDB, false);
  // The object is already loaded, so this unforced call does no work and both hooks stay at one
  // call.
  o.Setup(ManagementRemoteDB, false);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(o.ENTER_SAVE());
  EXPECT_EQ(o.SUPPLIER_NAME(), "Ferma Șoimul");
  EXPECT_EQ(o.PRICE_TYPEOF(), priceTYPE_WITH_VAT);
  EXPECT_DOUBLE_EQ(o.PRICE_LAPTE_DEFAULT(), 1.85);
  EXPECT_EQ(o.MG_COST_DOCUMENT_DATE(), EncodeDate(2024, 3, 1));
  EXPECT_EQ(o.ANAF_SECRET_KEY(), "cheie-secreta");
  // A value that was stored unprotected comes back unchanged, while tags 1002 and 1007 are turned
  // back into their plain text.
  EXPECT_EQ(o.ANAF_OAUTH_ANAF_TOKEN(), "token-vechi-in-clar");
  EXPECT_EQ(o.ANAF_OAUTH_REFRESH_TOKEN(), "reimprospatare");
  // A value saved meanwhile is seen only by a forced load.
  World().Sql("UPDATE OPTIONS_MANAGEMENT SET VALUE_CONTROL = '1' WHERE OPTION_TAG = 101");
  o.Setup(ManagementRemoteDB, false);
  EXPECT_FALSE(o.ENTER_SAVE());
  o.Setup(ManagementRemoteDB, true);
  EXPECT_TRUE(o.ENTER_SAVE());
  // Four Setup calls made two loads: the first one and the forced one.
  EXPECT_EQ(before, 2);
}

TEST(ManagementUserOptions, RememberedValuesPerWindow) {
  // Before Setup nothing is read.
  TManagementUserOptions fresh;
  fresh.RefreshOptions("frmListaA");
  EXPECT_EQ(fresh.GetUserOptionManagementValue(200), "");

  World().Sql("DELETE FROM USER_OPTIONS");
  TManagementUserOptions u;
  u.Setup(ManagementIDUSER, false);
  u.SaveOptionValue(200, "frmListaA", "lapte");
  u.SaveOptionValue(201, "frmListaA", "2");
  // Tag 200 is now stored for two windows, so a value is found by window name and tag together.
  u.SaveOptionValue(200, "frmListaB", "vitei");
  u.RefreshOptions("frmListaA");
  EXPECT_EQ(u.GetUserOptionManagementValue(200), "lapte");
  EXPECT_EQ(u.GetUserOptionManagementValueAsInteger(201), 2);
  // The name matches without regard to case: this finds what was saved under frmListaB.
  u.RefreshOptions("FRMLISTAB");
  EXPECT_EQ(u.GetUserOptionManagementValue(200), "vitei");
  // Each refresh replaces the values held before, so the 2 saved for frmListaA under tag 201 does
  // not carry over.
  EXPECT_EQ(u.GetUserOptionManagementValue(201), "");
  u.RefreshOptions("frmNiciodata");
  EXPECT_EQ(u.GetUserOptionManagementValue(200), "");
  // A window name with a quote is bound, not written into the statement.
  u.SaveOptionValue(200, "frm'X", "q");
  u.RefreshOptions("frm'X");
  EXPECT_EQ(u.GetUserOptionManagementValue(200), "q");
}

}  // namespace
}  // namespace bovaris
