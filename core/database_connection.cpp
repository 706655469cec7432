/*
 * Holds the settings of one database connection and moves them between objects, JSON text and
 * Base64 text. JSON_INFO and FillFromJSON are a pair that share member names, and the ENCODED
 * variants wrap that pair in Base64. CopyInfo takes the settings from another object instead. The
 * filling routines gather and check their input in locals before they touch the fields, so a
 * failure leaves the old settings whole.
 */
#include "core/database_connection.h"

#include <limits>

#include "core/json_segments.h"
#include "core/secret_store.h"
#include "core/types.h"

namespace bovaris {

namespace {

const std::vector<std::string> kDbTypeofNames = {"dbNone", "dbMSSQL", "dbFIREBIRD", "dbSQLITE", "dbPOSTGRES"};

}  // namespace

// The list receives the addresses of the fields, which stay valid only as long as this object
// lives.
void TDatabaseConnection::DefineProperties(TPropertyList& list) {
  list.AddEnum("DB_TYPEOF", &fDB_TYPEOF, kDbTypeofNames);
  list.AddString("DB_SERVER", &fDB_SERVER);
  list.AddString("DB_DATABASE", &fDB_DATABASE);
  list.AddString("DB_USER", &fDB_USER);
  list.AddString("DB_PASS", &fDB_PASS);
  list.AddInteger("DB_PORT", &fDB_PORT);
  TNorvaBaseClass::DefineProperties(list);
}

std::string TDatabaseConnection::JSON_INFO() const {
  TJSONValue j = TJSONValue::object();
  // The kind travels as its number, not its name, because FillFromJSON reads this member back as
  // an integer.
  j["DB_TYPEOF"] = static_cast<int>(fDB_TYPEOF);
  j["DB_SERVER"] = fDB_SERVER;
  j["DB_DATABASE"] = fDB_DATABASE;
  j["DB_USER"] = fDB_USER;
  j["DB_PASS"] = fDB_PASS;
  j["DB_PORT"] = fDB_PORT;
  return SuperObjectToString(j);
}

std::string TDatabaseConnection::ENCODED_JSON_INFO() const {
  std::string encoded = EncodeBase64Text(JSON_INFO());
  // Removes line breaks so that the result is a single line.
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
  // The port is the one member that is not required; the five above must be present.
  const std::int64_t port = GetSegmentInteger(json, "DB_PORT", false);
  // The kind is checked while still a 64-bit number, since the cast below would accept a value
  // that has no enumerator.
  if (kind < TDB_TYPEOF::dbNone || kind > TDB_TYPEOF::dbPOSTGRES)
    raiseInvalidProperty("FillFromJSON", "DB_TYPEOF");
  // Guards the narrowing to 32 bits: 3000000000 is above 2147483647, so it raises instead of
  // turning into another number.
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
  std::string json;
  if (!TryDecodeBase64(jsonCONNECTION_INFO, json)) RaiseError("Invalid JSON");
  FillFromJSON(json);
}

void TDatabaseConnection::CopyInfo(const TNorvaBaseClass& Sender) {
  // A sender of this same class is tried first, and only this path copies the fields one to one.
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
  // A cast across to the interface: it succeeds when the sender's real class implements both
  // bases.
  if (const auto* source = dynamic_cast<const IDatabaseConnectionSource*>(&Sender)) {
    const std::string provider = source->ConnectionProviderName();
    // Starts from the current kind, so a provider name that matches none of the three keeps it.
    TDB_TYPEOF kind = fDB_TYPEOF;
    if (SameText(provider, "MSSQL"))
      kind = TDB_TYPEOF::dbMSSQL;
    else if (SameText(provider, "InterBase"))
      kind = TDB_TYPEOF::dbFIREBIRD;
    else if (SameText(provider, "Sqlite"))
      kind = TDB_TYPEOF::dbSQLITE;
    std::string server = source->ConnectionServer();
    std::string database = source->ConnectionDatabase();
    std::string user = source->ConnectionUserName();
    std::string pass = source->ConnectionPassword();
    fDB_TYPEOF = kind;
    fDB_SERVER = std::move(server);
    fDB_DATABASE = std::move(database);
    fDB_USER = std::move(user);
    fDB_PASS = std::move(pass);
    return;
  }
  RaiseError(FormatMsg("TDatabaseConnection.CopyInfo->Invalid Sender class type %S", {Sender.ClassName()}));
}

}  // namespace bovaris
