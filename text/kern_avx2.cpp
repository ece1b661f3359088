// SPDX-License-Identifier: MIT
// The kernel for x86-64 processors with AVX2: the generic scans built for AVX2 and the bit
// instructions that came with it, with line ends and form feeds found 32 bytes at a time, and
// a UTF-8 check of its own. Every function here that uses those instructions carries their
// target, and each entry of the kernel has everything it calls built into it (flatten), so
// that no code for AVX2 is shared with the rest of the program, which runs on any processor.
//
// Beside it, the kernel for processors with AVX-512 besides (F, BW and VBMI2): the AVX2 kernel
// with an encoder of its own into Latin-1, which takes the leads out of 64 bytes at a time
// with one instruction.
#include "text/kern.h"
#include "text/utf16.h"

#if BRLDOPPEL_AVX2
#include <cpuid.h>
#include <immintrin.h>

#define BRLDOPPEL_FUER_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt,lzcnt")))
#define BRLDOPPEL_EINSTIEG BRLDOPPEL_FUER_AVX2 __attribute__((flatten))

namespace texte {
namespace {

// The masks 32 bytes at a time, and of 32 units narrowed to bytes as the base kernel narrows
// them.
struct TAvx2 {
  template <class Ch>
  BRLDOPPEL_FUER_AVX2 static void Lade(const Ch* p, std::uint64_t& cr, std::uint64_t& lf, std::uint64_t& ff) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64 / sizeof(Ch) / 2));
    if constexpr (sizeof(Ch) == 1) {
      cr = Maske(a, '\r') | (Maske(b, '\r') << 32);
      lf = Maske(a, '\n') | (Maske(b, '\n') << 32);
      ff = Maske(a, '\f') | (Maske(b, '\f') << 32);
    } else {
      // The pack works in the halves of 128 bits, so its quarters come as a, b, a, b.
      const __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
      cr = Maske(v, '\r');
      lf = Maske(v, '\n');
      ff = Maske(v, '\f');
    }
  }
  BRLDOPPEL_FUER_AVX2 static std::uint64_t Maske(__m256i x, char c) {
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(c))));
  }
  BRLDOPPEL_FUER_AVX2 static std::uint64_t JenseitsLatin1(const char* p) {
    return JenseitsLatin1(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))) |
           JenseitsLatin1(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))) << 32;
  }
  BRLDOPPEL_FUER_AVX2 static std::uint64_t JenseitsLatin1(__m256i v) {
    const __m256i abC4 = _mm256_cmpeq_epi8(_mm256_max_epu8(v, _mm256_set1_epi8(static_cast<char>(0xC4))), v);
    const __m256i c2 = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xC2)));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(abC4, c2)));
  }
  BRLDOPPEL_FUER_AVX2 static std::uint64_t JenseitsLatin1(const char16_t* p) {
    const auto maske = [](__m256i v) BRLDOPPEL_FUER_AVX2 {
      const __m256i ascii = _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xFF80))), _mm256_setzero_si256());
      const __m256i buchstabe =
          _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xFFC0))), _mm256_set1_epi16(0xC0));
      return std::uint64_t{~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(ascii, buchstabe)))};
    };
    return maske(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))) |
           maske(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16))) << 32;
  }
  BRLDOPPEL_FUER_AVX2 static unsigned Bits(std::uint64_t x) { return static_cast<unsigned>(__builtin_popcountll(x)); }
};

// The bytes of a block of 32 moved k places on, the last k of the block before coming first.
template <int k>
BRLDOPPEL_FUER_AVX2 __m256i Davor256(__m256i block, __m256i vorher) {
  return _mm256_alignr_epi8(block, _mm256_permute2x128_si256(vorher, block, 0x21), 16 - k);
}

// A table of sixteen bytes in both halves, looked up by the nibbles in i.
BRLDOPPEL_FUER_AVX2 __m256i Nachschlagen(const char (&t)[16], __m256i i) {
  const __m128i tabelle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
  return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(tabelle), i);
}

