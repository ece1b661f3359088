// SPDX-License-Identifier: MIT
#pragma once
// The output line list: the doubled pages, built from views into the loaded input.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dateien.h"
#include "program/Kopien.h"
#include "text/stringlist.h"

namespace brldoppel {

/// One page of the input: the stretch [Anfang, Ende) of the input buffer, with the input's own
/// line ends between its lines. An empty stretch is a page without lines.
struct TSeite {
  std::uint64_t Anfang = 0;
  std::uint64_t Ende = 0;
  bool HatZeilen() const { return Ende > Anfang; }
};

/// The doubled pages. Each one is the page padded with empty lines to MaxZeilen lines,
/// Leerzeilen empty lines, and the padded page again with a form feed after its last line;
/// the form-feed line and the first line of the next doubled page form one line. The lines
/// are produced when the list is read, so that it holds no copy of the input.
class TDoppelseitenListe {
 public:
  /// Empties the list and fixes the buffer the pages come from and the page format.
  void Beginne(std::shared_ptr<const texte::TTextpuffer> Puffer, bool NurCrLf,
               std::int32_t MaxZeilen, std::int32_t Leerzeilen);
  void Clear();
  void Add(const TSeite& Seite) { seiten_.push_back(Seite); }

  /// The number of lines.
  std::uint64_t Count() const;
  /// Every line followed by CR LF; the empty text for an empty list.
  std::u16string Text() const;
  /// Writes the bytes of Text() to Datei: in the ANSI code page when it holds every
  /// character (with a byte-order mark when that code page is UTF-8), else as UTF-8 after a
  /// byte-order mark. Without MitLetztemZeilenende the final CR LF is left out. Raises
  /// EInOutError when a write fails.
  template <class Ziel>
  void SaveToFile(Ziel& Datei, bool MitLetztemZeilenende = true) const;

 private:
  template <class Senke, class Zeichen>
  void Erzeuge(Senke& senke, Zeichen text, bool mitLetztemZeilenende) const {
    if (seiten_.empty()) return;
    for (const TSeite& s : seiten_) {
      const auto seite = text.substr(s.Anfang, s.Ende - s.Anfang);
      const std::uint64_t zeilen = ZaehleZeilen(seite, nurCrLf_);
      SchreibeKopie(seite, zeilen, nurCrLf_, maxZeilen_, Ende::Zeile, senke);
      senke.Zeilenenden(leerzeilen_);
      SchreibeKopie(seite, zeilen, nurCrLf_, maxZeilen_, Ende::Seite, senke);
    }
    if (mitLetztemZeilenende) senke.Zeilenenden(1);
  }

  std::shared_ptr<const texte::TTextpuffer> puffer_;
  bool nurCrLf_ = true;
  std::uint64_t maxZeilen_ = 1;
  std::uint64_t leerzeilen_ = 0;
  std::vector<TSeite> seiten_;
};


template <class Ziel>
void TDoppelseitenListe::SaveToFile(Ziel& Datei, bool MitLetztemZeilenende) const {
  TDateiSenke<Ziel> senke(Datei, Ausgabekodierung(puffer_.get()));
  if (puffer_) {
    puffer_->Mit([&](auto text) { Erzeuge(senke, text, MitLetztemZeilenende); });
  }
  senke.Leere();
}

}  // namespace brldoppel
