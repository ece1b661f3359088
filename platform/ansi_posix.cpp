// SPDX-License-Identifier: MIT
#include "platform/ansi.h"

#include <algorithm>
#include <array>

namespace plattform {
namespace {

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined stand for themselves.
constexpr std::array<char16_t, 32> kObereSteuerzeichen = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The way back: a table from character to byte, up to the highest character the code page
// holds; 0 where it has no byte for it (a NUL is ASCII, never looked up).
constexpr auto kBytes = [] {
  std::array<unsigned char, *std::max_element(kObereSteuerzeichen.begin(), kObereSteuerzeichen.end()) + 1> t{};
  for (std::size_t c = 0xA0; c <= 0xFF; ++c) t[c] = static_cast<unsigned char>(c);
  for (std::size_t k = 0; k < kObereSteuerzeichen.size(); ++k) t[kObereSteuerzeichen[k]] = static_cast<unsigned char>(0x80 + k);
  return t;
}();

int Byte(char16_t c) {
  if (c < 0x80) return c;
  return c < kBytes.size() && kBytes[c] != 0 ? kBytes[c] : -1;
}

}  // namespace

// Holds because the table's 32 values are distinct and lie outside the ranges that Byte maps to
// themselves.
bool AnsiIstByteTransparent() { return true; }
bool AnsiIstUtf8() { return false; }

std::u16string AnsiDekodiere(std::string_view Bytes) {
  std::u16string t(Bytes.size(), u'\0');
  for (std::size_t i = 0; i < Bytes.size(); ++i) {
    // Without the cast, a signed char would turn bytes from 0x80 up negative and miss the table.
    const auto b = static_cast<unsigned char>(Bytes[i]);
    t[i] = (b >= 0x80 && b < 0xA0) ? kObereSteuerzeichen[b - 0x80] : static_cast<char16_t>(b);
  }
  return t;
}

bool AnsiKodiere(std::u16string_view Text, std::string& Ziel) {
  const std::size_t anfang = Ziel.size();
  Ziel.resize(anfang + Text.size());
  AnsiSchreibe(Text, Ziel.data() + anfang);
  return AnsiDarstellbar(Text);
}

std::size_t AnsiHoechstensBytes() { return 1; }

char* AnsiSchreibe(std::u16string_view Text, char* Ziel) {
  for (const char16_t c : Text) {
    const int b = Byte(c);
    *Ziel++ = b < 0 ? '?' : static_cast<char>(b);
  }
  return Ziel;
}

std::span<const unsigned char> AnsiTabelle() { return kBytes; }

bool AnsiDarstellbar(std::u16string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char16_t c) { return Byte(c) >= 0; });
}

}  // namespace plattform
