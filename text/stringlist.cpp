// SPDX-License-Identifier: MIT
#include "text/stringlist.h"

#include "platform/ansi.h"
#include "platform/dateien.h"
#include "platform/fehler.h"
#include "text/unicode.h"

namespace texte {
namespace {

// Reads the whole of an open file. Its size is only a hint: it may be a pipe or may grow while
// it is read.
TBytepuffer LeseDatei(plattform::TEingabedatei& datei) {
  const std::int64_t erwartet = datei.Groesse();
  TBytepuffer daten;
  daten.Groesse(static_cast<std::size_t>(erwartet > 0 ? erwartet : 0) + 1);
  std::size_t gelesen = 0;
  for (;;) {
    if (gelesen == daten.size()) daten.Groesse(daten.size() * 2 + 65536);
    const std::int64_t n = datei.Lies(daten.data() + gelesen, daten.size() - gelesen);
    if (n == 0) break;
    gelesen += static_cast<std::size_t>(n);
  }
  daten.Groesse(gelesen);
  return daten;
}

}  // namespace

TMarke ErkenneMarke(std::string_view Anfang) {
  if (Anfang.starts_with("\xEF\xBB\xBF")) return {TTextpuffer::TArt::Utf8, 3, false};
  if (Anfang.starts_with("\xFF\xFE")) return {TTextpuffer::TArt::Utf16, 2, false};
  if (Anfang.starts_with("\xFE\xFF")) return {TTextpuffer::TArt::Utf16, 2, true};
  return {TTextpuffer::TArt::Ansi, 0, false};
}

bool InAnsiCodepage(const TTextpuffer* Puffer) {
  if (plattform::AnsiIstUtf8()) return false;
  return Puffer == nullptr || Puffer->art == TTextpuffer::TArt::Ansi || Puffer->ansiDarstellbar;
}

void TStringList::LoadFromStream(plattform::TEingabedatei& Datei) { LoadFromBytes(LeseDatei(Datei)); }

void TStringList::LoadFromBytes(TBytepuffer bytes) {
  auto puffer = std::make_shared<TTextpuffer>();
  const std::string_view b(bytes);
  const TMarke marke = ErkenneMarke(b);
  bool gueltig = true;
  if (marke.art == TTextpuffer::TArt::Utf8) {
    // UTF-8 stays as it was read: its line ends and form feeds are single bytes.
    gueltig = PruefeUtf8(b.substr(marke.laenge), false).gueltig;
    puffer->art = TTextpuffer::TArt::Utf8;
    puffer->schmal = std::move(bytes);
  } else if (marke.art == TTextpuffer::TArt::Utf16) {
    gueltig = VonUtf16(b.substr(marke.laenge), marke.bigEndian, puffer->utf16);
  } else if (plattform::AnsiIstByteTransparent()) {
    puffer->art = TTextpuffer::TArt::Ansi;
    puffer->schmal = std::move(bytes);
  } else {
    puffer->utf16.assign(plattform::AnsiDekodiere(b));
  }
  if (!gueltig) throw plattform::EEncodingError(u"Ungültige Zeichenfolge in der Datei");
  puffer_ = std::move(puffer);
}

}  // namespace texte
