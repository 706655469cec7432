// The maintenance console of the farm database, headless: the typed text
// runs unchanged inside one transaction that stays open until Commit or
// RollBack; a SELECT opens the result, any other text is split into its
// statements (SET TERM, quoted strings and identifiers, comments) and run in
// order. Also the index statistics and the weighings of every animal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/database/sql_script.h"

namespace bovaris {

// The trimmed text, upper-cased, begins with SELECT.
bool IsSelect(const std::string& aText);
// A name as a quoted identifier (trailing blanks trimmed, quotes doubled).
std::string QuoteIdentifier(const std::string& aName);

class TSqlConsole {
 public:
  explicit TSqlConsole(TIB_Connection& aConnection);
  ~TSqlConsole();
  TSqlConsole(const TSqlConsole&) = delete;
  TSqlConsole& operator=(const TSqlConsole&) = delete;

  // Runs the text; false with the error in Messages() when a statement
  // failed (the statements before it stay in the open transaction).
  bool ExecuteSQL(const std::string& aText);
  bool InTransaction() const { return fInTransaction; }
  void Commit();
  void RollBack();
  TIB_Query& qMain() { return fMain; }
  bool HasResult() const { return fMain.Active(); }
  const std::vector<std::string>& Messages() const { return fMessages; }
  const std::vector<std::string>& History() const { return fHistory; }

  // SET STATISTICS on every index in the maintenance transaction; a failing
  // index is listed and the walk goes on. aStatus gets the status texts.
  void RecomputeIndexes(const std::function<void(const std::string&)>& aStatus = {});
  // RECOMPUTECANTARIRI for every animal, committed at the end.
  int RecomputeCantariri(const std::function<void(int, int)>& aStep = {});

 private:
  void OpenTransaction();
  TIB_Connection& fConnection;
  TIB_Transaction ibtrMain;
  TIB_Transaction ibtrIndex;
  TIB_Query fMain;
  bool fInTransaction = false;
  std::vector<std::string> fMessages;
  std::vector<std::string> fHistory;
};

}  // namespace bovaris
