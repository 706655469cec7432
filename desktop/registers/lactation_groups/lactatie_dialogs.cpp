/*
 * Two modal dialogs edit one row each: a lactation, which can be tied to a calving or abortion of
 * the cow, and a milk control belonging to a lactation. Setup opens the row in the dialog's local
 * transaction, the bound edits write to it through qLocal, Validate checks the entries, and Save
 * adds the columns that have no bound edit before handing over to SavePosted. The free functions
 * read program options, falling back to their defaults, and look up the cow and start date of an
 * open lactation. The owner's ids must be in place before a new row is filled.
 */
#include "desktop/registers/lactation_groups/lactatie_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QShowEvent>
#include <QTimeEdit>
#include <QTimer>
#include <cmath>

#include "core/text/core_functions.h"
#include "core/text/universal_formats.h"
#include "desktop/animals/captions.h"
#include "desktop/herd_data/events/dm_lactations.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/registers/lactation_groups/frm_lactatie.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/options/options_definitions.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {

constexpr int kOptNoSelection = 10007;
constexpr int kOptDetaliiExtinse = 10073;
constexpr int kOptValidareGrasime = 10093;
constexpr int kOptValidareProteine = 10094;
constexpr int kOptNrBuletinAutomat = 10095;
constexpr int kOptControlDecrementDays = 10085;

TIB_norvaDateEdit* AddDate(TfrmMasterEventModify& aForm, QFormLayout* aLayout, const char* aField,
                           const char* aCaption) {
  auto* edit = new TIB_norvaDateEdit(aForm.pClient);
  edit->SetDataSource(aForm.dsLocal);
  edit->SetDataField(aField);
  aLayout->addRow(QString::fromUtf8(aCaption), edit);
  return edit;
}

TDBEdit* AddEdit(TfrmMasterEventModify& aForm, QFormLayout* aLayout, const char* aField,
                 const char* aCaption) {
  auto* edit = new TDBEdit(aForm.pClient);
  edit->SetDataSource(aForm.dsLocal);
  edit->SetDataField(aField);
  aLayout->addRow(QString::fromUtf8(aCaption), edit);
  return edit;
}

// Only line edits can count as filled; a null pointer or another kind of widget is reported as
// blank.
bool Blank(const QWidget* aEdit) {
  if (auto* line = qobject_cast<const QLineEdit*>(aEdit)) return line->text().trimmed().isEmpty();
  return true;
}

// The result is false in every case, so a validator can warn, move the focus and refuse in one
// return statement.
bool Warn(const char* aText, QWidget* aFocus) {
  ShowWarningMessage(aText);
  if (aFocus) aFocus->setFocus();
  return false;
}

// Guards direct writes to fields, which need an open query with a row in edit or insert state.
bool Editing(TIB_Query& aQuery) {
  return aQuery.Active() && (aQuery.State() == dssEdit || aQuery.State() == dssInsert);
}

// A time as a fraction of a day, with seconds dropped: 18:30 is 1110 minutes, so 1110 / 1440 =
// 0.7708.
TDateTime TimeOf(const QTime& aTime) { return (aTime.hour() * 60 + aTime.minute()) / 1440.0; }

}  // namespace

// A value in the options snapshot wins even when it is empty; the definition's default serves only
// when the snapshot or the tag in it is absent. An unknown tag gives an empty string.
std::string LactatieOption(int aTag) {
  const auto options = CurrentOptions();
  if (options) {
    const auto it = options->byTag.find(aTag);
    if (it != options->byTag.end()) return it->second;
  }
  const TOptionDef* def = FindOptionByTag(aTag);
  return def ? def->defaultValue : std::string();
}

// The match is exact, so any other spelling, and an empty value, reads as false.
bool LactatieOptionBool(int aTag) {
  const std::string text = LactatieOption(aTag);
  return text == "1" || text == "True" || text == "true";
}

