// SPDX-License-Identifier: MIT
#pragma once
// Reading and checking the command line, and the help screen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brldoppel {

/// Sends the console text to standard error where the command line's output is written
/// through standard output (POSIX: "-", /dev/stdout, the file that standard output is), so
/// that the output holds the doubled text alone. Runs before anything is printed.
void WaehleKonsole();

/// Reads the command line into Leerzeilen, Indatei and Outdatei and tests the input file.
/// False when the run must not go on; the reason has then been printed.
bool PruefeParameter();

/// Prints the help screen, after the default beep when MitPiepton.
void ZeigeHilfe(bool MitPiepton);

/// What a command line of one long option asks for.
enum class TLangeOption { Keine, Hilfe, Version };
/// Hilfe for "--help" and Version for "--version" when it is the only argument, on a system
/// whose programs answer these (POSIX); otherwise Keine, and the command line is read as ever.
TLangeOption LangeOption(const std::vector<std::u16string>& Argumente);
/// Prints banner line 1 and the license, as "--version" asks.
void ZeigeVersion();

/// The blank-line count of a parameter that begins with "/L".
std::int32_t LeerzeilenAusParameter(std::u16string_view Parameter);

/// The integer that Text denotes: leading blanks, an optional sign, then decimal digits or
/// "$", "x", "X", "0x", "0X" and hexadecimal digits, and nothing after them.
std::optional<std::int32_t> AlsGanzzahl(std::u16string_view Text);

}  // namespace brldoppel
