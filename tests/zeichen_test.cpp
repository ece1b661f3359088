// SPDX-License-Identifier: MIT
#include "text/zeichen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The lines and form feeds that ZerlegeZeilen finds with the masks of M, as one record.
template <class M, class Ch>
std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> Zeilen(std::basic_string_view<Ch> text,
                                                                       texte::TZeilenenden& enden) {
  std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> zeilen;
  enden = texte::ZerlegeZeilen<M>(text, [&](std::size_t a, std::size_t e, std::size_t ff) { zeilen.emplace_back(a, e, ff); });
  return zeilen;
}

// Numbers below n from a fixed seed: the same texts on every run.
struct TZufall {
  std::uint32_t zustand;
  std::uint32_t operator()(std::uint32_t n) {
    zustand = zustand * 1103515245u + 12345u;
    return (zustand >> 16) % n;
  }
};

// The byte-at-a-time masks, which a build without SSE2 takes, find what the base masks of this
// build find: texts thick with CR, LF and form feeds, so that pairs fall across every block
// edge, in bytes and in 16-bit units.
template <class Ch>
void VergleicheMitSkalar() {
  TZufall naechste{99};
  const Ch zeichen[] = {Ch('\r'), Ch('\n'), Ch('\f'), Ch('A'), Ch(0x0D0A), Ch(0x0A0D)};
  for (int versuch = 0; versuch < 300; ++versuch) {
    std::basic_string<Ch> text;
    const std::uint32_t laenge = naechste(400);
    for (std::uint32_t k = 0; k < laenge; ++k) text += zeichen[naechste(sizeof(Ch) == 1 ? 4 : 6)];
    const std::basic_string_view<Ch> v(text);
    texte::TZeilenenden basis, skalar;
    ASSERT_EQ(Zeilen<texte::TBasis>(v, basis), Zeilen<texte::TSkalar>(v, skalar)) << versuch;
    EXPECT_EQ(std::tie(basis.nurCrLf, basis.amEnde, basis.letztesFF),
              std::tie(skalar.nurCrLf, skalar.amEnde, skalar.letztesFF));
    const texte::TFormularvorschub b = texte::SucheFormularvorschub<texte::TBasis>(v);
    const texte::TFormularvorschub s = texte::SucheFormularvorschub<texte::TSkalar>(v);
    EXPECT_EQ(std::tie(b.position, b.lfs), std::tie(s.position, s.lfs));
  }
}

TEST(Zeichen, ScalarMasksFindWhatTheBaseMasksFind) {
  VergleicheMitSkalar<char>();
  VergleicheMitSkalar<char16_t>();
}

// The form feeds of a text and the LFs before each since the one before, found page by page as
// the second pass finds them: each search goes on after the form feed that the one before
// found, with what that one kept of its last block.
template <class M, class Ch>
std::vector<std::pair<std::size_t, std::size_t>> Seiten(std::basic_string_view<Ch> text) {
  std::vector<std::pair<std::size_t, std::size_t>> seiten;
  texte::TVorrat vorrat;
  for (std::size_t anfang = 0;;) {
    const texte::TFormularvorschub ff = texte::SucheFormularvorschub<M>(text.substr(anfang), vorrat);
    if (ff.position == texte::kKeine) {
      seiten.emplace_back(texte::kKeine, ff.lfs);
      return seiten;
    }
    seiten.emplace_back(anfang + ff.position, ff.lfs);
    anfang += ff.position + 1;
  }
}

// Against a character at a time: pages of every length from none to over two blocks, runs of
// empty pages among them, so that a page ends in the block the search before kept, just after
// it, or blocks later. In bytes and in 16-bit units, with the base masks and a byte at a time.
template <class Ch>
void SeitenWieEinzeln() {
  TZufall naechste{5};
  const Ch zeichen[] = {Ch('\r'), Ch('\n'), Ch('A')};
  for (int versuch = 0; versuch < 200; ++versuch) {
    std::basic_string<Ch> text;
    while (text.size() < 600) {
      const std::uint32_t laenge = naechste(3) == 0 ? 0 : naechste(4) == 0 ? naechste(150) : naechste(12);
      for (std::uint32_t k = 0; k < laenge; ++k) text += zeichen[naechste(3)];
      text += Ch('\f');
    }
    for (std::uint32_t k = naechste(80); k > 0; --k) text += zeichen[naechste(3)];
    std::vector<std::pair<std::size_t, std::size_t>> erwartet;
    std::size_t lfs = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == Ch('\f')) {
        erwartet.emplace_back(i, lfs);
        lfs = 0;
      }
      lfs += text[i] == Ch('\n') ? 1 : 0;
    }
    erwartet.emplace_back(texte::kKeine, lfs);
    const std::basic_string_view<Ch> v(text);
    EXPECT_EQ(Seiten<texte::TBasis>(v), erwartet) << versuch;
    EXPECT_EQ(Seiten<texte::TSkalar>(v), erwartet) << versuch;
  }
}

