// SPDX-License-Identifier: MIT
#include "program/DateiSenke.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/Pruefungen.h"
#include "program/Kopien.h"
#include "platform/ansi.h"
#include "text/unicode.h"

namespace brldoppel {
namespace {

using pruefungen::TSpeicherziel;
using TSenke = TDateiSenke<TSpeicherziel>;
constexpr std::string_view kMarke = "\xEF\xBB\xBF";

TEST(DateiSenke, LineEndsComeInTheirCount) {
  for (const std::uint64_t n : {0, 1, 2, 31, 32, 33, 64, 65, 1000}) {
    TSpeicherziel ziel;
    TSenke senke(ziel, TKodierung::Roh);
    senke.Text(std::string_view("A"));
    senke.Zeilenenden(n);
    senke.Formularvorschub();
    senke.Leere();
    std::string soll = "A";
    for (std::uint64_t k = 0; k < n; ++k) soll += "\r\n";
    EXPECT_EQ(ziel.bytes, soll + "\f") << n;
  }
}

// Text handed by reference and short text copied into the buffer go out in their order.
TEST(DateiSenke, LongAndShortPiecesKeepTheirOrder) {
  const std::string lang(TSenke::kKurz, 'x');
  TSpeicherziel ziel;
  TSenke senke(ziel, TKodierung::Roh);
  senke.Text(std::string_view("a"));
  senke.Text(std::string_view(lang));
  senke.Zeilenenden(1);
  senke.Text(std::string_view(lang));
  senke.Text(std::string_view(lang).substr(0, 10));
  senke.Formularvorschub();
  senke.Leere();
  EXPECT_EQ(ziel.bytes, "a" + lang + "\r\n" + lang + lang.substr(0, 10) + "\f");
}

// The second copy of a page is the bytes of the first again, but only while they lie together
// in the buffer: a write forgets them, since the text they were made from may change after it
// (the window loads the next block into the same memory), and text handed over by reference
// is not in the buffer at all. Where the sink refuses, the caller gives the text again.
TEST(DateiSenke, ARepeatTakesOnlyWhatTheBufferStillHolds) {
  std::u16string text = u"\u2801\u2802\r\n\u2803";
  const std::u16string_view sicht(text);
  TSpeicherziel ziel;
  TSenke senke(ziel, TKodierung::Utf8);
  auto von = senke.Marke();
  senke.Text(sicht);
  auto bis = senke.Marke();
  senke.Zeilenenden(1);
  EXPECT_TRUE(senke.Wiederhole(von, bis));
  von = senke.Marke();
  senke.Text(sicht);
  bis = senke.Marke();
  senke.Leere();
  EXPECT_FALSE(senke.Wiederhole(von, bis));
  text[0] = u'\u2804';
  senke.Text(sicht);
  senke.Leere();
  const std::string vorher = texte::NachUtf8(u"\u2801\u2802\r\n\u2803");
  const std::string nachher = texte::NachUtf8(u"\u2804\u2802\r\n\u2803");
  EXPECT_EQ(ziel.bytes, std::string(kMarke) + vorher + "\r\n" + vorher + vorher + nachher);

  const std::string lang(TSenke::kKurz, 'x');
  TSpeicherziel roh;
  TSenke rohSenke(roh, TKodierung::Roh);
  von = rohSenke.Marke();
  rohSenke.Text(std::string_view("ab"));
  rohSenke.Text(std::string_view(lang));
  bis = rohSenke.Marke();
  EXPECT_FALSE(rohSenke.Wiederhole(von, bis));
  von = rohSenke.Marke();
  rohSenke.Text(std::string_view("cd"));
  rohSenke.Zeilenenden(1);
  rohSenke.Formularvorschub();
  bis = rohSenke.Marke();
  EXPECT_TRUE(rohSenke.Wiederhole(von, bis));
  rohSenke.Leere();
  EXPECT_EQ(roh.bytes, "ab" + lang + "cd\r\n\fcd\r\n\f");
}

// A short page is written in one step where the buffer has the room for all of it, and a piece
// at a time where it has not: near the buffer's end, where its text is too long to be copied,
// or where its line ends are more than one block of them. Wherever the buffer ends, the page's
// bytes are those it gets at the buffer's start.
TEST(DateiSenke, AShortPageComesOutTheSameWhereverTheBufferEnds) {
  constexpr std::size_t kPuffer = std::size_t{1} << 20;
  const std::string lang(TSenke::kKurz - 1, 'y');
  const struct {
    std::string seite;
    std::uint64_t lfs, maxZeilen, leer;
  } faelle[] = {
      {"ABCD\r\nEF\r\n", 2, 3, 2}, {"", 0, 1, 2},      {"A", 0, 40, 0},
      {"ABCD\r\n", 1, 2, 31},      {lang, 0, 1, 0}, {lang + "z", 0, 1, 1},
  };
  const auto doppelt = [](TSenke& senke, const auto& f) {
    SchreibeSeiteDoppelt(std::string_view(f.seite), f.lfs, true, f.maxZeilen, f.leer, senke);
  };
  for (const auto& f : faelle) {
    TSpeicherziel allein;
    TSenke senke(allein, TKodierung::Roh);
    doppelt(senke, f);
    senke.Leere();
    std::vector<std::size_t> reste;
    for (std::size_t rest = 0; rest <= allein.bytes.size() + 2; rest += rest < 40 ? 1 : 23) reste.push_back(rest);
    for (std::size_t rest = TSenke::kKurzeSeite - 5; rest <= TSenke::kKurzeSeite + 5; ++rest) {
      reste.push_back(rest);  // the room for any short page
    }
    for (const std::size_t rest : reste) {
      TSpeicherziel ziel;
      TSenke voll(ziel, TKodierung::Roh);
      const std::size_t vorher = kPuffer - rest;
      if (vorher % 2 != 0) voll.Text(std::string_view("x"));
      voll.Zeilenenden(vorher / 2);
      doppelt(voll, f);
      voll.Leere();
      ASSERT_EQ(ziel.bytes.size(), vorher + allein.bytes.size()) << f.seite.size() << " " << rest;
      EXPECT_TRUE(ziel.bytes.compare(vorher, std::string::npos, allein.bytes) == 0) << f.seite.size() << " " << rest;
    }
  }
  TSpeicherziel ziel;
  TSenke senke(ziel, TKodierung::Roh);
  doppelt(senke, faelle[0]);
  senke.Leere();
  EXPECT_EQ(ziel.bytes, "ABCD\r\nEF\r\n\r\n\r\n\r\nABCD\r\nEF\r\n\f");
}

// A text of more characters than the buffer holds encoded goes out in parts; a pair of
// surrogates where a part ends stays one character.
TEST(DateiSenke, ATextLongerThanTheBufferKeepsItsPairs) {
  constexpr std::size_t kTeil = (std::size_t{1} << 20) / 3;  // characters of three bytes in the buffer
  for (const std::size_t paar : {kTeil - 2, kTeil - 1, kTeil, 2 * kTeil - 1}) {
    std::u16string text(2 * kTeil + 5, u'\u2801');
    text[paar] = 0xD83D;
    text[paar + 1] = 0xDE00;
    TSpeicherziel ziel;
    TSenke senke(ziel, TKodierung::Utf8);
    senke.Text(std::u16string_view(u"A"));
    senke.Text(std::u16string_view(text));
    senke.Leere();
    const std::string soll = std::string(kMarke) + "A" + texte::NachUtf8(text);
    EXPECT_EQ(ziel.bytes.size(), soll.size()) << paar;
    EXPECT_TRUE(ziel.bytes == soll) << paar;  // not the megabytes themselves
    EXPECT_EQ(ziel.bytes.find("\xEF\xBF\xBD"), std::string::npos) << paar;
  }
}

// The same for text written in the ANSI code page, from UTF-8 and from UTF-16: a character
// where a part ends stays one character, whatever bytes the code page gives it.
TEST(DateiSenke, AnAnsiTextLongerThanTheBufferKeepsItsCharacters) {
  const std::size_t teil = (std::size_t{1} << 20) / plattform::AnsiHoechstensBytes();  // units a part
  const struct {
    std::u16string_view zeichen;
    std::string_view ansi;
  } faelle[] = {{u"\u00E4", "\xE4"}, {u"\u20AC", "\x80"}, {u"\U0001F600", "??"}};
  for (const auto& f : faelle) {
    for (const std::size_t stelle : {teil - 3, teil - 2, teil - 1, teil, 2 * teil - 1}) {
      const std::u16string vorn(stelle, u'x'), hinten(teil + 5 - f.zeichen.size(), u'y');
      const std::u16string text = vorn + std::u16string(f.zeichen) + hinten;
      std::string soll = "A";
      plattform::AnsiKodiere(text, soll);
      const std::string utf8 = texte::NachUtf8(text);
      for (const bool breit : {false, true}) {
        TSpeicherziel ziel;
        TSenke senke(ziel, breit ? TKodierung::Ansi : TKodierung::Utf8NachAnsi);
        senke.Text(std::string_view("A"));
        if (breit) {
          senke.Text(std::u16string_view(text));
        } else {
          senke.Text(std::string_view(utf8));
        }
        senke.Leere();
        EXPECT_EQ(ziel.bytes.size(), soll.size()) << stelle << (breit ? " UTF-16" : " UTF-8");
        EXPECT_TRUE(ziel.bytes == soll) << stelle << (breit ? " UTF-16" : " UTF-8");  // not the megabytes themselves
        EXPECT_EQ(ziel.bytes.substr(1 + stelle, f.ansi.size()), f.ansi) << stelle << (breit ? " UTF-16" : " UTF-8");
      }
    }
  }
}

}  // namespace
}  // namespace brldoppel
