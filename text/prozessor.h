// SPDX-License-Identifier: MIT
#pragma once
// Which instructions of the processor the scans may use beyond those every x86-64 has.

// Code for AVX2 processors is built next to the rest and chosen at run time where the
// processor has the instructions.
#if defined(__x86_64__) && defined(__SSE2__) && defined(__GNUC__)
#define BRLDOPPEL_AVX2 1
// For a function built for such processors: AVX2 and the bit instructions that came with it.
#define BRLDOPPEL_FUER_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt,lzcnt")))
#else
#define BRLDOPPEL_AVX2 0
#endif

namespace texte {

/// True where the code for 256-bit instructions may run: the processor has them, and they
/// are not turned off.
bool Avx2();
/// Turns that code off or on again; the tests turn it off to run the other code on the same
/// machine.
void ErlaubeAvx2(bool Erlaubt);

}  // namespace texte
