/*
 * Provides the base dialogs of the management module and the small windows built on them. Input
 * dialogs are prepared by Setup and close with OK only when the date check and the descendant's
 * Validate both agree; info windows just show data and run AfterClose when dismissed. Datasets are
 * created in the constructors from ManagementRemoteDB, so that must be set before a window is
 * made. The result viewer loads a statement into the base's dataset, shows it in a grid and can
 * write the same rows to a text file.
 */
#include "desktop/management/lists/hbdb_info.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <fstream>

#include "core/text/core_functions.h"
#include "desktop/management/declarations/management_declarations.h"
#include "desktop/management/declarations/management_messages.h"
#include "desktop/widgets/core_ui_functions.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

// --------------------------------------------------------------- input data

TfrmHBDB_InputData::TfrmHBDB_InputData(QWidget* aParent) : QDialog(aParent) {
  setWindowTitle(QStringLiteral("Bovaris Remote DB"));
  buttons = MakeSaveButtons(this);
  auto* l = new QVBoxLayout(this);
  pClient = new QWidget(this);
  clientLayout = new QVBoxLayout(pClient);
  l->addWidget(pClient, 1);
  l->addWidget(buttons.pSave);
  connect(buttons.btnSave, &QPushButton::clicked, this, [this] { SaveClicked(); });
  connect(buttons.btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// The descendant fills the form first, so the input colours are applied to the finished controls;
// AfterSetup then comes last and can rely on both.
void TfrmHBDB_InputData::Setup() {
  InternalSetup();
  UpdateFormInputColors(this);
  AfterSetup();
}

void TfrmHBDB_InputData::SaveClicked() {
  // Taking the focus away ends the edit in progress before its value is checked. No widget may
  // have the focus, hence the test.
  if (focusWidget()) focusWidget()->clearFocus();
  // Validate runs only once the dates have passed; if either check fails, the dialog stays open.
  if (CheckFormDates(this) && Validate()) accept();
}

TfrmHBDB_SelectionScanListe::TfrmHBDB_SelectionScanListe(QWidget* aParent) : TfrmHBDB_InputData(aParent) {
  setWindowTitle(QStringLiteral("Selectati ce lista doriti sa folositi"));
  fqMain = CreateXDataset(ManagementRemoteDB);
  fqMain->SQL().Add("SELECT ID, NAME,");
  // Two counts for each list: all its items, then only those with an animal. A list of 10 scans, 7
  // of them with IDANIMAL, shows 10 and 7.
  fqMain->SQL().Add(
      "(SELECT COUNT(ID) FROM SCAN_CODE_LIST_ITEMS SCLI WHERE SCLI.IDLISTA = SCL.ID) AS TOTAL_SCANAT,");
  fqMain->SQL().Add(
      "(SELECT COUNT(ID) FROM SCAN_CODE_LIST_ITEMS SCLI WHERE SCLI.IDLISTA = SCL.ID"
      " AND SCLI.IDANIMAL IS NOT NULL) AS TOTAL_ANIMALE");
  fqMain->SQL().Add("FROM SCAN_CODE_LISTS SCL");
  fqMain->SQL().Add("ORDER BY NAME");
  fSource = new TDataSource(fqMain.get(), this);
  grid = new TDBGrid(fSource, pClient);
  clientLayout->addWidget(grid);
  connect(grid->View(), &QAbstractItemView::doubleClicked, this, [this] {
    // A double click takes the same path as the save button, checks included, and does nothing
    // while that button is disabled.
    if (buttons.btnSave->isEnabled()) SaveClicked();
  });
}

TfrmHBDB_SelectionScanListe::~TfrmHBDB_SelectionScanListe() {
  // Freed from the user down to the used: grid, source, then the dataset as a member. Left to Qt,
  // these children would be deleted only after the dataset was gone.
  delete grid;
  delete fSource;
}

void TfrmHBDB_SelectionScanListe::InternalSetup() {
  SetupReadOnlyGridView(grid);
  // Closing first makes a repeated Setup read the lists again.
  fqMain->Close();
  fqMain->Open();
  const struct {
    const char* field;
    const char* caption;
  } captions[] = {
      {"NAME", "Lista"}, {"TOTAL_SCANAT", "Total Scanat"}, {"TOTAL_ANIMALE", "Total Animale Valide"}};
  for (const auto& c : captions) {
    const int col = grid->ColumnByFieldName(c.field);
    // A field without a column in the grid is skipped.
    if (col >= 0) grid->Model()->setHeaderData(col, Qt::Horizontal, QString::fromUtf8(c.caption));
  }
  // Hidden from view only; ID() still reads the field from the dataset.
  HideGridColumn(grid, "ID");
}

// Reads the dataset's current row, so it must be called while the dialog still exists.
int TfrmHBDB_SelectionScanListe::ID() { return GetXDatasetInteger(*fqMain, "ID"); }

bool TfrmHBDB_SelectionScanListe::Validate() {
  // Without an open dataset holding at least one row there is no list to choose, and the dialog
  // stays open after the warning.
  if (fqMain->Active() && !fqMain->IsEmpty()) return true;
  MgShowWarningLogged(kNuEsteSelectata);
  return false;
}

// --------------------------------------------------------------- base info

TfrmHBDB_BASE_INFO::TfrmHBDB_BASE_INFO(QWidget* aParent) : QDialog(aParent) {
  setWindowTitle(QStringLiteral("Bovaris Remote DB"));
  auto* l = new QVBoxLayout(this);
  pClient = new QWidget(this);
  pClient->setObjectName(QStringLiteral("pClient"));
  clientLayout = new QVBoxLayout(pClient);
  pBottom = new QWidget(this);
  auto* b = new QHBoxLayout(pBottom);
  b->addStretch();
  btnClose = new QPushButton(QStringLiteral("Iesire"), pBottom);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoDefault(false);
  b->addWidget(btnClose);
  l->addWidget(pClient, 1);
  l->addWidget(pBottom);
  fqLocal = CreateXDatasetAutoApply(ManagementRemoteDB);
  dsLocal = new TDataSource(fqLocal.get(), this);
  connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmHBDB_BASE_INFO::~TfrmHBDB_BASE_INFO() {
  // The widgets in pClient may show data through dsLocal, which reads fqLocal. They go first,
  // because fqLocal is destroyed before Qt would delete the remaining children.
  delete pClient;
  delete dsLocal;
}

// The close button, the Escape key and closing the window itself all arrive here. AfterClose runs
// once the dialog has been dismissed.
void TfrmHBDB_BASE_INFO::reject() {
  QDialog::reject();
  AfterClose();
}

TfrmRemoteStatus::TfrmRemoteStatus(QWidget* aParent) : TfrmHBDB_BASE_INFO(aParent) {
  setWindowTitle(QStringLiteral("Stare conexiune la distanta"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  labelINFO_TOP = new QLabel(QStringLiteral("Aceasta functie necesita conexiune la serverul central...\n"
                                            "Asteptati va rog sa se stabileasca conexiunea..."),
                             pClient);
  clientLayout->addWidget(labelINFO_TOP);
  btnRetry = new QPushButton(QStringLiteral("Reincearca"), pBottom);
  btnRetry->setObjectName(QStringLiteral("btnRetry"));
  // Position 0 of the bottom row is the stretch, so 1 places the button just left of btnClose. The
  // cast relies on the base constructor giving pBottom a QHBoxLayout.
  static_cast<QHBoxLayout*>(pBottom->layout())->insertWidget(1, btnRetry);
  btnRetry->hide();  // its click does nothing
}

// ------------------------------------------------------------ dataset view

std::function<std::string(QWidget*)> TfrmHBDB_DATASET_VIEW::ChooseFileName = [](QWidget* aParent) {
  QFileDialog d(aParent);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setDefaultSuffix(QStringLiteral("txt"));
  d.setNameFilter(QStringLiteral("Fisiere text (*.txt)"));
  d.setOption(QFileDialog::DontConfirmOverwrite, false);
  return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()
             ? d.selectedFiles().first().toStdString()
             : std::string();
};
std::function<void(TfrmHBDB_DATASET_VIEW&)> TfrmHBDB_DATASET_VIEW::OnShowModal;

TfrmHBDB_DATASET_VIEW::TfrmHBDB_DATASET_VIEW(QWidget* aParent) : TfrmHBDB_BASE_INFO(aParent) {
  setWindowTitle(QStringLiteral("Verificare"));
  labelMESSAGE = new QLabel(pClient);
  labelMESSAGE->setObjectName(QStringLiteral("labelMESSAGE"));
  labelMESSAGE->setWordWrap(true);
  clientLayout->addWidget(labelMESSAGE);
  grid = new TDBGrid(dsLocal, pClient);
  SetupReadOnlyGridView(grid);
  clientLayout->addWidget(grid, 1);
  btnSaveTXT = new QPushButton(QStringLiteral("Salveaza TXT"), pBottom);
  btnSaveTXT->setObjectName(QStringLiteral("btnSaveTXT"));
  btnSaveTXT->setAutoDefault(false);
  static_cast<QHBoxLayout*>(pBottom->layout())->insertWidget(1, btnSaveTXT);
  connect(btnSaveTXT, &QPushButton::clicked, this, [this] { SaveTXTClicked(); });
}

void TfrmHBDB_DATASET_VIEW::LoadSQL(const std::string& aSQL) {
  // Closed before the database and statement are replaced, so one view can load several statements
  // in turn.
  qLocal().Close();
  qLocal().SetDatabase(ManagementRemoteDB);
  qLocal().SQL().Clear();
  qLocal().SQL().Add(aSQL);
  qLocal().Open();
  if (!qLocal().IsEmpty()) grid->View()->resizeColumnsToContents();
}

bool TfrmHBDB_DATASET_VIEW::ShowIfNotEmpty(const std::string& aCaption, const std::string& aMessage,
                                           const std::string& aSQL) {
  // The view lives only for this call; OnShowModal must not keep the reference it is given.
  TfrmHBDB_DATASET_VIEW view;
  view.LoadSQL(aSQL);
  // The statement has already run by now; without rows the view is dropped before it was ever
  // shown.
  if (view.qLocal().IsEmpty()) return false;
  view.setWindowTitle(QString::fromStdString(aCaption));
  view.labelMESSAGE->setText(QString::fromStdString(aMessage));
  if (OnShowModal)
    OnShowModal(view);
  else
    view.exec();
  return true;
}

std::vector<std::string> TfrmHBDB_DATASET_VIEW::TextLines() {
  TXDataset& q = qLocal();
  std::vector<std::string> lines = {windowTitle().toStdString(), labelMESSAGE->text().toStdString(), ""};
  std::string names;
  const int n = q.Fields().Count();
  // The tab goes before each name but the first, so no line ends in one: ID and NAME give "ID", a
  // tab, "NAME". The rows below are built the same way.
  for (int i = 0; i < n; ++i) names += (i ? "\t" : "") + q.Fields()[i].FieldName();
  lines.push_back(names);
  // The previously current row is current again afterwards, also after a failure.
  const int current = q.RecNo();
  try {
    // Reading moves the dataset's own current row, the one the grid follows, which is why the
    // position is put back on both ways out.
    q.First();
    while (!q.Eof()) {
      std::string row;
      for (int i = 0; i < n; ++i) row += (i ? "\t" : "") + q.Fields()[i].AsString();
      lines.push_back(row);
      q.Next();
    }
  } catch (...) {
    q.SetRecNo(current);
    throw;
  }
  q.SetRecNo(current);
  return lines;
}

void SaveLinesUtf8Bom(const std::vector<std::string>& aLines, const std::string& aFileName) {
  // Binary mode keeps the line ends as written; text mode on Windows would turn CR LF into CR CR
  // LF. An existing file is emptied.
  std::ofstream out(aFileName, std::ios::binary | std::ios::trunc);
  if (!out) RaiseError("Nu se poate scrie fisierul " + aFileName);
  out << "\xEF\xBB\xBF";
  for (const auto& l : aLines) out << l << "\r\n";
  // A stream stays in its failed state, so one test after the loop also catches a write that
  // failed at an earlier line.
  if (!out) RaiseError("Nu se poate scrie fisierul " + aFileName);
}

void TfrmHBDB_DATASET_VIEW::SaveTXTClicked() {
  // An empty name means the user gave up; a cleared ChooseFileName counts as the same.
  const std::string file = ChooseFileName ? ChooseFileName(this) : std::string();
  if (file.empty()) return;
  // The export walks through the rows of the dataset shown here; without this the grid could
  // repaint along the way.
  grid->setUpdatesEnabled(false);
  try {
    // TextLines finishes before the file is opened, so a failure while reading the rows leaves an
    // existing file as it was.
    SaveLinesUtf8Bom(TextLines(), file);
  } catch (const std::exception& e) {
    // Switched on again before the message, so that the grid can be drawn while the error is
    // showing.
    grid->setUpdatesEnabled(true);
    MgShowError(e.what());
    return;
  }
  grid->setUpdatesEnabled(true);
}

}  // namespace bovaris
