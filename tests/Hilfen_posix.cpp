// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tests/Hilfen.h"

#include "platform/konsole.h"

#include "text/unicode.h"

namespace testhilfen {

// Points descriptor 1 at a file in the object's own folder and back again, reopening the console
// after each switch.
TAusgabeMitschnitt::TAusgabeMitschnitt() {
  std::fflush(stdout);
  alt_ = ::dup(STDOUT_FILENO);
  const std::string name = (ordner_.Pfad() / "stdout").string();
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
  plattform::OeffneKonsole();
}

TAusgabeMitschnitt::~TAusgabeMitschnitt() {
  // Text still buffered must reach the file before the descriptor is switched back.
  std::fflush(stdout);
  ::dup2(alt_, STDOUT_FILENO);
  ::close(alt_);
  plattform::OeffneKonsole();
}

std::string TAusgabeMitschnitt::Text() const { return ordner_.Lies("stdout"); }

std::string KonsolenBytes(std::u16string_view Text) {
  std::u16string zeilen;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // A CR is dropped only when LF follows: CR LF becomes LF, while a lone CR stays.
    if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') continue;
    zeilen += Text[i];
  }
  return texte::NachUtf8(zeilen);
}

int NichtGefunden() { return ENOENT; }

}  // namespace testhilfen
