/*
 * Describes the simple registers as data, a list definition and a dialog definition for each, and
 * adds code only where a register departs from the generic behaviour. Counties and localities
 * replace the way a new row is made when synchronisation is on. The owner classification adds a
 * combo box whose choice restricts the list through the module's filter. The groupings offered
 * there are edited in a grid dialog that keeps one transaction open from its construction until it
 * is saved or abandoned. The record builders produce the JSON form of a county or locality.
 */
#include "desktop/registers/nomenclatures/simple_nomenclatures.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/json_segments.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/quick_add.h"
#include "desktop/widgets/dataset_model.h"

namespace bovaris {

namespace {

// Common part of the list definitions below, all of which use the Hard delete pattern. The
// ordering is kept apart from the SELECT, and the caller adds the columns, the details and any
// exceptions.
TNomenclatureDef Hard(const char* aWindow, const char* aCaption, const char* aTable, const char* aDialog,
                      std::string aSelect, std::string aOrder) {
  TNomenclatureDef d;
  d.windowType = aWindow;
  d.caption = aCaption;
  d.table = aTable;
  d.pattern = TDeletePattern::Hard;
  d.dialogClass = aDialog;
  d.selectSQL = std::move(aSelect);
  d.orderBy = std::move(aOrder);
  return d;
}

// Dialog with a single required field, shared by the three classification dialogs.
TDialogDef Denumire(const char* aDialog, const char* aTable) {
  TDialogDef d;
  d.dialogClass = aDialog;
  d.table = aTable;
  TDialogFieldDef denumire{"ibedDenumire", "Denumire", "DENUMIRE"};
  denumire.requiredText = "Introduceti Denumirea!";
  d.fields = {denumire};
  d.width = 380;
  return d;
}

}  // namespace

namespace {

constexpr std::uint16_t kJsonTableName = 10;

// The first characters (not bytes) of a text.
std::string Left(const std::string& aText, int aCount) {
  // Goes through QString so that a letter with a diacritic, two bytes in UTF-8, counts as one and
  // is never cut in half.
  return QString::fromStdString(aText).left(aCount).toStdString();
}

std::string ServerRecord(const char* aTable, const std::string& aIDGlobal) {
  return SetSegmentString(SetSegmentStringByKey("", kJsonTableName, aTable), "IDGLOBAL", aIDGlobal);
}

// Applied last by both record builders, it marks the record dirty and starts its version at 0.
std::string Sync(std::string aJSON) {
  return SetSegmentInteger(SetSegmentInteger(aJSON, "ISDIRTY", 1), "REC_VERSION", 0);
}

}  // namespace

// Name and code are cut to 20 and 2 characters, so a 25-character name goes out as its first 20;
// the global ID is passed whole.
std::string JudetServerRecord(const std::string& aIDGlobal, const std::string& aNume,
                              const std::string& aCod) {
  std::string json = ServerRecord("JUDETE", aIDGlobal);
  json = SetSegmentString(json, "NUME", Left(aNume, 20));
  json = SetSegmentString(json, "COD", Left(aCod, 2));
  return Sync(json);
}

// The county is referred to by its global ID, not by the local IDJUDET that the dialog stores.
std::string LocalitateServerRecord(const std::string& aIDGlobal, const std::string& aJudetIDGlobal,
                                   const std::string& aNume) {
  std::string json = ServerRecord("LOCALITATI", aIDGlobal);
  json = SetSegmentString(json, "JUDET_IDGLOBAL", aJudetIDGlobal);
  json = SetSegmentString(json, "NUME", Left(aNume, 20));
  return Sync(json);
}

TNomenclatureDef JudeteDef() {
  TNomenclatureDef d = Hard("TfrmJudete", "Judete", "JUDETE", kJudeteModify,
                            "SELECT M.ID, M.NUME, M.COD FROM JUDETE M", "M.NUME");
  d.noRowWarning = kNuEsteSelectataValida;
  d.deleteNeedsRow = false;
  d.columns = {{"NUME", "NUME", 0}, {"COD", "COD", 60}};
  d.details = {{"ID", "ID"}, {"NUME", "Nume"}, {"COD", "Cod"}};
  return d;
}

// Both tables have a NUME, so the aliases LOCALITATE and JUDET keep them apart, and the columns
// and details must use those aliases. The LEFT JOIN keeps a locality in the list even when its
// county is missing.
TNomenclatureDef LocalitatiDef() {
  TNomenclatureDef d = Hard("TfrmLocalitati", "Localitati", "LOCALITATI", kLocalitatiModify,
                            "SELECT M.ID, M.NUME AS LOCALITATE, M.TYPEOF, J.NUME AS JUDET FROM LOCALITATI M"
                            " LEFT JOIN JUDETE J ON J.ID = M.IDJUDET",
                            "M.NUME");
  d.noRowWarning = kNuEsteSelectataValida;
  d.deleteNeedsRow = false;
  d.columns = {{"LOCALITATE", "LOCALITATE", 0}, {"JUDET", "JUDET", 112}};
  d.details = {{"ID", "ID"}, {"LOCALITATE", "Nume"}, {"JUDET", "Judet"}};
  return d;
}

TNomenclatureDef ClasificareDef() {
  TNomenclatureDef d = Hard("TfrmClasificare", "Clasificare Proprietari", "CLASIFICARE", kClasificareModify,
                            "SELECT M.ID, M.DENUMIRE FROM CLASIFICARE M", "M.DENUMIRE");
  // The column matched with the filter's idMaster, which TfrmClasificare sets from its combo box.
  d.masterColumn = "IDCLASIFICAREMASTER";
  d.deleteNeedsRow = false;
  d.columns = {{"DENUMIRE", "DENUMIRE", 0}};
  d.details = {{"DENUMIRE", "Denumire"}};
  return d;
}

TNomenclatureDef ClasificareAfectiuniDef() {
  TNomenclatureDef d =
      Hard("TfrmClasificareAfectiuni", "Clasificare Afectiuni", "CLASIFICAREAFECTIUNI",
           kClasificareAfectiuniModify, "SELECT M.ID, M.DENUMIRE FROM CLASIFICAREAFECTIUNI M", "M.DENUMIRE");
  d.columns = {{"DENUMIRE", "DENUMIRE", 0}};
  d.details = {{"DENUMIRE", "Denumire"}};
  return d;
}

TNomenclatureDef ClasificareMedicamenteDef() {
  TNomenclatureDef d = Hard("TfrmClasificareMedicamente", "Clasificare Medicamente", "CLASIFICAREMEDICAMENTE",
                            kClasificareMedicamenteModify,
                            "SELECT M.ID, M.DENUMIRE FROM CLASIFICAREMEDICAMENTE M", "M.DENUMIRE");
  d.columns = {{"DENUMIRE", "DENUMIRE", 0}};
  d.details = {{"DENUMIRE", "Denumire"}};
  return d;
}

TDialogDef JudeteModifyDef() {
  TDialogDef d;
  d.dialogClass = kJudeteModify;
  d.table = "JUDETE";
  TDialogFieldDef nume{"ibedNume", "Judet", "NUME"};
  nume.requiredText = "Introduceti numele judetului!";
  TDialogFieldDef cod{"ibedCod", "Cod", "COD"};
  cod.requiredText = "Introduceti codul judetului!";
  cod.upperCase = true;
  d.fields = {nume, cod};
  d.width = 380;
  return d;
}

TDialogDef LocalitatiModifyDef() {
  TDialogDef d;
  d.dialogClass = kLocalitatiModify;
  d.table = "LOCALITATI";
  TDialogFieldDef nume{"ibedNume", "Localitate", "NUME"};
  nume.requiredText = "Introduceti Localitatea!";
  TDialogFieldDef judet{"iblcJudet", "Judet", "IDJUDET", TFieldKind::Lookup};
  judet.requiredText = "Selectati Judetul!";
  // COALESCE is needed because joining a NULL code would make the whole text NULL. Cluj with code
  // CJ shows as "Cluj ( CJ )", 11 characters; a 20-character name with a 2-character code makes 27
  // and is cut to 25, losing the closing " )".
  judet.lookupSQL =
      "SELECT ID, NUME, COD, SUBSTRING(NUME || ' ( ' || COALESCE(COD, '') || ' )' FROM 1 FOR 25) AS FULLNAME"
      " FROM JUDETE ORDER BY NUME";
  judet.lookupDisplay = "FULLNAME";
  // Lets a missing county be added from within the dialog; the new ID comes back through the
  // reference.
  judet.quickAdd = [](int& aID) { return AddJudet(aID); };
  d.fields = {nume, judet};
  // The county comes before the name here, the reverse of the order in which the fields are laid
  // out.
  d.checkOrder = {"iblcJudet", "ibedNume"};
  d.width = 420;
  return d;
}

TDialogDef ClasificareModifyDef() {
  TDialogDef d = Denumire(kClasificareModify, "CLASIFICARE");
  // Must name the same column as ClasificareDef, so that a new row belongs to the grouping by
  // which the list is filtered.
  d.masterColumn = "IDCLASIFICAREMASTER";
  return d;
}

TDialogDef ClasificareAfectiuniModifyDef() {
  return Denumire(kClasificareAfectiuniModify, "CLASIFICAREAFECTIUNI");
}

TDialogDef ClasificareMedicamenteModifyDef() {
  return Denumire(kClasificareMedicamenteModify, "CLASIFICAREMEDICAMENTE");
}

TdmJudeteLocalitati::TdmJudeteLocalitati(TNomenclatureDef aDef, std::string aRemoteDialog)
    : TdmNomenclature(std::move(aDef)), fRemoteDialog(std::move(aRemoteDialog)) {}

// Editing, and adding with synchronisation off, take the ordinary local path. Otherwise the remote
// dialog must answer 1 (accepted); with any other result, or none, the method returns false and
// leaves aID unchanged.
bool TdmJudeteLocalitati::OpenDialog(bool aEdit, int& aID) {
  if (aEdit || !IsSyncronize()) return TdmNomenclature::OpenDialog(aEdit, aID);
  // Created on the server first, then copied here.
  TModalOpenArgs args;
  const auto result = ModalOpeners().Open(fRemoteDialog, args);
  if (!result || *result != 1) return false;
  aID = args.id;
  return true;
}

// The window always gets a TdmJudeteLocalitati here, and the cast in HideNoRightPages relies on
// that.
TfrmJudeteLocalitati::TfrmJudeteLocalitati(TNomenclatureDef aDef, std::string aRemoteDialog)
    : TfrmNomenclature(std::make_unique<TdmJudeteLocalitati>(std::move(aDef), std::move(aRemoteDialog))) {
  lAtentie = new QLabel(QString::fromUtf8(kAdaugareDoarConectat), this);
  lAtentie->setObjectName(QStringLiteral("lAtentie"));
  lAtentie->setStyleSheet(QStringLiteral("color: #B00000; font-weight: bold;"));
  fTopArea->addWidget(lAtentie);
}

// The base class runs first and applies the rights. This override may only disable the insert
// button afterwards, so it never gives back a right the operator lacks.
void TfrmJudeteLocalitati::HideNoRightPages() {
  TfrmNomenclature::HideNoRightPages();
  const bool sync = IsSyncronize();
  lAtentie->setVisible(sync);
  // With synchronisation on a new row is made on the server, through its
  // dialog once that is built.
  if (sync && !ModalOpeners().IsBuilt(static_cast<TdmJudeteLocalitati&>(Module()).RemoteDialog()))
    bbtnInsert->setEnabled(false);
}

TfrmClasificare::TfrmClasificare() : TfrmNomenclature(std::make_unique<TdmNomenclature>(ClasificareDef())) {
  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel(QStringLiteral("Grupare"), this));
  iblcGrupare = new QComboBox(this);
  iblcGrupare->setObjectName(QStringLiteral("iblcGrupare"));
  iblcGrupare->setMinimumWidth(270);
  row->addWidget(iblcGrupare);
  row->addStretch(1);
  fTopArea->addLayout(row);
  // No selection (index -1) becomes idMaster -1. The list is reopened only if it is already open,
  // so a choice made earlier just sets the filter.
  connect(iblcGrupare, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    Module().Filter().idMaster = aIndex < 0 ? -1 : iblcGrupare->itemData(aIndex).toInt();
    if (Module().qMain().Active()) Module().OpenRefresh(-1);
  });
}

