// The server steps of semen inventories over the farm server's remote-record
// access that the program installs (the stocks library sees only that
// interface, not the cloud client).
#pragma once

#include <functional>
#include <memory>

#include "desktop/cloud_sync/remote_record_access.h"
#include "desktop/registers/stocks/stock_document_module.h"

namespace bovaris {

class TRemoteSemenInventoryServer : public ISemenInventoryServer {
 public:
  // A new access object for each step (null when the program has none).
  using TAccessSource = std::function<std::unique_ptr<IRemoteRecordAccess>()>;
  explicit TRemoteSemenInventoryServer(TAccessSource aSource);

  bool FindOpenInventory(std::string& aNume, std::string& aPrenume) override;
  // Sends {"OPERATOR_IDGLOBAL": aIDOperator}; a reply whose RESULT is not 1,
  // or that lacks a number, a date or a global key, is a refusal.
  bool CreateInventory(int aIDOperator, int& aNrInventar, TDateTime& aDataBegin,
                       std::string& aIDGlobal) override;
  void DeleteInventory(const std::string& aIDGlobal) override;

 private:
  std::unique_ptr<IRemoteRecordAccess> Access();
  TAccessSource fSource;
};

// The program's access: the installed factory with this workstation and the
// program's cloud token (obtained once when not yet held).
std::unique_ptr<IRemoteRecordAccess> ProgramRemoteRecordAccess();

// Sets the semen inventories' server side over the installed factory; none
// while no factory is installed.
void InstallSemenInventoryServer();

}  // namespace bovaris
