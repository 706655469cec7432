/*
 * Builds the option dialogs shown before a report: each asks its model which panels and values
 * apply, creates the matching Qt controls and later copies them back. The object name of a control
 * doubles as its model key, so building and reading back must use the same names. In the two
 * options dialogs Setup runs first and once, ViewRaport then stores the choices and accepts, and
 * FillRaportSettings passes them on to the report record. The top lactations dialog instead runs
 * its own calculation, hands the result to the report starter and stays open. Database reads go
 * through a shared read transaction that is null without a connection, while saving the options
 * opens a separate write transaction.
 */
#include "desktop/reports/option_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/text/core_functions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/reports/report_environment.h"
#include "desktop/shell/framework/message_boxes.h"

namespace bovaris {

namespace {

// The time of day is dropped here; FromQDate puts it back when the edited date returns to the
// model.
QDate ToQDate(TDateTime aValue) {
  const TDateTimeParts p = DecodeDateTime(aValue);
  return QDate(p.year, p.month, p.day);
}
// The new day comes from the editor and the fraction of the day from aKeepTime. An end date of 10
// January 23:59:59 edited to 5 March becomes 5 March 23:59:59, so a range that ends late in the
// day still does.
TDateTime FromQDate(const QDate& aDate, TDateTime aKeepTime) {
  return EncodeDate(aDate.year(), aDate.month(), aDate.day()) + (aKeepTime - DateOf(aKeepTime));
}

// QSettings cannot be copied, so this has to stay a direct return of a temporary, which C++17
// builds in place at the caller. Each call opens the same per-user INI file.
QSettings Placement() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "NorvaSoft", "Bovaris"); }

// Gives nullptr when there is no data module or no connection, and the model loaders called from
// here receive that null. The transaction belongs to the data module, so callers must not delete
// it.
TIB_Transaction* ReadTransaction() {
  TdmMain* d = ReportEnvironment().data();
  return d && d->IsConnectedOk ? &d->ibtrRead() : nullptr;
}

// One check box of a panel. The name serves both as object name and as model key; a panel with
// several check boxes has several rows.
struct TCheckPanel {
  const char* panel;
  const char* name;
  const char* caption;
};
// Check boxes of one panel stack in the order of these rows. The pSelectieTaur and pVerificareCS
// blocks in Build fetch their panel without creating it, so they depend on having a row here.
const TCheckPanel kCheckPanels[] = {
    {"pShowAllAfections", "ckShowAllAfection", "Arata toate afectiunile acestui animal"},
    {"pShowPrintOnlyOnce", "ckPrintOnlyOnce", "Printeaza capul de tabel o singura data"},
    {"pShowCodAnimal", "ckShowCodAnimal", "Afiseaza Cod Animal in loc de Matricol"},
    {"pShowCodAnimal", "ckIsShowLotOverName", "Afiseaza LOT in loc de Nume"},
    {"pShowSporGreutate", "ckShowOnlyFirstRow", "Arata doar primele 270 zile"},
    {"pShowAnimaleInactive", "ckShowAnimaleInactive", "Arata si animalele inactive"},
    {"pShowCodFerma", "ckIsShowCodFermaOverName", "Afiseaza Cod Ferma in loc de Nume"},
    {"pShowFarariRestante", "ckIsShowFatariRestante", "Arata si animalele cu termenul de fatare restant [R]"},
    {"pShowOnlyInterval", "ckIsShowOnlyInterval", "Arata doar ce se incadreaza in intervalul selectat"},
    {"pShowIntarcariVG", "ckIsShowIntarcari_VG", "Arata si Vitele Gestatie \"de intarcat\""},
    {"pVerificareCS", "ckExcludeNoInfo", "Exclude animalele fara suficiente informatii"},
    {"pVerificareCS", "ckShowOnlyProblems", "Arata doar animalele cu probleme de consangvinizare"},
    {"pShowExcludeIntarcari", "ckIsExcludeAnimaleIntarcate", "Exclude Animalele Intarcate (lasate de la muls)"},
    {"pSelectieTaur", "ckShowTauriInactivi", "Arata si taurii inactivi"},
    {"pAfectiuni", "ckShowLotRaport", "Arata Loturi pe Raport"},
};

// The pop-up menu of a classification list: check all, uncheck all.
void AddCheckAllMenu(QListWidget* aList, const char* aAll, const char* aNone) {
  // With this policy Qt shows the list's own actions as its context menu, so no menu object or
  // event handler is needed.
  aList->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (auto [caption, state] : {std::pair{aAll, Qt::Checked}, std::pair{aNone, Qt::Unchecked}}) {
    auto* action = new QAction(caption, aList);
    // The state is captured through an initializer because C++17 does not let a lambda capture a
    // structured binding directly.
    QObject::connect(action, &QAction::triggered, aList, [aList, state = state] {
      // The rows are counted when the action fires, so the menu also works after the list has been
      // refilled.
      for (int i = 0; i < aList->count(); ++i) aList->item(i)->setCheckState(state);
    });
    aList->addAction(action);
  }
}

// Only creates the button; the caller places it in a layout and connects the click.
QToolButton* RefreshButton(QWidget* aParent) {
  auto* b = new QToolButton(aParent);
  b->setObjectName("imgRefresh");
  b->setIcon(aParent->style()->standardIcon(QStyle::SP_BrowserReload));
  b->setToolTip("Reincarca");
  return b;
}

// A token of the details frame: a double click appends it to the template.
class TTokenLabel : public QLabel {
 public:
  // The token is both the visible text and the object name. The line edit is only referenced, and
  // it shares its parent panel with the label, so neither outlives the dialog.
  TTokenLabel(const QString& aToken, QLineEdit* aEdit, QWidget* aParent) : QLabel(aToken, aParent), fEdit(aEdit) {
    setObjectName(aToken);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: #0000C0; text-decoration: underline;"));
  }

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override {
    // The joined text replaces the whole content, so the token goes in at the end wherever the
    // cursor stands.
    fEdit->setText(QString::fromStdString(ConcatWithComma(fEdit->text().toStdString(), text().toStdString())));
  }

 private:
  // Not owned; the Qt parent deletes it.
  QLineEdit* fEdit;
};

}  // namespace

// ---- Report options ----------------------------------------------------------------------

TfrmSelectieOptiuniRaport::TfrmSelectieOptiuniRaport(TOptionsDialogKind aKind, QWidget* aParent)
    : QDialog(aParent), model(aKind) {
  setObjectName(aKind == TOptionsDialogKind::Options      ? "TfrmSelectieOptiuniRaport"
                : aKind == TOptionsDialogKind::MultiEvent ? "TfrmSelectieOptiuniMultiEventRaport"
                                                          : "TfrmSelectieOptiuniDocumentRaport");
  // Prefix of the settings key for the window position. Each dialog kind has its own, so moving
  // one does not move the others.
  fSection = aKind == TOptionsDialogKind::Options      ? "SelectieRapoarte"
             : aKind == TOptionsDialogKind::MultiEvent ? "SelectieRapoarteMultiEvent"
                                                       : "SelectieRapoarteDocument";
  setWindowTitle("Selectati Optiunile Raportului");
  fLayout = new QVBoxLayout(this);
  fLayout->setContentsMargins(4, 4, 4, 4);
  fLayout->setSpacing(0);
}

