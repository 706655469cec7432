// Display formats of the management and cloud code: number masks, the
// day.month.year date and texts cleaned of line breaks and symbols.
#pragma once

#include <string>
#include <string_view>

#include "core/text/types.h"

namespace bovaris {

// 0 "###,##0", 1 "###,##0.0", 2 "###,##0.00", anything else "".
std::string GetMaskByDecimals(int decimals);
std::string GetFloatFormat5();  // "###,##0.#####"
std::string GetFloatFormat2();  // "###,##0.##"
std::string GetPriceFormat5();  // "###,##0.#####"
std::string GetFloatFormat3();  // "###,##0.###"
std::string GetPercentFormat();  // "#0.##"

// A number by a mask of "#", "0", "," and "." with the process-wide format
// settings (decimal point ".", a blank between thousands); an empty mask
// gives the general number format. Halves round away from zero.
std::string FormatFloatMask(std::string_view mask, double value);
std::string FormatFloatByDecimals(int decimals, double value);
std::string FormatDate_DDMMYYYY(TDateTime date);
std::string RemoveLineBreaks(std::string_view text);
// Also drops . ! @ # $ % ^ & * ( ) + =
std::string RemoveSpecialChars(std::string_view text);

}  // namespace bovaris
