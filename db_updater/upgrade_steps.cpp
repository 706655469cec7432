/*
 * Builds the ordered list that pairs each version number from 801 to 818 with the function making
 * that version's changes through TStepContext. Small builders turn an object's name into a named
 * script, reading either the farm database's structure scripts or the step scripts. Each step
 * relies on what the earlier ones left, and a later step may replace a form that an earlier one
 * installed. Within a step the order of calls carries the dependencies: domains before tables,
 * tables before their constraints, new columns before the code that uses them.
 */
#include "db_updater/upgrade_steps.h"

#include <initializer_list>
#include <string>

#include "db_updater/sql_script_set.h"

namespace bovaris {

namespace {

using K = TSqlObjectKind;

const TSqlScriptSet& Db() { return TSqlScriptSet::FarmDatabase(); }
const TSqlScriptSet& Own() { return TSqlScriptSet::StepScripts(); }

// A script whose text is the final form of an object in the structure scripts.
TScriptComponent Final(const std::string& aName, K aKind, const std::string& aObject) {
  // The first part only names the script and the second holds the statement, so one object can
  // appear in several steps under different script names.
  return {aName, Db().Object(aKind, aObject).text};
}
// The table has no primary key until the step adds it with Key, PrimaryKey or KeyAndTrigger, which
// must happen before a foreign key can point at it.
TScriptComponent Table(const std::string& aName, const std::string& aTable) {
  return {aName, Db().CreateTableWithoutPrimaryKey(aTable)};
}
// Gives the key a numbered script name of its own, where TStepContext::PrimaryKey is called with
// the table alone.
TScriptComponent Key(const std::string& aName, const std::string& aTable) {
  return {aName, Db().PrimaryKeyOf(aTable)};
}
// A form a step needs before the final one, from the step's own script.
TScriptComponent StepForm(const std::string& aName, int aStep, K aKind, const std::string& aObject) {
  // The number selects the file, so 806 reads "step806.sql". It need not be the running step: step
  // 814 passes 808 to install that step's form again.
  return {aName, Own().ObjectInFile("step" + std::to_string(aStep) + ".sql", aKind, aObject).text};
}
// A script of its own file ("step818_22.sql").
TScriptComponent OwnScript(const std::string& aName) {
  // The script name doubles as the file name, so renaming the script means renaming its file.
  return {aName, Own().OnlyStatementOf(aName + ".sql")};
}

// The ids pick single rows of one table, so that its reference rows can be spread over steps:
// DOCUMENTS_TYPEOF gets 1 to 17 in step 803, 18 to 22 in step 811, and 23 and 24 in step 815.
struct TRows {
  const char* table;
  std::vector<int> ids;
};
// A line-by-line script of the reference rows, one INSERT per line.
TScriptComponent Rows(const std::string& aName, std::initializer_list<TRows> aRows) {
  // The lines keep the order of the list, so a table whose rows are referred to must be listed
  // before the table that refers to them.
  std::string text;
  for (const TRows& r : aRows)
    for (const std::string& line : Db().RowsOf(r.table, r.ids)) text += line + "\n";
  return {aName, text};
}
// Both ends are included: Range(1, 16) gives sixteen ids and Range(102, 111) gives ten. A first id
// above the last gives an empty list.
std::vector<int> Range(int aFirst, int aLast) {
  std::vector<int> ids;
  for (int id = aFirst; id <= aLast; ++id) ids.push_back(id);
  return ids;
}
// StepName(803, 6) gives "step803_6".
std::string StepName(int aStep, int aOrder) {
  return "step" + std::to_string(aStep) + "_" + std::to_string(aOrder);
}

// Steps call this ahead of the tables and triggers they create, since a trigger body can only name
// a generator that exists.
void Generators(TStepContext& s, std::initializer_list<const char*> aNames) {
  for (const char* name : aNames) s.Generator(name);
}

// The helper key and before-insert trigger of a table.
void KeyAndTrigger(TStepContext& s, const std::string& aTable) {
  // The table must already exist. Tables whose before-insert trigger is taken from the structure
  // scripts call PrimaryKey alone and add the trigger by name.
  s.PrimaryKey(aTable);
  s.BeforeInsertTrigger(aTable);
}

// Changes nothing itself; its entry keeps the list of versions without a gap.
void Step801(TStepContext&) {}

// The values stored in the column are lost with it.
void Step802(TStepContext& s) { s.DropColumn("OPERATORI_AUTORIZATI", "TYPEOF"); }

// Creates the first group of tables, then their indexes, and only after a commit the reference
// rows. Tables that later steps alter are created in their step form, the others in their final
// form.
void Step803(TStepContext& s) {
  Generators(s, {"COUNTRY_CITIES_GEN", "VAT_RATES_GEN", "UNITS_OF_MEASURE_GEN", "CLIENTS_GEN",
                 "SUPPLIERS_GEN", "PRODUCTS_GEN", "OPTIONS_MANAGEMENT_GEN", "DOCUMENTS_TYPEOF_GEN",
                 "MANAGEMENT_INTRARI_GEN", "MANAGEMENT_INTRARI_ITEMS_GEN", "GLOBAL_TRANSACTION_GEN"});
  // Domains come first because a column can only be declared with a domain that already exists.
  const char* domains[] = {"DOMAIN_DISCOUNT_PERCENT", "DOMAIN_ACQ",     "DOMAIN_SALE_NO_VAT",
                           "DOMAIN_SALE_WITH_VAT",    "DOMAIN_QTY",     "DOMAIN_VAT_PERCENT",
                           "DOMAIN_DISCOUNT_VALUE",   "DOMAIN_SALE_VAT"};
  // The bound repeats the length of the array, so the two must change together. Script names count
  // from one: domains[0] becomes "step803_domain1".
  for (int i = 0; i < 8; ++i)
    s.Script(Final("step803_domain" + std::to_string(i + 1), K::Domain, domains[i]));

  s.Script(Table("step803_1", "COUNTRY_CITIES"));
  s.Script(Key("step803_2", "COUNTRY_CITIES"));
  s.Script(Final("step803_3", K::Trigger, "COUNTRY_CITIES_BI"));
  s.Script(Final("step803_4", K::Comment, "COUNTRY_CITIES.HIERARCHY_LEVEL"));
  s.Script(Final("step803_5", K::Comment, "COUNTRY_CITIES.TYPEOF"));

  // Five tables, each with its key and before-insert trigger.
  int order = 6;
  // Each table takes three numbers, for table, key and trigger: VAT_RATES gets 6 to 8, CLIENTS 12
  // to 14 and PRODUCTS 18 to 20. The foreign keys below therefore start at 21.
  for (const char* table : {"VAT_RATES", "UNITS_OF_MEASURE", "CLIENTS", "SUPPLIERS", "PRODUCTS"}) {
    const std::string t = table;
    // Later steps add columns to these two, VAT_NUMBER_BASE in step 808 and PRODUCT_CATEGORY in
    // step 816. Were the tables created in their final form, those ADD statements would fail on an
    // existing column.
    const bool altered = t == "SUPPLIERS" || t == "PRODUCTS";
    s.Script(altered ? StepForm(StepName(803, order), 803, K::Table, t) : Table(StepName(803, order), t));
    s.Script(Key(StepName(803, order + 1), t));
    // The final SUPPLIERS_BI is installed in step 808, after the VAT_NUMBER_BASE column and the
    // GET_VAT_NUMBER_BASE procedure have been created.
    s.Script(t == "SUPPLIERS" ? StepForm(StepName(803, order + 2), 803, K::Trigger, "SUPPLIERS_BI")
                              : Final(StepName(803, order + 2), K::Trigger, t + "_BI"));
    order += 3;
  }
  // Foreign keys wait until all five tables and their keys exist. They take the numbers 21 to 26,
  // so the next fixed name is step803_27.
  int fk = 21;
  for (const char* c : {"FK_CLIENTS_BCC", "FK_CLIENTS_SCC", "FK_SUPPLIERS_COUNTRY_CITIES",
                        "FK_PRODUCTS_VAT_RATES", "FK_PRODUCTS_SUPPLIERS", "FK_PRODUCTS_UM"})
    s.Script(Final(StepName(803, fk++), K::Constraint, c));
  s.Script(Final("step803_27", K::Comment, "PRODUCTS.PRICE_TYPEOF"));
  s.Script(Final("step803_28", K::Comment, "PRODUCTS.DISCOUNT_TYPEOF"));

  // Step form, because step 809 still has to widen VALUE_CONTROL.
  s.Script(StepForm("step803_29", 803, K::Table, "OPTIONS_MANAGEMENT"));
  s.Script(Key("step803_30", "OPTIONS_MANAGEMENT"));
  s.Script(Final("step803_31", K::Trigger, "OPTIONS_MANAGEMENT_BI"));

  // From here most keys and triggers come from KeyAndTrigger and use up no script number, so the
  // next table is already step803_33.
  s.Script(Table("step803_32", "DOCUMENTS_TYPEOF"));
  KeyAndTrigger(s, "DOCUMENTS_TYPEOF");

  // The final form fits although step 806 adds ISDIRTY_STOCK to this table, because step 818 drops
  // that column again.
  s.Script(Table("step803_33", "MANAGEMENT_INTRARI"));
  KeyAndTrigger(s, "MANAGEMENT_INTRARI");
  s.Script(Final("step803_34", K::Constraint, "FK_MANAGEMENT_INTRARI_DT"));
  s.Script(Final("step803_35", K::Constraint, "FK_MANAGEMENT_INTRARI_SUPPLIERS"));
  s.Script(Final("step803_36", K::Index, "MANAGEMENT_INTRARI_TYPEOF"));

  // Step form, because NAME_ANAF is added in step 808.
  s.Script(StepForm("step803_37", 803, K::Table, "MANAGEMENT_INTRARI_ITEMS"));
  KeyAndTrigger(s, "MANAGEMENT_INTRARI_ITEMS");
  // Numbers 38 to 42 go to these five constraints, which leaves 43 for the procedure below.
  fk = 38;
  for (const char* c : {"FK_MANAGEMENT_INTRARI_ITEMS_MI", "FK_MII_SALE_IDVAT", "FK_MII_PRODUCTS",
                        "FK_MII_UNITS_OF_MEASURE", "FK_MII_ACQ_IDVAT"})
    s.Script(Final(StepName(803, fk++), K::Constraint, c));

  // The procedure precedes the item triggers because a trigger body can only call a procedure that
  // exists.
  s.Script(Final("step803_43", K::Procedure, "UPDATE_M_INTRARE_VALUES"));
  s.Script(Final("step803_44", K::Trigger, "MANAGEMENT_INTRARI_ITEMS_AI"));
  s.Script(Final("step803_45", K::Trigger, "MANAGEMENT_INTRARI_ITEMS_AU"));
  s.Script(Final("step803_46", K::Trigger, "MANAGEMENT_INTRARI_ITEMS_AD"));

  for (const char* column : {"COUNTRY_CODE", "COUNTY_CODE", "HIERARCHY_LEVEL", "NAME_COMERCIAL",
                             "NAME_ORIGINAL", "SIRUTA_ID", "SIRUTA_IDPARENT"})
    s.Index("COUNTRY_CITIES", false, "", column);
  // Step 808 drops this index and creates it again under the same name from the structure scripts.
  s.Index("VAT_RATES", true, "VAT_RATES_UNIQ_LETTER", "VAT_LETTER");
  s.Index("VAT_RATES", true, "VAT_RATES_UNIQ_PERCENT", "VAT_PERCENT");
  s.Index("UNITS_OF_MEASURE", true, "UNITS_OF_MEASURE_UNIQ_NAME", "NAME");
  s.Index("CLIENTS", false, "BICC_CLIENTS", "BILLING_IDCOUNTRY_CITIES");
  s.Index("CLIENTS", false, "", "FIRST_NAME");
  s.Index("CLIENTS", false, "", "LAST_NAME");
  s.Index("SUPPLIERS", false, "", "FIRST_NAME");
  s.Index("SUPPLIERS", false, "", "LAST_NAME");
  s.Index("OPTIONS_MANAGEMENT", true, "OPTIONS_MANAGEMENT_UNIQ_TAG", "OPTION_TAG");
  // This index lasts until step 809, which drops it before widening the column.
  s.Index("OPTIONS_MANAGEMENT", false, "OM_VALUE_CONTROL", "VALUE_CONTROL");

  // The tables must be committed before rows can be inserted into them. The rows then go in with
  // the referenced VAT_RATES and UNITS_OF_MEASURE ahead of PRODUCTS.
  s.CommitAndRestart();
  // The locality rows (step803_AddCountryCityes) are not carried: the table
  // starts empty and the farm fills it.
  s.ScriptByLine(Rows("step803_AddValoriImplicite", {{"VAT_RATES", {1}},
                                                     {"UNITS_OF_MEASURE", Range(1, 16)},
                                                     {"DOCUMENTS_TYPEOF", Range(1, 17)},
                                                     {"PRODUCTS", {2, 3}}}));
  // Moves the generators past the fixed ids just inserted, so that new rows do not collide with
  // them: the units end at 16 here and the products at 3.
  s.SetGenerator("UNITS_OF_MEASURE_GEN", 100);
  s.SetGenerator("VAT_RATES_GEN", 100);
  s.SetGenerator("PRODUCTS_GEN", 1000);
}

// Builds the document table, then its items, then the ACQ rows of the items, because the foreign
// keys of each level need the table above it.
void Step804(TStepContext& s) {
  Generators(s, {"MANAGEMENT_IESIRI_GEN", "MANAGEMENT_IESIRI_ITEMS_GEN", "MANAGEMENT_IESIRI_ITEMS_ACQ_GEN"});
  // Step form, because ID_DOCUMENT_SOURCE is added in step 818.
  s.Script(StepForm("step804_1", 804, K::Table, "MANAGEMENT_IESIRI"));
  s.Script(Final("step804_2", K::Constraint, "FK_MANAGEMENT_IESIRI_CLIENTS"));
  s.Script(Final("step804_3", K::Constraint, "FK_MANAGEMENT_IESIRI_DT"));
  KeyAndTrigger(s, "MANAGEMENT_IESIRI");
  s.Index("MANAGEMENT_IESIRI", false, "", "TYPEOF");

  // Step form, because step 806 adds ACQ_EVENT_COMPUTED and QTY_FILLED, and step 818 adds
  // ID_ITEM_SOURCE.
  s.Script(StepForm("step804_4", 804, K::Table, "MANAGEMENT_IESIRI_ITEMS"));
  s.Script(Final("step804_5", K::Constraint, "FK_MANAGEMENT_IESIRI_ITEMS_MI"));
  s.Script(Final("step804_6", K::Constraint, "FK_M_IESIRE_I_PRODUCTS"));
  s.Script(Final("step804_7", K::Constraint, "FK_M_IESIRE_I_SALE_IDVAT"));
  s.Script(Final("step804_8", K::Constraint, "FK_M_IESIRE_I_UNITS_OF_MEASURE"));
  KeyAndTrigger(s, "MANAGEMENT_IESIRI_ITEMS");

  // Step 806 adds IDSTACK_PRODUCT to this table and drops EVENT_CREATED and IDUSER_CREATED, so its
  // final form cannot be used yet.
  s.Script(StepForm("step804_9", 804, K::Table, "MANAGEMENT_IESIRI_ITEMS_ACQ"));
  s.Script(Final("step804_10", K::Constraint, "FK_MII_ACQ_MII"));
  s.Script(Final("step804_11", K::Constraint, "FK_MII_ACQ_PRODUCTS"));
  s.Script(Final("step804_12", K::Constraint, "FK_MII_ACQ_MI"));
  KeyAndTrigger(s, "MANAGEMENT_IESIRI_ITEMS_ACQ");

  // An interim form that lets the three item triggers below be created; the final form replaces it
  // at the end of step 806.
  s.Script(StepForm("step804_13", 804, K::Procedure, "UPDATE_M_IESIRE_VALUES"));
  s.Script(Final("step804_14", K::Trigger, "MANAGEMENT_IESIRI_ITEMS_AI"));
  s.Script(Final("step804_15", K::Trigger, "MANAGEMENT_IESIRI_ITEMS_AU"));
  s.Script(Final("step804_16", K::Trigger, "MANAGEMENT_IESIRI_ITEMS_AD"));
}

void Step805(TStepContext& s) { s.Script(Final("step805_1", K::Procedure, "GET_LAST_DAYS")); }

// Adds the stock tables with the procedures that fill and recompute them. Several of these
// procedures are interim forms that steps 807, 808, 814 and 818 replace.
void Step806(TStepContext& s) {
  Generators(s, {"STOCK_PRODUCTS_GEN", "STOCK_PRODUCTS_ITEMS_GEN", "FISA_DEPOZIT_ITEMS_GEN",
                 "EVOLUTIE_STOC_ITEMS_GEN", "USER_OPTIONS_GEN", "PRODUCTS_ACQ_FD_ES_DIRTY_GEN",
                 "STACK_PRODUCTS_GEN"});
  // Both columns are temporary: they are added before the stock procedures of this step and
  // dropped in step 818, after those procedures have been replaced.
  s.Script({"step806_1", "ALTER TABLE MANAGEMENT_IESIRI ADD ISDIRTY_STOCK INTEGER"});
  s.Script({"step806_2", "ALTER TABLE MANAGEMENT_INTRARI ADD ISDIRTY_STOCK INTEGER"});

  s.Script(Table("step806_3", "STOCK_PRODUCTS"));
  s.Script(Final("step806_4", K::Constraint, "FK_STOCK_PRODUCTS_PRODUCTS"));
  KeyAndTrigger(s, "STOCK_PRODUCTS");
  s.Index("STOCK_PRODUCTS", true, "STOCK_PRODUCTS_UNIQ", "IDPRODUCT");

  // Step form, because IDLINK_ITEM is added in step 818.
  s.Script(StepForm("step806_5", 806, K::Table, "STOCK_PRODUCTS_ITEMS"));
  s.Script(Final("step806_6", K::Constraint, "FK_SPI_PRODUCTS"));
  KeyAndTrigger(s, "STOCK_PRODUCTS_ITEMS");
  s.Script(Final("step806_7", K::Constraint, "FK_SPI_STOCK_PRODUCTS"));
  s.Script(Final("step806_8", K::Procedure, "UPDATE_STOCK_PRODUCT"));
  s.Script(Final("step806_9", K::Trigger, "STOCK_PRODUCTS_ITEMS_AI"));
  s.Script(Final("step806_10", K::Trigger, "STOCK_PRODUCTS_ITEMS_BU"));
  s.Script(Final("step806_11", K::Trigger, "STOCK_PRODUCTS_ITEMS_AD"));
  s.Index("STOCK_PRODUCTS_ITEMS", false, "", "IDLINK");
  s.Index("STOCK_PRODUCTS_ITEMS", false, "STOCK_PRODUCTS_ITEMS_TL", "TYPEOF_LINK");
  // Allows one row for each document link and product. Step 818 replaces it with an index that
  // tells the lines of a document apart.
  s.Index("STOCK_PRODUCTS_ITEMS", true, "STOCK_PRODUCTS_ITEMS_UNIQ", "IDLINK, TYPEOF_LINK, IDPRODUCT");
  s.Script(Final("step806_12", K::Comment, "STOCK_PRODUCTS_ITEMS.TYPEOF_LINK"));

  s.Script(Final("step806_13", K::Procedure, "GET_OR_INSERT_STOCK_PRODUCTS"));
  // Interim forms of both procedures; step 808 installs the next ones and step 818 the final ones.
  s.Script(StepForm("step806_14", 806, K::Procedure, "INSERT_UPDATE_M_IESIRE_STOCK"));
  s.Script(StepForm("step806_15", 806, K::Procedure, "INSERT_UPDATE_M_INTRARE_STOCK"));

  // Step form for the same reason as STOCK_PRODUCTS_ITEMS: IDLINK_ITEM follows in step 818.
  s.Script(StepForm("step806_16", 806, K::Table, "FISA_DEPOZIT_ITEMS"));
  KeyAndTrigger(s, "FISA_DEPOZIT_ITEMS");
  s.Script(Table("step806_18", "EVOLUTIE_STOC_ITEMS"));
  KeyAndTrigger(s, "EVOLUTIE_STOC_ITEMS");
  // The script numbers do not follow the order of the calls here: 18 comes before 17, and 19 does
  // not occur.
  s.Script(Final("step806_17", K::Procedure, "GET_LOWER_DATE"));
  s.Script(Final("step806_20", K::Constraint, "FK_FDI_PRODUCTS"));
  // Created ahead of the procedures below, since a procedure can only raise an exception that
  // exists.
  s.Script(Final("step806_21", K::Exception, "INVALID_REMAIN_STACK_PRODUCT"));
  s.Script(Final("step806_22", K::Constraint, "FK_ESI_PRODUCTS"));

  s.Script(Final("step806_23", K::Procedure, "GET_VALORI_ACQ_BY_QTY"));
  s.Script(Final("step806_24", K::Procedure, "GET_BIGGER_DATE"));
  // First of three forms of this procedure; the next is installed in step 807 and the final one in
  // step 814.
  s.Script(StepForm("step806_25", 806, K::Procedure, "GET_DETALII_DOC_FD_PRODUCTS"));
  s.Script(Final("step806_26", K::Procedure, "GET_FIRST_EVENT_DATE_BY_PRODUCT"));
  s.Script(Final("step806_27", K::Procedure, "GET_ZERO_OVER_NULL_DOMAIN_ACQ"));
  s.Script(Final("step806_28", K::Procedure, "GET_ZERO_OVER_NULL_DOMAIN_QTY"));
  s.Script(Final("step806_29", K::Procedure, "GET_ZERO_OVER_NULL_DOMAIN_SNV"));
  s.Script(Final("step806_30", K::Procedure, "GET_ZERO_OVER_NULL_DOMAIN_SWV"));
  s.Script(Final("step806_31", K::Procedure, "INSERT_EVOLUTIE_STOC_ITEMS"));
  s.Script(StepForm("step806_32", 806, K::Procedure, "INSERT_FISA_DEPOZIT_ITEMS"));
  s.Script(Final("step806_33", K::Procedure, "RECOMPUTE_EVOLUTIE_STOC"));
  // This procedure is replaced in steps 807 and 808, installed again in step 814 and brought to
  // its final form in step 818.
  s.Script(StepForm("step806_34", 806, K::Procedure, "RECOMPUTE_FISA_DEPOZIT"));

  s.Script({"step806_35", "ALTER TABLE MANAGEMENT_IESIRI_ITEMS ADD ACQ_EVENT_COMPUTED TIMESTAMP"});
  s.Script({"step806_36", "ALTER TABLE MANAGEMENT_IESIRI_ITEMS ADD QTY_FILLED DOMAIN_QTY DEFAULT 0"});
  s.Index("MANAGEMENT_IESIRI", false, "", "INT_DOC_DATE");
  s.Index("MANAGEMENT_INTRARI", false, "", "INT_DOC_DATE");
  s.Index("FISA_DEPOZIT_ITEMS", false, "", "IDLINK");
  s.Index("FISA_DEPOZIT_ITEMS", false, "FISA_DEPOZIT_ITEMS_TL", "TYPEOF_LINK");
  s.Index("FISA_DEPOZIT_ITEMS", true, "FISA_DEPOZIT_ITEMS_UNIQ", "IDLINK, TYPEOF_LINK, IDPRODUCT");

  s.Script(Table("step806_37", "USER_OPTIONS"));
  KeyAndTrigger(s, "USER_OPTIONS");

  s.Script(Table("step806_38", "PRODUCTS_ACQ_FD_ES_DIRTY"));
  s.Script(Final("step806_39", K::Constraint, "FK_PAFE_PRODUCTS"));
  KeyAndTrigger(s, "PRODUCTS_ACQ_FD_ES_DIRTY");
  s.Index("PRODUCTS_ACQ_FD_ES_DIRTY", false, "PRODUCTS_AFE_DIRTY_EVENT_DATE", "EVENT_DATE");

  s.Script(Table("step806_40", "STACK_PRODUCTS"));
  s.Script(Final("step806_41", K::Constraint, "FK_SP_PRODUCTS"));
  KeyAndTrigger(s, "STACK_PRODUCTS");
  // The column waits until here because its foreign key, added next, needs STACK_PRODUCTS and its
  // primary key.
  s.Script({"step806_42", "ALTER TABLE MANAGEMENT_IESIRI_ITEMS_ACQ ADD IDSTACK_PRODUCT INTEGER NOT NULL"});
  s.Script(Final("step806_43", K::Constraint, "FK_MII_ACQ_STACK_PRODUCTS"));
  // ADD puts a column at the end of the table; this moves it to fifth place without touching the
  // data.
  s.Script({"step806_44", "ALTER TABLE MANAGEMENT_IESIRI_ITEMS_ACQ ALTER IDSTACK_PRODUCT POSITION 5"});

  s.Script(Final("step806_45", K::Procedure, "ADD_PRODUCTS_AFE_DIRTY_QUEUE"));
  s.Script(Final("step806_46", K::Procedure, "INSERT_STACK_PRODUCTS"));
  s.Script(Final("step806_47", K::Procedure, "CONSUME_STACK_PRODUCTS"));
  // Interim form, as is RECOMPUTE_PRODUCT_ACQ below; step 818 installs the final form of both.
  s.Script(StepForm("step806_48", 806, K::Procedure, "RECOMPUTE_STACK_PRODUCTS"));
  s.Script(Final("step806_49", K::Procedure, "INSERT_MII_ACQ"));
  s.Script(StepForm("step806_50", 806, K::Procedure, "RECOMPUTE_PRODUCT_ACQ"));

  s.Script({"step806_51", "ALTER TABLE MANAGEMENT_IESIRI_ITEMS ALTER QTY_FILLED POSITION 12"});
  s.Script({"step806_52", "ALTER TABLE MANAGEMENT_IESIRI_ITEMS ALTER ACQ_EVENT_COMPUTED POSITION 34"});

  s.Script(Final("step806_53", K::Procedure, "UPDATE_M_IESIRE_ITEM_ACQ"));
  s.Script(Final("step806_54", K::Trigger, "MANAGEMENT_IESIRI_ITEMS_ACQ_AI"));
  s.Script(Final("step806_55", K::Trigger, "MANAGEMENT_IESIRI_ITEMS_ACQ_AU"));
  s.Script(Final("step806_56", K::Trigger, "MANAGEMENT_IESIRI_ITEMS_ACQ_AD"));
  // This column and IDUSER_CREATED came with the step 804 form of the table and end here.
  s.Script({"step806_57", "ALTER TABLE MANAGEMENT_IESIRI_ITEMS_ACQ DROP EVENT_CREATED"});
  s.Script({"step806_58", "ALTER TABLE MANAGEMENT_IESIRI_ITEMS_ACQ DROP IDUSER_CREATED"});
  // Replaces the interim form from step 804, now that QTY_FILLED and ACQ_EVENT_COMPUTED exist.
  s.Script(Final("step806_59", K::Procedure, "UPDATE_M_IESIRE_VALUES"));
}

void Step807(TStepContext& s) {
  s.Generator("ANAF_DOCUMENTS_INBOUND_GEN");
  // Step form, because IDSUPPLIER is added in step 808.
  s.Script(StepForm("step807_1", 807, K::Table, "ANAF_DOCUMENTS_INBOUND"));
  KeyAndTrigger(s, "ANAF_DOCUMENTS_INBOUND");
  s.Index("ANAF_DOCUMENTS_INBOUND", false, "ADI_INDEX_ANAF", "INDEX_ANAF");
  s.Script(StepForm("step807_2", 807, K::Procedure, "GET_DETALII_DOC_FD_PRODUCTS"));
  s.Script(StepForm("step807_3", 807, K::Procedure, "RECOMPUTE_FISA_DEPOZIT"));
}

void Step808(TStepContext& s) {
  Generators(s, {"ADII_GEN", "PRODUCTS_SUPPLIERS_GEN", "MANAGEMENT_INTRARI_ANAF_GEN"});
  // Added early, because the FK_ADDI_SUPPLIERS constraint and the ANAF_DOCUMENTS_INBOUND_AU
  // trigger come later in this step.
  s.Script({"step808_1", "ALTER TABLE ANAF_DOCUMENTS_INBOUND ADD IDSUPPLIER INTEGER"});
  s.Script({"step808_2", "ALTER TABLE SUPPLIERS ADD VAT_NUMBER_BASE VARCHAR(50)"});
  // The column and this procedure come before the two SUPPLIERS triggers, so that the trigger
  // bodies can refer to them.
  s.Script(Final("step808_3", K::Procedure, "GET_VAT_NUMBER_BASE"));
  s.Script(Final("step808_4", K::Trigger, "SUPPLIERS_BI"));
  s.Script(Final("step808_5", K::Trigger, "SUPPLIERS_BU"));

  s.Script(Table("step808_6", "ANAF_DOCUMENTS_INBOUND_ITEMS"));
  // Only the key is added here, because the before-insert trigger of this table is step808_12,
  // taken from the structure scripts.
  s.PrimaryKey("ANAF_DOCUMENTS_INBOUND_ITEMS");
  s.Index("ANAF_DOCUMENTS_INBOUND_ITEMS", false, "ADII_ITEM_NAME", "ITEM_NAME");
  s.Script(Table("step808_7", "PRODUCTS_SUPPLIERS"));
  KeyAndTrigger(s, "PRODUCTS_SUPPLIERS");
  s.Index("PRODUCTS_SUPPLIERS", false, "PRODUCTS_SUPPLIERS_NAME", "NAME");

  // The constraints wait until both new tables and their keys exist.
  s.Script(Final("step808_8", K::Constraint, "FK_ADII_ADI"));
  s.Script(Final("step808_9", K::Constraint, "FK_ADII_PRODUCTS"));
  s.Script(Final("step808_10", K::Constraint, "FK_PRODUCTS_SUPPLIERS_PRODUCTS"));
  s.Script(Final("step808_11", K::Constraint, "FK_PRODUCTS_SUPPLIERS_SUPPLIERS"));
  s.Script(Final("step808_12", K::Trigger, "ANAF_DOCUMENTS_INBOUND_ITEMS_BI"));

  s.Script(Table("step808_13", "MANAGEMENT_INTRARI_ANAF"));
  KeyAndTrigger(s, "MANAGEMENT_INTRARI_ANAF");
  s.Script(Final("step808_14", K::Constraint, "FK_MANAGEMENT_INTRARI_ANAF_ADI"));
  s.Script(Final("step808_15", K::Constraint, "FK_MANAGEMENT_INTRARI_ANAF_MI"));
  s.Script(Final("step808_16", K::Constraint, "FK_ADDI_SUPPLIERS"));
  s.Script(Final("step808_17", K::Trigger, "ANAF_DOCUMENTS_INBOUND_AU"));

  s.Script({"step808_18", "ALTER TABLE MANAGEMENT_INTRARI_ITEMS ADD NAME_ANAF VARCHAR(255)"});
  s.Script({"step808_19", "ALTER TABLE MANAGEMENT_INTRARI_ITEMS ALTER NAME_ANAF POSITION 5"});

  // The old index has to go first because the new one takes the same name.
  s.Script({"step808_20", "DROP INDEX VAT_RATES_UNIQ_LETTER"});
  s.Script(Final("step808_21", K::Index, "VAT_RATES_UNIQ_LETTER"));

  // These four replace the forms that steps 806 and 807 installed, and they are interim too: step
  // 818 brings each to its final form.
  s.Script(StepForm("step808_22", 808, K::Procedure, "INSERT_UPDATE_M_IESIRE_STOCK"));
  s.Script(StepForm("step808_23", 808, K::Procedure, "INSERT_UPDATE_M_INTRARE_STOCK"));
  s.Script(StepForm("step808_24", 808, K::Procedure, "RECOMPUTE_FISA_DEPOZIT"));
  s.Script(StepForm("step808_25", 808, K::Procedure, "RECOMPUTE_PRODUCT_ACQ"));
}

void Step809(TStepContext& s) {
  // The index has to go before the column grows, because a key over 8191 characters is beyond the
  // engine's limit for index keys. No later step creates it again.
  s.Script({"step809_1", "DROP INDEX OM_VALUE_CONTROL"});
  // 8191 characters is the longest VARCHAR that UTF8 allows (10000 is refused).
  s.Script({"step809_2", "ALTER TABLE OPTIONS_MANAGEMENT ALTER VALUE_CONTROL TYPE VARCHAR(8191)"});
}

// VAT_RATES 2 and 3 lie below the 100 that step 803 gave VAT_RATES_GEN, so only the units'
// generator has to move.
void Step810(TStepContext& s) {
  s.ScriptByLine(
      Rows("step810_AddValoriImplicite", {{"VAT_RATES", {2, 3}}, {"UNITS_OF_MEASURE", Range(102, 111)}}));
  // New units must take ids after the e-invoice units 102 to 111.
  s.SetGenerator("UNITS_OF_MEASURE_GEN", Db().GeneratorValueOf("UNITS_OF_MEASURE_GEN"));
}

// Rows only, with no change of structure; the ids continue after the 17 that step 803 inserted.
void Step811(TStepContext& s) {
  s.ScriptByLine(Rows("step811_AddValoriImplicite", {{"DOCUMENTS_TYPEOF", Range(18, 22)}}));
}

void Step812(TStepContext& s) {
  Generators(
      s, {"PRODUCTION_COST_REPORT_GEN", "PCRI_GEN", "PRODUCTION_COST_SUMMARY_GEN", "PCSD_GEN", "PCSI_GEN"});
  s.Script(Table("step812_1", "PRODUCTION_COST_REPORT"));
  KeyAndTrigger(s, "PRODUCTION_COST_REPORT");
  s.Script(Table("step812_2", "PRODUCTION_COST_REPORT_ITEMS"));
  // Key alone, because the before-insert trigger follows by name from the structure scripts.
  s.PrimaryKey("PRODUCTION_COST_REPORT_ITEMS");
  s.Script(Final("step812_3", K::Trigger, "PRODUCTION_COST_REPORT_ITEMS_BI"));
  s.Script(Final("step812_4", K::Constraint, "FK_PCR_PRODUCTS"));
  s.Script(Final("step812_5", K::Constraint, "FK_PCRI_PCR"));
  s.Script(Final("step812_6", K::Constraint, "FK_PCRI_PRODUCTS"));
  s.Script(Final("step812_7", K::Constraint, "FK_PCRI_DOCUMENTS_TYPEOF"));
  s.Script(Final("step812_8", K::Constraint, "UNQ_PCRI_PD"));

  // Step form, like the DOCS and ITEMS tables below, because step 818 adds IS_INCOMPLETE to all
  // three.
  s.Script(StepForm("step812_9", 812, K::Table, "PRODUCTION_COST_SUMMARY"));
  KeyAndTrigger(s, "PRODUCTION_COST_SUMMARY");
  s.Script(Final("step812_10", K::Constraint, "FK_PCS_PCR"));
  s.Script(Final("step812_11", K::Constraint, "FK_PCS_PRODUCTS"));

  s.Script(StepForm("step812_12", 812, K::Table, "PRODUCTION_COST_SUMMARY_DOCS"));
  s.PrimaryKey("PRODUCTION_COST_SUMMARY_DOCS");
  s.Script(Final("step812_13", K::Trigger, "PRODUCTION_COST_SUMMARY_DOCS_BI"));

  // Besides the columns of step 818, this table also waits for step 815, which lets IDPRODUCT be
  // null.
  s.Script(StepForm("step812_14", 812, K::Table, "PRODUCTION_COST_SUMMARY_ITEMS"));
  s.Script(Key("step812_15", "PRODUCTION_COST_SUMMARY_ITEMS"));
  s.Script(Final("step812_16", K::Trigger, "PCSI_BI"));
  s.Script(Final("step812_17", K::Constraint, "FK_PCSI_PCS"));
  // Needs PRODUCTION_COST_SUMMARY_DOCS and its key, which is why that table is created before this
  // one.
  s.Script(Final("step812_18", K::Constraint, "FK_PCSI_PCSD"));
  s.Script(Final("step812_19", K::Constraint, "FK_PCSI_PRODUCTS"));
  s.Script(Final("step812_20", K::Constraint, "FK_PCSD_PCS"));
  s.Script(Final("step812_21", K::Constraint, "FK_PCSD_DOCUMENTS_TYPEOF"));
}

void Step813(TStepContext& s) {
  Generators(s, {"MANAGEMENT_RAPORT_GESTIUNE_GEN", "MANAGEMENT_RGI_GEN"});
  s.Script(Table("step813_1", "MANAGEMENT_RAPORT_GESTIUNE"));
  KeyAndTrigger(s, "MANAGEMENT_RAPORT_GESTIUNE");
  // The index is unique, so no two rows can have the same EVENT_DATE.
  s.Index("MANAGEMENT_RAPORT_GESTIUNE", true, "MANAGEMENT_RG_EVENT_DATE_UNIQ", "EVENT_DATE");
  s.Script(Table("step813_2", "MANAGEMENT_RGI"));
  s.PrimaryKey("MANAGEMENT_RGI");
  s.Script(Final("step813_3", K::Trigger, "MANAGEMENT_RGI_BI"));
  s.Script(Final("step813_4", K::Constraint, "FK_MANAGEMENT_RGI_RG"));
  s.Script(Final("step813_5", K::Index, "MANAGEMENT_RGI_LINKS"));
}

void Step814(TStepContext& s) {
  s.Script(Final("step814_1", K::Procedure, "GET_DETALII_DOC_FD_PRODUCTS"));
  // The card procedure of step 808 once more, compiled against the final
  // document texts.
  s.Script(StepForm("step814_2", 808, K::Procedure, "RECOMPUTE_FISA_DEPOZIT"));
}

void Step815(TStepContext& s) {
  // Continues the numbering of the eight domains of step 803 and precedes the tables, whose
  // columns may use it.
  s.Script(Final("step815_domain9", K::Domain, "DOMAIN_COST"));
  s.ScriptByLine(Rows("step815_AddValoriImplicite", {{"DOCUMENTS_TYPEOF", {23, 24}}}));
  Generators(s, {"MANAGEMENT_GENERAL_COSTS_GEN", "MGC_ITEMS_GEN"});
  s.Script(Table("step815_1", "MANAGEMENT_GENERAL_COSTS"));
  KeyAndTrigger(s, "MANAGEMENT_GENERAL_COSTS");
  s.Index("MANAGEMENT_GENERAL_COSTS", false, "MGC_INT_DOC_DATE", "INT_DOC_DATE");
  s.Index("MANAGEMENT_GENERAL_COSTS", false, "MGC_TYPEOF", "TYPEOF");
  s.Script(Final("step815_2", K::Constraint, "FK_MANAGEMENT_GENERAL_COSTS_DT"));
  s.Script(Table("step815_3", "MGC_ITEMS"));
  KeyAndTrigger(s, "MGC_ITEMS");
  // Created before the three MGC_ITEMS triggers, so that they can call it.
  s.Script(Final("step815_4", K::Procedure, "UPDATE_MGC_VALUES"));
  s.Script(Final("step815_5", K::Constraint, "FK_MGC_ITEMS_MGC"));
  s.Script(Final("step815_6", K::Trigger, "MGC_ITEMS_AD"));
  s.Script(Final("step815_7", K::Trigger, "MGC_ITEMS_AI"));
  s.Script(Final("step815_8", K::Trigger, "MGC_ITEMS_AU"));
  // The engine keeps its system tables to itself: the column takes nulls
  // through its own statement.
  s.Script({"step815_9", "ALTER TABLE PRODUCTION_COST_SUMMARY_ITEMS ALTER COLUMN IDPRODUCT DROP NOT NULL"});
  // The fixed rows now reach id 24; starting at 100 keeps new document types clear of them and
  // leaves a gap for further fixed rows.
  s.SetGenerator("DOCUMENTS_TYPEOF_GEN", 100);
}

void Step816(TStepContext& s) {
  // The column has no default and accepts null, so existing products have no category after the
  // upgrade.
  s.Script({"step816_1", "ALTER TABLE PRODUCTS ADD PRODUCT_CATEGORY INTEGER"});
}

void Step817(TStepContext& s) {
  Generators(s, {"SCAN_CODE_LISTS_GEN", "SCAN_CODE_LIST_ITEMS_GEN"});
  s.Script(Table("step817_1", "SCAN_CODE_LISTS"));
  s.Script(Final("step817_2", K::Constraint, "UNQ_SCAN_CODE_LISTS"));
  KeyAndTrigger(s, "SCAN_CODE_LISTS");
  s.Script(Table("step817_3", "SCAN_CODE_LIST_ITEMS"));
  KeyAndTrigger(s, "SCAN_CODE_LIST_ITEMS");
  // Constraints come last, since FK_SCLI_SCL needs SCAN_CODE_LISTS with its key.
  s.Script(Final("step817_4", K::Constraint, "FK_SCLI_ANIMALE"));
  s.Script(Final("step817_5", K::Constraint, "FK_SCLI_SCL"));
}

// Works in stages separated by commits: empty the stock and cost tables, change the structure,
// replace the procedures and triggers, then run the step's own scripts.
void Step818(TStepContext& s) {
  // The rows go first because IDLINK_ITEM is added below as NOT NULL without a default, and old
  // rows would have no value for it. MANAGEMENT_IESIRI_ITEMS_ACQ is emptied before STACK_PRODUCTS,
  // which it refers to. STOCK_PRODUCTS keeps its rows and only has its figures set to zero.
  for (const char* sql :
       {"DELETE FROM MANAGEMENT_IESIRI_ITEMS_ACQ", "DELETE FROM STACK_PRODUCTS",
        "DELETE FROM FISA_DEPOZIT_ITEMS", "DELETE FROM EVOLUTIE_STOC_ITEMS",
        "DELETE FROM STOCK_PRODUCTS_ITEMS", "UPDATE STOCK_PRODUCTS SET STOCK = 0, ISREINITIALIZARE = 0",
        "DELETE FROM MANAGEMENT_RAPORT_GESTIUNE", "DELETE FROM PRODUCTION_COST_SUMMARY",
        "DELETE FROM PRODUCTS_ACQ_FD_ES_DIRTY"})
    s.Sql(sql);
  // The deletions are committed before the same tables are altered.
  s.CommitAndRestart();

  // Must exist before the procedures created below, whose bodies may raise it.
  s.Sql(Db().Object(K::Exception, "INVALID_SOURCE_ALLOCATION").text);
  s.Generator("STOCK_DIRTY_DOCUMENTS_GEN");
  s.Script(Table("step818_1", "STOCK_DIRTY_DOCUMENTS"));
  KeyAndTrigger(s, "STOCK_DIRTY_DOCUMENTS");
  s.Index("STOCK_DIRTY_DOCUMENTS", false, "STOCK_DIRTY_DOCUMENTS_LINK", "IDLINK, TYPEOF_LINK");

  // The IS_INCOMPLETE columns have a default of 0 to go with NOT NULL; the two source columns on
  // MANAGEMENT_IESIRI and its items accept null, so existing documents stay valid without a
  // source.
  for (const char* sql :
       {"ALTER TABLE STOCK_PRODUCTS_ITEMS ADD IDLINK_ITEM INTEGER NOT NULL",
        "ALTER TABLE FISA_DEPOZIT_ITEMS ADD IDLINK_ITEM INTEGER NOT NULL",
        "ALTER TABLE MANAGEMENT_IESIRI ADD ID_DOCUMENT_SOURCE INTEGER",
        "ALTER TABLE MANAGEMENT_IESIRI_ITEMS ADD ID_ITEM_SOURCE INTEGER",
        "ALTER TABLE PRODUCTION_COST_SUMMARY_ITEMS ADD IS_INCOMPLETE INTEGER DEFAULT 0 NOT NULL",
        "ALTER TABLE PRODUCTION_COST_SUMMARY_ITEMS ADD IS_INCOMPLETE_REASON VARCHAR(255)",
        "ALTER TABLE PRODUCTION_COST_SUMMARY_DOCS ADD IS_INCOMPLETE INTEGER DEFAULT 0 NOT NULL",
        "ALTER TABLE PRODUCTION_COST_SUMMARY ADD IS_INCOMPLETE INTEGER DEFAULT 0 NOT NULL"})
    s.Sql(sql);
  // The new columns were added at the end of their tables; these calls move five of them to their
  // places.
  s.ColumnPosition("STOCK_PRODUCTS_ITEMS", 6, "IDLINK_ITEM");
  s.ColumnPosition("FISA_DEPOZIT_ITEMS", 5, "IDLINK_ITEM");
  s.ColumnPosition("MANAGEMENT_IESIRI", 5, "ID_DOCUMENT_SOURCE");
  s.ColumnPosition("MANAGEMENT_IESIRI_ITEMS", 4, "ID_ITEM_SOURCE");
  s.ColumnPosition("PRODUCTION_COST_SUMMARY", 10, "IS_INCOMPLETE");
  s.Sql("DROP INDEX STOCK_PRODUCTS_ITEMS_UNIQ");
  s.Sql("DROP INDEX FISA_DEPOZIT_ITEMS_UNIQ");
  s.Index("STOCK_PRODUCTS_ITEMS", true, "STOCK_PRODUCTS_ITEMS_UNIQ", "TYPEOF_LINK, IDLINK, IDLINK_ITEM");
  s.Index("FISA_DEPOZIT_ITEMS", true, "FISA_DEPOZIT_ITEMS_UNIQ", "TYPEOF_LINK, IDLINK, IDLINK_ITEM");
  s.Sql(Db().Object(K::Constraint, "FK_MIE_DOCUMENT_SOURCE").text);
  s.Sql(Db().Object(K::Constraint, "FK_MIEI_ITEM_SOURCE").text);
  // Commits the new columns before the procedures that are compiled against them.
  s.CommitAndRestart();

  // The eight procedures take the numbers 2 to 9, and the two triggers after them 10 and 11. Keep
  // the order of the list, since a procedure has to follow the ones it calls.
  int order = 2;
  for (const char* procedure :
       {"ADD_STOCK_DIRTY_DOCUMENT", "ADD_DIRTY_QUEUE_M_INTRARE", "ADD_DIRTY_QUEUE_M_IESIRE",
        "ADD_DIRTY_QUEUE_M_GENERAL_COST", "INSERT_UPDATE_M_INTRARE_STOCK", "INSERT_UPDATE_M_IESIRE_STOCK",
        "INSERT_FISA_DEPOZIT_ITEMS", "RECOMPUTE_FISA_DEPOZIT"})
    s.Script(Final(StepName(818, order++), K::Procedure, procedure));
  s.Script(Final("step818_10", K::Trigger, "PCRI_AIUD"));
  s.Script(Final("step818_11", K::Trigger, "PRODUCTION_COST_REPORT_AU"));
  // Nine procedures take the numbers 12 to 20, which leaves 21 for the trigger below.
  order = 12;
  for (const char* procedure :
       {"GET_M_INTRARE_REMAINING", "GET_WRONG_LINES_M_IESIRE_SOURCE", "GET_M_INTRARE_ALLOCATIONS",
        "VALIDATE_M_IESIRE_SOURCE", "VALIDATE_M_INTRARE_ALLOCATIONS", "RECOMPUTE_PRODUCT_ACQ",
        "GET_M_INTRARI_NOT_CONSUMED", "GET_M_IITEMS_WITH_REMAINING", "RECOMPUTE_STACK_PRODUCTS"})
    s.Script(Final(StepName(818, order++), K::Procedure, procedure));
  s.Script(Final("step818_21", K::Trigger, "MANAGEMENT_IESIRI_ITEMS_AU_PCS"));
  // Possible only now: the engine refuses to drop a column that a stored procedure still uses, and
  // the stock procedures were replaced above.
  s.Sql("ALTER TABLE MANAGEMENT_INTRARI DROP ISDIRTY_STOCK");
  s.Sql("ALTER TABLE MANAGEMENT_IESIRI DROP ISDIRTY_STOCK");
  s.CommitAndRestart();

  s.Script(OwnScript("step818_22"));
  // Its place matters: it sees the database after step818_22 and before step818_23.
  s.LogServicesWithoutSource();
  s.Script(OwnScript("step818_23"));
  s.Script(OwnScript("step818_24"));
  s.Script(Final("step818_25", K::Procedure, "RAP_ANIMALE_REFORMA"));
}

}  // namespace

// Only pairs numbers with functions; script texts are looked up when a step runs. Keep the entries
// in ascending order, and give a new step both a function and an entry here.
std::vector<TUpgradeStep> UpgradeSteps() {
  return {{801, Step801}, {802, Step802}, {803, Step803}, {804, Step804}, {805, Step805}, {806, Step806},
          {807, Step807}, {808, Step808}, {809, Step809}, {810, Step810}, {811, Step811}, {812, Step812},
          {813, Step813}, {814, Step814}, {815, Step815}, {816, Step816}, {817, Step817}, {818, Step818}};
}

}  // namespace bovaris
