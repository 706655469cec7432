// TFIREBIRD_DB_CONN: the Firebird connection settings of the desktop program,
// kept in a section of the application INI file (default "DATABASE"), with
// the command-line settings db_server, db_database, db_user and db_pass.
#pragma once

#include <memory>
#include <string>

#include "core/database/database_connection.h"
#include "core/settings/settings_singletons.h"

namespace bovaris {

// The installation's default database-administrator password: a deployment
// setting read from the environment variable BOVARIS_DEFAULT_DB_PASS, and
// "masterkey" (the Firebird default) when it is not set. Used when the INI
// file holds no "DB_PASS" and by the data module and the options window.
std::string GetDefaultDatabaseAdminPassword();

class TFIREBIRD_DB_CONN : public TBaseWithCommands {
 public:
  using TBaseWithCommands::UpdatePropertyValue;

  // Creates DB_CONNECTION with the kind dbFIREBIRD.
  TFIREBIRD_DB_CONN();
  ~TFIREBIRD_DB_CONN() override;
  TFIREBIRD_DB_CONN(const TFIREBIRD_DB_CONN&) = delete;
  TFIREBIRD_DB_CONN& operator=(const TFIREBIRD_DB_CONN&) = delete;

  static TFIREBIRD_DB_CONN& GetInstance();

  std::string ClassName() const override { return "TFIREBIRD_DB_CONN"; }

  // Keeps the INI file and section ("" means "DATABASE") and loads the settings.
  void Setup(const std::string& aFILE_SETTINGS, const std::string& aSECTION_DATABASE = std::string());

  TDatabaseConnection& DB_CONNECTION() { return *fDB_CONNECTION; }
  const TDatabaseConnection& DB_CONNECTION() const { return *fDB_CONNECTION; }
  const std::string& FILE_SETTINGS() const { return fFILE_SETTINGS; }
  const std::string& SECTION_DATABASE() const { return fSECTION_DATABASE; }

  // Setting ids 20..23: db_server, db_database, db_user, db_pass.
  bool IsCommand(const std::string& aName) override;
  bool IsPropertyCommand(const std::string& aName) override;
  void UpdatePropertyValue(const std::string& aName, const std::string& aValue) override;
  void OutputUserHelper(bool aForceHeaders) override;

 protected:
  // Reads DB_SERVER ("localhost"), DB_DATABASE (""), DB_USER ("SYSDBA") and
  // DB_PASS (the default password setting); a protected DB_PASS is decrypted,
  // a plain one used as it is.
  bool InternalLoadSettings() override;
  // Writes the four keys; DB_PASS always in the protected form.
  bool InternalSaveSettings() override;
  void InternalSaveSettingsToLog() override {}
  void InternalValidate() override;

 private:
  std::string fFILE_SETTINGS;
  std::string fSECTION_DATABASE = "DATABASE";
  std::unique_ptr<TDatabaseConnection> fDB_CONNECTION;
};

}  // namespace bovaris
