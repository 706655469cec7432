#include "desktop/cloud_sync/test_server/management_worker.h"

#include "desktop/cloud_sync/test_server/server_transaction.h"

namespace bovaris::testing {

TDrainResult TManagementWorker::Drain() {
  TServerTransaction t(fDatabase);
  TDrainResult result;
  const int lastDocument = t.Integer("SELECT COALESCE(MAX(ID), 0) FROM STOCK_DIRTY_DOCUMENTS");
  const int lastProduct = t.Integer("SELECT COALESCE(MAX(ID), 0) FROM PRODUCTS_ACQ_FD_ES_DIRTY");

  // Stock movements of each queued document, once.
  for (const auto& row : t.Rows(
           "SELECT DISTINCT IDLINK, TYPEOF_LINK FROM STOCK_DIRTY_DOCUMENTS WHERE ID <= ?", {lastDocument})) {
    const int id = std::stoi(*row[0]);
    const int kind = std::stoi(*row[1]);
    if (kind >= 1 && kind <= 4)
      t.Exec("EXECUTE PROCEDURE INSERT_UPDATE_M_INTRARE_STOCK(?, ?)", {id, kind});
    else if (kind >= 30 && kind <= 34)
      t.Exec("EXECUTE PROCEDURE INSERT_UPDATE_M_IESIRE_STOCK(?, ?)", {id, kind});
    else
      continue;
    ++result.documents;
  }
  // A closed receipt counts as computed once its movements stand.
  t.Exec(
      "UPDATE MANAGEMENT_INTRARI SET EVENT_COMPUTED = CURRENT_TIMESTAMP WHERE EVENT_CLOSED IS NOT NULL"
      " AND ID IN (SELECT IDLINK FROM STOCK_DIRTY_DOCUMENTS WHERE ID <= ? AND TYPEOF_LINK BETWEEN 1 AND 4)",
      {lastDocument});
  t.Exec("DELETE FROM STOCK_DIRTY_DOCUMENTS WHERE ID <= ?", {lastDocument});

  // Each queued product from its earliest dirty day. The day goes back to the
  // oldest stack that an exit of that day or later, or an open exit, took
  // from: those allocations are made again, and the stacks give back what
  // they had lent. Then acquisition values, the warehouse card and the stock
  // evolution in that order: the card and the evolution read the exit lines'
  // acquisition values that the first recomputation writes.
  for (const auto& row :
       t.Rows("SELECT Q.IDPRODUCT, Q.D,"
              " (SELECT MIN(S.EVENT_DATE) FROM MANAGEMENT_IESIRI_ITEMS_ACQ A"
              "   JOIN STACK_PRODUCTS S ON S.ID = A.IDSTACK_PRODUCT"
              "   JOIN MANAGEMENT_IESIRI E ON E.ID = A.IDIESIRE"
              "  WHERE A.IDPRODUCT = Q.IDPRODUCT AND (E.INT_DOC_DATE >= Q.D OR E.EVENT_CLOSED IS NULL))"
              " FROM (SELECT IDPRODUCT, MIN(EVENT_DATE) AS D FROM PRODUCTS_ACQ_FD_ES_DIRTY WHERE ID <= ?"
              " GROUP BY IDPRODUCT) Q ORDER BY Q.IDPRODUCT",
              {lastProduct})) {
    const int product = std::stoi(*row[0]);
    const std::string dirty = *row[1];
    const std::string from = row[2] && *row[2] < dirty ? *row[2] : dirty;
    t.Exec("EXECUTE PROCEDURE RECOMPUTE_PRODUCT_ACQ(?, CAST(? AS DATE))", {product, from});
    t.Exec("EXECUTE PROCEDURE RECOMPUTE_FISA_DEPOZIT(?, CAST(? AS DATE))", {product, from});
    t.Exec("EXECUTE PROCEDURE RECOMPUTE_EVOLUTIE_STOC(?, CAST(? AS DATE))", {product, from});
    ++result.products;
  }
  t.Exec("DELETE FROM PRODUCTS_ACQ_FD_ES_DIRTY WHERE ID <= ?", {lastProduct});
  t.Commit();
  return result;
}

}  // namespace bovaris::testing
