/*
 * Finds, creates and deletes a semen inventory on a remote server, through an access object that
 * the source function supplies afresh for each call. Access raises an error when there is none, so
 * no step goes on without a server. Lookup and deletion hold the connection with a scope guard,
 * while creation sends one JSON request and reads the new inventory from the reply.
 */
#include "desktop/registers/stocks/semen_inventory_server.h"

#include "core/text/core_functions.h"
#include "core/text/json_segments.h"
#include "desktop/herd_data/sync/dm_sync.h"
#include "desktop/herd_data/module/terminal_info.h"

namespace bovaris {

namespace {

constexpr const char* kTable = "INVENTAR_MATERIALSEMINAL";
// The server's open inventory and the name of the operator who opened it.
constexpr const char* kOpenInventorySQL =
    "SELECT I.ID, OA.NUME, OA.PRENUME FROM INVENTAR_MATERIALSEMINAL I "
    "LEFT JOIN OPERATORI_AUTORIZATI OA ON OA.ID = I.IDOPERATOR "
    "WHERE I.DATAINCHIDERII IS NULL";

// Connected for one step; disconnected when the step ends, raised or not.
class TConnected {
 public:
  explicit TConnected(IRemoteRecordAccess& aAccess) : fAccess(aAccess) { fAccess.ConnectToRemoteDatabase(); }
  // An error while disconnecting is swallowed, so it cannot replace the step's result or terminate
  // the program during another exception.
  ~TConnected() {
    try {
      fAccess.DisconnectFromRemoteDatabase();
    } catch (...) {
    }
  }
  TConnected(const TConnected&) = delete;
  TConnected& operator=(const TConnected&) = delete;

 private:
  IRemoteRecordAccess& fAccess;
};

}  // namespace

TRemoteSemenInventoryServer::TRemoteSemenInventoryServer(TAccessSource aSource)
    : fSource(std::move(aSource)) {}

std::unique_ptr<IRemoteRecordAccess> TRemoteSemenInventoryServer::Access() {
  auto access = fSource ? fSource() : nullptr;
  if (!access) RaiseError(kSemenInventoryNeedsServer);
  return access;
}

bool TRemoteSemenInventoryServer::FindOpenInventory(std::string& aNume, std::string& aPrenume) {
  auto access = Access();
  // Declared after access and therefore destroyed first, so it disconnects while the access object
  // still exists.
  TConnected connected(*access);
  // With no open inventory both names keep the values the caller gave them.
  if (!access->GetRecordFromServerBySQL(kOpenInventorySQL)) return false;
  TNativeDataSet& d = access->RemoteDataset();
  aNume = d.FieldByName("NUME").AsString();
  aPrenume = d.FieldByName("PRENUME").AsString();
  return true;
}

bool TRemoteSemenInventoryServer::CreateInventory(int aIDOperator, int& aNrInventar, TDateTime& aDataBegin,
                                                  std::string& aIDGlobal) {
  auto access = Access();
  const std::string reply =
      access->CreateInventarMaterialSeminalOnServer(SetSegmentInteger("", "OPERATOR_IDGLOBAL", aIDOperator));
  // A reply without RESULT counts as done.
  const TJSONValue json = StringToSuperObject(reply);
  if (JSONHasMember(json, "RESULT") && GetIntegerFromJSON_OBJECT(json, "RESULT") != 1) return false;
  const std::int64_t number = GetSegmentInteger(reply, "NRINVENTAR", true);
  const TDateTime date = GetSegmentDateTime(reply, "DATABEGIN", true);
  const std::string idGlobal = GetSegmentString(reply, "RESULT_IDGLOBAL", true);
  // A row the server did not fully describe is not kept here.
  if (number <= 0 || number > 2147483647 || date <= 0 || idGlobal.empty()) return false;
  // The outputs are set only after all checks, so a refused reply changes none of them. The range
  // test makes this cast exact: 2147483647 passes, 2147483648 is refused.
  aNrInventar = static_cast<int>(number);
  aDataBegin = date;
  aIDGlobal = idGlobal;
  return true;
}

void TRemoteSemenInventoryServer::DeleteInventory(const std::string& aIDGlobal) {
  auto access = Access();
  TConnected connected(*access);
  // Looked up first, so an inventory the server does not have is passed over.
  if (access->GetRecordFromServerByTABLE_IDGLOBAL(kTable, aIDGlobal))
    access->DeleteRecordByTABLE_IDGLOBAL(kTable, aIDGlobal);
}

std::unique_ptr<IRemoteRecordAccess> ProgramRemoteRecordAccess() {
  IRemoteRecordAccessFactory* factory = RemoteRecordAccessFactory();
  if (!factory) return nullptr;
  return factory->Create(ProcessTerminalInfo(), GetTerminalAdminToken());
}

void InstallSemenInventoryServer() {
  static TRemoteSemenInventoryServer server(ProgramRemoteRecordAccess);
  // The static object outlives this call, so its address can be registered. The factory has to be
  // set before this runs, otherwise nullptr is registered.
  SetSemenInventoryServer(RemoteRecordAccessFactory() ? &server : nullptr);
}

}  // namespace bovaris
