// SPDX-License-Identifier: MIT
#include "program/Listen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fuzz/Pruefungen.h"
#include "tests/Hilfen.h"

namespace brldoppel {
namespace {

// Whatever falls on the edge of a block: a CR LF, a form feed, a UTF-8 sequence, a UTF-16
// unit or surrogate pair. Each input goes through the two passes in blocks of 4 to 12 bytes,
// from its bytes and from a line list, and must come out as the literal doubling gives it.
TEST(Strom, BlockEdgesChangeNothing) {
  const std::string faelle[] = {
      "A\r\nB\r\nC\r\n",
      "AB\r\nCDE\fF\r\nG",
      "A\r\r\nB\n\rC\fD\f\f\r\n",
      "\xEF\xBB\xBF\xE2\xA0\x81\xE2\xA0\x83\r\n\xF0\x9F\x98\x80\f\xC3\xA4\r\n",
      std::string("\xFF\xFE" "A\0\r\0\n\0=\xD8\x00\xDE\f\0B\0", 16),
      std::string("\xFE\xFF\0A\0\r\0\n\0\f\0\f", 12),
      "\fA\r\n",
      "A\r\nB\f\r\n",
      "A\f\f",
  };
  for (const std::string& fall : faelle) {
    for (char block = 0; block <= 8; ++block) {
      const std::string eingabe = block + fall;
      EXPECT_EQ(pruefungen::Verdopplung(reinterpret_cast<const std::uint8_t*>(eingabe.data()), eingabe.size()), "")
          << "block " << 4 + block << ", input " << testing::PrintToString(fall);
    }
  }
}

TEST(Strom, AFileChangedBetweenThePassesIsNoticed) {
  testhilfen::TTempOrdner ordner;
  const std::u16string name = ordner.Schreibe("ein.brl", "A\r\nB\r\n");
  TEingabe eingabe;
  eingabe.Oeffne(name);
  eingabe.Strom().Pruefe();
  EXPECT_TRUE(eingabe.Unveraendert());
  std::ofstream(ordner.Pfad() / "ein.brl", std::ios::app) << "C\r\n";
  // Where the open input is shared for reading only (Windows), nobody can change it.
  const bool geaendert = std::filesystem::file_size(ordner.Pfad() / "ein.brl") != 6;
#if !defined(_WIN32)
  EXPECT_TRUE(geaendert);
#endif
  EXPECT_EQ(eingabe.Unveraendert(), !geaendert);
}

}  // namespace
}  // namespace brldoppel
