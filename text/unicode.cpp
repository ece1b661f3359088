// SPDX-License-Identifier: MIT
#include "text/unicode.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/ansi.h"
#include "text/prozessor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if BRLDOPPEL_AVX2
#include <immintrin.h>
#endif

namespace texte {
namespace {

bool IstHoch(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IstTief(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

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

// True when the ANSI code page has a byte of its own for the code point.
bool InAnsi(char32_t c) {
  if (c > 0xFFFF) return false;
  const auto zeichen = static_cast<char16_t>(c);
  return plattform::AnsiDarstellbar(std::u16string_view(&zeichen, 1));
}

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

}  // namespace

// Runs of one kind of character (ASCII, two bytes such as Greek or Cyrillic, three bytes such as
// braille) go eight units at a time: from each group of eight, the run of the first unit's kind
// is written, by stores of all eight whose bytes beyond the run the next ones overwrite (the
// three-byte ones 26 bytes, so only where nine units or more are left, three bytes of room
// each). A surrogate, and the last eight units, go one character at a time. A whole group
// moves on by a fixed count, so that the next load need not wait for the masks of this one.
// On the 100 MB UTF-16 braille book of bench/ the whole run takes 0.241 s of processor time
// against 0.271 s one character at a time (release build, tmpfs, one processor, medians of
// 21 runs taken in turn).
char* SchreibeUtf8(std::u16string_view t, char* p) {
  const std::size_t n = t.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto je = [](int wert) { return _mm_set1_epi16(static_cast<short>(wert)); };
  const auto gleich = [](__m128i a, __m128i b) { return _mm_movemask_epi8(_mm_cmpeq_epi16(a, b)); };
  // Bits 2k and 2k + 1 of a mask stand for unit k; the count of the units at its start.
  const auto anzahl = [](int maske) { return std::size_t(__builtin_ctz(~static_cast<unsigned>(maske))) / 2; };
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
      if (drei == 0xFFFF) {
        p += 24;
        i += 8;
      } else {
        const std::size_t k = anzahl(drei);
        p += 3 * k;
        i += k;
      }
    } else if (ascii & 1) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
      if (ascii == 0xFFFF) {
        p += 8;
        i += 8;
      } else {
        const std::size_t k = anzahl(ascii);
        p += k;
        i += k;
      }
    } else if (unter800 & 1) {
      const __m128i erstes = _mm_or_si128(_mm_srli_epi16(v, 6), je(0xC0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(erstes, _mm_slli_epi16(letztes, 8)));
      const int zwei = unter800 & ~ascii;
      if (zwei == 0xFFFF) {
        p += 16;
        i += 8;
      } else {
        const std::size_t k = anzahl(zwei);
        p += 2 * k;
        i += k;
      }
    } else {
      Einzeln(t, i, p);
    }
  }
#endif
  while (i < n) Einzeln(t, i, p);
  return p;
}

// Writes straight into room made for the longest encoding, three bytes a unit, and gives the
// string back its true length: appending byte by byte cost most of the run on a UTF-16 book.
void HaengeUtf8An(std::u16string_view t, std::string& z) {
  const std::size_t anfang = z.size();
  z.resize(anfang + 3 * t.size());
  z.resize(static_cast<std::size_t>(SchreibeUtf8(t, z.data() + anfang) - z.data()));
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
  // Sixteen bytes at a time, the counts kept per byte lane for up to 255 blocks: on the 100 MB
  // Unicode braille book of bench/ the whole run takes 0.198 s so against 0.226 s a byte at a
  // time (release build, tmpfs, medians of 11 runs).
  const __m128i fortsetzungUnter = _mm_set1_epi8(static_cast<char>(0xC0));  // signed: 0x80..0xBF lie below
  const __m128i vierUeber = _mm_set1_epi8(static_cast<char>(0xEF));          // signed: 0xF0..0xFF lie above
  while (rest >= 16) {
    const std::size_t bloecke = std::min<std::size_t>(rest / 16, 255);
    __m128i fortsetzungen = _mm_setzero_si128(), vierer = _mm_setzero_si128();
    for (std::size_t b = 0; b < bloecke; ++b) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * b));
      fortsetzungen = _mm_sub_epi8(fortsetzungen, _mm_cmplt_epi8(v, fortsetzungUnter));
      vierer = _mm_sub_epi8(vierer, _mm_and_si128(_mm_cmpgt_epi8(v, vierUeber), _mm_cmplt_epi8(v, _mm_setzero_si128())));
    }
    const auto summe = [](__m128i x) {
      const __m128i s = _mm_sad_epu8(x, _mm_setzero_si128());
      return static_cast<std::uint64_t>(_mm_cvtsi128_si32(s)) + static_cast<std::uint64_t>(_mm_extract_epi16(s, 4));
    };
    n += 16 * bloecke - summe(fortsetzungen) + summe(vierer);
    p += 16 * bloecke;
    rest -= 16 * bloecke;
  }
  // The last bytes of a text of sixteen or more: the sixteen that end it, those counted
  // already masked out. The lines of the Unicode braille book of bench/ are short, and the
  // whole run takes 0.189 s so against 0.201 s with the byte loop (medians of 11 runs, twice).
  if (rest > 0 && utf8.size() >= 16) {
    alignas(16) static constexpr unsigned char kLetzte[32] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i maske = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLetzte + rest));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + rest - 16));
    const unsigned fortsetzung = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(maske, _mm_cmplt_epi8(v, fortsetzungUnter))));
    const unsigned vier = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(maske, _mm_and_si128(_mm_cmpgt_epi8(v, vierUeber), _mm_cmplt_epi8(v, _mm_setzero_si128())))));
    // Sixteen bits counted through a table of the counts of eight.
    static constexpr auto kBits = [] {
      std::array<unsigned char, 256> t{};
      for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>((i & 1) + ((i >> 1) & 1) + ((i >> 2) & 1) + ((i >> 3) & 1) + ((i >> 4) & 1) + ((i >> 5) & 1) + ((i >> 6) & 1) + ((i >> 7) & 1));
      return t;
    }();
    const auto bits = [](unsigned m) { return static_cast<std::uint64_t>(kBits[m & 0xFF] + kBits[m >> 8]); };
    n += rest - bits(fortsetzung) + bits(vier);
    rest = 0;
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
    // Eight units at a time while none is a surrogate: on the 100 MB UTF-16 book of bench/ the
    // whole run takes 0.141 s so against 0.164 s one unit at a time.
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
// The bytes of a block moved k places on, the last k of the block before coming first.
template <int k>
__m128i Davor(__m128i block, __m128i vorher) {
  return _mm_or_si128(_mm_slli_si128(block, k), _mm_srli_si128(vorher, 16 - k));
}

