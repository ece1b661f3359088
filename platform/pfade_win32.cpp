// SPDX-License-Identifier: MIT
#include "platform/pfade.h"

#include <windows.h>

#include "platform/win32_text.h"

namespace plattform {
namespace {

// Opens an entry for reading its identity only, links followed, folders included.
HANDLE OeffneZumVergleich(const std::wstring& name) {
  // Asking for attributes alone, with all sharing allowed, also works on files that others hold
  // open. Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened.
  return ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A directory search decides where the attributes cannot be read for another reason than
// a missing entry, such as a file locked by another program.
bool PerSucheGefunden(const std::wstring& name) {
  WIN32_FIND_DATAW daten;
  const HANDLE suche = ::FindFirstFileW(name.c_str(), &daten);
  if (suche == INVALID_HANDLE_VALUE) return false;
  ::FindClose(suche);
  // The attributes come from the folder's entry, so the file itself is never opened.
  return (daten.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::u16string VollerPfad(std::u16string_view Name) {
  const std::wstring name = win32::Breit(Name);
  // The measuring call counts the terminating zero and the second call does not, so resizing to n
  // drops it. If measuring fails, the name is returned unchanged.
  const DWORD noetig = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (noetig == 0) return std::u16string(Name);
  std::wstring voll(noetig, L'\0');
  const DWORD n = ::GetFullPathNameW(name.c_str(), noetig, voll.data(), nullptr);
  voll.resize(n);
  return win32::Utf16(voll);
}

bool DateiExistiert(std::u16string_view Name) {
  const std::wstring name = win32::Dateiname(Name);
  if (name.empty()) return false;
  const DWORD attribute = ::GetFileAttributesW(name.c_str());
  if (attribute == INVALID_FILE_ATTRIBUTES) {
    const DWORD fehler = ::GetLastError();
    // These codes settle that nothing is there. Others, such as a sharing violation, say only that
    // the entry could not be read, so the search decides.
    if (fehler == ERROR_FILE_NOT_FOUND || fehler == ERROR_PATH_NOT_FOUND || fehler == ERROR_INVALID_NAME) {
      return false;
    }
    return PerSucheGefunden(name);
  }
  if ((attribute & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  // The attributes describe a link itself and not its target, so a reparse point needs the open
  // below, which follows it.
  if ((attribute & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  // A link counts when its target can be opened for reading or is only locked.
  const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A sharing violation can only come from a target that exists, so it counts as found.
  if (h == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
  BY_HANDLE_FILE_INFORMATION info;
  const bool istDatei = ::GetFileInformationByHandle(h, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  ::CloseHandle(h);
  return istDatei;
}

// Both handles stay open until the comparison is done: the file index identifies a file reliably
// only while it is open. A name that cannot be opened gives false.
bool DieselbeDatei(std::u16string_view Name1, std::u16string_view Name2) {
  const HANDLE a = OeffneZumVergleich(win32::Dateiname(Name1));
  if (a == INVALID_HANDLE_VALUE) return false;
  const HANDLE b = OeffneZumVergleich(win32::Dateiname(Name2));
  bool gleich = false;
  if (b != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    // The index is unique only within a volume, so the serial number and both 32-bit halves of the
    // index must match.
    gleich = ::GetFileInformationByHandle(a, &ia) && ::GetFileInformationByHandle(b, &ib) &&
             ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
             ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    ::CloseHandle(b);
  }
  ::CloseHandle(a);
  return gleich;
}

bool IstDateinameMitOrdner(std::u16string_view) { return false; }

int Suchfehler(std::u16string_view Name) {
  if (DateiExistiert(Name)) return 0;
  // The lookup is repeated because the calls inside DateiExistiert, such as closing a handle, may
  // have replaced the last error.
  const DWORD attribute = ::GetFileAttributesW(win32::Dateiname(Name).c_str());
  if (attribute == INVALID_FILE_ATTRIBUTES) return static_cast<int>(::GetLastError());
  // ERROR_FILE_NOT_FOUND is left for an entry whose attributes can be read but which
  // DateiExistiert refused, such as a link whose target cannot be opened.
  return (attribute & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ERROR_DIRECTORY : ERROR_FILE_NOT_FOUND;
}

std::u16string Dateiname(std::u16string_view Name, bool) { return std::u16string(Name); }

bool FuehrtZurStandardausgabe(std::u16string_view) { return false; }

}  // namespace plattform
