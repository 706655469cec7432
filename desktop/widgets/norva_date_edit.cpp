/*
 * Provides a popup month calendar, two date editors that open it, and routines that walk a form's
 * widgets to set their language or confirm old dates. An editor fills its own TDateInfo with the
 * value and limits, hands its address to the calendar's Setup and shows the calendar. A choice is
 * written into that same structure, the calendar hides, and closedWithChoice tells the editor to
 * take it over. TnorvaDateEdit keeps the value in its own fields, while TIB_norvaDateEdit works on
 * a dataset field through a data link. The form checks first move the focus, so that the edit in
 * use finishes its input.
 */
#include "desktop/widgets/norva_date_edit.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "desktop/widgets/db_controls.h"
#include "desktop/widgets/ui_dialogs.h"

namespace bovaris {

TDateTime MaxEditDate() { return EncodeDate(2100, 12, 31); }

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Under the edit, above it near the bottom of the screen, pushed left at
// the right edge.
void PlacePopup(QWidget* popup, QWidget* edit) {
  // The size must be settled first, since the tests below use it. With the edit's top at 1000,
  // height 24, a popup 250 high and a screen area ending at 1079, y = 1024 would reach 1274, so
  // the popup moves up to 1000 - 250 = 750.
  popup->adjustSize();
  QPoint p = edit->mapToGlobal(QPoint(0, edit->height()));
  if (const QScreen* screen = edit->screen()) {
    const QRect area = screen->availableGeometry();
    if (p.y() + popup->height() > area.bottom())
      p.setY(edit->mapToGlobal(QPoint(0, 0)).y() - popup->height());
    if (p.x() + popup->width() > area.right()) p.setX(area.right() - popup->width());
  }
  popup->move(p);
}

// Compares the exact class, so a derived class with its own Q_OBJECT does not match. The
// static_casts in the window routines rest on this test.
bool IsDateEditClass(const QObject* o, const char* name) {
  return std::string(o->metaObject()->className()) == std::string("bovaris::") + name;
}

// Tells the form walks where to descend. The casts also accept derived classes, but a plain
// QWidget is matched by its exact class name, so a custom widget derived directly from QWidget is
// not entered unless it is a window.
bool IsContainer(const QObject* o) {
  return qobject_cast<const QFrame*>(o) || qobject_cast<const QGroupBox*>(o) ||
         qobject_cast<const QTabWidget*>(o) || qobject_cast<const QStackedWidget*>(o) ||
         (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) ||
         std::string(o->metaObject()->className()) == "QWidget";
}

const TDateTime k1970 = 25569;  // 1 January 1970

}  // namespace

// ---------------------------------------------------------------- calendar

TfrmCalendar::TfrmCalendar(QWidget* parent) : QFrame(parent, Qt::Popup) {
  // Being a Qt::Popup window, it closes on a click outside; no choice is then recorded and
  // closedWithChoice is not sent.
  setFrameStyle(QFrame::Box | QFrame::Plain);
  auto* grid = new QGridLayout(this);
  PrevB = new QPushButton(QStringLiteral("<<"), this);
  NextB = new QPushButton(QStringLiteral(">>"), this);
  MonthL = new QLabel(this);
  MonthL->setAlignment(Qt::AlignCenter);
  lYear = new QLabel(this);
  YearSE = new QSpinBox(this);
  YearSE->setRange(1900, 2200);
  // The month line has a layout of its own, so that its widths leave the
  // seven day columns alike.
  auto* head = new QHBoxLayout;
  head->addWidget(PrevB);
  head->addWidget(MonthL, 1);
  head->addWidget(lYear);
  head->addWidget(YearSE);
  head->addWidget(NextB);
  grid->addLayout(head, 0, 0, 1, 7);
  for (int i = 0; i < 7; ++i) {
    lWeekDays[static_cast<std::size_t>(i)] = new QLabel(this);
    lWeekDays[static_cast<std::size_t>(i)]->setAlignment(Qt::AlignCenter);
    lWeekDays[static_cast<std::size_t>(i)]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(lWeekDays[static_cast<std::size_t>(i)], 1, i);
  }
  lWeekDays[6]->setStyleSheet(QStringLiteral("color: red"));
  // Button i stands in row 2 + i / 7 and column i % 7: i = 9 is row 3, column 2, a Wednesday. The
  // tag -1 marks a button without a day until ShowMonth fills it.
  for (int i = 0; i < kCalendarButtons; ++i) {
    auto* b = new QPushButton(this);
    b->setMinimumWidth(34);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setObjectName(QStringLiteral("b%1").arg(i + 1));
    fButtons[static_cast<std::size_t>(i)] = b;
    fTags[static_cast<std::size_t>(i)] = -1;
    grid->addWidget(b, 2 + i / 7, i % 7);
    connect(b, &QPushButton::clicked, this, [this, i] { ChooseButton(i); });
  }
  sbToday = new QPushButton(this);
  sbNull = new QPushButton(this);
  sbToday->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  sbNull->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  grid->addWidget(sbToday, 8, 3, 1, 2);
  grid->addWidget(sbNull, 8, 5, 1, 2);
  for (int i = 0; i < 7; ++i) grid->setColumnStretch(i, 1);
  connect(PrevB, &QPushButton::clicked, this, [this] { PreviousMonth(); });
  connect(NextB, &QPushButton::clicked, this, [this] { NextMonth(); });
  connect(sbToday, &QPushButton::clicked, this, [this] { ChooseToday(); });
  connect(sbNull, &QPushButton::clicked, this, [this] { ChooseNull(); });
  // The spin box also reports changes made by code; fDrawing filters those out, or ShowMonth would
  // be entered again through GoToYear.
  connect(YearSE, &QSpinBox::valueChanged, this, [this](int y) {
    if (!fDrawing && y >= 1000) GoToYear(y);
  });
  SetLanguage(Ro);
}

