#include "desktop/shell/options/options_commands.h"

#include <QApplication>
#include <QWidget>
#include <exception>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/herd_data/module/dm_main.h"

namespace bovaris {

namespace {

void Exec(TIB_Transaction& aTransaction, const std::string& aSQL) {
  TIB_Query q;
  q.SetIB_Connection(aTransaction.IB_Connection());
  q.SetIB_Transaction(&aTransaction);
  q.SQL().SetText(aSQL);
  q.ExecSQL();
}

// A table name as a quoted identifier.
std::string Quoted(const std::string& aName) {
  std::string out = "\"";
  for (char c : aName) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// User tables (no views) that have the column, by name.
std::vector<std::string> TablesWithColumn(TIB_Transaction& aTransaction, const std::string& aColumn) {
  TIB_Query q;
  q.SetIB_Connection(aTransaction.IB_Connection());
  q.SetIB_Transaction(&aTransaction);
  q.SQL().SetText(
      "SELECT TRIM(R.RDB$RELATION_NAME) AS TABLE_NAME FROM RDB$RELATIONS R "
      "WHERE R.RDB$SYSTEM_FLAG = 0 AND R.RDB$VIEW_BLR IS NULL "
      "AND EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS F "
      "WHERE F.RDB$RELATION_NAME = R.RDB$RELATION_NAME AND F.RDB$FIELD_NAME = :C) "
      "ORDER BY R.RDB$RELATION_NAME");
  q.ParamByName("C").SetAsString(aColumn);
  q.Open();
  std::vector<std::string> tables;
  for (; !q.Eof(); q.Next()) tables.push_back(q.FieldByName("TABLE_NAME").AsString());
  q.Close();
  return tables;
}

void Start(TIB_Transaction& aTransaction) {
  if (!aTransaction.Active()) aTransaction.StartTransaction();
}

}  // namespace

void DeleteSynchronizeLogAndTablesIndexes(TIB_Transaction& aTransaction) {
  Start(aTransaction);
  Exec(aTransaction, "DELETE FROM SYNCHRONIZE_LOG");
  Exec(aTransaction, "DELETE FROM TABLES_INDEXES");
}

void DeleteSynchronizeLogging(TIB_Transaction& aTransaction) {
  Start(aTransaction);
  Exec(aTransaction, "DELETE FROM SYNCHRONIZE_LOGGING");
}

void ResetRecVersionOnAllTables(TIB_Transaction& aTransaction) {
  Start(aTransaction);
  for (const auto& table : TablesWithColumn(aTransaction, "REC_VERSION"))
    Exec(aTransaction, "UPDATE " + Quoted(table) + "\nSET REC_VERSION = 0");
}

void SetIsDirtyOnAllTables(TIB_Transaction& aTransaction) {
  Start(aTransaction);
  for (const auto& table : TablesWithColumn(aTransaction, "ISDIRTY"))
    Exec(aTransaction, "UPDATE " + Quoted(table) + "\nSET ISDIRTY = 1");
}

bool MarkDatabaseForReinitializare(TIB_Connection& aConnection, std::string& aError) {
  TIB_Transaction tr(&aConnection);
  try {
    tr.StartTransaction();
    DeleteSynchronizeLogAndTablesIndexes(tr);
    DeleteSynchronizeLogging(tr);
    ResetRecVersionOnAllTables(tr);
    SetIsDirtyOnAllTables(tr);
    tr.Commit();
    return true;
  } catch (const std::exception& e) {
    aError = e.what();
    try {
      if (tr.Active()) tr.Rollback();
    } catch (const std::exception&) {
    }
    return false;
  }
}

bool RecomputeRaseAnimale(TIB_Connection& aConnection, std::string& aError) {
  TIB_Transaction tr(&aConnection);
  try {
    tr.StartTransaction();
    Exec(tr, "UPDATE ANIMALE SET ID = ID");
    tr.Commit();
    return true;
  } catch (const std::exception& e) {
    aError = e.what();
    try {
      if (tr.Active()) tr.Rollback();
    } catch (const std::exception&) {
    }
    return false;
  }
}

void TestDatabaseConnection(TIB_Connection& aConnection, const std::string& aDatabase,
                            const std::string& aUser, const std::string& aPassword) {
  aConnection.Disconnect();
  aConnection.DatabaseName = aDatabase;
  aConnection.Server.clear();
  aConnection.Path.clear();
  aConnection.Username = aUser;
  aConnection.Password = aPassword;
  try {
    aConnection.Connect();
  } catch (...) {
    if (aConnection.Connected()) aConnection.Disconnect();
    throw;
  }
}

TIB_Connection* TDataModuleOptionsHost::PrimaryConnection() { return dmMain ? &dmMain->dbSource() : nullptr; }

void TDataModuleOptionsHost::SetupDataModule() {
  if (dmMain) dmMain->Setup();
}

void TDataModuleOptionsHost::ReloadAnimalCategories() {
  if (dmMain && dmMain->IsConnectedOk) dmMain->FillCategorie();
}

void TDataModuleOptionsHost::ApplyStateColours() {
  for (QWidget* w : QApplication::allWidgets()) w->update();
}

ILactationRecalculator* TDataModuleOptionsHost::LactationRecalculator() { return dmMain ? this : nullptr; }

void TDataModuleOptionsHost::RecalculeazaToateLactatiile() {
  if (dmMain) dmMain->Recalcularelactatii();
}

std::string DatabasePathOfKind(int aKind, const std::string& aAppPath, const std::string& aCurrentPath) {
  std::string folder = aAppPath;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (aKind == 1) return folder + "Data Demo/BOVARIS.FDB";
  if (aKind == 2) return folder + "Data Productie/BOVARIS.FDB";
  return aCurrentPath;
}

}  // namespace bovaris
