// Base rows the stock tests hang their documents on.
#pragma once

#include "db/tests/fb_test_client.h"

namespace bovaris::testing {

// Unit 901, medicine classification 901, supplier 901, operator 901, the cow
// 901 and the bulls 901 (animal 902) and 902 (animal 903), each bull with a
// clean semen card (ISDIRTY 0).
void InsertStockBaseRows(FbTestClient& db);

}  // namespace bovaris::testing