// Appends the frame to the layout and registers it by name; Build sorts the panels afterwards. A
// second call with the same name would replace the map entry while the first frame stayed in the
// layout, so shared panels are looked up with Panel first.
QWidget* TfrmSelectieOptiuniRaport::NewPanel(const std::string& aName) {
  auto* p = new QFrame(this);
  p->setFrameShape(QFrame::StyledPanel);
  p->setObjectName(QString::fromStdString(aName));
  fPanels[aName] = p;
  fLayout->addWidget(p);
  return p;
}

// Null means that the panel has not been created, which Build uses to choose between reusing and
// creating one.
QWidget* TfrmSelectieOptiuniRaport::Panel(const std::string& aName) const {
  const auto it = fPanels.find(aName);
  return it == fPanels.end() ? nullptr : it->second;
}

// The starting state comes from the model under the same name. A panel without a layout gets the
// check box as a child only, so callers set the layout first.
QCheckBox* TfrmSelectieOptiuniRaport::Check(QWidget* aPanel, const std::string& aName, const std::string& aCaption) {
  auto* c = new QCheckBox(QString::fromStdString(aCaption), aPanel);
  c->setObjectName(QString::fromStdString(aName));
  c->setChecked(model.Checked(aName));
  if (aPanel->layout()) aPanel->layout()->addWidget(c);
  return c;
}

// Rebuilds the list from the model, and does nothing if the dialog has no such list. Row i shows
// classification i and its mark checked[i], so the two vectors must run in parallel; ToModel
// relies on the same row order.
void TfrmSelectieOptiuniRaport::FillClassifications() {
  auto* list = Control<QListWidget>("rxClasificare");
  if (!list) return;
  list->clear();
  for (size_t i = 0; i < model.classifications.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(model.classifications[i].text), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(model.checked[i] ? Qt::Checked : Qt::Unchecked);
  }
}

// The model has to be filled before Build, which reads panels, lists and values from it. Build
// only adds controls, so a second Setup on the same dialog would add a second set.
void TfrmSelectieOptiuniRaport::Setup(int aRaportIndex) {
  TIB_Transaction* read = ReadTransaction();
  model.Setup(aRaportIndex, read);
  Build();
  QSettings s = Placement();
  // A missing entry gives a null point, and the dialog then stays where Qt places it. The point
  // (0, 0) counts as null too.
  const QPoint pos = s.value(QString::fromStdString(fSection) + "/pos").toPoint();
  if (!pos.isNull()) move(pos);
}

