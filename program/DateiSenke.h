// SPDX-License-Identifier: MIT
#pragma once
// The sink that hands the output file its bytes, and the encoding it writes them in.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/ansi.h"
#include "text/kern.h"
#include "text/puffer.h"
#include "text/stringlist.h"
#include "text/unicode.h"

namespace brldoppel {

/// How the text goes into the output file. Roh: the bytes as they were read. Ansi, Utf8: UTF-16
/// text encoded so. Utf8NachAnsi: UTF-8 bytes written in the ANSI code page.
enum class TKodierung { Roh, Ansi, Utf8, Utf8NachAnsi };

/// How a text held as Puffer describes it (none: the empty text) goes into the output file:
/// in the ANSI code page where it holds every character, as it was read where that gives the
/// same bytes; otherwise as UTF-8 after a byte-order mark.
inline TKodierung Ausgabekodierung(const texte::TTextpuffer* Puffer) {
  using TArt = texte::TTextpuffer::TArt;
  if (!texte::InAnsiCodepage(Puffer)) return TKodierung::Utf8;
  if (Puffer != nullptr && Puffer->art == TArt::Utf16) return TKodierung::Ansi;
  if (Puffer != nullptr && Puffer->art == TArt::Utf8 && !Puffer->nurAscii) return TKodierung::Utf8NachAnsi;
  return TKodierung::Roh;
}

// Hands the output to the file as pieces, gathered into one write: long stretches of the loaded
// text itself where its bytes go out unchanged, and everything short (line ends, form feeds,
// short lines and pages) and all encoded text written into a buffer of its own, so that a book
// of many small pages costs a few stores a page, not a piece of the write each.
//
// The buffer: [start, offen_) lies in pieces already, [offen_, frei_) is the open run, which
// becomes one piece when a piece of the text comes or the sink writes. Each of these two starts
// a new run (lauf_), so that a TMarke tells whether bytes written since it are still together
// in the buffer.
template <class Ziel>
class TDateiSenke {
 public:
  using Kodierung = TKodierung;

  /// Starts with the byte-order mark where the text goes out as UTF-8. Kern encodes UTF-8.
  TDateiSenke(Ziel& datei, Kodierung kodierung, const texte::TKern& kern = texte::Kern())
      : datei_(datei),
        kodierung_(kodierung),
        kern_(kern),
        jeEinheit_(kodierung == Kodierung::Utf8 ? 3 : plattform::AnsiHoechstensBytes()) {
    puffer_.Groesse(kPuffer + kReserve);
    stuecke_.reserve(kStuecke);
    offen_ = frei_ = puffer_.data();
    if (kodierung_ == Kodierung::Utf8) Kopiere("\xEF\xBB\xBF", 3);
  }
  void Text(std::string_view bytes) {
    if (kodierung_ == Kodierung::Utf8NachAnsi) {
      Kodiere(bytes);
    } else if (bytes.size() < kKurz) {
      Kopiere(bytes.data(), bytes.size());
    } else {
      Verweise(bytes);
    }
  }
  /// Text in UTF-16, encoded.
  void Text(std::u16string_view text) { Kodiere(text); }
  /// n CR LF.
  void Zeilenenden(std::uint64_t n) {
    while (n > 0) {
      const std::size_t jetzt = static_cast<std::size_t>(std::min<std::uint64_t>(n, kJeBlock));
      if (Frei() < 2 * jetzt) Leere();
      frei_ = SetzeZeilenenden(frei_, jetzt);
      n -= jetzt;
    }
  }
  void Formularvorschub() {
    if (Frei() == 0) Leere();
    *frei_++ = '\f';
  }
  /// A short page of bytes written twice in one step, where that is all it takes: the text,
  /// `erste` line ends, the text again, `zweite` line ends and a form feed, as SchreibeDoppelt
  /// (Kopien.h) writes a page, with one look at the room for all of it ("kurze-seite" in
  /// bench/README.md). Only for a text that is copied as it is, and no more line ends at a time
  /// than one block of them; false otherwise, and where the buffer lacks the room, having
  /// written nothing.
  bool Doppelt(std::string_view text, std::uint64_t erste, std::uint64_t zweite) {
    const std::size_t n = text.size();
    if (kodierung_ == Kodierung::Utf8NachAnsi || n >= kKurz || std::max(erste, zweite) > kJeBlock ||
        Frei() < kKurzeSeite) {
      return false;
    }
    // Through a pointer of its own, which the stores of the bytes cannot change, as they could
    // change frei_.
    char* p = frei_;
    KopiereKurz(p, text.data(), n);
    p = SetzeZeilenenden(p + n, static_cast<std::size_t>(erste));
    KopiereKurz(p, frei_, n);  // the first copy's bytes again
    p += n;
    // Where no line end comes before the form feed, as on most empty pages, no block of them
    // is stored for nothing.
    if (zweite > 0) p = SetzeZeilenenden(p, static_cast<std::size_t>(zweite));
    *p++ = '\f';
    frei_ = p;
    return true;
  }
  void Leere() {
    SchliesseLauf();
    if (!stuecke_.empty()) datei_.SchreibeStuecke(stuecke_.data(), stuecke_.size());
    stuecke_.clear();
    offen_ = frei_ = puffer_.data();
    ++lauf_;
  }

