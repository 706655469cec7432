/*
 * Dialog for recording or editing one calving with up to two calves. Setup opens the FATARI row
 * and fills the controls, SelectareTaur finds the father from the last mating before the calving
 * date, and Validate checks the entries before they are stored. Date, notes, numbers, codes and
 * weights are bound to qLocal, while sex, dead and not viable marks and the bull live only in
 * controls. RestoreUnboundControls copies these from the row and WriteControlsToRow puts the marks
 * and sex back, so Save calls it before BuildRecord. The herd update and the row go through one
 * transaction, and a failed edit is rolled back and the typed values put back.
 */
#include "desktop/animals/events/frm_event_fatare.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "core/database/uni_dac_components.h"
#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/duplicate_check.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {

// The first option switches the default calf weight on, the second holds the weight. They are read
// together, for calf 1 in FillOwnDefaults and for calf 2 when its number is entered.
constexpr int kOptionInsertGreutateFatare = 10105;
constexpr int kOptionGreutateFatare = 10106;
constexpr TDateTime kNoDateBefore = 10;  // 9 January 1900

// Drops the time of day, so two moments on one day compare equal: 45000.25 and 45000.75 both give
// 45000.
long long WholeDay(TDateTime aDate) { return static_cast<long long>(std::floor(aDate)); }

// Calf indexes start at 0 but the columns at 1: Column("GR_PR", 1) gives "GR_PR2".
std::string Column(const char* aStem, int aIndex) { return std::string(aStem) + std::to_string(aIndex + 1); }

}  // namespace

