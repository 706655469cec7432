/*
 * Loads an INI file into an ordered list of sections, each an ordered list of lines, and serves
 * lookups and edits from that list. Parse keeps the raw text of a line beside its key and value,
 * so ToText can write untouched lines back as they were read. Reads go through FindSection and
 * FindKey; WriteString is the single path for setting values and keeps raw and value in step.
 * Edits stay in memory until UpdateFile is called.
 */
#include "core/text/ini_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text/core_functions.h"
#include "core/text/types.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Removes one pair of matching quotes, the counterpart of QuoteForFile. A lone quote character is
// too short to be a pair and stays.
std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// The form of a value on disk: quoted when reading it back would otherwise
// lose blanks at its ends or a pair of enclosing quotes.
std::string QuoteForFile(std::string_view v) {
  // Examples: a value of x with a leading blank is stored as " x", and "x" with its own quotes as
  // ""x"". Unquote strips the outer pair and gives back the original in both cases.
  const bool edgeBlank = !v.empty() && (IsBlank(v.front()) || IsBlank(v.back()));
  const bool enclosed = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
  if (edgeBlank || enclosed) return "\"" + std::string(v) + "\"";
  return std::string(v);
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Returns the trimmed name, or raises if the name could not be read back as written: "]" would end
// a header early, "=" would split a key, and a leading "[", ";" or "#" could turn the line into a
// header or comment. Line breaks are looked for in the untrimmed text, so "Key\n" is refused as
// well.
std::string CheckedName(std::string_view aName, bool isSection) {
  std::string name = TrimBlanks(aName);
  bool bad = name.empty() || HasLineBreak(aName);
  if (isSection) {
    bad = bad || name.find(']') != std::string::npos;
  } else {
    bad = bad || name.find('=') != std::string::npos || name.front() == '[' || name.front() == ';' ||
          name.front() == '#';
  }
  if (bad) {
    RaiseError(FormatMsg(isSection ? "Invalid INI section name \"%s\"!" : "Invalid INI key name \"%s\"!",
                         {std::string(aName)}));
  }
  return name;
}

}  // namespace

TIniFile::TIniFile(std::string aFileName) : fFileName(std::move(aFileName)) {
  std::error_code ec;
  // Leaves fSections empty, without the headerless first section that Parse adds; WriteString
  // allows for that.
  if (fFileName.empty() || !fs::exists(fFileName, ec)) return;
  std::ifstream in(fFileName, std::ios::binary);
  if (!in) RaiseError(FormatMsg("Cannot open file \"%s\". %s", {fFileName, ErrnoText(errno)}));
  std::ostringstream buf;
  buf << in.rdbuf();
  // The test is on in, not buf: inserting an empty file sets failbit on buf, and such a file must
  // load as an empty INI.
  if (in.bad()) RaiseError(FormatMsg("Cannot open file \"%s\". %s", {fFileName, ErrnoText(errno)}));
  Parse(buf.str());
}

void TIniFile::Parse(std::string_view aText) {
  // A UTF-8 byte order mark would otherwise stick to the first header or key. ToText does not
  // write it back.
  if (aText.substr(0, 3) == "\xEF\xBB\xBF") aText.remove_prefix(3);
  fSections.clear();
  // Lines before the first header need a section to go to. This one has hasHeader false, so
  // FindSection and ReadSections pass over it.
  fSections.push_back(Section{});
  size_t pos = 0;
  while (pos < aText.size()) {
    size_t end = aText.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = aText.size();
    const std::string_view raw = aText.substr(pos, end - pos);
    pos = end;
    // Taking an optional "\r" and then an optional "\n" accepts "\r\n", "\n" and a lone "\r" as
    // one line end each, while "\n\n" still yields a blank line.
    if (pos < aText.size() && aText[pos] == '\r') ++pos;
    if (pos < aText.size() && aText[pos] == '\n') ++pos;

    const std::string t = TrimBlanks(raw);
    if (!t.empty() && t.front() == '[' && t.find(']') != std::string::npos) {
      Section s;
      // For "[Abc]" the "]" is at index 4, so three characters are taken from index 1. The first
      // "]" ends the name.
      s.name = TrimBlanks(std::string_view(t).substr(1, t.find(']') - 1));
      s.hasHeader = true;
      fSections.push_back(std::move(s));
      continue;
    }
    Line line;
    line.raw = std::string(raw);
    if (!t.empty() && t.front() != ';' && t.front() != '#') {
      // The first "=" splits the line, so "a=b=c" has key "a" and value "b=c". With no "=", or
      // nothing before it, key stays empty and the line is kept as raw text.
      const size_t eq = t.find('=');
      if (eq != std::string::npos) {
        line.key = TrimBlanks(std::string_view(t).substr(0, eq));
        if (!line.key.empty()) line.value = TrimBlanks(std::string_view(t).substr(eq + 1));
      }
    }
    fSections.back().lines.push_back(std::move(line));
  }
}

