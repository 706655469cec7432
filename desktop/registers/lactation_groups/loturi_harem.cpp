/*
 * Shows the harem groups beside the movements of the selected one, and lets the user add, edit,
 * deactivate, delete or reactivate a group. The window turns its radio buttons into a filter
 * number for the data module, whose two queries share one read-only transaction that a full reload
 * ends before reopening them. A change of the current group arrives through the main data source,
 * which rereads the movements if they belong to another group and refills the labels. The edit
 * dialog works on one row in its own transaction; once it is accepted, the window reloads and
 * looks for that row again.
 */
#include "desktop/registers/lactation_groups/loturi_harem.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "core/text/core_functions.h"
#include "core/text/universal_formats.h"
#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/lookups/dm_lookups.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/registers/lactation_groups/groups_common.h"
#include "desktop/registers/lactation_groups/lot_harem_checks.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/exchange/utilities.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

namespace {

// The constructor reads the saved filter and the destructor writes it under this same key, so a
// change here drops the choice users have stored.
QString FilterKey() {
  return SettingsGroupOf(SetFormStorageInstanceSection("", "Loturi Harem")) + QStringLiteral("/rgSelectie");
}

void StyleGrid(TDBGrid* aGrid) {
  SetupReadOnlyGridView(aGrid);
  aGrid->View()->horizontalHeader()->setStretchLastSection(true);
  aGrid->View()->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: rgb(166, 202, 240); padding-left: 2px; }"));
}

}  // namespace

// The count comes from GetLotHaremDependences; sbtnStergeClick shows this text and stops, whether
// the group was to be deactivated or deleted.
std::string LotHaremInLucruMessage(int aCount) {
  return "Acest lot contine " + std::to_string(aCount) +
         " miscari de animale in lucru!\r\nFinalizati sau stergeti miscarile in lucru si apoi repetati "
         "operatia!";
}

// The dialog's variant, for an edit that would move a group with open movements to another bull.
std::string LotHaremTaurInLucruMessage(int aCount) {
  return "Acest lot contine " + std::to_string(aCount) +
         " miscari de animale in lucru pe taurul selectat anterior!\r\nFinalizati sau stergeti miscarile in "
         "lucru si apoi repetati operatia!";
}

// Counts calendar days, not 24-hour spans: both ends are floored before the subtraction, so
// 45000.9 to 45001.1 gives 1. With aEndNull the interval runs to aToday and aEnd is ignored. The
// same day gives 0, and an end before the begin gives a negative number.
int DaysInterval(TDateTime aBegin, bool aEndNull, TDateTime aEnd, TDateTime aToday) {
  const TDateTime end = aEndNull ? aToday : aEnd;
  return static_cast<int>(std::floor(end) - std::floor(aBegin));
}

// The result is appended to a WHERE clause that already holds a condition, which is why it starts
// with AND and why an empty string still leaves valid SQL. The numbers are those of FilterActiv;
// anything but 1 or 2 selects all groups.
std::string LoturiHaremFilterLine(int aFilterActiv) {
  switch (aFilterActiv) {
    case 1:
      return "AND LH.DATASTERGERE IS NULL";
    case 2:
      return "AND LH.DATASTERGERE IS NOT NULL";
    default:
      return "";
  }
}

// ---- TdmLoturiHarem -----------------------------------------------------------

