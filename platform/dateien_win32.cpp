// SPDX-License-Identifier: MIT
#include "platform/dateien.h"

#include <windows.h>

#include <algorithm>

#include "platform/fehler.h"
#include "platform/win32_text.h"

namespace plattform {
namespace {

// The system's refusal, code, of a step on a name. The code is the first argument, so that a
// caller's GetLastError is taken before anything else can change it.
EInOutError Fehler(DWORD code, std::u16string_view tat, std::u16string_view name = {}) {
  return EInOutError::System(static_cast<int>(code), tat, name);
}
EInOutError Fehler(DWORD code, std::u16string_view tat, std::wstring_view name) {
  return EInOutError::System(static_cast<int>(code), tat, win32::Utf16(name));
}

// Closes a handle when its owner goes, on every way out.
struct TSchliesse {
  HANDLE h;
  ~TSchliesse() {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};

constexpr DWORD kHoechstensJeAufruf = 1u << 30;

// The output's temporary name and the console handler that must not leave it behind. One
// output file is open at a time, so the process has one such name; the handler reads it.
class TTemporaerName {
 public:
  // Asks the system for a new file in the folder; false when it cannot make one.
  static bool Lege(const std::wstring& ordner) { return ::GetTempFileNameW(ordner.c_str(), L"brl", 0, name_) != 0; }
  static const wchar_t* Name() { return name_; }
  // The file is open for writing: from now on Ctrl+C removes it first.
  static void Schuetze() {
    ::InterlockedExchange(&vorhanden_, 1);
    ::SetConsoleCtrlHandler(BeiAbbruch, TRUE);
  }
  // The file has become the target: the handler goes.
  static void Vergiss() {
    ::InterlockedExchange(&vorhanden_, 0);
    ::SetConsoleCtrlHandler(BeiAbbruch, FALSE);
  }
  static void Entferne() {
    ::DeleteFileW(name_);
    Vergiss();
  }

 private:
  static BOOL WINAPI BeiAbbruch(DWORD) {
    if (vorhanden_) ::DeleteFileW(name_);
    return FALSE;  // the system's own handling ends the process
  }

