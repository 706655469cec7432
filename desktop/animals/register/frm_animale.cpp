/*
 * Shows the current owner's animals as a filtered list, with tabs about the selected animal beside
 * it and a fold-out panel for history, pedigree and harem stays. The queries live in the data
 * module fData; the selected row of qMain drives the rest, because a scroll fires OnAfterScroll,
 * which refreshes the counter, the marks and the female or male pages. The window must be built
 * first and then started with Setup, which restores the saved filters and opens the list. fFilling
 * silences the combo and page handlers while code moves them. Edits run in modal dialogs or shared
 * modules, and the list or the affected query is reopened afterwards.
 */
#include "desktop/animals/register/frm_animale.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/settings/core_info.h"
#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/captions.h"
#include "desktop/animals/events/frm_afectiuni_tratamente.h"
#include "desktop/animals/events/frm_femele.h"
#include "desktop/animals/events/frm_femele_avansate.h"
#include "desktop/animals/events/frm_masculi.h"
#include "desktop/animals/register/frm_animal_generic.h"
#include "desktop/animals/register/frm_base_insert.h"
#include "desktop/animals/register/frm_detalii_registru.h"
#include "desktop/animals/register/frm_selectie_animal.h"
#include "desktop/animals/register/frm_stergere.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/window_registry.h"
#include "desktop/shell/framework/animal_navigation.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/shell/framework/translator.h"
#include "desktop/shell/exchange/utilities.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/dataset_model.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

QIcon StateIcon(QColor aColour);

namespace {
// Report numbers, given both to the availability test and to the report starter, so that a button
// and its click always speak of the same report.
constexpr int kRaportFisaAnimal = 70, kRaportBuletinMonta = 80, kRaportCertificat = 14;
// Also serves as the state of the right panel: IsShowEvents takes exactly this width to mean
// folded, so no other code may give the open panel 40 pixels.
constexpr int kCollapsed = 40;
// The same idea for the inactivation strip, whose toggle compares the maximum width with this
// value.
constexpr int kInactivareCollapsed = 25;

// The group stays begun for the life of the returned object, so SaveSettings and RestoreSettings
// use bare key names.
std::unique_ptr<QSettings> Settings() {
  auto s = ProgramSettings();
  s->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", "Animale")));
  return s;
}

// Only the listed fields stay shown, with these captions, in this order.
void ShowOnly(TDBGrid* aGrid, const std::vector<std::pair<std::string, const char*>>& aFields) {
  TDataSetModel* model = aGrid->Model();
  for (int c = 0; c < model->ColumnCount(); ++c) {
    bool keep = false;
    for (const auto& [field, caption] : aFields)
      if (model->Column(c).fieldName == field) {
        model->Column(c).caption = QString::fromUtf8(caption);
        keep = true;
      }
    // Hiding affects only the view. EventColour still reads TYPEOFEVENT from the model, although
    // the history grid does not list that field.
    if (!keep) HideGridDBColumn(aGrid, c);
  }
  // A second pass from left to right, so that a later move does not shift the columns already
  // placed: for the history grid TYPEOFSTRING goes to 0, DATAEVENT to 1 and FULLEVENT to 2. A
  // field the query lacks is skipped.
  for (std::size_t i = 0; i < aFields.size(); ++i) {
    const int c = model->ColumnOfField(aFields[i].first);
    if (c >= 0) aGrid->MoveColumnTo(c, static_cast<int>(i));
  }
}

// The pedigree popup: the child whose parent the label stands for, the
// parent's category and the warning when that child is missing.
struct TPopupRule {
  const char* label;
  const char* child;  // "" for the current animal
  // 1 for a mother, 4 for a father; it becomes the category of the animal to be created or picked.
  int typeOf;
  // Empty for the two parents of the current animal, where a missing child means that no animal is
  // selected.
  const char* warning;
};
// A box name spells the path from the current animal, T for father and M for mother, and its child
// is the name without the last letter. So lPedigreeMTT, the father of the mother's father, hangs
// on lPedigreeMT with category 4.
const std::vector<TPopupRule>& PopupRules() {
  static const std::vector<TPopupRule> rules = {
      {"lPedigreeT", "", 4, ""},
      {"lPedigreeM", "", 1, ""},
      {"lPedigreeTT", "lPedigreeT", 4, "Nu este completat tata animal"},
      {"lPedigreeTM", "lPedigreeT", 1, "Nu este completat tata animal"},
      {"lPedigreeMT", "lPedigreeM", 4, "Nu este completat mama animal"},
      {"lPedigreeMM", "lPedigreeM", 1, "Nu este completat mama animal"},
      {"lPedigreeTTT", "lPedigreeTT", 4, "Nu este completat tata->tata animal"},
      {"lPedigreeTTM", "lPedigreeTT", 1, "Nu este completat tata->tata animal"},
      {"lPedigreeTMT", "lPedigreeTM", 4, "Nu este completat tata->mama animal"},
      {"lPedigreeTMM", "lPedigreeTM", 1, "Nu este completat tata->mama animal"},
      {"lPedigreeMTT", "lPedigreeMT", 4, "Nu este completat mama->tata animal"},
      {"lPedigreeMTM", "lPedigreeMT", 1, "Nu este completat mama->tata animal"},
      {"lPedigreeMMT", "lPedigreeMM", 4, "Nu este completat mama->mama animal"}};
  return rules;
}
// History rows take the legend colour of their event kind.
class TEventColourDelegate : public QStyledItemDelegate {
 public:
  explicit TEventColourDelegate(TfrmAnimale* aWindow) : QStyledItemDelegate(aWindow), fWindow(aWindow) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override {
    QStyledItemDelegate::initStyleOption(aOption, aIndex);
    const QColor colour = fWindow->EventColour(aIndex.row());
    // An invalid colour leaves the row its normal background.
    if (colour.isValid()) aOption->backgroundBrush = colour;
  }

 private:
  TfrmAnimale* fWindow;
};
}  // namespace

// Runs while cells are painted, so it answers with an invalid colour instead of letting an
// exception escape, also when the query is closed or the row is out of range.
QColor TfrmAnimale::EventColour(int aRow) const {
  try {
    TDataSetModel* model = ibgEvents->Model();
    if (!model || !fData->qEvents.Active() || aRow < 0 || aRow >= model->rowCount()) return {};
    const int kind = model->Value(aRow, "TYPEOFEVENT").AsInteger();
    // Kinds count from 1 and legend slots from 0: kind 3 takes fLegend[2], the colour labelled
    // "Fatare". Kinds such as 0 or 6 stay uncoloured.
    return kind >= 1 && kind <= 5 ? fLegend[static_cast<std::size_t>(kind - 1)] : QColor();
  } catch (const std::exception&) {
    return {};
  }
}

