// The customer account's derived texts and the contract and invoice
// documents saved for viewing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bovaris {

class TIB_Connection;

// TYPEOF 0 "Achizitie transa unica", 1 "Achizitie (<n> transe)", 2 "Abonament".
std::string ContractTypeText(int aTypeOf, int aNumarTranse);
// ISACHITAT 1 "Da", anything else "Nu".
std::string IsAchitatText(int aIsAchitat);

enum class TCustomerDocument { Contract, Factura };

// "<local data>/NorvaSoft/Bovaris/Documente/".
std::string CustomerDocumentsFolder(const std::string& aLocalDataFolder);
// "<folder>contract_<numar>.pdf" or "<folder>factura_<numar>.pdf".
std::string CustomerDocumentPath(const std::string& aFolder, TCustomerDocument aKind, int aNumar);

// SAVED_FILE of a contract or invoice row; nothing when the row has no document.
std::optional<std::vector<unsigned char>> ReadCustomerDocument(TIB_Connection& aConnection,
                                                               TCustomerDocument aKind, int aID);
// Writes the document (creating the folder, replacing an older file) and
// returns its path; empty when the row has no document.
std::string SaveCustomerDocument(TIB_Connection& aConnection, TCustomerDocument aKind, int aID, int aNumar,
                                 const std::string& aFolder);

}  // namespace bovaris
