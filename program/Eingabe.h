// SPDX-License-Identifier: MIT
#pragma once
// The input as a run holds it (InListe): the file, or the line list that holds its text, and
// the engine over it.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/dateien.h"
#include "program/Strom.h"
#include "text/quelle.h"
#include "text/stringlist.h"

namespace brldoppel {

/// The input as the run holds it: an ordinary file, read from disk in blocks by both passes;
/// or, where a file cannot be read so (an input that the system hands over only once, an ANSI
/// code page of more than one byte per character), a line list that holds its text, read
/// from memory by the same passes.
class TEingabe {
 public:
  /// Opens Name and holds it as the file or in the line list. Raises what opening or reading
  /// raises: EInOutError, EEncodingError.
  void Oeffne(std::u16string_view Name);
  /// Holds a line list's text; Block: the characters' bytes read at a time.
  void Halte(std::unique_ptr<texte::TStringList> Liste, std::size_t Block = TStrom::kBlock);
  /// Holds the Groesse bytes of a source, as they would stand in a file.
  void Halte(std::unique_ptr<texte::TQuelle> Quelle, std::uint64_t Groesse);

  /// The engine over the input.
  TStrom& Strom() { return *strom_; }
  /// True when the input is as it was when it was opened: a file with the same size and times.
  bool Unveraendert() const;
  /// The input file, which the output must never be; not open where a list or a source was
  /// handed over.
  const plattform::TEingabedatei& Datei() const { return datei_; }

 private:
  plattform::TEingabedatei datei_;
  plattform::TEingabedatei::TStand stand_;
  bool ausDatei_ = false;
  std::unique_ptr<texte::TStringList> liste_;
  std::unique_ptr<texte::TQuelle> quelle_;
  std::unique_ptr<TStrom> strom_;
};

}  // namespace brldoppel
