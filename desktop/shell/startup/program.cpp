#include "desktop/shell/startup/program.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMdiArea>
#include <QMessageBox>
#include <QSettings>
#include <QSocketNotifier>
#include <QThread>
#include <QUrl>
#include <filesystem>
#include <atomic>
#include <memory>
#include <thread>

#include "core/database/firebird_db_conn.h"
#include "core/database/firebird_env.h"
#include "core/logging/log.h"
#include "core/settings/core_info.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/sync/dm_sync.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/terminal_info.h"
#include "core/logging/log_types.h"
#include "core/logging/log_viewer_helper.h"
#include "desktop/shell/main_window/auto_upgrade.h"
#include "desktop/shell/main_window/background_work.h"
#include "desktop/shell/backup/backup.h"
#include "desktop/shell/backup/backup_windows.h"
#include "desktop/shell/startup/customer_account.h"
#include "desktop/shell/startup/customer_account_window.h"
#include "desktop/shell/main_window/daily_operations.h"
#include "desktop/shell/ftp/data_exchange.h"
#include "desktop/shell/ftp/ftp_upload.h"
#include "desktop/shell/ftp/ftp_upload_window.h"
#include "desktop/shell/ftp/ftp_window.h"
#include "desktop/shell/startup/login_window.h"
#include "desktop/shell/main_window/main_window.h"
#include "desktop/shell/framework/frm_progress.h"
#include "desktop/shell/framework/general_error_handler.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/options/options_commands.h"
#include "desktop/shell/options/options_store.h"
#include "desktop/shell/options/options_window.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/shell/startup/program_settings.h"
#include "desktop/shell/startup/single_instance.h"
#include "desktop/shell/main_window/text_logs.h"
#include "desktop/shell/exchange/utilities.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/guarded_application.h"
#include "desktop/shell/framework/management_openers.h"

namespace bovaris {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Bovaris 8";

void Log(const std::string& aText) { TLOG::GetInstance().WriteInfoLog(aText); }

std::string ExecutablePath() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).string();
}

// The main window's view of the options and the actions it can open.
TMainWindowServices MainServices(TOptionsStore& aStore, TdmMain& aData,
                                 std::unique_ptr<TfrmCustomerAccount>& aAccount, QWidget*& aMainWidget) {
  TMainWindowServices s;
  s.title = kTitle;
  s.language = aStore.Local().language.empty() ? "RO" : aStore.Local().language;
  s.isActionBuilt = [&aStore](const TActionDef& a) {
    if (a.name == "actOptions" || a.name == "actModifyPasswordOperator" || a.name == "actVerifyNewVersion" ||
        a.name == "actMakeBackUp")
      return true;
    if (a.kind == TOpenerKind::Modal) return ModalOpeners().IsBuilt(a.windowType);
    if (a.kind == TOpenerKind::Report) return IsReportAvailable(TReportDispatch::New, std::stoi(a.windowType));
    if (IsManagementActionBuilt(a)) return true;
    return a.kind == TOpenerKind::ListWindow && WindowFactories().IsBuilt(a.windowType);
  };
  s.openAction = [&aStore, &aData, &aAccount, &aMainWidget](const TActionDef& a) {
    if (a.windowType == "TfrmCustomerAccount") {
      aAccount = std::make_unique<TfrmCustomerAccount>(aData.dbSource(),
                                                       CustomerDocumentsFolder(GetLocalDataFolder()));
      aAccount->Setup();
      aAccount->show();
      return true;
    }
    if (a.name == "actModifyPasswordOperator") {
      TfrmModifyPasswordOperator d(aData.dbSource(), Session().IDOperatorAUTH(), Session().OperatorAuth(),
                                   aMainWidget);
      d.exec();
      return true;
    }
    if (a.name == "actVerifyNewVersion") {
      std::string error;
      if (!StartAutoUpgrade(fs::path(ExecutablePath()).parent_path().string(), aStore.InstanceText(), false,
                            error))
        ShowErrorMessage(error);
      else
        QThread::msleep(500);
      return true;
    }
    if (a.name == "actMakeBackUp") {
      const auto options = CurrentOptions();
      TfrmBackUp d(ConnectionFromOptions(*options), BackupFolderFromOptions(*options), aMainWidget);
      d.OnError = [](const std::string& aText) { ShowErrorMessage(aText); };
      d.OnInfo = [](const std::string& aText) { ShowInfoMessage(aText); };
      d.exec();
      return true;
    }
    if (a.kind == TOpenerKind::Report) {
      IReportStarter* starter = ReportStarter();
      if (!starter) return false;
      starter->StartReportNew(std::stoi(a.windowType));
      return true;
    }
    if (a.kind == TOpenerKind::Management || (a.kind == TOpenerKind::ListWindow && !WindowFactories().IsBuilt(a.windowType)))
      if (OpenManagementAction(a)) return true;
    if (a.kind == TOpenerKind::ListWindow) return WindowFactories().Open(a.windowType) != nullptr;
    if (a.kind == TOpenerKind::Modal) {
      TModalOpenArgs args;
      args.parent = aMainWidget;
      return ModalOpeners().Open(a.windowType, args).has_value();
    }
    return false;
  };
  s.rightsInput = [&aStore, &aData] { return MainRightsInput(aStore, aData); };
  s.isSyncronize = [&aStore] { return aStore.IsSyncronize(); };
  s.instance = [&aStore] { return aStore.InstanceText(); };
  s.databasePath = [&aStore] { return MainStatusDatabaseText(aStore); };
  s.isShowControlPanel = [&aStore] { return aStore.IsShowControlPanel(); };
  s.setupLogViewer = [] { SetupLogViewerHelper(); };
  s.openLogFolder = [] {
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(GetLocalDataFolder() + "NorvaSoft/Bovaris/")));
  };
  return s;
}

