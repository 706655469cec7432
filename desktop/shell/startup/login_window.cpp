/*
 * Builds the start-up windows and turns their input into calls to the login logic. The login
 * window works only through the services handed to it: it fills the list from their operators,
 * passes name and password to the operator or service login, and shows the returned text through
 * their callbacks. Every way of closing it goes through done, which stores the selected user name
 * for the next start. The first-operator window follows the same pattern, with one save callback
 * whose empty answer means success.
 */
#include "desktop/shell/startup/login_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "desktop/shell/framework/message_boxes.h"

namespace bovaris {

// The child widgets get this window as parent, so Qt deletes them with it. The bar runs from 0 to
// 100, and ProgressRun moves it one unit per step.
TfrmSplash::TfrmSplash(QWidget* aParent) : QWidget(aParent, Qt::FramelessWindowHint | Qt::SplashScreen) {
  setObjectName("frmSplash");
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel("Bovaris 8", this);
  QFont f = title->font();
  f.setPointSize(28);
  f.setBold(true);
  title->setFont(f);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(new QLabel("Incarcare ........", this));
  fProgress = new QProgressBar(this);
  fProgress->setObjectName("pbMain");
  fProgress->setRange(0, 100);
  fProgress->setValue(0);
  bottom->addWidget(fProgress, 1);
  layout->addLayout(bottom);
  resize(480, 280);
}

// With the defaults one run takes at least 25 x 5 = 125 ms and moves the bar by 25, so four runs
// fill it. Further runs still wait, but the value stays at the maximum.
void TfrmSplash::ProgressRun(int aSteps, int aWaitMs) {
  for (int i = 0; i < aSteps; ++i) {
    QThread::msleep(static_cast<unsigned long>(aWaitMs));
    fProgress->setValue(std::min(fProgress->maximum(), fProgress->value() + 1));
    // The sleep blocks the window's own thread, so without handling events here the bar would not
    // be repainted until the loop had ended.
    QApplication::processEvents();
  }
}

// The captions set here are Romanian defaults; Setup replaces them with those of the chosen
// language.
TfrmLogin::TfrmLogin(TLoginServices aServices, QWidget* aParent)
    : QDialog(aParent), fServices(std::move(aServices)) {
  setObjectName("frmLogin");
  setWindowTitle("Autorizare Utilizator");
  auto* form = new QFormLayout();
  fUser = new QComboBox(this);
  fUser->setObjectName("cbUser");
  fUser->setEditable(false);
  // Must read fServices and not aServices, which has been moved from by now.
  for (const auto& o : fServices.operators) fUser->addItem(QString::fromStdString(o.email));
  fPassword = new QLineEdit(this);
  fPassword->setObjectName("edPassword");
  fPassword->setEchoMode(QLineEdit::Password);
  fUserLabel = new QLabel("Nume Utilizator", this);
  fPasswordLabel = new QLabel("Parola", this);
  form->addRow(fUserLabel, fUser);
  form->addRow(fPasswordLabel, fPassword);
  fOk = new QPushButton("Autentificare", this);
  fOk->setObjectName("btnOk");
  fAbort = new QPushButton("Renunta", this);
  fAbort->setObjectName("btnAbort");
  // A focused button with autoDefault takes Enter for itself, so Enter on btnAbort would cancel.
  // With it off, the key reaches keyPressEvent, which clicks btnOk.
  fOk->setAutoDefault(false);
  fAbort->setAutoDefault(false);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(fOk);
  buttons->addWidget(fAbort);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  setMinimumWidth(380);
  connect(fOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
  connect(fAbort, &QPushButton::clicked, this, &QDialog::reject);

  // The stored user name selects its entry; an unknown one selects nothing;
  // with none stored yet (the first login) the first entry is selected.
  const std::string stored = fServices.readStoredUserName ? fServices.readStoredUserName() : std::string();
  // Index -1 means no selection. It is set for an empty list, and findText returns it when the
  // stored name is no longer in the list.
  if (stored.empty())
    fUser->setCurrentIndex(fUser->count() > 0 ? 0 : -1);
  else
    fUser->setCurrentIndex(fUser->findText(QString::fromStdString(stored), Qt::MatchExactly));
}

// Reads the language when called, so it has to run again after a language change. Even in Romanian
// it changes some captions: btnAbort goes from "Renunta" to "Anulare".
void TfrmLogin::Setup() {
  const std::string& lang = fServices.language;
  setWindowTitle(QString::fromStdString(LoginText("caption", lang)));
  fUserLabel->setText(QString::fromStdString(LoginText("labelUserName", lang)));
  fPasswordLabel->setText(QString::fromStdString(LoginText("labelPASSWORD", lang)));
  fOk->setText(QString::fromStdString(LoginText("btnOk", lang)));
  fAbort->setText(QString::fromStdString(LoginText("btnAbort", lang)));
}

// The session is already filled by the login function when accept runs. After a failure the dialog
// stays open with the typed password still in its field, ready for another try.
void TfrmLogin::btnOkClick() {
  const std::string user = fUser->currentText().toStdString();
  const std::string password = fPassword->text().toStdString();
  TLoginResult r;
  if (IsVendorUserName(user)) {
    r = LoginVendor(fServices.vendorFolder, password, fServices.now ? fServices.now() : 0,
                    fServices.vendorCoding, fServices.language);
  } else {
    r = LoginOperator(fServices.operators, user, password, fServices.language);
  }
  if (r.outcome == TLoginOutcome::Ok) {
    accept();
    return;
  }
  // An unknown operator is reported as an error, since another password would not help. All other
  // failures are warnings and return the cursor to the password field once the callback has
  // returned.
  if (r.outcome == TLoginOutcome::OperatorNotFound) {
    if (fServices.showError) fServices.showError(r.message);
  } else {
    if (fServices.showWarning) fServices.showWarning(r.message);
    fPassword->setFocus();
  }
}

// Enter and Escape act as clicks on the two buttons, so they take the same path as the mouse.
// Returning at once keeps QDialog from handling the key a second time.
void TfrmLogin::keyPressEvent(QKeyEvent* aEvent) {
  if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) {
    fOk->click();
    return;
  }
  if (aEvent->key() == Qt::Key_Escape) {
    fAbort->click();
    return;
  }
  QDialog::keyPressEvent(aEvent);
}

// The user name is normally preselected, so typing can start with the password.
void TfrmLogin::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  fPassword->setFocus();
}

