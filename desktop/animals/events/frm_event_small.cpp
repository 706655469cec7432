/*
 * Holds the simpler event forms: abortion, weaning, heat, weighing, the animal's own texts and a
 * free note. The constructors bind their controls to dsLocal, Setup opens one row into qLocal, and
 * the user's input reaches the table through that row. Setup has to come first, because the later
 * steps rely on the open row and several of them on fInternalState. Inserts of abortions, weanings
 * and heats also run a DmEvents hook, while the other saves go through SavePosted. The text form
 * differs in that it edits the animal's row instead of an event.
 */
#include "desktop/animals/events/frm_event_small.h"

#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/database/uni_dac_components.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/duplicate_check.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {

// Creates a date edit bound to one field and appends it to the form, so rows appear in the order
// of the calls. The edit gets a Qt parent, which deletes it; callers must not.
TIB_norvaDateEdit* AddDate(TfrmMasterEventModify& aForm, const char* aField, const char* aCaption) {
  auto* edit = new TIB_norvaDateEdit(aForm.pClient);
  edit->SetDataSource(aForm.dsLocal);
  edit->SetDataField(aField);
  aForm.ClientForm()->addRow(QString::fromUtf8(aCaption), edit);
  return edit;
}

TDBEdit* AddEdit(TfrmMasterEventModify& aForm, const char* aField, const char* aCaption) {
  auto* edit = new TDBEdit(aForm.pClient);
  edit->SetDataSource(aForm.dsLocal);
  edit->SetDataField(aField);
  aForm.ClientForm()->addRow(QString::fromUtf8(aCaption), edit);
  return edit;
}

// Binds the memo but leaves its placement to the caller, because one form puts memos on tab pages
// and another puts one in a form row.
TDBMemo* NewMemo(TfrmMasterEventModify& aForm, QWidget* aParent, const char* aField) {
  auto* memo = new TDBMemo(aParent);
  memo->SetDataSource(aForm.dsLocal);
  memo->SetDataField(aField);
  return memo;
}

}  // namespace

// ---- abortion ---------------------------------------------------------------

TfrmEventAvort::TfrmEventAvort(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmEventAvort"));
  fDateField = "DATAAVORT";
  deDataAvort = AddDate(*this, "DATAAVORT", "Data Avort");
  edModAvort = AddEdit(*this, "MODAVORT", "Mod Avort");
  fDateEdit = deDataAvort;
}

void TfrmEventAvort::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  OpenEventRow(aTypeOf, aID, "SELECT *\nFROM AVORTURI\nWHERE ID = :ID", "ID", "ID=AVORTURI_GEN");
}

// CheckDates runs just when the date itself was accepted, so one wrong date does not lead to two
// complaints.
bool TfrmEventAvort::Validate() { return CheckEventDate(deDataAvort) && CheckDates(); }

bool TfrmEventAvort::Save() {
  if (fInternalState == dssInsert) {
    fIsNewEvent = true;
    // The hook receives the transaction, the row and the result record, so what it does belongs to
    // the same save as the new abortion.
    return SaveInsertWithOperation(
        [](TIB_Transaction& t, TNativeDataSet& q, TInsertResultRecord& r) { DmEvents().InsertAfterAvort(t, q, r); },
        {"DATAAVORT", "MODAVORT"});
  }
  if (fInternalState == dssEdit) return SavePosted();
  return false;
}

void TfrmEventAvort::ClearData() {
  qLocal.FieldByName("DATAAVORT").Clear();
  qLocal.FieldByName("MODAVORT").Clear();
}

// ---- weaning ----------------------------------------------------------------

