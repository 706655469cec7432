/*
 * Writes log entries into a SQLite table, one transaction for each, and puts an entry into a dated
 * text file when the database does not take it. Setup stores the settings, starts the idle timer,
 * opens the file, creates the table and deletes old rows; later writes reopen the file after the
 * timer has closed it. One recursive mutex guards the settings, the connection and the prepared
 * insert, because methods that hold it call others that lock it again. The timer flag, the
 * listeners and the text file each have a mutex of their own.
 */
#include "core/logging/log_writer.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/logging/log_json.h"
#include "core/logging/log_sqlite.h"
#include "core/logging/log_text.h"

namespace bovaris {

namespace {

// Keep in step with CreateTableSQL: TableFits looks for each of these names, and a name that the
// created table lacks would get the table dropped at every failed write.
const char* const kColumns[] = {
    "ID",         "IDGROUP",      "OPERATION_TYPEOF", "INFO_TYPEOF",        "INFO_MESSAGE",
    "DATA_EVENT", "PROGRAM_NAME", "PROGRAM_VERSION",  "PROGRAM_IDINSTANCE", "ISDELETED"};

// An existing table is left as it is, even with other columns; HandleWriteError deals with that
// case. AUTOINCREMENT keeps SQLite from reusing the ids of deleted rows, so ordering by ID stays
// the order of writing.
std::string CreateTableSQL(const std::string& table) {
  return "CREATE TABLE IF NOT EXISTS " + logdb::QuoteIdentifier(table) +
         " (\n"
         "ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "IDGROUP INTEGER,\n"
         "OPERATION_TYPEOF INTEGER NOT NULL,\n"
         "INFO_TYPEOF INTEGER NOT NULL,\n"
         "INFO_MESSAGE VARCHAR (1000),\n"
         "DATA_EVENT DATETIME NOT NULL,\n"
         "PROGRAM_NAME VARCHAR (50),\n"
         "PROGRAM_VERSION VARCHAR (20),\n"
         "PROGRAM_IDINSTANCE INTEGER,\n"
         "ISDELETED INTEGER\n"
         ")";
}

bool HasExtension(const std::string& name) { return std::filesystem::path(name).has_extension(); }

void ForceFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // An error counts only if the folder is still not there, since something else may have created
  // it in the meantime.
  if (ec && !std::filesystem::is_directory(folder))
    RaiseError("Cannot create the folder " + folder + ": " + ec.message());
}

enum class FileEncoding { Utf8, Utf16LE, Utf16BE };

// Tells the encoding by the byte order mark: FF FE is little-endian, FE FF big-endian. A file that
// is missing, empty or without such a mark counts as UTF-8, so a new file starts as plain UTF-8.
FileEncoding DetectEncoding(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char bom[3] = {0, 0, 0};
  in.read(reinterpret_cast<char*>(bom), 3);
  const auto got = in.gcount();
  if (got >= 2 && bom[0] == 0xFF && bom[1] == 0xFE) return FileEncoding::Utf16LE;
  if (got >= 2 && bom[0] == 0xFE && bom[1] == 0xFF) return FileEncoding::Utf16BE;
  return FileEncoding::Utf8;
}

// "A" becomes 41 00 in little-endian and 00 41 in big-endian. No mark is added, because the result
// is appended to a file that already begins with one.
std::string Encode(const std::string& text, FileEncoding encoding) {
  if (encoding == FileEncoding::Utf8) return text;
  std::string out;
  for (char16_t u : logtext::Utf8ToUtf16(text)) {
    const char lo = static_cast<char>(u & 0xFF);
    const char hi = static_cast<char>(u >> 8);
    if (encoding == FileEncoding::Utf16LE) {
      out += lo;
      out += hi;
    } else {
      out += hi;
      out += lo;
    }
  }
  return out;
}

}  // namespace

TLOG_COMPONENT::TLOG_COMPONENT() = default;