// SIGTERM, SIGINT and SIGHUP are blocked in every thread (so no thread of the
// database client is interrupted) and taken by one thread that tells the
// main thread through a socket pair.
int gSignalPipe[2] = {-1, -1};

void StartSignalThread() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      const char c = static_cast<char>(signal);
      (void)!::write(gSignalPipe[1], &c, 1);
    }
  }).detach();
}

std::atomic<bool> gStopRequested{false};

// Once the program is ending, every dialog that still opens (a message box
// of a later step, the options window) closes at once.
class TEndingDialogs : public QObject {
 public:
  TEndingDialogs() : QObject(qApp) {}

 protected:
  bool eventFilter(QObject* aObject, QEvent* aEvent) override {
    if (gStopRequested && aEvent->type() == QEvent::Show)
      if (auto* dialog = qobject_cast<QDialog*>(aObject))
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    return false;
  }
};

// Ends what runs now: the open dialogs are cancelled and the event loops
// left, so the program ends as after a cancelled login.
void EndProgram() {
  gStopRequested = true;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
  QApplication::exit(0);
}

// The program's end as data code and windows ask for it and look at it (an
// import stops between its lines once the program is ending), and the
// program's progress window; both in the program's services while it lives.
class TProgramServices : public IApplicationControl {
 public:
  TProgramServices() {
    TShellServices services = ShellServices();
    services.application = this;
    services.progress = &fProgress;
    SetShellServices(services);
  }
  ~TProgramServices() override {
    TShellServices services = ShellServices();
    if (services.application == this) services.application = nullptr;
    if (services.progress == &fProgress) services.progress = nullptr;
    SetShellServices(services);
  }
  TProgramServices(const TProgramServices&) = delete;
  TProgramServices& operator=(const TProgramServices&) = delete;
  void Terminate() override { EndProgram(); }
  bool IsTerminateRequested() override { return gStopRequested; }

 private:
  TProgressWindow fProgress;
};

// From the application's creation on: a signal taken before is delivered then.
void WatchTerminationSignals(QObject* aOwner) {
  qApp->installEventFilter(new TEndingDialogs);
  if (gSignalPipe[0] < 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, aOwner);
  QObject::connect(notifier, &QSocketNotifier::activated, aOwner, [] {
    char c;
    (void)!::read(gSignalPipe[0], &c, 1);
    Log("Semnal de oprire primit; programul se inchide.");
    EndProgram();
  });
}