// Reads in a short transaction of its own, apart from any open dialog. An unknown id leaves the
// context at its defaults. A closed lactation still yields its cow but no start date, so callers
// can tell it from an open one.
TControlContext GetControlContext(int aIDLactatie) {
  TControlContext context;
  TIB_Transaction tr(&dmMain->dbSource());
  TIB_Query q;
  q.SetIB_Connection(&dmMain->dbSource());
  q.SetIB_Transaction(&tr);
  q.SQL().SetText("SELECT IDANIMAL, DATALACTATIE, DATASFARSIT FROM LACTATIE WHERE ID = :ID");
  q.ParamByName("ID").SetAsInteger(aIDLactatie);
  q.Open();
  if (!q.Eof()) {
    context.idAnimal = q.FieldByName("IDANIMAL").AsInteger();
    if (q.FieldByName("DATASFARSIT").IsNull() && !q.FieldByName("DATALACTATIE").IsNull())
      context.dataInceput = std::floor(q.FieldByName("DATALACTATIE").AsDateTime());
  }
  q.Close();
  tr.Commit();
  return context;
}

namespace {

// Covers only the top and client panels; both dialogs call it after the inherited translation.
void TranslateEventDialog(TfrmMasterEventModify& aDialog) {
  TranslateWindowCaptions(aDialog.pTop);
  TranslateWindowCaptions(aDialog.pClient);
}

}  // namespace

void TfrmEventLactatie::SetInterfaceByLanguage() {
  TfrmMasterEventModify::SetInterfaceByLanguage();
  TranslateEventDialog(*this);
}

void TfrmEventLactatieModify::SetInterfaceByLanguage() {
  TfrmMasterEventModify::SetInterfaceByLanguage();
  TranslateEventDialog(*this);
}

// ---- lactation ----------------------------------------------------------------

TfrmEventLactatie::TfrmEventLactatie(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmEventLactatie"));
  fDateField.clear();
  fOperatorField.clear();
  QFormLayout* form = ClientForm();
  edNrLactatie = AddEdit(*this, form, "NRLACTATIE", "Nr Lactatie");
  edOrdonare = AddEdit(*this, form, "ORDERFIELD", "Ordonare");
  deDataInceput = AddDate(*this, form, "DATALACTATIE", "Data Inceput");
  deDataSfarsit = AddDate(*this, form, "DATASFARSIT", "Data Sfarsit");
  cbEveniment = new QComboBox(pClient);
  cbEveniment->setObjectName(QStringLiteral("cbEveniment"));
  form->addRow(QStringLiteral("Eveniment"), cbEveniment);
  fDateEdit = deDataInceput;
  if (auto* connection = static_cast<TIB_Connection*>(ibtLocal.Connection()))
    qEveniment.SetIB_Connection(connection);
  // The list is read in the same transaction as the edited row. The union's first branch gives a
  // placeholder with id -1 and no date, which ORDERFIRST 0 keeps on top; the real events follow,
  // newest first.
  qEveniment.SetIB_Transaction(&ibtLocal);
  // Kinds of the event-details code set: 13 calving, 11 abortion.
  qEveniment.SQL().SetText(
      "SELECT FIRST 1 0 AS ORDERFIRST, 1 AS TYPEOF, CAST(NULL AS DATE) AS DATAEVENT, -1 AS IDEVENT\n"
      "FROM HOME\n"
      "UNION ALL\n"
      "SELECT 1 AS ORDERFIRST, " +
      std::to_string(kMasterEventFatare) +
      " AS TYPEOF, F.DATAFATARII AS DATAEVENT, F.ID AS IDEVENT\n"
      "FROM FATARI F WHERE F.IDANIMAL = :ID3\n"
      "UNION ALL\n"
      "SELECT 1 AS ORDERFIRST, " +
      std::to_string(kMasterEventAvort) +
      " AS TYPEOF, A.DATAAVORT AS DATAEVENT, A.ID AS IDEVENT\n"
      "FROM AVORTURI A WHERE A.IDANIMAL = :ID2\n"
      "ORDER BY 1, 3 DESC");
  // The activated signal comes only from a choice by the user, so selecting an entry from code
  // does not overwrite the start date.
  connect(cbEveniment, &QComboBox::activated, this, &TfrmEventLactatie::cbEvenimentChange);
}

