// SPDX-License-Identifier: MIT
#pragma once
// Console output: every text of the program reaches the user through Schreibe.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/fehler.h"

namespace LxKonsole {

/// Writes Text to standard output, without a line end, and flushes it at once.
/// Raises plattform::EInOutError with the system's error code when that fails.
void Schreibe(std::u16string_view Text);
/// Writes Text followed by the console's line end (LF on POSIX, CR LF on Windows), in one call.
void SchreibeZeile(std::u16string_view Text = u"");
/// Who made the program, for the banner.
struct THersteller {
  std::u16string_view Name;  // the maker line, ending in a blank; the years follow it
  std::u16string_view EMail;
  std::u16string_view Internet;
};
/// Banner line 1, without its line end: the program's file name, Version and the build tag.
std::u16string Kopfzeile(std::u16string_view Version);
/// Writes the three banner lines: program and version, maker and years, addresses.
void ZeigeKopf(std::u16string_view Jahre, std::u16string_view Version, const THersteller& Hersteller);

/// The line that says on standard error why a step failed, in the form the system's tools use:
/// "<Programm>: <Was> \"<Name>\": <Grund>", or "<Programm>: <Was>: <Grund>" without a name.
/// Where the step failed at a component of Name that is neither its first nor its last nor
/// Name itself (deep in a path), that component, Teil, stands before the reason:
/// "brldoppel: Outdatei \"a/b/c.brl\": \"b\": <Grund>". Ends in the console's line end.
std::u16string Ursachenzeile(std::u16string_view Programm, std::u16string_view Was,
                             std::u16string_view Name, std::u16string_view Teil, std::u16string_view Grund);
/// Why a step failed: the reason, and the component of a path it failed at, where it did.
struct TUrsache {
  std::u16string Grund;
  std::u16string Teil;
};
/// The cause of an error: the system's text for its code, in the user's language, where the
/// system refused; else the error's own message. Teil is the name the refused step was on.
TUrsache UrsacheVon(const plattform::Exception& Fehler);
/// Writes the cause of a failure of the step on the file Name (the "Indatei", the
/// "Outdatei") as one line to standard error, where the system's tools say why there (POSIX).
void MeldeUrsache(std::u16string_view Was, std::u16string_view Name, const TUrsache& Ursache);
/// The same for a reason of the tool's own.
void MeldeUrsache(std::u16string_view Was, std::u16string_view Name, std::u16string_view Grund);

/// Clears (Roh) or sets processed output in the console mode of standard output.
void SetzeRohausgabe(bool Roh);
/// Sets (An) or clears processed input in the console mode of standard input.
void SetzeEingabeVerarbeitung(bool An);

/// The unit's start-up step: processed output and input on; runs once.
void Initialisiere();

/// Fills each "%s" or "%d" of Muster, in order, with the next text of Werte.
std::u16string Format(std::u16string_view Muster, std::initializer_list<std::u16string_view> Werte);
/// The decimal digits of Zahl, with a minus sign when it is negative.
std::u16string Dezimal(long long Zahl);

}  // namespace LxKonsole