// Builds the controls and wires them; no calving is loaded until Setup. Handlers on clicked and
// idClicked answer the user only, so filling the controls from code does not write to the row or
// change what is enabled.
TfrmEventFatare::TfrmEventFatare(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmEventFatare"));
  fDateField = "DATAFATARII";
  if (auto* connection = static_cast<TIB_Connection*>(ibtLocal.Connection())) qTaur.SetIB_Connection(connection);
  // The bull list is read in the form's own transaction, the same one that holds the edited row.
  qTaur.SetIB_Transaction(&ibtLocal);

  deDataFatarii = new TIB_norvaDateEdit(pClient);
  deDataFatarii->SetDataSource(dsLocal);
  deDataFatarii->SetDataField("DATAFATARII");
  deDataFatarii->setToolTip(
      QStringLiteral("reselectarea taurului (in cazul unei fatari mai vechi) se face doar la iesirea din selectia datei"));
  fDateEdit = deDataFatarii;
  ClientForm()->addRow(QStringLiteral("Data Fatarii"), deDataFatarii);
  iblcTaur = new QComboBox(pClient);
  iblcTaur->setObjectName(QStringLiteral("iblcTaur"));
  iblcTaur->setMinimumWidth(220);
  ClientForm()->addRow(QStringLiteral("Tatal"), iblcTaur);
  lInfoTaur = new QLabel(
      QStringLiteral("Este necesar a se selecta Tatal produsilor deoarece nu exista adaugata o monta pentru aceasta "
                     "fatare!"),
      pClient);
  lInfoTaur->setWordWrap(true);
  lInfoTaur->setVisible(false);
  ClientForm()->addRow(lInfoTaur);

  auto* grad = new QGroupBox(QStringLiteral("Usurinta Fatare"), pClient);
  auto* gradLayout = new QHBoxLayout(grad);
  rgGradFatare = new QButtonGroup(grad);
  // The button ids equal the stored grades 1 to 5, so the clicked id goes straight into
  // GRAD_FATARE and the stored grade finds its button again.
  for (int g = 1; g <= 5; ++g) {
    auto* rb = new QRadioButton(QString::number(g), grad);
    rgGradFatare->addButton(rb, g);
    gradLayout->addWidget(rb);
  }
  gradLayout->addWidget(new QLabel(QStringLiteral("1 - usoara fara asistenta\n2 - usoara cu asistenta\n3 - dificila\n"
                                                  "4 - cezariana\n5 - embriotomie"),
                                   grad));
  ClientForm()->addRow(grad);
  // The grade is written at the click, not in WriteControlsToRow. The state test skips the write
  // while the row is not open for editing.
  connect(rgGradFatare, &QButtonGroup::idClicked, this, [this](int aId) {
    if (qLocal.State() == dssEdit || qLocal.State() == dssInsert) qLocal.FieldByName("GRAD_FATARE").SetAsInteger(aId);
  });
  edModFatare = new TDBEdit(pClient);
  edModFatare->SetDataSource(dsLocal);
  edModFatare->SetDataField("MODFATARE");
  ClientForm()->addRow(QStringLiteral("Observatii"), edModFatare);

  auto* calves = new QWidget(pClient);
  auto* calvesLayout = new QHBoxLayout(calves);
  calvesLayout->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 2; ++i) {
    TProdus& p = produs[i];
    p.box = new QGroupBox(i == 0 ? QStringLiteral("Produs 1") : QStringLiteral("Produs 2"), calves);
    auto* form = new QFormLayout(p.box);
    auto edit = [&](const std::string& aField, const char* aCaption, const char* aHint) {
      auto* e = new TDBEdit(p.box);
      e->SetDataSource(dsLocal);
      e->SetDataField(aField);
      if (aHint) e->setToolTip(QString::fromUtf8(aHint));
      form->addRow(QString::fromUtf8(aCaption), e);
      return e;
    };
    p.edMatricol = edit(Column("MATRICOLPR", i), "Matricol", "(codul scurt)");
    p.edCod = edit(Column("COD_ANIMAL_PR", i), "Cod Animal", "(codul lung)");
    p.gbSex = new QGroupBox(p.box);
    auto* sex = new QHBoxLayout(p.gbSex);
    p.rbF = new QRadioButton(QStringLiteral("F"), p.gbSex);
    p.rbM = new QRadioButton(QStringLiteral("M"), p.gbSex);
    p.btnClearSex = new QPushButton(QStringLiteral("X"), p.gbSex);
    p.btnClearSex->setFixedWidth(24);
    sex->addWidget(p.rbF);
    sex->addWidget(p.rbM);
    sex->addWidget(p.btnClearSex);
    form->addRow(QStringLiteral("Sex"), p.gbSex);
    p.edGreutate = edit(Column("GR_PR", i), "Greutate", nullptr);
    p.chkMort = new QCheckBox(QStringLiteral("Fatat Mort"), p.box);
    p.chkNeviabil = new QCheckBox(QStringLiteral("Neviabil"), p.box);
    form->addRow(p.chkMort);
    form->addRow(p.chkNeviabil);
    calvesLayout->addWidget(p.box);
    // The index is captured by value because the loop variable is gone by the time the button is
    // clicked.
    connect(p.btnClearSex, &QPushButton::clicked, this, [this, i] { ShowSex(i, ""); });
    // The sex group's popup clears the choice too.
    p.actSetNull = new QAction(QStringLiteral("Set Null"), p.gbSex);
    p.gbSex->addAction(p.actSetNull);
    p.gbSex->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(p.actSetNull, &QAction::triggered, this, [this, i] { ShowSex(i, ""); });
    // setChecked does not raise clicked, so code that sets this box must call ApplyMort itself, as
    // Setup does.
    connect(p.chkMort, &QCheckBox::clicked, this, [this, i] { ApplyMort(i); });
  }
  ClientForm()->addRow(calves);
  btnAdaugaProdus2 = new QPushButton(QStringLiteral("Adauga produs 2"), pClient);
  ClientForm()->addRow(btnAdaugaProdus2);
  // Enabling comes first because it switches on all of calf 2's controls; ApplyMort then turns off
  // those a dead calf does not use.
  connect(btnAdaugaProdus2, &QPushButton::clicked, this, [this] {
    EnableDisableProdus2(true);
    ApplyMort(1);
  });
  // Calf 2 gets the default weight only once it has a number, so a single birth does not store a
  // second weight. A weight already typed is kept.
  connect(produs[1].edMatricol, &QLineEdit::editingFinished, this, [this] {
    if (produs[1].edMatricol->text().trimmed().isEmpty() || !qLocal.Active()) return;
    if (qLocal.FieldByName("GR_PR2").IsNull() && CurrentOptions()->Bool(kOptionInsertGreutateFatare))
      qLocal.FieldByName("GR_PR2").SetAsInteger(CurrentOptions()->Int(kOptionGreutateFatare));
  });
  // The mating search depends on the calving date, so a new calving looks for its father again
  // when the date field is left. An error is logged here because an exception must not escape into
  // Qt's event handling.
  connect(deDataFatarii, &QLineEdit::editingFinished, this, [this] {
    if (fInternalState != dssInsert || !qLocal.Active()) return;
    try {
      SelectareTaur();
    } catch (const std::exception& e) {
      LogError(e);
    }
  });
  // The placement of the last calving dialog (kept when it is destroyed).
  RestoreWindowPlacement(*this, "TfrmEventFatare");
}

