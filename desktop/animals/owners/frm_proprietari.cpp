/*
 * Shows the owners in a grid with letter tabs, activity buttons and a text filter, beside a panel
 * with the current owner's details. A change of filter goes through RefreshAll, which rebuilds the
 * tabs, reopens the list with the selected tab's letter and saves the settings. The data module
 * answers list movements through OnAfterScroll, which redraws the counter, the buttons and the
 * labels. The constructor builds the widgets and restores the filters, but the list is first
 * opened in Setup. fInWork marks tab changes made by code, so that they do not start another
 * refresh.
 */
#include "desktop/animals/owners/frm_proprietari.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/owners/frm_proprietari_modify.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/shell/exchange/utilities.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/dataset_model.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

namespace {
constexpr int kRaportProprietari = 51;

// Pairs a column of the list query with its caption. ShowDetails reads each name from
// qProprietari, so a field added here must also be in that SELECT or among its calculated fields.
// The constructor looks up the CLASIFICARE keys by name.
const std::vector<std::pair<const char*, const char*>>& DetailFields() {
  static const std::vector<std::pair<const char*, const char*>> fields = {
      {"ID", "ID"},
      {"DENUMIRE", "Nume"},
      {"LOCALITATE", "Localitate"},
      {"CODEXPLOATATIE", "Cod Exploatatie"},
      {"TELEFON_1", "Telefon"},
      {"TELEFON_2", "Mobil"},
      {"ADRESA", "Adresa"},
      {"OTHERINFO", "Alte Informatii"},
      {"CLASIFICARE1", "Clasificare 1"},
      {"CLASIFICARE2", "Clasificare 2"},
      {"CLASIFICARE3", "Clasificare 3"},
      {"STR_ISCHECKRAPORT", "Apare in rapoarte"}};
  return fields;
}

// Each call returns a new object already inside this window's group, so callers use bare key
// names.
std::unique_ptr<QSettings> Settings() {
  auto s = ProgramSettings();
  s->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", "Proprietari")));
  return s;
}
}  // namespace

// Declared ahead because Setup uses it before its definition at the end of the namespace.
QIcon StateIcon(QColor aColour);

