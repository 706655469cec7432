/*
 * Checks what the customer account shows and stores: its fixed texts, the documents copied from
 * database blobs to files, and the operator's password change. The texts are compared directly,
 * while the other tests fill a database through the shared fixture, call the function and then
 * read back the file or the row. A document travels from its SAVED_FILE column to a named file in
 * a folder, and a password is first validated and then saved by a separate call.
 */
#include "desktop/shell/startup/customer_account.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/settings/md5.h"
#include "core/text/types.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/startup/operator_password.h"
#include "desktop/shell/tests/startup/shell_db_fixture.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exactly as they were saved. A file that cannot be opened reads as an
// empty string, so a missing document fails the comparison instead of throwing.
std::string ReadAll(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CustomerAccountTexts, ContractKindsPaidFlagAndFileNames) {
  // The instalment count matters only for kind 1: kind 0 is given 5 here and its text does not
  // mention it. An unknown kind such as 7 gives an empty text, not an error.
  EXPECT_EQ(ContractTypeText(0, 5), "Achizitie transa unica");
  EXPECT_EQ(ContractTypeText(1, 3), "Achizitie (3 transe)");
  EXPECT_EQ(ContractTypeText(2, 0), "Abonament");
  EXPECT_EQ(ContractTypeText(7, 0), "");
  EXPECT_EQ(IsAchitatText(1), "Da");
  EXPECT_EQ(IsAchitatText(0), "Nu");
  EXPECT_EQ(CustomerDocumentsFolder("/data"), "/data/NorvaSoft/Bovaris/Documente/");
  // The file name is appended to the folder as it stands, so a folder must end in a slash, as the
  // one CustomerDocumentsFolder returns does.
  EXPECT_EQ(CustomerDocumentPath("/d/", TCustomerDocument::Contract, 12), "/d/contract_12.pdf");
  EXPECT_EQ(CustomerDocumentPath("/d/", TCustomerDocument::Factura, 7), "/d/factura_7.pdf");
}

class CustomerDocuments : public testing::ShellDbFixture {};

TEST_F(CustomerDocuments, SavedForViewingAndOverwrittenOnTheSecondView) {
  auto blob = [](const std::string& aText) { return TVariant(TBytes(aText.begin(), aText.end())); };
  Exec(
      "INSERT INTO CONTRACTE (ID, NUMAR, DATADOCUMENT, NUMAR_TRANSE, TYPEOF, SAVED_FILE) "
      "VALUES (1, 12, CURRENT_TIMESTAMP, 1, 0, :F)",
      [&](TIB_Query& q) { q.ParamByName("F").SetAsVariant(blob("%PDF-1.4 first")); });
  Exec(
      "INSERT INTO CONTRACTE_FACTURI (ID, IDCONTRACT, SERIE, NUMAR, DATAFACTURA, NUMAR_TRANSA, "
      "ISFACTURAFINALA, "
      "ISCHITANTA, ISACHITAT) VALUES (5, 1, 'BV', 7, CURRENT_TIMESTAMP, 1, 1, 0, 0)");

  const std::string folder = CustomerDocumentsFolder(fDir.Path());
  const std::string path = SaveCustomerDocument(*fDb, TCustomerDocument::Contract, 1, 12, folder);
  EXPECT_EQ(path, folder + "contract_12.pdf");
  EXPECT_EQ(ReadAll(path), "%PDF-1.4 first");

  // The same contract is viewed again after its blob changed. Reusing the file left by the first
  // view would still read "first" here.
  Exec("UPDATE CONTRACTE SET SAVED_FILE = :F WHERE ID = 1",
       [&](TIB_Query& q) { q.ParamByName("F").SetAsVariant(blob("%PDF-1.4 second")); });
  EXPECT_EQ(ReadAll(SaveCustomerDocument(*fDb, TCustomerDocument::Contract, 1, 12, folder)),
            "%PDF-1.4 second");

  // An invoice without a document leaves nothing to show.
  EXPECT_EQ(SaveCustomerDocument(*fDb, TCustomerDocument::Factura, 5, 7, folder), "");
  EXPECT_FALSE(fs::exists(folder + "factura_7.pdf"));
  // Invoice 99 has no row at all, unlike invoice 5, whose row exists with no SAVED_FILE. Neither
  // case is an error.
  EXPECT_FALSE(ReadCustomerDocument(*fDb, TCustomerDocument::Factura, 99));
}

class OperatorPassword : public testing::ShellDbFixture {};

TEST_F(OperatorPassword, ChecksInOrderAndStoresOnlyTheHash) {
  Exec(
      "INSERT INTO OPERATORI_AUTORIZATI (ID, NUME, PRENUME, EMAIL, PAROLA, IDROLE) VALUES (1, 'A', 'B', "
      "'a@b', :H, 1)",
      [](TIB_Query& q) { q.ParamByName("H").SetAsString(GetPasswordHash("veche")); });
  // The checks run in a fixed order: old password, then an empty new one, then the confirmation.
  // Each refusal names the field that gets the focus, and a success has no message and no field.
  struct Case {
    const char *old, *nou, *confirm;
    bool ok;
    const char* message;
    TPasswordField focus;
  } cases[] = {
      {"gresita", "noua", "noua", false, "Parola veche nu este corecta!", TPasswordField::Old},
      {"veche", "", "", false, "Introduceti noua parola!", TPasswordField::New},
      {"veche", "noua", "nou", false, "Parola nu se potriveste!", TPasswordField::Confirm},
      {"veche", "veche", "veche", true, "", TPasswordField::None},  // the same password is accepted
      {"veche", "noua", "noua", true, "", TPasswordField::None},
  };
  for (const auto& c : cases) {
    const TPasswordCheck r = ValidateOperatorPasswordChange(*fDb, 1, c.old, c.nou, c.confirm);
    EXPECT_EQ(r.ok, c.ok) << c.old << "/" << c.nou;
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.focus, c.focus);
  }
  // Saving takes no old password, so the caller has to validate first. Afterwards "noua" is the
  // old password that validation accepts.
  SaveOperatorPassword(*fDb, 1, "noua");
  EXPECT_EQ(Scalar("SELECT PAROLA FROM OPERATORI_AUTORIZATI WHERE ID = 1"), GetPasswordHash("noua"));
  EXPECT_TRUE(ValidateOperatorPasswordChange(*fDb, 1, "noua", "x", "x").ok);

  // A missing operator row: the error, nothing written.
  try {
    SaveOperatorPassword(*fDb, 42, "x");
    FAIL() << "no error";
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "Nu sa putut localiza Operatorul in baza de date!");
  }
  EXPECT_THROW(ValidateOperatorPasswordChange(*fDb, 42, "a", "b", "b"), ENorvaError);
  // The failed save for operator 42 must not have put the hash of "x" in any row, operator 1's
  // included.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM OPERATORI_AUTORIZATI WHERE PAROLA = '" + GetPasswordHash("x") + "'"),
            "0");
}

}  // namespace
}  // namespace bovaris