TfrmEventFatare::~TfrmEventFatare() {
  SaveWindowPlacement(*this, "TfrmEventFatare");
  // Closed here while the transaction it reads through still exists.
  qTaur.Close();
}

// Refills the bull list for the given status. Each entry carries three values by position: 0 the
// bull's ID, 1 its IDANIMAL, 2 its global animal id. Other methods read them by these positions,
// so the order must not change.
void TfrmEventFatare::OpenTaur(int aStatus) {
  qTaur.Close();
  qTaur.SQL().SetText(
      "SELECT ID, IDANIMAL, NUME, MATRICOL, COD_ANIMAL, OTHER_INFO, ORDERINDEX, STOC, IDGLOBAL_ANIMAL\n"
      "FROM GETTAURI(:ASTATUS) GT");
  qTaur.ParamByName("ASTATUS").SetAsInteger(aStatus);
  qTaur.Open();
  // Clearing and refilling would otherwise signal a change of selection for entries the user never
  // picked.
  const QSignalBlocker block(iblcTaur);
  iblcTaur->clear();
  for (qTaur.First(); !qTaur.Eof(); qTaur.Next()) {
    const int id = qTaur.FieldByName("ID").AsInteger();
    std::string text;
    // IDs below 1 stand for "no selection", which is why Validate asks for a bull when the
    // selected ID is under 1. Other entries read "123 (Name)", or just "123" when the name is
    // blank.
    if (id < 1)
      text = animal_options::NoSelectionString();
    else if (!Trim(qTaur.FieldByName("NUME").AsString()).empty())
      text = qTaur.FieldByName("MATRICOL").AsString() + " (" + qTaur.FieldByName("NUME").AsString() + ")";
    else
      text = qTaur.FieldByName("MATRICOL").AsString();
    iblcTaur->addItem(QString::fromStdString(text),
                      QVariantList{id, qTaur.FieldByName("IDANIMAL").AsInteger(),
                                   QString::fromStdString(qTaur.FieldByName("IDGLOBAL_ANIMAL").AsString())});
  }
}

// An empty list has no current data, so the result is then -1, which Validate treats as no bull.
int TfrmEventFatare::SelectedTaurID() const { return iblcTaur->currentData().toList().value(0, -1).toInt(); }

// Searches by the bull's ID, not its animal id. When it is not in the list, the selection stays as
// it was and the result is false.
bool TfrmEventFatare::SelectTaur(int aIDTaur) {
  for (int i = 0; i < iblcTaur->count(); ++i)
    if (iblcTaur->itemData(i).toList().value(0).toInt() == aIDTaur) {
      iblcTaur->setCurrentIndex(i);
      return true;
    }
  return false;
}