// Where a section name occurs twice, the first one wins, and FindKey does not look into the later
// one. The pointer goes into fSections and is invalid once a section is added or removed.
const TIniFile::Section* TIniFile::FindSection(std::string_view aSection) const {
  const std::string name = TrimBlanks(aSection);
  for (const auto& s : fSections) {
    if (s.hasHeader && SameText(s.name, name)) return &s;
  }
  return nullptr;
}

TIniFile::Section* TIniFile::FindSection(std::string_view aSection) {
  // Casting away const is valid because this overload runs on a non-const object.
  return const_cast<Section*>(static_cast<const TIniFile*>(this)->FindSection(aSection));
}

const TIniFile::Line* TIniFile::FindKey(std::string_view aSection, std::string_view aKey) const {
  const Section* s = FindSection(aSection);
  if (!s) return nullptr;
  const std::string key = TrimBlanks(aKey);
  for (const auto& l : s->lines) {
    if (!l.key.empty() && SameText(l.key, key)) return &l;
  }
  return nullptr;
}

std::string TIniFile::ReadString(std::string_view aSection, std::string_view aKey,
                                 std::string_view aDefault) const {
  const Line* l = FindKey(aSection, aKey);
  return l ? Unquote(l->value) : std::string(aDefault);
}

int TIniFile::ReadInteger(std::string_view aSection, std::string_view aKey, int aDefault) const {
  const Line* l = FindKey(aSection, aKey);
  if (!l) return aDefault;
  // Trimmed again because blanks inside the quotes survive Unquote: " 5 " in quotes reads as 5.
  const std::string text = TrimBlanks(Unquote(l->value));
  if (text.empty()) return aDefault;
  std::string digits = text;
  int base = 10;
  bool negative = false;
  if (digits.front() == '-' || digits.front() == '+') {
    negative = digits.front() == '-';
    digits.erase(0, 1);
  }
  // "0x1F" and "$1F" both give 31, and "-0x10" gives -16. A bare "0x" is too short for the prefix,
  // so its "x" fails as a decimal digit and aDefault is returned.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.erase(0, 2);
  } else if (!digits.empty() && digits[0] == '$') {
    base = 16;
    digits.erase(0, 1);
  }
  if (digits.empty()) return aDefault;
  long long value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return aDefault;
    value = value * base + d;
    // One more than INT_MAX is let through so that "-2147483648" can reach INT_MIN; the check
    // after negation refuses the positive 2147483648. Stopping inside the loop also keeps value
    // from overflowing on long digit runs.
    if (value > static_cast<long long>(INT_MAX) + 1) return aDefault;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return aDefault;
  return static_cast<int>(value);
}

