/*
 * Records which animals were fed by which recipe on a day, and removes such a day again. The rows
 * form three levels: one header per day in FURAJARE_EFECTIVA, items per administration and recipe,
 * and animals per item. Both functions do all their work inside herdsql::InOwnTransaction and
 * finish by marking the recipe's product dirty from the feeding day and recomputing it. That step
 * comes after the row changes so that it works on the new state.
 */
#include "desktop/herd_data/stocks/feeding.h"

#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/events/lot_conditions.h"
#include "desktop/herd_data/stocks/recipes.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris {

using herdsql::TStatement;

// Returns the id of the feeding item. Calling it again for the same day, administration and recipe
// returns the existing id and adds nothing, so the animals recorded by the first call stay as they
// were.
int InsertFurajareEfectiva(TIB_Transaction& aTransaction, int aIDAdministrare, int aIDOperator,
                           TDateTime aDate) {
  return herdsql::InOwnTransaction(aTransaction, [&](TIB_Transaction& t) {
    // The header is searched and stored by date alone, so feedings at 08:00 and 17:00 share one
    // header.
    const TDateTime day = herdsql::DatePart(aDate);
    int idFurajare = 0;
    {
      TStatement q(t, "SELECT * FROM FURAJARE_EFECTIVA\r\nWHERE EVENT_DATE = :AEVENT_DATE");
      q.Date("AEVENT_DATE", day);
      if (q.Open()) idFurajare = q.Field("ID").AsInteger();
    }
    // Zero means that the day has no header yet. The first feeding creates it and later ones reuse
    // it.
    if (idFurajare == 0) {
      idFurajare = herdsql::NextId(t, "FURAJARE_EFECTIVA_GEN");
      TStatement(
          t,
          "INSERT INTO FURAJARE_EFECTIVA (ID, EVENT_DATE, IDGLOBAL, IDOPERATOR_INSERT, INSERT_TIMESTAMP, "
          "IDOPERATOR_UPDATE, UPDATE_TIMESTAMP) VALUES (:ID, :EVENT_DATE, :IDGLOBAL, :OP1, "
          "CURRENT_TIMESTAMP, :OP2, CURRENT_TIMESTAMP)")
          .Int("ID", idFurajare)
          .Date("EVENT_DATE", day)
          .Str("IDGLOBAL", GetNewIDGLOBAL())
          .Int("OP1", aIDOperator)
          .Int("OP2", aIDOperator)
          .Exec();
    }
    int idLink = 0, isDefault = 0, idReteta = 0, idProdus = 0;
    {
      // The left join keeps the administration row even when no recipe matches. A null IDPRODUS
      // becomes 0, which skips the stock step at the end.
      TStatement q(t,
                   "SELECT AF.ID, AF.IDLINK, AF.ISDEFAULT, AF.IDRETETA\r\n, RP.IDPRODUS, RP.UNIT_WEIGHT\r\n"
                   "FROM ADMINISTRARE_FURAJE AF\r\nLEFT JOIN RETETE_PRODUSE RP ON RP.ID = AF.IDRETETA\r\n"
                   "WHERE AF.ID = :ID");
      q.Int("ID", aIDAdministrare);
      if (!q.Open())
        throw eNorvaBusinessException(
            "Nu sa putut localiza inregistrarea de administrare furajare pentru regasirea retetei!");
      idLink = q.Field("IDLINK").IsNull() ? 0 : q.Field("IDLINK").AsInteger();
      isDefault = q.Field("ISDEFAULT").AsInteger();
      idReteta = q.Field("IDRETETA").AsInteger();
      idProdus = q.Field("IDPRODUS").IsNull() ? 0 : q.Field("IDPRODUS").AsInteger();
    }
    // The version fed is the newest published one; a withdrawn or never
    // published recipe has no ration weight to feed by.
    CheckRetetaPublicata(t, idReteta);
    const int idHistory = GetLastRetetaHistoryID(t, idReteta);
    // The ids are read completely before any item is written, because both the stored count and
    // the insert loop need the whole list.
    std::vector<int> animals;
    {
      // With ISDEFAULT 1 the link is ignored and the animals come from
      // GetSQLAnimaleFaraAdministrare; otherwise IDLINK selects the lot.
      const std::string sql =
          isDefault == 1 ? GetSQLAnimaleFaraAdministrare(t) : GetSQLAnimaleByLot(t, idLink, false, true);
      TStatement q(t, sql);
      for (q.Open(); !q.Eof(); q.Next()) animals.push_back(q.Field("ID").AsInteger());
    }
    {
      TStatement q(t,
                   "SELECT * FROM FURAJARE_EFECTIVA_ITEMS\r\nWHERE IDFURAJARE = :IDFURAJARE\r\n"
                   "AND IDRETETA = :IDRETETA\r\nAND IDADMINISTRARE = :IDADMINISTRARE");
      q.Int("IDFURAJARE", idFurajare).Int("IDRETETA", idReteta).Int("IDADMINISTRARE", aIDAdministrare);
      // Leaving here also skips the product recompute, as no feeding row has changed.
      if (q.Open()) return q.Field("ID").AsInteger();
    }
    const int idItem = herdsql::NextId(t, "FURAJARE_EFECTIVA_ITEMS_GEN");
    TStatement(
        t,
        "INSERT INTO FURAJARE_EFECTIVA_ITEMS (ID, IDFURAJARE, IDADMINISTRARE, IDRETETA, IDRETETA_HISTORY, "
        "COUNT_ANIMALE, IDGLOBAL, IDOPERATOR_INSERT, INSERT_TIMESTAMP, IDOPERATOR_UPDATE, UPDATE_TIMESTAMP) "
        "VALUES (:ID, :IDFURAJARE, :IDADMINISTRARE, :IDRETETA, :IDRETETA_HISTORY, :COUNT_ANIMALE, :IDGLOBAL, "
        ":OP1, CURRENT_TIMESTAMP, :OP2, CURRENT_TIMESTAMP)")
        .Int("ID", idItem)
        .Int("IDFURAJARE", idFurajare)
        .Int("IDADMINISTRARE", aIDAdministrare)
        .Int("IDRETETA", idReteta)
        .Int("IDRETETA_HISTORY", idHistory)
        .Int("COUNT_ANIMALE", static_cast<int>(animals.size()))
        .Str("IDGLOBAL", GetNewIDGLOBAL())
        .Int("OP1", aIDOperator)
        .Int("OP2", aIDOperator)
        .Exec();
    // Both statements are built once and get new parameter values for each animal.
    TStatement exists(
        t,
        "SELECT * FROM FURAJARE_EFECTIVA_ANIMALE\r\nWHERE IDFEI = :IDFEI\r\nAND IDRETETA = :IDRETETA\r\n"
        "AND IDANIMAL = :AIDANIMAL");
    TStatement ins(
        t,
        "INSERT INTO FURAJARE_EFECTIVA_ANIMALE (ID, IDFEI, IDRETETA, IDANIMAL, IDGLOBAL, IDOPERATOR_INSERT, "
        "INSERT_TIMESTAMP, IDOPERATOR_UPDATE, UPDATE_TIMESTAMP) VALUES (:ID, :IDFEI, :IDRETETA, :IDANIMAL, "
        ":IDGLOBAL, :OP1, CURRENT_TIMESTAMP, :OP2, CURRENT_TIMESTAMP)");
    for (int idAnimal : animals) {
      exists.Int("IDFEI", idItem).Int("IDRETETA", idReteta).Int("AIDANIMAL", idAnimal);
      const bool found = exists.Open();
      // Closed before the next turn binds new values and opens it again.
      exists.Close();
      // An animal listed twice gets one row: for 7, 7, 9 the second 7 finds the row just inserted
      // and is skipped.
      if (found) continue;
      ins.Int("ID", herdsql::NextId(t, "FURAJARE_EFECTIVA_ANIMALE_GEN"))
          .Int("IDFEI", idItem)
          .Int("IDRETETA", idReteta)
          .Int("IDANIMAL", idAnimal)
          .Str("IDGLOBAL", GetNewIDGLOBAL())
          .Int("OP1", aIDOperator)
          .Int("OP2", aIDOperator)
          .Exec();
    }
    if (idProdus > 0) {
      // Marking comes first, as it tells the recompute from which day the product's figures are
      // out of date.
      SetFD_ProduseDirty(t, idProdus, day);
      RecomputeFD_Produse(t, idProdus, false);
    }
    return idItem;
  });
}

