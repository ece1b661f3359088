// SPDX-License-Identifier: MIT
#pragma once
// Shared by the POSIX implementation files only: whether a folder lies in the process file
// system, whose links are no paths but the kernel's own references to open files and folders.

namespace plattform::posix {

/// 1 when the folder that fd holds (a descriptor opened with O_PATH will do) lies in a process
/// file system, 0 when not; -1 with errno set where the system cannot say.
int IstProcfs(int fd);

}  // namespace plattform::posix
