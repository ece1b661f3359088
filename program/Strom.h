// SPDX-License-Identifier: MIT
#pragma once
// The doubling engine: a text read from a source by position, in two passes. The first checks
// its encoding and counts its page format block by block; the second takes its pages one at a
// time and writes each one doubled, holding no more than a block, or one page where a page is
// longer. ARCHITECTURE.md describes both passes.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "program/DateiSenke.h"
#include "program/Kopien.h"
#include "text/kern.h"
#include "text/quelle.h"
#include "text/stringlist.h"
#include "text/zeichen.h"

namespace brldoppel {

using texte::TFormat;

/// What the first pass found, and what the second pass needs.
struct TBefund {
  TFormat Format;
  bool NurCrLf = true;  // every line end is CR LF
  /// Pages are taken from the text before this position (in characters). The pages are the
  /// stretches between form feeds; the last one is doubled only when it is not empty. The
  /// text ends at the last form feed when nothing but one line end follows it, so that such a
  /// form feed opens no further page and an empty page before it is not doubled.
  std::uint64_t Textende = 0;
  /// The text gives no page to double: it is a form feed and at most a line end.
  bool KeineSeite() const { return Textende == 0; }
};

/// Takes the pages off a text one at a time, as the first pass has bounded them: the stretches
/// between form feeds before Textende, the last one only where it is not empty. A page that
/// fits in a block of the window comes whole; a longer one in pieces, as often as it is needed,
/// so that the window never holds more than a block.
template <class Ch>
class TSeitenleser {
 public:
  using Sicht = std::basic_string_view<Ch>;
  TSeitenleser(texte::TFenster<Ch>& Fenster, std::uint64_t Textende, const texte::TKern& Kern)
      : fenster_(Fenster), kern_(Kern), ende_(Textende) {}

  /// The next page: where it starts; where it fits in the window, Ganz and its text without its
  /// form feed, and its LFs; else not Ganz, for Stueck. False when no page is left.
  struct TSeite {
    std::uint64_t Anfang = 0;
    bool Ganz = true;
    Sicht Text;
    std::uint64_t Lfs = 0;
  };
  bool HoleSeite(TSeite& Seite) {
    // Most pages end in what the window holds already, and a short one in the 64 characters
    // that the search for the page before looked at last.
    const texte::TFormularvorschub ff = kern_.SucheFormularvorschub(geladen_, vorrat_);
    if (ff.position == texte::kKeine) [[unlikely]] return HoleSeiteAmFensterende(Seite, ff.lfs);
    Nimm(Seite, ff.position, ff.lfs);
    return true;
  }

  /// A piece of a page that is not Ganz, from Position on: it ends with the page (Letztes) or
  /// where the next piece may begin (texte::Stueckende).
  struct TStueck {
    Sicht Text;
    std::uint64_t Lfs = 0;
    bool Letztes = false;
  };
  TStueck Stueck(std::uint64_t Position) {
    const Sicht v = BisZumTextende(Position, fenster_.BlockAb(Position));
    texte::TVorrat keiner;
    const texte::TFormularvorschub ff = kern_.SucheFormularvorschub(v, keiner);
    if (const std::size_t ende = Seitenende(Position, v, ff); ende != texte::kKeine) {
      naechste_ = Position + ende + 1;
      return {v.substr(0, ende), ff.lfs, true};
    }
    // What is cut off holds no LF. Without knowing whether the text is UTF-8, any byte that may
    // start a longer sequence is left for the next piece: harmless for other bytes.
    return {v.substr(0, texte::Stueckende(v, true)), ff.lfs, false};
  }
  /// The page taken in pieces is done: the next one follows it, in the window that holds the
  /// page's last piece, or where that ends.
  void LangeSeiteFertig() {
    position_ = naechste_;
    geladen_ = position_ <= ende_ ? BisZumTextende(position_, fenster_.GeladenAb(position_)) : Sicht();
    vorrat_ = {};
  }