TDateTime TfrmCalendar::Now() const { return Today ? Today() : bovaris::Today(); }

void TfrmCalendar::SetLanguage(TLanguage language) {
  fLanguage = language;
  static const char* const en[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                   "Friday", "Saturday", "Sunday"};
  static const char* const ro[] = {"Luni", "Marti", "Miercuri", "Joi", "Vineri", "Sambata", "Duminica"};
  const bool isEn = language == En;
  sbToday->setText(isEn ? QStringLiteral("Today") : QStringLiteral("Azi"));
  sbNull->setText(QStringLiteral("Null"));
  lYear->setText(isEn ? QStringLiteral("Year") : QStringLiteral("Anul"));
  // The widest day name plus 6 pixels, at least 34, becomes the minimum of all seven columns, so
  // the grid stays even in both languages.
  int widest = 34;
  for (std::size_t i = 0; i < 7; ++i) {
    lWeekDays[i]->setText(QString::fromLatin1(isEn ? en[i] : ro[i]));
    widest = std::max(widest, lWeekDays[i]->fontMetrics().horizontalAdvance(lWeekDays[i]->text()) + 6);
  }
  // Seven columns of one width: the widest day name's.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    for (int i = 0; i < 7; ++i) grid->setColumnMinimumWidth(i, widest);
  if (fYear) ShowMonth(fYear, fMonth);
}

// Keeps the pointer, not a copy: the structure must live as long as the calendar uses it. FMinDate
// must not be later than FMaxDate, as std::clamp requires.
void TfrmCalendar::Setup(TDateInfo* info) {
  fInfo = info;
  const TDateTimeParts lo = DecodeDateTime(info->FMinDate), hi = DecodeDateTime(info->FMaxDate);
  // Narrowing the range can change the value and raise valueChanged, which would draw a month in
  // the middle of the setup.
  fDrawing = true;
  YearSE->setRange(lo.year, hi.year);
  fDrawing = false;
  int y = info->FYear, m = info->FMonth;
  // A null date opens on today's month, moved into the limits: with a maximum of 31.12.2020 and a
  // later today, December 2020 is shown.
  if (info->isNULL) {
    const TDateTime today =
        std::clamp(std::floor(Now()), std::floor(info->FMinDate), std::floor(info->FMaxDate));
    const TDateTimeParts t = DecodeDateTime(today);
    y = t.year;
    m = t.month;
  }
  YearSE->setVisible(info->Xyear);
  lYear->setVisible(info->Xyear);
  const TDateTime today = std::floor(Now());
  // Today can be chosen only if the year is shown and the day lies within the limits; ChooseToday
  // itself does not test that.
  sbToday->setEnabled(info->Xyear && today >= std::floor(info->FMinDate) &&
                      today <= std::floor(info->FMaxDate));
  sbNull->setEnabled(info->XNull);
  info->Changed = false;
  info->IsNow = false;
  ShowMonth(y, m);
}

