// SPDX-License-Identifier: MIT
#include "platform/ansi.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace plattform {
namespace {

// The conversions take an int for a length: texts above that are converted in pieces.
constexpr std::size_t kStueck = std::size_t{1} << 29;

// Characters are encoded with no best-fit look-alikes; UTF-8 has a byte sequence for every
// character and takes neither flags nor a default.
DWORD Flags(UINT cp) { return cp == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS; }

// Gives false when a character has no byte of its own.
bool KodiereStueck(std::u16string_view text, std::string* ziel) {
  if (text.empty()) return true;
  const UINT cp = ::GetACP();
  const auto* breit = reinterpret_cast<const wchar_t*>(text.data());
  const int laenge = static_cast<int>(text.size());
  const DWORD flags = Flags(cp);
  BOOL ersetzt = FALSE;
  BOOL* ersetztZeiger = cp == CP_UTF8 ? nullptr : &ersetzt;
  const int noetig = ::WideCharToMultiByte(cp, flags, breit, laenge, nullptr, 0, nullptr, ersetztZeiger);
  if (ziel != nullptr) {
    const std::size_t alt = ziel->size();
    ziel->resize(alt + static_cast<std::size_t>(noetig));
    ::WideCharToMultiByte(cp, flags, breit, laenge, ziel->data() + alt, noetig, nullptr, nullptr);
  }
  return !ersetzt;
}

// The length of the first piece of text, at most kStueck units, not ending inside a pair.
std::size_t Stueck(std::u16string_view text) {
  std::size_t n = std::min(text.size(), kStueck);
  if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return n;
}

bool Kodiere(std::u16string_view text, std::string* ziel) {
  bool alle = true;
  while (!text.empty()) {
    const std::size_t n = Stueck(text);
    alle = KodiereStueck(text.substr(0, n), ziel) && alle;
    text.remove_prefix(n);
  }
  return alle;
}

// Where bytes of the code page may be cut without splitting a character, at most kStueck
// bytes in: after a line end or a form feed, which no code page of more than one byte per
// character uses within a character; else before a UTF-8 lead byte, or after a whole
// double-byte character.
std::size_t Schnitt(std::string_view bytes) {
  if (bytes.size() <= kStueck) return bytes.size();
  const std::size_t steuer = bytes.substr(0, kStueck).find_last_of("\r\n\f");
  if (steuer != std::string_view::npos) return steuer + 1;
  const UINT cp = ::GetACP();
  if (cp == CP_UTF8) {
    std::size_t n = kStueck;
    while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
    return n > 0 ? n : kStueck;
  }
  std::size_t n = 0;
  while (n < kStueck - 1) n += ::IsDBCSLeadByteEx(cp, static_cast<BYTE>(bytes[n])) ? 2 : 1;
  return n;
}

}  // namespace

bool AnsiIstUtf8() { return ::GetACP() == CP_UTF8; }

bool AnsiIstByteTransparent() {
  static const bool transparent = [] {
    CPINFO info;
    if (!::GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 1) return false;
    std::string alle;
    for (int b = 0; b < 256; ++b) alle.push_back(static_cast<char>(b));
    const std::u16string text = AnsiDekodiere(alle);
    std::string zurueck;
    return text.size() == 256 && Kodiere(text, &zurueck) && zurueck == alle;
  }();
  return transparent;
}

std::u16string AnsiDekodiere(std::string_view Bytes) {
  std::u16string text;
  while (!Bytes.empty()) {
    const std::size_t n = Schnitt(Bytes);
    const int laenge = static_cast<int>(n);
    const int noetig = ::MultiByteToWideChar(CP_ACP, 0, Bytes.data(), laenge, nullptr, 0);
    const std::size_t alt = text.size();
    text.resize(alt + static_cast<std::size_t>(noetig));
    ::MultiByteToWideChar(CP_ACP, 0, Bytes.data(), laenge, reinterpret_cast<wchar_t*>(text.data() + alt), noetig);
    Bytes.remove_prefix(n);
  }
  return text;
}

bool AnsiKodiere(std::u16string_view Text, std::string& Ziel) { return Kodiere(Text, &Ziel); }

bool AnsiDarstellbar(std::u16string_view Text) { return Kodiere(Text, nullptr); }

// The system's code page, whichever it is, and its own conversion.
std::span<const unsigned char> AnsiTabelle() { return {}; }

std::size_t AnsiHoechstensBytes() {
  static const std::size_t bytes = [] {
    CPINFO info;
    // Where the system does not say, as many as any code page takes.
    return ::GetCPInfo(CP_ACP, &info) ? static_cast<std::size_t>(info.MaxCharSize) : std::size_t{4};
  }();
  return bytes;
}

// Written straight where the caller has made room, the code page's bytes without a count first.
char* AnsiSchreibe(std::u16string_view Text, char* Ziel) {
  const UINT cp = ::GetACP();
  while (!Text.empty()) {
    const std::size_t n = Stueck(Text);
    const std::size_t raum = std::min<std::size_t>(n * AnsiHoechstensBytes(), INT_MAX);
    Ziel += ::WideCharToMultiByte(cp, Flags(cp), reinterpret_cast<const wchar_t*>(Text.data()), static_cast<int>(n),
                                  Ziel, static_cast<int>(raum), nullptr, nullptr);
    Text.remove_prefix(n);
  }
  return Ziel;
}

}  // namespace plattform
