#include "platform/piepton.h"

#include <fcntl.h>
#include <unistd.h>

namespace plattform {

void MessageBeep() {
  // The bell goes to the terminal itself, so that redirected output stays free of it.
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  const char bel = '\a';
  [[maybe_unused]] const ssize_t geschrieben = ::write(fd, &bel, 1);
  ::close(fd);
}

}  // namespace plattform
