/*
 * Turns typed text into dates and times and back, and works out which days a calendar page shows.
 * The readers cut the text into parts, check them through ReadPart, fill in what may be missing,
 * and encode only after IsValidDate or IsValidTime has accepted the numbers. They report bad text
 * differently: ReadDateEditText leaves ok false, ReadDisplayDate returns false without touching
 * its result, and StrToDateByFormat raises EConvertError. The last two also read a two-digit year
 * relative to today's date.
 */
#include "desktop/widgets/date_text.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace bovaris {

namespace {

std::string TwoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// A part of a typed date: "" stays empty; otherwise it must be digits.
bool ReadPart(const std::string& raw, bool& empty, int& value) {
  const std::string s = Trim(raw);
  // An empty part counts as success and leaves value as it was, so a caller without defaults must
  // test empty as well.
  empty = s.empty();
  if (empty) return true;
  // At most six digits keep std::stoi within the range of int. The digit check below also turns
  // away signs and inner blanks such as "1 2".
  if (s.size() > 6) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  value = std::stoi(s);
  return true;
}

void AddDefaulted(std::string& list, const char* part) {
  if (!list.empty()) list += ", ";
  list += part;
}

std::vector<std::string> Split(const std::string& text, const std::string& separators) {
  // Starting with one part means that even empty text gives a part. Neighbouring separators give
  // empty ones: "5..2020" split at "." becomes "5", "" and "2020".
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (separators.find(c) != std::string::npos)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

}  // namespace

TDateTextValue ReadDateEditText(TDEType kind, const std::string& text) {
  TDateTextValue r;
  if (kind == deTime) {
    const auto colon = text.find(':');
    // Without a colon the whole text is the hour, and empty parts stay 0: "7" reads as 07:00 and
    // empty text as 00:00, with nothing noted in defaulted.
    const std::string h = colon == std::string::npos ? text : text.substr(0, colon);
    const std::string m = colon == std::string::npos ? "" : text.substr(colon + 1);
    bool he = false, me = false;
    int hour = 0, minute = 0;
    if (!ReadPart(h, he, hour) || !ReadPart(m, me, minute)) return r;
    if (!IsValidTime(hour, minute, 0)) return r;
    r.hour = hour;
    r.minute = minute;
    // 30.12.1899 is day zero of TDateTime, so these parts agree with the bare time of day in
    // value.
    r.year = 1899;
    r.month = 12;
    r.day = 30;
    r.value = EncodeTime(hour, minute, 0);
    r.ok = true;
    return r;
  }
  // day before the first ".", month up to the next, the year the rest
  std::string d, m, y;
  const auto p1 = text.find('.');
  if (p1 == std::string::npos) {
    d = text;
  } else {
    d = text.substr(0, p1);
    const auto p2 = text.find('.', p1 + 1);
    if (p2 == std::string::npos) {
      m = text.substr(p1 + 1);
    } else {
      // In "24.12.2023" p1 is 2 and p2 is 5, so the month is the 2 characters from position 3 and
      // the year starts at position 6.
      m = text.substr(p1 + 1, p2 - p1 - 1);
      y = text.substr(p2 + 1);
    }
  }
  bool de = false, me = false, ye = false;
  int day = 0, month = 0, year = 0;
  if (!ReadPart(d, de, day) || !ReadPart(m, me, month)) return r;
  if (kind == deDate) {
    if (!ReadPart(y, ye, year)) return r;
  } else {
    ye = false;
    // 1980 is a leap year, so 29.02 is accepted as a day and month.
    year = 1980;
  }
  // Defaults go in before the validity check and are checked together with the typed parts: "31"
  // alone becomes 31.06.1980 and is refused, while ".." gives 11.06.1980 with "zi, luna, an" in
  // defaulted.
  if (de) {
    day = 11;
    AddDefaulted(r.defaulted, "zi");
  }
  if (me) {
    month = 6;
    AddDefaulted(r.defaulted, "luna");
  }
  if (kind == deDate && ye) {
    year = 1980;
    AddDefaulted(r.defaulted, "an");
  }
  if (!IsValidDate(year, month, day)) return r;
  r.year = year;
  r.month = month;
  r.day = day;
  r.value = EncodeDate(year, month, day);
  r.ok = true;
  return r;
}

std::string DateEditText(TDEType kind, int year, int month, int day, int hour, int minute) {
  switch (kind) {
    case deTime:
      return TwoDigits(hour) + ":" + TwoDigits(minute);
    case deDayAndMonth:
      return TwoDigits(day) + "." + TwoDigits(month);
    default:
      return TwoDigits(day) + "." + TwoDigits(month) + "." + std::to_string(year);
  }
}

bool ReadDisplayDate(const std::string& text, TDateTime& result) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  const auto parts = Split(t, "./\\");
  if (parts.size() < 2 || parts.size() > 3) return false;
  int values[3] = {0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool empty = false;
    // Here an empty part is an error, so "5..2020" fails; the year can only be left out together
    // with its separator.
    if (!ReadPart(parts[i], empty, values[i]) || empty) return false;
  }
  int year = 0;
  const TDateTimeParts now = DecodeDateTime(Today());
  if (parts.size() == 2) {
    year = now.year;
  } else {
    year = values[2];
    // The length of the text decides, not the number: "0080" stays year 80. If this year is 2025
    // the base is 1900, so "80" gives 1980, while "30" gives 1930, which is below 1975 and moves
    // to 2030. The results span 1975 to 2074.
    if (Trim(parts[2]).size() <= 2) {
      // within fifty years of this year
      year += (now.year - 50) / 100 * 100;
      if (year < now.year - 50) year += 100;
    }
  }
  if (!IsValidDate(year, values[1], values[0])) return false;
  result = EncodeDate(year, values[1], values[0]);
  return true;
}

