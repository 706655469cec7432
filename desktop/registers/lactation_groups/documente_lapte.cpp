/*
 * Shows the milk documents of a date range in a grid and lets the user add, change, delete and
 * report them. TfrmDocumenteLapte turns its two dates and its filter into a call of
 * TdmDocumenteLapte::OpenRefresh, which reruns the query, and then updates the counter and labels.
 * Adding and changing go through TfrmDocumenteLapteModify, which edits one record in its own local
 * query and transaction. When that dialog is accepted, the list is reloaded on the saved document.
 * The document kinds 1 to 4 link the filter positions, the grid's icons and the dialog's choices.
 */
#include "desktop/registers/lactation_groups/documente_lapte.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "core/text/core_functions.h"
#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/registers/lactation_groups/groups_common.h"
#include "desktop/registers/lactation_groups/milk_document_checks.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/shell/exchange/utilities.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/db_grid.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {

// Draws the square inside a transparent margin, so the coloured marks of neighbouring grid rows do
// not touch. The border is a darker shade of the same colour.
QIcon Square(const QColor& aColor) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setBrush(aColor);
  painter.setPen(aColor.darker());
  painter.drawRect(3, 3, 10, 10);
  return QIcon(pixmap);
}

// The constructor reads the filter under this key and the destructor writes it, so both must build
// it here or the stored position would not be found again.
QString FilterKey() {
  return SettingsGroupOf(SetFormStorageInstanceSection("", "Iesiri Produse")) + QStringLiteral("/cbFiltrare");
}

// Without loaded options every option counts as off, so the checks that depend on one are skipped.
bool OptionOn(int aTag) {
  const auto options = CurrentOptions();
  return options && options->Bool(aTag);
}

