// SPDX-License-Identifier: MIT
#include "text/kern.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace texte {
namespace {

constexpr std::array kKerne = {
    &kBasisKern,
#if BRLDOPPEL_AVX2
    &kAvx2Kern,
    &kAvx512Kern,
#endif
};

// BRLDOPPEL_KERNEL, where it is set and not empty. It lets the end-to-end tables and the
// benchmark run each kernel on one machine; all kernels give the same results, and the switch
// chooses nothing else.
std::optional<std::string_view> Kernwahl() {
  const char* name = std::getenv("BRLDOPPEL_KERNEL");
  if (name == nullptr || *name == '\0') return std::nullopt;
  return std::string_view(name);
}

// The kernel BRLDOPPEL_KERNEL names, where the processor runs it; else the best it runs, the
// last of the list.
const TKern* Erster() {
  const auto name = Kernwahl();
  const TKern* bester = &kBasisKern;
  for (const TKern* k : kKerne) {
    if (!k->Verfuegbar()) continue;
    if (k->Name == name) return k;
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

std::optional<std::string> FalscheKernwahl() {
  const auto name = Kernwahl();
  if (!name) return std::nullopt;
  for (const TKern* k : kKerne) {
    if (k->Verfuegbar() && k->Name == *name) return std::nullopt;
  }
  return std::string(*name);
}

std::string LauffaehigeKerne() {
  std::string namen;
  for (const TKern* k : kKerne) {
    if (!k->Verfuegbar()) continue;
    if (!namen.empty()) namen += ", ";
    namen += k->Name;
  }
  return namen;
}

void WaehleKern(const TKern& K) { Gewaehlt() = &K; }

}  // namespace texte
