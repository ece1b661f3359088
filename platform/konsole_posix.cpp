#include "platform/konsole.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/unicode.h"

namespace plattform {

bool AendereKonsolenmodus(StandardKanal, std::uint32_t, std::uint32_t) {
  return false;  // POSIX terminals have no console modes of this kind.
}

int SchreibeStandardausgabe(std::u16string_view Text) {
  const std::string bytes = NachUtf8(Text);
  std::size_t erledigt = 0;
  while (erledigt < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + erledigt, bytes.size() - erledigt);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    erledigt += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace plattform
