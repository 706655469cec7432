/*
 * Keeps feed recipes, publishes them as numbered versions, and records or deletes the productions
 * made from them. ReadRecipe and RefuseUnpublished form the gate used by the published check, the
 * ration count and the production insert, so these share the same tests and refusal text.
 * Publishing stores the ration weight on the recipe and then copies recipe and items into history
 * rows; withdrawing only resets the flag and weight. Recording or deleting a production changes
 * its lines first, then marks each touched product's card dirty and recomputes it, in that order
 * and in one transaction.
 */
#include "desktop/herd_data/stocks/recipes.h"

#include <cmath>
#include <exception>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris {

using herdsql::TStatement;

// Each item adds QTY times its product's RATIE. The LEFT JOIN keeps items whose product row is
// absent, and a RATIE that is NULL, zero or negative counts as 1, so such an item still adds its
// plain QTY. Items of 10 at RATIE 0.5 and 4 with no RATIE give 5 + 4 = 9. A recipe without items
// gives 0.
double GetGreutateReteta(TIB_Transaction& aTransaction, int aIDReteta) {
  TStatement q(
      aTransaction,
      "SELECT RPI.ID, P.DENUMIRE, RPI.QTY, P.RATIE\r\nFROM RETETE_PRODUSE_ITEMS RPI\r\n"
      "LEFT JOIN PRODUSE P ON P.ID = RPI.IDPRODUS\r\nWHERE RPI.IDRETETA = :IDRETETA\r\nORDER BY RPI.ID");
  q.Int("IDRETETA", aIDReteta);
  double weight = 0;
  for (q.Open(); !q.Eof(); q.Next()) {
    const double ratie = q.Field("RATIE").IsNull() ? 0 : q.Field("RATIE").AsFloat();
    weight += q.Field("QTY").AsFloat() * (ratie > 0 ? ratie : 1);
  }
  return weight;
}

// A plain UPDATE, so a product without a row in FD_PRODUSE is left as it is and no card is created
// here. ISDIRTY and LASTDATA_OK are written together, the date cut to its day by Date().
void SetFD_ProduseDirty(TIB_Transaction& aTransaction, int aIDProdus, TDateTime aFromDate) {
  TStatement q(
      aTransaction,
      "UPDATE FD_PRODUSE SET ISDIRTY = 1, LASTDATA_OK = :ALASTDATA_OK\r\nWHERE IDPRODUS = :AIDPRODUS");
  // A date of 0 or below means no known starting day and is stored as NULL rather than as day 0.
  // DeleteTransformareFuraje starts from such a 0 before it reads the event date.
  if (aFromDate > 0)
    q.Date("ALASTDATA_OK", aFromDate);
  else
    q.Null("ALASTDATA_OK");
  q.Int("AIDPRODUS", aIDProdus).Exec();
}

void RecomputeFD_Produse(TIB_Transaction& aTransaction, int aIDProdus, bool aFull) {
  TStatement(aTransaction, "EXECUTE PROCEDURE RECOMPUTE_FD_PRODUSE(:AIDPRODUS, :AFORCE)")
      .Int("AIDPRODUS", aIDProdus)
      .Int("AFORCE", aFull ? 1 : 0)
      .Exec();
}

