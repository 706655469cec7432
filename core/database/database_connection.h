// TDatabaseConnection: the description of one database connection (kind,
// server, database, user, password, port) with its JSON text form and the
// Base64 form of that text, which carries a whole connection as one word.
#pragma once

#include <cstdint>
#include <string>

#include "core/database/db_declarations.h"
#include "core/text/norva_base.h"

namespace bovaris {

class TDatabaseConnection : public TNorvaBaseClass {
 public:
  std::string ClassName() const override { return "TDatabaseConnection"; }
  void DefineProperties(TPropertyList& list) override;

  TDB_TYPEOF DB_TYPEOF() const { return fDB_TYPEOF; }
  void SetDB_TYPEOF(TDB_TYPEOF aValue) { fDB_TYPEOF = aValue; }
  const std::string& DB_SERVER() const { return fDB_SERVER; }
  void SetDB_SERVER(std::string aValue) { fDB_SERVER = std::move(aValue); }
  const std::string& DB_DATABASE() const { return fDB_DATABASE; }
  void SetDB_DATABASE(std::string aValue) { fDB_DATABASE = std::move(aValue); }
  const std::string& DB_USER() const { return fDB_USER; }
  void SetDB_USER(std::string aValue) { fDB_USER = std::move(aValue); }
  const std::string& DB_PASS() const { return fDB_PASS; }
  void SetDB_PASS(std::string aValue) { fDB_PASS = std::move(aValue); }
  std::int32_t DB_PORT() const { return fDB_PORT; }
  void SetDB_PORT(std::int32_t aValue) { fDB_PORT = aValue; }

  // {"DB_TYPEOF":n,"DB_SERVER":"..","DB_DATABASE":"..","DB_USER":"..",
  //  "DB_PASS":"..","DB_PORT":n}; characters outside 32..127 are escaped.
  std::string JSON_INFO() const;
  // Base64 of the UTF-8 bytes of JSON_INFO, without any CR or LF.
  std::string ENCODED_JSON_INFO() const;

  // Reads the JSON form. "DB_TYPEOF", "DB_SERVER", "DB_DATABASE", "DB_USER"
  // and "DB_PASS" must be present ("Invalid Segment %S!"); a text that is not
  // JSON raises "Invalid JSON"; a missing "DB_PORT" gives 0. A kind outside
  // 0..4 or a port outside 32 bits is refused. Nothing changes on error.
  void FillFromJSON(const std::string& jsonCONNECTION_INFO);
  // Base64-decodes the text (line breaks ignored) and reads it as
  // FillFromJSON does; a text that is not Base64 raises the decoder's error.
  void FillFromENCODED_JSON(const std::string& jsonCONNECTION_INFO);

  // Takes the values of another object, by its class:
  // - TDatabaseConnection: all six;
  // - TUniConnection (or a TUniTransaction's default connection): the kind
  //   from the provider name ("MSSQL", "InterBase", "Sqlite"; another
  //   provider leaves it), server, database, user and password;
  // - TIB_Database: server, the connection text (server and path), user and
  //   password; the kind stays;
  // the port stays for the native connections. Any other class raises
  // "TDatabaseConnection.CopyInfo->Invalid Sender class type %S".
  void CopyInfo(const TNorvaBaseClass& Sender);

 private:
  TDB_TYPEOF fDB_TYPEOF = TDB_TYPEOF::dbNone;
  std::string fDB_SERVER;
  std::string fDB_DATABASE;
  std::string fDB_USER;
  std::string fDB_PASS;
  std::int32_t fDB_PORT = 0;
};

}  // namespace bovaris
