/*
 * Runs typed SQL and two maintenance jobs on one database connection. A SELECT is opened as a
 * dataset for display; other text is cut into statements that run one after another in the same
 * transaction. That work stays pending until Commit or RollBack is called. The maintenance jobs
 * use a second transaction and commit it themselves, so they don't end the user's pending work.
 */
#include "desktop/registers/operators/sql_console.h"

#include <QString>
#include <cctype>

#include "desktop/herd_data/lookups/herd_texts.h"

namespace bovaris {

namespace {

std::string Trim(const std::string& aText) {
  const auto begin = aText.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = aText.find_last_not_of(" \t\r\n");
  return aText.substr(begin, end - begin + 1);
}

// aWord must be in upper case, because only the text's letters are raised. It checks a prefix and
// not a whole word, so the caller has to test what follows.
bool StartsWithWordCI(const std::string& aText, std::size_t aAt, const std::string& aWord) {
  if (aText.size() < aAt + aWord.size()) return false;
  for (std::size_t i = 0; i < aWord.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(aText[aAt + i])) != aWord[i]) return false;
  return true;
}

}  // namespace

// Decides how ExecuteSQL treats the whole text: true opens it as one query, false sends it through
// the splitter.
bool IsSelect(const std::string& aText) {
  return QString::fromStdString(aText).trimmed().toUpper().startsWith(QStringLiteral("SELECT"));
}

