// SPDX-License-Identifier: MIT
#pragma once
// The run of the program: start-up, run sequence and the report of an escaping error.

#include <string_view>

namespace brldoppel {

/// Sets the run state's start values and prints the banner.
void Initialisiere();
/// Prints the settings of the run.
void ZeigeEinstellungen();
/// The run sequence: load, determine the format, double, save; stops at a failed step.
void Verarbeite();
/// The exit procedure: restores the error mode that was in force at start.
void SetzeFehlermodusZurueck();
/// The report of an escaping error: beep, an empty line, then "Klasse: Meldung".
void BerichteFehler(std::u16string_view Klasse, std::u16string_view Meldung);

/// The program body, started by the entry point once the platform is set up; its result is
/// the exit status.
int ProgrammHauptteil();

}  // namespace brldoppel
