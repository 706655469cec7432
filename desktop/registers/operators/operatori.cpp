/*
 * Lists the authorized operators, edits one of them and chooses the owners each may see. The
 * window owns a data module whose main query feeds the grid, while a second query follows the
 * current row and lists that operator's owners. A row change drives the rest: it shows or hides
 * the owners part and reads its list again. Both dialogs take a record ID in Setup and write in
 * Save. The owner-access dialog is opened from the window, which refreshes its list when the
 * result is 1.
 */
#include "desktop/registers/operators/operatori.h"

#include <QCoreApplication>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>
#include <set>

#include "core/settings/md5.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/widgets/dataset_model.h"

namespace bovaris {

namespace {

// Compared with a strict "greater than", so the 46th day is the first that passes. The refusal
// text in Reactivate spells out 45 itself, so the two must change together.
constexpr int kZileReactivare = 45;

// The day of a date-time value (days since 30.12.1899).

QDate CalendarDay(TDateTime aValue) {
  // The floor drops the time of day, so two moments on one day give the same date: 2.75 becomes 2
  // and gives 1 January 1900.
  return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(aValue)));
}

}  // namespace

// RESTRICTIONVAL turns a null ISRESTRICTED into 0, so the icon column holds just 0 or 1. ROLE_STR
// is empty for an IDROLE outside 1 to 4. The column names used below must match the names or
// aliases in this SELECT.
TNomenclatureDef OperatoriDef() {
  TNomenclatureDef d;
  d.windowType = "TfrmOperatoriMaster";
  d.caption = "Operatori Autorizati";
  d.table = "OPERATORI_AUTORIZATI";
  d.pattern = TDeletePattern::Soft;
  d.dialogClass = "TfrmOperatorModify";
  // The password's digest is never read here.
  d.selectSQL =
      "SELECT M.ID, M.NUME, M.PRENUME, M.EMAIL, M.COD_AUTORIZARE, M.IDROLE, M.TELEFON, M.ADRESA, "
      "M.OTHER_INFO,"
      " M.ISRESTRICTED, M.TYPEOF_RESTRICTED, M.DATASTERGERE,"
      " CASE WHEN M.ISRESTRICTED = 1 THEN 1 ELSE 0 END AS RESTRICTIONVAL,"
      " CASE M.IDROLE WHEN 1 THEN 'Administrator - Manager' WHEN 2 THEN 'Medic' WHEN 3 THEN 'Operator'"
      " WHEN 4 THEN 'Raportor' ELSE '' END AS ROLE_STR FROM OPERATORI_AUTORIZATI M";
  d.orderBy = "M.NUME, M.PRENUME";
  d.noRowWarning = kNuEsteSelectataValida;
  d.inactivateQuestion = kIntrebareInactivareRecord;
  d.columns = {{"RESTRICTIONVAL", "R", 22},
               {"NUME", "Nume", 120},
               {"PRENUME", "Prenume", 120},
               {"EMAIL", "Email", 0},
               {"COD_AUTORIZARE", "Cod Autorizare", 100},
               {"ROLE_STR", "Rol in organizatie", 150}};
  d.details = {{"ID", "ID"},
               {"NUME", "Nume"},
               {"COD_AUTORIZARE", "Cod"},
               {"OTHER_INFO", "Alte Informatii"},
               {"ISRESTRICTED", "Restrictionat"},
               {"TYPEOF_RESTRICTED", "Tip Restrictie"}};
  return d;
}

