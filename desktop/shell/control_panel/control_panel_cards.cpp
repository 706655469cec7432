/*
 * Builds the control panel's cards and fills them from the database. The base frame stacks panels
 * and labels and reports their clicks through callbacks; each derived card lays out its widgets
 * once in the constructor and can be refilled by SetupInfo. A fill needs fReadTransaction and the
 * card's id set first, runs short queries on that transaction, writes the labels and ends with
 * Finish. On the feed card the order matters: the administration gives the recipe and animal
 * count, the recipe gives the product and ration weight, the product gives the stock, and
 * ComputeFurajNeed turns these into the need that decides which buttons are enabled.
 */
#include "desktop/shell/control_panel/control_panel_cards.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cfenv>
#include <cmath>

#include "core/database/ib_obj_components.h"
#include "core/text/core_functions.h"
#include "core/text/universal_formats.h"
#include "desktop/herd_data/events/lot_conditions.h"
#include "desktop/herd_data/stocks/recipes.h"

namespace bovaris {

namespace {

// Up to three decimals, the precision that Round3 keeps.
constexpr const char* kNumberMask = "##0.###";

std::string Number(double aValue) { return FormatFloatMask(kNumberMask, aValue); }

// Halves to even, at 3 decimals.
double Round3(double aValue) {
  // nearbyint follows the thread's current rounding mode, so the mode is set for this one call and
  // put back afterwards for other code. 0.0625 becomes 62.5, then 62, giving 0.062; 0.1875 becomes
  // 187.5, then 188, giving 0.188.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(aValue * 1000.0) / 1000.0;
  std::fesetround(mode);
  return r;
}

// Last millisecond of the day, so that a window ending on a date takes in events at any time of
// that day.
TDateTime EndOfDay(TDateTime aDate) { return DateOf(aDate) + EncodeTime(23, 59, 59, 999); }

std::string DDMMYYYY(TDateTime aDate) { return FormatDate_DDMMYYYY(aDate); }

// A query on the card's read transaction.
struct TCardQuery {
  TIB_Query q;
  TCardQuery(TIB_Transaction& aTransaction, const std::string& aSQL) {
    q.SetIB_Connection(aTransaction.IB_Connection());
    q.SetIB_Transaction(&aTransaction);
    q.SQL().SetText(aSQL);
  }
  // An exception leaving a destructor would end the program, so a failing Close is swallowed. The
  // block around each query in the cards decides when it closes.
  ~TCardQuery() {
    try {
      q.Close();
    } catch (...) {
    }
  }
};

}  // namespace

// Fields that a branch doesn't set keep the defaults of TFurajNeed. With a negative stock or no
// animals necesarProductie therefore stays -1, which the feed card tells apart from 0, the covered
// day. The stock is tested first, so its message wins even when there are no animals.
TFurajNeed ComputeFurajNeed(int aAnimals, double aUnitWeight, double aStock) {
  TFurajNeed n;
  n.quantity = aAnimals * aUnitWeight;
  if (aStock < 0) {
    n.labelRatii = "-";
    n.labelProductie = "Reglati stocul negativ";
  } else if (aAnimals > 0) {
    if (n.quantity <= aStock) {
      n.necesarProductie = 0;
      n.labelProductie = "Exista stoc suficient";
    } else {
      // Ten animals at 2.5 with a stock of 20 need 25, so 5 is missing. A shortage below 0.0005
      // rounds to 0 and then counts as covered for the buttons.
      n.necesarProductie = Round3(n.quantity - aStock);
      // The quantity is above a stock that is not negative, so for ordinary numbers aUnitWeight is
      // greater than zero when it gets here.
      n.necesarRatii = RoundByUnit(n.necesarProductie, aUnitWeight);
      n.labelRatii = FormatMsg("Necesar Ratii: %D", {std::to_string(n.necesarRatii)});
      n.labelProductie = FormatMsg("Necesar Productie: %S", {Number(n.necesarProductie)});
    }
  } else {
    n.labelRatii = "-";
    n.labelProductie = "Nu exista animale asociate acestei retete!";
  }
  return n;
}

// ---- The card frame -------------------------------------------------------------

TControlPanelCard::TControlPanelCard(QWidget* aParent) : QFrame(aParent) {
  setFixedSize(kControlPanelCardWidth, kControlPanelCardHeight);
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  // AddPanel casts the card's layout to QVBoxLayout, so it must stay of this type. The margin of 1
  // leaves room for the box line.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
}

// A height of 0 or less leaves the panel free to size itself. The counter is raised first, so
// object names start at panel_1.
QWidget* TControlPanelCard::AddPanel(int aHeight, bool aTop) {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("panel_%1").arg(++fPanels));
  if (aHeight > 0) panel->setFixedHeight(aHeight);
  auto* l = new QVBoxLayout(panel);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* cardLayout = static_cast<QVBoxLayout*>(layout());
  // The first panel goes to index 0, the second to 1. Bottom panels are appended instead, after
  // the stretch that the constructors add.
  if (aTop)
    cardLayout->insertWidget(fPanels - 1, panel);
  else
    cardLayout->addWidget(panel);
  panel->installEventFilter(this);
  return panel;
}