TfrmAnimale::TfrmAnimale(QWidget* aParent)
    : TfrmMasterBovaris("TfrmAnimale", aParent), fData(std::make_unique<TdmAnimale>()) {
  setWindowTitle(QStringLiteral("Animale"));
  resize(1280, 720);
  // Has to be filled before BuildRightPanel, which paints the legend labels from it.
  // RestoreSettings may replace these defaults later.
  fLegend = {QColor(255, 255, 128), QColor(255, 128, 128), QColor(0, 255, 255), QColor(64, 128, 128),
             QColor(128, 255, 128)};
  // Sources are read-only, since edits go through dialogs, and are collected in fSources so that
  // the destructor can detach them from the queries.
  auto source = [this](TIB_Query& aQuery) {
    auto* s = new TDataSource(&aQuery, this);
    s->SetReadOnly(true);
    fSources.push_back(s);
    return s;
  };
  auto grid = [&](TIB_Query& aQuery, QWidget* aParentWidget) {
    auto* g = new TDBGrid(source(aQuery), aParentWidget);
    SetupReadOnlyGridView(g);
    return g;
  };

  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  cbSelectieCategorie = new QComboBox(this);
  cbSelectieStare = new QComboBox(this);
  top->addWidget(new QLabel(QStringLiteral("Selectie Categorie"), this));
  top->addWidget(cbSelectieCategorie);
  top->addWidget(new QLabel(QStringLiteral("Selectie Stare"), this));
  top->addWidget(cbSelectieStare);
  top->addWidget(new QLabel(QStringLiteral("Proprietar:"), this));
  lProprietarFilter = new QLabel(this);
  QFont bold = lProprietarFilter->font();
  bold.setBold(true);
  lProprietarFilter->setFont(bold);
  top->addWidget(lProprietarFilter);
  btnFisaAnimal = new QPushButton(QStringLiteral("Fisa Animal Evenimente"), this);
  btnBuletinMonta = new QPushButton(QStringLiteral("Buletin Monta"), this);
  top->addWidget(btnFisaAnimal);
  top->addWidget(btnBuletinMonta);
  top->addStretch();
  lRecCount = new QLabel(QStringLiteral("[0/0]"), this);
  top->addWidget(lRecCount);
  btnAdauga = new QPushButton(QStringLiteral("Adauga"), this);
  btnModifica = new QPushButton(QStringLiteral("Modifica"), this);
  btnSterge = new QPushButton(QStringLiteral("Inactivare"), this);
  btnReactivare = new QPushButton(QStringLiteral("Reactivare"), this);
  for (QPushButton* b : {btnAdauga, btnModifica, btnSterge, btnReactivare}) top->addWidget(b);
  root->addLayout(top);
  ckShowOptionsRaport = new QCheckBox(QStringLiteral("Arata optiunile raportului la urmatoarea vizualizare"), this);
  root->addWidget(ckShowOptionsRaport);

  auto* body = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  auto* search = new QHBoxLayout();
  search->addWidget(new QLabel(QStringLiteral("Matricol"), this));
  edSearchMatricol = new QLineEdit(this);
  btnCautare = new QPushButton(QStringLiteral("Cautare"), this);
  search->addWidget(edSearchMatricol, 1);
  search->addWidget(btnCautare);
  left->addLayout(search);
  ibgMain = grid(fData->qMain, this);
  ibgMain->setMinimumWidth(230);
  left->addWidget(ibgMain, 1);
  body->addLayout(left);
  pmMain = new QMenu(this);
  actMarcheaza = pmMain->addAction(QStringLiteral("Marcheaza Animal pentru trimitere la Server"));
  actAdaugaLista = pmMain->addAction(QStringLiteral("Adauga Animal la lista operatii grupate"));
  ibgMain->View()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ibgMain->View(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmMain->popup(ibgMain->View()->viewport()->mapToGlobal(p)); });

  // The order of the tabs is part of the contract: HideNoRightPages shows or hides "Afectiuni si
  // Tratamente" as index 1 and "Informatii Libere" as index 5. A tab inserted before them needs
  // those numbers changed too.
  pcAnimaleDetails = new QTabWidget(this);
  pcAnimaleDetails->addTab(BuildBaseDetails(), QStringLiteral("Detalii Baza"));
  frmAfectiuniTratamente = new TfrmAfectiuniTratamente(*fData, pcAnimaleDetails);
  // Borrowed from the embedded window, which owns it; kept here so that its columns and titles are
  // set along with those of the other grids.
  ibgAfectiuni = frmAfectiuniTratamente->ibgMain;
  pcAnimaleDetails->addTab(frmAfectiuniTratamente, QStringLiteral("Afectiuni si Tratamente"));
  auto* tauri = new QWidget(pcAnimaleDetails);
  auto* tv = new QVBoxLayout(tauri);
  ibgTauriAsociati = grid(fData->qGetTauriAsociati, tauri);
  tv->addWidget(ibgTauriAsociati, 1);
  btnAsociereTauri = new QPushButton(QStringLiteral("Asociere Tauri"), tauri);
  tv->addWidget(btnAsociereTauri);
  pcAnimaleDetails->addTab(tauri, QStringLiteral("Tauri Asociati pt Monte"));
  auto* greutati = new QWidget(pcAnimaleDetails);
  auto* gv = new QVBoxLayout(greutati);
  ibgGreutati = grid(fData->qGreutati, greutati);
  gv->addWidget(ibgGreutati, 1);
  auto* gb = new QHBoxLayout();
  const char* greutateCaptions[] = {"Adauga Greutate", "Modifica Greutate", "Stergere Greutate"};
  for (std::size_t i = 0; i < 3; ++i) {
    btnGreutate[i] = new QPushButton(QString::fromUtf8(greutateCaptions[i]), greutati);
    gb->addWidget(btnGreutate[i]);
  }
  gv->addLayout(gb);
  pcAnimaleDetails->addTab(greutati, QStringLiteral("Cantariri"));
  {
    auto* avansate = new QWidget(pcAnimaleDetails);
    auto* av = new QVBoxLayout(avansate);
    // Both variants are built once and start hidden; ShowFemale shows the one that suits the
    // selected animal.
    frmMasculiAvansate = new TfrmMasculiAvansate(*fData, avansate);
    frmMasculiAvansate->setVisible(false);
    av->addWidget(frmMasculiAvansate);
    frmFemeleAvansate = new TfrmFemeleAvansate(*fData, avansate);
    frmFemeleAvansate->setVisible(false);
    av->addWidget(frmFemeleAvansate);
    av->addStretch(1);
    pcAnimaleDetails->addTab(avansate, QStringLiteral("Detalii Avansate"));
  }
  auto* info = new QWidget(pcAnimaleDetails);
  auto* iv = new QVBoxLayout(info);
  auto* ih = new QHBoxLayout();
  ih->addWidget(new QLabel(QStringLiteral("Ordonare dupa"), info));
  cbOrdonareInfo = new QComboBox(info);
  cbOrdonareInfo->addItems({QStringLiteral("Data descrescator"), QStringLiteral("Data crescator")});
  cbOrdonareInfo->setCurrentIndex(0);
  ih->addWidget(cbOrdonareInfo);
  const char* infoCaptions[] = {"Adauga", "Modifica", "Sterge"};
  for (std::size_t i = 0; i < 3; ++i) {
    btnInfoLibere[i] = new QPushButton(QString::fromUtf8(infoCaptions[i]), info);
    ih->addWidget(btnInfoLibere[i]);
  }
  ih->addStretch();
  iv->addLayout(ih);
  ibgInfoLibere = grid(fData->qGetInfoLibere, info);
  iv->addWidget(ibgInfoLibere, 1);
  pcAnimaleDetails->addTab(info, QStringLiteral("Informatii Libere"));
  pcAnimaleDetails->addTab(BuildRegistru(), QStringLiteral("Detalii Exploatare"));
  pcAnimaleDetails->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 150px; }"));
  body->addWidget(pcAnimaleDetails, 1);
  body->addWidget(BuildRightPanel());
  root->addLayout(body, 1);

  // The connections come after the Build methods, because those create btnEvents, btnHarem,
  // btnPedigree and the other buttons used here.
  connect(cbSelectieCategorie, &QComboBox::currentIndexChanged, this, &TfrmAnimale::FilterChanged);
  connect(cbSelectieStare, &QComboBox::currentIndexChanged, this, &TfrmAnimale::FilterChanged);
  connect(btnAdauga, &QPushButton::clicked, this, &TfrmAnimale::AdaugaClick);
  connect(btnModifica, &QPushButton::clicked, this, &TfrmAnimale::ModificaClick);
  connect(btnSterge, &QPushButton::clicked, this, &TfrmAnimale::StergeClick);
  connect(btnReactivare, &QPushButton::clicked, this, &TfrmAnimale::ReactivareClick);
  connect(btnCautare, &QPushButton::clicked, this, &TfrmAnimale::CautareClick);
  connect(edSearchMatricol, &QLineEdit::returnPressed, this, &TfrmAnimale::CautareClick);
  connect(btnModificaDetaliiRegistru, &QPushButton::clicked, this, &TfrmAnimale::ModificaDetaliiRegistruClick);
  connect(btnEvents[0], &QPushButton::clicked, this, &TfrmAnimale::ModificaDetaliuClick);
  connect(btnEvents[1], &QPushButton::clicked, this, &TfrmAnimale::StergeDetaliuClick);
  connect(btnHarem[0], &QPushButton::clicked, this, &TfrmAnimale::ModificaMiscareHaremClick);
  connect(btnHarem[1], &QPushButton::clicked, this, &TfrmAnimale::StergeMiscareHaremClick);
  connect(btnEvents[2], &QPushButton::clicked, this, &TfrmAnimale::ModificaOperatorClick);
  connect(btnAsociereTauri, &QPushButton::clicked, this, &TfrmAnimale::AsociereTauriClick);
  connect(btnGreutate[0], &QPushButton::clicked, this, &TfrmAnimale::AdaugaGreutateClick);
  connect(btnGreutate[1], &QPushButton::clicked, this, &TfrmAnimale::ModificaGreutateClick);
  connect(btnGreutate[2], &QPushButton::clicked, this, &TfrmAnimale::StergereGreutateClick);
  connect(btnInfoLibere[0], &QPushButton::clicked, this, &TfrmAnimale::AdaugaInfoLiberClick);
  connect(btnInfoLibere[1], &QPushButton::clicked, this, &TfrmAnimale::ModificaInfoLiberClick);
  connect(btnInfoLibere[2], &QPushButton::clicked, this, &TfrmAnimale::StergeInfoLiberClick);
  connect(actMarcheaza, &QAction::triggered, this, &TfrmAnimale::MarcheazaClick);
  connect(actAdaugaLista, &QAction::triggered, this, &TfrmAnimale::AdaugaLaListaClick);
  connect(btnFisaAnimal, &QPushButton::clicked, this, &TfrmAnimale::FisaAnimalClick);
  connect(btnBuletinMonta, &QPushButton::clicked, this, &TfrmAnimale::BuletinMontaClick);
  connect(btnPedigree, &QPushButton::clicked, this, &TfrmAnimale::PedigreeClick);
  connect(btnRightHandle, &QPushButton::clicked, this, &TfrmAnimale::ToggleRightPanel);
  connect(pcAnimaleDetails, &QTabWidget::currentChanged, this, [this] { SetInterface(); });
  connect(pcDetaliiAvansate, &QTabWidget::currentChanged, this, [this](int aIndex) {
    // A page is loaded only while the panel is open; ToggleRightPanel does the loading for a page
    // that was chosen while it was folded.
    if (!fFilling && IsShowEvents()) fData->SetupDetaliiAvansate(aIndex);
  });
  connect(cbOrdonareInfo, &QComboBox::currentIndexChanged, this, [this] {
    // Passes the current note's ID so that the selection can survive the new order.
    if (!fFilling && fData->GetID() >= 1) fData->OpenRefreshInfoLibere(GetInfoLiberOrdonare(), fData->GetIDInfoLiber());
  });
  // A double click on a weighing edits it, as "Modifica Greutate".
  connect(ibgGreutati->View(), &QAbstractItemView::doubleClicked, this, [this] {
    // The button's enabled state carries the user's right to change, so a double click obeys the
    // same limit as the button.
    if (btnGreutate[1]->isEnabled()) ModificaGreutateClick();
  });
  connect(ibgMain->View(), &QAbstractItemView::doubleClicked, this, [this] {
    if (btnModifica->isEnabled()) ModificaClick();
  });

  // The shown columns of each page's grid, set each time its query opens.
  auto columns = [this](TDBGrid* aGrid, std::vector<std::pair<std::string, const char*>> aFields) {
    // The field list is captured by value because the handler outlives this constructor, where the
    // list was a temporary.
    connect(aGrid->Source(), &TDataSource::opened, this, [aGrid, aFields] {
      ShowOnly(aGrid, aFields);
      aGrid->View()->resizeColumnsToContents();
    });
  };
  columns(ibgEvents, {{"TYPEOFSTRING", "Tip Eveniment"}, {"DATAEVENT", "Data Eveniment"}, {"FULLEVENT", "Detalii"}});
  columns(ibgMiscariHarem, {{"NUME_LOT_HAREM", "Lot Harem:"}, {"FULL_TAUR", "Taur Harem:"},
                            {"DATA_INCEPUT", "Data Inceput:"}, {"DATA_SFARSIT", "Data Sfarsit:"},
                            {"DATAMONTEI", "Data Montei:"}, {"DAYSINTERVAL", "Zile Interval:"}});
  columns(ibgGreutati, {{"DATA_CANTARIRII", "Data Cantaririi"}, {"GREUTATE", "Greutate"}, {"DAYSELAPSED", "Zile"},
                        {"DAYSELAPSEDT", "Varsta"}, {"SPOR", "Spor Mediu"}});
  columns(ibgInfoLibere, {{"DATAEVENIMENT", "Data"}, {"INFO", "Info"}});
  columns(ibgTauriAsociati, {{"RECORD_INDEX", "Ordine"}, {"NUME", "Nume"}, {"COD_ANIMAL", "Cod Animal"},
                             {"MATRICOL", "Matricol"}, {"STOC", "Stoc"}, {"FULLRASA", "Rasa"}});
  columns(ibgAfectiuni, {{"TYPESTRING", "Tip"}, {"DATAEVENT_STR", "Data"}, {"AFECTIUNE_STR", "Afectiune"},
                         {"TRATAMENT_STR", "Tratament"}});
  // The afflictions' titles in the program language, after the columns are shown.
  connect(ibgAfectiuni->Source(), &TDataSource::opened, this, [this] {
    // This handler is connected after the one made by columns(), and Qt calls slots in the order
    // of connection, so these titles replace the captions ShowOnly has just set.
    TDataSetModel& m = *ibgAfectiuni->Model();
    TranslateFieldDisplayLabel(m, "TYPESTRING", txtTip);
    TranslateFieldDisplayLabel(m, "DATAEVENT_STR", txtDataEveniment2);
    TranslateFieldDisplayLabel(m, "AFECTIUNE_STR", txtAfectiunneBoala);
    TranslateFieldDisplayLabel(m, "TRATAMENT_STR", txtTratamentMedicatie);
  });

  // These hooks capture this window, and the destructor clears the ones that write to its widgets
  // before those disappear.
  fData->OnAfterScroll = [this] {
    SetRecCount();
    SetInterface();
    ShowFemale();
  };
  fData->IsShowEvents = [this] { return IsShowEvents(); };
  fData->ActiveDetaliiAvansate = [this] { return pcDetaliiAvansate->currentIndex(); };
  fData->OnPedigree = [this] { ShowPedigree(); };
  // Closing counts too: ShowBaseDetails then blanks the labels, so the previous animal's values do
  // not linger.
  fData->qDetaliiBaza.AddListener([this](TDataEvent e) {
    if (e == TDataEvent::Opened || e == TDataEvent::Closed) ShowBaseDetails();
  });

  // The registry callback holds a guarded pointer, not the window itself, as the window can be
  // gone by the time the call runs.
  QPointer<TfrmAnimale> self(this);
  fOwnerRegistration = WindowRegistry().Register(kAnimaleOwnerLabelType, [self] {
    // Running through the application object brings the label update to the GUI thread. A call
    // from another thread is queued, which is why self is tested inside the inner function and not
    // here.
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [self] {
        if (self) self->ShowProprietar();
      });
  });
}

