/*
 * Marks one ANIMALE row as taken out of use, through controls bound to that row in a transaction
 * of the dialog's own. Setup comes before the buttons: it starts the transaction, opens the row,
 * puts it in edit state and fills in missing dates. Saving posts and commits before it accepts, so
 * the change notice sent on closing finds stored data; giving up cancels the edit and rolls back.
 */
#include "desktop/animals/register/frm_stergere.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {
// A date of 10 or less counts as empty.
bool IsEmptyDate(TIB_Column& aField) { return aField.IsNull() || aField.AsDateTime() <= 10; }
}  // namespace

TfrmStergere::TfrmStergere(QWidget* aParent) : QDialog(aParent), fTransaction(&dmMain->dbSource()) {
  setObjectName(QStringLiteral("frmStergere"));
  setWindowTitle(QStringLiteral("Inactivare Animal"));
  qMain.SetIB_Connection(&dmMain->dbSource());
  qMain.SetIB_Transaction(&fTransaction);
  qMain.SQL().SetText("SELECT * FROM ANIMALE WHERE ID = :AID");
  dsMain = new TDataSource(&qMain, this);
  auto* form = new QFormLayout(this);
  deDataEfectiva = new TIB_norvaDateEdit(this);
  deDataEfectiva->SetDataSource(dsMain);
  deDataEfectiva->SetDataField("DATASTERGERE_EFECTIVA");
  form->addRow(QStringLiteral("Data Efectiva a Inactivarii (Data Iesirii)"), deDataEfectiva);
  edMotiv = new TDBMemo(this);
  edMotiv->SetDataSource(dsMain);
  edMotiv->SetDataField("CAUZA_STERGERE");
  edMotiv->setFixedHeight(60);
  form->addRow(QStringLiteral("Motiv Inactivare"), edMotiv);
  cbTipIesire = new QComboBox(this);
  form->addRow(QStringLiteral("Tip Iesire"), cbTipIesire);
  edDocumentIesire = new TDBEdit(this);
  edDocumentIesire->SetDataSource(dsMain);
  edDocumentIesire->SetDataField("DOCUMENT_IESIRE");
  form->addRow(QStringLiteral("Document Iesire"), edDocumentIesire);
  form->addRow(new QLabel(QStringLiteral("Aceste informatii vor aparea pe registrul de exploatatie"), this));
  auto* buttons = new QHBoxLayout();
  btnSalvare = new QPushButton(QStringLiteral("Salvare"), this);
  btnAbandon = new QPushButton(QStringLiteral("Abandon"), this);
  buttons->addStretch();
  buttons->addWidget(btnSalvare);
  buttons->addWidget(btnAbandon);
  form->addRow(buttons);
  connect(btnSalvare, &QPushButton::clicked, this, &TfrmStergere::SalvareClick);
  connect(btnAbandon, &QPushButton::clicked, this, &TfrmStergere::AbandonClick);
  // This combo is not bound to dsMain, so the choice is copied into the row by hand. Qt emits
  // activated for a user's choice and not for setCurrentIndex, so the reset in Setup does not
  // touch the field.
  connect(cbTipIesire, &QComboBox::activated, this, [this] {
    if (qMain.State() == dssEdit)
      qMain.FieldByName("TYPEOF_IESIRE").SetAsInteger(cbTipIesire->currentData().toString().toInt());
  });
}

TfrmStergere::~TfrmStergere() {
  // Covers a dialog destroyed without either button, and ends the transaction that CommitRetaining
  // keeps open after a save.
  if (fTransaction.InTransaction()) fTransaction.Rollback();
  // dsMain is a child object, deleted by the QObject base after the member qMain is gone, so it
  // must let go of qMain here.
  dsMain->SetDataSet(nullptr);
}

void TfrmStergere::Setup(int aID) {
  FillTipIntrareIesireCombo(*cbTipIesire, 2, 0);
  cbTipIesire->setCurrentIndex(-1);
  fTransaction.StartTransaction();
  qMain.ParamByName("AID").SetAsInteger(aID);
  qMain.Open();
  qMain.Edit();
  if (IsEmptyDate(qMain.FieldByName("DATASTERGERE"))) qMain.FieldByName("DATASTERGERE").SetAsDateTime(dmMain->GetServerDate());
  // floor cuts off the time of day, so 45000.7 is stored as 45000. A date already in the row is
  // kept.
  if (IsEmptyDate(qMain.FieldByName("DATASTERGERE_EFECTIVA")))
    qMain.FieldByName("DATASTERGERE_EFECTIVA").SetAsDateTime(std::floor(Now()));
  qMain.FieldByName("ISDIRTY").SetAsInteger(1);
}

bool TfrmStergere::Save() {
  // Comes before Post so that what the bound controls still hold reaches the row first.
  dsMain->UpdateRecord();
  if (qMain.State() == dssEdit || qMain.State() == dssInsert) qMain.Post();
  return true;
}

bool TfrmStergere::Cancel() {
  if (qMain.State() == dssEdit || qMain.State() == dssInsert) qMain.Cancel();
  return true;
}

void TfrmStergere::SalvareClick() {
  if (!CheckFormDateEdits(this)) return;
  Save();
  fTransaction.CommitRetaining();
  accept();
}

void TfrmStergere::AbandonClick() {
  Cancel();
  fTransaction.Rollback();
  reject();
}

// accept and reject both end in done, so this one override sees each way of closing and reacts to
// an accepted one alone.
void TfrmStergere::done(int aResult) {
  if (aResult == QDialog::Accepted) NotifyAnimalsChanged();
  QDialog::done(aResult);
}

}  // namespace bovaris
