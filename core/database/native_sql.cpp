/*
 * Reads just enough SQL to turn ":NAME" parameters into positional placeholders and to find the
 * table of a SELECT. SkipNonCode is the shared base: it steps over literals, quoted names and
 * comments for both the tokenizer and the rewriter. ParseSQLParams first classifies the statement
 * by its leading tokens, then copies the text in one pass, replacing parameters and collecting
 * their names. Nothing here checks the syntax, and unterminated literals or comments simply run to
 * the end of the text.
 */
#include "core/database/native_sql.h"

#include <cctype>

#include "core/text/types.h"

namespace bovaris {

namespace {

// The cast is needed because the character functions are undefined for negative char values, as
// bytes of UTF-8 text can be.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Skips a literal, quoted name or comment starting at i; returns true when it did.
bool SkipNonCode(std::string_view s, std::size_t& i) {
  // The caller guarantees i < s.size(). On false i is unchanged; on true it stands behind the
  // skipped part.
  const char c = s[i];
  if (c == '\'' || c == '"') {
    for (++i; i < s.size(); ++i) {
      if (s[i] == c) {
        // A doubled quote stands for one quote inside the text, so 'it''s' is skipped as a single
        // literal.
        if (i + 1 < s.size() && s[i + 1] == c) {
          ++i;
          continue;
        }
        ++i;
        return true;
      }
    }
    return true;
  }
  if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
    while (i < s.size() && s[i] != '\n') ++i;
    return true;
  }
  if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
    const std::size_t end = s.find("*/", i + 2);
    i = end == std::string_view::npos ? s.size() : end + 2;
    return true;
  }
  return false;
}

// text is a view into the scanned SQL, which must outlive the token.
struct Token {
  std::string_view text;  // a quoted name without its quotes
  bool quoted = false;
};

// Word tokens and single punctuation, outside literals and comments.
std::vector<Token> Tokens(std::string_view s, std::size_t max = std::string_view::npos) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size() && out.size() < max) {
    if (s[i] == '"') {
      const std::size_t start = i;
      SkipNonCode(s, i);
      // Drops the closing quote if there is one: for "AB" the scan stops at 4, end is 3 and the
      // text is AB. An unterminated name keeps its last character. Doubled quotes inside stay
      // doubled.
      const std::size_t end = i > start + 1 && s[i - 1] == '"' ? i - 1 : i;
      out.push_back({s.substr(start + 1, end - start - 1), true});
      continue;
    }
    if (SkipNonCode(s, i)) continue;
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    if (IsIdentChar(c)) {
      while (i < s.size() && IsIdentChar(s[i])) ++i;
    } else {
      ++i;
    }
    out.push_back({s.substr(start, i - start), false});
  }
  return out;
}

enum class Kind { Plain, Ddl, ExecuteBlock };

Kind StatementKind(std::string_view sql) {
  // Two tokens are enough to tell EXECUTE BLOCK from other statements, and leading comments don't
  // count as tokens.
  const auto t = Tokens(sql, 2);
  if (t.empty()) return Kind::Plain;
  const std::string_view w = t[0].text;
  if (SameText(w, "CREATE") || SameText(w, "ALTER") || SameText(w, "RECREATE") || SameText(w, "DECLARE"))
    return Kind::Ddl;
  if (SameText(w, "EXECUTE") && t.size() > 1 && SameText(t[1].text, "BLOCK")) return Kind::ExecuteBlock;
  return Kind::Plain;
}

}  // namespace

