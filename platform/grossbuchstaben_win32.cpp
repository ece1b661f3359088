/*
 * Upper-cases each 16-bit unit alone through CharUpperBuffW, so the text keeps its length and
 * surrogate halves are passed singly.
 */
#include "platform/grossbuchstaben.h"

#include <windows.h>

namespace plattform {

char16_t GrossBuchstabe(char16_t c) {
  wchar_t zeichen[1] = {static_cast<wchar_t>(c)};
  ::CharUpperBuffW(zeichen, 1);
  return static_cast<char16_t>(zeichen[0]);
}

std::u16string GrossSchreibung(std::u16string_view Text) {
  std::u16string t(Text);
  for (char16_t& c : t) c = GrossBuchstabe(c);
  return t;
}

}  // namespace plattform
