// One linked row (ID 900) in every management table, for the schema tests.
#pragma once

#include <string>
#include <vector>

namespace bovaris::testing {

class FbTestClient;

// Products 901 and 902 are extra goods; the rest hang off the seeded product 2
// ("Lapte vaca"), VAT rate 1, unit 8 and document kinds 1 (receipt), 8 (internal
// consumption) and 23 (general costs). Dates are in March 2024.
const std::vector<std::string>& SampleRowStatements();
void InsertSampleRows(FbTestClient& db);

}  // namespace bovaris::testing
