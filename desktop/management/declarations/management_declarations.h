// The management module's shared vocabulary: enumerations and their
// captions, document kinds, price, VAT and discount arithmetic, option
// defaults, readers and upserts, the document status rule, the per-VAT-letter
// value columns of document rows and the first-dirty-date readers. No Qt: the
// control-bound routines live beside the windows (lists/option_controls.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/database/universal_query.h"
#include "core/remote_db/remote_db.h"
#include "core/text/norva_tables.h"
#include "desktop/cloud_sync/client/management_calls.h"

namespace bovaris {

class TdmManagementDB;

// The process-wide management data module, its remote database and user.
extern TdmManagementDB* dmManagementDB;
extern TRemoteDBDatabase* ManagementRemoteDB;
extern int ManagementIDUSER;

enum TPRICE_TYPEOF : int { priceTYPE_NONE = 0, priceTYPE_WITH_VAT = 1, priceTYPE_NO_VAT = 2 };
enum TDISCOUNT_TYPEOF : int { discountTYPE_NONE = 0, discountTYPE_PERCENT = 1, discountTYPE_VALUE = 2 };
enum TDOCUMENT_STATUS : int {
  doc_statusNONE = 0,
  doc_statusOPEN = 1,
  doc_statusCLOSED = 2,
  doc_statusCOMPUTED = 3
};
enum TDATE_SELECTION : int {
  dselNONE = 0,
  dselLAST_7 = 1,
  dselCURRENT_DAY = 2,
  dselCURRENT_WEEK = 3,
  dselCURRENT_MONTH = 4,
  dselCURRENT_YEAR = 5
};

std::string GetPRICE_TYPEOFName(int aValue);
std::string GetDISCOUNT_TYPEOFName(int aValue);
std::string GetDOCUMENT_STATUSName(int aValue);
std::string GetPRODUCT_CATEGORYName(int aValue);
std::string GetEXT_DOC_TYPEOFName(int aValue);
// "MANAGEMENT_INTRARI", "MANAGEMENT_IESIRI", "MANAGEMENT_GENERAL_COSTS", the
// name itself for the kinds without a table (50, 51, 52, 70), "" otherwise.
std::string GetDocumentTableName(TDOCUMENT_TYPEOF aTypeOf);
// The fourteen document kinds in their fixed order.
const std::vector<TDOCUMENT_TYPEOF>& DocumentTypeCodes();
// Goods for seminal material and medicines, service for treatments; other
// categories raise "Nu este completata functia ...".
TPRODUCT_TYPEOF GetPRODUCT_TYPEOF_By_CATEGORY(int aCategory);

// Price, VAT and discount arithmetic (rounding half away from zero).
double GetPRICE_NO_VAT_By_PRICE_WITH_VAT(double aPrice, double aVatPercent);
double GetPRICE_WITH_VAT_By_PRICE_NO_VAT(double aPrice, double aVatPercent);
double GetVALUE_NO_VAT_By_VALUE_WITH_VAT(double aValue, double aVatPercent);
double GetVALUE_WITH_VAT_By_VALUE_NO_VAT(double aValue, double aVatPercent);
double RoundByPRICE_TYPEOF(int aPriceTypeOf, double aValue);
double GetPercentAmount(int aPriceTypeOf, double aPercent, double aValue);
double GetPercentOfValue(double aBase, double aPart);
double GetPRICE_DISCOUNTED_NO_VAT(int aDiscountTypeOf, double aPrice, double aPercent, double aValue);
double GetPRICE_DISCOUNTED_WITH_VAT(int aDiscountTypeOf, double aPrice, double aPercent, double aValue);

// Options of OPTIONS_MANAGEMENT.
std::string GetOptionManagementDefault(int aTag);
// The value of the tag's row in an open query over OPTIONS_MANAGEMENT (the
// first row found), or the default when there is none or it is empty.
std::string GetOptionManagementValue(TUniversalQuery& aQuery, int aTag);
int GetOptionManagementValueAsInteger(TUniversalQuery& aQuery, int aTag);
bool GetOptionManagementValueAsBoolean(TUniversalQuery& aQuery, int aTag);
double GetOptionManagementValueAsDouble(TUniversalQuery& aQuery, int aTag);
TDateTime GetOptionManagementValueAsDateTime(TUniversalQuery& aQuery, int aTag);
// Text to integer: 0 when it is not a whole number.
int OptionTextAsInteger(const std::string& aText);
// Upsert of the tag's row in a transaction of its own on the object.
void SaveOptionManagement(TNorvaBaseClass* aTransactionObject, int aTag, const std::string& aValue);
void SaveOptionManagementDateTime(TNorvaBaseClass* aTransactionObject, int aTag, TDateTime aValue);
// The same upsert straight on the remote database.
void SaveOptionManagementOnDatabase(TRemoteDBDatabase* aDatabase, int aTag, const std::string& aValue);
// Upsert of the USER_OPTIONS row of a window (its upper-cased name) and tag;
// the window's name is bound, never written into the statement.
void SaveUserOptionValue(TRemoteDBDatabase* aDatabase, int aTag, const std::string& aSender,
                         const std::string& aValue);

// Document status: a date counts as set when its day number is above 10.
TDOCUMENT_STATUS GetDocumentStatus(int aID, TDateTime aEVENT_CLOSED, TDateTime aEVENT_COMPUTED);
TDOCUMENT_STATUS GetDocumentStatusFromDataset(TNativeDataSet& aDataset);
TDOCUMENT_STATUS GetDocumentStatusFromServer(TRemoteDBDatabase* aDatabase, const std::string& aTableName,
                                             int aID);

// Dates and texts; aToday is today's date (the caller's clock).
TDateTime GetDateBySelection(int aSelection, TDateTime aToday);
TDateTime GetDateBySelection(int aSelection);
std::string GetFullExtDocInfo(int aExtDocTypeOf, const std::string& aSerie, const std::string& aNumber);
std::string GetFullIntDocInfo(const std::string& aSerie, const std::string& aNumber, TDateTime aDate);
std::string GetIntervalText(TDateTime aFrom, TDateTime aTo);
std::string GetReportValidText(TDateTime aDate);
std::string GetSQL_TYPEOF_Filter(int aTypeOf, const std::string& aAlias);

// Per-VAT-letter value columns of a document row.
std::string GetVATColumnPrefix(const std::string& aPrefix, const std::string& aLetter);
void ClearVATColumns(TNativeDataSet& aDataset, const std::string& aLetter, const std::string& aPrefix);
void ComputeSaleVATColumns(TNativeDataSet& aDataset);       // quantity from QTY_FAPTIC
void ComputeSaleVATColumnsByQty(TNativeDataSet& aDataset);  // quantity from QTY
void ComputeAcquisitionVATColumns(TNativeDataSet& aDataset);

// Remote reads.
std::unique_ptr<TXDataset> GetScanCodeListItems(TRemoteDBDatabase* aDatabase, int aIDLISTA);
TDateTime GetFirstDirtyProductDate(TRemoteDBDatabase* aDatabase, int aIDPRODUCT, int aRowID);
TDateTime GetFirstDirtyRaportGestiuneDate(TRemoteDBDatabase* aDatabase);

}  // namespace bovaris
