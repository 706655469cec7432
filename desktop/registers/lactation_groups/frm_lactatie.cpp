/*
 * Lists the cows and shows, for the selected one, its current lactation, that lactation's
 * controls, a small chart and a history that can be folded away. The queries live in the data
 * module: Setup and Reload reopen the list, and the module's OnAnimalChanged callback refills the
 * labels, the chart and, while it is open, the history. Moves within the controls and the history
 * arrive as recordChanged signals of their data sources. The editing handlers check their button's
 * state and the selected ids, open a dialog or delete, then reopen the data concerned. Labels are
 * found by caption in one shared map.
 */
#include "desktop/registers/lactation_groups/frm_lactatie.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QValueAxis>
#include <exception>

#include "desktop/animals/captions.h"
#include "desktop/herd_data/events/dm_lactations.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/registers/lactation_groups/dm_lactatie.h"
#include "desktop/registers/lactation_groups/evolutie_lactatie.h"
#include "desktop/registers/lactation_groups/groups_common.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/shell/exchange/utilities.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

namespace {

QString Value(TIB_Query& aQuery, const char* aField, bool aNumber) {
  if (!aQuery.Active() || aQuery.Eof()) return QString();
  TIB_Column* column = aQuery.FindField(aField);
  if (!column || column->IsNull()) return QString();
  if (aNumber) return QLocale(QLocale::English).toString(column->AsFloat(), 'f', 2);
  return QString::fromStdString(column->AsString());
}

// Shared by the constructor and SaveSettings, so that what one writes the other finds.
QString SettingsSection() { return SettingsGroupOf(SetFormStorageInstanceSection("", "Lactatii")); }

}  // namespace

// Falls back to 1 both when there are no options and when the option is not set. The window's
// constructor compares the result with 2 to choose the single-milking layout.
int GetMetodaCalculLactatie() {
  const auto options = CurrentOptions();
  return options ? options->Int(10072, 1) : 1;
}

