// The step runner of TdmMain: the frame of every step, the script runners and
// the logged DDL wrappers.
#include <exception>

#include "core/database/home_version.h"
#include "core/database/uni_dac_components.h"
#include "core/database/uni_dac_functions.h"
#include "core/database/universal_functions.h"
#include "core/settings/core_info.h"
#include "core/text/types.h"
#include "db_updater/ddl_helpers.h"
#include "db_updater/dm_main.h"

namespace bovaris {

void TdmMain::UpdateStructure() {
  // Failure is assumed from the start and success is set on the last line, so a throw or an early
  // return cannot look like success. A failed connection replaces the value with
  // kResultNoConnection.
  errorCode = kResultUpgradeFailed;
  // Closes the connection on early returns and exceptions as well, because the caller then shuts
  // down or renames the file.
  struct Closer {
    TdmMain& m;
    ~Closer() {
      try {
        m.CloseSource();
      } catch (...) {
      }
    }
  } closer{*this};
  ConnectToDatabaseUpgrade();
  LogUpdateMessage("/* UpdateStructure */", false);
  LogUpdateMessage("", false);
  LogUpdateMessage(FormatMsg("/* Home Version %D ... */", {std::to_string(GetDB_VERSION())}), false);
  // Committed before the first step. If a step fails, the clearing call below is not reached and
  // the upgrade file keeps its mark.
  SignalUpdate(1);
  for (const TUpgradeStep& step : steps) {
    if (step.reconnectBefore) ConnectToDatabaseUpgrade();
    // Later steps are not tried on a file that lacks an earlier one.
    if (!RunStep(step)) return;
  }
  SignalUpdate(0);
  errorCode = kResultSuccess;
}

bool TdmMain::RunStep(const TUpgradeStep& aStep) {
  const std::string n = std::to_string(aStep.version);
  // With HOME at 806, step 806 is logged as done and step 807 runs, so a partly upgraded file
  // continues where it stopped. A skipped step counts as success but does not call afterRun.
  if (GetDB_VERSION() >= aStep.version) {
    LogUpdateMessage("/* versiune " + n + " deja realizata ...*/", false);
    return true;
  }
  LogUpdateMessage("", false);
  LogUpdateMessage("/* Start update versiune " + n + " */", false);
  std::unique_ptr<TUniTransaction> transaction = CreateUniTransaction(fSource.get());
  std::unique_ptr<TUniQuery> query = CreateUniQueryWithUpdate(transaction.get());
  bool done = false;
  try {
    StartUniTransaction(transaction.get(), true);
    TStepContext context(*this, transaction.get(), query.get());
    aStep.work(context);
    // The step's work may leave a result set open on the shared query, so it is closed before the
    // commit.
    query->Close();
    // The version is written in the transaction that holds the step's work, so both are committed
    // or rolled back together.
    SetHomeDBVersion(transaction.get(), aStep.version);
    CommitUniTransaction(transaction.get());
    const bool dotted = aStep.version != 816 && aStep.version != 818;
    LogUpdateMessage("/* versiune " + n + " realizata" + (dotted ? " ...*/" : " */"), false);
    done = true;
  } catch (const std::exception& e) {
    // A broken connection can make the rollback fail too; that second error is dropped so that the
    // first one is still logged and the step returns false.
    try {
      query->Close();
      RollbackObjectTransaction(transaction.get());
    } catch (...) {
    }
    LogUpdateMessage(std::string("Error : ") + e.what(), false);
  }
  LogUpdateMessage("/* Sfarsit versiune " + n + " */", false);
  if (aStep.afterRun) {
    try {
      aStep.afterRun(*this);
    } catch (...) {
    }
  }
  return done;
}

void TdmMain::ExecuteScript(TUniTransaction* aTransaction, const TScriptComponent& aScript) {
  // The whole text goes out in one call. "step806_23" is then logged as step 806 23, while a name
  // without two positive numbers gets the general line.
  ExecuteOnTransaction(aTransaction, aScript.sql);
  int n = 0, m = 0;
  GetScriptStepIndex(aScript.name, n, m);
  if (n > 0 && m > 0)
    LogUpdateMessage(FormatMsg("S-a executat pasul %d %d", {std::to_string(n), std::to_string(m)}), false);
  else
    LogUpdateMessage("S-a executat pasul.", false);
}

void TdmMain::ExecuteScriptByLine(TUniTransaction* aTransaction, const TScriptComponent& aScript) {
  std::unique_ptr<TUniQuery> query = CreateUniQueryWithUpdate(aTransaction);
  // Without this, a colon in the script's text could be taken for the start of a parameter.
  query->SetParamCheck(false);
  TTextLines lines;
  lines.SetText(aScript.sql);
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    try {
      // Each line is run as a complete statement, so a statement must not be spread over two
      // lines; blank lines are skipped.
      if (!Trim(lines[i]).empty()) {
        query->SQL().SetText(lines[i]);
        query->ExecSQL();
      }
    } catch (...) {
      // The number counts from 0, so the third line is reported as 2. The rethrow lets RunStep
      // roll the step back.
      LogUpdateMessage(FormatMsg("Eroare la linia %d din componenta %s", {std::to_string(i), aScript.name}),
                       false);
      throw;
    }
    // A script of 1200 lines reports at 0, 500 and 1000.
    if (i % 500 == 0)
      LogUpdateMessage(FormatMsg("S-au procesat %d din %d", {std::to_string(i), std::to_string(count)}),
                       false);
  }
  LogUpdateMessage(FormatMsg("S-a executat scriptul din componenta %s.", {aScript.name}), false);
}

