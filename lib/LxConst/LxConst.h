// SPDX-License-Identifier: MIT
#pragma once
// Shared constants and types of the Lx units, and the start-up step that adjusts the regional
// month and day names.

#include <bitset>

#include "platform/region.h"

namespace LxConst {

/// A set of 8-bit characters; a 16-bit character belongs to it when its code is below 256
/// and that code's bit is set.
using TCharSet = std::bitset<256>;

/// True when c belongs to the set.
inline bool Enthaelt(const TCharSet& Menge, char16_t c) { return c < 256 && Menge.test(c); }

/// Removes one trailing full stop from each abbreviated day name.
void BereinigeTagesnamen(plattform::TFormatSettings& Settings = plattform::FormatSettings());
/// Replaces the abbreviated names JAN and MRZ and the first full name JANUAR (compared
/// upper-cased) by "Jän", "Mär" and "Jänner".
void PasseMonatsnamenAn(plattform::TFormatSettings& Settings = plattform::FormatSettings());

/// The unit's start-up step; runs once, a repeated call does nothing.
void Initialisiere();

}  // namespace LxConst
