// Steps 357 to 379: breeds, synchronised options, afflictions with their
// treatments as rows of one table and medicine lots, roles, documents,
// harem lots and the event date check.
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/text/types.h"
#include "db_updater/edition7/dm_main7.h"
#include "db_updater/edition7/step7.h"

namespace bovaris {

namespace {

using K = TSqlObjectKind;

// The columns FarmTableWithout leaves out of the tables created here. At these versions the tables
// don't have them yet; step 724 adds both columns to the user tables later.
const std::vector<std::string> kTimestamps = {"INSERT_TIMESTAMP", "UPDATE_TIMESTAMP"};

// The new columns and both triggers are committed before the data is touched, since Firebird lets
// ordinary statements use a new column only once the change of structure is committed.
void Step359(TStep7& s) {
  s.Script("ALTER TABLE OPTIONS ADD ISSYNC INTEGER, ADD ISDIRTY INTEGER, ADD REC_VERSION INTEGER");
  s.FarmTrigger("OPTIONS_1");
  s.FarmTrigger("OPTIONS_2");
  s.Commit(true);
  // Resets every option first, and the next statement then raises ISSYNC for the listed tags only.
  // In the opposite order this statement would wipe out the ones just set.
  s.Script("UPDATE OPTIONS SET ISSYNC = 0, REC_VERSION = 0, ISDIRTY = 1", false);
  // The synchronised option tags (the list's items, split at the commas).
  s.Script(
      "UPDATE OPTIONS SET ISSYNC = 1 WHERE OPTIONTAG IN (10012, 10013, 10008, 10020, 10105, 10052, 10006, 10016, "
      "10106, 10014, 10026, 10212, 10028, 10031, 10034, 1007220000)",
      false);
}

// Folds the separate treatments table into the afflictions: IDPARENT links a treatment row to its
// affliction, and TYPEOF tells the two apart, 21 for an affliction and 22 for a treatment.
// Medications move from IDAAT, which points at a treatment, to IDAA, which points at an affliction
// row. The numbered parts can't be reordered, because parts 2 to 5 read the table and the column
// that part 7 drops.
void Step360(TStep7& s) {
  // 1.
  s.Script("ALTER TABLE ANIMALE_AFECTIUNI_TMED ADD IDAA INTEGER");
  s.Script("ALTER TABLE MEDICAMENTE ADD DAYS_AFFECTING_MEAT INTEGER");
  s.Script("ALTER TABLE ANIMALE_AFECTIUNI ADD IDPARENT INTEGER, ADD TYPEOF INTEGER");
  s.FarmProcedure("GETEVENTSAFECTIUNITRATAMENTE");
  s.Commit();
  // 2. and 3.: every treatment on another day than its affliction becomes a row of its own.
  s.Script("UPDATE ANIMALE_AFECTIUNI SET TYPEOF = 21");
  {
    // All rows present got TYPEOF 21 before this block, so the 22 given to the inserted rows
    // stays. For affliction 5 of 1 May with treatments on 1 May and 3 May, only the second becomes
    // a new row, with IDPARENT 5; the first is covered by the affliction row itself.
    std::unique_ptr<TUniQuery> rows = CreateUniQuery(s.Transaction());
    // IS DISTINCT FROM also compares NULLs: a treatment without a date differs from a dated
    // affliction, while two missing dates count as equal. The inner join leaves out treatments
    // whose affliction no longer exists.
    rows->SQL().SetText(
        "SELECT T.ID FROM ANIMALE_AFECTIUNI_TRAT T INNER JOIN ANIMALE_AFECTIUNI A ON A.ID = T.IDANIMALE_AFECTIUNE "
        "WHERE T.DATAEVENT IS DISTINCT FROM A.DATAEVENT ORDER BY T.ID");
    rows->Open();
    std::vector<long long> ids;
    for (; !rows->Eof(); rows->Next()) ids.push_back(rows->FieldByName("ID").AsLargeInt());
    rows->Close();
    int count = 0;
    for (long long id : ids) {
      // The animal and the affliction come from the parent row; the date, the notes and the
      // synchronisation columns come from the treatment, so the new row carries on the treatment's
      // IDGLOBAL.
      s.Script(
          "INSERT INTO ANIMALE_AFECTIUNI (ID, IDANIMAL, IDAFECTIUNE, DATAEVENT, OTHER_INFO, ISDIRTY, IDGLOBAL, "
          "REC_VERSION, IDPARENT, TYPEOF) SELECT 0, A.IDANIMAL, A.IDAFECTIUNE, T.DATAEVENT, T.OTHER_INFO, T.ISDIRTY, "
          "T.IDGLOBAL, T.REC_VERSION, A.ID, 22 FROM ANIMALE_AFECTIUNI_TRAT T INNER JOIN ANIMALE_AFECTIUNI A "
          "ON A.ID = T.IDANIMALE_AFECTIUNE WHERE T.ID = " + std::to_string(id),
          false);
      // The count is raised before the test, so the message comes after rows 100, 200 and so on.
      // With 250 rows it appears twice and the last 50 pass without one.
      if (++count % 100 == 0) s.Log("S-au procesat inca 100 linii din tabela ANIMALE_AFECTIUNI_TRAT.", true);
    }
  }
  s.Log("pas 5 ok ...");
  // 4. and 5.: each medication belongs to the affliction row of its treatment's day.
  s.Script(
      "UPDATE ANIMALE_AFECTIUNI_TMED M SET M.IDAA = (SELECT FIRST 1 A.ID FROM ANIMALE_AFECTIUNI A "
      "INNER JOIN ANIMALE_AFECTIUNI_TRAT T ON T.ID = M.IDAAT "
      "INNER JOIN ANIMALE_AFECTIUNI P ON P.ID = T.IDANIMALE_AFECTIUNE "
      "WHERE A.IDANIMAL = P.IDANIMAL AND A.DATAEVENT = T.DATAEVENT)");
  // Catches the medications for which the statement above found no row on the treatment's day,
  // such as those of a treatment without a date, since = never matches NULL. They go to the
  // original affliction. This has to come before IDAA is made NOT NULL.
  s.Script(
      "UPDATE ANIMALE_AFECTIUNI_TMED M SET M.IDAA = (SELECT T.IDANIMALE_AFECTIUNE FROM ANIMALE_AFECTIUNI_TRAT T "
      "WHERE T.ID = M.IDAAT) WHERE M.IDAA IS NULL");
  // 6.
  s.Update().ChangeFieldTypeNotNull("ANIMALE_AFECTIUNI_TMED", "IDAA", true);
  // Counting starts at 2 because the key keeps the first place. IDPARENT becomes column 2,
  // IDANIMAL 3, and so on up to REC_VERSION at 10. Going upwards, a later move doesn't disturb the
  // places already given.
  int position = 2;
  for (const char* column : {"IDPARENT", "IDANIMAL", "IDAFECTIUNE", "TYPEOF", "DATAEVENT", "OTHER_INFO", "ISDIRTY",
                             "IDGLOBAL", "REC_VERSION"})
    s.Update().ChangeColumnPositionByTable("ANIMALE_AFECTIUNI", column, position++);
  s.Commit(true);
  // 7.
  s.Script(
      "CREATE OR ALTER PROCEDURE GETFACTURA (AIDFACTURA INTEGER) RETURNS (NRCRT INTEGER, ARTICOL VARCHAR(200), "
      "UM VARCHAR(20), CANTITATE NUMERIC(15,3), PRETUNITAR NUMERIC(15,2), VALOARE NUMERIC(15,2)) AS BEGIN END");
  // GETFACTURA has just been given an empty body, so it no longer refers to IDAAT and the column
  // can go. The next statement brings back the full body, which must not use
  // ANIMALE_AFECTIUNI_TRAT, as that table is dropped right after it.
  s.Script("ALTER TABLE ANIMALE_AFECTIUNI_TMED DROP IDAAT");
  s.FarmProcedure("GETFACTURA");
  s.Script("DROP TABLE ANIMALE_AFECTIUNI_TRAT");
  // The same numbering for the medications, from IDAA at 2 to REC_VERSION at 12. It runs after
  // IDAAT is gone, so the dropped column takes up no place.
  position = 2;
  for (const char* column : {"IDAA", "IDANIMAL", "IDTRATAMENT", "IDMEDICAMENT", "CANTITATE", "PRETVANZARE",
                             "MODADMINISTRARE", "PROCENTSOLUTIE", "ISDIRTY", "IDGLOBAL", "REC_VERSION"})
    s.Update().ChangeColumnPositionByTable("ANIMALE_AFECTIUNI_TMED", column, position++);
  s.Commit(true);
  // 8.
  s.Farm(K::Constraint, "UNQ_ANIMALE_AFECTIUNI_1");
  s.FarmProcedure("GETAFECTIUNIBYIDANIMAL");
  s.FarmProcedure("RAP_TRATAMENTE");
  s.Script("ALTER TABLE INTRARIITEMS_MEDICAMENTE ADD LOT VARCHAR(20), ADD DATAEXPIRARE DATE");
  // 9. the medicine lots.
  s.Script("CREATE GENERATOR IESIRIITEMS_MEDICAMENTE_LOT_GEN");
  s.Script(FarmTableWithout("IESIRIITEMS_MEDICAMENTE_LOT", kTimestamps));
  s.Farm(K::Constraint, "FK_II_MEDICAMENTE_LOT_1");
  // This key and the matching one for the inventory items are written out here. Step 362 drops
  // both and creates them again from the database scripts under the same names.
  s.Script(
      "ALTER TABLE IESIRIITEMS_MEDICAMENTE_LOT ADD CONSTRAINT FK_II_MEDICAMENTE_LOT_2 FOREIGN KEY (IDIESIRE_ITEM) "
      "REFERENCES IESIRIITEMS_MEDICAMENTE (ID)");
  s.FarmTrigger("IESIRIITEMS_MEDICAMENTE_LOT_BI");
  s.Script("CREATE GENERATOR INVITEMS_MEDICAMENTE_LOT_GEN");
  s.Script(FarmTableWithout("INVENTARITEMS_MEDICAMENTE_LOT", kTimestamps));
  s.Farm(K::Constraint, "FK_INVI_MEDICAMENTE_LOT_1");
  s.Script(
      "ALTER TABLE INVENTARITEMS_MEDICAMENTE_LOT ADD CONSTRAINT FK_INVI_MEDICAMENTE_LOT_2 FOREIGN KEY (IDINV_ITEM) "
      "REFERENCES INVENTARITEMS_MEDICAMENTE (ID)");
  s.FarmTrigger("INVITEMS_MEDICAMENTE_LOT_BI");
  for (const char* p : {"INSERT_II_M_LOT", "INSERT_INVI_M_LOT", "GETINTRARIITEMS_BYMEDICAMENT", "GETII_MEDICAMENTE_RAMAS",
                        "RECOMPUTE_MEDICAMENTE_IESIRI", "RAP_MEDICAMENTE"})
    s.FarmProcedure(p);
  // 10.
  s.Script("UPDATE ANIMALE_AFECTIUNI_TMED SET ISDIRTY = 1");
  // With the line above, this marks all medications and afflictions as changed, so it also
  // overrides the ISDIRTY values copied from the treatments in part 3.
  s.Script("UPDATE ANIMALE_AFECTIUNI SET ISDIRTY = 1");
}

void Step361(TStep7& s) {
  s.Script("CREATE GENERATOR LOT_OPERATIONS_ANIMALE_GEN");
  s.Script(FarmTableWithout("LOT_OPERATIONS_ANIMALE", kTimestamps));
  s.Script(KeyTriggerText("LOT_OPERATIONS_ANIMALE_BI", "LOT_OPERATIONS_ANIMALE", "LOT_OPERATIONS_ANIMALE_GEN"));
  s.Farm(K::Constraint, "FK_LOT_OPERATIONS_ANIMALE_2");
  s.Script("CREATE GENERATOR LOT_OPERATIONS_LOG_GEN");
  s.Script(FarmTableWithout("LOT_OPERATIONS_LOG", kTimestamps));
  s.Script(KeyTriggerText("LOT_OPERATIONS_LOG_BI", "LOT_OPERATIONS_LOG", "LOT_OPERATIONS_LOG_GEN"));
  s.Script("ALTER TABLE OPERATORI_AUTORIZATI ADD IDROLE INTEGER");
  // The column must be committed before the update below can fill it. That update gives role 2 to
  // every operator present.
  s.Commit();
  s.Farm(K::Comment, "OPERATORI_AUTORIZATI.IDROLE");
  s.Script("UPDATE OPERATORI_AUTORIZATI SET IDROLE = 2");
}

// Replaces the two lot keys with the versions from the scripts. The old and new constraints share
// their names, so the drops are committed before the names are used again.
void Step362(TStep7& s) {
  s.Update().DropForeignKey("IESIRIITEMS_MEDICAMENTE_LOT", "FK_II_MEDICAMENTE_LOT_2");
  s.Update().DropForeignKey("INVENTARITEMS_MEDICAMENTE_LOT", "FK_INVI_MEDICAMENTE_LOT_2");
  s.Commit();
  s.Farm(K::Constraint, "FK_II_MEDICAMENTE_LOT_2");
  s.Farm(K::Constraint, "FK_INVI_MEDICAMENTE_LOT_2");
}

void Step364(TStep7& s) {
  s.Script("ALTER TABLE MONTE ADD DOCUMENT_SERIE VARCHAR(10)");
  s.Script("ALTER TABLE MONTE ADD DOCUMENT_NUMBER INTEGER");
  s.Script("CREATE GENERATOR DOCUMENTE_SERIALIZATE_GEN");
  s.Script(FarmTableWithout("DOCUMENTE_SERIALIZATE", kTimestamps));
  s.Script(KeyTriggerText("DOCUMENTE_SERIALIZATE_BI", "DOCUMENTE_SERIALIZATE", "DOCUMENTE_SERIALIZATE_GEN"));
  s.Farm(K::Index, "ANIMALE_MATRICOL");
  s.Farm(K::Index, "ANIMALE_COD_ANIMAL");
  s.FarmProcedure("RAP_STATISTICAL_MONTE");
}

// The lots are completed before the stays, because a foreign key can only be created once the
// table it refers to exists.
void Step370(TStep7& s) {
  // (1) the harem lots.
  s.Script("CREATE GENERATOR LOTURI_HAREM_GEN");
  s.Script(FarmTableWithout("LOTURI_HAREM", kTimestamps));
  s.Farm(K::Constraint, "FK_LOTURI_HAREM_TAURI");
  s.Farm(K::Index, "LOTURI_HAREM_NUME");
  s.Script(SyncInsertTriggerText("LOTURI_HAREM_1", "LOTURI_HAREM"));
  s.Script(KeyTriggerText("LOTURI_HAREM_BI", "LOTURI_HAREM", "LOTURI_HAREM_GEN"));
  s.Script(DirtyTriggerText("LOTURI_HAREM_2", "LOTURI_HAREM"));
  s.Script(TriggerBeforeDeleteText("LOTURI_HAREM"));
  // (2) the stays, with the mating they were once tied to.
  s.Script("CREATE GENERATOR MISCARI_HAREM_GEN");
  // Builds the stays as they were at this version: the lot's name and the bull are left out
  // because step 371 adds them, and IDMONTA is put in because step 371 removes it again.
  std::string stays = FarmTableWithout("MISCARI_HAREM", {"INSERT_TIMESTAMP", "UPDATE_TIMESTAMP", "NUME_LOT_HAREM", "IDTAUR"});
  // Replacing zero characters inserts the IDMONTA line just before ISDIRTY. It relies on the
  // script's two-space indent: if the text isn't found, find returns npos and replace throws
  // std::out_of_range before the table is created.
  stays.replace(stays.find("  ISDIRTY"), 0, "  IDMONTA               INTEGER,\n");
  s.Script(stays);
  for (const char* fk : {"FK_MISCARI_HAREM_ANIMALE", "FK_MISCARI_HAREM_INCEPUT_OP", "FK_MISCARI_HAREM_LOT_HAREM",
                         "FK_MISCARI_HAREM_SFARSIT_OP"})
    s.Farm(K::Constraint, fk);
  s.Script(SyncInsertTriggerText("MISCARI_HAREM_1", "MISCARI_HAREM"));
  s.Script(DirtyTriggerText("MISCARI_HAREM_2", "MISCARI_HAREM"));
  s.Script(TriggerBeforeDeleteText("MISCARI_HAREM"));
  s.Script(KeyTriggerText("MISCARI_HAREM_BI", "MISCARI_HAREM", "MISCARI_HAREM_GEN"));
  // (3) the bull's animal is required.
  s.Update().ChangeFieldTypeNotNull("TAURI", "IDANIMAL", true);
  // (4) and (5) the event date check.
  s.Farm(K::Exception, "INVALID_DATETIME");
  // Each table gets two triggers, for example CALDURI_BI and CALDURI_2. INVALID_DATETIME is
  // created first because Firebird won't compile a trigger that raises an unknown exception.
  for (const char* table : {"CALDURI", "MONTE", "FATARI", "AVORTURI", "INTARCARI", "LACTATIE", "CANTARIRI"}) {
    s.FarmTrigger(std::string(table) + "_BI");
    s.FarmTrigger(std::string(table) + "_2");
  }
  // (6)
  s.Script("ALTER TABLE FATARI ADD GRAD_FATARE INTEGER, ADD GR_PR1 INTEGER, ADD GR_PR2 INTEGER");
  // (7)
  s.Script(
      "ALTER TABLE MISCARI_HAREM ADD CONSTRAINT FK_MISCARI_HAREM_MONTE FOREIGN KEY (IDMONTA) REFERENCES MONTE (ID)");
  // (8) with the default of the structure scripts, which also gives the
  // existing bulls their kind (the engine refuses NOT NULL over them).
  s.Script("ALTER TABLE TAURI ADD TYPEOF INTEGER DEFAULT 0 NOT NULL");
  // (9)
  s.FarmProcedure("GETTAURI");
  s.Commit();
  s.Script("UPDATE TAURI SET TYPEOF = 0");
}

void Step371(TStep7& s) {
  s.FarmProcedure("GETTAURI");
  s.Script("ALTER TABLE MISCARI_HAREM ADD NUME_LOT_HAREM VARCHAR(30) NOT NULL");
  s.Script("ALTER TABLE LOTURI_HAREM ALTER COLUMN NUME TYPE VARCHAR(30)");
  s.Script("ALTER TABLE MISCARI_HAREM ADD IDTAUR INTEGER NOT NULL");
  s.Farm(K::Constraint, "FK_MISCARI_HAREM_TAUR");
  // The constraint goes before its column, since Firebird won't drop a column that a foreign key
  // still uses. Both were created by step 370.
  s.Script("ALTER TABLE MISCARI_HAREM DROP CONSTRAINT FK_MISCARI_HAREM_MONTE");
  s.Script("ALTER TABLE MISCARI_HAREM DROP IDMONTA");
  s.FarmProcedure("GETMONTABYMISCAREHAREM");
  s.FarmProcedure("GETMISCARIHAREM");
}

// Reduces COD_RETEA to a yes or no flag. All operators start at 0, then those with a code get 1;
// COALESCE lets a NULL code compare as equal, so it stays at 0. The column can be dropped only
// after these values have been read.
void Step372(TStep7& s) {
  s.Script("ALTER TABLE OPERATORI_AUTORIZATI ADD ISRETEA INTEGER");
  s.Commit();
  s.Script("UPDATE OPERATORI_AUTORIZATI SET ISRETEA = 0");
  s.Script("UPDATE OPERATORI_AUTORIZATI SET ISRETEA = 1 WHERE COALESCE(COD_RETEA, '') <> ''");
  s.Script("ALTER TABLE OPERATORI_AUTORIZATI DROP COD_RETEA");
  // Operators without a global id get their own ID as text, so operator 7 gets '7'. Existing
  // global ids are left alone.
  s.Script("UPDATE OPERATORI_AUTORIZATI SET IDGLOBAL = ID WHERE IDGLOBAL IS NULL");
}

}  // namespace

// The versions have gaps: 367 to 369 and 377 are not registered here. A version number therefore
// can't be turned into a position in aSteps by subtraction.
void AddSteps357To379(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain) {
  auto add = [&](int aVersion, std::function<void(TStep7&)> aWork) { AddStep7(aSteps, aMain, aVersion, aWork); };
  add(357, [](TStep7& s) { BreedRow(s, "1046, 'Bubalina', 'BUB', '', 1, '', 1, '2016-05-10 20:03:41.88501549', 0, NULL, NULL"); });
  // The breeds are found by their fixed IDs, and ISDIRTY is set along with the name so that the
  // renaming counts as a change to the row.
  add(358, [](TStep7& s) {
    s.Script("UPDATE RASE SET DENUMIRE = 'Holstein', ISDIRTY = 1 WHERE ID = 1015");
    s.Script("UPDATE RASE SET DENUMIRE = 'Schwartzbunt', ISDIRTY = 1 WHERE ID = 1016");
    s.Script("UPDATE RASE SET DENUMIRE = 'Red Holstein', ISDIRTY = 1 WHERE ID = 1017");
  });
  add(359, Step359);
  add(360, Step360);
  add(361, Step361);
  add(362, Step362);
  // Medications that point to no affliction are deleted and the deletion committed first, because
  // creating the foreign key fails while such rows exist.
  add(363, [](TStep7& s) {
    s.Script("DELETE FROM ANIMALE_AFECTIUNI_TMED WHERE IDAA NOT IN (SELECT ID FROM ANIMALE_AFECTIUNI)");
    s.Commit();
    s.Farm(K::Constraint, "FK_ANIMALE_AFECTIUNI_TMED_2");
  });
  add(364, Step364);
  add(365, [](TStep7& s) { s.FarmProcedure("RAP_STATISTICAL_MONTE"); });
  add(366, [](TStep7& s) {
    s.Script("ALTER TABLE INVENTAR_MATERIALSEMINAL ADD ISVALIDAT INTEGER");
    s.Script("ALTER TABLE PROPRIETARI ADD ISCHECKRAPORT INTEGER DEFAULT 0");
  });
  add(370, Step370);
  add(371, Step371);
  add(372, Step372);
  add(373, [](TStep7& s) {
    s.FarmProcedure("GETMISCAREHAREMBYMONTA");
    s.FarmProcedure("RAP_STATISTICAL_MONTE");
  });
  add(374, [](TStep7& s) { BreedRow(s, "1047, 'Parthenaise', 'Parthenais', 'PART', 0, NULL, 1, '2019_Parthenaise', 0, 0, NULL"); });
  add(375, [](TStep7& s) {
    s.FarmProcedure("GETCATEGORIEVARSTA");
    s.FarmProcedure("RAP_STRUCTURA_CATEGORIIVARSTA");
  });
  add(376, [](TStep7& s) { BreedRow(s, "1048, 'Wagyu', 'Wagyu', 'Wagyu', 0, NULL, 1, '2020_Wagyu', 0, 0, NULL"); });
  // Versions 378 and 379 change nothing in the database; they only give the numbers a step.
  add(378, [](TStep7&) {});
  add(379, [](TStep7&) {});
}

}  // namespace bovaris
