// SPDX-License-Identifier: MIT
#pragma once
// Shared by the POSIX implementation files only: a descriptor that someone else set not to
// block (a non-blocking pipe handed down as standard output) is written all the same.

namespace plattform::posix {

/// After a write to fd that failed with errno: where the descriptor would have blocked
/// (EAGAIN), waits until it can be written and gives true, so that the write is tried again;
/// otherwise false, with errno the cause to report (the write's own, or the wait's).
bool WarteWennBlockiert(int fd);

}  // namespace plattform::posix