// Chooses the father and decides whether the user may change him. An edit shows the stored father,
// locked. A new calving takes the bull of the latest mating found, and leaves the choice to the
// user if there is none.
void TfrmEventFatare::SelectareTaur() {
  if (fInternalState == dssEdit) {
    OpenTaur(1);
    // FATARI stores the father's animal id, so the match is on position 1. The test above 0 keeps
    // a calving without a father from matching an entry with no animal.
    for (int i = 0; i < iblcTaur->count(); ++i)
      if (iblcTaur->itemData(i).toList().value(1).toInt() == fIDTATA && fIDTATA > 0) iblcTaur->setCurrentIndex(i);
    iblcTaur->setEnabled(false);
    lInfoTaur->setVisible(false);
    return;
  }
  // Reset first, so that a mating found for an earlier date does not stay linked after the date is
  // changed.
  fIDMONTA = 0;
  const TDateTime lastMajor = GetDataUltimEveniment(ibtLocal, fIDAnimal);
  const TIB_Column& date = qLocal.FieldByName("DATAFATARII");
  // Without a usable date the search ends at the start of today.
  const TDateTime until = !date.IsNull() && date.AsDateTime() > 0 ? date.AsDateTime() : std::floor(Today());
  auto q = CreateQuery(ibtLocal);
  // Both limits are exclusive and the newest row wins. With a calving at 45000 and a last major
  // event at 44600, a mating at 44720 is found, but one at 44600 or 45000 is not.
  q->SQL().SetText(
      "SELECT FIRST 1 * FROM GETEVENTSBYANIMAL(:IDANIMAL, 1, 0, 1, 0, 0, 0) GEA\nWHERE GEA.DATAEVENT < :ALASTEVENT\n"
      "AND GEA.DATAEVENT > :ALAST_MAJOR_EVENT\nORDER BY GEA.DATAEVENT DESC");
  q->ParamByName("IDANIMAL").SetAsInteger(fIDAnimal);
  q->ParamByName("ALASTEVENT").SetAsDateTime(until);
  q->ParamByName("ALAST_MAJOR_EVENT").SetAsDateTime(lastMajor);
  q->Open();
  if (!q->Eof() && q->FieldByName("TYPEOFEVENT").AsInteger() == 1) {
    fIDMONTA = q->FieldByName("IDEVENT").AsInteger();
    const int bull = q->FieldByName("IDTAUR").AsInteger();
    // The list is reloaded with status 1 only if the mating's bull is not among the entries
    // already loaded.
    if (iblcTaur->count() == 0 || !SelectTaur(bull)) {
      OpenTaur(1);
      SelectTaur(bull);
    }
    // The mating settles the father. Validate does not ask for a bull while this box is disabled.
    iblcTaur->setEnabled(false);
    lInfoTaur->setVisible(false);
  } else {
    iblcTaur->setEnabled(true);
    lInfoTaur->setVisible(true);
  }
}

// Ignores the dead mark, so after enabling, call ApplyMort(1) to bring the controls back in line
// with it.
void TfrmEventFatare::EnableDisableProdus2(bool aValue) {
  TProdus& p = produs[1];
  for (QWidget* w : std::initializer_list<QWidget*>{p.edMatricol, p.edCod, p.edGreutate, p.gbSex, p.chkMort,
                                                    p.chkNeviabil, p.btnClearSex})
    w->setEnabled(aValue);
}

// A dead calf takes no number, code, weight or viability mark, so these are disabled, though their
// contents stay. Calf 1's sex is also locked during an edit; calf 2's is not locked here, so Setup
// does it afterwards.
void TfrmEventFatare::ApplyMort(int aIndex) {
  TProdus& p = produs[aIndex];
  const bool alive = !p.chkMort->isChecked();
  p.edMatricol->setEnabled(alive);
  p.edCod->setEnabled(alive);
  p.edGreutate->setEnabled(alive);
  p.chkNeviabil->setEnabled(alive);
  const bool sex = aIndex == 0 ? alive && fInternalState != dssEdit : alive;
  p.gbSex->setEnabled(sex);
  p.btnClearSex->setEnabled(sex);
}

std::string TfrmEventFatare::Sex(int aIndex) const {
  if (produs[aIndex].rbF->isChecked()) return "F";
  if (produs[aIndex].rbM->isChecked()) return "M";
  return "";
}

// Shows "F" or "M"; any other text leaves both buttons off.
void TfrmEventFatare::ShowSex(int aIndex, const std::string& aSex) {
  TProdus& p = produs[aIndex];
  // Exclusive radios cannot be unchecked one by one.
  p.rbF->setAutoExclusive(false);
  p.rbM->setAutoExclusive(false);
  p.rbF->setChecked(aSex == "F");
  p.rbM->setChecked(aSex == "M");
  // Exclusive again only after both are set, so that the user's next click keeps to one choice.
  p.rbF->setAutoExclusive(true);
  p.rbM->setAutoExclusive(true);
}

