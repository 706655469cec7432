/*
 * Builds and drives the dialog that adds or edits one owner row held in qLocal. Bound edits and
 * memos reach the row through dsLocal; the lookup combos and the report check box are not bound,
 * so their handlers and Save copy them into the row. Setup opens the row and then the lists under
 * fFilling, which keeps the combo signals from writing back while lists are still loading. After
 * that ComboChanged keeps the row in step, Validate checks it, and Save writes the unbound
 * controls once more, posts and commits.
 */
#include "desktop/animals/owners/frm_proprietari_modify.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/duplicate_check.h"
#include "core/database/uni_dac_components.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/widgets/db_controls.h"

namespace bovaris {

namespace {
bool IsBlank(const std::string& aText) { return aText.find_first_not_of(" \t\r\n") == std::string::npos; }

// Reopens the list and shows the row whose ID is aLocateID (none when missing).
void OpenCombo(TIB_NorvaLookupCombo* aCombo, TIB_Query& aQuery, const std::string& aField, int aLocateID) {
  // Closing first makes the open run the query again, so a row just added with a + button can be
  // listed.
  aQuery.Close();
  aQuery.Open();
  aCombo->SetDisplayField(aField);  // its column is known once the list is open
  // Only IDs from 1 up are searched, so -1 (a new owner) and 0 (a NULL column) select nothing.
  // RecNo counts from 1 and the combo from 0: a match in record 3 selects index 2.
  if (aLocateID >= 1 && aQuery.Locate("ID", TVariant(aLocateID), 0))
    aCombo->setCurrentIndex(aQuery.RecNo() - 1);
  else
    aCombo->setCurrentIndex(-1);
}
// The ID of the combo's row, -1 without a choice.
int ComboID(TIB_NorvaLookupCombo* aCombo, TIB_Query& aQuery) {
  // The combo row is mapped back to the query: row 2 is record 3. This relies on the combo listing
  // the records in query order, and it moves the query only when it stands elsewhere.
  const int row = aCombo->currentIndex();
  if (row < 0 || !aQuery.Active() || aQuery.IsEmpty()) return -1;
  if (aQuery.RecNo() != row + 1) aQuery.SetRecNo(row + 1);
  return aQuery.FieldByName("ID").AsInteger();
}
// The list, the column shown and searched, the dialog's search label.
void SetupLookup(TIB_NorvaLookupCombo* aCombo, TDataSource* aSource, const std::string& aField, QLabel* aSearch) {
  aCombo->SetDataSource(aSource);
  aCombo->SetDisplayField(aField);
  aCombo->SearchStringField = aField;
  aCombo->SearchLabel = aSearch;
}
}  // namespace

TfrmProprietariModify::TfrmProprietariModify(QWidget* aParent) : TfrmCustomModifyBovaris(aParent) {
  setObjectName(QStringLiteral("frmProprietariModify"));
  qLocalitati.SetIB_Connection(&dmMain->dbSource());
  qLocalitati.SetIB_Transaction(&ibtLocal);
  qLocalitati.AddCalculatedField("FULLNAME", ftString, 25);
  qLocalitati.OnCalcFields = [](TNativeDataSet& d) {
    // The field holds 25 characters, so the text is cut to fit: name Cluj-Napoca with code CJ
    // gives "Cluj-Napoca ( CJ )", 18 long, while a long name loses its code from the end.
    d.FieldByName("FULLNAME").SetAsString(
        (d.FieldByName("NUME").AsString() + " ( " + d.FieldByName("COD").AsString() + " )").substr(0, 25));
  };
  SetSQLLines(qLocalitati, {"SELECT L.ID, L.NUME, COD", "FROM LOCALITATI L", "JOIN JUDETE J ON J.ID = L.IDJUDET",
                            "ORDER BY J.NUME, L.NUME"});
  for (int i = 0; i < 3; ++i) {
    qClasificare[i].SetIB_Connection(&dmMain->dbSource());
    qClasificare[i].SetIB_Transaction(&ibtLocal);
    SetSQLLines(qClasificare[i], {"SELECT C.ID, C.DENUMIRE, C.IDCLASIFICAREMASTER",
                                  "FROM GETCLASIFICAREBYMASTER(" + std::to_string(i + 1) + ") C",
                                  "ORDER BY C.TYPEOF, C.DENUMIRE"});
  }

  auto* general = new QWidget(pClient);
  auto* form = new QFormLayout(general);
  auto withPlus = [&](TIB_NorvaLookupCombo*& aCombo, QToolButton*& aPlus) {
    auto* row = new QWidget(general);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    aCombo = new TIB_NorvaLookupCombo(row);
    aCombo->setMinimumWidth(220);
    aPlus = new QToolButton(row);
    aPlus->setText(QStringLiteral("+"));
    h->addWidget(aCombo, 1);
    h->addWidget(aPlus);
    return row;
  };
  form->addRow(QStringLiteral("Localitate"), withPlus(cbLocalitate, sbAddLocalitate));
  // Bound through dsLocal: typed text lands in the row itself, which is why Validate reads these
  // values from qLocal and Save does not copy them.
  auto edit = [&](TDBEdit*& aEdit, const char* aField, const char* aCaption) {
    aEdit = new TDBEdit(general);
    aEdit->SetDataSource(dsLocal);
    aEdit->SetDataField(aField);
    form->addRow(QString::fromUtf8(aCaption), aEdit);
  };
  edit(edDenumire, "DENUMIRE", "Nume Proprietar");
  edit(edCodExploatatie, "CODEXPLOATATIE", "Cod Exploatatie");
  edit(edTelefon1, "TELEFON_1", "Telefon 1");
  edit(edTelefon2, "TELEFON_2", "Telefon 2");
  auto memo = [&](TDBMemo*& aMemo, const char* aField, const char* aCaption) {
    aMemo = new TDBMemo(general);
    aMemo->SetDataSource(dsLocal);
    aMemo->SetDataField(aField);
    aMemo->setFixedHeight(48);
    form->addRow(QString::fromUtf8(aCaption), aMemo);
  };
  memo(edAdresa, "ADRESA", "Adresa");
  memo(edOtherInfo, "OTHERINFO", "Alte Informatii");
  ckIsCheckRaport =
      new QCheckBox(QStringLiteral("Apare in panoul de control si in rapoartele de pe aplicatia mobila"), general);
  form->addRow(ckIsCheckRaport);

  auto* classes = new QWidget(pClient);
  auto* cv = new QVBoxLayout(classes);
  const auto names = Session().Values().categorie;
  for (int i = 0; i < 3; ++i) {
    pClasificare[i] = new QFrame(classes);
    auto* v = new QVBoxLayout(pClasificare[i]);
    lClasificare[i] = new QLabel(QString::fromStdString("Clasificare " + std::to_string(i + 1) + " (" +
                                                        names[static_cast<std::size_t>(i)] + ")"),
                                 pClasificare[i]);
    v->addWidget(lClasificare[i]);
    auto* row = new QWidget(pClasificare[i]);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    cbClasificare[i] = new TIB_NorvaLookupCombo(row);
    cbClasificare[i]->setMinimumWidth(180);
    sbAddClasificare[i] = new QToolButton(row);
    sbAddClasificare[i]->setText(QStringLiteral("+"));
    h->addWidget(cbClasificare[i], 1);
    h->addWidget(sbAddClasificare[i]);
    v->addWidget(row);
    cv->addWidget(pClasificare[i]);
    connect(sbAddClasificare[i], &QToolButton::clicked, this, [this, i] { AddClasificareClick(i + 1); });
    connect(cbClasificare[i], &QComboBox::currentIndexChanged, this, [this] { ComboChanged(); });
  }
  cv->addStretch();
  auto* h = new QHBoxLayout();
  h->addWidget(general);
  h->addWidget(classes);
  ClientForm()->addRow(h);
  connect(sbAddLocalitate, &QToolButton::clicked, this, &TfrmProprietariModify::AddLocalitateClick);
  connect(cbLocalitate, &QComboBox::currentIndexChanged, this, [this] { ComboChanged(); });
  connect(ckIsCheckRaport, &QCheckBox::toggled, this, [this](bool aOn) {
    // While Setup fills the box the row already holds the value; afterwards a toggle must put the
    // row in edit state before the field can be set.
    if (fFilling || !qLocal.Active()) return;
    if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) qLocal.Edit();
    qLocal.FieldByName("ISCHECKRAPORT").SetAsInteger(aOn ? 1 : 0);
  });
  // The typed text searches the locality's name, a classification's name.
  dsLocalitati = new TDataSource(&qLocalitati, this);
  SetupLookup(cbLocalitate, dsLocalitati, "FULLNAME", lSearchStr);
  // Must come after SetupLookup, which has just set the search field to FULLNAME.
  cbLocalitate->SearchStringField = "NUME";
  for (std::size_t i = 0; i < 3; ++i) {
    dsClasificare[i] = new TDataSource(&qClasificare[i], this);
    SetupLookup(cbClasificare[i], dsClasificare[i], "DENUMIRE", lSearchStr);
  }
  sbAddLocalitate->setEnabled(IsQuickAddBuilt(kLocalitatiModify));
  for (QToolButton* b : sbAddClasificare) b->setEnabled(IsQuickAddBuilt(kClasificareModify));
}

