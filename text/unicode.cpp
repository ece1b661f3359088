// SPDX-License-Identifier: MIT
#include "text/unicode.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ansi.h"

namespace texte {
namespace {

bool IstHoch(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IstTief(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void HaengeCodepunktAn(char32_t c, std::string& z) {
  if (c < 0x80) {
    z.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    z.push_back(static_cast<char>(0xC0 | (c >> 6)));
    z.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    z.push_back(static_cast<char>(0xE0 | (c >> 12)));
    z.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    z.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    z.push_back(static_cast<char>(0xF0 | (c >> 18)));
    z.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    z.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    z.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void HaengeUtf16An(char32_t c, std::u16string& t) {
  if (c < 0x10000) {
    t.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    t.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    t.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Decodes one sequence at b[i]; gives the code point and advances i, or gives false.
bool LeseSequenz(std::string_view b, std::size_t& i, char32_t& c) {
  const auto u = [&](std::size_t k) { return static_cast<unsigned char>(b[k]); };
  const unsigned char s = u(i);
  std::size_t laenge;
  char32_t minimum;
  if (s < 0x80) {
    c = s;
    ++i;
    return true;
  } else if (s >= 0xC2 && s <= 0xDF) {
    laenge = 2, minimum = 0x80, c = s & 0x1F;
  } else if (s >= 0xE0 && s <= 0xEF) {
    laenge = 3, minimum = 0x800, c = s & 0x0F;
  } else if (s >= 0xF0 && s <= 0xF4) {
    laenge = 4, minimum = 0x10000, c = s & 0x07;
  } else {
    return false;
  }
  if (b.size() - i < laenge) return false;
  for (std::size_t k = 1; k < laenge; ++k) {
    const unsigned char f = u(i + k);
    if ((f & 0xC0) != 0x80) return false;
    c = (c << 6) | (f & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += laenge;
  return true;
}

}  // namespace

void HaengeUtf8An(std::u16string_view t, std::string& z) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char32_t c = t[i];
    if (c < 0x80) {
      z.push_back(static_cast<char>(c));
    } else if (IstHoch(c) && i + 1 < t.size() && IstTief(t[i + 1])) {
      HaengeCodepunktAn(0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00), z);
      ++i;
    } else if (IstHoch(c) || IstTief(c)) {
      HaengeCodepunktAn(0xFFFD, z);
    } else {
      HaengeCodepunktAn(c, z);
    }
  }
}

std::string NachUtf8(std::u16string_view Text) {
  std::string z;
  z.reserve(Text.size());
  HaengeUtf8An(Text, z);
  return z;
}

bool VonUtf8(std::string_view b, std::u16string& t) {
  std::u16string ergebnis;
  ergebnis.reserve(b.size());
  std::size_t i = 0;
  while (i < b.size()) {
    // Runs of ASCII dominate braille files; copy them without the general decoder.
    while (i < b.size() && static_cast<unsigned char>(b[i]) < 0x80) {
      ergebnis.push_back(static_cast<char16_t>(b[i]));
      ++i;
    }
    if (i == b.size()) break;
    char32_t c;
    if (!LeseSequenz(b, i, c)) return false;
    HaengeUtf16An(c, ergebnis);
  }
  t = std::move(ergebnis);
  return true;
}

std::u16string VonUtf8Geprueft(std::string_view b) {
  std::u16string t;
  std::size_t i = 0;
  while (i < b.size()) {
    char32_t c;
    if (LeseSequenz(b, i, c)) {
      HaengeUtf16An(c, t);
    } else {
      t.push_back(u'\uFFFD');
      ++i;
    }
  }
  return t;
}

std::uint64_t Utf16Laenge(std::string_view utf8) {
  // Every byte but a continuation byte starts a character; a four-byte one takes two units.
  std::uint64_t n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t rest = utf8.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time: on the 100 MB Unicode braille book of bench/ the whole run takes
  // 0.29 s so against 0.38 s a byte at a time.
  const __m128i fortsetzungUnter = _mm_set1_epi8(static_cast<char>(0xC0));  // signed: 0x80..0xBF lie below
  const __m128i vierAb = _mm_set1_epi8(static_cast<char>(0xEF));             // signed: 0xF0..0xFF lie above
  while (rest >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned fortsetzung = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, fortsetzungUnter)));
    const unsigned vier = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, vierAb), _mm_cmplt_epi8(v, _mm_setzero_si128()))));
    n += 16 - static_cast<unsigned>(__builtin_popcount(fortsetzung)) + static_cast<unsigned>(__builtin_popcount(vier));
    p += 16;
    rest -= 16;
  }
