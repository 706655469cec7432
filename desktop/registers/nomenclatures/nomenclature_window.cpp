/*
 * Builds a nomenclature's window from the module's definition and keeps the controls and the
 * module in step. The controls write the filter and ask the module to reopen the list; the module
 * reports back through OnReloaded, which refreshes the tabs, the counter, the captions and the
 * details. Moving to another row refreshes the same labels through the data source. The
 * constructor opens no list: Setup does, after restoring the saved selection and filling the tabs.
 * Controls that belong only to the soft pattern stay null for the hard one, so the methods test
 * them before use.
 */
#include "desktop/registers/nomenclatures/nomenclature_window.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QSplitter>
#include <algorithm>

#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/terminal_info.h"
#include "desktop/registers/nomenclatures/registers_common.h"
#include "desktop/shell/ftp/data_exchange.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/dataset_model.h"

namespace bovaris {

// Bases are initialised before members, so aModule can still be read for the base's argument
// before fModule takes it over.
TfrmNomenclature::TfrmNomenclature(std::unique_ptr<TdmNomenclature> aModule, QWidget* aParent)
    : TfrmMasterBovaris(aModule->Def().windowType, aParent), fModule(std::move(aModule)) {
  const TNomenclatureDef& def = fModule->Def();
  setWindowTitle(QString::fromStdString(def.caption));
  setObjectName(QString::fromStdString(def.windowType));
  auto* layout = new QVBoxLayout(this);
  fTopArea = new QVBoxLayout();
  layout->addLayout(fTopArea);

  if (def.pattern == TDeletePattern::Soft) {
    rgActive = new QWidget(this);
    rgActive->setObjectName(QStringLiteral("rgActive"));
    auto* radios = new QHBoxLayout(rgActive);
    radios->addWidget(new QLabel(QStringLiteral("  Selectie   "), rgActive));
    auto* group = new QButtonGroup(rgActive);
    // The button ids 0, 1 and 2 are the values of the filter's isActiv, so the order of the
    // captions matters.
    int index = 0;
    for (const char* text : {"Toate", "Active", "Inactive"}) {
      auto* radio = new QRadioButton(QString::fromUtf8(text), rgActive);
      group->addButton(radio, index++);
      radios->addWidget(radio);
      rgActiveItems.push_back(radio);
    }
    radios->addStretch(1);
    // The choice when nothing valid has been saved; Setup replaces it with the stored one.
    rgActiveItems[1]->setChecked(true);
    fTopArea->addWidget(rgActive);
    // idClicked reports the user's clicks only, so the setChecked calls here and in Setup neither
    // save nor reload.
    connect(group, &QButtonGroup::idClicked, this, [this](int) {
      // The choice is kept for the next opening.
      SaveWindowValue(PlacementSection(), "rgActive", SelectionIndex());
      // Set before FillHeader, whose query picks the tabs by this value.
      fModule->Filter().isActiv = SelectionIndex();
      FillHeader();
      ReloadFromControls();
    });
    if (!def.tabTable.empty()) {
      tcMain = new QTabBar(this);
      tcMain->setObjectName(QStringLiteral("tcMain"));
      tcMain->setExpanding(false);
      fTopArea->addWidget(tcMain);
      // Also fires when tabs are added, removed or selected by code; fInWork holds those back so
      // that only the user's choice reloads.
      connect(tcMain, &QTabBar::currentChanged, this, [this](int) {
        if (!fInWork) ReloadFromControls();
      });
    }
  }

  auto* middle = new QSplitter(this);
  fSource = new TDataSource(&fModule->qMain(), this);
  ibgMain = new TDBGrid(fSource, middle);
  ibgMain->setObjectName(QStringLiteral("ibgMain"));
  SetupReadOnlyGridView(ibgMain);
  TDataSetModel* model = ibgMain->Model();
  // Without automatic columns the grid shows just those added below, although the query selects
  // others, such as ID.
  model->SetAutoColumns(false);
  // The leading column draws the TYPEVAL that ListSQL adds, 101 for an active row and 102 for an
  // inactive one, as an image.
  if (def.pattern == TDeletePattern::Soft) {
    TGridColumn state;
    state.fieldName = "TYPEVAL";
    state.caption = QStringLiteral("_");
    state.width = 22;
    const int column = model->AddColumn(state);
    ibgMain->SetColumnImages(column, RowStateIcons());
  }
  for (const TGridColumnDef& c : def.columns) {
    TGridColumn column;
    column.fieldName = c.field;
    column.caption = QString::fromStdString(c.caption);
    column.width = c.width;
    model->AddColumn(column);
  }
  QHeaderView* header = ibgMain->View()->horizontalHeader();
  // Widths can be applied only once the columns exist. A width of 0 makes the column share the
  // remaining space.
  for (int i = 0; i < model->ColumnCount(); ++i) {
    if (model->Column(i).width > 0)
      ibgMain->View()->setColumnWidth(i, model->Column(i).width);
    else
      header->setSectionResizeMode(i, QHeaderView::Stretch);
  }
  if (def.pattern == TDeletePattern::Soft) {
    // Titles on the list's colour; a click on a sortable title sorts by it,
    // ascending, then descending.
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #A6CAF0; }"));
    connect(header, &QHeaderView::sectionClicked, this, [this](int aColumn) {
      const std::string field = ibgMain->Model()->Column(aColumn).fieldName;
      const auto& sortable = fModule->Def().sortableColumns;
      if (std::find(sortable.begin(), sortable.end(), field) == sortable.end()) return;
      TNomenclatureFilter& filter = fModule->Filter();
      // Computed before sortColumn is overwritten, as it compares with the previous click. On one
      // title the clicks give ascending, descending, ascending; another title starts again at
      // ascending.
      filter.sortDescending = filter.sortColumn == field && !filter.sortDescending;
      filter.sortColumn = field;
      fModule->OpenRefresh(fModule->GetID());
    });
  }
  // Goes through the button, so a user without the edit right cannot open the dialog by
  // double-clicking.
  connect(ibgMain->View(), &QAbstractItemView::doubleClicked, this, [this] {
    if (bbtnEdit->isEnabled()) bbtnEdit->click();
  });

  auto* panel = new QWidget(middle);
  panel->setObjectName(QStringLiteral("pDetails"));
  fDetails = new QFormLayout(panel);
  lRecCount = new QLabel(QStringLiteral("[ 0 / 0 ]"), panel);
  lRecCount->setObjectName(QStringLiteral("lRecCount"));
  fDetails->addRow(lRecCount);
  for (const TGridColumnDef& d : def.details) {
    auto* value = new QLabel(panel);
    value->setObjectName(QString::fromStdString("l" + d.field));
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fDetails->addRow(QString::fromStdString(d.caption), value);
    // Pairs each label with its field name; SetRecCount walks these pairs to fill the panel for
    // the current row.
    fDetailValues.emplace_back(d.field, value);
  }
  if (def.pattern == TDeletePattern::Soft) {
    lDataStergere = new QLabel(QStringLiteral("Data Stergerii"), panel);
    lDataStergereValue = new QLabel(panel);
    lDataStergereValue->setObjectName(QStringLiteral("lDATASTERGERE"));
    fDetails->addRow(lDataStergere, lDataStergereValue);
  }
  middle->addWidget(ibgMain);
  middle->addWidget(panel);
  middle->setStretchFactor(0, 3);
  middle->setStretchFactor(1, 1);
  layout->addWidget(middle, 1);

  fButtons = new QHBoxLayout();
  // Appends to the bottom row, so the order of the calls below is the order on screen.
  auto button = [this](const char* aName, const char* aText) {
    auto* b = new QPushButton(QString::fromUtf8(aText), this);
    b->setObjectName(QString::fromUtf8(aName));
    fButtons->addWidget(b);
    return b;
  };
  bbtnInsert = button("bbtnInsert", "Adauga");
  bbtnEdit = button("bbtnEdit", "Modifica");
  bbtnDelete = button("bbtnDelete", def.pattern == TDeletePattern::Soft ? "Inactivare" : "Sterge");
  if (def.pattern == TDeletePattern::Soft) bbtnReActivare = button("bbtnReActivare", "Reactivare");
  fButtons->addStretch(1);
  // The button exists only for a definition with an export, which is why ImportExportXML can call
  // the member pointer without testing it.
  if (def.xmlExport) {
    bbtnImportExport = button("bbtnImportExport", "Import/Export");
    connect(bbtnImportExport, &QPushButton::clicked, this, [this] { ImportExportXML(); });
  }
  layout->addLayout(fButtons);

  connect(bbtnInsert, &QPushButton::clicked, this, [this] { fModule->Insert(); });
  connect(bbtnEdit, &QPushButton::clicked, this, [this] {
    if (bbtnEdit->isEnabled()) fModule->Edit();
  });
  connect(bbtnDelete, &QPushButton::clicked, this, [this] { fModule->Delete(); });
  if (bbtnReActivare) connect(bbtnReActivare, &QPushButton::clicked, this, [this] { fModule->Reactivate(); });
  connect(fSource, &TDataSource::recordChanged, this, [this] { SetRecCount(); });
  // A command may have rebuilt the module's tabs, so the bar is brought in line after each reload.
  // The lambda holds this window, so the destructor has to clear it.
  fModule->OnReloaded = [this] {
    if (tcMain) FillHeaderTabsOnly();
    SetRecCount();
  };
  resize(820, 480);
}

// The grid goes before the source it shows, and the source before fModule, which owns the query.
// Left to Qt, these children would be deleted in the base destructor, after fModule was already
// gone.
TfrmNomenclature::~TfrmNomenclature() {
  fModule->OnReloaded = nullptr;
  delete ibgMain;
  ibgMain = nullptr;
  delete fSource;
  fSource = nullptr;
}

// With no radios, as in the hard pattern, the answer is 0.
int TfrmNomenclature::SelectionIndex() const {
  for (std::size_t i = 0; i < rgActiveItems.size(); ++i)
    if (rgActiveItems[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

void TfrmNomenclature::Setup() {
  TfrmMasterBovaris::Setup();
  if (rgActive) {
    // The default -1 fails the range test, as does a stored index beyond the radios, and leaves
    // "Active" checked.
    const int stored = ReadWindowValue(PlacementSection(), "rgActive", -1).toInt();
    if (stored >= 0 && stored < static_cast<int>(rgActiveItems.size())) rgActiveItems[stored]->setChecked(true);
  }
  // The hard pattern has no selection and takes 0, all rows.
  fModule->Filter().isActiv = rgActive ? SelectionIndex() : 0;
  // Comes before the list is opened because it settles which tab the filter names.
  FillHeader();
  fModule->OpenRefresh(-1);
}

void TfrmNomenclature::HideNoRightPages() {
  const TRegisterRights rights = CurrentRegisterRights();
  bbtnInsert->setEnabled(rights.canAdd);
  bbtnEdit->setEnabled(rights.canEdit);
  bbtnDelete->setEnabled(rights.canDelete);
  // Reactivating is governed by the delete right, as inactivating is.
  if (bbtnReActivare) bbtnReActivare->setEnabled(rights.canDelete);
}

void TfrmNomenclature::Refresh() {
  TfrmMasterBovaris::Refresh();
  // GetID runs before OpenRefresh closes the query, so the current row is found again afterwards.
  fModule->OpenRefresh(fModule->GetID());
}

void TfrmNomenclature::FillHeader() {
  if (!tcMain) return;
  fModule->FillHeader();
  FillHeaderTabsOnly();
}

void TfrmNomenclature::FillHeaderTabsOnly() {
  const std::vector<std::string>& tabs = fModule->Tabs();
  // The bar is rebuilt only when a caption or the count differs; otherwise just the selected tab
  // is adjusted.
  bool same = tcMain->count() == static_cast<int>(tabs.size());
  for (int i = 0; same && i < tcMain->count(); ++i) same = tcMain->tabText(i).toStdString() == tabs[i];
  // Without this flag addTab or setCurrentIndex would start a reload, whose OnReloaded leads
  // straight back here.
  fInWork = true;
  if (!same) {
    while (tcMain->count() > 0) tcMain->removeTab(0);
    for (const std::string& tab : tabs) tcMain->addTab(QString::fromStdString(tab));
  }
  for (int i = 0; i < tcMain->count(); ++i)
    if (tcMain->tabText(i).toStdString() == fModule->Filter().clasificare) tcMain->setCurrentIndex(i);
  fInWork = false;
}

void TfrmNomenclature::ReloadFromControls() {
  TNomenclatureFilter& filter = fModule->Filter();
  if (rgActive) filter.isActiv = SelectionIndex();
  // A bar without tabs has index -1; the filter then keeps its tab.
  if (tcMain && tcMain->currentIndex() >= 0)
    filter.clasificare = tcMain->tabText(tcMain->currentIndex()).toStdString();
  fModule->OpenRefresh(fModule->GetID());
}

void TfrmNomenclature::ImportExportXML() {
  TfrmImportExportXML chooser(this);
  // Of the chooser's ways only the export is built: the imports of these
  // nomenclatures have no window.
  for (QRadioButton* r : {chooser.rbImportXML_Local(), chooser.rbImportWeb(), chooser.rbImportDataSnap()})
    r->setEnabled(false);
  // A cancelled chooser, or a selection other than 11, ends here without an export.
  if (RunRegisterDialog(chooser) != QDialog::Accepted || chooser.GetTipSelectie() != 11) return;
  // An error reaches the general error handler, as the export raises it.
  TXmlExports exports(dmMain->ibtrRead(), ProgramXmlSender(), ShellServices().messages, ShellServices().progress,
                      FTPMaster().Core().WritingPathExport, TerminalIdentifier());
  (exports.*(fModule->Def().xmlExport))();
}

void TfrmNomenclature::SetRecCount() {
  lRecCount->setText(QString::fromStdString(fModule->Counter()));
  const std::string caption = fModule->GetStergereCaption();
  // An empty caption means the list is closed; the button then keeps its text.
  if (!caption.empty()) bbtnDelete->setText(QString::fromStdString(CaptionText(caption)));
  const bool hasRow = fModule->GetID() > 0;
  // IsActiv is true for each hard-pattern row and false for an empty list, so hasRow is needed to
  // tell an inactive row from none.
  const bool inactive = hasRow && !fModule->IsActiv();
  if (bbtnReActivare) bbtnReActivare->setVisible(inactive);
  if (lDataStergere) {
    lDataStergere->setVisible(inactive);
    lDataStergereValue->setVisible(inactive);
    lDataStergereValue->setText(
        inactive ? QString::fromStdString(
                       DisplayText(fModule->qMain().FieldByName("DATASTERGERE").AsVariant(), ftDateTime)
                           .toStdString())
                 : QString());
  }
  for (auto& [field, label] : fDetailValues) {
    // A field the query does not select gives null and a blank label, just as a missing row does.
    TIB_Column* column = hasRow ? fModule->qMain().FindField(field) : nullptr;
    label->setText(column ? DisplayText(column->AsVariant(), column->DataType()) : QString());
  }
}

void TfrmNomenclature::showEvent(QShowEvent* aEvent) {
  TfrmMasterBovaris::showEvent(aEvent);
  // A window marked dirty reloads when it is next shown, keeping its current row.
  if (fIsDirty) Refresh();
}

}  // namespace bovaris
