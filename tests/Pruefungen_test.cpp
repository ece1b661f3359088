// SPDX-License-Identifier: MIT
// The fuzz targets' checks over their seed corpus and over every finding kept in the tree, so
// that what a fuzzer once found stays mended.
#include "fuzz/Pruefungen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

using TPruefung = std::string (*)(const std::uint8_t*, std::size_t);

// Runs a check over every file of fuzz/korpus/<ziel> and fuzz/funde/<ziel>; gives the count.
int PruefeAlle(const char* ziel, TPruefung pruefung) {
  const fs::path wurzel = BRLDOPPEL_FUZZ_ORDNER;
  int anzahl = 0;
  for (const char* art : {"korpus", "funde"}) {
    const fs::path ordner = wurzel / art / ziel;
    if (!fs::is_directory(ordner)) continue;
    for (const auto& eintrag : fs::directory_iterator(ordner)) {
      if (!eintrag.is_regular_file() || eintrag.path().filename().string().front() == '.') continue;
      std::ifstream datei(eintrag.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(datei)), std::istreambuf_iterator<char>());
      EXPECT_EQ(pruefung(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "")
          << eintrag.path();
      ++anzahl;
    }
  }
  return anzahl;
}

TEST(Fuzzfunde, CommandLine) { EXPECT_GT(PruefeAlle("befehlszeile", pruefungen::Befehlszeile), 0); }
TEST(Fuzzfunde, LineList) { EXPECT_GT(PruefeAlle("zeilenliste", pruefungen::Zeilenliste), 0); }
TEST(Fuzzfunde, Doubling) { EXPECT_GT(PruefeAlle("verdopplung", pruefungen::Verdopplung), 0); }

}  // namespace
