/*
 * Lets the user view, change and save the program's options in a tabbed dialog. BuildPages makes
 * one widget per option definition, plus some hand-built ones, and registers them by tag or name.
 * FormShow copies the options store into those widgets and ControlsToStore copies them back, so
 * edits stay in the window until a command saves them. Handlers reach widgets through the name
 * lookup, and the host object supplies the connection, FTP tester and recalculation. State colours
 * and the two message fonts have no editable field: they live in fColours and on the preview
 * labels until saving.
 */
#include "desktop/shell/options/options_window.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <set>

#include "core/database/firebird_db_conn.h"
#include "core/database/ib_obj_components.h"
#include "desktop/shell/options/options_binder.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Goes through QString because trimmed() strips spaces, tabs and line breaks at both ends;
// whitespace inside the text stays.
std::string TrimText(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

// Options named here are laid out in the FTP group box instead of directly on their page. The
// match is on the exact control name, so a new FTP option must be added here too.
const std::set<std::string> kFtpControls{"edBackupFTPServer", "edBackupFTPPort", "cbBackupFTPSecurizare",
                                         "edBackupFTPUser",   "edBackupFTPPass", "edBackupFTPLocatie"};

// Red sits in the low byte and blue in the third: 0x0000FF is pure red, 0xFF0000 pure blue. Bits
// above the third byte are ignored.
QColor ColourOf(std::uint32_t aBGR) {
  return QColor(static_cast<int>(aBGR & 0xFF), static_cast<int>((aBGR >> 8) & 0xFF),
                static_cast<int>((aBGR >> 16) & 0xFF));
}

// Inverse of ColourOf for the three colour bytes. Red 255, green 128, blue 0 gives 255 + 128 * 256
// = 33023, which is 0x0080FF. Any alpha is lost.
std::uint32_t BGROf(const QColor& aColour) {
  return static_cast<std::uint32_t>(aColour.red()) | (static_cast<std::uint32_t>(aColour.green()) << 8) |
         (static_cast<std::uint32_t>(aColour.blue()) << 16);
}

// The index is the position in the cbMetodaCalculLactatie list, so the cases must follow the order
// of its items. No selection (-1) or a further item gives an empty text.
const char* MetodaDescription(int aIndex) {
  switch (aIndex) {
    case 0:
      return "Acesta metoda calculeaza lactatia strict ca fiind produsul intre numarul de zile si "
             "cantitatile "
             "de lapte inregistrare la mulsori.";
    case 1:
      return "Acesta metoda foloseste metoda interpolarii de tip A4 intre controalele de lactatie (2 "
             "mulsori).\n"
             "PL = I(0)*L(1)+I(1)*[L(1)+L(2)]/2+I(2)*[L(2)+L(3)]/2+ ... +I(n-1)*[L(n-1)+L(n)]/2+I(n)*L(n)";
    case 2:
      return "Acesta metoda calculeaza cantitatea de lapte totala pe baza estimarii dupa o singura mulsoare "
             "alternativa, dupa formula DeLorenzo si Wiggans.";
    default:
      return "";
  }
}

}  // namespace

// A null host is replaced by the member fDataModuleHost, which is why the handlers use fHost
// without testing it.
TfrmOptions::TfrmOptions(TOptionsStore& aStore, IOptionsWindowHost* aHost, QWidget* aParent)
    : QDialog(aParent), fStore(aStore), fHost(aHost ? aHost : &fDataModuleHost) {
  setObjectName("frmOptions");
  setWindowTitle("Optiuni Program");
  resize(940, 640);
  fColours = DefaultStateColours();
  // Handlers call the dialogs through these callables and test them for emptiness first. An empty
  // optional, or an empty string for the folder, means the user cancelled and the old value must
  // stay.
  chooseColour = [this](std::uint32_t aColour) -> std::optional<std::uint32_t> {
    const QColor c = QColorDialog::getColor(ColourOf(aColour), this);
    if (!c.isValid()) return std::nullopt;
    return BGROf(c);
  };
  chooseFont = [this](const QFont& aFont) -> std::optional<QFont> {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, aFont, this);
    if (!ok) return std::nullopt;
    return f;
  };
  chooseFolder = [this](const std::string& aStart) {
    return QFileDialog::getExistingDirectory(this, "Director salvare", Q(aStart)).toStdString();
  };
  // The pages must exist before the next two calls: the date language is applied to existing
  // widgets, and FormShow uses the preview labels without a null test.
  BuildPages();
  SetFormDateEditsLanguage(this, Ro);
  FormShow();
}

TfrmOptions::~TfrmOptions() = default;

QWidget* TfrmOptions::ControlOfTag(int aTag) const {
  const auto it = fByTag.find(aTag);
  return it == fByTag.end() ? nullptr : it->second;
}

// Returns null for a name that was never registered. Most callers pass the result through
// qobject_cast, which turns null or a widget of another class into null as well.
QWidget* TfrmOptions::Control(const std::string& aName) const {
  const auto it = fByName.find(aName);
  return it == fByName.end() ? nullptr : it->second;
}

// The message service may be absent, so each caller tests the pointer before showing or logging
// something.
IMessageBoxes* TfrmOptions::Messages() const { return ShellServices().messages; }

// Works for line edits only. A missing control, or one of another class such as a spin box, reads
// as an empty string, just like an empty edit.
std::string TfrmOptions::Text(const char* aName) const {
  auto* e = qobject_cast<QLineEdit*>(Control(aName));
  return e ? e->text().toStdString() : std::string();
}

void TfrmOptions::SetText(const char* aName, const std::string& aText) {
  if (auto* e = qobject_cast<QLineEdit*>(Control(aName))) e->setText(Q(aText));
}