namespace {

// The newest published version (ID, version number); ID 0 when none.
std::pair<int, int> LastVersion(TIB_Transaction& aTransaction, int aIDReteta) {
  // Ordering by version descending and taking one row gives the highest version, whatever order
  // the IDs were handed out in. The {0, 0} for no row is relied on by both callers: one adds 1 to
  // get the first version, the other reads ID 0 as no history.
  TStatement q(aTransaction,
               "SELECT FIRST 1 *\r\nFROM RETETE_PRODUSE_HISTORY\r\nWHERE IDRETETA = :IDRETETA\r\n"
               "ORDER BY RETETA_VERSION DESC");
  q.Int("IDRETETA", aIDReteta);
  if (!q.Open()) return {0, 0};
  return {q.Field("ID").AsInteger(), q.Field("RETETA_VERSION").AsInteger()};
}

// The defaults describe a recipe that was not found. Callers test found first, because a missing
// recipe also looks unpublished and would be refused with an empty name.
struct TRecipeRow {
  bool found = false;
  int idProdus = 0;
  std::string denumire;
  int isPublished = 0;
  double unitWeight = 0;
};

TRecipeRow ReadRecipe(TIB_Transaction& aTransaction, int aIDReteta) {
  TRecipeRow r;
  TStatement q(aTransaction,
               "SELECT RP.ID, RP.IDPRODUS, P.DENUMIRE, RP.ISPUBLISHED, RP.UNIT_WEIGHT\r\n"
               "FROM RETETE_PRODUSE RP\r\nLEFT JOIN PRODUSE P ON P.ID = RP.IDPRODUS\r\nWHERE RP.ID = :ID");
  q.Int("ID", aIDReteta);
  if (q.Open()) {
    r.found = true;
    r.idProdus = q.Field("IDPRODUS").AsInteger();
    r.denumire = q.Field("DENUMIRE").AsString();
    r.isPublished = q.Field("ISPUBLISHED").AsInteger();
    // A NULL weight becomes 0, which RefuseUnpublished treats the same as a recipe never
    // published.
    r.unitWeight = q.Field("UNIT_WEIGHT").IsNull() ? 0 : q.Field("UNIT_WEIGHT").AsFloat();
  }
  return r;
}

// Both conditions must hold, the flag at 1 and a weight above 0. The weight test matters to
// GetRatiiNecesare, which divides by it next.
void RefuseUnpublished(const TRecipeRow& aRecipe) {
  if (aRecipe.isPublished != 1 || aRecipe.unitWeight <= 0)
    throw eNorvaBusinessException("Reteta " + aRecipe.denumire +
                                  " nu este validata: greutatea unei ratii nu este definita!");
}

// A new row names the same operator as inserter and updater. The statement must contain both
// parameters under exactly these names.
void AuditInsert(TStatement& q, int aIDOperator) {
  q.Int("IDOPERATOR_INSERT", aIDOperator).Int("IDOPERATOR_UPDATE", aIDOperator);
}

}  // namespace

int GetLastRetetaVersion(TIB_Transaction& aTransaction, int aIDReteta) {
  return LastVersion(aTransaction, aIDReteta).second + 1;
}

int GetLastRetetaHistoryID(TIB_Transaction& aTransaction, int aIDReteta) {
  const int id = LastVersion(aTransaction, aIDReteta).first;
  if (id == 0) throw eNorvaBusinessException("Reteta nu are definit un istoric valid!");
  return id;
}

// The half-unit test is made on the remainder, so exact halves go up. With a unit of 10, 24 gives
// 2 whole and rest 4, so 2; 25 gives rest 5, so 3. Because floor rounds downwards, the rest stays
// non-negative for negative values too: -4 gives whole -1 and rest 6, so 0.
int RoundByUnit(double aValue, double aUnit) {
  // Written as a negated comparison so that NaN is refused along with zero and negative units.
  if (!(aUnit > 0)) throw eNorvaBusinessException("Greutate invalida!");
  const double whole = std::floor(aValue / aUnit);
  const double rest = aValue - whole * aUnit;
  return static_cast<int>(whole) + (rest >= aUnit / 2 ? 1 : 0);
}

void CheckRetetaPublicata(TIB_Transaction& aTransaction, int aIDReteta) {
  const TRecipeRow r = ReadRecipe(aTransaction, aIDReteta);
  if (!r.found)
    throw eNorvaBusinessException("Nu s-a putut regasi reteta cu ID=" + std::to_string(aIDReteta));
  RefuseUnpublished(r);
}

// The quantity is divided by the weight stored at publishing, not by a fresh sum over the items.
// With a ration of 12.5, a quantity of 106 leaves 6 after 8 rations and gives 8, while 107 leaves
// 7 and gives 9. A quantity under half a ration gives 0.
int GetRatiiNecesare(TIB_Transaction& aTransaction, int aIDReteta, double aQuantity) {
  const TRecipeRow r = ReadRecipe(aTransaction, aIDReteta);
  if (!r.found)
    throw eNorvaBusinessException("Nu s-a putut regasi reteta cu ID=" + std::to_string(aIDReteta));
  RefuseUnpublished(r);
  return RoundByUnit(aQuantity, r.unitWeight);
}

