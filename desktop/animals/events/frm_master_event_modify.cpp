/*
 * Builds the frame shared by the event dialogs and carries one event row from opening to commit.
 * SetIDAnimal has to run before an insert is opened, because FillNewRow copies the animal's ID
 * into the new row. OpenEventRow then leaves qLocal in edit or insert state, the date checks read
 * that pending row, and SaveInsertWithOperation posts and commits it or, after an error, prepares
 * a fresh one. The animal query and the herd operation run on ibtLocal, the transaction that the
 * save commits or rolls back.
 */
#include "desktop/animals/events/frm_master_event_modify.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <cmath>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/widgets/norva_date_edit.h"
#include "desktop/shell/framework/shared_lookups.h"

namespace bovaris {

TfrmMasterEventModify::TfrmMasterEventModify(QWidget* aParent, TIB_Connection* aConnection)
    : TfrmCustomModifyBovaris(aParent, aConnection) {
  if (auto* connection = static_cast<TIB_Connection*>(ibtLocal.Connection())) qGetBaseInfo.SetIB_Connection(connection);
  qGetBaseInfo.SetIB_Transaction(&ibtLocal);
  qGetBaseInfo.SQL().SetText(
      "SELECT A.*, P.DENUMIRE AS PROPRIETAR\nFROM ANIMALE A\nJOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR\n"
      "WHERE A.ID = :ID");

  pTop = new QFrame(this);
  pTop->setObjectName(QStringLiteral("pTop"));
  pTop->setFrameShape(QFrame::StyledPanel);
  auto* top = new QGridLayout(pTop);
  top->addWidget(new QLabel(QStringLiteral("Date Identificare Animal:"), pTop), 0, 0, 1, 2);
  top->addWidget(new QLabel(QStringLiteral("Matricol:"), pTop), 1, 0);
  lAnimal = new QLabel(pTop);
  lAnimal->setObjectName(QStringLiteral("lAnimal"));
  top->addWidget(lAnimal, 1, 1);
  top->addWidget(new QLabel(QStringLiteral("Proprietar:"), pTop), 2, 0);
  lProprietar = new QLabel(pTop);
  lProprietar->setObjectName(QStringLiteral("lProprietar"));
  top->addWidget(lProprietar, 2, 1);
  top->setColumnStretch(1, 1);
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(0, pTop);

  // The event fields go on pClient's form (pMain); "Curata ecran" under them.
  pMain = pClient;
  btnClear = new QToolButton(pClient);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  btnClear->setText(QStringLiteral("Curata ecran"));
  btnClear->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (auto* box = qobject_cast<QBoxLayout*>(pClient->layout())) box->insertWidget(1, btnClear, 0, Qt::AlignRight);
  // Qt does not support exceptions leaving a slot, so an error raised by ClearData ends here as a
  // message.
  connect(btnClear, &QToolButton::clicked, this, [this] {
    try {
      ClearData();
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  });
}

TfrmMasterEventModify::~TfrmMasterEventModify() { qGetBaseInfo.Close(); }

void TfrmMasterEventModify::SetIDAnimal(int aIDAnimal) {
  fIDAnimal = aIDAnimal;
  // The query is closed first so that Open runs it again with the new ID instead of keeping the
  // previous animal's row.
  qGetBaseInfo.Close();
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  qGetBaseInfo.ParamByName("ID").SetAsInteger(aIDAnimal);
  qGetBaseInfo.Open();
  fIDGlobalAnimal = qGetBaseInfo.FieldByName("IDGLOBAL").AsString();
  fTYPEOF_ANIMAL = qGetBaseInfo.FieldByName("TYPEOF").AsInteger();
  fIDProprietar = qGetBaseInfo.FieldByName("IDPROPRIETAR").AsInteger();
  // The code is built only from a row that was found. The inner join also yields no row when the
  // animal's owner is not in PROPRIETARI.
  lAnimal->setText(qGetBaseInfo.IsEmpty() ? QString() : QString::fromStdString(GetFullCodAnimal(qGetBaseInfo)));
  lProprietar->setText(QString::fromStdString(qGetBaseInfo.FieldByName("PROPRIETAR").AsString()));
}

// Any aTypeOf other than dssEdit or dssInsert leaves the row open for reading only. An edit of an
// ID that finds no row raises a business error before the row is touched.
void TfrmMasterEventModify::OpenEventRow(int aTypeOf, int aID, const std::string& aSQL,
                                         const std::string& aKeyParam, const std::string& aGeneratorLink) {
  SetFormDateEditsLanguage(this, Ro);
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  qLocal.Close();
  qLocal.SQL().SetText(aSQL);
  qLocal.ParamByName(aKeyParam).SetAsInteger(aID);
  qLocal.Open();
  if (aTypeOf == dssEdit) {
    if (qLocal.IsEmpty()) throw eNorvaBusinessException("Nu este selectata nici o inregistrare!");
    qLocal.Edit();
  } else if (aTypeOf == dssInsert) {
    // Cleared first so that opening the dialog again does not pile up links from an earlier
    // insert.
    qLocal.GeneratorLinks().Clear();
    if (!aGeneratorLink.empty()) qLocal.GeneratorLinks().Add(aGeneratorLink);
    qLocal.Insert();
    FillNewRow();
  }
}

// Runs for the first insert and again for the replacement row after a failed save. FillOwnDefaults
// comes last, so a derived dialog can override the values set here.
void TfrmMasterEventModify::FillNewRow() {
  qLocal.FieldByName("IDANIMAL").SetAsInteger(fIDAnimal);
  if (!fOperatorField.empty()) qLocal.FieldByName(fOperatorField).SetAsInteger(Session().IDOperatorAUTH());
  if (!fDateField.empty()) {
    const TDateTime now = dmMain ? dmMain->GetServerDate() : Now();
    // The floor drops the time of day: 45000.75 is stored as 45000.
    qLocal.FieldByName(fDateField).SetAsDateTime(std::floor(now));
  }
  qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
  qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
  FillOwnDefaults();
}

bool TfrmMasterEventModify::CheckEventDate(QWidget* aEdit) {
  if (fDateField.empty()) return true;
  TIB_Column& date = qLocal.FieldByName(fDateField);
  if (date.IsNull()) return true;  // an empty date is the form-wide check's (or the dialog's) matter
  // Whole days are compared, so an event today at 45000.9 passes when today is 45000, and 45001 is
  // refused.
  if (std::floor(date.AsDateTime()) > std::floor(Today())) {
    ShowWarningMessage("Data introdusa trebuie sa fie mai mica sau egala cu data curenta!");
    if (aEdit) aEdit->setFocus();
    return false;
  }
  return true;
}

bool TfrmMasterEventModify::CheckDates() { return CheckFormDateEdits(this); }

void TfrmMasterEventModify::LogError(const std::exception& e) {
  if (auto* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
}

bool TfrmMasterEventModify::SaveInsertWithOperation(const THerdOperation& aOperation,
                                                    const std::vector<std::string>& aRemembered,
                                                    const std::function<void()>& aAfterPost,
                                                    bool aResultBeforePost) {
  // Copied before the operation runs, because it receives the row and may change it, and the error
  // path discards the row.
  std::vector<TVariant> remembered;
  for (const std::string& name : aRemembered) remembered.push_back(qLocal.FieldByName(name).AsVariant());
  try {
    qLocal.FieldByName("TYPEOF_ANIMAL").SetAsInteger(fTYPEOF_ANIMAL);
    TInsertResultRecord result;
    ClearInsertResultRecord(result);
    aOperation(ibtLocal, qLocal, result);
    // In both variants strResult is set before aAfterPost runs; the flag only decides whether it
    // is already there during the post.
    if (aResultBeforePost) strResult = result.strResult;
    qLocal.Post();
    if (!aResultBeforePost) strResult = result.strResult;
    fResultID = qLocal.FieldByName("ID").AsInteger();
    // Runs before the commit, so an exception from it undoes the post and the operation's changes
    // as well.
    if (aAfterPost) aAfterPost();
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    LogError(e);
    strResult.clear();
    fResultID = -1;
    // Nothing of this save stays; a fresh row carries the typed values.
    try {
      // A failure to cancel is swallowed so that the rollback below still takes place.
      if (qLocal.State() == dssEdit || qLocal.State() == dssInsert) qLocal.Cancel();
    } catch (const std::exception&) {
    }
    RollbackRetainingIfActive(ibtLocal);
    if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
    qLocal.Insert();
    FillNewRow();
    for (std::size_t i = 0; i < aRemembered.size(); ++i)
      qLocal.FieldByName(aRemembered[i]).SetAsVariant(remembered[i]);
    RestoreUnboundControls();
    // Raises the original save error, not one caught by the inner block above.
    throw;
  }
}

bool TfrmMasterEventModify::Cancel() {
  try {
    // If the row cannot be cancelled, the method returns false and the framework's cancel is not
    // run.
    if (qLocal.Active() && (qLocal.State() == dssEdit || qLocal.State() == dssInsert)) qLocal.Cancel();
  } catch (const std::exception&) {
    return false;
  }
  return TfrmCustomModifyBovaris::Cancel();
}

void TfrmMasterEventModify::done(int aResult) {
  if (aResult == QDialog::Accepted) NotifyAnimalsChanged();
  TfrmCustomModifyBovaris::done(aResult);
}

}  // namespace bovaris
