// SPDX-License-Identifier: MIT
#include "platform/pfade.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/namen_posix.h"
#include "platform/procfs_posix.h"

namespace plattform {
namespace {

// Answers questions about names by asking the kernel: the tests look a name up through Status,
// which follows links and leaves the reason for a failure in errno, then compare type, device or
// inode. Whoever wants that reason must read errno before another call changes it. VollerPfad
// works on the text instead and takes only the current folder from the system.
bool Status(std::u16string_view name, struct stat& st) {
  const std::string n = posix::Dateiname(name);
  if (n.empty()) {
    errno = ENOENT;
    return false;
  }
  return ::stat(n.c_str(), &st) == 0;
}

std::string AktuellerOrdner() {
  std::string puffer(4096, '\0');
  while (::getcwd(puffer.data(), puffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    puffer.resize(puffer.size() * 2);
  }
  // Cuts the padding behind getcwd's terminating NUL; otherwise the text that VollerPfad appends
  // would stand behind NULs.
  puffer.resize(std::char_traits<char>::length(puffer.c_str()));
  return puffer;
}

}  // namespace

std::u16string VollerPfad(std::u16string_view Name) {
  std::string pfad = posix::NachSystem(Name);
  if (pfad.empty() || pfad.front() != '/') pfad = AktuellerOrdner() + "/" + pfad;
  std::vector<std::string> teile;
  std::size_t anfang = 0;
  // The bound includes size(), where substr still gives an empty piece, which is dropped. In
  // folder "/w" the name "a/./b/../c" becomes "/w/a/c".
  while (anfang <= pfad.size()) {
    std::size_t ende = pfad.find('/', anfang);
    if (ende == std::string::npos) ende = pfad.size();
    const std::string teil = pfad.substr(anfang, ende - anfang);
    if (teil == "..") {
      // At the root there is nothing left to remove, so "/../a" becomes "/a".
      if (!teile.empty()) teile.pop_back();
    } else if (!teil.empty() && teil != ".") {
      teile.push_back(teil);
    }
    anfang = ende + 1;
  }
  std::string ergebnis;
  for (const std::string& teil : teile) ergebnis += "/" + teil;
  return posix::VonSystem(ergebnis.empty() ? "/" : ergebnis);
}

bool DateiExistiert(std::u16string_view Name) {
  struct stat st;
  return Status(Name, st) && !S_ISDIR(st.st_mode);
}

int Suchfehler(std::u16string_view Name) {
  struct stat st;
  if (!Status(Name, st)) return errno;
  return S_ISDIR(st.st_mode) ? EISDIR : 0;
}

bool DieselbeDatei(std::u16string_view Name1, std::u16string_view Name2) {
  struct stat a, b;
  return Status(Name1, a) && Status(Name2, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::u16string Dateiname(std::u16string_view Name, bool Ausgabe) {
  if (Name != u"-") return std::u16string(Name);
  return posix::VonSystem(posix::Deskriptorordner().front() + (Ausgabe ? "/1" : "/0"));
}

bool FuehrtZurStandardausgabe(std::u16string_view Name) {
  if (Name == u"-") return true;
  // A name that is not there, or a standard output that is not open, answers no; any other
  // refusal leaves the question open.
  const auto unbeantwortet = [](int fehler) {
    // ENOENT, as for an output yet to be created, gives false; EIO gives true.
    return fehler != ENOENT && fehler != ENOTDIR && fehler != EBADF && fehler != ENAMETOOLONG &&
           fehler != ELOOP && fehler != EACCES;
  };
  struct stat name, ausgabe;
  if (!Status(Name, name)) return unbeantwortet(errno);
  if (::fstat(STDOUT_FILENO, &ausgabe) != 0) return unbeantwortet(errno);
  return name.st_dev == ausgabe.st_dev && name.st_ino == ausgabe.st_ino;
}

bool IstDateinameMitOrdner(std::u16string_view Argument) {
  // An empty argument ends here too, so front() below has a character to read.
  if (Argument.find(u'/', 1) == std::u16string_view::npos) return false;
  if (Argument.front() != u'/') return true;
  // An absolute path is told from parameters by its first folder, which must exist.
  const std::size_t ende = Argument.find(u'/', 1);
  // In "//x" the first folder has no name.
  if (ende == 1) return false;
  struct stat st;
  // For "/home/a.txt" this looks up "/home".
  return Status(Argument.substr(0, ende), st) && S_ISDIR(st.st_mode);
}

}  // namespace plattform
