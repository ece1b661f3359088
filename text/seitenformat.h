// SPDX-License-Identifier: MIT
#pragma once
// The page format of a text: how many lines its longest page has and how wide its widest line
// is, counted line by line.

#include <algorithm>
#include <cstddef>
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

/// The counting model of the format, fed one line at a time, or a long line in parts: a line
/// that holds a form feed counts for the page it ends and for the next; only its first form
/// feed divides pages.
class TFormatZaehler {
 public:
  /// A part of a line that goes on: its width before its first form feed (all of it without
  /// one), whether it holds one, and its width after it.
  void Teil(std::int64_t Vor, bool HatFF, std::int64_t Nach) {
    if (teilFF_) {
      teilNach_ += Vor + (HatFF ? 1 + Nach : 0);  // a form feed is one character wide
    } else {
      teilVor_ += Vor;
      teilFF_ = HatFF;
      teilNach_ = Nach;
    }
    teile_ = true;
  }
  /// The end of a line, as a part of it: its last part, or all of it.
  void Zeile(std::int64_t Vor, bool HatFF, std::int64_t Nach) {
    if (teile_) [[unlikely]] {
      Teil(Vor, HatFF, Nach);
      Vor = teilVor_, HatFF = teilFF_, Nach = teilNach_;
      teilVor_ = teilNach_ = 0;
      teilFF_ = teile_ = false;
    }
    ++zeilen_;
    format_.Breite = std::max(format_.Breite, Vor);
    letzteLeerNachFF_ = false;
    if (!HatFF) return;
    format_.Zeilen = std::max(format_.Zeilen, zeilen_);
    zeilen_ = 1;  // the line also opens the next page
    format_.Breite = std::max(format_.Breite, Nach);
    letzteLeerNachFF_ = Nach == 0;
  }
  /// Whether a whole line of this many characters, or of this many UTF-8 bytes, which stand for
  /// no more units than that, leaves the format as it is: it is no wider than the widest line
  /// so far, so its exact width need not be counted.
  bool BreiteBleibt(std::size_t Laenge) const {
    return !teile_ && static_cast<std::int64_t>(Laenge) <= format_.Breite;
  }
  /// Whether no part of a line is open (Teil), so that the next line is whole.
  bool OhneTeile() const { return !teile_; }
  /// The width of the widest line so far; -1 before the first.
  std::int64_t Breiteste() const { return format_.Breite; }
  /// Anzahl whole lines without a form feed, where no part is open, the widest of them Breite
  /// wide: what Zeile(its width, false, 0) does for each of them.
  void Zeilen(std::uint64_t Anzahl, std::int64_t Breite) {
    if (Anzahl == 0) return;
    zeilen_ += static_cast<std::int64_t>(Anzahl);
    format_.Breite = std::max(format_.Breite, Breite);
    letzteLeerNachFF_ = false;
  }
  /// The format after the last line, which ends with the text; a form feed that ends the last
  /// line opens no page.
  TFormat Ergebnis() const {
    TFormatZaehler z = *this;
    if (z.teile_) z.Zeile(0, false, 0);
    return {std::max(z.format_.Zeilen, z.letzteLeerNachFF_ ? 0 : z.zeilen_), z.format_.Breite};
  }

 private:
  std::int64_t zeilen_ = 0;  // of the page that is open
  TFormat format_;
  bool letzteLeerNachFF_ = false;
  // The parts so far of a line that goes on (teile_), as one.
  bool teile_ = false;
  bool teilFF_ = false;
  std::int64_t teilVor_ = 0;
  std::int64_t teilNach_ = 0;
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

/// Feeds the lines of a stretch of text to a counter, split as ZerlegeZeilen splits them with
/// the masks of M; a last line without a line end as a part (Teil), which the next stretch goes
/// on with. Utf8: the bytes are UTF-8 beyond ASCII, measured in the units they stand for.
template <class M, class Ch>
TZeilenenden ZaehleFormat(std::basic_string_view<Ch> Text, bool Utf8, TFormatZaehler& Zaehler) {
  // A copy of its own, which the compiler may keep in registers.
  TFormatZaehler zaehler = Zaehler;
  // The width of a stretch of a line. The units of UTF-8 are counted only where a whole line
  // is longer in bytes than the widest line so far: a shorter one cannot widen the format,
  // and its bytes stand for its width, which keeps a width of 0 as 0.
  const auto breite = [&zaehler, Text, Utf8](std::size_t von, std::size_t bis, bool ganz) {
    if (Utf8 && ganz && zaehler.BreiteBleibt(bis - von)) return static_cast<std::int64_t>(bis - von);
    return Breite<M>(Text.substr(von, bis - von), Utf8);
  };
  // A line's width before its first form feed (all of it without one), and after it.
  const auto vor = [&](std::size_t von, std::size_t bis, std::size_t ff, bool ganz) {
    return breite(von, ff == kKeine ? bis : ff, ganz);
  };
  const auto nach = [&](std::size_t bis, std::size_t ff, bool ganz) { return ff == kKeine ? 0 : breite(ff + 1, bis, ganz); };
  const auto zeile = [&](std::size_t von, std::size_t bis, std::size_t ff) {
    zaehler.Zeile(vor(von, bis, ff, true), ff != kKeine, nach(bis, ff, true));
  };
  // The lines that a block without a form feed ends, where the open line holds none and is
  // whole (most blocks): they only lengthen the page, and each one's width is the distance of
  // its end from the end before, its units counted by the rule above against the widest line
  // so far, this block's included. Their gain: "zeilen-ohne-ff" in bench/README.md.
  const auto ohneFF = [&](std::size_t i, const TZeilenmasken& masken, std::size_t anfang) {
    std::int64_t breitest = zaehler.Breiteste();
    for (std::uint64_t enden = masken.enden; enden != 0; enden &= enden - 1) {
      const auto bit = static_cast<unsigned>(__builtin_ctzll(enden));
      const std::size_t ende = i + bit;
      if (static_cast<std::int64_t>(ende - anfang) > breitest) {
        breitest = std::max(breitest, Breite<M>(Text.substr(anfang, ende - anfang), Utf8));
      }
      anfang = ende + 1 + ((masken.crLf >> bit) & 1u);
    }
    zaehler.Zeilen(M::Bits(masken.enden), breitest);
    return anfang;
  };
  TOffeneZeile offen;
  const TZeilenenden enden = Zeilenmasken<M>(Text, [&](std::size_t i, const TZeilenmasken& masken) {
    if (masken.ff == 0 && offen.ersterFF == kKeine && zaehler.OhneTeile()) {
      offen.anfang = ohneFF(i, masken, offen.anfang);
    } else {
      offen.Block(i, masken, zeile);
    }
  });
  if (offen.anfang < Text.size()) {
    const std::size_t bis = Text.size(), ff = offen.ersterFF;
    zaehler.Teil(vor(offen.anfang, bis, ff, false), ff != kKeine, nach(bis, ff, false));
  }
  Zaehler = zaehler;
  return enden;
}

}  // namespace texte
