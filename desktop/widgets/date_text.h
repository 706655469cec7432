// Reading and writing the texts of the date edits, the calendar's month
// layout and month names, and dates typed in a user-chosen pattern. No
// window here; the edits and the calendar use these.
#pragma once

#include <array>
#include <string>

#include "core/text/types.h"

namespace bovaris {

enum TDEType { deDate, deDayAndMonth, deTime };
enum TLanguage { En = 0, Ro = 1 };

// What a date edit's text reads as.
struct TDateTextValue {
  bool ok = false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  // The parts that were missing and taken by default ("zi", "luna", "an"),
  // joined by ", "; empty when everything was typed.
  std::string defaulted;
  TDateTime value = 0;  // the date (deTime: the time of day on the zero date)
};

// The text of a date edit of the kind: "dd.mm.yyyy", "dd.mm" or "hh:nn".
// An empty year, month or day reads as 1980, 6 or 11 (deDayAndMonth always
// has the year 1980); the parts must form a real date or time.
TDateTextValue ReadDateEditText(TDEType kind, const std::string& text);
std::string DateEditText(TDEType kind, int year, int month, int day, int hour, int minute);

// The display form of the program: day, month and year separated by ".",
// "/" or "\" ("dd.mm.yyyy"; a two-digit year within fifty years of today, a
// missing year this year). False when the text is not such a date.
bool ReadDisplayDate(const std::string& text, TDateTime& result);
std::string DisplayDateText(TDateTime value);

// English (language 0) or Romanian (1) name of months 1..12; "" otherwise.
std::string GetMonthName(int month, int language);

bool IsLeapYear(int year);

// One day button of the calendar: caption, tag (the day, -1 for a blank
// button) and whether it can be chosen.
struct TCalendarButton {
  std::string caption;
  int tag = -1;
  bool enabled = false;
};
constexpr int kCalendarButtons = 38;
// The 38 buttons of a month, weeks starting on Monday; days outside
// minDate..maxDate (whole days) are disabled. Year 0 gives all blank.
std::array<TCalendarButton, kCalendarButtons> CalendarMonthLayout(int year, int month, TDateTime minDate,
                                                                  TDateTime maxDate);

// A date typed in a pattern of "Z" (day), "L" (month) and "A" (year) or
// "D", "M", "Y", separated by ".", "-" or "/" ("ZZ/LL/AAAA"); every
// non-digit of the text but the last reads as a separator. Raises
// "Data de %S nu corespunde cu formatul de interpretare %S selectat!\r\n\r\n"
// and the reason. The program's own date format is left as it is.
TDateTime StrToDateByFormat(const std::string& text, const std::string& pattern);

}  // namespace bovaris
