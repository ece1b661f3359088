// SPDX-License-Identifier: MIT
#include "text/prozessor.h"

#include <cstdlib>
#include <string_view>

#if BRLDOPPEL_AVX2
#include <cpuid.h>
#endif

namespace texte {
namespace {

// BRLDOPPEL_KERNEL=sse2 runs the code that every x86-64 processor has even where AVX2 is
// there, so that the end-to-end tables and the benchmark can run each kernel on one machine.
// Both kernels give the same results; the switch chooses nothing else.
bool& Freigabe() {
  static bool erlaubt = [] {
    const char* kern = std::getenv("BRLDOPPEL_KERNEL");
    return kern == nullptr || std::string_view(kern) != "sse2";
  }();
  return erlaubt;
}

#if BRLDOPPEL_AVX2
// Asks the processor itself, and only when a scan first needs to know: the compiler's own
// check runs at every start, and on a virtual machine each question to the processor is slow.
bool HatAvx2() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0 || (c & bit_POPCNT) == 0) return false;
  // The system must save the 256-bit registers: bits 1 and 2 of XCR0.
  unsigned xcr0 = 0, hoch = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(hoch) : "c"(0));
  if ((xcr0 & 6u) != 6u) return false;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  if ((b & bit_AVX2) == 0 || (b & bit_BMI) == 0 || (b & bit_BMI2) == 0) return false;
  return __get_cpuid(0x80000001u, &a, &b, &c, &d) != 0 && (c & bit_LZCNT) != 0;
}
#endif

}  // namespace

bool Avx2() {
#if BRLDOPPEL_AVX2
  static const bool hat = HatAvx2();
  return Freigabe() && hat;
#else
  return false;
#endif
}

void ErlaubeAvx2(bool Erlaubt) { Freigabe() = Erlaubt; }

}  // namespace texte
