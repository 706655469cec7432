/*
 * Drives the semen stock cards of bulls through stored procedures and reads the results back into
 * plain structs. Single-bull routines work in the caller's transaction and leave the commit to it.
 * Changes such as deleting a mating only mark a card dirty; the batch at the end later finds the
 * marked cards and recomputes them, committing bull by bull. Reads return what the last recompute
 * stored, so the dirty flag tells whether a card may be behind.
 */
#include "desktop/herd_data/stocks/stock_cards.h"

#include <exception>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris {

using herdsql::TStatement;

void SetFD_MaterialSeminalDirty(TIB_Transaction& aTransaction, int aIDTaur) {
  TStatement(aTransaction, "EXECUTE PROCEDURE SET_FD_MS_DIRTY(:AIDTAUR)").Int("AIDTAUR", aIDTaur).Exec();
}

// The procedure takes aFull as the integer AFORCE, 1 or 0. Nothing is committed here;
// RecomputeStocTauri does that after each call.
void RecomputeFD_MaterialSeminal(TIB_Transaction& aTransaction, int aIDTaur, bool aFull) {
  TStatement(aTransaction, "EXECUTE PROCEDURE RECOMPUTE_FD_MS(:AIDTAUR, :AFORCE)")
      .Int("AIDTAUR", aIDTaur)
      .Int("AFORCE", aFull ? 1 : 0)
      .Exec();
}

void RebuildStackMaterialSeminal(TIB_Transaction& aTransaction, int aIDTaur) {
  TStatement(aTransaction, "EXECUTE PROCEDURE RECOMPUTE_STACK_MS(:AIDTAUR)").Int("AIDTAUR", aIDTaur).Exec();
}

void ConsumeStackMaterialSeminal(TIB_Transaction& aTransaction, int aIDStack, int aQty) {
  TStatement(aTransaction, "EXECUTE PROCEDURE CONSUME_STACK_MS(:AID, :AQTY)")
      .Int("AID", aIDStack)
      .Int("AQTY", aQty)
      .Exec();
}

// An unknown ID is no error: the statements match no rows, no card is marked and the result is
// still true.
bool DeleteMontaByID(TIB_Transaction& aTransaction, int aIDMonta) {
  // Read before the deletes, because the mating row is the only source of the bull used here. It
  // stays 0 when the mating is missing or names no bull, and the dirty mark is then skipped.
  int idTaur = 0;
  {
    TStatement q(aTransaction, "SELECT * FROM MONTE WHERE ID = :ID");
    q.Int("ID", aIDMonta);
    if (q.Open()) idTaur = q.Field("IDTAUR").AsInteger();
  }
  // The order matters: calvings are unlinked and the exit line removed while the mating still
  // exists, so no row refers to a mating already gone.
  for (const char* sql :
       {"UPDATE FATARI SET IDMONTA = NULL WHERE IDMONTA = :ID",
        "DELETE FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA = :ID", "DELETE FROM MONTE WHERE ID = :ID"})
    TStatement(aTransaction, sql).Int("ID", aIDMonta).Exec();
  if (idTaur > 0) SetFD_MaterialSeminalDirty(aTransaction, idTaur);
  return true;
}

std::vector<TFD_MaterialSeminalLine> GetFD_MaterialSeminalLines(TIB_Transaction& aTransaction, int aIDTaur) {
  std::vector<TFD_MaterialSeminalLine> lines;
  TStatement q(aTransaction, "SELECT * FROM FD_MATERIALSEMINAL_ITEMS WHERE IDTAUR = :IDTAUR ORDER BY ID");
  q.Int("IDTAUR", aIDTaur);
  for (q.Open(); !q.Eof(); q.Next()) {
    TFD_MaterialSeminalLine l;
    l.ID = q.Field("ID").AsInteger();
    l.EventDate = q.Field("EVENT_DATE").AsDateTime();
    l.TypeOf = q.Field("TYPEOF").AsInteger();
    l.IDLink = q.Field("IDLINK").AsInteger();
    l.DetaliiDocument = q.Field("DETALII_DOCUMENT").AsString();
    l.DetaliiAchizitie = q.Field("DETALII_ACHIZITIE").AsString();
    l.Qty = q.Field("QTY").AsInteger();
    l.PretAchizitie = q.Field("PRET_ACHIZITIE").AsFloat();
    l.Stock = q.Field("STOCK").AsInteger();
    l.ValoareAchizitieStock = q.Field("VALOARE_ACHIZITIE_STOCK").AsFloat();
    lines.push_back(std::move(l));
  }
  return lines;
}

std::vector<TStackMaterialSeminal> GetStackMaterialSeminal(TIB_Transaction& aTransaction, int aIDTaur) {
  std::vector<TStackMaterialSeminal> layers;
  TStatement q(aTransaction, "SELECT * FROM STACK_MATERIAL_SEMINAL WHERE IDTAUR = :IDTAUR ORDER BY ID");
  q.Int("IDTAUR", aIDTaur);
  for (q.Open(); !q.Eof(); q.Next()) {
    TStackMaterialSeminal s;
    s.ID = q.Field("ID").AsInteger();
    s.EventDate = q.Field("EVENT_DATE").AsDateTime();
    s.TypeOf = q.Field("TYPEOF").AsInteger();
    s.IDLink = q.Field("IDLINK").AsInteger();
    s.Qty = q.Field("QTY").AsInteger();
    s.Remain = q.Field("REMAIN").AsInteger();
    s.PretAchizitie = q.Field("PRET_ACHIZITIE").AsFloat();
    s.DetaliiAchizitie = q.Field("DETALII_ACHIZITIE").AsString();
    layers.push_back(std::move(s));
  }
  return layers;
}

