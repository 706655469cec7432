// Steps 729 to 734 and 800: recipes, animal lots and their conditions, feed
// administration, transformations and feeding, the feed stock cards and the
// recipe history, the synchronisation signals, and the rights and report
// tables of old taken away.
#include "core/database/native_types.h"
#include "core/text/types.h"
#include "db_updater/edition7/dm_main7.h"
#include "db_updater/edition7/step7.h"

namespace bovaris {

namespace {

using K = TSqlObjectKind;

const std::vector<std::string> kNone;

// Moves the columns into the given order (positions from 1) through ALTER
// TABLE: the engine keeps its column records to itself.
void ColumnOrder(TStep7& s, const std::string& aTable, const std::vector<std::string>& aColumns,
                 const std::string& aLog) {
  // Positions are handed out in ascending order, so each move leaves the columns already placed in
  // front untouched. With C, A, B in the table and A, B, C wanted, A to 1 gives A, C, B and B to 2
  // gives A, B, C. Columns missing from the list end up behind the listed ones; an empty list only
  // writes the log line.
  int position = 1;
  for (const std::string& column : aColumns) s.Update().ChangeColumnPositionByTable(aTable, column, position++);
  s.Log(aLog);
}

std::vector<std::string> TableColumns(const std::string& aTable) {
  // The order of the structure scripts.
  const std::string text = TSqlScriptSet::FarmDatabase().Object(K::Table, aTable).text;
  std::vector<std::string> columns;
  TTextLines lines;
  lines.SetText(text);
  for (int i = 1; i < lines.Count(); ++i) {
    const std::string line = Trim(lines[i]);
    // Blank lines, the closing bracket and table constraints carry no column name and would
    // otherwise be taken for columns to move.
    if (line.empty() || line[0] == ')' || line.rfind("CONSTRAINT", 0) == 0) continue;
    // The name is the first word of the trimmed line: "NAME               VARCHAR(100)," yields
    // NAME.
    columns.push_back(line.substr(0, line.find(' ')));
  }
  return columns;
}

// A combined insert trigger: key, flags and insert time; with identity also
// a new global identity when IDGLOBAL is NULL.
std::string CombinedInsertTriggerText(const std::string& aName, const std::string& aTable,
                                      const std::string& aGenerator, bool aIdentity) {
  // A key of NULL or 0 draws a new number from the generator, while any other key is kept and
  // leaves the generator where it is. ISDIRTY becomes 1 whatever the caller sent, but a
  // REC_VERSION that is given survives.
  std::string text = "CREATE OR ALTER TRIGGER " + aName + " FOR " + aTable +
                     "\nACTIVE BEFORE INSERT POSITION 0\nAS\n" +
                     (aIdentity ? "  DECLARE VARIABLE VIDGLOBAL VARCHAR(128);\n" : "") + "BEGIN\n" +
                     "  IF ((NEW.ID IS NULL) OR (NEW.ID = 0)) THEN NEW.ID = GEN_ID(" + aGenerator + ", 1);\n" +
                     "  NEW.ISDIRTY = 1;\n  IF (NEW.REC_VERSION IS NULL) THEN NEW.REC_VERSION = 0;\n";
  // This block uses VIDGLOBAL, which is declared above under the same flag, so both parts must
  // stay tied to aIdentity. The identity is the result of COMPUTEIDGLOBAL with the next
  // IDGLOBAL_GEN number appended: AB and 17 give AB17. An identity that arrives with the row is
  // kept.
  if (aIdentity)
    text +=
        "  IF (NEW.IDGLOBAL IS NULL) THEN\n  BEGIN\n    EXECUTE PROCEDURE COMPUTEIDGLOBAL RETURNING_VALUES :VIDGLOBAL;\n"
        "    NEW.IDGLOBAL = VIDGLOBAL || CAST(GEN_ID(IDGLOBAL_GEN, 1) AS VARCHAR(20));\n  END\n";
  // The insert time is set without a NULL test, so a value sent by the caller is replaced.
  return text + "  NEW.INSERT_TIMESTAMP = CURRENT_TIMESTAMP;\nEND";
}

std::string CombinedUpdateTriggerText(const std::string& aName, const std::string& aTable) {
  // The test looks at the old flag, not the new one. A row at 0 or NULL becomes dirty on any
  // update, even one that writes 0 again; a row already at 1 keeps what the update sends, which is
  // how the flag can be cleared from 1 to 0.
  return "CREATE OR ALTER TRIGGER " + aName + " FOR " + aTable +
         "\nACTIVE BEFORE UPDATE POSITION 0\nAS\nBEGIN\n"
         "  IF ((OLD.ISDIRTY = 0) OR (OLD.ISDIRTY IS NULL)) THEN BEGIN\n    NEW.ISDIRTY = 1;\n  END\n"
         "  NEW.UPDATE_TIMESTAMP = CURRENT_TIMESTAMP;\nEND";
}

// A table of the feeding with its generator and its four triggers of the
// structure scripts.
void FeedingTable(TStep7& s, const std::string& aTable, const std::string& aTableText) {
  // The generator and the table precede the triggers because Firebird resolves the names in a
  // trigger when it is created. The table text comes from the caller, since some steps need an
  // earlier shape than the structure script holds.
  s.Script("CREATE GENERATOR " + aTable + "_GEN");
  s.Script(aTableText);
  for (const char* end : {"_BD", "_BI", "_DIRTY", "_UT"}) s.FarmTrigger(aTable + end);
}

void SyncLot(TStep7& s, const std::string& aTable) {
  // Same order as in FeedingTable, but most triggers are built from the text helpers instead of
  // being read from the structure scripts; the generator must exist before the key trigger that
  // names it.
  s.Script("CREATE GENERATOR " + aTable + "_GEN");
  s.Farm(K::Table, aTable);
  s.Farm(K::Index, aTable + "_NUME");
  s.Script(SyncInsertTriggerText(aTable + "_1", aTable));
  s.Script(DirtyTriggerText(aTable + "_2", aTable));
  s.Script(TriggerBeforeDeleteText(aTable));
  s.Script(KeyTriggerText(aTable + "_BI", aTable, aTable + "_GEN"));
  s.Script(TriggerBeforeInsertTimestampText(aTable));
  s.Script(TriggerBeforeUpdateTimestampText(aTable));
}

void Step729(TStep7& s) {
  // (1) recipes, with the name they had then.
  s.Script("CREATE GENERATOR RETETE_PRODUSE_GEN");
  s.Script("CREATE GENERATOR RETETE_PRODUSE_ITEMS_GEN");
  // The structure script describes the final table, so UNIT_WEIGHT is held back for step 731,
  // which adds it with ALTER TABLE and would fail if the column were already there.
  std::string recipes = FarmTableWithout("RETETE_PRODUSE", {"UNIT_WEIGHT"});
  // NAME is inserted in front of ISPUBLISHED and lives until step 731 drops it. The search text
  // must match the script exactly, two leading blanks included: a miss gives npos, and replace
  // then throws.
  recipes.replace(recipes.find("  ISPUBLISHED"), 0, "  NAME               VARCHAR(100),\n");
  s.Script(recipes);
  s.FarmTrigger("RETETE_PRODUSE_BI");
  s.Farm(K::Constraint, "FK_RP_PRODUSE");
  s.Farm(K::Table, "RETETE_PRODUSE_ITEMS");
  s.Farm(K::Constraint, "FK_RPI_PRODUSE");
  s.Farm(K::Constraint, "FK_RPI_RETETE");
  s.FarmTrigger("RETETE_PRODUSE_ITEMS_BI");
  s.FarmTrigger("RETETE_PRODUSE_BD");
  s.FarmTrigger("RETETE_PRODUSE_ITEMS_BD");
  s.Farm(K::Index, "RETETE_PRODUSE_UNIQ");
  s.Farm(K::Index, "RPI_UNIQ");
  // (2) and (3)
  SyncLot(s, "LOTURI_ANIMALE");
  SyncLot(s, "CATEGORII_FURAJARE");
  // (4) feed administration, before its deletion date.
  s.Farm(K::Exception, "ADMINISTRARE_ALREADY_DEFAULT");
  s.Script("CREATE GENERATOR ADMINISTRARE_FURAJE_GEN");
  s.Script(FarmTableWithout("ADMINISTRARE_FURAJE", {"DATASTERGERE"}));
  // The trigger is created without its condition on DATASTERGERE, because that column does not
  // exist before step 731. Step 732 installs the full text.
  s.Script(FarmTextWith(K::Trigger, "ADMINISTRARE_FURAJE_1", " AND A.DATASTERGERE IS NULL", ""));
  s.Script(DirtyTriggerText("ADMINISTRARE_FURAJE_2", "ADMINISTRARE_FURAJE"));
  s.Script(TriggerBeforeDeleteText("ADMINISTRARE_FURAJE"));
  s.Script(KeyTriggerText("ADMINISTRARE_FURAJE_BI", "ADMINISTRARE_FURAJE", "ADMINISTRARE_FURAJE_GEN"));
  s.Script(TriggerBeforeInsertTimestampText("ADMINISTRARE_FURAJE"));
  s.Script(TriggerBeforeUpdateTimestampText("ADMINISTRARE_FURAJE"));
  // At this stage a pair of IDRETETA and IDLINK can occur once. Step 732 drops the index again,
  // since it would also count rows that carry a deletion date.
  s.Script("CREATE UNIQUE INDEX ADMINISTRARE_FURAJE_UNIQ ON ADMINISTRARE_FURAJE (IDRETETA, IDLINK)");
  // (5) lot conditions.
  for (const std::string table : {"LA_CONDITIONS", "LA_CONDITIONS_VALUES"}) {
    s.Script("CREATE GENERATOR " + table + "_GEN");
    s.Farm(K::Table, table);
    s.Farm(K::Constraint, table == "LA_CONDITIONS" ? "FK_LA_CONDITIONS_LA" : "FK_LA_CONDITIONS_VALUES_LAC");
    s.Script(DeleteTriggerTextNamed(table + "_BD", table));
    // The identity variant needs COMPUTEIDGLOBAL and IDGLOBAL_GEN to exist before this step, as
    // nothing here creates them.
    s.Script(CombinedInsertTriggerText(table + "_BI", table, table + "_GEN", true));
    s.Script(CombinedUpdateTriggerText(table + "_BU", table));
  }
  // (6) and (7)
  s.FarmProcedure("ADDCHARTOSTRING");
  s.FarmProcedure("GET_LACV_BY_IDCONDITION");
  // Both columns allow NULL, so existing animals simply belong to no lot until one is assigned.
  s.Script("ALTER TABLE ANIMALE ADD IDLOT_LOCATIE INTEGER, ADD IDLOT_FURAJARE INTEGER");
  s.Farm(K::Constraint, "FK_ANIMALE_LA_LOCATIE");
  s.Farm(K::Constraint, "FK_ANIMALE_LA_FURAJARE");
  // (8)
  for (const char* t : {"RETETE_PRODUSE", "RETETE_PRODUSE_ITEMS"}) s.Update().CreateTriggerBeforeUpdateTimestamp_V1(t);
  for (const char* t : {"RETETE_PRODUSE", "RETETE_PRODUSE_ITEMS"}) s.Update().CreateTriggerBeforeUpdateIsDirty_V1(t);
}

void Step730(TStep7& s) {
  // QTY_RATII is left out because step 732 adds it.
  FeedingTable(s, "RETETE_TRANSFORMARI", FarmTableWithout("RETETE_TRANSFORMARI", {"QTY_RATII"}));
  s.Script("CREATE GENERATOR RETETE_TRANSFORMARI_ITEMS_GEN");
  s.Farm(K::Table, "RETETE_TRANSFORMARI_ITEMS");
  s.Farm(K::Constraint, "FK_RTI_PRODUSE");
  s.Farm(K::Constraint, "FK_RTI_RETETE");
  for (const char* end : {"_BD", "_BI", "_DIRTY", "_UT"}) s.FarmTrigger(std::string("RETETE_TRANSFORMARI_ITEMS") + end);
  // An empty body with the two parameters lets later objects refer to the procedure by name. Step
  // 732 replaces it with the real one.
  s.Script(
      "CREATE OR ALTER PROCEDURE RECOMPUTE_FD_PRODUSE (AIDPRODUS INTEGER, AFORCERECOMPUTE INTEGER) AS BEGIN END");
  FeedingTable(s, "FURAJARE_EFECTIVA", TSqlScriptSet::FarmDatabase().Object(K::Table, "FURAJARE_EFECTIVA").text);
  // The items get their key at 731.
  std::string items =
      FarmTableWithout("FURAJARE_EFECTIVA_ITEMS", {"IDADMINISTRARE", "IDRETETA_HISTORY", "COUNT_ANIMALE"});
  // The whole line of the key is cut out, line break included. The column before it then ends the
  // list, and its comma, now the last in the text, has to go too or the CREATE TABLE would not
  // parse.
  const std::size_t key = items.find("  CONSTRAINT PK_FURAJARE_EFECTIVA_ITEMS");
  items.erase(key, items.find('\n', key) - key + 1);
  const std::size_t comma = items.find_last_of(',');
  items.erase(comma, 1);
  FeedingTable(s, "FURAJARE_EFECTIVA_ITEMS", items);
}

void Step731(TStep7& s) {
  s.Script("ALTER TABLE FURAJARE_EFECTIVA_ITEMS ADD CONSTRAINT PK_FURAJARE_EFECTIVA_ITEMS PRIMARY KEY (ID)", false);
  s.Log("pas FEI PK ok ...");
  // Firebird completes structure changes at commit, so the key is in place before the following
  // statements build on the table.
  s.Commit();
  s.Script("ALTER TABLE RETETE_PRODUSE ADD UNIT_WEIGHT NUMERIC(15,3)");
  s.Script("ALTER TABLE ADMINISTRARE_FURAJE ADD DATASTERGERE TIMESTAMP");
  s.Script("ALTER TABLE FURAJARE_EFECTIVA_ITEMS ADD IDADMINISTRARE INTEGER NOT NULL, ADD COUNT_ANIMALE INTEGER NOT NULL");
  s.Script("CREATE GENERATOR STACK_PRODUSE_GEN");
  s.Farm(K::Table, "STACK_PRODUSE");
  s.Farm(K::Constraint, "FK_SP_PRODUSE");
  s.FarmTrigger("STACK_PRODUSE_BI");
  s.Script("CREATE GENERATOR FURAJARE_EFECTIVA_ANIMALE_GEN");
  s.Farm(K::Table, "FURAJARE_EFECTIVA_ANIMALE");
  for (const char* fk : {"FK_FEA_RP", "FK_FEA_ANIMALE", "FK_FEA_FEI"}) s.Farm(K::Constraint, fk);
  for (const char* end : {"_BI", "_DIRTY", "_UT", "_BD"}) s.FarmTrigger(std::string("FURAJARE_EFECTIVA_ANIMALE") + end);
  s.Script("ALTER TABLE RETETE_PRODUSE DROP NAME");
  s.Commit();
  // The order is spelled out because the structure script already lists IDRETETA_HISTORY, which
  // arrives at step 732; moving a column that is not there would fail.
  ColumnOrder(s, "FURAJARE_EFECTIVA_ITEMS",
              {"ID", "IDFURAJARE", "IDRETETA", "IDADMINISTRARE", "COUNT_ANIMALE", "ISDIRTY", "IDGLOBAL", "REC_VERSION",
               "IDOPERATOR_INSERT", "INSERT_TIMESTAMP", "IDOPERATOR_UPDATE", "UPDATE_TIMESTAMP"},
              "pas Order Columns FEI ok ...");
  // With UNIT_WEIGHT added and NAME dropped, the table now has the columns of the script, so its
  // order can be read from there.
  ColumnOrder(s, "RETETE_PRODUSE", TableColumns("RETETE_PRODUSE"), "pas Order Columns RP ok ...");
}

void Step732(TStep7& s) {
  // (1) the feed stock cards.
  s.Farm(K::Exception, "INVALID_REMAIN_STACK_PRODUS");
  for (const char* table : {"FD_PRODUSE", "FD_PRODUSE_ITEMS"}) {
    s.Script(std::string("CREATE GENERATOR ") + table + "_GEN");
    s.Farm(K::Table, table);
  }
  // Foreign keys wait until both tables exist, as they can point from one to the other.
  for (const char* fk : {"FK_FDP_PRODUSE", "FK_FDPI_FDP", "FK_FDPI_PRODUSE"}) s.Farm(K::Constraint, fk);
  s.FarmTrigger("FD_PRODUSE_BI");
  s.FarmTrigger("FD_PRODUSE_ITEMS_BI");
  // (2) the recipe history.
  FeedingTable(s, "RETETE_PRODUSE_HISTORY", TSqlScriptSet::FarmDatabase().Object(K::Table, "RETETE_PRODUSE_HISTORY").text);
  s.Farm(K::Constraint, "FK_RPH_PRODUSE");
  s.Farm(K::Constraint, "FK_RPH_RP");
  FeedingTable(s, "RPI_HISTORY", TSqlScriptSet::FarmDatabase().Object(K::Table, "RPI_HISTORY").text);
  for (const char* fk : {"FK_RPIH_PRODUSE", "FK_RPIH_RETETE", "FK_RPIH_RPH"}) s.Farm(K::Constraint, fk);
  // (3)
  s.Script("ALTER TABLE FURAJARE_EFECTIVA_ITEMS ADD IDRETETA_HISTORY INTEGER NOT NULL");
  s.Script("ALTER TABLE INTRARIITEMS_PRODUSE ADD PRET_ACHIZITIE NUMERIC(15,2)");
  s.Script("ALTER TABLE INVENTARITEMS_PRODUSE ADD PRET_ACHIZITIE NUMERIC(15,2)");
  s.Script("ALTER TABLE RETETE_TRANSFORMARI ADD QTY_RATII INTEGER NOT NULL");
  // (4) to (6)
  s.FarmProcedure("GET_ZERO_OVER_NULL_NUMERIC_15X3");
  s.FarmProcedure("INSERT_FD_PRODUSE_ITEMS");
  // These keys follow the history tables and the last column that step 730 had held back from
  // FURAJARE_EFECTIVA_ITEMS.
  for (const char* fk : {"FK_FEI_AF", "FK_FEI_FE", "FK_FEI_RP", "FK_FEI_RPH"}) s.Farm(K::Constraint, fk);
  for (const char* p : {"INSERTUPDATE_STOCURI_PRODUSE", "GET_DETALII_ACHIZITIE_FD_P", "GET_DETALII_DOCUMENT_FD_PRODUSE",
                        "CONSUME_STACK_PRODUS", "RECOMPUTE_STACK_PRODUSE", "RECOMPUTE_FD_MS", "RECOMPUTE_FD_MS"})
    s.FarmProcedure(p);
  // (7) a default recipe counts only while it is not deleted.
  s.Script("DROP INDEX ADMINISTRARE_FURAJE_UNIQ");
  s.FarmTrigger("ADMINISTRARE_FURAJE_1");
  // (8)
  s.FarmProcedure("RECOMPUTE_FD_PRODUSE");
  s.Commit();
  // (9)
  ColumnOrder(s, "RETETE_TRANSFORMARI", TableColumns("RETETE_TRANSFORMARI"), "pas Order Columns RT ok ...");
  // Unlike at step 731, every column of the script is now present, so the full order applies.
  ColumnOrder(s, "FURAJARE_EFECTIVA_ITEMS", TableColumns("FURAJARE_EFECTIVA_ITEMS"), "pas Order Columns FEI ok ...");
  ColumnOrder(s, "RETETE_PRODUSE", TableColumns("RETETE_PRODUSE"), "pas Order Columns RP ok ...");
}

void Step733(TStep7& s) {
  s.FarmProcedure("UPDATE_MATRICOL_ON_4_CHARS");
  s.Script("CREATE GENERATOR SYNCHRONIZE_SIGNALS_GEN");
  s.Farm(K::Table, "SYNCHRONIZE_SIGNALS");
  s.Script(KeyTriggerText("SYNCHRONIZE_SIGNALS_BI", "SYNCHRONIZE_SIGNALS", "SYNCHRONIZE_SIGNALS_GEN"));
  // PROPRIETARI_GEN must already exist. Step 734 replaces this trigger with the text of the
  // structure scripts.
  s.Script(KeyTriggerText("PROPRIETARI_BI0", "PROPRIETARI", "PROPRIETARI_GEN"));
}

void Step734(TStep7& s) {
  // Procedures go first, then tables, then generators: Firebird refuses to drop an object that
  // another one still depends on. Dropping a table also removes its triggers, which frees the
  // generators they use.
  for (const char* p : {"INSERTORDELETEROLERIGHT", "GETRETEA_CLIENTI_PROPRIETARI", "GETPROJECTPAGESTREE",
                        "GETPROJECTPAGESRIGHT", "GETPROJECTPAGESBYIDPARENT", "GETLACTATIERAPORTARIDETAILS",
                        "GETEVENTSRAPORTAREBYANIMAL", "GET_APPFUNCTII_BYIDPARENT"})
    s.Update().DropProcedure(p);
  // Detail and link tables stand before the tables they are named after, RAPORTARI_DETAILS before
  // RAPORTARI for instance, so that no foreign key still points at a table being dropped.
  for (const char* t : {"RETELE_PROFILURI_FUNCTIONS", "RETELE_PROFILURI", "RETEA_CLIENTI_PROPRIETARI", "RETEA_CLIENTI",
                        "RAPORTARI_DETAILS", "RAPORTARI", "PROJECTPAGES_ROLES", "PROJECTPAGES", "EXPORTFILTERS",
                        "APPLICATIONS_FUNCTIONS"})
    s.Update().DropTable(t);
  for (const char* g : {"APPLICATIONS_FUNCTIONS_GEN", "EXPORTFILTERS_GEN", "PROJECTPAGES_GEN", "PROJECTPAGES_ROLES_GEN",
                        "RAPORTARI_DETAILS_GEN", "RAPORTARI_GEN", "RETEA_CLIENTI_GEN", "RETEA_CLIENTI_PROPRIETARI_GEN",
                        "RETELE_PROFILURI_FUNCTIONS_GEN", "RETELE_PROFILURI_GEN"})
    s.Update().DropGenerator(g);
  s.FarmTrigger("PROPRIETARI_BI0");
}

}  // namespace

void AddSteps729To800(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain) {
  // The steps are registered in ascending order and must run that way, since later ones alter or
  // complete what earlier ones created.
  auto add = [&](int aVersion, std::function<void(TStep7&)> aWork) { AddStep7(aSteps, aMain, aVersion, aWork); };
  add(729, Step729);
  add(730, Step730);
  add(731, Step731);
  add(732, Step732);
  add(733, Step733);
  add(734, Step734);
  // Step 800 is registered with no work of its own; numbers 735 to 799 have no step here.
  add(800, [](TStep7&) {});
}

}  // namespace bovaris
