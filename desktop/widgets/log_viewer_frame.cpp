/*
 * Builds the log viewer panel and ties its controls to a helper that queries and deletes the log.
 * The constructor creates the helper, then the widgets, then a table model that reads the helper's
 * rows through a reference. Setup comes next: it stores the INI path, points the helper at the
 * chosen log and restores the check boxes. A reload passes the checked kinds to the helper, which
 * changes its rows, and then resets the model so that the grid reads them. The destructor writes
 * the choices back to the INI file.
 */
#include "desktop/widgets/log_viewer_frame.h"

#include <QAbstractTableModel>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

#include "core/logging/log_types.h"
#include "core/text/core_functions.h"
#include "core/text/ini_file.h"

namespace bovaris {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The grid's three columns over the helper's rows.
class LogRowsModel : public QAbstractTableModel {
 public:
  // Holds a reference, not a copy, so after the helper changes its rows Reload must be called to
  // tell the view.
  LogRowsModel(const TLOG_VIEWER_HELPER& helper, QObject* parent)
      : QAbstractTableModel(parent), fHelper(helper) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : fHelper.DATASET().RecordCount();
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : 3;
  }

  // The tooltip repeats the cell, so a text cut off by its column can still be read. kFields must
  // keep the order of kCaptions in headerData and as many entries as columnCount reports, since
  // the column number indexes it directly.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    static const char* const kFields[] = {"INFO_TYPEOF_STRING", "DATA_EVENT", "INFO_MESSAGE"};
    return Q(fHelper.DATASET().Value(index.row(), kFields[index.column()]).AsString());
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kCaptions[] = {"TYPEOF", "DATA_EVENT", "INFO_MESSAGE"};
    return section >= 0 && section < 3 ? QVariant(QString::fromLatin1(kCaptions[section])) : QVariant();
  }

  // Nothing stands between the two calls because the helper has already replaced its rows; the
  // reset makes the view drop its selection and ask for counts and cells again.
  void Reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  const TLOG_VIEWER_HELPER& fHelper;
};

QWidget* Panel(const char* name, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// The name is also the INI key in LoadChoices and SaveChoices, so renaming a box loses its stored
// state.
QCheckBox* Check(const char* name, const char* caption, QWidget* parent) {
  auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setChecked(true);
  return c;
}

const char* const kSection = "LOG_VIEWER";

}  // namespace

// Adding the first item to an empty combo box makes it current, so the index must be set at the
// end even when nothing is to be chosen. A code missing from the list also gives -1, the result of
// findData.
void FillLOG_COMPONENTCombo(QComboBox* aCombo, int aSelected) {
  aCombo->clear();
  for (std::uint8_t code : kLOG_COMPONENT_CODES) aCombo->addItem(Q(GetLOG_COMPONENTCaption(code)), int(code));
  aCombo->setCurrentIndex(aSelected > 0 ? aCombo->findData(aSelected) : -1);
}

int GetSelectedLOG_COMPONENT(const QComboBox* aCombo) {
  if (aCombo->currentIndex() < 0) return 0;
  return aCombo->currentData().toInt();
}

