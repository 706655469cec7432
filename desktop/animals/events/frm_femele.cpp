/*
 * Shows one female animal's last abortion or calving, the events since then, her texts and her
 * open harem stay, and starts the dialogs that change them. RefreshInfo reopens the base details,
 * then RefreshEvents runs the queries in one read transaction, fills labels and table, and ends in
 * SetControlsByTypeOf, which sets visibility, colours and buttons. The selection lives in
 * selectedTypeOfEvent: 0 nothing, 1 the newest event's panel, 2 the major event, 4 a row of the
 * list. The handlers turn it into an ID and a kind, and refresh after a save.
 */
#include "desktop/animals/events/frm_femele.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/text/core_functions.h"
#include "desktop/animals/animals_common.h"
#include "desktop/animals/events/event_deletes.h"
#include "desktop/animals/events/event_opener.h"
#include "desktop/animals/events/frm_event_fatare.h"
#include "desktop/animals/events/frm_event_monte.h"
#include "desktop/animals/events/frm_event_small.h"
#include "desktop/animals/events/frm_miscari_harem.h"
#include "desktop/animals/register/dm_animale.h"
#include "desktop/herd_data/events/dm_deletes.h"
#include "desktop/herd_data/events/dm_events.h"
#include "desktop/herd_data/lookups/dm_lookups.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/options_snapshot.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/herd_data/module/shell_services.h"
#include "desktop/shell/framework/animal_navigation.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/date_text.h"

