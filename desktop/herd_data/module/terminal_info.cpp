/*
 * Reads the workstation identity from the INI file and holds the process-wide record of it.
 * ReadTerminalInfo only returns its result; the caller has to store it in ProcessTerminalInfo.
 * Until an account name is there, TerminalIdentifier answers with the instance name of the
 * published options.
 */
#include "desktop/herd_data/module/terminal_info.h"

#include "core/logging/log.h"
#include "core/text/ini_file.h"
#include "core/text/secret_store.h"
#include "desktop/herd_data/module/options_snapshot.h"

namespace bovaris {

TTerminalInfo ReadTerminalInfo(const std::string& aIniFile, int aInstanceNumber) {
  TTerminalInfo result;
  result.INSTANCE_NUMBER = aInstanceNumber;
  result.DEVICE_TYPEOF = dDesktop;

  TIniFile ini(aIniFile);
  result.COD_CLIENT = ini.ReadString(kTerminalInfoSection, "COD_CLIENT", "");
  result.OA_USERNAME = ini.ReadString(kTerminalInfoSection, "USER_NAME", "");
  const std::string stored = ini.ReadString(kTerminalInfoSection, "PASSWORD", "");
  result.OA_PASSWORD = UnprotectSecret(stored);

  // An empty password is left as it is, so nothing is written for a missing key.
  if (!stored.empty() && !IsProtectedSecret(stored)) {
    // A password kept in the clear is replaced by its protected form.
    try {
      ini.WriteString(kTerminalInfoSection, "PASSWORD", ProtectSecret(stored));
      ini.UpdateFile();
    } catch (const std::exception& e) {
      if (TLOG::GetInstance().IsInitialized())
        TLOG::GetInstance().WriteWarningLog(std::string("INSTANCES: parola nu a putut fi protejata: ") +
                                            e.what());
    }
  }
  return result;
}

TTerminalInfo& ProcessTerminalInfo() {
  static TTerminalInfo info;
  return info;
}

std::string TerminalIdentifier() {
  const std::string& account = ProcessTerminalInfo().OA_USERNAME;
  return account.empty() ? CurrentOptions()->instance : account;
}

}  // namespace bovaris
