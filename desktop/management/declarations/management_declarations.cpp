/*
 * Holds the shared rules of the management module: captions for codes, VAT and discount
 * arithmetic, stored options, document status, display texts and a few remote reads. Amounts
 * follow two precisions, 2 decimals with VAT and 5 for prices without it. An option is read from
 * its row first and from a built-in default when the row is missing or empty. The VAT column
 * functions fill fields of the dataset's current record and leave posting to the caller, while the
 * option saves post their own rows.
 */
#include "desktop/management/declarations/management_declarations.h"

#include <charconv>

#include "core/database/native_sql.h"
#include "core/database/universal_functions.h"
#include "core/text/core_functions.h"

namespace bovaris {

// Both stay null until assigned; the functions below take their database as an argument and don't
// use these two.
TdmManagementDB* dmManagementDB = nullptr;
TRemoteDBDatabase* ManagementRemoteDB = nullptr;
// The option saves below write this into the user columns of the rows they create, so it has to be
// set before saving for another user.
int ManagementIDUSER = 1;

// ----------------------------------------------------------------- captions

std::string GetPRICE_TYPEOFName(int aValue) {
  switch (aValue) {
    case priceTYPE_WITH_VAT:
      return "pret cu TVA";
    case priceTYPE_NO_VAT:
      return "pret fara TVA";
    // Unknown codes give a text instead of an error, as in the other caption functions, so a list
    // can show a row whatever its code.
    default:
      return "None";
  }
}

std::string GetDISCOUNT_TYPEOFName(int aValue) {
  switch (aValue) {
    case discountTYPE_PERCENT:
      return "discount procentual";
    case discountTYPE_VALUE:
      return "discount valoric";
    default:
      return "fara discount";
  }
}

std::string GetDOCUMENT_STATUSName(int aValue) {
  switch (aValue) {
    case doc_statusOPEN:
      return "Deschis";
    case doc_statusCLOSED:
      return "Inchis";
    case doc_statusCOMPUTED:
      return "Calculat";
    default:
      return "None";
  }
}

std::string GetPRODUCT_CATEGORYName(int aValue) {
  switch (aValue) {
    case pcMATERIAL_SEMINAL:
      return "Material seminal";
    case pcMEDICAMENT:
      return "Medicament";
    case pcTRATAMENT:
      return "Tratament";
    default:
      return "fara categorie";
  }
}

std::string GetEXT_DOC_TYPEOFName(int aValue) {
  switch (aValue) {
    case 1:
      return "Factura";
    case 2:
      return "Aviz";
    default:
      return "None";
  }
}

// Codes 50, 51, 52 and 70 use their document type name as the table name. Code 3 gives
// MANAGEMENT_INTRARI, 33 gives MANAGEMENT_IESIRI, and 5 gives an empty string, which
// GetDocumentStatusFromServer refuses.
std::string GetDocumentTableName(TDOCUMENT_TYPEOF aTypeOf) {
  if (aTypeOf >= 1 && aTypeOf <= 4) return "MANAGEMENT_INTRARI";
  if (aTypeOf >= 30 && aTypeOf <= 34) return "MANAGEMENT_IESIRI";
  if (aTypeOf == 80) return "MANAGEMENT_GENERAL_COSTS";
  if (aTypeOf == 50 || aTypeOf == 51 || aTypeOf == 52 || aTypeOf == 70) return GetDocumentTypeName(aTypeOf);
  return "";
}

// The same codes for which GetDocumentTableName has a branch; a new kind has to be added in both
// places. The list is static, so the returned reference stays valid.
const std::vector<TDOCUMENT_TYPEOF>& DocumentTypeCodes() {
  static const std::vector<TDOCUMENT_TYPEOF> codes = {1, 2, 3, 4, 30, 31, 32, 33, 34, 50, 51, 52, 70, 80};
  return codes;
}

TPRODUCT_TYPEOF GetPRODUCT_TYPEOF_By_CATEGORY(int aCategory) {
  switch (aCategory) {
    case pcMATERIAL_SEMINAL:
    case pcMEDICAMENT:
      return productMARFA;
    case pcTRATAMENT:
      return productSERVICIU;
    // Unlike the captions, an unmapped category raises, so a new one has to be given a product
    // type here before it can be used.
    default:
      RaiseError(FormatMsg("Nu este completata functia GetPRODUCT_TYPEOF_By_CATEGORY pentru valoarea %D!",
                           {std::to_string(aCategory)}));
  }
}

// --------------------------------------------------------------- arithmetic

double GetPRICE_NO_VAT_By_PRICE_WITH_VAT(double aPrice, double aVatPercent) {
  // The percent is given as 19, not 0.19. Five decimals are kept so that the way back still meets
  // the price: 10 at 19% gives 8.40336, and 8.40336 * 1.19 rounds to 10.00 again.
  return RoundToDecimals(5, aPrice / (1 + aVatPercent / 100));
}
double GetPRICE_WITH_VAT_By_PRICE_NO_VAT(double aPrice, double aVatPercent) {
  return RoundToDecimals(2, aPrice * (1 + aVatPercent / 100));
}
double GetVALUE_NO_VAT_By_VALUE_WITH_VAT(double aValue, double aVatPercent) {
  // Rounded to 5 decimals by the price function and then to 2, as a value is an amount of money:
  // 10 at 19% goes from 8.40336 to 8.40.
  return RoundToDecimals(2, GetPRICE_NO_VAT_By_PRICE_WITH_VAT(aValue, aVatPercent));
}
double GetVALUE_WITH_VAT_By_VALUE_NO_VAT(double aValue, double aVatPercent) {
  return RoundToDecimals(2, GetPRICE_WITH_VAT_By_PRICE_NO_VAT(aValue, aVatPercent));
}

// Two decimals with VAT, five without; for another price kind the value comes back unrounded.
double RoundByPRICE_TYPEOF(int aPriceTypeOf, double aValue) {
  if (aPriceTypeOf == priceTYPE_WITH_VAT) return RoundToDecimals(2, aValue);
  if (aPriceTypeOf == priceTYPE_NO_VAT) return RoundToDecimals(5, aValue);
  return aValue;
}

double GetPercentAmount(int aPriceTypeOf, double aPercent, double aValue) {
  return RoundByPRICE_TYPEOF(aPriceTypeOf, aValue * aPercent / 100);
}

double GetPercentOfValue(double aBase, double aPart) {
  // An empty base gives 0 instead of a division by zero. The base is the first argument: base 3
  // and part 1 give 33.33.
  if (aBase == 0) return 0;
  return RoundToDecimals(2, aPart / aBase * 100);
}

namespace {
// The discount is rounded to the precision of the price kind before it is subtracted. A price of
// 9.99 with VAT and 15% gives 1.4985, rounded to 1.50, so 8.49 remains. aPercent counts only for a
// percent discount and aValue only for a value discount; with another discount type nothing is
// taken off.
double Discounted(int aPriceKind, int aDiscountTypeOf, double aPrice, double aPercent, double aValue) {
  double discount = 0;
  if (aDiscountTypeOf == discountTYPE_PERCENT)
    discount = GetPercentAmount(aPriceKind, aPercent, aPrice);
  else if (aDiscountTypeOf == discountTYPE_VALUE)
    discount = RoundByPRICE_TYPEOF(aPriceKind, aValue);
  const double result = aPrice - discount;
  // A discount larger than the price, such as 12 on a price of 10, gives 0 and not a negative
  // price.
  return result < 0 ? 0 : result;
}
}  // namespace

double GetPRICE_DISCOUNTED_NO_VAT(int aDiscountTypeOf, double aPrice, double aPercent, double aValue) {
  return Discounted(priceTYPE_NO_VAT, aDiscountTypeOf, aPrice, aPercent, aValue);
}
double GetPRICE_DISCOUNTED_WITH_VAT(int aDiscountTypeOf, double aPrice, double aPercent, double aValue) {
  return Discounted(priceTYPE_WITH_VAT, aDiscountTypeOf, aPrice, aPercent, aValue);
}

// ------------------------------------------------------------------ options

std::string GetOptionManagementDefault(int aTag) {
  // Defaults are texts because they replace VALUE_CONTROL, which is read as text. A tag without a
  // default gives an empty string, which the typed readers below turn into 0 or false.
  switch (aTag) {
    case 101:
      return "1";
    case 201:
      return "1";
    case 202:
      return "2";
    case 203:
      return "0";
    case 204:
      return "1";
    case 205:
      return "1";
    case 206:
      return "1";
    case 300:
      return "2";
    case 301:
      return "1";
    default:
      return "";
  }
}

// The query must already be open on the options, and Locate moves its current record. An empty
// stored value counts as missing: tag 202 with an empty value reads as "2".
std::string GetOptionManagementValue(TUniversalQuery& aQuery, int aTag) {
  std::string value;
  if (aQuery.Locate("OPTION_TAG", TVariant(aTag), loCaseInsensitive))
    value = aQuery.FieldByName("VALUE_CONTROL")->GetAsString();
  return value.empty() ? GetOptionManagementDefault(aTag) : value;
}

int OptionTextAsInteger(const std::string& aText) {
  int v = 0;
  const char* end = aText.data() + aText.size();
  const auto r = std::from_chars(aText.data(), end, v);
  // The whole text has to be a number that fits an int. "12" gives 12 and "-3" gives -3, while
  // "12a", a leading space or plus sign, and an overflowing number give 0.
  if (aText.empty() || r.ec != std::errc() || r.ptr != end) return 0;
  return v;
}

int GetOptionManagementValueAsInteger(TUniversalQuery& aQuery, int aTag) {
  return OptionTextAsInteger(GetOptionManagementValue(aQuery, aTag));
}
bool GetOptionManagementValueAsBoolean(TUniversalQuery& aQuery, int aTag) {
  // Only 1 counts as true; an option holding 2, like the default of tag 202, reads as false.
  return GetOptionManagementValueAsInteger(aQuery, aTag) == 1;
}
double GetOptionManagementValueAsDouble(TUniversalQuery& aQuery, int aTag) {
  const std::string text = GetOptionManagementValue(aQuery, aTag);
  // Empty text is caught before the parser and means 0; the date reader below does the same.
  return text.empty() ? 0 : JSONStrToFloat(text).AsFloat();
}
TDateTime GetOptionManagementValueAsDateTime(TUniversalQuery& aQuery, int aTag) {
  const std::string text = GetOptionManagementValue(aQuery, aTag);
  return text.empty() ? 0 : JSONStrToDateTime(text, true).AsDateTime();
}

// Updates the option's row or inserts it when there is none, inside a transaction of its own. On
// an error the transaction is rolled back and the exception passed on, so the caller learns that
// nothing was saved.
void SaveOptionManagement(TNorvaBaseClass* aTransactionObject, int aTag, const std::string& aValue) {
  TUniversalTransaction t(aTransactionObject);
  TUniversalQuery q(&t);
  q.SetKeyFields("ID");
  t.StartTransaction(false);
  try {
    q.SQL().Clear();
    q.SQL().Add(FormatMsg("SELECT * FROM OPTIONS_MANAGEMENT WHERE OPTION_TAG = %D;", {std::to_string(aTag)}));
    q.Open();
    if (q.IsEmpty()) {
      q.Insert();
      q.FieldByName("ID")->SetAsInteger(
          GetObjectGeneratorValue(aTransactionObject, "OPTIONS_MANAGEMENT_GEN", 1));
      q.FieldByName("OPTION_TAG")->SetAsInteger(aTag);
      // The created columns are written only on insert and the updated ones only on edit, so a
      // later save doesn't overwrite who first stored the option.
      q.FieldByName("EVENT_CREATED")->SetAsDateTime(Now());
      q.FieldByName("IDUSER_CREATED")->SetAsInteger(ManagementIDUSER);
    } else {
      q.Edit();
      q.FieldByName("EVENT_UPDATED")->SetAsDateTime(Now());
      q.FieldByName("IDUSER_UPDATED")->SetAsInteger(ManagementIDUSER);
    }
    q.FieldByName("VALUE_CONTROL")->SetAsString(aValue);
    q.Post();
    t.CommitTransaction();
  } catch (...) {
    t.RollbackTransaction();
    throw;
  }
}

void SaveOptionManagementDateTime(TNorvaBaseClass* aTransactionObject, int aTag, TDateTime aValue) {
  // A date of 0 or below is stored as an empty text, which GetOptionManagementValue treats as
  // missing; the reader then falls back to the tag's default, or to 0 if it has none.
  SaveOptionManagement(aTransactionObject, aTag, aValue > 0 ? DateTimeToJSONStr(aValue) : "");
}

// The same insert-or-edit rule as SaveOptionManagement, for the remote database. No transaction is
// opened here: the dataset is created with auto apply and Post is the last step.
void SaveOptionManagementOnDatabase(TRemoteDBDatabase* aDatabase, int aTag, const std::string& aValue) {
  auto q = CreateXDatasetAutoApply(aDatabase);
  q->SetKeyFields("ID");
  q->SQL().Add(FormatMsg("SELECT * FROM OPTIONS_MANAGEMENT WHERE OPTION_TAG = %D;", {std::to_string(aTag)}));
  q->Open();
  if (q->IsEmpty()) {
    q->Insert();
    q->FieldByName("ID").SetAsInteger(GetRemoteGeneratorValue(aDatabase, "OPTIONS_MANAGEMENT_GEN", 1));
    q->FieldByName("OPTION_TAG").SetAsInteger(aTag);
    q->FieldByName("EVENT_CREATED").SetAsDateTime(Now());
    q->FieldByName("IDUSER_CREATED").SetAsInteger(ManagementIDUSER);
  } else {
    q->Edit();
    q->FieldByName("EVENT_UPDATED").SetAsDateTime(Now());
    q->FieldByName("IDUSER_UPDATED").SetAsInteger(ManagementIDUSER);
  }
  q->FieldByName("VALUE_CONTROL").SetAsString(aValue);
  q->Post();
}

void SaveUserOptionValue(TRemoteDBDatabase* aDatabase, int aTag, const std::string& aSender,
                         const std::string& aValue) {
  // The sender is stored in upper case and compared in upper case, so the spelling used by the
  // caller doesn't lead to a second row.
  const std::string sender = UpperCase(aSender);
  auto q = CreateXDatasetAutoApply(aDatabase);
  q->SetKeyFields("ID");
  q->SQL().Add("SELECT * FROM USER_OPTIONS WHERE OPTION_TAG = :ATAG AND UPPER(SENDER) = UPPER(:ASENDER)");
  // Only the low byte of the tag is used: 300 becomes 44. The insert below masks it the same way;
  // without that, the search wouldn't find the row again and each save would add another.
  q->ParamByName("ATAG").SetAsInteger(aTag & 0xFF);
  q->ParamByName("ASENDER").SetAsString(sender);
  q->Open();
  if (q->IsEmpty()) {
    q->Insert();
    q->FieldByName("ID").SetAsInteger(GetRemoteGeneratorValue(aDatabase, "USER_OPTIONS_GEN", 1));
    q->FieldByName("IDUSER").SetAsInteger(ManagementIDUSER);
    q->FieldByName("SENDER").SetAsString(sender);
    q->FieldByName("OPTION_TAG").SetAsInteger(aTag & 0xFF);
  } else {
    q->Edit();
  }
  q->FieldByName("VALUE_CONTROL").SetAsString(aValue);
  q->Post();
}

// ---------------------------------------------------------- document status

TDOCUMENT_STATUS GetDocumentStatus(int aID, TDateTime aEVENT_CLOSED, TDateTime aEVENT_COMPUTED) {
  if (aID < 1) return doc_statusNONE;
  // A date not above 10 counts as not set, which covers the 0 of an empty field. The closing date
  // is tested first, so a document with a computed date but no closing date is still open.
  if (!(aEVENT_CLOSED > 10)) return doc_statusOPEN;
  if (!(aEVENT_COMPUTED > 10)) return doc_statusCLOSED;
  return doc_statusCOMPUTED;
}

TDOCUMENT_STATUS GetDocumentStatusFromDataset(TNativeDataSet& aDataset) {
  return GetDocumentStatus(aDataset.FieldByName("ID").AsInteger(),
                           aDataset.FieldByName("EVENT_CLOSED").AsDateTime(),
                           aDataset.FieldByName("EVENT_COMPUTED").AsDateTime());
}

TDOCUMENT_STATUS GetDocumentStatusFromServer(TRemoteDBDatabase* aDatabase, const std::string& aTableName,
                                             int aID) {
  // A table name can't be a bound parameter and goes into the statement as text, so it has to pass
  // the identifier check before FormatMsg. The empty name GetDocumentTableName gives for an
  // unknown kind stops here too.
  if (aTableName.empty() || !IsSqlIdentifier(aTableName)) RaiseError("Invalid Table Name!");
  if (aID <= 0) RaiseError("Invalid ID document!");
  auto q = CreateXDataset(aDatabase);
  q->SQL().Add(FormatMsg("SELECT * FROM %s WHERE ID = %d", {aTableName, std::to_string(aID)}));
  q->Open();
  // A missing document has no status; returning here avoids reading fields of a record that
  // doesn't exist.
  if (q->IsEmpty()) return doc_statusNONE;
  return GetDocumentStatusFromDataset(*q);
}

// ------------------------------------------------------------ dates, texts

TDateTime GetDateBySelection(int aSelection, TDateTime aToday) {
  const TDateTime today = DateOf(aToday);
  const TDateTimeParts d = DecodeDateTime(today);
  switch (aSelection) {
    case dselLAST_7:
      return today - 7;
    case dselCURRENT_DAY:
      return today;
    case dselCURRENT_WEEK:
      // Monday counts as 1, so on a Wednesday (3) two days are taken off and the result is that
      // week's Monday.
      return today - (DayOfWeekMonday1(today) - 1);
    case dselCURRENT_MONTH:
      return EncodeDate(d.year, d.month, 1);
    case dselCURRENT_YEAR:
      return EncodeDate(d.year, 1, 1);
    default:
      return today;
  }
}

// The clock is read only in this overload; the other one works from the day it is given and can be
// tried with a fixed one.
TDateTime GetDateBySelection(int aSelection) { return GetDateBySelection(aSelection, Today()); }

namespace {
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  // Trimming after each part keeps an empty one from leaving a gap: "Factura", an empty series and
  // "12" give "Factura 12".
  for (const auto& p : parts) out = Trim(ConcatWithSpace(out, p));
  return out;
}
std::string DisplayDate(TDateTime aDate) {
  const TDateTimeParts d = DecodeDateTime(aDate);
  return PadWithZeros(2, d.day) + "." + PadWithZeros(2, d.month) + "." + PadWithZeros(4, d.year);
}
}  // namespace

