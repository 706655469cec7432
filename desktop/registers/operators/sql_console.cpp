#include "desktop/registers/operators/sql_console.h"

#include <QString>

#include "desktop/herd_data/lookups/herd_texts.h"

namespace bovaris {

namespace {

std::string Trim(const std::string& aText) {
  const auto begin = aText.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = aText.find_last_not_of(" \t\r\n");
  return aText.substr(begin, end - begin + 1);
}

}  // namespace

bool IsSelect(const std::string& aText) {
  return QString::fromStdString(aText).trimmed().toUpper().startsWith(QStringLiteral("SELECT"));
}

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

void TSqlConsole::OpenTransaction() {
  if (fInTransaction) return;
  if (!ibtrMain.InTransaction()) ibtrMain.StartTransaction();
  fInTransaction = true;
}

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
  fMain.Close();
  ibtrMain.RollbackRetaining();
  fInTransaction = false;
}

void TSqlConsole::RecomputeIndexes(const std::function<void(const std::string&)>& aStatus) {
  auto status = [&aStatus](const std::string& aText) {
    if (aStatus) aStatus(aText);
  };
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

int TSqlConsole::RecomputeCantariri(const std::function<void(int, int)>& aStep) {
  std::vector<int> animals;
  {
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
      bovaris::RecomputeCantariri(ibtrIndex, id);
      if (aStep) aStep(++n, static_cast<int>(animals.size()));
    }
    ibtrIndex.Commit();
  } catch (...) {
    if (ibtrIndex.InTransaction()) ibtrIndex.Rollback();
    throw;
  }
  return static_cast<int>(animals.size());
}

}  // namespace bovaris
