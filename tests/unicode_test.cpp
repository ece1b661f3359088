// SPDX-License-Identifier: MIT
#include "text/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "fuzz/Pruefungen.h"
#include "platform/ansi.h"
#include "text/kern.h"

namespace {

TEST(Unicode, Utf8OfAnyTextIsValid) {
  EXPECT_EQ(texte::NachUtf8(u"\u00FC\u2801\U0001F600"), "\xC3\xBC\xE2\xA0\x81\xF0\x9F\x98\x80");
  // Unpaired surrogates, escaped name bytes among them, become U+FFFD.
  EXPECT_EQ(texte::NachUtf8(u"a\xDC80" u"b\xD800"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(texte::VonUtf8Geprueft("a\xFC" "b\xC3"), u"a\uFFFDb\uFFFD");
  std::u16string text;
  EXPECT_TRUE(pruefungen::VonUtf8("\xF0\x9F\x98\x80", text));
  EXPECT_EQ(text, u"\U0001F600");
  EXPECT_FALSE(pruefungen::VonUtf8("\xF4\x90\x80\x80", text));  // beyond U+10FFFF
  EXPECT_FALSE(pruefungen::VonUtf8("\xE2\xA0", text));          // cut short
}

TEST(Ansi, Windows1252IsByteTransparent) {
  std::string alle;
  for (int b = 0; b < 256; ++b) alle.push_back(static_cast<char>(b));
  std::string zurueck;
  EXPECT_TRUE(plattform::AnsiKodiere(plattform::AnsiDekodiere(alle), zurueck));
  EXPECT_EQ(zurueck, alle);
  EXPECT_EQ(plattform::AnsiDekodiere("\x80\x9F\xFC"), u"\u20AC\u0178\u00FC");
  EXPECT_FALSE(plattform::AnsiDarstellbar(u"A\u2801"));
  EXPECT_FALSE(plattform::AnsiDarstellbar(u"\u0080"));
  EXPECT_TRUE(plattform::AnsiDarstellbar(u"\u20AC\u00FF\u008D"));
}

}  // namespace

namespace {

// The checks that run many bytes at a time must agree with the decoder, which reads one
// sequence at a time, wherever a sequence falls against their blocks of 16, 32 and 64 bytes;
// with every kernel of the build that the processor runs.
class BlockwiseUtf8 : public testing::TestWithParam<const texte::TKern*> {
 protected:
  void SetUp() override {
    if (!GetParam()->Verfuegbar()) GTEST_SKIP() << "this processor cannot run the kernel " << GetParam()->Name;
    texte::WaehleKern(*GetParam());
  }
  void TearDown() override { texte::WaehleKern(*vorher_); }

 private:
  const texte::TKern* vorher_ = &texte::Kern();
};

INSTANTIATE_TEST_SUITE_P(Unicode, BlockwiseUtf8, testing::ValuesIn(texte::Kerne().begin(), texte::Kerne().end()),
                         [](const testing::TestParamInfo<const texte::TKern*>& i) { return std::string(i.param->Name); });

TEST_P(BlockwiseUtf8, ChecksAgreeWithTheDecoder) {
  const std::string stuecke[] = {
      "A", "\r\n", "\xC3\xA4", "\xE2\xA0\x81", "\xF0\x9F\x98\x80", "\xE0\xA0\x80", "\xED\x9F\xBF",
      "\xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80",
      // Faults: a lone continuation, C0 and C1, an overlong E0 or F0, a surrogate, above
      // U+10FFFF, F5 and above, a cut sequence.
      "\x80", "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xE2\xA0", "\xF0\x9F\x98", "\xC1", "\xC0" "A"};
  constexpr std::size_t kGueltig = 9;
  constexpr std::size_t kFehler = std::size(stuecke) - kGueltig;
  std::uint32_t zufall = 12345;
  const auto naechste = [&zufall] {
    zufall = zufall * 1103515245u + 12345u;
    return zufall >> 16;
  };
  for (int versuch = 0; versuch < 20000; ++versuch) {
    std::string bytes;
    const std::size_t laenge = naechste() % 160;
    // Mostly valid pieces, so that a fault stands alone in long valid text.
    while (bytes.size() < laenge) {
      const std::size_t k = naechste() % (30 + kFehler);
      bytes += stuecke[k < 30 ? k % kGueltig : kGueltig + k - 30];
    }
    std::u16string text;
    const bool gueltig = pruefungen::VonUtf8(bytes, text);
    const texte::TUtf8Pruefung pruefung = texte::PruefeUtf8(bytes);
    ASSERT_EQ(pruefung.gueltig, gueltig) << testing::PrintToString(bytes);
    if (!gueltig) continue;
    EXPECT_EQ(texte::Utf16Laenge(bytes), text.size());
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    EXPECT_EQ(pruefung.nurAscii, ascii);
    EXPECT_EQ(pruefung.ansiDarstellbar, plattform::AnsiDarstellbar(text));
  }
}

TEST(Unicode, SurrogatePairsAreCheckedWhereverTheyFall) {
  for (std::size_t vorn = 0; vorn < 20; ++vorn) {
    const std::u16string a(vorn, u'a');
    EXPECT_TRUE(texte::PaareVollstaendig(a + u"\xD83D\xDE00" + a));
    EXPECT_FALSE(texte::PaareVollstaendig(a + u"\xD83D" + a));
    EXPECT_FALSE(texte::PaareVollstaendig(a + u"\xDE00" + a));
    EXPECT_FALSE(texte::PaareVollstaendig(a + u"\xD83D"));
  }
}

}  // namespace
