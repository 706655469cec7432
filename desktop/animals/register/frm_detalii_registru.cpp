/*
 * Edits one ANIMALE row through data-aware controls bound to the local query, covering the
 * animal's entry into the holding and its exit. Setup must run first, since it opens the row, puts
 * it in edit mode and fills the two combos from it. Typed fields and dates reach the row through
 * the data source, while the combos write their code themselves. Validate then checks the dates,
 * Save hands over to the base class, and Cancel drops the pending edit before the base class
 * cancels.
 */
#include "desktop/animals/register/frm_detalii_registru.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <cmath>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

TfrmDetaliiRegistruExploatatie::TfrmDetaliiRegistruExploatatie(QWidget* aParent) : TfrmCustomModifyBovaris(aParent) {
  setObjectName(QStringLiteral("frmDetaliiRegistruExploatatie"));
  auto edit = [&](TDBEdit*& aEdit, const char* aField, const char* aCaption) {
    aEdit = new TDBEdit(pClient);
    aEdit->SetDataSource(dsLocal);
    aEdit->SetDataField(aField);
    ClientForm()->addRow(QString::fromUtf8(aCaption), aEdit);
  };
  auto date = [&](TIB_norvaDateEdit*& aEdit, const char* aField, const char* aCaption) {
    aEdit = new TIB_norvaDateEdit(pClient);
    aEdit->SetDataSource(dsLocal);
    aEdit->SetDataField(aField);
    ClientForm()->addRow(QString::fromUtf8(aCaption), aEdit);
  };
  auto combo = [&](QComboBox*& aCombo, const char* aField, const char* aCaption) {
    aCombo = new QComboBox(pClient);
    ClientForm()->addRow(QString::fromUtf8(aCaption), aCombo);
    // The signal fires only on a user's choice, so filling the combo in Setup writes nothing back.
    // The pointers are captured by value because the helper's reference parameters are gone by the
    // time the slot runs.
    connect(aCombo, &QComboBox::activated, this, [this, aCombo, aField] {
      if (qLocal.State() == dssEdit) qLocal.FieldByName(aField).SetAsInteger(aCombo->currentData().toString().toInt());
    });
  };
  ClientForm()->addRow(new QLabel(QStringLiteral("INTRARE"), pClient));
  date(deDataIntrare, "DATA_INTRARE", "Data Intrare");
  edit(edDocumentIntrare, "DOCUMENT_INTRARE", "Document Intrare");
  combo(cbTipIntrare, "TYPEOF_INTRARE", "Tip Intrare");
  edit(edExploatatieProvenienta, "CODEXPLOATATIE_INTRARE", "Exploatatie Provenienta");
  edit(edObservatii, "OBSERVATII_REGISTRU_EXPLOATATIE", "Observatii Registru");
  ClientForm()->addRow(new QLabel(QStringLiteral("IESIRE"), pClient));
  date(deDataIesire, "DATASTERGERE_EFECTIVA", "Data Iesire");
  edit(edDocumentIesire, "DOCUMENT_IESIRE", "Document Iesire");
  combo(cbTipIesire, "TYPEOF_IESIRE", "Tip Iesire");
}

TfrmDetaliiRegistruExploatatie::~TfrmDetaliiRegistruExploatatie() = default;

void TfrmDetaliiRegistruExploatatie::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  RestartTransaction(ibtLocal);
  qLocal.SQL().SetText("SELECT * FROM ANIMALE\nWHERE ID = :AID");
  qLocal.ParamByName("AID").SetAsInteger(aID);
  qLocal.Open();
  if (qLocal.IsEmpty()) throw eNorvaBusinessException("Nu este selectata nici o inregistrare!");
  qLocal.Edit();
  // Set as soon as the row opens, so a save marks the row even when the user changed nothing else;
  // Cancel discards it with the rest of the edit.
  qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
  // Needs the open row, because its current code is passed along with the list to load: 1 for
  // entry types, 2 for exit types.
  FillTipIntrareIesireCombo(*cbTipIntrare, 1, qLocal.FieldByName("TYPEOF_INTRARE").AsInteger());
  FillTipIntrareIesireCombo(*cbTipIesire, 2, qLocal.FieldByName("TYPEOF_IESIRE").AsInteger());
}

bool TfrmDetaliiRegistruExploatatie::Validate() {
  // Both sides are cut to whole days, so a date of today that carries a time still passes:
  // 45000.75 becomes 45000, which is not greater than 45000. Empty dates are not checked here.
  const long long today = static_cast<long long>(std::floor(Today()));
  auto future = [&](const char* aField) {
    TIB_Column& f = qLocal.FieldByName(aField);
    return !f.IsNull() && static_cast<long long>(std::floor(f.AsDateTime())) > today;
  };
  if (future("DATA_INTRARE")) {
    ShowWarningMessage("Data introdusa trebuie sa fie mai mica sau egala cu data curenta!");
    deDataIntrare->setFocus();
    return false;
  }
  if (future("DATASTERGERE_EFECTIVA")) {
    ShowWarningMessage("Data introdusa trebuie sa fie mai mica sau egala cu data curenta!");
    deDataIesire->setFocus();
    return false;
  }
  return CheckFormDateEdits(this);
}

bool TfrmDetaliiRegistruExploatatie::Save() {
  return SavePosted();
}

bool TfrmDetaliiRegistruExploatatie::Cancel() {
  // If dropping the edit throws, the result is false and the base class's Cancel is not reached.
  try {
    if (qLocal.Active() && (qLocal.State() == dssEdit || qLocal.State() == dssInsert)) qLocal.Cancel();
  } catch (const std::exception&) {
    return false;
  }
  return TfrmCustomModifyBovaris::Cancel();
}

}  // namespace bovaris
