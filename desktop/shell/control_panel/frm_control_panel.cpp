/*
 * Builds the five-page control panel window and turns its buttons, timers and change notices into
 * calls on TdmControlPanel, dmMain and other windows. The constructor creates the widgets,
 * restores stored values, and only then connects the tab change and registers for notices; Setup
 * has to follow, since it loads the owner and feed cards. The settings on the first page reach the
 * owner cards through the tPanelsInfo timer, which copies them into each card before calling its
 * SetupThreadInfo. Notices travel through fToken to the main thread, so one that outlives the
 * window does nothing.
 */
#include "desktop/shell/control_panel/frm_control_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <set>

#include "core/settings/core_info.h"
#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/stocks/feeding.h"
#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/herd_data/stocks/recipes.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/framework/animal_navigation.h"
#include "desktop/shell/control_panel/control_panel_cards.h"
#include "desktop/shell/control_panel/dm_control_panel.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/options/options_binder.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/exchange/utilities_excel.h"
#include "desktop/shell/framework/window_host.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/dataset_model.h"
#include "desktop/widgets/db_grid.h"
#include "desktop/widgets/log_viewer_frame.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

// Lives as long as any queued notice; the window is looked up on the main thread.
struct TControlPanelToken {
  // Null once the window is gone. The queued call holds the token itself, so this pointer can
  // still be read after the window's destruction.
  QPointer<TfrmControlPanel> window;
};

namespace {

// Shared by the reads in the constructor and the writes in SaveSettings; the two must use the same
// section and value names, or a stored value is not found again.
constexpr const char* kSection = "Control Panel";
// Report forms started from the cards.
constexpr int kRaportEvCurenteByProprietari = 19;
// Each report number is used twice, to enable the card's button and to start the report, so the
// button's state speaks for the report it really starts.
constexpr int kRaportRetetaFuraj = 105;
// Automatic feed administration configured.
constexpr int kOptionFurajareValidata = 20000;

// Null until SetScanCodeLists is called, and not owned here. The constructor reads it once to
// enable the import button, so a provider set later leaves the button of an open window disabled.
IScanCodeLists* gScanCodeLists = nullptr;

// A lower role number carries more rights. Role 3 may change feed data but not mark log rows
// deleted, role 2 may do both, role 4 neither; a vendor session passes both tests whatever its
// role.
bool CanChange() { return Session().IsVendor() || Session().IDRole() < 4; }
bool CanDelete() { return Session().IsVendor() || Session().IDRole() < 3; }

// aDefault is what the box shows until FillOptions runs, and it stays if FillOptions returns early
// because there is no database connection.
QCheckBox* OptionBox(const char* aName, const char* aCaption, int aTag, bool aDefault) {
  auto* box = new QCheckBox(QString::fromUtf8(aCaption));
  box->setObjectName(QString::fromUtf8(aName));
  box->setChecked(aDefault);
  SetOptionTag(box, aTag);
  return box;
}

// Places a card in a scroll area's row of cards.
void PlaceCard(QScrollArea* aScroll, QWidget* aCard, int aIndex) {
  QWidget* host = aScroll->widget();
  aCard->setParent(host);
  // aIndex counts from 1. Card 1 starts at x = 20 and card 2 one card width plus 20 further on;
  // the host's width for n cards adds a last 20, which leaves the same margin on the right.
  aCard->move((kControlPanelCardWidth + 20) * (aIndex - 1) + 20, 20);
  host->setMinimumSize((kControlPanelCardWidth + 20) * aIndex + 20, kControlPanelCardHeight + 40);
  // The host has no layout and the scroll area does not resize its widget by default, so without
  // this the area would not scroll to the new card.
  host->resize(host->minimumSize());
  // A child added to a parent that is already visible stays hidden until it is shown.
  aCard->show();
}

}  // namespace

IScanCodeLists* ScanCodeLists() { return gScanCodeLists; }
void SetScanCodeLists(IScanCodeLists* aLists) { gScanCodeLists = aLists; }

// Returns a reference to the stored function, so assigning to the result replaces the dialog for
// all later calls. An empty string means the user cancelled.
std::function<std::string(QWidget*)>& TfrmControlPanel::AskListFile() {
  static std::function<std::string(QWidget*)> ask = [](QWidget* aParent) {
    return QFileDialog::getOpenFileName(aParent, QStringLiteral("Importa fisier"), QString(),
                                        QStringLiteral("*.xls *.xlsx"))
        .toStdString();
  };
  return ask;
}

std::function<std::string(QWidget*)>& TfrmControlPanel::AskTemplateFile() {
  static std::function<std::string(QWidget*)> ask = [](QWidget* aParent) {
    return QFileDialog::getSaveFileName(aParent, QStringLiteral("Salvare matrita fisier Import"), QString(),
                                        QStringLiteral("*.xlsx"))
        .toStdString();
  };
  return ask;
}

// Replaceable in the same way as the file questions; it may also be set to an empty function,
// which bbtnSaveMatritaClick tests for before calling.
std::function<void(const std::string&)>& TfrmControlPanel::OpenWithShell() {
  static std::function<void(const std::string&)> open = [](const std::string& aFile) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(aFile)));
  };
  return open;
}

