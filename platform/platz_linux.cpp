// SPDX-License-Identifier: MIT
// Linux reserves the blocks beyond a file's end without changing its size.
#include "platform/platz_posix.h"

#include <fcntl.h>

#include <cerrno>

namespace plattform::posix {

int SichereRaum(int fd, off_t Alt, off_t Neu) {
  if (Neu <= Alt) return 0;
  int reserviert;
  while ((reserviert = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, Neu)) != 0 && errno == EINTR) {
  }
  // A file system that cannot reserve space is written without.
  if (reserviert != 0 && (errno == EOPNOTSUPP || errno == ENOSYS)) return 0;
  return reserviert;
}

}  // namespace plattform::posix