// The flag is set under the timer's mutex so that the timer thread cannot miss it between its test
// and its wait. The thread is joined before the connection is closed, so CheckIdle no longer runs
// by then.
TLOG_COMPONENT::~TLOG_COMPONENT() {
  {
    std::lock_guard<std::mutex> lock(fTimerMutex);
    fTimerStop = true;
  }
  fTimerWake.notify_all();
  if (internalTimer.joinable()) internalTimer.join();
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  CloseConnection();
}

std::string TLOG_COMPONENT::ROOT_FOLDER() const {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  return fROOT_FOLDER;
}

// The folder is created before the value is stored, so a path that cannot be made raises and
// leaves the old root in place. "/data" is stored as "/data/"; FULL_FOLDER relies on that slash.
void TLOG_COMPONENT::SetROOT_FOLDER(const std::string& value) {
  if (value.empty()) RaiseError("Invalid value ROOT_FOLDER!");
  std::string folder = value;
  if (folder.back() != '/') folder += '/';
  ForceFolder(folder);
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  fROOT_FOLDER = folder;
  fIsDirty = true;
}

std::string TLOG_COMPONENT::LOG_FOLDER() const {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  return fLOG_FOLDER;
}

void TLOG_COMPONENT::SetLOG_FOLDER(const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  fLOG_FOLDER = value;
  fIsDirty = true;
}

std::string TLOG_COMPONENT::TABLE_NAME() const {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  return fTABLE_NAME;
}

void TLOG_COMPONENT::SetTABLE_NAME(const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  fTABLE_NAME = UpperCase(value);
  // The prepared insert names the old table and has to be built anew.
  internalInsert.reset();
  fIsDirty = true;
}

std::string TLOG_COMPONENT::DB_DATABASE() const {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  return fDB_DATABASE;
}

void TLOG_COMPONENT::SetDB_DATABASE(const std::string& value) {
  if (value.empty()) RaiseError("Invalid value DB_DATABASE!");
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  // "log" becomes "log.DB", while "log.s3db" stays as it is.
  fDB_DATABASE = HasExtension(value) ? value : value + ".DB";
  fIsDirty = true;
}

std::string TLOG_COMPONENT::PROGRAM_NAME() const {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  return fPROGRAM_NAME;
}

void TLOG_COMPONENT::SetPROGRAM_NAME(const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  fPROGRAM_NAME = value;
}

std::string TLOG_COMPONENT::PROGRAM_VERSION() const {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  return fPROGRAM_VERSION;
}

void TLOG_COMPONENT::SetPROGRAM_VERSION(const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  fPROGRAM_VERSION = value;
}

// Replaces the single main handler; subscribers are kept apart. Waits while a notification is
// running.
void TLOG_COMPONENT::SetOnLogMessage(TOnLogMessage handler) {
  std::lock_guard<std::mutex> lock(fSubscribersSection);
  fOnLogMessage = std::move(handler);
}

// Checks only after a setting has changed. The flag is cleared after all three tests pass, so
// incomplete settings raise at each use until they are filled in. An empty LOG_FOLDER is allowed.
void TLOG_COMPONENT::CheckSettings() {
  if (!fIsDirty) return;
  if (fROOT_FOLDER.empty()) RaiseError("Empty ROOT_FOLDER!");
  if (fDB_DATABASE.empty()) RaiseError("Empty DB_DATABASE!");
  if (fTABLE_NAME.empty()) RaiseError("Empty TABLE_NAME!");
  fIsDirty = false;
}

// Root "/data/" with log folder "NorvaSoft/Logging" gives "/data/NorvaSoft/Logging/". The folder
// is ensured at each call, so one removed while the program runs is made again.
std::string TLOG_COMPONENT::FULL_FOLDER() {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  CheckSettings();
  std::string folder = fROOT_FOLDER;
  if (!fLOG_FOLDER.empty()) {
    folder += fLOG_FOLDER;
    if (folder.back() != '/') folder += '/';
  }
  ForceFolder(folder);
  return folder;
}

// The date in the name starts a new file with the first error of a day.
std::string TLOG_COMPONENT::ErrorFileName() {
  return FULL_FOLDER() + "error_log_" + logtext::DateStamp(Now()) + ".txt";
}

