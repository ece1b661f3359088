// SPDX-License-Identifier: MIT
// The portable forms: POSIX has no call that names a file system, and no name for the running
// program's file. A process file system is told by where it is mounted, /proc, and the
// process's descriptors are reached through /dev/fd, which the systems that have one (Linux
// through /proc, macOS and the BSDs in devfs) give that name.
#include "platform/procfs_posix.h"

#include <sys/stat.h>

#include <cerrno>

namespace plattform::posix {

int IstProcfs(int fd) {
  struct stat ordner, proc, wurzel;
  if (::fstat(fd, &ordner) != 0) return -1;
  if (::stat("/proc", &proc) != 0) return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
  if (::stat("/", &wurzel) != 0) return -1;
  // A /proc on the root's own file system is an ordinary folder: nothing is mounted there.
  return S_ISDIR(proc.st_mode) && proc.st_dev != wurzel.st_dev && ordner.st_dev == proc.st_dev ? 1 : 0;
}

const std::vector<std::string>& Deskriptorordner() {
  static const std::vector<std::string> ordner{"/dev/fd"};
  return ordner;
}

std::string Programmpfad() { return {}; }

}  // namespace plattform::posix
