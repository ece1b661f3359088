// SPDX-License-Identifier: MIT
#pragma once
// General-purpose file routines; neither prints nor raises.

#include <cstdint>
#include <string_view>

namespace plattform {
class TAusgabedatei;
}

namespace LxFiles {

/// The size in bytes of the file Name, relative or absolute; -1 when it cannot be found.
std::int64_t DateiGroesse(std::u16string_view Name);

/// Removes the last two bytes of the file Name, whatever they are. False, and the file left
/// alone, when it has fewer than two bytes, cannot be found, opened or truncated.
bool SchneideDateiendeAb(std::u16string_view Name);

/// The same cut of the output file being saved, through the file itself rather than a name:
/// it reaches the file written and no other, and needs no name for it. False, and the file
/// left alone, when it has fewer than two bytes or cannot be measured or truncated.
bool SchneideDateiendeAb(plattform::TAusgabedatei& Datei);

}  // namespace LxFiles