TdmLoturiHarem::TdmLoturiHarem() : trRead(&dmMain->dbSource()) {
  // Read committed matters because OpenRefreshMiscari reruns its query without ending the
  // transaction, and must still see what other transactions have committed meanwhile.
  trRead.SetIsolation(tiCommitted);
  trRead.SetReadOnly(true);
  for (TIB_Query* q : {&qMain, &qGetMiscariHarem}) {
    q->SetIB_Connection(&dmMain->dbSource());
    q->SetIB_Transaction(&trRead);
  }
  // Holds an image code, not data: 101 for a group without a deletion date, 102 for one with it.
  // The window maps the same two codes to coloured discs, so both places must change together.
  qMain.AddCalculatedField("TYPEVAL", ftInteger, 0);
  qMain.OnCalcFields = [](TNativeDataSet& aRow) {
    aRow.FieldByName("TYPEVAL").SetAsInteger(aRow.FieldByName("DATASTERGERE").IsNull() ? 101 : 102);
  };
  // The left joins keep movements that have no mating; their mating columns are then null. The
  // procedure takes the movement's own ID, so it has to come after MISCARI_HAREM in the join
  // order. The newest start date comes first.
  qGetMiscariHarem.SQL().SetText(
      "SELECT MH.*, A.NUME, A.MATRICOL, A.COD_ANIMAL, M.DATAMONTEI, M.CONFIRMARE_GESTATIE, M.OBS_INFO, "
      "M.NUMARMONTA\r\n"
      "FROM MISCARI_HAREM MH\r\n"
      "JOIN ANIMALE A ON A.ID = MH.IDANIMAL\r\n"
      "LEFT JOIN GETMONTABYMISCAREHAREM(MH.ID) GM ON GM.IDMISCARE = MH.ID\r\n"
      "LEFT JOIN MONTE M ON M.ID = GM.IDMONTA\r\n"
      "WHERE MH.IDLOT_HAREM = :AIDLOT\r\n"
      "ORDER BY MH.DATA_INCEPUT DESC, MH.DATA_SFARSIT DESC");
  qGetMiscariHarem.AddCalculatedField("DAYSINTERVAL", ftInteger, 0);
  // Uses fToday, which OpenRefreshMiscari sets before it opens the query. A movement with no end
  // date that began 10 days before fToday shows 10.
  qGetMiscariHarem.OnCalcFields = [this](TNativeDataSet& aRow) {
    const bool open = aRow.FieldByName("DATA_SFARSIT").IsNull();
    aRow.FieldByName("DAYSINTERVAL")
        .SetAsInteger(DaysInterval(aRow.FieldByName("DATA_INCEPUT").AsDateTime(), open,
                                   open ? 0 : aRow.FieldByName("DATA_SFARSIT").AsDateTime(), fToday));
  };
}

TdmLoturiHarem::~TdmLoturiHarem() {
  // Both queries read through trRead, so they are closed before it is committed.
  qGetMiscariHarem.Close();
  qMain.Close();
  if (trRead.Active()) trRead.Commit();
}

// Both queries close first because they share the transaction that is committed next. The SQL is
// rebuilt each time, since the filter is part of its text and not a parameter. The movements are
// read last, once the current group is settled.
void TdmLoturiHarem::OpenRefresh(int aFilterActiv, int aLocateID) {
  qGetMiscariHarem.Close();
  qMain.Close();
  if (trRead.Active()) trRead.Commit();
  qMain.SQL().SetText(
      "SELECT LH.ID, LH.NUME, A.NUME AS NUME_TAUR, A.MATRICOL, A.COD_ANIMAL, LH.DATASTERGERE\r\n"
      "FROM LOTURI_HAREM LH\r\n"
      "JOIN TAURI T ON T.ID = LH.IDTAUR\r\n"
      "JOIN ANIMALE A ON A.ID = T.IDANIMAL\r\n"
      "WHERE LH.ID IS NOT NULL\r\n" +
      LoturiHaremFilterLine(aFilterActiv) + "\r\nORDER BY LH.NUME");
  qMain.Open();
  // The result is not checked, as the wanted group may be outside the filter: one just deactivated
  // is missing from the list of active groups.
  if (aLocateID > 0) qMain.Locate("ID", TVariant(aLocateID), {});
  OpenRefreshMiscari();
}

// The day comes from the database server, so open movements are counted alike on every
// workstation. It is fetched before the query opens because the calculated day count needs it.
void TdmLoturiHarem::OpenRefreshMiscari() {
  qGetMiscariHarem.Close();
  fToday = std::floor(dmMain->GetServerDate());
  // With no current group this passes -1, the value GetID returns for a closed or empty list.
  qGetMiscariHarem.ParamByName("AIDLOT").SetAsInteger(GetID());
  qGetMiscariHarem.Open();
}

// Callers treat any result of 0 or below as no group selected, so -1 covers a closed list, an
// empty one and a position past the end.
int TdmLoturiHarem::GetID() {
  if (!qMain.Active() || qMain.Eof()) return -1;
  return qMain.FieldByName("ID").AsInteger();
}

// False also means that there is no current row, so a caller that takes false for inactive has to
// check GetID first, as sbtnStergeClick does.
bool TdmLoturiHarem::IsActiv() {
  return qMain.Active() && !qMain.Eof() && qMain.FieldByName("DATASTERGERE").IsNull();
}