// The rules of the base kernel's check (text/kern_basis.cpp), 32 bytes at a time and with
// fewer steps, by table lookups that SSE2 does not have.
//
// Each pair of neighbouring bytes is looked up in three tables, one for each nibble of the
// first byte and one for the high nibble of the second, and each gives a bit for every fault
// the pair could show; the pair is at fault where the three agree on a bit. The bits:
constexpr char kZuKurz = 1;        // a lead, and no continuation after it
constexpr char kZuLang = 2;        // a continuation after ASCII
constexpr char kUeberlang3 = 4;    // E0 80..9F
constexpr char kZuGross = 8;       // F4 to FF, then 90..BF
constexpr char kSurrogat = 16;     // ED A0..BF
constexpr char kUeberlang2 = 32;   // C0 or C1, then a continuation
constexpr char kAb1000 = 64;       // F0 80..8F (overlong), F5 to FF 80..8F (too large)
constexpr char kZweiFort = -128;   // a continuation after a continuation
// A pair that is none of these is fine by itself; a continuation after a continuation must
// stand two or three places after a lead of three or four bytes, and only there.
constexpr char kUebertrag = kZuKurz | kZuLang | kZweiFort;  // whatever the first low nibble
constexpr char kErstesHoch[16] = {
    kZuLang, kZuLang, kZuLang, kZuLang, kZuLang, kZuLang, kZuLang, kZuLang,
    kZweiFort, kZweiFort, kZweiFort, kZweiFort,
    kZuKurz | kUeberlang2, kZuKurz, kZuKurz | kUeberlang3 | kSurrogat, kZuKurz | kZuGross | kAb1000};
constexpr char kErstesTief[16] = {
    kUebertrag | kUeberlang3 | kUeberlang2 | kAb1000, kUebertrag | kUeberlang2, kUebertrag, kUebertrag,
    kUebertrag | kZuGross, kUebertrag | kZuGross | kAb1000, kUebertrag | kZuGross | kAb1000,
    kUebertrag | kZuGross | kAb1000, kUebertrag | kZuGross | kAb1000, kUebertrag | kZuGross | kAb1000,
    kUebertrag | kZuGross | kAb1000, kUebertrag | kZuGross | kAb1000, kUebertrag | kZuGross | kAb1000,
    kUebertrag | kZuGross | kAb1000 | kSurrogat, kUebertrag | kZuGross | kAb1000,
    kUebertrag | kZuGross | kAb1000};
constexpr char kZweitesHoch[16] = {
    kZuKurz, kZuKurz, kZuKurz, kZuKurz, kZuKurz, kZuKurz, kZuKurz, kZuKurz,
    kZuLang | kUeberlang2 | kZweiFort | kUeberlang3 | kAb1000,
    kZuLang | kUeberlang2 | kZweiFort | kUeberlang3 | kZuGross,
    kZuLang | kUeberlang2 | kZweiFort | kSurrogat | kZuGross,
    kZuLang | kUeberlang2 | kZweiFort | kSurrogat | kZuGross,
    kZuKurz, kZuKurz, kZuKurz, kZuKurz};

