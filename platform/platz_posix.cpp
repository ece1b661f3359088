// SPDX-License-Identifier: MIT
// The portable form: POSIX reserves space only by making the file longer (posix_fallocate),
// which would change the target before its copy begins. So the free space is only looked at.
#include "platform/platz_posix.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdint>

namespace plattform::posix {

int SichereRaum(int fd, off_t Alt, off_t Neu) {
  if (Neu <= Alt) return 0;
  struct statvfs fs;
  if (::fstatvfs(fd, &fs) != 0) return -1;
  const std::uint64_t block = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  if (block == 0) return 0;  // a file system that says nothing of its blocks
  // The blocks from the one the old end lies in to the one the new end lies in.
  const std::uint64_t noetig = (static_cast<std::uint64_t>(Neu) + block - 1) / block -
                               static_cast<std::uint64_t>(Alt) / block;
  if (static_cast<std::uint64_t>(fs.f_bavail) < noetig) {
    errno = ENOSPC;
    return -1;
  }
  return 0;
}

}  // namespace plattform::posix
