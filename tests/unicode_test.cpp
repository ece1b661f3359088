// SPDX-License-Identifier: MIT
#include "text/unicode.h"

#include <gtest/gtest.h>

#include "platform/ansi.h"

namespace {

TEST(Unicode, Utf8OfAnyTextIsValid) {
  EXPECT_EQ(texte::NachUtf8(u"\u00FC\u2801\U0001F600"), "\xC3\xBC\xE2\xA0\x81\xF0\x9F\x98\x80");
  // Unpaired surrogates, escaped name bytes among them, become U+FFFD.
  EXPECT_EQ(texte::NachUtf8(u"a\xDC80" u"b\xD800"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(texte::VonUtf8Geprueft("a\xFC" "b\xC3"), u"a\uFFFDb\uFFFD");
  std::u16string text;
  EXPECT_TRUE(texte::VonUtf8("\xF0\x9F\x98\x80", text));
  EXPECT_EQ(text, u"\U0001F600");
  EXPECT_FALSE(texte::VonUtf8("\xF4\x90\x80\x80", text));  // beyond U+10FFFF
  EXPECT_FALSE(texte::VonUtf8("\xE2\xA0", text));          // cut short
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