// Creates the controls panel by panel, in code order, then moves the panels into model order and
// fixes their heights. A new control needs an object name that ToModel looks up, or its value
// never reaches the model.
void TfrmSelectieOptiuniRaport::Build() {
  const std::vector<std::string> panels = model.VisiblePanels();
  auto visible = [&](const std::string& p) { return model.IsPanelVisible(p); };
  if (visible("pProprietariGrupare")) {
    QWidget* p = NewPanel("pProprietariGrupare");
    auto* g = new QGridLayout(p);
    auto* rbP = new QRadioButton("Proprietari", p);
    rbP->setObjectName("rbProprietari");
    auto* rbC = new QRadioButton("Grupare", p);
    rbC->setObjectName("rbCategorii");
    // In the document dialog, grouping can be chosen for report 154 only; the other two kinds
    // always offer it.
    rbC->setVisible(model.Kind() != TOptionsDialogKind::Document || model.mRaportIndex == 154);
    (model.IsGrupare() ? rbC : rbP)->setChecked(true);
    g->addWidget(rbP, 0, 0);
    g->addWidget(rbC, 0, 1);
    auto* owners = new QComboBox(p);
    owners->setObjectName("iblcProprietari");
    // Combo rows follow the model's vector one to one, because only the row index is written back.
    // Sorting or filtering the combo would select the wrong owner.
    for (const TListRow& r : model.owners) owners->addItem(QString::fromStdString(r.text));
    // Set before the change signal is connected below, so restoring the selection does not reload
    // the lots.
    owners->setCurrentIndex(model.ownerIndex);
    auto* lots = new QComboBox(p);
    lots->setObjectName("cbDistinctLot");
    // No index is set, so Qt makes the first lot current as soon as it is added to the empty
    // combo.
    for (const std::string& l : model.lots) lots->addItem(QString::fromStdString(l));
    g->addWidget(owners, 1, 0, 1, 2);
    g->addWidget(new QLabel("Selectie Lot", p), 2, 0);
    g->addWidget(lots, 2, 1);
    auto* levels = new QComboBox(p);
    levels->setObjectName("iblcCategorie");
    for (const TListRow& r : model.levels) levels->addItem(QString::fromStdString(r.text));
    levels->setCurrentIndex(model.levelIndex);
    auto* list = new QListWidget(p);
    list->setObjectName("rxClasificare");
    AddCheckAllMenu(list, "Selecteaza tot", "Deselecteaza tot");
    QToolButton* refresh = RefreshButton(p);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(levels, 1);
    levelRow->addWidget(refresh);
    g->addLayout(levelRow, 1, 2);
    g->addWidget(list, 2, 2, 3, 1);
    // The list must already have its object name and parent here, since FillClassifications finds
    // it by name.
    FillClassifications();
    // Owner with lot and level with classifications exclude each other, so one side is enabled at
    // a time. The pointers are captured by value because the lambda outlives Build.
    auto showPart = [owners, lots, levels, list, refresh](bool grupare) {
      owners->setEnabled(!grupare);
      lots->setEnabled(!grupare);
      levels->setEnabled(grupare);
      list->setEnabled(grupare);
      refresh->setEnabled(grupare);
    };
    // The radio buttons were set before the signal is connected, so the first state has to be
    // applied by hand.
    showPart(model.IsGrupare());
    // Listening to one button is enough: the two share a parent and exclude each other, so
    // choosing owners switches this one off and calls the handler with false.
    connect(rbC, &QRadioButton::toggled, this, [this, showPart](bool on) {
      model.SetGrupare(on);
      showPart(on);
    });
    // The lots depend on the owner. The model reloads them first, then the combo is rebuilt and
    // falls back to its first row.
    connect(owners, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, lots](int i) {
      model.SetOwner(i, ReadTransaction());
      lots->clear();
      for (const std::string& l : model.lots) lots->addItem(QString::fromStdString(l));
    });
    connect(levels, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
      model.SetLevel(i, ReadTransaction());
      FillClassifications();
    });
    // Selecting the same level again emits no change signal, so a reload of the current level
    // needs its own path to SetLevel.
    connect(refresh, &QToolButton::clicked, this, [this, levels] {
      model.SetLevel(levels->currentIndex(), ReadTransaction());
      FillClassifications();
    });
    auto* types = new QComboBox(p);
    types->setObjectName("rgTypeAnimal");
    for (const std::string& t : model.categoryItems) types->addItem(QString::fromStdString(t));
    types->setCurrentIndex(model.categoryIndex);
    // The combo exists even when hidden, so ToModel still finds it and reads back the index set
    // here.
    types->setVisible(model.categoryVisible);
    auto* typeLabel = new QLabel(" Selectati Tipul de animal ", p);
    typeLabel->setVisible(model.categoryVisible);
    g->addWidget(typeLabel, 3, 0);
    g->addWidget(types, 3, 1);
    auto* extras = new QWidget(p);
    auto* ev = new QGridLayout(extras);
    ev->setContentsMargins(0, 0, 0, 0);
    g->addWidget(extras, 4, 0, 1, 2);
    int n = 0;
    // Fills a grid two columns wide, with n as the running cell number: n = 3 lands in row 1,
    // column 1. The captured counter lets later groups start at a chosen row.
    auto add = [&](const char* aName, const char* aCaption) {
      auto* c = new QCheckBox(aCaption, extras);
      c->setObjectName(aName);
      c->setChecked(model.Checked(aName));
      ev->addWidget(c, n / 2, n % 2);
      ++n;
      return c;
    };
    if (model.ShowExcludeReforma()) add("ckIsExcludeReforma", "Exclude Animale REFORMA");
    if (model.ShowCurentEvents()) {
      add("ckIsInsamantari", "Insamantari");
      add("ckIsControlGestatie", "Control Gestatie");
      add("ckIsIntroducereMaternitate", "Introducere Maternitate");
      add("ckIsIntarcare", "Intarcare Vaca (lasat de la muls)");
      add("ckIsFatari", "Fatari");
      add("ckIsIntarcareVitel", "Intarcare Vitel");
      add("ckIsRapeluri", "Rapeluri");
      // The trailing 1 keeps this name apart from the ckIsShowOnlyInterval check box in
      // kCheckPanels; lookups by name need the two to differ.
      add("ckIsShowOnlyInterval1", "in intervalul selectat");
    }
    if (model.Kind() == TOptionsDialogKind::MultiEvent) {
      ev->addWidget(new QLabel("Include pe raport urmatoarele:", extras), 10, 0, 1, 2);
      // Cell 22 is row 11, column 0, directly below the label in row 10. The check boxes above
      // number at most nine and end in row 4, so nothing overlaps.
      n = 22;
      add("ckIsAF", "Anoestrus Fatare/Avort");
      add("ckIsCG", "Control Gestatie");
      add("ckIsRG", "Recontrol Gestatie");
      add("ckIsCGN", "Confirmate \"N\"");
    }
    if (model.Kind() == TOptionsDialogKind::Document && model.mRaportIndex == 153) {
      ev->addWidget(new QLabel("Selectie tip Intrare/Iesire", extras), 10, 0, 1, 2);
      // As above, cell 22 starts the boxes in row 11: the two main ones share that row, the entry
      // kinds fill row 12 and the exit kinds begin in row 13.
      n = 22;
      QCheckBox* in = add("ckIsIntrari", "Intrari");
      QCheckBox* out = add("ckIsIesiri", "Iesiri");
      // Elements of a braced list are evaluated left to right, so the boxes take their grid cells
      // in the order written.
      std::vector<QCheckBox*> ins = {add("ckIsNastere", "Nastere"), add("ckIsCumparare", "Cumparare")};
      std::vector<QCheckBox*> outs = {add("ckIsSacrificare", "Sacrificare"), add("ckIsVanzare", "Vanzare"),
                                      add("ckIsDeces", "Deces")};
      // The detail boxes follow their main box. Disabling one leaves its check mark as it was, and
      // ToModel reads that mark whether or not the box is enabled.
      auto rule = [in, out, ins, outs] {
        for (QCheckBox* c : ins) c->setEnabled(in->isChecked());
        for (QCheckBox* c : outs) c->setEnabled(out->isChecked());
      };
      // Applies the states loaded from the model, as clicked fires on user action and not on
      // setChecked.
      rule();
      connect(in, &QCheckBox::clicked, this, rule);
      connect(out, &QCheckBox::clicked, this, rule);
    }
    // The height depends on whether the event check boxes are present, so it is set here, and the
    // general height loop at the end skips this panel.
    p->setFixedHeight(model.ShowCurentEvents() ? TReportOptionsModel::PanelHeight("pProprietariGrupare") : 200);
  }
  if (visible("pCustomProprietari")) {
    QWidget* p = NewPanel("pCustomProprietari");
    auto* h = new QHBoxLayout(p);
    auto* c = new QComboBox(p);
    c->setObjectName("rgActive");
    // The row number is what reaches model.rgActive: 0 for all, 1 for active, 2 for inactive.
    c->addItems({"Toti", "Activi", "Inactivi"});
    h->addWidget(new QLabel("  Selectie Proprietari  ", p));
    h->addWidget(c);
  }
  // The first row of a panel creates it with a vertical layout, and later rows add to it. Blocks
  // further down rely on that layout type when they insert controls above the check boxes.
  for (const TCheckPanel& cp : kCheckPanels) {
    if (!visible(cp.panel)) continue;
    QWidget* p = Panel(cp.panel);
    if (!p) {
      p = NewPanel(cp.panel);
      new QVBoxLayout(p);
    }
    // The panel itself is already created at this point; only its check box is limited to report
    // 18. The conversion to std::string makes the test compare text instead of pointers.
    if (std::string(cp.panel) == "pAfectiuni" && model.mRaportIndex != 18) continue;
    Check(p, cp.name, cp.caption);
  }
  if (visible("pSelectieTaur")) {
    QWidget* p = Panel("pSelectieTaur");
    auto* combo = new QComboBox(p);
    combo->setObjectName("iblcTaur");
    combo->setEditable(true);
    // Typing may search the list but must not add rows, because a row index is used as an index
    // into model.bulls.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Captures by value because the check box handler below calls it long after Build has
    // returned.
    auto fill = [this, combo] {
      combo->clear();
      for (const auto& b : model.bulls) combo->addItem(QString::fromStdString(b.text));
      combo->setCurrentIndex(model.bullIndex);
    };
    fill();
    // Positions 0 and 1 put the label and the combo above the check box that the kCheckPanels loop
    // has already added.
    static_cast<QVBoxLayout*>(p->layout())->insertWidget(0, new QLabel("Selectie Taur", p));
    static_cast<QVBoxLayout*>(p->layout())->insertWidget(1, combo);
    if (auto* inactive = Control<QCheckBox>("ckShowTauriInactivi"))
      connect(inactive, &QCheckBox::clicked, this, [this, combo, fill](bool on) {
        // The selected bull is remembered by id, since its row can differ once the list is
        // reloaded. An index outside the list, such as -1 for no selection, gives id 0.
        const int current = combo->currentIndex() >= 0 && combo->currentIndex() < static_cast<int>(model.bulls.size())
                                ? model.bulls[static_cast<size_t>(combo->currentIndex())].id
                                : 0;
        model.LoadBulls(on, current, ReadTransaction());
        // Must follow LoadBulls, because it shows the new list and takes the selection from
        // model.bullIndex.
        fill();
      });
  }
  if (visible("pVerificareCS")) {
    QWidget* p = Panel("pVerificareCS");
    // The two names are also the model keys, so ToModel stores the texts without special handling.
    for (const char* name : {"edSexF", "edSexM"}) {
      auto* e = new QLineEdit(QString::fromStdString(model.Value(name)), p);
      e->setObjectName(name);
      p->layout()->addWidget(new QLabel(std::string(name) == "edSexF" ? "Identificare Sex F" : "Identificare Sex M", p));
      p->layout()->addWidget(e);
    }
  }
  if (visible("pDateInterval")) {
    QWidget* p = NewPanel("pDateInterval");
    auto* f = new QFormLayout(p);
    auto* b = new QDateEdit(ToQDate(model.dateBegin), p);
    b->setObjectName("dateBegin");
    b->setDisplayFormat("dd.MM.yyyy");
    b->setCalendarPopup(true);
    auto* e = new QDateEdit(ToQDate(model.dateEnd), p);
    e->setObjectName("dateEnd");
    e->setDisplayFormat("dd.MM.yyyy");
    e->setCalendarPopup(true);
    f->addRow(QString::fromStdString(model.dateBeginCaption), b);
    f->addRow("Data Sfarsit", e);
    // Hiding the editor also keeps it out of ToModel, which leaves model.dateEnd unchanged for a
    // hidden end date. The label is a separate widget and has to be hidden too.
    if (!model.dateEndVisible) {
      e->setVisible(false);
      f->labelForField(e)->setVisible(false);
    }
    if (model.mRaportIndex == 4 && model.Kind() == TOptionsDialogKind::Options) {
      // The end date only while "Arata doar ce se incadreaza in intervalul selectat" is checked.
      QLabel* caption = qobject_cast<QLabel*>(f->labelForField(e));
      // Without the check box the end date is disabled, just as when it is unchecked. Disabled is
      // not hidden, so ToModel still reads the date.
      auto rule = [this, e, caption] {
        auto* only = Control<QCheckBox>("ckIsShowOnlyInterval");
        const bool on = only && only->isChecked();
        e->setEnabled(on);
        if (caption) caption->setEnabled(on);
      };
      // The check box is made with its own panel, after this one.
      QMetaObject::invokeMethod(this, [this, rule] {
        // Runs from the event loop after Build has returned. The check box is there by then, as
        // the kCheckPanels loop creates it earlier in Build. With the dialog as context object,
        // the call is dropped if the dialog is destroyed first.
        rule();
        if (auto* only = Control<QCheckBox>("ckIsShowOnlyInterval")) connect(only, &QCheckBox::toggled, this, rule);
      }, Qt::QueuedConnection);
    }
    // One height for two rows and one for a single row; the height loop at the end leaves this
    // panel alone.
    p->setFixedHeight(model.dateEndVisible ? 60 : 36);
  }
  if (visible("pOrdonareRaport")) {
    QWidget* p = NewPanel("pOrdonareRaport");
    auto* h = new QHBoxLayout(p);
    auto* c = new QComboBox(p);
    c->setObjectName("cbOrdonareRaport");
    for (const std::string& s : model.sortItems) c->addItem(QString::fromStdString(s));
    c->setCurrentIndex(model.sortIndex);
    h->addWidget(new QLabel("Ordoneaza raportul dupa", p));
    h->addWidget(c, 1);
  }
  // Adds a numeric field to a panel, creating the panel or its layout only if missing, so a caller
  // can put its own label or combo in first. The spin box is returned so that the caller can hide
  // or disable it.
  auto spinPanel = [&](const char* aPanel, const char* aName, const char* aCaption) {
    QWidget* p = Panel(aPanel) ? Panel(aPanel) : NewPanel(aPanel);
    if (!p->layout()) new QHBoxLayout(p);
    auto* s = new QSpinBox(p);
    s->setObjectName(aName);
    // The range has to be set before the value: a new QSpinBox covers 0 to 99 and would turn a
    // stored 283 into 99.
    s->setRange(-1000000, 1000000);
    // Text that is empty or not a number becomes 0.
    s->setValue(QString::fromStdString(model.Value(aName)).toInt());
    if (aCaption) p->layout()->addWidget(new QLabel(aCaption, p));
    p->layout()->addWidget(s);
    return s;
  };
  if (visible("pNumarMonte")) spinPanel("pNumarMonte", "edNrMonte", "Numar de Monte mai mare sau egal cu");
  if (visible("pAgeInDays")) {
    QWidget* p = NewPanel("pAgeInDays");
    auto* h = new QHBoxLayout(p);
    auto* c = new QComboBox(p);
    c->setObjectName("cbSignAge");
    c->addItems({"", ">", "<", "="});
    c->setCurrentIndex(model.signAgeIndex);
    h->addWidget(new QLabel("Cu varsta in zile dupa cum urmeaza", p));
    h->addWidget(c);
    QSpinBox* s = spinPanel("pAgeInDays", "edAgeInDays", nullptr);
    // Row 0 is the empty sign, meaning no age condition, so the number of days can be edited only
    // from row 1 on. The handler below keeps this up to date.
    s->setEnabled(model.signAgeIndex > 0);
    connect(c, qOverload<int>(&QComboBox::currentIndexChanged), s, [s](int i) { s->setEnabled(i > 0); });
  }
  if (visible("pNumarZile")) {
    QWidget* p = NewPanel("pNumarZile");
    new QHBoxLayout(p);
    p->layout()->addWidget(new QLabel(QString::fromStdString(model.lInfoNumarZile), p));
    // Both fields are always created and the model decides which one shows. ToModel reads the
    // hidden one as well, which returns the value it was loaded with.
    spinPanel("pNumarZile", "edNumarZile", nullptr)->setVisible(model.edNumarZileVisible);
    spinPanel("pNumarZile", "edNumarZileFatare", nullptr)->setVisible(model.edNumarZileFatareVisible);
  }
  if (visible("pOperatoriAutorizati")) {
    QWidget* p = NewPanel("pOperatoriAutorizati");
    auto* h = new QHBoxLayout(p);
    auto* c = new QComboBox(p);
    c->setObjectName("iblcOperatoriAutorizati");
    for (const TListRow& r : model.operators) c->addItem(QString::fromStdString(r.text));
    c->setCurrentIndex(model.operatorIndex);
    h->addWidget(new QLabel("Operator Autorizat", p));
    h->addWidget(c, 1);
  }
  if (visible("pAfectiuni")) {
    // The kCheckPanels loop has normally made this panel already, for report 18 with a check box
    // in it. That is why the filter row and the combo are inserted at positions 0 and 1 instead of
    // being appended.
    QWidget* p = Panel("pAfectiuni") ? Panel("pAfectiuni") : NewPanel("pAfectiuni");
    if (!p->layout()) new QVBoxLayout(p);
    auto* row = new QHBoxLayout;
    auto* info = new QLabel(model.mRaportIndex == 18 ? "Filtrare Medicamente" : "Filtrare Afectiuni", p);
    info->setObjectName("lInfo");
    auto* filter = new QLineEdit(p);
    filter->setObjectName("edFiltrare");
    auto* go = new QPushButton("Filtrare", p);
    go->setObjectName("btnFiltrare");
    auto* combo = new QComboBox(p);
    combo->setObjectName("iblcAfectiuni");
    auto fill = [this, combo] {
      combo->clear();
      for (const TListRow& r : model.afflictions) combo->addItem(QString::fromStdString(r.text));
      combo->setCurrentIndex(model.afflictionIndex);
    };
    fill();
    // The filter applies on the button, not while typing. The model replaces its list and index,
    // and fill then shows both.
    connect(go, &QPushButton::clicked, this, [this, filter, fill] {
      model.FilterAfflictions(filter->text().toStdString(), ReadTransaction());
      fill();
    });
    row->addWidget(info);
    row->addWidget(filter, 1);
    row->addWidget(go);
    static_cast<QVBoxLayout*>(p->layout())->insertLayout(0, row);
    static_cast<QVBoxLayout*>(p->layout())->insertWidget(1, combo);
  }
  if (visible("pIndicatoriReproductie")) {
    QWidget* p = NewPanel("pIndicatoriReproductie");
    auto* g = new QGridLayout(p);
    static const char* const rows[] = {"1 - IA Total",          "2 - IA prima data",     "3 - femele diag gest",
                                       "4 - pierderi gestatie", "5 - dc avorturi",       "6 - nr femele fatate",
                                       "7 - produsii vii",      "8 - produsi neviabili", "9 - fatati morti"};
    g->addWidget(new QLabel("Vaci", p), 0, 1);
    g->addWidget(new QLabel("Vitele", p), 0, 2);
    // Nine indicators with one column for cows and one for heifers. The count must match the
    // captions above and the loop in ToModel.
    for (int i = 0; i < 9; ++i) {
      g->addWidget(new QLabel(rows[i], p), i + 1, 0);
      for (int c = 0; c < 2; ++c) {
        auto* s = new QSpinBox(p);
        s->setRange(-1000000, 1000000);
        // Names are numbered from 1, giving edVaci1 to edVaci9 and edVitele1 to edVitele9. ToModel
        // composes the same names and stores number i + 1 at array index i.
        s->setObjectName(QString("%1%2").arg(c == 0 ? "edVaci" : "edVitele").arg(i + 1));
        g->addWidget(s, i + 1, c + 1);
      }
    }
  }
  if (visible("pRaportDetailsOptions")) {
    QWidget* p = NewPanel("pRaportDetailsOptions");
    auto* v = new QVBoxLayout(p);
    v->addWidget(new QLabel("Arata detalii pe raport despre", p));
    auto* e = new QLineEdit(QString::fromStdString(model.Value("edRaportKeywords")), p);
    e->setObjectName("edRaportKeywords");
    e->setPlaceholderText("Completati texte si/sau cuvinte cheie");
    e->setToolTip("Completati texte si/sau cuvinte cheie");
    v->addWidget(e);
    // The tokens by group: owner, operator (some reports) and one line per classification level in use.
    struct TGroup {
      // The caption is shown with a colon appended; the name becomes the object name of the
      // caption label.
      std::string caption, name;
      std::vector<std::string> tokens;
    };
    std::vector<TGroup> groups = {{"Proprietar", "lProprietar", {"P_NUME", "P_COD", "P_TELEFON"}}};
    // Operator tokens are offered in the multi-event dialog and for reports 37 to 39.
    const bool ops = model.Kind() == TOptionsDialogKind::MultiEvent || (model.mRaportIndex >= 37 && model.mRaportIndex <= 39);
    if (ops) groups.push_back({"Operator", "lOperator", {"O_NUME", "O_PRENUME", "O_TELEFON"}});
    // At most three levels are offered, numbered from 1: the level at index 0 gets the label name
    // lClasificare1 and the token 1_DENUMIRE.
    for (size_t l = 0; l < model.levels.size() && l < 3; ++l)
      groups.push_back({FormatMsg("Clasificare %D -> %S", {std::to_string(l + 1), model.levels[l].text}),
                        "lClasificare" + std::to_string(l + 1), {std::to_string(l + 1) + "_DENUMIRE"}});
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    // Two groups share a grid row, so group 3 goes to row 1, column 1.
    for (size_t i = 0; i < groups.size(); ++i) {
      auto* row = new QHBoxLayout;
      row->setSpacing(8);
      auto* caption = new QLabel(QString::fromStdString(groups[i].caption + ":"), p);
      caption->setObjectName(QString::fromStdString(groups[i].name));
      QFont bold = caption->font();
      bold.setBold(true);
      caption->setFont(bold);
      row->addWidget(caption);
      // Each label gets the line edit e, so a double click on any token extends that one field.
      for (const std::string& t : groups[i].tokens) row->addWidget(new TTokenLabel(QString::fromStdString(t), e, p));
      row->addStretch();
      grid->addLayout(row, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    v->addLayout(grid);
  }
  // Panels are shown in the order of the model.
  for (size_t i = 0; i < panels.size(); ++i)
    if (QWidget* p = Panel(panels[i])) fLayout->insertWidget(static_cast<int>(i), p);
  // Created after the panels are sorted, so the button row stays at the bottom. It is not in
  // fPanels and therefore gets its height separately below.
  auto* pView = new QWidget(this);
  pView->setObjectName("pViewRaport");
  auto* h = new QHBoxLayout(pView);
  imgbtnViewRaport = new QPushButton("Vizualizeaza Raport", pView);
  imgbtnViewRaport->setObjectName("imgbtnViewRaport");
  h->addStretch();
  h->addWidget(imgbtnViewRaport);
  fLayout->addWidget(pView);
  connect(imgbtnViewRaport, &QPushButton::clicked, this, [this] { ViewRaport(); });
  for (auto& [name, panel] : fPanels) {
    if (QLayout* l = panel->layout()) {
      l->setContentsMargins(6, 1, 6, 1);
      l->setSpacing(1);
    }
    // These two had their heights set above according to their content; the rest take the model's
    // fixed height.
    if (name != "pProprietariGrupare" && name != "pDateInterval")
      panel->setFixedHeight(TReportOptionsModel::PanelHeight(name));
  }
  pView->setFixedHeight(TReportOptionsModel::PanelHeight("pViewRaport"));
  // The height is the model's figure and not the layout's own size hint, so the panel heights used
  // here have to agree with what the model counts.
  setFixedSize(560, model.ClientHeight());
}

// Copies every control that exists into the model. Control gives null for a name that is absent or
// of another type, so values without a control stay as they were. It can run repeatedly, and does:
// once in ViewRaport and again in FillRaportSettings.
void TfrmSelectieOptiuniRaport::ToModel() {
  for (const TKeyedControl& c : model.Controls()) {
    // Check boxes are stored as the texts 1 and 0, since keyed values are strings.
    if (auto* ck = Control<QCheckBox>(c.name)) model.SetValue(c.name, ck->isChecked() ? "1" : "0");
    if (auto* sp = Control<QSpinBox>(c.name)) model.SetValue(c.name, std::to_string(sp->value()));
    if (auto* ed = Control<QLineEdit>(c.name)) model.SetValue(c.name, ed->text().toStdString());
  }
  if (auto* rb = Control<QRadioButton>("rbCategorii")) model.SetGrupare(rb->isChecked());
  // The indexes are copied as they are, so an empty combo hands -1 to the model.
  if (auto* c = Control<QComboBox>("iblcProprietari")) model.ownerIndex = c->currentIndex();
  if (auto* c = Control<QComboBox>("cbDistinctLot")) model.lotIndex = c->currentIndex();
  if (auto* c = Control<QComboBox>("rgTypeAnimal")) model.categoryIndex = c->currentIndex();
  if (auto* c = Control<QComboBox>("cbOrdonareRaport")) model.sortIndex = c->currentIndex();
  if (auto* c = Control<QComboBox>("cbSignAge")) model.signAgeIndex = c->currentIndex();
  if (auto* c = Control<QComboBox>("rgActive")) model.rgActive = c->currentIndex();
  if (auto* c = Control<QComboBox>("iblcOperatoriAutorizati")) model.operatorIndex = c->currentIndex();
  if (auto* c = Control<QComboBox>("iblcAfectiuni")) model.afflictionIndex = c->currentIndex();
  if (auto* c = Control<QComboBox>("iblcTaur")) model.bullIndex = c->currentIndex();
  // Bounded by both the list and the vector, so neither is read past its end if their lengths
  // differ.
  if (auto* l = Control<QListWidget>("rxClasificare"))
    for (int i = 0; i < l->count() && i < static_cast<int>(model.checked.size()); ++i)
      model.checked[static_cast<size_t>(i)] = l->item(i)->checkState() == Qt::Checked;
  if (auto* d = Control<QDateEdit>("dateBegin")) model.dateBegin = FromQDate(d->date(), model.dateBegin);
  // isVisibleTo asks whether the editor would show inside the dialog, not whether it is on screen
  // now. With isVisible the end date would be lost when FillRaportSettings runs after the dialog
  // has closed.
  if (auto* d = Control<QDateEdit>("dateEnd"))
    if (d->isVisibleTo(this)) model.dateEnd = FromQDate(d->date(), model.dateEnd);
  for (int i = 0; i < 9; ++i) {
    if (auto* s = Control<QSpinBox>("edVaci" + std::to_string(i + 1))) model.vaci[i] = s->value();
    if (auto* s = Control<QSpinBox>("edVitele" + std::to_string(i + 1))) model.vitele[i] = s->value();
  }
}

// Saving is a convenience for next time: without a connection it is skipped, and a failed save is
// reported but the dialog is still accepted, so the report can go ahead with the choices in the
// model.
void TfrmSelectieOptiuniRaport::ViewRaport() {
  ToModel();
  TdmMain* d = ReportEnvironment().data();
  std::string error;
  if (d && d->IsConnectedOk) {
    // A separate transaction that lives only for this block, apart from the one used for reading
    // lists.
    TIB_Transaction write(&d->dbSource());
    if (!model.SaveOptions(&write, &error)) ShowErrorMessage(error);
  }
  QSettings s = Placement();
  // The position is written only on this path, so cancelling the dialog leaves the stored one
  // unchanged.
  s.setValue(QString::fromStdString(fSection) + "/pos", pos());
  accept();
}

// Reads the controls again first, so the record reflects what the dialog holds even if ViewRaport
// was not run.
void TfrmSelectieOptiuniRaport::FillRaportSettings(TRaportBovarisRecord& aRecord) {
  ToModel();
  model.FillRaportSettings(aRecord);
}

// ---- Additional options ----------------------------------------------------------------------

TfrmSelectieAditionalOptions::TfrmSelectieAditionalOptions(QWidget* aParent) : QDialog(aParent) {
  setObjectName("TfrmSelectieAditionalOptions");
  setWindowTitle("Selectie Optiuni");
  fLayout = new QVBoxLayout(this);
  fLayout->setContentsMargins(4, 4, 4, 4);
}

QWidget* TfrmSelectieAditionalOptions::Panel(const std::string& aName) const {
  const auto it = fPanels.find(aName);
  return it == fPanels.end() ? nullptr : it->second;
}

// Walks the visible panels in model order and appends each one, so no sorting is needed
// afterwards. A panel name without a branch below would show as an empty group box.
void TfrmSelectieAditionalOptions::Setup(int aRaportIndex) {
  model.Setup(aRaportIndex, ReadTransaction());
  // Each panel gets a vertical layout, which the static_casts in the branches below depend on.
  auto panel = [&](const std::string& aName) {
    auto* p = new QGroupBox(this);
    p->setObjectName(QString::fromStdString(aName));
    new QVBoxLayout(p);
    fPanels[aName] = p;
    fLayout->addWidget(p);
    return p;
  };
  // The name is again both the object name and the model key that ToModel uses to read the box
  // back.
  auto check = [&](QWidget* p, const char* aName, const char* aCaption) {
    auto* c = new QCheckBox(aCaption, p);
    c->setObjectName(aName);
    c->setChecked(model.Checked(aName));
    p->layout()->addWidget(c);
  };
  for (const std::string& name : model.VisiblePanels()) {
    QWidget* p = panel(name);
    if (name == "pCertificatOrigine") {
      auto* row = new QHBoxLayout;
      auto* e = new QLineEdit(QString::fromStdString(model.Value("edPrefix")), p);
      e->setObjectName("edPrefix");
      row->addWidget(new QLabel("Prefix ", p));
      row->addWidget(e);
      static_cast<QVBoxLayout*>(p->layout())->addLayout(row);
      check(p, "ckShowCodTaur", "Printeaza Cod Taur in loc de Cod Animal");
      check(p, "ckShowAlsoCodTaur", "Printeaza si Cod Taur si Cod Animal");
    } else if (name == "pShowOnlyOne") {
      check(p, "ckShowOnlyOne", "Arata doar un singur exemplar");
    } else if (name == "pShowTauriInactivi") {
      check(p, "ckShowTauriInactivi", "Arata si taurii inactivi");
    } else if (name == "pShowDetaliiLactatie") {
      check(p, "ckShowOnlyLactatiaDeschisa", "Arata numai lactatia in urmarire");
      check(p, "ckShowLactatieDetails", "Arata detaliile controalelor");
    } else if (name == "pShowOtherInfo") {
      check(p, "ckShowOtherInfo", "Arata \"Alte Informatii\" pe raport");
    } else if (name == "pDateInterval") {
      auto* f = new QFormLayout;
      auto* b = new QDateEdit(ToQDate(model.dateBegin), p);
      b->setObjectName("dateBegin");
      b->setDisplayFormat("dd.MM.yyyy");
      auto* e = new QDateEdit(ToQDate(model.dateEnd), p);
      e->setObjectName("dateEnd");
      e->setDisplayFormat("dd.MM.yyyy");
      f->addRow("Data Inceput", b);
      f->addRow("Data Sfarsit", e);
      static_cast<QVBoxLayout*>(p->layout())->addLayout(f);
      // As in the other dialog, a hidden end date is skipped by ToModel and keeps its model value.
      if (!model.dateEndVisible) {
        e->setVisible(false);
        f->labelForField(e)->setVisible(false);
      }
    }
  }
  auto* view = new QPushButton("Vizualizeaza Raport", this);
  view->setObjectName("imgbtnViewRaport");
  fLayout->addWidget(view);
  connect(view, &QPushButton::clicked, this, [this] { ViewRaport(); });
  setFixedSize(420, model.ClientHeight());
}

// Looks each model key up among the child widgets; keys without a check box or line edit keep
// their value.
void TfrmSelectieAditionalOptions::ToModel() {
  for (const TKeyedControl& c : model.Controls()) {
    if (auto* ck = findChild<QCheckBox*>(QString::fromStdString(c.name))) model.SetValue(c.name, ck->isChecked() ? "1" : "0");
    if (auto* ed = findChild<QLineEdit*>(QString::fromStdString(c.name))) model.SetValue(c.name, ed->text().toStdString());
  }
  if (auto* d = findChild<QDateEdit*>("dateBegin")) model.dateBegin = FromQDate(d->date(), model.dateBegin);
  // Tests visibility relative to the dialog, so the date is still read once the dialog is closed.
  if (auto* d = findChild<QDateEdit*>("dateEnd"))
    if (d->isVisibleTo(this)) model.dateEnd = FromQDate(d->date(), model.dateEnd);
}

// A failed save shows its message and the dialog is accepted anyway. Unlike the main options
// dialog, this one stores no window position.
void TfrmSelectieAditionalOptions::ViewRaport() {
  ToModel();
  TdmMain* d = ReportEnvironment().data();
  std::string error;
  if (d && d->IsConnectedOk) {
    TIB_Transaction write(&d->dbSource());
    if (!model.SaveOptions(&write, &error)) ShowErrorMessage(error);
  }
  accept();
}

void TfrmSelectieAditionalOptions::FillRaportSettings(TRaportBovarisRecord& aRecord) {
  ToModel();
  model.FillRaportSettings(aRecord);
}

// Three of the kinds share one class and differ in the model kind passed to it. The dialog comes
// without a Qt parent, so the returned pointer is its sole owner, and Setup still has to be called
// before it has any panels.
std::unique_ptr<IReportOptionDialog> NewReportOptionDialog(TOptionDialogKind aKind) {
  switch (aKind) {
    case TOptionDialogKind::Options: return std::make_unique<TfrmSelectieOptiuniRaport>(TOptionsDialogKind::Options);
    case TOptionDialogKind::MultiEvent:
      return std::make_unique<TfrmSelectieOptiuniRaport>(TOptionsDialogKind::MultiEvent);
    case TOptionDialogKind::Document: return std::make_unique<TfrmSelectieOptiuniRaport>(TOptionsDialogKind::Document);
    case TOptionDialogKind::AditionalOptions: return std::make_unique<TfrmSelectieAditionalOptions>();
  }
  // Reached only with a value that is none of the listed enumerators.
  return nullptr;
}

// ---- Top lactations selection ------------------------------------------------------------------

TfrmSelectieRaportTopLactatii::TfrmSelectieRaportTopLactatii(QWidget* aParent) : QDialog(aParent) {
  // Creates and connects all controls but leaves the owner, level and classification lists empty.
  // Because the signals are connected here, filling the lists in Setup already triggers the
  // handlers.
  setObjectName("TfrmSelectieRaportTopLactatii");
  setWindowTitle("Selectie Criterii Raport Top Lactatii");
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel("Va rugam sa selectati criteriile de comparatie ale lactatiilor:", this));
  auto* g1 = new QGroupBox("   Numarul Lactatiei", this);
  auto* l1 = new QHBoxLayout(g1);
  rgLactatieNumber = new QComboBox(g1);
  rgLactatieNumber->setObjectName("rgLactatieNumber");
  // Row 1 means a particular lactation; the number field is shown for that row only.
  rgLactatieNumber->addItems({"Oricare Lactatie (nu conteaza numarul)", "O anumita lactatie"});
  edNrLactatie = new QSpinBox(g1);
  edNrLactatie->setObjectName("edNrLactatie");
  // The range also limits what Setup loads: a stored value of 15 would show as 10.
  edNrLactatie->setRange(1, 10);
  l1->addWidget(rgLactatieNumber, 1);
  l1->addWidget(edNrLactatie);
  v->addWidget(g1);
  auto* g2 = new QGroupBox("   Ziua Lactatiei", this);
  auto* l2 = new QHBoxLayout(g2);
  edZiuaLactatiei = new QSpinBox(g2);
  edZiuaLactatiei->setObjectName("edZiuaLactatiei");
  edZiuaLactatiei->setRange(5, 500);
  ckExcludeInactive = new QCheckBox("Exclude Animalele Inactive", g2);
  ckExcludeInactive->setObjectName("ckExcludeInactive");
  l2->addWidget(edZiuaLactatiei);
  l2->addWidget(ckExcludeInactive, 1);
  v->addWidget(g2);
  auto* g3 = new QGroupBox("   Proprietari", this);
  auto* l3 = new QGridLayout(g3);
  rbProprietari = new QRadioButton("Proprietari", g3);
  rbProprietari->setObjectName("rbProprietari");
  rbCategorii = new QRadioButton("Grupare", g3);
  rbCategorii->setObjectName("rbCategorii");
  iblcProprietari = new QComboBox(g3);
  iblcProprietari->setObjectName("iblcProprietari");
  iblcCategorie = new QComboBox(g3);
  iblcCategorie->setObjectName("iblcCategorie");
  rxClasificare = new QListWidget(g3);
  rxClasificare->setObjectName("rxClasificare");
  AddCheckAllMenu(rxClasificare, "Selectare Tot", "Deselectare");
  imgRefresh = RefreshButton(g3);
  auto* levelRow = new QHBoxLayout;
  levelRow->addWidget(iblcCategorie, 1);
  levelRow->addWidget(imgRefresh);
  l3->addWidget(rbProprietari, 0, 0);
  l3->addWidget(rbCategorii, 0, 1);
  l3->addWidget(iblcProprietari, 1, 0);
  l3->addLayout(levelRow, 1, 1);
  l3->addWidget(rxClasificare, 2, 1);
  v->addWidget(g3);
  auto* g4 = new QGroupBox("   Rezultat", this);
  auto* l4 = new QGridLayout(g4);
  rgFilterResult = new QComboBox(g4);
  rgFilterResult->setObjectName("rgFilterResult");
  rgFilterResult->addItems({"Toate", "Doar primele"});
  edTopLines = new QSpinBox(g4);
  edTopLines->setObjectName("edTopLines");
  edTopLines->setRange(1, 500);
  auto* linii = new QLabel("linii", g4);
  linii->setObjectName("lLinii");
  cbOrderBy = new QComboBox(g4);
  cbOrderBy->setObjectName("cbOrderBy");
  // The row index is passed on as model.cbOrderBy. It is not among the stored settings, so each
  // new dialog starts with the first ordering.
  for (const std::string& s : TTopLactatiiModel::OrderItems()) cbOrderBy->addItem(QString::fromStdString(s));
  l4->addWidget(rgFilterResult, 0, 0);
  l4->addWidget(edTopLines, 0, 1);
  l4->addWidget(linii, 0, 2);
  l4->addWidget(new QLabel("Ordonare dupa:", g4), 1, 0);
  l4->addWidget(cbOrderBy, 1, 1, 1, 2);
  v->addWidget(g4);
  gpMain = new QProgressBar(this);
  gpMain->setObjectName("gpMain");
  v->addWidget(gpMain);
  auto* h = new QHBoxLayout;
  btnAbandon = new QPushButton("Abandon", this);
  btnCalculeaza = new QPushButton("Calculeaza si Afiseaza Raportul", this);
  btnCalculeaza->setObjectName("btnCalculeaza");
  h->addStretch();
  h->addWidget(btnAbandon);
  h->addWidget(btnCalculeaza);
  v->addLayout(h);
  // reject ends in done, so leaving with this button also stores the settings.
  connect(btnAbandon, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnCalculeaza, &QPushButton::clicked, this, [this] { Calculeaza(); });
  connect(rgLactatieNumber, qOverload<int>(&QComboBox::currentIndexChanged), edNrLactatie,
          [this](int i) { edNrLactatie->setVisible(i == 1); });
  // The line count and its unit label make sense only for row 1, so they appear and vanish
  // together.
  connect(rgFilterResult, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, linii](int i) {
    edTopLines->setVisible(i == 1);
    linii->setVisible(i == 1);
  });
  // Follows the grouping button alone; choosing owners switches that button off and brings false
  // here.
  auto part = [this](bool grupare) {
    iblcProprietari->setEnabled(!grupare);
    iblcCategorie->setEnabled(grupare);
    rxClasificare->setEnabled(grupare);
    imgRefresh->setEnabled(grupare);
  };
  connect(rbCategorii, &QRadioButton::toggled, this, part);
  // Reads the classifications of level i and shows them all unchecked, so a refresh or a change of
  // level discards the marks. Setup must therefore restore stored marks after the level is
  // selected.
  auto reload = [this](int i) {
    model.lists.SetLevel(i, ReadTransaction());
    rxClasificare->clear();
    for (const TListRow& r : model.lists.classifications) {
      auto* item = new QListWidgetItem(QString::fromStdString(r.text), rxClasificare);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  };
  connect(iblcCategorie, qOverload<int>(&QComboBox::currentIndexChanged), this, reload);
  // Needed for reloading the current level, which causes no index change.
  connect(imgRefresh, &QToolButton::clicked, this, [this, reload] { reload(iblcCategorie->currentIndex()); });
  resize(560, 560);
}