namespace bovaris {

namespace {

constexpr int kOptionNrZileAvort = 10006;
constexpr int kOptionTermenNastere = 10016;
constexpr int kOptionMonteHarem = 10028;
constexpr int kOptionPretAchizitieMS = 10034;
// The texts shown when there is no major event / no event since it, and their fonts.
constexpr int kOptionNoEventMajor = 10113;
constexpr int kOptionNoEventFromMajor = 10123;
// Holds the keys of three options, not font values; ShowOptionMessage looks each one up.
struct TFontTags {
  int colour, size, style;
};
// The initialisers follow the member order colour, size, style. The keys themselves do not run in
// that order here: the style has the lowest number, 10110.
constexpr TFontTags kFontNoEventMajor{10111, 10112, 10110};
constexpr TFontTags kFontNoEventFromMajor{10120, 10121, 10122};

// The destructor saves the view choice under this section and the constructor reads it back, so
// both must use the same name.
constexpr const char* kSection = "Femele";
const QColor kAqua(0, 255, 255);

// A TDateTime counts days, with the time of day as its fraction. Flooring both sides before
// subtracting counts calendar days: 45000.9 and 45001.1 are one day apart, though only 0.2 of a
// day passed.
long long WholeDay(TDateTime aDate) { return static_cast<long long>(std::floor(aDate)); }

// "date (days ago)".
std::string DateAndDays(TDateTime aDate) {
  // A date in the future would give a negative count, so it is shown as 0 days ago.
  const long long days = std::max(0LL, WholeDay(Today()) - WholeDay(aDate));
  return DisplayDateText(aDate) + " (" + std::to_string(days) + ")";
}

// aMultiOperator: several operators are in use and each mating names its own.
std::string EventDetails(TIB_Query& q, bool aMultiOperator) {
  // The fields are read from the query's current row, so the caller must have it on the event
  // being listed. A mating gets bull, number, confirmation and remark; an abortion gets its
  // MODAVORT text.
  switch (q.FieldByName("TYPEOFEVENT").AsInteger()) {
    case kEventMonta: {
      std::string conf = FormatMsg("Conf G: %S", {q.FieldByName("CONFIRMARE_GESTATIE").AsString()});
      if (!q.FieldByName("OBS_INFO").AsString().empty()) conf += ". " + q.FieldByName("OBS_INFO").AsString();
      if (aMultiOperator)
        return FormatMsg("Taur:%S(%S), Nr Monta: %D, %S, Operator:%S(%S)",
                         {q.FieldByName("TAUR_NUME").AsString(), q.FieldByName("TAUR_COD_ANIMAL").AsString(),
                          std::to_string(q.FieldByName("NUMARMONTA").AsInteger()), conf,
                          q.FieldByName("O_NUME").AsString(), q.FieldByName("O_COD").AsString()});
      return FormatMsg("Taur:%S(%S), Nr Monta: %D, %S",
                       {q.FieldByName("TAUR_NUME").AsString(), q.FieldByName("TAUR_COD_ANIMAL").AsString(),
                        std::to_string(q.FieldByName("NUMARMONTA").AsInteger()), conf});
    }
    case kEventAvort:
      return q.FieldByName("MODAVORT").AsString();
    // Calving, weaning and heat leave the details column empty.
    default:
      return "";
  }
}

// True for an empty text and for one of spaces alone. A tab or a line break counts as content.
bool IsBlank(const std::string& aText) { return aText.find_first_not_of(' ') == std::string::npos; }

// The option's message, shown in the option's font and colour (0x00BBGGRR).
void ShowOptionMessage(QLabel* aLabel, int aTextTag, const char* aDefault, TFontTags aFont) {
  // Text, size, style and colour are all read from this one snapshot.
  const auto options = CurrentOptions();
  std::string text = options->Text(aTextTag);
  // A blank option falls back to the built-in text, so the label does not come up empty.
  if (IsBlank(text)) text = aDefault;
  const QString caption = QString::fromStdString(text);
  if (aLabel->text() != caption) aLabel->setText(caption);
  QFont font = aLabel->font();
  // Qt rejects point sizes of zero or less, so a bad option value is raised to 1; 12 is the
  // default.
  font.setPointSize(std::max(1, options->Int(aFont.size, 12)));
  const std::string style = options->Text(aFont.style);
  // The style is four characters of 0 or 1, for bold, italic, underline and strike-out in that
  // order: "1010" gives bold and underlined. A value of another length or with other characters is
  // ignored and the text is plain bold.
  const bool styled = style.size() == 4 && style.find_first_not_of("01") == std::string::npos;
  font.setBold(!styled || style[0] == '1');
  font.setItalic(styled && style[1] == '1');
  font.setUnderline(styled && style[2] == '1');
  font.setStrikeOut(styled && style[3] == '1');
  // Font and palette are set only when they differ, because this runs after every selection and
  // setting them restyles the label.
  if (aLabel->font() != font) aLabel->setFont(font);
  // Red sits in the lowest byte: 255 (0x0000FF) gives pure red and 16711680 (0xFF0000) pure blue.
  const auto colour = static_cast<std::uint32_t>(options->Int(aFont.colour, 0));
  const QColor ink(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  if (aLabel->palette().color(QPalette::WindowText) != ink) {
    QPalette p = aLabel->palette();
    p.setColor(QPalette::WindowText, ink);
    aLabel->setPalette(p);
  }
}

// A palette change restyles every child: only when the colour changes.
void Paint(QWidget* aArea, const QColor& aColour) {
  if (aArea->palette().color(QPalette::Window) == aColour) return;
  QPalette p = aArea->palette();
  p.setColor(QPalette::Window, aColour);
  aArea->setPalette(p);
}

}  // namespace

// Gives the name for the list, the newest event's panel and the legend, so the three agree. A kind
// without a case gives an empty text.
std::string EventKindName(int aTypeOfEvent) {
  switch (aTypeOfEvent) {
    case kEventMonta:
      return "Monta";
    case kEventAvort:
      return "Avort";
    case kEventFatare:
      return "Fatare";
    case kEventIntarcare:
      return "Intarcare";
    case kEventCalduri:
      return "Caldura";
    default:
      return "";
  }
}

// The legend swatches and the list rows both take their colour from here, so a change keeps them
// in step. An unlisted kind gives an invalid colour.
QColor EventKindColor(int aTypeOfEvent) {
  switch (aTypeOfEvent) {
    case kEventMonta:
      return {255, 255, 128};
    case kEventAvort:
      return {255, 128, 128};
    case kEventFatare:
      return {0, 255, 255};
    case kEventIntarcare:
      return {64, 128, 128};
    case kEventCalduri:
      return {128, 255, 128};
    default:
      return {};
  }
}

namespace {

// Draws on a 40 by 40 canvas, the fixed size of the imgProdus labels. The pen is 4 wide and
// reaches 2 beyond each shape, so the arrow tip at (36, 4) still fits inside the edge.
QPixmap DrawCalfPicture(bool female) {
  QPixmap pixmap(40, 40);
  // A new pixmap has undefined content; it must be filled before anything is drawn on it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = female ? QColor(214, 51, 132) : QColor(30, 90, 200);
  painter.setPen(QPen(colour, 4));
  if (female) {
    // A ring over a cross.
    painter.drawEllipse(QRectF(9, 3, 22, 22));
    painter.drawLine(QPointF(20, 25), QPointF(20, 38));
    painter.drawLine(QPointF(13, 32), QPointF(27, 32));
  } else {
    // A ring with an arrow to the upper right.
    painter.drawEllipse(QRectF(3, 15, 22, 22));
    painter.drawLine(QPointF(21, 19), QPointF(36, 4));
    painter.drawLine(QPointF(24, 4), QPointF(36, 4));
    painter.drawLine(QPointF(36, 4), QPointF(36, 16));
  }
  return pixmap;
}

}  // namespace

// Returns a shared copy of the picture for "F" or "M". The drawing happens on the first call,
// which must come after the application object exists, since pixmaps need it.
QPixmap CalfPicture(const std::string& aSex) {
  // Drawn once per sex; kept to the end of the process (no pixmap may outlive the application object).
  static const QPixmap* const female = new QPixmap(DrawCalfPicture(true));
  static const QPixmap* const male = new QPixmap(DrawCalfPicture(false));
  if (aSex == "F") return *female;
  if (aSex == "M") return *male;
  // Any other sex gives a null pixmap, which SetControlsEventMajor takes as the sign to hide the
  // picture.
  return {};
}

// Takes today's date as a parameter, so the result depends on the arguments alone. The number in
// brackets is the days left until the expected calving and turns negative once that date has
// passed.
std::string GestatieText(int aTypeOfEvent, const std::string& aConfirmare, TDateTime aDataMontei, int aTermen,
                         TDateTime aToday) {
  if (aTypeOfEvent != kEventMonta) return "";
  // Only the exact value "G" counts as confirmed; an empty or different value gives the
  // unconfirmed text.
  if (aConfirmare != "G") return "Animal montat dar neconfirmat";
  // With a mating at 45000.6 and a term of 280 the expected day is 45280. On day 45270 the text
  // ends in (10), on day 45285 in (-5).
  const TDateTime predicted = std::floor(aDataMontei) + aTermen;
  return FormatMsg("Animal gestant. DPrevF : %S (%D)",
                   {DisplayDateText(predicted), std::to_string(WholeDay(predicted) - WholeDay(aToday))});
}

// Builds the controls and connects them but opens no query; the events appear with the first
// RefreshInfo or RefreshEvents. Without dmMain the transaction and queries get no connection.
TfrmFemele::TfrmFemele(TdmAnimale& aData, QWidget* aParent)
    : QWidget(aParent), trRead(dmMain ? &dmMain->dbSource() : nullptr), fData(aData) {
  setObjectName(QStringLiteral("frmFemele"));
  // Read committed and read-only: kept open, each reopen sees the latest commits.
  trRead.SetIsolation(tiCommitted);
  trRead.SetReadOnly(true);
  // All four queries share trRead, so a rollback or restart of it concerns every one of them.
  for (TIB_Query* q : {&qLastEventMajor, &qEvents, &qIsGestanta, &qMiscariHarem}) {
    if (dmMain) q->SetIB_Connection(&dmMain->dbSource());
    q->SetIB_Transaction(&trRead);
  }
  // Newest first matters here: SetControlsEventMajor reads the first row and does not step
  // further, so that row has to be the latest major event.
  qLastEventMajor.SQL().SetText("SELECT * FROM GETEVENTSBYANIMAL(:IDANIMAL, 0, 0, 0, 1, 1, 0)\nORDER BY DATAEVENT DESC");
  // The same order puts the newest event in row 0 of the list. GetIDEventSelected and
  // SetControlsEventOther rely on that.
  qEvents.SQL().SetText("SELECT * FROM GETEVENTSBYANIMAL(:IDANIMAL, 0, 1, 1, 0, 0, 1)\nORDER BY DATAEVENT DESC");
  // Only stays without an end date are returned. If there are several, the one that began first is
  // shown and edited, because the code stays on the first row.
  qMiscariHarem.SQL().SetText(
      "SELECT * FROM GETMISCARIHAREM(:AIDANIMAL) GMH\nWHERE GMH.DATA_SFARSIT IS NULL\nORDER BY GMH.DATA_INCEPUT");
  qIsGestanta.SQL().SetText(
      "SELECT FIRST 1 * FROM GETEVENTSBYANIMAL(:IDANIMAL, 0, 1, 1, 0, 0, 0)\nORDER BY DATAEVENT DESC");
  // True shows the whole list, false the panel with the newest event. Any stored value other than
  // 1 means the panel.
  typeOfViewEvents = ReadWindowValue(kSection, "typeOf", 0).toInt() == 1;

  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout();
  // Takes the member pointer by reference and fills it, so the new frame is reachable as pMajor or
  // pEvents afterwards.
  auto area = [this](QFrame*& aFrame, const char* aName) {
    aFrame = new QFrame(this);
    aFrame->setObjectName(QString::fromUtf8(aName));
    aFrame->setFrameShape(QFrame::StyledPanel);
    // Paint changes the Window colour of the palette, and a plain frame shows that only when it
    // fills its own background.
    aFrame->setAutoFillBackground(true);
    aFrame->setContextMenuPolicy(Qt::CustomContextMenu);
    // The inner lambda copies the pointer itself. The reference parameter is gone when the menu
    // opens, the frame is not.
    connect(aFrame, &QWidget::customContextMenuRequested, this, [this, aFrame](const QPoint& aPos) {
      QMenu menu;
      // The two actions are created further down in the constructor. That works because the
      // members are read when the menu opens, not when the signal is connected.
      menu.addAction(actArataCurent);
      menu.addAction(actArataToate);
      menu.exec(aFrame->mapToGlobal(aPos));
    });
  };
  auto caption = [](const char* aText, QWidget* aParent) {
    auto* l = new QLabel(QString::fromUtf8(aText), aParent);
    return l;
  };
  auto value = [](QWidget* aParent) {
    auto* l = new QLabel(aParent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };
  auto title = [](const char* aText, QWidget* aParent) {
    auto* l = new QLabel(QString::fromUtf8(aText), aParent);
    QFont f = l->font();
    f.setBold(true);
    f.setUnderline(true);
    l->setFont(f);
    return l;
  };

  // The last major event.
  area(pMajor, "pMajor");
  auto* mv = new QVBoxLayout(pMajor);
  lMajor = new QLabel(pMajor);
  lMajor->setIndent(40);
  mv->addWidget(lMajor);
  // This frame, pFatare and lMajor share the place inside pMajor; SetControlsByTypeOf shows
  // exactly one of them.
  pAvort = new QFrame(pMajor);
  {
    auto* f = new QFormLayout(pAvort);
    f->addRow(title("Ultimul eveniment Major - AVORT", pAvort));
    lDataAvort = value(pAvort);
    lModAvort = value(pAvort);
    f->addRow(caption("Data Avort", pAvort), lDataAvort);
    f->addRow(caption("Mod Avort", pAvort), lModAvort);
  }
  mv->addWidget(pAvort);
  pFatare = new QFrame(pMajor);
  {
    auto* g = new QGridLayout(pFatare);
    g->addWidget(title("Ultimul eveniment Major - FATARE", pFatare), 0, 0, 1, 4);
    lDataFatare = value(pFatare);
    lModFatare = value(pFatare);
    g->addWidget(caption("Data Fatarii", pFatare), 1, 0);
    g->addWidget(lDataFatare, 1, 1, 1, 3);
    g->addWidget(caption("Mod Fatare", pFatare), 2, 0);
    g->addWidget(lModFatare, 2, 1, 1, 3);
    // Index 0 is the first calf. The arrays count from 0 while the captions, object names and
    // database fields count from 1.
    for (int c = 0; c < 2; ++c) {
      auto* box = new QGroupBox(c == 0 ? QStringLiteral("Produs 1") : QStringLiteral("Produs 2"), pFatare);
      auto* bl = new QGridLayout(box);
      lProdusMort[c] = value(box);
      lProdusMort[c]->setStyleSheet(QStringLiteral("color: red"));
      bl->addWidget(lProdusMort[c], 0, 0, 1, 3);
      lProdusSex[c] = value(box);
      lProdusMatricol[c] = value(box);
      lProdusCod[c] = value(box);
      imgProdus[c] = new QLabel(box);
      imgProdus[c]->setObjectName(QStringLiteral("imgProdus%1").arg(c + 1));
      imgProdus[c]->setFixedSize(40, 40);
      bl->addWidget(imgProdus[c], 1, 0, 3, 1);
      int row = 1;
      // The three pairs fill rows 1 to 3 next to the picture, which spans the same rows.
      for (auto [l, text] : {std::pair{lProdusSex[c], "Sex"}, std::pair{lProdusMatricol[c], "Matricol"},
                             std::pair{lProdusCod[c], "Cod Animal"}}) {
        auto* cap = caption(text, box);
        bl->addWidget(cap, row, 1);
        bl->addWidget(l, row++, 2);
        // The value label remembers its caption, so SetControlsEventMajor can show or hide both
        // without a separate member for each caption.
        l->setProperty("captionLabel", QVariant::fromValue<QObject*>(cap));
      }
      bl->setColumnStretch(2, 1);
      g->addWidget(box, 3, c * 2, 1, 2);
    }
    // A double-click on a calf's registration number (or on the second calf's code) goes to it.
    for (QLabel* l : {lProdusMatricol[0], lProdusMatricol[1], lProdusCod[1]}) l->installEventFilter(this);
  }
  mv->addWidget(pFatare);
  left->addWidget(pMajor);

  // The events since it.
  area(pEvents, "pEvents");
  auto* ev = new QVBoxLayout(pEvents);
  pUltimul = new QFrame(pEvents);
  {
    auto* g = new QGridLayout(pUltimul);
    g->setContentsMargins(2, 2, 2, 2);
    lTipEveniment = value(pUltimul);
    lDataEveniment = value(pUltimul);
    g->addWidget(caption("Eveniment", pUltimul), 0, 0);
    g->addWidget(lTipEveniment, 0, 1);
    g->addWidget(caption("Data Eveniment", pUltimul), 1, 0);
    g->addWidget(lDataEveniment, 1, 1);
    // The mating fields sit in a widget of their own, so one SetShown call hides them all for the
    // other kinds.
    pMontaDetails = new QWidget(pUltimul);
    auto* m = new QFormLayout(pMontaDetails);
    m->setContentsMargins(0, 0, 0, 0);
    lNumarMonta = value(pMontaDetails);
    lTaur = value(pMontaDetails);
    lConfirmare = value(pMontaDetails);
    lObservatii = value(pMontaDetails);
    lPretAchizitie = value(pMontaDetails);
    m->addRow(caption("Numar Monta", pMontaDetails), lNumarMonta);
    m->addRow(caption("Taur", pMontaDetails), lTaur);
    m->addRow(caption("Confirmarea Gestatiei", pMontaDetails), lConfirmare);
    m->addRow(caption("Observatii", pMontaDetails), lObservatii);
    // This caption is kept in a member because the price row is hidden separately, depending on
    // two options.
    lPretAchizitieCaption = caption("Pret Achizitie", pMontaDetails);
    m->addRow(lPretAchizitieCaption, lPretAchizitie);
    g->addWidget(pMontaDetails, 2, 0, 1, 2);
    lGestatie = value(pUltimul);
    lGestatie->setObjectName(QStringLiteral("lGestatie"));
    g->addWidget(lGestatie, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);
    // The empty row 4 takes the spare height and keeps the details at the top.
    g->setRowStretch(4, 1);
  }
  ev->addWidget(pUltimul);
  // Column 0 also carries the event's ID and kind as item data, filled in RefreshEvents; the other
  // columns hold text only.
  twEvents = new QTableWidget(0, 3, pEvents);
  twEvents->setHorizontalHeaderLabels(
      {QStringLiteral("Tip Eveniment"), QStringLiteral("Data Eveniment"), QStringLiteral("Detalii")});
  twEvents->horizontalHeader()->setStretchLastSection(true);
  twEvents->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: rgb(166, 202, 240); padding: 1px 2px; }"));
  twEvents->verticalHeader()->setVisible(false);
  twEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
  twEvents->setSelectionMode(QAbstractItemView::SingleSelection);
  twEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
  twEvents->setMinimumHeight(90);
  ev->addWidget(twEvents, 1);
  lNoEvent = new QLabel(pEvents);
  lNoEvent->setIndent(40);
  ev->addWidget(lNoEvent);
  left->addWidget(pEvents, 1);

  auto* memos = new QGridLayout();
  int column = 0;
  // The pairs hold the addresses of the members so that the loop can set them. The filter goes on
  // the viewport, because that is where a text edit receives its mouse events and what AreaOf
  // compares with.
  for (auto [memo, text] : {std::pair{&mTratamente, "Tratamente"}, std::pair{&mObservatii, "Observatii"},
                            std::pair{&mOtherInfo, "Alte Informatii"}}) {
    *memo = new QPlainTextEdit(this);
    (*memo)->setReadOnly(true);
    (*memo)->setMaximumHeight(70);
    (*memo)->viewport()->installEventFilter(this);
    memos->addWidget(new QLabel(QString::fromUtf8(text), this), 0, column);
    memos->addWidget(*memo, 1, column++);
  }
  btnModificaMemo = new QPushButton(QStringLiteral("Modifica"), this);
  memos->addWidget(btnModificaMemo, 1, column);
  left->addLayout(memos);
  auto* harem = new QGroupBox(QStringLiteral("Lot Harem"), this);
  // The whole group is kept so that OpenRefreshMiscariHarem can hide it by option.
  pHarem = harem;
  auto* haremLayout = new QHBoxLayout(harem);
  lMiscareHarem = new QLabel(harem);
  lMiscareHarem->setObjectName(QStringLiteral("lMiscareHarem"));
  lMiscareHarem->setWordWrap(true);
  haremLayout->addWidget(lMiscareHarem, 1);
  for (auto [b, text] : {std::pair{&btnAdaugaHarem, "Adauga"}, std::pair{&btnModificaHarem, "Modifica"},
                         std::pair{&btnStergeHarem, "Sterge"}}) {
    *b = new QPushButton(QString::fromUtf8(text), harem);
    haremLayout->addWidget(*b);
  }
  left->addWidget(harem);
  main->addLayout(left, 1);

  auto* right = new QVBoxLayout();
  auto button = [&](QPushButton*& aButton, const char* aCaption) {
    aButton = new QPushButton(QString::fromUtf8(aCaption), this);
    right->addWidget(aButton);
  };
  button(btnAdaugaCaldura, "Adauga Caldura");
  button(btnAdaugaMonta, "Adauga Monta");
  button(btnAdaugaFatare, "Adauga Fatare");
  button(btnAdaugaIntarcare, "Adauga Intarcare");
  button(btnAdaugaAvort, "Adauga Avort");
  button(btnModificaEveniment, "Modifica Eveniment Selectat");
  button(btnStergeEveniment, "Sterge Eveniment Selectat");
  right->addSpacing(12);
  // The colour legend of the event kinds.
  for (int kind : {kEventMonta, kEventAvort, kEventFatare, kEventIntarcare, kEventCalduri}) {
    auto* row = new QHBoxLayout();
    auto* shape = new QLabel(this);
    shape->setFixedSize(24, 14);
    shape->setAutoFillBackground(true);
    shape->setFrameShape(QFrame::Box);
    Paint(shape, EventKindColor(kind));
    row->addWidget(shape);
    row->addWidget(new QLabel(QString::fromStdString(EventKindName(kind)), this), 1);
    right->addLayout(row);
  }
  right->addStretch(1);
  main->addLayout(right);

  actArataCurent = new QAction(QStringLiteral("Arata doar evenimentul curent"), this);
  actArataToate = new QAction(QStringLiteral("Arata toate evenimentele (de la ultimul eveniment major)"), this);
  // The actions are not in an exclusive group, so SetControlsByTypeOf sets both check marks.
  // setChecked does not emit triggered, so this does not call SetTypeOfViewEvents again.
  for (QAction* a : {actArataCurent, actArataToate}) a->setCheckable(true);
  connect(actArataCurent, &QAction::triggered, this, [this] { SetTypeOfViewEvents(false); });
  connect(actArataToate, &QAction::triggered, this, [this] { SetTypeOfViewEvents(true); });
  // Clicks select the area under them; double-clicks also change its event.
  for (QWidget* w : {static_cast<QWidget*>(pMajor), static_cast<QWidget*>(pEvents)}) {
    w->installEventFilter(this);
    // The list and its inner widgets are left out: they need their own mouse handling, and the
    // list reports through the two signals connected below.
    for (QWidget* child : w->findChildren<QWidget*>())
      if (child != twEvents && !twEvents->isAncestorOf(child)) child->installEventFilter(this);
  }

  connect(btnAdaugaCaldura, &QPushButton::clicked, this, [this] { AdaugaClick(kEventCalduri); });
  connect(btnAdaugaMonta, &QPushButton::clicked, this, [this] { AdaugaClick(kEventMonta); });
  connect(btnAdaugaFatare, &QPushButton::clicked, this, [this] { AdaugaClick(kEventFatare); });
  connect(btnAdaugaIntarcare, &QPushButton::clicked, this, [this] { AdaugaClick(kEventIntarcare); });
  connect(btnAdaugaAvort, &QPushButton::clicked, this, [this] { AdaugaClick(kEventAvort); });
  connect(btnModificaEveniment, &QPushButton::clicked, this, [this] { ModificaEvenimentClick(); });
  connect(btnStergeEveniment, &QPushButton::clicked, this, [this] { StergeEvenimentClick(); });
  connect(btnModificaMemo, &QPushButton::clicked, this, [this] { ModificaMemoClick(); });
  connect(btnAdaugaHarem, &QPushButton::clicked, this, [this] { AdaugaHaremClick(); });
  connect(btnModificaHarem, &QPushButton::clicked, this, [this] { ModificaHaremClick(); });
  connect(btnStergeHarem, &QPushButton::clicked, this, [this] { StergeHaremClick(); });
  // Runs for the user's own selection changes. Code that changes the selection blocks the list's
  // signals and sets selectedTypeOfEvent itself.
  connect(twEvents, &QTableWidget::itemSelectionChanged, this, [this] {
    if (!twEvents->selectedItems().isEmpty()) Select(4);
  });
  // Select comes first because the clicked row may have been selected already, in which case no
  // selection change is reported.
  connect(twEvents, &QTableWidget::cellDoubleClicked, this, [this] {
    Select(4);
    ModificaEvenimentClick();
  });
  // The listener stays with the data module, which may outlive this window: guarded.
  QPointer<TfrmFemele> self(this);
  fData.qDetaliiBaza.AddListener([self](TDataEvent e) {
    if (self && e == TDataEvent::Opened) self->ShowMemos();
  });
}

TfrmFemele::~TfrmFemele() {
  SaveWindowValue(kSection, "typeOf", typeOfViewEvents ? 1 : 0);
  // The queries are closed before their transaction is rolled back. It is read-only, so no data is
  // lost.
  for (TIB_Query* q : {&qLastEventMajor, &qEvents, &qIsGestanta, &qMiscariHarem}) q->Close();
  RollbackRetainingIfActive(trRead);
}

// Maps a clicked widget to a value for Select by walking up its parents; -1 means the click
// belongs to no area.
int TfrmFemele::AreaOf(QObject* aWidget) const {
  for (QObject* o = aWidget; o; o = o->parent()) {
    // pUltimul lies inside pEvents, so the walk reaches it first and a click there gives 1. A
    // click elsewhere in pEvents gives 0, which clears the selection.
    if (o == pUltimul) return 1;
    if (o == pMajor) return 2;
    if (o == pEvents) return 0;
    if (o == this) break;
  }
  // The memos are outside both frames. A click in one gives 0, so no event stays selected while
  // the user is in the texts.
  for (QPlainTextEdit* m : {mTratamente, mObservatii, mOtherInfo})
    if (aWidget == m->viewport()) return 0;
  return -1;
}

// Handles left clicks on the two areas, their labels and the memos. Returning true stops the event
// there, otherwise it would travel on to the parent frames, which have this filter too.
bool TfrmFemele::eventFilter(QObject* aWatched, QEvent* aEvent) {
  const QEvent::Type type = aEvent->type();
  if (type == QEvent::MouseButtonDblClick) {
    // The calf labels are tested first. They lie inside pMajor, so the general branch below would
    // open the calving for editing instead of going to the calf.
    if (aWatched == lProdusMatricol[0]) {
      GoToProdus(1);
      return true;
    }
    if (aWatched == lProdusMatricol[1] || aWatched == lProdusCod[1]) {
      GoToProdus(2);
      return true;
    }
  }
  // Other buttons pass through, so a right click still opens the context menu and leaves the
  // selection alone.
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
      static_cast<QMouseEvent*>(aEvent)->button() == Qt::LeftButton) {
    const int area = AreaOf(aWatched);
    if (area >= 0) {
      Select(area);
      // Area 0 has no event to change, so a double-click there only clears the selection.
      if (type == QEvent::MouseButtonDblClick && area >= 1) ModificaEvenimentClick();
      // The memos keep their own handling; the areas' parents must not select again.
      return !qobject_cast<QPlainTextEdit*>(aWatched->parent());
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// The one route for the user's clicks to change the selection. It keeps the list's own highlight
// in step and then updates colours and buttons.
void TfrmFemele::Select(int aArea) {
  selectedTypeOfEvent = aArea;
  // Blocks itemSelectionChanged while the highlight is cleared, so its handler does not run in the
  // middle of this change.
  const QSignalBlocker a(twEvents);
  if (aArea != 4) twEvents->clearSelection();
  SetControlsByTypeOf();
}

// Switches between the list and the newest event's panel and carries the selection across: the
// panel (1) and row 0 of the list (4) stand for the same event. A selected major event (2) is
// kept.
void TfrmFemele::SetTypeOfViewEvents(bool aAll) {
  typeOfViewEvents = aAll;
  if (!aAll) {
    // The list goes back to its first row, the newest event.
    const QSignalBlocker a(twEvents);
    twEvents->clearSelection();
    // Whichever row was selected, the panel can show only the newest event, so the selection moves
    // to that one.
    if (selectedTypeOfEvent == 4) selectedTypeOfEvent = 1;
  } else {
    FitEventColumns();
    // Without rows there is nothing to select.
    if (selectedTypeOfEvent == 1 && twEvents->rowCount() > 0) {
      const QSignalBlocker a(twEvents);
      // The signals are blocked, so the handler does not set the 4; the next line does.
      twEvents->selectRow(0);
      selectedTypeOfEvent = 4;
    }
  }
  SetControlsByTypeOf();
  // The other area takes the room at once.
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(pEvents)})
    if (w->layout()) w->layout()->activate();
}

void TfrmFemele::FitEventColumns() {
  // The third column needs no fitting because it stretches to fill the rest.
  twEvents->resizeColumnToContents(0);
  twEvents->resizeColumnToContents(1);
}

// Called by the listener each time qDetaliiBaza opens, so the memos follow the data module even
// when the reopen was started elsewhere.
void TfrmFemele::ShowMemos() {
  TIB_Query& d = fData.qDetaliiBaza;
  // A closed or empty query clears the memos, so the previous animal's texts do not stay on
  // screen.
  const bool row = d.Active() && !d.IsEmpty();
  auto show = [&](QPlainTextEdit* aMemo, const char* aField) {
    const QString text = row ? QString::fromStdString(d.FieldByName(aField).AsString()) : QString();
    // setPlainText resets the cursor and the scroll position, so an unchanged text is left alone.
    if (aMemo->toPlainText() != text) aMemo->setPlainText(text);
  };
  show(mTratamente, "TRATAMENTE");
  show(mObservatii, "OBSERVATII");
  show(mOtherInfo, "OTHER_INFO");
  mTratamente->setVisible(!animal_options::IsUseAfectiuniTratamenteDetaliat());
}

// Full refresh after a dialog or a delete. A positive aIDEvent is the event to select; -1 asks for
// none.
void TfrmFemele::RefreshInfo(int aIDEvent) {
  try {
    // The memos follow the base details (their reopen shows them).
    fData.OpenRefreshDetaliiBaza();
  } catch (const std::exception& e) {
    // A failure here is logged without a message box, and the events are still refreshed.
    if (auto* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
  }
  RefreshEvents(aIDEvent);
}

// Reloads the major event, the list and the harem stay for the current animal. The steps must keep
// their order: the major event sets fIDMajor and fTypeOfMajor, and the filled list is what the
// later selection steps look at.
void TfrmFemele::RefreshEvents(int aIDEvent) {
  const int animal = fData.GetID();
  try {
    // The transaction is left open between refreshes, so it is started only the first time or
    // after it has ended.
    if (!trRead.InTransaction()) trRead.StartTransaction();

    qLastEventMajor.Close();
    qLastEventMajor.ParamByName("IDANIMAL").SetAsInteger(animal);
    qLastEventMajor.Open();
    SetControlsEventMajor();

    // Stays in force to the end of the try block. Emptying, filling and selecting rows below
    // therefore do not reach the selection handler.
    const QSignalBlocker a(twEvents);
    twEvents->setRowCount(0);
    qEvents.Close();
    qEvents.ParamByName("IDANIMAL").SetAsInteger(animal);
    // Read once, so all rows of one refresh use the same format.
    const bool multiOperator = animal_options::IsMultiOperator();
    for (qEvents.Open(); !qEvents.Eof(); qEvents.Next()) {
      const int r = twEvents->rowCount();
      const int kind = qEvents.FieldByName("TYPEOFEVENT").AsInteger();
      twEvents->insertRow(r);
      auto* item = new QTableWidgetItem(QString::fromStdString(EventKindName(kind)));
      // GetIDEventSelected and GetTypeOfEventSelected read these two values back from column 0,
      // whichever cell was clicked.
      item->setData(Qt::UserRole, qEvents.FieldByName("IDEVENT").AsInteger());
      item->setData(Qt::UserRole + 1, kind);
      twEvents->setItem(r, 0, item);
      twEvents->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(
                                  DateAndDays(qEvents.FieldByName("DATAEVENT").AsDateTime()))));
      twEvents->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(EventDetails(qEvents, multiOperator))));
      for (int c = 0; c < 3; ++c) twEvents->item(r, c)->setBackground(EventKindColor(kind));
    }
    // A hidden list is not fitted; SetTypeOfViewEvents does that when it is shown.
    if (typeOfViewEvents) FitEventColumns();
    // An empty list resets the selection altogether, also when the major event was selected.
    if (twEvents->rowCount() == 0) selectedTypeOfEvent = 0;
    OpenRefreshMiscariHarem();
    // The event a dialog saved is selected.
    if (aIDEvent > 0)
      for (int r = 0; r < twEvents->rowCount(); ++r)
        if (twEvents->item(r, 0)->data(Qt::UserRole).toInt() == aIDEvent) {
          // In panel mode only row 0 can be selected. If the saved event is an older one, say row
          // 2, the selection stays as it was.
          if (typeOfViewEvents) {
            twEvents->selectRow(r);
            selectedTypeOfEvent = 4;
          } else if (r == 0) {
            selectedTypeOfEvent = 1;
          }
        }
    // Refilling dropped the old highlight. If no row was selected again, a leftover 4 would point
    // at nothing and keep the change and delete buttons enabled.
    if (selectedTypeOfEvent == 4 && twEvents->selectedItems().isEmpty()) selectedTypeOfEvent = 0;
    // Has to follow the loop, because it moves qEvents back to the first row.
    SetControlsEventOther();
  } catch (const std::exception& e) {
    if (auto* m = ShellServices().messages) m->WriteErrorLogFile(e.what());
  }
  // Outside the try block on purpose: visibility changes queued before an error are still applied,
  // and the buttons still match the selection.
  SetControlsByTypeOf();
}

