// TLOG_VIEWER_HELPER: the reading side of a log database: the rows of a log
// filtered by kind and words, paging by group, and emptying the log.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/types.h"

namespace bovaris {

namespace logdb {
class Connection;
}

// The rows read by OPEN_REFRESH_LOG: the table's columns plus the calculated
// "INFO_TYPEOF_STRING".
class TLogRowSet {
 public:
  const std::vector<std::string>& Fields() const { return fFields; }
  int FieldIndex(std::string_view name) const;  // -1 when missing
  int RecordCount() const { return static_cast<int>(fRows.size()); }
  bool IsEmpty() const { return fRows.empty(); }
  bool Active() const { return fActive; }
  // Null for an unknown field; raises for a row out of range.
  TVariant Value(int row, std::string_view field) const;
  const std::vector<TVariant>& Row(int row) const { return fRows.at(static_cast<std::size_t>(row)); }

 private:
  friend class TLOG_VIEWER_HELPER;
  std::vector<std::string> fFields;
  std::vector<std::vector<TVariant>> fRows;
  bool fActive = false;
};

class TLOG_VIEWER_HELPER {
 public:
  TLOG_VIEWER_HELPER();
  ~TLOG_VIEWER_HELPER();
  TLOG_VIEWER_HELPER(const TLOG_VIEWER_HELPER&) = delete;
  TLOG_VIEWER_HELPER& operator=(const TLOG_VIEWER_HELPER&) = delete;

  // Reads ROOT_FOLDER, LOG_FOLDER, DB_DATABASE and TABLE_NAME (all required)
  // from a log's settings text and closes the connection.
  void Setup(const std::string& aINFO);

  const std::string& ROOT_FOLDER() const { return fROOT_FOLDER; }
  const std::string& LOG_FOLDER() const { return fLOG_FOLDER; }
  const std::string& TABLE_NAME() const { return fTABLE_NAME; }
  const std::string& DB_DATABASE() const { return fDB_DATABASE; }
  const std::string& LAST_ERROR() const { return fLAST_ERROR; }
  // ROOT_FOLDER (+ LOG_FOLDER + "/"), created when missing.
  std::string FULL_FOLDER() const;
  const TLogRowSet& DATASET() const { return internalDATASET; }

  // includeTYPE: the wanted log kinds as numbers joined by commas (may be
  // empty: no rows); aTEXT_FILTER: words that must all occur literally.
  void OPEN_REFRESH_LOG(const std::string& includeTYPE, const std::string& aTEXT_FILTER);
  // The messages of one group, in order.
  void FillLog(std::vector<std::string>& workLines, int aIDGROUP);
  int GetLAST_IDGROUP();
  int GetNEXT_IDGROUP(int aIDGROUP);
  int GetPREV_IDGROUP(int aIDGROUP);
  // Empties the chosen log's table.
  bool DELETE_LOG();

  bool IsConnectionOpen() const;
  void CloseConnection();

 private:
  // Opens the chosen file when closed; a failure sets LAST_ERROR and the
  // statement that follows raises it.
  void SetConectionActive();
  void RequireOpen();
  int ReadIDGROUP(const std::string& sql);

  TLogRowSet internalDATASET;
  std::unique_ptr<logdb::Connection> internalConnection;
  std::string fROOT_FOLDER;
  std::string fLOG_FOLDER;
  std::string fTABLE_NAME;
  std::string fDB_DATABASE;
  std::string fLAST_ERROR;
  bool fIsFieldsCreated = false;
};

// The words of a filter text: split at blanks, empty words dropped.
std::vector<std::string> SplitFilterWords(const std::string& aTEXT_FILTER);
// "%" + word + "%" for LIKE ... ESCAPE '\': "\" doubled, "%" and "_" escaped.
std::string LikeTermForWord(const std::string& word);

}  // namespace bovaris
