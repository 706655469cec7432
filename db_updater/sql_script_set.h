// The SQL scripts the updater carries, read into statements and indexed by
// the object each one creates: the structure scripts of the farm database
// (db/sql, the final form of every object) and the updater's own step
// scripts (the forms the steps need before the final one).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bovaris {

enum class TSqlObjectKind {
  None,         // a comment only
  IsqlCommand,  // SET SQL DIALECT, SET NAMES, COMMIT
  Table,
  PrimaryKey,  // ALTER TABLE .. ADD [CONSTRAINT n] PRIMARY KEY
  Constraint,  // ALTER TABLE .. ADD CONSTRAINT n (foreign key, unique, check)
  AlterTable,  // any other ALTER TABLE (name: "TABLE.COLUMN" when one column is named)
  Index,
  Generator,
  GeneratorValue,  // SET GENERATOR .. TO ..
  Domain,
  Exception,
  Function,
  Procedure,
  Trigger,
  View,
  Comment,  // name: "TABLE.COLUMN" for a column, else the object's name
  Rows,     // INSERT / UPDATE OR INSERT into the table
  Data,     // UPDATE / DELETE of rows
  Block,    // EXECUTE BLOCK
};

std::string SqlObjectKindName(TSqlObjectKind aKind);
// "TABLE", "PROCEDURE", ... back to the kind; None for an unknown word.
TSqlObjectKind SqlObjectKindByName(const std::string& aName);

struct TSqlStatement {
  std::string file;
  TSqlObjectKind kind = TSqlObjectKind::None;
  std::string name;   // upper-case; empty for unnamed keys and blocks
  std::string table;  // the table a key, index, trigger, comment or row belongs to
  std::string text;   // the statement without the comments in front of it
};

struct TSqlScriptFile {
  std::string name;
  std::string text;
};

class TSqlScriptSet {
 public:
  // Reads the files in the given order. A statement of a kind not listed
  // above raises "Instructiune necunoscuta in <file>: <head>".
  explicit TSqlScriptSet(const std::vector<TSqlScriptFile>& aFiles);

  // db/sql, carried in the program.
  static const TSqlScriptSet& FarmDatabase();
  // The updater's step scripts, carried in the program.
  static const TSqlScriptSet& StepScripts();

  const std::vector<TSqlStatement>& Statements() const { return fStatements; }
  // The last statement defining the object (scripts may define an object
  // again with CREATE OR ALTER); raises "Obiectul <KIND> <name> lipseste din
  // scripturile <where>" when none does.
  const TSqlStatement& Object(TSqlObjectKind aKind, const std::string& aName) const;
  bool Has(TSqlObjectKind aKind, const std::string& aName) const;
  // The same, looked up among the statements of one file.
  const TSqlStatement& ObjectInFile(const std::string& aFile, TSqlObjectKind aKind,
                                    const std::string& aName) const;
  // The one statement of a file that holds exactly one.
  const std::string& OnlyStatementOf(const std::string& aFile) const;

  // CREATE TABLE without its primary-key clause.
  std::string CreateTableWithoutPrimaryKey(const std::string& aTable) const;
  // ALTER TABLE .. ADD [CONSTRAINT n] PRIMARY KEY (..): the table's own
  // statement, else made from the primary-key clause of its CREATE TABLE.
  std::string PrimaryKeyOf(const std::string& aTable) const;
  // The rows inserted into the table with these ids, each statement on one
  // line; raises when an id has no row.
  std::vector<std::string> RowsOf(const std::string& aTable, const std::vector<int>& aIds) const;
  // The value SET GENERATOR gives the generator (its last one).
  long long GeneratorValueOf(const std::string& aGenerator) const;

 private:
  std::vector<TSqlStatement> fStatements;
  // kind and name -> index of the last defining statement
  std::map<std::pair<TSqlObjectKind, std::string>, std::size_t> fIndex;
};

// The files carried in the program (generated at build time).
std::vector<TSqlScriptFile> EmbeddedFarmDatabaseScripts();
std::vector<TSqlScriptFile> EmbeddedStepScripts();

// Reads one statement: its kind, name and table.
TSqlStatement ClassifySqlStatement(const std::string& aFile, const std::string& aStatement);

}  // namespace bovaris