std::string DisplayDateText(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  return TwoDigits(p.day) + "." + TwoDigits(p.month) + "." + std::to_string(p.year);
}

std::string GetMonthName(int month, int language) {
  static const char* const en[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
  static const char* const ro[] = {"Ianuarie",   "Februarie", "Martie",    "Aprilie",
                                   "Mai",        "Iunie",     "Iulie",     "August",
                                   "Septembrie", "Octombrie", "Noiembrie", "Decembrie"};
  if (month < 1 || month > 12) return {};
  if (language == En) return en[month - 1];
  if (language == Ro) return ro[month - 1];
  return {};
}

bool IsLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

std::array<TCalendarButton, kCalendarButtons> CalendarMonthLayout(int year, int month, TDateTime minDate,
                                                                  TDateTime maxDate) {
  // Buttons start out blank and disabled, so the early return and the places around the days need
  // no further work.
  std::array<TCalendarButton, kCalendarButtons> buttons{};
  if (year <= 0 || month < 1 || month > 12) return buttons;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int n = days[month - 1];
  if (month == 2 && IsLeapYear(year)) n = 29;
  // weekday of the first: Sunday 1 .. Saturday 7
  const int mondayBased = DayOfWeekMonday1(EncodeDate(year, month, 1));  // 1 Monday .. 7 Sunday
  // Sunday goes from 7 to 1 and the other days move up by one: Monday 1 becomes 2, Saturday 6
  // becomes 7.
  const int sundayBased = mondayBased % 7 + 1;
  // Blank buttons ahead of day 1: Monday (2) gives 0, Wednesday (4) gives 2, Sunday (1) gives 6.
  // The longest case, 6 blanks and 31 days, takes 37 of the 38 buttons.
  const int blanks = sundayBased == 1 ? 6 : sundayBased - 2;
  // Without the time of day the limit days themselves can be chosen; a minDate at 15:00 would
  // otherwise disable its own day, whose date value is midnight.
  const TDateTime lo = std::floor(minDate), hi = std::floor(maxDate);
  for (int d = 1; d <= n && blanks + d - 1 < kCalendarButtons; ++d) {
    TCalendarButton& b = buttons[static_cast<std::size_t>(blanks + d - 1)];
    b.caption = std::to_string(d);
    b.tag = d;
    const TDateTime date = EncodeDate(year, month, d);
    b.enabled = date >= lo && date <= hi;
  }
  return buttons;
}

TDateTime StrToDateByFormat(const std::string& text, const std::string& pattern) {
  // every non-digit but the last character becomes "." wherever it occurs
  std::string t = text;
  // The characters to replace are picked from the untouched text while t changes. The last one is
  // not examined, so a single trailing blank is left for Trim.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) continue;
    for (char& x : t)
      if (x == c) x = '.';
  }
  std::string fmt;
  // "ZZ/LL/AAAA" becomes "DD.MM.YYYY". Z, L and A count only as capitals, while D, M and Y are
  // taken in either case below.
  for (char c : pattern) {
    switch (c) {
      case '-':
      case '/':
        fmt += '.';
        break;
      case 'Z':
        fmt += 'D';
        break;
      case 'L':
        fmt += 'M';
        break;
      case 'A':
        fmt += 'Y';
        break;
      default:
        fmt += c;
    }
  }
  // This throws every time, so the code after a call to it runs only for input that passed the
  // check.
  const auto fail = [&](const std::string& reason) {
    throw EConvertError(FormatMsg("Data de %S nu corespunde cu formatul de interpretare %S selectat!\r\n\r\n",
                                  {text, pattern}) +
                        reason);
  };
  const std::string invalid = "'" + t + "' is not a valid date";
  // the order of day, month and year in the pattern
  std::string order;
  // Only the first appearance of a letter counts: "YYYY.MM.DD" gives "YMD". How often a letter is
  // repeated is not compared with the text.
  for (char c : fmt) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos) order += u;
  }
  if (order.size() != 3) fail(invalid);
  const auto parts = Split(Trim(t), ".");
  if (parts.size() != 3) fail(invalid);
  int day = 0, month = 0, year = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    bool empty = false;
    int v = 0;
    if (!ReadPart(parts[i], empty, v) || empty) fail(invalid);
    if (order[i] == 'D') day = v;
    if (order[i] == 'M') month = v;
    if (order[i] == 'Y') {
      year = v;
      if (Trim(parts[i]).size() <= 2) {
        // The same century rule as in ReadDisplayDate; a change to one belongs in the other too.
        const int now = DecodeDateTime(Today()).year;
        year += (now - 50) / 100 * 100;
        if (year < now - 50) year += 100;
      }
    }
  }
  if (!IsValidDate(year, month, day)) fail(invalid);
  return EncodeDate(year, month, day);
}

}  // namespace bovaris
