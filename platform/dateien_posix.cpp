// SPDX-License-Identifier: MIT
#include "platform/dateien.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/acl_posix.h"
#include "platform/fehler.h"
#include "platform/merkmale_posix.h"
#include "platform/namen_posix.h"
#include "platform/platz_posix.h"
#include "platform/procfs_posix.h"
#include "platform/stuecke_posix.h"
#include "platform/unbenannt_posix.h"
#include "platform/warten_posix.h"

#if BRLDOPPEL_HAT_SYS_RANDOM_H
#include <sys/random.h>
#endif

namespace plattform {
namespace {

std::string Nativ(std::u16string_view name) { return posix::Dateiname(name); }

// The system's refusal, code, of a step on a name. The code is the first argument, so that a
// caller's errno is taken before anything else can change it.
EInOutError Fehler(int code, std::u16string_view tat, std::u16string_view name) {
  return EInOutError::System(code, tat, name);
}
EInOutError Fehler(int code, std::u16string_view tat, std::string_view name = {}) {
  return EInOutError::System(code, tat, posix::VonSystem(name));
}

// The flags of a descriptor that holds a folder to walk through it and to work relative to
// it. Linux's O_PATH and POSIX's O_SEARCH need no right to read the folder, only to search it;
// where the system has neither, a folder that may be searched but not read cannot be held,
// and the save fails there with the system's refusal.
#if BRLDOPPEL_HAT_O_PATH
constexpr int kOrdnerHalten = O_PATH | O_DIRECTORY;
#elif BRLDOPPEL_HAT_O_SEARCH
constexpr int kOrdnerHalten = O_SEARCH | O_DIRECTORY;
#else
constexpr int kOrdnerHalten = O_RDONLY | O_DIRECTORY;
#endif

// ---------------------------------------------------------------------------------------------
// The output's temporary name and the signals that must not leave it behind. One output file
// is open at a time, so the process has one such name; a signal handler reads it.

// Whether the default action of signal s ends the process and a handler may take it: all
// that do but SIGKILL, the real-time signals the C library leaves to programs among them.
bool EndetAbfangbar(int s) {
  switch (s) {
    case SIGHUP: case SIGINT: case SIGQUIT: case SIGILL: case SIGTRAP: case SIGABRT: case SIGBUS:
    case SIGFPE: case SIGUSR1: case SIGSEGV: case SIGUSR2: case SIGPIPE: case SIGALRM: case SIGTERM:
    case SIGXCPU: case SIGXFSZ: case SIGVTALRM: case SIGPROF: case SIGSYS:
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
#ifdef SIGIO
    case SIGIO:
#endif
#ifdef SIGPWR
    case SIGPWR:
#endif
      return true;
    default:
#ifdef SIGRTMIN
      return s >= SIGRTMIN && s <= SIGRTMAX;
#else
      return false;
#endif
  }
}

// The signals that a real fault of the process raises: held, they would end it anyway, and
// the kernel would not wait for them.
bool Fehlersignal(int s) { return s == SIGSEGV || s == SIGBUS || s == SIGFPE || s == SIGILL; }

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
  // The signal goes on to what was set before (the default action, or a sanitizer's report).
  static void BeiSignal(int signal) {
    if (vorhanden_) ::unlinkat(ordnerFd_, name_, 0);
    ::sigaction(signal, &alt_[signal], nullptr);
    ::raise(signal);
  }
  // A signal that was ignored when the save began stays ignored.
  static void Schuetze(bool an) {
    if (an == geschuetzt_) return;
    geschuetzt_ = an;
    for (int s = 1; s < NSIG; ++s) {
      if (!EndetAbfangbar(s)) continue;
      if (!an) {
        ::sigaction(s, &alt_[s], nullptr);
        continue;
      }
      ::sigaction(s, nullptr, &alt_[s]);
      if (alt_[s].sa_handler == SIG_IGN) continue;
      struct sigaction aktion {};
      aktion.sa_handler = BeiSignal;
      ::sigemptyset(&aktion.sa_mask);
      ::sigaction(s, &aktion, nullptr);
    }
  }

  static inline char name_[NAME_MAX + 1];
  static inline volatile sig_atomic_t ordnerFd_ = AT_FDCWD;
  static inline volatile sig_atomic_t vorhanden_ = 0;
  static inline bool geschuetzt_ = false;
  static inline struct sigaction alt_[NSIG];
};

// Holds every signal that would end the process while a step must not be cut short (the
// target being overwritten, a temporary entry being made and noted), and lets them through
// once it is complete. Only SIGKILL, SIGSTOP and the signals of a real fault cannot be held;
// the C library keeps a few real-time signals for itself. A step that no fault can interrupt
// (a single call) holds the fault signals as well, which then only another process can send.
class THalteSignale {
 public:
  explicit THalteSignale(bool mitFehlersignalen = false) {
    sigset_t halten;
    ::sigemptyset(&halten);
    for (int s = 1; s < NSIG; ++s) {
      if (EndetAbfangbar(s) && (mitFehlersignalen || !Fehlersignal(s))) ::sigaddset(&halten, s);
    }
    if (::sigprocmask(SIG_BLOCK, &halten, &alt_) != 0) throw Fehler(errno, u"Halten der Signale");
  }
  ~THalteSignale() { ::sigprocmask(SIG_SETMASK, &alt_, nullptr); }
  THalteSignale(const THalteSignale&) = delete;
  THalteSignale& operator=(const THalteSignale&) = delete;