// The order matters: stored values are read, the model loads its lists, the level is selected,
// which fills the classifications, and only then are the check marks put back.
void TfrmSelectieRaportTopLactatii::Setup() {
  QSettings s = Placement();
  // The instance name is part of the group, so instances with different names keep separate
  // settings.
  s.beginGroup(QString::fromStdString(CurrentOptions()->instance + "/SelectieRaportTopLactatii"));
  model.rgLactatieNumber = s.value("rgLactatieNumber", 0).toInt();
  model.edNrLactatie = s.value("edNrLactatie", 1).toInt();
  model.edZiuaLactatiei = s.value("edZiuaLactatiei", 100).toInt();
  model.ckExcludeInactive = s.value("ckExcludeInactive", true).toBool();
  model.rgFilterResult = s.value("rgFilterResult", 0).toInt();
  model.edTopLines = s.value("edTopLines", 100).toInt();
  const bool grupare = s.value("rbCategorii", false).toBool();
  // The level is stored by id, which still finds it if the order of levels changes; -1 stands for
  // none.
  const int level = s.value("lFakeIDMaster", -1).toInt();
  const std::string checked = s.value("lFakeChecked", "").toString().toStdString();
  s.endGroup();
  model.Setup(ReadTransaction());
  model.lists.SetGrupare(grupare);
  rgLactatieNumber->setCurrentIndex(model.rgLactatieNumber);
  edNrLactatie->setValue(model.edNrLactatie);
  // Set explicitly because selecting the row that is already current, such as row 0 here, emits no
  // signal for the handler to act on.
  edNrLactatie->setVisible(model.rgLactatieNumber == 1);
  edZiuaLactatiei->setValue(model.edZiuaLactatiei);
  ckExcludeInactive->setChecked(model.ckExcludeInactive);
  rgFilterResult->setCurrentIndex(model.rgFilterResult);
  edTopLines->setValue(model.edTopLines);
  edTopLines->setVisible(model.rgFilterResult == 1);
  if (auto* linii = findChild<QLabel*>("lLinii")) linii->setVisible(model.rgFilterResult == 1);
  for (const TListRow& r : model.lists.owners) iblcProprietari->addItem(QString::fromStdString(r.text));
  iblcProprietari->setCurrentIndex(model.lists.ownerIndex);
  // Adding the first level makes it current and so runs reload for row 0; the classification list
  // is filled from then on.
  for (const TListRow& r : model.lists.levels) iblcCategorie->addItem(QString::fromStdString(r.text));
  // Selecting a stored level other than the first runs reload again. If no id matches, the first
  // level stays selected.
  for (size_t l = 0; l < model.lists.levels.size(); ++l)
    if (model.lists.levels[l].id == level) iblcCategorie->setCurrentIndex(static_cast<int>(l));
  // Sized from the list as it stands after the level was chosen, one mark per row. The stored text
  // refers to row positions, which is why the list has to be complete before this.
  std::vector<bool> marks(static_cast<size_t>(rxClasificare->count()), false);
  SetCheckedIndexesText(marks, checked);
  for (int i = 0; i < rxClasificare->count(); ++i)
    rxClasificare->item(i)->setCheckState(marks[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  (grupare ? rbCategorii : rbProprietari)->setChecked(true);
  // Repeated by hand since the grouping button emits no toggle when it was off and stays off.
  iblcProprietari->setEnabled(!grupare);
  iblcCategorie->setEnabled(grupare);
  rxClasificare->setEnabled(grupare);
  imgRefresh->setEnabled(grupare);
}

// Overwrites the model with the current controls; both the calculation and the saving of settings
// start here.
void TfrmSelectieRaportTopLactatii::ToModel() {
  model.rgLactatieNumber = rgLactatieNumber->currentIndex();
  model.edNrLactatie = edNrLactatie->value();
  model.edZiuaLactatiei = edZiuaLactatiei->value();
  model.ckExcludeInactive = ckExcludeInactive->isChecked();
  model.rgFilterResult = rgFilterResult->currentIndex();
  model.edTopLines = edTopLines->value();
  model.cbOrderBy = cbOrderBy->currentIndex();
  model.lists.SetGrupare(rbCategorii->isChecked());
  model.lists.ownerIndex = iblcProprietari->currentIndex();
  model.lists.levelIndex = iblcCategorie->currentIndex();
  // Resized to the list before the loop writes by index, so marks left from another level cannot
  // remain.
  model.lists.checked.assign(static_cast<size_t>(rxClasificare->count()), false);
  for (int i = 0; i < rxClasificare->count(); ++i)
    model.lists.checked[static_cast<size_t>(i)] = rxClasificare->item(i)->checkState() == Qt::Checked;
}

// The dialog is not closed, so the criteria can be changed and the report run again.
void TfrmSelectieRaportTopLactatii::Calculeaza() {
  ToModel();
  TRaportCustomData data;
  try {
    gpMain->setValue(0);
    data = model.Compute([this](int aPosition, int aCount) {
      // The maximum is kept at 1 or more, because QProgressBar with a range of 0 to 0 shows a busy
      // animation instead of progress.
      gpMain->setMaximum(std::max(1, aCount));
      gpMain->setValue(aPosition);
      // Compute runs on this thread, so the bar and the window repaint only if events are handled
      // in between.
      QApplication::processEvents();
    });
  } catch (const std::exception& e) {
    // No report is started after an error, and the dialog stays open with its settings.
    ShowErrorMessage(e.what());
    return;
  }
  // Without a registered starter the computed data is simply dropped.
  if (IReportStarter* s = ReportStarter()) s->StartReport(97, data);
}

// Reads the controls first, so settings are stored even if nothing was calculated. The group and
// the keys must match those in Setup, or the values will not be found again.
void TfrmSelectieRaportTopLactatii::SavePlacement() {
  ToModel();
  QSettings s = Placement();
  s.beginGroup(QString::fromStdString(CurrentOptions()->instance + "/SelectieRaportTopLactatii"));
  s.setValue("rgLactatieNumber", model.rgLactatieNumber);
  s.setValue("edNrLactatie", model.edNrLactatie);
  s.setValue("edZiuaLactatiei", model.edZiuaLactatiei);
  s.setValue("ckExcludeInactive", model.ckExcludeInactive);
  s.setValue("rgFilterResult", model.rgFilterResult);
  s.setValue("edTopLines", model.edTopLines);
  s.setValue("rbCategorii", rbCategorii->isChecked());
  // The index is checked before use, since it is -1 when the level combo is empty; -1 is then
  // stored in place of an id.
  s.setValue("lFakeIDMaster", model.lists.levelIndex >= 0 ? model.lists.levels[model.lists.levelIndex].id : -1);
  // Writes the marks as text for Setup to read back through SetCheckedIndexesText.
  s.setValue("lFakeChecked", QString::fromStdString(CheckedIndexesText(model.lists.checked)));
  s.endGroup();
}

// For a visible dialog the base class goes on to reject and so to done, which saves once more; the
// second write stores the same values.
void TfrmSelectieRaportTopLactatii::closeEvent(QCloseEvent* aEvent) {
  SavePlacement();
  QDialog::closeEvent(aEvent);
}

// Covers the ways out that send no close event, such as the Abandon button. Saving comes before
// the base class call, while the dialog is still open.
void TfrmSelectieRaportTopLactatii::done(int aResult) {
  SavePlacement();
  QDialog::done(aResult);
}

}  // namespace bovaris
