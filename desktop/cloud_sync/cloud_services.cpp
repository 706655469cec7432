/*
 * Connects the desktop shell and its windows to the cloud client. InstallCloudServices registers
 * two long-lived objects: one fetches operator tokens, the other is a factory whose Create builds
 * a record access for a given terminal and token. That access owns one helper and passes its calls
 * to it, so the connection, the dataset and the client port are shared by its methods and end with
 * the object.
 */
#include "desktop/cloud_sync/cloud_services.h"

#include "core/database/native_sql.h"
#include "core/text/core_functions.h"
#include "desktop/cloud_sync/client/api_data_info.h"
#include "desktop/cloud_sync/client/remotedb_functions.h"

namespace bovaris {

namespace {

class TRemoteRecordAccess : public IRemoteRecordAccess {
 public:
  TRemoteRecordAccess(const TTerminalInfo& aTerminalInfo, const std::string& aToken) : fToken(aToken) {
    fHelper.Setup(aTerminalInfo, aToken);
  }
  // A destructor is noexcept by default, so an exception escaping from the disconnect would
  // terminate the program; it is swallowed here.
  ~TRemoteRecordAccess() override {
    try {
      fHelper.DisconnectFromRemoteDatabase();
    } catch (...) {
    }
  }
  void ConnectToRemoteDatabase() override { fHelper.ConnectToRemoteDatabase(); }
  void DisconnectFromRemoteDatabase() override { fHelper.DisconnectFromRemoteDatabase(); }
  bool InsertUpdateData(const std::string& aJSON_PARAMS) override { return fHelper.InsertUpdateData(aJSON_PARAMS); }
  bool GetRecordFromServerByTABLE_IDGLOBAL(const std::string& aTableName, const std::string& aIDGlobal) override {
    return fHelper.GetRecordFromServerByTABLE_IDGLOBAL(aTableName, aIDGlobal);
  }
  bool GetRecordFromServerBySQL_IDGLOBAL(const std::string& aSQL, const std::string& aIDGlobal) override {
    return fHelper.GetRecordFromServerBySQL_IDGLOBAL(aSQL, aIDGlobal);
  }
  bool GetRecordFromServerBySQL(const std::string& aSQL) override { return fHelper.GetRecordFromServerBySQL(aSQL); }
  void ExecSQL(const std::string& aSQL) override { fHelper.ExecSQL(aSQL); }
  bool DeleteRecordByTABLE_IDGLOBAL(const std::string& aTableName, const std::string& aIDGlobal) override {
    // A table name cannot be a bound parameter and goes into the SQL text itself, so anything but
    // a plain identifier is refused first.
    if (!IsSqlIdentifier(aTableName)) throw ENorvaError("Invalid table name " + aTableName);
    // This is the same dataset that RemoteDataset hands out: a result set still open there is
    // closed and its SQL replaced.
    TXDataset& d = fHelper.Dataset();
    d.Close();
    d.SQL().SetText(FormatMsg("DELETE FROM %S WHERE IDGLOBAL = :AIDGLOBAL", {aTableName}));
    d.ParamByName("AIDGLOBAL").SetAsString(aIDGlobal);
    try {
      d.ExecSQL();
    } catch (const std::exception& e) {
      // Does not return, so the row count below is read only after a successful delete: 1 row
      // gives true, 0 rows give false without an error.
      TNorva_xDATA_Functions::RaiseServerException(
          TCloudClientRef{TCloudClientRef::RemoteDB, fHelper.Database().ServerAddress()}, e);
    }
    return d.RowsAffected() > 0;
  }
  std::string CreateInventarMaterialSeminalOnServer(const std::string& aJSON) override {
    std::string reply;
    // The qualifier is needed because the method's own name hides the free function.
    return bovaris::CreateInventarMaterialSeminalOnServer(fHelper.ClientPort(), fToken, aJSON, reply);
  }
  TNativeDataSet& RemoteDataset() override { return fHelper.Dataset(); }
  int ClientPort() const override { return fHelper.ClientPort(); }

 private:
  TBovarisRemoteDB_Helper fHelper;
  std::string fToken;
};

}  // namespace

std::string TCloudAuthorization::GetNorvaAdminTokenByOperatorAutorizat(const std::string& aCodClient,
                                                                        const std::string& aUserName,
                                                                        const std::string& aPassword) {
  TNorvaAdminJWT token;
  bovaris::GetNorvaAdminTokenByOperatorAutorizat(aCodClient, aUserName, aPassword, token);
  return token;
}

std::unique_ptr<IRemoteRecordAccess> TRemoteRecordAccessFactory::Create(const TTerminalInfo& aTerminalInfo,
                                                                        const std::string& aNORVA_TOKEN) {
  return std::make_unique<TRemoteRecordAccess>(aTerminalInfo, aNORVA_TOKEN);
}

void InstallCloudServices() {
  // Static because the registered pointers must outlive this call.
  static TCloudAuthorization authorization;
  static TRemoteRecordAccessFactory factory;
  // Changes a copy and sets it back whole, so the other services already installed are kept.
  TShellServices services = ShellServices();
  services.cloud = &authorization;
  SetShellServices(services);
  SetRemoteRecordAccessFactory(&factory);
}

}  // namespace bovaris
