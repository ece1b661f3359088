// SPDX-License-Identifier: MIT
#pragma once
// Scans over text: the lines of a stretch, and the end of a page.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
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

/// A position that does not exist: no form feed, no line end. The same value as npos, so that
/// the results of the standard searches compare with it.
inline constexpr std::size_t kKeine = std::string_view::npos;

/// What splitting a stretch of text into lines found.
struct TZeilenenden {
  bool nurCrLf = true;  // every line end was CR LF (also when there was none)
  bool amEnde = false;  // the stretch ends with a line end
  std::size_t letztesFF = kKeine;  // the last form feed
};

/// The instructions that the scans take from the processor: the bit masks of the CRs, LFs and
/// form feeds among the 64 bytes at p, a bit per character (64 bits for bytes, 32 for 16-bit
/// units). Every x86-64 processor has SSE2, and so every build for one has TSse2; another
/// processor looks at a byte at a time (TSkalar). A processor with more has a kernel of its
/// own (text/kern_*.cpp), which brings its own masks to the same scans.
///
/// TSkalar: a byte at a time. A build without SSE2 takes it; the tests hold it against TSse2.
struct TSkalar {
  template <class Ch>
  static void Lade(const Ch* p, std::uint64_t& cr, std::uint64_t& lf, std::uint64_t& ff) {
    cr = lf = ff = 0;
    for (std::size_t k = 0; k < 64 / sizeof(Ch); ++k) {
      cr |= std::uint64_t{p[k] == Ch('\r')} << k;
      lf |= std::uint64_t{p[k] == Ch('\n')} << k;
      ff |= std::uint64_t{p[k] == Ch('\f')} << k;
    }
  }
  // A bit for each byte, as the byte masks of SSE2 come: two for each 16-bit unit.
  template <class Ch>
  static std::uint64_t JenseitsLatin1(const Ch* p) {
    constexpr std::uint64_t kZeichen = (std::uint64_t{1} << sizeof(Ch)) - 1;
    std::uint64_t m = 0;
    for (std::size_t k = 0; k < 64 / sizeof(Ch); ++k) m |= (IstJenseitsLatin1(p[k]) ? kZeichen : 0u) << (k * sizeof(Ch));
    return m;
  }
  static unsigned Bits(std::uint64_t x) { return texte::Bits(x); }
  /// Whether a character is neither ASCII nor one from U+00C0 to U+00FF: of UTF-8, whether a
  /// byte starts such a character (any lead but C3; continuation bytes do not); of UTF-16,
  /// whether the unit is one.
  template <class Ch>
  static bool IstJenseitsLatin1(Ch c) {
    if constexpr (sizeof(Ch) == 1) {
      const auto b = static_cast<unsigned char>(c);
      return b == 0xC2 || b >= 0xC4;
    } else {
      return c >= 0x80 && (c & 0xFFC0) != 0xC0;
    }
  }
};

#if defined(__SSE2__)
/// The bytes at or above the unsigned value ab, all bits of a byte set.
inline __m128i AbWert(__m128i v, int ab) { return _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(ab))), v); }

