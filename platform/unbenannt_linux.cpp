// SPDX-License-Identifier: MIT
// Linux makes a file without a name with O_TMPFILE, and links it to a name through its
// descriptor's entry in /proc/self/fd, which reaches the very file and nothing else.
#include "platform/unbenannt_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace plattform::posix {
namespace {

std::string FdPfad(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

int UnbenannteDatei(int OrdnerFd, const char* Pfad, bool Benennbar) {
  const int fd = ::openat(OrdnerFd, Pfad, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 || !Benennbar) return fd;
  // Without /proc (a container, a chroot) the file could never be named: the caller makes a
  // named one instead of one that fails the save at its end.
  struct stat datei, verweis;
  if (::fstat(fd, &datei) == 0 && ::stat(FdPfad(fd).c_str(), &verweis) == 0 && datei.st_dev == verweis.st_dev &&
      datei.st_ino == verweis.st_ino) {
    return fd;
  }
  ::close(fd);
  errno = EOPNOTSUPP;
  return -1;
}

int Benenne(int fd, int OrdnerFd, const char* Name) {
  return ::linkat(AT_FDCWD, FdPfad(fd).c_str(), OrdnerFd, Name, AT_SYMLINK_FOLLOW);
}

}  // namespace plattform::posix
