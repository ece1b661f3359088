#include "platform/dateien.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "platform/fehler.h"
#include "platform/namen_posix.h"

namespace plattform {
namespace {

std::string Nativ(std::u16string_view name) { return posix::Dateiname(name); }

EInOutError Fehler(int code) { return EInOutError(u"", code); }

// The temporary file's name, kept where a signal handler may read it.
char temporaererName[PATH_MAX + 64];
volatile sig_atomic_t temporaerVorhanden = 0;
constexpr int kAbbruchsignale[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kAnzahlSignale = sizeof kAbbruchsignale / sizeof kAbbruchsignale[0];
struct sigaction alteAktionen[kAnzahlSignale];

void RaeumeBeiSignalAuf(int signal) {
  if (temporaerVorhanden) ::unlink(temporaererName);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// A signal that ends the process while the temporary file exists removes it first. A signal
// that was ignored when the save began stays ignored.
void SchuetzeTemporaereDatei(bool an) {
  for (int i = 0; i < kAnzahlSignale; ++i) {
    if (an) {
      ::sigaction(kAbbruchsignale[i], nullptr, &alteAktionen[i]);
      if (alteAktionen[i].sa_handler == SIG_IGN) continue;
      struct sigaction aktion {};
      aktion.sa_handler = RaeumeBeiSignalAuf;
      ::sigemptyset(&aktion.sa_mask);
      ::sigaction(kAbbruchsignale[i], &aktion, nullptr);
    } else {
      ::sigaction(kAbbruchsignale[i], &alteAktionen[i], nullptr);
    }
  }
}

// Follows a chain of symbolic links to the name of the file that would be written.
std::string LetztesLinkziel(std::string pfad) {
  for (int schritt = 0; schritt < 40; ++schritt) {
    struct stat st;
    if (::lstat(pfad.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string ziel(PATH_MAX, '\0');
    const ssize_t n = ::readlink(pfad.c_str(), ziel.data(), ziel.size());
    if (n <= 0) break;
    ziel.resize(static_cast<std::size_t>(n));
    if (ziel.front() != '/') {
      const auto schraeg = pfad.rfind('/');
      if (schraeg != std::string::npos) ziel = pfad.substr(0, schraeg + 1) + ziel;
    }
    pfad = ziel;
  }
  return pfad;
}

// The name by which an open file can be opened again while it has no name of its own.
std::string FdPfad(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A hidden name beside the target: ".name.<endung>".
std::string TemporaererName(const std::string& zielPfad, const std::string& endung) {
  const auto schraeg = zielPfad.rfind('/');
  const std::string ordner = schraeg == std::string::npos ? "" : zielPfad.substr(0, schraeg + 1);
  const std::string basis = schraeg == std::string::npos ? zielPfad : zielPfad.substr(schraeg + 1);
  return ordner + "." + basis.substr(0, 64) + "." + endung;
}

// The new file takes the target's permission bits, writable for its owner, as a read-only
// target is replaced like any other, and its owner and group where the process may change
// them; a new target gets the usual permissions.
void GibEigentumUndRechte(int fd, const std::string& zielPfad) {
  struct stat alt;
  if (::stat(zielPfad.c_str(), &alt) == 0) {
    if (::fchown(fd, alt.st_uid, alt.st_gid) != 0) {
      [[maybe_unused]] const int nurGruppe = ::fchown(fd, static_cast<uid_t>(-1), alt.st_gid);
    }
    ::fchmod(fd, (alt.st_mode & 0777) | S_IWUSR);
  } else {
    const mode_t maske = ::umask(0);
    ::umask(maske);
    ::fchmod(fd, 0666 & ~maske);
  }
}

// Gives the unnamed file a hidden name beside the target, kept for the signal handler.
void Benenne(int fd, const std::string& zielPfad) {
  const std::string verweis = FdPfad(fd);
  std::random_device zufall;
  constexpr char kZeichen[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int versuch = 0; versuch < 100; ++versuch) {
    std::string endung(6, 'x');
    for (char& c : endung) c = kZeichen[zufall() % (sizeof kZeichen - 1)];
    const std::string name = TemporaererName(zielPfad, endung);
    if (name.size() >= sizeof temporaererName) throw Fehler(ENAMETOOLONG);
    std::memcpy(temporaererName, name.c_str(), name.size() + 1);
    SchuetzeTemporaereDatei(true);
    if (::linkat(AT_FDCWD, verweis.c_str(), AT_FDCWD, temporaererName, AT_SYMLINK_FOLLOW) == 0) {
      temporaerVorhanden = 1;
      return;
    }
    const int fehler = errno;
    SchuetzeTemporaereDatei(false);
    if (fehler != EEXIST) throw Fehler(fehler);
  }
  throw Fehler(EEXIST);
}

// The replacement itself survives a power cut only once its folder is on the disk.
void SichereOrdner(const std::string& zielPfad) {
  const auto schraeg = zielPfad.rfind('/');
  const std::string ordner = schraeg == std::string::npos ? "." : zielPfad.substr(0, schraeg + 1);
  const int fd = ::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::int64_t Dateigroesse(std::u16string_view Name) {
  struct stat st;
  const std::string n = Nativ(Name);
  if (n.empty() || ::stat(n.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool KuerzeDatei(std::u16string_view Name, std::uint64_t Anzahl) {
  const std::string n = Nativ(Name);
  const int fd = ::open(n.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool erfolg = false;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_size) >= Anzahl) {
    erfolg = ::ftruncate(fd, static_cast<off_t>(static_cast<std::uint64_t>(st.st_size) - Anzahl)) == 0;
  }
  ::close(fd);
  return erfolg;
}

TEingabedatei::~TEingabedatei() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
}

bool TEingabedatei::Oeffne(std::u16string_view Name) {
  const std::string n = Nativ(Name);
  const int fd = ::open(n.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

std::int64_t TEingabedatei::Groesse() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(static_cast<int>(fd_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::int64_t TEingabedatei::Lies(char* Ziel, std::size_t Anzahl) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(fd_), Ziel, Anzahl);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

std::int64_t TEingabedatei::LiesAb(std::uint64_t Position, char* Ziel, std::size_t Anzahl) {
  for (;;) {
    const ssize_t n = ::pread(static_cast<int>(fd_), Ziel, Anzahl, static_cast<off_t>(Position));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

TEingabedatei::TStand TEingabedatei::Stand() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(static_cast<int>(fd_), &st) != 0) return {};
  return {static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

TAusgabedatei::TAusgabedatei(std::u16string_view Name) : ziel_(Name) {
  const std::string zielPfad = LetztesLinkziel(Nativ(Name));
  if (zielPfad.empty()) throw Fehler(ENOENT);
  ziel_ = posix::VonSystem(zielPfad);

  // A device or a pipe cannot be replaced by a file without breaking whatever uses it.
  struct stat alt;
  if (::stat(zielPfad.c_str(), &alt) == 0 && !S_ISREG(alt.st_mode) && !S_ISDIR(alt.st_mode)) {
    fd_ = ::open(zielPfad.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw Fehler(errno);
    art_ = TArt::Direkt;
    arbeitsname_ = ziel_;
    return;
  }

  const auto schraeg = zielPfad.rfind('/');
  const std::string ordner = schraeg == std::string::npos ? "." : zielPfad.substr(0, schraeg + 1);
#ifdef O_TMPFILE
  // An unnamed file vanishes with the process, however it ends, until Uebernimm names it.
  fd_ = ::open(ordner.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) {
    const std::string verweis = FdPfad(static_cast<int>(fd_));
    struct stat st;
    if (::stat(verweis.c_str(), &st) == 0) {
      art_ = TArt::Neu;
      arbeitsname_ = posix::VonSystem(verweis);
      return;
    }
    // Without /proc the file could be neither cut by name nor linked.
    ::close(static_cast<int>(fd_));
    fd_ = -1;
  }
#endif
  const std::string muster = TemporaererName(zielPfad, "XXXXXX");
  if (muster.size() < sizeof temporaererName) {
    std::memcpy(temporaererName, muster.c_str(), muster.size() + 1);
    SchuetzeTemporaereDatei(true);
    fd_ = ::mkostemp(temporaererName, O_CLOEXEC);
    if (fd_ >= 0) {
      temporaerVorhanden = 1;
      art_ = TArt::Temporaer;
      arbeitsname_ = posix::VonSystem(temporaererName);
      return;
    }
    SchuetzeTemporaereDatei(false);
  }
  fd_ = ::open(zielPfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw Fehler(errno);
  art_ = TArt::AnOrt;
  arbeitsname_ = ziel_;
}

TAusgabedatei::~TAusgabedatei() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
  if (temporaerVorhanden && !uebernommen_) {
    ::unlink(temporaererName);
    temporaerVorhanden = 0;
    SchuetzeTemporaereDatei(false);
  }
}

void TAusgabedatei::Schreibe(std::string_view Bytes) {
  if (fd_ < 0) throw Fehler(EBADF);
  while (!Bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(fd_), Bytes.data(), Bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Fehler(n < 0 ? errno : ENOSPC);
    Bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TAusgabedatei::SchreibeStuecke(const std::string_view* Stuecke, std::size_t Anzahl) {
  if (fd_ < 0) throw Fehler(EBADF);
  constexpr std::size_t kHoechstens = 512;
  iovec teile[kHoechstens];
  while (Anzahl > 0) {
    const std::size_t n = Anzahl < kHoechstens ? Anzahl : kHoechstens;
    std::size_t offen = 0;
    for (std::size_t i = 0; i < n; ++i) {
      teile[i].iov_base = const_cast<char*>(Stuecke[i].data());
      teile[i].iov_len = Stuecke[i].size();
      offen += Stuecke[i].size();
    }
    iovec* teil = teile;
    std::size_t rest = n;
    while (offen > 0) {
      const ssize_t geschrieben = ::writev(static_cast<int>(fd_), teil, static_cast<int>(rest));
      if (geschrieben < 0 && errno == EINTR) continue;
      if (geschrieben <= 0) throw Fehler(geschrieben < 0 ? errno : ENOSPC);
      offen -= static_cast<std::size_t>(geschrieben);
      // A short write leaves the rest of the pieces for the next call.
      auto uebrig = static_cast<std::size_t>(geschrieben);
      while (rest > 0 && uebrig >= teil->iov_len) {
        uebrig -= teil->iov_len;
        ++teil, --rest;
      }
      if (rest > 0) {
        teil->iov_base = static_cast<char*>(teil->iov_base) + uebrig;
        teil->iov_len -= uebrig;
      }
    }
    Stuecke += n;
    Anzahl -= n;
  }
}

// The descriptor stays open: an unnamed file would vanish with it.
void TAusgabedatei::BeendeSchreiben() {}

void TAusgabedatei::Uebernimm() {
  if (fd_ < 0 || uebernommen_) return;
  const int fd = static_cast<int>(fd_);
  if (art_ == TArt::Direkt || art_ == TArt::AnOrt) {
    fd_ = -1;
    if (::close(fd) != 0) throw Fehler(errno);
    uebernommen_ = true;
    return;
  }
  const std::string zielPfad = Nativ(ziel_);
  GibEigentumUndRechte(fd, zielPfad);
  // Only complete, final data is made durable before it takes the target's place.
  if (::fsync(fd) != 0) throw Fehler(errno);
  if (art_ == TArt::Neu) Benenne(fd, zielPfad);
  fd_ = -1;
  if (::close(fd) != 0) throw Fehler(errno);
  if (::rename(temporaererName, zielPfad.c_str()) != 0) throw Fehler(errno);
  uebernommen_ = true;
  temporaerVorhanden = 0;
  SchuetzeTemporaereDatei(false);
  SichereOrdner(zielPfad);
}

}  // namespace plattform
