/*
 * Creates one animal row under the generic owner and hands its identifiers back to the caller. The
 * constructor binds the edits to the dialog's local query, Setup puts that query into insert mode,
 * Validate checks and normalises the input, and Save posts, commits and fills the result fields.
 * Breeds and percentages sit in two parallel arrays of unbound controls and reach the row only in
 * Save. Setup must run first, because Validate and Save read the row it inserts.
 */
#include "desktop/animals/register/frm_animal_generic.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>

#include "core/database/uni_dac_components.h"
#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/captions.h"
#include "desktop/animals/duplicate_check.h"
#include "desktop/animals/register/frm_selectie_rasa.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"
#include "desktop/shell/framework/shared_lookups.h"

namespace bovaris {

namespace {
// An empty string gives npos as well, so "" and " \t" are refused alike by the required-field
// checks.
bool IsBlank(const std::string& aText) { return aText.find_first_not_of(" \t\r\n") == std::string::npos; }
}  // namespace

TfrmAnimalGeneric::TfrmAnimalGeneric(QWidget* aParent) : TfrmCustomModifyBovaris(aParent) {
  setObjectName(QStringLiteral("frmAnimalGeneric"));
  qDuplicate.SetIB_Connection(&dmMain->dbSource());
  qDuplicate.SetIB_Transaction(&ibtLocal);
  // Turns the ID found by the duplicate check into the matricol, category and owner shown in the
  // refusal message.
  qDuplicate.SQL().SetText(
      "SELECT A.ID, A.COD_ANIMAL, A.MATRICOL, A.TYPEOF, P.DENUMIRE, P.CODEXPLOATATIE\nFROM ANIMALE A\nJOIN "
      "PROPRIETARI P ON P.ID = A.IDPROPRIETAR\nWHERE A.ID = :ID");
  // The member pointer is taken by reference so that it receives the new control; the rows appear
  // in the order of the calls.
  auto edit = [&](TDBEdit*& aEdit, const char* aField, const char* aCaption) {
    aEdit = new TDBEdit(pClient);
    aEdit->SetDataSource(dsLocal);
    aEdit->SetDataField(aField);
    ClientForm()->addRow(QString::fromUtf8(aCaption), aEdit);
  };
  edit(edCodAnimal, "COD_ANIMAL", "Cod Animal");
  edit(edMatricol, "MATRICOL", "Matricol");
  edit(edNume, "NUME", "Nume");
  deDataNasterii = new TIB_norvaDateEdit(pClient);
  deDataNasterii->SetDataSource(dsLocal);
  deDataNasterii->SetDataField("DATANASTERII");
  ClientForm()->addRow(QStringLiteral("Data Nasterii"), deDataNasterii);
  auto* group = new QGroupBox(QStringLiteral("Compunerea RASEI"), pClient);
  auto* gf = new QFormLayout(group);
  for (std::size_t i = 0; i < 4; ++i) {
    cbRasa[i] = new QComboBox(group);
    cbRasa[i]->setMinimumWidth(260);
    sePercent[i] = new QDoubleSpinBox(group);
    sePercent[i]->setDecimals(2);
    // Only the first breed can reach 100; the others stop at 50. The form starts at 100/0/0/0,
    // which is a pure breed.
    sePercent[i]->setRange(0, i == 0 ? 100 : 50);
    sePercent[i]->setValue(i == 0 ? 100 : 0);
    gf->addRow(QString::fromStdString("Rasa " + std::to_string(i + 1)), cbRasa[i]);
    gf->addRow(QString::fromStdString("Procentaj Rasa " + std::to_string(i + 1)), sePercent[i]);
  }
  ClientForm()->addRow(group);
}

TfrmAnimalGeneric::~TfrmAnimalGeneric() = default;

// The base captions, then the fields' and the breed composition's.
void TfrmAnimalGeneric::SetInterfaceByLanguage() {
  TfrmCustomModifyBovaris::SetInterfaceByLanguage();
  TranslateWindowCaptions(pClient);
}

// The category comes from fTypeOf, which the caller sets beforehand; aTypeOf only goes to the base
// class. With aID -1 the query serves merely as an empty frame for the insert.
void TfrmAnimalGeneric::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  if (fTypeOf == 1) setWindowTitle(QStringLiteral("Adaugare Animal Generic - VACA"));
  else if (fTypeOf == 4) setWindowTitle(QStringLiteral("Adaugare Animal Generic - TAUR"));
  else setWindowTitle(QStringLiteral("Animal Generic"));
  RestartTransaction(ibtLocal);
  int generic = -1;
  // Checked before the insert, since the new row takes this ID as its IDPROPRIETAR.
  if (!DmLookups().existProprietarGeneric(generic, dmMain->dbSource(), ibtLocal) || generic < 0)
    throw eNorvaBusinessException("Nu exista un proprietar generic in baza de date!\r\nContactati firma Norvalis "
                                  "pentru remedierea situatiei tehnice.");
  for (QComboBox* combo : cbRasa) {
    TIB_Query q;
    q.SetIB_Connection(&dmMain->dbSource());
    q.SetIB_Transaction(&ibtLocal);
    SetupRaseQuery(q, 0, false);
    combo->clear();
    for (; !q.Eof(); q.Next())
      combo->addItem(QString::fromStdString(GetRasaFullString(q)), q.FieldByName("ID").AsInteger());
    q.Close();
    // A combo box selects its first item by itself when filled, so without this breeds 2 to 4
    // would look chosen.
    combo->setCurrentIndex(-1);
  }
  qLocal.SQL().SetText("SELECT * FROM ANIMALE\nWHERE ID = :AID");
  qLocal.ParamByName("AID").SetAsInteger(aID);
  qLocal.GeneratorLinks().SetText("ID=ANIMALE_GEN");
  qLocal.Open();
  qLocal.Insert();
  qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
  qLocal.FieldByName("IDPROPRIETAR").SetAsInteger(generic);
  qLocal.FieldByName("TYPEOF").SetAsInteger(fTypeOf);
  const TDateTime birth = animal_options::DataNasterImplicita();
  // A default date of 0 means there is none, and the field then stays untouched.
  if (birth > 0) qLocal.FieldByName("DATANASTERII").SetAsDateTime(birth);
}

