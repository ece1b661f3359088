// SPDX-License-Identifier: MIT
#pragma once
// General-purpose file routines; neither prints nor raises.

#include <cstdint>
#include <string_view>

namespace LxFiles {

/// The size in bytes of the file Name, relative or absolute; -1 when it cannot be found.
std::int64_t DateiGroesse(std::u16string_view Name);

/// Removes the last two bytes of the file Name, whatever they are. False, and the file left
/// alone, when it has fewer than two bytes, cannot be found, opened or truncated.
bool SchneideDateiendeAb(std::u16string_view Name);

}  // namespace LxFiles
