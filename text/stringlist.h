#pragma once
// The line list: an ordered list of lines with a text view, loaded from and saved to files.
//
// The lines are views into one buffer that holds the loaded text, so that loading, taking
// lines off the front and walking the lines cost no copies: the list keeps only where each
// line starts. The buffer holds the bytes as they were read (ANSI code page or UTF-8) or
// UTF-16. A list that is changed line by line (Put, Add, Delete) keeps its lines as strings
// of their own from then on.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/puffer.h"

namespace texte {

/// The characters a loaded text is kept in: bytes as they were read (in the ANSI code page
/// when that is byte-transparent, or UTF-8 after its mark), or UTF-16.
struct TTextpuffer {
  enum class TArt { Ansi, Utf8, Utf16 };
  TArt art = TArt::Utf16;
  TBytepuffer schmal;
  std::size_t beginn = 0;  // bytes before the text, such as a byte-order mark
  TGrossUtf16 utf16;
  bool nurAscii = false;         // UTF-8 bytes below 0x80 only
  bool ansiDarstellbar = false;  // UTF-8 or UTF-16 whose every character the ANSI code page holds

  bool breit() const { return art == TArt::Utf16; }
  /// Calls f with the text as std::string_view (bytes) or std::u16string_view.
  template <class F>
  decltype(auto) Mit(F&& f) const {
    if (breit()) return f(std::u16string_view(utf16));
    return f(std::string_view(schmal).substr(beginn));
  }
  /// The characters of a stretch of the byte text.
  std::u16string Dekodiere(std::string_view Bytes) const;
};

/// One line as stored: `laenge` characters at `daten`, bytes or UTF-16 by `breit`.
struct TZeilenansicht {
  const void* daten = nullptr;
  std::size_t laenge = 0;
  bool breit = false;
};

/// Appends a stretch of text to Ziel: bytes decoded as Puffer's text is, UTF-16 as it is.
inline void HaengeAn(std::u16string& Ziel, const TTextpuffer& Puffer, std::string_view Bytes) {
  Ziel += Puffer.Dekodiere(Bytes);
}
inline void HaengeAn(std::u16string& Ziel, const TTextpuffer&, std::u16string_view Text) { Ziel += Text; }

/// Calls f with the line as std::string_view (ANSI bytes) or std::u16string_view.
template <class F>
decltype(auto) MitZeile(const TZeilenansicht& z, F&& f) {
  if (z.breit) return f(std::u16string_view(static_cast<const char16_t*>(z.daten), z.laenge));
  return f(std::string_view(static_cast<const char*>(z.daten), z.laenge));
}

class TStringList {
 public:
  std::size_t Count() const { return frei_ ? freie_.size() : anfaenge_.size() - erste_; }
  /// Line i, counted from 0; i must be below Count().
  std::u16string Get(std::size_t i) const;
  void Put(std::size_t i, std::u16string_view s);
  void Add(std::u16string_view s);
  void Delete(std::size_t i);
  void Clear();

  /// Every line followed by CR LF; the empty text for an empty list.
  std::u16string Text() const;
  /// Replaces the lines by those of t, split at CR LF, a lone CR or a lone LF; a line end at
  /// the very end adds no line. Every other character, NUL and form feed included, is
  /// an ordinary character of its line.
  void SetText(std::u16string_view t);

  /// Replaces the lines by those of the file, decoded by its byte-order mark (UTF-8, UTF-16
  /// LE or BE), else in the ANSI code page. Raises EInOutError when the file cannot be read
  /// and EEncodingError when it is not valid in the encoding its mark names.
  void LoadFromFile(std::u16string_view Name);
  /// Writes Text() to the file, replacing it: in the ANSI code page when it can hold every
  /// character (with a byte-order mark when that code page is UTF-8), else as UTF-8 with
  /// its mark. Raises EInOutError on failure.
  void SaveToFile(std::u16string_view Name) const;

  // Access for linear-time page processing.

