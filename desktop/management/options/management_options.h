// The management module's options (OPTIONS_MANAGEMENT, one row per tag above
// 100) and the per-window remembered filters (USER_OPTIONS). Loaded from the
// management remote database; written by the options window and the windows.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/database/universal_query.h"
#include "core/text/norva_tables.h"
#include "desktop/management/declarations/management_declarations.h"

namespace bovaris {

class TManagementOptions : public TNorvaBaseClass {
 public:
  TManagementOptions() = default;
  std::string ClassName() const override { return "TManagementOptions"; }

  // Loads once (again only when forced), running the hooks around the load.
  void Setup(TNorvaBaseClass* aREAD_TRANSACTION, bool aForceLoad);
  void LoadOptions();
  void SaveOptions() {}
  bool Initialized() const { return fInitialized; }

  std::function<void()> BEFORE_INIT;
  std::function<void()> AFTER_INIT;

  bool ENTER_SAVE() const { return fENTER_SAVE; }
  const std::string& SUPPLIER_NAME() const { return fSUPPLIER_NAME; }
  const std::string& SUPPLIER_VAT_NUMBER() const { return fSUPPLIER_VAT_NUMBER; }
  const std::string& SUPPLIER_TRN() const { return fSUPPLIER_TRN; }
  const std::string& SUPPLIER_BANK_NAME() const { return fSUPPLIER_BANK_NAME; }
  const std::string& SUPPLIER_BANK_ACCOUNT() const { return fSUPPLIER_BANK_ACCOUNT; }
  int SUPPLIER_IDCOUNTRY_CITIES() const { return fSUPPLIER_IDCOUNTRY_CITIES; }
  const std::string& SUPPLIER_ADDRESS() const { return fSUPPLIER_ADDRESS; }
  TPRODUCT_TYPEOF PRODUCT_TYPEOF() const { return fPRODUCT_TYPEOF; }
  TPRICE_TYPEOF PRICE_TYPEOF() const { return fPRICE_TYPEOF; }
  TDISCOUNT_TYPEOF DISCOUNT_TYPEOF() const { return fDISCOUNT_TYPEOF; }
  int IDVAT_DEFAULT() const { return fIDVAT_DEFAULT; }
  int IDUM_DEFAULT() const { return fIDUM_DEFAULT; }
  bool IGNORE_SALE_PRICE() const { return fIGNORE_SALE_PRICE; }
  int ID_LAPTE_DEFAULT() const { return fID_LAPTE_DEFAULT; }
  double PRICE_LAPTE_DEFAULT() const { return fPRICE_LAPTE_DEFAULT; }
  bool MG_IS_PRODUCTION_COST() const { return fMG_IS_PRODUCTION_COST; }
  TDateTime MG_COST_DOCUMENT_DATE() const { return fMG_COST_DOCUMENT_DATE; }
  int MG_COST_DAY() const { return fMG_COST_DAY; }
  bool ANAF_IS_USE() const { return fANAF_IS_USE; }
  const std::string& ANAF_CLIENT_ID() const { return fANAF_CLIENT_ID; }
  const std::string& ANAF_SECRET_KEY() const { return fANAF_SECRET_KEY; }
  const std::string& ANAF_URL_ANAF_UPLOAD() const { return fANAF_URL_ANAF_UPLOAD; }
  const std::string& ANAF_URL_ANAF_STATUS() const { return fANAF_URL_ANAF_STATUS; }
  const std::string& ANAF_URL_ANAF_DOWNLOAD() const { return fANAF_URL_ANAF_DOWNLOAD; }
  const std::string& ANAF_OAUTH_ANAF_TOKEN() const { return fANAF_OAUTH_ANAF_TOKEN; }
  const std::string& ANAF_OAUTH_REFRESH_TOKEN() const { return fANAF_OAUTH_REFRESH_TOKEN; }
  TDateTime ANAF_NEXT_EVENT_REFRESH() const { return fANAF_NEXT_EVENT_REFRESH; }
  TDateTime ANAF_LAST_EVENT_RETRIVE() const { return fANAF_LAST_EVENT_RETRIVE; }
  const std::string& ANAF_XML_FOLDER_ROOT() const { return fANAF_XML_FOLDER_ROOT; }
  TDateTime MG_ANAF_DOCUMENT_DATE() const { return fMG_ANAF_DOCUMENT_DATE; }
  bool MG_CLOSE_ANAF_DOCUMENT() const { return fMG_CLOSE_ANAF_DOCUMENT; }

