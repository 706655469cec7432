// libFuzzer target for the JSON segment routines and the JSON date and number
// forms. Every failure must be one of the library's own errors (ENorvaError and
// its descendants); anything else escaping, a crash or a broken invariant of
// the written text stops the run.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text/core_functions.h"
#include "core/text/json_segments.h"
#include "core/text/types.h"

using namespace bovaris;

namespace {

// Aborts instead of throwing, so Guarded cannot swallow a broken invariant, and unlike assert it
// also works in builds with NDEBUG.
void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// A text the setters wrote: ASCII without control characters, parses back the same.
TJSONValue CheckWritten(const std::string& text) {
  // Characters 32..127 as they are, everything else escaped.
  for (const char c : text) Check(c >= 0x20 && c <= 0x7F, "written text is ASCII without control characters");
  TJSONValue v;
  Check(TryParseJSON(text, v), "written text parses");
  Check(v.is_object() || v.is_array(), "written text is an object or an array");
  // Writing the parsed value again must give the same bytes, so repeated saves do not drift.
  Check(SuperObjectToString(v) == text, "written text is stable");
  return v;
}

// The fuzzer's bytes need not be valid UTF-8. Passing them through UTF-16 gives the form to
// compare with, since the raw input may not survive being written and read.
std::string WellFormed(const std::string& s) { return Utf16ToUtf8(Utf8ToUtf16(s)); }

template <typename F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const ENorvaError&) {
    // the library's own error: an expected answer to bad input
  }
}

}  // namespace

// The first draw picks the operation and the next ones its arguments. Saved inputs are decoded by
// this sequence, so changing the order or the range changes what they test. The range 0 to 11 has
// to match the cases below. Once the data runs out the provider returns empty strings and lowest
// values, so short inputs still run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int op = in.ConsumeIntegralInRange(0, 11);
  const std::string json = in.ConsumeRandomLengthString(4096);
  const std::string name = in.ConsumeRandomLengthString(64);
  const std::string text = in.ConsumeRandomLengthString(4096);
  const bool mustExist = in.ConsumeBool();

  switch (op) {
    case 0:
      Guarded([&] {
        const std::string out = SetSegmentString(json, name, text);
        CheckWritten(out);
        Check(GetSegmentString(out, name, true) == WellFormed(text), "string reads back");
      });
      break;
    case 1: {
      const auto value = in.ConsumeIntegral<std::int64_t>();
      Guarded([&] {
        const std::string out = SetSegmentInteger(json, name, value);
        CheckWritten(out);
        Check(GetSegmentInteger(out, name, true) == value, "integer reads back");
      });
      break;
    }
    case 2: {
      const double value = in.ConsumeFloatingPoint<double>();
      Guarded([&] {
        const std::string out = SetSegmentFloat(json, name, value);
        CheckWritten(out);
        // NaN and infinity have no number to compare, so for them only the written text is
        // checked.
        if (std::isfinite(value)) {
          const double back = JSONStrToFloat(GetSegmentString(out, name, true)).AsFloat();
          // The fixed part allows for rounding at the eighth decimal, the relative part for the
          // limits of a double. For 1e9 the allowance is 5e-9 + 1e-6, for 1 it is practically
          // 5e-9.
          Check(std::fabs(back - value) <= 5e-9 + 1e-15 * std::fabs(value), "float reads back");
        }
      });
      break;
    }
    case 3: {
      const double value = in.ConsumeFloatingPoint<double>();
      Guarded([&] {
        const std::string out = SetSegmentDateTime(json, name, value);
        CheckWritten(out);
        // Smaller values are not compared, and NaN fails this test too. The comparison is between
        // text forms, so precision the text does not carry is no error.
        if (value >= 1) {
          const TDateTime back = GetSegmentDateTime(out, name, true);
          Check(DateTimeToJSONStr(back) == DateTimeToJSONStr(value), "date-time reads back");
        }
      });
      break;
    }
    case 4:
      Guarded([&] {
        // mustExist serves here as the value to write, not as a flag.
        const std::string out = SetSegmentBoolean(json, name, mustExist);
        CheckWritten(out);
        Check(GetSegmentBoolean(out, name, true) == mustExist, "boolean reads back");
      });
      break;
    case 5:
      Guarded([&] {
        const std::string out = SetSegmentJSON(json, name, text);
        CheckWritten(out);
        // The member is looked up under the converted name, because the raw one may hold invalid
        // UTF-8.
        Check(JSONHasMember(StringToSuperObject(out), WellFormed(name)), "JSON member present");
      });
      break;
    case 6:
      Guarded([&] { CheckWritten(AddJSONObjectToArray(json, text)); });
      break;
    case 7:
      // Each getter has its own guard; under a shared one the first error would skip the rest.
      Guarded([&] { GetSegmentString(json, name, mustExist); });
      Guarded([&] { GetSegmentInteger(json, name, mustExist); });
      Guarded([&] { GetSegmentBoolean(json, name, mustExist); });
      Guarded([&] { GetSegmentDateTime(json, name, mustExist); });
      break;
    case 8: {
      const auto key = in.ConsumeIntegral<std::uint16_t>();
      Guarded([&] { GetSegmentStringByKey(json, key, mustExist); });
      Guarded([&] { GetSegmentIntegerByKey(json, key, mustExist); });
      Guarded([&] { CheckWritten(SetSegmentStringByKey(json, key, text)); });
      Guarded([&] { CheckWritten(SetSegmentJSONByKey(json, key, text)); });
      break;
    }
    case 9:
      Guarded([&] {
        const TVariant v = JSONStrToDateTime(text, mustExist);
        // Null means no date was read; the return leaves only the lambda.
        if (v.IsNull()) return;
        // A date read from text goes back to the same text form and value.
        const TDateTime d = v.AsDateTime();
        // The round trip compares the date values exactly, without a tolerance, but only for dates
        // above zero.
        if (d > 0) Check(JSONStrToDateTime(DateTimeToJSONStr(d)).AsDateTime() == d, "date-time round trip");
      });
      break;
    case 10:
      Guarded([&] {
        const TVariant v = JSONStrToFloat(text);
        if (!v.IsNull()) Check(std::isfinite(v.AsFloat()), "finite number");
      });
      break;
    case 11:
      Guarded([&] {
        const TJSONValue v = StringToSuperObject(json);
        const std::string out = SuperObjectToString(v);
        TJSONValue again;
        // The parse comes first in the condition, so again is compared only after it has been
        // filled.
        Check(TryParseJSON(out, again) && again == v, "normalised text parses to the same value");
        if (v.is_object()) {
          // These guards are nested so that an error in one getter does not end the others.
          Guarded([&] { GetStringFromJSON_OBJECT(v, name); });
          Guarded([&] { GetIntegerFromJSON_OBJECT(v, name); });
          Guarded([&] { GetBooleanFromJSON_OBJECT(v, name); });
          Guarded([&] { GetDateTimeFromJSON_OBJECT(v, name); });
        }
      });
      break;
  }
  return 0;
}