// Names what the delete action would do to the current group. An open but empty list gives
// "Stergere", because IsActiv is false there.
std::string TdmLoturiHarem::GetStergereCaption() {
  if (!qMain.Active()) return "";
  return IsActiv() ? "Inactivare" : "Stergere";
}

// ---- TfrmLoturiHaremModify ----------------------------------------------------

TfrmLoturiHaremModify::TfrmLoturiHaremModify(QWidget* aParent) : TfrmCustomModifyBovaris(aParent) {
  setObjectName(QStringLiteral("frmLoturiHaremModify"));
  qTaur.SetIB_Connection(&dmMain->dbSource());
  qTaur.SetIB_Transaction(&ibtLocal);
  qTaur.AddCalculatedField("FULLCOD", ftString, 120);
  // A row with an ID below 1 takes its text from the options, or stays blank when no options are
  // loaded; a real bull gets its text from the three identifying columns.
  qTaur.OnCalcFields = [](TNativeDataSet& aRow) {
    std::string text;
    if (aRow.FieldByName("ID").AsInteger() < 1) {
      const auto options = CurrentOptions();
      text = options ? options->Text(10007) : std::string();
    } else {
      text = GetFullCodTaur(aRow, "MATRICOL", "NUME", "COD_ANIMAL");
    }
    aRow.FieldByName("FULLCOD").SetAsString(text);
  };
  dsTaur = new TDataSource(&qTaur, this);
  cbTaur = new TIB_NorvaLookupCombo(pClient);
  cbTaur->setObjectName(QStringLiteral("cbTaur"));
  cbTaur->SetDataSource(dsTaur);
  cbTaur->SetDisplayField("FULLCOD");
  cbTaur->KeyField = "ID";
  // The combo works with two sources: its rows come from qTaur, while the ID of the chosen row is
  // written to IDTAUR of the group being edited in qLocal.
  cbTaur->SetKeySource(dsLocal);
  cbTaur->SetKeyDataField("IDTAUR");
  cbTaur->SearchStringField = "NUME";
  cbTaur->SearchIntegerField = "COD_ANIMAL";
  cbTaur->MasterDataset = &qLocal;
  cbTaur->view()->setMinimumWidth(320);
  cbTaur->setMinimumWidth(240);
  edNume = new TDBEdit(pClient);
  edNume->setObjectName(QStringLiteral("edNume"));
  edNume->SetDataSource(dsLocal);
  edNume->SetDataField("NUME");
  ClientForm()->addRow(QStringLiteral("Taur"), cbTaur);
  ClientForm()->addRow(QStringLiteral("Denumire Lot"), edNume);
  cbTaur->setPalette(edNume->palette());
  setWindowTitle(QStringLiteral("Loturi Harem"));
  resize(400, 160);
}

// The bull list reads through ibtLocal, so it is closed before any member is destroyed.
TfrmLoturiHaremModify::~TfrmLoturiHaremModify() { qTaur.Close(); }

// The base Setup runs first because fID and fInternalState are used below. The bull list is opened
// before the group row, so the combo has its entries when IDTAUR arrives.
void TfrmLoturiHaremModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  setWindowTitle(QStringLiteral("Loturi Harem"));
  RestartTransaction(ibtLocal);
  qTaur.Close();
  qTaur.SQL().SetText(
      "SELECT ID, NUME, MATRICOL, COD_ANIMAL, OTHER_INFO, ORDERINDEX, STOC, TAUR_TYPEOF\r\n"
      "FROM GETTAURI(0) GT\r\n"
      "WHERE ID > 0 AND TAUR_TYPEOF = 1\r\n" +
      GetOrderByTauri("GT", true));
  qTaur.Open();
  // The list's columns exist only once it is open.
  cbTaur->SetDataSource(dsTaur);
  cbTaur->SetDisplayField("FULLCOD");
  qLocal.Close();
  qLocal.SQL().SetText("SELECT * FROM LOTURI_HAREM WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fID);
  qLocal.Open();
  // An edit whose row can no longer be found falls through to the other branch and becomes an
  // insert.
  if (fInternalState == dssEdit && !qLocal.Eof()) {
    qLocal.Edit();
    // Validate compares against this to see whether the bull was changed; -1 marks a new group.
    oldIDTAUR = qLocal.FieldByName("IDTAUR").AsInteger();
  } else {
    fInternalState = dssInsert;
    oldIDTAUR = -1;
    // The generator link is set before Insert so that the new row can take its ID from it.
    qLocal.GeneratorLinks().SetText("ID=LOTURI_HAREM_GEN");
    qLocal.Insert();
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
  }
  cbTaur->setFocus();
}

