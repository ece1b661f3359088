// SPDX-License-Identifier: MIT
#pragma once
// Console output: every text of the program reaches the user through Schreibe.

#include <initializer_list>
#include <string>
#include <string_view>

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
