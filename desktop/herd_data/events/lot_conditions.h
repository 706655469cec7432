// Animal lot conditions (age in days against a number, animal category) and
// the SELECT statements that list the animals of a lot or the animals that
// no feed administration covers. The statements are returned as text; only
// integers parsed from the stored values and the fixed operator signs are
// put into them.
#pragma once

#include <string>

namespace bovaris {

class TIB_Transaction;

// Condition kinds (LA_CONDITIONS.TYPEOF) and value kinds (LA_CONDITIONS_VALUES.TYPEOF).
inline constexpr int kConditionVarsta = 1;
inline constexpr int kConditionTipAnimal = 2;
inline constexpr int kValueOperator = 1;
inline constexpr int kValueZile = 2;
inline constexpr int kValueTipAnimal = 3;

void SetConditionValue(TIB_Transaction& aTransaction, int aIDCondition, int aKind, const std::string& aValue);
void SetConditionValueInteger(TIB_Transaction& aTransaction, int aIDCondition, int aKind, int aValue);
std::string GetConditionValueString(TIB_Transaction& aTransaction, int aIDCondition, int aKind);
// 0 when empty or not a number.
int GetConditionValueInteger(TIB_Transaction& aTransaction, int aIDCondition, int aKind);

// 1 "mai mare" ">", 2 "mai mic" "<", 3 "egal" "=", 4 "mai mare sau egal" ">=",
// 5 "mai mic sau egal" "<="; other codes "".
std::string GetItemOperatorString(int aCode);
std::string GetItemOperatorSign(int aCode);

// Reading the value string of GET_LACV_BY_IDCONDITION.
std::string ExtractConditionByTypeOf(const std::string& aValues, int aKind);
std::string ExtractConditionValue(const std::string& aText);
// Values of kind 1, 2 and 3 as integers; a value that is not a number raises.
int GetConditionOperator(const std::string& aValues);
int GetConditionDays(const std::string& aValues);
int GetConditionTypeOfAnimal(const std::string& aValues);
// "varsta in zile %S decat %D" / "animale de tipul %S"; "" otherwise.
std::string GetLotConditionString(int aConditionKind, const std::string& aValues);

// SQL builders (lines joined with CR LF).
std::string GetLotConditionSQL(TIB_Transaction& aTransaction, int aIDCondition, int aConditionKind);
std::string GetSQLAnimaleActive(bool aOnlyID);
std::string AddOrderByCodAnimal(const std::string& aSQL);
std::string GetSQLAnimaleByLot(TIB_Transaction& aTransaction, int aIDLot, bool aOnlyID, bool aWithOrder);
std::string GetSQLAnimaleFaraAdministrare(TIB_Transaction& aTransaction);

}  // namespace bovaris