std::string GetFullExtDocInfo(int aExtDocTypeOf, const std::string& aSerie, const std::string& aNumber) {
  return Joined({GetEXT_DOC_TYPEOFName(aExtDocTypeOf), aSerie, aNumber});
}

std::string GetFullIntDocInfo(const std::string& aSerie, const std::string& aNumber, TDateTime aDate) {
  return Joined({DisplayDate(aDate), aSerie, aNumber});
}

std::string GetIntervalText(TDateTime aFrom, TDateTime aTo) {
  return FormatMsg("Interval selectat %s - %s", {DisplayDate(aFrom), DisplayDate(aTo)});
}

std::string GetReportValidText(TDateTime aDate) {
  return FormatMsg("Raportul este valid pana la data %s", {DisplayDate(aDate)});
}

std::string GetSQL_TYPEOF_Filter(int aTypeOf, const std::string& aAlias) {
  // The fragment starts with AND, so it can only follow an existing WHERE condition. Alias "D" and
  // type 3 give "AND D.TYPEOF = 3".
  return FormatMsg("AND %s.TYPEOF = %d", {aAlias, std::to_string(aTypeOf)});
}

// ------------------------------------------------------------- VAT columns

std::string GetVATColumnPrefix(const std::string& aPrefix, const std::string& aLetter) {
  return aPrefix + "_" + aLetter + "_";
}