// Removes the whole feeding day with every item under it, not a single item.
void DeleteFurajareEfectiva(TIB_Transaction& aTransaction, int aIDFurajare) {
  herdsql::InOwnTransaction(aTransaction, [&](TIB_Transaction& t) {
    TDateTime eventDate = 0;
    {
      TStatement q(t, "SELECT * FROM FURAJARE_EFECTIVA WHERE ID = :ID");
      q.Int("ID", aIDFurajare);
      if (q.Open()) eventDate = q.Field("EVENT_DATE").AsDateTime();
    }
    // Collected before the deletes, because the later steps need item ids and products that can no
    // longer be queried once the rows are gone.
    std::vector<std::pair<int, int>> items;  // item, product of its version
    {
      // The product comes from the recipe version stored on the item, so later edits of the recipe
      // do not change which product is recomputed.
      TStatement q(t,
                   "SELECT FEI.ID, RPH.IDPRODUS\r\nFROM FURAJARE_EFECTIVA_ITEMS FEI\r\n"
                   "LEFT JOIN RETETE_PRODUSE_HISTORY RPH ON RPH.ID = FEI.IDRETETA_HISTORY\r\n"
                   "WHERE IDFURAJARE = :IDFURAJARE");
      q.Int("IDFURAJARE", aIDFurajare);
      for (q.Open(); !q.Eof(); q.Next())
        items.emplace_back(q.Field(0).AsInteger(), q.Field(1).IsNull() ? 0 : q.Field(1).AsInteger());
    }
    // Rows go from the bottom up, animals, items, then header, so no row is left pointing at a
    // deleted parent.
    for (const auto& item : items)
      TStatement(t, "DELETE FROM FURAJARE_EFECTIVA_ANIMALE WHERE IDFEI = :ID").Int("ID", item.first).Exec();
    TStatement(t, "DELETE FROM FURAJARE_EFECTIVA_ITEMS WHERE IDFURAJARE = :ID").Int("ID", aIDFurajare).Exec();
    TStatement(t, "DELETE FROM FURAJARE_EFECTIVA WHERE ID = :ID").Int("ID", aIDFurajare).Exec();
    for (const auto& item : items) {
      // Items without a product have no stock figures to refresh.
      if (item.second <= 0) continue;
      SetFD_ProduseDirty(t, item.second, eventDate);
      RecomputeFD_Produse(t, item.second, false);
    }
  });
}

}  // namespace bovaris
