/*
 * Builds INSERT statements as text and runs them through the test client, so that procedure tests
 * start from known products, receipts and exits. Quantities, prices and dates are pasted in as SQL
 * expressions, which leaves the arithmetic to the database. The line inserts select from PRODUCTS
 * to copy the name and unit, so the base rows have to be in first: for an unknown product the
 * SELECT finds nothing and no line is written.
 */
#include "db/tests/management_fixture.h"

namespace bovaris::testing {

namespace {
// The text goes between the quotes unchanged, so a value passed here must hold no apostrophe of
// its own.
std::string Q(const std::string& s) { return "'" + s + "'"; }
std::string N(int v) { return std::to_string(v); }
// An empty string stands for NULL, so a test cannot store an empty text through this helper.
std::string OrNull(const std::string& s) { return s.empty() ? "NULL" : Q(s); }
// Zero stands for NULL, which lets the structs use 0 for a link that is not set.
std::string OrNull(int v) { return v == 0 ? "NULL" : N(v); }
}  // namespace

void InsertManagementBaseRows(FbTestClient& db) {
  db.Execute("INSERT INTO SUPPLIERS (ID, NAME, IDUSER_CREATED) VALUES (900, 'Agro SRL', 1)");
  const char* product =
      "INSERT INTO PRODUCTS (ID, NAME, PRODUCT_TYPEOF, IDUM, UNITATE_MASURA, IDVAT, VAT_PERCENT, VAT_LETTER,"
      " PRICE_TYPEOF, PRICE_WITH_VAT, PRICE_NO_VAT, DISCOUNT_TYPEOF, PRICE_DISCOUNTED_WITH_VAT,"
      " PRICE_DISCOUNTED_NO_VAT, IDUSER_CREATED) VALUES ";
  // Prices with VAT are 1.21 times those without: 2 x 1.21 = 2.42. The discounted prices repeat
  // the full ones.
  db.Execute(std::string(product) + "(901, 'Furaj', 1, 6, 'Kg', 1, 21, 'A', 2, 2.42, 2, 0, 2.42, 2, 1)");
  db.Execute(std::string(product) +
             "(902, 'Transport', 2, 1, 'Buc', 1, 21, 'A', 2, 12.1, 10, 0, 12.1, 10, 1)");
  db.Execute(std::string(product) + "(903, 'Porumb', 1, 6, 'Kg', 1, 21, 'A', 2, 1.21, 1, 0, 1.21, 1, 1)");
}

void InsertReceipt(FbTestClient& db, const ReceiptDoc& r) {
  // The date is pasted unquoted into both date columns, so a literal must bring its own quotes.
  // Closing stamps the current time, not the document's date. The internal number is R and the id,
  // which the expected texts rely on (R13).
  db.Execute(
      "INSERT INTO MANAGEMENT_INTRARI (ID, TYPEOF, IDDOCUMENT_TYPEOF, IDSUPPLIER, EVENT_CLOSED, "
      "EXT_DOC_TYPEOF,"
      " EXT_DOC_DATE, EXT_DOC_SERIE, EXT_DOC_NUMBER, INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED) VALUES (" +
      N(r.id) + ", " + N(r.typeOf) + ", " + N(r.docKind) + ", " + OrNull(r.supplier) + ", " +
      (r.closed ? "CURRENT_TIMESTAMP" : "NULL") + ", " + N(r.extKind) + ", " + r.date + ", " +
      OrNull(r.extSerie) + ", " + Q(r.extNumber) + ", " + r.date + ", 'R" + N(r.id) + "', 1)");
}

void InsertReceiptLine(FbTestClient& db, const ReceiptLine& l) {
  // Totals as the desktop writes them: quantity x price, VAT added.
  const std::string acqNo = "CAST(" + l.qty + " AS NUMERIC(15,3)) * " + l.price;
  // The CAST inside acqNo keeps decimals in this division. With whole numbers alone, 10 x 1 x 121
  // / 100 would be cut to 12 instead of giving 12.1.
  const std::string acqWith = "(" + acqNo + ") * (100 + " + l.vat + ") / 100";
  const std::string saleNo = "CAST(" + l.qty + " AS NUMERIC(15,3)) * " + l.sale;
  const std::string saleWith = "(" + saleNo + ") * (100 + " + l.vat + ") / 100";
  // Used both as a value and inside column names (A gives SALE_A_VALUE_NO_VAT), so it must be a
  // letter the table has columns for.
  const std::string letter = l.letter;
  // The total columns and the letter's columns get the same expressions. VAT is the difference of
  // the other two, 12.1 - 10 = 2.1, so the three figures agree.
  db.Execute(
      "INSERT INTO MANAGEMENT_INTRARI_ITEMS (ID, IDINTRARE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, "
      "SALE_IDVAT,"
      " SALE_VAT_PERCENT, SALE_VAT_LETTER, ACQ_IDVAT, ACQ_VAT_PERCENT, ACQ_VAT_LETTER, QTY_SCRIPTIC, "
      "QTY_FAPTIC,"
      " SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT, SALE_PRICE_NO_VAT, ACQ_PRICE_NO_VAT,"
      " SALE_TOTAL_VALUE_NO_VAT, SALE_TOTAL_VALUE_WITH_VAT, SALE_TOTAL_VALUE_VAT,"
      " SALE_" +
      letter + "_VALUE_NO_VAT, SALE_" + letter + "_VALUE_WITH_VAT, SALE_" + letter +
      "_VALUE_VAT,"
      " ACQ_TOTAL_VALUE_NO_VAT, ACQ_TOTAL_VALUE_WITH_VAT, ACQ_TOTAL_VALUE_VAT,"
      " ACQ_" +
      letter + "_VALUE_NO_VAT, ACQ_" + letter + "_VALUE_WITH_VAT, ACQ_" + letter +
      "_VALUE_VAT,"
      " IDUSER_CREATED) SELECT " +
      N(l.id) + ", " + N(l.receipt) + ", " + N(l.product) + ", P.NAME, " + N(l.productType) +
      ", P.IDUM, 1, " + l.vat + ", " + Q(letter) + ", 1, " + l.vat + ", " + Q(letter) + ", " + l.qty + ", " +
      l.qty + ", 2, " + l.sale + " * (100 + " + l.vat + ") / 100, " + l.sale + ", " + l.price + ", " +
      saleNo + ", " + saleWith + ", (" + saleWith + ") - (" + saleNo + "), " + saleNo + ", " + saleWith +
      ", (" + saleWith + ") - (" + saleNo + "), " + acqNo + ", " + acqWith + ", (" + acqWith + ") - (" +
      acqNo + "), " + acqNo + ", " + acqWith + ", (" + acqWith + ") - (" + acqNo +
      "), 1 FROM PRODUCTS P WHERE P.ID = " + N(l.product));
}

void InsertExit(FbTestClient& db, const ExitDoc& e) {
  // The number is C and the id. Unlike a receipt, an exit takes its date only once.
  db.Execute(
      "INSERT INTO MANAGEMENT_IESIRI (ID, TYPEOF, IDDOCUMENT_TYPEOF, ID_DOCUMENT_SOURCE, EVENT_CLOSED, "
      "INT_DOC_DATE,"
      " INT_DOC_SERIE, INT_DOC_NUMBER, IDUSER_CREATED) VALUES (" +
      N(e.id) + ", " + N(e.typeOf) + ", " + N(e.docKind) + ", " + OrNull(e.source) + ", " +
      (e.closed ? "CURRENT_TIMESTAMP" : "NULL") + ", " + e.date + ", " + OrNull(e.serie) + ", 'C" + N(e.id) +
      "', 1)");
}

void InsertExitLine(FbTestClient& db, const ExitLine& l) {
  const std::string saleNo = "CAST(" + l.qty + " AS NUMERIC(15,3)) * " + l.sale;
  // The rate is fixed here: 3 x 2 = 6 gives 7.26 with VAT.
  const std::string saleWith = "(" + saleNo + ") * 121 / 100";
  // Acquisition columns are left out on purpose of the tests: the procedures under test fill them.
  db.Execute(
      "INSERT INTO MANAGEMENT_IESIRI_ITEMS (ID, IDIESIRE, IDPRODUCT, ID_ITEM_SOURCE, NAME, PRODUCT_TYPEOF, "
      "IDUM,"
      " SALE_IDVAT, SALE_VAT_PERCENT, SALE_VAT_LETTER, QTY, SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT,"
      " SALE_PRICE_NO_VAT, SALE_TOTAL_VALUE_NO_VAT, SALE_TOTAL_VALUE_WITH_VAT, IDUSER_CREATED) SELECT " +
      N(l.id) + ", " + N(l.exit) + ", " + N(l.product) + ", " + OrNull(l.sourceItem) + ", P.NAME, " +
      N(l.productType) + ", P.IDUM, 1, 21, 'A', " + l.qty + ", 2, " + l.sale + " * 1.21, " + l.sale + ", " +
      saleNo + ", " + saleWith + ", 1 FROM PRODUCTS P WHERE P.ID = " + N(l.product));
}

}  // namespace bovaris::testing