// Stops at the first failed check, shows one message and puts the focus on the control to correct.
// The checks on the row's own values come before those that query the database.
bool TfrmLoturiHaremModify::Validate() {
  const TIB_Column& taur = qLocal.FieldByName("IDTAUR");
  // The visible text is tested as well as the field, so an emptied combo is refused even while
  // IDTAUR still holds a bull.
  if (cbTaur->currentText().trimmed().isEmpty() || taur.IsNull() || taur.AsInteger() < 1) {
    ShowWarningMessage(kSelectatiTaurul);
    cbTaur->setFocus();
    return false;
  }
  // Trimming makes a name of blanks count as empty.
  const std::string nume = Trim(qLocal.FieldByName("NUME").AsString());
  if (nume.empty()) {
    ShowWarningMessage(kIntroduceDenumirea);
    edNume->setFocus();
    return false;
  }
  const TIB_Column& idColumn = qLocal.FieldByName("ID");
  // A row that has no ID yet is passed on to the checks as -1.
  const int id = idColumn.IsNull() ? -1 : idColumn.AsInteger();
  if (ExistLotHaremNume(ibtLocal, qLocal.FieldByName("NUME").AsString(), id)) {
    ShowWarningMessage(kLotHaremNumeExistent);
    edNume->setFocus();
    return false;
  }
  // Open movements matter only when an existing group gets another bull. Changing bull 12 to 15
  // with 3 open movements is refused with the count 3; renaming the group and keeping bull 12
  // skips this check.
  if (fInternalState == dssEdit && taur.AsInteger() != oldIDTAUR) {
    const int open = DmLookups().GetLotHaremDependences(id);
    if (open > 0) {
      ShowWarningMessage(LotHaremTaurInLucruMessage(open));
      cbTaur->setFocus();
      return false;
    }
  }
  if (ExistLotHaremTaur(ibtLocal, taur.AsInteger(), id)) {
    ShowWarningMessage(kLotHaremTaurExistent);
    cbTaur->setFocus();
    return false;
  }
  return true;
}

// Returns false without posting when the row is in neither edit nor insert state.
bool TfrmLoturiHaremModify::Save() {
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return false;
  return SavePosted();
}

// Pending changes are dropped from the row before the base class cancels. An error there is
// swallowed so that the base Cancel still runs.
bool TfrmLoturiHaremModify::Cancel() {
  try {
    if (qLocal.State() == dssEdit || qLocal.State() == dssInsert) qLocal.Cancel();
  } catch (const std::exception&) {
    // The transaction is rolled back below anyway.
  }
  return TfrmCustomModifyBovaris::Cancel();
}

// ---- TfrmLoturiHarem ----------------------------------------------------------

