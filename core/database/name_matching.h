// Names compared in SQL with the two spellings of ș and ț taken as one: the
// comma below (U+0219, U+021B) and the cedilla of old files and keyboards
// (U+015F, U+0163), capitals too. Both sides are upper-cased by the database
// and folded to the comma below; what the user typed is stored as typed.
#pragma once

#include <string>
#include <string_view>

namespace bovaris {

// REPLACE(REPLACE(UPPER(<expression>), 'Ş', 'Ș'), 'Ţ', 'Ț'): the upper case
// of a text expression with the cedilla letters written with the comma below.
std::string SqlFoldedUpper(std::string_view aExpression);

// The same for a parameter, typed as a text of aLength characters.
std::string SqlFoldedUpperParam(std::string_view aParamName, int aLength = 8191);

}  // namespace bovaris
