/*
 * Runs the SQL of one upgrade step on that step's transaction and builds the statement texts that
 * several steps share. AddStep7 wraps a work function so that a new TStep7 is made when the step
 * runs, which restarts the "pas N" count at 1. Scripts, queries and the TdmUpdate helper work on
 * the same transaction, and Commit divides a step into parts that stay in the database even if a
 * later part fails.
 */
#include "db_updater/edition7/step7.h"

#include <exception>
#include <set>

#include "core/database/home_version.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/text/types.h"
#include "db_updater/ddl_helpers.h"
#include "db_updater/edition7/dm_main7.h"

namespace bovaris {

TStep7::TStep7(TStepContext& aContext, TdmMain7& aMain7)
    : fContext(aContext), fMain7(aMain7), fUpdate(std::make_unique<TdmUpdate>(aContext.Main(), aContext.Transaction())) {}

// The count advances only for logged scripts, and only after success: a failing script raises
// before its line is written.
void TStep7::Script(const std::string& aSql, bool aLogged) {
  ExecuteOnTransaction(Transaction(), aSql);
  if (aLogged) Log("pas " + std::to_string(++fPas) + " ok ...");
}

void TStep7::Farm(TSqlObjectKind aKind, const std::string& aName) {
  Script(TSqlScriptSet::FarmDatabase().Object(aKind, aName).text);
}

// The whole batch gets a single "pas N ok ..." line, which also appears when failing lines were
// passed over.
void TStep7::ByLine(const std::vector<std::string>& aLines, bool aIgnoreErrors) {
  for (const std::string& line : aLines) {
    if (Trim(line).empty()) continue;
    try {
      ExecuteOnTransaction(Transaction(), line);
    } catch (const std::exception&) {
      // Rethrowing leaves the remaining lines unrun and the batch unlogged.
      if (!aIgnoreErrors) throw;
    }
  }
  Log("pas " + std::to_string(++fPas) + " ok ...");
}

void TStep7::Commit(bool aReconnect) {
  CommitUniTransaction(Transaction());
  if (aReconnect) {
    // The step's transaction stays bound to the connection: its metadata is
    // read anew by the next transaction.
  }
  StartUniTransaction(Transaction(), true);
}

// The version is written before the commit, so it becomes permanent together with the work done so
// far; what follows runs in a new transaction.
void TStep7::CommitVersion(int aVersion) {
  fUpdate->UpdateVersion(aVersion);
  Commit();
}

void TStep7::Log(const std::string& aText, bool aPlain) { fContext.Main().LogUpdateMessage(aText, aPlain); }

std::string TStep7::Scalar(const std::string& aSql) {
  std::unique_ptr<TUniQuery> query = CreateUniQuery(Transaction());
  query->SQL().SetText(aSql);
  query->Open();
  if (query->IsEmpty()) return "";
  return query->Fields().Fields(0).AsString();
}

// The names are read into a list first, so callers can change tables while looping over them. Trim
// removes the blanks that pad Firebird's system names; with them, lookups in the name sets would
// miss.
std::vector<std::string> TStep7::UserTables() {
  std::unique_ptr<TUniQuery> query = CreateUniQuery(Transaction());
  query->SQL().SetText(
      "SELECT R.RDB$RELATION_NAME AS TABLENAME\nFROM RDB$RELATIONS R\nWHERE R.RDB$FLAGS = 1\n"
      "ORDER BY R.RDB$RELATION_NAME");
  query->Open();
  std::vector<std::string> names;
  for (; !query->Eof(); query->Next()) names.push_back(Trim(query->FieldByName("TABLENAME").AsString()));
  return names;
}

std::string FarmTextWith(TSqlObjectKind aKind, const std::string& aName, const std::string& aFrom,
                         const std::string& aTo) {
  std::string text = TSqlScriptSet::FarmDatabase().Object(aKind, aName).text;
  // Only the first occurrence is replaced. The error stops the step if the structure script has
  // changed, instead of running a text that does not fit this era.
  const std::size_t at = text.find(aFrom);
  if (at == std::string::npos) RaiseError("Textul lui " + aName + " nu mai contine: " + aFrom);
  return text.replace(at, aFrom.size(), aTo);
}

// Works line by line, so it relies on the script giving each column its own line that starts with
// the column name.
std::string FarmTableWithout(const std::string& aTable, const std::vector<std::string>& aColumns) {
  const std::string text = TSqlScriptSet::FarmDatabase().Object(TSqlObjectKind::Table, aTable).text;
  TTextLines lines;
  lines.SetText(text);
  std::string out;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = Trim(lines[i]);
    bool drop = false;
    // The blank after the name guards against longer names: for "COD", the line "COD_RASA
    // VARCHAR(5)," has '_' at index 3 and is kept.
    for (const std::string& column : aColumns)
      drop = drop || (line.rfind(column, 0) == 0 && line.size() > column.size() && line[column.size()] == ' ');
    if (!drop) out += lines[i] + "\n";
  }
  // A column left last before the closing bracket loses its comma.
  const std::size_t close = out.find_last_of(')');
  // Looks back from the bracket over blanks and line ends: "A INTEGER,\n)" becomes "A INTEGER\n)".
  const std::size_t comma = out.find_last_not_of(" \n", close - 1);
  if (close != std::string::npos && comma != std::string::npos && out[comma] == ',') out.erase(comma, 1);
  return out;
}