TfrmAnimale::~TfrmAnimale() {
  // Comes first, so that no owner notification is registered any more while the window is taken
  // apart.
  WindowRegistry().Unregister(fOwnerRegistration);
  fData->OnAfterScroll = nullptr;
  fData->OnPedigree = nullptr;
  // The afflictions window uses the data module: it goes first.
  delete frmAfectiuniTratamente;
  // The sources are child objects and die in the QObject destructor, after the member fData with
  // its queries. They must let go of the queries here, while both still exist.
  for (TDataSource* s : fSources) s->SetDataSet(nullptr);
}

// Each value label is stored in fDetails under its field name; ShowBaseDetails later walks that
// map, so a new row needs only an entry here and a field in qDetaliiBaza.
QWidget* TfrmAnimale::BuildBaseDetails() {
  auto* page = new QWidget(pcAnimaleDetails);
  auto* v = new QVBoxLayout(page);
  auto* grid = new QGridLayout();
  const std::vector<std::pair<const char*, const char*>> leftFields = {
      {"COD_ANIMAL", "Cod Animal"}, {"MATRICOL", "Matricol"}, {"NUME_ANIMAL", "Nume"}, {"LOT", "Lot"},
      {"NUMAR", "Cod Ferma"}};
  const std::vector<std::pair<const char*, const char*>> rightFields = {
      {"DATANASTERII_VARSTA", "Data Nasterii"}, {"RASA_DENUMIRE", "Rasa"}, {"FULLTATA", "Tata"},
      {"FULLMAMA", "Mama"}, {"STRINGANIMALTYPE", "Categoria"}};
  // One index runs through both lists, so they must keep the same length; at present each has five
  // entries.
  for (std::size_t i = 0; i < leftFields.size(); ++i) {
    grid->addWidget(new QLabel(QString::fromUtf8(leftFields[i].second), page), static_cast<int>(i), 0);
    auto* value = new QLabel(page);
    fDetails[leftFields[i].first] = value;
    grid->addWidget(value, static_cast<int>(i), 1);
    grid->addWidget(new QLabel(QString::fromUtf8(rightFields[i].second), page), static_cast<int>(i), 2);
    auto* right = new QLabel(page);
    fDetails[rightFields[i].first] = right;
    grid->addWidget(right, static_cast<int>(i), 3);
  }
  // These three labels are also needed by themselves: the parents for double click and menu, the
  // category for its colour.
  lTata = fDetails["FULLTATA"];
  lMama = fDetails["FULLMAMA"];
  lCategoria = fDetails["STRINGANIMALTYPE"];
  for (QLabel* l : {lMama, lTata}) {
    // QLabel has no double-click signal, so eventFilter catches the event and calls GoToParinte.
    l->installEventFilter(this);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(l, &QWidget::customContextMenuRequested, this, [this, l](const QPoint& p) {
      QMenu menu;
      QAction* go = menu.addAction(QStringLiteral("Mergi la Animal"));
      // A dismissed menu returns null, which differs from the action, and nothing happens. 1
      // stands for the mother and 4 for the father, as in the animal categories.
      if (menu.exec(l->mapToGlobal(p)) == go) GoToParinte(l == lMama ? 1 : 4);
    });
  }
  auto* header = new QHBoxLayout();
  header->addLayout(grid, 1);
  v->addLayout(header);
  auto* marks = new QHBoxLayout();
  lInactiv = new QLabel(QStringLiteral("Inactiv"), page);
  lReforma = new QLabel(QStringLiteral("REFORMA"), page);
  lIntarcat = new QLabel(page);
  for (QLabel* l : {lInactiv, lReforma}) l->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
  marks->addWidget(lInactiv);
  marks->addWidget(lReforma);
  marks->addWidget(lIntarcat);
  marks->addStretch();
  v->addLayout(marks);
  // The inactivation panel slides out of the header's right side.
  pInactivare = new QFrame(page);
  pInactivare->setFrameShape(QFrame::StyledPanel);
  auto* ih = new QHBoxLayout(pInactivare);
  ih->setContentsMargins(1, 1, 1, 1);
  btnInactivareHandle = new QPushButton(QStringLiteral("<"), pInactivare);
  // Four pixels narrower than the folded strip, 21 of 25, which leaves room for the frame and the
  // margins of 1.
  btnInactivareHandle->setFixedWidth(kInactivareCollapsed - 4);
  btnInactivareHandle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  btnInactivareHandle->setStyleSheet(QStringLiteral(
      "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #a6caf0, stop:1 #ffffff)"));
  ih->addWidget(btnInactivareHandle);
  pInactivareContent = new QWidget(pInactivare);
  auto* f = new QFormLayout(pInactivareContent);
  // These labels join fDetails as well and are filled with the header, although they sit in a
  // panel of their own.
  for (const auto& [field, caption] :
       std::vector<std::pair<const char*, const char*>>{{"DATASTERGERE_EFECTIVA", "Data stergerii"},
                                                        {"CAUZA_STERGERE", "Cauza"}}) {
    auto* value = new QLabel(pInactivareContent);
    fDetails[field] = value;
    f->addRow(QString::fromUtf8(caption), value);
  }
  ih->addWidget(pInactivareContent, 1);
  pInactivareContent->hide();
  // A fixed width sets the maximum width too, and ToggleInactivarePanel reads that maximum to
  // learn whether the strip is folded.
  pInactivare->setFixedWidth(kInactivareCollapsed);
  connect(btnInactivareHandle, &QPushButton::clicked, this, &TfrmAnimale::ToggleInactivarePanel);
  header->addWidget(pInactivare);
  frmFemele = new TfrmFemele(*fData, page);
  frmFemele->setVisible(false);
  v->addWidget(frmFemele, 1);
  frmMasculi = new TfrmMasculi(*fData, page);
  frmMasculi->setVisible(false);
  v->addWidget(frmMasculi);
  v->addStretch();
  return page;
}

