// SPDX-License-Identifier: MIT
#include "program/Laufzustand.h"

#include "platform/konsole.h"
#include "platform/pfade.h"

namespace brldoppel {

// Defines the globals that the steps of a run share; page length and width start at -1, not yet
// known. The name helpers translate the typed names at each call and leave them unchanged.
std::u16string Indatei;
std::u16string Outdatei;
std::int32_t Leerzeilen = kStandardLeerzeilen;
std::int32_t MaxZeilen = -1;
std::int32_t MaxBreite = -1;
std::unique_ptr<TEingabe> InListe;
std::unique_ptr<TDoppelseiten> OutListe;
std::uint32_t AlterFehlermodus = 0;
int Exitstatus = 0;

std::u16string Eingabename() { return plattform::Dateiname(Indatei, false); }
std::u16string Ausgabename() { return plattform::Dateiname(Outdatei, true); }

// Only records the status; the run goes on, and a later call overwrites it.
void Piepe(plattform::TAusgang Ausgang) {
  plattform::MessageBeep();
  Exitstatus = plattform::Ausgangsstatus(Ausgang);
}

}  // namespace brldoppel
