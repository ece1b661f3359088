// SPDX-License-Identifier: MIT
#include "platform/dateien.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/fehler.h"
#include "platform/namen_posix.h"

namespace plattform {
namespace {

std::string Nativ(std::u16string_view name) { return posix::Dateiname(name); }

EInOutError Fehler(int code) { return EInOutError(u"", code); }

// The folder part of a path ("." for a bare name) and its last component.
std::string OrdnerVon(const std::string& pfad) {
  const auto schraeg = pfad.rfind('/');
  if (schraeg == std::string::npos) return ".";
  return schraeg == 0 ? "/" : pfad.substr(0, schraeg);
}
std::string BasisVon(const std::string& pfad) {
  const auto schraeg = pfad.rfind('/');
  return schraeg == std::string::npos ? pfad : pfad.substr(schraeg + 1);
}

// The name by which an open file can be opened again while it has no name of its own.
std::string FdPfad(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// ---------------------------------------------------------------------------------------------
// Inputs that can be read only once.

// The one input of a run that was copied because it is no ordinary file. fd is -1 when the
// copy failed: the pipe has been read from, so it must not be opened again.
struct TKopie {
  std::string name;
  int fd = -1;
  std::int64_t groesse = -1;
};
std::vector<TKopie> kopien;

bool NurEinmalLesbar(const struct stat& st) {
  return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISBLK(st.st_mode);
}

// An unnamed file in $TMPDIR, else /tmp: it vanishes with the process however it ends, and it
// keeps memory constant however much the pipe delivers.
int UnbenannteTemporaerdatei() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string ordner = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
#ifdef O_TMPFILE
  const int fd = ::open(ordner.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string muster = ordner + "/.brldoppel-XXXXXX";
  const int named = ::mkostemp(muster.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(muster.c_str());
  return named;
}

// Reads all of fd into an unnamed temporary file; gives its descriptor and size, or -1.
int KopiereGanz(int fd, std::int64_t& groesse) {
  const int kopie = UnbenannteTemporaerdatei();
  if (kopie < 0) return -1;
  std::vector<char> puffer(std::size_t{1} << 20);
  groesse = 0;
  for (;;) {
    const ssize_t n = ::read(fd, puffer.data(), puffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) return kopie;
    std::size_t geschrieben = 0;
    while (geschrieben < static_cast<std::size_t>(n)) {
      const ssize_t w = ::write(kopie, puffer.data() + geschrieben, static_cast<std::size_t>(n) - geschrieben);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ::close(kopie);
        return -1;
      }
      geschrieben += static_cast<std::size_t>(w);
    }
    groesse += n;
  }
  ::close(kopie);
  return -1;
}

const TKopie* GefundeneKopie(const std::string& name) {
  for (const TKopie& k : kopien) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

// The copy of the entry name, made from fd (already open on it) or by opening it.
const TKopie& Kopie(const std::string& name, int fd = -1) {
  if (const TKopie* k = GefundeneKopie(name)) return *k;
  TKopie k{name};
  const int quelle = fd >= 0 ? fd : ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (quelle >= 0) {
    k.fd = KopiereGanz(quelle, k.groesse);
    if (k.fd < 0) k.groesse = -1;
    if (fd < 0) ::close(quelle);
  }
  kopien.push_back(k);
  return kopien.back();
}

// ---------------------------------------------------------------------------------------------
// The output's temporary name and the signals that must not leave it behind. One output file
// is open at a time, so the process has one such name; a signal handler reads it.

class TTemporaerName {
 public:
  // Takes a name in the folder ordnerFd; from now on a signal that ends the process removes
  // the entry first, once Angelegt says it exists.
  static bool Setze(int ordnerFd, const std::string& name) {
    if (name.size() >= sizeof name_) return false;
    std::memcpy(name_, name.c_str(), name.size() + 1);
    ordnerFd_ = ordnerFd;
    Schuetze(true);
    return true;
  }
  static void Angelegt() { vorhanden_ = 1; }
  static const char* Name() { return name_; }
  static int Ordner() { return ordnerFd_; }
  // The entry is gone or has become the target: the signals are as they were.
  static void Vergiss() {
    vorhanden_ = 0;
    Schuetze(false);
  }
  static void Entferne() {
    if (vorhanden_) ::unlinkat(ordnerFd_, name_, 0);
    Vergiss();
  }

 private:
  static constexpr int kSignale[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  static constexpr int kAnzahl = sizeof kSignale / sizeof kSignale[0];

  static void BeiSignal(int signal) {
    if (vorhanden_) ::unlinkat(ordnerFd_, name_, 0);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  // A signal that was ignored when the save began stays ignored.
  static void Schuetze(bool an) {
    if (an == geschuetzt_) return;
    geschuetzt_ = an;
    for (int i = 0; i < kAnzahl; ++i) {
      if (!an) {
        ::sigaction(kSignale[i], &alt_[i], nullptr);
        continue;
      }
      ::sigaction(kSignale[i], nullptr, &alt_[i]);
      if (alt_[i].sa_handler == SIG_IGN) continue;
      struct sigaction aktion {};
      aktion.sa_handler = BeiSignal;
      ::sigemptyset(&aktion.sa_mask);
      ::sigaction(kSignale[i], &aktion, nullptr);
    }
  }

  static inline char name_[NAME_MAX + 1];
  static inline volatile sig_atomic_t ordnerFd_ = AT_FDCWD;
  static inline volatile sig_atomic_t vorhanden_ = 0;
  static inline bool geschuetzt_ = false;
  static inline struct sigaction alt_[kAnzahl];
};

// A hidden name beside the target: ".name.<six random letters>".
std::string ZufallsName(const std::string& basis) {
  static std::random_device zufall;
  constexpr char kZeichen[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string endung(6, 'x');
  for (char& c : endung) c = kZeichen[zufall() % (sizeof kZeichen - 1)];
  return "." + basis.substr(0, 64) + "." + endung;
}

// ---------------------------------------------------------------------------------------------
// The steps of the save.

// Follows the output's chain of symbolic links to the file that would be written. As the
// kernel's protected_symlinks rule does, whatever this system's setting: a link in a sticky,
// world-writable folder (such as /tmp) is followed only when it belongs to the process's
// effective user or to the folder's owner, so that nobody can plant a link that makes the run
// replace or write into a file the user never named.
std::string FolgeLinks(std::string pfad) {
  for (int schritt = 0; schritt < 40; ++schritt) {
    struct stat st;
    if (::lstat(pfad.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return pfad;
    struct stat ordner;
    if (::stat(OrdnerVon(pfad).c_str(), &ordner) != 0) throw Fehler(errno);
    const bool geteilt = (ordner.st_mode & S_ISVTX) != 0 && (ordner.st_mode & S_IWOTH) != 0;
    if (geteilt && st.st_uid != ::geteuid() && st.st_uid != ordner.st_uid) throw Fehler(EACCES);
    std::string ziel(PATH_MAX, '\0');
    const ssize_t n = ::readlink(pfad.c_str(), ziel.data(), ziel.size());
    if (n <= 0) throw Fehler(n < 0 ? errno : ENOENT);
    ziel.resize(static_cast<std::size_t>(n));
    if (ziel.front() != '/' && pfad.find('/') != std::string::npos) ziel = OrdnerVon(pfad) + "/" + ziel;
    pfad = ziel;
  }
  throw Fehler(ELOOP);
}

// The target's folder, held open so that every later step works in the folder that was
// checked, even when a component of its path is swapped meanwhile.
int OeffneOrdner(const std::string& ordner) {
  int fd = ::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be written but not listed can still hold the file; only its own sync
  // is then left out.
  if (fd < 0 && errno == EACCES) fd = ::open(ordner.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Fehler(errno);
  return fd;
}

// A device or a pipe cannot be replaced by a file without breaking whatever uses it.
int OeffneDirekt(int ordnerFd, const std::string& basis) {
  const int fd = ::openat(ordnerFd, basis.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw Fehler(errno);
  return fd;
}

// An unnamed file vanishes with the process, however it ends, until it is named. -1 where the
// file system cannot make one, or /proc is missing so that it could be neither cut by name
// nor linked.
int OeffneUnbenannt(int ordnerFd) {
#ifdef O_TMPFILE
  const int fd = ::openat(ordnerFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (::stat(FdPfad(fd).c_str(), &st) == 0) return fd;
  ::close(fd);
#else
  (void)ordnerFd;
#endif
  return -1;
}

// A hidden temporary file beside the target, removed on a signal; -1 where none can be made.
int OeffneTemporaer(int ordnerFd, const std::string& basis) {
  for (int versuch = 0; versuch < 100; ++versuch) {
    if (!TTemporaerName::Setze(ordnerFd, ZufallsName(basis))) return -1;
    const int fd = ::openat(ordnerFd, TTemporaerName::Name(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      TTemporaerName::Angelegt();
      return fd;
    }
    const int fehler = errno;
    TTemporaerName::Vergiss();
    if (fehler != EEXIST) return -1;
  }
  return -1;
}

int OeffneAnOrt(int ordnerFd, const std::string& basis) {
  const int fd = ::openat(ordnerFd, basis.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw Fehler(errno);
  return fd;
}

// The new file takes the target's permission bits, writable for its owner, as a read-only
// target is replaced like any other, and its owner and group where the process may change
// them; a new target gets the usual permissions.
void GibEigentumUndRechte(int fd, int ordnerFd, const std::string& basis) {
  struct stat alt;
  if (::fstatat(ordnerFd, basis.c_str(), &alt, AT_SYMLINK_NOFOLLOW) == 0) {
    // A link that appeared since the target was resolved must lend the file neither its
    // owner nor its place.
    if (S_ISLNK(alt.st_mode)) throw Fehler(ELOOP);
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

// Gives the unnamed file a hidden name beside the target.
void Benenne(int fd, int ordnerFd, const std::string& basis) {
  const std::string verweis = FdPfad(fd);
  for (int versuch = 0; versuch < 100; ++versuch) {
    if (!TTemporaerName::Setze(ordnerFd, ZufallsName(basis))) throw Fehler(ENAMETOOLONG);
    if (::linkat(AT_FDCWD, verweis.c_str(), ordnerFd, TTemporaerName::Name(), AT_SYMLINK_FOLLOW) == 0) {
      TTemporaerName::Angelegt();
      return;
    }
    const int fehler = errno;
    TTemporaerName::Vergiss();
    if (fehler != EEXIST) throw Fehler(fehler);
  }
  throw Fehler(EEXIST);
}

}  // namespace

std::int64_t Dateigroesse(std::u16string_view Name) {
  struct stat st;
  const std::string n = Nativ(Name);
  if (n.empty() || ::stat(n.c_str(), &st) != 0) return -1;
  if (NurEinmalLesbar(st)) return Kopie(n).groesse;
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
  if (n.empty()) return false;
  // A name that once named a pipe may name an ordinary file now (a reused descriptor).
  struct stat vorher;
  const TKopie* kopie = ::stat(n.c_str(), &vorher) == 0 && NurEinmalLesbar(vorher) ? GefundeneKopie(n) : nullptr;
  int fd = -1;
  if (kopie == nullptr) {
    fd = ::open(n.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return false;
    }
    if (NurEinmalLesbar(st)) {
      kopie = &Kopie(n, fd);
      ::close(fd);
      fd = -1;
    }
  }
  // Each opening gets a descriptor of its own onto the copy, with its own lifetime.
  if (kopie != nullptr) {
    if (kopie->fd < 0) return false;
    fd = ::fcntl(kopie->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return false;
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

// The save's steps: resolve the target, hold its folder, then open the first kind of file
// that this folder allows: the target itself when it is a device or a pipe, an unnamed file,
// a hidden temporary one, or the target in place.
TAusgabedatei::TAusgabedatei(std::u16string_view Name) : ziel_(Name) {
  const std::string gesucht = Nativ(Name);
  if (gesucht.empty()) throw Fehler(ENOENT);
  const std::string zielPfad = FolgeLinks(gesucht);
  ziel_ = posix::VonSystem(zielPfad);
  const std::string basis = BasisVon(zielPfad);
  if (basis.empty()) throw Fehler(EISDIR);
  const int ordner = OeffneOrdner(OrdnerVon(zielPfad));
  ordner_ = ordner;

  struct stat alt;
  int fd = -1;
  if (::fstatat(ordner, basis.c_str(), &alt, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(alt.st_mode) &&
      !S_ISDIR(alt.st_mode)) {
    fd = OeffneDirekt(ordner, basis);
    art_ = TArt::Direkt;
  } else if ((fd = OeffneUnbenannt(ordner)) >= 0) {
    art_ = TArt::Neu;
  } else if ((fd = OeffneTemporaer(ordner, basis)) >= 0) {
    art_ = TArt::Temporaer;
  } else {
    fd = OeffneAnOrt(ordner, basis);
    art_ = TArt::AnOrt;
  }
  fd_ = fd;
  // The open file is reached through /proc where it can be (always for an unnamed one), so
  // that the cut finds this very file; else through the folder's path.
  struct stat st;
  const bool proc = ::stat(FdPfad(fd).c_str(), &st) == 0;
  if (proc) {
    arbeitsname_ = posix::VonSystem(FdPfad(fd));
  } else if (art_ == TArt::Temporaer) {
    arbeitsname_ = posix::VonSystem(OrdnerVon(zielPfad) + "/" + TTemporaerName::Name());
  } else {
    arbeitsname_ = ziel_;
  }
}

TAusgabedatei::~TAusgabedatei() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
  if (art_ == TArt::Temporaer || art_ == TArt::Neu) {
    if (!uebernommen_) TTemporaerName::Entferne();
  }
  if (ordner_ >= 0) ::close(static_cast<int>(ordner_));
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

// Owner and mode, sync, a name for an unnamed file, rename over the target, sync the folder.
void TAusgabedatei::Uebernimm() {
  if (fd_ < 0 || uebernommen_) return;
  const int fd = static_cast<int>(fd_);
  if (art_ == TArt::Direkt || art_ == TArt::AnOrt) {
    fd_ = -1;
    if (::close(fd) != 0) throw Fehler(errno);
    uebernommen_ = true;
    return;
  }
  const int ordner = static_cast<int>(ordner_);
  const std::string basis = BasisVon(Nativ(ziel_));
  GibEigentumUndRechte(fd, ordner, basis);
  // Only complete, final data is made durable before it takes the target's place.
  if (::fsync(fd) != 0) throw Fehler(errno);
  if (art_ == TArt::Neu) Benenne(fd, ordner, basis);
  fd_ = -1;
  if (::close(fd) != 0) throw Fehler(errno);
  if (::renameat(ordner, TTemporaerName::Name(), ordner, basis.c_str()) != 0) throw Fehler(errno);
  uebernommen_ = true;
  TTemporaerName::Vergiss();
  // The replacement itself survives a power cut only once its folder is on the disk.
  ::fsync(ordner);
}

}  // namespace plattform