// ---- Building -----------------------------------------------------------------------

QPushButton* TfrmOptions::MakeButton(const char* aName, const char* aCaption,
                                     void (TfrmOptions::*aHandler)()) {
  // The button starts without a parent and gets one from the layout it is put in. The handler
  // comes as a member pointer, so one lambda form serves every button made here.
  auto* b = new QPushButton(aCaption);
  b->setObjectName(aName);
  connect(b, &QPushButton::clicked, this, [this, aHandler] { (this->*aHandler)(); });
  fByName[aName] = b;
  return b;
}

// Puts label, control and optional trailer on one line. An empty caption drops the label, so the
// control starts at the left edge, and the closing stretch takes the spare width.
void TfrmOptions::AddRow(QVBoxLayout* aLayout, const std::string& aCaption, QWidget* aControl,
                         QWidget* aTrailer) {
  auto* row = new QHBoxLayout;
  if (!aCaption.empty()) {
    auto* label = new QLabel(Q(aCaption));
    label->setWordWrap(true);
    label->setBuddy(aControl);
    label->setMinimumWidth(420);
    label->setMaximumWidth(560);
    row->addWidget(label);
  }
  row->addWidget(aControl);
  if (aTrailer) row->addWidget(aTrailer);
  row->addStretch(1);
  aLayout->addLayout(row);
}

// The font and colour buttons of a message label, side by side.
QWidget* TfrmOptions::FontButtons(QPushButton* aFont, QPushButton* aColour) {
  // AddRow accepts a single trailer widget, so the two buttons are wrapped in one box; zero
  // margins keep them level with the label beside them.
  auto* box = new QWidget;
  auto* l = new QHBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(aFont);
  l->addWidget(aColour);
  return box;
}

// Creates the widget that suits the option's kind and registers it twice: by tag for copying
// values to and from the store, by name for layout and handlers. Every kind needs a case, because
// the widget is used right after the switch.
QWidget* TfrmOptions::MakeOptionControl(const TOptionDef& aDef) {
  QWidget* w = nullptr;
  switch (aDef.kind) {
    case TOptionKind::Edit:
    case TOptionKind::FileNameEdit: {
      auto* e = new QLineEdit;
      e->setMinimumWidth(280);
      if (aDef.masked) e->setEchoMode(QLineEdit::Password);
      // Both edit kinds are plain QLineEdit objects, so this property is what tells a file name
      // edit from an ordinary one.
      if (aDef.kind == TOptionKind::FileNameEdit) e->setProperty("optionClass", "TAdvFileNameEdit");
      w = e;
      break;
    }
    case TOptionKind::Memo: {
      auto* m = new QPlainTextEdit;
      m->setMinimumSize(520, 80);
      m->setMaximumHeight(110);
      w = m;
      break;
    }
    case TOptionKind::Check:
      w = new QCheckBox(Q(aDef.caption));
      break;
    case TOptionKind::Spin: {
      auto* s = new QSpinBox;
      // Limits of 0 and 0 mean that the definition sets no range. The wide range is then needed
      // because QSpinBox defaults to 0..99 and would clamp a stored 250 to 99.
      if (aDef.minValue != 0 || aDef.maxValue != 0)
        s->setRange(aDef.minValue, aDef.maxValue);
      else
        s->setRange(-1000000000, 1000000000);
      s->setMinimumWidth(90);
      w = s;
      break;
    }
    case TOptionKind::Date: {
      auto* d = new TnorvaDateEdit;
      d->SetCanNull(true);
      w = d;
      break;
    }
    case TOptionKind::Combo: {
      auto* c = new QComboBox;
      c->setEditable(false);
      for (const auto& item : aDef.items) c->addItem(Q(item));
      w = c;
      break;
    }
    case TOptionKind::RadioGroup: {
      auto* g = new QGroupBox(Q(aDef.caption));
      auto* l = new QHBoxLayout(g);
      // Radio buttons with the same parent exclude each other, so the group box must be their
      // parent. They are added in the order of the definition's items.
      for (const auto& item : aDef.items) l->addWidget(new QRadioButton(Q(item), g));
      g->setProperty("optionClass", "TRadioGroup");
      w = g;
      break;
    }
    case TOptionKind::Currency: {
      auto* s = new QDoubleSpinBox;
      s->setDecimals(2);
      // Without this range the default upper limit of 99.99 would cut larger amounts. Negative
      // amounts are clamped to 0.
      s->setRange(0, 1e9);
      s->setSuffix(" lei");
      w = s;
      break;
    }
  }
  w->setObjectName(Q(aDef.control));
  // Tags and names must be unique among the definitions: a second widget with the same tag
  // replaces the first in the map, and the first is then neither filled nor saved.
  SetOptionTag(w, aDef.tag);
  fByTag[aDef.tag] = w;
  fByName[aDef.control] = w;
  return w;
}