// Writes to the row only. The grade's radio button follows when RestoreUnboundControls runs.
void TfrmEventFatare::FillOwnDefaults() {
  qLocal.FieldByName("GRAD_FATARE").SetAsInteger(1);
  if (CurrentOptions()->Bool(kOptionInsertGreutateFatare))
    qLocal.FieldByName("GR_PR1").SetAsInteger(CurrentOptions()->Int(kOptionGreutateFatare));
}

// The order matters: the bull list must be loaded before RestoreUnboundControls searches it, and
// SelectareTaur comes last because it reads the opened row's date and, for an edit, fIDTATA.
void TfrmEventFatare::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  OpenTaur(0);
  OpenEventRow(aTypeOf, aID, "SELECT *\nFROM FATARI\nWHERE ID = :ID", "ID", "ID=FATARI_GEN");
  fLastDataEvent = qLocal.FieldByName("DATAFATARII").AsDateTime();
  if (aTypeOf == dssEdit) {
    fIDTATA = qLocal.FieldByName("IDTATA").AsInteger();
    RestoreUnboundControls();
    ApplyMort(0);
    ApplyMort(1);
    // The sex cannot be changed on a stored calving. This must follow ApplyMort(1), which enables
    // calf 2's sex for a live calf.
    produs[0].gbSex->setEnabled(false);
    produs[0].btnClearSex->setEnabled(false);
    produs[1].gbSex->setEnabled(false);
    produs[1].btnClearSex->setEnabled(false);
    // Validate accepts calf 1 without a sex only if it is dead. With the sex locked, unticking the
    // dead mark would demand a sex that nobody could pick.
    if (Trim(qLocal.FieldByName("SEXPR1").AsString()).empty()) produs[0].chkMort->setEnabled(false);
    // An empty SEXPR2 is taken to mean there was no second calf, and an edit cannot add one.
    if (Trim(qLocal.FieldByName("SEXPR2").AsString()).empty()) {
      EnableDisableProdus2(false);
      btnAdaugaProdus2->setEnabled(false);
    } else if (produs[1].chkMort->isChecked()) {
      ApplyMort(1);
      produs[1].gbSex->setEnabled(false);
    }
  } else if (aTypeOf == dssInsert) {
    RestoreUnboundControls();
    ApplyMort(0);
    ApplyMort(1);
    // Comes after ApplyMort(1), which would enable calf 2 again. The user opens it with the
    // "Adauga produs 2" button.
    EnableDisableProdus2(false);
  }
  SelectareTaur();
}

void TfrmEventFatare::RestoreUnboundControls() {
  // A grade outside 1 to 5 has no button, so the radios are then left as they are.
  if (auto* b = rgGradFatare->button(qLocal.FieldByName("GRAD_FATARE").AsInteger())) b->setChecked(true);
  for (int i = 0; i < 2; ++i) {
    produs[i].chkMort->setChecked(qLocal.FieldByName(Column("ISMORT", i)).AsInteger() == 1);
    produs[i].chkNeviabil->setChecked(qLocal.FieldByName(Column("ISNEVIABIL", i)).AsInteger() == 1);
    ShowSex(i, qLocal.FieldByName(Column("SEXPR", i)).AsString());
  }
  // For a new calving the father already in the row is selected again by animal id; for an edit
  // SelectareTaur does this.
  const int tata = qLocal.FieldByName("IDTATA").AsInteger();
  if (fInternalState == dssInsert && tata > 0)
    for (int i = 0; i < iblcTaur->count(); ++i)
      if (iblcTaur->itemData(i).toList().value(1).toInt() == tata) iblcTaur->setCurrentIndex(i);
}

void TfrmEventFatare::WriteControlsToRow() {
  for (int i = 0; i < 2; ++i) {
    TProdus& p = produs[i];
    qLocal.FieldByName(Column("ISMORT", i)).SetAsInteger(p.chkMort->isChecked() ? 1 : 0);
    // A disabled mark counts as not set. If "Neviabil" is ticked and then "Fatat Mort", the row
    // gets ISNEVIABIL 0 and ISMORT 1.
    qLocal.FieldByName(Column("ISNEVIABIL", i))
        .SetAsInteger(p.chkNeviabil->isChecked() && p.chkNeviabil->isEnabled() ? 1 : 0);
    qLocal.FieldByName(Column("SEXPR", i)).SetAsString(Sex(i));
  }
}