#endif
  for (std::size_t i = 0; i < rest; ++i) {
    n += (p[i] & 0xC0) != 0x80 ? 1 : 0;
    n += p[i] >= 0xF0 ? 1 : 0;
  }
  return n;
}

bool PaareVollstaendig(std::u16string_view t) {
  std::size_t k = 0;
  while (k < t.size()) {
#if defined(__SSE2__)
    // Eight units at a time while none is a surrogate.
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

bool VonUtf16(std::string_view b, bool BigEndian, TGrossUtf16& t) {
  if (b.size() % 2 != 0) return false;
  TGrossUtf16 ergebnis(b.size() / 2, u'\0');
  for (std::size_t k = 0; k < ergebnis.size(); ++k) {
    const auto hi = static_cast<unsigned char>(b[2 * k + (BigEndian ? 0 : 1)]);
    const auto lo = static_cast<unsigned char>(b[2 * k + (BigEndian ? 1 : 0)]);
    ergebnis[k] = static_cast<char16_t>((hi << 8) | lo);
  }
  if (!PaareVollstaendig(std::u16string_view(ergebnis.data(), ergebnis.size()))) return false;
  t = std::move(ergebnis);
  return true;
}

namespace {

#if defined(__SSE2__)
// Checks the structure of UTF-8 64 bytes at a time: every lead byte is followed by exactly as
// many continuation bytes as it announces, and continuation bytes stand nowhere else; no byte
// is C0, C1 or F5 to FF; the second byte after E0, ED, F0 and F4 excludes overlong forms,
// surrogates and code points above U+10FFFF. Gives false at the first fault. Offen carries
// the continuation bytes still owed, and the bytes after E0, ED, F0, F4, into the next block.
struct TUtf8Bloecke {
  std::uint64_t offen = 0;       // bit k: byte k of the next block must be a continuation
  std::uint64_t nachE0 = 0, nachED = 0, nachF0 = 0, nachF4 = 0;  // bit 0: the next block's first byte

  std::uint64_t nichtAscii = 0;  // any byte of a block so far had bit 7 set

  template <class F>
  static std::uint64_t Maske(F vergleich, const unsigned char* p) {
    std::uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + k);
      m |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(vergleich(v)))) << (16 * k);
    }
    return m;
  }

  bool Block(const unsigned char* p) {
    // Signed bytes: 0x80 is -128, 0xBF is -65, 0xC0 is -64 and 0xFF is -1.
    const std::uint64_t hoch = Maske([](__m128i v) { return v; }, p);  // bit 7 set: not ASCII
    nichtAscii |= hoch;
    if (hoch == 0 && offen == 0) return true;
    const std::uint64_t fortsetzung = Maske([](__m128i v) { return _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0))); }, p);
    const std::uint64_t ab_e0 = Maske([](__m128i v) {
      return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xDF))), _mm_cmplt_epi8(v, _mm_setzero_si128()));
    }, p);
    const std::uint64_t ab_f0 = Maske([](__m128i v) {
      return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xEF))), _mm_cmplt_epi8(v, _mm_setzero_si128()));
    }, p);
    const std::uint64_t ab_c2 = Maske([](__m128i v) {
      return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC1))), _mm_cmplt_epi8(v, _mm_setzero_si128()));
    }, p);
    const std::uint64_t ab_f5 = Maske([](__m128i v) {
      return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xF4))), _mm_cmplt_epi8(v, _mm_setzero_si128()));
    }, p);
    const std::uint64_t lead = hoch & ~fortsetzung;
    // C0 and C1 are leads below C2; F5 to FF lie above F4.
    if ((lead & ~ab_c2) != 0 || ab_f5 != 0) return false;
    const std::uint64_t zwei = ab_c2 & ~ab_e0, drei = ab_e0 & ~ab_f0, vier = ab_f0;
    // The continuations each lead announces, within the block and beyond it.
    const std::uint64_t soll = offen | (zwei << 1) | (drei << 1) | (drei << 2) | (vier << 1) | (vier << 2) | (vier << 3);
    if (soll != fortsetzung) return false;
    offen = (zwei >> 63) | (drei >> 62) | (drei >> 63) | (vier >> 61) | (vier >> 62) | (vier >> 63);
    // The second byte of E0 (A0..BF), ED (80..9F), F0 (90..BF) and F4 (80..8F).
    const std::uint64_t e0 = Maske([](__m128i v) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0))); }, p);
    const std::uint64_t ed = Maske([](__m128i v) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xED))); }, p);
    const std::uint64_t f0 = Maske([](__m128i v) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xF0))); }, p);
    const std::uint64_t f4 = Maske([](__m128i v) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xF4))); }, p);
    const std::uint64_t unterA0 = Maske([](__m128i v) { return _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0))); }, p);
    const std::uint64_t unter90 = Maske([](__m128i v) { return _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0x90))); }, p);
    const std::uint64_t nE0 = (e0 << 1) | nachE0, nED = (ed << 1) | nachED, nF0 = (f0 << 1) | nachF0, nF4 = (f4 << 1) | nachF4;
    // Those positions are continuations already; below A0 or 90 there means 80..9F or 80..8F.
    if ((nE0 & unterA0) != 0 || (nED & ~unterA0) != 0 || (nF0 & unter90) != 0 || (nF4 & ~unter90) != 0) return false;
    nachE0 = e0 >> 63, nachED = ed >> 63, nachF0 = f0 >> 63, nachF4 = f4 >> 63;
    return true;
  }
};
#endif

}  // namespace