// All members are read before the lock is taken, so a read that raises changes nothing. The lock
// is then held across the setters, which lock it again, so that no other thread writes an entry
// with half of the new settings.
void TLOG_COMPONENT::Setup(const std::string& aINFO) {
  using namespace logjson;
  const std::string root = GetStringByKey(aINFO, kROOT_FOLDER, true);
  const std::string logFolder = GetStringByKey(aINFO, kLOG_FOLDER, true);
  const std::string database = GetStringByKey(aINFO, kDB_DATABASE, true);
  const std::string table = GetStringByKey(aINFO, kTABLE_NAME, true);
  const std::string programName = GetString(aINFO, "PROGRAM_NAME", true);
  const std::string programVersion = GetString(aINFO, "PROGRAM_VERSION", true);
  const auto instance = static_cast<int>(GetInteger(aINFO, "PROGRAM_IDINSTANCE", true));
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  SetROOT_FOLDER(root);
  SetLOG_FOLDER(logFolder);
  SetDB_DATABASE(database);
  SetTABLE_NAME(table);
  SetPROGRAM_NAME(programName);
  SetPROGRAM_VERSION(programVersion);
  SetPROGRAM_IDINSTANCE(instance);
  Setup();
}

void TLOG_COMPONENT::Setup() {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  if (!fIsInitialized) CreateComponents();
  // A new place takes effect at once: drop a connection to the previous file.
  if (internalConnection->IsOpen()) {
    CheckSettings();
    if (internalConnection->Path() != FULL_FOLDER() + fDB_DATABASE) CloseConnection();
  }
  // A file that cannot be opened does not raise here but leaves the connection closed, hence the
  // test below. Entries then go to the text file, and each later write tries to open again.
  SetConectionActive();
  if (internalConnection->IsOpen()) {
    // The table has to exist before old rows can be deleted from it.
    CheckAndCreateTable();
    DeleteObsoleteRecords();
  }
}

// Runs once: Setup tests fIsInitialized and SetConectionActive tests the connection, and both are
// set here. A second run would assign to a thread that is still joinable, which ends the process.
void TLOG_COMPONENT::CreateComponents() {
  internalConnection = std::make_unique<logdb::Connection>();
  {
    std::lock_guard<std::mutex> lock(fTimerMutex);
    fTimerStop = false;
  }
  internalTimer = std::thread([this] { TimerLoop(); });
  fIsInitialized = true;
}

// Looks for an idle connection every five seconds until told to stop. The timer's mutex is
// released during CheckIdle, so the destructor can set the flag meanwhile; the loop tests it again
// before waiting.
void TLOG_COMPONENT::TimerLoop() {
  std::unique_lock<std::mutex> lock(fTimerMutex);
  while (!fTimerStop) {
    fTimerWake.wait_for(lock, std::chrono::milliseconds(5000), [this] { return fTimerStop; });
    if (fTimerStop) break;
    lock.unlock();
    CheckIdle();
    lock.lock();
  }
}

void TLOG_COMPONENT::CheckIdle() {
  // A write in progress holds the lock: leave the connection alone then.
  std::unique_lock<std::recursive_mutex> lock(fMutex, std::try_to_lock);
  if (!lock.owns_lock() || !internalConnection || !internalConnection->IsOpen()) return;
  // The deadline moves with each use of the connection. Because of the five-second rounds, and
  // rounds skipped while the lock is taken, the closing can come somewhat after it: with an
  // interval of 60 seconds, normally between 60 and 65 seconds after the last use.
  if (std::chrono::steady_clock::now() >= nextShutDown) CloseConnection();
}

bool TLOG_COMPONENT::IsConnectionOpen() const {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  return internalConnection && internalConnection->IsOpen();
}

// Expects fMutex to be held. The prepared insert belongs to the connection and has to go first.
void TLOG_COMPONENT::CloseConnection() {
  internalInsert.reset();
  if (internalConnection) {
    internalConnection->RollbackQuietly();
    internalConnection->Close();
  }
}

