// SPDX-License-Identifier: MIT
#pragma once
// Shared by the POSIX implementation files and their tests: the pieces of one gathered write.

#include <cstddef>

struct iovec;

namespace plattform::posix {

/// After a write took Geschrieben bytes from the Anzahl pieces at Teile, moves on to what is
/// left: gives the number of pieces written whole, each empty piece up to the next byte left
/// among them, and moves the piece written in part, if any, past its written bytes. The pieces
/// still to write start at Teile plus the result. Geschrieben is at most the pieces' sum.
std::size_t RueckeVor(iovec* Teile, std::size_t Anzahl, std::size_t Geschrieben);

}  // namespace plattform::posix
