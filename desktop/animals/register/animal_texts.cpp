/*
 * Turns raw row values into the texts and day counts shown in the animal register. The functions
 * keep no state of their own, so the calculated fields of the data module can call them row by row
 * in any order. Unknown kinds and missing values give an empty text or 0 rather than an error.
 */
#include "desktop/animals/register/animal_texts.h"

#include <cmath>

#include "desktop/herd_data/lookups/herd_records.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/shell/exchange/utilities.h"

namespace bovaris {

namespace {
bool IsBlank(const std::string& aText) { return aText.find_first_not_of(" \t\r\n") == std::string::npos; }
}  // namespace

std::string EventTypeString(int aTypeOfEvent) {
  switch (aTypeOfEvent) {
    case 1: return "Monta";
    case 2: return "Avort";
    case 3: return "Fatare";
    case 4: return "Intarcare";
    case 5: return "Caldura";
    default: return "";
  }
}

std::string FullEventText(const TEventTextRow& r, bool aIsMultiOperator) {
  switch (r.typeOfEvent) {
    case 1:
      if (aIsMultiOperator)
        return FormatMsg("Taur:%S(%S), Nr Monta: %D, Conf G: %S, Operator:%S(%S)",
                         {r.taurNume, r.taurCodAnimal, std::to_string(r.numarMonta), r.confirmareGestatie,
                          r.operatorNume, r.operatorCod});
      return FormatMsg("Taur:%S(%S), Nr Monta: %D, Conf G: %S",
                       {r.taurNume, r.taurCodAnimal, std::to_string(r.numarMonta), r.confirmareGestatie});
    case 2: return r.modAvort;
    case 3: {
      std::string text;
      // A sex marks a recorded calf and is tested before the dead flag; with neither, the calf
      // adds no text. A dead, nonviable first calf gives "Pr1: Fatat mort (neviabil)".
      if (!IsBlank(r.produs1Sex))
        text = FormatMsg("Pr1, S:%S, M:%S, C:%S", {r.produs1Sex, r.produs1Matricol, r.produs1CodAnimal});
      else if (r.isMort1 == 1)
        text = std::string("Pr1: Fatat mort") + (r.isNeviabil1 == 1 ? " (neviabil)" : "");
      if (!IsBlank(r.produs2Sex))
        text += ", " + FormatMsg("Pr2, S:%S, M:%S, C:%S", {r.produs2Sex, r.produs2Matricol, r.produs2CodAnimal});
      else if (r.isMort2 == 1)
        text += std::string(", Pr2: Fatat mort") + (r.isNeviabil2 == 1 ? " (neviabil)" : "");
      return text;
    }
    default: return "";
  }
}

std::string TratamentText(double aCantitate, const std::string& aUnitate, const std::string& aMedicament,
                          const std::string& aModAdministrare, double aProcentSolutie,
                          const std::string& aTratament) {
  // Without a unit the row is not treated as a medicine: quantity and route are ignored and only
  // the treatment name is shown.
  if (aUnitate.empty()) return aTratament;
  const std::string q = FormatNumber(2, aCantitate);
  // A solution share of 0 leaves that part out. The percent sign is passed as an argument, so the
  // format itself holds only %S marks.
  if (aProcentSolutie > 0)
    return FormatMsg("%S x (%S) x %S (%S), Solutie %S %S",
                     {q, aUnitate, aMedicament, aModAdministrare, FormatNumber(2, aProcentSolutie), "%"});
  return FormatMsg("%S x (%S) x %S (%S)", {q, aUnitate, aMedicament, aModAdministrare});
}

std::string AfectiuneTypeString(int aTypeOf) {
  switch (aTypeOf) {
    case 21: return "Afectiune";
    case 22: return "Data Trat.";
    case 25: return "Control";
    case 26: return "Rapel";
    default: return "";
  }
}

std::string FullMamaText(const std::string& aIDGlobalMama, const std::string& aCodAnimalMamaFound,
                         const std::string& aNumeMama, const std::string& aCodAnimalMamaStored) {
  if (IsBlank(aIDGlobalMama)) return "";
  // An identity without a found code means the parent is known but its row was not found, so the
  // code stored with the animal is shown.
  if (IsBlank(aCodAnimalMamaFound)) return aCodAnimalMamaStored;
  if (!IsBlank(aNumeMama)) return aCodAnimalMamaFound + "(" + aNumeMama + ")";
  return aCodAnimalMamaFound;
}

std::string FullTataText(const std::string& aIDGlobalTata, const std::string& aCodAnimalTataFound,
                         const std::string& aMatricolTata, const std::string& aNumeTata,
                         const std::string& aCodAnimalTataStored) {
  if (IsBlank(aIDGlobalTata)) return "";
  if (IsBlank(aCodAnimalTataFound)) return aCodAnimalTataStored;
  // The found values are packed into a bull record so that GetFullCodTaur can format the father
  // like any other bull.
  TTaurRecord taur;
  taur.Matricol = aMatricolTata;
  taur.Nume = aNumeTata;
  taur.CodAnimal = aCodAnimalTataFound;
  return GetFullCodTaur(taur);
}

std::string StringIntarcat(int aIsIntarcat) { return aIsIntarcat == 1 ? "INTARCAT" : "Hranire Lapte"; }

int WholeDaysBetween(TDateTime aFrom, TDateTime aTo, TDateTime aToday) {
  if (aFrom <= 0) return 0;
  const TDateTime to = aTo > 0 ? aTo : aToday;
  // Times are dropped before subtracting, so calendar days count: 100.9 to 101.1 gives 1, not 0.
  // An end before the start gives a negative number.
  return static_cast<int>(std::floor(to) - std::floor(aFrom));
}

}  // namespace bovaris