TfrmEventIntarcare::TfrmEventIntarcare(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmEventIntarcare"));
  fDateField = "DATAINTARCARE";
  deDataIntarcare = AddDate(*this, "DATAINTARCARE", "Data Intarcare");
  fDateEdit = deDataIntarcare;
  // Created hidden; Setup shows it together with the locked date edit, to tell the user why the
  // date can't be changed.
  lLactatieInchisa =
      new QLabel(QStringLiteral("Intarcarea curenta a inchis o lactatie prin urmare modificarea datei nu este posibila"),
                 pClient);
  lLactatieInchisa->setObjectName(QStringLiteral("lLactatieInchisa"));
  lLactatieInchisa->setWordWrap(true);
  lLactatieInchisa->setVisible(false);
  ClientForm()->addRow(lLactatieInchisa);
  if (auto* connection = static_cast<TIB_Connection*>(ibtLocal.Connection())) qLactatie.SetIB_Connection(connection);
  qLactatie.SetIB_Transaction(&ibtLocal);
  qLactatie.SQL().SetText(
      "SELECT *\nFROM LACTATIE\nWHERE IDANIMAL = :IDANIMAL\nAND DATASFARSIT = :DATASFARSIT");
}

// On edit, looks for a lactation of this animal that ends exactly on the stored weaning date. If
// there is one, the date is locked, because moving it would part the weaning from the end of that
// lactation.
void TfrmEventIntarcare::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  OpenEventRow(aTypeOf, aID, "SELECT *\nFROM INTARCARI\nWHERE ID = :ID", "ID", "ID=INTARCARI_GEN");
  if (aTypeOf == dssEdit) {
    qLactatie.Close();
    qLactatie.ParamByName("IDANIMAL").SetAsInteger(qLocal.FieldByName("IDANIMAL").AsInteger());
    // The search takes the date from the row just opened, so OpenEventRow has to run before it.
    qLactatie.ParamByName("DATASFARSIT").SetAsDateTime(qLocal.FieldByName("DATAINTARCARE").AsDateTime());
    qLactatie.Open();
    const bool closedLactation = !qLactatie.IsEmpty();
    deDataIntarcare->setEnabled(!closedLactation);
    lLactatieInchisa->setVisible(closedLactation);
  }
}

bool TfrmEventIntarcare::Validate() { return CheckEventDate(deDataIntarcare) && CheckDates(); }

bool TfrmEventIntarcare::Save() {
  if (fInternalState == dssInsert) {
    fIsNewEvent = true;
    return SaveInsertWithOperation(
        [](TIB_Transaction& t, TNativeDataSet& q, TInsertResultRecord& r) {
          DmEvents().InsertAfterIntarcare(t, q, r);
        },
        {"DATAINTARCARE"}, {}, true);
  }
  if (fInternalState == dssEdit) return SavePosted();
  return false;
}

void TfrmEventIntarcare::ClearData() {
  // A date locked by Setup is left alone; clearing it would get round the lock.
  if (deDataIntarcare->isEnabled()) qLocal.FieldByName("DATAINTARCARE").Clear();
}

// ---- heat -------------------------------------------------------------------

TfrmEventCalduri::TfrmEventCalduri(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmEventCalduri"));
  fDateField = "DATACALDURII";
  deDataCalduri = AddDate(*this, "DATACALDURII", "Data Caldurii");
  fDateEdit = deDataCalduri;
}

void TfrmEventCalduri::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  OpenEventRow(aTypeOf, aID, "SELECT *\nFROM CALDURI\nWHERE ID = :ID", "ID", "ID=CALDURI_GEN");
}

bool TfrmEventCalduri::Validate() { return CheckEventDate(deDataCalduri) && CheckDates(); }

