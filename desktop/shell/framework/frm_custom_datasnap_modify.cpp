/*
 * Runs the edit dialog for a record that is written on the main server first and copied to the
 * local database afterwards. The constructor builds the widgets, the local query and the remote
 * access object; Setup then stores the state and connects, and the destructor disconnects. The
 * save button calls Validate, Save and CopyRecord in that order, which descendants override. Until
 * Save succeeds a failure leaves the dialog open; after that it closes even if the copy fails.
 */
#include "desktop/shell/framework/frm_custom_datasnap_modify.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/sync/dm_sync.h"
#include "desktop/herd_data/module/terminal_info.h"
#include "desktop/shell/framework/frm_custom_modify.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

namespace {

// Returns null when no factory is installed. The constructor accepts that, and Setup reports it
// later.
std::unique_ptr<IRemoteRecordAccess> DefaultRemote() {
  IRemoteRecordAccessFactory* factory = RemoteRecordAccessFactory();
  if (!factory) return nullptr;
  // The token the program already holds; the dialog does not ask for one.
  return factory->Create(ProcessTerminalInfo(), TerminalAdminToken);
}

}  // namespace

TfrmCustomDataSnapModify::TfrmCustomDataSnapModify(QWidget* aParent, std::unique_ptr<IRemoteRecordAccess> aRemote)
    : QDialog(aParent), ibtLocal(dmMain ? &dmMain->dbSource() : nullptr) {
  ibtLocal.SetIsolation(tiCommitted);
  // Without the main data module the dialog can still be built; its local query and transaction
  // then have no connection.
  if (dmMain) qLocal.SetIB_Connection(&dmMain->dbSource());
  qLocal.SetIB_Transaction(&ibtLocal);
  qLocal.SQL().SetText("SELECT * FROM HOME WHERE ID = :AID");
  dsLocal = new TDataSource(&qLocal, this);
  dsLocal->setObjectName(QStringLiteral("dsLocal"));
  workREMOTE = aRemote ? std::move(aRemote) : DefaultRemote();

  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  pClient = new QFrame(this);
  pClient->setObjectName(QStringLiteral("pClient"));
  auto* clientLayout = new QVBoxLayout(pClient);
  lNotice = new QLabel(QString::fromUtf8(kDoarConectatLaServer), pClient);
  lNotice->setObjectName(QStringLiteral("lNotice"));
  lNotice->setWordWrap(true);
  clientLayout->addWidget(lNotice);
  fClientForm = new QFormLayout();
  clientLayout->addLayout(fClientForm);
  clientLayout->addStretch(1);
  lSearchStr = new QLabel(pClient);
  lSearchStr->setObjectName(QStringLiteral("lSearchStr"));
  lSearchStr->setAlignment(Qt::AlignCenter);
  clientLayout->addWidget(lSearchStr);
  layout->addWidget(pClient, 1);

  pSave = new QFrame(this);
  pSave->setObjectName(QStringLiteral("pSave"));
  pSave->setFrameShape(QFrame::StyledPanel);
  auto* saveLayout = new QHBoxLayout(pSave);
  saveLayout->addStretch(1);
  sbtnSave = new QToolButton(pSave);
  sbtnSave->setObjectName(QStringLiteral("sbtnSave"));
  sbtnSave->setText(QStringLiteral("Salvare"));
  sbtnSave->setMinimumWidth(90);
  sbtnCancel = new QToolButton(pSave);
  sbtnCancel->setObjectName(QStringLiteral("sbtnCancel"));
  sbtnCancel->setText(QStringLiteral("Abandon"));
  sbtnCancel->setMinimumWidth(90);
  saveLayout->addWidget(sbtnSave);
  saveLayout->addWidget(sbtnCancel);
  layout->addWidget(pSave);

  connect(sbtnSave, &QToolButton::clicked, this, [this] { sbtnSaveClick(); });
  connect(sbtnCancel, &QToolButton::clicked, this, [this] { sbtnCancelClick(); });
}

TfrmCustomDataSnapModify::~TfrmCustomDataSnapModify() {
  // An exception leaving a destructor would end the program, so a failed disconnect is swallowed
  // below.
  if (!workREMOTE) return;
  try {
    workREMOTE->DisconnectFromRemoteDatabase();
  } catch (...) {
  }
}

// The state is stored first because the caption and the translation both read it. The remote check
// comes last, so the texts are in place even when it throws or the connection fails.
void TfrmCustomDataSnapModify::Setup(int aTypeOf, int aID) {
  fID = aID;
  fInternalState = aTypeOf;
  ChangeColorByState(aTypeOf);
  SetCaptionByState();
  SetInterfaceByLanguage();
  if (!workREMOTE) throw std::runtime_error(kDoarConectatLaServer);
  workREMOTE->ConnectToRemoteDatabase();
}

// The base refuses, so a descendant that does not override Save never gets past it: the dialog
// stays open and nothing is copied.
bool TfrmCustomDataSnapModify::Save() { return false; }
bool TfrmCustomDataSnapModify::Validate() { return true; }
bool TfrmCustomDataSnapModify::CopyRecord() { return true; }

// Sets only the result; it does not close the dialog.
bool TfrmCustomDataSnapModify::Cancel() {
  setResult(QDialog::Rejected);
  return true;
}

// States other than edit and insert leave the title unchanged.
void TfrmCustomDataSnapModify::SetCaptionByState() {
  if (fInternalState == dssEdit)
    setWindowTitle(QStringLiteral("Modificare"));
  else if (fInternalState == dssInsert)
    setWindowTitle(QStringLiteral("Adaugare"));
}

void TfrmCustomDataSnapModify::SetInterfaceByLanguage() {
  if (fInternalState == dssEdit)
    TranslateComponent(this, txtCaptionModificare);
  else if (fInternalState == dssInsert)
    TranslateComponent(this, txtCaptionAdaugare);
  TranslateComponent(sbtnSave, txtSalvare);
  TranslateComponent(sbtnCancel, txtAbandon);
}

// When Validate or Save returns false the click ends without a message, so an override that
// refuses has to tell the user why. An exception from either is shown as a warning with its text,
// and the dialog stays open for another try.
void TfrmCustomDataSnapModify::sbtnSaveClick() {
  try {
    if (!Validate()) return;
    if (!Save()) return;
  } catch (const std::exception& e) {
    ShowWarningDlg(QString::fromStdString(std::string(kDateleNuAuFostSalvate) + "\n" + e.what()));
    return;
  }
  // The record is on the server now: a failed copy must not leave the dialog
  // open, or saving again would write it there a second time.
  bool copied = false;
  try {
    copied = CopyRecord();
  } catch (const std::exception&) {
    copied = false;
  }
  // A false result and an exception from CopyRecord lead to the same warning, after which the
  // dialog is accepted because the server already has the record.
  if (!copied) ShowWarningDlg(QString::fromUtf8(kSalvataPeServerDarNuLocal));
  accept();
}

// Closing a visible QDialog rejects it, so the caller sees a cancelled edit.
void TfrmCustomDataSnapModify::sbtnCancelClick() { close(); }

void TfrmCustomDataSnapModify::keyPressEvent(QKeyEvent* aEvent) {
  // Enter does not save here.
  if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) return;
  // QDialog would click a default button on Enter, which is why that key is dropped before this
  // call. Escape still gets here and rejects the dialog.
  QDialog::keyPressEvent(aEvent);
}

}  // namespace bovaris
