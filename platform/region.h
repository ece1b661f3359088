#pragma once
// The process-wide regional format settings: the names that date formatting would use.

#include <array>
#include <string>

namespace plattform {

struct TFormatSettings {
  std::array<std::u16string, 7> ShortDayNames;     // Sunday first
  std::array<std::u16string, 12> ShortMonthNames;  // January first
  std::array<std::u16string, 12> LongMonthNames;   // January first
};

/// The process-wide record.
TFormatSettings& FormatSettings();
/// Fills the process-wide record from the user's locale, leaving the process's own locale alone.
void LadeFormatSettings();

}  // namespace plattform