TfrmLoturiHarem::TfrmLoturiHarem() : TfrmMasterBovaris("TfrmLoturiHarem") {
  setObjectName(QStringLiteral("frmLoturiHarem"));
  setWindowTitle(QStringLiteral("Loturi Harem"));
  // The module has to exist before the data sources, which keep pointers to its queries.
  dm = std::make_unique<TdmLoturiHarem>();
  dsMain = new TDataSource(&dm->qMain, this);
  dsMiscari = new TDataSource(&dm->qGetMiscariHarem, this);
  auto* root = new QHBoxLayout(this);

  auto* left = new QVBoxLayout();
  auto* buttons = new QHBoxLayout();
  sbtnAdauga = new QPushButton(QStringLiteral("Adauga"), this);
  sbtnModifica = new QPushButton(QStringLiteral("Modifica"), this);
  sbtnSterge = new QPushButton(QStringLiteral("Sterge"), this);
  for (QPushButton* b : {sbtnAdauga, sbtnModifica, sbtnSterge}) buttons->addWidget(b);
  left->addLayout(buttons);
  auto* rgSelectie = new QGroupBox(QStringLiteral("  Selectie   "), this);
  auto* radios = new QHBoxLayout(rgSelectie);
  rbToate = new QRadioButton(QStringLiteral("Toate"), rgSelectie);
  rbActive = new QRadioButton(QStringLiteral("Active"), rgSelectie);
  rbInactive = new QRadioButton(QStringLiteral("Inactive"), rgSelectie);
  for (QRadioButton* r : {rbToate, rbActive, rbInactive}) radios->addWidget(r);
  left->addWidget(rgSelectie);
  ibgMain = new TDBGrid(dsMain, this);
  ibgMain->setObjectName(QStringLiteral("ibgMain"));
  ibgMain->Model()->SetAutoColumns(false);
  ibgMain->Model()->AddColumn(Column("TYPEVAL", QString(), 22));
  ibgMain->Model()->AddColumn(Column("NUME", QStringLiteral("Nume Lot")));
  ibgMain->Model()->AddColumn(Column("NUME_TAUR", QStringLiteral("Nume Taur")));
  ibgMain->Model()->AddColumn(Column("MATRICOL", QStringLiteral("Matricol")));
  ibgMain->Model()->AddColumn(Column("COD_ANIMAL", QStringLiteral("Cod Animal")));
  StyleGrid(ibgMain);
  // The keys are the TYPEVAL codes: green for an active group, grey for one with a deletion date.
  // The index 0 is that column's position in the grid.
  ibgMain->SetColumnImages(0, {{101, Disc(QColor(0x2E, 0xA0, 0x44), 10)}, {102, Disc(QColor(0xB0, 0xB0, 0xB0), 10)}});
  ibgMain->View()->setColumnWidth(0, 24);
  left->addWidget(ibgMain, 1);
  root->addLayout(left, 4);

  auto* right = new QVBoxLayout();
  auto* current = new QFormLayout();
  lNumeTaur = new QLabel(this);
  lCodAnimal = new QLabel(this);
  lMatricol = new QLabel(this);
  lNumeLot = new QLabel(this);
  lDataStergerii = new QLabel(this);
  current->addRow(QStringLiteral("Nume Taur"), lNumeTaur);
  current->addRow(QStringLiteral("Cod Animal"), lCodAnimal);
  current->addRow(QStringLiteral("Matricol"), lMatricol);
  current->addRow(QStringLiteral("Nume Lot"), lNumeLot);
  current->addRow(QStringLiteral("Data Stergerii"), lDataStergerii);
  right->addLayout(current);
  auto* counter = new QHBoxLayout();
  lRecCount = new QLabel(QStringLiteral("[0/0]"), this);
  sbtnReactivare = new QPushButton(QStringLiteral("Reactivare"), this);
  counter->addWidget(lRecCount);
  counter->addStretch(1);
  counter->addWidget(sbtnReactivare);
  right->addLayout(counter);
  right->addWidget(new QLabel(QStringLiteral("Miscari Efectuate in acest lot"), this));
  ibgMiscari = new TDBGrid(dsMiscari, this);
  ibgMiscari->setObjectName(QStringLiteral("ibgMiscari"));
  ibgMiscari->Model()->SetAutoColumns(false);
  ibgMiscari->Model()->AddColumn(Column("DATA_INCEPUT", QStringLiteral("Data Inceput")));
  ibgMiscari->Model()->AddColumn(Column("DATA_SFARSIT", QStringLiteral("Data Sfarsit")));
  ibgMiscari->Model()->AddColumn(Column("NUME_LOT_HAREM", QStringLiteral("Nume Lot")));
  ibgMiscari->Model()->AddColumn(Column("NUME", QStringLiteral("Nume Animal")));
  ibgMiscari->Model()->AddColumn(Column("MATRICOL", QStringLiteral("Matricol")));
  ibgMiscari->Model()->AddColumn(Column("COD_ANIMAL", QStringLiteral("Cod Animal")));
  ibgMiscari->Model()->AddColumn(Column("DATAMONTEI", QStringLiteral("Data Montei")));
  ibgMiscari->Model()->AddColumn(Column("CONFIRMARE_GESTATIE", QStringLiteral("Conf G"), 60));
  ibgMiscari->Model()->AddColumn(Column("OBS_INFO", QStringLiteral("Obs Monta")));
  ibgMiscari->Model()->AddColumn(Column("NUMARMONTA", QStringLiteral("Nr Monta"), 70));
  ibgMiscari->Model()->AddColumn(Column("DAYSINTERVAL", QStringLiteral("Zile Interval")));
  StyleGrid(ibgMiscari);
  // Widths go by position in the order the columns were added: 0 and 1 are the two dates, 7 is
  // CONFIRMARE_GESTATIE and 9 is NUMARMONTA. A column inserted earlier shifts these numbers.
  for (const auto& [column, width] : {std::pair{0, 90}, {1, 90}, {7, 60}, {9, 70}})
    ibgMiscari->View()->setColumnWidth(column, width);
  right->addWidget(ibgMiscari, 1);
  root->addLayout(right, 9);

  {
    auto settings = ProgramSettings();
    // Without a stored value the filter is 1, and any number other than 0 or 2 also selects the
    // active groups.
    const int stored = settings->value(FilterKey(), 1).toInt();
    (stored == 0 ? rbToate : stored == 2 ? rbInactive : rbActive)->setChecked(true);
  }
  // Connected only after the stored choice is checked, so restoring it does not load the list
  // before Setup does.
  for (QRadioButton* r : {rbToate, rbActive, rbInactive})
    connect(r, &QRadioButton::toggled, this, [this](bool aOn) {
      // Switching the filter toggles two buttons, one off and one on; reacting only to the one
      // turned on gives a single reload.
      if (aOn) Reload();
    });
  connect(sbtnAdauga, &QPushButton::clicked, this, &TfrmLoturiHarem::sbtnAdaugaClick);
  connect(sbtnModifica, &QPushButton::clicked, this, &TfrmLoturiHarem::sbtnModificaClick);
  connect(ibgMain->View(), &QAbstractItemView::doubleClicked, this, &TfrmLoturiHarem::sbtnModificaClick);
  connect(sbtnSterge, &QPushButton::clicked, this, &TfrmLoturiHarem::sbtnStergeClick);
  connect(sbtnReactivare, &QPushButton::clicked, this, &TfrmLoturiHarem::sbtnReactivareClick);
  connect(dsMain, &TDataSource::recordChanged, this, [this] {
    // The query parameter tells which group the movements were read for. If it holds 7 and the
    // current group is 9, they are read again; repeated notices for group 7 cost no query. A
    // closed movements query counts as 0, which matches neither a valid ID nor -1.
    const int shown = dm->qGetMiscariHarem.Active() ? dm->qGetMiscariHarem.ParamByName("AIDLOT").AsInteger() : 0;
    if (dm->qMain.Active() && shown != dm->GetID()) dm->OpenRefreshMiscari();
    ShowCurrent();
  });
  resize(1600, 560);
}