// Expects fMutex to be held. Incomplete settings raise from CheckSettings, outside the try block,
// whereas a failed opening is caught, kept in fLastOpenError and written to the text file. Test
// IsOpen afterwards to learn the outcome.
void TLOG_COMPONENT::SetConectionActive() {
  if (!internalConnection) CreateComponents();
  if (!internalConnection->IsOpen()) {
    CheckSettings();
    CloseConnection();
    try {
      const std::string connectionInfo =
          logjson::SetStringByKey(logjson::SetIntegerByKey("", logjson::kDB_TYPEOF, 3), logjson::kDB_DATABASE,
                                  FULL_FOLDER() + fDB_DATABASE);
      internalConnection->Open(logjson::GetStringByKey(connectionInfo, logjson::kDB_DATABASE, true));
      fLastOpenError.clear();
    } catch (const std::exception& e) {
      CloseConnection();
      fLastOpenError = e.what();
      WriteTextError(std::string("SetConectionActive->") + e.what());
      return;
    }
  }
  // Reached also when the connection was open already, so each use puts off the idle closing.
  nextShutDown = std::chrono::steady_clock::now() + std::chrono::seconds(fShutDownInterval);
}

// A failure goes to the text file only; the next insert then fails as well and is handled in
// HandleWriteError.
void TLOG_COMPONENT::CheckAndCreateTable() {
  try {
    // Ends a transaction that may still be open, since SQLite refuses a Begin inside another one.
    internalConnection->RollbackQuietly();
    internalConnection->Begin();
    internalConnection->Execute(CreateTableSQL(fTABLE_NAME));
    internalConnection->Commit();
  } catch (const std::exception& e) {
    WriteTextError(std::string("CheckAndCreateTable->") + e.what());
    internalConnection->RollbackQuietly();
  }
}

// Compares texts, which works because the stored form runs from year to millisecond with fixed
// widths. With fKeepDays at 30 on 31 March the limit is 1 March, 00:00:00.000: a row of exactly
// that moment goes, one a millisecond later stays.
void TLOG_COMPONENT::DeleteObsoleteRecords() {
  try {
    internalConnection->RollbackQuietly();
    internalConnection->Begin();
    logdb::Statement st(*internalConnection, "DELETE FROM " + logdb::QuoteIdentifier(fTABLE_NAME) +
                                                 " WHERE DATA_EVENT <= :ADATA_EVENT");
    st.BindText(st.ParameterIndex(":ADATA_EVENT"), logtext::DataEventText(Today() - fKeepDays));
    st.Step();
    st.Finalize();
    internalConnection->Commit();
  } catch (const std::exception& e) {
    internalConnection->RollbackQuietly();
    WriteTextError(std::string("DeleteObsoleteRecords->") + e.what());
  }
}

// Extra columns do no harm; a missing one, or an empty column list, makes the table unfit.
bool TLOG_COMPONENT::TableFits() {
  const std::vector<std::string> columns = internalConnection->TableColumns(fTABLE_NAME);
  for (const char* needed : kColumns) {
    bool found = false;
    for (const auto& c : columns) found = found || SameText(c, needed);
    if (!found) return false;
  }
  return true;
}

// Copies the three program values under one lock, so they belong together even if another thread
// changes the settings before the row is written.
void TLOG_COMPONENT::WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, int aIDGROUP,
                              const std::string& message) {
  std::string name, version;
  int instance;
  {
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    name = fPROGRAM_NAME;
    version = fPROGRAM_VERSION;
    instance = fPROGRAM_IDINSTANCE;
  }
  WriteLog(operationTYPEOF, infoTYPEOF, aIDGROUP, message, instance, version, name);
}

void TLOG_COMPONENT::WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF,
                              const std::string& message) {
  WriteLog(operationTYPEOF, infoTYPEOF, 0, message);
}