// Copies the calving for the herd update. The calves' marks and sex come from the row, so
// WriteControlsToRow must have run; the father's global id comes from the bull list.
TFatareRecord TfrmEventFatare::BuildRecord() {
  TFatareRecord r;
  r.DataFatarii = qLocal.FieldByName("DATAFATARII").AsDateTime();
  r.IDProprietar = fIDProprietar;
  r.IDGlobalMama = fIDGlobalAnimal;
  r.IDGlobalTata = iblcTaur->currentData().toList().value(2).toString().toStdString();
  r.IsMort1 = qLocal.FieldByName("ISMORT1").AsInteger();
  r.IsNeviabil1 = qLocal.FieldByName("ISNEVIABIL1").AsInteger();
  r.MatricolPR1 = qLocal.FieldByName("MATRICOLPR1").AsString();
  r.Cod_AnimalPR1 = qLocal.FieldByName("COD_ANIMAL_PR1").AsString();
  r.SexPR1 = qLocal.FieldByName("SEXPR1").AsString();
  r.GreutatePR1 = qLocal.FieldByName("GR_PR1").AsInteger();
  r.IsMort2 = qLocal.FieldByName("ISMORT2").AsInteger();
  r.IsNeviabil2 = qLocal.FieldByName("ISNEVIABIL2").AsInteger();
  r.MatricolPR2 = qLocal.FieldByName("MATRICOLPR2").AsString();
  r.Cod_AnimalPR2 = qLocal.FieldByName("COD_ANIMAL_PR2").AsString();
  r.SexPR2 = qLocal.FieldByName("SEXPR2").AsString();
  r.GreutatePR2 = qLocal.FieldByName("GR_PR2").AsInteger();
  return r;
}