TfrmClasificare::~TfrmClasificare() = default;

// Loads the groupings in a short transaction of its own, committed before the list itself is set
// up.
void TfrmClasificare::Setup() {
  TIB_Transaction tr(&dmMain->dbSource());
  TIB_Query q;
  q.SetIB_Connection(&dmMain->dbSource());
  q.SetIB_Transaction(&tr);
  q.SQL().SetText("SELECT ID, DENUMIRE FROM CLASIFICAREMASTER ORDER BY DENUMIRE");
  tr.StartTransaction();
  q.Open();
  // Clearing and filling the combo box would otherwise fire the index handler, which reopens an
  // active list for every intermediate selection.
  const QSignalBlocker block(iblcGrupare);
  iblcGrupare->clear();
  for (; !q.Eof(); q.Next())
    iblcGrupare->addItem(QString::fromStdString(q.FieldByName("DENUMIRE").AsString()),
                         q.FieldByName("ID").AsInteger());
  q.Close();
  tr.Commit();
  iblcGrupare->setCurrentIndex(iblcGrupare->count() > 0 ? 0 : -1);
  // The handler is blocked, so the filter is set by hand, and before the base Setup runs so that
  // it finds the first grouping already in place.
  Module().Filter().idMaster = iblcGrupare->count() > 0 ? iblcGrupare->itemData(0).toInt() : -1;
  TfrmNomenclature::Setup();
}

