// SPDX-License-Identifier: MIT
#include "program/Strom.h"

#include <algorithm>
#include <bit>

#include "platform/ansi.h"
#include "text/prozessor.h"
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
  std::size_t ende = lf == std::basic_string_view<Ch>::npos ? 0 : lf + 1;
  const std::size_t cr = v.rfind(Ch('\r'));
  if (cr != std::basic_string_view<Ch>::npos && cr + 1 < v.size() && cr + 1 > ende) ende = cr + 1;
  return ende;
}

// Whether a line that lies between two CRs or LFs of a block, whose bits are set in trenner,
// is wider than breite characters: whether the bits between the lowest and the highest set
// bit hold a run of more than breite zeros. The runs are found by halving: after x &= x >> k
// for k = 1, 2, 4, ... a bit is left where a run of twice as many began. The steps are as many
// for every block, so that the processor can foresee them: on the 100 MB book of bench/ the
// whole run takes 0.164 s so against 0.169 s stopping where no bit is left (release build,
// tmpfs, one processor, medians of 31 runs taken in turn, as every figure in this file).
bool InnenBreiterAls(std::uint64_t trenner, std::int64_t breite) {
  if (breite >= 62) return false;  // no run between two bits of 64 is longer
  const unsigned unten = static_cast<unsigned>(std::countr_zero(trenner));
  const unsigned oben = 63 - static_cast<unsigned>(std::countl_zero(trenner));
  std::uint64_t x = ~trenner & ((std::uint64_t{1} << oben) - 1) & ~((std::uint64_t{2} << unten) - 1);
  const auto n = static_cast<unsigned>(breite + 1);
  unsigned k = 1;
  for (; 2 * k <= n; k *= 2) x &= x >> k;
  if (k < n) x &= x >> (n - k);
  return x != 0;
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
  merkmale_ = texte::TTextpuffer();
  merkmale_.art = marke.art;
  beginn_ = marke.laenge;
  bigEndian_ = marke.bigEndian;
  // What the text holds is learnt stretch by stretch; bytes without a mark are the ANSI code
  // page's own.
  merkmale_.nurAscii = marke.art == TArt::Utf8;
  merkmale_.ansiDarstellbar = marke.art != TArt::Ansi;
  if (merkmale_.breit() && (groesse_ - beginn_) % 2 != 0) {
    throw plattform::EEncodingError(u"Ungültige Zeichenfolge in der Datei");
  }
  befund_ = TBefund();
  zaehler_ = TFormatZaehler();
  letztesFF_ = -1;
  befund_.Format = merkmale_.breit() ? Durchgang1<char16_t>() : Durchgang1<char>();
}

