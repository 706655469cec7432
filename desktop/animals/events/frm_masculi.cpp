/*
 * Shows and edits the data of a male animal in two panels. One displays the free texts from the
 * base details query that the animal data module owns; the other displays three figures from
 * DETALIIMASCULIAVANSATE, read in a short transaction of its own. Each panel opens a dialog for
 * changes and reloads itself when the result is not negative. The dialog for the figures is
 * defined here too and works on a single row found by IDANIMAL, inserting it when the animal has
 * none.
 */
#include "desktop/animals/events/frm_masculi.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/core_functions.h"
#include "desktop/animals/events/event_opener.h"
#include "desktop/animals/events/frm_event_small.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {

TfrmDetaliiMasculiAvansatModify::TfrmDetaliiMasculiAvansatModify(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmDetaliiMasculiAvansatModify"));
  fOperatorField.clear();
  // Builds an edit bound to one field of dsLocal and appends its row to the form, so the order of
  // the calls below is the order on screen.
  auto edit = [this](const char* aField, const char* aCaption) {
    auto* e = new TDBEdit(pClient);
    e->SetDataSource(dsLocal);
    e->SetDataField(aField);
    ClientForm()->addRow(QString::fromUtf8(aCaption), e);
    return e;
  };
  edProcentFecunditate = edit("PROCENTFECUNDITATE", "Procent Fecunditate (%)");
  edProdusiFemele = edit("PRODUSIFEMELE", "Produsi Femele(Fice)");
  edProdusiMasculi = edit("PRODUSIMASCULI", "Produsi Masculi(Fii)");
}

// Looks the row up by animal and passes aID only to the base. The result of the query picks the
// mode: no row means an insert, an existing row is edited, whatever state the caller asked for.
void TfrmDetaliiMasculiAvansatModify::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  qLocal.Close();
  qLocal.SQL().SetText("SELECT * FROM DETALIIMASCULIAVANSATE\nWHERE IDANIMAL = :IDANIMAL");
  qLocal.ParamByName("IDANIMAL").SetAsInteger(fIDAnimal);
  qLocal.Open();
  if (qLocal.IsEmpty()) {
    // Cleared before adding, so running Setup again leaves a single link for ID.
    qLocal.GeneratorLinks().Clear();
    qLocal.GeneratorLinks().Add("ID=DETALIIMASCULIAVANSATE_GEN");
    qLocal.Insert();
    // Assigned on insert only, so the identifier of an existing row survives later edits.
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
  } else {
    qLocal.Edit();
  }
}

// Checks the percentage alone, and reads it from the field rather than from the edit's text. Both
// limits are allowed: 0 and 100 pass, 100.5 and -1 are refused with a message and the focus
// returns to the edit. An empty percentage is accepted.
bool TfrmDetaliiMasculiAvansatModify::Validate() {
  const TIB_Column& p = qLocal.FieldByName("PROCENTFECUNDITATE");
  if (!p.IsNull() && p.AsFloat() > 100) {
    ShowWarningMessage("Procentul de fecunditate nu poate depasi 100%!");
    edProcentFecunditate->setFocus();
    return false;
  }
  if (!p.IsNull() && p.AsFloat() < 0) {
    ShowWarningMessage("Procentul de fecunditate nu poate fi Negativ!");
    edProcentFecunditate->setFocus();
    return false;
  }
  return true;
}

// Refuses unless the dialog is in insert or edit state.
bool TfrmDetaliiMasculiAvansatModify::Save() {
  if (fInternalState != dssInsert && fInternalState != dssEdit) return false;
  // This ties a new row to its animal; without it the lookup in Setup would not find the row next
  // time.
  qLocal.FieldByName("IDANIMAL").SetAsInteger(fIDAnimal);
  return SavePosted();
}

// Leaves nulls, not zeros, which Validate accepts for the percentage. The changes stay in the row
// buffer until a save.
void TfrmDetaliiMasculiAvansatModify::ClearData() {
  for (const char* f : {"PROCENTFECUNDITATE", "PRODUSIFEMELE", "PRODUSIMASCULI"}) qLocal.FieldByName(f).Clear();
}