// The helper is made in the initializer list because the model built further down takes a
// reference to it.
TfrmLOG_VIEWER_VCL::TfrmLOG_VIEWER_VCL(QWidget* parent)
    : QWidget(parent), fHelper(std::make_unique<TLOG_VIEWER_HELPER>()) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QWidget* pMain = Panel("pMain", this);
  outer->addWidget(pMain);
  auto* mainLayout = new QVBoxLayout(pMain);
  mainLayout->setContentsMargins(0, 0, 0, 0);

  QWidget* pMainTop = Panel("pMainTop", pMain);
  auto* top = new QHBoxLayout(pMainTop);
  cbLOG_TYPEOF = new QComboBox(pMainTop);
  cbLOG_TYPEOF->setObjectName("cbLOG_TYPEOF");
  cbLOG_TYPEOF->setMinimumWidth(220);
  Label6 = new QLabel("Order", pMainTop);
  Label6->setObjectName("Label6");
  cbOrder = new QComboBox(pMainTop);
  cbOrder->setObjectName("cbOrder");
  cbOrder->addItems({"Ascendent", "Descendent"});
  cbOrder->setCurrentIndex(0);
  btnReload = new QPushButton("Reload", pMainTop);
  btnReload->setObjectName("btnReload");
  top->addWidget(cbLOG_TYPEOF);
  top->addWidget(Label6);
  top->addWidget(cbOrder);
  top->addWidget(btnReload);
  top->addStretch(1);
  mainLayout->addWidget(pMainTop);

  QWidget* pMainClient = Panel("pMainClient", pMain);
  auto* client = new QHBoxLayout(pMainClient);
  client->setContentsMargins(0, 0, 0, 0);
  QWidget* pLeftAnalyze = Panel("pLeftAnalyze", pMainClient);
  auto* left = new QVBoxLayout(pLeftAnalyze);
  Label7 = new QLabel("Include", pLeftAnalyze);
  Label7->setObjectName("Label7");
  left->addWidget(Label7);
  ckIncludeError = Check("ckIncludeError", "Error", pLeftAnalyze);
  ckIncludeInformation = Check("ckIncludeInformation", "Information", pLeftAnalyze);
  ckIncludeWarning = Check("ckIncludeWarning", "Warning", pLeftAnalyze);
  ckIncludeSucces = Check("ckIncludeSucces", "Succes", pLeftAnalyze);
  ckIncludeDebugInfo = Check("ckIncludeDebugInfo", "Debug Info", pLeftAnalyze);
  ckIncludeImportant = Check("ckIncludeImportant", "Important", pLeftAnalyze);
  for (QCheckBox* c : {ckIncludeError, ckIncludeInformation, ckIncludeWarning, ckIncludeSucces,
                       ckIncludeDebugInfo, ckIncludeImportant})
    left->addWidget(c);
  left->addStretch(1);
  QWidget* pAnalyzeBottom = Panel("pAnalyzeBottom", pLeftAnalyze);
  auto* bottom = new QVBoxLayout(pAnalyzeBottom);
  btnDeleteLog = new QPushButton("Delete Log", pAnalyzeBottom);
  btnDeleteLog->setObjectName("btnDeleteLog");
  bottom->addWidget(btnDeleteLog);
  left->addWidget(pAnalyzeBottom);
  client->addWidget(pLeftAnalyze);

  QWidget* pClientAnalyze = Panel("pClientAnalyze", pMainClient);
  auto* grid = new QVBoxLayout(pClientAnalyze);
  grid->setContentsMargins(0, 0, 0, 0);
  cxgLogging = new QTableView(pClientAnalyze);
  cxgLogging->setObjectName("cxgLogging");
  cxgLogging->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxgLogging->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxgLogging->horizontalHeader()->setStretchLastSection(true);
  dsGetLOG = new LogRowsModel(*fHelper, this);
  dsGetLOG->setObjectName("dsGetLOG");
  cxgLogging->setModel(dsGetLOG);
  grid->addWidget(cxgLogging);
  client->addWidget(pClientAnalyze, 1);
  mainLayout->addWidget(pMainClient, 1);

  // activated: the user's choice only, not the filling of the list.
  connect(cbLOG_TYPEOF, &QComboBox::activated, this, [this](int) { cbLOG_TYPEOFChange(); });
  connect(btnReload, &QPushButton::clicked, this, [this] { btnReloadClick(); });
  connect(btnDeleteLog, &QPushButton::clicked, this, [this] { btnDeleteLogClick(); });
}

// An exception leaving a destructor would end the program, so a failed save is dropped. The check
// boxes can still be read here: Qt deletes child widgets later, in the base class destructor.
TfrmLOG_VIEWER_VCL::~TfrmLOG_VIEWER_VCL() {
  try {
    SaveChoices();
  } catch (...) {
  }
}

// cbLOG_TYPEOFChange is called by hand, since filling the combo box does not raise activated. It
// handles standard exceptions itself, so the choices are loaded even after such a failure.
void TfrmLOG_VIEWER_VCL::Setup(int aLogComponent, const std::string& aFileSettings) {
  fFILE_SETTINGS = aFileSettings;
  FillLOG_COMPONENTCombo(cbLOG_TYPEOF, aLogComponent);
  cbLOG_TYPEOFChange();
  LoadChoices();
}

void TfrmLOG_VIEWER_VCL::cbLOG_TYPEOFChange() {
  try {
    fHelper->Setup(
        GetLOG_SETUP_INFO(static_cast<std::uint8_t>(GetSelectedLOG_COMPONENT(cbLOG_TYPEOF)), "", "", 0));
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()));
  }
}

