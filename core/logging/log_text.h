// Text helpers of the logging code: UTF-16 conversion and date-time texts.
#pragma once

#include <string>
#include <string_view>

#include "core/text/types.h"

namespace bovaris::logtext {

// UTF-16 code units of a UTF-8 text; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// "yyyy-mm-dd hh:nn:ss.zzz": the stored form of DATA_EVENT (sorts as text).
std::string DataEventText(TDateTime value);
// "dd.mm.yyyy hh:nn:ss": the process's display form of a date and time.
std::string DisplayDateTimeText(TDateTime value);
// "y_m_d" of a date, without leading zeros.
std::string DateStamp(TDateTime value);

}  // namespace bovaris::logtext
