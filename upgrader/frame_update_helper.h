// TfrmUpdateHelper: one update target in the upgrader's window: its name,
// versions, status, the download's progress and the buttons Check, Download
// and Update. UpdateUI may be called from any thread: the target is read
// there and the frame is changed later on the main thread.
#pragma once

#include <QFrame>
#include <cstdint>
#include <functional>
#include <string>

#include "update/update_helper.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace bovaris {

class TfrmUpdateHelper : public QFrame, public IUpdateTargetView {
  Q_OBJECT

 public:
  // Runs a button's action (the window runs it on its worker); errors go to
  // the window's handler. By default the action runs at once.
  using TActionRunner = std::function<void(std::function<void()>)>;

  explicit TfrmUpdateHelper(QWidget* aParent = nullptr);

  void Setup(TObjectUpdateHelper* aOwner);
  // "Owner was not supplied!" without an owner.
  void UpdateUI() override;
  void SetActionRunner(TActionRunner aRunner) { fRunAction = std::move(aRunner); }

  QFrame* pBorder = nullptr;
  QLabel* labelError = nullptr;
  QProgressBar* pbDownload = nullptr;
  QLabel* labelShortFileName = nullptr;
  QLabel* labelInfoDownload = nullptr;
  QPushButton* btnCheck = nullptr;
  QPushButton* btnDownload = nullptr;
  QPushButton* btnUpdate = nullptr;
  QLabel* labelLocalVersion = nullptr;
  QLabel* labelLocalDB_VERSION = nullptr;
  QLabel* labelServerVersion = nullptr;

 private:
  struct TShown {
    std::string name, localVersion, localDbVersion, serverVersion, error, status;
    bool checkEnabled = false, inDownload = false, downloadEnabled = false, updateEnabled = false;
    std::int64_t done = 0, total = 0;
  };
  void Show(const TShown& aShown);
  void btnCheckClick();
  void btnDownloadClick();
  void btnUpdateClick();

  TObjectUpdateHelper* fOwner = nullptr;
  TActionRunner fRunAction;
};

}  // namespace bovaris