// A kind is the position of its box plus one: with only Error and Warning checked, i = 0 gives "1"
// and i = 2 appends ", 3", so the result is "1, 3". No checked box gives an empty string.
std::string TfrmLOG_VIEWER_VCL::CheckedKinds() const {
  std::string kinds;
  // The order of this array fixes the numbers; moving a box would make it stand for another kind.
  const QCheckBox* boxes[] = {ckIncludeError,  ckIncludeInformation, ckIncludeWarning,
                              ckIncludeSucces, ckIncludeDebugInfo,   ckIncludeImportant};
  for (int i = 0; i < 6; ++i) {
    if (!boxes[i]->isChecked()) continue;
    if (!kinds.empty()) kinds += ", ";
    kinds += std::to_string(i + 1);
  }
  return kinds;
}

void TfrmLOG_VIEWER_VCL::RefreshGrid() { static_cast<LogRowsModel*>(dsGetLOG)->Reload(); }

void TfrmLOG_VIEWER_VCL::btnReloadClick() {
  try {
    fHelper->OPEN_REFRESH_LOG(CheckedKinds(), "");
    RefreshGrid();
  } catch (const std::exception& e) {
    // The helper may have changed its rows before it failed, so the view is reset here too, and
    // before the message box, whose event loop can repaint the grid.
    RefreshGrid();
    ShowError(QString::fromStdString(e.what()));
  }
}

// Only a true result is reported and followed by a reload; false ends quietly. The reload needs no
// guard here, as btnReloadClick shows its own errors.
void TfrmLOG_VIEWER_VCL::btnDeleteLogClick() {
  bool deleted = false;
  try {
    deleted = fHelper->DELETE_LOG();
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()));
    return;
  }
  if (deleted) {
    ShowInformation("Operatie realizata cu succes.");
    btnReloadClick();
  }
}

void TfrmLOG_VIEWER_VCL::ShowInformation(const QString& text) {
  QMessageBox::information(this, QString(), text);
}

void TfrmLOG_VIEWER_VCL::ShowError(const QString& text) { QMessageBox::critical(this, QString(), text); }

// The choices live in a section of the application INI file, which other
// settings share: it is read and written with the INI reader that keeps every
// other line as it is.
void TfrmLOG_VIEWER_VCL::LoadChoices() {
  // Without a path or a file the constructor's state stays: all boxes checked and the first order.
  if (fFILE_SETTINGS.empty() || !QFileInfo::exists(Q(fFILE_SETTINGS))) return;
  std::unique_ptr<TIniFile> file;
  try {
    file = std::make_unique<TIniFile>(fFILE_SETTINGS);
  } catch (const std::exception&) {
    return;  // an unreadable file: the choices keep their defaults
  }
  const TIniFile& ini = *file;
  for (QCheckBox* c : {ckIncludeError, ckIncludeInformation, ckIncludeWarning, ckIncludeSucces,
                       ckIncludeDebugInfo, ckIncludeImportant})
    c->setChecked(ini.ReadBool(kSection, c->objectName().toStdString(), true));
  const int order = ini.ReadInteger(kSection, "cbOrder", 0);
  // A stored index is taken only if the list has it: with two items, 5 or -1 becomes 0.
  cbOrder->setCurrentIndex(order >= 0 && order < cbOrder->count() ? order : 0);
}

void TfrmLOG_VIEWER_VCL::SaveChoices() {
  if (fFILE_SETTINGS.empty()) return;
  TIniFile ini(fFILE_SETTINGS);
  for (QCheckBox* c : {ckIncludeError, ckIncludeInformation, ckIncludeWarning, ckIncludeSucces,
                       ckIncludeDebugInfo, ckIncludeImportant})
    ini.WriteBool(kSection, c->objectName().toStdString(), c->isChecked());
  ini.WriteInteger(kSection, "cbOrder", cbOrder->currentIndex());
  ini.UpdateFile();
}

// The tab page owns the frame as its Qt parent, so the returned pointer is valid only while the
// page lives.
TfrmLOG_VIEWER_VCL* CreateLOG_VIEWER_Frame(QWidget* aTabSheet, int aLogComponent,
                                           const std::string& aFileSettings) {
  auto* frame = new TfrmLOG_VIEWER_VCL(aTabSheet);
  frame->setObjectName(Q(GetUniqueName("frame")));
  // A page that already has a layout keeps its own margins; the 1 pixel at the top applies to a
  // layout made here.
  QLayout* layout = aTabSheet->layout();
  if (!layout) {
    layout = new QVBoxLayout(aTabSheet);
    layout->setContentsMargins(0, 1, 0, 0);
  }
  layout->addWidget(frame);
  frame->Setup(aLogComponent, aFileSettings);
  return frame;
}

}  // namespace bovaris
