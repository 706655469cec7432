/*
 * Turns synchronisation requests into SQL on the farm's database copy and wraps the results for
 * the wire. Mount sends requests through a common guard to the operations, which build statements
 * and pass them to Select and Execute. The table descriptions from sync_tables decide which tables
 * get versioned and how a record's members map to columns. The operations share one recursive
 * mutex because some call others while holding it. The lease, the minimum versions and the test
 * settings live in memory, while versions and dirty flags live in the database.
 */
#include "desktop/cloud_sync/test_server/sync_server.h"

#include <httplib.h>

#include "core/remote_db/remote_wire.h"
#include "core/text/core_functions.h"
#include "desktop/cloud_sync/sync/sync_tables.h"
#include "desktop/herd_data/lookups/herd_domain.h"

namespace bovaris::testing {

namespace {

const char* const kBusyText = "In acest moment se efectueaza o sincronizare cu un alt utilizator!";
// Members that InsertUpdateData skips when it maps a record to columns. REC_VERSION is still
// stored, but through a parameter of its own.
const char* const kTransportMembers[] = {"URI", "KEYWORD", "AUTH_JWT_TOKEN", "TABLE_NAME", "REC_VERSION"};

TJSONValue Param(const TVariant& aValue) { return remote_db::VariantToParam(aValue); }

// The parameters must already be in wire form, as Param makes them.
TJSONValue Statement(const std::string& aSQL, const TJSONValue& aParams = TJSONValue::object()) {
  return {{"sql", aSQL}, {"params", aParams}};
}

// The record's value of a member as the column takes it.
TVariant MemberValue(const TJSONValue& aValue, TSyncKind aKind) {
  const std::string text = JSONValueText(aValue);
  switch (aKind) {
    case TSyncKind::Integer:
      // A JSON integer is taken as it is; other values go through their text, so "12" becomes 12
      // and an empty text becomes null.
      if (aValue.is_number_integer()) return TVariant(static_cast<std::int64_t>(aValue.get<std::int64_t>()));
      return text.empty() ? TVariant() : TVariant(static_cast<std::int64_t>(std::stoll(text)));
    case TSyncKind::Float:
      return JSONStrToFloat(text);
    case TSyncKind::DateTime:
      if (Trim(text).empty()) return TVariant();
      return TVariant::FromDateTime(JSONStrToDateTime(text).AsDateTime());
    // InsertUpdateData looks a parent's key up itself and doesn't pass that kind here.
    case TSyncKind::Text:
    case TSyncKind::Parent:
      break;
  }
  return TVariant(text);
}

}  // namespace

// The service answers in JSON text; an answer without "rows" counts as no rows. Each row is an
// array, so callers read cells by position.
TJSONValue TSyncTestSide::Select(const std::string& aSQL, const TJSONValue& aParams) {
  const std::string answer = fDatabase.Query({{"sql", aSQL}, {"params", aParams}, {"maxRows", 1000000}});
  TJSONValue parsed = StringToSuperObject(answer);
  return parsed.value("rows", TJSONValue::array());
}

TJSONValue TSyncTestSide::Execute(const TJSONValue& aStatements) { return fDatabase.ExecuteBatch(aStatements); }

bool TSyncTestSide::IsSomethingDirty() {
  std::lock_guard lock(fMutex);
  for (int code : SyncTableOrder()) {
    const std::string table = GetTableNameByIndex(code);
    // One dirty row is enough, so the scan stops at the first table that has one.
    if (!Select("SELECT FIRST 1 ID FROM " + table + " WHERE ISDIRTY = 1").empty()) return true;
  }
  return false;
}

int TSyncTestSide::CurrentVersion() {
  std::lock_guard lock(fMutex);
  const TJSONValue rows = Select("SELECT MAX(REC_VERSION) FROM SYNCHRONIZE_LOG");
  // MAX over an empty log still returns a row, holding null; both cases mean version 0.
  if (rows.empty() || rows[0][0].is_null()) return 0;
  return rows[0][0].get<int>();
}

namespace {
// Only builds the statement, so that callers can put it in the same batch as the row updates it
// belongs to.
TJSONValue LogVersion(int aVersion) {
  return Statement(
      "INSERT INTO SYNCHRONIZE_LOG (ID, EVENTDATE, TYPEOF, REC_VERSION, ISREINITIALIZARE) "
      "VALUES (GEN_ID(SYNCHRONIZE_LOG_GEN, 1), CURRENT_TIMESTAMP, 1, :V, 0)",
      {{"V", Param(TVariant(static_cast<std::int64_t>(aVersion)))}});
}
}  // namespace

// With nothing dirty no version is made and the current one comes back twice. Otherwise the dirty
// rows are stamped with new versions: at version 7, with five dirty rows and pages of two, the
// rows get 8, 8, 9, 9 and 10, and the result is {8, 10}.
std::pair<int, int> TSyncTestSide::CreateNewPagedVersion() {
  std::lock_guard lock(fMutex);
  const int current = CurrentVersion();
  if (!IsSomethingDirty()) return {current, current};
  const int first = current + 1;
  TJSONValue statements = TJSONValue::array();
  int last = first;
  // Without a page size one version covers the dirty rows of every table.
  if (fPageRows <= 0) {
    const TJSONValue v = {{"V", Param(TVariant(static_cast<std::int64_t>(first)))}};
    for (int code : SyncTableOrder()) {
      const std::string table = GetTableNameByIndex(code);
      // The version first (the row stays dirty), then the flag in an update of its own.
      statements.push_back(Statement("UPDATE " + table + " SET REC_VERSION = :V WHERE ISDIRTY = 1", v));
      statements.push_back(Statement("UPDATE " + table + " SET ISDIRTY = 0 WHERE ISDIRTY = 1"));
    }
    statements.push_back(LogVersion(first));
  } else {
    int version = first, inPage = 0;
    for (int code : SyncTableOrder()) {
      const std::string table = GetTableNameByIndex(code);
      for (const auto& row : Select("SELECT ID FROM " + table + " WHERE ISDIRTY = 1 ORDER BY ID")) {
        // The page turns when a further row arrives, not when the page fills up, so four rows in
        // pages of two make two versions and no empty third. The count runs on from table to
        // table, so a page can hold rows of several tables.
        if (inPage == fPageRows) {
          ++version;
          inPage = 0;
        }
        ++inPage;
        const TJSONValue p = {{"V", Param(TVariant(static_cast<std::int64_t>(version)))},
                              {"I", Param(TVariant(row[0].get<std::int64_t>()))}};
        statements.push_back(Statement("UPDATE " + table + " SET REC_VERSION = :V WHERE ID = :I", p));
        statements.push_back(Statement("UPDATE " + table + " SET ISDIRTY = 0 WHERE ID = :I", p));
      }
    }
    last = version;
    // Each version of the range gets its own log row, and CurrentVersion then finds the last of
    // them as the maximum.
    for (int v = first; v <= last; ++v) statements.push_back(LogVersion(v));
  }
  // The stamps, the cleared flags and the log rows go in one batch, so a failure doesn't leave
  // versions logged without their rows.
  Execute(statements);
  return {first, last};
}

// Logs a version without touching a row or its dirty flag.
void TSyncTestSide::CreateOnlyNewIndex(int aVersion) {
  std::lock_guard lock(fMutex);
  Execute(TJSONValue::array({LogVersion(aVersion)}));
}

// Stores one record: members become columns, parent keys become local IDs, then the row is updated
// by its key or inserted when the update finds none. The reply is RESULT 1 when stored and RESULT
// 0 when a parent is not in the copy, in which case nothing is written.
std::string TSyncTestSide::InsertUpdateData(const std::string& aRecord) {
  std::lock_guard lock(fMutex);
  const TJSONValue record = StringToSuperObject(aRecord);
  if (!record.is_object()) throw ERemoteRefused("Invalid JSON");
  // The name becomes part of the SQL text below, so it has to be one that SyncTableByName finds.
  const std::string tableName = record.contains("TABLE_NAME") ? JSONValueText(record["TABLE_NAME"]) : "";
  const TSyncTable* table = SyncTableByName(tableName);
  if (table == nullptr) throw ERemoteRefused("Unknown table " + tableName);
  const int code = table->Code;

  std::vector<std::string> columns;
  TJSONValue params = TJSONValue::object();
  // Column number i owns the parameter "V" + i, and every statement below relies on that pairing.
  // Adding a column again replaces its value and keeps its number, so no column is named twice in
  // an UPDATE or INSERT.
  auto add = [&](const std::string& column, const TVariant& value) {
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == column) {
        params["V" + std::to_string(i)] = Param(value);
        return;
      }
    params["V" + std::to_string(columns.size())] = Param(value);
    columns.push_back(column);
  };
  // An absent column and a column holding null look the same to the caller.
  auto valueOf = [&](const std::string& column) -> TVariant {
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == column) return remote_db::ParamToVariant(params["V" + std::to_string(i)]);
    return TVariant();
  };

  // A missing parent doesn't end the loop, so an unknown member later in the record is still
  // refused by exception.
  bool parentMissing = false;
  for (const auto& [member, value] : record.items()) {
    bool transport = false;
    for (const char* t : kTransportMembers) transport |= member == t;
    if (transport) continue;
    const TSyncMember* sent = nullptr;
    for (const auto& m : table->Sent)
      if (member == m.Name) sent = &m;
    // Column names reach the SQL from the table's description, never from the record's own text.
    if (sent == nullptr) throw ERemoteRefused("Unknown member " + member + " of " + tableName);
    if (sent->Kind != TSyncKind::Parent) {
      add(sent->Column != nullptr ? sent->Column : sent->Name, MemberValue(value, sent->Kind));
      continue;
    }
    const TSyncParent* parent = nullptr;
    for (const auto& p : table->Parents)
      if (member == p.Alias) parent = &p;
    const std::string key = Trim(JSONValueText(value));
    TVariant id;
    // An empty key means no parent: id stays null and the column is set to null. A key that finds
    // no row is a different case and holds the record back.
    if (!key.empty()) {
      const TJSONValue rows = Select("SELECT ID FROM " + GetTableNameByIndex(parent->Code) + " WHERE IDGLOBAL = :G",
                                     {{"G", Param(TVariant(key))}});
      if (rows.empty()) {
        parentMissing = true;
        continue;
      }
      id = TVariant(rows[0][0].get<std::int64_t>());
    }
    if (std::string(parent->Column) == "IDMASTEREVENT") {
      // A lactation's master event: the abortion wins over the calving.
      const bool abortion = parent->Code == 34;
      // Two members can fill this one column, in either order. An empty link doesn't clear one
      // already found: calving 5 followed by an empty abortion keeps 5 with type 13.
      if (id.IsNull() && !valueOf("IDMASTEREVENT").IsNull()) continue;
      // A calving doesn't replace an abortion that is already set (type 11). In the other order
      // the abortion overwrites the calving through add.
      if (!id.IsNull() && !abortion && !valueOf("TYPEOFMASTEREVENT").IsNull() &&
          valueOf("TYPEOFMASTEREVENT").AsInteger() == 11)
        continue;
      add("IDMASTEREVENT", id);
      add("TYPEOFMASTEREVENT", id.IsNull() ? TVariant() : TVariant(static_cast<std::int64_t>(abortion ? 11 : 13)));
      continue;
    }
    add(parent->Column, id);
  }
  if (parentMissing) return "{\"RESULT\":0}";

  // The row's key.
  std::vector<std::string> keyColumns;
  // Most tables are matched by IDGLOBAL; the cases above the default have keys of their own.
  switch (code) {
    case 9:
      keyColumns = {"OPTIONTAG"};
      break;
    case 10:
      keyColumns = {"ID"};
      break;
    case 47:
      keyColumns = {"IDANIMAL"};
      break;
    case 80:
      keyColumns = {"TABLENAME", "IDGLOBAL"};
      break;
    default:
      keyColumns = {"IDGLOBAL"};
  }
  // Without a global key such a row can only be matched by its two links.
  if (code == 23 && valueOf("IDGLOBAL").AsString().empty()) keyColumns = {"IDOA", "IDPROPRIETAR"};
  std::string where;
  for (const auto& k : keyColumns) {
    // The key column has to be in the record, though its value may be null. A comparison with null
    // matches no row, so such a record ends in an INSERT.
    bool present = false;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == k) {
        where += (where.empty() ? "" : " AND ") + k + " = :V" + std::to_string(i);
        present = true;
      }
    if (!present) throw ERemoteRefused("The record has no " + k);
  }
  // The pair is a fallback: it replaces the key only when no row has this IDGLOBAL and a row with
  // the pair exists. The UPDATE then writes the record's IDGLOBAL into that row, where an INSERT
  // would have added a second row for the same pair.
  if (code == 23 && keyColumns.size() == 1) {
    // An operator's owner not known by its key yet: the pair of operator and owner.
    TJSONValue p = TJSONValue::object();
    std::string pair;
    for (const char* k : {"IDOA", "IDPROPRIETAR"})
      for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == k) {
          pair += std::string(pair.empty() ? "" : " AND ") + k + " = :V" + std::to_string(i);
          // Keeps the parameter's number, since the pair's text may become the WHERE of the
          // statements that run with the full set.
          p["V" + std::to_string(i)] = params["V" + std::to_string(i)];
        }
    TJSONValue keyParams = params;
    if (Select("SELECT ID FROM OA_PROPRIETARI WHERE " + where, keyParams).empty() && !pair.empty() &&
        !Select("SELECT ID FROM OA_PROPRIETARI WHERE " + pair, p).empty())
      where = pair;
  }

  // A record without REC_VERSION is stored with version 0.
  params["RV"] = Param(TVariant(static_cast<std::int64_t>(record.value("REC_VERSION", 0))));
  std::string set;
  for (std::size_t i = 0; i < columns.size(); ++i)
    set += (i ? ", " : "") + columns[i] + " = :V" + std::to_string(i);
  set += std::string(set.empty() ? "" : ", ") + "REC_VERSION = :RV";
  // The flag is cleared after the values are written. The first UPDATE sets the key columns to the
  // same values that the WHERE compares, so the same condition finds the row again.
  const std::string clean = "UPDATE " + tableName + " SET ISDIRTY = 0 WHERE " + where;
  const TJSONValue updated =
      Execute(TJSONValue::array({Statement("UPDATE " + tableName + " SET " + set + " WHERE " + where, params),
                                 Statement(clean, params)}));
  // No row matched, so the record is new. Columns IDGLOBAL and NUME, for instance, give the names
  // "ID, IDGLOBAL, NUME, REC_VERSION" and the values "GEN_ID(..., 1), :V0, :V1, :RV".
  if (updated[0].value("rowsAffected", 0) == 0) {
    std::string names, values;
    bool hasId = false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      names += (i ? ", " : "") + columns[i];
      values += (i ? ", :V" : ":V") + std::to_string(i);
      hasId |= columns[i] == "ID";
    }
    // A local ID is drawn from the table's generator unless the record brings its own, as the
    // table keyed by ID does.
    if (!hasId) {
      names = "ID" + std::string(names.empty() ? "" : ", ") + names;
      values = "GEN_ID(" + GetTableGeneratorByIndex(code) + ", 1)" + std::string(values.empty() ? "" : ", ") + values;
    }
    Execute(TJSONValue::array(
        {Statement("INSERT INTO " + tableName + " (" + names + ", REC_VERSION) VALUES (" + values + ", :RV)", params),
         Statement(clean, params)}));
  }
  return "{\"RESULT\":1}";
}