 private:
  // The page's form feed is not in what the window holds (geladen_, which held lfs LFs): the
  // page ends at Textende, or no page is left, or it runs past the window. Such a page is
  // looked for again in a block loaded from its start, so that a block is loaded once, not
  // once a page.
  bool HoleSeiteAmFensterende(TSeite& Seite, std::uint64_t lfs) {
    if (position_ > ende_) return false;
    if (position_ + geladen_.size() < ende_) {
      geladen_ = BisZumTextende(position_, fenster_.BlockAb(position_));
      const texte::TFormularvorschub ff = kern_.SucheFormularvorschub(geladen_, vorrat_);
      if (ff.position != texte::kKeine) {
        Nimm(Seite, ff.position, ff.lfs);
        return true;
      }
      if (position_ + geladen_.size() < ende_) {
        Seite.Anfang = position_;
        Seite.Ganz = false;  // longer than a block
        return true;
      }
      lfs = ff.lfs;
    }
    // The page at Textende, which has no form feed, only where it is not empty.
    const bool leer = geladen_.empty();
    Seite = {position_, true, geladen_, lfs};
    position_ = ende_ + 1;
    geladen_ = {};
    return !leer;
  }
  // The page of geladen_'s first `ende` characters, which end at its form feed.
  void Nimm(TSeite& Seite, std::size_t ende, std::uint64_t lfs) {
    Seite = {position_, true, geladen_.substr(0, ende), lfs};
    position_ += ende + 1;
    geladen_.remove_prefix(ende + 1);
  }
  // v, cut where the pages end.
  Sicht BisZumTextende(std::uint64_t position, Sicht v) const {
    return v.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(v.size(), ende_ - position)));
  }
  // Where the page ends in v, the text from position on: at its form feed, or at Textende as if
  // one stood there; kKeine where v ends before it.
  std::size_t Seitenende(std::uint64_t position, Sicht v, texte::TFormularvorschub ff) const {
    if (ff.position != texte::kKeine) return ff.position;
    return position + v.size() >= ende_ ? v.size() : texte::kKeine;
  }

  texte::TFenster<Ch>& fenster_;
  const texte::TKern& kern_;
  std::uint64_t ende_;
  // Where the next page starts; past ende_ when none is left.
  std::uint64_t position_ = 0;
  // What the window holds from position_ on, up to Textende, and what the last search for a
  // form feed kept of its first characters (texte::TVorrat).
  Sicht geladen_;
  texte::TVorrat vorrat_;
  std::uint64_t naechste_ = 0;  // where the page after the one taken in pieces starts
};

/// A text read from a source by position.
class TStrom {
 public:
  /// A file's bytes: the byte-order mark names the encoding, without one the ANSI code page.
  /// Block: the bytes read at a time.
  TStrom(texte::TQuelle& Quelle, std::uint64_t Groesse, std::size_t Block = kBlock);
  /// A text whose encoding is known and which starts without a mark, such as the UTF-16 that
  /// a line list holds.
  TStrom(texte::TQuelle& Quelle, std::uint64_t Groesse, texte::TMarke Kodierung, std::size_t Block = kBlock);

  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  /// True when a file can be read in two passes: any byte-order mark, or an ANSI code page of
  /// one byte per character.
  static bool Lesbar();

  /// The first pass: checks the encoding that the byte-order mark names and counts the page
  /// format. Raises EEncodingError where loading a line list fails too, EInOutError when the
  /// source cannot be read (with the system's code) or ends before its measured length (a
  /// changed file).
  void Pruefe();
  const TBefund& Befund() const { return befund_; }

  /// The second pass: writes the doubled pages into Ziel, each padded to MaxZeilen lines with
  /// Leerzeilen blank lines between the copies (none for 0 or less): in the ANSI code page
  /// where it holds every character, else as UTF-8 after a byte-order mark. The final CR LF
  /// only with MitLetztemZeilenende.
  template <class Ziel>
  void Verdopple(Ziel& Datei, std::int32_t MaxZeilen, std::int32_t Leerzeilen, bool MitLetztemZeilenende) {
    TDateiSenke<Ziel> senke(Datei, Ausgabekodierung(&textart_), kern_);
    const std::uint64_t seiten = textart_.breit() ? VerdoppleAls<char16_t>(senke, MaxZeilen, Leerzeilen)
                                                   : VerdoppleAls<char>(senke, MaxZeilen, Leerzeilen);
    // Without a page there is no line either, and so no line end.
    if (MitLetztemZeilenende && seiten > 0) senke.Zeilenenden(1);
    senke.Leere();
  }

  /// Calls f(seite) for every page the second pass takes, in order, a page taken in pieces
  /// put together; for the tests.
  template <class F>
  void FuerJedeSeite(F&& f) {
    if (textart_.breit()) {
      JedeSeite<char16_t>(f);
    } else {
      JedeSeite<char>(f);
    }
  }