TfrmLactatie::TfrmLactatie() : TfrmMasterBovaris("TfrmLactatie") {
  setObjectName(QStringLiteral("frmLactatie"));
  setWindowTitle(QStringLiteral("Lactatii"));
  // Read once per window: the columns, labels and control-list dialog all follow this field, so a
  // changed option shows only in a window created later.
  fSingleMilking = GetMetodaCalculLactatie() == 2;
  dm = std::make_unique<TdmLactatie>();
  // The data sources point at queries inside the module, so the module has to exist first and
  // outlive them; the destructor sees to the second half.
  dsMain = new TDataSource(&dm->qMain, this);
  dsDetails = new TDataSource(&dm->qLactatieDetails, this);
  dsLactatii = new TDataSource(&dm->qLactatii, this);

  auto* root = new QHBoxLayout(this);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  root->addWidget(splitter, 1);

  // The cows.
  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  lProprietar = new QLabel(left);
  leftLayout->addWidget(lProprietar);
  rgTypeOfLactatie = new QGroupBox(QStringLiteral("  Selectie  "), left);
  auto* rgLayout = new QGridLayout(rgTypeOfLactatie);
  rgButtons = new QButtonGroup(this);
  const char* selections[] = {"< Toate Tipurile >", "Cu lactatie de urmarit", "Fara lactatie de urmarit",
                              "Animale Inactive"};
  const QScreen* screen = this->screen();
  const bool small = screen && screen->availableGeometry().height() <= 600;
  for (int i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(QString::fromUtf8(selections[i]), rgTypeOfLactatie);
    // The loop index becomes the button's id, and Selection passes that id to the module as the
    // kind of list. Reordering the captions therefore changes which cows each choice brings.
    rgButtons->addButton(radio, i);
    // On a screen of at most 600 pixels the four choices form a 2x2 block: number 3 goes to row 1,
    // column 1. Otherwise they stand in one column, number 3 in row 3.
    rgLayout->addWidget(radio, small ? i / 2 : i, small ? i % 2 : 0);
  }
  // Gives the group a checked button from the start; without one checkedId would hand -1 to the
  // module.
  rgButtons->button(1)->setChecked(true);
  leftLayout->addWidget(rgTypeOfLactatie);
  auto* orderRow = new QHBoxLayout();
  orderRow->addWidget(new QLabel(QStringLiteral("Ordonare:"), left));
  cbOrderBy = new QComboBox(left);
  // As with the selections, the position is the value passed to OpenRefresh and stored in the
  // settings, so new orders belong at the end.
  for (const char* text :
       {"Identificare Crescator", "Identificare Descrescator", "Numar de Ordine Crescator",
        "Numar de Ordine Descrescator", "Zile de la Monta Crescator", "Zile de la Monta Descrescator"})
    cbOrderBy->addItem(QString::fromUtf8(text));
  cbOrderBy->setCurrentIndex(2);
  orderRow->addWidget(cbOrderBy, 1);
  leftLayout->addLayout(orderRow);
  auto* searchRow = new QHBoxLayout();
  searchRow->addWidget(new QLabel(QStringLiteral("Matricol"), left));
  edMatricol = new QLineEdit(left);
  btnCautare = new QPushButton(QStringLiteral("Cautare"), left);
  searchRow->addWidget(edMatricol, 1);
  searchRow->addWidget(btnCautare);
  leftLayout->addLayout(searchRow);
  gridMain = new TDBGrid(dsMain, left);
  gridMain->setObjectName(QStringLiteral("gridMain"));
  // The columns below are fixed by hand, and the pictures and widths that follow address them by
  // position; inserting a column means renumbering those calls.
  gridMain->Model()->SetAutoColumns(false);
  gridMain->Model()->AddColumn(Column("TYPEOFNEW", QString(), 22));
  gridMain->Model()->AddColumn(Column("FULLCOD", QStringLiteral("Identificare")));
  gridMain->Model()->AddColumn(Column("NRLACTATIE", QStringLiteral("Nr L")));
  gridMain->Model()->AddColumn(Column("ORDERFIELD", QStringLiteral("Ord")));
  gridMain->Model()->AddColumn(Column("INFO", QStringLiteral("Info")));
  SetupReadOnlyGridView(gridMain);
  // Column 0 is TYPEOFNEW: its value picks the disc, red for kIconAnimalSters, green for
  // kIconLactatieActiva and grey for kIconFaraLactatie.
  gridMain->SetColumnImages(0, {{kIconAnimalSters, Disc(QColor(0xD0, 0x30, 0x30), 12)},
                                {kIconLactatieActiva, Disc(QColor(0x2E, 0xA0, 0x44), 12)},
                                {kIconFaraLactatie, Disc(QColor(0xA0, 0xA0, 0xA0), 12)}});
  gridMain->View()->setColumnWidth(0, 24);
  gridMain->View()->setColumnWidth(1, 130);
  gridMain->View()->setColumnWidth(2, 45);
  gridMain->View()->setColumnWidth(3, 45);
  // The last column, INFO, takes the width the fixed ones leave.
  gridMain->View()->horizontalHeader()->setStretchLastSection(true);
  gridMain->View()->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: rgb(166, 202, 240); padding-left: 2px; }"));
  leftLayout->addWidget(gridMain, 1);
  lRecCount = new QLabel(left);
  leftLayout->addWidget(lRecCount);
  auto* lactButtons = new QHBoxLayout();
  bbtnInsert = new QPushButton(QStringLiteral("Adauga"), left);
  bbtnEdit = new QPushButton(QStringLiteral("Modifica"), left);
  bbtnDelete = new QPushButton(QStringLiteral("Sterge"), left);
  lactButtons->addWidget(bbtnInsert);
  lactButtons->addWidget(bbtnEdit);
  lactButtons->addWidget(bbtnDelete);
  leftLayout->addLayout(lactButtons);
  bbtnListaControl = new QPushButton(QStringLiteral("Adaugare Lactatii din Lista de Control"), left);
  leftLayout->addWidget(bbtnListaControl);
  auto* reports = new QHBoxLayout();
  btnFisaAnimal = new QPushButton(QStringLiteral("Fisa Animal"), left);
  btnLactatiiCurente = new QPushButton(QStringLiteral("Lactatii Curente"), left);
  reports->addWidget(btnFisaAnimal);
  reports->addWidget(btnLactatiiCurente);
  leftLayout->addLayout(reports);
  pmMain = new QMenu(this);
  actMutaInSus = pmMain->addAction(QStringLiteral("Muta In Sus"));
  actMutaInJos = pmMain->addAction(QStringLiteral("Muta In Jos"));
  pmMain->addSeparator();
  actRenumeroteaza = pmMain->addAction(QStringLiteral("Renumeroteaza selectia curenta"));
  actRenumeroteazaDupaData = pmMain->addAction(QStringLiteral("Renumeroteaza crescator dupa data"));
  // The view emits customContextMenuRequested only under this policy. The position comes in
  // viewport coordinates, hence the mapping through the viewport and not through the view.
  gridMain->View()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(gridMain->View(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aPos) { pmMain->popup(gridMain->View()->viewport()->mapToGlobal(aPos)); });

  // The selected cow: header, current lactation, controls and small chart.
  auto* middle = new QWidget(splitter);
  auto* middleLayout = new QVBoxLayout(middle);
  auto* header = new QHBoxLayout();
  auto* headerLeft = new QFormLayout();
  auto* headerRight = new QFormLayout();
  // Each caption is also the key under which ShowLactatie finds the label; changing a caption here
  // means changing it there, or the lookup yields no label.
  AddValue(headerLeft, QStringLiteral("Rasa"));
  AddValue(headerLeft, QStringLiteral("Cod Animal"));
  AddValue(headerLeft, QStringLiteral("Matricol"));
  AddValue(headerRight, QStringLiteral("Data Nasterii"));
  AddValue(headerRight, QStringLiteral("Mama"));
  AddValue(headerRight, QStringLiteral("Tata"));
  header->addLayout(headerLeft, 1);
  header->addLayout(headerRight, 1);
  middleLayout->addLayout(header);
  auto* current = new QGroupBox(QStringLiteral("Lactatia Curenta:"), middle);
  auto* currentLayout = new QHBoxLayout(current);
  auto* totals = new QFormLayout();
  for (const char* caption :
       {"Data inceput", "Numar lactatie", "Cantitate lapte", "Procent Grasime mediu",
        "Procent Proteine mediu", "Cantitate Grasime", "Cantitate Proteine", "Zile lactatie"})
    AddValue(totals, QString::fromUtf8(caption));
  currentLayout->addLayout(totals);
  auto* standard = new QGroupBox(QStringLiteral("Lactatie Standard (305 zile)"), current);
  auto* standardLayout = new QFormLayout(standard);
  for (const char* caption : {"Lapte (305)", "Cantitate Proteine (305)", "Cantitate Grasime (305)",
                              "Procent Proteine (305)", "Procent Grasime (305)"})
    AddValue(standardLayout, QString::fromUtf8(caption));
  currentLayout->addWidget(standard);
  btnEvolutie = new QPushButton(QStringLiteral("Evolutie Lactatie"), current);
  currentLayout->addWidget(btnEvolutie, 0, Qt::AlignTop);
  middleLayout->addWidget(current);

  auto* controls = new QHBoxLayout();
  auto* controlList = new QVBoxLayout();
  auto* controlButtons = new QHBoxLayout();
  btnAddControl = new QToolButton(middle);
  btnAddControl->setText(QStringLiteral("Adauga"));
  btnEditControl = new QToolButton(middle);
  btnEditControl->setText(QStringLiteral("Modifica"));
  btnDeleteControl = new QToolButton(middle);
  btnDeleteControl->setText(QStringLiteral("Sterge"));
  controlButtons->addWidget(btnAddControl);
  controlButtons->addWidget(btnEditControl);
  controlButtons->addWidget(btnDeleteControl);
  controlButtons->addStretch(1);
  controlList->addLayout(controlButtons);
  gridDetails = new TDBGrid(dsDetails, middle);
  gridDetails->setObjectName(QStringLiteral("gridDetails"));
  gridDetails->Model()->SetAutoColumns(false);
  gridDetails->Model()->AddColumn(Column("DATAEVENIMENT", QStringLiteral("Data")));
  gridDetails->Model()->AddColumn(Column("NRCONTROL", QStringLiteral("Nr Control")));
  gridDetails->Model()->AddColumn(Column("DAYSELAPSED", QStringLiteral("Zile")));
  gridDetails->Model()->AddColumn(Column("TMSS", QStringLiteral("Tip")));
  SetupReadOnlyGridView(gridDetails);
  // The TMSS column appears only in the single-milking layout, like the three label rows gathered
  // in singleMilking below.
  HideGridColumnIf(gridDetails, "TMSS", !fSingleMilking);
  controlList->addWidget(gridDetails, 1);
  controls->addLayout(controlList, 1);
  // The 23 values of the selected control keep their rows; the box scrolls
  // when the window leaves it less height (the small chart shown).
  auto* detail = new QGroupBox(QStringLiteral("Detalii Control Selectat:"), middle);
  detail->setObjectName(QStringLiteral("gbDetaliiControl"));
  auto* detailScroll = new QScrollArea(detail);
  detailScroll->setObjectName(QStringLiteral("sbDetaliiControl"));
  detailScroll->setWidgetResizable(true);
  detailScroll->setFrameShape(QFrame::NoFrame);
  detailScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* detailValues = new QWidget(detailScroll);
  auto* detailLayout = new QFormLayout(detailValues);
  detailLayout->setContentsMargins(2, 2, 2, 2);
  // The scroll area takes over the widget here. Its layout is already installed, which the area
  // needs to size and show it; rows added later still count.
  detailScroll->setWidget(detailValues);
  auto* detailBox = new QVBoxLayout(detail);
  detailBox->setContentsMargins(2, 2, 2, 2);
  detailBox->addWidget(detailScroll);
  // The colon belongs to the key and keeps the two panes apart: "Cantitate Grasime" is the
  // lactation's label, "Cantitate Grasime:" the control's.
  for (const char* caption : {"Data Control:",
                              "Numar Control:",
                              "Seara + Dimineata:",
                              "Dimineata:",
                              "Seara:",
                              "Procent Grasime:",
                              "Procent Proteine:",
                              "Cantitate Grasime:",
                              "Cantitate Proteine:",
                              "Zile de la controlul precedent:",
                              "Cantitate Lapte:",
                              "Celule Somatice:",
                              "Uree:",
                              "Substanta Uscata:"})
    AddValue(detailLayout, QString::fromUtf8(caption));
  // The control's values from the lactation's start, under their own heading.
  auto* partial = new QLabel(QStringLiteral("Lactatie partiala raportata la control:"), detail);
  partial->setObjectName(QStringLiteral("lLactatiePartiala"));
  QFont bold = partial->font();
  bold.setBold(true);
  partial->setFont(bold);
  detailLayout->addRow(partial);
  // "Cantitate Lapte:" is already taken by the control's own amount, so the partial one is filed
  // under "Cantitate Lapte partiala:". With the caption as key it would replace the first label in
  // the map, and ShowControl would write both amounts into this one.
  for (const char* caption : {"Zile lactatie partiala:", "Cantitate Lapte:", "Procent mediu Grasime:",
                              "Cantitate partiala Grasime:", "Procent mediu Proteine:",
                              "Cantitate partiala Proteine:"})
    AddValue(detailLayout, QString::fromUtf8(caption),
             std::string(caption) == "Cantitate Lapte:" ? QStringLiteral("Cantitate Lapte partiala:") : QString());
  for (const char* caption : {"Mulsoare:", "Ora mulsoare:", "Cod Proba:"})
    AddValue(detailLayout, QString::fromUtf8(caption));
  // Both the value and its caption are collected, six widgets for three rows, because hiding the
  // value alone would leave the caption standing.
  for (const char* caption : {"Mulsoare:", "Ora mulsoare:", "Cod Proba:"}) {
    QLabel* value = values[QString::fromUtf8(caption)];
    singleMilking.push_back(value);
    singleMilking.push_back(detailLayout->labelForField(value));
  }
  // As wide as its captions and values: only the height scrolls.
  detailScroll->setMinimumWidth(detailValues->sizeHint().width() + detailScroll->verticalScrollBar()->sizeHint().width());
  controls->addWidget(detail);
  middleLayout->addLayout(controls, 1);

  auto* chartRow = new QHBoxLayout();
  ckShowMiniEvolutie = new QCheckBox(QStringLiteral("Arata Evolutie"), middle);
  cbTypeOfRaport = new QComboBox(middle);
  // The position goes to GetChartValues as the measure. The check on the stored setting below
  // counts on exactly these 8 entries.
  for (const char* text : {"Cantitate Lapte", "Cantitate Grasime", "Procent Grasime", "Cantitate Proteine",
                           "Procent Proteine", "Celule Somatice", "Uree", "Substanta Uscata"})
    cbTypeOfRaport->addItem(QString::fromUtf8(text));
  chartRow->addWidget(ckShowMiniEvolutie);
  chartRow->addWidget(cbTypeOfRaport, 1);
  middleLayout->addLayout(chartRow);
  auto* chart = new QChart();
  chart->legend()->hide();
  seriesMini = new QLineSeries();
  chart->addSeries(seriesMini);
  // Must follow addSeries: the axes are made to suit the series present, and a line series gets
  // the value axes that SetChartData adjusts.
  chart->createDefaultAxes();
  chartMini = new QChartView(chart, middle);
  chartMini->setMinimumHeight(160);
  middleLayout->addWidget(chartMini);

  // The strip that opens the history, and the history.
  hgMain = new QToolButton(this);
  hgMain->setText(QStringLiteral(">"));
  hgMain->setCheckable(true);
  hgMain->setFixedWidth(24);
  hgMain->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  root->addWidget(hgMain);
  pEvents = new QFrame(this);
  auto* eventsLayout = new QVBoxLayout(pEvents);
  ibgEvents = new TDBGrid(dsLactatii, pEvents);
  ibgEvents->setObjectName(QStringLiteral("ibgEvents"));
  ibgEvents->Model()->SetAutoColumns(false);
  ibgEvents->Model()->AddColumn(Column("NRLACTATIE", QStringLiteral("Nr Lactatie")));
  ibgEvents->Model()->AddColumn(Column("DAYSLACTATIE", QStringLiteral("Zile")));
  ibgEvents->Model()->AddColumn(Column("DATALACTATIE", QStringLiteral("Data Inceput")));
  ibgEvents->Model()->AddColumn(Column("DATASFARSIT", QStringLiteral("Data Sfarsit")));
  ibgEvents->Model()->AddColumn(Column("LAPTETOTAL", QStringLiteral("Total")));
  ibgEvents->Model()->AddColumn(Column("PROCENTPROTEINE", QStringLiteral("Proteine")));
  ibgEvents->Model()->AddColumn(Column("PROCENTGRASIME", QStringLiteral("Grasime")));
  ibgEvents->Model()->AddColumn(Column("CANTITATEPROTEINE", QStringLiteral("Cant Prot")));
  ibgEvents->Model()->AddColumn(Column("CANTITATEGRASIME", QStringLiteral("Cant Gras")));
  SetupReadOnlyGridView(ibgEvents);
  eventsLayout->addWidget(ibgEvents, 1);
  auto* istoric = new QFormLayout();
  lIstoricTotal = new QLabel(pEvents);
  lIstoricStandard = new QLabel(pEvents);
  istoric->addRow(QStringLiteral("Total"), lIstoricTotal);
  istoric->addRow(QStringLiteral("Standard (305)"), lIstoricStandard);
  eventsLayout->addLayout(istoric);
  auto* eventButtons = new QHBoxLayout();
  btnEvolutieDetaliu = new QPushButton(QStringLiteral("Evolutie Lactatie"), pEvents);
  btnModificaDetaliu = new QPushButton(QStringLiteral("Modifica Detaliu"), pEvents);
  btnStergeDetaliu = new QPushButton(QStringLiteral("Sterge Detaliu"), pEvents);
  eventButtons->addWidget(btnEvolutieDetaliu);
  eventButtons->addWidget(btnModificaDetaliu);
  eventButtons->addWidget(btnStergeDetaliu);
  eventsLayout->addLayout(eventButtons);
  root->addWidget(pEvents, 1);
  // Explicitly hidden, which is the state IsShowEvents asks about; the strip starts unchecked to
  // match.
  pEvents->hide();

  {
    // The stored choices are set before the signals are connected, so restoring them neither
    // reloads the list nor fills the chart ahead of Setup.
    auto settings = ProgramSettings();
    settings->beginGroup(SettingsSection());
    ckShowMiniEvolutie->setChecked(settings->value(QStringLiteral("ckShowMiniEvolutie"), false).toBool());
    const int measure = settings->value(QStringLiteral("cbTypeOfRaport"), 0).toInt();
    // Values out of range fall back to the defaults: a stored measure of 8 becomes 0, and a stored
    // order of 6 becomes 2 in the same way below.
    cbTypeOfRaport->setCurrentIndex(measure >= 0 && measure < 8 ? measure : 0);
    const int order = settings->value(QStringLiteral("cbOrderBy"), 2).toInt();
    cbOrderBy->setCurrentIndex(order >= 0 && order < 6 ? order : 2);
    settings->endGroup();
  }
  // Applied by hand because the checkbox's toggled signal is not connected yet at this point.
  chartMini->setVisible(ckShowMiniEvolutie->isChecked());
  for (QWidget* w : singleMilking) w->setVisible(fSingleMilking);

  // idClicked comes from the user's clicks and not from setChecked, so code may change the choice
  // without starting a reload.
  connect(rgButtons, &QButtonGroup::idClicked, this, [this](int) { Reload(); });
  connect(cbOrderBy, &QComboBox::currentIndexChanged, this, [this](int) { Reload(); });
  connect(btnCautare, &QPushButton::clicked, this, &TfrmLactatie::btnCautareClick);
  connect(edMatricol, &QLineEdit::returnPressed, this, &TfrmLactatie::btnCautareClick);
  connect(bbtnInsert, &QPushButton::clicked, this, &TfrmLactatie::bbtnInsertClick);
  connect(bbtnEdit, &QPushButton::clicked, this, &TfrmLactatie::bbtnEditClick);
  // A double click arrives even when the edit button is disabled; bbtnEditClick checks the button
  // itself for that reason.
  connect(gridMain->View(), &QAbstractItemView::doubleClicked, this, &TfrmLactatie::bbtnEditClick);
  connect(bbtnDelete, &QPushButton::clicked, this, &TfrmLactatie::bbtnDeleteClick);
  connect(bbtnListaControl, &QPushButton::clicked, this, &TfrmLactatie::bbtnListaControlClick);
  connect(btnEvolutie, &QPushButton::clicked, this, &TfrmLactatie::btnEvolutieClick);
  connect(btnFisaAnimal, &QPushButton::clicked, this, &TfrmLactatie::btnFisaAnimalClick);
  connect(btnLactatiiCurente, &QPushButton::clicked, this, &TfrmLactatie::btnLactatiiCurenteClick);
  connect(btnAddControl, &QToolButton::clicked, this, &TfrmLactatie::btnAddControlClick);
  connect(btnEditControl, &QToolButton::clicked, this, &TfrmLactatie::btnEditControlClick);
  connect(btnDeleteControl, &QToolButton::clicked, this, &TfrmLactatie::btnDeleteControlClick);
  connect(btnEvolutieDetaliu, &QPushButton::clicked, this, &TfrmLactatie::btnEvolutieDetaliuClick);
  connect(btnModificaDetaliu, &QPushButton::clicked, this, &TfrmLactatie::btnModificaDetaliuClick);
  connect(btnStergeDetaliu, &QPushButton::clicked, this, &TfrmLactatie::btnStergeDetaliuClick);
  connect(actMutaInSus, &QAction::triggered, this, &TfrmLactatie::MutaInSusClick);
  connect(actMutaInJos, &QAction::triggered, this, &TfrmLactatie::MutaInJosClick);
  connect(actRenumeroteaza, &QAction::triggered, this, &TfrmLactatie::RenumeroteazaClick);
  connect(actRenumeroteazaDupaData, &QAction::triggered, this, &TfrmLactatie::RenumeroteazaDupaDataClick);
  // SetChartData does nothing while the box is unchecked, so the chart may be out of date by the
  // time it is shown and is refilled here.
  connect(ckShowMiniEvolutie, &QCheckBox::toggled, this, [this](bool aOn) {
    chartMini->setVisible(aOn);
    SetChartData();
  });
  connect(cbTypeOfRaport, &QComboBox::currentIndexChanged, this, [this](int) { SetChartData(); });
  connect(hgMain, &QToolButton::toggled, this, &TfrmLactatie::ShowEvents);
  // Moving to another control changes only the control's values, so the lactation's labels and the
  // chart are left alone.
  connect(dsDetails, &TDataSource::recordChanged, this, &TfrmLactatie::ShowControl);
  connect(dsLactatii, &TDataSource::recordChanged, this, &TfrmLactatie::ShowIstoric);
  // The one place where a change of cow reaches the window. The history is reopened only while
  // visible, as ShowEvents loads it on opening; a failure there must not disturb the panes already
  // filled.
  dm->OnAnimalChanged = [this] {
    SetRecCount();
    ShowLactatie();
    SetChartData();
    if (IsShowEvents()) {
      try {
        dm->OpenRefreshLactatii();
      } catch (const std::exception&) {
        // The history keeps what it had.
      }
    }
  };
  resize(1180, 680);
}