TfrmProprietari::TfrmProprietari(QWidget* aParent)
    : TfrmMasterBovaris("TfrmProprietari", aParent), fData(std::make_unique<TdmProprietari>()) {
  setWindowTitle(QStringLiteral("Proprietari"));
  resize(1000, 560);
  fSource = new TDataSource(&fData->qProprietari, this);
  // The grid only displays; owners are changed through the dialogs and the delete calls.
  fSource->SetReadOnly(true);

  auto* main = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();
  tcMain = new QTabBar(this);
  tcMain->setObjectName(QStringLiteral("tcMain"));
  tcMain->setExpanding(false);
  left->addWidget(tcMain);
  ibgMain = new TDBGrid(fSource, this);
  ibgMain->setObjectName(QStringLiteral("ibgMain"));
  SetupReadOnlyGridView(ibgMain);
  left->addWidget(ibgMain, 1);
  auto* buttons = new QHBoxLayout();
  btnAdauga = new QPushButton(QStringLiteral("Adauga"), this);
  btnModifica = new QPushButton(QStringLiteral("Modifica"), this);
  btnSterge = new QPushButton(QStringLiteral("Inactivare"), this);
  for (QPushButton* b : {btnAdauga, btnModifica, btnSterge}) buttons->addWidget(b);
  left->addLayout(buttons);
  auto* group = new QGroupBox(QStringLiteral("  Selectie Proprietari  "), this);
  auto* gl = new QHBoxLayout(group);
  const char* items[] = {"Toti", "Activi", "Inactivi"};
  for (int i = 0; i < 3; ++i) {
    rgSelectie[i] = new QRadioButton(QString::fromUtf8(items[i]), group);
    gl->addWidget(rgSelectie[i]);
    // The clicked signal comes from the user and not from setChecked, so restoring the settings or
    // selecting a filter in code does not refresh by itself.
    connect(rgSelectie[i], &QRadioButton::clicked, this, [this] { RefreshAll(-1); });
  }
  rgSelectie[1]->setChecked(true);
  left->addWidget(group);
  auto* filter = new QHBoxLayout();
  edFilter = new QLineEdit(this);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  btnFiltrare = new QPushButton(QStringLiteral("Filtrare"), this);
  filter->addWidget(edFilter, 1);
  filter->addWidget(btnFiltrare);
  left->addLayout(filter);
  main->addLayout(left, 1);

  pcDetails = new QTabWidget(this);
  auto* baza = new QWidget(pcDetails);
  auto* bv = new QVBoxLayout(baza);
  auto* form = new QFormLayout();
  for (const auto& [field, caption] : DetailFields()) {
    auto* value = new QLabel(baza);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* label = new QLabel(QString::fromUtf8(caption), baza);
    form->addRow(label, value);
    fDetails[field] = value;
  }
  // The generic captions from DetailFields are replaced with the category names held in the
  // session.
  const auto names = Session().Values().categorie;
  for (int i = 0; i < 3; ++i) {
    lClasificare[i] = qobject_cast<QLabel*>(form->labelForField(fDetails["CLASIFICARE" + std::to_string(i + 1)]));
    lClasificare[i]->setText(QString::fromStdString("Clasificare " + std::to_string(i + 1) + " (" +
                                                    names[static_cast<std::size_t>(i)] + ")"));
    // With NrClasificari at 2, the first two rows pass (2 >= 1, 2 >= 2) and the third is hidden (2
    // >= 3 fails). Caption and value are hidden together, so no lone caption remains.
    const bool shown = animal_options::NrClasificari() >= i + 1;
    lClasificare[i]->setVisible(shown);
    fDetails["CLASIFICARE" + std::to_string(i + 1)]->setVisible(shown);
  }
  bv->addLayout(form);
  lRecCount = new QLabel(QStringLiteral("[0/0]"), baza);
  lRecCount->setAlignment(Qt::AlignRight);
  lRecCount->setContentsMargins(0, 0, 20, 0);
  bv->addWidget(lRecCount);
  auto* db = new QHBoxLayout();
  btnReactivare = new QPushButton(QStringLiteral("Reactivare"), baza);
  btnRaport = new QPushButton(QStringLiteral("Raport"), baza);
  btnStergereTotala = new QPushButton(QStringLiteral("Stergere Totala"), baza);
  for (QPushButton* b : {btnReactivare, btnRaport, btnStergereTotala}) db->addWidget(b);
  bv->addLayout(db);
  bv->addStretch();
  pcDetails->addTab(baza, QStringLiteral("Detalii Baza"));

  tsDetaliiFacturare = new QWidget(pcDetails);
  auto* fv = new QVBoxLayout(tsDetaliiFacturare);
  ckPersoanaFizica = new QCheckBox(QStringLiteral("Acest client este Persoana Fizica"), tsDetaliiFacturare);
  // Display only: ShowDetails sets it from ISPF.
  ckPersoanaFizica->setEnabled(false);
  fv->addWidget(ckPersoanaFizica);
  // Builds one billing block and registers its value labels in fBilling, from which ShowDetails
  // fills them. The frame pointer is passed by reference because the member itself must be set for
  // later showing and hiding.
  auto panel = [&](QFrame*& aPanel, std::initializer_list<std::pair<const char*, const char*>> aFields) {
    aPanel = new QFrame(tsDetaliiFacturare);
    auto* f = new QFormLayout(aPanel);
    for (const auto& [field, caption] : aFields) {
      auto* value = new QLabel(aPanel);
      f->addRow(QString::fromUtf8(caption), value);
      fBilling[field] = value;
    }
    fv->addWidget(aPanel);
  };
  panel(pPersoanaFizica, {{"CNP", "CNP"}, {"SERIECI", "Serie CI"}, {"NUMARCI", "Numar CI"}});
  panel(pPersoanaJuridica,
        {{"BANCA", "Banca"}, {"REGCOM", "Registrul Comertului"}, {"CUI", "CUI"}, {"CONT", "Cont"}});
  btnModificaDetalii = new QPushButton(QStringLiteral("Modifica Detalii"), tsDetaliiFacturare);
  fv->addWidget(btnModificaDetalii);
  fv->addStretch();
  pcDetails->addTab(tsDetaliiFacturare, QStringLiteral("Detalii Facturare"));
  main->addWidget(pcDetails, 1);

  connect(btnAdauga, &QPushButton::clicked, this, &TfrmProprietari::AdaugaClick);
  connect(btnModifica, &QPushButton::clicked, this, &TfrmProprietari::ModificaClick);
  connect(btnSterge, &QPushButton::clicked, this, &TfrmProprietari::StergeClick);
  connect(btnReactivare, &QPushButton::clicked, this, &TfrmProprietari::ReactivareClick);
  connect(btnStergereTotala, &QPushButton::clicked, this, &TfrmProprietari::StergereTotalaClick);
  connect(btnRaport, &QPushButton::clicked, this, &TfrmProprietari::RaportClick);
  connect(btnModificaDetalii, &QPushButton::clicked, this, &TfrmProprietari::ModificaDetaliiClick);
  connect(btnFiltrare, &QPushButton::clicked, this, &TfrmProprietari::FiltrareClick);
  connect(edFilter, &QLineEdit::returnPressed, this, &TfrmProprietari::FiltrareClick);
  // Each keystroke restarts the single-shot timer, so the query runs once after a pause. Keys at
  // 0, 400 and 900 ms give one refresh at about 2400 ms. Text set by code does not emit textEdited
  // and starts no timer.
  connect(edFilter, &QLineEdit::textEdited, this, [this] { tFilter.start(); });
  tFilter.setSingleShot(true);
  tFilter.setInterval(1500);
  connect(&tFilter, &QTimer::timeout, this, &TfrmProprietari::FiltrareClick);
  // FillHeader and SelectLetter change the current tab themselves; without this test each of those
  // changes would start a refresh of its own.
  connect(tcMain, &QTabBar::currentChanged, this, [this] {
    if (!fInWork) RefreshAll(-1);
  });
  // A double click obeys the same right as the button, whose enabled state is set in
  // HideNoRightPages.
  connect(ibgMain->View(), &QAbstractItemView::doubleClicked, this, [this] {
    if (btnModifica->isEnabled()) ModificaClick();
  });

  // Billing labels can be drawn here because the data module reloads the billing row before it
  // calls this.
  fData->OnAfterScroll = [this] {
    SetRecCount();
    SetInterface();
    ShowDetails();
  };
  // The filters must be restored before FillHeader, which reads the activity button and the filter
  // text to find the letters.
  RestoreSettings();
  pcDetails->setCurrentIndex(0);
  FillHeader();
}