TParsedSQL ParseSQLParams(std::string_view sql, TPlaceholderStyle style, bool paramCheck) {
  TParsedSQL out;
  // With paramCheck off the statement takes the DDL path: the text is returned as it is, with both
  // name lists empty.
  const Kind kind = paramCheck ? StatementKind(sql) : Kind::Ddl;
  if (kind == Kind::Ddl) {
    out.sql = sql;
    return out;
  }
  out.sql.reserve(sql.size());
  int depth = 0;
  bool blockBody = false;
  std::size_t i = 0;
  while (i < sql.size()) {
    const std::size_t start = i;
    if (SkipNonCode(sql, i)) {
      out.sql.append(sql.substr(start, i - start));
      continue;
    }
    const char c = sql[i];
    // Behind AS a ":X" is a variable of the block, not a parameter, so the body is copied
    // unchanged.
    if (blockBody) {
      out.sql += c;
      ++i;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // Depth 0 keeps an AS inside parentheses, as in a CAST, from ending the header. In "EXECUTE
    // BLOCK (X INTEGER = :A) AS ... :X" the :A is replaced and the :X stays.
    if (kind == Kind::ExecuteBlock && depth == 0 && IsIdentStart(c)) {
      std::size_t j = i;
      while (j < sql.size() && IsIdentChar(sql[j])) ++j;
      const std::string_view word = sql.substr(i, j - i);
      out.sql.append(word);
      i = j;
      if (SameText(word, "AS")) blockBody = true;
      continue;
    }
    if (IsIdentChar(c)) {  // a whole word, so "A:B" inside names is not taken apart
      std::size_t j = i;
      while (j < sql.size() && IsIdentChar(sql[j])) ++j;
      out.sql.append(sql.substr(i, j - i));
      i = j;
      continue;
    }
    // Takes both colons of a PostgreSQL cast at once; otherwise the second one in "X::INT" would
    // start a parameter INT.
    if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
      out.sql += "::";
      i += 2;
      continue;
    }
    // A colon before a digit is no parameter and is copied as it is.
    if (c == ':' && i + 1 < sql.size() && IsIdentStart(sql[i + 1])) {
      std::size_t j = i + 1;
      while (j < sql.size() && IsIdentChar(sql[j])) ++j;
      std::string name(sql.substr(i + 1, j - i - 1));
      std::size_t distinct = out.distinctNames.size();
      // Looks the name up among those already seen. "A = :ID OR B = :ID" gives "A = ? OR B = ?"
      // with ID bound twice, or "A = $1 OR B = $1" with ID bound once.
      for (std::size_t k = 0; k < out.distinctNames.size(); ++k)
        if (SameText(out.distinctNames[k], name)) distinct = k;
      if (distinct == out.distinctNames.size()) out.distinctNames.push_back(name);
      if (style == TPlaceholderStyle::Question) {
        out.sql += '?';
        out.bindNames.push_back(out.distinctNames[distinct]);
      } else {
        out.sql += '$';
        out.sql += std::to_string(distinct + 1);
      }
      i = j;
      continue;
    }
    out.sql += c;
    ++i;
  }
  // "$n" refers to the n-th distinct name, so one value per name is bound.
  if (style == TPlaceholderStyle::Dollar) out.bindNames = out.distinctNames;
  return out;
}

bool IsSqlIdentifier(std::string_view name) {
  if (name.empty() || !IsIdentStart(name[0])) return false;
  for (char c : name)
    if (!IsIdentChar(c)) return false;
  return true;
}

std::vector<std::string> SQLParamNames(std::string_view sql, bool paramCheck) {
  // The style makes no difference here, since distinctNames is filled the same way for both.
  return ParseSQLParams(sql, TPlaceholderStyle::Question, paramCheck).distinctNames;
}

std::string FirstTableOfSelect(std::string_view sql) {
  const auto t = Tokens(sql);
  // Skips a FROM inside parentheses: "SELECT EXTRACT(YEAR FROM D) FROM T" gives T.
  int depth = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    const std::string_view w = t[k].text;
    // A quoted "FROM" is a name, not the keyword.
    if (t[k].quoted) continue;
    if (w == "(") ++depth;
    else if (w == ")") --depth;
    else if (depth == 0 && SameText(w, "FROM") && k + 1 < t.size()) {
      const Token& name = t[k + 1];
      // A subselect in parentheses after FROM has no table name to report.
      if (!name.quoted && !IsIdentStart(name.text.empty() ? ' ' : name.text[0])) return "";
      if (k + 2 < t.size() && !t[k + 2].quoted && t[k + 2].text == "(") return "";  // a procedure
      return std::string(name.text);
    }
  }
  return "";
}

}  // namespace bovaris
