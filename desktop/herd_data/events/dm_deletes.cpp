// Delete, soft delete and reactivation; breed and bull imports.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/lookups/dm_lookups.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/lookups/sql_names.h"

namespace bovaris {

namespace {

const char kOperatieImposibila[] = "Operatie imposibila!\r\nOriginal message from server :\r\n\r\n";

void ShowError(const std::string& aText) {
  if (IMessageBoxes* m = ShellServices().messages) m->ShowErrorMessage(aText);
}

void StartIfIdle(TIB_Transaction& aTransaction) {
  if (!aTransaction.InTransaction()) aTransaction.StartTransaction();
}

void RollbackQuietly(TIB_Transaction& aTransaction) {
  try {
    if (aTransaction.InTransaction()) aTransaction.RollbackRetaining();
  } catch (...) {
  }
}

// One temporary query on a transaction, for a run of statements.
class TWorkQuery {
 public:
  explicit TWorkQuery(TIB_Transaction& aTransaction) : fTransaction(aTransaction) {
    fQuery.SetIB_Connection(aTransaction.IB_Connection());
    fQuery.SetIB_Transaction(&aTransaction);
  }
  TIB_Transaction& Transaction() { return fTransaction; }
  // Runs the statement with :ID = aID and whatever aBind sets.
  void Exec(const std::string& aSQL, int aID, const std::function<void(TIB_Query&)>& aBind = nullptr) {
    fQuery.SQL().SetText(aSQL);
    fQuery.ParamByName("ID").SetAsInteger(aID);
    if (aBind) aBind(fQuery);
    fQuery.ExecSQL();
  }
  // Runs a statement without parameters.
  void Exec(const std::string& aSQL) {
    fQuery.SQL().SetText(aSQL);
    fQuery.ExecSQL();
  }
  // The first column of every row of a SELECT with :ID = aID.
  std::vector<int> Ids(const std::string& aSQL, int aID) {
    std::vector<int> ids;
    fQuery.SQL().SetText(aSQL);
    fQuery.ParamByName("ID").SetAsInteger(aID);
    fQuery.Open();
    for (; !fQuery.Eof(); fQuery.Next()) ids.push_back(fQuery.Fields()[0].AsInteger());
    fQuery.Close();
    return ids;
  }

