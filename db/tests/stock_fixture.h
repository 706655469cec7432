// Base rows the stock tests hang their documents on, and small helpers.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "db/tests/fb_test_client.h"

namespace bovaris::testing {

// Unit 901, medicine classification 901, supplier 901, operator 901, the cow
// 901 and the bulls 901 (animal 902) and 902 (animal 903), each bull with a
// clean semen card (ISDIRTY 0).
void InsertStockBaseRows(FbTestClient& db);

// Rows given as texts, nullptr for NULL.
std::vector<FbRow> StockRows(std::initializer_list<std::initializer_list<const char*>> rows);

// "SELECT COUNT(*) FROM table [WHERE where]".
std::string StockCount(FbTestClient& db, const std::string& table, const std::string& where = "");

}  // namespace bovaris::testing
