// Reading and writing single members ("segments") of JSON object texts, by
// member name or by key id, and the suite's JSON text form: compact; quote and
// backslash escaped with a backslash; backspace, tab, line feed, form feed and
// carriage return as two-character escapes; every other character below 32 and
// every character above 127 as \uXXXX (upper-case hex; UTF-16 units).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/text/types.h"

namespace bovaris {

using TJSONValue = nlohmann::ordered_json;

// ---- JSON values -----------------------------------------------------------

// Parses a JSON text; a text that does not parse raises ENorvaError "Invalid JSON".
TJSONValue StringToSuperObject(std::string_view aText);
// Non-raising form: false when the text does not parse.
bool TryParseJSON(std::string_view aText, TJSONValue& aResult);
// The suite's JSON text of a value.
std::string SuperObjectToString(const TJSONValue& aObject);
// A value as text: a string's content, a number's digits, "true"/"false";
// an object, an array or null gives "".
std::string JSONValueText(const TJSONValue& aValue);

// Members of a parsed object; a value that is not an object raises EInvalidCast.
bool JSONHasMember(const TJSONValue& aObject, std::string_view aName);
void JSONRemoveMember(TJSONValue& aObject, std::string_view aName);
bool JSONMemberIsNull(const TJSONValue& aObject, std::string_view aName);

// The member as text: a string's content, a number's digits, "true"/"false";
// an object, an array or null gives "". A missing member raises
// "Exceptie in GetStringFromJSON_OBJECT: nu exista segmentul <name>".
std::string GetStringFromJSON_OBJECT(const TJSONValue& aObject, std::string_view aName);
// A number (a fraction is cut off); null gives 0; missing raises
// "Exceptie in GetIntegerFromJSON_OBJECT: nu exista segmentul <name>";
// another kind of value raises EInvalidCast.
std::int64_t GetIntegerFromJSON_OBJECT(const TJSONValue& aObject, std::string_view aName);
// true/false; null gives false; missing raises
// "Exceptie in GetBooleanFromJSON_OBJECT: nu exista segmentul <name>";
// another kind of value raises EInvalidCast.
bool GetBooleanFromJSON_OBJECT(const TJSONValue& aObject, std::string_view aName);
// The member's text read with JSONStrToDateTime (blank gives 0); missing gives 0.
TDateTime GetDateTimeFromJSON_OBJECT(const TJSONValue& aObject, std::string_view aName);

// The integer in aCount characters of aText from the 1-based aIndex; 0 when it is not one.
int CopyToIntDef(std::string_view aText, int aIndex, int aCount);

// ---- Segments of JSON object texts -----------------------------------------

// A text that does not parse raises "Invalid JSON"; one that parses but is not
// an object raises EInvalidCast; a missing member raises "Invalid Segment <name>!"
// when aMustExist, else gives "", 0, 0 or false.
std::string GetSegmentString(std::string_view aJSON, std::string_view aName, bool aMustExist);
std::int64_t GetSegmentInteger(std::string_view aJSON, std::string_view aName, bool aMustExist);
TDateTime GetSegmentDateTime(std::string_view aJSON, std::string_view aName, bool aMustExist);
bool GetSegmentBoolean(std::string_view aJSON, std::string_view aName, bool aMustExist);

// A text that does not parse (an empty one included) starts a new object; one
// that parses but is not an object raises EInvalidCast. The member is removed
// and added again at the end. Floats travel as FloatToJSONStr text, date-times
// as DateTimeToJSONStr text.
std::string SetSegmentString(std::string_view aJSON, std::string_view aName, std::string_view aValue);
std::string SetSegmentInteger(std::string_view aJSON, std::string_view aName, std::int64_t aValue);
std::string SetSegmentFloat(std::string_view aJSON, std::string_view aName, double aValue);
std::string SetSegmentDateTime(std::string_view aJSON, std::string_view aName, TDateTime aValue);
std::string SetSegmentBoolean(std::string_view aJSON, std::string_view aName, bool aValue);
// The value is the parsed aValueJSON; a value text that does not parse raises
// "Invalid JSON format: <text>".
std::string SetSegmentJSON(std::string_view aJSON, std::string_view aName, std::string_view aValueJSON);

// Appends an object to an array text ("" starts a new array). An object text
// that is not an object raises "Invalid JSON format: <text>", an array text
// that is not an array "Invalid JSON array: <text>".
std::string AddJSONObjectToArray(std::string_view aArrayJSON, std::string_view aObjectJSON);

// The same by key id (member name GetJSONKeyName of the id).
std::string GetSegmentStringByKey(std::string_view aJSON, std::uint16_t aKeyId, bool aMustExist);
std::int64_t GetSegmentIntegerByKey(std::string_view aJSON, std::uint16_t aKeyId, bool aMustExist);
bool GetSegmentBooleanByKey(std::string_view aJSON, std::uint16_t aKeyId, bool aMustExist);
std::string SetSegmentStringByKey(std::string_view aJSON, std::uint16_t aKeyId, std::string_view aValue);
std::string SetSegmentIntegerByKey(std::string_view aJSON, std::uint16_t aKeyId, std::int64_t aValue);
std::string SetSegmentFloatByKey(std::string_view aJSON, std::uint16_t aKeyId, double aValue);
std::string SetSegmentDateTimeByKey(std::string_view aJSON, std::uint16_t aKeyId, TDateTime aValue);
std::string SetSegmentBooleanByKey(std::string_view aJSON, std::uint16_t aKeyId, bool aValue);
std::string SetSegmentJSONByKey(std::string_view aJSON, std::uint16_t aKeyId, std::string_view aValueJSON);

std::string GetEmptyJSONObject();  // "{}"
std::string GetEmptyJSONArray();   // "[]"

// Puts the bearer token into a cloud request text (member "AUTH_JWT_TOKEN").
std::string SetAUTH_JWT_TOKEN(std::string_view aJSON, std::string_view aToken);

}  // namespace bovaris
