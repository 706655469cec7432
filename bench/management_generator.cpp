/*
 * Fills an existing farm database with a fixed set of goods, receipts and consumptions, using SQL
 * blocks that loop inside the server. GenerateManagement first turns off forced writes, then
 * inserts the rows in one committed transaction, and finally calls RequeueManagement so that each
 * generated document is queued. Benchmarks call RequeueManagement again before a round to refill
 * the queues that the previous drain emptied. The two functions share no state in memory: they
 * agree only through the fixed ID ranges of the generated documents.
 */
#include "bench/management_generator.h"

#include "bench/bench_support.h"

namespace bovaris::bench {

namespace {

// Opens its own attachment and runs the statements in order in one transaction, so later ones see
// the rows of earlier ones. Nothing is committed until every statement has passed Check.
void Run(const std::string& aDatabaseFile, const std::vector<std::string>& aStatements) {
  CheckStatusWrapper st(Master()->getStatus());
  IAttachment* att = AttachDatabase(st, aDatabaseFile);
  ITransaction* tra = att->startTransaction(&st, 0, nullptr);
  Check(st);
  for (const auto& sql : aStatements) {
    att->execute(&st, tra, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    Check(st);
  }
  tra->commit(&st);
  Check(st);
  att->detach(&st);
  Check(st);
  st.dispose();
}

}  // namespace

TManagementSummary GenerateManagement(const std::string& aDatabaseFile) {
  {
    // The benchmarks measure the work, not the disk: writes without waiting.
    CheckStatusWrapper st(Master()->getStatus());
    // Firebird keeps the forced-writes setting in the database itself, so attaching once with it
    // and detaching is enough for later attachments.
    IXpbBuilder* dpb = Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertInt(&st, isc_dpb_force_write, 0);
    IAttachment* att = Master()->getDispatcher()->attachDatabase(
        &st, aDatabaseFile.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    // Disposed only after the attach, which reads the builder's buffer, and before Check, so the
    // builder is released even when attaching failed.
    dpb->dispose();
    Check(st);
    att->detach(&st);
    Check(st);
    st.dispose();
  }
  // The order matters: documents refer to the supplier and products inserted first. Products take
  // IDs 5001 to 5300, receipts 50001 to 52000 and consumptions 60001 to 62000. MOD spreads the
  // lines over all products: receipt I = 100, line K = 2 takes product 5001 + MOD(302, 300) = 5003
  // at price 1 + MOD(102, 7) * 0.1 = 1.4. Integer division spreads the dates: I = 1999 gives 1999
  // * 365 / 2000 = 364, so the last receipt is dated yesterday.
  Run(aDatabaseFile,
      {"INSERT INTO SUPPLIERS (ID, NAME, IDUSER_CREATED) VALUES (5001, 'Furnizor generat', 1)",
       // 300 goods at 21 % "A".
       "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300) DO BEGIN"
       " INSERT INTO PRODUCTS (ID, NAME, PRODUCT_TYPEOF, IDUM, UNITATE_MASURA, IDVAT, VAT_PERCENT, "
       "VAT_LETTER,"
       " PRICE_TYPEOF, PRICE_WITH_VAT, PRICE_NO_VAT, DISCOUNT_TYPEOF, PRICE_DISCOUNTED_WITH_VAT,"
       " PRICE_DISCOUNTED_NO_VAT, IDUSER_CREATED) VALUES (5001 + :I, 'Produs ' || (1000 + :I), 1, 6, 'Kg', "
       "1, 21,"
       " 'A', 2, 2.42, 2, 0, 2.42, 2, 1); I = I + 1; END END",
       // 2,000 receipts over the last year, 3 lines of 100 each.
       "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K INTEGER; DECLARE P NUMERIC(15,5); BEGIN"
       " WHILE (I < 2000) DO BEGIN"
       " INSERT INTO MANAGEMENT_INTRARI (ID, TYPEOF, IDDOCUMENT_TYPEOF, IDSUPPLIER, EVENT_CLOSED, "
       "EXT_DOC_TYPEOF,"
       " EXT_DOC_DATE, EXT_DOC_NUMBER, INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED) VALUES (50001 + :I, 1, "
       "1, 5001,"
       " CURRENT_TIMESTAMP, 1, CURRENT_DATE - 365 + :I * 365 / 2000, 'F' || :I, CURRENT_DATE - 365 + :I * "
       "365 / 2000,"
       " 'R' || :I, 1);"
       " K = 0; WHILE (K < 3) DO BEGIN P = 1 + MOD(:I + :K, 7) * 0.1;"
       " INSERT INTO MANAGEMENT_INTRARI_ITEMS (IDINTRARE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, SALE_IDVAT,"
       " SALE_VAT_PERCENT, SALE_VAT_LETTER, ACQ_IDVAT, ACQ_VAT_PERCENT, ACQ_VAT_LETTER, QTY_SCRIPTIC, "
       "QTY_FAPTIC,"
       " SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT, SALE_PRICE_NO_VAT, ACQ_PRICE_NO_VAT, "
       "SALE_TOTAL_VALUE_NO_VAT,"
       " SALE_TOTAL_VALUE_WITH_VAT, ACQ_TOTAL_VALUE_NO_VAT, ACQ_TOTAL_VALUE_WITH_VAT, ACQ_TOTAL_VALUE_VAT,"
       " IDUSER_CREATED) VALUES (50001 + :I, 5001 + MOD(:I * 3 + :K, 300), 'Produs', 1, 6, 1, 21, 'A', 1, "
       "21, 'A',"
       " 100, 100, 2, 2.42, 2, :P, 200, 242, 100 * :P, 121 * :P, 121 * :P, 1);"
       " K = K + 1; END I = I + 1; END END",
       // 2,000 consumptions over the last year, 10 lines of 2 each.
       "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K INTEGER; BEGIN WHILE (I < 2000) DO BEGIN"
       " INSERT INTO MANAGEMENT_IESIRI (ID, TYPEOF, IDDOCUMENT_TYPEOF, EVENT_CLOSED, INT_DOC_DATE, "
       "INT_DOC_NUMBER,"
       " IDUSER_CREATED) VALUES (60001 + :I, 32, 8, CURRENT_TIMESTAMP, CURRENT_DATE - 360 + :I * 360 / 2000,"
       " 'C' || :I, 1);"
       " K = 0; WHILE (K < 10) DO BEGIN"
       " INSERT INTO MANAGEMENT_IESIRI_ITEMS (IDIESIRE, IDPRODUCT, NAME, PRODUCT_TYPEOF, IDUM, SALE_IDVAT,"
       " SALE_VAT_PERCENT, SALE_VAT_LETTER, QTY, SALE_PRICE_TYPEOF, SALE_PRICE_WITH_VAT, SALE_PRICE_NO_VAT,"
       " SALE_TOTAL_VALUE_NO_VAT, SALE_TOTAL_VALUE_WITH_VAT, IDUSER_CREATED) VALUES (60001 + :I,"
       " 5001 + MOD(:I * 10 + :K, 300), 'Produs', 1, 6, 1, 21, 'A', 2, 2, 2.42, 2, 4, 4.84, 1);"
       " K = K + 1; END I = I + 1; END END"});
  // Must follow the Run above, whose commit makes the documents visible to the new attachment
  // opened here.
  RequeueManagement(aDatabaseFile);
  // Literals in the field order of TManagementSummary, not counted from the database: 2,000 * 3
  // receipt lines and 2,000 * 10 exit lines. Change them together with the loops above.
  return {300, 2000, 6000, 2000, 20000};
}

void RequeueManagement(const std::string& aDatabaseFile) {
  // The bounds sit just below the first generated IDs, 50001 and 60001, so documents with lower
  // IDs are not queued. Both loops run in one transaction, so the queue is filled completely or
  // not at all.
  Run(aDatabaseFile, {"EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN"
                      " FOR SELECT ID FROM MANAGEMENT_INTRARI WHERE ID > 50000 INTO :I DO"
                      " EXECUTE PROCEDURE ADD_DIRTY_QUEUE_M_INTRARE(:I);"
                      " FOR SELECT ID FROM MANAGEMENT_IESIRI WHERE ID > 60000 INTO :I DO"
                      " EXECUTE PROCEDURE ADD_DIRTY_QUEUE_M_IESIRE(:I); END"});
}

}  // namespace bovaris::bench