void TfrmOptions::BuildPages() {
  auto* main = new QVBoxLayout(this);
  fPages = new QTabWidget;
  fPages->setObjectName("pcOptions");
  fPages->setUsesScrollButtons(true);
  main->addWidget(fPages);

  std::vector<QVBoxLayout*> layouts;
  // Pages are addressed by position afterwards, both by the kPage constants and by each
  // definition's page, so the order of the captions must agree with them.
  for (const auto& caption : OptionPageCaptions()) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layouts.push_back(layout);
    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    fPages->addTab(scroll, Q(caption));
  }

  // Database page: the local settings.
  {
    QVBoxLayout* l = layouts[kPageDatabase];
    // These edits get a name but no tag. The loops over the option definitions pass them by, and
    // FormShow and ControlsToStore copy them one by one.
    auto edit = [this](const char* aName) {
      auto* e = new QLineEdit;
      e->setObjectName(aName);
      e->setMinimumWidth(320);
      fByName[aName] = e;
      return e;
    };
    AddRow(l, "Server baza de date", edit("edtServer"));
    AddRow(l, "Calea bazei de date", edit("DatabasePath"));
    AddRow(l, "SQL Server USER", edit("UserName"));
    auto* pass = edit("ServerPass");
    pass->setEchoMode(QLineEdit::Password);
    AddRow(l, "SQL Server Password", pass,
           MakeButton("sbTestConnection", "Test", &TfrmOptions::sbTestConnectionClick));
    auto* instance = edit("edIdentificatorUnicInstanta");
    // Closed to typing, but Text can still read it, so saving compares its content with the
    // original instance id.
    instance->setEnabled(false);
    AddRow(l, "Identificator unic de instanta pornita", instance);
    auto* warning = new QLabel(
        "Atentie!!! Acest identificator nu trebuie modificat decat daca exista mai multe programe ruland "
        "simultan spre baze de date DIFERITE.");
    warning->setWordWrap(true);
    l->addWidget(warning);
    auto* kind = new QComboBox;
    kind->setObjectName("cbTypeOfDatabase");
    // The position is what counts: btnApplyClick hands the index to DatabasePathOfKind, with 0 for
    // the blank entry, 1 for the demonstration base and 2 for production.
    kind->addItems({"", "Baza demonstrativa", "Baza PRODUCTIE"});
    fByName["cbTypeOfDatabase"] = kind;
    AddRow(l, "", kind, MakeButton("btnApply", "Aplica Selectie", &TfrmOptions::btnApplyClick));
    auto* colours = new QGroupBox("Culori");
    auto* cl = new QHBoxLayout(colours);
    const std::pair<TStateShape, const char*> shapes[] = {{TStateShape::shInsert, "Adaugare"},
                                                          {TStateShape::shEdit, "Modificare"},
                                                          {TStateShape::shDelete, "Stergere"},
                                                          {TStateShape::shBrowse, "Vizualizare"}};
    for (const auto& [shape, caption] : shapes) {
      auto* b = new QPushButton(caption);
      b->setMinimumSize(110, 40);
      // The shape is copied through an init capture, since a structured binding cannot be captured
      // by plain name before C++20 and a reference would outlive the loop.
      connect(b, &QPushButton::clicked, this, [this, s = shape] { ShapeMouseDown(s); });
      fShapes[shape] = b;
      cl->addWidget(b);
    }
    cl->addWidget(MakeButton("btnRestoreDefaults", "Restaureaza", &TfrmOptions::btnRestoreDefaultsClick));
    l->addWidget(colours);
  }
  // Backup page: the FTP panel.
  fFtpPanel = new QGroupBox("FTP");
  fFtpPanel->setObjectName("pnlFTP");
  // The panel and its layout are made before the loop because FTP options are added to them as
  // they come up. The panel itself is placed on a page only when ckUseBackupFTP is reached.
  auto* ftpLayout = new QVBoxLayout(fFtpPanel);

  // The order of the definitions is the order on screen, and widgets can refer only to options
  // that came before them.
  for (const auto& def : OptionDefinitions()) {
    QWidget* w = MakeOptionControl(def);
    QVBoxLayout* l = kFtpControls.count(def.control) ? ftpLayout : layouts[static_cast<size_t>(def.page)];
    static const std::map<std::string, const char*> headings{
        {"edFacturaFirma", "Date Firma pe Factura:"},
        {"edSerieFactura", "Serie si numerotare Factura si Chitanta"},
        {"edNumeDelegat", "Delegat"},
        {"edCrotaliereInitiala", "Optiuni Registru Exploatatie\nINTRARE"},
        {"edSacrificare", "IESIRE"},
        {"ckIsValidareProcentGrasime", "Validari utilizate pentru controale"}};
    if (const auto h = headings.find(def.control); h != headings.end()) {
      auto* heading = new QLabel(h->second);
      QFont bold = heading->font();
      bold.setBold(true);
      heading->setFont(bold);
      l->addWidget(heading);
    }
    // A hidden option still has a registered widget, so its value travels from store to control
    // and back like the others. Hiding it explicitly keeps it hidden when the window is shown, and
    // the skip leaves out headings' followers, extras and signal connections.
    if (def.hidden) {
      w->setVisible(false);
      l->addWidget(w);
      continue;
    }
    // Check boxes whose number follows on their own line.
    static const std::map<std::string, std::string> checkOfSpin{
        {"edCodAnimalLength", "ckCodAnimalLength"},
        {"edGreutateProdusFatare", "ckIsInsertGreutateFatare"},
        {"edDaysRecontrolGestatie", "ckIsRecontrolGestatie"},
        {"edDaysPrezumareGestatie", "ckIsPrezumareGestatie"}};
    // The map runs from number to check box, so this searches it backwards. For ckCodAnimalLength
    // it finds a match and placement is put off until edCodAnimalLength arrives and both go on one
    // line. The check box must therefore be defined before its number, or Control would not find
    // it yet.
    const auto spinOfCheck = std::find_if(checkOfSpin.begin(), checkOfSpin.end(),
                                          [&](const auto& p) { return p.second == def.control; });
    if (spinOfCheck != checkOfSpin.end()) {
      // Placed with its number below.
    } else if (const auto check = checkOfSpin.find(def.control); check != checkOfSpin.end()) {
      auto* row = new QHBoxLayout;
      row->addWidget(Control(check->second));
      row->addWidget(w);
      if (!def.trailer.empty()) {
        auto* trailer = new QLabel(Q(def.trailer));
        row->addWidget(trailer);
        // Kept so that UpdateDependents can grey the unit text together with its number.
        if (def.control == "edCodAnimalLength") fCodAnimalLengthLabel = trailer;
      }
      row->addStretch(1);
      l->addLayout(row);
    } else if (def.kind == TOptionKind::Check || def.kind == TOptionKind::RadioGroup) {
      // These two kinds carry their caption themselves, so a label from AddRow would show it
      // twice.
      l->addWidget(w);
    } else if (def.kind == TOptionKind::Memo &&
               OptionPageCaptions()[static_cast<size_t>(def.page)] == "Setari Rapoarte") {
      // The report texts: the caption above, the text as wide as the page.
      auto* label = new QLabel(Q(def.caption));
      label->setWordWrap(true);
      label->setBuddy(w);
      // Cancels the 520 pixel minimum given by MakeOptionControl, so the text can shrink and grow
      // with the page.
      w->setMinimumWidth(0);
      w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      l->addWidget(label);
      l->addWidget(w);
    } else if (def.control == "edBackUpPath") {
      AddRow(l, def.caption, w,
             MakeButton("btnSelectBackUpPath", "Selectare", &TfrmOptions::btnSelectBackUpPathClick));
    } else {
      AddRow(l, def.caption, w, def.trailer.empty() ? nullptr : new QLabel(Q(def.trailer)));
    }
    // Adds what belongs directly under certain options. It runs after the option has been placed,
    // so that the panel, note or buttons land below it.
    if (def.control == "ckUseBackupFTP") {
      l->addWidget(fFtpPanel);
    } else if (def.control == "edFormatRasaMultipla") {
      l->addWidget(new QLabel("Rasele sunt despartite prin virgula"));
    } else if (def.control == "edNoEventMajor") {
      // The text is only a placeholder that FormShow replaces with the stored message. The label
      // is both preview and holder of the chosen font and colour until ControlsToStore reads them.
      fNoEventMajor = new QLabel("lInfoNoEventMajor");
      fNoEventMajor->setObjectName("lInfoNoEventMajor");
      AddRow(l, "", fNoEventMajor,
             FontButtons(
                 MakeButton("sbModifyEventMajor", "Modifica Font", &TfrmOptions::sbModifyEventMajorClick),
                 MakeButton("sbModifyEventMajorColour", "Modifica Culoare",
                            &TfrmOptions::sbModifyEventMajorColourClick)));
    } else if (def.control == "edNoEventFromMajor") {
      fNoEventFromMajor = new QLabel("lInfoNoEventFromMajor");
      fNoEventFromMajor->setObjectName("lInfoNoEventFromMajor");
      AddRow(l, "", fNoEventFromMajor,
             FontButtons(MakeButton("sbModifyEventFromMajor", "Modifica Font",
                                    &TfrmOptions::sbModifyEventFromMajorClick),
                         MakeButton("sbModifyEventFromMajorColour", "Modifica Culoare",
                                    &TfrmOptions::sbModifyEventFromMajorColourClick)));
    } else if (def.control == "edFormatAfisareTaur") {
      auto* note = new QLabel("nu trebuie folosit decat daca s-a schimbat formatarea rasei");
      AddRow(l, "",
             MakeButton("bbtnRecomputeRase", "Recalculeaza Rase", &TfrmOptions::bbtnRecomputeRaseClick),
             note);
    } else if (def.control == "cbMetodaCalculLactatie") {
      fInfoMetoda = new QLabel;
      fInfoMetoda->setObjectName("lInfoMetodaLactatie");
      fInfoMetoda->setWordWrap(true);
      l->addWidget(fInfoMetoda);
      // Connected after the items were added, so filling the list does not trigger the handler.
      // Later it runs for changes by the user and by FormShow alike.
      connect(static_cast<QComboBox*>(w), &QComboBox::currentIndexChanged, this,
              [this] { cbMetodaCalculLactatieChange(); });
    } else if (def.control == "edDaysPlusMinus") {
      fTotalZile = new QLabel;
      fTotalZile->setObjectName("lTotalZile");
      l->addWidget(fTotalZile);
      // Counts the days on both sides plus the day itself: a value of 3 shows 3 * 2 + 1 = 7.
      connect(static_cast<QSpinBox*>(w), &QSpinBox::valueChanged, this, [this](int aValue) {
        fTotalZile->setText(QString("(total zile de urmarit: %1 )").arg(aValue * 2 + 1));
      });
    } else if (def.control == "ckIsSincronizare") {
      // The interval follows; the re-initialisation button closes the page.
    } else if (def.control == "edDaysFatare") {
      auto* note = new QLabel(
          "programul va considera aceste animale ca nefiind apte de monta si nu le va afisa pe rapoartele de "
          "Urmarire si Insamantare");
      note->setWordWrap(true);
      l->addWidget(note);
    }
    // Any visible check box may control others, so each one triggers the full refresh, also while
    // FormShow is filling the controls.
    if (def.kind == TOptionKind::Check) {
      connect(static_cast<QCheckBox*>(w), &QCheckBox::toggled, this, [this] { UpdateDependents(); });
    }
  }
  {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MakeButton("btnTestareFTP", "Testare FTP", &TfrmOptions::btnTestareFTPClick));
    buttons->addWidget(
        MakeButton("btnRetransmiteFTP", "Transmite pe FTP", &TfrmOptions::btnRetransmiteFTPClick));
    buttons->addStretch(1);
    ftpLayout->addLayout(buttons);
  }
  layouts[kPageSync]->addWidget(
      MakeButton("btnReinitializare", "Reinitializare Date", &TfrmOptions::btnReinitializareClick));
  {
    QVBoxLayout* l = layouts[kPageLactation];
    l->addWidget(MakeButton("bbtnRecalculeazaToateLactatiile", "Recalculeaza Lactatiile",
                            &TfrmOptions::bbtnRecalculeazaToateLactatiileClick));
  }
  {
    QVBoxLayout* l = layouts[kPageLastPage];
    // A local setting built by hand like those on the database page: it has a name but no tag.
    auto* pdf = new QLineEdit;
    pdf->setObjectName("edPDFWritingPath");
    pdf->setMinimumWidth(320);
    fByName["edPDFWritingPath"] = pdf;
    AddRow(l, "Calea catre directorul unde se vor salva fisierele XLS, PDF generate de rapoarte", pdf,
           MakeButton("lbbtnSelectPDFFolder", "Selectare", &TfrmOptions::lbbtnSelectPDFFolderClick));
    auto* note = new QLabel(
        "Fisierele XLS se salveaza direct in radacina selectata mai sus, iar fisierele PDF intr-un folder "
        "nou "
        "creat in radacina numit PDF.");
    note->setWordWrap(true);
    l->addWidget(note);
  }
  // Added last on each page, so spare height collects at the bottom instead of spreading the rows
  // apart.
  for (QVBoxLayout* l : layouts) l->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(MakeButton("sbtnSave", "Salvare", &TfrmOptions::sbtnSaveClick));
  buttons->addWidget(MakeButton("sbtnCancel", "Abandon", &TfrmOptions::sbtnCancelClick));
  main->addLayout(buttons);
  fPages->setCurrentIndex(kPageDatabase);
}