// Copies the latest major event into fIDMajor and fTypeOfMajor and fills its labels. Visibility is
// only queued here; SetControlsByTypeOf applies it.
void TfrmFemele::SetControlsEventMajor() {
  // Zero means no major event. The reset comes first so that an animal without one does not keep
  // the values of the previous animal.
  fIDMajor = 0;
  fTypeOfMajor = 0;
  TIB_Query& q = qLastEventMajor;
  if (q.Active() && !q.Eof()) {
    fIDMajor = q.FieldByName("IDEVENT").AsInteger();
    fTypeOfMajor = q.FieldByName("TYPEOFEVENT").AsInteger();
  }
  const bool fatare = fTypeOfMajor == kEventFatare;
  if (fTypeOfMajor == kEventAvort || fatare) {
    const QString date = QString::fromStdString(DateAndDays(q.FieldByName("DATAEVENT").AsDateTime()));
    if (fatare) {
      lDataFatare->setText(date);
      lModFatare->setText(QString::fromStdString(q.FieldByName("MODFATARE").AsString()));
    } else {
      lDataAvort->setText(date);
      lModAvort->setText(QString::fromStdString(q.FieldByName("MODAVORT").AsString()));
    }
  }
  // Each calf's controls are set once to their final state (no hide-then-show: that relays the panel out).
  for (int c = 0; c < 2; ++c) {
    // Builds the field names: c = 0 reads ISMORT1 and PRODUS1_SEX, c = 1 reads ISMORT2 and
    // PRODUS2_SEX.
    const std::string n = std::to_string(c + 1);
    // The test of fatare comes first, so the calving fields are not read when there is no row or
    // the event is an abortion.
    const bool mort = fatare && q.FieldByName("ISMORT" + n).AsInteger() == 1;
    const std::string sex = fatare && !mort ? q.FieldByName("PRODUS" + n + "_SEX").AsString() : std::string();
    // Leaves three outcomes: dead, with just the red text; alive, with a sex given and all details
    // shown; and no calf, with everything in the box hidden.
    const bool viu = !IsBlank(sex);
    if (mort)
      lProdusMort[c]->setText(q.FieldByName("ISNEVIABIL" + n).AsInteger() == 1 ? QStringLiteral("FATAT MORT (NEVIABIL)")
                                                                                 : QStringLiteral("FATAT MORT"));
    SetShown(lProdusMort[c], mort);
    if (viu) {
      lProdusSex[c]->setText(QString::fromStdString(sex));
      lProdusMatricol[c]->setText(QString::fromStdString(q.FieldByName("PRODUS" + n + "_MATRICOL").AsString()));
      lProdusCod[c]->setText(QString::fromStdString(q.FieldByName("PRODUS" + n + "_COD_ANIMAL").AsString()));
    }
    for (QLabel* l : {lProdusSex[c], lProdusMatricol[c], lProdusCod[c]}) {
      SetShown(l, viu);
      // Shows or hides the caption stored by the constructor along with its value.
      if (auto* cap = qobject_cast<QLabel*>(l->property("captionLabel").value<QObject*>())) SetShown(cap, viu);
    }
    const QString shown = viu ? QString::fromStdString(sex) : QString();
    // The sex last drawn is kept as a property of the label, so the pixmap is replaced only when
    // it changes. A label that has none yet compares equal to an empty text.
    if (imgProdus[c]->property("sex").toString() != shown) {
      const QPixmap picture = CalfPicture(sex);
      imgProdus[c]->setPixmap(picture);
      imgProdus[c]->setProperty("sex", shown);
    }
    // A living calf whose sex is neither F nor M has no picture, so the label is hidden.
    SetShown(imgProdus[c], viu && !imgProdus[c]->pixmap().isNull());
  }
}