// Fills evenimente and the combo box in step, so that a combo index is also an index into the
// vector. Anything that adds, drops or sorts entries must do so in both, because cbEvenimentChange
// and SetMasterEvent rely on it.
void TfrmEventLactatie::OpenEveniment() {
  fFilling = true;
  evenimente.clear();
  cbEveniment->clear();
  qEveniment.Close();
  qEveniment.ParamByName("ID3").SetAsInteger(fIDAnimal);
  qEveniment.ParamByName("ID2").SetAsInteger(fIDAnimal);
  qEveniment.Open();
  for (qEveniment.First(); !qEveniment.Eof(); qEveniment.Next()) {
    TEveniment e;
    e.idEvent = qEveniment.FieldByName("IDEVENT").AsInteger();
    e.typeOf = qEveniment.FieldByName("TYPEOF").AsInteger();
    const bool dated = !qEveniment.FieldByName("DATAEVENT").IsNull();
    // The time of day is dropped, and 0 stands for "no date", which cbEvenimentChange tests.
    e.data = dated ? std::floor(qEveniment.FieldByName("DATAEVENT").AsDateTime()) : 0;
    std::string text;
    if (qEveniment.FieldByName("ORDERFIRST").AsInteger() == 0)
      text = LactatieOption(kOptNoSelection);
    else
      text = FormatDate_DDMMYYYY(e.data) + (e.typeOf == kMasterEventFatare ? " (Fatare)" : " (Avort)");
    evenimente.push_back(e);
    cbEveniment->addItem(QString::fromStdString(text));
  }
  qEveniment.Close();
  // Starts on the placeholder, which stands for no linked event.
  cbEveniment->setCurrentIndex(0);
  fFilling = false;
}

void TfrmEventLactatie::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  // The event list is read before the row is opened, and both use this transaction, so it has to
  // be running by now.
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  OpenEveniment();
  OpenEventRow(aID < 0 ? dssInsert : dssEdit, aID, "SELECT * FROM LACTATIE WHERE ID = :ID", "ID",
               "ID=LACTATIE_GEN");
  // A stored row shows its linked event again. A null link becomes -1, the id of the placeholder,
  // so an unlinked lactation shows the first entry.
  if (aID >= 0) {
    const int master =
        qLocal.FieldByName("IDMASTEREVENT").IsNull() ? -1 : qLocal.FieldByName("IDMASTEREVENT").AsInteger();
    fFilling = true;
    for (std::size_t i = 0; i < evenimente.size(); ++i)
      if (evenimente[i].idEvent == master) cbEveniment->setCurrentIndex(static_cast<int>(i));
    fFilling = false;
  }
  // The combo box is not bound to the query, so it borrows the colours the date edit has after the
  // row is opened.
  cbEveniment->setPalette(deDataInceput->palette());
}

// The number is asked for inside the dialog's transaction for the current cow. The ten totals
// start at 0 rather than null.
void TfrmEventLactatie::FillOwnDefaults() {
  qLocal.FieldByName("NRLACTATIE").SetAsInteger(DmLactations().GetNextNrLactatie(ibtLocal, fIDAnimal));
  for (const char* column :
       {"LAPTETOTAL", "PROCENTPROTEINE", "PROCENTGRASIME", "CANTITATEPROTEINE", "CANTITATEGRASIME",
        "LAPTETOTAL35", "PROCENTPROTEINE35", "PROCENTGRASIME35", "CANTITATEPROTEINE35", "CANTITATEGRASIME35"})
    qLocal.FieldByName(column).SetAsFloat(0);
}

void TfrmEventLactatie::cbEvenimentChange(int aIndex) {
  if (fFilling || aIndex < 0 || aIndex >= static_cast<int>(evenimente.size())) return;
  const TEveniment& e = evenimente[static_cast<std::size_t>(aIndex)];
  // Proposes the event's date as the start of the lactation. The placeholder carries 0 and so
  // leaves a date already entered untouched.
  if (e.data > 0 && Editing(qLocal)) qLocal.FieldByName("DATALACTATIE").SetAsDateTime(e.data);
}

// Id and kind are written or cleared together: calvings and abortions come from two tables, so an
// id alone would not say which event is meant. An id below 1, as on the placeholder, clears both.
void TfrmEventLactatie::SetMasterEvent() {
  const int index = cbEveniment->currentIndex();
  const bool chosen = index >= 0 && index < static_cast<int>(evenimente.size()) &&
                      evenimente[static_cast<std::size_t>(index)].idEvent >= 1;
  if (!chosen) {
    qLocal.FieldByName("IDMASTEREVENT").Clear();
    qLocal.FieldByName("TYPEOFMASTEREVENT").Clear();
    return;
  }
  const TEveniment& e = evenimente[static_cast<std::size_t>(index)];
  qLocal.FieldByName("IDMASTEREVENT").SetAsInteger(e.idEvent);
  qLocal.FieldByName("TYPEOFMASTEREVENT").SetAsInteger(e.typeOf);
}