// A result of 0 means that there is no default price. It comes back when options are not loaded,
// when the option is not set, and when std::stod throws because the text does not start with a
// number or is out of range.
double DefaultPrice() {
  const auto options = CurrentOptions();
  if (!options) return 0;
  try {
    return std::stod(options->Text(10238, "0"));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

// Position 0 is the entry for all documents, and a combo box without a selection reports -1. Both
// become -1, the value that switches off the type condition in the list's SQL.
int GetTypeOfByFilterPosition(int aPosition) { return aPosition >= 1 && aPosition <= 4 ? aPosition : -1; }

// ---- TdmDocumenteLapte --------------------------------------------------------

TdmDocumenteLapte::TdmDocumenteLapte() : trRead(&dmMain->dbSource()) {
  trRead.SetIsolation(tiCommitted);
  trRead.SetReadOnly(true);
  qMain.SetIB_Connection(&dmMain->dbSource());
  qMain.SetIB_Transaction(&trRead);
  // Both ends of the date range are included. ATYPEOF serves as value and switch in one: with -1
  // the first half of the OR holds for every row, with 2 only rows of type 2 pass.
  qMain.SQL().SetText(
      "SELECT ID, TYPEOF, EVENT_DATE, DOCUMENT_SERIE, DOCUMENT_NUMBER, QTY, PRET_VANZARE, VALOARE, "
      "OBSERVATII\r\n"
      "FROM DOCUMENTE_LAPTE\r\n"
      "WHERE EVENT_DATE >= :ADATABEGIN AND EVENT_DATE <= :ADATAEND\r\n"
      "AND ((-1 = :ATYPEOF) OR (TYPEOF = :ATYPEOF))\r\n"
      "ORDER BY EVENT_DATE DESC");
  qMain.AddCalculatedField("TYPEOF_STRING", ftString, 40);
  qMain.OnCalcFields = [](TNativeDataSet& aRow) {
    aRow.FieldByName("TYPEOF_STRING")
        .SetAsString(GetTypeOfIesireLapteString(aRow.FieldByName("TYPEOF").AsInteger()));
  };
}

TdmDocumenteLapte::~TdmDocumenteLapte() {
  // The query is closed before the transaction it reads through is ended.
  qMain.Close();
  if (trRead.Active()) trRead.Commit();
}

// Closing and committing first means that each refresh reads in a new transaction. The dates are
// cut to whole days, so a time of day in the arguments cannot shift the range. An aLocateID of 0
// or below skips the search.
void TdmDocumenteLapte::OpenRefresh(TDateTime aBegin, TDateTime aEnd, int aTypeOf, int aLocateID) {
  qMain.Close();
  if (trRead.Active()) trRead.Commit();
  qMain.ParamByName("ADATABEGIN").SetAsDateTime(std::floor(aBegin));
  qMain.ParamByName("ADATAEND").SetAsDateTime(std::floor(aEnd));
  qMain.ParamByName("ATYPEOF").SetAsInteger(aTypeOf);
  qMain.Open();
  if (aLocateID > 0) qMain.Locate("ID", TVariant(aLocateID), {});
}

// Gives -1 for a closed or empty list; the callers test for an ID above 0 before they use the row.
int TdmDocumenteLapte::GetID() {
  if (!qMain.Active() || qMain.Eof()) return -1;
  return qMain.FieldByName("ID").AsInteger();
}

// ---- TfrmDocumenteLapteModify -------------------------------------------------

TfrmDocumenteLapteModify::TfrmDocumenteLapteModify(QWidget* aParent) : TfrmCustomModifyBovaris(aParent) {
  setObjectName(QStringLiteral("frmDocumenteLapteModify"));
  cbTypeOf = new QComboBox(pClient);
  cbTypeOf->setObjectName(QStringLiteral("cbTypeOf"));
  // Each entry carries its kind as item data, so Setup can find the entry by value and the handler
  // below can write the value without counting on the position.
  for (int kind = 1; kind <= 4; ++kind)
    cbTypeOf->addItem(QString::fromStdString(GetTypeOfIesireLapteString(kind)), kind);
  // Qt emits activated only for a choice made by the user. When Setup calls setCurrentIndex,
  // nothing is written back to the record.
  connect(cbTypeOf, &QComboBox::activated, this, [this](int) {
    // The record has to be in an editing state before a field is set; if it cannot be put into
    // one, the choice is not written.
    if (dsLocal->EnsureEditing()) qLocal.FieldByName("TYPEOF").SetAsInteger(cbTypeOf->currentData().toInt());
  });
  edData = new TIB_norvaDateEdit(pClient);
  edData->setObjectName(QStringLiteral("edData"));
  edData->SetDataSource(dsLocal);
  edData->SetDataField("EVENT_DATE");
  auto edit = [this](const char* aName, const char* aField) {
    auto* control = new TDBEdit(pClient);
    control->setObjectName(QString::fromLatin1(aName));
    control->SetDataSource(dsLocal);
    control->SetDataField(aField);
    return control;
  };
  edSerie = edit("edSerie", "DOCUMENT_SERIE");
  edNumar = edit("edNumar", "DOCUMENT_NUMBER");
  edCantitate = edit("edCantitate", "QTY");
  edPret = edit("edPret", "PRET_VANZARE");
  edObservatii = edit("edObservatii", "OBSERVATII");
  ClientForm()->addRow(QStringLiteral("Tip Document"), cbTypeOf);
  ClientForm()->addRow(QStringLiteral("Data"), edData);
  ClientForm()->addRow(QStringLiteral("Serie"), edSerie);
  ClientForm()->addRow(QStringLiteral("Numar"), edNumar);
  ClientForm()->addRow(QStringLiteral("Cantitate"), edCantitate);
  ClientForm()->addRow(QStringLiteral("Pret Vanzare"), edPret);
  ClientForm()->addRow(QStringLiteral("Observatii"), edObservatii);
  setWindowTitle(QStringLiteral("Documente Lapte"));
  resize(420, 280);
}

// The base class runs first because the code below uses fID and fInternalState. The local
// transaction is restarted before the query opens, so the record is read in a new one.
void TfrmDocumenteLapteModify::Setup(int aTypeOf, int aID) {
  TfrmCustomModifyBovaris::Setup(aTypeOf, aID);
  setWindowTitle(QStringLiteral("Documente Lapte"));
  RestartTransaction(ibtLocal);
  qLocal.Close();
  qLocal.SQL().SetText("SELECT * FROM DOCUMENTE_LAPTE WHERE ID = :ID");
  qLocal.ParamByName("ID").SetAsInteger(fID);
  qLocal.Open();
  // Editing needs the row to be there still. If it is gone, the dialog goes on as an insert, and
  // fInternalState is changed to match.
  if (fInternalState == dssEdit && !qLocal.Eof()) {
    qLocal.Edit();
  } else {
    fInternalState = dssInsert;
    // The link between ID and its generator is set before Insert, so the new record can draw its
    // ID from there.
    qLocal.GeneratorLinks().SetText("ID=DOCUMENTE_LAPTE_GEN");
    qLocal.Insert();
    // The date comes from the database server and not from the local clock, and is cut to a whole
    // day.
    qLocal.FieldByName("EVENT_DATE").SetAsDateTime(std::floor(dmMain->GetServerDate()));
    qLocal.FieldByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
    const double price = DefaultPrice();
    // A default of 0 is not written. The field then stays null, and the price check in Validate
    // can still tell that no price was entered.
    if (price != 0) qLocal.FieldByName("PRET_VANZARE").SetAsFloat(price);
    qLocal.FieldByName("TYPEOF").SetAsInteger(1);
  }
  const TIB_Column& typeOf = qLocal.FieldByName("TYPEOF");
  // A null type is looked up as 0, which no entry carries. findData then returns -1, and the combo
  // box shows no selection.
  cbTypeOf->setCurrentIndex(cbTypeOf->findData(typeOf.IsNull() ? 0 : typeOf.AsInteger()));
  cbTypeOf->setFocus();
}

// Stops at the first rule that fails, shows its message and puts the focus on the control to
// correct, so the user sees one problem at a time.
bool TfrmDocumenteLapteModify::Validate() {
  // The visible text and the field are both tested, so an emptied edit is caught even while the
  // field still holds a date.
  if (Trim(edData->text().toStdString()).empty() || qLocal.FieldByName("EVENT_DATE").IsNull()) {
    ShowWarningMessage(kIntroduceData);
    edData->setFocus();
    return false;
  }
  if (qLocal.FieldByName("QTY").IsNull() || Trim(qLocal.FieldByName("QTY").AsString()).empty()) {
    ShowWarningMessage(kIntroduceCantitatea);
    edCantitate->setFocus();
    return false;
  }
  // A price is required only while this option is on. The test is for null, so an entered price of
  // 0 passes.
  if (OptionOn(10236) && qLocal.FieldByName("PRET_VANZARE").IsNull()) {
    ShowWarningMessage(kIntroducePretul);
    edPret->setFocus();
    return false;
  }
  // The search for an existing document of the same type and date runs only while this option is
  // on. It uses the dialog's own transaction and is also given the record's ID, or -1 while it has
  // none.
  if (OptionOn(10239)) {
    const TIB_Column& id = qLocal.FieldByName("ID");
    if (ExistDocumentLapte(ibtLocal, qLocal.FieldByName("TYPEOF").AsInteger(),
                           qLocal.FieldByName("EVENT_DATE").AsDateTime(),
                           id.IsNull() ? -1 : id.AsInteger())) {
      ShowWarningMessage(kDocumentExistent);
      cbTypeOf->setFocus();
      return false;
    }
  }
  return true;
}

bool TfrmDocumenteLapteModify::Save() {
  // Without a record being edited or inserted there is nothing to post, and the result is false.
  if (qLocal.State() != dssEdit && qLocal.State() != dssInsert) return false;
  return SavePosted();
}

bool TfrmDocumenteLapteModify::Cancel() {
  // An error while dropping the edits must not keep the base class from doing its own cancel, so
  // it is swallowed here.
  try {
    if (qLocal.State() == dssEdit || qLocal.State() == dssInsert) qLocal.Cancel();
  } catch (const std::exception&) {
    // The transaction is rolled back below anyway.
  }
  return TfrmCustomModifyBovaris::Cancel();
}

// ---- TfrmDocumenteLapte -------------------------------------------------------

TfrmDocumenteLapte::TfrmDocumenteLapte() : TfrmMasterBovaris("TfrmDocumenteLapte") {
  setObjectName(QStringLiteral("frmDocumenteLapte"));
  setWindowTitle(QStringLiteral("Documente Lapte"));
  // The data module has to exist before the data source, which takes the address of its query.
  dm = std::make_unique<TdmDocumenteLapte>();
  dsMain = new TDataSource(&dm->qMain, this);
  auto* root = new QVBoxLayout(this);
  auto* filters = new QHBoxLayout();
  filters->addWidget(new QLabel(QStringLiteral("Data inceput"), this));
  edDataInceput = new TnorvaDateEdit(this);
  filters->addWidget(edDataInceput);
  filters->addWidget(new QLabel(QStringLiteral("Data Sfarsit"), this));
  edDataSfarsit = new TnorvaDateEdit(this);
  filters->addWidget(edDataSfarsit);
  filters->addWidget(new QLabel(QStringLiteral("Filtrare"), this));
  cbFiltrare = new QComboBox(this);
  // This entry takes position 0, so the kinds added next sit at positions 1 to 4, just as
  // GetTypeOfByFilterPosition expects.
  cbFiltrare->addItem(QStringLiteral("Toate"));
  for (int kind = 1; kind <= 4; ++kind)
    cbFiltrare->addItem(QString::fromStdString(GetTypeOfIesireLapteString(kind)));
  filters->addWidget(cbFiltrare, 1);
  root->addLayout(filters);
  auto* current = new QFormLayout();
  lTipDocument = new QLabel(this);
  lObservatii = new QLabel(this);
  current->addRow(QStringLiteral("Tip Document"), lTipDocument);
  current->addRow(QStringLiteral("Observatii"), lObservatii);
  root->addLayout(current);
  ibgMain = new TDBGrid(dsMain, this);
  ibgMain->setObjectName(QStringLiteral("ibgMain"));
  // With automatic columns off, the grid shows only the columns added below, and fields such as ID
  // and OBSERVATII stay out of it.
  ibgMain->Model()->SetAutoColumns(false);
  ibgMain->Model()->AddColumn(Column("TYPEOF", QString(), 22));
  ibgMain->Model()->AddColumn(Column("EVENT_DATE", QStringLiteral("Data Document")));
  ibgMain->Model()->AddColumn(Column("DOCUMENT_SERIE", QStringLiteral("Serie")));
  ibgMain->Model()->AddColumn(Column("DOCUMENT_NUMBER", QStringLiteral("Numar")));
  ibgMain->Model()->AddColumn(Column("QTY", QStringLiteral("Cantitate")));
  ibgMain->Model()->AddColumn(Column("PRET_VANZARE", QStringLiteral("Pret Vanzare")));
  ibgMain->Model()->AddColumn(Column("VALOARE", QStringLiteral("Valoare")));
  SetupReadOnlyGridView(ibgMain);
  // The images belong to column 0 and are keyed by the TYPEOF value of the row, so a new document
  // kind also needs an entry here.
  ibgMain->SetColumnImages(0, {{1, Square(QColor(0x2E, 0x7D, 0xD0))},
                               {2, Square(QColor(0x2E, 0xA0, 0x44))},
                               {3, Square(QColor(0xE0, 0xA0, 0x20))},
                               {4, Square(QColor(0x90, 0x90, 0x90))}});
  ibgMain->View()->setColumnWidth(0, 24);
  ibgMain->View()->horizontalHeader()->setStretchLastSection(true);
  ibgMain->View()->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: rgb(166, 202, 240); padding-left: 2px; }"));
  root->addWidget(ibgMain, 1);
  auto* buttons = new QHBoxLayout();
  sbtnAdauga = new QPushButton(QStringLiteral("Adauga"), this);
  sbtnModifica = new QPushButton(QStringLiteral("Modifica"), this);
  sbtnSterge = new QPushButton(QStringLiteral("Sterge"), this);
  sbtnRaport = new QPushButton(QStringLiteral("Vizualizare Raport"), this);
  lRecCount = new QLabel(this);
  for (QWidget* w : {static_cast<QWidget*>(sbtnAdauga), static_cast<QWidget*>(sbtnModifica),
                     static_cast<QWidget*>(sbtnSterge), static_cast<QWidget*>(sbtnRaport)})
    buttons->addWidget(w);
  buttons->addStretch(1);
  buttons->addWidget(lRecCount);
  root->addLayout(buttons);

  {
    auto settings = ProgramSettings();
    const int stored = settings->value(FilterKey(), 0).toInt();
    // A stored position outside the present entries falls back to 0, which shows all documents.
    cbFiltrare->setCurrentIndex(stored >= 0 && stored < cbFiltrare->count() ? stored : 0);
  }
  const TDateTime today = std::floor(dmMain->GetServerDate());
  const TDateTimeParts parts = DecodeDateTime(today);
  // The range starts as the current month so far: on 17 March it runs from 1 March to 17 March.
  edDataInceput->SetDate(EncodeDate(parts.year, parts.month, 1));
  edDataSfarsit->SetDate(today);
  // Today is the edit's own value already: show it.
  edDataSfarsit->SetDataNull(false);

  // The signals are connected after the filter and dates have their first values, so setting those
  // does not reload the list. The first load is left to Setup.
  connect(cbFiltrare, &QComboBox::currentIndexChanged, this, [this](int) { Reload(); });
  // Reloads when editing of a date ends, not at each key, so half-typed dates do not start a
  // query.
  for (TnorvaDateEdit* edit : {edDataInceput, edDataSfarsit})
    connect(edit->lineEdit(), &QLineEdit::editingFinished, this, [this] { Reload(); });
  connect(sbtnAdauga, &QPushButton::clicked, this, &TfrmDocumenteLapte::sbtnAdaugaClick);
  connect(sbtnModifica, &QPushButton::clicked, this, &TfrmDocumenteLapte::sbtnModificaClick);
  connect(ibgMain->View(), &QAbstractItemView::doubleClicked, this, &TfrmDocumenteLapte::sbtnModificaClick);
  connect(sbtnSterge, &QPushButton::clicked, this, &TfrmDocumenteLapte::sbtnStergeClick);
  connect(sbtnRaport, &QPushButton::clicked, this, &TfrmDocumenteLapte::sbtnRaportClick);
  connect(dsMain, &TDataSource::recordChanged, this, &TfrmDocumenteLapte::SetRecCount);
  resize(820, 480);
}

TfrmDocumenteLapte::~TfrmDocumenteLapte() {
  // An exception that leaves a destructor ends the program, so a failure to store the filter is
  // dropped.
  try {
    auto settings = ProgramSettings();
    settings->setValue(FilterKey(), cbFiltrare->currentIndex());
  } catch (const std::exception&) {
    // The filter is only a convenience.
  }
  // Qt would delete these children only in the base class destructor, after dm and its query are
  // already destroyed. Deleting them here, the grid before its data source, keeps them from
  // pointing at a query that is gone.
  delete ibgMain;
  delete dsMain;
}

void TfrmDocumenteLapte::Setup() {
  TfrmMasterBovaris::Setup();
  Reload();
}

int TfrmDocumenteLapte::GetTYPEOF() const { return GetTypeOfByFilterPosition(cbFiltrare->currentIndex()); }

void TfrmDocumenteLapte::Reload(int aLocateID) {
  dm->OpenRefresh(edDataInceput->Date(), edDataSfarsit->Date(), GetTYPEOF(),
                  aLocateID > 0 ? aLocateID : dm->GetID());
  SetRecCount();
}

void TfrmDocumenteLapte::Refresh() { Reload(); }

// Runs after each reload and whenever the data source reports another record, so the counter and
// labels follow the grid. On an empty list the position is 0 and both labels are cleared.
void TfrmDocumenteLapte::SetRecCount() {
  TIB_Query& q = dm->qMain;
  const int total = q.Active() ? q.RecordCount() : 0;
  lRecCount->setText(QString::fromStdString(FormatProgress(total > 0 && !q.Eof() ? q.RecNo() : 0, total)));
  const bool any = dm->GetID() > 0;
  lTipDocument->setText(any ? QString::fromStdString(q.FieldByName("TYPEOF_STRING").AsString()) : QString());
  lObservatii->setText(any ? QString::fromStdString(q.FieldByName("OBSERVATII").AsString()) : QString());
}

// The enabled state set here is also what the click handlers test. The report button does not
// follow the group rights but whether the report is available.
void TfrmDocumenteLapte::HideNoRightPages() {
  const TGroupRights rights = CurrentGroupRights();
  sbtnAdauga->setEnabled(rights.canAdd);
  sbtnModifica->setEnabled(rights.canEdit);
  sbtnSterge->setEnabled(rights.canDelete);
  sbtnRaport->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportDocumenteLapte));
}