// An insert is done step by step here instead of through SaveInsertWithOperation: the hook works
// on the row while it is still unposted, then the row is posted and committed. An edit takes the
// common SavePosted path.
bool TfrmEventCalduri::Save() {
  if (fInternalState == dssInsert) {
    // A failure is raised: the framework undoes the hook's changes and keeps the row pending.
    try {
      // Set before the hook runs, so the hook finds the animal's type in the row.
      qLocal.FieldByName("TYPEOF_ANIMAL").SetAsInteger(fTYPEOF_ANIMAL);
      TInsertResultRecord result;
      ClearInsertResultRecord(result);
      DmEvents().InsertAfterCalduri(ibtLocal, qLocal, result);
      qLocal.Post();
      strResult = result.strResult;
      fResultID = qLocal.FieldByName("ID").AsInteger();
      // Commits but keeps the transaction context open, so the form can go on using ibtLocal.
      ibtLocal.CommitRetaining();
      return true;
    } catch (const std::exception& e) {
      LogError(e);
      // The ID may already have been taken over when the commit fails, so both results are reset
      // before the error goes on and no caller sees the ID of a row that was not stored.
      strResult.clear();
      fResultID = -1;
      throw;
    }
  }
  if (fInternalState == dssEdit) return SavePosted();
  return false;
}

void TfrmEventCalduri::ClearData() { qLocal.FieldByName("DATACALDURII").Clear(); }

// ---- weighing ---------------------------------------------------------------

TfrmEventGreutate::TfrmEventGreutate(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmEventGreutate"));
  fDateField = "DATA_CANTARIRII";
  deDataCantarire = AddDate(*this, "DATA_CANTARIRII", "Data Cantaririi");
  edGreutate = AddEdit(*this, "GREUTATE", "Greutate");
  fDateEdit = deDataCantarire;
}

void TfrmEventGreutate::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  // The parameter is called AID here, unlike in the other forms, and the name passed after the SQL
  // has to match it.
  OpenEventRow(aTypeOf, aID, "SELECT * FROM CANTARIRI\nWHERE ID = :AID", "AID", "ID=CANTARIRI_GEN");
}

// Asks for a weight with the date and allows one weighing per animal and day. The duplicate search
// comes last because it needs a valid date and goes to the database.
bool TfrmEventGreutate::Validate() {
  // Without a date there is no day to search for duplicates, so the weight is not asked for either
  // and CheckDates alone decides.
  if (deDataCantarire->text().trimmed().isEmpty()) return CheckDates();
  if (!CheckEventDate(deDataCantarire)) return false;
  if (edGreutate->text().trimmed().isEmpty()) {
    ShowWarningMessage(
        "Salvare imposibila!\r\nAti introdus o data de cantarire dar nu ati specificat o greutate valida!");
    edGreutate->setFocus();
    return false;
  }
  int other = 0;
  // The row's own ID is passed along so that a weighing being edited is not reported as its own
  // duplicate.
  if (ExistsOtherOnDay(&dmMain->trRead(), "CANTARIRI", "IDANIMAL", qLocal.FieldByName("IDANIMAL").AsInteger(),
                       "DATA_CANTARIRII", qLocal.FieldByName("DATA_CANTARIRII").AsDateTime(),
                       qLocal.FieldByName("ID").AsInteger(), other)) {
    ShowWarningMessage("Salvare imposibila!\r\nMai exista o cantarire in ziua introdusa!");
    deDataCantarire->setFocus();
    return false;
  }
  return CheckDates();
}

bool TfrmEventGreutate::Save() {
  if (fInternalState != dssInsert && fInternalState != dssEdit) return false;
  // The recompute commits with the row.
  return SavePosted([this] { RecomputeCantariri(ibtLocal, fIDAnimal); });
}

void TfrmEventGreutate::ClearData() {
  qLocal.FieldByName("DATA_CANTARIRII").Clear();
  qLocal.FieldByName("GREUTATE").Clear();
}

// ---- the animal's texts -------------------------------------------------------

TfrmEventOtherData::TfrmEventOtherData(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmEventOtherData"));
  fOperatorField.clear();
  pcTexte = new QTabWidget(pClient);
  pcTexte->setObjectName(QStringLiteral("pcTexte"));
  mTratamente = NewMemo(*this, pcTexte, "TRATAMENTE");
  mObservatii = NewMemo(*this, pcTexte, "OBSERVATII");
  mOtherInfo = NewMemo(*this, pcTexte, "OTHER_INFO");
  // The page order is relied on elsewhere: Setup hides page 0 and ClearData maps the page number
  // to a field, so a moved tab needs changes in both.
  pcTexte->addTab(mTratamente, QStringLiteral("Tratamente"));
  pcTexte->addTab(mObservatii, QStringLiteral("Observatii"));
  pcTexte->addTab(mOtherInfo, QStringLiteral("Alte Informatii"));
  ClientForm()->addRow(pcTexte);
}

