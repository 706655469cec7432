/*
 * Describes one database connection and moves that description between its forms: a property list,
 * JSON text, Base64 text and the live connection objects of two database libraries. JSON is the
 * central form. The Base64 writer wraps the JSON writer and the Base64 reader feeds the JSON
 * reader, so validation sits in one place. CopyInfo fills the same six private fields directly
 * from another object, choosing its branch by the sender's runtime class.
 */
#include "core/database/database_connection.h"

#include <limits>

#include "core/text/core_functions.h"
#include "core/database/ib_obj_components.h"
#include "core/text/json_segments.h"
#include "core/text/types.h"
#include "core/database/uni_dac_components.h"

namespace bovaris {

namespace {

// The names stand in the order of the TDB_TYPEOF values, so index 2 is dbFIREBIRD. A new kind has
// to be added at the same position here and in the enum.
const std::vector<std::string> kDbTypeofNames = {"dbNone", "dbMSSQL", "dbFIREBIRD", "dbSQLITE", "dbPOSTGRES"};

}  // namespace

void TDatabaseConnection::DefineProperties(TPropertyList& list) {
  list.AddEnum("DB_TYPEOF", &fDB_TYPEOF, kDbTypeofNames);
  list.AddString("DB_SERVER", &fDB_SERVER);
  list.AddString("DB_DATABASE", &fDB_DATABASE);
  list.AddString("DB_USER", &fDB_USER);
  list.AddString("DB_PASS", &fDB_PASS);
  list.AddInteger("DB_PORT", &fDB_PORT);
  TNorvaBaseClass::DefineProperties(list);
}

// The kind is written as its number, so dbFIREBIRD becomes 2. Renumbering the enum would change
// the meaning of texts already stored.
std::string TDatabaseConnection::JSON_INFO() const {
  TJSONValue j = TJSONValue::object();
  j["DB_TYPEOF"] = static_cast<int>(fDB_TYPEOF);
  j["DB_SERVER"] = fDB_SERVER;
  j["DB_DATABASE"] = fDB_DATABASE;
  j["DB_USER"] = fDB_USER;
  j["DB_PASS"] = fDB_PASS;
  j["DB_PORT"] = fDB_PORT;
  return SuperObjectToString(j);
}

std::string TDatabaseConnection::ENCODED_JSON_INFO() const {
  const std::string json = JSON_INFO();
  std::string encoded = StreamToBase64(TBytes(json.begin(), json.end()));
  // Removing the line breaks of the encoder keeps the result in one piece, however long the JSON
  // is.
  std::erase_if(encoded, [](char c) { return c == '\r' || c == '\n'; });
  return encoded;
}

void TDatabaseConnection::FillFromJSON(const std::string& jsonCONNECTION_INFO) {
  // Everything is read before anything is set, so a bad text changes nothing.
  const std::string& json = jsonCONNECTION_INFO;
  const std::int64_t kind = GetSegmentInteger(json, "DB_TYPEOF", true);
  std::string server = GetSegmentString(json, "DB_SERVER", true);
  std::string database = GetSegmentString(json, "DB_DATABASE", true);
  std::string user = GetSegmentString(json, "DB_USER", true);
  std::string pass = GetSegmentString(json, "DB_PASS", true);
  const std::int64_t port = GetSegmentInteger(json, "DB_PORT", false);
  // The check must come before the cast: the enum is stored in eight bits, so a kind of 256 would
  // otherwise turn into 0 and pass as dbNone.
  if (kind < TDB_TYPEOF::dbNone || kind > TDB_TYPEOF::dbPOSTGRES)
    raiseInvalidProperty("FillFromJSON", "DB_TYPEOF");
  // The segment is read as 64 bits and stored as 32. Without this test 4294967301 would be cut
  // down to port 5.
  if (port < std::numeric_limits<std::int32_t>::min() || port > std::numeric_limits<std::int32_t>::max()) {
    raiseInvalidProperty("FillFromJSON", "DB_PORT");
  }
  fDB_TYPEOF = static_cast<TDB_TYPEOF>(kind);
  fDB_SERVER = std::move(server);
  fDB_DATABASE = std::move(database);
  fDB_USER = std::move(user);
  fDB_PASS = std::move(pass);
  fDB_PORT = static_cast<std::int32_t>(port);
}

void TDatabaseConnection::FillFromENCODED_JSON(const std::string& jsonCONNECTION_INFO) {
  const TBytes bytes = Base64ToStream(jsonCONNECTION_INFO);
  FillFromJSON(std::string(bytes.begin(), bytes.end()));
}

// Tries the known sender classes in turn and returns from the first that fits, so the error at the
// end is reached only when none did. That path leaves the fields untouched.
void TDatabaseConnection::CopyInfo(const TNorvaBaseClass& Sender) {
  if (const auto* other = dynamic_cast<const TDatabaseConnection*>(&Sender)) {
    if (other == this) return;
    fDB_TYPEOF = other->fDB_TYPEOF;
    fDB_SERVER = other->fDB_SERVER;
    fDB_DATABASE = other->fDB_DATABASE;
    fDB_USER = other->fDB_USER;
    fDB_PASS = other->fDB_PASS;
    fDB_PORT = other->fDB_PORT;
    return;
  }
  const TUniConnection* uni = dynamic_cast<const TUniConnection*>(&Sender);
  if (const auto* transaction = dynamic_cast<const TUniTransaction*>(&Sender)) {
    // A transaction is replaced by its default connection, so both kinds of sender share the
    // copying below. The missing connection is reported before any field changes.
    uni = transaction->DefaultConnection();
    if (!uni) RaiseError("TDatabaseConnection.CopyInfo->TUniTransaction has no default connection");
  }
  if (uni) {
    if (SameText(uni->ProviderName, "MSSQL"))
      fDB_TYPEOF = TDB_TYPEOF::dbMSSQL;
    else if (SameText(uni->ProviderName, "InterBase"))
      fDB_TYPEOF = TDB_TYPEOF::dbFIREBIRD;
    else if (SameText(uni->ProviderName, "Sqlite"))
      fDB_TYPEOF = TDB_TYPEOF::dbSQLITE;
    fDB_SERVER = uni->Server;
    fDB_DATABASE = uni->Database;
    fDB_USER = uni->Username;
    fDB_PASS = uni->Password;
    return;
  }
  if (const auto* ib = dynamic_cast<const TIB_Database*>(&Sender)) {
    fDB_SERVER = ib->Server;
    // The database field receives the whole connection text here, not just a path as a reader
    // might expect from the branch above.
    fDB_DATABASE = ib->ConnectString();
    fDB_USER = ib->Username;
    fDB_PASS = ib->Password;
    return;
  }
  RaiseError(FormatMsg("TDatabaseConnection.CopyInfo->Invalid Sender class type %S", {Sender.ClassName()}));
}

}  // namespace bovaris
