// SPDX-License-Identifier: MIT
#pragma once
// The process: start-up, its arguments, its program file, its error mode and its end.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plattform {

/// Runs once before the program body: keeps the arguments, ignores SIGPIPE and SIGXFSZ,
/// suppresses core dumps, makes an uncaught error end the process silently with a non-zero
/// status, and fills the regional format settings from the user's locale.
void InitialisierePlattform(int argc, char** argv);

/// The whole command line as one text, where the system keeps it so (Windows); else none.
std::optional<std::u16string> Kommandozeile();
/// The arguments after the program's name, where the system hands them over already split.
std::vector<std::u16string> Argumente();

/// Whether the system's programs answer "--help" and "--version" (POSIX). Windows programs
/// take parameters that begin with "/", so there such an argument stays a file name.
bool LangeOptionenUeblich();

/// The running program's file name: the last component of its full path, extension included.
std::u16string Programmdateiname();

/// How a run ended, as far as the caller of the program can tell.
enum class TAusgang {
  Erfolg,        // the output was written, or help was asked for
  Befehlszeile,  // the command line was not understood: the help screen follows the beep
  Fehlschlag,    // any other outcome that sounds the beep
};
/// The exit status of Ausgang. POSIX scripts must see a failure: 0, 2 and 1. On Windows it
/// is always 0, as batch files may be written around that.
int Ausgangsstatus(TAusgang Ausgang);

/// Registers a procedure that runs when the process ends normally.
void BeiProzessende(void (*Prozedur)());

inline constexpr std::uint32_t SEM_FAILCRITICALERRORS = 0x0001;

/// Sets the process error mode (whether the system shows its own dialog for critical device
/// errors) and gives the mode that was in force before.
std::uint32_t SetErrorMode(std::uint32_t Modus);

}  // namespace plattform