// The data sources are children of the dialog, and Qt would delete them only in the base
// destructor, after the member queries they point to are gone. Deleting them here also takes them
// off the dialog's child list, so they are not deleted twice.
TfrmProprietariModify::~TfrmProprietariModify() {
  // The sources go before their lists.
  delete dsLocalitati;
  for (TDataSource*& d : dsClasificare) {
    delete d;
    d = nullptr;
  }
}

void TfrmProprietariModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  ckIsCheckRaport->setEnabled(true);
  const int levels = animal_options::NrClasificari();
  // Frames above the number of levels are hidden and their lists stay closed: with 2 levels the
  // third frame is hidden and qClasificare[2] is not opened below.
  for (int i = 0; i < 3; ++i) pClasificare[i]->setVisible(levels >= i + 1);
  RestartTransaction(ibtLocal);
  qLocal.SQL().SetText("SELECT * FROM PROPRIETARI WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(aID);
  qLocal.GeneratorLinks().SetText("ID=PROPRIETARI_GEN");
  qLocal.Open();
  // Selecting a combo row fires ComboChanged. Without this flag the first selection would run
  // WriteCombos while the other lists are closed, and the stored classification IDs would be
  // cleared before they are read below.
  fFilling = true;
  if (fInternalState == dssEdit) {
    qLocal.Edit();
    OpenLocalitati(qLocal.FieldByName("IDLOCALITATE").AsInteger());
    for (int i = 0; i < 3; ++i)
      if (levels >= i + 1)
        OpenClasificare(i + 1, qLocal.FieldByName("IDCLASIFICARE" + std::to_string(i + 1)).AsInteger());
    ckIsCheckRaport->setChecked(qLocal.FieldByName("ISCHECKRAPORT").AsInteger() != 0);
  } else {
    qLocal.Insert();
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    OpenLocalitati(-1);
    for (int i = 0; i < 3; ++i)
      if (levels >= i + 1) OpenClasificare(i + 1, -1);
  }
  fFilling = false;
}

