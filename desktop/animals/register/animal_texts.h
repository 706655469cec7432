// The display columns of the animal register as plain functions of the row
// values: event summaries, treatment texts, parents, days.
#pragma once

#include <string>

#include "core/text/types.h"

namespace bovaris {

// A reproduction event row (GETEVENTSBYANIMAL).
struct TEventTextRow {
  int typeOfEvent = 0;  // 1 mating, 2 abortion, 3 calving, 4 weaning, 5 heat
  std::string taurNume, taurCodAnimal;
  int numarMonta = 0;
  std::string confirmareGestatie, operatorNume, operatorCod;
  std::string modAvort;
  std::string produs1Sex, produs1Matricol, produs1CodAnimal;
  int isMort1 = 0, isNeviabil1 = 0;
  std::string produs2Sex, produs2Matricol, produs2CodAnimal;
  int isMort2 = 0, isNeviabil2 = 0;
};

// "Monta", "Avort", "Fatare", "Intarcare", "Caldura"; another kind "".
std::string EventTypeString(int aTypeOfEvent);
// FULLEVENT: the mating (with its operator when several are in use), the
// abortion mode, the calves; weanings and heats give "".
std::string FullEventText(const TEventTextRow& aRow, bool aIsMultiOperator);

// TRATAMENT_STR / TRATAMENT: a medicine as quantity, unit, name, route and
// solution percentage; a treatment (no unit) by its name.
std::string TratamentText(double aCantitate, const std::string& aUnitate, const std::string& aMedicament,
                          const std::string& aModAdministrare, double aProcentSolutie,
                          const std::string& aTratament);

// TYPESTRING of the health list: 21 "Afectiune", 22 "Data Trat.", 25
// "Control", 26 "Rapel"; others "".
std::string AfectiuneTypeString(int aTypeOf);

// FULLMAMA: "" without a mother identity; the stored code when the mother is
// not in the database; else code(name) or the code.
std::string FullMamaText(const std::string& aIDGlobalMama, const std::string& aCodAnimalMamaFound,
                         const std::string& aNumeMama, const std::string& aCodAnimalMamaStored);
// FULLTATA: the same, with the bull identification text of the father found.
std::string FullTataText(const std::string& aIDGlobalTata, const std::string& aCodAnimalTataFound,
                         const std::string& aMatricolTata, const std::string& aNumeTata,
                         const std::string& aCodAnimalTataStored);

// "INTARCAT" for 1, else "Hranire Lapte".
std::string StringIntarcat(int aIsIntarcat);
// Whole days from aFrom to aTo (to aToday when aTo is not set); 0 without aFrom.
int WholeDaysBetween(TDateTime aFrom, TDateTime aTo, TDateTime aToday);

}  // namespace bovaris
