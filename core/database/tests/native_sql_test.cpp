// Reading SQL texts: named parameters, the table of a SELECT; text helpers.
#include <gtest/gtest.h>

#include "core/database/native_backend.h"
#include "core/database/native_sql.h"

namespace bovaris {
namespace {

// These tests call the parsing and text helpers directly, with no database behind them. Here each
// text is parsed in both placeholder styles, which must agree on what counts as a parameter.
TEST(NativeSql, NamedParametersBecomePlaceholders) {
  struct Case {
    const char* sql;
    const char* question;
    const char* dollar;
    std::vector<std::string> names;
  };
  // Question style writes one ? per occurrence, while Dollar numbers the distinct names, so :A and
  // :a share $1 and the first spelling is kept. Colons in literals, quoted names, comments and ::
  // casts are left alone. A procedure body keeps its variables, and EXECUTE BLOCK has parameters
  // only before AS.
  const Case cases[] = {
      {"SELECT * FROM T WHERE A = :A AND B = :b OR A > :a", "SELECT * FROM T WHERE A = ? AND B = ? OR A > ?",
       "SELECT * FROM T WHERE A = $1 AND B = $2 OR A > $1", {"A", "b"}},
      {"SELECT ':X', \"Y:Z\" FROM T -- :C\nWHERE D = :D /* :E */", "SELECT ':X', \"Y:Z\" FROM T -- :C\nWHERE D = ? /* :E */",
       "SELECT ':X', \"Y:Z\" FROM T -- :C\nWHERE D = $1 /* :E */", {"D"}},
      {"SELECT x::int, 'it''s :no' FROM t WHERE y = :Y1", "SELECT x::int, 'it''s :no' FROM t WHERE y = ?",
       "SELECT x::int, 'it''s :no' FROM t WHERE y = $1", {"Y1"}},
      {"CREATE PROCEDURE P AS BEGIN X = :Y; END", "CREATE PROCEDURE P AS BEGIN X = :Y; END",
       "CREATE PROCEDURE P AS BEGIN X = :Y; END", {}},
      {"EXECUTE BLOCK (A INT = :A) RETURNS (R INT) AS BEGIN R = :A; SUSPEND; END",
       "EXECUTE BLOCK (A INT = ?) RETURNS (R INT) AS BEGIN R = :A; SUSPEND; END",
       "EXECUTE BLOCK (A INT = $1) RETURNS (R INT) AS BEGIN R = :A; SUSPEND; END", {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const TParsedSQL q = ParseSQLParams(c.sql, TPlaceholderStyle::Question);
    EXPECT_EQ(q.sql, c.question);
    EXPECT_EQ(q.distinctNames, c.names);
    EXPECT_EQ(ParseSQLParams(c.sql, TPlaceholderStyle::Dollar).sql, c.dollar);
  }
  // With the last argument false, the text passes through unparsed.
  EXPECT_EQ(ParseSQLParams("SELECT :A FROM T", TPlaceholderStyle::Question, false).sql, "SELECT :A FROM T");
  // bindNames has one entry per placeholder, repeats included, because each ? needs its own value.
  EXPECT_EQ(ParseSQLParams("X = :A OR Y = :A", TPlaceholderStyle::Question).bindNames,
            (std::vector<std::string>{"A", "A"}));
}

TEST(NativeSql, FirstTableOfSelect) {
  // The FROM inside the subquery is passed over; only the outer one counts.
  EXPECT_EQ(FirstTableOfSelect("SELECT A.*, (SELECT 1 FROM X) FROM ANIMALE A JOIN B ON 1=1"), "ANIMALE");
  EXPECT_EQ(FirstTableOfSelect("select * from \"Mixed Case\" where 1=1"), "Mixed Case");
  // Parentheses after the name mean a procedure, not a table, so the result is empty.
  EXPECT_EQ(FirstTableOfSelect("SELECT * FROM GETTAURI(0) GT"), "");
  EXPECT_EQ(FirstTableOfSelect("SELECT 1"), "");
  EXPECT_TRUE(IsSqlIdentifier("ANIMALE_GEN"));
  EXPECT_FALSE(IsSqlIdentifier("1X"));
  EXPECT_FALSE(IsSqlIdentifier("A;B"));
}

TEST(NativeSql, TextHelpers) {
  EXPECT_EQ(FoldCaseUtf8("ăâîșțőűéabc"), "ĂÂÎȘȚŐŰÉABC");
  EXPECT_EQ(ScaledToString(-1205, 2), "-12.05");
  // Trailing zeros of the fraction are dropped, and the point with them.
  EXPECT_EQ(ScaledToString(1200, 2), "12");
  EXPECT_EQ(ScaledToString(5, 3), "0.005");
  std::int64_t v = 0;
  // Extra digits round half away from zero: 12.345 at scale 2 is 1234.5, so 1235, and -0.5 at
  // scale 0 is -1.
  EXPECT_TRUE(TryParseScaled("12.345", 2, v));
  EXPECT_EQ(v, 1235);
  EXPECT_TRUE(TryParseScaled("-0.5", 0, v));
  EXPECT_EQ(v, -1);
  EXPECT_FALSE(TryParseScaled("1x", 2, v));
  TDateTime d = 0;
  EXPECT_TRUE(TryParseIsoDateTime("2024-05-17 08:30:15.250", d));
  EXPECT_EQ(FormatIsoDateTime(d), "2024-05-17 08:30:15.250");
  EXPECT_TRUE(TryParseIsoDateTime("2024-05-17", d));
  EXPECT_EQ(FormatIsoDateTime(d), "2024-05-17 00:00:00");
  EXPECT_FALSE(TryParseIsoDateTime("2024-02-30", d));
  std::int64_t days = 0, ms = 0;
  // The fraction counts forward from midnight even before day zero: 0.25 of a day is 21600000 ms.
  DateTimeToDaysAndMilliseconds(-1.25, days, ms);  // 29 December 1899, 06:00
  EXPECT_EQ(days, -1);
  EXPECT_EQ(ms, 21600000);
  EXPECT_DOUBLE_EQ(DaysAndMillisecondsToDateTime(days, ms), -1.25);

  TTextLines lines;
  lines.SetText("a\r\nb\nc");
  EXPECT_EQ(lines.Count(), 3);
  // The version changes with the content, so a holder of the old number can tell that the lines
  // were edited.
  const auto v1 = lines.Version();
  lines.Set(1, "B");
  EXPECT_NE(lines.Version(), v1);
  EXPECT_EQ(lines.Text(), "a\nB\nc");
  EXPECT_THROW(lines[3], ENorvaError);
}

}  // namespace
}  // namespace bovaris