// Needs dmMain to exist already, since its connection is used at once. The owners get a
// transaction of their own, apart from that of the main list. It is declared before the query in
// the class, so it is destroyed after the query that uses it.
TdmOperatoriMaster::TdmOperatoriMaster() : TdmNomenclature(OperatoriDef()), fOwnersRead(&dmMain->dbSource()) {
  // Matches the "Toti" button that the window checks at the start; change both together.
  Filter().isActiv = 0;
  fOwnersRead.SetIsolation(tiCommitted);
  fOwners.SetIB_Connection(&dmMain->dbSource());
  fOwners.SetIB_Transaction(&fOwnersRead);
  // The LEFT JOIN starts from the access rows, so an access row whose owner record is gone still
  // appears, with an empty name and code.
  fOwners.SQL().SetText(
      "SELECT P.DENUMIRE, P.CODEXPLOATATIE FROM OA_PROPRIETARI OAP LEFT JOIN PROPRIETARI P ON P.ID = "
      "OAP.IDPROPRIETAR WHERE OAP.IDOA = :AIDOPERATOR ORDER BY P.DENUMIRE, P.CODEXPLOATATIE");
}

// Runs on each change of the current operator and after the access dialog has saved. The query is
// closed first so that it opens again with the new ID. An error is swallowed here, so moving
// through the list goes on without a message.
void TdmOperatoriMaster::OpenRefreshProprietari() {
  try {
    fOwners.Close();
    fOwners.ParamByName("AIDOPERATOR").SetAsInteger(GetID());
    // Started once and then kept open between refreshes. At read committed isolation the next Open
    // still sees what the access dialog has committed since.
    if (!fOwnersRead.InTransaction()) fOwnersRead.StartTransaction();
    fOwners.Open();
  } catch (const std::exception&) {
  }
}

// Compares whole calendar days and ignores the hours. With an inactivation on 1 March, 15 April is
// 45 days later and gives false; 16 April is 46 days later and gives true.
bool TdmOperatoriMaster::IsReactivare(TDateTime& aDataStergere, TDateTime aToday) {
  const TIB_Column* field =
      qMain().Active() && !qMain().IsEmpty() ? qMain().FindField("DATASTERGERE") : nullptr;
  // Without a current row or an inactivation date there is no waiting time to check, so the answer
  // is true and aDataStergere stays as the caller set it.
  if (!field || field->IsNull()) return true;
  aDataStergere = std::floor(field->AsDateTime());
  // A positive aToday replaces the clock. Otherwise the server's date counts, so a wrong clock on
  // the workstation doesn't shift the limit; the local time serves only when dmMain is null.
  const TDateTime today = aToday > 0 ? aToday : (dmMain ? dmMain->GetServerDate() : Now());
  return CalendarDay(aDataStergere).daysTo(CalendarDay(today)) > kZileReactivare;
}

// Puts the waiting time in front of the inherited reactivation, which does the actual change and
// is reached only when both checks pass.
bool TdmOperatoriMaster::Reactivate() {
  if (GetID() < 1) {
    ShowWarningMessage(Def().noRowWarning);
    return false;
  }
  // IsReactivare returns false only after it has filled this in, so the message below shows a real
  // date and not the initial 0.
  TDateTime dataStergere = 0;
  if (!IsReactivare(dataStergere)) {
    ShowWarningMessage(
        "Acest operator nu poate fi reactivat deoarece nu au trecut 45 zile de la inactivarea lui!\r\n"
        "Data inactivarii " +
        CalendarDay(dataStergere).toString(QStringLiteral("dd.MM.yyyy")).toStdString() + "!");
    return false;
  }
  return TdmNomenclature::Reactivate();
}

