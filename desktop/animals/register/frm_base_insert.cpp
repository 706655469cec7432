/*
 * Fills, checks and saves the dialog that adds or changes one animal, together with its TAURI row
 * when isTaur is set. Setup loads or inserts a row in qMain; the data edits write to it through
 * dsMain, and BeforePost copies in the controls that have no data source. SalvareClick runs
 * Validate, Save and the commit in that order, and Save works inside a savepoint so that a failed
 * attempt can be retried with the typed values. Writes go through ibtrMain, while the owner,
 * parent and lot lookups read through ibtrRead. fFilling silences change handlers while Setup
 * fills the controls.
 */
#include "desktop/animals/register/frm_base_insert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/database/uni_dac_components.h"
#include "core/settings/core_info.h"
#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/combo_items.h"
#include "desktop/animals/duplicate_check.h"
#include "desktop/animals/register/frm_selectie_animal.h"
#include "desktop/animals/register/frm_selectie_rasa.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {
// Save sets, releases and rolls back to this one name, so the three statements must keep using the
// same constant.
constexpr const char* kSavepoint = "SP_BASE_INSERT";
// Compared with PROPRIETARI.IDGLOBAL, not with the owner's name; it narrows the owner list to that
// row when isTaurIA is set.
constexpr const char* kGenericOwner = "PROPRIETAR_GENERIC_12345";

// An empty text counts as blank too, since find_first_not_of then returns npos. It is also applied
// to IDGLOBAL values, where blank means no parent.
bool IsBlank(const std::string& aText) { return aText.find_first_not_of(" \t\r\n") == std::string::npos; }
// Drops the time of day so that dates compare by whole days: 45000.75 and 45000.0 both give 45000.
long long Day(TDateTime aValue) { return static_cast<long long>(std::floor(aValue)); }
// Goes through QString so that letters outside ASCII are raised as well, which a byte by byte
// conversion of UTF-8 would not do.
std::string Upper(const std::string& aText) { return QString::fromStdString(aText).toUpper().toStdString(); }

// Runs one statement without parameters in the given transaction; Save needs it for its savepoint
// commands, which must run in the same transaction as the posts.
void Exec(TIB_Transaction& aTransaction, const std::string& aSQL) {
  auto q = CreateQuery(aTransaction);
  q->SQL().SetText(aSQL);
  q->ExecSQL();
}
}  // namespace

