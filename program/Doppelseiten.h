// SPDX-License-Identifier: MIT
#pragma once
// The output of a run (OutListe): the doubled pages of the input, made while they are written.

#include <cstdint>

#include "program/Eingabe.h"

namespace brldoppel {

/// The doubled pages: each page padded with empty lines to MaxZeilen lines, Leerzeilen empty
/// lines, and the padded page again with a form feed after its last line; the form-feed line
/// and the first line of the next doubled page form one line. The pages are taken off the
/// input and doubled while the list is written, so that it holds no copy of the input.
class TDoppelseiten {
 public:
  /// Doubles the pages of Eingabe, whose first pass has run.
  void Beginne(TEingabe& Eingabe, std::int32_t MaxZeilen, std::int32_t Leerzeilen) {
    eingabe_ = &Eingabe;
    maxZeilen_ = MaxZeilen;
    leerzeilen_ = Leerzeilen;
  }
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