// ---- Store and controls ------------------------------------------------------------------

void TfrmOptions::ShowShapeColours() {
  // Text turns white on dark backgrounds. Lightness is the mean of the largest and smallest
  // component: 0, 0, 128 gives 64 and white text, while pure red gives about 127 and keeps black.
  for (auto& [shape, button] : fShapes) {
    const QColor c = ColourOf(fColours[shape]);
    button->setStyleSheet(QString("background-color: %1; color: %2")
                              .arg(c.name(), c.lightness() < 110 ? "#FFFFFF" : "#000000"));
  }
}

// A size of zero or less becomes 12, since a QFont point size must be positive. The font family
// already on the label is kept.
void TfrmOptions::ApplyFontToLabel(QLabel* aLabel, const TOptionFont& aFont) {
  QFont f = aLabel->font();
  f.setPointSize(aFont.size > 0 ? aFont.size : 12);
  f.setBold(aFont.bold);
  f.setItalic(aFont.italic);
  f.setUnderline(aFont.underline);
  f.setStrikeOut(aFont.strikeOut);
  aLabel->setFont(f);
  aLabel->setStyleSheet(QString("color: %1").arg(ColourOf(aFont.colour).name()));
  // The number is stored beside the style sheet because FontOfLabel and ChooseLabelColour read the
  // colour from this property, not from the sheet.
  aLabel->setProperty("fontColour", static_cast<qulonglong>(aFont.colour));
}

