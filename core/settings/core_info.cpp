/*
 * Formats numbers and dates from mask strings, and holds the identity of the running program: its
 * name, version, paths and instance number. FormatFloat and FormatDateTime read their separators,
 * names and default patterns from one process-wide settings object, which starts from the system
 * locale and is replaced by TGlobalSettings::Setup. That Setup should therefore run before text
 * with the fixed patterns is produced. TNorvaCoreInfo::Setup fills the identity fields, loads the
 * instance number from the ini file and then passes the result to the log. Its command methods let
 * a console user print or change the same data.
 */
#include "core/settings/core_info.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/text/core_functions.h"
#include "core/text/ini_file.h"
#include "core/logging/log.h"
#include "core/text/norva_tables.h"

namespace bovaris {

// ---- Display formats --------------------------------------------------------------

TFormatSettings TFormatSettings::FromSystemLocale() {
  TFormatSettings s;
  // The empty name selects the locale set in the environment. Only LC_TIME is requested and the
  // process locale is not switched, so other code keeps its own number and text rules.
  locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  // An environment locale that is not installed makes the first call fail, and "C" then supplies
  // English names. If that fails too, the settings return with their initial values.
  if (!loc) loc = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  if (!loc) return s;
  static const nl_item longMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                         MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  static const nl_item shortMonths[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                          ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  // DAY_1 is Sunday in langinfo, so index 0 of both day tables is Sunday. AppendToken relies on
  // this when it reduces the weekday modulo 7.
  static const nl_item longDays[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
  static const nl_item shortDays[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
  for (int i = 0; i < 12; ++i) {
    s.LongMonthNames[i] = ::nl_langinfo_l(longMonths[i], loc);
    s.ShortMonthNames[i] = ::nl_langinfo_l(shortMonths[i], loc);
  }
  for (int i = 0; i < 7; ++i) {
    s.LongDayNames[i] = ::nl_langinfo_l(longDays[i], loc);
    s.ShortDayNames[i] = ::nl_langinfo_l(shortDays[i], loc);
  }
  ::freelocale(loc);
  return s;
}

namespace {

TFormatSettings& MutableFormatSettings() {
  // Built on first use, so formatting before TGlobalSettings::Setup works, but with the locale's
  // names and the struct's initial separators and patterns.
  static TFormatSettings settings = TFormatSettings::FromSystemLocale();
  return settings;
}

std::atomic<bool> gGlobalSettingsApplied{false};

// ---- FormatFloat ----

struct FloatSection {
  // A section without placeholders keeps all its text in prefix and leaves suffix empty.
  std::string prefix, suffix;
  bool hasPlaceholder = false;
  // Set by a comma anywhere before the point. Its position does not matter, because groups are
  // three digits wide in every case.
  bool grouping = false;
  bool hasPoint = false;
  int intMin = 0;   // integer digits always written
  int fracMin = 0;  // decimals always written
  int fracMax = 0;  // decimals at most
};

// Splits a mask at semicolons outside quotes. The quote marks stay in the parts because
// ParseSection still needs them. The result has at least one part, even for an empty mask, so
// sections[0] can be read without a check. For example, 0.0;"a;b" gives two parts.
std::vector<std::string> SplitSections(const std::string& mask) {
  std::vector<std::string> parts(1);
  char quote = 0;
  for (char c : mask) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

// Turns one mask section into digit counts and surrounding text. For #,##0.00 the comma sets
// grouping, the single 0 before the point gives intMin 1, and the two after it give fracMin and
// fracMax 2. For 0.0# the result is fracMin 1 and fracMax 2. A second point counts as ordinary
// text.
FloatSection ParseSection(const std::string& text) {
  FloatSection s;
  std::string literal;
  bool afterPoint = false;
  int fracPos = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const size_t end = text.find(c, i + 1);
      // Quoted text is taken without its quotes, so a 0 or # inside it is no placeholder. An
      // unclosed quote runs to the end of the section.
      literal += text.substr(i + 1, (end == std::string::npos ? text.size() : end) - i - 1);
      i = end == std::string::npos ? text.size() : end;
      continue;
    }
    if (c == '0' || c == '#' || c == ',' || (c == '.' && !afterPoint)) {
      // Only text before the first placeholder becomes the prefix. Whatever is left in literal
      // after the last placeholder becomes the suffix.
      if (!s.hasPlaceholder) s.prefix = literal;
      literal.clear();  // text between placeholders is not kept
      s.hasPlaceholder = true;
      if (c == '.') {
        afterPoint = true;
        s.hasPoint = true;
      } else if (c == ',') {
        if (!afterPoint) s.grouping = true;
      } else if (afterPoint) {
        ++fracPos;
        s.fracMax = fracPos;
        // fracMin takes the position of the last 0, so a # before it also becomes a required
        // decimal: 0.#0 gives fracMin 2.
        if (c == '0') s.fracMin = fracPos;
      } else if (c == '0' || s.intMin > 0) {
        ++s.intMin;  // digits from the first "0" up to the point are always written
      }
      continue;
    }
    literal += c;
  }
  if (s.hasPlaceholder)
    s.suffix = literal;
  else
    s.prefix = literal;
  return s;
}

// Decimal digits of |value| rounded half away from zero to `decimals`
// places, from 15 significant digits (as a double holds them).
void DecimalDigits(double value, int decimals, std::string& intPart, std::string& fracPart) {
  char buf[64];
  // One digit before the point and 14 after it make 15 significant digits. Rounding works on this
  // decimal text and not on the binary value: 2.675 to two places reads as 267500000000000, the
  // digit after 267 is 5, and the result is 2.68 although the stored double lies slightly below
  // 2.675. The sign is dropped here and is left to FormatFloat.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p) {
    // Copying digits only also skips the decimal point, whichever character the C locale uses for
    // it.
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  // digits d0 d1 ... with the decimal point after position exponent+1.
  int pointPos = exponent + 1;
  // Small values need zeros between the point and the first digit. For 0.00123 the exponent is -3
  // and pointPos is -2, so two zeros go in front and the digits start 00123 with the point at 0.
  if (pointPos < 0) {
    digits.insert(0, static_cast<size_t>(-pointPos), '0');
    pointPos = 0;
  }
  // Rounding looks at the digit just past those kept, so the string must reach at least index
  // keep. Large values such as 1e20 also get their missing integer digits here as zeros.
  if (static_cast<int>(digits.size()) < pointPos + decimals + 1) {
    digits.append(static_cast<size_t>(pointPos + decimals + 1) - digits.size(), '0');
  }
  const int keep = pointPos + decimals;
  const bool up = digits[static_cast<size_t>(keep)] >= '5';
  digits.resize(static_cast<size_t>(keep));
  if (up) {
    // The carry runs left through nines. For 9.99 to one place, 99 becomes 00 and the carry leaves
    // the front, so a 1 is inserted and the point moves: 100 with pointPos 2 reads as 10.0. With
    // keep 0, as for 0.6 to no places, the loop does not run and the inserted 1 is the whole
    // result.
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (digits[static_cast<size_t>(i)] == '9') {
        digits[static_cast<size_t>(i)] = '0';
      } else {
        ++digits[static_cast<size_t>(i)];
        break;
      }
    }
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      ++pointPos;
    }
  }
  intPart = digits.substr(0, static_cast<size_t>(pointPos));
  fracPart = digits.substr(static_cast<size_t>(pointPos));
  // Leading zeros are removed, so a value below one has an empty intPart. FormatFloat depends on
  // this for its zero test and pads back up to intMin itself.
  const size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

std::string GeneralFloat(double value, const TFormatSettings& settings) {
  char buf[64];
  // Without a mask the value gets up to 15 significant digits, no grouping and no trailing zeros.
  // Very large or very small values come out in exponent form.
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string out = buf;
  for (char& c : out) {
    if (c == '.') c = settings.DecimalSeparator;
  }
  return out;
}

// ---- FormatDateTime ----

std::string Two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Counts how often one letter repeats from position i, in either case. Setting bit 0x20 folds
// ASCII capitals to small letters, so Mm is a run of two.
int CountRun(const std::string& f, size_t i, char lower) {
  int n = 0;
  while (i + n < f.size() && (f[i + n] | 0x20) == lower) ++n;
  return n;
}

void AppendDateTime(std::string& out, const std::string& f, TDateTime value, const TFormatSettings& s,
                    int depth);

// Writes one token or one literal piece and moves i past it. Every path must advance i, because
// the loop in AppendDateTime has no step of its own. Letters match in either case, and lastWasHour
// carries state from one token to the next.
void AppendToken(std::string& out, const std::string& f, size_t& i, TDateTime value, const TDateTimeParts& t,
                 const TFormatSettings& s, bool& lastWasHour, int depth) {
  const char c = f[i];
  const char lc = static_cast<char>(c | 0x20);
  auto run = [&](char l) { return CountRun(f, i, l); };
  switch (lc) {
    case 'd': {
      const int n = run('d');
      i += static_cast<size_t>(n);
      // The modulo turns a Sunday of 7 into 0 and leaves Monday to Saturday at 1 to 6, matching
      // the order of the name tables.
      const int dow = DayOfWeekMonday1(value) % 7;  // 0 = Sunday
      if (n == 1)
        out += std::to_string(t.day);
      else if (n == 2)
        out += Two(t.day);
      else if (n == 3)
        out += s.ShortDayNames[static_cast<size_t>(dow)];
      else if (n == 4)
        out += s.LongDayNames[static_cast<size_t>(dow)];
      else if (n == 5)
        AppendDateTime(out, s.ShortDateFormat, value, s, depth + 1);
      else
        AppendDateTime(out, s.LongDateFormat, value, s, depth + 1);
      lastWasHour = false;
      return;
    }
    case 'm': {
      const int n = run('m');
      i += static_cast<size_t>(n);
      // One or two m's mean minutes when the last token was an hour, and the month otherwise.
      // Separators and quoted text leave the flag alone, so HH:mm prints minutes, while mm:ss
      // prints the month. Three or more m's are a month name in either case.
      if (lastWasHour && n <= 2)
        out += n == 1 ? std::to_string(t.minute) : Two(t.minute);
      else if (n == 1)
        out += std::to_string(t.month);
      else if (n == 2)
        out += Two(t.month);
      else if (n == 3)
        out += s.ShortMonthNames[static_cast<size_t>(t.month - 1)];
      else
        out += s.LongMonthNames[static_cast<size_t>(t.month - 1)];
      lastWasHour = false;
      return;
    }
    case 'y': {
      const int n = run('y');
      i += static_cast<size_t>(n);
      char buf[16];
      if (n <= 2)
        std::snprintf(buf, sizeof buf, "%02d", t.year % 100);
      else
        std::snprintf(buf, sizeof buf, "%04d", t.year);
      out += buf;
      lastWasHour = false;
      return;
    }
    case 'h': {
      const int n = run('h');
      i += static_cast<size_t>(n);
      out += n == 1 ? std::to_string(t.hour) : Two(t.hour);
      lastWasHour = true;
      return;
    }
    case 'n': {
      const int n = run('n');
      i += static_cast<size_t>(n);
      out += n == 1 ? std::to_string(t.minute) : Two(t.minute);
      lastWasHour = false;
      return;
    }
    case 's': {
      const int n = run('s');
      i += static_cast<size_t>(n);
      out += n == 1 ? std::to_string(t.second) : Two(t.second);
      lastWasHour = false;
      return;
    }
    case 'z': {
      const int n = run('z');
      i += static_cast<size_t>(n);
      char buf[16];
      // Three or more z's pad to three digits: 7 ms prints as 007 with zzz and as 7 with z.
      std::snprintf(buf, sizeof buf, n >= 3 ? "%03d" : "%d", t.msec);
      out += buf;
      lastWasHour = false;
      return;
    }
    case 't': {
      const int n = run('t');
      i += static_cast<size_t>(n);
      AppendDateTime(out, n == 1 ? s.ShortTimeFormat : s.LongTimeFormat, value, s, depth + 1);
      lastWasHour = false;
      return;
    }
    case 'c': {
      ++i;
      AppendDateTime(out, s.ShortDateFormat, value, s, depth + 1);
      // At exactly midnight the time is left out and only the date is written.
      if (t.hour || t.minute || t.second || t.msec) {
        out += ' ';
        AppendDateTime(out, s.LongTimeFormat, value, s, depth + 1);
      }
      lastWasHour = false;
      return;
    }
    default:
      break;
  }
  if (c == '"' || c == '\'') {
    // Quoted text is copied as it stands, which is how letters such as d or h can appear in a
    // result. Without a closing quote the rest of the format is literal.
    const size_t end = f.find(c, i + 1);
    out += f.substr(i + 1, (end == std::string::npos ? f.size() : end) - i - 1);
    i = end == std::string::npos ? f.size() : end + 1;
    return;
  }
  if (c == '/')
    out += s.DateSeparator;
  else if (c == ':')
    out += s.TimeSeparator;
  else
    out += c;
  ++i;
}

void AppendDateTime(std::string& out, const std::string& f, TDateTime value, const TFormatSettings& s,
                    int depth) {
  // The caller's format runs at depth 0, and two nested levels may follow. If ShortDateFormat
  // contained ddddd it would name itself: the expansion at depth 3 adds nothing and the calls
  // unwind.
  if (depth > 2) return;  // formats naming formats: stop at a loop
  const TDateTimeParts t = DecodeDateTime(value);
  // Each nested format has its own flag, so an hour in the outer format does not turn an m in an
  // expanded one into minutes.
  bool lastWasHour = false;
  for (size_t i = 0; i < f.size();) AppendToken(out, f, i, value, t, s, lastWasHour, depth);
}

std::string DirectoryPart(const std::string& path) {
  if (path.empty()) RaiseError("File name is empty");
  // The result has no trailing separator, and it is empty when the path has no directory part.
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

// Returns the shared object itself, so a reference taken earlier shows the new values once
// TGlobalSettings::Setup has run.
const TFormatSettings& FormatSettings() { return MutableFormatSettings(); }

// A mask holds up to three sections: positive, negative and zero. The chosen section is parsed,
// the digits are rounded to its fracMax, and then zeros, grouping, sign and literals are added in
// that order. NaN and infinities are answered first because they have no digits to lay out.
std::string FormatFloat(const std::string& aMask, double aValue, const TFormatSettings& aSettings) {
  if (std::isnan(aValue)) return "NAN";
  if (std::isinf(aValue)) return aValue > 0 ? "INF" : "-INF";
  if (aMask.empty()) return GeneralFloat(aValue, aSettings);
  const std::vector<std::string> sections = SplitSections(aMask);
  std::string chosen = sections[0];
  bool ownSign = false;  // the section itself stands for the sign
  // With 0.0;(0.0) the value -1.25 prints as (1.3), with no minus. An empty second section falls
  // back to the first one, and the minus sign is then written.
  if (aValue < 0 && sections.size() >= 2 && !sections[1].empty()) {
    chosen = sections[1];
    // Only an exact zero selects the third section. A value that merely rounds to zero stays with
    // the first or second.
    ownSign = true;
  } else if (aValue == 0 && sections.size() >= 3 && !sections[2].empty()) {
    chosen = sections[2];
  }
  const FloatSection s = ParseSection(chosen);
  // A section of plain text replaces the number: 0;;"none" prints none for zero.
  if (!s.hasPlaceholder) return s.prefix;

  std::string intPart, fracPart;
  DecimalDigits(aValue, s.fracMax, intPart, fracPart);
  // Zeros beyond fracMin are dropped from the right: 1.5 under 0.0# has decimals 50, which become
  // 5.
  while (static_cast<int>(fracPart.size()) > s.fracMin && !fracPart.empty() && fracPart.back() == '0') {
    fracPart.pop_back();
  }
  // Tested on the rounded digits, so -0.001 under 0.00 prints 0.00 without a minus. It must come
  // before the padding below, which would fill intPart with zeros and make it look non-empty.
  const bool isZero = intPart.empty() && fracPart.find_first_not_of('0') == std::string::npos;
  if (static_cast<int>(intPart.size()) < s.intMin)
    intPart.insert(0, static_cast<size_t>(s.intMin) - intPart.size(), '0');
  if (s.grouping && intPart.size() > 3) {
    std::string grouped;
    for (size_t k = 0; k < intPart.size(); ++k) {
      // A separator goes before each digit that has a multiple of three digits from itself to the
      // end. In 1234567 that is at k 1 and 4, giving 1, 234 and 567.
      if (k > 0 && (intPart.size() - k) % 3 == 0) grouped += aSettings.ThousandSeparator;
      grouped += intPart[k];
    }
    intPart = grouped;
  }
  std::string out;
  if (aValue < 0 && !ownSign && !isZero) out += '-';
  out += s.prefix + intPart;
  // The separator appears only when decimals remain, so 3 under 0.## prints as 3 with no trailing
  // point.
  if (!fracPart.empty()) out += aSettings.DecimalSeparator + fracPart;
  out += s.suffix;
  return out;
}

std::string FormatFloat(const std::string& aMask, double aValue) {
  return FormatFloat(aMask, aValue, FormatSettings());
}

std::string FormatDateTime(const std::string& aFormat, TDateTime aValue, const TFormatSettings& aSettings) {
  std::string out;
  // An empty format means c: the short date, followed by the long time unless it is midnight.
  AppendDateTime(out, aFormat.empty() ? std::string("c") : aFormat, aValue, aSettings, 0);
  return out;
}

std::string FormatDateTime(const std::string& aFormat, TDateTime aValue) {
  return FormatDateTime(aFormat, aValue, FormatSettings());
}

std::string DateToStr(TDateTime aValue) { return FormatDateTime(FormatSettings().ShortDateFormat, aValue); }
std::string TimeToStr(TDateTime aValue) { return FormatDateTime(FormatSettings().LongTimeFormat, aValue); }
std::string DateTimeToStr(TDateTime aValue) { return FormatDateTime("c", aValue); }

// ---- TGlobalSettings --------------------------------------------------------------

TGlobalSettings& TGlobalSettings::GetInstance() {
  static TGlobalSettings instance;
  return instance;
}

bool TGlobalSettings::IsApplied() const { return gGlobalSettingsApplied.load(); }

void TGlobalSettings::Setup() {
  // Later calls change nothing, so the shared settings are replaced once.
  if (gGlobalSettingsApplied.load()) return;
  // Random numbers of the suite come from the system's entropy source at
  // each draw (GetNewIDGLOBAL, GetRandomAlphaNumeric): nothing to seed.
  TFormatSettings s = TFormatSettings::FromSystemLocale();
  s.DateSeparator = '.';
  s.TimeSeparator = ':';
  // The dots here are literal text, and DateSeparator affects only a slash in a format. The colons
  // in the time patterns do go through TimeSeparator. Month and day names still come from the
  // system locale, so MMMM in LongDateFormat can differ between hosts.
  s.ShortDateFormat = "dd.MM.yyyy";
  s.LongDateFormat = "dd MMMM yyyy";
  s.ShortTimeFormat = "HH:mm";
  s.LongTimeFormat = "HH:mm:ss";
  s.DecimalSeparator = '.';
  s.ThousandSeparator = ' ';
  s.ListSeparator = ';';
  MutableFormatSettings() = std::move(s);
  // Set after the assignment, so a caller that sees IsApplied return true finds the new settings
  // in place.
  gGlobalSettingsApplied.store(true);
}

// ---- TNorvaCoreInfo ---------------------------------------------------------------

namespace {

// The ids must stay contiguous, because IsCommand tests the range from the first to the last. An
// id added after 13 needs that upper bound moved.
constexpr std::uint8_t kCmdCreateIni = 10;
constexpr std::uint8_t kCmdPrintIni = 11;
constexpr std::uint8_t kCmdPrintServiceName = 12;
constexpr std::uint8_t kCmdIdInstance = 13;

constexpr const char* kIniSection = "OPTIONS";
constexpr const char* kIniKeyInstance = "INSTANCE";

// This is an operation number for WriteLog. Sharing the value 11 with kCmdPrintIni has no meaning.
constexpr TOPERATION_TYPEOF kCoreInfoLogOperation = 11;

}  // namespace

TNorvaCoreInfo& TNorvaCoreInfo::GetInstance() {
  static TNorvaCoreInfo instance;
  return instance;
}

void TNorvaCoreInfo::DefineProperties(TPropertyList& list) {
  // Adds a text property that has only a getter, so its value is worked out at each read. The
  // getters capture this, so the list must not be used after the object is gone.
  auto text = [&](const char* name, std::function<std::string()> get) {
    TPropertyInfo p;
    p.name = name;
    p.kind = TPropKind::String;
    p.get = [get = std::move(get)] { return TVariant(get()); };
    list.Add(std::move(p));
  };
  list.AddInteger("IDINSTANCE", &fIDINSTANCE);
  text("PROGRAM_NAME", [this] { return PROGRAM_NAME(); });
  list.AddString("PROGRAM_VERSION", &fPROGRAM_VERSION, false);
  list.AddString("APPLICATION_EXENAME", &fAPPLICATION_EXENAME, false);
  text("APPLICATION_FOLDER", [this] { return APPLICATION_FOLDER(); });
  list.AddString("APPLICATION_INI", &fAPPLICATION_INI, false);
  text("INI_FOLDER", [this] { return INI_FOLDER(); });
  // Reading the unique name raises an error while the instance number is below 1, and the two
  // folder properties do so while their paths are empty. Code that walks the list must expect
  // that.
  text("SERVICE_BASE_NAME", [this] { return SERVICE_BASE_NAME(); });
  text("SERVICE_UNIQUE_NAME", [this] { return SERVICE_UNIQUE_NAME(); });
  text("FULL_PROGRAM_NAME", [this] { return FULL_PROGRAM_NAME(); });
  TBaseWithCommands::DefineProperties(list);
}

std::string TNorvaCoreInfo::PROGRAM_NAME() const {
  std::string name = GetNORVA_PROGRAM_NAME(fNORVA_APPLICATION);
  if (fISSERVICE) name += " (service)";
  return name;
}

std::string TNorvaCoreInfo::APPLICATION_FOLDER() const { return DirectoryPart(fAPPLICATION_EXENAME); }

std::string TNorvaCoreInfo::INI_FOLDER() const { return DirectoryPart(fAPPLICATION_INI); }

std::string TNorvaCoreInfo::SERVICE_BASE_NAME() const {
  return GetNORVA_SERVICE_BASE_NAME(fNORVA_APPLICATION);
}

std::string TNorvaCoreInfo::SERVICE_UNIQUE_NAME() const {
  // The instance number is checked here and not when it is loaded or changed, so a bad value from
  // the ini file shows up only when the name is needed. A base name Svc with instance 2 gives
  // Svc_2.
  if (fIDINSTANCE < 1) RaiseError("Invalid IDINSTANCE!");
  return FormatMsg("%S_%D", {SERVICE_BASE_NAME(), std::to_string(fIDINSTANCE)});
}

std::string TNorvaCoreInfo::FULL_PROGRAM_NAME() const {
  return FormatMsg("%s - %s", {PROGRAM_NAME(), fPROGRAM_VERSION});
}

void TNorvaCoreInfo::Setup(const std::string& aAPPLICATION_EXENAME, bool aISSERVICE,
                           std::uint8_t aNORVA_APPLICATION, const std::string& aAPPLICATION_INI) {
  TraceEnter(*this, "Setup");
  WriteTraceLine(FormatMsg("%S, %S", {aAPPLICATION_EXENAME, aISSERVICE ? "True" : "False"}));
  // Everything that can fail on the arguments is worked out before the
  // object changes.
  const std::string version = GetAppVersion(aAPPLICATION_EXENAME);
  std::string ini = GetNORVA_INI_FULL_FILE_NAME(aAPPLICATION_EXENAME, aNORVA_APPLICATION);
  // A path given by the caller replaces the derived one, which is computed in either case.
  if (!aAPPLICATION_INI.empty()) ini = aAPPLICATION_INI;
  const std::uint8_t logComponent = GetLOG_COMPONENTByApplication(aNORVA_APPLICATION);

  fNORVA_APPLICATION = aNORVA_APPLICATION;
  // A repeated Setup starts from instance 1 again and not from the number of the previous run.
  fIDINSTANCE = 1;
  fAPPLICATION_EXENAME = aAPPLICATION_EXENAME;
  fISSERVICE = aISSERVICE;
  fPROGRAM_VERSION = version;
  fAPPLICATION_INI = ini;
  LoadSettings();

  // The log is set up after LoadSettings so that it receives the instance number from the ini file
  // and not the initial 1.
  TLOG& log = TLOG::GetInstance();
  log.SetupPROGRAM_INFO(PROGRAM_NAME(), fPROGRAM_VERSION, fIDINSTANCE);
  log.Setup(logComponent);
  SaveSettingsToLog();
  TraceExit(*this, "Setup");
}

bool TNorvaCoreInfo::InternalLoadSettings() {
  TraceEnter(*this, "InternalLoadSettings");
  const TIniFile ini(fAPPLICATION_INI);
  // The default of 1 covers an ini file without the key. The number is not range-checked here.
  fIDINSTANCE = ini.ReadInteger(kIniSection, kIniKeyInstance, 1);
  TraceExit(*this, "InternalLoadSettings");
  return true;
}

bool TNorvaCoreInfo::InternalSaveSettings() {
  // The trace label is SaveSettings, without the Internal prefix, on both entry and exit.
  TraceEnter(*this, "SaveSettings");
  TIniFile ini(fAPPLICATION_INI);
  ini.WriteInteger(kIniSection, kIniKeyInstance, fIDINSTANCE);
  ini.UpdateFile();
  TraceExit(*this, "SaveSettings");
  return true;
}

void TNorvaCoreInfo::InternalSaveSettingsToLog() {
  // The lines are built once, so the trace and the log receive identical text.
  const std::string lines[] = {
      FormatMsg("IDINSTANCE=%D", {std::to_string(fIDINSTANCE)}),
      FormatMsg("PROGRAM_NAME=%S", {PROGRAM_NAME()}),
      FormatMsg("PROGRAM_VERSION=%S", {fPROGRAM_VERSION}),
      FormatMsg("APPLICATION_EXENAME=%S", {fAPPLICATION_EXENAME}),
  };
  for (const auto& line : lines) WriteTraceLine(line);
  TLOG& log = TLOG::GetInstance();
  log.WriteLog(kCoreInfoLogOperation, TLOG_TYPEOF::eDebugInformation, "Enter InternalSaveSettingsToLog...");
  for (const auto& line : lines) log.WriteLog(kCoreInfoLogOperation, TLOG_TYPEOF::eDebugInformation, line);
  log.WriteLog(kCoreInfoLogOperation, TLOG_TYPEOF::eDebugInformation, "Exit InternalSaveSettingsToLog...");
}

void TNorvaCoreInfo::InternalValidate() {
  TBaseWithCommands::InternalValidate();
  // Loading and saving both open this path, so an empty one is rejected as an invalid property.
  if (fAPPLICATION_INI.empty()) raiseInvalidProperty("InternalValidate", "APPLICATION_INI");
}

bool TNorvaCoreInfo::IsCommand(const std::string& aName) {
  const auto id = FindUserCommand(aName);
  // Covers only the four commands of this class. An unknown name yields no id and returns false.
  return id && *id >= kCmdCreateIni && *id <= kCmdIdInstance;
}

bool TNorvaCoreInfo::IsPropertyCommand(const std::string& aName) {
  // An empty result compares unequal to the id, so unknown names need no separate test.
  return FindUserCommand(aName) == kCmdIdInstance;
}

void TNorvaCoreInfo::UpdatePropertyValue(const std::string& aName, const std::string& aValue) {
  TBaseWithCommands::UpdatePropertyValue(aName, aValue);
  if (FindUserCommand(aName) != kCmdIdInstance) return;
  std::int64_t value = 0;
  // Parsing into 64 bits lets a number such as 2147483648 be recognised as too large for int. Text
  // that is no number or is out of range leaves the instance number as it was, without a message.
  // An accepted value changes only the field, and a save is needed to put it in the ini file.
  if (TryStrToInt64(Trim(aValue), value) && value >= INT32_MIN && value <= INT32_MAX) {
    fIDINSTANCE = static_cast<int>(value);
  }
}

void TNorvaCoreInfo::ExecuteCommand(const std::string& aName) {
  TBaseWithCommands::ExecuteCommand(aName);
  // The instance command has no branch here because UpdatePropertyValue does its work.
  const auto id = FindUserCommand(aName);
  if (id == kCmdCreateIni) {
    SaveSettings();
    ConsoleWriteLine("Operatie realizata cu succes.");
  } else if (id == kCmdPrintIni) {
    ConsoleWriteLine(fAPPLICATION_INI);
  } else if (id == kCmdPrintServiceName) {
    ConsoleWriteLine(SERVICE_UNIQUE_NAME());
  }
}

void TNorvaCoreInfo::OutputUserHelper(bool aForceHeaders) {
  TBaseWithCommands::OutputUserHelper(aForceHeaders);
  // This heading is printed whatever aForceHeaders says, since the flag only goes to the base
  // class. Command names are looked up by id, so the help uses the same names as the command
  // table.
  ConsoleWriteLine("CORE_INFO");
  ConsoleWriteCommand(GetUserCommand(kCmdCreateIni), "forteaza salvarea ini-ului pe disc");
  ConsoleWriteCommand(GetUserCommand(kCmdPrintIni), "intoarce calea unde este salvat fisierul ini");
  ConsoleWriteCommand(GetUserCommand(kCmdPrintServiceName),
                      "intoarce numele serviciului bazat pe idinstance");
  ConsoleWriteCommand(GetUserCommand(kCmdIdInstance), "modifica ID-ul instantei");
}

}  // namespace bovaris
