/*
 * Puts two Qt windows in front of the backup code: a dialog that runs a manual backup and serves
 * as its memo, and a corner window that shows how the automatic backup thread is getting on. The
 * dialog stays inside RunManualBackup on the GUI thread and handles events only through
 * ProcessMessages. The corner window's view methods may be called from the worker, so they pass
 * their widget work to RunOnObjectThread. Outcomes leave through callbacks, which may be left
 * empty.
 */
#include "desktop/shell/backup/backup_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBlock>
#include <QThread>
#include <QVBoxLayout>

#include "desktop/shell/framework/window_placement.h"

namespace bovaris {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// A queued call keeps its own copy of the closure, so the caller's lambda may be a temporary.
// Calls queued from one thread run in the order they were made.
void RunOnObjectThread(QObject* aObject, const std::function<void()>& aClosure) {
  if (QThread::currentThread() == aObject->thread())
    aClosure();
  else  // never waits: the main thread may be waiting for this worker
    QMetaObject::invokeMethod(aObject, aClosure, Qt::QueuedConnection);
}

// ---- TfrmBackUp ----------------------------------------------------------------

TfrmBackUp::TfrmBackUp(TDatabaseConnectionInfo aConnection, std::string aBackupFolder, QWidget* aParent)
    : QDialog(aParent), fConnection(std::move(aConnection)), fBackupFolder(std::move(aBackupFolder)) {
  setWindowTitle("Copie de siguranta");
  auto* layout = new QVBoxLayout(this);
  flabelInfoMain = new QLabel("Va rugam selectati cum doriti sa efectuati copia de siguranta", this);
  frbAutomat = new QRadioButton("Automata (in directorul setat in Optiuni)", this);
  frbManual = new QRadioButton("Manuala (intr-o cale aleasa de utilizator)", this);
  frbAutomat->setChecked(true);
  flabelPath = new QLabel("Cale Fisier Copie de Siguranta (*.gbk)", this);
  ffisBackup = new QLineEdit(this);
  fckVerbose = new QCheckBox("Arata progres operatii  ", this);
  flabelStare = new QLabel("Stare operatie", this);
  fmResult = new QPlainTextEdit(this);
  fmResult->setReadOnly(true);
  fbtnBackup = new QPushButton("&Efectueaza Copie", this);
  fbtnIesire = new QPushButton("&Iesire", this);
  for (QWidget* w : std::initializer_list<QWidget*>{flabelInfoMain, frbAutomat, frbManual, flabelPath,
                                                    ffisBackup, fckVerbose, flabelStare, fmResult})
    layout->addWidget(w);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(fbtnBackup);
  buttons->addWidget(fbtnIesire);
  layout->addLayout(buttons);
  resize(560, 420);
  // The two radio buttons share a parent and exclude each other, so this one signal covers a
  // switch in either direction.
  connect(frbAutomat, &QRadioButton::toggled, this, [this] { rbManualClick(); });
  connect(ffisBackup, &QLineEdit::textChanged, this, [this] { fisBackupChange(); });
  connect(fbtnBackup, &QPushButton::clicked, this, [this] { btnBackupClick(); });
  connect(fbtnIesire, &QPushButton::clicked, this, &QDialog::reject);
  // "Arata progres operatii" is kept per instance.
  {
    auto settings = ProgramSettings();
    settings->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", "Backup")));
    fckVerbose->setChecked(settings->value("ckVerbose.Checked", false).toBool());
  }
  // Connected after the stored value is loaded, so loading it does not write it back.
  connect(fckVerbose, &QCheckBox::toggled, this, [](bool aChecked) {
    auto settings = ProgramSettings();
    settings->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", "Backup")));
    settings->setValue("ckVerbose.Checked", aChecked);
  });
  // The automatic button was checked before its signal was connected, so the first path and
  // enabled state are set here.
  rbManualClick();
}

// Each switch of mode replaces the path, even a typed one, with a name built from the current
// time. The backup button does not renew it, so a retry after a failure writes to the same path.
void TfrmBackUp::rbManualClick() {
  ffisBackup->setEnabled(frbManual->isChecked());
  ffisBackup->setText(Q(fBackupFolder + FormatBackupFileName("", Now())));
}

void TfrmBackUp::fisBackupChange() {
  const QString text = ffisBackup->text();
  // The setText below raises textChanged again; the second pass finds no quote and stops here,
  // which ends the recursion.
  if (!text.contains('"')) return;
  QString clean = text;
  clean.remove('"');
  ffisBackup->setText(clean);
}

void TfrmBackUp::btnBackupClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  fLast = RunManualBackup(fConnection, ffisBackup->text().toStdString(), *this, fckVerbose->isChecked());
  QApplication::restoreOverrideCursor();
  if (!fLast.ok) {
    if (OnError) OnError(fLast.message);
    return;  // the window stays open
  }
  if (OnInfo) OnInfo(fLast.message);
  accept();
}