// Each change of the shown month ends here; year 0 means there is none to draw. The tag receives
// the day its button stands for, which ChooseButton reads later. Without fInfo the limits run from
// 0 to MaxEditDate.
void TfrmCalendar::ShowMonth(int year, int month) {
  if (year == 0) return;
  fYear = year;
  fMonth = month;
  fDrawing = true;
  MonthL->setText(Q(GetMonthName(month, fLanguage)));
  YearSE->setValue(year);
  fDrawing = false;
  const TDateTime lo = fInfo ? fInfo->FMinDate : 0, hi = fInfo ? fInfo->FMaxDate : MaxEditDate();
  const auto layout = CalendarMonthLayout(year, month, lo, hi);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    fButtons[i]->setText(Q(layout[i].caption));
    fButtons[i]->setEnabled(layout[i].enabled);
    fTags[i] = layout[i].tag;
  }
}

// Stops at the month that holds the minimum date: with 15.03.2020, March 2020 is the last one
// reached. January steps to December of the year before only when the year may change and the spin
// box allows it.
void TfrmCalendar::PreviousMonth() {
  const TDateTimeParts lo = DecodeDateTime(fInfo ? fInfo->FMinDate : 0);
  if (fYear < lo.year || (fYear == lo.year && fMonth <= lo.month)) return;
  if (fMonth > 1) {
    ShowMonth(fYear, fMonth - 1);
  } else if ((!fInfo || fInfo->Xyear) && fYear - 1 >= YearSE->minimum()) {
    ShowMonth(fYear - 1, 12);
  }
}

void TfrmCalendar::NextMonth() {
  const TDateTimeParts hi = DecodeDateTime(fInfo ? fInfo->FMaxDate : MaxEditDate());
  if (fYear > hi.year || (fYear == hi.year && fMonth >= hi.month)) return;
  if (fMonth < 12) {
    ShowMonth(fYear, fMonth + 1);
  } else if ((!fInfo || fInfo->Xyear) && fYear + 1 <= YearSE->maximum()) {
    ShowMonth(fYear + 1, 1);
  }
}

void TfrmCalendar::GoToYear(int year) {
  year = std::clamp(year, YearSE->minimum(), YearSE->maximum());
  ShowMonth(year, fMonth ? fMonth : 1);
}

// The order matters: the receiver reads fInfo during the signal, so the result must be complete
// and the popup hidden before it is sent.
void TfrmCalendar::Choose(int year, int month, int day, bool null) {
  if (fInfo) {
    fInfo->FYear = static_cast<std::uint16_t>(year);
    fInfo->FMonth = static_cast<std::uint16_t>(month);
    fInfo->FDay = static_cast<std::uint16_t>(day);
    fInfo->isNULL = null;
    fInfo->Changed = true;
  }
  hide();
  emit closedWithChoice();
}

void TfrmCalendar::ChooseButton(int index) {
  if (index < 0 || index >= kCalendarButtons) return;
  const int tag = fTags[static_cast<std::size_t>(index)];
  if (tag == -1) return;
  Choose(fYear, fMonth, tag, false);
}

void TfrmCalendar::ChooseToday() {
  const TDateTimeParts t = DecodeDateTime(Now());
  if (fInfo) fInfo->IsNow = true;
  Choose(t.year, t.month, t.day, false);
}

// The date parts go along with the null mark because TnorvaDateEdit copies them even then and
// needs valid ones to build a date from.
void TfrmCalendar::ChooseNull() {
  Choose(fInfo ? fInfo->FYear : fYear, fInfo ? fInfo->FMonth : fMonth, fInfo ? fInfo->FDay : 1, true);
}

void TfrmCalendar::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    hide();  // no choice
    return;
  }
  QFrame::keyPressEvent(e);
}

void TfrmCalendar::hideEvent(QHideEvent* e) { QFrame::hideEvent(e); }

// ---------------------------------------------------------------- TnorvaDateEdit

TnorvaDateEdit::TnorvaDateEdit(QWidget* parent)
    : QComboBox(parent), fMaxDate(MaxEditDate()), fCalendar(new TfrmCalendar(this)) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  const TDateTimeParts t = DecodeDateTime(bovaris::Today());
  fYear = t.year;
  fMonth = t.month;
  fDay = t.day;
  fCalendar->SetLanguage(Ro);
  fCalendar->Today = [this] { return Now(); };
  lineEdit()->installEventFilter(this);
  connect(fCalendar, &TfrmCalendar::closedWithChoice, this, [this] { TakeCalendarChoice(); });
  ShowText();
}

