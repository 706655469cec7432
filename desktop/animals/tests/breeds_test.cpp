// The breed composition rules shared by the breed picker and the generic
// animal dialog.
#include <gtest/gtest.h>

#include "desktop/animals/register/frm_selectie_rasa.h"

namespace bovaris {
namespace {

// Checks ValidateRaseComposition from a table: the breed ids and percentages of a case go in, and
// the returned text must equal its message, which is empty for a valid composition. An id of 0
// marks an unused slot.
struct RaseCase {
  const char* name;
  std::array<int, 4> ids;
  std::array<double, 4> pct;
  const char* message;
};
class RaseComposition : public testing::TestWithParam<RaseCase> {};
TEST_P(RaseComposition, KeepsTheRules) {
  EXPECT_EQ(ValidateRaseComposition(GetParam().ids, GetParam().pct), GetParam().message);
}
// Each refused case keeps the other rules intact, so the message has one cause: 50, 20, 30 adds up
// to 100 and fails only because 20 is less than 30. The thirds case uses fractions that a double
// cannot hold exactly. The case name becomes part of the test name, so it must be unique and
// without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaseComposition,
    testing::Values(
        RaseCase{"fifty_thirty_twenty", {1, 2, 3, 0}, {50, 30, 20, 0}, ""},
        RaseCase{"sum_ninety", {1, 2, 3, 0}, {50, 30, 10, 0},
                 "Procentajul cumulat nu este egal cu 100%. Procentaj curent 90.00%."},
        RaseCase{"increasing", {1, 2, 3, 0}, {50, 20, 30, 0},
                 "Procentajul rasei 2 nu poate fi mai mic decat procentajul rasei 3!"},
        RaseCase{"one_breed", {1, 0, 0, 0}, {100, 0, 0, 0}, ""},
        RaseCase{"thirds_in_hundredths", {1, 2, 3, 0}, {33.4, 33.3, 33.3, 0}, ""},
        RaseCase{"no_breed_1", {0, 2, 0, 0}, {100, 0, 0, 0}, "Selectati rasa 1!"},
        RaseCase{"same_1_3", {1, 2, 1, 0}, {50, 30, 20, 0}, "Rasei 1 nu poate fi identica cu Rasa 3!"},
        RaseCase{"same_2_4", {1, 2, 3, 2}, {40, 30, 20, 10}, "Rasei 2 nu poate fi identica cu Rasa 4!"},
        RaseCase{"same_3_4", {1, 2, 3, 3}, {40, 30, 20, 10}, "Rasei 3 nu poate fi identica cu Rasa 4!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bovaris
