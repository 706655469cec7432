/*
 * Runs a modal edit dialog around one dataset and one transaction that it owns. A click on the
 * save button or Enter reaches sbtnSaveClick, which asks NeedToSave, moves the focus so that
 * pending input is written, calls Validate and then RunSave. RunSave surrounds the virtual Save
 * with a savepoint and a copy of the field values, so that an exception can be answered by
 * restoring the row as the user left it. The cancel paths go through Cancel, which drops the
 * pending row and rolls the transaction back.
 */
#include "desktop/shell/framework/frm_custom_modify.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {

namespace {

// Null comes back only when no connection was given and dmMain does not exist; the constructor
// then leaves qLocal without a connection.
TIB_Connection* ConnectionOrMain(TIB_Connection* aConnection) {
  if (aConnection) return aConnection;
  return dmMain ? &dmMain->dbSource() : nullptr;
}

constexpr const char* kSavepoint = "BOVARIS_DIALOG_SAVE";

// Runs one statement in the transaction; false when it failed.
bool ExecIn(TIB_Transaction& aTransaction, const std::string& aSQL) {
  try {
    // A separate query on the same transaction runs the savepoint statements, because qLocal still
    // holds the row being edited.
    auto query = CreateQuery(aTransaction);
    query->SQL().SetText(aSQL);
    query->ExecSQL();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

TfrmCustomModify::TfrmCustomModify(QWidget* aParent, TIB_Connection* aConnection)
    : QDialog(aParent), ibtLocal(ConnectionOrMain(aConnection)) {
  ibtLocal.SetIsolation(tiCommitted);
  if (TIB_Connection* connection = ConnectionOrMain(aConnection)) qLocal.SetIB_Connection(connection);
  qLocal.SetIB_Transaction(&ibtLocal);
  dsLocal = new TDataSource(&qLocal, this);
  dsLocal->setObjectName(QStringLiteral("dsLocal"));

  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  pClient = new QFrame(this);
  pClient->setObjectName(QStringLiteral("pClient"));
  auto* clientLayout = new QVBoxLayout(pClient);
  fClientForm = new QFormLayout();
  clientLayout->addLayout(fClientForm);
  clientLayout->addStretch(1);
  lSearchStr = new QLabel(QStringLiteral("lSearchStr"), pClient);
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
  sbtnSave->setToolButtonStyle(Qt::ToolButtonTextOnly);
  sbtnSave->setMinimumWidth(90);
  sbtnCancel = new QToolButton(pSave);
  sbtnCancel->setObjectName(QStringLiteral("sbtnCancel"));
  sbtnCancel->setText(QStringLiteral("Abandon"));
  sbtnCancel->setToolButtonStyle(Qt::ToolButtonTextOnly);
  sbtnCancel->setMinimumWidth(90);
  saveLayout->addWidget(sbtnSave);
  saveLayout->addWidget(sbtnCancel);
  layout->addWidget(pSave);

  connect(sbtnSave, &QToolButton::clicked, this, [this] { sbtnSaveClick(); });
  connect(sbtnCancel, &QToolButton::clicked, this, [this] { sbtnCancelClick(); });

  // FormCreate
  lSearchStr->clear();
  // Switches on the Enter handling of eventFilter and keyPressEvent; when false, Enter falls
  // through to QDialog's own handling.
  fIsKeyDown = true;
}

TfrmCustomModify::~TfrmCustomModify() {
  // dsLocal is also a child of the dialog, but the base class deletes children only after the
  // members are destroyed. It refers to qLocal, so it has to go first.
  delete dsLocal;
  dsLocal = nullptr;
  qLocal.Close();
  // The query is closed before its transaction ends. A failed rollback is swallowed, since an
  // exception leaving a destructor would end the program.
  if (ibtLocal.InTransaction()) {
    try {
      ibtLocal.Rollback();
    } catch (const std::exception&) {
    }
  }
}

void TfrmCustomModify::Setup(int aTypeOf, int aID) {
  fID = aID;
  // Stored before the hooks run, because SetCaptionByState takes the state from this field and not
  // from a parameter.
  fInternalState = aTypeOf;
  ChangeColorByState(fInternalState);
  SetCaptionByState();
  SetCaptionByDBType();
  HideNoRight();
}

void TfrmCustomModify::SetCaptionByState() {
  // Any other state leaves the title as it was.
  if (fInternalState == dssEdit)
    setWindowTitle(QStringLiteral("Modificare"));
  else if (fInternalState == dssInsert)
    setWindowTitle(QStringLiteral("Adaugare"));
}

// RunSave passes this false on without a message, so a dialog that does not override Save stays
// open when there is something to save.
bool TfrmCustomModify::Save() { return false; }

bool TfrmCustomModify::SavePosted(const std::function<void()>& aAfterPost) {
  try {
    qLocal.Post();
    fResultID = qLocal.FieldByName("ID").AsInteger();
    // Runs between Post and the commit: fResultID is already set for it, what it writes in
    // ibtLocal is committed together with the row, and an exception from it skips the commit.
    if (aAfterPost) aAfterPost();
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    if (IMessageBoxes* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
    // The ID may already have been read when aAfterPost or the commit failed, so it is reset to
    // -1. Raising the error again lets RunSave undo the writes and show the message.
    fResultID = -1;
    throw;
  }
}

bool TfrmCustomModify::Cancel() {
  if (qLocal.Active() && (qLocal.State() == dssEdit || qLocal.State() == dssInsert)) {
    // An error here is ignored so that the rollback below still takes place.
    try {
      qLocal.Cancel();
    } catch (const std::exception&) {
    }
  }
  RollbackRetainingIfActive(ibtLocal);
  // Tells reject that the rollback is done, so that it does not run Cancel a second time.
  fCancelled = true;
  setResult(QDialog::Rejected);
  return true;
}

bool TfrmCustomModify::Validate() { return true; }

bool TfrmCustomModify::NeedToSave() {
  if (!qLocal.Active()) return false;
  try {
    // Writes the controls' values to the row first; otherwise Modified would miss text still being
    // typed.
    dsLocal->UpdateRecord();
  } catch (const std::exception&) {
    // a value the field refuses stays in its control; the row still needs saving
    return qLocal.State() == dssEdit || qLocal.State() == dssInsert;
  }
  const TIB_DatasetState state = qLocal.State();
  // An inserted row counts even when untouched. An opened but unchanged row, in dssEdit with
  // Modified false, gives false, and sbtnSaveClick then closes with OK without posting.
  return state == dssInsert || (state == dssEdit && qLocal.Modified());
}

void TfrmCustomModify::RefocusActiveControl() {
  try {
    QWidget* active = focusWidget();
    if (!active) return;
    for (QObject* child : children()) {
      // The children include objects that are not widgets, such as the layout, and the cast
      // filters them out.
      auto* widget = qobject_cast<QWidget*>(child);
      if (!widget || widget == active || widget->isWindow()) continue;
      // The first direct child that can take the focus itself, or through
      // one of its own controls (panels hand it to their first control).
      QWidget* target = nullptr;
      // pClient and pSave are frames, which take no focus by default, so for them the search goes
      // on to their inner controls.
      if (widget->focusPolicy() != Qt::NoFocus && widget->isEnabled() && widget->isVisible())
        target = widget;
      else
        for (QWidget* inner : widget->findChildren<QWidget*>())
          if (inner != active && inner->focusPolicy() != Qt::NoFocus && inner->isEnabled() &&
              inner->isVisible() && !active->isAncestorOf(inner)) {
            target = inner;
            break;
          }
      // A target inside the active control is no use, because the focus has to leave that control
      // entirely.
      if (!target || target == active || active->isAncestorOf(target)) continue;
      // The first call makes the active control lose the focus, which is the moment its edit is
      // written; the second puts the cursor back where the user had it.
      target->setFocus(Qt::OtherFocusReason);
      active->setFocus(Qt::OtherFocusReason);
      return;
    }
  } catch (...) {
  }
}

bool TfrmCustomModify::RunSave() {
  // What this Save writes is undone when it fails, and the row is put back
  // in its editing state with the values it held.
  const bool savepoint = ibtLocal.InTransaction() && ExecIn(ibtLocal, std::string("SAVEPOINT ") + kSavepoint);
  // State and values are taken before Save, because a Save that fails after its Post leaves the
  // dataset out of the editing state.
  const TIB_DatasetState stateBefore = qLocal.Active() ? qLocal.State() : dssInactive;
  std::vector<TVariant> valuesBefore;
  if (stateBefore == dssEdit || stateBefore == dssInsert)
    for (int i = 0; i < qLocal.FieldCount(); ++i) valuesBefore.push_back(qLocal.Fields()[i].AsVariant());
  try {
    return Save();
  } catch (const std::exception& e) {
    if (savepoint) ExecIn(ibtLocal, std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint);
    // If the state did not change, the fields still hold the typed values and nothing is put back.
    // If the row was posted and a later step failed, it is reopened and refilled from the copy.
    if (!valuesBefore.empty() && qLocal.Active() && qLocal.State() != stateBefore) {
      try {
        if (qLocal.State() == dssEdit || qLocal.State() == dssInsert) qLocal.Cancel();
        // Comes after the rollback to the savepoint, so the rows are read again without what the
        // failed Save wrote.
        qLocal.Refresh();
        if (stateBefore == dssInsert)
          qLocal.Insert();
        else
          qLocal.Edit();
        for (int i = 0; i < qLocal.FieldCount() && i < static_cast<int>(valuesBefore.size()); ++i) {
          TField& field = qLocal.Fields()[i];
          if (field.Calculated()) continue;
          bool linked = false;
          // A link line starts with the field name followed by an equals sign. For a field ID, the
          // line "ID=GEN" matches because position 2 holds the sign, while "IDX=GEN" does not.
          for (const std::string& link : qLocal.GeneratorLinks().Lines())
            if (link.size() > field.FieldName().size() && link[field.FieldName().size()] == '=' &&
                link.compare(0, field.FieldName().size(), field.FieldName()) == 0)
              linked = true;
          // On a repeated insert a generator-linked field keeps what the new Insert left in it;
          // the old value is not written over it.
          if (stateBefore == dssInsert && linked) continue;
          field.SetAsVariant(valuesBefore[static_cast<std::size_t>(i)]);
        }
      } catch (const std::exception&) {
      }
    }
    // Shown only after the row is restored, so the controls behind the box already have their
    // values back.
    ShowWarningDlg(QString::fromStdString(std::string(kDateleNuAuFostSalvate) + "\n" + e.what()));
    return false;
  }
}

void TfrmCustomModify::sbtnSaveClick() {
  if (!NeedToSave()) {
    accept();
    return;
  }
  RefocusActiveControl();
  try {
    // A false result returns silently, so an override has to tell the user itself what is wrong.
    if (!Validate()) return;
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
    return;
  }
  if (RunSave()) accept();
}

void TfrmCustomModify::sbtnCancelClick() {
  // An override of Cancel can return false to keep the dialog open.
  if (Cancel()) QDialog::reject();
}

// QDialog comes here for Escape and for the window's close button, so those also roll the
// transaction back. The result of Cancel is not asked, and the dialog closes either way.
void TfrmCustomModify::reject() {
  if (!fCancelled) Cancel();
  QDialog::reject();
}

void TfrmCustomModify::WatchKeys() {
  // Finds only the controls that exist now, which is why showEvent calls it: descendants have
  // added theirs by then. One created later is watched from the next show on.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->removeEventFilter(this);
    child->installEventFilter(this);
  }
}

void TfrmCustomModify::showEvent(QShowEvent* aEvent) {
  WatchKeys();
  QDialog::showEvent(aEvent);
  // After the dialog has given the focus to its default button.
  QTimer::singleShot(0, this, [this] { FocusFirstInput(); });
}

void TfrmCustomModify::FocusFirstInput() {
  QWidget* current = focusWidget();
  // A focused button does not count as an input, so the search goes on in that case.
  if (current && current != this && !qobject_cast<QAbstractButton*>(current)) return;
  // The focus chain is a ring through the whole window; coming back to the dialog ends the loop,
  // and the isAncestorOf test skips widgets outside it.
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if (!isAncestorOf(w) || !w->isVisibleTo(this) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
        qobject_cast<QAbstractButton*>(w))
      continue;
    w->setFocus(Qt::TabFocusReason);
    return;
  }
}

bool TfrmCustomModify::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // Key preview: Enter saves from any control of the dialog.
  if (aEvent->type() == QEvent::KeyPress && fIsKeyDown) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      sbtnSaveClick();
      // The key is consumed, so the control never sees Enter and it does not travel on to
      // keyPressEvent for a second save.
      return true;
    }
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

// Covers Enter when the dialog itself has the focus, since the event filter is installed on its
// children only.
void TfrmCustomModify::keyPressEvent(QKeyEvent* aEvent) {
  if (fIsKeyDown && (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter)) {
    sbtnSaveClick();
    return;
  }
  QDialog::keyPressEvent(aEvent);
}

void TfrmCustomModifyBovaris::Setup(int aTypeOf, int aID) {
  // The base call stores fInternalState, which the translation reads, and sets the plain captions
  // that the translated ones then replace.
  TfrmCustomModify::Setup(aTypeOf, aID);
  SetInterfaceByLanguage();
}

void TfrmCustomModifyBovaris::SetInterfaceByLanguage() {
  if (fInternalState == dssEdit)
    TranslateComponent(this, txtCaptionModificare);
  else if (fInternalState == dssInsert)
    TranslateComponent(this, txtCaptionAdaugare);
  TranslateComponent(sbtnSave, txtSalvare);
  TranslateComponent(sbtnCancel, txtAbandon);
}

}  // namespace bovaris
