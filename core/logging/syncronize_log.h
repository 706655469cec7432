// TSyncronizeLogSQLITE: an operation log kept in a table of a local SQLite
// database ("<data root>/<LogFolder>/LogDatabase/<LogDatabaseName>"). An
// entry that cannot be written into the table goes to a dated text file in
// the same folder. The file is opened only while an entry is written.
#pragma once

#include <string>

#include "core/text/types.h"

namespace bovaris {

enum TLogTypeOf { logClientInfo = 0, logGeneral = 1 };

class TSyncronizeLogSQLITE {
 public:
  TSyncronizeLogSQLITE() = default;

  // Settings (set before Setup).
  std::string LogFolder = "NorvaSoft";
  std::string LogDatabaseName = "syncronizeLOGGING.DB";
  TLogTypeOf LogTypeOf = logClientInfo;
  int LogKeepDays = 30;
  bool IsLogDebug = false;
  int ShutDownInterval = 60;
  int IDINSTANCE = 0;
  std::string ProgramName;
  std::string ProgramVersion;

  // Stored in upper case. With logClientInfo the table is "CLIENT_<IDCLIENT>".
  const std::string& LogTableName() const { return fLogTableName; }
  void SetLogTableName(const std::string& aName);
  int IDCLIENT() const { return fIDCLIENT; }
  void SetIDCLIENT(int aValue);
  void SetLogTypeOf(TLogTypeOf aValue);

  // Creates the table when missing and deletes the entries older than
  // LogKeepDays days. Errors are swallowed (nothing is written then).
  void Setup();

  // Appends one entry (kind 1 error, 2 information, 3 warning, 4 success;
  // 5 debug, written only with IsLogDebug and then stored as 2). Never raises.
  void WriteLog(int aTypeOf, const std::string& aFirstMessage);
  void WriteLog(int aTypeOf, const std::string& aFirstMessage, const std::string& aSecondMessage);

  // Full path of the SQLite file; its folder is created when missing.
  // Errors give an empty result.
  std::string GetSQLITE_DatabaseFullPath() const;
  // The fallback text file of today: "<table>_<YYYYMMDD>.txt" beside the database.
  std::string FallbackFileName() const;

 private:
  void WriteFallback(const std::string& aFirstMessage, const std::string& aSecondMessage,
                     const std::string& aError) const;
  void RepairTable();

  std::string fLogTableName = "OPERATIONS_LOG";
  int fIDCLIENT = 0;
};

}  // namespace bovaris