// Builds the queries and the form but opens nothing; Setup must run before the dialog is shown.
TfrmBaseInsert::TfrmBaseInsert(QWidget* aParent)
    : QDialog(aParent), ibtrMain(&dmMain->dbSource()), ibtrRead(&dmMain->dbSource()) {
  setObjectName(QStringLiteral("frmBaseInsert"));
  setWindowTitle(QStringLiteral("Informatii Generale Animal"));
  // These three share ibtrMain, so they see rows posted but not yet committed, and a rollback
  // takes back what was posted through them.
  for (TIB_Query* q : {&qMain, &qDuplicate, &qTaur}) {
    q->SetIB_Connection(&dmMain->dbSource());
    q->SetIB_Transaction(&ibtrMain);
  }
  for (TIB_Query* q : {&qProprietar, &qParinte, &qGetLoturiAnimaleFurajare}) {
    q->SetIB_Connection(&dmMain->dbSource());
    q->SetIB_Transaction(&ibtrRead);
  }
  qMain.SQL().SetText("SELECT * FROM ANIMALE\nWHERE ID = :AID");
  // Links the ID of a new row to the ANIMALE_GEN generator. Save reads that ID after Post to know
  // which animal it stored.
  qMain.GeneratorLinks().SetText("ID=ANIMALE_GEN");
  qParinte.SQL().SetText("SELECT ID, MATRICOL, COD_ANIMAL, NUME FROM ANIMALE A\nWHERE A.IDGLOBAL = :AIDGLOBAL");
  qDuplicate.SQL().SetText(
      "SELECT A.ID, A.COD_ANIMAL, A.MATRICOL, A.TYPEOF, P.DENUMIRE, P.CODEXPLOATATIE\nFROM ANIMALE A\nJOIN "
      "PROPRIETARI P ON P.ID = A.IDPROPRIETAR\nWHERE A.ID = :ID");
  qTaur.SQL().SetText("SELECT *\nFROM TAURI\nWHERE IDANIMAL = :AIDANIMAL");
  qTaur.GeneratorLinks().SetText("ID=TAURI_GEN");
  // The first SELECT adds one blank row with ID -1, the "no lot" choice. Sorting by ORDER_TYPEOF
  // first keeps it on top, and the real lots follow by name.
  SetSQLLines(qGetLoturiAnimaleFurajare,
              {"SELECT 1 AS ORDER_TYPEOF, -1 AS ID, '' AS NUME", "FROM RDB$DATABASE", "UNION",
               "SELECT 2 AS ORDER_TYPEOF, LA.ID, LA.NUME", "FROM LOTURI_ANIMALE LA", "WHERE TYPEOF = :ATYPEOF",
               "ORDER BY 1, 3"});
  dsMain = new TDataSource(&qMain, this);

  auto* root = new QVBoxLayout(this);
  auto* header = new QLabel(QStringLiteral("Adaugare (modificare) de informatii primare la animale."), this);
  QFont bold = header->font();
  bold.setBold(true);
  header->setFont(bold);
  root->addWidget(header);
  auto* pMain = new QFrame(this);
  auto* form = new QFormLayout(pMain);
  // Creates an edit bound to a field of qMain, stores it in the member passed by reference and
  // returns it, so one call can both fill the member and add the form row.
  auto edit = [&](TDBEdit*& aEdit, const char* aField, QWidget* aParentWidget) {
    aEdit = new TDBEdit(aParentWidget);
    aEdit->SetDataSource(dsMain);
    aEdit->SetDataField(aField);
    return aEdit;
  };
  // Puts the control and a small button side by side in one form row; the control takes all the
  // spare width.
  auto withButton = [&](QWidget* aMain, QToolButton*& aButton, const char* aText) {
    auto* row = new QWidget(pMain);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(aMain, 1);
    aButton = new QToolButton(row);
    aButton->setText(QString::fromUtf8(aText));
    h->addWidget(aButton);
    return row;
  };
  cbProprietar = new QComboBox(pMain);
  form->addRow(QStringLiteral("Proprietar *"), cbProprietar);
  form->addRow(QStringLiteral("Cod Animal *"), edit(edCodAnimal, "COD_ANIMAL", pMain));
  lAtentieLength = new QLabel(pMain);
  lAtentieLength->setStyleSheet(QStringLiteral("color: red"));
  lAtentieLength->hide();
  form->addRow(QString(), lAtentieLength);
  form->addRow(QString(), new QLabel(QStringLiteral("Codul Animal este cel International cu tot cu cod de tara. "
                                                    "(codul lung) ex: RO157000023457, DE0533317940"),
                                     pMain));
  form->addRow(QStringLiteral("Matricol *"), edit(edMatricol, "MATRICOL", pMain));
  form->addRow(QString(), new QLabel(QStringLiteral("Matricolul este de regula ultimele 4 cifre din Cod Animal. "
                                                    "(codul scurt) ex: 9904, 1238"),
                                     pMain));
  form->addRow(QStringLiteral("Cod Ferma"), edit(edNumar, "NUMAR", pMain));
  form->addRow(QString(), new QLabel(QStringLiteral("OPTIONAL. reprezinta un eventual numar intern din ferma. "
                                                    "(un tatuaj)"),
                                     pMain));
  form->addRow(QStringLiteral("Nume"), edit(edNume, "NUME", pMain));
  cbTypeOf = new QComboBox(pMain);
  form->addRow(QStringLiteral("Categoria *"), withButton(cbTypeOf, sbChangeType, "-"));
  deDataNasterii = new TIB_norvaDateEdit(pMain);
  deDataNasterii->SetDataSource(dsMain);
  deDataNasterii->SetDataField("DATANASTERII");
  form->addRow(QStringLiteral("Data Nasterii *"), deDataNasterii);
  auto* lots = new QWidget(pMain);
  auto* lh = new QHBoxLayout(lots);
  lh->setContentsMargins(0, 0, 0, 0);
  lh->addWidget(edit(edLot, "LOT", lots), 1);
  cbDistinctLot = new QComboBox(lots);
  lh->addWidget(cbDistinctLot, 1);
  form->addRow(QStringLiteral("Lot Localizare"), lots);
  cbLotFurajare = new QComboBox(pMain);
  form->addRow(QStringLiteral("Lot Furajare"), withButton(cbLotFurajare, sbAddLotFurajare, "+"));
  lMama = new QLabel(pMain);
  lTata = new QLabel(pMain);
  lRasa = new QLabel(pMain);
  form->addRow(QStringLiteral("Mama"), withButton(lMama, sbMama, "..."));
  form->addRow(QStringLiteral("Tata"), withButton(lTata, sbTata, "..."));
  form->addRow(QStringLiteral("Rasa *"), withButton(lRasa, sbRasa, "..."));
  ckIntarcat = new QCheckBox(QStringLiteral("Vitel Intarcat"), pMain);
  ckReforma = new QCheckBox(QStringLiteral("Animal marcat pentru Reforma"), pMain);
  form->addRow(ckIntarcat);
  form->addRow(ckReforma);
  root->addWidget(pMain);

  pRegistru = new QFrame(this);
  pRegistru->setFrameShape(QFrame::StyledPanel);
  auto* rf = new QFormLayout(pRegistru);
  rf->addRow(new QLabel(QStringLiteral("INTRARE IN EFECTIV"), pRegistru));
  rf->addRow(new QLabel(QStringLiteral("aceste detalii trebuiesc completate doar daca se doreste utilizarea "
                                       "raportului Registru Exploatatie"),
                        pRegistru));
  deDataIntrare = new TIB_norvaDateEdit(pRegistru);
  deDataIntrare->SetDataSource(dsMain);
  deDataIntrare->SetDataField("DATA_INTRARE");
  rf->addRow(QStringLiteral("Data Intrare"), deDataIntrare);
  cbTipIntrare = new QComboBox(pRegistru);
  rf->addRow(QStringLiteral("Tip Intrare"), cbTipIntrare);
  rf->addRow(QStringLiteral("Document Intrare"), edit(edDocumentIntrare, "DOCUMENT_INTRARE", pRegistru));
  rf->addRow(QStringLiteral("Exploatatie Provenienta"),
             edit(edExploatatieProvenienta, "CODEXPLOATATIE_INTRARE", pRegistru));
  rf->addRow(QStringLiteral("Observatii Registru Exploatatie"),
             edit(edObservatiiRegistru, "OBSERVATII_REGISTRU_EXPLOATATIE", pRegistru));
  root->addWidget(pRegistru);

  auto* buttons = new QHBoxLayout();
  btnSalvare = new QPushButton(QStringLiteral("Salvare"), this);
  btnAbandon = new QPushButton(QStringLiteral("Abandon"), this);
  buttons->addStretch();
  buttons->addWidget(btnSalvare);
  buttons->addWidget(btnAbandon);
  root->addLayout(buttons);

  connect(btnSalvare, &QPushButton::clicked, this, &TfrmBaseInsert::SalvareClick);
  connect(btnAbandon, &QPushButton::clicked, this, &TfrmBaseInsert::AbandonClick);
  connect(edCodAnimal, &QLineEdit::editingFinished, this, &TfrmBaseInsert::CodAnimalExit);
  // activated fires only on a user's choice, so filling the owner list from code does not run
  // ProprietarChosen. The category below uses currentIndexChanged, which also fires on changes
  // from code, and that is why TypeOfChanged has to test fFilling.
  connect(cbProprietar, &QComboBox::activated, this, &TfrmBaseInsert::ProprietarChosen);
  connect(cbTypeOf, &QComboBox::currentIndexChanged, this, &TfrmBaseInsert::TypeOfChanged);
  connect(sbChangeType, &QToolButton::clicked, this, &TfrmBaseInsert::ChangeTypeClick);
  connect(sbMama, &QToolButton::clicked, this, [this] { PickParinteClick(1); });
  connect(sbTata, &QToolButton::clicked, this, [this] { PickParinteClick(4); });
  connect(sbRasa, &QToolButton::clicked, this, &TfrmBaseInsert::PickRasaClick);
  connect(sbAddLotFurajare, &QToolButton::clicked, this, &TfrmBaseInsert::AddLotFurajareClick);
  // The combo only offers existing lot names; the value that is saved is the LOT field, which a
  // choice here overwrites and which can also be typed in edLot.
  connect(cbDistinctLot, &QComboBox::activated, this, [this] {
    if (!dsMain->EnsureEditing()) return;
    qMain.FieldByName("LOT").SetAsString(cbDistinctLot->currentText().toStdString());
  });
  connect(cbTipIntrare, &QComboBox::activated, this, [this] {
    if (!dsMain->EnsureEditing()) return;
    qMain.FieldByName("TYPEOF_INTRARE").SetAsInteger(cbTipIntrare->currentData().toString().toInt());
  });
  // The "+" button works only where the quick add for lots is available.
  sbAddLotFurajare->setEnabled(IsQuickAddBuilt(kLoturiAnimaleModify));
}