// aPanel must come from AddPanel, because its layout is cast to QVBoxLayout.
QLabel* TControlPanelCard::AddLabel(QWidget* aPanel, int aHeight, bool aBold, int aPointSize) {
  auto* label = new QLabel(aPanel);
  label->setObjectName(QStringLiteral("label_%1").arg(++fLabels));
  QFont font(QStringLiteral("Calibri"));
  font.setPointSize(aPointSize);
  font.setBold(aBold);
  label->setFont(font);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setFixedHeight(aHeight);
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::Button);
  // The labels cover most of a panel, so without the filter a click on a text would not be seen by
  // the card's own eventFilter.
  label->installEventFilter(this);
  static_cast<QVBoxLayout*>(aPanel->layout())->addWidget(label);
  return label;
}

bool TControlPanelCard::CanRead() const {
  return fReadTransaction && fReadTransaction->IB_Connection() &&
         fReadTransaction->IB_Connection()->Connected();
}

bool TControlPanelCard::eventFilter(QObject* aObject, QEvent* aEvent) {
  if (aEvent->type() == QEvent::MouseButtonDblClick) {
    if (OnDblClick) OnDblClick(this);
    // The double click ends here and doesn't travel up to mouseDoubleClickEvent, which would call
    // OnDblClick a second time.
    return true;
  }
  if (aEvent->type() == QEvent::MouseButtonPress) {
    if (OnClick) OnClick(this);
    return false;
  }
  return QFrame::eventFilter(aObject, aEvent);
}

void TControlPanelCard::mousePressEvent(QMouseEvent* aEvent) {
  if (OnClick) OnClick(this);
  QFrame::mousePressEvent(aEvent);
}

void TControlPanelCard::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  if (OnDblClick) OnDblClick(this);
  // QWidget's default handler passes a double click on to mousePressEvent, so on the bare frame
  // OnClick follows OnDblClick.
  QFrame::mouseDoubleClickEvent(aEvent);
}

// Must stay the last step of a fill: pending events, clicks included, are handled inside it, and
// their handlers should find fields and labels that belong together.
void TControlPanelCard::Finish() {
  repaint();
  QApplication::processEvents();
}

// ---- Owner card -----------------------------------------------------------------

TProprietarPanel::TProprietarPanel(QWidget* aParent) : TControlPanelCard(aParent) {
  // Heights are fixed and have to fit: the labels here take 25 + 25 + 28 + 4 x 18 = 150 of 152,
  // those of the events panel 155 of 170. The three panels make 372 of the 378 inside the margins,
  // so a new line needs room from somewhere.
  QWidget* info = AddPanel(152, true);
  fLabelNAME = AddLabel(info, 25, true, 14);
  fLabelCODEXPLOATATIE = AddLabel(info, 25, true, 14);
  fLabelHEADER_INFO = AddLabel(info, 28);
  fLabelVACI = AddLabel(info, 18, true);
  fLabelVGESTATIE = AddLabel(info, 18, true);
  fLabelVDEZVOLTARE = AddLabel(info, 18, true);
  fLabelMASCULI = AddLabel(info, 18, true);
  // Takes up the spare height and so holds the panels added after it at the bottom edge.
  static_cast<QVBoxLayout*>(layout())->addStretch();
  QWidget* events = AddPanel(170, false);
  fLabelEVENT_HEADER = AddLabel(events, 18);
  fLabelEVENT_MONTE = AddLabel(events, 17);
  fLabelEVENT_CG = AddLabel(events, 17);
  fLabelEVENT_INTR_M = AddLabel(events, 17);
  fLabelEVENT_INTARCARE = AddLabel(events, 17);
  fLabelEVENT_FATARE = AddLabel(events, 17);
  fLabelEVENT_INTARCARE_V = AddLabel(events, 17);
  flabelRAPELURI = AddLabel(events, 17);
  fLabelEVENT_TOTAL = AddLabel(events, 18, true);
  fLabelEVENT_TOTAL->setStyleSheet(QStringLiteral("color: green;"));
  QWidget* footer = AddPanel(50, false);
  fButtonRaport = new QPushButton(QStringLiteral("Vizulizare Raport"), footer);
  fButtonRaport->setObjectName(QStringLiteral("sb_%1").arg(++fButtons));
  auto* fl = static_cast<QVBoxLayout*>(footer->layout());
  fl->setContentsMargins(10, 10, 10, 10);
  fl->addWidget(fButtonRaport);
  // The callback is looked up at the moment of the click, so it can be assigned after construction
  // or left empty.
  connect(fButtonRaport, &QPushButton::clicked, this, [this] {
    if (fButtonRaportClick) fButtonRaportClick(this);
  });
}

