/*
 * Builds a four-page wizard that takes a database name, compares the database's version with the
 * edition's target, runs the upgrade and shows its log and result. The page index of pcMain is the
 * wizard's state: btnFwdClick and btnBackClick move it, and each change calls pcMainPageChanged,
 * which reads the version on entering step 2. The upgrade itself comes from TWizardEdition as
 * callbacks and result codes, so one window can serve several generations of the updater. Log
 * lines and the final code return through the hooks that the constructor sets on TdmMain.
 */
#include "db_updater/form_main.h"

#include <algorithm>

#include <QApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>

#include "core/database/uni_dac_components.h"
#include "core/logging/log.h"
#include "core/text/types.h"
#include "db_updater/dm_main.h"

namespace bovaris {

namespace {

QLabel* Title(const char* aText) {
  auto* label = new QLabel(QString::fromUtf8(aText));
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.4);
  label->setFont(font);
  return label;
}

QLabel* Wrapped(const char* aText) {
  auto* label = new QLabel(QString::fromUtf8(aText));
  label->setWordWrap(true);
  return label;
}

std::string Text(const QLineEdit* aEdit) { return aEdit->text().toStdString(); }

}  // namespace

// Supplies the default edition. Its lambdas hold aMain by reference, so the data module must
// outlive the window; errorCode yields an int& because the wizard writes the code as well as
// reading it.
TfrmMain::TfrmMain(TdmMain& aMain, QWidget* aParent)
    : TfrmMain(aMain,
               TWizardEdition{kTargetDBVersion, [&aMain] { aMain.PerformSafeUpgrade(); },
                              [&aMain]() -> int& { return aMain.errorCode; }, kResultSuccess,
                              {kResultUpgradeFailed, kResultUpgradeInProgress}},
               aParent) {}