TfrmProprietari::~TfrmProprietari() {
  // The callback touches widgets, so it is dropped before teardown. fSource is a child object,
  // deleted by the QObject base after the members, and would otherwise outlive the query inside
  // fData.
  fData->OnAfterScroll = nullptr;
  fSource->SetDataSet(nullptr);
}

void TfrmProprietari::Setup() {
  TfrmMasterBovaris::Setup();
  // The data module gets its sender before the list opens, because AfterScroll ignores events
  // without one.
  fData->Setup(this);
  fData->OpenRefreshProprietari(RadioIndex(), GetFilterString(), GetFullFilterString(), -1);
  TDataSetModel* model = ibgMain->Model();
  // Only the state, name and code columns stay visible. The others remain in the query because the
  // details panel reads them.
  for (int c = 0; c < model->ColumnCount(); ++c) {
    const std::string& f = model->Column(c).fieldName;
    if (f != "TYPEVAL" && f != "DENUMIRE" && f != "CODEXPLOATATIE") HideGridDBColumn(ibgMain, c);
  }
  SetupStatusGridColumn(ibgMain, "TYPEVAL", {});
  // The keys are the TYPEVAL codes computed by the data module: 101 for an active owner, shown
  // green, and 102 for an inactivated one, shown red.
  ibgMain->SetColumnImages(model->ColumnOfField("TYPEVAL"),
                           {{101, StateIcon(QColor(0, 160, 0))}, {102, StateIcon(QColor(200, 0, 0))}});
  model->Column(model->ColumnOfField("DENUMIRE")).caption = QStringLiteral("Nume Proprietar");
  model->Column(model->ColumnOfField("CODEXPLOATATIE")).caption = QStringLiteral("Cod Exploatatie");
  ibgMain->View()->setColumnWidth(model->ColumnOfField("DENUMIRE"), 240);
  ibgMain->View()->setColumnWidth(model->ColumnOfField("CODEXPLOATATIE"), 150);
  // Brings the panel in line with the list even when it opened without a callback, for example if
  // the details query failed.
  SetRecCount();
  SetInterface();
  ShowDetails();
}

