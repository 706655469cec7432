// The structure of a farm database read from its system tables, object by
// object, in a form two databases can be compared in: relations and their
// columns in order (types, nullability, defaults, domains, comments),
// indexes with their segments, keys and constraints, generators with their
// values, domains, exceptions with their texts, procedures and triggers with
// their parameters, sources (blanks normalised, the before-insert helper's
// version line left out) and compiled forms, and the rows of every table
// (the columns the time of the run fills left out).
#pragma once

#include <map>
#include <string>

namespace bovaris::testing {

// Key ("COLUMN VAT_RATES.VAT_LETTER", "PROCEDURE GET_LAST_DAYS", ...) ->
// description.
using TStructureSnapshot = std::map<std::string, std::string>;

TStructureSnapshot ReadStructureSnapshot(const std::string& aDatabase);

// The source text as compared: the helper's "-- VERSIUNE 1 @ <date>" line
// left out, every run of blanks made one blank, trimmed.
std::string NormaliseSource(const std::string& aSource);

// "" when equal; else the first aLimit differing keys with both sides.
std::string DescribeDifferences(const TStructureSnapshot& aExpected, const TStructureSnapshot& aActual,
                                int aLimit = 15);

}  // namespace bovaris::testing