void TfrmProprietariModify::OpenLocalitati(int aLocateID) {
  OpenCombo(cbLocalitate, qLocalitati, "FULLNAME", aLocateID);
}

void TfrmProprietariModify::OpenClasificare(int aLevel, int aLocateID) {
  TIB_Query& q = qClasificare[static_cast<std::size_t>(aLevel - 1)];
  OpenCombo(cbClasificare[static_cast<std::size_t>(aLevel - 1)], q, "DENUMIRE", aLocateID);
}

// A choice in a combo is a change of the row (the save then has work to do).
void TfrmProprietariModify::ComboChanged() {
  if (fFilling || !qLocal.Active()) return;
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) qLocal.Edit();
  WriteCombos();
}

// The locality, and per level its classification (NULL for a level not in
// use or without a choice).
void TfrmProprietariModify::WriteCombos() {
  qLocal.FieldByName("IDLOCALITATE").SetAsInteger(ComboID(cbLocalitate, qLocalitati));
  const int levels = animal_options::NrClasificari();
  for (int i = 0; i < 3; ++i) {
    TIB_Column& f = qLocal.FieldByName("IDCLASIFICARE" + std::to_string(i + 1));
    // A level beyond those in use counts as no choice, so its column is cleared: an owner with a
    // stored third classification loses it when saved with 2 levels in use.
    const int id = levels >= i + 1 ? ComboID(cbClasificare[static_cast<std::size_t>(i)], qClasificare[static_cast<std::size_t>(i)]) : -1;
    if (id >= 1)
      f.SetAsInteger(id);
    else
      f.Clear();
  }
}

