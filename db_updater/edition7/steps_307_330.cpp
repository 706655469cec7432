// Steps 307 to 330: reports and weighings, the synchronisation log, global
// identities of health and stock rows, deletion records, the operators'
// account columns, the generic owner, the rights tree and the parents by
// global identity.
#include <set>

#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/settings/md5.h"
#include "core/text/types.h"
#include "db_updater/edition7/dm_main7.h"
#include "db_updater/edition7/step7.h"

namespace bovaris {

namespace {

using K = TSqlObjectKind;

// Tables that keep no synchronisation bookkeeping.
const std::set<std::string>& UnsynchronisedTables() {
  // Names are matched exactly, in the upper case in which Firebird stores unquoted names.
  // SkippedByTheFills holds the same names plus OPERATORI_AUTORIZATI, so a change here may be
  // needed there too.
  static const std::set<std::string> names = {
      "HOME",   "DELETEDRECORDS", "GARBAGECOLLECTOR", "PERSONALOPTIONS", "SYNCHRONIZE_LOG",
      "BACKUPFILES", "COEFICIENTI_CONTROL_LACTATIE", "OPTIONS", "PROJECTPAGES", "PROJECTPAGES_ROLES",
      "USERS",  "USERS_LOG",      "USERS_OPTIONS",    "TEMP_TABLE"};
  return names;
}

// Creates the SYNCHRONIZE_LOGGING table with its key generator, then moves the generator of
// DELETEDRECORDS past the IDs already in use.
void Step312(TStep7& s) {
  s.Script("CREATE GENERATOR SYNCHRONIZE_LOGGING_GEN");
  s.Script(
      "CREATE TABLE SYNCHRONIZE_LOGGING (\n"
      "  ID                    INTEGER NOT NULL,\n"
      "  REC_VERSION           INTEGER NOT NULL,\n"
      "  TABLENAME             VARCHAR(100) NOT NULL,\n"
      "  EVENTDATETIME         TIMESTAMP NOT NULL,\n"
      "  IDGLOBAL              VARCHAR(128) NOT NULL,\n"
      "  CONSTRAINT PK_SYNCHRONIZE_LOGGING PRIMARY KEY (ID)\n"
      ")");
  // Comes after the generator and the table, since the trigger text names both.
  s.Script(KeyTriggerText("SYNCHRONIZE_LOGGING_BI", "SYNCHRONIZE_LOGGING", "SYNCHRONIZE_LOGGING_GEN"), false);
  s.Log("pas 3 ok ...");
  const std::string max = s.Scalar("SELECT MAX(ID) AS MAXREC FROM DELETEDRECORDS");
  // An empty text counts as 0. With a highest ID of 41 the generator is set to 42 and the next
  // GEN_ID by 1 gives 43; for an empty table it is set to 1. A new deletion record therefore
  // cannot collide with an existing key.
  const long long next = (max.empty() ? 0 : std::stoll(max)) + 1;
  s.Script("SET GENERATOR DELETEDRECORDS_GEN TO " + std::to_string(next), false);
  s.Log("pas 3 ok ...");
}

// Points every row of the table at the operator with the lowest ID, or at NULL when there are no
// operators. The foreign key has to go first, because the new values are IDs of
// OPERATORI_AUTORIZATI and need not exist in the table the old key referred to.
void FirstOperatorFor(TStep7& s, const std::string& aTable, const std::string& aForeignKey) {
  s.Script("ALTER TABLE " + aTable + " DROP CONSTRAINT " + aForeignKey);
  s.Script("UPDATE " + aTable + " SET IDOPERATOR = (SELECT FIRST 1 ID FROM OPERATORI_AUTORIZATI ORDER BY ID)");
}

// Gives the synchronised tables their delete trigger, then takes it away from a few. Tables that
// earlier steps created are included, because the list comes from the database itself and not from
// a fixed set.
void Step320(TStep7& s) {
  static const std::set<std::string> skipped = [] {
    std::set<std::string> names = UnsynchronisedTables();
    return names;
  }();
  for (const std::string& table : s.UserTables())
    if (!skipped.count(table)) s.Update().CreateTriggerBeforeDelete_V1(table);
  // SYNCHRONIZE_LOGGING, for one, is not in the skipped set, which holds only the similar name
  // SYNCHRONIZE_LOG, so the loop above creates a trigger for it that has to be dropped here.
  for (const char* trigger :
       {"SYNCHRONIZE_LOGGING_3", "TEMP_TABLE_3", "EXPORTFILTERS_3", "RAPORTARI_3", "RAPORTARI_DETAILS_3", "RASE_3"})
    s.Update().DropTrigger(trigger);
}

// Takes the synchronisation columns off the three stock tables. The objects around the columns go
// first and the columns last, since Firebird refuses to drop a column that a trigger or an index
// still uses.
void Step321(TStep7& s) {
  for (const char* table : {"STOCURI_MEDICAMENTE", "STOCURI_PRODUSE", "STOCURI_TAUR"})
    s.Update().FillIDGlobalWithValueBovaris(table);
  s.Commit(true);
  // Drops nine triggers, three for each table, for example STOCURI_TAUR_1, STOCURI_TAUR_2 and
  // STOCURI_TAUR_3.
  for (const char* table : {"STOCURI_MEDICAMENTE", "STOCURI_PRODUSE", "STOCURI_TAUR"})
    for (const char* end : {"_1", "_2", "_3"}) s.Update().DropTrigger(std::string(table) + end);
  s.Update().DropTrigger("IESIRIITEMS_MATERIALSEMINAL_BD");
  for (const char* table : {"STOCURI_MEDICAMENTE", "STOCURI_PRODUSE", "STOCURI_TAUR"})
    s.Update().DropIndex(std::string(table) + "_UNIQ");
  for (const char* table : {"STOCURI_MEDICAMENTE", "STOCURI_PRODUSE", "STOCURI_TAUR"}) {
    s.Update().DropColumnByTable(table, "IDGLOBAL");
    s.Update().DropColumnByTable(table, "REC_VERSION");
  }
  s.FarmTrigger("TAURI_AI");
}

// Extends the operators' table in two parts. The first changes the structure and is committed
// together with version 322; the second fills the new columns in a new transaction and then makes
// three of them NOT NULL.
void Step322(TStep7& s) {
  // Operators left without a password get the configured default one: a
  // step that needs it and has none changes nothing.
  const std::string password = s.Main7().defaultOperatorPassword;
  // Checked before the first change, so a refusal leaves the database as it was. With no operators
  // an empty password is accepted, because the loop further down then has no one to write it for.
  if (password.empty() && s.Scalar("SELECT COUNT(*) FROM OPERATORI_AUTORIZATI") != "0")
    RaiseError(
        "Parola implicita a operatorilor nu este configurata (dbUpdater/DefaultOperatorPassword): "
        "operatorii existenti nu pot primi o parola.");
  // The new columns become NOT NULL once the fill has left no NULL in them.
  s.Script(
      "ALTER TABLE OPERATORI_AUTORIZATI ADD PRENUME VARCHAR(100), ADD TELEFON VARCHAR(20), "
      "ADD ADRESA VARCHAR(200), ADD EMAIL VARCHAR(100), ADD PAROLA VARCHAR(200)");
  // The invoice lines of this era: the medications of a treatment row.
  s.Script(FarmTextWith(TSqlObjectKind::Procedure, "GETFACTURA", "T.IDAA = L.IDLINK", "T.IDAAT = L.IDLINK"));
  s.Script("ALTER TABLE FACTURI DROP IDOPERATOR");
  s.Script("ALTER TABLE TEMP_TABLE DROP CONSTRAINT FK_TEMP_TABLE_1");
  for (const char* column :
       {"ISMONTA", "ISFATARE", "ISAVORT", "ISINTARCARE", "ISLACTATIE", "ISGREUTATE", "ISCALDURI", "ISANIMALE"})
    s.Update().DropColumnByTable("OPERATORI_AUTORIZATI", column);
  // PRENUME goes to position 3, TELEFON to 4, ADRESA to 5, EMAIL to 6 and PAROLA to 7; the order
  // of this list decides the order of the columns.
  int position = 3;
  for (const char* column : {"PRENUME", "TELEFON", "ADRESA", "EMAIL", "PAROLA"})
    s.Update().ChangeColumnPositionByTable("OPERATORI_AUTORIZATI", column, position++);
  // The version stands before the fill.
  s.CommitVersion(322);
  // The row's own ID serves as a marker for "not filled yet": operator 7 gets '7' in all three
  // columns. The statements that follow find such rows by comparing the column with the ID, and
  // replace the marker with the real value.
  s.Script("UPDATE OPERATORI_AUTORIZATI SET PRENUME = ID, EMAIL = ID, PAROLA = ID WHERE PRENUME IS NULL", false);
  // The first name becomes an empty text, which Firebird keeps apart from NULL, so the column can
  // still be made NOT NULL.
  s.Script("UPDATE OPERATORI_AUTORIZATI SET PRENUME = '' WHERE PRENUME = CAST(ID AS VARCHAR(10))", false);
  s.Script("UPDATE OPERATORI_AUTORIZATI SET EMAIL = NUME WHERE EMAIL = CAST(ID AS VARCHAR(10))", false);
  std::unique_ptr<TUniQuery> reset = CreateUniQuery(s.Transaction());
  // Picks the operators whose password still equals the marker, so a row that already has another
  // password is left alone.
  reset->SQL().SetText(
      "SELECT ID, NUME FROM OPERATORI_AUTORIZATI WHERE PAROLA = CAST(ID AS VARCHAR(10)) ORDER BY ID");
  reset->Open();
  std::vector<std::pair<std::string, std::string>> operators;
  // The list is read to its end and the query closed before any update, because the updates change
  // the column that the query filters on.
  for (; !reset->Eof(); reset->Next())
    operators.emplace_back(reset->FieldByName("ID").AsString(), reset->FieldByName("NUME").AsString());
  reset->Close();
  std::unique_ptr<TUniQuery> write = CreateUniQueryWithUpdate(s.Transaction());
  // One statement serves all operators; only its two parameters change from row to row.
  write->SQL().SetText("UPDATE OPERATORI_AUTORIZATI SET PAROLA = :APAROLA WHERE ID = :AID");
  for (const auto& [id, name] : operators) {
    // The column receives the result of MD5String, not the configured text itself, and the log
    // line names the operator without the password.
    write->ParamByName("APAROLA").SetAsString(MD5String(password));
    write->ParamByName("AID").SetAsInteger(std::stoi(id));
    write->ExecSQL();
    s.Log("Operatorul " + id + " (" + name + ") a primit parola implicita.");
  }
  // TELEFON and ADRESA are not in this list: nothing fills them, so they have to go on accepting
  // NULL.
  for (const char* column : {"PRENUME", "EMAIL", "PAROLA"})
    s.Update().ChangeFieldTypeNotNull("OPERATORI_AUTORIZATI", column, true);
}

// Fills the global identities across the user tables, beyond the ones that steps 316, 317 and 321
// name one by one.
void Step323(TStep7& s) {
  for (const std::string& table : s.UserTables()) {
    if (SkippedByTheFills(table)) continue;
    // The try stands inside the loop, so a failing table is passed over and the loop goes on with
    // the next one.
    try {
      s.Update().FillIDGlobalWithValueBovaris(table);
    } catch (const std::exception&) {
      // A table without IDGLOBAL.
    }
  }
}

// Makes sure there is one generic owner. An existing 'PROPRIETAR MASCULI' row is renamed and keeps
// its ID, so rows that refer to it stay valid; otherwise a new row is inserted. Either way the row
// ends up with the IDGLOBAL 'PROPRIETAR_GENERIC_12345', by which step 328 and
// GETRETEA_CLIENTI_PROPRIETARI refer to it, so the three texts must stay equal.
void Step324(TStep7& s) {
  const std::string id = s.Scalar("SELECT ID FROM PROPRIETARI WHERE CODEXPLOATATIE = UPPER('PROPRIETAR MASCULI')");
  if (id.empty()) {
    // The locality is simply the first one the database returns, and NULL when LOCALITATI is
    // empty.
    s.Script(
        "INSERT INTO PROPRIETARI (ID, IDLOCALITATE, DENUMIRE, CODEXPLOATATIE, IDGLOBAL) "
        "VALUES (GEN_ID(PROPRIETARI_GEN, 1), (SELECT FIRST 1 ID FROM LOCALITATI), 'PROPRIETAR GENERIC', "
        "'PROPRIETAR GENERIC', 'PROPRIETAR_GENERIC_12345')",
        false);
  } else {
    s.Script(
        "UPDATE PROPRIETARI SET DENUMIRE = 'PROPRIETAR GENERIC', CODEXPLOATATIE = 'PROPRIETAR GENERIC', "
        "IDGLOBAL = 'PROPRIETAR_GENERIC_12345' WHERE ID = " + id,
        false);
  }
  // The triggers get their new text only after the row is written, so that text does not run for
  // the UPDATE above.
  s.FarmTrigger("PROPRIETARI_BU");
  s.FarmTrigger("PROPRIETARI_BD");
}

// Builds five tables for the rights tree and the client network. Each gets its generator first,
// then the table, then the key trigger that names both. All seventeen scripts are logged, so the
// step ends with "pas 17 ok ...".
void Step326(TStep7& s) {
  s.Script("CREATE GENERATOR APPLICATIONS_FUNCTIONS_GEN");
  s.Script(
      "CREATE TABLE APPLICATIONS_FUNCTIONS (ID INTEGER NOT NULL, IDAPLICATIE INTEGER NOT NULL, "
      "PARENTID INTEGER NOT NULL, ITEM_NAME VARCHAR(50) NOT NULL, ORDER_INDEX INTEGER, "
      "CONSTRAINT PK_APPLICATIONS_FUNCTIONS PRIMARY KEY (ID))");
  s.Script(KeyTriggerText("APPLICATIONS_FUNCTIONS_BI", "APPLICATIONS_FUNCTIONS", "APPLICATIONS_FUNCTIONS_GEN"));
  s.Script("CREATE GENERATOR RETEA_CLIENTI_GEN");
  s.Script(
      "CREATE TABLE RETEA_CLIENTI (ID INTEGER NOT NULL, IDCLIENT INTEGER, DENUMIRE_CLIENT VARCHAR(100), "
      "ISMASTER INTEGER, IDPROFIL INTEGER, ISALL INTEGER, CONSTRAINT PK_RETEA_CLIENTI PRIMARY KEY (ID))");
  s.Script(KeyTriggerText("RETEA_CLIENTI_BI0", "RETEA_CLIENTI", "RETEA_CLIENTI_GEN"));
  s.Script("CREATE GENERATOR RETELE_PROFILURI_GEN");
  s.Script(
      "CREATE TABLE RETELE_PROFILURI (ID INTEGER NOT NULL, IDRETEA INTEGER NOT NULL, "
      "NUME_PROFIL VARCHAR(50) NOT NULL, CONSTRAINT PK_RETELE_PROFILURI PRIMARY KEY (ID))");
  s.Script(KeyTriggerText("RETELE_PROFILURI_BI", "RETELE_PROFILURI", "RETELE_PROFILURI_GEN"));
  s.Script("CREATE GENERATOR RETELE_PROFILURI_FUNCTIONS_GEN");
  s.Script(
      "CREATE TABLE RETELE_PROFILURI_FUNCTIONS (ID INTEGER NOT NULL, IDPROFIL INTEGER NOT NULL, "
      "ID_APP_FUNCTIONS INTEGER NOT NULL, ISSELECTED INTEGER, "
      "CONSTRAINT PK_RETELE_PROFILURI_FUNCTIONS PRIMARY KEY (ID))");
  // Both foreign keys come after the tables they refer to, and a profile or function cannot be
  // deleted while a row here still points to it.
  s.Script(
      "ALTER TABLE RETELE_PROFILURI_FUNCTIONS ADD CONSTRAINT FK_RETELE_PROFILURI_FUNCTIONS_1 "
      "FOREIGN KEY (IDPROFIL) REFERENCES RETELE_PROFILURI (ID)");
  s.Script(
      "ALTER TABLE RETELE_PROFILURI_FUNCTIONS ADD CONSTRAINT FK_RETELE_PROFILURI_FUNCTIONS_2 "
      "FOREIGN KEY (ID_APP_FUNCTIONS) REFERENCES APPLICATIONS_FUNCTIONS (ID)");
  s.Script(KeyTriggerText("RETELE_PROFILURI_FUNCTIONS_BI0", "RETELE_PROFILURI_FUNCTIONS",
                          "RETELE_PROFILURI_FUNCTIONS_GEN"));
  s.Script("CREATE GENERATOR RETEA_CLIENTI_PROPRIETARI_GEN");
  // The owner is held by global identity and without a foreign key, so the database does not check
  // that such an owner exists.
  s.Script(
      "CREATE TABLE RETEA_CLIENTI_PROPRIETARI (ID INTEGER NOT NULL, IDCLIENT INTEGER NOT NULL, "
      "PROPRIETAR_IDGLOBAL VARCHAR(128) NOT NULL, CONSTRAINT PK_RETEA_CLIENTI_PROPRIETARI PRIMARY KEY (ID))");
  s.Script(KeyTriggerText("RETEA_CLIENTI_PROPRIETARI_BI0", "RETEA_CLIENTI_PROPRIETARI",
                          "RETEA_CLIENTI_PROPRIETARI_GEN"));
}

// Adds the synchronisation columns to four of the tables from step 326; APPLICATIONS_FUNCTIONS is
// left without them. The columns must come before the triggers, because Firebird checks a
// trigger's text when it is created and these texts set NEW.ISDIRTY.
void Step327(TStep7& s) {
  const char* tables[] = {"RETEA_CLIENTI", "RETEA_CLIENTI_PROPRIETARI", "RETELE_PROFILURI",
                          "RETELE_PROFILURI_FUNCTIONS"};
  for (const char* t : tables) s.Script(std::string("ALTER TABLE ") + t + " ADD ISDIRTY INTEGER");
  for (const char* t : tables) s.Script(std::string("ALTER TABLE ") + t + " ADD REC_VERSION INTEGER DEFAULT 0");
  // Uses the same trigger name as step 326, so CREATE OR ALTER replaces the earlier text instead
  // of adding a second trigger.
  s.Script(KeyTriggerText("RETEA_CLIENTI_BI0", "RETEA_CLIENTI", "RETEA_CLIENTI_GEN", true));
  s.Script(DirtyTriggerText("RETEA_CLIENTI_BU0", "RETEA_CLIENTI"));
  s.Script(KeyTriggerText("RETEA_CLIENTI_PROPRIETARI_BI0", "RETEA_CLIENTI_PROPRIETARI",
                          "RETEA_CLIENTI_PROPRIETARI_GEN", true));
  s.Script(DirtyTriggerText("RETEA_CLIENTI_PROPRIETARI_BU", "RETEA_CLIENTI_PROPRIETARI"));
  s.Script(KeyTriggerText("RETELE_PROFILURI_BI", "RETELE_PROFILURI", "RETELE_PROFILURI_GEN", true));
  s.Script(DirtyTriggerText("RETELE_PROFILURI_BU", "RETELE_PROFILURI"));
  s.Script(KeyTriggerText("RETELE_PROFILURI_FUNCTIONS_BI0", "RETELE_PROFILURI_FUNCTIONS",
                          "RETELE_PROFILURI_FUNCTIONS_GEN", true));
  s.Script(DirtyTriggerText("RETELE_PROFILURI_FUNCTIONS_BU", "RETELE_PROFILURI_FUNCTIONS"));
}

// The tree of rights, in its own shape (the tables go away at 734).
const char* const kGetAppFunctiiByIdParent =
    "CREATE OR ALTER PROCEDURE GET_APPFUNCTII_BYIDPARENT (AIDPARENT INTEGER)\n"
    "RETURNS (ID INTEGER, IDAPLICATIE INTEGER, PARENTID INTEGER, ITEM_NAME VARCHAR(50), ORDER_INDEX INTEGER, "
    "NIVEL INTEGER)\n"
    "AS\n"
    "DECLARE VARIABLE VID INTEGER;\n"
    "BEGIN\n"
    "  FOR SELECT ID FROM APPLICATIONS_FUNCTIONS WHERE PARENTID = :AIDPARENT ORDER BY ORDER_INDEX, ID INTO :VID DO\n"
    "  BEGIN\n"
    "    SELECT ID, IDAPLICATIE, PARENTID, ITEM_NAME, ORDER_INDEX FROM APPLICATIONS_FUNCTIONS WHERE ID = :VID\n"
    "      INTO :ID, :IDAPLICATIE, :PARENTID, :ITEM_NAME, :ORDER_INDEX;\n"
    "    NIVEL = 0;\n"
    "    SUSPEND;\n"
    "    FOR SELECT ID, IDAPLICATIE, PARENTID, ITEM_NAME, ORDER_INDEX, NIVEL FROM GET_APPFUNCTII_BYIDPARENT(:VID)\n"
    "      INTO :ID, :IDAPLICATIE, :PARENTID, :ITEM_NAME, :ORDER_INDEX, :NIVEL DO\n"
    "    BEGIN\n"
    "      NIVEL = NIVEL + 1;\n"
    "      SUSPEND;\n"
    "    END\n"
    "  END\n"
    "END";

// After the client's own rows, the procedure adds one more with ID -1 for the generic owner. A
// client with two owners gets three rows, and a client with none still gets one. The -1 marks a
// row that does not exist in the table.
const char* const kGetReteaClientiProprietari =
    "CREATE OR ALTER PROCEDURE GETRETEA_CLIENTI_PROPRIETARI (AIDCLIENT INTEGER)\n"
    "RETURNS (ID INTEGER, PROPRIETAR_IDGLOBAL VARCHAR(128))\n"
    "AS\n"
    "BEGIN\n"
    "  FOR SELECT ID, PROPRIETAR_IDGLOBAL FROM RETEA_CLIENTI_PROPRIETARI WHERE IDCLIENT = :AIDCLIENT ORDER BY ID\n"
    "    INTO :ID, :PROPRIETAR_IDGLOBAL DO SUSPEND;\n"
    "  ID = -1;\n"
    "  PROPRIETAR_IDGLOBAL = 'PROPRIETAR_GENERIC_12345';\n"
    "  SUSPEND;\n"
    "END";

// Replaces the parents' local IDs by global identity and animal code, in four parts with a commit
// after each of the first three. The new columns are committed before the fill uses them, and the
// old ones are dropped only after the fill, as they are its only source.
void Step328(TStep7& s) {
  // (1)
  s.Script(kGetAppFunctiiByIdParent);
  s.Script(
      "ALTER TABLE ANIMALE ADD IDGLOBAL_MAMA VARCHAR(128), ADD IDGLOBAL_TATA VARCHAR(128), "
      "ADD COD_ANIMAL_MAMA VARCHAR(20), ADD COD_ANIMAL_TATA VARCHAR(20)");
  // Both foreign keys go well ahead of the column drops in part 3, since Firebird refuses to drop
  // a column that a foreign key still uses.
  s.Script("ALTER TABLE ANIMALE DROP CONSTRAINT FK_ANIMALE_MAMA");
  s.Script("ALTER TABLE ANIMALE DROP CONSTRAINT FK_ANIMALE_TATA");
  s.FarmProcedure("GETTAURI");
  s.Commit(true);
  // (2) the parents by global identity and code.
  {
    std::unique_ptr<TUniQuery> animals = CreateUniQuery(s.Transaction());
    animals->SQL().SetText("SELECT ID, IDMAMA, IDTATA FROM ANIMALE\nWHERE ((IDMAMA IS NOT NULL) OR (IDTATA IS NOT NULL))");
    animals->Open();
    // Only the three IDs are kept in memory. The whole list is read before the first write,
    // because the writes go to the same table.
    struct Parents {
      int id, mama, tata;
    };
    std::vector<Parents> rows;
    for (; !animals->Eof(); animals->Next())
      rows.push_back({animals->FieldByName("ID").AsInteger(), animals->FieldByName("IDMAMA").AsInteger(),
                      animals->FieldByName("IDTATA").AsInteger()});
    animals->Close();
    std::unique_ptr<TUniQuery> write = CreateUniQueryWithUpdate(s.Transaction());
    // Copies one parent's identity and code into the given pair of columns. Column names cannot be
    // SQL parameters, so the text is rebuilt for each call while the values are still bound. When
    // the parent's row is not found, both values are bound as empty texts.
    auto set = [&](int aAnimal, int aParent, const char* aIdColumn, const char* aCodeColumn) {
      std::string idglobal, code;
      std::unique_ptr<TUniQuery> parent = s.Update().GetAnimal(aParent);
      if (!parent->IsEmpty()) {
        idglobal = parent->FieldByName("IDGLOBAL").AsString();
        code = parent->FieldByName("COD_ANIMAL").AsString();
      }
      write->SQL().SetText(std::string("UPDATE ANIMALE SET ") + aIdColumn + " = :AIDGLOBAL, " + aCodeColumn +
                           " = :ACOD WHERE ID = :AID");
      write->ParamByName("AIDGLOBAL").SetAsString(idglobal);
      write->ParamByName("ACOD").SetAsString(code);
      write->ParamByName("AID").SetAsInteger(aAnimal);
      write->ExecSQL();
    };
    for (const Parents& p : rows) {
      // Each parent is written on its own: an animal with mother 12 and father 0 gets one update,
      // and its father columns are not touched.
      if (p.mama > 0) set(p.id, p.mama, "IDGLOBAL_MAMA", "COD_ANIMAL_MAMA");
      if (p.tata > 0) set(p.id, p.tata, "IDGLOBAL_TATA", "COD_ANIMAL_TATA");
    }
  }
  s.Commit(true);
  // (3)
  s.FarmProcedure("GETANIMALELACTATIEBYPROPRIETAR");
  // The columns go only after the fill is committed and GETTAURI and
  // GETANIMALELACTATIEBYPROPRIETAR have their final texts, because a procedure that still used
  // them would block the drop.
  s.Script("ALTER TABLE ANIMALE DROP IDMAMA");
  s.Script("ALTER TABLE ANIMALE DROP IDTATA");
  // Moves the animals listed in TAURI to the generic owner, which step 324 must have put in place.
  // Animals without an owner stay without one, and those already with the generic owner are not
  // updated, so their update triggers do not run.
  s.Script(
      "UPDATE ANIMALE A SET A.IDPROPRIETAR = (SELECT FIRST 1 P.ID FROM PROPRIETARI P "
      "WHERE P.IDGLOBAL = 'PROPRIETAR_GENERIC_12345') "
      "WHERE A.ID IN (SELECT T.IDANIMAL FROM TAURI T) AND A.IDPROPRIETAR IS NOT NULL "
      "AND A.IDPROPRIETAR IS DISTINCT FROM (SELECT FIRST 1 P.ID FROM PROPRIETARI P "
      "WHERE P.IDGLOBAL = 'PROPRIETAR_GENERIC_12345')");
  s.Script(kGetReteaClientiProprietari);
  s.Commit(true);
  // (4)
  for (const std::string& table : s.UserTables()) {
    // The same tables are left out as in step 323, and again a failing table does not stop the
    // others.
    if (SkippedByTheFills(table)) continue;
    try {
      s.Update().FillIsDirtyAndRecVersion(table);
    } catch (const std::exception&) {
      // A table without ISDIRTY or REC_VERSION.
    }
  }
}

// Fills the rights tree of application 1, which GET_APPFUNCTII_BYIDPARENT reads back. Called with
// -1, that procedure gives "Animale" level 0, its child "Adaugare/Modificare Evenimente" level 1
// and "Calduri" below that level 2, since each return from a nested call adds one.
void Step330(TStep7& s) {
  struct Node {
    int id, parent;
    const char* name;
    int order;
  };
  // The order counts among siblings only: at the top, "Proprietari" has 1, "Animale" 2 and "Tauri"
  // 3, whatever their IDs. The parent of each node must be the ID of another node, or -1; the
  // table has no foreign key to check it.
  const Node nodes[] = {
      {1, -1, "Proprietari", 1},
      {2, 1, "Permite adaugarea de noi proprietari", 1},
      {3, 1, "Modificarea proprietarilor existenti", 2},
      {20, -1, "Tauri", 3},
      {21, 20, "Permite adaugarea de noi tauri", 1},
      {10, -1, "Animale", 2},
      {11, 10, "Permite adaugarea de noi animale", 1},
      {12, 10, "Modificarea animalelor existente", 2},
      {22, 20, "Modificarea taurilor existenti", 2},
      {13, 10, "Adaugare/Modificare Evenimente", 3},
      {14, 13, "Calduri", 1},
      {15, 13, "Monte", 2},
      {16, 13, "Fatari", 3},
      {17, 13, "Intarcari", 4},
      {18, 13, "Avorturi", 5},
  };
  // The names are put straight between quotes, so an apostrophe in a new name would have to be
  // doubled. The third node ends in VALUES (3, 1, 1, 'Modificarea proprietarilor existenti', 2).
  std::vector<std::string> lines;
  for (const Node& n : nodes)
    lines.push_back("INSERT INTO APPLICATIONS_FUNCTIONS (ID, IDAPLICATIE, PARENTID, ITEM_NAME, ORDER_INDEX) VALUES (" +
                    std::to_string(n.id) + ", 1, " + std::to_string(n.parent) + ", '" + n.name + "', " +
                    std::to_string(n.order) + ")");
  // Errors are not passed over here: a failing insert ends the step, as a node whose parent is
  // absent could not be reached from the top.
  s.ByLine(lines, false);
}

}  // namespace

// Registers the steps in ascending version order. The small add function only saves repeating the
// two shared arguments; it is used within this call, so capturing them by reference is enough.
void AddSteps307To330(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain) {
  auto add = [&](int aVersion, std::function<void(TStep7&)> aWork) { AddStep7(aSteps, aMain, aVersion, aWork); };
  // Version 307 has no work of its own, but still gets its entry in the list.
  add(307, [](TStep7&) {});
  add(308, [](TStep7& s) { s.FarmProcedure("RAP_STATISTICAL_EAD"); });
  add(309, [](TStep7& s) { s.FarmProcedure("RAP_STATISTICAL_EAD"); });
  add(310, [](TStep7& s) {
    for (const char* t : {"TEMP_TABLE_1", "TEMP_TABLE_2", "TEMP_TABLE_3"}) s.Script(std::string("DROP TRIGGER ") + t);
  });
  // The column is added first, so that the procedure is compiled against a table that already has
  // it.
  add(311, [](TStep7& s) {
    s.Script("ALTER TABLE CANTARIRI ADD SAVED_ISDIRTY INTEGER");
    s.FarmProcedure("RECOMPUTECANTARIRI");
  });
  add(312, Step312);
  add(313, [](TStep7& s) { s.FarmProcedure("GETCLASIFICAREBYMASTER"); });
  add(314, [](TStep7& s) { s.FarmProcedure("GETCLASIFICAREBYMASTER"); });
  add(315, [](TStep7& s) { FirstOperatorFor(s, "INVENTAR_MATERIALSEMINAL", "FK_INVENTAR_MS_USERS"); });
  add(316, [](TStep7& s) {
    for (const char* t : {"CLASIFICAREAFECTIUNI", "CLASIFICAREMEDICAMENTE", "AFECTIUNI", "TRATAMENTE", "MEDICAMENTE",
                          "ANIMALE_AFECTIUNI", "ANIMALE_AFECTIUNI_TRAT", "ANIMALE_AFECTIUNI_TMED"})
      s.Update().FillIDGlobalWithValueBovaris(t);
  });
  // The operators are assigned before the identities are filled, so INVENTAR_MEDICAMENTE is
  // changed twice in this step.
  add(317, [](TStep7& s) {
    FirstOperatorFor(s, "INVENTAR_MEDICAMENTE", "FK_INVENTAR_MED_USERS");
    for (const char* t : {"INTRARI_MEDICAMENTE", "IESIRI_MEDICAMENTE", "INVENTAR_MEDICAMENTE",
                          "INTRARIITEMS_MEDICAMENTE", "IESIRIITEMS_MEDICAMENTE", "INVENTARITEMS_MEDICAMENTE"})
      s.Update().FillIDGlobalWithValueBovaris(t);
  });
  add(318, [](TStep7& s) {
    for (const char* p : {"RECOMPUTELACTATIEDETAILS_M1", "RECOMPUTELACTATIEDETAILS_M2", "RECOMPUTELACTATIEDETAILS_M3"})
      s.FarmProcedure(p);
  });
  add(319, [](TStep7& s) { s.FarmProcedure("RAP_DCSI"); });
  add(320, Step320);
  add(321, Step321);
  add(322, Step322);
  add(323, Step323);
  add(324, Step324);
  add(325, [](TStep7& s) { s.Script("ALTER TABLE OPERATORI_AUTORIZATI ADD COD_RETEA VARCHAR(20)"); });
  add(326, Step326);
  // Steps 326 to 328 and 330 depend on each other: the tables come first, then their
  // synchronisation columns, then the procedures that read them, and the tree's rows last.
  add(327, Step327);
  add(328, Step328);
  add(329, [](TStep7& s) { s.Script("DROP TRIGGER CANTARIRI_AI"); });
  add(330, Step330);
}

}  // namespace bovaris
