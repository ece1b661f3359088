// SPDX-License-Identifier: MIT
// Linux keeps a POSIX ACL as the extended attribute system.posix_acl_access: a version word,
// then one entry of eight bytes for each (tag, permissions, id), little-endian.
#include "platform/acl_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace plattform::posix {
namespace {

constexpr char kAttribut[] = "system.posix_acl_access";
constexpr std::size_t kKopf = 4;
constexpr std::size_t kEintrag = 8;

enum : unsigned { kEigentuemer = 0x01, kEigeneGruppe = 0x04, kMaske = 0x10, kAndere = 0x20 };

std::string FdPfad(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

unsigned Wort(const std::string& acl, std::size_t stelle) {
  return static_cast<unsigned char>(acl[stelle]) | static_cast<unsigned>(static_cast<unsigned char>(acl[stelle + 1])) << 8;
}

void SetzeRechte(std::string& acl, std::size_t eintrag, unsigned rechte) {
  acl[eintrag + 2] = static_cast<char>(rechte & 7);
  acl[eintrag + 3] = 0;
}

bool IstNichtDa(int fehler) { return fehler == ENODATA || fehler == EOPNOTSUPP || fehler == ENOTSUP; }

// The ACL of the file that pfad leads to.
int LiesAcl(const std::string& pfad, std::string& Acl) {
  for (;;) {
    const ssize_t groesse = ::getxattr(pfad.c_str(), kAttribut, nullptr, 0);
    if (groesse < 0) {
      if (!IstNichtDa(errno)) return -1;
      Acl.clear();
      return 0;
    }
    Acl.assign(static_cast<std::size_t>(groesse), '\0');
    const ssize_t n = ::getxattr(pfad.c_str(), kAttribut, Acl.data(), Acl.size());
    if (n >= 0) {
      Acl.resize(static_cast<std::size_t>(n));
      if (Acl.size() < kKopf || (Acl.size() - kKopf) % kEintrag != 0) {
        errno = EINVAL;
        return -1;
      }
      return 0;
    }
    if (errno != ERANGE) return -1;  // grown since it was measured: measured again
  }
}

}  // namespace

int LiesZugriffsAcl(int OrdnerFd, const std::string& Name, const struct stat& Stand, std::string& Acl) {
  // Held with O_PATH, the file need not be readable; such a descriptor takes no f*xattr call,
  // but its name in /proc reaches the very file it holds.
  const int fd = ::openat(OrdnerFd, Name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  int ergebnis = ::fstat(fd, &st);
  if (ergebnis == 0 && (st.st_dev != Stand.st_dev || st.st_ino != Stand.st_ino)) {
    errno = ESTALE;  // another file has taken the name since it was looked at
    ergebnis = -1;
  }
  if (ergebnis == 0) ergebnis = LiesAcl(FdPfad(fd), Acl);
  const int fehler = errno;
  ::close(fd);
  errno = fehler;
  return ergebnis;
}

int SetzeZugriffsAcl(int fd, std::string Acl, mode_t Modus, bool OhneGruppe) {
  if (Acl.empty()) {
    if (::fremovexattr(fd, kAttribut) != 0 && !IstNichtDa(errno)) return -1;
    return 0;
  }
  bool maske = false;
  for (std::size_t e = kKopf; e < Acl.size(); e += kEintrag) maske = maske || Wort(Acl, e) == kMaske;
  // With a mask, the mode's group bits are the mask's, and the owning group's entry is its own.
  for (std::size_t e = kKopf; e < Acl.size(); e += kEintrag) {
    switch (Wort(Acl, e)) {
      case kEigentuemer: SetzeRechte(Acl, e, Modus >> 6); break;
      case kEigeneGruppe:
        if (!maske || OhneGruppe) SetzeRechte(Acl, e, maske ? 0 : Modus >> 3);
        break;
      case kMaske: SetzeRechte(Acl, e, Modus >> 3); break;
      case kAndere: SetzeRechte(Acl, e, Modus); break;
      default: break;
    }
  }
  return ::fsetxattr(fd, kAttribut, Acl.data(), Acl.size(), 0);
}

}  // namespace plattform::posix
