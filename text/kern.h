// SPDX-License-Identifier: MIT
#pragma once
// The scans that look at every character of a text, one kernel of them per instruction set of
// the processor, and the one place where a kernel is chosen.
//
// Each kernel is the same generic code (the templates of zeichen.h and seitenformat.h, the
// UTF-16 scans of utf16.h) built for one instruction set, in a file of its own:
// text/kern_basis.cpp for what every processor of the build's kind has, text/kern_avx2.cpp for
// x86-64 processors with AVX2. Only the UTF-8 check of whole blocks is written for each
// instruction set, since the instructions it takes differ. What the AVX2 kernel gains is
// "avx2-kernel" in bench/README.md.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/seitenformat.h"
#include "text/zeichen.h"

// The kernel for AVX2 processors is built next to the base one where the compiler can target
// it function by function.
#if defined(__x86_64__) && defined(__SSE2__) && defined(__GNUC__)
#define BRLDOPPEL_AVX2 1
#else
#define BRLDOPPEL_AVX2 0
#endif

namespace texte {

/// Where TKern::KopiereLatin1 stopped: in the text, and in what it wrote.
struct TKopiert {
  std::size_t Bis;
  char* Ende;
};

struct TKern {
  /// How the kernel is named, also in BRLDOPPEL_KERNEL: "sse2" (or "skalar" where there is no
  /// SSE2), "avx2", "avx512".
  std::string_view Name;
  /// Whether this processor can run it.
  bool (*Verfuegbar)();

  /// texte::SucheFormularvorschub, which goes on with what Vorrat keeps of the search before.
  TFormularvorschub SucheFormularvorschub(std::string_view Text, TVorrat& Vorrat) const {
    return formularvorschub8(Text, Vorrat);
  }
  TFormularvorschub SucheFormularvorschub(std::u16string_view Text, TVorrat& Vorrat) const {
    return formularvorschub16(Text, Vorrat);
  }
  /// The lines of a stretch fed to Zaehler, as texte::ZaehleFormat does.
  TZeilenenden ZaehleFormat(std::string_view Text, bool Utf8, TFormatZaehler& Zaehler) const {
    return format8(Text, Utf8, Zaehler);
  }
  TZeilenenden ZaehleFormat(std::u16string_view Text, TFormatZaehler& Zaehler) const { return format16(Text, Zaehler); }
  /// Checks the UTF-8 structure of the whole blocks at the start of p (the kernel's block size
  /// of 16 or 32 bytes), as texte::PruefeUtf8 describes it, without a sequence cut at their
  /// end; gives the bytes checked. Fehler: a fault was found; Hoch: a byte above 0x7F.
  std::size_t (*PruefeUtf8Bloecke)(const unsigned char* p, std::size_t n, bool& Fehler, bool& Hoch);
  /// texte::SchreibeUtf8 and texte::PaareVollstaendig (text/unicode.h).
  char* (*SchreibeUtf8)(std::u16string_view Text, char* Ziel);
  bool (*PaareVollstaendig)(std::u16string_view Text);
  /// texte::NachLatin1 (text/zeichen.h).
  std::size_t NachLatin1(std::string_view Text, std::size_t Ab) const { return nachLatin1_8(Text, Ab); }
  std::size_t NachLatin1(std::u16string_view Text, std::size_t Ab) const { return nachLatin1_16(Text, Ab); }
  /// Writes UTF-8 from Text[Ab] on at Ziel as the bytes of Latin-1: ASCII as it is, and the
  /// letters from U+00C0 to U+00FF (C3 and a continuation) as their numbers, up to a byte of
  /// another character, a lead that no continuation follows, or the text's end; Ziel has room
  /// for a byte a byte of Text (texte::SchreibeAnsi, where the code page's table is Latin-1).
  /// Gives where it stopped in both. None (nullptr) where the kernel has no faster way than
  /// the encoder's own.
  TKopiert (*KopiereLatin1)(std::string_view Text, std::size_t Ab, char* Ziel);

  // Behind the overloads above; each kernel file fills them in.
  TFormularvorschub (*formularvorschub8)(std::string_view, TVorrat&);
  TFormularvorschub (*formularvorschub16)(std::u16string_view, TVorrat&);
  TZeilenenden (*format8)(std::string_view, bool, TFormatZaehler&);
  TZeilenenden (*format16)(std::u16string_view, TFormatZaehler&);
  std::size_t (*nachLatin1_8)(std::string_view, std::size_t);
  std::size_t (*nachLatin1_16)(std::u16string_view, std::size_t);
};

/// The kernel the scans use: the best that the processor runs, or the one that the environment
/// variable BRLDOPPEL_KERNEL names. Chosen on the first call, once.
const TKern& Kern();
/// The value of BRLDOPPEL_KERNEL where it names no kernel that this processor runs: the
/// program refuses it, so that a run asked for one kernel never runs another. Nothing where the
/// variable is unset or empty, or names a kernel that runs.
std::optional<std::string> FalscheKernwahl();
/// The names of the kernels this processor runs, the base one first, joined by ", ".
std::string LauffaehigeKerne();
/// Every kernel of the build, the base one first, whether this processor runs it or not.
std::span<const TKern* const> Kerne();
/// Makes K the kernel the scans use, for the tests, which run each kernel on one machine.
/// K must be Verfuegbar.
void WaehleKern(const TKern& K);

/// The kernels, each in its own file.
extern const TKern kBasisKern;
#if BRLDOPPEL_AVX2
extern const TKern kAvx2Kern;
extern const TKern kAvx512Kern;
#endif

}  // namespace texte
