#include "platform/region.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string>

#include "platform/unicode.h"

namespace plattform {
namespace {

std::u16string NachUtf16(const char* text, const char* zeichensatz) {
  if (text == nullptr) return {};
  if (zeichensatz == nullptr || std::strcmp(zeichensatz, "UTF-8") == 0) {
    return VonUtf8MitEscape(text);
  }
  iconv_t wandler = ::iconv_open("UTF-8", zeichensatz);
  if (wandler == reinterpret_cast<iconv_t>(-1)) return VonUtf8MitEscape(text);
  std::string ein(text);
  std::string aus(ein.size() * 4 + 4, '\0');
  char* einZeiger = ein.data();
  char* ausZeiger = aus.data();
  std::size_t einRest = ein.size();
  std::size_t ausRest = aus.size();
  const std::size_t ergebnis = ::iconv(wandler, &einZeiger, &einRest, &ausZeiger, &ausRest);
  ::iconv_close(wandler);
  if (ergebnis == static_cast<std::size_t>(-1)) return VonUtf8MitEscape(text);
  aus.resize(aus.size() - ausRest);
  return VonUtf8MitEscape(aus);
}

}  // namespace

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

void LadeFormatSettings() {
  locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return;
  const char* zeichensatz = ::nl_langinfo_l(CODESET, loc);
  const std::string satz = zeichensatz != nullptr ? zeichensatz : "";
  TFormatSettings& s = FormatSettings();
  for (int i = 0; i < 7; ++i) {
    s.ShortDayNames[i] = NachUtf16(::nl_langinfo_l(ABDAY_1 + i, loc), satz.c_str());
  }
  for (int i = 0; i < 12; ++i) {
    s.ShortMonthNames[i] = NachUtf16(::nl_langinfo_l(ABMON_1 + i, loc), satz.c_str());
    s.LongMonthNames[i] = NachUtf16(::nl_langinfo_l(MON_1 + i, loc), satz.c_str());
  }
  ::freelocale(loc);
}

}  // namespace plattform
