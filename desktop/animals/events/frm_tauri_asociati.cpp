/*
 * Edits the single TAURI_ASOCIATI row of an animal through three combo boxes, one for each IDTAUR_
 * column. Setup fills the combos from the GETTAURI query, then opens the row for insert or edit
 * and selects the stored bulls. After that, a user's choice goes straight to the row and refreshes
 * the common-ancestor label beneath the combo. Validate asks for confirmation based on those
 * labels, so they must be current before it runs. Save copies all three choices again before
 * posting.
 */
#include "desktop/animals/events/frm_tauri_asociati.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/herd_data/module/dm_components.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/framework/message_boxes.h"

namespace bovaris {

namespace {
// Positions count from 0 in the code but from 1 in the table, so position 0 maps to IDTAUR_1 and
// position 2 to IDTAUR_3.
std::string TaurColumn(int aPosition) { return "IDTAUR_" + std::to_string(aPosition + 1); }
}  // namespace

TfrmTauriAsociatiModify::TfrmTauriAsociatiModify(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmTauriAsociatiModify"));
  fOperatorField.clear();
  for (int i = 0; i < 3; ++i) {
    cbTaur[i] = new QComboBox(pClient);
    cbTaur[i]->setMinimumWidth(240);
    ClientForm()->addRow(QStringLiteral("Taur %1").arg(i + 1), cbTaur[i]);
    lInfoTaur[i] = new QLabel(pClient);
    lInfoTaur[i]->setVisible(false);
    ClientForm()->addRow(lInfoTaur[i]);
    connect(cbTaur[i], &QComboBox::currentIndexChanged, this, [this, i] {
      // The choice goes to the row at once, so "Salvare" sees the change.
      if (qLocal.Active() && (qLocal.State() == dssEdit || qLocal.State() == dssInsert)) {
        const int id = SelectedTaurID(i);
        if (id >= 1)
          qLocal.FieldByName(TaurColumn(i)).SetAsInteger(id);
        else
          qLocal.FieldByName(TaurColumn(i)).Clear();
      }
      UpdateInfo(i);
    });
  }
}

void TfrmTauriAsociatiModify::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  setWindowTitle(QStringLiteral("Asociere Tauri pentru Monte"));
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  auto bulls = CreateQuery(ibtLocal);
  bulls->SQL().SetText("SELECT GT.* FROM GETTAURI(0) GT\n\n" + GetOrderByTauri("GT", true));
  bulls->Open();
  // Signals are blocked while the lists are rebuilt, because the first item added to an empty
  // combo becomes current. The change handler would otherwise write to a row still open from an
  // earlier Setup.
  for (QComboBox* cb : cbTaur) {
    const QSignalBlocker block(cb);
    cb->clear();
  }
  for (bulls->First(); !bulls->Eof(); bulls->Next()) {
    const int id = bulls->FieldByName("ID").AsInteger();
    const std::string text =
        id < 1 ? animal_options::NoSelectionString() : GetFullCodTaur(*bulls, "MATRICOL", "NUME", "COD_ANIMAL");
    for (QComboBox* cb : cbTaur) {
      const QSignalBlocker block(cb);
      // Each item carries a pair: the bull's ID, which is stored in IDTAUR_n, and its IDANIMAL,
      // which UpdateInfo passes to the ancestor query. Keep this order, since both are read by
      // position.
      cb->addItem(QString::fromStdString(text), QVariantList{id, bulls->FieldByName("IDANIMAL").AsInteger()});
    }
  }
  qLocal.Close();
  qLocal.SQL().SetText("SELECT * FROM TAURI_ASOCIATI\nWHERE IDANIMAL = :AIDANIMAL");
  qLocal.ParamByName("AIDANIMAL").SetAsInteger(fIDAnimal);
  qLocal.Open();
  if (qLocal.IsEmpty()) {
    // The links are cleared first so that a repeated Setup does not add the same generator twice,
    // and they are set before Insert so that they are in place when the new row starts.
    qLocal.GeneratorLinks().Clear();
    qLocal.GeneratorLinks().Add("ID=TAURI_ASOCIATI_GEN");
    qLocal.Insert();
    qLocal.FieldByName("IDANIMAL").SetAsInteger(fIDAnimal);
    qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
  } else {
    qLocal.Edit();
  }
  for (int i = 0; i < 3; ++i) {
    const TIB_Column& f = qLocal.FieldByName(TaurColumn(i));
    // The stored value is only being shown here, so the handler must not write it back. With
    // signals blocked, UpdateInfo has to be called directly, also for a NULL column.
    const QSignalBlocker block(cbTaur[i]);
    if (!f.IsNull()) SelectTaur(i, f.AsInteger());
    UpdateInfo(i);
  }
}