struct TSse2 {
  template <class Ch>
  static void Lade(const Ch* p, std::uint64_t& cr, std::uint64_t& lf, std::uint64_t& ff) {
    const auto* q = reinterpret_cast<const __m128i*>(p);
    const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1);
    const __m128i c = _mm_loadu_si128(q + 2), d = _mm_loadu_si128(q + 3);
    if constexpr (sizeof(Ch) == 1) {
      cr = Maske(a, '\r') | Maske(b, '\r') << 16 | Maske(c, '\r') << 32 | Maske(d, '\r') << 48;
      lf = Maske(a, '\n') | Maske(b, '\n') << 16 | Maske(c, '\n') << 32 | Maske(d, '\n') << 48;
      ff = Maske(a, '\f') | Maske(b, '\f') << 16 | Maske(c, '\f') << 32 | Maske(d, '\f') << 48;
    } else {
      // The units narrowed to bytes, and so compared sixteen at a time ("masken-gepackt" in
      // bench/README.md): a unit above 0xFF becomes 0xFF, and one from 0x8000 on 0, so that
      // no other unit becomes a CR, an LF or a form feed.
      const __m128i ab = _mm_packus_epi16(a, b), cd = _mm_packus_epi16(c, d);
      cr = Maske(ab, '\r') | Maske(cd, '\r') << 16;
      lf = Maske(ab, '\n') | Maske(cd, '\n') << 16;
      ff = Maske(ab, '\f') | Maske(cd, '\f') << 16;
    }
  }
  static std::uint64_t Maske(__m128i block, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
  }
  static std::uint64_t JenseitsLatin1(const char* p) {
    const auto* q = reinterpret_cast<const __m128i*>(p);
    const auto maske = [](__m128i v) {
      const __m128i c2 = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xC2)));
      return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(AbWert(v, 0xC4), c2)))};
    };
    return maske(_mm_loadu_si128(q)) | maske(_mm_loadu_si128(q + 1)) << 16 | maske(_mm_loadu_si128(q + 2)) << 32 |
           maske(_mm_loadu_si128(q + 3)) << 48;
  }
  static std::uint64_t JenseitsLatin1(const char16_t* p) {
    const auto* q = reinterpret_cast<const __m128i*>(p);
    const auto maske = [](__m128i v) {
      const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
      const __m128i buchstabe = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFFC0))), _mm_set1_epi16(0xC0));
      return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ascii, buchstabe))) ^ 0xFFFFu};
    };
    return maske(_mm_loadu_si128(q)) | maske(_mm_loadu_si128(q + 1)) << 16 | maske(_mm_loadu_si128(q + 2)) << 32 |
           maske(_mm_loadu_si128(q + 3)) << 48;
  }
  static unsigned Bits(std::uint64_t x) { return texte::Bits(x); }
};
using TBasis = TSse2;
#else
using TBasis = TSkalar;
#endif

/// The 16-bit units that valid UTF-8 bytes stand for: every byte but a continuation byte
/// (10xxxxxx) starts one, a lead of four bytes (11110xxx) a second. The widths of the lines of
/// a UTF-8 file are counted so, sixteen bytes at a time, the last ones of a text of sixteen or
/// more among the sixteen that end it ("breite-blockweise" in bench/README.md).
template <class M>
std::uint64_t Utf8Einheiten(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::uint64_t einheiten = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Signed, continuation bytes lie below 0xC0, and leads of four between 0xEF and 0.
  const auto zaehle = [](__m128i v, unsigned maske) {
    const auto bits = [](__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); };
    const unsigned fortsetzung = bits(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0))));
    const unsigned vier = bits(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xEF))),
                                             _mm_cmplt_epi8(v, _mm_setzero_si128())));
    return M::Bits(~fortsetzung & maske) + M::Bits(vier & maske);
  };
  if (n >= 16) {
    for (; i + 16 <= n; i += 16) einheiten += zaehle(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), 0xFFFFu);
    // The bytes left, among the sixteen that end the text; those counted already masked out.
    if (i < n) {
      const auto rest = static_cast<unsigned>(n - i);
      einheiten += zaehle(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)), (0xFFFFu << (16 - rest)) & 0xFFFFu);
      i = n;
    }
  }
#endif
  for (; i < n; ++i) einheiten += ((p[i] & 0xC0) != 0x80 ? 1 : 0) + (p[i] >= 0xF0 ? 1 : 0);
  return einheiten;
}

/// The first position from i on, a character's start in valid UTF-8 or UTF-16, of a character
/// that is neither ASCII nor one from U+00C0 to U+00FF (TSkalar::IstJenseitsLatin1), 64 bytes
/// at a time with the masks of M, which have a bit for each byte; the text's size where there is
/// none. German text has about one in 300 characters, where ASCII ends after some 40.
template <class M, class Ch>
std::size_t NachLatin1(std::basic_string_view<Ch> text, std::size_t i) {
  constexpr std::size_t kJeBlock = 64 / sizeof(Ch);
  for (; i + kJeBlock <= text.size(); i += kJeBlock) {
    if (const std::uint64_t m = M::JenseitsLatin1(text.data() + i); m != 0) {
      return i + static_cast<unsigned>(__builtin_ctzll(m)) / sizeof(Ch);
    }
  }
  while (i < text.size() && !TSkalar::IstJenseitsLatin1(text[i])) ++i;
  return i;
}

/// The first form feed of a text (kKeine without one), and the number of LFs before it: the
/// second pass needs both of every page.
struct TFormularvorschub {
  std::size_t position;
  std::size_t lfs;
};

