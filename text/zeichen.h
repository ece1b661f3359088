// SPDX-License-Identifier: MIT
#pragma once
// Scans over text: the lines of a stretch, and the end of a page.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "text/prozessor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if BRLDOPPEL_AVX2
#include <immintrin.h>
#endif

namespace texte {

/// The number of bits set. std::popcount calls a routine of the compiler's library where the
/// processor's own instruction may not be assumed; this takes a dozen steps in place.
inline unsigned Bits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

/// What splitting a stretch of text into lines found.
struct TZeilenenden {
  bool nurCrLf = true;  // every line end was CR LF (also when there was none)
  bool nurLf = true;    // every line end was a lone LF (also when there was none)
  bool amEnde = false;  // the stretch ends with a line end
  std::size_t letztesFF = static_cast<std::size_t>(-1);  // the last form feed; -1 without one
};

#if defined(__SSE2__)
namespace detail {

// Bit masks of the CRs, LFs and form feeds among the 64 bytes at p: a bit per character, so
// 64 bits for bytes and 32 for 16-bit units.
template <class Ch>
inline std::uint64_t Maske(__m128i block, Ch c) {
  if constexpr (sizeof(Ch) == 1) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(c)))));
  } else {
    const __m128i gleich = _mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(c)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(gleich, _mm_setzero_si128())));
  }
}

template <class Ch>
inline std::uint64_t Maske64(__m128i a, __m128i b, __m128i c, __m128i d, Ch z) {
  constexpr int k = 16 / sizeof(Ch);
  return Maske(a, z) | (Maske(b, z) << k) | (Maske(c, z) << (2 * k)) | (Maske(d, z) << (3 * k));
}

/// Finds the masks sixteen bytes at a time, as every x86-64 processor can.
struct TMasken128 {
  template <class Ch>
  static void Lade(const Ch* p, std::uint64_t& cr, std::uint64_t& lf, std::uint64_t& ff);
  /// Of UTF-8 bytes: the bits of the bytes that are no continuation byte, and of the leads
  /// of four bytes, F0 and above.
  static void Einheiten(const char* p, std::uint64_t& erste, std::uint64_t& vierer) {
    const auto* q = reinterpret_cast<const __m128i*>(p);
    const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1);
    const __m128i c = _mm_loadu_si128(q + 2), d = _mm_loadu_si128(q + 3);
    const auto bits = [](__m128i x) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))); };
    // Signed, continuation bytes lie at or below 0xBF.
    const __m128i fortsetzung = _mm_set1_epi8(static_cast<char>(0xBF));
    const auto ersteBits = [&](__m128i x) { return bits(_mm_cmpgt_epi8(x, fortsetzung)); };
    erste = ersteBits(a) | ersteBits(b) << 16 | ersteBits(c) << 32 | ersteBits(d) << 48;
    const __m128i f0 = _mm_set1_epi8(static_cast<char>(0xF0));
    const auto vierBits = [&](__m128i x) { return bits(_mm_cmpeq_epi8(_mm_max_epu8(x, f0), x)); };
    vierer = vierBits(a) | vierBits(b) << 16 | vierBits(c) << 32 | vierBits(d) << 48;
  }
};

template <class Ch>
inline void TMasken128::Lade(const Ch* p, std::uint64_t& cr, std::uint64_t& lf, std::uint64_t& ff) {
  const auto* q = reinterpret_cast<const __m128i*>(p);
  const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1);
  const __m128i c = _mm_loadu_si128(q + 2), d = _mm_loadu_si128(q + 3);
  cr = Maske64(a, b, c, d, Ch('\r'));
  lf = Maske64(a, b, c, d, Ch('\n'));
  ff = Maske64(a, b, c, d, Ch('\f'));
}

