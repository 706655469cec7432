/*
 * Reads a log's SQLite file for display and can empty its table. Setup stores the places; each
 * query then opens the file if it is closed, and a failure to open is first stored as text and
 * then raised by RequireOpen. OPEN_REFRESH_LOG copies the filtered rows into memory and leaves the
 * connection open, as DELETE_LOG does, while FillLog and the group lookups close it again, also
 * when they fail.
 */
#include "core/logging/log_viewer_helper.h"

#include <filesystem>
#include <system_error>

#include "core/logging/log_json.h"
#include "core/logging/log_sqlite.h"
#include "core/logging/log_types.h"

namespace bovaris {

// The first match wins. The calculated INFO_TYPEOF_STRING is stored last, behind the table's own
// columns.
int TLogRowSet::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fFields.size(); ++i)
    if (SameText(fFields[i], name)) return static_cast<int>(i);
  return -1;
}

// The field is looked up before the row, so an unknown field gives null even with a bad row
// number. A negative row turns into a huge index and is refused by at().
TVariant TLogRowSet::Value(int row, std::string_view field) const {
  const int index = FieldIndex(field);
  if (index < 0) return TVariant();
  return Row(row).at(static_cast<std::size_t>(index));
}

TLOG_VIEWER_HELPER::TLOG_VIEWER_HELPER() : internalConnection(std::make_unique<logdb::Connection>()) {}

TLOG_VIEWER_HELPER::~TLOG_VIEWER_HELPER() { CloseConnection(); }

// All four values are read before the first field changes, so a read that raises leaves the
// previous settings whole.
void TLOG_VIEWER_HELPER::Setup(const std::string& aINFO) {
  using namespace logjson;
  std::string root = GetStringByKey(aINFO, kROOT_FOLDER, true);
  std::string logFolder = GetStringByKey(aINFO, kLOG_FOLDER, true);
  std::string database = GetStringByKey(aINFO, kDB_DATABASE, true);
  std::string table = GetStringByKey(aINFO, kTABLE_NAME, true);
  fROOT_FOLDER = std::move(root);
  fLOG_FOLDER = std::move(logFolder);
  fDB_DATABASE = std::move(database);
  fTABLE_NAME = std::move(table);
  // SetConectionActive does nothing while a connection is open, so without this the next query
  // would still read the previous file.
  CloseConnection();
}