/// What a search for a form feed keeps of the block it found one in, for the next search,
/// which goes on after that form feed: the masks of the block's characters after it (bit 0 the
/// first of them), and how many they are.
struct TVorrat {
  std::uint64_t ff = 0;
  std::uint64_t lf = 0;
  std::size_t zeichen = 0;
};

/// Finds them in one scan of 64 bytes at a time (its gain: "formularvorschub-blockweise" in
/// bench/README.md). The search takes the first characters of text from vorrat, where the
/// search before it ended at the form feed just before text, and leaves there what it has not
/// looked at of its last block: a run of short pages costs one load of a block, not one for
/// each page ("vorrat" in bench/README.md).
template <class M, class Ch>
TFormularvorschub SucheFormularvorschub(std::basic_string_view<Ch> text, TVorrat& vorrat) {
  constexpr std::size_t kJeBlock = 64 / sizeof(Ch);
  // The first form feed of a block of `zeichen` characters from i on, ff and lf its masks, with
  // lfs LFs before the block. The masks are shifted past it in two steps, since a shift by 64
  // is not defined.
  const auto gefunden = [&vorrat](std::size_t i, std::size_t zeichen, std::uint64_t ff, std::uint64_t lf,
                                  std::size_t lfs) {
    const auto k = static_cast<unsigned>(__builtin_ctzll(ff));
    vorrat = {(ff >> k) >> 1, (lf >> k) >> 1, zeichen - k - 1};
    return TFormularvorschub{i + k, lfs + M::Bits(lf & ((std::uint64_t{1} << k) - 1))};
  };
  if (vorrat.ff != 0) return gefunden(0, vorrat.zeichen, vorrat.ff, vorrat.lf, 0);
  const std::size_t n = text.size();
  std::size_t i = vorrat.zeichen, lfs = M::Bits(vorrat.lf);
  vorrat = {};
  for (; i + kJeBlock <= n; i += kJeBlock) {
    std::uint64_t cr, lf, ff;
    M::Lade(text.data() + i, cr, lf, ff);
    if (ff != 0) return gefunden(i, kJeBlock, ff, lf, lfs);
    lfs += M::Bits(lf);
  }
  for (; i < n; ++i) {
    if (text[i] == Ch('\f')) return {i, lfs};
    lfs += text[i] == Ch('\n') ? 1 : 0;
  }
  return {kKeine, lfs};
}
/// The same without a search before it.
template <class M, class Ch>
TFormularvorschub SucheFormularvorschub(std::basic_string_view<Ch> text) {
  TVorrat keiner;
  return SucheFormularvorschub<M>(text, keiner);
}

/// The line ends and form feeds of a block of text, a bit for each of its characters.
struct TZeilenmasken {
  std::uint64_t enden;  // where a line end starts: the CR of a CR LF, a lone CR, a lone LF
  std::uint64_t crLf;   // the line ends of two characters, CR LF
  std::uint64_t ff;     // the form feeds
};

/// Calls block(i, masken) for each block of 64 bytes of a stretch of text, in order, i its first
/// character: its line ends, as ZerlegeZeilen below tells them, and its form feeds, found as
/// bit masks of M, a CR LF told from a lone CR or LF by the masks of both, also where its LF is
/// the next block's first character. A last block shorter than that is read from a copy that
/// zeros, which are neither, fill up. Its gain: "zeilen-blockweise" in bench/README.md.
template <class M, class Ch, class B>
TZeilenenden Zeilenmasken(std::basic_string_view<Ch> text, B&& block) {
  constexpr std::size_t kJeBlock = 64 / sizeof(Ch);
  constexpr std::uint64_t kLetztes = std::uint64_t{1} << (kJeBlock - 1);
  const std::size_t n = text.size();
  TZeilenenden gefunden;
  bool lfGenommen = false;  // the block starts with the LF of a CR LF the block before ended
  // The block of text from i on, its characters at p.
  const auto masken = [&](std::size_t i, const Ch* p) {
    std::uint64_t cr, lf, ff;
    M::Lade(p, cr, lf, ff);
    // A CR LF is a CR whose next character, perhaps the next block's first, is an LF.
    const bool lfDanach = i + kJeBlock < n && text[i + kJeBlock] == Ch('\n');
    const std::uint64_t crLf = cr & ((lf >> 1) | (lfDanach ? kLetztes : 0u));
    const std::uint64_t lfAllein = lf & ~(crLf << 1) & ~std::uint64_t{lfGenommen ? 1u : 0u};
    const std::uint64_t crAllein = cr & ~crLf;
    gefunden.nurCrLf = gefunden.nurCrLf && (lfAllein | crAllein) == 0;
    if (ff != 0) gefunden.letztesFF = i + 63 - static_cast<unsigned>(__builtin_clzll(ff));
    lfGenommen = (crLf & kLetztes) != 0;
    block(i, TZeilenmasken{crLf | lfAllein | crAllein, crLf, ff});
  };
  std::size_t i = 0;
  for (; i + kJeBlock <= n; i += kJeBlock) masken(i, text.data() + i);
  if (i < n) {
    Ch kopie[kJeBlock] = {};
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), kopie);
    masken(i, kopie);
  }
  gefunden.amEnde = n > 0 && (text.back() == Ch('\n') || text.back() == Ch('\r'));
  return gefunden;
}