template <class Ch>
TFormat TStrom::Durchgang1() {
  auto fenster = Fenster<Ch>();
  std::uint64_t position = 0;
  while (position < fenster.Laenge()) {
    auto v = fenster.Ab(position);
    std::size_t ende = fenster.BisZumEnde() ? v.size() : EndeGanzerZeilen(v);
    if (ende == 0) {
      v = fenster.Block(position);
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
  befund_.Seitenende = fenster.Laenge();
  if (letztesFF_ >= 0) {
    const auto ff = static_cast<std::uint64_t>(letztesFF_);
    const std::uint64_t nach = fenster.Laenge() - ff - 1;
    if (nach <= 2) {
      const auto rest = fenster.Ab(ff + 1).substr(0, nach);
      const bool zeilenende = (rest.size() == 1 && (rest[0] == Ch('\r') || rest[0] == Ch('\n'))) ||
                              (rest.size() == 2 && rest[0] == Ch('\r') && rest[1] == Ch('\n'));
      if (rest.empty() || zeilenende) befund_.Seitenende = ff;
    }
  }
  return zaehler_.Ende();
}

// A stretch of whole lines, or the text's end: its encoding checked, its lines counted.
// A line longer than a block is taken in stretches that end at the edge of a character, each
// checked and measured as a stretch of whole lines is, so that the window never holds more
// than a block; then its line end. Gives the position after it.
template <class Ch>
std::uint64_t TStrom::LangeZeile(texte::TFenster<Ch>& fenster, std::uint64_t position) {
  using Sicht = std::basic_string_view<Ch>;
  std::int64_t vor = 0, nach = 0;  // its width before its first form feed, and after it
  bool hatFF = false;
  for (;;) {
    Sicht v = fenster.Block(position);
    const bool amEnde = fenster.BisZumEnde();
    // A CR at the view's end may be the first half of a CR LF: it is looked at with the next.
    const Sicht suche = !amEnde && v.back() == Ch('\r') ? v.substr(0, v.size() - 1) : v;
    std::size_t n = std::min(suche.find(Ch('\r')), suche.find(Ch('\n')));
    const bool zeilenende = n != Sicht::npos;
    if (!zeilenende) n = amEnde ? v.size() : texte::OhneTeilzeichen(suche, merkmale_.art == TArt::Utf8);
    const Sicht stueck = v.substr(0, n);
    PruefeKodierung(stueck);
    const auto breite = [&](Sicht t) -> std::int64_t {
      if constexpr (sizeof(Ch) == 1) {
        if (merkmale_.art == TArt::Utf8) return static_cast<std::int64_t>(texte::Utf16Laenge(t));
      }
      return static_cast<std::int64_t>(t.size());
    };
    const std::size_t ff = hatFF ? Sicht::npos : stueck.find(Ch('\f'));
    if (ff != Sicht::npos) {
      vor += breite(stueck.substr(0, ff));
      nach += breite(stueck.substr(ff + 1));
      hatFF = true;
    } else {
      (hatFF ? nach : vor) += breite(stueck);
    }
    // Searched backwards only where there is one: that search takes a character at a time.
    if (stueck.find(Ch('\f')) != Sicht::npos) {
      letztesFF_ = static_cast<std::int64_t>(position + stueck.rfind(Ch('\f')));
    }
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

// The encoding of a stretch that ends at a character's edge: valid, and whether the output
// still fits the ANSI code page.
template <class Ch>
bool TStrom::PruefeKodierung(std::basic_string_view<Ch> text) {
  if constexpr (sizeof(Ch) == 1) {
    if (merkmale_.art != TArt::Utf8) return false;
    const texte::TUtf8Pruefung pruefung = texte::PruefeUtf8(text, merkmale_.ansiDarstellbar);
    if (!pruefung.gueltig) throw plattform::EEncodingError(u"Ungültige Zeichenfolge in der Datei");
    merkmale_.nurAscii = merkmale_.nurAscii && pruefung.nurAscii;
    merkmale_.ansiDarstellbar = merkmale_.ansiDarstellbar && pruefung.ansiDarstellbar;
    return !pruefung.nurAscii;
  } else {
    if (!texte::PaareVollstaendig(text)) throw plattform::EEncodingError(u"Ungültige Zeichenfolge in der Datei");
    merkmale_.ansiDarstellbar = merkmale_.ansiDarstellbar && plattform::AnsiDarstellbar(text);
    return false;
  }
}

template <class Ch>
void TStrom::Bereich(std::basic_string_view<Ch> text, std::uint64_t anfang) {
#if BRLDOPPEL_AVX2
  // Shorter stretches hold no block of 64 bytes to scan at once.
  if (text.size() * sizeof(Ch) >= 64 && texte::Avx2()) {
    BereichMitAvx2(text, anfang);
    return;
  }
#endif
  Zaehle<texte::detail::TMasken128>(text, anfang);
}

#if BRLDOPPEL_AVX2
// The same, built for processors with AVX2 and its bit instructions, with everything it calls
// in this file built into it: line ends are found 32 bytes at a time, and bits are counted and
// the lowest and highest found with one instruction each, where other processors take a dozen
// steps. On the 100 MB book of bench/ the whole run takes 0.164 s so against 0.171 s without,
// and on the Unicode braille book 0.182 s against 0.188 s.
template <class Ch>
BRLDOPPEL_FUER_AVX2 __attribute__((flatten)) void TStrom::BereichMitAvx2(std::basic_string_view<Ch> text,
                                                                       std::uint64_t anfang) {
  Zaehle<texte::detail::TMasken256>(text, anfang);
}
#endif

template <class Masken, class Ch>
void TStrom::Zaehle(std::basic_string_view<Ch> text, std::uint64_t anfang) {
  // UTF-8 beyond ASCII is measured in units, not bytes.
  const bool utf8Breiten = PruefeKodierung(text);
  // A copy of its own, which the compiler may keep in registers.
  TFormatZaehler zaehler = zaehler_;
  // Only the first form feed of a line divides pages.
  constexpr std::size_t kKeins = static_cast<std::size_t>(-1);
  const auto breite = [&](std::size_t von, std::size_t bis) -> std::int64_t {
    const auto bytes = static_cast<std::int64_t>(bis - von);
    if constexpr (sizeof(Ch) == 1) {
      // UTF-8 takes at least a byte for each 16-bit unit: a stretch no longer in bytes than
      // the widest line so far cannot be wider, and its count may be skipped. On the 100 MB
      // Unicode braille book of bench/ the whole run takes 0.198 s so against 0.208 s (release
      // build, tmpfs, medians of 11 runs).
      if (utf8Breiten && bytes > zaehler.Breite()) {
        return static_cast<std::int64_t>(texte::Utf16Laenge(text.substr(von, bis - von)));
      }
    }
    return bytes;
  };
  const auto zeile = [&](std::size_t von, std::size_t bis, std::size_t ff) {
    if (ff == kKeins) {
      zaehler.Zeile(breite(von, bis), false, 0);
    } else {
      zaehler.Zeile(breite(von, ff), true, breite(ff + 1, bis));
    }
  };
  // A block whose lines are none wider than the widest so far has its lines counted at once.
  // UTF-8 beyond ASCII has lines longer in bytes than in units, and so its lines are measured
  // one by one, but within the block: the bits of the bytes that start a unit are counted
  // between the line ends, and the line open at the block's start brings the units it had
  // before. On the 100 MB Unicode braille book of bench/ the whole run takes 0.172 s so
  // against 0.185 s passing each line on.
  std::uint64_t offen = 0;      // units of the open line before the block
  std::uint64_t uebertrag = 0;  // a lead of four bytes ended the block before
  const auto utf8Block = [&](std::size_t i, std::uint64_t enden, std::uint64_t trenner, bool ohneFF) {
    std::uint64_t erste, vierer;
    Masken::Einheiten(reinterpret_cast<const char*>(text.data()) + i, erste, vierer);
    // A lead of four bytes starts two units: the continuation byte after it counts as the
    // second. CR and LF belong to no line.
    const std::uint64_t einheiten = (erste | vierer << 1 | uebertrag) & ~trenner;
    uebertrag = vierer >> 63;
    if (enden == 0) {
      offen += texte::Bits(einheiten);
      return false;
    }
    std::uint64_t breitest = 0, vorher = offen, rest = enden;
    unsigned ab = 0;  // where the line that ends next starts in the block
    while (rest != 0) {
      const auto ende = static_cast<unsigned>(std::countr_zero(rest));
      rest &= rest - 1;
      breitest = std::max(breitest, vorher + texte::Bits((einheiten >> ab) & ((std::uint64_t{1} << (ende - ab)) - 1)));
      vorher = 0;
      ab = ende + 1;
    }
    offen = ab < 64 ? texte::Bits(einheiten >> ab) : 0;
    if (!ohneFF || static_cast<std::int64_t>(breitest) > zaehler.Breite()) return false;
    zaehler.Zeilen(texte::Bits(enden));
    return true;
  };
  // Bytes, UTF-16 and ASCII are as wide as they are long: a line of the block wider than the
  // widest so far is a run of more characters than that between line ends. On the 100 MB book
  // of bench/ the whole run takes 0.164 s so against 0.178 s passing each line on.
  const auto block = [&](std::size_t i, std::size_t anfang, std::uint64_t enden, std::uint64_t trenner, bool ohneFF) {
    if constexpr (sizeof(Ch) == 1) {
      if (utf8Breiten) return utf8Block(i, enden, trenner, ohneFF);
    }
    if (!ohneFF || enden == 0) return false;
    const std::int64_t breitest = zaehler.Breite();
    if (static_cast<std::int64_t>(i + static_cast<std::size_t>(std::countr_zero(enden)) - anfang) > breitest ||
        InnenBreiterAls(trenner, breitest)) {
      return false;
    }
    zaehler.Zeilen(texte::Bits(enden));
    return true;
  };
  const texte::TZeilenenden enden = texte::ZerlegeZeilen<Masken>(text, zeile, block);
  zaehler_ = zaehler;
  if (enden.letztesFF != kKeins) letztesFF_ = static_cast<std::int64_t>(anfang + enden.letztesFF);
  befund_.NurCrLf = befund_.NurCrLf && enden.nurCrLf;
}

}  // namespace brldoppel
