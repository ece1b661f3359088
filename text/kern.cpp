// SPDX-License-Identifier: MIT
#include "text/kern.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace texte {
namespace {

constexpr std::array kKerne = {
    &kBasisKern,
#if BRLDOPPEL_AVX2
    &kAvx2Kern,
#endif
};

// The best kernel the processor runs, the last of the list; or the one that BRLDOPPEL_KERNEL
// names, where the processor runs it, so that the end-to-end tables and the benchmark can run
// each kernel on one machine. All kernels give the same results; the switch chooses nothing
// else.
const TKern* Erster() {
  const char* name = std::getenv("BRLDOPPEL_KERNEL");
  const TKern* bester = &kBasisKern;
  for (const TKern* k : kKerne) {
    if (!k->Verfuegbar()) continue;
    if (name != nullptr && k->Name == name) return k;
    bester = k;
  }
  return bester;
}

const TKern*& Gewaehlt() {
  static const TKern* kern = Erster();
  return kern;
}

}  // namespace

const TKern& Kern() { return *Gewaehlt(); }

std::span<const TKern* const> Kerne() { return kKerne; }

void WaehleKern(const TKern& K) { Gewaehlt() = &K; }

}  // namespace texte
