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

/// The number of 16-bit characters that valid UTF-8 bytes stand for.
std::uint64_t Utf16Laenge(std::string_view Utf8);
/// Counts the 16-bit units that valid UTF-8 stands for, from its start to a position, a block
/// of 64 bytes at a time: every byte but a continuation byte starts a character, and a lead of
/// four bytes starts two units. Positions asked for never go back.
class TUtf8Einheiten {
 public:
  explicit TUtf8Einheiten(std::string_view Text) : text_(Text) {}

  /// The block of 64 bytes at Anfang comes next; the blocks before it were given in order.
  void Block(std::size_t Anfang) {
    vorher_ = nachher_;
    anfang_ = Anfang;
    ende_ = Anfang + 64;
#if defined(__SSE2__)
    const auto* q = reinterpret_cast<const __m128i*>(text_.data() + Anfang);
    const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1);
    const __m128i c = _mm_loadu_si128(q + 2), d = _mm_loadu_si128(q + 3);
    // Signed, a continuation byte lies at or below 0xBF (-65) and every other above it.
    const __m128i fortsetzung = _mm_set1_epi8(static_cast<char>(0xBF));
    const auto maske = [](__m128i x) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))); };
    const auto erste = [&](__m128i x) { return maske(_mm_cmpgt_epi8(x, fortsetzung)); };
    erste_ = erste(a) | (erste(b) << 16) | (erste(c) << 32) | (erste(d) << 48);
    // Leads of four bytes, F0 and above, are rare: looked for only where the block has one.
    const __m128i f0 = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i hoechste = _mm_max_epu8(_mm_max_epu8(a, b), _mm_max_epu8(c, d));
    vierer_ = 0;
    if (maske(_mm_cmpeq_epi8(_mm_max_epu8(hoechste, f0), hoechste)) != 0) {
      const auto vier = [&](__m128i x) { return maske(_mm_cmpeq_epi8(_mm_max_epu8(x, f0), x)); };
      vierer_ = vier(a) | (vier(b) << 16) | (vier(c) << 32) | (vier(d) << 48);
    }
#else
    erste_ = vierer_ = 0;
    for (std::size_t k = 0; k < 64; ++k) {
      const auto byte = static_cast<unsigned char>(text_[Anfang + k]);
      erste_ |= std::uint64_t{(byte & 0xC0) != 0x80} << k;
      vierer_ |= std::uint64_t{byte >= 0xF0} << k;
    }
#endif
    nachher_ = vorher_ + Bits(erste_) + Bits(vierer_);
  }

  /// The units before Position.
  std::uint64_t Bis(std::size_t Position) {
    if (Position <= ende_) {
      const std::uint64_t davor = Position - anfang_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (Position - anfang_)) - 1;
      return vorher_ + Bits(erste_ & davor) + Bits(vierer_ & davor);
    }
    // After the blocks, counted from the last position asked for.
    nachher_ += Utf16Laenge(text_.substr(ende_, Position - ende_));
    vorher_ = nachher_;
    anfang_ = ende_ = Position;
    erste_ = vierer_ = 0;
    return nachher_;
  }

 private:
  std::string_view text_;
  std::size_t anfang_ = 0, ende_ = 0;  // of the block
  std::uint64_t erste_ = 0, vierer_ = 0;  // bits of the bytes that start a unit, and of the leads of four
  std::uint64_t vorher_ = 0, nachher_ = 0;  // units before and after the block
};

/// True when every surrogate of the text is one of a pair.
bool PaareVollstaendig(std::u16string_view Text);

/// Strict UTF-16 decoding; false on an odd number of bytes or an unpaired surrogate.
bool VonUtf16(std::string_view Bytes, bool BigEndian, TGrossUtf16& Text);

}  // namespace texte