TfrmControlPanel::TfrmControlPanel(QWidget* aParent)
    : TfrmMasterBovaris("TfrmControlPanel", aParent),
      fData(std::make_unique<TdmControlPanel>()),
      fToken(std::make_shared<TControlPanelToken>()) {
  setWindowTitle(QStringLiteral("Panou de Control"));
  resize(1150, 650);
  fToken->window = this;
  auto* main = new QVBoxLayout(this);
  pcMain = new QTabWidget(this);
  main->addWidget(pcMain);
  // The tabs appear in the order of these calls. The handlers compare page pointers, not
  // positions, so tabs can be reordered, except that Setup selects index 0.
  auto page = [&](const char* aName, const char* aCaption) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromUtf8(aName));
    pcMain->addTab(w, QString::fromUtf8(aCaption));
    return w;
  };
  tsGeneralInfo = page("tsGeneralInfo", "Informatii Generale");
  tsFurajare = page("tsFurajare", "Administrare Furaje");
  tsMultipleOperations = page("tsMultipleOperations", "Operatii cu grupuri de Animale");
  tsInternalOperations = page("tsInternalOperations", "Informatii Interne");
  tsLOG_VIEWER = page("tsLOG_VIEWER", "LOG VIEWER");

  // Page 0: the settings of the owner cards and the cards.
  {
    auto* l = new QVBoxLayout(tsGeneralInfo);
    auto* options = new QGridLayout;
    ckIsInsamantari = OptionBox("ckIsInsamantari", "Insamantari", 10100, true);
    ckIsControlGestatie = OptionBox("ckIsControlGestatie", "Control Gestatie", 10101, true);
    ckIsIntroducereMaternitate =
        OptionBox("ckIsIntroducereMaternitate", "Introducere Maternitate", 10102, true);
    ckIsIntarcare = OptionBox("ckIsIntarcare", "Intarcare Vaca (lasat de la muls)", 10103, true);
    ckIsShowOnlyInterval =
        OptionBox("ckIsShowOnlyInterval", "Arata doar ce se incadreaza in intervalul selectat", 10104, true);
    ckIsFatari = OptionBox("ckIsFatari", "Fatari", 10105, true);
    ckIsIntarcareVitel = OptionBox("ckIsIntarcareVitel", "Intarcare Vitel", 10106, true);
    ckIsRapel = OptionBox("ckIsRapel", "Rapeluri", 10107, true);
    ckIsExcludeReforma = OptionBox("ckIsExcludeReforma", "Exclude Animale REFORMA", 10108, false);
    ckIsShowIntarcari_VG =
        OptionBox("ckIsShowIntarcari_VG", "Arata si Vitele Gestatie \"de intarcat\"", 10109, false);
    const std::vector<QCheckBox*> boxes = {
        ckIsInsamantari,     ckIsControlGestatie, ckIsIntroducereMaternitate,
        ckIsIntarcare,       ckIsFatari,          ckIsIntarcareVitel,
        ckIsRapel,           ckIsExcludeReforma,  ckIsShowOnlyInterval,
        ckIsShowIntarcari_VG};
    // Fills the grid column by column, four boxes to a column: box 3 lands in row 3 of column 0,
    // box 4 in row 0 of column 1, and the ten boxes end in row 1 of column 2.
    for (std::size_t i = 0; i < boxes.size(); ++i)
      options->addWidget(boxes[i], static_cast<int>(i % 4), static_cast<int>(i / 4));
    auto* interval = new QHBoxLayout;
    interval->addWidget(new QLabel(QStringLiteral("Arata evenimente din intervalul:")));
    interval->addWidget(new QLabel(QStringLiteral("DATA CURENTA")));
    interval->addWidget(new QLabel(QStringLiteral("minus")));
    edDaysBefore = new QSpinBox;
    edDaysBefore->setObjectName(QStringLiteral("edDaysBefore"));
    // The range is set before any value, because a spin box clamps what it is given: a stored 9
    // would be restored as 3 here, and as 7 in edDaysAhead.
    edDaysBefore->setRange(0, 3);
    edDaysBefore->setValue(1);
    interval->addWidget(edDaysBefore);
    interval->addWidget(new QLabel(QStringLiteral("zi")));
    interval->addWidget(new QLabel(QStringLiteral("plus")));
    edDaysAhead = new QSpinBox;
    edDaysAhead->setObjectName(QStringLiteral("edDaysAhead"));
    edDaysAhead->setRange(0, 7);
    edDaysAhead->setValue(1);
    interval->addWidget(edDaysAhead);
    interval->addWidget(new QLabel(QStringLiteral("zi")));
    btnActualizare = new QPushButton(QStringLiteral("Actualizare"));
    interval->addWidget(btnActualizare);
    interval->addStretch();
    l->addLayout(options);
    l->addLayout(interval);
    scrollProprietari = new QScrollArea;
    scrollProprietari->setWidget(new QWidget);
    l->addWidget(scrollProprietari, 1);
    // The button only starts the timer, so the cards follow a second later and repeated clicks end
    // in a single pass.
    connect(btnActualizare, &QPushButton::clicked, this, [this] { tPanelsInfo.start(); });
  }
  // Starting a running timer restarts its second. Notices at 0, 300 and 800 ms therefore give one
  // pass, at about 1800 ms.
  tPanelsInfo.setSingleShot(true);
  tPanelsInfo.setInterval(1000);
  connect(&tPanelsInfo, &QTimer::timeout, this, [this] { tPanelsInfoTimer(); });

  // Page 1: the feed cards.
  {
    auto* l = new QVBoxLayout(tsFurajare);
    pInvalidConfiguration = new QLabel(
        QStringLiteral("Nu aveti sistemul configurat corespunzator pentru acordarea automata de furaje!"));
    pInvalidConfiguration->setAlignment(Qt::AlignCenter);
    QFont bold = pInvalidConfiguration->font();
    bold.setBold(true);
    bold.setPointSize(12);
    pInvalidConfiguration->setFont(bold);
    scrollFurajare = new QScrollArea;
    scrollFurajare->setWidget(new QWidget);
    l->addWidget(pInvalidConfiguration);
    l->addWidget(scrollFurajare, 1);
  }

  // Page 2: the working list.
  {
    auto* l = new QVBoxLayout(tsMultipleOperations);
    auto button = [this](const char* aName, const char* aCaption) {
      auto* b = new QPushButton(QString::fromUtf8(aCaption), this);
      b->setObjectName(QString::fromUtf8(aName));
      return b;
    };
    bbtnRefreshLista = button("bbtnRefreshLista", "Actualizare Lista");
    bbtnEmptyLista = button("bbtnEmptyLista", "Goleste Lista");
    bbtnDeleteAnimalLista = button("bbtnDeleteAnimalLista", "Sterge Animal(e) din Lista");
    bbtnCreateOperatie = button("bbtnCreateOperatie", "Efectuare Operatie pe Lista");
    bbtnAddBySelection = button("bbtnAddBySelection", "Compunere lista prin diferite selectii");
    bbtnSaveMatrita = button("bbtnSaveMatrita", "Salvare fisier Excell pentru completare");
    btnImportExcell = button("btnImportExcell", "Importa Lista din fisier Excell");
    bbtnImportScanCodeList = button("bbtnImportScanCodeList", "Importa Lista acumulata pe Server");
    btnSearchAndAdd = button("btnSearchAndAdd", "Cauta si Adauga");
    auto* row1 = new QHBoxLayout;
    for (QPushButton* b :
         {bbtnRefreshLista, bbtnEmptyLista, bbtnDeleteAnimalLista, bbtnCreateOperatie, bbtnAddBySelection})
      row1->addWidget(b);
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    for (QPushButton* b : {bbtnSaveMatrita, btnImportExcell, bbtnImportScanCodeList}) row2->addWidget(b);
    row2->addStretch();
    auto* row3 = new QHBoxLayout;
    row3->addWidget(new QLabel(QStringLiteral("Matricol:")));
    edMatricol = new QLineEdit;
    edMatricol->setObjectName(QStringLiteral("edMatricol"));
    edMatricol->setMaximumWidth(200);
    row3->addWidget(edMatricol);
    row3->addWidget(btnSearchAndAdd);
    lInfoOperation = new QLabel;
    lInfoOperation->setObjectName(QStringLiteral("lInfoOperation"));
    QFont bold = lInfoOperation->font();
    bold.setBold(true);
    lInfoOperation->setFont(bold);
    row3->addWidget(lInfoOperation);
    row3->addStretch();
    l->addLayout(row1);
    l->addLayout(row2);
    l->addLayout(row3);
    // The data source points at a query owned by fData but is itself a child of the window, so the
    // two die at different times; the destructor detaches it for that reason.
    dsListaAnimale = new TDataSource(&fData->qGetListaAnimale, this);
    dsListaAnimale->SetReadOnly(true);
    gridOperatii = new TDBGrid(dsListaAnimale, this);
    gridOperatii->setObjectName(QStringLiteral("gridOperatii"));
    SetupReadOnlyGridView(gridOperatii);
    // Extended selection of whole rows is what lets bbtnDeleteAnimalListaClick remove several
    // animals at once through selectedRows.
    gridOperatii->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gridOperatii->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->addWidget(gridOperatii, 1);
    // These buttons depend on what has been registered by the time the window is built; their
    // state is not updated afterwards.
    bbtnImportScanCodeList->setEnabled(ScanCodeLists() != nullptr);
    bbtnCreateOperatie->setEnabled(ModalOpeners().IsBuilt("TfrmMultipleOperations"));
    bbtnAddBySelection->setEnabled(ModalOpeners().IsBuilt("TfrmSelectieAnimaleOperationsLot"));
    connect(bbtnRefreshLista, &QPushButton::clicked, this, [this] {
      fData->OpenRefreshListaAnimale();
      ListColumns();
    });
    connect(bbtnEmptyLista, &QPushButton::clicked, this, [this] { bbtnEmptyListaClick(); });
    connect(bbtnDeleteAnimalLista, &QPushButton::clicked, this, [this] { bbtnDeleteAnimalListaClick(); });
    connect(bbtnCreateOperatie, &QPushButton::clicked, this, [this] { bbtnCreateOperatieClick(); });
    connect(bbtnAddBySelection, &QPushButton::clicked, this, [this] { bbtnAddBySelectionClick(); });
    connect(bbtnSaveMatrita, &QPushButton::clicked, this, [this] { bbtnSaveMatritaClick(); });
    connect(btnImportExcell, &QPushButton::clicked, this, [this] { btnImportExcellClick(); });
    connect(bbtnImportScanCodeList, &QPushButton::clicked, this, [this] { bbtnImportScanCodeListClick(); });
    connect(btnSearchAndAdd, &QPushButton::clicked, this, [this] { btnSearchAndAddClick(); });
    // Enter in the field does the same as the button, so codes can be typed one after another; the
    // field is cleared after each one that is added.
    connect(edMatricol, &QLineEdit::returnPressed, this, [this] { btnSearchAndAddClick(); });
  }
  // Hides the result text a second after the last message; ShowInfo restarts it, so a new message
  // gets its full second even if an older one was still showing.
  tShowInfo.setSingleShot(true);
  tShowInfo.setInterval(1000);
  connect(&tShowInfo, &QTimer::timeout, this, [this] { lInfoOperation->hide(); });

  // Page 3: the internal operations log.
  {
    auto* l = new QVBoxLayout(tsInternalOperations);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Data Inceput")));
    deDataBegin = new TnorvaDateEdit;
    deDataBegin->setObjectName(QStringLiteral("deDataBegin"));
    row->addWidget(deDataBegin);
    row->addWidget(new QLabel(QStringLiteral("Data Sfarsit")));
    deDataEnd = new TnorvaDateEdit;
    deDataEnd->setObjectName(QStringLiteral("deDataEnd"));
    row->addWidget(deDataEnd);
    btnRefreshLOG = new QPushButton(QStringLiteral("Actualizare"));
    btnMarkDelete = new QPushButton(QStringLiteral("Marcare Stergere"));
    row->addWidget(btnRefreshLOG);
    row->addWidget(btnMarkDelete);
    row->addStretch();
    auto* boxes = new QHBoxLayout;
    ckShowDELETED = new QCheckBox(QStringLiteral("Arata si inregistrari marcate pentru stergere"));
    ckShowProgramName = new QCheckBox(QStringLiteral("Arata Nume Program "));
    ckShowProgramVersion = new QCheckBox(QStringLiteral("Arata Versiune Program "));
    for (QCheckBox* b : {ckShowDELETED, ckShowProgramName, ckShowProgramVersion}) boxes->addWidget(b);
    boxes->addStretch();
    l->addLayout(row);
    l->addLayout(boxes);
    dsInfoGeneral = new TDataSource(&fData->qGetInfoGeneral, this);
    dsInfoGeneral->SetReadOnly(true);
    gridInternalOperations = new TDBGrid(dsInfoGeneral, this);
    gridInternalOperations->setObjectName(QStringLiteral("gridInternalOperations"));
    SetupReadOnlyGridView(gridInternalOperations);
    l->addWidget(gridInternalOperations, 1);
    connect(btnRefreshLOG, &QPushButton::clicked, this, [this] { btnRefreshLOGClick(); });
    connect(btnMarkDelete, &QPushButton::clicked, this, [this] { btnMarkDeleteClick(); });
    connect(ckShowProgramName, &QCheckBox::toggled, this, [this] { SetupGridColumns(); });
    connect(ckShowProgramVersion, &QCheckBox::toggled, this, [this] { SetupGridColumns(); });
    // Set once, from the role at construction. btnMarkDeleteClick asks CanDelete again, so the
    // rule does not rest on the button's state alone.
    btnMarkDelete->setEnabled(CanDelete());
  }

  // Page 4: the desktop program's log.
  frameLOG_VIEWER = CreateLOG_VIEWER_Frame(tsLOG_VIEWER, 20, TNorvaCoreInfo::GetInstance().APPLICATION_INI());

  // The stored settings, both log dates today, the operator's options.
  ckShowDELETED->setChecked(ReadWindowValue(kSection, "ckShowDELETED", false).toBool());
  // The toggled signals are already connected, so restoring a ticked box runs SetupGridColumns at
  // this point, before the log has been queried. The grid must therefore exist by now.
  ckShowProgramName->setChecked(ReadWindowValue(kSection, "ckShowProgramName", false).toBool());
  ckShowProgramVersion->setChecked(ReadWindowValue(kSection, "ckShowProgramVersion", false).toBool());
  edDaysAhead->setValue(ReadWindowValue(kSection, "edDaysAhead", 1).toInt());
  edDaysBefore->setValue(ReadWindowValue(kSection, "edDaysBefore", 1).toInt());
  // SetDataNull(false) comes before the date so that both fields hold a real day; the log's range
  // is read from them as soon as its page is opened.
  for (TnorvaDateEdit* e : {deDataBegin, deDataEnd}) {
    e->SetDataNull(false);
    e->SetDate(Today());
  }
  FillOptions();
  lInfoOperation->hide();

  // The callbacks must be in place before Setup calls OpenRefreshProprietari and
  // OpenRefreshFuraje: EachID skips an empty function silently, and no cards would appear.
  fData->CreatePanelProprietar = [this](int aID, int aIndex) { CreatePanelProprietar(aID, aIndex); };
  fData->CreatePanelFurajare = [this](int aID, int aIndex) { CreatePanelFurajare(aID, aIndex); };
  // Connected last on purpose: QTabWidget reports a change when its first tab is added, and
  // pcMainChange would then run on a half-built window.
  connect(pcMain, &QTabWidget::currentChanged, this, [this](int aIndex) { pcMainChange(aIndex); });

  // Change notices of the feed data and of the working list (from any thread).
  std::weak_ptr<TControlPanelToken> token = fToken;
  // Makes a callback for one method. It keeps only a weak pointer, so a registration does not keep
  // the token alive; the queued call holds a strong one until it has run. The window pointer is
  // looked at only inside that call, on the application's thread, where the window is also created
  // and destroyed.
  auto notice = [token](void (TfrmControlPanel::*aMethod)()) {
    return [token, aMethod] {
      QCoreApplication* app = QCoreApplication::instance();
      std::shared_ptr<TControlPanelToken> held = token.lock();
      if (!app || !held) return;
      QMetaObject::invokeMethod(
          app,
          [held, aMethod] {
            if (TfrmControlPanel* w = held->window.data()) (w->*aMethod)();
          },
          Qt::QueuedConnection);
    };
  };
  // The returned numbers are kept because the destructor needs them to unregister.
  fRegistrations.push_back(
      WindowRegistry().Register(kControlPanelFurajareType, notice(&TfrmControlPanel::SetFurajareDirty)));
  fRegistrations.push_back(
      WindowRegistry().Register(kControlPanelListaAnimaleType, notice(&TfrmControlPanel::Refresh)));
  fRegistrations.push_back(
      WindowRegistry().Register(kControlPanelProprietariType, notice(&TfrmControlPanel::RecountProprietari)));
}

