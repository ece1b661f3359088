// SPDX-License-Identifier: MIT
#include "platform/prozess.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>

#include "platform/region.h"
#include "platform/namen_posix.h"
#include "platform/procfs_posix.h"

namespace plattform {
namespace {

std::vector<std::u16string> argumente;
std::u16string aufrufname;

[[noreturn]] void EndeOhneBericht() { std::_Exit(3); }

std::u16string LetzteKomponente(const std::u16string& pfad) {
  const auto pos = pfad.find_last_of(u'/');
  return pos == std::u16string::npos ? pfad : pfad.substr(pos + 1);
}

}  // namespace

void InitialisierePlattform(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) argumente.push_back(posix::VonSystem(argv[i]));
  if (argc > 0 && argv[0] != nullptr) aufrufname = posix::VonSystem(argv[0]);

  // A closed pipe or a file-size limit makes a write fail with an error instead of killing
  // the process, so that the run can report it.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit keinAbbild{0, 0};
  ::setrlimit(RLIMIT_CORE, &keinAbbild);
  std::set_terminate(EndeOhneBericht);

  LadeFormatSettings();
}

std::optional<std::u16string> Kommandozeile() { return std::nullopt; }

std::vector<std::u16string> Argumente() { return argumente; }

bool LangeOptionenUeblich() { return true; }

// The program file as the system names it (Linux: /proc/self/exe), else the name it was
// started by.
std::u16string Programmdateiname() {
  const std::string pfad = posix::Programmpfad();
  return LetzteKomponente(pfad.empty() ? aufrufname : posix::VonSystem(pfad));
}

int Ausgangsstatus(TAusgang Ausgang) {
  switch (Ausgang) {
    case TAusgang::Erfolg: return 0;
    case TAusgang::Befehlszeile: return 2;
    case TAusgang::Fehlschlag: return 1;
  }
  return 1;
}

void BeiProzessende(void (*Prozedur)()) { std::atexit(Prozedur); }

namespace {
// POSIX has no error mode; storing it keeps the set-and-restore sequence observable.
std::uint32_t aktuellerModus = 0;
}  // namespace

std::uint32_t SetErrorMode(std::uint32_t Modus) {
  const std::uint32_t alt = aktuellerModus;
  aktuellerModus = Modus;
  return alt;
}

}  // namespace plattform
