// SPDX-License-Identifier: MIT
#include "text/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/Pruefungen.h"
#include "platform/ansi.h"
#include "text/kern.h"

namespace {

TEST(Unicode, Utf8OfAnyTextIsValid) {
  EXPECT_EQ(texte::NachUtf8(u"\u00FC\u2801\U0001F600"), "\xC3\xBC\xE2\xA0\x81\xF0\x9F\x98\x80");
  // Unpaired surrogates, escaped name bytes among them, become U+FFFD.
  EXPECT_EQ(texte::NachUtf8(u"a\xDC80" u"b\xD800"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  std::u16string text;
  EXPECT_TRUE(pruefungen::VonUtf8("\xF0\x9F\x98\x80", text));
  EXPECT_EQ(text, u"\U0001F600");
  EXPECT_FALSE(pruefungen::VonUtf8("\xF4\x90\x80\x80", text));  // beyond U+10FFFF
  EXPECT_FALSE(pruefungen::VonUtf8("\xE2\xA0", text));          // cut short
}

// Where the strict check fails, the first byte of the sequence that makes it fail.
TEST(Unicode, TheFirstInvalidSequenceIsFound) {
  const struct {
    std::string_view bytes;
    std::size_t stelle;
  } faelle[] = {
      {"", 0},
      {"AB\xC3\xA4", 4},               // valid
      {"A\xFF", 1},                    // a byte that begins nothing
      {"AB\x80", 2},                   // a continuation alone
      {"\xC0\xAF", 0},                 // overlong
      {"A\xE0\x80\x80", 1},            // overlong
      {"\xC3\xA4\xED\xA0\x80", 2},     // a surrogate
      {"\xF4\x90\x80\x80", 0},         // above U+10FFFF
      {"\xE2\xA0\x81\xE2\xA0", 3},     // cut short at the end
      {"\xE2\xA0" "A", 0},              // cut short by a character
  };
  for (const auto& f : faelle) {
    EXPECT_EQ(texte::ErsteUngueltigeStelle(f.bytes), f.stelle) << testing::PrintToString(std::string(f.bytes));
  }
}

TEST(Unicode, TheFirstUnpairedSurrogateIsFound) {
  EXPECT_EQ(texte::ErsterUngepaarter(u"AB"), 2u);
  EXPECT_EQ(texte::ErsterUngepaarter(u"A\xD83D\xDE00" u"B"), 4u);
  EXPECT_EQ(texte::ErsterUngepaarter(std::u16string(u"A\xD83D" u"B", 3)), 1u);
  EXPECT_EQ(texte::ErsterUngepaarter(std::u16string(u"AB\xDE00", 3)), 2u);
  EXPECT_EQ(texte::ErsterUngepaarter(std::u16string(u"\xD83D\xDE00\xD83D", 3)), 2u);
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

// Each character as the ANSI code page writes it, from UTF-8 and from UTF-16, wherever it
// falls against the words of eight bytes (four units) in which ASCII is copied, and beside
// other characters beyond ASCII: the bytes of Windows-1252 for every character it holds, the
// five bytes it leaves undefined for themselves, '?' for every unit it lacks. UTF-8 that is not
// valid (which the first pass refuses, and a file changed since can bring) is taken for U+FFFD.
TEST(Ansi, EachCharacterAsTheCodePageWritesIt) {
  constexpr char16_t kObere[32] = {u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020',
                                   u'\u2021', u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D',
                                   u'\u017D', u'\u008F', u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D',
                                   u'\u2022', u'\u2013', u'\u2014', u'\u02DC', u'\u2122', u'\u0161', u'\u203A',
                                   u'\u0153', u'\u009D', u'\u017E', u'\u0178'};
  struct TFall {
    std::u16string text;
    std::string ansi;
  };
  std::vector<TFall> faelle = {
      {u"A", "A"},
      {u"\u007F", "\x7F"},
      {u"\u0080", "?"},
      {u"\u009F", "?"},
      {u"\u0100", "?"},
      {u"\u2801", "?"},
      {u"\uFFFD", "?"},
      {u"\u00E4\u2801\u00F6", "\xE4?\xF6"},
      // A pair is two units, each one '?'; a lone surrogate one.
      {u"\U0001F600", "??"},
      {u"\xD83D", "?"},
      {u"\xDE00", "?"},
  };
  for (int b = 0xA0; b <= 0xFF; ++b) faelle.push_back({std::u16string(1, static_cast<char16_t>(b)), std::string(1, static_cast<char>(b))});
  for (int b = 0x80; b <= 0x9F; ++b) faelle.push_back({std::u16string(1, kObere[b - 0x80]), std::string(1, static_cast<char>(b))});
  const std::size_t je = plattform::AnsiHoechstensBytes();
  for (const auto& f : faelle) {
    for (const std::u16string_view nachbar : {u"", u"\u00FC", u"\u201E"}) {
      for (std::size_t vorn = 0; vorn <= 17; ++vorn) {
        for (const std::size_t hinten : {0, 1, 3, 4, 7, 8, 9}) {
          const std::u16string text = std::u16string(vorn, u'a') + std::u16string(nachbar) + f.text +
                                      std::u16string(nachbar) + std::u16string(hinten, u'b');
          std::string soll;
          plattform::AnsiKodiere(std::u16string(nachbar), soll);
          const std::string umgeben = soll;
          soll = std::string(vorn, 'a') + umgeben + f.ansi + umgeben + std::string(hinten, 'b');
          SCOPED_TRACE(testing::PrintToString(text));
          // Room of exactly as many bytes as the encoder may take; the sanitizers see a store
          // beyond it.
          std::vector<char> raum(je * text.size());
          EXPECT_EQ(std::string_view(raum.data(), static_cast<std::size_t>(texte::SchreibeAnsi(text, raum.data()) - raum.data())), soll);
          const bool gepaart = texte::PaareVollstaendig(text);
          if (!gepaart) continue;  // no UTF-8 for a lone surrogate
          const std::string utf8 = texte::NachUtf8(text);
          raum.assign(je * utf8.size(), '\0');
          EXPECT_EQ(std::string_view(raum.data(), static_cast<std::size_t>(texte::SchreibeAnsi(utf8, raum.data()) - raum.data())), soll);
        }
      }
    }
  }
  // Bytes that are not valid UTF-8: each one for U+FFFD, which the code page lacks.
  const struct {
    std::string_view utf8;
    std::string_view ansi;
  } ungueltig[] = {
      {"a\xFC" "b", "a?b"},
      {"\xC3", "?"},
      {"\xE2\x82", "??"},
      {"\x80\xC3\xA4", "?\xE4"},
      {"\xC0\xAF" "abcdefghij", "??abcdefghij"},
      {"\xED\xA0\x80", "???"},
  };
  for (const auto& f : ungueltig) {
    std::vector<char> raum(je * f.utf8.size());
    EXPECT_EQ(std::string_view(raum.data(), static_cast<std::size_t>(texte::SchreibeAnsi(f.utf8, raum.data()) - raum.data())), f.ansi)
        << testing::PrintToString(std::string(f.utf8));
  }
}

}  // namespace

namespace {

// The scans of the kernels, with every kernel of the build that the processor runs.
class JederKern : public testing::TestWithParam<const texte::TKern*> {
 protected:
  void SetUp() override {
    if (!GetParam()->Verfuegbar()) GTEST_SKIP() << "this processor cannot run the kernel " << GetParam()->Name;
    texte::WaehleKern(*GetParam());
  }
  void TearDown() override { texte::WaehleKern(*vorher_); }

 private:
  const texte::TKern* vorher_ = &texte::Kern();
};

INSTANTIATE_TEST_SUITE_P(Unicode, JederKern, testing::ValuesIn(texte::Kerne().begin(), texte::Kerne().end()),
                         [](const testing::TestParamInfo<const texte::TKern*>& i) { return std::string(i.param->Name); });

// The checks that run many bytes at a time must agree with the decoder, which reads one
// sequence at a time, wherever a sequence falls against their blocks of 16, 32 and 64 bytes.
TEST_P(JederKern, Utf8ChecksAgreeWithTheDecoder) {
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
    EXPECT_EQ(texte::Utf8Einheiten<texte::TBasis>(bytes), text.size());
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    EXPECT_EQ(pruefung.nurAscii, ascii);
    EXPECT_EQ(pruefung.ansiDarstellbar, plattform::AnsiDarstellbar(text));
  }
}

// The encoder takes up to eight units at a time where they are of one kind; every character
// must come out the same wherever it falls against those groups, between runs of any kind,
// and at the end of the text, where the last units go one at a time. Each case is a character
// and its bytes; the text is a run of one kind, the character, and a run of another.
TEST_P(JederKern, Utf8OfEachCharacterWhereverItFalls) {
  const struct {
    std::u16string text;
    std::string utf8;
  } zeichen[] = {
      {u"A", "A"},
      {u"\r\n", "\r\n"},
      {u"\u007F", "\x7F"},
      {u"\u0080", "\xC2\x80"},
      {u"\u00FC", "\xC3\xBC"},
      {u"\u07FF", "\xDF\xBF"},
      {u"\u0800", "\xE0\xA0\x80"},
      {u"\u2801", "\xE2\xA0\x81"},
      {u"\uD7FF", "\xED\x9F\xBF"},
      {u"\uE000", "\xEE\x80\x80"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
      {u"\U00010000", "\xF0\x90\x80\x80"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      // A lone surrogate, high or low, becomes U+FFFD.
      {u"\xD800", "\xEF\xBF\xBD"},
      {u"\xDBFF", "\xEF\xBF\xBD"},
      {u"\xDC00", "\xEF\xBF\xBD"},
      {u"\xDFFF", "\xEF\xBF\xBD"},
      // Two high ones, and a low one before a high one, are no pair.
      {u"\xD800\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  const struct {
    char16_t zeichen;
    std::string_view utf8;
  } laeufe[] = {{u'a', "a"}, {u'\u00FC', "\xC3\xBC"}, {u'\u2801', "\xE2\xA0\x81"}};
  const std::size_t laengen[] = {0, 1, 7, 8, 9, 16, 17};
  for (const auto& z : zeichen) {
    for (const auto& vorn : laeufe) {
      for (const auto& hinten : laeufe) {
        for (std::size_t v = 0; v <= 18; ++v) {
          for (const std::size_t h : laengen) {
            std::u16string text(v, vorn.zeichen);
            std::string soll;
            for (std::size_t k = 0; k < v; ++k) soll += vorn.utf8;
            text += z.text;
            soll += z.utf8;
            text.append(h, hinten.zeichen);
            for (std::size_t k = 0; k < h; ++k) soll += hinten.utf8;
            SCOPED_TRACE(testing::PrintToString(text));
            EXPECT_EQ(texte::NachUtf8(text), soll);
            // Room of exactly three bytes a unit, as the sink gives it; the sanitizers see a
            // store beyond it.
            std::vector<char> raum(3 * text.size());
            const char* ende = texte::SchreibeUtf8(text, raum.data());
            EXPECT_EQ(std::string_view(raum.data(), static_cast<std::size_t>(ende - raum.data())), soll);
          }
        }
      }
    }
  }
}

// Whether the ANSI code page holds every character is asked of the characters beyond ASCII in
// parts, the first pass's from the blocks the kernel found valid and from the rest: one that it
// lacks, anywhere among many that it holds, is found, and none where there is none.
TEST_P(JederKern, TheFirstPassFindsACharacterTheCodePageLacks) {
  const std::u16string gehalten[] = {u"a", u"\u00E4", u"\u00DF", u"\u201E", u"\u20AC", u"\u0081"};
  const std::u16string fehlend[] = {u"\u0080", u"\u0100", u"\u2801", u"\U0001F600"};
  std::u16string text;
  for (std::size_t k = 0; text.size() < 300; ++k) text += gehalten[k * 7 % std::size(gehalten)];
  EXPECT_TRUE(texte::PruefeUtf8(texte::NachUtf8(text)).ansiDarstellbar);
  EXPECT_TRUE(texte::AnsiDarstellbar(text, *GetParam()));
  for (const auto& f : fehlend) {
    for (std::size_t stelle = 0; stelle <= text.size(); stelle += 7) {
      const std::u16string mit = text.substr(0, stelle) + f + text.substr(stelle);
      SCOPED_TRACE(testing::PrintToString(mit));
      EXPECT_FALSE(texte::PruefeUtf8(texte::NachUtf8(mit)).ansiDarstellbar);
      EXPECT_FALSE(texte::AnsiDarstellbar(mit, *GetParam()));
    }
  }
}

// The kernel's pass over ASCII and the letters from U+00C0 to U+00FF stops at every other lead
// byte, C2 and C4 to FF, wherever it falls against the blocks of 64 and the bytes after them,
// and at no other byte.
TEST_P(JederKern, TheLatin1PassStopsAtEveryOtherLead) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const bool haelt = byte == 0xC2 || byte >= 0xC4;
    for (std::size_t stelle = 0; stelle < 140; ++stelle) {
      std::string text(141, 'a');
      text[stelle] = static_cast<char>(byte);
      text[(stelle + 70) % text.size()] = '\xC3';
      for (const std::size_t ab : {0, 1, 63, 77}) {
        const std::size_t soll = haelt && stelle >= ab ? stelle : text.size();
        ASSERT_EQ(GetParam()->NachLatin1(text, ab), soll) << byte << " at " << stelle << " from " << ab;
      }
    }
  }
}

// The same pass over 16-bit units stops at every unit that is neither ASCII nor from U+00C0 to
// U+00FF, also where its low byte alone would pass, wherever it falls against the blocks of 32
// units and the units after them.
TEST_P(JederKern, TheLatin1PassOverUtf16StopsAtEveryOtherUnit) {
  std::vector<char16_t> einheiten;
  for (char16_t u = 0; u < 0x200; ++u) einheiten.push_back(u);
  for (const char16_t u : {u'\u20AC', u'\u80C0', u'\uC0C0', char16_t{0xD800}, char16_t{0xDFFF}, u'\uFFC0', u'\uFFFF'}) einheiten.push_back(u);
  for (const char16_t u : einheiten) {
    const bool haelt = u >= 0x80 && (u < 0xC0 || u > 0xFF);
    for (std::size_t stelle = 0; stelle < 75; ++stelle) {
      std::u16string text(76, u'a');
      text[stelle] = u;
      text[(stelle + 37) % text.size()] = u'\u00E4';
      for (const std::size_t ab : {0, 1, 31, 40}) {
        const std::size_t soll = haelt && stelle >= ab ? stelle : text.size();
        ASSERT_EQ(GetParam()->NachLatin1(std::u16string_view(text), ab), soll)
            << static_cast<unsigned>(u) << " at " << stelle << " from " << ab;
      }
    }
  }
}

// The encoder into the code page writes with every kernel what it writes without a kernel's
// own encoder (the base kernel, whose writing the test of each character above holds): the
// letters from U+00C0 to U+00FF, other characters and bytes that are no valid UTF-8 (a lead
// without its continuation, at the end too, a stray continuation) wherever they fall against
// the blocks of 64 bytes, into room of exactly as many bytes as the text, beyond which the
// sanitizers see a store.
TEST_P(JederKern, TheEncoderWritesWhatTheBaseKernelWrites) {
  const std::string_view stuecke[] = {"a", "\xC3\xA4", "\xC3\x9F", "\xC3\x80", "\xC3\xBF", "\xE2\x80\x9E",
                                      "\xC2\xA0", "\xC3", "\x80", "\xC3" "a", "\xF0\x9F\x98\x80", "\r\n"};
  const std::size_t je = plattform::AnsiHoechstensBytes();
  const auto schreibe = [je](std::string_view text, const texte::TKern& k) {
    std::vector<char> raum(je * text.size());
    return std::string(raum.data(), static_cast<std::size_t>(texte::SchreibeAnsi(text, raum.data(), k) - raum.data()));
  };
  const auto vergleiche = [&](const std::string& text) {
    ASSERT_EQ(schreibe(text, *GetParam()), schreibe(text, texte::kBasisKern)) << testing::PrintToString(text);
  };
  // Each piece at every place of a few lengths around the blocks, among ASCII and among letters.
  for (const std::string_view stueck : stuecke) {
    for (const std::size_t laenge : {1, 63, 64, 65, 127, 128, 129, 200}) {
      for (const std::string_view umher : {"a", "\xC3\xBC"}) {
        std::string grund;
        while (grund.size() < laenge) grund += umher;
        for (std::size_t stelle = 0; stelle <= grund.size(); ++stelle) {
          if (umher.size() == 2 && stelle % 2 == 1) continue;  // never inside a letter
          vergleiche(grund.substr(0, stelle) + std::string(stueck) + grund.substr(stelle));
        }
      }
    }
  }
  // Pieces in any order, of any length up to 300 bytes.
  std::uint32_t zustand = 7;
  const auto naechste = [&zustand](std::uint32_t n) {
    zustand = zustand * 1103515245u + 12345u;
    return (zustand >> 16) % n;
  };
  for (int versuch = 0; versuch < 2000; ++versuch) {
    std::string text;
    const std::uint32_t laenge = naechste(300);
    while (text.size() < laenge) text += stuecke[naechste(4) == 0 ? naechste(std::size(stuecke)) : naechste(3)];
    vergleiche(text);
  }
}

TEST_P(JederKern, SurrogatePairsAreCheckedWhereverTheyFall) {
  for (std::size_t vorn = 0; vorn < 20; ++vorn) {
    const std::u16string a(vorn, u'a');
    EXPECT_TRUE(texte::PaareVollstaendig(a + u"\xD83D\xDE00" + a));
    EXPECT_FALSE(texte::PaareVollstaendig(a + u"\xD83D" + a));
    EXPECT_FALSE(texte::PaareVollstaendig(a + u"\xDE00" + a));
    EXPECT_FALSE(texte::PaareVollstaendig(a + u"\xD83D"));
  }
}

}  // namespace