TfrmOperatoriMaster::TfrmOperatoriMaster() : TfrmNomenclature(std::make_unique<TdmOperatoriMaster>()) {
  // The window's choices are kept in the section "Operatori".
  SetPlacementSection("Operatori");
  // Replaces the inherited captions. The first button is checked to agree with the filter value 0
  // set in the module's constructor.
  rgActiveItems[0]->setText(QStringLiteral("Toti"));
  rgActiveItems[1]->setText(QStringLiteral("Activi"));
  rgActiveItems[2]->setText(QStringLiteral("Inactivi"));
  rgActiveItems[0]->setChecked(true);
  ibgMain->Model()->Column(0).caption = QStringLiteral("S");
  // Only the value 1 has an image, so unrestricted operators, with 0, get no icon.
  ibgMain->SetColumnImages(ibgMain->ColumnByFieldName("RESTRICTIONVAL"),
                           {{1, RowStateIcons().at(kRowInactiv)}});
  auto* owners = new QWidget(this);
  auto* layout = new QVBoxLayout(owners);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(QStringLiteral("Acces Proprietari"), owners));
  // Reads the module's second query, so the grid follows each OpenRefreshProprietari without
  // further wiring.
  fOwnersSource = new TDataSource(&Operatori().qGetOperatoriProprietari(), this);
  ibgProprietari = new TDBGrid(fOwnersSource, owners);
  ibgProprietari->setObjectName(QStringLiteral("ibgProprietari"));
  SetupReadOnlyGridView(ibgProprietari);
  layout->addWidget(ibgProprietari);
  bbtnProprietari = new QPushButton(QStringLiteral("Modifica Acces Proprietari"), owners);
  bbtnProprietari->setObjectName(QStringLiteral("bbtnProprietari"));
  layout->addWidget(bbtnProprietari);
  fDetails->addRow(owners);
  connect(bbtnProprietari, &QPushButton::clicked, this, [this] {
    TModalOpenArgs args;
    args.id = Module().GetID();
    if (args.id < 1) {
      ShowWarningMessage(kNuEsteSelectataValida);
      return;
    }
    // The ID is that of an existing operator, hence edit state. A result other than 1, or no
    // result, leaves the list as it was.
    args.edit = true;
    const auto result = ModalOpeners().Open("TfrmOperatoriProprietariModify", args);
    if (result && *result == 1) Operatori().OpenRefreshProprietari();
  });
  // The only link between moving in the main grid and the owners part; without it the list would
  // keep showing the previous operator's owners.
  connect(fSource, &TDataSource::recordChanged, this, [this] { SetInterfaceByOperator(); });
  resize(980, 520);
}

// The grid goes before the source it uses, and the source before the module whose query it reads.
// That module belongs to the base class and is still alive here. Left to Qt's parent cleanup, both
// would outlive it, because child objects are deleted last, in the QObject destructor.
TfrmOperatoriMaster::~TfrmOperatoriMaster() {
  delete ibgProprietari;
  ibgProprietari = nullptr;
  delete fOwnersSource;
  fOwnersSource = nullptr;
}

// Enables or disables the commands as one group, from the rights of the user who is logged in and
// not from the selected row.
void TfrmOperatoriMaster::HideNoRightPages() {
  const bool admin = IsAdministratorOrVendor();
  for (QPushButton* b : {bbtnInsert, bbtnEdit, bbtnDelete, bbtnReActivare}) b->setEnabled(admin);
  bbtnProprietari->setEnabled(admin);
}

void TfrmOperatoriMaster::SetInterfaceByOperator() {
  TIB_Query& q = Module().qMain();
  // The ID is tested first, so the field is read only when there is a current operator.
  const bool restricted = Module().GetID() > 0 && q.FieldByName("ISRESTRICTED").AsInteger() == 1;
  ibgProprietari->setVisible(restricted);
  bbtnProprietari->setVisible(restricted);
  // Follows the edit button, so the right set in HideNoRightPages also holds after each row
  // change.
  bbtnProprietari->setEnabled(bbtnEdit->isEnabled());
  Operatori().OpenRefreshProprietari();
}

// ---- Operator dialog -------------------------------------------------------------

