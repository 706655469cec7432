/*
 * Keeps an operation log in a table of a local SQLite file and sends an entry whose insert fails
 * to a dated text file. Writing, reading and setup first pass through SetConectionActiveLocked,
 * which opens the file on demand and moves the idle deadline; a timer thread closes the connection
 * once that deadline has passed. fLock guards the connection, the deadline and the table name, and
 * is recursive because locked methods call each other. fTimerLock covers just the timer's period
 * and stop flag.
 */
#include "core/logging/syncronize_log.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/logging/log_text.h"
#include "core/text/core_functions.h"

namespace bovaris {

namespace {

// IF NOT EXISTS leaves a present table as it is, so a table lacking a column stays that way until
// WriteLog drops it. AUTOINCREMENT keeps IDs from being reused after old rows are deleted.
std::string CreateTableSQL(const std::string& table) {
  return "CREATE TABLE IF NOT EXISTS " + table +
         " (\n"
         "ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "IDINSTANCE INTEGER NOT NULL,\n"
         "TYPEOF INTEGER NOT NULL,\n"
         "DATA_EVENT DATETIME NOT NULL,\n"
         "FIRST_MESSAGE VARCHAR (200),\n"
         "SECOND_MESSAGE VARCHAR (1000),\n"
         "PROGRAM_NAME VARCHAR (50),\n"
         "PROGRAM_VERSION VARCHAR (20),\n"
         "ISDELETED INTEGER\n"
         ");";
}

// SQL parameters cannot stand for a table name, so names are joined into the statement text and
// must pass this check first; an empty name fails.
bool IsIdentifier(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// SQLite's own wording for a missing table ("no such table: X") and a
// missing column ("table X has no column named Y"): the only errors that the
// table is recreated for.
bool IsMissingTableOrColumn(const std::string& aError) {
  const std::string upper = UpperCase(aError);
  return upper.find("NO SUCH TABLE") != std::string::npos || upper.find("NO COLUMN NAMED") != std::string::npos;
}

// "yyyy-mm-dd hh:nn:ss.zzz" as stored -> "yyyy.mm.dd hh:nn:ss"; "" for day 0.
std::string IntervalDateText(const std::string& aStored) {
  // Zero-padded text sorts like the dates it holds, so a plain compare finds day 0 and earlier.
  // The length check comes first and keeps positions 4 and 7 valid: "2024-03-05 10:20:30.123"
  // becomes "2024.03.05 10:20:30".
  if (aStored.size() < 19 || aStored.compare(0, 19, "1899-12-30 00:00:00") <= 0) return std::string();
  std::string text = aStored.substr(0, 19);
  text[4] = '.';
  text[7] = '.';
  return text;
}

}  // namespace

TSyncronizeLogSQLITE::TSyncronizeLogSQLITE() { fTimer = std::thread([this] { TimerLoop(); }); }

TSyncronizeLogSQLITE::~TSyncronizeLogSQLITE() {
  {
    std::lock_guard<std::mutex> guard(fTimerLock);
    fStopping = true;
  }
  fTimerWake.notify_all();
  // The thread uses fConnection and fLock, so it must have ended before the connection is closed
  // and the members go.
  fTimer.join();
  CloseConection();
}

void TSyncronizeLogSQLITE::TimerLoop() {
  std::unique_lock<std::mutex> guard(fTimerLock);
  while (!fStopping) {
    // There is no predicate: a time-out, a notify or a spurious wake-up leads to an idle check,
    // which compares the clock itself. A stop set during that check is caught by the loop
    // condition.
    fTimerWake.wait_for(guard, std::chrono::milliseconds(fTimerIntervalMs));
    if (fStopping) break;
    // Released so that a check waiting for fLock behind a long write does not block the
    // destructor's stop request or SetTimerInterval.
    guard.unlock();
    InternalTimerConnection();
    guard.lock();
  }
}

void TSyncronizeLogSQLITE::SetTimerInterval(int aMilliseconds) {
  {
    std::lock_guard<std::mutex> guard(fTimerLock);
    fTimerIntervalMs = aMilliseconds;
  }
  fTimerWake.notify_all();
}

std::string TSyncronizeLogSQLITE::LogTableName() const {
  std::lock_guard<std::recursive_mutex> guard(fLock);
  return fLogTableName;
}

void TSyncronizeLogSQLITE::SetLogTableName(const std::string& aName) {
  std::lock_guard<std::recursive_mutex> guard(fLock);
  fLogTableName = UpperCase(aName);
}

// A client ID of 7 selects table CLIENT_7. Under logGeneral the ID is stored and the table name
// stays as set.
void TSyncronizeLogSQLITE::SetIDCLIENT(int aValue) {
  fIDCLIENT = aValue;
  if (LogTypeOf == logClientInfo) SetLogTableName(FormatMsg("CLIENT_%D", {std::to_string(fIDCLIENT)}));
}

void TSyncronizeLogSQLITE::SetLogTypeOf(TLogTypeOf aValue) {
  LogTypeOf = aValue;
  if (LogTypeOf == logClientInfo) SetLogTableName(FormatMsg("CLIENT_%D", {std::to_string(fIDCLIENT)}));
}

std::string TSyncronizeLogSQLITE::GetSQLITE_DatabaseFullPath() const {
  try {
    const std::string folder = GetDataRootFolder() + LogFolder + "/LogDatabase/";
    std::filesystem::create_directories(folder);
    return folder + LogDatabaseName;
  } catch (...) {
    return std::string();
  }
}

std::string TSyncronizeLogSQLITE::FallbackFileName() const {
  const std::string path = GetSQLITE_DatabaseFullPath();
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const TDateTimeParts p = DecodeDateTime(Now());
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", p.year, p.month, p.day);
  // LogTableName takes fLock again when WriteLog is the caller, which the recursive mutex allows.
  // 5 March 2024 gives the date part 20240305.
  return folder + "/" + FormatMsg("%S_%S.txt", {LogTableName(), date});
}

bool TSyncronizeLogSQLITE::IsConnected() const {
  std::lock_guard<std::recursive_mutex> guard(fLock);
  return fConnection.IsOpen();
}

void TSyncronizeLogSQLITE::SetConectionActive() {
  std::lock_guard<std::recursive_mutex> guard(fLock);
  SetConectionActiveLocked();
}

// The caller holds fLock. A failure to open is not thrown, so callers test IsOpen afterwards.
void TSyncronizeLogSQLITE::SetConectionActiveLocked() {
  if (!fConnection.IsOpen()) {
    fConnection.Close();
    const std::string path = GetSQLITE_DatabaseFullPath();
    if (path.empty()) return;
    try {
      fConnection.Open(path);  // write-ahead journal, busy time-out 30000 ms
    } catch (...) {
      fConnection.Close();
      return;
    }
  }
  // Moved also when the connection was already open. TDateTime counts days, so 60 seconds add 60 /
  // 86400, about 0.0007.
  fNextShutDown = Now() + ShutDownInterval / 86400.0;
}

void TSyncronizeLogSQLITE::CloseConection() {
  std::lock_guard<std::recursive_mutex> guard(fLock);
  fConnection.Close();
}

void TSyncronizeLogSQLITE::InternalTimerConnection() {
  std::lock_guard<std::recursive_mutex> guard(fLock);
  if (fConnection.IsOpen() && Now() >= fNextShutDown) fConnection.Close();
}

void TSyncronizeLogSQLITE::Setup() {
  std::lock_guard<std::recursive_mutex> guard(fLock);
  SetupLocked();
}

void TSyncronizeLogSQLITE::SetupLocked() {
  SetConectionActiveLocked();
  if (!fConnection.IsOpen()) return;
  // The table name goes into statements: only plain identifiers are accepted.
  if (!IsIdentifier(fLogTableName)) return;
  try {
    // Creation and clean-up share one transaction, so a failed delete also undoes a table created
    // just before.
    fConnection.Begin();
    fConnection.Execute(CreateTableSQL(fLogTableName));
    logdb::Statement del(fConnection, "DELETE FROM " + fLogTableName + " WHERE DATA_EVENT <= :ADATA_EVENT");
    // Today() is midnight: on 31 March with LogKeepDays 30, entries up to 1 March 00:00 go.
    del.BindText(1, logtext::DataEventText(Today() - LogKeepDays));
    del.Step();
    del.Finalize();
    fConnection.Commit();
  } catch (...) {
    fConnection.RollbackQuietly();
  }
}

void TSyncronizeLogSQLITE::WriteLog(int aTypeOf, const std::string& aFirstMessage) {
  WriteLog(aTypeOf, aFirstMessage, std::string());
}

void TSyncronizeLogSQLITE::WriteLog(int aTypeOf, const std::string& aFirstMessage,
                                    const std::string& aSecondMessage) {
  std::lock_guard<std::recursive_mutex> guard(fLock);
  SetConectionActiveLocked();
  if (!fConnection.IsOpen()) return;
  if (aTypeOf == 5 && !IsLogDebug) return;
  const int kind = aTypeOf == 5 ? 2 : aTypeOf;
  std::string error;
  try {
    if (!IsIdentifier(fLogTableName)) RaiseError("Invalid log table name " + fLogTableName);
    fConnection.Begin();
    logdb::Statement ins(
        fConnection, "INSERT INTO " + fLogTableName +
                         " (IDINSTANCE, TYPEOF, DATA_EVENT, FIRST_MESSAGE, SECOND_MESSAGE, PROGRAM_NAME, "
                         "PROGRAM_VERSION, ISDELETED)\n"
                         "VALUES (:IDINSTANCE, :TYPEOF, :DATA_EVENT, :FIRST_MESSAGE, :SECOND_MESSAGE, "
                         ":PROGRAM_NAME, :PROGRAM_VERSION, 0)");
    // SQLite numbers the named parameters by first appearance, so these indexes must follow the
    // order in the VALUES list.
    ins.BindInt64(1, IDINSTANCE);
    ins.BindInt64(2, kind);
    ins.BindText(3, logtext::DataEventText(Now()));
    ins.BindText(4, aFirstMessage);
    ins.BindText(5, aSecondMessage);
    ins.BindText(6, ProgramName);
    ins.BindText(7, ProgramVersion);
    ins.Step();
    ins.Finalize();
    fConnection.Commit();
    return;
  } catch (const std::exception& e) {
    fConnection.RollbackQuietly();
    error = e.what();
  }
  if (IsMissingTableOrColumn(error)) {
    try {
      fConnection.Begin();
      // Needed for a missing column, because CREATE TABLE IF NOT EXISTS would keep the old table;
      // its rows are lost with it. For a missing table the DROP fails, is swallowed, and
      // SetupLocked still creates the table.
      fConnection.Execute("DROP TABLE " + fLogTableName);
      fConnection.Commit();
    } catch (...) {
      fConnection.RollbackQuietly();
    }
    SetupLocked();
  }
  // The insert is not tried again: after a rebuild this entry goes to the text file, and later
  // ones can use the new table.
  WriteFallback(aFirstMessage, aSecondMessage, error);
}

std::string TSyncronizeLogSQLITE::GetSQLITE_LOG_BYINTERVAL(TDateTime aBegin, TDateTime aEnd, int aFirstID,
                                                           int& aLastID) {
  std::lock_guard<std::recursive_mutex> guard(fLock);
  try {
    SetConectionActiveLocked();
    if (!fConnection.IsOpen()) RaiseError("unable to open database file " + GetSQLITE_DatabaseFullPath());
    if (!IsIdentifier(fLogTableName)) RaiseError("Invalid log table name " + fLogTableName);
    logdb::Statement q(fConnection, "SELECT * FROM " + fLogTableName +
                                        " \nWHERE DATA_EVENT >= :ADATABEGIN\nAND DATA_EVENT <= :ADATAEND\n"
                                        "AND ID >= :ALASTID");
    q.BindText(1, logtext::DataEventText(aBegin));
    q.BindText(2, logtext::DataEventText(aEnd));
    q.BindInt64(3, aFirstID);
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    // Columns are looked up by name, so one that the table lacks gives an empty text, or 0 in the
    // integer variant, instead of an error.
    auto text = [&q](const char* aName) {
      const int i = q.ColumnIndex(aName);
      return i < 0 ? std::string() : q.ColumnText(i);
    };
    auto integer = [&q](const char* aName) {
      const int i = q.ColumnIndex(aName);
      return i < 0 ? std::int64_t{0} : q.ColumnInt64(i);
    };
    while (q.Step()) {
      nlohmann::ordered_json item;
      item["ID"] = integer("ID");
      item["IDINSTANCE"] = integer("IDINSTANCE");
      item["TYPEOF"] = integer("TYPEOF");
      item["DATA_EVENT"] = IntervalDateText(text("DATA_EVENT"));
      item["FIRST_MESSAGE"] = text("FIRST_MESSAGE");
      item["SECOND_MESSAGE"] = text("SECOND_MESSAGE");
      item["PROGRAM_NAME"] = text("PROGRAM_NAME");
      item["PROGRAM_VERSION"] = text("PROGRAM_VERSION");
      aLastID = static_cast<int>(integer("ID"));
      items.push_back(std::move(item));
    }
    nlohmann::ordered_json result;
    result["ITEMS"] = std::move(items);
    // Compact output; the replace handler swaps bytes that are not valid UTF-8 for U+FFFD, where
    // the default handler would throw on a stored message.
    return result.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  } catch (const std::exception& e) {
    RaiseError(std::string("S-au produs erori in preluarea log-ului din baza de date SQLITE!") + "\r\n" +
               e.what());
  }
}

void TSyncronizeLogSQLITE::WriteFallback(const std::string& aFirstMessage, const std::string& aSecondMessage,
                                         const std::string& aError) const {
  // Swallows everything, because WriteLog calls this as its last step and must not raise.
  try {
    std::ofstream out(FallbackFileName(), std::ios::app);
    if (!out) return;
    out << "----------------------------------------------------\n"
        << "IDINSTANCE=" << IDINSTANCE << "\n"
        << "DataEvent=" << logtext::DisplayDateTimeText(Now()) << "\n"
        << "First Message=" << aFirstMessage << "\n"
        << "Second Message=" << aSecondMessage << "\n"
        << "ProgramName=" << ProgramName << "\n"
        << "ProgramVersion=" << ProgramVersion << "\n"
        << "Exception Message=" << aError << "\n"
        << "----------------------------------------------------\n";
  } catch (...) {
  }
}

}  // namespace bovaris