// An ID given by the caller is kept unless it is 0, which lets step 330 insert its fixed IDs.
std::string KeyTriggerText(const std::string& aName, const std::string& aTable, const std::string& aGenerator,
                           bool aFlagged) {
  return "CREATE OR ALTER TRIGGER " + aName + " FOR " + aTable +
         "\nACTIVE BEFORE INSERT POSITION 0\nAS\nBEGIN\n  IF ((NEW.ID IS NULL) OR (NEW.ID = 0)) THEN NEW.ID = GEN_ID(" +
         aGenerator + ", 1);\n" + (aFlagged ? "  NEW.ISDIRTY = 1;\n" : "") + "END";
}

std::string SyncInsertTriggerText(const std::string& aName, const std::string& aTable) {
  return "CREATE OR ALTER TRIGGER " + aName + " FOR " + aTable +
         "\nACTIVE BEFORE INSERT POSITION 0\nAS\n  DECLARE VARIABLE VIDGLOBAL VARCHAR(128);\nBEGIN\n"
         "  NEW.ISDIRTY = 1;\n  IF (NEW.REC_VERSION IS NULL) THEN NEW.REC_VERSION = 0;\n"
         "  IF (NEW.IDGLOBAL IS NULL) THEN\n  BEGIN\n"
         "    EXECUTE PROCEDURE COMPUTEIDGLOBAL RETURNING_VALUES :VIDGLOBAL;\n"
         "    NEW.IDGLOBAL = VIDGLOBAL || CAST(GEN_ID(IDGLOBAL_GEN, 1) AS VARCHAR(20));\n  END\nEND";
}

void AddStep7(std::vector<TUpgradeStep>& aSteps, TdmMain7& aMain, int aVersion,
              std::function<void(TStep7&)> aWork) {
  // aWork is copied into the step, but aMain is held by reference and must outlive the list of
  // steps.
  aSteps.push_back({aVersion, [&aMain, aWork](TStepContext& c) {
                      TStep7 step(c, aMain);
                      aWork(step);
                    }});
}

bool SkippedByTheFills(const std::string& aTable) {
  static const std::set<std::string> names = {
      "HOME",  "DELETEDRECORDS", "GARBAGECOLLECTOR", "PERSONALOPTIONS", "SYNCHRONIZE_LOG", "BACKUPFILES",
      "COEFICIENTI_CONTROL_LACTATIE", "OPTIONS", "PROJECTPAGES", "PROJECTPAGES_ROLES", "USERS", "USERS_LOG",
      "USERS_OPTIONS", "TEMP_TABLE", "OPERATORI_AUTORIZATI"};
  return names.count(aTable) > 0;
}

// aValues goes into the SQL as written and must hold eleven values in the column order shown.
void BreedRow(TStep7& s, const std::string& aValues) {
  s.ByLine({"INSERT INTO RASE (ID, DENUMIRE, COD_RASA, SIMBOL_RASA, ISACTIV, TULPINA, ISDIRTY, IDGLOBAL, "
            "REC_VERSION, ORDERINDEX, GRUP_RASA) VALUES (" + aValues + ")"},
           true);
}

std::string DeleteTriggerTextNamed(const std::string& aName, const std::string& aTable) {
  std::string text = TriggerBeforeDeleteText(aTable);
  // Replaces by position, so the text must begin with the 24 characters of the prefix followed by
  // the table name and "_3"; for RASE, the six characters of "RASE_3" give way to aName.
  return text.replace(std::string("CREATE OR ALTER TRIGGER ").size(), (aTable + "_3").size(), aName);
}

// The flag is raised only when the old value was 0 or NULL. An update that takes ISDIRTY from 1 to
// 0 therefore goes through, which is how a row can be marked as clean again.
std::string DirtyTriggerText(const std::string& aName, const std::string& aTable) {
  return "CREATE OR ALTER TRIGGER " + aName + " FOR " + aTable +
         "\nACTIVE BEFORE UPDATE POSITION 0\nAS\nBEGIN\n"
         "  IF ((OLD.ISDIRTY = 0) OR (OLD.ISDIRTY IS NULL)) THEN BEGIN\n    NEW.ISDIRTY = 1;\n  END\nEND";
}

}  // namespace bovaris
