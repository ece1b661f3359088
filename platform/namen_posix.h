// SPDX-License-Identifier: MIT
#pragma once
// Shared by the POSIX implementation files only: names, arguments and console text are bytes
// to the system and UTF-16 to the tool. They are taken as UTF-8; a byte that is not part of
// valid UTF-8 stands as U+DC00 plus the byte, so that every name comes back as it was.

#include <string>
#include <string_view>

namespace plattform::posix {

/// The system's bytes for a text; an escaped byte U+DC80..U+DCFF is written as itself and
/// any other lone surrogate as U+FFFD.
std::string NachSystem(std::u16string_view Text);
/// The system's bytes for a file name; empty, which names nothing, when the name holds U+0000:
/// the system would end the name there and reach another file.
std::string Dateiname(std::u16string_view Name);
/// The text of the system's bytes.
std::u16string VonSystem(std::string_view Bytes);

}  // namespace plattform::posix