// Stops at the first problem, in one of two ways: a warning that moves the focus and returns
// false, or a business exception. Sex and dead marks are read from the controls because the row
// gets them only in Save.
bool TfrmEventFatare::Validate() {
  auto warn = [](const char* aText, QWidget* aFocus) {
    ShowWarningMessage(aText);
    if (aFocus) aFocus->setFocus();
    return false;
  };
  const TIB_Column& date = qLocal.FieldByName("DATAFATARII");
  // Dates below 10 count as not entered; a date value of 0, for example, would be 30 December
  // 1899.
  if (date.IsNull() || date.AsDateTime() < kNoDateBefore)
    return warn("Introduceti o data de fatare valida!", deDataFatarii);
  if (!CheckEventDate(deDataFatarii)) return false;
  if (iblcTaur->isEnabled() && SelectedTaurID() < 1) return warn("Selectati Taurul!", iblcTaur);
  const bool mort1 = produs[0].chkMort->isChecked();
  if (!mort1 && Sex(0).empty())
    throw eNorvaBusinessException("Salvare Imposibila!\r\nNu ati selectat sexul produsului 1!");
  const std::string mat1 = Trim(qLocal.FieldByName("MATRICOLPR1").AsString());
  const std::string mat2 = Trim(qLocal.FieldByName("MATRICOLPR2").AsString());
  const std::string cod1 = qLocal.FieldByName("COD_ANIMAL_PR1").AsString();
  const std::string cod2 = qLocal.FieldByName("COD_ANIMAL_PR2").AsString();
  const std::string matMama = Trim(qGetBaseInfo.FieldByName("MATRICOL").AsString());
  const std::string codMama = Trim(qGetBaseInfo.FieldByName("COD_ANIMAL").AsString());
  // A calf with a sex must have a number. An unused calf 2 has neither and passes.
  if (!Sex(0).empty() && mat1.empty())
    return warn("Daca ati selectat sexul produsului 1 trebuie sa introduceti matricolul produsului 1!",
                produs[0].edMatricol);
  if (!Sex(1).empty() && mat2.empty())
    return warn("Daca ati selectat sexul produsului 2 trebuie sa introduceti matricolul produsului 2!",
                produs[1].edMatricol);
  // Compared only when calf 1 has a number, so two calves without numbers are not reported as
  // identical.
  if (!mat1.empty()) {
    if (mat1 == mat2) return warn("Matricolul 2 nu poate fi identic cu matricolul 1!", produs[1].edMatricol);
    if (mat1 == matMama) return warn("Matricolul 1 nu poate fi identic cu cel al mamei!", produs[0].edMatricol);
  }
  if (!cod1.empty()) {
    if (cod1 == cod2) return warn("Codul Animal 2 nu poate fi identic cu Codul Animal 1!", produs[1].edCod);
    if (Trim(cod1) == codMama) return warn("Codul Animal 1 nu poate fi identic cu cel al mamei!", produs[0].edCod);
  }
  if (!mat2.empty() && mat2 == matMama)
    return warn("Matricolul 2 nu poate fi identic cu cel al mamei!", produs[1].edMatricol);
  if (!cod2.empty() && Trim(cod2) == codMama)
    return warn("Codul Animal 2 nu poate fi identic cu cel al mamei!", produs[1].edCod);
  // A code already in the register is accepted only if it belongs to this very calf, which lets a
  // calving be added for an animal entered earlier.
  if (!mort1 && !Trim(cod1).empty()) {
    int other = 0;
    if (ExistsOtherWithValue(&dmMain->trRead(), "ANIMALE", "COD_ANIMAL", Trim(cod1),
                             qLocal.FieldByName("IDANIMAL1").AsInteger(), other)) {
      auto dup = CreateQuery(ibtLocal);
      dup->SQL().SetText(
          "SELECT A.ID, A.COD_ANIMAL, A.MATRICOL, A.TYPEOF, P.DENUMIRE, P.CODEXPLOATATIE, A.DATANASTERII, "
          "A.IDGLOBAL_MAMA, A.IDGLOBAL_TATA, A_M.COD_ANIMAL AS MAMA, A_T.COD_ANIMAL AS TATA\nFROM ANIMALE A\n"
          "LEFT JOIN ANIMALE A_M ON A.IDGLOBAL_MAMA = A_M.IDGLOBAL\nLEFT JOIN ANIMALE A_T ON A.IDGLOBAL_TATA = "
          "A_T.IDGLOBAL\nJOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR\nWHERE A.ID = :ID");
      dup->ParamByName("ID").SetAsInteger(other);
      dup->Open();
      if (!dup->Eof()) {
        const std::string tata = iblcTaur->currentData().toList().value(2).toString().toStdString();
        // Birth day, mother and father must all agree. A birth at 45000.0 matches a calving at
        // 45000.6, while an animal without a birth date does not match.
        const bool same = !dup->FieldByName("DATANASTERII").IsNull() &&
                          WholeDay(dup->FieldByName("DATANASTERII").AsDateTime()) == WholeDay(date.AsDateTime()) &&
                          dup->FieldByName("IDGLOBAL_MAMA").AsString() == fIDGlobalAnimal &&
                          dup->FieldByName("IDGLOBAL_TATA").AsString() == tata;
        if (!same) {
          produs[0].edCod->setFocus();
          const std::string born = dup->FieldByName("DATANASTERII").IsNull()
                                       ? std::string()
                                       : DisplayDateText(dup->FieldByName("DATANASTERII").AsDateTime());
          throw eNorvaBusinessException(FormatMsg(
              "Salvare Imposibila!\r\nAcest Cod Animal exista deja avand:\r\nMama: %S\r\nTata: %S\r\nData Nasterii: "
              "%S\r\n\r\nDaca doriti sa introduceti o fatare pentru un animal deja existent el trebuie sa aibe mama, "
              "tata si data nasterii identice!",
              {dup->FieldByName("MAMA").AsString(), dup->FieldByName("TATA").AsString(), born}));
        }
      }
    }
  }
  return CheckDates();
}

