// SPDX-License-Identifier: MIT
#include "text/unicode.h"

#include <cstdint>
#include <cstring>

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
  std::uint64_t n = 0;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    n += (b & 0xC0) != 0x80 ? 1 : 0;
    n += b >= 0xF0 ? 1 : 0;
  }
  return n;
}

bool PaareVollstaendig(std::u16string_view t) {
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (IstHoch(t[k])) {
      if (k + 1 >= t.size() || !IstTief(t[k + 1])) return false;
      ++k;
    } else if (IstTief(t[k])) {
      return false;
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

TUtf8Pruefung PruefeUtf8(std::string_view b) {
  TUtf8Pruefung ergebnis;
  std::size_t i = 0;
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
