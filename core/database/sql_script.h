// Firebird SQL scripts as isql reads them: statements ended by the current
// terminator, "SET TERM" changing it, quoted texts and comments kept whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bovaris {

// The statements of a script, in order, without their terminators; "SET
// TERM" changes the terminator and is not itself a statement. Comments stay
// with the statement that follows them; a script ending in a comment gives
// that comment as a last "statement".
std::vector<std::string> SplitSqlStatements(const std::string& aScript);

// The statement without the blanks and comments in front of it.
std::string StripLeadingSqlComments(std::string_view aStatement);

// The words of a statement's head, upper-cased, up to aCount of them:
// names, numbers and single punctuation characters; quoted names without
// their quotes; comments and blanks skipped.
std::vector<std::string> SqlHeadWords(std::string_view aStatement, std::size_t aCount);

}  // namespace bovaris