// Correctable input gives a warning and false; a code that already exists raises an exception
// naming the animal that holds it.
bool TfrmAnimalGeneric::Validate() {
  // Runs before the other checks, so that "ro12a" is compared and saved as "RO12A". QString also
  // raises letters outside ASCII, and an unchanged field is not written.
  for (const char* f : {"COD_ANIMAL", "MATRICOL"}) {
    const std::string v = qLocal.FieldByName(f).AsString();
    const std::string up = QString::fromStdString(v).toUpper().toStdString();
    if (up != v) qLocal.FieldByName(f).SetAsString(up);
  }
  if (IsBlank(qLocal.FieldByName("COD_ANIMAL").AsString())) {
    ShowWarningMessage("Introduceti Codul!");
    edCodAnimal->setFocus();
    return false;
  }
  if (IsBlank(qLocal.FieldByName("MATRICOL").AsString())) {
    ShowWarningMessage("Introduceti Matricol!");
    edMatricol->setFocus();
    return false;
  }
  if (cbRasa[0]->currentIndex() < 0) {
    ShowWarningMessage("Selectati rasa 1!");
    return false;
  }
  int other = 0;
  if (ExistsOtherWithValue(&dmMain->trRead(), "ANIMALE", "COD_ANIMAL", qLocal.FieldByName("COD_ANIMAL").AsString(),
                           qLocal.FieldByName("ID").AsInteger(), other)) {
    qDuplicate.Close();
    qDuplicate.ParamByName("ID").SetAsInteger(other);
    qDuplicate.Open();
    const std::string message =
        FormatMsg("Salvare Imposibila!\r\nAcest Cod Animal exista deja la matricol %S [%S] la proprietar %S(%S)!",
                  {qDuplicate.FieldByName("MATRICOL").AsString(),
                   GetTypeOfAnimalString(qDuplicate.FieldByName("TYPEOF").AsInteger()),
                   qDuplicate.FieldByName("DENUMIRE").AsString(), qDuplicate.FieldByName("CODEXPLOATATIE").AsString()});
    // Closed only once the message is built, because its parts are read from the open row.
    qDuplicate.Close();
    throw eNorvaBusinessException(message);
  }
  std::array<int, 4> ids{};
  std::array<double, 4> p{};
  for (std::size_t i = 0; i < 4; ++i) {
    // An unselected breed is passed as ID 0 together with its percentage. With 60 and 40 entered
    // but only breed 12 chosen, the check receives {12, 0, 0, 0} and {60, 40, 0, 0}.
    ids[i] = cbRasa[i]->currentIndex() >= 0 ? cbRasa[i]->currentData().toInt() : 0;
    p[i] = sePercent[i]->value();
  }
  const std::string message = ValidateRaseComposition(ids, p);
  if (!message.empty()) {
    ShowWarningMessage(message);
    return false;
  }
  return true;
}

