// TBovarisSyncronize: one synchronisation run between the local farm
// database and the farm's server. The handshake (port, token, minimum
// version, start signal), the receive phase (the server's changed rows table
// by table, then its deletions), the send phase (local dirty rows and local
// deletions) and the finish (end signal, semen stock cards).
//
// Use: create on the local read transaction, Setup, SetupCallback,
// Syncronize once, free. Every local write runs in a transaction of its own
// on the read transaction's connection. A run writes a user log (log
// component 12) and a debug log (component 13) under the run's log group;
// with aShowInterface false Syncronize never raises (the outcome is only in
// the logs), otherwise the busy text or the error leaves it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/logging/log_types.h"
#include "core/text/collections.h"
#include "core/text/norva_base.h"
#include "desktop/cloud_sync/client/xdata_functions.h"
#include "desktop/cloud_sync/sync/sync_record.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/herd_data/module/terminal_info.h"

namespace bovaris {

class TUniTransaction;
class TUniversalQuery;
class TTHREAD_LOGGING;
class TRemoteDBDatabase;
class TXDataset;
class TField;

// The program's synchronisation level, compared with the server's minimum.
inline constexpr const char* kSyncronizeLevel = "7.0.1.14";
inline constexpr const char* kServerBusyText = "In acest moment se efectueaza o sincronizare cu un alt utilizator!";

class TBovarisSyncronize : public TNorvaBaseClass {
 public:
  // Refuses: "Invalid constructor - use Create(aReadTransaction: TUniTransaction)".
  TBovarisSyncronize();
  explicit TBovarisSyncronize(TUniTransaction* aReadTransaction);
  ~TBovarisSyncronize() override;
  std::string ClassName() const override { return "TBovarisSyncronize"; }

  // Takes effect at the next Setup.
  void SetupPROGRAM_INFO(const std::string& aPROGRAM_NAME, const std::string& aPROGRAM_VERSION,
                         int aPROGRAM_IDINSTANCE);
  // aTERMINALID travels in the start and end signals (the desktop passes
  // TerminalIdentifier()).
  void Setup(const TTerminalInfo& aTerminalInfo, const std::string& aTERMINALID, bool aShowInterface);
  void SetupCallback(TFeedbackJSON_Callback aExternalProgress);
  void Syncronize();

  int UserLogGroup() const { return fUSER_IDGROUP; }
  int DebugLogGroup() const { return fDEBUG_IDGROUP; }
  // Every entry the run writes, as it is queued to its log (12 or 13).
  using TLogObserver = std::function<void(std::uint8_t aComponent, TLOG_TYPEOF aKind, const std::string& aText)>;
  void SetLogObserver(TLogObserver aObserver) { fLogObserver = std::move(aObserver); }
  // Rows a remote read brings at a time (500 unless set).
  void SetRemotePageRows(int aRows) { fRemotePageRows = aRows; }

 private:
  // Log writers: each writes the first text and, when not empty, the second.
  void WriteDebugError(const std::string& a, const std::string& b = {});
  void WriteDebugInfo(const std::string& a, const std::string& b = {});
  void WriteDebugWarning(const std::string& a, const std::string& b = {});
  void WriteUserError(const std::string& a, const std::string& b = {});
  void WriteUserInfo(const std::string& a, const std::string& b = {});
  void WriteUserWarning(const std::string& a, const std::string& b = {});
  void WriteBothError(const std::string& a, const std::string& b = {});
  void WriteBothInfo(const std::string& a, const std::string& b = {});
  void WriteBothWarning(const std::string& a, const std::string& b = {});
  void Write(bool aUser, bool aDebug, TLOG_TYPEOF aKind, const std::string& a, const std::string& b);
  void Progress(int aTypeOf, const std::string& aValue);

  TNorvaAdminJWT GetNorvaToken();
  std::string GetSignalJSON() const;
  void RunSteps(int aLocalVersion);

  // Receive.
  bool ImportDataFromServer();
  bool ProcessServerDataByTYPEOF(int aCode);
  void OpenServerDataByTYPEOF(int aCode, int aStartVersion);
  void FillServerFKByTYPEOF(int aCode);
  void AddServerFKByIDGLOBAL(int aParentCode, const std::string& aIDGLOBAL);
  bool LocateLocalRecordByTYPEOF(int aCode);
  bool ImportDataByTYPEOF(int aCode);
  bool ImportDeletedRecords();
  void RecomputeStocMaterialSeminal(bool aAll);
  // Send.
  bool ExportDataToServer(int aN, int& aV);
  bool ExportDataByTYPEOF(int aCode, int aN, int& aV);
  bool SendRecordByTYPEOF(int aCode, int aVersion);
  bool cleanLocalDataByTYPEOF(int aCode);
  void LogKeptOutRows(int aCode);

  // The current server row's fields by name.
  IQueryFieldParam& ServerField(std::string_view aName);
  TSyncFieldSource ServerRow();
  void OpenRemote(const std::string& aSQL);

  TTerminalInfo fTerminalInfo;
  std::string fTERMINALID;
  bool fShowInterface = false;
  TUniTransaction* readTransaction = nullptr;
  bool fIsServerNewVersion = false;
  bool fIsDriverFirebird = false;
  std::string fPROGRAM_NAME, fPROGRAM_VERSION;
  int fPROGRAM_IDINSTANCE = 0;
  std::unique_ptr<TTHREAD_LOGGING> userLOG, debugLOG;
  int fUSER_IDGROUP = 0, fDEBUG_IDGROUP = 0;
  int fClientPORT = 0;
  TNorvaAdminJWT fNORVA_TOKEN;
  std::string workingTableNAME;
  int recordsProcessed = 0, recordsINSERTED = 0, recordsUPDATED = 0;
  std::unique_ptr<TRemoteDBDatabase> remoteDATABASE;
  std::unique_ptr<TXDataset> remoteDATASET;
  std::unique_ptr<TUniversalQuery> syncroQueryRead;
  TSimpleCollection serverFK_Collection;
  std::string bovarisServerMinimalVersion;
  TFeedbackJSON_Callback externalProgress;

  TLogObserver fLogObserver;
  int fRemotePageRows = 500;
  std::unordered_map<std::string, std::unique_ptr<IQueryFieldParam>> fServerFields;
  // Local IDs of global keys met during the run, by table.
  std::map<std::string, std::unordered_map<std::string, int>> fLocalIDs;
};

}  // namespace bovaris
