// The core manager's service module: starts and stops TCoreManager.
#pragma once

#include "services/shell/norva_service.h"

namespace bovaris {

class TServiceMain : public TNorvaService {
 public:
  std::string ClassName() const override { return "TServiceMain"; }

 protected:
  void ServiceDoWork() override { TNorvaService::ServiceDoWork(); }
  void StartServer() override;
  void StopServer() override;
  std::string AlreadyRunningText() const override { return "CoreManager already active!"; }
};

// The core manager program's entry sequence; returns the exit code.
int RunCoreManagerProgram(int argc, char** argv);

}  // namespace bovaris
