// The management tables of a fresh farm database: row convention, keys,
// reference rows, refused values and the triggers that need no procedure.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/tests/farm_db_fixture.h"
#include "db/tests/sample_rows.h"

using bovaris::testing::FarmDbTest;
using bovaris::testing::InsertSampleRows;
using bovaris::testing::Table;

namespace {

// Checks a newly built Firebird farm database by running SQL through the fixture's db object and
// comparing the answers as text. Some tests look at the seeded rows and generators directly; the
// others first call InsertSampleRows, whose rows with ids such as 900 and 901 serve as parents,
// duplicates and victims for their statements. Two tables drive much of the work: kRowCases feeds
// the parameterized insert test, and kFkCases feeds the foreign key test. A completeness test
// joins the two by comparing the foreign keys found in the catalog with those listed. The tests
// need a database of their own each time, because they expect exact counts and generator values
// while changing rows.
class ManagementSchema : public FarmDbTest {};

// ---------------------------------------------------------------------------
// Reference rows and generator positions

TEST_F(ManagementSchema, ReferenceRowsAreThere) {
  // Values are compared as text, so the expected strings also pin the scale of the column: a rate
  // of 21 must come back as "21.00". ORDER BY is needed because the comparison is row by row and
  // SQL promises no order without it.
  EXPECT_EQ(db.Rows("SELECT ID, VAT_PERCENT, VAT_LETTER, IS_DEFAULT, IDUSER_CREATED FROM VAT_RATES ORDER BY ID"),
            Table({{"1", "21.00", "A", "0", "1"}, {"2", "11.00", "B", "0", "1"}, {"3", "0.00", "E", "0", "1"}}));

  // The byte length is selected beside the name so that a trailing blank cannot go unnoticed. The
  // unit with id 111 is stored as "H87 " and must report 4 bytes, not 3; the duplicate test below
  // depends on that stored blank.
  EXPECT_EQ(db.Rows("SELECT ID, NAME, OCTET_LENGTH(NAME) FROM UNITS_OF_MEASURE ORDER BY ID"),
            Table({{"1", "Buc", "3"},     {"2", "Set", "3"},   {"3", "Cutie", "5"},  {"4", "Pachet", "6"},
                   {"5", "Rola", "4"},    {"6", "Kg", "2"},    {"7", "g", "1"},      {"8", "Litru", "5"},
                   {"9", "ml", "2"},      {"10", "mc", "2"},   {"11", "M", "1"},     {"12", "mm", "2"},
                   {"13", "mp", "2"},     {"14", "m3", "2"},   {"15", "Balot", "5"}, {"16", "doza", "4"},
                   {"102", "EA", "2"},    {"103", "MON", "3"}, {"104", "XBG", "3"},  {"105", "KGM", "3"},
                   {"106", "LTR", "3"},   {"107", "XVI", "3"}, {"108", "TNE", "3"},  {"109", "H18", "3"},
                   {"110", "XPP", "3"},   {"111", "H87 ", "4"}}));

  // ID and TYPEOF are different numbers, and several rows share one TYPEOF: ids 8 and 16 to 21 all
  // carry 32. Columns named IDDOCUMENT_TYPEOF elsewhere hold the ID, so a consumption document of
  // id 16 has TYPEOF 32.
  EXPECT_EQ(db.Rows("SELECT ID, TYPEOF, NAME FROM DOCUMENTS_TYPEOF ORDER BY ID"),
            Table({{"1", "1", "Intrare de la Furnizor"},
                   {"2", "2", "Intrare din alta Gestiune Proprie"},
                   {"3", "3", "Retur Vanzare cu Ridicata"},
                   {"4", "4", "Intrare productie lapte"},
                   {"5", "4", "Intrare vitel"},
                   {"6", "30", "Retur catre Furnizor"},
                   {"7", "31", "Vanzare cu Ridicata"},
                   {"8", "32", "Consum Intern"},
                   {"9", "33", "Transfer catre alta Gestiune Proprie"},
                   {"10", "50", "Inventar cu Numarare"},
                   {"11", "51", "Corectii de Stoc"},
                   {"12", "52", "Compensare intre Produse"},
                   {"13", "70", "Modificari de Pret"},
                   {"14", "90", "Productie (asamblare/dezasamblare)"},
                   {"15", "31", "Vandut lapte la Procesator"},
                   {"16", "32", "Consum lapte catre Angajati"},
                   {"17", "32", "Consum lapte pentru Vitei"},
                   {"18", "32", "Consum Furaje - Lapte"},
                   {"19", "32", "Consum Furaje - Vitei"},
                   {"20", "32", "Consum Diverse - Vitei"},
                   {"21", "32", "Consum Diverse - Lapte"},
                   {"22", "4", "Intrare productie diverse"},
                   {"23", "80", "Costuri Generale"},
                   {"24", "80", "Salarii"}}));

  // The seeded products repeat the unit name and VAT data beside the ids, and the copies must
  // agree with the rows they name. The net price follows from the gross one at five decimals: 1.00
  // / 1.21 = 0.82645. A nullptr cell stands for SQL NULL, which differs from an empty string.
  EXPECT_EQ(db.Rows("SELECT ID, NAME, PRODUCT_TYPEOF, IDUM, UNITATE_MASURA, IDVAT, VAT_PERCENT, VAT_LETTER,"
                    " PRICE_TYPEOF, PRICE_WITH_VAT, PRICE_NO_VAT, DISCOUNT_TYPEOF, DISCOUNT_PERCENT, DISCOUNT_VALUE,"
                    " PRICE_DISCOUNTED_WITH_VAT, PRICE_DISCOUNTED_NO_VAT, SKU, IDSUPPLIER_DEFAULT, PRODUCT_CATEGORY"
                    " FROM PRODUCTS ORDER BY ID"),
            Table({{"2", "Lapte vaca", "1", "8", "Litru", "1", "21.00", "A", "1", "1.00", "0.82645", "0", "0.00",
                    "0.00", "1.00", "0.82645", nullptr, nullptr, nullptr},
                   {"3", "Vitel", "1", "1", "Buc", "1", "21.00", "A", "1", "1.00", "0.82645", "0", "0.00", "0.00",
                    "1.00", "0.82645", nullptr, nullptr, nullptr}}));

  // Every reference row is recorded as made by user 1 at build time.
  for (const char* table : {"VAT_RATES", "UNITS_OF_MEASURE", "DOCUMENTS_TYPEOF", "PRODUCTS"})
    EXPECT_EQ(Count(table, "IDUSER_CREATED <> 1 OR EVENT_CREATED IS NULL OR EVENT_DELETED IS NOT NULL"), "0")
        << table;

  // The nomenclature ships empty; management documents and options too.
  for (const char* table : {"COUNTRY_CITIES", "CLIENTS", "SUPPLIERS", "OPTIONS_MANAGEMENT", "USER_OPTIONS",
                            "MANAGEMENT_INTRARI", "MANAGEMENT_IESIRI", "STOCK_PRODUCTS", "SCAN_CODE_LISTS"})
    EXPECT_EQ(Count(table), "0") << table;
}

// Seeded rows carry explicit ids, so each generator must already stand at or above the highest
// one, or a later automatic id would collide with a seeded row. Products end at 3 with the
// generator at 1000, which leaves a gap, whereas units end at 111 with the generator exactly
// there.
TEST_F(ManagementSchema, GeneratorsStandPastTheReferenceRows) {
  // A generator missing from this list is not noticed by the test, so a new table's generator has
  // to be added by hand. Tables without seeded rows start at 0, which makes their first automatic
  // id 1.
  const std::vector<std::pair<std::string, std::string>> positions = {
      {"VAT_RATES_GEN", "100"},          {"UNITS_OF_MEASURE_GEN", "111"},
      {"PRODUCTS_GEN", "1000"},          {"DOCUMENTS_TYPEOF_GEN", "100"},
      {"COUNTRY_CITIES_GEN", "0"},       {"CLIENTS_GEN", "0"},
      {"SUPPLIERS_GEN", "0"},            {"OPTIONS_MANAGEMENT_GEN", "0"},
      {"MANAGEMENT_INTRARI_GEN", "0"},   {"MANAGEMENT_INTRARI_ITEMS_GEN", "0"},
      {"GLOBAL_TRANSACTION_GEN", "0"},   {"MANAGEMENT_IESIRI_GEN", "0"},
      {"MANAGEMENT_IESIRI_ITEMS_GEN", "0"}, {"MANAGEMENT_IESIRI_ITEMS_ACQ_GEN", "0"},
      {"STOCK_PRODUCTS_GEN", "0"},       {"STOCK_PRODUCTS_ITEMS_GEN", "0"},
      {"FISA_DEPOZIT_ITEMS_GEN", "0"},   {"EVOLUTIE_STOC_ITEMS_GEN", "0"},
      {"USER_OPTIONS_GEN", "0"},         {"PRODUCTS_ACQ_FD_ES_DIRTY_GEN", "0"},
      {"STACK_PRODUCTS_GEN", "0"},       {"ANAF_DOCUMENTS_INBOUND_GEN", "0"},
      {"ADII_GEN", "0"},                 {"PRODUCTS_SUPPLIERS_GEN", "0"},
      {"MANAGEMENT_INTRARI_ANAF_GEN", "0"}, {"PRODUCTION_COST_REPORT_GEN", "0"},
      {"PCRI_GEN", "0"},                 {"PRODUCTION_COST_SUMMARY_GEN", "0"},
      {"PCSD_GEN", "0"},                 {"PCSI_GEN", "0"},
      {"MANAGEMENT_RAPORT_GESTIUNE_GEN", "0"}, {"MANAGEMENT_RGI_GEN", "0"},
      {"MANAGEMENT_GENERAL_COSTS_GEN", "0"}, {"MGC_ITEMS_GEN", "0"},
      {"SCAN_CODE_LISTS_GEN", "0"},      {"SCAN_CODE_LIST_ITEMS_GEN", "0"},
      {"STOCK_DIRTY_DOCUMENTS_GEN", "0"},
  };
  // GEN_ID with a step of 0 reads the current value without advancing it, so the check does not
  // disturb the insert that follows.
  for (const auto& [gen, value] : positions)
    EXPECT_EQ(db.Scalar("SELECT GEN_ID(" + gen + ", 0) FROM RDB$DATABASE"), value) << gen;

  // A unit added by the user takes the first id after the e-invoice units.
  db.Execute("INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED) VALUES ('Sac', 7)");
  // The insert gave no ID, so the generator moved from 111 to 112. With a generator left lower,
  // the new row would have met the primary key of a seeded unit.
  EXPECT_EQ(db.Scalar("SELECT ID FROM UNITS_OF_MEASURE WHERE NAME = 'Sac'"), "112");
}

// ---------------------------------------------------------------------------
// Row convention: id from the generator when null or 0, explicit ids kept,
// EVENT_CREATED filled by its default.

struct RowCase {
  // Besides naming the insert target, this becomes the suffix of the test name, so a table may
  // appear once in the list and its name must stay within letters, digits and underscores.
  const char* table;
  // Kept separately because it cannot be derived from the table name: PRODUCTION_COST_REPORT_ITEMS
  // draws its ids from PCRI_GEN, for instance.
  const char* generator;
  // The list is pasted directly after "ID, " in the statement, so it must not repeat ID, and its
  // order must match the entries in values.
  const char* columns;  // without ID
  // The marker has to appear in the columns covered by a unique key, otherwise the second insert
  // would be refused as a duplicate of the first.
  const char* values;   // "{k}" is replaced by 0, 1, 2 for the three inserts
  // When false, the test skips the timestamp query, which names EVENT_CREATED and would fail on a
  // table lacking that column.
  bool hasEventCreated;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as RowCase. Without it a failing case would be described by the raw bytes of the
// struct, which here are mostly pointers.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.table; }

// WithParamInterface is mixed in instead of deriving from TestWithParam, because the fixture
// already brings the ::testing::Test base and a second one would make it ambiguous.
class ManagementRowConvention : public ManagementSchema, public ::testing::WithParamInterface<RowCase> {};

// Takes the text by value because it edits its own copy. Every occurrence is replaced: with k = 2,
// "'2024-03-1{k}', 'P{k}'" becomes "'2024-03-12', 'P2'". The search restarts at the beginning each
// round and still ends, since the digits put in cannot form a new marker.
std::string WithK(std::string text, int k) {
  for (auto pos = text.find("{k}"); pos != std::string::npos; pos = text.find("{k}"))
    text.replace(pos, 3, std::to_string(k));
  // A text without the marker comes back unchanged, which would make the three inserts differ by
  // ID alone.
  return text;
}

// Inserts three rows with the ids NULL, 0 and 5000 and then reads the generator again. If it stood
// at 111, the rows must have ids 112, 113 and 5000, and the generator must end at 113.
TEST_P(ManagementRowConvention, IdFromGeneratorOrKeptAndCreationStamped) {
  const RowCase& c = GetParam();
  // Many value lists refer to parent rows such as 900, 901 and 902, so the sample rows must be in
  // place before the first insert.
  InsertSampleRows(db);
  const std::string genValue = "SELECT GEN_ID(" + std::string(c.generator) + ", 0) FROM RDB$DATABASE";
  // Read after the sample rows, because their insertion may itself have moved the generator. The
  // expected ids are counted from this value, not from a fixed number.
  const long start = std::stol(*db.Scalar(genValue));
  // NULL and 0 both ask for a generated id, while 5000 must be kept. It lies well above the sample
  // ids and the generator positions, so it meets neither.
  const char* ids[] = {"NULL", "0", "5000"};
  for (int k = 0; k < 3; ++k) {
    const std::string sql = std::string("INSERT INTO ") + c.table + " (ID, " + c.columns + ") VALUES (" + ids[k] +
                            ", " + WithK(c.values, k) + ")";
    // ErrorOf gives an empty string when the statement succeeds. ASSERT stops at the first
    // refusal, since the generator and count checks below would then fail for a reason that is
    // already reported.
    ASSERT_EQ(db.ErrorOf(sql), "") << sql;
  }
  // Two steps for three inserts: the explicit id must not consume a generator value, and each of
  // the other two must consume exactly one.
  EXPECT_EQ(db.Scalar(genValue), std::to_string(start + 2));
  const std::string expectedIds =
      "ID IN (" + std::to_string(start + 1) + ", " + std::to_string(start + 2) + ", 5000)";
  // Looking the rows up by their exact ids proves which ids were assigned. A plain row count would
  // also include the sample and seeded rows.
  EXPECT_EQ(Count(c.table, expectedIds), "3");
  if (c.hasEventCreated) {
    // The inserts left EVENT_CREATED out, so a value here comes from the database. The window of
    // 600 seconds leaves room for a slow run but still catches a constant or wrongly computed
    // time; ABS accepts a difference in either direction.
    EXPECT_EQ(Count(c.table, expectedIds + " AND EVENT_CREATED IS NOT NULL AND"
                                           " ABS(DATEDIFF(SECOND FROM EVENT_CREATED TO CURRENT_TIMESTAMP)) < 600"),
              "3");
  }
}

// Values are picked so that the keys of the seeded and sample rows are not hit. VAT rates become
// 5.0, 5.1 and 5.2, report items use kinds 10 to 12 because the sample item holds kind 8, and
// STOCK_PRODUCTS chooses products 2, 3 and 902 through CASE because product 901 already has its
// stock row. Adding a table here also widens the foreign key check:
// EveryManagementForeignKeyIsExercised then demands a case for each foreign key that table
// declares.
const RowCase kRowCases[] = {
    {"COUNTRY_CITIES", "COUNTRY_CITIES_GEN",
     "COUNTRY_CODE, COUNTY_CODE, SIRUTA_IDPARENT, SIRUTA_ID, NAME_ORIGINAL, NAME_COMERCIAL, HIERARCHY_LEVEL, TYPEOF",
     "'RO', 'B', 1, 10{k}, 'Sector {k}', 'Sector {k}', 2, 6", false},
    {"VAT_RATES", "VAT_RATES_GEN", "VAT_PERCENT, VAT_LETTER, IS_DEFAULT, IDUSER_CREATED", "5.{k}, 'C', 0, 1", true},
    {"UNITS_OF_MEASURE", "UNITS_OF_MEASURE_GEN", "NAME, IDUSER_CREATED", "'Bax{k}', 1", true},
    {"CLIENTS", "CLIENTS_GEN", "NAME, IDUSER_CREATED", "'Client {k}', 1", true},
    {"SUPPLIERS", "SUPPLIERS_GEN", "NAME, VAT_NUMBER, IDUSER_CREATED", "'Furnizor {k}', 'RO100{k}', 1", true},
    {"PRODUCTS", "PRODUCTS_GEN",
     "NAME, PRODUCT_TYPEOF, IDUM, IDVAT, VAT_PERCENT, VAT_LETTER, PRICE_TYPEOF, PRICE_WITH_VAT, PRICE_NO_VAT,"
     " DISCOUNT_TYPEOF, PRICE_DISCOUNTED_WITH_VAT, PRICE_DISCOUNTED_NO_VAT, IDUSER_CREATED",
     "'Produs {k}', 1, 6, 1, 21, 'A', 2, 1.21, 1, 0, 1.21, 1, 1", true},
    {"PRODUCTS_SUPPLIERS", "PRODUCTS_SUPPLIERS_GEN", "IDPRODUCT, IDSUPPLIER, NAME", "901, 900, 'FURAJ {k}'", false},
    {"OPTIONS_MANAGEMENT", "OPTIONS_MANAGEMENT_GEN", "OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED", "20{k}, '1', 1",
     true},
    {"USER_OPTIONS", "USER_OPTIONS_GEN", "IDUSER, SENDER, OPTION_TAG, VALUE_CONTROL", "1, 'FRMLIST{k}', 201, '2'",
     false},
    {"DOCUMENTS_TYPEOF", "DOCUMENTS_TYPEOF_GEN", "TYPEOF, NAME, IDUSER_CREATED", "32, 'Consum {k}', 1", true},
    {"MANAGEMENT_INTRARI", "MANAGEMENT_INTRARI_GEN",
     "TYPEOF, IDDOCUMENT_TYPEOF, EXT_DOC_TYPEOF, EXT_DOC_DATE, EXT_DOC_NUMBER, INT_DOC_DATE, INT_DOC_NUMBER,"
     " IDUSER_CREATED",
     "4, 4, 0, '2024-03-1{k}', 'P{k}', '2024-03-1{k}', 'P{k}', 1", true},
    {"MANAGEMENT_INTRARI_ITEMS", "MANAGEMENT_INTRARI_ITEMS_GEN",
     "IDINTRARE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, SALE_IDVAT, SALE_VAT_PERCENT, SALE_VAT_LETTER, ACQ_IDVAT,"
     " ACQ_VAT_PERCENT, ACQ_VAT_LETTER, QTY_SCRIPTIC, QTY_FAPTIC, SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT,"
     " SALE_PRICE_NO_VAT, ACQ_PRICE_NO_VAT, IDUSER_CREATED",
     "900, 2, 'Lapte', 1, 8, 1, 21, 'A', 1, 21, 'A', 1{k}, 1{k}, 1, 1, 0.82645, 0.5, 1", true},
    {"MANAGEMENT_INTRARI_ANAF", "MANAGEMENT_INTRARI_ANAF_GEN", "IDINTRARE, IDADI", "900, 900", false},
    {"MANAGEMENT_IESIRI", "MANAGEMENT_IESIRI_GEN", "TYPEOF, IDDOCUMENT_TYPEOF, INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED",
     "32, 16, '2024-03-1{k}', 'C{k}', 1", true},
    {"MANAGEMENT_IESIRI_ITEMS", "MANAGEMENT_IESIRI_ITEMS_GEN",
     "IDIESIRE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, SALE_IDVAT, SALE_VAT_PERCENT, SALE_VAT_LETTER, QTY,"
     " SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT, SALE_PRICE_NO_VAT, IDUSER_CREATED",
     "900, 2, 'Lapte', 1, 8, 1, 21, 'A', {k}, 1, 1, 0.82645, 1", true},
    {"MANAGEMENT_IESIRI_ITEMS_ACQ", "MANAGEMENT_IESIRI_ITEMS_ACQ_GEN",
     "IDIESIRE, IDITEM, IDPRODUCT, IDSTACK_PRODUCT, QTY_ITEM, ACQ_PRICE_NO_VAT", "900, 900, 901, 900, 0.{k}, 0.8",
     false},
    {"STOCK_PRODUCTS", "STOCK_PRODUCTS_GEN", "IDPRODUCT, STOCK", "CASE {k} WHEN 0 THEN 2 WHEN 1 THEN 3 ELSE 902 END, 0",
     false},
    {"STOCK_PRODUCTS_ITEMS", "STOCK_PRODUCTS_ITEMS_GEN", "IDSTOCK_PRODUCT, IDPRODUCT, IDLINK, TYPEOF_LINK, IDLINK_ITEM, QTY",
     "900, 901, 901, 1, 1{k}, 1", false},
    {"STACK_PRODUCTS", "STACK_PRODUCTS_GEN", "IDPRODUCT, EVENT_DATE, IDINTRARE, IDINTRARE_ITEM, QTY, REMAIN",
     "901, '2024-03-1{k}', 900, 900, 1, 1", false},
    {"FISA_DEPOZIT_ITEMS", "FISA_DEPOZIT_ITEMS_GEN", "IDPRODUCT, IDLINK, TYPEOF_LINK, IDLINK_ITEM, DETALII_DOCUMENT, EVENT_DATE",
     "901, 901, 1, 1{k}, 'Intrare', '2024-03-01'", false},
    {"EVOLUTIE_STOC_ITEMS", "EVOLUTIE_STOC_ITEMS_GEN", "IDPRODUCT, EVENT_DATE", "901, '2024-03-1{k}'", false},
    {"PRODUCTS_ACQ_FD_ES_DIRTY", "PRODUCTS_ACQ_FD_ES_DIRTY_GEN", "IDPRODUCT, EVENT_DATE", "901, '2024-03-1{k}'", false},
    {"STOCK_DIRTY_DOCUMENTS", "STOCK_DIRTY_DOCUMENTS_GEN", "IDLINK, TYPEOF_LINK", "90{k}, 32", true},
    {"MANAGEMENT_GENERAL_COSTS", "MANAGEMENT_GENERAL_COSTS_GEN",
     "TYPEOF, IDDOCUMENT_TYPEOF, INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED", "80, 24, '2024-03-2{k}', 'S{k}', 1",
     true},
    {"MGC_ITEMS", "MGC_ITEMS_GEN", "IDMGC, NAME, COST_VALUE, IDUSER_CREATED", "900, 'Salariu {k}', 100, 1", true},
    {"PRODUCTION_COST_REPORT", "PRODUCTION_COST_REPORT_GEN", "NAME, IDPRODUCT, IDUSER_CREATED", "'Raport {k}', 3, 1",
     true},
    {"PRODUCTION_COST_REPORT_ITEMS", "PCRI_GEN", "IDREPORT, IDPRODUCT, IDDOCUMENT_TYPEOF, IDUSER_CREATED",
     "900, 2, 1{k}, 1", true},
    {"PRODUCTION_COST_SUMMARY", "PRODUCTION_COST_SUMMARY_GEN",
     "IDREPORT, IDPRODUCT, SUMMARY_YEAR, SUMMARY_MONTH, QTY_PRODUCED, TOTAL_COST_NO_VAT, UNIT_COST_NO_VAT,"
     " EVENT_COMPUTED",
     "900, 2, 2023, 1{k}, 1, 1, 1, CURRENT_TIMESTAMP", false},
    {"PRODUCTION_COST_SUMMARY_DOCS", "PCSD_GEN",
     "IDSUMMARY, TYPEOF, IDDOCUMENT, IDDOCUMENT_TYPEOF, EXT_DOC_TYPEOF, EXT_DOC_DATE, EXT_DOC_NUMBER, INT_DOC_DATE,"
     " INT_DOC_NUMBER",
     "900, 3, 900, 23, 0, '2024-03-31', 'G{k}', '2024-03-31', 'G{k}'", false},
    {"PRODUCTION_COST_SUMMARY_ITEMS", "PCSI_GEN", "IDSUMMARY, IDPCSD, IDPRODUCT, PRODUCT_NAME, QTY",
     "900, 900, NULL, 'Energie {k}', 1", false},
    {"MANAGEMENT_RAPORT_GESTIUNE", "MANAGEMENT_RAPORT_GESTIUNE_GEN",
     "EVENT_DATE, BEGIN_SALE_VALUE_WITH_VAT, BEGIN_SALE_VALUE_NO_VAT, BEGIN_ACQ_VALUE_WITH_VAT,"
     " BEGIN_ACQ_VALUE_NO_VAT, IN_SALE_VALUE_WITH_VAT, IN_SALE_VALUE_NO_VAT, IN_ACQ_VALUE_WITH_VAT,"
     " IN_ACQ_VALUE_NO_VAT, OUT_SALE_VALUE_WITH_VAT, OUT_SALE_VALUE_NO_VAT, OUT_ACQ_VALUE_WITH_VAT,"
     " OUT_ACQ_VALUE_NO_VAT, END_SALE_VALUE_WITH_VAT, END_SALE_VALUE_NO_VAT, END_ACQ_VALUE_WITH_VAT,"
     " END_ACQ_VALUE_NO_VAT",
     "'2024-03-1{k}', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0", false},
    {"MANAGEMENT_RGI", "MANAGEMENT_RGI_GEN",
     "IDRAPORT_GESTIUNE, IDLINK, TYPEOF_LINK, DETALII_DOCUMENT, IN_SALE_VALUE_WITH_VAT, IN_SALE_VALUE_NO_VAT,"
     " IN_ACQ_VALUE_WITH_VAT, IN_ACQ_VALUE_NO_VAT, OUT_SALE_VALUE_WITH_VAT, OUT_SALE_VALUE_NO_VAT,"
     " OUT_ACQ_VALUE_WITH_VAT, OUT_ACQ_VALUE_NO_VAT",
     "900, 90{k}, 32, 'Iesire Consum C{k}', 0, 0, 0, 0, 1, 1, 1, 1", false},
    {"ANAF_DOCUMENTS_INBOUND", "ANAF_DOCUMENTS_INBOUND_GEN", "DATAEVENT_INBOUND, INDEX_ANAF",
     "CURRENT_TIMESTAMP, '500{k}'", false},
    {"ANAF_DOCUMENTS_INBOUND_ITEMS", "ADII_GEN", "IDDOCUMENT, ITEM_NAME, QTY, ACQ_PRICE_NO_VAT",
     "900, 'LINIE {k}', 1, 1", false},
    {"SCAN_CODE_LISTS", "SCAN_CODE_LISTS_GEN", "NAME", "'Lista {k}0'", false},
    {"SCAN_CODE_LIST_ITEMS", "SCAN_CODE_LIST_ITEMS_GEN", "IDLISTA, SCAN_CODE", "900, 'RO00{k}'", false},
};

// Each case is named after its table, so a failure reads as ".../CLIENTS" and one table can be run
// by filter. GoogleTest requires these names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(EveryTable, ManagementRowConvention, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.table); });

// ---------------------------------------------------------------------------
// Named foreign keys refuse orphans; the refused change leaves the row as it was.

struct FkCase {
  // The exact catalog name. It is searched for in the server's message and also compared with the
  // names in the system tables, so a renamed constraint must be renamed here too.
  const char* constraint;
  // Must break this one constraint and no other rule, because the server's message is expected to
  // name it.
  const char* sql;
  const char* check;  // a query that must still answer "1" afterwards
};

// The id 99999 stands for a parent that does not exist, and each statement changes a single
// reference so that the other ones stay valid. The updates rely on sample rows 900 and 901 being
// present; an update that matched no row would raise no error and fail the case. The movement
// inserts use IDLINK_ITEM 901, since the sample movement already holds 900 and a duplicate could
// be reported by the unique key instead.
const FkCase kFkCases[] = {
    {"FK_CLIENTS_BCC", "UPDATE CLIENTS SET BILLING_IDCOUNTRY_CITIES = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM CLIENTS WHERE BILLING_IDCOUNTRY_CITIES = 900"},
    {"FK_CLIENTS_SCC", "UPDATE CLIENTS SET SHIPPING_IDCOUNTRY_CITIES = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM CLIENTS WHERE SHIPPING_IDCOUNTRY_CITIES = 900"},
    {"FK_SUPPLIERS_COUNTRY_CITIES", "UPDATE SUPPLIERS SET IDCOUNTRY_CITIES = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM SUPPLIERS WHERE IDCOUNTRY_CITIES = 900"},
    {"FK_PRODUCTS_VAT_RATES", "UPDATE PRODUCTS SET IDVAT = 99999 WHERE ID = 901",
     "SELECT COUNT(*) FROM PRODUCTS WHERE ID = 901 AND IDVAT = 1"},
    {"FK_PRODUCTS_SUPPLIERS", "UPDATE PRODUCTS SET IDSUPPLIER_DEFAULT = 99999 WHERE ID = 901",
     "SELECT COUNT(*) FROM PRODUCTS WHERE ID = 901 AND IDSUPPLIER_DEFAULT = 900"},
    {"FK_PRODUCTS_UM", "UPDATE PRODUCTS SET IDUM = 99999 WHERE ID = 901",
     "SELECT COUNT(*) FROM PRODUCTS WHERE ID = 901 AND IDUM = 6"},
    {"FK_PRODUCTS_SUPPLIERS_PRODUCTS", "UPDATE PRODUCTS_SUPPLIERS SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTS_SUPPLIERS WHERE IDPRODUCT = 901"},
    {"FK_PRODUCTS_SUPPLIERS_SUPPLIERS", "UPDATE PRODUCTS_SUPPLIERS SET IDSUPPLIER = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTS_SUPPLIERS WHERE IDSUPPLIER = 900"},
    {"FK_MANAGEMENT_INTRARI_DT", "UPDATE MANAGEMENT_INTRARI SET IDDOCUMENT_TYPEOF = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_INTRARI WHERE IDDOCUMENT_TYPEOF = 1"},
    {"FK_MANAGEMENT_INTRARI_SUPPLIERS", "UPDATE MANAGEMENT_INTRARI SET IDSUPPLIER = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_INTRARI WHERE IDSUPPLIER = 900"},
    {"FK_MANAGEMENT_INTRARI_ITEMS_MI", "UPDATE MANAGEMENT_INTRARI_ITEMS SET IDINTRARE = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_INTRARI_ITEMS WHERE IDINTRARE = 900"},
    {"FK_MII_SALE_IDVAT", "UPDATE MANAGEMENT_INTRARI_ITEMS SET SALE_IDVAT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_INTRARI_ITEMS WHERE SALE_IDVAT = 1"},
    {"FK_MII_PRODUCTS", "UPDATE MANAGEMENT_INTRARI_ITEMS SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_INTRARI_ITEMS WHERE IDPRODUCT = 901"},
    {"FK_MII_UNITS_OF_MEASURE", "UPDATE MANAGEMENT_INTRARI_ITEMS SET IDUM = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_INTRARI_ITEMS WHERE IDUM = 6"},
    {"FK_MII_ACQ_IDVAT", "UPDATE MANAGEMENT_INTRARI_ITEMS SET ACQ_IDVAT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_INTRARI_ITEMS WHERE ACQ_IDVAT = 1"},
    {"FK_MANAGEMENT_INTRARI_ANAF_MI", "UPDATE MANAGEMENT_INTRARI_ANAF SET IDINTRARE = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_INTRARI_ANAF WHERE IDINTRARE = 900"},
    {"FK_MANAGEMENT_INTRARI_ANAF_ADI", "UPDATE MANAGEMENT_INTRARI_ANAF SET IDADI = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_INTRARI_ANAF WHERE IDADI = 900"},
    {"FK_MANAGEMENT_IESIRI_CLIENTS", "UPDATE MANAGEMENT_IESIRI SET IDCLIENT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI WHERE IDCLIENT = 900"},
    {"FK_MANAGEMENT_IESIRI_DT", "UPDATE MANAGEMENT_IESIRI SET IDDOCUMENT_TYPEOF = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI WHERE IDDOCUMENT_TYPEOF = 8"},
    {"FK_MIE_DOCUMENT_SOURCE", "UPDATE MANAGEMENT_IESIRI SET ID_DOCUMENT_SOURCE = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI WHERE ID_DOCUMENT_SOURCE = 900"},
    {"FK_MANAGEMENT_IESIRI_ITEMS_MI", "UPDATE MANAGEMENT_IESIRI_ITEMS SET IDIESIRE = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI_ITEMS WHERE IDIESIRE = 900"},
    {"FK_M_IESIRE_I_PRODUCTS", "UPDATE MANAGEMENT_IESIRI_ITEMS SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI_ITEMS WHERE IDPRODUCT = 901"},
    {"FK_M_IESIRE_I_SALE_IDVAT", "UPDATE MANAGEMENT_IESIRI_ITEMS SET SALE_IDVAT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI_ITEMS WHERE SALE_IDVAT = 1"},
    {"FK_M_IESIRE_I_UNITS_OF_MEASURE", "UPDATE MANAGEMENT_IESIRI_ITEMS SET IDUM = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI_ITEMS WHERE IDUM = 6"},
    {"FK_MIEI_ITEM_SOURCE", "UPDATE MANAGEMENT_IESIRI_ITEMS SET ID_ITEM_SOURCE = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI_ITEMS WHERE ID_ITEM_SOURCE = 900"},
    // Allocations and movements refuse every update, so orphans are tried on insert.
    {"FK_MII_ACQ_MII",
     "INSERT INTO MANAGEMENT_IESIRI_ITEMS_ACQ (IDIESIRE, IDITEM, IDPRODUCT, IDSTACK_PRODUCT, QTY_ITEM,"
     " ACQ_PRICE_NO_VAT) VALUES (900, 99999, 901, 900, 1, 1)",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI_ITEMS_ACQ"},
    {"FK_MII_ACQ_PRODUCTS",
     "INSERT INTO MANAGEMENT_IESIRI_ITEMS_ACQ (IDIESIRE, IDITEM, IDPRODUCT, IDSTACK_PRODUCT, QTY_ITEM,"
     " ACQ_PRICE_NO_VAT) VALUES (900, 900, 99999, 900, 1, 1)",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI_ITEMS_ACQ"},
    {"FK_MII_ACQ_MI",
     "INSERT INTO MANAGEMENT_IESIRI_ITEMS_ACQ (IDIESIRE, IDITEM, IDPRODUCT, IDSTACK_PRODUCT, QTY_ITEM,"
     " ACQ_PRICE_NO_VAT) VALUES (99999, 900, 901, 900, 1, 1)",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI_ITEMS_ACQ"},
    {"FK_MII_ACQ_STACK_PRODUCTS",
     "INSERT INTO MANAGEMENT_IESIRI_ITEMS_ACQ (IDIESIRE, IDITEM, IDPRODUCT, IDSTACK_PRODUCT, QTY_ITEM,"
     " ACQ_PRICE_NO_VAT) VALUES (900, 900, 901, 99999, 1, 1)",
     "SELECT COUNT(*) FROM MANAGEMENT_IESIRI_ITEMS_ACQ"},
    {"FK_SPI_PRODUCTS",
     "INSERT INTO STOCK_PRODUCTS_ITEMS (IDSTOCK_PRODUCT, IDPRODUCT, IDLINK, TYPEOF_LINK, IDLINK_ITEM, QTY)"
     " VALUES (900, 99999, 900, 1, 901, 1)",
     "SELECT COUNT(*) FROM STOCK_PRODUCTS_ITEMS"},
    {"FK_SPI_STOCK_PRODUCTS",
     "INSERT INTO STOCK_PRODUCTS_ITEMS (IDSTOCK_PRODUCT, IDPRODUCT, IDLINK, TYPEOF_LINK, IDLINK_ITEM, QTY)"
     " VALUES (99999, 901, 900, 1, 901, 1)",
     "SELECT COUNT(*) FROM STOCK_PRODUCTS_ITEMS"},
    {"FK_STOCK_PRODUCTS_PRODUCTS", "UPDATE STOCK_PRODUCTS SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM STOCK_PRODUCTS WHERE IDPRODUCT = 901"},
    {"FK_SP_PRODUCTS", "UPDATE STACK_PRODUCTS SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM STACK_PRODUCTS WHERE IDPRODUCT = 901"},
    {"FK_FDI_PRODUCTS", "UPDATE FISA_DEPOZIT_ITEMS SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM FISA_DEPOZIT_ITEMS WHERE IDPRODUCT = 901"},
    {"FK_ESI_PRODUCTS", "UPDATE EVOLUTIE_STOC_ITEMS SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM EVOLUTIE_STOC_ITEMS WHERE IDPRODUCT = 901"},
    {"FK_PAFE_PRODUCTS", "UPDATE PRODUCTS_ACQ_FD_ES_DIRTY SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTS_ACQ_FD_ES_DIRTY WHERE IDPRODUCT = 901"},
    {"FK_MANAGEMENT_GENERAL_COSTS_DT", "UPDATE MANAGEMENT_GENERAL_COSTS SET IDDOCUMENT_TYPEOF = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_GENERAL_COSTS WHERE IDDOCUMENT_TYPEOF = 23"},
    {"FK_MGC_ITEMS_MGC", "UPDATE MGC_ITEMS SET IDMGC = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MGC_ITEMS WHERE IDMGC = 900"},
    {"FK_PCR_PRODUCTS", "UPDATE PRODUCTION_COST_REPORT SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTION_COST_REPORT WHERE IDPRODUCT = 2"},
    {"FK_PCRI_PCR", "UPDATE PRODUCTION_COST_REPORT_ITEMS SET IDREPORT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTION_COST_REPORT_ITEMS WHERE IDREPORT = 900"},
    {"FK_PCRI_PRODUCTS", "UPDATE PRODUCTION_COST_REPORT_ITEMS SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTION_COST_REPORT_ITEMS WHERE IDPRODUCT = 2"},
    {"FK_PCRI_DOCUMENTS_TYPEOF", "UPDATE PRODUCTION_COST_REPORT_ITEMS SET IDDOCUMENT_TYPEOF = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTION_COST_REPORT_ITEMS WHERE IDDOCUMENT_TYPEOF = 8"},
    {"FK_PCS_PCR", "UPDATE PRODUCTION_COST_SUMMARY SET IDREPORT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTION_COST_SUMMARY WHERE IDREPORT = 900"},
    {"FK_PCS_PRODUCTS", "UPDATE PRODUCTION_COST_SUMMARY SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTION_COST_SUMMARY WHERE IDPRODUCT = 2"},
    {"FK_PCSD_PCS", "UPDATE PRODUCTION_COST_SUMMARY_DOCS SET IDSUMMARY = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTION_COST_SUMMARY_DOCS WHERE IDSUMMARY = 900"},
    {"FK_PCSD_DOCUMENTS_TYPEOF", "UPDATE PRODUCTION_COST_SUMMARY_DOCS SET IDDOCUMENT_TYPEOF = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTION_COST_SUMMARY_DOCS WHERE IDDOCUMENT_TYPEOF = 8"},
    {"FK_PCSI_PCS", "UPDATE PRODUCTION_COST_SUMMARY_ITEMS SET IDSUMMARY = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTION_COST_SUMMARY_ITEMS WHERE IDSUMMARY = 900"},
    {"FK_PCSI_PCSD", "UPDATE PRODUCTION_COST_SUMMARY_ITEMS SET IDPCSD = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTION_COST_SUMMARY_ITEMS WHERE IDPCSD = 900"},
    {"FK_PCSI_PRODUCTS", "UPDATE PRODUCTION_COST_SUMMARY_ITEMS SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM PRODUCTION_COST_SUMMARY_ITEMS WHERE IDPRODUCT = 901"},
    {"FK_MANAGEMENT_RGI_RG", "UPDATE MANAGEMENT_RGI SET IDRAPORT_GESTIUNE = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM MANAGEMENT_RGI WHERE IDRAPORT_GESTIUNE = 900"},
    {"FK_ADII_ADI", "UPDATE ANAF_DOCUMENTS_INBOUND_ITEMS SET IDDOCUMENT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM ANAF_DOCUMENTS_INBOUND_ITEMS WHERE IDDOCUMENT = 900"},
    {"FK_ADII_PRODUCTS", "UPDATE ANAF_DOCUMENTS_INBOUND_ITEMS SET IDPRODUCT = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM ANAF_DOCUMENTS_INBOUND_ITEMS WHERE IDPRODUCT = 901"},
    {"FK_ADDI_SUPPLIERS", "UPDATE ANAF_DOCUMENTS_INBOUND_ITEMS SET IDSUPPLIER = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM ANAF_DOCUMENTS_INBOUND_ITEMS WHERE IDSUPPLIER = 900"},
    {"FK_SCLI_SCL", "UPDATE SCAN_CODE_LIST_ITEMS SET IDLISTA = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM SCAN_CODE_LIST_ITEMS WHERE IDLISTA = 900"},
    {"FK_SCLI_ANIMALE", "UPDATE SCAN_CODE_LIST_ITEMS SET IDANIMAL = 99999 WHERE ID = 900",
     "SELECT COUNT(*) FROM SCAN_CODE_LIST_ITEMS WHERE ID = 900 AND IDANIMAL IS NULL"},
};

// Runs each statement between two readings of its check query. The error must be of the foreign
// key kind and name the expected constraint, and the two readings must agree.
TEST_F(ManagementSchema, NamedForeignKeysRefuseOrphans) {
  InsertSampleRows(db);
  for (const auto& c : kFkCases) {
    // Read anew for every case, so the comparison is with the state just before the statement. The
    // dereference requires the check query to return a value, which COUNT(*) does even when
    // nothing matches.
    const std::string before = *db.Scalar(c.check);
    const std::string error = db.ErrorOf(c.sql);
    // A refusal of another kind, such as a NOT NULL or unique key error, does not contain this
    // text, so it cannot pass for the expected one.
    EXPECT_NE(error.find("FOREIGN KEY"), std::string::npos) << c.constraint << ": " << error;
    // The surrounding quotes make this a whole-name match. Without them, FK_PRODUCTS_SUPPLIERS
    // would also be found in a message about FK_PRODUCTS_SUPPLIERS_PRODUCTS.
    EXPECT_NE(error.find(std::string("\"") + c.constraint + "\""), std::string::npos) << error;
    // The insert cases count the whole table here, so a row that slipped in would raise the
    // number; the update cases count rows that still hold the old reference.
    EXPECT_EQ(db.Scalar(c.check), before) << c.constraint;
  }
}

// Guards the list above against falling behind the schema by reading the declared foreign keys
// from Firebird's system tables.
TEST_F(ManagementSchema, EveryManagementForeignKeyIsExercised) {
  std::set<std::string> tested;
  // A set, so the order of the cases does not matter and a constraint tested twice counts once.
  for (const auto& c : kFkCases) tested.insert(c.constraint);
  std::set<std::string> tables;
  // The tables of the row convention test define which tables count as management tables. A table
  // absent from kRowCases is left out, and so are its foreign keys.
  for (const auto& c : kRowCases) tables.insert(c.table);
  std::set<std::string> present;
  // The system tables pad names with blanks to a fixed width, so TRIM is needed before they can
  // equal the C++ strings. RDB$RELATION_NAME is the table that declares the key, not the one it
  // refers to.
  for (const auto& row : db.Rows("SELECT TRIM(RDB$CONSTRAINT_NAME), TRIM(RDB$RELATION_NAME)"
                                 " FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"))
    if (tables.count(*row[1]) != 0) present.insert(*row[0]);
  // Equality works in both directions: it fails for a declared key without a case, and also for a
  // case whose constraint no longer exists or is spelled differently.
  EXPECT_EQ(present, tested);
}

// ---------------------------------------------------------------------------
// Unique keys and indexes

TEST_F(ManagementSchema, UniqueKeysRefuseDuplicates) {
  // Most duplicates below repeat a sample row, such as option tag 101, stock product 901 or the
  // list 'Lista 1'. The VAT and unit cases repeat seeded rows instead.
  InsertSampleRows(db);
  // Each pair holds the key or index name and a statement that should collide with it. Except in
  // the primary key cases, the id is left to the generator so that the primary key is not what
  // refuses the row. The MANAGEMENT_RAPORT_GESTIUNE case does this by selecting 0 as the first
  // value while copying row 900 with its date; having no column list, it depends on the number and
  // order of the table's columns.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"VAT_RATES_UNIQ_PERCENT",
       "INSERT INTO VAT_RATES (VAT_PERCENT, VAT_LETTER, IS_DEFAULT, IDUSER_CREATED) VALUES (21, 'C', 0, 1)"},
      {"UNITS_OF_MEASURE_UNIQ_NAME", "INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED) VALUES ('KGM', 1)"},
      // Firebird compares texts without their trailing blanks: "H87" meets the seeded "H87 ".
      {"UNITS_OF_MEASURE_UNIQ_NAME", "INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED) VALUES ('H87', 1)"},
      {"OPTIONS_MANAGEMENT_UNIQ_TAG",
       "INSERT INTO OPTIONS_MANAGEMENT (OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED) VALUES (101, '0', 1)"},
      {"STOCK_PRODUCTS_UNIQ", "INSERT INTO STOCK_PRODUCTS (IDPRODUCT) VALUES (901)"},
      {"STOCK_PRODUCTS_ITEMS_UNIQ",
       "INSERT INTO STOCK_PRODUCTS_ITEMS (IDSTOCK_PRODUCT, IDPRODUCT, IDLINK, TYPEOF_LINK, IDLINK_ITEM, QTY)"
       " VALUES (900, 901, 900, 1, 900, 3)"},
      {"FISA_DEPOZIT_ITEMS_UNIQ",
       "INSERT INTO FISA_DEPOZIT_ITEMS (IDPRODUCT, IDLINK, TYPEOF_LINK, IDLINK_ITEM, DETALII_DOCUMENT, EVENT_DATE)"
       " VALUES (901, 900, 1, 900, 'x', '2024-03-02')"},
      {"UNQ_PCRI_PD",
       "INSERT INTO PRODUCTION_COST_REPORT_ITEMS (IDREPORT, IDPRODUCT, IDDOCUMENT_TYPEOF, IDUSER_CREATED)"
       " VALUES (900, 2, 8, 1)"},
      {"MANAGEMENT_RG_EVENT_DATE_UNIQ",
       "INSERT INTO MANAGEMENT_RAPORT_GESTIUNE SELECT 0, EVENT_DATE, BEGIN_SALE_VALUE_WITH_VAT,"
       " BEGIN_SALE_VALUE_NO_VAT, BEGIN_ACQ_VALUE_WITH_VAT, BEGIN_ACQ_VALUE_NO_VAT, IN_SALE_VALUE_WITH_VAT,"
       " IN_SALE_VALUE_NO_VAT, IN_ACQ_VALUE_WITH_VAT, IN_ACQ_VALUE_NO_VAT, OUT_SALE_VALUE_WITH_VAT,"
       " OUT_SALE_VALUE_NO_VAT, OUT_ACQ_VALUE_WITH_VAT, OUT_ACQ_VALUE_NO_VAT, END_SALE_VALUE_WITH_VAT,"
       " END_SALE_VALUE_NO_VAT, END_ACQ_VALUE_WITH_VAT, END_ACQ_VALUE_NO_VAT, 0"
       " FROM MANAGEMENT_RAPORT_GESTIUNE WHERE ID = 900"},
      {"UNQ_SCAN_CODE_LISTS", "INSERT INTO SCAN_CODE_LISTS (NAME) VALUES ('Lista 1')"},
      {"CLIENTS_PK", "INSERT INTO CLIENTS (ID, NAME, IDUSER_CREATED) VALUES (900, 'Alt client', 1)"},
      {"SUPPLIERS_PK", "INSERT INTO SUPPLIERS (ID, NAME, IDUSER_CREATED) VALUES (900, 'Alt furnizor', 1)"},
      {"PK_PCSI",
       "INSERT INTO PRODUCTION_COST_SUMMARY_ITEMS (ID, IDSUMMARY, IDPCSD, PRODUCT_NAME, QTY)"
       " VALUES (900, 900, 900, 'x', 1)"},
  };
  for (const auto& [name, sql] : cases) {
    // A statement that unexpectedly succeeds gives an empty error, and the search below then fails
    // and prints the case name.
    const std::string error = db.ErrorOf(sql);
    // As with the foreign keys, the quotes force the whole name to match. The same search serves
    // primary keys, unique constraints and unique indexes.
    EXPECT_NE(error.find("\"" + name + "\""), std::string::npos) << name << ": " << error;
  }
  // A rate of a new percent with an existing letter is allowed.
  EXPECT_EQ(db.ErrorOf("INSERT INTO VAT_RATES (VAT_PERCENT, VAT_LETTER, IS_DEFAULT, IDUSER_CREATED)"
                       " VALUES (9, 'A', 0, 1)"),
            "");
}

// ---------------------------------------------------------------------------
// Values the columns refuse: the server's error, and nothing written.

TEST_F(ManagementSchema, RefusedValuesLeaveNothingWritten) {
  // Each pair is a fragment of the server's message and the statement that should provoke it. A
  // column default applies when the column is omitted, so an explicit NULL for EVENT_CREATED still
  // meets the NOT NULL rule. The overflow case is about storage: with two decimals, 30000000
  // becomes the scaled integer 3,000,000,000, beyond the 2,147,483,647 that 32 bits can hold.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"validation error for column \"UNITS_OF_MEASURE\".\"NAME\"",
       "INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED) VALUES (NULL, 1)"},
      {"validation error for column \"UNITS_OF_MEASURE\".\"IDUSER_CREATED\"",
       "INSERT INTO UNITS_OF_MEASURE (NAME) VALUES ('Sac')"},
      {"validation error for column \"UNITS_OF_MEASURE\".\"EVENT_CREATED\"",
       "INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED, EVENT_CREATED) VALUES ('Sac', 1, NULL)"},
      {"string right truncation", "INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED) VALUES ('Kilogramele', 1)"},
      {"string right truncation",
       "INSERT INTO VAT_RATES (VAT_PERCENT, VAT_LETTER, IS_DEFAULT, IDUSER_CREATED) VALUES (5, 'AB', 0, 1)"},
      {"numeric overflow",
       "INSERT INTO VAT_RATES (VAT_PERCENT, VAT_LETTER, IS_DEFAULT, IDUSER_CREATED) VALUES (30000000, 'C', 0, 1)"},
      {"conversion error", "INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED) VALUES ('Sac', 'unu')"},
      // A multi-row statement fails whole: the first unit is not kept either.
      {"string right truncation",
       "INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED)"
       " SELECT 'Sac', 1 FROM RDB$DATABASE UNION ALL SELECT 'Kilogramele', 1 FROM RDB$DATABASE"},
  };
  // Both counts are taken before the loop and compared after it, so one leftover row from any of
  // the statements shows up.
  const std::string units = Count("UNITS_OF_MEASURE");
  const std::string rates = Count("VAT_RATES");
  for (const auto& [expected, sql] : cases) {
    const std::string error = db.ErrorOf(sql);
    // Only a fragment is compared, because the full message also carries details such as lengths
    // and values that differ from case to case.
    EXPECT_NE(error.find(expected), std::string::npos) << sql << "\n-> " << error;
  }
  // This also covers the two-row insert: had 'Sac' survived the failure of 'Kilogramele', the
  // count would be one higher.
  EXPECT_EQ(Count("UNITS_OF_MEASURE"), units);
  EXPECT_EQ(Count("VAT_RATES"), rates);

