// SPDX-License-Identifier: MIT
// A libFuzzer target. The build makes one of it per check and names the check in PRUEFUNG
// (see Pruefungen.h); any broken property ends the run with what was broken.
#include <cstdio>
#include <cstdlib>

#include "fuzz/Pruefungen.h"

#define BRLDOPPEL_TEXT(name) #name
#define BRLDOPPEL_NAME(name) BRLDOPPEL_TEXT(name)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Daten, std::size_t Groesse) {
  const std::string fehler = pruefungen::PRUEFUNG(Daten, Groesse);
  if (!fehler.empty()) {
    std::fprintf(stderr, "%s: %s\n", BRLDOPPEL_NAME(PRUEFUNG), fehler.c_str());
    std::abort();
  }
  return 0;
}
