// SPDX-License-Identifier: MIT
#pragma once
// The braille page processing: load the input, find the page format, double the pages, save.

#include <string>

namespace brldoppel {

/// Opens Indatei as InListe and runs the first pass over it; completes its console line and
/// gives false (reported) on failure.
bool LadeIndatei();
/// Sets MaxZeilen and MaxBreite from what the first pass counted; false when InListe holds no
/// line. Opens the console line "Ermittle Format..." and leaves its completion to the caller.
bool ErmittleFormat();
/// Why ErmittleFormat found no format, for standard error.
std::u16string GrundOhneFormat();
/// Makes OutListe the doubled pages of InListe, each padded to MaxZeilen lines with
/// Leerzeilen blank lines between the copies; they are produced while OutListe is written.
void VerdoppleSeiten();
/// Writes OutListe to Outdatei without the final line end; false (reported) on failure.
bool SpeichereOutdatei();

}  // namespace brldoppel