// The order matters. The settings are read from widgets, so they are saved first, and the callback
// is cut so the module can no longer reach a window being torn down. Grids go before their data
// sources, and those before the module: left to Qt, child objects would be deleted after the
// member dm and would still point at its queries.
TfrmLactatie::~TfrmLactatie() {
  SaveSettings();
  dm->OnAnimalChanged = nullptr;
  delete gridMain;
  delete gridDetails;
  delete ibgEvents;
  delete dsMain;
  delete dsDetails;
  delete dsLactatii;
}

// Called from the destructor, which no exception may leave, hence the catch around the whole body.
void TfrmLactatie::SaveSettings() {
  try {
    auto settings = ProgramSettings();
    settings->beginGroup(SettingsSection());
    settings->setValue(QStringLiteral("ckShowMiniEvolutie"), ckShowMiniEvolutie->isChecked());
    settings->setValue(QStringLiteral("cbTypeOfRaport"), cbTypeOfRaport->currentIndex());
    settings->setValue(QStringLiteral("cbOrderBy"), cbOrderBy->currentIndex());
    settings->endGroup();
  } catch (const std::exception&) {
    // The choices are only a convenience.
  }
}

// Files the label under aKey, or under the caption when aKey is empty; a repeated key replaces the
// earlier entry, whose label then stays on screen but is no longer filled. The window is only the
// first parent: the form moves the label to the widget it lays out.
QLabel* TfrmLactatie::AddValue(QFormLayout* aForm, const QString& aCaption, const QString& aKey) {
  auto* value = new QLabel(this);
  value->setMinimumWidth(70);
  aForm->addRow(aCaption, value);
  values[aKey.isEmpty() ? aCaption : aKey] = value;
  return value;
}