// Opens the query in its own read-committed transaction, which stays open while the user edits.
// Grid changes go through dsLocal into qLocal and become permanent only when sbtnSaveClick
// commits.
TfrmClasificareMasterModify::TfrmClasificareMasterModify(QWidget* aParent)
    : QDialog(aParent), ibtLocal(&dmMain->dbSource()) {
  setObjectName(QStringLiteral("TfrmClasificareMasterModify"));
  setWindowTitle(QStringLiteral("Definire Grupari"));
  ibtLocal.SetIsolation(tiCommitted);
  qLocal.SetIB_Connection(&dmMain->dbSource());
  qLocal.SetIB_Transaction(&ibtLocal);
  qLocal.SQL().SetText("SELECT ID, DENUMIRE FROM CLASIFICAREMASTER ORDER BY ID");
  ibtLocal.StartTransaction();
  qLocal.Open();
  dsLocal = new TDataSource(&qLocal, this);
  auto* layout = new QVBoxLayout(this);
  ibgMain = new TDBGrid(dsLocal, this);
  ibgMain->setObjectName(QStringLiteral("ibgMain"));
  ibgMain->SetReadOnly(false);
  // Automatic columns are switched off first, so that the grid shows just the two added below.
  ibgMain->Model()->SetAutoColumns(false);
  TGridColumn id;
  id.fieldName = "ID";
  id.caption = QStringLiteral("ID");
  id.width = 41;
  TGridColumn denumire;
  denumire.fieldName = "DENUMIRE";
  denumire.caption = QStringLiteral("Denumire");
  ibgMain->Model()->AddColumn(id);
  ibgMain->Model()->AddColumn(denumire);
  ibgMain->View()->setColumnWidth(0, 41);
  ibgMain->View()->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(ibgMain, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* save = new QPushButton(QStringLiteral("Salvare"), this);
  save->setObjectName(QStringLiteral("sbtnSave"));
  auto* cancel = new QPushButton(QStringLiteral("Abandon"), this);
  cancel->setObjectName(QStringLiteral("sbtnCancel"));
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, [this] { sbtnSaveClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { sbtnCancelClick(); });
  resize(420, 260);
}

// The grid goes before its data source, and the data source before the query it reads. Both are
// children of the dialog, so left to Qt they would be deleted after the member qLocal was already
// gone. The rollback covers a dialog closed without either button, and its exceptions are
// swallowed because one leaving a destructor would end the program.
TfrmClasificareMasterModify::~TfrmClasificareMasterModify() {
  delete ibgMain;
  delete dsLocal;
  qLocal.Close();
  if (ibtLocal.InTransaction()) {
    try {
      ibtLocal.Rollback();
    } catch (const std::exception&) {
    }
  }
}

// A row still being edited must be posted first, or the commit would miss it. If posting or
// committing fails, accept() is not reached: the message is shown and the dialog stays open with
// its transaction, so the user can correct the row or abandon.
void TfrmClasificareMasterModify::sbtnSaveClick() {
  try {
    if (qLocal.State() == dssEdit || qLocal.State() == dssInsert) dsLocal->Post();
    ibtLocal.CommitRetaining();
    accept();
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

// Cancel drops only the row being edited; rows already posted are undone by the rollback. Escape
// goes straight to reject() and leaves this work to the destructor.
void TfrmClasificareMasterModify::sbtnCancelClick() {
  if (qLocal.State() == dssEdit || qLocal.State() == dssInsert) qLocal.Cancel();
  RollbackRetainingIfActive(ibtLocal);
  reject();
}

}  // namespace bovaris
