// SPDX-License-Identifier: MIT
#include "platform/konsole.h"

#include <unistd.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/fehler.h"
#include "platform/namen_posix.h"
#include "platform/warten_posix.h"

namespace plattform {

bool AendereKonsolenmodus(StandardKanal, std::uint32_t, std::uint32_t) {
  return false;  // POSIX terminals have no console modes of this kind.
}

std::u16string_view KonsolenZeilenende() { return u"\n"; }

namespace {

// Where the console text goes: standard output, standard error, or nowhere (-1).
int konsole = STDOUT_FILENO;
// Whether any of the console text has been written, and whether the console has gone away.
bool geschrieben = false;
bool fort = false;

}  // namespace

void SchreibeStandardausgabe(std::u16string_view Text) {
  if (konsole < 0 || fort) return;
  const std::string bytes = posix::NachSystem(Text);
  std::size_t erledigt = 0;
  while (erledigt < bytes.size()) {
    const ssize_t n = ::write(konsole, bytes.data() + erledigt, bytes.size() - erledigt);
    if (n < 0) {
      if (errno == EINTR || posix::WarteWennBlockiert(konsole)) continue;
      // A console that took text before has gone away during the run: that changes nothing
      // of the job, which goes on silently.
      if (geschrieben) {
        fort = true;
        return;
      }
      throw EInOutError::System(errno, u"Schreiben auf die Standardausgabe");
    }
    geschrieben = true;
    erledigt += static_cast<std::size_t>(n);
  }
}

void OeffneKonsole() {
  konsole = STDOUT_FILENO;
  geschrieben = false;
  fort = false;
}

void KonsoleAufStandardfehler() {
  struct stat ausgabe, fehler;
  const bool dieselbe = ::fstat(STDOUT_FILENO, &ausgabe) == 0 && ::fstat(STDERR_FILENO, &fehler) == 0 &&
                        ausgabe.st_dev == fehler.st_dev && ausgabe.st_ino == fehler.st_ino;
  // On a terminal the text only stands beside the output; in a file or a pipe it would be in it.
  konsole = dieselbe && ::isatty(STDERR_FILENO) == 0 ? -1 : STDERR_FILENO;
  // The run's work goes to standard output; a standard error that takes nothing (closed, as
  // with 2>&-) only has no one to tell, as a console that went away.
  geschrieben = true;
}

bool ZeigtUrsachen() { return true; }

void SchreibeStandardfehler(std::u16string_view Text) {
  if (konsole < 0) return;
  const std::string bytes = posix::NachSystem(Text);
  std::size_t erledigt = 0;
  while (erledigt < bytes.size()) {
    const ssize_t n = ::write(STDERR_FILENO, bytes.data() + erledigt, bytes.size() - erledigt);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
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