// Opens the list with -1, so no particular cow is asked for. The panes are not filled here; that
// is left to OnAnimalChanged and the data sources' signals.
void TfrmLactatie::Setup() {
  TfrmMasterBovaris::Setup();
  lProprietar->setText(QString::fromStdString(Session().Values().proprietar));
  dm->OpenRefresh(Selection(), cbOrderBy->currentIndex(), -1);
}

void TfrmLactatie::SetInterfaceByLanguage() { TranslateWindowCaptions(this); }

// The id is 0 to 3 in the order of the captions in the constructor.
int TfrmLactatie::Selection() const { return rgButtons->checkedId(); }

// The selected cow's id is read before OpenRefresh starts, since reopening loses the current row.
// Without aLocate, -1 is passed, as after a deletion.
void TfrmLactatie::Reload(bool aLocate) {
  dm->OpenRefresh(Selection(), cbOrderBy->currentIndex(), aLocate ? dm->GetIDAnimal() : -1);
}

// The owner's name is taken from the session again, so the heading follows a change of owner along
// with the list.
void TfrmLactatie::Refresh() {
  lProprietar->setText(QString::fromStdString(Session().Values().proprietar));
  Reload();
}

// isHidden looks only at the panel's own state. isVisible would also be false while the whole
// window is not on screen, and the history would then miss a change of cow.
bool TfrmLactatie::IsShowEvents() const { return !pEvents->isHidden(); }