// dsMain is a child object and is destroyed by the base class, after the member qMain is already
// gone. Detaching it here keeps it from holding a pointer to a destroyed dataset.
TfrmBaseInsert::~TfrmBaseInsert() { dsMain->SetDataSet(nullptr); }

// Refills the owner list and keeps the selected owner if it is still listed. Normal animals get
// owners without DATASTERGERE, a bull gets all owners, and a bull with isTaurIA only the generic
// one. aExtraLine widens that condition and must begin with "OR ".
void TfrmBaseInsert::OpenProprietari(const std::string& aExtraLine) {
  std::string line2 = "WHERE DATASTERGERE IS NULL";
  if (isTaur) line2 = isTaurIA ? "WHERE IDGLOBAL = :AIDGLOBAL" : "";
  // With no condition line, the extra line must not start with OR.
  std::string line3 = aExtraLine;
  // Cuts the three characters "OR " and puts WHERE in their place: "OR ID = 7" becomes "WHERE ID =
  // 7".
  if (line2.empty() && !line3.empty()) line3 = "WHERE " + line3.substr(3);
  SetSQLLines(qProprietar, {"SELECT ID, DENUMIRE, CODEXPLOATATIE ", "FROM PROPRIETARI", line2, line3, "",
                            "ORDER BY DENUMIRE"});
  // The parameter exists only in the condition chosen for this case, so it is set under the same
  // test.
  if (isTaur && isTaurIA) qProprietar.ParamByName("AIDGLOBAL").SetAsString(kGenericOwner);
  qProprietar.Open();
  const int current = cbProprietar->currentIndex() >= 0 ? cbProprietar->currentData().toInt() : -1;
  cbProprietar->clear();
  for (; !qProprietar.Eof(); qProprietar.Next())
    cbProprietar->addItem(QString::fromStdString(qProprietar.FieldByName("DENUMIRE").AsString() + " (" +
                                                 qProprietar.FieldByName("CODEXPLOATATIE").AsString() + ")"),
                          qProprietar.FieldByName("ID").AsInteger());
  // findData returns -1 for an owner that is no longer listed, which leaves the combo without a
  // selection, and Validate then refuses to save.
  cbProprietar->setCurrentIndex(cbProprietar->findData(current));
  qProprietar.Close();
}

