// SPDX-License-Identifier: MIT
#pragma once
// Conversions between UTF-16 and the Unicode byte encodings.

#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/puffer.h"
#include "text/zeichen.h"

namespace texte {

/// UTF-8 of the text; a lone surrogate becomes U+FFFD, so that the bytes are always valid.
std::string NachUtf8(std::u16string_view Text);
/// Appends the UTF-8 of Text to Ziel, with the rules of NachUtf8.
void HaengeUtf8An(std::u16string_view Text, std::string& Ziel);

/// Strict UTF-8 decoding; false on any invalid, overlong or surrogate sequence. Only the tests
/// decode a whole text so; the tool checks with PruefeUtf8 and keeps the bytes.
bool VonUtf8(std::string_view Bytes, std::u16string& Text);
/// The text of UTF-8 bytes that PruefeUtf8 has found valid; should an invalid byte come all
/// the same, it becomes U+FFFD.
std::u16string VonUtf8Geprueft(std::string_view Bytes);

/// What a strict check of UTF-8 bytes found.
struct TUtf8Pruefung {
  bool gueltig = true;
  bool nurAscii = true;
  bool ansiDarstellbar = true;  // every character has a byte of its own in the ANSI code page
};
/// Checks UTF-8 bytes with the rules of VonUtf8, without decoding them. Without AuchAnsi,
/// whether the ANSI code page holds every character is not asked (ansiDarstellbar false).
TUtf8Pruefung PruefeUtf8(std::string_view Bytes, bool AuchAnsi = true);

/// The number of 16-bit characters that valid UTF-8 bytes stand for: every byte but a
/// continuation byte starts one, and a lead of four bytes starts two. In the header, so that
/// the first pass built for AVX2 processors counts a line's units without a call: on the
/// 100 MB Unicode braille book of bench/ ....
inline std::uint64_t Utf16Laenge(std::string_view Utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(Utf8.data());
  const std::size_t n = Utf8.size();
#if defined(__SSE2__)
  if (n >= 16) {
    // A bit for each byte that treffer marks among the sixteen at k.
    const auto bits = [p](std::size_t k, auto treffer) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(treffer(v))));
    };
    // The bytes that treffer marks, their bits counted 64 at a time; of the last sixteen,
    // only those not counted before.
    const auto anzahl = [&](auto treffer) {
      std::uint64_t summe = 0;
      std::size_t k = 0;
      for (; k + 64 <= n; k += 64) {
        summe += Bits(bits(k, treffer) | bits(k + 16, treffer) << 16 | bits(k + 32, treffer) << 32 |
                      bits(k + 48, treffer) << 48);
      }
      std::uint64_t rest = 0;
      unsigned stelle = 0;
      for (; k + 16 <= n; k += 16, stelle += 16) rest |= bits(k, treffer) << stelle;
      if (k < n) rest |= bits(n - 16, treffer) >> (16 - (n - k)) << stelle;
      return summe + Bits(rest);
    };
    // Signed, continuation bytes lie below 0xC0.
    __m128i hoechste = _mm_setzero_si128();
    const std::uint64_t fortsetzungen = anzahl([&hoechste](__m128i v) {
      hoechste = _mm_max_epu8(hoechste, v);
      return _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)));
    });
    // Leads of four bytes, F0 and above, are rare: looked for where the highest byte is one.
    const __m128i f0 = _mm_set1_epi8(static_cast<char>(0xF0));
    const auto vier = [f0](__m128i v) { return _mm_cmpeq_epi8(_mm_max_epu8(v, f0), v); };
    return n - fortsetzungen + (_mm_movemask_epi8(vier(hoechste)) != 0 ? anzahl(vier) : 0);
  }
#endif
  std::uint64_t einheiten = 0;
  for (std::size_t i = 0; i < n; ++i) einheiten += ((p[i] & 0xC0) != 0x80 ? 1 : 0) + (p[i] >= 0xF0 ? 1 : 0);
  return einheiten;
}

/// True when every surrogate of the text is one of a pair.
bool PaareVollstaendig(std::u16string_view Text);

/// Strict UTF-16 decoding; false on an odd number of bytes or an unpaired surrogate.
bool VonUtf16(std::string_view Bytes, bool BigEndian, TGrossUtf16& Text);

}  // namespace texte