// The history is loaded on opening only; while closed it costs no query, and changes of cow in the
// meantime are caught up here.
void TfrmLactatie::ShowEvents(bool aShow) {
  pEvents->setVisible(aShow);
  hgMain->setText(aShow ? QStringLiteral("<") : QStringLiteral(">"));
  if (aShow) dm->OpenRefreshLactatii();
}

// Adding and editing need both the group's right and a dialog that IsBuilt reports; deleting and
// renumbering open no dialog and need the right alone. The report buttons depend only on the
// report being available. Handlers read the result back through isEnabled, so this is the one
// place where these conditions are decided.
void TfrmLactatie::HideNoRightPages() {
  const TGroupRights rights = CurrentGroupRights();
  const TModalOpeners& openers = ModalOpeners();
  const bool lactatie = openers.IsBuilt(kEventLactatie);
  const bool control = openers.IsBuilt(kEventLactatieModify);
  // The same choice between two dialogs as in bbtnListaControlClick; if the two differed, the
  // button would answer for a dialog it does not open.
  const bool list = openers.IsBuilt(fSingleMilking ? kControlLactatieSingle : kControlLactatie);
  bbtnInsert->setEnabled(rights.canAdd && lactatie);
  bbtnEdit->setEnabled(rights.canEdit && lactatie);
  btnModificaDetaliu->setEnabled(rights.canEdit && lactatie);
  btnAddControl->setEnabled(rights.canAdd && control);
  btnEditControl->setEnabled(rights.canEdit && control);
  bbtnListaControl->setEnabled(rights.canAdd && list);
  bbtnDelete->setEnabled(rights.canDelete);
  btnDeleteControl->setEnabled(rights.canDelete);
  btnStergeDetaliu->setEnabled(rights.canDelete);
  for (QAction* a : {actMutaInSus, actMutaInJos, actRenumeroteaza, actRenumeroteazaDupaData})
    a->setEnabled(rights.canEdit);
  btnFisaAnimal->setEnabled(IsReportAvailable(TReportDispatch::AditionalOptions, kRaportFisaAnimalLactatie));
  btnLactatiiCurente->setEnabled(IsReportAvailable(TReportDispatch::New, kRaportLactatiiCurente));
}