// Reads size and styles from the label's real font, so it also picks up what the font dialog set.
// The colour comes from the property and is 0 when that was never set.
TOptionFont TfrmOptions::FontOfLabel(const QLabel* aLabel) const {
  TOptionFont font;
  const QFont f = aLabel->font();
  font.size = f.pointSize();
  font.bold = f.bold();
  font.italic = f.italic();
  font.underline = f.underline();
  font.strikeOut = f.strikeOut();
  font.colour = static_cast<std::uint32_t>(aLabel->property("fontColour").toULongLong());
  return font;
}

// Overwrites the controls with the store's content, so unsaved edits are lost. It also resets the
// baselines that saving relies on.
void TfrmOptions::FormShow() {
  for (const auto& def : OptionDefinitions()) {
    // Each option has its own try block: one unreadable value, or a tag without a widget, is
    // logged and the remaining options are still filled.
    try {
      PutControlValue(fByTag.at(def.tag), fStore.Value(def.tag));
    } catch (const std::exception& e) {
      if (IMessageBoxes* m = Messages())
        m->WriteDebugLogFile("error on TfrmOptions.PutValue - control name " + def.control + "; class name " +
                             OptionKindClassName(def.kind) + "\r\n" + e.what());
    }
  }
  const auto& local = fStore.Local();
  SetText("edtServer", local.server);
  SetText("DatabasePath", local.databasePath);
  SetText("UserName", local.userName);
  SetText("ServerPass", local.serverPass);
  SetText("edIdentificatorUnicInstanta", fStore.InstanceText());
  SetText("edPDFWritingPath", local.pdfWritingPath);
  // Reads only the shapes already present as keys in fColours, which the constructor took from the
  // default colours.
  for (auto& [shape, colour] : fColours) colour = fStore.StateColour(shape);
  ShowShapeColours();
  ApplyFontToLabel(fNoEventMajor, fStore.GetFontNoEventMajor());
  ApplyFontToLabel(fNoEventFromMajor, fStore.GetFontNoEventFromMajor());
  fNoEventMajor->setText(Q(fStore.GetMessageNoEventMajor()));
  fNoEventFromMajor->setText(Q(fStore.GetMessageNoEventFromMajor()));
  // Called directly because a combo box sends no signal when the stored index equals the current
  // one. The day total and UpdateDependents below are refreshed by hand for the same reason.
  cbMetodaCalculLactatieChange();
  if (auto* plusMinus = qobject_cast<QSpinBox*>(Control("edDaysPlusMinus")))
    fTotalZile->setText(QString("(total zile de urmarit: %1 )").arg(plusMinus->value() * 2 + 1));
  UpdateDependents();
  // Remembered as the starting point: sbtnSaveClick compares the path with it to decide whether
  // the program must restart.
  fOriginalDBPath = fStore.GetDatabasePath();
  fIsDirtyColor = false;
}