int GetOrCreateRetetaProdus(TIB_Transaction& aTransaction, int aIDProdus, int aIDOperator) {
  // The lookup and the insert share the transaction t. Statements in this block must use t, since
  // work done on aTransaction would not be committed or rolled back with it.
  return herdsql::InOwnTransaction(aTransaction, [&](TIB_Transaction& t) {
    TStatement q(t, "SELECT * FROM RETETE_PRODUSE WHERE IDPRODUS = :IDPRODUS");
    q.Int("IDPRODUS", aIDProdus);
    if (q.Open()) return q.Field("ID").AsInteger();
    const int id = herdsql::NextId(t, "RETETE_PRODUSE_GEN");
    // Weight 0 and ISPUBLISHED 0 make RefuseUnpublished reject the new recipe until
    // ValidareInvalidareReteta publishes it.
    TStatement ins(t,
                   "INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, UNIT_WEIGHT, ISPUBLISHED, IDGLOBAL, "
                   "IDOPERATOR_INSERT, INSERT_TIMESTAMP, IDOPERATOR_UPDATE, UPDATE_TIMESTAMP) VALUES "
                   "(:ID, :IDPRODUS, 0, 0, :IDGLOBAL, :IDOPERATOR_INSERT, CURRENT_TIMESTAMP, "
                   ":IDOPERATOR_UPDATE, CURRENT_TIMESTAMP)");
    ins.Int("ID", id).Int("IDPRODUS", aIDProdus).Str("IDGLOBAL", GetNewIDGLOBAL());
    AuditInsert(ins, aIDOperator);
    ins.Exec();
    return id;
  });
}

void ValidareInvalidareReteta(TIB_Transaction& aUpdate, int aIDReteta, int aIsPublished, int aIDOperator) {
  try {
    // The caller's transaction is joined when already active. The retaining commit or rollback
    // below therefore also settles whatever the caller had pending on it.
    if (!aUpdate.InTransaction()) aUpdate.StartTransaction();
    const bool publish = aIsPublished == 1;
    // Stays 0 when withdrawing, so the update below clears the stored weight together with the
    // flag.
    double weight = 0;
    if (publish) {
      TStatement w(aUpdate,
                   "SELECT SUM(RPI.QTY * P.RATIE) AS UNIT_WEIGHT\r\nFROM RETETE_PRODUSE_ITEMS RPI\r\n"
                   "LEFT JOIN PRODUSE P ON P.ID = RPI.IDPRODUS\r\nWHERE IDRETETA = :IDRETETA");
      w.Int("IDRETETA", aIDReteta);
      if (w.Open() && !w.Field(0).IsNull()) weight = w.Field(0).AsFloat();
      // Covers a recipe without items, where SUM yields NULL and weight keeps its 0. Throwing
      // here, before the first write, leaves recipe and history unchanged.
      if (!(weight > 0)) throw eNorvaBusinessException("Greutate invalida!");
    }
    TStatement(aUpdate,
               "UPDATE RETETE_PRODUSE\r\nSET ISPUBLISHED = :ISPUBLISHED\r\n, UNIT_WEIGHT = :AUNIT_WEIGHT\r\n"
               "WHERE ID = :ID")
        .Int("ISPUBLISHED", publish ? 1 : 0)
        .Float("AUNIT_WEIGHT", weight)
        .Int("ID", aIDReteta)
        .Exec();
    if (publish) {
      const int idHistory = herdsql::NextId(aUpdate, "RETETE_PRODUSE_HISTORY_GEN");
      const int version = GetLastRetetaVersion(aUpdate, aIDReteta);
      // Copies IDPRODUS and UNIT_WEIGHT from the recipe row itself, so it has to run after the
      // update above; run earlier, it would record the previous weight in the new version.
      TStatement h(
          aUpdate,
          "INSERT INTO RETETE_PRODUSE_HISTORY (ID, IDRETETA, IDPRODUS, UNIT_WEIGHT, RETETA_VERSION, "
          "ISDIRTY, IDGLOBAL, REC_VERSION, IDOPERATOR_INSERT, INSERT_TIMESTAMP, IDOPERATOR_UPDATE, "
          "UPDATE_TIMESTAMP)\r\nSELECT :IDH, ID, IDPRODUS, UNIT_WEIGHT, :ARETETA_VERSION, 1, :AIDGLOBAL, 0, "
          ":AIDOPERATOR_INSERT, CURRENT_TIMESTAMP, :AIDOPERATOR_UPDATE, CURRENT_TIMESTAMP FROM "
          "RETETE_PRODUSE\r\nWHERE ID = :ID");
      h.Int("IDH", idHistory)
          .Int("ARETETA_VERSION", version)
          .Str("AIDGLOBAL", GetNewIDGLOBAL())
          .Int("AIDOPERATOR_INSERT", aIDOperator)
          .Int("AIDOPERATOR_UPDATE", aIDOperator)
          .Int("ID", aIDReteta)
          .Exec();
      // The IDs are collected first and the items then copied one at a time, because each history
      // row needs an IDGLOBAL of its own, which a single INSERT over the whole recipe would not
      // get from one bound value.
      std::vector<int> items;
      {
        TStatement q(aUpdate, "SELECT * FROM RETETE_PRODUSE_ITEMS\r\nWHERE IDRETETA = :IDRETETA");
        q.Int("IDRETETA", aIDReteta);
        for (q.Open(); !q.Eof(); q.Next()) items.push_back(q.Field("ID").AsInteger());
      }
      TStatement copy(
          aUpdate,
          "INSERT INTO RPI_HISTORY (ID, IDRPH, IDRETETA, IDPRODUS, QTY, ISDIRTY, IDGLOBAL, REC_VERSION, "
          "IDOPERATOR_INSERT, INSERT_TIMESTAMP, IDOPERATOR_UPDATE, UPDATE_TIMESTAMP)\r\n"
          "SELECT 0, :IDRPH, IDRETETA, IDPRODUS, QTY, 1, :AIDGLOBAL, 0, :AIDOPERATOR_INSERT, "
          "CURRENT_TIMESTAMP, :AIDOPERATOR_UPDATE, CURRENT_TIMESTAMP FROM RETETE_PRODUSE_ITEMS\r\n"
          "WHERE ID = :AID");
      for (int idItem : items)
        copy.Int("IDRPH", idHistory)
            .Str("AIDGLOBAL", GetNewIDGLOBAL())
            .Int("AIDOPERATOR_INSERT", aIDOperator)
            .Int("AIDOPERATOR_UPDATE", aIDOperator)
            .Int("AID", idItem)
            .Exec();
    }
    aUpdate.CommitRetaining();
  } catch (const std::exception& e) {
    // A failing rollback is swallowed so that the error reported below is the one that stopped the
    // operation.
    try {
      if (aUpdate.InTransaction()) aUpdate.RollbackRetaining();
    } catch (...) {
    }
    throw ENorvaError(std::string("Eroare interna a functiei ValidareInvalidareReteta!\r\n") + e.what());
  }
}

