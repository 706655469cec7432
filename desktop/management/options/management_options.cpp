/*
 * Reads the management settings at two levels. The general options are copied once from their
 * table into fields and stay there until a forced Setup. The user options stay in one open query
 * that RefreshOptions points at a given window, so a caller must run Setup, then RefreshOptions,
 * then read. Values are stored as text under a numeric tag and converted on reading.
 */
#include "desktop/management/options/management_options.h"

#include "core/text/core_functions.h"
#include "core/text/secret_store.h"

namespace bovaris {

void TManagementOptions::Setup(TNorvaBaseClass* aREAD_TRANSACTION, bool aForceLoad) {
  if (fInitialized && !aForceLoad) return;
  fREAD_TRANSACTION = aREAD_TRANSACTION;
  if (BEFORE_INIT) BEFORE_INIT();
  LoadOptions();
  // Set after the load, so a load that throws leaves the object uninitialized and the next Setup
  // tries again. AFTER_INIT already sees the loaded values.
  fInitialized = true;
  if (AFTER_INIT) AFTER_INIT();
}

void TManagementOptions::LoadOptions() {
  TUniversalQuery q(fREAD_TRANSACTION);
  q.SQL().Add("SELECT * FROM OPTIONS_MANAGEMENT");
  // Same limit as for controls, where only tags above 100 stand for an option.
  q.SQL().Add("WHERE OPTION_TAG > 100");
  q.Open();
  // The readers below all search this one result by tag, so the whole set costs a single query.
  const auto text = [&](int tag) { return GetOptionManagementValue(q, tag); };
  const auto integer = [&](int tag) { return GetOptionManagementValueAsInteger(q, tag); };
  const auto boolean = [&](int tag) { return GetOptionManagementValueAsBoolean(q, tag); };
  const auto dateTime = [&](int tag) { return GetOptionManagementValueAsDateTime(q, tag); };
  // Secrets are kept protected under the installation key; a clear value of an
  // older database is read as it is.
  const auto secret = [&](int tag) { return UnprotectInstallationSecret(text(tag)); };
  fENTER_SAVE = boolean(101);
  fSUPPLIER_NAME = text(110);
  fSUPPLIER_VAT_NUMBER = text(111);
  fSUPPLIER_TRN = text(112);
  fSUPPLIER_BANK_NAME = text(113);
  fSUPPLIER_BANK_ACCOUNT = text(114);
  fSUPPLIER_IDCOUNTRY_CITIES = integer(115);
  fSUPPLIER_ADDRESS = text(116);
  // These three are stored as integer codes and cast directly, so the enum values must stay equal
  // to the codes in the database.
  fPRODUCT_TYPEOF = static_cast<TPRODUCT_TYPEOF>(integer(201));
  fPRICE_TYPEOF = static_cast<TPRICE_TYPEOF>(integer(202));
  fDISCOUNT_TYPEOF = static_cast<TDISCOUNT_TYPEOF>(integer(203));
  fIDVAT_DEFAULT = integer(204);
  fIDUM_DEFAULT = integer(205);
  fIGNORE_SALE_PRICE = boolean(206);
  fID_LAPTE_DEFAULT = integer(300);
  fPRICE_LAPTE_DEFAULT = GetOptionManagementValueAsDouble(q, 301);
  fMG_IS_PRODUCTION_COST = boolean(400);
  fMG_COST_DOCUMENT_DATE = dateTime(401);
  fMG_COST_DAY = integer(402);
  fANAF_IS_USE = boolean(1000);
  fANAF_CLIENT_ID = text(1001);
  fANAF_SECRET_KEY = secret(1002);
  fANAF_URL_ANAF_UPLOAD = text(1003);
  fANAF_URL_ANAF_STATUS = text(1004);
  fANAF_URL_ANAF_DOWNLOAD = text(1005);
  fANAF_OAUTH_ANAF_TOKEN = secret(1006);
  fANAF_OAUTH_REFRESH_TOKEN = secret(1007);
  fANAF_NEXT_EVENT_REFRESH = dateTime(1008);
  fANAF_LAST_EVENT_RETRIVE = dateTime(1009);
  fANAF_XML_FOLDER_ROOT = text(1010);
  fMG_ANAF_DOCUMENT_DATE = dateTime(1050);
  fMG_CLOSE_ANAF_DOCUMENT = boolean(1051);
}

TManagementOptions& GetManagementOptions() {
  // Created on the first call and kept until the program ends; callers see just the base type.
  static TManagementOptionsSingleton instance;
  return instance;
}

// ---------------------------------------------------------------- user options

TManagementUserOptions& TManagementUserOptions::GetInstance() {
  static TManagementUserOptions instance;
  return instance;
}

// Prepares the query and remembers the user but reads nothing yet. Once loaded, a call without
// aForceLoad is ignored, even with another user id.
void TManagementUserOptions::Setup(int aIDUSER, bool aForceLoad) {
  if (fLoaded && !aForceLoad) return;
  // The query is bound to one database object, so it is rebuilt when ManagementRemoteDB has
  // changed.
  if (!readQuery || readQuery->Transaction() != ManagementRemoteDB)
    readQuery = std::make_unique<TUniversalQuery>(ManagementRemoteDB);
  fIDUSER = aIDUSER;
  fLoaded = true;
}

void TManagementUserOptions::RefreshOptions(const std::string& aSenderName) {
  // Before Setup there is no query to use, so the call does nothing.
  if (!fLoaded) return;
  readQuery->Close();
  readQuery->SQL().Clear();
  readQuery->SQL().Add("SELECT * FROM USER_OPTIONS");
  readQuery->SQL().Add("WHERE OPTION_TAG > 100");
  readQuery->SQL().Add(FormatMsg("AND IDUSER = %d", {std::to_string(fIDUSER)}));
  // Window names match regardless of case. An empty name drops the condition and reads the user's
  // options of all windows.
  if (!aSenderName.empty()) readQuery->SQL().Add("AND UPPER(SENDER) = UPPER(:ASENDER)");
  if (!aSenderName.empty()) readQuery->ParamByName("ASENDER")->SetAsString(aSenderName);
  readQuery->Open();
}

std::string TManagementUserOptions::GetUserOptionManagementValue(int aTag) {
  // A query that is not open gives "", the same as an option that was never saved, so callers need
  // one test for both.
  if (!readQuery || readQuery->State() == dsInactive) return "";
  if (!readQuery->Locate("OPTION_TAG", TVariant(aTag & 0xFF), loCaseInsensitive)) return "";
  return readQuery->FieldByName("VALUE_CONTROL")->GetAsString();
}

int TManagementUserOptions::GetUserOptionManagementValueAsInteger(int aTag) {
  return OptionTextAsInteger(GetUserOptionManagementValue(aTag));
}
bool TManagementUserOptions::GetUserOptionManagementValueAsBoolean(int aTag) {
  // Only 1 counts as true; a missing option should not be relied on to tell "off" from "never
  // saved".
  return GetUserOptionManagementValueAsInteger(aTag) == 1;
}
double TManagementUserOptions::GetUserOptionManagementValueAsDouble(int aTag) {
  const std::string t = GetUserOptionManagementValue(aTag);
  // An empty text is caught before parsing and read as 0; the date reader below does likewise.
  return t.empty() ? 0 : JSONStrToFloat(t).AsFloat();
}
TDateTime TManagementUserOptions::GetUserOptionManagementValueAsDateTime(int aTag) {
  const std::string t = GetUserOptionManagementValue(aTag);
  return t.empty() ? 0 : JSONStrToDateTime(t, true).AsDateTime();
}

// Writes to the database and leaves the open query alone, so a new value is read back only after
// the next RefreshOptions.
void TManagementUserOptions::SaveOptionValue(int aTag, const std::string& aSenderName,
                                             const std::string& aValue) {
  SaveUserOptionValue(ManagementRemoteDB, aTag, aSenderName, aValue);
}

}  // namespace bovaris
