// SPDX-License-Identifier: MIT
// The base kernel: the generic scans built for what every processor of the build's kind has,
// SSE2 on x86-64 (a byte at a time elsewhere).
#include "text/kern.h"
#include "text/utf16.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace texte {
namespace {

#if defined(__SSE2__)
// The bytes of a block moved k places on, the last k of the block before coming first.
template <int k>
__m128i Davor(__m128i block, __m128i vorher) {
  return _mm_or_si128(_mm_slli_si128(block, k), _mm_srli_si128(vorher, 16 - k));
}

// Checks the structure of UTF-8 sixteen bytes at a time: every lead byte is followed by
// exactly as many continuation bytes as it announces, and continuation bytes stand nowhere
// else; no byte is C0, C1 or F5 to FF; the byte after E0, ED, F0 and F4 excludes overlong
// forms, surrogates and code points above U+10FFFF. Gives the bytes of the blocks ORed (bit 7
// of a lane set: not ASCII) and sets fehler where a fault was found; a sequence cut at the
// end of the blocks is not a fault here.
__m128i PruefeBloecke(const unsigned char* p, std::size_t bloecke, bool& fehler) {
  const __m128i null = _mm_setzero_si128();
  __m128i falsch = null, hoch = null;
  // What the block before held: leads of two, three and four bytes, and E0, ED, F0, F4.
  __m128i ab2Vorher = null, ab3Vorher = null, ab4Vorher = null;
  __m128i e0Vorher = null, edVorher = null, f0Vorher = null, f4Vorher = null;
  for (std::size_t b = 0; b < bloecke; ++b) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * b));
    hoch = _mm_or_si128(hoch, v);
    if (_mm_movemask_epi8(_mm_or_si128(v, _mm_or_si128(ab2Vorher, ab3Vorher))) == 0) {
      // ASCII after ASCII or a finished sequence: nothing to check.
      ab4Vorher = e0Vorher = edVorher = f0Vorher = f4Vorher = null;
      continue;
    }
    // Signed, 0x80..0xBF lie below 0xC0 (-64) and ASCII does not.
    const __m128i fortsetzung = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)));
    const __m128i ab2 = AbWert(v, 0xC2), ab3 = AbWert(v, 0xE0), ab4 = AbWert(v, 0xF0);
    // C0 and C1 are leads below C2; F5 to FF start nothing.
    const __m128i lead = _mm_andnot_si128(fortsetzung, _mm_cmplt_epi8(v, null));
    falsch = _mm_or_si128(falsch, _mm_or_si128(AbWert(v, 0xF5), _mm_andnot_si128(ab2, lead)));
    const __m128i soll = _mm_or_si128(Davor<1>(ab2, ab2Vorher), _mm_or_si128(Davor<2>(ab3, ab3Vorher), Davor<3>(ab4, ab4Vorher)));
    falsch = _mm_or_si128(falsch, _mm_xor_si128(soll, fortsetzung));
    const __m128i e0 = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0)));
    const __m128i ed = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xED)));
    const __m128i f0 = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xF0)));
    const __m128i f4 = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xF4)));
    const __m128i besondere = _mm_or_si128(_mm_or_si128(e0, ed), _mm_or_si128(f0, f4));
    const __m128i besondereVorher = _mm_or_si128(_mm_or_si128(e0Vorher, edVorher), _mm_or_si128(f0Vorher, f4Vorher));
    if (_mm_movemask_epi8(_mm_or_si128(besondere, besondereVorher)) != 0) {
      // The byte after them: continuations already; below A0 or 90 means 80..9F or 80..8F.
      const __m128i unterA0 = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0)));
      const __m128i unter90 = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0x90)));
      falsch = _mm_or_si128(falsch, _mm_and_si128(Davor<1>(e0, e0Vorher), unterA0));
      falsch = _mm_or_si128(falsch, _mm_andnot_si128(unterA0, Davor<1>(ed, edVorher)));
      falsch = _mm_or_si128(falsch, _mm_and_si128(Davor<1>(f0, f0Vorher), unter90));
      falsch = _mm_or_si128(falsch, _mm_andnot_si128(unter90, Davor<1>(f4, f4Vorher)));
    }
    ab2Vorher = ab2, ab3Vorher = ab3, ab4Vorher = ab4;
    e0Vorher = e0, edVorher = ed, f0Vorher = f0, f4Vorher = f4;
  }
  fehler = _mm_movemask_epi8(falsch) != 0;
  return hoch;
}

std::size_t PruefeUtf8Bloecke(const unsigned char* p, std::size_t n, bool& fehler, bool& hoch) {
  const std::size_t bloecke = n / 16;
  hoch = _mm_movemask_epi8(PruefeBloecke(p, bloecke, fehler)) != 0;
  return 16 * bloecke;
}
#else
// Without blocks the sequence decoder checks everything.
std::size_t PruefeUtf8Bloecke(const unsigned char*, std::size_t, bool& fehler, bool& hoch) {
  fehler = hoch = false;
  return 0;
}
#endif

bool Immer() { return true; }

}  // namespace

const TKern kBasisKern = {
#if defined(__SSE2__)
    .Name = "sse2",
#else
    .Name = "skalar",
#endif
    .Verfuegbar = Immer,
    .PruefeUtf8Bloecke = PruefeUtf8Bloecke,
    .SchreibeUtf8 = utf16::SchreibeUtf8,
    .PaareVollstaendig = utf16::PaareVollstaendig,
    .KopiereLatin1 = nullptr,
    .formularvorschub8 = [](std::string_view t, TVorrat& v) { return SucheFormularvorschub<TBasis>(t, v); },
    .formularvorschub16 = [](std::u16string_view t, TVorrat& v) { return SucheFormularvorschub<TBasis>(t, v); },
    .format8 = [](std::string_view t, bool utf8, TFormatZaehler& z) { return ZaehleFormat<TBasis>(t, utf8, z); },
    .format16 = [](std::u16string_view t, TFormatZaehler& z) { return ZaehleFormat<TBasis>(t, false, z); },
    .nachLatin1_8 = [](std::string_view t, std::size_t i) { return NachLatin1<TBasis>(t, i); },
    .nachLatin1_16 = [](std::u16string_view t, std::size_t i) { return NachLatin1<TBasis>(t, i); },
};

}  // namespace texte