// Compares the ingredient with the product the recipe makes. The check is direct: it does not look
// into the recipes of other ingredients. A recipe ID that is not found passes without an error.
void ValidareProdusReteta(TIB_Transaction& aRead, int aIDReteta, int aIDProdus) {
  if (!aRead.InTransaction()) aRead.StartTransaction();
  const TRecipeRow r = ReadRecipe(aRead, aIDReteta);
  if (r.found && r.idProdus == aIDProdus)
    throw eNorvaBusinessException("Reteta Invalida!\r\nReteta " + r.denumire +
                                  " contine propriul articol si la definitie si in ingrediente.");
}

int InsertTransformareReteta(TIB_Transaction& aTransaction, int aIDReteta, int aQtyRatii, int aIDOperator) {
  return herdsql::InOwnTransaction(aTransaction, [&](TIB_Transaction& t) {
    const TRecipeRow r = ReadRecipe(t, aIDReteta);
    if (!r.found)
      throw eNorvaBusinessException("Nu s-a putut regasi reteta cu ID=" + std::to_string(aIDReteta));
    RefuseUnpublished(r);
    // The day comes from the database server, not from the workstation clock, and serves both as
    // the event date and as the day from which the cards are marked dirty.
    const TDateTime today = herdsql::DatePart([&] {
      TStatement c(t, "SELECT CURRENT_DATE FROM RDB$DATABASE");
      c.Open();
      return c.Field(0).AsDateTime();
    }());
    const int id = herdsql::NextId(t, "RETETE_TRANSFORMARI_GEN");
    TStatement h(
        t,
        "INSERT INTO RETETE_TRANSFORMARI (ID, NAME, EVENT_DATE, QTY_RATII, IDGLOBAL, IDOPERATOR_INSERT, "
        "INSERT_TIMESTAMP, IDOPERATOR_UPDATE, UPDATE_TIMESTAMP) VALUES (:ID, :NAME, :EVENT_DATE, "
        ":QTY_RATII, :IDGLOBAL, :IDOPERATOR_INSERT, CURRENT_TIMESTAMP, :IDOPERATOR_UPDATE, "
        "CURRENT_TIMESTAMP)");
    h.Int("ID", id).Str("NAME", r.denumire).Date("EVENT_DATE", today).Int("QTY_RATII", aQtyRatii);
    h.Str("IDGLOBAL", GetNewIDGLOBAL());
    AuditInsert(h, aIDOperator);
    h.Exec();
    // Kept in memory because the list is used three times: for the empty check, for the ingredient
    // lines and for the card recomputes.
    std::vector<std::pair<int, double>> items;
    {
      TStatement q(t, "SELECT * FROM RETETE_PRODUSE_ITEMS\r\nWHERE IDRETETA = :IDRETETA");
      q.Int("IDRETETA", aIDReteta);
      for (q.Open(); !q.Eof(); q.Next())
        items.emplace_back(q.Field("IDPRODUS").AsInteger(), q.Field("QTY").AsFloat());
    }
    // The header row is already inserted at this point; the exception rolls it back with the rest
    // of t.
    if (items.empty())
      throw eNorvaBusinessException("Reteta " + r.denumire + " nu are produse definite!");
    TStatement line(
        t,
        "INSERT INTO RETETE_TRANSFORMARI_ITEMS (ID, IDTRANSFORMARE, TYPEOF, IDPRODUS, QTY, IDGLOBAL, "
        "IDOPERATOR_INSERT, INSERT_TIMESTAMP, IDOPERATOR_UPDATE, UPDATE_TIMESTAMP) VALUES (:ID, "
        ":IDTRANSFORMARE, :TYPEOF, :IDPRODUS, :QTY, :IDGLOBAL, :IDOPERATOR_INSERT, CURRENT_TIMESTAMP, "
        ":IDOPERATOR_UPDATE, CURRENT_TIMESTAMP)");
    auto insertLine = [&](int typeOf, int idProdus, double qty) {
      line.Int("ID", herdsql::NextId(t, "RETETE_TRANSFORMARI_ITEMS_GEN"))
          .Int("IDTRANSFORMARE", id)
          .Int("TYPEOF", typeOf)
          .Int("IDPRODUS", idProdus)
          .Float("QTY", qty)
          .Str("IDGLOBAL", GetNewIDGLOBAL());
      AuditInsert(line, aIDOperator);
      line.Exec();
    };
    // TYPEOF 1 is the product made, TYPEOF 2 an ingredient used. The product line carries the
    // RATIE-weighted total, the ingredient lines their plain QTY. For 3 rations of items 10 at
    // RATIE 0.5 and 4 with no RATIE, the product line is 9 x 3 = 27 and the ingredient lines are
    // 30 and 12.
    insertLine(1, r.idProdus, GetGreutateReteta(t, aIDReteta) * aQtyRatii);
    for (const auto& [idProdus, qty] : items) insertLine(2, idProdus, qty * aQtyRatii);
    // Runs after all lines are inserted, so the recompute can take them into account. The made
    // product comes first, then its ingredients.
    SetFD_ProduseDirty(t, r.idProdus, today);
    RecomputeFD_Produse(t, r.idProdus, false);
    for (const auto& item : items) {
      SetFD_ProduseDirty(t, item.first, today);
      RecomputeFD_Produse(t, item.first, false);
    }
    return id;
  });
}

