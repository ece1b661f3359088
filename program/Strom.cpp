// SPDX-License-Identifier: MIT
#include "program/Strom.h"

#include <algorithm>

#include "platform/ansi.h"
#include "text/kern.h"
#include "text/unicode.h"
#include "text/zeichen.h"

namespace brldoppel {
namespace {

using TArt = texte::TTextpuffer::TArt;

}  // namespace

TStrom::TStrom(texte::TQuelle& Quelle, std::uint64_t Groesse, std::size_t Block)
    : quelle_(Quelle), groesse_(Groesse), block_(Block) {}

TStrom::TStrom(texte::TQuelle& Quelle, std::uint64_t Groesse, texte::TMarke Kodierung, std::size_t Block)
    : quelle_(Quelle), groesse_(Groesse), block_(Block), vorgabe_(Kodierung) {}

bool TStrom::Lesbar() { return plattform::AnsiIstByteTransparent(); }

void TStrom::Pruefe() {
  texte::TMarke marke;
  if (vorgabe_) {
    marke = *vorgabe_;
  } else {
    char anfang[3] = {};
    const auto gelesen = static_cast<std::size_t>(std::min<std::uint64_t>(3, groesse_));
    texte::LiesGanz(quelle_, 0, anfang, gelesen);
    marke = texte::ErkenneMarke(std::string_view(anfang, gelesen));
  }
  textart_ = texte::TTextpuffer();
  textart_.art = marke.art;
  beginn_ = marke.laenge;
  bigEndian_ = marke.bigEndian;
  // What the text holds is learnt stretch by stretch; bytes without a mark are the ANSI code
  // page's own.
  textart_.nurAscii = marke.art == TArt::Utf8;
  textart_.ansiDarstellbar = marke.art != TArt::Ansi;
  if (textart_.breit() && (groesse_ - beginn_) % 2 != 0) {
    throw plattform::EEncodingError(u"UTF-16 mit einer ungeraden Zahl von Bytes");
  }
  befund_ = TBefund();
  zaehler_ = texte::TFormatZaehler();
  letztesFF_.reset();
  befund_.Format = textart_.breit() ? PruefeAls<char16_t>() : PruefeAls<char>();
}

template <class Ch>
TFormat TStrom::PruefeAls() {
  auto fenster = Fenster<Ch>();
  // The text in stretches of a block, each checked and counted alone: one that does not reach
  // the text's end ends where the next may begin (texte::Stueckende), and the counter goes on
  // with a line that it ends inside.
  for (std::uint64_t position = 0; position < fenster.Laenge();) {
    const auto v = fenster.BlockAb(position);
    const std::size_t n = fenster.BisZumEnde() ? v.size() : texte::Stueckende(v, textart_.art == TArt::Utf8);
    Bereich(v.substr(0, n), position);
    position += n;
  }
  // After the last form feed: nothing, or a single line end, opens no further page.
  befund_.Textende = fenster.Laenge();
  if (letztesFF_) {
    const std::uint64_t ff = *letztesFF_;
    const std::uint64_t nach = fenster.Laenge() - ff - 1;
    if (nach <= 2) {
      const auto rest = fenster.GeladenAb(ff + 1).substr(0, nach);
      const bool zeilenende = (rest.size() == 1 && (rest[0] == Ch('\r') || rest[0] == Ch('\n'))) ||
                              (rest.size() == 2 && rest[0] == Ch('\r') && rest[1] == Ch('\n'));
      if (rest.empty() || zeilenende) befund_.Textende = ff;
    }
  }
  return zaehler_.Ergebnis();
}

// The encoding of a stretch that ends at a character's edge and begins at character anfang
// of the text: valid, and whether the output still fits the ANSI code page.
template <class Ch>
bool TStrom::PruefeKodierung(std::basic_string_view<Ch> text, std::uint64_t anfang) {
  if constexpr (sizeof(Ch) == 1) {
    if (textart_.art != TArt::Utf8) return false;
    const texte::TUtf8Pruefung pruefung = texte::PruefeUtf8(text, textart_.ansiDarstellbar, kern_);
    if (!pruefung.gueltig) {
      throw plattform::EEncodingError(u"Ungültiges UTF-8 bei Byte " + ByteNummer(anfang + texte::ErsteUngueltigeStelle(text), 1));
    }
    textart_.nurAscii = textart_.nurAscii && pruefung.nurAscii;
    textart_.ansiDarstellbar = textart_.ansiDarstellbar && pruefung.ansiDarstellbar;
    return !pruefung.nurAscii;
  } else {
    if (!kern_.PaareVollstaendig(text)) {
      throw plattform::EEncodingError(u"Ungepaartes Surrogat in UTF-16 bei Byte " +
                                      ByteNummer(anfang + texte::ErsterUngepaarter(text), 2));
    }
    textart_.ansiDarstellbar = textart_.ansiDarstellbar && texte::AnsiDarstellbar(text, kern_);
    return false;
  }
}

// The number of a character's first byte in the file, counted from 1 as cmp counts, its mark
// included.
std::u16string TStrom::ByteNummer(std::uint64_t zeichen, std::uint64_t breite) const {
  const std::string ziffern = std::to_string(beginn_ + zeichen * breite + 1);
  return std::u16string(ziffern.begin(), ziffern.end());
}

// A stretch that ends at a character's edge and not between CR and LF: its encoding checked,
// its lines counted by the kernel.
template <class Ch>
void TStrom::Bereich(std::basic_string_view<Ch> text, std::uint64_t anfang) {
  texte::TZeilenenden enden;
  if constexpr (sizeof(Ch) == 1) {
    // UTF-8 beyond ASCII is measured in units, not bytes.
    enden = kern_.ZaehleFormat(text, PruefeKodierung(text, anfang), zaehler_);
  } else {
    PruefeKodierung(text, anfang);
    enden = kern_.ZaehleFormat(text, zaehler_);
  }
  if (enden.letztesFF != texte::kKeine) letztesFF_ = anfang + enden.letztesFF;
  befund_.NurCrLf = befund_.NurCrLf && enden.nurCrLf;
}

}  // namespace brldoppel