namespace {

// The captions with a star are those that carry a requiredText. The order of d.fields matters,
// because the dialog's constructor inserts its own rows by position.
TDialogDef OperatorModifyDef() {
  TDialogDef d;
  d.dialogClass = "TfrmOperatorModify";
  d.table = "OPERATORI_AUTORIZATI";
  TDialogFieldDef nume{"ibedNume", "Nume *", "NUME"};
  nume.requiredText = "Introduceti numele Operatorului!";
  TDialogFieldDef prenume{"ibedPrenume", "Prenume", "PRENUME"};
  TDialogFieldDef cod{"ibedCod", "Cod Autorizare *", "COD_AUTORIZARE"};
  cod.requiredText = "Introduceti Codul de Autorizare!";
  TDialogFieldDef telefon{"ibedTelefon", "Telefon", "TELEFON"};
  TDialogFieldDef adresa{"ibedAdresa", "Adresa", "ADRESA"};
  TDialogFieldDef email{"ibedEmail", "EMAIL *", "EMAIL"};
  email.requiredText = "Introduceti emailul Operatorului!";
  TDialogFieldDef info{"ibmOtherInfo", "Alte Informatii", "OTHER_INFO", TFieldKind::Memo};
  d.fields = {nume, prenume, cod, telefon, adresa, email, info};
  return d;
}

}  // namespace

TfrmOperatorModify::TfrmOperatorModify(QWidget* aParent)
    : TfrmNomenclatureModify(OperatorModifyDef(), 0, aParent) {
  cbRole = new QComboBox(pClient);
  cbRole->setObjectName(QStringLiteral("cbRole"));
  // The role number is kept as item data, because the position is one lower: role 1 sits at index
  // 0. Other code must read currentData, not currentIndex, to get a role.
  for (int role = 1; role <= 4; ++role)
    cbRole->addItem(QString::fromStdString(GetRoleString(role, {})), role);
  // Starts with no role chosen, so a new operator can't get role 1 merely because it comes first
  // in the list.
  cbRole->setCurrentIndex(-1);
  edParola = new QLineEdit(pClient);
  edParola->setObjectName(QStringLiteral("edParola"));
  edParola->setEchoMode(QLineEdit::Password);
  edRepetareParola = new QLineEdit(pClient);
  edRepetareParola->setObjectName(QStringLiteral("edRepetareParola"));
  edRepetareParola->setEchoMode(QLineEdit::Password);
  // Positions 6 to 8 lie after the six fields from ibedNume to ibedEmail and push ibmOtherInfo
  // down. A field added before it in OperatorModifyDef means raising all three numbers.
  ClientForm()->insertRow(6, QStringLiteral("Rol in aplicatie (drepturi)"), cbRole);
  ClientForm()->insertRow(7, QStringLiteral("Parola"), edParola);
  ClientForm()->insertRow(8, QStringLiteral("Repetare Parola"), edRepetareParola);
  // A changed role or password makes the row need saving.
  connect(cbRole, &QComboBox::activated, this, [this](int aIndex) {
    // Runs on the user's choice only, since activated isn't emitted by setCurrentIndex; filling
    // the box in Setup therefore doesn't mark the row as changed. A row already in edit or insert
    // state is not put into edit again.
    if (qLocal.Active() && qLocal.State() != dssEdit && qLocal.State() != dssInsert) qLocal.Edit();
    if (qLocal.Active()) qLocal.FieldByName("IDROLE").SetAsInteger(cbRole->itemData(aIndex).toInt());
  });
  resize(480, 470);
}

// The inherited Setup must run first, as it prepares the row and the state tested below. A new
// operator gets its starting values and returns early, so the locks further down apply to existing
// operators only.
void TfrmOperatorModify::Setup(int aTypeOf, int aID) {
  TfrmNomenclatureModify::Setup(aTypeOf, aID);
  if (fInternalState == dssInsert) {
    qLocal.FieldByName("ISRETEA").SetAsInteger(0);
    qLocal.FieldByName("PRENUME").SetAsString("");
    return;
  }
  // A stored role outside 1 to 4 isn't found, which gives index -1 and an empty box; Validate then
  // asks for a role.
  cbRole->setCurrentIndex(cbRole->findData(qLocal.FieldByName("IDROLE").AsInteger()));
  const std::string cloudUser = CloudAccountUserName();
  if (!cloudUser.empty() && qLocal.FieldByName("EMAIL").AsString() == cloudUser)
    Control("ibedEmail")->setEnabled(false);
  // Only a user with role 1 may change an existing operator's password. Save tests the same role
  // again before it writes one.
  if (Session().IDRole() != 1) {
    edParola->setEnabled(false);
    edRepetareParola->setEnabled(false);
  }
}

