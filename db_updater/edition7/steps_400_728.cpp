// Steps 400 to 406 and 700 to 728: the animal's kind at each event, report
// procedures, owners per operator, planned treatments, the synchronisation
// indexes, associated bulls, culled animals, contracts, the operator on
// every event, time stamps on every table, the semen stock cards and the
// milk documents with the generic units.
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/text/types.h"
#include "db_updater/edition7/dm_main7.h"
#include "db_updater/edition7/step7.h"

namespace bovaris {

namespace {

using K = TSqlObjectKind;

// Left out of the tables created here, because step 724 is the one that brings these columns to
// the user tables.
const std::vector<std::string> kTimestamps = {"INSERT_TIMESTAMP", "UPDATE_TIMESTAMP"};
// Step 400 adds ISDIRTY_NEW to these tables and drops it again, and FillEventAnimalKinds saves and
// restores the flags over the same list. A table missing from it would lose its saved flags.
const char* const kFiveEvents[] = {"CALDURI", "AVORTURI", "INTARCARI", "MONTE", "FATARI"};

// The animal's kind at each event: a dam calving at 1000 days of age or more
// is a cow (1), younger a heifer (3); a mating on the day the animal became a
// heifer (DATA_TRECERE) is a heifer's (2). The rows' change flags are kept.
}  // namespace

// Expects TYPEOF_ANIMAL and ISDIRTY_NEW to exist on all five event tables, with that change
// already committed, as step 400 does. It works in three stages: save the change flags, write the
// kinds, put the flags back.
void FillEventAnimalKinds(TStep7& s) {
  // In an UPDATE the right-hand side reads the row as it was before the statement, so the copy
  // holds the old flag even if a trigger changes ISDIRTY during this very update.
  for (const char* t : kFiveEvents) s.Script(std::string("UPDATE ") + t + " SET ISDIRTY_NEW = ISDIRTY", false);
  struct Row {
    long long id;
    int kind;
  };
  // Reads a whole result into memory and lets go of the query before returning, so the updates
  // that follow don't run under an open cursor on the same table. aKind is called while the query
  // stands on the row, so it can read any column of it.
  auto collect = [&](const std::string& aSql, auto aKind) {
    std::unique_ptr<TUniQuery> q = CreateUniQuery(s.Transaction());
    q->SQL().SetText(aSql);
    q->Open();
    std::vector<Row> rows;
    for (; !q->Eof(); q->Next()) rows.push_back({q->FieldByName("ID").AsLargeInt(), aKind(*q)});
    return rows;
  };
  // A calving gets 3 when the age can't be worked out, because the birth date is missing or the
  // left join found no animal. At 999 days the result is also 3, at 1000 it is 1. The && binds
  // tighter than the ?:, so the NULL test guards the comparison.
  const std::vector<Row> calvings = collect(
      "SELECT F.ID, DATEDIFF(DAY FROM A.DATANASTERII TO F.DATAFATARII) AS DAYS FROM FATARI F "
      "LEFT JOIN ANIMALE A ON A.ID = F.IDANIMAL ORDER BY F.DATAFATARII",
      [](TUniQuery& q) { return !q.FieldByName("DAYS").IsNull() && q.FieldByName("DAYS").AsInteger() >= 1000 ? 1 : 3; });
  std::unique_ptr<TUniQuery> write = CreateUniQueryWithUpdate(s.Transaction());
  // Besides the kind, this writes 0 to both ISNEVIABIL columns, so existing calvings don't depend
  // on the columns' default.
  write->SQL().SetText("UPDATE FATARI SET TYPEOF_ANIMAL = :AKIND, ISNEVIABIL1 = 0, ISNEVIABIL2 = 0 WHERE ID = :AID");
  int count = 0;
  for (const Row& r : calvings) {
    write->ParamByName("AKIND").SetAsInteger(r.kind);
    write->ParamByName("AID").SetAsLargeInt(r.id);
    write->ExecSQL();
    // The message comes after every 500 rows written; a remainder below 500 is not reported. The
    // messages are processed after each row, so the program can respond during a long fill.
    if (++count % 500 == 0) s.Log("S-au procesat inca 500 fatari", true);
    s.Main7().base.ProcessMessages();
  }
  // Only an exact match of the two dates gives 2. A mating on another day, an animal without
  // DATA_TRECERE and a mating whose animal is missing all get 1; the value 3 doesn't occur for
  // matings.
  const std::vector<Row> matings = collect(
      "SELECT M.ID, IIF(A.DATA_TRECERE IS NOT NULL AND A.DATA_TRECERE = M.DATAMONTEI, 2, 1) AS KIND FROM MONTE M "
      "LEFT JOIN ANIMALE A ON A.ID = M.IDANIMAL",
      [](TUniQuery& q) { return q.FieldByName("KIND").AsInteger(); });
  // The writing query is used again with a new text. It has the same two parameter names, so the
  // loop below can fill it just as the calvings' loop does.
  write->SQL().SetText("UPDATE MONTE SET TYPEOF_ANIMAL = :AKIND WHERE ID = :AID");
  count = 0;
  for (const Row& r : matings) {
    write->ParamByName("AKIND").SetAsInteger(r.kind);
    write->ParamByName("AID").SetAsLargeInt(r.id);
    write->ExecSQL();
    if (++count % 500 == 0) s.Log("S-au procesat inca 500 monte", true);
    s.Main7().base.ProcessMessages();
  }
  // For these three tables no dates are looked at: all their existing rows are given kind 1.
  for (const char* t : {"CALDURI", "AVORTURI", "INTARCARI"})
    s.Script(std::string("UPDATE ") + t + " SET TYPEOF_ANIMAL = 1", false);
  // Has to stay last. Any change to ISDIRTY that the updates above caused is overwritten with the
  // saved value, so filling the new columns doesn't by itself mark the events as changed.
  for (const char* t : kFiveEvents) s.Script(std::string("UPDATE ") + t + " SET ISDIRTY = ISDIRTY_NEW", false);
}

namespace {

// ISDIRTY_NEW is only a helper: added here, used by FillEventAnimalKinds and dropped at the end.
// The other new columns stay.
void Step400(TStep7& s) {
  for (const char* t : kFiveEvents) s.Script(std::string("ALTER TABLE ") + t + " ADD ISDIRTY_NEW INTEGER");
  s.Script("ALTER TABLE FATARI ADD TYPEOF_ANIMAL INTEGER, ADD ISNEVIABIL1 INTEGER DEFAULT 0, "
           "ADD ISNEVIABIL2 INTEGER DEFAULT 0");
  for (const char* t : {"MONTE", "AVORTURI", "CALDURI", "INTARCARI"})
    s.Script(std::string("ALTER TABLE ") + t + " ADD TYPEOF_ANIMAL INTEGER");
  for (const char* p : {"GETEVENTSBYANIMAL", "RAP_STATISTICAL_FATARI", "GETFATAREINFO", "GET_INDICATORI_REPRODUCTIE"})
    s.FarmProcedure(p);
  // The new columns must be committed before the fill, because its updates name them.
  s.Commit();
  FillEventAnimalKinds(s);
  // Safe to drop only now, as the last statement of the fill still reads the column.
  for (const char* t : kFiveEvents) s.Update().DropColumnByTable(t, "ISDIRTY_NEW");
}

// Uses the same way of keeping the change flags as step 400, here on one table: ISDIRTY is copied,
// IS_INTARCAT is set to 0 for all animals, and the copy is written back before the helper column
// is dropped.
void Step402(TStep7& s) {
  s.Script("ALTER TABLE ANIMALE ADD ISDIRTY_NEW INTEGER, ADD IS_INTARCAT INTEGER");
  for (const char* t : {"INVENTAR_MATERIALSEMINAL", "INVENTAR_MEDICAMENTE", "INVENTAR_PRODUSE"})
    s.Script(std::string("ALTER TABLE ") + t + " ADD OTHER_INFO VARCHAR(2000)");
  s.Commit();
  s.Script("UPDATE ANIMALE SET ISDIRTY_NEW = ISDIRTY", false);
  s.Script("UPDATE ANIMALE SET IS_INTARCAT = 0", false);
  s.Script("UPDATE ANIMALE SET ISDIRTY = ISDIRTY_NEW", false);
  s.Update().DropColumnByTable("ANIMALE", "ISDIRTY_NEW");
  s.Script(TSqlScriptSet::FarmDatabase().Object(K::Procedure, "GET_TERMEN").text, false);
  s.Log("pas pregatire ok ...");
  for (const char* p : {"GETCANTITATELAPTE", "GETANIMALEDETAILSBYIMPUT", "GET_INDICATORI_REPRODUCTIE",
                        "RAP_ANIMALEGESTANTE"})
    s.FarmProcedure(p);
}

void Step404(TStep7& s) {
  s.Script("ALTER TABLE OPERATORI_AUTORIZATI ADD TYPEOF INTEGER DEFAULT 0 NOT NULL");
  s.Script(FarmTableWithout("OA_PROPRIETARI", kTimestamps));
  s.Farm(K::Constraint, "FK_OA_PROPRIETARI_OA");
  // With the constraint above, this ties each row of the table to an operator and to an owner.
  // Both come before the triggers, while the new table is still empty, so no existing row can
  // violate them.
  s.Farm(K::Constraint, "FK_OA_PROPRIETARI_P");
  s.Script("CREATE GENERATOR OA_PROPRIETARI_GEN");
  s.Script(SyncInsertTriggerText("OA_PROPRIETARI_1", "OA_PROPRIETARI"));
  s.Script(DirtyTriggerText("OA_PROPRIETARI_2", "OA_PROPRIETARI"));
  s.Script(KeyTriggerText("OA_PROPRIETARI_BI", "OA_PROPRIETARI", "OA_PROPRIETARI_GEN"));
  s.Update().CreateTriggerBeforeDelete_V1("OA_PROPRIETARI");
  s.Commit(true);
  // 0 is the value that the column comment below describes as full access, so no existing operator
  // becomes restricted through the upgrade.
  s.Script("UPDATE OPERATORI_AUTORIZATI SET TYPEOF = 0");
  s.Script("COMMENT ON COLUMN OPERATORI_AUTORIZATI.TYPEOF IS '0 - ACCES PROPRIETARII FULL\n"
           "1 - ACCES PROPRIETARI RESTRICTED'");
}

// The order follows what each object needs: the generator before the key trigger that draws from
// it, and the table before its constraints, index and triggers. As the table has just been
// created, the unique index can't meet duplicates.
void Step702(TStep7& s) {
  s.Script("CREATE GENERATOR ANIMALE_AFECTIUNI_TODO_GEN");
  s.Script(FarmTableWithout("ANIMALE_AFECTIUNI_TODO", kTimestamps));
  for (const char* fk : {"FK_ANIMALE_AFECTIUNI_TODO_A", "FK_ANIMALE_AFECTIUNI_TODO_AF", "FK_ANIMALE_AFECTIUNI_TODO_M",
                         "FK_ANIMALE_AFECTIUNI_TODO_T"})
    s.Farm(K::Constraint, fk);
  s.Farm(K::Index, "ANIMALE_AFECTIUNI_TODO_UNIQ");
  s.Script(SyncInsertTriggerText("ANIMALE_AFECTIUNI_TODO_1", "ANIMALE_AFECTIUNI_TODO"));
  s.Script(DirtyTriggerText("ANIMALE_AFECTIUNI_TODO_2", "ANIMALE_AFECTIUNI_TODO"));
  s.Script(KeyTriggerText("ANIMALE_AFECTIUNI_TODO_BI", "ANIMALE_AFECTIUNI_TODO", "ANIMALE_AFECTIUNI_TODO_GEN"));
  s.FarmProcedure("GETEVENTSAFECTIUNITRATAMENTE");
  s.FarmProcedure("GETEVENTS_RAPEL");
  s.Update().CreateTriggerBeforeDelete_V1("ANIMALE_AFECTIUNI_TODO");
}

// The synchronised table codes whose last index starts at the current version.
void SeedTablesIndexes(TdmMain& aMain) {
  // Runs as the afterRun of step 703, so it gets the main module instead of a TStep7 and opens its
  // own transactions on the source database. It can't share a transaction with the step's own
  // work.
  int version = 0;
  try {
    std::unique_ptr<TUniTransaction> read = CreateUniTransaction(&aMain.dbSource());
    version = GetCurrentVersion(read.get());
    // This transaction is only used for reading, so it is rolled back instead of committed, unless
    // GetCurrentVersion has already ended it.
    if (IsUniTransactionActive(read.get())) RollbackUniTransaction(read.get());
  } catch (...) {
    // If the version can't be read, no code is seeded and the caller sees no error. That avoids
    // storing 0 as the starting point.
    return;
  }
  std::unique_ptr<TUniTransaction> transaction = CreateUniTransaction(&aMain.dbSource());
  std::vector<int> codes;
  // Together the lists give 43 codes: 9 to 23, 30 to 41, 45, 46, 50, 52, 60 to 65, 70 to 74 and
  // 80. The numbers in between, such as 24 to 29 or 51, are left out and get no starting index
  // here.
  for (int c = 9; c <= 22; ++c) codes.push_back(c);
  for (int c : {30, 31, 32, 45, 46, 23}) codes.push_back(c);
  for (int c = 33; c <= 41; ++c) codes.push_back(c);
  for (int c : {50, 52}) codes.push_back(c);
  for (int c = 60; c <= 65; ++c) codes.push_back(c);
  for (int c = 70; c <= 74; ++c) codes.push_back(c);
  codes.push_back(80);
  // The version was read once before the loop, so all codes start from the same number.
  for (int code : codes) SetLastIndexByTypeOf(transaction.get(), version, code);
}

// Built in the same order as the table of step 702: generator, table, foreign keys, unique index,
// triggers. The procedure comes last, when the table it can read is complete.
void Step706(TStep7& s) {
  s.Script("CREATE GENERATOR TAURI_ASOCIATI_GEN");
  s.Script(FarmTableWithout("TAURI_ASOCIATI", kTimestamps));
  for (const char* fk : {"FK_TAURI_ASOCIATI_ANIMALE", "FK_TAURI_ASOCIATI_TAURI_1", "FK_TAURI_ASOCIATI_TAURI_2",
                         "FK_TAURI_ASOCIATI_TAURI_3"})
    s.Farm(K::Constraint, fk);
  s.Farm(K::Index, "TAURI_ASOCIATI_UNIQ");
  s.Script(SyncInsertTriggerText("TAURI_ASOCIATI_1", "TAURI_ASOCIATI"));
  s.Script(DirtyTriggerText("TAURI_ASOCIATI_2", "TAURI_ASOCIATI"));
  s.Script(KeyTriggerText("TAURI_ASOCIATI_BI", "TAURI_ASOCIATI", "TAURI_ASOCIATI_GEN"));
  s.Script(TriggerBeforeDeleteText("TAURI_ASOCIATI"));
  s.FarmProcedure("GETTAURIASOCIATIBYANIMAL");
}

void Step710(TStep7& s) {
  s.Script("ALTER TABLE ANIMALE ADD ISREFORMA INTEGER DEFAULT 0");
  s.FarmProcedure("GETANIMALEDETAILSBYIMPUT");
  // Commits ISREFORMA before the report procedures are replaced, so they are compiled against a
  // table that already has the column.
  s.Commit();
  for (const char* p : {"RAP_CONTROLGESTATIE", "RAP_MULTIEVENT", "RAP_SP_DETALIAT", "RAP_DAYS_LACTATIE",
                        "RAP_ANIMALE_REFORMA"})
    s.FarmProcedure(p);
  s.Commit();
  // Gives the existing animals an explicit 0, so a comparison with ISREFORMA doesn't come up
  // against NULL for them.
  s.Script("UPDATE ANIMALE SET ISREFORMA = 0");
}

void Step714(TStep7& s) {
  // The value without VAT is one of the database's own PSQL functions.
  s.Farm(K::Function, "COMPUTEPRETFARATVA");
  s.Script(FarmTableWithout("CONTRACTE", kTimestamps));
  s.Script(FarmTableWithout("CONTRACTE_FACTURI", kTimestamps));
  s.Script(FarmTableWithout("INFO_CLIENT", kTimestamps));
  s.Farm(K::Comment, "CONTRACTE.TYPEOF");
  // The two foreign keys follow only after all three tables have been created, so both ends of
  // each reference are there.
  s.Farm(K::Constraint, "FK_CF_CF");
  s.Farm(K::Constraint, "FK_CF_C");
}

void Step722(TStep7& s) {
  // Picks the operator with the lowest ID, the same choice that step 331 made for LACTATIEDETAILS.
  const std::string first = s.Scalar("SELECT FIRST 1 ID FROM OPERATORI_AUTORIZATI ORDER BY ID");
  // Scalar gives text, which is empty when there are no operators; then 0 is passed on. A result
  // of "3" becomes 3. The test is needed because std::stoi throws on empty text.
  const int id = first.empty() ? 0 : std::stoi(first);
  int n = 0;
  for (const char* t : {"AVORTURI", "CALDURI", "CANTARIRI", "FATARI", "INFOLIBERE", "INTARCARI", "LACTATIEDETAILS",
                        "MONTE"}) {
    // The same operator id is handed over for each table, and the step logs after each one, for
    // example "pas 1 (table AVORTURI) ok ...". After a failure the log shows the last table that
    // was finished.
    s.Update().ChangeIDOPERATOR_ON_TABLE(t, id);
    s.Log("pas " + std::to_string(++n) + " (table " + t + ") ok ...");
  }
}

void Step724(TStep7& s) {
  // The list is read once and used by all three loops, so each of them works on the same tables in
  // the same order.
  const std::vector<std::string> tables = s.UserTables();
  for (const std::string& t : tables) {
    // The count comes back as text, so it is compared with "1". A table without IDGLOBAL gives "0"
    // and is skipped by this loop only; it still gets the time stamp columns and triggers below.
    if (s.Scalar("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" + t +
                 "' AND RDB$FIELD_NAME = 'IDGLOBAL'") != "1")
      continue;
    s.Log("Modificare IDGLOBAL on table " + t + "...");
    s.Update().ChangeIDGLOBAL_AS_NOT_NULL_ON_TABLE(t);
  }
  for (const std::string& t : tables) {
    s.Log("Creare coloana INSERT_TIMESTAMP on table " + t + "...");
    s.Update().CreateColumn_INSERT_TIMESTAMP_ByTable(t);
    s.Log("Creare coloana UPDATE_TIMESTAMP on table " + t + "...");
    s.Update().CreateColumn_UPDATE_TIMESTAMP_ByTable(t);
  }
  s.Script("ALTER TABLE INTRARIITEMS_MATERIALSEMINAL ADD PRET_ACHIZITIE NUMERIC(15,2)");
  s.Script("ALTER TABLE INVENTARITEMS_MATERIALSEMINAL ADD PRET_ACHIZITIE NUMERIC(15,2)");
  // The time stamp columns are committed before the triggers are created, because the trigger
  // bodies refer to them. This is why the columns and the triggers are handled in two separate
  // loops.
  s.Commit();
  for (const std::string& t : tables) {
    s.Log("Creare trigger IT on table " + t + "...");
    s.Update().CreateTriggerBeforeInsertTimestamp_V1(t);
    s.Log("Creare trigger UT on table " + t + "...");
    s.Update().CreateTriggerBeforeUpdateTimestamp_V1(t);
  }
}

// Builds the stock tables in layers: helper procedures and the exception, then the stock table,
// then the documents and their items, then the recomputing procedures. The order matters because
// Firebird checks the names in a procedure or trigger body when it is created.
void Step726(TStep7& s) {
  s.FarmProcedure("GET_ZERO_OVER_NULL_INTEGER");
  s.FarmProcedure("INSERTUPDATE_STOCURI_TAUR");
  s.Farm(K::Exception, "INVALID_REMAIN_STACK_MS");
  s.Script("CREATE GENERATOR STACK_MATERIAL_SEMINAL_GEN");
  s.Script(FarmTableWithout("STACK_MATERIAL_SEMINAL", kTimestamps));
  s.Farm(K::Constraint, "FK_SMS_TAURI");
  s.Script(KeyTriggerText("STACK_MATERIAL_SEMINAL_BI", "STACK_MATERIAL_SEMINAL", "STACK_MATERIAL_SEMINAL_GEN"));
  for (const char* p : {"CONSUME_STACK_MS", "GET_DETALII_DOCUMENT_FD_MS", "GET_DETALII_ACHIZITIE_FD_MS"})
    s.FarmProcedure(p);
  s.Script("CREATE GENERATOR FD_MATERIALSEMINAL_GEN");
  s.Script(FarmTableWithout("FD_MATERIALSEMINAL", kTimestamps));
  s.Farm(K::Constraint, "FK_FDMS_TAURI");
  s.Script(KeyTriggerText("FD_MATERIALSEMINAL_BI", "FD_MATERIALSEMINAL", "FD_MATERIALSEMINAL_GEN"));
  s.Script("CREATE GENERATOR FD_MATERIALSEMINAL_ITEMS_GEN");
  s.Script(FarmTableWithout("FD_MATERIALSEMINAL_ITEMS", kTimestamps));
  // Ties the items to their document, so FD_MATERIALSEMINAL has to be created before this table.
  s.Farm(K::Constraint, "FK_FDMSI_FDMS");
  s.Farm(K::Constraint, "FK_FDMSI_TAURI");
  s.Script(KeyTriggerText("FD_MATERIALSEMINAL_ITEMS_BI", "FD_MATERIALSEMINAL_ITEMS", "FD_MATERIALSEMINAL_ITEMS_GEN"));
  s.Farm(K::Comment, "FD_MATERIALSEMINAL_ITEMS.TYPEOF");
  for (const char* p : {"RECOMPUTE_STACK_MS", "INSERT_FD_MS_ITEMS", "RECOMPUTE_FD_MS", "SET_FD_MS_DIRTY"})
    s.FarmProcedure(p);
  // The triggers come last, so nothing fires on the semen and mating tables before the objects
  // built above are in place. INVENTAR_MATERIALSEMINAL_AU was already installed by step 353 and is
  // put in again here.
  for (const char* t : {"IMS_AI_DIRTY_FISA", "IMS_AU_DIRTY_FISA", "IMS_BD_DIRTY_FISA", "INV_MS_AI_DIRTY_FISA",
                        "INVENTAR_MATERIALSEMINAL_AU", "INV_MS_BD_DIRTY_FISA", "MONTE_AI_DIRTY_FISA",
                        "MONTE_AU_DIRTY_FISA", "MONTE_BD_DIRTY_FISA", "TAURI_AI"})
    s.FarmTrigger(t);
}

}  // namespace

// The generic kilogram and litre rows of the units.
void GenericUnit(TStep7& s, const std::string& aUnit, const std::string& aIdGlobal) {
  // Both sides are put in upper case, so a unit stored as "KG" or "kg" is found for "Kg" instead
  // of being added a second time. Only the first match is looked at.
  std::unique_ptr<TUniQuery> q = CreateUniQuery(s.Transaction());
  q->SQL().SetText("SELECT FIRST 1 ID, IDGLOBAL FROM UNITATIMASURA WHERE UPPER(UNITATE) = UPPER(:AUNIT)");
  q->ParamByName("AUNIT").SetAsString(aUnit);
  q->Open();
  // The values are copied into strings before the query is closed, as the fields can't be relied
  // on afterwards.
  const bool found = !q->IsEmpty();
  const std::string id = found ? q->FieldByName("ID").AsString() : "";
  const std::string idglobal = found ? q->FieldByName("IDGLOBAL").AsString() : "";
  q->Close();
  // There are three outcomes: a missing unit is inserted, one with another IDGLOBAL is renamed and
  // given the generic one, and one that already has it is left alone. A second run therefore
  // writes nothing. The texts are pasted between quotes, so neither argument may contain an
  // apostrophe.
  if (!found)
    s.Script("INSERT INTO UNITATIMASURA (ID, REC_VERSION, ISDIRTY, UNITATE, IDGLOBAL) VALUES (0, 0, 1, '" + aUnit +
                 "', '" + aIdGlobal + "')",
             false);
  else if (idglobal != aIdGlobal)
    s.Script("UPDATE UNITATIMASURA SET ISDIRTY = 1, UNITATE = '" + aUnit + "', IDGLOBAL = '" + aIdGlobal +
                 "' WHERE ID = " + id,
             false);
}

namespace {

// The old constraint on INVENTAR_PRODUSE is dropped before its replacement is created.
// DOCUMENTE_LAPTE is taken from the scripts as a whole, unlike the earlier tables, which had
// columns left out.
void Step728(TStep7& s) {
  s.Script("ALTER TABLE PRODUSE ADD RATIE NUMERIC(7,2), ADD STOC_WARNING INTEGER, ADD STOC_OPTIM INTEGER");
  s.Script("ALTER TABLE INVENTAR_PRODUSE DROP CONSTRAINT FK_IP_USERS");
  s.Farm(K::Constraint, "FK_INVENTAR_PRODUSE_O");
  s.Script("CREATE GENERATOR DOCUMENTE_LAPTE_GEN");
  s.Farm(K::Table, "DOCUMENTE_LAPTE");
  s.FarmTrigger("DOCUMENTE_LAPTE_BI");
  s.FarmTrigger("DOCUMENTE_LAPTE_BU");
  s.FarmTrigger("UM_BU_VALIDATE");
  s.FarmTrigger("UM_BD_VALIDATE");
  // If the database holds a unit "kg" with another IDGLOBAL, this call turns it into "Kg" with the
  // generic id and keeps its ID, so rows that refer to it stay valid.
  GenericUnit(s, "Kg", "UM_KG_GENERIC_12345");
  GenericUnit(s, "L", "UM_LITRU_GENERIC_12345");
}

}  // namespace

void AddSteps400To728(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain) {
  auto add = [&](int aVersion, std::function<void(TStep7&)> aWork) { AddStep7(aSteps, aMain, aVersion, aWork); };
  // Registers a step that only replaces procedures, in the order of the list. The inner lambda
  // copies the names, because the step runs after this function and its arguments are gone; the
  // pointers stay valid as they point to string literals.
  auto procedures = [&](int aVersion, std::vector<const char*> aNames) {
    add(aVersion, [aNames](TStep7& s) {
      for (const char* p : aNames) s.FarmProcedure(p);
    });
  };
  add(400, Step400);
  add(401, [](TStep7& s) {
    s.Script("CREATE GENERATOR INTERNAL_SEMAFOARE_GEN");
    s.Script(FarmTableWithout("INTERNAL_SEMAFOARE", kTimestamps));
    s.Script(KeyTriggerText("INTERNAL_SEMAFOARE_BI0", "INTERNAL_SEMAFOARE", "INTERNAL_SEMAFOARE_GEN"));
    for (const char* p : {"GETANIMALELACTATIEBYPROPRIETAR", "GETEVENTLASTBYANIMAL", "GETLASTEVENTMONTABYANIMAL",
                          "ISANIMALGESTANT", "RAP_FATARI", "RAP_INTARCARI", "RAP_INTRODUCERE_MATERNITATE",
                          "RAP_MONTE_FECUNDE", "RAP_STATISTICAL_EAD", "RAP_STATISTICAL_EVENIMENTE"})
      s.FarmProcedure(p);
  });
  // The columns and the helper procedure of Step402 are committed before the reports are replaced,
  // so the reports are compiled against the finished structure.
  add(402, [](TStep7& s) {
    Step402(s);
    s.Commit();
    for (const char* p :
         {"RAP_ANIMALEINTARCATE", "RAP_ANOESTRUS_CALDURI", "RAP_ANOESTRUS_FATARE", "RAP_ANOESTRUS_MONTA",
          "RAP_CALVING_INTERVAL", "RAP_CONTROLGESTATIE", "RAP_DAYS_LACTATIE", "RAP_DCFI", "RAP_DCSI",
          "RAP_DOCUMENT_FATARI", "RAP_FATARI", "RAP_INTARCARI", "RAP_INTARCARI", "RAP_INTRODUCERE_MATERNITATE",
          "RAP_MEDICAMENTE", "RAP_MONTE_FECUNDE", "RAP_MONTE_REPETATE", "RAP_MULTIEVENT", "RAP_SP_DETALIAT",
          "RAP_SP_MULTIFATARE", "RAP_STATISTICAL_AVORTURI", "RAP_STATISTICAL_EAD", "RAP_STATISTICAL_EVENIMENTE",
          "RAP_STATISTICAL_FATARI", "RAP_STATISTICAL_MONTE", "RAP_STRUCTURA_CATEGORIIVARSTA", "RAP_TRATAMENTE",
          "RAP_VARSTAPRIMEIMONTE", "RAP_VERIFICARECONTROLGESTATIE", "RAP_INTARCARI_VITEL"})
      s.FarmProcedure(p);
  });
  procedures(403, {"GETEVENTSAFECTIUNITRATAMENTE", "RAP_MEDICAMENTE", "RAP_TRATAMENTE"});
  add(404, Step404);
  procedures(405, {"RAP_TRATAMENTE"});
  procedures(406, {"ISINTERVAL_OK", "RAP_FATARI"});
  // Changes nothing; it carries the numbering from 406 over to the 700s.
  add(700, [](TStep7&) {});
  procedures(701, {"RAP_INTARCARI"});
  add(702, Step702);
  add(703, [](TStep7& s) {
    s.Script("CREATE GENERATOR TABLES_INDEXES_GEN");
    s.Script(FarmTableWithout("TABLES_INDEXES", kTimestamps));
    s.Script(KeyTriggerText("TABLES_INDEXES_BI0", "TABLES_INDEXES", "TABLES_INDEXES_GEN"));
  });
  // back() is the step just added, so this line must directly follow the registration of 703. The
  // seeding is attached as afterRun because it needs TABLES_INDEXES, which the step itself
  // creates.
  aSteps.back().afterRun = SeedTablesIndexes;
  procedures(704, {"GETAFECTIUNIBYIDANIMAL"});
  add(705, [](TStep7& s) {
    s.Script("CREATE GENERATOR SEND_EMAILS_GEN");
    s.Script(FarmTableWithout("SEND_EMAILS", kTimestamps));
    s.Script(KeyTriggerText("SEND_EMAILS_BI", "SEND_EMAILS", "SEND_EMAILS_GEN"));
  });
  add(706, Step706);
  procedures(707, {"GETALLANCESTORS", "RAP_DCSI"});
  procedures(708, {"GETTAURI_BYANIMAL"});
  procedures(709, {"GETALLANCESTORS"});
  add(710, Step710);
  procedures(711, {"RAP_STATISTICAL_EAD_L"});
  procedures(712, {"RAP_DCSI"});
  procedures(713, {"RAP_INTARCARI"});
  add(714, Step714);
  add(715, [](TStep7& s) {
    // First a body of one empty row with the final parameters.
    const std::string text = TSqlScriptSet::FarmDatabase().Object(K::Procedure, "GETALLANCESTORS").text;
    // Looks for a line that holds only AS, which separates the header with its parameters from the
    // body. The script must use plain line feeds, otherwise nothing is found and the step stops
    // with an error before the procedure is touched.
    const std::size_t as = text.find("\nAS\n");
    if (as == std::string::npos) RaiseError("GETALLANCESTORS fara AS");
    s.Script(text.substr(0, as) + "\nAS\nBEGIN\n  SUSPEND;\nEND");
    // The new parameters are committed before the full body is put in, so the procedures created
    // after it are compiled against the final list of parameters.
    s.Commit();
    s.FarmProcedure("GETALLANCESTORS");
    s.FarmProcedure("GET_CONSANGVINIZARE_STATUS");
    s.FarmProcedure("RAP_CONSANGVINIZARE");
  });
  // Applies to step 715, the last one added at this point. Another registration placed in between
  // would move the flag to the wrong step.
  aSteps.back().reconnectBefore = true;
  add(716, [](TStep7& s) {
    s.Script("CREATE GENERATOR CRITICAL_ERRORS_GEN");
    s.Script(FarmTableWithout("CRITICAL_ERRORS", kTimestamps));
    s.Script(KeyTriggerText("CRITICAL_ERRORS_BI0", "CRITICAL_ERRORS", "CRITICAL_ERRORS_GEN"));
  });
  add(717, [](TStep7& s) {
    BreedRow(s, "1049, 'Bivol Romanesc', 'Bivol_R', 'Bivol_R', 0, NULL, 1, '2022_Bivol_Romanesc', 0, 0, NULL");
  });
  procedures(718, {"RAP_DAYS_LACTATIE"});
  procedures(719, {"RAP_DCSI"});
  procedures(720, {"RAP_DCSI", "RAP_CONTROLGESTATIE", "GETCATEGORIEVARSTA", "RAP_MONTE_REPETATE", "RAP_MULTIEVENT",
                   "GETEVENTSBYANIMAL", "RAP_STATISTICAL_AVORTURI", "RAP_STATISTICAL_MONTE", "RAP_STATISTICAL_FATARI",
                   "GETANIMALELACTATIEBYPROPRIETAR", "GETEVENTLASTBYANIMAL", "GETLASTEVENTMONTABYANIMAL",
                   "ISANIMALGESTANT", "RAP_ANIMALE_REFORMA", "RAP_FATARI", "RAP_INTARCARI",
                   "RAP_INTRODUCERE_MATERNITATE", "RAP_MONTE_FECUNDE", "RAP_STATISTICAL_EAD", "RAP_STATISTICAL_EAD_L",
                   "RAP_STATISTICAL_EVENIMENTE"});
  procedures(721, {"UPDATE_MATRICOL_ON_4_CHARS"});
  add(722, Step722);
  procedures(723, {"RECOMPUTE_CANTITATE_LACTATIE"});
  add(724, Step724);
  // Takes back for this one table the NOT NULL that step 724 puts on each IDGLOBAL column, so it
  // has to run after that step.
  add(725, [](TStep7& s) { s.Update().ChangeIDGLOBAL_AS_NULL_ON_TABLE("TEMP_TABLE"); });
  add(726, Step726);
  procedures(727, {"RECOMPUTE_FD_MS"});
  add(728, Step728);
}

}  // namespace bovaris