  static inline wchar_t name_[MAX_PATH + 1];
  static inline volatile LONG vorhanden_ = 0;
};

std::wstring Ordner(const std::wstring& pfad) {
  const auto trenner = pfad.find_last_of(L"\\/:");
  if (trenner == std::wstring::npos) return L".";
  return pfad.substr(0, trenner + 1);
}

// The file a link points to, so that the link itself stays; the name itself otherwise.
std::wstring LetztesLinkziel(const std::wstring& name) {
  const DWORD attribute = ::GetFileAttributesW(name.c_str());
  if (attribute == INVALID_FILE_ATTRIBUTES || (attribute & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return name;
  const HANDLE h = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return name;
  std::wstring ziel(MAX_PATH * 4, L'\0');
  const DWORD n = ::GetFinalPathNameByHandleW(h, ziel.data(), static_cast<DWORD>(ziel.size()), FILE_NAME_NORMALIZED);
  ::CloseHandle(h);
  if (n == 0 || n >= ziel.size()) return name;
  ziel.resize(n);
  if (ziel.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + ziel.substr(8);
  if (ziel.rfind(L"\\\\?\\", 0) == 0) return ziel.substr(4);
  return ziel;
}

// Writes all bytes to h; name is the file's, for the context of an error.
void SchreibeAlles(HANDLE h, const char* daten, std::size_t laenge, std::u16string_view name) {
  while (laenge > 0) {
    DWORD geschrieben = 0;
    const DWORD jetzt = static_cast<DWORD>(std::min<std::size_t>(laenge, kHoechstensJeAufruf));
    if (!::WriteFile(h, daten, jetzt, &geschrieben, nullptr)) throw Fehler(::GetLastError(), u"Schreiben von", name);
    if (geschrieben == 0) throw Fehler(ERROR_DISK_FULL, u"Schreiben von", name);
    daten += geschrieben;
    laenge -= geschrieben;
  }
}

}  // namespace

std::int64_t Dateigroesse(std::u16string_view Name) {
  const std::wstring name = win32::Dateiname(Name);
  if (name.empty()) throw Fehler(ERROR_INVALID_NAME, u"Prüfen von", Name);
  const DWORD noetig = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (noetig == 0) throw Fehler(::GetLastError(), u"Prüfen von", Name);
  std::wstring voll(noetig, L'\0');
  voll.resize(::GetFullPathNameW(name.c_str(), noetig, voll.data(), nullptr));
  WIN32_FIND_DATAW daten;
  const HANDLE suche = ::FindFirstFileW(voll.c_str(), &daten);
  if (suche == INVALID_HANDLE_VALUE) throw Fehler(::GetLastError(), u"Prüfen von", Name);
  ::FindClose(suche);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(daten.nFileSizeHigh) << 32) | daten.nFileSizeLow);
}

void KuerzeDatei(std::u16string_view Name, std::uint64_t Anzahl) {
  const TSchliesse datei{::CreateFileW(win32::Dateiname(Name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (datei.h == INVALID_HANDLE_VALUE) throw Fehler(::GetLastError(), u"Öffnen von", Name);
  LARGE_INTEGER groesse;
  if (!::GetFileSizeEx(datei.h, &groesse)) throw Fehler(::GetLastError(), u"Kürzen von", Name);
  // What the system itself would say of an end before the start.
  if (static_cast<std::uint64_t>(groesse.QuadPart) < Anzahl) throw Fehler(ERROR_NEGATIVE_SEEK, u"Kürzen von", Name);
  LARGE_INTEGER neu;
  neu.QuadPart = groesse.QuadPart - static_cast<LONGLONG>(Anzahl);
  if (!::SetFilePointerEx(datei.h, neu, nullptr, FILE_BEGIN) || !::SetEndOfFile(datei.h)) {
    throw Fehler(::GetLastError(), u"Kürzen von", Name);
  }
  // The close is not looked at: the file is cut.
}

TEingabedatei::~TEingabedatei() {
  if (fd_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(fd_));
}

void TEingabedatei::Oeffne(std::u16string_view Name) {
  const std::wstring name = win32::Dateiname(Name);
  if (name.empty()) throw Fehler(ERROR_INVALID_NAME, u"Öffnen von", Name);
  const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw Fehler(::GetLastError(), u"Öffnen von", Name);
  fd_ = reinterpret_cast<std::intptr_t>(h);
  name_ = Name;
}

std::int64_t TEingabedatei::Groesse() const {
  if (fd_ == -1) return -1;
  const HANDLE h = reinterpret_cast<HANDLE>(fd_);
  if (::GetFileType(h) != FILE_TYPE_DISK) return -1;
  LARGE_INTEGER groesse;
  if (!::GetFileSizeEx(h, &groesse)) throw Fehler(::GetLastError(), u"Prüfen von", name_);
  return groesse.QuadPart;
}

std::int64_t TEingabedatei::Lies(char* Ziel, std::size_t Anzahl) {
  DWORD gelesen = 0;
  const DWORD wunsch = static_cast<DWORD>(std::min<std::size_t>(Anzahl, kHoechstensJeAufruf));
  if (!::ReadFile(reinterpret_cast<HANDLE>(fd_), Ziel, wunsch, &gelesen, nullptr)) {
    const DWORD fehler = ::GetLastError();
    // The writer of a pipe has closed its end: that is the end of the input.
    if (fehler == ERROR_BROKEN_PIPE) return 0;
    throw Fehler(fehler, u"Lesen von", name_);
  }
  return gelesen;
}

std::int64_t TEingabedatei::LiesAb(std::uint64_t Position, char* Ziel, std::size_t Anzahl) {
  OVERLAPPED stelle{};
  stelle.Offset = static_cast<DWORD>(Position);
  stelle.OffsetHigh = static_cast<DWORD>(Position >> 32);
  DWORD gelesen = 0;
  const DWORD wunsch = static_cast<DWORD>(std::min<std::size_t>(Anzahl, kHoechstensJeAufruf));
  if (!::ReadFile(reinterpret_cast<HANDLE>(fd_), Ziel, wunsch, &gelesen, &stelle)) {
    const DWORD fehler = ::GetLastError();
    if (fehler == ERROR_HANDLE_EOF) return 0;
    throw Fehler(fehler, u"Lesen von", name_);
  }
  return gelesen;
}

TEingabedatei::TStand TEingabedatei::Stand() const {
  // A pipe or a device has no size or time of its own: it is read once.
  if (fd_ == -1 || ::GetFileType(reinterpret_cast<HANDLE>(fd_)) != FILE_TYPE_DISK) return {};
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(reinterpret_cast<HANDLE>(fd_), &info)) {
    throw Fehler(::GetLastError(), u"Prüfen von", name_);
  }
  return {static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
          static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                    info.ftLastWriteTime.dwLowDateTime)};
}

namespace {

// An output that is no disk file (NUL, CON, a named pipe) cannot be replaced by one: it is
// written into. INVALID_HANDLE_VALUE for anything else.
HANDLE OeffneDirekt(const std::wstring& name) {
  const HANDLE vorhanden = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (vorhanden == INVALID_HANDLE_VALUE) return vorhanden;
  if (::GetFileType(vorhanden) != FILE_TYPE_DISK) return vorhanden;
  ::CloseHandle(vorhanden);
  return INVALID_HANDLE_VALUE;
}

// A new temporary file in the folder; INVALID_HANDLE_VALUE where none can be made.
HANDLE OeffneTemporaer(const std::wstring& ordner) {
  if (!TTemporaerName::Lege(ordner)) return INVALID_HANDLE_VALUE;
  // Deleting stays allowed, so that Ctrl+C can remove the file while it is open.
  const HANDLE h = ::CreateFileW(TTemporaerName::Name(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                 TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    ::DeleteFileW(TTemporaerName::Name());
    return h;
  }
  TTemporaerName::Schuetze();
  return h;
}

// The user's temporary folder, for an output that is written in place.
std::wstring TemporaererOrdner() {
  wchar_t ordner[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 2, ordner);
  if (n == 0 || n > MAX_PATH + 1) {
    throw Fehler(n == 0 ? ::GetLastError() : ERROR_FILENAME_EXCED_RANGE, u"Suchen des temporären Ordners");
  }
  return std::wstring(ordner, n);
}

// Ctrl+C and the console's close are held while the target is being overwritten; one that
// came meanwhile ends the process once the target is complete.
class THalteAbbruch {
 public:
  THalteAbbruch() { ::SetConsoleCtrlHandler(Halte, TRUE); }
  ~THalteAbbruch() { ::SetConsoleCtrlHandler(Halte, FALSE); }
  THalteAbbruch(const THalteAbbruch&) = delete;
  THalteAbbruch& operator=(const THalteAbbruch&) = delete;
  static bool Gekommen() { return gekommen_ != 0; }

 private:
  static BOOL WINAPI Halte(DWORD) {
    ::InterlockedExchange(&gekommen_, 1);
    return TRUE;
  }
  static inline volatile LONG gekommen_ = 0;
};

LONGLONG Groesse(HANDLE h, std::wstring_view name) {
  LARGE_INTEGER groesse;
  if (!::GetFileSizeEx(h, &groesse)) throw Fehler(::GetLastError(), u"Prüfen von", name);
  return groesse.QuadPart;
}

void SetzeEnde(HANDLE h, LONGLONG position, std::wstring_view name) {
  LARGE_INTEGER stelle;
  stelle.QuadPart = position;
  if (!::SetFilePointerEx(h, stelle, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) {
    throw Fehler(::GetLastError(), u"Kürzen von", name);
  }
}

// Writing in place, where the target's folder takes no new file: the whole output stands
// complete and cut in the temporary file. The target, opened without sharing against a second
// run, first gets the space of its new size, so that a full disk stops the save before its
// first byte changes; then, with Ctrl+C held, the bytes are copied over the old ones and the
// file is cut.
void KopiereAnOrt(const wchar_t* von, const std::wstring& ziel) {
  const HANDLE quelle = ::CreateFileW(von, GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (quelle == INVALID_HANDLE_VALUE) throw Fehler(::GetLastError(), u"Öffnen von", std::wstring_view(von));
  const TSchliesse q{quelle};
  const DWORD alteAttribute = ::GetFileAttributesW(ziel.c_str());
  ::SetFileAttributesW(ziel.c_str(), FILE_ATTRIBUTE_NORMAL);
  const HANDLE h = ::CreateFileW(ziel.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD fehler = ::GetLastError();
    if (alteAttribute != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(ziel.c_str(), alteAttribute);
    throw Fehler(fehler, u"Öffnen von", ziel);
  }
  TSchliesse z{h};
  const LONGLONG neu = Groesse(quelle, von);
  const LONGLONG alt = Groesse(h, ziel);
  if (neu > alt) {
    // The space of the new size is reserved without moving the file's end, so that a full
    // disk stops the save here, with the target as it was; where the system cannot reserve,
    // the copy goes on without.
    FILE_ALLOCATION_INFO platz{};
    platz.AllocationSize.QuadPart = neu;
    if (!::SetFileInformationByHandle(h, FileAllocationInfo, &platz, sizeof platz)) {
      const DWORD fehler = ::GetLastError();
      if (fehler == ERROR_DISK_FULL || fehler == ERROR_HANDLE_DISK_FULL) {
        if (alteAttribute != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(ziel.c_str(), alteAttribute);
        throw Fehler(fehler, u"Reservieren von Platz für", ziel);
      }
    }
  }
  {
    THalteAbbruch halten;
    LARGE_INTEGER anfang{};
    if (!::SetFilePointerEx(h, anfang, nullptr, FILE_BEGIN)) throw Fehler(::GetLastError(), u"Kopieren nach", ziel);
    std::string puffer(std::size_t{1} << 20, '\0');
    const std::u16string zielname = win32::Utf16(ziel);
    for (;;) {
      DWORD gelesen = 0;
      if (!::ReadFile(quelle, puffer.data(), static_cast<DWORD>(puffer.size()), &gelesen, nullptr)) {
        throw Fehler(::GetLastError(), u"Kopieren nach", ziel);
      }
      if (gelesen == 0) break;
      SchreibeAlles(h, puffer.data(), gelesen, zielname);
    }
    SetzeEnde(h, neu, ziel);
    if (!::FlushFileBuffers(h)) throw Fehler(::GetLastError(), u"Sichern von", ziel);
    if (THalteAbbruch::Gekommen()) {
      ::CloseHandle(h);
      z.h = INVALID_HANDLE_VALUE;
      TTemporaerName::Entferne();
      ::ExitProcess(STATUS_CONTROL_C_EXIT);
    }
  }
}

}  // namespace

// The save's steps: the target itself when it is a device or a pipe, else a temporary file
// beside the target the links lead to, else one in the user's temporary folder that is copied
// into the target in place.
TAusgabedatei::TAusgabedatei(std::u16string_view Name, const TEingabedatei* /*Eingabe*/) {
  const std::wstring name = win32::Dateiname(Name);
  if (name.empty()) throw Fehler(ERROR_INVALID_NAME, u"Öffnen von", Name);
  HANDLE h = OeffneDirekt(name);
  if (h != INVALID_HANDLE_VALUE) {
    fd_ = reinterpret_cast<std::intptr_t>(h);
    art_ = TArt::Direkt;
    ziel_ = arbeitsname_ = std::u16string(Name);
    return;
  }
  const std::wstring ziel = LetztesLinkziel(name);
  ziel_ = win32::Utf16(ziel);
  if ((h = OeffneTemporaer(Ordner(ziel))) != INVALID_HANDLE_VALUE) {
    art_ = TArt::Temporaer;
  } else {
    // The target's folder takes no new file: the output goes to the user's temporary folder
    // first, and into the target only once it is complete. That needs a target to write into.
    if (::GetFileAttributesW(ziel.c_str()) == INVALID_FILE_ATTRIBUTES) {
      throw Fehler(::GetLastError(), u"Prüfen von", ziel);
    }
    h = OeffneTemporaer(TemporaererOrdner());
    if (h == INVALID_HANDLE_VALUE) throw Fehler(::GetLastError(), u"Anlegen einer temporären Datei für", ziel);
    art_ = TArt::AnOrt;
  }
  arbeitsname_ = win32::Utf16(TTemporaerName::Name());
  fd_ = reinterpret_cast<std::intptr_t>(h);
}

TAusgabedatei::~TAusgabedatei() {
  if (fd_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(fd_));
  if ((art_ == TArt::Temporaer || art_ == TArt::AnOrt) && !uebernommen_) TTemporaerName::Entferne();
}

void TAusgabedatei::Schreibe(std::string_view Bytes) {
  if (fd_ == -1) throw Fehler(ERROR_INVALID_HANDLE, u"Schreiben von", ziel_);
  SchreibeAlles(reinterpret_cast<HANDLE>(fd_), Bytes.data(), Bytes.size(), ziel_);
}

void TAusgabedatei::SchreibeStuecke(const std::string_view* Stuecke, std::size_t Anzahl) {
  // Small pieces are gathered, so that a write carries many of them.
  std::string sammlung;
  for (std::size_t i = 0; i < Anzahl; ++i) {
    if (sammlung.size() + Stuecke[i].size() > (1u << 20)) {
      Schreibe(sammlung);
      sammlung.clear();
    }
    if (Stuecke[i].size() >= (1u << 16)) {
      Schreibe(Stuecke[i]);
    } else {
      sammlung.append(Stuecke[i]);
    }
  }
  Schreibe(sammlung);
}

// The handle is closed: the cut opens the file by name without sharing.
void TAusgabedatei::BeendeSchreiben() {
  if (fd_ == -1 || art_ == TArt::Direkt) return;
  const HANDLE h = reinterpret_cast<HANDLE>(fd_);
  fd_ = -1;
  if (!::CloseHandle(h)) throw Fehler(::GetLastError(), u"Schließen von", ziel_);
}

std::int64_t TAusgabedatei::Groesse() const { return Dateigroesse(arbeitsname_); }

void TAusgabedatei::Kuerze(std::uint64_t Anzahl) { KuerzeDatei(arbeitsname_, Anzahl); }

void TAusgabedatei::Uebernimm() {
  if (uebernommen_) return;
  if (fd_ != -1) {
    const HANDLE h = reinterpret_cast<HANDLE>(fd_);
    fd_ = -1;
    if (!::CloseHandle(h)) throw Fehler(::GetLastError(), u"Schließen von", ziel_);
  }
  if (art_ == TArt::Direkt) {
    uebernommen_ = true;
    return;
  }
  if (art_ == TArt::AnOrt) {
    KopiereAnOrt(TTemporaerName::Name(), win32::Breit(ziel_));
    uebernommen_ = true;
    TTemporaerName::Entferne();
    return;
  }
  // Only the complete, cut file is made durable before it takes the target's place.
  const HANDLE h = ::CreateFileW(TTemporaerName::Name(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw Fehler(::GetLastError(), u"Sichern von", ziel_);
  const bool gesichert = ::FlushFileBuffers(h);
  const DWORD sicherungsfehler = ::GetLastError();
  ::CloseHandle(h);
  if (!gesichert) throw Fehler(sicherungsfehler, u"Sichern von", ziel_);
  const std::wstring ziel = win32::Breit(ziel_);
  // A read-only, hidden or system target is replaced like any other; if the replacement
  // fails, it keeps its marks.
  const DWORD alteAttribute = ::GetFileAttributesW(ziel.c_str());
  ::SetFileAttributesW(ziel.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!::MoveFileExW(TTemporaerName::Name(), ziel.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD fehler = ::GetLastError();
    if (alteAttribute != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(ziel.c_str(), alteAttribute);
    throw Fehler(fehler, u"Ersetzen von", ziel_);
  }
  uebernommen_ = true;
  TTemporaerName::Vergiss();
}

}  // namespace plattform
