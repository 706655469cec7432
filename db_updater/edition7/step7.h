// What a step of the older generation does on its transaction: its scripts
// (each followed by "pas N ok ..."), the objects of the farm database's
// structure scripts by name, the statement generators, and commits between
// its parts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db_updater/dm_main.h"
#include "db_updater/edition7/dm_update.h"
#include "db_updater/sql_script_set.h"

namespace bovaris {

class TdmMain7;

class TStep7 {
 public:
  TStep7(TStepContext& aContext, TdmMain7& aMain7);

  // Runs one script; with aLogged its "pas N ok ..." line follows.
  void Script(const std::string& aSql, bool aLogged = true);
  // The object's text from the structure scripts (its final form).
  void Farm(TSqlObjectKind aKind, const std::string& aName);
  void FarmProcedure(const std::string& aName) { Farm(TSqlObjectKind::Procedure, aName); }
  void FarmTrigger(const std::string& aName) { Farm(TSqlObjectKind::Trigger, aName); }
  // Each non-blank line run by itself; with aIgnoreErrors a failing line is
  // passed over.
  void ByLine(const std::vector<std::string>& aLines, bool aIgnoreErrors);
  // Commits the work so far and goes on in a new transaction; with
  // aReconnect the connection is opened anew in between.
  void Commit(bool aReconnect = false);
  // Sets the version and commits (for steps whose version must stand before
  // their last part).
  void CommitVersion(int aVersion);
  void Log(const std::string& aText, bool aPlain = false);
  // The first value of a one-row query, as text ("" for none).
  std::string Scalar(const std::string& aSql);
  // The names of the user tables, in name order.
  std::vector<std::string> UserTables();

  TdmUpdate& Update() { return *fUpdate; }
  TUniTransaction* Transaction() { return fContext.Transaction(); }
  TdmMain7& Main7() { return fMain7; }

 private:
  TStepContext& fContext;
  TdmMain7& fMain7;
  std::unique_ptr<TdmUpdate> fUpdate;
  int fPas = 0;
};

// The object's final text with one passage replaced (for a step before a
// column it names existed); raises when the passage is not there.
std::string FarmTextWith(TSqlObjectKind aKind, const std::string& aName, const std::string& aFrom,
                         const std::string& aTo);

// The table's CREATE TABLE of the structure scripts without the named
// columns (those later steps add).
std::string FarmTableWithout(const std::string& aTable, const std::vector<std::string>& aColumns);

// A key trigger (before insert, position 0): the ID from the generator when
// NULL or 0; flagged: ISDIRTY = 1 as well.
std::string KeyTriggerText(const std::string& aName, const std::string& aTable, const std::string& aGenerator,
                           bool aFlagged = false);
// A sync insert trigger (before insert, position 0): ISDIRTY 1, REC_VERSION 0
// when NULL, a new global identity when IDGLOBAL is NULL.
std::string SyncInsertTriggerText(const std::string& aName, const std::string& aTable);
// The delete-record trigger under another name.
std::string DeleteTriggerTextNamed(const std::string& aName, const std::string& aTable);
// A dirty trigger (before update, position 0).
std::string DirtyTriggerText(const std::string& aName, const std::string& aTable);

// The steps of each range.
void AddSteps307To330(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain);
void AddSteps331To356(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain);
void AddSteps357To379(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain);
void AddSteps400To728(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain);
void AddSteps729To800(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain);
// A step of aVersion whose work is aWork on a TStep7.
void AddStep7(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain, int aVersion,
              std::function<void(TStep7&)> aWork);
// The tables the fills and the markings leave alone.
bool SkippedByTheFills(const std::string& aTable);
// The animal's kind at each event (step 400), the flags kept.
void FillEventAnimalKinds(TStep7& s);
// The generic unit row: found by its name in any case, else inserted.
void GenericUnit(TStep7& s, const std::string& aUnit, const std::string& aIdGlobal);
// Each line of a breed script run by itself, errors passed over.
void BreedRow(TStep7& s, const std::string& aValues);

}  // namespace bovaris