// Fills the newest event's panel and the pregnancy line. It fills them in list mode too, so
// switching the view needs no query.
void TfrmFemele::SetControlsEventOther() {
  const bool any = twEvents->rowCount() > 0;
  // With no events the fields are emptied and both the price and the pregnancy queries are
  // skipped.
  if (!any || !qEvents.Active()) {
    lTipEveniment->clear();
    lDataEveniment->clear();
    SetShown(pMontaDetails, false);
    lGestatie->clear();
    return;
  }
  // The newest event: the first row of the list.
  qEvents.First();
  const int kind = qEvents.FieldByName("TYPEOFEVENT").AsInteger();
  lTipEveniment->setText(QString::fromStdString(EventKindName(kind)));
  lDataEveniment->setText(QString::fromStdString(DateAndDays(qEvents.FieldByName("DATAEVENT").AsDateTime())));
  SetShown(pMontaDetails, kind == kEventMonta);
  if (kind == kEventMonta) {
    lNumarMonta->setText(QString::number(qEvents.FieldByName("NUMARMONTA").AsInteger()));
    lTaur->setText(QString::fromStdString(GetFullCodTaur(qEvents, "TAUR_MATRICOL", "TAUR_NUME", "TAUR_COD_ANIMAL")));
    lConfirmare->setText(QString::fromStdString(qEvents.FieldByName("CONFIRMARE_GESTATIE").AsString()));
    lObservatii->setText(QString::fromStdString(qEvents.FieldByName("OBS_INFO").AsString()));
    const auto options = CurrentOptions();
    // Both options must be on. Otherwise the price row is hidden and its query is not run.
    const bool pret = options->Bool(kOptionUseStocMaterialSeminal) && options->Bool(kOptionPretAchizitieMS);
    SetShown(lPretAchizitieCaption, pret);
    SetShown(lPretAchizitie, pret);
    lPretAchizitie->setText(pret ? QString::fromStdString(GetPretAchizitieMontaString(
                                       trRead, qEvents.FieldByName("IDEVENT").AsInteger()))
                                 : QString());
  }
  // The pregnancy line from the newest heat or mating.
  qIsGestanta.Close();
  qIsGestanta.ParamByName("IDANIMAL").SetAsInteger(fData.GetID());
  qIsGestanta.Open();
  // At most one row can come back, so Eof right after opening means there is no such event and the
  // line is left empty.
  lGestatie->setText(qIsGestanta.Eof()
                         ? QString()
                         : QString::fromStdString(GestatieText(qIsGestanta.FieldByName("TYPEOFEVENT").AsInteger(),
                                                               qIsGestanta.FieldByName("CONFIRMARE_GESTATIE").AsString(),
                                                               qIsGestanta.FieldByName("DATAEVENT").AsDateTime(),
                                                               CurrentOptions()->Int(kOptionTermenNastere), Today())));
}