// Loads animal aID for editing, or starts a new row when aID is not positive or no such row
// exists. A positive aTypeOf fixes the category of a new animal. The values kept in the m fields
// are the originals that Save later compares with the posted row.
void TfrmBaseInsert::Setup(int aID, int aTypeOf) {
  fFilling = true;
  fID = aID;
  if (aID >= 0) {
    // Whether the animal has a TAURI row must be known before OpenProprietari, because isTaur and
    // isTaurIA decide which owners are listed.
    qTaur.Close();
    ibtrMain.StartTransaction();
    qTaur.ParamByName("AIDANIMAL").SetAsInteger(aID);
    qTaur.Open();
    isTaur = !qTaur.IsEmpty();
    isTaurIA = isTaur && qTaur.FieldByName("TYPEOF").AsInteger() == 0;
    qTaur.Close();
  }
  pRegistru->setVisible(animal_options::IsShowDetaliiExploatareOnAnimal());
  TComboItems types(cbTypeOf);
  FillComboTypeOfAnimal(types);
  cbTypeOf->setCurrentIndex(-1);
  RestartTransaction(ibtrMain);
  // The read transaction may already be open from an earlier call, so it is started only when
  // needed.
  if (!ibtrRead.InTransaction()) ibtrRead.StartTransaction();
  OpenProprietari("");
  qMain.Close();
  qMain.ParamByName("AID").SetAsInteger(aID);
  qMain.Open();
  // Only role 1 gets the button that unlocks the category of an existing animal.
  sbChangeType->setVisible(Session().IDRole() == 1);
  if (aID > 0 && !qMain.IsEmpty()) {
    mCodAnimal = qMain.FieldByName("COD_ANIMAL").AsString();
    mMatricol = qMain.FieldByName("MATRICOL").AsString();
    mNumarRU = qMain.FieldByName("NUMAR").AsString();
    mLot = qMain.FieldByName("LOT").AsString();
    mNume = qMain.FieldByName("NUME").AsString();
    mIDGlobalMama = qMain.FieldByName("IDGLOBAL_MAMA").AsString();
    mIDGlobalTata = qMain.FieldByName("IDGLOBAL_TATA").AsString();
    mTypeOf = qMain.FieldByName("TYPEOF").AsInteger();
    mIDProprietar = qMain.FieldByName("IDPROPRIETAR").AsInteger();
    mIsIntarcat = qMain.FieldByName("IS_INTARCAT").AsInteger();
    mIsReforma = qMain.FieldByName("ISREFORMA").AsInteger();
    mDataNasterii = qMain.FieldByName("DATANASTERII").IsNull() ? 0 : qMain.FieldByName("DATANASTERII").AsDateTime();
    // Categories count from 1 and combo rows from 0, so TYPEOF 4 selects row 3. BeforePost adds
    // the 1 back.
    cbTypeOf->setCurrentIndex(mTypeOf - 1);
    cbTypeOf->setEnabled(false);
    ckIntarcat->setChecked(mIsIntarcat == 1);
    ckReforma->setChecked(mIsReforma == 1);
    qMain.Edit();
    cbProprietar->setCurrentIndex(cbProprietar->findData(mIDProprietar));
    // The animal's owner can be missing from the list, for example because its DATASTERGERE is
    // filled. The list is then read again with that owner added; otherwise the combo would stay
    // empty and the animal could not be saved.
    if (cbProprietar->currentIndex() < 0) {
      OpenProprietari("OR ID = " + std::to_string(mIDProprietar));
      cbProprietar->setCurrentIndex(cbProprietar->findData(mIDProprietar));
    }
  } else {
    if (aTypeOf > 0) {
      cbTypeOf->setCurrentIndex(aTypeOf - 1);
      cbTypeOf->setEnabled(false);
    }
    qMain.Insert();
    // With no category chosen the index is -1 and TYPEOF starts as 0; Validate refuses to save
    // until a category is selected.
    qMain.FieldByName("TYPEOF").SetAsInteger(cbTypeOf->currentIndex() + 1);
    // Parents are linked through IDGLOBAL and not through ID, so a new animal needs its own value
    // from the start.
    qMain.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
  }
  // From here on both branches have a pending row in qMain, which the calls below read to fill
  // combos and labels.
  FillTipIntrareIesireCombo(*cbTipIntrare, 1, qMain.FieldByName("TYPEOF_INTRARE").AsInteger());
  FillDistinctLot();
  ShowRasa();
  ShowParinti();
  OpenLoturiFurajare(qMain.FieldByName("IDLOT_FURAJARE").IsNull() ? -1
                                                                   : qMain.FieldByName("IDLOT_FURAJARE").AsInteger());
  // TypeOfChanged did nothing while the controls were being filled, so it is called once now to
  // set the weaning box and, for a new row, TYPEOF.
  fFilling = false;
  TypeOfChanged();
  if (aID > 0) CodAnimalExit();
}

// Preselects an owner; it needs the list that Setup fills. An id that is not listed leaves the
// selection unchanged.
void TfrmBaseInsert::SetIDProprietar(int aID) {
  const int index = cbProprietar->findData(aID);
  if (index >= 0) cbProprietar->setCurrentIndex(index);
}

// Offers the lots of the owner in mIDProprietar. A lot name that is not among them selects
// nothing, while the LOT field keeps its text.
void TfrmBaseInsert::FillDistinctLot() {
  TComboItems lots(cbDistinctLot);
  FillComboLoturiByProprietar(ibtrRead, mIDProprietar, lots, false);
  cbDistinctLot->setCurrentIndex(cbDistinctLot->findText(QString::fromStdString(mLot)));
}