// Uses the same fDetails map as the base page, so both pages are filled by one pass of
// ShowBaseDetails.
QWidget* TfrmAnimale::BuildRegistru() {
  auto* page = new QWidget(pcAnimaleDetails);
  auto* f = new QFormLayout(page);
  auto row = [&](const char* aKey, const char* aCaption) {
    auto* value = new QLabel(page);
    fDetails[aKey] = value;
    f->addRow(QString::fromUtf8(aCaption), value);
  };
  f->addRow(new QLabel(QStringLiteral("INTRARE"), page));
  row("DATA_INTRARE", "Data Intrare");
  row("TYPEOF_INTRARE_STRING", "Tip Intrare");
  row("DOCUMENT_INTRARE", "Document Intrare");
  row("CODEXPLOATATIE_INTRARE", "Exploatatie Provenienta");
  f->addRow(new QLabel(QStringLiteral("IESIRE"), page));
  // The inactivation strip already uses DATASTERGERE_EFECTIVA as its key, and a second label under
  // it would push the first out of the map. The prefix keeps the keys apart, and ShowBaseDetails
  // removes it before reading the field.
  row("IESIRE.DATASTERGERE_EFECTIVA", "Data Iesire");
  row("TYPEOF_IESIRE_STRING", "Tip Iesire");
  row("DOCUMENT_IESIRE", "Document Iesire");
  row("OBSERVATII_REGISTRU_EXPLOATATIE", "Observatii Registru");
  row("DAYS_EXPLOATATIE", "Zile in Exploatatie");
  btnModificaDetaliiRegistru = new QPushButton(QStringLiteral("Modifica Detalii Registru"), page);
  f->addRow(btnModificaDetaliiRegistru);
  return page;
}

namespace {
// The pedigree tree: columns parents, grandparents, great-grandparents; rows
// in eighths of the height, each ancestor over the rows of those behind it.
struct TPedigreePlace {
  const char* name;
  // Row and span count eighths of the height, column counts generations from 0.
  int row, column, span;
};
// Example: lPedigreeM starts at row 4 and spans 4, and its parents lPedigreeMT (4, span 2) and
// lPedigreeMM (6, span 2) divide exactly those rows. The names must equal those delivered by the
// data module's Pedigree().
const TPedigreePlace kPedigreePlaces[] = {
    {"lPedigreeT", 0, 0, 4},   {"lPedigreeM", 4, 0, 4},   {"lPedigreeTT", 0, 1, 2},  {"lPedigreeTM", 2, 1, 2},
    {"lPedigreeMT", 4, 1, 2},  {"lPedigreeMM", 6, 1, 2},  {"lPedigreeTTT", 0, 2, 1}, {"lPedigreeTTM", 1, 2, 1},
    {"lPedigreeTMT", 2, 2, 1}, {"lPedigreeTMM", 3, 2, 1}, {"lPedigreeMTT", 4, 2, 1}, {"lPedigreeMTM", 5, 2, 1},
    {"lPedigreeMMT", 6, 2, 1}, {"lPedigreeMMM", 7, 2, 1}};
}  // namespace

// Each side takes half of the height and each ancestor half of its child's;
// the grandparents' and great-grandparents' columns take two thirds of the
// width, the great-grandparents five eighths of that.
void TfrmAnimale::LayoutPedigree() {
  const int width = pPedigreeArea->width();
  const int height = pPedigreeArea->height();
  // Worked example for a width of 900: rest is 600 and last 375, so the columns start at 0, 300
  // and 525 and are 300, 225 and 375 wide, which adds up to 900 again.
  const int rest = width * 2 / 3;
  const int last = rest * 5 / 8;
  const int left[] = {0, width - rest, width - last};
  const int widths[] = {width - rest, rest - last, last};
  for (const TPedigreePlace& p : kPedigreePlaces) {
    // Top and bottom come from the same formula, so neighbours meet without a gap despite the
    // integer division. At a height of 100 the first great-grandparent covers 0 to 12 and the
    // second 12 to 25.
    const int top = height * p.row / 8;
    const int bottom = height * (p.row + p.span) / 8;
    fPedigreeLabels[p.name]->setGeometry(left[p.column], top, widths[p.column], bottom - top);
  }
}

