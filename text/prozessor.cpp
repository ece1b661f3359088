// SPDX-License-Identifier: MIT
#include "text/prozessor.h"

namespace texte {
namespace {

bool erlaubt = true;

}  // namespace

bool Avx2() {
#if BRLDOPPEL_AVX2
  static const bool hat = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  return erlaubt && hat;
#else
  return false;
#endif
}

void ErlaubeAvx2(bool Erlaubt) { erlaubt = Erlaubt; }

}  // namespace texte
