// SPDX-License-Identifier: MIT
#pragma once
// The scans of UTF-16 text that the kernels share: written once for the 128-bit instructions
// that every kernel has, and built into each kernel file with its own instruction set
// (text/kern_basis.cpp, text/kern_avx2.cpp). The rest of the program reaches them through
// texte::SchreibeUtf8 and texte::PaareVollstaendig (text/unicode.h).

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace texte::utf16 {

inline bool IstHoch(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IstTief(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One character at t[i], moving i and p on: one unit, or the two of a pair.
inline void Einzeln(std::u16string_view t, std::size_t& i, char*& p) {
  const auto byte = [&p](char32_t b) { *p++ = static_cast<char>(b); };
  char32_t c = t[i++];
  if (c < 0x80) {
    byte(c);
    return;
  }
  if (IstHoch(c) && i < t.size() && IstTief(t[i])) {
    c = 0x10000 + ((c - 0xD800) << 10) + (t[i] - 0xDC00);
    ++i;
  } else if (IstHoch(c) || IstTief(c)) {
    c = 0xFFFD;
  }
  if (c < 0x800) {
    byte(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
  } else {
    // Four bytes for the two units of a pair: still no more than three a unit.
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
  }
  byte(0x80 | (c & 0x3F));
}


// Runs of one kind of character (ASCII, two bytes such as Greek or Cyrillic, three bytes such as
// braille) go eight units at a time: from each group of eight, the run of the first unit's kind
// is written, by stores of all eight whose bytes beyond the run the next ones overwrite (the
// three-byte ones 26 bytes, so only where nine units or more are left, three bytes of room
// each). A surrogate, and the last eight units, go one character at a time. A whole group
// moves on by a fixed count, so that the next load need not wait for the masks of this one.
// Its gain: "utf8-laeufe" in bench/README.md.
inline char* SchreibeUtf8(std::u16string_view t, char* p) {
  const std::size_t n = t.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto je = [](int wert) { return _mm_set1_epi16(static_cast<short>(wert)); };
  const auto gleich = [](__m128i a, __m128i b) { return _mm_movemask_epi8(_mm_cmpeq_epi16(a, b)); };
  // Moves on past the run of units at the start of a mask, each written as `bytes` bytes. Bits
  // 2k and 2k + 1 of a mask stand for unit k.
  const auto weiter = [&i, &p](int maske, std::size_t bytes) {
    if (maske == 0xFFFF) {
      p += 8 * bytes;
      i += 8;
      return;
    }
    const std::size_t k = std::size_t(__builtin_ctz(~static_cast<unsigned>(maske))) / 2;
    p += bytes * k;
    i += k;
  };
  const __m128i null = _mm_setzero_si128();
  const __m128i sechsBits = je(0x3F);
  while (i + 9 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
    const int ascii = gleich(_mm_and_si128(v, je(0xFF80)), null);
    const __m128i oben = _mm_and_si128(v, je(0xF800));
    const int unter800 = gleich(oben, null);
    const int drei = ~(unter800 | gleich(oben, je(0xD800))) & 0xFFFF;
    const __m128i letztes = _mm_or_si128(_mm_and_si128(v, sechsBits), je(0x80));
    if (drei & 1) {
      const __m128i erstes = _mm_or_si128(_mm_srli_epi16(v, 12), je(0xE0));
      const __m128i zweites = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), sechsBits), je(0x80));
      // The three bytes of each unit in a lane of 32 bits, then two units' six bytes in each
      // lane of 64, stored 8 bytes at a time 6 apart.
      const __m128i vorn = _mm_or_si128(erstes, _mm_slli_epi16(zweites, 8));
      const __m128i unten = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
      const __m128i dahinter = _mm_set_epi32(0xFFFF, static_cast<int>(0xFF000000), 0xFFFF, static_cast<int>(0xFF000000));
      const auto sechs = [&](__m128i d) {
        return _mm_or_si128(_mm_and_si128(d, unten), _mm_and_si128(_mm_srli_epi64(d, 8), dahinter));
      };
      const __m128i a = sechs(_mm_unpacklo_epi16(vorn, letztes));
      const __m128i b = sechs(_mm_unpackhi_epi16(vorn, letztes));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), a);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 6), _mm_unpackhi_epi64(a, a));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 12), b);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 18), _mm_unpackhi_epi64(b, b));
      weiter(drei, 3);
    } else if (ascii & 1) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
      weiter(ascii, 1);
    } else if (unter800 & 1) {
      const __m128i erstes = _mm_or_si128(_mm_srli_epi16(v, 6), je(0xC0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(erstes, _mm_slli_epi16(letztes, 8)));
      weiter(unter800 & ~ascii, 2);
    } else {
      Einzeln(t, i, p);
    }
  }
#endif
  while (i < n) Einzeln(t, i, p);
  return p;
}

inline bool PaareVollstaendig(std::u16string_view t) {
  std::size_t k = 0;
  while (k < t.size()) {
#if defined(__SSE2__)
    // Eight units at a time while none is a surrogate ("paare-sse2" in bench/README.md).
    const __m128i maske = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogat = _mm_set1_epi16(static_cast<short>(0xD800));
    while (k + 8 <= t.size()) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + k));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, maske), surrogat)) != 0) break;
      k += 8;
    }
    if (k == t.size()) break;
#endif
    if (IstHoch(t[k])) {
      if (k + 1 >= t.size() || !IstTief(t[k + 1])) return false;
      k += 2;
    } else if (IstTief(t[k])) {
      return false;
    } else {
      ++k;
    }
  }
  return true;
}

}  // namespace texte::utf16