void TfrmProprietari::HideNoRightPages() {
  tsDetaliiFacturare->setVisible(true);
  const bool extins = animal_options::IsUseProprietariDetaliiExtinse();
  // The billing page appears when the extended details are in use or the session is a vendor's.
  pcDetails->setTabVisible(pcDetails->indexOf(tsDetaliiFacturare), extins || Session().IsVendor());
  btnAdauga->setEnabled(CanAddChange());
  btnModifica->setEnabled(CanAddChange());
  btnSterge->setEnabled(CanDelete());
  btnReactivare->setEnabled(CanDelete());
  btnStergereTotala->setEnabled(CanDelete());
  // Writes the owner's billing row: a change, not open to every role.
  btnModificaDetalii->setEnabled(CanAddChange() && ModalOpeners().IsBuilt(kProprietariDetailsModify));
  btnRaport->setEnabled(IsReportAvailable(TReportDispatch::New, kRaportProprietari));
}

void TfrmProprietari::Refresh() {
  TfrmMasterBovaris::Refresh();
  // The current ID is read as an argument, before the list closes, so the same owner is found
  // again if the filters still keep it. Tabs and saved settings are left alone.
  fData->OpenRefreshProprietari(RadioIndex(), GetFilterString(), GetFullFilterString(), fData->GetIDProprietar());
}

// The classification rows sit in the details' form layout, which fits a low
// screen as it is: nothing moves.
void TfrmProprietari::SetRezolutie() {}

// The tabs come first because the list takes its letter from the selected one, which may change
// when they are rebuilt. An aLocateID below 1 asks for no particular row.
void TfrmProprietari::RefreshAll(int aLocateID) {
  FillHeader();
  fData->OpenRefreshProprietari(RadioIndex(), GetFilterString(), GetFullFilterString(), aLocateID);
  SaveSettings();
}

// Rebuilds the letter tabs and tries to keep the selected one. With "B" selected and new letters
// A, B, C, the tabs become A, B, C, Toti and index 1 is chosen. If B is gone, index 0 is used: the
// first letter, or Toti when there are no letters.
void TfrmProprietari::FillHeader() {
  if (!fData) return;
  // Removing and adding tabs emits currentChanged, whose handler would call RefreshAll and come
  // back here.
  fInWork = true;
  try {
    std::string remembered;
    if (tcMain->currentIndex() >= 0)
      remembered = tcMain->tabText(tcMain->currentIndex()).toStdString();
    else
      remembered = tcMain->count() > 0 ? tcMain->tabText(0).toStdString() : "Toti";
    while (tcMain->count() > 0) tcMain->removeTab(0);
    std::vector<std::string> letters;
    // If the letters cannot be read, the message is shown and the window goes on with the Toti tab
    // alone.
    try {
      letters = fData->OpenRefreshHeader(RadioIndex(), GetFullFilterString());
    } catch (const std::exception& e) {
      if (auto* m = ShellServices().messages) m->ShowPlainMessage(e.what());
    }
    for (const std::string& l : letters) tcMain->addTab(QString::fromStdString(l));
    tcMain->addTab(QStringLiteral("Toti"));
    int index = 0;
    for (int i = 0; i < tcMain->count(); ++i)
      if (tcMain->tabText(i).toStdString() == remembered) index = i;
    tcMain->setCurrentIndex(index);
  } catch (...) {
    // The flag is cleared before the exception leaves; otherwise the tabs would stop reacting to
    // the user.
    fInWork = false;
    throw;
  }
  fInWork = false;
}

