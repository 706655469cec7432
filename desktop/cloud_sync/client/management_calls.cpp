/*
 * Turns stock-management operations into calls to the server's "mg..." methods. A call starts from
 * a JSON text holding the server address, checks its arguments, adds them under numeric keys,
 * appends the login token and sends the result. Setup must therefore come first, since an empty
 * address stops each call before anything is sent. Closing, reopening and deleting documents share
 * one path, reached either by a method for a fixed document family or by a document type that
 * selects the family. Bad arguments raise a business exception with a Romanian message for the
 * user, while technical problems raise ENorvaError.
 */
#include "desktop/cloud_sync/client/management_calls.h"

#include <filesystem>

#include "core/text/core_functions.h"

namespace bovaris {

namespace {

// These numbers select fields in the segment helpers, for requests and replies alike. Changing one
// changes which field is sent or read, so it must stay in step with the key table those helpers
// use.
constexpr std::uint16_t kKeyURI = 1;
constexpr std::uint16_t kKeyFILE_NAME = 8;
constexpr std::uint16_t kKeyITEMS = 11;
constexpr std::uint16_t kKeyIDUSER = 90;
constexpr std::uint16_t kKeyIDDOCUMENT = 91;
constexpr std::uint16_t kKeyINT_DOC_DATE = 92;
constexpr std::uint16_t kKeyIDPRODUCT = 93;
constexpr std::uint16_t kKeyIDDOCUMENT_TYPEOF = 94;
constexpr std::uint16_t kKeyIDADII = 95;
constexpr std::uint16_t kKeyQTY = 96;
constexpr std::uint16_t kKeyACQ_PRICE = 97;
constexpr std::uint16_t kKeyPRODUCT_TYPEOF = 98;
constexpr std::uint16_t kKeyEXT_DOC_NUMBER = 100;
constexpr std::uint16_t kKeyOTHER_INFO = 101;
constexpr std::uint16_t kKeySCAN_CODE = 102;
constexpr std::uint16_t kKeyIDLISTA = 103;
constexpr std::uint16_t kKeyLISTA_NAME = 104;
constexpr std::uint16_t kKeyIDITEM = 106;
constexpr std::uint16_t kKeyID_DOCUMENT_SOURCE = 107;
constexpr std::uint16_t kKeyIS_CLOSE_DOCUMENT = 109;
// This key and kKeyALREADY_EXIST are used here only to read replies; the others fill requests.
constexpr std::uint16_t kKeyID = 200;
constexpr std::uint16_t kKeyALREADY_EXIST = 206;

// Being noreturn, it ends the calling method, so the code after a failed check can rely on the
// argument being valid.
[[noreturn]] void Business(const char* text) { throw eNorvaBusinessException(text); }

void CheckUser(int aIDUSER) {
  if (aIDUSER < 1) Business("Utilizatorul nu este valid!");
}

}  // namespace

std::string GetDocumentTypeName(TDOCUMENT_TYPEOF aTypeOf) {
  // The name is for display, as in the refusal message of Dispatch. Having a name does not mean a
  // type can be closed, reopened or deleted: 50, 51, 52 and 70 are named here, yet Dispatch
  // refuses them. An unlisted number such as 7 gives "None".
  switch (aTypeOf) {
    case 1: return "Intrare furnizor";
    case 2: return "Intrare din alta gestiune";
    case 3: return "Intrare retur vanzare";
    case 4: return "Intrare productie";
    case 30: return "Iesire retur furnizor";
    case 31: return "Iesire vanzare";
    case 32: return "Iesire consum";
    case 33: return "Transfer gestiune";
    case 34: return "Iesire productie";
    case 50: return "Inventar";
    case 51: return "Corectie stoc";
    case 52: return "Compensare";
    case 70: return "Modificare pret";
    case 80: return "Cost General";
    default: return "None";
  }
}

void TManagementServerCalls::Setup(const std::string& aXDataUri, const TNorvaAdminJWT& aToken) {
  fURI = aXDataUri;
  fToken = aToken;
}

std::string TManagementServerCalls::Start() const {
  // Runs before the callers check their own arguments, so a missing Setup shows up as "Invalid
  // URI" even when the arguments are wrong too.
  if (fURI.empty()) throw ENorvaError("Invalid URI");
  return SetSegmentStringByKey("", kKeyURI, fURI);
}

// The token is added last, to the completed request, and the result goes straight to the call.
// Fields added to the caller's own text afterwards would not be sent.
std::string TManagementServerCalls::Finish(const std::string& aJSON) const { return SetAUTH_JWT_TOKEN(aJSON, fToken); }

bool TManagementServerCalls::DocumentCall(const char* classMethod, int aIDDOCUMENT, int aIDUSER) {
  std::string p = Start();
  // The user is checked before the document, so when both are below 1 the message is about the
  // user.
  CheckUser(aIDUSER);
  if (aIDDOCUMENT < 1) Business("Documentul nu este valid!");
  p = SetSegmentIntegerByKey(p, kKeyIDUSER, aIDUSER);
  p = SetSegmentIntegerByKey(p, kKeyIDDOCUMENT, aIDDOCUMENT);
  const TJSONValue v = TNorva_xDATA_Functions::Invoke(classMethod, Finish(p));
  // Only a real JSON boolean is accepted: 1, "true" or null raises an error instead of being
  // converted. A false reply is not an error and goes back to the caller as the result.
  if (!v.is_boolean()) throw ENorvaError("Invalid JSON");
  return v.get<bool>();
}

// Builds the server method name from the C++ name: CloseDocumentMANAGEMENT_INTRARI_OnServer calls
// "mgCloseDocumentMANAGEMENT_INTRARI_OnServer". Renaming one of these methods therefore also
// changes what is asked of the server, and the same names are spelled out again in Dispatch.
#define BOVARIS_DOC_CALL(name)                                                      \
  bool TManagementServerCalls::name(int aIDDOCUMENT, int aIDUSER) {                 \
    return DocumentCall("mg" #name, aIDDOCUMENT, aIDUSER);                          \
  }
BOVARIS_DOC_CALL(CloseDocumentMANAGEMENT_INTRARI_OnServer)
BOVARIS_DOC_CALL(ReopenDocumentMANAGEMENT_INTRARI_OnServer)
BOVARIS_DOC_CALL(DeleteDocumentMANAGEMENT_INTRARI_OnServer)
BOVARIS_DOC_CALL(CloseDocumentMANAGEMENT_IESIRI_OnServer)
BOVARIS_DOC_CALL(ReopenDocumentMANAGEMENT_IESIRI_OnServer)
BOVARIS_DOC_CALL(DeleteDocumentMANAGEMENT_IESIRI_OnServer)
BOVARIS_DOC_CALL(CloseDocumentMANAGEMENT_GENERAL_COSTS_OnServer)
BOVARIS_DOC_CALL(ReopenDocumentMANAGEMENT_GENERAL_COSTS_OnServer)
BOVARIS_DOC_CALL(DeleteDocumentMANAGEMENT_GENERAL_COSTS_OnServer)
#undef BOVARIS_DOC_CALL

int TManagementServerCalls::AddDocumentProductieLapte_OnServer(TDateTime aDOC_DATE, int aIDPRODUCT, double aQTY,
                                                               double aACQ_PRICE_NO_VAT, int aIDUSER) {
  std::string p = Start();
  CheckUser(aIDUSER);
  if (aIDPRODUCT < 1) Business("Produsul nu este valid!");
  // Written as a negated "greater than" so that NaN is refused as well: NaN > 0 is false, whereas
  // a test for aQTY <= 0 would let it through. The price check below works the same way.
  if (!(aQTY > 0)) Business("Cantitatea trebuie sa fie mai mare decat zero!");
  if (!(aACQ_PRICE_NO_VAT > 0)) Business("Pretul de achizitie trebuie sa fie mai mare decat zero!");
  p = SetSegmentIntegerByKey(p, kKeyIDUSER, aIDUSER);
  p = SetSegmentIntegerByKey(p, kKeyIDPRODUCT, aIDPRODUCT);
  p = SetSegmentDateTimeByKey(p, kKeyINT_DOC_DATE, aDOC_DATE);
  p = SetSegmentFloatByKey(p, kKeyQTY, aQTY);
  p = SetSegmentFloatByKey(p, kKeyACQ_PRICE, aACQ_PRICE_NO_VAT);
  return TNorva_xDATA_Functions::mgAddDocumentProductieLapte_OnServer(Finish(p));
}

// The parameter order differs from AddDocumentProductieLapte_OnServer: here the user comes right
// after the product and before the quantity. Both are plain int, so swapping them compiles without
// complaint.
int TManagementServerCalls::AddDocumentConsumLapte_OnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDPRODUCT, int aIDUSER,
                                                            double aQTY, TDateTime aDOC_DATE) {
  std::string p = Start();
  CheckUser(aIDUSER);
  if (aIDPRODUCT < 1) Business("Produsul nu este valid!");
  // Zero is the one type refused here; the document type is otherwise passed on as given.
  if (aTypeOf == 0) Business("Tipul de document nu este valid!");
  if (!(aQTY > 0)) Business("Cantitatea trebuie sa fie mai mare decat zero!");
  p = SetSegmentIntegerByKey(p, kKeyIDUSER, aIDUSER);
  p = SetSegmentIntegerByKey(p, kKeyIDPRODUCT, aIDPRODUCT);
  p = SetSegmentIntegerByKey(p, kKeyIDDOCUMENT_TYPEOF, aTypeOf);
  p = SetSegmentDateTimeByKey(p, kKeyINT_DOC_DATE, aDOC_DATE);
  p = SetSegmentFloatByKey(p, kKeyQTY, aQTY);
  return TNorva_xDATA_Functions::mgAddDocumentConsumLapte_OnServer(Finish(p));
}

int TManagementServerCalls::AddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(
    int aIDDOCUMENT_TYPEOF, TDateTime aDOC_DATE, const std::string& aEXT_DOC_NUMBER, const std::string& aOTHER_INFO,
    int aIDUSER, const std::string& aITEMS_JSON, int aID_DOCUMENT_SOURCE, bool aIS_CLOSE_DOCUMENT) {
  std::string p = Start();
  CheckUser(aIDUSER);
  if (aIDDOCUMENT_TYPEOF < 1) Business("Tipul de document nu este valid!");
  p = SetSegmentIntegerByKey(p, kKeyIDUSER, aIDUSER);
  p = SetSegmentIntegerByKey(p, kKeyIDDOCUMENT_TYPEOF, aIDDOCUMENT_TYPEOF);
  p = SetSegmentDateTimeByKey(p, kKeyINT_DOC_DATE, aDOC_DATE);
  p = SetSegmentStringByKey(p, kKeyEXT_DOC_NUMBER, aEXT_DOC_NUMBER);
  p = SetSegmentStringByKey(p, kKeyOTHER_INFO, aOTHER_INFO);
  // The source document is optional: zero or a negative number leaves the key out of the request
  // altogether instead of sending 0.
  if (aID_DOCUMENT_SOURCE > 0) p = SetSegmentIntegerByKey(p, kKeyID_DOCUMENT_SOURCE, aID_DOCUMENT_SOURCE);
  p = SetSegmentBooleanByKey(p, kKeyIS_CLOSE_DOCUMENT, aIS_CLOSE_DOCUMENT);
  // The items are already JSON text, so they go in through the JSON setter; the string setter is
  // for plain text such as the document number. Their content is not checked here.
  p = SetSegmentJSONByKey(p, kKeyITEMS, aITEMS_JSON);
  return TNorva_xDATA_Functions::mgAddDocumentMANAGEMENT_IESIRI_WITH_ITEMS_OnServer(Finish(p));
}

int TManagementServerCalls::InsertProductAndProductSupplier_OnServer(int aIDADII, int aPRODUCT_TYPEOF, int aIDUSER) {
  std::string p = Start();
  CheckUser(aIDUSER);
  if (aIDADII < 1) Business("Documentul nu este valid!");
  p = SetSegmentIntegerByKey(p, kKeyIDUSER, aIDUSER);
  p = SetSegmentIntegerByKey(p, kKeyIDADII, aIDADII);
  // The product type is passed on without a check, unlike the user and aIDADII.
  p = SetSegmentIntegerByKey(p, kKeyPRODUCT_TYPEOF, aPRODUCT_TYPEOF);
  return TNorva_xDATA_Functions::mgInsertProductAndProductSupplier_OnServer(Finish(p));
}

// Returns nothing, so a caller can learn of a failure only from an exception.
void TManagementServerCalls::AssociateProductWithProductSupplier_OnServer(int aIDADII, int aIDPRODUCT, int aIDUSER) {
  std::string p = Start();
  CheckUser(aIDUSER);
  if (aIDADII < 1) Business("Documentul nu este valid!");
  if (aIDPRODUCT < 1) Business("Produsul nu este valid!");
  p = SetSegmentIntegerByKey(p, kKeyIDUSER, aIDUSER);
  p = SetSegmentIntegerByKey(p, kKeyIDADII, aIDADII);
  p = SetSegmentIntegerByKey(p, kKeyIDPRODUCT, aIDPRODUCT);
  TNorva_xDATA_Functions::mgAssociateProductWithProductSupplier_OnServer(Finish(p));
}

int TManagementServerCalls::AddScanCodeList_OnServer(const std::string& aNAME) {
  std::string p = Start();
  // Trimming serves the check only. A name of spaces is refused, but " Lot A " is sent with its
  // spaces. The scan-list methods also take no user number, so the token alone tells the server
  // who is calling.
  if (Trim(aNAME).empty()) Business("Numele listei este obligatoriu!");
  p = SetSegmentStringByKey(p, kKeyLISTA_NAME, aNAME);
  const std::string reply = TNorva_xDATA_Functions::mgAddScanCodeList_OnServer(Finish(p));
  // The reply is itself a keyed JSON text, not a bare number, so the new list's number has to be
  // read out of it.
  return static_cast<int>(GetSegmentIntegerByKey(reply, kKeyID, true));
}

bool TManagementServerCalls::DeleteScanCodeList_OnServer(int aIDLISTA) {
  std::string p = Start();
  if (aIDLISTA < 1) Business("Lista selectata nu este valida!");
  p = SetSegmentIntegerByKey(p, kKeyIDLISTA, aIDLISTA);
  return TNorva_xDATA_Functions::mgDeleteScanCodeList_OnServer(Finish(p));
}

int TManagementServerCalls::AddScanCodeListItem_OnServer(int aIDLISTA, const std::string& aSCAN_CODE,
                                                         bool& isAlready) {
  std::string p = Start();
  if (aIDLISTA < 1) Business("Lista selectata nu este valida!");
  if (Trim(aSCAN_CODE).empty()) Business("Codul scanat este obligatoriu!");
  p = SetSegmentIntegerByKey(p, kKeyIDLISTA, aIDLISTA);
  p = SetSegmentStringByKey(p, kKeySCAN_CODE, aSCAN_CODE);
  const std::string reply = TNorva_xDATA_Functions::mgAddScanCodeListItem_OnServer(Finish(p));
  const int id = static_cast<int>(GetSegmentIntegerByKey(reply, kKeyID, true));
  // Set last, after the call and the reading of the number, so an exception before this point
  // leaves the caller's variable unchanged. The returned number must be read together with this
  // flag to tell a new item from one already present.
  isAlready = GetSegmentBooleanByKey(reply, kKeyALREADY_EXIST, true);
  return id;
}

bool TManagementServerCalls::DeleteScanCodeListItem_OnServer(int aIDITEM) {
  std::string p = Start();
  if (aIDITEM < 1) Business("Elementul selectat nu este valid!");
  p = SetSegmentIntegerByKey(p, kKeyIDITEM, aIDITEM);
  return TNorva_xDATA_Functions::mgDeleteScanCodeListItem_OnServer(Finish(p));
}

// Returns the path of the local copy, or an empty string when the name is unusable, the reply is
// not text or saving fails. The unnamed bool has no effect.
std::string TManagementServerCalls::GetFileFromDiskFromServer(const std::string& aSERVER_FILE_NAME, bool) {
  std::string p = Start();
  // Only the last component of the server's name (either separator) names
  // the local copy: no name from the server can point outside the folder.
  const std::size_t slash = aSERVER_FILE_NAME.find_last_of("/\\");
  // "docs\2\a.pdf" gives "a.pdf", and a name without separators is used whole. Server files in
  // different folders with the same last component share one local path.
  const std::string name = slash == std::string::npos ? aSERVER_FILE_NAME : aSERVER_FILE_NAME.substr(slash + 1);
  // A name ending in a separator, such as "docs/", leaves nothing after it and is refused here,
  // before the server is asked.
  if (name.empty() || name == "." || name == "..") return "";
  // The server gets the full name, since it needs the folder to find the file; the shortened one
  // is for the local copy only.
  p = SetSegmentStringByKey(p, kKeyFILE_NAME, aSERVER_FILE_NAME);
  // The content is Base64 text: any other value (null, a number) saves nothing.
  const TJSONValue content = TNorva_xDATA_Functions::Invoke("mgGetFileFromDisk", Finish(p));
  if (!content.is_string()) return "";
  const std::string local = (std::filesystem::temp_directory_path() / name).string();
  // Only errors while decoding and saving become an empty result. Those from the server call or
  // from finding the temporary folder happen before this block and reach the caller.
  try {
    if (!SaveBase64ToFile(content.get<std::string>(), local)) return "";
  } catch (const std::exception&) {
    return "";
  }
  return local;
}

bool TManagementServerCalls::Dispatch(TDocOp op, TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER) {
  // Each table is ordered close, reopen, delete, and op is used as the index. The values of TDocOp
  // must stay 0, 1 and 2 in that order, and a new operation needs an entry in all four tables.
  static const char* const kIntrari[] = {"mgCloseDocumentMANAGEMENT_INTRARI_OnServer",
                                         "mgReopenDocumentMANAGEMENT_INTRARI_OnServer",
                                         "mgDeleteDocumentMANAGEMENT_INTRARI_OnServer"};
  static const char* const kIesiri[] = {"mgCloseDocumentMANAGEMENT_IESIRI_OnServer",
                                        "mgReopenDocumentMANAGEMENT_IESIRI_OnServer",
                                        "mgDeleteDocumentMANAGEMENT_IESIRI_OnServer"};
  static const char* const kCosts[] = {"mgCloseDocumentMANAGEMENT_GENERAL_COSTS_OnServer",
                                       "mgReopenDocumentMANAGEMENT_GENERAL_COSTS_OnServer",
                                       "mgDeleteDocumentMANAGEMENT_GENERAL_COSTS_OnServer"};
  static const char* const kRefused[] = {"Inchidere document neimplementata %s",
                                         "Redeschidere document neimplementata %s",
                                         "Stergere document neimplementata %s"};
  const auto i = static_cast<std::size_t>(op);
  // The type picks the table and the operation picks the entry: reopening a type 31 document gives
  // i = 1 and calls "mgReopenDocumentMANAGEMENT_IESIRI_OnServer". Type 33, a transfer, falls in
  // the 30 to 34 range and is handled as an IESIRI document.
  if (aTypeOf >= 1 && aTypeOf <= 4) return DocumentCall(kIntrari[i], aIDDOCUMENT, aIDUSER);
  if (aTypeOf >= 30 && aTypeOf <= 34) return DocumentCall(kIesiri[i], aIDDOCUMENT, aIDUSER);
  if (aTypeOf == 80) return DocumentCall(kCosts[i], aIDDOCUMENT, aIDUSER);
  // Reached for types outside the three families, before the address, user or document is checked.
  // Deleting a type 50 document reports "Stergere document neimplementata" with the name
  // "Inventar".
  throw ENorvaError(FormatMsg(kRefused[i], {GetDocumentTypeName(aTypeOf)}));
}

bool TManagementServerCalls::CloseDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER) {
  return Dispatch(TDocOp::Close, aTypeOf, aIDDOCUMENT, aIDUSER);
}
bool TManagementServerCalls::ReopenDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER) {
  return Dispatch(TDocOp::Reopen, aTypeOf, aIDDOCUMENT, aIDUSER);
}
bool TManagementServerCalls::DeleteDocumentOnServer(TDOCUMENT_TYPEOF aTypeOf, int aIDDOCUMENT, int aIDUSER) {
  return Dispatch(TDocOp::Delete, aTypeOf, aIDDOCUMENT, aIDUSER);
}

}  // namespace bovaris