void DeleteTransformareFuraje(TIB_Transaction& aTransaction, int aIDTransformare) {
  herdsql::InOwnTransaction(aTransaction, [&](TIB_Transaction& t) {
    // The date and the product list must be read before the deletes, since afterwards nothing
    // tells which cards were touched or from which day.
    TDateTime eventDate = 0;
    {
      TStatement q(t, "SELECT * FROM RETETE_TRANSFORMARI\r\nWHERE ID = :ID");
      q.Int("ID", aIDTransformare);
      if (q.Open()) eventDate = q.Field("EVENT_DATE").AsDateTime();
    }
    std::vector<int> products;
    {
      TStatement q(t, "SELECT * FROM RETETE_TRANSFORMARI_ITEMS\r\nWHERE IDTRANSFORMARE = :ID");
      q.Int("ID", aIDTransformare);
      for (q.Open(); !q.Eof(); q.Next()) products.push_back(q.Field("IDPRODUS").AsInteger());
    }
    // Lines go before their header, so no line is left pointing to a deleted production.
    TStatement(t, "DELETE FROM RETETE_TRANSFORMARI_ITEMS WHERE IDTRANSFORMARE = :ID")
        .Int("ID", aIDTransformare)
        .Exec();
    TStatement(t, "DELETE FROM RETETE_TRANSFORMARI WHERE ID = :ID").Int("ID", aIDTransformare).Exec();
    // The list holds one entry per line, made product and ingredients alike, so a product that
    // appears on two lines is marked and recomputed twice.
    for (int idProdus : products) {
      SetFD_ProduseDirty(t, idProdus, eventDate);
      RecomputeFD_Produse(t, idProdus, false);
    }
  });
}

}  // namespace bovaris
