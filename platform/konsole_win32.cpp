// SPDX-License-Identifier: MIT
#include "platform/konsole.h"

#include <windows.h>

#include <string>

#include "platform/fehler.h"

namespace plattform {
namespace {

// The code page of standard output, fixed at the first write: the console's own for a
// console, the ANSI code page for a file or a pipe.
UINT Ausgabecodepage() {
  static const UINT codepage = [] {
    const HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // Character devices other than a console, such as NUL, also report FILE_TYPE_CHAR and take the
    // first branch.
    return ::GetFileType(h) == FILE_TYPE_CHAR ? ::GetConsoleOutputCP() : ::GetACP();
  }();
  return codepage;
}

}  // namespace

// Reads the handle's current mode, changes the requested bits and writes it back. GetConsoleMode
// fails for a file or a pipe, so a redirected channel gives false and stays untouched.
bool AendereKonsolenmodus(StandardKanal Kanal, std::uint32_t Setzen, std::uint32_t Loeschen) {
  const HANDLE h = ::GetStdHandle(Kanal == StandardKanal::Eingabe ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
  DWORD modus = 0;
  if (h == nullptr || h == INVALID_HANDLE_VALUE || !::GetConsoleMode(h, &modus)) return false;
  // Clearing comes last, so a bit named in both masks ends up off: mode 0x3 with Setzen 0x4 and
  // Loeschen 0x5 gives 0x2.
  modus = (modus | Setzen) & ~Loeschen;
  return ::SetConsoleMode(h, modus) != 0;
}

std::u16string_view KonsolenZeilenende() { return u"\r\n"; }

void SchreibeStandardausgabe(std::u16string_view Text) {
  // WideCharToMultiByte treats a length of 0 as an error, so empty text must not reach it.
  if (Text.empty()) return;
  const UINT codepage = Ausgabecodepage();
  const auto* breit = reinterpret_cast<const wchar_t*>(Text.data());
  const int laenge = static_cast<int>(Text.size());
  // With no buffer the call only measures. The explicit length keeps a terminating zero out of the
  // count.
  const int noetig = ::WideCharToMultiByte(codepage, 0, breit, laenge, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(noetig), '\0');
  ::WideCharToMultiByte(codepage, 0, breit, laenge, bytes.data(), noetig, nullptr, nullptr);
  const HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE);
  std::size_t erledigt = 0;
  // WriteFile may accept fewer bytes than offered, so the rest is offered again from erledigt on.
  while (erledigt < bytes.size()) {
    DWORD geschrieben = 0;
    if (!::WriteFile(h, bytes.data() + erledigt, static_cast<DWORD>(bytes.size() - erledigt), &geschrieben, nullptr)) {
      throw EInOutError::System(static_cast<int>(::GetLastError()), u"Schreiben auf die Standardausgabe");
    }
    // A write that succeeds with no bytes would repeat this loop forever.
    if (geschrieben == 0) throw EInOutError::System(ERROR_WRITE_FAULT, u"Schreiben auf die Standardausgabe");
    erledigt += geschrieben;
  }
}

void OeffneKonsole() {}

void KonsoleAufStandardfehler() {}

bool ZeigtUrsachen() { return false; }

void SchreibeStandardfehler(std::u16string_view) {}

std::u16string Anzeigename(std::u16string_view Name) { return std::u16string(Name); }

void MessageBeep() { ::MessageBeep(MB_OK); }

}  // namespace plattform