 private:
  TIB_Transaction& fTransaction;
  TIB_Query fQuery;
};

std::string ServerErrorMessage(const std::string& aError) { return kOperatieImposibila + aError; }

// Runs the work on a query of the transaction and commits (retaining) here;
// on a failure the work is rolled back and the error shown as aMessage words it.
template <typename Work>
bool CommitOrShowError(TIB_Transaction& aTransaction, Work&& aWork,
                       std::string (*aMessage)(const std::string&)) {
  try {
    StartIfIdle(aTransaction);
    TWorkQuery q(aTransaction);
    aWork(q);
    aTransaction.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    RollbackQuietly(aTransaction);
    ShowError(aMessage(e.what()));
    return false;
  }
}

// A delete in the caller's transaction is all or nothing there too: on a
// failure the work done since the savepoint is undone before the error goes
// on, so a caller that commits anyway never keeps half a delete.
template <typename Work>
void InSavepoint(TIB_Transaction& aTransaction, const char* aName, Work&& aWork) {
  TWorkQuery q(aTransaction);
  q.Exec(std::string("SAVEPOINT ") + aName);
  try {
    aWork(q);
  } catch (...) {
    try {
      q.Exec(std::string("ROLLBACK TO SAVEPOINT ") + aName);
    } catch (...) {
    }
    throw;
  }
  q.Exec(std::string("RELEASE SAVEPOINT ") + aName + " ONLY");
}

// The bull and its stock rows; documents and matings that still name the
// bull make the last statement fail.
void DeleteTaurRows(TWorkQuery& q, int aID) {
  q.Exec("DELETE FROM STACK_MATERIAL_SEMINAL WHERE IDTAUR = :ID", aID);
  q.Exec("DELETE FROM FD_MATERIALSEMINAL_ITEMS WHERE IDTAUR = :ID", aID);
  q.Exec("DELETE FROM FD_MATERIALSEMINAL WHERE IDTAUR = :ID", aID);
  q.Exec("DELETE FROM STOCURI_TAUR WHERE IDTAUR = :ID", aID);
  q.Exec("DELETE FROM TAURI WHERE ID = :ID", aID);
}

// The animal and every row recorded on it. Besides the events, detail caches
// and lactations, this removes the rows that would otherwise stop the delete
// or be left pointing at nothing: the latest-event caches, planned
// treatments, harem stays, the working list, feeding rows and the bull entry
// of a male (whose own documents and matings still refuse the delete).
void DeleteAnimalRows(TWorkQuery& q, int aID) {
  // The medicine exits of the animal's treatments go with them and give their
  // stock back, as a deleted treatment row does.
  const char* const kTreatments = "SELECT ID FROM ANIMALE_AFECTIUNI_TMED WHERE IDANIMAL = :ID";
  const std::vector<int> medicamente =
      q.Ids(std::string("SELECT DISTINCT IDMEDICAMENT FROM IESIRIITEMS_MEDICAMENTE WHERE IDAATM IN (") +
                kTreatments + ")",
            aID);
  const std::vector<int> iesiri =
      q.Ids(std::string("SELECT DISTINCT IDIESIRE FROM IESIRIITEMS_MEDICAMENTE WHERE IDAATM IN (") +
                kTreatments + ")",
            aID);
  q.Exec(std::string("DELETE FROM IESIRIITEMS_MEDICAMENTE WHERE IDAATM IN (") + kTreatments + ")", aID);
  for (int idIesire : iesiri)
    q.Exec(
        "DELETE FROM IESIRI_MEDICAMENTE I WHERE I.ID = :ID\n"
        "AND NOT EXISTS (SELECT 1 FROM IESIRIITEMS_MEDICAMENTE II WHERE II.IDIESIRE = I.ID)",
        idIesire);
  static const char* const kStatements[] = {
      "DELETE FROM IESIRIITEMS_MATERIALSEMINAL WHERE IDMONTA IN (SELECT ID FROM MONTE WHERE IDANIMAL = :ID)",
      "DELETE FROM FATARI WHERE IDANIMAL = :ID",
      "DELETE FROM MONTE WHERE IDANIMAL = :ID",
      "DELETE FROM AVORTURI WHERE IDANIMAL = :ID",
      "DELETE FROM CANTARIRI WHERE IDANIMAL = :ID",
      "DELETE FROM LACTATIEDETAILS WHERE IDLACTATIE IN (SELECT ID FROM LACTATIE WHERE IDANIMAL = :ID)",
      "DELETE FROM LACTATIE WHERE IDANIMAL = :ID",
      "DELETE FROM INTARCARI WHERE IDANIMAL = :ID",
      "DELETE FROM CALDURI WHERE IDANIMAL = :ID",
      "DELETE FROM DETALIIFEMELEAVANSATE WHERE IDANIMAL = :ID",
      "DELETE FROM DETALIIMASCULIAVANSATE WHERE IDANIMAL = :ID",
      "DELETE FROM INFOLIBERE WHERE IDANIMAL = :ID",
      "DELETE FROM ANIMALE_AFECTIUNI_TMED WHERE IDANIMAL = :ID",
      "DELETE FROM ANIMALE_AFECTIUNI WHERE IDANIMAL = :ID",
      "DELETE FROM TAURI_ASOCIATI WHERE IDANIMAL = :ID",
      "DELETE FROM DETALIIFEMELE WHERE IDANIMAL = :ID",
      "DELETE FROM DETALIIMASCULI WHERE IDANIMAL = :ID",
      "DELETE FROM ANIMALE_AFECTIUNI_TODO WHERE IDANIMAL = :ID",
      "DELETE FROM MISCARI_HAREM WHERE IDANIMAL = :ID",
      "DELETE FROM LOT_OPERATIONS_ANIMALE WHERE IDANIMAL = :ID",
      "DELETE FROM FURAJARE_EFECTIVA_ANIMALE WHERE IDANIMAL = :ID"};
  for (const char* sql : kStatements) q.Exec(sql, aID);
  for (int idTaur : q.Ids("SELECT ID FROM TAURI WHERE IDANIMAL = :ID", aID)) DeleteTaurRows(q, idTaur);
  q.Exec("DELETE FROM ANIMALE WHERE ID = :ID", aID);
  for (int idMedicament : medicamente) RecomputeStocMedicament(q.Transaction(), idMedicament);
}

std::string DeleteTaurMessage(const std::string& aError) {
  struct TConstraintMessage {
    const char* constraint;
    const char* message;
  };
  static const TConstraintMessage kMessages[] = {
      {"FK_INTRARIITEMS_MATERIAL_TAUR",
       "Operatie imposibila!\r\nAcest taur are intrari de material seminal!\r\nVerificati Fisa de depozit!"},
      {"FK_INVENTARITEMS_MS_TAURI",
       "Operatie imposibila!\r\nAcest taur are inventare de material seminal!\r\nVerificati Fisa de "
       "depozit!"},
      {"FK_IESIRIITEMS_MS_TAURI",
       "Operatie imposibila!\r\nAcest taur are iesiri de material seminal(monte)!\r\nVerificati Fisa de "
       "depozit!"},
      {"FK_MONTE_2", "Operatie imposibila!\r\nAcest taur are monte INREGISTRATE!"}};
  for (const auto& m : kMessages)
    if (aError.find(m.constraint) != std::string::npos) return m.message;
  return ServerErrorMessage(aError);
}

std::string DeleteRecordMessage(const std::string& aError) {
  if (aError.find("violation of FOREIGN KEY") != std::string::npos)
    return "Operatie imposibila!\r\nInregistrarea are legaturi cu alte inregistrari si nu poate fi "
           "stersa!\r\n\r\n"
           "Mesaj original returnat de server:\r\n\r\n" +
           aError;
  return "Operatie imposibila!\r\nMesaj original returnat de server:\r\n\r\n" + aError;
}

// Most references carry no foreign key in the farm database, so a delete
// would leave the rows that name the deleted one pointing at nothing: they
// are looked for first, and the delete fails as a foreign key would.
void RefuseWhenReferenced(TWorkQuery& q, const std::string& aTable, int aID) {
  for (const TSqlTableColumn& r : DeleteReferences(aTable))
    if (!q.Ids("SELECT FIRST 1 1 FROM " + r.table + " WHERE " + r.column + " = :ID", aID).empty())
      RaiseError(FormatMsg("violation of FOREIGN KEY: %S.%S references %S ID %D",
                           {r.table, r.column, aTable, std::to_string(aID)}));
}

// The checked delete by ID: refused while referenced, else the row with the
// rows that only serve it.
void DeleteByID(TWorkQuery& q, const std::string& aTable, int aID) {
  RefuseWhenReferenced(q, aTable, aID);
  for (const TSqlTableColumn& r : DeleteOwnedRows(aTable))
    q.Exec("DELETE FROM " + r.table + " WHERE " + r.column + " = :ID", aID);
  q.Exec("DELETE FROM " + aTable + " WHERE ID = :ID", aID);
}

// UPDATE of one row's soft-delete column in ibtrUpdate, committed here.
bool RunSoftDelete(TIB_Transaction& aUpdate, const std::string& aSQL, int aID,
                   const std::function<void(TIB_Query&)>& aBind) {
  return CommitOrShowError(
      aUpdate, [&](TWorkQuery& q) { q.Exec(aSQL, aID, aBind); }, ServerErrorMessage);
}

}  // namespace

TdmDeletes::TdmDeletes(TdmComponents& aComponents, TdmLookups& aLookups)
    : fC(aComponents), fLookups(aLookups) {}

// ============================================================================
// Deletes
// ============================================================================

bool TdmDeletes::DeleteRecord(const std::string& aTableName, int aID) {
  const std::string table = AllowedDeleteTable(aTableName);
  return CommitOrShowError(
      fC.ibtrDelete(), [&](TWorkQuery& q) { DeleteByID(q, table, aID); }, DeleteRecordMessage);
}

bool TdmDeletes::DeleteRecord(TIB_Transaction& workTran, const std::string& aTableName, int aID) {
  const std::string table = AllowedDeleteTable(aTableName);
  TWorkQuery q(workTran);
  DeleteByID(q, table, aID);
  return true;
}

bool TdmDeletes::DeleteTaur(TIB_Transaction* workTran, int aID) {
  const auto rows = [&](TWorkQuery& q) { DeleteTaurRows(q, aID); };
  if (!workTran) return CommitOrShowError(fC.ibtrDelete(), rows, DeleteTaurMessage);
  InSavepoint(*workTran, "BV_DELETE_TAUR", rows);
  return true;
}

bool TdmDeletes::DeleteAnimal(TIB_Transaction* workTran, int aID) {
  const auto rows = [&](TWorkQuery& q) { DeleteAnimalRows(q, aID); };
  if (!workTran) return CommitOrShowError(fC.ibtrDelete(), rows, ServerErrorMessage);
  InSavepoint(*workTran, "BV_DELETE_ANIMAL", rows);
  return true;
}

bool TdmDeletes::DeleteProprietar(int aID) {
  TIB_Transaction& tr = fC.ibtrDelete();
  return CommitOrShowError(
      tr,
      [&](TWorkQuery& q) {
        for (int idAnimal : q.Ids("SELECT ID FROM ANIMALE WHERE IDPROPRIETAR = :ID ORDER BY ID", aID))
          DeleteAnimal(&tr, idAnimal);
        // Rows of the owner that nothing else removes.
        q.Exec("DELETE FROM PROPRIETARI_DETAILS WHERE IDPROPRIETAR = :ID", aID);
        q.Exec("DELETE FROM OA_PROPRIETARI WHERE IDPROPRIETAR = :ID", aID);
        q.Exec("DELETE FROM PROPRIETARI WHERE ID = :ID", aID);
      },
      ServerErrorMessage);
}

// ============================================================================
// Soft delete and reactivation
// ============================================================================

bool TdmDeletes::InactiveRecordByDate(int aID, const std::string& aTableName, const std::string& aFieldName) {
  const TSqlTableColumn n = AllowedSoftDeleteColumn(aTableName, aFieldName, TSoftDeleteKind::Date);
  const TDateTime now = Now();
  return RunSoftDelete(fC.ibtrUpdate(),
                       FormatMsg("UPDATE %S SET %S = :%S WHERE ID = :ID", {n.table, n.column, n.column}), aID,
                       [&](TIB_Query& q) { q.ParamByName(n.column).SetAsDateTime(now); });
}

bool TdmDeletes::InactiveRecordByInteger(int aID, const std::string& aTableName,
                                         const std::string& aFieldName) {
  const TSqlTableColumn n = AllowedSoftDeleteColumn(aTableName, aFieldName, TSoftDeleteKind::Integer);
  return RunSoftDelete(fC.ibtrUpdate(),
                       FormatMsg("UPDATE %S SET %S = :%S WHERE ID = :ID", {n.table, n.column, n.column}), aID,
                       [&](TIB_Query& q) { q.ParamByName(n.column).SetAsInteger(0); });
}

bool TdmDeletes::ActivareRecordByDate(int aID, const std::string& aTableName, const std::string& aFieldName) {
  const TSqlTableColumn n = AllowedSoftDeleteColumn(aTableName, aFieldName, TSoftDeleteKind::Date);
  return RunSoftDelete(fC.ibtrUpdate(),
                       FormatMsg("UPDATE %S SET %S = NULL WHERE ID = :ID", {n.table, n.column}), aID,
                       nullptr);
}

bool TdmDeletes::ActivareRecordByInteger(int aID, const std::string& aTableName,
                                         const std::string& aFieldName) {
  const TSqlTableColumn n = AllowedSoftDeleteColumn(aTableName, aFieldName, TSoftDeleteKind::Integer);
  return RunSoftDelete(fC.ibtrUpdate(), FormatMsg("UPDATE %S SET %S = 1 WHERE ID = :ID", {n.table, n.column}),
                       aID, nullptr);
}

bool TdmDeletes::ActivareAnimal(int aID) {
  return RunSoftDelete(
      fC.ibtrUpdate(),
      "UPDATE ANIMALE SET DATASTERGERE = NULL, CAUZA_STERGERE = NULL, ISDIRTY = 1 WHERE ID = :ID", aID,
      nullptr);
}

// ============================================================================
// Breed and bull imports
// ============================================================================

int TdmDeletes::ImportRasa(TIB_Transaction& ibTran, const TRasaRecord& aRasa) {
  TRasaRecord found;
  fLookups.GetRasaBySimbol(ibTran, aRasa.SimbolRasa, found);
  if (found.ID >= 1) return found.ID;
  TIB_Query q;
  q.SetIB_Connection(ibTran.IB_Connection());
  q.SetIB_Transaction(&ibTran);
  q.SQL().SetText("SELECT *\nFROM RASE\nWHERE ID = -1");
  q.GeneratorLinks().Add("ID=RASE_GEN");
  q.Open();
  q.Insert();
  q.FieldByName("DENUMIRE").SetAsString(aRasa.Denumire);
  q.FieldByName("COD_RASA").SetAsString(aRasa.CodRasa);
  q.FieldByName("SIMBOL_RASA").SetAsString(aRasa.SimbolRasa);
  // The global identity is the writer's to give (the column is required).
  q.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
  const int id = q.FieldByName("ID").AsInteger();
  q.Post();
  return id;
}

int TdmDeletes::ImportUpdateTaur(TIB_Transaction& ibTran, const TTaurRecord& aTaur) {
  try {
    TIB_Query q;
    q.SetIB_Connection(ibTran.IB_Connection());
    q.SetIB_Transaction(&ibTran);

    // The bull's animal row.
    q.SQL().SetText("SELECT *\nFROM ANIMALE\nWHERE ID = :ID");
    q.GeneratorLinks().Clear();
    q.GeneratorLinks().Add("ID=ANIMALE_GEN");
    q.ParamByName("ID").SetAsInteger(aTaur.IDAnimal);
    q.Open();
    if (q.Eof()) {
      int idProprietar = -1;
      // A bull's animal row belongs to the generic owner; without it the row
      // would name an owner that does not exist.
      if (!fLookups.existProprietarGeneric(idProprietar, *ibTran.IB_Connection(), ibTran) || idProprietar < 1)
        RaiseError(
            "Proprietarul generic (PROPRIETAR_GENERIC_12345) nu exista in baza de date!\r\nTaurul nu a fost "
            "importat.");
      q.Insert();
      // Without an animal ID of its own the row keeps the generator's.
      if (aTaur.IDAnimal >= 1) q.FieldByName("ID").SetAsInteger(aTaur.IDAnimal);
      q.FieldByName("IDPROPRIETAR").SetAsInteger(idProprietar);
      q.FieldByName("TYPEOF").SetAsInteger(4);
      q.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    } else {
      q.Edit();
    }
    q.FieldByName("NUME").SetAsString(aTaur.Nume);
    q.FieldByName("COD_ANIMAL").SetAsString(aTaur.CodAnimal);
    q.FieldByName("MATRICOL").SetAsString(aTaur.Matricol);
    q.FieldByName("IDRASA1").SetAsInteger(aTaur.IDRASA1);
    q.FieldByName("PROCENT_RASA1").SetAsFloat(aTaur.PROCENT_RASA1);
    const struct {
      const char* id;
      const char* procent;
      int value;
      double share;
    } slots[] = {{"IDRASA2", "PROCENT_RASA2", aTaur.IDRASA2, aTaur.PROCENT_RASA2},
                 {"IDRASA3", "PROCENT_RASA3", aTaur.IDRASA3, aTaur.PROCENT_RASA3},
                 {"IDRASA4", "PROCENT_RASA4", aTaur.IDRASA4, aTaur.PROCENT_RASA4}};
    for (const auto& s : slots) {
      if (s.value < 1)
        q.FieldByName(s.id).Clear();
      else
        q.FieldByName(s.id).SetAsInteger(s.value);
      q.FieldByName(s.procent).SetAsFloat(s.share);
    }
    q.FieldByName("RASA_DENUMIRE").SetAsString(GetRasaAnimalString(q, ibTran));
    const int idAnimal = q.FieldByName("ID").AsInteger();
    q.Post();
    q.Close();

    // The bull row.
    q.SQL().SetText("SELECT *\nFROM TAURI\nWHERE ID = :ID");
    q.GeneratorLinks().Clear();
    q.GeneratorLinks().Add("ID=TAURI_GEN");
    q.ParamByName("ID").SetAsInteger(aTaur.IDTaur);
    q.Open();
    if (q.Eof()) {
      q.Insert();
      if (aTaur.IDTaur >= 1) q.FieldByName("ID").SetAsInteger(aTaur.IDTaur);
      q.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    } else {
      q.Edit();
    }
    q.FieldByName("IDANIMAL").SetAsInteger(idAnimal);
    q.FieldByName("OTHER_INFO").SetAsString("");
    q.FieldByName("RANK").SetAsInteger(0);
    const int idTaur = q.FieldByName("ID").AsInteger();
    q.Post();
    return idTaur;
  } catch (const EDuplicateCheckError&) {
    throw;
  } catch (const std::exception& e) {
    RaiseError(e.what());
  }
}

}  // namespace bovaris