// The position is 0 when the list is closed, empty or past its end, so an empty list is counted as
// 0 of 0 instead of asking for a row number that does not exist.
void TfrmLactatie::SetRecCount() {
  const int total = dm->qMain.Active() ? dm->qMain.RecordCount() : 0;
  const int position = total > 0 && !dm->qMain.Eof() ? dm->qMain.RecNo() : 0;
  lRecCount->setText(QString::fromStdString(FormatProgress(position, total)));
}

// Fills the cow's header from qDetaliiBaza and the rest from qLactatie. Each label is written on
// every call, so a cow without a lactation blanks the values of the one before.
void TfrmLactatie::ShowLactatie() {
  TIB_Query& a = dm->qDetaliiBaza;
  values[QStringLiteral("Cod Animal")]->setText(Value(a, "COD_ANIMAL", false));
  values[QStringLiteral("Matricol")]->setText(Value(a, "MATRICOL", false));
  values[QStringLiteral("Data Nasterii")]->setText(Value(a, "DATANASTERII_VARSTA", false));
  values[QStringLiteral("Rasa")]->setText(Value(a, "RASA_DENUMIRE", false));
  values[QStringLiteral("Mama")]->setText(Value(a, "FULLMAMA", false));
  values[QStringLiteral("Tata")]->setText(Value(a, "FULLTATA", false));
  TIB_Query& l = dm->qLactatie;
  const std::pair<const char*, const char*> fields[] = {{"Data inceput", "DATALACTATIE"},
                                                        {"Numar lactatie", "NRLACTATIE"},
                                                        {"Cantitate lapte", "LAPTETOTAL"},
                                                        {"Procent Grasime mediu", "PROCENTGRASIME"},
                                                        {"Procent Proteine mediu", "PROCENTPROTEINE"},
                                                        {"Cantitate Grasime", "CANTITATEGRASIME"},
                                                        {"Cantitate Proteine", "CANTITATEPROTEINE"},
                                                        {"Zile lactatie", "DAYSLACTATIE"},
                                                        {"Lapte (305)", "LAPTETOTAL35"},
                                                        {"Cantitate Proteine (305)", "CANTITATEPROTEINE35"},
                                                        {"Cantitate Grasime (305)", "CANTITATEGRASIME35"},
                                                        {"Procent Proteine (305)", "PROCENTPROTEINE35"},
                                                        {"Procent Grasime (305)", "PROCENTGRASIME35"}};
  for (const auto& [caption, field] : fields) {
    const std::string name = field;
    // The date, the lactation's number and its days are shown as they are stored; as numbers they
    // would read like "3.00".
    const bool number = name != "DATALACTATIE" && name != "NRLACTATIE" && name != "DAYSLACTATIE";
    QString text = Value(l, field, number);
    // A test for the prefix, so PROCENTGRASIME35 counts as well. The sign is added only to a
    // value: 3.456 gives "3.46 %", a null stays blank instead of leaving a lone sign.
    if (!text.isEmpty() && name.rfind("PROCENT", 0) == 0) text += QStringLiteral(" %");
    values[QString::fromUtf8(caption)]->setText(text);
  }
  // The control's pane is refreshed along with the lactation, so it does not depend on a
  // recordChanged signal from the controls.
  ShowControl();
}

// Runs for each move in the list of controls and at the end of ShowLactatie. Without a control
// Value returns empty texts, which clears the pane. The single-milking rows are filled too, even
// when hidden.
void TfrmLactatie::ShowControl() {
  TIB_Query& d = dm->qLactatieDetails;
  const std::pair<const char*, const char*> fields[] = {
      {"Data Control:", "DATAEVENIMENT"},
      {"Numar Control:", "NRCONTROL"},
      {"Seara + Dimineata:", "CANTITATE"},
      {"Dimineata:", "DIMINEATA"},
      {"Seara:", "SEARA"},
      {"Procent Grasime:", "PROCENTGRASIME"},
      {"Procent Proteine:", "PROCENTPROTEINE"},
      {"Cantitate Grasime:", "CANTITATEGRASIME"},
      {"Cantitate Proteine:", "CANTITATEPROTEINE"},
      {"Zile de la controlul precedent:", "DAYSELAPSED"},
      {"Cantitate Lapte:", "CANTITATELAPTE"},
      {"Celule Somatice:", "CELULESOMATICE"},
      {"Uree:", "UREE"},
      {"Substanta Uscata:", "SUBSTANTAUSCATA"},
      {"Zile lactatie partiala:", "DAYSELAPSEDPARTIAL"},
      {"Cantitate Lapte partiala:", "CANTITATELAPTEPARTIAL"},
      {"Procent mediu Grasime:", "PROCENTGRASIMEMEDIU"},
      {"Cantitate partiala Grasime:", "CANTITATEGRASIMEPARTIAL"},
      {"Procent mediu Proteine:", "PROCENTPROTEINEMEDIU"},
      {"Cantitate partiala Proteine:", "CANTITATEPROTEINEPARTIAL"},
      {"Mulsoare:", "TYPEOFMULSOARESTRING"},
      {"Ora mulsoare:", "TIMEEVENIMENT"},
      {"Cod Proba:", "CODPROBA"}};
  for (const auto& [caption, field] : fields) {
    const std::string name = field;
    // The prefix test covers DAYSELAPSED and DAYSELAPSEDPARTIAL, which stay whole days. What is
    // not named here gets two decimals and grouping, so a CELULESOMATICE of 215000 reads
    // "215,000.00".
    const bool text = name == "DATAEVENIMENT" || name == "NRCONTROL" || name == "TYPEOFMULSOARESTRING" ||
                      name == "TIMEEVENIMENT" || name == "CODPROBA" || name.rfind("DAYS", 0) == 0;
    values[QString::fromUtf8(caption)]->setText(Value(d, field, !text));
  }
}