// "Testare FTP" of the options window through the program's FTP window:
// each step checks the login, then the folder.
class TOptionsFtpTester : public IOptionsFtpTester {
 public:
  void ConnectFTP(const std::string& aServer, const std::string& aUser, int aSecurity, int aPort,
                  const std::string& aPassword) override {
    fRecord = FTPRecordFromOptions(*CurrentOptions());
    fRecord.FTPServer = aServer;
    fRecord.FTPUserName = aUser;
    fRecord.FTPSecurity = aSecurity;
    fRecord.FTPPort = aPort;
    fRecord.FTPPassword = aPassword;
    fRecord.FTPLocatie.clear();
    FTPMaster().Core().TestFtp(fRecord);
  }
  void ChangeDirFTP(const std::string& aFolder) override {
    fRecord.FTPLocatie = aFolder;
    FTPMaster().Core().TestFtp(fRecord);
  }
  void CloseFTP() override { fRecord.FTPPassword.clear(); }

 private:
  TFTPRecord fRecord;
};

// What the options window does to the main window; the data module's part
// comes from the base.
class TProgramOptionsHost : public TDataModuleOptionsHost {
 public:
  explicit TProgramOptionsHost(TfrmMain& aMain) : fMain(aMain) {}
  void CloseAllPages() override { fMain.MdiArea()->closeAllSubWindows(); }
  void ResetSyncronizareTimer(int aIntervalMs, bool aEnabled) override {
    fMain.tSyncronizareEvent().stop();
    fMain.tSyncronizareEvent().setInterval(aIntervalMs);
    if (aEnabled) fMain.tSyncronizareEvent().start();
  }
  IOptionsFtpTester* FtpTester() override { return &fFtp; }

 private:
  TfrmMain& fMain;
  TOptionsFtpTester fFtp;
};

}  // namespace

TActionRightsInput MainRightsInput(TOptionsStore& aStore, TdmMain& aData) {
  TActionRightsInput in;
  const TSessionValues v = Session().Values();
  in.isVendor = v.isVendor;
  in.idRole = v.idRole;
  in.isUseStocMaterialSeminal = aStore.IsUseStocMaterialSeminal();
  in.isUseAfectiuniTratamenteDetaliat = aStore.IsUseAfectiuniTratamenteDetaliat();
  in.isSyncronize = aStore.IsSyncronize();
  in.isUseInfoLibere = aStore.IsUseInfoLibere();
  in.isUseStocAfectiuniTratamente = aStore.IsUseStocAfectiuniTratamente();
  in.isUseFuraje = aStore.IsUseFuraje();
  in.isUseDocumenteLapte = aStore.IsUseDocumenteLapte();
  in.activeOperators = in.isSyncronize ? aData.GetOperatoriActiviCount() : 0;
  return in;
}

std::string MainStatusDatabaseText(const TOptionsStore& aStore) { return aStore.ConnectionText(); }

void SetProgramIdentity() {
  // No display name: Qt would append it to every caption, and the captions
  // already carry the title.
  QGuiApplication::setDesktopFileName("bovaris");
}

TLOG_VIEWER_HELPER& LogViewerHelper() {
  static TLOG_VIEWER_HELPER helper;
  return helper;
}

void SetupLogViewerHelper() {
  try {
    LogViewerHelper().Setup(GetLOG_VIEWER_INFO(12));
  } catch (const std::exception& e) {
    Log(std::string("Jurnalul sincronizarii nu poate fi citit: ") + e.what());
  }
}

std::string DefaultDatabasePath() {
  return (fs::path(GetDataRootFolder()) / "NorvaSoft" / "Bovaris8" / "Data Productie" / "BOVARIS.FDB")
      .string();
}