TnorvaDateEdit::~TnorvaDateEdit() = default;

QSize TnorvaDateEdit::minimumSizeHint() const {
  // Wide enough for the longest text of the kind, with the drop-down button
  // and the line edit's own margins (an empty combo box would be narrower).
  const QString sample = fKind == deTime          ? QStringLiteral("00:00")
                         : fKind == deDayAndMonth ? QStringLiteral("00.00")
                                                  : QStringLiteral("00.00.0000");
  const QFontMetrics fm = fontMetrics();
  int widest = 0;
  // Digit widths can differ in a font, so each character of the sample is counted as wide as the
  // widest digit: ten characters at 8 pixels need 80.
  for (QChar digit : QStringLiteral("0123456789")) widest = std::max(widest, fm.horizontalAdvance(digit));
  const int text = std::max(fm.horizontalAdvance(sample), widest * static_cast<int>(sample.size()));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  const QSize need = style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text + 8, fm.height()), this);
  return QComboBox::minimumSizeHint().expandedTo(need);
}

QSize TnorvaDateEdit::sizeHint() const { return QComboBox::sizeHint().expandedTo(minimumSizeHint()); }

TDateTime TnorvaDateEdit::Now() {
  TDateTime now = bovaris::Now();
  if (OnGetNow) OnGetNow(this, now);
  return now;
}

// The time of day is added for the date kinds too, so the result need not be midnight; deTime
// gives a fraction of a day, 06:00 being 0.25.
TDateTime TnorvaDateEdit::CurrentValue() const {
  if (fKind == deTime) return EncodeTime(fHour, fMinute, 0);
  return EncodeDate(fYear, fMonth, fDay) + EncodeTime(fHour, fMinute, 0);
}

void TnorvaDateEdit::ShowText() {
  if (fLeaving && fDefaulted.isEmpty()) return;  // not rewritten while being left
  const QString t = fNull ? QString() : Q(DateEditText(fKind, fYear, fMonth, fDay, fHour, fMinute));
  if (lineEdit()->text() != t) lineEdit()->setText(t);
  setToolTip(fDefaulted.isEmpty() ? QString() : QStringLiteral("Completat automat: ") + fDefaulted);
}

void TnorvaDateEdit::SetKind(TDEType kind) {
  fKind = kind;
  // 1996 is a leap year, so 29.02 stays a valid date.
  if (kind == deDayAndMonth) fYear = 1996;
  ShowText();
  updateGeometry();
}

// Takes over typed text first, so it can emit OnChange; unreadable text leaves the last value.
TDateTime TnorvaDateEdit::Date() {
  Validate(false);
  return CurrentValue();
}

// A full date outside the limits is ignored, and the text is drawn again from the stored parts.
// OnChange is sent only while fChanging is set, so a plain call from the program is silent.
void TnorvaDateEdit::SetDate(TDateTime value) {
  const bool inRange = fKind == deDayAndMonth || fKind == deTime || (value >= fMinDate && value <= fMaxDate);
  if (value != CurrentValue() && inRange) {
    const TDateTimeParts p = DecodeDateTime(value);
    const bool changed = p.year != fYear || p.month != fMonth || p.day != fDay || p.hour != fHour ||
                         p.minute != fMinute || fNull;
    if (fKind != deTime) {
      fYear = fKind == deDayAndMonth ? fYear : p.year;
      fMonth = p.month;
      fDay = p.day;
    }
    fHour = p.hour;
    fMinute = p.minute;
    fNull = false;
    if (changed && fChanging) emit OnChange();
  }
  fDefaulted.clear();
  ShowText();
}

// True is ignored unless null is allowed. False brings back the date parts, which are kept while
// the edit is null.
void TnorvaDateEdit::SetDataNull(bool value) {
  if (value) {
    if (fCanNull) fNull = true;
  } else {
    fNull = false;
  }
  ShowText();
}

void TnorvaDateEdit::SetCanNull(bool value) {
  fCanNull = value;
  if (!value && fNull) {
    fNull = false;
    ShowText();
  }
}