TfrmControlPanel::~TfrmControlPanel() {
  // The order matters. Unregistering stops new notices, and clearing the token's pointer disarms
  // those already queued. The settings are saved while their widgets still exist. The data sources
  // are detached at the end because fData, a member, is destroyed before the window's child
  // objects.
  for (int id : fRegistrations) WindowRegistry().Unregister(id);
  fToken->window = nullptr;
  // After a normal close closeEvent has already saved; this covers a window destroyed without
  // being closed. Only the window settings are written then, not the operator's options.
  if (!fOptionsSaved) SaveSettings();
  dsListaAnimale->SetDataSet(nullptr);
  dsInfoGeneral->SetDataSet(nullptr);
}

void TfrmControlPanel::Setup() {
  TfrmMasterBovaris::Setup();
  pcMain->setCurrentIndex(0);
  fData->Setup(this);
  try {
    // If the option cannot be read, feeding counts as not configured: the notice is shown, the
    // scroll area is hidden and no feed cards are made.
    fISVALIDATED_FURAJARE = GetOptionValueAsBoolean(dmMain->ibtrRead(), kOptionFurajareValidata);
  } catch (const std::exception& e) {
    fISVALIDATED_FURAJARE = false;
    ShowErrorMessage(e.what());
  }
  pInvalidConfiguration->setVisible(!fISVALIDATED_FURAJARE);
  scrollFurajare->setVisible(fISVALIDATED_FURAJARE);
  fData->OpenRefreshProprietari();
  // Feed cards only where automatic feed administration is configured.
  if (fISVALIDATED_FURAJARE) fData->OpenRefreshFuraje();
  // The cards exist now but have no dates or filters yet; the first pass of the timer, a second
  // later, gives them these.
  tPanelsInfo.start();
}

