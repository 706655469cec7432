// The display columns of the animal register.
#include <gtest/gtest.h>

#include "desktop/animals/register/animal_texts.h"

namespace bovaris {
namespace {

// One row of the FullEventText table. multiOperator is the function's second argument and text is
// the whole expected string, separators included. The name becomes the suffix of the test's name,
// so it has to be unique and made of letters, digits and underscores only.
struct EventCase {
  const char* name;
  TEventTextRow row;
  bool multiOperator;
  const char* text;
};

// The operator is filled in for both mating cases, so the flag alone decides whether ",
// Operator:Pop Ion(OP1)" ends the text.
TEventTextRow Mating() {
  TEventTextRow r;
  r.typeOfEvent = 1;
  r.taurNume = "Bravo";
  r.taurCodAnimal = "DE123";
  r.numarMonta = 2;
  r.confirmareGestatie = "G";
  r.operatorNume = "Pop Ion";
  r.operatorCod = "OP1";
  return r;
}
// Both calves get their numbers whatever the sex, so a calf passed with an empty sex shows that
// the sex and the dead flag, not the numbers, bring it into the text.
TEventTextRow Calving(const char* sex1, int mort1, int neviabil1, const char* sex2, int mort2, int neviabil2) {
  TEventTextRow r;
  r.typeOfEvent = 3;
  r.produs1Sex = sex1;
  r.produs1Matricol = "1001";
  r.produs1CodAnimal = "RO1001";
  r.isMort1 = mort1;
  r.isNeviabil1 = neviabil1;
  r.produs2Sex = sex2;
  r.produs2Matricol = "1002";
  r.produs2CodAnimal = "RO1002";
  r.isMort2 = mort2;
  r.isNeviabil2 = neviabil2;
  return r;
}
// modAvort is set for every kind: the empty texts expected for kinds 4 and 5 show that it is
// printed for an abortion and not for them.
TEventTextRow Kind(int aKind) {
  TEventTextRow r;
  r.typeOfEvent = aKind;
  r.modAvort = "Spontan";
  return r;
}

class FullEvent : public testing::TestWithParam<EventCase> {};
TEST_P(FullEvent, SummarisesTheEvent) { EXPECT_EQ(FullEventText(GetParam().row, GetParam().multiOperator), GetParam().text); }
// Two results are easy to break: the second calf keeps its leading ", " even when the first gives
// no text, and a dead calf shows "Fatat mort" in place of sex and numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullEvent,
    testing::Values(
        EventCase{"mating", Mating(), false, "Taur:Bravo(DE123), Nr Monta: 2, Conf G: G"},
        EventCase{"mating_several_operators", Mating(), true,
                  "Taur:Bravo(DE123), Nr Monta: 2, Conf G: G, Operator:Pop Ion(OP1)"},
        EventCase{"abortion", Kind(2), false, "Spontan"},
        EventCase{"two_calves", Calving("F", 0, 0, "M", 0, 0), false,
                  "Pr1, S:F, M:1001, C:RO1001, Pr2, S:M, M:1002, C:RO1002"},
        EventCase{"calf1_unrecorded_calf2_male", Calving("", 0, 0, "M", 0, 0), false, ", Pr2, S:M, M:1002, C:RO1002"},
        EventCase{"calf1_dead_non_viable", Calving("", 1, 1, "", 0, 0), false, "Pr1: Fatat mort (neviabil)"},
        EventCase{"calf2_dead", Calving("F", 0, 0, " ", 1, 0), false, "Pr1, S:F, M:1001, C:RO1001, Pr2: Fatat mort"},
        EventCase{"weaning", Kind(4), false, ""}, EventCase{"heat", Kind(5), false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimalTexts, TreatmentTextForms) {
  struct Case {
    double q;
    const char* unit;
    double percent;
    const char* text;
  };
  // A percent of 0 drops the "Solutie" part. An empty unit gives the last argument alone, although
  // a quantity and a percent are passed.
  for (const Case& c : {Case{2.5, "ml", 10, "2.5 x (ml) x Penicilina (im), Solutie 10 %"},
                        Case{2.5, "ml", 0, "2.5 x (ml) x Penicilina (im)"}, Case{1, "", 5, "Masaj"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TratamentText(c.q, c.unit, "Penicilina", "im", c.percent, "Masaj"), c.text);
  }
}

TEST(AnimalTexts, MotherAndFather) {
  struct Case {
    const char *global, *found, *name, *stored, *text;
  };
  // The first value, the link, decides: empty or blank gives no text even when a code was found.
  // With a link, the found animal wins over the stored code RO9, which serves only when nothing
  // was found; a blank name drops the parentheses.
  for (const Case& c : {Case{"", "RO1", "Ana", "RO1", ""}, Case{" ", "", "", "RO9", ""},
                        Case{"g1", "", "", "RO9", "RO9"}, Case{"g1", "RO1", "Ana", "RO9", "RO1(Ana)"},
                        Case{"g1", "RO1", "  ", "RO9", "RO1"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FullMamaText(c.global, c.found, c.name, c.stored), c.text);
  }
  EXPECT_EQ(FullTataText("", "DE1", "M1", "Bravo", "DE1"), "");
  EXPECT_EQ(FullTataText("g2", "", "", "", "DE9"), "DE9");
  // Only checked for not being empty, so the layout of a found bull's text stays free to change.
  EXPECT_FALSE(FullTataText("g2", "DE1", "M1", "Bravo", "DE9").empty());
}

TEST(AnimalTexts, TypesAndDays) {
  EXPECT_EQ(AfectiuneTypeString(21), "Afectiune");
  EXPECT_EQ(AfectiuneTypeString(22), "Data Trat.");
  EXPECT_EQ(AfectiuneTypeString(25), "Control");
  EXPECT_EQ(AfectiuneTypeString(26), "Rapel");
  EXPECT_EQ(AfectiuneTypeString(23), "");
  EXPECT_EQ(StringIntarcat(1), "INTARCAT");
  EXPECT_EQ(StringIntarcat(0), "Hranire Lapte");
  // A start of 0 gives 0 days, and an end of 0 is replaced by the third argument. The time of day
  // is cut from each date before subtracting: 100.5 to 110.2 is 110 - 100 = 10 although only 9.7
  // days passed, and 100 to 130.9 is 30, not 31.
  EXPECT_EQ(WholeDaysBetween(0, 10, 20), 0);
  EXPECT_EQ(WholeDaysBetween(100.5, 110.2, 500), 10);
  EXPECT_EQ(WholeDaysBetween(100, 0, 130.9), 30);
}

}  // namespace
}  // namespace bovaris