// Starts no thread: the fill runs in the caller's, which has to be the GUI thread because labels
// are written.
void TProprietarPanel::SetupThreadInfo() { SetupInfo(); }

void TProprietarPanel::SetupInfo() {
  // Without an open connection the card keeps the texts it has.
  if (!CanRead()) return;
  TIB_Transaction& tr = *fReadTransaction;
  // The default is stored in the field, so later fills keep the moment of the first one until the
  // caller sets other dates.
  if (fDATA_BEGIN == 0) fDATA_BEGIN = Now();
  if (fDATA_END == 0) fDATA_END = Now();
  {
    TCardQuery p(tr, "SELECT * FROM PROPRIETARI WHERE ID = :ID");
    p.q.ParamByName("ID").SetAsInteger(fIDPROPRIETAR);
    p.q.Open();
    if (!p.q.Eof()) {
      fLabelNAME->setText(QString::fromStdString(p.q.FieldByName("DENUMIRE").AsString()));
      fLabelCODEXPLOATATIE->setText(QString::fromStdString(p.q.FieldByName("CODEXPLOATATIE").AsString()));
    }
  }
  fLabelHEADER_INFO->setText(QStringLiteral("ANIMALE ACTIVE:"));
  auto count = [&](int aTypeOf, bool aNoBulls) {
    std::string sql =
        "SELECT COUNT(A.ID) AS REC_COUNT\nFROM ANIMALE A\nWHERE TYPEOF = :ATYPEOF\nAND A.IDPROPRIETAR = "
        ":AIDPROPRIETAR\n"
        "AND A.DATASTERGERE IS NULL";
    // Used for the males only: animals listed in TAURI are left out of that count.
    if (aNoBulls) sql += "\nAND A.ID NOT IN (SELECT T.IDANIMAL FROM TAURI T)";
    TCardQuery c(tr, sql);
    c.q.ParamByName("ATYPEOF").SetAsInteger(aTypeOf);
    c.q.ParamByName("AIDPROPRIETAR").SetAsInteger(fIDPROPRIETAR);
    c.q.Open();
    return std::to_string(c.q.Eof() ? 0 : c.q.FieldByName("REC_COUNT").AsInteger());
  };
  fLabelVACI->setText(QString::fromStdString(FormatMsg("VACI: %D", {count(1, false)})));
  fLabelVGESTATIE->setText(QString::fromStdString(FormatMsg("V GESTATIE: %D", {count(3, false)})));
  fLabelVDEZVOLTARE->setText(QString::fromStdString(FormatMsg("V DEZVOLTARE: %D", {count(2, false)})));
  fLabelMASCULI->setText(QString::fromStdString(FormatMsg("MASCULI: %D", {count(4, true)})));
  fLabelEVENT_HEADER->setText(QString::fromStdString(
      FormatMsg("Ev din %S pana in %S", {DDMMYYYY(fDATA_BEGIN), DDMMYYYY(fDATA_END)})));

  // The window is widened to whole days: from midnight of the first date to the last millisecond
  // of the last.
  const TDateTime begin = DateOf(fDATA_BEGIN);
  const TDateTime end = EndOfDay(fDATA_END);
  int total = 0;
  // The owner goes in as an integer and as text; the flags and dates bound too.
  auto events = [&](bool aFlag, QLabel* aLabel, const std::string& aCaption, const std::string& aProcedure,
                    const std::vector<std::pair<std::string, int>>& aExtra, bool aBothEnd) {
    // An event kind that is switched off shows a dash, runs no query and adds nothing to the
    // total.
    if (!aFlag) {
      aLabel->setText(QString::fromStdString(aCaption + ": -"));
      return;
    }
    std::string args = ":AIDMASTER, :ASTRIMPUT";
    for (const auto& e : aExtra) args += ", :" + e.first;
    // Names cannot be bound, so the procedure is joined into the text while all values except the
    // leading 0 are parameters. Their order must match the procedure's: with AP1 as the one extra,
    // the call reads (0, :AIDMASTER, :ASTRIMPUT, :AP1, :ADATABEGIN, :ADATAEND).
    TCardQuery c(tr, "SELECT COUNT(IDANIMAL) AS REC_COUNT FROM " + aProcedure + "(0, " + args +
                         ", :ADATABEGIN, :ADATAEND) XX");
    c.q.ParamByName("AIDMASTER").SetAsInteger(fIDPROPRIETAR);
    c.q.ParamByName("ASTRIMPUT").SetAsString(std::to_string(fIDPROPRIETAR));
    for (const auto& e : aExtra) c.q.ParamByName(e.first).SetAsInteger(e.second);
    // With aBothEnd the procedure gets the end of the window twice; the pregnancy check count is
    // asked for that way, so its begin date plays no part.
    c.q.ParamByName("ADATABEGIN").SetAsDateTime(aBothEnd ? end : begin);
    c.q.ParamByName("ADATAEND").SetAsDateTime(end);
    c.q.Open();
    const int n = c.q.Eof() ? 0 : c.q.FieldByName("REC_COUNT").AsInteger();
    total += n;
    aLabel->setText(QString::fromStdString(FormatMsg(aCaption + ": %D", {std::to_string(n)})));
  };
  events(fIsMonte, fLabelEVENT_MONTE, "MONTE", "RAP_DCSI", {{"AP1", 0}}, false);
  events(fIsControlGestatie, fLabelEVENT_CG, "CONTROL GESTATIE", "RAP_CONTROLGESTATIE",
         {{"AP1", 0}, {"AP2", fIsExcludeReforma ? 1 : 0}}, true);
  events(fIsMaternitate, fLabelEVENT_INTR_M, "MATERNITATE", "RAP_INTRODUCERE_MATERNITATE", {{"AP1", 0}},
         false);
  events(fIsIntarcareVaca, fLabelEVENT_INTARCARE, "INTARCARI", "RAP_INTARCARI",
         {{"AP1", fIsShowOnlyInterval ? 1 : 0}, {"AP2", fIsShowIntarcari_VG ? 1 : 0}}, false);
  events(fIsFatari, fLabelEVENT_FATARE, "FATARI", "RAP_FATARI", {{"AP1", 0}, {"AP2", 0}}, false);
  events(fIsIntarcareVitel, fLabelEVENT_INTARCARE_V, "INTARCARI VITEI", "RAP_INTARCARI_VITEL", {{"AP1", 0}},
         false);
  events(fIsRapeluri, flabelRAPELURI, "RAPELURI", "GETEVENTS_RAPEL", {}, false);
  // The lambda above adds to total on each call, so this has to come after the last one.
  fLabelEVENT_TOTAL->setText(
      QString::fromStdString(FormatMsg("TOTAL EVENIMENTE: %D", {std::to_string(total)})));
  Finish();
}