// Stops at the first failure and focuses its edit; the general date check runs only once both
// required entries are filled.
bool TfrmEventLactatie::Validate() {
  if (Blank(deDataInceput)) return Warn(kIntroducetiDataInceput, deDataInceput);
  if (Blank(edNrLactatie)) return Warn(kIntroducetiNrLactatie, edNrLactatie);
  return CheckDates();
}

// The link to the event is written just before posting because the combo box has no field of its
// own. Outside edit and insert nothing is saved and the answer is false.
bool TfrmEventLactatie::Save() {
  if (fInternalState != dssEdit && fInternalState != dssInsert) return false;
  try {
    if (fInternalState == dssEdit) qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
    SetMasterEvent();
  } catch (const std::exception& e) {
    LogError(e);
    // Rethrown after logging, so a row whose columns could not be set never reaches SavePosted.
    throw;
  }
  return SavePosted();
}

void TfrmEventLactatie::ClearData() {
  if (!Editing(qLocal)) return;
  for (const char* column : {"NRLACTATIE", "DATALACTATIE", "DATASFARSIT", "ORDERFIELD", "LAPTETOTAL",
                             "PROCENTPROTEINE", "PROCENTGRASIME", "IDMASTEREVENT", "TYPEOFMASTEREVENT"})
    qLocal.FieldByName(column).Clear();
  // Going back to the placeholder from code raises no activated signal, so the date just cleared
  // stays empty.
  cbEveniment->setCurrentIndex(0);
}

// ---- milk control ---------------------------------------------------------------

TfrmEventLactatieModify::TfrmEventLactatieModify(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmEventLactatieModify"));
  fDateField = "DATAEVENIMENT";
  QFormLayout* form = ClientForm();
  deDataControl = AddDate(*this, form, "DATAEVENIMENT", "Data Controlului");
  edNrControl = AddEdit(*this, form, "NRCONTROL", "Numar Buletin Control");
  edOra = new QTimeEdit(QTime(0, 0), pClient);
  edOra->setObjectName(QStringLiteral("edOra"));
  edOra->setDisplayFormat(QStringLiteral("HH:mm"));
  lOra = new QLabel(QStringLiteral("Ora"), pClient);
  form->addRow(lOra, edOra);
  edSeara = AddEdit(*this, form, "SEARA", "Lapte Seara");
  edDimineata = AddEdit(*this, form, "DIMINEATA", "Lapte Dimineata");
  edGrasime = AddEdit(*this, form, "PROCENTGRASIME", "Procent Grasime");
  edProteine = AddEdit(*this, form, "PROCENTPROTEINE", "Procent Proteine");
  pDetaliiExtinse = new QFrame(pClient);
  pDetaliiExtinse->setObjectName(QStringLiteral("pDetaliiExtinse"));
  pDetaliiExtinse->setFrameShape(QFrame::StyledPanel);
  auto* extinse = new QFormLayout(pDetaliiExtinse);
  edCeluleSomatice = AddEdit(*this, extinse, "CELULESOMATICE", "Celule Somatice");
  edUree = AddEdit(*this, extinse, "UREE", "Uree");
  edSubstantaUscata = AddEdit(*this, extinse, "SUBSTANTAUSCATA", "Substanta Uscata");
  edCodProba = AddEdit(*this, extinse, "CODPROBA", "Cod Proba");
  form->addRow(pDetaliiExtinse);
  fDateEdit = deDataControl;
  // The extended edits exist and stay bound even when their frame is hidden; the window is then
  // 100 pixels lower.
  const bool extended = LactatieOptionBool(kOptDetaliiExtinse);
  pDetaliiExtinse->setVisible(extended);
  resize(420, extended ? 416 : 316);
  connect(edOra, &QTimeEdit::editingFinished, this, &TfrmEventLactatieModify::edOraExit);
  // textEdited reports only typing by the user, not text set from the field, so the flag marks a
  // quantity that was really keyed in.
  connect(edSeara, &QLineEdit::textEdited, this, [this](const QString& aText) {
    fSearaTyped = aText;
    fSearaIsTyped = true;
  });
  connect(edDimineata, &QLineEdit::textEdited, this, [this](const QString& aText) {
    fDimineataTyped = aText;
    fDimineataIsTyped = true;
  });
}

