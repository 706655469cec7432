// The date edits' text reader, the calendar layout and the edits' rules.
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>

#include "core/settings/core_info.h"
#include "desktop/widgets/date_text.h"
#include "desktop/widgets/norva_date_edit.h"
#include "desktop/widgets/tests/widgets_test_support.h"

namespace bovaris {
namespace {

using testing::DialogRecorder;
using testing::EnsureWidgetsEnvironment;
using testing::SaveScreenshot;

// One typed text with the parts expected from it. The parts and the names of the defaulted ones
// count only when ok is true; in the refused cases they are just fillers.
struct TextCase {
  TDEType kind;
  const char* text;
  bool ok;
  int year, month, day, hour, minute;
  const char* defaulted;
};

TEST(DateEditTextTest, ReadsTypedTextsWithTheirDefaults) {
  // Missing parts are filled with day 11, month 6 and year 1980, and their names are reported:
  // "..2024" becomes 11.06.2024 with "zi, luna". A day-and-month edit gets 1980 without reporting
  // it, and as that is a leap year, "29.02" is accepted. Times carry 30.12.1899, the zero day of
  // TDateTime, and a missing minute becomes 0 without a report.
  const TextCase cases[] = {
      {deDate, "15.03.2024", true, 2024, 3, 15, 0, 0, ""},
      {deDate, "..2024", true, 2024, 6, 11, 0, 0, "zi, luna"},
      {deDate, "5.3.", true, 1980, 3, 5, 0, 0, "an"},
      {deDate, "5.3", true, 1980, 3, 5, 0, 0, "an"},
      {deDate, "31.02.2024", false, 0, 0, 0, 0, 0, ""},
      {deDate, "29.02.2024", true, 2024, 2, 29, 0, 0, ""},
      {deDate, "29.02.2023", false, 0, 0, 0, 0, 0, ""},
      {deDate, "a.b.c", false, 0, 0, 0, 0, 0, ""},
      {deDate, "1.13.2020", false, 0, 0, 0, 0, 0, ""},
      {deDayAndMonth, "29.02", true, 1980, 2, 29, 0, 0, ""},
      {deDayAndMonth, "7.", true, 1980, 6, 7, 0, 0, "luna"},
      {deTime, "08:05", true, 1899, 12, 30, 8, 5, ""},
      {deTime, "24:00", false, 0, 0, 0, 0, 0, ""},
      {deTime, "7", true, 1899, 12, 30, 7, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TDateTextValue v = ReadDateEditText(c.kind, c.text);
    EXPECT_EQ(v.ok, c.ok);
    // A refused text has no parts worth comparing.
    if (!c.ok) continue;
    EXPECT_EQ(v.year, c.year);
    EXPECT_EQ(v.month, c.month);
    EXPECT_EQ(v.day, c.day);
    EXPECT_EQ(v.hour, c.hour);
    EXPECT_EQ(v.minute, c.minute);
    EXPECT_EQ(v.defaulted, c.defaulted);
  }
  // The way back, from parts to text, pads with zeros and uses just what the kind shows: the year
  // 1996 is dropped for day and month, and the zero date is ignored for a time.
  EXPECT_EQ(DateEditText(deDate, 2024, 3, 5, 0, 0), "05.03.2024");
  EXPECT_EQ(DateEditText(deDayAndMonth, 1996, 3, 5, 0, 0), "05.03");
  EXPECT_EQ(DateEditText(deTime, 0, 0, 0, 7, 9), "07:09");
}

// This reader is stricter than ReadDateEditText(): it fills in nothing, so "15..2024" fails here
// although a missing month gets a default there. It accepts ".", "/" and "\" as separators and
// reads the short year 24 as 2024.
TEST(DateEditTextTest, ReadsTheDisplayForm) {
  struct Case {
    const char* text;
    bool ok;
    TDateTime value;
  } const cases[] = {
      {"15.03.2024", true, EncodeDate(2024, 3, 15)},
      {"15/03/2024", true, EncodeDate(2024, 3, 15)},
      {"15\\3\\2024", true, EncodeDate(2024, 3, 15)},
      {"1.1.24", true, EncodeDate(2024, 1, 1)},
      {"31.04.2024", false, 0},
      {"", false, 0},
      {"15.03.2024x", false, 0},
      {"15..2024", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime v = 0;
    EXPECT_EQ(ReadDisplayDate(c.text, v), c.ok);
    // The output value is compared after a success only; nothing is required of it when the text
    // is refused.
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(DateEditTextTest, StrToDateByFormatReadsPatternsAndLeavesTheProgramFormat) {
  TGlobalSettings::GetInstance().Setup();
  // The format and separator are kept for the comparison at the end. They are shared by the
  // program, so reading one text with another pattern must not change them for everyone else.
  const std::string before = FormatSettings().ShortDateFormat;
  const char before_sep = FormatSettings().DateSeparator;
  struct Case {
    const char* text;
    const char* pattern;
    bool ok;
    TDateTime value;
  } const cases[] = {
      {"05/11/2023", "ZZ/LL/AAAA", true, EncodeDate(2023, 11, 5)},
      {"11-05-2023", "LL-ZZ-AAAA", true, EncodeDate(2023, 11, 5)},
      {"2023.11.05", "YYYY.MM.DD", true, EncodeDate(2023, 11, 5)},
      {"2023-11-05", "YYYY-MM-DD", true, EncodeDate(2023, 11, 5)},
      {"5 11 2023", "ZZ.LL.AAAA", true, EncodeDate(2023, 11, 5)},
      {"31/02/2023", "ZZ/LL/AAAA", false, 0},
      {"05/11/2023x", "ZZ/LL/AAAA", false, 0},
      {"", "ZZ.LL.AAAA", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.ok) {
      EXPECT_EQ(StrToDateByFormat(c.text, c.pattern), c.value);
    } else {
      // A bad text is reported by an exception. Returning normally is recorded as a failure, and
      // an exception of a type other than EConvertError is not caught here and fails the test.
      try {
        StrToDateByFormat(c.text, c.pattern);
        ADD_FAILURE() << "no error";
      } catch (const EConvertError& e) {
        const std::string head = std::string("Data de ") + c.text +
                                 " nu corespunde cu formatul de interpretare " + c.pattern +
                                 " selectat!\r\n\r\n";
        // Only the beginning of the message is fixed, with the text and the pattern in it; what
        // follows may differ.
        EXPECT_EQ(std::string(e.what()).substr(0, head.size()), head);
      }
    }
  }
  // Checked after the whole table, so the settings must also have survived the calls that ended in
  // an exception.
  EXPECT_EQ(FormatSettings().ShortDateFormat, before);
  EXPECT_EQ(FormatSettings().DateSeparator, before_sep);
}

// Weeks start on Monday, so firstButton is the number of days between Monday and the first of the
// month. Day d then sits on button firstButton + d - 1: in March 2024 the 31st is on 4 + 31 - 1 =
// 34.
TEST(CalendarLayoutTest, PlacesTheFirstDayByTheWeekday) {
  struct Case {
    int year, month;
    int firstButton;  // index of day 1
    int days;
  } const cases[] = {
      {2024, 3, 4, 31},  // a Friday: b1..b4 blank, day 1 on b5
      {2024, 9, 6, 30},  // a Sunday: six blanks
      {2024, 4, 0, 30},  // a Monday
      {2024, 2, 3, 29},  // leap February
      {2023, 2, 2, 28}, {2000, 2, 1, 29}, {1900, 2, 3, 28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    // The range is wide open here, so that a disabled button can only mean a blank one. The
    // February cases cover the century rule: 2000 has 29 days, 1900 has 28.
    const auto b = CalendarMonthLayout(c.year, c.month, 0, MaxEditDate());
    // Blank buttons before day 1 are marked by tag -1, carry no caption and cannot be pressed;
    // those after the last day are checked by their tag.
    for (int i = 0; i < c.firstButton; ++i) {
      EXPECT_EQ(b[static_cast<std::size_t>(i)].tag, -1);
      EXPECT_EQ(b[static_cast<std::size_t>(i)].caption, "");
      EXPECT_FALSE(b[static_cast<std::size_t>(i)].enabled);
    }
    EXPECT_EQ(b[static_cast<std::size_t>(c.firstButton)].tag, 1);
    EXPECT_EQ(b[static_cast<std::size_t>(c.firstButton)].caption, "1");
    EXPECT_EQ(b[static_cast<std::size_t>(c.firstButton + c.days - 1)].tag, c.days);
    for (int i = c.firstButton + c.days; i < kCalendarButtons; ++i)
      EXPECT_EQ(b[static_cast<std::size_t>(i)].tag, -1);
  }
  // days out of range are disabled
  const auto r = CalendarMonthLayout(2024, 3, EncodeDate(2024, 3, 10), EncodeDate(2024, 3, 20));
  // With day 1 on button 4, the 9th is on 4 + 8. Both ends of the range belong to it: the 10th and
  // the 20th can be chosen, their outer neighbours cannot.
  EXPECT_FALSE(r[4 + 8].enabled);   // 9 March
  EXPECT_TRUE(r[4 + 9].enabled);    // 10 March
  EXPECT_TRUE(r[4 + 19].enabled);   // 20 March
  EXPECT_FALSE(r[4 + 20].enabled);  // 21 March
  // A year of 0 gives a layout of blanks and not an error.
  for (const auto& b : CalendarMonthLayout(0, 3, 0, MaxEditDate())) EXPECT_EQ(b.tag, -1);
}

// Months count from 1 and the second argument picks the language, 0 for English and 1 for
// Romanian. A month outside 1 to 12 or an unknown language gives an empty name.
TEST(CalendarLayoutTest, MonthNames) {
  EXPECT_EQ(GetMonthName(1, 0), "January");
  EXPECT_EQ(GetMonthName(1, 1), "Ianuarie");
  EXPECT_EQ(GetMonthName(12, 1), "Decembrie");
  EXPECT_EQ(GetMonthName(8, 1), "August");
  EXPECT_EQ(GetMonthName(0, 1), "");
  EXPECT_EQ(GetMonthName(13, 0), "");
  EXPECT_EQ(GetMonthName(3, 2), "");
}

class DateEditWidgetTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is constructed, so this runs before a
  // test creates its edits.
  void SetUp() override { EnsureWidgetsEnvironment(); }
};

TEST_F(DateEditWidgetTest, ValidationTakesDefaultsAndShowsThem) {
  TnorvaDateEdit e;
  int changes = 0;
  QObject::connect(&e, &TnorvaDateEdit::OnChange, [&] { ++changes; });
  e.lineEdit()->setText("5.3.");
  // Valid() does more than answer: it takes the typed date, rewrites the text in full and records
  // which parts were filled in. Setting the text and validating it count as one change together.
  EXPECT_TRUE(e.Valid());
  EXPECT_EQ(e.Date(), EncodeDate(1980, 3, 5));
  EXPECT_EQ(e.lineEdit()->text().toStdString(), "05.03.1980");
  EXPECT_EQ(e.DefaultedParts().toStdString(), "an");
  EXPECT_FALSE(e.toolTip().isEmpty());
  EXPECT_EQ(changes, 1);
}

TEST_F(DateEditWidgetTest, InvalidTextKeepsThePreviousValue) {
  DialogRecorder dialogs;
  TnorvaDateEdit e;
  // Gives the edit a value that the refused text must not replace.
  e.SetDate(EncodeDate(2024, 1, 10));
  e.lineEdit()->setText("31.02.2024");
  // Valid() and ValidateWithMessages() agree on the result, but only the second one tells the
  // user.
  EXPECT_FALSE(e.Valid());
  EXPECT_TRUE(dialogs.shown.empty());  // silent
  EXPECT_FALSE(e.ValidateWithMessages());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Data sau Timp invalid. Verificati va rog ce ati introdus!");
  e.lineEdit()->setText("10.01.2024");
  EXPECT_EQ(e.Date(), EncodeDate(2024, 1, 10));
}

TEST_F(DateEditWidgetTest, OutOfRangeIsTakenButReportedInvalid) {
  DialogRecorder dialogs;
  TnorvaDateEdit e;
  e.SetMinDate(EncodeDate(2020, 1, 1));
  e.SetMaxDate(EncodeDate(2020, 12, 31));
  e.lineEdit()->setText("01.01.2021");
  EXPECT_FALSE(e.ValidateWithMessages());
  EXPECT_EQ(dialogs.shown.size(), 1u);
  // The value is taken although the validation failed, so a caller has to go by the returned
  // result and cannot infer from Date() that the range was kept.
  EXPECT_EQ(e.Date(), EncodeDate(2021, 1, 1));
}

TEST_F(DateEditWidgetTest, EmptyWithoutCanNullIsInvalid) {
  DialogRecorder dialogs;
  TnorvaDateEdit e;
  e.SetCanNull(false);
  e.lineEdit()->setText("");
  EXPECT_FALSE(e.ValidateWithMessages());
  EXPECT_EQ(dialogs.shown.size(), 1u);
  // This edit keeps its default setting, under which an empty text is valid and turns the held
  // date into null.
  TnorvaDateEdit n;
  n.SetDate(EncodeDate(2024, 5, 5));
  n.lineEdit()->setText("");
  EXPECT_TRUE(n.Valid());
  EXPECT_TRUE(n.DataNull());
}

TEST_F(DateEditWidgetTest, SettingTheHeldValueKeepsTheNullState) {
  TnorvaDateEdit e;
  e.SetDate(EncodeDate(2024, 5, 5));
  e.SetDataNull(true);
  ASSERT_TRUE(e.DataNull());
  // Setting the date that is already held counts as no change, so it does not lift the null state.
  // A different day, such as the 6th, does.
  e.SetDate(EncodeDate(2024, 5, 5));
  EXPECT_TRUE(e.DataNull());
  e.SetDate(EncodeDate(2024, 5, 6));
  EXPECT_FALSE(e.DataNull());
  // out of range: nothing changes
  e.SetDate(EncodeDate(2101, 1, 1));
  EXPECT_EQ(e.Date(), EncodeDate(2024, 5, 6));
}

TEST_F(DateEditWidgetTest, KeysOtherThanDigitsAndTheSeparatorAreDiscarded) {
  TnorvaDateEdit e;
  // Supplies a fixed "now", so the test gives the same result on whatever day it runs.
  e.OnGetNow = [](QObject*, TDateTime& now) { now = EncodeDate(2024, 7, 1); };
  e.show();
  e.lineEdit()->setFocus();
  QTest::keyClicks(e.lineEdit(), "1a");  // the first key fills today into the null edit
  EXPECT_FALSE(e.DataNull());
  EXPECT_FALSE(e.lineEdit()->text().contains('a'));
  e.lineEdit()->setText("");
  // "x" and ";" are dropped, so the rest reads "2.03.2024". Today's date is not filled in again
  // this time.
  QTest::keyClicks(e.lineEdit(), "2x.0;3.2024");
  EXPECT_EQ(e.lineEdit()->text().toStdString(), "2.03.2024");
  // Return makes the edit take the typed text as its value, 2 March 2024.
  QTest::keyClick(e.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(e.Date(), EncodeDate(2024, 3, 2));
  TnorvaDateEdit t;
  t.SetKind(deTime);
  // The time edit is given a value first, so that it is not null when the first key arrives and
  // nothing is filled in. Its separator is ":", so the dot of "1.2:30" is refused and "12:30"
  // remains.
  t.SetDate(EncodeTime(1, 2, 0));
  t.lineEdit()->setText("");
  QTest::keyClicks(t.lineEdit(), "1.2:30");
  EXPECT_EQ(t.lineEdit()->text().toStdString(), "12:30");
}

TEST_F(DateEditWidgetTest, CalendarChoosesDaysTodayAndNull) {
  TnorvaDateEdit e;
  e.OnGetNow = [](QObject*, TDateTime& now) { now = EncodeDate(2024, 3, 15); };
  e.SetDate(EncodeDate(2024, 3, 2));
  e.show();
  e.showPopup();
  // The edit keeps one calendar and shows it again, so this pointer stays good through the later
  // showPopup() calls.
  TfrmCalendar* cal = e.Calendar();
  ASSERT_TRUE(cal->isVisible());
  EXPECT_EQ(cal->ShownYear(), 2024);
  EXPECT_EQ(cal->ShownMonth(), 3);
  EXPECT_EQ(cal->MonthL->text().toStdString(), "Martie");
  EXPECT_EQ(cal->DayButton(0)->text().toStdString(), "");
  EXPECT_EQ(cal->DayButton(4)->text().toStdString(), "1");
  SaveScreenshot(cal, "calendar_march_2024");
  cal->NextMonth();
  EXPECT_EQ(cal->MonthL->text().toStdString(), "Aprilie");
  // Goes back to March, because the button number below is worked out for that month: day 1 on
  // button 4, so the 20th on 4 + 19.
  cal->PreviousMonth();
  cal->ChooseButton(4 + 19);  // the 20th
  EXPECT_FALSE(cal->isVisible());
  EXPECT_EQ(e.Date(), EncodeDate(2024, 3, 20));
  e.showPopup();
  // Today comes from OnGetNow, hence 15 March 2024, and the choice is marked as now besides
  // setting the date.
  cal->ChooseToday();
  EXPECT_TRUE(e.DateInfo().IsNow);
  EXPECT_EQ(e.Date(), EncodeDate(2024, 3, 15));
  e.showPopup();
  cal->ChooseNull();
  EXPECT_TRUE(e.DataNull());
  // Escape closes without a choice
  e.showPopup();
  QTest::keyClick(cal, Qt::Key_Escape);
  EXPECT_FALSE(cal->isVisible());
  // Closing with Escape must not be taken for a choice: Changed is false and the null chosen
  // before stays.
  EXPECT_FALSE(e.DateInfo().Changed);
  EXPECT_TRUE(e.DataNull());
}

TEST_F(DateEditWidgetTest, CalendarStopsAtTheRangeAndFollowsTheLanguage) {
  TnorvaDateEdit e;
  // The range starts and ends in mid-month. The calendar may still show February and April, since
  // both contain days that can be chosen.
  e.SetMinDate(EncodeDate(2024, 2, 10));
  e.SetMaxDate(EncodeDate(2024, 4, 20));
  e.SetDate(EncodeDate(2024, 3, 1));
  e.SetLanguage(En);
  e.showPopup();
  TfrmCalendar* cal = e.Calendar();
  EXPECT_EQ(cal->sbToday->text().toStdString(), "Today");
  // Index 6 is the last column, as the week starts on Monday.
  EXPECT_EQ(cal->lWeekDays[6]->text().toStdString(), "Sunday");
  cal->PreviousMonth();
  EXPECT_EQ(cal->ShownMonth(), 2);
  cal->PreviousMonth();
  EXPECT_EQ(cal->ShownMonth(), 2);  // the month of the minimum
  // From February the first two steps reach April, the month of the maximum, and the third has no
  // effect.
  cal->NextMonth();
  cal->NextMonth();
  cal->NextMonth();
  EXPECT_EQ(cal->ShownMonth(), 4);
  EXPECT_EQ(cal->YearSE->minimum(), 2024);
  EXPECT_EQ(cal->YearSE->maximum(), 2024);
  cal->hide();
  TnorvaDateEdit dm;
  dm.SetKind(deDayAndMonth);
  dm.showPopup();
  // A day-and-month edit has no use for a year, so the year field stays hidden although the
  // calendar itself is open.
  EXPECT_FALSE(dm.Calendar()->YearSE->isVisible());
  dm.Calendar()->hide();
}

TEST_F(DateEditWidgetTest, EditsAreWideEnoughForTheirTextsAndTheDayColumnsAlike) {
  // In a row of a window with no width given: the edit takes what it needs.
  QWidget form;
  auto* row = new QHBoxLayout(&form);
  // Created without a parent: adding them to the form's layout makes the form their owner, and it
  // deletes them when it goes out of scope.
  auto* date = new TnorvaDateEdit;
  auto* time = new TnorvaDateEdit;
  time->SetKind(deTime);
  row->addWidget(date);
  row->addWidget(time);
  // The stretch takes the spare width, so the edits are measured at the size they ask for and not
  // at one they were pulled to.
  row->addStretch(1);
  date->SetDate(EncodeDate(2000, 1, 28));
  time->SetTime(EncodeTime(23, 58, 0));
  form.show();
  // The layout is settled while events are processed; measuring earlier could read sizes that are
  // not final.
  QApplication::processEvents();
  for (TnorvaDateEdit* e : {date, time}) {
    const QFontMetrics fm = e->lineEdit()->fontMetrics();
    EXPECT_GE(e->lineEdit()->contentsRect().width(), fm.horizontalAdvance(e->currentText()) + 4)
        << e->currentText().toStdString();
  }
  SaveScreenshot(&form, "date_edits_in_a_row");

  // The calendar's seven columns have one width, with the day names over them.
  for (TLanguage language : {Ro, En}) {
    date->SetLanguage(language);
    date->showPopup();
    TfrmCalendar* cal = date->Calendar();
    QApplication::processEvents();
    const int width = cal->DayButton(0)->width();
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(cal->DayButton(i)->width(), width);
      // The button seven places on is the same weekday one week later, so it must start at the
      // same x.
      EXPECT_EQ(cal->DayButton(i + 7)->x(), cal->DayButton(i)->x());
      // One pixel of difference is allowed, since the centres of widgets with odd and even widths
      // round differently.
      EXPECT_LE(
          std::abs(cal->lWeekDays[i]->geometry().center().x() - cal->DayButton(i)->geometry().center().x()),
          1);
      EXPECT_GE(cal->lWeekDays[i]->width(),
                cal->lWeekDays[i]->fontMetrics().horizontalAdvance(cal->lWeekDays[i]->text()));
    }
    if (language == Ro) SaveScreenshot(cal, "calendar_columns");
    cal->hide();
  }
}

TEST_F(DateEditWidgetTest, OldDatesAreConfirmed) {
  QWidget form;
  auto* layout = new QFormLayout(&form);
  auto* a = new TnorvaDateEdit(&form);
  auto* b = new TnorvaDateEdit(&form);
  layout->addRow("a", a);
  layout->addRow("b", b);
  // One date lies after 1970 and one before it, so a single question shows that just the old one
  // is asked about.
  a->SetDate(EncodeDate(2000, 1, 1));
  b->SetDate(EncodeDate(1965, 6, 1));
  form.show();
  SaveScreenshot(&form, "norva_date_edits");
  {
    // Each recorder has its own block, so the one answering no is gone before the one answering
    // yes takes over.
    DialogRecorder no(false);
    EXPECT_FALSE(CheckFormDateEdits(&form));
    ASSERT_EQ(no.shown.size(), 1u);
    EXPECT_EQ(no.shown[0].text, "Data mai veche de anul 1970!\r\nSunteti sigur ca doriti sa o pastrati?");
  }
  {
    DialogRecorder yes(true);
    EXPECT_TRUE(CheckFormDateEdits(&form));
    // The two checks ask in slightly different words, which is how the second recorded text is
    // known to come from CheckFormDates().
    EXPECT_TRUE(CheckFormDates(&form));
    ASSERT_EQ(yes.shown.size(), 2u);
    EXPECT_EQ(yes.shown[1].text,
              "Data este mai veche de anul 1970!\r\nSunteti sigur ca doriti sa o pastrati?");
  }
  // One call on the form reaches both edits, so they need not be set one by one.
  SetFormDateEditsLanguage(&form, En);
  EXPECT_EQ(a->Language(), En);
  EXPECT_EQ(b->Language(), En);
}

}  // namespace
}  // namespace bovaris
