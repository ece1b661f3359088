// SPDX-License-Identifier: MIT
#include "platform/ansi.h"

#include <windows.h>

namespace plattform {
namespace {

// Encodes with no best-fit look-alikes; gives false when a character has no byte of its own.
bool Kodiere(std::u16string_view text, std::string* ziel) {
  if (text.empty()) return true;
  const UINT cp = ::GetACP();
  const auto* breit = reinterpret_cast<const wchar_t*>(text.data());
  const int laenge = static_cast<int>(text.size());
  // UTF-8 has a byte sequence for every character and takes neither flags nor a default.
  const DWORD flags = cp == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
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
  if (Bytes.empty()) return {};
  const int laenge = static_cast<int>(Bytes.size());
  const int noetig = ::MultiByteToWideChar(CP_ACP, 0, Bytes.data(), laenge, nullptr, 0);
  std::u16string text(static_cast<std::size_t>(noetig), u'\0');
  ::MultiByteToWideChar(CP_ACP, 0, Bytes.data(), laenge, reinterpret_cast<wchar_t*>(text.data()), noetig);
  return text;
}

bool AnsiKodiere(std::u16string_view Text, std::string& Ziel) { return Kodiere(Text, &Ziel); }

bool AnsiDarstellbar(std::u16string_view Text) { return Kodiere(Text, nullptr); }

}  // namespace plattform
