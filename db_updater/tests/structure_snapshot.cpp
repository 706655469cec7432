/*
 * Turns a Firebird database into a map of text descriptions and compares two such maps key by key.
 * ReadStructureSnapshot opens one client and lets the readers below query the system tables in
 * turn, all writing into the same map. Two results pass between them, so their order matters: the
 * table names found with the relations go to ReadRows, and the comparable index names go to
 * ReadConstraints. Names the server generates are replaced by what they stand for and sources are
 * normalised, so that databases built by different routes can give equal keys and texts.
 */
#include "db_updater/tests/structure_snapshot.h"

#include <regex>
#include <set>
#include <vector>

#include "db/tests/fb_test_client.h"

namespace bovaris::testing {

namespace {

// A null gets a visible text of its own, so that null on one side and 0 or an empty string on the
// other count as a difference.
std::string V(const FbValue& aValue) { return aValue ? *aValue : "<null>"; }

// Only trailing spaces go, the padding of CHAR columns. A value of spaces alone becomes empty and
// stays distinct from <null>.
std::string Trimmed(const FbValue& aValue) {
  if (!aValue) return "<null>";
  std::string s = *aValue;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Firebird numbers the names it makes itself, such as RDB$PRIMARY7 or INTEG_12, so the same object
// can carry another number in another database. Searching backwards from position 0 tests the
// prefix alone.
bool IsSystemName(const std::string& aName) {
  return aName.rfind("RDB$", 0) == 0 || aName.rfind("INTEG_", 0) == 0;
}

// A blob text column read whole, in pieces the client can take as text.
std::string BlobText(FbTestClient& db, const std::string& aTable, const std::string& aColumn,
                     const std::string& aWhere) {
  // The length and each piece come from separate scalar queries, so aWhere has to pick out a
  // single row. A null column has a null length and gives <null>, while an empty blob has length 0
  // and gives an empty string.
  const FbValue length = db.Scalar("SELECT CHAR_LENGTH(" + aColumn + ") FROM " + aTable + " WHERE " + aWhere);
  if (!length) return "<null>";
  const int total = std::stoi(*length);
  std::string text;
  // SUBSTRING counts from 1. A text of 4500 characters is read from 1, 2001 and 4001, the last
  // piece being 500 long.
  for (int from = 1; from <= total; from += 2000)
    text += V(db.Scalar("SELECT CAST(SUBSTRING(" + aColumn + " FROM " + std::to_string(from) +
                        " FOR 2000) AS VARCHAR(2000)) FROM " + aTable + " WHERE " + aWhere));
  return text;
}

// The name goes in as it is, so it must not contain an apostrophe.
std::string Quoted(const std::string& aName) { return "'" + aName + "'"; }

// The type of a field source of RDB$FIELDS.
const char* kFieldType =
    "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, "
    "F.RDB$CHARACTER_LENGTH, F.RDB$CHARACTER_SET_ID, F.RDB$SEGMENT_LENGTH";

// aFirst is the row position of the first column of kFieldType. The 8 here is the length of that
// list, so the two have to change together, as do the positions callers use for the columns after
// it.
std::string TypeText(const FbRow& aRow, std::size_t aFirst) {
  std::string t = "type";
  for (std::size_t i = aFirst; i < aFirst + 8; ++i) t += " " + V(aRow[i]);
  return t;
}

void ReadRelations(FbTestClient& db, TStructureSnapshot& s, std::vector<std::string>& tables) {
  for (const FbRow& r : db.Rows("SELECT TRIM(R.RDB$RELATION_NAME), R.RDB$RELATION_TYPE, "
                                "IIF(R.RDB$VIEW_BLR IS NULL, 0, 1) FROM RDB$RELATIONS R "
                                "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")) {
    const std::string name = V(r[0]);
    std::string d = "relation type " + V(r[1]);
    d += " comment " + NormaliseSource(BlobText(db, "RDB$RELATIONS", "RDB$DESCRIPTION",
                                                "RDB$RELATION_NAME = " + Quoted(name)));
    // A view is described by its source and kept out of the table list, so ReadRows does not
    // select from it.
    if (V(r[2]) == "1") {
      d += " view " + NormaliseSource(BlobText(db, "RDB$RELATIONS", "RDB$VIEW_SOURCE",
                                               "RDB$RELATION_NAME = " + Quoted(name)));
    } else {
      tables.push_back(name);
    }
    s["RELATION " + name] = d;
  }
  // The order of columns has a key of its own and the position is left out of the column
  // descriptions. A column added in the middle then changes this one list, not the entry of each
  // column after it.
  std::map<std::string, std::string> order;
  for (const FbRow& r :
       db.Rows(std::string("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), "
                           "TRIM(RF.RDB$FIELD_SOURCE), RF.RDB$NULL_FLAG, RF.RDB$COLLATION_ID, ") +
               kFieldType +
               ", F.RDB$NULL_FLAG, IIF(F.RDB$COMPUTED_BLR IS NULL, 0, 1) "
               "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
               "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
               "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
               "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION")) {
    const std::string table = V(r[0]);
    const std::string column = V(r[1]);
    const std::string source = V(r[2]);
    const std::string where =
        "RDB$RELATION_NAME = " + Quoted(table) + " AND RDB$FIELD_NAME = " + Quoted(column);
    // Five columns precede the type list in the select, so the type takes positions 5 to 12, the
    // null flag of the domain is 13 and the computed flag is 14.
    std::string d = TypeText(r, 5);
    // A column declared with a plain type has a generated RDB$ domain whose number may differ
    // between databases. The dash hides that name; the type text already tells what it holds.
    d += " domain " + (IsSystemName(source) ? std::string("-") : source);
    // NOT NULL can be set on the column or on its domain, so both flags are kept: 1/<null> means
    // the column alone forbids nulls.
    d += " not_null " + V(r[3]) + "/" + V(r[13]);
    d += " collation " + V(r[4]);
    d += " computed " + V(r[14]);
    d += " default " + NormaliseSource(BlobText(db, "RDB$RELATION_FIELDS", "RDB$DEFAULT_SOURCE", where));
    d += " comment " + NormaliseSource(BlobText(db, "RDB$RELATION_FIELDS", "RDB$DESCRIPTION", where));
    s["COLUMN " + table + "." + column] = d;
    order[table] += (order[table].empty() ? "" : ", ") + column;
  }
  for (const auto& [table, columns] : order) s["COLUMNS OF " + table] = columns;
}

// Index name -> the name to compare: system-made names stand for what they
// index.
std::map<std::string, std::string> ReadIndexes(FbTestClient& db, TStructureSnapshot& s) {
  // The segments arrive by position, so an index on A and B reads "A, B" and differs from one on B
  // and A.
  std::map<std::string, std::string> segments;
  for (const FbRow& r : db.Rows("SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS "
                                "ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION")) {
    std::string& list = segments[V(r[0])];
    list += (list.empty() ? "" : ", ") + V(r[1]);
  }
  const auto rows = db.Rows(
      "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, "
      "I.RDB$INDEX_INACTIVE, TRIM(I.RDB$FOREIGN_KEY) FROM RDB$INDICES I "
      "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
  // All names are collected before any index is described, because a foreign key's index may refer
  // to one that comes later in name order.
  std::map<std::string, std::string> names;
  for (const FbRow& r : rows) {
    const std::string name = V(r[0]);
    // A generated RDB$PRIMARY7 on column ID of a table CUSTOMERS would become "<CUSTOMERS (ID)>",
    // while an index named in the scripts keeps its name.
    names[name] = IsSystemName(name) ? "<" + V(r[1]) + " (" + segments[name] + ")>" : name;
  }
  for (const FbRow& r : rows) {
    const std::string name = V(r[0]);
    const std::string foreign = V(r[5]);
    // For the index of a foreign key, RDB$FOREIGN_KEY names the index of the key it refers to.
    // Other indexes have null there, which is not in the map and is written as <null>.
    s["INDEX " + names[name]] = "on " + V(r[1]) + " (" + segments[name] + ") unique " + V(r[2]) +
                                " descending " + V(r[3]) + " inactive " + V(r[4]) + " references " +
                                (names.count(foreign) ? names[foreign] : foreign);
  }
  return names;
}

void ReadConstraints(FbTestClient& db, TStructureSnapshot& s,
                     const std::map<std::string, std::string>& aIndexes) {
  // A check constraint has no index, so its <null> is not found in the map and is passed through
  // unchanged.
  auto index = [&](const std::string& aName) {
    const auto it = aIndexes.find(aName);
    return it == aIndexes.end() ? aName : it->second;
  };
  std::map<std::string, std::string> names;
  // NOT NULL constraints are left out here, since the column descriptions already carry the null
  // flags.
  const auto rows = db.Rows(
      "SELECT TRIM(RDB$CONSTRAINT_NAME), TRIM(RDB$CONSTRAINT_TYPE), TRIM(RDB$RELATION_NAME), "
      "TRIM(RDB$INDEX_NAME) "
      "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL' ORDER BY 1");
  for (const FbRow& r : rows) {
    const std::string name = V(r[0]);
    // An unnamed primary key becomes, for example, "<PRIMARY KEY CUSTOMERS <CUSTOMERS (ID)>>",
    // free of the INTEG_ number.
    names[name] = IsSystemName(name) ? "<" + V(r[1]) + " " + V(r[2]) + " " + index(V(r[3])) + ">" : name;
  }
  // The rules, like the checks below, are held under the real constraint name, the one the system
  // tables join on. The comparable name is used just for the output.
  std::map<std::string, std::string> rules;
  for (const FbRow& r :
       db.Rows("SELECT TRIM(RDB$CONSTRAINT_NAME), TRIM(RDB$CONST_NAME_UQ), TRIM(RDB$UPDATE_RULE), "
               "TRIM(RDB$DELETE_RULE) FROM RDB$REF_CONSTRAINTS"))
    rules[V(r[0])] = " references " + (names.count(V(r[1])) ? names[V(r[1])] : V(r[1])) + " update " +
                     V(r[2]) + " delete " + V(r[3]);
  // Firebird carries out a CHECK through triggers, listed as several rows under one constraint, so
  // their sources are appended. The join is needed because the same system table also lists NOT
  // NULL constraints, which have no trigger source.
  std::map<std::string, std::string> checks;
  for (const FbRow& r :
       db.Rows("SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$TRIGGER_NAME) FROM RDB$CHECK_CONSTRAINTS C "
               "JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
               "WHERE RC.RDB$CONSTRAINT_TYPE = 'CHECK'"))
    checks[V(r[0])] += " " + NormaliseSource(BlobText(db, "RDB$TRIGGERS", "RDB$TRIGGER_SOURCE",
                                                      "RDB$TRIGGER_NAME = " + Quoted(V(r[1]))));
  for (const FbRow& r : rows) {
    const std::string name = V(r[0]);
    // Looking up a constraint without rules or checks yields an empty string, so a primary key's
    // description simply ends after its index.
    s["CONSTRAINT " + names[name]] =
        V(r[1]) + " on " + V(r[2]) + " index " + index(V(r[3])) + rules[name] + checks[name];
  }
}

void ReadGenerators(FbTestClient& db, TStructureSnapshot& s) {
  for (const FbRow& r : db.Rows("SELECT TRIM(RDB$GENERATOR_NAME), RDB$INITIAL_VALUE, RDB$GENERATOR_INCREMENT "
                                "FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")) {
    const std::string name = V(r[0]);
    // A step of 0 reads the value without moving it. Any other step would stay in the database
    // even after the rollback, as generators are outside transaction control.
    s["GENERATOR " + name] = "initial " + V(r[1]) + " increment " + V(r[2]) + " value " +
                             V(db.Scalar("SELECT GEN_ID(" + name + ", 0) FROM RDB$DATABASE"));
  }
}

void ReadDomainsAndExceptions(FbTestClient& db, TStructureSnapshot& s) {
  // The generated RDB$ domains behind plainly typed columns and parameters are not marked as
  // system objects, so they are excluded by name. Their types are compared with the columns and
  // parameters that use them.
  for (const FbRow& r :
       db.Rows(std::string("SELECT TRIM(F.RDB$FIELD_NAME), ") + kFieldType +
               ", F.RDB$NULL_FLAG FROM RDB$FIELDS F WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 "
               "AND F.RDB$FIELD_NAME NOT STARTING WITH 'RDB$' ORDER BY 1")) {
    const std::string name = V(r[0]);
    const std::string where = "RDB$FIELD_NAME = " + Quoted(name);
    // The name is at position 0, the type at 1 to 8 and the null flag at 9.
    s["DOMAIN " + name] = TypeText(r, 1) + " not_null " + V(r[9]) + " default " +
                          NormaliseSource(BlobText(db, "RDB$FIELDS", "RDB$DEFAULT_SOURCE", where)) +
                          " check " +
                          NormaliseSource(BlobText(db, "RDB$FIELDS", "RDB$VALIDATION_SOURCE", where));
  }
  for (const FbRow& r : db.Rows("SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS "
                                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))
    s["EXCEPTION " + V(r[0])] = V(r[1]);
}

void ReadRoutines(FbTestClient& db, TStructureSnapshot& s) {
  for (const FbRow& r : db.Rows("SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_TYPE FROM RDB$PROCEDURES "
                                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")) {
    const std::string name = V(r[0]);
    s["PROCEDURE " + name] = "type " + V(r[1]) + " source " +
                             NormaliseSource(BlobText(db, "RDB$PROCEDURES", "RDB$PROCEDURE_SOURCE",
                                                      "RDB$PROCEDURE_NAME = " + Quoted(name)));
  }
  // Seven columns come before the type list, hence the 7 given to TypeText below.
  for (const FbRow& r : db.Rows(
           std::string("SELECT TRIM(P.RDB$PROCEDURE_NAME), TRIM(P.RDB$PARAMETER_NAME), P.RDB$PARAMETER_TYPE, "
                       "P.RDB$PARAMETER_NUMBER, TRIM(P.RDB$FIELD_SOURCE), P.RDB$NULL_FLAG, "
                       "P.RDB$PARAMETER_MECHANISM, ") +
           kFieldType +
           " FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
           "WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 3, 4")) {
    const std::string source = V(r[4]);
    // Input and output parameters are numbered separately, so the key needs the direction as well
    // as the number. The name is in the description, so a renamed parameter shows as a change and
    // not as one missing and one new.
    s["PARAMETER " + V(r[0]) + " " + (V(r[2]) == "0" ? "in " : "out ") + V(r[3])] =
        V(r[1]) + " " + TypeText(r, 7) + " domain " + (IsSystemName(source) ? std::string("-") : source) +
        " not_null " + V(r[5]) + " mechanism " + V(r[6]);
  }
  // The triggers Firebird makes for CHECK constraints have a system flag other than 0 and do not
  // come up here; ReadConstraints reads their sources.
  for (const FbRow& r : db.Rows("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
                                "RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE, CAST(HASH(RDB$TRIGGER_BLR) AS "
                                "VARCHAR(30)) FROM RDB$TRIGGERS "
                                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")) {
    const std::string name = V(r[0]);
    s["TRIGGER " + name] = "on " + V(r[1]) + " type " + V(r[2]) + " position " + V(r[3]) + " inactive " +
                           V(r[4]) + " source " +
                           NormaliseSource(BlobText(db, "RDB$TRIGGERS", "RDB$TRIGGER_SOURCE",
                                                    "RDB$TRIGGER_NAME = " + Quoted(name)));
  }
  for (const FbRow& r : db.Rows("SELECT TRIM(RDB$FUNCTION_NAME), TRIM(RDB$MODULE_NAME), TRIM(RDB$ENTRYPOINT) "
                                "FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")) {
    const std::string name = V(r[0]);
    // A function from an external library has a module and an entry point but no source in the
    // database, so its source reads <null>.
    s["FUNCTION " + name] = "module " + V(r[1]) + " entry " + V(r[2]) + " source " +
                            NormaliseSource(BlobText(db, "RDB$FUNCTIONS", "RDB$FUNCTION_SOURCE",
                                                     "RDB$FUNCTION_NAME = " + Quoted(name)));
  }
}

// The rows of every table. Left out: timestamps the clock of the run fills
// (a CURRENT_TIMESTAMP default, or the insert and update stamps of the
// synchronised tables) and the global keys the database makes from the clock.
void ReadRows(FbTestClient& db, TStructureSnapshot& s, const std::vector<std::string>& aTables) {
  for (const std::string& table : aTables) {
    // The two lists run in parallel: expressions are selected, columns label the values. An entry
    // must go into both or neither, or values get the wrong names.
    std::vector<std::string> columns, expressions;
    for (const FbRow& r : db.Rows(
             "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
             "IIF(RF.RDB$DEFAULT_SOURCE IS NOT NULL AND F.RDB$FIELD_TYPE = 35, 1, 0), F.RDB$FIELD_SUB_TYPE "
             "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
             "WHERE RF.RDB$RELATION_NAME = " +
             Quoted(table) + " ORDER BY RF.RDB$FIELD_POSITION")) {
      const std::string column = V(r[0]);
      // The query flags a timestamp column (type 35) that has a default of its own, whatever that
      // default says. The other three are matched by name, whatever their type.
      if (V(r[2]) == "1" || column == "INSERT_TIMESTAMP" || column == "UPDATE_TIMESTAMP" ||
          column == "IDGLOBAL")
        continue;
      columns.push_back(column);
      // A blob (type 261) enters with its first 2000 characters, so a difference further on does
      // not show in the rows.
      expressions.push_back(
          V(r[1]) == "261" ? "CAST(SUBSTRING(" + column + " FROM 1 FOR 2000) AS VARCHAR(2000))" : column);
    }
    // With no column left the select list would be empty and the statement invalid.
    if (columns.empty()) continue;
    std::string select;
    for (const std::string& e : expressions) select += (select.empty() ? "" : ", ") + e;
    int n = 0;
    // Rows are numbered in the order of the first kept column, not by their key. One row missing
    // near the start therefore makes the rows after it differ too.
    for (const FbRow& r : db.Rows("SELECT " + select + " FROM " + table + " ORDER BY 1")) {
      std::string d;
      for (std::size_t i = 0; i < r.size(); ++i) d += (i ? " | " : "") + columns[i] + "=" + Trimmed(r[i]);
      s["ROW " + table + " #" + std::to_string(++n)] = d;
    }
  }
}

}  // namespace

std::string NormaliseSource(const std::string& aSource) {
  // The pattern runs to the end of the line, so it has to be applied before the blanks are joined;
  // afterwards no line end would be left to stop it and it would swallow the rest of the source.
  static const std::regex versionLine(R"(--[ \t]*VERSIUNE 1 @ [0-9.]*[^\n]*)");
  const std::string text = std::regex_replace(aSource, versionLine, "");
  std::string out;
  bool blank = false;
  for (char c : text) {
    const bool isBlank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (isBlank) {
      // A blank is only remembered and is written when the next visible character comes, so none
      // appears at the start or the end: "  A \n B " gives "A B".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

TStructureSnapshot ReadStructureSnapshot(const std::string& aDatabase) {
  FbTestClient db(aDatabase);
  db.Begin();
  TStructureSnapshot s;
  std::vector<std::string> tables;
  ReadRelations(db, s, tables);
  const auto indexes = ReadIndexes(db, s);
  ReadConstraints(db, s, indexes);
  ReadGenerators(db, s);
  ReadDomainsAndExceptions(db, s);
  ReadRoutines(db, s);
  ReadRows(db, s, tables);
  db.Rollback();
  return s;
}

std::string DescribeDifferences(const TStructureSnapshot& aExpected, const TStructureSnapshot& aActual,
                                int aLimit) {
  // The keys of both sides are merged, so an object present on one side alone is reported too, and
  // the set puts them in sorted order.
  std::set<std::string> keys;
  for (const auto& [k, v] : aExpected) keys.insert(k);
  for (const auto& [k, v] : aActual) keys.insert(k);
  std::string out;
  int shown = 0, total = 0;
  for (const std::string& k : keys) {
    const auto e = aExpected.find(k);
    const auto a = aActual.find(k);
    const std::string ev = e == aExpected.end() ? "<missing>" : e->second;
    const std::string av = a == aActual.end() ? "<missing>" : a->second;
    if (ev == av) continue;
    ++total;
    // The labels are fixed, so the direct build has to be the first argument. Counting goes on
    // past the limit: 18 differences with a limit of 15 print 15 entries and "... 3 more".
    if (shown++ < aLimit) out += k + "\n  db/sql:   " + ev + "\n  upgraded: " + av + "\n";
  }
  if (total > aLimit) out += "... " + std::to_string(total - aLimit) + " more\n";
  return out;
}

}  // namespace bovaris::testing
