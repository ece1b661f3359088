// SPDX-License-Identifier: MIT
#pragma once
// One copy of a page: its lines, padded to the page length, written into a sink (DateiSenke.h)
// whole or as it comes in pieces.

#include <cstdint>
#include <string_view>

#include "text/zeichen.h"

namespace brldoppel {

// How the last line of a copy ends: the first copy like any line, the second with a form feed.
enum class TEnde { Zeile, Seite };

// The lines of a page that holds lfs LFs.
template <class Ch>
inline std::uint64_t ZaehleZeilen(std::basic_string_view<Ch> seite, bool nurCrLf, std::uint64_t lfs) {
  if (seite.empty()) return 0;
  if (nurCrLf) return lfs + (seite.back() != Ch('\n') ? 1 : 0);
  std::uint64_t zeilen = 0;
  texte::FuerJedeZeile(seite, [&zeilen](auto) { ++zeilen; });
  return zeilen;
}

// Writes the lines of a page, each but the last followed by CR LF.
template <class Ch, class Senke>
void SchreibeZeilen(std::basic_string_view<Ch> seite, bool nurCrLf, Senke& senke) {
  if (nurCrLf) {
    // The page's own CR LF already separate its lines: it is copied as one block
    // ("seite-als-block" in bench/README.md).
    if (!seite.empty() && seite.back() == Ch('\n')) seite.remove_suffix(2);
    senke.Text(seite);
    return;
  }
  bool erste = true;
  texte::FuerJedeZeile(seite, [&](std::basic_string_view<Ch> zeile) {
    if (!erste) senke.Zeilenenden(1);
    erste = false;
    senke.Text(zeile);
  });
}

// Writes a page of lfs LFs twice: each copy is its lines, the end of the last one (where there
// is one) and the empty lines up to maxZeilen; `leer` blank lines stand between the copies,
// and a form feed takes the place of the second copy's last line end.
template <class Ch, class Senke>
void SchreibeDoppelt(std::basic_string_view<Ch> seite, std::uint64_t lfs, bool nurCrLf, std::uint64_t maxZeilen,
                     std::uint64_t leer, Senke& senke) {
  const std::uint64_t zeilen = ZaehleZeilen(seite, nurCrLf, lfs);
  const std::uint64_t enden = (zeilen > 0 ? 1 : 0) + (maxZeilen > zeilen ? maxZeilen - zeilen : 0);
  if (zeilen > 0) SchreibeZeilen(seite, nurCrLf, senke);
  senke.Zeilenenden(enden + leer);
  if (zeilen > 0) SchreibeZeilen(seite, nurCrLf, senke);
  senke.Zeilenenden(enden - 1);
  senke.Formularvorschub();
}

// Writes one copy of a page that comes in pieces, as SchreibeDoppelt writes a whole one. A piece
// ends after a line end or inside a line, never between CR and LF; the last one ends the page.
// Zeilen: the page's lines, where the copy ends with a form feed (TEnde::Seite); the first copy
// counts them, and Schluss gives them.
template <class Ch, class Senke>
class TStueckweiseKopie {
 public:
  TStueckweiseKopie(Senke& senke, bool nurCrLf, std::uint64_t maxZeilen, std::uint64_t zeilen, TEnde letztes)
      : senke_(senke), nurCrLf_(nurCrLf), maxZeilen_(maxZeilen), zeilen_(zeilen), letztes_(letztes) {}

  void Stueck(std::basic_string_view<Ch> text, std::uint64_t lfs, bool letztes) {
    if (text.empty()) return;
    offen_ = text.back() != Ch('\n') && text.back() != Ch('\r');
    if (nurCrLf_) {
      gezaehlt_ += lfs;
      // The page's own last CR LF gives way to the form feed when no empty line follows.
      if (letztes && !offen_ && FormularvorschubNach(gezaehlt_)) {
        senke_.Text(text.substr(0, text.size() - 2));
        senke_.Formularvorschub();
      } else {
        senke_.Text(text);
      }
      return;
    }
    const Ch* ende = text.data() + text.size();
    texte::FuerJedeZeile(text, [&](std::basic_string_view<Ch> zeile) {
      senke_.Text(zeile);
      // The line that the piece ends inside goes on in the next one, or ends the page.
      if (offen_ && zeile.data() + zeile.size() == ende) return;
      ++gezaehlt_;
      Zeilenende(FormularvorschubNach(gezaehlt_));
    });
  }
  /// The end of the page's last line where it has none of its own, and the empty lines up to
  /// maxZeilen; gives the page's lines.
  std::uint64_t Schluss() {
    if (offen_) {
      ++gezaehlt_;
      Zeilenende(FormularvorschubNach(gezaehlt_));
    }
    const std::uint64_t auffuellen = maxZeilen_ > gezaehlt_ ? maxZeilen_ - gezaehlt_ : 0;
    if (auffuellen > 0) {
      senke_.Zeilenenden(auffuellen - 1);
      Zeilenende(letztes_ == TEnde::Seite);
    }
    return gezaehlt_;
  }

 private:
  // Whether the form feed ends the copy right after line k of the page.
  bool FormularvorschubNach(std::uint64_t k) const {
    return letztes_ == TEnde::Seite && k == zeilen_ && zeilen_ >= maxZeilen_;
  }
  void Zeilenende(bool formularvorschub) {
    if (formularvorschub) {
      senke_.Formularvorschub();
    } else {
      senke_.Zeilenenden(1);
    }
  }

  Senke& senke_;
  bool nurCrLf_;
  std::uint64_t maxZeilen_;
  std::uint64_t zeilen_;
  TEnde letztes_;
  std::uint64_t gezaehlt_ = 0;
  bool offen_ = false;  // the last piece ended inside a line
};

}  // namespace brldoppel
