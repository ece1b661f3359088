// libFuzzer target: see Pruefungen.h.
#include <cstdio>
#include <cstdlib>

#include "fuzz/Pruefungen.h"

// Hands each input to the line-list check and aborts on a non-empty report, which libFuzzer
// records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Daten, std::size_t Groesse) {
  const std::string fehler = pruefungen::Zeilenliste(Daten, Groesse);
  if (!fehler.empty()) {
    std::fprintf(stderr, "Zeilenliste: %s\n", fehler.c_str());
    std::abort();
  }
  return 0;
}