int GetStocTaur(TIB_Transaction& aTransaction, int aIDTaur) {
  TStatement q(aTransaction, "SELECT STOC FROM STOCURI_TAUR WHERE IDTAUR = :IDTAUR");
  q.Int("IDTAUR", aIDTaur);
  return q.Open() ? q.Field(0).AsInteger() : 0;
}

// COALESCE turns a NULL flag into 0, so a card with an unset flag reads as not dirty and stays
// distinct from -1, which needs the row itself to be absent.
int GetFD_MaterialSeminalDirty(TIB_Transaction& aTransaction, int aIDTaur) {
  TStatement q(aTransaction, "SELECT COALESCE(ISDIRTY, 0) FROM FD_MATERIALSEMINAL WHERE IDTAUR = :IDTAUR");
  q.Int("IDTAUR", aIDTaur);
  return q.Open() ? q.Field(0).AsInteger() : -1;
}

namespace {

// Used inside the batch's error handling, where an exception from the rollback would escape and
// end the whole run instead of one bull.
void RollbackRetainingQuietly(TIB_Transaction& aTransaction) {
  try {
    if (aTransaction.InTransaction()) aTransaction.RollbackRetaining();
  } catch (...) {
  }
}

struct TBullRow {
  int ID = 0;
  std::string CodAnimal, Nume;
  int IsDirty = 0;
};

}  // namespace

// With 10 bulls of which 3 are dirty and one of those fails, the result is Bulls 10, Recomputed 2
// and one text in Errors, while the gauge still makes 10 steps. Only a failure inside a bull's
// recompute is collected; an error while reading the list reaches the caller.
TRecomputeBatchResult RecomputeStocTauri(TIB_Transaction& aRead, TIB_Transaction& aUpdate, bool aForceAll,
                                         IProgressWindow* aProgress) {
  TRecomputeBatchResult result;
  // Closes the progress window on each way out, exceptions included. It is set up before
  // ShowProgress so that a failure there is covered as well.
  struct TCloser {
    IProgressWindow* p;
    ~TCloser() {
      if (p) p->CloseProgress();
    }
  } closer{aProgress};
  if (aProgress) {
    aProgress->ShowProgress();
    aProgress->SetOperation("Recalculare Stoc Material Seminal...");
  }
  // The list is read completely before the first recompute, so the commits on aUpdate do not
  // happen in the middle of an open cursor.
  std::vector<TBullRow> bulls;
  {
    if (!aRead.InTransaction()) aRead.StartTransaction();
    // The LEFT JOINs keep bulls without an animal row or without a card. Their flag is NULL and
    // becomes 0, so a bull with no card is recomputed only under aForceAll.
    TStatement q(aRead,
                 "SELECT T.ID, A.MATRICOL, A.NUME, A.COD_ANIMAL, FDMS.ISDIRTY\r\n"
                 "FROM TAURI T\r\n"
                 "LEFT JOIN ANIMALE A ON A.ID = T.IDANIMAL\r\n"
                 "LEFT JOIN FD_MATERIALSEMINAL FDMS ON FDMS.IDTAUR = T.ID\r\n"
                 "ORDER BY T.ID");
    for (q.Open(); !q.Eof(); q.Next())
      bulls.push_back({q.Field("ID").AsInteger(), q.Field("COD_ANIMAL").AsString(),
                       q.Field("NUME").AsString(),
                       q.Field("ISDIRTY").IsNull() ? 0 : q.Field("ISDIRTY").AsInteger()});
  }
  result.Bulls = static_cast<int>(bulls.size());
  if (aProgress) aProgress->SetGauge(0, result.Bulls);
  for (std::size_t i = 0; i < bulls.size(); ++i) {
    const TBullRow& b = bulls[i];
    if (aProgress)
      aProgress->SetOperation("Procesare inregistrare " + std::to_string(i + 1) + " din " +
                              std::to_string(bulls.size()) + ", taur " + b.CodAnimal + " (" + b.Nume + ")");
    if (aForceAll || b.IsDirty == 1) {
      try {
        if (!aUpdate.InTransaction()) aUpdate.StartTransaction();
        // aForceAll widens the choice of bulls, not the kind of recompute: false is passed either
        // way.
        RecomputeFD_MaterialSeminal(aUpdate, b.ID, false);
        aUpdate.CommitRetaining();
        // Counted after the commit, so a bull whose commit fails ends up in Errors and not here.
        ++result.Recomputed;
      } catch (const std::exception& e) {
        RollbackRetainingQuietly(aUpdate);
        result.Errors.push_back(e.what());
      }
    }
    if (aProgress) aProgress->StepIt();
  }
  return result;
}

}  // namespace bovaris
