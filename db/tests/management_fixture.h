// Management documents for the procedure tests: products, receipts, exits and
// their lines written with the columns the procedures read.
#pragma once

#include <string>

#include "db/tests/fb_test_client.h"

namespace bovaris::testing {

// Goods 901 "Furaj" (Kg) and 903 "Porumb" (Kg), service 902 "Transport" (Buc),
// all at 21 % "A"; supplier 900 "Agro SRL".
void InsertManagementBaseRows(FbTestClient& db);

struct ReceiptDoc {
  int id = 0;
  std::string date{};  // INT_DOC_DATE, a SQL expression ('2024-03-01' or CURRENT_DATE - 3)
  bool closed = true;
  int typeOf = 1;          // TYPEOF
  int docKind = 1;         // IDDOCUMENT_TYPEOF
  int supplier = 900;      // 0 for none
  std::string extSerie{};  // empty for NULL
  std::string extNumber = "F1";
  int extKind = 1;
};
void InsertReceipt(FbTestClient& db, const ReceiptDoc& r);

struct ReceiptLine {
  int id = 0;
  int receipt = 0;
  int product = 901;
  std::string qty = "10";   // QTY_SCRIPTIC and QTY_FAPTIC
  std::string price = "1";  // ACQ_PRICE_NO_VAT
  std::string vat = "21";
  std::string letter = "A";
  int productType = 1;
  std::string sale = "2";  // SALE_PRICE_NO_VAT; the line's totals are qty x prices, VAT added
};
// The line's sale and acquisition totals are written as the desktop computes
// them (totals and the columns of the line's letter).
void InsertReceiptLine(FbTestClient& db, const ReceiptLine& l);

struct ExitDoc {
  int id = 0;
  std::string date;
  bool closed = true;
  int typeOf = 32;
  int docKind = 8;
  int source = 0;       // ID_DOCUMENT_SOURCE, 0 for none
  std::string serie{};  // INT_DOC_SERIE, empty for NULL
};
void InsertExit(FbTestClient& db, const ExitDoc& e);

struct ExitLine {
  int id = 0;
  int exit = 0;
  int product = 901;
  std::string qty = "1";
  int sourceItem = 0;  // ID_ITEM_SOURCE, 0 for none
  int productType = 1;
  std::string sale = "2";  // SALE_PRICE_NO_VAT at 21 % "A"
};
void InsertExitLine(FbTestClient& db, const ExitLine& l);

}  // namespace bovaris::testing