void TnorvaDateEdit::SetMinDate(TDateTime value) {
  if (value < 0) value = 0;
  fMinDate = value;
  if (fKind == deDate && !fNull && CurrentValue() < value) SetDate(value);
}

// With 15.06.2020 in the edit, a maximum of 31.12.2019 changes it to 31.12.2019; a maximum beyond
// MaxEditDate is cut to it.
void TnorvaDateEdit::SetMaxDate(TDateTime value) {
  if (value > MaxEditDate()) value = MaxEditDate();
  fMaxDate = value;
  if (fKind == deDate && !fNull && CurrentValue() > value) SetDate(value);
}

bool TnorvaDateEdit::Valid() { return Validate(false); }

bool TnorvaDateEdit::ValidateWithMessages() { return Validate(true); }

// Reads the text into the stored parts and tells whether it is acceptable. Unreadable text changes
// nothing, but a readable date outside the limits is stored, and announced if new, before false is
// returned. Empty text means null and passes only if null is allowed.
bool TnorvaDateEdit::Validate(bool messages) {
  const std::string text = lineEdit()->text().toStdString();
  if (Trim(text).empty()) {
    if (!fCanNull) {
      if (messages) ShowDialog(TDialogKind::Error, Error, this);
      return false;
    }
    if (!fNull) {
      fNull = true;
      emit OnChange();
    }
    fDefaulted.clear();
    ShowText();
    return true;
  }
  // The edit's own text is read back on later calls; without this flag the note of parts filled in
  // by default could be wiped by the next check.
  const bool unchanged = !fNull && text == DateEditText(fKind, fYear, fMonth, fDay, fHour, fMinute);
  const TDateTextValue v = ReadDateEditText(fKind, text);
  if (!v.ok) {
    if (messages) ShowDialog(TDialogKind::Error, Error, this);
    return false;
  }
  bool changed = fNull;
  fNull = false;
  if (fKind == deTime) {
    changed = changed || v.hour != fHour || v.minute != fMinute;
    fHour = v.hour;
    fMinute = v.minute;
  } else {
    changed = changed || v.month != fMonth || v.day != fDay || (fKind == deDate && v.year != fYear);
    if (fKind == deDate) fYear = v.year;
    fMonth = v.month;
    fDay = v.day;
  }
  // parts taken by default are shown at once, even while the edit is left
  if (!unchanged) fDefaulted = Q(v.defaulted);
  ShowText();
  if (changed) emit OnChange();
  if (fKind != deDate) return true;
  const TDateTime value = CurrentValue();
  if (value < fMinDate || value > fMaxDate) {
    if (messages) ShowDialog(TDialogKind::Error, Error, this);
    return false;
  }
  return true;
}

bool TnorvaDateEdit::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lineEdit()) {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      // The press is swallowed and only remembered; the release then validates, so a release whose
      // press went elsewhere does nothing here.
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        fEnterPressed = true;
        return true;
      }
      const QString t = k->text();
      if (t.size() == 1 && t.at(0).isPrint()) {
        const QChar c = t.at(0);
        const QChar sep = fKind == deTime ? QLatin1Char(':') : QLatin1Char('.');
        if (!c.isDigit() && c != sep) return true;  // discarded
        if (fNull) {
          // a key into a null edit starts from today
          fChanging = true;
          const TDateTime now = Now();
          fNull = false;
          const TDateTimeParts p = DecodeDateTime(now);
          if (fKind != deTime) {
            if (fKind == deDate) fYear = p.year;
            fMonth = p.month;
            fDay = p.day;
          }
          fHour = p.hour;
          fMinute = p.minute;
          ShowText();
          // With everything selected, the key, which still goes on to the line edit, replaces
          // today's text.
          lineEdit()->selectAll();
          emit OnChange();
          fChanging = false;
        }
      }
    } else if (e->type() == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(e);
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && fEnterPressed) {
        fEnterPressed = false;
        fChanging = true;
        Validate(false);
        fChanging = false;
        return true;
      }
    } else if (e->type() == QEvent::FocusIn) {
      // Delayed until the line edit has done its own focus handling, which can change the
      // selection; the first two characters are the day or the hour.
      QTimer::singleShot(0, lineEdit(), [le = lineEdit()] { le->setSelection(0, 2); });
    } else if (e->type() == QEvent::FocusOut) {
      if (fCalendar->isVisible()) return false;
      fLeaving = true;
      const bool ok = Validate(true);
      fLeaving = false;
      // The focus change is still under way, so the return to the edit is queued.
      if (!ok) QTimer::singleShot(0, lineEdit(), [le = lineEdit()] { le->setFocus(); });
    }
  }
  return QComboBox::eventFilter(watched, e);
}