/// The line that is open where a stretch of text is split block by block, and the lines that
/// each block ends.
struct TOffeneZeile {
  std::size_t anfang = 0;         // where it starts
  std::size_t ersterFF = kKeine;  // its first form feed

  /// Calls zeile(anfang, ende, ff) for each line that the block of masken from i on ends, as
  /// ZerlegeZeilen describes it.
  template <class F>
  void Block(std::size_t i, const TZeilenmasken& masken, F&& zeile) {
    // Line ends and form feeds in their order; a form feed never stands where a line ends. Only
    // a line's first form feed counts: where the open line has one already, the form feeds
    // before the block's first line end are passed over (a page of form feeds is one long line).
    std::uint64_t ereignisse = masken.enden | masken.ff;
    if (masken.ff != 0 && ersterFF != kKeine) {
      const std::uint64_t vorDemErstenEnde = (masken.enden & (~masken.enden + 1)) - 1;  // all 64 without one
      ereignisse &= ~vorDemErstenEnde;
    }
    for (; ereignisse != 0; ereignisse &= ereignisse - 1) {
      const auto bit = static_cast<unsigned>(__builtin_ctzll(ereignisse));
      const std::size_t k = i + bit;
      if ((masken.ff >> bit) & 1u) {
        if (ersterFF == kKeine) ersterFF = k;
      } else {
        zeile(anfang, k, ersterFF);
        ersterFF = kKeine;
        anfang = k + 1 + ((masken.crLf >> bit) & 1u);
      }
    }
  }
};

/// Calls zeile(anfang, ende, ff) for each line of a stretch of text, in order, where ff is
/// the position of the line's first form feed, or kKeine without one; rest in its place for a
/// last line that no line end ends. A line ends at CR LF, at a lone CR or at a lone LF; a line
/// end at the very end adds no line; every other character, the form feed among them, is part
/// of its line. This is the one rule by which the tool splits text into lines: the line list,
/// the format count and the doubling all use it; the line ends are found block by block
/// (Zeilenmasken), the lines taken from them by TOffeneZeile.
template <class M = TBasis, class Ch, class F, class R>
TZeilenenden ZerlegeZeilen(std::basic_string_view<Ch> text, F&& zeile, R&& rest) {
  TOffeneZeile offen;
  const TZeilenenden gefunden =
      Zeilenmasken<M>(text, [&](std::size_t i, const TZeilenmasken& masken) { offen.Block(i, masken, zeile); });
  if (offen.anfang < text.size()) rest(offen.anfang, text.size(), offen.ersterFF);
  return gefunden;
}
template <class M = TBasis, class Ch, class F>
TZeilenenden ZerlegeZeilen(std::basic_string_view<Ch> text, F&& zeile) {
  return ZerlegeZeilen<M>(text, zeile, zeile);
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

/// Where a stretch cut from the start of v may end so that it can be scanned alone, where v
/// does not reach the end of the text: before a CR at v's end, which may be the first half of
/// a CR LF, and before a character that v holds only in part (OhneTeilzeichen). What is cut
/// off is no LF. Not 0 where v holds two characters or more.
template <class Ch>
std::size_t Stueckende(std::basic_string_view<Ch> v, bool Utf8) {
  if (!v.empty() && v.back() == Ch('\r')) v.remove_suffix(1);
  return OhneTeilzeichen(v, Utf8);
}

}  // namespace texte
