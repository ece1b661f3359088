// SPDX-License-Identifier: MIT
#include "platform/region.h"

#include <windows.h>

namespace plattform {
namespace {

std::u16string Eintrag(LCTYPE art) {
  wchar_t puffer[128];
  const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, art, puffer, 128);
  // The count includes the terminating zero: "Mon" gives 4 and three characters are copied. A
  // count of 1 is an empty entry and 0 a failure; both give an empty text.
  if (n <= 1) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(puffer), static_cast<std::size_t>(n - 1));
}

}  // namespace

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

void LadeFormatSettings() {
  TFormatSettings& s = FormatSettings();
  // The system counts the days from Monday; the settings from Sunday.
  s.ShortDayNames[0] = Eintrag(LOCALE_SABBREVDAYNAME7);
  // Index 1 takes day name 1, Monday, and index 6 takes day name 6, Saturday.
  for (int i = 1; i < 7; ++i) s.ShortDayNames[i] = Eintrag(LOCALE_SABBREVDAYNAME1 + i - 1);
  for (int i = 0; i < 12; ++i) {
    s.ShortMonthNames[i] = Eintrag(LOCALE_SABBREVMONTHNAME1 + i);
    s.LongMonthNames[i] = Eintrag(LOCALE_SMONTHNAME1 + i);
  }
}

std::u16string Systemtext(int Fehlercode) {
  wchar_t puffer[512];
  // FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 as they stand, which is needed
  // because no arguments are passed. For an unknown code n is 0 and the result is empty.
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(Fehlercode), 0, puffer, 512, nullptr);
  // The system ends its text with a line end.
  while (n > 0 && (puffer[n - 1] == L'\r' || puffer[n - 1] == L'\n' || puffer[n - 1] == L' ')) --n;
  return std::u16string(reinterpret_cast<const char16_t*>(puffer), n);
}

char16_t GrossBuchstabe(char16_t c) {
  // CharUpperBuffW works in place on a counted buffer, so one element without a terminating zero
  // is enough.
  wchar_t zeichen[1] = {static_cast<wchar_t>(c)};
  ::CharUpperBuffW(zeichen, 1);
  return static_cast<char16_t>(zeichen[0]);
}

std::u16string GrossSchreibung(std::u16string_view Text) {
  std::u16string t(Text);
  // Each unit is converted alone, so the text keeps its length.
  for (char16_t& c : t) c = GrossBuchstabe(c);
  return t;
}

}  // namespace plattform
