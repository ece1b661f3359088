// SPDX-License-Identifier: MIT
#include "program/Strom.h"

#include <algorithm>
#include <vector>

#include "platform/ansi.h"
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

// Calls zeile(anfang, ende) for each line of a stretch of whole lines, positions counted in it;
// gives whether every line end was CR LF. Enden is room for the line ends, kept between calls.
template <class Ch, class F>
bool FuerJedeZeileIn(std::basic_string_view<Ch> text, std::vector<std::size_t>& enden, F&& zeile) {
  const std::size_t lf = texte::ZaehleZeichen(text, Ch('\n'));
  const std::size_t cr = texte::ZaehleZeichen(text, Ch('\r'));
  // Only LF or only CR LF line ends, the usual case: the lines are found at their LFs. As many
  // CRs as LFs are all paired only when each LF follows a CR, which is known at the end.
  if (cr == 0 || cr == lf) {
    enden.clear();
    bool passt = true;
    texte::FuerJedesVorkommen(text, Ch('\n'), [&](std::size_t p) {
      passt = cr == 0 || (p > 0 && text[p - 1] == Ch('\r'));
      enden.push_back(p);
      return passt;
    });
    if (passt) {
      std::size_t i = 0;
      for (const std::size_t p : enden) {
        zeile(i, p - (cr > 0 ? 1 : 0));
        i = p + 1;
      }
      if (i < text.size()) zeile(i, text.size());
      return cr > 0 || lf == 0;
    }
  }
  texte::FuerJedeZeile(text, [&](std::basic_string_view<Ch> z) {
    const auto anfang = static_cast<std::size_t>(z.data() - text.data());
    zeile(anfang, anfang + z.size());
  });
  return false;
}

}  // namespace

TStrom::TStrom(texte::TQuelle& Quelle, std::uint64_t Groesse, std::size_t Block)
    : quelle_(Quelle), groesse_(Groesse), block_(Block) {}

bool TStrom::Lesbar() { return plattform::AnsiIstByteTransparent(); }

void TStrom::Pruefe() {
  char marke[3] = {};
  std::size_t gelesen = 0;
  while (gelesen < std::min<std::uint64_t>(3, groesse_)) {
    const std::int64_t n = quelle_.LiesAb(gelesen, marke + gelesen, 3 - gelesen);
    if (n <= 0) throw plattform::EInOutError(u"Die Datei kann nicht gelesen werden");
    gelesen += static_cast<std::size_t>(n);
  }
  const std::string_view anfang(marke, gelesen);
  merkmale_ = texte::TTextpuffer();
  if (anfang.starts_with("\xEF\xBB\xBF")) {
    merkmale_.art = TArt::Utf8;
    merkmale_.nurAscii = true;
    merkmale_.ansiDarstellbar = true;
    beginn_ = 3;
  } else if (anfang.starts_with("\xFF\xFE") || anfang.starts_with("\xFE\xFF")) {
    merkmale_.art = TArt::Utf16;
    merkmale_.ansiDarstellbar = true;
    bigEndian_ = anfang[0] == '\xFE';
    beginn_ = 2;
    if ((groesse_ - beginn_) % 2 != 0) throw plattform::EEncodingError(u"Ungültige Zeichenfolge in der Datei");
  } else {
    merkmale_.art = TArt::Ansi;
    beginn_ = 0;
  }
  befund_ = TBefund();
  zaehler_ = TFormatZaehler();
  befund_.Format = merkmale_.breit() ? Durchgang1<char16_t>() : Durchgang1<char>();
}

template <class Ch>
TFormat TStrom::Durchgang1() {
  auto fenster = Fenster<Ch>();
  std::uint64_t position = 0;
  while (position < fenster.Laenge()) {
    auto v = fenster.Ab(position);
    std::size_t ende = fenster.BisZumEnde() ? v.size() : EndeGanzerZeilen(v);
    while (ende == 0) {
      v = fenster.Mehr(position);
      ende = fenster.BisZumEnde() ? v.size() : EndeGanzerZeilen(v);
    }
    Bereich(v.substr(0, ende), position);
    position += ende;
  }
  // After the last form feed: nothing, or a single line end, opens no further page.
  if (befund_.LetztesFF >= 0) {
    const std::uint64_t nach = fenster.Laenge() - static_cast<std::uint64_t>(befund_.LetztesFF) - 1;
    if (nach <= 2) {
      const auto rest = fenster.Ab(static_cast<std::uint64_t>(befund_.LetztesFF) + 1).substr(0, nach);
      const bool zeilenende = (rest.size() == 1 && (rest[0] == Ch('\r') || rest[0] == Ch('\n'))) ||
                              (rest.size() == 2 && rest[0] == Ch('\r') && rest[1] == Ch('\n'));
      befund_.SchwanzLeer = rest.empty() || zeilenende;
    }
  }
  befund_.KeineSeite = befund_.LetztesFF == 0 && befund_.SchwanzLeer;
  return zaehler_.Ende();
}

template <class Ch>
void TStrom::Bereich(std::basic_string_view<Ch> text, std::uint64_t anfang) {
  bool utf8Breiten = false;
  if constexpr (sizeof(Ch) == 1) {
    if (merkmale_.art == TArt::Utf8) {
      const texte::TUtf8Pruefung pruefung = texte::PruefeUtf8(text);
      if (!pruefung.gueltig) throw plattform::EEncodingError(u"Ungültige Zeichenfolge in der Datei");
      merkmale_.nurAscii = merkmale_.nurAscii && pruefung.nurAscii;
      merkmale_.ansiDarstellbar = merkmale_.ansiDarstellbar && pruefung.ansiDarstellbar;
      utf8Breiten = !pruefung.nurAscii;
    }
  } else {
    if (!texte::PaareVollstaendig(text)) throw plattform::EEncodingError(u"Ungültige Zeichenfolge in der Datei");
    merkmale_.ansiDarstellbar = merkmale_.ansiDarstellbar && plattform::AnsiDarstellbar(text);
  }
  const auto breite = [&](std::size_t von, std::size_t bis) -> std::int64_t {
    if constexpr (sizeof(Ch) == 1) {
      if (utf8Breiten) return static_cast<std::int64_t>(texte::Utf16Laenge(text.substr(von, bis - von)));
    }
    return static_cast<std::int64_t>(bis - von);
  };
  const std::size_t letztes = text.rfind(Ch('\f'));
  if (letztes != std::basic_string_view<Ch>::npos) befund_.LetztesFF = static_cast<std::int64_t>(anfang + letztes);
  // The form feeds are looked for in the whole stretch at once; a line without one costs no
  // search of its own. Only the first form feed of a line divides pages.
  std::size_t ff = text.find(Ch('\f'));
  const bool nurCrLf = FuerJedeZeileIn(text, zeilenenden_, [&](std::size_t von, std::size_t bis) {
    if (ff >= bis) {
      zaehler_.Zeile(breite(von, bis), false, 0);
      return;
    }
    zaehler_.Zeile(breite(von, ff), true, breite(ff + 1, bis));
    ff = text.find(Ch('\f'), bis);
  });
  befund_.NurCrLf = befund_.NurCrLf && nurCrLf;
}

bool TEingabestrom::Oeffne(std::u16string_view Name) {
  if (!datei_.Oeffne(Name)) return false;
  stand_ = datei_.Stand();
  if (datei_.Groesse() < 0) return false;
  quelle_ = std::make_unique<texte::TDateiquelle>(datei_);
  strom_ = std::make_unique<TStrom>(*quelle_, static_cast<std::uint64_t>(stand_.Groesse));
  return true;
}

}  // namespace brldoppel
