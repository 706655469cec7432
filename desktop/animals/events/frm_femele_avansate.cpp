/*
 * Edits and shows the advanced milk details of one female, stored in DETALIIFEMELEAVANSATE and
 * looked up by IDANIMAL. The dialog writes the row through the qLocal query it inherits, while the
 * panel reads it through its own transaction, so a change shows in the panel only after a reload.
 * Both get their layout from the same helper and address a value by its index, which links
 * caption, unit, control and column. The TYPEOFDETAILS flag decides whether the values can be
 * typed and which set of columns the panel displays.
 */
#include "desktop/animals/events/frm_femele_avansate.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/core_functions.h"
#include "desktop/animals/events/event_opener.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {

namespace {

struct TDetaliuCaption {
  const char* caption;
  const char* unit;
};

// Entry i describes column i of kDetaliiFemeleColumns, so both arrays must keep the same order.
// Entries 0 to 5 belong to the first group and 6 to 11 to the second.
constexpr std::array<TDetaliuCaption, 12> kCaptions = {
    TDetaliuCaption{"Numar Lactatie", ""}, {"Cantitate Lapte", "Kg"}, {"Kg Grasime", "Kg"},
    {"Procent Grasime", "%"},           {"Kg Proteine", "Kg"},     {"Procent Proteine", "%"},
    {"Total Lactatii", ""},             {"Cantitate Lapte", "Kg"}, {"Kg Grasime", "Kg"},
    {"Procent Grasime", "%"},           {"Kg Proteine", "Kg"},     {"Procent Proteine", "%"}};

constexpr const char* kCOPCaption = "Acest animal foloseste detalii din COP local";

// The two groups, "Cea mai buna lactatie" and "Total", each a grid of
// caption, value and unit; aValue makes the value control of row i.
template <typename TMake>
QWidget* DetailGroups(QWidget* aParent, TMake aValue) {
  auto* box = new QWidget(aParent);
  auto* h = new QHBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  for (int g = 0; g < 2; ++g) {
    auto* group = new QGroupBox(g == 0 ? QStringLiteral("Cea mai buna lactatie") : QStringLiteral("Total"), box);
    auto* grid = new QGridLayout(group);
    for (int r = 0; r < 6; ++r) {
      // The index runs through the first group and then the second: g = 1, r = 2 gives 8, the "Kg
      // Grasime" caption of the totals and the TOTALGRASIME column.
      const std::size_t i = static_cast<std::size_t>(g * 6 + r);
      grid->addWidget(new QLabel(QString::fromUtf8(kCaptions[i].caption), group), r, 0);
      // aValue also stores the control it creates under index i, which is how the callers fill
      // their arrays.
      grid->addWidget(aValue(i, group), r, 1);
      grid->addWidget(new QLabel(QString::fromUtf8(kCaptions[i].unit), group), r, 2);
    }
    h->addWidget(group);
  }
  return box;
}

}  // namespace

TfrmDetaliiFemeleAvansatModify::TfrmDetaliiFemeleAvansatModify(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmDetaliiFemeleAvansatModify"));
  fOperatorField.clear();
  cbCOP = new TDBCheckBox(pClient);
  cbCOP->setText(QString::fromUtf8(kCOPCaption));
  cbCOP->SetDataSource(dsLocal);
  cbCOP->SetDataField("TYPEOFDETAILS");
  ClientForm()->addRow(cbCOP);
  ClientForm()->addRow(DetailGroups(pClient, [this](std::size_t i, QWidget* aGroup) {
    auto* e = new TDBEdit(aGroup);
    e->SetDataSource(dsLocal);
    e->SetDataField(kDetaliiFemeleColumns[i]);
    edValues[i] = e;
    return e;
  }));
  // Connected once edValues is filled, because ApplyCOP dereferences all twelve pointers.
  connect(cbCOP, &QCheckBox::toggled, this, [this] { ApplyCOP(); });
}

// Only locks or unlocks the edits. Values already typed stay in the row when the box is ticked.
void TfrmDetaliiFemeleAvansatModify::ApplyCOP() {
  for (TDBEdit* e : edValues) e->setEnabled(!cbCOP->isChecked());
}

// The row is found by animal, not by aID, which is only passed on to the base. Whether this
// becomes an insert or an edit therefore depends on the table, even though the panel always asks
// for dssInsert with -1.
void TfrmDetaliiFemeleAvansatModify::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  qLocal.Close();
  qLocal.SQL().SetText("SELECT * FROM DETALIIFEMELEAVANSATE\nWHERE IDANIMAL = :IDANIMAL");
  qLocal.ParamByName("IDANIMAL").SetAsInteger(fIDAnimal);
  qLocal.Open();
  if (qLocal.IsEmpty()) {
    // Emptied first so that a repeated Setup doesn't add the ID link twice.
    qLocal.GeneratorLinks().Clear();
    qLocal.GeneratorLinks().Add("ID=DETALIIFEMELEAVANSATE_GEN");
    qLocal.Insert();
    // Given only to a new row; an existing one keeps its IDGLOBAL.
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
  } else {
    qLocal.Edit();
  }
  // Called directly because toggled fires only on a change: a box that is clear before and after
  // loading would send no signal.
  ApplyCOP();
}