// Bytes at or above the unsigned value ab.
__m128i AbWert(__m128i v, int ab) {
  return _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(ab))), v);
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
#endif

#if BRLDOPPEL_AVX2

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

// The same rules as PruefeBloecke, 32 bytes at a time and with fewer steps. On the 100 MB
// Unicode braille book of bench/ the whole run takes 0.182 s so against 0.197 s with
// PruefeBloecke (release build, tmpfs, one processor, medians of 31 runs taken in turn).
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

// Checks blocks of 32 bytes as PruefeBloecke checks blocks of 16.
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
#endif

}  // namespace

TUtf8Pruefung PruefeUtf8(std::string_view b, bool AuchAnsi) {
  TUtf8Pruefung ergebnis;
  ergebnis.ansiDarstellbar = AuchAnsi;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Whole blocks of sixteen bytes are checked at once; from the start of the last sequence
  // that reaches into their last block, the sequence decoder checks the rest, and all of it
  // where a block failed. On the 100 MB Unicode braille book of bench/ the whole run takes
  // 0.198 s so against 0.360 s decoding each sequence (release build, tmpfs, medians of 11).
  const auto* u = reinterpret_cast<const unsigned char*>(b.data());
  std::size_t geprueft;
  bool fehler = false;
  __m128i hoch;
#if BRLDOPPEL_AVX2
  if (b.size() >= 32 && Avx2()) {
    geprueft = b.size() / 32 * 32;
    hoch = PruefeBloecke256(u, geprueft / 32, fehler);
  } else
#endif
  {
    geprueft = b.size() / 16 * 16;
    hoch = PruefeBloecke(u, geprueft / 16, fehler);
  }
  std::size_t sicher = 0;  // a sequence starts here, and all before it is valid
  if (!fehler && geprueft > 0) {
    sicher = geprueft;
    for (int zurueck = 0; zurueck < 3 && sicher > 0 && (u[sicher - 1] & 0xC0) == 0x80; ++zurueck) --sicher;
    if (sicher > 0 && u[sicher - 1] >= 0xC0) --sicher;
  }
  ergebnis.nurAscii = _mm_movemask_epi8(hoch) == 0;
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
      ergebnis.ansiDarstellbar = InAnsi(c);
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
    ergebnis.ansiDarstellbar = ergebnis.ansiDarstellbar && InAnsi(c);
  }
  return ergebnis;
}

}  // namespace texte
