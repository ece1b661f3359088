// SPDX-License-Identifier: MIT
// Linux tells a file system by the magic number that fstatfs reports, whatever it is mounted as.
#include "platform/procfs_posix.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace plattform::posix {

int IstProcfs(int fd) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return -1;
  return fs.f_type == PROC_SUPER_MAGIC ? 1 : 0;
}

}  // namespace plattform::posix