void TfrmProprietari::SelectProprietarActiv() {
  // setChecked emits no clicked signal, so the refresh has to be called explicitly.
  rgSelectie[1]->setChecked(true);
  RefreshAll(-1);
}

void TfrmProprietari::SelectProprietarInActiv() {
  rgSelectie[2]->setChecked(true);
  RefreshAll(-1);
}

void TfrmProprietari::SelectLetter(const std::string& Value) {
  // The comparison ignores case, and a letter without a tab falls back to the first tab.
  int index = 0;
  for (int i = 0; i < tcMain->count(); ++i)
    if (tcMain->tabText(i).toUpper() == QString::fromStdString(Value).toUpper()) index = i;
  // Holding back the tab handler gives exactly one refresh, also when the wanted tab is already
  // current and no signal would come.
  fInWork = true;
  tcMain->setCurrentIndex(index);
  fInWork = false;
  RefreshAll(-1);
}

void TfrmProprietari::ClearFilter() {
  edFilter->clear();
  // Clearing by code starts no timer, so the filter is applied directly.
  FiltrareClick();
}

void TfrmProprietari::FiltrareClick() {
  // Enter or the button may come while the timer is still running; stopping it avoids a second
  // identical refresh.
  tFilter.stop();
  RefreshAll(-1);
}

void TfrmProprietari::SetRecCount() {
  TIB_Query& q = fData->qProprietari;
  const int count = q.Active() ? q.RecordCount() : 0;
  // The position is 0 when there is no row, so an empty list does not show a record number.
  const int pos = q.Active() && !q.IsEmpty() ? q.RecNo() : 0;
  lRecCount->setText(QString::fromStdString(FormatProgress(pos, count)));
  // The button's text follows the current row, since the same click inactivates an active owner
  // and deletes an inactive one. A closed list gives an empty caption, replaced with "Inactivare".
  btnSterge->setText(QString::fromStdString(fData->GetStergereCaption().empty() ? "Inactivare"
                                                                               : fData->GetStergereCaption()));
  // The emptiness test is needed because IsActiv is also false without a row, and there would be
  // nothing to reactivate.
  btnReactivare->setVisible(q.Active() && !q.IsEmpty() && !fData->IsActiv());
}

// Deleting the whole list is offered only under the Inactivi filter, index 2.
void TfrmProprietari::SetInterface() { btnStergereTotala->setVisible(RadioIndex() == 2); }

// Fills the base labels from the list row and the billing labels from the separate details query.
// Without a row the labels are blanked, so the previous owner's data does not stay on screen.
void TfrmProprietari::ShowDetails() {
  TIB_Query& q = fData->qProprietari;
  const bool row = q.Active() && !q.IsEmpty();
  for (auto& [field, label] : fDetails)
    label->setText(row ? QString::fromStdString(q.FieldByName(field).AsString()) : QString());
  TIB_Query& d = fData->qProprietariDetails;
  const bool billing = d.Active() && !d.IsEmpty();
  for (auto& [field, label] : fBilling)
    label->setText(billing ? QString::fromStdString(d.FieldByName(field).AsString()) : QString());
  // Without a billing row this is false, so the company panel is shown with blank values.
  const bool pf = billing && d.FieldByName("ISPF").AsInteger() == 1;
  ckPersoanaFizica->setChecked(pf);
  pPersoanaFizica->setVisible(pf);
  pPersoanaJuridica->setVisible(!pf);
}