void TdmMain::ExecuteSQLText(TUniQuery* aQuery, const std::string& aText) {
  aQuery->Close();
  aQuery->SetParamCheck(false);
  aQuery->SQL().SetText(aText);
  aQuery->ExecSQL();
  LogUpdateMessage(FormatMsg("S-a executat: %s", {aText}), false);
}

void TdmMain::LogServicesWithoutSource(TUniQuery* aQuery) {
  aQuery->Close();
  // ExecuteSQLText leaves this off on the query they share, so it is set again.
  aQuery->SetParamCheck(true);
  aQuery->SQL().SetText(
      "SELECT E.INT_DOC_NUMBER, E.INT_DOC_DATE, EI.NAME, EI.QTY FROM MANAGEMENT_IESIRI_ITEMS EI INNER JOIN "
      "MANAGEMENT_IESIRI E ON E.ID = EI.IDIESIRE WHERE EI.PRODUCT_TYPEOF = 2 AND   EI.ID_ITEM_SOURCE IS NULL "
      "ORDER BY "
      "E.INT_DOC_DATE, E.ID, EI.ID");
  aQuery->Open();
  if (aQuery->IsEmpty()) LogUpdateMessage("Nu exista servicii fara document sursa.", false);
  // The method just reads and logs, so it has to be called while these rows still exist.
  for (; !aQuery->Eof(); aQuery->Next()) {
    LogUpdateMessage(
        FormatMsg("Consum nr. %s din %s: %s x %s - sters (serviciu fara document sursa)",
                  {aQuery->FieldByName("INT_DOC_NUMBER").AsString(),
                   FormatDateTime("yyyy-mm-dd", aQuery->FieldByName("INT_DOC_DATE").AsDateTime()),
                   aQuery->FieldByName("NAME").AsString(), aQuery->FieldByName("QTY").AsString()}),
        false);
  }
  aQuery->Close();
}

void TdmMain::DoCreateGenerator(TUniTransaction* aTransaction, const std::string& aName) {
  // These wrappers log after the helper has returned, so a failed call leaves no success line. The
  // commit comes later, and a rollback can still undo an object already logged.
  CreateGenerator(aTransaction, aName);
  LogUpdateMessage(FormatMsg("S-a creat generatorul %s.", {aName}), false);
}

void TdmMain::DoCreateIndex(TUniTransaction* aTransaction, const std::string& aTable, bool aUnique,
                            const std::string& aIndexName, const std::string& aColumn) {
  // The default name is worked out here so that the index created and the one logged are the same.
  const std::string index = IndexNameOrDefault(aTable, aColumn, aIndexName);
  CreateIndex(aTransaction, aTable, aColumn, aUnique, index);
  LogUpdateMessage(
      FormatMsg("S-a creat indexul %s pentru tabela %s si coloana %s.", {index, aTable, aColumn}), false);
}

void TdmMain::DoCreatePrimaryKey(TUniTransaction* aTransaction, const std::string& aTable) {
  CreatePrimaryKey(aTransaction, aTable);
  LogUpdateMessage(FormatMsg("S-a creat cheia primara aferenta tabelei %s.", {aTable}), false);
}

void TdmMain::DoCreateBeforeInsertTrigger(TUniTransaction* aTransaction, const std::string& aTable) {
  CreateBeforeInsertTrigger(aTransaction, aTable);
  LogUpdateMessage(FormatMsg("S-a creat triggerul BI aferent tabelei %s.", {aTable}), false);
}

void TdmMain::DoChangeColumnPosition(TUniTransaction* aTransaction, const std::string& aTable, int aPosition,
                                     const std::string& aColumn) {
  // The helper takes the column before the position, the reverse of this method's order.
  ChangeColumnPosition(aTransaction, aTable, aColumn, aPosition);
  LogUpdateMessage(
      FormatMsg("S-a modificat pozitia coloanei %s la %d.", {aColumn, std::to_string(aPosition)}), false);
}

}  // namespace bovaris
