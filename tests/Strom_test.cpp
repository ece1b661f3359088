// SPDX-License-Identifier: MIT
#include "program/Eingabe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/Pruefungen.h"
#include "platform/fehler.h"
#include "tests/Hilfen.h"
#include "text/unicode.h"

namespace brldoppel {
namespace {

using pruefungen::TSpeicherziel;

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
      // UTF-8 whose widths are counted in units only for a line longer in bytes than the widest
      // so far: characters across block edges on lines that widen the format and on lines
      // that do not, and one as wide in bytes as the widest but narrower in units.
      "\xEF\xBB\xBF\xE2\xA0\x81\xE2\xA0\x81\xE2\xA0\x81\r\nAAAA\r\n\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\fB",
      "\xEF\xBB\xBF" "AAAAAAAAAA\r\n\xE2\xA0\x81\xE2\xA0\x81\r\nB\xC3\xA4\xF0\x9F\x98\x80\r\n\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\f",
      // Mixed UTF-8, ASCII braille with a Unicode cell now and then: the cell across an edge on
      // the widest line, and on a line longer in bytes than the widest but narrower in units.
      "\xEF\xBB\xBF" "A1\r\nB\xE2\xA0\x80" "C\xE2\xA0\x80" "D,\r\nE\fF\xE2\xA0\x80\r\n",
      "\xEF\xBB\xBF" "A1B2C\r\nD\xE2\xA0\x80" "E\xE2\xA0\x80\r\nF\xE2\xA0\x80\fG2\r\n",
      // Lines longer than a block, taken in pieces: no piece may end inside a character.
      "\xEF\xBB\xBF\xC3\xA4\xC3\xB6\xE2\x82\xAC\xC3\xBC\xC3\xA4\xC3\xB6\xE2\x82\xAC\xC3\xBC\r\nA\fB",
      std::string("\xFF\xFE" "=\xD8\x00\xDE" "=\xD8\x01\xDE" "=\xD8\x02\xDE" "=\xD8\x03\xDE" "=\xD8\x04\xDE\r\0\n\0", 24),
      // Text that the ANSI code page holds, in UTF-8 and in UTF-16, written in it: characters of
      // two and three bytes across block edges, beside ASCII and each other.
      "\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e\r\n\xE2\x80\x9E" "Stra\xC3\x9F" "e\xE2\x80\x9C\f\xC3\x84\xE2\x82\xAC\r\n",
      std::string("\xFF\xFE" "G\0r\0\xFC\0\xDF\0\r\0\n\0\x1E\x20" "S\0\xAC\x20\f\0\xC4\0", 24),
      // Lines of every length up to a block, so that some piece of each block size ends on
      // the CR of a CR LF; the lone CR lets no page be copied as one block.
      "AAAAAAAAAAAAAAAA\rBBB\r\nCCCC\r\nDDDDD\r\nEEEEEE\r\nFFFFFFF\r\nGGGGGGGG\r\nHHHHHHHHH\r\n"
      "IIIIIIIIII\r\nJJJJJJJJJJJ\r\nK\f",
  };
  for (const std::string& fall : faelle) {
    for (char block = 0; block <= 8; ++block) {
      const std::string eingabe = block + fall;
      EXPECT_EQ(pruefungen::Verdopplung(reinterpret_cast<const std::uint8_t*>(eingabe.data()), eingabe.size()), "")
          << "block " << 4 + block << ", input " << testing::PrintToString(fall);
    }
  }
}