// A key that matches no row changes nothing and raises no error.
void TSyncTestSide::MarkRecordDirty(const std::string& aTable, const std::string& aIDGLOBAL) {
  std::lock_guard lock(fMutex);
  const TSyncTable* table = SyncTableByName(aTable);
  if (table == nullptr) throw ERemoteRefused("Unknown table " + aTable);
  Execute(TJSONValue::array(
      {Statement("UPDATE " + aTable + " SET ISDIRTY = 1 WHERE IDGLOBAL = :G", {{"G", Param(TVariant(aIDGLOBAL))}})}));
}

// Signal 1 takes the lease or renews it for the same terminal, and it may also take over one that
// has run out. Signal 2 gives it back; other values do nothing. The steady clock keeps the term
// independent of changes to the system time.
void TSyncTestSide::Signal(const std::string& aTerminal, int aSignalTypeOf) {
  std::lock_guard lock(fMutex);
  const auto now = std::chrono::steady_clock::now();
  if (aSignalTypeOf == 1) {
    if (!fLeaseTerminal.empty() && fLeaseTerminal != aTerminal && now < fLeaseUntil)
      throw eNorvaBusinessException(kBusyText);
    fLeaseTerminal = aTerminal;
    fLeaseUntil = now + fLeaseTime;
  } else if (aSignalTypeOf == 2 && aTerminal == fLeaseTerminal) {
    fLeaseTerminal.clear();
  }
}