// Queues a visibility change instead of making it, so that one refresh changes the layout once.
// Nothing is visible until ApplyShown runs.
void TfrmFemele::SetShown(QWidget* aWidget, bool aShown) {
  // The last request for a widget wins. If it was queued to be shown and is now wanted hidden
  // while still hidden, the old entry goes and no new one is needed.
  std::erase_if(fShown, [aWidget](const auto& aPending) { return aPending.first == aWidget; });
  // isHidden is the widget's own flag and does not depend on its parents. isVisible would report
  // false for every child while the window itself is not shown, and changes would be missed or
  // repeated.
  if (aWidget->isHidden() == aShown) fShown.emplace_back(aWidget, aShown);
}

// Applies the whole queue in one step, then empties it so that old requests are not repeated.
void TfrmFemele::ApplyShown() {
  if (fShown.empty()) return;
  SetVisibleTogether(fShown);
  fShown.clear();
}

void TfrmFemele::HideNoRightPages() { SetControlsByTypeOf(); }

// Brings everything on screen in line with the state: the loaded major event, the number of rows,
// the view mode, the selection and the user's role. It opens no query, so it may be called after
// any change of these.
void TfrmFemele::SetControlsByTypeOf() {
  // True for 0 as well, so an animal without a major event gets the message.
  const bool noMajor = fTypeOfMajor != kEventAvort && fTypeOfMajor != kEventFatare;
  SetShown(pAvort, fTypeOfMajor == kEventAvort);
  SetShown(pFatare, fTypeOfMajor == kEventFatare);
  SetShown(lMajor, noMajor);
  if (noMajor)
    ShowOptionMessage(lMajor, kOptionNoEventMajor, "Animalul nu are nici un eveniment MAJOR!", kFontNoEventMajor);
  const bool any = twEvents->rowCount() > 0;
  // Exactly one of the list, the newest event's panel and the message is shown, depending on the
  // view mode and on whether there are rows.
  SetShown(twEvents, typeOfViewEvents && any);
  SetShown(pUltimul, !typeOfViewEvents && any);
  SetShown(lNoEvent, !any);
  // Also applies what SetControlsEventMajor and SetControlsEventOther have queued.
  ApplyShown();
  if (!any)
    ShowOptionMessage(lNoEvent, kOptionNoEventFromMajor,
                      "Animalul nu are nici un eveniment de la ultimul eveniment MAJOR!", kFontNoEventFromMajor);
  actArataCurent->setChecked(!typeOfViewEvents);
  actArataToate->setChecked(typeOfViewEvents);
  const QColor face = palette().color(QPalette::Button);
  // 1 and 4 both select an event inside pEvents, so both highlight it. With 0 both areas keep the
  // plain colour.
  Paint(pEvents, selectedTypeOfEvent == 1 || selectedTypeOfEvent == 4 ? kAqua : face);
  Paint(pMajor, selectedTypeOfEvent == 2 ? kAqua : face);

  const TSessionValues v = Session().Values();
  // A lower role number carries more rights: role 3 may add and change but not delete, role 2 may
  // do all three, and role 4 may do none. A vendor session passes both tests.
  const bool change = v.isVendor || v.idRole < 4;
  const bool remove = v.isVendor || v.idRole < 3;
  for (QPushButton* b : {btnAdaugaCaldura, btnAdaugaMonta, btnAdaugaFatare, btnAdaugaIntarcare, btnAdaugaAvort,
                         btnModificaMemo})
    b->setEnabled(change);
  // Changing and deleting also need a selection, while adding does not.
  btnModificaEveniment->setEnabled(change && selectedTypeOfEvent >= 1);
  btnAdaugaHarem->setEnabled(change);
  btnModificaHarem->setEnabled(change);
  btnStergeHarem->setEnabled(remove);
  btnStergeEveniment->setEnabled(remove && selectedTypeOfEvent >= 1);
}