// Does nothing when the list has not been opened and another page is showing; pcMainChange loads
// it when its page is entered.
void TfrmControlPanel::Refresh() {
  // A notice about the working list.
  if (fData->qGetListaAnimale.Active() || pcMain->currentWidget() == tsMultipleOperations) {
    fData->OpenRefreshListaAnimale();
    ListColumns();
  }
}

void TfrmControlPanel::CreatePanelProprietar(int aIDProprietar, int aIndex) {
  auto* card = new TProprietarPanel(scrollProprietari->widget());
  // The name is built from the owner's ID, for example pp12, and so differs between owners.
  card->setObjectName(QStringLiteral("pp%1").arg(aIDProprietar));
  card->fIDPROPRIETAR = aIDProprietar;
  card->fReadTransaction = &dmMain->ibtrRead();
  card->OnDblClick = [this](TControlPanelCard* aCard) {
    if (auto* p = dynamic_cast<TProprietarPanel*>(aCard)) panelProprietarDoubleClick(p);
  };
  card->fButtonRaportClick = [this](TProprietarPanel* aCard) { panelProprietarRaportClick(aCard); };
  // The double click and the report button act independently: without the report the button is
  // disabled, but the card still leads to the owner's animals.
  card->fButtonRaport->setEnabled(IsReportAvailable(TReportDispatch::Direct, kRaportEvCurenteByProprietari));
  PlaceCard(scrollProprietari, card, aIndex);
  // The host widget owns the card; the vector only keeps a pointer to it for the timer's pass.
  fProprietari.push_back(card);
}