// Replaces the combo box list with the calendar; the time kind has none. Setup comes before
// PlacePopup because showing or hiding the year can change the size to be placed.
void TnorvaDateEdit::showPopup() {
  if (fKind == deTime || !isEnabled()) return;
  fInfo.FYear = static_cast<std::uint16_t>(fKind == deDayAndMonth ? 1996 : fYear);
  fInfo.FMonth = static_cast<std::uint16_t>(fMonth);
  fInfo.FDay = static_cast<std::uint16_t>(fDay);
  fInfo.isNULL = fNull;
  fInfo.FMinDate = fMinDate;
  fInfo.FMaxDate = fMaxDate;
  fInfo.Xyear = fKind == deDate;
  fInfo.XNull = fCanNull;
  fCalendar->Setup(&fInfo);
  PlacePopup(fCalendar, this);
  fCalendar->show();
}

void TnorvaDateEdit::hidePopup() {
  fCalendar->hide();
  QComboBox::hidePopup();
}

void TnorvaDateEdit::TakeCalendarChoice() {
  if (!fInfo.Changed) return;
  // The parts are stored and shown before Validate reads the text, so it compares the text with
  // the new choice, not with the old date.
  if (fKind == deDate) fYear = fInfo.FYear;
  fMonth = fInfo.FMonth;
  fDay = fInfo.FDay;
  fNull = fInfo.isNULL && fCanNull;
  fDefaulted.clear();
  ShowText();
  Validate(false);
  emit OnChange();
}

// ---------------------------------------------------------------- TIB_norvaDateEdit

TIB_norvaDateEdit::TIB_norvaDateEdit(QWidget* parent)
    : QLineEdit(parent), DateMax(MaxEditDate()), fCalendar(new TfrmCalendar(this)) {
  // The first function shows the field in the edit, the second stores the edit in the field.
  // Unreadable text throws before the field is touched, so the field keeps its value.
  fLink = std::make_unique<TFieldDataLink>(
      this,
      [this] {
        const TField* f = fLink->Field();
        setText(f && !f->IsNull() ? Q(DisplayDateText(f->AsDateTime())) : QString());
      },
      [this] {
        TField* f = fLink->Field();
        if (!f) return;
        TDateTime d = 0;
        if (IsNullDate())
          f->Clear();
        else if (ReadDisplayDate(text().toStdString(), d))
          f->SetAsDateTime(d);
        else
          throw EConvertError(Error.toStdString());
      });
  setMaxLength(10);
  QAction* ellipsis = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  ellipsis->setText(QStringLiteral("..."));
  connect(ellipsis, &QAction::triggered, this, [this] { EllipsisClick(); });
  connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
  connect(fCalendar, &TfrmCalendar::closedWithChoice, this, [this] { TakeCalendarChoice(); });
}

TIB_norvaDateEdit::~TIB_norvaDateEdit() = default;

void TIB_norvaDateEdit::SetDataSource(TDataSource* source) { fLink->SetDataSource(source); }
void TIB_norvaDateEdit::SetDataField(const std::string& field) { fLink->SetDataField(field); }

// 0 stands for empty and for unreadable text alike.
TDateTime TIB_norvaDateEdit::Date() const {
  TDateTime d = 0;
  return ReadDisplayDate(text().toStdString(), d) ? d : 0;
}

bool TIB_norvaDateEdit::IsNullDate() const { return text().trimmed().isEmpty(); }

// fTyped must be set before the base class handles the key, because the text changes, and
// TextChanged runs, inside that call. Printable characters other than digits and separators are
// dropped.
void TIB_norvaDateEdit::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  if (e->key() == Qt::Key_Delete) {
    fTyped = true;
  } else if (t.size() == 1 && t.at(0).isPrint()) {
    const QChar c = t.at(0);
    if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('/') && c != QLatin1Char('\\')) return;
    fTyped = true;
  } else if (e->key() == Qt::Key_Backspace) {
    fTyped = true;
  }
  QLineEdit::keyPressEvent(e);
}