// Gives the ID of the selected event, or 0 when there is none; the callers treat values below 1 as
// nothing selected. It must follow the same branches as GetTypeOfEventSelected, as the two results
// are used together.
int TfrmFemele::GetIDEventSelected() {
  if (selectedTypeOfEvent == 2) return fIDMajor;
  // The list is filled in panel mode too, so row 0 is the event the panel shows.
  if (selectedTypeOfEvent == 1) return twEvents->rowCount() > 0 ? twEvents->item(0, 0)->data(Qt::UserRole).toInt() : 0;
  if (selectedTypeOfEvent != 4 || twEvents->selectedItems().isEmpty()) return 0;
  // The ID is stored in column 0 only, so the row is taken from the selected cell and the column
  // is fixed.
  return twEvents->item(twEvents->selectedItems().first()->row(), 0)->data(Qt::UserRole).toInt();
}

// Gives the kind that belongs to GetIDEventSelected. OpenDialogFor and DeleteHistoryEvent use it
// to choose what the ID refers to.
int TfrmFemele::GetTypeOfEventSelected() {
  if (selectedTypeOfEvent == 2) return fTypeOfMajor;
  if (selectedTypeOfEvent == 1)
    return twEvents->rowCount() > 0 ? twEvents->item(0, 0)->data(Qt::UserRole + 1).toInt() : 0;
  if (selectedTypeOfEvent != 4 || twEvents->selectedItems().isEmpty()) return 0;
  return twEvents->item(twEvents->selectedItems().first()->row(), 0)->data(Qt::UserRole + 1).toInt();
}

