/*
 * Cuts an SQL script into statements and looks at the start of a single statement. All three
 * public functions walk the text once from left to right and use the same helper to step over
 * comments whole, while quoted parts are jumped by a second helper in the splitter and the word
 * reader. A terminator inside a quoted text or a comment is thus never seen as one. The splitter
 * carries the current terminator and the text gathered so far from one step to the next.
 */
#include "core/database/sql_script.h"

#include <cctype>

namespace bovaris {

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Only the text is upper-cased, so aWord must be given in capitals. This compares a prefix and
// does not look at what follows it; the caller checks for the blank after SET.
bool StartsWithWordCI(const std::string& aText, std::size_t aAt, const std::string& aWord) {
  if (aText.size() < aAt + aWord.size()) return false;
  for (std::size_t i = 0; i < aWord.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(aText[aAt + i])) != aWord[i]) return false;
  return true;
}

std::string TrimBlanks(const std::string& aText) {
  const auto begin = aText.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = aText.find_last_not_of(" \t\r\n");
  return aText.substr(begin, end - begin + 1);
}

// The end (one past) of a quoted text or name starting at aAt; doubled quotes stay inside.
std::size_t QuotedEnd(std::string_view aText, std::size_t aAt) {
  const char quote = aText[aAt];
  std::size_t j = aAt + 1;
  while (j < aText.size()) {
    if (aText[j] == quote) {
      // In 'it''s' the quotes at 3 and 4 form a pair, so j moves on to 5 and the text ends at the
      // quote at 6, returning 7.
      if (j + 1 < aText.size() && aText[j + 1] == quote) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return aText.size();
}

// The end (one past) of a comment starting at aAt, or aAt when none starts there.
std::size_t CommentEnd(std::string_view aText, std::size_t aAt) {
  if (aText.compare(aAt, 2, "--") == 0) {
    // The newline is left out of the comment, so the callers handle it as an ordinary blank.
    const auto end = aText.find('\n', aAt);
    return end == std::string_view::npos ? aText.size() : end;
  }
  if (aText.compare(aAt, 2, "/*") == 0) {
    const auto end = aText.find("*/", aAt + 2);
    return end == std::string_view::npos ? aText.size() : end + 2;
  }
  return aAt;
}

}  // namespace

std::vector<std::string> SplitSqlStatements(const std::string& aScript) {
  std::vector<std::string> out;
  std::string term = ";";
  std::string current;
  // Whether `current` holds anything but blanks and comments.
  bool hasCode = false;
  // Drops pieces made of blanks alone, such as the one between two terminators in a row. Resetting
  // hasCode lets the next piece be recognised as SET TERM.
  auto flush = [&] {
    std::string s = TrimBlanks(current);
    if (!s.empty()) out.push_back(s);
    current.clear();
    hasCode = false;
  };
  std::size_t i = 0;
  const std::size_t n = aScript.size();
  while (i < n) {
    const char c = aScript[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = QuotedEnd(aScript, i);
      current.append(aScript, i, end - i);
      hasCode = true;
      i = end;
      continue;
    }
    // hasCode is left alone here, so a SET TERM that follows a comment still counts as the start
    // of a statement.
    if (const std::size_t end = CommentEnd(aScript, i); end != i) {
      current.append(aScript, i, end - i);
      i = end;
      continue;
    }
    // SET TERM <new><old> at the start of a statement.
    if (!hasCode && StartsWithWordCI(aScript, i, "SET")) {
      std::size_t j = i + 3;
      while (j < n && IsBlank(aScript[j])) ++j;
      // At least one blank must follow SET. With ";" in force, "SET TERM ^ ;" puts k on "^", finds
      // the old ";" and makes "^" the new terminator; "SET TERM ; ^" later turns it back.
      if (j > i + 3 && StartsWithWordCI(aScript, j, "TERM")) {
        std::size_t k = j + 4;
        while (k < n && IsBlank(aScript[k])) ++k;
        const auto end = aScript.find(term, k);
        if (end != std::string::npos) {
          const std::string next = TrimBlanks(aScript.substr(k, end - k));
          // The terminator must never become empty: it would match at every position without
          // moving i, and the loop would not end.
          if (!next.empty()) {
            // The old terminator ends the SET TERM statement itself; the
            // comments before it belong to no statement.
            i = end + term.size();
            term = next;
            current.clear();
            continue;
          }
        }
      }
    }
    // Compares the whole terminator, which may be longer than one character.
    if (aScript.compare(i, term.size(), term) == 0) {
      flush();
      i += term.size();
      continue;
    }
    current += c;
    if (!IsBlank(c)) hasCode = true;
    ++i;
  }
  // The last statement needs no terminator.
  flush();
  return out;
}

std::string StripLeadingSqlComments(std::string_view aStatement) {
  std::size_t i = 0;
  while (i < aStatement.size()) {
    if (IsBlank(aStatement[i])) {
      ++i;
      continue;
    }
    const std::size_t end = CommentEnd(aStatement, i);
    // Neither a blank nor a comment, so the statement proper starts here. If none is found, i
    // reaches the end and the result is empty.
    if (end == i) break;
    i = end;
  }
  return std::string(aStatement.substr(i));
}

std::vector<std::string> SqlHeadWords(std::string_view aStatement, std::size_t aCount) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const std::size_t n = aStatement.size();
  while (i < n && words.size() < aCount) {
    const char c = aStatement[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (const std::size_t end = CommentEnd(aStatement, i); end != i) {
      i = end;
      continue;
    }
    if (c == '"') {
      const std::size_t end = QuotedEnd(aStatement, i);
      // A lone quote at the very end gives end == i + 1, where the length end - i - 2 would wrap
      // around; it yields an empty word instead. Quoted names keep their letter case.
      words.emplace_back(end >= i + 2 ? aStatement.substr(i + 1, end - i - 2) : std::string_view());
      i = end;
      continue;
    }
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
      std::size_t j = i;
      std::string word;
      while (j < n && (std::isalnum(static_cast<unsigned char>(aStatement[j])) || aStatement[j] == '_' ||
                       aStatement[j] == '$'))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(aStatement[j++])));
      words.push_back(word);
      i = j;
      continue;
    }
    // Any other character is a word of its own, so "T(A" gives T, ( and A.
    words.emplace_back(1, c);
    ++i;
  }
  return words;
}

}  // namespace bovaris
