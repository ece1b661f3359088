// SPDX-License-Identifier: MIT
#pragma once
// The user's region: the process-wide format settings (the names that date formatting would
// use) and the upper-casing of single characters.

#include <array>
#include <string>
#include <string_view>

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

/// The capital of c, as the system upper-cases it; c itself when its capital is not one 16-bit
/// character.
char16_t GrossBuchstabe(char16_t c);
/// Every character of the text upper-cased on its own.
std::u16string GrossSchreibung(std::u16string_view Text);

}  // namespace plattform