void TfrmOptions::showEvent(QShowEvent* aEvent) {
  // What others wrote since start-up (counters, synchronised values) is shown
  // and is the base that "Salvare" compares with.
  fStore.FillOptions();
  // Fills the controls before the base class handles the event, so the fresh values are in place
  // when the window appears.
  FormShow();
  QDialog::showEvent(aEvent);
}

void TfrmOptions::ControlsToStore() {
  // The two message fonts go into their hidden edits first.
  const TOptionFont major = FontOfLabel(fNoEventMajor);
  const TOptionFont fromMajor = FontOfLabel(fNoEventFromMajor);
  // Brings edFakeMetoda in line with the selected method before the loop reads the controls.
  cbMetodaCalculLactatieChange();
  for (const auto& def : OptionDefinitions()) {
    // When reading a control fails, SetValue is not reached, so that option keeps its previous
    // value while the others are still copied.
    try {
      fStore.SetValue(def.tag, GetOptionControlValue(fByTag.at(def.tag)));
    } catch (const std::exception& e) {
      if (IMessageBoxes* m = Messages()) m->WriteDebugLogFile(def.control + ": " + e.what());
    }
  }
  // A font left as it was keeps its stored texts (which may be empty).
  if (major != fStore.GetFontNoEventMajor()) fStore.SetFontNoEventMajor(major);
  // Done after the loop, so that the values copied there cannot replace a newly chosen font.
  if (fromMajor != fStore.GetFontNoEventFromMajor()) fStore.SetFontNoEventFromMajor(fromMajor);
  auto& local = fStore.Local();
  local.server = Text("edtServer");
  local.databasePath = Text("DatabasePath");
  local.userName = Text("UserName");
  local.serverPass = Text("ServerPass");
  local.pdfWritingPath = Text("edPDFWritingPath");
  local.colours = fColours;
  fStore.InstanceText() = TrimText(Text("edIdentificatorUnicInstanta"));
}

// Derives every enabled state from the check boxes, so it can be run at any time and in any order
// of clicks. A missing check box counts as unchecked. Disabled controls keep their value and are
// still saved; only ckUseStocuriAfectiuniTratamente is also cleared.
void TfrmOptions::UpdateDependents() {
  auto checked = [this](const char* aName) {
    auto* c = qobject_cast<QCheckBox*>(Control(aName));
    return c && c->isChecked();
  };
  auto enable = [this](const char* aName, bool aOn) {
    if (QWidget* w = Control(aName)) w->setEnabled(aOn);
  };
  enable("edIntervalSincronizare", checked("ckIsSincronizare"));
  enable("btnReinitializare", checked("ckIsSincronizare"));
  enable("edDaysRecontrolGestatie", checked("ckIsRecontrolGestatie"));
  enable("edDaysPrezumareGestatie", checked("ckIsPrezumareGestatie"));
  fFtpPanel->setEnabled(checked("ckUseBackupFTP"));
  enable("ckIsSingleDocumentDL", checked("ckIsUseDocumenteLapte"));
  enable("edPRET_VANZARE_DEFAULT", checked("ckIsUseDocumenteLapte"));
  enable("edCodAnimalLength", checked("ckCodAnimalLength"));
  if (fCodAnimalLengthLabel) fCodAnimalLengthLabel->setEnabled(checked("ckCodAnimalLength"));
  const bool detailed = checked("ckIsBoliTratamenteDetaliat");
  auto* stocuri = qobject_cast<QCheckBox*>(Control("ckUseStocuriAfectiuniTratamente"));
  stocuri->setEnabled(detailed);
  // Clearing the box sends toggled and enters this method once more. The second pass finds it
  // already unchecked, no further signal is sent, and the recursion ends.
  if (!detailed) stocuri->setChecked(false);
}

// With nothing selected, edFakeMetoda receives "-1" and the description is empty. The label is
// tested because it is made later than the combo box.
void TfrmOptions::cbMetodaCalculLactatieChange() {
  auto* combo = qobject_cast<QComboBox*>(Control("cbMetodaCalculLactatie"));
  const int index = combo ? combo->currentIndex() : -1;
  SetText("edFakeMetoda", std::to_string(index));
  if (fInfoMetoda) fInfoMetoda->setText(MetodaDescription(index));
}

// ---- Commands ----------------------------------------------------------------------------

bool TfrmOptions::SaveStore() {
  // ControlsToStore changes the store in memory before Save is tried, so the snapshot has to come
  // first. After a failure only the store is rolled back; the controls keep the user's entries for
  // another attempt.
  const TOptionsStore::TState before = fStore.State();
  ControlsToStore();
  if (fStore.Save()) return true;
  // Nothing was written: the store keeps the values it had.
  fStore.SetState(before);
  fStore.Publish();
  return false;
}

