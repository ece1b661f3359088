// SPDX-License-Identifier: MIT
#pragma once
// The run state: what one run of the program knows, from start to exit.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/prozess.h"
#include "program/Doppelseiten.h"

namespace brldoppel {

/// Empty lines between the two copies of a page, unless "/L" says otherwise.
inline constexpr std::int32_t kStandardLeerzeilen = 2;

extern std::u16string Indatei;   // the input file name as typed
extern std::u16string Outdatei;  // the output file name as typed
extern std::int32_t Leerzeilen;  // 0 or less inserts none
extern std::int32_t MaxZeilen;   // page length in lines; -1 until known
extern std::int32_t MaxBreite;   // widest line in characters; -1 until known
extern std::unique_ptr<TEingabe> InListe;        // the input; exists only during Verarbeite
extern std::unique_ptr<TDoppelseiten> OutListe;  // the doubled pages; exists only during Verarbeite
extern std::uint32_t AlterFehlermodus;
extern int Exitstatus;

/// The names by which the file routines reach the input and the output: "-" stands for
/// standard input and standard output on POSIX; the run state keeps the names as typed.
std::u16string Eingabename();
std::u16string Ausgabename();

/// Sounds the beep that precedes an error output and sets the exit status for that outcome.
void Piepe(plattform::TAusgang Ausgang = plattform::TAusgang::Fehlschlag);

}  // namespace brldoppel