void TfrmLactatie::ShowIstoric() {
  TIB_Query& l = dm->qLactatii;
  // Cleared outright, since the patterns below would otherwise leave their words and percent signs
  // around empty values.
  if (!l.Active() || l.Eof()) {
    lIstoricTotal->clear();
    lIstoricStandard->clear();
    return;
  }
  lIstoricTotal->setText(QStringLiteral("Lapte %1, Proteine %2 %, Grasime %3 %")
                             .arg(Value(l, "LAPTETOTAL", true), Value(l, "PROCENTPROTEINE", true),
                                  Value(l, "PROCENTGRASIME", true)));
  lIstoricStandard->setText(QStringLiteral("Lapte %1, Proteine %2 %, Grasime %3 %")
                                .arg(Value(l, "LAPTETOTAL35", true), Value(l, "PROCENTPROTEINE35", true),
                                     Value(l, "PROCENTGRASIME35", true)));
}

// Rebuilds the small chart for the chosen measure, called on a change of cow, of measure or of the
// checkbox. While the chart is hidden it returns at once and spares the module the work.
void TfrmLactatie::SetChartData() {
  if (!ckShowMiniEvolutie->isChecked()) return;
  try {
    QList<QPointF> points;
    // The floor of 1 keeps the vertical range from collapsing: no values or only zeros give 0 to
    // 1.1, a highest value of 40 gives 0 to 44.
    double high = 1;
    for (const TChartPoint& p : BuildMiniChartSeries(dm->GetChartValues(cbTypeOfRaport->currentIndex()))) {
      points.append(QPointF(p.x, p.y));
      high = std::max(high, p.y);
    }
    seriesMini->replace(points);
    QChart* chart = chartMini->chart();
    // The controls by their position: whole numbers only, with room at both ends.
    const int last = static_cast<int>(std::max<qsizetype>(1, points.size() - 1));
    // The cast guards the calls that only a value axis has; with another kind of axis the points
    // are still replaced.
    if (auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).front())) {
      axis->setLabelFormat(QStringLiteral("%d"));
      // Dynamic ticks are counted from the anchor at 0, so they fall on whole positions although
      // the range starts at -0.25. Ticks spread evenly over the range would land on fractions,
      // which the whole-number labels cannot show.
      axis->setTickType(QValueAxis::TicksDynamic);
      axis->setTickAnchor(0);
      // Division by 8 rounded up, so at most 8 steps fit: 12 points give last = 11 and 18 / 8 = 2,
      // hence ticks at 0, 2, 4 up to 10. Up to 9 points every position has its tick.
      axis->setTickInterval(std::max(1, (last + 7) / 8));
      axis->setMinorTickCount(0);
      axis->setRange(-0.25, last + 0.25);
    }
    chart->axes(Qt::Vertical).front()->setRange(0, high * 1.1);
  } catch (const std::exception&) {
    // The chart keeps what it had.
  }
}

// True only when the dialog ran and was accepted; an empty result from Open counts like a cancel,
// so callers do not reload. Callers pass -1 as aID for a new record. What aArgument holds depends
// on the dialog: the cow for a lactation, the lactation for a control, the owner for the control
// list.
bool TfrmLactatie::OpenDialog(const char* aDialogClass, int aID, int aArgument, bool aEdit) {
  TModalOpenArgs args;
  args.id = aID;
  args.argument = aArgument;
  args.edit = aEdit;
  args.parent = this;
  const std::optional<int> result = ModalOpeners().Open(aDialogClass, args);
  return result && *result == QDialog::Accepted;
}

void TfrmLactatie::bbtnInsertClick() {
  if (!bbtnInsert->isEnabled()) return;
  const int animal = dm->GetIDAnimal();
  if (animal <= 0) {
    ShowWarningMessage(kSelectatiUnAnimal);
    return;
  }
  // A cow may have one active lactation at a time, so a new one is refused before the dialog
  // opens.
  if (dm->GetIDLactatieActiva() > 0) {
    ShowWarningMessage(kLactatieInUrmarire);
    return;
  }
  if (OpenDialog(kEventLactatie, -1, animal, false)) Reload();
}

// Reached from the button and from a double click in the list. The cow is checked before the
// lactation so that the message names the first thing missing.
void TfrmLactatie::bbtnEditClick() {
  if (!bbtnEdit->isEnabled()) return;
  const int animal = dm->GetIDAnimal();
  if (animal <= 0) {
    ShowWarningMessage(kSelectatiUnAnimal);
    return;
  }
  const int lactatie = dm->GetIDLactatie();
  if (lactatie <= 0) {
    ShowWarningMessage(kLactatieInvalida);
    return;
  }
  if (OpenDialog(kEventLactatie, lactatie, animal, true)) Reload();
}