// Opens the animal's row by fIDAnimal and puts it in edit state even when the caller asks for an
// insert, since these texts are columns of ANIMALE and have no row of their own.
void TfrmEventOtherData::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  const bool detailed = animal_options::IsUseAfectiuniTratamenteDetaliat();
  // With detailed treatments in use, the plain treatment text is hidden and the next page is
  // selected, so the form does not open on a hidden page.
  pcTexte->setTabVisible(0, !detailed);
  if (detailed) pcTexte->setCurrentIndex(1);
  // This form does not use OpenEventRow, so it makes sure itself that a transaction is running
  // before the query opens.
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  // The animal's own row, whatever the state.
  qLocal.Close();
  qLocal.SQL().SetText("SELECT *\nFROM ANIMALE\nWHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fIDAnimal);
  qLocal.Open();
  // Edit on an empty result would have no row to change, so a missing animal stops the opening
  // with a message.
  if (qLocal.IsEmpty()) throw eNorvaBusinessException("Nu este selectata nici o inregistrare!");
  qLocal.Edit();
}

bool TfrmEventOtherData::Save() {
  auto* messages = ShellServices().messages;
  if (messages) messages->WriteDebugLogFile("TfrmEventOtherData.Save enter");
  if (messages) messages->WriteDebugLogFile("TfrmEventOtherData.Save after valideaza");
  const bool saved = SavePosted();
  // The result is the animal's ID, since no event row exists. It is set whether or not the save
  // succeeded, so callers must look at the return value.
  fResultID = fIDAnimal;
  if (messages) messages->WriteDebugLogFile("TfrmEventOtherData.Save exit");
  return saved;
}

// Clears the text on the page in view and keeps the other two. The range check covers -1, which Qt
// gives when there is no current page.
void TfrmEventOtherData::ClearData() {
  static const char* const kFields[] = {"TRATAMENTE", "OBSERVATII", "OTHER_INFO"};
  const int page = pcTexte->currentIndex();
  if (page >= 0 && page < 3) qLocal.FieldByName(kFields[page]).Clear();
}

// ---- free note --------------------------------------------------------------

TfrmEventInfoLiber::TfrmEventInfoLiber(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmEventInfoLiber"));
  fDateField = "DATAEVENIMENT";
  deDataEveniment = AddDate(*this, "DATAEVENIMENT", "Data Eveniment");
  mInfo = NewMemo(*this, pClient, "INFO");
  ClientForm()->addRow(QStringLiteral("Info"), mInfo);
  fDateEdit = deDataEveniment;
}

void TfrmEventInfoLiber::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  OpenEventRow(aTypeOf, aID, "SELECT * FROM INFOLIBERE WHERE ID = :ID", "ID", "ID=INFOLIBERE_GEN");
}

bool TfrmEventInfoLiber::Validate() { return CheckEventDate(deDataEveniment) && CheckDates(); }

bool TfrmEventInfoLiber::Save() {
  // Checked before ISDIRTY is written, because a field can't be set while the row is in neither
  // edit nor insert state.
  if (fInternalState != dssInsert && fInternalState != dssEdit) return false;
  // Set before posting, so the mark is stored along with the note on inserts and edits alike.
  qLocal.FieldByName("ISDIRTY").SetAsInteger(1);
  return SavePosted();
}

void TfrmEventInfoLiber::ClearData() {
  qLocal.FieldByName("DATAEVENIMENT").Clear();
  qLocal.FieldByName("INFO").Clear();
}

}  // namespace bovaris
