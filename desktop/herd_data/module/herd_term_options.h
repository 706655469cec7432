// The OPTIONS rows of the herd's terms. The database procedures read them by
// ID (GET_TERMEN, GET_NRDAYS_EVENTS) while the options window keeps them by
// tag; each term is one row carrying both, so a value saved in the window is
// the value the reports use.
#pragma once

#include <vector>

namespace bovaris {

class TIB_Transaction;

struct THerdTermOption {
  int id;
  int tag;
  const char* defaultValue;
};

// Heat cycle, its margin, rest after calving and after abortion, days to the
// pregnancy check, maternity, calving and drying-off terms.
const std::vector<THerdTermOption>& HerdTermOptions();

// Makes every term row exist with its ID and tag, in the caller's
// transaction: a row kept under another ID by its tag takes the term's ID
// (its value stays), a row of the term's ID without a tag takes the tag (the
// tag's own row, if any, gives it its value and goes), a missing row is
// written with the default. Returns the number of rows changed.
int EnsureHerdTermOptions(TIB_Transaction& aTransaction);

}  // namespace bovaris