// Reloads the feeding lots and selects aLocateID. The value -1 matches the blank row, and an id
// that is not found falls back to row 0, the same blank row.
void TfrmBaseInsert::OpenLoturiFurajare(int aLocateID) {
  qGetLoturiAnimaleFurajare.Close();
  qGetLoturiAnimaleFurajare.ParamByName("ATYPEOF").SetAsInteger(2);
  qGetLoturiAnimaleFurajare.Open();
  cbLotFurajare->clear();
  for (; !qGetLoturiAnimaleFurajare.Eof(); qGetLoturiAnimaleFurajare.Next())
    cbLotFurajare->addItem(QString::fromStdString(qGetLoturiAnimaleFurajare.FieldByName("NUME").AsString()),
                           qGetLoturiAnimaleFurajare.FieldByName("ID").AsInteger());
  qGetLoturiAnimaleFurajare.Close();
  const int index = cbLotFurajare->findData(aLocateID);
  cbLotFurajare->setCurrentIndex(index >= 0 ? index : 0);
}

// Shows each parent as "code (name)", or just the code when the name is empty. The parent is
// looked up by its IDGLOBAL; a blank value or a parent not found in ANIMALE gives an empty label.
void TfrmBaseInsert::ShowParinti() {
  auto text = [this](const std::string& aIDGlobal) -> QString {
    if (IsBlank(aIDGlobal)) return {};
    qParinte.Close();
    qParinte.ParamByName("AIDGLOBAL").SetAsString(aIDGlobal);
    qParinte.Open();
    std::string t;
    if (!qParinte.IsEmpty()) {
      const std::string nume = qParinte.FieldByName("NUME").AsString();
      t = qParinte.FieldByName("COD_ANIMAL").AsString() + (nume.empty() ? "" : " (" + nume + ")");
    }
    qParinte.Close();
    return QString::fromStdString(t);
  };
  lMama->setText(text(qMain.FieldByName("IDGLOBAL_MAMA").AsString()));
  lTata->setText(text(qMain.FieldByName("IDGLOBAL_TATA").AsString()));
}

void TfrmBaseInsert::ShowRasa() { lRasa->setText(QString::fromStdString(GetRasaAnimalString(qMain, ibtrRead))); }

// Raises the code to capitals and compares its length with the configured one. The label only
// warns: with a set length of 14, a code of 12 characters shows "12" but can still be saved.
void TfrmBaseInsert::CodAnimalExit() {
  const std::string cod = qMain.FieldByName("COD_ANIMAL").AsString();
  if (!fFilling && Upper(cod) != cod && dsMain->EnsureEditing()) qMain.FieldByName("COD_ANIMAL").SetAsString(Upper(cod));
  const int length = static_cast<int>(QString::fromStdString(cod).length());
  if (animal_options::IsAtentionareCodAnimal() && length != animal_options::CodAnimalLength()) {
    lAtentieLength->setText(QString::fromStdString(
        FormatMsg("Atentie! ati introdus %D caractere!", {std::to_string(length)})));
    lAtentieLength->show();
  } else {
    lAtentieLength->hide();
  }
}

// Offers the lots of the newly chosen owner. The LOT field itself is not touched, so a lot entered
// earlier stays until another one is picked or typed.
void TfrmBaseInsert::ProprietarChosen() {
  mIDProprietar = cbProprietar->currentIndex() >= 0 ? cbProprietar->currentData().toInt() : 0;
  TComboItems lots(cbDistinctLot);
  FillComboLoturiByProprietar(ibtrRead, mIDProprietar, lots, false);
}

void TfrmBaseInsert::TypeOfChanged() {
  if (fFilling) return;
  const int index = cbTypeOf->currentIndex();
  const TDateTime birth = qMain.Active() && !qMain.FieldByName("DATANASTERII").IsNull()
                              ? qMain.FieldByName("DATANASTERII").AsDateTime()
                              : 0;
  // The weaning box appears only for categories 2 and 4 (rows 1 and 3) with a birth date less than
  // 121 days back: at 120 days it is shown, at 121 it is hidden.
  ckIntarcat->setVisible((index == 1 || index == 3) && birth > 0 && Day(Today()) - Day(birth) < 121);
  // Only a new row follows the combo at once; for an edited one BeforePost writes the category
  // when it is saved.
  if (qMain.Active() && qMain.State() == dssInsert) qMain.FieldByName("TYPEOF").SetAsInteger(index + 1);
}

// Setup locks the category of an existing animal; this only unlocks the combo after a confirmation
// and changes no data.
void TfrmBaseInsert::ChangeTypeClick() {
  if (ShowConfirmMessage("Atentie!\r\nAceasta operatie nu este recomandata decat pentru a corecta eventualele "
                         "greseli survenite!!!\r\nDoriti sa corectati greseli?") == kMessageResultYes)
    cbTypeOf->setEnabled(true);
}

// aTypeOf is 1 for the mother and 4 for the father; any value but 1 uses the father's fields. The
// IDGLOBAL and the code are written or cleared together, so the two never describe different
// parents. Accepting the picker with a blank result removes the parent.
void TfrmBaseInsert::PickParinteClick(int aTypeOf) {
  const char* global = aTypeOf == 1 ? "IDGLOBAL_MAMA" : "IDGLOBAL_TATA";
  const char* cod = aTypeOf == 1 ? "COD_ANIMAL_MAMA" : "COD_ANIMAL_TATA";
  TfrmSelectieAnimal picker(this);
  picker.Setup(aTypeOf, qMain.FieldByName(global).AsString());
  if (RunAnimalsModal(picker) != QDialog::Accepted || !dsMain->EnsureEditing()) return;
  if (!IsBlank(picker.ResultIDGLOBAL)) {
    qMain.FieldByName(global).SetAsString(picker.ResultIDGLOBAL);
    qMain.FieldByName(cod).SetAsString(picker.ResultCODANIMAL);
  } else {
    qMain.FieldByName(global).Clear();
    qMain.FieldByName(cod).Clear();
  }
  ShowParinti();
}