  /// Line i as stored, without a copy.
  TZeilenansicht Zeile(std::size_t i) const;
  /// Removes the first Anzahl characters of line i.
  void KuerzeZeileVorn(std::size_t i, std::size_t Anzahl);
  /// Removes the first Anzahl lines, without moving the others.
  void LoescheVorn(std::size_t Anzahl);
  /// True when every line is a stretch of Puffer() and the lines follow each other in it,
  /// separated only by their line ends, as after loading or setting the text.
  bool ImPuffer() const { return !frei_; }
  /// The buffer the lines point into; shared, so that views of it may outlive the list.
  std::shared_ptr<const TTextpuffer> Puffer() const { return puffer_; }
  /// The position and length of line i in Puffer(); only while ImPuffer().
  std::uint64_t Anfang(std::size_t i) const { return anfaenge_[erste_ + i]; }
  std::uint64_t Laenge(std::size_t i) const {
    const std::size_t k = erste_ + i;
    if (k + 1 == anfaenge_.size()) return textende_ - anfaenge_[k];
    if (gleichesEnde_ != 0) return anfaenge_[k + 1] - gleichesEnde_ - anfaenge_[k];
    return LaengeGemischt(k);
  }
  /// The index of the line that holds position Position of Puffer(): the last line that
  /// starts at or before it; only while ImPuffer().
  std::size_t ZeileBei(std::uint64_t Position) const;
  /// True when every line end in the buffer is CR LF.
  bool NurCrLf() const { return nurCrLf_; }

 private:
  // Makes the lines those of a text loaded or set into Puffer.
  void Uebernimm(std::shared_ptr<TTextpuffer> Puffer);
  template <class Ch>
  void ZerlegeText(std::basic_string_view<Ch> text);
  template <class Ch>
  std::uint64_t LaengeIn(std::basic_string_view<Ch> text, std::size_t k) const;
  std::uint64_t LaengeGemischt(std::size_t k) const;
  // Moves every line into freie_, for changes that a view into the buffer cannot show.
  void MacheFrei();

  // A loaded or set text: the start of every line in the buffer. A line ends before the line
  // end that precedes the start of the next one; the last one ends at textende_.
  std::shared_ptr<TTextpuffer> puffer_;
  std::vector<std::uint64_t, TGrossAllokator<std::uint64_t>> anfaenge_;
  std::uint64_t textende_ = 0;
  std::size_t erste_ = 0;
  // The length of every line end in the buffer when they are all alike (1 or 2), else 0.
  unsigned gleichesEnde_ = 2;
  bool nurCrLf_ = true;
  // A list changed line by line keeps all its lines here instead.
  bool frei_ = false;
  std::vector<std::u16string> freie_;
};

/// Calls f(position) for every occurrence of c in text, in order; stops early when f gives
/// false. Scans sixteen bytes at a time where the processor can.
template <class Ch, class F>
void FuerJedesVorkommen(std::basic_string_view<Ch> text, Ch c, F&& f) {
  const Ch* const anfang = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  constexpr std::size_t kJeBlock = 16 / sizeof(Ch);
  const __m128i muster = sizeof(Ch) == 1 ? _mm_set1_epi8(static_cast<char>(c))
                                         : _mm_set1_epi16(static_cast<short>(c));
  for (; i + kJeBlock <= n; i += kJeBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(anfang + i));
    const __m128i gleich = sizeof(Ch) == 1 ? _mm_cmpeq_epi8(block, muster) : _mm_cmpeq_epi16(block, muster);
    unsigned maske = static_cast<unsigned>(_mm_movemask_epi8(gleich));
    while (maske != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(maske));
      if (!f(i + bit / sizeof(Ch))) return;
      // A 16-bit character sets two bits of the mask.
      maske &= sizeof(Ch) == 1 ? maske - 1 : ~(3u << bit);
    }
  }
#endif
  for (; i < n; ++i) {
    if (anfang[i] == c && !f(i)) return;
  }
}

/// The number of times c occurs in text. Counts in blocks with narrow counters, which the
/// compiler turns into wide vector instructions.
template <class Ch>
std::size_t ZaehleZeichen(std::basic_string_view<Ch> text, Ch c) {
  std::size_t gesamt = 0;
  const Ch* p = text.data();
  std::size_t rest = text.size();
  while (rest > 0) {
    const std::size_t block = rest < 255 ? rest : 255;
    unsigned char anzahl = 0;
    for (std::size_t i = 0; i < block; ++i) anzahl += static_cast<unsigned char>(p[i] == c);
    gesamt += anzahl;
    p += block;
    rest -= block;
  }
  return gesamt;
}

/// Calls zeile(view) for each line of a stretch of text, split as TStringList::SetText does.
/// Gives true when the stretch ends with a line end.
template <class Ch, class F>
bool FuerJedeZeile(std::basic_string_view<Ch> text, F&& zeile) {
  std::size_t anfang = 0;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const Ch c = text[i];
    if (c == Ch('\r') || c == Ch('\n')) {
      zeile(text.substr(anfang, i - anfang));
      i += (c == Ch('\r') && i + 1 < n && text[i + 1] == Ch('\n')) ? 2 : 1;
      anfang = i;
    } else {
      ++i;
    }
  }
  if (anfang < n) zeile(text.substr(anfang));
  return n > 0 && anfang == n;
}

}  // namespace texte
