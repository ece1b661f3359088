// SPDX-License-Identifier: MIT
// Linux tells a file system by the magic number that fstatfs reports, whatever it is mounted
// as, and its process file system names the process's descriptors and its program file.
#include "platform/procfs_posix.h"

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace plattform::posix {

int IstProcfs(int fd) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return -1;
  return fs.f_type == PROC_SUPER_MAGIC ? 1 : 0;
}

const std::vector<std::string>& Deskriptorordner() {
  static const std::vector<std::string> ordner{"/proc/self/fd", "/proc/thread-self/fd"};
  return ordner;
}

std::string Programmpfad() {
  std::string puffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", puffer.data(), puffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= puffer.size()) return {};
  puffer.resize(static_cast<std::size_t>(n));
  return puffer;
}

}  // namespace plattform::posix
