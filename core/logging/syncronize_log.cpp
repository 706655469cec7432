#include "core/logging/syncronize_log.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/logging/log_sqlite.h"
#include "core/logging/log_text.h"
#include "core/text/core_functions.h"

namespace bovaris {

namespace {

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

bool IsIdentifier(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

}  // namespace

void TSyncronizeLogSQLITE::SetLogTableName(const std::string& aName) { fLogTableName = UpperCase(aName); }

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
  return folder + "/" + FormatMsg("%S_%S.txt", {fLogTableName, date});
}

void TSyncronizeLogSQLITE::Setup() {
  // The table name goes into statements: only plain identifiers are accepted.
  if (!IsIdentifier(fLogTableName)) return;
  const std::string path = GetSQLITE_DatabaseFullPath();
  if (path.empty()) return;
  logdb::Connection db;
  try {
    db.Open(path);
    db.Begin();
    db.Execute(CreateTableSQL(fLogTableName));
    logdb::Statement del(db, "DELETE FROM " + fLogTableName + " WHERE DATA_EVENT <= :ADATA_EVENT");
    del.BindText(1, logtext::DataEventText(Today() - LogKeepDays));
    del.Step();
    db.Commit();
  } catch (...) {
    db.RollbackQuietly();
  }
}

void TSyncronizeLogSQLITE::WriteLog(int aTypeOf, const std::string& aFirstMessage) {
  WriteLog(aTypeOf, aFirstMessage, std::string());
}

void TSyncronizeLogSQLITE::WriteLog(int aTypeOf, const std::string& aFirstMessage,
                                    const std::string& aSecondMessage) {
  if (aTypeOf == 5 && !IsLogDebug) return;
  const int kind = aTypeOf == 5 ? 2 : aTypeOf;
  std::string error;
  bool repair = false;
  try {
    if (!IsIdentifier(fLogTableName)) RaiseError("Invalid log table name " + fLogTableName);
    const std::string path = GetSQLITE_DatabaseFullPath();
    if (path.empty()) RaiseError("The log database folder cannot be created");
    logdb::Connection db;
    db.Open(path);
    try {
      db.Begin();
      logdb::Statement ins(
          db, "INSERT INTO " + fLogTableName +
                  " (IDINSTANCE, TYPEOF, DATA_EVENT, FIRST_MESSAGE, SECOND_MESSAGE, PROGRAM_NAME, "
                  "PROGRAM_VERSION, ISDELETED)\n"
                  "VALUES (:IDINSTANCE, :TYPEOF, :DATA_EVENT, :FIRST_MESSAGE, :SECOND_MESSAGE, "
                  ":PROGRAM_NAME, :PROGRAM_VERSION, 0)");
      ins.BindInt64(1, IDINSTANCE);
      ins.BindInt64(2, kind);
      ins.BindText(3, logtext::DataEventText(Now()));
      ins.BindText(4, aFirstMessage);
      ins.BindText(5, aSecondMessage);
      ins.BindText(6, ProgramName);
      ins.BindText(7, ProgramVersion);
      ins.Step();
      ins.Finalize();
      db.Commit();
      return;
    } catch (const std::exception& e) {
      db.RollbackQuietly();
      error = e.what();
      const std::string upper = UpperCase(error);
      repair = upper.find("NOT FOUND") != std::string::npos ||
               upper.find("NO SUCH TABLE") != std::string::npos ||
               upper.find("NO COLUMN NAMED") != std::string::npos;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (repair) RepairTable();
  WriteFallback(aFirstMessage, aSecondMessage, error);
}

void TSyncronizeLogSQLITE::RepairTable() {
  const std::string path = GetSQLITE_DatabaseFullPath();
  if (path.empty() || !IsIdentifier(fLogTableName)) return;
  {
    logdb::Connection db;
    try {
      db.Open(path);
      db.Begin();
      db.Execute("DROP TABLE " + fLogTableName);
      db.Commit();
    } catch (...) {
      db.RollbackQuietly();
    }
  }
  Setup();
}

void TSyncronizeLogSQLITE::WriteFallback(const std::string& aFirstMessage, const std::string& aSecondMessage,
                                         const std::string& aError) const {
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