// Walks the script once, with the current terminator in term. In "SET TERM ^ ; ... END^ SET TERM ;
// ^" the first command makes ^ the terminator, so the semicolons of the body are plain text up to
// END^. The last command restores the semicolon. SET TERM itself is not returned as a statement.
std::vector<std::string> SplitSqlStatements(const std::string& aScript) {
  std::vector<std::string> out;
  std::string term = ";";
  std::string current;
  // Whether the statement so far holds more than blanks and comments.
  bool code = false;
  auto flush = [&out, &current, &code] {
    std::string s = Trim(current);
    if (!s.empty()) out.push_back(s);
    current.clear();
    code = false;
  };
  std::size_t i = 0;
  const std::size_t n = aScript.size();
  while (i < n) {
    const char c = aScript[i];
    // Quoted strings and identifiers are copied whole ('' and "" inside).
    if (c == '\'' || c == '"') {
      std::size_t j = i + 1;
      while (j < n) {
        if (aScript[j] == c) {
          // A doubled quote is skipped as a pair and doesn't end the string, so 'it''s; ok' stays
          // whole and its semicolon splits nothing.
          if (j + 1 < n && aScript[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // Without a closing quote j reaches n, and min keeps the copy within the script; the rest
      // then belongs to this statement.
      current.append(aScript, i, std::min(j + 1, n) - i);
      i = std::min(j + 1, n);
      code = true;
      continue;
    }
    if (c == '-' && i + 1 < n && aScript[i + 1] == '-') {
      // Stops before the line break, which is then copied as an ordinary blank. A terminator
      // inside the comment is passed over, and code stays as it was.
      const auto end = aScript.find('\n', i);
      current.append(aScript, i, (end == std::string::npos ? n : end) - i);
      i = end == std::string::npos ? n : end;
      continue;
    }
    if (c == '/' && i + 1 < n && aScript[i + 1] == '*') {
      const auto end = aScript.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? n : end + 2;
      current.append(aScript, i, stop - i);
      i = stop;
      continue;
    }
    // SET TERM <new><old> at the start of a statement (after comments too).
    if (!code && StartsWithWordCI(aScript, i, "SET")) {
      std::size_t j = i + 3;
      while (j < n && std::isspace(static_cast<unsigned char>(aScript[j]))) ++j;
      // At least one blank must follow SET, so a word that merely begins with these letters isn't
      // taken for the command.
      if (j > i + 3 && StartsWithWordCI(aScript, j, "TERM")) {
        std::size_t k = j + 4;
        while (k < n && std::isspace(static_cast<unsigned char>(aScript[k]))) ++k;
        // Searches for the old terminator, as it still closes this command. If it or the new one
        // is missing, the text is copied like any other statement.
        const auto end = aScript.find(term, k);
        if (end != std::string::npos) {
          const std::string next = Trim(aScript.substr(k, end - k));
          if (!next.empty()) {
            // The old terminator ends the SET TERM statement itself.
            i = end + term.size();
            term = next;
            current.clear();
            continue;
          }
        }
      }
    }
    // Reached only outside quotes and comments. The full length of term is compared, so
    // terminators of several characters work too.
    if (aScript.compare(i, term.size(), term) == 0) {
      flush();
      i += term.size();
      continue;
    }
    current += c;
    if (!std::isspace(static_cast<unsigned char>(c))) code = true;
    ++i;
  }
  // The last statement needs no terminator after it.
  flush();
  return out;
}

// Makes a name usable in SQL whatever its letters: inner quotes are doubled, so my"idx becomes
// "my""idx". Blanks at the end are padding of the system tables' names and are cut.
std::string QuoteIdentifier(const std::string& aName) {
  std::string name = aName;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

TSqlConsole::TSqlConsole(TIB_Connection& aConnection)
    : fConnection(aConnection), ibtrMain(&aConnection), ibtrIndex(&aConnection) {
  ibtrMain.SetIsolation(tiCommitted);
  ibtrIndex.SetIsolation(tiCommitted);
  fMain.SetIB_Connection(&aConnection);
  fMain.SetIB_Transaction(&ibtrMain);
}

// Work not committed by now is rolled back. Errors are swallowed because an exception must not
// leave a destructor.
TSqlConsole::~TSqlConsole() {
  fMain.Close();
  for (TIB_Transaction* t : {&ibtrMain, &ibtrIndex})
    if (t->InTransaction()) {
      try {
        t->Rollback();
      } catch (const std::exception&) {
      }
    }
}

// fInTransaction marks pending user work, not the state of ibtrMain. After a retaining commit or
// rollback the flag is false while ibtrMain may still be active, hence the separate test before
// starting it.
void TSqlConsole::OpenTransaction() {
  if (fInTransaction) return;
  if (!ibtrMain.InTransaction()) ibtrMain.StartTransaction();
  fInTransaction = true;
}

// Returns false on an error and leaves its text in the messages, which hold only the latest run.
// The history takes just the texts that succeeded.
bool TSqlConsole::ExecuteSQL(const std::string& aText) {
  fMessages.clear();
  OpenTransaction();
  try {
    if (IsSelect(aText)) {
      fMain.Close();
      fMain.SQL().SetText(aText);
      fMain.Open();
    } else {
      fMain.Close();
      // The first failing statement ends the loop. Those before it stay pending in ibtrMain, and
      // the user decides on them with Commit or RollBack.
      for (const std::string& statement : SplitSqlStatements(aText)) {
        TIB_Query q;
        q.SetIB_Connection(&fConnection);
        q.SetIB_Transaction(&ibtrMain);
        // Typed text is run as it is: its colons are not parameters.
        q.SetParamCheck(false);
        q.SQL().SetText(statement);
        q.ExecSQL();
      }
      fMessages.push_back("SQL executat cu succes");
    }
    fHistory.push_back("----------------------------------");
    fHistory.push_back(aText);
    return true;
  } catch (const std::exception& e) {
    fMessages.push_back(std::string("ERROR\r\n") + e.what());
    return false;
  }
}

void TSqlConsole::Commit() {
  if (!fInTransaction) return;
  ibtrMain.CommitRetaining();
  fInTransaction = false;
}

void TSqlConsole::RollBack() {
  if (!fInTransaction) return;
  // The open result belongs to the work being undone, so it is closed first.
  fMain.Close();
  ibtrMain.RollbackRetaining();
  fInTransaction = false;
}

// Refreshes the statistics of every index listed in the system table and reports through aStatus,
// which may be empty.
void TSqlConsole::RecomputeIndexes(const std::function<void(const std::string&)>& aStatus) {
  auto status = [&aStatus](const std::string& aText) {
    if (aStatus) aStatus(aText);
  };
  // Drops whatever an earlier job left open, so this one starts in a new transaction.
  if (ibtrIndex.InTransaction()) ibtrIndex.Rollback();
  ibtrIndex.StartTransaction();
  std::vector<std::string> names;
  {
    TIB_Query q;
    q.SetIB_Connection(&fConnection);
    q.SetIB_Transaction(&ibtrIndex);
    q.SQL().SetText("SELECT RDB$INDEX_NAME AS INDEXNAME FROM RDB$INDICES");
    q.Open();
    for (; !q.Eof(); q.Next()) names.push_back(Trim(q.FieldByName("INDEXNAME").AsString()));
    q.Close();
  }
  // The names were collected first, so no cursor is open while the statistics are set. Each index
  // has its own try block: one that fails adds a message and the others still run.
  for (const std::string& name : names) {
    status("Processing Index " + name);
    try {
      TIB_Query q;
      q.SetIB_Connection(&fConnection);
      q.SetIB_Transaction(&ibtrIndex);
      q.SetParamCheck(false);
      q.SQL().SetText("SET STATISTICS INDEX " + QuoteIdentifier(name));
      q.ExecSQL();
      fMessages.push_back(name);
    } catch (const std::exception& e) {
      fMessages.push_back("Error on index " + name + "\r\n" + e.what());
    }
  }
  status("Commit in progres ...");
  ibtrIndex.Commit();
  status("Recompute done!");
}

// Recomputes all animals as one unit and returns their number. With three animals aStep receives
// (1, 3), (2, 3) and (3, 3).
int TSqlConsole::RecomputeCantariri(const std::function<void(int, int)>& aStep) {
  std::vector<int> animals;
  {
    // The IDs are read in a short transaction of their own, which ends before the long one starts.
    TIB_Transaction read(&fConnection);
    TIB_Query q;
    q.SetIB_Connection(&fConnection);
    q.SetIB_Transaction(&read);
    q.SQL().SetText("SELECT ID FROM ANIMALE");
    read.StartTransaction();
    q.Open();
    for (; !q.Eof(); q.Next()) animals.push_back(q.FieldByName("ID").AsInteger());
    q.Close();
    read.Commit();
  }
  if (animals.empty()) return 0;
  if (ibtrIndex.InTransaction()) ibtrIndex.Rollback();
  ibtrIndex.StartTransaction();
  try {
    int n = 0;
    for (int id : animals) {
      // The namespace is needed: the member of the same name would otherwise hide the free
      // function.
      bovaris::RecomputeCantariri(ibtrIndex, id);
      if (aStep) aStep(++n, static_cast<int>(animals.size()));
    }
    ibtrIndex.Commit();
  } catch (...) {
    // One failing animal undoes the work done in ibtrIndex for those before it, and the caller
    // gets the original error.
    if (ibtrIndex.InTransaction()) ibtrIndex.Rollback();
    throw;
  }
  return static_cast<int>(animals.size());
}

}  // namespace bovaris
