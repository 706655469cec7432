/*
 * Turns numbers, dates and texts into display strings. Numbers go through FormatFloatMask, which
 * works on decimal text: it counts the digits the mask asks for, prints the absolute value, rounds
 * with a manual carry, trims, pads and groups, and puts the sign back last. The mask getters
 * supply its patterns. No state is kept between calls.
 */
#include "core/text/universal_formats.h"

#include <cmath>
#include <cstdio>

namespace bovaris {

namespace {
constexpr char kDecimalSeparator = '.';
constexpr char kThousandSeparator = ' ';
}  // namespace

// A count outside 0 to 2 gives an empty mask, so FormatFloatByDecimals(3, 1234.5) is "1234.5",
// ungrouped, while 2 decimals give "1 234.50".
std::string GetMaskByDecimals(int decimals) {
  switch (decimals) {
    case 0: return "###,##0";
    case 1: return "###,##0.0";
    case 2: return "###,##0.00";
    default: return "";
  }
}

std::string GetFloatFormat5() { return "###,##0.#####"; }
std::string GetFloatFormat2() { return "###,##0.##"; }
std::string GetPriceFormat5() { return "###,##0.#####"; }
std::string GetFloatFormat3() { return "###,##0.###"; }
std::string GetPercentFormat() { return "#0.##"; }

std::string FormatFloatMask(std::string_view mask, double value) {
  if (mask.empty()) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
  }
  const std::size_t dot = mask.find('.');
  const std::string_view intPart = mask.substr(0, dot);
  const std::string_view fracPart = dot == std::string_view::npos ? std::string_view() : mask.substr(dot + 1);
  const bool grouping = intPart.find(',') != std::string_view::npos;
  int minInt = 0, minFrac = 0, maxFrac = 0;
  for (char c : intPart)
    if (c == '0') ++minInt;
  for (char c : fracPart) {
    if (c == '0') ++minFrac, ++maxFrac;
    if (c == '#') ++maxFrac;
  }
  // round half away from zero at maxFrac decimals, on the decimal text
  char buf[400];
  // The three extra digits leave one to round on and keep a point in the text even when maxFrac is
  // 0; the split below needs both.
  std::snprintf(buf, sizeof buf, "%.*f", maxFrac + 3, std::fabs(value));
  std::string digits(buf);
  const std::size_t p = digits.find('.');
  std::string whole = digits.substr(0, p);
  std::string frac = digits.substr(p + 1);
  const bool up = frac[static_cast<std::size_t>(maxFrac)] >= '5';
  frac.resize(static_cast<std::size_t>(maxFrac));
  if (up) {
    // Carries over whole and fraction as one string. With two decimals 9.995 prints as "9.99500",
    // so "999" becomes "000", a leading 1 makes "1000", and cutting by the fraction's length gives
    // "10" and "00".
    std::string all = whole + frac;
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0; --i) {
      if (all[static_cast<std::size_t>(i)] == '9') {
        all[static_cast<std::size_t>(i)] = '0';
      } else {
        ++all[static_cast<std::size_t>(i)];
        break;
      }
    }
    if (i < 0) all.insert(all.begin(), '1');
    whole = all.substr(0, all.size() - frac.size());
    frac = all.substr(all.size() - frac.size());
  }
  while (static_cast<int>(frac.size()) > minFrac && frac.back() == '0') frac.pop_back();
  while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
  if (whole == "0" && minInt == 0) whole.clear();
  while (static_cast<int>(whole.size()) < minInt) whole.insert(whole.begin(), '0');
  // Works from the right so that an insert does not shift the positions still to come: "1234567"
  // gets blanks at 4, then at 1.
  if (grouping)
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
      whole.insert(whole.begin() + i, kThousandSeparator);
  std::string out = whole;
  if (!frac.empty()) {
    out += kDecimalSeparator;
    out += frac;
  }
  if (out.empty()) out.push_back('0');
  // A small negative can round to nothing: -0.001 at two decimals is "0.00" here and gets no
  // minus.
  const bool zero = out.find_first_not_of("0. ") == std::string::npos;
  return value < 0 && !zero ? "-" + out : out;
}

std::string FormatFloatByDecimals(int decimals, double value) {
  return FormatFloatMask(GetMaskByDecimals(decimals), value);
}

std::string FormatDate_DDMMYYYY(TDateTime date) {
  const TDateTimeParts p = DecodeDateTime(date);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.day, p.month, p.year);
  return buf;
}

std::string RemoveLineBreaks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

std::string RemoveSpecialChars(std::string_view text) {
  std::string out;
  for (char c : RemoveLineBreaks(text))
    if (std::string_view(".!@#$%^&*()+=").find(c) == std::string_view::npos) out += c;
  return out;
}

}  // namespace bovaris