bool TfrmDetaliiFemeleAvansatModify::Save() {
  if (fInternalState != dssInsert && fInternalState != dssEdit) return false;
  qLocal.FieldByName("IDANIMAL").SetAsInteger(fIDAnimal);
  // Written as an explicit 1 or 0, so a row whose flag was emptied by ClearData doesn't keep a
  // null after saving.
  qLocal.FieldByName("TYPEOFDETAILS").SetAsInteger(cbCOP->isChecked() ? 1 : 0);
  // The local clock is used only when there is no main data module to ask for the server date.
  qLocal.FieldByName("DATAACTUALIZARE").SetAsDateTime(dmMain ? dmMain->GetServerDate() : Now());
  return SavePosted();
}

// Sets the fields to null rather than zero and posts nothing; IDANIMAL and IDGLOBAL stay as they
// are.
void TfrmDetaliiFemeleAvansatModify::ClearData() {
  qLocal.FieldByName("TYPEOFDETAILS").Clear();
  for (const char* f : kDetaliiFemeleColumns) qLocal.FieldByName(f).Clear();
}

TfrmFemeleAvansate::TfrmFemeleAvansate(TdmAnimale& aData, QWidget* aParent)
    : QWidget(aParent), trRead(dmMain ? &dmMain->dbSource() : nullptr), fData(aData) {
  setObjectName(QStringLiteral("frmFemeleAvansate"));
  trRead.SetIsolation(tiCommitted);
  trRead.SetReadOnly(true);
  if (dmMain) qDetalii.SetIB_Connection(&dmMain->dbSource());
  qDetalii.SetIB_Transaction(&trRead);
  qDetalii.SQL().SetText("SELECT * FROM DETALIIFEMELEAVANSATE WHERE IDANIMAL = :IDANIMAL");
  auto* v = new QVBoxLayout(this);
  v->addWidget(DetailGroups(this, [this](std::size_t i, QWidget* aGroup) {
    lValues[i] = new QLabel(aGroup);
    lValues[i]->setMinimumWidth(90);
    lValues[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return lValues[i];
  }));
  cbCOP = new QCheckBox(QString::fromUtf8(kCOPCaption), this);
  // Display only; the flag is changed in the dialog.
  cbCOP->setEnabled(false);
  v->addWidget(cbCOP);
  btnModificaDetalii = new QPushButton(QStringLiteral("Modifica Detalii"), this);
  v->addWidget(btnModificaDetalii, 0, Qt::AlignLeft);
  connect(btnModificaDetalii, &QPushButton::clicked, this, [this] { ModificaDetaliiClick(); });
}

// The query is closed before the transaction it reads through is rolled back.
TfrmFemeleAvansate::~TfrmFemeleAvansate() {
  qDetalii.Close();
  RollbackRetainingIfActive(trRead);
}

// Everything is blanked first, so an animal without a row, an ID below 1 or a failed query doesn't
// leave the previous animal's values on screen.
void TfrmFemeleAvansate::RefreshInfo() {
  for (QLabel* l : lValues) l->clear();
  cbCOP->setChecked(false);
  if (!dmMain || fData.GetID() < 1) return;
  try {
    if (!trRead.InTransaction()) trRead.StartTransaction();
    qDetalii.Close();
    qDetalii.ParamByName("IDANIMAL").SetAsInteger(fData.GetID());
    qDetalii.Open();
    if (!qDetalii.Eof()) {
      // The COP values stand in for the typed ones while the animal uses them.
      cbCOP->setChecked(qDetalii.FieldByName("TYPEOFDETAILS").AsInteger() == 1);
      // The prefix selects the parallel set of columns: index 1 reads COPHLLAPTE when the box is
      // ticked and HLLAPTE otherwise. Each name in kDetaliiFemeleColumns therefore needs a COP
      // twin in the table.
      const std::string prefix = cbCOP->isChecked() ? "COP" : "";
      for (std::size_t i = 0; i < lValues.size(); ++i)
        lValues[i]->setText(QString::fromStdString(qDetalii.FieldByName(prefix + kDetaliiFemeleColumns[i]).AsString()));
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

void TfrmFemeleAvansate::ModificaDetaliiClick() {
  TfrmDetaliiFemeleAvansatModify d(this);
  // A negative result leaves the panel untouched; zero or more reloads it.
  if (OpenEventDialog(d, fData.GetID(), dssInsert, -1) >= 0) RefreshInfo();
}

}  // namespace bovaris
