// SPDX-License-Identifier: MIT
#pragma once
// Shared by the POSIX implementation files only: the process file system, whose links are no
// paths but the kernel's own references to open files and folders, and the names by which
// the process reaches its own descriptors and its program file. procfs_linux.cpp has Linux's
// forms; procfs_posix.cpp the portable ones.

#include <string>
#include <vector>

namespace plattform::posix {

/// 1 when the folder that fd holds lies in a process file system, 0 when not; -1 with errno
/// set where the system cannot say. Linux tells it by its magic number; the portable form by
/// the device of /proc, where a file system of its own is mounted there.
int IstProcfs(int fd);

/// The names that lead to the process's own folder of descriptors, whose entry N is the open
/// descriptor N, where the system has one; the first is the one by which a descriptor is
/// named (Linux: /proc/self/fd and /proc/thread-self/fd; the portable form: /dev/fd).
const std::vector<std::string>& Deskriptorordner();

/// The path of the running program's file as the system names it; empty where it names none
/// (the portable form).
std::string Programmpfad();

}  // namespace plattform::posix