// Root "/data" with log folder "NorvaSoft/Logging" gives "/data/NorvaSoft/Logging/".
std::string TLOG_VIEWER_HELPER::FULL_FOLDER() const {
  if (fROOT_FOLDER.empty()) RaiseError("Invalid root folder in class TLOG_VIEWER_HELPER!");
  std::string folder = fROOT_FOLDER;
  if (!fLOG_FOLDER.empty()) {
    if (folder.back() != '/') folder += '/';
    folder += fLOG_FOLDER;
    if (folder.back() != '/') folder += '/';
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

bool TLOG_VIEWER_HELPER::IsConnectionOpen() const { return internalConnection->IsOpen(); }

// Also runs when nothing is open, as in the first Setup, so both calls have to accept a closed
// connection.
void TLOG_VIEWER_HELPER::CloseConnection() {
  internalConnection->RollbackQuietly();
  internalConnection->Close();
}

// Does not raise when opening fails, not even for an empty root folder: the text goes to
// fLAST_ERROR. Call RequireOpen right after it, before using the connection.
void TLOG_VIEWER_HELPER::SetConectionActive() {
  if (internalConnection->IsOpen()) return;
  try {
    const std::string connectionInfo =
        logjson::SetStringByKey(logjson::SetIntegerByKey("", logjson::kDB_TYPEOF, 3), logjson::kDB_DATABASE,
                                FULL_FOLDER() + fDB_DATABASE);
    internalConnection->Open(logjson::GetStringByKey(connectionInfo, logjson::kDB_DATABASE, true));
  } catch (const std::exception& e) {
    fLAST_ERROR = std::string("SetConectionActive->") + e.what();
  }
}

void TLOG_VIEWER_HELPER::RequireOpen() {
  if (!internalConnection->IsOpen())
    RaiseError(fLAST_ERROR.empty() ? std::string("Connection is closed") : fLAST_ERROR);
}

// " disk  full " gives "disk" and "full". Only the blank separates; a tab stays part of its word.
std::vector<std::string> SplitFilterWords(const std::string& aTEXT_FILTER) {
  std::vector<std::string> words;
  std::string current;
  for (char c : aTEXT_FILTER) {
    if (c == ' ') {
      if (!current.empty()) words.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // collected.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

// The word 50%_a becomes %50\%\_a%. Unescaped, "%" would match any run of characters and "_" any
// single one.
std::string LikeTermForWord(const std::string& word) {
  std::string term = "%";
  for (char c : word) {
    if (c == '\\')
      term += "\\\\";
    else if (c == '%' || c == '_')
      (term += '\\') += c;
    else
      term += c;
  }
  term += '%';
  return term;
}

namespace {

// The kind list rebuilt from its numbers, so that nothing else reaches the SQL.
std::string NormaliseKindList(const std::string& includeTYPE) {
  std::string result;
  std::size_t start = 0;
  // "<=" gives an empty list, and a list ending in a comma, one last empty token. That token
  // reaches the end of the text and is accepted, so "1,2," gives "1, 2".
  while (start <= includeTYPE.size()) {
    std::size_t end = includeTYPE.find(',', start);
    if (end == std::string::npos) end = includeTYPE.size();
    const std::string token = Trim(std::string_view(includeTYPE).substr(start, end - start));
    if (!token.empty()) {
      std::int64_t value = 0;
      if (!TryStrToInt64(token, value)) RaiseError("Invalid log kind list: " + includeTYPE);
      if (!result.empty()) result += ", ";
      result += std::to_string(value);
    } else if (end < includeTYPE.size()) {
      // An empty token with a comma after it, as in "1,,2", is refused.
      RaiseError("Invalid log kind list: " + includeTYPE);
    }
    start = end + 1;
  }
  return result;
}

}  // namespace

// A bad kind list raises before anything changes. After that the old rows go first, so a failed
// opening leaves an empty, inactive set, and an error while reading leaves it inactive too.
void TLOG_VIEWER_HELPER::OPEN_REFRESH_LOG(const std::string& includeTYPE, const std::string& aTEXT_FILTER) {
  const std::string kinds = NormaliseKindList(includeTYPE);
  const std::vector<std::string> words = SplitFilterWords(aTEXT_FILTER);
  SetConectionActive();
  internalDATASET.fRows.clear();
  internalDATASET.fActive = false;
  RequireOpen();

  // The kinds are plain numbers by now and can stand in the SQL itself, while the filter words are
  // bound as :TERM0, :TERM1 and so on. SQLite accepts an empty IN () and matches no row with it.
  std::string sql = "SELECT * FROM " + logdb::QuoteIdentifier(fTABLE_NAME) + "\nWHERE ID IS NOT NULL\n" +
                    "AND INFO_TYPEOF IN (" + kinds + ")\n";
  for (std::size_t i = 0; i < words.size(); ++i)
    sql += "AND INFO_MESSAGE LIKE :TERM" + std::to_string(i) + " ESCAPE '\\'\n";
  sql += "ORDER BY ID";

  logdb::Statement st(*internalConnection, sql);
  for (std::size_t i = 0; i < words.size(); ++i)
    st.BindText(st.ParameterIndex(":TERM" + std::to_string(i)), LikeTermForWord(words[i]));

  const int columns = st.ColumnCount();
  // The field names are kept between refreshes. The + 1 counts the calculated column: a table of
  // ten columns has eleven fields.
  if (!fIsFieldsCreated || internalDATASET.fFields.size() != static_cast<std::size_t>(columns) + 1) {
    internalDATASET.fFields.clear();
    for (int i = 0; i < columns; ++i) internalDATASET.fFields.push_back(st.ColumnName(i));
    internalDATASET.fFields.push_back("INFO_TYPEOF_STRING");
    fIsFieldsCreated = true;
  }
  const int kindColumn = st.ColumnIndex("INFO_TYPEOF");
  while (st.Step()) {
    std::vector<TVariant> row;
    row.reserve(static_cast<std::size_t>(columns) + 1);
    for (int i = 0; i < columns; ++i) row.push_back(st.ColumnValue(i));
    // Appended last, to line up with the last field name. Kind 3 gives "Warning"; a null or
    // unknown kind gives an empty text.
    row.emplace_back(kindColumn >= 0 && !st.ColumnIsNull(kindColumn)
                         ? GetLOG_TYPEOFName(static_cast<int>(st.ColumnInt64(kindColumn)))
                         : std::string());
    internalDATASET.fRows.push_back(std::move(row));
  }
  internalDATASET.fActive = true;
}

// The lines are cleared first; if reading fails midway, those read so far stay in workLines while
// the error goes on to the caller.
void TLOG_VIEWER_HELPER::FillLog(std::vector<std::string>& workLines, int aIDGROUP) {
  workLines.clear();
  try {
    SetConectionActive();
    RequireOpen();
    logdb::Statement st(*internalConnection, "SELECT * FROM " + logdb::QuoteIdentifier(fTABLE_NAME) +
                                                 " WHERE IDGROUP = " + std::to_string(aIDGROUP) +
                                                 " ORDER BY ID");
    const int messageColumn = st.ColumnIndex("INFO_MESSAGE");
    while (st.Step()) workLines.push_back(messageColumn >= 0 ? st.ColumnText(messageColumn) : std::string());
  } catch (...) {
    CloseConnection();
    throw;
  }
  // The statement ended with the try block, so it is gone before its connection closes.
  CloseConnection();
}

// The SQL has to select IDGROUP. No row gives 0, which callers read as "no such group". The
// transaction only reads, so it is rolled back, after the inner block has ended the statement.
int TLOG_VIEWER_HELPER::ReadIDGROUP(const std::string& sql) {
  int result = 0;
  try {
    SetConectionActive();
    RequireOpen();
    internalConnection->Begin();
    {
      logdb::Statement st(*internalConnection, sql);
      const int column = st.ColumnIndex("IDGROUP");
      if (st.Step() && column >= 0) result = static_cast<int>(st.ColumnInt64(column));
    }
    internalConnection->RollbackQuietly();
  } catch (...) {
    CloseConnection();
    throw;
  }
  CloseConnection();
  return result;
}

int TLOG_VIEWER_HELPER::GetLAST_IDGROUP() {
  return ReadIDGROUP("SELECT * FROM " + logdb::QuoteIdentifier(fTABLE_NAME) +
                     " ORDER BY IDGROUP DESC LIMIT 1");
}

// With groups 3, 5 and 9, the next after 5 is 9, and after 9 it is 0.
int TLOG_VIEWER_HELPER::GetNEXT_IDGROUP(int aIDGROUP) {
  return ReadIDGROUP("SELECT * FROM " + logdb::QuoteIdentifier(fTABLE_NAME) + " WHERE IDGROUP > " +
                     std::to_string(aIDGROUP) + " ORDER BY IDGROUP ASC LIMIT 1");
}

// With groups 3, 5 and 9, the one before 5 is 3, and before 3 it is 0.
int TLOG_VIEWER_HELPER::GetPREV_IDGROUP(int aIDGROUP) {
  return ReadIDGROUP("SELECT * FROM " + logdb::QuoteIdentifier(fTABLE_NAME) + " WHERE IDGROUP < " +
                     std::to_string(aIDGROUP) + " ORDER BY IDGROUP DESC LIMIT 1");
}

// Returns true or raises. Rows already loaded in the row set stay there until the next refresh.
bool TLOG_VIEWER_HELPER::DELETE_LOG() {
  // Opens the chosen log's file itself (Setup closed the previous one), so a
  // change of log without a reload still empties the chosen log.
  SetConectionActive();
  RequireOpen();
  try {
    // SQLite does not nest transactions, so one still open has to end before Begin.
    internalConnection->RollbackQuietly();
    internalConnection->Begin();
    internalConnection->Execute("DELETE FROM " + logdb::QuoteIdentifier(fTABLE_NAME));
    internalConnection->Commit();
  } catch (...) {
    internalConnection->RollbackQuietly();
    throw;
  }
  return true;
}

}  // namespace bovaris
