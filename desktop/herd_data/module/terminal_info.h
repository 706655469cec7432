// TTerminalInfo: the workstation identity that the synchronisation engine and
// the cloud calls present to the server. The three texts are settings of the
// installation in the application INI, section "INSTANCES".
#pragma once

#include <string>

#include "core/text/norva_tables.h"

namespace bovaris {

struct TTerminalInfo {
  int INSTANCE_NUMBER = 0;
  std::string COD_CLIENT;
  std::string OA_USERNAME;
  std::string OA_PASSWORD;
  TDevice_TYPEOF DEVICE_TYPEOF = dNone;
};

inline constexpr const char* kTerminalInfoSection = "INSTANCES";

// Reads the identity from the INI file: "COD_CLIENT", "USER_NAME" and
// "PASSWORD" of "INSTANCES" (empty when missing); DEVICE_TYPEOF is dDesktop.
// A protected password is unprotected; a plain one (as earlier installations
// wrote it) is used as it is and written back protected. A protected value
// this machine cannot read raises ENorvaError.
TTerminalInfo ReadTerminalInfo(const std::string& aIniFile, int aInstanceNumber);

// The workstation record of the running program (filled once at start-up).
TTerminalInfo& ProcessTerminalInfo();

// The workstation's identifier towards the cloud: its account name (USER_NAME
// of "INSTANCES"); without one, the program instance's identifier.
std::string TerminalIdentifier();

}  // namespace bovaris
