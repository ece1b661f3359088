// SPDX-License-Identifier: MIT
#pragma once
// The page format of a text: how many lines its longest page has and how wide its widest line
// is, counted line by line.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "text/zeichen.h"

namespace texte {

/// The page format: the page length in lines and the widest line in 16-bit characters; -1
/// where nothing was counted.
struct TFormat {
  std::int64_t Zeilen = -1;
  std::int64_t Breite = -1;
};

/// The counting model of the format, fed one line at a time: a line that holds a form feed
/// counts for the page it ends and for the next; only its first form feed divides pages.
class TFormatZaehler {
 public:
  /// One line: its width before the first form feed (the whole line without one), whether it
  /// holds one, and its width after it.
  void Zeile(std::int64_t Vor, bool HatFF, std::int64_t Nach) {
    ++zeilen_;
    format_.Breite = std::max(format_.Breite, Vor);
    letzteLeerNachFF_ = false;
    if (!HatFF) return;
    format_.Zeilen = std::max(format_.Zeilen, zeilen_);
    zeilen_ = 1;  // the line also opens the next page
    format_.Breite = std::max(format_.Breite, Nach);
    letzteLeerNachFF_ = Nach == 0;
  }
  /// The format after the last line; a form feed that ends the last line opens no page.
  TFormat Ergebnis() const { return {std::max(format_.Zeilen, letzteLeerNachFF_ ? 0 : zeilen_), format_.Breite}; }

 private:
  std::int64_t zeilen_ = 0;  // of the page that is open
  TFormat format_;
  bool letzteLeerNachFF_ = false;
};

/// The width of a stretch of one line in 16-bit characters: its length, or for UTF-8 the units
/// it stands for, counted with the instructions of M.
template <class M = TBasis, class Ch>
std::int64_t Breite(std::basic_string_view<Ch> Text, bool Utf8) {
  if constexpr (sizeof(Ch) == 1) {
    if (Utf8) return static_cast<std::int64_t>(Utf8Einheiten<M>(Text));
  }
  return static_cast<std::int64_t>(Text.size());
}

/// Feeds the lines of a stretch of text to a counter, split by ZerlegeZeilen with the masks
/// of M. Utf8: the bytes are UTF-8 beyond ASCII, measured in the units they stand for.
template <class M, class Ch>
TZeilenenden ZaehleFormat(std::basic_string_view<Ch> Text, bool Utf8, TFormatZaehler& Zaehler) {
  // A copy of its own, which the compiler may keep in registers.
  TFormatZaehler zaehler = Zaehler;
  const auto breite = [Text, Utf8](std::size_t von, std::size_t bis) { return Breite<M>(Text.substr(von, bis - von), Utf8); };
  const TZeilenenden enden = ZerlegeZeilen<M>(Text, [&](std::size_t von, std::size_t bis, std::size_t ff) {
    if (ff == kKeine) {
      zaehler.Zeile(breite(von, bis), false, 0);
    } else {
      zaehler.Zeile(breite(von, ff), true, breite(ff + 1, bis));
    }
  });
  Zaehler = zaehler;
  return enden;
}

}  // namespace texte
