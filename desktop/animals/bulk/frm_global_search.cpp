/*
 * Builds the search window in code and connects it to its own TdmGlobalSearch. A search collects
 * the widgets into criteria, lets the module run the query, then arranges the grid's columns and
 * renews the record count. The count also follows the query through a listener, so scrolling
 * updates it without a new search. The check boxes are restored on opening and saved on closing;
 * the typed texts are not kept.
 */
#include "desktop/animals/bulk/frm_global_search.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>

#include "desktop/animals/animals_common.h"
#include "desktop/shell/main_window/main_actions.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/main_window/text_logs.h"
#include "desktop/shell/exchange/utilities.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/dataset_model.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

namespace {
// Loading and saving both come through here, so they use the same settings group. The group stays
// open for as long as the returned object lives.
std::unique_ptr<QSettings> Settings() {
  auto s = ProgramSettings();
  s->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", "GlobalSearch")));
  return s;
}
}  // namespace

// One folder shared by all instances of the window. It stays empty until someone sets it, and the
// export then works out the default.
std::string& TfrmGlobalSearch::ExportFolder() {
  static std::string folder;
  return folder;
}

TfrmGlobalSearch::TfrmGlobalSearch(QWidget* aParent)
    : TfrmMasterBovaris("TfrmGlobalSearch", aParent), fData(std::make_unique<TdmGlobalSearch>()) {
  setWindowTitle(QStringLiteral("Cautare Globala"));
  resize(1100, 600);
  // fData is created in the initializer list, so its query already exists here.
  fSource = new TDataSource(&fData->qSearch, this);
  fSource->SetReadOnly(true);
  auto* main = new QVBoxLayout(this);
  main->addWidget(new QLabel(QStringLiteral("Include in cautare urmatoarele criterii:")));
  auto* grid = new QGridLayout;
  // The widget pointers are taken by reference because the lambda creates the widgets and stores
  // them in the members.
  auto text = [&](int aRow, QCheckBox*& aBox, const char* aCaption, QLineEdit*& aEdit, const char* aName) {
    aBox = new QCheckBox(QString::fromUtf8(aCaption));
    aEdit = new QLineEdit;
    aEdit->setObjectName(aName);
    grid->addWidget(aBox, aRow, 0);
    grid->addWidget(aEdit, aRow, 1);
    connect(aBox, &QCheckBox::toggled, aEdit, &QWidget::setEnabled);
    // Enter in a text field starts the search, as the button does.
    connect(aEdit, &QLineEdit::returnPressed, this, [this] { bbtnSearchClick(); });
  };
  text(0, ckMatricol, "Matricol", edMatricol, "edMatricol");
  text(1, ckCodAnimal, "Cod Animal", edCodAnimal, "edCodAnimal");
  text(2, ckNumarRU, "Cod Ferma", edNumarRU, "edNumarRU");
  text(3, ckNume, "Nume", edNume, "edNume");
  auto combo = [&](int aRow, QCheckBox*& aBox, const char* aCaption, QComboBox*& aCombo, QStringList aItems) {
    aBox = new QCheckBox(QString::fromUtf8(aCaption));
    aCombo = new QComboBox;
    aCombo->addItems(aItems);
    grid->addWidget(aBox, aRow, 2);
    grid->addWidget(aCombo, aRow, 3);
    connect(aBox, &QCheckBox::toggled, aCombo, &QWidget::setEnabled);
  };
  // The item's position is the value: Criteria passes the index and DoSearch compares it with
  // TYPEOF, so "Tineret Gestatie (Femele)" at index 3 searches for TYPEOF = 3. Items must not be
  // reordered or inserted without changing DoSearch.
  combo(0, ckCategorie, "Categorie", cbSelectieCategorie,
        {"< Toate Tipurile >", "Vaci", "Tineret Dezvoltare (Femele)", "Tineret Gestatie (Femele)",
         "Tineret Masculi"});
  // Here too the index is the value: 1 active, 2 inactive, 0 no condition.
  combo(1, ckStare, "Stare", cbSelectieStare, {"< Toate Tipurile >", "Active", "Inactive"});
  auto* hint = new QLabel(QStringLiteral(
      "Campurile alfanumerice sunt cautate cu wildcarduri la inceput si sfarsit. De exemplu, \"38\" gaseste si "
      "\"3879\" si \"1238\": nu trebuie introdusa valoarea exacta."));
  hint->setWordWrap(true);
  grid->addWidget(hint, 2, 2, 2, 2);
  main->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  bbtnSearch = new QPushButton(QStringLiteral("Cautare"));
  bbtnGoToAnimal = new QPushButton(QStringLiteral("Mergi la Detalii"));
  bbtnExport = new QPushButton(QStringLiteral("Export"));
  bbtnAddToGroup = new QPushButton(QStringLiteral("Adauga Inregistrare selectata la Lista Operatii"));
  bbtnAddAllToGroup = new QPushButton(QStringLiteral("Adauga toate inregistrarile la Lista Operatii"));
  for (QPushButton* b : {bbtnSearch, bbtnGoToAnimal, bbtnExport, bbtnAddToGroup, bbtnAddAllToGroup})
    buttons->addWidget(b);
  buttons->addStretch();
  main->addLayout(buttons);
  lRecCount = new QLabel(QStringLiteral("[0/0]"));
  lRecCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lRecCount->setMinimumWidth(160);
  main->addWidget(lRecCount, 0, Qt::AlignRight);
  ibgMain = new TDBGrid(fSource, this);
  ibgMain->setObjectName(QStringLiteral("ibgMain"));
  SetupReadOnlyGridView(ibgMain);
  main->addWidget(ibgMain, 1);

  connect(bbtnSearch, &QPushButton::clicked, this, [this] { bbtnSearchClick(); });
  connect(bbtnGoToAnimal, &QPushButton::clicked, this, [this] { fData->GoAnimal(); });
  connect(ibgMain->View(), &QAbstractItemView::doubleClicked, this, [this] { fData->GoAnimal(); });
  connect(bbtnExport, &QPushButton::clicked, this, [this] {
    try {
      std::string folder = ExportFolder();
      // Without a set folder the export goes to the default export path under the local data
      // folder, and the folders are created before the file is written.
      if (folder.empty()) {
        const TWritingPaths paths = MainWritingPaths(GetLocalDataFolder(), "");
        CreateWritingFolders(paths);
        folder = paths.exportPath;
      }
      const std::string file = fData->ExportData(folder);
      // No name comes back when no search is open; there is nothing to open or report then.
      if (file.empty()) return;
      OpenWithAssociatedProgram(file);
      ShowInfoMessage("Rezultatul cautarii a fost exportat in fisierul:\r\n" + file);
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  });
  connect(bbtnAddToGroup, &QPushButton::clicked, this, [this] {
    // AddSelectedToGroup lets its exceptions out, so they are caught here; AddAllToGroup reports
    // its own.
    try {
      fData->AddSelectedToGroup();
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    }
  });
  connect(bbtnAddAllToGroup, &QPushButton::clicked, this, [this] { fData->AddAllToGroup(); });
  // Opened and Closed matter as well as Scrolled, since both change the total.
  fData->qSearch.AddListener([this](TDataEvent e) {
    if (e == TDataEvent::Scrolled || e == TDataEvent::Opened || e == TDataEvent::Closed) SetRecCount();
  });

  auto s = Settings();
  int i = 0;
  // The position in this list numbers the key, from Box0 for ckMatricol to Box5 for ckStare.
  // SaveBoxes must keep the same order, or a state would return to the wrong box.
  for (QCheckBox* b : {ckMatricol, ckCodAnimal, ckNumarRU, ckNume, ckCategorie, ckStare}) {
    b->setChecked(s->value(QStringLiteral("Box%1").arg(i++), false).toBool());
    // setChecked signals only a change. A box that stays unchecked would leave its field enabled,
    // so the signal is sent by hand; a second one for a checked box changes nothing.
    emit b->toggled(b->isChecked());
  }
}

TfrmGlobalSearch::~TfrmGlobalSearch() {
  // The boxes are still alive here; Qt deletes the child widgets only after this body, in the base
  // class destructor.
  SaveBoxes();
  // fData is destroyed before the child objects, so fSource has to let go of the query first or it
  // would point to a dead one.
  fSource->SetDataSet(nullptr);
}

void TfrmGlobalSearch::SaveBoxes() {
  auto s = Settings();
  int i = 0;
  for (QCheckBox* b : {ckMatricol, ckCodAnimal, ckNumarRU, ckNume, ckCategorie, ckStare})
    s->setValue(QStringLiteral("Box%1").arg(i++), b->isChecked());
}

// The texts are copied even when their box is unchecked; DoSearch decides by the use flags.
TGlobalSearchCriteria TfrmGlobalSearch::Criteria() const {
  TGlobalSearchCriteria c;
  c.useMatricol = ckMatricol->isChecked();
  c.matricol = edMatricol->text().toStdString();
  c.useCodAnimal = ckCodAnimal->isChecked();
  c.codAnimal = edCodAnimal->text().toStdString();
  c.useNumar = ckNumarRU->isChecked();
  c.numar = edNumarRU->text().toStdString();
  c.useNume = ckNume->isChecked();
  c.nume = edNume->text().toStdString();
  c.useCategorie = ckCategorie->isChecked();
  c.categorie = cbSelectieCategorie->currentIndex();
  c.useStare = ckStare->isChecked();
  c.stare = cbSelectieStare->currentIndex();
  return c;
}

// DoSearch reports its errors itself and returns normally, so the columns and the count are
// renewed after a failed search as well.
void TfrmGlobalSearch::bbtnSearchClick() {
  fData->DoSearch(Criteria());
  ShowColumns();
  SetRecCount();
}

void TfrmGlobalSearch::ShowColumns() {
  TDataSetModel* model = ibgMain->Model();
  const auto shown = fData->ShownColumns();
  // The first pass captions the wanted columns and hides the rest, for example CLASIFICARE3 when
  // two levels are in use. The second pass puts the wanted ones in order.
  for (int c = 0; c < model->ColumnCount(); ++c) {
    bool keep = false;
    for (const auto& [field, caption] : shown)
      if (model->Column(c).fieldName == field) {
        model->Column(c).caption = QString::fromStdString(caption);
        keep = true;
      }
    if (!keep) HideGridDBColumn(ibgMain, c);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The column is looked up by field name at each step, so earlier moves do not matter, and a
    // field without a column is skipped.
    const int c = model->ColumnOfField(shown[i].first);
    if (c >= 0) ibgMain->MoveColumnTo(c, static_cast<int>(i));
  }
  ibgMain->View()->resizeColumnsToContents();
}

// A closed query shows 0 of 0. The position is clamped to the count, so a record number outside
// the rows cannot appear in the label.
void TfrmGlobalSearch::SetRecCount() {
  TIB_Query& q = fData->qSearch;
  const int count = q.Active() ? q.RecordCount() : 0;
  const int pos = q.Active() && !q.IsEmpty() ? q.RecNo() : 0;
  lRecCount->setText(QString::fromStdString(FormatProgress(std::clamp(pos, 0, count), count)));
}

}  // namespace bovaris