void TIB_norvaDateEdit::TextChanged() {
  if (fLink->Showing()) return;
  const bool typed = fTyped;
  fTyped = false;
  if (typed && !fLink->BeginChange()) {
    fLink->Reset();
    return;
  }
  const QString trimmed = text().trimmed();
  if (typed) {
    TDateTime d = 0;
    const bool reads = ReadDisplayDate(trimmed.toStdString(), d);
    // Ten characters count as a full date, and so do eight if the year is not still being typed:
    // 5.3.2024 counts, while 05.03.20 has a dot at index 5 and 5.12.202 one at index 4.
    const bool complete = trimmed.size() == 10 || (trimmed.size() == 8 && trimmed.at(4) != QLatin1Char('.') &&
                                                   trimmed.at(5) != QLatin1Char('.'));
    if (trimmed.isEmpty() || (reads && complete)) emit OnChange();
  } else if (trimmed.size() > 1) {
    emit OnChange();
  }
}

// Anything passes while the dataset is not being edited. Text made of separators alone counts as
// empty, and the limits are compared by whole days, so a time on the last day is still within
// them.
bool TIB_norvaDateEdit::ValidateEdit() {
  TDataSource* src = fLink->DataSource();
  TNativeDataSet* ds = src ? src->DataSet() : nullptr;
  if (!ds || !ds->Active() || !src->Editing()) return true;
  QString bare = text();
  bare.remove(QLatin1Char(' ')).remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('\\'));
  if (bare.isEmpty()) return true;
  TDateTime d = 0;
  if (ReadDisplayDate(text().toStdString(), d) && std::floor(d) >= std::floor(DateMin) &&
      std::floor(d) <= std::floor(DateMax))
    return true;
  ShowDialog(TDialogKind::Error, Error, this);
  return false;
}

void TIB_norvaDateEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (fCalendar->isVisible()) return;
  if (!ValidateEdit()) return;
  fLink->UpdateData();
}

void TIB_norvaDateEdit::EllipsisClick() {
  TDataSource* src = fLink->DataSource();
  TField* f = fLink->Field();
  if (!f || isReadOnly() || !src || !(src->Editing() || src->CanModify())) return;
  // A click while the calendar is open stores the current moment, time included, instead of
  // opening it again.
  if (fCalendar->isVisible()) {
    if (!fLink->BeginChange()) return;
    f->SetAsDateTime(Now());
    fLink->Reset();
    fCalendar->hide();
    return;
  }
  const bool null = f->IsNull();
  const TDateTimeParts p = DecodeDateTime(null ? Today() : f->AsDateTime());
  fInfo.FYear = static_cast<std::uint16_t>(p.year);
  fInfo.FMonth = static_cast<std::uint16_t>(p.month);
  fInfo.FDay = static_cast<std::uint16_t>(p.day);
  fInfo.isNULL = null;
  fInfo.FMinDate = DateMin;
  fInfo.FMaxDate = DateMax;
  fInfo.Xyear = true;
  fInfo.XNull = CanNull;
  fCalendar->Setup(&fInfo);
  PlacePopup(fCalendar, this);
  fCalendar->show();
}

void TIB_norvaDateEdit::TakeCalendarChoice() {
  if (!fInfo.Changed) return;
  TField* f = fLink->Field();
  // BeginChange must agree before the field is touched. A chosen day is stored without a time of
  // day.
  if (!f || !fLink->BeginChange()) return;
  if (fInfo.isNULL)
    f->Clear();
  else
    f->SetAsDateTime(EncodeDate(fInfo.FYear, fInfo.FMonth, fInfo.FDay));
  fLink->Reset();
  emit OnChange();
}

// ---------------------------------------------------------------- window routines

void SetDateEditLanguage(QWidget* control, TLanguage language) {
  // Works down from the control through containers; the date edits are no containers, so the walk
  // ends at them. A child window of the form is entered as well.
  if (!control) return;
  if (IsDateEditClass(control, "TnorvaDateEdit"))
    static_cast<TnorvaDateEdit*>(control)->SetLanguage(language);
  if (IsDateEditClass(control, "TIB_norvaDateEdit"))
    static_cast<TIB_norvaDateEdit*>(control)->SetLanguage(language);
  if (!IsContainer(control)) return;
  for (QObject* child : control->children())
    if (child->isWidgetType()) SetDateEditLanguage(static_cast<QWidget*>(child), language);
}

