/*
 * Answers whether another feeding plan already joins the same recipe and group: TValidation builds
 * the query, and the callback runs it inside the caller's transaction.
 */
#include "desktop/registers/stocks/feeding_plan_duplicates.h"

#include "core/database/validation.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris {

bool ExistPlanDuplicate(TIB_Transaction& aTransaction, int aIDReteta, int aIDLink, int aOwnID) {
  TValidation validation;
  validation.AddValidationItem("IDRETETA", ftInteger, aIDReteta);
  validation.AddValidationItem("IDLINK", ftInteger, aIDLink);
  // Leaves the plan's own row out, so that saving an existing plan again does not report itself as
  // its duplicate.
  validation.AddExclusionItem("ID", ftInteger, aOwnID);
  int found = 0;
  return validation.ExistDuplicateRecord(
      [&aTransaction](const TValidationQuery& aQuery, int& aFirstID) {
        std::string sql;
        for (const auto& line : aQuery.sql) sql += line + "\n";
        herdsql::TStatement q(aTransaction, sql);
        for (const auto& p : aQuery.params) q.Int(p.name, static_cast<int>(p.value.AsInteger()));
        const bool any = q.Open() && !q.Eof();
        // Written only when a row was found; otherwise aFirstID keeps its value.
        if (any) aFirstID = q.Field("ID").AsInteger();
        q.Close();
        return any;
      },
      "ADMINISTRARE_FURAJE", found);
}

}  // namespace bovaris