// Searches the base details before the billing ones; an unknown field gives an empty text.
QString TfrmProprietari::DetailText(const std::string& aField) const {
  auto it = fDetails.find(aField);
  if (it != fDetails.end()) return it->second->text();
  auto b = fBilling.find(aField);
  return b != fBilling.end() ? b->second->text() : QString();
}

// Without tabs there is no letter condition; with tabs but none current, the first one counts.
std::string TfrmProprietari::GetFilterString() const {
  if (tcMain->count() == 0) return "Toti";
  const int index = tcMain->currentIndex() >= 0 ? tcMain->currentIndex() : 0;
  return tcMain->tabText(index).toStdString();
}

std::string TfrmProprietari::GetFullFilterString() const { return edFilter->text().toStdString(); }

// The index is also the aActive code of the data module: 0 all, 1 active, 2 inactive. If no button
// is checked, active is assumed.
int TfrmProprietari::RadioIndex() const {
  for (int i = 0; i < 3; ++i)
    if (rgSelectie[i]->isChecked()) return i;
  return 1;
}

void TfrmProprietari::SetRadioIndex(int aIndex) {
  // A stored value outside 0 to 2, such as 7, selects Activi instead of indexing past the array.
  rgSelectie[static_cast<std::size_t>(aIndex < 0 || aIndex > 2 ? 1 : aIndex)]->setChecked(true);
}

std::vector<std::string> TfrmProprietari::TabTexts() const {
  std::vector<std::string> out;
  for (int i = 0; i < tcMain->count(); ++i) out.push_back(tcMain->tabText(i).toStdString());
  return out;
}

bool TfrmProprietari::LocateProprietar(int aID) {
  // False when the list is closed or when the current filters leave the owner out.
  return fData->qProprietari.Active() && fData->qProprietari.Locate("ID", TVariant(aID), 0);
}

void TfrmProprietari::AdaugaClick() {
  TfrmProprietariModify dialog(this);
  dialog.Setup(dssInsert, -1);
  // The refresh asks for the saved owner, but the cursor reaches it only if the current letter,
  // text and activity filters keep it.
  if (RunAnimalsModal(dialog) == QDialog::Accepted) RefreshAll(dialog.GetResultID());
}

void TfrmProprietari::ModificaClick() {
  const int id = fData->GetIDProprietar();
  // An ID below 1 means there is no current owner to edit.
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  TfrmProprietariModify dialog(this);
  dialog.Setup(dssEdit, id);
  if (RunAnimalsModal(dialog) == QDialog::Accepted) RefreshAll(dialog.GetResultID());
}

void TfrmProprietari::ModificaDetaliiClick() {
  const int id = fData->GetIDProprietar();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  TModalOpenArgs args;
  args.id = id;
  args.edit = true;
  args.parent = this;
  const auto result = ModalOpeners().Open(kProprietariDetailsModify, args);
  // The result may hold no value, in which case nothing is reloaded. Only billing data is edited
  // here, so the list stays open, and the labels are redrawn by hand because no scroll happens.
  if (result && *result == QDialog::Accepted) {
    fData->OpenRefreshDetails();
    ShowDetails();
  }
}

// Works in two stages. An active owner is only inactivated, by date, and stays in the database. An
// owner already inactive is deleted for good, after two confirmations, the second of which states
// how many animals are involved.
void TfrmProprietari::StergeClick() {
  const int id = fData->GetIDProprietar();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  if (fData->IsActiv()) {
    if (ShowConfirmMessage("Sunteti sigur ca doriti sa inactivati acest record?") != kMessageResultYes) return;
    DmDeletes().InactiveRecordByDate(id, "PROPRIETARI", "DATASTERGERE");
    // Under Toti the owner is still listed and gets selected again; under Activi it no longer
    // matches the filter.
    RefreshAll(id);
    return;
  }
  // The generic owner is recognised by its IDGLOBAL and refused before any question about
  // permanent deletion.
  if (fData->IsGeneric()) {
    ShowWarningMessage("Acest proprietar nu poate fi sters!");
    return;
  }
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti acesta inregistrare?") != kMessageResultYes) return;
  // Counted only after the first yes, for use in the second question.
  const int count = DmLookups().GetProprietarDependences(id);
  if (ShowConfirmMessage(FormatMsg("Sunteti sigur?\r\nAcest proprietar detine %d animale.\r\nAcesta operatie este "
                                   "ireversibila ea ducand la stergerea definitiva a tuturor informatiilor legate "
                                   "de acele animale",
                                   {std::to_string(count)})) != kMessageResultYes)
    return;
  DmDeletes().DeleteProprietar(id);
  RefreshAll(-1);
}