TfrmMain::TfrmMain(TdmMain& aMain, TWizardEdition aEdition, QWidget* aParent)
    : QWidget(aParent), fMain(aMain), fEdition(std::move(aEdition)) {
  setWindowTitle(QStringLiteral("Aplicatie pentru modificat structura bazei de date Bovaris..."));
  setObjectName(QStringLiteral("frmMain"));
  // The three dialogs are replaceable functions, so a caller can run the wizard without modal
  // windows. Both choosers return an empty string when the user cancels.
  showError = [this](const std::string& aMessage) {
    QMessageBox::critical(this, windowTitle(), QString::fromStdString(aMessage));
  };
  chooseDatabase = [this] {
    return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.FDB *.fdb;;*.*"))
        .toStdString();
  };
  chooseLogFile = [this] {
    return QFileDialog::getSaveFileName(this, QString(), QStringLiteral("UpdateLog.txt"),
                                        QStringLiteral("*.txt"))
        .toStdString();
  };

  // ShowPage uses the pStep values as indexes into this stack, so the pages must be added in the
  // order of those values.
  pcMain = new QStackedWidget;

  // Step 1: the database.
  auto* step1 = new QWidget;
  auto* l1 = new QVBoxLayout(step1);
  l1->addWidget(Title("PAS 1"));
  l1->addWidget(
      Wrapped("In acest pas trebuie sa selectati o baza de date valida. Doar dupa ce acest lucru este "
              "validat puteti trece la pasul urmator."));
  auto* form = new QFormLayout;
  edDB_USER = new QLineEdit(QStringLiteral("SYSDBA"));
  edDB_PASS = new QLineEdit;
  edDB_PASS->setEchoMode(QLineEdit::Password);
  edDB_SERVER = new QLineEdit;
  edDB_SERVER->setPlaceholderText(QStringLiteral("(local)"));
  edDB_DATABASE = new QLineEdit;
  btnBrowseDatabase = new QToolButton;
  btnBrowseDatabase->setText(QStringLiteral("..."));
  auto* databaseRow = new QHBoxLayout;
  databaseRow->addWidget(edDB_DATABASE, 1);
  databaseRow->addWidget(btnBrowseDatabase);
  form->addRow(QStringLiteral("Firebird User"), edDB_USER);
  form->addRow(QStringLiteral("Password"), edDB_PASS);
  form->addRow(QStringLiteral("Server SQL"), edDB_SERVER);
  form->addRow(QStringLiteral("Database"), databaseRow);
  l1->addLayout(form);
  pInfoMasterUpgrade = Wrapped("Actualizarea va incepe in cateva secunde ...");
  pInfoMasterUpgrade->setVisible(false);
  l1->addWidget(pInfoMasterUpgrade);
  l1->addStretch();
  pcMain->addWidget(step1);

  // Step 2: the version.
  auto* step2 = new QWidget;
  auto* l2 = new QVBoxLayout(step2);
  l2->addWidget(Title("PAS 2"));
  l2->addWidget(Wrapped("In acest pas se valideaza optiunile selectate anterior."));
  auto* form2 = new QFormLayout;
  lDatabaseSelected = new QLabel;
  lCurentVersion = new QLabel;
  lUpgradeVersion = new QLabel;
  form2->addRow(QStringLiteral("Baza de date selectata"), lDatabaseSelected);
  form2->addRow(QStringLiteral("versiunea curenta a bazei de date Selectata"), lCurentVersion);
  form2->addRow(QStringLiteral("versiunea bazei de date DUPA upgrade"), lUpgradeVersion);
  l2->addLayout(form2);
  lUpdateNeed = new QLabel(QStringLiteral("NU este necesara nici o modificare de structura..."));
  lUpdateNeed->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
  lUpdateNeed->setVisible(false);
  l2->addWidget(lUpdateNeed);
  l2->addStretch();
  pcMain->addWidget(step2);

  // Step 3: the log.
  pStep3Panel = new QWidget;
  pStep3Panel->setObjectName(QStringLiteral("pStep3"));
  auto* l3 = new QVBoxLayout(pStep3Panel);
  l3->addWidget(Title("PAS 3"));
  lStatus = new QLabel(QStringLiteral("puteti urmari progresul programului si modificarile facute..."));
  l3->addWidget(lStatus);
  mDebug = new QPlainTextEdit;
  mDebug->setReadOnly(true);
  mDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  l3->addWidget(mDebug, 1);
  btnSaveLog = new QPushButton(QStringLiteral("Save Log"));
  auto* saveRow = new QHBoxLayout;
  saveRow->addStretch();
  saveRow->addWidget(btnSaveLog);
  l3->addLayout(saveRow);
  pcMain->addWidget(pStep3Panel);

  // Step 4: the result.
  auto* step4 = new QWidget;
  auto* l4 = new QVBoxLayout(step4);
  l4->addWidget(Title("Step 4"));
  lStatusUpdate = new QLabel;
  l4->addWidget(lStatusUpdate);
  l4->addStretch();
  pcMain->addWidget(step4);

  btnBack = new QPushButton(QStringLiteral("< I&napoi"));
  btnFwd = new QPushButton(QStringLiteral("&Inainte >"));
  btnFwd->setDefault(true);
  btnExit = new QPushButton(QStringLiteral("&Exit"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnBack);
  buttons->addWidget(btnFwd);
  buttons->addWidget(btnExit);

  auto* root = new QVBoxLayout(this);
  root->addWidget(pcMain, 1);
  root->addLayout(buttons);
  setFixedSize(640, 460);

  connect(btnFwd, &QPushButton::clicked, this, &TfrmMain::btnFwdClick);
  connect(btnBack, &QPushButton::clicked, this, &TfrmMain::btnBackClick);
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(btnSaveLog, &QPushButton::clicked, this, &TfrmMain::btnSaveLogClick);
  connect(btnBrowseDatabase, &QToolButton::clicked, this, &TfrmMain::edDB_DATABASEButtonClick);
  connect(edDB_DATABASE, &QLineEdit::textChanged, this, &TfrmMain::edDB_DATABASEChange);
  // Connected only after the pages are in place: adding the first page already changes the current
  // index and would otherwise call the slot during construction.
  connect(pcMain, &QStackedWidget::currentChanged, this, &TfrmMain::pcMainPageChanged);

  fMain.hooks.appendLogLine = [this](const std::string& aLine) {
    mDebug->appendPlainText(QString::fromStdString(aLine));
  };
  fMain.hooks.clearLog = [this] { mDebug->clear(); };
  // The upgrade runs inside the click handler on the window's own thread, so the window can
  // repaint and show new log lines only when this hook is called.
  fMain.hooks.processMessages = [] { QCoreApplication::processEvents(); };
  fMain.hooks.sequenceEnded = [this](int aCode) { SequenceEnded(aCode); };

  pcMain->setCurrentIndex(pStep1);
  // Set by hand, since the stack already stands on its first page and selecting it again emits no
  // currentChanged.
  btnBack->setEnabled(false);
  btnFwd->setFocus();
}

int TfrmMain::CurrentPage() const { return pcMain->currentIndex(); }

// Spaces around the server name are dropped, so a field of blanks counts as empty; the database
// name below is passed on as typed.
std::string TfrmMain::GetServerName() const { return Trim(Text(edDB_SERVER)); }

std::string TfrmMain::GetDatabaseName() const { return Text(edDB_DATABASE); }

std::string TfrmMain::GetFullDatabasePath() const { return fMain.GetFullDatabasePath(); }

// Hides the buttons as well as disabling them. While they are off, events pumped by
// processMessages can't start a second upgrade through btnFwd.
void TfrmMain::EnableButtons(bool aValue) {
  for (QPushButton* b : {btnFwd, btnBack, btnExit, btnSaveLog}) {
    b->setEnabled(aValue);
    b->setVisible(aValue);
  }
}

// Runs aAction and turns a std::exception into a log entry, if the log is initialized, and a
// message through showError. False tells the caller that the action was cut short; exceptions of
// other types pass through.
bool TfrmMain::Guarded(const std::function<void()>& aAction) {
  try {
    aAction();
    return true;
  } catch (const std::exception& e) {
    TLOG& log = TLOG::GetInstance();
    if (log.IsInitialized()) log.WriteErrorLog(1, e.what());
    showError(e.what());
    return false;
  }
}

void TfrmMain::ShowPage(int aPage) { pcMain->setCurrentIndex(aPage); }

void TfrmMain::btnFwdClick() {
  if (CurrentPage() == pStep1) {
    const bool connected = Guarded([this] {
      fMain.edDB_SERVER = GetServerName();
      fMain.edDB_DATABASE = GetDatabaseName();
      fMain.edDB_USER = Text(edDB_USER);
      fMain.edDB_PASS = Text(edDB_PASS);
      fMain.OriginalConnection.SetDB_TYPEOF(dbFIREBIRD);
      fMain.OriginalConnection.SetDB_SERVER(fMain.edDB_SERVER);
      fMain.OriginalConnection.SetDB_DATABASE(fMain.edDB_DATABASE);
      fMain.OriginalConnection.SetDB_USER(fMain.edDB_USER);
      fMain.OriginalConnection.SetDB_PASS(fMain.edDB_PASS);
      fMain.ConnectToDatabaseOriginal();
      // The state is kept before disconnecting, so this trial connection is closed before the
      // error is raised. Step 2 and the upgrade don't rely on it staying open.
      const bool open = fMain.dbSource().Connected();
      fMain.dbSource().Disconnect();
      if (!open)
        RaiseError(
            "Nu sa putut face conexiunea cu baza de date!\rTrebuie sa selectati o baza de date corecta "
            "pentru o "
            "conexiune reusita!");
    });
    if (!connected) return;
  }
  // The slot for the page change runs within this call. From step 1 it therefore reads the version
  // and the handler ends on step 2; from step 2 the handler goes on below with step 3. On step 3
  // itself the page stays and the upgrade runs again.
  if (CurrentPage() < pStep3) ShowPage(CurrentPage() + 1);
  if (CurrentPage() != pStep3) return;
  if (verSelected == verUpgrade) {
    // The code must be stored before step 4 is shown, because pcMainPageChanged reads it to decide
    // whether to write the success text.
    fEdition.errorCode() = fEdition.successCode;
    ShowPage(pStep4);
    return;
  }
  EnableButtons(false);
  Guarded([this] { fEdition.performSafeUpgrade(); });
  // The edition's code chooses the page, not the result of Guarded. With any code but success the
  // window stays on step 3, where the log can be read and saved.
  if (fEdition.errorCode() == fEdition.successCode) ShowPage(pStep4);
  EnableButtons(true);
}

void TfrmMain::btnBackClick() {
  if (CurrentPage() > pStep1) ShowPage(CurrentPage() - 1);
  btnBack->setEnabled(CurrentPage() > pStep1);
  // Going back from step 4 to step 3 hides btnFwd, so the upgrade can't be restarted there; one
  // more step back, to step 2, brings it back.
  btnFwd->setVisible(CurrentPage() < pStep3);
  btnFwd->setEnabled(CurrentPage() < pStep3);
}

void TfrmMain::pcMainPageChanged(int aPage) {
  btnBack->setEnabled(aPage > pStep1);
  if (aPage == pStep2) {
    lDatabaseSelected->setText(QString::fromStdString(GetFullDatabasePath()));
    Guarded([this] {
      fMain.ConnectToDatabaseOriginal();
      // Disconnects on leaving the lambda, whether GetDB_VERSION returns or throws. It is created
      // after the connection is made, so a failed connect doesn't reach it.
      struct Closer {
        TdmMain& m;
        ~Closer() { m.dbSource().Disconnect(); }
      } closer{fMain};
      verSelected = fMain.GetDB_VERSION();
    });
    verUpgrade = fEdition.targetVersion;
    lCurentVersion->setText(QString::number(verSelected));
    lUpgradeVersion->setText(QString::number(verUpgrade));
    // Equal versions, such as 800 and 800, show the notice that no change is needed; 734 against
    // 800 hides it. btnFwdClick later makes the same comparison to skip the upgrade.
    lUpdateNeed->setVisible(verSelected == verUpgrade);
  } else if (aPage == pStep4 && fEdition.errorCode() == fEdition.successCode) {
    lStatusUpdate->setText(QStringLiteral("Update REALIZAT!"));
    lStatusUpdate->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
  }
}

void TfrmMain::edDB_DATABASEChange() {
  const QString text = edDB_DATABASE->text();
  // Removes the quotes of a path pasted as "C:\data\farm.fdb". Calling setText fires textChanged
  // again, but the second call finds no quote and ends the recursion.
  if (text.contains(QLatin1Char('"'))) edDB_DATABASE->setText(QString(text).remove(QLatin1Char('"')));
}

void TfrmMain::edDB_DATABASEButtonClick() {
  fMain.dbSource().Disconnect();
  const std::string chosen = chooseDatabase();
  // A cancelled dialog leaves the typed path as it was.
  if (!chosen.empty()) edDB_DATABASE->setText(QString::fromStdString(chosen));
}

void TfrmMain::btnSaveLogClick() {
  const std::string file = chooseLogFile();
  if (file.empty()) return;
  Guarded([&] {
    std::ofstream out(file, std::ios::binary);
    out << mDebug->toPlainText().toStdString() << "\n";
    // An ofstream doesn't throw by default when the file can't be opened; it goes into a failed
    // state, which this test turns into an error for Guarded to show.
    if (!out) RaiseError("Nu s-a putut salva fisierul " + file);
  });
}

void TfrmMain::SequenceEnded(int aCode) {
  // Only the edition's failure codes mark the page; any other code leaves step 3 unchanged.
  if (std::find(fEdition.failureCodes.begin(), fEdition.failureCodes.end(), aCode) != fEdition.failureCodes.end()) {
    pStep3Panel->setAutoFillBackground(true);
    // The selector names the panel's object name, so the red applies to the panel and not to the
    // style of the widgets inside it. Renaming the object in the constructor would lose the
    // colour.
    pStep3Panel->setStyleSheet(QStringLiteral("QWidget#pStep3 { background-color: red; }"));
    lStatus->setText(QStringLiteral("procesul de Update a ESUAT"));
    lStatus->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
  }
}

}  // namespace bovaris