TEST(Zeichen, PageByPageTheSearchGoesOnWithWhatItKeptOfItsLastBlock) {
  SeitenWieEinzeln<char>();
  SeitenWieEinzeln<char16_t>();
}

// The lines and first form feeds, found a character at a time from the rule: CR LF, a lone CR
// or a lone LF ends a line, a line end at the very end adds no line.
template <class Ch>
std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> ZeilenEinzeln(std::basic_string_view<Ch> text) {
  std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> zeilen;
  std::size_t anfang = 0, ff = texte::kKeine;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == Ch('\f') && ff == texte::kKeine) ff = i;
    if (text[i] != Ch('\r') && text[i] != Ch('\n')) continue;
    zeilen.emplace_back(anfang, i, ff);
    if (text[i] == Ch('\r') && i + 1 < text.size() && text[i + 1] == Ch('\n')) ++i;
    anfang = i + 1;
    ff = texte::kKeine;
  }
  if (anfang < text.size()) zeilen.emplace_back(anfang, text.size(), ff);
  return zeilen;
}

// Against the rule taken a character at a time: runs of CR and LF fall on every block edge,
// so that a CR LF whose LF is the next block's first character must count as one line end
// (the look at the next block's first character, and the LF it has taken not counted again);
// runs of form feeds longer than a block, in lines that end anywhere in a block, so that only
// the first form feed of each line is reported however many blocks its line spans. In bytes
// and in 16-bit units.
template <class Ch>
void VergleicheMitEinzeln() {
  TZufall naechste{17};
  for (int versuch = 0; versuch < 300; ++versuch) {
    std::basic_string<Ch> text;
    while (text.size() < 300) {
      const std::uint32_t art = naechste(6);
      const std::size_t lauf = art < 2 ? naechste(150) : naechste(3);
      const Ch c = art < 2 ? Ch('\f') : art == 2 ? Ch('\r') : art == 3 ? Ch('\n') : Ch('A');
      text.append(lauf, c);
    }
    const std::basic_string_view<Ch> v(text);
    texte::TZeilenenden enden;
    ASSERT_EQ(Zeilen<texte::TBasis>(v, enden), ZeilenEinzeln(v)) << versuch;
    EXPECT_EQ(enden.letztesFF, v.rfind(Ch('\f'))) << versuch;
  }
}

TEST(Zeichen, LinesAndFirstFormFeedsAsACharacterAtATimeFindsThemAlsoACrLfAcrossABlockEdge) {
  VergleicheMitEinzeln<char>();
  VergleicheMitEinzeln<char16_t>();
}

// The units of UTF-8 bytes, counted sixteen at a time and the rest among the last sixteen, as
// a byte at a time counts them (every byte but a continuation byte starts one, a lead of four
// bytes a second): every length up to 70, and every kind of byte at every place.
TEST(Zeichen, Utf8UnitsCountedInBlocksAsOneByOne) {
  const unsigned char bytes[] = {'A', 0x7F, 0x80, 0xBF, 0xC3, 0xE2, 0xEF, 0xF0, 0xF4, 0xFF};
  std::uint32_t zufall = 7;
  for (std::size_t laenge = 0; laenge <= 70; ++laenge) {
    for (int versuch = 0; versuch < 20; ++versuch) {
      std::string text;
      for (std::size_t k = 0; k < laenge; ++k) {
        zufall = zufall * 1103515245u + 12345u;
        text += static_cast<char>(bytes[(zufall >> 16) % std::size(bytes)]);
      }
      std::uint64_t einheiten = 0;
      for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        einheiten += ((b & 0xC0) != 0x80 ? 1 : 0) + (b >= 0xF0 ? 1 : 0);
      }
      EXPECT_EQ(texte::Utf8Einheiten<texte::TBasis>(text), einheiten) << testing::PrintToString(text);
    }
  }
}

}  // namespace