// The letter comes before the prefix here, the reverse of GetVATColumnPrefix. Both are strings, so
// swapped arguments would compile and build a wrong column name.
void ClearVATColumns(TNativeDataSet& aDataset, const std::string& aLetter, const std::string& aPrefix) {
  const std::string p = GetVATColumnPrefix(aPrefix, aLetter);
  for (const char* end : {"VALUE_WITH_VAT", "VALUE_NO_VAT", "VALUE_VAT"})
    aDataset.FieldByName(p + end).SetAsFloat(0);
}

namespace {
void WriteVATColumns(TNativeDataSet& ds, const std::string& aPrefix, const std::string& aLetter, double with,
                     double without) {
  // A letter outside A to E has no columns: the dataset's error, no totals.
  const std::string p = GetVATColumnPrefix(aPrefix, aLetter);
  ds.FieldByName(p + "VALUE_WITH_VAT").SetAsFloat(with);
  ds.FieldByName(p + "VALUE_NO_VAT").SetAsFloat(without);
  // The VAT is the difference of the two amounts and isn't computed from the percent, so the three
  // columns agree: 119 and 100 give 19. The totals repeat the letter's amounts because a row
  // carries a single VAT letter.
  ds.FieldByName(p + "VALUE_VAT").SetAsFloat(with - without);
  ds.FieldByName(aPrefix + "_TOTAL_VALUE_WITH_VAT").SetAsFloat(with);
  ds.FieldByName(aPrefix + "_TOTAL_VALUE_NO_VAT").SetAsFloat(without);
  ds.FieldByName(aPrefix + "_TOTAL_VALUE_VAT").SetAsFloat(with - without);
}

void ComputeSale(TNativeDataSet& ds, const char* qtyField) {
  // All five letters are cleared first; otherwise a row changed from letter A to B would keep its
  // old amounts under A.
  for (const char* l : {"A", "B", "C", "D", "E"}) ClearVATColumns(ds, l, "SALE");
  const double qty = ds.FieldByName(qtyField).AsFloat();
  const double priceWith = ds.FieldByName("SALE_PRICE_WITH_VAT").AsFloat();
  const double priceNo = ds.FieldByName("SALE_PRICE_NO_VAT").AsFloat();
  const double percent = ds.FieldByName("SALE_VAT_PERCENT").AsFloat();
  const std::string letter = ds.FieldByName("SALE_VAT_LETTER").AsString();
  const int kind = ds.FieldByName("SALE_PRICE_TYPEOF").AsInteger();
  double with = 0, without = 0;
  // The price kind decides which price is used; the other price field has no influence. With VAT,
  // 3 pieces at 11.90 and 19% give 35.70 and, converted back, 30.00. Without VAT, 3 at 10.00 give
  // 30 and then 35.70.
  if (kind == priceTYPE_WITH_VAT) {
    with = qty * priceWith;
    without = GetVALUE_NO_VAT_By_VALUE_WITH_VAT(with, percent);
  } else if (kind == priceTYPE_NO_VAT) {
    without = qty * priceNo;
    with = GetVALUE_WITH_VAT_By_VALUE_NO_VAT(without, percent);
  } else {
    // An unknown kind is refused, since neither price could be taken as the starting point.
    RaiseError("Invalid SALE_PRICE_TYPEOF!");
  }
  WriteVATColumns(ds, "SALE", letter, with, without);
}
}  // namespace