// Builds the panel folded: the pages exist from the start but stay hidden behind the handle until
// ToggleRightPanel opens them.
QWidget* TfrmAnimale::BuildRightPanel() {
  pRight = new QFrame(this);
  auto* h = new QHBoxLayout(pRight);
  h->setContentsMargins(0, 0, 0, 0);
  btnRightHandle = new QPushButton(QStringLiteral("<<"), pRight);
  btnRightHandle->setFixedWidth(kCollapsed - 4);
  btnRightHandle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  btnRightHandle->setStyleSheet(QStringLiteral(
      "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #a6caf0, stop:1 #ffffff)"));
  h->addWidget(btnRightHandle);
  // The index of a page is passed as it is to SetupDetaliiAvansate, so the pages must be added in
  // the order history, pedigree, harem stays.
  pcDetaliiAvansate = new QTabWidget(pRight);
  auto* history = new QWidget(pcDetaliiAvansate);
  auto* hv = new QVBoxLayout(history);
  auto* events = new TDBGrid(new TDataSource(&fData->qEvents, this), history);
  fSources.push_back(events->Source());
  events->Source()->SetReadOnly(true);
  SetupReadOnlyGridView(events);
  ibgEvents = events;
  ibgEvents->View()->setItemDelegate(new TEventColourDelegate(this));
  hv->addWidget(ibgEvents, 1);
  auto* legend = new QHBoxLayout();
  const char* kinds[] = {"Monta", "Avort", "Fatare", "Intarcare", "Caldura"};
  for (std::size_t i = 0; i < 5; ++i) {
    shLegend[i] = new QLabel(QString::fromUtf8(kinds[i]), history);
    shLegend[i]->setAutoFillBackground(true);
    shLegend[i]->setCursor(Qt::PointingHandCursor);
    // A press on a legend label arrives in eventFilter, which lets the user choose another colour.
    shLegend[i]->installEventFilter(this);
    legend->addWidget(shLegend[i]);
    // SetLegendColour writes to this label and repaints ibgEvents, so both must exist before the
    // call.
    SetLegendColour(i, fLegend[i]);
  }
  hv->addLayout(legend);
  auto* eb = new QHBoxLayout();
  const char* eventCaptions[] = {"Modifica Detaliu", "Sterge Detaliu", "Modifica Operator"};
  for (std::size_t i = 0; i < 3; ++i) {
    btnEvents[i] = new QPushButton(QString::fromUtf8(eventCaptions[i]), history);
    eb->addWidget(btnEvents[i]);
  }
  hv->addLayout(eb);
  pcDetaliiAvansate->addTab(history, QStringLiteral("Istoric Evenimente"));

  auto* pedigree = new QWidget(pcDetaliiAvansate);
  auto* pv = new QVBoxLayout(pedigree);
  auto* ph = new QHBoxLayout();
  btnPedigree = new QPushButton(QStringLiteral("PEDIGREE"), pedigree);
  ckShowOptionsCertificat =
      new QCheckBox(QStringLiteral("Arata optiunile raportului la urmatoarea vizualizare"), pedigree);
  ph->addWidget(btnPedigree);
  ph->addWidget(ckShowOptionsCertificat);
  ph->addStretch();
  pv->addLayout(ph);
  pPedigreeArea = new QWidget(pedigree);
  // The boxes belong to no layout. Their positions are computed from the size of this area
  // whenever it gets a resize event.
  pPedigreeArea->installEventFilter(this);
  for (const TPedigreePlace& p : kPedigreePlaces) {
    // The last letter of the name gives the sex, so lPedigreeTM starts as "MAMA". ShowPedigree
    // replaces this text with the caption from the data module.
    auto* l = new QLabel(QString::fromUtf8(std::string(p.name).back() == 'M' ? "MAMA" : "TATA"), pPedigreeArea);
    l->setObjectName(QString::fromUtf8(p.name));
    l->setFrameShape(QFrame::Box);
    l->setWordWrap(true);
    // Holds the ancestor's ID, 0 when unknown; navigation and the popup read it from here.
    l->setProperty("Tag", 0);
    l->installEventFilter(this);
    fPedigreeLabels[p.name] = l;
    // lPedigreeMMM has no entry in PopupRules, so it gets no menu; a double click still works on
    // it.
    if (std::string(p.name) != "lPedigreeMMM") {
      l->setContextMenuPolicy(Qt::CustomContextMenu);
      const std::string name = p.name;
      connect(l, &QWidget::customContextMenuRequested, this, [this, l, name](const QPoint& pos) {
        // Decides whether a menu makes sense and, if so, stores the child and the parent's
        // category that both actions below rely on.
        if (!PreparePedigreePopup(name)) return;
        QMenu menu;
        QAction* generic = menu.addAction(QStringLiteral("Adauga Animal Generic"));
        QAction* existing = menu.addAction(QStringLiteral("Cupleaza cu Animal Existent"));
        QAction* chosen = menu.exec(l->mapToGlobal(pos));
        if (chosen == generic) AdaugaAnimalGenericClick();
        if (chosen == existing) CupleazaAnimalExistentClick();
      });
    }
  }
  pv->addWidget(pPedigreeArea, 1);
  pcDetaliiAvansate->addTab(pedigree, QStringLiteral("Pedigree"));

  auto* harem = new QWidget(pcDetaliiAvansate);
  auto* mv = new QVBoxLayout(harem);
  auto* haremGrid = new TDBGrid(new TDataSource(&fData->qMiscariHarem, this), harem);
  fSources.push_back(haremGrid->Source());
  haremGrid->Source()->SetReadOnly(true);
  SetupReadOnlyGridView(haremGrid);
  ibgMiscariHarem = haremGrid;
  mv->addWidget(ibgMiscariHarem, 1);
  auto* mb = new QHBoxLayout();
  btnHarem[0] = new QPushButton(QStringLiteral("Modifica Detaliu"), harem);
  btnHarem[1] = new QPushButton(QStringLiteral("Sterge Detaliu"), harem);
  mb->addWidget(btnHarem[0]);
  mb->addWidget(btnHarem[1]);
  mv->addLayout(mb);
  pcDetaliiAvansate->addTab(harem, QStringLiteral("Istoric Miscari Harem"));
  h->addWidget(pcDetaliiAvansate, 1);
  pcDetaliiAvansate->hide();
  pRight->setFixedWidth(kCollapsed);
  return pRight;
}

void TfrmAnimale::Setup() {
  // RestoreSettings moves both filter combos. Without the flag FilterChanged would reopen the list
  // for each of them, the first time with only one filter restored; so the list opens once, below,
  // with the complete filter.
  fFilling = true;
  TfrmMasterBovaris::Setup();
  fData->Setup(this);
  RestoreSettings();
  fFilling = false;
  ShowProprietar();
  // No animal to return to yet, hence -1.
  fData->OpenRefresh(GetFilter(), false, -1);
  // Works on the columns of the opened query, so it follows OpenRefresh.
  ShowOnly(ibgMain, {{"TYPEOF", ""}, {"FULLCOD", "Identificare"}});
  SetupStatusGridColumn(ibgMain, "TYPEOF", {});
  // Blue, gray, green and red for categories 1 to 4, the same order as the colours SetInterface
  // gives the category label; change them together.
  ibgMain->SetColumnImages(ibgMain->Model()->ColumnOfField("TYPEOF"),
                           {{1, StateIcon(QColor(0, 0, 255))},
                            {2, StateIcon(QColor(128, 128, 128))},
                            {3, StateIcon(QColor(0, 160, 0))},
                            {4, StateIcon(QColor(255, 0, 0))}});
  ibgMain->View()->setColumnWidth(ibgMain->Model()->ColumnOfField("FULLCOD"), 166);
  SetRecCount();
  SetInterface();
}

// Applies two separate rights, one for adding and changing and one for deleting, then the program
// options and the available reports.
void TfrmAnimale::HideNoRightPages() {
  const bool change = CanAddChange();
  const bool remove = CanDelete();
  btnAdauga->setEnabled(change);
  btnModifica->setEnabled(change);
  btnSterge->setEnabled(remove);
  btnReactivare->setEnabled(remove);
  btnModificaDetaliiRegistru->setEnabled(change);
  // The send mark writes the animal: not for a role that only views.
  actMarcheaza->setEnabled(change);
  btnEvents[0]->setEnabled(change);
  btnEvents[1]->setEnabled(remove);
  btnEvents[2]->setEnabled(change);
  btnHarem[0]->setEnabled(change);
  btnHarem[1]->setEnabled(remove);
  btnGreutate[0]->setEnabled(change);
  btnGreutate[1]->setEnabled(change);
  btnGreutate[2]->setEnabled(remove);
  btnInfoLibere[0]->setEnabled(change);
  btnInfoLibere[1]->setEnabled(change);
  btnInfoLibere[2]->setEnabled(remove);
  btnAsociereTauri->setEnabled(change);
  // Changing the operator needs the option and at least two active operators, as with a single one
  // there is nobody else to choose.
  btnEvents[2]->setVisible(CurrentOptions()->Bool(10200) && DmOperators().GetOperatoriActiviCount() > 1);
  frmAfectiuniTratamente->HideNoRightPages();
  // Tabs are addressed by position here, matching the order in which the constructor adds them.
  pcAnimaleDetails->setTabVisible(1, animal_options::IsUseAfectiuniTratamenteDetaliat());
  pcAnimaleDetails->setTabVisible(5, animal_options::IsUseInfoLibere());
  btnFisaAnimal->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportFisaAnimal));
  btnBuletinMonta->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportBuletinMonta));
  btnPedigree->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportCertificat));
}

void TfrmAnimale::ShowFemale() {
  // Without a selected animal the type is 0, which is neither female (1 to 3) nor male (4), so all
  // four pages are hidden.
  const int type = fData->GetID() >= 1 ? fData->GetTypeOf() : 0;
  const bool female = type >= 1 && type <= 3;
  frmFemele->setVisible(female);
  frmFemeleAvansate->setVisible(female);
  if (female) {
    // The data module reopens the base details right after this (the memos follow them).
    frmFemele->RefreshEvents(-1);
    frmFemeleAvansate->RefreshInfo();
  }
  const bool male = type == 4;
  frmMasculi->setVisible(male);
  frmMasculiAvansate->setVisible(male);
  if (male) {
    frmMasculi->RefreshInfo();
    frmMasculiAvansate->RefreshInfo();
  }
}

// Reopens the list on the animal selected now, so a refresh keeps the user's place.
void TfrmAnimale::Refresh() {
  ShowProprietar();
  ReopenList(fData->GetID());
}

// The header's values: on a screen over 600 pixels high code and matricol in
// 12-point bold, the rest 8-point bold; else all 8-point, only code and
// matricol bold. The layout places the rows itself.
void TfrmAnimale::SetRezolutie() {
  const bool large = RezolutieHeight() > 600;
  // Names the header labels only; fDetails also holds those of the register page and the
  // inactivation strip, which keep their fonts.
  for (const char* field : {"COD_ANIMAL", "MATRICOL", "NUME_ANIMAL", "LOT", "NUMAR", "DATANASTERII_VARSTA",
                            "RASA_DENUMIRE", "FULLTATA", "FULLMAMA", "STRINGANIMALTYPE"}) {
    QLabel* value = fDetails[field];
    const bool key = std::string_view(field) == "COD_ANIMAL" || std::string_view(field) == "MATRICOL";
    QFont font = value->font();
    font.setPointSize(large && key ? 12 : 8);
    font.setBold(large || key);
    value->setFont(font);
  }
}

