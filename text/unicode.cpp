// SPDX-License-Identifier: MIT
#include "text/unicode.h"

#include <cstdint>

#include "platform/ansi.h"
#include "text/kern.h"
#include "text/utf16.h"

namespace texte {
namespace {

using utf16::IstHoch;
using utf16::IstTief;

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

}  // namespace

char* SchreibeUtf8(std::u16string_view Text, char* Ziel) { return Kern().SchreibeUtf8(Text, Ziel); }

// Written into room for the longest encoding, three bytes a unit, then cut to what was written.
std::string NachUtf8(std::u16string_view Text) {
  std::string z(3 * Text.size(), '\0');
  z.resize(static_cast<std::size_t>(SchreibeUtf8(Text, z.data()) - z.data()));
  return z;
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

bool PaareVollstaendig(std::u16string_view Text) { return Kern().PaareVollstaendig(Text); }

// Only a failed check asks where: a sequence at a time, each held to the strict check.
std::size_t ErsteUngueltigeStelle(std::string_view Bytes) {
  std::size_t i = 0;
  while (i < Bytes.size()) {
    const auto b = static_cast<unsigned char>(Bytes[i]);
    const std::size_t laenge = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                                        : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (laenge == 0 || i + laenge > Bytes.size() || !PruefeUtf8(Bytes.substr(i, laenge), false).gueltig) return i;
    i += laenge;
  }
  return i;
}

std::size_t ErsterUngepaarter(std::u16string_view Text) {
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return i;
    }
  }
  return Text.size();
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


TUtf8Pruefung PruefeUtf8(std::string_view b, bool AuchAnsi, const TKern& K) {
  TUtf8Pruefung ergebnis;
  ergebnis.ansiDarstellbar = AuchAnsi;
  // Whole blocks are checked at once by the kernel; from the start of the last sequence that
  // reaches into their last block, the sequence decoder checks the rest, and all of it where a
  // block failed. The blocks' gain: "utf8-bloecke" in bench/README.md.
  const auto* u = reinterpret_cast<const unsigned char*>(b.data());
  bool fehler = false, hoch = false;
  const std::size_t geprueft = K.PruefeUtf8Bloecke(u, b.size(), fehler, hoch);
  std::size_t sicher = 0;  // a sequence starts here, and all before it is valid
  if (!fehler && geprueft > 0) {
    sicher = geprueft;
    for (int zurueck = 0; zurueck < 3 && sicher > 0 && (u[sicher - 1] & 0xC0) == 0x80; ++zurueck) --sicher;
    if (sicher > 0 && u[sicher - 1] >= 0xC0) --sicher;
  }
  ergebnis.nurAscii = !hoch;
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
  std::size_t i = sicher;
  while (i < b.size()) {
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
