// SPDX-License-Identifier: MIT
#include "text/unicode.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/ansi.h"
#include "text/kern.h"
#include "text/utf16.h"

namespace texte {
namespace {

using utf16::IstHoch;
using utf16::IstTief;

// Writes the UTF-16 of c at t[n]; gives the units written so far.
std::size_t HaengeUtf16An(char32_t c, char16_t* t, std::size_t n) {
  if (c < 0x10000) {
    t[n++] = static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    t[n++] = static_cast<char16_t>(0xD800 + (c >> 10));
    t[n++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
  return n;
}

// Decodes one sequence at b[i]; gives the code point and advances i, or gives false.
inline bool LeseSequenz(std::string_view b, std::size_t& i, char32_t& c) {
  const auto u = [&](std::size_t k) { return static_cast<unsigned char>(b[k]); };
  const unsigned char s = u(i);
  std::size_t laenge;
  char32_t minimum;
  if (s < 0x80) {
    c = s;
    ++i;
    return true;
  }
  // Two bytes, the sequence of every character beyond ASCII that a code page of Europe holds
  // but a few, take no loop.
  if (s >= 0xC2 && s <= 0xDF && b.size() - i >= 2 && (u(i + 1) & 0xC0) == 0x80) {
    c = static_cast<char32_t>((s & 0x1F) << 6 | (u(i + 1) & 0x3F));
    i += 2;
    return true;
  }
  if (s >= 0xC2 && s <= 0xDF) {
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

// ASCII is passed over and copied eight bytes (four units) at a time: a 64-bit word at a time
// whose bytes (units) are all below 0x80, where the word's first byte is its lowest. The gain:
// "ansi-ascii" in bench/README.md.
constexpr bool kWortweise = std::endian::native == std::endian::little;
constexpr std::uint64_t kHoch8 = 0x8080808080808080;
constexpr std::uint64_t kHoch16 = 0xFF80FF80FF80FF80;

std::uint64_t Wort(const void* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Of the bits set in a word, the first in memory, counted in bits.
int ErstesBit(std::uint64_t w) { return std::countr_zero(w); }

// The first position from i on whose byte (unit) is not ASCII; the text's size where there is none.
std::size_t NachAscii(std::string_view t, std::size_t i) {
  for (; kWortweise && i + 8 <= t.size(); i += 8) {
    if (const std::uint64_t hoch = Wort(t.data() + i) & kHoch8; hoch != 0) return i + ErstesBit(hoch) / 8;
  }
  while (i < t.size() && static_cast<unsigned char>(t[i]) < 0x80) ++i;
  return i;
}
std::size_t NachAscii(std::u16string_view t, std::size_t i) {
  for (; kWortweise && i + 4 <= t.size(); i += 4) {
    if (const std::uint64_t hoch = Wort(t.data() + i) & kHoch16; hoch != 0) return i + ErstesBit(hoch) / 16;
  }
  while (i < t.size() && t[i] < 0x80) ++i;
  return i;
}

// Copies the ASCII from t[i] on to z, moving both on, up to the first byte (unit) that is not
// ASCII or the text's end. A whole word is stored where only its start is ASCII: what goes
// beyond is written over by what follows, and it lies within the room for the text, which
// leaves at least a byte for each byte (unit) not yet written.
void KopiereAscii(std::string_view t, std::size_t& i, char*& z) {
  for (; kWortweise && i + 8 <= t.size(); i += 8, z += 8) {
    const std::uint64_t w = Wort(t.data() + i);
    std::memcpy(z, &w, 8);
    if (const std::uint64_t hoch = w & kHoch8; hoch != 0) {
      const int k = ErstesBit(hoch) / 8;
      i += k;
      z += k;
      return;
    }
  }
  while (i < t.size() && static_cast<unsigned char>(t[i]) < 0x80) *z++ = t[i++];
}
void KopiereAscii(std::u16string_view t, std::size_t& i, char*& z) {
  for (; kWortweise && i + 4 <= t.size(); i += 4, z += 4) {
    std::uint64_t w = Wort(t.data() + i);
    const std::uint64_t hoch = w & kHoch16;
    // The low byte of each unit, in its order: where a unit is ASCII, its high byte is 0.
    w = (w | w >> 8) & 0x0000FFFF0000FFFF;
    const auto bytes = static_cast<std::uint32_t>(w | w >> 16);
    std::memcpy(z, &bytes, 4);
    if (hoch != 0) {
      const int k = ErstesBit(hoch) / 16;
      i += k;
      z += k;
      return;
    }
  }
  while (i < t.size() && t[i] < 0x80) *z++ = static_cast<char>(t[i++]);
}

// The characters beyond ASCII: where the code page is the tool's own, each looked up in its
// table; else, and for a character the table lacks, asked of the system in parts of up to kTeil
// units, decoded on the stack.
constexpr std::size_t kTeil = 64;

// The code page's table, empty where the system converts.
class TTabelle {
 public:
  TTabelle() : bytes_(plattform::AnsiTabelle()) {}
  bool Haelt(char32_t c) const { return c < bytes_.size() && bytes_[c] != 0; }
  // Whether each character from U+00A0 to U+00FF is its own byte; asked of the table once.
  static bool Latin1() {
    static const bool gleich = [] {
      const auto t = plattform::AnsiTabelle();
      for (char16_t c = 0xA0; c <= 0xFF; ++c) {
        if (c >= t.size() || t[c] != c) return false;
      }
      return true;
    }();
    return gleich;
  }
  char Byte(char32_t c) const { return static_cast<char>(bytes_[c]); }
  // Where the run of units from t[i] on that go to the system ends: at the next ASCII unit or
  // character of the table.
  std::size_t FuerDasSystem(std::u16string_view t, std::size_t i) const {
    while (i < t.size() && t[i] >= 0x80 && !Haelt(t[i])) ++i;
    return i;
  }

 private:
  std::span<const unsigned char> bytes_;
};

// The character at b[i], moving i on; an invalid byte is taken for U+FFFD.
char32_t Zeichen(std::string_view b, std::size_t& i) {
  char32_t c;
  if (LeseSequenz(b, i, c)) return c;
  ++i;
  return 0xFFFD;
}

// Whether the ANSI code page holds every character of the UTF-8, up to its first sequence that
// is not valid, until a character it lacks. Where the table gives each character from U+00A0 to
// U+00FF its own number as its byte, the kernel passes over those from U+00C0 on (the letters
// of German and most of Western Europe) with the ASCII, so that a German text is looked at a
// character at a time only at its quotation marks and dashes. An invalid sequence may then be
// passed over, where the check of the structure finds it all the same. The gain:
// "latin1-sprung" in bench/README.md.
bool AlleInAnsi(std::string_view b, const TKern& K) {
  const TTabelle tabelle;
  const bool latin1 = TTabelle::Latin1();
  const auto weiter = [&](std::size_t i) { return latin1 ? K.NachLatin1(b, i) : NachAscii(b, i); };
  std::size_t i = weiter(0);
  while (i < b.size()) {
    char16_t teil[kTeil];
    std::size_t n = 0;
    for (char32_t c; n < kTeil && i < b.size() && LeseSequenz(b, i, c); i = weiter(i)) {
      if (c > 0xFFFF) return false;
      if (!tabelle.Haelt(c)) teil[n++] = static_cast<char16_t>(c);
    }
    if (!plattform::AnsiDarstellbar(std::u16string_view(teil, n))) return false;
    if (n < kTeil && i < b.size()) break;  // a sequence that is not valid: not asked further
  }
  return true;
}

}  // namespace

char* SchreibeUtf8(std::u16string_view Text, char* Ziel) { return Kern().SchreibeUtf8(Text, Ziel); }

// Written into room for the longest encoding, three bytes a unit, then cut to what was written.
std::string NachUtf8(std::u16string_view Text) {
  std::string z(3 * Text.size(), '\0');
  z.resize(static_cast<std::size_t>(SchreibeUtf8(Text, z.data()) - z.data()));
  return z;
}

char* SchreibeAnsi(std::string_view b, char* z, const TKern& K) {
  const TTabelle tabelle;
  // Where the table is Latin-1, a kernel's own encoder goes up to the next character of
  // another kind, where it has one.
  const auto kopiereLatin1 = TTabelle::Latin1() ? K.KopiereLatin1 : nullptr;
  std::size_t i = 0;
  for (;;) {
    if (kopiereLatin1 != nullptr) {
      const TKopiert bis = kopiereLatin1(b, i, z);
      i = bis.Bis;
      z = bis.Ende;
    }
    KopiereAscii(b, i, z);
    if (i == b.size()) return z;
    // Up to the next ASCII byte: each character the table holds as its byte; the others in
    // parts for the system, each written before the next character of the table, no part
    // ending between the units of a pair.
    char16_t teil[kTeil];
    std::size_t n = 0;
    while (i < b.size() && static_cast<unsigned char>(b[i]) >= 0x80 && n + 2 <= kTeil) {
      std::size_t weiter = i;
      const char32_t c = Zeichen(b, weiter);
      if (tabelle.Haelt(c)) {
        if (n > 0) break;
        *z++ = tabelle.Byte(c);
      } else {
        n = HaengeUtf16An(c, teil, n);
      }
      i = weiter;
    }
    if (n > 0) z = plattform::AnsiSchreibe(std::u16string_view(teil, n), z);
  }
}

char* SchreibeAnsi(std::u16string_view t, char* z) {
  const TTabelle tabelle;
  std::size_t i = 0;
  for (;;) {
    KopiereAscii(t, i, z);
    if (i == t.size()) return z;
    if (tabelle.Haelt(t[i])) {
      *z++ = tabelle.Byte(t[i++]);
      continue;
    }
    const std::size_t k = tabelle.FuerDasSystem(t, i);
    z = plattform::AnsiSchreibe(t.substr(i, k - i), z);
    i = k;
  }
}

// As AlleInAnsi does for UTF-8, the kernel passes over the letters from U+00C0 to U+00FF with
// the ASCII where the table is Latin-1 ("latin1-sprung" in bench/README.md).
bool AnsiDarstellbar(std::u16string_view t, const TKern& K) {
  const TTabelle tabelle;
  const bool latin1 = TTabelle::Latin1();
  const auto weiter = [&](std::size_t i) { return latin1 ? K.NachLatin1(t, i) : NachAscii(t, i); };
  for (std::size_t i = weiter(0); i < t.size(); i = weiter(i)) {
    if (tabelle.Haelt(t[i])) {
      ++i;
      continue;
    }
    const std::size_t k = tabelle.FuerDasSystem(t, i);
    if (!plattform::AnsiDarstellbar(t.substr(i, k - i))) return false;
    i = k;
  }
  return true;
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
  // The characters are asked of the code page where the blocks held one beyond ASCII, else only
  // those of the rest that the sequence decoder checks below.
  if (ergebnis.ansiDarstellbar) ergebnis.ansiDarstellbar = AlleInAnsi(ergebnis.nurAscii ? b.substr(sicher) : b, K);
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
  }
  return ergebnis;
}

}  // namespace texte
