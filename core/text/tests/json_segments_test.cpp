/*
 * Checks the routines that treat JSON as plain text: a setter takes an object's text and returns
 * new text with one member set, and a getter parses the text and converts one member. The ByKey
 * variants do the same after turning a numeric id into a name, and the _OBJECT routines work on an
 * already parsed TJSONValue. Many expectations compare whole strings, because member order, escape
 * form and number format are all part of the contract. Error messages are compared literally too,
 * including the Romanian ones.
 */
#include "core/text/json_segments.h"

#include <gtest/gtest.h>

#include "core/text/core_functions.h"
#include "core/testing/test_support.h"
#include "core/text/types.h"

namespace bovaris {
namespace {

using testing::ErrorOf;

// Output is pure ASCII with upper-case hex escapes. A character beyond U+FFFF becomes two escapes:
// for U+1F404, subtracting 0x10000 leaves 0xF404, whose upper ten bits 0x3D give D83D and lower
// ten bits 0x004 give DC04. The expected text is split into pieces because a raw string literal
// would not turn \x7F into the DEL byte.
TEST(JSONSegments, SetterEscapesEverythingOutsidePrintableAscii) {
  // é is U+00E9; the letter appears only as its escape.
  const std::string j = SetSegmentString("{}", "a", "\xC3\xA9");
  EXPECT_EQ(j, R"({"a":"\u00E9"})");
  // Short escapes, other control characters, quotes, backslash, a character outside the BMP
  // (surrogate pair) and a malformed byte (U+FFFD); DEL stays as it is.
  EXPECT_EQ(SetSegmentString("", "t", std::string("x\n\t\b\f\r\x01\x1F\"\\/\x7F\xF0\x9F\x90\x84\xFF", 17)),
            R"({"t":"x\n\t\b\f\r\u0001\u001F\"\\/)"
            "\x7F"
            R"(\uD83D\uDC04\uFFFD"})");
  // Member names are escaped the same way.
  EXPECT_EQ(SetSegmentInteger("", "\xC8\x99", 1), R"({"\u0219":1})");
  // Escapes of the input are read back and written again in the same form.
  EXPECT_EQ(GetSegmentString(R"({"a":"\u0103\n"})", "a", true), "\xC4\x83\n");
  EXPECT_EQ(SetSegmentBoolean(R"({"a":"\u0103\n"})", "b", true), R"({"a":"\u0103\n","b":true})");
}

TEST(JSONSegments, SettersReplaceAtEndAndStartNewObjects) {
  EXPECT_EQ(SetSegmentInteger("", "n", 5), R"({"n":5})");
  // Text that does not parse is discarded and a new object begun; SetterErrors covers text that
  // parses but is not an object, which raises instead.
  EXPECT_EQ(SetSegmentInteger("not json", "n", -5), R"({"n":-5})");
  const std::string once = SetSegmentString(R"({"a":1,"b":2})", "a", "x");
  // Setting an existing member removes it and appends the new value, so "a" moves behind "b".
  // Setting it again leaves it last.
  EXPECT_EQ(once, R"({"b":2,"a":"x"})");
  EXPECT_EQ(SetSegmentString(once, "a", "y"), R"({"b":2,"a":"y"})");
  // Floats are stored as JSON strings, in a short form that ends where the value is exact enough:
  // 0.1 stays "0.1".
  EXPECT_EQ(SetSegmentFloat("{}", "f", 1234567.5), R"({"f":"1234567.5"})");
  EXPECT_EQ(SetSegmentFloat("{}", "f", 0.1), R"({"f":"0.1"})");
  EXPECT_EQ(SetSegmentDateTime("{}", "d", EncodeDateTime(2024, 3, 5, 14, 7, 9)),
            R"({"d":"2024.03.05 14:07:09"})");
  // Date value 0 stands for no date and is written as an empty text; the getter turns that text
  // back into 0.
  EXPECT_EQ(SetSegmentDateTime("{}", "d", 0), R"({"d":""})");
  EXPECT_EQ(SetSegmentBoolean("{}", "b", false), R"({"b":false})");
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this fails if integers ever pass
  // through floating point.
  EXPECT_EQ(SetSegmentInteger("{}", "big", 9007199254740993LL), R"({"big":9007199254740993})");
  EXPECT_EQ(SetSegmentJSON(R"({"x":1})", "o", R"( {"k" : [1, "\u00e9", null]} )"),
            R"({"x":1,"o":{"k":[1,"\u00E9",null]}})");
  EXPECT_EQ(SetAUTH_JWT_TOKEN("{}", "abc.def"), R"({"AUTH_JWT_TOKEN":"abc.def"})");
  // A malformed name is used as it is written (U+FFFD), so setting it twice keeps one member.
  const std::string twice = SetSegmentInteger(SetSegmentInteger("{}", "a\xFF", 1), "a\xFF", 2);
  EXPECT_EQ(twice, R"({"a\uFFFD":2})");
  // The getter must apply the same U+FFFD replacement to the name, or the member just written
  // could not be found.
  EXPECT_EQ(GetSegmentInteger(twice, "a\xFF", true), 2);
  EXPECT_THROW(SetSegmentDateTime("{}", "d", 1e300), EConvertError);
}

TEST(JSONSegments, SetterErrors) {
  // A text that parses but is not an object.
  for (const char* notObject : {"[1]", "5", "\"s\"", "null", "true"}) {
    SCOPED_TRACE(notObject);
    EXPECT_EQ(ErrorOf<EInvalidCast>([&] { SetSegmentString(notObject, "a", "b"); }),
              "Invalid class typecast");
  }
  EXPECT_EQ(ErrorOf([] { SetSegmentJSON("{}", "a", "{bad"); }), "Invalid JSON format: {bad");
  EXPECT_EQ(ErrorOf([] { SetSegmentJSON("{}", "a", ""); }), "Invalid JSON format: ");
  // Id 14 has no name, so the lookup fails before any JSON is produced.
  EXPECT_EQ(ErrorOf([] { SetSegmentJSONByKey("{}", 14, "1"); }),
            "Nu este completata functia json keyword pentru valoarea 14!");
}

TEST(JSONSegments, Getters) {
  const std::string j =
      R"({"s":"text","i":42,"neg":-7,"f":2.5,"t":true,"z":null,"o":{"a":1},"arr":[1],"d":"2024.03.05 14:07:09","e":""})";
  struct StringCase {
    const char* name;
    const char* expected;
  };
  for (const auto& c :
       {StringCase{"s", "text"}, StringCase{"i", "42"}, StringCase{"f", "2.5"}, StringCase{"t", "true"},
        StringCase{"z", ""}, StringCase{"o", ""}, StringCase{"arr", ""}}) {
    // Scalars are turned into text, while null, objects and arrays all read as empty text without
    // an error.
    EXPECT_EQ(GetSegmentString(j, c.name, true), c.expected) << c.name;
  }
  EXPECT_EQ(GetSegmentInteger(j, "i", true), 42);
  EXPECT_EQ(GetSegmentInteger(j, "neg", true), -7);
  // The fraction is cut off, so 2.5 reads as 2.
  EXPECT_EQ(GetSegmentInteger(j, "f", true), 2);
  EXPECT_EQ(GetSegmentInteger(j, "z", true), 0);
  EXPECT_TRUE(GetSegmentBoolean(j, "t", true));
  EXPECT_FALSE(GetSegmentBoolean(j, "z", true));
  EXPECT_EQ(GetSegmentDateTime(j, "d", true), EncodeDateTime(2024, 3, 5, 14, 7, 9));
  EXPECT_EQ(GetSegmentDateTime(j, "e", true), 0);

  // Missing members.
  EXPECT_EQ(GetSegmentString("{}", "x", false), "");
  EXPECT_EQ(GetSegmentInteger("{}", "x", false), 0);
  EXPECT_EQ(GetSegmentDateTime("{}", "x", false), 0);
  EXPECT_FALSE(GetSegmentBoolean("{}", "x", false));
  // The last argument says whether the member is required: with true a missing one raises and
  // names the segment, with false it gives the type's empty value.
  EXPECT_EQ(ErrorOf([] { GetSegmentString("{}", "x", true); }), "Invalid Segment x!");
  EXPECT_EQ(ErrorOf([] { GetSegmentDateTime("{}", "DATA", true); }), "Invalid Segment DATA!");
  EXPECT_EQ(ErrorOf([] { GetSegmentStringByKey("{}", 20, true); }), "Invalid Segment COD_CLIENT!");

  // Texts that are not objects, values of the wrong kind.
  for (const char* bad : {"", "{", "{\"a\":}", "{'a':1}", "{\"a\":1}x", "\xFF"}) {
    SCOPED_TRACE(bad);
    // Unparsable text raises even though the member is optional here; the flag excuses only a
    // missing member. Trailing characters and single quotes count as unparsable.
    EXPECT_EQ(ErrorOf([&] { GetSegmentString(bad, "a", false); }), "Invalid JSON");
  }
  EXPECT_THROW(GetSegmentString("[]", "a", false), EInvalidCast);
  EXPECT_THROW(GetSegmentInteger(j, "s", true), EInvalidCast);
  EXPECT_THROW(GetSegmentInteger(j, "t", true), EInvalidCast);
  // 18446744073709551615 is 2^64 - 1, beyond a signed 64-bit integer, and it raises rather than
  // wrapping to -1.
  EXPECT_THROW(GetSegmentInteger(R"({"u":18446744073709551615})", "u", true), EInvalidCast);
  EXPECT_THROW(GetSegmentBoolean(j, "i", true), EInvalidCast);
  // The date is read from text pieces that must be integers, hence a message about an integer
  // value.
  EXPECT_EQ(ErrorOf([&] { GetSegmentDateTime(j, "s", true); }),
            "Exceptie la conversia datei text\r\n'text' is not a valid integer value");
}

// Each call feeds the text returned by the one before, so members appear in call order.
TEST(JSONSegments, ByKeyRoundTrip) {
  std::string j = GetEmptyJSONObject();
  j = SetSegmentStringByKey(j, 20, "C001");
  j = SetSegmentIntegerByKey(j, 21, 12);
  j = SetSegmentFloatByKey(j, 96, 2.75);
  j = SetSegmentDateTimeByKey(j, 92, EncodeDateTime(2025, 1, 2, 3, 4, 5));
  j = SetSegmentBooleanByKey(j, 33, true);
  j = SetSegmentJSONByKey(j, 11, GetEmptyJSONArray());
  EXPECT_EQ(
      j,
      R"({"COD_CLIENT":"C001","TERMINALID":12,"QTY":"2.75","INT_DOC_DATE":"2025.01.02 03:04:05","IS_NEED_UPDATE":true,"ITEMS":[]})");
  EXPECT_EQ(GetSegmentStringByKey(j, 20, true), "C001");
  EXPECT_EQ(GetSegmentIntegerByKey(j, 21, true), 12);
  EXPECT_TRUE(GetSegmentBooleanByKey(j, 33, true));
  // Id 109 is absent from this object and optional, so the result is false. It has a name only in
  // the Desktop edition, so that edition must be active here.
  EXPECT_FALSE(GetSegmentBooleanByKey(j, 109, false));
  // A float member comes back from the getter as text and needs JSONStrToFloat to become a number
  // again.
  EXPECT_EQ(JSONStrToFloat(GetSegmentStringByKey(j, 96, true)).AsFloat(), 2.75);
}

TEST(JSONSegments, AddJSONObjectToArray) {
  EXPECT_EQ(AddJSONObjectToArray("", R"({"a":1})"), R"([{"a":1}])");
  EXPECT_EQ(AddJSONObjectToArray(R"([{"a":1}])", R"({"b":"\u00e9"})"), R"([{"a":1},{"b":"\u00E9"}])");
  // An item that parses but is not an object gets the same message as one that does not parse;
  // faults in the array text have a message of their own.
  EXPECT_EQ(ErrorOf([] { AddJSONObjectToArray("", "[1]"); }), "Invalid JSON format: [1]");
  EXPECT_EQ(ErrorOf([] { AddJSONObjectToArray("", "nope"); }), "Invalid JSON format: nope");
  EXPECT_EQ(ErrorOf([] { AddJSONObjectToArray("{}", "{}"); }), "Invalid JSON array: {}");
  EXPECT_EQ(ErrorOf([] { AddJSONObjectToArray("[", "{}"); }), "Invalid JSON array: [");
}

TEST(JSONSegments, ObjectRoutines) {
  TJSONValue o = StringToSuperObject(R"({"s":"x","n":null,"i":3,"b":false,"d":"2024.03.05"})");
  EXPECT_TRUE(JSONHasMember(o, "s"));
  EXPECT_FALSE(JSONHasMember(o, "S"));  // names are exact
  EXPECT_TRUE(JSONMemberIsNull(o, "n"));
  EXPECT_FALSE(JSONMemberIsNull(o, "s"));
  // A missing member is not a null member, so callers must ask JSONHasMember to tell the cases
  // apart.
  EXPECT_FALSE(JSONMemberIsNull(o, "missing"));
  EXPECT_EQ(GetIntegerFromJSON_OBJECT(o, "i"), 3);
  EXPECT_FALSE(GetBooleanFromJSON_OBJECT(o, "b"));
  EXPECT_EQ(GetDateTimeFromJSON_OBJECT(o, "d"), EncodeDate(2024, 3, 5));
  // Dates are the lenient case: a missing member gives 0, whereas the string, integer and boolean
  // forms below raise.
  EXPECT_EQ(GetDateTimeFromJSON_OBJECT(o, "missing"), 0);
  EXPECT_EQ(ErrorOf([&] { GetStringFromJSON_OBJECT(o, "q"); }),
            "Exceptie in GetStringFromJSON_OBJECT: nu exista segmentul q");
  EXPECT_EQ(ErrorOf([&] { GetIntegerFromJSON_OBJECT(o, "q"); }),
            "Exceptie in GetIntegerFromJSON_OBJECT: nu exista segmentul q");
  EXPECT_EQ(ErrorOf([&] { GetBooleanFromJSON_OBJECT(o, "q"); }),
            "Exceptie in GetBooleanFromJSON_OBJECT: nu exista segmentul q");
  // Changes the parsed object in place; the other members keep their order.
  JSONRemoveMember(o, "s");
  EXPECT_FALSE(JSONHasMember(o, "s"));
  EXPECT_EQ(SuperObjectToString(o), R"({"n":null,"i":3,"b":false,"d":"2024.03.05"})");
  EXPECT_EQ(ErrorOf([] { StringToSuperObject("{x}"); }), "Invalid JSON");

  // Positions count from 1, so two characters from position 6 of "2024.03.05" are "03", giving 3.
  // From position 5 they are ".0", which is no integer and gives 0, as do starts outside the text.
  EXPECT_EQ(CopyToIntDef("2024.03.05", 6, 2), 3);
  EXPECT_EQ(CopyToIntDef("2024.03.05", 5, 2), 0);
  EXPECT_EQ(CopyToIntDef("12", 3, 2), 0);
  EXPECT_EQ(CopyToIntDef("12", 0, 2), 0);
}

TEST(JSONSegments, DeepNestingIsRefusedNotCrashed) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(ErrorOf([&] { SetSegmentJSON("{}", "a", deep); }), "Invalid JSON format: " + deep);
  // Text nested too deeply counts as unparsable, so the setter begins a new object just as it does
  // for "not json".
  EXPECT_EQ(SetSegmentInteger(deep, "a", 1), R"({"a":1})");
  const std::string ok = std::string(100, '[') + std::string(100, ']');
  EXPECT_EQ(SetSegmentJSON("{}", "a", ok), "{\"a\":" + ok + "}");
}

}  // namespace
}  // namespace bovaris
