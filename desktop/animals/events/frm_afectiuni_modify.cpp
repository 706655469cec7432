/*
 * Holds the dialogs for an animal's affliction entries, given treatments and planned boosters.
 * Each opens its lists in ibtLocal, then its row in qLocal, and on saving copies the combo choices
 * into that row before SavePosted. A combo shows a list query by position, so its index and the
 * query's current record must be kept in step. The two treatment dialogs share a base with the
 * item search, where fFilling silences handlers while code, not the user, changes the controls.
 * Saving a given treatment can also write a stock exit and boosters.
 */
#include "desktop/animals/events/frm_afectiuni_modify.h"
#include "core/database/name_matching.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>

#include "core/database/uni_dac_components.h"
#include "core/text/core_functions.h"
#include "core/text/universal_formats.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/captions.h"
#include "desktop/animals/events/afectiuni_tree.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/stocks/stock_exits.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {

constexpr const char* kNuEsteSelectataAfectiune = "Nu este selectata o Afectiune valida!";
constexpr const char* kNuEsteSelectatTratament = "Nu este selectat nici un Tratament/Medicament valid!";

// Gives the query the transaction's own connection when it has one, so both work on the same
// database link.
void Attach(TIB_Query& aQuery, TIB_Transaction& aTransaction) {
  if (auto* connection = static_cast<TIB_Connection*>(aTransaction.Connection()))
    aQuery.SetIB_Connection(connection);
  aQuery.SetIB_Transaction(&aTransaction);
}

// Adds the text that the lookup combos display, built from two columns: COD "A1" and DENUMIRE
// "Mastita" give "(A1) Mastita". The query must therefore select both COD and DENUMIRE.
void AddFullName(TIB_Query& aQuery) {
  aQuery.AddCalculatedField("FULLNAME", ftString, 100);
  aQuery.OnCalcFields = [](TNativeDataSet& d) {
    d.FieldByName("FULLNAME")
        .SetAsString(
            FormatMsg("(%S) %S", {d.FieldByName("COD").AsString(), d.FieldByName("DENUMIRE").AsString()}));
  };
}

// The list's query needs AddFullName, since FULLNAME is a calculated field and not a column. The
// combo belongs to aParent.
TIB_NorvaLookupCombo* NewLookup(QWidget* aParent, TDataSource* aList, const char* aName) {
  auto* combo = new TIB_NorvaLookupCombo(aParent);
  combo->setObjectName(QString::fromUtf8(aName));
  combo->SetDataSource(aList);
  combo->SetDisplayField("FULLNAME");
  combo->setMinimumWidth(280);
  return combo;
}

// The combo shows the list's current row (none for an empty list).
void ShowListRow(TIB_NorvaLookupCombo* aCombo, TIB_Query& aList) {
  aCombo->SetDisplayField("FULLNAME");
  // RecNo counts from 1 and the combo from 0, so record 3 is shown at index 2.
  aCombo->setCurrentIndex(aList.Active() && !aList.IsEmpty() ? aList.RecNo() - 1 : -1);
}

// The ID of the row the combo shows; 0 when it shows none.
int ChosenID(TIB_NorvaLookupCombo* aCombo, TIB_Query& aList) {
  const int index = aCombo->currentIndex();
  if (index < 0 || !aList.Active() || aList.IsEmpty()) return 0;
  // Moves the list to the chosen row as a side effect. Callers may then read other columns of that
  // row, as the price lookup in TratamentScrolled does.
  if (aList.RecNo() != index + 1) aList.SetRecNo(index + 1);
  return aList.FieldByName("ID").AsInteger();
}

bool Editing(TIB_Query& aRow) {
  return aRow.Active() && (aRow.State() == dssEdit || aRow.State() == dssInsert);
}

// On success the list stands on the found row, ready for ShowListRow. An ID of 0 or less, the mark
// of an empty reference, is refused without a search.
bool LocateID(TIB_Query& aList, int aID) {
  return aID > 0 && aList.Active() && aList.Locate("ID", TVariant(aID), 0);
}

// Begins with AND, so it has to follow a WHERE line. The parameter FILTRU exists only when the
// filter is not empty, which is why BindFilter tests the same condition and must get the same
// text.
std::string FilterLine(const std::string& aFilter) {
  return aFilter.empty() ? ""
                         : "AND " + SqlFoldedUpper("DENUMIRE") + " LIKE " + SqlFoldedUpperParam("FILTRU") +
                               " ESCAPE '\\'";
}

void BindFilter(TIB_Query& aQuery, const std::string& aFilter) {
  // The typed text is escaped before the outer percent signs are added, so those two stay
  // wildcards. Typing "mast" looks for "%mast%", a match anywhere in the name.
  if (!aFilter.empty()) aQuery.ParamByName("FILTRU").SetAsString("%" + EscapeLike(aFilter) + "%");
}

std::string Trimmed(const QLineEdit* aEdit) { return Trim(aEdit->text().toStdString()); }

// Cuts off the time so that dates compare by day. A null date gives 0, which Validate takes as no
// date entered.
TDateTime DayOf(TIB_Column& aField) { return aField.IsNull() ? 0 : std::floor(aField.AsDateTime()); }

QLabel* Caption(const char* aText, QWidget* aParent) { return new QLabel(QString::fromUtf8(aText), aParent); }

}  // namespace

// Shared by the affliction and the booster dialog. Entries with a deletion date are left out, and
// the highest RANK comes first. The parameter is bound after the SQL is set and before the list is
// opened.
void OpenAfectiuniList(TIB_Query& aList, const std::string& aFilter) {
  aList.Close();
  SetSQLLines(aList, {"SELECT * FROM AFECTIUNI", "WHERE DATASTERGERE IS NULL", FilterLine(aFilter),
                      "ORDER BY RANK DESC"});
  BindFilter(aList, aFilter);
  aList.Open();
}

// ---- affliction -------------------------------------------------------------