void TfrmBackUp::Clear() { fmResult->clear(); }
void TfrmBackUp::AddLine(const std::string& aText) { fmResult->appendPlainText(Q(aText)); }
void TfrmBackUp::AppendToLastLine(const std::string& aText) {
  // appendPlainText would put each dot on a new line. textCursor() returns a copy, so moving it to
  // the end leaves the user's caret and selection alone.
  QTextCursor c = fmResult->textCursor();
  c.movePosition(QTextCursor::End);
  c.insertText(Q(aText));
}
void TfrmBackUp::ProcessMessages() { QApplication::processEvents(); }

// ---- TfrmAutomaticBackup -----------------------------------------------------------

TfrmAutomaticBackup::TfrmAutomaticBackup(QWidget* aParent) : QWidget(aParent, Qt::Tool) {
  setWindowTitle("Copie de Siguranta Automata...");
  auto* layout = new QVBoxLayout(this);
  flOperatiune = new QLabel("Se executa copia de siguranta...", this);
  flProgress = new QLabel(QString(24, '*'), this);
  fbtnIesire = new QPushButton("Iesire", this);
  layout->addWidget(flOperatiune);
  layout->addWidget(flProgress);
  layout->addWidget(fbtnIesire, 0, Qt::AlignRight);
  resize(320, 120);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Needs the size set by resize: on a 1920x1080 screen x = 1920 - 320 - 100 = 1500 and y = 1080
    // - 120 - 100 = 860.
    const QRect r = screen->geometry();
    move(r.width() - width() - 100, r.height() - height() - 100);
  }
  connect(fbtnIesire, &QPushButton::clicked, this, [this] { btnIesireClick(); });
}

void TfrmAutomaticBackup::Setup(const std::string& aLanguage) {
  flProgress->clear();
  if (aLanguage == "EN") {
    setWindowTitle("Automatic Backup...");
    flOperatiune->setText("Backup is running...");
  } else if (aLanguage == "HU") {
    setWindowTitle(QString::fromUtf8("Automatikus biztonsági mentés..."));
    flOperatiune->setText(QString::fromUtf8("A biztonsági mentés fut..."));
  }
}

// Only raises the thread's flag; the window stays until CloseProgress. The thread is not owned
// here, so its owner must keep it alive while this pointer is set.
void TfrmAutomaticBackup::btnIesireClick() {
  if (fSenderThread) fSenderThread->Terminate();
}

void TfrmAutomaticBackup::ShowProgress() {
  RunOnObjectThread(this, [this] {
    show();
    if (OnStatusText) OnStatusText("Backup");
  });
}

void TfrmAutomaticBackup::SignalProgress() {
  RunOnObjectThread(this, [this] {
    QString text = flProgress->text() + "*";
    // The stars grow from 1 to 23; the call that would make 24 empties the label and the cycle
    // restarts.
    if (text.size() >= 24) text.clear();
    flProgress->setText(text);
  });
}

void TfrmAutomaticBackup::SignalZip() {
  RunOnObjectThread(this, [this] { flOperatiune->setText("Se arhiveaza copia de siguranta..."); });
}

void TfrmAutomaticBackup::SignalInsertDatabase() {
  RunOnObjectThread(this, [this] { flOperatiune->setText("Se introduc valorile in baza de date..."); });
}

void TfrmAutomaticBackup::CloseProgress() {
  RunOnObjectThread(this, [this] { hide(); });
}

void TfrmAutomaticBackup::SignalFinish() {
  RunOnObjectThread(this, [this] {
    // Cleared before OnFinish, so a status text set by the follow-up is not wiped.
    if (OnStatusText) OnStatusText("");
    if (OnFinish) OnFinish();
  });
}

}  // namespace bovaris