void TfrmAnimale::SetInterfaceByLanguage() {
  // The earlier value is remembered, not assumed false, because this can be called in the middle
  // of another filling phase that must stay silent.
  const bool filling = fFilling;
  fFilling = true;
  TranslateWindowCaptions(this);
  auto fill = [](QComboBox* aCombo, std::initializer_list<const TTranslatedText*> aItems) {
    aCombo->clear();
    for (const TTranslatedText* t : aItems) aCombo->addItem(QString::fromStdString(GetTranslatedText(*t)));
    // Filling leaves no selection, and an index of -1 means "keep the condition" in
    // TAnimaleFilter. The wanted choice has to be set again afterwards.
    aCombo->setCurrentIndex(-1);
  };
  // The position of an item is its filter value: 0 is all and 1 to 4 are the categories, so items
  // may be translated but not reordered.
  fill(cbSelectieCategorie, {&txtToate, &txtVaci, &txtTineretDezvoltare, &txtTineretGestatie, &txtTineretMasculi});
  fill(cbSelectieStare, {&txtToate, &txtActive, &txtInactive});
  frmAfectiuniTratamente->SetInterfaceByLanguage();
  fFilling = filling;
}

// Only moves the combo. The flag keeps FilterChanged quiet, so the list changes when the caller
// reopens it, for instance through Refresh.
void TfrmAnimale::SetTypeOfAnimal(int Value) {
  fFilling = true;
  cbSelectieCategorie->setCurrentIndex(Value);
  fFilling = false;
}

// Works like SetTypeOfAnimal, for the state filter: 0 all, 1 active, 2 inactive, -1 no selection.
void TfrmAnimale::SetActivAnimal(int Value) {
  fFilling = true;
  cbSelectieStare->setCurrentIndex(Value);
  fFilling = false;
}

// Copies the indexes unchanged, including -1 when nothing is selected.
TAnimaleFilter TfrmAnimale::GetFilter() const {
  TAnimaleFilter f;
  f.TypeOfAnimal = cbSelectieCategorie->currentIndex();
  f.IsActiv = cbSelectieStare->currentIndex();
  return f;
}

int TfrmAnimale::GetInfoLiberOrdonare() const { return cbOrdonareInfo->currentIndex(); }

// Reads the actual width, so the answer is right only after a change of width has been applied by
// the layout.
bool TfrmAnimale::IsShowEvents() const { return pRight->width() != kCollapsed; }

// 0 stands for "no animal"; SetInterface uses it to leave early.
int TfrmAnimale::GetAnimalTypeOf() {
  if (!fData || !fData->qMain.Active() || fData->qMain.IsEmpty()) return 0;
  return fData->qMain.FieldByName("TYPEOF").AsInteger();
}

void TfrmAnimale::FilterChanged() {
  if (fFilling) return;
  ReopenList(fData->GetID());
}

// The second argument is ForceOpen; the third is the animal to select again, or -1 for none.
void TfrmAnimale::ReopenList(int aLocateID) { fData->OpenRefresh(GetFilter(), false, aLocateID); }

// Searches the rows loaded now and does not touch the filter, so an animal outside the filter
// gives false.
bool TfrmAnimale::LocateAnimal(int aID) {
  return fData->qMain.Active() && fData->qMain.Locate("ID", TVariant(aID), 0);
}

void TfrmAnimale::ShowProprietar() { lProprietarFilter->setText(QString::fromStdString(Session().Proprietar())); }

void TfrmAnimale::SetRecCount() {
  TIB_Query& q = fData->qMain;
  const int count = q.Active() ? q.RecordCount() : 0;
  // The row number is replaced by 0 when the list is closed or empty.
  lRecCount->setText(QString::fromStdString(FormatProgress(q.Active() && !q.IsEmpty() ? q.RecNo() : 0, count)));
  // Reactivation is offered only for a row that exists and is inactive.
  SetVisibleTogether({{btnReactivare, q.Active() && !q.IsEmpty() && !fData->IsActiv()}});
  // The delete button has two meanings, see StergeClick, so its text follows the selected row.
  // Without a caption it falls back to "Inactivare".
  const std::string caption = fData->GetStergereCaption();
  btnSterge->setText(QString::fromStdString(TranslateCaption(caption.empty() ? "Inactivare" : caption)));
}

// Runs after a scroll and after a change of tab. Besides the marks it loads the query of the
// visible tab, so the data of the weighings, bulls, notes and afflictions tabs is fetched only
// when looked at.
void TfrmAnimale::SetInterface() {
  TIB_Query& q = fData->qMain;
  const bool row = q.Active() && !q.IsEmpty();
  const bool inactive = row && !fData->IsActiv();
  // 0 replaces a missing birth date and keeps lIntarcat hidden. Dates count days, and the floor
  // drops the time: an animal born on day 45000 is marked up to day 45120, when it is 120 days
  // old, and no longer on day 45121.
  const TDateTime birth = row && !q.FieldByName("DATANASTERII").IsNull() ? q.FieldByName("DATANASTERII").AsDateTime() : 0;
  SetVisibleTogether({{pInactivare, inactive},
                      {lInactiv, inactive},
                      {lReforma, fData->IsReforma()},
                      {lIntarcat, birth > 0 && std::floor(Today()) - std::floor(birth) < 121}});
  // Despite its name this keeps the category of the selected animal, 0 for none, and not a tab
  // number.
  fLastActivePage = GetAnimalTypeOf();
  QWidget* page = pcAnimaleDetails->currentWidget();
  // The page is recognised as the parent of its grid, so these tests do not depend on the order of
  // the tabs. The current weighing is passed on so that it can stay selected.
  if (row && page == ibgGreutati->parentWidget()) fData->OpenRefreshGreutati(fData->GetIDGreutate());
  if (row && page == ibgTauriAsociati->parentWidget()) fData->OpenRefreshTauriAsociati();
  // From here on an animal is required: the colour table has no entry for 0, and the notes and
  // afflictions belong to an animal.
  if (fLastActivePage == 0) return;
  static const char* kColours[] = {"", "blue", "gray", "green", "red"};
  if (fLastActivePage >= 1 && fLastActivePage <= 4) {
    // A style sheet change restyles the label: only when the colour changes.
    const QString style = QStringLiteral("color: %1").arg(QString::fromUtf8(kColours[fLastActivePage]));
    if (lCategoria->styleSheet() != style) lCategoria->setStyleSheet(style);
  }
  if (page == ibgInfoLibere->parentWidget()) fData->OpenRefreshInfoLibere(GetInfoLiberOrdonare(), -1);
  if (page == frmAfectiuniTratamente) frmAfectiuniTratamente->RefreshInfo();
}

// Without a row it still visits the labels and empties them, so nothing from the animal shown
// before remains.
void TfrmAnimale::ShowBaseDetails() {
  TIB_Query& d = fData->qDetaliiBaza;
  const bool row = d.Active() && !d.IsEmpty();
  for (auto& [key, label] : fDetails) {
    // Removes the 7 characters of "IESIRE.", turning IESIRE.DATASTERGERE_EFECTIVA into the real
    // field name; other keys pass unchanged.
    const std::string field = key.rfind("IESIRE.", 0) == 0 ? key.substr(7) : key;
    QString text;
    if (row) {
      TIB_Column& c = d.FieldByName(field);
      // Dates go through DateToStr, which gives one format for date and timestamp columns; a null
      // date takes the plain text branch below.
      if (!c.IsNull() && (c.DataType() == ftDate || c.DataType() == ftDateTime || c.DataType() == ftTimeStamp))
        text = QString::fromStdString(DateToStr(c.AsDateTime()));
      else
        text = QString::fromStdString(c.AsString());
    }
    label->setText(text);
  }
}

// Uses find, as indexing the map would add an empty entry for an unknown name; such a name gives
// an empty text.
QString TfrmAnimale::DetailText(const std::string& aField) const {
  auto it = fDetails.find(aField);
  return it != fDetails.end() ? it->second->text() : QString();
}

QFont TfrmAnimale::DetailFont(const std::string& aField) const {
  auto it = fDetails.find(aField);
  return it != fDetails.end() ? it->second->font() : QFont();
}

void TfrmAnimale::ShowPedigree() {
  for (const TPedigreeLabel& p : fData->Pedigree()) {
    // Each name from the data module must be one of those in kPedigreePlaces, because indexing
    // would otherwise add a null label.
    QLabel* l = fPedigreeLabels[p.name];
    l->setText(QString::fromStdString(p.caption));
    // Stored together with the caption, so that a click on the box leads to the animal it shows.
    l->setProperty("Tag", p.tag);
  }
}