  // Inside a transaction, the failed statement is undone and the good one kept.
  db.Begin();
  // This succeeds only if the refused inserts of 'Sac' above really left nothing behind, since
  // unit names are unique.
  db.Execute("INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED) VALUES ('Sac', 1)");
  // The same name again, now refused by the unique key within the open transaction. The
  // transaction must stay usable afterwards, or the commit would lose the first insert.
  EXPECT_NE(db.ErrorOf("INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED) VALUES ('Sac', 1)"), "");
  db.Commit();
  // One row proves both halves: 0 would mean the failure rolled back the whole transaction, and 2
  // that the duplicate got in.
  EXPECT_EQ(Count("UNITS_OF_MEASURE", "NAME = 'Sac'"), "1");
}

// Uses letters from two languages, among them the comma-below Ș and ț and the double-acute Ő and
// Ű, which single-byte Western character sets lack. A wrong connection or column character set
// would change or refuse them.
TEST_F(ManagementSchema, TextKeepsRomanianAndHungarianLetters) {
  const std::string name = "Ferma Școala Țărăncuței și Árpád Őrség Ű";
  db.Execute("INSERT INTO SUPPLIERS (NAME, IDUSER_CREATED) VALUES ('" + name + "', 1)");
  // The query has no WHERE clause because the supplier table ships empty and this test loads no
  // sample rows, so the new row is the single one.
  EXPECT_EQ(db.Scalar("SELECT NAME FROM SUPPLIERS"), name);
  // The name holds 'Țărăncuței' with a capital while the pattern is lower case, so a match
  // requires UPPER to convert ț and ă as well as the plain letters. With ASCII-only case rules the
  // count would be 0.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM SUPPLIERS WHERE UPPER(NAME) LIKE UPPER('%țărăncuței%')"), "1");
  // Option values hold up to 8191 characters of any script.
  const std::string longValue(8191, 'x');
  // 8191 is the longest a Firebird UTF-8 VARCHAR can be: its limit of 32765 bytes, at four bytes
  // per character, gives 8191 whole characters.
  db.Execute("INSERT INTO OPTIONS_MANAGEMENT (OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED) VALUES (1006, '" +
             longValue + "', 1)");
  // Asks the server for the stored length instead of fetching the text, which shows that nothing
  // was cut off on the way in.
  EXPECT_EQ(db.Scalar("SELECT CHAR_LENGTH(VALUE_CONTROL) FROM OPTIONS_MANAGEMENT WHERE OPTION_TAG = 1006"), "8191");
}

// ---------------------------------------------------------------------------
// Deletes: cascades where declared, refusal elsewhere.

TEST_F(ManagementSchema, DeletesCascadeOnlyWhereDeclared) {
  // The deletions share one set of sample rows and build on each other, so their order matters:
  // each step removes rows that later steps would otherwise still find.
  InsertSampleRows(db);
  // A receipt with lines cannot go while its lines and exits point to it.
  EXPECT_NE(db.ErrorOf("DELETE FROM MANAGEMENT_INTRARI WHERE ID = 900").find("FK_MANAGEMENT_INTRARI_ITEMS_MI"),
            std::string::npos);
  // Deleting a stack removes its allocations.
  db.Execute("DELETE FROM STACK_PRODUCTS WHERE ID = 900");
  // The exit line and the receipt remain in place; the allocation goes because it points to the
  // deleted stack. A table total of 0 suffices as a check because no other stack has allocations
  // here.
  EXPECT_EQ(Count("MANAGEMENT_IESIRI_ITEMS_ACQ"), "0");
  // Deleting a report removes its items and its summaries with their documents and lines.
  db.Execute("DELETE FROM PRODUCTION_COST_REPORT WHERE ID = 900");
  // Items and summaries hang directly on the report, while the documents and lines hang on the
  // summary. An empty last table therefore shows that the cascade runs through more than one
  // level.
  for (const char* table : {"PRODUCTION_COST_REPORT_ITEMS", "PRODUCTION_COST_SUMMARY", "PRODUCTION_COST_SUMMARY_DOCS",
                            "PRODUCTION_COST_SUMMARY_ITEMS"})
    EXPECT_EQ(Count(table), "0") << table;
  // Deleting a report day removes its lines; a scan list its codes.
  db.Execute("DELETE FROM MANAGEMENT_RAPORT_GESTIUNE WHERE ID = 900");
  // The lines refer to the day through IDRAPORT_GESTIUNE, so the day's deletion has to take them
  // along without being refused.
  EXPECT_EQ(Count("MANAGEMENT_RGI"), "0");
  db.Execute("DELETE FROM SCAN_CODE_LISTS WHERE ID = 900");
  // The codes refer to the list through IDLISTA and follow it in the same way.
  EXPECT_EQ(Count("SCAN_CODE_LIST_ITEMS"), "0");
  // Deleting a receipt removes its e-invoice links but not the e-invoice.
  db.Execute("DELETE FROM MANAGEMENT_IESIRI_ITEMS");
  // The order runs from the dependent rows upward: exit lines, exits, receipt lines, then the
  // receipt. These references do not cascade, as the refusal at the start of the test shows for
  // the receipt lines, so an earlier attempt on the receipt would fail.
  db.Execute("DELETE FROM MANAGEMENT_IESIRI");
  db.Execute("DELETE FROM MANAGEMENT_INTRARI_ITEMS");
  db.Execute("DELETE FROM MANAGEMENT_INTRARI WHERE ID = 900");
  // The link table joins a receipt with an e-invoice, and its rows go when the receipt does.
  EXPECT_EQ(Count("MANAGEMENT_INTRARI_ANAF"), "0");
  // The cascade stops at the link row: the document on its other side must survive.
  EXPECT_EQ(Count("ANAF_DOCUMENTS_INBOUND"), "1");
  // An e-invoice with lines cannot go.
  EXPECT_NE(db.ErrorOf("DELETE FROM ANAF_DOCUMENTS_INBOUND WHERE ID = 900").find("FK_ADII_ADI"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Triggers that keep related rows in step

TEST_F(ManagementSchema, InboundInvoiceSupplierPassesToItsLines) {
  // The sample document 900 has one line, already assigned to supplier 900. The test adds a second
  // one without a supplier, so that both an existing and a missing value are overwritten.
  InsertSampleRows(db);
  // A second supplier is needed because the lines have a foreign key to SUPPLIERS; a made-up id
  // would be refused as an orphan.
  db.Execute("INSERT INTO SUPPLIERS (ID, NAME, IDUSER_CREATED) VALUES (901, 'Alt furnizor', 1)");
  db.Execute("INSERT INTO ANAF_DOCUMENTS_INBOUND_ITEMS (IDDOCUMENT, IDSUPPLIER, ITEM_NAME, QTY, ACQ_PRICE_NO_VAT)"
             " VALUES (900, NULL, 'TRANSPORT', 1, 10)");
  db.Execute("UPDATE ANAF_DOCUMENTS_INBOUND SET IDSUPPLIER = 901 WHERE ID = 900");
  // Both lines must show 901: the one that had 900 and the one that had NULL. The trigger
  // therefore replaces values and does not merely fill gaps.
  EXPECT_EQ(db.Rows("SELECT IDSUPPLIER FROM ANAF_DOCUMENTS_INBOUND_ITEMS ORDER BY ID"), Table({{"901"}, {"901"}}));
  db.Execute("UPDATE ANAF_DOCUMENTS_INBOUND SET IDSUPPLIER = NULL WHERE ID = 900");
  // Removing the supplier is a change like any other and must reach the lines too. A trigger that
  // compared with a plain <> would miss it, because a comparison with NULL is not true in SQL.
  EXPECT_EQ(Count("ANAF_DOCUMENTS_INBOUND_ITEMS", "IDSUPPLIER IS NULL"), "2");
  // Another change of the document leaves the lines alone.
  db.Execute("UPDATE ANAF_DOCUMENTS_INBOUND_ITEMS SET IDSUPPLIER = 900");
  db.Execute("UPDATE ANAF_DOCUMENTS_INBOUND SET DOCUMENT_NUMBER = 'F101' WHERE ID = 900");
  // At this point the document has no supplier while its lines hold 900. A trigger that copied the
  // value on every update would have set them to NULL, so the count of 2 shows it acts on a
  // supplier change alone.
  EXPECT_EQ(Count("ANAF_DOCUMENTS_INBOUND_ITEMS", "IDSUPPLIER = 900"), "2");
}

// Works with two reports, 900 from the sample rows and 901 added here, each with one summary. With
// both present, every step shows which summary is marked and also which is left alone.
TEST_F(ManagementSchema, ReportChangesMarkTheirSummariesStale) {
  InsertSampleRows(db);
  db.Execute("INSERT INTO PRODUCTION_COST_REPORT (ID, NAME, IDPRODUCT, IDUSER_CREATED) VALUES (901, 'Vitei', 3, 1)");
  // The summary gets the same id as its report, 901, so the ids in the expected tables can be read
  // as report numbers too.
  db.Execute("INSERT INTO PRODUCTION_COST_SUMMARY (ID, IDREPORT, IDPRODUCT, ISDIRTY, SUMMARY_YEAR, SUMMARY_MONTH,"
             " QTY_PRODUCED, TOTAL_COST_NO_VAT, UNIT_COST_NO_VAT, EVENT_COMPUTED)"
             " VALUES (901, 901, 3, 0, 2024, 3, 2, 100, 50, CURRENT_TIMESTAMP)");
  // Clears the mark on every summary. It runs before each group of changes, because marks stay set
  // and an earlier step would otherwise show up in a later result.
  auto clean = [&] { db.Execute("UPDATE PRODUCTION_COST_SUMMARY SET ISDIRTY = 0"); };
  // Returns ids, not a count, so marking the wrong summary cannot pass for marking the right one.
  // The empty table means that no summary is marked.
  auto dirty = [&] { return db.Rows("SELECT ID FROM PRODUCTION_COST_SUMMARY WHERE ISDIRTY = 1 ORDER BY ID"); };

  clean();
  db.Execute("INSERT INTO PRODUCTION_COST_REPORT_ITEMS (IDREPORT, IDPRODUCT, IDDOCUMENT_TYPEOF, IDUSER_CREATED)"
             " VALUES (900, 2, 18, 1)");
  // The new item belongs to report 900, so summary 901 must stay clean.
  EXPECT_EQ(dirty(), Table({{"900"}}));

  clean();  // an item moved to another report: both reports
  db.Execute("UPDATE PRODUCTION_COST_REPORT_ITEMS SET IDREPORT = 901 WHERE IDDOCUMENT_TYPEOF = 18");
  // The old report loses a cost and the new one gains it, so the trigger has to look at the report
  // id both before and after the update.
  EXPECT_EQ(dirty(), Table({{"900"}, {"901"}}));

  clean();
  db.Execute("DELETE FROM PRODUCTION_COST_REPORT_ITEMS WHERE IDDOCUMENT_TYPEOF = 18");
  // The item was moved in the step before, so its deletion concerns report 901 and no longer
  // report 900.
  EXPECT_EQ(dirty(), Table({{"901"}}));

  clean();  // renaming a report changes nothing, another product does
  db.Execute("UPDATE PRODUCTION_COST_REPORT SET NAME = 'Cost lapte vaci' WHERE ID = 900");
  // The name plays no part in the computed costs, so the summaries remain valid.
  EXPECT_EQ(dirty(), Table({}));
  db.Execute("UPDATE PRODUCTION_COST_REPORT SET IDPRODUCT = 901 WHERE ID = 900");
  // There is no clean() between the two updates, which is fine because the check just above found
  // no mark set.
  EXPECT_EQ(dirty(), Table({{"900"}}));
}

// A changed exit line makes the costs of its own month and of later ones out of date, but just for
// reports that count that kind of document. The test surrounds the sample exit, dated March 2024,
// with summaries on either side of that rule.
TEST_F(ManagementSchema, ExitLineValuesMarkCostSummariesFromTheExitMonth) {
  InsertSampleRows(db);
  // Report 900 counts document kind 8 (the sample exit's kind); report 901 counts kind 16 only.
  db.Execute("INSERT INTO PRODUCTION_COST_REPORT (ID, NAME, IDPRODUCT, IDUSER_CREATED) VALUES (901, 'Vitei', 3, 1)");
  // This gives report 901 a cost source of its own, so its summary is passed over because the kind
  // differs, not because the report has no items.
  db.Execute("INSERT INTO PRODUCTION_COST_REPORT_ITEMS (IDREPORT, IDPRODUCT, IDDOCUMENT_TYPEOF, IDUSER_CREATED)"
             " VALUES (901, 3, 16, 1)");
  // The %s is a marker replaced by hand below, not a printf format. CURRENT_TIMESTAMP stays in the
  // template because it is the same for each row.
  const char* summary =
      "INSERT INTO PRODUCTION_COST_SUMMARY (ID, IDREPORT, IDPRODUCT, ISDIRTY, SUMMARY_YEAR, SUMMARY_MONTH,"
      " QTY_PRODUCED, TOTAL_COST_NO_VAT, UNIT_COST_NO_VAT, EVENT_COMPUTED) VALUES (%s, CURRENT_TIMESTAMP)";
  // Each row tests one condition. 910 is February 2024, a month too early; 911 is April with a
  // NULL mark; 912 is January 2025, later by year though its month number is smaller than March,
  // so year and month must be compared together; 913 is May 2024 but belongs to report 901.
  for (const char* values : {"910, 900, 2, 0, 2024, 2, 1, 1, 1", "911, 900, 2, NULL, 2024, 4, 1, 1, 1",
                             "912, 900, 2, 0, 2025, 1, 1, 1, 1", "913, 901, 3, 0, 2024, 5, 1, 1, 1"}) {
    std::string sql = summary;
    // Replaces the two characters of the marker with the value list. The template must contain %s,
    // since replace throws when find returns npos.
    sql.replace(sql.find("%s"), 2, values);
    db.Execute(sql);
  }
  // Only row 900 is reset, so 911 keeps the NULL mark it was inserted with. Clearing every row
  // here would remove the case that the next value change is meant to test.
  db.Execute("UPDATE PRODUCTION_COST_SUMMARY SET ISDIRTY = 0 WHERE ID = 900");
  auto dirty = [&] { return db.Rows("SELECT ID FROM PRODUCTION_COST_SUMMARY WHERE ISDIRTY = 1 ORDER BY ID"); };

  // A change that does not touch the values marks nothing.
  db.Execute("UPDATE MANAGEMENT_IESIRI_ITEMS SET NAME = 'Furaj vaci' WHERE ID = 900");
  // The line's name was changed, and a name does not enter the costs. This also confirms that no
  // mark was set before the value changes begin.
  EXPECT_EQ(dirty(), Table({}));

  // New values of the March exit line: March on, of the reports counting kind 8;
  // the null mark counts as computed.
  db.Execute("UPDATE MANAGEMENT_IESIRI_ITEMS SET ACQ_TOTAL_VALUE_NO_VAT = 3.2 WHERE ID = 900");
  // 910 is missing because February comes before the exit, and 913 because its report does not
  // count kind 8. 911 is present although its mark was NULL, which a trigger testing ISDIRTY = 0
  // alone would have skipped.
  EXPECT_EQ(dirty(), Table({{"900"}, {"911"}, {"912"}}));

  // This time every row is reset, so 911 now starts from 0 like the others.
  db.Execute("UPDATE PRODUCTION_COST_SUMMARY SET ISDIRTY = 0");
  // Setting a quantity to NULL has to count as a change of value. It needs a null-aware comparison
  // in the trigger, such as IS DISTINCT FROM, because an ordinary <> with NULL is not true.
  db.Execute("UPDATE MANAGEMENT_IESIRI_ITEMS SET QTY_FILLED = NULL WHERE ID = 900");
  EXPECT_EQ(dirty(), Table({{"900"}, {"911"}, {"912"}}));
}

// ---------------------------------------------------------------------------
// Stock movements and allocations are never updated.

TEST_F(ManagementSchema, MovementsAndAllocationsCannotBeModified) {
  // The sample rows supply movement 900 and allocation 900; without them the updates would match
  // nothing, no row trigger would fire and no error would come back.
  InsertSampleRows(db);
  // Each statement changes a quantity to a valid number that differs from the stored one, so no
  // column rule explains the refusal.
  for (const char* sql : {"UPDATE STOCK_PRODUCTS_ITEMS SET QTY = 11 WHERE ID = 900",
                          "UPDATE MANAGEMENT_IESIRI_ITEMS_ACQ SET QTY_ITEM = 3 WHERE ID = 900"}) {
    // The text is looked for inside the message, because the server adds its own wording and the
    // trigger's position around the raised exception.
    EXPECT_NE(db.ErrorOf(sql).find("CANNOT_MODIFY"), std::string::npos) << sql;
  }
  // The movement keeps its 10 where the update tried to write 11. The three decimals come from the
  // scale of the column.
  EXPECT_EQ(db.Scalar("SELECT QTY FROM STOCK_PRODUCTS_ITEMS WHERE ID = 900"), "10.000");
  // Likewise the allocation keeps 4 where 3 was tried.
  EXPECT_EQ(db.Scalar("SELECT QTY_ITEM FROM MANAGEMENT_IESIRI_ITEMS_ACQ WHERE ID = 900"), "4.000");
}

// ---------------------------------------------------------------------------
// Structure details that readers of "SELECT *" and the procedures rely on.

TEST_F(ManagementSchema, ColumnsStandWhereTheUpgradeStepsPutThem) {
  // Table, column and the expected position counted from 1. Adding or moving a column earlier in
  // one of these tables shifts the numbers, and with them any statement that relies on column
  // order.
  const std::vector<std::tuple<std::string, std::string, std::string>> positions = {
      {"MANAGEMENT_IESIRI_ITEMS", "ID_ITEM_SOURCE", "4"},  {"MANAGEMENT_IESIRI_ITEMS", "QTY_FILLED", "13"},
      {"MANAGEMENT_IESIRI_ITEMS", "ACQ_EVENT_COMPUTED", "35"}, {"MANAGEMENT_IESIRI_ITEMS", "IDUSER_CREATED", "55"},
      {"MANAGEMENT_IESIRI", "ID_DOCUMENT_SOURCE", "5"},    {"MANAGEMENT_INTRARI_ITEMS", "NAME_ANAF", "5"},
      {"MANAGEMENT_IESIRI_ITEMS_ACQ", "IDSTACK_PRODUCT", "5"}, {"STOCK_PRODUCTS_ITEMS", "IDLINK_ITEM", "6"},
      {"FISA_DEPOZIT_ITEMS", "IDLINK_ITEM", "5"},          {"PRODUCTION_COST_SUMMARY", "IS_INCOMPLETE", "10"},
      {"SUPPLIERS", "VAT_NUMBER_BASE", "22"},              {"PRODUCTS", "PRODUCT_CATEGORY", "26"},
  };
  // Firebird counts RDB$FIELD_POSITION from 0, hence the + 1: QTY_FILLED, expected as 13, is
  // stored as 12. A misspelled table or column returns no row, so it fails the comparison instead
  // of passing unnoticed.
  for (const auto& [table, column, position] : positions)
    EXPECT_EQ(db.Scalar("SELECT RDB$FIELD_POSITION + 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" +
                        table + "' AND RDB$FIELD_NAME = '" + column + "'"),
              position)
        << table << "." << column;

  // The acquisition group of an allocation has no total with VAT.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME ="
                      " 'MANAGEMENT_IESIRI_ITEMS_ACQ' AND RDB$FIELD_NAME = 'ACQ_TOTAL_VALUE_WITH_VAT'"),
            "0");
  // A summary line may name no product.
  InsertSampleRows(db);
  // NULL passes the foreign key to PRODUCTS, which refuses a wrong product but not a missing one.
  // Costs such as salaries have no product, so the line is identified by PRODUCT_NAME. The sample
  // rows are needed for the parents IDSUMMARY 900 and IDPCSD 900.
  EXPECT_EQ(db.ErrorOf("INSERT INTO PRODUCTION_COST_SUMMARY_ITEMS (IDSUMMARY, IDPCSD, IDPRODUCT, PRODUCT_NAME, QTY)"
                       " VALUES (900, 900, NULL, 'Salarii', 1)"),
            "");
  // The insert did not mention IS_INCOMPLETE, so the 0 is supplied by the database. A NULL here
  // would fail the comparison.
  EXPECT_EQ(db.Scalar("SELECT IS_INCOMPLETE FROM PRODUCTION_COST_SUMMARY_ITEMS WHERE PRODUCT_NAME = 'Salarii'"), "0");
}

}  // namespace