// What the user typed takes precedence over what the edit now displays, until SetMulsoare or
// ClearData drops the typed flag. Blanks around the text are ignored.
QString TfrmEventLactatieModify::MilkText(const TDBEdit* aEdit) const {
  if (aEdit == edSeara && fSearaIsTyped) return fSearaTyped.trimmed();
  if (aEdit == edDimineata && fDimineataIsTyped) return fDimineataTyped.trimmed();
  return aEdit->text().trimmed();
}

void TfrmEventLactatieModify::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  // Read anew at each Setup, because Validate, Save and edOraExit all depend on this flag.
  fSingleMilking = GetMetodaCalculLactatie() == 2;
  lOra->setVisible(fSingleMilking);
  edOra->setVisible(fSingleMilking);
  OpenEventRow(aID < 0 ? dssInsert : dssEdit, aID, "SELECT * FROM LACTATIEDETAILS WHERE ID = :ID", "ID",
               "ID=LACTATIEDETAILS_GEN");
  // Midnight means "no time given" here and in Save, so a time left from an earlier row must not
  // remain.
  edOra->setTime(QTime(0, 0));
  if (aID >= 0) {
    // The stored time, so that leaving "Ora" keeps the milking of the row.
    TIB_Column& time = qLocal.FieldByName("TIMEEVENIMENT");
    if (!time.IsNull()) {
      const double day = time.AsDateTime();
      // Rounds to whole minutes: 0.75 gives 1080, shown as 18:00. The remainder handles rounding
      // up to a full day: 23:59:40 gives 1440, which becomes 0 instead of an invalid hour 24.
      const int minutes = static_cast<int>(std::lround((day - std::floor(day)) * 1440.0)) % 1440;
      edOra->setTime(QTime(minutes / 60, minutes % 60));
      // Loading only enables the matching edit; passing false keeps the stored quantity of the
      // other milking.
      if (fSingleMilking) SetMulsoare(IsMulsoareSeara(minutes / 60), false);
    }
  }
  if (fSingleMilking) edOra->setPalette(deDataControl->palette());
}

// Fills the columns the user does not enter and proposes the date. fIDLactatie must already hold
// the lactation, as it is what ties the control to it.
void TfrmEventLactatieModify::FillNewRow() {
  qLocal.FieldByName("IDLACTATIE").SetAsInteger(fIDLactatie);
  qLocal.FieldByName("IDOPERATOR").SetAsInteger(Session().IDOperatorAUTH());
  qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
  qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
  // The server's date is preferred, with the local clock used when there is no main data module.
  const TDateTime now = dmMain ? dmMain->GetServerDate() : Now();
  const std::string buletin = LactatieOption(kOptNrBuletinAutomat);
  if (!buletin.empty()) {
    int days = 0;
    try {
      // A setting that is no number, or is too large for an int, counts as 0 days instead of
      // stopping the new row.
      days = std::stoi(LactatieOption(kOptControlDecrementDays));
    } catch (const std::exception&) {
      days = 0;
    }
    // With a preset bulletin number the control is dated back: with 2 days, the 10th at 14:00
    // gives the 8th, the time being dropped.
    qLocal.FieldByName("DATAEVENIMENT").SetAsDateTime(std::floor(now - days));
    qLocal.FieldByName("NRCONTROL").SetAsString(buletin);
  } else {
    qLocal.FieldByName("DATAEVENIMENT").SetAsDateTime(std::floor(now));
  }
  // While their frame is hidden the user cannot fill these three values, so a new row stores 0 in
  // them.
  if (!LactatieOptionBool(kOptDetaliiExtinse))
    for (const char* column : {"CELULESOMATICE", "UREE", "SUBSTANTAUSCATA"})
      qLocal.FieldByName(column).SetAsFloat(0);
}

void TfrmEventLactatieModify::showEvent(QShowEvent* aEvent) {
  TfrmMasterEventModify::showEvent(aEvent);
  // With the bulletin number preset, typing can begin at the evening milk. The zero timer puts the
  // focus change off until the event loop runs again, after the show event is handled.
  if (!LactatieOption(kOptNrBuletinAutomat).empty())
    QTimer::singleShot(0, this, [this] {
      if (edSeara->isEnabled()) edSeara->setFocus();
    });
}