#if BRLDOPPEL_AVX2
/// Finds the masks of bytes 32 at a time, for processors with AVX2; those of 16-bit units as
/// TMasken128 does. On the 100 MB book of bench/ the whole run takes 0.164 s so against
/// 0.168 s with TMasken128 (release build, tmpfs, one processor, medians of 31 runs taken in
/// turn).
struct TMasken256 {
  template <class Ch>
  static void Lade(const Ch* p, std::uint64_t& cr, std::uint64_t& lf, std::uint64_t& ff) {
    if constexpr (sizeof(Ch) == 1) {
      LadeBytes(reinterpret_cast<const char*>(p), cr, lf, ff);
    } else {
      TMasken128::Lade(p, cr, lf, ff);
    }
  }
  BRLDOPPEL_FUER_AVX2 static void LadeBytes(const char* p, std::uint64_t& cr, std::uint64_t& lf, std::uint64_t& ff) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    cr = Maske(a, '\r') | (Maske(b, '\r') << 32);
    lf = Maske(a, '\n') | (Maske(b, '\n') << 32);
    ff = Maske(a, '\f') | (Maske(b, '\f') << 32);
  }
  BRLDOPPEL_FUER_AVX2 static std::uint64_t Maske(__m256i x, char c) {
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(c))));
  }
  /// As TMasken128::Einheiten.
  BRLDOPPEL_FUER_AVX2 static void Einheiten(const char* p, std::uint64_t& erste, std::uint64_t& vierer) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    erste = ErsteBits(a) | ErsteBits(b) << 32;
    vierer = VierBits(a) | VierBits(b) << 32;
  }
  BRLDOPPEL_FUER_AVX2 static std::uint64_t ErsteBits(__m256i x) {
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(x, _mm256_set1_epi8(static_cast<char>(0xBF)))));
  }
  BRLDOPPEL_FUER_AVX2 static std::uint64_t VierBits(__m256i x) {
    const __m256i f0 = _mm256_set1_epi8(static_cast<char>(0xF0));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(x, f0), x)));
  }
};
#endif

}  // namespace detail
#else
namespace detail {

/// The masks a byte at a time, where the processor has no SSE2.
struct TMasken128 {
  template <class Ch>
  static void Lade(const Ch* p, std::uint64_t& cr, std::uint64_t& lf, std::uint64_t& ff) {
    cr = lf = ff = 0;
    for (std::size_t k = 0; k < 64 / sizeof(Ch); ++k) {
      cr |= std::uint64_t{p[k] == Ch('\r')} << k;
      lf |= std::uint64_t{p[k] == Ch('\n')} << k;
      ff |= std::uint64_t{p[k] == Ch('\f')} << k;
    }
  }
  static void Einheiten(const char* p, std::uint64_t& erste, std::uint64_t& vierer) {
    erste = vierer = 0;
    for (std::size_t k = 0; k < 64; ++k) {
      const auto byte = static_cast<unsigned char>(p[k]);
      erste |= std::uint64_t{(byte & 0xC0) != 0x80} << k;
      vierer |= std::uint64_t{byte >= 0xF0} << k;
    }
  }
};

}  // namespace detail
#endif

/// Where a page ends: the position of the first form feed of a text (npos without one), and
/// the number of LFs before it.
struct TSeitenende {
  std::size_t ff;
  std::size_t lfs;
};

namespace detail {

template <class M, class Ch>
TSeitenende SucheSeitenende(std::basic_string_view<Ch> text) {
  const std::size_t n = text.size();
  std::size_t i = 0, lfs = 0;
  constexpr std::size_t kJeBlock = 64 / sizeof(Ch);
  for (; i + kJeBlock <= n; i += kJeBlock) {
    std::uint64_t cr, lf, ff;
    M::Lade(text.data() + i, cr, lf, ff);
    if (ff != 0) {
      const auto k = static_cast<unsigned>(__builtin_ctzll(ff));
      return {i + k, lfs + Bits(lf & ((std::uint64_t{1} << k) - 1))};
    }
    lfs += Bits(lf);
  }
  for (; i < n; ++i) {
    if (text[i] == Ch('\f')) return {i, lfs};
    lfs += text[i] == Ch('\n') ? 1 : 0;
  }
  return {std::basic_string_view<Ch>::npos, lfs};
}

#if BRLDOPPEL_AVX2
template <class Ch>
BRLDOPPEL_FUER_AVX2 __attribute__((flatten)) TSeitenende SucheSeitenendeMitAvx2(std::basic_string_view<Ch> text) {
  return SucheSeitenende<TMasken256>(text);
}
#endif

}  // namespace detail

