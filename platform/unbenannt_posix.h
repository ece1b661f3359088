// SPDX-License-Identifier: MIT
#pragma once
// Shared by the POSIX implementation files only: a new file without a name, which vanishes
// with the process however it ends until it is given one. unbenannt_linux.cpp has Linux's
// form (O_TMPFILE, named through /proc/self/fd); unbenannt_posix.cpp the portable one: POSIX
// makes no file without a name, so there is none, and the caller takes a named one instead.
// Each call answers as a system call does: a descriptor or 0, or -1 with errno set.

namespace plattform::posix {

/// A new file without a name in the folder Pfad (relative to OrdnerFd), open for reading and
/// writing, for this process alone. With Benennbar, only one that Benenne can name later.
/// -1 where the system cannot make one (the portable form: always, with EOPNOTSUPP).
int UnbenannteDatei(int OrdnerFd, const char* Pfad, bool Benennbar);

/// Gives the file fd that UnbenannteDatei made the name Name in the folder that OrdnerFd
/// holds; EEXIST where the name is taken.
int Benenne(int fd, int OrdnerFd, const char* Name);

}  // namespace plattform::posix
