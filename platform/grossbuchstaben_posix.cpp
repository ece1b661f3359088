/*
 * Upper-cases each 16-bit unit on its own by the rules of one UTF-8 locale, made on first use and
 * kept until the process ends.
 */
#include "platform/grossbuchstaben.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <cstring>

namespace plattform {
namespace {

locale_t Utf8Gebietsschema() {
  static const locale_t loc = [] {
    locale_t benutzer = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (benutzer != static_cast<locale_t>(0)) {
      const char* satz = ::nl_langinfo_l(CODESET, benutzer);
      // The user's locale counts only with a UTF-8 charset; otherwise C.UTF-8 is tried, which can
      // also fail and yield zero.
      if (satz != nullptr && std::strcmp(satz, "UTF-8") == 0) return benutzer;
      ::freelocale(benutzer);
    }
    return ::newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
  }();
  return loc;
}

}  // namespace

char16_t GrossBuchstabe(char16_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const locale_t loc = Utf8Gebietsschema();
  // Without a locale only ASCII letters change: 'a' (97) becomes 'A' (65).
  if (loc == static_cast<locale_t>(0)) return (c >= u'a' && c <= u'z') ? c - 32 : c;
  const wint_t gross = ::towupper_l(static_cast<wint_t>(c), loc);
  return (gross > 0xFFFF || (gross >= 0xD800 && gross <= 0xDFFF)) ? c
                                                                  : static_cast<char16_t>(gross);
}

std::u16string GrossSchreibung(std::u16string_view Text) {
  std::u16string t(Text);
  for (char16_t& c : t) c = GrossBuchstabe(c);
  return t;
}

}  // namespace plattform