// Leaves exactly one of the two milkings open for entry. With aClearOther the closed one is set to
// 0 rather than cleared, since Validate refuses a blank quantity, and its typed flag is dropped so
// MilkText no longer returns the old entry.
void TfrmEventLactatieModify::SetMulsoare(bool aSeara, bool aClearOther) {
  edSeara->setEnabled(aSeara);
  edDimineata->setEnabled(!aSeara);
  if (aClearOther && Editing(qLocal)) {
    qLocal.FieldByName(aSeara ? "DIMINEATA" : "SEARA").SetAsFloat(0);
    (aSeara ? fDimineataIsTyped : fSearaIsTyped) = false;
  }
}

void TfrmEventLactatieModify::edOraExit() {
  if (!fSingleMilking) return;
  // Here the user has settled the time, so the quantity of the other milking is zeroed, unlike on
  // loading.
  SetMulsoare(IsMulsoareSeara(edOra->time().hour()), true);
}

bool TfrmEventLactatieModify::Validate() {
  if (Blank(edNrControl)) return Warn(kIntroducetiNrControl, edNrControl);
  if (Blank(deDataControl)) return Warn(kIntroducetiDataControl, deDataControl);
  TIB_Column& date = qLocal.FieldByName("DATAEVENIMENT");
  // The control must fall at least five days after the start of the lactation, by whole days: for
  // a start on 1 March, 5 March is refused and 6 March accepted. dataInceput has to be set before
  // this runs.
  if (!date.IsNull() && std::floor(date.AsDateTime()) < std::floor(dataInceput) + 5) {
    ShowWarningMessage(FormatMsg(kDataControlMinim, {FormatDate_DDMMYYYY(dataInceput)}));
    deDataControl->setFocus();
    return false;
  }
  // Both quantities are required under every method; a milking that did not take place is entered
  // as 0.
  if (Blank(edSeara)) return Warn(kIntroducetiSeara, edSeara);
  if (Blank(edDimineata)) return Warn(kIntroducetiDimineata, edDimineata);
  // Under single milking at least one of the two must read exactly 0; the texts are compared, not
  // the numbers.
  if (fSingleMilking && MilkText(edSeara) != QStringLiteral("0") &&
      MilkText(edDimineata) != QStringLiteral("0"))
    return Warn(kOSinguraMulsoare, edSeara);
  // Fat and protein are required only when their own options ask for it.
  if (LactatieOptionBool(kOptValidareGrasime) && Blank(edGrasime))
    return Warn(kIntroducetiGrasime, edGrasime);
  if (LactatieOptionBool(kOptValidareProteine) && Blank(edProteine))
    return Warn(kIntroducetiProteine, edProteine);
  return CheckDates();
}

bool TfrmEventLactatieModify::Save() {
  if (fInternalState != dssEdit && fInternalState != dssInsert) return false;
  try {
    if (fInternalState == dssEdit) qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
    const QTime time = edOra->time();
    // The time edit is not bound to the query, so its value is copied here; at 00:00 the column is
    // left as it is.
    if (fSingleMilking && time != QTime(0, 0))
      qLocal.FieldByName("TIMEEVENIMENT").SetAsDateTime(TimeOf(time));
  } catch (const std::exception& e) {
    LogError(e);
    throw;
  }
  // The recalculation is passed to SavePosted instead of being called here, and it works in the
  // same local transaction as the control row.
  return SavePosted([this] { RecomputeLactatieDetails(ibtLocal, fIDLactatie); });
}

void TfrmEventLactatieModify::ClearData() {
  if (!Editing(qLocal)) return;
  for (const char* column : {"NRCONTROL", "DATAEVENIMENT", "SEARA", "DIMINEATA", "PROCENTPROTEINE",
                             "PROCENTGRASIME", "CELULESOMATICE", "GERMENI", "REZERVAT1", "REZERVAT2",
                             "REZERVAT3", "REZERVAT4", "UREE", "SUBSTANTAUSCATA"})
    qLocal.FieldByName(column).Clear();
  // Clearing fields is not typing, so without this MilkText would go on returning the quantities
  // entered before.
  fSearaIsTyped = fDimineataIsTyped = false;
}

}  // namespace bovaris