// An expired lease reads as no holder even though its terminal's name is still stored.
std::string TSyncTestSide::LeaseHolder() {
  std::lock_guard lock(fMutex);
  if (std::chrono::steady_clock::now() >= fLeaseUntil) return {};
  return fLeaseTerminal;
}

void TSyncTestSide::SetMinimumVersions(const std::string& aMobile, const std::string& aDesktop) {
  std::lock_guard lock(fMutex);
  fMobileMinimum = aMobile;
  fDesktopMinimum = aDesktop;
}

// The handlers keep a reference to the server and a pointer to this object, so both must outlive
// the serving of requests.
void TSyncTestSide::Mount(TLocalHttpServer& server, std::function<bool(const std::string&)> acceptToken) {
  const std::string base = "/xDATA/BovarisSyncronize/";
  auto guarded = [&server, acceptToken](const std::string& path, auto body) {
    return [&server, acceptToken, path, body](const httplib::Request& req, httplib::Response& res) {
      // A canned reply comes before the token check, so a test can fix the answer to a call
      // whatever its token.
      if (server.AnswerCanned(path, res)) return;
      if (!acceptToken(BearerOf(req))) return SendWireError(res, 401, "Unauthorized", "Invalid token");
      try {
        TJSONValue params = TJSONValue::object();
        if (req.method == "POST") {
          TJSONValue envelope;
          if (!TryParseJSON(req.body, envelope) || !envelope.is_object())
            return SendWireError(res, 400, "Exception", "Invalid JSON");
          // The parameters travel as JSON text inside the JSON envelope, so they are parsed a
          // second time: {"aJSON_PARAMS":"{\"TERMINALID\":\"T1\"}"} gives an object with
          // TERMINALID.
          params = StringToSuperObject(envelope.value("aJSON_PARAMS", "{}"));
        }
        SendWireJSON(res, TJSONValue{{"value", body(req, params)}});
      } catch (const ERemoteRefused& e) {
        // Refusals and business errors answer 400 with their text; what the last handler catches
        // answers 500. The specific handlers have to stand before the general one.
        SendWireError(res, 400, "Exception", e.what());
      } catch (const eNorvaBusinessException& e) {
        SendWireError(res, 400, "Exception", e.what());
      } catch (const std::exception& e) {
        SendWireError(res, 500, "ServerError", e.what());
      }
    };
  };
  auto get = [&](const std::string& method, auto body) {
    server.Http().Get(base + method, guarded(base + method, body));
  };
  auto post = [&](const std::string& method, auto body) {
    server.Http().Post(base + method, guarded(base + method, body));
  };
  get("GetMobileMinimumVersionAllowed", [this](const httplib::Request&, const TJSONValue&) -> TJSONValue {
    std::lock_guard lock(fMutex);
    return fMobileMinimum;
  });
  get("GetDesktopMinimumVersionAllowed", [this](const httplib::Request&, const TJSONValue&) -> TJSONValue {
    std::lock_guard lock(fMutex);
    return fDesktopMinimum;
  });
  get("IsSomethingDirtyOnServer",
      [this](const httplib::Request&, const TJSONValue&) -> TJSONValue { return IsSomethingDirty(); });
  get("GetCurrentVersionFromServer",
      [this](const httplib::Request&, const TJSONValue&) -> TJSONValue { return CurrentVersion(); });
  get("CreateNewPagedVersionOnServer", [this](const httplib::Request&, const TJSONValue&) -> TJSONValue {
    const auto [first, last] = CreateNewPagedVersion();
    // The pair is sent as JSON text inside "value", not as a nested object.
    return TJSONValue{{"FIRST_VERSION", first}, {"LAST_VERSION", last}}.dump();
  });
  get("CreateOnlyNewIndexOnServer", [this](const httplib::Request& req, const TJSONValue&) -> TJSONValue {
    const std::string text = req.get_param_value("aNewVersion");
    if (text.empty()) throw ERemoteRefused("Invalid Segment aNewVersion!");
    CreateOnlyNewIndex(std::stoi(text));
    return nullptr;
  });
  post("InsertUpdateData", [this](const httplib::Request& req, const TJSONValue&) -> TJSONValue {
    {
      std::lock_guard lock(fMutex);
      ++fInsertCalls;
      // Counts down per call: set to 3, two calls pass, the third throws and the counter rests at
      // 0, which turns it off. The throw becomes a 500 in the guard.
      if (fFailInsertAt > 0 && --fFailInsertAt == 0) throw std::runtime_error("Injected failure");
      if (!fInsertReply.empty()) return fInsertReply;
    }
    TJSONValue envelope = StringToSuperObject(req.body);
    // InsertUpdateData takes the record as text, so the text is read from the body again instead
    // of using the parsed parameters.
    return InsertUpdateData(envelope.value("aJSON_PARAMS", ""));
  });
  post("MarkRecordDirty", [this](const httplib::Request&, const TJSONValue& p) -> TJSONValue {
    MarkRecordDirty(p.contains("TABLE_NAME") ? JSONValueText(p["TABLE_NAME"]) : "",
                    p.contains("IDGLOBAL") ? JSONValueText(p["IDGLOBAL"]) : "");
    return nullptr;
  });
  post("AddSynchronizeSignal", [this](const httplib::Request&, const TJSONValue& p) -> TJSONValue {
    const std::string terminal = p.contains("TERMINALID") ? JSONValueText(p["TERMINALID"]) : "";
    // A missing signal type becomes 0, which Signal ignores, and the reply is still RESULT 1. A
    // busy lease throws out of Signal and becomes a 400.
    const int kind = p.contains("SIGNAL_TYPEOF") ? std::stoi(JSONValueText(p["SIGNAL_TYPEOF"])) : 0;
    Signal(terminal, kind);
    return "{\"RESULT\":1}";
  });
}

}  // namespace bovaris::testing