// ---- Feed card ------------------------------------------------------------------

TFurajPanel::TFurajPanel(QWidget* aParent) : TControlPanelCard(aParent) {
  // Six labels of 30 take 180 of 182. The footer is filled exactly: 3 x 26 for the buttons, 2 x 6
  // between them and 6 + 6 for the margins make 102.
  QWidget* info = AddPanel(182, true);
  fLabelNAME = AddLabel(info, 30, true, 14);
  fLabelADMINISTRARE = AddLabel(info, 30);
  fLabelFURAJARE_EFECTIVA = AddLabel(info, 30);
  fLabelSTOCK = AddLabel(info, 30);
  fLabelNECESAR_RATII = AddLabel(info, 30);
  fLabelNECESAR_PRODUCTIE = AddLabel(info, 30);
  for (QLabel* l : {fLabelADMINISTRARE, fLabelSTOCK}) l->setWordWrap(true);
  static_cast<QVBoxLayout*>(layout())->addStretch();
  QWidget* footer = AddPanel(102, false);
  auto* fl = static_cast<QVBoxLayout*>(footer->layout());
  fl->setContentsMargins(10, 6, 10, 6);
  fl->setSpacing(6);
  auto button = [&](const char* aCaption, std::function<void(TFurajPanel*)>& aEvent) {
    auto* b = new QPushButton(QString::fromUtf8(aCaption), footer);
    b->setObjectName(QStringLiteral("sb_%1").arg(++fButtons));
    b->setFixedHeight(26);
    fl->addWidget(b);
    // aEvent refers to a member of the card, so the reference stays valid after the constructor
    // and sees callbacks assigned later. Passing a local function object here would leave it
    // dangling.
    connect(b, &QPushButton::clicked, this, [this, &aEvent] {
      if (aEvent) aEvent(this);
    });
    return b;
  };
  fButtonProductie = button("Productie Stoc lipsa", fButtonProductieClick);
  fButtonAdministrare = button("Administrare Furaj", fButtonAdministrareClick);
  fButtonRaportProductie = button("Necesar pentru Productie", fButtonRaportProductieClick);
}

