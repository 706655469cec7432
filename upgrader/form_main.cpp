/*
 * Builds the upgrader's window, creates the update targets with one frame for each, and drives the
 * manager's bulk steps. The constructor lays out the widgets and calls FormCreate, which makes the
 * manager and the live log; Setup must follow to add the targets and set the buttons for the first
 * time. The three global buttons and the frames' own buttons share RunAction, so one action runs
 * at a time. Its outcome comes back to the main thread as a queued call, which reports it and sets
 * the buttons again from the manager's state.
 */
#include "upgrader/form_main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "core/database/firebird_db_conn.h"
#include "core/logging/log.h"
#include "core/settings/core_info.h"
#include "core/text/types.h"
#include "update/download.h"
#include "update/platform.h"
#include "update/update_manager.h"
#include "upgrader/frame_update_helper.h"
#include "upgrader/log_live_view.h"

namespace bovaris {

namespace {

// The id in Setup's list whose target also gets the database connection data and a hook that runs
// before its update.
constexpr std::uint8_t kTargetDatabase = 4;

}  // namespace

TfrmMain::TfrmMain(QWidget* aParent) : QWidget(aParent) {
  resize(939, 578);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  auto* pInfo = new QWidget(this);
  auto* info = new QHBoxLayout(pInfo);
  auto* picture = new QLabel(pInfo);
  picture->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
  info->addWidget(picture);
  auto* text = new QLabel(
      "Stimate utilizator,\r\nProgramul de actualizare prezinta mai jos fisierele ce trebuiesc actualizate...", pInfo);
  QFont bold = text->font();
  bold.setBold(true);
  text->setFont(bold);
  info->addWidget(text, 1);
  layout->addWidget(pInfo);

  auto* middle = new QHBoxLayout();
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pPanelFrames = new QWidget(scroll);
  fFramesLayout = new QVBoxLayout(pPanelFrames);
  fFramesLayout->setContentsMargins(0, 0, 0, 0);
  fFramesLayout->setSpacing(2);
  // The stretch stays the last item. With it alone count() is 1 and the first frame goes to index
  // 0; the second finds count() at 2 and goes to index 1, below the first.
  fFramesLayout->addStretch();
  scroll->setWidget(pPanelFrames);
  middle->addWidget(scroll, 1);

  auto* pGlobalButtons = new QWidget(this);
  pGlobalButtons->setFixedWidth(170);
  auto* buttons = new QVBoxLayout(pGlobalButtons);
  bbtnVerificaVersiune = new QPushButton("Verifica Versiune Noua", pGlobalButtons);
  bbtnDownloadVersiune = new QPushButton("Descarca Versiune Noua", pGlobalButtons);
  bbtnActualizareVersiune = new QPushButton("Actualizare Versiune", pGlobalButtons);
  QFont boldButton = bbtnActualizareVersiune->font();
  boldButton.setBold(true);
  bbtnActualizareVersiune->setFont(boldButton);
  for (QPushButton* b : {bbtnVerificaVersiune, bbtnDownloadVersiune, bbtnActualizareVersiune}) {
    b->setMinimumHeight(32);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  middle->addWidget(pGlobalButtons);
  layout->addLayout(middle, 1);

  mDebug = new QPlainTextEdit(this);
  mDebug->setReadOnly(true);
  mDebug->setFixedHeight(140);
  mDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(mDebug);

  // Both are called on the main thread, from a click or from RunAction's queued call, so they may
  // open message boxes. Replace them to run the window without modal dialogs.
  showMessage = [this](const std::string& aText) {
    QMessageBox::information(this, windowTitle(), QString::fromStdString(aText));
  };
  showError = [this](const std::string& aText) {
    QMessageBox::critical(this, windowTitle(), QString::fromStdString(aText));
  };
  connect(bbtnVerificaVersiune, &QPushButton::clicked, this, [this] { bbtnVerificaVersiuneClick(); });
  connect(bbtnDownloadVersiune, &QPushButton::clicked, this, [this] { bbtnDownloadVersiuneClick(); });
  connect(bbtnActualizareVersiune, &QPushButton::clicked, this, [this] { bbtnActualizareVersiuneClick(); });
  // Comes last: it uses the frames' panel, its layout and the memo built above.
  FormCreate();
}

void TfrmMain::FormCreate() {
  // The frame is handed over as a unique_ptr and is also a Qt child of pPanelFrames. It must
  // therefore be destroyed through the manager before the panel deletes its children, which is the
  // order the destructor keeps.
  fManager = std::make_unique<TUpdateManager>([this](TObjectUpdateHelper& aTarget) {
    auto frame = std::make_unique<TfrmUpdateHelper>(pPanelFrames);
    frame->setObjectName(QString::fromStdString("frame" + aTarget.CLIENT_INFO().FULL_NAME));
    // Before the stretch at the end: the frames stay at the top.
    fFramesLayout->insertWidget(fFramesLayout->count() - 1, frame.get());
    frame->Setup(&aTarget);
    frame->SetActionRunner([this](std::function<void()> aAction) { RunAction(std::move(aAction)); });
    return frame;
  });
  logLIVE_VIEW = std::make_unique<TLOG_LIVE_VIEW>();
  logLIVE_VIEW->SetLOG_VIEWER(mDebug);
  // Without an initialized log the view has no writer and the memo stays empty.
  if (TLOG::GetInstance().IsInitialized()) logLIVE_VIEW->SetLOG_COMPONENT(TLOG::GetInstance().LOG_COMPONENT());
  logLIVE_VIEW->SetLOG_FILTER(LogKinds({TLOG_TYPEOF::eError, TLOG_TYPEOF::eInformation}));
  setWindowTitle(QString::fromStdString(TNorvaCoreInfo::GetInstance().FULL_PROGRAM_NAME()));
}

TfrmMain::~TfrmMain() {
  // The action uses the manager and this window, so it must end before either goes. Closing the
  // window during a download waits here. A completion still queued is dropped by Qt together with
  // the window, so aDone does not run then.
  if (fWorker.joinable()) fWorker.join();
  // The live view first (no line is queued after it), then the targets and their frames.
  logLIVE_VIEW.reset();
  fManager.reset();
}

void TfrmMain::Setup() { Setup(TNorvaCoreInfo::GetInstance().INI_FOLDER()); }

// To be called once per window, as AddObject refuses a file name it already holds. The frames
// stand in the order of the ids, so id 4 is at index 3 and id 50 at index 5.
void TfrmMain::Setup(const std::string& aInstallFolder) {
  fInstallFolder = IncludeTrailingSlash(aInstallFolder);
  for (std::uint8_t id : {1, 2, 3, 4, 5, 50}) {
    TAppClientInfoUpdate info = GetUpdateTargetInfo(fInstallFolder, id);
    if (id == kTargetDatabase)
      info.ENCODED_DB_INFO = TFIREBIRD_DB_CONN::GetInstance().DB_CONNECTION().ENCODED_JSON_INFO();
    TObjectUpdateHelper& target = fManager->AddObject(info);
    if (id == kTargetDatabase) {
      // The hook keeps its own copy of the folder and needs nothing from the window when it runs
      // on the worker.
      const std::string folder = fInstallFolder;
      target.SetOnBeforeUpdate([folder](TObjectUpdateHelper&) { return KillBovarisProcesses(folder); });
    }
  }
  EnableButtons(true);
}

// False disables all three buttons. True is only a request: checking is enabled, while downloading
// also needs all versions checked, installing all files downloaded, and both at least one file
// that needs an update.
void TfrmMain::EnableButtons(bool aValue) {
  for (QPushButton* b : {bbtnVerificaVersiune, bbtnDownloadVersiune, bbtnActualizareVersiune}) b->setEnabled(aValue);
  if (!aValue) return;
  const bool needed = fManager->IS_ONE_FILE_NEED_UPDATE();
  bbtnDownloadVersiune->setEnabled(fManager->IS_ALL_VERSIONS_CHECKED() && needed);
  bbtnActualizareVersiune->setEnabled(fManager->IS_ALL_FILES_DOWNLOADED() && needed);
}

// Call it on the main thread: it changes widgets, and the test of fBusy and its setting are two
// separate steps. An action that comes while another runs is dropped, not kept for later.
void TfrmMain::RunAction(std::function<void()> aAction, std::function<void()> aDone) {
  if (fBusy) return;
  // The last worker is done but still joinable, and assigning to a joinable std::thread would end
  // the program.
  if (fWorker.joinable()) fWorker.join();
  fBusy = true;
  EnableButtons(false);
  fWorker = std::thread([this, action = std::move(aAction), done = std::move(aDone)] {
    std::string error;
    try {
      action();
    } catch (const std::exception& e) {
      error = e.what();
    }
    // The worker must not touch widgets, so the outcome is queued to the main thread. An empty
    // error text means success; aDone is skipped after an error. EnableButtons comes last and so
    // reads the state the action left behind.
    QMetaObject::invokeMethod(
        this,
        [this, error, done] {
          fBusy = false;
          if (!error.empty()) {
            if (TLOG::GetInstance().IsInitialized()) TLOG::GetInstance().WriteErrorLog(1, error);
            showError(error);
          } else if (done) {
            done();
          }
          EnableButtons(true);
        },
        Qt::QueuedConnection);
  });
}

void TfrmMain::bbtnVerificaVersiuneClick() {
  RunAction([this] {
    // The version file must be read first: CheckAll fails without it. If reading it throws,
    // nothing is checked and the error is shown.
    fManager->LoadInfoDataFromServer(GetVersionFileUrl());
    fManager->CheckAll();
  });
}

void TfrmMain::bbtnDownloadVersiuneClick() {
  RunAction([this] { fManager->DownloadAll(); });
}

std::string InstallRefusal(const std::string& aInstallFolder) { return InstallRefusal(aInstallFolder, ::geteuid()); }

// User 0 passes before the folder is looked at. Others must be its owner: for a folder owned by
// 1000, user 1000 gets an empty text and 1001 the refusal. A folder that stat cannot read is
// refused too.
std::string InstallRefusal(const std::string& aInstallFolder, unsigned aUserId) {
  struct stat st {};
  if (aUserId == 0 || (::stat(aInstallFolder.c_str(), &st) == 0 && st.st_uid == aUserId)) return {};
  return FormatMsg(
      "Actualizarea poate fi instalata doar de proprietarul folderului programelor (%s) sau de root, care pot "
      "inlocui programele si reporni serviciile. Verificarea si descarcarea sunt permise oricarui utilizator.",
      {aInstallFolder});
}

void TfrmMain::bbtnActualizareVersiuneClick() {
  if (const std::string refusal = InstallRefusal(fInstallFolder); !refusal.empty()) {
    showError(refusal);
    return;
  }
  // This method returns while the worker still runs, so the result lives in a shared_ptr held by
  // both lambdas. The worker writes it before the completion is queued and the main thread reads
  // it after. A false result gives the failure message; an exception goes to showError instead.
  auto result = std::make_shared<bool>(false);
  RunAction([this, result] { *result = fManager->UpdateAll(); },
            [this, result] { showMessage(*result ? "Operatie realizata cu succes." : "Operatia nu a reusit!"); });
}

}  // namespace bovaris