void SetFormDateEditsLanguage(QWidget* form, TLanguage language) { SetDateEditLanguage(form, language); }

namespace {
bool AskOld(QWidget* control, const char* question) {
  control->setFocus();
  return ShowDialog(TDialogKind::Confirmation, QString::fromLatin1(question), control);
}

// Moves the focus to the first other focusable child and, when asked, back.
void RefocusActive(QWidget* form, bool back) {
  QWidget* active = QApplication::focusWidget();
  if (!active || !form->isAncestorOf(active)) return;
  for (QWidget* w : form->findChildren<QWidget*>()) {
    // Ancestors of the active widget are passed over, since the focus must leave the edit itself.
    // If nothing else can take it, no input is finished here.
    if (w == active || w->isAncestorOf(active) || !w->isEnabled() || !w->isVisible() ||
        w->focusPolicy() == Qt::NoFocus)
      continue;
    w->setFocus();
    // the edit being left finishes now
    if (auto* de = qobject_cast<TnorvaDateEdit*>(active->parentWidget())) de->ValidateWithMessages();
    if (auto* ib = qobject_cast<TIB_norvaDateEdit*>(active)) {
      if (ib->ValidateEdit()) ib->DataLink().UpdateData();
    }
    if (back) active->setFocus();
    return;
  }
}
}  // namespace

// Returns false at the first old date the user does not want to keep; later edits are then not
// asked about. Controls that are neither date edits nor containers are accepted.
bool ConfirmOldDateEdits(QWidget* control) {
  if (!control) return true;
  if (IsDateEditClass(control, "TnorvaDateEdit")) {
    auto* e = static_cast<TnorvaDateEdit*>(control);
    if (e->Kind() == deDate && !e->DataNull()) {
      const TDateTime d = e->Date();
      // 0 counts as no date; 31.12.1969 is 25568 and asks, 01.01.1970 does not.
      if (d != 0 && d < k1970)
        return AskOld(control, "Data mai veche de anul 1970!\r\nSunteti sigur ca doriti sa o pastrati?");
    }
    return true;
  }
  if (IsDateEditClass(control, "TIB_norvaDateEdit")) {
    auto* e = static_cast<TIB_norvaDateEdit*>(control);
    try {
      // Reads the field, not the text, so typed input must have been stored first;
      // CheckFormDateEdits sees to that through RefocusActive.
      const TField* f = e->DataLink().Field();
      if (f && !f->IsNull()) {
        const TDateTime d = f->AsDateTime();
        if (d != 0 && d < k1970)
          return AskOld(control, "Data mai veche de anul 1970!\r\nSunteti sigur ca doriti sa o pastrati?");
      }
    } catch (const std::exception&) {
      // a column that cannot be read counts as accepted
    }
    return true;
  }
  if (!IsContainer(control)) return true;
  for (QObject* child : control->children())
    if (child->isWidgetType() && !ConfirmOldDateEdits(static_cast<QWidget*>(child))) return false;
  return true;
}

// Starts with the form's children, so the form need not be a container itself. The focus returns
// to the widget that had it, unless a question then moves it.
bool CheckFormDateEdits(QWidget* form) {
  if (!form) return true;
  RefocusActive(form, true);
  for (QObject* child : form->children())
    if (child->isWidgetType() && !ConfirmOldDateEdits(static_cast<QWidget*>(child))) return false;
  return true;
}

// Unlike ConfirmOldDateEdits, this also matches classes derived from TnorvaDateEdit and passes
// over the edits bound to a field.
bool ConfirmOldDates(QObject* component) {
  if (!component) return true;
  if (auto* e = qobject_cast<TnorvaDateEdit*>(component)) {
    if (!e->DataNull()) {
      const TDateTime d = e->Date();
      if (d != 0 && d < k1970)
        return AskOld(e, "Data este mai veche de anul 1970!\r\nSunteti sigur ca doriti sa o pastrati?");
    }
    return true;
  }
  if (!IsContainer(component)) return true;
  for (QObject* child : component->children())
    if (!ConfirmOldDates(child)) return false;
  return true;
}

// Here the focus is not brought back after RefocusActive has moved it.
bool CheckFormDates(QWidget* form) {
  if (!form) return true;
  RefocusActive(form, false);
  for (QObject* child : form->children())
    if (!ConfirmOldDates(child)) return false;
  return true;
}

}  // namespace bovaris
