// SPDX-License-Identifier: MIT
#include "platform/region.h"

#include <iconv.h>
#include <wctype.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string>

#include "platform/merkmale_posix.h"
#include "platform/namen_posix.h"

namespace plattform {
namespace {

// Brings the locale's names and the system's error texts from the locale's character set to
// UTF-16, and upper-cases single UTF-16 units. LadeFormatSettings and Systemtext each open a
// locale object, convert its texts through NachUtf16 and free it again, so the process's own
// locale is never switched. GrossBuchstabe instead uses one locale object that is opened at the
// first need and kept until the process ends.
std::u16string NachUtf16(const char* text, const char* zeichensatz) {
  if (text == nullptr) return {};
  if (zeichensatz == nullptr || std::strcmp(zeichensatz, "UTF-8") == 0) {
    return posix::VonSystem(text);
  }
  iconv_t wandler = ::iconv_open("UTF-8", zeichensatz);
  if (wandler == reinterpret_cast<iconv_t>(-1)) return posix::VonSystem(text);
  std::string ein(text);
  // Four bytes of room for each input byte and four more: a text of 3 bytes gets 16.
  std::string aus(ein.size() * 4 + 4, '\0');
  char* einZeiger = ein.data();
  char* ausZeiger = aus.data();
  std::size_t einRest = ein.size();
  std::size_t ausRest = aus.size();
  const std::size_t ergebnis = ::iconv(wandler, &einZeiger, &einRest, &ausZeiger, &ausRest);
  ::iconv_close(wandler);
  // Invalid or incomplete input, or too little room, ends here: the unconverted bytes are passed
  // on, so a text is still given.
  if (ergebnis == static_cast<std::size_t>(-1)) return posix::VonSystem(text);
  // ausRest counts the bytes left unused: with 11 of 16 left, 5 were written.
  aus.resize(aus.size() - ausRest);
  return posix::VonSystem(aus);
}

}  // namespace

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

void LadeFormatSettings() {
  // Only the names and their character set: the user's other categories would each be read
  // from its file at every start, for nothing.
  constexpr int kTeile = LC_TIME_MASK | LC_CTYPE_MASK;
  locale_t loc = ::newlocale(kTeile, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) loc = ::newlocale(kTeile, "C", static_cast<locale_t>(0));
  // The record keeps what it held before.
  if (loc == static_cast<locale_t>(0)) return;
  const char* zeichensatz = ::nl_langinfo_l(CODESET, loc);
  // Copied because later nl_langinfo_l calls, as in the loops below, may overwrite the string it
  // returned.
  const std::string satz = zeichensatz != nullptr ? zeichensatz : "";
  TFormatSettings& s = FormatSettings();
  for (int i = 0; i < 7; ++i) {
    // Relies on the ABDAY_ constants being consecutive from Sunday, which gives the record its
    // order.
    s.ShortDayNames[i] = NachUtf16(::nl_langinfo_l(ABDAY_1 + i, loc), satz.c_str());
  }
  for (int i = 0; i < 12; ++i) {
    s.ShortMonthNames[i] = NachUtf16(::nl_langinfo_l(ABMON_1 + i, loc), satz.c_str());
    s.LongMonthNames[i] = NachUtf16(::nl_langinfo_l(MON_1 + i, loc), satz.c_str());
  }
  ::freelocale(loc);
}

std::u16string Systemtext(int Fehlercode) {
  // The user's locale, as the environment names it; the process's own stays "C".
  locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return posix::VonSystem(std::strerror(Fehlercode));
  const std::string satz = ::nl_langinfo_l(CODESET, loc);
#if BRLDOPPEL_HAT_STRERROR_L
  // Converted before freelocale, since the text may belong to the locale object.
  const std::u16string text = NachUtf16(::strerror_l(Fehlercode, loc), satz.c_str());
#else
  const std::u16string text = NachUtf16(std::strerror(Fehlercode), satz.c_str());  // in the process's locale
#endif
  ::freelocale(loc);
  return text;
}

namespace {

// The choice is made once, so a later change of the environment has no effect here. The result may
// be the null locale, which GrossBuchstabe must check for.
locale_t Utf8Gebietsschema() {
  static const locale_t loc = [] {
    // The case of letters is all it is asked for.
    locale_t benutzer = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (benutzer != static_cast<locale_t>(0)) {
      const char* satz = ::nl_langinfo_l(CODESET, benutzer);
      if (satz != nullptr && std::strcmp(satz, "UTF-8") == 0) return benutzer;
      ::freelocale(benutzer);
    }
    return ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  }();
  return loc;
}

}  // namespace

char16_t GrossBuchstabe(char16_t c) {
  // Half of a surrogate pair is no character of its own, so pairs pass through unchanged.
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const locale_t loc = Utf8Gebietsschema();
  // Without a locale only ASCII letters change: 'a' (97) becomes 'A' (65).
  if (loc == static_cast<locale_t>(0)) return (c >= u'a' && c <= u'z') ? c - 32 : c;
  const wint_t gross = ::towupper_l(static_cast<wint_t>(c), loc);
  return (gross > 0xFFFF || (gross >= 0xD800 && gross <= 0xDFFF)) ? c
                                                                  : static_cast<char16_t>(gross);
}

// One unit replaces one unit, so the length and all positions stay the same.
std::u16string GrossSchreibung(std::u16string_view Text) {
  std::u16string t(Text);
  for (char16_t& c : t) c = GrossBuchstabe(c);
  return t;
}

}  // namespace plattform