// Checks blocks of 32 bytes as the base kernel checks blocks of 16.
BRLDOPPEL_FUER_AVX2 __m128i PruefeBloecke256(const unsigned char* p, std::size_t bloecke, bool& fehler) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  __m256i falsch = _mm256_setzero_si256(), hoch = _mm256_setzero_si256(), vorher = _mm256_setzero_si256();
  for (std::size_t b = 0; b < bloecke; ++b) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * b));
    hoch = _mm256_or_si256(hoch, v);
    // ASCII after ASCII: nothing to check.
    if (_mm256_movemask_epi8(_mm256_or_si256(v, vorher)) != 0) {
      const __m256i davor1 = Davor256<1>(v, vorher);
      const __m256i paar = _mm256_and_si256(
          _mm256_and_si256(Nachschlagen(kErstesHoch, _mm256_and_si256(_mm256_srli_epi16(davor1, 4), nibble)),
                           Nachschlagen(kErstesTief, _mm256_and_si256(davor1, nibble))),
          Nachschlagen(kZweitesHoch, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
      // Two places after E0 and above, or three after F0 and above, bit 7 is set.
      const __m256i dritte = _mm256_subs_epu8(Davor256<2>(v, vorher), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
      const __m256i vierte = _mm256_subs_epu8(Davor256<3>(v, vorher), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
      const __m256i soll = _mm256_and_si256(_mm256_or_si256(dritte, vierte), _mm256_set1_epi8(kZweiFort));
      falsch = _mm256_or_si256(falsch, _mm256_xor_si256(paar, soll));
    }
    vorher = v;
  }
  fehler = !_mm256_testz_si256(falsch, falsch);
  return _mm_or_si128(_mm256_castsi256_si128(hoch), _mm256_extracti128_si256(hoch, 1));
}

#define BRLDOPPEL_FUER_AVX512 __attribute__((target("avx2,bmi,bmi2,popcnt,lzcnt,avx512f,avx512bw,avx512vbmi2")))

// The bits below n of 64, for n up to 64.
BRLDOPPEL_FUER_AVX512 inline std::uint64_t Unter(std::size_t n) { return _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(n)); }

// The bytes of nimm from the 64 of latin1, in their order, stored at z; gives where they end.
BRLDOPPEL_FUER_AVX512 inline char* Schreibe(char* z, __m512i latin1, std::uint64_t nimm) {
  const auto m = static_cast<std::size_t>(__builtin_popcountll(nimm));
  _mm512_mask_storeu_epi8(z, Unter(m), _mm512_maskz_compress_epi8(nimm, latin1));
  return z + m;
}

// TKern::KopiereLatin1, 64 bytes at a time, without a branch for each letter: the leads (C3)
// are taken out, and each continuation after one raised by 0x40 to the letter's number. A
// block stops at a byte of another character, or at a lead that no continuation follows; the
// bytes before it are written. The last block is loaded and stored under a mask, so that
// nothing beyond the text is read, nor beyond what is written. Its gain: "avx512-kernel" in
// bench/README.md.
BRLDOPPEL_FUER_AVX512 TKopiert KopiereLatin1Avx512(std::string_view t, std::size_t i, char* z) {
  const std::size_t n = t.size();
  const __m512i lead = _mm512_set1_epi8(static_cast<char>(0xC3));
  const __m512i ab0xC0 = _mm512_set1_epi8(static_cast<char>(0xC0));  // signed, continuations lie below
  const __m512i plus0x40 = _mm512_set1_epi8(0x40);
  // The block before ended with a lead, which it left out: its letter comes with the
  // continuation that starts this block.
  std::uint64_t davor = 0;
  while (i < n) {
    const std::size_t da = std::min<std::size_t>(64, n - i);
    const __m512i v = _mm512_maskz_loadu_epi8(Unter(da), t.data() + i);  // beyond the text: zeros, ASCII
    const std::uint64_t leads = _mm512_cmpeq_epi8_mask(v, lead);
    const std::uint64_t fortsetzungen = _mm512_cmplt_epi8_mask(v, ab0xC0);
    const std::uint64_t nach = (leads << 1) | davor;  // where a continuation must stand
    const std::uint64_t falsch = (_mm512_movepi8_mask(v) & ~(leads | nach)) | (nach & ~fortsetzungen);
    const __m512i latin1 = _mm512_mask_add_epi8(v, fortsetzungen, v, plus0x40);
    if (falsch != 0) [[unlikely]] {
      auto bis = static_cast<std::size_t>(__builtin_ctzll(falsch));
      // A lead whose next byte does not go on with it goes back to the caller with it.
      if ((nach >> bis) & 1u) {
        if (bis == 0) return {i - 1, z};
        --bis;
      }
      return {i + bis, Schreibe(z, latin1, ~leads & Unter(bis))};
    }
    z = Schreibe(z, latin1, ~leads & Unter(da));
    i += da;
    davor = leads >> 63;
  }
  return {i - davor, z};  // a lead at the text's end, left to the caller
}

// The entries of the kernel.
namespace einstieg {

BRLDOPPEL_EINSTIEG std::size_t PruefeUtf8Bloecke(const unsigned char* p, std::size_t n, bool& fehler, bool& hoch) {
  const std::size_t bloecke = n / 32;
  hoch = _mm_movemask_epi8(PruefeBloecke256(p, bloecke, fehler)) != 0;
  return 32 * bloecke;
}
BRLDOPPEL_EINSTIEG char* SchreibeUtf8(std::u16string_view t, char* p) { return utf16::SchreibeUtf8(t, p); }
BRLDOPPEL_EINSTIEG bool PaareVollstaendig(std::u16string_view t) { return utf16::PaareVollstaendig(t); }
BRLDOPPEL_EINSTIEG TFormularvorschub Formularvorschub8(std::string_view t, TVorrat& v) {
  return SucheFormularvorschub<TAvx2>(t, v);
}
BRLDOPPEL_EINSTIEG TFormularvorschub Formularvorschub16(std::u16string_view t, TVorrat& v) {
  return SucheFormularvorschub<TAvx2>(t, v);
}
BRLDOPPEL_EINSTIEG TZeilenenden Format8(std::string_view t, bool utf8, TFormatZaehler& z) {
  return ZaehleFormat<TAvx2>(t, utf8, z);
}
BRLDOPPEL_EINSTIEG std::size_t NachLatin1(std::string_view t, std::size_t i) { return texte::NachLatin1<TAvx2>(t, i); }
BRLDOPPEL_EINSTIEG std::size_t NachLatin1(std::u16string_view t, std::size_t i) { return texte::NachLatin1<TAvx2>(t, i); }
BRLDOPPEL_EINSTIEG TZeilenenden Format16(std::u16string_view t, TFormatZaehler& z) {
  return ZaehleFormat<TAvx2>(t, false, z);
}

}  // namespace einstieg

// What the processor has of what the two kernels use.
struct TMerkmale {
  bool avx2 = false;
  bool avx512 = false;  // AVX-512 F, BW and VBMI2, besides all of AVX2's
};

// Asks the processor itself, and only when a kernel is first chosen: the compiler's own check
// runs at every start, and on a virtual machine each question to the processor is slow.
TMerkmale Frage() {
  TMerkmale m;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return m;
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0 || (c & bit_POPCNT) == 0) return m;
  // The registers the system saves: the 256-bit ones are bits 1 and 2 of XCR0; the mask
  // registers and both parts of the 512-bit ones bits 5 to 7.
  unsigned xcr0 = 0, hoch = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(hoch) : "c"(0));
  if ((xcr0 & 6u) != 6u) return m;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return m;
  const unsigned b7 = b, c7 = c;
  if ((b7 & bit_AVX2) == 0 || (b7 & bit_BMI) == 0 || (b7 & bit_BMI2) == 0) return m;
  if (__get_cpuid(0x80000001u, &a, &b, &c, &d) == 0 || (c & bit_LZCNT) == 0) return m;
  m.avx2 = true;
  m.avx512 = (xcr0 & 0xE0u) == 0xE0u && (b7 & bit_AVX512F) != 0 && (b7 & bit_AVX512BW) != 0 && (c7 & bit_AVX512VBMI2) != 0;
  return m;
}