// Stores the entry in the database or, failing that, in the text file, and then tells the
// listeners in both cases. They are not told if the text file fails too, because that error leaves
// the method.
void TLOG_COMPONENT::WriteLog(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF, int aIDGROUP,
                              const std::string& message, int aPROGRAM_IDINSTANCE,
                              const std::string& aPROGRAM_VERSION, const std::string& aPROGRAM_NAME) {
  {
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    SetConectionActive();
    if (internalConnection->IsOpen()) {
      try {
        internalConnection->RollbackQuietly();
        internalConnection->Begin();
        // Prepared once and reused until the connection closes, the table name changes or a write
        // fails. ID is left out because SQLite assigns it, and ISDELETED stays null.
        if (!internalInsert)
          internalInsert = std::make_unique<logdb::Statement>(
              *internalConnection, "INSERT INTO " + logdb::QuoteIdentifier(fTABLE_NAME) +
                                       " (IDGROUP, OPERATION_TYPEOF, INFO_TYPEOF, INFO_MESSAGE, DATA_EVENT,"
                                       " PROGRAM_NAME, PROGRAM_VERSION, PROGRAM_IDINSTANCE)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        logdb::Statement& st = *internalInsert;
        // SQLite takes new values only on a statement that has been reset.
        st.Reset();
        st.BindInt64(1, aIDGROUP);
        st.BindInt64(2, operationTYPEOF);
        st.BindInt64(3, static_cast<int>(infoTYPEOF));
        st.BindText(4, message);
        // The time of writing, not of the call: an entry that waited in the queue of
        // TTHREAD_LOGGING gets the later time.
        st.BindText(5, logtext::DataEventText(Now()));
        st.BindText(6, aPROGRAM_NAME);
        st.BindText(7, aPROGRAM_VERSION);
        st.BindInt64(8, aPROGRAM_IDINSTANCE);
        st.Step();
        st.Reset();
        internalConnection->Commit();
      } catch (const std::exception& e) {
        // The insert is reset before the rollback, so that it is no longer running when its
        // transaction ends.
        if (internalInsert) internalInsert->Reset();
        internalConnection->RollbackQuietly();
        HandleWriteError(operationTYPEOF, infoTYPEOF, message, e.what());
      }
    } else {
      // The file cannot be opened: keep the entry itself in the text file.
      HandleWriteError(operationTYPEOF, infoTYPEOF, message, fLastOpenError);
    }
  }
  // Called after the lock is released, so a slow handler does not keep other threads from writing.
  NotifyListeners(operationTYPEOF, infoTYPEOF, message, aPROGRAM_NAME, aPROGRAM_VERSION, aPROGRAM_IDINSTANCE,
                  aIDGROUP);
}

// Expects fMutex to be held. The entry is not tried again in the database, even after the table
// has been rebuilt; it is kept in the text file together with the reason.
void TLOG_COMPONENT::HandleWriteError(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF,
                                      const std::string& message, const std::string& exceptionText) {
  // Only a missing table or a table that lacks a column is re-created.
  if (internalConnection->IsOpen()) {
    bool fits = true;
    try {
      fits = TableFits();
    } catch (const std::exception&) {
      fits = true;  // the check itself failed: the table is not known to be wrong
    }
    if (!fits) {
      internalInsert.reset();
      // DROP fails when the table does not exist; that error is ignored, because Setup creates the
      // table either way. An existing table loses its rows here.
      try {
        internalConnection->RollbackQuietly();
        internalConnection->Execute("DROP TABLE " + logdb::QuoteIdentifier(fTABLE_NAME));
      } catch (const std::exception&) {
      }
      Setup();
    }
  }
  internalInsert.reset();
  const std::string separator = "----------------------";
  std::string block = "WriteLog->";
  block += separator + "\n";
  block += "OPERATION_TYPEOF=" + std::to_string(operationTYPEOF) + "\n";
  block += "INFO_TYPEOF=" + std::to_string(static_cast<int>(infoTYPEOF)) + "\n";
  block += "INFO_MESSAGE=" + message + "\n";
  block += "DATA_EVENT=" + logtext::DisplayDateTimeText(Now()) + "\n";
  block += "PROGRAM_NAME=" + fPROGRAM_NAME + "\n";
  block += "PROGRAM_VERSION=" + fPROGRAM_VERSION + "\n";
  block += "EXCEPTION=" + exceptionText + "\n";
  block += separator;
  WriteTextError(block);
}

// Calls the main handler first, then the subscribers in the order they were added. The mutex is
// held meanwhile and is not recursive, so a handler must not add, remove or replace handlers. An
// exception from one skips those after it and reaches the caller of WriteLog.
void TLOG_COMPONENT::NotifyListeners(TOPERATION_TYPEOF operationTYPEOF, TLOG_TYPEOF infoTYPEOF,
                                     const std::string& message, const std::string& aPROGRAM_NAME,
                                     const std::string& aPROGRAM_VERSION, int aPROGRAM_IDINSTANCE,
                                     int aIDGROUP) {
  std::lock_guard<std::mutex> lock(fSubscribersSection);
  if (fOnLogMessage)
    fOnLogMessage(operationTYPEOF, infoTYPEOF, message, aPROGRAM_NAME, aPROGRAM_VERSION, aPROGRAM_IDINSTANCE,
                  aIDGROUP);
  for (const auto& [id, handler] : fOnLogMessageSubscribers)
    handler(operationTYPEOF, infoTYPEOF, message, aPROGRAM_NAME, aPROGRAM_VERSION, aPROGRAM_IDINSTANCE,
            aIDGROUP);
}

void TLOG_COMPONENT::WriteTextError(const std::string& message) {
  // Has to come before the lock below: it takes fMutex, and WriteLog reaches this method with
  // fMutex already held. Taken the other way round, two threads could block each other.
  const std::string path = ErrorFileName();
  std::lock_guard<std::mutex> lock(fErrorFileSection);
  // Found out before appending, so that new text matches what the file already holds.
  const FileEncoding encoding = DetectEncoding(path);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) RaiseError("Cannot open the file " + path);
  out << Encode(message + "\r\n", encoding);
  // Pushes the text out now, so that the test below also sees a failed write.
  out.flush();
  if (!out) RaiseError("Cannot write the file " + path);
}

