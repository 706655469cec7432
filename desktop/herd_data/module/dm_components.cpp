// The data module's components: connections, transactions, shared queries, logs.
#include "desktop/herd_data/module/dm_components.h"

#include <initializer_list>
#include <string>

#include "core/database/ib_obj_components.h"
#include "core/database/uni_dac_components.h"
#include "desktop/herd_data/module/dm_statement.h"
#include "core/logging/syncronize_log.h"

namespace bovaris {

namespace {

// Makes a query bound to the connection, with the given lines as its SQL text. Nothing is opened
// here, and an empty list leaves the text for the user of the query to fill in.
std::unique_ptr<TIB_Query> MakeQuery(TIB_Connection& aConnection, TIB_Transaction* aTransaction,
                                     std::initializer_list<std::string> aLines) {
  auto q = std::make_unique<TIB_Query>();
  q->SetIB_Connection(&aConnection);
  // Callers pass null for queries that get no transaction of their own at this point.
  if (aTransaction) q->SetIB_Transaction(aTransaction);
  for (const auto& line : aLines) q->SQL().Add(line);
  return q;
}

// The calculated fields of the operator queries: each handler computes
// only its own field.
void CalcFullName(TNativeDataSet& aDataSet) {
  // A data set without the calculated field is left alone. NUME "N1" and PRENUME "P1" give "N1
  // P1".
  if (TField* f = aDataSet.FindField("FULLNAME"))
    f->SetAsString(aDataSet.FieldByName("NUME").AsString() + " " +
                   aDataSet.FieldByName("PRENUME").AsString());
}

// NUME "N1" and COD_AUTORIZARE "C7" give "N1 (C7)".
void CalcFullOperator(TNativeDataSet& aDataSet) {
  if (TField* f = aDataSet.FindField("FULLOPERATOR"))
    f->SetAsString(aDataSet.FieldByName("NUME").AsString() + " (" +
                   aDataSet.FieldByName("COD_AUTORIZARE").AsString() + ")");
}

}  // namespace

// Builds in order of dependence: the connection, the transactions that point to it, then the
// queries that use both. Nothing connects here; TdmMain::Setup fills in the path and server and
// connects later.
TdmComponents::TdmComponents() {
  fdbSource = std::make_unique<TIB_Connection>();
  // Dialect 3 has separate DATE, TIME and TIMESTAMP types, and the clock query below selects one
  // of each.
  fdbSource->SQLDialect = 3;
  fdbSource->CharSet = "UTF8";

  auto transaction = [this] {
    auto tr = std::make_unique<TIB_Transaction>(fdbSource.get());
    // With read committed isolation, a transaction that stays open still sees what others commit
    // in the meantime.
    tr->SetIsolation(tiCommitted);
    return tr;
  };
  fibtrDelete = transaction();
  fibtrRead = transaction();
  fibtrDateTime = transaction();
  fibtrUpdate = transaction();
  fibtrInsert = transaction();
  fibtrInsertJudet = transaction();
  fibtrUpdateLactatii = transaction();
  fibtrInsertLotAnimal = transaction();
  fibtrReadUserOptions = transaction();
  fibtrUserOptions = transaction();

  TIB_Connection& db = *fdbSource;
  fqWork = MakeQuery(db, nullptr, {});
  fqGetProjectPageID = MakeQuery(db, nullptr, {});
  // The clock is selected from HOME, so an empty HOME gives no row and no time; GetForceServerDate
  // checks for that.
  fqGetDateTime = MakeQuery(
      db, fibtrDateTime.get(),
      {"SELECT ID, CURRENT_DATE AS CDATE, CURRENT_TIME AS CTIME, CURRENT_TIMESTAMP AS CNOW", "FROM HOME"});
  fqCategorii = MakeQuery(db, nullptr, {"SELECT *", "FROM CLASIFICAREMASTER"});
  fqGetUserRights = MakeQuery(db, nullptr, {"SELECT * FROM GETPROJECTPAGESRIGHT(:aIDROLE, :ITEMNAME)"});
  fqGetGrupari =
      MakeQuery(db, nullptr, {"SELECT C.ID, C.DENUMIRE", "FROM CLASIFICAREMASTER C", "ORDER BY C.ID"});
  fqGetSumarRecords =
      MakeQuery(db, nullptr,
                {"SELECT COUNT(P.ID) AS RECCOUNT", "FROM PROPRIETARI P", "UNION",
                 "SELECT COUNT(A.ID) AS RECCOUNT", "FROM ANIMALE A", "UNION",
                 "SELECT COUNT(F.ID) AS RECCOUNT", "FROM FATARI F", "UNION", "SELECT COUNT(M.ID) AS RECCOUNT",
                 "FROM MONTE M", "UNION", "SELECT COUNT(AV.ID) AS RECCOUNT", "FROM AVORTURI AV"});
  fqGetOperatoriAutorizati = MakeQuery(db, nullptr,
                                       {"SELECT ID, NUME, COD_AUTORIZARE ", "FROM OPERATORI_AUTORIZATI",
                                        "WHERE DATASTERGERE IS NULL", "ORDER BY NUME"});
  // The name has to match the one CalcFullOperator looks for, otherwise the field stays unfilled
  // without an error.
  fqGetOperatoriAutorizati->AddCalculatedField("FULLOPERATOR", ftString, 125);
  fqGetOperatoriAutorizati->OnCalcFields = CalcFullOperator;
  // These columns are hidden from display but have to stay in the SELECT, because CalcFullOperator
  // reads NUME and COD_AUTORIZARE from the row.
  for (const char* hidden : {"ID=FALSE", "NUME=FALSE", "COD_AUTORIZARE=FALSE"})
    fqGetOperatoriAutorizati->FieldsVisible().Add(hidden);
  // Stricter than the query above: an operator also needs an IDGLOBAL to be listed.
  fqFillOperatori = MakeQuery(db, nullptr,
                              {"SELECT * FROM OPERATORI_AUTORIZATI", "WHERE DATASTERGERE IS NULL",
                               "AND IDGLOBAL IS NOT NULL", "ORDER BY NUME, PRENUME"});
  fqFillOperatori->AddCalculatedField("FULLNAME", ftString, 200);
  fqFillOperatori->OnCalcFields = CalcFullName;
  fqOperatoriActivi =
      MakeQuery(db, nullptr,
                {"SELECT COUNT(ID) AS RECCOUNT", "FROM OPERATORI_AUTORIZATI ", "WHERE DATASTERGERE IS NULL"});
  // Both sides are put in upper case, so the letter case of the e-mail does not matter. Operators
  // with a DATASTERGERE are found as well.
  fqFillCodReteaOptiuni =
      MakeQuery(db, nullptr, {"SELECT * FROM OPERATORI_AUTORIZATI", "WHERE UPPER(EMAIL) = UPPER(:AEMAIL)"});
  fqFillCodReteaOptiuni->AddCalculatedField("FULLNAME", ftString, 200);
  fqFillCodReteaOptiuni->OnCalcFields = CalcFullName;
  fqInventarMS = MakeQuery(db, fibtrUpdate.get(), {"SELECT * FROM INVENTAR_MATERIALSEMINAL WHERE ID = :AID"});
  // The generator link lets a new row take its ID from the named generator.
  fqInventarMS->GeneratorLinks().Add("ID=INVENTAR_MATERIALSEMINAL_GEN");
  fqOperatiiLotAnimale = MakeQuery(db, fibtrInsertLotAnimal.get(),
                                   {"SELECT * FROM LOT_OPERATIONS_ANIMALE", "WHERE IDANIMAL = :AIDANIMAL"});
  fqOperatiiLotAnimale->GeneratorLinks().Add("ID=LOT_OPERATIONS_ANIMALE_GEN");
  // There is no WHERE, so running this empties the table for all animals. It shares its
  // transaction with the query above, so both are committed or rolled back together.
  fqDeleteOperatiiLot = MakeQuery(db, fibtrInsertLotAnimal.get(), {"DELETE FROM LOT_OPERATIONS_ANIMALE"});
  fqReadUserOptions =
      MakeQuery(db, fibtrReadUserOptions.get(),
                {"SELECT * FROM USERS_OPTIONS", "WHERE TYPEOF = :ATYPEOF", "AND IDUSER = :AIDUSER"});
  fqReadUserOptions->GeneratorLinks().Add("ID=OPTIONS_GEN");
  // Has the same text as the read query but its own transaction, so committing changed options
  // does not end the transaction used for reading them.
  fqUpdateUserOptions =
      MakeQuery(db, fibtrUserOptions.get(),
                {"SELECT * FROM USERS_OPTIONS", "WHERE TYPEOF = :ATYPEOF", "AND IDUSER = :AIDUSER"});
  fqUpdateUserOptions->GeneratorLinks().Add("ID=OPTIONS_GEN");
  fqGetCS_STATUS = MakeQuery(db, fibtrRead.get(),
                             {"SELECT * FROM GET_CONSANGVINIZARE_STATUS(:AIDANIMAL, :AIDANIMAL_TAUR)"});

  fdbSource_UNI = std::make_unique<TUniConnection>();
  fdbSource_UNI->LoginPrompt = false;
  ftrRead = std::make_unique<TUniTransaction>(fdbSource_UNI.get());
  ftrWrite = std::make_unique<TUniTransaction>(fdbSource_UNI.get());
  // UniDAC components without a transaction of their own use trRead; work meant for trWrite has to
  // name it.
  fdbSource_UNI->SetDefaultTransaction(ftrRead.get());

  // Prepares a log without starting it. TdmMain::DataModuleCreate adds the instance, program name
  // and version, replaces the 30 days with 150, and then calls Setup.
  auto log = [](const char* aTable) {
    auto l = std::make_unique<TSyncronizeLogSQLITE>();
    l->LogFolder = "NorvaSoft";
    l->LogDatabaseName = "syncroLOGGING.DB";
    l->SetLogTypeOf(logGeneral);
    l->SetLogTableName(aTable);
    l->IsLogDebug = false;
    l->ShutDownInterval = 60;
    l->LogKeepDays = 30;
    return l;
  };
  flogTerminalID = log("LOG_TERMINAL");
  flogInternalOperations = log("INTERNAL_OPERATIONS");
  fStatements = std::make_unique<TDmStatementCache>();
}

// The destructor is defined here because the header only forward-declares the component classes,
// and unique_ptr needs the complete types to delete them. The other members go in reverse order of
// declaration: queries before transactions, transactions before their connection.
TdmComponents::~TdmComponents() {
  // The kept statements go before the connection they are prepared on.
  fStatements.reset();
}

}  // namespace bovaris