// A new calving is handed to SaveInsertWithOperation, and an edit is stored here. In any other
// state nothing is stored and the result is false.
bool TfrmEventFatare::Save() {
  strResult.clear();
  WriteControlsToRow();
  const TFatareRecord record = BuildRecord();
  // The fields put back into the row after a failed save. A new input field must be added here or
  // its value is lost then.
  static const std::vector<std::string> kRemembered = {
      "DATAFATARII", "MODFATARE",  "GRAD_FATARE", "MATRICOLPR1", "COD_ANIMAL_PR1", "SEXPR1", "GR_PR1", "ISMORT1",
      "ISNEVIABIL1", "MATRICOLPR2", "COD_ANIMAL_PR2", "SEXPR2", "GR_PR2", "ISMORT2", "ISNEVIABIL2"};
  if (fInternalState == dssInsert) {
    fIsNewEvent = true;
    // IDTATA takes the bull's animal id from position 1, and is null when the bull has no animal.
    const int tata = iblcTaur->currentData().toList().value(1).toInt();
    if (tata > 0)
      qLocal.FieldByName("IDTATA").SetAsInteger(tata);
    else
      qLocal.FieldByName("IDTATA").Clear();
    if (fIDMONTA > 0) qLocal.FieldByName("IDMONTA").SetAsInteger(fIDMONTA);
    // These two are set just above, so they have to survive a failed insert too; an edit does not
    // change them.
    std::vector<std::string> remembered = kRemembered;
    remembered.push_back("IDTATA");
    remembered.push_back("IDMONTA");
    return SaveInsertWithOperation(
        [record](TIB_Transaction& t, TNativeDataSet& q, TInsertResultRecord& r) {
          DmEvents().InsertAfterFatare(t, q, record, r);
        },
        remembered);
  }
  if (fInternalState != dssEdit) return false;
  std::vector<TVariant> values;
  // Taken before anything can fail, because the rollback and reopening below discard the edited
  // row.
  for (const std::string& name : kRemembered) values.push_back(qLocal.FieldByName(name).AsVariant());
  try {
    TInsertResultRecord result;
    ClearInsertResultRecord(result);
    // Runs before the post and in the same transaction, so the herd changes and the calving row
    // are committed or rolled back together.
    DmEvents().UpdateAfterFatare(ibtLocal, qLocal, record, result);
    qLocal.Post();
    strResult = result.strResult;
    fResultID = qLocal.FieldByName("ID").AsInteger();
    // A retaining commit makes the changes permanent but keeps the transaction context, so the
    // dataset can stay open.
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    LogError(e);
    strResult.clear();
    // Cancel may fail as well. That error is swallowed so that the recovery goes on and the caller
    // gets the first one.
    try {
      if (qLocal.State() == dssEdit || qLocal.State() == dssInsert) qLocal.Cancel();
    } catch (const std::exception&) {
    }
    RollbackRetainingIfActive(ibtLocal);
    // Reopening the row needs an active transaction, and the rollback may have left none.
    if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
    qLocal.Close();
    qLocal.ParamByName("ID").SetAsInteger(fID);
    qLocal.Open();
    qLocal.Edit();
    // Names and values share the same order, so index i fits both. The row must already be in edit
    // state.
    for (std::size_t i = 0; i < kRemembered.size(); ++i) qLocal.FieldByName(kRemembered[i]).SetAsVariant(values[i]);
    // The unbound controls do not follow the row. It holds their last state again because
    // WriteControlsToRow ran before the values were taken.
    RestoreUnboundControls();
    // Passes on the save error itself; the inner catch has already ended.
    throw;
  }
}

// Empties the calving's entries in the row and in controls. The grade and the selected bull are
// not touched.
void TfrmEventFatare::ClearData() {
  produs[0].chkMort->setChecked(false);
  produs[1].chkMort->setChecked(false);
  for (const char* f : {"DATAFATARII", "MODFATARE", "MATRICOLPR1", "SEXPR1", "COD_ANIMAL_PR1", "GR_PR1", "MATRICOLPR2",
                        "SEXPR2", "COD_ANIMAL_PR2", "GR_PR2"})
    qLocal.FieldByName(f).Clear();
  // The marks go to 0, not null, the same value WriteControlsToRow stores for an unticked box.
  for (const char* f : {"ISMORT1", "ISMORT2", "ISNEVIABIL1", "ISNEVIABIL2"}) qLocal.FieldByName(f).SetAsInteger(0);
  // The radios are not bound to SEXPR1 and SEXPR2. Left checked, they would write the old sex back
  // at the next save.
  ShowSex(0, "");
  ShowSex(1, "");
}

}  // namespace bovaris
