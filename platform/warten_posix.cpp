// SPDX-License-Identifier: MIT
#include "platform/warten_posix.h"

#include <poll.h>

#include <cerrno>

namespace plattform::posix {

bool WarteWennBlockiert(int fd) {
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd warten{fd, POLLOUT, 0};
  for (;;) {
    // A reader that went away, or any other fault, the next write reports with its own cause.
    if (::poll(&warten, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace plattform::posix