int RunDesktopProgram(int argc, char** argv) {
  StartSignalThread();
  EnsureFirebirdEnvironment();
  // 1-3: process formats, core information, the Firebird connection settings.
  TGlobalSettings::GetInstance().Setup();
  TNorvaCoreInfo& core = TNorvaCoreInfo::GetInstance();
  core.Setup(ExecutablePath(), false, 1, "");
  TFIREBIRD_DB_CONN::GetInstance().Setup(core.APPLICATION_INI());

  // 5-6: the application and the splash window.
  TGuardedApplication app(argc, argv);
  // Settings of the whole machine live under the data root (not in /etc).
  QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                     QString::fromStdString(GetDataRootFolder() + "/NorvaSoft/Settings"));
  SetTextLogProgramName("Bovaris");
  SetProgramIdentity();
  // SIGTERM, SIGINT, SIGHUP from here on (one taken earlier is handled now).
  WatchTerminationSignals(&app);
  TMessageBoxes messages;
  messages.Install();
  // From here on an exception of an event handler is shown and logged.
  InstallGeneralErrorHandler();
  TProgramServices programServices;
  auto splash = std::make_unique<TfrmSplash>();
  splash->show();
  splash->ProgressRun();
  Log("Pornire program: fereastra de incarcare afisata.");
  if (gStopRequested) return 0;

  // 7: the options store, hidden for the rest of the run.
  TOptionsStore store;
  store.SetConfigFolder(fs::path(core.APPLICATION_INI()).parent_path().string());
  store.Setup();
  if (store.Local().databasePath.empty() && fs::exists(DefaultDatabasePath())) {
    // The embedded default database made at installation.
    store.Local().databasePath = DefaultDatabasePath();
    store.Publish();
  }
  // Qt's own texts and the calendars in the program's language.
  ApplyProgramSettings(store.Local().language);
  TfrmOptions options(store);
  TfrmMain* mainWindow = nullptr;
  options.hide();
  {
    // The data module shows it when the database path is missing.
    TShellServices services = ShellServices();
    services.options = &options;
    SetShellServices(services);
  }

  // 8-9: one running program per instance.
  TSingleInstanceGuard guard(store.InstanceText());
  switch (guard.Acquire()) {
    case TInstanceState::AlreadyRunning:
      Log("Bovaris este deja lansat pentru aceasta instanta.");
      QMessageBox::warning(nullptr, "Bovaris este deja lansat!",
                           QString::fromStdString(TSingleInstanceGuard::AlreadyRunningText()));
      if (!gStopRequested) guard.SendRaiseToRunning();
      return 0;
    case TInstanceState::OtherUser:
      Log("Bovaris este lansat de alt utilizator pentru aceasta instanta.");
      QMessageBox::warning(nullptr, "Bovaris este deja lansat!",
                           QString::fromStdString(TSingleInstanceGuard::OtherUserText()));
      return 0;
    case TInstanceState::Failed:
      Log("Blocarea instantei nu a putut fi creata: " + guard.ErrorText());
      break;
    case TInstanceState::First:
      // Runs, but a second start could not reach it.
      if (!guard.ErrorText().empty()) Log("Mesajele intre instante nu pot fi primite: " + guard.ErrorText());
      break;
  }
  // The close request of the update ends the program at every later step.
  QObject::connect(&guard, &TSingleInstanceGuard::closeRequested, &app, [] {
    Log("Cerere de inchidere primita; programul se inchide.");
    EndProgram();
  });
  splash->ProgressRun();
  if (gStopRequested) return 0;

  // 10: the main data module.
  if (store.Local().databasePath.empty()) Log("Calea catre baza de date lipseste: se cere in optiuni.");
  TdmMain data;
  dmMain = &data;
  data.Setup();
  if (gStopRequested) return 0;
  if (!data.IsConnectedOk) {
    Log("Conexiunea la baza de date a esuat; programul se inchide.");
    dmMain = nullptr;
    return 1;
  }
  // 4: the workstation record of the cloud calls and the exports.
  try {
    ProcessTerminalInfo() = data.LoadTerminalInfo();
  } catch (const std::exception& e) {
    Log(std::string("Datele statiei de lucru nu au putut fi citite: ") + e.what());
  }
  splash->ProgressRun();

  // 12: the main window.
  std::unique_ptr<TfrmCustomerAccount> account;
  QWidget* mainWidget = nullptr;
  TBackgroundWork background(data, store);
  TMainWindowServices mainServices = MainServices(store, data, account, mainWidget);
  mainServices.doInternalOperations = [&background] { background.DoInternalOperations(); };
  mainServices.startAutoBackupIfDue = [&background] { return background.StartAutoBackupIfDue(); };
  mainServices.validateFTPBackup = [&background] { background.ValidateFTPBackup(); };
  // The options window; on OK the rights on the actions are set again.
  mainServices.openAction = [open = mainServices.openAction, &options, &mainWindow](const TActionDef& a) {
    if (a.name != "actOptions") return open(a);
    if (options.exec() == QDialog::Accepted && mainWindow) mainWindow->ApplyRights();
    return true;
  };
  TfrmMain main(mainServices);
  mainWidget = &main;
  mainWindow = &main;
  // The writing folders under the local data folder.
  try {
    CreateWritingFolders(MainWritingPaths(GetLocalDataFolder(), store.GetPDFWritingPath()));
  } catch (const std::exception& e) {
    Log(std::string("Folderele de lucru nu au putut fi create: ") + e.what());
  }
  background.SetMain(&main);
  TProgramOptionsHost optionsHost(main);
  options.SetHost(&optionsHost);
  TMdiWindowHost host(main.MdiArea());
  SetWindowHost(&host);
  TShellServices services = ShellServices();
  struct TShellWindows : IShellWindows {
    TfrmMain* main;
    IMainWindow* MainWindow() override { return main; }
    ISyncronizeWindow* SyncronizeWindow() override { return SyncronizeWindowInstance(); }
  } windows;
  windows.main = &main;
  services.windows = &windows;
  SetShellServices(services);
  QObject::connect(&guard, &TSingleInstanceGuard::raiseRequested, &main,
                   [&main] { main.RaiseFromOtherInstance(); });
  splash->ProgressRun();

  // 13: the options from the database, the classification captions.
  store.SetConnection(&data.dbSource());
  store.FillOptions();
  data.FillCategorie();
  data.EnsureRasaDenumire();

  // 15: the splash window goes.
  splash.reset();

  // 16: the first operator of an empty database, then the login.
  if (NeedsFirstOperator(data.dbSource())) {
    Log("Baza de date nu are operatori: se cere primul operator.");
    TfrmFirstOperator first([&data](const TFirstOperator& o) {
      try {
        CreateFirstOperator(data.dbSource(), o);
        return std::string();
      } catch (const std::exception& e) {
        return std::string(e.what());
      }
    });
    if (first.exec() != QDialog::Accepted || gStopRequested) return 0;
    // The login offers the operator just made.
    auto settings = ProgramSettings();
    settings->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", "Login")));
    settings->setValue("UserName", QString::fromStdString(Trim(first.Values().email)));
  }
  TLoginServices login;
  login.operators = LoadLoginOperators(data.dbSource());
  login.vendorFolder = fs::path(ExecutablePath()).parent_path().string();
  login.vendorCoding.decodeText = DecodeNumericText;
  login.vendorCoding.decodeDate = DecodeNumericDate;
  login.now = [] { return Now(); };
  login.language = store.Local().language.empty() ? "RO" : store.Local().language;
  login.showWarning = [](const std::string& t) { ShowWarningMessage(t); };
  login.showError = [](const std::string& t) { ShowErrorMessage(t); };
  login.readStoredUserName = [] {
    auto s = ProgramSettings();
    s->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", "Login")));
    return s->value("UserName").toString().toStdString();
  };
  login.storeUserName = [](const std::string& aName) {
    auto s = ProgramSettings();
    s->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", "Login")));
    s->setValue("UserName", QString::fromStdString(aName));
  };
  int result = 0;
  {
    TfrmLogin window(std::move(login));
    window.Setup();
    Log("Fereastra de autentificare afisata.");
    if (window.exec() != QDialog::Accepted || gStopRequested) return 0;
  }
  data.VerifyDBVersion();
  main.Setup(GetAppVersion(ExecutablePath()), data.GetDbVersion());
  // The next synchronisation time, shown in the status bar.
  if (store.IsSyncronize()) SetNextSyncronizare(false);
  if (gStopRequested) return 0;
  main.showMaximized();
  Log("Fereastra principala afisata.");
  result = QApplication::exec();
  // The workers end while their calls to this thread are still served.
  background.StopAndWait();
  SetWindowHost(nullptr);
  mainWindow = nullptr;
  {
    TShellServices services = ShellServices();
    services.options = nullptr;
    SetShellServices(services);
  }
  dmMain = nullptr;
  return result;
}

}  // namespace bovaris