void TfrmProprietari::ReactivareClick() {
  const int id = fData->GetIDProprietar();
  if (id < 1) {
    ShowWarningMessage(kNuEsteSelectataInregistrare);
    return;
  }
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa Reactivati acest record?") != kMessageResultYes) return;
  DmDeletes().ActivareRecordByDate(id, "PROPRIETARI", "DATASTERGERE");
  // The owner is looked up again by ID, so it stays selected where the activity filter still keeps
  // it, as under Toti.
  fData->OpenRefreshProprietari(RadioIndex(), GetFilterString(), GetFullFilterString(), id);
}

void TfrmProprietari::StergereTotalaClick() {
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti TOTI PROPRIETARII din lista curenta?\r\nAcesta "
                         "operatie este ireversibila ea ducand la stergerea definitiva a tuturor informatiilor "
                         "legate de acele animale") != kMessageResultYes)
    return;
  TIB_Query& q = fData->qProprietari;
  // The IDs are gathered before the first deletion, so the loop over the rows does not run over a
  // list being emptied. Rows count from 1. The generic owner is left out: a list of five that
  // contains it gives four deletions.
  std::vector<int> ids;
  for (int row = 1; q.Active() && row <= q.RecordCount(); ++row) {
    const TVariant id = q.ValueAt(row, q.FieldByName("ID").Field()->Index());
    const TVariant global = q.ValueAt(row, q.FieldByName("IDGLOBAL").Field()->Index());
    if (global.AsString() != kProprietarGenericIDGLOBAL) ids.push_back(id.AsInteger());
  }
  try {
    for (int id : ids) DmDeletes().DeleteProprietar(id);
  } catch (...) {
    // A failure can come after some owners were deleted, so the list is read again before the
    // error is passed on.
    RefreshAll(-1);
    throw;
  }
  RefreshAll(-1);
}

void TfrmProprietari::RaportClick() {
  // Availability is tested again at the click, before the report starter is used.
  if (IsReportAvailable(TReportDispatch::New, kRaportProprietari)) ReportStarter()->StartReportNew(kRaportProprietari);
}

// The selected letter is not stored, so a new window begins on Toti.
void TfrmProprietari::SaveSettings() {
  auto s = Settings();
  s->setValue(QStringLiteral("rgSelectie"), RadioIndex());
  s->setValue(QStringLiteral("edFilter"), edFilter->text());
}

void TfrmProprietari::RestoreSettings() {
  auto s = Settings();
  // With nothing stored, the window starts on the active owners.
  SetRadioIndex(s->value(QStringLiteral("rgSelectie"), 1).toInt());
  edFilter->setText(s->value(QStringLiteral("edFilter")).toString());
}

void TfrmProprietari::closeEvent(QCloseEvent* aEvent) {
  // Also keeps filter text typed just before closing, while the timer had not yet applied it.
  SaveSettings();
  TfrmMasterBovaris::closeEvent(aEvent);
}

// Draws a 10-pixel dot on a transparent 16-pixel square, with a margin of 3 on each side (3 + 10 +
// 3), so the grid's background shows around it.
QIcon StateIcon(QColor aColour) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(aColour);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(3, 3, 10, 10);
  return QIcon(p);
}

}  // namespace bovaris