// Goes to the record of calf 1 or 2 of the calving shown. The calves' own IDs are looked up in
// FATARI by the calving's ID.
void TfrmFemele::GoToProdus(int aProdus) {
  if (fTypeOfMajor != kEventFatare || fIDMajor < 1 || !dmMain) return;
  int idAnimal = 0;
  try {
    auto q = CreateQuery(trRead);
    q->SQL().SetText("SELECT IDANIMAL1, IDANIMAL2 FROM FATARI WHERE ID = :ID");
    q->ParamByName("ID").SetAsInteger(fIDMajor);
    q->Open();
    if (!q->Eof()) idAnimal = q->FieldByName(aProdus == 1 ? "IDANIMAL1" : "IDANIMAL2").AsInteger();
    q->Close();
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
    return;
  }
  // No linked animal for this calf, so the double-click does nothing.
  if (idAnimal < 1) return;
  TAnimalRecord r;
  // Cleared before the lookup, so an ID below 1 afterwards means that nothing was found.
  ClearAnimalRecord(r);
  DmLookups().GetAnimalByParam(dmMain->ibtrRead(), 1, r, std::to_string(idAnimal));
  if (r.ID < 1) {
    ShowWarningMessage("Nu s-a putut identifica acest cod!");
    return;
  }
  if (IAnimalNavigation* n = AnimalNavigation()) n->GoToAnimal(r);
}

// Opens the dialog that fits the kind and returns the saved event's ID, or a negative value when
// there is nothing to refresh. Each dialog lives in its own case block and is destroyed on return.
int TfrmFemele::OpenDialogFor(int aTypeOfEvent, int aState, int aID) {
  const int animal = fData.GetID();
  switch (aTypeOfEvent) {
    case kEventMonta: {
      TfrmEventMonte d(this);
      return OpenEventDialog(d, animal, aState, aID);
    }
    case kEventAvort: {
      TfrmEventAvort d(this);
      return OpenEventDialog(d, animal, aState, aID);
    }
    case kEventFatare: {
      TfrmEventFatare d(this);
      return OpenEventDialog(d, animal, aState, aID);
    }
    case kEventIntarcare: {
      TfrmEventIntarcare d(this);
      return OpenEventDialog(d, animal, aState, aID);
    }
    case kEventCalduri: {
      TfrmEventCalduri d(this);
      return OpenEventDialog(d, animal, aState, aID);
    }
    default:
      // A kind without a dialog is treated by the callers like a dialog that saved nothing.
      return -1;
  }
}

