// A generated herd for the benchmarks: owners, breeds, bulls and animals with
// years of events (heats, matings, calvings, abortions, weanings, weighings,
// lactations with their milk controls) and the production and fertility
// details, written into a farm database. The same options always give the
// same herd.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"

namespace bovaris::bench {

struct THerdGeneratorOptions {
  int animals = 5000;  // every animal, bulls' animal rows included
  int bulls = 40;      // males that get a bull entry
  int owners = 5;
  int years = 10;  // events reach back this far from endDate
  TDateTime endDate = EncodeDate(2025, 1, 1);
  std::uint32_t seed = 20250101;
};

struct THerdSummary {
  int owners = 0;
  int animals = 0;
  int bulls = 0;
  std::int64_t events = 0;               // event rows of every kind, milk controls included
  std::vector<int> animalIDs;            // in creation order
  std::vector<std::string> animalCodes;  // COD_ANIMAL of each animal, same order
  std::vector<int> bullIDs;              // TAURI IDs
};

// Writes the herd through the connection in transactions of its own (the
// connection must be open on a farm database without animals).
THerdSummary GenerateHerd(TIB_Connection& aConnection, const THerdGeneratorOptions& aOptions = {});

}  // namespace bovaris::bench