// The password boxes aren't bound to the row, so typed text there leaves the dataset unchanged and
// has to be counted separately.
bool TfrmOperatorModify::NeedToSave() {
  return TfrmNomenclatureModify::NeedToSave() || !edParola->text().isEmpty() ||
         !edRepetareParola->text().isEmpty();
}

// Stops at the first failed check, warns and puts the focus on the control to correct. The
// inherited checks come first.
bool TfrmOperatorModify::Validate() {
  auto refuse = [](const std::string& aText, QWidget* aFocus) {
    ShowWarningMessage(aText);
    aFocus->setFocus();
    return false;
  };
  if (!TfrmNomenclatureModify::Validate()) return false;
  // No selection counts as role 0, which is not among the roles offered.
  const int role = cbRole->currentIndex() < 0 ? 0 : cbRole->currentData().toInt();
  if (role == 0) return refuse("Selectati rolul Operatorului!", cbRole);
  // An empty password is refused only for a new operator; when editing, it means that the old one
  // stays.
  if (fInternalState == dssInsert && edParola->text().isEmpty())
    return refuse("Introduceti parola!", edParola);
  if (edParola->text() != edRepetareParola->text())
    return refuse("Parola nu se potriveste!", edRepetareParola);
  // The row's own ID is passed along so that an operator saved with an unchanged code doesn't
  // count as its own duplicate.
  const bool exists = ExistsCodAutorizare(ControlAs<QLineEdit>("ibedCod")->text().trimmed().toStdString(),
                                          qLocal.FieldByName("ID").AsInteger());
  if (exists) return refuse("Aceast cod exista deja in nomenclator!", Control("ibedCod"));
  // A lower number is a higher role. A user with role 2 may grant 2, 3 or 4, but 1 is refused
  // because 1 < 2.
  if (role < Session().IDRole()) return refuse("Nu puteti acorda un rol mai mare decat cel propriu!", cbRole);
  return true;
}

// Completes the row with the values the bound fields don't supply, then leaves the writing to the
// inherited Save. Validate should have passed before, since the role is taken from the box here
// without a check.
bool TfrmOperatorModify::Save() {
  if (fInternalState != dssEdit && fInternalState != dssInsert) return false;
  try {
    dsLocal->UpdateRecord();
    qLocal.FieldByName("IDROLE").SetAsInteger(cbRole->currentData().toInt());
    // The digest the login and the cloud compare; the typed text is kept
    // nowhere else.
    const std::string typed = edParola->text().toStdString();
    // A new operator always gets a digest. An existing one gets it only when a user with role 1
    // has typed something; otherwise PAROLA isn't touched, so an empty box never replaces the
    // stored password.
    if (fInternalState == dssInsert || (Session().IDRole() == 1 && !typed.empty()))
      qLocal.FieldByName("PAROLA").SetAsString(GetPasswordHash(typed));
  } catch (const std::exception& e) {
    // Logs a failure while the row is being filled in and passes it on, so the caller doesn't take
    // it for a finished save. Errors of the inherited Save aren't logged here.
    if (IMessageBoxes* messages = ShellServices().messages) messages->WriteErrorLogFile(e.what());
    throw;
  }
  return TfrmNomenclatureModify::Save();
}

// ---- Owner access -----------------------------------------------------------------