// Texts of a few thousand bytes in one block, so that they are scanned 64 bytes at a time:
// lines of every width, where the widest so far grows anywhere in a block and lines longer
// than a block come and go; form feeds; and characters of one to four bytes, in bytes, UTF-8
// and UTF-16. Each must come out as the literal doubling gives it.
TEST(Strom, LongTextsScannedBlockByBlock) {
  const std::u16string zeichen[] = {u"\x2801", u"\xE4", u"\U0001F600", u"\f"};
  const std::u16string enden[] = {u"\n", u"\r", u"\f\r\n"};
  std::uint32_t zufall = 4711;
  const auto naechste = [&zufall](std::uint32_t n) {
    zufall = zufall * 1103515245u + 12345u;
    return (zufall >> 16) % n;
  };
  for (int versuch = 0; versuch < 30; ++versuch) {
    // Every third text without characters beyond ASCII, so that it can be bytes too.
    const bool mehrbytig = versuch % 3 != 0;
    std::u16string text;
    while (text.size() < 1200) {
      // Lines of up to 40 characters, and now and then far longer; or, in every other text,
      // lines that grow wider along it, so that the widest so far grows inside blocks.
      const std::uint32_t breite = versuch % 2 == 1 ? naechste(2 + static_cast<std::uint32_t>(text.size()) / 24)
                                   : naechste(10) == 0 ? naechste(150)
                                                       : naechste(41);
      for (std::uint32_t k = 0; k < breite; ++k) {
        const std::uint32_t z = naechste(64);
        if (z < 4 && (mehrbytig || z == 3)) {
          text += zeichen[z];
        } else {
          text += static_cast<char16_t>(u'A' + z % 26);
        }
      }
      const std::uint32_t e = naechste(12);
      text += e < 9 ? u"\r\n" : enden[e - 9];
    }
    const bool ansi = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    std::vector<std::string> formen = {"\xEF\xBB\xBF" + texte::NachUtf8(text), std::string("\xFF\xFE")};
    for (const char16_t c : text) formen.back() += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    if (ansi) formen.emplace_back(text.begin(), text.end());
    for (const std::string& form : formen) {
      const std::string eingabe = "\xFF" + form;  // the engine's own block size
      ASSERT_EQ(pruefungen::Verdopplung(reinterpret_cast<const std::uint8_t*>(eingabe.data()), eingabe.size()), "")
          << testing::PrintToString(form);
    }
  }
}

// Mixed UTF-8 whose characters of three and four bytes fall across the edges of the blocks of
// 64 bytes that the first pass scans, wherever the empty lines before them put them: on the
// line that is the widest, on one longer in bytes than the widest but narrower in units, and
// on one no longer in bytes, whose units are not counted. The form feed comes more than a block
// later, so that the blocks around them hold none. In the engine's own block size and in
// windows of 64 to 244 bytes.
TEST(Strom, MixedUtf8AcrossTheEdgesOfScannedBlocks) {
  const std::string faelle[] = {
      "ABCDE\r\nAB\xE2\xA0\x80\xE2\xA0\x80" "CDEF\r\n",
      "ABCDEFGHIJ\r\nAB\xE2\xA0\x80\xE2\xA0\x80\xE2\xA0\x80" "CD\r\n",
      "ABCDEFGHIJ\r\n\xE2\xA0\x80\xE2\xA0\x80\xE2\xA0\x80\n",
      "ABCD\r\nA\xF0\x9F\x98\x80\xF0\x9F\x98\x80\r",
  };
  std::string danach;
  for (int k = 0; k < 24; ++k) danach += "A\r\n";
  danach += "\fB";
  for (const std::string& fall : faelle) {
    for (std::size_t leer = 0; leer < 70; ++leer) {
      for (const char block : {'\xFF', static_cast<char>(232 + leer % 16)}) {
        const std::string eingabe = block + std::string("\xEF\xBB\xBF") + std::string(leer, '\n') + fall + danach;
        EXPECT_EQ(pruefungen::Verdopplung(reinterpret_cast<const std::uint8_t*>(eingabe.data()), eingabe.size()), "")
            << leer << " empty lines, input " << testing::PrintToString(fall);
      }
    }
  }
}

