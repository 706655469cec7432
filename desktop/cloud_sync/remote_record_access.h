// What the windows that edit rows directly on the farm's server use of the
// cloud (nomenclature dialogs, the county and locality windows, the semen
// inventories). The windows see only this interface; the program installs
// the implementation over the farm server's helper at start-up, so no
// window library links the cloud client.
#pragma once

#include <memory>
#include <string>

#include "core/database/native_dataset.h"
#include "desktop/herd_data/module/terminal_info.h"

namespace bovaris {

class IRemoteRecordAccess {
 public:
  virtual ~IRemoteRecordAccess() = default;
  // A failure raises the server's translated message.
  virtual void ConnectToRemoteDatabase() = 0;
  virtual void DisconnectFromRemoteDatabase() = 0;
  // One synchronised record to the server; true when its reply's RESULT is 1.
  virtual bool InsertUpdateData(const std::string& aJSON_PARAMS) = 0;
  // The server's row of the table with that global key, opened in RemoteDataset().
  virtual bool GetRecordFromServerByTABLE_IDGLOBAL(const std::string& aTableName, const std::string& aIDGlobal) = 0;
  // The same by a query naming the parameter :AIDGLOBAL.
  virtual bool GetRecordFromServerBySQL_IDGLOBAL(const std::string& aSQL, const std::string& aIDGlobal) = 0;
  // A query on the server; true when it returns a row.
  virtual bool GetRecordFromServerBySQL(const std::string& aSQL) = 0;
  // One INSERT, UPDATE or DELETE on the server.
  virtual void ExecSQL(const std::string& aSQL) = 0;
  // Deletes the server's row of the table with that global key through the
  // remote dataset (the key is bound); true when a row was deleted.
  virtual bool DeleteRecordByTABLE_IDGLOBAL(const std::string& aTableName, const std::string& aIDGlobal) = 0;
  // A new semen inventory on the server (the reply JSON: RESULT, NRINVENTAR,
  // DATABEGIN, RESULT_IDGLOBAL), with the farm's port learnt at set-up.
  virtual std::string CreateInventarMaterialSeminalOnServer(const std::string& aJSON) = 0;
  // The rows of the last look-up, read by field name.
  virtual TNativeDataSet& RemoteDataset() = 0;
  // The farm server's port.
  virtual int ClientPort() const = 0;
};

class IRemoteRecordAccessFactory {
 public:
  virtual ~IRemoteRecordAccessFactory() = default;
  // A new object for one window: learns the farm's server for the
  // workstation and keeps the token; does not connect.
  virtual std::unique_ptr<IRemoteRecordAccess> Create(const TTerminalInfo& aTerminalInfo,
                                                      const std::string& aNORVA_TOKEN) = 0;
};

// The factory the program installed (null until then).
inline IRemoteRecordAccessFactory*& RemoteRecordAccessFactorySlot() {
  static IRemoteRecordAccessFactory* factory = nullptr;
  return factory;
}
inline IRemoteRecordAccessFactory* RemoteRecordAccessFactory() { return RemoteRecordAccessFactorySlot(); }
inline void SetRemoteRecordAccessFactory(IRemoteRecordAccessFactory* aFactory) {
  RemoteRecordAccessFactorySlot() = aFactory;
}

}  // namespace bovaris
