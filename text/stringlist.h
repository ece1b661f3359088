// SPDX-License-Identifier: MIT
#pragma once
// The line list: the lines of a file, loaded whole, for an input that cannot be read in blocks
// (program/Eingabe.h). It keeps the text in one buffer, the bytes as they were read (ANSI code
// page or UTF-8) or UTF-16, and hands that buffer to the engine, which splits the lines as it
// does from a file: the list itself keeps no table of them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
  TGrossUtf16 utf16;
  bool nurAscii = false;         // UTF-8 bytes below 0x80 only
  bool ansiDarstellbar = false;  // UTF-8 or UTF-16 whose every character the ANSI code page holds

  bool breit() const { return art == TArt::Utf16; }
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

class TStringList {
 public:
  /// Replaces the text by that of an open file, read from where it stands to its end and
  /// decoded by its byte-order mark (UTF-8, UTF-16 LE or BE), else in the ANSI code page.
  /// Raises EInOutError when the file cannot be read and EEncodingError when it is not valid in
  /// the encoding its mark names; on failure the list keeps its text.
  void LoadFromStream(plattform::TEingabedatei& Datei);
  /// The same from a file's bytes.
  void LoadFromBytes(TBytepuffer Bytes);

  /// The buffer that holds the list's text, as it was loaded; none before a load. Shared, so
  /// that a reader of it may outlive the list. Its lines follow each other, each ended by CR LF,
  /// a lone CR or a lone LF, the last one perhaps by none (texte::ZerlegeZeilen splits them).
  /// What the text holds (nurAscii, ansiDarstellbar) is left to the reader to find.
  std::shared_ptr<const TTextpuffer> Puffer() const { return puffer_; }

 private:
  std::shared_ptr<TTextpuffer> puffer_;
};

}  // namespace texte
