// TfrmSyncronize ("Sincronizare cu Serverul"): a synchronisation run started
// by hand with its progress, the synchronisation user log by run, and the
// comparison of the local database's checksums with the server's.
#pragma once

#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/framework/frm_master.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace bovaris {

// The comparison behind "Check" (runs off the main thread): the lines of the
// local tree compared with the server's.
using TChecksumCompare = std::function<std::vector<std::string>()>;
// The farm's comparison: the terminal's token and port, the local tree on an
// attachment of its own, the server's tree, compared with "local" and "server".
std::vector<std::string> CompareLocalChecksumWithServer();

class TfrmSyncronize : public TfrmMasterBovaris, public ISyncronizeWindow {
  Q_OBJECT
 public:
  explicit TfrmSyncronize(QWidget* aParent = nullptr);
  ~TfrmSyncronize() override;

  // ISyncronizeWindow (main thread)
  void AddLogLine(const std::string& aText) override;
  void ClearLog() override;
  void ReloadSyncronizeUSER_LOG(int aIDGROUP) override;
  TFeedbackJSON_Callback ProgressCallback() override;
  void ReloadSyncronizeDEBUG_LOG(int aIDGROUP);

  // The run's progress ({"TYPEOF": 1 title / 2 table, "VALUE": text}); from
  // any thread, it only queues the change.
  void SyncronizeProgress(const std::string& aJSON);
  // The main window's synchronisation messages, shown in the memo.
  void WriteFeedBackMessage(int aKind, const std::string& aMessage);

  void btnSyncronizareManualaNewClick();
  void btnClearLogClick();
  void btnShowLogInfoClick();
  void btnNEXTClick();
  void btnPREVClick();
  void cbLogTypeOfCloseUp();
  void btnCheckSumClick();
  bool IsCheckSumRunning() const { return fCheckSumRunning; }

  // The comparison that "Check" runs (the farm's by default).
  static void SetChecksumCompare(TChecksumCompare aCompare);
  // The program-wide current log group (-1 or 0: none).
  static int CurrentLogGroup();

  QLabel* labelTITLE() const { return fTitle; }
  QLabel* labelProcesare() const { return fProcesare; }
  QLabel* labelTABLE() const { return fTable; }
  QPlainTextEdit* memoLOG() const { return fMemo; }
  QPushButton* btnSyncronizareManualaNew() const { return fStart; }
  QPushButton* btnCheckSum() const { return fCheck; }
  QPushButton* btnPREV() const { return fPrev; }
  QPushButton* btnNEXT() const { return fNext; }
  QPushButton* btnShowLogInfo() const { return fShowLog; }
  QComboBox* cbLogTypeOf() const { return fLogTypeOf; }

 private:
  void ShowGroup(int aIDGROUP);
  void UpdateNavigation();

  QLabel* fTitle = nullptr;
  QLabel* fProcesare = nullptr;
  QLabel* fTable = nullptr;
  QPushButton* fStart = nullptr;
  QPushButton* fCheck = nullptr;
  QPushButton* fClear = nullptr;
  QPushButton* fShowLog = nullptr;
  QPushButton* fPrev = nullptr;
  QPushButton* fNext = nullptr;
  QComboBox* fLogTypeOf = nullptr;
  QPlainTextEdit* fMemo = nullptr;
  bool fCheckSumRunning = false;
};

void RegisterSyncronizeWindow();

}  // namespace bovaris
