// SPDX-License-Identifier: MIT
#pragma once
// The user's region: the process-wide format settings (the names that date formatting would
// use), the upper-casing of single characters and the system's texts for errors.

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

/// The system's text for the error code, in the user's language where the system has it
/// (POSIX: errno through strerror_l with the user's locale; Windows: FormatMessageW).
std::u16string Systemtext(int Fehlercode);

/// The capital of c, as the system upper-cases it; c itself when its capital is not one 16-bit
/// character.
char16_t GrossBuchstabe(char16_t c);
/// Every character of the text upper-cased on its own.
std::u16string GrossSchreibung(std::u16string_view Text);

}  // namespace plattform