/// The first form feed of text and the LFs before it, found in one scan of 64 bytes at a
/// time: the second pass needs both of every page. Before, memchr found the form feed and a
/// second scan counted the LFs sixteen bytes at a time; now the 100 MB book of bench/ takes
/// 0.143 s against 0.149 s, the Unicode braille book 0.153 s against 0.155 s and the UTF-16
/// book 0.122 s against 0.124 s (release build, tmpfs, one processor, medians of 11 to 21
/// runs taken in turn). Without AVX2 the one scan is as fast as the two were.
template <class Ch>
TSeitenende SucheSeitenende(std::basic_string_view<Ch> text) {
#if BRLDOPPEL_AVX2
  if (text.size() * sizeof(Ch) >= 64 && Avx2()) return detail::SucheSeitenendeMitAvx2(text);
#endif
  return detail::SucheSeitenende<detail::TMasken128>(text);
}

/// Calls zeile(anfang, ende, ff) for each line of a stretch of text, in order, where ff is
/// the position of the line's first form feed, or -1 without one. A line ends at CR LF, at a
/// lone CR or at a lone LF; a line end at the very end adds no line; every other character,
/// the form feed among them, is part of its line. This is the one rule by which the tool
/// splits text into lines: the line list, the format count and the doubling all use it.
///
/// Line ends and form feeds are found 64 bytes at a time, CR LF pairs told from lone CRs and
/// LFs by the masks of both, in one pass: the whole run takes 0.161 s so on the 100 MB book of
/// bench/ against 0.275 s looking at one character at a time, 0.198 s against 0.286 s on the
/// Unicode braille book and 0.141 s against 0.201 s on the UTF-16 book.
///
/// Where the processor takes 64 bytes at once, block sees each block of them before its lines
/// go to zeile: block(i, anfang, enden, trenner, ohneFF), where the block starts at i, the
/// first line that ends in it starts at anfang, bit k of enden is set where a line ends at
/// i + k and bit k of trenner where a CR or LF stands at i + k. Where ohneFF, neither the
/// block nor the line open before it holds a form feed, and block may take the block's lines
/// itself and give true; zeile is then not called for them.
///
/// M finds the masks of the CRs, LFs and form feeds of a block where the processor can.
template <class M = detail::TMasken128, class Ch, class F, class B>
TZeilenenden ZerlegeZeilen(std::basic_string_view<Ch> text, F&& zeile, [[maybe_unused]] B&& block) {
  constexpr std::size_t kKeins = static_cast<std::size_t>(-1);
  TZeilenenden gefunden;
  const std::size_t n = text.size();
  std::size_t anfang = 0;
  std::size_t ersterFF = kKeins;  // of the line that is open
  std::size_t i = 0;
  // The LF at i ends the line of a CR before it, which was taken already.
  bool lfGenommen = false;
#if defined(__SSE2__)
  constexpr std::size_t kJeBlock = 64 / sizeof(Ch);
  constexpr std::uint64_t kLetztes = std::uint64_t{1} << (kJeBlock - 1);
  bool nurCrLf = true, nurLf = true;
  for (; i + kJeBlock <= n; i += kJeBlock) {
    std::uint64_t cr, lf, ff;
    M::Lade(text.data() + i, cr, lf, ff);
    const std::uint64_t schonGenommen = lfGenommen ? 1u : 0u;
    const bool naechstesLf = i + kJeBlock < n && text[i + kJeBlock] == Ch('\n');
    const std::uint64_t crLf = cr & ((lf >> 1) | (naechstesLf ? kLetztes : 0u));
    const std::uint64_t einzelnesLf = lf & ~(crLf << 1) & ~schonGenommen;
    const std::uint64_t einzelnesCr = cr & ~crLf;
    nurCrLf = nurCrLf && (einzelnesLf | einzelnesCr) == 0;
    nurLf = nurLf && (crLf | einzelnesCr) == 0;
    if (ff != 0) gefunden.letztesFF = i + 63 - static_cast<unsigned>(__builtin_clzll(ff));
    const std::uint64_t enden = crLf | einzelnesLf | einzelnesCr;
    // block sees every block, also one without a line end.
    if (block(i, anfang, enden, cr | lf, ff == 0 && ersterFF == kKeins) && enden != 0) {
      const unsigned letztes = 63 - static_cast<unsigned>(__builtin_clzll(enden));
      anfang = i + letztes + 1 + ((crLf >> letztes) & 1u);
    } else {
      // Line ends and form feeds in their order; a form feed never stands where a line ends.
      std::uint64_t ereignisse = enden | ff;
      while (ereignisse != 0) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctzll(ereignisse));
        ereignisse &= ereignisse - 1;
        const std::size_t p = i + bit;
        if ((ff >> bit) & 1u) {
          if (ersterFF == kKeins) ersterFF = p;
          continue;
        }
        zeile(anfang, p, ersterFF);
        ersterFF = kKeins;
        anfang = p + 1 + ((crLf >> bit) & 1u);
      }
    }
    lfGenommen = (crLf & kLetztes) != 0;
  }
  gefunden.nurCrLf = nurCrLf;
  gefunden.nurLf = nurLf;