QLabel* TfrmAnimale::PedigreeWidget(const std::string& aName) const {
  auto it = fPedigreeLabels.find(aName);
  return it != fPedigreeLabels.end() ? it->second : nullptr;
}

// Shows the warning itself, so callers simply return on false.
bool TfrmAnimale::CurrentAnimalSelected() {
  if (fData->GetID() >= 1) return true;
  ShowWarningMessage(kNuEsteSelectataInregistrare);
  return false;
}

void TfrmAnimale::AdaugaClick() {
  TfrmBaseInsert dialog(this);
  dialog.Setup(-1, -1);
  dialog.SetIDProprietar(Session().IDProprietar());
  // The new ID becomes the row to find, which puts the user on the animal just added.
  if (RunAnimalsModal(dialog) == QDialog::Accepted) ReopenList(dialog.fResultID);
}

void TfrmAnimale::ModificaClick() {
  // Taken before the dialog opens and used again after it, so the list returns to the animal that
  // was edited.
  const int id = fData->GetID();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  TfrmBaseInsert dialog(this);
  dialog.Setup(id, -1);
  if (RunAnimalsModal(dialog) == QDialog::Accepted) ReopenList(id);
}

// Removes in two stages. An active animal is only made inactive, through a dialog; a further click
// on the now inactive animal asks again and deletes the record.
void TfrmAnimale::StergeClick() {
  const int id = fData->GetID();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  if (fData->IsActiv()) {
    if (ShowConfirmMessage("Sunteti sigur ca doriti sa inactivati acest record?") != kMessageResultYes) return;
    TfrmStergere dialog(this);
    dialog.Setup(id);
    if (RunAnimalsModal(dialog) == QDialog::Accepted) ReopenList(id);
    return;
  }
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti acesta inregistrare?") != kMessageResultYes) return;
  try {
    DmDeletes().DeleteAnimal(nullptr, id);
    // Inside the try block, so other windows are told only when the deletion has gone through.
    NotifyAnimalsChanged();
  } catch (const std::exception& e) {
    ShowErrorMessage(DatabaseError(e.what()));
  }
  // The deleted animal cannot be found again, so no row is asked for. The list is reopened after a
  // failure too and then shows what is really stored.
  ReopenList(-1);
}

void TfrmAnimale::ReactivareClick() {
  const int id = fData->GetID();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa Reactivati acest record?") != kMessageResultYes) return;
  DmDeletes().ActivareAnimal(id);
  NotifyAnimalsChanged();
  ReopenList(id);
}

void TfrmAnimale::CautareClick() { fData->SearchByField(edSearchMatricol->text().toStdString()); }

void TfrmAnimale::ModificaDetaliiRegistruClick() {
  const int id = fData->GetID();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  TfrmDetaliiRegistruExploatatie dialog(this);
  dialog.Setup(dssEdit, id);
  // The register fields are shown from qDetaliiBaza, so that query alone is reloaded and the list
  // keeps its place.
  if (RunAnimalsModal(dialog) == QDialog::Accepted) fData->OpenRefreshDetaliiBaza();
}

void TfrmAnimale::MarcheazaClick() {
  // The right is tested here as well as on the menu action, so a direct call obeys it too.
  if (!CanAddChange() || !CurrentAnimalSelected()) return;
  TIB_Transaction& tr = fData->ibtrDeleteLocal;
  try {
    // Committing and rolling back with "Retaining" keep the transaction open, so a second mark
    // usually finds it running and must not start another.
    if (!tr.InTransaction()) tr.StartTransaction();
    DmAnimalChanges().SetAnimalDirty(tr, fData->GetID());
    tr.CommitRetaining();
    ShowInfoMessage("Animal marcat cu succes!");
  } catch (const std::exception& e) {
    // Starting the transaction may be the very step that failed, and then there is nothing to roll
    // back.
    if (tr.InTransaction()) tr.RollbackRetaining();
    ShowErrorMessage(std::string("Operatia nu a reusit!\r\nMesaj original de eroare:\r\n") + e.what());
  }
}

void TfrmAnimale::AdaugaLaListaClick() {
  if (!CurrentAnimalSelected()) return;
  const int id = fData->GetID();
  dmMain->ManyAnimals().Operations().AdaugaAnimalToOperatieLot(id);
  // Tells the open view of this list that it has changed.
  WindowRegistry().NotifyChanged(kControlPanelListaAnimaleType);
}

void TfrmAnimale::FisaAnimalClick() {
  // An unavailable report ends silently, while a missing selection brings a warning; the order of
  // the two tests decides which is seen.
  if (!IsReportAvailable(TReportDispatch::AditionalOptions, kRaportFisaAnimal) || !CurrentAnimalSelected()) return;
  ReportStarter()->StartReportAditionalOptions(kRaportFisaAnimal, fData->GetID(), ckShowOptionsRaport->isChecked());
  // The request to show the options holds for one report only, as the caption of the check box
  // says.
  ckShowOptionsRaport->setChecked(false);
}

void TfrmAnimale::BuletinMontaClick() {
  if (!IsReportAvailable(TReportDispatch::AditionalOptions, kRaportBuletinMonta) || !CurrentAnimalSelected())
    return;
  int idMonta = 0;
  // With the panel folded no event is visible as selected, so the animal's last mating is taken.
  // With it open the selected event counts, and it must be of kind 1, the "Monta" of the legend.
  if (!IsShowEvents()) {
    idMonta = DmAnimalChanges().GetLastIDMontaByIDAnimal(dmMain->ibtrRead(), fData->GetID());
  } else if (fData->GetEventTypeOf() == 1) {
    idMonta = fData->GetIDEvent();
  } else {
    ShowWarningMessage("Evenimentul selectat nu este o Monta!");
    return;
  }
  ReportStarter()->StartReportAditionalOptions(kRaportBuletinMonta, idMonta, ckShowOptionsRaport->isChecked());
  ckShowOptionsRaport->setChecked(false);
}

void TfrmAnimale::PedigreeClick() {
  if (!IsReportAvailable(TReportDispatch::AditionalOptions, kRaportCertificat) || !CurrentAnimalSelected()) return;
  try {
    ReportStarter()->StartReportAditionalOptions(kRaportCertificat, fData->GetID(),
                                                 ckShowOptionsCertificat->isChecked());
  } catch (...) {
    // The box is cleared on failure too, so that the next attempt does not carry over the old
    // request; the error then goes on to the caller.
    ckShowOptionsCertificat->setChecked(false);
    throw;
  }
  ckShowOptionsCertificat->setChecked(false);
}

void TfrmAnimale::ToggleRightPanel() {
  if (IsShowEvents()) {
    pcDetaliiAvansate->hide();
    pRight->setFixedWidth(kCollapsed);
    btnRightHandle->setText(QStringLiteral("<<"));
    return;
  }
  // Returning to the first page must not load it through the page handler; the one load happens at
  // the end, when the panel has its width.
  fFilling = true;
  pcDetaliiAvansate->setCurrentIndex(0);
  fFilling = false;
  pcDetaliiAvansate->show();
  // The middle panel's width, as far as the window leaves the middle panel room to stay visible.
  const int room = width() - ibgMain->width() - 260;
  // Example with a window of 1280, a list of 230 and a middle panel of 700: room is 790, the wish
  // is 740, and 740 is taken. With a middle panel of 900 the wish of 940 is cut to 790. The panel
  // never opens below 240, even if room is smaller.
  pRight->setFixedWidth(std::max(kCollapsed + 200, std::min(pcAnimaleDetails->width() + kCollapsed, room)));
  btnRightHandle->setText(QStringLiteral(">>"));
  // Applies the new widths at once, so that code asking IsShowEvents during the load below already
  // sees an open panel.
  layout()->activate();
  fData->SetupDetaliiAvansate(pcDetaliiAvansate->currentIndex());
  needRefresh = false;
}

// 1 leads to the mother, other values to the father. An animal without that parent ends silently;
// a parent code that matches no animal brings a warning.
void TfrmAnimale::GoToParinte(int aTypeOf) {
  TIB_Query& d = fData->qDetaliiBaza;
  if (!d.Active() || d.IsEmpty()) return;
  const std::string global = d.FieldByName(aTypeOf == 1 ? "IDGLOBAL_MAMA" : "IDGLOBAL_TATA").AsString();
  // An identifier of spaces only is treated like an empty one.
  if (global.find_first_not_of(' ') == std::string::npos) return;
  TAnimalRecord r;
  ClearAnimalRecord(r);
  // Kind 4 looks up by IDGLOBAL, whereas the pedigree uses kind 1 with the ID.
  DmLookups().GetAnimalByParam(dmMain->ibtrRead(), 4, r, global);
  if (r.ID < 1) {
    ShowWarningMessage("Nu s-a putut identifica acest cod!");
    return;
  }
  // The navigation service is optional; without one the double click has no effect.
  if (IAnimalNavigation* n = AnimalNavigation()) n->GoToAnimal(r);
}