bool TfrmProprietariModify::Validate() {
  if (cbLocalitate->currentText().isEmpty()) {
    ShowWarningMessage("Selectati Localitatea!");
    cbLocalitate->setFocus();
    return false;
  }
  if (IsBlank(qLocal.FieldByName("DENUMIRE").AsString())) {
    ShowWarningMessage("Introduceti Denumirea!");
    edDenumire->setFocus();
    return false;
  }
  const std::string cod = qLocal.FieldByName("CODEXPLOATATIE").AsString();
  if (IsBlank(cod)) {
    ShowWarningMessage("Introduceti Codul!");
    edCodExploatatie->setFocus();
    return false;
  }
  // The owner's own ID is passed along to be left out, so saving an edit with its code unchanged
  // is not a duplicate. A real duplicate is reported by an exception, not by false.
  int other = 0;
  if (ExistsOtherWithValue(&dmMain->trRead(), "PROPRIETARI", "CODEXPLOATATIE", cod,
                           qLocal.FieldByName("ID").AsInteger(), other))
    throw eNorvaBusinessException("Salvare Imposibila!\r\nAcest Cod de Exploatatie exista deja!");
  return true;
}

bool TfrmProprietariModify::Save() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return false;
  try {
    // Repeats what the change handlers did, because a combo that was not touched fires no signal,
    // and the columns of unused levels must still be cleared.
    WriteCombos();
    qLocal.FieldByName("ISCHECKRAPORT").SetAsInteger(ckIsCheckRaport->isChecked() ? 1 : 0);
    qLocal.Post();
    fResultID = qLocal.FieldByName("ID").AsInteger();
    // Retaining keeps the transaction's context, so the open queries on ibtLocal stay usable after
    // the commit.
    ibtLocal.CommitRetaining();
    return true;
  } catch (const std::exception& e) {
    // The failure is logged when a message service exists and then passed on, so the caller still
    // has to handle it.
    if (auto* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
    throw;
  }
}

bool TfrmProprietariModify::Cancel() {
  try {
    // The pending row is dropped before the base cancel; if that fails, false is returned and the
    // base cancel does not run.
    if (qLocal.Active() && (qLocal.State() == dssEdit || qLocal.State() == dssInsert)) qLocal.Cancel();
  } catch (const std::exception&) {
    return false;
  }
  return TfrmCustomModifyBovaris::Cancel();
}

// id is filled by the add dialog. On success the list is reopened on the new locality, and the
// change signal or, at the latest, Save carries it into the row; otherwise the present choice
// stays.
void TfrmProprietariModify::AddLocalitateClick() {
  int id = -1;
  if (AddLocalitate(id)) OpenLocalitati(id);
}

void TfrmProprietariModify::AddClasificareClick(int aLevel) {
  int id = -1;
  if (AddClasificare(id, aLevel)) OpenClasificare(aLevel, id);
}

}  // namespace bovaris