#endif
  if (lfGenommen) ++i;
  while (i < n) {
    const Ch c = text[i];
    if (c == Ch('\f')) {
      if (ersterFF == kKeins) ersterFF = i;
      gefunden.letztesFF = i;
    }
    if (c != Ch('\r') && c != Ch('\n')) {
      ++i;
      continue;
    }
    zeile(anfang, i, ersterFF);
    ersterFF = kKeins;
    const bool crLf = c == Ch('\r') && i + 1 < n && text[i + 1] == Ch('\n');
    gefunden.nurCrLf = gefunden.nurCrLf && crLf;
    gefunden.nurLf = gefunden.nurLf && c == Ch('\n');
    i += crLf ? 2 : 1;
    anfang = i;
  }
  if (anfang < n) zeile(anfang, n, ersterFF);
  gefunden.amEnde = n > 0 && anfang == n;
  return gefunden;
}

template <class Ch, class F>
TZeilenenden ZerlegeZeilen(std::basic_string_view<Ch> text, F&& zeile) {
  return ZerlegeZeilen(text, std::forward<F>(zeile),
                       [](std::size_t, std::size_t, std::uint64_t, std::uint64_t, bool) { return false; });
}

/// Calls zeile(view) for each line of a stretch of text, split by ZerlegeZeilen. Gives true
/// when the stretch ends with a line end.
template <class Ch, class F>
bool FuerJedeZeile(std::basic_string_view<Ch> text, F&& zeile) {
  return ZerlegeZeilen(text, [&](std::size_t anfang, std::size_t ende, std::size_t) {
           zeile(text.substr(anfang, ende - anfang));
         }).amEnde;
}

/// The length of v without a character at its end that v holds only in part: the high half
/// of a surrogate pair in UTF-16, the first bytes of a sequence where v is UTF-8. A sequence
/// that begins v and cannot end within it is invalid and left whole, for the check to find.
template <class Ch>
std::size_t OhneTeilzeichen(std::basic_string_view<Ch> v, bool Utf8) {
  std::size_t n = v.size();
  if constexpr (sizeof(Ch) == 2) {
    if (n > 1 && v[n - 1] >= 0xD800 && v[n - 1] <= 0xDBFF) --n;
  } else {
    if (!Utf8 || n == 0) return n;
    std::size_t k = n - 1;
    while (k > 0 && n - k < 4 && (static_cast<unsigned char>(v[k]) & 0xC0) == 0x80) --k;
    const auto b = static_cast<unsigned char>(v[k]);
    const std::size_t laenge = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (n - k < laenge && k > 0) n = k;
  }
  return n;
}

}  // namespace texte