void ComputeSaleVATColumns(TNativeDataSet& aDataset) { ComputeSale(aDataset, "QTY_FAPTIC"); }
void ComputeSaleVATColumnsByQty(TNativeDataSet& aDataset) { ComputeSale(aDataset, "QTY"); }

void ComputeAcquisitionVATColumns(TNativeDataSet& aDataset) {
  for (const char* l : {"A", "B", "C", "D", "E"}) ClearVATColumns(aDataset, l, "ACQ");
  // An acquisition is computed from the price without VAT whatever the row's price kind. For 4
  // pieces at 2.50 and 9% this is 10, and 10.90 with VAT.
  const double without =
      aDataset.FieldByName("ACQ_PRICE_NO_VAT").AsFloat() * aDataset.FieldByName("QTY_FAPTIC").AsFloat();
  const double with =
      GetVALUE_WITH_VAT_By_VALUE_NO_VAT(without, aDataset.FieldByName("ACQ_VAT_PERCENT").AsFloat());
  WriteVATColumns(aDataset, "ACQ", aDataset.FieldByName("ACQ_VAT_LETTER").AsString(), with, without);
}

// ------------------------------------------------------------- remote reads

std::unique_ptr<TXDataset> GetScanCodeListItems(TRemoteDBDatabase* aDatabase, int aIDLISTA) {
  // The caller receives the open dataset and owns it; a list without items gives an empty dataset,
  // not null.
  auto q = CreateXDataset(aDatabase);
  q->SQL().Add(
      "SELECT ID, SCAN_CODE, IDANIMAL FROM SCAN_CODE_LIST_ITEMS WHERE IDLISTA = :AIDLISTA ORDER BY ID");
  q->ParamByName("AIDLISTA").SetAsInteger(aIDLISTA);
  q->Open();
  return q;
}

