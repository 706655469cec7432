/*
 * Turns contract and invoice codes into display texts and copies stored PDF documents from the
 * database to disk for viewing. SaveCustomerDocument reads the bytes through ReadCustomerDocument,
 * builds the name with CustomerDocumentPath and hands back the path of the finished file.
 */
#include "desktop/shell/startup/customer_account.h"

#include <filesystem>
#include <fstream>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"
#include "desktop/herd_data/module/ib_routines.h"

namespace bovaris {

// The instalment count matters only for type 1: (1, 3) gives "Achizitie (3 transe)". An unknown
// type gives an empty text.
std::string ContractTypeText(int aTypeOf, int aNumarTranse) {
  switch (aTypeOf) {
    case 0:
      return "Achizitie transa unica";
    case 1:
      return "Achizitie (" + std::to_string(aNumarTranse) + " transe)";
    case 2:
      return "Abonament";
    default:
      return {};
  }
}

std::string IsAchitatText(int aIsAchitat) { return aIsAchitat == 1 ? "Da" : "Nu"; }

// The result ends with '/', which CustomerDocumentPath relies on because it simply appends the
// file name. An empty input gives a relative path.
std::string CustomerDocumentsFolder(const std::string& aLocalDataFolder) {
  std::string folder = aLocalDataFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "NorvaSoft/Bovaris/Documente/";
}

std::string CustomerDocumentPath(const std::string& aFolder, TCustomerDocument aKind, int aNumar) {
  return aFolder + (aKind == TCustomerDocument::Contract ? "contract_" : "factura_") +
         std::to_string(aNumar) + ".pdf";
}

std::optional<std::vector<unsigned char>> ReadCustomerDocument(TIB_Connection& aConnection,
                                                               TCustomerDocument aKind, int aID) {
  auto tr = CreateTransaction(aConnection);
  tr->StartTransaction();
  auto q = CreateQuery(*tr);
  q->SQL().SetText(aKind == TCustomerDocument::Contract
                       ? "SELECT SAVED_FILE FROM CONTRACTE WHERE ID = :ID"
                       : "SELECT SAVED_FILE FROM CONTRACTE_FACTURI WHERE ID = :ID");
  q->ParamByName("ID").SetAsInteger(aID);
  q->Open();
  std::optional<std::vector<unsigned char>> result;
  // A missing row and a NULL column both give nullopt; a stored but empty document gives an empty
  // vector.
  if (!q->Eof() && !q->FieldByName("SAVED_FILE").IsNull()) {
    const TBytes bytes = q->FieldByName("SAVED_FILE").Field()->AsBytes();
    result.emplace(bytes.begin(), bytes.end());
  }
  q->Close();
  tr->Commit();
  return result;
}

std::string SaveCustomerDocument(TIB_Connection& aConnection, TCustomerDocument aKind, int aID, int aNumar,
                                 const std::string& aFolder) {
  const auto bytes = ReadCustomerDocument(aConnection, aKind, aID);
  if (!bytes) return {};
  std::filesystem::create_directories(aFolder);
  const std::string path = CustomerDocumentPath(aFolder, aKind, aNumar);
  // Writing under a temporary name keeps an older document intact if the write fails. The inner
  // block closes the stream, flushing it, before the rename puts the new file in place.
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (!out) throw ENorvaError("Nu s-a putut salva fisierul " + path);
  }
  std::filesystem::rename(part, path);
  return path;
}

}  // namespace bovaris