void TfrmAnimale::GoToPedigree(const std::string& aLabel) {
  QLabel* l = PedigreeWidget(aLabel);
  if (!l) return;
  TAnimalRecord r;
  ClearAnimalRecord(r);
  const int tag = l->property("Tag").toInt();
  // An empty box has tag 0 and skips the lookup. The cleared record then leads to the same warning
  // as an ID that is not found.
  if (tag >= 1) DmLookups().GetAnimalByParam(dmMain->ibtrRead(), 1, r, std::to_string(tag));
  if (r.ID < 1) {
    ShowWarningMessage("Nu s-a putut identifica acest cod!");
    return;
  }
  if (IAnimalNavigation* n = AnimalNavigation()) n->GoToAnimal(r);
}

bool TfrmAnimale::PreparePedigreePopup(const std::string& aLabel) {
  // Reset before any test, so that after a refusal both click handlers see 0 and do nothing
  // instead of using the previous box.
  fID_SENDER = 0;
  fTYPEOF = 0;
  // Linking a parent writes the animal: not for a role that only views.
  if (!CanAddChange()) return false;
  QLabel* l = PedigreeWidget(aLabel);
  if (!l) return false;
  const int tag = l->property("Tag").toInt();
  // A box whose animal still exists offers no menu, as the parent is already known. If its ID no
  // longer leads to an animal, the box is treated as empty.
  if (tag >= 1) {
    TAnimalRecord r;
    ClearAnimalRecord(r);
    DmLookups().GetAnimalByParam(dmMain->ibtrRead(), 1, r, std::to_string(tag));
    if (r.ID >= 1) return false;
  }
  // Example: for lPedigreeTM the child is lPedigreeT. If that box has tag 57, fID_SENDER becomes
  // 57 and fTYPEOF 1, and the cow chosen next becomes the mother of animal 57.
  for (const TPopupRule& rule : PopupRules()) {
    if (aLabel != rule.label) continue;
    int child = 0;
    if (*rule.child == 0) {
      child = fData->GetID();
    } else if (QLabel* c = PedigreeWidget(rule.child)) {
      child = c->property("Tag").toInt();
    }
    // A parent can be linked only to a known child, so the tree has to be filled generation by
    // generation from the current animal outwards.
    if (child < 1) {
      if (*rule.warning) ShowWarningMessage(rule.warning);
      return false;
    }
    fID_SENDER = child;
    fTYPEOF = rule.typeOf;
    return true;
  }
  return false;
}

void TfrmAnimale::AdaugaAnimalGenericClick() {
  if (fID_SENDER < 1 || fTYPEOF < 1) return;
  TfrmAnimalGeneric dialog(this);
  // Set before Setup, which uses it for the title and writes it into the new row as TYPEOF.
  dialog.fTypeOf = fTYPEOF;
  dialog.Setup(dssInsert, -1);
  if (RunAnimalsModal(dialog) != QDialog::Accepted) return;
  // The dialog has already saved the new animal; this second step makes it the parent of the
  // stored child. If the dialog is cancelled, neither happens.
  DmAnimalChanges().UpdateAnimalParinte(fID_SENDER, dialog.GetResultID());
  NotifyAnimalsChanged();
  fData->OpenRefreshPedigreeDetails();
}

void TfrmAnimale::CupleazaAnimalExistentClick() {
  if (fID_SENDER < 1 || fTYPEOF < 1) return;
  TfrmSelectieAnimal picker(this);
  picker.Setup(fTYPEOF, "");
  if (RunAnimalsModal(picker) != QDialog::Accepted) return;
  // A picked animal without a global identifier is not linked, because GoToParinte finds parents
  // by that identifier.
  if (picker.ResultIDGLOBAL.find_first_not_of(' ') == std::string::npos) return;
  DmAnimalChanges().UpdateAnimalParinte(fID_SENDER, picker.ResultID);
  NotifyAnimalsChanged();
  fData->OpenRefreshPedigreeDetails();
}

// Narrow (25) or half of the middle panel's width.
void TfrmAnimale::ToggleInactivarePanel() {
  const bool open = pInactivare->maximumWidth() == kInactivareCollapsed;
  // Half of the middle panel, rounded: a width of 701 gives 351.
  pInactivare->setFixedWidth(open ? qRound(pcAnimaleDetails->width() / 2.0) : kInactivareCollapsed);
  pInactivareContent->setVisible(open);
  btnInactivareHandle->setText(open ? QStringLiteral(">") : QStringLiteral("<"));
}

// The single place that changes a legend colour, keeping the stored value, the label and the
// history rows in step.
void TfrmAnimale::SetLegendColour(std::size_t aIndex, const QColor& aColour) {
  fLegend[aIndex] = aColour;
  shLegend[aIndex]->setStyleSheet(QStringLiteral("background-color: %1; padding: 2px").arg(aColour.name()));
  // The delegate asks for the colour while painting, so a repaint is enough and no data is
  // reloaded.
  ibgEvents->View()->viewport()->update();
}

bool TfrmAnimale::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // Falls through without a return, so the area still handles its own resize.
  if (aWatched == pPedigreeArea && aEvent->type() == QEvent::Resize) LayoutPedigree();
  if (aEvent->type() == QEvent::MouseButtonPress)
    for (std::size_t i = 0; i < shLegend.size(); ++i)
      if (aWatched == shLegend[i]) {
        // ChooseColour, when set, takes the place of the colour dialog. A cancelled dialog returns
        // an invalid colour, and the old one stays.
        const QColor chosen = ChooseColour ? ChooseColour(fLegend[i]) : QColorDialog::getColor(fLegend[i], this);
        if (chosen.isValid()) SetLegendColour(i, chosen);
        return true;
      }
  // Double clicks on parents and pedigree boxes start the navigation, and the event then still
  // goes to the base class.
  if (aEvent->type() == QEvent::MouseButtonDblClick) {
    if (aWatched == lMama) GoToParinte(1);
    if (aWatched == lTata) GoToParinte(4);
    for (const auto& [name, label] : fPedigreeLabels)
      if (aWatched == label) GoToPedigree(name);
  }
  return TfrmMasterBovaris::eventFilter(aWatched, aEvent);
}

void TfrmAnimale::keyPressEvent(QKeyEvent* aEvent) {
  if (aEvent->key() == Qt::Key_Escape) {
    // Escape removes one filter per press, first the state and then the category. Each change of
    // index fires FilterChanged, which reopens the list on the same animal.
    if (cbSelectieStare->currentIndex() > 0) {
      cbSelectieStare->setCurrentIndex(0);
    } else if (cbSelectieCategorie->currentIndex() > 0) {
      cbSelectieCategorie->setCurrentIndex(0);
    }
    // The key ends here even with no filter left, so the base class does not get to act on Escape.
    return;
  }
  TfrmMasterBovaris::keyPressEvent(aEvent);
}

void TfrmAnimale::SaveSettings() {
  auto s = Settings();
  // Keys and value types must match RestoreSettings, which reads them back under the same names.
  s->setValue(QStringLiteral("cbSelectieCategorie"), cbSelectieCategorie->currentIndex());
  s->setValue(QStringLiteral("cbSelectieStare"), cbSelectieStare->currentIndex());
  s->setValue(QStringLiteral("cbOrdonareInfo"), cbOrdonareInfo->currentIndex());
  s->setValue(QStringLiteral("pcDetaliiAvansate"), pcDetaliiAvansate->currentIndex());
  for (std::size_t i = 0; i < fLegend.size(); ++i)
    s->setValue(QStringLiteral("legend%1").arg(i), fLegend[i].name());
}

// Called from Setup with fFilling set, so moving the combos loads nothing by itself. Without saved
// values the filters get -1, no selection, and the notes start in descending order.
void TfrmAnimale::RestoreSettings() {
  auto s = Settings();
  cbSelectieCategorie->setCurrentIndex(s->value(QStringLiteral("cbSelectieCategorie"), -1).toInt());
  cbSelectieStare->setCurrentIndex(s->value(QStringLiteral("cbSelectieStare"), -1).toInt());
  cbOrdonareInfo->setCurrentIndex(s->value(QStringLiteral("cbOrdonareInfo"), 0).toInt());
  pcDetaliiAvansate->setCurrentIndex(s->value(QStringLiteral("pcDetaliiAvansate"), 0).toInt());
  for (std::size_t i = 0; i < fLegend.size(); ++i) {
    // Colours are stored as text, the first default as "#ffff80". A missing entry gives an invalid
    // colour, and the default from the constructor remains.
    const QColor c(s->value(QStringLiteral("legend%1").arg(i)).toString());
    if (c.isValid()) SetLegendColour(i, c);
  }
}

void TfrmAnimale::closeEvent(QCloseEvent* aEvent) {
  // Saved before the base class handles the closing, while the combos and the legend still hold
  // the user's choices.
  SaveSettings();
  TfrmMasterBovaris::closeEvent(aEvent);
}

}  // namespace bovaris
