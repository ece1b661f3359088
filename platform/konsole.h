// SPDX-License-Identifier: MIT
#pragma once
// The console: standard output, the console modes of the standard handles, the beep.

#include <cstdint>
#include <string>
#include <string_view>

namespace plattform {

enum class StandardKanal { Eingabe, Ausgabe };

inline constexpr std::uint32_t ENABLE_PROCESSED_INPUT = 0x0001;
inline constexpr std::uint32_t ENABLE_PROCESSED_OUTPUT = 0x0001;

/// Sets and clears bits of a standard handle's console mode; false when the handle is no console.
bool AendereKonsolenmodus(StandardKanal Kanal, std::uint32_t Setzen, std::uint32_t Loeschen);

/// The line end of console text: LF on POSIX, CR LF on Windows. Output files end their lines
/// in CR LF everywhere: they are braille files, not console text.
std::u16string_view KonsolenZeilenende();

/// Writes the text to the console in the console's encoding, unbuffered: to standard output,
/// or where KonsoleAufStandardfehler sent it. Raises EInOutError with the system's error code
/// when nothing of the console text could ever be written: the console is unusable from the
/// start. On POSIX a console that fails later has gone away (a reader that left, a full disk):
/// from then on the console text is dropped without an error, and the run goes on.
void SchreibeStandardausgabe(std::u16string_view Text);

/// Takes the console afresh, as the process starts with it: standard output, nothing of it
/// written yet. For whoever gives the process a new standard output, such as a test.
void OeffneKonsole();

/// From now on the console text goes to standard error, for a run whose output is written
/// through standard output. Where standard error is that same file too and no terminal, the
/// console text is dropped, and so is the text of SchreibeStandardfehler. A standard error that
/// cannot be written counts as a console that went away, never as an unusable one: the run's
/// work is on standard output. POSIX only: Windows keeps its console on standard output.
void KonsoleAufStandardfehler();

/// Whether the cause of a failure goes to standard error: on POSIX, where the system's tools
/// say why on standard error; Windows shows its designed console text alone.
bool ZeigtUrsachen();

/// Writes the text to standard error, UTF-8, unbuffered; a failure is let pass, as there is no
/// one left to tell. Nothing where KonsoleAufStandardfehler found standard error to be the
/// output itself.
void SchreibeStandardfehler(std::u16string_view Text);

/// Name as the console may show it. On POSIX every control character (C0, DEL, C1, and a
/// stray byte 0x80..0x9F of a name that is not UTF-8) becomes "?", so that a name cannot
/// drive the terminal; on Windows, whose names hold no C0 character, the name is unchanged.
std::u16string Anzeigename(std::u16string_view Name);

/// Sounds the default beep that precedes every error output; failures are ignored.
void MessageBeep();

}  // namespace plattform
