// SPDX-License-Identifier: MIT
#include "platform/konsole.h"

#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <string>

#include "platform/fehler.h"
#include "platform/namen_posix.h"

namespace plattform {

bool AendereKonsolenmodus(StandardKanal, std::uint32_t, std::uint32_t) {
  return false;  // POSIX terminals have no console modes of this kind.
}

std::u16string_view KonsolenZeilenende() { return u"\n"; }

void SchreibeStandardausgabe(std::u16string_view Text) {
  const std::string bytes = posix::NachSystem(Text);
  std::size_t erledigt = 0;
  while (erledigt < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + erledigt, bytes.size() - erledigt);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError::System(errno, u"Schreiben auf die Standardausgabe");
    }
    erledigt += static_cast<std::size_t>(n);
  }
}

std::u16string Anzeigename(std::u16string_view Name) {
  std::u16string angezeigt(Name);
  for (char16_t& c : angezeigt) {
    // A byte of a name that is not UTF-8 stands as U+DC00 plus the byte and goes out as that
    // byte: a terminal that takes each byte as a character reads 0x9B as ESC [.
    const bool gestreutesC1 = c >= 0xDC80 && c <= 0xDC9F;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || gestreutesC1) c = u'?';
  }
  return angezeigt;
}

void MessageBeep() {
  // The bell goes to the terminal itself, so that redirected output stays free of it.
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  const char bel = '\a';
  [[maybe_unused]] const ssize_t geschrieben = ::write(fd, &bel, 1);
  ::close(fd);
}

}  // namespace plattform
