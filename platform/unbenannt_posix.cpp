// SPDX-License-Identifier: MIT
// The portable form: POSIX makes no file without a name. The save writes a hidden temporary
// file beside the target instead, and a copy in $TMPDIR is made under a name removed at once.
#include "platform/unbenannt_posix.h"

#include <cerrno>

namespace plattform::posix {

int UnbenannteDatei(int, const char*, bool) {
  errno = EOPNOTSUPP;
  return -1;
}

int Benenne(int, int, const char*) {
  errno = EOPNOTSUPP;
  return -1;
}

}  // namespace plattform::posix