// Runs of short pages in windows of 64 to 244 bytes, which the second pass scans 64 bytes at a
// time, finding several pages in one scan: the window ends among them, after a scan of the
// pages that it holds at its end, and now and then a page longer than the window is taken in
// pieces between them. In bytes and in UTF-16.
TEST(Strom, ShortPagesAcrossTheWindowsEdge) {
  std::uint32_t zufall = 815;
  const auto naechste = [&zufall](std::uint32_t n) {
    zufall = zufall * 1103515245u + 12345u;
    return (zufall >> 16) % n;
  };
  const std::string seiten[] = {"", "", "ABCD\r\n", "A\r\nB", "A\nB\rC"};
  for (int versuch = 0; versuch < 32; ++versuch) {
    std::string text;
    while (text.size() < 800) {
      const std::uint32_t art = naechste(12);
      text += art < std::size(seiten) ? seiten[art] : std::string(art == 11 ? naechste(300) : naechste(3), 'X');
      text += '\f';
    }
    std::string breit = "\xFF\xFE";
    for (const char c : text) breit += {c, '\0'};
    const char wahl = static_cast<char>(232 + versuch % 16);  // blocks of 64 + 12 * (versuch % 16) bytes
    for (const std::string& form : {text, breit}) {
      const std::string eingabe = wahl + form;
      ASSERT_EQ(pruefungen::Verdopplung(reinterpret_cast<const std::uint8_t*>(eingabe.data()), eingabe.size()), "")
          << "versuch " << versuch << ", input " << testing::PrintToString(form);
    }
  }
}

// A line of six characters of four bytes, twelve units wide, is one unit wider than the
// widest before it, wherever it falls against the blocks of 64 bytes.
TEST(Strom, FourByteCharactersCountTwiceWhereverTheyFall) {
  for (int vorn = 0; vorn < 70; ++vorn) {
    std::string text = "\xFF\xEF\xBB\xBF" "AAAAAAAAAAA\r\n" + std::string(static_cast<std::size_t>(vorn), '\n');
    for (int k = 0; k < 6; ++k) text += "\xF0\x9F\x98\x80";
    text += "\r\n";
    for (int k = 0; k < 30; ++k) text += "AAAA\r\n";
    EXPECT_EQ(pruefungen::Verdopplung(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "")
        << vorn << " line ends before";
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

// A file cut between the passes ends before the length the first pass measured: the second
// pass finds it changed, with no code of the system's.
TEST(Strom, AFileCutBetweenThePassesHasChanged) {
  testhilfen::TTempOrdner ordner;
  const std::u16string name = ordner.Schreibe("ein.brl", "A\r\nB\fC\r\n");
  TEingabe eingabe;
  eingabe.Oeffne(name);
  eingabe.Strom().Pruefe();
  std::error_code schnitt;
  std::filesystem::resize_file(ordner.Pfad() / "ein.brl", 3, schnitt);
  // Where the open input is shared for reading only (Windows), nobody can cut it.
  if (schnitt) GTEST_SKIP() << "the open input cannot be cut here";
  TSpeicherziel ziel;
  try {
    eingabe.Strom().Verdopple(ziel, 2, 0, true);
    ADD_FAILURE() << "no error";
  } catch (const plattform::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
    EXPECT_TRUE(e.Message() == u"Die Datei hat sich beim Lesen verändert");
    EXPECT_TRUE(e.Zusammenhang() == u"Lesen von \"" + name + u"\"");
  }
}

// A read that the system refuses is never taken for a changed file: it keeps the system's
// code and the file's name. A process's own memory cannot be read at address 0: Linux says
// EIO, Wine, which reaches the same file, a code of its own.
TEST(Strom, AReadTheSystemRefusesKeepsItsCode) {
  plattform::TEingabedatei datei;
  try {
    datei.Oeffne(u"/proc/self/mem");
  } catch (const plattform::EInOutError&) {
    GTEST_SKIP() << "no /proc/self/mem";
  }
  texte::TDateiquelle quelle(datei);
  TStrom strom(quelle, 4096);
  try {
    strom.Pruefe();
    ADD_FAILURE() << "no error";
  } catch (const plattform::EInOutError& e) {
    const std::string code = std::to_string(e.ErrorCode());
    EXPECT_NE(e.ErrorCode(), 0);
    EXPECT_TRUE(e.Message() == u"Ein-/Ausgabefehler " + std::u16string(code.begin(), code.end()));
    EXPECT_TRUE(e.Zusammenhang() == u"Lesen von \"/proc/self/mem\"");
  }
}

}  // namespace
}  // namespace brldoppel
