// SPDX-License-Identifier: MIT
#include "text/stringlist.h"

#include <algorithm>
#include <cstring>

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

std::u16string TTextpuffer::Dekodiere(std::string_view Bytes) const {
  return art == TArt::Utf8 ? VonUtf8Geprueft(Bytes) : plattform::AnsiDekodiere(Bytes);
}

template <class Ch>
void TStringList::ZerlegeText(std::basic_string_view<Ch> text) {
  anfaenge_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), Ch('\n'))) + 1);
  const TZeilenenden enden = ZerlegeZeilen(text, [this](std::size_t anfang, std::size_t ende, std::size_t) {
    anfaenge_.push_back(anfang);
    textende_ = ende;
  });
  gleichesEnde_ = enden.nurCrLf ? 2 : enden.nurLf ? 1 : 0;
}

void TStringList::Uebernimm(std::shared_ptr<TTextpuffer> Puffer) {
  anfaenge_ = {};
  textende_ = 0;
  puffer_ = std::move(Puffer);
  puffer_->Mit([this](auto text) { ZerlegeText(text); });
}

template <class Ch>
std::uint64_t TStringList::LaengeIn(std::basic_string_view<Ch> text, std::size_t k) const {
  const std::uint64_t anfang = anfaenge_[k];
  if (k + 1 == anfaenge_.size()) return textende_ - anfang;
  const std::uint64_t naechste = anfaenge_[k + 1];
  std::uint64_t ende = gleichesEnde_;
  if (ende == 0) {
    ende = (naechste >= anfang + 2 && text[naechste - 2] == Ch('\r') && text[naechste - 1] == Ch('\n')) ? 2 : 1;
  }
  return naechste - ende - anfang;
}

std::uint64_t TStringList::LaengeGemischt(std::size_t k) const {
  return puffer_->Mit([this, k](auto text) { return LaengeIn(text, k); });
}

TZeilenansicht TStringList::Zeile(std::size_t i) const {
  const std::uint64_t anfang = Anfang(i);
  const std::uint64_t laenge = Laenge(i);
  return puffer_->Mit([&](auto text) -> TZeilenansicht {
    return {text.data() + anfang, laenge, puffer_->breit()};
  });
}

std::u16string TStringList::Get(std::size_t i) const {
  std::u16string zeile;
  MitZeile(Zeile(i), [&](auto z) { HaengeAn(zeile, *puffer_, z); });
  return zeile;
}

void TStringList::LoadFromStream(plattform::TEingabedatei& Datei) { LoadFromBytes(LeseDatei(Datei)); }

void TStringList::LoadFromBytes(TBytepuffer bytes) {
  auto puffer = std::make_shared<TTextpuffer>();
  const std::string_view b(bytes);
  const TMarke marke = ErkenneMarke(b);
  bool gueltig = true;
  if (marke.art == TTextpuffer::TArt::Utf8) {
    // UTF-8 stays as it was read: its line ends and form feeds are single bytes.
    const TUtf8Pruefung pruefung = PruefeUtf8(b.substr(marke.laenge));
    gueltig = pruefung.gueltig;
    puffer->art = TTextpuffer::TArt::Utf8;
    puffer->beginn = marke.laenge;
    puffer->nurAscii = pruefung.nurAscii;
    puffer->ansiDarstellbar = pruefung.ansiDarstellbar;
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
  bytes = TBytepuffer();  // a decoded file's bytes go before its line table is built
  Uebernimm(std::move(puffer));
}

}  // namespace texte
