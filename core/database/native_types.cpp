/*
 * Names field types, keeps an editable list of text lines and folds letters to upper case. Each
 * edit of a list ends in Touch(), which stamps the list with the next number of one counter shared
 * by all lists. Whoever remembers Version() can therefore see by one comparison whether the lines
 * were edited since. Lines are reached through checked indexes, and Text() and SetText() turn the
 * list into one string and back.
 */
#include "core/database/native_types.h"

#include <atomic>

namespace bovaris {

namespace {
// Shared, so that two lists edited separately never show the same non-zero version; atomic, so
// that edits on different threads still draw distinct numbers.
std::atomic<std::uint64_t> gStringsVersion{0};

// Indexed by the enum's numeric value, so the order must follow TFieldType exactly: ftBlob is 15
// and its name sits at index 15.
constexpr const char* kFieldTypeNames[] = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency",
    "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo",
    "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar",
    "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob",
    "ftOraClob", "ftVariant", "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd",
    "ftFixedWideChar", "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",
    "ftByte", "ftExtended", "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject",
    "ftSingle"};
}  // namespace

std::string FieldTypeName(TFieldType t) {
  const auto i = static_cast<std::size_t>(t);
  return i < std::size(kFieldTypeNames) ? kFieldTypeNames[i] : "ftUnknown";
}

void TTextLines::Touch() { fVersion = ++gStringsVersion; }

const std::string& TTextLines::operator[](int index) const {
  if (index < 0 || index >= Count()) RaiseError(FormatMsg("List index out of bounds (%D)", {std::to_string(index)}));
  return fLines[static_cast<std::size_t>(index)];
}

// Reading the old line first borrows the range check of operator[]; the assignment itself checks
// nothing.
void TTextLines::Set(int index, std::string text) {
  (void)(*this)[index];
  fLines[static_cast<std::size_t>(index)] = std::move(text);
  Touch();
}

void TTextLines::Add(std::string line) {
  fLines.push_back(std::move(line));
  Touch();
}

void TTextLines::Insert(int index, std::string line) {
  // Count() is a valid position here, unlike in operator[]: inserting there appends.
  if (index < 0 || index > Count()) RaiseError(FormatMsg("List index out of bounds (%D)", {std::to_string(index)}));
  fLines.insert(fLines.begin() + index, std::move(line));
  Touch();
}

void TTextLines::Delete(int index) {
  (void)(*this)[index];
  fLines.erase(fLines.begin() + index);
  Touch();
}

void TTextLines::Clear() {
  fLines.clear();
  Touch();
}

std::string TTextLines::Text() const {
  std::string out;
  for (std::size_t i = 0; i < fLines.size(); ++i) {
    if (i) out += '\n';
    out += fLines[i];
  }
  return out;
}

void TTextLines::SetText(std::string_view text) {
  fLines.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      fLines.emplace_back(text.substr(start, i - start));
      // With "a\r\nb" the CR at 1 ends "a", the LF is skipped and start becomes 3, so the pair
      // counts as one break.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A break at the very end opens no further line: "a\n" gives just "a".
  if (start < text.size()) fLines.emplace_back(text.substr(start));
  Touch();
}

void TTextLines::Assign(const TTextLines& other) {
  if (&other == this) return;
  fLines = other.fLines;
  Touch();
}

int TTextLines::IndexOf(std::string_view text) const {
  for (std::size_t i = 0; i < fLines.size(); ++i)
    if (SameText(fLines[i], text)) return static_cast<int>(i);
  return -1;
}

std::string FoldCaseUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
      continue;
    }
    // Two-byte sequences are decoded, folded and encoded again: C4 83 is U+0103, an odd value, so
    // it becomes U+0102, C4 82. Longer sequences pass through byte by byte, and the result keeps
    // the input's length.
    if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      // U+00F7 is the division sign. U+00FF stays as it is, since its capital U+0178 does not lie
      // 0x20 below it.
      if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) {
        cp -= 0x20;  // Latin-1 lower to upper
      } else if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x131 && cp != 0x138 && cp != 0x149 &&
                 cp != 0x17F) {
        // Latin Extended-A pairs: even upper, odd lower (shifted by one in 0x139..0x148 and 0x179..0x17E)
        const bool shifted = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        // In the shifted ranges the small letters are even: U+017A becomes U+0179.
        if (shifted ? (cp % 2 == 0) : (cp % 2 == 1)) cp -= 1;
      } else if (cp == 0x219 || cp == 0x21B) {
        cp -= 1;  // s and t with comma below
      }
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
      ++i;
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace bovaris
