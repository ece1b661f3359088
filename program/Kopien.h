// SPDX-License-Identifier: MIT
#pragma once
// A page written twice into a sink (DateiSenke.h): each copy is the page's lines padded to the
// page length, the second one ending with a form feed. A page comes whole, or in pieces where
// it is longer than a block.

#include <cstdint>
#include <string_view>

#include "text/zeichen.h"

namespace brldoppel {

// The line ends that close a copy of a page of n lines: the line end of its last line, where it
// has one, and one for each line it lacks up to maxZeilen (at least 1, so that a copy always
// ends with a line end).
inline std::uint64_t Schlussenden(std::uint64_t n, std::uint64_t maxZeilen) {
  return (n > 0 ? 1 : 0) + (maxZeilen > n ? maxZeilen - n : 0);
}

// Writes a page twice. Zeilen() writes the page's lines with a CR LF between each two, none
// after the last, and gives how many there are. Each copy then ends with its Schlussenden;
// `leer` blank lines follow the first copy, and a form feed takes the place of the second
// copy's last line end. The second copy's lines are the first copy's bytes again where the
// sink still holds them.
template <class Senke, class Zeilen>
void SchreibeDoppelt(Zeilen&& zeilen, std::uint64_t maxZeilen, std::uint64_t leer, Senke& senke) {
  const auto von = senke.Marke();
  const std::uint64_t n = zeilen();
  const auto bis = senke.Marke();
  const std::uint64_t enden = Schlussenden(n, maxZeilen);
  senke.Zeilenenden(enden + leer);
  if (n > 0 && !senke.Wiederhole(von, bis)) zeilen();
  senke.Zeilenenden(enden - 1);
  senke.Formularvorschub();
}

// The lines of a whole page, for SchreibeDoppelt, each written by itself.
template <class Ch, class Senke>
std::uint64_t SchreibeZeilen(std::basic_string_view<Ch> seite, Senke& senke) {
  std::uint64_t zeilen = 0;
  texte::FuerJedeZeile(seite, [&](std::basic_string_view<Ch> zeile) {
    if (zeilen++ > 0) senke.Zeilenenden(1);
    senke.Text(zeile);
  });
  return zeilen;
}

// A whole page that holds lfs LFs, written twice by SchreibeDoppelt.
template <class Ch, class Senke>
inline void SchreibeSeiteDoppelt(std::basic_string_view<Ch> seite, std::uint64_t lfs, bool nurCrLf,
                                 std::uint64_t maxZeilen, std::uint64_t leer, Senke& senke) {
  if (!nurCrLf) {
    SchreibeDoppelt([seite, &senke] { return SchreibeZeilen(seite, senke); }, maxZeilen, leer, senke);
    return;
  }
  // The page's own CR LF already stand between its lines: it is copied as one block, without
  // the end of its last line, and its lines are its LFs ("seite-als-block" in bench/README.md).
  // A short page of bytes the sink takes in one step where it can.
  const bool zeilenende = !seite.empty() && seite.back() == Ch('\n');
  const std::basic_string_view<Ch> block(seite.data(), seite.size() - (zeilenende ? 2 : 0));
  const std::uint64_t n = seite.empty() ? 0 : lfs + (zeilenende ? 0 : 1);
  if constexpr (sizeof(Ch) == 1) {
    const std::uint64_t enden = Schlussenden(n, maxZeilen);
    if (senke.Doppelt(block, enden + leer, enden - 1)) return;
  }
  SchreibeDoppelt([block, n, &senke] { senke.Text(block); return n; }, maxZeilen, leer, senke);
}

// The lines of a page that comes in pieces, for SchreibeDoppelt, written as those of a whole
// page are. A piece ends after a line end or inside a line, never between CR and LF. Each line
// end is written only when the next line begins, since only the page's end tells whether it
// was the last one.
template <class Ch, class Senke>
class TStueckweiseZeilen {
 public:
  TStueckweiseZeilen(Senke& senke, bool nurCrLf) : senke_(senke), nurCrLf_(nurCrLf) {}

  /// One piece, holding lfs LFs.
  void Stueck(std::basic_string_view<Ch> text, std::uint64_t lfs) {
    if (text.empty()) return;
    const bool offenAmEnde = text.back() != Ch('\n') && text.back() != Ch('\r');
    if (nurCrLf_) {
      Zeilenanfang();
      senke_.Text(offenAmEnde ? text : text.substr(0, text.size() - 2));
      enden_ += lfs;
      offen_ = offenAmEnde;
      return;
    }
    const Ch* ende = text.data() + text.size();
    texte::FuerJedeZeile(text, [&](std::basic_string_view<Ch> zeile) {
      Zeilenanfang();
      senke_.Text(zeile);
      offen_ = offenAmEnde && zeile.data() + zeile.size() == ende;
      if (!offen_) ++enden_;
    });
  }
  /// The page's lines: each line end ends one, and a last line without one is one more.
  std::uint64_t Zeilen() const { return enden_ + (offen_ ? 1 : 0); }

 private:
  // Text follows: the line end before it, unless it goes on with a line a piece ended inside.
  void Zeilenanfang() {
    if (enden_ > 0 && !offen_) senke_.Zeilenenden(1);
  }

  Senke& senke_;
  bool nurCrLf_;
  std::uint64_t enden_ = 0;  // line ends of the page so far
  bool offen_ = false;       // the last piece ended inside a line
};

}  // namespace brldoppel