// Saves in a fixed order: a changed instance id ends the method early, then come the options, and
// only after their success the local settings. Connection settings, colours and timer follow from
// what was stored.
void TfrmOptions::sbtnSaveClick() {
  IMessageBoxes* m = Messages();
  const std::string instance = TrimText(Text("edIdentificatorUnicInstanta"));
  if (instance != fStore.OriginalInstance()) {
    // The rest belongs to the new instance: it takes effect at the next start,
    // so nothing else is written into the old instance's database or settings.
    fStore.InstanceText() = instance;
    fStore.SaveInstanceFile();
    if (m) m->ShowWarningMessage(kMsgInstanceChanged);
    if (IApplicationControl* app = ShellServices().application) app->Terminate();
    done(QDialog::Accepted);
    return;
  }
  if (!SaveStore()) return;  // the error is shown; the window stays open
  fStore.SaveLocalSettings();
  // Compared with the path noted by the last FormShow. A changed path is also written to the
  // connection's own settings, if a settings file is in use, and the program is asked to end.
  if (fStore.GetDatabasePath() != fOriginalDBPath) {
    auto& conn = TFIREBIRD_DB_CONN::GetInstance();
    if (!conn.FILE_SETTINGS().empty()) {
      conn.DB_CONNECTION().SetDB_SERVER(fStore.GetServerDatabase());
      conn.DB_CONNECTION().SetDB_DATABASE(fStore.Local().databasePath);
      conn.DB_CONNECTION().SetDB_USER(fStore.Local().userName);
      conn.DB_CONNECTION().SetDB_PASS(fStore.Local().serverPass);
      conn.SaveSettings();
    }
    if (m) m->ShowWarningMessage(kMsgDatabasePathChanged);
    if (IApplicationControl* app = ShellServices().application) app->Terminate();
  }
  // Set by any colour choice or by restoring the defaults. Open pages are closed before the new
  // colours are applied.
  if (fIsDirtyColor) {
    fHost->CloseAllPages();
    fHost->ApplyStateColours();
  }
  // A minute has 60000 milliseconds, so an interval of 5 is passed as 300000. The call is made on
  // every completed save, even if neither value changed.
  fHost->ResetSyncronizareTimer(fStore.GetSyncronizareInterval() * 60000, fStore.IsSyncronize());
  done(QDialog::Accepted);
}

// Puts the saved local settings back first, because the language is taken from them. Reloading the
// options and refilling the controls then removes the abandoned edits from the window.
void TfrmOptions::sbtnCancelClick() {
  fStore.RestoreLocalSettings();
  fStore.SetLanguage(fStore.Local().language);
  fStore.FillOptions();
  FormShow();
  done(QDialog::Rejected);
}

// Switches the database without closing the window. The path goes into its edit first, since
// ControlsToStore reads it there. Settings are written and pages closed before the data module is
// set up again, and the options are reloaded only after that. Option edits are not written with
// Save here.
void TfrmOptions::btnApplyClick() {
  auto* kind = qobject_cast<QComboBox*>(Control("cbTypeOfDatabase"));
  SetText("DatabasePath",
          DatabasePathOfKind(kind->currentIndex(), fStore.Local().appPath, Text("DatabasePath")));
  ControlsToStore();
  fStore.SaveInstanceFile();
  fStore.SaveLocalSettings();
  fHost->CloseAllPages();
  fStore.Setup();
  fHost->SetupDataModule();
  fStore.FillOptions();
  fHost->ReloadAnimalCategories();
  FormShow();
}

void TfrmOptions::sbTestConnectionClick() {
  IMessageBoxes* m = Messages();
  TIB_Connection* conn = fHost->PrimaryConnection();
  const std::string server = TrimText(Text("edtServer"));
  // Joins server and path with a colon: "srv" and "/data/x.fdb" give "srv:/data/x.fdb". With a
  // blank server the path is used alone.
  const std::string database = server.empty() ? Text("DatabasePath") : server + ":" + Text("DatabasePath");
  try {
    // Thrown into the handler's own catch, so a missing connection is reported like a failed test.
    if (!conn) throw ENorvaError("Nu exista conexiune la baza de date.");
    TestDatabaseConnection(*conn, database, Text("UserName"), Text("ServerPass"));
    if (m) m->ShowInfoMessage(kMsgConnectionOk);
    // Reached only when the test did not throw. The four values are stored at once, without
    // waiting for Salvare.
    auto& local = fStore.Local();
    local.server = Text("edtServer");
    local.databasePath = Text("DatabasePath");
    local.userName = Text("UserName");
    local.serverPass = Text("ServerPass");
    fStore.SaveDbOptionsSettings();
  } catch (const std::exception& e) {
    if (m) m->ShowErrorMessage(e.what());
  }
}

void TfrmOptions::btnTestareFTPClick() {
  IMessageBoxes* m = Messages();
  IOptionsFtpTester* ftp = fHost->FtpTester();
  if (!ftp) {
    if (m) m->ShowInfoMessage(kMsgNotImplemented);
    return;
  }
  auto* security = qobject_cast<QComboBox*>(Control("cbBackupFTPSecurizare"));
  auto* port = qobject_cast<QSpinBox*>(Control("edBackupFTPPort"));
  try {
    // Uses what is typed in the controls, so settings can be tried before they are saved. The
    // security mode is passed as its position in the list.
    ftp->ConnectFTP(Text("edBackupFTPServer"), Text("edBackupFTPUser"), security->currentIndex(),
                    port->value(), Text("edBackupFTPPass"));
    const std::string folder = TrimText(Text("edBackupFTPLocatie"));
    // A blank folder skips the change of directory, and the test then covers the login alone.
    if (!folder.empty()) ftp->ChangeDirFTP(folder);
    ftp->CloseFTP();
    if (m) m->ShowInfoMessage(kMsgFtpOk);
  } catch (const std::exception& e) {
    // Closing may fail too, for example when the connection was never made. That second error is
    // swallowed so the message below still reports the first one.
    try {
      ftp->CloseFTP();
    } catch (const std::exception&) {
    }
    if (m) m->ShowWarningMessage(std::string(kMsgFtpFailed) + e.what());
  }
}