const TMerkmale& Merkmale() {
  static const TMerkmale m = Frage();
  return m;
}

bool Verfuegbar() { return Merkmale().avx2; }
bool Avx512Verfuegbar() { return Merkmale().avx512; }

// The entries of both kernels: the AVX-512 one differs only in its name, its question to the
// processor and its encoder into Latin-1.
constexpr TKern MitAvx2(std::string_view name, bool (*verfuegbar)(), decltype(TKern::KopiereLatin1) kopiereLatin1) {
  return {
      .Name = name,
      .Verfuegbar = verfuegbar,
      .PruefeUtf8Bloecke = einstieg::PruefeUtf8Bloecke,
      .SchreibeUtf8 = einstieg::SchreibeUtf8,
      .PaareVollstaendig = einstieg::PaareVollstaendig,
      .KopiereLatin1 = kopiereLatin1,
      .formularvorschub8 = einstieg::Formularvorschub8,
      .formularvorschub16 = einstieg::Formularvorschub16,
      .format8 = einstieg::Format8,
      .format16 = einstieg::Format16,
      .nachLatin1_8 = einstieg::NachLatin1,
      .nachLatin1_16 = einstieg::NachLatin1,
  };
}

}  // namespace

const TKern kAvx2Kern = MitAvx2("avx2", Verfuegbar, nullptr);
const TKern kAvx512Kern = MitAvx2("avx512", Avx512Verfuegbar, KopiereLatin1Avx512);

}  // namespace texte
#endif