TfrmLoturiHarem::~TfrmLoturiHarem() {
  try {
    // The filter is saved while the radio buttons still exist, since FilterActiv reads them.
    auto settings = ProgramSettings();
    settings->setValue(FilterKey(), FilterActiv());
  } catch (const std::exception&) {
    // The filter is only a convenience.
  }
  // Deleted by hand, grids before their data sources. As children of the window they would
  // otherwise outlive the module, which is destroyed as a member before the base class deletes its
  // children, and would be left pointing at dead queries.
  delete ibgMiscari;
  delete ibgMain;
  delete dsMiscari;
  delete dsMain;
}

void TfrmLoturiHarem::Setup() {
  TfrmMasterBovaris::Setup();
  // No group is looked for on the first load, so -1 is passed.
  dm->OpenRefresh(FilterActiv(), -1);
  ShowCurrent();
}

// These numbers are shared with LoturiHaremFilterLine and are also stored in the settings, so
// renumbering them would change the meaning of saved choices.
int TfrmLoturiHarem::FilterActiv() const {
  if (rbToate->isChecked()) return 0;
  if (rbInactive->isChecked()) return 2;
  return 1;
}

void TfrmLoturiHarem::Reload(int aLocateID) {
  // An ID of 0 or below means staying on the current group. GetID is evaluated as an argument,
  // before OpenRefresh closes the list it reads from.
  dm->OpenRefresh(FilterActiv(), aLocateID > 0 ? aLocateID : dm->GetID());
  ShowCurrent();
}

void TfrmLoturiHarem::Refresh() { Reload(); }

