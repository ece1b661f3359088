// SPDX-License-Identifier: MIT
#pragma once
// The input and the output of a run: InListe, the input as the run holds it, and OutListe,
// the doubled pages, made while they are written.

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

/// The doubled pages: each page padded with empty lines to MaxZeilen lines, Leerzeilen empty
/// lines, and the padded page again with a form feed after its last line; the form-feed line
/// and the first line of the next doubled page form one line. The pages are taken off the
/// input and doubled while the list is written, so that it holds no copy of the input.
class TDoppelseiten {
 public:
  /// Doubles the pages of Eingabe, whose first pass has run.
  void Beginne(TEingabe& Eingabe, std::int32_t MaxZeilen, std::int32_t Leerzeilen);
  /// True when no page is doubled: the input is a form feed and at most a line end.
  bool Leer() const { return eingabe_ == nullptr || eingabe_->Strom().Befund().KeineSeite(); }
  /// Writes the doubled pages to Datei: in the ANSI code page when it holds every character
  /// (with a byte-order mark when that code page is UTF-8), else as UTF-8 after a byte-order
  /// mark; every line followed by CR LF, the last one only with MitLetztemZeilenende. Raises
  /// EInOutError when a write fails.
  template <class Ziel>
  void SaveToFile(Ziel& Datei, bool MitLetztemZeilenende = true) const {
    if (eingabe_ != nullptr) eingabe_->Strom().Verdopple(Datei, maxZeilen_, leerzeilen_, MitLetztemZeilenende);
  }

 private:
  TEingabe* eingabe_ = nullptr;
  std::int32_t maxZeilen_ = 1;
  std::int32_t leerzeilen_ = 0;
};

}  // namespace brldoppel