void TfrmDocumenteLapte::sbtnAdaugaClick() {
  if (!sbtnAdauga->isEnabled()) return;
  TfrmDocumenteLapteModify dialog(this);
  dialog.Setup(dssInsert, -1);
  // Reloading on the new record's ID selects it, provided that its date and type fall within the
  // current filter.
  if (RunGroupDialog(dialog) == QDialog::Accepted) Reload(dialog.GetResultID());
}

void TfrmDocumenteLapte::sbtnModificaClick() {
  // A double click in the grid arrives here without passing through the button, so the button's
  // state is tested again. Without this, a user who lacks the edit right could open the dialog.
  if (!sbtnModifica->isEnabled()) return;
  const int id = dm->GetID();
  if (id <= 0) {
    ShowWarningMessage(kNuEsteSelectataNiciO);
    return;
  }
  TfrmDocumenteLapteModify dialog(this);
  dialog.Setup(dssEdit, id);
  if (RunGroupDialog(dialog) == QDialog::Accepted) Reload(id);
}

void TfrmDocumenteLapte::sbtnStergeClick() {
  if (!sbtnSterge->isEnabled()) return;
  const int id = dm->GetID();
  if (id <= 0) {
    ShowWarningMessage(kNuEsteSelectataNiciO);
    return;
  }
  // Any answer other than yes leaves the document in place. The question comes only once a row is
  // known to be selected.
  if (ShowConfirmMessage(kIntrebareStergere) != kMessageResultYes) return;
  DmDeletes().DeleteRecord("DOCUMENTE_LAPTE", id);
  Reload();
}

void TfrmDocumenteLapte::sbtnRaportClick() {
  // ReportStarter can be null, and a click then does nothing.
  if (!sbtnRaport->isEnabled() || !ReportStarter()) return;
  ReportStarter()->StartReportAditionalOptions(kRaportDocumenteLapte, -1, true);
}

}  // namespace bovaris