// Words such as "true" or "yes" are not integers, so they give aDefault.
bool TIniFile::ReadBool(std::string_view aSection, std::string_view aKey, bool aDefault) const {
  return ReadInteger(aSection, aKey, aDefault ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view aSection, std::string_view aKey, std::string_view aValue) {
  // The checks come before the first change, so a refused call leaves the INI as it was.
  const std::string section = CheckedName(aSection, true);
  const std::string key = CheckedName(aKey, false);
  if (HasLineBreak(aValue)) {
    RaiseError(FormatMsg("Invalid INI value for key \"%s\": line breaks are not allowed!", {key}));
  }
  const std::string stored = QuoteForFile(aValue);

  Section* s = FindSection(section);
  if (!s) {
    if (!fSections.empty()) {
      auto& prev = fSections.back();
      // A new section is set off by one blank line, unless the text before it already ends in one
      // or there is no text before it.
      const bool endsBlank = !prev.lines.empty() && TrimBlanks(prev.lines.back().raw).empty();
      if ((prev.hasHeader || !prev.lines.empty()) && !endsBlank) prev.lines.push_back(Line{});
    }
    Section ns;
    ns.name = section;
    ns.hasHeader = true;
    fSections.push_back(std::move(ns));
    // Taken after push_back, which may move the sections and invalidate earlier pointers.
    s = &fSections.back();
  }
  for (auto& l : s->lines) {
    if (!l.key.empty() && SameText(l.key, key)) {
      l.value = stored;
      // The key keeps the spelling it has in the file, but blanks around "=" go: "Key = 1" becomes
      // "Key=2".
      l.raw = l.key + "=" + stored;
      return;
    }
  }
  // After the section's last non-blank line, so that a separating blank line
  // stays in front of the next section.
  size_t at = s->lines.size();
  while (at > 0 && TrimBlanks(s->lines[at - 1].raw).empty()) --at;
  Line nl;
  nl.key = key;
  nl.value = stored;
  nl.raw = key + "=" + stored;
  // With two keys and one blank line, at drops from 3 to 2, so the new line lands between the
  // second key and the blank.
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(nl));
}

void TIniFile::WriteInteger(std::string_view aSection, std::string_view aKey, int aValue) {
  WriteString(aSection, aKey, std::to_string(aValue));
}

void TIniFile::WriteBool(std::string_view aSection, std::string_view aKey, bool aValue) {
  WriteString(aSection, aKey, aValue ? "1" : "0");
}

bool TIniFile::SectionExists(std::string_view aSection) const { return FindSection(aSection) != nullptr; }

bool TIniFile::ValueExists(std::string_view aSection, std::string_view aKey) const {
  return FindKey(aSection, aKey) != nullptr;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view aSection) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(aSection)) {
    for (const auto& l : s->lines) {
      if (!l.key.empty()) keys.push_back(l.key);
    }
  }
  return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const auto& s : fSections) {
    if (s.hasHeader) names.push_back(s.name);
  }
  return names;
}

void TIniFile::DeleteKey(std::string_view aSection, std::string_view aKey) {
  Section* s = FindSection(aSection);
  if (!s) return;
  const std::string key = TrimBlanks(aKey);
  // Removes the first match, the one the read methods find; a later line with the same key would
  // be found from then on. Erasing invalidates it, hence the immediate return.
  for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
    if (!it->key.empty() && SameText(it->key, key)) {
      s->lines.erase(it);
      return;
    }
  }
}

// Unlike FindSection this covers duplicates: each section of that name goes, with its comments and
// blank lines. The headerless lines at the top are kept.
void TIniFile::EraseSection(std::string_view aSection) {
  const std::string name = TrimBlanks(aSection);
  std::erase_if(fSections, [&](const Section& s) { return s.hasHeader && SameText(s.name, name); });
}

// Headers are rebuilt from the trimmed names and lines come from raw. Line ends become "\n",
// whatever the file had.
std::string TIniFile::ToText() const {
  std::string out;
  for (const auto& s : fSections) {
    if (s.hasHeader) out += "[" + s.name + "]\n";
    for (const auto& l : s.lines) out += l.raw + "\n";
  }
  return out;
}

void TIniFile::UpdateFile() const {
  if (fFileName.empty()) RaiseError("Cannot create file \"\". File name is empty");
  std::error_code ec;
  // Write through a symbolic link to its target instead of replacing the link.
  fs::path target = fFileName;
  if (fs::is_symlink(target, ec)) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    // If the link cannot be resolved, the path is used as given.
    if (!ec) target = resolved;
  }
  ForceFileFolder(target.string());
  WriteFileAtomically(target.string(), ToText());
}

}  // namespace bovaris