TUtf8Pruefung PruefeUtf8(std::string_view b, bool AuchAnsi) {
  TUtf8Pruefung ergebnis;
  ergebnis.ansiDarstellbar = AuchAnsi;
  std::size_t i = 0;
#if defined(__SSE2__)
  // The structure is checked 64 bytes at a time; on the 100 MB Unicode braille book of bench/
  // the whole run takes 0.2 s so against 0.38 s decoding each sequence. The bytes left at the
  // end, and a block that fails, are checked by the sequence decoder from the last point
  // known to start a sequence.
  TUtf8Bloecke bloecke;
  const auto* u = reinterpret_cast<const unsigned char*>(b.data());
  std::size_t sicher = 0;  // a sequence starts here
  for (; i + 64 <= b.size(); i += 64) {
    if (!bloecke.Block(u + i)) break;
    if (bloecke.offen == 0) sicher = i + 64;
  }
  // A byte above 0x7F in a block that failed is read again below.
  ergebnis.nurAscii = bloecke.nichtAscii == 0;
  // Whether the ANSI code page holds every character asks for the characters themselves,
  // only until the first that it lacks.
  if (!ergebnis.nurAscii && ergebnis.ansiDarstellbar) {
    std::size_t k = 0;
    while (k < sicher && ergebnis.ansiDarstellbar) {
      if (u[k] < 0x80) {
        ++k;
        continue;
      }
      char32_t c;
      if (!LeseSequenz(b, k, c)) break;
      const auto zeichen = static_cast<char16_t>(c);
      if (c > 0xFFFF || (c >= 0x80 && !plattform::AnsiDarstellbar(std::u16string_view(&zeichen, 1)))) {
        ergebnis.ansiDarstellbar = false;
      }
    }
  }
  i = sicher;
#endif
  while (i < b.size()) {
    // Eight ASCII bytes at a time: no byte has its high bit set.
    while (i + 8 <= b.size()) {
      std::uint64_t acht;
      std::memcpy(&acht, b.data() + i, 8);
      if ((acht & 0x8080808080808080ull) != 0) break;
      i += 8;
    }
    if (i == b.size()) break;
    if (static_cast<unsigned char>(b[i]) < 0x80) {
      ++i;
      continue;
    }
    ergebnis.nurAscii = false;
    char32_t c;
    if (!LeseSequenz(b, i, c)) {
      ergebnis.gueltig = false;
      return ergebnis;
    }
    if (ergebnis.ansiDarstellbar) {
      if (c > 0xFFFF) {
        ergebnis.ansiDarstellbar = false;
      } else {
        const auto zeichen = static_cast<char16_t>(c);
        ergebnis.ansiDarstellbar = plattform::AnsiDarstellbar(std::u16string_view(&zeichen, 1));
      }
    }
  }
  return ergebnis;
}

}  // namespace texte