void TfrmBaseInsert::PickRasaClick() {
  // The picker is given qMain itself, so the row must be editable before it opens; ShowRasa then
  // builds the label from the same row.
  if (!dsMain->EnsureEditing()) return;
  TfrmSelectieRasa picker(this);
  picker.Setup(qMain);
  if (RunAnimalsModal(picker) == QDialog::Accepted) ShowRasa();
}

// Reloads the list only when a lot was added, with the new one selected. The choice reaches
// IDLOT_FURAJARE in BeforePost.
void TfrmBaseInsert::AddLotFurajareClick() {
  int id = -1;
  if (AddLotAnimale(id, 2)) OpenLoturiFurajare(id);
}

// Returns false after a warning that puts the focus on the control to correct, and throws when the
// code belongs to another animal. It also decides, through mIDANIMAL_TAUR, whether Save stores a
// new animal or reuses an existing one, so it has to run before every Save.
bool TfrmBaseInsert::Validate() {
  // Cleared first so that a match found in an earlier attempt does not carry over after the code
  // has been changed.
  mIDANIMAL_TAUR = 0;
  // Comes before the field checks because they read qMain and not the edits.
  dsMain->UpdateRecord();
  if (!dsMain->EnsureEditing()) return false;
  // Capitals are set before the duplicate search, so "ro157" is looked up as "RO157". A field is
  // written only when its text really changes.
  for (const char* field : {"COD_ANIMAL", "MATRICOL", "NUMAR"}) {
    const std::string v = qMain.FieldByName(field).AsString();
    if (Upper(v) != v) qMain.FieldByName(field).SetAsString(Upper(v));
  }
  // Always returns false, so a check can warn, move the focus and leave in one statement.
  auto refuse = [](QWidget* aFocus, const char* aText) {
    ShowWarningMessage(aText);
    if (aFocus) aFocus->setFocus();
    return false;
  };
  if (IsBlank(qMain.FieldByName("COD_ANIMAL").AsString())) return refuse(edCodAnimal, "Introduceti Codul!");
  if (IsBlank(qMain.FieldByName("MATRICOL").AsString())) return refuse(edMatricol, "Introduceti Matricol!");
  if (qMain.FieldByName("DATANASTERII").IsNull() || qMain.FieldByName("DATANASTERII").AsDateTime() <= 0)
    return refuse(deDataNasterii, "Introduceti Data Nasterii!");
  if (cbProprietar->currentText().isEmpty()) return refuse(cbProprietar, "Selectati Proprietarul!");
  if (qMain.FieldByName("IDRASA1").AsInteger() == 0) return refuse(sbRasa, "Selectati Rasa!");
  if (cbTypeOf->currentIndex() < 0) return refuse(cbTypeOf, "Selectati categoria!");
  // Compares whole days against the server's date, so an entry dated today passes whatever its
  // time, and the clock of this computer plays no part.
  if (!qMain.FieldByName("DATA_INTRARE").IsNull() &&
      Day(qMain.FieldByName("DATA_INTRARE").AsDateTime()) > Day(dmMain->GetServerDate()))
    return refuse(deDataIntrare, "Data introdusa trebuie sa fie mai mica sau egala cu data curenta!");
  int other = 0;
  // The animal's own ID is passed so that saving it with an unchanged code is not taken for a
  // duplicate.
  if (ExistsOtherWithValue(&dmMain->trRead(), "ANIMALE", "COD_ANIMAL", qMain.FieldByName("COD_ANIMAL").AsString(),
                           qMain.FieldByName("ID").AsInteger(), other)) {
    // Only a new bull may take over an animal already registered under its code.
    if (!isTaur || fID > 0) {
      qDuplicate.Close();
      qDuplicate.ParamByName("ID").SetAsInteger(other);
      qDuplicate.Open();
      const std::string message = FormatMsg(
          "Salvare Imposibila!\r\nAcest Cod Animal exista deja la matricol %S [%S] la proprietar %S(%S)!",
          {qDuplicate.FieldByName("MATRICOL").AsString(),
           GetTypeOfAnimalString(qDuplicate.FieldByName("TYPEOF").AsInteger()),
           qDuplicate.FieldByName("DENUMIRE").AsString(), qDuplicate.FieldByName("CODEXPLOATATIE").AsString()});
      qDuplicate.Close();
      throw eNorvaBusinessException(message);
    }
    // The new bull will use this existing animal; Save then drops the typed row and works on the
    // TAURI row of that animal.
    mIDANIMAL_TAUR = other;
  }
  return CheckFormDateEdits(this);
}