 private:
  // The passes over text of bytes (char) or of 16-bit units (char16_t).
  template <class Ch>
  TFormat PruefeAls();
  template <class Ch>
  bool PruefeKodierung(std::basic_string_view<Ch> text, std::uint64_t anfang);
  std::u16string ByteNummer(std::uint64_t zeichen, std::uint64_t breite) const;
  template <class Ch>
  void Bereich(std::basic_string_view<Ch> text, std::uint64_t anfang);
  // Gives the number of pages doubled.
  template <class Ch, class Senke>
  std::uint64_t VerdoppleAls(Senke& senke, std::int32_t maxZeilen, std::int32_t leerzeilen);
  template <class Ch, class F>
  void JedeSeite(F& f);
  template <class Ch>
  texte::TFenster<Ch> Fenster(std::function<void()> vorDemLaden = {});

  texte::TQuelle& quelle_;
  // Every scan of both passes runs on this one kernel.
  const texte::TKern& kern_ = texte::Kern();
  std::uint64_t groesse_;
  std::size_t block_;
  std::optional<texte::TMarke> vorgabe_;
  std::uint64_t beginn_ = 0;  // bytes of the byte-order mark
  bool bigEndian_ = false;
  // The encoding and what the text holds, kept as a loaded line list keeps them, so that the
  // output's encoding is chosen from them as from a line list's; its buffers stay empty.
  texte::TTextpuffer textart_;
  TBefund befund_;
  std::optional<std::uint64_t> letztesFF_;  // of the first pass
  texte::TFormatZaehler zaehler_;
};

template <class Ch>
texte::TFenster<Ch> TStrom::Fenster(std::function<void()> vorDemLaden) {
  return texte::TFenster<Ch>(quelle_, beginn_, (groesse_ - beginn_) / sizeof(Ch), bigEndian_, block_,
                             std::move(vorDemLaden));
}

template <class Ch, class F>
void TStrom::JedeSeite(F& f) {
  auto fenster = Fenster<Ch>();
  TSeitenleser<Ch> leser(fenster, befund_.Textende, kern_);
  typename TSeitenleser<Ch>::TSeite seite;
  while (leser.HoleSeite(seite)) {
    if (seite.Ganz) {
      f(seite.Text);
      continue;
    }
    std::basic_string<Ch> ganz;
    for (std::uint64_t position = seite.Anfang;;) {
      const auto stueck = leser.Stueck(position);
      ganz += stueck.Text;
      position += stueck.Text.size();
      if (stueck.Letztes) break;
    }
    leser.LangeSeiteFertig();
    f(std::basic_string_view<Ch>(ganz));
  }
}

template <class Ch, class Senke>
std::uint64_t TStrom::VerdoppleAls(Senke& senke, std::int32_t maxZeilen, std::int32_t leerzeilen) {
  const auto zeilenZahl = static_cast<std::uint64_t>(std::max<std::int32_t>(maxZeilen, 1));
  const auto leer = static_cast<std::uint64_t>(std::max<std::int32_t>(leerzeilen, 0));
  // The pieces handed to the sink point into the window: they go out before it loads again,
  // and before it goes.
  auto fenster = Fenster<Ch>([&senke] { senke.Leere(); });
  TSeitenleser<Ch> leser(fenster, befund_.Textende, kern_);
  const bool nurCrLf = befund_.NurCrLf;
  std::uint64_t seiten = 0;
  typename TSeitenleser<Ch>::TSeite seite;
  while (leser.HoleSeite(seite)) {
    ++seiten;
    if (seite.Ganz) {
      SchreibeSeiteDoppelt(seite.Text, seite.Lfs, nurCrLf, zeilenZahl, leer, senke);
      continue;
    }
    // A page longer than a block comes in pieces, and is read again for its second copy.
    SchreibeDoppelt(
        [&] {
          TStueckweiseZeilen<Ch, Senke> zeilen(senke, nurCrLf);
          for (std::uint64_t position = seite.Anfang;;) {
            const auto stueck = leser.Stueck(position);
            zeilen.Stueck(stueck.Text, stueck.Lfs);
            position += stueck.Text.size();
            if (stueck.Letztes) return zeilen.Zeilen();
          }
        },
        zeilenZahl, leer, senke);
    leser.LangeSeiteFertig();
  }
  senke.Leere();  // before the window goes
  return seiten;
}

}  // namespace brldoppel