// Gives the highest group plus one: 8 after 7, and 1 for an empty table. The number is not
// reserved, so two calls with no write between them give the same one. A failure is logged to the
// text file and gives 0, the group of entries written without one.
int TLOG_COMPONENT::GetNextIDGROUP() {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  try {
    SetConectionActive();
    internalConnection->RollbackQuietly();
    internalConnection->Begin();
    int result = 1;
    {
      logdb::Statement st(*internalConnection, "SELECT * FROM " + logdb::QuoteIdentifier(fTABLE_NAME) +
                                                   " ORDER BY IDGROUP DESC LIMIT 1");
      const int column = st.ColumnIndex("IDGROUP");
      if (st.Step()) result = static_cast<int>((column >= 0 ? st.ColumnInt64(column) : 0) + 1);
    }
    // Nothing was changed, so the transaction is dropped once the inner block has ended its
    // statement.
    internalConnection->RollbackQuietly();
    return result;
  } catch (const std::exception& e) {
    if (internalConnection) internalConnection->RollbackQuietly();
    HandleWriteError(1, TLOG_TYPEOF::eError, std::string("Exceptie in functia GetNextIDGROUP\r\n") + e.what(),
                     e.what());
    return 0;
  }
}

// Ids count up and are not handed out again, so an old id cannot remove a later subscriber.
int TLOG_COMPONENT::AddOnLogMessageSubscriber(TOnLogMessage handler) {
  std::lock_guard<std::mutex> lock(fSubscribersSection);
  const int id = fNextSubscriberId++;
  fOnLogMessageSubscribers.emplace_back(id, std::move(handler));
  return id;
}

// An unknown id does nothing. The lock waits for a running notification, so the removed handler is
// not called after this returns.
void TLOG_COMPONENT::RemoveOnLogMessageSubscriber(int subscriberId) {
  std::lock_guard<std::mutex> lock(fSubscribersSection);
  std::erase_if(fOnLogMessageSubscribers, [subscriberId](const auto& s) { return s.first == subscriberId; });
}

}  // namespace bovaris