// Copies into qMain the controls that are not bound to it: owner, category, both check boxes and
// feeding lot. The row must be in edit or insert state, which Save checks before the call.
void TfrmBaseInsert::BeforePost() {
  // The breed text the register, the pickers and the reports show.
  const std::string rasa = GetRasaAnimalString(qMain, ibtrRead);
  if (qMain.FieldByName("RASA_DENUMIRE").AsString() != rasa) qMain.FieldByName("RASA_DENUMIRE").SetAsString(rasa);
  qMain.FieldByName("IDPROPRIETAR").SetAsInteger(cbProprietar->currentData().toInt());
  qMain.FieldByName("TYPEOF").SetAsInteger(cbTypeOf->currentIndex() + 1);
  qMain.FieldByName("IS_INTARCAT").SetAsInteger(ckIntarcat->isChecked() ? 1 : 0);
  qMain.FieldByName("ISREFORMA").SetAsInteger(ckReforma->isChecked() ? 1 : 0);
  const int lot = cbLotFurajare->currentIndex() >= 0 ? cbLotFurajare->currentData().toInt() : -1;
  // The blank lot has ID -1 and is stored as NULL, which Setup turns back into -1 on the next
  // load.
  if (lot >= 1)
    qMain.FieldByName("IDLOT_FURAJARE").SetAsInteger(lot);
  else
    qMain.FieldByName("IDLOT_FURAJARE").Clear();
}

// Writes through ibtrMain, so a note is kept or undone together with the change it describes.
// fResultID must already hold the animal's ID.
void TfrmBaseInsert::AddNote(const std::string& aText) {
  TInfoLiberRecord note;
  ClearInfoLiberRecord(note);
  note.IDAnimal = fResultID;
  note.DataEveniment = Now();
  note.Info = aText;
  DmEvents().InsertInfoLiber(ibtrMain, note);
}

// Turns a parent's IDGLOBAL into the code shown in a note; a blank value or an animal not found
// gives an empty text, so the note shows [].
std::string TfrmBaseInsert::CodByIDGlobal(const std::string& aIDGlobal) {
  if (IsBlank(aIDGlobal)) return "";
  TAnimalRecord r;
  ClearAnimalRecord(r);
  DmLookups().GetAnimalByParam(ibtrMain, 4, r, aIDGlobal);
  return r.ID > 0 ? r.CodAnimal : "";
}