 private:
  TNorvaBaseClass* fREAD_TRANSACTION = nullptr;
  bool fInitialized = false;
  bool fENTER_SAVE = true;
  std::string fSUPPLIER_NAME, fSUPPLIER_VAT_NUMBER, fSUPPLIER_TRN, fSUPPLIER_BANK_NAME,
      fSUPPLIER_BANK_ACCOUNT;
  int fSUPPLIER_IDCOUNTRY_CITIES = 0;
  std::string fSUPPLIER_ADDRESS;
  TPRODUCT_TYPEOF fPRODUCT_TYPEOF = productMARFA;
  TPRICE_TYPEOF fPRICE_TYPEOF = priceTYPE_NO_VAT;
  TDISCOUNT_TYPEOF fDISCOUNT_TYPEOF = discountTYPE_NONE;
  int fIDVAT_DEFAULT = 1;
  int fIDUM_DEFAULT = 1;
  bool fIGNORE_SALE_PRICE = true;
  int fID_LAPTE_DEFAULT = 2;
  double fPRICE_LAPTE_DEFAULT = 1.0;
  bool fMG_IS_PRODUCTION_COST = false;
  TDateTime fMG_COST_DOCUMENT_DATE = 0;
  int fMG_COST_DAY = 0;
  bool fANAF_IS_USE = false;
  std::string fANAF_CLIENT_ID, fANAF_SECRET_KEY, fANAF_URL_ANAF_UPLOAD, fANAF_URL_ANAF_STATUS,
      fANAF_URL_ANAF_DOWNLOAD, fANAF_OAUTH_ANAF_TOKEN, fANAF_OAUTH_REFRESH_TOKEN;
  TDateTime fANAF_NEXT_EVENT_REFRESH = 0, fANAF_LAST_EVENT_RETRIVE = 0;
  std::string fANAF_XML_FOLDER_ROOT;
  TDateTime fMG_ANAF_DOCUMENT_DATE = 0;
  bool fMG_CLOSE_ANAF_DOCUMENT = false;
};

class TManagementOptionsSingleton : public TManagementOptions {};

// The process-wide options (made on the first call).
TManagementOptions& GetManagementOptions();

// Remembered values of the list windows: 200 the text filter, 201 the status filter.
class TManagementUserOptions : public TNorvaBaseClass {
 public:
  static TManagementUserOptions& GetInstance();
  std::string ClassName() const override { return "TManagementUserOptions"; }

  // Marks the store loaded (its query made on ManagementRemoteDB); once
  // unless forced.
  void Setup(int aIDUSER, bool aForceLoad);
  bool Loaded() const { return fLoaded; }
  // Reads the rows of the user (of one window when a name is given; the name
  // is bound). Nothing before Setup.
  void RefreshOptions(const std::string& aSenderName);
  // The value of the tag's row among those read; "" when there is none.
  std::string GetUserOptionManagementValue(int aTag);
  int GetUserOptionManagementValueAsInteger(int aTag);
  bool GetUserOptionManagementValueAsBoolean(int aTag);
  double GetUserOptionManagementValueAsDouble(int aTag);
  TDateTime GetUserOptionManagementValueAsDateTime(int aTag);
  // Stores a window's value of a tag (SaveUserOptionValue on ManagementRemoteDB).
  void SaveOptionValue(int aTag, const std::string& aSenderName, const std::string& aValue);

 private:
  int fIDUSER = 0;
  bool fLoaded = false;
  std::unique_ptr<TUniversalQuery> readQuery;
};

}  // namespace bovaris
