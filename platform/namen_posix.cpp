// SPDX-License-Identifier: MIT
#include "platform/namen_posix.h"

namespace plattform::posix {
namespace {

// The number of bytes of the sequence that starts with b, with the smallest code point it may
// hold; 0 for a byte that starts none.
int Folgelaenge(unsigned char b, char32_t& minimum) {
  // The comma sets minimum and then yields the length. Lead bytes from 0xF5 up would only encode
  // values above U+10FFFF.
  if (b >= 0xF0 && b <= 0xF4) return minimum = 0x10000, 4;
  if (b >= 0xE0 && b <= 0xEF) return minimum = 0x800, 3;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) return minimum = 0x80, 2;
  return 0;
}

}  // namespace

std::string NachSystem(std::u16string_view Text) {
  std::string bytes;
  bytes.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    char32_t c = Text[i];
    const bool hoch = c >= 0xD800 && c <= 0xDBFF;
    // Pairs are tested before escapes: a low half in U+DC80..U+DCFF that follows a high half
    // belongs to a character and is no escaped byte.
    if (hoch && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      // The increment consumes the low half as well. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00);
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      bytes += static_cast<char>(c - 0xDC00);
      continue;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    const int folge = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    constexpr unsigned char kKopf[] = {0x00, 0xC0, 0xE0, 0xF0};
    // The lead byte takes the top bits and each following byte six more: U+00E4 has folge 1 and
    // becomes C3 A4.
    bytes += static_cast<char>(kKopf[folge] | (c >> (6 * folge)));
    for (int k = folge - 1; k >= 0; --k) bytes += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
  }
  return bytes;
}

std::string Dateiname(std::u16string_view Name) {
  if (Name.find(u'\0') != std::u16string_view::npos) return {};
  return NachSystem(Name);
}

std::u16string VonSystem(std::string_view Bytes) {
  std::u16string text;
  text.reserve(Bytes.size());
  std::size_t i = 0;
  while (i < Bytes.size()) {
    const auto b = static_cast<unsigned char>(Bytes[i]);
    char32_t minimum = 0;
    const int laenge = b < 0x80 ? 1 : Folgelaenge(b, minimum);
    char32_t c = laenge == 4 ? b & 0x07 : laenge == 3 ? b & 0x0F : laenge == 2 ? b & 0x1F : b;
    // The remaining length is checked first, so that the loop below never reads past the end of
    // Bytes.
    bool gueltig = laenge > 0 && Bytes.size() - i >= static_cast<std::size_t>(laenge);
    for (int k = 1; gueltig && k < laenge; ++k) {
      const auto f = static_cast<unsigned char>(Bytes[i + k]);
      gueltig = (f & 0xC0) == 0x80;
      c = (c << 6) | (f & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Encoded surrogates
    // are rejected too, or they could be mistaken for escaped bytes on the way back.
    gueltig = gueltig && c >= minimum && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!gueltig) {
      // Only one byte is consumed, so the next one gets a fresh start: E4 41 becomes U+DCE4 and
      // then "A". ASCII is valid on its own, so b is at least 0x80 here.
      text += static_cast<char16_t>(0xDC00 + b);
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(c);
    }
    i += static_cast<std::size_t>(laenge);
  }
  return text;
}

}  // namespace plattform::posix