void TfrmOptions::btnRetransmiteFTPClick() {
  if (IMessageBoxes* m = Messages()) m->ShowInfoMessage(kMsgNotImplemented);
}

void TfrmOptions::btnReinitializareClick() {
  IMessageBoxes* m = Messages();
  // Without a message service no confirmation can be given, so nothing is done.
  if (!m || m->ShowConfirmMessage(kMsgReinitializareConfirm) != kMessageResultYes) return;
  TIB_Connection* conn = fHost->PrimaryConnection();
  // Preset for the case without a connection: the condition below stops at the null pointer and
  // this text is shown as the reason.
  std::string error = "Nu exista conexiune la baza de date.";
  if (conn && MarkDatabaseForReinitializare(*conn, error))
    m->ShowInfoMessage(kMsgReinitializareOk);
  else
    m->ShowWarningMessage(std::string(kMsgReinitializareFailed) + error);
}

void TfrmOptions::bbtnRecalculeazaToateLactatiileClick() {
  IMessageBoxes* m = Messages();
  if (!m || m->ShowConfirmMessage(kMsgLactatiiConfirm) != kMessageResultYes) return;
  auto* combo = qobject_cast<QComboBox*>(Control("cbMetodaCalculLactatie"));
  // Asks a second time only when the selected method differs from the stored one, because going on
  // also saves that new choice.
  if (combo->currentIndex() != fStore.TypeOfLactatie() &&
      m->ShowConfirmMessage(kMsgLactatiiMethodChanged) != kMessageResultYes)
    return;
  // Saves all options, not just the method, before the recalculation starts. If saving fails,
  // nothing is recalculated.
  if (!SaveStore()) return;
  ILactationRecalculator* recalculator = fHost->LactationRecalculator();
  if (!recalculator) {
    m->ShowInfoMessage(kMsgNotImplemented);
    return;
  }
  try {
    recalculator->RecalculeazaToateLactatiile();
    m->ShowInfoMessage(kMsgOperatieOk);
  } catch (const std::exception& e) {
    m->ShowErrorMessage(e.what());
  }
}

void TfrmOptions::bbtnRecomputeRaseClick() {
  IMessageBoxes* m = Messages();
  QWidget* button = Control("bbtnRecomputeRase");
  // Stays disabled during the recalculation and is enabled again after success or a reported
  // failure.
  button->setEnabled(false);
  TIB_Connection* conn = fHost->PrimaryConnection();
  std::string error = "Nu exista conexiune la baza de date.";
  if (conn && RecomputeRaseAnimale(*conn, error)) {
    if (m) m->ShowInfoMessage(kMsgRaseOk);
  } else if (m) {
    m->ShowErrorMessage(error);
  }
  button->setEnabled(true);
}

// Changes only the window's copy; the store gets the colours on saving. The dirty flag is set even
// if the defaults were already shown.
void TfrmOptions::btnRestoreDefaultsClick() {
  fColours = DefaultStateColours();
  fIsDirtyColor = true;
  ShowShapeColours();
}

// A cancelled dialog changes neither the colour nor the dirty flag. Picking the same colour again
// still counts as a change.
void TfrmOptions::ShapeMouseDown(TStateShape aShape) {
  if (!chooseColour) return;
  if (const auto colour = chooseColour(fColours[aShape])) {
    fColours[aShape] = *colour;
    fIsDirtyColor = true;
    ShowShapeColours();
  }
}

void TfrmOptions::sbModifyEventMajorClick() {
  if (!chooseFont) return;
  // The font is put on the label only; ControlsToStore reads it from there. The colour is held
  // separately and is not affected.
  if (const auto font = chooseFont(fNoEventMajor->font())) fNoEventMajor->setFont(*font);
}

void TfrmOptions::sbModifyEventFromMajorClick() {
  if (!chooseFont) return;
  if (const auto font = chooseFont(fNoEventFromMajor->font())) fNoEventFromMajor->setFont(*font);
}

// Style sheet and property must change together: the first is what the user sees, the second is
// what gets saved. fIsDirtyColor is left alone because it concerns the state colours only.
void TfrmOptions::ChooseLabelColour(QLabel* aLabel) {
  if (!chooseColour) return;
  const auto current = static_cast<std::uint32_t>(aLabel->property("fontColour").toULongLong());
  if (const auto colour = chooseColour(current)) {
    aLabel->setStyleSheet(QString("color: %1").arg(ColourOf(*colour).name()));
    aLabel->setProperty("fontColour", static_cast<qulonglong>(*colour));
  }
}

void TfrmOptions::sbModifyEventMajorColourClick() { ChooseLabelColour(fNoEventMajor); }

void TfrmOptions::sbModifyEventFromMajorColourClick() { ChooseLabelColour(fNoEventFromMajor); }

void TfrmOptions::btnSelectBackUpPathClick() {
  if (!chooseFolder) return;
  std::string folder = chooseFolder(Text("edBackUpPath"));
  // An empty result means cancel. The test must also come before back(), which is undefined on an
  // empty string.
  if (folder.empty()) return;
  // Makes the path end in exactly one added slash when it has none: "/srv/backup" becomes
  // "/srv/backup/", while the root "/" stays as it is.
  if (folder.back() != '/') folder += '/';
  SetText("edBackUpPath", folder);
}

// Ends the folder with a slash in the same way as the backup path. The result stays in the edit
// until ControlsToStore copies it to the local settings.
void TfrmOptions::lbbtnSelectPDFFolderClick() {
  if (!chooseFolder) return;
  std::string folder = chooseFolder(Text("edPDFWritingPath"));
  if (folder.empty()) return;
  if (folder.back() != '/') folder += '/';
  SetText("edPDFWritingPath", folder);
}

}  // namespace bovaris
