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

// Where a stretch of whole lines ends in a view that does not reach the end of the text:
// after its last LF, or after its last CR where a character other than LF follows; 0 when the
// view holds no whole line.
template <class Ch>
std::size_t EndeGanzerZeilen(std::basic_string_view<Ch> v) {
  const std::size_t lf = v.rfind(Ch('\n'));
  std::size_t ende = lf == texte::kKeine ? 0 : lf + 1;
  const std::size_t cr = v.rfind(Ch('\r'));
  if (cr != texte::kKeine && cr + 1 < v.size() && cr + 1 > ende) ende = cr + 1;
  return ende;
}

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
  std::uint64_t position = 0;
  while (position < fenster.Laenge()) {
    auto v = fenster.GeladenAb(position);
    std::size_t ende = fenster.BisZumEnde() ? v.size() : EndeGanzerZeilen(v);
    if (ende == 0) {
      v = fenster.BlockAb(position);
      ende = fenster.BisZumEnde() ? v.size() : EndeGanzerZeilen(v);
      if (ende == 0) {
        position = LangeZeile(fenster, position);
        continue;
      }
    }
    Bereich(v.substr(0, ende), position);
    position += ende;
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

// A stretch of whole lines, or the text's end: its encoding checked, its lines counted.
// A line longer than a block is taken in stretches that end at the edge of a character, each
// checked and measured as a stretch of whole lines is, so that the window never holds more
// than a block; then its line end. Gives the position after it.
template <class Ch>
std::uint64_t TStrom::LangeZeile(texte::TFenster<Ch>& fenster, std::uint64_t position) {
  using Sicht = std::basic_string_view<Ch>;
  std::int64_t vor = 0, nach = 0;  // its width before its first form feed, and after it
  const bool utf8 = textart_.art == TArt::Utf8;
  const auto breite = [utf8](Sicht t) { return texte::Breite(t, utf8); };
  bool hatFF = false;
  for (;;) {
    Sicht v = fenster.BlockAb(position);
    const bool amEnde = fenster.BisZumEnde();
    // A CR at the view's end may be the first half of a CR LF: it is looked at with the next.
    const Sicht suche = !amEnde && v.back() == Ch('\r') ? v.substr(0, v.size() - 1) : v;
    std::size_t n = std::min(suche.find(Ch('\r')), suche.find(Ch('\n')));
    const bool zeilenende = n != texte::kKeine;
    if (!zeilenende) n = amEnde ? v.size() : texte::OhneTeilzeichen(suche, utf8);
    const Sicht stueck = v.substr(0, n);
    PruefeKodierung(stueck, position);
    const std::size_t ff = hatFF ? texte::kKeine : stueck.find(Ch('\f'));
    if (ff != texte::kKeine) {
      vor += breite(stueck.substr(0, ff));
      nach += breite(stueck.substr(ff + 1));
      hatFF = true;
    } else {
      (hatFF ? nach : vor) += breite(stueck);
    }
    // Searched backwards only where there is one: that search takes a character at a time.
    if (stueck.find(Ch('\f')) != texte::kKeine) letztesFF_ = position + stueck.rfind(Ch('\f'));
    position += n;
    if (!zeilenende && !amEnde) continue;
    // The line ends here: with CR LF, a lone CR or LF, or the text.
    zaehler_.Zeile(vor, hatFF, hatFF ? nach : 0);
    if (!zeilenende) return position;
    const bool crLf = v[n] == Ch('\r') && n + 1 < v.size() && v[n + 1] == Ch('\n');
    befund_.NurCrLf = befund_.NurCrLf && crLf;
    return position + (crLf ? 2 : 1);
  }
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
    textart_.ansiDarstellbar = textart_.ansiDarstellbar && plattform::AnsiDarstellbar(text);
    return false;
  }
}

// The number of a character's first byte in the file, counted from 1 as cmp counts, its mark
// included.
std::u16string TStrom::ByteNummer(std::uint64_t zeichen, std::uint64_t breite) const {
  const std::string ziffern = std::to_string(beginn_ + zeichen * breite + 1);
  return std::u16string(ziffern.begin(), ziffern.end());
}

// The lines of a stretch counted by the kernel.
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
