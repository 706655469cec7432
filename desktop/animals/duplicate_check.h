// Whether another row of a table holds a text value, compared without regard
// to case by the database (the duplicate checks of the edit dialogs).
#pragma once

#include <string>

namespace bovaris {

class TNorvaBaseClass;

// aReadTransaction: a transaction of the universal query layer. True when a
// row other than aExcludeID has the value; its ID in aOtherID.
bool ExistsOtherWithValue(TNorvaBaseClass* aReadTransaction, const std::string& aTable, const std::string& aField,
                          const std::string& aValue, int aExcludeID, int& aOtherID);

// Whether another row of a table has aKeyField = aKey and aDateField on the
// day of aDate; its ID in aOtherID.
bool ExistsOtherOnDay(TNorvaBaseClass* aReadTransaction, const std::string& aTable, const std::string& aKeyField,
                      int aKey, const std::string& aDateField, double aDate, int aExcludeID, int& aOtherID);

}  // namespace bovaris