bool TfrmTauriAsociatiModify::SelectTaur(int aPosition, int aIDTaur) {
  QComboBox* cb = cbTaur[aPosition];
  for (int i = 0; i < cb->count(); ++i)
    if (cb->itemData(i).toList().value(0).toInt() == aIDTaur) {
      cb->setCurrentIndex(i);
      UpdateInfo(aPosition);
      return true;
    }
  return false;
}

int TfrmTauriAsociatiModify::SelectedTaurID(int aPosition) const {
  // Gives -1 when no item is current, so callers can treat values below 1 alike as no bull.
  return cbTaur[aPosition]->currentData().toList().value(0, -1).toInt();
}

void TfrmTauriAsociatiModify::UpdateInfo(int aPosition) {
  QLabel* label = lInfoTaur[aPosition];
  label->setVisible(false);
  const QVariantList data = cbTaur[aPosition]->currentData().toList();
  if (data.size() < 2 || data[0].toInt() < 1 || !dmMain) return;
  try {
    TIB_Query& cs = dmMain->Components().qGetCS_STATUS();
    // The query belongs to the shared data module and may still be open after a failed call, so it
    // is closed before its parameters change.
    cs.Close();
    cs.ParamByName("AIDANIMAL").SetAsInteger(fIDAnimal);
    cs.ParamByName("AIDANIMAL_TAUR").SetAsInteger(data[1].toInt());
    cs.Open();
    if (!cs.Eof() && cs.FieldByName("IDANIMAL_COMMON_ANCESTOR").AsInteger() >= 1) {
      label->setText(QString::fromStdString(
          FormatMsg("Cs Rang: %D!, Cod: %S", {std::to_string(cs.FieldByName("CS_RANK").AsInteger()),
                                              cs.FieldByName("ANIMAL_COMMON_COD_ANIMAL").AsString()})));
      label->setVisible(true);
    }
    cs.Close();
  } catch (const std::exception& e) {
    // A failed lookup is logged and leaves the label hidden, so Validate does not ask about this
    // position.
    LogError(e);
  }
}

bool TfrmTauriAsociatiModify::Validate() {
  for (int i = 0; i < 3; ++i) {
    // isHidden tests the label's own flag. isVisible would also be false while the window itself
    // is not shown, and the question would be skipped.
    if (lInfoTaur[i]->isHidden()) continue;
    if (ShowConfirmMessage("Atentie\r\n" +
                           FormatMsg("Exista o %S la selectia taurului de pe pozitia " + std::to_string(i + 1) + ".",
                                     {lInfoTaur[i]->text().toStdString()}) +
                           "\r\nSunteti sigur ca doriti sa asociati acest taur?") != kMessageResultYes)
      return false;
  }
  return true;
}

bool TfrmTauriAsociatiModify::Save() {
  if (fInternalState != dssInsert && fInternalState != dssEdit) return false;
  for (int i = 0; i < 3; ++i) {
    const int id = SelectedTaurID(i);
    // An ID below 1 is stored as NULL, never as the number itself.
    if (id >= 1)
      qLocal.FieldByName(TaurColumn(i)).SetAsInteger(id);
    else
      qLocal.FieldByName(TaurColumn(i)).Clear();
  }
  qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
  return SavePosted();
}

void TfrmTauriAsociatiModify::ClearData() {
  for (int i = 0; i < 3; ++i) {
    // The column is cleared directly because the combo's handler does not run when its index stays
    // the same.
    qLocal.FieldByName(TaurColumn(i)).Clear();
    SelectTaur(i, -1);
  }
}

}  // namespace bovaris