// QDialog's accept and reject both end here, so the selected name is stored after a cancelled
// login too. It is read before the base class closes the dialog. With nothing selected an empty
// text is stored, and the next start then selects the first entry.
void TfrmLogin::done(int aResult) {
  if (fServices.storeUserName) fServices.storeUserName(fUser->currentText().toStdString());
  QDialog::done(aResult);
}

TfrmFirstOperator::TfrmFirstOperator(std::function<std::string(const TFirstOperator&)> aSave,
                                     QWidget* aParent)
    : QDialog(aParent), fSave(std::move(aSave)) {
  setObjectName("frmFirstOperator");
  setWindowTitle("Primul operator autorizat");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      "Baza de date nu are niciun operator autorizat.\nCompletati datele primului operator (Manager).",
      this));
  auto* form = new QFormLayout();
  // The first text of each pair becomes the object name by which Field finds the edit, so a name
  // changed here must also be changed in Values and Save.
  const std::pair<const char*, const char*> fields[] = {
      {"edNume", "Nume"},     {"edPrenume", "Prenume"},
      {"edEmail", "E-mail"},  {"edCodAutorizare", "Cod Autorizare"},
      {"edParola", "Parola"}, {"edParola2", "Confirmare Parola"}};
  for (const auto& [name, caption] : fields) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    // A test for the prefix: rfind from position 0 can match only at the start, so "edParola" and
    // "edParola2" are both masked and the other fields stay readable.
    if (std::string(name).rfind("edParola", 0) == 0) e->setEchoMode(QLineEdit::Password);
    form->addRow(caption, e);
  }
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  auto* save = new QPushButton("Salvare", this);
  save->setObjectName("btnSave");
  auto* cancel = new QPushButton("Renunta", this);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  setMinimumWidth(420);
  connect(save, &QPushButton::clicked, this, &TfrmFirstOperator::Save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns null for a name that no edit carries; Values and Save use the result unchecked, so they
// may ask only for names from the constructor's table.
QLineEdit* TfrmFirstOperator::Field(const char* aName) const { return findChild<QLineEdit*>(aName); }

// The initialisers follow the member order of TFirstOperator; all are strings, so a swapped pair
// would still compile. The confirmation is not part of the result, which is why Save compares it
// itself.
TFirstOperator TfrmFirstOperator::Values() const {
  return {Field("edNume")->text().toStdString(), Field("edPrenume")->text().toStdString(),
          Field("edEmail")->text().toStdString(), Field("edCodAutorizare")->text().toStdString(),
          Field("edParola")->text().toStdString()};
}

// fLastMessage is set anew on each attempt and doubles as the state: empty means go on, any text
// stops and keeps the dialog open with the input intact. The two passwords are compared only once
// the values themselves are valid, so one problem is shown at a time.
void TfrmFirstOperator::Save() {
  const TFirstOperator values = Values();
  fLastMessage = ValidateFirstOperator(values);
  if (fLastMessage.empty() && Field("edParola")->text() != Field("edParola2")->text())
    fLastMessage = "Parola nu se potriveste!";
  if (!fLastMessage.empty()) {
    ShowWarningMessage(fLastMessage);
    return;
  }
  if (fSave) fLastMessage = fSave(values);
  if (!fLastMessage.empty()) {
    ShowErrorMessage("Operatorul nu a putut fi salvat!\r\n" + fLastMessage);
    return;
  }
  accept();
}

}  // namespace bovaris