void TfrmLoturiHarem::ShowCurrent() {
  TIB_Query& q = dm->qMain;
  const int total = q.Active() ? q.RecordCount() : 0;
  // The position is 0 when there is no current row; the third of 12 groups passes 3 and 12.
  lRecCount->setText(QString::fromStdString(FormatProgress(total > 0 && !q.Eof() ? q.RecNo() : 0, total)));
  // Without a current group the labels are cleared, so they never keep the details of the group
  // shown before.
  const bool any = dm->GetID() > 0;
  auto text = [&](const char* aField) {
    return any ? QString::fromStdString(q.FieldByName(aField).AsString()) : QString();
  };
  lNumeTaur->setText(text("NUME_TAUR"));
  lCodAnimal->setText(text("COD_ANIMAL"));
  lMatricol->setText(text("MATRICOL"));
  lNumeLot->setText(text("NUME"));
  // A null date is caught here and shown as blank instead of being formatted as a date.
  lDataStergerii->setText(any && !q.FieldByName("DATASTERGERE").IsNull()
                              ? QString::fromStdString(FormatDate_DDMMYYYY(q.FieldByName("DATASTERGERE").AsDateTime()))
                              : QString());
}

void TfrmLoturiHarem::HideNoRightPages() {
  const TGroupRights rights = CurrentGroupRights();
  sbtnAdauga->setEnabled(rights.canAdd);
  sbtnModifica->setEnabled(rights.canEdit);
  sbtnSterge->setEnabled(rights.canDelete);
  // Reactivation has no right of its own: it follows the right to delete, which also covers
  // deactivation.
  sbtnReactivare->setEnabled(sbtnSterge->isEnabled());
}

void TfrmLoturiHarem::sbtnAdaugaClick() {
  if (!sbtnAdauga->isEnabled()) return;
  TfrmLoturiHaremModify dialog(this);
  dialog.Setup(dssInsert, -1);
  // The dialog's result ID is the new group's, so the reload tries to land on it.
  if (RunGroupDialog(dialog) == QDialog::Accepted) Reload(dialog.GetResultID());
}

void TfrmLoturiHarem::sbtnModificaClick() {
  // A double click on the grid also leads here and does not depend on the button, so this test is
  // what keeps a user without the edit right out of the dialog.
  if (!sbtnModifica->isEnabled()) return;
  const int id = dm->GetID();
  if (id <= 0) {
    ShowWarningMessage(kLotHaremInvalid);
    return;
  }
  TfrmLoturiHaremModify dialog(this);
  dialog.Setup(dssEdit, id);
  if (RunGroupDialog(dialog) == QDialog::Accepted) Reload(id);
}

// The current state of the group decides the action: an active group is deactivated, one that
// already has a deletion date is deleted. Removing an active group therefore takes two separate
// confirmed clicks.
void TfrmLoturiHarem::sbtnStergeClick() {
  if (!sbtnSterge->isEnabled()) return;
  const int id = dm->GetID();
  if (id <= 0) {
    ShowWarningMessage(kLotHaremInvalid);
    return;
  }
  // Checked before either action, and before the user is asked to confirm, so open movements block
  // deactivation as well as deletion.
  const int open = DmLookups().GetLotHaremDependences(id);
  if (open > 0) {
    ShowWarningMessage(LotHaremInLucruMessage(open));
    return;
  }
  if (dm->IsActiv()) {
    if (ShowConfirmMessage(kIntrebareInactivare) != kMessageResultYes) return;
    DmDeletes().InactiveRecordByDate(id, "LOTURI_HAREM", "DATASTERGERE");
    // The reload looks for the same group, which stays selected when all groups are listed but
    // drops out of the active ones.
    Reload(id);
  } else {
    if (ShowConfirmMessage(kIntrebareStergere) != kMessageResultYes) return;
    DmDeletes().DeleteRecord("LOTURI_HAREM", id);
    Reload();
  }
}

void TfrmLoturiHarem::sbtnReactivareClick() {
  if (!sbtnReactivare->isEnabled()) return;
  const int id = dm->GetID();
  if (id <= 0) {
    ShowWarningMessage(kLotHaremInvalid);
    return;
  }
  if (ShowConfirmMessage(kIntrebareReactivare) != kMessageResultYes) return;
  // Works on the same date column that sbtnStergeClick uses to deactivate a group.
  DmDeletes().ActivareRecordByDate(id, "LOTURI_HAREM", "DATASTERGERE");
  Reload(id);
}

}  // namespace bovaris
