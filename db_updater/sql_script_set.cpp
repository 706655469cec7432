/*
 * Turns SQL script text into a searchable list of statements. The constructor splits the files,
 * ClassifySqlStatement reads the first words of a statement to settle its kind, name and table,
 * and the result goes into fStatements, with fIndex pointing at the latest statement for a kind
 * and name. The lookups use that index or scan the list, and a few rework the stored text with
 * regular expressions to cut out a primary key, pick rows by id or read a generator value. A
 * statement that cannot be classified, or a requested object that is not there, raises an error.
 */
#include "db_updater/sql_script_set.h"

#include <regex>

#include "core/database/sql_script.h"
#include "core/text/types.h"

namespace bovaris {

namespace {

struct TKindName {
  TSqlObjectKind kind;
  const char* name;
};

// Serves both directions, kind to word and word to kind. A kind added to the enum needs a row
// here, or it would be reported as NONE and its word would not be found.
constexpr TKindName kKindNames[] = {
    {TSqlObjectKind::None, "NONE"},
    {TSqlObjectKind::IsqlCommand, "ISQL"},
    {TSqlObjectKind::Table, "TABLE"},
    {TSqlObjectKind::PrimaryKey, "PRIMARY_KEY"},
    {TSqlObjectKind::Constraint, "CONSTRAINT"},
    {TSqlObjectKind::AlterTable, "ALTER_TABLE"},
    {TSqlObjectKind::Index, "INDEX"},
    {TSqlObjectKind::Generator, "GENERATOR"},
    {TSqlObjectKind::GeneratorValue, "GENERATOR_VALUE"},
    {TSqlObjectKind::Domain, "DOMAIN"},
    {TSqlObjectKind::Exception, "EXCEPTION"},
    {TSqlObjectKind::Function, "FUNCTION"},
    {TSqlObjectKind::Procedure, "PROCEDURE"},
    {TSqlObjectKind::Trigger, "TRIGGER"},
    {TSqlObjectKind::View, "VIEW"},
    {TSqlObjectKind::Comment, "COMMENT"},
    {TSqlObjectKind::Rows, "ROWS"},
    {TSqlObjectKind::Data, "DATA"},
    {TSqlObjectKind::Block, "BLOCK"},
};

// The word at aAt, or "" past the end.
const std::string& WordAt(const std::vector<std::string>& w, std::size_t aAt) {
  // Static because it is returned by reference; a local text would be gone before the caller reads
  // it. It lets the classifier test word 6 of a three-word statement without checking the size.
  static const std::string empty;
  return aAt < w.size() ? w[aAt] : empty;
}

[[noreturn]] void Unknown(const std::string& aFile, const std::string& aText) {
  RaiseError("Instructiune necunoscuta in " + aFile + ": " + aText.substr(0, 80));
}

// CREATE [OR ALTER] / RECREATE / ALTER <object>: the index of the word after
// the verbs, or 0 when the statement does not begin so.
std::size_t AfterCreateVerbs(const std::vector<std::string>& w) {
  if (WordAt(w, 0) == "RECREATE") return 1;
  // Must come before the plain CREATE test: in CREATE OR ALTER VIEW the object is word 3, while
  // the plain test would answer 1 and take OR for the object.
  if (WordAt(w, 0) == "CREATE" && WordAt(w, 1) == "OR" && WordAt(w, 2) == "ALTER") return 3;
  if (WordAt(w, 0) == "CREATE" || WordAt(w, 0) == "ALTER") return 1;
  return 0;
}

// Word 2 is the table and word 3 the action. AlterTable stays the kind unless ADD brings a key or
// constraint. An unnamed one keeps an empty name, so it can be told apart by its table but not by
// its name.
void ClassifyAlterTable(const std::vector<std::string>& w, TSqlStatement& s) {
  s.table = WordAt(w, 2);
  s.kind = TSqlObjectKind::AlterTable;
  const std::string& action = WordAt(w, 3);
  if (action == "ADD") {
    if (WordAt(w, 4) == "CONSTRAINT") {
      s.name = WordAt(w, 5);
      s.kind = WordAt(w, 6) == "PRIMARY" ? TSqlObjectKind::PrimaryKey : TSqlObjectKind::Constraint;
      return;
    }
    if (WordAt(w, 4) == "PRIMARY") {
      s.kind = TSqlObjectKind::PrimaryKey;
      return;
    }
    if (WordAt(w, 4) == "UNIQUE" || WordAt(w, 4) == "FOREIGN" || WordAt(w, 4) == "CHECK") {
      s.kind = TSqlObjectKind::Constraint;
      return;
    }
    s.name = s.table + "." + WordAt(w, 4);
    return;
  }
  if (action == "ALTER" || action == "DROP") {
    const bool column = WordAt(w, 4) == "COLUMN";
    // COLUMN is optional here: ALTER COLUMN NOTE on table ORDERS reads word 5 and DROP NOTE reads
    // word 4, and both give ORDERS.NOTE. DROP CONSTRAINT leaves the name empty.
    if (WordAt(w, 4) != "CONSTRAINT") s.name = s.table + "." + WordAt(w, column ? 5 : 4);
  }
}

}  // namespace

std::string SqlObjectKindName(TSqlObjectKind aKind) {
  for (const auto& k : kKindNames)
    if (k.kind == aKind) return k.name;
  return "NONE";
}

TSqlObjectKind SqlObjectKindByName(const std::string& aName) {
  for (const auto& k : kKindNames)
    if (aName == k.name) return k.kind;
  return TSqlObjectKind::None;
}

TSqlStatement ClassifySqlStatement(const std::string& aFile, const std::string& aStatement) {
  TSqlStatement s;
  s.file = aFile;
  s.text = StripLeadingSqlComments(aStatement);
  // Text made of comments alone keeps the kind None, which the constructor drops.
  if (s.text.empty()) return s;
  const std::vector<std::string> w = SqlHeadWords(s.text, 12);
  const std::string& w0 = WordAt(w, 0);
  if (w0 == "COMMIT" || (w0 == "SET" && (WordAt(w, 1) == "SQL" || WordAt(w, 1) == "NAMES" ||
                                         WordAt(w, 1) == "AUTODDL" || WordAt(w, 1) == "BAIL"))) {
    s.kind = TSqlObjectKind::IsqlCommand;
    return s;
  }
  if (w0 == "SET" && WordAt(w, 1) == "GENERATOR") {
    s.kind = TSqlObjectKind::GeneratorValue;
    s.name = WordAt(w, 2);
    return s;
  }
  if (w0 == "EXECUTE" && WordAt(w, 1) == "BLOCK") {
    s.kind = TSqlObjectKind::Block;
    return s;
  }
  if (w0 == "INSERT" && WordAt(w, 1) == "INTO") {
    s.kind = TSqlObjectKind::Rows;
    s.table = s.name = WordAt(w, 2);
    return s;
  }
  // Has to precede the plain UPDATE test below, which would file the statement as Data on a table
  // called OR.
  if (w0 == "UPDATE" && WordAt(w, 1) == "OR" && WordAt(w, 2) == "INSERT" && WordAt(w, 3) == "INTO") {
    s.kind = TSqlObjectKind::Rows;
    s.table = s.name = WordAt(w, 4);
    return s;
  }
  if (w0 == "UPDATE" || (w0 == "DELETE" && WordAt(w, 1) == "FROM")) {
    s.kind = TSqlObjectKind::Data;
    s.table = s.name = WordAt(w, w0 == "UPDATE" ? 1 : 2);
    return s;
  }
  if (w0 == "COMMENT" && WordAt(w, 1) == "ON") {
    s.kind = TSqlObjectKind::Comment;
    if (WordAt(w, 2) == "COLUMN") {
      s.table = WordAt(w, 3);
      s.name = s.table + "." + WordAt(w, 5);
    } else {
      // The name keeps the object word, as in "PROCEDURE CALC", so a lookup of such a comment must
      // pass both words. The table is filled for COMMENT ON TABLE and left empty for the other
      // objects.
      s.table = WordAt(w, 2) == "TABLE" ? WordAt(w, 3) : "";
      s.name = WordAt(w, 2) + " " + WordAt(w, 3);
    }
    return s;
  }
  if (w0 == "DECLARE" && WordAt(w, 1) == "EXTERNAL" && WordAt(w, 2) == "FUNCTION") {
    s.kind = TSqlObjectKind::Function;
    s.name = WordAt(w, 3);
    return s;
  }
  // Handled before the general ALTER path, which would give it the kind Table; the index would
  // then return the ALTER text where CREATE TABLE is wanted.
  if (w0 == "ALTER" && WordAt(w, 1) == "TABLE") {
    ClassifyAlterTable(w, s);
    return s;
  }
  // From here on i is the position of the object word, and the name and table are read relative to
  // it, so each optional word has to move i forward.
  std::size_t i = AfterCreateVerbs(w);
  if (i == 0) Unknown(aFile, s.text);
  std::string object = WordAt(w, i);
  if (object == "GLOBAL" && WordAt(w, i + 1) == "TEMPORARY") {
    i += 2;
    object = WordAt(w, i);
  }
  // CREATE UNIQUE DESC INDEX moves i from 1 to 3, which puts the name at word 4, ON at 5 and the
  // table at 6.
  if (object == "UNIQUE" || object == "ASC" || object == "ASCENDING" || object == "DESC" ||
      object == "DESCENDING") {
    ++i;
    if (WordAt(w, i) == "ASC" || WordAt(w, i) == "ASCENDING" || WordAt(w, i) == "DESC" ||
        WordAt(w, i) == "DESCENDING")
      ++i;
    object = WordAt(w, i);
  }
  s.name = WordAt(w, i + 1);
  if (object == "TABLE") {
    s.kind = TSqlObjectKind::Table;
    s.table = s.name;
  } else if (object == "INDEX") {
    s.kind = TSqlObjectKind::Index;
    // ALTER INDEX with ACTIVE or INACTIVE has no ON in this place and therefore raises as unknown.
    if (WordAt(w, i + 2) != "ON") Unknown(aFile, s.text);
    s.table = WordAt(w, i + 3);
  } else if (object == "GENERATOR" || object == "SEQUENCE") {
    s.kind = TSqlObjectKind::Generator;
  } else if (object == "DOMAIN") {
    s.kind = TSqlObjectKind::Domain;
  } else if (object == "EXCEPTION") {
    s.kind = TSqlObjectKind::Exception;
  } else if (object == "FUNCTION") {
    s.kind = TSqlObjectKind::Function;
  } else if (object == "PROCEDURE") {
    s.kind = TSqlObjectKind::Procedure;
  } else if (object == "VIEW") {
    s.kind = TSqlObjectKind::View;
  } else if (object == "TRIGGER") {
    s.kind = TSqlObjectKind::Trigger;
    // "FOR <table>", or the standard form "... ON <table>" further on.
    if (WordAt(w, i + 2) == "FOR") {
      s.table = WordAt(w, i + 3);
    } else {
      // For CREATE TRIGGER TR BEFORE INSERT ON ORDERS, i is 1, the scan starts at word 3, finds ON
      // at word 5 and takes word 6 as the table.
      for (std::size_t k = i + 2; k + 1 < w.size(); ++k)
        if (w[k] == "ON") s.table = w[k + 1];
    }
  } else {
    Unknown(aFile, s.text);
  }
  return s;
}

TSqlScriptSet::TSqlScriptSet(const std::vector<TSqlScriptFile>& aFiles) {
  for (const TSqlScriptFile& file : aFiles) {
    for (const std::string& statement : SplitSqlStatements(file.text)) {
      TSqlStatement s = ClassifySqlStatement(file.name, statement);
      if (s.kind == TSqlObjectKind::None) continue;
      // The index is taken before push_back, so it is the position the statement is about to get,
      // and the name is read before s is moved away. A repeated kind and name overwrites the
      // entry, while the earlier statement stays in the list.
      fIndex[{s.kind, s.name}] = fStatements.size();
      fStatements.push_back(std::move(s));
    }
  }
}

// Built on the first call and kept until the program ends, so references into it stay valid. An
// unknown statement in the scripts raises from that first call.
const TSqlScriptSet& TSqlScriptSet::FarmDatabase() {
  static const TSqlScriptSet set(EmbeddedFarmDatabaseScripts());
  return set;
}

const TSqlScriptSet& TSqlScriptSet::StepScripts() {
  static const TSqlScriptSet set(EmbeddedStepScripts());
  return set;
}

bool TSqlScriptSet::Has(TSqlObjectKind aKind, const std::string& aName) const {
  return fIndex.count({aKind, UpperCase(aName)}) != 0;
}

const TSqlStatement& TSqlScriptSet::Object(TSqlObjectKind aKind, const std::string& aName) const {
  const auto it = fIndex.find({aKind, UpperCase(aName)});
  if (it == fIndex.end())
    RaiseError("Obiectul " + SqlObjectKindName(aKind) + " " + aName + " lipseste din scripturi");
  return fStatements[it->second];
}

// Scans the list because fIndex remembers one statement per object across the files, which may lie
// in another file. Without a break, the last match wins, as in Object.
const TSqlStatement& TSqlScriptSet::ObjectInFile(const std::string& aFile, TSqlObjectKind aKind,
                                                 const std::string& aName) const {
  const std::string name = UpperCase(aName);
  const TSqlStatement* found = nullptr;
  for (const TSqlStatement& s : fStatements)
    if (s.file == aFile && s.kind == aKind && s.name == name) found = &s;
  if (!found)
    RaiseError("Obiectul " + SqlObjectKindName(aKind) + " " + aName + " lipseste din scriptul " + aFile);
  return *found;
}

const std::string& TSqlScriptSet::OnlyStatementOf(const std::string& aFile) const {
  const TSqlStatement* found = nullptr;
  for (const TSqlStatement& s : fStatements) {
    // ISQL commands such as SET NAMES or COMMIT do not count, so a script may carry them around
    // its single real statement.
    if (s.file != aFile || s.kind == TSqlObjectKind::IsqlCommand) continue;
    if (found) RaiseError("Scriptul " + aFile + " are mai multe instructiuni");
    found = &s;
  }
  if (!found) RaiseError("Scriptul " + aFile + " lipseste");
  return found->text;
}

namespace {

// Group 1 is the constraint name and group 2 its column list. The leading comma is part of the
// match, so removing the clause leaves no stray comma; an unnamed key, or one without a comma
// before it, does not match.
const std::regex& InlinePrimaryKey() {
  static const std::regex re(R"(,\s*CONSTRAINT\s+(\w+)\s+PRIMARY\s+KEY\s*\(([^)]*)\))", std::regex::icase);
  return re;
}

}  // namespace

// A table whose CREATE has no matching clause comes back unchanged, without an error.
std::string TSqlScriptSet::CreateTableWithoutPrimaryKey(const std::string& aTable) const {
  return std::regex_replace(Object(TSqlObjectKind::Table, aTable).text, InlinePrimaryKey(), "");
}

std::string TSqlScriptSet::PrimaryKeyOf(const std::string& aTable) const {
  const std::string table = UpperCase(aTable);
  for (const TSqlStatement& s : fStatements)
    if (s.kind == TSqlObjectKind::PrimaryKey && s.table == table) return s.text;
  std::smatch m;
  const std::string& create = Object(TSqlObjectKind::Table, table).text;
  if (!std::regex_search(create, m, InlinePrimaryKey()))
    RaiseError("Tabela " + aTable + " nu are cheie primara in scripturi");
  // From ", CONSTRAINT PK_ORDERS PRIMARY KEY (ID)" in the CREATE of ORDERS this makes "ALTER TABLE
  // ORDERS ADD CONSTRAINT PK_ORDERS PRIMARY KEY (ID)".
  return "ALTER TABLE " + table + " ADD CONSTRAINT " + m[1].str() + " PRIMARY KEY (" + m[2].str() + ")";
}

std::vector<std::string> TSqlScriptSet::RowsOf(const std::string& aTable,
                                               const std::vector<int>& aIds) const {
  // Recognizes a plain INSERT whose first column is ID, followed by at least one more, with a
  // literal integer as its first value. Other row statements, UPDATE OR INSERT among them, are
  // passed over.
  static const std::regex idValue(R"(^INSERT\s+INTO\s+\w+\s*\(\s*ID\s*,[^)]*\)\s*VALUES\s*\(\s*(-?\d+)\s*,)",
                                  std::regex::icase);
  const std::string table = UpperCase(aTable);
  std::map<int, std::string> byId;
  for (const TSqlStatement& s : fStatements) {
    if (s.kind != TSqlObjectKind::Rows || s.table != table) continue;
    std::string line;
    bool blank = false;
    for (char c : s.text) {
      const bool isBlank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
      if (isBlank && blank) continue;
      line += isBlank ? ' ' : c;
      blank = isBlank;
    }
    std::smatch m;
    // When two statements insert the same id, the later one replaces the earlier.
    if (std::regex_search(line, m, idValue)) byId[std::stoi(m[1].str())] = line;
  }
  std::vector<std::string> rows;
  // The result follows the order of aIds, not that of the scripts, and an id given twice yields
  // its row twice.
  for (int id : aIds) {
    const auto it = byId.find(id);
    if (it == byId.end())
      RaiseError("Randul " + std::to_string(id) + " al tabelei " + aTable + " lipseste din scripturi");
    rows.push_back(it->second);
  }
  return rows;
}

long long TSqlScriptSet::GeneratorValueOf(const std::string& aGenerator) const {
  // "SET GENERATOR GEN_ORDERS TO 42" gives 42; a minus sign is accepted.
  static const std::regex value(R"(\bTO\s+(-?\d+))", std::regex::icase);
  const std::string& text = Object(TSqlObjectKind::GeneratorValue, aGenerator).text;
  std::smatch m;
  if (!std::regex_search(text, m, value)) RaiseError("Valoare invalida pentru generatorul " + aGenerator);
  return std::stoll(m[1].str());
}

}  // namespace bovaris