TfrmMasculi::TfrmMasculi(TdmAnimale& aData, QWidget* aParent) : QWidget(aParent), fData(aData) {
  setObjectName(QStringLiteral("frmMasculi"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  mObservatii = new QPlainTextEdit(this);
  mOtherInfo = new QPlainTextEdit(this);
  for (QPlainTextEdit* m : {mObservatii, mOtherInfo}) {
    // The texts are changed only through the dialog behind the button.
    m->setReadOnly(true);
    m->setMaximumHeight(90);
  }
  grid->addWidget(new QLabel(QStringLiteral("Observatii"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Alte Informatii"), this), 0, 1);
  grid->addWidget(mObservatii, 1, 0);
  grid->addWidget(mOtherInfo, 1, 1);
  btnModifica = new QPushButton(QStringLiteral("Modifica"), this);
  grid->addWidget(btnModifica, 1, 2);
  // The empty third row takes the spare height, keeping the texts at the top of the panel.
  grid->setRowStretch(2, 1);
  connect(btnModifica, &QPushButton::clicked, this, [this] { ModificaClick(); });
}

void TfrmMasculi::RefreshInfo() {
  // Reopened first so the texts belong to the current animal. The query is owned by fData, so this
  // also moves it for anything else that reads it.
  fData.OpenRefreshDetaliiBaza();
  TIB_Query& d = fData.qDetaliiBaza;
  // An inactive query is never asked whether it is empty, and in both cases the two texts are
  // blanked.
  const bool row = d.Active() && !d.IsEmpty();
  mObservatii->setPlainText(row ? QString::fromStdString(d.FieldByName("OBSERVATII").AsString()) : QString());
  mOtherInfo->setPlainText(row ? QString::fromStdString(d.FieldByName("OTHER_INFO").AsString()) : QString());
  const TSessionValues v = Session().Values();
  // Session values are read again on each refresh. A vendor may always edit; otherwise the role
  // number must be below 4, so 3 enables the button and 4 disables it.
  btnModifica->setEnabled(v.isVendor || v.idRole < 4);
}

void TfrmMasculi::ModificaClick() {
  TfrmEventOtherData d(this);
  // The reload reopens the base details query, which is how the saved texts reach the two boxes.
  if (OpenEventDialog(d, fData.GetID(), dssInsert, -1) >= 0) RefreshInfo();
}

// The figures stay empty until RefreshInfo is called; nothing is loaded here.
TfrmMasculiAvansate::TfrmMasculiAvansate(TdmAnimale& aData, QWidget* aParent) : QWidget(aParent), fData(aData) {
  setObjectName(QStringLiteral("frmMasculiAvansate"));
  auto* form = new QFormLayout(this);
  lProcentFecunditate = new QLabel(this);
  lProdusiFemele = new QLabel(this);
  lProdusiMasculi = new QLabel(this);
  form->addRow(QStringLiteral("Procent Fecunditate (%)"), lProcentFecunditate);
  form->addRow(QStringLiteral("Produsi Femele(Fice)"), lProdusiFemele);
  form->addRow(QStringLiteral("Produsi Masculi(Fii)"), lProdusiMasculi);
  btnModificaDetalii = new QPushButton(QStringLiteral("Modifica Detalii"), this);
  form->addRow(btnModificaDetalii);
  connect(btnModificaDetalii, &QPushButton::clicked, this, [this] { ModificaDetaliiClick(); });
}

// The labels are cleared before any check, so a missing row, an ID below 1 or a database error
// shows blanks instead of the figures of the animal viewed before.
void TfrmMasculiAvansate::RefreshInfo() {
  lProcentFecunditate->clear();
  lProdusiFemele->clear();
  lProdusiMasculi->clear();
  if (!dmMain || fData.GetID() < 1) return;
  try {
    // The transaction lives only for this read, so each refresh starts a new one and sees what the
    // dialog has committed by then.
    TIB_Transaction tr(&dmMain->dbSource());
    tr.SetIsolation(tiCommitted);
    tr.StartTransaction();
    auto q = CreateQuery(tr);
    q->SQL().SetText("SELECT * FROM DETALIIMASCULIAVANSATE WHERE IDANIMAL = :IDANIMAL");
    q->ParamByName("IDANIMAL").SetAsInteger(fData.GetID());
    q->Open();
    if (!q->Eof()) {
      lProcentFecunditate->setText(QString::fromStdString(q->FieldByName("PROCENTFECUNDITATE").AsString()));
      lProdusiFemele->setText(QString::fromStdString(q->FieldByName("PRODUSIFEMELE").AsString()));
      lProdusiMasculi->setText(QString::fromStdString(q->FieldByName("PRODUSIMASCULI").AsString()));
    }
    // The query is closed before the commit ends the transaction it runs in.
    q->Close();
    tr.Commit();
  } catch (const std::exception& e) {
    // Errors are reported here and go no further, so callers can't tell a failed refresh from an
    // animal without figures.
    ShowErrorMessage(e.what());
  }
}

void TfrmMasculiAvansate::ModificaDetaliiClick() {
  TfrmDetaliiMasculiAvansatModify d(this);
  // The dssInsert and -1 are only a starting request; the dialog's Setup switches to editing when
  // the animal already has a row.
  if (OpenEventDialog(d, fData.GetID(), dssInsert, -1) >= 0) RefreshInfo();
}

}  // namespace bovaris
