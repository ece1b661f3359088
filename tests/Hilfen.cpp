// SPDX-License-Identifier: MIT
#include "tests/Hilfen.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace testhilfen {
namespace fs = std::filesystem;

// Gives tests a temporary folder whose files are written and read as raw bytes, and builds UTF-16
// contents and line lists in memory.
TTempOrdner::TTempOrdner() {
  static std::atomic<int> zaehler{0};
  // The random number keeps test processes apart, and the counter keeps objects within one process
  // apart.
  pfad_ = fs::temp_directory_path() /
          ("brldoppel-test-" + std::to_string(std::random_device()()) + "-" + std::to_string(zaehler++));
  fs::remove_all(pfad_);
  fs::create_directories(pfad_);
}

TTempOrdner::~TTempOrdner() {
  // With an error code the removal reports a failure instead of throwing out of the destructor.
  std::error_code fehler;
  fs::remove_all(pfad_, fehler);
}

std::u16string TTempOrdner::Name(std::string_view datei) const { return (pfad_ / datei).u16string(); }

std::u16string TTempOrdner::Schreibe(std::string_view datei, std::string_view bytes) const {
  // The unnamed stream closes at the end of the statement, so the bytes are handed to the file
  // before its name is returned.
  std::ofstream(pfad_ / datei, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return Name(datei);
}

std::string TTempOrdner::Lies(std::string_view datei) const {
  std::ifstream ein(pfad_ / datei, std::ios::binary);
  std::ostringstream s;
  s << ein.rdbuf();
  return s.str();
}

std::string Utf16Datei(std::u16string_view Text, bool BigEndian) {
  std::string bytes = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t c : Text) {
    // U+2801 splits into 28 and 01: big-endian keeps that order, little-endian gives 01 28.
    const char hoch = static_cast<char>(c >> 8), tief = static_cast<char>(c & 0xFF);
    bytes += BigEndian ? hoch : tief;
    bytes += BigEndian ? tief : hoch;
  }
  return bytes;
}

std::unique_ptr<texte::TStringList> Geladen(std::string_view Bytes) {
  texte::TBytepuffer puffer;
  puffer.Groesse(Bytes.size());
  if (!Bytes.empty()) std::memcpy(puffer.data(), Bytes.data(), Bytes.size());
  auto liste = std::make_unique<texte::TStringList>();
  liste->LoadFromBytes(std::move(puffer));
  return liste;
}

}  // namespace testhilfen