TfrmAnimalAfectiuniModify::TfrmAnimalAfectiuniModify(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  setObjectName(QStringLiteral("frmAnimalAfectiuniModify"));
  pTop->hide();
  btnClear->hide();
  fOperatorField.clear();
  fDateField = "DATAEVENT";
  Attach(qGetAfectiuni, ibtLocal);
  Attach(qAfectiune, ibtLocal);
  AddFullName(qGetAfectiuni);
  // SetIDPARENT reads the parent entry with this: its date and affliction ID from AA, the name
  // from A. The left join still returns the entry when its affliction row is missing.
  qAfectiune.SQL().SetText(
      "SELECT AA.*, A.* FROM ANIMALE_AFECTIUNI AA\nLEFT JOIN AFECTIUNI A ON A.ID = AA.IDAFECTIUNE\nWHERE "
      "AA.ID = :ID");
  dsAfectiuni = new TDataSource(&qGetAfectiuni, this);
  dsAfectiuni->SetReadOnly(true);

  // Panel for choosing an affliction, used by an entry without a parent. SetIDPARENT shows either
  // this one or pAfectiuneParent, never both.
  pAfectiune = new QWidget(pClient);
  pAfectiune->setObjectName(QStringLiteral("pAfectiune"));
  auto* f = new QFormLayout(pAfectiune);
  f->setContentsMargins(0, 0, 0, 0);
  auto* filter = new QHBoxLayout();
  edFiltrare = new QLineEdit(pAfectiune);
  edFiltrare->setObjectName(QStringLiteral("edFiltrare"));
  btnFiltrare = new QPushButton(QStringLiteral("Filtrare"), pAfectiune);
  btnFiltrare->setObjectName(QStringLiteral("btnFiltrare"));
  filter->addWidget(edFiltrare, 1);
  filter->addWidget(btnFiltrare);
  f->addRow(Caption("Filtrare", pAfectiune), filter);
  iblcAfectiune = NewLookup(pAfectiune, dsAfectiuni, "iblcAfectiune");
  f->addRow(Caption("Afectiunne", pAfectiune), iblcAfectiune);
  lSimbol = new QLabel(pAfectiune);
  lSimbol->setObjectName(QStringLiteral("lSimbol"));
  f->addRow(Caption("Abreviere", pAfectiune), lSimbol);
  ClientForm()->addRow(pAfectiune);

  // Takes the place of the chooser for an entry under another one, where the affliction is fixed
  // by the parent and shown as text.
  pAfectiuneParent = new QWidget(pClient);
  pAfectiuneParent->setObjectName(QStringLiteral("pAfectiuneParent"));
  auto* p = new QHBoxLayout(pAfectiuneParent);
  p->setContentsMargins(0, 0, 0, 0);
  lParent = new QLabel(pAfectiuneParent);
  lParent->setObjectName(QStringLiteral("lParent"));
  QFont bold = lParent->font();
  bold.setBold(true);
  lParent->setFont(bold);
  p->addWidget(lParent);
  pAfectiuneParent->hide();
  ClientForm()->addRow(pAfectiuneParent);

  deDataEvent = new TIB_norvaDateEdit(pClient);
  deDataEvent->setObjectName(QStringLiteral("deDataEvent"));
  deDataEvent->SetDataSource(dsLocal);
  deDataEvent->SetDataField("DATAEVENT");
  fDateEdit = deDataEvent;
  ClientForm()->addRow(Caption("Data Eveniment", pClient), deDataEvent);
  mObservatii = new TDBMemo(pClient);
  mObservatii->setObjectName(QStringLiteral("mObservatii"));
  mObservatii->SetDataSource(dsLocal);
  mObservatii->SetDataField("OTHER_INFO");
  mObservatii->setMinimumHeight(80);
  ClientForm()->addRow(Caption("Observatii", pClient), mObservatii);

  // The error is shown here because an exception must not leave a slot and pass through Qt's event
  // loop.
  connect(btnFiltrare, &QPushButton::clicked, this, [this] {
    try {
      FiltrareClick();
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  });
  connect(edFiltrare, &QLineEdit::returnPressed, btnFiltrare, &QPushButton::click);
  // A changed choice is a change of the row (an edit with only it is saved).
  connect(iblcAfectiune, &QComboBox::activated, this, [this] {
    // The activated signal comes only from a choice by the user, so ShowListRow does not change
    // the row through this handler. With a parent the affliction is not the combo's to set.
    if (fIDPARENT <= 0 && Editing(qLocal) && SelectedAfectiune() > 0)
      qLocal.FieldByName("IDAFECTIUNE").SetAsInteger(SelectedAfectiune());
  });
  connect(dsAfectiuni, &TDataSource::recordChanged, this, [this] {
    // Follows the current record of the list, and is emptied when a filter finds nothing.
    lSimbol->setText(qGetAfectiuni.Active() && !qGetAfectiuni.IsEmpty()
                         ? QString::fromStdString(qGetAfectiuni.FieldByName("SIMBOL").AsString())
                         : QString());
  });
}

TfrmAnimalAfectiuniModify::~TfrmAnimalAfectiuniModify() {
  qAfectiune.Close();
  qGetAfectiuni.Close();
}

// Switches between an independent entry and one under aIDParent. For the latter it loads what the
// other methods need from the parent: the affliction ID for FillOwnDefaults and Validate, and the
// date for Validate. Values of 0 or less mean no parent and are stored as 0.
void TfrmAnimalAfectiuniModify::SetIDPARENT(int aIDParent) {
  fIDPARENT = aIDParent;
  if (aIDParent <= 0) {
    fIDPARENT = 0;
    pAfectiune->show();
    pAfectiuneParent->hide();
    return;
  }
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  qAfectiune.Close();
  qAfectiune.ParamByName("ID").SetAsInteger(aIDParent);
  qAfectiune.Open();
  const TDateTime data = DayOf(qAfectiune.FieldByName("DATAEVENT"));
  lParent->setText(QString::fromStdString(
      FormatMsg("In %S, %S", {FormatDate_DDMMYYYY(data), qAfectiune.FieldByName("DENUMIRE").AsString()})));
  // In this dialog fIDAA is the ID of the affliction itself, while in the treatment dialog it is
  // the ID of the animal's affliction entry.
  fIDAA = qAfectiune.FieldByName("IDAFECTIUNE").AsInteger();
  fDataEventMaster = data;
  qAfectiune.Close();
  pAfectiune->hide();
  pAfectiuneParent->show();
}

// The affliction list and the parent's data are loaded before the row is opened, because
// FillOwnDefaults takes its values from them. In an edit, the combo, kind and parent are then set
// from the stored row.
void TfrmAnimalAfectiuniModify::Setup(int aTypeOf, int aID) {
  TfrmMasterEventModify::Setup(aTypeOf, aID);
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  OpenAfectiuniList(qGetAfectiuni, "");
  ShowListRow(iblcAfectiune, qGetAfectiuni);
  if (fIDPARENT > 0) SetIDPARENT(fIDPARENT);
  OpenEventRow(aTypeOf, aID, "SELECT * FROM ANIMALE_AFECTIUNI\nWHERE ID = :ID", "ID",
               "ID=ANIMALE_AFECTIUNI_GEN");
  if (aTypeOf == dssEdit) {
    if (LocateID(qGetAfectiuni, qLocal.FieldByName("IDAFECTIUNE").AsInteger()))
      ShowListRow(iblcAfectiune, qGetAfectiuni);
    // A kind the caller has already set is kept; 0 means not set, and the row's own kind is used.
    // Validate and the window title depend on it.
    if (fTYPEOF == 0) fTYPEOF = qLocal.FieldByName("TYPEOF").AsInteger();
    // The stored parent decides which panel is shown, whatever was set before Setup.
    SetIDPARENT(qLocal.FieldByName("IDPARENT").AsInteger());
  }
  iblcAfectiune->setPalette(mObservatii->palette());
  SetCaptionByKind();
}

void TfrmAnimalAfectiuniModify::FillOwnDefaults() {
  qLocal.FieldByName("TYPEOF").SetAsInteger(fTYPEOF);
  // An entry under a parent takes over the parent's affliction, so a treatment or control date
  // names the same one as the entry it hangs under.
  if (fIDPARENT > 0) {
    qLocal.FieldByName("IDPARENT").SetAsInteger(fIDPARENT);
    qLocal.FieldByName("IDAFECTIUNE").SetAsInteger(fIDAA);
  }
}

// Picks the title by kind and by whether the row is new or edited. With another kind or state the
// title stays as it was.
void TfrmAnimalAfectiuniModify::SetCaptionByKind() {
  struct TKindCaption {
    int kind;
    const TTranslatedText* insert;
    const TTranslatedText* edit;
  };
  // Holds pointers to the texts, not translated strings. The table is built once, but the
  // translation is looked up at each call, so a change of language takes effect.
  static const TKindCaption kCaptions[] = {{21, &txtAdaugaAfectiuneNoua, &txtModificaAfectiune},
                                           {22, &txtAdaugaDataTratament, &txtModificaDataTratament},
                                           {25, &txtAdaugaDataControl, &txtModificaDataControl},
                                           {26, &txtAdaugaRapel, &txtModificaRapel}};
  for (const TKindCaption& c : kCaptions)
    if (c.kind == fTYPEOF) {
      if (fInternalState == dssInsert) setWindowTitle(QString::fromStdString(GetTranslatedText(*c.insert)));
      if (fInternalState == dssEdit) setWindowTitle(QString::fromStdString(GetTranslatedText(*c.edit)));
    }
}

void TfrmAnimalAfectiuniModify::SetInterfaceByLanguage() {
  TfrmMasterEventModify::SetInterfaceByLanguage();
  TranslateWindowCaptions(this);
  // Set after the general translation, so that the title for the kind is the one that remains.
  SetCaptionByKind();
}

// Refilling moves the choice to the list's current row, or to none when nothing matches. The
// combo's activated signal is not sent here, so the row gets the new choice in Save.
void TfrmAnimalAfectiuniModify::FiltrareClick() {
  OpenAfectiuniList(qGetAfectiuni, Trimmed(edFiltrare));
  ShowListRow(iblcAfectiune, qGetAfectiuni);
}

int TfrmAnimalAfectiuniModify::SelectedAfectiune() { return ChosenID(iblcAfectiune, qGetAfectiuni); }

// Shows a message, puts the focus on the field concerned and returns false at the first rule not
// met. An identical entry raises an exception instead. The base's CheckDates comes last, when the
// date is known to be present.
bool TfrmAnimalAfectiuniModify::Validate() {
  // The affliction of the entry: the chosen one, or the parent's.
  const int afectiune = fIDPARENT > 0 ? fIDAA : SelectedAfectiune();
  if (afectiune <= 0) {
    ShowWarningMessage(kNuEsteSelectataAfectiune);
    iblcAfectiune->setFocus();
    return false;
  }
  const TDateTime data = DayOf(qLocal.FieldByName("DATAEVENT"));
  if (data == 0) {
    ShowWarningMessage("Introduceti Data Evenimentului!");
    deDataEvent->setFocus();
    return false;
  }
  const TDateTime today = std::floor(Today());
  // An affliction (21) or a treatment date (22) records something that has happened, so today is
  // the latest day allowed.
  if ((fTYPEOF == 21 || fTYPEOF == 22) && data > today) {
    ShowWarningMessage("Data introdusa trebuie sa fie mai mica sau egala cu data curenta!");
    deDataEvent->setFocus();
    return false;
  }
  // The remaining kinds, such as a control date (25), are planned, so today is the earliest day
  // allowed. Today itself passes both tests.
  if (fTYPEOF != 21 && fTYPEOF != 22 && data < today) {
    ShowWarningMessage("Data introdusa trebuie sa fie mai mare sau egala cu data curenta!");
    deDataEvent->setFocus();
    return false;
  }
  // The parent already stands for its own day, so an entry under it needs a different one.
  if (fIDPARENT > 0 && data == fDataEventMaster) {
    ShowWarningMessage("Exista deja o afectiune identica in data selectata!");
    deDataEvent->setFocus();
    return false;
  }
  // Compares with rows seen by the read transaction. The row's own ID is excluded, so saving an
  // edit without changes does not collide with itself.
  if (ExistAfectiuneIdentica(&dmMain->trRead(), qLocal.FieldByName("IDANIMAL").AsInteger(), afectiune, data,
                             fTYPEOF, qLocal.FieldByName("ID").AsInteger()))
    throw eNorvaBusinessException(
        "Salvare Imposibila!\r\nExista deja o afectiune identica in data selectata!");
  return CheckDates();
}

bool TfrmAnimalAfectiuniModify::Save() {
  if (fInternalState != dssInsert && fInternalState != dssEdit) return false;
  // Written again here because a filter may have changed the choice without the activated signal.
  // With a parent, IDAFECTIUNE stays as FillOwnDefaults or the stored row gave it.
  if (fIDPARENT <= 0) qLocal.FieldByName("IDAFECTIUNE").SetAsInteger(SelectedAfectiune());
  return SavePosted();
}

// ---- treatment list ----------------------------------------------------------

const QStringList& TfrmAfectiuniTratamentBase::ModuriAdministrare() {
  // These texts are stored in MODADMINISTRARE and found again by PositionOnRow through an exact
  // text search. Changing the wording of one would leave saved rows with that mode unmatched. The
  // first text is the default for a new row.
  static const QStringList modes = {QStringLiteral("Intravenos"),    QStringLiteral("Intrauterin"),
                                    QStringLiteral("Intramuscular"), QStringLiteral("Subcutanat"),
                                    QStringLiteral("Per os"),        QStringLiteral("Intraperitoneal"),
                                    QStringLiteral("Intravaginal"),  QStringLiteral("Intramamar")};
  return modes;
}

// Prepares only the item list; the controls are added by BuildItemControls, so that a derived
// dialog can put its own rows above them.
TfrmAfectiuniTratamentBase::TfrmAfectiuniTratamentBase(QWidget* aParent) : TfrmMasterEventModify(aParent) {
  pTop->hide();
  btnClear->hide();
  fOperatorField.clear();
  Attach(qGetTratamente, ibtLocal);
  AddFullName(qGetTratamente);
  dsTratamente = new TDataSource(&qGetTratamente, this);
  dsTratamente->SetReadOnly(true);
}

// Must be called once from the derived constructor, before code that uses the item controls. It
// adds the search, the item combo and the dose fields at the form's current end and connects them.
void TfrmAfectiuniTratamentBase::BuildItemControls() {
  auto* box = new QWidget(pClient);
  auto* rg = new QHBoxLayout(box);
  rg->setContentsMargins(0, 0, 0, 0);
  rgCautare = new QButtonGroup(this);
  rbTratamente = new QRadioButton(QStringLiteral("Tratamente"), box);
  rbTratamente->setObjectName(QStringLiteral("rbTratamente"));
  rbMedicamente = new QRadioButton(QStringLiteral("Medicamente"), box);
  rbMedicamente->setObjectName(QStringLiteral("rbMedicamente"));
  // The numbers 0 for treatments and 1 for medicines are the values that TypeOfSearch returns and
  // the list query receives.
  rgCautare->addButton(rbTratamente, 0);
  rgCautare->addButton(rbMedicamente, 1);
  rbTratamente->setChecked(true);
  rg->addWidget(rbTratamente);
  rg->addWidget(rbMedicamente);
  rg->addStretch();
  ClientForm()->addRow(Caption("  Cautare Tratament in  ", pClient), box);

  auto* filter = new QHBoxLayout();
  edFiltrareTratament = new QLineEdit(pClient);
  edFiltrareTratament->setObjectName(QStringLiteral("edFiltrareTratament"));
  btnFiltrareTratament = new QPushButton(QStringLiteral("Filtrare"), pClient);
  btnFiltrareTratament->setObjectName(QStringLiteral("btnFiltrareTratament"));
  filter->addWidget(edFiltrareTratament, 1);
  filter->addWidget(btnFiltrareTratament);
  ClientForm()->addRow(Caption("Filtrare", pClient), filter);
  iblcTratament = NewLookup(pClient, dsTratamente, "iblcTratament");
  ClientForm()->addRow(Caption("Tratament", pClient), iblcTratament);
  auto* info = new QHBoxLayout();
  lSimbolTratament = new QLabel(pClient);
  lSimbolTratament->setObjectName(QStringLiteral("lSimbolTratament"));
  info->addWidget(lSimbolTratament, 1);
  // This caption and those for quantity, mode and percent are kept as members, because
  // UpdateVisibleControls and UpdateSolutie hide them together with their fields.
  lUMCaption = Caption("UM", pClient);
  lUM = new QLabel(pClient);
  lUM->setObjectName(QStringLiteral("lUM"));
  info->addWidget(lUMCaption);
  info->addWidget(lUM);
  ClientForm()->addRow(Caption("Simbol", pClient), info);

  lCantitate = Caption("Cantitate", pClient);
  edCantitate = new TDBEdit(pClient);
  edCantitate->setObjectName(QStringLiteral("edCantitate"));
  edCantitate->SetDataSource(dsLocal);
  edCantitate->SetDataField("CANTITATE");
  ClientForm()->addRow(lCantitate, edCantitate);
  lModAdministrare = Caption("Mod Administrare", pClient);
  cbModAdministrare = new QComboBox(pClient);
  cbModAdministrare->setObjectName(QStringLiteral("cbModAdministrare"));
  cbModAdministrare->addItems(ModuriAdministrare());
  // Filling a combo box selects its first item. Going back to -1 records that no mode is chosen
  // yet, the case in which UpdateVisibleControls supplies the first one.
  cbModAdministrare->setCurrentIndex(-1);
  ClientForm()->addRow(lModAdministrare, cbModAdministrare);
  lProcentSolutie = Caption("Procent Solutie", pClient);
  auto* procent = new QHBoxLayout();
  edProcentSolutie = new TDBEdit(pClient);
  edProcentSolutie->setObjectName(QStringLiteral("edProcentSolutie"));
  edProcentSolutie->SetDataSource(dsLocal);
  edProcentSolutie->SetDataField("PROCENTSOLUTIE");
  lProcent = Caption("%", pClient);
  procent->addWidget(edProcentSolutie, 1);
  procent->addWidget(lProcent);
  ClientForm()->addRow(lProcentSolutie, procent);

  connect(btnFiltrareTratament, &QPushButton::clicked, this, [this] {
    try {
      FiltrareClick();
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  });
  connect(edFiltrareTratament, &QLineEdit::returnPressed, btnFiltrareTratament, &QPushButton::click);
  connect(rgCautare, &QButtonGroup::idClicked, this, [this] {
    // Lets code switch the search kind without starting a query of its own.
    if (fFilling) return;
    try {
      FiltrareClick();
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  });
  connect(dsTratamente, &TDataSource::recordChanged, this, [this] {
    const bool row = qGetTratamente.Active() && !qGetTratamente.IsEmpty();
    lSimbolTratament->setText(row ? QString::fromStdString(qGetTratamente.FieldByName("SIMBOL").AsString())
                                  : QString());
    lUM->setText(row ? QString::fromStdString(qGetTratamente.FieldByName("UNITATE").AsString()) : QString());
    // Refilling moves through records that nobody chose. The symbol and unit may follow them, but
    // the item logic waits until FiltrareClick calls it once at the end.
    if (!fFilling) TratamentScrolled();
  });
  connect(cbModAdministrare, &QComboBox::currentIndexChanged, this, [this] {
    // This signal also comes when code sets the index, so fFilling is needed to keep such a change
    // out of the row.
    if (fFilling || !qLocal.Active() || (qLocal.State() != dssEdit && qLocal.State() != dssInsert)) return;
    // isHidden tells whether the combo itself was hidden. isVisible would also be false while the
    // dialog is not yet on screen, and a mode set during Setup would be lost.
    if (!cbModAdministrare->isHidden())
      qLocal.FieldByName("MODADMINISTRARE").SetAsString(cbModAdministrare->currentText().toStdString());
  });
}

TfrmAfectiuniTratamentBase::~TfrmAfectiuniTratamentBase() {
  // An empty section name means that RestorePlacement was not called, so there is no place to save
  // to.
  if (!fPlacementSection.empty()) SaveWindowPlacement(*this, fPlacementSection);
  qGetTratamente.Close();
}

// Remembers the section so that closing the dialog writes to the same one it was read from. The
// derived constructors call it after their controls are built.
void TfrmAfectiuniTratamentBase::RestorePlacement(const std::string& aSection) {
  fPlacementSection = aSection;
  RestoreWindowPlacement(*this, aSection);
}

void TfrmAfectiuniTratamentBase::done(int aResult) {
  // Saved before the base closes the dialog, while the window still has the position and size the
  // user gave it.
  if (!fPlacementSection.empty()) SaveWindowPlacement(*this, fPlacementSection);
  TfrmMasterEventModify::done(aResult);
}

int TfrmAfectiuniTratamentBase::TypeOfSearch() const { return rbMedicamente->isChecked() ? 1 : 0; }

// Changes the button but does not reload the list; the caller has to run FiltrareClick afterwards,
// as PositionOnRow does.
void TfrmAfectiuniTratamentBase::SetTypeOfSearch(int aTypeOf) {
  fFilling = true;
  (aTypeOf == 1 ? rbMedicamente : rbTratamente)->setChecked(true);
  fFilling = false;
}

// Rebuilds the item list for the chosen kind and the typed filter, shows its current row and then
// updates what depends on the item. Handlers are muted during the rebuild, so they do not react to
// a list that is closed or half set up.
void TfrmAfectiuniTratamentBase::FiltrareClick() {
  const std::string filter = Trimmed(edFiltrareTratament);
  fFilling = true;
  try {
    qGetTratamente.Close();
    // The row's own item is added only to the list of its kind: a medicine with ID 7 must not
    // bring treatment 7 into the other list.
    const bool keepOwn = fOwnItemID > 0 && fOwnItemKind == TypeOfSearch();
    // Brings back the row's own item when it has been marked deleted, so an old entry can still
    // show it. UNION ALL requires the same eight columns in the same order as the main select,
    // hence the typed nulls and the 0 for a treatment. The typed filter applies to the main select
    // and not to this part.
    const char* ownItem =
        TypeOfSearch() == 1
            ? "UNION ALL SELECT M.ID, M.DENUMIRE, M.COD, M.SIMBOL, U.UNITATE, M.REACTII_ADVERSE, M.PRETVANZARE, "
              "COALESCE(M.ISSOLUTIE, 0) FROM MEDICAMENTE M LEFT JOIN UNITATIMASURA U ON U.ID = M.IDUM "
              "WHERE M.ID = :AOWNID AND M.DATASTERGERE IS NOT NULL"
            : "UNION ALL SELECT T.ID, T.DENUMIRE, T.COD, T.SIMBOL, CAST(NULL AS VARCHAR(20)), "
              "CAST(NULL AS BLOB SUB_TYPE TEXT), T.PRETVANZARE, 0 FROM TRATAMENTE T "
              "WHERE T.ID = :AOWNID AND T.DATASTERGERE IS NOT NULL";
    // ORDER BY uses the column number because it sorts the whole union; 2 is DENUMIRE.
    SetSQLLines(qGetTratamente,
                {"SELECT ID, DENUMIRE, COD, SIMBOL, UNITATE, REACTII_ADVERSE, PRETVANZARE, ISSOLUTIE",
                 "FROM GETTRATAMENTEBYAFECTIUNE(:AIDAFECTIUNE, :TYPEOFSEARCH) GT",
                 filter.empty() ? ""
                                : "WHERE " + SqlFoldedUpper("DENUMIRE") + " LIKE " +
                                      SqlFoldedUpperParam("FILTRU") + " ESCAPE '\\'",
                 keepOwn ? ownItem : "", "ORDER BY 2 DESC"});
    // Sent as null, so the affliction in the dialog plays no part in this search.
    qGetTratamente.ParamByName("AIDAFECTIUNE").Clear();
    qGetTratamente.ParamByName("TYPEOFSEARCH").SetAsInteger(TypeOfSearch());
    // The parameter is present in the SQL only when the own-item part was added.
    if (keepOwn) qGetTratamente.ParamByName("AOWNID").SetAsInteger(fOwnItemID);
    BindFilter(qGetTratamente, filter);
    qGetTratamente.Open();
    ShowListRow(iblcTratament, qGetTratamente);
  } catch (...) {
    // Without this reset a failed query would leave the handlers silent for as long as the dialog
    // is open.
    fFilling = false;
    throw;
  }
  fFilling = false;
  // Called directly to make up for the record changes ignored during the refill.
  TratamentScrolled();
  UpdateVisibleControls();
}

int TfrmAfectiuniTratamentBase::SelectedTratament() { return ChosenID(iblcTratament, qGetTratamente); }

// Unit, mode and quantity make sense for a medicine only and are hidden for a treatment.
// UpdateSolutie comes last because it looks at whether the mode combo is hidden.
void TfrmAfectiuniTratamentBase::UpdateVisibleControls() {
  const bool medicine = TypeOfSearch() == 1;
  for (QWidget* w : {static_cast<QWidget*>(lUMCaption), static_cast<QWidget*>(lUM),
                     static_cast<QWidget*>(lModAdministrare), static_cast<QWidget*>(cbModAdministrare),
                     static_cast<QWidget*>(lCantitate), static_cast<QWidget*>(edCantitate)})
    w->setVisible(medicine);
  // A mode that is already shown stays. With none, the first is chosen and written to the row, so
  // the row agrees with what the user sees.
  if (medicine && cbModAdministrare->currentIndex() < 0) {
    cbModAdministrare->setCurrentIndex(0);
    if (qLocal.Active() && (qLocal.State() == dssEdit || qLocal.State() == dssInsert))
      qLocal.FieldByName("MODADMINISTRARE").SetAsString(cbModAdministrare->currentText().toStdString());
  }
  UpdateSolutie();
}

// The percentage is shown for a medicine whose ISSOLUTIE is 1. The value is read from the list's
// current record, so the list must stand on the item shown in the combo.
void TfrmAfectiuniTratamentBase::UpdateSolutie() {
  const bool solutie = !cbModAdministrare->isHidden() && qGetTratamente.Active() &&
                       !qGetTratamente.IsEmpty() && iblcTratament->currentIndex() >= 0 &&
                       qGetTratamente.FieldByName("ISSOLUTIE").AsInteger() == 1;
  lProcentSolutie->setVisible(solutie);
  edProcentSolutie->setVisible(solutie);
  lProcent->setVisible(solutie);
}

// Brings the controls to the item stored in the row: first its mode, then its kind, then the list
// and the position in it. Needs qLocal open on the row and is used by both treatment dialogs in an
// edit.
void TfrmAfectiuniTratamentBase::PositionOnRow() {
  const int idMedicament = qLocal.FieldByName("IDMEDICAMENT").AsInteger();
  const int idTratament = qLocal.FieldByName("IDTRATAMENT").AsInteger();
  // The medicine decides the kind when it is present. IDMEDICAMENT 12 gives kind 1 and ID 12; with
  // no medicine and IDTRATAMENT 5 the result is kind 0 and ID 5.
  const int kind = idMedicament > 0 ? 1 : 0;
  const int id = idMedicament > 0 ? idMedicament : idTratament;
  // Set before FiltrareClick, which uses them to include an item that has since been marked
  // deleted.
  fOwnItemID = id;
  fOwnItemKind = kind;
  // The row's own mode is shown (and so not replaced by the first one).
  const QString mode = QString::fromStdString(qLocal.FieldByName("MODADMINISTRARE").AsString());
  // Keeps the handler from writing the mode back while the row is being shown. A text not in the
  // list gives index -1.
  fFilling = true;
  cbModAdministrare->setCurrentIndex(cbModAdministrare->findText(mode));
  fFilling = false;
  SetTypeOfSearch(kind);
  FiltrareClick();
  if (id <= 0) return;
  // The item may be hidden by the typed filter, so the search is repeated once with the filter
  // cleared.
  if (!LocateID(qGetTratamente, id)) {
    edFiltrareTratament->clear();
    FiltrareClick();
  }
  // An item no longer offered shows as none.
  if (LocateID(qGetTratamente, id))
    ShowListRow(iblcTratament, qGetTratamente);
  else
    iblcTratament->setCurrentIndex(-1);
  // Repeated because the position in the list has changed since FiltrareClick, and the percent
  // fields depend on the current item.
  UpdateVisibleControls();
}

// Keeps the rule that a row holds either a treatment or a medicine: the ID of the other kind is
// set to null, not 0. A treatment has no mode of administration, so that is cleared as well.
void TfrmAfectiuniTratamentBase::WriteChosenItem() {
  const int id = SelectedTratament();
  if (TypeOfSearch() == 0) {
    qLocal.FieldByName("IDTRATAMENT").SetAsInteger(id);
    qLocal.FieldByName("IDMEDICAMENT").Clear();
    qLocal.FieldByName("MODADMINISTRARE").Clear();
  } else {
    qLocal.FieldByName("IDMEDICAMENT").SetAsInteger(id);
    qLocal.FieldByName("IDTRATAMENT").Clear();
  }
}

// ---- treatment given ----------------------------------------------------------

TfrmAnimalAfectiuniTM_Modify::TfrmAnimalAfectiuniTM_Modify(QWidget* aParent)
    : TfrmAfectiuniTratamentBase(aParent) {
  setObjectName(QStringLiteral("frmAnimalAfectiuniTM_Modify"));
  // Called first, so the booster line and its note come below the item controls.
  BuildItemControls();
  ckAdaugaRapel = new QCheckBox(QStringLiteral("Adauga Rapel"), pClient);
  ckAdaugaRapel->setObjectName(QStringLiteral("ckAdaugaRapel"));
  auto* rapel = new QHBoxLayout();
  seRepetari = new QSpinBox(pClient);
  seRepetari->setObjectName(QStringLiteral("seRepetari"));
  seInterval = new QSpinBox(pClient);
  seInterval->setObjectName(QStringLiteral("seInterval"));
  // The range is wider than what is accepted, so that Validate can refuse a value with a message
  // that gives the limit. Both boxes stay disabled until the check box is ticked.
  for (QSpinBox* s : {seRepetari, seInterval}) {
    s->setRange(0, 9999);
    s->setValue(1);
    s->setEnabled(false);
  }
  rapel->addWidget(seRepetari);
  rapel->addWidget(Caption("repetari la un interval de ", pClient));
  rapel->addWidget(seInterval);
  rapel->addWidget(Caption("zile", pClient));
  rapel->addStretch();
  ClientForm()->addRow(ckAdaugaRapel, rapel);
  auto* note =
      Caption("rapelurile se adauga cu afectiunea aferenta la datele stabilite de interval", pClient);
  note->setWordWrap(true);
  ClientForm()->addRow(note);
  connect(ckAdaugaRapel, &QCheckBox::toggled, this, [this](bool aChecked) {
    seRepetari->setEnabled(aChecked);
    seInterval->setEnabled(aChecked);
  });
  RestorePlacement("TfrmAnimalAfectiuniTM_Modify");
  Attach(qRapel, ibtLocal);
  Attach(qGetInfo, ibtLocal);
  // Finds a booster already planned for the same animal, affliction, day and item. One of the two
  // item parameters is null, and in SQL a comparison with null is not true, so the OR matches on
  // the other one.
  qRapel.SQL().SetText(
      "SELECT * FROM ANIMALE_AFECTIUNI_TODO\nWHERE IDANIMAL = :AIDANIMAL\nAND IDAFECTIUNE = :AIDAFECTIUNE\n"
      "AND DATAEVENT = :ADATAEVENT\nAND ((IDTRATAMENT = :AIDTRATAMENT) OR (IDMEDICAMENT = :AIDMEDICAMENT))");
  qGetInfo.SQL().SetText("SELECT * FROM ANIMALE_AFECTIUNI \nWHERE ID = :ID");
}

TfrmAnimalAfectiuniTM_Modify::~TfrmAnimalAfectiuniTM_Modify() {
  qRapel.Close();
  qGetInfo.Close();
}

// The item list is filled before the row is opened, since FillOwnDefaults takes the price from the
// item shown. In an edit the entry and the animal come from the row itself, and SaveRapeluri uses
// both.
void TfrmAnimalAfectiuniTM_Modify::Setup(int aTypeOf, int aID) {
  TfrmAfectiuniTratamentBase::Setup(aTypeOf, aID);
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  FiltrareClick();
  seRepetari->setEnabled(ckAdaugaRapel->isChecked());
  seInterval->setEnabled(ckAdaugaRapel->isChecked());
  OpenEventRow(aTypeOf, aID, "SELECT * FROM ANIMALE_AFECTIUNI_TMED WHERE ID = :ID", "ID",
               "ID=ANIMALE_AFECTIUNI_TMED_GEN");
  if (aTypeOf == dssEdit) {
    fIDAA = qLocal.FieldByName("IDAA").AsInteger();
    fIDAnimal = qLocal.FieldByName("IDANIMAL").AsInteger();
    PositionOnRow();
    // A saved treatment keeps its treatment or medicine.
    iblcTratament->setEnabled(false);
    rbTratamente->setEnabled(false);
    rbMedicamente->setEnabled(false);
  }
  iblcTratament->setPalette(edCantitate->palette());
}

void TfrmAnimalAfectiuniTM_Modify::FillOwnDefaults() {
  qLocal.FieldByName("IDAA").SetAsInteger(fIDAA);
  // The 0 is a starting value; TratamentScrolled below replaces it with the price of the item
  // shown, if there is one.
  qLocal.FieldByName("PRETVANZARE").SetAsFloat(0);
  qLocal.FieldByName("CANTITATE").SetAsFloat(1);
  fFilling = true;
  cbModAdministrare->setCurrentIndex(0);
  fFilling = false;
  TratamentScrolled();
  UpdateVisibleControls();
  // Written for a treatment too; WriteChosenItem clears it again on saving if the item is not a
  // medicine.
  qLocal.FieldByName("MODADMINISTRARE").SetAsString(cbModAdministrare->currentText().toStdString());
}

// Copies the list price when the shown item differs from the one in the row. If the row holds
// treatment 7 and the combo shows 7, the price stays; with 9 it is taken from the list.
void TfrmAnimalAfectiuniTM_Modify::TratamentScrolled() {
  if (qLocal.Active() && (qLocal.State() == dssEdit || qLocal.State() == dssInsert)) {
    // Must run before the price is read, because it puts the list on the chosen item.
    const int id = SelectedTratament();
    const char* field = TypeOfSearch() == 0 ? "IDTRATAMENT" : "IDMEDICAMENT";
    if (id > 0 && qLocal.FieldByName(field).AsInteger() != id)
      qLocal.FieldByName("PRETVANZARE").SetAsFloat(qGetTratamente.FieldByName("PRETVANZARE").AsFloat());
  }
  UpdateSolutie();
}

bool TfrmAnimalAfectiuniTM_Modify::Validate() {
  if (SelectedTratament() <= 0) {
    ShowWarningMessage(kNuEsteSelectatTratament);
    iblcTratament->setFocus();
    return false;
  }
  if (ckAdaugaRapel->isChecked()) {
    struct TRule {
      QSpinBox* edit;
      bool refused;
      const char* message;
    };
    // The rules are tested in order and the first one broken is reported, with the focus on its
    // box. Accepted are 1 to 10 repetitions at intervals of 1 to 366 days; both ends are allowed.
    const TRule rules[] = {
        {seRepetari, seRepetari->value() < 1, "Numarul de repetari rapel trebuie sa fie minim 1!"},
        {seRepetari, seRepetari->value() > 10, "Numarul de repetari rapel nu poate depasi 10!"},
        {seInterval, seInterval->value() < 1, "Intervalul de rapel trebuie sa fie de minim 1 zi!"},
        {seInterval, seInterval->value() > 366, "Intervalul de rapel nu poate depasi 366 zile!"}};
    for (const TRule& r : rules)
      if (r.refused) {
        ShowWarningMessage(r.message);
        r.edit->setFocus();
        return false;
      }
  }
  return true;
}

bool TfrmAnimalAfectiuniTM_Modify::Save() {
  if (fInternalState != dssInsert && fInternalState != dssEdit) return false;
  // The item controls are disabled in an edit, so the stored treatment or medicine is left as it
  // is.
  if (fInternalState == dssInsert) WriteChosenItem();
  // Nothing is committed before the stock exit and the boosters are written.
  return SavePosted([this] {
    const int idMedicament = qLocal.FieldByName("IDMEDICAMENT").AsInteger();
    // A treatment takes nothing from stock, so the exit is written for a medicine only, and then
    // only with option 10052 on. It refers to the saved row through fResultID.
    if (idMedicament > 0 && CurrentOptions()->Bool(10052, true))
      dmMain->StockExits().InsertUpdateIesireItemMedicamente(ibtLocal, fResultID);
    if (ckAdaugaRapel->isChecked()) SaveRapeluri();
  });
}

// Writes one booster row per date from RapelDates, with the item and dose of the treatment in
// qLocal. The work is done in ibtLocal, together with the treatment. A booster that already exists
// for a date is updated, so ticking the box again does not plan it twice.
void TfrmAnimalAfectiuniTM_Modify::SaveRapeluri() {
  qGetInfo.Close();
  qGetInfo.ParamByName("ID").SetAsInteger(fIDAA);
  qGetInfo.Open();
  // Without the entry there is no date to count from and no affliction to plan for, so the save is
  // stopped by an exception.
  if (qGetInfo.IsEmpty()) throw eNorvaBusinessException(kNuEsteSelectataAfectiune);
  // The interval runs from the date of the affliction entry, not from today or from the moment of
  // saving.
  const TDateTime dataAfectiune = qGetInfo.FieldByName("DATAEVENT").AsDateTime();
  const int idAfectiune = qGetInfo.FieldByName("IDAFECTIUNE").AsInteger();
  qGetInfo.Close();
  TIB_Column& tratament = qLocal.FieldByName("IDTRATAMENT");
  TIB_Column& medicament = qLocal.FieldByName("IDMEDICAMENT");
  for (const TDateTime data : RapelDates(dataAfectiune, seRepetari->value(), seInterval->value())) {
    qRapel.Close();
    qRapel.ParamByName("AIDANIMAL").SetAsInteger(fIDAnimal);
    qRapel.ParamByName("AIDAFECTIUNE").SetAsInteger(idAfectiune);
    qRapel.ParamByName("ADATAEVENT").SetAsDateTime(data);
    // Passed as a variant so that a null ID stays null; as an integer it could turn into 0 and no
    // longer mean an absent item.
    qRapel.ParamByName("AIDTRATAMENT").SetAsVariant(tratament.AsVariant());
    qRapel.ParamByName("AIDMEDICAMENT").SetAsVariant(medicament.AsVariant());
    qRapel.Open();
    qRapel.GeneratorLinks().Clear();
    qRapel.GeneratorLinks().Add("ID=ANIMALE_AFECTIUNI_TODO_GEN");
    if (qRapel.IsEmpty()) {
      qRapel.Insert();
      // Given once, at the insert; an updated booster keeps the IDGLOBAL it has.
      qRapel.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
      qRapel.FieldByName("ISDIRTY").SetAsInteger(1);
    } else {
      qRapel.Edit();
    }
    qRapel.FieldByName("IDANIMAL").SetAsInteger(fIDAnimal);
    qRapel.FieldByName("IDAFECTIUNE").SetAsInteger(idAfectiune);
    qRapel.FieldByName("IDTRATAMENT").SetAsVariant(tratament.AsVariant());
    qRapel.FieldByName("IDMEDICAMENT").SetAsVariant(medicament.AsVariant());
    qRapel.FieldByName("DATAEVENT").SetAsDateTime(data);
    qRapel.FieldByName("OTHER_INFO").SetAsString("");
    // Quantity, mode and percentage are copied as variants too, so a dose field left empty stays
    // empty in the booster.
    qRapel.FieldByName("CANTITATE").SetAsVariant(qLocal.FieldByName("CANTITATE").AsVariant());
    qRapel.FieldByName("MODADMINISTRARE").SetAsVariant(qLocal.FieldByName("MODADMINISTRARE").AsVariant());
    qRapel.FieldByName("PROCENTSOLUTIE").SetAsVariant(qLocal.FieldByName("PROCENTSOLUTIE").AsVariant());
    qRapel.Post();
  }
  qRapel.Close();
}

// ---- planned booster ----------------------------------------------------------

TfrmAATODO_Modify::TfrmAATODO_Modify(QWidget* aParent) : TfrmAfectiuniTratamentBase(aParent) {
  setObjectName(QStringLiteral("frmAATODO_Modify"));
  Attach(qGetAfectiuni, ibtLocal);
  AddFullName(qGetAfectiuni);
  dsAfectiuni = new TDataSource(&qGetAfectiuni, this);
  dsAfectiuni->SetReadOnly(true);
  auto* filter = new QHBoxLayout();
  edFiltrareAfectiune = new QLineEdit(pClient);
  edFiltrareAfectiune->setObjectName(QStringLiteral("edFiltrareAfectiune"));
  btnFiltrareAfectiune = new QPushButton(QStringLiteral("Filtrare"), pClient);
  btnFiltrareAfectiune->setObjectName(QStringLiteral("btnFiltrareAfectiune"));
  filter->addWidget(edFiltrareAfectiune, 1);
  filter->addWidget(btnFiltrareAfectiune);
  ClientForm()->addRow(Caption("Filtrare", pClient), filter);
  iblcAfectiune = NewLookup(pClient, dsAfectiuni, "iblcAfectiune");
  ClientForm()->addRow(Caption("Afectiunne", pClient), iblcAfectiune);
  deDataEvent = new TIB_norvaDateEdit(pClient);
  deDataEvent->setObjectName(QStringLiteral("deDataEvent"));
  deDataEvent->SetDataSource(dsLocal);
  deDataEvent->SetDataField("DATAEVENT");
  ClientForm()->addRow(Caption("Data Evenimentului", pClient), deDataEvent);
  // Placed here so that the item controls appear below the affliction and the date.
  BuildItemControls();
  // A changed choice is a change of the row (an edit with only it is saved).
  connect(iblcAfectiune, &QComboBox::activated, this, [this] {
    if (Editing(qLocal) && SelectedAfectiune() > 0)
      qLocal.FieldByName("IDAFECTIUNE").SetAsInteger(SelectedAfectiune());
  });
  connect(iblcTratament, &QComboBox::activated, this, [this] {
    // The whole item is written, not just one ID, so changing from a treatment to a medicine also
    // clears the old reference.
    if (Editing(qLocal) && SelectedTratament() > 0) WriteChosenItem();
  });
  RestorePlacement("TfrmAATODO_Modify");
  connect(btnFiltrareAfectiune, &QPushButton::clicked, this, [this] {
    try {
      // Filters the affliction list only; the item search has its own filter field and button.
      OpenAfectiuniList(qGetAfectiuni, Trimmed(edFiltrareAfectiune));
      ShowListRow(iblcAfectiune, qGetAfectiuni);
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  });
}

TfrmAATODO_Modify::~TfrmAATODO_Modify() { qGetAfectiuni.Close(); }

// Both lists are opened before the row. In an edit the affliction is located directly in the full
// list, while the item goes through PositionOnRow, which may also have to switch the kind of
// search.
void TfrmAATODO_Modify::Setup(int aTypeOf, int aID) {
  TfrmAfectiuniTratamentBase::Setup(aTypeOf, aID);
  if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
  OpenAfectiuniList(qGetAfectiuni, "");
  ShowListRow(iblcAfectiune, qGetAfectiuni);
  FiltrareClick();
  OpenEventRow(aTypeOf, aID, "SELECT * FROM ANIMALE_AFECTIUNI_TODO WHERE ID = :ID", "ID",
               "ID=ANIMALE_AFECTIUNI_TODO_GEN");
  if (aTypeOf == dssEdit) {
    fIDAnimal = qLocal.FieldByName("IDANIMAL").AsInteger();
    if (LocateID(qGetAfectiuni, qLocal.FieldByName("IDAFECTIUNE").AsInteger()))
      ShowListRow(iblcAfectiune, qGetAfectiuni);
    PositionOnRow();
  }
  iblcTratament->setPalette(edCantitate->palette());
  iblcAfectiune->setPalette(edCantitate->palette());
}

void TfrmAATODO_Modify::FillOwnDefaults() {
  qLocal.FieldByName("CANTITATE").SetAsFloat(1);
  // The default mode is set without the handler, since the last line writes it to the row once the
  // item and the visible fields are settled.
  fFilling = true;
  cbModAdministrare->setCurrentIndex(0);
  fFilling = false;
  TratamentScrolled();
  UpdateVisibleControls();
  qLocal.FieldByName("MODADMINISTRARE").SetAsString(cbModAdministrare->currentText().toStdString());
}

int TfrmAATODO_Modify::SelectedAfectiune() { return ChosenID(iblcAfectiune, qGetAfectiuni); }

// Both choices are required, and the affliction is checked first because it stands higher in the
// form.
bool TfrmAATODO_Modify::Validate() {
  if (SelectedAfectiune() <= 0) {
    ShowWarningMessage(kNuEsteSelectataAfectiune);
    iblcAfectiune->setFocus();
    return false;
  }
  if (SelectedTratament() <= 0) {
    ShowWarningMessage(kNuEsteSelectatTratament);
    iblcTratament->setFocus();
    return false;
  }
  return true;
}

bool TfrmAATODO_Modify::Save() {
  if (fInternalState != dssInsert && fInternalState != dssEdit) return false;
  // Written for an edit as well as a new row, because in this dialog the item can still be changed
  // after saving. The affliction follows for the same reason: a filter may have moved either
  // choice without a signal.
  WriteChosenItem();
  qLocal.FieldByName("IDAFECTIUNE").SetAsInteger(SelectedAfectiune());
  return SavePosted();
}

}  // namespace bovaris
