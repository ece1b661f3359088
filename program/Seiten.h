#pragma once
// The braille page processing: load the input, find the page format, double the pages, save.

#include <string>

#include "program/Doppelseiten.h"

namespace brldoppel {

/// Loads Indatei into InListe and completes its console line; false (reported) on failure.
bool LadeIndatei();
/// Sets MaxZeilen and MaxBreite from InListe; false when InListe holds no line.
/// Opens the console line "Ermittle Format..." and leaves its completion to the caller.
bool ErmittleFormat();
/// Takes the first page off InListe; an empty page when InListe is empty.
TSeite HoleSeitenbereich();
/// Takes the first page off InListe and gives its text, its lines separated by CR LF.
void HoleSeite(std::u16string& Seite);
/// Fills OutListe with the doubled pages of InListe, which is empty afterwards.
void VerdoppleSeiten();
/// Writes OutListe to Outdatei without the final line end; false (reported) on failure.
bool SpeichereOutdatei();

}  // namespace brldoppel