// Posts the animal, its TAURI row, the change notes and the calving data as one unit, without
// committing; the caller commits. Returns false when the unique index refuses the code and throws
// on any other error. In both cases the savepoint is rolled back and the row is put back for
// another try.
bool TfrmBaseInsert::Save() {
  // The state and values are taken before BeforePost and Post change them, since the error path
  // needs both to rebuild the pending row.
  const TIB_DatasetState stateBefore = qMain.State();
  std::vector<TVariant> valuesBefore;
  for (int i = 0; i < qMain.FieldCount(); ++i) valuesBefore.push_back(qMain.Fields()[i].AsVariant());
  const int resultBefore = fResultID;
  Exec(ibtrMain, std::string("SAVEPOINT ") + kSavepoint);
  try {
    if (stateBefore == dssEdit || stateBefore == dssInsert) {
      BeforePost();
      // For a bull whose code already exists the typed row is dropped, because posting it would
      // create a second animal with the same code.
      if (mIDANIMAL_TAUR > 0) {
        qMain.Cancel();
        fResultID = mIDANIMAL_TAUR;
      } else {
        qMain.Post();
        fResultID = qMain.FieldByName("ID").AsInteger();
      }
    }
    // The animal gets a TAURI row if it has none. An existing row is kept and its DATASTERGERE
    // cleared, which makes a bull removed earlier active again.
    if (isTaur) {
      qTaur.Close();
      qTaur.ParamByName("AIDANIMAL").SetAsInteger(fResultID);
      qTaur.Open();
      if (qTaur.IsEmpty()) {
        qTaur.Insert();
        qTaur.FieldByName("IDANIMAL").SetAsInteger(fResultID);
        qTaur.FieldByName("TYPEOF").SetAsInteger(0);
        qTaur.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
      } else {
        qTaur.Edit();
        qTaur.FieldByName("DATASTERGERE").Clear();
      }
      qTaur.Post();
    }
    // Only an animal loaded by Setup has originals to compare with. The comparison runs after
    // Post, so the notes describe the stored values, and a note that fails also undoes the change.
    if (fID > 0) {
      auto s = [this](const char* f) { return qMain.FieldByName(f).AsString(); };
      if (s("COD_ANIMAL") != mCodAnimal)
        AddNote(FormatMsg("Modificat Cod Animal din [%S] in [%S]", {mCodAnimal, s("COD_ANIMAL")}));
      if (s("MATRICOL") != mMatricol)
        AddNote(FormatMsg("Modificat Matricol din [%S] in [%S]", {mMatricol, s("MATRICOL")}));
      if (s("NUMAR") != mNumarRU) AddNote(FormatMsg("Modificat Cod Ferma din [%S] in [%S]", {mNumarRU, s("NUMAR")}));
      if (s("LOT") != mLot) AddNote(FormatMsg("Modificat Lot din [%S] in [%S]", {mLot, s("LOT")}));
      const TDateTime birth =
          qMain.FieldByName("DATANASTERII").IsNull() ? 0 : qMain.FieldByName("DATANASTERII").AsDateTime();
      // Compared by day, so a difference only in the time of day leaves no note; a missing date
      // counts as 0 and appears as an empty text.
      if (Day(birth) != Day(mDataNasterii))
        AddNote(FormatMsg("Modificat Data Nasterii din [%S] in [%S]",
                          {mDataNasterii > 0 ? DateToStr(mDataNasterii) : "", birth > 0 ? DateToStr(birth) : ""}));
      if (s("NUME") != mNume) AddNote(FormatMsg("Modificat Nume din [%S] in [%S]", {mNume, s("NUME")}));
      const int owner = qMain.FieldByName("IDPROPRIETAR").AsInteger();
      if (owner != mIDProprietar) {
        TProprietarRecord oldOwner, newOwner;
        DmLookups().GetProprietarByID(ibtrMain, mIDProprietar, oldOwner);
        DmLookups().GetProprietarByID(ibtrMain, owner, newOwner);
        AddNote(FormatMsg("Transferat animalul de la Proprietarul [%S(%S)] la [%S(%S)]",
                          {oldOwner.Denumire, oldOwner.CodExploatatie, newOwner.Denumire, newOwner.CodExploatatie}));
      }
      if (s("IDGLOBAL_MAMA") != mIDGlobalMama)
        AddNote(FormatMsg("Modificat Mama din [%S] in [%S]",
                          {CodByIDGlobal(mIDGlobalMama), CodByIDGlobal(s("IDGLOBAL_MAMA"))}));
      if (s("IDGLOBAL_TATA") != mIDGlobalTata)
        AddNote(FormatMsg("Modificat Tata din [%S] in [%S]",
                          {CodByIDGlobal(mIDGlobalTata), CodByIDGlobal(s("IDGLOBAL_TATA"))}));
      const int typeOf = qMain.FieldByName("TYPEOF").AsInteger();
      if (typeOf != mTypeOf)
        AddNote(FormatMsg("Modificat Tipul de Animal din [%S] in [%S]",
                          {GetTypeOfAnimalString(mTypeOf), GetTypeOfAnimalString(typeOf)}));
      const int intarcat = qMain.FieldByName("IS_INTARCAT").AsInteger();
      if (intarcat != mIsIntarcat) AddNote(intarcat == 1 ? "Intarcat vitel." : "Sters Intarcare vitel.");
      // The calving data is given this animal's matricol, code and sex, so it is updated when one
      // of these may have changed, and also when the weaning mark did.
      if (s("COD_ANIMAL") != mCodAnimal || s("MATRICOL") != mMatricol || typeOf != mTypeOf ||
          intarcat != mIsIntarcat)
        DmEvents().UpdateFatare(ibtrMain, fResultID, s("MATRICOL"), s("COD_ANIMAL"), GetSexByTypeOf(typeOf));
    }
    Exec(ibtrMain, std::string("RELEASE SAVEPOINT ") + kSavepoint);
    return true;
  } catch (const std::exception& e) {
    // Nothing of this save stays; the row is pending again with what was typed.
    try {
      // The rollback comes before qMain is reopened or refreshed, so that the dataset reads the
      // row as it was before this attempt.
      Exec(ibtrMain, std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint);
      fResultID = resultBefore;
      qTaur.Close();
      if (qMain.State() == dssEdit || qMain.State() == dssInsert) qMain.Cancel();
      // After Post the dataset may have left insert state, so it is reopened and a new row
      // started; an edited row is read again and put back in edit state.
      if (stateBefore == dssInsert) {
        qMain.Close();
        qMain.Open();
        qMain.Insert();
      } else if (stateBefore == dssEdit) {
        qMain.Refresh();
        qMain.Edit();
      }
      // Copies the typed values back, including ID and IDGLOBAL, so a retry keeps the same
      // identity. Calculated fields are skipped because they take no value of their own.
      for (int i = 0; i < qMain.FieldCount() && i < static_cast<int>(valuesBefore.size()); ++i)
        if (!qMain.Fields()[i].Calculated()) qMain.Fields()[i].SetAsVariant(valuesBefore[static_cast<std::size_t>(i)]);
    } catch (const std::exception&) {
    }
    const std::string message = e.what();
    // The database's own text is the only sign used to tell a duplicate from other errors. It can
    // still occur after Validate, for example when another user stores the same code in between.
    if (message.find("attempt to store duplicate value (visible to active transactions) in unique index") !=
        std::string::npos) {
      ShowWarningMessage(
          "Salvare imposibila. Campul Cod contine o valoare deja introdusa la un alt animal.\r\n\r\n\r\n\r\nmesajul "
          "original intors de server:\r\n" +
          message);
      return false;
    }
    if (auto* m = ShellServices().messages) m->WriteErrorLogFile(message);
    // The inner handler has ended by now, so this rethrows the original error and not one raised
    // while restoring the row.
    throw;
  }
}

// Drops only the pending row and always returns true; ending the transaction is left to the
// caller.
bool TfrmBaseInsert::Cancel() {
  if (qMain.Active() && (qMain.State() == dssEdit || qMain.State() == dssInsert)) qMain.Cancel();
  return true;
}

// Save leaves its work uncommitted, so the commit must come before accept. After a refusal or an
// error the dialog stays open with what was typed.
void TfrmBaseInsert::SalvareClick() {
  try {
    if (!Validate() || !Save()) return;
    ibtrMain.CommitRetaining();
    accept();
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

void TfrmBaseInsert::AbandonClick() {
  Cancel();
  // Ends the transaction Setup opened, so nothing written through it remains once the dialog is
  // given up.
  if (ibtrMain.InTransaction()) ibtrMain.Rollback();
  reject();
}

// accept also ends here, so a successful save announces the change to the other animal windows
// before the dialog closes; a cancelled dialog announces nothing.
void TfrmBaseInsert::done(int aResult) {
  if (aResult == QDialog::Accepted) NotifyAnimalsChanged();
  QDialog::done(aResult);
}

}  // namespace bovaris