bool TfrmAnimalGeneric::Save() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return false;
  try {
    // Written without a test because Validate has already refused an empty first breed.
    qLocal.FieldByName("IDRASA1").SetAsInteger(cbRasa[0]->currentData().toInt());
    qLocal.FieldByName("PROCENT_RASA1").SetAsFloat(sePercent[0]->value());
    for (std::size_t i = 1; i < 4; ++i) {
      TIB_Column& id = qLocal.FieldByName("IDRASA" + std::to_string(i + 1));
      TIB_Column& pct = qLocal.FieldByName("PROCENT_RASA" + std::to_string(i + 1));
      // A slot needs both a breed and a percentage. With 60/40/0/0, slots 3 and 4 get a null breed
      // and 0, so a half-filled slot leaves nothing behind.
      if (sePercent[i]->value() > 0 && cbRasa[i]->currentIndex() >= 0) {
        id.SetAsInteger(cbRasa[i]->currentData().toInt());
        pct.SetAsFloat(sePercent[i]->value());
      } else {
        id.Clear();
        pct.SetAsFloat(0);
      }
    }
    // Must follow the breed fields above and precede Post, as the description is made from this
    // row.
    qLocal.FieldByName("RASA_DENUMIRE").SetAsString(GetRasaAnimalString(qLocal, ibtLocal));
    qLocal.Post();
    fResultID = qLocal.FieldByName("ID").AsInteger();
    ibtLocal.CommitRetaining();
  } catch (const std::exception& e) {
    if (auto* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
    throw;
  }
  // Reads the row again by its new ID, so the results handed to the caller are the stored values.
  qLocal.Close();
  qLocal.ParamByName("AID").SetAsInteger(fResultID);
  qLocal.Open();
  ResultIDGLOBAL = qLocal.FieldByName("IDGLOBAL").AsString();
  ResultCODANIMAL = qLocal.FieldByName("COD_ANIMAL").AsString();
  return true;
}

// A pending insert is dropped before the base class cancels; if that fails, the answer is false
// and the base step does not run.
bool TfrmAnimalGeneric::Cancel() {
  try {
    if (qLocal.Active() && (qLocal.State() == dssEdit || qLocal.State() == dssInsert)) qLocal.Cancel();
  } catch (const std::exception&) {
    return false;
  }
  return TfrmCustomModifyBovaris::Cancel();
}

void TfrmAnimalGeneric::done(int aResult) {
  if (aResult == QDialog::Accepted) NotifyAnimalsChanged();
  TfrmCustomModifyBovaris::done(aResult);
}

}  // namespace bovaris
