// SPDX-License-Identifier: MIT
// The process entry point: the platform starts first, then the program body.
#include "platform/prozess.h"
#include "program/Ablauf.h"

int main(int argc, char** argv) {
  plattform::InitialisierePlattform(argc, argv);
  return brldoppel::ProgrammHauptteil();
}