void TfrmFemele::AdaugaClick(int aTypeOfEvent) {
  // The question is asked only for an abortion of an animal of type kTypeViteaGestatie; in the
  // other cases the dialog opens directly. Any answer but yes stops here.
  if (aTypeOfEvent == kEventAvort && fData.GetTypeOf() == kTypeViteaGestatie &&
      ShowConfirmMessage(FormatMsg("Adaugarea unui avort valid (cu mai mult de %D zile de la ultima monta) va "
                                   "transfera aceasta vitea de la Gestatie la Vaci.\r\nSunteti Sigur?",
                                   {std::to_string(CurrentOptions()->Int(kOptionNrZileAvort))})) != kMessageResultYes)
    return;
  const int result = OpenDialogFor(aTypeOfEvent, dssInsert, -1);
  // The result is passed on so that the new event is selected after the reload.
  if (result >= 0) RefreshInfo(result);
}

void TfrmFemele::ModificaEvenimentClick() {
  // Double-clicks arrive here without going through the button, so its enabled state is what holds
  // them to the role and selection rules.
  if (!btnModificaEveniment->isEnabled()) return;
  const int id = GetIDEventSelected();
  if (id < 1) {
    ShowWarningMessage("Nu este selectata nici o inregistrare!");
    return;
  }
  const int result = OpenDialogFor(GetTypeOfEventSelected(), dssEdit, id);
  if (result >= 0) RefreshInfo(result);
}

void TfrmFemele::StergeEvenimentClick() {
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti acesta inregistrare?") != kMessageResultYes) return;
  const int id = GetIDEventSelected();
  if (id >= 1) {
    try {
      // Runs in the data module's delete transaction, because trRead is read-only.
      DeleteHistoryEvent(fData.ibtrDeleteLocal, fData.GetID(), GetTypeOfEventSelected(), id);
      // Nothing stays selected after a delete.
      selectedTypeOfEvent = 0;
    } catch (const std::exception& e) {
      ShowErrorMessage(DatabaseError(e.what()));
    }
  }
  // Reached after a failed delete as well, so the window shows what is really stored.
  RefreshInfo(-1);
}

void TfrmFemele::ModificaMemoClick() {
  TfrmEventOtherData d(this);
  // The texts belong to the animal rather than to an event, so there is no event ID to pass.
  const int result = OpenEventDialog(d, fData.GetID(), dssInsert, -1);
  if (result >= 0) RefreshInfo(result);
}

void TfrmFemele::OpenRefreshMiscariHarem() {
  // Set directly and not through SetShown, because the test below needs the new state at once.
  pHarem->setVisible(CurrentOptions()->Bool(kOptionMonteHarem));
  qMiscariHarem.Close();
  lMiscareHarem->clear();
  // With the option off the query stays closed, and GetIDMiscareLotHarem then reports no stay.
  if (pHarem->isHidden()) return;
  if (!trRead.InTransaction()) trRead.StartTransaction();
  qMiscariHarem.ParamByName("AIDANIMAL").SetAsInteger(fData.GetID());
  qMiscariHarem.Open();
  if (qMiscariHarem.Eof() || qMiscariHarem.FieldByName("ID").AsInteger() <= 0) return;
  const TDateTime inceput = qMiscariHarem.FieldByName("DATA_INCEPUT").AsDateTime();
  lMiscareHarem->setText(QString::fromStdString(FormatMsg(
      "Lot Harem:%S, Taur: %S, din data %S (%D zile), operator %S",
      {qMiscariHarem.FieldByName("NUME_LOT_HAREM").AsString(),
       GetFullCodTaur(qMiscariHarem, "TAUR_MATRICOL", "TAUR_NUME", "TAUR_COD_ANIMAL"), DisplayDateText(inceput),
       std::to_string(static_cast<long long>(std::floor(Today()) - std::floor(inceput))),
       qMiscariHarem.FieldByName("OPERATOR_INCEPUT_NUME").AsString() + " " +
           qMiscariHarem.FieldByName("OPERATOR_INCEPUT_PRENUME").AsString()})));
}

// Depends on qMiscariHarem still being open on its first row, as OpenRefreshMiscariHarem leaves
// it. Gives -1 when it is closed or has no row.
int TfrmFemele::GetIDMiscareLotHarem() {
  if (!qMiscariHarem.Active() || qMiscariHarem.Eof()) return -1;
  return qMiscariHarem.FieldByName("ID").AsInteger();
}

// Adds or changes a stay. The dialog object stays alive to the end because its results are read
// after it has closed.
void TfrmFemele::OpenHaremDialog(int aState, int aID) {
  TfrmMiscariHaremModify d(this);
  if (OpenEventDialog(d, fData.GetID(), aState, aID) < 0) return;
  // Reloads before the question about a mating, so the stay just saved is already shown behind it.
  RefreshInfo(-1);
  // A stay closed without a mating of its bull inside it: offer to record that mating.
  if (!d.isIntervalClosed || d.MontaFound()) return;
  if (ShowConfirmMessage("Animalul a fost montat?") != kMessageResultYes) return;
  TfrmEventMonte monta(this);
  // The bull of the stay is offered in the mating dialog, so the user need not look him up again.
  monta.SetPreselectedTaur(d.fIDTAUR_Selected);
  const int result = OpenEventDialog(monta, fData.GetID(), dssInsert, -1);
  if (result >= 0) RefreshInfo(result);
}

void TfrmFemele::AdaugaHaremClick() {
  // An animal can be in one lot at a time, so the open stay has to be closed or deleted first.
  if (GetIDMiscareLotHarem() > 0) {
    ShowWarningMessage("Animalul se gaseste deja intr-un lot in acest moment!");
    return;
  }
  OpenHaremDialog(dssInsert, -1);
}

void TfrmFemele::ModificaHaremClick() {
  const int id = GetIDMiscareLotHarem();
  if (id < 1) {
    ShowWarningMessage("Nu este selectata nici o inregistrare!");
    return;
  }
  OpenHaremDialog(dssEdit, id);
}

void TfrmFemele::StergeHaremClick() {
  const int id = GetIDMiscareLotHarem();
  if (id < 1) {
    ShowWarningMessage("Nu este selectata nici o inregistrare!");
    return;
  }
  if (ShowConfirmMessage("Sunteti sigur ca doriti sa stergeti acesta inregistrare?") != kMessageResultYes) return;
  TIB_Transaction& t = fData.ibtrDeleteLocal;
  try {
    // The same transaction serves the event deletes and may already be active.
    if (!t.InTransaction()) t.StartTransaction();
    DmDeletes().DeleteRecord(t, "MISCARI_HAREM", id);
    // After this commit trRead sees the change on its next reopen, since it reads committed data.
    t.CommitRetaining();
  } catch (const std::exception& e) {
    // Undoes the failed delete before the message box, so no half-done work is left pending while
    // the user reads it.
    RollbackRetainingIfActive(t);
    ShowErrorMessage(DatabaseError(e.what()));
  }
  // Runs after success and failure alike and reopens the harem query through RefreshEvents.
  RefreshInfo(-1);
}

}  // namespace bovaris
