// SPDX-License-Identifier: MIT
#include "platform/prozess.h"

#include <windows.h>

#include <cstdlib>
#include <exception>

#include "platform/region.h"
#include "platform/win32_text.h"

namespace plattform {
namespace {

// _Exit skips destructors and the procedures registered through BeiProzessende.
[[noreturn]] void EndeOhneBericht() { std::_Exit(3); }

}  // namespace

void InitialisierePlattform(int, char**) {
  // An uncaught error ends the process with a failure status, without a dialog.
  std::set_terminate(EndeOhneBericht);
  LadeFormatSettings();
}

std::optional<std::u16string> Kommandozeile() {
  return win32::Utf16(::GetCommandLineW());
}

// The arguments stay empty here because Kommandozeile hands over the whole line unsplit.
std::vector<std::u16string> Argumente() { return {}; }

bool LangeOptionenUeblich() { return false; }

std::u16string Programmdateiname() {
  std::wstring pfad(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, pfad.data(), static_cast<DWORD>(pfad.size()));
    if (n == 0) return {};
    // A truncated path returns the full buffer size, so only a smaller n proves it complete.
    // Otherwise the buffer doubles, from 260 to 520 and so on.
    if (n < pfad.size()) {
      pfad.resize(n);
      break;
    }
    pfad.resize(pfad.size() * 2);
  }
  // The colon covers a path such as "C:prog.exe", which has no backslash.
  const auto trenner = pfad.find_last_of(L"\\:");
  return win32::Utf16(trenner == std::wstring::npos ? pfad : pfad.substr(trenner + 1));
}

int Ausgangsstatus(TAusgang) { return 0; }

void BeiProzessende(void (*Prozedur)()) { std::atexit(Prozedur); }

// The leading :: selects the Windows function; without it this one would call itself.
std::uint32_t SetErrorMode(std::uint32_t Modus) { return ::SetErrorMode(Modus); }

}  // namespace plattform