void TfrmControlPanel::CreatePanelFurajare(int aIDAdministrare, int aIndex) {
  auto* card = new TFurajPanel(scrollFurajare->widget());
  card->setObjectName(QStringLiteral("panel_furaj_%1").arg(aIDAdministrare));
  card->fIDADMINISTRARE_FURAJE = aIDAdministrare;
  card->fReadTransaction = &dmMain->ibtrRead();
  // Gives the card the operator's right to change data; the click handlers test CanChange again
  // before they insert anything.
  card->fCanChange = CanChange();
  card->fButtonProductieClick = [this](TFurajPanel* aCard) { panelFurajProductieClick(aCard); };
  card->fButtonAdministrareClick = [this](TFurajPanel* aCard) { panelFurajAdministrareClick(aCard); };
  card->fButtonRaportProductieClick = [this](TFurajPanel* aCard) { panelFurajRaportProductieClick(aCard); };
  card->fButtonRaportProductie->setEnabled(IsReportAvailable(TReportDispatch::Direct, kRaportRetetaFuraj));
  PlaceCard(scrollFurajare, card, aIndex);
  fFuraje.push_back(card);
}

void TfrmControlPanel::tPanelsInfoTimer() {
  tPanelsInfo.stop();
  const TDateTime today = Today();
  for (TProprietarPanel* p : fProprietari) {
    // Dates count in days, so with 1 before and 1 ahead on the 10th the range runs from the 9th to
    // the 11th. Today is read once, before the loop, so all cards get the same range even around
    // midnight.
    p->fDATA_BEGIN = today - edDaysBefore->value();
    p->fDATA_END = today + edDaysAhead->value();
    p->fIsMonte = ckIsInsamantari->isChecked();
    p->fIsControlGestatie = ckIsControlGestatie->isChecked();
    p->fIsMaternitate = ckIsIntroducereMaternitate->isChecked();
    p->fIsIntarcareVaca = ckIsIntarcare->isChecked();
    p->fIsShowOnlyInterval = ckIsShowOnlyInterval->isChecked();
    p->fIsFatari = ckIsFatari->isChecked();
    p->fIsIntarcareVitel = ckIsIntarcareVitel->isChecked();
    p->fIsRapeluri = ckIsRapel->isChecked();
    p->fIsExcludeReforma = ckIsExcludeReforma->isChecked();
    p->fIsShowIntarcari_VG = ckIsShowIntarcari_VG->isChecked();
    // Caught for each card, so one that fails shows its message and the rest are still processed.
    try {
      p->SetupThreadInfo();
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  }
  // Feed cards take no settings from the first page; they are only asked to refresh along with the
  // owner cards.
  OpenRefreshPanelsFurajeInfo();
}

void TfrmControlPanel::OpenRefreshPanelsFurajeInfo() {
  for (TFurajPanel* f : fFuraje) {
    try {
      f->SetupThreadInfo();
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  }
}

// Only sets the flag, so a burst of feed notices costs nothing while another window is in use;
// FormActivate reads it.
void TfrmControlPanel::SetFurajareDirty() { fIsDirtyFurajare = true; }

void TfrmControlPanel::RecountProprietari() {
  // Once the notices of one change have arrived.
  tPanelsInfo.start();
}

void TfrmControlPanel::FormActivate() {
  if (fIsDirtyFurajare) OpenRefreshPanelsFurajeInfo();
}

// Activation is handled before the base class sees the event, and the event is passed on in any
// case.
bool TfrmControlPanel::event(QEvent* aEvent) {
  if (aEvent->type() == QEvent::WindowActivate) FormActivate();
  return TfrmMasterBovaris::event(aEvent);
}

void TfrmControlPanel::FillOptions() {
  // Without a database the boxes keep the defaults given to OptionBox, and no message is shown.
  if (!dmMain || !dmMain->dbSource().Connected()) return;
  try {
    TIB_Transaction tr(&dmMain->dbSource());
    FillControlsFromUserOptions(this, tr, Session().IDOperatorAUTH());
    // The commit is conditional because the transaction was not started here; it may not be
    // running if the reading had no need of it.
    if (tr.InTransaction()) tr.Commit();
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

void TfrmControlPanel::SaveOptions() {
  if (!dmMain || !dmMain->dbSource().Connected()) return;
  // Declared outside the try block so that the handler can still roll it back. An error is shown
  // and not passed on, so closeEvent goes on to save the settings and close.
  TIB_Transaction tr(&dmMain->dbSource());
  try {
    tr.StartTransaction();
    SaveControlsToUserOptions(this, tr, Session().IDOperatorAUTH());
    tr.Commit();
  } catch (const std::exception& e) {
    if (tr.InTransaction()) tr.Rollback();
    ShowErrorMessage(e.what());
  }
}

void TfrmControlPanel::SaveSettings() {
  SaveWindowValue(kSection, "ckShowDELETED", ckShowDELETED->isChecked());
  SaveWindowValue(kSection, "ckShowProgramName", ckShowProgramName->isChecked());
  SaveWindowValue(kSection, "ckShowProgramVersion", ckShowProgramVersion->isChecked());
  SaveWindowValue(kSection, "edDaysAhead", edDaysAhead->value());
  SaveWindowValue(kSection, "edDaysBefore", edDaysBefore->value());
}

void TfrmControlPanel::closeEvent(QCloseEvent* aEvent) {
  SaveOptions();
  SaveSettings();
  // Tells the destructor that nothing is left to save. The log is closed next, so its SQLite file
  // is released even if the window object lives on.
  fOptionsSaved = true;
  fData->CloseDatabaseInternalOperations();
  TfrmMasterBovaris::closeEvent(aEvent);
}

void TfrmControlPanel::pcMainChange(int aIndex) {
  // Runs on each page change, so the log file is open only while its own page is showing; entering
  // that page opens it again through btnRefreshLOGClick.
  fData->CloseDatabaseInternalOperations();
  QWidget* page = pcMain->widget(aIndex);
  try {
    if (page == tsMultipleOperations) {
      fData->OpenRefreshListaAnimale();
      ListColumns();
    } else if (page == tsInternalOperations) {
      btnRefreshLOGClick();
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

// ---- Page 0: owner cards ----------------------------------------------------------

void TfrmControlPanel::panelProprietarDoubleClick(TProprietarPanel* aPanel) {
  IAnimalNavigation* nav = AnimalNavigation();
  // Without a navigation provider the double click does nothing.
  if (!nav) return;
  nav->OpenRefreshProprietari(1, "", "", aPanel->fIDPROPRIETAR);
  nav->ShowAnimale();
}

void TfrmControlPanel::panelProprietarRaportClick(TProprietarPanel* aPanel) {
  IReportStarter* starter = ReportStarter();
  if (!starter) return;
  // Lets pending repaints through before the thread sleeps; the window does not respond during
  // msleep, neither here nor for the 200 ms after the start.
  QApplication::processEvents();
  QThread::msleep(100);
  try {
    TRaportBovarisRecord r;
    r.RaportIndex = kRaportEvCurenteByProprietari;
    r.TypeOfRaport = 0;
    r.IDMaster = aPanel->fIDPROPRIETAR;
    r.IsShowInactive = 0;
    r.IDCLASIFICARE = aPanel->fIDPROPRIETAR;
    r.ClasificareString = std::to_string(aPanel->fIDPROPRIETAR);
    // The dates are those last copied into the card by tPanelsInfoTimer, while the ticks below are
    // read from the boxes at the moment of the click. A changed day count therefore reaches the
    // report only after the next pass.
    r.DataBegin = aPanel->fDATA_BEGIN;
    r.DataEnd = aPanel->fDATA_END;
    r.ValueInteger1 = 100;
    r.TypeOfAnimal = -1;
    r.LOT.clear();
    r.isAllLot = true;
    r.IsInsamantari = ckIsInsamantari->isChecked();
    r.IsControlGestatie = ckIsControlGestatie->isChecked();
    r.IsIntroducereMaternitate = ckIsIntroducereMaternitate->isChecked();
    r.IsIntarcareVaca = ckIsIntarcare->isChecked();
    r.IsFatari = ckIsFatari->isChecked();
    r.IsIntarcareVitel = ckIsIntarcareVitel->isChecked();
    r.IsRapeluri = ckIsRapel->isChecked();
    r.isExcludeReforma = ckIsExcludeReforma->isChecked();
    r.isShowOnlyInterval = ckIsShowOnlyInterval->isChecked() ? 1 : 0;
    r.isShowIntarcari_VG = ckIsShowIntarcari_VG->isChecked() ? 1 : 0;
    starter->StartReportWithSettings(kRaportEvCurenteByProprietari, r);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
  QApplication::processEvents();
  // Override cursors form a stack and one restore removes a single level, so the loop that follows
  // runs until none is left, including any set before this click.
  QThread::msleep(200);
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// ---- Page 1: feed cards -----------------------------------------------------------

void TfrmControlPanel::panelFurajProductieClick(TFurajPanel* aPanel) {
  if (!CanChange()) return;
  try {
    // A result above zero means that something was inserted. Only then is this card refreshed and
    // SetProduseFurajeDirty called; otherwise the click ends without a message.
    if (InsertTransformareReteta(dmMain->ibtrRead(), aPanel->fIDRETETA, aPanel->fNECESAR_RATII,
                                 Session().IDOperatorAUTH()) > 0) {
      aPanel->SetupThreadInfo();
      SetProduseFurajeDirty();
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

void TfrmControlPanel::panelFurajAdministrareClick(TFurajPanel* aPanel) {
  if (!CanChange()) return;
  try {
    // Works like the production click, but is keyed by the administration's ID and today's date
    // instead of the recipe and the number of rations.
    if (InsertFurajareEfectiva(dmMain->ibtrRead(), aPanel->fIDADMINISTRARE_FURAJE, Session().IDOperatorAUTH(),
                               Today()) > 0) {
      aPanel->SetupThreadInfo();
      SetProduseFurajeDirty();
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

void TfrmControlPanel::panelFurajRaportProductieClick(TFurajPanel* aPanel) {
  IReportStarter* starter = ReportStarter();
  if (!starter) return;
  try {
    TRaportBovarisRecord r;
    r.RaportIndex = kRaportRetetaFuraj;
    r.ValueInteger1 = aPanel->fIDRETETA;
    // The recipe and the animal count come from the card's fields, so the report works with what
    // the card last held.
    r.ValueInteger2 = aPanel->fAF_LOT_ANIMALE_COUNT;
    starter->StartReportWithSettings(kRaportRetetaFuraj, r);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

// ---- Page 2: the working list -----------------------------------------------------

void TfrmControlPanel::ListColumns() {
  TDataSetModel* model = gridOperatii->Model();
  static const std::vector<std::pair<std::string, const char*>> captions = {
      {"MATRICOL", "Matricol"},
      {"COD_ANIMAL", "Cod Animal"},
      {"NUME", "Nume"},
      {"NUMAR", "Cod Ferma"},
      {"LOT", "Lot"},
      {"DENUMIRE", "Proprietar"},
      {"CODEXPLOATATIE", "Cod Exploatatie"}};
  for (int c = 0; c < model->ColumnCount(); ++c) {
    bool shown = false;
    for (const auto& [field, caption] : captions)
      if (model->Column(c).fieldName == field) {
        model->Column(c).caption = QString::fromUtf8(caption);
        shown = true;
      }
    if (!shown) HideGridDBColumn(gridOperatii, c);
  }
  gridOperatii->View()->resizeColumnsToContents();
}

void TfrmControlPanel::ShowInfo(const QString& aText, bool aError) {
  lInfoOperation->setText(aText);
  QPalette p = lInfoOperation->palette();
  // Only the text colour tells an error from a success, and the label disappears after a second in
  // both cases.
  p.setColor(QPalette::WindowText, aError ? Qt::red : Qt::blue);
  lInfoOperation->setPalette(p);
  lInfoOperation->show();
  tShowInfo.start();
}

void TfrmControlPanel::btnSearchAndAddClick() {
  try {
    switch (fData->AddByMatricol(edMatricol->text().toStdString())) {
      case TAddByMatricol::Empty:
        ShowInfo(QStringLiteral("Completati matricol!"), true);
        break;
      case TAddByMatricol::NotFound:
        ShowInfo(QStringLiteral("Matricol inexistent!"), true);
        break;
      case TAddByMatricol::Added:
        // AddByMatricol has already reopened the list, so only the columns need setting up. The
        // typed code is cleared on success alone, so a mistyped one can be corrected.
        ListColumns();
        ShowInfo(QStringLiteral("Adaugat cu succes..."), false);
        edMatricol->clear();
        break;
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

void TfrmControlPanel::bbtnEmptyListaClick() {
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti aceasta lista de lucru?") != kMessageResultYes)
    return;
  dmMain->DeleteAllOperatieLot();
  fData->OpenRefreshListaAnimale();
  ListColumns();
}

void TfrmControlPanel::bbtnDeleteAnimalListaClick() {
  QItemSelectionModel* selection = gridOperatii->View()->selectionModel();
  const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
  // Two or more selected rows are deleted by selection. With one or none, the query's current row
  // is used instead.
  if (rows.size() >= 2) {
    // All IDs are read before the first delete, while the row numbers still fit the grid. The set
    // drops repeats, so an animal listed twice is passed to DeleteOperatieLot once.
    std::set<int> ids;
    for (const QModelIndex& r : rows)
      ids.insert(gridOperatii->Model()->Value(r.row(), "IDANIMAL").AsInteger());
    for (int id : ids) dmMain->DeleteOperatieLot(id);
  } else {
    const int id = fData->GetIDANIMAL_LOT();
    // GetIDANIMAL_LOT returns -1 for a closed or empty list, so this also covers having nothing to
    // delete.
    if (id < 1) {
      ShowWarningMessage("Nu este selectata nici o inregistrare!");
      return;
    }
    dmMain->DeleteOperatieLot(id);
  }
  // Cleared before the reload, because the selected row numbers would otherwise refer to the old
  // contents.
  if (selection) selection->clearSelection();
  fData->OpenRefreshListaAnimale();
  ListColumns();
}

void TfrmControlPanel::bbtnCreateOperatieClick() {
  // ListCount returns 0 for a closed query, so without opening it first a full list would be
  // refused as too short.
  if (!fData->qGetListaAnimale.Active()) fData->OpenRefreshListaAnimale();
  // The operation needs at least two animals; a list of one is turned away with the same warning
  // as an empty list.
  if (fData->ListCount() <= 1) {
    ShowWarningMessage("Lista nu contine suficiente animale...");
    return;
  }
  TModalOpenArgs args;
  args.parent = this;
  ModalOpeners().Open("TfrmMultipleOperations", args);
}

void TfrmControlPanel::bbtnAddBySelectionClick() {
  TModalOpenArgs args;
  args.parent = this;
  const std::optional<int> result = ModalOpeners().Open("TfrmSelectieAnimaleOperationsLot", args);
  // The list is reloaded only if the window was opened and returned 1; an empty result or another
  // number leaves it as it is.
  if (result && *result == 1) {
    fData->OpenRefreshListaAnimale();
    ListColumns();
  }
}

void TfrmControlPanel::bbtnSaveMatritaClick() {
  const std::string file = AskTemplateFile()(this);
  if (file.empty()) return;
  try {
    TdmControlPanel::WriteListaTemplate(file);
    // The first call fetches the stored function to test that it is not empty, the second fetches
    // it again and runs it on the new file.
    if (OpenWithShell()) OpenWithShell()(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

void TfrmControlPanel::btnImportExcellClick() {
  const std::string file = AskListFile()(this);
  if (file.empty()) return;
  // The progress window is optional, so each use below tests the pointer.
  IProgressWindow* progress = ShellServices().progress;
  if (progress) {
    progress->ShowProgress();
    progress->SetOperation("Deschidere Fisier Excel...");
  }
  auto close = [progress] {
    if (progress) progress->CloseProgress();
  };
  try {
    TXLSFile workbook;
    OpenExcelFile(workbook, file);
    const TListaImportResult r = fData->ImportLista(workbook, [progress](int aRow, int aMax) {
      if (progress) progress->SetGauge(aRow, aMax);
    });
    // Closed before any message box, so the progress window does not stay up while the user reads
    // the result. The handler below closes it too, for errors raised while opening or importing.
    close();
    if (!r.valid) {
      ShowWarningMessage(r.warning);
      return;
    }
    // For 10 rows with 2 animals not found the message reads 10 lines, 2 with errors; the other 8
    // were passed on to the list.
    ShowInfoMessage(
        FormatMsg("Total linii:%D, linii cu errori:%D", {std::to_string(r.lines), std::to_string(r.errors)}));
    fData->OpenRefreshListaAnimale();
    ListColumns();
  } catch (const std::exception& e) {
    close();
    ShowErrorMessage(e.what());
  }
}

void TfrmControlPanel::bbtnImportScanCodeListClick() {
  IScanCodeLists* lists = ScanCodeLists();
  if (!lists) return;
  const std::optional<int> id = lists->ChooseScanList(this);
  // No value means that no list was chosen; it is tested before the progress window appears.
  if (!id) return;
  IProgressWindow* progress = ShellServices().progress;
  if (progress) progress->ShowProgress();
  int read = 0, errors = 0;
  try {
    for (const std::optional<int>& animal : lists->GetScanCodeListItems(*id)) {
      ++read;
      // An item without a value has no animal behind it. It counts as read and as an error, and
      // the loop continues with the next one.
      if (animal)
        dmMain->AdaugaAnimalToOperatieLot(*animal);
      else
        ++errors;
    }
  } catch (const std::exception& e) {
    if (progress) progress->CloseProgress();
    ShowErrorMessage(e.what());
    // Leaves before the totals are shown, since they would cover only part of the list; the grid
    // is not reloaded on this path either.
    return;
  }
  if (progress) progress->CloseProgress();
  ShowInfoMessage(
      FormatMsg("Total linii:%D, linii cu errori:%D", {std::to_string(read), std::to_string(errors)}));
  fData->OpenRefreshListaAnimale();
  ListColumns();
}

// ---- Page 3: internal operations --------------------------------------------------

void TfrmControlPanel::btnRefreshLOGClick() {
  try {
    // The end date goes first, as OpenRefreshInternalOperations expects;
    // MarkDeleteInternalOperations below takes the beginning first.
    fData->OpenRefreshInternalOperations(ckShowDELETED->isChecked(), deDataEnd->Date(), deDataBegin->Date());
    SetupGridColumns();
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

void TfrmControlPanel::btnMarkDeleteClick() {
  if (!CanDelete()) return;
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti aceste inregistrari?") != kMessageResultYes)
    return;
  try {
    fData->MarkDeleteInternalOperations(deDataBegin->Date(), deDataEnd->Date());
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
  // Runs after a failure as well, so the grid shows what the log really holds. Rows just marked
  // vanish from it unless ckShowDELETED is ticked.
  btnRefreshLOGClick();
}

void TfrmControlPanel::SetupGridColumns() {
  // The log query selects all columns, so what is not named here, such as ISDELETED, has to be
  // hidden explicitly.
  TDataSetModel* model = gridInternalOperations->Model();
  static const std::vector<std::pair<std::string, const char*>> captions = {
      {"ID", "ID MESAJ"},
      {"TYPEOF", "Tip Mesaj"},
      {"DATA_EVENT", "Data Eveniment"},
      {"FIRST_MESSAGE", "Mesaj de Baza"},
      {"SECOND_MESSAGE", "Mesaj Secundar"},
      {"PROGRAM_NAME", "Nume Program"},
      {"PROGRAM_VERSION", "Versiune Program"}};
  for (int c = 0; c < model->ColumnCount(); ++c) {
    const std::string field = model->Column(c).fieldName;
    bool shown = false;
    for (const auto& [name, caption] : captions)
      if (field == name) {
        model->Column(c).caption = QString::fromUtf8(caption);
        shown = true;
      }
    // For these two fields the boxes overrule the caption match, which had already set shown to
    // true.
    if (field == "PROGRAM_NAME") shown = ckShowProgramName->isChecked();
    if (field == "PROGRAM_VERSION") shown = ckShowProgramVersion->isChecked();
    // Unlike ListColumns this shows columns as well as hiding them, because ticking a box must
    // bring back a column hidden by an earlier run without a new query.
    if (shown)
      gridInternalOperations->ShowColumn(c);
    else
      gridInternalOperations->HideColumn(c);
  }
  gridInternalOperations->View()->resizeColumnsToContents();
}

void RegisterControlPanelWindow() {
  // The key is the same name the constructor passes to its base class. The window is created
  // without a parent, and its cards are loaded only when Setup is called.
  WindowFactories().Register("TfrmControlPanel", []() -> TfrmMaster* { return new TfrmControlPanel(); });
}

}  // namespace bovaris
