/*
 * Runs the options window's database commands and adapts the main data module to the window's host
 * interface. The two update commands share one shape: each opens its own transaction on the
 * caller's connection, commits, and turns an exception into false plus a text, whereas the
 * connection test lets the exception reach its caller. Host methods that need dmMain look it up on
 * each call, so they do nothing or return null while it is absent.
 */
#include "desktop/shell/options/options_commands.h"

#include <QApplication>
#include <QWidget>
#include <exception>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "desktop/cloud_sync/sync/sync_bookkeeping.h"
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

}  // namespace

bool MarkDatabaseForReinitializare(TIB_Connection& aConnection, std::string& aError) {
  TIB_Transaction tr(&aConnection);
  try {
    tr.StartTransaction();
    MarkDatabaseForReinitialization(&tr);
    tr.Commit();
    return true;
  } catch (const std::exception& e) {
    aError = e.what();
    try {
      // StartTransaction itself may have failed, hence the Active test. A rollback that fails is
      // swallowed so that aError keeps the first cause.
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
  // The previous settings are not kept, so pass a connection that may be redirected.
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
  // update() only queues a repaint, which Qt carries out later in the event loop.
  for (QWidget* w : QApplication::allWidgets()) w->update();
}

ILactationRecalculator* TDataModuleOptionsHost::LactationRecalculator() { return dmMain ? this : nullptr; }

void TDataModuleOptionsHost::RecalculeazaToateLactatiile() {
  if (dmMain) dmMain->Recalcularelactatii();
}

std::string DatabasePathOfKind(int aKind, const std::string& aAppPath, const std::string& aCurrentPath) {
  std::string folder = aAppPath;
  // "/app" and "/app/" both give "/app/Data Demo/BOVARIS.FDB" for kind 1; an empty folder gives a
  // relative path.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (aKind == 1) return folder + "Data Demo/BOVARIS.FDB";
  if (aKind == 2) return folder + "Data Productie/BOVARIS.FDB";
  return aCurrentPath;
}

}  // namespace bovaris
