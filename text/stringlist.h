// SPDX-License-Identifier: MIT
#pragma once
// The line list: the lines of a file, loaded whole.
//
// The lines are views into one buffer that holds the loaded text, so that loading and walking
// the lines cost no copies: the list keeps only where each line starts. The buffer holds the
// bytes as they were read (ANSI code page or UTF-8) or UTF-16. The list is never changed line
// by line: a load replaces all of it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dateien.h"
#include "text/puffer.h"
#include "text/zeichen.h"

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

/// The byte-order mark at the start of a file, and the encoding it names for the rest: UTF-8,
/// UTF-16 little- or big-endian, else none (art Ansi, length 0). The one place where marks
/// are told apart.
struct TMarke {
  TTextpuffer::TArt art = TTextpuffer::TArt::Ansi;
  std::size_t laenge = 0;
  bool bigEndian = false;
};
TMarke ErkenneMarke(std::string_view Anfang);

/// True when the text held in Puffer (none: the empty text) is saved in the ANSI code page:
/// the code page holds every character of it and is not UTF-8. Otherwise it is saved as UTF-8
/// after a byte-order mark, so that nothing is lost.
bool InAnsiCodepage(const TTextpuffer* Puffer);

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
  std::size_t Count() const { return anfaenge_.size(); }
  /// Line i, counted from 0; i must be below Count().
  std::u16string Get(std::size_t i) const;

  /// Replaces the lines by those of an open file, read from where it stands to its end and
  /// decoded by its byte-order mark (UTF-8, UTF-16 LE or BE), else in the ANSI code page. The
  /// lines are split at CR LF, a lone CR or a lone LF; a line end at the very end adds no line.
  /// Every other character, NUL and form feed included, is an ordinary character of its line.
  /// Raises EInOutError when the file cannot be read and EEncodingError when it is not valid in
  /// the encoding its mark names; on failure the list keeps its lines.
  void LoadFromStream(plattform::TEingabedatei& Datei);
  /// The same from a file's bytes.
  void LoadFromBytes(TBytepuffer Bytes);

  /// The buffer that holds the list's text, as it was loaded; shared, so that a reader
  /// of it may outlive the list. Its lines follow each other, separated by their line ends.
  std::shared_ptr<const TTextpuffer> Puffer() const { return puffer_; }

 private:
  // Line i as stored, without a copy, and where it stands in the buffer.
  TZeilenansicht Zeile(std::size_t i) const;
  std::uint64_t Anfang(std::size_t i) const { return anfaenge_[i]; }
  std::uint64_t Laenge(std::size_t i) const {
    if (i + 1 == anfaenge_.size()) return textende_ - anfaenge_[i];
    if (gleichesEnde_ != 0) return anfaenge_[i + 1] - gleichesEnde_ - anfaenge_[i];
    return LaengeGemischt(i);
  }
  // Makes the lines those of a text loaded into Puffer.
  void Uebernimm(std::shared_ptr<TTextpuffer> Puffer);
  template <class Ch>
  void ZerlegeText(std::basic_string_view<Ch> text);
  template <class Ch>
  std::uint64_t LaengeIn(std::basic_string_view<Ch> text, std::size_t k) const;
  std::uint64_t LaengeGemischt(std::size_t k) const;

  // A loaded text: the start of every line in the buffer. A line ends before the line
  // end that precedes the start of the next one; the last one ends at textende_.
  std::shared_ptr<TTextpuffer> puffer_;
  std::vector<std::uint64_t, TGrossAllokator<std::uint64_t>> anfaenge_;
  std::uint64_t textende_ = 0;
  // The length of every line end in the buffer when they are all alike (1 or 2), else 0.
  unsigned gleichesEnde_ = 2;
};

}  // namespace texte
