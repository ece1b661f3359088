#include "tests/Hilfen.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace testhilfen {
namespace fs = std::filesystem;

TTempOrdner::TTempOrdner() {
  static std::atomic<int> zaehler{0};
  pfad_ = fs::temp_directory_path() /
          ("brldoppel-test-" + std::to_string(::getpid()) + "-" + std::to_string(zaehler++));
  fs::remove_all(pfad_);
  fs::create_directories(pfad_);
}

TTempOrdner::~TTempOrdner() {
  std::error_code fehler;
  fs::remove_all(pfad_, fehler);
}

std::u16string TTempOrdner::Name(std::string_view datei) const {
  const std::string s = (pfad_ / datei).string();
  return std::u16string(s.begin(), s.end());
}

std::u16string TTempOrdner::Schreibe(std::string_view datei, std::string_view bytes) const {
  std::ofstream(pfad_ / datei, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return Name(datei);
}

std::string TTempOrdner::Lies(std::string_view datei) const {
  std::ifstream ein(pfad_ / datei, std::ios::binary);
  std::ostringstream s;
  s << ein.rdbuf();
  return s.str();
}

TAusgabeMitschnitt::TAusgabeMitschnitt() {
  std::fflush(stdout);
  alt_ = ::dup(STDOUT_FILENO);
  const std::string name = (ordner_.Pfad() / "stdout").string();
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
}

TAusgabeMitschnitt::~TAusgabeMitschnitt() {
  std::fflush(stdout);
  ::dup2(alt_, STDOUT_FILENO);
  ::close(alt_);
}

std::string TAusgabeMitschnitt::Text() const { return ordner_.Lies("stdout"); }

}  // namespace testhilfen