void TFurajPanel::SetupThreadInfo() { SetupInfo(); }

void TFurajPanel::SetupInfo() {
  if (!CanRead()) return;
  TIB_Transaction& tr = *fReadTransaction;
  // 1. Everything read below starts over, the animal count and product too (a
  // card whose administration is gone must not keep them).
  fIDRETETA = -1;
  fIDPRODUS = -1;
  fUNIT_WEIGHT = 0;
  fSTOCK = 0;
  fAF_IDLINK = -1;
  fAF_TYPEOF_LINK = -1;
  fAF_LOT_NAME.clear();
  fAF_LOT_TYPEOF = -1;
  fAF_LOT_ANIMALE_COUNT = 0;
  fNECESAR_PRODUCTIE = 0;
  // The other two labels need no clearing, since each path through the fill writes them.
  for (QLabel* l : {fLabelNAME, fLabelSTOCK, fLabelNECESAR_RATII, fLabelNECESAR_PRODUCTIE}) l->clear();

  // 2. The administration and its animals.
  {
    TCardQuery a(
        tr,
        "SELECT AF.ID, AF.IDRETETA, AF.ISDEFAULT, AF.IDLINK, AF.TYPEOF_LINK\n, LA.NUME, LA.TYPEOF\n"
        "FROM ADMINISTRARE_FURAJE AF\nLEFT JOIN LOTURI_ANIMALE LA ON LA.ID = AF.IDLINK\nWHERE AF.ID = :ID");
    a.q.ParamByName("ID").SetAsInteger(fIDADMINISTRARE_FURAJE);
    a.q.Open();
    // With no administration fIDRETETA stays -1 and the count 0. The steps below still run; where
    // no row matches, the product shows as missing and weight and stock stay 0.
    if (a.q.Eof()) {
      fLabelADMINISTRARE->setText(QStringLiteral("-"));
    } else {
      fIDRETETA = a.q.FieldByName("IDRETETA").AsInteger();
      fAF_IDLINK = a.q.FieldByName("IDLINK").IsNull() ? -1 : a.q.FieldByName("IDLINK").AsInteger();
      fAF_TYPEOF_LINK =
          a.q.FieldByName("TYPEOF_LINK").IsNull() ? -1 : a.q.FieldByName("TYPEOF_LINK").AsInteger();
      fAF_LOT_NAME = a.q.FieldByName("NUME").AsString();
      fAF_LOT_TYPEOF = a.q.FieldByName("TYPEOF").IsNull() ? -1 : a.q.FieldByName("TYPEOF").AsInteger();
      std::string sql;
      // The default administration is tied to no lot: its link and lot name are replaced, and its
      // animals come from GetSQLAnimaleFaraAdministrare. ISDEFAULT is read before the query is
      // closed in either branch.
      if (a.q.FieldByName("ISDEFAULT").AsInteger() == 1) {
        fAF_IDLINK = -1;
        fAF_LOT_NAME = "toata ferma";
        a.q.Close();
        sql = GetSQLAnimaleFaraAdministrare(tr);
      } else {
        a.q.Close();
        sql = GetSQLAnimaleByLot(tr, fAF_IDLINK, true, false);
      }
      TCardQuery animals(tr, sql);
      animals.q.Open();
      fAF_LOT_ANIMALE_COUNT = animals.q.RecordCount();
      fLabelADMINISTRARE->setText(QString::fromStdString(FormatMsg(
          "Administrare catre \"%S\" (%D animale)", {fAF_LOT_NAME, std::to_string(fAF_LOT_ANIMALE_COUNT)})));
    }
  }

  // 3. Recipe and product.
  {
    TCardQuery r(tr, "SELECT *\nFROM RETETE_PRODUSE\nWHERE ID = :ID");
    r.q.ParamByName("ID").SetAsInteger(fIDRETETA);
    r.q.Open();
    if (!r.q.Eof()) {
      fIDPRODUS = r.q.FieldByName("IDPRODUS").AsInteger();
      fUNIT_WEIGHT = r.q.FieldByName("UNIT_WEIGHT").AsFloat();
    }
  }
  {
    TCardQuery p(tr, "SELECT * FROM PRODUSE WHERE ID = :ID");
    p.q.ParamByName("ID").SetAsInteger(fIDPRODUS);
    p.q.Open();
    fLabelNAME->setText(
        QString::fromStdString(p.q.Eof() ? "Produs Inexistent" : p.q.FieldByName("DENUMIRE").AsString()));
  }

  // 4. Stock.
  {
    TCardQuery s(tr, "SELECT *\nFROM STOCURI_PRODUSE\nWHERE IDPRODUS = :ID");
    s.q.ParamByName("ID").SetAsInteger(fIDPRODUS);
    s.q.Open();
    if (!s.q.Eof()) fSTOCK = s.q.FieldByName("STOC").AsFloat();
  }
  // The daily quantity is animals times ration weight, so both must have been read by now.
  fLabelSTOCK->setText(QString::fromStdString(
      FormatMsg("Stoc: %S, Cantitate Furajare: %S", {Number(fSTOCK), Number(GetQTY_FURAJARE())})));

  // 5. Today's need.
  const TFurajNeed need = ComputeFurajNeed(fAF_LOT_ANIMALE_COUNT, fUNIT_WEIGHT, fSTOCK);
  fNECESAR_PRODUCTIE = need.necesarProductie;
  fNECESAR_RATII = need.necesarRatii;
  fLabelNECESAR_RATII->setText(QString::fromStdString(need.labelRatii));
  fLabelNECESAR_PRODUCTIE->setText(QString::fromStdString(need.labelProductie));
  // Only a real shortage enables production: 0 means that the stock covers the day, -1 that the
  // stock is negative or there are no animals.
  fButtonProductie->setEnabled(fCanChange && fNECESAR_PRODUCTIE > 0);

  // 6. Today's feeding.
  bool fed = false;
  {
    // CURRENT_DATE is evaluated by the database engine, so its day counts. The conditions on FEI
    // drop feedings without a matching item, so a row means that this recipe was fed for this
    // administration today.
    TCardQuery f(tr,
                 "SELECT *\nFROM FURAJARE_EFECTIVA FE\nLEFT JOIN FURAJARE_EFECTIVA_ITEMS FEI ON "
                 "FEI.IDFURAJARE = FE.ID\n"
                 "WHERE FE.EVENT_DATE = CURRENT_DATE\nAND FEI.IDRETETA = :IDRETETA\nAND FEI.IDADMINISTRARE = "
                 ":IDADMINISTRARE");
    f.q.ParamByName("IDRETETA").SetAsInteger(fIDRETETA);
    f.q.ParamByName("IDADMINISTRARE").SetAsInteger(fIDADMINISTRARE_FURAJE);
    f.q.Open();
    fed = !f.q.Eof();
  }
  const bool animals = fAF_LOT_ANIMALE_COUNT > 0;
  // Feeding is offered once a day and only when nothing is missing. The exact comparison with 0
  // holds because ComputeFurajNeed assigns a plain 0 or a rounded value; the -1 of a negative
  // stock keeps the button disabled.
  fButtonAdministrare->setEnabled(fCanChange && !fed && animals && fNECESAR_PRODUCTIE == 0);
  // Missing animals come first, so this text appears even if a feeding was recorded earlier today.
  fLabelFURAJARE_EFECTIVA->setText(!animals ? QStringLiteral("Nu sunt animale de furajat!")
                                   : !fed   ? QStringLiteral("Ziua curenta nefurajata!")
                                            : QStringLiteral("Furajare efectuata"));
  Finish();
}

}  // namespace bovaris
