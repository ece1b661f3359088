// SPDX-License-Identifier: MIT
// The process entry point: the platform starts first, then the program body. The arguments
// are read from the whole command line by the program's own rules.
#include "platform/prozess.h"
#include "program/Ablauf.h"

int wmain(int, wchar_t**) {
  plattform::InitialisierePlattform(0, nullptr);
  return brldoppel::ProgrammHauptteil();
}