namespace {
TDateTime FirstEventDate(TRemoteDBDatabase* aDatabase, const std::vector<std::string>& lines) {
  auto q = CreateXDataset(aDatabase);
  for (const auto& l : lines) q->SQL().Add(l);
  q->Open();
  // No row gives 0, which callers can read as no dirty date. Only the first row is looked at, so
  // the statement itself must sort the earliest date to the front.
  return q->IsEmpty() ? 0 : q->FieldByName("EVENT_DATE").AsDateTime();
}
}  // namespace

TDateTime GetFirstDirtyProductDate(TRemoteDBDatabase* aDatabase, int aIDPRODUCT, int aRowID) {
  std::vector<std::string> lines = {"SELECT FIRST 1 ID, EVENT_DATE", "FROM PRODUCTS_ACQ_FD_ES_DIRTY F",
                                    FormatMsg("WHERE IDPRODUCT = %d", {std::to_string(aIDPRODUCT)})};
  // A row ID above 0 limits the search to entries up to that row; 0 or less searches all of the
  // product's entries. The condition has to be added before the ORDER BY line, which must close
  // the statement.
  if (aRowID > 0) lines.push_back(FormatMsg("AND ID <= %d", {std::to_string(aRowID)}));
  lines.push_back("ORDER BY EVENT_DATE");
  return FirstEventDate(aDatabase, lines);
}

TDateTime GetFirstDirtyRaportGestiuneDate(TRemoteDBDatabase* aDatabase) {
  return FirstEventDate(aDatabase, {"SELECT FIRST 1 ID, EVENT_DATE", "FROM MANAGEMENT_RAPORT_GESTIUNE F",
                                    "WHERE ISDIRTY = 1", "ORDER BY EVENT_DATE"});
}

}  // namespace bovaris
