// SPDX-License-Identifier: MIT
#pragma once
// The braille page processing: load the input, find the page format, double the pages, save.

#include <cstdint>
#include <string>

#include "program/Doppelseiten.h"

namespace brldoppel {

/// Loads Indatei into InListe and completes its console line; false (reported) on failure.
bool LadeIndatei();
/// The page format of a line list: the page length in lines and the widest line in 16-bit
/// characters, counted as ErmittleFormat does; -1 where nothing was counted.
struct TFormat {
  std::int64_t Zeilen = -1;
  std::int64_t Breite = -1;
};
/// The counting model of the format step, fed one line at a time: a line that holds a form
/// feed counts for the page it ends and for the next; only its first form feed divides pages.
class TFormatZaehler {
 public:
  /// One line: its width before the first form feed (the whole line without one), whether it
  /// holds one, and its width after it.
  void Zeile(std::int64_t Vor, bool HatFF, std::int64_t Nach);
  /// The format after the last line; a form feed that ends the last line opens no page.
  TFormat Ende() const;

 private:
  std::int64_t z_ = 0;
  TFormat format_;
  bool letzteLeerNachFF_ = false;
};
/// Counts the page format of Liste: a line that holds a form feed counts for the page it ends
/// and for the next; only its first form feed divides pages. An empty list gives 0 lines.
TFormat ZaehleFormat(const texte::TStringList& Liste);
/// Sets MaxZeilen and MaxBreite from InListe; false when InListe holds no line.
/// Opens the console line "Ermittle Format..." and leaves its completion to the caller.
bool ErmittleFormat();
/// Takes the first page off Liste; an empty page when Liste is empty.
TSeite HoleSeitenbereich(texte::TStringList& Liste);
/// Takes the first page off InListe and gives its text, its lines separated by CR LF, as the
/// design's doubling does page by page; the tests compare the doubling with it.
void HoleSeite(std::u16string& Seite);
void HoleSeite(texte::TStringList& Liste, std::u16string& Seite);
/// Fills Ausgabe with the doubled pages of Liste, which is empty afterwards: each page padded
/// to Seitenlaenge lines, Leer blank lines (none when 0 or less) and the page again.
void Verdopple(texte::TStringList& Liste, std::int32_t Seitenlaenge, std::int32_t Leer,
               TDoppelseitenListe& Ausgabe);
/// Fills OutListe with the doubled pages of InListe, which is empty afterwards.
void VerdoppleSeiten();
/// Writes OutListe to Outdatei without the final line end; false (reported) on failure.
bool SpeichereOutdatei();

}  // namespace brldoppel