  /// A place in what the sink was given, for Wiederhole.
  struct TMarke {
    std::uint64_t lauf;
    const char* stelle;
  };
  TMarke Marke() const { return {lauf_, frei_}; }
  /// Gives again what the sink was given between Von and Bis, where it lies in the buffer still
  /// and there is room for it: a copy instead of the work of making it again, such as encoding
  /// the second copy of a page ("zweite-kopie" in bench/README.md). False otherwise: then the
  /// caller gives it again.
  bool Wiederhole(TMarke Von, TMarke Bis) {
    const auto n = static_cast<std::size_t>(Bis.stelle - Von.stelle);
    if (Von.lauf != lauf_ || Bis.lauf != lauf_ || Frei() < n) return false;
    std::memcpy(frei_, Von.stelle, n);
    frei_ += n;
    return true;
  }

 private:
  static constexpr std::size_t kPuffer = std::size_t{1} << 20;
  static constexpr std::size_t kStuecke = 1024;
  static constexpr std::string_view kZeilenenden =
      "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
      "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
  static constexpr std::size_t kJeBlock = kZeilenenden.size() / 2;  // line ends in one copy
  // Room behind the buffer's kPuffer bytes for a whole kZeilenenden copied at its end.
  static constexpr std::size_t kReserve = kZeilenenden.size();

 public:
  // Shorter stretches of the text are copied: a piece of the write of their own costs the
  // system more than the copy, such as a book's page of 500 bytes or so. Pages of 1.5 KB cost
  // about as much either way in a large book, and more as copies in a book of a few megabytes,
  // which the caches hold ("kurze-stuecke" in bench/README.md).
  static constexpr std::size_t kKurz = 1024;
  // The most that Doppelt writes: the room it asks for, whatever the page.
  static constexpr std::size_t kKurzeSeite = 2 * (kKurz - 1) + 2 * kZeilenenden.size() + 1;

 private:

  std::size_t Frei() const { return static_cast<std::size_t>(puffer_.data() + kPuffer - frei_); }
  void Kopiere(const char* bytes, std::size_t n) {
    if (Frei() < n) Leere();
    KopiereKurz(frei_, bytes, n);
    frei_ += n;
  }
  // n CR LF at ziel, no more than kJeBlock, where the buffer has room for them; gives where
  // they end. All of kZeilenenden is copied, whatever the count: a copy of a fixed size takes a
  // few stores ("zeilenenden-block" in bench/README.md). What goes beyond the count falls into
  // the room behind the buffer (kReserve), or is written over by what comes next.
  static char* SetzeZeilenenden(char* ziel, std::size_t n) {
    std::memcpy(ziel, kZeilenenden.data(), kZeilenenden.size());
    return ziel + 2 * n;
  }
  // n bytes, fewer than kKurz, copied by moves of a fixed size: for the few bytes of a short
  // line or page, a call of memcpy costs more than the copy. Fewer than 4 bytes as the first,
  // the middle and the last; fewer than 16 as two halves of 4 or 8 that overlap where n is not
  // twice the half; more in words of 16, the last one ending where the bytes end. Nothing beyond
  // the n bytes is read or written.
  static void KopiereKurz(char* ziel, const char* quelle, std::size_t n) {
    if (n < 4) {
      if (n > 0) {
        ziel[0] = quelle[0];
        ziel[n / 2] = quelle[n / 2];
        ziel[n - 1] = quelle[n - 1];
      }
    } else if (n < 8) {
      Haelften<4>(ziel, quelle, n);
    } else if (n < 16) {
      Haelften<8>(ziel, quelle, n);
    } else {
      for (std::size_t k = 0; k + 16 < n; k += 16) std::memcpy(ziel + k, quelle + k, 16);
      std::memcpy(ziel + n - 16, quelle + n - 16, 16);
    }
  }
  // n bytes, from h to 2 h of them: the first h and the last h.
  template <std::size_t h>
  static void Haelften(char* ziel, const char* quelle, std::size_t n) {
    std::memcpy(ziel, quelle, h);
    std::memcpy(ziel + n - h, quelle + n - h, h);
  }
  // The open run becomes a piece.
  void SchliesseLauf() {
    if (frei_ == offen_) return;
    stuecke_.emplace_back(offen_, static_cast<std::size_t>(frei_ - offen_));
    offen_ = frei_;
  }
  void Verweise(std::string_view stueck) {
    SchliesseLauf();
    ++lauf_;
    // Pieces that follow each other in memory go out as one.
    if (!stuecke_.empty() && stuecke_.back().data() + stuecke_.back().size() == stueck.data()) {
      stuecke_.back() = std::string_view(stuecke_.back().data(), stuecke_.back().size() + stueck.size());
    } else {
      stuecke_.push_back(stueck);
    }
    // Room for the run that the next piece closes, and for that piece.
    if (stuecke_.size() + 2 > kStuecke) Leere();
  }
  // Encodes text into the buffer, straight from the loaded text: a text longer than the room in
  // it in parts, none ending inside a character.
  template <class Ch>
  void Kodiere(std::basic_string_view<Ch> text) {
    while (jeEinheit_ * text.size() > Frei()) {
      Leere();
      if (jeEinheit_ * text.size() <= Frei()) break;
      const std::size_t n = texte::OhneTeilzeichen(text.substr(0, kPuffer / jeEinheit_), true);
      Schreibe(text.substr(0, n));
      text.remove_prefix(n);
    }
    Schreibe(text);
  }
  // Where the buffer has room for the text.
  void Schreibe(std::u16string_view text) {
    frei_ = kodierung_ == Kodierung::Utf8 ? kern_.SchreibeUtf8(text, frei_) : texte::SchreibeAnsi(text, frei_);
  }
  void Schreibe(std::string_view bytes) { frei_ = texte::SchreibeAnsi(bytes, frei_, kern_); }

  Ziel& datei_;
  Kodierung kodierung_;
  const texte::TKern& kern_;
  // The most bytes that the encoding writes for a unit of the text.
  std::size_t jeEinheit_;
  // From the allocator of large blocks: a large page, whose copies by the system miss in no
  // table of pages ("senke-grossseite" in bench/README.md).
  texte::TBytepuffer puffer_;
  char* offen_;
  char* frei_;
  std::uint64_t lauf_ = 0;
  std::vector<std::string_view> stuecke_;
};

}  // namespace brldoppel
