// The management declarations: captions, arithmetic, option defaults and
// readers, the document status, date selections, texts and the per-VAT-letter
// columns of a document line.
#include <gtest/gtest.h>

#include "core/text/core_functions.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/tests/management_world.h"

namespace bovaris {
namespace {

using mgtest::MessageOf;
using mgtest::World;

// Checks the management declarations, first as plain functions of their arguments and then against
// the farm's database. Pure calculations, captions, dates and option texts need no server; the
// later tests write rows with World()'s SQL helpers, call the function under test and compare its
// result or the rows it left. Since the database is shared, tests first empty the tables whose
// whole contents they depend on. The last test works on a line that is never posted and follows
// the quantity and prices into the columns of the line's VAT letter and the totals.
TEST(ManagementDeclarations, PriceVatAndDiscountArithmetic) {
  // Holds finished results, not calls: every function runs while the array is being built, so one
  // that raises ends the test before the first comparison. The text names the failing case.
  struct Case {
    const char* what;
    double got, expected;
  };
  // In the case "value, with VAT", 5 less 1.005 is 3.995, which would round half away to 4.00; the
  // expected 3.99 is what comes out when the discount is first rounded to 1.01.
  const Case cases[] = {
      {"10 + 19 %", GetPRICE_WITH_VAT_By_PRICE_NO_VAT(10, 19), 11.9},
      {"11.9 - 19 %", GetPRICE_NO_VAT_By_PRICE_WITH_VAT(11.9, 19), 10},
      {"price 10 - 19 %: 8.403361 to 5 decimals", GetPRICE_NO_VAT_By_PRICE_WITH_VAT(10, 19), 8.40336},
      {"value 10 - 19 %: 8.40336 to 2 decimals", GetVALUE_NO_VAT_By_VALUE_WITH_VAT(10, 19), 8.4},
      {"value 8.40 + 19 %: 9.996", GetVALUE_WITH_VAT_By_VALUE_NO_VAT(8.4, 19), 10.0},
      {"0.005 with VAT rounds half away", RoundByPRICE_TYPEOF(priceTYPE_WITH_VAT, 0.005), 0.01},
      {"-0.125 with VAT", RoundByPRICE_TYPEOF(priceTYPE_WITH_VAT, -0.125), -0.13},
      {"no VAT keeps 5 decimals", RoundByPRICE_TYPEOF(priceTYPE_NO_VAT, 1.234565), 1.23457},
      {"no price kind: unrounded", RoundByPRICE_TYPEOF(priceTYPE_NONE, 1.234565), 1.234565},
      {"15 % of 12.345 with VAT", GetPercentAmount(priceTYPE_WITH_VAT, 15, 12.345), 1.85},
      {"part of a zero base", GetPercentOfValue(0, 5), 0},
      {"3 of 8", GetPercentOfValue(8, 3), 37.5},
      // Discounts: 10 % of 9.99 = 0.999; a value discount above the price gives 0;
      // no discount kind leaves the price whatever percent and value hold.
      {"percent, no VAT", GetPRICE_DISCOUNTED_NO_VAT(discountTYPE_PERCENT, 9.99, 10, 0), 8.991},
      {"percent, with VAT", GetPRICE_DISCOUNTED_WITH_VAT(discountTYPE_PERCENT, 9.99, 10, 0), 8.99},
      {"value above price", GetPRICE_DISCOUNTED_NO_VAT(discountTYPE_VALUE, 5, 0, 7.5), 0},
      {"value, with VAT", GetPRICE_DISCOUNTED_WITH_VAT(discountTYPE_VALUE, 5, 0, 1.005), 3.99},
      {"none", GetPRICE_DISCOUNTED_NO_VAT(discountTYPE_NONE, 5, 50, 3), 5},
  };
  // The tolerance absorbs binary fractions but still catches a missing rounding: 10 / 1.19 is
  // 8.4033613, about 0.0000013 away from the expected 8.40336.
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-9) << c.what;
}

TEST(ManagementDeclarations, CaptionsAndKinds) {
  EXPECT_EQ(GetPRICE_TYPEOFName(1), "pret cu TVA");
  EXPECT_EQ(GetPRICE_TYPEOFName(7), "None");
  EXPECT_EQ(GetDISCOUNT_TYPEOFName(2), "discount valoric");
  EXPECT_EQ(GetDISCOUNT_TYPEOFName(0), "fara discount");
  EXPECT_EQ(GetDOCUMENT_STATUSName(3), "Calculat");
  EXPECT_EQ(GetPRODUCT_CATEGORYName(pcTAURI), "fara categorie");
  EXPECT_EQ(GetEXT_DOC_TYPEOFName(2), "Aviz");
  EXPECT_EQ(GetDocumentTableName(4), "MANAGEMENT_INTRARI");
  EXPECT_EQ(GetDocumentTableName(34), "MANAGEMENT_IESIRI");
  EXPECT_EQ(GetDocumentTableName(80), "MANAGEMENT_GENERAL_COSTS");
  EXPECT_EQ(GetDocumentTableName(51), "Corectie stoc");
  // An unknown code gives an empty name instead of an error; GetDocumentStatusFromServer refuses
  // such a name, as a later test shows.
  EXPECT_EQ(GetDocumentTableName(5), "");
  EXPECT_EQ(DocumentTypeCodes().size(), 14u);
  EXPECT_EQ(GetPRODUCT_TYPEOF_By_CATEGORY(pcMEDICAMENT), productMARFA);
  EXPECT_EQ(GetPRODUCT_TYPEOF_By_CATEGORY(pcTRATAMENT), productSERVICIU);
  // The same category gets the no-category caption above, but here it raises, with its number in
  // the text: there is no product type to fall back on.
  EXPECT_EQ(MessageOf([] { GetPRODUCT_TYPEOF_By_CATEGORY(pcTAURI); }),
            "Nu este completata functia GetPRODUCT_TYPEOF_By_CATEGORY pentru valoarea 4!");
}

TEST(ManagementDeclarations, DocumentStatusAndDates) {
  const TDateTime day = EncodeDate(2024, 3, 17);  // a Sunday
  // A document ID of 0 decides before the dates do: both are filled here and the status is still
  // none.
  EXPECT_EQ(GetDocumentStatus(0, day, day), doc_statusNONE);
  EXPECT_EQ(GetDocumentStatus(5, 0, 0), doc_statusOPEN);
  // The closing date is looked at before the computing date, so the document stays open although
  // the last argument holds a real day.
  EXPECT_EQ(GetDocumentStatus(5, 10, day), doc_statusOPEN);  // day 10 counts as empty
  EXPECT_EQ(GetDocumentStatus(5, day, 0), doc_statusCLOSED);
  EXPECT_EQ(GetDocumentStatus(5, day, day), doc_statusCOMPUTED);

  // A selection of none and an unknown number such as 42 both return the given day itself.
  const struct {
    int selection;
    TDateTime expected;
  } dates[] = {{dselLAST_7, EncodeDate(2024, 3, 10)},
               {dselCURRENT_DAY, day},
               {dselCURRENT_WEEK, EncodeDate(2024, 3, 11)},  // the Monday six days before
               {dselCURRENT_MONTH, EncodeDate(2024, 3, 1)},
               {dselCURRENT_YEAR, EncodeDate(2024, 1, 1)},
               {dselNONE, day},
               {42, day}};
  // The added 0.75 is 18:00 on that day; the comparison is exact, so a result that kept the time
  // would fail.
  for (const auto& d : dates)
    EXPECT_EQ(GetDateBySelection(d.selection, day + 0.75), d.expected) << d.selection;
  // A Monday is the start of its own week: it goes back zero days, not seven.
  EXPECT_EQ(GetDateBySelection(dselCURRENT_WEEK, EncodeDate(2024, 3, 11)), EncodeDate(2024, 3, 11));

  EXPECT_EQ(GetFullExtDocInfo(1, "FV", "123"), "Factura FV 123");
  // An empty series and a trailing blank leave no doubled or trailing space in the text.
  EXPECT_EQ(GetFullExtDocInfo(2, "", "9 "), "Aviz 9");
  EXPECT_EQ(GetFullIntDocInfo("", "R1", day), "17.03.2024 R1");
  EXPECT_EQ(GetIntervalText(EncodeDate(2024, 3, 8), day), "Interval selectat 08.03.2024 - 17.03.2024");
  EXPECT_EQ(GetReportValidText(day), "Raportul este valid pana la data 17.03.2024");
  // The text starts with AND, so it can only be appended to a condition that already exists.
  EXPECT_EQ(GetSQL_TYPEOF_Filter(32, "MI"), "AND MI.TYPEOF = 32");
  EXPECT_EQ(GetVATColumnPrefix("SALE", "A"), "SALE_A_");
}

TEST(ManagementDeclarations, OptionDefaultsAndTexts) {
  EXPECT_EQ(GetOptionManagementDefault(101), "1");
  EXPECT_EQ(GetOptionManagementDefault(202), "2");
  EXPECT_EQ(GetOptionManagementDefault(300), "2");
  // Option 402 has an empty default, which the integer reader turns into 0 in the next test but
  // one.
  EXPECT_EQ(GetOptionManagementDefault(402), "");
  EXPECT_EQ(OptionTextAsInteger("12"), 12);
  EXPECT_EQ(OptionTextAsInteger("-3"), -3);
  // The whole text must be a number: "1x" gives 0, not 1, and a leading blank is refused too. A
  // result of 0 therefore doesn't tell a bad text from a real zero.
  for (const char* t : {"", "yes", "1.5", " 1", "1x"}) EXPECT_EQ(OptionTextAsInteger(t), 0) << t;
}

// Options read and written on the farm's server.
TEST(ManagementDeclarations, OptionsReadTheirRowOrTheDefault) {
  auto& w = World();
  // Options 101, 401 and 402 must have no row, so that reading them shows the default and saving
  // them starts with an insert.
  w.Sql("DELETE FROM OPTIONS_MANAGEMENT");
  w.Sql("INSERT INTO OPTIONS_MANAGEMENT (OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED) VALUES (202, '1', 1)");
  w.Sql("INSERT INTO OPTIONS_MANAGEMENT (OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED) VALUES (301, '1.75', 1)");
  w.Sql("INSERT INTO OPTIONS_MANAGEMENT (OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED) VALUES (204, '', 1)");
  TUniversalQuery q(ManagementRemoteDB);
  q.SQL().Add("SELECT * FROM OPTIONS_MANAGEMENT WHERE OPTION_TAG > 100");
  q.Open();
  // The readers all use this one opened query, and the tags are asked for out of order, so a
  // reader can't count on where the previous one left the cursor.
  EXPECT_EQ(GetOptionManagementValueAsInteger(q, 202), 1);
  EXPECT_DOUBLE_EQ(GetOptionManagementValueAsDouble(q, 301), 1.75);
  EXPECT_EQ(GetOptionManagementValue(q, 204), "1");  // empty value: the default
  EXPECT_EQ(GetOptionManagementValueAsInteger(q, 402), 0);
  EXPECT_TRUE(GetOptionManagementValueAsBoolean(q, 101));
  EXPECT_EQ(GetOptionManagementValueAsDateTime(q, 401), 0);

  // Upserts: a new row, then the same row updated.
  SaveOptionManagementOnDatabase(ManagementRemoteDB, 402, "15");
  SaveOptionManagement(ManagementRemoteDB, 402, "16");
  SaveOptionManagementDateTime(ManagementRemoteDB, 401, EncodeDateTime(2024, 3, 1, 8, 5, 0));
  // EVENT_UPDATED tells an insert from an update: 401 was saved once and has none, 402 was saved
  // twice and has one.
  EXPECT_EQ(w.Rows("SELECT OPTION_TAG, VALUE_CONTROL, IDUSER_CREATED, EVENT_UPDATED IS NOT NULL"
                   " FROM OPTIONS_MANAGEMENT WHERE OPTION_TAG IN (401, 402) ORDER BY OPTION_TAG"),
            (std::vector<testing::TServerRow>{{"401", "2024.03.01 08:05:00", "1", "false"},
                                              {"402", "16", "1", "true"}}));
}

// The window's name reaches the database only as a bound value.
TEST(ManagementDeclarations, UserOptionsBindTheWindowName) {
  auto& w = World();
  w.Sql("DELETE FROM USER_OPTIONS");
  const std::string odd = "FRM'); DELETE FROM USER_OPTIONS; --";
  SaveUserOptionValue(ManagementRemoteDB, 200, "frmTest", "lapte");
  SaveUserOptionValue(ManagementRemoteDB, 200, odd, "x'y");
  SaveUserOptionValue(ManagementRemoteDB, 200, "FRMTEST", "vaci");
  // Names are stored in upper case, so "frmTest" and "FRMTEST" share a row: three saves leave two
  // rows, and "vaci" has replaced "lapte". The row keeps its first place by ID because it is
  // updated, not written anew.
  EXPECT_EQ(w.Rows("SELECT SENDER, OPTION_TAG, VALUE_CONTROL FROM USER_OPTIONS ORDER BY ID"),
            (std::vector<testing::TServerRow>{{"FRMTEST", "200", "vaci"}, {UpperCase(odd), "200", "x'y"}}));
}

TEST(ManagementDeclarations, DocumentStatusOnTheServerAndFirstDirtyDates) {
  auto& w = World();
  w.Sql(
      "INSERT INTO MANAGEMENT_INTRARI (ID, TYPEOF, IDDOCUMENT_TYPEOF, EVENT_CLOSED, EXT_DOC_TYPEOF, "
      "EXT_DOC_DATE,"
      " EXT_DOC_NUMBER, INT_DOC_DATE, INT_DOC_NUMBER, IDUSER_CREATED)"
      " VALUES (7001, 1, 1, CURRENT_TIMESTAMP, 1, '2024-03-01', 'F', '2024-03-01', 'R', 1)");
  EXPECT_EQ(GetDocumentStatusFromServer(ManagementRemoteDB, "MANAGEMENT_INTRARI", 7001), doc_statusCLOSED);
  EXPECT_EQ(MessageOf([] { GetDocumentStatusFromServer(ManagementRemoteDB, "", 1); }), "Invalid Table Name!");
  EXPECT_EQ(MessageOf([] { GetDocumentStatusFromServer(ManagementRemoteDB, "MANAGEMENT_INTRARI", 0); }),
            "Invalid ID document!");

  w.Sql("DELETE FROM PRODUCTS_ACQ_FD_ES_DIRTY");
  w.Sql("DELETE FROM MANAGEMENT_RAPORT_GESTIUNE");
  // With both tables empty there is no dirty date, which is reported as 0.
  EXPECT_EQ(GetFirstDirtyRaportGestiuneDate(ManagementRemoteDB), 0);
  // The dates go in out of order, so the row with the lowest ID holds the latest date and the two
  // kinds of "first" can be told apart.
  for (const char* d : {"2024-03-09", "2024-03-02", "2024-03-05"})
    w.Sql(std::string("INSERT INTO PRODUCTS_ACQ_FD_ES_DIRTY (IDPRODUCT, EVENT_DATE) VALUES (2, '") + d +
          "')");
  const int firstRow = std::stoi(w.Text("SELECT MIN(ID) FROM PRODUCTS_ACQ_FD_ES_DIRTY"));
  EXPECT_EQ(GetFirstDirtyProductDate(ManagementRemoteDB, 2, 0), EncodeDate(2024, 3, 2));
  // Giving the first row's ID as the last argument leaves out the rows added after it, so the
  // answer is 9 March although they hold earlier dates. With 0, as above, all three count and 2
  // March wins.
  EXPECT_EQ(GetFirstDirtyProductDate(ManagementRemoteDB, 2, firstRow), EncodeDate(2024, 3, 9));
  EXPECT_EQ(GetFirstDirtyProductDate(ManagementRemoteDB, 3, 0), 0);
}

// A line's sale and acquisition columns of its VAT letter and its totals.
TEST(ManagementDeclarations, VatColumnsOfALine) {
  // Called only for its set-up, which the remote database needs before the query opens.
  World();
  auto q = CreateXDataset(ManagementRemoteDB);
  // No row is expected under ID -1; the query serves to bring in the table's columns, so that a
  // blank line can be inserted and filled.
  q->SQL().Add("SELECT * FROM MANAGEMENT_INTRARI_ITEMS WHERE ID = -1");
  q->Open();
  q->Insert();
  q->FieldByName("QTY_FAPTIC").SetAsFloat(3);
  // Differs from QTY_FAPTIC on purpose: the expected 35.7 is 3 x 11.9, while 4 would give 47.6.
  q->FieldByName("QTY_SCRIPTIC").SetAsFloat(4);
  q->FieldByName("SALE_PRICE_WITH_VAT").SetAsFloat(11.9);
  q->FieldByName("SALE_PRICE_NO_VAT").SetAsFloat(10);
  q->FieldByName("SALE_VAT_PERCENT").SetAsFloat(19);
  q->FieldByName("SALE_VAT_LETTER").SetAsString("B");
  q->FieldByName("ACQ_PRICE_NO_VAT").SetAsFloat(2.5);
  q->FieldByName("ACQ_VAT_PERCENT").SetAsFloat(9);
  q->FieldByName("ACQ_VAT_LETTER").SetAsString("C");
  // With VAT as master: 3 x 11.9 = 35.7, without 30 (35.7 / 1.19).
  q->FieldByName("SALE_PRICE_TYPEOF").SetAsInteger(priceTYPE_WITH_VAT);
  // A leftover under another letter: the line has letter B, so computing must set this column back
  // to 0 or the line would carry two letters' values.
  q->FieldByName("SALE_A_VALUE_NO_VAT").SetAsFloat(99);
  ComputeSaleVATColumns(*q);
  EXPECT_DOUBLE_EQ(q->FieldByName("SALE_B_VALUE_WITH_VAT").AsFloat(), 35.7);
  EXPECT_DOUBLE_EQ(q->FieldByName("SALE_B_VALUE_NO_VAT").AsFloat(), 30);
  // 35.7 - 30 is not exact in binary, hence a tolerance here where the other columns are compared
  // directly.
  EXPECT_NEAR(q->FieldByName("SALE_TOTAL_VALUE_VAT").AsFloat(), 5.7, 1e-9);
  EXPECT_DOUBLE_EQ(q->FieldByName("SALE_A_VALUE_NO_VAT").AsFloat(), 0);
  // Without VAT as master, by QTY: not a column of this table.
  q->FieldByName("SALE_PRICE_TYPEOF").SetAsInteger(priceTYPE_NO_VAT);
  EXPECT_NE(MessageOf([&] { ComputeSaleVATColumnsByQty(*q); }), "(nothing raised)");
  // Acquisition: 3 x 2.5 = 7.5, with 9 %: 8.175 -> 8.18.
  ComputeAcquisitionVATColumns(*q);
  EXPECT_DOUBLE_EQ(q->FieldByName("ACQ_C_VALUE_NO_VAT").AsFloat(), 7.5);
  EXPECT_DOUBLE_EQ(q->FieldByName("ACQ_TOTAL_VALUE_WITH_VAT").AsFloat(), 8.18);
  // An invalid price kind.
  q->FieldByName("SALE_PRICE_TYPEOF").SetAsInteger(0);
  EXPECT_EQ(MessageOf([&] { ComputeSaleVATColumns(*q); }), "Invalid SALE_PRICE_TYPEOF!");
  // Drops the inserted line, so nothing from this test reaches the table.
  q->Cancel();
}

}  // namespace
}  // namespace bovaris