void TfrmLactatie::bbtnDeleteClick() {
  if (!bbtnDelete->isEnabled()) return;
  if (ShowConfirmMessage(kIntrebareStergere) != kMessageResultYes) return;
  // The id is read after the confirmation, so it belongs to the row current at that moment. With
  // none selected nothing is deleted and the list is merely reopened.
  const int lactatie = dm->GetIDLactatie();
  if (lactatie > 0) DmLactations().DeleteLactatie(nullptr, lactatie);
  // Reopens without locating the cow that was selected, unlike the handlers that edit.
  Reload(false);
}

void TfrmLactatie::bbtnListaControlClick() {
  if (!bbtnListaControl->isEnabled()) return;
  if (OpenDialog(fSingleMilking ? kControlLactatieSingle : kControlLactatie, -1,
                 Session().Values().idProprietar, false))
    Reload();
}

void TfrmLactatie::btnCautareClick() { dm->SearchByField(edMatricol->text().toStdString()); }

// The window lives on the stack and is gone when the handler returns; its destructor stores the
// chosen measure then. An id without a lactation opens an empty chart, which Setup allows for.
void TfrmLactatie::btnEvolutieClick() {
  TfrmEvolutieLactatie window(this);
  window.Setup(dm->GetIDLactatie());
  RunGroupDialog(window);
}

void TfrmLactatie::btnFisaAnimalClick() {
  // The starter may be absent, so it is tested before each use; the click then has no effect.
  if (!btnFisaAnimal->isEnabled() || !ReportStarter()) return;
  ReportStarter()->StartReportAditionalOptions(kRaportFisaAnimalLactatie, dm->GetIDAnimal(), true);
}

void TfrmLactatie::btnLactatiiCurenteClick() {
  if (!btnLactatiiCurente->isEnabled() || !ReportStarter()) return;
  ReportStarter()->StartReportNew(kRaportLactatiiCurente);
}

void TfrmLactatie::btnAddControlClick() {
  if (!btnAddControl->isEnabled()) return;
  const int lactatie = dm->GetIDLactatie();
  if (lactatie <= 0) {
    ShowWarningMessage(kSelectatiAnimalCuLactatie);
    return;
  }
  // The new control has no id yet, so -1 goes with the id of the lactation it will belong to.
  if (OpenDialog(kEventLactatieModify, -1, lactatie, false)) Reload();
}

void TfrmLactatie::btnEditControlClick() {
  if (!btnEditControl->isEnabled()) return;
  const int lactatie = dm->GetIDLactatie();
  if (lactatie <= 0) {
    ShowWarningMessage(kSelectatiAnimalCuLactatie);
    return;
  }
  // The control is asked for only once a lactation is certain, as it is opened together with that
  // lactation's id.
  const int control = dm->GetIDLactatieDetails();
  if (control < 0) {
    ShowWarningMessage(kSelectatiControlValid);
    return;
  }
  if (OpenDialog(kEventLactatieModify, control, lactatie, true)) Reload();
}

void TfrmLactatie::btnDeleteControlClick() {
  if (!btnDeleteControl->isEnabled()) return;
  if (ShowConfirmMessage(kIntrebareStergere) != kMessageResultYes) return;
  const int control = dm->GetIDLactatieDetails();
  // Nothing is deleted without a control's id, but the list is reopened either way.
  if (control > 0) dm->DeleteLactatieDetails(control);
  Reload();
}

void TfrmLactatie::btnEvolutieDetaliuClick() {
  TfrmEvolutieLactatie window(this);
  // Despite its name the function supplies a lactation's id: Setup looks it up in LACTATIE. It is
  // the history's row, which may be an earlier lactation than the current one.
  window.Setup(dm->GetIDLactatieDetailsEvents());
  RunGroupDialog(window);
}

void TfrmLactatie::btnModificaDetaliuClick() {
  if (!btnModificaDetaliu->isEnabled()) return;
  const int animal = dm->GetIDAnimal();
  if (animal <= 0) {
    ShowWarningMessage(kSelectatiUnAnimal);
    return;
  }
  const int lactatie = dm->GetIDLactatieDetailsEvents();
  if (lactatie <= 0) {
    ShowWarningMessage(kLactatieInvalida);
    return;
  }
  // Only the history is reopened after an accepted edit; the list of cows and the current
  // lactation's pane are not reloaded here.
  if (OpenDialog(kEventLactatie, lactatie, animal, true)) dm->OpenRefreshLactatii();
}

void TfrmLactatie::btnStergeDetaliuClick() {
  if (!btnStergeDetaliu->isEnabled()) return;
  if (ShowConfirmMessage(kIntrebareStergere) != kMessageResultYes) return;
  const int lactatie = dm->GetIDLactatieDetailsEvents();
  if (lactatie > 0) DmLactations().DeleteLactatie(nullptr, lactatie);
  // Runs even when no row was selected and nothing was deleted, which leaves the history on fresh
  // data.
  dm->OpenRefreshLactatii();
}

// Takes the module's method as a pointer so that the four menu commands share one error path: a
// failure becomes a message instead of an exception passing through Qt's event loop, which Qt does
// not support. The window reloads nothing itself afterwards.
void TfrmLactatie::RunOrderCommand(void (TdmLactatie::*aCommand)()) {
  try {
    ((*dm).*aCommand)();
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

// A disabled action does not fire from the menu; the check here and in the next three covers
// direct calls, so the edit right set in HideNoRightPages holds for them too.
void TfrmLactatie::MutaInSusClick() {
  if (actMutaInSus->isEnabled()) RunOrderCommand(&TdmLactatie::MutaInSus);
}
void TfrmLactatie::MutaInJosClick() {
  if (actMutaInJos->isEnabled()) RunOrderCommand(&TdmLactatie::MutaInJos);
}
void TfrmLactatie::RenumeroteazaClick() {
  if (actRenumeroteaza->isEnabled()) RunOrderCommand(&TdmLactatie::Renumeroteaza);
}
void TfrmLactatie::RenumeroteazaDupaDataClick() {
  if (actRenumeroteazaDupaData->isEnabled()) RunOrderCommand(&TdmLactatie::RenumeroteazaDupaData);
}

}  // namespace bovaris
