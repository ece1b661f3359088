// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <winerror.h>

#include <cstdio>

#include "tests/Hilfen.h"

#include "platform/ansi.h"

namespace testhilfen {

// Points descriptor 1 at a file in the object's own folder and restores it at the end.
TAusgabeMitschnitt::TAusgabeMitschnitt() {
  std::fflush(stdout);
  alt_ = ::_dup(1);
  // Binary mode keeps the runtime from turning each LF into CR LF, which would double the CR.
  const int fd = ::_wopen((ordner_.Pfad() / "stdout").wstring().c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  ::_dup2(fd, 1);
  ::_close(fd);
}

TAusgabeMitschnitt::~TAusgabeMitschnitt() {
  // The body runs before ordner_ is destroyed, so the file is closed when its folder is removed.
  std::fflush(stdout);
  ::_dup2(alt_, 1);
  ::_close(alt_);
}

std::string TAusgabeMitschnitt::Text() const { return ordner_.Lies("stdout"); }

std::string KonsolenBytes(std::u16string_view Text) {
  std::string bytes;
  plattform::AnsiKodiere(Text, bytes);
  return bytes;
}

int NichtGefunden() { return ERROR_FILE_NOT_FOUND; }

}  // namespace testhilfen