TfrmOperatoriProprietariModify::TfrmOperatoriProprietariModify(QWidget* aParent)
    : TfrmCustomModifyBovaris(aParent) {
  setObjectName(QStringLiteral("TfrmOperatoriProprietariModify"));
  auto* row = new QWidget(pClient);
  auto* h = new QHBoxLayout(row);
  auto* left = new QVBoxLayout();
  left->addWidget(new QLabel(QStringLiteral("Proprietari neinclusi ..."), row));
  lbNeinclusi = new QListWidget(row);
  lbNeinclusi->setObjectName(QStringLiteral("lbNeinclusi"));
  // Both lists sort themselves, so a moved owner lands in its alphabetical place and not at the
  // end.
  lbNeinclusi->setSortingEnabled(true);
  left->addWidget(lbNeinclusi);
  auto* middle = new QVBoxLayout();
  middle->addStretch(1);
  auto button = [this, row, middle](const char* aText, std::function<void()> aAction) {
    auto* b = new QPushButton(QString::fromUtf8(aText), row);
    b->setObjectName(QStringLiteral("bbtn") + QString::fromUtf8(aText));
    middle->addWidget(b);
    connect(b, &QPushButton::clicked, this, std::move(aAction));
  };
  // The flag is the direction: true moves to the included list on the right, false back to the
  // left. The double clicks below use the same calls.
  button(">", [this] { MoveSelected(true); });
  button("<", [this] { MoveSelected(false); });
  button(">>", [this] { MoveAll(true); });
  button("<<", [this] { MoveAll(false); });
  middle->addStretch(1);
  auto* right = new QVBoxLayout();
  right->addWidget(new QLabel(QStringLiteral("Proprietari inclusi ..."), row));
  lbInclusi = new QListWidget(row);
  lbInclusi->setObjectName(QStringLiteral("lbInclusi"));
  lbInclusi->setSortingEnabled(true);
  right->addWidget(lbInclusi);
  h->addLayout(left, 1);
  h->addLayout(middle);
  h->addLayout(right, 1);
  ClientForm()->addRow(row);
  ClientForm()->addRow(new QLabel(
      QStringLiteral("\"Mutati\" proprietari din stanga in dreapta pentru a avea acces la informatiile lor."),
      pClient));
  pbProgres = new QProgressBar(pClient);
  ClientForm()->addRow(QStringLiteral("Progres:"), pbProgres);
  connect(lbNeinclusi, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(true); });
  connect(lbInclusi, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(false); });
  resize(640, 420);
}

// Fills the two lists from the stored access rows. Nothing is written until Save, so moves between
// the lists exist only on screen before that.
void TfrmOperatoriProprietariModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  fIDOPERATOR = aID;
  RestartTransaction(ibtLocal);
  TIB_Query q;
  q.SetIB_Connection(qLocal.IB_Connection());
  q.SetIB_Transaction(&ibtLocal);
  // The operator is matched in the join condition and not in WHERE; there it would drop the owners
  // without access, who must fill the left list. Inactivated owners appear in neither list, so
  // Save leaves their access rows alone.
  q.SQL().SetText(
      "SELECT P.ID, P.DENUMIRE, P.CODEXPLOATATIE, OAP.ID AS IDOPERATOR FROM PROPRIETARI P LEFT JOIN "
      "OA_PROPRIETARI OAP"
      " ON P.ID = OAP.IDPROPRIETAR AND OAP.IDOA = :AIDOPERATOR WHERE P.DATASTERGERE IS NULL"
      " ORDER BY P.DENUMIRE, P.CODEXPLOATATIE");
  q.ParamByName("AIDOPERATOR").SetAsInteger(aID);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const std::string full =
        (q.FieldByName("DENUMIRE").AsString() + " (" + q.FieldByName("CODEXPLOATATIE").AsString() + ")")
            .substr(0, 135);
    // The owner's ID travels with the item as user data. Save relies on it alone, so the shortened
    // text has no effect on what is stored.
    auto* item = new QListWidgetItem(QString::fromStdString(full));
    item->setData(Qt::UserRole, q.FieldByName("ID").AsInteger());
    (q.FieldByName("IDOPERATOR").IsNull() ? lbNeinclusi : lbInclusi)->addItem(item);
  }
  q.Close();
}