 private:
  sigset_t alt_;
};

// ---------------------------------------------------------------------------------------------
// Inputs that can be read only once.

// The one input of a run that was copied because it is no ordinary file. fd is -1 when the
// copy failed, with fehler saying why: the pipe has been read from, so it must not be opened
// again.
struct TKopie {
  std::string name;
  int fd = -1;
  std::int64_t groesse = -1;
  int fehler = 0;
  std::string ordner{};  // where the copy could not be made, if that stopped it
};
std::vector<TKopie> kopien;

bool NurEinmalLesbar(const struct stat& st) {
  return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISBLK(st.st_mode);
}

// The folder of the copies: $TMPDIR, else /tmp.
std::string Temporaerordner() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// Six letters from the system's random source, one draw of it; where it has none or it fails,
// from the clock and the process: every name made of them is made with O_EXCL, so it need only
// be hard to guess, never unique.
std::string Zufallsendung() {
  constexpr char kZeichen[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char zufall[6];
#if BRLDOPPEL_HAT_GETENTROPY
  const bool zufaellig = ::getentropy(zufall, sizeof zufall) == 0;
#else
  const bool zufaellig = false;
#endif
  if (!zufaellig) {
    struct timespec jetzt {};
    ::clock_gettime(CLOCK_MONOTONIC, &jetzt);
    std::uint64_t x = static_cast<std::uint64_t>(jetzt.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
    for (unsigned char& z : zufall) {
      x = x * 6364136223846793005u + 1442695040888963407u;
      z = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string endung(6, 'x');
  for (std::size_t i = 0; i < endung.size(); ++i) endung[i] = kZeichen[zufall[i] % (sizeof kZeichen - 1)];
  return endung;
}

// A hidden name beside the target: ".name.<six random letters>".
std::string ZufallsName(const std::string& basis) { return "." + basis.substr(0, 64) + "." + Zufallsendung(); }

// A file in $TMPDIR, else /tmp, reached only through its descriptor: it vanishes with the
// process however it ends, and it keeps memory constant however much the pipe delivers.
// Where the system makes no file without a name, it gets one and loses it at once: nothing
// ever opens it by a name, and a name kept until the end would leave the text behind when
// the process is killed. The signals that would end the process are held in between, so that
// only SIGKILL can leave the (empty) file there.
int UnbenannteTemporaerdatei() {
  const std::string ordner = Temporaerordner();
  const int fd = posix::UnbenannteDatei(AT_FDCWD, ordner.c_str(), false);
  if (fd >= 0) return fd;
  // Its name is drawn here, not by mkostemp, whose draws of the random source vary in number
  // from run to run: a run's system calls are then the same each time.
  for (int versuch = 0; versuch < 100; ++versuch) {
    const std::string name = ordner + "/.brldoppel-" + Zufallsendung();
    THalteSignale halten(true);
    const int benannt = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (benannt < 0 && errno == EEXIST) continue;
    if (benannt >= 0 && ::unlink(name.c_str()) != 0) {
      const int fehler = errno;
      ::close(benannt);
      errno = fehler;
      return -1;
    }
    return benannt;
  }
  errno = EEXIST;
  return -1;
}

// Reads all of fd into an unnamed temporary file; gives its descriptor and size, or -1 and in
// fehler the error that stopped the copy, with imOrdner where the copy's folder refused it.
int KopiereGanz(int fd, std::int64_t& groesse, int& fehler, bool& imOrdner) {
  const int kopie = UnbenannteTemporaerdatei();
  imOrdner = kopie < 0;
  if (kopie < 0) {
    fehler = errno;
    return -1;
  }
  std::vector<char> puffer(std::size_t{1} << 20);
  groesse = 0;
  for (;;) {
    const ssize_t n = ::read(fd, puffer.data(), puffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fehler = errno;
      break;
    }
    if (n == 0) return kopie;
    std::size_t geschrieben = 0;
    while (geschrieben < static_cast<std::size_t>(n)) {
      const ssize_t w = ::write(kopie, puffer.data() + geschrieben, static_cast<std::size_t>(n) - geschrieben);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        fehler = w < 0 ? errno : ENOSPC;
        imOrdner = true;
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

// Why a copy failed: where its folder refused it, that folder is the name of the step.
EInOutError KopieFehlt(const TKopie& kopie, std::u16string_view name) {
  if (!kopie.ordner.empty()) return Fehler(kopie.fehler, u"Kopieren in den Ordner", kopie.ordner);
  return Fehler(kopie.fehler, u"Kopieren von", name);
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
  if (quelle < 0) k.fehler = errno;
  if (quelle >= 0) {
    bool imOrdner = false;
    k.fd = KopiereGanz(quelle, k.groesse, k.fehler, imOrdner);
    if (k.fd < 0) k.groesse = -1;
    if (imOrdner) k.ordner = Temporaerordner();
    if (fd < 0) ::close(quelle);
  }
  kopien.push_back(k);
  return kopien.back();
}

// ---------------------------------------------------------------------------------------------
// The steps of the save.

// A descriptor that is closed when its owner goes, on every way out.
class TFd {
 public:
  TFd() = default;
  explicit TFd(int fd) : fd_(fd) {}
  TFd(TFd&& andere) noexcept : fd_(std::exchange(andere.fd_, -1)) {}
  TFd& operator=(TFd&& andere) noexcept {
    if (this != &andere) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(andere.fd_, -1);
    }
    return *this;
  }
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// A folder held for walking through it (kOrdnerHalten: where the system can, it need not be
// readable).
TFd HalteOrdner(int ordnerFd, const char* name) {
  const int fd = ::openat(ordnerFd, name, kOrdnerHalten | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw Fehler(errno, u"Öffnen des Ordners", name);
  return TFd(fd);
}

std::string LiesLink(int ordnerFd, const std::string& name) {
  std::string ziel(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(ordnerFd, name.c_str(), ziel.data(), ziel.size());
  if (n < 0) throw Fehler(errno, u"Lesen der Verknüpfung", name);
  if (n == 0) throw Fehler(ENOENT, u"Lesen der Verknüpfung", name);
  if (static_cast<std::size_t>(n) == ziel.size()) throw Fehler(ENAMETOOLONG, u"Lesen der Verknüpfung", name);
  ziel.resize(static_cast<std::size_t>(n));
  return ziel;
}

// Puts the components of a path on the stack, the first one on top; empty ones (from "//")
// name nothing. Gives whether there was any.
bool LegeAuf(std::vector<std::string>& stapel, const std::string& pfad) {
  std::vector<std::string> teile;
  std::size_t anfang = 0;
  while (anfang <= pfad.size()) {
    const std::size_t ende = std::min(pfad.find('/', anfang), pfad.size());
    if (ende > anfang) teile.push_back(pfad.substr(anfang, ende - anfang));
    anfang = ende + 1;
  }
  stapel.insert(stapel.end(), teile.rbegin(), teile.rend());
  return !teile.empty();
}

// The number of the descriptor that an entry of the process's own folder of descriptors
// stands for; -1 for a name that is not a number.
int Deskriptornummer(const std::string& name) {
  if (name.empty() || name.size() > 9) return -1;
  int nummer = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return -1;
    nummer = nummer * 10 + (c - '0');
  }
  return nummer;
}

// True when the folder that ordnerFd holds is this process's own folder of descriptors, where
// /dev/stdout, /dev/fd/N, /proc/self/fd/N and /proc/thread-self/fd/N lead. Its entries stand
// for open descriptors: where they look like links (Linux), what they read is no path that
// leads back to the open file, and where they look like the files themselves (devfs), the
// file's name is not known; so they are never followed by hand, and never replaced.
bool IstDeskriptorordner(int ordnerFd, const std::string& name) {
  struct stat ordner;
  if (::fstat(ordnerFd, &ordner) != 0) throw Fehler(errno, u"Prüfen des Ordners von", name);
  for (const std::string& eigene : posix::Deskriptorordner()) {
    struct stat st;
    if (::stat(eigene.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;  // no such folder here, or a kernel without thread-self
      throw Fehler(errno, u"Prüfen von", eigene);
    }
    if (st.st_dev == ordner.st_dev && st.st_ino == ordner.st_ino) return true;
  }
  return false;
}

// True for the links at the top of a process file system that lead to the process's own
// entries: /proc/self and /proc/thread-self. The kernel writes their text, a number and a
// path below it, so it may be followed. The top folder is the file system's first inode.
bool IstEigenerProzess(const struct stat& ordner, const std::string& name) {
  return ordner.st_ino == 1 && (name == "self" || name == "thread-self");
}

// Where the output goes: the folder it stands in, held open, and its name there; or a
// descriptor of the process that its name stands for.
struct TOrt {
  TFd ordner;
  std::string basis;
  int deskriptor = -1;
};

// Walks the output's path one component at a time, each folder held open and never left
// through a link unchecked: a symbolic link met anywhere on the way that stands in a sticky,
// world-writable folder (such as /tmp) is followed only when it belongs to the process's
// effective user or to the folder's owner. The kernel's own protected_symlinks rule looks
// only at the last component, and only where it is switched on; otherwise whoever may write
// such a folder could choose where a run of another user writes. Every later step of the save
// works relative to the folder found, so that a component swapped meanwhile changes nothing.
TOrt FindeOrt(const std::string& pfad) {
  if (pfad.back() == '/') throw Fehler(EISDIR, u"Suchen von", pfad);
  std::vector<std::string> offen;
  LegeAuf(offen, pfad);
  TOrt ort;
  ort.ordner = HalteOrdner(AT_FDCWD, pfad.front() == '/' ? "/" : ".");
  int links = 0;
  while (!offen.empty()) {
    const std::string name = std::move(offen.back());
    offen.pop_back();
    const bool letzte = offen.empty();
    if (name == "." || name == "..") {
      if (letzte) throw Fehler(EISDIR, u"Suchen von", pfad);
      if (name == "..") ort.ordner = HalteOrdner(ort.ordner.Get(), "..");
      continue;
    }
    struct stat st;
    if (::fstatat(ort.ordner.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !letzte) throw Fehler(errno, u"Prüfen von", name);
      ort.basis = name;
      return ort;
    }
    // The process's own descriptors are reached through the descriptor itself.
    const int nummer = Deskriptornummer(name);
    if (nummer >= 0 && IstDeskriptorordner(ort.ordner.Get(), name)) {
      if (letzte) {
        ort.deskriptor = nummer;
        return ort;
      }
      const int fd = ::openat(nummer, ".", kOrdnerHalten | O_CLOEXEC);
      if (fd < 0) throw Fehler(errno, u"Öffnen des Ordners", name);
      ort.ordner = TFd(fd);
      continue;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (letzte) {
        ort.basis = name;
        return ort;
      }
      ort.ordner = HalteOrdner(ort.ordner.Get(), name.c_str());
      continue;
    }
    if (++links > 40) throw Fehler(ELOOP, u"Folgen der Verknüpfung", name);
    struct stat ordner;
    if (::fstat(ort.ordner.Get(), &ordner) != 0) throw Fehler(errno, u"Prüfen des Ordners von", name);
    // Any other link in /proc stands for an open file, a folder or a program of some
    // process: its text may name something else by now, or nothing at all ("x (deleted)").
    const int proc = posix::IstProcfs(ort.ordner.Get());
    if (proc < 0) throw Fehler(errno, u"Prüfen des Ordners von", name);
    if (proc == 1 && !IstEigenerProzess(ordner, name)) {
      throw EInOutError::Regel(u"Verknüpfung in /proc abgelehnt", EACCES, u"Folgen der Verknüpfung",
                               posix::VonSystem(name));
    }
    const bool geteilt = (ordner.st_mode & S_ISVTX) != 0 && (ordner.st_mode & S_IWOTH) != 0;
    if (geteilt && st.st_uid != ::geteuid() && st.st_uid != ordner.st_uid) {
      throw EInOutError::Regel(u"Verknüpfung eines anderen Benutzers in einem geteilten Ordner abgelehnt",
                               EACCES, u"Folgen der Verknüpfung", posix::VonSystem(name));
    }
    const std::string ziel = LiesLink(ort.ordner.Get(), name);
    if (ziel.front() == '/') ort.ordner = HalteOrdner(AT_FDCWD, "/");
    // A link that names a folder ("dir/", "/") cannot be the output.
    if (!LegeAuf(offen, ziel) || (letzte && ziel.back() == '/')) throw Fehler(EISDIR, u"Suchen von", pfad);
  }
  throw Fehler(EISDIR, u"Suchen von", pfad);
}

// The kernel's protected_fifos and protected_regular rules at their strictest, applied
// whatever the sysctl says: in a sticky folder that others may write (such as /tmp), a FIFO or
// an ordinary file that belongs neither to the effective user nor to the folder's owner was
// put there by someone else, who would read what is written into it, or lend the new file his
// ownership. A device is written into as it is.
void PruefeFremdeDatei(int ordnerFd, const struct stat& ziel, const std::string& name) {
  if ((!S_ISFIFO(ziel.st_mode) && !S_ISREG(ziel.st_mode)) || ziel.st_uid == ::geteuid()) return;
  struct stat ordner;
  if (::fstat(ordnerFd, &ordner) != 0) throw Fehler(errno, u"Prüfen des Ordners von", name);
  const bool geteilt = (ordner.st_mode & S_ISVTX) != 0 && (ordner.st_mode & (S_IWOTH | S_IWGRP)) != 0;
  if (geteilt && ziel.st_uid != ordner.st_uid) {
    throw EInOutError::Regel(u"Datei eines anderen Benutzers in einem geteilten Ordner abgelehnt", EACCES,
                             u"Öffnen von", posix::VonSystem(name));
  }
}

// The new file takes the target's permission bits, writable for its owner, as a read-only
// target is replaced like any other, its access ACL, and its owner and group; a user who may
// not give a file away keeps it, with the target's group where he may set that. A group that
// cannot be kept is another group, and the folder's: the bits of the group and of others are
// cleared then, as a member of the old group now counts among the others. A new target gets
// the usual permissions. Anything else that fails, fails the save: the output must not end up
// with wider permissions than the file it replaces.
void GibEigentumUndRechte(int fd, int ordnerFd, const std::string& basis) {
  struct stat alt;
  if (::fstatat(ordnerFd, basis.c_str(), &alt, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) throw Fehler(errno, u"Prüfen von", basis);
    const mode_t maske = ::umask(0);
    ::umask(maske);
    if (::fchmod(fd, 0666 & ~maske) != 0) throw Fehler(errno, u"Setzen der Rechte für", basis);
    return;
  }
  // A link that appeared since the path was walked must lend the file neither its owner nor
  // its place.
  if (S_ISLNK(alt.st_mode)) throw Fehler(ELOOP, u"Prüfen von", basis);
  PruefeFremdeDatei(ordnerFd, alt, basis);
  std::string acl;
  if (posix::LiesZugriffsAcl(ordnerFd, basis, alt, acl) != 0) {
    throw Fehler(errno, u"Lesen der Zugriffsrechte von", basis);
  }
  if (::fchown(fd, alt.st_uid, alt.st_gid) != 0) {
    if (errno != EPERM) throw Fehler(errno, u"Setzen des Eigentümers für", basis);
    if (::fchown(fd, static_cast<uid_t>(-1), alt.st_gid) != 0 && errno != EPERM) {
      throw Fehler(errno, u"Setzen des Eigentümers für", basis);
    }
  }
  struct stat neu;
  if (::fstat(fd, &neu) != 0) throw Fehler(errno, u"Prüfen der Datei für", basis);
  const bool ohneGruppe = neu.st_gid != alt.st_gid;
  mode_t modus = (alt.st_mode & 0777) | S_IWUSR;
  if (ohneGruppe) modus &= ~(S_IRWXG | S_IRWXO);
  // The ACL first, fitted to the mode: it holds the mode's bits, so the mode set after it
  // changes nothing, and a hidden temporary file is never open, even for a moment, to whom
  // the old ACL shut out. An ACL the file inherited from its folder goes where the old file
  // had none.
  if (posix::SetzeZugriffsAcl(fd, std::move(acl), modus, ohneGruppe) != 0) {
    throw Fehler(errno, u"Setzen der Zugriffsrechte für", basis);
  }
  if (::fchmod(fd, modus) != 0) throw Fehler(errno, u"Setzen der Rechte für", basis);
}

// Gives the unnamed file a hidden name beside the target.
void Benenne(int fd, int ordnerFd, const std::string& basis) {
  for (int versuch = 0; versuch < 100; ++versuch) {
    if (!TTemporaerName::Setze(ordnerFd, ZufallsName(basis))) {
      throw Fehler(ENAMETOOLONG, u"Benennen der Datei für", basis);
    }
    bool angelegt;
    int fehler;
    {
      THalteSignale halten(true);  // as in TTemporaer::Oeffne
      angelegt = posix::Benenne(fd, ordnerFd, TTemporaerName::Name()) == 0;
      fehler = errno;
      if (angelegt) TTemporaerName::Angelegt();
    }
    if (angelegt) return;
    TTemporaerName::Vergiss();
    if (fehler != EEXIST) throw Fehler(fehler, u"Benennen der Datei für", basis);
  }
  throw Fehler(EEXIST, u"Benennen der Datei für", basis);
}

// Copies the first Anzahl bytes of von over those of ziel, both from their start; name is
// ziel's, for the context of an error.
void KopiereBytes(int von, int ziel, std::uint64_t anzahl, const std::string& name) {
  off_t lesen = 0, schreiben = 0;
#if BRLDOPPEL_HAT_COPY_FILE_RANGE
  while (static_cast<std::uint64_t>(lesen) < anzahl) {
    const std::size_t rest = static_cast<std::size_t>(std::min<std::uint64_t>(anzahl - lesen, 1u << 30));
    const ssize_t n = ::copy_file_range(von, &lesen, ziel, &schreiben, rest, 0);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) throw Fehler(EIO, u"Kopieren nach", name);  // the copy is shorter than it was a moment ago
    if (errno != ENOSYS && errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP) {
      throw Fehler(errno, u"Kopieren nach", name);
    }
    break;
  }
#endif
  // Where the kernel cannot copy between these two files, or the system has no such call, the
  // bytes come through here.
  if (static_cast<std::uint64_t>(lesen) >= anzahl) return;
  std::vector<char> puffer(std::size_t{1} << 20);
  while (static_cast<std::uint64_t>(lesen) < anzahl) {
    const std::size_t jetzt = static_cast<std::size_t>(std::min<std::uint64_t>(anzahl - lesen, puffer.size()));
    const ssize_t gelesen = ::pread(von, puffer.data(), jetzt, lesen);
    if (gelesen < 0 && errno == EINTR) continue;
    if (gelesen <= 0) throw Fehler(gelesen < 0 ? errno : EIO, u"Kopieren nach", name);
    for (ssize_t fertig = 0; fertig < gelesen;) {
      const ssize_t w = ::pwrite(ziel, puffer.data() + fertig, static_cast<std::size_t>(gelesen - fertig), schreiben);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) throw Fehler(w < 0 ? errno : ENOSPC, u"Kopieren nach", name);
      fertig += w;
      schreiben += w;
    }
    lesen += gelesen;
  }
}

// Removes the last Anzahl bytes of the open file fd; Name is its name for an error.
void Kuerze(int fd, std::uint64_t Anzahl, std::u16string_view Name) {
  struct stat st;
  if (::fstat(fd, &st) != 0) throw Fehler(errno, u"Kürzen von", Name);
  // What ftruncate itself would say of a file that is no ordinary one, or of an end before
  // the start.
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) < Anzahl) {
    throw Fehler(EINVAL, u"Kürzen von", Name);
  }
  const auto laenge = static_cast<off_t>(static_cast<std::uint64_t>(st.st_size) - Anzahl);
  if (::ftruncate(fd, laenge) != 0) throw Fehler(errno, u"Kürzen von", Name);
}

// The times of the last change to the file and to its entry, to the nanosecond where the
// system keeps them so (POSIX.1-2008's st_mtim, macOS's st_mtimespec), else to the second.
std::int64_t Nanosekunden(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}
#if BRLDOPPEL_HAT_ST_MTIM
std::int64_t Aenderungszeit(const struct stat& st) { return Nanosekunden(st.st_mtim); }
std::int64_t Statuszeit(const struct stat& st) { return Nanosekunden(st.st_ctim); }
#elif BRLDOPPEL_HAT_ST_MTIMESPEC
std::int64_t Aenderungszeit(const struct stat& st) { return Nanosekunden(st.st_mtimespec); }
std::int64_t Statuszeit(const struct stat& st) { return Nanosekunden(st.st_ctimespec); }
#else
std::int64_t Aenderungszeit(const struct stat& st) { return static_cast<std::int64_t>(st.st_mtime) * 1000000000; }
std::int64_t Statuszeit(const struct stat& st) { return static_cast<std::int64_t>(st.st_ctime) * 1000000000; }
#endif

// Whether two descriptions name the same file.
bool DieselbeDatei(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The target the walk reached is the input itself, under whatever name.
EInOutError EingabeAlsZiel(std::u16string_view name) {
  return EInOutError::Regel(u"Die Outdatei ist die Indatei", EINVAL, u"Vergleichen mit der Indatei", name);
}

// Raises unless the name basis in the folder still leads to the file ziel: another process
// may have removed or replaced it, and then what was written never reached the target.
void PruefeNamen(int ordnerFd, const std::string& basis, int ziel) {
  struct stat datei, name;
  if (::fstat(ziel, &datei) != 0) throw Fehler(errno, u"Prüfen von", basis);
  const bool da = ::fstatat(ordnerFd, basis.c_str(), &name, AT_SYMLINK_NOFOLLOW) == 0;
  if (!da && errno != ENOENT) throw Fehler(errno, u"Prüfen des Namens von", basis);
  if (!da || !DieselbeDatei(datei, name)) {
    throw EInOutError::Regel(u"Der Name führt nicht mehr zu der geschriebenen Datei", ESTALE,
                             u"Prüfen des Namens von", posix::VonSystem(basis));
  }
}

// Writing in place, where the target's folder takes no new file but the target may be
// written: the whole output stands complete and cut in a temporary file first. Then, with
// the target locked against a second run and the space for its new size reserved beyond its
// end, without changing its size, so that neither a full disk nor a file-size limit can stop
// the copy half-way, the signals that would end the run are held while the bytes are copied
// over the old ones and the file is cut to its new size. Until the copy starts, the target
// is as it was. Once locked, and again once written, the target's name in its folder must
// still lead to it.
void KopiereAnOrt(int von, int ziel, int ordnerFd, const std::string& name) {
  struct stat neu;
  if (::fstat(von, &neu) != 0) throw Fehler(errno, u"Prüfen der Kopie für", name);
  struct rlimit grenze;
  if (::getrlimit(RLIMIT_FSIZE, &grenze) != 0) throw Fehler(errno, u"Prüfen der Größengrenze für", name);
  if (grenze.rlim_cur != RLIM_INFINITY && static_cast<rlim_t>(neu.st_size) > grenze.rlim_cur) {
    throw Fehler(EFBIG, u"Prüfen der Größengrenze für", name);
  }
  while (::flock(ziel, LOCK_EX) != 0) {
    if (errno != EINTR) throw Fehler(errno, u"Sperren von", name);
  }
  PruefeNamen(ordnerFd, name, ziel);
  struct stat alt;
  if (::fstat(ziel, &alt) != 0) throw Fehler(errno, u"Prüfen von", name);
  if (!S_ISREG(alt.st_mode)) throw Fehler(EINVAL, u"Prüfen von", name);
  if (posix::SichereRaum(ziel, alt.st_size, neu.st_size) != 0) throw Fehler(errno, u"Reservieren von Platz für", name);
  THalteSignale halten;
  KopiereBytes(von, ziel, static_cast<std::uint64_t>(neu.st_size), name);
  if (::ftruncate(ziel, neu.st_size) != 0) throw Fehler(errno, u"Kürzen von", name);
  if (::fsync(ziel) != 0) throw Fehler(errno, u"Sichern von", name);
  PruefeNamen(ordnerFd, name, ziel);
}

// Whether the target, as the walk reaches it, is the run's open input (where there is one).
bool IstEingabe(const struct stat& ziel, const struct stat* eingabe) {
  return eingabe != nullptr && DieselbeDatei(ziel, *eingabe);
}

// What a kind's commit works on: the file written and, where the kind holds it, the target
// itself (whichever the commit does not close itself is closed after it, also when it
// fails), the target's folder and its name there, the target's name for an error, and the
// mark that the written file has taken the target's place, after which an abandoned save
// must remove nothing.
struct TAbschluss {
  TFd datei;
  TFd ziel;
  int ordner;
  bool ordnerLesbar;
  const std::string& basis;
  const std::u16string& name;
  bool& uebernommen;
};

}  // namespace

// One kind of file the save writes. Each kind below opens its file, says where the bytes go
// while they are written, how they become the target (Uebernimm), and what a save that ends
// before that leaves to remove (Verwirf, once the files are closed). Its invariant is stated
// once, above it.
class TAusgabeart {
 public:
  virtual void Uebernimm(TAbschluss& abschluss) const = 0;
  virtual void Verwirf() const {}

 protected:
  ~TAusgabeart() = default;
};

namespace {

// Direkt: what is written goes straight into the target, so every byte is final as it is
// written; nothing takes the target's place, nothing is left to remove, and the commit only
// closes the file.
class TDirekt final : public TAusgabeart {
 public:
  // The process's own descriptor that the name stands for: what is written goes through that
  // very descriptor, at its offset, in its append mode, into a pipe, a terminal or a file
  // alike, which is never replaced or cut.
  static int OeffneDeskriptor(int deskriptor, std::u16string_view name) {
    const int fd = ::fcntl(deskriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) throw Fehler(errno, u"Öffnen von", name);
    return fd;
  }
  // A device or a pipe cannot be replaced by a file without breaking whatever uses it.
  static int Oeffne(int ordnerFd, const std::string& basis) {
    const int fd = ::openat(ordnerFd, basis.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw Fehler(errno, u"Öffnen von", basis);
    return fd;
  }

  void Uebernimm(TAbschluss& a) const override {
    if (::close(a.datei.Release()) != 0 && errno != EINTR) throw Fehler(errno, u"Schließen von", a.name);
    a.uebernommen = true;
  }
};

// Neu and Temporaer: a new file beside the target that takes the target's place only once it
// is complete and final. The commit gives it the old target's owner and mode, syncs it, gives
// it its hidden name where it has none yet, renames it over the target and syncs the folder.
// Until the rename the target is as it was; a save that ends before it removes the hidden
// entry, as a signal that ends the process does (TTemporaerName).
class TDaneben : public TAusgabeart {
 public:
  void Uebernimm(TAbschluss& a) const override {
    GibEigentumUndRechte(a.datei.Get(), a.ordner, a.basis);
    if (::fsync(a.datei.Get()) != 0) throw Fehler(errno, u"Sichern von", a.name);
    GibVerstecktenNamen(a.datei.Get(), a.ordner, a.basis);
    if (::close(a.datei.Release()) != 0 && errno != EINTR) throw Fehler(errno, u"Schließen von", a.name);
    if (::renameat(a.ordner, TTemporaerName::Name(), a.ordner, a.basis.c_str()) != 0) {
      throw Fehler(errno, u"Ersetzen von", a.name);
    }
    a.uebernommen = true;
    TTemporaerName::Vergiss();
    // The replacement itself survives a power cut only once its folder is on the disk.
    if (a.ordnerLesbar && ::fsync(a.ordner) != 0) throw Fehler(errno, u"Sichern des Ordners von", a.name);
  }
  void Verwirf() const override { TTemporaerName::Entferne(); }

 protected:
  ~TDaneben() = default;
  // The synced file gets the hidden name that the rename moves, where it has none yet.
  virtual void GibVerstecktenNamen(int datei, int ordnerFd, const std::string& basis) const = 0;
};

// Neu: an unnamed file in the target's folder, which vanishes with the process, however it
// ends, until the commit links it to a hidden name.
class TNeu final : public TDaneben {
 public:
  // -1 where the system or the file system cannot make one that can be named (the portable
  // build: never one; the hidden temporary file takes over).
  static int Oeffne(int ordnerFd) { return posix::UnbenannteDatei(ordnerFd, ".", true); }

 protected:
  void GibVerstecktenNamen(int datei, int ordnerFd, const std::string& basis) const override {
    Benenne(datei, ordnerFd, basis);
  }
};

// Temporaer: a hidden file beside the target, made under its hidden name from the start.
class TTemporaer final : public TDaneben {
 public:
  // -1 where none can be made.
  static int Oeffne(int ordnerFd, const std::string& basis) {
    for (int versuch = 0; versuch < 100; ++versuch) {
      if (!TTemporaerName::Setze(ordnerFd, ZufallsName(basis))) {
        errno = ENAMETOOLONG;
        return -1;
      }
      int fd, fehler;
      {
        // A signal between making the entry and noting it would leave the entry behind.
        THalteSignale halten(true);
        fd = ::openat(ordnerFd, TTemporaerName::Name(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        fehler = errno;
        if (fd >= 0) TTemporaerName::Angelegt();
      }
      if (fd >= 0) return fd;
      TTemporaerName::Vergiss();
      errno = fehler;
      if (fehler != EEXIST) return -1;
    }
    return -1;
  }

 protected:
  void GibVerstecktenNamen(int, int, const std::string&) const override {}
};

// AnOrt: the target's folder takes no new file, but the target may be written. The output
// stands complete and cut in an unnamed temporary file in $TMPDIR first, the target held open
// from the start so that a refusal comes before any writing; the commit copies it over the
// target in place (KopiereAnOrt). Until the copy starts the target is as it was, and an
// abandoned save leaves nothing: the temporary file has no name.
class TAnOrt final : public TAusgabeart {
 public:
  // Opens the target into ziel, and gives the temporary file.
  static int Oeffne(int ordnerFd, const std::string& basis, std::u16string_view name, const struct stat* eingabe,
                    std::intptr_t& ziel) {
    ziel = ::openat(ordnerFd, basis.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (ziel < 0) throw Fehler(errno, u"Öffnen von", name);
    struct stat st;
    if (::fstat(static_cast<int>(ziel), &st) != 0) throw Fehler(errno, u"Prüfen von", name);
    if (IstEingabe(st, eingabe)) throw EingabeAlsZiel(name);
    const int fd = UnbenannteTemporaerdatei();
    if (fd < 0) throw Fehler(errno, u"Anlegen einer temporären Datei für", name);
    return fd;
  }

  void Uebernimm(TAbschluss& a) const override {
    KopiereAnOrt(a.datei.Get(), a.ziel.Get(), a.ordner, a.basis);
    if (::close(a.ziel.Release()) != 0 && errno != EINTR) throw Fehler(errno, u"Schließen von", a.name);
    a.uebernommen = true;
  }
};

const TDirekt kDirekt;
const TNeu kNeu;
const TTemporaer kTemporaer;
const TAnOrt kAnOrt;

}  // namespace

std::int64_t Dateigroesse(std::u16string_view Name) {
  struct stat st;
  const std::string n = Nativ(Name);
  if (n.empty()) throw Fehler(ENOENT, u"Prüfen von", Name);
  if (::stat(n.c_str(), &st) != 0) throw Fehler(errno, u"Prüfen von", Name);
  if (NurEinmalLesbar(st)) {
    const TKopie& kopie = Kopie(n);
    if (kopie.fd < 0) throw KopieFehlt(kopie, Name);
    return kopie.groesse;
  }
  return static_cast<std::int64_t>(st.st_size);
}

void KuerzeDatei(std::u16string_view Name, std::uint64_t Anzahl) {
  const std::string n = Nativ(Name);
  const TFd datei(::open(n.c_str(), O_RDWR | O_CLOEXEC));
  if (datei.Get() < 0) throw Fehler(errno, u"Öffnen von", Name);
  Kuerze(datei.Get(), Anzahl, Name);
  // The close is not looked at: the file is cut.
}

TEingabedatei::~TEingabedatei() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
}

void TEingabedatei::Oeffne(std::u16string_view Name) {
  const std::string n = Nativ(Name);
  if (n.empty()) throw Fehler(ENOENT, u"Öffnen von", Name);
  // A name that once named a pipe may name an ordinary file now (a reused descriptor).
  struct stat vorher;
  const TKopie* kopie = ::stat(n.c_str(), &vorher) == 0 && NurEinmalLesbar(vorher) ? GefundeneKopie(n) : nullptr;
  int fd = -1;
  if (kopie == nullptr) {
    fd = ::open(n.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw Fehler(errno, u"Öffnen von", Name);
    struct stat st;
    const bool geprueft = ::fstat(fd, &st) == 0;
    if (!geprueft || S_ISDIR(st.st_mode)) {
      const int fehler = geprueft ? EISDIR : errno;
      ::close(fd);
      throw Fehler(fehler, u"Öffnen von", Name);
    }
    if (NurEinmalLesbar(st)) {
      kopie = &Kopie(n, fd);
      ::close(fd);
      fd = -1;
    }
  }
  // Each opening gets a descriptor of its own onto the copy, with its own lifetime.
  if (kopie != nullptr) {
    if (kopie->fd < 0) throw KopieFehlt(*kopie, Name);
    fd = ::fcntl(kopie->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) throw Fehler(errno, u"Öffnen von", Name);
  }
  fd_ = fd;
  name_ = Name;
}

std::int64_t TEingabedatei::Groesse() const {
  if (fd_ < 0) return -1;
  struct stat st;
  if (::fstat(static_cast<int>(fd_), &st) != 0) throw Fehler(errno, u"Prüfen von", name_);
  return S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : -1;
}

std::int64_t TEingabedatei::Lies(char* Ziel, std::size_t Anzahl) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(fd_), Ziel, Anzahl);
    if (n >= 0) return n;
    if (errno != EINTR) throw Fehler(errno, u"Lesen von", name_);
  }
}

std::int64_t TEingabedatei::LiesAb(std::uint64_t Position, char* Ziel, std::size_t Anzahl) {
  for (;;) {
    const ssize_t n = ::pread(static_cast<int>(fd_), Ziel, Anzahl, static_cast<off_t>(Position));
    if (n >= 0) return n;
    if (errno != EINTR) throw Fehler(errno, u"Lesen von", name_);
  }
}

TEingabedatei::TStand TEingabedatei::Stand() const {
  if (fd_ < 0) return {};
  struct stat st;
  if (::fstat(static_cast<int>(fd_), &st) != 0) throw Fehler(errno, u"Prüfen von", name_);
  return {static_cast<std::int64_t>(st.st_size), Aenderungszeit(st), Statuszeit(st)};
}

// The save's steps: walk the target's path and hold its folder, then open the first kind of
// file that this place allows (the kinds above): the process's own descriptor that the name
// stands for, the target itself when it is a device or a pipe, an unnamed file, a hidden
// temporary one, or a temporary copy that is copied into the target in place once it is
// complete.
TAusgabedatei::TAusgabedatei(std::u16string_view Name, const TEingabedatei* Eingabe)
    : ziel_(Name) {
  const std::string gesucht = Nativ(Name);
  if (gesucht.empty()) throw Fehler(ENOENT, u"Öffnen von", Name);
  // The input as it is open, to be compared with the target that the walk reaches: a name
  // looked up a second time could lead elsewhere, or fail where the walk does not.
  struct stat eingabeStand {};
  const bool mitEingabe = Eingabe != nullptr && Eingabe->fd_ >= 0;
  if (mitEingabe && ::fstat(static_cast<int>(Eingabe->fd_), &eingabeStand) != 0) {
    throw Fehler(errno, u"Prüfen von", Eingabe->name_);
  }
  const struct stat* eingabe = mitEingabe ? &eingabeStand : nullptr;
  const auto waehle = [this](TArt art, const TAusgabeart& weg) {
    art_ = art;
    weg_ = &weg;
  };
  TOrt ort = FindeOrt(gesucht);
  if (ort.deskriptor >= 0) {
    struct stat st;
    if (::fstat(ort.deskriptor, &st) != 0) throw Fehler(errno, u"Öffnen von", Name);
    if (IstEingabe(st, eingabe)) throw EingabeAlsZiel(Name);
    fd_ = TDirekt::OeffneDeskriptor(ort.deskriptor, Name);
    waehle(TArt::Direkt, kDirekt);
    return;
  }
  basis_ = ort.basis;
  // The folder is opened for reading where it may be, so that it can be synced; a folder
  // that may be written but not listed can still hold the file.
  int ordner = ::openat(ort.ordner.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (ordner < 0 && errno != EACCES) throw Fehler(errno, u"Öffnen des Ordners von", Name);
  ordnerLesbar_ = ordner >= 0;
  ordner_ = ordnerLesbar_ ? ordner : ort.ordner.Release();

  struct stat alt;
  bool vorhanden = true;
  if (::fstatat(ordner_, basis_.c_str(), &alt, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) throw Fehler(errno, u"Prüfen von", Name);
    vorhanden = false;
  }
  if (vorhanden && S_ISLNK(alt.st_mode)) throw Fehler(ELOOP, u"Prüfen von", Name);  // put there since the walk
  if (vorhanden && IstEingabe(alt, eingabe)) throw EingabeAlsZiel(Name);
  if (vorhanden && S_ISDIR(alt.st_mode)) throw Fehler(EISDIR, u"Öffnen von", Name);
  if (vorhanden) PruefeFremdeDatei(ordner_, alt, basis_);
  const int ordnerFd = static_cast<int>(ordner_);
  int fd;
  if (vorhanden && !S_ISREG(alt.st_mode)) {
    fd_ = TDirekt::Oeffne(ordnerFd, basis_);
    waehle(TArt::Direkt, kDirekt);
    return;
  }
  if ((fd = TNeu::Oeffne(ordnerFd)) >= 0) {
    waehle(TArt::Neu, kNeu);
  } else if ((fd = TTemporaer::Oeffne(ordnerFd, basis_)) >= 0) {
    waehle(TArt::Temporaer, kTemporaer);
  } else {
    if (!vorhanden) throw Fehler(errno, u"Anlegen einer Datei neben", Name);
    fd = TAnOrt::Oeffne(ordnerFd, basis_, Name, eingabe, zielFd_);
    waehle(TArt::AnOrt, kAnOrt);
  }
  fd_ = fd;
}

TAusgabedatei::~TAusgabedatei() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
  if (zielFd_ >= 0) ::close(static_cast<int>(zielFd_));
  if (weg_ != nullptr && !uebernommen_) weg_->Verwirf();
  if (ordner_ >= 0) ::close(static_cast<int>(ordner_));
}

void TAusgabedatei::Schreibe(std::string_view Bytes) {
  if (fd_ < 0) throw Fehler(EBADF, u"Schreiben von", ziel_);
  while (!Bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(fd_), Bytes.data(), Bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && posix::WarteWennBlockiert(static_cast<int>(fd_))) continue;
    if (n <= 0) throw Fehler(n < 0 ? errno : ENOSPC, u"Schreiben von", ziel_);
    Bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TAusgabedatei::SchreibeStuecke(const std::string_view* Stuecke, std::size_t Anzahl) {
  if (fd_ < 0) throw Fehler(EBADF, u"Schreiben von", ziel_);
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
      if (geschrieben < 0 && posix::WarteWennBlockiert(static_cast<int>(fd_))) continue;
      if (geschrieben <= 0) throw Fehler(geschrieben < 0 ? errno : ENOSPC, u"Schreiben von", ziel_);
      offen -= static_cast<std::size_t>(geschrieben);
      // A short write leaves the rest of the pieces for the next call.
      const std::size_t fertig = posix::RueckeVor(teil, rest, static_cast<std::size_t>(geschrieben));
      teil += fertig;
      rest -= fertig;
    }
    Stuecke += n;
    Anzahl -= n;
  }
}

// The descriptor stays open: an unnamed file would vanish with it, and the cut goes through it.
void TAusgabedatei::BeendeSchreiben() {}

std::int64_t TAusgabedatei::Groesse() const {
  if (fd_ < 0) throw Fehler(EBADF, u"Prüfen von", ziel_);
  struct stat st;
  if (::fstat(static_cast<int>(fd_), &st) != 0) throw Fehler(errno, u"Prüfen von", ziel_);
  return static_cast<std::int64_t>(st.st_size);
}

// Through the descriptor, the cut reaches the file written and no other, whatever the names
// in its folder lead to by now, and it needs no name for a file that has none yet.
void TAusgabedatei::Kuerze(std::uint64_t Anzahl) {
  if (fd_ < 0) throw Fehler(EBADF, u"Kürzen von", ziel_);
  plattform::Kuerze(static_cast<int>(fd_), Anzahl, ziel_);
}

void TAusgabedatei::Uebernimm() {
  if (fd_ < 0 || uebernommen_) return;
  TAbschluss abschluss{TFd(static_cast<int>(std::exchange(fd_, -1))), TFd(static_cast<int>(std::exchange(zielFd_, -1))),
                       static_cast<int>(ordner_), ordnerLesbar_, basis_, ziel_, uebernommen_};
  weg_->Uebernimm(abschluss);
}

std::size_t posix::RueckeVor(iovec* Teile, std::size_t Anzahl, std::size_t Geschrieben) {
  std::size_t fertig = 0;
  while (fertig < Anzahl && Geschrieben >= Teile[fertig].iov_len) {
    Geschrieben -= Teile[fertig].iov_len;
    ++fertig;
  }
  if (fertig < Anzahl) {
    Teile[fertig].iov_base = static_cast<char*>(Teile[fertig].iov_base) + Geschrieben;
    Teile[fertig].iov_len -= Geschrieben;
  }
  return fertig;
}

}  // namespace plattform
