// SPDX-License-Identifier: MIT
#pragma once
// The input file read in two passes instead of held: the load checks its encoding and counts
// its page format block by block; the save then doubles its pages straight from it, holding
// no more than a block, or one page where a page is longer.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "program/Kopien.h"
#include "program/Seiten.h"
#include "text/quelle.h"

namespace brldoppel {

/// What the first pass found, and what the second pass needs.
struct TBefund {
  TFormat Format;
  bool NurCrLf = true;        // every line end is CR LF
  bool KeineSeite = false;    // the text is a form feed and at most a line end: no page to double
  std::int64_t LetztesFF = -1;  // position of the last form feed, -1 without one
  bool SchwanzLeer = false;   // after the last form feed at most one line end follows
};

/// A text read from a source by position.
class TStrom {
 public:
  /// Block: the bytes read at a time.
  TStrom(texte::TQuelle& Quelle, std::uint64_t Groesse, std::size_t Block = std::size_t{1} << 20);

  /// True when the text can be read in two passes: any byte-order mark, or an ANSI code page
  /// of one byte per character.
  static bool Lesbar();

  /// The first pass: checks the encoding that the byte-order mark names and counts the page
  /// format. Raises EEncodingError where loading a line list fails too, EInOutError when the
  /// source cannot be read.
  void Pruefe();
  const TBefund& Befund() const { return befund_; }

  /// The second pass: writes the doubled pages into Ziel, each padded to MaxZeilen lines with
  /// Leerzeilen blank lines between the copies (none for 0 or less), in the encoding the output
  /// line list would use; the final CR LF only with MitLetztemZeilenende.
  template <class Ziel>
  void Verdopple(Ziel& Ziel_, std::int32_t MaxZeilen, std::int32_t Leerzeilen, bool MitLetztemZeilenende) {
    TDateiSenke<Ziel> senke(Ziel_, Ausgabekodierung(&merkmale_));
    const std::uint64_t seiten = merkmale_.breit() ? Durchgang2<char16_t>(senke, MaxZeilen, Leerzeilen)
                                                   : Durchgang2<char>(senke, MaxZeilen, Leerzeilen);
    // As in the output line list, the text of no page is empty: no line end either.
    if (MitLetztemZeilenende && seiten > 0) senke.Zeilenenden(1);
    senke.Leere();
  }

 private:
  template <class Ch>
  TFormat Durchgang1();
  template <class Ch>
  void Bereich(std::basic_string_view<Ch> text, std::uint64_t anfang);
  // Gives the number of pages doubled.
  template <class Ch, class Senke>
  std::uint64_t Durchgang2(Senke& senke, std::int32_t maxZeilen, std::int32_t leerzeilen);
  template <class Ch>
  texte::TFenster<Ch> Fenster(std::function<void()> vorDemLaden = {});

  texte::TQuelle& quelle_;
  std::uint64_t groesse_;
  std::size_t block_;
  std::uint64_t beginn_ = 0;  // bytes of the byte-order mark
  bool bigEndian_ = false;
  texte::TTextpuffer merkmale_;  // the encoding and what the text holds; no text
  TBefund befund_;
  std::vector<std::size_t> zeilenenden_;  // of one stretch of the first pass, reused
  TFormatZaehler zaehler_;
};

/// An input file for the two passes: open, measured, and checked for change at the end.
class TEingabestrom {
 public:
  /// Opens Name; false when it is not an ordinary file (it is then loaded as a whole).
  bool Oeffne(std::u16string_view Name);
  TStrom& Strom() { return *strom_; }
  /// True when the file still has the size and time it had when it was opened.
  bool Unveraendert() const { return datei_.Stand() == stand_; }

 private:
  plattform::TEingabedatei datei_;
  plattform::TEingabedatei::TStand stand_;
  std::unique_ptr<texte::TDateiquelle> quelle_;
  std::unique_ptr<TStrom> strom_;
};

template <class Ch>
texte::TFenster<Ch> TStrom::Fenster(std::function<void()> vorDemLaden) {
  return texte::TFenster<Ch>(quelle_, beginn_, (groesse_ - beginn_) / sizeof(Ch), bigEndian_, block_,
                             std::move(vorDemLaden));
}

template <class Ch, class Senke>
std::uint64_t TStrom::Durchgang2(Senke& senke, std::int32_t maxZeilen, std::int32_t leerzeilen) {
  // The pieces handed to the sink point into the window: they go out before it loads again.
  auto fenster = Fenster<Ch>([&senke] { senke.Leere(); });
  const auto zeilenZahl = static_cast<std::uint64_t>(std::max<std::int32_t>(maxZeilen, 1));
  const auto leer = static_cast<std::uint64_t>(std::max<std::int32_t>(leerzeilen, 0));
  std::uint64_t seiten = 0;
  const auto verdopple = [&](std::basic_string_view<Ch> seite) {
    ++seiten;
    const std::uint64_t zeilen = ZaehleZeilen(seite, befund_.NurCrLf);
    SchreibeKopie(seite, zeilen, befund_.NurCrLf, zeilenZahl, Ende::Zeile, senke);
    senke.Zeilenenden(leer);
    SchreibeKopie(seite, zeilen, befund_.NurCrLf, zeilenZahl, Ende::Seite, senke);
  };
  std::uint64_t position = 0;
  for (;;) {
    auto v = fenster.Ab(position);
    std::size_t ff = v.find(Ch('\f'));
    while (ff == std::basic_string_view<Ch>::npos && !fenster.BisZumEnde()) {
      v = fenster.Mehr(position);
      ff = v.find(Ch('\f'));
    }
    if (ff == std::basic_string_view<Ch>::npos) {
      // The text after the last form feed is a page unless it is at most a line end.
      if (befund_.LetztesFF >= 0 ? !befund_.SchwanzLeer : !v.empty()) verdopple(v);
      senke.Leere();  // before the window goes
      return seiten;
    }
    const auto seite = v.substr(0, ff);
    const bool letztes = static_cast<std::int64_t>(position + ff) == befund_.LetztesFF;
    // An empty page is doubled too, unless it is the last one.
    if (!letztes || !seite.empty() || !befund_.SchwanzLeer) verdopple(seite);
    position += ff + 1;
  }
}

}  // namespace brldoppel