// takeItem hands the item over and addItem passes it to the other list, so it is neither copied
// nor deleted and keeps its owner ID.
void TfrmOperatoriProprietariModify::MoveSelected(bool aInclude) {
  QListWidget* from = aInclude ? lbNeinclusi : lbInclusi;
  QListWidget* to = aInclude ? lbInclusi : lbNeinclusi;
  const int row = from->currentRow();
  if (row < 0) return;
  to->addItem(from->takeItem(row));
  // Keeps a selection so that repeated clicks move one owner after another. With five rows, taking
  // row 4 leaves four, and min(4, 3) selects the new last one.
  if (from->count() > 0) from->setCurrentRow(std::min(row, from->count() - 1));
}

void TfrmOperatoriProprietariModify::MoveAll(bool aInclude) {
  QListWidget* from = aInclude ? lbNeinclusi : lbInclusi;
  QListWidget* to = aInclude ? lbInclusi : lbNeinclusi;
  while (from->count() > 0) to->addItem(from->takeItem(0));
}

// Brings the stored rows in line with the lists without comparing them with the state at opening:
// each included owner is inserted if absent, each other one deleted. The only commit follows both
// loops, so a failure on the way commits nothing.
bool TfrmOperatoriProprietariModify::Save() {
  try {
    if (!ibtLocal.InTransaction()) ibtLocal.StartTransaction();
    pbProgres->setRange(0, lbInclusi->count() + lbNeinclusi->count());
    pbProgres->setValue(0);
    auto run = [this](const std::string& aSQL, int aOwner) {
      TIB_Query q;
      q.SetIB_Connection(qLocal.IB_Connection());
      q.SetIB_Transaction(&ibtLocal);
      q.SQL().SetText(aSQL);
      // The parameters are looked up first because the statements differ: the DELETE has no
      // IDGLOBAL.
      if (auto* p = q.FindParam("IDOA")) p->SetAsInteger(fIDOPERATOR);
      if (auto* p = q.FindParam("IDPROPRIETAR")) p->SetAsInteger(aOwner);
      if (auto* p = q.FindParam("IDGLOBAL")) p->SetAsString(GetNewIDGLOBAL());
      q.ExecSQL();
    };
    for (int i = 0; i < lbInclusi->count(); ++i) {
      // RDB$DATABASE holds exactly one row, so the SELECT yields one new row, or none when the
      // operator already has this owner. Saving an unchanged list thus adds no duplicates.
      run("INSERT INTO OA_PROPRIETARI (ID, IDOA, IDPROPRIETAR, IDGLOBAL, ISDIRTY) SELECT "
          "GEN_ID(OA_PROPRIETARI_GEN, 1),"
          " :IDOA, :IDPROPRIETAR, :IDGLOBAL, 1 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM "
          "OA_PROPRIETARI"
          " WHERE IDOA = :IDOA AND IDPROPRIETAR = :IDPROPRIETAR)",
          lbInclusi->item(i)->data(Qt::UserRole).toInt());
      pbProgres->setValue(pbProgres->value() + 1);
      QCoreApplication::processEvents();
    }
    for (int i = 0; i < lbNeinclusi->count(); ++i) {
      // An owner who had no access matches no row, and the statement then changes nothing.
      run("DELETE FROM OA_PROPRIETARI WHERE IDOA = :IDOA AND IDPROPRIETAR = :IDPROPRIETAR",
          lbNeinclusi->item(i)->data(Qt::UserRole).toInt());
      pbProgres->setValue(pbProgres->value() + 1);
      // Lets the progress bar repaint while the loop keeps the interface thread busy.
      QCoreApplication::processEvents();
    }
    ibtLocal.CommitRetaining();
    fResultID = fIDOPERATOR;
    return true;
  } catch (const std::exception& e) {
    if (IMessageBoxes* messages = ShellServices().messages) messages->WriteErrorLogFile(e.what());
    throw;
  }
}

}  // namespace bovaris
